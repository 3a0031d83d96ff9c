// Tests of names, word types and short texts: word-type names, prefixes,
// keyword mapping, store/record mapping, legal and unique names, column
// letters, residue codes and the small text and index helpers.
#include "engine/shell/interp/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace names_test {

// Every result is ten characters wide, padded with blanks. Longer words are cut to nine, so
// preference loses its last letter. Codes outside 0 to 43 yield an error text holding the number
// instead of failing.
TEST(Ic2name, NamesAndUnknownCodes) {
  EXPECT_STREQ(ic2name(0), "command   ");
  EXPECT_STREQ(ic2name(35), "preferenc ");
  EXPECT_STREQ(ic2name(43), "option    ");
  EXPECT_STREQ(ic2name(44), "ERRORty44 ");
  EXPECT_STREQ(ic2name(-1), "ERRORty-1 ");
  for (int t = 0; t <= 43; ++t) EXPECT_EQ(std::strlen(ic2name(t)), 10u) << t;
}

// The text before the first underscore decides, and case matters: i_x is 6 but I_x is 12. Unknown
// prefixes, names without an underscore and the empty name all fall back to 42.
TEST(Na2ty, PrefixTable) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {
      {"i_x", 6},   {"r_x", 8},   {"s_x", 10},  {"I_x", 12},  {"R_x", 14},
      {"S_x", 16},  {"l_x", 18},  {"M_x", 20},  {"m_x", 28},  {"g_x", 30},
      {"T_x", 32},  {"as_x", 36}, {"rs_x", 36}, {"os_x", 36}, {"ms_x", 36},
      {"vs_x", 38}, {"pre_x", 34}, {"pxe_x", 34}, {"prf_x", 26}, {"seq_x", 22},
      {"abi_x", 24}, {"ali_x", 24}, {"alx_x", 42}, {"x_y", 42}, {"xs_y", 42},
      {"noname", 42}, {"_x", 42},  {"abcd_x", 42}, {"", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(na2ty(c.name, nullptr), c.type) << c.name;
}

TEST(Na2ty, ItemKindOnlyForParrays) {
  int kind = -7;
  EXPECT_EQ(na2ty("P_x", &kind), 40);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(na2ty("h_x", &kind), 40);
  EXPECT_EQ(kind, 24);
  // A value no kind has in these cases, to show that the argument is left alone for a name that is
  // no parray.
  kind = -7;
  EXPECT_EQ(na2ty("i_x", &kind), 6);
  EXPECT_EQ(kind, -7);
}

// Codes 6 and 7 share one word. Codes without a word give VK_N_COMMANDS, so a caller has to test
// for it before using the result as an index into commands_.
TEST(Ty2wd, BothCodesOfAKind) {
  EXPECT_EQ(ty2wd(6), cm_integer);
  EXPECT_EQ(ty2wd(7), cm_integer);
  EXPECT_STREQ(commands_[ty2wd(36)], "object");
  EXPECT_STREQ(commands_[ty2wd(41)], "parray");
  EXPECT_STREQ(commands_[ty2wd(35)], "preference");
  for (int t : {26, 27, 38, 39, 5, 42, -1})
    EXPECT_EQ(ty2wd(t), VK_N_COMMANDS) << t;
}

// For the tests that need a live shell in sh; the others are plain tests and run without one.
class Names : public testshell::ShellTest {};

// The type selects the word table and the code the entry in it. Commands and options share one
// table, and types without a table give three blanks.
TEST_F(Names, Iwd2nameByWordType) {
  S_CMWD w{};
  w.type = WD_COMMAND;
  w.code = cm_display;
  EXPECT_STREQ(iwd2name(&w), "display");
  w.type = WD_OPTION;
  EXPECT_STREQ(iwd2name(&w), "display");
  w.type = WD_FUNCTION;
  w.code = 0;
  EXPECT_STREQ(iwd2name(&w), functions_[0]);
  w.type = WD_CONTROL;
  EXPECT_STREQ(iwd2name(&w), controls_[0]);
  w.type = WD_ARITH;
  EXPECT_STREQ(iwd2name(&w), arithms_[0]);
  w.type = WD_INTCONST;
  EXPECT_STREQ(iwd2name(&w), "   ");
  w.type = 50;
  EXPECT_STREQ(iwd2name(&w), "   ");
}

// Turns index 3 into a record pointer and back for each variable code. The two checks after the
// loop pin the pointers themselves, so two errors that cancel out in the round trip would still
// show.
TEST_F(Names, StoreRecordRoundTrip) {
  for (int type : {7, 9, 11, 13, 19, 33, 35, 41}) {
    void* record = nu2pva(3, type);
    ASSERT_NE(record, nullptr) << type;
    EXPECT_EQ(pva2nu(record, type), 3) << type;
  }
  EXPECT_EQ(nu2pva(2, 7), &sh->vaii[2]);
  EXPECT_EQ(nu2pva(0, 4), sh->macros);
}

// The codes 6 and 8 name constants, which have no store. The 0 that pva2nu returns on failure is
// also a valid index, so only lastErrorCode tells the two apart.
TEST_F(Names, StoreMappingRejectsConstantCodes) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(nu2pva(1, 6), nullptr);
  EXPECT_EQ(sh->lastErrorCode, 2783);
  EXPECT_EQ(pva2nu(&sh->vaii[1], 8), 0);
  EXPECT_EQ(sh->lastErrorCode, 2782);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("[2783] vek-absurd in nu2pva: var. #1 of type 6 is not a variable"),
            std::string::npos);
  EXPECT_NE(printed.find("[2782] vek-absurd in pva2nu"), std::string::npos);
}

