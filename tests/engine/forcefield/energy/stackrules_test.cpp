// The stack rules on a built tetra-alanine: the update after an accepted
// step (result codes, counters, the protected start, the full stack), the
// deviations of vkdicf by variables and by static atoms, the standard,
// tree and iterative compressions with their energy window, ranges and
// messages, and the single-linkage clustering behind the tree method.
// Conformations differ in one compared torsion, so that their distance by
// "variables" is the torsion difference in degrees.
#include "engine/forcefield/energy/stackrules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "learn/cluster/aligntree.h"  // clusterVectors
#include "engine/forcefield/energy/energy.h"
#include "engine/objects/model/compare.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/vars/delparts.h"
#include "engine/util/vkalloc.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/wordline.h"

namespace stackrules_test {

using wordline::ii;
using wordline::kw;
using wordline::opt;

const double kRad = 3.141592653589793 / 180;
// The largest float value, held as a double. The tests pass it to the compressions as a window
// that no energy can exceed, and expect it back from vkcmcf when there was nothing to compare.
const double kNone = 3.4028234663852886e38;

// One stored conformation: the compared torsion (degrees) and the energy.
struct Conf {
  double deg, e;
};

// Reduces the peptide to one compared variable. SetUp takes comparison bit 2u off all atoms and
// variables and gives it back to a single torsion, so an rms over the compared variables is just
// that torsion's difference. Tests then put conformations on the stack with fill, place the object
// with setCurrent, call the rule under test and read the records back through cf, energies, hits
// and storedDeg. Tests that compare atoms set bit 2u in the selection masks again themselves.
class StackRulesTest : public buildfixture::BuildScriptTest, protected wordline::WordLine {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"AAAA\" name=\"p\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    // The atom list runs on past the end of a residue, so the inner loop also stops where a->re
    // changes. Without that test, atoms of later residues would be collected more than once and
    // the index used by storedDeg would be wrong.
    for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
          atoms.push_back(a);
          if (!a->vk) continue;
          a->selMask &= ~2u;
          a->vk->tMask &= ~2u, a->vk->aMask &= ~2u, a->vk->bMask &= ~2u;
          // phi of the second residue: a free own torsion in mid-chain
          if (!torsionAtom && re->number == 2 && std::string(a->name) == "c" && a->vk->tKind == 1 &&
              (a->vk->tMask & 1u))
            torsionAtom = a;
        }
    ASSERT_NE(torsionAtom, nullptr);
    torsionAtom->vk->tMask |= 2u;
    // The index counts all atoms in walk order, including those without variables, because
    // storedDeg uses it to step through the stored record three doubles per atom.
    for (size_t i = 0; i < atoms.size(); i++)
      if (atoms[i] == torsionAtom) torsionIndex = static_cast<int>(i);
    base = torsionAtom->vk->torsion;
  }
  void TearDown() override {
    if (sh) {
      // sh is tested first because this also runs when the base SetUp failed. The stack is dropped
      // while the shell still exists, before the base class takes it down.
      sh->command = nullptr;
      dtStack(sh->ak);
    }
    BuildScriptTest::TearDown();
  }
  // The object at torsion deg with energy e.
  void setCurrent(double deg, double e) {
    // This changes the variable but not the coordinates. A test that reads x, y and z has to call
    // vkcoat afterwards.
    torsionAtom->vk->torsion = deg * kRad;
    sh->terms[TM_FUNC].val = e;
  }
  void fill(const std::vector<Conf>& confs) {
    for (const Conf& c : confs) {
      setCurrent(c.deg, c.e);
      // Index -1 appends, so conformation k of the stack is entry k of the list. A failed
      // assertion here leaves fill but not the calling test.
      ASSERT_EQ(storeConf(sh->ak, -1, 0), 1) << reported;
    }
  }
  static S_CF* cf(int k) {
    unsigned char* data = static_cast<unsigned char*>(sh->ak->data);
    // Records have a run-time size of blocks * CF_BLOCK bytes, so ordinary S_CF pointer arithmetic
    // would land in the wrong place. The index is not checked; callers keep it below count.
    return reinterpret_cast<S_CF*>(data + static_cast<size_t>(k) * sh->ak->blocks * CF_BLOCK);
  }
  double storedDeg(int k) const {
    // The variables begin 30 doubles into the record, three for each atom with the torsion first,
    // in radians.
    const double* v = reinterpret_cast<const double*>(cf(k)) + 30;
    return v[3 * torsionIndex] / kRad;
  }
  static std::vector<double> energies() {
    std::vector<double> e;
    for (int k = 0; k < sh->ak->count; k++) e.push_back(cf(k)->energy);
    return e;
  }
  static std::vector<int> hits() {
    std::vector<int> h;
    for (int k = 0; k < sh->ak->count; k++) h.push_back(static_cast<uint16_t>(cf(k)->counter2));
    return h;
  }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    // The pointer is cast before the type is known, so the assertion has to come before the write:
    // a name of another type must not be written through as a real.
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  // What f reported (errors reach the process's standard error); its
  // result in *result.
  std::string errors(const std::function<int()>& f, int* result) {
    // Throws away what earlier calls printed, so that the returned text belongs to f alone. Both
    // routes are collected, the captured standard error and the shell's own streams.
    messages();
    testing::internal::CaptureStderr();
    *result = f();
    return testing::internal::GetCapturedStderr() + messages();
  }
  std::string messages() {
    std::string m = testshell::drain(out) + testshell::drain(err);
    return m;
  }

  std::vector<S_AT*> atoms;
  S_AT* torsionAtom = nullptr;
  int torsionIndex = -1;
  double base = 0;
};

