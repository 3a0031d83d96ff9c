// Tests of the assignment statement (target forms, new variables, integer,
// real, string, logical, selection and sequence-by-position targets, the
// modified mark, scope inside macros, the one-line display) and of the
// deep copy of variable records.
#include "engine/shell/vars/assign.h"
#include "tables/shell/arrayextra.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace assign_test {

using testscript::Script;
using testscript::ScriptTest;
using testshell::drain;

// Fixture that runs one statement at a time without the command loop. A call of assign leaves its
// results in reported and printed, which the next call overwrites, so a test has to check them
// before it assigns again.
class AssignTest : public ScriptTest {
protected:
  // Lexes line as the current command and runs the statement on it, as the
  // command switch would after the evaluator; keeps what it wrote.
  int assign(const char* line) {
    // The tokens and raw text of the previous line are released before the lexer fills them again.
    // The token pointer is set to null at once, so the lexer does not start from freed memory.
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    // A heap copy is needed here, because the next call hands rawLine to free, which a string
    // literal would not survive.
    sh->rawLine = msncpy(line, -1);
    testing::internal::CaptureStderr();
    int lexed = azcmll();
    // A line without words gives a null command rather than a pointer to old words in the pool.
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    // After a failed lex the statement is not run and r is 0. Both streams are still collected
    // below, so nothing spills over into the next call, and the check on lexed then names the
    // line.
    int r = lexed ? vkShAssign() : 0;
    // A message may arrive on standard error or in the shell's error stream, so both are joined
    // and a test can search one string.
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    EXPECT_EQ(lexed, 1) << line;
    return r;
  }
  // Finds a variable's record by name and checks its kind. The caller chooses T to fit type, since
  // the cast itself checks nothing. The pointer leads to the shell's own record, so later
  // assignments show through it.
  template <class T>
  T* record(const char* name, int type) {
    int found = WD_UNKNOWN;
    void* r = fnimnaValue(name, &found);
    // The name table gives selections by index only.
    int index = -1;
    // The second lookup runs only when an atom selection is wanted. It overwrites found with its
    // own answer, and the record's address is then taken from the selection pool by index.
    if (type == WD_ASELECTION && (found = fnimna(name, &index)) == type) r = &sh->vaslat[index];
    EXPECT_EQ(found, type) << name;
    // On a mismatch the caller gets nullptr instead of a record cast to the wrong struct.
    return found == type ? static_cast<T*>(r) : nullptr;
  }
  // Makes a string variable whose text is a heap copy, since the text of a string record is
  // released with free, as StringForms does before each row.
  S_VAST* newString(const char* name, const char* text) {
    S_VAST* s = &sh->vast[variable(name, WD_STRING)];
    s->vu = msncpy(text, -1);
    return s;
  }
  // The shell's own release does not free sequence texts yet.
  void TearDown() override {
    // The test on sh covers a setup that failed before the shell existed. The pointers are nulled
    // after the release so that the base teardown, which must come last because it takes the shell
    // down, finds no freed text.
    for (int i = 0; sh && i < sh->nSequences; i++) {
      free(sh->vase[i].se);
      free(sh->vase[i].de);
      sh->vase[i].se = sh->vase[i].de = nullptr;
    }
    ScriptTest::TearDown();
  }
  // Expects a refusal: the statement returns 0 and the message occurs somewhere in the error text.
  // The match is on a part, so words around the message do not matter.
  void expectError(const char* line, const char* message) {
    EXPECT_EQ(assign(line), 0) << line;
    EXPECT_NE(reported.find(message), std::string::npos) << line << " reported: " << reported;
  }
};

// ---- new variables and forms

