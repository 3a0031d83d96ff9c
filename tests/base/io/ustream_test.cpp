// Tests of the text streams: the format flags, width and fill of formatted
// writes, typed and character reads over memory and files (never past a
// range without terminator), round trips through files and strings, UFile
// and the text of numeric vectors.
#include "base/io/ustream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/values/gvector.h"
#include "base/values/numvector.h"

namespace ustream_test {

// Checks text streams by writing to or reading from memory and temporary files and comparing exact
// bytes; the helper keeps embedded zeros by copying with the length. The file fixture creates a
// directory per test, remembers the paths handed out and removes them afterwards. Many tests loop
// over tables with a fresh stream per entry, so flags, width and position do not carry over
// between entries. One table of delimiter reads serves both the memory and the file stream,
// because the two leave the delimiter in different places.
std::string bytes(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// A private directory under $TMPDIR (default /tmp) for the file tests.
class UStreamFiles : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/ustream_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
    // storage, and dir_ holds the real name afterwards.
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
  }
  // rmdir removes only an empty directory, so a file whose name did not come from path() would
  // keep the directory in place. A path that was handed out but never created just makes unlink
  // fail, which is ignored.
  void TearDown() override {
    for (const std::string& p : paths_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }
  // Records the name for removal even if the test never creates the file. The result is a copy, so
  // it stays valid when paths_ grows.
  std::string path(const char* name) {
    paths_.push_back(dir_ + "/" + name);
    return paths_.back();
  }
  std::string makeFile(const char* name, const std::string& content) {
    std::string p = path(name);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return p;
  }
  // A file that cannot be opened gives the same empty string as an empty file.
  std::string contentOf(const std::string& p) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    std::string out;
    if (!f) return out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }

  std::string dir_;
  std::vector<std::string> paths_;
};

// ---- Flags, width and fill ----------------------------------------------

TEST(UIOS, GetMaskUnitesTheGroupsTouched) {
  // One flag brings in the mask of its whole group: Hex alone gives 0x3, and Oct with Fixed gives
  // 0x3 | 0x300. setf relies on such masks to know what to clear.
  EXPECT_EQ(UIOS::getMask(0), 0);
  EXPECT_EQ(UIOS::getMask(UIOS::Hex), 0x3);
  EXPECT_EQ(UIOS::getMask(UIOS::Oct | UIOS::Fixed), 0x303);
  EXPECT_EQ(UIOS::getMask(UIOS::Left | UIOS::BoolAlpha), 0x6008);
}

TEST(UOStream, SetfClearsTheGroupBeforeSetting) {
  UOStrStream os;
  os.setf(UIOS::Hex | UIOS::Upper);
  // Oct clears Hex because both belong to the base group, while Upper lies outside it and stays.
  // The return value is the complete old set of flags, which a caller can hand back to flags() to
  // restore it.
  int old = os.setf(UIOS::Oct);
  EXPECT_EQ(old, UIOS::Hex | UIOS::Upper);
  EXPECT_EQ(os.flags(), UIOS::Oct | UIOS::Upper);
  os.setf(UIOS::Scientific);
  // If Scientific were not cleared here, both bits would be set, and that combination prints in
  // the shortest form instead of fixed.
  os.setf(UIOS::Fixed);
  EXPECT_EQ(os.flags() & UIOS::RealMask, UIOS::Fixed);
  os.unsetf(UIOS::Upper);
  EXPECT_EQ(os.flags(), UIOS::Oct | UIOS::Fixed);
}

// One integer write on a fresh stream: the settings made before it and the text it must give.
struct IntCase {
  int flags;
  int width;
  char fill;
  int value;
  const char* text;
};

// The width is a minimum that includes the sign, so -5 in width 4 with fill '0' becomes -005. Only
// a blank or '0' has an effect as fill. Upper changes nothing in octal, which has no letters, and
// Grouped adds no separators.
TEST(UOStream, IntegerWritesFollowBaseWidthAndFill) {
  const IntCase cases[] = {
      {0, 0, ' ', 255, "255"},
      {UIOS::Hex, 0, ' ', 255, "ff"},
      {UIOS::Hex | UIOS::Upper, 4, '0', 255, "00FF"},
      {UIOS::Oct, 0, ' ', 8, "10"},
      {UIOS::Oct | UIOS::Upper, 0, ' ', 8, "10"},
      {UIOS::BaseMask, 0, ' ', 255, "ff"},  // base 3 is hexadecimal too
      {UIOS::Left, 5, ' ', 12, "12   "},
      {UIOS::Left, 5, '0', 12, "12   "},   // C printf: '-' beats '0'
      {0, 5, ' ', 12, "   12"},
      {0, 5, '*', -12, "  -12"},           // other fill characters are ignored
      {0, 4, '0', -5, "-005"},
      {UIOS::Grouped | UIOS::Right, 0, ' ', 1234567, "1234567"},
  };
  for (const IntCase& c : cases) {
    UOStrStream os;
    os.flags(c.flags);
    os.width(c.width);
    os.fill(c.fill);
    EXPECT_TRUE(os.write(c.value));
    EXPECT_EQ(bytes(os.str()), c.text) << "flags " << c.flags << " width " << c.width;
    // The write itself sets the width back to 0, so a caller must set it again before each padded
    // number.
    EXPECT_EQ(os.width(), 0);
  }
}

// The first 255 is padded to 00FF and the second comes out as plain FF. Flags and fill stay; just
// the width is used up.
TEST(UOStream, WidthAppliesToTheNextWriteOnly) {
  UOStrStream os;
  os.setf(UIOS::Hex | UIOS::Upper);
  os.fill('0');
  os.width(4);
  os.write(255);
  os.write(255);
  EXPECT_EQ(bytes(os.str()), "00FFFF");
}

