// Tests of reactions over reactant arrays: an amide coupling over arrays of
// acids and amines (counts, odometer order, item numbers, used-item
// marks), candidates matched twice, the count mismatch, the R numbering
// given back, filter expressions over products and R groups, and the SD
// file: its "rct" items (one set per product), the first free chosen name
// above the memory limit, the page gate and a full disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/reactarrays.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace reactarrays_test {

const char* kAmide = "[R1]C(=O)O.[R2]N>>[R1]C(=O)N[R2]";

// A chemical parray of SMILES ("" for a missing item), freed with the test.
struct Candidates {
  std::vector<void*> items;
  S_VAPTAY array{};
  explicit Candidates(const std::vector<const char*>& smiles) {
    for (const char* s : smiles) items.push_back(*s ? chemical_from_smiles(s, nullptr, 0) : nullptr);
    array.pt = items.data();
    array.size = int(items.size());
  }
  ~Candidates() {
    for (void* c : items) free_chemical(static_cast<ChemicalData*>(c));
  }
};

// 10 candidates of which 3 are acids (items 2, 5, 9).
const std::vector<const char*> kAcids = {"CCO", "CC(=O)O", "c1ccccc1", "CCCl", "OC(=O)c1ccccc1",
                                         "CC(=O)C", "", "CCOC", "CCC(=O)O", "CCCC"};
// 20 candidates of which 5 are amines (items 1, 4, 8, 13, 20).
const std::vector<const char*> kAmines = {"NCC",  "CCO",  "CC",   "NCCC", "c1ccccc1", "OCCO", "CCCl",
                                          "NC1CCCCC1", "CCBr", "CCCO", "CCOCC", "C=C",  "NCc1ccccc1",
                                          "CCCCO", "CI",   "CCF",  "OC",   "CCCCC", "C#C", "Nc1ccccc1"};

std::string unique(ChemicalData* c) {
  char* s = chemical_as_smiles(c, true, false);
  std::string r = s ? s : "";
  free(s);
  return r;
}

std::string unique(const char* smiles) {
  ChemicalData* c = chemical_from_smiles(smiles, nullptr, 0);
  std::string r = unique(c);
  free_chemical(c);
  return r;
}

std::string joined(const GVector<int>& v) {
  std::string s;
  for (int i = 0; i < v.size(); ++i) s += (i ? " " : "") + std::to_string(v[i]);
  return s;
}

std::string bits(const KivBitSet& b) {
  std::string s;
  for (int i = 0; i < b.size(); ++i) s += b[i] ? '1' : '0';
  return s;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class ReactArraysTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  void TearDown() override {
    releaseKept();
    if (sh) sh->autoStartup = 0;
    ScriptTest::TearDown();
  }
  Reaction reaction(const char* text) {
    Reaction r;
    KivString err;
    EXPECT_TRUE(r.fromSmiles(KivString(text), &err, false)) << text;
    return r;
  }
  // makeReaction over the arrays; what it printed (errors, then output)
  // goes to said.
  int react(Reaction& r, std::vector<Candidates*> arrays, long flags, KivString* file = nullptr,
            const GVector<GVector<KivVariantVector>>* columns = nullptr, const char* filter = nullptr) {
    GVector<S_VAPTAY*> a;
    for (Candidates* c : arrays) a.append(&c->array);
    GVector<ChemicalData*> made;
    int n = 0;
    said = errorsReported([&] { n = makeReaction(&r, a, columns, made, index, &used, flags, file, filter); });
    said += testshell::drain(out);  // after the call: operands of + run in any order
    for (int i = 0; i < made.size(); ++i) kept.push_back(made[i]);
    return n;
  }
  GVector<GVector<int>> index;
  GVector<KivBitSet> used;
  std::vector<ChemicalData*> kept;  // the products, released with the test
  void releaseKept() {
    for (ChemicalData* c : kept) free_chemical(c);
    kept.clear();
  }
};

