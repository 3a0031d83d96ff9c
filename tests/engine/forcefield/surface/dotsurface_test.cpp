// Tests of the dot surface (mkdtsf) in its area, volume and matrix modes,
// through show area/volume surface on balls made in code: a lone atom
// against 4 pi (r + vwExpand)^2 and the sphere's volume, overlapping and
// buried atoms against the exposed cap, the relative surface and its
// bonded prefix, the dots as an array and through Xyz, the grid step, the
// hbond mode, the display lists and the smoothed display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>
#include <cstdio>
#include <string>

#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/surface/peersasa.h"
#include "tests/engine/forcefield/surface/skinfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/sourcedir.h"

namespace dotsurface_test {

using skinfixture::Ball;

const double kPi = 3.14159265358979323846;

// Exposed area of sphere 1 (radius r1) beside sphere 2 at distance d.
double lensExposed(double r1, double r2, double d) {
  if (d >= r1 + r2 || d + r2 <= r1) return 4 * kPi * r1 * r1;  // apart, or the other inside
  if (d + r1 <= r2) return 0;
  const double h = r1 - (d * d + r1 * r1 - r2 * r2) / (2 * d);
  return 4 * kPi * r1 * r1 - 2 * kPi * r1 * h;
}

class DotSurfaceTest : public skinfixture::SkinTest {
protected:
  void SetUp() override {
    SkinTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_ecep", 1);
  }
  // Atom-level slot holding every atom of the object.
  int slotOf(S_OB* ob, int slot) {
    for (S_OB* o = sh->firstObject; o; o = o->next)
      for (S_AT* a = obFirstAtom(o); a; a = a->next) {
        if (o == ob) a->selMask |= slotBit(slot);
        else a->selMask &= ~slotBit(slot);
      }
    sh->slotLevel[slot] = LEVEL_ATOM;
    a_ascend(slot);
    return slot;
  }
};

// A lone atom keeps its whole sphere: the printed line and r_out carry
// 4 pi (r + vwExpand)^2; its volume is the sphere's wherever it lies.
TEST_F(DotSurfaceTest, LoneAtom) {
  balls("one", {{5, -2, 3, 1.7}});
  run("show area surface a_one.\n");
  EXPECT_NEAR(real("r_out"), 4 * kPi * 3.1 * 3.1, 1e-3);
  EXPECT_EQ(printed.rfind(" Accessible surface area = 120.76", 0), 0u) << printed << reported;
  EXPECT_NE(printed.find("(water radius= 1.4)\n"), std::string::npos) << printed;
  EXPECT_NEAR(obFirstAtom(sh->firstObject)->area, 4 * kPi * 3.1 * 3.1, 1e-3);
  run("show volume surface a_one.\n");
  EXPECT_NEAR(real("r_out"), 4.0 / 3 * kPi * 3.1 * 3.1 * 3.1, 0.01 * 124.79);
  EXPECT_EQ(printed.rfind(" Volume confined by surface =  ", 0), 0u) << printed << reported;
  EXPECT_NE(printed.find("  A**3 (water radius= 1.4)\n"), std::string::npos) << printed;
  // vwExpand is the probe of these modes
  setReal("vwExpand", 0.5);
  run("show area surface a_one. mute\n");
  EXPECT_NEAR(real("r_out"), 4 * kPi * 2.2 * 2.2, 1e-3);
}

// Two atoms: each loses the cap inside the other's sphere; an atom wholly
// inside its neighbour's sphere has no accessible dot, and an atom outside
// the environment hides nothing.
TEST_F(DotSurfaceTest, OverlapAndBurial) {
  struct Case {
    double d, r1, r2;
  } cases[] = {{2.0, 1.7, 1.7}, {3.5, 1.5, 1.9}, {1.0, 1.2, 1.9}, {0.5, 0.6, 1.9}, {0.0, 1.0, 1.7}, {7.0, 1.7, 1.7}};
  for (const Case& c : cases) {
    S_OB* ob = balls("pair", {{0, 0, 0, c.r1}, {c.d, 0, 0, c.r2}});
    S_AT* a = obFirstAtom(ob);
    S_AT* b = a->next;
    setInteger("surfaceAccuracy", 8);
    const int s = slotOf(ob, 20);
    ASSERT_EQ(mkdtsf(s, s, cm_area, 0, nullptr), 1) << reported;
    const double e1 = lensExposed(c.r1 + 1.4, c.r2 + 1.4, c.d), e2 = lensExposed(c.r2 + 1.4, c.r1 + 1.4, c.d);
    EXPECT_NEAR(a->area, e1, 0.01 * 4 * kPi * 9) << c.d << " " << c.r1;
    EXPECT_NEAR(b->area, e2, 0.01 * 4 * kPi * 9) << c.d << " " << c.r2;
    EXPECT_NEAR(real("r_out"), a->area + b->area, 1e-3);
    if (e1 == 0) {
      EXPECT_EQ(a->area, 0);
    }
    // the second atom alone in the environment slot: the first hides nothing
    for (S_AT* x = obFirstAtom(ob); x; x = x->next) x->selMask &= ~slotBit(21);
    a->selMask |= slotBit(21);
    sh->slotLevel[21] = LEVEL_ATOM;
    a_ascend(21);
    ASSERT_EQ(mkdtsf(21, 21, cm_area, 0, nullptr), 1);
    EXPECT_NEAR(a->area, 4 * kPi * (c.r1 + 1.4) * (c.r1 + 1.4), 1e-3);
    dtObject(ob, KF_simple);
  }
}

// Under "relative surface" the per-atom value is the accessible fraction
// of its dots.
TEST_F(DotSurfaceTest, RelativeSurface) {
  S_OB* ob = balls("pair", {{0, 0, 0, 1.7}, {2.5, 0, 0, 1.7}, {30, 0, 0, 1.2}});
  run("accessMethod = \"relative surface\"\n");
  ASSERT_EQ(reported, "");
  setInteger("surfaceAccuracy", 8);
  const int s = slotOf(ob, 20);
  ASSERT_EQ(mkdtsf(s, s, cm_area, 0, nullptr), 1) << reported;
  S_AT* a = obFirstAtom(ob);
  EXPECT_NEAR(a->area, lensExposed(3.1, 3.1, 2.5) / (4 * kPi * 3.1 * 3.1), 0.01);
  EXPECT_EQ(a->next->next->area, 1.0f);
}

// Matrix mode: a count followed by the triples of the accessible dots,
// each on the sphere of radius r + vwExpand; none in the buried cap.
TEST_F(DotSurfaceTest, MatrixDots) {
  S_OB* ob = balls("pair", {{1, 2, 3, 1.7}, {3, 2, 3, 1.7}});
  const int s = slotOf(ob, 20);
  for (S_AT* x = obFirstAtom(ob); x; x = x->next) x->selMask &= ~slotBit(21);
  obFirstAtom(ob)->selMask |= slotBit(21);
  sh->slotLevel[21] = LEVEL_ATOM;
  a_ascend(21);
  void* out = nullptr;
  ASSERT_EQ(mkdtsf(21, s, cm_matrix, 0, &out), 1) << reported;
  ASSERT_NE(out, nullptr);
  const float* d = static_cast<const float*>(out);
  const int n = static_cast<int>(d[0]);
  EXPECT_GT(n, 100);
  for (int i = 0; i < n; i++) {
    const double x = d[1 + 3 * i] - 1, y = d[2 + 3 * i] - 2, z = d[3 + 3 * i] - 3;
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 3.1, 1e-4);
    EXPECT_LT(x, 1.0 + 1e-4);  // the plane of the two spheres' circle
  }
  bfree(out);
}

