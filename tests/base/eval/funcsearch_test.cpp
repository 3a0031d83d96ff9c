// Tests of the function registry: the message sink's limits before and
// after the first reset, keyword tables, function descriptions with their
// variants, inherited texts and call texts, and the registry's name index,
// folders and filters.
#include "base/eval/funcsearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivpointer.h"
#include "base/values/kivvariantvector.h"

namespace funcsearch_test {

// ---- FuncMessageIO ----

std::vector<std::string> received;
// The value 7 is arbitrary; it lets a test see that the sink passes the callback's own result
// back.
int collect(const char* text) {
  received.push_back(text);
  return 7;
}

// Supplies a sink whose error callback is recorded and whose current function is Log. The info and
// warn callbacks stay unset, which one test depends on. The function is declared before the sink,
// so it is destroyed after it and the sink's pointer does not outlive its target.
class FuncMessageIOTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The list is shared by the whole file, so texts from an earlier test must go first.
    received.clear();
    io.errorFn = collect;
    io.current = &f;
  }
  FuncDesc f{"Log"};
  FuncMessageIO io;
};

// Argument indices count from 0 but are shown from 1, so index 1 reads as argument 2. Without a
// current function the brackets stay empty.
TEST_F(FuncMessageIOTest, ArgShouldBeErrorNamesTheFunction) {
  EXPECT_TRUE(io.argShouldBeError(1, "not equal 1").isNull());
  ASSERT_EQ(1, io.messages.size());
  EXPECT_EQ(KivString("[Log]: argument 2 should be not equal 1 "
                      "[this error message will be only reported once]"),
            io.messages[0]);
  io.current = nullptr;
  io.error(0, "x");
  EXPECT_EQ(KivString("[]: x [this error message will be only reported once]"), io.messages[1]);
}

TEST_F(FuncMessageIOTest, BeforeTheFirstResetEveryErrorIsStoredUpToTheTotal) {
  EXPECT_TRUE(io.errorCounts.isNull());
  // Even numbers go to class 1 and odd ones to class 3. Texts e0 to e9 fill messages 0 to 9, e10
  // brings the total-limit text as message 10, and e11 is not stored.
  for (int i = 0; i < 12; ++i) io.error(i % 2 ? 3 : 1, "e" + itoa(i));
  ASSERT_EQ(11, io.messages.size());
  EXPECT_EQ(KivString("[Log]: e3"), io.messages[3]);  // class 3 unlimited, no suffix
  EXPECT_EQ(KivString("total error limit exceeded: more than 10 errors"), io.messages[10]);
  EXPECT_EQ(12u, received.size());  // the callback sees every text
  EXPECT_EQ("[Log]: e11", received[11]);
}

// Before the reset there are no counters; afterwards there is one for each of the classes 0 to 3.
// Classes 0, 1 and 2 each let one text through.
TEST_F(FuncMessageIOTest, AfterResetClassesZeroToTwoKeepTheirFirstError) {
  io.error(1, "old");
  io.resetErrorCounts();
  EXPECT_EQ(0, io.messages.size());
  ASSERT_EQ(4, io.errorCounts.size());
  io.error(1, "first");
  io.error(1, "second");
  io.error(2, "other class");
  io.error(0, "call");
  io.error(0, "call again");
  ASSERT_EQ(3, io.messages.size());
  EXPECT_EQ(KivString("[Log]: first [this error message will be only reported once]"),
            io.messages[0]);
  // The refused repeat is still counted, so the counter tells how often the error occurred, not
  // how often it was shown.
  EXPECT_EQ(2, io.errorCounts[1]);
  EXPECT_EQ(4u, received.size());  // "old", then only what passed the limits
}

TEST_F(FuncMessageIOTest, AfterResetClassThreeIsLimited) {
  io.resetErrorCounts();
  // Texts r1 to r10 fill messages 0 to 9. The eleventh goes to addError as the class-limit text,
  // which the callback receives, while the stored list gets the total-limit text in its place.
  for (int i = 1; i <= 12; ++i) io.error(3, "r" + itoa(i));
  // The total limit comes first: ten texts, then the total-limit text.
  ASSERT_EQ(11, io.messages.size());
  EXPECT_EQ(KivString("[Log]: r10"), io.messages[9]);
  EXPECT_EQ(KivString("total error limit exceeded: more than 10 errors"), io.messages[10]);
  EXPECT_EQ("limit exceeded for this class of errors: more than 11 errors", received[10]);
  EXPECT_EQ(11u, received.size());  // the twelfth is dropped before addError
}