TEST(UOStream, TheOtherIntegerWidths) {
  UOStrStream os;
  os.write(static_cast<short>(-3));
  os.write(' ');
  os.write(-4000000000L);
  os.write(' ');
  os.write(4000000000U);
  os.write(' ');
  os.write(static_cast<unsigned short>(65535));
  os.write(' ');
  os.write(18446744073709551615UL);
  // In hexadecimal a negative int shows its 32-bit pattern, so -1 gives eight f digits, while the
  // unsigned long after it keeps its full ten digits.
  os.setf(UIOS::Hex);
  os.write(' ');
  os.write(-1);
  os.write(' ');
  os.write(0xFFFFFFFFFFUL);
  EXPECT_EQ(bytes(os.str()), "-3 -4000000000 4000000000 65535 18446744073709551615 ffffffff ffffffffff");
}

struct RealCase {
  int flags;
  int width;
  double value;
  const char* text;
};

// With no real flag the shortest form is used, and Fixed or Scientific gives six decimals.
// UpperExp affects only the letter of an exponent, so it leaves fixed output as it is.
TEST(UOStream, RealWritesFollowTheRealFormat) {
  const RealCase cases[] = {
      {0, 0, 1.5, "1.5"},
      {0, 0, 1e-10, "1e-10"},
      {UIOS::UpperExp, 0, 1e-10, "1E-10"},
      {UIOS::Fixed, 0, 1.5, "1.500000"},
      {UIOS::Fixed | UIOS::UpperExp, 0, 1.5, "1.500000"},
      {UIOS::Scientific, 0, 1.5, "1.500000e+00"},
      {UIOS::Scientific | UIOS::UpperExp, 0, 1.5, "1.500000E+00"},
      {UIOS::Fixed | UIOS::Scientific, 0, 1.5, "1.5"},  // both: shortest
      {0, 6, 2.25, "  2.25"},
      {UIOS::Left, 6, 2.25, "2.25  "},
  };
  for (const RealCase& c : cases) {
    UOStrStream os;
    os.flags(c.flags);
    os.width(c.width);
    os.write(c.value);
    EXPECT_EQ(bytes(os.str()), c.text) << "flags " << c.flags;
  }
  UOStrStream os;
  // Widened to double, 0.1f is about 0.10000000149, and the six significant digits of the default
  // format round that to 0.1.
  os.write(0.1f);  // a float is printed as the double it widens to
  EXPECT_EQ(bytes(os.str()), "0.1");
}

// The builders return a pointer into one string shared by the streams, so a result holds only
// until the next format is built. Use or copy it before calling another builder.
TEST(UOStream, FormatBuildersUseTheScratchString) {
  UOStrStream os;
  os.setf(UIOS::Hex | UIOS::Upper | UIOS::Left);
  os.fill('0');
  os.width(7);
  EXPECT_STREQ(os.format_l(), "%-07lX");
  EXPECT_EQ(bytes(UOStream::fmtStr_), "%-07lX");
  // The width 7 was used up by the builder call above, so it is missing here, while the flags and
  // the '0' fill remain. With both '-' and '0' in a format, printf ignores the '0'.
  EXPECT_STREQ(os.format_uh(), "%-0hX");
  os.flags(0);
  os.fill(' ');
  EXPECT_STREQ(os.format_ui(), "%u");
  // format_ld is for a long double, and format_L two lines below is for a long; mixing them up
  // would make printf read the wrong kind of argument.
  EXPECT_STREQ(os.format_ld(), "%Lg");
  EXPECT_STREQ(os.format_L(), "%ld");
  EXPECT_STREQ(os.format_uL(), "%lu");
  EXPECT_STREQ(os.format_c(), "%c");
  EXPECT_STREQ(os.format_p(), "%p");
  os.width(3);
  EXPECT_STREQ(os.format_s(), "%3s");
}

// For a word the width is an upper limit: 2 cuts true to "tr", and 9 adds no padding to false. A
// digit ignores the width. In both cases the width is back at 0 afterwards.
TEST(UOStream, LogicalsAsDigitsOrWordsCutToAShorterWidth) {
  struct {
    int flags, width;
    bool v;
    const char* text;
  } cases[] = {
      {0, 0, true, "1"},           {0, 0, false, "0"},
      {UIOS::BoolAlpha, 0, true, "true"}, {UIOS::BoolAlpha, 0, false, "false"},
      {UIOS::BoolAlpha, 2, true, "tr"},   {UIOS::BoolAlpha, 9, false, "false"},
      {0, 5, true, "1"},
  };
  for (const auto& c : cases) {
    UOStrStream os;
    os.flags(c.flags);
    os.width(c.width);
    os.fill('0');
    os.write(c.v);
    EXPECT_EQ(bytes(os.str()), c.text);
    EXPECT_EQ(os.width(), 0);
  }
}

TEST(UOStream, TextsCharactersAndPointers) {
  UOStrStream os;
  // The width of 4 is used by "ab", so 'c' follows without padding, and the new width of 3 applies
  // to 'd'.
  os.width(4);
  os.write("ab");
  os.write('c');
  os.width(3);
  os.write('d');
  os.write(static_cast<const char*>(nullptr));  // nothing
  os.write(KivString());                       // nothing
  os.write(KivString("x\0y", 3));              // bytes as they are
  os.writeBytes(2, "zzz");
  os.writeBytes(-1, "q");
  EXPECT_EQ(bytes(os.str()), std::string("  abc  dx\0yzz", 13));
  // The count is 8 bytes up to and including 'd', 3 for the string with the zero inside and 2 from
  // writeBytes. The null texts and the negative count add nothing.
  EXPECT_EQ(os.nofWrittenBytes(), 13);

  UOStrStream p;
  int x = 0;
  p.write(static_cast<const void*>(&x));
  char expect[32];
  // The C standard leaves the text of %p to the implementation, so the expectation is produced
  // with the same conversion and not written out.
  std::snprintf(expect, sizeof expect, "%p", static_cast<void*>(&x));
  EXPECT_EQ(bytes(p.str()), expect);
}

