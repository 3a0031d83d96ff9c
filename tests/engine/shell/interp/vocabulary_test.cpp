// Tests of the vocabulary tables (keyword, function, control, operator and
// energy-term codes) and of the split of the keywords into classes.
#include "engine/shell/interp/vocabulary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace vocabulary_test {

// Pins the numeric codes of the word tables, where a word's code is its index, and then the way
// itcmpt cuts the keyword table into classes. The plain tests read the static tables directly. The
// fixture tests use a started shell, point sh->commandWords at a changed word list through
// itcmptOver, and read the class starts back as indexes with at(). The tables end with an empty
// text, which countWords below relies on to find their length.
template <int N>
int countWords(const char* const (&table)[N]) {
  int n = 0;
  while (n < N && table[n] && table[n][0]) ++n;
  return n;
}

TEST(Vocabulary, TablesHaveTheirLengthsAndEndWithAnEmptyText) {
  // Counting stops at the first null or empty entry, so a gap inside the table would give a
  // smaller number than 322.
  EXPECT_EQ(countWords(commands_), 322);
  EXPECT_STREQ(commands_[322], "");
  EXPECT_EQ(countWords(functions_), 192);
  EXPECT_STREQ(functions_[192], "");
  EXPECT_EQ(countWords(controls_), 16);
  EXPECT_STREQ(controls_[16], "");
  EXPECT_EQ(countWords(arithms_), 32);
  EXPECT_STREQ(arithms_[32], "");
  EXPECT_STREQ(lo2st_[0], "no");
  EXPECT_STREQ(lo2st_[1], "yes");
}

// The name table holds every word once: a repeated word would lose a code.
TEST(Vocabulary, WordsAreUniqueWithinEachTable) {
  auto unique = [](const char* const* table, int n) {
    // The set drops repeated texts, so its size equals n only if the n words all differ. Comparing
    // the pointers alone would not show a repeat.
    std::set<std::string> words(table, table + n);
    return static_cast<int>(words.size()) == n;
  };
  EXPECT_TRUE(unique(commands_, VK_N_COMMANDS));
  EXPECT_TRUE(unique(functions_, VK_N_FUNCTIONS));
  EXPECT_TRUE(unique(controls_, VK_N_CONTROLS));
}

// Codes named by the lexer, the start-up check, the keyword flag table of
// the argument getters and the display undo ring.
TEST(Vocabulary, KeywordCodesThatOtherCodeReliesOn) {
  // Each pair ties a word to its index. Inserting or removing a word moves every later code, and
  // the first pair that fails shows roughly where the table changed.
  const struct { const char* word; int code; } codes[] = {
      {"align", 0}, {"clear", 3}, {"compress", 8}, {"delete", 10},
      {"display", 11}, {"group", 21}, {"keep", 23}, {"make", 26},
      {"minimize", 28}, {"print", 35}, {"read", 40}, {"redo", 41},
      {"refresh", 42}, {"select", 46}, {"sort", 49}, {"store", 53},
      {"strip", 54}, {"superimpose", 55}, {"test", 56}, {"undo", 60},
      {"unix", 63}, {"write", 65}, {"alias", 66}, {"color", 69},
      {"link", 72}, {"list", 73}, {"macro", 74}, {"web", 77},
      {"accessibility", 78}, {"atom", 84}, {"charge", 100},
      {"comp_matrix", 106}, {"energy", 119}, {"error", 120},
      {"evolution", 121}, {"header", 136}, {"hydrogen", 138},
      {"vekdb", 140}, {"zdb", 141}, {"image", 142}, {"index", 143},
      {"info", 144}, {"memory", 162}, {"dravex", 167}, {"molecule", 168},
      {"pirtal", 170}, {"name", 171}, {"object", 173}, {"output", 177},
      {"pharmacophore", 195}, {"reaction", 197}, {"residue", 201},
      {"selection", 210}, {"salt", 219}, {"stack", 221}, {"system", 229},
      {"table", 231}, {"tether", 233}, {"tree", 239}, {"type", 240},
      {"virtual", 247}, {"xstick", 255}, {"add", 256}, {"all", 257},
      {"append", 258}, {"auto", 259}, {"binary", 261}, {"cartesian", 264},
      {"dash", 267}, {"exact", 268}, {"join", 269}, {"fast", 270},
      {"flat", 272}, {"full", 275}, {"graphic", 279}, {"heavy", 280},
      {"identity", 281}, {"local", 286}, {"mute", 290}, {"new", 291},
      {"none", 292}, {"number", 294}, {"off", 295}, {"only", 297},
      {"reverse", 304}, {"similarity", 306}, {"simple", 307},
      {"static", 312}, {"stereo", 313}, {"unique", 318}, {"xplor", 321}};
  for (const auto& c : codes) EXPECT_STREQ(commands_[c.code], c.word) << c.code;
  // The cm_ constants are defined apart from the table, so they have to be changed together with
  // it.
  EXPECT_EQ(cm_unix, 63);
  EXPECT_EQ(cm_alias, 66);
  EXPECT_EQ(cm_mute, 290);
}