// ---- the update after an accepted step

TEST_F(StackRulesTest, UpdateRulesGiveTheirCodesAndCounters) {
  struct Case {
    const char* what;
    std::vector<Conf> stack;
    int nkeep, mnconf, mnvisits;
    Conf current;
    // Starting at 7 tells three outcomes apart. Codes that store the current conformation (MC_NEW,
    // MC_IMPR, MC_SBST) reset the count to 0, a visit to a known one (MC_VISI, MC_VLM) leaves 7,
    // and a rejection (MC_HIGH) raises it to 8.
    int code, countAfter;  // count starts at 7
    std::vector<double> energiesAfter;
    // Records start with one visit and one hit. A visit raises both to 2, and an improvement
    // raises the hits but sets the visits to 0. In "across the period", 170 and -178 degrees are
    // 12 apart, not 348, and so count as similar. In "nearest of several", 45 is 3 from 48 and 5
    // from 40, so record 2 is compared, and 5 replaces its 6.
    int cucf, nvis, nhit;  // of the current conformation afterwards
  } cases[] = {
      {"empty stack", {}, 0, 50, 50, {10, 3}, MC_NEW, 0, {3}, 0, 1, 1},
      {"similar and lower", {{0, 5}}, 0, 50, 50, {10, 3}, MC_IMPR, 0, {3}, 0, 0, 2},
      {"similar, not lower", {{0, 5}}, 0, 50, 50, {10, 6}, MC_VISI, 7, {5}, 0, 2, 2},
      {"similar, equal energy", {{0, 5}}, 0, 50, 50, {10, 5}, MC_VISI, 7, {5}, 0, 2, 2},
      {"visits reach mnvisits", {{0, 5}}, 0, 50, 2, {10, 6}, MC_VLM, 7, {5}, 0, 2, 2},
      {"across the period", {{170, 5}}, 0, 50, 50, {-178, 3}, MC_IMPR, 0, {3}, 0, 0, 2},
      {"tie: the first nearest", {{0, 5}, {20, 4}}, 0, 50, 50, {10, 1}, MC_IMPR, 0, {1, 4}, 0, 0, 2},
      {"nearest of several", {{0, 5}, {40, 4}, {48, 6}}, 0, 50, 50, {45, 5}, MC_IMPR, 0, {5, 4, 5}, 2, 0, 2},
      {"full: the highest replaced", {{0, 5}, {100, 9}, {-100, 8}}, 0, 3, 50, {50, 7}, MC_SBST, 0, {5, 7, 8}, 1, 2, 2},
      {"full: nothing higher", {{0, 5}, {100, 9}}, 0, 2, 50, {50, 10}, MC_HIGH, 8, {5, 9}, 0, 1, 1},
      {"protected only: appended", {{0, 5}}, 1, 50, 50, {5, 1}, MC_NEW, 0, {5, 1}, 1, 1, 1},
      {"protected, full: kept", {{0, 9}}, 1, 1, 50, {5, 1}, MC_HIGH, 8, {9}, 0, 1, 1},
      {"protected start not compared", {{0, 2}, {100, 5}}, 1, 50, 50, {3, 1}, MC_NEW, 0, {2, 5, 1}, 2, 1, 1},
  };
  for (const Case& c : cases) {
    dtStack(sh->ak);
    fill(c.stack);
    sh->ak->reserved = c.nkeep;
    setInteger("mnconf", c.mnconf);
    setInteger("mnvisits", c.mnvisits);
    setCurrent(c.current.deg, c.current.e);
    int code = -1, count = 7;
    ASSERT_EQ(mccfak(&code, &count, 0), 1) << c.what << messages();
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(count, c.countAfter) << c.what;
    EXPECT_EQ(energies(), c.energiesAfter) << c.what;
    EXPECT_EQ(sh->ak->current, c.cucf) << c.what;
    // The index itself was checked just above. This guard keeps a wrong one from reading outside
    // the stack while the remaining cases still run.
    if (sh->ak->current >= 0 && sh->ak->current < sh->ak->count) {
      EXPECT_EQ(cf(sh->ak->current)->counter1, c.nvis) << c.what;
      EXPECT_EQ(cf(sh->ak->current)->counter2, c.nhit) << c.what;
    }
  }
}