TEST_F(AssignTest, NewVariableTakesTheValuesKind) {
  // With = the new variable takes the scalar kind of the value, with //= the array kind of it.
  // Every row uses a name of its own, because a name that exists already would be assigned instead
  // of created.
  struct Case {
    const char* line;
    const char* name;
    int type;
  } cases[] = {
      {"x = 5", "x", WD_INTEGER},        {"y //= 5", "y", WD_IARRAY},
      {"r = 2.5", "r", WD_REAL},         {"rr //= 1.5", "rr", WD_RARRAY},
      {"s = \"abc\"", "s", WD_STRING},   {"ss //= \"t\"", "ss", WD_SARRAY},
      {"_u = 1", "_u", WD_INTEGER},      {"l = yes", "l", WD_LOGICAL},
  };
  for (const Case& c : cases) {
    int r = assign(c.line);
    int type = WD_UNKNOWN;
    fnimnaValue(c.name, &type);
    EXPECT_EQ(type, c.type) << c.line;
    EXPECT_EQ(r, 1) << c.line << " reported: " << reported;
  }
  // An append to a new name makes a one-element array.
  EXPECT_EQ(record<S_VAIIAY>("y", WD_IARRAY)->size, 1);
  // The appended value itself is checked too: rr //= 1.5 has to give an array whose first element
  // is 1.5, not an empty or zeroed one.
  EXPECT_EQ(record<S_VADBAY>("rr", WD_RARRAY)->pt[0], 1.5);
  EXPECT_STREQ(record<S_VASTAY>("ss", WD_SARRAY)->pt[0], "t");
  EXPECT_EQ(record<S_VAII>("x", WD_INTEGER)->value, 5);
  EXPECT_EQ(record<S_VADB>("r", WD_REAL)->value, 2.5);
  EXPECT_STREQ(record<S_VAST>("s", WD_STRING)->vu, "abc");
  EXPECT_EQ(record<S_VALO>("l", WD_LOGICAL)->value, 1);
  // The statement leaves the address of the assigned record in the first command word. This holds
  // for the last line run, so the row for l has to stay at the end of the table.
  EXPECT_EQ(sh->command->value, record<S_VALO>("l", WD_LOGICAL));
}

TEST_F(AssignTest, StatementErrors) {
  // n exists as an integer, so the rows with n reach the checks on index forms and kinds. The name
  // zz is left undefined, which is why zz[1] gives 686 where n[1] gives 687.
  variable("n", WD_INTEGER);
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"1x = \"a\"", "[694.2] 1x is an illegal name for a new variable"},
      {"x = n = 1", "[695] wrong assignment: unknown type of the right-side constant"},
      {"n =", "[684] nothing to be assigned"},
      {"n 3", "[683] unrecognized word  \"n\""},
      {"x print = 3 += 1", "[682] illegal use of reserved word \"print\""},
      {"n 3 = 1", "[685] wrong assign command"},
      {"zz[1] = 1", "[686] wrong index expression with undefined  zz"},
      {"n[1] = 1", "[687] wrong index expression of the type  [index]"},
      {"n[1,2] = 1", "[688] wrong index expression of the type  [index,index]"},
      {"n[1:2] = 1", "[689] wrong index expression of the type [index1:index2]"},
      {"n[1:2,3] = 1", "[690] wrong index expression of the type  [index:index,index]"},
      {"n[1:2,3:4] = 1", "[691] wrong index expression of the type  [index:index,index:index]"},
      {"n[1,2,3,4,5,6,7] = 1", "[692] wrong index expression assign command"},
      {"5 = 3", "[760] illegal assignment to an integer constant"},
      {"2.5 = 3", "[761] illegal assignment to a real constant"},
      {"n = 2.5", "[696] wrong assignment or name conflict"},
  };
  for (const auto& c : cases) expectError(c.line, c.message);
  // A null command is set by hand to reach the check for it, and the statement is called directly,
  // so standard error has to be captured here as well.
  sh->command = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkShAssign(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[681] nothing to be assigned"), std::string::npos);
}

TEST_F(AssignTest, AliasNameIsRefusedAsTarget) {
  // The alias is entered by taking the next free entry and raising the count. The stored length
  // has to agree with the name, 2 for "al".
  S_ALIAS& a = sh->aliases[sh->nAliases++];
  std::strcpy(a.name, "al");
  a.nameLength = 2;
  a.text = msncpy("print 1", -1);
  // The lexer would substitute the alias: build the words directly.
  char name[] = "al";
  // Three linked words stand for al = 1. The zero initialisation leaves the last next pointer
  // null, which ends the list.
  S_CMWD words[3] = {};
  words[0].type = WD_UNKNOWN;
  words[0].value = name;
  words[0].next = &words[1];
  words[1].type = WD_ARITH;
  words[1].code = 0;
  words[1].next = &words[2];
  words[2].type = WD_INTCONST;
  words[2].code = 1;
  sh->command = words;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkShAssign(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[693] left-side of assignment is alias 'al'"),
            std::string::npos);
  sh->command = nullptr;  // the words live on this stack frame only
}