// Called directly, addError knows only the total limit: m0 to m9 are stored, then one limit text.
// The callback still receives all twelve texts in their original wording.
TEST_F(FuncMessageIOTest, AddErrorLimits) {
  for (int i = 0; i < 12; ++i) io.addError("m" + itoa(i));
  ASSERT_EQ(11, io.messages.size());
  EXPECT_EQ(KivString("m9"), io.messages[9]);
  EXPECT_EQ(KivString("total error limit exceeded: more than 10 errors"), io.messages[10]);
  EXPECT_EQ(12u, received.size());
  EXPECT_EQ("m11", received[11]);
}

TEST_F(FuncMessageIOTest, InfoAndWarn) {
  // An unset callback is not an error; the call returns 0.
  EXPECT_EQ(0, io.info("x"));
  io.infoFn = collect;
  io.warnFn = collect;
  // A null string must reach the callback as an empty C text, because collect builds a std::string
  // from it and that needs a valid pointer.
  EXPECT_EQ(7, io.info(KivString()));
  EXPECT_EQ(7, io.warn("careful"));
  ASSERT_EQ(2u, received.size());
  EXPECT_EQ("", received[0]);
  EXPECT_EQ("careful", received[1]);
  EXPECT_EQ(0, io.messages.size());
}

// ---- LocalPreference ----

TEST(LocalPreference, FromStringCodes) {
  // A word without a number takes the code of the word before it plus one: left is 1, so right is
  // 2 and racemic 3.
  LocalPreference p("any=-1|left=1|right|racemic");
  ASSERT_EQ(4, p.words.size());
  const char* words[] = {"any", "left", "right", "racemic"};
  const int codes[] = {-1, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    int v = 99;
    EXPECT_TRUE(p.valueByName(words[i], &v));
    EXPECT_EQ(codes[i], v);
  }
  // Without any number the codes start at 0, so c gets 2.
  LocalPreference bare("a|b|c");
  int v = 99;
  EXPECT_TRUE(bare.valueByName("c", &v));
  EXPECT_EQ(2, v);
  // The empty word between two separators is kept and takes a code of its own, here 1.
  LocalPreference withEmpty("a||b");
  EXPECT_EQ(3, withEmpty.words.size());
  EXPECT_TRUE(withEmpty.valueByName("", &v));
  EXPECT_EQ(1, v);
  LocalPreference none;
  EXPECT_TRUE(none.fromString(KivString()));
  EXPECT_TRUE(none.words.isNull());
  // The text x is not a number, so parsing fails, but the words read before it stay in the list.
  EXPECT_FALSE(none.fromString("a=1|b=x|c"));
  EXPECT_EQ(KivString("a"), none.words[0]);
}

TEST(LocalPreference, LookupOfUnknownWordsAndSyntaxes) {
  LocalPreference p("unique=2|asis=1");
  int v = 42;
  EXPECT_FALSE(p.valueByName("Unique", &v));  // exact bytes
  // A failed lookup leaves the output as it was, so callers can preset a default.
  EXPECT_EQ(42, v);
  EXPECT_TRUE(p.syntaxByName("nothing").isNull());
  EXPECT_EQ(KivString("asis"), p.syntaxByName("asis"));
  // Syntaxes belong to words by position, so the first one is for unique. A word without a syntax
  // stands for itself, as asis does above.
  p.syntaxes.append(KivString("U"));
  EXPECT_EQ(KivString("U"), p.syntaxByName("unique"));
  // The output pointer may be null when only the existence of the word matters.
  EXPECT_TRUE(p.valueByName("unique", nullptr));
}