// A deviation of exactly vicinity is not similar, in the update and in the
// compression; the vicinity is set to the measured deviation itself.
TEST_F(StackRulesTest, VicinityIsStrict) {
  fill({{0, 5}});
  setCurrent(15, 3);
  ASSERT_EQ(vkdicf(0, 1, DICF_CURRENT), 1);
  // Converting 15 degrees to radians and back may round, so the measured value is used as the
  // bound. Only then does the test meet exact equality and not a value slightly to one side.
  double d = cf(0)->further;
  ASSERT_NEAR(d, 15, 1e-9);
  setReal("vicinity", d);
  int code = -1, count = 7;
  ASSERT_EQ(mccfak(&code, &count, 0), 1);
  EXPECT_EQ(code, MC_NEW);
  EXPECT_EQ(energies(), (std::vector<double>{5, 3}));
  ASSERT_EQ(cmcfak(kNone, 0, 2), 1);
  EXPECT_EQ(sh->ak->count, 2);
  // The next double above d is the smallest change that makes d lie inside the vicinity. The same
  // pair now merges: energy 3 stays and counts two hits.
  setReal("vicinity", std::nextafter(d, 100.0));
  ASSERT_EQ(cmcfak(kNone, 0, 2), 1);
  EXPECT_EQ(energies(), (std::vector<double>{3}));
  EXPECT_EQ(hits(), (std::vector<int>{2}));
}

TEST_F(StackRulesTest, NearestSearchWithoutComparableConformations) {
  EXPECT_EQ(vkcmcf(), kNone);
  fill({{0, 1}, {30, 2}});
  // With both conformations protected no candidate is left, so the search reports kNone and leaves
  // current alone. Once the protection is lifted, 29 degrees finds the one at 30, at distance 1.
  sh->ak->reserved = 2;
  sh->ak->current = 1;
  setCurrent(29, 0);
  EXPECT_EQ(vkcmcf(), kNone);
  EXPECT_EQ(sh->ak->current, 1);
  sh->ak->reserved = 0;
  EXPECT_NEAR(vkcmcf(), 1.0, 1e-9);
  EXPECT_EQ(sh->ak->current, 1);
}

// ---- deviations

TEST_F(StackRulesTest, VariableDeviationsByPeriodAngleAndLayer) {
  fill({{0, 1}, {350, 1}, {120, 1}});
  setCurrent(0, 0);
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1);
  EXPECT_NEAR(cf(0)->further, 0, 1e-9);
  EXPECT_NEAR(cf(1)->further, 10, 1e-9);   // the shortest arc
  EXPECT_NEAR(cf(2)->further, 120, 1e-9);
  // With a period of 360 / 3 = 120 degrees, the stored 120 and the current 0 are the same
  // position.
  torsionAtom->vk->tKind = 3;  // threefold: 120 degrees away is no difference
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1);
  EXPECT_NEAR(cf(2)->further, 0, 1e-9);
  torsionAtom->vk->tKind = 1;
  // A compared bond angle adds its plain difference: rms of (0, 2) degrees.
  torsionAtom->vk->aMask |= 2u;
  // The change comes after storing, so the record still holds the old angle. Two variables are
  // compared now: sqrt((0 + 4) / 2) = 1.414 degrees.
  torsionAtom->vk->angle += 2 * kRad;
  ASSERT_EQ(vkdicf(0, 1, DICF_CURRENT), 1);
  EXPECT_NEAR(cf(0)->further, std::sqrt(2.0), 1e-9);
  // The angle stays 2 degrees off, but without its bit it no longer counts, which is why
  // conformation 0 is back at 0 below.
  torsionAtom->vk->aMask &= ~2u;
  // Another grid layer costs the weight when it is positive.
  cf(1)->integer = 7;
  // The weight is added to the deviation and not squared into the mean: 10 + 2.5 = 12.5.
  // Conformation 0 keeps its layer and stays at 0. A negative weight leaves the plain 10.
  run("GRID.rmsd4Dweight = 2.5\n");
  ASSERT_EQ(vkdicf(0, 2, DICF_CURRENT), 1);
  EXPECT_NEAR(cf(0)->further, 0, 1e-9);
  EXPECT_NEAR(cf(1)->further, 12.5, 1e-9);
  run("GRID.rmsd4Dweight = -1.0\n");
  ASSERT_EQ(vkdicf(0, 2, DICF_CURRENT), 1);
  EXPECT_NEAR(cf(1)->further, 10, 1e-9);
}

