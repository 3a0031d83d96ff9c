// Tests of the engine's text helpers: escape-decoding copies, case, tests,
// trimming and padding, the fixed-width slots, bounded edits, hex bytes,
// value counts and the library path joined to s_vekhome.
#include "engine/util/strhelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace strhelp_test {

using testshell::drain;

// Fills the buffer with Z first and cuts the result by the returned count, not at the terminator,
// so a count that is too high shows up as stray characters. The decoded text must stay within 64
// bytes.
std::string decoded(const char* source, int n, int* count) {
  char out[64];
  std::memset(out, 'Z', sizeof out);
  *count = vkstrncpy(out, source, n);
  return std::string(out, *count);
}

TEST(Vkstrncpy, DecodesEscapesByTable) {
  // Worked cases: \101 is 1*64 + 0*8 + 1 = 65, the letter A, while \477 would be 319, more than a
  // byte holds. With n = 4 the limit is three source characters, yet the escape that starts at the
  // third still takes its n.
  struct Case {
    const char* source;
    int n;
    std::string expected;
  } cases[] = {
      {"a\\nb", 10, "a\nb"},
      {"\\101", 10, "A"},
      {"\\x", 10, "\\x"},
      {"\\89", 10, "\\89"},
      {"\\\"q\\\\", 10, "\"q\\"},
      {"\\a\\b\\f\\r\\t\\v", 20, "\a\b\f\r\t\v"},
      {"\\477", 10, "\\477"},   // first octal digit above 3 is no escape
      {"\\12x", 10, "\\12x"},   // two digits are not enough
      {"ab\\", 10, "ab\\"},     // a final backslash is kept
      {"abcdef", 4, "abc"},     // n - 1 source characters
      {"ab\\n", 4, "ab\n"},     // an escape begun below the limit is whole
  };
  for (const Case& c : cases) {
    int count = 0;
    std::string got = decoded(c.source, c.n, &count);
    EXPECT_EQ(got, c.expected) << c.source;
    EXPECT_EQ(count, static_cast<int>(c.expected.size())) << c.source;
  }
}

TEST(Vkstrncpy, TerminatesAndCounts) {
  char out[16];
  EXPECT_EQ(vkstrncpy(out, "a\\nb", 10), 3);
  EXPECT_STREQ(out, "a\nb");
  // The buffer still holds the text of the call before, so this also shows that an empty source
  // writes its terminator.
  EXPECT_EQ(vkstrncpy(out, "", 10), 0);
  EXPECT_STREQ(out, "");
}

TEST(SVkstrncpy, OnlyDoubledQuotes) {
  char out[16];
  EXPECT_EQ(s_vkstrncpy(out, "it''s", 10), 4);
  EXPECT_STREQ(out, "it's");
  // Five source characters come out as five: the backslash pair is not decoded and a lone quote
  // stays.
  EXPECT_EQ(s_vkstrncpy(out, "a\\nb'", 10), 5);
  EXPECT_STREQ(out, "a\\nb'");
}

TEST(Case, AsciiOnly) {
  // The q also ends the hex escape; a letter from a to f there would be read as part of it. Both
  // calls change text in place, so the second starts from the upper-case result.
  char text[] = "aZ\xe4q1";
  EXPECT_STREQ(sttoup(text), "AZ\xe4Q1");
  EXPECT_STREQ(sttolw(text), "az\xe4q1");
}

TEST(Tests, PrefixSuffixExtensionAndNonEmpty) {
  EXPECT_EQ(stfs("abc", "ab"), 1);
  EXPECT_EQ(stfs("abc", "abcd"), 0);
  EXPECT_EQ(stfs("abc", ""), 1);
  EXPECT_EQ(sten("abc", "bc"), 1);
  EXPECT_EQ(sten("abc", "ab"), 0);
  EXPECT_EQ(sten("bc", "abc"), 0);
  EXPECT_EQ(sten("abc", ""), 1);
  EXPECT_EQ(isFileExt("model.PDB", ".pdb"), 1);
  EXPECT_EQ(isFileExt("model.PDB", ""), 1);
  EXPECT_EQ(isFileExt("a", ".pdb"), 0);
  EXPECT_EQ(isFileExt("model.pdbx", ".pdb"), 0);
  EXPECT_EQ(stxs(" "), 1);
  EXPECT_EQ(stxs(""), 0);
}

TEST(Trim, TrailingLeadingAndLineCut) {
  char a[] = "abc \t\n\r";
  EXPECT_STREQ(stzctl(a), "abc");
  char b[] = "    ";
  EXPECT_STREQ(stzctl(b), "");
  char c[] = " \t\nxy z";
  EXPECT_STREQ(stlfof(c), "xy z");
  char d[] = "\nab\ncd";
  EXPECT_STREQ(strmcr(d), "\nab");  // the first character is never the cut
}

