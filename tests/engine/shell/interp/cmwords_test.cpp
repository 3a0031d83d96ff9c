// Tests of the argument getters: keyword, positional and option searches
// over hand-built word lists, putting words back, the keyword flag table,
// the file-name check of gecmfi, the word listing and string temporaries.
#include "engine/shell/interp/cmwords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"

namespace cmwords_test {

using testshell::drain;

using namespace wordline;

// Fixture that gives a test a hand-built command line. WordLine fills the word pool and the value
// records (tables, parrays and so on), and ShellOutputTest supplies the out and err streams that
// drain() empties. A test calls line(), runs getters that unlink words from the list after
// sh->command, and then checks what is left with rest() and expectLinked().
class CmwordsTest : public testshell::ShellOutputTest, protected wordline::WordLine {
protected:
  // Builds verb + args in the word pool as the lexer links them and makes
  // the verb the current command; `before` words precede the verb on the
  // same line.
  void line(const std::vector<Tok>& args, const std::vector<Tok>& before = {}) {
    // The verb is cm_write throughout, so a test can use other keywords as arguments without
    // confusing them with the command itself.
    build(cm_write, args, before);
  }

  // The argument words left, e.g. "opt:171 i:5 s:abc".
  static std::string rest() {
    std::string r;
    // Starting after the verb leaves out both the verb and the words placed before it. An option
    // and its value show up as two separate entries, so a getter that removed just one of the pair
    // is noticed.
    for (S_CMWD* w = sh->command->next; w; w = w->next) {
      if (!r.empty()) r += ' ';
      switch (w->type) {
        case WD_COMMAND: r += "kw:" + std::to_string(w->code); break;
        case WD_OPTION: r += "opt:" + std::to_string(w->code); break;
        case WD_INTCONST: r += "i:" + std::to_string(w->code); break;
        // std::to_string prints six decimals, so 9.5 becomes "9.500000" and the cut to three
        // characters gives "9.5". This suits values with one digit before the point.
        case WD_REALCONST: r += "r:" + std::to_string(w->real).substr(0, 3); break;
        case WD_STRCONST: r += std::string("s:") + static_cast<S_VAST*>(w->value)->vu; break;
        case WD_UNKNOWN: r += std::string("u:") + static_cast<char*>(w->value); break;
        default: r += "t" + std::to_string(w->type); break;
      }
    }
    return r;
  }

  // The backward links agree with the forward ones.
  static void expectLinked() {
    // The walk goes from the verb forwards, so links among words before the verb are not covered.
    // ASSERT_EQ leaves just this helper on a mismatch, and the calling test goes on.
    for (S_CMWD* w = sh->command; w->next; w = w->next) ASSERT_EQ(w->next->prev, w);
  }