// Many compared torsions (more than one register's worth, not a multiple
// of it), some differences beyond half a turn.
TEST_F(StackRulesTest, VariableDeviationOverManyTorsions) {
  std::vector<S_VK*> torsions;
  for (S_AT* a : atoms)
    if (a->vk && a->vk->tKind == 1 && (a->vk->tMask & 1u)) a->vk->tMask |= 2u, torsions.push_back(a->vk);
  ASSERT_GT(torsions.size(), 9u);
  std::vector<double> first, second;
  for (size_t i = 0; i < torsions.size(); i++) first.push_back(torsions[i]->torsion);
  sh->terms[TM_FUNC].val = 0;
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  double sum = 0;
  for (size_t i = 0; i < torsions.size(); i++) {
    // For i % 11 = 0 the step is -190 degrees, whose shortest arc is 170; for 10 it is 180, where
    // the sign of the arc is lost in the square. Both ends check the wrapping of large
    // differences.
    double step = (37.0 * static_cast<double>(i % 11) - 190.0) * kRad;  // -190 ... 180 degrees
    torsions[i]->torsion = first[i] + step;
    double arc = std::remainder(step, 2 * 3.141592653589793);
    sum += arc * arc;
  }
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  // Puts the object back on the first stored conformation, so record 0 must give 0 and record 1
  // the rms of the steps.
  for (size_t i = 0; i < torsions.size(); i++) torsions[i]->torsion = first[i];
  // Both ways of summing have to give the same deviations. The switch is set back after the loop
  // so that later tests do not inherit it.
  for (int portable : {0, 1}) {
    dicfPortableSums(portable);
    ASSERT_EQ(vkdicf(0, 2, DICF_CURRENT), 1);
    EXPECT_NEAR(cf(0)->further, 0, 1e-9) << portable;
    EXPECT_NEAR(cf(1)->further, std::sqrt(sum / static_cast<double>(torsions.size())) / kRad, 1e-9) << portable;
  }
  dicfPortableSums(0);
}

TEST_F(StackRulesTest, NoComparedVariableMarksEveryConformationNotComparable) {
  fill({{0, 1}, {90, 1}, {180, 1}});
  torsionAtom->vk->tMask &= ~2u;
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1);
  // The call still succeeds. The stored torsions differ by 90 degrees, so one value for all three
  // shows that 9.99 is a marker and not a measured distance.
  for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(cf(k)->further, 9.99) << k;
}

TEST_F(StackRulesTest, StaticAtomDeviationIsTheRmsOfThePlacedAtoms) {
  run("compareMethod = \"atoms static\"\n");
  for (S_AT* a : atoms) a->selMask |= 2u;
  fill({{60, 1}, {-60, 1}});
  // The atoms as conformation 1 places them.
  setCurrent(-60, 0);
  vkcoat();
  std::vector<double> placed;
  for (S_AT* a : atoms) placed.insert(placed.end(), {a->x, a->y, a->z});
  setCurrent(60, 0);
  vkcoat();
  double sum = 0;
  for (size_t i = 0; i < atoms.size(); i++) {
    double dx = atoms[i]->x - placed[3 * i], dy = atoms[i]->y - placed[3 * i + 1], dz = atoms[i]->z - placed[3 * i + 2];
    sum += dx * dx + dy * dy + dz * dz;
  }
  double expected = std::sqrt(sum / static_cast<double>(atoms.size()));
  // Makes sure that the two placements really differ; otherwise a deviation of 0 for both would
  // pass.
  ASSERT_GT(expected, 0.5);
  S_AT* far = atoms.back();
  double x = far->x;
  for (int portable : {0, 1}) {
    dicfPortableSums(portable);
    ASSERT_EQ(vkdicf(0, 2, DICF_CURRENT), 1) << messages();
    EXPECT_NEAR(cf(0)->further, 0, 1e-9) << portable;
    EXPECT_NEAR(cf(1)->further, expected, 1e-9) << portable;
  }
  dicfPortableSums(0);
  // The object is back where it was.
  EXPECT_NEAR(torsionAtom->vk->torsion, 60 * kRad, 1e-12);
  EXPECT_NEAR(far->x, x, 1e-9);
}