TEST(LocalPreference, ClearWordsKeepsTheName) {
  LocalPreference p("a|b");
  p.name = "patterntables";
  p.syntaxes.append("A");
  // Holds a second reference to the word list, to show that clearing detaches instead of emptying
  // the shared data.
  KivStringVector shared = p.words;
  p.clearWords();
  EXPECT_EQ(KivString("patterntables"), p.name);
  EXPECT_EQ(0, p.words.size());
  EXPECT_FALSE(p.words.isNull());
  EXPECT_EQ(0, p.syntaxes.size());
  EXPECT_EQ(0, p.values.size());
  EXPECT_EQ(2, shared.size());  // a shared list was detached, not emptied
  EXPECT_EQ(KivString("b"), shared[1]);
  LocalPreference empty;
  empty.clearWords();
  // Clearing makes the word list empty but not null, while the values that were never filled
  // remain null.
  EXPECT_FALSE(empty.words.isNull());
  EXPECT_TRUE(empty.values.isNull());
}

// ---- FuncDesc ----

KivVariant returnsOne(const KivVariantVector&, FuncMessageIO&) { return KivVariant(1); }

TEST(FuncDesc, SetSignatureStoresTextsAlsoOnFailure) {
  FuncDesc f("Substr");
  EXPECT_FALSE(f.hasSignature);
  EXPECT_EQ(0, f.nofSignatures());
  EXPECT_TRUE(f.setSignature("(s:IDname='ID', i:start=1)->S", "substr(%1)", "alt"));
  EXPECT_TRUE(f.hasSignature);
  EXPECT_EQ(2, f.signature.nofArgs());
  EXPECT_EQ(KivString("alt"), f.extraText);
  // The signature text has no closing bracket and is refused, yet both other texts are replaced. A
  // caller that needs the old ones after a failure must keep them itself.
  EXPECT_FALSE(f.setSignature("(s", "x", "y"));
  EXPECT_EQ(KivString("x"), f.syntax);
  EXPECT_EQ(KivString("y"), f.extraText);
}

TEST(FuncDesc, SetEvalFuncSetsAndClearsTheFlag) {
  FuncDesc f("F");
  // Bit 4 stands for a flag that is unrelated to the evaluator. Setting a function gives 4 + 1 =
  // 5, and passing null takes only the 1 away again.
  f.flags = 4;
  ASSERT_TRUE(f.setEvalFunc("(r)->r", returnsOne));
  EXPECT_EQ(5, f.flags);
  EXPECT_TRUE(f.isEvalFunc());
  ASSERT_TRUE(f.setEvalFunc("(r)->r", nullptr));
  EXPECT_EQ(4, f.flags);
  f.syntax = "kept";
  f.setEvalFunc("(r)->r", returnsOne);
  // A signature that cannot be parsed keeps the flag and the function set before it, but the
  // syntax text is emptied all the same.
  EXPECT_FALSE(f.setEvalFunc("no arrow", nullptr));
  EXPECT_EQ(5, f.flags);  // unchanged by the failure
  EXPECT_EQ(returnsOne, f.evalFn);
  EXPECT_TRUE(f.syntax.isEmpty());
}

TEST(FuncDesc, PositionalSettersGrowWithEmptyEntries) {
  FuncDesc f("F");
  LocalPreference words("a|b");
  // Setting position 2 of an empty list makes three entries, the first two with null contents.
  f.setLocalWords(2, words);
  ASSERT_EQ(3, f.localWords.size());
  EXPECT_TRUE(f.localWords[0].words.isNull());
  EXPECT_TRUE(f.localWords[1].name.isNull());
  // Equal data pointers show that the words were shared and not copied one by one.
  EXPECT_EQ(words.words.data(), f.localWords[2].words.data());  // shared payloads
  KivStringVector values;
  values.append("*");
  f.setDefaults(1, values);
  ASSERT_EQ(2, f.suggestedValues.size());
  EXPECT_TRUE(f.suggestedValues[0].isNull());
  EXPECT_EQ(KivString("*"), f.suggestedValues[1][0]);
  // Setting a lower position must not shorten the list.
  f.setDefaults(0, values);
  EXPECT_EQ(2, f.suggestedValues.size());

  GVector<LocalPreference> all(1);
  f.setLocalWords(all);
  // The form without a position replaces the whole list, again by sharing its data.
  EXPECT_EQ(all.data(), f.localWords.data());
  GVector<KivStringVector> lists(4);
  f.setDefaults(lists);
  EXPECT_EQ(lists.data(), f.suggestedValues.data());
}

