// display trajectory through the command loop on a built peptide whose
// frames store frame wrote: the frames played and the steps of each (read
// off the status lines), the frame range warnings, torsions taking the short
// way, vt variables left out of the step count, the image files of every
// step, the movie error, the Cartesian moves of a loop and the flags put
// back, the refusals; and the small rules one by one.
#include "engine/maps/dstraj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace dstraj_test {

const double kDeg = M_PI / 180;

class DsTrajTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    for (int k = 0; k < VK_N_TERMS - 3; k++) sh->terms[k].active = 0;
  }
  void TearDown() override {
    if (sh) sh->graphicsActive = 0;
    BuildScriptTest::TearDown();
  }
  // A peptide of n alanines between the caps; the window taken as open.
  void peptide(int n) {
    std::string seq = "acet";
    for (int i = 0; i < n; i++) seq += " ala";
    run(("build string \"ml a\\nse 0 " + seq + " cmet\\n\" name=\"pep\"\n").c_str());
    ob = sh->cuob;
    ASSERT_NE(ob, nullptr) << reported;
    sh->graphicsActive = 1;
  }
  // The atoms holding the torsions named name of residues from..to (1-based
  // positions in the molecule).
  std::vector<S_AT*> torsions(const char* name, int from, int to) {
    std::vector<S_AT*> v;
    int k = 0;
    for (S_RE* re = ob->firstMol->firstRes; re; re = re->next) {
      k++;
      if (k < from || k > to) continue;
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
        if (a->vk && !std::strcmp(a->vk->tName, name)) v.push_back(a);
    }
    return v;
  }
  // Only the torsions of atoms free.
  void freeOnly(const std::vector<S_AT*>& atoms) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int k = 0; k < 3; k++) setVarFree(a, k, false);
    for (S_AT* a : atoms) setVarFree(a, 0, true);
    ASSERT_EQ(vkge(), 1);
  }
  // frames frames into path: before frame k, set(k) changes the object.
  void writeFrames(const std::string& path, int frames, const std::function<void(int)>& set) {
    for (int k = 1; k <= frames; k++) {
      set(k);
      run(("store frame \"" + path + "\"\n").c_str());
      ASSERT_EQ(reported, "") << k;
    }
    run("store frame write\n");
  }
  // The frames and steps the status lines showed, "frame:steps" each.
  std::string played() {
    static const std::regex status("(-?\\d+) \\(\\s*(\\d+)\\) ey");
    std::string s;
    for (std::sregex_iterator i(printed.begin(), printed.end(), status), end; i != end; ++i)
      s += (s.empty() ? "" : " ") + (*i)[1].str() + ":" + (*i)[2].str();
    return s;
  }
  std::string frames() {
    static const std::regex frame("(-?\\d+):");
    std::string s, all = played();
    for (std::sregex_iterator i(all.begin(), all.end(), frame), end; i != end; ++i)
      s += (s.empty() ? "" : " ") + (*i)[1].str();
    return s;
  }
  std::string file(const char* name) { return home + "/" + name; }
  bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  S_OB* ob = nullptr;
};

std::string count(int from, int to) {
  std::string s;
  for (int k = from; from <= to ? k <= to : k >= to; k += from <= to ? 1 : -1) s += (s.empty() ? "" : " ") + std::to_string(k);
  return s;
}