// What the display mode drew: per opened list its id, point size, dots
// and the point size set after it.
struct DrawnList {
  int id;
  double size, after = 0;
  std::vector<double> dots;
};
std::vector<DrawnList> drawn;
const DotListSink kRecorder = {
    [](int id, double size) { drawn.push_back({id, size, 0, {}}); },
    [](const double* q) { drawn.back().dots.insert(drawn.back().dots.end(), q, q + 3); },
    [](double size) { drawn.back().after = size; },
};

// Display mode: one list per atom from 91 + its registry slot, the dots of
// the densest set on the largest atom with the GRAPHICS probe; atoms that
// already have their lists are left alone; slots freed by the display
// subsystem are taken again.
TEST_F(DotSurfaceTest, DisplayLists) {
  ASSERT_NE(sh->ext, nullptr);
  S_OB* ob = balls("pair", {{0, 0, 0, 1.7}, {20, 0, 0, 1.7}});
  const int s = slotOf(ob, 20);
  setReal("GRAPHICS.surfaceProbeRadius", 0.5);
  setReal("GRAPHICS.surfaceDotSize", 4.5);
  drawn.clear();
  dotListSink = &kRecorder;
  ASSERT_EQ(call([&] { return mkdtsf(s, s, cm_display, DTSF_SAME_MOLECULE, nullptr); }), 1) << reported;
  ASSERT_EQ(drawn.size(), 2u);
  S_AT* a = obFirstAtom(ob);
  for (int k = 0; k < 2; k++) {
    EXPECT_EQ(drawn[k].id, 91 + k);
    EXPECT_EQ(drawn[k].size, 4.5);
    EXPECT_EQ(drawn[k].after, settingReal("lineWidth", 0));
    EXPECT_EQ(drawn[k].dots.size(), 3u * 2585);  // density 10 taken as 8
    EXPECT_NEAR(std::hypot(drawn[k].dots[0] - 20 * k, drawn[k].dots[1], drawn[k].dots[2]), 2.2, 1e-6);
  }
  EXPECT_EQ(sh->ext->dotBalls[0], a);
  EXPECT_EQ(sh->ext->dotBalls[1], a->next);
  EXPECT_EQ(sh->ext->nDotBalls, 2);
  // again: both already have lists and leave the slot
  drawn.clear();
  ASSERT_EQ(mkdtsf(s, s, cm_display, 0, nullptr), 1);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(a->selMask & slotBit(s), 0u);
  // the first slot freed: the first atom takes it again
  sh->ext->dotBalls[0] = nullptr;
  slotOf(ob, s);
  ASSERT_EQ(mkdtsf(s, s, cm_display, 0, nullptr), 1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].id, 91);
  EXPECT_EQ(sh->ext->nDotBalls, 2);
  dotListSink = nullptr;
  sh->ext->dotBalls[0] = sh->ext->dotBalls[1] = nullptr;
  sh->ext->nDotBalls = 0;
}