// Unlike a write of a C string, a write of a KivString or of raw bytes neither pads nor uses up
// the width, so the 3 is still waiting when the number comes.
TEST(UOStream, WidthSurvivesUnformattedWrites) {
  UOStrStream os;
  os.width(3);
  os.write(KivString("a"));
  os.writeBytes(1, "b");
  os.write(7);
  EXPECT_EQ(bytes(os.str()), "ab  7");
}

// The overload exists but reports false and leaves the output empty. To write such a byte as a
// character, convert it to char first.
TEST(UOStream, UnsignedCharIsNotWritten) {
  UOStrStream os;
  EXPECT_FALSE(os.write(static_cast<unsigned char>('a')));
  EXPECT_EQ(os.str().length(), 0);
  UOFileStream fs(stdout);
  EXPECT_FALSE(fs.write(static_cast<unsigned char>('a')));
}

// A derived stream that overrides nothing compiles, but its writes fail. The << operator returns
// the stream and not a result, so good() is where a failure in a chain can be seen.
TEST(UOStream, TheBaseClassWritesNothing) {
  struct Plain : UOStream {} os;
  EXPECT_FALSE(os.write(1));
  EXPECT_FALSE(os.write("a"));
  EXPECT_FALSE(os.printf("%d", 1));
  EXPECT_EQ(os.nofWrittenBytes(), 0);
  os << "a";
  EXPECT_FALSE(os.good());
}

TEST(UOStream, ChainingKeepsTheResultInGood) {
  UOStrStream os;
  os << "n=" << 3 << " r=" << 0.5;
  EXPECT_EQ(bytes(os.str()), "n=3 r=0.5");
  EXPECT_TRUE(os.good());
}

TEST(UOStrStream, PrintfAppendsWithTheOwnFormatter) {
  UOStrStream os;
  os.write("a");
  // The width and precision come from the format passed in: 3.14159 with %5.2f is "3.14" padded to
  // five places.
  EXPECT_TRUE(os.printf("%d-%s-%5.2f", 7, "x", 3.14159));
  EXPECT_EQ(bytes(os.str()), "a7-x- 3.14");
}

TEST(UOStrStream, AppendsToTheCallersString) {
  KivString target("start:");
  KivString shared = target;
  {
    // The stream appends to the target itself, so what it already holds stays in front. The copy
    // taken before shares that text at first and must be left as it was.
    UOStrStream os(target);
    os << "x" << 1;
  }
  EXPECT_EQ(bytes(target), "start:x1");
  EXPECT_EQ(bytes(shared), "start:");  // a copy of the target is not touched

  KivString null;
  UOStrStream os(null);
  // Writing a null string to a null target is accepted, and the target is still usable for the
  // number that follows.
  os.write(KivString());
  os.write(5);
  EXPECT_EQ(bytes(null), "5");
}

// These streams live as long as the process, so a test that ran earlier and left other flags or
// another fill on Ucout would make this one fail.
TEST(UOStream, ProcessWideStreamsStandOnStdoutAndStderr) {
  EXPECT_EQ(Ucout.file(), stdout);
  EXPECT_EQ(Ucerr.file(), stderr);
  EXPECT_TRUE(Ucout.good());
  EXPECT_FALSE(Ucout.ownsFile());
  EXPECT_EQ(Ucout.flags(), 0);
  EXPECT_EQ(Ucout.fill(), ' ');
  EXPECT_EQ(Ucout.nofWrittenBytes(), 0);
}

TEST_F(UStreamFiles, FileStreamWritesAndReadsBack) {
  std::string p = path("out.txt");
  {
    UOFileStream os;
    ASSERT_TRUE(os.open(KivString(p.c_str()), "w"));
    os.setf(UIOS::Hex);
    os.width(4);
    os.fill('0');
    os.write(255);
    // Returns to decimal so that -17 prints normally. The fill is still '0', but with no width set
    // it does not show.
    os.flags(0);
    os << " " << -17 << " " << 2.5;
    os.write(' ');
    os.write(KivString("kv"));
    os.printf(" %s=%d\n", "n", 4);
    os.setf(UIOS::BoolAlpha);
    os.write(true);
  }
  // The block above has ended, so the stream has closed its file and the buffered text has reached
  // it before it is read back.
  EXPECT_EQ(contentOf(p), "00ff -17 2.5 kv n=4\ntrue");

  UIFileStream in;
  ASSERT_TRUE(in.open(KivString(p.c_str()), "r"));
  int hexWord = 0, i = 0;
  double d = 0;
  KivString word;
  // From "00ff" the decimal read takes the two zeros and succeeds with 0, so success does not mean
  // that the whole word was a number.
  EXPECT_TRUE(in.read(hexWord));  // "%d" stops before the letters
  EXPECT_EQ(hexWord, 0);
  char buf[8];
  // Reads "ff" and consumes the blank after it, as the file stream does with a delimiter.
  EXPECT_TRUE(in.get(buf, sizeof buf, ' '));
  EXPECT_STREQ(buf, "ff");
  EXPECT_TRUE(in.read(i));
  EXPECT_TRUE(in.read(d));
  EXPECT_EQ(i, -17);
  EXPECT_EQ(d, 2.5);
}

TEST_F(UStreamFiles, ClosingAnOwnedFileRecordsTheOutcome) {
  UOFileStream os;
  ASSERT_TRUE(os.open(KivString(path("c.txt").c_str()), "w"));
  os.write("abc");
  os.close();
  EXPECT_TRUE(os.good());
  EXPECT_EQ(os.file(), nullptr);
  // paths_.back() is the file opened above, since path() was last called for it.
  EXPECT_EQ(contentOf(paths_.back()), "abc");
  EXPECT_FALSE(os.write("x"));  // no file any more

  // Writes report success whatever the C library says; only closing tells.
  UOFileStream full;
  // Writes to this Linux device fail for lack of space. The byte waits in the C library's buffer,
  // so the error first appears when close flushes it.
  ASSERT_TRUE(full.open(KivString("/dev/full"), "w"));
  EXPECT_TRUE(full.write("x"));
  full.close();
  EXPECT_FALSE(full.good());
}

