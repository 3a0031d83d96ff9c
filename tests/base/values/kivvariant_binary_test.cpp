// Tests of the binary form of KivVariant: the bytes of every type, header
// nibbles and versions, round trips, the list and map forms, truncated and
// hostile records (huge counts, bad sizes, deep nesting) and what a failed
// read leaves in its target.
#include "base/values/kivvariant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "base/values/umatrix.h"
#include "tests/base/values/testbytes.h"
#include "tests/base/values/testvalues.h"

namespace kivvariant_binary_test {

using testbytes::bytesOfHex;
using testbytes::hexOf;
using testvalues::intVector;
using testvalues::realVector;
using testvalues::stringVector;
using testvalues::variantVector;

// Writes the value as one record and hands back the stream's bytes as a KivString. The check is an
// EXPECT, so a refused write is reported but still returns whatever bytes went out before it.
KivString written(const KivVariant& v) {
  OBinStream os;
  EXPECT_TRUE(v.writeBinary(&os));
  return os;
}

std::string writtenHex(const KivVariant& v) { return hexOf(written(v)); }

// The fields are stored as given, without moving month or day to a zero base, so the numbers
// passed in can be read straight out of the record: 2024, 1, 2 becomes E8 07 01 02.
KivDate dateOf(int year, int month, int day, int hour, int minute, int second) {
  KivDate d;
  d.year = static_cast<int16_t>(year);
  d.month = static_cast<uint8_t>(month);
  d.day = static_cast<uint8_t>(day);
  d.hour = static_cast<uint8_t>(hour);
  d.minute = static_cast<uint8_t>(minute);
  d.second = static_cast<uint8_t>(second);
  return d;
}

// A value of every storable kind, nested lists and maps included.
KivVariantMap sampleMap() {
  // Holds an Int that needs four bytes, a nested list and a text, so a list containing this map
  // nests three containers deep.
  KivVariantMap m;
  m["int"] = KivVariant(int64_t(-70000));
  m["list"] = KivVariant(variantVector({KivVariant("x"), KivVariant(2.5)}));
  m["text"] = KivVariant("value");
  return m;
}

// Each value here has to survive write, read and write again. Types that are written but cannot be
// read back, such as Char and Color, are therefore left out; WhatAFailureLeaves covers those. Null
// and empty forms stand beside filled ones because they can take an encoding of their own: a null
// list is written as F9 instead of a count.
std::vector<KivVariant> sampleValues() {
  KivBitSet bits(10);
  bits.setBit(3);
  // Bit 9 is the last of the 10 and lies past the first eight, so a reader that restored only
  // eight bits would change the rewritten record.
  bits.setBit(9);
  UMatrix<double> rm(2, 2);
  KivImage image;
  image.setImage(ImageTypePng, 4, 3, KivString("pngbytes"));
  SparseVector<int, double> sparse;
  return {
      KivVariant(),
      KivVariant("text"),
      KivVariant(KivString()),
      KivVariant(int64_t(0)),
      KivVariant(int64_t(-126)),
      KivVariant(int64_t(300)),
      KivVariant(int64_t(-40000)),
      KivVariant(int64_t(INT64_MAX)),
      KivVariant(int64_t(INT64_MIN)),
      KivVariant(0.0),
      KivVariant(-3.25),
      KivVariant(true),
      KivVariant(false),
      KivVariant(variantVector({KivVariant(int64_t(1)), KivVariant("a"), KivVariant(sampleMap())})),
      KivVariant(KivVariantVector()),
      KivVariant(bits),
      KivVariant(stringVector({"a", "", "bc"})),
      KivVariant(KivStringVector()),
      KivVariant(intVector({1, -1, INT_MAX})),
      KivVariant(NumVector<int>()),
      KivVariant(realVector({0.5, -2.0})),
      KivVariant(NumVector<double>()),
      KivVariant(sparse),
      KivVariant(SparseVector<int, int>()),
      KivVariant(image),
      KivVariant(dateOf(2024, 1, 28, 13, 5, 59)),
      KivVariant(sampleMap()),
      KivVariant(KivVariantMap()),
      KivVariant(KivRegex(KivString("a+b"))),
      KivVariant::inlineValue(KV_NullVector, -1),
      KivVariant(KivDateVector()),
  };
}

// ---- bytes written ---------------------------------------------------------

TEST(KivVariantBinaryWrite, BytesOfEachType) {
  // Minus zero equals zero in a floating-point comparison, and the expected byte 30 shows that it
  // is written in the form without data. Reading that form gives plain 0.0, so the sign does not
  // survive.
  double negativeZero = -0.0;
  KivVariant nd(0.0);
  // The qualifier leaves no trace in the bytes: a zero with it is expected to write the same 30 as
  // a plain zero.
  nd.setQualifier(1);
  KivVariantMap oneEntry;
  oneEntry["k"] = KivVariant(int64_t(2));
  // The high nibble of the first byte is the class, the low nibble the version. Class F puts the
  // type code in the next byte, so F1 0C is type 12, an IVector, in version 1. For Int the version
  // picks the width: 0, 1, 2, 4 or 8 bytes, low byte first. The extreme value of a width already
  // moves up one: 126 is 21 7E but 127 is 22 7F 00, and -127 is 22 81 FF. Short counts are 80 plus
  // the count, and F9 marks null.
  struct Case {
    const char* name;
    KivVariant value;
    const char* bytes;
  } cases[] = {
      {"Int 0", KivVariant(int64_t(0)), "20"},
      {"Int 126", KivVariant(int64_t(126)), "21 7E"},
      {"Int 127", KivVariant(int64_t(127)), "22 7F 00"},
      {"Int -126", KivVariant(int64_t(-126)), "21 82"},
      {"Int -127", KivVariant(int64_t(-127)), "22 81 FF"},
      {"Int 32766", KivVariant(int64_t(32766)), "22 FE 7F"},
      {"Int 32767", KivVariant(int64_t(32767)), "23 FF 7F 00 00"},
      {"Int 2147483646", KivVariant(int64_t(2147483646)), "23 FE FF FF 7F"},
      {"Int 2147483647", KivVariant(int64_t(2147483647)), "24 FF FF FF 7F 00 00 00 00"},
      {"Int min", KivVariant(int64_t(INT64_MIN)), "24 00 00 00 00 00 00 00 80"},
      {"Real 0", KivVariant(0.0), "30"},
      {"Real -0", KivVariant(negativeZero), "30"},
      {"Real 1.5", KivVariant(1.5), "31 00 00 00 00 00 00 F8 3F"},
      {"Real ND", nd, "30"},
      {"Logical true", KivVariant(true), "41"},
      {"Logical false", KivVariant(false), "40"},
      {"Null", KivVariant(), "00"},
      {"String ab", KivVariant("ab"), "11 82 61 62"},
      {"null String", KivVariant(KivString()), "11 F9"},
      {"Char A", KivVariant::inlineValue(KV_Char, 'A'), "51 41"},
      {"Char 0", KivVariant::inlineValue(KV_Char, 0), "50"},
      {"Collection of Int 1", KivVariant(variantVector({KivVariant(int64_t(1))})),
       "F1 04 01 00 03 00 00 00 00 00 00 00 81 21 01"},
      {"null Collection", KivVariant(KivVariantVector()),
       "F1 04 01 00 01 00 00 00 00 00 00 00 F9"},
      {"empty Collection", KivVariant(KivVariantVector(0)),
       "F1 04 01 00 01 00 00 00 00 00 00 00 80"},
      {"Map k=2", KivVariant(oneEntry), "F1 1E 05 00 00 00 00 00 00 00 81 81 6B 21 02"},
      {"null Map", KivVariant(KivVariantMap()), "F1 1E 01 00 00 00 00 00 00 00 80"},
      {"SVector", KivVariant(stringVector({"a"})), "F1 0B 81 81 61"},
      {"null SVector", KivVariant(KivStringVector()), "F1 0B F9"},
      {"IVector", KivVariant(intVector({1, -1})), "F1 0C 82 01 00 00 00 FF FF FF FF"},
      {"RVector", KivVariant(realVector({1.5})), "F1 0D 81 00 00 00 00 00 00 F8 3F"},
      {"null RVector", KivVariant(NumVector<double>()), "F1 0D F9"},
      {"Regexp", KivVariant(KivRegex(KivString("a+"))), "F1 09 82 61 2B"},
      {"Color", KivVariant::inlineValue(KV_Color, 0x00FF00), "F1 18"},
      {"NullVector 5", KivVariant::inlineValue(KV_NullVector, 5), "F1 19"},
      {"Enum", KivVariant::inlineValue(KV_Enum, 7), "F1 12"},
      {"Type", KivVariant::inlineValue(KV_Type, 3), "F1 16"},
      {"null DateVector", KivVariant(KivDateVector()), "F1 1D"},
      {"Date", KivVariant(dateOf(2024, 1, 2, 3, 4, 5)), "F1 1C E8 07 01 02 03 04 05 00"},
  };
  // A container record carries an eight-byte size that counts the bytes after the size field. For
  // the Collection of Int 1 that is 3: the count 81, then 21 01. For the Map it is 5: the count
  // 81, the key 81 6B and the value 21 02. A Collection also has the two-byte version 01 00 before
  // its size; a Map has none.
  for (const Case& c : cases) EXPECT_EQ(writtenHex(c.value), c.bytes) << c.name;
}

TEST(KivVariantBinaryWrite, UnstorableTypeFailsTheWrite) {
  // Nothing can hold a Variant; a code above 30 takes the same path.
  KivVariant unknown = KivVariant::inlineValue(static_cast<KivVariantType>(31), 0);
  // Confirms that the type field can hold 31. A field that cut the code down to a valid one would
  // make the failures below prove nothing.
  ASSERT_EQ(static_cast<int>(unknown.type()), 31);
  // The header is put out before the data is tried, so after a false result the stream cannot be
  // continued as if nothing had been written.
  OBinStream os;
  EXPECT_FALSE(unknown.writeBinary(&os));
  EXPECT_EQ(hexOf(os), "F1 1F");  // the partial record stays
  // An element or entry that cannot be written has to fail the container around it; otherwise the
  // record would state a count that its body does not hold.
  OBinStream inList;
  EXPECT_FALSE(writeBinary(&inList, KivVariant(variantVector({unknown}))));
  OBinStream inMap;
  KivVariantMap m;
  m["v"] = unknown;
  EXPECT_FALSE(m.writeBinary(&inMap));
  // The reader takes the type from its target and refuses 31 as the writer does.
  KivString emptyBytes("");
  IBinStream empty(emptyBytes);
  EXPECT_FALSE(readBinaryData(&empty, 1, unknown));
}

// Without a value to look at, the function must answer with the highest version the type may need,
// which for Int is 4, the eight-byte form. Logical answers 2 although true and false are written
// as 41 and 40.
TEST(KivVariantBinaryWrite, WidestVersionsWithoutValue) {
  struct Case {
    int type;
    int version;
  } cases[] = {{KV_Null, 0}, {KV_Int, 4},    {KV_Real, 1},   {KV_Char, 1},
               {KV_Logical, 2}, {KV_String, 1}, {KV_Map, 1}, {KV_Color, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(KivVariant::versionBinary_h(c.type, nullptr), c.version) << c.type;
  // NaN is not equal to zero, so it must get version 1 with its eight bytes and not version 0,
  // which reads back as 0.0.
  double nan = std::nan("");
  KivVariant nanValue(nan);
  EXPECT_EQ(KivVariant::versionBinary_h(KV_Real, &nanValue), 1);
}

// The two functions undo each other only for types that have a class of their own. Map and
// Collection share F0, so the type byte after the header is needed to tell them apart.
TEST(KivVariantBinaryWrite, ClassNibblesBothWays) {
  struct Case {
    int type;
    unsigned char header;
  } cases[] = {{KV_Null, 0x00}, {KV_String, 0x10}, {KV_Int, 0x20},   {KV_Real, 0x30},
               {KV_Logical, 0x40}, {KV_Char, 0x50}, {KV_Map, 0xF0}, {KV_Collection, 0xF0}};
  for (const Case& c : cases) EXPECT_EQ(KivVariant::headerBinary(c.type), c.header) << c.type;
  for (int cls = 0; cls < 16; ++cls) {
    // The list gives the type codes of classes 0 to 5, with String 1, Int 2, Real 3, Logical 10
    // and Char 20. The class is tested before the list is indexed, so an index past its end is not
    // reached. Class 15 gives Null here as well, since its type is not in the header byte.
    KivVariantType expect = cls >= 1 && cls <= 5
                                ? static_cast<KivVariantType>(std::vector<int>{0, 1, 2, 3, 10, 20}[cls])
                                : KV_Null;
    // The low nibble is set to 3 to show that the version has no part in the choice of type.
    EXPECT_EQ(KivVariant::typeFromHeader(static_cast<unsigned char>(cls << 4 | 0x3)), expect) << cls;
  }
}

TEST(KivVariantBinaryWrite, IntAndRealDataByVersion) {
  struct Case {
    int version;
    int64_t value;
    const char* bytes;
  } cases[] = {{0, 0, ""},
               {1, -2, "FE"},
               {2, -2, "FE FF"},
               {3, 0x01020304, "04 03 02 01"},
               {4, 0x0102030405060708LL, "08 07 06 05 04 03 02 01"}};
  // Version 3 shows the byte order: 0x01020304 comes out as 04 03 02 01. The value -2 in versions
  // 1 and 2 checks that narrow forms are sign-extended on reading, FE giving -2 and not 254.
  for (const Case& c : cases) {
    OBinStream os;
    EXPECT_TRUE(writeBinaryInt(&os, c.version, c.value));
    EXPECT_EQ(hexOf(os), c.bytes) << c.version;
    IBinStream is(os);
    // The start value 99 matters for version 0, where no byte is read: the reader must still set
    // the target to 0.
    int64_t back = 99;
    EXPECT_TRUE(readBinaryInt(&is, c.version, back));
    EXPECT_EQ(back, c.value);
  }
  OBinStream os;
  int64_t i = 0;
  double r = 0;
  EXPECT_FALSE(writeBinaryInt(&os, 5, 1));
  EXPECT_FALSE(writeBinaryReal(&os, 2, 1.0));
  // Nine bytes are more than the widest Int or Real takes, so the two failures can come only from
  // the unknown version and not from a short stream.
  KivString isBytes = bytesOfHex("01 02 03 04 05 06 07 08 09");
  IBinStream is(isBytes);
  EXPECT_FALSE(readBinaryInt(&is, 5, i));
  EXPECT_FALSE(readBinaryReal(&is, 2, r));
  EXPECT_TRUE(readBinaryReal(&is, 0, r));
  EXPECT_EQ(r, 0.0);
}

// ---- reading ---------------------------------------------------------------

TEST(KivVariantBinaryRead, HeaderForms) {
  // One variant is reused throughout, so each read also has to replace the type and value left by
  // the one before.
  KivVariant v;
  {
    // Version 3 reads four bytes. 00 00 00 80 is 0x80000000, which must be sign-extended to
    // -2147483648 in the 64-bit value.
    KivString isBytes = bytesOfHex("F3 02 00 00 00 80");
    IBinStream is(isBytes);  // class 0xF names Int, version 3
    ASSERT_TRUE(v.readBinary(&is));
    EXPECT_EQ(v.type(), KV_Int);
    EXPECT_EQ(v.rawInt(), -2147483647LL - 1);
  }
  {
    // A version nibble of F means that the version follows as a byte of its own, here 1, so the
    // single data byte 05 gives the value.
    KivString isBytes = bytesOfHex("2F 01 05");
    IBinStream is(isBytes);  // version in the byte after the header
    ASSERT_TRUE(v.readBinary(&is));
    EXPECT_EQ(v.rawInt(), 5);
  }
  {
    // The data byte 07 is reduced to 1: it reads as true and its number is not kept. The next
    // record begins right behind it, at 43.
    KivString isBytes = bytesOfHex("42 07 43");
    IBinStream is(isBytes);  // Logical version 2 reads a byte
    ASSERT_TRUE(v.readBinary(&is));
    EXPECT_TRUE(v.type() == KV_Logical && v.rawInt() == 1);
    EXPECT_FALSE(v.readBinary(&is));  // version 3 is unknown
  }
  {
    // Neither type carries data, so the second header must start right after the first type byte.
    // A NullVector gets -1 because the number it held was never written.
    KivString isBytes = bytesOfHex("F1 19 F1 1D");
    IBinStream is(isBytes);
    ASSERT_TRUE(v.readBinary(&is));
    EXPECT_EQ(v.type(), KV_NullVector);
    EXPECT_EQ(v.rawInt(), -1);
    ASSERT_TRUE(v.readBinary(&is));
    EXPECT_EQ(v.type(), KV_DateVector);
    EXPECT_TRUE(v.dateVectorRef().isNull());
  }
}

// Such a header is accepted as Null rather than refused, and its version nibble is ignored: with
// version 2 the reader still takes one byte and leaves 55 for the next read.
TEST(KivVariantBinaryRead, OtherClassesReadAsNullWithoutData) {
  for (int cls = 6; cls <= 14; ++cls) {
    KivVariant v("before");
    KivString bytes = bytesOfHex("00 55");
    bytes.chars()[0] = static_cast<char>(cls << 4 | 0x2);
    IBinStream is(bytes);
    ASSERT_TRUE(v.readBinary(&is)) << cls;
    EXPECT_EQ(v.type(), KV_Null);
    EXPECT_EQ(is.position(), 1);
  }
}

// How far the read gets decides what the target holds. Until a known type is established the
// target is untouched. A known type that cannot be made leaves Null. Once a value of the type
// exists, a failure in its data leaves that type in place, so the type after a read is no sign of
// success; only the return value is.
TEST(KivVariantBinaryRead, WhatAFailureLeaves) {
  struct Case {
    const char* name;
    const char* bytes;
    int typeAfter;  // -1: the target unchanged
  } cases[] = {
      {"no header", "", -1},
      {"type byte missing", "F1", -1},
      {"version byte missing", "2F", -1},
      {"type above 30", "F1 1F", -1},
      {"Color cannot be made", "F1 18", KV_Null},
      {"Char cannot be made", "51 41", KV_Null},
      {"IMatrix cannot be made", "F1 10 F9", KV_Null},
      {"Vector cannot be made", "F1 15", KV_Null},
      {"Variant cannot be made", "F1 13", KV_Null},
      {"Int version 5", "25 00", KV_Int},
      {"Int data short", "23 01 02", KV_Int},
      {"String version 2", "12 81 61", KV_String},
      {"String cut short", "11 85 61 62", KV_String},
      {"IVector count beyond bytes", "F1 0C 7F FF FF FF 01", KV_IVector},
      {"RVector count beyond bytes", "F1 0D 90 00 00", KV_RVector},
      {"SVector count beyond bytes", "F1 0B 7F FF FF FF", KV_SVector},
      {"LVector count beyond bytes", "F1 05 7F FF FF FF 00", KV_LVector},
      {"bad packed length", "F1 0C FA", KV_IVector},
      {"Date cut short", "F1 1C E8 07 01", KV_Date},
      {"Regexp cut short", "F1 09 83 61", KV_Regexp},
      {"Chemical without a table", "F1 06 01 02", KV_Null},
  };
  // Counts have to be checked against the bytes at hand: 90 announces 16 Reals, 128 bytes, while
  // two follow, and 85 announces five characters with two present.
  for (const Case& c : cases) {
    // The target starts as Int 77, a value that none of the records could give, so an untouched
    // target can be told from an overwritten one.
    KivVariant v(int64_t(77));
    KivString bytes = bytesOfHex(c.bytes);
    IBinStream is(bytes);
    EXPECT_FALSE(v.readBinary(&is)) << c.name;
    // The position may run past the end of the bytes, but by no more than eight, the width of the
    // widest fixed fields such as a Real or a list size.
    EXPECT_LE(is.position(), static_cast<int64_t>(bytes.length()) + 8) << c.name;
    if (c.typeAfter < 0) {
      EXPECT_TRUE(v.type() == KV_Int && v.rawInt() == 77) << c.name;
    } else {
      EXPECT_EQ(v.type(), c.typeAfter) << c.name;
    }
  }
}

TEST(KivVariantBinaryRead, DataIntoAGivenType) {
  // Char, IMatrix and RMatrix are read when the caller supplies the type.
  KivVariant c = KivVariant::inlineValue(KV_Char, 0);
  // One byte C1 is 193 when unsigned; the signed reading expected here is 193 - 256 = -63.
  KivString charData = bytesOfHex("C1");
  IBinStream charBytes(charData);
  ASSERT_TRUE(readBinaryData(&charBytes, 1, c));
  EXPECT_EQ(c.type(), KV_Char);
  EXPECT_EQ(c.rawInt(), -63);  // sign-extended
  // Starts at 5 so that the version 0 read, which takes no bytes, is seen to store 0 and not just
  // to succeed.
  KivVariant c0 = KivVariant::inlineValue(KV_Char, 5);
  KivString noneBytes = KivString("");
  IBinStream none(noneBytes);
  ASSERT_TRUE(readBinaryData(&none, 0, c0));
  EXPECT_EQ(c0.rawInt(), 0);

  // Two rows, three columns and a number in the last cell, so that exchanged dimensions or a wrong
  // cell order would change rows() or move the 42.
  UMatrix<int> m(2, 3);
  m.setAt(1, 2, 42);
  OBinStream os;
  ASSERT_TRUE(writeBinaryData(&os, 1, KivVariant(m)));
  // The empty matrix is there for its type, which readBinaryData relies on since its input has no
  // header. The extra parentheses keep the line from being parsed as a function declaration.
  KivVariant back((UMatrix<int>()));
  IBinStream is(os);
  ASSERT_TRUE(readBinaryData(&is, 1, back));
  ASSERT_EQ(back.type(), KV_IMatrix);
  EXPECT_EQ(back.iMatrixRef().rows(), 2);
  EXPECT_EQ(back.iMatrixRef()(1, 2), 42);

  // Types without data accept any version; data types other versions fail.
  KivVariant color = KivVariant::inlineValue(KV_Color, 12);
  KivString emptyBytes = KivString("");
  IBinStream empty(emptyBytes);
  EXPECT_TRUE(readBinaryData(&empty, 9, color));
  KivVariant text("x");
  // These bytes are a good version 1 String, length 1 and the letter a, so version 0 alone is what
  // fails the read.
  KivString textData = bytesOfHex("81 61");
  IBinStream textBytes(textData);
  EXPECT_FALSE(readBinaryData(&textBytes, 0, text));
}

TEST(KivVariantBinaryRead, QualifierIsNotStored) {
  KivVariant nd(4.0);
  // The value and the state both go in, but only the value comes back: an ND Real reads as a plain
  // Real 4.0.
  nd.setQualifier(2);
  KivVariant back;
  KivString isBytes = written(nd);
  IBinStream is(isBytes);
  ASSERT_TRUE(back.readBinary(&is));
  EXPECT_EQ(back.type(), KV_Real);
  EXPECT_EQ(back.rawReal(), 4.0);
  EXPECT_EQ(back.qualifier(), 0);
}

TEST(KivVariantBinaryRead, RoundTripOfEveryStorableType) {
  // Values are compared through their rewritten bytes and not through compareTo, which takes bit
  // sets and images as equal whatever they hold and would miss lost content.
  for (const KivVariant& v : sampleValues()) {
    KivString bytes = written(v);
    // The bytes sit in a named string that outlives the stream reading them.
    IBinStream is(bytes);
    KivVariant back;
    ASSERT_TRUE(back.readBinary(&is)) << KivVariant::typeName(v.type()).c_str();
    EXPECT_EQ(back.type(), v.type());
    // A record must be consumed to its last byte, since in a list the next header is expected
    // right there.
    EXPECT_EQ(is.bytesLeft(), 0) << KivVariant::typeName(v.type()).c_str();
    EXPECT_EQ(hexOf(written(back)), hexOf(bytes)) << KivVariant::typeName(v.type()).c_str();
  }
}

TEST(KivVariantBinaryRead, RoundTripKeepsValues) {
  KivVariant list(
      variantVector({KivVariant(int64_t(-40000)), KivVariant("a"), KivVariant(sampleMap())}));
  KivVariant back;
  KivString isBytes = written(list);
  IBinStream is(isBytes);
  ASSERT_TRUE(back.readBinary(&is));
  const KivVariantVector& l = back.collectionRef();
  ASSERT_EQ(l.size(), 3);
  // -40000 lies below the two-byte range, so it travels as a version 3 Int with four data bytes.
  EXPECT_EQ(l[0].rawInt(), -40000);
  EXPECT_STREQ(l[1].stringRef().c_str(), "a");
  const KivVariantMap& m = l[2].mapRef();
  EXPECT_EQ(m.count(), 3);
  EXPECT_EQ(m.find("int").value().rawInt(), -70000);
  EXPECT_EQ(m.find("list").value().collectionRef()[1].rawReal(), 2.5);

  // IgnoreCase is set so that its loss shows. The record holds the pattern alone, as in F1 09 82
  // 61 2B for a+, and the expression is rebuilt from it with options 0.
  KivVariant regex(KivRegex(KivString("b+"), KivRegex::IgnoreCase));
  KivString rsBytes = written(regex);
  IBinStream rs(rsBytes);
  // The references l and m point into the list that back held, so they must not be used once this
  // read has replaced it.
  ASSERT_TRUE(back.readBinary(&rs));
  ASSERT_EQ(back.type(), KV_Regexp);
  EXPECT_STREQ(back.regexPtr()->pattern().c_str(), "b+");
  EXPECT_EQ(back.regexPtr()->options(), 0u);  // flags are not stored
  EXPECT_TRUE(back.regexPtr()->match(KivString("abbc")));

  // The fields checked below have different numbers, so an exchange of two of them in the record
  // would show.
  KivVariant date(dateOf(1999, 11, 30, 23, 59, 58));
  KivString dsBytes = written(date);
  IBinStream ds(dsBytes);
  ASSERT_TRUE(back.readBinary(&ds));
  KivDate d = back.dateValue();
  EXPECT_TRUE(d.year == 1999 && d.month == 11 && d.day == 30 && d.second == 58);

  // NaN is unequal even to itself, so the result has to be checked with isnan and not with a
  // comparison.
  double nan = std::nan("");
  KivString nsBytes = written(KivVariant(nan));
  IBinStream ns(nsBytes);
  ASSERT_TRUE(back.readBinary(&ns));
  EXPECT_TRUE(std::isnan(back.rawReal()));
}

// ---- list and map records --------------------------------------------------

TEST(KivVariantBinaryList, FreeFormOfAList) {
  // A list written through the free function has no F1 04 in front, because its caller already
  // knows that it is a list. The size 6 covers the count 82, the Int 21 01 and the String 11 81
  // 7A.
  KivVariantVector list = variantVector({KivVariant(int64_t(1)), KivVariant("z")});
  OBinStream os;
  ASSERT_TRUE(writeBinary(&os, list));
  EXPECT_EQ(hexOf(os), "01 00 06 00 00 00 00 00 00 00 82 21 01 11 81 7A");
  // The five elements already there must go: reading a list sets its size to the stored count,
  // whereas reading a map keeps the entries the map has.
  KivVariantVector back(5);
  IBinStream is(os);
  ASSERT_TRUE(readBinary(&is, back));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].rawInt(), 1);
  EXPECT_STREQ(back[1].stringRef().c_str(), "z");

  // The size is 1, for the F9 byte alone. The result must be null and not merely empty, which
  // would be written as 80.
  KivString nullListBytes = bytesOfHex("01 00 01 00 00 00 00 00 00 00 F9");
  IBinStream nullList(nullListBytes);
  ASSERT_TRUE(readBinary(&nullList, back));
  EXPECT_TRUE(back.isNull());
  // The rest of this record is the null list just read, so the version 02 alone makes it fail.
  KivString badVersionBytes = bytesOfHex("02 00 01 00 00 00 00 00 00 00 F9");
  IBinStream badVersion(badVersionBytes);
  EXPECT_FALSE(readBinary(&badVersion, back));
}

TEST(KivVariantBinaryList, EveryTruncationFailsCleanly) {
  KivVariant values[] = {
      KivVariant(variantVector({KivVariant(int64_t(300)), KivVariant("abc"),
                                KivVariant(realVector({1.0, 2.0})), KivVariant(sampleMap()),
                                KivVariant(stringVector({"p", "q"}))})),
      KivVariant(sampleMap()),
  };
  for (const KivVariant& v : values) {
    KivString full = written(v);
    // Cut 0 is the empty stream. The full length is left out because that read succeeds. The cuts
    // between fall in headers, sizes, counts, texts and numbers at several nesting levels.
    for (int cut = 0; cut < full.length(); ++cut) {
      KivString prefix = full.mid(0, cut);
      // A copy of exactly the prefix: reading past it is caught by the
      // address checker.
      std::vector<char> exact(prefix.data(), prefix.data() + cut);
      IBinStream is(exact.data(), cut);
      KivVariant back;
      EXPECT_FALSE(back.readBinary(&is)) << "cut at " << cut;
      EXPECT_LE(is.position(), cut + 8);
      // A failed read uses up the whole stream, even when it fails early in a list, since the
      // stated end of the cut record lies beyond the bytes that are there.
      EXPECT_EQ(is.bytesLeft(), 0) << "cut at " << cut;
    }
  }
}

TEST(KivVariantBinaryList, HostileCountsAndSizes) {
  // The stated numbers must be checked before they are used to reserve memory or to move the
  // stream. In the third record the size is 2 but the body 82 20 20 has three bytes: the second
  // Int is in the stream yet outside the list, so elements are bounded by the list's size and not
  // by the stream's end.
  struct Case {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"list count beyond body", "F1 04 01 00 05 00 00 00 00 00 00 00 7F FF FF FF 00"},
      {"list size beyond range", "F1 04 01 00 FF FF FF FF FF FF FF FF 81 20"},
      {"list size below body", "F1 04 01 00 02 00 00 00 00 00 00 00 82 20 20"},
      {"map count beyond body", "F1 1E 05 00 00 00 00 00 00 00 7F FF FF FF 00"},
      {"map size beyond range", "F1 1E 00 00 00 00 00 00 00 80 81"},
      {"map key cut", "F1 1E 03 00 00 00 00 00 00 00 81 85 6B"},
      {"conformation-sized count in a list", "F1 04 01 00 04 00 00 00 00 00 00 00 7F FF FF FF"},
  };
  // Read as signed numbers, eight FF bytes are -1, and 80 in the top byte alone is the most
  // negative value, so neither size can give a record end.
  for (const Case& c : cases) {
    KivString bytes = bytesOfHex(c.bytes);
    std::vector<char> exact(bytes.data(), bytes.data() + bytes.length());
    IBinStream is(exact.data(), bytes.length());
    KivVariant v;
    EXPECT_FALSE(v.readBinary(&is)) << c.name;
  }
}

