// The montecarlo command on Ace-Ala-NMe through the command loop: the step
// lines and their statuses, the statistics lines and I_out, the stack the
// run fills, repeatability under one seed, the option words and their
// errors, the temperature cycle, the target energy, the escape actions,
// the interrupt flag; the fast minimisation and the residue energies
// called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/minimize.h"
#include "engine/forcefield/energy/residueenergy.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "tests/engine/forcefield/energy/energyfixture.h"

namespace montecarlo_test {

// One printed step line.
struct Step {
  std::string accept, status, var;
  double before = 0, moved = 0;  // the variable's value before the move and right after it
  int temperature = 0;
  double ePrev = 0, eNew = 0;
  long long calls = 0;
};

bool isStepLine(const std::string& l) {
  return l.size() > 20 && l[0] == ' ' && (!l.compare(1, 3, "DY ") || !l.compare(1, 3, "_Y ") || !l.compare(1, 3, "__ "));
}

std::vector<Step> steps(const std::string& text) {
  std::vector<Step> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!isStepLine(l)) continue;
    Step s;
    s.accept = l.substr(1, 2);
    s.status = l.substr(4, 4);
    while (!s.status.empty() && s.status.back() == ' ') s.status.pop_back();
    s.temperature = std::atoi(l.substr(9, 6).c_str());
    std::istringstream w(l.substr(16));
    std::vector<std::string> t;
    for (std::string x; w >> x;) t.push_back(x);
    if (t.size() < 5) continue;
    const size_t n = t.size();
    s.var = n >= 10 ? t[n - 9] : "";
    if (n >= 10) s.before = std::atof(t[n - 8].c_str()), s.moved = std::atof(t[n - 7].c_str());
    s.ePrev = std::atof(t[n - 5].c_str());
    s.eNew = std::atof(t[n - 4].c_str());
    s.calls = std::atoll(t[n - 1].c_str());
    out.push_back(s);
  }
  return out;
}

// The generator's 48-bit state, left as it was.
std::vector<unsigned short> generatorState() {
  unsigned short probe[3] = {1, 2, 3};
  unsigned short* old = seed48(probe);
  std::vector<unsigned short> state(old, old + 3);
  seed48(state.data());
  return state;
}

// Seeds the generator with 7 and drops the normal deviate gasdev may keep
// from an earlier draw, so that a run after it repeats.
void reseed() {
  srand48(7);
  const std::vector<unsigned short> start = generatorState();
  gasdev();
  if (generatorState() != start) gasdev();  // a fresh pair was drawn: its spare goes too
  srand48(7);
}

S_CF* conf(int k) {
  return reinterpret_cast<S_CF*>(static_cast<unsigned char*>(sh->ak->data) +
                                 static_cast<size_t>(k) * sh->ak->blocks * CF_BLOCK);
}

class MonteCarloTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    run("build string \"se 0 acet ala cmet\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    setInteger("randomSeed", 7);
    setInteger("autoSavePeriod", 0);
    setInteger("mncallsMC", 300);
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    // The process seeds the generator at its first draw, with a message.
    dbrnnu(0, 1);
    testshell::drain(out);
    reseed();
  }
  void TearDown() override {
    if (sh) sh->userInterrupt = 0;
    EnergyScriptTest::TearDown();
  }
  std::vector<int> iOut() {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue("I_out", &type));
    if (type != WD_IARRAY || !a || !a->pt) return {};
    return std::vector<int>(a->pt, a->pt + a->size);
  }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  void setChoice(const char* name, const char* word) {
    run((std::string(name) + " = \"" + word + "\"\n").c_str());
    ASSERT_EQ(reported, "") << name;
  }
  // The torsions of the object's real atoms.
  std::vector<double> torsions() {
    std::vector<double> t;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->vk) t.push_back(a->vk->torsion);
    return t;
  }
};