TEST_F(StackRulesTest, StaticAtomCompressionMergesCloseConformations) {
  run("compareMethod = \"atoms static\"\n");
  run("vicinity = 0.5\n");
  for (S_AT* a : atoms) a->selMask |= 2u;
  // The bound is now in Angstrom and not in degrees. The pairs one degree apart merge, 60 with 61
  // and -60 with -59, and the lower energy of each pair stays: 0 and 2.
  fill({{60, 1}, {61, 0}, {-60, 2}, {-59, 3}});
  ASSERT_EQ(cmcfak(kNone, 0, 4), 1) << messages();
  EXPECT_EQ(energies(), (std::vector<double>{0, 2}));
  EXPECT_EQ(hits(), (std::vector<int>{2, 2}));
}

// The chemical methods compare: a stack of the object's own conformation
// lies at distance 0 from it.
TEST_F(StackRulesTest, ChemicalCompareMethodsCompare) {
  fill({{0, 1}});
  // SetUp cleared the atoms' comparison bit, so it is set again here, for the atoms and for their
  // molecules.
  for (S_AT* a : atoms) a->selMask |= 2u, a->re->ml->selMask |= 2u;
  for (const char* m : {"chemical static", "chemical superimposed"}) {
    run((std::string("compareMethod = \"") + m + "\"\n").c_str());
    int r = -1;
    EXPECT_EQ(errors([] { return vkdicf(0, 1, DICF_CURRENT); }, &r).find("[2796]"), std::string::npos) << m;
    EXPECT_EQ(r, 1) << m;
    EXPECT_NEAR(cf(0)->further, 0, 1e-3) << m;
  }
}

// ---- sorting and the standard compression

TEST_F(StackRulesTest, SortOrdersARangeByEnergy) {
  fill({{0, 4}, {10, 3}, {20, 2}, {30, 1}, {40, 0}});
  EXPECT_EQ(socmey(cf(0), cf(1)), 1);
  EXPECT_EQ(socmey(cf(1), cf(0)), -1);
  EXPECT_EQ(socmey(cf(2), cf(2)), 0);
  // The end is exclusive: records 1 to 3 are sorted, and the energies 4 and 0 keep their places
  // although they are out of order. The range 0 to 1 below holds one record and changes nothing.
  socfak(1, 4);
  EXPECT_EQ(energies(), (std::vector<double>{4, 1, 2, 3, 0}));
  EXPECT_NEAR(storedDeg(1), 30, 1e-9);  // whole records move
  socfak(0, 1);
  EXPECT_EQ(energies(), (std::vector<double>{4, 1, 2, 3, 0}));
}