TEST(KivVariantBinaryList, FailureInsideMovesToRecordEnd) {
  // A list whose second element has a bad version, then an Int 5: the
  // caller reads on after the failed record.
  KivString bytes = bytesOfHex("F1 04 01 00 04 00 00 00 00 00 00 00 82 21 09 25 21 05");
  // Header, version and size take 12 bytes, and the size 4 puts the end of the record at 16, where
  // the stream must stand after the failure. The byte 25 is an Int header with the unknown version
  // 5.
  IBinStream is(bytes);
  KivVariant v;
  EXPECT_FALSE(v.readBinary(&is));
  ASSERT_EQ(v.type(), KV_Collection);
  // The list has its full size although its second element failed, so the size does not tell how
  // many elements were read.
  ASSERT_EQ(v.collectionRef().size(), 2);
  EXPECT_EQ(v.collectionRef()[0].rawInt(), 9);  // read before the failure
  EXPECT_EQ(is.position(), 16);
  ASSERT_TRUE(v.readBinary(&is));
  EXPECT_EQ(v.rawInt(), 5);

  // Bytes beyond the elements inside the stated size are skipped.
  KivString longer = bytesOfHex("F1 04 01 00 05 00 00 00 00 00 00 00 81 21 03 EE EE 21 06");
  // The size 5 covers the count, the Int 21 03 and the two EE bytes. After the one counted element
  // the reader moves on to the stated end, so the next record starts at 21 06.
  IBinStream ls(longer);
  ASSERT_TRUE(v.readBinary(&ls));
  EXPECT_EQ(v.collectionRef()[0].rawInt(), 3);
  ASSERT_TRUE(v.readBinary(&ls));
  EXPECT_EQ(v.rawInt(), 6);
}