// The statistics lines agree with I_out, whose eight integers describe
// the run; the stack holds one conformation per "New" line, sorted.
TEST_F(MonteCarloTest, StatisticsIoutAndStack) {
  run("montecarlo\n");
  EXPECT_EQ(reported, "");
  const std::vector<Step> s = steps(printed);
  ASSERT_GT(s.size(), 10u) << printed;
  const std::vector<int> io = iOut();
  ASSERT_EQ(io.size(), 8u);
  int accepted = 0, added = 0;
  for (const Step& x : s) {
    accepted += x.accept != "__";
    added += x.status == "New";
  }
  EXPECT_EQ(io[0], accepted);
  EXPECT_EQ(io[1], static_cast<int>(s.size()) - 1);  // the last step ends the run
  EXPECT_EQ(io[2], io[0] * 100 / io[1]);
  EXPECT_EQ(io[5], static_cast<int>(sh->ncallsTotal));
  EXPECT_EQ(io[5], integer("i_out"));
  EXPECT_GT(io[5], 300);
  EXPECT_EQ(io[7], sh->ak->count);
  EXPECT_EQ(sh->ak->count, added);
  double best = 1e300;
  for (int k = 0; k < sh->ak->count; k++) {
    if (k > 0) { EXPECT_LE(conf(k - 1)->energy, conf(k)->energy); }
    best = std::fmin(best, conf(k)->energy);
  }
  EXPECT_EQ(io[3], static_cast<int>(best * 100));
  char line[160];
  std::snprintf(line, sizeof line, " Info> nSteps= %6d, nTrials= %7d, AcceptRatio= %6.5f,\n", io[0], io[1],
                static_cast<double>(io[0]) / io[1]);
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  std::snprintf(line, sizeof line, " Info> BestEnergy= %8.2f, Step %6d; nCalls=%8d, eachMcVar = ", best, io[4], io[5]);
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  // Each accepted step's energy is the next step's starting energy.
  for (size_t i = 0; i + 1 < s.size(); i++)
    if (s[i].accept != "__") { EXPECT_NEAR(s[i + 1].ePrev, s[i].eNew, 0.0051) << i; }
}

// Step lines: the accept code matches the energies, the labels are the
// status table's, the evaluation count grows.
TEST_F(MonteCarloTest, StepLinesAndLabels) {
  setReal("temperature", 50);
  run("montecarlo\n");
  const std::vector<Step> s = steps(printed);
  ASSERT_GT(s.size(), 10u) << printed;
  const std::vector<std::string> labels = {"Impr", "New", "Sbst", "Visi", "VLm", "High", "__", "NLim", "VLim", "HLim"};
  bool rejected = false;
  for (size_t i = 0; i < s.size(); i++) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), s[i].status), labels.end()) << s[i].status;
    if (s[i].accept == "DY") { EXPECT_LE(s[i].eNew, s[i].ePrev + 0.0051); }
    if (s[i].accept == "_Y" || s[i].accept == "__") { EXPECT_GT(s[i].eNew, s[i].ePrev - 0.0051); }
    if (s[i].accept == "__") {
      rejected = true;
      EXPECT_TRUE(s[i].status == "__" || s[i].status == "NLim" || s[i].status == "VLim" || s[i].status == "HLim");
    } else {
      EXPECT_TRUE(s[i].status.size() >= 3 && s[i].status != "NLim" && s[i].status != "__") << s[i].status;
    }
    if (i > 0) { EXPECT_GT(s[i].calls, s[i - 1].calls); }
    EXPECT_EQ(s[i].temperature, 50);
  }
  EXPECT_TRUE(rejected) << printed;
}

// One seed, one start: the same run twice.
TEST_F(MonteCarloTest, SameSeedSameRun) {
  run("montecarlo\n");
  const std::string first = printed;
  run("build string \"se 0 acet ala cmet\"\n");
  reseed();
  run("montecarlo\n");
  EXPECT_EQ(printed, first);
}

// Energies that never change: every step is downhill (DY).
TEST_F(MonteCarloTest, EqualEnergyIsDownhill) {
  run("montecarlo \"ts\"\n");
  const std::vector<Step> s = steps(printed);
  ASSERT_GT(s.size(), 10u) << printed;
  for (const Step& x : s) {
    EXPECT_EQ(x.accept, "DY");
    EXPECT_EQ(x.eNew, x.ePrev);
  }
  // The term switches come back after the run.
  EXPECT_EQ(std::string(s_energyTerms(0)), "vw,14,hb,el,to,ss");
}

// output prints only the downhill steps and the limit events of the
// same run.
TEST_F(MonteCarloTest, OutputPrintsDownhillAndLimits) {
  setReal("temperature", 50);
  setInteger("mnreject", 2);
  run("montecarlo\n");
  const std::vector<Step> all = steps(printed);
  run("build string \"se 0 acet ala cmet\"\n");
  reseed();
  run("montecarlo output\n");
  const std::vector<Step> shown = steps(printed);
  std::vector<Step> want;
  for (const Step& x : all)
    if (x.accept == "DY" || x.status == "NLim" || x.status == "VLim" || x.status == "HLim") want.push_back(x);
  ASSERT_LT(want.size(), all.size());
  ASSERT_EQ(shown.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(shown[i].accept, want[i].accept);
    EXPECT_EQ(shown[i].calls, want[i].calls);
  }
}