// After a failed open the stream can still be called: typed reads return false and leave the
// target alone, and get returns -1, the same value as at the end of input.
TEST_F(UStreamFiles, OpenFailsForAMissingDirectory) {
  UOFileStream os;
  EXPECT_FALSE(os.open(KivString((dir_ + "/no/such/file").c_str()), "w"));
  EXPECT_FALSE(os.good());
  UIFileStream in;
  EXPECT_FALSE(in.open(KivString((dir_ + "/missing").c_str()), "r"));
  int v = 7;
  EXPECT_FALSE(in.read(v));
  EXPECT_EQ(in.get(), -1);
  EXPECT_EQ(v, 7);
}

// ---- UIStrStream --------------------------------------------------------

TEST(UIStrStream, IntegersInDecimalHexAndOctal) {
  // The prefix decides the base: 0x1A is 16 + 10 = 26, and 017 is octal, 8 + 7 = 15. A decimal
  // number with a leading zero would therefore be misread.
  UIStrStream s("0x1A 017 -3");
  int a = 0, b = 0, c = 0, d = 99;
  EXPECT_TRUE(s.read(a));
  EXPECT_TRUE(s.read(b));
  EXPECT_TRUE(s.read(c));
  EXPECT_EQ(a, 26);
  EXPECT_EQ(b, 15);
  EXPECT_EQ(c, -3);
  // With the text used up, the read fails, keeps the target and sets the end mark.
  EXPECT_FALSE(s.read(d));
  EXPECT_EQ(d, 99);
  EXPECT_TRUE(s.endSeen());
}

// Each numeric read skips the white space before it, so one blank between the values is enough.
// They are read in the order of the text, and the pointer read takes hexadecimal, 0x10 being 16.
TEST(UIStrStream, EveryTypedRead) {
  UIStrStream s(" 1 0 -7 70000 4294967295 65535 123456789012 2.5 3.14159265358979 0x10");
  bool t = false, f = true;
  short sh = 0;
  int wrapped = 0;
  unsigned int ui = 0;
  unsigned short us = 0;
  long l = 0;
  float fl = 0;
  double db = 0;
  void* ptr = nullptr;
  EXPECT_TRUE(s.read(t));
  EXPECT_TRUE(s.read(f));
  EXPECT_TRUE(s.read(sh));
  EXPECT_TRUE(s.read(wrapped));
  EXPECT_TRUE(s.read(ui));
  EXPECT_TRUE(s.read(us));
  EXPECT_TRUE(s.read(l));
  EXPECT_TRUE(s.read(fl));
  EXPECT_TRUE(s.read(db));
  EXPECT_TRUE(s.read(ptr));
  EXPECT_TRUE(t);
  EXPECT_FALSE(f);
  EXPECT_EQ(sh, -7);
  EXPECT_EQ(wrapped, 70000);
  EXPECT_EQ(ui, 4294967295U);
  EXPECT_EQ(us, 65535);
  EXPECT_EQ(l, 123456789012L);
  EXPECT_EQ(fl, 2.5f);
  EXPECT_EQ(db, 3.14159265358979);  // full double precision
  EXPECT_EQ(ptr, reinterpret_cast<void*>(16));
}

// The value is cut to the target's width without an error: 65537 is 65536 + 1, so a short keeps 1,
// and -1 becomes 2^32 - 1 in an unsigned int. A caller that cares about the range must read into a
// wider type and check.
TEST(UIStrStream, NarrowingWithoutRangeCheck) {
  UIStrStream s("65537 -1");
  short sh = 0;
  unsigned int u = 0;
  EXPECT_TRUE(s.read(sh));
  EXPECT_EQ(sh, 1);
  EXPECT_TRUE(s.read(u));
  EXPECT_EQ(u, 4294967295U);
}

// Not even the blanks skipped while looking for a number are consumed, so the next get returns the
// first one. The caller can try another kind of read from the same place.
TEST(UIStrStream, AFailedReadLeavesThePosition) {
  UIStrStream s("  abc");
  int v = 5;
  EXPECT_FALSE(s.read(v));
  EXPECT_EQ(v, 5);
  EXPECT_FALSE(s.endSeen());
  EXPECT_EQ(s.nofReadBytes(), 0);
  EXPECT_EQ(s.get(), ' ');
}

// The bytes lie in a heap block of exactly their size, without terminator:
// a parse that ran on would be caught by the address sanitizer and would
// also take the digits that follow the range.
TEST(UIStrStream, NumbersNeverExtendBeyondTheRange) {
  const char text[] = "12345.75";
  std::unique_ptr<char[]> block(new char[3]);
  // Copies just "123", without the rest of the digits.
  std::memcpy(block.get(), text, 3);
  UIStrStream s(block.get(), 3);
  int v = 0;
  EXPECT_TRUE(s.read(v));
  EXPECT_EQ(v, 123);
  EXPECT_EQ(s.get(), -1);
  EXPECT_TRUE(s.endSeen());

  // The range ends after the point, so the value is 12345 and the digits 75 behind it are left
  // out. The trailing point counts as part of the number, hence six bytes read.
  UIStrStream part(text, 6);  // "12345." of a longer text
  double d = 0;
  EXPECT_TRUE(part.read(d));
  EXPECT_EQ(d, 12345.0);
  EXPECT_EQ(part.nofReadBytes(), 6);

  // The search for a first non-blank must also stop at the end of the range, where no terminator
  // would halt it.
  std::unique_ptr<char[]> blanks(new char[2]{' ', ' '});
  UIStrStream white(blanks.get(), 2);
  EXPECT_FALSE(white.read(d));
  EXPECT_EQ(white.nofReadBytes(), 0);
}