// A variant's own name, syntax and flags stay empty, and the lookups fall back on the parent. Code
// that reads the fields directly therefore misses the inherited values.
TEST(FuncDesc, TemplatesInheritFromTheirParent) {
  FuncDesc f("Ceil");
  f.setSqlSyntax("CEIL(%1)", false);
  f.setSpecial("ceil %1", "Ceil");
  EXPECT_EQ(KivString("Ceil"), f.specialText);
  f.flags = FuncDesc::EvalFuncFlag;
  f.evalFn = returnsOne;
  f.arg0Filter = nullptr;
  FuncDesc* t = f.newTemplate();
  ASSERT_EQ(1, f.alternatives.size());
  EXPECT_EQ(t, f.alternatives[0]);
  EXPECT_EQ(&f, t->parent);
  EXPECT_TRUE(t->name.isNull());
  EXPECT_TRUE(t->syntax.isEmpty());
  EXPECT_EQ(KivString("CEIL(%1)"), t->syntaxSql());
  EXPECT_EQ(KivString("ceil %1"), t->syntaxShow());
  EXPECT_TRUE(t->isEvalFunc());
  EXPECT_EQ(returnsOne, t->findEvalFn());
  EXPECT_EQ(0, t->flags);
  // The fallback climbs more than one level: neither this variant nor its parent has an SQL text
  // of its own.
  FuncDesc* deeper = t->newTemplate();
  EXPECT_EQ(KivString("CEIL(%1)"), deeper->syntaxSql());
}

// Both calls succeed whatever the second argument is, and the later text replaces the earlier one.
TEST(FuncDesc, SetSqlSyntaxIgnoresTheCheckFlag) {
  FuncDesc f("F");
  EXPECT_TRUE(f.setSqlSyntax("A(%1)", true));
  EXPECT_TRUE(f.setSqlSyntax("B(%1)", false));
  EXPECT_EQ(KivString("B(%1)"), f.sqlSyntax);
  EXPECT_EQ(KivString("B(%1)"), f.syntaxSql());
  FuncDesc none("G");
  EXPECT_TRUE(none.syntaxSql().isNull());
}

TEST(FuncDesc, SignatureNumbersAndFilters) {
  FuncDesc f("F");
  FuncDesc* a = f.newTemplate();
  ASSERT_TRUE(a->setSignature("(s)->s", "", ""));
  // Numbering skips a function's own signature while it is unset, so the variant's signature is
  // number 0 here.
  EXPECT_EQ(1, f.nofSignatures());  // the own signature is absent
  EXPECT_EQ(&a->signature, f.firstSignature());
  ASSERT_TRUE(f.setSignature("(r i)->r", "", ""));
  FuncDesc* b = f.newTemplate();
  ASSERT_TRUE(b->setSignature("(R)->R", "", ""));
  // Once set, the own signature takes number 0 and the variants follow in the order they were
  // made. An index or bit set taken before that point no longer fits.
  ASSERT_EQ(3, f.nofSignatures());
  EXPECT_EQ(&f.signature, f.signatureAt(0));
  EXPECT_EQ(&b->signature, f.signatureAt(2));
  EXPECT_EQ(nullptr, f.signatureAt(3));

  KivBitSet all(3, 1);
  EXPECT_EQ(KivString("rs*"), f.allowedForArg(0, all).toString());
  // A real value suits the r of signature 0 and the R of signature 2, but not the string argument
  // of signature 1.
  KivBitSet reals = f.filterSignByArg(all, 0, TypeDesc("r", -1));
  EXPECT_TRUE(reals[0]);
  EXPECT_FALSE(reals[1]);
  EXPECT_TRUE(reals[2]);
  KivBitSet second = f.filterSignByArg(all, 1, TypeDesc("i", -1));
  EXPECT_EQ(1, second.weight());  // only signature 0 has a second argument
  FuncDesc bare("G");
  KivBitSet some(2, 1);
  // A function without signatures has nothing to filter by, so the given bits come back unchanged.
  EXPECT_EQ(2, bare.filterSignByArg(some, 0, TypeDesc("r", -1)).weight());
}