  static void setWarn(bool on) {
    int type = 0;
    S_VALO* l = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
    // The type is checked before the write because fnimnaValue returns an untyped pointer, and the
    // cast to S_VALO holds for a logical variable.
    ASSERT_EQ(type, WD_LOGICAL);
    l->value = on ? 1 : 0;
  }
};

// Several keywords may share one bit: cm_add and cm_append both give bit 0, cm_none and cm_off bit
// 20. Codes without an entry give 0, and so do codes outside the table such as -1 and 100000, so
// fncmo_ has to check the range before it indexes.
TEST(CmwordsFlagTable, EntriesOfCodes) {
  struct Case {
    int code;
    unsigned long long flag;
  } cases[] = {
      {cm_align, 1ULL << 1},  {cm_add, 1ULL << 0},     {cm_append, 1ULL << 0},
      {cm_mute, 1ULL << 18},  {cm_error, 1ULL << 61},  {cm_simple, 1ULL << 30},
      {cm_system, 1ULL << 52}, {cm_none, 1ULL << 20},  {cm_off, 1ULL << 20},
      {cm_atom, 1ULL << 63},  {cm_salt, 1ULL << 63},   {cm_cartesian, 1ULL << 63},
      {cm_flat, 1ULL << 63},  {cm_unique, 1ULL << 40}, {cm_comp_matrix, 1ULL << 57},
      {cm_heavy, 1ULL << 41}, {cm_on, 0},              {cm_view, 0},
      {318, 1ULL << 40},      {319, 0},                {VK_N_COMMANDS, 0},
      {-1, 0},                {100000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fncmo_(c.code), c.flag) << "code " << c.code;
  EXPECT_EQ(KF_mute, 1ULL << 18);
  EXPECT_EQ(KF_error, 1ULL << 61);
}

TEST(CmwordsFlagTable, OneBitPerEntryAndBits54And62Unused) {
  unsigned long long all = 0;
  for (int code = 0; code < CM_FLAG_CODES; code++) {
    unsigned long long f = fncmo_(code);
    // f & (f - 1) clears the lowest set bit, so the result is 0 for no bit or a single bit. With
    // two bits, as in 12 & 11 = 8, it would not be 0.
    EXPECT_EQ(f & (f - 1), 0u) << "code " << code;
    all |= f;
  }
  // The union over the table must fill the 64-bit word except for bits 54 and 62. A new keyword
  // flag that takes one of these two bits has to change this expectation.
  EXPECT_EQ(all, ~((1ULL << 54) | (1ULL << 62)));
}

TEST_F(CmwordsTest, KeywordSearchTakesEachWordOnceWithoutSkipping) {
  // Keyword search looks at option values too: type=mute holds a keyword.
  line({kw(cm_name), opt(cm_type), kw(cm_mute), kw(cm_name), unk("foo")});
  // fncmop looks without removing, while gecmop unlinks the word it finds. The two cm_name words
  // therefore answer two gecmop calls, and the third gives 0.
  EXPECT_EQ(fncmop(cm_name), 1);
  EXPECT_EQ(gecmop(cm_name), 1);
  EXPECT_EQ(gecmop(cm_name), 1);
  EXPECT_EQ(gecmop(cm_name), 0);
  EXPECT_EQ(fncmop(cm_name), 0);
  // With both cm_name words gone, the list is option, mute, foo, so mute is the second argument.
  // The pointer comparison also shows that fncmar returns the word in the list, not a copy.
  EXPECT_EQ(fncmar(WD_COMMAND, cm_mute), sh->command->next->next);
  EXPECT_EQ(gecmo_(cm_mute), KF_mute);
  EXPECT_EQ(gecmo_(cm_new), 0u);
  // Unknown words are compared over their whole text, so the prefix "fo" does not take "foo".
  EXPECT_EQ(gecmopunk("fo"), 0);
  EXPECT_EQ(rest(), "opt:" + std::to_string(cm_type) + " u:foo");
  EXPECT_EQ(gecmopunk("foo"), 1);
  EXPECT_EQ(gecmopunk("foo"), 0);
  EXPECT_EQ(rest(), "opt:" + std::to_string(cm_type));
  expectLinked();
}

TEST_F(CmwordsTest, PositionalGettersSkipOptionValues) {
  line({opt(cm_name), ii(5)});
  EXPECT_EQ(gecmii(-1), -1);
  EXPECT_EQ(gecmar(WD_INTCONST), nullptr);
  EXPECT_EQ(n_cmar(WD_INTCONST), 0);
  // The option getter is as strict about types as the positional ones: a real is asked for, 5 is
  // an integer word, so the default 1.5 comes back and the pair stays for geopii1.
  EXPECT_EQ(geopdb1(cm_name, 1.5), 1.5);  // 5 is an integer word
  EXPECT_EQ(rest(), "opt:" + std::to_string(cm_name) + " i:5");
  EXPECT_EQ(geopii1(cm_name, 0), 5);
  EXPECT_EQ(rest(), "");

  // Each getter matches its type exactly and takes the first unskipped word.
  line({opt(cm_name), db(9.5), db(2.5), ii(7), ii(8), st("a"), typed(WD_ASELCONST, 4)});
  EXPECT_EQ(gecmii(-1), 7);
  EXPECT_EQ(gecmdb(-1), 2.5);
  // gecmnu accepts a number of either type and returns the word itself. After 2.5 and 7 are taken,
  // 8 is the one left, and the next call gives null because 9.5 belongs to the option.
  S_CMWD* num = gecmnu();
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->code, 8);
  EXPECT_EQ(gecmnu(), nullptr);
  EXPECT_STREQ(fncmst("d"), "a");
  EXPECT_STREQ(gecmst("d"), "a");
  EXPECT_STREQ(gecmst("d"), "d");
  EXPECT_EQ(gecmsl(-2), 4);
  EXPECT_EQ(gecmsl(-2), -2);
  EXPECT_EQ(rest(), "opt:" + std::to_string(cm_name) + " r:9.5");
  expectLinked();
}

TEST_F(CmwordsTest, OptionAtTheEndIsSkippedSafely) {
  // The option has no value word after it. A getter that steps over option and value together must
  // notice the end of the list here instead of following a null link.
  line({ii(3), opt(cm_name)});
  EXPECT_EQ(geopii1(cm_name, -4), -4);
  EXPECT_EQ(gecmar(WD_REALCONST), nullptr);
  EXPECT_EQ(gecmii(0), 3);
  EXPECT_EQ(rest(), "opt:" + std::to_string(cm_name));
}

TEST_F(CmwordsTest, AnyTypeTakesTheFirstWordEvenAnOption) {
  line({opt(cm_name), ii(5)});
  // Type -1 matches whatever comes first and switches off the skipping of options, so the option
  // word goes alone and its value 5 becomes an ordinary argument. The unlinked word can still be
  // read through the returned pointer.
  S_CMWD* w = gecmar(-1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->type, WD_OPTION);
  EXPECT_EQ(rest(), "i:5");
  EXPECT_EQ(gecmar(-1)->code, 5);
  EXPECT_EQ(gecmar(-1), nullptr);
  EXPECT_EQ(n_cmar(-1), 0);
}

TEST_F(CmwordsTest, CountsOfArgumentWords) {
  line({st("a"), opt(cm_name), st("b"), st("c")});
  struct Case {
    // A count for a given type leaves out option values, so of the three strings "b" is not
    // counted. Type -1 counts the four words, option and value included.
    int type, count;
  } cases[] = {{WD_STRCONST, 2}, {-1, 4}, {WD_OPTION, 1}, {WD_INTCONST, 0}};
  for (const Case& c : cases) EXPECT_EQ(n_cmar(c.type), c.count) << "type " << c.type;
  // gelsst takes from the end of the line, so "c" comes before "a".
  EXPECT_STREQ(gelsst("d"), "c");
  EXPECT_STREQ(gelsst("d"), "a");
  EXPECT_STREQ(gelsst("d"), "d");  // "b" is an option value
  EXPECT_EQ(rest(), "opt:" + std::to_string(cm_name) + " s:b");
}

TEST_F(CmwordsTest, ValueRecordGetters) {
  line({opt(cm_name), typed(WD_TABLECONST, 1), typed(WD_SARRAYCONST),
        typed(WD_TABLECONST, 37), typed(WD_RARRAYCONST), typed(WD_IARRAYCONST),
        typed(WD_GROBCONST), typed(WD_PARRAYCONST, 2)});
  ASSERT_NE(fncmay(), nullptr);
  EXPECT_EQ(fncmay()->value, &sarrays[0]);  // found, not removed
  unsigned int mask = 99;
  EXPECT_EQ(gecmtb(&mask), &tables[1]);  // the first table is an option value
  // The slot is reduced to its low five bits to fit a 32-bit mask: 37 & 31 = 5, hence bit 5.
  EXPECT_EQ(mask, 1u << 5);              // slot 37: low five bits
  EXPECT_EQ(gecmtb(&mask), nullptr);
  // A failed search clears the caller's mask, so a stale value from an earlier call cannot be
  // mistaken for a selection.
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(gecmtb(nullptr), nullptr);
  EXPECT_EQ(gecmiiay(), &iarrays[0]);
  EXPECT_EQ(gecmiiay(), nullptr);
  EXPECT_EQ(gecmgrob(), &grobs[0]);
  // The integer array has already been taken by gecmiiay, so the numeric search lands on the real
  // array. That removes it, and gecmdbay then finds none.
  S_CMWD* arr = gecmnuay();
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->value, &rarrays[0]);
  EXPECT_EQ(gecmdbay(), nullptr);
  EXPECT_EQ(gecmay()->value, &sarrays[0]);
  EXPECT_EQ(gecmstay(), nullptr);
  EXPECT_EQ(gecmay()->value, &parrays[0]);
  EXPECT_EQ(gecmay(), nullptr);
  // What remains is the option with its table value, which the positional getters passed over.
  EXPECT_EQ(n_cmar(-1), 2);
  expectLinked();
}