TEST_F(DsTrajTest, FrameRangeOfTwentyFrames) {
  peptide(2);
  std::vector<S_AT*> phi = torsions("phi", 1, 4);
  ASSERT_FALSE(phi.empty());
  freeOnly({phi[0]});
  const std::string t = file("t.trj");
  writeFrames(t, 20, [&](int k) { phi[0]->vk->torsion = k * kDeg; });
  struct Case {
    const char* words;
    std::string frames;
    const char* warning;  // null: none
  } cases[] = {
      {"", count(1, 20), nullptr},
      {"20", count(20, 1), " Warning> [278] last frame not specified, considered to be #1\n"},
      {"5", count(5, 20), " Warning> [278] last frame not specified, considered to be #20\n"},
      {"5 8", count(5, 8), nullptr},
      {"8 5", count(8, 5), nullptr},
      {"25 3", count(20, 3), " Warning> [277] starting frame # out of range, considered to be #20\n"},
      {"0 30", count(1, 20), " Warning> [279] last frame # out of range, considered to be #20\n"},
      {"7 7", "7", nullptr},
  };
  for (const Case& c : cases) {
    run(("display trajectory \"" + t + "\" " + c.words + "\n").c_str());
    EXPECT_EQ(frames(), c.frames) << c.words;
    if (c.warning)
      EXPECT_TRUE(has(reported, c.warning)) << c.words << ": " << reported;
    else
      EXPECT_EQ(reported, "") << c.words;
  }
  // The whole play announced; the stop line names the last frame shown.
  setLogical("l_info", 1);
  run(("display trajectory \"" + t + "\" 20\n").c_str());
  EXPECT_TRUE(has(printed, " Info> While playing trajectory file, active keys are: <r>everse, <s>tepwise and <q>uit\n"));
  EXPECT_TRUE(has(printed, "\n Info> Stopped at frame #1 of 20 (energy= 0.00, rate=")) << printed;
  run(("display trajectory \"" + t + "\"\n").c_str());
  EXPECT_TRUE(has(printed, " Info> displaying the whole trajectory (20 frames)\n")) << printed;
  // The played file becomes the current trajectory: load frame's default.
  EXPECT_EQ(std::string(sh->trajCurrent), t);
  EXPECT_EQ(sh->trajNofFrames, 20);
  run("load frame 7\n");
  EXPECT_TRUE(has(printed, " Info> Frame #7 of 20 (energy= 0.00) loaded from the movie \"" + t + "\"")) << printed << reported;
  EXPECT_NEAR(phi[0]->vk->torsion, 7 * kDeg, 1e-9);
}

// Steps per transition of one free torsion: the short way round, the
// symmetry's period, nMin for no change and nMax for a large one.
TEST_F(DsTrajTest, StepsFollowTheChange) {
  peptide(2);
  std::vector<S_AT*> phi = torsions("phi", 1, 4);
  ASSERT_FALSE(phi.empty());
  S_AT* a = phi[0];
  freeOnly({a});
  struct Case {
    const char* what;
    double first, second;  // degrees of the odd and even frames
    int symmetry;
    const char* words;
    const char* played;
  } cases[] = {
      {"no change: nMin", 30, 30, 1, "2. 10.", "1:2 2:2 3:2"},
      {"a large change: nMax", 0, 170, 1, "2. 10.", "1:2 2:10 3:10"},
      {"179 to -179 through 180", 179, -179, 1, "1. 10.", "1:1 2:1 3:1"},
      {"period 120 for threefold symmetry", 10, 130, 3, "1. 10.", "1:1 2:1 3:1"},
      {"the same change without symmetry", 10, 130, 1, "1. 10.", "1:1 2:10 3:10"},
      {"rms x nMax in between", 0, 20, 1, "1. 10.", "1:1 2:3 3:3"},
      // Beyond the cap of 100000 steps: no table of that size, no overflow.
      {"nMax past the cap", 30, 30, 1, "1. 1000000000000.", "1:1 2:1 3:1"},
  };
  for (const Case& c : cases) {
    a->vk->tKind = static_cast<signed char>(c.symmetry);
    const std::string t = file("s.trj");
    writeFrames(t, 3, [&](int k) { a->vk->torsion = (k % 2 ? c.first : c.second) * kDeg; });
    a->vk->torsion = c.first * kDeg;
    run(("display trajectory \"" + t + "\" " + c.words + "\n").c_str());
    EXPECT_EQ(played(), c.played) << c.what;
    EXPECT_EQ(reported, "") << c.what;
    // The last step lands on the last frame.
    EXPECT_NEAR(std::remainder(a->vk->torsion - c.first * kDeg, 2 * M_PI), 0, 1e-9) << c.what;
  }
  a->vk->tKind = 1;
}