TEST(KivVariantBinaryList, DeepNestingIsRefused) {
  // Each level: a Collection header, version, size, count 1.
  const int depth = 100000;
  std::vector<unsigned char> bytes;
  for (int i = 0; i < depth; ++i) {
    // A level takes 13 bytes: 2 of header, 2 of version, 8 of size and 1 of count. Its size covers
    // the levels inside it, its own count byte and the final Null byte; the innermost gets 0 * 13
    // + 2 = 2. With the sizes correct, the depth is the only ground left for refusing the record.
    unsigned long size = static_cast<unsigned long>(depth - i - 1) * 13 + 1 + 1;
    unsigned char level[] = {0xF1, 0x04, 0x01, 0x00};
    bytes.insert(bytes.end(), level, level + 4);
    for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<unsigned char>(size >> (8 * b)));
    bytes.push_back(0x81);
  }
  bytes.push_back(0x00);
  // A reader that calls itself for each level would go 100000 calls deep here, so the refusal has
  // to come before the stack runs out.
  IBinStream is(reinterpret_cast<const char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
  KivVariant v;
  EXPECT_FALSE(v.readBinary(&is));

  // Moderate nesting reads back.
  KivVariant nested(int64_t(1));
  // Each step wraps the value so far in a list of one element. The limit on depth must leave room
  // for these 100 levels.
  for (int i = 0; i < 100; ++i) nested = KivVariant(variantVector({nested}));
  KivVariant back;
  KivString nsBytes = written(nested);
  IBinStream ns(nsBytes);
  ASSERT_TRUE(back.readBinary(&ns));
  EXPECT_EQ(hexOf(written(back)), hexOf(written(nested)));
}