TEST_F(CmwordsTest, TableMaskOfSlot) {
  line({typed(WD_TABLECONST, 3)});
  unsigned int mask = 0;
  EXPECT_EQ(gecmtb(&mask), &tables[0]);
  EXPECT_EQ(mask, 1u << 3);
}

TEST_F(CmwordsTest, ParraysByItemKind) {
  line({typed(WD_PARRAYCONST, 1), typed(WD_TABLECONST), typed(WD_PARRAYCONST, 2)});
  // A kind that no parray has must leave the list as it is. Kind 2 then picks the second parray
  // although one of kind 1 stands before it.
  EXPECT_EQ(gecmptay(3), nullptr);
  EXPECT_EQ(gecmptay(2), &parrays[1]);
  EXPECT_EQ(n_cmar(WD_PARRAYCONST), 1);  // the other kind stays
  EXPECT_EQ(gecmptayColumn(2), nullptr);
  EXPECT_EQ(gecmptayColumn(1), &parrays[0]);
  EXPECT_EQ(n_cmar(-1), 1);

  line({typed(WD_PARRAYCONST, 5), typed(WD_PARRAYCONST, 6)});
  // Kind 0 accepts parrays of different kinds, so 5 and 6 come out in line order. The records are
  // numbered 2 and 3 because the first line of this test used up 0 and 1.
  EXPECT_EQ(gecmptay(0), &parrays[2]);
  EXPECT_EQ(gecmptay(0), &parrays[3]);
}