TEST(UIStrStream, LongNumbersAreReadWhole) {
  // The number is 304 characters long and its only non-zero digits come last, so a parser that cut
  // it short would return 0. It equals 15e-302, and the 7 after it shows that the whole of it was
  // consumed.
  std::string digits = "0." + std::string(300, '0') + "15 7";
  UIStrStream s(digits.c_str());
  double d = 0;
  int i = 0;
  EXPECT_TRUE(s.read(d));
  EXPECT_DOUBLE_EQ(d, 1.5e-301);
  EXPECT_TRUE(s.read(i));
  EXPECT_EQ(i, 7);
}

// With a length the NUL is an ordinary byte. Without one, or with a negative one, the text ends at
// the first NUL. A null pointer gives an empty stream even when a length is passed.
TEST(UIStrStream, RangeOrTextUpToTheFirstNul) {
  const char text[] = "ab\0cd";
  UIStrStream bounded(text, 5);
  UIStrStream unlimited(text);
  UIStrStream negative(text, -1);
  std::string a, b, c;
  // get returns 0 for a NUL byte and -1 at the end, so the loop must test for a negative value and
  // not for zero.
  for (int k; (k = bounded.get()) >= 0;) a += static_cast<char>(k);
  for (int k; (k = unlimited.get()) >= 0;) b += static_cast<char>(k);
  for (int k; (k = negative.get()) >= 0;) c += static_cast<char>(k);
  EXPECT_EQ(a, std::string("ab\0cd", 5));
  EXPECT_EQ(b, "ab");
  EXPECT_EQ(c, "ab");

  UIStrStream none(nullptr, 4);
  EXPECT_EQ(none.get(), -1);
  UIStrStream null(KivString{});
  EXPECT_EQ(null.peek(), -1);
  EXPECT_EQ(null.get(), -1);
  EXPECT_TRUE(null.endSeen());
}

TEST(UIStrStream, KeepsAKivStringSourceAlive) {
  std::unique_ptr<UIStrStream> s;
  {
    KivString text("7 8");
    // text is destroyed at the end of this block, before any read, so the stream needs its own
    // hold on the characters. A stream built on a plain char pointer does not get this guarantee
    // here.
    s.reset(new UIStrStream(text));
  }
  int a = 0, b = 0;
  EXPECT_TRUE(s->read(a));
  EXPECT_TRUE(s->read(b));
  EXPECT_EQ(a + b, 15);
}

TEST(UIStrStream, RawCharactersAndPeek) {
  UIStrStream s(" x");
  unsigned char u = 0;
  signed char sc = 0;
  EXPECT_EQ(s.peek(), ' ');
  EXPECT_TRUE(s.read(u));  // no white space skipped
  EXPECT_EQ(u, ' ');
  EXPECT_TRUE(s.read(sc));
  EXPECT_EQ(sc, 'x');
  // An attempt to read past the last character sets the end mark, and the variant of get with a
  // target leaves that target unchanged.
  EXPECT_FALSE(s.read(u));
  EXPECT_TRUE(s.endSeen());
  char c = 'q';
  EXPECT_FALSE(s.get(c));
  EXPECT_EQ(c, 'q');
}

TEST(UIStrStream, PutbackNeverWritesTheCallersText) {
  char text[] = "abc";
  UIStrStream s(text);
  EXPECT_FALSE(s.putback('z'));  // at the first byte
  EXPECT_EQ(s.get(), 'a');
  EXPECT_EQ(s.get(), 'b');
  // Puts back a character other than the one read. The stream then shows X in place of 'b', but
  // the caller's array must not change.
  EXPECT_TRUE(s.putback('X'));
  EXPECT_EQ(s.get(), 'X');
  // Steps back one place without naming a character, so the replaced X comes out again and not the
  // original 'b'.
  s.putbackSame();
  EXPECT_EQ(s.get(), 'X');
  EXPECT_EQ(s.get(), 'c');
  EXPECT_STREQ(text, "abc");

  KivString source("12");
  KivString copy = source;
  UIStrStream k(source);
  EXPECT_EQ(k.get(), '1');
  EXPECT_TRUE(k.putback('9'));
  int v = 0;
  // The number read sees the replaced character as well: 9 followed by the unread 2 gives 92,
  // while both strings still say 12.
  EXPECT_TRUE(k.read(v));
  EXPECT_EQ(v, 92);
  EXPECT_EQ(bytes(source), "12");
  EXPECT_EQ(bytes(copy), "12");
}

TEST(UIStrStream, CopiesOfAStreamKeepTheirOwnPutBacks) {
  UIStrStream a("xy");
  EXPECT_EQ(a.get(), 'x');
  EXPECT_TRUE(a.putback('A'));
  // The copy starts with 'A' already put back. The 'B' that a puts back later must not appear in
  // b, so the two cannot share the changed text.
  UIStrStream b(a);
  EXPECT_EQ(a.get(), 'A');
  EXPECT_TRUE(a.putback('B'));
  EXPECT_EQ(b.get(), 'A');
  EXPECT_EQ(a.get(), 'B');
  EXPECT_EQ(a.get(), 'y');
  EXPECT_EQ(b.get(), 'y');
}

// At the first byte the call does nothing. The second of the two calls in a row must not take the
// position below zero.
TEST(UIStrStream, PutbackSameStopsAtTheFirstByte) {
  UIStrStream s("ab");
  s.putbackSame();
  EXPECT_EQ(s.get(), 'a');
  s.putbackSame();
  s.putbackSame();
  EXPECT_EQ(s.nofReadBytes(), 0);
}

// One delimited read into a buffer of n bytes, terminator included. The two last fields say which
// character each kind of stream returns next.
struct GetCase {
  const char* text;
  int n;
  bool result;
  const char* stored;
  int nextInFile;  // the generic read consumes the delimiter
  int nextInString;  // the memory stream leaves it
};