// Leading blanks are skipped and the word ends at the next blank. A name of digits alone gets an s
// appended after the cut, so 300 digits give 127 characters where 300 letters give 126; a copy
// needs room for 128 bytes.
TEST(LegalName, Examples) {
  EXPECT_STREQ(legalName("  123"), "123s");
  EXPECT_STREQ(legalName(""), "s");
  EXPECT_STREQ(legalName("a_b"), "aub");
  EXPECT_STREQ(legalName("V_b"), "Vub");
  EXPECT_STREQ(legalName("b_b"), "b_b");
  EXPECT_STREQ(legalName("x-y.z more"), "x_y.z");
  EXPECT_STREQ(legalName("12ab"), "12ab");
  EXPECT_STREQ(legalName("a"), "a");
  std::string longWord(300, 'k');
  EXPECT_EQ(std::strlen(legalName(longWord.c_str())), 126u);
  std::string digits(300, '7');
  EXPECT_EQ(std::strlen(legalName(digits.c_str())), 127u);
}

// The prefix is added only when the cleaned name does not begin with a letter. A run of illegal
// characters becomes one underscore, or nothing at the start. The second argument shortens the
// limit: 126 - 20 = 106.
TEST(LegalNameEx, Examples) {
  EXPECT_STREQ(legalNameEx("1abc", 0, "m_"), "m_1abc");
  EXPECT_STREQ(legalNameEx("a--b", 0, nullptr), "a_b");
  EXPECT_STREQ(legalNameEx("--a", 0, nullptr), "a");
  EXPECT_STREQ(legalNameEx(" \tab", 0, "m_"), "ab");
  EXPECT_EQ(legalNameEx(nullptr, 0, nullptr), nullptr);
  std::string longWord(300, 'k');
  EXPECT_EQ(std::strlen(legalNameEx(longWord.c_str(), 0, nullptr)), 126u);
  EXPECT_EQ(std::strlen(legalNameEx(longWord.c_str(), 20, nullptr)), 106u);
}

TEST(LegalSeqName, Examples) {
  const char* given = nullptr;
  const char* text = "lcl|abc";
  EXPECT_STREQ(legalSeqName(text, 7, &given), "abc");
  // Points at the caller's own text and not at a copy, so it is good only as long as that text is.
  EXPECT_EQ(given, text);
  EXPECT_STREQ(legalSeqName("ab_c9", 5, &given), "ab_c9");
  // The pointer was set by the call before, so an unchanged name has to reset it to null.
  EXPECT_EQ(given, nullptr);
  EXPECT_STREQ(legalSeqName("ab|c.d", 6, &given), "ab_c_d");
  EXPECT_NE(given, nullptr);
  EXPECT_STREQ(legalSeqName("123", 3, &given), "123s");
  EXPECT_NE(given, nullptr);
  // The length rules, not the terminator: only three of the six characters are read.
  EXPECT_STREQ(legalSeqName("abcdef", 3, &given), "abc");
  std::string longName(200, 'q');
  EXPECT_EQ(std::strlen(legalSeqName(longName.c_str(), 200, &given)), 126u);
  EXPECT_NE(given, nullptr);
}