TEST_F(StackRulesTest, CompressionMergesIntoTheNearestLowerAndAppliesTheWindow) {
  setLogical("l_info", 1);
  struct Case {
    const char* what;
    // In the first case 3 at 0 degrees joins 1 at 5, and 4 at 104 joins 2 at 100. In the second,
    // the conformation at 10 degrees has itself been merged but still draws in the one at 20, so
    // the survivor counts three hits.
    std::vector<Conf> stack;
    // Measured from the lowest energy in the range. With 1.5 above 1, energy 2.5 lies exactly on
    // the edge and stays, while 2.625 goes. These values are exact in binary, so rounding cannot
    // decide the case.
    double window;
    // Half open, as in socfak. In the range case, records 1 to 3 have their own minimum of 1:
    // energy 3 merges into it, and 7 is 6 above it and leaves. Record 4 stays, although it is half
    // a degree from record 0 and lower in energy.
    int first, last;
    std::vector<double> energiesAfter;
    std::vector<int> hitsAfter;
    const char* info;
  } cases[] = {
      {"merged into the nearest lower",
       {{0, 3}, {5, 1}, {100, 2}, {104, 4}, {200, 0}}, kNone, 0, 5,
       {0, 1, 2}, {1, 2, 2},
       " Info> Stack compressed from 5 to 3 conformations, eymi=0.00. \n"},
      {"merged ones still attract", {{0, 0}, {10, 1}, {20, 2}}, kNone, 0, 3, {0}, {3},
       " Info> Stack compressed from 3 to 1 conformations, eymi=0.00. \n"},
      {"window 0 keeps the lowest energy", {{0, 1}, {100, 1}, {200, 3}}, 0, 0, 3, {1, 1}, {1, 1},
       " Info> Stack compressed from 3 to 2 conformations, eymi=1.00. \n"},
      {"window is strict", {{0, 1}, {100, 2.5}, {200, 2.625}}, 1.5, 0, 3, {1, 2.5}, {1, 1},
       " Info> Stack compressed from 3 to 2 conformations, eymi=1.00. \n"},
      {"a range leaves the rest in place",
       {{0, 9}, {50, 3}, {52, 1}, {-100, 7}, {0.5, 0}}, 3.0, 1, 4,
       {9, 1, 0}, {1, 2, 1},
       " Info> Stack compressed from 5 to 3 conformations, eymi=1.00. \n"},
  };
  for (const Case& c : cases) {
    dtStack(sh->ak);
    fill(c.stack);
    messages();
    ASSERT_EQ(cmcfak(c.window, c.first, c.last), 1) << c.what << messages();
    EXPECT_EQ(energies(), c.energiesAfter) << c.what;
    EXPECT_EQ(hits(), c.hitsAfter) << c.what;
    EXPECT_EQ(messages(), c.info) << c.what;
  }
}

TEST_F(StackRulesTest, CompressionKeepsTheObjectAndItsFreeVariables) {
  fill({{0, 2}, {5, 1}, {90, 0}});
  setCurrent(33, 4);
  // The masks are compared whole, so a compression that frees, fixes or marks a torsion for its
  // own work must put it back before returning.
  std::vector<uint32_t> masks;
  for (S_AT* a : atoms)
    if (a->vk) masks.push_back(a->vk->tMask);
  ASSERT_EQ(cmcfak(kNone, 0, 3), 1);
  EXPECT_EQ(sh->ak->count, 2);
  std::vector<uint32_t> after;
  for (S_AT* a : atoms)
    if (a->vk) after.push_back(a->vk->tMask);
  EXPECT_EQ(after, masks);
}

TEST_F(StackRulesTest, CompressionRangesAreChecked) {
  fill({{0, 3}, {100, 2}, {200, 1}});
  struct Case {
    int first, last, result;
  } cases[] = {{0, 0, 0}, {2, 1, 0}, {0, 4, 0}, {-1, 2, 0}, {1, 2, 1}};
  for (const Case& c : cases) {
    int r = -1;
    std::string text = errors([&] { return cmcfak(0, c.first, c.last); }, &r);
    EXPECT_EQ(r, c.result) << c.first << ":" << c.last;
    EXPECT_EQ(text.find("[1981] wrong conformation range") != std::string::npos, c.result == 0)
        << c.first << ":" << c.last;
    // nothing changes, not even the order
    EXPECT_EQ(energies(), (std::vector<double>{3, 2, 1})) << c.first << ":" << c.last;
  }
}

TEST_F(StackRulesTest, InterruptStopsTheWalk) {
  fill({{0, 0}, {1, 1}, {2, 2}});
  // Raised before the call, so the walk stops without merging, although the conformations are one
  // degree apart. The call still returns 1, and the test lowers the flag itself.
  sh->userInterrupt = 1;
  ASSERT_EQ(cmcfak(kNone, 0, 3), 1);
  sh->userInterrupt = 0;
  EXPECT_EQ(sh->ak->count, 3);
}

// ---- tree method

TEST_F(StackRulesTest, TreeMethodKeepsTheLowestOfEveryCluster) {
  run("compareMethod = \"atoms static\"\n");
  for (S_AT* a : atoms) a->selMask |= 2u;
  fill({{0, 3}, {1, 1}, {120, 2}, {121, 0}, {-100, 5}});
  // cmcfak takes the method and the cluster count from the current command, so the words must be
  // built before the call. Three clusters form, {0, 1}, {120, 121} and {-100} degrees, whose
  // lowest energies are 1, 0 and 5.
  build(cm_compress, {kw(cm_stack), kw(cm_tree), opt(cm_number), ii(3)});
  ASSERT_EQ(cmcfak(kNone, 0, 5), 1) << messages();
  EXPECT_EQ(energies(), (std::vector<double>{0, 1, 5}));
  // Without number=, the bound is vicinity in Angstrom of rms deviation.
  dtStack(sh->ak);
  fill({{0, 3}, {1, 1}, {120, 2}, {121, 0}, {-100, 5}});
  run("vicinity = 1.0\n");
  build(cm_compress, {kw(cm_stack), kw(cm_tree)});
  ASSERT_EQ(cmcfak(kNone, 0, 5), 1) << messages();
  EXPECT_EQ(energies(), (std::vector<double>{0, 1, 5}));
}