// A buffer that fills up counts as success, so true does not prove that a delimiter was met:
// "abcdef" with n = 4 gives "abc" and goes on at 'd'. If the input ends first the result is false,
// but the text is still stored. With n = 1 there is room just for the terminator, and nothing is
// consumed.
const GetCase kGetCases[] = {
    {"abcdef", 4, true, "abc", 'd', 'd'},
    {"ab,cd", 4, true, "ab", 'c', ','},
    {"ab", 4, false, "ab", -1, -1},
    {",x", 4, true, "", 'x', ','},
    {"abc", 1, true, "", 'a', 'a'},
};

TEST(UIStrStream, GetIntoABufferLeavesTheDelimiter) {
  for (const GetCase& c : kGetCases) {
    UIStrStream s(c.text);
    char buf[8];
    // The filler makes a missing terminator visible, since the comparison would run on into '#'
    // characters.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(s.get(buf, c.n, ','), c.result) << c.text;
    EXPECT_STREQ(buf, c.stored) << c.text;
    EXPECT_EQ(s.get(), c.nextInString) << c.text;
  }
  UIStrStream s("abc");
  char untouched = '#';
  // With size 0 nothing is written, not even a terminator, and the call still reports success.
  EXPECT_TRUE(s.get(&untouched, 0, ','));
  EXPECT_EQ(untouched, '#');
  EXPECT_FALSE(s.get(static_cast<char*>(nullptr), 4, ','));
}

bool isColon(char c) { return c == ':'; }

TEST(UIStrStream, GetWithAPredicate) {
  UIStrStream s("key:val");
  char buf[8];
  EXPECT_TRUE(s.get(buf, sizeof buf, isColon));
  EXPECT_STREQ(buf, "key");
  EXPECT_EQ(s.get(), ':');
  // The rest has no colon, so the end of the text gives false, with "val" stored all the same.
  // Callers that split text must use the buffer after a false result too, or they lose the last
  // part.
  EXPECT_FALSE(s.get(buf, sizeof buf, isColon));
  EXPECT_STREQ(buf, "val");
}

// Unlike the buffer form, this one consumes the delimiter, so repeated calls split a list without
// an extra get. The last part arrives with false, and a further call replaces it with an empty
// string that is not null.
TEST(UIStrStream, GetIntoAStringConsumesTheDelimiter) {
  UIStrStream s("one,two");
  KivString part;
  EXPECT_TRUE(s.get(part, ','));
  EXPECT_EQ(bytes(part), "one");
  EXPECT_FALSE(s.get(part, ','));
  EXPECT_EQ(bytes(part), "two");
  EXPECT_FALSE(s.get(part, ','));
  EXPECT_FALSE(part.isNull());
  EXPECT_TRUE(part.isEmpty());
}

// The result is the index in the set of the character that stopped the read, or -1 if the text
// ended first; that character stays unread. A negative n means the whole set, and n = 1 limits it
// to '=', so the colon in "a:b=c" becomes part of the text.
TEST(UIStrStream, ReadUntilChars) {
  struct {
    const char* text;
    const char* set;
    int n;
    int result;
    const char* part;
    int next;
  } cases[] = {
      {"key=value", "=:", -1, 0, "key", '='},
      {"key:value", "=:", -1, 1, "key", ':'},
      {"plain", "=:", -1, -1, "plain", -1},
      {"a:b=c", "=:", 1, 0, "a:b", '='},   // only the first byte of the set
      {"=x", "=", -1, 0, "", '='},
      {"abc", "", -1, -1, "abc", -1},
  };
  for (const auto& c : cases) {
    UIStrStream s(c.text);
    KivString part;
    EXPECT_EQ(s.readUntilChars(part, c.set, c.n), c.result) << c.text;
    EXPECT_EQ(bytes(part), c.part) << c.text;
    EXPECT_EQ(s.peek(), c.next) << c.text;
  }
}

TEST(UIStrStream, IgnoreNAndGetAll) {
  const char text[] = "abcdef\0gh";
  // The length of 9 takes in the NUL and the two letters after it.
  UIStrStream s(text, 9);
  EXPECT_TRUE(s.ignoreN(2));
  // A skip that is too long is refused as a whole, so the count stays at 2.
  EXPECT_FALSE(s.ignoreN(8));  // only 7 remain
  EXPECT_FALSE(s.ignoreN(-1));
  EXPECT_EQ(s.nofReadBytes(), 2);
  KivString rest;
  EXPECT_TRUE(s.getAll(rest));
  EXPECT_EQ(bytes(rest), "cdef");  // up to the NUL
  EXPECT_EQ(s.get(), 'c');         // the position did not move
  // The position is 3 after the get, and 3 + 6 reaches the end at 9. Skipping passes over the NUL,
  // where getAll stopped.
  EXPECT_TRUE(s.ignoreN(6));
  EXPECT_EQ(s.get(), -1);

  UIStrStream u("xyz");
  EXPECT_FALSE(u.ignoreN(4));
  EXPECT_TRUE(u.ignoreN(3));
  EXPECT_EQ(u.peek(), -1);
}

// These calls can be made but report failure, or 0 bytes for sgetn, and none of them consumes
// input: the get at the end still returns the first character.
TEST(UIStrStream, NotProvidedByTheMemoryStream) {
  UIStrStream s("abc");
  char buf[4];
  KivString str;
  char* cp = nullptr;
  EXPECT_EQ(s.sgetn(buf, 3), 0);
  EXPECT_FALSE(s.seekg(1, UIOS::Begin));
  EXPECT_FALSE(s.read(str));
  EXPECT_FALSE(s.read(cp));
  int i = 0;
  EXPECT_FALSE(s.read4(i));
  EXPECT_EQ(s.get(), 'a');
}