// A changing vt variable does not add steps; a changing torsion does.
TEST_F(DsTrajTest, VtVariablesDoNotCount) {
  peptide(2);
  S_AT* vt = nullptr;
  for (S_AT* x = obFirstAtom(ob); x && !vt; x = x->next)
    if (x->vk && !std::strcmp(x->vk->tName, "tvt3")) vt = x;
  ASSERT_NE(vt, nullptr) << "no molecule-placing variable in the built peptide";
  std::vector<S_AT*> phi = torsions("phi", 1, 4);
  ASSERT_FALSE(phi.empty());
  freeOnly({vt, phi[0]});
  const double v0 = vt->vk->torsion, p0 = phi[0]->vk->torsion;
  const std::string t = file("v.trj");
  writeFrames(t, 2, [&](int k) { vt->vk->torsion = v0 + (k - 1) * 2.0; });
  vt->vk->torsion = v0;
  run(("display trajectory \"" + t + "\" 1. 10.\n").c_str());
  EXPECT_EQ(played(), "1:1 2:1");
  EXPECT_NEAR(vt->vk->torsion, v0 + 2.0, 1e-9);
  writeFrames(t, 2, [&](int k) { phi[0]->vk->torsion = p0 + (k - 1) * 2.0; });
  phi[0]->vk->torsion = p0;
  run(("display trajectory \"" + t + "\" 1. 10.\n").c_str());
  // sqrt(4 / 2) x 10 = 14.1: nMax.
  EXPECT_EQ(played(), "1:1 2:10");
}

// The steering selection's deviation from its start, printed under l_bug
// at every step, follows the interpolation: it grows step by step, and
// the eased first step moves less than the linear one.
TEST_F(DsTrajTest, StepsInterpolateTheChange) {
  peptide(4);
  std::vector<S_AT*> phi = torsions("phi", 2, 2);
  ASSERT_EQ(phi.size(), 1u);
  freeOnly(phi);
  const double p0 = phi[0]->vk->torsion;
  const std::string t = file("i.trj");
  writeFrames(t, 2, [&](int k) { phi[0]->vk->torsion = p0 + (k - 1) * 0.8; });
  setLogical("l_bug", 1);
  auto deviations = [&](const char* words) {
    phi[0]->vk->torsion = p0;
    vkcoat();
    run(("display trajectory \"" + t + "\" a_pep.//ca 4. 4. " + words + "\n").c_str());
    static const std::regex line(" dsTrajectory> rmsdev=([0-9.]+)");
    std::vector<double> d;
    for (std::sregex_iterator i(printed.begin(), printed.end(), line), end; i != end; ++i) d.push_back(std::stod((*i)[1].str()));
    return d;
  };
  std::vector<double> linear = deviations(""), smooth = deviations("smooth");
  setLogical("l_bug", 0);
  ASSERT_EQ(linear.size(), 8u) << printed;
  ASSERT_EQ(smooth.size(), 8u);
  for (int k = 0; k < 4; k++) EXPECT_LT(linear[k], 1e-6) << k;
  for (int k = 4; k < 7; k++) EXPECT_LT(linear[k] + 0.01, linear[k + 1]) << k;
  EXPECT_GT(linear[4], 0.01);
  EXPECT_LT(smooth[4], linear[4] * 0.8);
  EXPECT_NEAR(smooth[7], linear[7], 1e-6);
}

