// Tests of the audio clip value: its exact binary form, round trips, short
// and forged input, and loading a clip's bytes from a file.
#include "base/values/kivaudio.h"

#include <gtest/gtest.h>

#include <string>

#include "base/io/ubinstream.h"
#include "testbytes.h"
#include "tests/base/io/testtmpdir.h"

namespace kivaudio_test {

using testbytes::bytesOf;
using testbytes::hexOf;

KivString binaryOf(const KivAudio& a) {
  OBinStream os;
  EXPECT_TRUE(a.writeBinary(&os));
  return KivString(os);
}

KivAudio sampleClip() {
  KivAudio a;
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  a.setData(KivString("RIFF\0\0\0\0WAVE", 12));
  KivAudioFormat f;
  f.param1 = 44100;
  // A negative value shows that the sign survives the four stored bytes.
  f.param2 = -2;
  f.param3 = 16;
  f.formatString = "pcm";
  a.setFormat(f);
  a.setName("beep");
  // Empty and not null, so a round trip has to keep the difference between the two.
  a.setText("");
  return a;
}

void expectSameClip(const KivAudio& a, const KivAudio& b) {
  EXPECT_TRUE(a.data().equals(b.data()));
  // Nullness is compared next to equals, so that a null and an empty string count as different.
  EXPECT_EQ(a.data().isNull(), b.data().isNull());
  EXPECT_EQ(a.format().param1, b.format().param1);
  EXPECT_EQ(a.format().param2, b.format().param2);
  EXPECT_EQ(a.format().param3, b.format().param3);
  EXPECT_TRUE(a.format().formatString.equals(b.format().formatString));
  EXPECT_EQ(a.format().formatString.isNull(), b.format().formatString.isNull());
  EXPECT_TRUE(a.name().equals(b.name()));
  EXPECT_EQ(a.text().isNull(), b.text().isNull());
}

TEST(KivAudio, DefaultClipWritesSixteenBytesAndReadsBack) {
  KivAudio a;
  KivString bin = binaryOf(a);
  // F9 is the null data, then come the parameters -1, -1 and 1, four bytes each, and three more F9
  // for the format string, name and text: 1 + 12 + 3 = 16.
  EXPECT_EQ(hexOf(bin), "F9 FF FF FF FF FF FF FF FF 01 00 00 00 F9 F9 F9");
  // The target starts filled, so the read has to overwrite every field and set the strings back to
  // null.
  KivAudio b = sampleClip();
  IBinStream is(bin);
  ASSERT_TRUE(b.readBinary(&is));
  EXPECT_EQ(is.bytesLeft(), 0);
  expectSameClip(a, b);
}

TEST(KivAudio, FilledClipHasItsLayoutAndRoundTrips) {
  KivAudio a = sampleClip();
  KivString bin = binaryOf(a);
  // 8C is 0x80 + 12. Numbers have the low byte first: 44 AC 00 00 is 0xAC44, or 44100. The last
  // byte, 80, is the empty text.
  EXPECT_EQ(hexOf(bin),
            "8C 52 49 46 46 00 00 00 00 57 41 56 45 "  // data, 12 bytes
            "44 AC 00 00 FE FF FF FF 10 00 00 00 "     // the three parameters
            "83 70 63 6D 84 62 65 65 70 80");           // "pcm", "beep", ""
  KivAudio b;
  IBinStream is(bin);
  ASSERT_TRUE(b.readBinary(&is));
  expectSameClip(a, b);
}

TEST(KivAudio, EveryShortInputFails) {
  KivString bin = binaryOf(sampleClip());
  // Tries each proper prefix, down to no bytes and up to one byte short, where only the count of
  // the empty text is missing.
  for (int n = 0; n < bin.length(); ++n) {
    KivAudio b;
    IBinStream is(bin.data(), n);
    EXPECT_FALSE(b.readBinary(&is)) << n << " bytes";
  }
}

TEST(KivAudio, ReadStopsAtFailingFieldKeepingEarlierOnes) {
  // Data and the first parameter arrive, the second is cut short.
  KivString bin = bytesOf({0x82, 'h', 'i', 0x07, 0, 0, 0, 0x08, 0});
  // Fields are read straight into the clip in stored order, so a failure leaves a mix: new data
  // and param1, but the old name, which comes after the format. Callers must not use the clip as
  // if it were unchanged.
  KivAudio b;
  b.setName("kept");
  IBinStream is(bin);
  EXPECT_FALSE(b.readBinary(&is));
  EXPECT_TRUE(b.data().equals("hi"));
  EXPECT_EQ(b.format().param1, 7);
  EXPECT_TRUE(b.name().equals("kept"));
}

TEST(KivAudio, ForgedLengthLargerThanInputFails) {
  // A 4-byte packed length of 0x7FFFFFF0 followed by only a few bytes.
  KivString forged = bytesOf({0x7F, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4, 5});
  KivAudio b;
  IBinStream is(forged);
  EXPECT_FALSE(b.readBinary(&is));
  // The announced length, nearly 2^31, must not lead to an allocation when five bytes are left.
  EXPECT_LE(b.data().capacity(), 16);

  KivAudioFormat f;
  KivString forgedFormat = bytesOf({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0x40, 0, 0, 0, 'x'});
  IBinStream fs(forgedFormat);
  EXPECT_FALSE(f.readBinary(&fs));
  // All three numbers were read before the string length 0x40000000 failed against the single byte
  // left.
  EXPECT_EQ(f.param3, 3);
}

class KivAudioFile : public testtmpdir::TmpDirTest {
protected:
  KivAudioFile() : TmpDirTest("kivaudio") {}
};

TEST_F(KivAudioFile, LoadsTheWholeFile) {
  // Zero bytes and bytes above 0x7F show that the file is read as binary and not cut at the first
  // zero.
  std::string bytes("ID3\x03\0\0\xff\xfb", 8);
  writeFile("clip.mp3", bytes);
  KivAudio a;
  a.loadFromFile(path("clip.mp3").c_str());
  ASSERT_EQ(a.data().length(), 8);
  EXPECT_EQ(std::string(a.data().data(), 8), bytes);
}

TEST_F(KivAudioFile, MissingFileLeavesDataNullAndOtherFieldsAlone) {
  KivAudio a = sampleClip();
  a.loadFromFile(path("absent.wav").c_str());
  // The old bytes are dropped and not kept, so null data shows that the load failed.
  EXPECT_TRUE(a.data().isNull());
  EXPECT_TRUE(a.name().equals("beep"));
  EXPECT_EQ(a.format().param1, 44100);
}

}  // namespace kivaudio_test