TEST_F(AssignTest, DigitNameOnlyForSequences) {
  // The sequence is filled by hand, so the length must be set along with the text: four letters,
  // length 4.
  S_VASE& q = sh->vase[variable("sq", WD_SEQUENCE)];
  q.se = msncpy("ACDE", -1);
  q.length = 4;
  // Only the naming rule is tested. 1x = "a" is refused with 694.2, while a name starting with a
  // digit is accepted when the value is a sequence, so the test looks for the absence of that
  // message and for the new kind.
  assign("1s = sq");
  EXPECT_EQ(reported.find("[694.2]"), std::string::npos) << reported;
  int type = WD_UNKNOWN;
  fnimnaValue("1s", &type);
  EXPECT_EQ(type, WD_SEQUENCE);
}

// ---- integers and reals

TEST_F(AssignTest, IntegerOperators) {
  S_VAII& i = sh->vaii[variable("i", WD_INTEGER)];
  // A row with a message expects a return of 0 and an unchanged value. Division cuts toward zero:
  // -7 / 2 gives -3, where rounding down would give -4. The product 4000000000000 does not fit in
  // 32 bits, so it also checks the width of the value.
  struct Case {
    const char* line;
    long long before, after;
    const char* message;
  } cases[] = {
      {"i /= 2", 7, 3, nullptr},        {"i /= 2", -7, -3, nullptr},
      {"i /= 0", 3, 3, "[697] division by zero"},
      {"i //= 1", 3, 3, "[698] vek-absurd in vkShAssign (i_)"},
      {"i += 4", 3, 7, nullptr},        {"i -= 10", 7, -3, nullptr},
      {"i *= 1000000000000", 4, 4000000000000LL, nullptr},
      {"i = 2", 9, 2, nullptr},
  };
  for (const Case& c : cases) {
    // The value is set afresh for each row, so these rows can be reordered or extended freely.
    i.value = c.before;
    int r = assign(c.line);
    EXPECT_EQ(i.value, c.after) << c.line;
    EXPECT_EQ(r, c.message ? 0 : 1) << c.line;
    if (c.message) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << ": " << reported;
    }
  }
}

TEST_F(AssignTest, RealTargets) {
  S_VADB& r = sh->vadb[variable("r", WD_REAL)];
  // These rows build on each other, as nothing resets r between them. 3.5 + 0.25 gives 3.75, the
  // four refused rows must leave that value alone, and the last row doubles it to 7.5. An array of
  // one element counts as a single value; one of two elements is refused.
  struct Case {
    const char* line;
    double after;
    const char* message;
  } cases[] = {
      {"r = 2", 2.0, nullptr},
      {"r = {3.5}", 3.5, nullptr},
      {"r += 0.25", 3.75, nullptr},
      {"r = {1.5,2.5}", 3.75, "[699] wrong assignment or name conflict"},
      {"r = \"x\"", 3.75, "[699] wrong assignment or name conflict"},
      {"r /= 0", 3.75, "[700] division by zero"},
      {"r //= 1.0", 3.75, "[701] vek-absurd in vkShAssign (r_)"},
      {"r *= 2", 7.5, nullptr},
  };
  for (const Case& c : cases) {
    int res = assign(c.line);
    EXPECT_DOUBLE_EQ(r.value, c.after) << c.line;
    EXPECT_EQ(res, c.message ? 0 : 1) << c.line << ": " << reported;
    if (c.message) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << ": " << reported;
    }
  }
  // ND is stored in the qualifier. The plain number assigned next has to put the qualifier back to
  // DB_PLAIN, or the new value would still be marked.
  EXPECT_EQ(assign("r = ND"), 1);
  EXPECT_EQ(r.qualifier, DB_ND);
  EXPECT_EQ(assign("r = 1.5"), 1);
  EXPECT_EQ(r.qualifier, DB_PLAIN);
}

// ---- strings