// tempCycle [600, 300]: the first kT is 600 K's, and the temperature
// changes only after downhill steps.
TEST_F(MonteCarloTest, TemperatureCycle) {
  run("tempCycle = {600., 300.}\n");
  ASSERT_EQ(reported, "");
  setInteger("mncallsMC", 600);
  run("montecarlo\n");
  const std::vector<Step> s = steps(printed);
  ASSERT_GT(s.size(), 10u) << printed;
  // Before the first downhill step the temperature is tMax; a downhill
  // step sets it from the cycle at the evaluations used so far.
  int previous = 600;
  bool changed = false;
  for (size_t i = 0; i < s.size(); i++) {
    int want = previous;
    if (s[i].accept == "DY") {
      const double t = 450 + 150 * std::cos(2 * 3.14159265358979323846 * (s[i].calls / (600 * 0.2)));
      want = static_cast<int>(t * 0.001986717 / 0.001986717);
    }
    EXPECT_EQ(s[i].temperature, want) << i;
    changed = changed || want != previous;
    previous = s[i].temperature;
  }
  EXPECT_TRUE(changed);
}

// A cycle period of 0 holds the temperature of its phase: tMax at phase 0.
TEST_F(MonteCarloTest, TemperatureCycleOfNoLength) {
  run("tempCycle = {600., 300., 0.}\n");
  run("montecarlo\n");
  const std::vector<Step> s = steps(printed);
  ASSERT_GT(s.size(), 10u) << printed;
  for (const Step& x : s) EXPECT_EQ(x.temperature, 600);
}

// A target energy above every energy stops the run after its first step,
// whose accept ratio is 0 (no trial counted); one below none lets it run.
TEST_F(MonteCarloTest, TargetEnergyAndFirstStepRatio) {
  run("montecarlo 1000.\n");
  EXPECT_EQ(steps(printed).size(), 1u) << printed;
  EXPECT_NE(printed.find(" Info> nSteps=      1, nTrials=       0, AcceptRatio= 0.00000,\n"), std::string::npos)
      << printed;
  std::vector<int> io = iOut();
  ASSERT_EQ(io.size(), 8u);
  EXPECT_EQ(io[1], 0);
  EXPECT_EQ(io[2], 0);
  run("montecarlo -1000.\n");
  EXPECT_GT(steps(printed).size(), 10u);
}

// A time limit already reached ends the run after its first step, with
// the warning.
TEST_F(MonteCarloTest, TimeLimit) {
  setReal("timeLimit", 0);
  run("montecarlo\n");
  EXPECT_EQ(steps(printed).size(), 1u) << printed;
  EXPECT_NE(reported.find(" Warning> Monte Carlo time limit exceeded\n"), std::string::npos) << reported;
}

// The minimiser's evaluation raises the interrupt flag (as the user
// would): the run ends after that step, with its statistics.
int interruptingEvaluation(double* f, const double*, double* g, int n, void*) {
  sh->userInterrupt = 1;
  *f = opfu();
  for (int k = 0; k < n; k++) g[k] = *sh->vafe[k].place;
  return 1;
}

