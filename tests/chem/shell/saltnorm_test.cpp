// Tests of the clean-up of chemical arrays: salt removal by the user's
// list, the engine's SALTDICT.sdf and simple mode (rows, outputs, the
// warning, progress lines), checked on rdkit-data's NCI set against the
// peer's salt remover; and group normalisation by CHEMNORMRULES.tab or
// the built-in rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/bondorders3d.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/saltnorm.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/sourcedir.h"

namespace saltnorm_test {

// Owns the chemicals of one case, by SMILES ("" for a null entry).
struct Batch {
  std::vector<ChemicalData*> c;
  explicit Batch(const std::vector<const char*>& smiles) {
    for (const char* s : smiles) c.push_back(*s ? chemical_from_smiles(s, nullptr, 0) : nullptr);
  }
  ~Batch() {
    for (ChemicalData* d : c) free_chemical(d);
  }
  ChemicalData* const* data() const { return c.data(); }
  int size() const { return int(c.size()); }
  // The unique SMILES of entry i ("-" for null); of text itself when
  // given, for comparisons.
  static std::string of(const char* text) {
    if (!std::strcmp(text, "-")) return "-";
    Batch b({text});
    return b.smiles(0);
  }
  std::string smiles(int i) const {
    if (!c[size_t(i)]) return "-";
    char* s = chemical_as_smiles(c[size_t(i)], true, false);
    std::string r = s ? s : "";
    free(s);
    return r;
  }
};

int heavyAtoms(ChemicalData* c) {
  int k = 0;
  for (int i = 0; c && i < c->nAtoms(); i++) k += c->atom(i).element() != 1;
  return k;
}

// A shell integer or string array of the given values, freed with the test.
struct Arrays {
  S_VAIIAY rows{};
  S_VASTAY smiles{}, names{};
  std::vector<int> rowValues;
  std::vector<char*> a, b;
  explicit Arrays(int n, const std::vector<int>& r = {}) : rowValues(r), a(size_t(n), nullptr), b(size_t(n), nullptr) {
    rows.pt = rowValues.data();
    rows.size = int(rowValues.size());
    smiles.pt = a.data();
    smiles.size = n;
    names.pt = b.data();
    names.size = n;
  }
  ~Arrays() {
    for (char* s : a) free(s);
    for (char* s : b) free(s);
  }
  std::string at(const S_VASTAY& v, int i) const { return v.pt[i] ? v.pt[i] : "(none)"; }
};

class SaltNormTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    if (HasFatalFailure()) return;
    setString("s_vekhome", home + "/");
  }
  // The engine's shipped salt dictionary in the test's home.
  void installSaltDict() {
    std::ifstream in(testsource::sourceDir() + "/data/SALTDICT.sdf");
    ASSERT_TRUE(in.good()) << "data/SALTDICT.sdf is missing";
    std::stringstream s;
    s << in.rdbuf();
    file("SALTDICT.sdf", s.str());
  }
  // A user's salt list: a chemical parray of the SMILES, named.
  S_VAPTAY* saltList(const std::vector<std::pair<const char*, const char*>>& salts) {
    for (const auto& k : salts) {
      ChemicalData* c = chemical_from_smiles(k.first, nullptr, 0);
      chemical_set_name(c, k.second);
      listItems.push_back(c);
    }
    list.pt = reinterpret_cast<void**>(listItems.data());
    list.size = int(listItems.size());
    list.itemKind = PT_MOL;
    return &list;
  }
  void TearDown() override {
    for (ChemicalData* c : listItems) free_chemical(c);
    listItems.clear();
    ChemTableReaderTest::TearDown();
  }
  S_VAPTAY list{};
  std::vector<ChemicalData*> listItems;
  // What f printed on the shell's output channel and the process's
  // standard output (the progress line).
  std::string printedBy(const std::function<int()>& f) {
    testing::internal::CaptureStdout();
    std::string said = shown(f);
    return testshell::drain(err) + said + testing::internal::GetCapturedStdout();
  }
};