// The longest result is 255 characters, three marks and then 252 blanks. A width of 253 therefore
// shows one mark, and anything above 255 gives the same text as 255.
TEST(Spaces, BlanksAndOverflowMarks) {
  EXPECT_STREQ(spaces(3), "   ");
  EXPECT_STREQ(spaces(0), "");
  EXPECT_STREQ(spaces(-4), "");
  EXPECT_EQ(std::strlen(spaces(252)), 252u);
  EXPECT_EQ(std::string(spaces(252)).find('<'), std::string::npos);
  EXPECT_EQ(std::string(spaces(253)).substr(0, 2), "< ");
  std::string all = spaces(255);
  EXPECT_EQ(all.size(), 255u);
  EXPECT_EQ(all.substr(0, 4), "<<< ");
  EXPECT_EQ(std::string(spaces(1000)), all);
}

TEST(Pad, AdbkAndCpstfr) {
  char a[16] = "ab";
  EXPECT_STREQ(adbk(a, 5), "ab   ");
  char b[16] = "abcdef";
  EXPECT_STREQ(adbk(b, 3), "abcdef");
  char out[16];
  // Positions count from 1 and both ends are included. An end past the text is clipped, and a
  // start after the end gives an empty result.
  EXPECT_STREQ(cpstfr(out, "abcdef", 2, 4), "bcd");
  EXPECT_STREQ(cpstfr(out, "abcdef", 5, 99), "ef");
  EXPECT_STREQ(cpstfr(out, "abc", 3, 2), "");
}

class Fixed : public testshell::ShellOutputTest {};

// Both results are checked only after the second call; with a single slot, a would already read as
// the second text.
TEST_F(Fixed, StfxleSlotsAlternate) {
  const char* a = stfxle("abc", 5);
  const char* b = stfxle("abc", 2);
  EXPECT_STREQ(a, "abc  ");
  EXPECT_STREQ(b, "ab");
  EXPECT_STREQ(stfxle("x", 0), "");
  EXPECT_EQ(std::strlen(stfxle("x", 126)), 126u);
}

TEST_F(Fixed, StfxleRefusesTooWide) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(stfxle("abc", 127), nullptr);
  // The message is looked for in the process's standard error and both shell channels together, so
  // the test does not depend on which one carries it.
  std::string printed = testing::internal::GetCapturedStderr() + drain(out) + drain(err);
  EXPECT_EQ(sh->lastErrorCode, 3206);
  EXPECT_NE(printed.find("[3206] function stfxle: string abc is longer than 128"),
            std::string::npos)
      << printed;
}

// The stops count towards the width: 4 leaves two letters and two stops, 1 leaves room for a
// single stop. Text that fits is not padded, and widths beyond the buffer end at 127 characters.
TEST(Stfxle2, CutsWithFullStops) {
  EXPECT_STREQ(stfxle2("abcdef", 4), "ab..");
  EXPECT_STREQ(stfxle2("abc", 3), "a..");
  EXPECT_STREQ(stfxle2("ab", 3), "ab");
  EXPECT_STREQ(stfxle2("ab", 1), ".");
  EXPECT_STREQ(stfxle2("ab", 0), "");
  EXPECT_EQ(stfxle2(nullptr, 3), nullptr);
  std::string longText(300, 'x');
  EXPECT_EQ(std::strlen(stfxle2(longText.c_str(), 500)), 127u);
}

// The last argument is the size of the whole buffer. "ab", a blank, "cd" and the terminator need 6
// bytes, so size 5 leaves the text as it was. No blank is put before the first word.
TEST(Edit, TxtAppend) {
  char a[10] = "ab";
  EXPECT_STREQ(txt_append(a, "cd", 10), "ab cd");
  char b[10] = "ab";
  EXPECT_STREQ(txt_append(b, "cd", 5), "ab");
  char c[10] = "";
  EXPECT_STREQ(txt_append(c, "cd", 10), "cd");
  EXPECT_STREQ(txt_append(c, nullptr, 10), "cd");
  EXPECT_EQ(txt_append(nullptr, "x", 10), nullptr);
}

TEST(Edit, RemoveAndSubstitute) {
  char a[] = "abcabc";
  EXPECT_EQ(txt_fnzc(a, "ca"), 1);
  EXPECT_STREQ(a, "abbc");
  EXPECT_EQ(txt_fnzc(a, "zz"), 0);
  char b[32] = "one two three";
  char work[32];
  EXPECT_STREQ(sbst(b, "two", "2222", work, sizeof b), "one 2222 three");
  EXPECT_STREQ(sbst(b, "none", "x", work, sizeof b), "one 2222 three");
}

// Replacing b leaves two letters: with six new characters and the terminator that makes 9 bytes,
// one too many for 8, while five make exactly 8.
TEST(Edit, SbstRefusesWhatWouldNotFit) {
  char guard[24];
  std::memset(guard, '#', sizeof guard);
  std::memcpy(guard, "abc", 4);  // an 8-byte text area, then guard bytes
  char work[32];
  EXPECT_STREQ(sbst(guard, "b", "123456", work, 8), "abc");
  EXPECT_EQ(guard[8], '#');
  EXPECT_STREQ(sbst(guard, "b", "12345", work, 8), "a12345c");
}