TEST_F(MonteCarloTest, InterruptEndsTheRunNormally) {
  setMinEvaluator(interruptingEvaluation, nullptr);
  run("montecarlo\n");
  setMinEvaluator(nullptr, nullptr);
  EXPECT_EQ(steps(printed).size(), 1u) << printed;
  EXPECT_NE(printed.find(" Info> nSteps=      1, nTrials=       0, AcceptRatio= 0.00000,\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find(" Info> BestEnergy="), std::string::npos);
  EXPECT_EQ(iOut().size(), 8u);
}

// keep: on an empty stack the start is stored first and protected during
// the run; on a non-empty one nothing is stored and nkeep stays.
TEST_F(MonteCarloTest, KeepStoresTheStartOnlyOnAnEmptyStack) {
  run("show energy mute\n");
  const double start = sh->terms[TM_FUNC].val;
  run("montecarlo keep\n");
  ASSERT_GT(sh->ak->count, 1);
  EXPECT_NEAR(conf(0)->energy, start, 1e-6);
  EXPECT_EQ(sh->ak->reserved, 0);
  const int count = sh->ak->count;
  setInteger("mncallsMC", 1);
  run("montecarlo keep append\n");
  EXPECT_EQ(sh->ak->reserved, 0);
  EXPECT_LE(sh->ak->count, count + 2);
  EXPECT_GE(sh->ak->count, count);
}

int residues() {
  int n = 0;
  for (S_ML* m = sh->cuob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next) n++;
  return n;
}

// A real array of n ones in the command syntax.
std::string ones(int n) {
  std::string t = "{";
  for (int i = 0; i < n; i++) t += i ? ",1." : "1.";
  return t + "}";
}

// The residue choice needs two arrays of one element per residue.
TEST_F(MonteCarloTest, ResidueArrays) {
  const int n = residues();
  ASSERT_GT(n, 0);
  const std::string fit = ones(n), big = ones(n + 1), size = std::to_string(n), more = std::to_string(n + 1);
  const std::string e2 = "[1962] wrong size [" + more + "] of array of mean residue energies; target_size= [" + size + "]";
  const std::string e4 = "[1964] wrong size [" + more + "] of array of residue energie RMSDs; target_size=[" + size + "]";
  const std::string s2 = "m = " + big + "\nmontecarlo residue m\n", s3 = "m = " + fit + "\nmontecarlo residue m\n";
  const std::string s4 = "m = " + fit + "\ns = " + big + "\nmontecarlo residue m s\n";
  const testscript::Script scripts[] = {
      {"montecarlo residue\n", "", "[1961] array of mean residue energies not specified"},
      {s2.c_str(), "", e2.c_str()},
      {s3.c_str(), "", "[1963] array of residue energy RMSDs not specified"},
      {s4.c_str(), "", e4.c_str()},
  };
  setLogical("l_info", 0);
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(mcva, nullptr);
  EXPECT_EQ(re_work, nullptr);
}

// The refusals of the zone options and of the local deformation.
TEST_F(MonteCarloTest, ZoneOptionErrors) {
  const testscript::Script scripts[] = {
      {"montecarlo superimpose a_/*/ca\n", "", "[1968]  At least 3 atoms per molecule must be selected for superimpose"},
      {"montecarlo tether a_/*/ca,c,n\n", "", "[1969]  Atoms selected in 'tether' option must be tethered first"},
      {"montecarlo reverse superimpose a_/*/ca,c,n\n", "",
       "[1967]  combining 'reverse' with 'super' or 'tether' doesn't make sense"},
      {"nLocalDeformVar = 6\nmontecarlo local a_/*/*\n", "", "[1971] too small nLocalDeformVar"},
      {"montecarlo site=a_/*/*\n", "", " No Monte-Carlo xi angles in site or water residue "},
  };
  setLogical("l_info", 0);
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(mcva, nullptr);
  EXPECT_EQ(olva, nullptr);
}

// superimpose frees the molecule's placing variables that were fixed,
// with a warning, and runs.
TEST_F(MonteCarloTest, SuperimposeFreesThePlacingVariables) {
  setInteger("mncallsMC", 30);
  run("fix V_/*/tvt1\nmontecarlo superimpose a_/*/ca,c,n\n");
  EXPECT_NE(reported.find(" Warning> [204] some of 6 virtual variables were fixed: use montecarlo vs_1 vs_mol//?vt* \n"),
            std::string::npos)
      << reported;
  EXPECT_FALSE(steps(printed).empty());
  S_AT* vt1 = obFirstAtom(sh->cuob);
  ASSERT_NE(vt1, nullptr);
  EXPECT_STREQ(vt1->name, "vt1");
  EXPECT_EQ(vt1->vk->tMask & 1u, 1u);
}

// local: the loops of the selected residues are listed, member by member,
// and the run goes on.
TEST_F(MonteCarloTest, LocalListsItsLoops) {
  run("build string \"se 0 acet ala ala ala ala ala cmet\"\n");
  setInteger("nLocalDeformVar", 7);
  setInteger("mncallsMC", 100);
  run("montecarlo local a_/*/*\n");
  EXPECT_EQ(reported, "");
  const size_t begin = printed.find("  Loop 1: --------------\n"), end = printed.find("  End of loop 1 --------\n");
  ASSERT_NE(begin, std::string::npos) << printed;
  ASSERT_NE(end, std::string::npos) << printed;
  EXPECT_NE(printed.find("    phi c\n", begin), std::string::npos);
  EXPECT_LT(printed.find("    phi c\n", begin), end);
  EXPECT_FALSE(steps(printed).empty());
}

// mute: no step lines, progress marks instead; the statistics stay.
TEST_F(MonteCarloTest, MuteDrawsProgressMarks) {
  run("montecarlo mute\n");
  EXPECT_TRUE(steps(printed).empty()) << printed;
  const std::string all = printed + reported;
  EXPECT_NE(all.find(" MonteCarlo"), std::string::npos) << all;
  EXPECT_NE(all.find(":"), std::string::npos) << all;
  EXPECT_NE(all.find(" done!\n"), std::string::npos) << all;
  EXPECT_NE(printed.find(" Info> nSteps="), std::string::npos);
}

// trajectory writes the start and every accepted state; store keeps the
// stack in the object.
TEST_F(MonteCarloTest, TrajectoryAndStore) {
  setInteger("mncallsMC", 100);
  run("montecarlo trajectory=\"mc\" store\n");
  EXPECT_EQ(reported, "");
  const std::vector<int> io = iOut();
  ASSERT_EQ(io.size(), 8u);
  FILE* f = std::fopen((home + "/mc.trj").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[4] = {0, 0, 0, 0};  // big-endian
  EXPECT_EQ(std::fread(magic, 1, 4, f), 4u);
  EXPECT_EQ((magic[0] << 24) | (magic[1] << 16) | (magic[2] << 8) | magic[3], 98765);
  std::fclose(f);
  EXPECT_NE(sh->cuob->storedStack, nullptr);
}

// The trajectory's file: the string after the keyword, else the option's
// value, else the object's name; a term text before it stays the terms.
TEST_F(MonteCarloTest, TrajectoryFileNames) {
  setInteger("mncallsMC", 30);
  struct Case {
    std::string command, file, terms;
  };
  const Case cases[] = {
      {"montecarlo trajectory \"t1\"", "t1.trj", "vw,14,hb,el,to,ss"},
      {"montecarlo \"vw,to\" trajectory \"t2\"", "t2.trj", "vw,to"},
      {"montecarlo trajectory \"t3\" \"vw,to\"", "t3.trj", "vw,to"},
      {"montecarlo trajectory = \"t4\"", "t4.trj", "vw,14,hb,el,to,ss"},
      {"montecarlo trajectory", std::string(sh->cuob->name) + ".trj", "vw,14,hb,el,to,ss"},
  };
  for (const Case& c : cases) {
    run((c.command + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(access((home + "/" + c.file).c_str(), F_OK), 0) << c.command;
    EXPECT_NE(printed.find("\"" + c.terms + "\"\n"), std::string::npos) << c.command << "\n" << printed;
  }
}

// With the arrays the run goes through; the residue energies of an
// accepted step leave the step's energy in the term table (MMFF94, whose
// bonded terms the minimisation had).
TEST_F(MonteCarloTest, ResidueRun) {
  run("ffMethod = \"mmff\"\nset type mmff a_*. charge\n");
  const std::string a = ones(residues());
  run(("m = " + a + "\ns = " + a + "\nmontecarlo residue m s\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_GT(steps(printed).size(), 10u);
  // A target above every energy ends the run after its first step.
  run("build string \"se 0 acet ala cmet\"\nset type mmff a_*. charge\n");
  run("montecarlo residue m s 1000.\n");
  const std::vector<Step> s = steps(printed);
  ASSERT_EQ(s.size(), 1u);
  ASSERT_NE(s[0].accept, "__") << printed;
  EXPECT_NEAR(sh->terms[TM_FUNC].val, s[0].eNew, 0.0051);
}

// heat doubles kT at a reject limit; exit ends the run there.
TEST_F(MonteCarloTest, RejectActions) {
  setReal("temperature", 5);
  setInteger("mnreject", 1);
  setChoice("rejectAction", "heat");
  run("montecarlo\n");
  std::vector<Step> s = steps(printed);
  int limits = 0;
  for (size_t i = 1; i < s.size(); i++)
    if (s[i].status == "NLim") {
      limits++;
      EXPECT_EQ(s[i].temperature, 2 * s[i - 1].temperature) << i;
    }
  EXPECT_GT(limits, 0) << printed;

  run("build string \"se 0 acet ala cmet\"\n");
  reseed();
  setChoice("rejectAction", "exit");
  run("montecarlo\n");
  s = steps(printed);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.back().status, "NLim");
  for (size_t i = 0; i + 1 < s.size(); i++) EXPECT_NE(s[i].status, "NLim");
}

// site: the side chain between cb and c starts switched off, its
// switching energy added to every energy; switching steps show ONOF; at
// the end every atom is present again.
TEST_F(MonteCarloTest, SiteResiduesSwitch) {
  run("build string \"se 0 acet ser cmet\"\n");
  // The atoms after cb up to c: hb1, hb2, og, hg.
  std::vector<S_AT*> side;
  S_RE* ser = nullptr;
  bool inside = false;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!a->re || std::strcmp(a->re->name, "ser")) continue;
    ser = a->re;
    if (!std::strcmp(a->name, "c")) inside = false;
    if (inside) side.push_back(a);
    if (!std::strcmp(a->name, "cb")) inside = true;
  }
  ASSERT_NE(ser, nullptr);
  ASSERT_EQ(side.size(), 4u);
  ser->onen = 2;
  for (S_AT* a : side) a->selMask &= ~1u;
  run("show energy mute\n");
  const double off = sh->terms[TM_FUNC].val;
  for (S_AT* a : side) a->selMask |= 1u;
  setInteger("mncallsMC", 600);
  run(("montecarlo site=a_/" + std::to_string(ser->number) + "/*\n").c_str());
  EXPECT_EQ(reported, "");
  const std::vector<Step> s = steps(printed);
  ASSERT_FALSE(s.empty()) << printed;
  EXPECT_NEAR(s[0].ePrev, off + 2, 0.0051);
  int switching = 0;
  for (size_t at = printed.find(" ONOF "); at != std::string::npos; at = printed.find(" ONOF ", at + 1)) switching++;
  for (size_t i = 0; i < s.size(); i++) {
    if (i + 1 < s.size() && s[i].accept != "__") {
      EXPECT_NEAR(s[i + 1].ePrev, s[i].eNew, 0.0051) << i;
    }
  }
  EXPECT_GT(switching, 0);
  for (S_AT* a : side) EXPECT_EQ(a->selMask & 1u, 1u) << a->name;
  // Every stored conformation keeps its presence bits, and its energy is
  // its own plus the switching energy while the side chain is off.
  int stored[2] = {0, 0};
  for (int k = 0; k < sh->ak->count; k++) {
    ASSERT_EQ(loadConf(sh->ak, k, 0), 1);
    const bool isOff = !(side[0]->selMask & 1u);
    for (S_AT* a : side) EXPECT_EQ(!(a->selMask & 1u), isOff) << k;
    stored[isOff]++;
    run("show energy mute\n");
    EXPECT_NEAR(conf(k)->energy, sh->terms[TM_FUNC].val + (isOff ? 2 : 0), 1e-4) << k;
  }
  EXPECT_GT(stored[0], 0);
  EXPECT_GT(stored[1], 0);
}

// crossConf appends the current conformation; at level 2 the new entry
// becomes a copy of one drawn from the stack.
TEST_F(MonteCarloTest, CrossConfAppends) {
  setLogical("l_info", 0);
  run("montecarlo\n");
  const int count = sh->ak->count;
  ASSERT_GT(count, 3);
  const size_t stride = static_cast<size_t>(sh->ak->blocks) * CF_BLOCK;
  setLogical("l_info", 1);
  testshell::drain(out);
  EXPECT_EQ(crossConf(1, 0), count);
  EXPECT_EQ(testshell::drain(out), " Info> crossing individual angles..\n");
  EXPECT_EQ(sh->ak->count, count + 1);
  EXPECT_EQ(crossConf(2, 0), count + 1);
  ASSERT_EQ(sh->ak->count, count + 2);
  bool copy = false;
  for (int k = 0; k <= count; k++)
    copy = copy || !std::memcmp(conf(k), conf(count + 1), stride);
  EXPECT_TRUE(copy);
}

// A chirality step inverts the phase torsions of a centre, the fixed ones
// too; a rejected one puts them back. With the centre's free phase angle
// fha (of ha) as a Monte Carlo variable, the fixed phase angle of cb ends
// with the sign that the accepted inversions give it.
TEST_F(MonteCarloTest, RejectedChiralityStepsAreUndone) {
  S_AT *cb = nullptr, *ha = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!std::strcmp(a->name, "ca") && a->re && !std::strcmp(a->re->name, "ala")) a->stereo |= 3u;
    if (!std::strcmp(a->name, "cb")) cb = a;
    if (!std::strcmp(a->name, "ha")) ha = a;
  }
  ASSERT_NE(cb, nullptr);
  ASSERT_NE(ha, nullptr);
  run("unfix V_/*/fha\n");
  ASSERT_EQ(reported, "");
  const double start = cb->vk->torsion;
  setReal("temperature", 1);
  setInteger("mncallsMC", 2000);
  run("montecarlo chiral\n");
  int accepted = 0, rejected = 0;
  for (const Step& x : steps(printed)) {
    if (x.var != "fha" || std::fabs(x.moved + x.before) > 1.5) continue;  // an inversion: the value negated
    (x.accept == "__" ? rejected : accepted)++;
  }
  ASSERT_GT(rejected, 0) << printed;
  EXPECT_EQ(cb->vk->torsion * start > 0, accepted % 2 == 0) << accepted << " accepted, " << rejected << " rejected";
  // ha and cb stay on the two sides of the centre: a rejected inversion
  // left half done would put them on one.
  EXPECT_LT(ha->vk->torsion * cb->vk->torsion, 0);
  EXPECT_EQ(cb->vk->tMask & 1u, 0u);
}

// The escape actions called directly on a filled stack.
TEST_F(MonteCarloTest, EscapeActions) {
  setLogical("l_info", 0);
  setInteger("mncallsMC", 200);
  run("montecarlo\n");
  ASSERT_GT(sh->ak->count, 3);
  tkcu = 0.5;
  double e = 7;
  EXPECT_EQ(vkmcrr(4, &e, 0), 1);  // exit
  EXPECT_EQ(vkmcrr(1, &e, 0), 0);  // heat
  EXPECT_DOUBLE_EQ(tkcu, 1.0);
  EXPECT_EQ(e, 7);

  // stackjump: the least visited conformation (ties: the larger deviation).
  for (int k = 0; k < sh->ak->count; k++) conf(k)->counter1 = 5, conf(k)->further = k;
  conf(1)->counter1 = 2;
  conf(2)->counter1 = 2;
  conf(2)->further = 100;
  nolva = 0;
  EXPECT_EQ(vkmcrr(2, &e, 0), 0);
  EXPECT_DOUBLE_EQ(e, conf(2)->energy + tkcu);
  // Every conformation exhausted: heat instead.
  for (int k = 0; k < sh->ak->count; k++) conf(k)->counter1 = 50;
  e = 7;
  EXPECT_EQ(vkmcrr(2, &e, 0), 0);
  EXPECT_EQ(e, 7);
  EXPECT_DOUBLE_EQ(tkcu, 2.0);

  // cross with more than three conformations: the residue-level message
  // only.
  setLogical("l_info", 1);
  const std::vector<double> before = torsions();
  const int count = sh->ak->count;
  testshell::drain(out);
  EXPECT_EQ(vkmcrr(3, &e, 0), 0);
  EXPECT_EQ(testshell::drain(out), " Info> can not cross at the residue level yet..\n");
  EXPECT_EQ(torsions(), before);
  EXPECT_EQ(sh->ak->count, count);
}

// The random action on the molecule's six placing variables and the
// ordinary variables after them: the six move by one rigid move, every
// other variable by at most mcJump degrees.
TEST_F(MonteCarloTest, RandomActionMovesTheRigidGroupAndTheRest) {
  run("show energy mute\n");
  ASSERT_EQ(mkmcva(0), 1);
  ASSERT_GT(nmcva, 6);
  for (int i = 0; i < 6; i++) ASSERT_NE(mcva[i].ml, nullptr) << i;
  for (int i = 6; i < nmcva; i++) ASSERT_EQ(mcva[i].ml, nullptr) << i;
  auto value = [](const S_MCVA& v) {
    return v.ty == MV_TOR ? v.at->vk->torsion : v.ty == MV_ANG ? v.at->vk->angle : v.at->vk->bond;
  };
  std::vector<double> before;
  for (int i = 0; i < nmcva; i++) before.push_back(value(mcva[i]));
  setReal("mcJump", 10);
  setInteger("mncalls", 0);  // no minimisation: the jump alone is seen
  double e = 1e9;
  EXPECT_EQ(vkmcrr(0, &e, 0), 0);
  EXPECT_DOUBLE_EQ(e, sh->terms[TM_FUNC].val);
  bool groupMoved = false;
  for (int i = 0; i < 6; i++) groupMoved = groupMoved || value(mcva[i]) != before[static_cast<size_t>(i)];
  EXPECT_TRUE(groupMoved);
  for (int i = 6; i < nmcva; i++) {
    // Torsions come back normalised into their period.
    const double d = std::fabs(std::remainder(value(mcva[i]) - before[static_cast<size_t>(i)], 2 * 3.14159265358979323846));
    EXPECT_GT(d, 0) << i;
    EXPECT_LE(d, 10 * 3.14159265358979323846 / 180) << i;
  }
  dtmcva();
}

// cross on a stack of three or fewer conformations is the random action:
// with mnconf 3 a run escaping by cross is the run escaping by random.
TEST_F(MonteCarloTest, CrossOnASmallStackIsRandom) {
  setInteger("mnconf", 3);
  setInteger("mnreject", 1);
  setReal("temperature", 5);
  setChoice("rejectAction", "random");
  setReal("mcJump", 180);
  run("montecarlo\n");
  const std::vector<Step> random = steps(printed);
  // The jump leaves another state's energy as the next start.
  bool jumped = false;
  for (size_t i = 0; i + 1 < random.size(); i++)
    jumped = jumped || (random[i].status == "NLim" && random[i + 1].ePrev != random[i].ePrev);
  EXPECT_TRUE(jumped) << printed;
  run("build string \"se 0 acet ala cmet\"\n");
  reseed();
  setChoice("rejectAction", "cross");
  run("montecarlo\n");
  const std::vector<Step> cross = steps(printed);
  ASSERT_EQ(cross.size(), random.size());
  for (size_t i = 0; i < cross.size(); i++) {
    EXPECT_EQ(cross[i].status, random[i].status) << i;
    EXPECT_EQ(cross[i].ePrev, random[i].ePrev) << i;
    EXPECT_EQ(cross[i].calls, random[i].calls) << i;
  }
  EXPECT_EQ(printed.find("can not cross"), std::string::npos);
  EXPECT_EQ(printed.find("crossing"), std::string::npos);
}

// fumiFast: a threshold above every gradient leaves the variables alone,
// a zero threshold minimises all of them; the free set comes back.
TEST_F(MonteCarloTest, FastMinimisation) {
  run("show energy mute\n");
  const double start = sh->terms[TM_FUNC].val;
  const std::vector<double> before = torsions();
  std::vector<uint32_t> masks;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk) masks.push_back(a->vk->tMask & 1u);
  setReal("selectMinGrad", 1e12);
  ASSERT_EQ(fumiFast(28), 1);
  EXPECT_EQ(torsions(), before);
  EXPECT_NEAR(sh->terms[TM_FUNC].val, start, 1e-9);
  EXPECT_EQ(sh->ncalls, 2);
  setReal("selectMinGrad", 0);
  setInteger("mncalls", 100);
  ASSERT_EQ(fumiFast(28), 1);
  EXPECT_LT(sh->terms[TM_FUNC].val, start - 0.01);
  EXPECT_GT(sh->ncalls, 3);
  size_t k = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk) { EXPECT_EQ(a->vk->tMask & 1u, masks[k++]); }
}