TEST_F(ReactArraysTest, CombinationsOfTheMatchingCandidatesFirstArrayFastest) {
  Candidates acids(kAcids), amines(kAmines);
  Reaction r = reaction(kAmide);
  EXPECT_EQ(react(r, {&acids, &amines}, 0), 15) << said;
  ASSERT_EQ(kept.size(), 15u);
  ASSERT_EQ(index.size(), 2);
  EXPECT_EQ(joined(index[0]), "2 5 9 2 5 9 2 5 9 2 5 9 2 5 9");
  EXPECT_EQ(joined(index[1]), "1 1 1 4 4 4 8 8 8 13 13 13 20 20 20");
  ASSERT_EQ(used.size(), 2);
  EXPECT_EQ(bits(used[0]), "0100100010");
  EXPECT_EQ(bits(used[1]), "10010001000010000001");
  EXPECT_EQ(unique(kept[0]), unique("CC(=O)NCC"));
  EXPECT_EQ(unique(kept[1]), unique("O=C(NCC)c1ccccc1"));
  EXPECT_EQ(unique(kept[14]), unique("CCC(=O)Nc1ccccc1"));
  // The candidates themselves are left as they were.
  EXPECT_EQ(unique(static_cast<ChemicalData*>(acids.items[1])), unique("CC(=O)O"));
  EXPECT_EQ(static_cast<ChemicalData*>(acids.items[1])->nAtoms(), 4);
}