TEST_F(SaltNormTest, RemovesSaltsByListAndSimpleMode) {
  S_VAPTAY* list = saltList({{"[Cl-]", "chloride"}, {"[Na+]", "sodium\nion"}, {"OC(=O)C", ""}});
  ASSERT_NE(list, nullptr);
  struct Case {
    const char* what;
    std::vector<const char*> smiles;
    std::vector<int> rows;  // empty: every position
    bool withList;
    int options;
    int changed;
    std::vector<const char*> left;     // unique SMILES after the call ("-" null)
    std::vector<const char*> outSmiles;
    std::vector<const char*> outNames;
  };
  const Case cases[] = {
      {"ethanol hydrochloride", {"CCO.[Cl-]"}, {}, true, 0, 1, {"CCO"}, {"[Cl-]"}, {"chloride"}},
      {"entries once, ascending; no name: the formula",
       {"CC(=O)[O-].[Na+].CCCCCCCCN.[Cl-].[Cl-]"}, {}, true, 0, 1, {"CCCCCCCCN"},
       {"[Cl-].[Na+].CC(O)=O", }, {"chloride.sodium ion.C2H4O2"}},
      // Every fragment a salt: the model keeps its fragment 1, the largest
      // (the first salt found, where the peer keeps what the last removal
      // would have emptied).
      {"only salts keep the largest", {"[Na+].CC(=O)[O-]"}, {}, true, 0, 1, {"CC([O-])=O"}, {"[Na+]"}, {"sodium ion"}},
      {"no salt of the list", {"CCO.CCN"}, {}, true, 0, 0, {"CCO.CCN"}, {""}, {""}},
      {"simple mode keeps the largest of three", {"CCCC.CC.C"}, {}, true, SALT_SIMPLE, 1, {"CCCC"}, {""}, {""}},
      {"rows 3, 1: the second untouched", {"CCO.[Cl-]", "CCN.[Cl-]", "CCS.[Na+]"}, {3, 1}, true, 0, 2,
       {"CCO", "CCN.[Cl-]", "CCS"}, {"[Cl-]", "(none)", "[Na+]"}, {"chloride", "(none)", "sodium ion"}},
      {"rows outside and null chemicals skipped", {"", "CCO.[Cl-]"}, {0, 1, 3, -7}, true, 0, 0,
       {"-", "CCO.[Cl-]"}, {"", "(none)"}, {"", "(none)"}},
      {"one fragment left alone", {"c1ccccc1"}, {}, true, 0, 0, {"c1ccccc1"}, {""}, {""}},
  };
  for (const Case& k : cases) {
    Batch b(k.smiles);
    Arrays out(b.size(), k.rows);
    int changed = chemical_remove_salt(b.data(), b.size(), k.rows.empty() ? nullptr : &out.rows,
                                       k.withList ? list : nullptr, &out.smiles, &out.names, k.options);
    EXPECT_EQ(changed, k.changed) << k.what;
    for (int i = 0; i < b.size(); i++) {
      EXPECT_EQ(b.smiles(i), Batch::of(k.left[size_t(i)])) << k.what << " #" << i;
      EXPECT_EQ(out.at(out.smiles, i), k.outSmiles[size_t(i)]) << k.what << " #" << i;
      EXPECT_EQ(out.at(out.names, i), k.outNames[size_t(i)]) << k.what << " #" << i;
    }
  }
  // One output array alone: nothing written, the removal still done.
  Batch b({"CCO.[Cl-]"});
  Arrays out(1);
  EXPECT_EQ(chemical_remove_salt(b.data(), 1, nullptr, list, &out.smiles, nullptr, 0), 1);
  EXPECT_EQ(out.at(out.smiles, 0), "(none)");
}

