// Tests of readHeaderJpeg over JPEG headers built byte by byte: frame sizes,
// precision, colour flag and process names, fill bytes and skipped segments,
// every error text, and truncated or forged lengths read from memory and
// from an open file.
#include "base/io/kivjpegparser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "base/io/ustream.h"
#include "base/values/kivstring.h"

namespace kivjpegparser_test {

// Headers are full of zero bytes, so the size has to be passed along with the data.
KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }
std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// The high byte comes first, as JPEG stores its numbers: be16(12) gives 00 0C. Bits above the
// sixteenth are dropped.
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

const std::string kSoi = "\xFF\xD8";
// Carries a length of 12 but no payload. That is enough, because the walk ends at the marker
// itself.
const std::string kSos = std::string("\xFF\xDA") + be16(12);
const std::string kEoi = "\xFF\xD9";

// A segment with a length that counts itself and the payload.
std::string segment(int code, const std::string& payload) {
  // The two length bytes count themselves, so an empty payload gives 2, the smallest valid length,
  // and be16(4) as payload gives 00 04 00 04.
  return std::string{'\xFF', static_cast<char>(code)} + be16(static_cast<int>(payload.size()) + 2) +
         payload;
}

// A segment whose length field is given outright.
std::string segmentWithLength(int code, int length, const std::string& payload) {
  // Nothing ties the length to the payload, so lengths that are too small or reach past the end
  // can be built.
  return std::string{'\xFF', static_cast<char>(code)} + be16(length) + payload;
}

// The count of 14 keeps the zero bytes, which would otherwise end the literal after "JFIF".
const std::string kApp0 = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));

// A start-of-frame segment; length < 0 gives the correct one.
std::string sof(int code, int precision, int height, int width, int components, int length = -1) {
  std::string body;
  body += static_cast<char>(precision);
  // Height comes before width in the frame, the reverse of the order of the outputs of
  // readHeaderJpeg.
  body += be16(height) + be16(width);
  body += static_cast<char>(components);
  for (int i = 0; i < components; ++i) body += std::string{static_cast<char>(i + 1), '\x22', '\0'};
  // Two length bytes, one for precision, four for the sizes and one for the component count make
  // 8, and a component adds 3. Three components give 17, the 00 11 spelled out in the baseline
  // test.
  if (length < 0) length = 8 + 3 * components;
  return segmentWithLength(code, length, body);
}

// The numbers have no initial values; readHeaderJpeg sets them, which
// OutputsMayBeNullAndAreClearedFirst checks with stale ones.
struct Result {
  bool ok;
  int width, height, precision;
  unsigned flags;
  KivString error, process;
};

Result readBytes(const std::string& bytes) {
  Result r;
  // A null file makes the parser take its input from the string.
  r.ok = readHeaderJpeg(nullptr, ks(bytes), &r.width, &r.height, &r.precision, &r.flags, &r.error,
                        &r.process);
  return r;
}

TEST(KivJpegParserTest, BaselineFrameWithThreeComponents) {
  // The bytes of a typical baseline header, spelled out.
  std::string bytes = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x20\x00\x40\x03", 12) +
                      std::string(9, '\x01') + "\xFF\xDA";
  // After the frame code, 00 11 is the length, 08 the precision, 00 20 the height of 32, 00 40 the
  // width of 64 and 03 the component count. The nine bytes of 01 fill the three component entries.
  Result r = readBytes(bytes);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 32);
  EXPECT_EQ(r.precision, 8);
  EXPECT_EQ(r.flags, 2u);
  EXPECT_TRUE(r.error.isNull());
  EXPECT_EQ(str(r.process), "JPEG process: Baseline");
}

TEST(KivJpegParserTest, ColourFlagFollowsComponentCount) {
  // The flag value turns from 0 to 2 between two and three components, so both sides of that step
  // are covered.
  const struct {
    int components;
    unsigned flags;
  } cases[] = {{1, 0}, {2, 0}, {3, 2}, {4, 2}};
  for (const auto& c : cases) {
    Result r = readBytes(kSoi + kApp0 + sof(0xC0, 8, 10, 20, c.components) + kSos);
    EXPECT_TRUE(r.ok) << c.components;
    EXPECT_EQ(r.flags, c.flags) << c.components;
  }
}