// A trajectory recorded with vw and el: those become the active terms,
// and each status line shows the frame's values.
TEST_F(DsTrajTest, TermsOfTheFrames) {
  peptide(1);
  std::vector<S_AT*> phi = torsions("phi", 1, 3);
  ASSERT_FALSE(phi.empty());
  freeOnly({phi[0]});
  sh->terms[0].active = sh->terms[3].active = 1;  // vw, el
  const std::string t = file("e.trj");
  writeFrames(t, 2, [&](int k) {
    sh->terms[0].val = 1.25 * k;
    sh->terms[3].val = k == 2 ? 123456.0 : -2.5;
  });
  for (int k = 0; k < VK_N_TERMS - 3; k++) sh->terms[k].active = k == 2;  // hb
  run(("display trajectory \"" + t + "\"\n").c_str());
  EXPECT_TRUE(has(printed, "   1 ( 1) ey     0.00; vw     1.25; el    -2.50 ")) << printed;
  EXPECT_TRUE(has(printed, "   2 ( 1) ey     0.00; vw     2.50; el 99999.99 ")) << printed;
  EXPECT_TRUE(has(reported, "[273]")) << reported;
  std::string active;
  for (int k = 0; k < VK_N_TERMS - 3; k++)
    if (sh->terms[k].active) active += std::string(sh->terms[k].code) + " ";
  EXPECT_EQ(active, "vw el ");
}

// Secondary structure at every frame: the assignment's refusal is
// reported once and the playback goes on.
TEST_F(DsTrajTest, SstructureRefusedOnceThenPlays) {
  peptide(1);
  std::vector<S_AT*> phi = torsions("phi", 1, 3);
  ASSERT_FALSE(phi.empty());
  freeOnly({phi[0]});
  const std::string t = file("ss.trj");
  writeFrames(t, 3, [&](int) {});
  run(("display trajectory \"" + t + "\" sstructure\n").c_str());
  EXPECT_EQ(played(), "1:1 2:1 3:1");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->cuob->firstMol->firstRes->ss, '_');
  // With nothing in selection slot 0 the assignment fails ([1197]).
  zcslat(0);
  run(("display trajectory \"" + t + "\" sstructure\n").c_str());
  EXPECT_EQ(played(), "1:1 2:1 3:1");
  const size_t first = reported.find("[1197]");
  EXPECT_NE(first, std::string::npos) << reported;
  EXPECT_EQ(reported.find("[1197]", first + 1), std::string::npos) << reported;
}

TEST_F(DsTrajTest, ImagesOfEveryStep) {
  peptide(1);
  std::vector<S_AT*> phi = torsions("phi", 1, 3);
  ASSERT_FALSE(phi.empty());
  freeOnly({phi[0]});
  const std::string t = file("img.trj");
  writeFrames(t, 3, [&](int) {});
  namespace fs = std::filesystem;
  run(("display trajectory \"" + t + "\" 2. 2. image=\"" + file("f") + "\"\n").c_str());
  EXPECT_EQ(played(), "1:2 2:2 3:2") << reported;
  for (int k = 0; k < 6; k++) {
    char name[32];
    std::snprintf(name, sizeof name, "f_%06d.png", k);
    EXPECT_TRUE(fs::exists(file(name))) << name << reported;
  }
  EXPECT_FALSE(fs::exists(file("f_000006.png")));
  // Without a root: the trajectory's base name in s_tempDir; targa files.
  const std::string dir = file("tmp");
  fs::create_directory(dir);
  setString("s_tempDir", dir);
  run(("display trajectory \"" + t + "\" 1 2 image targa\n").c_str());
  EXPECT_TRUE(fs::exists(dir + "/img_000000.tga")) << reported;
  EXPECT_TRUE(fs::exists(dir + "/img_000001.tga"));
  EXPECT_FALSE(fs::exists(dir + "/img_000002.tga"));
}