TEST_F(AssignTest, StringForms) {
  S_VAST* s = newString("s", "abc");
  // Positions count from 1 and ranges include both ends. A range takes as many characters as both
  // sides have: s[2:3] = "XYZ" writes X and Y and gives aXY, s[1:3] = "Q" writes one and gives
  // Qbc. Index forms never change the length. In s = s and s += s the source is the target's own
  // text, so it must not be released before it is copied.
  struct Case {
    const char* line;
    const char* after;
    const char* message;
  } cases[] = {
      {"s[2] = \"X\"", "aXc", nullptr},
      {"s[4] = \"X\"", "abc", "[705] index 4 out of range [1,3]"},
      {"s[0] = \"X\"", "abc", "[705] index 0 out of range [1,3]"},
      {"s[2:3] = \"XYZ\"", "aXY", nullptr},
      {"s[1:3] = \"Q\"", "Qbc", nullptr},
      {"s[2:4] = \"Q\"", "abc", "[706] at least one of indices 2:4 out of range [1,3]"},
      {"s[3:2] = \"Q\"", "abc", "[706] at least one of indices 3:2 out of range [1,3]"},
      {"s += \"d\"", "abcd", nullptr},
      {"s //= \"d\"", "abcd", nullptr},
      {"s *= \"d\"", "abc", "[704] illegal assignment"},
      {"s -= \"d\"", "abc", "[704] illegal assignment"},
      {"s = 5", "abc", "[703] wrong assignment or name conflict"},
      {"s = \"\"", "", nullptr},
      {"s = s", "abc", nullptr},
      {"s += s", "abcabc", nullptr},
  };
  for (const Case& c : cases) {
    // The text is read through s each time, because a whole assignment may have put a new block
    // there; a pointer saved before the loop could be stale.
    free(s->vu);
    s->vu = msncpy("abc", -1);
    int r = assign(c.line);
    EXPECT_STREQ(s->vu, c.after) << c.line;
    EXPECT_EQ(r, c.message ? 0 : 1) << c.line << ": " << reported;
    if (c.message) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << ": " << reported;
    }
  }
}

TEST_F(AssignTest, WholeStringFlagsAndModifiedMark) {
  S_VAST* s = newString("s", "abc");
  S_VAST* t = newString("t", "xyz");
  s->flags = VA_HTML_TEXT | VA_SELECTED;      // kept, dropped
  t->flags = VA_PROTECTED | 0x1 | VA_MODIFIED | 0x20;  // cleared, cleared, set again, taken
  ASSERT_EQ(assign("s = t"), 1);
  EXPECT_STREQ(s->vu, "xyz");
  // The target needs a text block of its own. If both records shared one, releasing or changing
  // either string would hit the other.
  EXPECT_NE(s->vu, t->vu);
  // The whole flag word is compared, so a bit wrongly kept from s or wrongly taken from t fails
  // the test as well.
  EXPECT_EQ(s->flags, static_cast<unsigned>(VA_HTML_TEXT | 0x20 | VA_MODIFIED));
  // Index forms leave the flags alone; whole forms mark at every depth.
  s->flags = 0;
  ASSERT_EQ(assign("s[1] = \"Q\""), 1);
  EXPECT_EQ(s->flags, 0u);
  sh->macroLevel = 3;
  t->level = 0;  // assigned in place inside the macro
  ASSERT_EQ(assign("t += \"!\""), 1);
  EXPECT_TRUE(t->flags & VA_MODIFIED);
  sh->macroLevel = 0;
}

// ---- logicals

TEST_F(AssignTest, LogicalChains) {
  // A chain gives the value on its right end to each logical named before it, while a later
  // assignment to l1 alone leaves l2 as it was.
  S_VALO& l1 = sh->valo[variable("l1", WD_LOGICAL)];
  S_VALO& l2 = sh->valo[variable("l2", WD_LOGICAL)];
  variable("n", WD_INTEGER);
  l1.value = l2.value = 0;
  ASSERT_EQ(assign("l1 = l2 = yes"), 1) << reported;
  EXPECT_EQ(l1.value, 1);
  EXPECT_EQ(l2.value, 1);
  ASSERT_EQ(assign("l1 = no"), 1);
  EXPECT_EQ(l1.value, 0);
  EXPECT_EQ(l2.value, 1);
  // The integer n in the middle makes the whole chain fail with nothing assigned. l1 is the one
  // that would show a partial write: it is 0 here and yes would make it 1, whereas l2 is 1
  // already.
  expectError("l1 = l2 = n = yes", "[702] wrong assignment or name conflict");
  expectError("l1 = 3", "[702] wrong assignment or name conflict");
  EXPECT_EQ(l1.value, 0);
  EXPECT_EQ(l2.value, 1);
}

// ---- scope and the modified mark