TEST(Vocabulary, FunctionAndControlCodes) {
  const struct { int code; const char* word; } functions[] = {
      {0, "Abs"},        {14, "Atan2"},  {15, "Array"}, {67, "VekSequence"},
      {101, "Nof"},      {110, "Pi"},    {151, "SoapMessage"},
      {174, "Tr123"},    {183, "Unix"},  {191, "Xyz"}};
  for (const auto& f : functions) EXPECT_STREQ(functions_[f.code], f.word) << f.code;
  const char* const controls[] = {"if", "then", "else", "elseif", "endif", "for",
                                  "endfor", "break", "continue", "goto", "while",
                                  "endwhile", "endmacro", "return", "call",
                                  "endfunction"};
  for (int i = 0; i < VK_N_CONTROLS; ++i) EXPECT_STREQ(controls_[i], controls[i]) << i;
}

TEST(Vocabulary, OperatorCodes) {
  // The lexer takes codes below 6 as assignments.
  const char* const assignments[] = {"=", "+=", "-=", "*=", "/=", "//="};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(arithms_[i], assignments[i]) << i;
  // Minus stands at both 27 and 30, and plus at both 26 and 31. A text alone therefore does not
  // identify an operator code, and this table could not pass the uniqueness test above.
  const struct { int code; const char* text; } others[] = {
      {6, "("},   {9, "]"},   {10, "{"},  {13, "|"},  {16, "!"}, {17, "=="},
      {21, "<="}, {22, "!="}, {24, "!~"}, {25, "//"}, {26, "+"}, {27, "-"},
      {29, "/"},  {30, "-"},  {31, "+"}};
  for (const auto& o : others) EXPECT_STREQ(arithms_[o.code], o.text) << o.code;
}

TEST(Vocabulary, EnergyTerms) {
  std::set<std::string> active, grid;
  for (int i = 0; i < VK_N_TERMS; ++i) {
    // Has to stop the test on failure, because a null code would be turned into a std::string
    // further down.
    ASSERT_NE(terms_[i].code, nullptr);
    EXPECT_EQ(terms_[i].val, 0.0);
    if (terms_[i].active) active.insert(terms_[i].code);
    if (terms_[i].grid) grid.insert(terms_[i].code);
    if (i < 26) {  // "(code) ..." for the energy terms, empty for the totals
      // A find result of 0 means the description starts with the code in brackets, as in "(vw)"
      // for index 0; a match further inside the text would fail.
      EXPECT_EQ(std::string(terms_[i].descr).find(std::string("(") + terms_[i].code + ")"),
                0u) << i;
    } else {
      EXPECT_STREQ(terms_[i].descr, "") << i;
    }
  }
  EXPECT_EQ(active, (std::set<std::string>{"vw", "14", "hb", "el", "to", "ss"}));
  EXPECT_EQ(grid, (std::set<std::string>{"gh", "gc", "gb", "ge", "gs", "gp"}));
  const struct { int index; const char* code; } codes[] = {
      {0, "vw"}, {12, "xr"}, {19, "dc"}, {25, "dp"},
      {26, "func"}, {27, "ener"}, {28, "pnlt"}};
  for (const auto& c : codes) EXPECT_STREQ(terms_[c.index].code, c.code);
  EXPECT_STREQ(terms_[21].descr, "(nm) NMR multy-atom distance restraints");
  EXPECT_STREQ(terms_[VK_N_TERMS].code, "");
}