TEST_F(CmwordsTest, OptionGetters) {
  line({opt(cm_name), typed(WD_PARRAYCONST, 1), opt(cm_type), lo(3), opt(cm_color), st("red"),
        opt(cm_atom), typed(WD_ASELCONST, 6), kw(cm_full), kw(cm_select), opt(cm_type),
        ii(2)});
  EXPECT_EQ(geopptay(cm_name, 2), nullptr);  // wrong kind: removed all the same
  EXPECT_EQ(n_cmar(WD_PARRAYCONST), 0);
  // The logical word holds 3 and the getter returns 1: a nonzero value is normalised, so callers
  // may compare with 1.
  EXPECT_EQ(geoplo1(cm_type, 7), 1);
  EXPECT_EQ(geoplo1(cm_type, 7), 7);  // the next type= holds an integer
  EXPECT_EQ(geopii(cm_type), 2);
  EXPECT_EQ(geopii(cm_type), 0);
  // cm_full is on the line as a bare keyword and not as an option, so geopst does not see it.
  // gecmopst accepts both forms.
  EXPECT_EQ(geopst(cm_full), nullptr);
  EXPECT_STREQ(gecmopst(cm_color, "blue"), "red");
  EXPECT_STREQ(gecmopst(cm_full, "bare"), "bare");  // bare keyword, removed
  EXPECT_EQ(gecmopst(cm_full, "bare"), nullptr);
  EXPECT_EQ(gecmopsl(cm_atom, -3), 6);
  // Three outcomes have to stay apart: an option gives its selection 6, a bare keyword gives the
  // passed default -3, and an absent word gives -1.
  EXPECT_EQ(gecmopsl(cm_select, -3), -3);
  EXPECT_EQ(gecmopsl(cm_select, -3), -1);
  EXPECT_EQ(rest(), "");
  EXPECT_STREQ(geopst1(cm_color, "dflt"), "dflt");

  line({opt(cm_name), typed(WD_PARRAYCONST, 4)});
  EXPECT_EQ(geopptay(cm_name, 4), &parrays[1]);
  EXPECT_EQ(rest(), "");
}