// Dots of an atom hidden by its bonded neighbours are left out of its
// total under "relative surface": two bonded atoms alone are wholly
// accessible, while their absolute areas lose the shared cap.
TEST_F(DotSurfaceTest, RelativeSurfaceBondedPrefix) {
  S_OB* ob = balls("pair", {{0, 0, 0, 1.7}, {1.5, 0, 0, 1.7}, {2.5, 2.5, 0, 1.7}});
  S_AT* a = obFirstAtom(ob);
  seltree::bond(a, a->next);
  const int s = slotOf(ob, 20);
  ASSERT_EQ(mkdtsf(s, s, cm_area, 0, nullptr), 1) << reported;
  const float absolute = a->area;
  EXPECT_LT(absolute, 0.9 * 4 * kPi * 3.1 * 3.1);
  run("accessMethod = \"relative surface\"\n");
  ASSERT_EQ(mkdtsf(s, s, cm_area, 0, nullptr), 1) << reported;
  // the third atom, not bonded, still takes its share of a's dots
  EXPECT_LT(a->area, 1.0f);
  EXPECT_GT(a->area, absolute / (4 * kPi * 3.1 * 3.1) + 0.1);
  // without the third atom in the environment only bonded atoms hide
  a->next->next->selMask &= ~slotBit(21);
  a->selMask |= slotBit(21), a->next->selMask |= slotBit(21);
  sh->slotLevel[21] = LEVEL_ATOM;
  a_ascend(21);
  ASSERT_EQ(mkdtsf(21, 21, cm_area, 0, nullptr), 1) << reported;
  EXPECT_EQ(a->area, 1.0f);
  EXPECT_EQ(a->next->area, 1.0f);
}

// Grid mode: a current map whose step is zero or so fine that the kernel
// would span thousands of nodes is refused before anything is stamped;
// an ordinary step marks the map.
TEST_F(DotSurfaceTest, GridStepChecked) {
  S_OB* ob = balls("one", {{5, 5, 5, 1.7}});
  const int s = slotOf(ob, 20);
  const int n = 20;
  std::vector<float> block(256 + n * n * n, 0.0f);
  int32_t* hd = reinterpret_cast<int32_t*>(block.data());
  hd[0] = hd[1] = hd[2] = n;
  hd[7] = hd[8] = hd[9] = n;
  hd[16] = 1, hd[17] = 2, hd[18] = 3;
  S_VAMP m{};
  m.fi = block.data();
  m.bytes = static_cast<long long>(block.size() * sizeof(float));
  m.grid = block.data() + 256;
  S_VAMP* saved = sh->currentMap;
  sh->currentMap = &m;
  struct Case {
    float edge;
    int result;
  } cases[] = {{0.0f, 0}, {0.001f, 0}, {-10.0f, 0}, {10.0f, 1}};
  for (const Case& c : cases) {
    float* hf = reinterpret_cast<float*>(block.data());
    hf[10] = hf[11] = hf[12] = c.edge;
    EXPECT_EQ(call([&] { return mkdtsf(s, s, cm_grid, 0, nullptr); }), c.result) << c.edge;
    if (!c.result) {
      EXPECT_NE(reported.find("grid step"), std::string::npos) << reported;
    }
  }
  float low = 0;
  for (int i = 0; i < n * n * n; i++) low = std::min(low, block[256 + i]);
  EXPECT_EQ(low, -1.0f);
  sh->currentMap = saved;
}

