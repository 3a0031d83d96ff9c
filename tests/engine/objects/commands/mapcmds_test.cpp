// Tests of make map potential, make born and make boundary: the box grid
// and header of a new map (step, margin, growth of the default step, the
// 64-bit size limit), the command's messages, maps deleted after a failed
// boundary step, Born radii against the closed form of an exposed atom,
// the settings make born gives back, and the dot surface's grid and born
// modes.
#include "engine/objects/commands/mapcmds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/surface/peersasa.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/testshell.h"

namespace mapcmds_test {

const char* const kSyntaxStart = "Syntax:\n  make map potential [occupancy|simple]";

class MapCmdTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("read library all\n");
    readUbiquitin();
  }
  void TearDown() override {
    if (sh) dtBoundary();
    BuildScriptTest::TearDown();
  }
  double real(const char* name) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == WD_REAL ? static_cast<S_VADB*>(r)->value : NAN;
  }
  void setReal(const char* name, double v) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = v;
  }
  bool logical(const char* name) { return settingOn(name); }
  S_VAMP* map(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_MAP ? static_cast<S_VAMP*>(v) : nullptr;
  }
  S_AT* atomNamed(const char* residueAndAtom) {
    std::string text(residueAndAtom);
    int number = std::atoi(text.c_str());
    std::string name = text.substr(text.find(" ") + 1);
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next)
      if (a->re && a->re->number == number && name == a->name) return a;
    return nullptr;
  }
  // Atom a alone in atom-level slot slot.
  void onlyAtomInSlot(S_AT* a, int slot) {
    for (S_AT* b = obFirstAtom(sh->firstObject); b; b = b->next) b->selMask &= ~slotBit(slot);
    a->selMask |= slotBit(slot);
    sh->slotLevel[slot] = LEVEL_ATOM;
    a_ascend(slot);
  }
};

// ---- the box grid and header

struct GridCase {
  double box[6];
  double step;
  int stepGiven;
  int ok;
  int n[3], first[3];
};

// The grid rule: first = floor(low / step), count = ceil(high / step) + 1 -
// first; an empty axis fails.
TEST_F(MapCmdTest, BoxGrid) {
  const GridCase cases[] = {
      {{1, 8, -3, 18, 24, 21}, 0.5, 1, 1, {35, 33, 49}, {2, 16, -6}},
      {{-1.2, -0.1, 0, 1.2, 0.1, 0}, 0.5, 1, 1, {7, 3, 1}, {-3, -1, 0}},
      {{0, 0, 0, 3, 3, 3}, 1.0, 1, 1, {4, 4, 4}, {0, 0, 0}},
      {{5, 0, 0, 1, 1, 1}, 0.5, 1, 0, {}, {}},  // high below low
  };
  for (const GridCase& c : cases) {
    S_MAPBOX g{{0, 0, 0}, {0, 0, 0}, c.step, 0};
    int r = 0;
    reported = testshell::errorsOf([&] { r = mapBoxGrid(c.box, c.stepGiven, &g); });
    ASSERT_EQ(r, c.ok) << c.box[0];
    if (!c.ok) {
      EXPECT_NE(reported.find("[1959] wrong arguments. Syntax:"), std::string::npos) << reported;
      continue;
    }
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(g.n[k], c.n[k]) << c.box[0] << " axis " << k;
      EXPECT_EQ(g.first[k], c.first[k]) << c.box[0] << " axis " << k;
    }
    EXPECT_EQ(g.bytes, 4LL * c.n[0] * c.n[1] * c.n[2]);
  }
}