// Both calls stop in front of the first character that does not match and leave it unread. The
// result is false when the input ended before such a character was found.
TEST(UIStream, EatWhiteAndEatChars) {
  UIStrStream s(" \t\n x;; y");
  EXPECT_TRUE(s.eatWhite());
  EXPECT_EQ(s.get(), 'x');
  EXPECT_TRUE(s.eatChars(";; ", -1));
  EXPECT_EQ(s.get(), 'y');
  EXPECT_FALSE(s.eatWhite());
  EXPECT_TRUE(s.endSeen());

  UIStrStream t("a");
  EXPECT_TRUE(t.eatChars("", -1));  // reads one character and puts it back
  EXPECT_EQ(t.get(), 'a');
  UIStrStream u(";;:b");
  // The count of 1 limits the set to ';', so both semicolons are passed over and the colon
  // remains.
  EXPECT_TRUE(u.eatChars(";:", 1));
  EXPECT_EQ(u.get(), ':');
  u.ignore();
  EXPECT_EQ(u.get(), -1);
}

// ---- UIFileStream -------------------------------------------------------

TEST_F(UStreamFiles, FileTypedReads) {
  std::string p = makeFile("n.txt", " 12 -4 2.5 1e3 7 0 65535 x");
  UIFileStream in;
  ASSERT_TRUE(in.open(KivString(p.c_str())));
  int i = 0, j = 0;
  float f = 0;
  double d = 0;
  bool b = false, z = true;
  unsigned short us = 0;
  unsigned char c = 0;
  EXPECT_TRUE(in.read(i));
  EXPECT_TRUE(in.read(j));
  EXPECT_TRUE(in.read(f));
  EXPECT_TRUE(in.read(d));
  // The 7 becomes true: a logical accepts non-zero numbers, not just 1.
  EXPECT_TRUE(in.read(b));
  EXPECT_TRUE(in.read(z));
  EXPECT_TRUE(in.read(us));
  EXPECT_TRUE(in.read(c));  // "%c" skips nothing: the blank
  EXPECT_EQ(i, 12);
  EXPECT_EQ(j, -4);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, 1000.0);
  EXPECT_TRUE(b);
  EXPECT_FALSE(z);
  EXPECT_EQ(us, 65535);
  EXPECT_EQ(c, ' ');
  long l = 3;
  // The blank was already taken by the character read, so the number read meets the 'x' at once.
  // It fails without losing it, and the get below still returns it.
  EXPECT_FALSE(in.read(l));  // 'x' is no number
  EXPECT_EQ(in.get(), 'x');
  EXPECT_FALSE(in.read(l));  // the end: the target stays
  EXPECT_EQ(l, 3);
}

TEST_F(UStreamFiles, FileGetConsumesTheDelimiter) {
  for (const GetCase& c : kGetCases) {
    UIFileStream in;
    // The same file is rewritten for each entry. The stream from the entry before has gone out of
    // scope by then, so its file is closed.
    ASSERT_TRUE(in.open(KivString(makeFile("g.txt", c.text).c_str())));
    char buf[8];
    EXPECT_EQ(in.get(buf, c.n, ','), c.result) << c.text;
    EXPECT_STREQ(buf, c.stored) << c.text;
    EXPECT_EQ(in.get(), c.nextInFile) << c.text;
  }
}