// Ubiquitin without its waters, protein against itself through the
// command: within 1 % of the peer's Shrake-Rupley total on the same
// spheres (Debian freesasa, tools/forcefield/peer_sasa.py).
TEST_F(DotSurfaceTest, UbiquitinAgreesWithPeer) {
  readUbiquitin();
  const std::string path = home + "/ubi_radii.pdb";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  int serial = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
    const int t = a->code ? a->code->vdwType : 0;
    if (!std::strcmp(a->re->name, "hoh") || isVirtual(a) || t <= 0 || t >= sh->nvwty) continue;
    std::string name = a->name, residue = a->re->name;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : residue) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::fprintf(f, "ATOM  %5d %-4s %3s A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f           %c\n", ++serial,
                 (name.size() < 4 ? " " + name : name).c_str(), residue.c_str(), a->re->number, a->x, a->y, a->z,
                 sh->vwty[t].rvw, 0.0, name[0]);
  }
  std::fclose(f);
  setInteger("surfaceAccuracy", 8);
  run("show area surface a_1.!W a_1.!W\n");
  const double ours = real("r_out");
  std::string said;
  const double peer = peersasa::total(path, 2585, &said);
  ASSERT_GT(peer, 0) << said << " (freesasa comes with the Debian package freesasa)";
  EXPECT_NEAR(ours, peer, 0.01 * peer) << "ours " << ours << ", the peer's " << peer << " " << printed << reported;
}

// Xyz with the word surface: the dots as rows; a spacing d thins them so
// that no two kept dots lie closer than 0.8 d, exact keeps the near dots
// that are settled among themselves; an atom without dots gives the help.
TEST_F(DotSurfaceTest, XyzSurface) {
  balls("one", {{1, 2, 3, 1.7}});
  setInteger("surfaceAccuracy", 3);
  struct Case {
    const char* text;
    double spacing;
  } cases[] = {{"M = Xyz(a_one., 0., surface)\n", 0}, {"M = Xyz(a_one., 1.5, surface)\n", 1.5},
               {"M = Xyz(a_one., 1.5, exact)\n", 1.5}};
  int all = 0, thin = 0;
  for (const Case& c : cases) {
    run(c.text);
    ASSERT_EQ(reported, "") << c.text;
    int type = 0;
    const S_VAMT* m = static_cast<const S_VAMT*>(fnimnaValue("M", &type));
    ASSERT_EQ(type, WD_MATRIX) << c.text;
    ASSERT_EQ(m->cols, 3);
    for (int i = 0; i < m->rows; i++) {
      const double x = m->mt[i][0] - 1, y = m->mt[i][1] - 2, z = m->mt[i][2] - 3;
      EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 3.1, 1e-4);
      for (int j = 0; j < i && c.spacing > 0; j++) {
        double s = 0;
        for (int k = 0; k < 3; k++) s += (m->mt[i][k] - m->mt[j][k]) * (m->mt[i][k] - m->mt[j][k]);
        EXPECT_GE(s, 0.64 * c.spacing * c.spacing - 1e-6) << c.text << i << " " << j;
      }
    }
    if (c.spacing == 0) all = m->rows;
    else if (thin == 0) thin = m->rows;
    else EXPECT_GE(m->rows, thin) << "exact keeps some near dots";
  }
  EXPECT_EQ(all, 234);
  EXPECT_GT(thin, 10);
  EXPECT_LT(thin, all);
  // no atom of the selection has dots: the help text
  run("M = Xyz(a_one.//zz, 0., surface)\n");
  EXPECT_NE(reported.find(" Syntax:\n Xyz("), std::string::npos) << reported;
}