// fumiFast at a threshold between the gradients: the variables below it
// keep their values, some above it move; the molecule's six placing
// variables (no net force or torque on a lone molecule) stay as a group.
TEST_F(MonteCarloTest, FastMinimisationKeepsSmallGradientsFixed) {
  run("show energy mute\n");
  ASSERT_EQ(opfuli(sh->slat1, sh->slat2), 1);
  struct Var {
    double* value;
    double before, grad;
    bool placing;
  };
  std::vector<Var> vars;
  for (int i = 1; S_RB* e = vtEntry(i); i++) {
    S_AT* a = e->first;
    if (!a || !a->vk) continue;
    const bool placing = std::strncmp(a->name, "vt", 2) == 0;
    double* v[3] = {&a->vk->torsion, &a->vk->angle, &a->vk->bond};
    for (int k = 0; k < 3; k++)
      if (varFree(a, k)) vars.push_back({v[k], *v[k], std::fabs(e->place[k]), placing});
  }
  std::vector<double> g;
  for (const Var& v : vars)
    if (!v.placing) g.push_back(v.grad);
  ASSERT_GE(g.size(), 3u);
  std::sort(g.begin(), g.end());
  const double threshold = g[g.size() / 2];
  ASSERT_GT(threshold, 1e-6);
  setReal("selectMinGrad", threshold);
  ASSERT_EQ(fumiFast(28), 1);
  int moved = 0;
  for (const Var& v : vars) {
    if (v.placing) {
      EXPECT_EQ(*v.value, v.before);
    } else if (v.grad < threshold) {
      EXPECT_EQ(*v.value, v.before) << v.grad;
    } else {
      moved += *v.value != v.before;
    }
  }
  EXPECT_GT(moved, 0);
}