TEST(KivVariantBinaryMap, ReadInsertsIntoExistingEntries) {
  KivVariantMap stored;
  stored["a"] = KivVariant(int64_t(1));
  stored["b"] = KivVariant("new");
  OBinStream os;
  // The size 0C is 12: the count 82, then 4 bytes for a (key 81 61, value 21 01) and 7 for b (key
  // 81 62, value 11 83 6E 65 77). Written by the map itself, the record has no F1 1E in front.
  ASSERT_TRUE(stored.writeBinary(&os));
  EXPECT_EQ(hexOf(os), "0C 00 00 00 00 00 00 00 82 81 61 21 01 81 62 11 83 6E 65 77");

  KivVariantMap target;
  // The key b is in both maps, c only in the target and a only in the record. The read replaces b,
  // adds a and leaves c alone, which makes three entries.
  target["b"] = KivVariant("old");
  target["c"] = KivVariant(true);
  IBinStream is(os);
  ASSERT_TRUE(target.readBinary(&is));
  EXPECT_EQ(target.count(), 3);
  EXPECT_STREQ(target.find("b").value().stringRef().c_str(), "new");
  EXPECT_EQ(target.find("c").value().type(), KV_Logical);

  // A packed null count reads as no entries.
  KivVariantMap none;
  // The writer puts 80 for a map without entries, but the reader takes F9 as well.
  KivString nsBytes = bytesOfHex("01 00 00 00 00 00 00 00 F9");
  IBinStream ns(nsBytes);
  ASSERT_TRUE(none.readBinary(&ns));
  EXPECT_EQ(none.count(), 0);
}