// A started shell, in a private home so that no user files are read.
class VocabularyShell : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before sh is used.
    if (HasFatalFailure()) return;
    out_ = tmpfile();
    sh->fpou = out_;
    // itcmptOver replaces this pointer with one into the fixture's own vector; TearDown puts the
    // shell's table back before the base class ends the shell.
    saved_ = sh->commandWords;
  }
  void TearDown() override {
    sh->commandWords = saved_;
    sh->fpou = nullptr;
    if (out_) fclose(out_);
    ShellTest::TearDown();
  }
  // Runs itcmpt over the given words (the empty text is appended).
  int itcmptOver(std::vector<std::string> words) {
    // Kept in members because sh->commandWords and the class pointers still refer to these texts
    // after the call returns. The next call replaces them, so at() is meaningful only for the
    // latest list.
    words_ = std::move(words);
    pointers_.clear();
    for (std::string& w : words_) pointers_.push_back(&w[0]);
    pointers_.push_back(const_cast<char*>(""));
    sh->commandWords = pointers_.data();
    return itcmpt();
  }
  std::vector<std::string> keywords() const {
    return std::vector<std::string>(commands_, commands_ + VK_N_COMMANDS);
  }
  // Turns a class pointer into a keyword code, relative to the first verb; -1 means the class was
  // not found.
  int at(char** p) const { return p ? static_cast<int>(p - sh->p_verb) : -1; }
  std::string output() {
    fflush(out_);
    // Reading starts at the beginning of the file, so the result holds everything written since
    // SetUp, not just the last message.
    rewind(out_);
    std::string text;
    for (int c; (c = fgetc(out_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  FILE* out_ = nullptr;
  char** saved_ = nullptr;
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

TEST_F(VocabularyShell, StartUpSplitsTheKeywordsIntoTheirClasses) {
  EXPECT_EQ(sh->p_verb, sh->commandWords);
  // A class opens where a word sorts before its predecessor: "alias" at 66 follows "write" at 65,
  // and "accessibility" at 78 follows "web" at 77.
  EXPECT_EQ(at(sh->p_ambi), 66);
  EXPECT_EQ(at(sh->p_noun), 78);
  EXPECT_EQ(at(sh->p_misc), 256);
  EXPECT_EQ(at(sh->p_misc2), 270);
  EXPECT_EQ(at(sh->p_end), 322);
  EXPECT_EQ(sh->nCommands, 322);
  EXPECT_STREQ(sh->commandWords[66], "alias");
  EXPECT_STREQ(sh->commandWords[322], "");
  // Compares addresses, not texts: the words are equal but must be stored elsewhere.
  EXPECT_NE(sh->commandWords[66], commands_[66]);  // a private copy
}

TEST_F(VocabularyShell, ClassOfEachCode) {
  // The cases sit on both sides of each class border, such as 65 and 66, and around the nouns that
  // break the alphabetical order, such as 141 and 142.
  const struct { int code; int cls; } cases[] = {
      {0, 0},   {65, 0},  {66, 1},  {77, 1},  {78, 2},  {140, 2},
      {141, 2}, {142, 2}, {167, 2}, {170, 2}, {171, 2}, {255, 2},
      {256, 3}, {269, 3}, {270, 4}, {321, 4}};
  for (const auto& c : cases) EXPECT_EQ(vkcmty(c.code), c.cls) << c.code;
}

TEST_F(VocabularyShell, ImpossibleCodesAreReported) {
  for (int code : {322, 1000, -1}) {
    // Preset to another value so that 1353 must come from this call. The error code matters
    // because the returned 0 is also the class of the verbs.
    sh->lastErrorCode = 1;
    EXPECT_EQ(vkcmty(code), 0) << code;
    EXPECT_EQ(sh->lastErrorCode, 1353) << code;
  }
}

// The renamed nouns sit out of alphabetical order but open no class.
TEST_F(VocabularyShell, RenamedKeywordsOpenNoClass) {
  ASSERT_EQ(itcmptOver(keywords()), 1);
  EXPECT_EQ(at(sh->p_misc), 256);
  // The same table with another out-of-order noun gets a false class.
  std::vector<std::string> words = keywords();
  words[141] = "zeta";
  // The result is still 1 although the classes have moved, so only the pointer checks below reveal
  // the change.
  EXPECT_EQ(itcmptOver(words), 1);
  // "image" at 142 sorts before "zeta" and takes the third class start; the real one at 256 is
  // pushed into p_misc2.
  EXPECT_EQ(at(sh->p_misc), 142);
  EXPECT_EQ(at(sh->p_misc2), 256);
}

TEST_F(VocabularyShell, AKeywordOutOfOrderShiftsTheEndAndFailsTheDictionary) {
  std::vector<std::string> words = keywords();
  words.insert(words.begin() + 3, "abc");  // after "build"
  // "abc" sorts before "build" and opens a class at 3. The true starts 66, 78 and 256 move up by
  // one for the inserted word and by one class, leaving no pointer for "fast".
  EXPECT_EQ(itcmptOver(words), 0);
  EXPECT_EQ(at(sh->p_ambi), 3);
  EXPECT_EQ(at(sh->p_noun), 67);
  EXPECT_EQ(at(sh->p_misc), 79);
  EXPECT_EQ(at(sh->p_misc2), 257);
  EXPECT_EQ(sh->nCommands, 323);
  EXPECT_EQ(output(), " itcmpt: error in dictionary\n");
}

TEST_F(VocabularyShell, TheLastKeywordMustBeXplor) {
  std::vector<std::string> words = keywords();
  // "xray" sorts after "xplor", so the alphabetical order and the word count stay intact and only
  // the last word itself can cause the failure.
  words.back() = "xray";
  EXPECT_EQ(itcmptOver(words), 0);
  EXPECT_EQ(output(), " itcmpt: error in dictionary\n");
}

TEST_F(VocabularyShell, ATableWithoutClassesIsReported) {
  sh->lastErrorCode = 1;
  // The two equal words at the end show that a repeat does not open a class; only a word that
  // sorts lower does.
  EXPECT_EQ(itcmptOver({"add", "bond", "cell", "cell"}), 0);
  EXPECT_EQ(sh->lastErrorCode, 1854);
  EXPECT_EQ(sh->nCommands, 4);
  EXPECT_EQ(at(sh->p_end), 4);
  // Start-up had set this pointer, so itcmpt must clear the old class starts before it searches.
  EXPECT_EQ(sh->p_ambi, nullptr);
  // Two classes are not enough either.
  EXPECT_EQ(itcmptOver({"bond", "add", "cell", "bond"}), 0);
  // "add" after "bond" opens one class at 1, and the last "bond" after "cell" opens another at 3;
  // p_misc finds no start.
  EXPECT_EQ(at(sh->p_ambi), 1);
  EXPECT_EQ(at(sh->p_noun), 3);
  EXPECT_EQ(sh->p_misc, nullptr);
}

}  // namespace vocabulary_test