TEST_F(AssignTest, InsideMacroOuterNamesBecomeLocal) {
  S_VAII* top = &sh->vaii[variable("k", WD_INTEGER)];
  top->value = 1;
  top->flags = 0;
  // With the macro level at 3, assigning to the outer k creates a second record of that name at
  // level 5. Lookups by name then find the local one, and the outer record keeps its value 1.
  sh->macroLevel = 3;
  ASSERT_EQ(assign("k = 9"), 1) << reported;
  S_VAII* local = record<S_VAII>("k", WD_INTEGER);
  ASSERT_NE(local, nullptr);
  EXPECT_NE(local, top);
  EXPECT_EQ(local->value, 9);
  EXPECT_EQ(local->level, 5);
  EXPECT_EQ(top->value, 1);
  EXPECT_FALSE(local->flags & VA_MODIFIED);  // inside a macro: no mark
  // A second assignment reaches the local record itself.
  ASSERT_EQ(assign("k += 1"), 1);
  // The local pointer is reused without a new lookup: 9 + 1 appears in the same record, so no
  // third k was made.
  EXPECT_EQ(local->value, 10);

  // A built-in setting is changed in place.
  S_VAII* quality = record<S_VAII>("GRAPHICS.quality", WD_INTEGER);
  ASSERT_NE(quality, nullptr);
  // The number of integer records is noted first; if it is the same afterwards, no local copy of
  // the setting was created.
  int before = sh->nIntegers;
  ASSERT_EQ(assign("GRAPHICS.quality = 3"), 1);
  EXPECT_EQ(quality->value, 3);
  EXPECT_EQ(sh->nIntegers, before);
  // A frame that keeps integers assigns the outer record itself.
  S_VAII* outer = &sh->vaii[variable("kept", WD_INTEGER)];
  outer->level = 2;
  // The frame consulted is the one innermostMacro points to, so the index and the keepKinds entry
  // of that same frame are set together, and both are undone before the macro level returns to 0.
  sh->innermostMacro = 1;
  sh->levels[1].keepKinds[WD_INTEGER] = 1;
  ASSERT_EQ(assign("kept = 6"), 1);
  EXPECT_EQ(outer->value, 6);
  EXPECT_EQ(record<S_VAII>("kept", WD_INTEGER), outer);
  sh->levels[1].keepKinds[WD_INTEGER] = 0;
  sh->innermostMacro = 0;
  sh->macroLevel = 0;
  ASSERT_EQ(assign("GRAPHICS.quality = 4"), 1);
  // The mark is checked for the assignment made at the top level, after all the macro state has
  // been put back to 0.
  EXPECT_TRUE(quality->flags & VA_MODIFIED);
}

// ---- selections and sequences

TEST_F(AssignTest, SelectionTargets) {
  ASSERT_EQ(assign("mysel = as2_out"), 1) << reported << printed;
  S_VASLAT* sel = record<S_VASLAT>("mysel", WD_ASELECTION);
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->slot, 8);  // the built-in selections hold 4 to 7
  // The slot belongs to the target: as_out keeps slot 4 after the assignment and does not take
  // over the slot of as2_out.
  ASSERT_EQ(assign("as_out = as2_out"), 1);
  EXPECT_EQ(record<S_VASLAT>("as_out", WD_ASELECTION)->slot, 4);
  expectError("as_out = 5", "[758] wrong assignment or name conflict");
  expectError("vs_out = 5", "[759] wrong assignment or name conflict");
}

TEST_F(AssignTest, SequenceByPosition) {
  // The two sequences are numbered in the order they are created, from 1: sa is sequence[1] and sb
  // is sequence[2]. This is why 0 and 3 are the nearest indices out of range.
  S_VASE& a = sh->vase[variable("sa", WD_SEQUENCE)];
  S_VASE& b = sh->vase[variable("sb", WD_SEQUENCE)];
  a.se = msncpy("AAA", -1);
  a.length = 3;
  b.se = msncpy("CDEFG", -1);
  b.length = 5;
  b.de = msncpy("five", -1);
  expectError("sequence[0] = sb", "sequence index 0 out range [1:2]");
  expectError("sequence[3] = sb", "sequence index 3 out range [1:2]");
  expectError("sequence[1] = 4", "[740] wrong assignment or name conflict");
  // Text, length and description come from sb, while the name stays sa. The copied text must be a
  // separate block, because TearDown releases the text of every sequence and would otherwise free
  // the same block twice.
  ASSERT_EQ(assign("sequence[1] = sb"), 1) << reported;
  EXPECT_STREQ(a.se, "CDEFG");
  EXPECT_EQ(a.length, 5);
  EXPECT_STREQ(a.de, "five");
  EXPECT_NE(a.se, b.se);
  EXPECT_STREQ(a.name, "sa");
}

