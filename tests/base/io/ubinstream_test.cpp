// Tests of OBinStream and IBinStream: byte orders and widths of every call,
// packed lengths, length-prefixed texts, back-patching, versioned records,
// copy-on-write of the stream's string and reads that run past the end.
#include "base/io/ubinstream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/base/values/testbytes.h"

namespace ubinstream_test {

using testbytes::hexOf;

// Checks the binary streams by comparing bytes as hex text. The helper runs one callable on a
// fresh OBinStream, expects it to succeed and returns the hex of what was written, so the writing
// tables hold just a call and its bytes. The reading tests lay an IBinStream over literals or over
// a finished OBinStream and check values, position and what a failure leaves behind. The record
// tests join both sides: a size is patched into bytes already written, and a reader then uses it
// to skip.
std::string written(const std::function<bool(OBinStream&)>& write) {
  OBinStream os;
  EXPECT_TRUE(write(os));
  return hexOf(os);
}

// ---- Writing ------------------------------------------------------------

TEST(OBinStreamWrite, WidthsAndByteOrders) {
  // The casts choose the overload under test, so dropping one may test another width. Calls
  // without BE in the name put the low byte first (0x1234 gives 34 12), except for the length
  // before a string, which is big-endian and counts the terminator: "abc" is stored with length 4.
  // write(long) keeps just the low four bytes, so 4294967297, which is 2^32 + 1, comes out as 01
  // 00 00 00; write8 keeps all eight. Null and empty strings give the same bytes.
  struct Case {
    const char* name;
    std::function<bool(OBinStream&)> write;
    const char* bytes;
  } cases[] = {
      {"write1 u", [](OBinStream& o) { return o.write1(static_cast<unsigned char>(0xAB)); }, "AB"},
      {"write1 s", [](OBinStream& o) { return o.write1(static_cast<signed char>(-2)); }, "FE"},
      {"write uchar", [](OBinStream& o) { return o.write(static_cast<unsigned char>(7)); }, "07"},
      {"write schar", [](OBinStream& o) { return o.write(static_cast<signed char>(-1)); }, "FF"},
      {"write bool", [](OBinStream& o) { return o.write(true) && o.write(false); }, "01 00"},
      {"write2 u", [](OBinStream& o) { return o.write2(static_cast<unsigned short>(0x1234)); }, "34 12"},
      {"write2 s", [](OBinStream& o) { return o.write2(static_cast<short>(-2)); }, "FE FF"},
      {"write ushort", [](OBinStream& o) { return o.write(static_cast<unsigned short>(0xBEEF)); }, "EF BE"},
      {"write short", [](OBinStream& o) { return o.write(static_cast<short>(0x0102)); }, "02 01"},
      {"write2BE", [](OBinStream& o) { return o.write2BE(static_cast<short>(0x1234)); }, "12 34"},
      {"write4 int", [](OBinStream& o) { return o.write4(0x12345678); }, "78 56 34 12"},
      {"write4 uint", [](OBinStream& o) { return o.write4(0xDEADBEEFu); }, "EF BE AD DE"},
      {"write int", [](OBinStream& o) { return o.write(-1); }, "FF FF FF FF"},
      {"write uint", [](OBinStream& o) { return o.write(1u); }, "01 00 00 00"},
      {"write4 float", [](OBinStream& o) { return o.write4(1.0f); }, "00 00 80 3F"},
      {"write4BE int", [](OBinStream& o) { return o.write4BE(0x12345678); }, "12 34 56 78"},
      {"write4BE uint", [](OBinStream& o) { return o.write4BE(0x80000001u); }, "80 00 00 01"},
      {"write4BE float", [](OBinStream& o) { return o.write4BE(-2.0f); }, "C0 00 00 00"},
      {"write long", [](OBinStream& o) { return o.write(4294967297L); }, "01 00 00 00"},
      {"write ulong", [](OBinStream& o) { return o.write(0x1FFFFFFFEUL); }, "FE FF FF FF"},
      {"write8 long", [](OBinStream& o) { return o.write8(-2L); }, "FE FF FF FF FF FF FF FF"},
      {"write8 ulong", [](OBinStream& o) { return o.write8(0x0102030405060708UL); },
       "08 07 06 05 04 03 02 01"},
      {"write8 double", [](OBinStream& o) { return o.write8(1.0); }, "00 00 00 00 00 00 F0 3F"},
      {"write8BE long", [](OBinStream& o) { return o.write8BE(1L); }, "00 00 00 00 00 00 00 01"},
      {"write8BE double", [](OBinStream& o) { return o.write8BE(-1.0); }, "BF F0 00 00 00 00 00 00"},
      {"writeBytes", [](OBinStream& o) { return o.writeBytes(3, "a\0b"); }, "61 00 62"},
      {"writeStringVek", [](OBinStream& o) { return o.writeStringVek(KivString("abc")); },
       "00 00 00 04 61 62 63 00"},
      {"writeStringVek null", [](OBinStream& o) { return o.writeStringVek(KivString()); }, "00 00 00 01 00"},
      {"writeStringVek empty", [](OBinStream& o) { return o.writeStringVek(KivString("")); },
       "00 00 00 01 00"},
      {"writeCStringVek", [](OBinStream& o) { return o.writeCStringVek("hi"); }, "00 00 00 03 68 69 00"},
      {"writeCStringVek null", [](OBinStream& o) { return o.writeCStringVek(nullptr); }, "00 00 00 01 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.write), c.bytes) << c.name;
}

// Counts from 0 to 120 take one byte, 0x80 + n, so 120 gives F8. For 121 that sum would be F9,
// which marks null, so the count goes out as a big-endian int instead. The first byte of a
// non-negative int is at most 7F, which lets a reader tell the forms apart from one byte.
TEST(OBinStreamWrite, PackedLengths) {
  struct Case {
    int n;
    const char* bytes;
  } cases[] = {
      {0, "80"}, {1, "81"}, {120, "F8"}, {121, "00 00 00 79"},
      {65536, "00 01 00 00"}, {2147483647, "7F FF FF FF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(written([&](OBinStream& o) { return o.writePackedLength(c.n); }), c.bytes) << c.n;
  EXPECT_EQ(written([](OBinStream& o) { return o.writePackedNull(); }), "F9");
  // A negative count never takes the one-byte form.
  EXPECT_EQ(written([](OBinStream& o) { return o.writePackedLength(-1); }), "FF FF FF FF");
}

// A null pointer is refused only when there are bytes to copy, and a negative count is refused
// even with a valid pointer. The length of 0 at the end shows that neither refusal left anything
// behind.
TEST(OBinStreamWrite, WriteBytesEdgeCases) {
  OBinStream os;
  EXPECT_FALSE(os.writeBytes(2, nullptr));
  EXPECT_TRUE(os.writeBytes(0, nullptr));
  EXPECT_TRUE(os.writeBytes(0, "x"));
  EXPECT_FALSE(os.writeBytes(-1, "x"));
  EXPECT_EQ(os.length(), 0);
  EXPECT_FALSE(os.isNull());  // a new stream is empty, not null
}

TEST(OBinStreamWrite, StringOfStreamIsTerminatedAndGrowsAsString) {
  OBinStream os;
  EXPECT_EQ(os.capacity(), 10);
  // Lengths 4 and 8 fit the initial capacity of 10, so the third write is the one that has to grow
  // the buffer.
  for (int i = 0; i < 3; ++i) os.write4(0x41414141);
  EXPECT_EQ(os.length(), 12);
  EXPECT_EQ(os.capacity(), 19);  // new length 12: 12 + 6 + 1
  KivString copy(os);
  // The terminator lies at index length() and is not counted in it, which lets the bytes be used
  // as a C string.
  EXPECT_EQ(copy.c_str()[copy.length()], 0);
  EXPECT_TRUE(copy == "AAAAAAAAAAAA");
}

// Fields of every width written one after another, through many growths of
// the buffer and with copies taken on the way, give the bytes in order and
// leave each copy as it was.
TEST(OBinStreamWrite, FieldsOfEveryWidthAcrossGrowths) {
  OBinStream os;
  std::string expected;
  // Builds the expected bytes without the stream, highest byte first: for a value ending in 0x0708
  // and width 2 it appends 07, then 08.
  auto bigEndian = [&expected](unsigned long long v, int width) {
    for (int k = width - 1; k >= 0; k--) expected += static_cast<char>(v >> (8 * k));
  };
  std::vector<std::pair<KivString, std::string>> copies;
  for (int i = 0; i < 3000; i++) {
    // The product passes 2^64 once i reaches a few hundred. Unsigned arithmetic wraps there by
    // definition, and the casts below take low bytes, so stream and expectation still start from
    // the same value.
    unsigned long long v = 0x0102030405060708ULL * static_cast<unsigned>(i + 1);
    // One round of four writes 1 + 2 + 4 + 8 = 15 bytes, so fields start at odd offsets as well as
    // even ones, and 3000 steps give 750 rounds or 11250 bytes.
    switch (i % 4) {
      case 0: os.write1(static_cast<unsigned char>(v)), bigEndian(v, 1); break;
      case 1: os.write2BE(static_cast<short>(v)), bigEndian(v, 2); break;
      case 2: os.write4BE(static_cast<unsigned>(v)), bigEndian(v, 4); break;
      default: os.write8BE(static_cast<long>(v)), bigEndian(v, 8); break;
    }
    // Taken at i = 0, 997, 1994 and 2991, each with the expectation as it stood then. They are
    // compared only after the loop, so a later write into a shared buffer would show.
    if (i % 997 == 0) copies.push_back({KivString(os), expected});
  }
  ASSERT_EQ(os.length(), static_cast<int>(expected.size()));
  // The length is passed because the data contains zero bytes, and a plain C string conversion
  // would stop at the first one.
  EXPECT_TRUE(std::string(os.c_str(), static_cast<size_t>(os.length())) == expected);
  EXPECT_EQ(os.c_str()[os.length()], 0);
  for (const auto& c : copies)
    EXPECT_TRUE(std::string(c.first.c_str(), static_cast<size_t>(c.first.length())) == c.second);
}

TEST(OBinStreamWrite, CopiesTakenEarlierKeepTheirBytes) {
  OBinStream os;
  os.write4(1);
  // The snapshot may share the stream's buffer, so the next write must leave the four bytes it
  // sees, and its length, alone.
  KivString snapshot(os);
  os.write4(2);
  EXPECT_EQ(hexOf(snapshot), "01 00 00 00");
  EXPECT_EQ(os.length(), 8);

  // This covers the other way to change the buffer: modify8 replaces all eight bytes without
  // growing, so no growth happens that would separate the copy from the stream by itself.
  KivString before(os);
  EXPECT_TRUE(os.modify8(0, 0x1122334455667788UL));
  EXPECT_EQ(hexOf(before), "01 00 00 00 02 00 00 00");
  EXPECT_EQ(hexOf(os), "88 77 66 55 44 33 22 11");
}

// The first three calls cover offset 0, offsets 1 to 2 and offsets 3 to 6, leaving the last byte
// zero. modify4 at offset 4 then replaces 02 03 04 00 with BE BA FE CA, low byte first. None of
// them changes the length.
TEST(OBinStreamWrite, ModifyOverwritesInPlace) {
  OBinStream os;
  os.write8(0UL);
  EXPECT_TRUE(os.modify1(0, 0xAA));
  EXPECT_TRUE(os.modify2(1, 0x1234));
  EXPECT_TRUE(os.modify4BE(3, 0x01020304u));
  EXPECT_EQ(hexOf(os), "AA 34 12 01 02 03 04 00");
  EXPECT_TRUE(os.modify4(4, 0xCAFEBABEu));
  EXPECT_EQ(hexOf(os), "AA 34 12 01 BE BA FE CA");
  EXPECT_EQ(os.length(), 8);
}

// Offset plus width must stay within length(), not within the capacity: a new stream has room for
// 10 bytes, yet modify8 at 0 is refused because only 4 are written. modify4 at 1 would end at 5,
// and modify1 at 4 is already one past the last byte.
TEST(OBinStreamWrite, ModifyOutsideTheWrittenBytesIsRefused) {
  OBinStream os;
  os.write4(0);
  EXPECT_FALSE(os.modify8(0, 1UL));
  EXPECT_FALSE(os.modify4(1, 1u));
  EXPECT_FALSE(os.modify1(4, 1));
  EXPECT_FALSE(os.modify2(-1, 1));
  EXPECT_EQ(hexOf(os), "00 00 00 00");
}

TEST(OBinStreamWrite, StreamWithoutOwnershipLeavesItsBuffer) {
  char* taken = nullptr;
  {
    OBinStream os;
    os.writeBytes(5, "hello");
    // With owns cleared, the destructor leaves the buffer alone. The pointer has to be fetched
    // inside the block, while the stream still exists.
    os.owns = false;
    taken = os.chars();
  }
  // The buffer outlived the stream and is now ours to free.
  EXPECT_EQ(std::string(taken, 5), "hello");
  // Releasing it with std::free requires the stream to allocate its buffer with the malloc family;
  // a switch to new[] would break callers that take the buffer over this way.
  std::free(taken);
}

TEST(OBinStreamWrite, WritingTheStreamIntoItself) {
  OBinStream os;
  os.writeBytes(3, "abc");
  // The source is the stream being extended, so its length of 3 must be taken before the prefix is
  // added. The result is 3 old bytes, a prefix of 4 for "abc" and its terminator, the three bytes
  // and a zero: 11 in all.
  os.writeStringVek(os);
  EXPECT_EQ(hexOf(os), "61 62 63 00 00 00 04 61 62 63 00");
  // Here the source pointer lies in the buffer that is being extended, so the bytes must be copied
  // before old storage is released.
  os.writeBytes(3, os.c_str());
  EXPECT_EQ(os.length(), 14);
}

// ---- Reading ------------------------------------------------------------

TEST(IBinStreamRead, ScalarsRoundTrip) {
  // The stream stores no type marks. The reads below must follow the same order and widths as
  // these writes, or every later field is taken from the wrong offset.
  OBinStream os;
  os.write1(static_cast<unsigned char>(200));
  os.write1(static_cast<signed char>(-100));
  os.write(true);
  os.write2(static_cast<unsigned short>(60000));
  os.write2(static_cast<short>(-30000));
  os.write4(-123456789);
  os.write4(4000000000u);
  os.write4(3.5f);
  os.write8(-9000000000L);
  os.write8(18000000000000000000UL);
  os.write8(-0.125);
  os.write4BE(-5);
  os.write4BE(0xF0000001u);

  IBinStream is(os);
  unsigned char uc;
  signed char sc;
  bool b;
  unsigned short us;
  short ss;
  int i;
  unsigned int ui;
  float f;
  long l;
  unsigned long ul;
  double d;
  int ibe;
  unsigned int ube;
  // The chain stops at the first failing read, and ASSERT then leaves the test, so the comparisons
  // below do not look at variables that were never set.
  ASSERT_TRUE(is.read1(uc) && is.read1(sc) && is.read(b) && is.read2(us) && is.read2(ss) &&
              is.read4(i) && is.read4(ui) && is.read4(f) && is.read8(l) && is.read8(ul) &&
              is.read8(d) && is.read4BE(ibe) && is.read4BE(ube));
  EXPECT_EQ(uc, 200);
  EXPECT_EQ(sc, -100);
  EXPECT_TRUE(b);
  EXPECT_EQ(us, 60000);
  EXPECT_EQ(ss, -30000);
  EXPECT_EQ(i, -123456789);
  EXPECT_EQ(ui, 4000000000u);
  EXPECT_EQ(f, 3.5f);
  EXPECT_EQ(l, -9000000000L);
  EXPECT_EQ(ul, 18000000000000000000UL);
  EXPECT_EQ(d, -0.125);
  EXPECT_EQ(ibe, -5);
  EXPECT_EQ(ube, 0xF0000001u);
  // The thirteen fields take 51 bytes. Nothing left over means that the widths read add up to the
  // widths written.
  EXPECT_EQ(is.bytesLeft(), 0);
  EXPECT_EQ(is.position(), is.size);
}

TEST(IBinStreamRead, OverloadsWithoutWidthInTheName) {
  // 05 | FB | 02 | 01 FE | FF FF | FF x4 | FF x4 | 02 00 00 00
  std::string in("\x05\xfb\x02\x01\xfe", 5);
  in += std::string(10, '\xff');
  in += std::string("\x02\x00\x00\x00", 4);
  // The size is given explicitly because the last field contains zero bytes.
  IBinStream is(in.data(), static_cast<int64_t>(in.size()));
  unsigned char uc;
  signed char sc;
  bool b;
  short s;
  unsigned short us;
  long l;
  unsigned long ul;
  int i;
  unsigned int ui;
  ASSERT_TRUE(is.read(uc) && is.read(sc) && is.read(b) && is.read(s));
  EXPECT_EQ(uc, 5);
  EXPECT_EQ(sc, -5);
  EXPECT_TRUE(b);  // any non-zero byte
  EXPECT_EQ(s, static_cast<short>(0xFE01));
  ASSERT_TRUE(is.read(us));
  EXPECT_EQ(us, 0xFFFF);
  ASSERT_TRUE(is.read(l));
  EXPECT_EQ(l, -1);
  // Offset 7 is where the long above was read, so both reads see the same FF FF FF FF. The signed
  // one extends the sign and gives -1, while the unsigned one fills with zeros and gives
  // 4294967295.
  IBinStream again(in.data() + 7, 4);
  ASSERT_TRUE(again.read(ul));
  EXPECT_EQ(ul, 4294967295UL);
  ASSERT_TRUE(is.read(i));
  EXPECT_EQ(i, -1);
  ASSERT_TRUE(is.read(ui));
  EXPECT_EQ(ui, 2u);
}

// The target starts at -7, a value no entry decodes to, so a failing read that touched it would be
// noticed. The F9 entry succeeds with count 0 and the flag set. The long form of 5 is accepted
// although the writer would use 85 for it, so a reader must not assume one encoding per count.
TEST(IBinStreamRead, PackedLengths) {
  struct Case {
    std::string in;
    bool ok;
    int n;
    bool isNull;
  } cases[] = {
      {"\x80", true, 0, false},
      {"\xf8", true, 120, false},
      {"\xf9", true, 0, true},
      {std::string("\x00\x00\x00\x79", 4), true, 121, false},
      {std::string("\x00\x00\x00\x05", 4), true, 5, false},  // long form for a small count
      {"\x7f\xff\xff\xff", true, 2147483647, false},
      {"\xfa", false, -7, false},
      {"\xff", false, -7, false},
      {"", false, -7, false},
      {std::string("\x00\x00\x01", 3), false, -7, false},
  };
  for (const Case& c : cases) {
    IBinStream is(c.in.data(), static_cast<int64_t>(c.in.size()));
    int n = -7;
    bool isNull = false;
    EXPECT_EQ(is.readPackedLength(n, &isNull), c.ok) << hexOf(KivString(c.in.data(), int(c.in.size())));
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(isNull, c.isNull);
  }
  // The flag pointer is optional. Without it a null mark reads as count 0, and the caller cannot
  // tell it from an empty text.
  IBinStream noFlag("\xf9", 1);
  int n = -7;
  EXPECT_TRUE(noFlag.readPackedLength(n));
  EXPECT_EQ(n, 0);
}

TEST(IBinStreamRead, ThreeMoreBigEndian) {
  IBinStream is("\x12\x34\x56\x78", 4);
  unsigned int v = 0;
  EXPECT_FALSE(is.read3MoreBE(v));  // nothing read yet to step back over
  unsigned char b;
  ASSERT_TRUE(is.read1(b));
  // Steps back over the byte just read and takes it as the top one, so 12 followed by 34 56 78
  // gives 0x12345678.
  ASSERT_TRUE(is.read3MoreBE(v));
  EXPECT_EQ(v, 0x12345678u);
}

TEST(IBinStreamRead, EveryReaderFailsOnTruncatedInput) {
  // Each reader gets one byte fewer than it needs: it fails, leaves its target,
  // and the stream stays spent for the next reads.
  struct Case {
    const char* name;
    int width;
    // Returns true if the read succeeded or if it changed the target, so the single EXPECT_FALSE
    // below checks both. The targets start at 9, and the bool at false, to make a change visible.
    std::function<bool(IBinStream&)> read;
  } cases[] = {
      {"read1 u", 1, [](IBinStream& s) { unsigned char v = 9; return s.read1(v) || v != 9; }},
      {"read1 s", 1, [](IBinStream& s) { signed char v = 9; return s.read1(v) || v != 9; }},
      {"read uchar", 1, [](IBinStream& s) { unsigned char v = 9; return s.read(v) || v != 9; }},
      {"read schar", 1, [](IBinStream& s) { signed char v = 9; return s.read(v) || v != 9; }},
      {"read bool", 1, [](IBinStream& s) { bool v = false; return s.read(v) || v; }},
      {"read2 u", 2, [](IBinStream& s) { unsigned short v = 9; return s.read2(v) || v != 9; }},
      {"read2 s", 2, [](IBinStream& s) { short v = 9; return s.read2(v) || v != 9; }},
      {"read ushort", 2, [](IBinStream& s) { unsigned short v = 9; return s.read(v) || v != 9; }},
      {"read short", 2, [](IBinStream& s) { short v = 9; return s.read(v) || v != 9; }},
      {"read4 int", 4, [](IBinStream& s) { int v = 9; return s.read4(v) || v != 9; }},
      {"read4 uint", 4, [](IBinStream& s) { unsigned v = 9; return s.read4(v) || v != 9; }},
      {"read int", 4, [](IBinStream& s) { int v = 9; return s.read(v) || v != 9; }},
      {"read uint", 4, [](IBinStream& s) { unsigned v = 9; return s.read(v) || v != 9; }},
      {"read4 float", 4, [](IBinStream& s) { float v = 9; return s.read4(v) || v != 9; }},
      {"read long", 4, [](IBinStream& s) { long v = 9; return s.read(v) || v != 9; }},
      {"read ulong", 4, [](IBinStream& s) { unsigned long v = 9; return s.read(v) || v != 9; }},
      {"read8 long", 8, [](IBinStream& s) { long v = 9; return s.read8(v) || v != 9; }},
      {"read8 ulong", 8, [](IBinStream& s) { unsigned long v = 9; return s.read8(v) || v != 9; }},
      {"read8 double", 8, [](IBinStream& s) { double v = 9; return s.read8(v) || v != 9; }},
      {"read4BE int", 4, [](IBinStream& s) { int v = 9; return s.read4BE(v) || v != 9; }},
      {"read4BE uint", 4, [](IBinStream& s) { unsigned v = 9; return s.read4BE(v) || v != 9; }},
  };
  const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const Case& c : cases) {
    // Width 1 gives an empty range and width 8 gives seven bytes.
    IBinStream is(bytes, c.width - 1);
    EXPECT_FALSE(c.read(is)) << c.name;
    // position() can therefore exceed the size, while bytesLeft() stops at 0 and does not go
    // negative.
    EXPECT_EQ(is.position(), c.width) << c.name;  // moved on past the end
    EXPECT_EQ(is.bytesLeft(), 0) << c.name;
    unsigned char b = 0;
    EXPECT_FALSE(is.read1(b)) << c.name;
    char out[4] = {0};
    EXPECT_EQ(is.sgetn(out, 4), 0) << c.name;
  }
}

// Three bytes are still unread when read4 fails, but the failure uses up the range: a one-byte
// read that would have fitted now fails too. Code that wants to try a shorter read must check
// bytesLeft first.
TEST(IBinStreamRead, FourBytesWithThreeLeft) {
  IBinStream is("\x01\x02\x03", 3);
  int v = 77;
  EXPECT_FALSE(is.read4(v));
  EXPECT_EQ(v, 77);
  unsigned char b = 0;
  EXPECT_FALSE(is.read1(b));
  char out[3];
  EXPECT_EQ(is.sgetn(out, 3), 0);
}

// skip and sgetn treat a request that is too large differently. With 3 bytes left, skip(4) moves
// nothing and returns false, while sgetn(out, 8) delivers the 3 and returns that count.
TEST(IBinStreamRead, SgetnSkipAndPosition) {
  IBinStream is("abcdef", 6);
  char out[8] = {0};
  EXPECT_EQ(is.sgetn(out, 2), 2);
  EXPECT_EQ(std::string(out, 2), "ab");
  EXPECT_EQ(is.position(), 2);
  EXPECT_TRUE(is.skip(1));
  EXPECT_FALSE(is.skip(4));  // past the end: position unchanged
  EXPECT_FALSE(is.skip(-1));
  EXPECT_EQ(is.position(), 3);
  EXPECT_EQ(is.bytesLeft(), 3);
  EXPECT_EQ(is.sgetn(out, 8), 3);  // only what remains
  EXPECT_EQ(std::string(out, 3), "def");
  EXPECT_TRUE(is.skip(0));
  EXPECT_EQ(is.sgetn(out, 8), 0);
}

// A null string is read as a range of size 0 that starts at the shared empty string, so first is
// not a null pointer.
TEST(IBinStreamRead, RangesOverStringsAndPointers) {
  KivString null;
  IBinStream overNull(null);
  EXPECT_EQ(overNull.size, 0);
  EXPECT_EQ(overNull.first, KivString::emptyStr);
  unsigned char b;
  EXPECT_FALSE(overNull.read1(b));

  KivString text("xy");
  IBinStream overText(text);
  EXPECT_EQ(overText.first, text.c_str());
  EXPECT_EQ(overText.next, overText.first);
  EXPECT_EQ(overText.size, 2);

  // A negative size counts as 0; it does not mean "up to the terminator".
  IBinStream negative("abc", -5);
  EXPECT_EQ(negative.size, 0);
  EXPECT_FALSE(negative.read1(b));
}

// ---- Versioned records --------------------------------------------------

TEST(BinStreamRecord, BackPatchedSizeLetsReadersSkipUnknownFields) {
  OBinStream os;
  for (int version : {3, 4}) {
    os.write4(version);
    // The offset is remembered because the size stands before the body and is known only after the
    // body is written. The zero written next holds its eight bytes until then.
    long sizeAt = os.length();
    os.write8(0UL);
    long bodyAt = os.length();
    os.write4(100 + version);
    if (version == 4) os.writeStringVek(KivString("newer field"));
    // Version 3 has a body of 4 bytes. Version 4 adds a length of 4 bytes, 11 characters and a
    // terminator, which makes 20.
    os.modify8(sizeAt, static_cast<unsigned long>(os.length() - bodyAt));
  }
  os.write4(0x7E57);

  IBinStream is(os);
  for (int version : {3, 4}) {
    int v = 0;
    unsigned long size = 0;
    ASSERT_TRUE(is.read4(v) && is.read8(size));
    EXPECT_EQ(v, version);
    // This has to be computed right after the size is read, when the position is at the start of
    // the body, the same point from which the writer measured.
    int64_t end = is.position() + static_cast<int64_t>(size);
    int field = 0;
    ASSERT_TRUE(is.read4(field));  // the only field this reader knows
    EXPECT_EQ(field, 100 + version);
    // Skips 0 bytes for version 3 and 16 for version 4, so the next record starts at the right
    // place whatever the reader did not understand.
    ASSERT_TRUE(is.skip(end - is.position()));
  }
  int trailer = 0;
  // Reading the trailer correctly shows that the last skip ended exactly at the end of its record.
  ASSERT_TRUE(is.read4(trailer));
  EXPECT_EQ(trailer, 0x7E57);
}

TEST(BinStreamRecord, SizeBeyondTheRangeFailsTheSkip) {
  OBinStream os;
  os.write4(1);
  os.write8(1000UL);  // claims more than follows
  os.write4(5);
  IBinStream is(os);
  int v;
  unsigned long size;
  ASSERT_TRUE(is.read4(v) && is.read8(size));
  int64_t at = is.position();
  // The position is 12 with 4 bytes left, so a skip of 1000 is refused as a whole and the reader
  // can still report where the bad record lies.
  EXPECT_FALSE(is.skip(static_cast<int64_t>(size)));
  EXPECT_EQ(is.position(), at);
}

}  // namespace ubinstream_test
