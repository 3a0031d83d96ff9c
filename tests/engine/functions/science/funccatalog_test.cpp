// The table-column function catalogue: built once with its folders,
// functions and templates; the imports offered for a table; the global
// preferences of chemical and pattern tables; the SMILES column test.
#include "engine/functions/science/funccatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace funccatalog_test {

// Checks the catalogues that VekFuncSearch hands out by their counts, labels and a few single
// entries, then tries the SMILES test on shell variables by name. Shell commands create the tables
// and arrays, table() turns a name into its record, and demandFor() returns the catalogue whose
// import entries words() reads. Those entries depend on the shell's current variables, so the
// catalogue is asked for again after a variable is deleted.
class CatalogTest : public testscript::ScriptTest {
protected:
  // A fatal assertion in the base SetUp only leaves that function, so the failure has to be tested
  // here before the shell's variables are touched.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // Walks the functions and not the folders, so a function filed in two folders adds its
  // alternatives once.
  static int templates(const FuncSearch* r) {
    int n = 0;
    for (int i = 0; i < r->functions.size(); i++) n += r->functions[i]->alternatives.size();
    return n;
  }
  // Reads the first local preference only. A function without any gives the same empty vector as
  // one with an empty word list.
  static std::vector<std::string> words(const FuncDesc* f) {
    std::vector<std::string> v;
    if (f->localWords.size() == 0) return v;
    const LocalPreference& p = f->localWords[0];
    for (int i = 0; i < p.words.size(); i++) v.push_back(p.words[i].c_str());
    return v;
  }
  // Gives a pointer into the shell's own table array, not a copy, or null when the name is unknown
  // or belongs to another kind of variable.
  const S_VATB* table(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE && index >= 0 ? &sh->vatb[index] : nullptr;
  }
};

TEST_F(CatalogTest, ColumnCatalogueIsBuiltOnce) {
  VekFuncSearch* c = VekFuncSearch::demand();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(VekFuncSearch::demand(), c);
  EXPECT_EQ(c->kind, KivString("column"));
  EXPECT_EQ(c->functions.size(), 114);
  EXPECT_EQ(c->folders.size(), 11);
  EXPECT_EQ(templates(c), 27);
  // These sum to 115 against 114 functions, because a function may be filed in more than one
  // folder, as + is below.
  const int filed[11] = {14, 9, 15, 6, 16, 13, 2, 10, 24, 2, 4};
  const char* labels[11] = {"All", "New", "Transformations", "Arithmetical", "Mathematical", "Trigonometric",
                            "Find", "Text", "Chemical", "Convert Units", "Import Array"};
  for (int k = 0; k < 11; k++) {
    EXPECT_EQ(c->folders[k]->functions.size(), filed[k]) << labels[k];
    EXPECT_EQ(c->folders[k]->name, KivString(labels[k]));
  }
  EXPECT_EQ(c->folders[5]->parent, c->folders[4]);
  const FuncDesc* copy = c->funcByName(KivString("Copy"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->alternatives.size(), 3);
  const FuncDesc* type = c->funcByName(KivString("Vek_Type"));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->folders.size(), 1);
  // A function refers to its folders by index into the catalogue's list, so 0 is "All"; a folder's
  // parent is a pointer.
  EXPECT_EQ(type->folders[0], 0);
  // Taken from the evaluator with its function; one the evaluator lacks
  // keeps an empty signature.
  const FuncDesc* weight = c->funcByName(KivString("MolWeight"));
  ASSERT_NE(weight, nullptr);
  EXPECT_TRUE(weight->flags & FuncDesc::EvalFuncFlag);
  EXPECT_EQ(weight->resultFormat, KivString("%.3f"));
  const FuncDesc* plus = c->funcByName(KivString("+"));
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(plus->folders.size(), 2);
  EXPECT_EQ(plus->sqlSyntax, KivString("%1+%2"));
  const FuncDesc* mod = c->funcByName(KivString("Mod"));
  ASSERT_NE(mod, nullptr);
  EXPECT_TRUE(mod->hasSignature);
}

TEST_F(CatalogTest, HeaderCatalogue) {
  VekFuncSearch* h = VekFuncSearch::demandHeadersFor(nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(VekFuncSearch::demandHeadersFor(nullptr), h);
  EXPECT_EQ(h->kind, KivString("header"));
  EXPECT_EQ(h->functions.size(), 15);
  EXPECT_EQ(h->folders.size(), 3);
  EXPECT_EQ(h->folders[2]->name, KivString("Table Actions"));
}

TEST_F(CatalogTest, ImportsOfferArraysOfTheTablesLength) {
  ASSERT_NE(csvTable("T", "a,b\n1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n13,14\n15,16\n17,18\n19,20\n"), nullptr);
  ASSERT_NE(csvTable("U", "a\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"), nullptr);
  // T has ten rows: r12 fails by length, while i10 has the right length but the wrong type for the
  // real import.
  run("r10 = Rarray(10)\nr12 = Rarray(12)\ni10 = Iarray(10)\n");
  const S_VATB* t = table("T");
  ASSERT_NE(t, nullptr);
  VekFuncSearch* c = VekFuncSearch::demandFor(t);
  ASSERT_NE(c, nullptr);
  // Only the 10-element real array; T's own columns are never offered
  // to it (U's, of another table, may be).
  EXPECT_EQ(words(c->importRarray), std::vector<std::string>{"r10"});
  EXPECT_FALSE(c->importRarray->flags & FuncDesc::UnavailableFlag);
  // rfind with position 0 matches only at the start of the word, so 0 would mean a column of T.
  for (const std::string& w : words(c->importIarray)) EXPECT_NE(w.rfind("T.", 0), 0u) << w;
  EXPECT_TRUE(words(c->importMol).empty());
  EXPECT_TRUE(c->importMol->flags & FuncDesc::UnavailableFlag);
  run("delete r10\n");
  c = VekFuncSearch::demandFor(t);
  EXPECT_TRUE(words(c->importRarray).empty());
  EXPECT_TRUE(c->importRarray->flags & FuncDesc::UnavailableFlag);
  EXPECT_EQ(c->findGlobalPreference(KivString("moltables")).words.size(), 0);
  // An unknown name yields a preference whose name is null, which tells it from a known one with
  // no words.
  EXPECT_TRUE(c->findGlobalPreference(KivString("nothing")).name.isNull());
}

TEST_F(CatalogTest, SmilesColumns) {
  run("s = {\"CCO\" \"c1ccccc1\"}\ni = Iarray(2)\n");
  EXPECT_TRUE(tf_isSmilesColumn(KivString("s")));
  EXPECT_FALSE(tf_isSmilesColumn(KivString("i")));
  EXPECT_FALSE(tf_isSmilesColumn(KivString("absent")));
  EXPECT_FALSE(tf_isSmilesColumn(KivString("")));
  // A null string must be accepted like an empty one and give false.
  EXPECT_FALSE(tf_isSmilesColumn(KivString()));
}

}  // namespace funccatalog_test