TEST_F(StackRulesTest, TreeMethodThatCannotClusterLeavesTheStack) {
  // No atom in the comparison selection: nothing to cluster. Flagging
  // every conformation no cluster kept would empty the stack.
  run("compareMethod = \"atoms static\"\n");
  fill({{0, 3}, {4, 1}, {120, 2}});
  build(cm_compress, {kw(cm_stack), kw(cm_tree)});
  setLogical("l_warn", 1);
  ASSERT_EQ(cmcfak(kNone, 0, 3), 1);
  // All three conformations remain, but in energy order: the sort also takes effect when the
  // clustering fails.
  EXPECT_EQ(energies(), (std::vector<double>{1, 2, 3}));
  EXPECT_NE(messages().find("could not be clustered"), std::string::npos);
}

// The float rows cannot be had: the out-of-memory message names the
// record type, the failure flag is up, the stack keeps its conformations
// (sorted) and the object its free variables.
TEST_F(StackRulesTest, TreeMethodOutOfMemoryFails) {
  run("compareMethod = \"atoms static\"\n");
  for (S_AT* a : atoms) a->selMask |= 2u;
  std::vector<uint32_t> masks;
  for (S_AT* a : atoms)
    if (a->vk) masks.push_back(a->vk->tMask);
  bool seen = false;
  // The rows are one of the first few allocations of the call.
  for (int n = 1; n <= 30 && !seen; n++) {
    // Each round starts from a fresh stack and a lowered noMemory flag, since the attempt before
    // may have sorted or shortened the stack and raised the flag.
    dtStack(sh->ak);
    fill({{0, 3}, {1, 1}, {120, 2}});
    build(cm_compress, {kw(cm_stack), kw(cm_tree)});
    sh->noMemory = 0;
    vkAllocFailAfter(n);
    int r = -1;
    std::string text = errors([&] { return cmcfak(kNone, 0, 3); }, &r);
    vkAllocFailAfter(0);
    // Another allocation failed, or none did, so the next position is tried. The final check on
    // seen keeps the test from passing without ever reaching the rows.
    if (text.find("NNEW(float") == std::string::npos) continue;
    seen = true;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(sh->noMemory, 1);
    EXPECT_EQ(energies(), (std::vector<double>{1, 2, 3}));
    std::vector<uint32_t> after;
    for (S_AT* a : atoms)
      if (a->vk) after.push_back(a->vk->tMask);
    EXPECT_EQ(after, masks);
  }
  EXPECT_TRUE(seen);
}