// Hbond mode on ubiquitin: an acceptor's area is that of its lone-pair
// spheres (radius vwExpand + 0.9, bounded by their number), any other atom
// keeps its area mode value.
TEST_F(DotSurfaceTest, HbondAcceptorSpheres) {
  readUbiquitin();
  run("show area surface a_1.!W a_1.!W mute\n");
  std::vector<float> plain;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) plain.push_back(a->area);
  run("show area hbond a_1.!W a_1.!W\n");
  ASSERT_EQ(reported, "");
  const double sphere = 4 * kPi * 2.3 * 2.3;
  int acceptors = 0, exposed = 0, changed = 0;
  size_t i = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next, i++) {
    if (!std::strcmp(a->re->name, "hoh")) continue;
    if (a->name[0] == 'o') {
      acceptors++;
      EXPECT_LE(a->area, 2 * sphere + 1e-3) << a->name << " " << a->re->number;
      exposed += a->area > 0;
      changed += a->area != plain[i];
    } else if (a->name[0] == 'c') {
      EXPECT_EQ(a->area, plain[i]) << a->name << " " << a->re->number;
    }
  }
  EXPECT_GT(acceptors, 70);
  EXPECT_GT(exposed, acceptors / 2);
  EXPECT_GT(changed, acceptors / 2);  // measured on their own spheres
}

// The smoothed display: a lone atom carries the densest set whatever the
// density settings, on the sphere of the probe its flag picks; of two
// overlapping atoms no dot lies deeper than the settling step inside
// either sphere, dots near the
// crevice are pushed out beyond their own sphere, and no two dots in a row
// are within 0.1 A.
TEST_F(DotSurfaceTest, SmoothDisplay) {
  ASSERT_NE(sh->ext, nullptr);
  S_OB* one = balls("one", {{0, 0, 0, 1.7}});
  const int s = slotOf(one, 20);
  setReal("GRAPHICS.surfaceProbeRadius", 0.5);
  setInteger("GRAPHICS.surfaceDotDensity", 2);
  dotListSink = &kRecorder;
  struct Case {
    unsigned long long flags;
    double radius;
  } cases[] = {{DTSF_SMOOTH_PROBE, 2.2}, {0, 3.1}};
  for (const Case& c : cases) {
    drawn.clear();
    sh->ext->nDotBalls = 0;
    if (sh->ext->dotBalls) sh->ext->dotBalls[0] = nullptr;
    ASSERT_EQ(call([&] { return mkdtsf_smooth(s, s, c.flags); }), 1) << reported;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].id, 91);
    ASSERT_EQ(drawn[0].dots.size(), 3u * 2585);
    for (size_t i = 0; i < drawn[0].dots.size(); i += 3)
      EXPECT_NEAR(std::hypot(drawn[0].dots[i], drawn[0].dots[i + 1], drawn[0].dots[i + 2]), c.radius, 1e-6);
  }
  dtObject(one, KF_simple);
  S_OB* pair = balls("pair", {{0, 0, 0, 1.7}, {3.0, 0, 0, 1.7}});
  slotOf(pair, s);
  drawn.clear();
  sh->ext->dotBalls[0] = nullptr;
  sh->ext->nDotBalls = 0;
  ASSERT_EQ(call([&] { return mkdtsf_smooth(s, s, DTSF_SMOOTH_PROBE); }), 1) << reported;
  ASSERT_EQ(drawn.size(), 2u);
  int pushed = 0;
  for (int k = 0; k < 2; k++) {
    const std::vector<double>& d = drawn[k].dots;
    EXPECT_GT(d.size(), 3u * 1000);
    EXPECT_LT(d.size(), 3u * 2585);
    for (size_t i = 0; i < d.size(); i += 3) {
      const double own = std::hypot(d[i] - 3.0 * k, d[i + 1], d[i + 2]);
      const double other = std::hypot(d[i] - 3.0 * (1 - k), d[i + 1], d[i + 2]);
      // a settled dot takes one short step back in
      EXPECT_GE(own, 2.2 - 0.015 - 1e-6);
      EXPECT_GE(other, 2.2 - 0.015 - 1e-6) << k << " " << i;
      pushed += own > 2.2 + 1e-3;
      if (i >= 3 && own > 2.2 + 1e-3) {
        EXPECT_GE(std::hypot(d[i] - d[i - 3], d[i + 1] - d[i - 2], d[i + 2] - d[i - 1]), 0.1 - 1e-9);
      }
    }
  }
  EXPECT_GT(pushed, 10);
  dotListSink = nullptr;
  sh->ext->dotBalls[0] = sh->ext->dotBalls[1] = nullptr;
  sh->ext->nDotBalls = 0;
}

}  // namespace dotsurface_test