// ---- through the command loop

TEST_F(AssignTest, ScriptsAssignThroughTheSwitch) {
  // Each row holds a script, the text it should print and a part of the expected message, or null.
  // In the last row the division fails but the script goes on, and print shows that i is still 1.
  const Script scripts[] = {
      {"i = 4\ni += 3\nprint i\n", "7 \n", nullptr},
      {"t = \"ab\"\nt += \"c\"\nprint t\n", "abc \n", nullptr},
      {"i_out = 12\nprint i_out\n", "12 \n", nullptr},
      {"i = 1\ni /= 0\nprint i\n", "1 \n", "[697] division by zero"},
  };
  CHECK_SCRIPTS(scripts);
}

// ---- display of a single word

TEST_F(AssignTest, DisplayOfOneWord) {
  sh->vaii[variable("count", WD_INTEGER)].value = 42;
  sh->vadb[variable("ratio", WD_REAL)].value = 2.5;
  sh->valo[variable("flag", WD_LOGICAL)].value = 1;
  newString("text", "a\tb");
  // The array is filled by hand, with the size set to match the two elements allocated. It is also
  // flagged as selected, and its line is the one in the table that ends in a plus sign.
  S_VAIIAY& ia = sh->vaiiay[variable("ia", WD_IARRAY)];
  ia.pt = static_cast<int*>(malloc(2 * sizeof(int)));
  ia.pt[0] = 7;
  ia.pt[1] = 8;
  ia.size = 2;
  ia.flags = VA_SELECTED;
  // This array stays without elements, so its line shows only the name and the size 0, with no
  // braces.
  variable("ie", WD_IARRAY);
  // Scalar names are padded so that the values start in the same column. Strings appear in quotes
  // with the tab written as \t, and an array shows its first element followed by dots.
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"count", "  count            42\n"},
      {"ratio", "  ratio            2.5\n"},
      {"flag", "  flag             yes\n"},
      {"text", "  text             \"a\\tb\"\n"},
      {"ia", "  ia[1:2] \t{ 7, ... } +\n"},
      {"ie", "  ie[0] \n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assign(c.line), 1) << c.line << ": " << reported;
    EXPECT_EQ(printed, c.printed) << c.line;
  }
  S_VAPREF* p = record<S_VAPREF>("errorAction", WD_PREFERENCE);
  ASSERT_NE(p, nullptr);
  // The choice is fixed at the first item so that the expected text can be built from items[0],
  // whatever the preference was set to before.
  p->current = 0;
  EXPECT_EQ(assign("errorAction"), 1);
  EXPECT_EQ(printed, std::string("  errorAction      = \"") + p->items[0] + "\"\n");
  expectError("nosuchname", "word  \"nosuchname\"  not found");
  // A literal alone lists the variables whose names match it.
  EXPECT_EQ(assign("\"cou*\""), 1) << reported;
  EXPECT_NE(printed.find("count"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("ratio"), std::string::npos) << printed;
}

// ---- copyVar

class CopyVarTest : public testshell::ShellOutputTest {};

TEST_F(CopyVarTest, RefusesCodesThatAreNoVariableKinds) {
  S_VAII a = {}, b = {};
  testing::internal::CaptureStderr();
  // The return value is checked for every code, while the message is searched once in the joined
  // output. The codes lie between, above and below the valid kinds, and the records passed do not
  // matter as the kind is refused.
  for (int type : {0, 5, 6, 8, 40, 42, 43, -1})
    EXPECT_EQ(copyVar(type, &a, &b, 0), 0) << type;
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[793] vek-absurd in copyVar"), std::string::npos);
}

TEST_F(CopyVarTest, ScalarsKeepNameAndLevel) {
  // The target's name and level are set before the copy, because those two must survive it; the
  // value and, for reals, the qualifier come from the source.
  S_VAII i1 = {}, i2 = {};
  std::strcpy(i1.name, "target");
  i1.level = 5;
  i2.value = -12;
  ASSERT_EQ(copyVar(WD_INTEGER, &i1, &i2, 0), 1);
  EXPECT_EQ(i1.value, -12);
  EXPECT_STREQ(i1.name, "target");
  EXPECT_EQ(i1.level, 5);
  S_VADB r1 = {}, r2 = {};
  r2.value = 1.25;
  r2.qualifier = DB_ABOVE;
  ASSERT_EQ(copyVar(WD_REAL, &r1, &r2, 0), 1);
  EXPECT_EQ(r1.value, 1.25);
  EXPECT_EQ(r1.qualifier, DB_ABOVE);
  S_VALO l1 = {}, l2 = {};
  l2.value = 1;
  ASSERT_EQ(copyVar(WD_LOGICAL, &l1, &l2, 0), 1);
  EXPECT_EQ(l1.value, 1);
}