TEST_F(CmwordsTest, OptionOfOtherTypeIsPassedForALaterOne) {
  line({opt(cm_name), st("x"), opt(cm_name), db(4.5)});
  // The search does not stop at the first name=, whose value is a string. It goes on to the
  // second, which holds a real, and removes that pair from the middle or end of the list without
  // disturbing the first.
  EXPECT_EQ(geopdb1(cm_name, 0), 4.5);
  EXPECT_EQ(rest(), "opt:" + std::to_string(cm_name) + " s:x");
  expectLinked();
}

TEST_F(CmwordsTest, FileNameCheck) {
  // The limit applies to one part of the path, not to the whole: 125 characters pass and 126 fail,
  // while two parts of 125 joined by '/' or '\' pass. Control characters and 0x7f are refused, but
  // bytes above 0x7f pass, so the check must not treat a negative char as a control character.
  std::string c125(125, 'a'), c126(126, 'a');
  struct Case {
    std::string text;
    bool passes;
  } cases[] = {
      {"dir/file.vek", true},
      {"", true},
      {c125, true},
      {c126, false},
      {"d/" + c125, true},
      {"d/" + c126, false},
      {c125 + "/" + c125, true},
      {c125 + "\\" + c125, true},
      {"a\nb", false},
      {"tab\there", false},
      {std::string("del\x7f"), false},
      {"caf\xc3\xa9.vek", true},
  };
  setWarn(false);
  for (const Case& c : cases) {
    // The first string belongs to the option and must never be taken as the file name. It is also
    // left out of the count, so 0 or 1 below speaks of the tested text alone.
    line({opt(cm_name), st("opt"), st(c.text.c_str())});
    const char* got = gecmfi("def.vek");
    if (c.passes) {
      EXPECT_EQ(got, c.text) << c.text;
      EXPECT_EQ(n_cmar(WD_STRCONST), 0);
    } else {
      EXPECT_STREQ(got, "def.vek") << c.text;
      EXPECT_EQ(n_cmar(WD_STRCONST), 1);  // left in place
    }
  }
  EXPECT_EQ(drain(err) + drain(out), "");

  line({});
  EXPECT_STREQ(gecmfi("def.vek"), "def.vek");
}

TEST_F(CmwordsTest, FileNameWarningUnderWarnSetting) {
  setWarn(true);
  // The newline makes the name fail, and the length shows the shortening in the message: 29
  // characters and two dots are printed. The short text in the second case appears whole, with its
  // tab unchanged.
  line({st("0123456789012345678901234567890\n")});
  EXPECT_STREQ(gecmfi("x.vek"), "x.vek");
  EXPECT_EQ(drain(err) + drain(out),
            " Warning> [329] string '01234567890123456789012345678..' does not look like a "
            "file name, trying default name 'x.vek'\n");
  line({st("a\tb")});
  gecmfi("y");
  EXPECT_EQ(drain(err) + drain(out),
            " Warning> [329] string 'a\tb' does not look like a file name, trying default "
            "name 'y'\n");
}

TEST_F(CmwordsTest, PuttingWordsBack) {
  line({ii(1)});
  ASSERT_EQ(pucmop(cm_mute), 1);
  EXPECT_EQ(fncmar(WD_COMMAND, cm_mute), sh->command->next);  // first argument
  // The word made by pucmop comes from the scratch storage that isbfcm recognises, not from the
  // word pool.
  EXPECT_TRUE(isbfcm(sh->command->next));
  EXPECT_EQ(gecmop(cm_mute), 1);

  S_CMWD* taken = gecmar(WD_INTCONST);
  ASSERT_NE(taken, nullptr);
  ASSERT_EQ(pucmst("hello"), 1);
  ASSERT_EQ(pucmst(""), 1);
  ASSERT_EQ(pucmar(taken), 1);
  // pucmar puts its word in front, while pucmst adds at the end. Called in the order "hello", "",
  // taken, they give i:1, hello and the empty string.
  EXPECT_EQ(rest(), "i:1 s:hello s:");
  expectLinked();
  S_CMWD* last = sh->command->next->next->next;
  EXPECT_EQ(last->next, nullptr);
  EXPECT_TRUE(isbfcm(last->value));
  // An empty string is a found value and differs from the null default, which would mean that no
  // string was there.
  EXPECT_STREQ(gelsst(nullptr), "");
  EXPECT_STREQ(gecmst(nullptr), "hello");
}