TEST(KivJpegParserTest, ProcessNamesByFrameCode) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {0xC0, "Baseline"},
      {0xC1, "Extended sequential"},
      {0xC2, "Progressive"},
      {0xC3, "Lossless"},
      {0xC5, "Differential sequential"},
      {0xC6, "Differential progressive"},
      {0xC7, "Differential lossless"},
      {0xC9, "Extended sequential, arithmetic coding"},
      {0xCA, "Progressive, arithmetic coding"},
      {0xCB, "Lossless, arithmetic coding"},
      {0xCD, "Differential sequential, arithmetic coding"},
      {0xCE, "Differential progressive, arithmetic coding"},
      {0xCF, "Differential lossless, arithmetic coding"},
  };
  // A precision of 12 and unequal sizes make a fixed value or swapped fields show up. C4, C8 and
  // CC are absent from the table since they do not start a frame.
  for (const auto& c : cases) {
    Result r = readBytes(kSoi + sof(c.code, 12, 480, 640, 3) + kSos);
    ASSERT_TRUE(r.ok) << std::hex << c.code;
    EXPECT_EQ(str(r.process), std::string("JPEG process: ") + c.name);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.precision, 12);
  }
}

// C4 (Huffman tables), C8 and CC are no frames: they are skipped by length.
TEST(KivJpegParserTest, NonFrameCodesInTheFrameRangeAreSkipped) {
  for (int code : {0xC4, 0xC8, 0xCC}) {
    // The payload looks like a frame of 16 by 16 with three components. Its length is 8 where such
    // a frame needs 17, so taking it for one would end in a bogus length error and fail the
    // assertion below.
    std::string forged = segment(code, std::string("\x08\x00\x10\x00\x10\x03", 6));
    Result r = readBytes(kSoi + forged + sof(0xC2, 8, 7, 9, 1) + kSos);
    ASSERT_TRUE(r.ok) << std::hex << code;
    EXPECT_EQ(r.width, 9);
    EXPECT_EQ(r.height, 7);
    EXPECT_EQ(str(r.process), "JPEG process: Progressive");
  }
}

TEST(KivJpegParserTest, LargestSizes) {
  // Both values have the top bit set and would turn negative if read as signed 16-bit numbers.
  // They differ by one so that swapping them is noticed.
  Result r = readBytes(kSoi + sof(0xC0, 8, 0xFFFF, 0xFFFE, 3) + kSos);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 0xFFFE);
  EXPECT_EQ(r.height, 0xFFFF);
}

TEST(KivJpegParserTest, FillBytesAndGarbageBeforeAMarker) {
  // Dropping the marker lets the same body follow different runs of bytes.
  std::string frame = sof(0xC0, 8, 2, 3, 1).substr(2);  // without its FF C0
  Result r = readBytes(kSoi + "\xFF\xFF\xFF\xC0" + frame + kSos);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 3);
  // Bytes before the first FF are passed over, then the second FF is fill and C0 is the code. The
  // length 6 is needed because the literal starts with a NUL.
  r = readBytes(kSoi + std::string("\x00\x12\x34\xFF\xFF\xC0", 6) + frame + kSos);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.height, 2);
}

TEST(KivJpegParserTest, EndOfImageEndsTheWalk) {
  // Success means that the walk reached an end marker, not that a frame was found; here the width
  // stays 0 and the process stays null.
  Result r = readBytes(kSoi + kEoi);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 0);
  EXPECT_TRUE(r.process.isNull());
  // Nothing after the start of scan is read: the bytes there may be anything.
  r = readBytes(kSoi + sof(0xC0, 8, 5, 6, 3) + "\xFF\xDA");
  EXPECT_TRUE(r.ok);
}

TEST(KivJpegParserTest, CommentAndSegmentsAreSkipped) {
  // The comment contains the two bytes of a start of scan. If they were searched instead of
  // skipped by length, the walk would end there with success and a width of 0. Tables stand on
  // both sides of the frame, so the walk has to go on after it.
  std::string bytes = kSoi + kApp0 + segment(0xFE, "a comment with \xFF\xDA inside") +
                      segment(0xEC, "Ducky") + segment(0xDB, std::string(65, '\x01')) +
                      segment(0xDD, be16(4)) + sof(0xC0, 8, 100, 200, 3) +
                      segment(0xC4, std::string(29, '\0')) + kSos;
  Result r = readBytes(bytes);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.height, 100);
}

TEST(KivJpegParserTest, EmptySegmentsAreAccepted) {
  // Length 2 with no payload is valid. The frame has no components and so a length of 8, which is
  // accepted too and gives no colour flag.
  Result r = readBytes(kSoi + segment(0xE0, "") + segment(0xFE, "") + sof(0xC0, 8, 1, 1, 0) + kEoi);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 1);
  EXPECT_EQ(r.flags, 0u);
}

TEST(KivJpegParserTest, LaterFrameOverwritesEarlierOne) {
  // The two frames differ in sizes, precision, components and process, so a value left over from
  // the first would be noticed.
  Result r = readBytes(kSoi + sof(0xC0, 8, 10, 20, 1) + sof(0xC2, 12, 30, 40, 3) + kSos);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 30);
  EXPECT_EQ(r.precision, 12);
  EXPECT_EQ(r.flags, 2u);
  EXPECT_EQ(str(r.process), "JPEG process: Progressive");
}