// With MMFF94 and a zero threshold fumiFast is the plain minimisation:
// its bonded terms take part from the first evaluation on.
TEST_F(MonteCarloTest, FastMinimisationWithMmffIsThePlainOne) {
  const char* setup = "ffMethod = \"mmff\"\nset type mmff a_*. charge\nshow energy mute\n";
  run(setup);
  ASSERT_EQ(reported, "");
  setReal("selectMinGrad", 0);
  setInteger("mncalls", 50);
  ASSERT_EQ(fumiFast(28), 1);
  const double fast = sh->terms[TM_FUNC].val;
  run("build string \"se 0 acet ala cmet\"\n");
  run(setup);
  fumi(50, 0);
  EXPECT_NEAR(fast, sh->terms[TM_FUNC].val, 1e-6);
  EXPECT_NE(sh->terms[TM_TO].val, 0);
}

// The fast option runs the search with fumiFast.
TEST_F(MonteCarloTest, FastOption) {
  run("montecarlo fast\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Only variables with gradient higher than 1.500000 will be locally minimized \n"),
            std::string::npos);
  EXPECT_GT(steps(printed).size(), 10u);
}

// The residue energies add up to the pair terms' total.
TEST_F(MonteCarloTest, ResidueEnergiesSumToThePairTerms) {
  setEnergyTerms("vw,14,el,hb", TERMS_RESET);
  ASSERT_EQ(opfuli(sh->slat1, sh->slat2), 1);
  fugd1();
  double sum = 0;
  int n = 0;
  for (S_ML* m = sh->cuob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next) sum += r->reey, n++;
  EXPECT_GT(n, 0);
  EXPECT_NEAR(sum, sh->terms[TM_FUNC].val, 1e-3 * (1 + std::fabs(sum)));
  EXPECT_NE(sh->terms[TM_VW].val, 0);
}

}  // namespace montecarlo_test