// Page input writes images only into its private directory.
TEST_F(DsTrajTest, PageImagesOnlyInThePrivateDirectory) {
  peptide(1);
  std::vector<S_AT*> phi = torsions("phi", 1, 3);
  ASSERT_FALSE(phi.empty());
  freeOnly({phi[0]});
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string mine = pagePrivateDir();
  const std::string t = mine + "p.trj";
  writeFrames(t, 2, [&](int) {});
  run(("display trajectory \"" + t + "\" image=\"" + file("f") + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_TRUE(has(reported, "[3252] " + file("f") + "_000000.png: a script from a web page cannot write this file"))
      << reported;
  EXPECT_EQ(played(), "");
  EXPECT_FALSE(std::filesystem::exists(file("f_000000.png")));
  run(("display trajectory \"" + t + "\" image\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(played(), "1:1 2:1") << reported;
  EXPECT_TRUE(std::filesystem::exists(mine + "p_000001.png")) << reported;
  pageRemovePrivateDir();
}

TEST_F(DsTrajTest, MovieIsRefusedAndPlaybackGoesOn) {
  peptide(1);
  std::vector<S_AT*> phi = torsions("phi", 1, 3);
  ASSERT_FALSE(phi.empty());
  freeOnly({phi[0]});
  const std::string t = file("m.trj");
  writeFrames(t, 2, [&](int) {});
  run(("display trajectory \"" + t + "\" movie=\"m.mpg\"\n").c_str());
  EXPECT_TRUE(has(reported, " no video support. Unable to write trajectory as movie")) << reported;
  EXPECT_EQ(played(), "1:1 2:1");
}

// local without a selection: the backbone from the first to the last free
// backbone atom moves in Cartesian space, lands on the last frame, and
// the free flags are what they were.
TEST_F(DsTrajTest, LocalMovesTheLoopBackbone) {
  peptide(20);
  std::vector<S_AT*> loop = torsions("phi", 10, 15), psi = torsions("psi", 10, 15);
  loop.insert(loop.end(), psi.begin(), psi.end());
  ASSERT_GE(loop.size(), 6u);
  freeOnly(loop);
  std::vector<double> start;
  for (S_AT* a : loop) start.push_back(a->vk->torsion);
  const std::string t = file("l.trj");
  writeFrames(t, 3, [&](int k) {
    for (size_t i = 0; i < loop.size(); i++) loop[i]->vk->torsion = start[i] + (k - 1) * 10 * kDeg;
  });
  std::vector<int> flags;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    for (int k = 0; k < 3; k++) flags.push_back(varFree(a, k));
  std::vector<S_AT*> expected = dsTrajLoop(ob);
  ASSERT_FALSE(expected.empty());
  for (size_t i = 0; i < loop.size(); i++) loop[i]->vk->torsion = start[i];
  vkcoat();
  S_AT* first = obFirstAtom(ob);
  const double x0 = first->x, y0 = first->y, z0 = first->z;
  setLogical("l_info", 1);
  run(("display trajectory \"" + t + "\" local 1. 4.\n").c_str());
  EXPECT_EQ(reported, "");
  char line[160];
  std::snprintf(line, sizeof line, " Info> cartesian smoothing will be applied for loop backbone only (%d atoms: %s...%s)\n",
                static_cast<int>(expected.size()), expected.front()->name, expected.back()->name);
  EXPECT_TRUE(has(printed, line)) << printed;
  EXPECT_EQ(frames(), "1 2 3");
  std::vector<int> after;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    for (int k = 0; k < 3; k++) after.push_back(varFree(a, k));
  EXPECT_EQ(after, flags);
  // Where the last frame puts the atoms.
  std::vector<double> shown;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) shown.insert(shown.end(), {a->x, a->y, a->z});
  for (size_t i = 0; i < loop.size(); i++) loop[i]->vk->torsion = start[i] + 20 * kDeg;
  vkcoat();
  size_t i = 0, off = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, i += 3)
    if (std::fabs(a->x - shown[i]) + std::fabs(a->y - shown[i + 1]) + std::fabs(a->z - shown[i + 2]) > 1e-3) off++;
  EXPECT_EQ(off, 0u);
  EXPECT_EQ(first->x, x0);
  EXPECT_EQ(first->y, y0);
  EXPECT_EQ(first->z, z0);
  // A selection without backbone atoms, and no smoothing: warned, played.
  setLogical("l_info", 0);
  run(("display trajectory \"" + t + "\" local a_pep.//o 1. 4.\n").c_str());
  EXPECT_TRUE(has(reported, "[2438] empty selection (or not in current object) provided for option  local")) << reported;
  EXPECT_EQ(frames(), "1 2 3");
  run(("display trajectory \"" + t + "\" local\n").c_str());
  EXPECT_TRUE(has(reported, " Warning> [280] option  local  was ignored, because smoothing is not applied\n")) << reported;
  EXPECT_EQ(frames(), "1 2 3");
}

// Where one atom is at every step of frame 2 (the observer's record).
S_AT* watched = nullptr;
std::vector<std::vector<double>> path;
void watch(int frame, int) {
  if (frame == 2) path.push_back({watched->x, watched->y, watched->z});
}

// With local a loop atom moves on the straight line from its place in
// frame 1 to that in frame 2, a quarter of the way each step; without it
// the turning torsions carry it along an arc.
TEST_F(DsTrajTest, LocalStepsAreStraight) {
  peptide(20);
  std::vector<S_AT*> loop = torsions("phi", 10, 15), psi = torsions("psi", 10, 15);
  loop.insert(loop.end(), psi.begin(), psi.end());
  freeOnly(loop);
  std::vector<double> start;
  for (S_AT* a : loop) start.push_back(a->vk->torsion);
  const std::string t = file("straight.trj");
  writeFrames(t, 2, [&](int k) {
    for (size_t i = 0; i < loop.size(); i++) loop[i]->vk->torsion = start[i] + (k - 1) * 40 * kDeg;
  });
  std::vector<S_AT*> backbone = dsTrajLoop(ob);
  ASSERT_GT(backbone.size(), 6u);
  watched = backbone[backbone.size() / 2];
  setDsTrajStepObserver(watch);
  // The largest distance of a step's place from the line, and the
  // fractions of the way along it.
  auto walk = [&](const char* words, std::vector<double>* fractions) {
    for (size_t i = 0; i < loop.size(); i++) loop[i]->vk->torsion = start[i];
    vkcoat();
    path.clear();
    run(("display trajectory \"" + t + "\" 4. 4. " + words + "\n").c_str());
    double off = 0;
    if (path.size() != 4) return -1.0;
    std::vector<double> a = {0, 0, 0}, d(3);
    for (size_t i = 0; i < loop.size(); i++) loop[i]->vk->torsion = start[i];
    vkcoat();
    a = {watched->x, watched->y, watched->z};
    double len2 = 0;
    for (int i = 0; i < 3; i++) d[i] = path[3][i] - a[i], len2 += d[i] * d[i];
    for (const std::vector<double>& q : path) {
      double f = 0;
      for (int i = 0; i < 3; i++) f += (q[i] - a[i]) * d[i];
      f /= len2;
      double e = 0;
      for (int i = 0; i < 3; i++) e += (q[i] - a[i] - f * d[i]) * (q[i] - a[i] - f * d[i]);
      off = std::max(off, std::sqrt(e));
      fractions->push_back(f);
    }
    return off;
  };
  std::vector<double> straight, arc;
  EXPECT_LT(walk("local", &straight), 1e-6) << reported;
  ASSERT_EQ(straight.size(), 4u);
  for (int k = 0; k < 4; k++) EXPECT_NEAR(straight[static_cast<size_t>(k)], (k + 1) / 4.0, 1e-6) << k;
  EXPECT_GT(walk("", &arc), 0.05);
  setDsTrajStepObserver(nullptr);
}

TEST_F(DsTrajTest, Refusals) {
  peptide(1);
  std::vector<S_AT*> phi = torsions("phi", 1, 3);
  ASSERT_FALSE(phi.empty());
  freeOnly({phi[0]});
  writeFrames(file("r.trj"), 2, [&](int) {});
  testshell::writeFile(file("bad.trj"), std::string("\0\0\0\1\0\0\0\0", 8));
  std::string other = testshell::readFile(file("r.trj"));
  other[7] = static_cast<char>(other[7] + 1);  // minus one atom fewer
  testshell::writeFile(file("other.trj"), other);
  struct Case {
    const char* words;
    bool window;
    std::string reported;
  } cases[] = {
      {"", false, "[1136] display your molecule first. Syntax: \n  display trajectory"},
      {"\"nothing\"", true, "trajectory file \"nothing.trj\" not found"},
      {"\"bad.trj\"", true, "[2436] this is not an VEK trajectory file. Syntax:"},
      {"\"other\"", true, "[2437] number of atoms in '" + file("other.trj") + "' trajectory does not fit the current object."},
  };
  enterHome();
  for (const Case& c : cases) {
    sh->graphicsActive = c.window;
    std::string words = c.words;
    if (words.size() > 2 && words != "\"nothing\"") words = "\"" + home + "/" + words.substr(1);
    run(("display trajectory " + words + "\n").c_str());
    EXPECT_TRUE(has(reported, c.reported)) << c.words << ": " << reported;
    EXPECT_EQ(played(), "") << c.words;
  }
  sh->graphicsActive = 1;
  run("display trajectory help\n");
  EXPECT_EQ(printed, std::string(" ") + kDsTrajSyntax + "\n");
  sh->cuob = nullptr;
  run("display trajectory\n");
  EXPECT_TRUE(has(reported, "[3877] object not found.")) << reported;
}

// ---- the small rules

TEST(DsTrajRules, Weights) {
  std::vector<double> w = dsTrajWeights(4, false);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0], 0);
  EXPECT_DOUBLE_EQ(w[3], 0.75);
  // After j of s steps the remaining fraction is the product of the
  // weights used: linear (s - j) / s; smooth follows the cosine of nMax.
  for (bool smooth : {false, true}) {
    const int n = 6;
    std::vector<double> v = dsTrajWeights(n, smooth);
    for (int s = 1; s <= n; s++) {
      double left = 1;
      for (int j = 1; j <= s; j++) {
        left *= v[static_cast<size_t>(s - j)];
        const double want = smooth ? (1 - std::cos((s - j) * M_PI / n)) / (1 - std::cos(s * M_PI / n))
                                   : static_cast<double>(s - j) / s;
        EXPECT_NEAR(left, want, 1e-12) << smooth << " " << s << " " << j;
      }
      EXPECT_EQ(left, 0);
    }
  }
}