TEST_F(CopyVarTest, StringIsOwnedAndUnprotected) {
  S_VAST t = {}, s = {};
  s.vu = msncpy("hello", -1);
  // aux points at the source's own text. Copied as it stands it would dangle once that text is
  // freed, so the copy must have it null.
  s.aux = s.vu;
  s.flags = VA_PROTECTED | 0x7 | VA_HTML_TEXT;
  ASSERT_EQ(copyVar(WD_STRING, &t, &s, 0), 1);
  // The source is changed after the copy, so a shared text block would show up as "Jello" in the
  // target.
  s.vu[0] = 'J';
  EXPECT_STREQ(t.vu, "hello");
  EXPECT_EQ(t.aux, nullptr);
  EXPECT_EQ(t.flags, static_cast<unsigned>(VA_HTML_TEXT));
  free(s.vu);
  free(t.vu);
}

TEST_F(CopyVarTest, ArraysAreDeep) {
  int ints[] = {1, 2, 3};
  S_VAIIAY ia = {}, ib = {};
  // The source may point at arrays on the stack, since copyVar only reads it. Only blocks made for
  // the copies are freed here.
  ib.pt = ints;
  ib.size = 3;
  ib.link = &ib;
  ASSERT_EQ(copyVar(WD_IARRAY, &ia, &ib, 0), 1);
  ints[0] = 9;
  ASSERT_EQ(ia.size, 3);
  EXPECT_EQ(ia.pt[0], 1);
  EXPECT_EQ(ia.pt[2], 3);
  EXPECT_EQ(ia.link, nullptr);
  free(ia.pt);

  double reals[] = {0.5, 1.5};
  // There is one qualifier byte per element, parallel to the values. Both arrays are changed after
  // the copy, so sharing either of them is noticed.
  unsigned char spec[] = {DB_PLAIN, DB_ND};
  S_VADBAY ra = {}, rb = {};
  rb.pt = reals;
  rb.spec = spec;
  rb.size = 2;
  ASSERT_EQ(copyVar(WD_RARRAY, &ra, &rb, 0), 1);
  reals[1] = 7;
  spec[1] = DB_PLAIN;
  EXPECT_EQ(ra.pt[1], 1.5);
  ASSERT_NE(ra.spec, nullptr);
  EXPECT_NE(ra.spec, spec);
  EXPECT_EQ(ra.spec[1], DB_ND);
  free(ra.pt);
  free(ra.spec);

  // A null element has to stay null in the copy and must not be read as a text. The other one is
  // on the heap because it is modified and freed below.
  char* texts[] = {msncpy("one", -1), nullptr};
  S_VASTAY sa = {}, sb = {};
  sb.pt = texts;
  sb.size = 2;
  ASSERT_EQ(copyVar(WD_SARRAY, &sa, &sb, 0), 1);
  texts[0][0] = 'X';
  EXPECT_STREQ(sa.pt[0], "one");
  EXPECT_EQ(sa.pt[1], nullptr);
  free(texts[0]);
  free(sa.pt[0]);
  free(sa.pt);

  // An empty array still gets one element's room.
  S_VAIIAY ea = {}, eb = {};
  ASSERT_EQ(copyVar(WD_IARRAY, &ea, &eb, 0), 1);
  EXPECT_EQ(ea.size, 0);
  EXPECT_NE(ea.pt, nullptr);
  free(ea.pt);
}