TEST(KivJpegParserTest, BogusFrameLengthKeepsTheSizes) {
  // The length says 16 where three components need 17. Sizes, flags and process are stored in
  // spite of the error, so a caller can still use them after a false return.
  Result r = readBytes(kSoi + sof(0xC0, 8, 32, 64, 3, 0x10) + kSos);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(str(r.error), "Bogus SOF marker length");
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 32);
  EXPECT_EQ(r.flags, 2u);
  EXPECT_EQ(str(r.process), "JPEG process: Baseline");
}

TEST(KivJpegParserTest, ErrorTexts) {
  // Lengths 0 and 1 cannot even cover the length field itself. The error text begins with a
  // capital for comments and application-12 segments and with a small letter for the others, and
  // the comparison is exact, so the two spellings must stay apart.
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "not a JPEG file"},
      {"one byte", "\xFF", "not a JPEG file"},
      {"PNG", "\x89PNG\r\n\x1A\n", "not a JPEG file"},
      {"start of image reversed", "\xD8\xFF\xFF\xDA", "not a JPEG file"},
      {"only start of image", kSoi, "premature EOF in JPEG file"},
      {"no start of scan", kSoi + kApp0 + sof(0xC0, 8, 32, 64, 3), "premature EOF in JPEG file"},
      {"fill bytes to the end", kSoi + "\xFF\xFF\xFF", "premature EOF in JPEG file"},
      {"garbage to the end", kSoi + "abc", "premature EOF in JPEG file"},
      {"comment length 1", kSoi + segmentWithLength(0xFE, 1, "") + kSos,
       "Erroneous JPEG marker length"},
      {"comment length 0", kSoi + segmentWithLength(0xFE, 0, "") + kSos,
       "Erroneous JPEG marker length"},
      {"application-12 length 1", kSoi + segmentWithLength(0xEC, 1, "") + kSos,
       "Erroneous JPEG marker length"},
      {"application-0 length 1", kSoi + segmentWithLength(0xE0, 1, "") + kSos,
       "erroneous JPEG marker length"},
      {"table length 0", kSoi + segmentWithLength(0xDB, 0, "") + kSos,
       "erroneous JPEG marker length"},
      {"frame length too short", kSoi + sof(0xC0, 8, 1, 1, 1, 2) + kSos, "Bogus SOF marker length"},
  };
  for (const auto& c : cases) {
    Result r = readBytes(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(str(r.error), c.error) << c.what;
  }
}

// Input cut anywhere inside a header ends with premature EOF, never with a
// read past the bytes given (checked under the address sanitizer).
TEST(KivJpegParserTest, EveryTruncationFailsCleanly) {
  std::string full = kSoi + kApp0 + segment(0xFE, "note") + sof(0xC0, 8, 32, 64, 3) + kSos;
  // Starts at 2 because shorter input is "not a JPEG file". The whole has 51 bytes, of which the
  // last four are the scan segment, so n ends at 48, with the marker's FF but not its code; at 49
  // the header would be complete.
  for (size_t n = 2; n + 2 < full.size(); ++n) {  // up to the scan marker's FF
    Result r = readBytes(full.substr(0, n));
    EXPECT_FALSE(r.ok) << n;
    EXPECT_EQ(str(r.error), "premature EOF in JPEG file") << n;
  }
}

// A segment length beyond the end must not leave the walk inside the
// segment's body, where forged markers could answer for the file.
TEST(KivJpegParserTest, SegmentLengthBeyondTheEnd) {
  std::string forged = sof(0xC0, 8, 666, 777, 3) + kSos;
  // The forged body has 23 bytes while its length claims up to 65535. In the last case 200
  // components make a consistent length of 608, so the length check passes, but the cut leaves two
  // bytes of component data and the input runs out there.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"application segment", kSoi + segmentWithLength(0xE0, 0x1000, forged)},
      {"largest length", kSoi + segmentWithLength(0xE1, 0xFFFF, forged)},
      {"comment", kSoi + segmentWithLength(0xFE, 0x1000, forged)},
      {"frame components", kSoi + sof(0xC0, 8, 1, 2, 200).substr(0, 12) + kSos},
  };
  for (const auto& c : cases) {
    Result r = readBytes(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(str(r.error), "premature EOF in JPEG file") << c.what;
    // 777 is the width of the forged frame and could be seen here just if the walk had gone into
    // the segment's body.
    EXPECT_NE(r.width, 777) << c.what;
  }
}