TEST(DsTrajRules, StepsAndWrap) {
  struct Steps {
    double sum;
    int nvar;
    double nMin, nMax;
    int steps;
  } steps[] = {
      {0, 3, 2, 10, 2}, {0.04, 1, 1, 10, 2}, {100, 1, 2, 10, 10}, {0.5, 2, 1, 10, 5}, {1, 0, 3, 10, 3},
  };
  for (const Steps& s : steps) EXPECT_EQ(dsTrajSteps(s.sum, s.nvar, s.nMin, s.nMax), s.steps) << s.sum;
  struct Wrap {
    double previous, now;  // degrees
    int symmetry;
    double want;
  } wraps[] = {
      {179, -179, 1, -181}, {-179, 179, 1, 181}, {10, 20, 1, 10}, {100, -10, 3, -20}, {130, 10, 3, 10}, {350, 0, 0, -10},
  };
  for (const Wrap& w : wraps)
    EXPECT_NEAR(dsTrajWrap(w.previous * kDeg, w.now * kDeg, w.symmetry), w.want * kDeg, 1e-12) << w.previous;
  EXPECT_TRUE(dsTrajCounts("phi"));
  EXPECT_TRUE(dsTrajCounts("v"));
  EXPECT_FALSE(dsTrajCounts("vt1"));
  EXPECT_FALSE(dsTrajCounts("tvt3"));
  EXPECT_FALSE(dsTrajCounts("bvt3"));
  EXPECT_TRUE(dsTrajCounts("chi1"));
}

