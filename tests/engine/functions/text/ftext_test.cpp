// Tests of Tostring and Money through the command loop (values, formats
// that must not reach printf, messages) and of multiRegexpDelete.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/functions/text/ftext.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/sequence.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace ftext_test {

using testscript::Script;
using testscript::ScriptTest;

// Most tests here pass literals through the shell. The sequence array is built by hand in the
// shell's variable table, and the MultiRegexpDelete cases call the function directly without this
// fixture.
class TextTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Returns early if the base set-up failed fatally, before the shell setting is touched.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

// A sequence array: its items are sequence values, one slot left empty.
TEST_F(TextTest, TextsAndLengthsOfSequenceArrays) {
  int index = variable("P_seq", WD_PARRAY);
  S_VAPTAY* p = &sh->vaptay[index];
  p->itemKind = PT_SEQUENCE;
  // Slot 1 is never assigned, so it is the zeroed storage that makes it the empty item between the
  // two sequences.
  p->pt = NNEW0(void*, 3);
  Sequence* a = new Sequence();
  a->setAlphabet(&AlphabetAmino::a());
  ASSERT_TRUE(a->fromString(KivString("MKV")));
  Sequence* b = new Sequence();
  b->setAlphabet(&AlphabetAmino::a());
  p->pt[0] = a;
  p->pt[2] = b;  // a sequence without codes
  // The size counts the empty slot too, so both functions must return three items: the null slot
  // and the sequence without codes each give an empty text and length 0.
  p->size = 3;
  const Script scripts[] = {
      {"S_t = Tostring(P_seq)\nprint Nof(S_t) S_t[1] '[' + S_t[2] + S_t[3] + ']'\n", "3 MKV [] \n", nullptr},
      {"print Length(P_seq)\n", "3 0 0 \n", nullptr},
  };
  // The scripts have to run before the sequences are deleted, because the variable holds plain
  // pointers to them.
  CHECK_SCRIPTS(scripts);
  // No owner of sequence items is installed in this program.
  delete a;
  delete b;
  // The variable outlives this test body's use of it, so its slots are cleared to keep them from
  // pointing at freed sequences.
  p->pt[0] = p->pt[2] = nullptr;
}