TEST(KivJpegParserTest, OutputsMayBeNullAndAreClearedFirst) {
  std::string good = kSoi + sof(0xC0, 8, 32, 64, 3) + kSos;
  EXPECT_TRUE(readHeaderJpeg(nullptr, ks(good), nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr));
  // A failure must cope with a null error output as well, since there is a text to store in this
  // case.
  EXPECT_FALSE(readHeaderJpeg(nullptr, KivString(), nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr));

  int width = 5, height = 5, precision = 5;
  unsigned flags = 5;
  KivString error("old"), process("old");
  // The input has no frame that could set the values, so the zeros and nulls below come from the
  // clearing at the start.
  EXPECT_TRUE(readHeaderJpeg(nullptr, ks(kSoi + kEoi), &width, &height, &precision, &flags, &error,
                             &process));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(precision, 0);
  EXPECT_EQ(flags, 0u);
  EXPECT_TRUE(error.isNull());
  EXPECT_TRUE(process.isNull());
}

class JpegFile : public ::testing::Test {
protected:
  void SetUp() override { file_ = std::tmpfile(); ASSERT_NE(file_, nullptr); }
  // TearDown runs even when the assertion in SetUp has failed, hence the null test. Closing the
  // stream also deletes the temporary file.
  void TearDown() override { if (file_) std::fclose(file_); }
  void write(const std::string& bytes) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file_), bytes.size());
  }
  FILE* file_ = nullptr;
};

// The file is read from its present position and stays open there; the
// bytes argument is ignored when a file is given.
TEST_F(JpegFile, ReadsFromThePresentPosition) {
  write("prefix");
  write(kSoi + kApp0 + sof(0xC1, 8, 32, 64, 1) + kSos + "rest");
  // Skips the six bytes of "prefix". The seek is also what C requires between writing and reading
  // the same stream.
  std::fseek(file_, 6, SEEK_SET);
  int width = 0, height = 0;
  unsigned flags = 9;
  KivString process;
  // A valid header that differs from the file in sizes, flags and process, so reading the wrong
  // source would fail the checks below.
  std::string other = kSoi + sof(0xC0, 8, 1, 1, 3) + kSos;
  EXPECT_TRUE(readHeaderJpeg(file_, ks(other), &width, &height, nullptr, &flags, nullptr, &process));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(str(process), "JPEG process: Extended sequential");
  // The zero is the high byte of the scan segment's length 00 0C, so exactly the marker was
  // consumed.
  EXPECT_EQ(std::fgetc(file_), 0);  // the file is still open, past the scan marker
}

TEST_F(JpegFile, ErrorsFromAFile) {
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"GIF89a", "not a JPEG file"},
      {kSoi + kApp0 + sof(0xC0, 8, 32, 64, 3), "premature EOF in JPEG file"},
      {kSoi + segmentWithLength(0xE0, 0x4000, sof(0xC0, 8, 1, 1, 1) + kSos),
       "premature EOF in JPEG file"},
      {kSoi + segmentWithLength(0xE0, 1, "") + kSos, "erroneous JPEG marker length"},
  };
  for (const auto& c : cases) {
    // ftruncate does not move the file position. Without going back first, the next write would
    // land at the old offset and leave zero bytes in front of it.
    std::rewind(file_);
    ASSERT_EQ(ftruncate(fileno(file_), 0), 0);
    write(c.bytes);
    // Flushes the bytes just written and puts the stream at the start, from where the parser
    // reads.
    std::rewind(file_);
    KivString error;
    EXPECT_FALSE(readHeaderJpeg(file_, KivString(), nullptr, nullptr, nullptr, nullptr, &error,
                                nullptr));
    EXPECT_EQ(str(error), c.error);
  }
}

// The marker-level steps on their own.
TEST(KivJpegParserTest, MarkerSteps) {
  int marker = 0;
  // The 01 is garbage, the first FF is fill, and FF E1 is the marker. Its length 00 04 covers
  // itself and the bytes AA BB, which leaves a single FF.
  UIStrStream fill(ks(std::string("\x01\xFF\xFF\xE1\x00\x04\xAA\xBB\xFF", 9)));
  ASSERT_TRUE(next_marker(fill, marker, nullptr));
  EXPECT_EQ(marker, 0xE1);
  // Relies on next_marker having stopped right behind the code, where the two length bytes begin.
  ASSERT_TRUE(skip_variable(fill, nullptr));
  KivString error;
  // The remaining FF opens a marker, but the input ends before its code.
  EXPECT_FALSE(next_marker(fill, marker, &error));
  EXPECT_EQ(str(error), "premature EOF in JPEG file");

  // One byte is given where the length field needs two.
  UIStrStream shortLength("\x00", 1);
  EXPECT_FALSE(skip_variable(shortLength, &error));
  EXPECT_EQ(str(error), "premature EOF in JPEG file");

  // Length 5 promises three bytes of comment and two follow. The literal is split because "a" and
  // "b" are hex digits and would otherwise become part of the \x05 escape.
  UIStrStream comment("\x00\x05" "ab", 4);
  EXPECT_FALSE(process_COM(comment, &error));
  EXPECT_EQ(str(error), "premature EOF in JPEG file");
}

}  // namespace kivjpegparser_test