TEST(FuncDesc, CheckSignatureMatchCountsOnly) {
  FuncDesc f("Nof_Atoms");
  ASSERT_TRUE(f.setSignature("(x s:atom='*')->i", "", ""));
  KivString message;
  // One argument is enough because atom has a default. Five pass as well, so surplus arguments are
  // not refused.
  EXPECT_TRUE(f.checkSignatureMatch(KivVariantVector(1), &message));
  EXPECT_TRUE(f.checkSignatureMatch(KivVariantVector(5), &message));
  EXPECT_TRUE(message.isNull());
  EXPECT_FALSE(f.checkSignatureMatch(KivVariantVector(0), &message));
  // The number in the message counts all declared arguments, including the one with a default.
  EXPECT_EQ(KivString("2 arguments required"), message);
  // The message pointer is optional, and a null argument list is refused like an empty one.
  EXPECT_FALSE(f.checkSignatureMatch(KivVariantVector(), nullptr));
}

TEST(FuncDesc, CallTexts) {
  FuncDesc atoms("Nof_Atoms");
  ASSERT_TRUE(atoms.setSignature("(x s:atom='*')->i", "", ""));
  // With the first parameter true, a named argument is written as name=%n and an unnamed one as %n
  // alone. The other parameters are the separator and the opening and closing texts.
  EXPECT_EQ(KivString("Nof_Atoms(%1,atom=%2)"), atoms.stdCall(true, ",", "(", ")"));
  EXPECT_EQ(KivString("Nof_Atoms %1 %2"), atoms.stdCall(false, " ", " ", ""));
  EXPECT_EQ(KivString("Nof_Atoms(%1,atom=%2)"), atoms.syntaxShow());
  EXPECT_TRUE(atoms.syntaxShow(true).isNull());
  FuncDesc yes("yes");
  ASSERT_TRUE(yes.setSignature("()->l", "", ""));
  // An empty argument list still gives brackets, whereas a function with no signature gives its
  // bare name.
  EXPECT_EQ(KivString("yes()"), yes.stdCall(true, ",", "(", ")"));
  FuncDesc bare("bare");
  EXPECT_EQ(KivString("bare"), bare.stdCall(true, ",", "(", ")"));
  // A variant is called by its parent's name, with its own arguments.
  FuncDesc* t = atoms.newTemplate();
  ASSERT_TRUE(t->setSignature("(x)->i", "", ""));
  EXPECT_EQ(KivString("Nof_Atoms(%1)"), t->syntaxShow());
}

TEST(FuncDesc, StdAlnumName) {
  // The first letter is lowered, a run of spaces becomes one underscore, and other characters such
  // as hyphens and brackets are dropped. Underscores already in the name stay.
  const char* cases[][2] = {
      {"Max Ring-Size", "max_RingSize"},
      {"Nof_Atoms", "nof_Atoms"},
      {"a   b", "a_b"},
      {"(x)", "x"},
      {"", ""},
  };
  // The input is added to the failure text, since the loop hides which case went wrong.
  for (auto& c : cases) EXPECT_EQ(KivString(c[1]), FuncDesc(c[0]).stdAlnumName()) << c[0];
}

// Stands in for a registry with global word lists. It gives a syntax only to the first of its two
// words, so both the syntax and the fallback to the word itself can be tested.
class GlobalWords : public FuncSearch {
public:
  LocalPreference findGlobalPreference(const KivString& name) const override {
    LocalPreference p("first|second");
    p.syntaxes.append("FIRST_" + name);
    return p;
  }
};