// Exact ties round to the even digit, as printf does: 2.5 with no decimals gives 2, and 1.25 with
// one gives 1.2. With integer keys a text is chosen by equality, and one extra text serves the
// values not found; without it they become empty. With real limits the choice is by interval: for
// 1. and 2., 0.5 is low, 1. is already mid, and 2.5 is high.
TEST_F(TextTest, TostringValues) {
  const Script scripts[] = {
      {"print Tostring(255 '%05x') Tostring(255 '%s') Tostring(7) Tostring(-3 '[%d]')\n", "000ff 255 7 [-3] \n",
       nullptr},
      {"print Tostring(5 binary)\n", "00000000000000000000000000000101 \n", nullptr},
      {"print Tostring(-1 binary) Tostring({2, 0} binary)\n",
       "11111111111111111111111111111111 00000000000000000000000000000010 00000000000000000000000000000000 \n",
       nullptr},
      {"print Tostring(2.5 3) Tostring(2.5 0) Tostring(1.) Tostring(ND) Tostring(ND '%.2f') Tostring(0.25 '%.1e')\n",
       "2.500 2 1. ND ND 2.5e-01 \n", nullptr},
      // Formats that do not fit a real give its default text.
      {"print Tostring(2.5 '%d') Tostring(2.5 '%n') Tostring(2.5 '%s') Tostring(2.5 '%f %f')\n",
       "2.5 2.5 2.5 2.5 \n", nullptr},
      {"print Tostring(yes) Tostring(no) Tostring(\"a b\")\n", "yes no a b \n", nullptr},
      {"print Tostring({1, 2} '%03d') Tostring({1.5, 2.}) Tostring({1.5, 2.} \"%.1f\") Tostring({1.25} 1)\n",
       "001 002 1.5 2. 1.5 2.0 1.2 \n", nullptr},
      {"print Tostring({'a', 'b'}) Nof(Tostring({1, 2, 3}))\n", "a b 3 \n", nullptr},
      {"print Tostring({1, 5, 7} {5, 7} {'five', 'seven', \"other\"})\n", "other five seven \n", nullptr},
      {"print Nof(Tostring({1, 5, 7} {5, 7} {'five', 'seven'})) Tostring({1, 5, 7} {5, 7} {'five', 'seven'})\n",
       "3  five seven \n", nullptr},
      {"print Tostring({0.5, 1., 2.5, 3.} {1., 2.} {\"low\", \"mid\", \"high\"})\n", "low mid high high \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Integer keys accept as many texts as keys or one more, so one key with three texts fails. Real
// limits need one more text than limits, since two limits make three intervals, and they must
// ascend.
TEST_F(TextTest, TostringMessages) {
  const Script scripts[] = {
      {"print Tostring({1} {5} {'a'} {'b'})\n", "", "[3962] wrong arguments. Syntax:\n Tostring( <i|r>"},
      {"print Tostring(1 full)\n", "", "[3962] wrong arguments."},
      {"print Tostring({1, 5} {5} {'a', 'b', 'c'})\n", "", " [4006] replacement value array has incorrect size"},
      {"print Tostring({1.} {2., 1.} {'a', 'b', 'c'})\n", "", "[4018] sorted array required"},
      {"print Tostring({1.} {1., 2.} {'a', 'b'})\n", "", "[4006] replacement value array has incorrect size"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TextTest, Money) {
  const Script scripts[] = {
      {"print Money(1234567) Money(-1234.5) Money(2.999) Money(0) Money(0.125)\n",
       "$1,234,567.00 $-1,234.50 $3.00 $0.00 $0.13 \n", nullptr},
      {"print Money(1234.5 '%.M EUR') Money(1234.5 '%m USD') Money(12 'EUR ') Money(1000000 \"%M\")\n",
       "1.234,50 EUR 1,234 USD EUR 12.00 1.000.000 \n", nullptr},
      // The prefix is copied, never formatted.
      {"print Money(5 '%n %.m') Money(5 '%s%d')\n", "%n 5.00 %s%d5.00 \n", nullptr},
      // Whole parts beyond 32 bits.
      {"print Money(10000000000.) Money(-2147483648) Money(9007199254740992.)\n",
       "$10,000,000,000.00 $-2,147,483,648.00 $9,007,199,254,740,992.00 \n", nullptr},
      {"print Money(18014398509481984.)\n", "", "[1526] wrong arguments. Syntax:\n Money( <i|r_> [<s_format>] )"},
      {"print Money(\"a\")\n", "", "[1526] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TextTest, MoneyTextLimit) {
  // Prefixes of 1019 and 1020 characters, built in pieces shorter than a
  // command line.
  std::string half(500, 'p');
  // The prefix has 500 + 500 + 19 characters and "1.00" adds 4, which makes 1023, the longest
  // result accepted; one more q gives 1024 and the error.
  std::string fits = "s = \"" + half + "\"\ns = s + s + \"" + std::string(19, 'q') + "\"\nprint Length(Money(1 s))\n";
  run(fits.c_str());
  EXPECT_EQ(printed, "1023 \n") << reported;
  std::string over = "s = \"" + half + "\"\ns = s + s + \"" + std::string(20, 'q') + "\"\nprint Money(1 s)\n";
  run(over.c_str());
  EXPECT_NE(reported.find("[1526] wrong arguments."), std::string::npos) << reported;
}

// Without MRD_REPEAT each pattern removes one match, so aaa becomes aa; with it the removals go on
// until the text is empty or nothing more is removed. The pattern x* matches the empty string in
// abc, and the call must still end with the text unchanged.
TEST(MultiRegexpDelete, Passes) {
  struct {
    const char* text;
    std::vector<const char*> patterns;
    int options;
    const char* result;
  } cases[] = {
      {"  ab  ", {" +$", "^ +"}, 0, "ab"},
      {"aaa", {"a"}, MRD_REPEAT, ""},
      {"aaa", {"a"}, 0, "aa"},
      // A removal at the very end starts no further pass.
      {"axx", {"x$"}, MRD_REPEAT, "ax"},
      {"abc", {"x*"}, MRD_REPEAT, "abc"},
      {"", {"a"}, MRD_REPEAT, ""},
  };
  for (const auto& c : cases) {
    // The function edits the text in place, so each case works on a writable copy; the string
    // literals themselves must not be modified.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.text);
    int n = static_cast<int>(std::strlen(buf));
    // The length goes in and comes back through n. The result is 1 even for the cases in which
    // nothing is deleted, so it doesn't tell whether the text changed.
    EXPECT_EQ(multiRegexpDelete(buf, &n, c.patterns.data(), static_cast<int>(c.patterns.size()), c.options), 1);
    EXPECT_STREQ(buf, c.result) << c.text;
    // Checked apart from the text, because a caller that relies on n would go wrong if it no
    // longer matched the terminating zero.
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.result))) << c.text;
  }
}

}  // namespace ftext_test