// ---- types held through the foreign-type registry ----

// A stand-in for an upper-layer type: a text stored as 3 raw bytes.
struct FakeHandle {
  KivString text;
};

// The entries are given by position, so their order must follow the struct; the first three make,
// copy and destroy an object. The pointers are untyped and are cast to FakeHandle unchecked, so
// the table fits only objects made by its own functions.
const KivForeignType fakeTable = {
    []() -> void* { return new FakeHandle(); },
    [](const void* p) -> void* { return new FakeHandle(*static_cast<const FakeHandle*>(p)); },
    [](void* p) { delete static_cast<FakeHandle*>(p); },
    [](const void*) { return true; },
    [](const void* p, OBinStream* s) {
      // The length is tested first, so a refused text puts out no data bytes. The data has no
      // length of its own; the reader relies on there being exactly three.
      const KivString& t = static_cast<const FakeHandle*>(p)->text;
      return t.length() == 3 && s->writeBytes(3, t.data());
    },
    [](void* p, IBinStream* s) {
      // next is a bare pointer into the stream, so the amount left must be checked before three
      // bytes are taken from it. skip then moves the stream past them.
      if (s->bytesLeft() < 3) return false;
      static_cast<FakeHandle*>(p)->text = KivString(s->next, 3);
      return s->skip(3);
    },
    [](const void* p) { return static_cast<const FakeHandle*>(p)->text; },
    [](void*, const KivString&, KivForeignTextKind) { return false; },
    [](void*, const KivVariant&) { return false; },
    [](const void*, const void*) { return 0; },
    [](int) -> KivAbstractVector* { return nullptr; },
};

