// Tests of the systematic search and set conf on Ace-Ala-NMe through the
// command loop: the number of grid points, the grid values of the full
// circle and of the centred grid, the numbered grid point and its wrap,
// the errors, the stack words only and append, zone enumeration with
// variable restraints and the deletion of high zones, the interrupt, and
// the residue-by-residue side-chain placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/vrestraints.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/energyfixture.h"

namespace ssearch_test {

const double kDeg = 180 / M_PI;

class SsearchTest : public energyfixture::EnergyScriptTest {
protected:
  void TearDown() override {
    dtmcva();
    if (sh && sh->ak) {
      std::free(sh->ak->data);
      *sh->ak = S_AK{};
    }
    EnergyScriptTest::TearDown();
  }
  // Ace-Ala-NMe (or the given sequence) as object aan, quick minimisations,
  // every distinct conformation kept on the stack.
  void build(const char* sequence = "acet ala cmet") {
    run((std::string("build string \"se 0 ") + sequence + "\" name=\"aan\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    run("nSsearchStep = 3\nssearchStep = 30.\nmncalls = 5\nvicinity = 0.\n");
  }
  // The n-th atom (from 0) whose torsion has that name.
  static S_AT* torsionAtom(const char* name, int n = 0) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->vk && !std::strcmp(a->vk->tName, name) && n-- == 0) return a;
    ADD_FAILURE() << "no torsion " << name;
    return obFirstAtom(sh->cuob);
  }
  static double degrees(const char* name, int n = 0) { return torsionAtom(name, n)->vk->torsion * kDeg; }
  static void setDegrees(const char* name, double value, int n = 0) {
    torsionAtom(name, n)->vk->torsion = value / kDeg;
    vkcoat();
  }
  static long long iOut() { return settingInteger("i_out", -1); }
  static int restraintCount() {
    int n = 0;
    while (sh->cuob->rs && sh->cuob->rs[n].on) n++;
    return n;
  }
  static std::string restraintNames() {
    std::string s;
    for (int k = 0; k < restraintCount(); k++) s += std::string(sh->cuob->rs[k].name) + " ";
    return s;
  }
  void readZones(const std::string& text) {
    enterHome();
    testshell::writeFile(home + "/zones.rs", text);
    ASSERT_EQ(rd_rs((home + "/zones").c_str(), 1), 1);
    testshell::drain(out);
  }
  // (phi, psi) in degrees of every conformation of the stack from first.
  static std::vector<std::pair<double, double>> stackAngles(int first) {
    std::vector<std::pair<double, double>> v;
    for (int k = first; k < sh->ak->count; k++) {
      EXPECT_EQ(loadConf(sh->ak, k, CONF_NO_REDRAW), 1);
      v.emplace_back(degrees("phi"), degrees("psi"));
    }
    return v;
  }
  static double energyOf(int k) {
    return reinterpret_cast<const S_CF*>(static_cast<const char*>(sh->ak->data) +
                                         static_cast<size_t>(k) * sh->ak->blocks * CF_BLOCK)
        ->energy;
  }
};

const double kGrid[3] = {-179.9999994, -59.9999994, 60.0000006};

// ---- number of grid points

TEST_F(SsearchTest, VisitsThePowerOfTheStepCount) {
  struct Case {
    const char* words;
    int variables, points;
  };
  const Case cases[] = {
      {"v_aan.//phi", 1, 3},
      {"v_aan.//phi,psi", 2, 9},
      {"v_aan.//phi,psi,omg all", 3, 27},
      {"v_aan.//phi fast", 1, 3},
      {"v_aan.//phi,psi local", 2, 9},
  };
  build();
  setLogical("l_info", 1);
  for (const Case& c : cases) {
    run((std::string("ssearch ") + c.words + "\n").c_str());
    char head[96], count[64];
    std::snprintf(head, sizeof head, " Conformations to search   %d Nof_SS_Variables %d\n", c.points, c.variables);
    std::snprintf(count, sizeof count, " Info> ssearch: nConformations= %6d\n", c.points);
    EXPECT_NE(printed.find(head), std::string::npos) << c.words << ": " << printed << reported;
    EXPECT_NE(printed.find(count), std::string::npos) << c.words << ": " << printed;
    EXPECT_NE(printed.find(" Info> ssearch: BestEnergy= "), std::string::npos) << printed;
  }
  // Two steps over two variables; mute prints nothing.
  run("nSsearchStep = 2\nssearch v_aan.//phi,psi\n");
  EXPECT_NE(printed.find(" Info> ssearch: nConformations=      4\n"), std::string::npos) << printed;
  run("ssearch v_aan.//phi,psi mute\n");
  EXPECT_EQ(printed, "");
}

// l_bug shows the digits of every point: the last variable turns fastest.
TEST_F(SsearchTest, DebugLinesShowTheOdometer) {
  build();
  run("mncalls = 1\nnSsearchStep = 2\nl_bug = yes\nssearch v_aan.//phi,psi mute\nl_bug = no\n");
  // The minimiser's own debugging lines come between them.
  size_t at = 0;
  for (const char* digits : {"\n1 1 \n", "\n1 2 \n", "\n2 1 \n", "\n2 2 \n"}) {
    at = printed.find(digits, at);
    ASSERT_NE(at, std::string::npos) << digits << printed;
  }
  EXPECT_EQ(printed.find("\n2 2 \n", at + 1), std::string::npos);
}

// ---- grid values

// Evaluation only (mncalls 1) keeps every grid point as it was set: the
// stack holds the start and the nine points of the full circle.
TEST_F(SsearchTest, FullCircleGridStartsJustAboveMinusPi) {
  build();
  run("mncalls = 1\n");
  setDegrees("phi", 10), setDegrees("psi", 20);
  run("ssearch v_aan.//phi,psi\n");
  ASSERT_EQ(sh->ak->count, 10) << reported;
  std::set<std::pair<long, long>> seen;
  for (auto& a : stackAngles(0)) {
    if (std::fabs(a.first - 10) < 1e-6) continue;  // the start
    int i = -1, j = -1;
    for (int k = 0; k < 3; k++) {
      if (std::fabs(a.first - kGrid[k]) < 1e-6) i = k;
      if (std::fabs(a.second - kGrid[k]) < 1e-6) j = k;
    }
    EXPECT_TRUE(i >= 0 && j >= 0) << a.first << " " << a.second;
    seen.insert({i, j});
  }
  EXPECT_EQ(seen.size(), 9u);
}

TEST_F(SsearchTest, LocalGridIsCentredOnTheStart) {
  build();
  run("mncalls = 1\n");
  setDegrees("phi", 50);
  run("ssearch v_aan.//phi local\n");
  ASSERT_EQ(sh->ak->count, 4) << reported;
  std::vector<double> phi;
  for (auto& a : stackAngles(0)) phi.push_back(a.first);
  std::sort(phi.begin(), phi.end());
  // The start (50) and the points 20, 50, 80.
  const double want[4] = {20, 50, 50, 80};
  for (int k = 0; k < 4; k++) EXPECT_NEAR(phi[k], want[k], 1e-6) << k;
}

// ---- set conf

TEST_F(SsearchTest, SetConfDecodesTheFirstVariableFastest) {
  struct Case {
    const char* words;
    int n;
    int phi, psi;  // grid indices
    long long points;
  };
  const Case cases[] = {
      {"v_aan.//phi,psi", 1, 0, 0, 9},
      {"v_aan.//phi,psi", 2, 1, 0, 9},
      {"v_aan.//phi,psi", 3, 2, 0, 9},
      {"v_aan.//phi,psi", 4, 0, 1, 9},
      {"v_aan.//phi,psi", 9, 2, 2, 9},
      {"v_aan.//phi,psi", 10, 0, 0, 9},
      {"v_aan.//phi,psi,omg all", 28, 0, 0, 27},
      {"v_aan.//phi,psi,omg all", 16, 2, 1, 27},
  };
  build();
  for (const Case& c : cases) {
    setDegrees("phi", 33), setDegrees("psi", 44);
    run(("set conf " + std::string(c.words) + " " + std::to_string(c.n) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.words << " " << c.n;
    EXPECT_NEAR(degrees("phi"), kGrid[c.phi], 1e-6) << c.words << " " << c.n;
    EXPECT_NEAR(degrees("psi"), kGrid[c.psi], 1e-6) << c.words << " " << c.n;
    EXPECT_EQ(iOut(), c.points) << c.words;
  }
  // Omega comes first in the atom chain: point 28 is point 1 for it too,
  // and point 2 moves only omega.
  run("set conf v_aan.//phi,psi,omg all 28\n");
  EXPECT_NEAR(degrees("omg"), kGrid[0], 1e-6);
  run("set conf v_aan.//phi,psi,omg all 2\n");
  EXPECT_NEAR(degrees("omg"), kGrid[1], 1e-6);
  EXPECT_NEAR(degrees("phi"), kGrid[0], 1e-6);
  // The Cartesian coordinates follow the variables.
  const S_AT* a = torsionAtom("psi");
  const double x = a->x;
  run("set conf v_aan.//psi 2\n");
  EXPECT_NE(a->x, x);
}

TEST_F(SsearchTest, SetConfLocalStepsAroundTheValue) {
  build();
  const double want[3] = {20, 50, 80};
  for (int n = 1; n <= 3; n++) {
    setDegrees("phi", 50);
    run(("set conf local v_aan.//phi " + std::to_string(n) + "\n").c_str());
    EXPECT_NEAR(degrees("phi"), want[n - 1], 1e-6) << n;
    EXPECT_EQ(iOut(), 3);
  }
  // Torsions wrap into their period: 170 + 30 is -160.
  setDegrees("phi", 170);
  run("set conf local v_aan.//phi 3\n");
  EXPECT_NEAR(degrees("phi"), -160, 1e-6);
}

// ---- errors

TEST_F(SsearchTest, ErrorsOfBothCommands) {
  build();
  struct Case {
    const char* text;
    const char* reported;
  };
  const Case cases[] = {
      {"set conf v_aan.//phi 0\n", "[1988] conformation number must be greater then 0"},
      {"set conf v_aan.//phi\n", "[1988] conformation number must be greater then 0"},
      {"set conf v_aan.//phi -2\n", "[1988] conformation number must be greater then 0"},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
  }
  // Nothing selected: a warning, no search.
  setLogical("l_warn", 1);
  run("ssearch v_aan.//zzz\n");
  EXPECT_NE(reported.find(" Warning> no variables selected for ssearch\n"), std::string::npos) << reported;
  // No variable left free to minimise; the search samples only free ones.
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) a->vk->tMask &= ~1u, a->vk->aMask &= ~1u, a->vk->bMask &= ~1u;
  run("set conf v_aan.//phi 1\n");
  EXPECT_NE(reported.find("[1987] zero number of variables"), std::string::npos) << reported;
  run("ssearch v_aan.//phi\n");
  EXPECT_NE(reported.find(" Warning> no variables selected for ssearch\n"), std::string::npos) << reported;
  setLogical("l_warn", 0);
  // More than 20 variables: 11 alanines give 22 backbone torsions.
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  build("acet ala ala ala ala ala ala ala ala ala ala ala cmet");
  run("set conf v_aan.//phi,psi 1\n");
  EXPECT_NE(reported.find("[1986] too many ssearch variables"), std::string::npos) << reported;
  run("ssearch v_aan.//phi,psi\n");
  EXPECT_NE(reported.find("[1983] too many ssearch variables"), std::string::npos) << reported;
  // Their eleven phi are fine.
  run("set conf v_aan.//phi 1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(iOut(), 177147);
  // No object at all.
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  run("set conf V_//phi 1\n");
  EXPECT_NE(reported.find("[1985] empty or wrong selections"), std::string::npos) << reported;
  run("ssearch V_//phi\n");
  EXPECT_NE(reported.find("[1982] empty or wrong selections"), std::string::npos) << reported;
}

// ---- the stack

TEST_F(SsearchTest, OnlyLeavesTheStackAndLoadsTheBest) {
  build();
  setDegrees("phi", 10), setDegrees("psi", 20);
  run("store conf\nstore conf\n");
  ASSERT_EQ(sh->ak->count, 2);
  const size_t bytes = static_cast<size_t>(sh->ak->count) * sh->ak->blocks * CF_BLOCK;
  const std::string before(static_cast<const char*>(sh->ak->data), bytes);
  run("ssearch v_aan.//phi,psi only\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(sh->ak->count, 2);
  EXPECT_EQ(std::string(static_cast<const char*>(sh->ak->data), bytes), before);
  const double phi = degrees("phi"), psi = degrees("psi");
  EXPECT_GT(std::fabs(phi - 10) + std::fabs(psi - 20), 1.0);

  // The same search on the shell's stack: the lowest conformation is the
  // one only loaded.
  setDegrees("phi", 10), setDegrees("psi", 20);
  run("ssearch v_aan.//phi,psi\n");
  EXPECT_NEAR(degrees("phi"), phi, 1e-9);
  EXPECT_NEAR(degrees("psi"), psi, 1e-9);
  ASSERT_GE(sh->ak->count, 2);
  for (int k = 1; k < sh->ak->count; k++) EXPECT_LE(energyOf(0), energyOf(k));
}

TEST_F(SsearchTest, AppendKeepsTheStack) {
  build();
  run("ssearch v_aan.//phi\n");
  // The start and three points.
  EXPECT_EQ(sh->ak->count, 4);
  run("ssearch v_aan.//phi append\n");
  EXPECT_EQ(sh->ak->count, 8);
  run("ssearch v_aan.//psi\n");
  EXPECT_EQ(sh->ak->count, 4);
}

// A stack of another object refuses every conformation: the search stops
// at the first point and gives the variables back.
TEST_F(SsearchTest, AStackThatRefusesEndsTheSearch) {
  build("acet ala ala cmet");
  run("store conf\n");
  run("build string \"se 0 acet ala cmet\" name=\"two\"\n");
  ASSERT_STREQ(sh->cuob->name, "two");
  setDegrees("phi", 10);
  run("ssearch v_two.//phi,psi append\n");
  EXPECT_NE(reported.find("[1002] existing stack is incompatible with the object"), std::string::npos) << reported;
  // One refusal by the search, one by the loading of the best.
  size_t refusals = 0;
  for (size_t at = reported.find("[1004]"); at != std::string::npos; at = reported.find("[1004]", at + 1)) refusals++;
  EXPECT_EQ(refusals, 2u) << reported;
  EXPECT_NEAR(degrees("phi"), 10, 1e-9);
  EXPECT_EQ(sh->ak->count, 1);
}

TEST_F(SsearchTest, InterruptEndsTheSearchWithAValidStack) {
  build();
  run("unfix only V_//phi,psi\n");
  ASSERT_EQ(vkge(), 1);
  sh->slat1 = sh->slat2 = 0;
  ASSERT_EQ(mkmcva(0), 1);
  ASSERT_EQ(nmcva, 2);
  sh->userInterrupt = 1;
  double best = 0;
  EXPECT_EQ(ssearch(-1, 1u, &best, SS_SILENT), 1);
  sh->userInterrupt = 0;
  // Only the start was stored; its energy is the best.
  ASSERT_EQ(sh->ak->count, 1);
  EXPECT_DOUBLE_EQ(best, energyOf(0));
}

// ---- zones

const char kZones[] =
    "rs  aa -1.0 0.5 0.3\nva  a1 1 phi -60 20\nva  a1 1 psi -45 20\n"
    "rs  ab -1.0 0.5 0.3\nva  a1 1 phi -120 20\nva  a1 1 psi 130 20\n"
    "rs  al -1.0 0.5 0.3\nva  a1 1 phi 60 20\nva  a1 1 psi 45 20\n";

// Zones of phi and psi: their common list is enumerated once, each point
// sets both torsions to the zone's centre.
TEST_F(SsearchTest, ZonesReplaceTheGrid) {
  build();
  readZones(kZones);
  run("mncalls = 1\n");
  setLogical("l_info", 1);
  run("ssearch v_aan.//phi,psi\n");
  EXPECT_NE(printed.find(" Conformations to search   3 Nof_SS_Variables 2\n"), std::string::npos) << printed;
  ASSERT_EQ(sh->ak->count, 4);
  std::set<std::pair<long, long>> centres;
  for (auto& a : stackAngles(0)) centres.insert({std::lround(a.first), std::lround(a.second)});
  for (std::pair<long, long> c : {std::make_pair(-60L, -45L), {-120L, 130L}, {60L, 45L}})
    EXPECT_EQ(centres.count(c), 1u) << c.first << " " << c.second;
  // set conf applies the n-th zone, phi and psi sharing one digit.
  run("set conf v_aan.//phi,psi 2\n");
  EXPECT_EQ(iOut(), 3);
  EXPECT_NEAR(degrees("phi"), -120, 1e-9);
  EXPECT_NEAR(degrees("psi"), 130, 1e-9);
  // Without l_bpmc the grid is back.
  run("l_bpmc = no\nset conf v_aan.//phi,psi 2\n");
  EXPECT_EQ(iOut(), 9);
}

// Zones in two residues (phi only; the psi of a residue lies on the next
// one's nitrogen): only the last zone variable is enumerated, the grid
// variables as usual, the first phi not at all.
TEST_F(SsearchTest, OnlyTheLastZoneVariableIsEnumerated) {
  build("acet ala ala cmet");
  readZones(
      "rs  aa -1.0 0.5 0.3\nva  a1 1 phi -60 20\n"
      "rs  ab -1.0 0.5 0.3\nva  a1 1 phi -120 20\n"
      "rs  aa -1.0 0.5 0.3\nva  a1 2 phi -70 20\n");
  setLogical("l_info", 1);
  run("mncalls = 1\nssearch v_aan.//phi,psi\n");
  EXPECT_NE(printed.find(" Conformations to search   9 Nof_SS_Variables 4\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> ssearch: nConformations=      9\n"), std::string::npos) << printed;
  // set conf counts every distinct zone list: 2 x 3 x 1 x 3 points.
  run("set conf v_aan.//phi,psi 2\n");
  EXPECT_EQ(iOut(), 18);
  EXPECT_NEAR(degrees("phi", 0), -120, 1e-9);
  EXPECT_NEAR(degrees("phi", 1), -70, 1e-9);
  EXPECT_NEAR(degrees("psi", 0), kGrid[0], 1e-6);
  // Residue by residue.
  run("ssearch v_aan.//phi,psi residue\n");
  EXPECT_NE(printed.find(" Info> sequentially ssearching variables in 2 residues\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> residue "), std::string::npos) << printed;
}

// simple restricts the energy of each residue's search to its atoms
// (slat1) and those with the object's fixed frame (slat2).
TEST_F(SsearchTest, SimpleLimitsTheEnergyToTheResidue) {
  build("acet ala ala cmet");
  // The free set of the search is the object's own: the bodies compared
  // afterwards are those of the search.
  run("unfix only V_//phi,psi\nmncalls = 1\nssearch v_aan.//phi,psi residue simple\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(vkge(), 1);
  ASSERT_NE(sh->slat1, sh->slat2);
  const uint32_t one = slotBit(sh->slat1), two = slotBit(sh->slat2);
  const S_AT* first = obFirstAtom(sh->cuob);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    const bool last = a->re->number == 2;
    EXPECT_EQ((a->selMask & one) != 0, last) << a->name;
    EXPECT_EQ((a->selMask & two) != 0, last || a->vk->varEntry == first->vk->varEntry) << a->name;
  }
  EXPECT_NE(first->selMask & two, 0u);
}

// A term list switches the terms for the command only.
TEST_F(SsearchTest, TermListHoldsForTheCommand) {
  build();
  unsigned char before[TM_FUNC];
  for (int k = 0; k < TM_FUNC; k++) before[k] = sh->terms[k].active;
  ASSERT_TRUE(sh->terms[TM_VW].active);
  run("mncalls = 1\nssearch \"to\" v_aan.//phi\n");
  EXPECT_EQ(reported, "");
  for (int k = 0; k < TM_FUNC; k++) EXPECT_EQ(sh->terms[k].active, before[k]) << k;
  // Every stored energy is the torsion energy alone.
  ASSERT_EQ(sh->ak->count, 4);
  for (int k = 0; k < 4; k++) {
    const S_CF* cf = reinterpret_cast<const S_CF*>(static_cast<const char*>(sh->ak->data) +
                                                   static_cast<size_t>(k) * sh->ak->blocks * CF_BLOCK);
    EXPECT_NEAR(cf->energy, cf->terms[TM_TO], 1e-9) << k;
    EXPECT_EQ(cf->terms[TM_VW], 0) << k;
  }
}

// delete: zones whose best energy lies above the search's best by more
// than the value leave the object.
TEST_F(SsearchTest, DeleteDropsTheHighZones) {
  build();
  readZones(kZones);
  run("mncalls = 1\n");
  // Zone energies from an evaluation-only search started in zone aa.
  run("set conf v_aan.//phi,psi 1\nssearch v_aan.//phi,psi\n");
  ASSERT_EQ(sh->ak->count, 4);
  const char* names[3] = {"aa", "ab", "al"};
  double zone[3] = {0, 0, 0};
  for (int k = 0; k < 4; k++) {
    ASSERT_EQ(loadConf(sh->ak, k, CONF_NO_REDRAW), 1);
    const long phi = std::lround(degrees("phi"));
    zone[phi == -60 ? 0 : phi == -120 ? 1 : 2] = energyOf(k);
  }
  const double low = std::min({zone[0], zone[1], zone[2]});
  ASSERT_GT(std::max({zone[0], zone[1], zone[2]}) - low, 0.2);
  // A limit between the energies keeps those within it.
  std::vector<double> gaps;
  for (double e : zone) gaps.push_back(e - low);
  std::sort(gaps.begin(), gaps.end());
  const double limit = (gaps[1] + gaps[2]) / 2;
  std::string kept;
  for (int k = 0; k < 3; k++)
    if (zone[k] - low <= limit) kept += std::string(names[k]) + " ";
  setLogical("l_info", 1);
  char line[64];
  std::snprintf(line, sizeof line, "ssearch v_aan.//phi,psi delete %.6f\n", limit);
  run("set conf v_aan.//phi,psi 1\n");
  run(line);
  EXPECT_NE(printed.find(" Info> 1 vrestraints deleted\n"), std::string::npos) << printed;
  EXPECT_EQ(restraintNames(), kept);
  // A large value deletes nothing.
  run("ssearch v_aan.//phi,psi delete 1000.\n");
  EXPECT_NE(printed.find(" Info> 0 vrestraints deleted\n"), std::string::npos) << printed;
  EXPECT_EQ(restraintCount(), 2);
}

// With a grid variable before the zone variable (omega comes first in the
// atom chain) every zone is visited once per omega value: its record is
// its lowest energy over all of them, never an energy of another zone.
TEST_F(SsearchTest, DeleteUsesEachZonesLowestOverTheOtherDigits) {
  build();
  readZones(
      "rs  aa -1.0 0.5 0.3\nva  a1 1 phi -60 20\n"
      "rs  ab -1.0 0.5 0.3\nva  a1 1 phi -120 20\n"
      "rs  al -1.0 0.5 0.3\nva  a1 1 phi 60 20\n");
  run("mncalls = 1\nset conf v_aan.//phi 1\nssearch v_aan.//phi,omg all\n");
  ASSERT_EQ(sh->ak->count, 10) << reported;
  const char* names[3] = {"aa", "ab", "al"};
  double zone[3] = {1e300, 1e300, 1e300};
  for (int k = 0; k < sh->ak->count; k++) {
    ASSERT_EQ(loadConf(sh->ak, k, CONF_NO_REDRAW), 1);
    const long phi = std::lround(degrees("phi"));
    double& e = zone[phi == -60 ? 0 : phi == -120 ? 1 : 2];
    e = std::min(e, energyOf(k));
  }
  const double low = std::min({zone[0], zone[1], zone[2]});
  std::vector<double> gaps;
  for (double e : zone) gaps.push_back(e - low);
  std::sort(gaps.begin(), gaps.end());
  ASSERT_GT(gaps[2] - gaps[1], 0.1);
  const double limit = (gaps[1] + gaps[2]) / 2;
  std::string kept;
  for (int k = 0; k < 3; k++)
    if (zone[k] - low <= limit) kept += std::string(names[k]) + " ";
  char line[80];
  std::snprintf(line, sizeof line, "ssearch v_aan.//phi,omg all delete %.6f\n", limit);
  run("set conf v_aan.//phi 1\n");
  run(line);
  EXPECT_EQ(restraintNames(), kept);
}

// ---- side chains

TEST_F(SsearchTest, SideChainsAreSearchedOnATemporaryStack) {
  build("acet val ala cmet");
  run("store conf\n");
  ASSERT_EQ(sh->ak->count, 1);
  run("unfix only V_//phi,psi,xi1\n");
  ASSERT_EQ(vkge(), 1);
  sh->slat1 = sh->slat2 = 0;
  const double start = fumi(1, 0);
  numcsl = 0;
  ASSERT_EQ(mkmcva(0), 1);
  const int variables = nmcva;
  setLogical("l_info", 1);
  EXPECT_EQ(placeSideChains(), 1);
  const std::string said = testshell::drain(out);
  EXPECT_NE(said.find(" Info> sequentially ssearching variables in 1 residues\n"), std::string::npos) << said;
  EXPECT_NE(said.find(" Info> residue "), std::string::npos) << said;
  // The caller's stack and variables are back; the side chain improved.
  EXPECT_EQ(sh->ak->count, 1);
  EXPECT_EQ(numcsl, 0);
  EXPECT_EQ(nmcva, variables);
  ASSERT_EQ(vkge(), 1);
  sh->slat1 = sh->slat2 = 0;
  EXPECT_LE(fumi(1, 0), start + 1e-9);
}

}  // namespace ssearch_test