TEST(DsTrajRules, KeysBetweenFrames) {
  struct Case {
    int frame, last, key, direction;
    bool stepwise;
    int next, directionAfter;
    bool stepwiseAfter;
  } cases[] = {
      {10, 20, 0, 1, false, 11, 1, false},    {10, 20, 'r', 1, false, 9, -1, false},
      {10, 1, 'r', -1, false, 11, 1, false},  {1, 20, 'r', 1, false, 0, -1, false},
      {10, 20, 'q', 1, false, 0, 1, false},   {10, 20, 's', 1, false, 11, 1, true},
      {10, 20, 's', 1, true, 11, 1, false},   {20, 20, 'r', 1, false, 0, 1, false},
      {20, 5, 0, 1, false, 0, 1, false},      {10, 20, 'x', 1, false, 11, 1, false},
  };
  for (const Case& c : cases) {
    int direction = c.direction;
    bool stepwise = c.stepwise;
    EXPECT_EQ(dsTrajNext(c.frame, c.last, 20, c.key, &direction, &stepwise), c.next) << c.frame << " " << c.key;
    EXPECT_EQ(direction, c.directionAfter) << c.frame << " " << c.key;
    EXPECT_EQ(stepwise, c.stepwiseAfter) << c.frame << " " << c.key;
  }
}