// After Z the names take two letters: 26 is 1 * 26 + 0, hence AA, and 675 is 25 * 26 + 25, hence
// YZ, the last one available.
TEST(ColumnLetters, Table) {
  EXPECT_STREQ(s_tbelna(0), "A");
  EXPECT_STREQ(s_tbelna(25), "Z");
  EXPECT_STREQ(s_tbelna(26), "AA");
  EXPECT_STREQ(s_tbelna(27), "AB");
  EXPECT_STREQ(s_tbelna(675), "YZ");
}

// Index 676 would be ZA; it gives an empty string and a message, so callers must be ready for an
// empty name.
TEST_F(Names, ColumnLettersRunOut) {
  testing::internal::CaptureStderr();
  EXPECT_STREQ(s_tbelna(676), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too many columns: 676"),
            std::string::npos);
}

// The part up to the dot is dropped, % becomes p and - becomes an underscore. A taken or empty
// name is replaced by a letter, counted from the number of columns: with two columns that is C,
// and if C is taken D, even though A and B are free.
TEST(UniqueColumn, CleansAndAvoidsTaken) {
  const char* none[] = {nullptr};
  EXPECT_STREQ(s_uqtbelna("T_1", "x.%id-x", none, 0), "T_1.pid_x");
  EXPECT_STREQ(s_uqtbelna("T_1", "  name", none, 0), "T_1.name");
  const char* names[] = {"T_1.name", "T_1.C"};
  EXPECT_STREQ(s_uqtbelna("T_1", "name", names, 2), "T_1.D");
  EXPECT_STREQ(s_uqtbelna("T_1", "...", names, 2), "T_1.D");
  const char* taken[] = {"T_1.C", "T_1.name"};
  EXPECT_STREQ(s_uqtbelna("T_1", "name", taken, 2), "T_1.D");
  const char* cd[] = {"T_1.C", "T_1.D"};
  EXPECT_STREQ(s_uqtbelna("T_1", "", cd, 2), "T_1.E");
}

TEST(UniqueColumn, LengthBoundedByTableName) {
  std::string table(100, 't');
  std::string proposed(200, 'p');
  const char* none[] = {nullptr};
  std::string got = s_uqtbelna(table.c_str(), proposed.c_str(), none, 0);
  // The table name is kept whole and the column part gives way: 100 + 1 + 24 makes 125 characters.
  EXPECT_EQ(got.size(), 100u + 1 + 24);
}

TEST_F(Names, UniqueTableName) {
  int n = sh->nTables;
  std::string first = s_uqtbna();
  ASSERT_EQ(first.substr(0, 2), "T_");
  // The test writes to two slots past the tables in use, so they have to exist before anything is
  // copied.
  ASSERT_LT(n + 2, sh->MnTables);
  S_VATB saved[2] = {sh->vatb[n], sh->vatb[n + 1]};
  std::strcpy(sh->vatb[n].name, "T_41");
  std::strcpy(sh->vatb[n + 1].name, "T_7x");
  sh->nTables = n + 2;
  // One more than the highest number in use, 41.
  EXPECT_STREQ(s_uqtbna(), "T_42");
  // The count and both slots are put back, or the teardown would find two tables that were never
  // created.
  sh->nTables = n;
  sh->vatb[n] = saved[0];
  sh->vatb[n + 1] = saved[1];
}

// Columns store their full name, table part included, and the comparison is exact: a different
// case or the bare table name finds nothing and gives -1.
TEST(Ixtbcl, ExactColumnName) {
  S_VAANY a{}, b{};
  std::strcpy(a.name, "T_1.A");
  std::strcpy(b.name, "T_1.B");
  void* cols[] = {&a, &b};
  S_VATB t{};
  t.tb = cols;
  t.nCol = 2;
  EXPECT_EQ(ixtbcl(&t, "T_1.B"), 1);
  EXPECT_EQ(ixtbcl(&t, "T_1.b"), -1);
  EXPECT_EQ(ixtbcl(&t, "T_1"), -1);
}