TEST_F(UStreamFiles, FilePushBackKeepsTheFirstNonBlank) {
  UIFileStream in;
  ASSERT_TRUE(in.open(KivString(makeFile("w.txt", "   (1").c_str())));
  EXPECT_TRUE(in.eatWhite());
  EXPECT_EQ(in.peek(), '(');
  EXPECT_EQ(in.get(), '(');
  // The character put back need not be the one that was read, and the file itself does not change.
  EXPECT_TRUE(in.putback('['));
  EXPECT_EQ(in.get(), '[');
  int v = 0;
  EXPECT_TRUE(in.read(v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(in.eatWhite());
  EXPECT_TRUE(in.endSeen());
  EXPECT_EQ(in.peek(), -1);
}

TEST_F(UStreamFiles, FileBlockReadsSeeksAndSkips) {
  UIFileStream in;
  ASSERT_TRUE(in.open(KivString(makeFile("b.bin", "0123456789").c_str()), "rb"));
  char buf[16];
  EXPECT_EQ(in.sgetn(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_TRUE(in.good());
  EXPECT_TRUE(in.ignoreN(2));
  EXPECT_EQ(in.get(), '6');
  // Two before the end of ten bytes is offset 8. The seeks below add up in the same way: 1 from
  // the beginning and 1 from there give offset 2.
  EXPECT_TRUE(in.seekg(-2, UIOS::End));
  EXPECT_EQ(in.get(), '8');
  EXPECT_TRUE(in.seekg(1, UIOS::Begin));
  EXPECT_TRUE(in.seekg(1, UIOS::Current));
  EXPECT_EQ(in.get(), '2');
  // A failed seek clears good() but does not block the stream, as the seek to 7 further down
  // succeeds.
  EXPECT_FALSE(in.seekg(-100, UIOS::Begin));
  EXPECT_FALSE(in.good());
  EXPECT_EQ(in.sgetn(buf, 0), 0);
  KivString all;
  EXPECT_TRUE(in.seekg(7, UIOS::Begin));
  EXPECT_TRUE(in.getAll(all));
  EXPECT_EQ(bytes(all), "789");
  // The file stream does not keep this count; it stays 0 after all these reads, so it cannot serve
  // as a file position.
  EXPECT_EQ(in.nofReadBytes(), 0);
}

TEST_F(UStreamFiles, FileStreamOverAnOpenFileNeverClosesIt) {
  std::string p = makeFile("o.txt", "ab");
  std::FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  {
    UIFileStream in(f);
    EXPECT_EQ(in.get(), 'a');
  }
  // The stream and the test use the same FILE, so the position has moved on by one, and the
  // descriptor is still the test's to close.
  EXPECT_EQ(std::fgetc(f), 'b');  // still open
  std::fclose(f);
}

// ---- UFile --------------------------------------------------------------

TEST_F(UStreamFiles, UFileReadAll) {
  std::string p = makeFile("all.bin", std::string("x\0y\nz", 5));
  KivString all = UFile::readAll(KivString(p.c_str()));
  EXPECT_EQ(bytes(all), std::string("x\0y\nz", 5));

  // An empty file gives an empty string, while a null string means that the file could not be
  // read. Callers must test isNull to tell the two apart.
  KivString empty = UFile::readAll(KivString(makeFile("empty", "").c_str()));
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());

  EXPECT_TRUE(UFile::readAll(KivString((dir_ + "/missing").c_str())).isNull());
  EXPECT_TRUE(UFile::readAll(KivString()).isNull());
  UFile none;
  EXPECT_TRUE(none.readAll().isNull());
}

TEST_F(UStreamFiles, UFileReadAllTakesTheSizeFromTheCurrentPosition) {
  UFile f;
  ASSERT_TRUE(f.open(KivString(makeFile("part", "abcdef").c_str()), "r"));
  ASSERT_EQ(std::fgetc(f.file()), 'a');
  EXPECT_TRUE(f.readAll().isNull());  // five bytes left of six: a short read
}

TEST_F(UStreamFiles, UFileOpenAndClose) {
  std::string p = path("w.bin");
  UFile f;
  EXPECT_FALSE(f.close());  // nothing open
  ASSERT_TRUE(f.open(KivString(p.c_str()), "w"));   // opened as "wb"
  std::fputs("line\r\n", f.file());
  // The first file must be closed, and so flushed, before the second is read, or the text could
  // still sit in the buffer. The line end comes back as written, without translation.
  ASSERT_TRUE(f.open(KivString(p.c_str()), "rb"));  // closes the first one
  EXPECT_EQ(bytes(f.readAll()), "line\r\n");
  // The result is false here as it was with nothing open, so isOpen is the call that tells whether
  // a file is still held.
  EXPECT_FALSE(f.close());
  EXPECT_FALSE(f.isOpen());
  EXPECT_FALSE(f.open(KivString((dir_ + "/none/x").c_str()), "r"));
  EXPECT_EQ(f.file(), nullptr);
}

TEST_F(UStreamFiles, UFileReadLines) {
  std::string p = makeFile("lines.txt", "a\nb\r\n\nc");
  UFile f;
  ASSERT_TRUE(f.open(KivString(p.c_str()), "r"));
  // A negative limit reads to the end. The line end is removed, with a preceding carriage return
  // if there is one; an empty line counts, and so does a last line without a line end.
  GVector<KivString> lines = f.readLines(-1);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(bytes(lines[0]), "a");
  EXPECT_EQ(bytes(lines[1]), "b");
  EXPECT_EQ(bytes(lines[2]), "");
  EXPECT_EQ(bytes(lines[3]), "c");

  EXPECT_TRUE(f.readLines(-1).isNull());  // nothing left: never created
  // With a limit of 0 the vector is created but empty, which differs from the null vector returned
  // at the end of the file or without an open file.
  GVector<KivString> none = f.readLines(0);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  UFile closed;
  EXPECT_TRUE(closed.readLines(3).isNull());
}

TEST_F(UStreamFiles, UFileReadLinesReservesNoMoreThanTheFileCanHold) {
  UFile f;
  ASSERT_TRUE(f.open(KivString(makeFile("two", "x\ny\n").c_str()), "r"));
  // The limit is only an upper bound. Reserving INT_MAX entries for a file of four bytes would
  // exhaust memory, so the reservation has to follow the file's size.
  GVector<KivString> lines = f.readLines(INT_MAX);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_LE(lines.capacity(), 16);
  EXPECT_EQ(bytes(lines[1]), "y");
}

// ---- Numeric vectors ----------------------------------------------------

TEST(PrintTo, NumericVectorTexts) {
  NumVector<int> five(5);
  for (int i = 0; i < 5; ++i) five.setAt(i, i + 1);
  NumVector<double> reals(3);
  reals.setAt(0, 1.0);
  reals.setAt(1, 2.0);
  reals.setAt(2, 3.0);
  NumVector<int> empty(0);
  // Later letters in flags override earlier ones: "SsbB" ends up with brackets and without the
  // size. A limit smaller than the size prints max - 1 elements, an ellipsis and the last element,
  // so 3 gives 1, 2, ..., 5. A limit equal to the size, or -1, prints them all.
  struct {
    const NumVector<int>* v;
    const char* sep;
    const char* flags;
    int max;
    const char* text;
  } cases[] = {
      {&five, ", ", "S", 3, "( [5] 1, 2, ..., 5 )"},
      {&five, ",", "", -1, "(1,2,3,4,5)"},
      {&five, ",", nullptr, 5, "(1,2,3,4,5)"},
      {&five, ",", "b", 4, "1,2,3,...,5"},
      {&five, " ", "SsbB", 2, "(1 ... 5 )"},
      {&empty, " ", "S", -1, "( [0] )"},
      {&empty, " ", "", -1, "()"},
  };
  for (const auto& c : cases) {
    UOStrStream os;
    EXPECT_TRUE(printTo(*c.v, &os, KivString(c.sep), c.flags, c.max));
    EXPECT_EQ(bytes(os.str()), c.text);
    // The string form has to give the same text as the stream form, so a change to one must be
    // carried over to the other.
    EXPECT_EQ(bytes(toString_old(*c.v, KivString(c.sep), c.flags, c.max)), c.text);
  }
  EXPECT_EQ(bytes(toString_old(reals, KivString(" "), "", -1)), "(1 2 3 )");
  EXPECT_EQ(bytes(toString_old(NumVector<double>(), KivString(" "), "", -1)), "()");
  EXPECT_FALSE(printTo(five, nullptr, KivString(" "), "", -1));
}

// The elements are written with the stream's own settings, so 10 and 255 appear as a and ff. Set
// the flags back before printing a vector that should be decimal.
TEST(PrintTo, ElementsFollowTheStreamsFlags) {
  NumVector<int> v(2);
  v.setAt(0, 10);
  v.setAt(1, 255);
  UOStrStream os;
  os.setf(UIOS::Hex);
  printTo(v, &os, KivString(" "), "S", -1);
  EXPECT_EQ(bytes(os.str()), "( [2] a ff )");
}

}  // namespace ustream_test