// The checks made while the fake table is installed; every value made here
// is gone before the table is removed (destroying one needs the table).
void checkThroughFakeTable() {
  // A failed ASSERT returns from the function it stands in, so it ends just this helper: its
  // variants are destroyed on the way out and the caller still gets to remove the table.
  KivVariant seq = KivVariant::createEmpty(KV_Sequence);
  ASSERT_EQ(seq.type(), KV_Sequence);
  static_cast<FakeHandle*>(seq.ownedPtr())->text = KivString("xyz");
  KivVariant list(variantVector({seq, KivVariant(int64_t(2))}));
  // The size 8 in these bytes covers the count 82, then F1 08 with the three raw bytes of xyz,
  // then the Int 21 02.
  KivString bytes = written(list);
  EXPECT_EQ(hexOf(bytes), "F1 04 01 00 08 00 00 00 00 00 00 00 82 F1 08 78 79 7A 21 02");
  KivVariant back;
  IBinStream is(bytes);
  ASSERT_TRUE(back.readBinary(&is));
  const KivVariant& e = back.collectionRef()[0];
  ASSERT_EQ(e.type(), KV_Sequence);
  EXPECT_STREQ(static_cast<FakeHandle*>(e.ownedPtr())->text.c_str(), "xyz");

  // The table's writer refuses: the write fails.
  static_cast<FakeHandle*>(seq.ownedPtr())->text = KivString("toolong");
  // Seven characters are not the three that the table's writer accepts, and its false must come
  // back through writeBinary.
  OBinStream os;
  EXPECT_FALSE(seq.writeBinary(&os));
  // Cut short inside the record: the table's reader fails, the list too.
  KivString cutBytes = bytesOfHex("F1 04 01 00 04 00 00 00 00 00 00 00 81 F1 08 78 79 7A");
  // The size 4 ends the list after 81 F1 08 78, while 79 7A are still in the stream. The table's
  // reader must find one byte left and not three, so bytesLeft has to stop at the end of the
  // enclosing list.
  IBinStream cut(cutBytes);
  EXPECT_FALSE(back.readBinary(&cut));
}