TEST(Values, Hex2bin) {
  EXPECT_EQ(hex2bin('4', 'f'), 79);
  // A character that is no hex digit counts as 0, so this is 0*16 + 1.
  EXPECT_EQ(hex2bin('z', '1'), 1);
  EXPECT_EQ(hex2bin('F', 'F'), 255);
}

TEST(Values, Ixstar) {
  const char* const list[] = {"a", "bb", "c", ""};
  EXPECT_EQ(ixstar("bb", list), 1);
  EXPECT_EQ(ixstar("d", list), -1);
  // The list has no count; its last entry marks the end and is never a match itself.
  EXPECT_EQ(ixstar("", list), -1);
}

class Occur : public testshell::ShellOutputTest {};

TEST_F(Occur, CountsByWidth) {
  int a[] = {1, 2, 1};
  int one = 1;
  EXPECT_EQ(n_occur(a, 4, 3, &one), 2);
  long long b[] = {5, 5, 5, 6};
  long long five = 5;
  EXPECT_EQ(n_occur(b, 8, 4, &five), 3);
  short c[] = {7, 8};
  short eight = 8;
  EXPECT_EQ(n_occur(c, 2, 2, &eight), 1);
  char d[] = "xyx";
  EXPECT_EQ(n_occur(d, 1, 3, "x"), 2);
}

TEST_F(Occur, OtherWidthIsAbsurd) {
  int a[] = {1, 2, 1};
  int one = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(n_occur(a, 3, 3, &one), 0);
  std::string printed = testing::internal::GetCapturedStderr() + drain(out) + drain(err);
  EXPECT_EQ(sh->lastErrorCode, 3214);
  EXPECT_NE(printed.find("[3214] vek-absurd, n_occur can't handle 3-byte values"),
            std::string::npos)
      << printed;
}

// A path given is kept for the process, and null only reads it back, so the order of these two
// calls matters.
TEST(Home, StoredAndReturned) {
  EXPECT_STREQ(getvekhome("/opt/x"), "/opt/x");
  EXPECT_STREQ(getvekhome(nullptr), "/opt/x");
}

class Library : public testshell::ShellTest {
protected:
  // Stores the pointer, not a copy, so value must outlive every read of the variable. The old
  // pointer is saved first for TearDown.
  void setString(const char* name, const char* value) {
    int type = 0;
    S_VAST* v = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING);
    saved.push_back({v, v->vu});
    v->vu = const_cast<char*>(value);
  }
  void TearDown() override {
    // One test may set the same variable several times. Going backwards puts the first saved
    // pointer, the original one, in last.
    for (auto s = saved.rbegin(); s != saved.rend(); ++s) s->first->vu = s->second;
    ShellTest::TearDown();
  }
  std::vector<std::pair<S_VAST*, char*>> saved;
};

TEST_F(Library, JoinsToHome) {
  setString("s_vekhome", "/opt/vek");
  EXPECT_STREQ(s_lib1("file.txt"), "/opt/vek/file.txt");
  EXPECT_STREQ(s_lib1("./file.txt"), "./file.txt");
  EXPECT_STREQ(s_lib1("a\\b"), "a\\b");
  setString("s_vekhome", "/opt/vek/");
  EXPECT_STREQ(s_lib1("f"), "/opt/vek/f");
  setString("s_vekhome", "");
  EXPECT_STREQ(s_lib1("f"), "f");
  setString("s_vekhome", "/h");
  EXPECT_STREQ(s_lib(), "/h/vek");
}

TEST_F(Library, OverlongPathIsRefused) {
  std::string dir(1000, 'd');
  setString("s_vekhome", dir.c_str());
  std::string name(30, 'n');
  EXPECT_STREQ(s_lib1(name.c_str()), "");
  // The home takes 1000 characters and the slash one, so 22 more reach the longest path of 1023.
  // The 30 above would have made 1031.
  std::string fits(1023 - 1001, 'n');
  EXPECT_EQ(std::strlen(s_lib1(fits.c_str())), 1023u);
}

TEST_F(Library, BftolwLowersInputBuffer) {
  // Lines of a text buffer end in NULs: every line is lowered.
  char text[] = "ABC def\0GHI\0";
  char* savedBuffer = sh->gbfibf;
  long long savedLength = sh->gbfiln;
  sh->gbfibf = text;
  // Counts both NULs: 8 bytes for the first line and 4 for the second. Stopping at the first NUL
  // would leave GHI as it is.
  sh->gbfiln = 12;
  bftolw();
  // The shell gets its own buffer back before the checks, since text lives only as long as this
  // test.
  sh->gbfibf = savedBuffer;
  sh->gbfiln = savedLength;
  EXPECT_STREQ(text, "abc def");
  EXPECT_STREQ(text + 8, "ghi");
}

}  // namespace strhelp_test