TEST(ShortTexts, TrimAndEnd) {
  char dest[64];
  std::string forty(40, 'w');
  // The two dots come on top of the limit, so a limit of 29 needs 29 + 2 + 1 = 32 bytes in dest. A
  // text just as long as the limit is not cut.
  EXPECT_EQ(std::string(s_trim(dest, forty.c_str(), 29)), std::string(29, 'w') + "..");
  EXPECT_STREQ(s_trim(dest, "short", 29), "short");
  EXPECT_STREQ(s_trim(dest, "exact", 5), "exact");
  const char* t = "abc";
  // The result is the last character, not the terminator behind it.
  EXPECT_EQ(s_end(t), t + 2);
}

// Swaps the residue types of the shell for a short linked list of four, so the results do not
// depend on the types loaded.
class Residues : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    saved = sh->retys;
    types[0] = S_RETY{'G', "GLY", nullptr, 0, 1, 0.f, &types[1], 0, 0.f};
    types[1] = S_RETY{'A', "ALA", nullptr, 0, 2, 0.f, &types[2], 0, 0.f};
    // A second entry with the letter A, placed after ALA on purpose of order: a lookup by letter
    // has to stop at the first match.
    types[2] = S_RETY{'A', "DAL", nullptr, 5, 3, 0.f, &types[3], 0, 0.f};
    types[3] = S_RETY{'X', "xxx", nullptr, RETY_UNKNOWN_CLASS, -1, 0.f, nullptr, 0, 0.f};
    sh->retys = types;
  }
  void TearDown() override {
    // Restored before the base teardown, since the list lives inside this fixture and the shell
    // must not keep pointers into it.
    if (sh) sh->retys = saved;
    ShellTest::TearDown();
  }
  S_RETY types[4];
  S_RETY* saved = nullptr;
};

// X gives unk whatever name its entry has, and a letter not in the list gives an empty text.
// One-letter input matches in either case. An unknown name such as ZZZ comes back as X with the
// unknown class.
TEST_F(Residues, OneToThreeAndBack) {
  EXPECT_STREQ(tr123('X'), "unk");
  EXPECT_STREQ(tr123('A'), "ALA");
  EXPECT_STREQ(tr123('Q'), "");
  EXPECT_EQ(tr321("g"), 'G');
  EXPECT_EQ(tr321("GLY"), 'G');
  EXPECT_EQ(tr321("DAL"), 'A');
  EXPECT_EQ(tr321("ZZZ"), 'X');
  int kind = -1;
  EXPECT_EQ(tr321ty("a", &kind), 'A');
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(tr321ty("DAL", &kind), 'A');
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(tr321ty("ZZZ", &kind), 'X');
  EXPECT_EQ(kind, RETY_UNKNOWN_CLASS);
}

TEST(Splitrenu, NumberAndInsertion) {
  int n = -1;
  char ins = 0;
  EXPECT_EQ(splitrenu("123A", &n, &ins), 1);
  EXPECT_EQ(n, 123);
  EXPECT_EQ(ins, 'A');
  // The insertion code must be overwritten with a blank here, or the A of the previous call would
  // remain.
  splitrenu("45", &n, &ins);
  EXPECT_EQ(n, 45);
  EXPECT_EQ(ins, ' ');
  splitrenu("99999999999999999999", &n, &ins);  // stays finite
  EXPECT_GT(n, 0);
}

// Finds the step i for which start + i * step equals the value, with i up to the third argument: 7
// = 1 + 3 * 2 gives 3. Step 5 is past the limit, 6 lies between two steps, 0 is below the start
// and a step of zero has no answer, so all of these give -1.
TEST(Ixcmar, WholeStepsInRange) {
  EXPECT_EQ(ixcmar(7, 1, 4, 2), 3);
  EXPECT_EQ(ixcmar(9, 1, 4, 2), 4);
  EXPECT_EQ(ixcmar(11, 1, 4, 2), -1);
  EXPECT_EQ(ixcmar(6, 1, 4, 2), -1);
  EXPECT_EQ(ixcmar(0, 1, 4, 2), -1);
  EXPECT_EQ(ixcmar(1, 1, 4, 0), -1);
}

TEST(Ptime, Advances) {
  double a = ptime();
  EXPECT_GT(a, 0.0);
  // Equality is allowed because two calls in a row may read the same clock tick.
  EXPECT_GE(ptime(), a);
}

}  // namespace names_test