TEST(DsTrajRules, NamesAndBackbone) {
  EXPECT_EQ(dsTrajImageName("/tmp/f", 0, cm_png), "/tmp/f_000000.png");
  EXPECT_EQ(dsTrajImageName("/tmp/f", 12, cm_gif), "/tmp/f_000012.gif");
  EXPECT_EQ(dsTrajImageName("/tmp/f", 1234567, cm_rgb), "/tmp/f_1234567.rgb");
  EXPECT_EQ(dsTrajImageName("f", 3, cm_targa), "f_000003.tga");
  for (const char* n : {"n", "c", "p", "ca", "cb", "c5'", "c5*", "N", "CA"})
    EXPECT_EQ(dsTrajBackbone(n), std::strcmp(n, "cb") != 0) << n;
  for (const char* n : {"o", "c5", "h", "cg"}) EXPECT_FALSE(dsTrajBackbone(n)) << n;
}

class DsTrajShellRules : public testscript::ScriptTest {};

TEST_F(DsTrajShellRules, RangeStatusAndRoot) {
  setLogical("l_warn", 1);
  setLogical("l_info", 0);
  struct Range {
    int first, last, frames;
    int wantFirst, wantLast, direction;
  } ranges[] = {
      {kDsTrajNone, kDsTrajNone, 20, 1, 20, 1}, {20, kDsTrajNone, 20, 20, 1, -1}, {3, 3, 5, 3, 3, 1},
      {-4, 2, 5, 1, 2, 1},                      {4, -1, 5, 4, 1, -1},            {1, kDsTrajNone, 1, 1, 1, 1},
  };
  for (const Range& r : ranges) {
    int first = r.first, last = r.last;
    EXPECT_EQ(dsTrajRange(r.frames, &first, &last), r.direction) << r.first << " " << r.last;
    EXPECT_EQ(first, r.wantFirst);
    EXPECT_EQ(last, r.wantLast);
  }
  testshell::drain(err);
  for (int k = 0; k < VK_N_TERMS - 3; k++) sh->terms[k].active = 0;
  sh->terms[0].active = 1, sh->terms[0].val = 123456.0;
  sh->terms[3].active = 1, sh->terms[3].val = -1.5;
  EXPECT_EQ(dsTrajStatus(7, 3, 2e6, 200), "   7 ( 3) ey 99999.99; vw 99999.99; el    -1.50");
  EXPECT_EQ(dsTrajStatus(7, 3, 2e6, 20), "   7 ( 3) ey 9999");
  setString("s_tempDir", "/scratch");
  EXPECT_EQ(dsTrajImageRoot(nullptr, "/data/run.trj"), "/scratch/run");
  EXPECT_EQ(dsTrajImageRoot("shot", "/data/run.trj"), "/scratch/shot");
  EXPECT_EQ(dsTrajImageRoot("/out/shot", "/data/run.trj"), "/out/shot");
}

}  // namespace dstraj_test
