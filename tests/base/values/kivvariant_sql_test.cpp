// Tests of the SQL forms of KivVariant: blob bytes, the blob reader with
// its text and conformation fallbacks and bad blobs, the header check, the
// literal SQL text of each type and its quoted, escaped form.
#include "base/values/kivvariant.h"

#include <gtest/gtest.h>

#include <clocale>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "tests/base/values/testbytes.h"
#include "tests/base/values/testvalues.h"

namespace kivvariant_sql_test {

using testbytes::hexOf;
using testvalues::intVector;
using testbytes::rawOfHex;

// The blob reader over an exact copy of the bytes, so that a read past
// them is caught by the address checker.
KivVariant fromBlob(const std::string& raw, bool* plainText = nullptr) {
  // std::string keeps a zero after its last byte, which would hide a read one past the end. The
  // heap block of the vector stops at the last byte.
  std::vector<char> exact(raw.begin(), raw.end());
  return variantFromSqlBlob(static_cast<int>(exact.size()), exact.data(), plainText);
}

// Lets two values be compared by their serialized bytes.
std::string binaryHex(const KivVariant& v) {
  OBinStream os;
  EXPECT_TRUE(v.writeBinary(&os));
  return hexOf(os);
}

// The count n is written as given and not taken from xs, so a test can make it disagree with the
// data. It counts groups of three floats: n = 2 goes with six.
std::string conformation(int n, const std::vector<float>& xs) {
  OBinStream os;
  os.write4(0x3903B3C2u);
  os.write4(n);
  for (float x : xs) os.write4(x);
  return std::string(os.data(), os.length());
}

TEST(KivVariantSqlBlob, BytesWritten) {
  KivVariantVector list;
  list.append(KivVariant(int64_t(1)));
  // For Int the second byte is the number of data bytes: 0 needs none, 5 needs one, and 300 =
  // 0x012C needs two, low byte first. Logical true and Color have nothing after the four header
  // bytes.
  struct Case {
    const char* name;
    KivVariant value;
    const char* bytes;
  } cases[] = {
      {"Int 5", KivVariant(int64_t(5)), "DC 01 02 00 05"},
      {"String ab", KivVariant("ab"), "DC 01 01 00 82 61 62"},
      {"Int 0", KivVariant(int64_t(0)), "DC 00 02 00"},
      {"Int 300", KivVariant(int64_t(300)), "DC 02 02 00 2C 01"},
      {"Null", KivVariant(), "DC 00 00 00"},
      {"Logical true", KivVariant(true), "DC 01 0A 00"},
      {"Real 1.5", KivVariant(1.5), "DC 01 03 00 00 00 00 00 00 00 F8 3F"},
      {"Collection", KivVariant(list), "DC 01 04 00 01 00 03 00 00 00 00 00 00 00 81 21 01"},
      {"Color", KivVariant::inlineValue(KV_Color, 5), "DC 01 18 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(hexOf(variantToSqlBlob(c.value)), c.bytes) << c.name;
  // Code 31 is one past the last type, so no header can be written and the result is the null
  // string.
  KivVariant unknown = KivVariant::inlineValue(static_cast<KivVariantType>(31), 0);
  EXPECT_TRUE(variantToSqlBlob(unknown).isNull());
}

TEST(KivVariantSqlBlob, Reading) {
  // plainText is for bytes that do not start with the mark DC. Bytes that have the mark but cannot
  // be read also come back as a String, with the flag false, and so does empty input. A Color
  // header, or Chemical with no table installed, gives Null instead.
  struct Case {
    const char* name;
    std::string raw;
    int type;
    bool plainText;
  } cases[] = {
      {"plain text", "abc", KV_String, true},
      {"Int 5", rawOfHex("DC 01 02 00 05"), KV_Int, false},
      {"data missing", rawOfHex("DC 01 02 00"), KV_String, false},
      {"header incomplete", rawOfHex("DC 01 02"), KV_String, false},
      {"mark alone", rawOfHex("DC"), KV_String, false},
      {"no bytes", "", KV_String, false},
      {"type above 30", rawOfHex("DC 01 1F 00 05"), KV_String, false},
      {"type beyond a byte", rawOfHex("DC 01 02 01 05"), KV_String, false},
      {"String cut short", rawOfHex("DC 01 01 00 85 61 62"), KV_String, false},
      {"String version 2", rawOfHex("DC 02 01 00 81 61"), KV_String, false},
      {"list with bad element", rawOfHex("DC 01 04 00 01 00 02 00 00 00 00 00 00 00 81 25"),
       KV_String, false},
      {"vector count beyond bytes", rawOfHex("DC 01 0C 00 7F FF FF FF 00"), KV_String, false},
      {"Color blob", rawOfHex("DC 01 18 00"), KV_Null, false},
      {"Chemical without a table", rawOfHex("DC 01 06 00 01 02 03"), KV_Null, false},
      {"conformation", conformation(1, {1.0f, 2.0f, 3.0f}), KV_RVector, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so the check fails if the reader leaves it
    // untouched.
    bool plain = !c.plainText;
    KivVariant v = fromBlob(c.raw, &plain);
    EXPECT_EQ(v.type(), c.type) << c.name;
    EXPECT_EQ(plain, c.plainText) << c.name;
    // Bytes that are not a readable variant are kept whole as a String.
    if (c.type == KV_String) {
      // Built from pointer and length, since some of the raw bytes are zeros, at which a C string
      // would end.
      EXPECT_EQ(std::string(v.stringRef().data(), v.stringRef().length()), c.raw) << c.name;
    }
  }
  EXPECT_EQ(fromBlob(rawOfHex("DC 01 02 00 05")).rawInt(), 5);
  // A null pointer with length 0 gives a String as well, not Null.
  EXPECT_EQ(variantFromSqlBlob(0, nullptr).type(), KV_String);
}

TEST(KivVariantSqlBlob, RoundTrips) {
  KivVariantMap map;
  map["k"] = KivVariant(intVector({1, 2}));
  KivStringVector sv;
  sv.append(KivString("it's"));
  KivVariant values[] = {
      KivVariant("quoted 'text'"), KivVariant(int64_t(-9000000000LL)), KivVariant(-0.125),
      KivVariant(false),           KivVariant(intVector({7, -7})),         KivVariant(sv),
      KivVariant(map),             KivVariant(KivRegex(KivString("x|y"))),
  };
  for (const KivVariant& v : values) {
    KivString blob = variantToSqlBlob(v);
    ASSERT_FALSE(blob.isNull());
    EXPECT_TRUE(checkSqlBlobHeader(blob.length(), blob.data(), v.type()));
    bool plain = true;
    KivVariant back = fromBlob(std::string(blob.data(), blob.length()), &plain);
    EXPECT_FALSE(plain);
    EXPECT_EQ(binaryHex(back), binaryHex(v)) << KivVariant::typeName(v.type()).c_str();
  }
}

TEST(KivVariantSqlBlob, HeaderCheck) {
  // The check covers the four header bytes and not the data: DC 01 02 00 passes for KV_Int,
  // although the reader turns the same bytes into a String for want of data. Code 31 fails even
  // when 31 is the type asked for.
  struct Case {
    std::string raw;
    int type;
    bool ok;
  } cases[] = {
      {rawOfHex("DC 01 02 00 05"), KV_Int, true},
      {rawOfHex("DC 01 02 00"), KV_Int, true},
      {rawOfHex("DC 01 02 00 05"), KV_String, false},
      {rawOfHex("DC 01 02"), KV_Int, false},
      {rawOfHex("DD 01 02 00"), KV_Int, false},
      {rawOfHex("DC 01 1F 00"), 31, false},
      {rawOfHex("DC 01 1E 00"), KV_Map, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkSqlBlobHeader(static_cast<int>(c.raw.size()), c.raw.data(), c.type), c.ok)
        << hexOf(KivString(c.raw.data(), static_cast<int>(c.raw.size())));
  // The length would be enough for a header, so the null pointer itself must be caught before a
  // byte is read.
  EXPECT_FALSE(checkSqlBlobHeader(4, nullptr, KV_Null));
}

TEST(KivVariantSqlBlob, ConformationBodies) {
  KivVariant v = fromBlob(conformation(2, {1.5f, -2.0f, 0.25f, 4.0f, 5.0f, 6.0f}));
  ASSERT_EQ(v.type(), KV_RVector);
  ASSERT_EQ(v.rVectorRef().size(), 6);
  EXPECT_EQ(v.rVectorRef()[0], 1.5);
  EXPECT_EQ(v.rVectorRef()[5], 6.0);

  // A count of 0 or below gives an empty but non-null vector, too few floats give Null. The huge
  // count tests the size arithmetic: 0x7FFFFFFF groups of 12 bytes would wrap to -12 in 32 bits
  // and seem to fit. The last case keeps the mark and two of the four count bytes.
  struct Case {
    const char* name;
    std::string raw;
    int type;
  } cases[] = {
      {"count 0", conformation(0, {}), KV_RVector},
      {"negative count", conformation(-5, {1.0f}), KV_RVector},
      {"count beyond floats", conformation(2, {1.0f, 2.0f, 3.0f}), KV_Null},
      {"huge count", conformation(0x7FFFFFFF, {1.0f}), KV_Null},
      {"count missing", conformation(0, {}).substr(0, 6), KV_Null},
  };
  for (const Case& c : cases) {
    bool plain = true;
    KivVariant r = fromBlob(c.raw, &plain);
    EXPECT_EQ(r.type(), c.type) << c.name;
    EXPECT_FALSE(plain) << c.name;
    if (c.type == KV_RVector) {
      EXPECT_FALSE(r.rVectorRef().isNull()) << c.name;
      EXPECT_EQ(r.rVectorRef().size(), 0) << c.name;
    }
  }
}

TEST(KivVariantSqlString, TextAndFlags) {
  double nan = std::nan("");
  // Quotes inside the text are not doubled here; the quotes flag tells the caller that quoting is
  // needed. NaN gives the null string, which differs from the text NULL of a Null value. Int min
  // has no positive counterpart in 64 bits, so printing it by negating first would overflow.
  struct Case {
    const char* name;
    KivVariant value;
    const char* text;  // null: the null string
    bool quotes;
    bool blob;
  } cases[] = {
      {"Null", KivVariant(), "NULL", false, false},
      {"String", KivVariant("it's"), "it's", true, false},
      {"Int", KivVariant(int64_t(5)), "5", false, false},
      {"Int min", KivVariant(int64_t(INT64_MIN)), "-9223372036854775808", false, false},
      {"Real", KivVariant(2.5), "2.5", false, false},
      // Every digit kept, a point whatever the locale.
      {"Real digits", KivVariant(0.12345678901234), "0.12345678901234", false, false},
      {"Real large", KivVariant(1.5e300), "1.5e+300", false, false},
      {"Real NaN", KivVariant(nan), nullptr, false, false},
      // An infinity as a number SQL reads as one ("inf" would be a name).
      {"Real infinity", KivVariant(HUGE_VAL), "1e999", false, false},
      {"Real minus infinity", KivVariant(-HUGE_VAL), "-1e999", false, false},
      {"Regexp", KivVariant(KivRegex(KivString("a'b"))), "a'b", true, false},
      {"Logical", KivVariant(true), "\xDC\x01\x0A", true, true},
  };
  for (const Case& c : cases) {
    bool quotes = !c.quotes;
    bool blob = !c.blob;
    KivString text = variantToSqlString(c.value, quotes, blob);
    if (c.text) {
      // The blob text is four bytes long and ends in a zero. The literal spells out three, and its
      // terminator serves as the fourth.
      EXPECT_EQ(std::string(text.data(), text.length()),
                c.blob ? std::string(c.text, 4) : std::string(c.text))
          << c.name;
    } else {
      EXPECT_TRUE(text.isNull()) << c.name;
    }
    EXPECT_EQ(quotes, c.quotes) << c.name;
    EXPECT_EQ(blob, c.blob) << c.name;
  }
}

// SQL text keeps the point under a comma locale of the engine.
TEST(KivVariantSqlString, RealsIgnoreTheLocale) {
  struct lconv comma = *std::localeconv();
  char point[] = ",";
  comma.decimal_point = point;
  currentLconv = &comma;
  bool quotes = false, blob = false;
  EXPECT_EQ(std::string(variantToSqlString(KivVariant(2.5), quotes, blob).c_str()), "2.5");
  EXPECT_EQ(std::string(variantToEscapedSqlString(KivVariant(-0.001)).c_str()), "-0.001");
  // Must run before comma and point go out of scope, or the pointer would be left on dead stack
  // memory. The checks above are EXPECT and not ASSERT, so a failure does not skip this.
  currentLconv = nullptr;
}

TEST(KivVariantSqlString, EscapedText) {
  // Two quotes alone become six: doubling makes four, and the outer pair is added. Numbers and
  // NULL get no quotes.
  struct Case {
    KivVariant value;
    const char* text;
  } cases[] = {
      {KivVariant("plain"), "'plain'"},
      {KivVariant("it's"), "'it''s'"},
      {KivVariant("''"), "''''''"},
      {KivVariant("x'); DROP TABLE t; --"), "'x''); DROP TABLE t; --'"},
      {KivVariant(""), "''"},
      {KivVariant(int64_t(-3)), "-3"},
      {KivVariant(), "NULL"},
  };
  for (const Case& c : cases) EXPECT_STREQ(variantToEscapedSqlString(c.value).c_str(), c.text);

  // A blob whose bytes hold a quote: quoted, with the quote doubled, so
  // that removing the outer quotes and undoubling gives the blob back.
  KivVariant v(intVector({0x27}));
  KivString blob = variantToSqlBlob(v);
  KivString escaped = variantToEscapedSqlString(v);
  std::string e(escaped.data(), escaped.length());
  // Guards the lines below: front and back need a character, and e.size() - 2 is unsigned and
  // would wrap for a shorter text.
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e.front(), '\'');
  EXPECT_EQ(e.back(), '\'');
  std::string inner = e.substr(1, e.size() - 2);
  std::string undoubled;
  for (size_t i = 0; i < inner.size(); ++i) {
    undoubled += inner[i];
    if (inner[i] == '\'') {
      // A quote inside must be followed by a second one. The pair adds one quote to undoubled, and
      // the extra step of i skips the other, so it''s becomes it's.
      ASSERT_TRUE(i + 1 < inner.size() && inner[i + 1] == '\'') << "unpaired quote at " << i;
      ++i;
    }
  }
  EXPECT_EQ(undoubled, std::string(blob.data(), blob.length()));
}

}  // namespace kivvariant_sql_test