TEST(KivVariantBinaryForeign, ReadAndWriteThroughTheTable) {
  ASSERT_TRUE(KivForeignType::install(KV_Sequence, &fakeTable));
  checkThroughFakeTable();
  KivForeignType::install(KV_Sequence, nullptr);

  // Without the table the type cannot be made.
  KivString bytes = bytesOfHex("F1 08 78 79 7A");
  // The type code is a known one, but no value of it can be made, which leaves Null just as for
  // the Chemical without a table in WhatAFailureLeaves.
  IBinStream is(bytes);
  KivVariant v;
  EXPECT_FALSE(v.readBinary(&is));
  EXPECT_EQ(v.type(), KV_Null);
}

TEST(KivVariantBinaryForeign, VectorValuesAreWrittenWithoutData) {
  // A Vector is written as its type code 21 alone: the two elements are not stored, the write
  // still returns true, and reading the record fails.
  URefPointer<KivAbstractVector> p(KivAbstractVector::create(2, KV_IVector));
  KivVariant v(p);
  ASSERT_EQ(v.type(), KV_Vector);
  EXPECT_EQ(writtenHex(v), "F1 15");
  KivString isBytes = written(v);
  IBinStream is(isBytes);
  KivVariant back;
  EXPECT_FALSE(back.readBinary(&is));
  EXPECT_EQ(back.type(), KV_Null);
}

}  // namespace kivvariant_binary_test