TEST_F(CopyVarTest, MatrixAndSequenceAreDeep) {
  S_VAMT ma = {}, mb = {};
  mb.mt = reinterpret_cast<float**>(new_mt(2, 3, sizeof(float)));
  // i / 3 is the row and i % 3 the column, so i = 5 lands in mt[1][2]. That element is later set
  // to 99 in the source and must still be 5 in the copy.
  for (int i = 0; i < 6; i++) mb.mt[i / 3][i % 3] = static_cast<float>(i);
  mb.rows = 2;
  mb.cols = 3;
  mb.aux = &mb;
  ASSERT_EQ(copyVar(WD_MATRIX, &ma, &mb, 0), 1);
  mb.mt[1][2] = 99;
  EXPECT_EQ(ma.rows, 2);
  EXPECT_EQ(ma.cols, 3);
  EXPECT_EQ(ma.mt[1][2], 5.0f);
  EXPECT_EQ(ma.aux, nullptr);
  // The elements form one block that starts at row 0. It is freed before the array of row
  // pointers, because its address is read from there.
  free(mb.mt[0]);
  free(mb.mt);
  free(ma.mt[0]);
  free(ma.mt);

  S_VASE sa = {}, sb = {};
  sb.se = msncpy("ACGT", -1);
  sb.length = 4;
  sb.de = msncpy("dna", -1);
  ASSERT_EQ(copyVar(WD_SEQUENCE, &sa, &sb, 0), 1);
  sb.se[0] = 'T';
  EXPECT_STREQ(sa.se, "ACGT");
  EXPECT_STREQ(sa.de, "dna");
  EXPECT_EQ(sa.length, 4);
  EXPECT_EQ(sa.seex, nullptr);
  free(sa.se);
  free(sa.de);
  free(sb.se);
  free(sb.de);
}

TEST_F(CopyVarTest, PreferenceKeepsTargetName) {
  S_VAPREF t = {}, s = {};
  std::strcpy(t.name, "mine");
  t.level = 2;
  std::strcpy(s.name, "theirs");
  s.items[0] = "a";
  s.items[1] = "b";
  s.nItems = 2;
  s.current = 1;
  // Unlike a string, which loses this flag in the copy, a preference keeps it.
  s.flags = VA_PROTECTED;
  ASSERT_EQ(copyVar(WD_PREFERENCE, &t, &s, 0), 1);
  EXPECT_STREQ(t.name, "mine");
  EXPECT_EQ(t.level, 2);
  EXPECT_EQ(t.current, 1);
  EXPECT_EQ(t.nItems, 2);
  EXPECT_STREQ(t.items[1], "b");
  EXPECT_EQ(t.flags, static_cast<unsigned>(VA_PROTECTED));
}

TEST_F(CopyVarTest, SelectionTakesFirstFreeSlot) {
  S_VASLAT fresh = {}, source = {};
  // The source's slot must not be handed on, since two selections would then share one. A target
  // with slot 0 has none yet and gets the first free one; a target that holds a slot, like 11
  // below, keeps it.
  source.slot = 5;
  ASSERT_EQ(copyVar(WD_ASELECTION, &fresh, &source, 0), 1);
  EXPECT_EQ(fresh.slot, 8);  // as_out, as2_out, as_graph, as2_graph hold 4-7
  S_VASLAT held = {};
  held.slot = 11;
  ASSERT_EQ(copyVar(WD_ASELECTION, &held, &source, 0), 1);
  EXPECT_EQ(held.slot, 11);
  // Vector selections count their slots apart from atom selections, so the first free one here is
  // 5 and not 8.
  S_VASLVA vfresh = {}, vsource = {};
  ASSERT_EQ(copyVar(WD_VSELECTION, &vfresh, &vsource, 0), 1);
  EXPECT_EQ(vfresh.slot, 5);  // vs_out holds 4
}

TEST_F(CopyVarTest, ArrayCopiesCarryTheirOwnDisplayExtras) {
  int n[2] = {3, 4};
  S_VAIIAY ia = {}, ib = {};
  ib.pt = n;
  ib.size = 2;
  // The extras are created on demand and hang on the source array, so the copy has something to
  // duplicate.
  ArrayExtra* source = demandArrayExtra(&ib);
  source->format = "%5d";
  source->expressions.r(0) = "a + 1";
  ASSERT_EQ(copyVar(WD_IARRAY, &ia, &ib, 0), 1);
  ASSERT_NE(ia.extra, nullptr);
  ASSERT_NE(ia.extra, ib.extra);
  ArrayExtra* copy = static_cast<ArrayExtra*>(ia.extra);
  EXPECT_STREQ(copy->format.c_str(), "%5d");
  EXPECT_STREQ(copy->expressions[0].c_str(), "a + 1");
  // Deleting one array's extras leaves the other's.
  freeArrayExtra(&ib);
  // The source's extras are gone by now, so a format that was merely shared would be read from
  // freed memory.
  EXPECT_STREQ(copy->format.c_str(), "%5d");
  freeArrayExtra(&ia);
  free(ia.pt);
}

}  // namespace assign_test