TEST(FuncDesc, PreferenceAsSyntaxAndDefaultsToCall) {
  GlobalWords registry;
  FuncDesc f("Count");
  ASSERT_TRUE(f.setSignature("(x w:mode=first s:label='a' i:n=3)->i", "", ""));
  // This default contains a quote character, which the two quoting styles below have to treat
  // differently.
  f.signature.defaults.setAt(2, "it's");
  LocalPreference global;
  global.name = "modes";
  // The local entry has a name but no words, so the lookup goes on to the registry under the name
  // modes.
  f.setLocalWords(1, global);
  EXPECT_EQ(KivString("FIRST_modes"), f.preferenceAsSyntax(registry, 1, "first"));
  EXPECT_EQ(KivString("second"), f.preferenceAsSyntax(registry, 1, "second"));

  KivStringVector args;
  args.append("%1");
  // Filling starts at argument 1 and appends the defaults of arguments 1, 2 and 3 to the one
  // already given, which makes four.
  ASSERT_TRUE(f.addDefaultsToSyntaxCall(registry, args, 1));
  ASSERT_EQ(4, args.size());
  EXPECT_EQ(KivString("%1"), args[0]);
  EXPECT_EQ(KivString("FIRST_modes"), args[1]);
  EXPECT_EQ(KivString("\"it's\""), args[2]);
  EXPECT_EQ(KivString("3"), args[3]);
  KivStringVector fromStart;
  EXPECT_FALSE(f.addDefaultsToSyntaxCall(registry, fromStart, 0));  // x has no default

  // An evaluator function takes its words in single quotes.
  f.flags |= FuncDesc::EvalFuncFlag;
  EXPECT_EQ(KivString("'first'"), f.preferenceAsSyntax(registry, 1, "first"));
  KivStringVector evalArgs;
  ASSERT_TRUE(f.addDefaultsToSyntaxCall(registry, evalArgs, 1));
  // Inside single quotes the quote is doubled, while the double-quoted form above leaves it alone.
  EXPECT_EQ(KivString("'it''s'"), evalArgs[2]);
}

TEST(FuncDesc, SetEvalFuncSignatureVectorises) {
  FuncDesc f("Sum");
  ASSERT_TRUE(f.setSignature("(r)->r", "", ""));
  // Without an arrow and a result the text is refused, and the signature set before remains.
  EXPECT_FALSE(setEvalFuncSignature(&f, "(r* s)"));
  EXPECT_EQ(KivString("(r)->r"), f.signature.toString());
  ASSERT_TRUE(setEvalFuncSignature(&f, "(r s:sep=',')->r"));
  // The first argument becomes an array and the result an array too; the separator argument keeps
  // its scalar type and its default.
  EXPECT_EQ(KivString("(r* s:sep=',')->R"), f.signature.toString());
  EXPECT_FALSE(setEvalFuncSignature(nullptr, "()->r"));
}

// ---- FuncSearch ----

TEST(FuncSearch, RepeatedNamesKeepTheFirstIndex) {
  FuncSearch r;
  EXPECT_TRUE(r.modified);
  EXPECT_EQ(0, r.refCount);
  int folder = r.addFolder(new FuncFolder(nullptr, "all", "", ""));
  EXPECT_EQ(KivString("all"), r.folders[folder]->name);  // empty display name
  // Reset by hand, so that the next check proves addFunc sets it again.
  r.modified = false;
  FuncDesc* first = new FuncDesc("Copy");
  FuncDesc* second = new FuncDesc("Copy");
  EXPECT_EQ(0, r.addFunc(first));
  EXPECT_TRUE(r.modified);
  EXPECT_EQ(1, r.addFunc(second));
  r.insertFuncIntoFolder(0, folder);
  r.insertFuncIntoFolder(1, folder);
  // Both functions are registered and reachable by index, but the name leads to the first one. The
  // match is by exact case, as the lookup of copy shows.
  EXPECT_EQ(first, r.funcByName("Copy"));
  ASSERT_EQ(2, r.folders[folder]->functions.size());
  EXPECT_EQ(1, r.folders[folder]->functions[1]);
  EXPECT_EQ(folder, second->folders[0]);
  EXPECT_EQ(nullptr, r.funcByName("copy"));
  EXPECT_EQ(nullptr, r.funcByName(KivString()));
  // The null name and the empty name are different keys.
  r.addFunc(new FuncDesc(KivString("")));
  EXPECT_EQ(nullptr, r.funcByName(KivString()));
  EXPECT_EQ(r.functions[2], r.funcByName(""));
  // A null function gets no index and is not added.
  EXPECT_EQ(-1, r.addFunc(nullptr));
}