TEST_F(SaltNormTest, SystemDictionaryAndItsWarning) {
  // No SALTDICT.sdf: the warning, then simple mode.
  Batch b({"CCCC.CC(=O)O", "CCO.[Cl-]"});
  int changed = -1;
  std::string said = printedBy([&] { return changed = chemical_remove_salt(b.data(), 2, nullptr, nullptr, nullptr, nullptr, 0); });
  EXPECT_EQ(changed, 2);
  EXPECT_NE(said.find(" Warning> cannot find SALTDICT.sdf file. Switching to simple mode\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("Error>"), std::string::npos) << said;  // the warning alone
  EXPECT_NE(said.find("Removing salts .."), std::string::npos) << said;
  EXPECT_NE(said.find("Done\n"), std::string::npos) << said;
  EXPECT_EQ(b.smiles(0), Batch::of("CCCC"));
}

TEST_F(SaltNormTest, SystemDictionaryWithTheUsersList) {
  installSaltDict();
  S_VAPTAY* list = saltList({{"CCCC", "butane"}});
  ASSERT_NE(list, nullptr);
  struct Case {
    int options;
    const char* left;
    const char* names;
  };
  // The list alone, the list and the file (add), the file alone.
  const Case cases[] = {{0, "CC(=O)O.CCCCCCN", "butane"},
                        {SALT_ADD, "CCCCCCN", "butane.Acetic acid"},
                        {-1, "CCCC.CCCCCCN", "Acetic acid"}};
  for (const Case& k : cases) {
    Batch b({"CCCCCCN.CCCC.CC(=O)O"});
    Arrays out(1);
    chemical_remove_salt(b.data(), 1, nullptr, k.options < 0 ? nullptr : list, &out.smiles, &out.names,
                         k.options < 0 ? 0 : k.options);
    EXPECT_EQ(b.smiles(0), Batch::of(k.left)) << k.options;
    EXPECT_EQ(out.at(out.names, 0), k.names) << k.options;
  }
}

TEST_F(SaltNormTest, NoChemicalsStillDrawTheProgressLines) {
  int r = -1;
  std::string said = printedBy([&] { return r = chemical_remove_salt(nullptr, 0, nullptr, nullptr, nullptr, nullptr, SALT_SIMPLE); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(said.find("Removing salts .."), std::string::npos) << said;
  EXPECT_NE(said.find("Done\n"), std::string::npos) << said;
  said = printedBy([&] { return r = chemical_normalize(nullptr, 0); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(said.find("Error>"), std::string::npos) << said;  // no rule table: silently the built-in rules
  EXPECT_NE(said.find("Normalizing"), std::string::npos) << said;
  EXPECT_NE(said.find("Done\n"), std::string::npos) << said;
}

// rdkit-data's NCI set against the peer's salt remover (same salt list):
// every molecule of several fragments keeps as many heavy atoms and
// fragments. Where every fragment is a salt the peer keeps what was left
// before the removal that would empty it, this engine keeps the largest
// fragment: those molecules are compared by the engine's own rule.
TEST_F(SaltNormTest, AgreesWithThePeerOnRealData) {
  const char* set = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  ASSERT_EQ(access(set, R_OK), 0) << set << " is missing: install rdkit-data";
  installSaltDict();
  std::string cmd = "/usr/bin/python3 " + testsource::sourceDir() + "/tools/chem/peer_salts.py " + set;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> smiles, every;
  std::vector<int> heavy, frags;
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    std::istringstream f(line);
    std::string s, e;
    int h = 0, n = 0;
    if (!(f >> s >> h >> n >> e)) continue;
    smiles.push_back(s), heavy.push_back(h), frags.push_back(n), every.push_back(e);
  }
  ASSERT_EQ(pclose(p), 0) << "python3-rdkit is needed";
  ASSERT_GT(smiles.size(), 100u);
  std::vector<const char*> texts;
  for (const std::string& s : smiles) texts.push_back(s.c_str());
  Batch b(texts);
  chemical_remove_salt(b.data(), b.size(), nullptr, nullptr, nullptr, nullptr, 0);
  int compared = 0;
  for (int i = 0; i < b.size(); i++) {
    if (!b.c[size_t(i)] || every[size_t(i)] == "all") continue;
    compared++;
    EXPECT_EQ(heavyAtoms(b.c[size_t(i)]), heavy[size_t(i)]) << smiles[size_t(i)];
    EXPECT_EQ(chemical_nof_mol(b.c[size_t(i)]), frags[size_t(i)]) << smiles[size_t(i)];
  }
  EXPECT_GT(compared, 100);
}

// ---- normalisation

struct NormCase {
  const char* smiles;
  const char* normalised;
};

TEST_F(SaltNormTest, BuiltInRulesWithoutATable) {
  const NormCase cases[] = {
      {"C[N+](=O)[O-]", "CN(=O)=O"},
      {"CC[N-][N+]#N", "CCN=[N+]=[N-]"},
      {"CCO", "CCO"},
      // The carboxyl rule serves the symmetry form only.
      {"CC(=O)[O-]", "CC([O-])=O"},
  };
  std::vector<const char*> smiles;
  for (const NormCase& k : cases) smiles.push_back(k.smiles);
  smiles.push_back("");
  Batch b(smiles);
  EXPECT_EQ(chemical_normalize(b.data(), b.size()), 2);
  for (size_t i = 0; i < std::size(cases); i++) {
    Batch want({cases[i].normalised});
    EXPECT_EQ(b.smiles(int(i)), want.smiles(0)) << cases[i].smiles;
  }
}

TEST_F(SaltNormTest, SymmetryMaskAlsoTakesTheCarboxylRule) {
  Batch b({"CC(=O)[O-]", "C[N+](=O)[O-]"});
  EXPECT_EQ(ChemContainer<ChemicalData*>::normalize(3, b.data(), 2, norm_rules, -1, nullptr), 2);
  Batch want({"CC(=O)O"});
  EXPECT_EQ(b.smiles(0), want.smiles(0));
}

TEST_F(SaltNormTest, RuleTableOfThreeTextColumns) {
  file("CHEMNORMRULES.tab", "from\tto\tname\nCl\tBr\tchlorine to bromine\n");
  Batch b({"CCCl", "C[N+](=O)[O-]"});
  EXPECT_EQ(chemical_normalize(b.data(), 2), 1);
  EXPECT_EQ(b.smiles(0), Batch::of("CCBr"));
  Batch nitro({"C[N+](=O)[O-]"});
  EXPECT_EQ(b.smiles(1), nitro.smiles(0));  // the built-in rules are not used
}

TEST_F(SaltNormTest, RuleTableOfTwoColumnsFallsBack) {
  file("CHEMNORMRULES.tab", "from\tto\nCl\tBr\n");
  Batch b({"CCCl", "C[N+](=O)[O-]"});
  EXPECT_EQ(chemical_normalize(b.data(), 2), 1);
  EXPECT_EQ(b.smiles(0), Batch::of("CCCl"));
  Batch want({"CN(=O)=O"});
  EXPECT_EQ(b.smiles(1), want.smiles(0));
}

// The progress callback: a title of (rules x chemicals) / 20 steps, a step
// at every twentieth chemical; an interrupt ends the rule's pass there and
// the next rule's pass at its first chemical.
std::vector<std::string> calls;
int interruptAt = -1;
int recorder(const char* text, int n) {
  calls.push_back(std::string(text) + ":" + std::to_string(n));
  return std::string(text) == "." && n == interruptAt;
}

TEST_F(SaltNormTest, ProgressAndInterrupt) {
  const NormRule rules[] = {{"[Cl]", "[Br]", "a", 1}, {"[Br]", "[I]", "b", 1}, {"[I]", "[F]", "c", 2}};
  std::vector<const char*> many(45, "CCl");
  struct Case {
    int interrupt;
    int replaced;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {-1, 90, {" Normalizing:6", ".:0", ".:1", ".:2", ".:3", ".:4", "Done\n:-1"}},
      // Cut at step 1: the first rule reached 21 chemicals, the second 1.
      {1, 22, {" Normalizing:6", ".:0", ".:1", ".:1", "Done\n:-1"}},
  };
  for (const Case& k : cases) {
    Batch b(many);
    calls.clear();
    interruptAt = k.interrupt;
    EXPECT_EQ(ChemContainer<ChemicalData*>::normalize(1, b.data(), b.size(), rules, 3, recorder), k.replaced);
    EXPECT_EQ(calls, k.calls) << k.interrupt;
  }
}

}  // namespace saltnorm_test