TEST_F(CmwordsTest, NoCurrentCommandGivesAbsentResults) {
  line({ii(4), st("s"), kw(cm_mute), opt(cm_name), ii(2)});
  // The words stay in the pool and just the current command is gone, so a getter that reads
  // sh->command without a null test would crash here.
  sh->command = nullptr;
  unsigned int mask = 5;
  EXPECT_EQ(gecmii(3), 3);
  EXPECT_STREQ(gecmst("d"), "d");
  EXPECT_STREQ(gecmfi("f"), "f");
  EXPECT_EQ(gecmop(cm_mute), 0);
  EXPECT_EQ(fncmop(cm_mute), 0);
  EXPECT_EQ(gecmar(-1), nullptr);
  EXPECT_EQ(n_cmar(-1), 0);
  EXPECT_EQ(geopii1(cm_name, 9), 9);
  EXPECT_EQ(gecmtb(&mask), nullptr);
  // The mask is cleared even though there is no list to search.
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(pucmar(&sh->wordPool[1]), 0);
  EXPECT_EQ(pucmop(cm_mute), 0);
  EXPECT_EQ(pucmst("x"), 0);
}

TEST_F(CmwordsTest, WordListing) {
  S_VAST named{};
  std::strcpy(named.name, "s_title");
  S_VAST* temp = mkbfst(3);
  ASSERT_NE(temp, nullptr);
  // The line starts before the verb: x = 1 ; write ...
  line({opt(cm_name), db(2.5), typed(WD_TABLECONST, 3), st("t")},
       {unk("x"), {WD_ARITH, 0}, {WD_FUNCTION, 0, 0, nullptr}});
  // A named record prints its name in the last column. The real word gets a temporary with an
  // empty name instead, and its column stays blank.
  sh->command->next->next->next->next->value = &named;  // the string word
  S_CMWD* real = sh->command->next->next;
  real->value = temp;
  // Earlier output is thrown away so that the comparison sees the listing alone.
  drain(out);
  primcmak("T");
  // The listing begins at the first word of the line, not at the verb. The last column is 16 wide,
  // which is why the function name is padded by 16 minus its length. The table word shows its slot
  // 3 in the number column.
  std::string expected = std::string(" -wordType---ic--num--- T ---\n") +
                         "  Unknown    42 0.000        x               \n" +
                         "  arithWord  1  0.000        =               \n" +
                         "  function   2  0.000        " + functions_[0] +
                         std::string(16 - std::strlen(functions_[0]), ' ') + "\n" +
                         "  command    0  0.000        write           \n" +
                         "  option     43 0.000        name            \n" +
                         "  RealConst  8  2.500                        \n" +
                         "  TableCon   32 3.000                        \n" +
                         "  StrConst   10 0.000        s_title         \n";
  EXPECT_EQ(drain(out), expected);
}

TEST_F(CmwordsTest, StringTemporaries) {
  S_VAST* s = mkbfst(5);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "");
  EXPECT_EQ(s->flags, 0u);
  ASSERT_NE(s->vu, nullptr);
  EXPECT_STREQ(s->vu, "");
  EXPECT_TRUE(isbfcm(s));
  // A length of 5 must leave room for the terminator, so the byte at offset 5 still belongs to the
  // scratch storage, and "abcde" fits exactly.
  EXPECT_TRUE(isbfcm(s->vu + 5));
  std::strcpy(s->vu, "abcde");

  S_VAST* none = mkbfst(-1);
  ASSERT_NE(none, nullptr);
  // A negative length makes a record without a text buffer, whereas length 0 gives a real empty
  // string.
  EXPECT_EQ(none->vu, nullptr);

  S_VAST* empty = mkbfst(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty->vu, "");
}

}  // namespace cmwords_test