TEST(FuncSearch, InsertIntoFolderListsRepeats) {
  FuncSearch r;
  r.addFolder(new FuncFolder(nullptr, "a", "Math", ""));
  r.addFolder(new FuncFolder(nullptr, "b", "String", ""));
  int f = r.addFunc(new FuncDesc("F"));
  r.insertFuncIntoFolder(f, 0);
  // Inserting twice is not filtered out: the folder and the function each record the link again,
  // so the folder's name is listed twice.
  r.insertFuncIntoFolder(f, 0);
  r.insertFuncIntoFolder(f, 1);
  EXPECT_EQ(2, r.folders[0]->functions.size());
  EXPECT_EQ(KivString("Math,Math,String"), r.listFoldersContaining(r.functions[f]));
  // Indices that do not exist are not written.
  r.insertFuncIntoFolder(f, 5);
  r.insertFuncIntoFolder(9, 0);
  // Neither side of the link was changed by the two bad indices: three folders from the valid
  // calls and two functions in the first folder.
  EXPECT_EQ(3, r.functions[f]->folders.size());
  EXPECT_EQ(2, r.folders[0]->functions.size());
  FuncDesc loose("G");
  EXPECT_TRUE(r.listFoldersContaining(&loose).isNull());
  EXPECT_TRUE(r.listFoldersContaining(nullptr).isNull());
}

// A tree: root(0) > a(1) > a1(2), then b(3); and another root(4).
class FolderTree : public ::testing::Test {
protected:
  void SetUp() override {
    FuncFolder* root = new FuncFolder(nullptr, "root", "All", "");
    r.addFolder(root);
    FuncFolder* a = new FuncFolder(root, "a", "A", "");
    r.addFolder(a);
    r.addFolder(new FuncFolder(a, "a1", "A1", ""));
    r.addFolder(new FuncFolder(root, "b", "B", ""));
    r.addFolder(new FuncFolder(nullptr, "other", "Other", ""));
    // Entry i is the folder of function f<i>. The root has none of its own, and its subtree holds
    // 2 + 1 + 3 = 6 of the nine functions.
    const int folderOf[] = {1, 1, 2, 3, 3, 3, 4, 4, 4};
    for (int i = 0; i < 9; ++i) {
      int f = r.addFunc(new FuncDesc("f" + itoa(i)));
      r.insertFuncIntoFolder(f, folderOf[i]);
    }
  }
  FuncSearch r;
};

TEST_F(FolderTree, FolderLength) {
  // The length counts the folder itself with all folders below it, here root, a, a1 and b. An
  // index that does not exist gives 0.
  EXPECT_EQ(4, r.folderLength(0));
  EXPECT_EQ(2, r.folderLength(1));
  EXPECT_EQ(1, r.folderLength(2));
  EXPECT_EQ(1, r.folderLength(3));
  EXPECT_EQ(1, r.folderLength(4));
  EXPECT_EQ(0, r.folderLength(9));
  EXPECT_EQ(2, r.folders[2]->depth());
}

TEST_F(FolderTree, FilterByFolderCachesOnlyLargeSubtrees) {
  KivBitSet all(9, 1);
  KivBitSet underRoot = r.filterFuncsByFolderRecurrent(all, 0);
  EXPECT_EQ(6, underRoot.weight());
  EXPECT_FALSE(underRoot[6]);
  // The filter call brings the registry's derived data up to date and clears the mark that the
  // insertions had set.
  EXPECT_FALSE(r.modified);
  EXPECT_EQ(6, r.folders[0]->subtreeCache.weight());  // 6 > 9 / 3
  KivBitSet underA = r.filterFuncsByFolderRecurrent(all, 1);
  EXPECT_EQ(3, underA.weight());
  EXPECT_TRUE(r.folders[1]->subtreeCache.isNull());  // 3 is not above 9 / 3
  // A later registration drops the caches.
  int f = r.addFunc(new FuncDesc("late"));
  // The function goes into a1, two levels below the root. A stale cache would still answer 6 for
  // the root instead of 7.
  r.insertFuncIntoFolder(f, 2);
  KivBitSet all10(10, 1);
  EXPECT_EQ(7, r.filterFuncsByFolderRecurrent(all10, 0).weight());
  // Function 0 lies under the root and function 8 in the other tree, so one bit remains. This
  // shows that a cached subtree is still combined with the given set.
  KivBitSet few(10);
  few.setBit(0);
  few.setBit(8);
  EXPECT_EQ(1, r.filterFuncsByFolderRecurrent(few, 0).weight());
  EXPECT_EQ(3, r.folders[3]->countFunc(KivBitSet(10, 1)));
}