TEST(StackClustering, UpgmaCutsOverSquaredDistances) {
  // Points on a line: 0, 1, 2 | 10, 11 | 30. Over squared distances UPGMA
  // joins 0 and 1 at 1, then 2 at (4 + 1) / 2 = 2.5.
  const float rows[] = {0, 1, 2, 10, 11, 30};
  const float energies[] = {5, 1, 3, 2, 2, 9};
  struct Case {
    int mode;
    // Means two things: with CLUSTER_NUMBER the number of clusters, otherwise a distance that is
    // squared before it is compared with the joins. A number above the six points leaves them all
    // single, and 0.4 is refused.
    double threshold;
    bool ok;
    // One flag per point, set for the lowest energy of its cluster. Points 0, 1 and 2 have
    // energies 5, 1 and 3, so index 1 stays; 10 and 11 tie at 2, and the first of them stays.
    std::vector<int> keep;
  } cases[] = {
      {CLUSTER_NUMBER, 3, true, {0, 1, 0, 1, 0, 1}},
      {CLUSTER_NUMBER, 1, true, {0, 1, 0, 0, 0, 0}},
      {CLUSTER_NUMBER, 10, true, {1, 1, 1, 1, 1, 1}},
      {0, 1.5, true, {0, 1, 1, 1, 0, 1}},  // 2.25 keeps 2 apart
      {0, 1.6, true, {0, 1, 0, 1, 0, 1}},  // 2.56 joins it
      {0, 1.0, true, {0, 1, 1, 1, 0, 1}},  // a bound equal to a join distance joins
      {0, 0.9, true, {1, 1, 1, 1, 1, 1}},
      {0, 100, true, {0, 1, 0, 0, 0, 0}},
      {CLUSTER_NUMBER, 0.4, false, {7, 7, 7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    // 7 is neither of the two flags, so a refused call can be seen to have written nothing.
    unsigned char keep[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(clusterVectors(rows, 1, 6, c.mode, energies, keep, c.threshold), c.ok) << c.threshold;
    EXPECT_EQ(std::vector<int>(keep, keep + 6), c.keep) << c.mode << " " << c.threshold;
  }
  unsigned char keep[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(clusterVectors(rows, 0, 6, 0, energies, keep, 1.0));
  EXPECT_FALSE(clusterVectors(rows, 1, 0, 0, energies, keep, 1.0));
  EXPECT_EQ(keep[0], 7);
}

// ---- iterative compression

TEST_F(StackRulesTest, IterativeCompressionPassesAndCounts) {
  setLogical("l_info", 1);
  struct Case {
    const char* what;
    std::vector<Conf> stack;
    // Conformations before this index are neither compared nor dropped: in the third case those at
    // 0 and 2 degrees both stay. Energy 40 stays as well, because no window applies.
    int first;
    std::vector<double> energiesAfter;
    std::vector<int> hitsAfter;
    // Covers all passes and is also left in i_out. In the first case the first pass makes 4
    // comparisons and the later ones 6, the number of pairs among the four survivors.
    long long comparisons;
    const char* printed;
  } cases[] = {
      {"the first pass merges, then gives up",
       {{0, 0}, {5, 1}, {100, 2}, {103, 3}, {200, 4}, {300, 5}}, 0,
       {0, 2, 4, 5}, {2, 2, 1, 1}, 10,
       " Info> Iterative stack compression: 6 #4 [2loads 4cmps] 4 [10 total cmps]\n"},
      {"the tail passes merge",
       {{0, 0}, {100, 1}, {200, 2}, {5, 3}, {205, 4}, {300, 5}}, 0,
       {0, 1, 2, 5}, {2, 1, 2, 1}, 12,
       " Info> Iterative stack compression: 6 5 4 4 [12 total cmps]\n"},
      {"from the third on, no window",
       {{0, 0}, {2, 1}, {100, 2}, {101, 30}, {-100, 40}}, 2,
       {0, 1, 2, 40}, {1, 1, 2, 1}, 3,
       " Info> Iterative stack compression: 5 #4 [1loads 2cmps] 4 [3 total cmps]\n"},
  };
  for (const Case& c : cases) {
    dtStack(sh->ak);
    fill(c.stack);
    messages();
    ASSERT_EQ(cmcfak_iter(c.first, 2.0), 1) << c.what << messages();
    EXPECT_EQ(energies(), c.energiesAfter) << c.what;
    EXPECT_EQ(hits(), c.hitsAfter) << c.what;
    EXPECT_EQ(integer("i_out"), c.comparisons) << c.what;
    EXPECT_EQ(messages(), c.printed) << c.what;
  }
}

TEST_F(StackRulesTest, OneReferenceRemovesItsVicinityFromATail) {
  fill({{0, 0}, {3, 1}, {100, 2}, {-4, 3}, {14, 4}});
  // cmcfak_one is called between two preparations, one for the deviations and one for fast
  // loading. Both stay open through the refused calls below and are ended in reverse order.
  ASSERT_EQ(vkdicf(0, 5, DICF_PREPARE), 1);
  ASSERT_EQ(loadConfFast(sh->ak, 0, CONF_FAST_PREPARE), 1);
  ASSERT_EQ(cmcfak_one(2, 0), 1);
  // 3 is before from: it stays; -4 and 14 go and count for conformation 0.
  EXPECT_EQ(energies(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(hits(), (std::vector<int>{3, 1, 1}));
  struct Case {
    // Three conformations are left at this point, so reference 3 is the first index past the end.
    int from, ref;
  } bad[] = {{1, -1}, {-1, 0}, {0, 3}, {0, 4}};
  for (const Case& c : bad) {
    int r = -1;
    EXPECT_NE(errors([&] { return cmcfak_one(c.from, c.ref); }, &r).find("[1981] wrong conformation range"),
              std::string::npos)
        << c.from << " " << c.ref;
    EXPECT_EQ(r, 0) << c.from << " " << c.ref;
  }
  EXPECT_EQ(sh->ak->count, 3);
  loadConfFast(sh->ak, 0, CONF_FAST_END);
  vkdicf(0, 0, DICF_END);
}

}  // namespace stackrules_test