// Every word of a new box's header: counts, mode, first indices,
// intervals, cell edges, right angles, axis order, no skew, the steps on
// the diagonal and zero elsewhere.
TEST_F(MapCmdTest, BoxHeaderWords) {
  const double box[6] = {1, 8, -3, 18, 24, 21};
  S_MAPBOX g{{0, 0, 0}, {0, 0, 0}, 0.5, 0};
  ASSERT_EQ(mapBoxGrid(box, 1, &g), 1);
  uint32_t words[256];
  std::memset(words, 0xab, sizeof words);
  mapBoxHeader(words, &g);
  const int32_t* w = reinterpret_cast<const int32_t*>(words);
  const float* f = reinterpret_cast<const float*>(words);
  const int32_t ints[][2] = {{0, 35}, {1, 33}, {2, 49}, {3, 2},  {4, 2},  {5, 16}, {6, -6},
                             {7, 35}, {8, 33}, {9, 49}, {16, 1}, {17, 2}, {18, 3}, {24, 0}};
  for (const auto& p : ints) EXPECT_EQ(w[p[0]], p[1]) << "word " << p[0];
  const float reals[][2] = {{10, 17.5f},      {11, 16.5f},      {12, 24.5f}, {13, 1.5707964f}, {14, 1.5707964f},
                            {15, 1.5707964f}, {25, 0.5f},       {29, 0.5f},  {33, 0.5f}};
  for (const auto& p : reals) EXPECT_EQ(f[static_cast<int>(p[0])], p[1]) << "word " << p[0];
  for (int k = 0; k < 256; k++) {
    if (k <= 18 || k == 24 || k == 25 || k == 29 || k == 33) continue;
    EXPECT_EQ(w[k], 0) << "word " << k;
  }
}