// Refuses every column but x, so the tests can tell whether the filter was asked at all.
bool onlyColumnX(const KivString& text) { return text == "x"; }

TEST(FuncSearch, FiltersByResultFirstArgumentAndSyntax) {
  FuncSearch r;
  FuncDesc* real = new FuncDesc("Real");
  real->setSignature("(R)->r", "", "");
  FuncDesc* text = new FuncDesc("Text");
  text->setSignature("(s)->s", "", "");
  text->sqlSyntax = "TEXT(%1)";
  FuncDesc* filtered = new FuncDesc("Filtered");
  filtered->setSignature("(R i)->r", "", "");
  filtered->arg0Filter = onlyColumnX;
  filtered->flags = FuncDesc::NoSyntaxFlag;
  FuncDesc* hidden = new FuncDesc("Hidden");
  hidden->flags = FuncDesc::UnavailableFlag;
  hidden->sqlSyntax = "H()";
  FuncDesc* variant = new FuncDesc("Variant");
  variant->sqlSyntax = "V(%1)";
  // The parent has no signature of its own, so the filters can match this function only through
  // its variant.
  FuncDesc* t = variant->newTemplate();
  t->setSignature("(1R)->i", "", "");
  for (FuncDesc* f : {real, text, filtered, hidden, variant}) r.addFunc(f);
  // Bits follow the order of registration: Real 0, Text 1, Filtered 2, Hidden 3, Variant 4.
  KivBitSet all(5, 1);

  KivBitSet reals = r.filterByReturnType(all, TypeDesc("r", -1));
  EXPECT_TRUE(reals[0]);
  EXPECT_FALSE(reals[1]);
  EXPECT_TRUE(reals[2]);
  EXPECT_FALSE(reals[3]);  // no signature at all
  EXPECT_FALSE(reals[4]);
  EXPECT_TRUE(r.filterByReturnType(all, TypeDesc("i", -1))[4]);  // through the variant

  KivBitSet single = r.filterFuncsByArg0(all, TypeDesc("r", -1), "y");
  EXPECT_TRUE(single[0]);
  EXPECT_TRUE(single[2]);  // no array: the filter is not asked
  EXPECT_FALSE(single[4]);  // array-only argument
  KivBitSet arrays = r.filterFuncsByArg0(all, TypeDesc("1R", -1), "y");
  EXPECT_TRUE(arrays[0]);
  EXPECT_FALSE(arrays[2]);  // the filter refuses column y
  EXPECT_TRUE(arrays[4]);
  EXPECT_TRUE(r.filterFuncsByArg0(all, TypeDesc("1R", -1), "x")[2]);

  KivBitSet withSyntax = r.funcsWithSyntax();
  // Real, Text and Variant remain; the other two are excluded by their flags.
  EXPECT_EQ(3, withSyntax.weight());
  EXPECT_FALSE(withSyntax[2]);
  EXPECT_FALSE(withSyntax[3]);
  KivBitSet sql = r.funcsWithSqlSyntax();
  // Hidden has an SQL text too, but its unavailable flag keeps it out.
  EXPECT_EQ(2, sql.weight());
  EXPECT_TRUE(sql[1]);
  EXPECT_TRUE(sql[4]);
}

TEST(FuncSearch, HeldByCountedPointer) {
  // The registry deletes its functions and folders, and through them the
  // variants; the sanitizer build checks that nothing leaks.
  URefPointer<FuncSearch> held(new FuncSearch);
  FuncDesc* f = new FuncDesc("F");
  // Two nested levels make the deletion go through a variant of a variant.
  f->newTemplate()->newTemplate();
  held->addFunc(f);
  held->addFolder(new FuncFolder(nullptr, "r", "R", ""));
  URefPointer<FuncSearch> other(held);
  // The count starts at 0 in a new registry, so two pointers make it 2.
  EXPECT_EQ(2, held->refCount);
}

}  // namespace funcsearch_test
