// Tests of the spell-check dictionary: trie shape, lookup levels, removal,
// pattern search, suggestions, and word-list files in a temporary folder.
#include "base/io/spellcheck.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "tests/base/io/testengine.h"
#include "testtmpdir.h"

namespace spellcheck_test {

using namespace SpellCheck_sp;

// The engine's home directory as the process-wide dictionary sees it.
static std::string& g_home = testengine::homeDirectory;

// Puts a comma before every entry but the first, so an empty list gives an empty string and a
// single comparison checks both content and order.
std::string joined(const KivStringVector& v) {
  std::string s;
  for (int i = 0; i < v.size(); ++i) s += std::string(i ? "," : "") + v[i].c_str();
  return s;
}

// A dictionary holding apple and apply.
struct Apples : DictionaryDAWG {
  // The two words share the path appl and part only at the last letter, which gives the tests a
  // pair of siblings to work on.
  Apples() {
    insertWord("apple");
    insertWord("apply");
  }
};

TEST(SpellCheck, InsertBuildsSharedPrefixWithSiblings) {
  Apples d;
  EXPECT_EQ(d.wordCount(), 2);
  d.insertWord("apple");
  // A repeated word and a null pointer are both ignored, so the count stays at 2.
  d.insertWord(nullptr);
  EXPECT_EQ(d.wordCount(), 2);
  KivStringVector out;
  EXPECT_EQ(d.patternMatchWord("appl?", out), 2);
  EXPECT_EQ(joined(out), "apple,apply");  // insertion order of the siblings
}

// Level 0 is an exact match, 1 a capitalised form of a lower-case entry, 2 a match that differs in
// case in some other way, and 3 no match. Only 0 and 1 are accepted: Paris passes for paris, but
// paris does not pass for Paris. A mere prefix such as pari is level 3.
TEST(SpellCheck, LookupLevels) {
  DictionaryDAWG lower;
  lower.insertWord("paris");
  DictionaryDAWG upper;
  upper.insertWord("Paris");
  DictionaryDAWG empty;
  struct Case { DictionaryDAWG* d; const char* word; int level; bool accepted; } cases[] = {
      {&lower, "paris", 0, true},  {&lower, "Paris", 1, true},  {&lower, "pARIS", 2, false},
      {&lower, "parish", 3, false}, {&lower, "pari", 3, false}, {&upper, "paris", 2, false},
      {&upper, "Paris", 0, true},   {&empty, "paris", 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.d->isWordListed(c.word), c.level) << c.word;
    WordMatch m = WordNoContinuation;
    EXPECT_EQ(checkWord(c.d, KivString(c.word), &m), c.accepted) << c.word;
    EXPECT_EQ(m, c.level) << c.word;
  }
  EXPECT_EQ(lower.isWordListed(nullptr), 4);
  // A missing dictionary accepts nothing, and the pointer for the level may be null.
  EXPECT_FALSE(checkWord(nullptr, KivString("paris"), nullptr));
}

// The capital B leads to Bx first, where the second letter o fails. The lookup must then go back
// and try the lower-case b, which finds bonn at level 1.
TEST(SpellCheck, UpperCaseEntryFallsBackToLowerSibling) {
  DictionaryDAWG d;
  d.insertWord("Bx");
  d.insertWord("bonn");
  EXPECT_EQ(d.isWordListed("Bonn"), 1);
}

TEST(SpellCheck, RemoveWordKeepsOthers) {
  Apples d;
  // Removal needs the exact spelling and a complete word: neither the capitalised form nor the
  // bare prefix removes anything.
  EXPECT_FALSE(d.removeWord("Apple"));
  EXPECT_FALSE(d.removeWord("appl"));
  EXPECT_TRUE(d.removeWord("apple"));
  EXPECT_EQ(d.isWordListed("apple"), 3);
  EXPECT_EQ(d.wordCount(), 1);
  EXPECT_EQ(d.isWordListed("apply"), 0);
  // Removing the same word twice fails the second time, and the count is not lowered again.
  EXPECT_FALSE(d.removeWord("apple"));
  DictionaryDAWG empty;
  EXPECT_FALSE(empty.removeWord("apple"));
}

TEST(SpellCheck, RemovedWordCanBeInsertedAgain) {
  Apples d;
  ASSERT_TRUE(d.removeWord("apple"));
  KivStringVector out;
  EXPECT_EQ(d.patternMatchWord("appl?", out), 1);  // the removed end node is skipped
  EXPECT_EQ(joined(out), "apply");
  d.insertWord("apple");
  EXPECT_EQ(d.isWordListed("apple"), 0);
  EXPECT_EQ(d.wordCount(), 2);
  // A word that runs onto the removed end node has no continuation.
  DictionaryDAWG r;
  r.insertWord("ab");
  ASSERT_TRUE(r.removeWord("ab"));
  // The byte FF meets the place where the end node of ab was, so the answer is 4 rather than the 3
  // of an ordinary miss; checkWord refuses it too.
  EXPECT_EQ(r.isWordListed("ab\xff"), 4);
  EXPECT_FALSE(checkWord(&r, KivString("ab\xff"), nullptr));
}

TEST(SpellCheck, PatternMatch) {
  Apples d;
  KivStringVector out;
  // Left in the list on purpose: a search must empty its output first, or stale would show up in
  // the result.
  out.append(KivString("stale"));
  EXPECT_EQ(d.patternMatchWord("app?e", out), 1);
  EXPECT_EQ(joined(out), "apple");
  // Letters match regardless of case, and the result carries the spelling stored in the
  // dictionary.
  EXPECT_EQ(d.patternMatchWord("AP?LY", out), 1);
  EXPECT_EQ(joined(out), "apply");
  // A pattern must cover a word in full: app is too short and apple? one letter too long.
  EXPECT_EQ(d.patternMatchWord("app", out), 0);
  EXPECT_EQ(d.patternMatchWord("apple?", out), 0);
  EXPECT_EQ(d.patternMatchWord("appl", out), 0);  // "?" never matches an end node
  EXPECT_EQ(d.patternMatchWord("?????", out), 2);
  EXPECT_EQ(joined(out), "apple,apply");
  EXPECT_EQ(d.patternMatchWord(nullptr, out), 0);
  DictionaryDAWG empty;
  // The output is emptied even if the dictionary has no words to search.
  out.append(KivString("stale"));
  EXPECT_EQ(empty.patternMatchWord("?", out), 0);
  EXPECT_EQ(out.size(), 0);
}

TEST(SpellCheck, SuggestionsByOneEdit) {
  Apples d;
  // With both spellings stored, an insertion or substitution yields both, while a deletion or
  // transposition yields only the lower-case form. Results are sorted by byte value, which puts
  // the capital A first.
  d.insertWord("Apple");
  struct Case { const char* word; bool caseOnly; const char* expected; } cases[] = {
      {"aple", false, "Apple,apple"},      // insertion
      {"appke", false, "Apple,apple"},     // substitution
      {"applle", false, "apple"},          // deletion, added as written
      {"paple", false, "apple"},           // transposition
      {"zpplx", false, ""},                // two edits away
      {"APPLY", true, "apply"},            // case only
      {"aple", true, ""},
  };
  for (const Case& c : cases) {
    KivStringVector out;
    // With caseOnly set, only words that differ in case are offered, so APPLY finds apply but aple
    // finds nothing.
    int n = d.suggestions(c.word, out, c.caseOnly);
    EXPECT_EQ(n, out.size()) << c.word;
    EXPECT_EQ(joined(out), c.expected) << c.word;
  }
}

TEST(SpellCheck, SuggestionsOfListedWordOnlyTidyOut) {
  Apples d;
  KivStringVector out;
  out.append(KivString("b"));
  out.append(KivString("a"));
  out.append(KivString("b"));
  // A listed word needs no suggestions, but the entries already in the list are still sorted and
  // freed of duplicates: b, a, b becomes a, b, and the result is 2.
  EXPECT_EQ(d.suggestions("apple", out, false), 2);
  EXPECT_EQ(joined(out), "a,b");
  DictionaryDAWG empty;
  // An empty dictionary returns 0 and leaves the output alone, so here the result differs from the
  // list's size of 2.
  EXPECT_EQ(empty.suggestions("x", out, false), 0);
  EXPECT_EQ(out.size(), 2);
}

class SpellCheckFiles : public testtmpdir::TmpDirTest {
protected:
  SpellCheckFiles() : TmpDirTest("spellcheck") {}
};

// The last word of a file without a final newline is kept.
TEST_F(SpellCheckFiles, LoadKeepsUnterminatedLastLine) {
  writeFile("words.txt", "alpha\nbeta\ngamma");
  DictionaryDAWG d;
  // Loading adds to what is already there: delta plus three words from the file make 4.
  d.insertWord("delta");
  EXPECT_TRUE(d.loadFromFile(KivString(path("words.txt").c_str())));
  EXPECT_EQ(d.wordCount(), 4);
  EXPECT_EQ(d.isWordListed("gamma"), 0);
  EXPECT_EQ(d.isWordListed("delta"), 0);
  EXPECT_FALSE(d.loadFromFile(KivString(path("missing.txt").c_str())));
  // Saving reports false and leaves no file behind.
  EXPECT_FALSE(d.saveIntoFile(KivString(path("out.txt").c_str())));
  EXPECT_EQ(readFile("out.txt"), "<missing>");
}

// A final newline ends the last word and does not start another, so both forms of one and two
// count 2. An empty file loads successfully with no words, and repeated lines count once.
TEST_F(SpellCheckFiles, LoadReadsEveryLine) {
  struct Case { const char* bytes; int count; const char* listed; } cases[] = {
      {"one\ntwo\n", 2, "two"},
      {"one\ntwo", 2, "two"},
      {"solo", 1, "solo"},
      {"", 0, nullptr},
      {"a\n\nb\n", 3, "b"},   // the empty line is a word too
      {"x\nx\nx", 1, "x"},
  };
  for (const Case& c : cases) {
    writeFile("list.txt", c.bytes);
    DictionaryDAWG d;
    EXPECT_TRUE(d.loadFromFile(KivString(path("list.txt").c_str()))) << c.bytes;
    EXPECT_EQ(d.wordCount(), c.count) << c.bytes;
    // The empty file has no word to look up, which its row marks with a null pointer.
    if (c.listed) {
      EXPECT_EQ(d.isWordListed(c.listed), 0) << c.bytes;
    }
  }
}

TEST_F(SpellCheckFiles, InstanceReadsHomeWordList) {
  g_home = dir_;
  // The order of these steps matters. A missing or empty list gives null and must not stick, so
  // the next call tries again; once a list has loaded, the same dictionary is returned from then
  // on.
  EXPECT_EQ(DictionaryDAWG::instance(), nullptr);  // missing
  writeFile("wspell.dat", "");
  EXPECT_EQ(DictionaryDAWG::instance(), nullptr);  // empty
  writeFile("wspell.dat", "first\nsecond");
  DictionaryDAWG* d = DictionaryDAWG::instance();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->wordCount(), 2);
  EXPECT_EQ(d->isWordListed("second"), 0);
  EXPECT_EQ(DictionaryDAWG::instance(), d);
  // The home directory is shared by the whole process, so it is reset before the temporary folder
  // goes out of use.
  g_home.clear();
}

}  // namespace spellcheck_test