// The default step grows for a map of more than 20,000,000 nodes and says
// so; a step given is kept, and a value block above 2 GiB is refused with
// its size in Kb, counted without wrapping.
TEST_F(MapCmdTest, StepGrowthAndSizeLimit) {
  setLogical("l_warn", 1);
  const double box[6] = {0, 0, 0, 300, 300, 300};
  S_MAPBOX g{{0, 0, 0}, {0, 0, 0}, 0.5, 0};
  int r = 0;
  reported = testshell::errorsOf([&] { r = mapBoxGrid(box, 0, &g); });
  reported += testshell::drain(out) + testshell::drain(err);
  ASSERT_EQ(r, 1);
  const double step = 0.5 * std::cbrt(601.0 * 601 * 601 / 1.8e7);
  EXPECT_NEAR(g.step, step, 1e-12);
  char warning[200];
  std::snprintf(warning, sizeof warning,
                " Warning> [449] increasing the default step size to %.2f for %d-node map.\n  Specify the step size "
                "explicitly to override the default of 0.5\n",
                step, 601 * 601 * 601);
  EXPECT_NE(reported.find(warning), std::string::npos) << reported;
  const int n = static_cast<int>(std::ceil(300 / step) + 1);
  EXPECT_EQ(g.n[0], n);
  EXPECT_LE(1.0 * g.n[0] * g.n[1] * g.n[2], 2e7);

  // An explicit step is not grown: 3001^3 nodes are 100 GiB.
  S_MAPBOX fine{{0, 0, 0}, {0, 0, 0}, 0.1, 0};
  reported = testshell::errorsOf([&] { r = mapBoxGrid(box, 1, &fine); });
  EXPECT_EQ(r, 0);
  const long long kb = 3001LL * 3001 * 3001 * 4 / 1024;
  EXPECT_NE(reported.find("[1957] can not allocate memory to make map (size " + std::to_string(kb) + "Kb), Syntax:"),
            std::string::npos)
      << reported;
  // Just above 2 GiB (4 x 812^3 + ...) is refused, just below accepted.
  const double below[6] = {0, 0, 0, 811, 811, 811};  // 812^3 nodes, 2.0e9 bytes
  S_MAPBOX ok{{0, 0, 0}, {0, 0, 0}, 1.0, 0};
  EXPECT_EQ(mapBoxGrid(below, 1, &ok), 1);
  EXPECT_EQ(ok.bytes, 4LL * 812 * 812 * 812);
  const double above[6] = {0, 0, 0, 812, 812, 812};  // 813^3 nodes, 2.15e9 bytes
  reported = testshell::errorsOf([&] { r = mapBoxGrid(above, 1, &ok); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[1957]"), std::string::npos) << reported;
}

// ---- the command's messages

TEST_F(MapCmdTest, MapPotentialMessages) {
  const std::string kb = std::to_string(3001LL * 3001 * 3001 * 4 / 1024);
  const std::string tooBig = "[1957] can not allocate memory to make map (size " + kb + "Kb), Syntax:";
  const testscript::Script scripts[] = {
      {"make map potential help\n", "", "[1959] wrong arguments. Syntax:\n  make map potential [occupancy|simple]"},
      {"make map potential \"ge\" a_1ubi.//* {1.,8.,-3.,18.,24.}\n", "",
       " wrong box dimensions [1:5]. Syntax:\n  make map potential [occupancy|simple]"},
      {"make map potential \"ge\" a_1ubi.//* {18.,8.,-3.,1.,24.,21.}\n", "", "[1959] wrong arguments. Syntax:"},
      {"make map potential \"ge\" a_1ubi.//* {0.,0.,0.,300.,300.,300.} 0.1\n", "", tooBig.c_str()},
      // make map without potential is the model density map
      {"make map {10. 0. 10.} a_1ubi.\n", "", "[3018] Makes EDS submap from atoms. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(map("m_ge"), nullptr);
  int index = -1;
  ASSERT_EQ(mkshva("m_src", WD_MAP, &index), 1);
  run("make map potential m_src {0.,0.,0.,2.,2.,2.}\n");
  EXPECT_NE(reported.find("[3037] no map"), std::string::npos) << reported;
  EXPECT_EQ(map("m_xr"), nullptr);
}

// Without a current object and without a map argument the command shows
// its syntax.
TEST_F(MapCmdTest, NoCurrentObject) {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  run("make map potential \"ge\"\n");
  EXPECT_NE(reported.find("[1959] wrong arguments. " + std::string(kSyntaxStart)), std::string::npos) << reported;
  EXPECT_EQ(map("m_ge"), nullptr);
}

// The margin widens the box of the source atoms on every side: one atom
// with a margin of 600 A at step 0.5 needs more than 2 GiB, and the size
// reported follows from the atom's position.
TEST_F(MapCmdTest, MarginAroundSourceAtoms) {
  S_AT* ca = atomNamed("1 ca");
  ASSERT_NE(ca, nullptr);
  setReal("mapAtomMargin", 600);
  run("make map potential \"ge\" a_1ubi.a/1/ca 0.5\n");
  double nodes = 1;
  for (double x : {ca->x, ca->y, ca->z}) nodes *= std::ceil((x + 600) / 0.5) + 1 - std::floor((x - 600) / 0.5);
  const long long kb = static_cast<long long>(nodes * 4 / 1024);
  EXPECT_NE(reported.find("[1957] can not allocate memory to make map (size " + std::to_string(kb) + "Kb)"),
            std::string::npos)
      << reported;
  EXPECT_EQ(map("m_ge"), nullptr);
  // An empty source has no box.
  run("make map potential \"ge\" a_1ubi.a/1/xx\n");
  EXPECT_NE(reported.find(" no atoms found. Syntax:"), std::string::npos) << reported;
}

// A boundary step that fails leaves no map of zero values behind, and the
// source slot and settings of the caller are kept.
TEST_F(MapCmdTest, FailedBoundaryDeletesMaps) {
  run("electroMethod = \"boundary element\"\n");
  ASSERT_EQ(settingChoice("electroMethod", 0), 3) << reported;
  // A water radius that makes every atom a big one: the skin refuses.
  setReal("waterRadius", 3.0);
  const int slat1 = sh->slat1;
  run("make map potential \"ge\" a_1ubi.a/1:3 {0.,0.,0.,4.,4.,4.}\n");
  EXPECT_NE(reported.find("[2051]  skin> too many big atoms"), std::string::npos) << reported;
  EXPECT_EQ(map("m_ge"), nullptr);
  EXPECT_EQ(sh->slat1, slat1);
}

// A named selection as source is copied into a temporary slot: removing
// the atoms outside slot 0 from the source leaves the selection whole.
TEST_F(MapCmdTest, NamedSourceSelectionIsKept) {
  run("as_src = a_1ubi.a/1:2\n");
  int index = -1;
  ASSERT_EQ(fnimna("as_src", &index), WD_ASELECTION) << reported;
  const uint32_t bit = slotBit(sh->vaslat[index].slot);
  S_AT* ca = atomNamed("1 ca");
  ASSERT_TRUE(ca->selMask & bit);
  ca->selMask &= ~1u;
  const int source = sh->slat1;
  run("make map potential as_src {0.,0.,0.,2.,2.,2.} name=\"m_src_atoms\"\n");
  ca->selMask |= 1u;
  EXPECT_TRUE(ca->selMask & bit);
  EXPECT_EQ(sh->slat1, source);
}

// ---- maps made (once the map kinds are filled)

// 1hpv with every charge 0 except -0.5 on the four Asp 25 OD atoms.
class HpvMapTest : public MapCmdTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("read library all\n");
    const char* file = "/usr/share/pymol/data/tut/1hpv.pdb";
    ASSERT_EQ(access(file, R_OK), 0) << "install pymol-data";
    run(("read pdb \"" + std::string(file) + "\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
    int od = 0;
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
      const bool asp25 = a->re && a->re->number == 25 && !std::strncmp(a->name, "od", 2);
      a->charge = asp25 ? -0.5f : 0.0f;
      od += asp25;
    }
    ASSERT_EQ(od, 4);
    setLogical("l_info", 1);
  }
  // True (and the test skipped) while the map kinds are not filled here.
  bool unfilled() { return reported.find("[2796] not supported in this configuration") != std::string::npos; }
  static int word(const S_VAMP* m, int k) { return static_cast<const int32_t*>(m->fi)[k]; }
};

// The electrostatic map of the four charges: the info line, the box's
// header, the map in its slot, and a field that is nowhere positive.
TEST_F(HpvMapTest, ElectrostaticMapOfAsp25) {
  run("make map potential \"ge\" a_1hpv.//* {1.,8.,-3.,18.,24.,21.}\n");
  if (unfilled()) GTEST_SKIP() << "the map kinds are not filled in this build";
  EXPECT_NE(printed.find(" Info> Map m_ge created. GridStep=0.50 Dimensions: 35 33 49, Size=56595\n"),
            std::string::npos)
      << printed;
  S_VAMP* m = map("m_ge");
  ASSERT_NE(m, nullptr) << reported;
  EXPECT_EQ(m->bytes, 1024 + 4 * 56595);
  EXPECT_EQ(m->layers, 1);
  const int words[][2] = {{0, 35}, {1, 33}, {2, 49}, {3, 2}, {4, 2}, {5, 16}, {6, -6}, {16, 1}, {17, 2}, {18, 3}};
  for (const auto& w : words) EXPECT_EQ(word(m, w[0]), w[1]) << "word " << w[0];
  S_GRTERM* t = grTermTable();
  EXPECT_EQ(t[GR_GE].maps[0], m);
  EXPECT_EQ(t[GR_GE].maps[1], nullptr);
  float low = 0, high = -1;
  for (int k = 0; k < 56595; k++) low = std::fmin(low, m->grid[k]), high = std::fmax(high, m->grid[k]);
  EXPECT_LT(low, -1);
  EXPECT_LE(high, 0);
  EXPECT_GE(low, -20);
}

// Without terms the atom-density map, named m_atoms or by name=; cell=
// gives new maps the grid of a map made before.
TEST_F(HpvMapTest, DensityMapNamesAndCell) {
  run("make map potential a_1hpv.a/25:27 {1.,8.,-3.,6.,12.,2.}\n");
  if (unfilled()) GTEST_SKIP() << "the map kinds are not filled in this build";
  EXPECT_NE(printed.find(" Info> Map 'm_atoms' created. GridStep=0.50 Dimensions: 11 9 11, Size=1089\n"),
            std::string::npos)
      << printed;
  ASSERT_NE(map("m_atoms"), nullptr);
  run("make map potential a_1hpv.a/25:27 cell=m_atoms name=\"m_dens\"\n");
  S_VAMP* d = map("m_dens");
  ASSERT_NE(d, nullptr) << reported;
  EXPECT_EQ(std::memcmp(d->fi, map("m_atoms")->fi, 56 * 4), 0);
  EXPECT_EQ(d->bytes, map("m_atoms")->bytes);
}

// gh with gc: three maps in one carbon pass, one info line for m_gh and
// one for the pair; simple makes m_gc alone.
TEST_F(HpvMapTest, CarbonAndHydrogenProbes) {
  run("make map potential \"gh,gc\" a_1hpv.a/25:27 {1.,8.,-3.,4.,11.,0.}\n");
  if (unfilled()) GTEST_SKIP() << "the map kinds are not filled in this build";
  EXPECT_NE(printed.find(" Info> Map m_gh created. GridStep=0.50"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> Maps m_gc m_gl created. GridStep=0.50"), std::string::npos) << printed;
  EXPECT_NE(map("m_gh"), nullptr);
  EXPECT_NE(map("m_gl"), nullptr);
  run("delete m_gl\nmake map potential simple \"gc\" a_1hpv.a/25:27 {1.,8.,-3.,4.,11.,0.}\n");
  EXPECT_NE(printed.find(" Info> Map m_gc  created. GridStep=0.50"), std::string::npos) << printed;
  EXPECT_EQ(map("m_gl"), nullptr);
  EXPECT_EQ(grTermTable()[GR_GC].maps[1], nullptr);
}

// Under generalized Born the ge row makes three maps with one info line;
// otherwise sf in the terms adds the accessibility map with its mean and
// deviation.
TEST_F(HpvMapTest, ElectrostaticRowMaps) {
  run("electroMethod = \"generalized Born\"\n");
  run("make born a_1hpv.//*\nmake map potential \"ge\" a_1hpv.a/25:27 {1.,8.,-3.,4.,11.,0.}\n");
  if (unfilled()) GTEST_SKIP() << "the map kinds are not filled in this build";
  EXPECT_NE(printed.find(" Info> Maps m_ge m_ga m_gd created. GridStep=0.50 Dimensions: 7 7 7, Size=343\n"),
            std::string::npos)
      << printed << reported;
  S_GRTERM* t = grTermTable();
  EXPECT_EQ(t[GR_GE].maps[0], map("m_ge"));
  EXPECT_EQ(t[GR_GE].maps[1], map("m_ga"));
  EXPECT_EQ(t[GR_GE].maps[2], map("m_gd"));
  ASSERT_NE(map("m_gd"), nullptr);
  run("delete m_ga\ndelete m_gd\nelectroMethod = \"distance dependent\"\n");
  run("make map potential \"ge,sf\" a_1hpv.a/25:27 {1.,8.,-3.,4.,11.,0.}\n");
  EXPECT_NE(printed.find(" Info> Map m_ge created. GridStep=0.50 Dimensions: 7 7 7, Size=343\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find(" Info> Map m_ga created. GridStep=0.50 Dimensions: 7 7 7, Size=343, Mean="),
            std::string::npos)
      << printed;
  EXPECT_EQ(map("m_gd"), nullptr);
  EXPECT_EQ(grTermTable()[GR_GE].maps[1], map("m_ga"));
}

// Under the boundary-element method the ge map sees the induced charges
// of a boundary built on the source atoms, which is freed afterwards.
TEST_F(HpvMapTest, BoundaryElementField) {
  run("make map potential \"ge\" a_1hpv.a/25:27 {1.,8.,-3.,4.,11.,0.}\n");
  if (unfilled()) GTEST_SKIP() << "the map kinds are not filled in this build";
  std::vector<float> coulomb(map("m_ge")->grid, map("m_ge")->grid + 343);
  run("electroMethod = \"boundary element\"\n");
  run("make map potential \"ge\" a_1hpv.a/25:27 {1.,8.,-3.,4.,11.,0.}\n");
  S_VAMP* m = map("m_ge");
  ASSERT_NE(m, nullptr) << reported;
  EXPECT_NE(printed.find(" Info> Map m_ge created. GridStep=0.50 Dimensions: 7 7 7, Size=343\n"), std::string::npos)
      << printed;
  EXPECT_EQ(sh->nbuat, 0);
  EXPECT_EQ(sh->bumt, nullptr);
  int differ = 0;
  for (int k = 0; k < 343; k++) differ += m->grid[k] != coulomb[static_cast<size_t>(k)];
  EXPECT_GT(differ, 20);  // the induced charges change the unclamped nodes
}

// ---- make born

// The Born radius of a fully exposed atom in closed form: both shells
// are whole spheres, D = E = 1 / 1.05 + 1.
double exposedBornRadius(double w, double c) {
  const double d = 1 / 1.05 + 1, e = d;
  return 1 / (0.5529 * d / w + 0.5733 * e / (w + 2 * c) - 0.5142 * d * e / (w + 2 * c) + 0.08383 / w + 0.05868);
}

// One atom alone as the atoms and the environment: its radius is the
// closed form, with the electrostatic radius while l_ecep is on and the
// van der Waals radius when it is off; other atoms keep their field.
TEST_F(MapCmdTest, BornRadiusOfExposedAtom) {
  S_AT* ca = atomNamed("1 ca");
  S_AT* cb = atomNamed("1 cb");
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  const int t = ca->code ? ca->code->vdwType : 0;
  ASSERT_GT(t, 0);
  const S_VWTY& w = sh->vwty[t];
  for (int ecep : {1, 0}) {
    setLogical("l_ecep", static_cast<unsigned char>(ecep));
    ca->brad = -7;
    cb->brad = -7;
    run("make born a_1ubi.a/1/ca a_1ubi.a/1/ca\n");
    EXPECT_EQ(reported, "");
    const double radius = ecep ? w.rel : w.rvw;
    EXPECT_NEAR(ca->brad, exposedBornRadius(radius, 1.4), 1e-4) << "l_ecep " << ecep;
    EXPECT_EQ(cb->brad, -7);
    EXPECT_EQ(logical("l_ecep"), ecep != 0);
  }
}

// Radii for the first selection only, measured in the second; the info
// lines; the four settings as before.
TEST_F(MapCmdTest, BornRadiiOfSelection) {
  setLogical("l_info", 1);
  setReal("vwExpand", 1.1);
  setReal("mimelDepth", 0.7);
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) a->brad = -7;
  run("make born a_1ubi.a/1:10 a_1ubi.\n");
  EXPECT_EQ(printed, " Info> Born radii evaluated and stored\n Info> Use Rarray( as_ ) to see the values\n");
  EXPECT_EQ(reported, "");
  int inside = 0, outside = 0;
  double buried = 0, exposed = 1e9;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
    const bool real = a->code && a->code->vdwType > 0 && !isVirtual(a);
    if (a->re && a->re->number <= 10 && real) {
      inside++;
      EXPECT_GT(a->brad, 0.5) << a->name;
      EXPECT_LT(a->brad, 30) << a->name;
      buried = std::fmax(buried, a->brad);
      exposed = std::fmin(exposed, a->brad);
    } else if (a->re && a->re->number > 10) {
      outside += a->brad == -7;
    }
  }
  EXPECT_GT(inside, 50);
  EXPECT_GT(outside, 400);
  EXPECT_GT(buried, 1.5 * exposed);  // buried atoms see the solvent farther away
  EXPECT_EQ(real("waterRadius"), 1.4);
  EXPECT_EQ(real("vwExpand"), 1.1);
  EXPECT_EQ(real("mimelDepth"), 0.7);
  EXPECT_TRUE(logical("l_ecep"));
}

// A surface that cannot be made (every radius 0) fails make born with the
// settings given back.
TEST_F(MapCmdTest, BornSettingsAfterFailure) {
  std::vector<double> saved;
  for (int t = 0; t < sh->nvwty; t++) saved.push_back(sh->vwty[t].rvw), sh->vwty[t].rvw = 0;
  setReal("vwExpand", 1.2);
  run("make born a_1ubi.a/1:3\n");
  for (int t = 0; t < sh->nvwty; t++) sh->vwty[t].rvw = saved[static_cast<size_t>(t)];
  EXPECT_NE(reported.find("[2063]  all vw-radii appear to be equal to 0. correct your vek.vwt file"),
            std::string::npos)
      << reported;
  EXPECT_EQ(real("waterRadius"), 1.4);
  EXPECT_EQ(real("vwExpand"), 1.2);
  EXPECT_EQ(real("mimelDepth"), 0.5);
  EXPECT_TRUE(logical("l_ecep"));
}

// make boundary builds the boundary of its atoms; make born boundary
// takes the radii from it and frees it.
TEST_F(MapCmdTest, BoundaryForms) {
  run("make boundary a_1ubi.a/1:2\n");
  EXPECT_GT(sh->nbuat, 0) << reported;
  S_AT* ca = atomNamed("1 ca");
  ca->brad = -7;
  run("make born a_1ubi.a/1:2 boundary\n");
  EXPECT_GT(ca->brad, 0.5) << reported;
  EXPECT_EQ(sh->nbuat, 0);
  EXPECT_EQ(sh->bumt, nullptr);
}

// ---- the dot surface

// Grid mode marks the nodes nearest the accessible dots of an atom with
// -1 and leaves far nodes at 0; the other modes are refused here.
TEST_F(MapCmdTest, DotSurfaceGridMode) {
  S_AT* ca = atomNamed("1 ca");
  const int slot = 20;
  onlyAtomInSlot(ca, slot);
  const double box[6] = {ca->x - 6, ca->y - 6, ca->z - 6, ca->x + 6, ca->y + 6, ca->z + 6};
  S_MAPBOX g{{0, 0, 0}, {0, 0, 0}, 0.5, 0};
  ASSERT_EQ(mapBoxGrid(box, 1, &g), 1);
  int index = -1;
  ASSERT_EQ(mkshva("m_dots", WD_MAP, &index), 1);
  S_VAMP* m = &sh->vamp[index];
  m->fi = std::calloc(1, static_cast<size_t>(1024 + g.bytes));
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  m->bytes = 1024 + g.bytes;
  m->layers = 1;
  mapBoxHeader(m->fi, &g);
  sh->currentMap = m;
  ASSERT_EQ(mkdtsf(slot, slot, cm_grid, 0, nullptr), 1) << reported;
  const double r = sh->vwty[ca->code->vdwType].rvw + settingReal("vwExpand", 1.4);
  long long marked = 0;
  float low = 0;
  for (int s = 0; s < g.n[2]; s++)
    for (int j = 0; j < g.n[1]; j++)
      for (int i = 0; i < g.n[0]; i++) {
        const float v = m->grid[(static_cast<long long>(s) * g.n[1] + j) * g.n[0] + i];
        low = std::fmin(low, v);
        const double p[3] = {(i + g.first[0]) * 0.5 - ca->x, (j + g.first[1]) * 0.5 - ca->y,
                             (s + g.first[2]) * 0.5 - ca->z};
        const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (v < 0) marked++;
        // The kernel reaches h = rint(2 waterRadius / step) - 1 = 5 nodes
        // along each axis from the node nearest a dot.
        if (d > r + 5 * 0.5 * std::sqrt(3.0) + 0.5) {
          EXPECT_EQ(v, 0) << i << " " << j << " " << s;
        }
      }
  EXPECT_EQ(low, -1.0f);
  EXPECT_GT(marked, 100);
}

// Born mode: an atom alone has the whole sphere deepened by mimelDepth
// as its area; an atom hidden by its neighbours has less.
TEST_F(MapCmdTest, DotSurfaceBornArea) {
  S_AT* ca = atomNamed("1 ca");
  const int slot = 20;
  onlyAtomInSlot(ca, slot);
  setLogical("l_ecep", 1);
  ASSERT_EQ(mkdtsf(slot, slot, cm_born, 0, nullptr), 1);
  const double ra = sh->vwty[ca->code->vdwType].rvw + 1.4 + 0.5;
  EXPECT_NEAR(ca->area, 4 * M_PI * ra * ra, 1e-3 * ra * ra);
  ASSERT_EQ(mkdtsf(slot, 0, cm_born, 0, nullptr), 1);
  EXPECT_LT(ca->area, 0.8 * 4 * M_PI * ra * ra);
}

// Born mode without deepening is the accessible surface: the total over
// ubiquitin's protein atoms agrees with the comparison peer's
// Shrake-Rupley (Debian freesasa, through tools/forcefield/peer_sasa.py)
// on the same spheres.
TEST_F(MapCmdTest, DotSurfaceAgreesWithPeer) {
  const int slot = 20;
  const std::string path = home + "/ubi_radii.pdb";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  int serial = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
    a->selMask &= ~slotBit(slot);
    const int t = a->code ? a->code->vdwType : 0;
    if (!std::strcmp(a->re->name, "hoh") || isVirtual(a) || t <= 0 || t >= sh->nvwty) continue;
    a->selMask |= slotBit(slot);
    std::string name = a->name, residue = a->re->name;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : residue) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::fprintf(f, "ATOM  %5d %-4s %3s A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f           %c\n", ++serial,
                 (name.size() < 4 ? " " + name : name).c_str(), residue.c_str(), a->re->number, a->x, a->y, a->z,
                 sh->vwty[t].rvw, 0.0, name[0]);
  }
  std::fclose(f);
  ASSERT_EQ(serial, 602);
  sh->slotLevel[slot] = LEVEL_ATOM;
  a_ascend(slot);
  setLogical("l_ecep", 1);
  setReal("mimelDepth", 0);
  setInteger("surfaceAccuracy", 8);  // the largest atom 2585 dots
  ASSERT_EQ(mkdtsf(slot, slot, cm_born, 0, nullptr), 1) << reported;
  double total = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next)
    if (a->selMask & slotBit(slot)) total += a->area;

  std::string said;
  const double peer = peersasa::total(path, 2585, &said);
  ASSERT_GT(peer, 0) << said << " (freesasa comes with the Debian package freesasa)";
  EXPECT_NEAR(total, peer, 0.005 * peer) << "ours " << total << ", the peer's " << peer;
}

// An atom far larger than the mean is a big atom: kept out of the cell
// grid, warned about, it hides the dots of the atoms it reaches and an atom
// inside it gets no dots at all.
TEST_F(MapCmdTest, DotSurfaceBigAtom) {
  S_AT* sd = atomNamed("1 sd");
  S_AT* ca = atomNamed("1 ca");
  ASSERT_NE(sd, nullptr);
  const int t = sd->code->vdwType;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next)
    ASSERT_TRUE(a == sd || !a->code || a->code->vdwType != t) << a->name;  // the only atom of its type
  const int slot = 20;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) a->selMask |= slotBit(slot);
  sh->slotLevel[slot] = LEVEL_ATOM;
  a_ascend(slot);
  setLogical("l_warn", 1);
  ASSERT_EQ(mkdtsf(slot, slot, cm_born, 0, nullptr), 1);
  const float before = ca->area;
  ASSERT_GT(before, 0);
  const double saved = sh->vwty[t].rvw;
  sh->vwty[t].rvw = 12;
  int r = 0;
  reported = testshell::errorsOf([&] { r = mkdtsf(slot, slot, cm_born, 0, nullptr); });
  reported += testshell::drain(out) + testshell::drain(err);
  sh->vwty[t].rvw = saved;
  ASSERT_EQ(r, 1);
  EXPECT_NE(reported.find(" Warning> [235] mkdtsf: 1 'big' atoms\n"), std::string::npos) << reported;
  EXPECT_EQ(ca->area, 0);  // 1.5 A from the big atom's centre
  int hidden = 0, open = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
    if (a == sd || !(a->selMask & 1u) || isVirtual(a)) continue;
    const double d = buildfixture::distance(a, sd);
    if (d < 12 + 1.4 - 4) hidden += a->area == 0;
    if (d > 12 + 1.4 + 4 + 2) open += a->area > 0;
  }
  EXPECT_GT(hidden, 20);
  EXPECT_GT(open, 50);
}

}  // namespace mapcmds_test
