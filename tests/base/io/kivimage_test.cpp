// Tests of KivImage: slot layout after setImage, preview and offset, the
// versioned binary record byte for byte and against truncated or forged
// input, the type tables, the header text and the PNG header reader.
#include "base/io/kivimage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "base/io/kivfileformat.h"
#include "base/io/ubinstream.h"

namespace kivimage_test {

KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }
// Uses the stored length, so image bytes and records containing NUL bytes compare in full.
std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

template <size_t N>
std::string bin(const char (&s)[N]) {
  // Leaves out only the literal's terminating NUL; zeros written inside the literal are kept.
  return std::string(s, N - 1);
}

// A 1 by 1 RGBA PNG header as written by common encoders, CRC included.
const std::string kPng1x1 = bin(
    "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1F\x15\xC4\x89");

void put32be(std::string& s, unsigned v) {
  // PNG stores numbers with the high byte first, so 300 becomes 00 00 01 2C. The binary record
  // tested further down is little-endian instead.
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// Signature and IHDR chunk with the given fields and a correct CRC.
std::string pngHeader(unsigned w, unsigned h, int depth, int colorType, int interlace,
                      int compression = 0, const char* type = "IHDR", unsigned length = 13) {
  // A PNG chunk's CRC covers its type and data but not its length, so these are collected apart. A
  // forged length or type still gets a matching CRC, and the header reader has to refuse it for
  // the field itself.
  std::string chunk = type;
  put32be(chunk, w);
  put32be(chunk, h);
  chunk += static_cast<char>(depth);
  chunk += static_cast<char>(colorType);
  chunk += static_cast<char>(compression);
  chunk += '\0';  // filter method
  chunk += static_cast<char>(interlace);
  std::string out = bin("\x89PNG\r\n\x1A\n");
  put32be(out, length);
  out += chunk;
  put32be(out, ks(chunk).CRC32());
  return out;
}

std::string written(const KivImage& img) {
  OBinStream os;
  EXPECT_TRUE(img.writeBinary(&os));
  return str(os);
}

bool readFrom(const std::string& bytes, KivImage& img, int64_t* position = nullptr) {
  // A named variable, so the bytes live at least as long as the stream that reads them.
  KivString keep = ks(bytes);
  IBinStream is(keep);
  bool ok = img.readBinary(&is);
  // Reported after a failed read as well; the result tells whether the record was accepted.
  if (position) *position = is.position();
  return ok;
}

// ---- Slots -----------------------------------------------------------------

TEST(KivImageTest, SetImageFillsTheSlots) {
  KivImage img;
  // A typed image has fixed slot counts: one byte, six doubles, four ints and four strings. The
  // ints are width, height, preview width and preview height; string slot 2 takes the encoded
  // bytes, and slots without a value hold zero or null.
  img.setImage(ImageTypePng, 64, 32, "bytes");
  EXPECT_EQ(img.type, ImageTypePng);
  ASSERT_EQ(img.byteFields.size(), 1);
  EXPECT_EQ(img.byteFields[0], 0);
  ASSERT_EQ(img.doubleFields.size(), 6);
  for (double d : img.doubleFields) EXPECT_EQ(d, 0.0);
  ASSERT_EQ(img.intFields.size(), 4);
  EXPECT_EQ(img.intFields[0], 64);
  EXPECT_EQ(img.intFields[1], 32);
  EXPECT_EQ(img.intFields[2], 0);
  EXPECT_EQ(img.intFields[3], 0);
  ASSERT_EQ(img.stringFields.size(), 4);
  EXPECT_TRUE(img.stringFields[0].isNull());
  EXPECT_TRUE(img.stringFields[1].isNull());
  EXPECT_EQ(img.stringFields[2], "bytes");
  EXPECT_TRUE(img.stringFields[3].isNull());
}

TEST(KivImageTest, SetImageKeepsNameOffsetAndBackgroundButDropsPreview) {
  KivImage img;
  img.setImage(ImageTypePng, 2, 2, "old");
  img.stringFields.setAt(KivImage::NameSlot, "logo");
  img.byteFields.setAt(KivImage::BackgroundSlot, 1);
  img.setOffset(1.5, -2.5);
  img.setPreviewPng(8, 4, "preview");
  // The bytes passed in are the image's own slot, so setImage must not clear or overwrite that
  // slot before it has taken them.
  img.setImage(ImageTypeJpeg, 64, 32, img.stringFields[KivImage::BytesSlot]);
  EXPECT_EQ(img.stringFields[KivImage::NameSlot], "logo");
  EXPECT_EQ(img.stringFields[KivImage::BytesSlot], "old");
  // The preview was made from the former picture, so its bytes and its size go together, while the
  // name, offset and background stay.
  EXPECT_TRUE(img.stringFields[KivImage::PreviewSlot].isNull());
  EXPECT_EQ(img.intFields[KivImage::PreviewWidthSlot], 0);
  EXPECT_EQ(img.doubleFields[1], 1.5);
  EXPECT_EQ(img.doubleFields[2], -2.5);
  EXPECT_EQ(img.byteFields[0], 1);
  EXPECT_EQ(str(img.describe()), "logo,jpeg,64x32");
}

TEST(KivImageTest, PreviewAndOffsetGrowNullVectors) {
  KivImage img;
  // The vectors of a new image are null, so both the ints and the strings must grow to four before
  // slots 2 and 3 can be written.
  img.setPreviewPng(16, 8, "png");
  ASSERT_EQ(img.intFields.size(), 4);
  EXPECT_EQ(img.intFields[0], 0);
  EXPECT_EQ(img.intFields[2], 16);
  EXPECT_EQ(img.intFields[3], 8);
  ASSERT_EQ(img.stringFields.size(), 4);
  EXPECT_TRUE(img.stringFields[0].isNull());
  EXPECT_EQ(img.stringFields[3], "png");
  img.setOffset(3, 4);
  // setOffset grows the vector only as far as its last slot, index 2, and not to the full six;
  // slot 0 is filled with zero.
  ASSERT_EQ(img.doubleFields.size(), 3);
  EXPECT_EQ(img.doubleFields[0], 0.0);
  EXPECT_EQ(img.doubleFields[2], 4.0);
  EXPECT_TRUE(img.byteFields.isNull());
}

TEST(KivImageTest, ExpandFieldsGivesExactCounts) {
  KivImage img;
  // One case of each sort: three bytes are cut to one, seven ints to four, two strings padded to
  // four, and null doubles become six. Values in the slots that remain are kept.
  img.byteFields = NumVector<unsigned char>(3, 9);
  img.intFields = NumVector<int>(7, 5);
  img.stringFields = KivStringVector(2, "s");
  img.expandFields();
  EXPECT_EQ(img.byteFields.size(), 1);
  EXPECT_EQ(img.byteFields[0], 9);
  EXPECT_EQ(img.doubleFields.size(), 6);
  EXPECT_EQ(img.intFields.size(), 4);
  ASSERT_EQ(img.stringFields.size(), 4);
  EXPECT_EQ(img.stringFields[1], "s");
  EXPECT_TRUE(img.stringFields[2].isNull());
}

TEST(KivImageTest, NullifyAndCopiesShareUntilWritten) {
  KivImage a;
  a.setImage(ImageTypePng, 10, 20, "data");
  KivImage b(a);
  // Copying an image shares its vectors, hence the count of two. A write through either copy must
  // detach it first, or the changes to b below would show up in a.
  EXPECT_EQ(a.stringFields.refCount(), 2);
  b.setOffset(7, 8);
  b.intFields.setAt(0, 99);
  EXPECT_EQ(a.doubleFields[1], 0.0);
  EXPECT_EQ(a.intFields[0], 10);
  // Gives up b's share only; the data that a still refers to must survive.
  b.nullify();
  EXPECT_EQ(b.type, ImageTypeUnknown);
  EXPECT_TRUE(b.doubleFields.isNull() && b.intFields.isNull() && b.byteFields.isNull() &&
              b.stringFields.isNull());
  EXPECT_EQ(a.stringFields[2], "data");
}

TEST(KivImageTest, Describe) {
  KivImage img;
  // Null vectors read as an empty name, an empty extension and size zero, so describe must not
  // index slots that do not exist.
  EXPECT_EQ(str(img.describe()), ",,0x0");
  img.setImage(ImageTypePng, 64, 32, "x");
  img.stringFields.setAt(0, "logo");
  EXPECT_EQ(str(img.describe()), "logo,png,64x32");
}

// ---- setImage from bytes and imageRead -----------------------------------------

TEST(KivImageTest, SetImageFromPngBytesReadsTheSize) {
  KivImage img;
  // Only the header is checked, so any bytes may follow it; they must nevertheless be stored in
  // full.
  std::string bytes = pngHeader(640, 480, 8, 2, 0) + "rest of the file";
  ASSERT_TRUE(img.setImage(ks(bytes)));
  EXPECT_EQ(img.type, ImageTypePng);
  EXPECT_EQ(img.intFields[0], 640);
  EXPECT_EQ(img.intFields[1], 480);
  EXPECT_EQ(str(img.stringFields[2]), bytes);
}

TEST(KivImageTest, SetImageRefusesOtherBytesAndLeavesTheImage) {
  const std::string refused[] = {
      "plain text",
      bin("\x89PNG\r\n\x1A\n"),                                       // no header chunk
      bin("\xFF\xD8\xFF\xE0\0\x10JFIF"),                              // JPEG cut in its APP0
      bin("\x8AMNG\r\n\x1A\n") + pngHeader(1, 1, 8, 2, 0).substr(8),  // MNG is no image type
  };
  // Each row starts from an image with content, so a setImage that wrote fields before it had
  // checked the bytes would be noticed.
  for (const std::string& bytes : refused) {
    KivImage img;
    img.setImage(ImageTypePng, 3, 4, "kept");
    EXPECT_FALSE(img.setImage(ks(bytes))) << bytes;
    EXPECT_EQ(img.intFields[0], 3);
    EXPECT_EQ(img.stringFields[2], "kept");
  }
  KivImage img;
  EXPECT_FALSE(img.setImage(KivString()));
  // A refused call does not even expand the vectors of a new image.
  EXPECT_TRUE(img.intFields.isNull());
}

TEST(KivImageTest, ImageReadByType) {
  KivImage img;
  EXPECT_TRUE(imageRead(ImageTypePng, img, ks(kPng1x1)));
  EXPECT_EQ(img.intFields[0], 1);
  EXPECT_EQ(img.intFields[1], 1);
  KivImage other;
  // The type argument picks the reader; valid PNG bytes do not make up for a type that has none.
  EXPECT_FALSE(imageRead(ImageTypeUnknown, other, ks(kPng1x1)));
  EXPECT_FALSE(imageRead(ImageTypeNone, other, ks(kPng1x1)));
  EXPECT_TRUE(other.intFields.isNull());
}

// JPEG/JFIF bytes up to the scan: APP0, then a frame of the given code.
std::string jpegHeader(int frameCode, unsigned w, unsigned h, int components) {
  // The start marker takes two bytes and the APP0 segment 18 (its marker plus a stated length of
  // 16), so the frame marker follows at offset 20.
  std::string out = bin("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0");
  out += '\xFF';
  out += static_cast<char>(frameCode);
  // The length counts itself (2), the precision (1), height and width (2 each), the component
  // count (1) and three bytes per component: 17 for three components.
  int length = 8 + 3 * components;
  out += {static_cast<char>(length >> 8), static_cast<char>(length), '\x08'};
  // JPEG puts the height before the width, both with the high byte first.
  out += {static_cast<char>(h >> 8), static_cast<char>(h), static_cast<char>(w >> 8),
          static_cast<char>(w), static_cast<char>(components)};
  for (int i = 0; i < components; ++i) out += bin("\x01\x11\0");
  // The start of scan ends the header; the reader takes its absence as a failure, as a refused row
  // below shows.
  return out + bin("\xFF\xDA\0\x08");
}

TEST(KivImageTest, SetImageFromJpegBytesReadsTheSize) {
  const struct {
    int code;
    unsigned w, h;
    int components;
  } cases[] = {{0xC0, 640, 480, 3}, {0xC2, 17, 4000, 1}};
  // Frame codes C0 and C2 are baseline and progressive. Width and height differ, so swapping them
  // would fail, and 4000 (0x0FA0) needs both of its bytes.
  for (const auto& c : cases) {
    KivImage img;
    std::string bytes = jpegHeader(c.code, c.w, c.h, c.components) + "scan data";
    ASSERT_TRUE(img.setImage(ks(bytes))) << c.w;
    EXPECT_EQ(img.type, ImageTypeJpeg);
    EXPECT_EQ(img.intFields[KivImage::WidthSlot], static_cast<int>(c.w));
    EXPECT_EQ(img.intFields[KivImage::HeightSlot], static_cast<int>(c.h));
    EXPECT_EQ(str(img.stringFields[KivImage::BytesSlot]), bytes);
  }
}

// EXIF JPEG (FF D8 FF E1) takes the same road.
TEST(KivImageTest, SetImageFromExifJpegBytes) {
  std::string bytes = jpegHeader(0xC0, 32, 16, 3);
  // Inserted right after the two-byte start marker, so the data begins FF D8 FF E1. The length 8
  // covers itself and the six bytes "Exif\0\0"; the APP0 segment comes next, which makes two
  // segments to skip before the frame.
  bytes.insert(2, bin("\xFF\xE1\0\x08" "Exif\0\0"));
  KivImage img;
  ASSERT_TRUE(img.setImage(ks(bytes)));
  EXPECT_EQ(img.type, ImageTypeJpeg);
  EXPECT_EQ(img.intFields[KivImage::WidthSlot], 32);
  EXPECT_EQ(img.intFields[KivImage::HeightSlot], 16);
}

TEST(KivImageTest, ImageReadOfUnreadableJpegLeavesTheImage) {
  std::string good = jpegHeader(0xC0, 64, 32, 3);
  std::string bogus = good;
  // Two start bytes and 18 of APP0 lead to the frame at 20; three more give the low byte of its
  // length. It drops from 17 to 16, while three components need 17.
  bogus[2 + 18 + 3] = '\x10';  // the frame's length no longer fits three components
  const std::string refused[] = {
      good.substr(0, good.size() - 4),  // no start of scan
      bogus,
      kPng1x1,  // a PNG is no JPEG
  };
  for (const std::string& bytes : refused) {
    KivImage img;
    img.setImage(ImageTypePng, 3, 4, "kept");
    EXPECT_FALSE(imageRead(ImageTypeJpeg, img, ks(bytes)));
    EXPECT_EQ(img.type, ImageTypePng);
    EXPECT_EQ(img.intFields[0], 3);
    EXPECT_EQ(img.stringFields[2], "kept");
  }
  KivImage img;
  // The undamaged bytes are accepted, so the refusals above come from the damage and not from the
  // helper's header.
  ASSERT_TRUE(imageRead(ImageTypeJpeg, img, ks(good)));
  EXPECT_EQ(img.intFields[0], 64);
  EXPECT_EQ(img.intFields[1], 32);
}

// ---- Binary form ------------------------------------------------------------------

TEST(KivImageTest, EmptyImageWritesTwentyBytes) {
  KivImage img;
  // Version 1 in four bytes, a size of 8 in eight bytes, type 0 in four bytes, then F9 for each of
  // the four null vectors. The size counts what follows it: 4 + 4 = 8.
  EXPECT_EQ(written(img), bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\xF9\xF9\xF9\xF9"));
  KivImage back;
  // Filled beforehand, so reading an empty record has to clear old fields and not just leave them
  // alone.
  back.setImage(ImageTypePng, 1, 1, "x");
  ASSERT_TRUE(readFrom(written(img), back));
  EXPECT_EQ(back.type, ImageTypeUnknown);
  EXPECT_TRUE(back.byteFields.isNull() && back.doubleFields.isNull() && back.intFields.isNull() &&
              back.stringFields.isNull());
}

TEST(KivImageTest, RecordLayoutAndRoundTrip) {
  KivImage img;
  img.setImage(ImageTypePng, 64, 32, "abc");
  img.stringFields.setAt(0, "logo");
  img.setOffset(0.5, 2);
  std::string b = written(img);
  // Head 12, type 4, byte vector 2, six doubles 49, four ints 17 and strings 12, together 96. The
  // strings take one count byte, 5 for "logo", 1 for null, 4 for "abc" and 1 for null.
  ASSERT_EQ(b.size(), 12u + 4 + 2 + (1 + 48) + (1 + 16) + (1 + 5 + 1 + 4 + 1));
  EXPECT_EQ(b.substr(4, 8), bin("\x54\0\0\0\0\0\0\0"));  // the 84 bytes after the size field
  EXPECT_EQ(b.substr(12, 4), bin("\x01\0\0\0"));
  // A short count is a single byte, 0x80 plus the number: 0x81 is one element, 0x86 six, 0x84
  // four. String lengths use the same form, and F9 stands for null.
  EXPECT_EQ(b.substr(16, 2), bin("\x81\0"));
  EXPECT_EQ(static_cast<unsigned char>(b[18]), 0x86);
  // The doubles begin at 18 with one count byte and 48 data bytes, so the count of the ints is at
  // 18 + 49 = 67.
  EXPECT_EQ(static_cast<unsigned char>(b[67]), 0x84);
  EXPECT_EQ(b.substr(68, 8), bin("\x40\0\0\0\x20\0\0\0"));
  EXPECT_EQ(b.substr(84), bin("\x84\x84logo\xF9\x83" "abc\xF9"));

  KivImage back;
  int64_t pos = 0;
  ASSERT_TRUE(readFrom(b, back, &pos));
  EXPECT_EQ(pos, static_cast<int64_t>(b.size()));
  EXPECT_EQ(back.type, ImageTypePng);
  EXPECT_EQ(str(back.describe()), "logo,png,64x32");
  EXPECT_EQ(back.doubleFields[1], 0.5);
  EXPECT_EQ(back.stringFields[2], "abc");
  EXPECT_TRUE(back.stringFields[1].isNull());
  // Writing the image again gives the same bytes, so nothing was lost or rearranged on the way.
  EXPECT_EQ(written(back), b);
}

TEST(KivImageTest, ReadExpandsOrCutsVectorsOfTypedImages) {
  KivImage shortOne;
  shortOne.type = ImageTypePng;
  // A single int stands for a record with fewer slots than expected; reading must pad it, so that
  // code using the later slots finds them.
  shortOne.intFields = NumVector<int>(1, 64);
  KivImage back;
  ASSERT_TRUE(readFrom(written(shortOne), back));
  EXPECT_EQ(back.byteFields.size(), 1);
  EXPECT_EQ(back.doubleFields.size(), 6);
  ASSERT_EQ(back.intFields.size(), 4);
  EXPECT_EQ(back.intFields[0], 64);
  EXPECT_EQ(back.stringFields.size(), 4);

  KivImage longOne;
  longOne.type = ImageTypeJpeg;
  longOne.byteFields = NumVector<unsigned char>(2, 7);
  longOne.intFields = NumVector<int>(9, 1);
  longOne.stringFields = KivStringVector(6, "s");
  ASSERT_TRUE(readFrom(written(longOne), back));
  EXPECT_EQ(back.byteFields.size(), 1);
  EXPECT_EQ(back.intFields.size(), 4);
  EXPECT_EQ(back.stringFields.size(), 4);

  // Type 0 keeps what was stored.
  longOne.type = ImageTypeUnknown;
  ASSERT_TRUE(readFrom(written(longOne), back));
  EXPECT_EQ(back.intFields.size(), 9);
  // For type 0 a null vector also stays null instead of being filled up to six.
  EXPECT_TRUE(back.doubleFields.isNull());
}

TEST(KivImageTest, SkipsBytesInsideTheStatedSize) {
  KivImage img;
  img.setImage(ImageTypePng, 5, 6, "px");
  std::string b = written(img);
  size_t recordEnd = b.size() + 3;
  b += "new";  // fields of a newer writer
  // This is the lowest byte of the little-endian size, so changing it alone is enough as long as
  // nothing carries over: here 79 (0x4F) becomes 82 (0x52).
  b[4] = static_cast<char>(static_cast<unsigned char>(b[4]) + 3);
  b += "next record";
  KivImage back;
  int64_t pos = 0;
  ASSERT_TRUE(readFrom(b, back, &pos));
  // The reader must stop behind the three extra bytes and before "next record", or whatever is
  // read next from the same stream would start at the wrong place.
  EXPECT_EQ(pos, static_cast<int64_t>(recordEnd));
  EXPECT_EQ(back.intFields[1], 6);
}

struct ForgedCase {
  const char* what;
  std::string bytes;
};

TEST(KivImageTest, RefusesForgedRecords) {
  // Eight bytes, matching the size of 8 in the heads below, so a row that uses it is wrong only in
  // the version or size it changes.
  const std::string body = bin("\x01\0\0\0\xF9\xF9\xF9\xF9");  // type 1, four null vectors
  // A size of 2^64 - 8 added to position 12 would wrap round to 4, so it has to be compared with
  // the bytes left and not added first. In the real count row 0x82 claims two doubles, 16 bytes,
  // where only ten follow.
  const ForgedCase cases[] = {
      {"version 2", bin("\x02\0\0\0\x08\0\0\0\0\0\0\0") + body},
      {"version 0", bin("\0\0\0\0\x08\0\0\0\0\0\0\0") + body},
      {"type 4", bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\x04\0\0\0\xF9\xF9\xF9\xF9")},
      {"type -1", bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\xF9\xF9\xF9\xF9")},
      {"size beyond the stream", bin("\x01\0\0\0\x09\0\0\0\0\0\0\0") + body},
      {"size near 2^64", bin("\x01\0\0\0\xF8\xFF\xFF\xFF\xFF\xFF\xFF\xFF") + body},
      {"unused packed length byte", bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0\xFA\xF9\xF9\xF9")},
      {"byte count beyond the stream",
       bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0\x7F\xFF\xFF\xFF\xF9\xF9\xF9")},
      {"real count beyond the stream",
       bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0\xF9\x82\0\0\0\0\0\0\0\0\xF9\xF9")},
      {"string count beyond the stream",
       bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0\xF9\xF9\xF9\x7F\xFF\xFF\xFF")},
      {"string length beyond the stream",
       bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0\xF9\xF9\xF9\x81\x7F\xFF\xFF\xF0")},
  };
  for (const ForgedCase& c : cases) {
    KivImage img;
    EXPECT_FALSE(readFrom(c.bytes, img)) << c.what;
  }
  // Type 3 is a valid stored type.
  KivImage img;
  // Three is the highest type accepted; the table above shows 4 and -1 refused. Being typed, the
  // image also gets its null vectors expanded.
  EXPECT_TRUE(readFrom(bin("\x01\0\0\0\x08\0\0\0\0\0\0\0\x03\0\0\0\xF9\xF9\xF9\xF9"), img));
  EXPECT_EQ(img.type, ImageTypeNone);
  EXPECT_EQ(img.intFields.size(), 4);
}

TEST(KivImageTest, EveryTruncationFails) {
  KivImage img;
  img.setImage(ImageTypePng, 64, 32, "encoded bytes");
  img.setPreviewPng(8, 4, "small");
  std::string b = written(img);
  // Cuts below 12 break the version or the size; later ones leave fewer bytes than the size
  // states. Even losing just the last byte must fail.
  for (size_t cut = 0; cut < b.size(); ++cut) {
    KivImage back;
    EXPECT_FALSE(readFrom(b.substr(0, cut), back)) << "cut " << cut;
  }
}

// ---- Tables and texts --------------------------------------------------------------

TEST(KivImageTest, TypeTables) {
  EXPECT_EQ(KivImage::typeName(ImageTypeUnknown), "Unknown image");
  EXPECT_EQ(KivImage::typeName(ImageTypePng), "PNG image");
  EXPECT_EQ(KivImage::typeName(ImageTypeJpeg), "JPEG image");
  // ImageTypeNone has no table entry and gives null, as does -1, so the lookup needs a check at
  // both ends.
  EXPECT_TRUE(KivImage::typeName(ImageTypeNone).isNull());
  EXPECT_TRUE(KivImage::typeName(static_cast<KivImageType>(-1)).isNull());
  EXPECT_EQ(KivImage::stdExtension(ImageTypeUnknown), "");
  EXPECT_EQ(KivImage::stdExtension(ImageTypeJpeg), "jpeg");
  EXPECT_TRUE(KivImage::stdExtension(ImageTypeNone).isNull());
  EXPECT_EQ(KivImage::altExtension(ImageTypeJpeg), "jpg");
  EXPECT_EQ(KivImage::altExtension(ImageTypePng), "");
  EXPECT_TRUE(KivImage::altExtension(ImageTypeNone).isNull());
  // The entry for type 0 is a null pointer, so code that uses mimes directly must test it before
  // treating it as text.
  EXPECT_EQ(KivImage::mimes[0], nullptr);
  EXPECT_STREQ(KivImage::mimes[1], "image/png");
  EXPECT_STREQ(KivImage::mimes[2], "image/jpeg");
}

TEST(KivImageTest, Name2Type) {
  EXPECT_EQ(KivImage::name2type("png"), ImageTypePng);
  EXPECT_EQ(KivImage::name2type("jpeg"), ImageTypeJpeg);
  // The empty text matches the empty extension of type 0. A name without a match gives
  // ImageTypeNone instead, so the two results must be kept apart.
  EXPECT_EQ(KivImage::name2type(""), ImageTypeUnknown);
  // The comparison is exact and uses the standard extensions only: neither the alternative "jpg",
  // nor capitals, nor a trailing space is accepted.
  EXPECT_EQ(KivImage::name2type("jpg"), ImageTypeNone);
  EXPECT_EQ(KivImage::name2type("PNG"), ImageTypeNone);
  EXPECT_EQ(KivImage::name2type("png "), ImageTypeNone);
}

TEST(KivImageTest, ImageTypeOfFileKinds) {
  EXPECT_EQ(KivImage::imageType(FileFormatPng), ImageTypePng);
  EXPECT_EQ(KivImage::imageType(FileFormatJpeg), ImageTypeJpeg);
  EXPECT_EQ(KivImage::imageType(FileFormatJpegExif), ImageTypeJpeg);
  // These kinds have no image type here and map to Unknown, whereas name2type reports a failed
  // match as None.
  for (KivFileFormat k : {FileFormatUnknown, FileFormatMng, FileFormatJng, FileFormatGif,
                          FileFormatTiffLE})
    EXPECT_EQ(KivImage::imageType(k), ImageTypeUnknown) << k;
}

TEST(KivImageTest, ComponentsAndQtFormat) {
  EXPECT_EQ(KivImage::nofComponents(PixelFormatRGB), 3);
  EXPECT_EQ(KivImage::nofComponents(PixelFormatRGBA), 4);
  EXPECT_EQ(KivImage::nofComponents(static_cast<KivPixelFormat>(0)), 0);
  KivImage img;
  EXPECT_EQ(img.qtImageFormat(), nullptr);
  img.type = ImageTypePng;
  EXPECT_STREQ(img.qtImageFormat(), "PNG");
  img.type = ImageTypeJpeg;
  EXPECT_STREQ(img.qtImageFormat(), "JPEG");
}

struct TypeTextCase {
  int depth;
  unsigned flags;
  const char* separator;
  const char* text;
};

TEST(KivImageTest, ImageTypeAsString) {
  // The flags are bits: 1 alpha, 2 colour, 4 palette, 16 interlaced, 32 non-interlaced. Palette
  // replaces the word colour when both are set, and the separator appears only before an interlace
  // word. The last row sets both interlace bits to show that each adds its own word.
  const TypeTextCase cases[] = {
      {8, 2 + 32, ",", "8-bit color,non-interlaced"},
      {1, 0, ",", "1-bit gray"},
      {8, 2 + 4 + 16, "; ", "8-bit palette; interlaced"},
      {16, 1 + 2, ",", "16-bit color-alpha"},
      {8, 1, ",", "8-bit gray-alpha"},
      {4, 16 + 32, " ", "4-bit gray interlaced non-interlaced"},
  };
  for (const TypeTextCase& c : cases)
    EXPECT_EQ(str(imageTypeAsString(c.depth, c.flags, c.separator)), c.text) << c.text;
}

// ---- PNG header -------------------------------------------------------------------

struct PngCase {
  int colorType;
  int depth;
  int interlace;
  unsigned flags;
};

TEST(KivImageTest, PngHeaderFields) {
  // The starting values differ from the expected ones, so an output that was not written would
  // show.
  int w = -1, h = -1, d = -1;
  unsigned f = 99;
  ASSERT_TRUE(readHeaderPng(nullptr, ks(kPng1x1), &w, &h, &d, &f));
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(d, 8);
  // Colour type 6 has colour and alpha, and interlace 0 sets its own bit: 2 + 1 + 32 = 35.
  EXPECT_EQ(f, 1u + 2 + 32);

  // The flag bits are not PNG's colour type bits and have to be translated: type 3 gives 2 + 4,
  // type 4 gives 1 and type 6 gives 1 + 2. Interlacing then adds 16 or 32.
  const PngCase cases[] = {
      {0, 1, 0, 32}, {0, 16, 1, 16}, {2, 8, 0, 2 + 32}, {3, 4, 0, 2 + 4 + 32},
      {4, 8, 0, 1 + 32}, {6, 16, 1, 1 + 2 + 16},
  };
  for (const PngCase& c : cases) {
    ASSERT_TRUE(readHeaderPng(nullptr, ks(pngHeader(300, 200, c.depth, c.colorType, c.interlace)),
                              &w, &h, &d, &f))
        << c.colorType;
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(d, c.depth);
    EXPECT_EQ(f, c.flags) << c.colorType;
  }
  // Each output pointer may be null, for callers that only ask whether the header is valid.
  EXPECT_TRUE(readHeaderPng(nullptr, ks(kPng1x1), nullptr, nullptr, nullptr, nullptr));
}

TEST(KivImageTest, PngHeaderFailuresZeroTheOutputs) {
  std::string badCrc = kPng1x1;
  // The header is 33 bytes long, so index 32 is the last byte of the CRC; flipping one bit is
  // enough.
  badCrc[32] ^= 1;
  // The rows built by pngHeader carry a correct CRC, so they get past that check and must fail on
  // the length, type or field they change. A height of 0x80000000 is one more than a signed 32-bit
  // int can hold.
  const std::string cases[] = {
      "",
      bin("\x89PNG\r\n\x1A\n"),
      kPng1x1.substr(0, 32),
      badCrc,
      bin("\x89PNG\r\n\x1A\x0B") + kPng1x1.substr(8),
      pngHeader(1, 1, 8, 2, 0, 0, "IHDR", 12),
      pngHeader(1, 1, 8, 2, 0, 0, "IDAT"),
      pngHeader(0, 1, 8, 2, 0),
      pngHeader(1, 0x80000000u, 8, 2, 0),
      pngHeader(1, 1, 3, 2, 0),   // depth the colour type does not allow
      pngHeader(1, 1, 16, 3, 0),  // palettes stop at 8 bits
      pngHeader(1, 1, 8, 5, 0),   // no colour type 5
      pngHeader(1, 1, 8, 2, 2),   // no interlace method 2
      pngHeader(1, 1, 8, 2, 0, 1),
  };
  for (const std::string& bytes : cases) {
    // Set to 5 so that the zeros below must come from the call; a caller never finds stale sizes
    // after a failure.
    int w = 5, h = 5, d = 5;
    unsigned f = 5;
    EXPECT_FALSE(readHeaderPng(nullptr, ks(bytes), &w, &h, &d, &f)) << bytes.size();
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(f, 0u);
  }
}

TEST(KivImageTest, PngHeaderFromFileAtItsPosition) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivimage_XXXXXX";
  int fd = mkstemp(&path[0]);
  ASSERT_GE(fd, 0);
  // mkstemp is used only to reserve a unique name; the file is opened again as a stream for both
  // writing and reading.
  close(fd);
  FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  std::string content = "lead" + pngHeader(1024, 768, 8, 6, 0);
  std::fwrite(content.data(), 1, content.size(), f);
  // C requires a seek between writing and reading the same stream. This one also puts the position
  // on the signature, behind the four bytes of "lead".
  std::fseek(f, 4, SEEK_SET);
  int w = 0, h = 0, d = 0;
  unsigned fl = 0;
  // The file is read, not the bytes.
  EXPECT_TRUE(readHeaderPng(f, KivString("ignored"), &w, &h, &d, &fl));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  std::rewind(f);
  // At position 0 the file has "lead" instead of a signature. The bytes passed along are a valid
  // PNG header, so a reader that fell back on them would wrongly succeed.
  EXPECT_FALSE(readHeaderPng(f, ks(kPng1x1), &w, &h, &d, &fl));
  std::fclose(f);
  unlink(path.c_str());
}

}  // namespace kivimage_test