TEST_F(ReactArraysTest, AnInterruptEndsTheScanOfOneArray) {
  // The request is seen at every 10th candidate examined, counted over both
  // arrays (a missing item is not examined); it ends the scan of that
  // array, the next is still scanned, and the line's end clears it, so
  // every combination found is made.
  struct Case {
    const char* name;
    std::vector<const char*> acids;
    int combinations;
    const char* amineItems;
  } cases[] = {
      // 9 acids examined: the first amine is the 10th.
      {"missing acid", kAcids, 3, "1 1 1"},
      // 10 acids: the 10th amine is the 20th.
      {"ten acids", {"CCO", "CC(=O)O", "c1ccccc1", "CCCl", "OC(=O)c1ccccc1", "CC(=O)C", "CS", "CCOC",
                     "CCC(=O)O", "CCCC"},
       9, "1 1 1 4 4 4 8 8 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Candidates acids(c.acids), amines(kAmines);
    Reaction r = reaction(kAmide);
    releaseKept();
    sh->userInterrupt = 1;
    EXPECT_EQ(react(r, {&acids, &amines}, 0), c.combinations) << said;
    EXPECT_EQ(joined(index[1]), c.amineItems);
    EXPECT_EQ(int(kept.size()), c.combinations);
    EXPECT_EQ(sh->userInterrupt, 0);
  }
}

TEST_F(ReactArraysTest, CandidatesMatchedTwiceNeedAllOrOnly) {
  struct Case {
    const char* name;
    long flags;
    int combinations;
    const char* acidItems;
  } cases[] = {
      {"plain: the diacid is left out", 0, 1, "1"},
      {"only", MKRX_ONLY, 2, "1 2"},
      {"all", MKRX_ALL, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Candidates acids({"CC(=O)O", "OC(=O)CC(=O)O"}), amines({"NCC"});
    Reaction r = reaction(kAmide);
    releaseKept();
    EXPECT_EQ(react(r, {&acids, &amines}, c.flags), c.combinations) << said;
    if (c.acidItems) {
      EXPECT_EQ(joined(index[0]), c.acidItems);
    }
  }
}

TEST_F(ReactArraysTest, NothingWithoutAMatchOrWithTheWrongArrayCount) {
  Candidates acids(kAcids), amines(kAmines), none({"CCO", "CC"});
  Reaction r = reaction(kAmide);
  EXPECT_EQ(react(r, {&acids, &amines, &amines}, 0), 0);
  EXPECT_NE(said.find("number of reactant mismatch. 2 required, 3 provided"), std::string::npos) << said;
  EXPECT_EQ(react(r, {&acids, &none}, 0), 0);
  EXPECT_TRUE(kept.empty());
  // A filter that does not compile stops the run before any product.
  EXPECT_EQ(react(r, {&acids, &amines}, 0, nullptr, nullptr, "MolWeight <"), 0);
  EXPECT_NE(said.find("in filter expression: "), std::string::npos) << said;
  EXPECT_TRUE(kept.empty());
}

TEST_F(ReactArraysTest, FilterExpressionsChooseProducts) {
  // Acids: acetic (item 1), benzoic (2); amines: ethyl (1), aniline (2).
  // R1 and R2 name the parts the reaction's R groups matched.
  struct Case {
    const char* filter;
    const char* acidItems;
    const char* amineItems;
  } cases[] = {
      {"MolWeight < 100", "1", "1"},                 // only N-ethylacetamide, 87
      {"Nof_Atoms > 8", "2 1 2", "1 2 2"},           // heavy atoms of the product
      {"Nof_Atoms(R1) == 6", "2 2", "1 2"},          // the phenyl of benzoic acid
      {"(Nof_Atoms(R2) == 6) & (Nof_Atoms(R1) == 1)", "1", "2"},
      {"1 == 0", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    Candidates acids({"CC(=O)O", "OC(=O)c1ccccc1"}), amines({"NCC", "Nc1ccccc1"});
    Reaction r = reaction(kAmide);
    releaseKept();
    // The result counts the combinations, accepted or not.
    EXPECT_EQ(react(r, {&acids, &amines}, 0, nullptr, nullptr, c.filter), 4) << said;
    EXPECT_EQ(joined(index[0]), c.acidItems);
    EXPECT_EQ(joined(index[1]), c.amineItems);
    EXPECT_EQ(int(kept.size()), index[0].size());
  }
}

TEST_F(ReactArraysTest, RgroupNumbersAreGivenBack) {
  Candidates acids({"CC(=O)O"}), amines({"NCC"});
  Reaction r = reaction("[R1]C(=O)O.[R3]N>>[R1]C(=O)N[R3]");
  const std::string before = std::string(r.smiles(0).data());
  EXPECT_EQ(react(r, {&acids, &amines}, 0), 1) << said;
  EXPECT_EQ(std::string(r.smiles(0).data()), before);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(unique(kept[0]), unique("CC(=O)NCC"));
  EXPECT_EQ(react(r, {&acids}, 0), 0);  // the mismatch leaves early
  EXPECT_EQ(std::string(r.smiles(0).data()), before);
}

TEST_F(ReactArraysTest, NamedFileGetsTheRecordsWithRctItems) {
  Candidates acids(kAcids), amines(kAmines);
  Reaction r = reaction(kAmide);
  GVector<GVector<KivVariantVector>> columns;
  KivVariantVector names, ids, weights;
  for (int k = 0; k < 10; ++k) names.append(KivVariant(KivString(("acid" + std::to_string(k + 1)).c_str())));
  for (int k = 0; k < 20; ++k) {
    ids.append(KivVariant(100 + k + 1));
    weights.append(KivVariant(KivString(("w" + std::to_string(k + 1)).c_str())));
  }
  GVector<KivVariantVector> first, second;
  first.append(names);
  second.append(ids);
  second.append(weights);
  columns.append(first);
  columns.append(second);
  KivString file("amides.sdf");
  EXPECT_EQ(react(r, {&acids, &amines}, 0, &file, &columns), 15) << said;
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(joined(index[0]), "2 5 9 2 5 9 2 5 9 2 5 9 2 5 9");
  EXPECT_EQ(bits(used[1]), "10010001000010000001");
  EXPECT_NE(said.find(" Info> 15 number of compounds were written into 'amides.sdf'"), std::string::npos)
      << said;
  const std::string sd = testshell::readFile(home + "/amides.sdf");
  EXPECT_EQ(count(sd, "$$$$\n"), 15);
  EXPECT_EQ(count(sd, ">  <rct1>"), 15);
  EXPECT_EQ(count(sd, ">  <rct21>"), 15);
  EXPECT_EQ(count(sd, ">  <rct22>"), 15);
  EXPECT_EQ(count(sd, ">  <rct2>"), 0);
  // The first record: acid item 2 with amine item 1; the last: 9 with 20.
  const std::string firstRecord = sd.substr(0, sd.find("$$$$"));
  EXPECT_NE(firstRecord.find(">  <rct1>\nacid2\n"), std::string::npos) << firstRecord;
  EXPECT_NE(firstRecord.find(">  <rct21>\n101\n"), std::string::npos) << firstRecord;
  EXPECT_NE(firstRecord.find(">  <rct22>\nw1\n"), std::string::npos) << firstRecord;
  const std::string lastRecord = sd.substr(sd.rfind("$$$$", sd.size() - 6));
  EXPECT_NE(lastRecord.find(">  <rct1>\nacid9\n"), std::string::npos) << lastRecord;
  EXPECT_NE(lastRecord.find(">  <rct21>\n120\n"), std::string::npos) << lastRecord;
}

TEST_F(ReactArraysTest, EveryProductOfACombinationCarriesItsOwnItems) {
  // Ester hydrolysis: one template, two products per candidate.
  Candidates esters({"CC(=O)OCC", "CCC(=O)OC"});
  Reaction r = reaction("[R1]C(=O)O[R2]>>[R1]C(=O)O.O[R2]");
  GVector<GVector<KivVariantVector>> columns;
  KivVariantVector names;
  names.append(KivVariant(KivString("ethyl acetate")));
  names.append(KivVariant(KivString("methyl propanoate")));
  GVector<KivVariantVector> one;
  one.append(names);
  columns.append(one);
  KivString file("split.sdf");
  EXPECT_EQ(react(r, {&esters}, 0, &file, &columns), 2) << said;
  EXPECT_EQ(joined(index[0]), "1 1 2 2");
  const std::string sd = testshell::readFile(home + "/split.sdf");
  EXPECT_EQ(count(sd, "$$$$\n"), 4);
  EXPECT_EQ(count(sd, ">  <rct1>\nethyl acetate\n"), 2);
  EXPECT_EQ(count(sd, ">  <rct1>\nmethyl propanoate\n"), 2);
  const std::string firstRecord = sd.substr(0, sd.find("$$$$"));
  EXPECT_EQ(count(firstRecord, ">  <rct1>"), 1);
}

TEST_F(ReactArraysTest, AboveTheMemoryLimitTheFirstFreeNumberedFileIsTaken) {
  Candidates acids(kAcids), amines(kAmines);
  Reaction r = reaction(kAmide);
  setInteger("GUI.enumerationMemoryLimit", 10);
  testshell::writeFile(home + "/react1.sdf", "earlier result\n");
  KivString file;
  EXPECT_EQ(react(r, {&acids, &amines}, 0, &file), 15) << said;
  EXPECT_TRUE(kept.empty());
  const std::string chosen = home + "/react2.sdf";
  EXPECT_EQ(std::string(file.data() ? file.data() : ""), chosen);
  EXPECT_NE(said.find(" Warning> result size 15 exceeds 10 compounds. Setting output to file '" + chosen + "'"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(" Info> 15 number of compounds were written into '" + chosen + "'"), std::string::npos)
      << said;
  EXPECT_EQ(testshell::readFile(home + "/react1.sdf"), "earlier result\n");
  EXPECT_EQ(count(testshell::readFile(chosen), "$$$$\n"), 15);
  // Without a name to write back the run still goes to the next free file.
  GVector<S_VAPTAY*> a;
  a.append(&acids.array);
  a.append(&amines.array);
  GVector<ChemicalData*> made;
  EXPECT_EQ(makeReaction(&r, a, nullptr, made, index, nullptr, 0, nullptr, nullptr), 15);
  EXPECT_TRUE(made.isEmpty());
  struct stat st;
  EXPECT_EQ(stat((home + "/react3.sdf").c_str(), &st), 0);
  setInteger("GUI.enumerationMemoryLimit", 40000);
}

TEST_F(ReactArraysTest, WritesThatFailAreReportedNotCounted) {
  Candidates acids(kAcids), amines(kAmines);
  Reaction r = reaction(kAmide);
  struct stat st;
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
  KivString file("/dev/full");
  EXPECT_EQ(react(r, {&acids, &amines}, 0, &file), 0);
  EXPECT_NE(said.find("could not write file  /dev/full"), std::string::npos) << said;
  EXPECT_EQ(said.find("number of compounds were written"), std::string::npos) << said;
}

TEST_F(ReactArraysTest, PageInputWritesOnlyInItsPrivateDirectory) {
  Candidates acids(kAcids), amines(kAmines);
  Reaction r = reaction(kAmide);
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  sh->autoStartup = 1;
  KivString file((home + "/page.sdf").c_str());
  EXPECT_EQ(react(r, {&acids, &amines}, 0, &file), 0);
  struct stat st;
  EXPECT_NE(stat((home + "/page.sdf").c_str(), &st), 0);
  EXPECT_FALSE(said.empty());
  // Above the limit the chosen file lies in the private directory.
  setInteger("GUI.enumerationMemoryLimit", 10);
  KivString chosen;
  EXPECT_EQ(react(r, {&acids, &amines}, 0, &chosen), 15) << said;
  sh->autoStartup = 0;
  EXPECT_EQ(std::string(chosen.data() ? chosen.data() : ""), priv + "react1.sdf");
  EXPECT_EQ(count(testshell::readFile(priv + "react1.sdf"), "$$$$\n"), 15);
  EXPECT_NE(stat((home + "/react1.sdf").c_str(), &st), 0);
  setInteger("GUI.enumerationMemoryLimit", 40000);
  pageRemovePrivateDir();
}

}  // namespace reactarrays_test
