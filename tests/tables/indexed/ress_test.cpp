// Tests of the ZDB field layout: type widths and text forms, the file
// header and its read errors, row headers (presence bits of the nullable
// fields only, variable-string lengths of the present ones) and the row
// index over whole, cut, damaged and padded files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/eval/kivfindex.h"
#include "base/io/ubinstream.h"
#include "tables/indexed/ress.h"
#include "tests/tables/indexed/zdbbytes.h"

namespace ress_test {

using zdbbytes::bytesOf;
using zdbbytes::fileOf;
using zdbbytes::le8;
using zdbbytes::le4;

// One column of a test layout as a type and whether it may be null, so that the case tables below
// can spell out layouts as brace lists.
struct Field {
  RESS_FIELD_TYPE type;
  bool nullable;
};

// Columns are added in list order, so a field's position in the list is the number that setNull,
// fieldLengths and present use for it. Suited to numeric and variable-string types; fixed strings
// need a length and go through addFixedColumn.
RawEssence layoutOf(const std::vector<Field>& fields) {
  RawEssence r;
  for (const Field& f : fields) r.addColumn(f.type, f.nullable);
  return r;
}

// Header of the layout with X = 0 and no extra header.
std::string headerOf(const RawEssence& r) {
  // writeHeader ends after the field descriptions and leaves out the extra-header size X, so the
  // helper appends those 8 bytes itself. Without them readHeader would report ShortData.
  OBinStream s;
  EXPECT_TRUE(r.writeHeader(s));
  return bytesOf(s) + le8(0);
}

// One row: the row header of the layout with the given null fields, then
// data bytes of the right size (variable strings of the given lengths).
std::string rowOf(RawEssence& r, const std::vector<int>& nulls,
                  const std::vector<std::pair<int, unsigned long>>& lengths = {}) {
  // newRow must come first: it marks the fields present, zeroes the variable lengths and sets
  // rowDataSize to the fixed widths. A later call would wipe the nulls and lengths set here, and
  // this reset is also what lets one layout object build several rows in turn.
  r.newRow();
  for (int i : nulls) r.setNull(i);
  for (auto& l : lengths) {
    // Setting a length does not change rowDataSize, so the same amount is added by hand. With an
    // int4 and a string of 5 bytes the size goes from 4 to 9, and that many data bytes follow the
    // row header.
    r.fieldLengths.r(l.first) = l.second;
    r.rowDataSize += l.second;
  }
  // The row header has to be written after nulls and lengths are settled, because the size it
  // stores covers presence bytes, length numbers and data together.
  OBinStream s;
  EXPECT_TRUE(r.writeRowHeader(s));
  return bytesOf(s) + std::string(r.rowDataSize, 'd');
}

// Numeric types have a data width and no length number; string types have width 0 and instead the
// width of the number that holds their length. Codes 11, 43 and 105 lie just past each group of
// valid codes and, like 255, must give the unknown text and zero widths.
TEST(RessTypes, TextFormsAndWidths) {
  struct Case {
    int code;
    const char* text;
    int len;
    int lenLen;
  } cases[] = {
      {0, "null0", 0, 0},       {1, "uint1", 1, 0},       {2, "uint2", 2, 0},
      {3, "uint4", 4, 0},       {4, "uint8", 8, 0},       {5, "int1", 1, 0},
      {6, "int2", 2, 0},        {7, "int4", 4, 0},        {8, "int8", 8, 0},
      {9, "float4", 4, 0},      {10, "float8", 8, 0},     {41, "string1", 0, 1},
      {42, "string8", 0, 8},    {101, "vstring1", 0, 1},  {102, "vstring2", 0, 2},
      {103, "vstring4", 0, 4},  {104, "vstring8", 0, 8},  {11, "unknown0", 0, 0},
      {43, "unknown0", 0, 0},   {105, "unknown0", 0, 0},  {255, "unknown0", 0, 0},
  };
  for (const Case& c : cases) {
    RESS_FIELD_TYPE t = static_cast<RESS_FIELD_TYPE>(c.code);
    EXPECT_EQ(std::string(RawEssence::fieldTypeAsString(t).c_str()), c.text) << c.code;
    EXPECT_EQ(RawEssence::dfieldLen(t), c.len) << c.code;
    EXPECT_EQ(RawEssence::dfieldLenLen(t), c.lenLen) << c.code;
  }
}

TEST(RessTypes, FieldAsString) {
  RawEssence r;
  r.addColumn(RESS_VSTRING4, false);
  r.addColumn(RESS_INT4, true);
  r.addFixedColumn(RESS_FSTRING1, 12);
  r.addFixedColumn(RESS_FSTRING8, 300);
  r.addColumn(RESS_FLOAT4, false);
  r.addColumn(RESS_VSTRING1, true);
  // A leading "!" marks a field that is never null. Fixed strings show the length given for the
  // column, while variable strings show "?", since their length belongs to each row and not to the
  // layout.
  const char* expected[] = {"!vstring4[?]", "int4", "string1[12]", "string8[300]", "!float4",
                            "vstring1[?]"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(r.fieldAsString(i).c_str(), expected[i]) << i;
}

TEST(RessLayout, BuildingAndRowSizes) {
  // The fixed part of a row is int4 4 + vstring2 0 + float8 8, and the fixed string added below
  // brings 5 more, giving 17. The variable string counts 0 until a row gives it a length.
  RawEssence r = layoutOf({{RESS_INT4, true}, {RESS_VSTRING2, true}, {RESS_FLOAT8, false}});
  // addFixedColumn takes only the fixed string types; the refused call must add no column, which
  // the count of 4 below confirms.
  EXPECT_FALSE(r.addFixedColumn(RESS_VSTRING4, 3));
  EXPECT_TRUE(r.addFixedColumn(RESS_FSTRING1, 5));
  EXPECT_EQ(r.types.size(), 4);
  EXPECT_EQ(r.fullRowSize, 4u + 0u + 8u + 5u);
  EXPECT_EQ(r.newRow(), 17u);
  // The two totals are kept separately: rowDataSize is a running sum the caller maintains,
  // calcRowDataSize works it out again from lengths and presence. Both must agree, here 17 + 10 =
  // 27, and 23 once the int4 is null.
  r.fieldLengths.r(1) = 10;
  r.rowDataSize += 10;
  EXPECT_EQ(r.calcRowDataSize(), 27u);
  r.setNull(0);
  r.setNull(0);  // already null: nothing more comes off
  EXPECT_EQ(r.rowDataSize, 23u);
  EXPECT_EQ(r.calcRowDataSize(), 23u);
  // A new row forgets the variable lengths and nulls.
  EXPECT_EQ(r.newRow(), 17u);
  EXPECT_EQ(r.fieldLengths[1], 0u);
  EXPECT_TRUE(r.present[0]);

  // resize does not keep the old columns' widths: after it the row size is 0 and the field checked
  // is of type null, present and nullable. A negative count is refused.
  EXPECT_TRUE(r.resize(3));
  EXPECT_EQ(r.types.size(), 3);
  EXPECT_EQ(r.types[2], RESS_NULL);
  EXPECT_TRUE(r.present[2]);
  EXPECT_FALSE(r.notNull[2]);
  EXPECT_EQ(r.fullRowSize, 0u);
  EXPECT_FALSE(r.resize(-1));
}

TEST(RessLayout, Compatibility) {
  // Each case differs from this base in one respect: nullability, type, one field fewer or one
  // more. A single difference is enough to make two layouts incompatible.
  RawEssence base = layoutOf({{RESS_INT4, true}, {RESS_VSTRING4, false}});
  struct Case {
    std::vector<Field> fields;
    bool compatible;
  } cases[] = {
      {{{RESS_INT4, true}, {RESS_VSTRING4, false}}, true},
      {{{RESS_INT4, true}, {RESS_VSTRING4, true}}, false},
      {{{RESS_INT8, true}, {RESS_VSTRING4, false}}, false},
      {{{RESS_INT4, true}}, false},
      {{{RESS_INT4, true}, {RESS_VSTRING4, false}, {RESS_INT1, true}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(base.isCompatibleWith(layoutOf(c.fields)), c.compatible);
  // Fixed lengths are not compared.
  RawEssence a, b;
  a.addFixedColumn(RESS_FSTRING1, 3);
  b.addFixedColumn(RESS_FSTRING1, 9);
  EXPECT_TRUE(a.isCompatibleWith(b));
}

TEST(RessHeader, BytesOfAHeader) {
  RawEssence r = layoutOf({{RESS_INT4, true}, {RESS_VSTRING4, false}});
  r.addFixedColumn(RESS_FSTRING1, 7);
  r.addFixedColumn(RESS_FSTRING8, 1000);
  OBinStream s;
  ASSERT_TRUE(r.writeHeader(s));
  // The signature, the version and the 8-byte field count make 16 bytes, followed by one type code
  // per field (7, 103, 41, 42). The never-null flags are packed as bits, lowest first, so field 1
  // alone gives 0x02. Last come the lengths of the fixed strings, 7 in one byte and 1000 in eight,
  // each as wide as its type says.
  std::string expected = std::string("\x19\xA9\xB7\x68", 4) + le4(1) + le8(4) +
                         std::string("\x07\x67\x29\x2A", 4) + std::string("\x02", 1) +
                         std::string("\x07", 1) + le8(1000);
  EXPECT_EQ(bytesOf(s), expected);

  RawEssence empty;
  OBinStream e;
  ASSERT_TRUE(empty.writeHeader(e));
  EXPECT_EQ(e.length(), 16);

  RawEssence tooLong;
  // A string1 column stores its length in one byte, so 255 is the largest that fits. The column
  // itself can be added with 256; it is writing the header that fails.
  tooLong.addFixedColumn(RESS_FSTRING1, 256);
  OBinStream t;
  EXPECT_FALSE(tooLong.writeHeader(t));
}

TEST(RessHeader, ReadBackWithFixedStringsAndFindFirstRow) {
  RawEssence w = layoutOf({{RESS_INT4, false}});
  w.addFixedColumn(RESS_FSTRING1, 5);
  w.addFixedColumn(RESS_FSTRING8, 70000);
  w.addColumn(RESS_VSTRING1, true);
  // The header is 16 + 4 type codes + 1 flag byte + 1 + 8 for the two fixed lengths + 8 for X = 38
  // bytes.
  std::string head = headerOf(w);
  // The data is 4 + 5 + 70000 + 4 = 70013 bytes. The 12 bytes of signature and size, one presence
  // byte and one length byte make the row 70027 bytes long.
  std::string row = rowOf(w, {}, {{3, 4}});
  FILE* f = fileOf(head + row + row);
  ASSERT_TRUE(f);

  RawEssence r;
  // A start value other than 0 proves that readHeader stores X even when X is zero.
  unsigned long x = 99;
  ASSERT_EQ(r.readHeader(f, &x), RawEssence::NoError);
  EXPECT_EQ(x, 0u);
  EXPECT_EQ(ftell(f), static_cast<long>(head.size()));
  EXPECT_TRUE(r.isCompatibleWith(w));
  EXPECT_EQ(r.fieldLengths[1], 5u);
  EXPECT_EQ(r.fieldLengths[2], 70000u);
  EXPECT_EQ(r.fullRowSize, 4u + 5u + 70000u);
  EXPECT_TRUE(r.notNull[0]);
  EXPECT_FALSE(r.notNull[3]);

  GVector<long> offsets;
  long end = 0;
  // The offsets are counted from the start of the file, although readHeader has already moved the
  // file position to the first row. Here they are 38 and 70065, and the end is 140092.
  ASSERT_EQ(r.createIndex(f, &offsets, &end, nullptr), RawEssence::NoError);
  ASSERT_EQ(offsets.size(), 2);
  EXPECT_EQ(offsets[0], static_cast<long>(head.size()));
  EXPECT_EQ(offsets[1], static_cast<long>(head.size() + row.size()));
  EXPECT_EQ(end, static_cast<long>(head.size() + 2 * row.size()));
  std::fclose(f);
}

TEST(RessHeader, ZeroFieldsIs24BytesPlusExtra) {
  RawEssence w;
  std::string file = headerOf(w);
  EXPECT_EQ(file.size(), 24u);
  // The first 16 bytes are reused and X is replaced by 5, so the file has 29 bytes. readHeader
  // must stop at 24, in front of the extra header, and only report its size.
  FILE* f = fileOf(file.substr(0, 16) + le8(5) + "extra");
  RawEssence r;
  // A column left from earlier use must be gone after readHeader: the layout read replaces the old
  // one and is not appended to it.
  r.addColumn(RESS_INT1, true);
  unsigned long x = 0;
  ASSERT_EQ(r.readHeader(f, &x), RawEssence::NoError);
  EXPECT_EQ(x, 5u);
  EXPECT_EQ(r.types.size(), 0);
  EXPECT_EQ(ftell(f), 24);
  std::fclose(f);
}

TEST(RessHeader, ReadErrors) {
  // Offsets used to cut the valid header below: signature 0 to 3, version 4 to 7, field count 8 to
  // 15, type code 16, never-null byte 17, X 18 to 25.
  const std::string sig("\x19\xA9\xB7\x68", 4);
  // One int4 field, nullable; valid up to X.
  const std::string good = sig + le4(1) + le8(1) + std::string("\x07\x00", 2) + le8(0);
  struct Case {
    const char* what;
    std::string bytes;
    RawEssence::ReadError code;
  } cases[] = {
      {"valid", good, RawEssence::NoError},
      {"empty file", "", RawEssence::ShortData},
      {"three bytes", sig.substr(0, 3), RawEssence::ShortData},
      {"other bytes", std::string("PK\x03\x04", 4) + good.substr(4), RawEssence::BadSignature},
      {"version 2", sig + le4(2) + good.substr(8), RawEssence::BadVersion},
      {"version 0", sig + le4(0) + good.substr(8), RawEssence::BadVersion},
      {"count 2^31", sig + le4(1) + le8(2147483648ULL) + good.substr(16), RawEssence::TooManyFields},
      {"count 2^64-1", sig + le4(1) + le8(~0ULL), RawEssence::TooManyFields},
      {"count 2^31-1 on a short file", sig + le4(1) + le8(2147483647ULL) + good.substr(16),
       RawEssence::ShortData},
      {"count cut", good.substr(0, 12), RawEssence::ShortData},
      {"type 0", sig + le4(1) + le8(1) + std::string("\x00\x00", 2) + le8(0), RawEssence::BadFieldType},
      {"type 11", sig + le4(1) + le8(1) + std::string("\x0B\x00", 2) + le8(0), RawEssence::BadFieldType},
      {"type 43", sig + le4(1) + le8(1) + std::string("\x2B\x00", 2) + le8(0), RawEssence::BadFieldType},
      {"type 105", sig + le4(1) + le8(1) + std::string("\x69\x00", 2) + le8(0), RawEssence::BadFieldType},
      {"no never-null byte", sig + le4(1) + le8(1) + std::string("\x07", 1), RawEssence::ShortData},
      {"no X", good.substr(0, 18), RawEssence::ShortData},
      {"X cut", good.substr(0, 22), RawEssence::ShortData},
      {"X negative", good.substr(0, 18) + le8(~0ULL), RawEssence::NegativeSize},
      {"fixed length missing",
       sig + le4(1) + le8(1) + std::string("\x2A\x00", 2) + std::string("\x05\x00\x00", 3),
       RawEssence::ShortData},
  };
  for (const Case& c : cases) {
    FILE* f = fileOf(c.bytes);
    ASSERT_TRUE(f);
    RawEssence r;
    // The order of the checks decides which code wins. A count of 2^31 or more is refused before
    // the type codes are read, while 2^31 - 1 is accepted as a count and then fails because the
    // file ends. A null pointer for X is allowed.
    EXPECT_EQ(r.readHeader(f, nullptr), c.code) << c.what;
    if (c.code == RawEssence::TooManyFields || c.code == RawEssence::ShortData) {
      EXPECT_LE(r.types.size(), 1) << c.what;  // never sized from an unbacked count
    }
    std::fclose(f);
  }
  RawEssence r;
  EXPECT_EQ(r.readHeader(nullptr, nullptr), RawEssence::NoFile);
}

TEST(RessRowHeader, PresenceBytesOnlyForNullableFields) {
  // Nullable fields take presence bits in field order, lowest bit first, and a set bit means
  // present. Nine fields need two bytes, FF 01 when none is null; with fields 0 and 8 null the
  // bytes are FE 00. In the mixed layout only fields 1 and 3 have bits, so a null field 3 leaves
  // 01.
  struct Case {
    const char* what;
    std::vector<Field> fields;
    std::vector<int> nulls;
    std::string presence;  // the bytes after the row signature and S
    unsigned long size;    // S
  } cases[] = {
      {"9 nullable, none null", std::vector<Field>(9, {RESS_UINT1, true}), {}, std::string("\xFF\x01", 2), 2 + 9},
      {"9 nullable, all null", std::vector<Field>(9, {RESS_UINT1, true}), {0, 1, 2, 3, 4, 5, 6, 7, 8},
       std::string("\x00\x00", 2), 2},
      {"9 nullable, 0 and 8 null", std::vector<Field>(9, {RESS_UINT1, true}), {0, 8}, std::string("\xFE\x00", 2),
       2 + 7},
      {"all never null", std::vector<Field>(9, {RESS_UINT1, false}), {}, "", 9},
      {"never-null fields take no bit",
       {{RESS_INT4, false}, {RESS_INT2, true}, {RESS_INT8, false}, {RESS_INT1, true}},
       {3},
       std::string("\x01", 1),
       1 + 4 + 2 + 8},
      {"no fields", {}, {}, "", 0},
  };
  for (const Case& c : cases) {
    RawEssence r = layoutOf(c.fields);
    std::string row = rowOf(r, c.nulls);
    // Four signature bytes and the 8-byte size S open every row, even one without fields. S does
    // not count these 12 bytes, only what follows them.
    ASSERT_GE(row.size(), 12u) << c.what;
    EXPECT_EQ(row.substr(0, 4), std::string("\x09\xA9\xB2\x78", 4)) << c.what;
    EXPECT_EQ(row.substr(4, 8), le8(c.size)) << c.what;
    EXPECT_EQ(row.substr(12, c.presence.size()), c.presence) << c.what;
    EXPECT_EQ(row.size(), 12 + c.size) << c.what;

    // Read back: presence spread over the nullable positions.
    IBinStream in(row.data(), static_cast<int64_t>(row.size()));
    // The reader needs the same layout as the writer, because the row does not say which fields
    // are nullable or how wide the length numbers are.
    RawEssence back = layoutOf(c.fields);
    unsigned long size = 0;
    ASSERT_EQ(back.readRowSignature(in, &size), RawEssence::NoError) << c.what;
    EXPECT_EQ(size, c.size);
    ASSERT_EQ(back.readRowHeaderBody(in), RawEssence::NoError) << c.what;
    EXPECT_EQ(back.rowDataSize, r.rowDataSize) << c.what;
    // Never-null fields have no bit in the file and must still come back as present.
    for (int i = 0; i < static_cast<int>(c.fields.size()); ++i) EXPECT_EQ(back.present[i], r.present[i]) << c.what << i;
  }
}

TEST(RessRowHeader, VariableStringLengths) {
  RawEssence r = layoutOf(
      {{RESS_VSTRING1, true}, {RESS_VSTRING2, true}, {RESS_VSTRING4, false}, {RESS_VSTRING8, true}, {RESS_INT2, true}});
  // Field 1 is null, so it has a cleared presence bit and no length number. The nullable fields 0,
  // 1, 3 and 4 use bits 0 to 3, which gives 1 + 4 + 8 = 0x0D.
  std::string row = rowOf(r, {1}, {{0, 3}, {2, 70000}, {3, 2}});
  // Presence (1 byte: fields 0, 1, 3, 4 nullable), then lengths of 0, 2, 3.
  std::string expected_head = std::string("\x0D", 1) + std::string("\x03", 1) + le4(70000) + le8(2);
  EXPECT_EQ(row.substr(12, expected_head.size()), expected_head);
  // S is the 14 bytes of presence and lengths plus 70007 bytes of data, 70021 in all.
  EXPECT_EQ(row.substr(4, 8), le8(expected_head.size() + 3 + 70000 + 2 + 2));

  IBinStream in(row.data(), static_cast<int64_t>(row.size()));
  RawEssence back = layoutOf(
      {{RESS_VSTRING1, true}, {RESS_VSTRING2, true}, {RESS_VSTRING4, false}, {RESS_VSTRING8, true}, {RESS_INT2, true}});
  // readRowSignature has to run before readRowHeaderBody, which goes on from the stream position
  // it leaves. The size pointer may be null.
  ASSERT_EQ(back.readRowSignature(in, nullptr), RawEssence::NoError);
  ASSERT_EQ(back.readRowHeaderBody(in), RawEssence::NoError);
  EXPECT_EQ(back.fieldLengths[0], 3u);
  EXPECT_EQ(back.fieldLengths[2], 70000u);
  EXPECT_EQ(back.fieldLengths[3], 2u);
  EXPECT_FALSE(back.present[1]);
  EXPECT_EQ(back.rowDataSize, 3u + 70000u + 2u + 2u);
  // The body read stops at the first data byte, 12 + 14 = 26, so the caller can read the field
  // data from there.
  EXPECT_EQ(in.position(), static_cast<int64_t>(12 + expected_head.size()));
}

TEST(RessRowHeader, WriteRefusals) {
  // A length must fit the number that stores it: 255 fits one byte and 65535 two, and one more is
  // refused. A null field writes no length, so its 256 does no harm. Null in a never-null field is
  // refused, as the row has no bit to record it.
  struct Case {
    const char* what;
    RESS_FIELD_TYPE type;
    bool nullable;
    bool makeNull;
    unsigned long length;
    bool ok;
  } cases[] = {
      {"vstring1 of 255", RESS_VSTRING1, true, false, 255, true},
      {"vstring1 of 256", RESS_VSTRING1, true, false, 256, false},
      {"vstring2 of 65535", RESS_VSTRING2, true, false, 65535, true},
      {"vstring2 of 65536", RESS_VSTRING2, true, false, 65536, false},
      {"vstring4 of 2^32", RESS_VSTRING4, true, false, 4294967296UL, false},
      {"vstring1 null of 256", RESS_VSTRING1, true, true, 256, true},
      {"never-null field null", RESS_INT4, false, true, 0, false},
  };
  for (const Case& c : cases) {
    RawEssence r = layoutOf({{c.type, c.nullable}});
    r.newRow();
    // The variable string codes start at RESS_VSTRING1 and are the highest, so the comparison
    // picks out just the types that have a length per row.
    if (c.type >= RESS_VSTRING1) r.fieldLengths.r(0) = c.length;
    if (c.makeNull) r.setNull(0);
    OBinStream s;
    EXPECT_EQ(r.writeRowHeader(s), c.ok) << c.what;
  }
}

TEST(RessRowHeader, ReadErrors) {
  RawEssence r = layoutOf({{RESS_VSTRING4, true}, {RESS_INT4, true}});
  // The whole row has 27 bytes: signature 4, size 4 to 11, presence byte at 12, the string's
  // length at 13 to 16, then 10 bytes of data. Cutting at 15 therefore leaves half of the length
  // number.
  const std::string row = rowOf(r, {}, {{0, 6}});
  struct Case {
    const char* what;
    std::string bytes;
    RawEssence::ReadError signature;
    RawEssence::ReadError body;
  } cases[] = {
      {"whole", row, RawEssence::NoError, RawEssence::NoError},
      {"signature cut", row.substr(0, 3), RawEssence::ShortData, RawEssence::NoError},
      {"other signature", std::string("\x09\xA9\xB2\x79", 4) + row.substr(4), RawEssence::BadRowSignature,
       RawEssence::NoError},
      {"size cut", row.substr(0, 10), RawEssence::ShortData, RawEssence::NoError},
      {"presence missing", row.substr(0, 12), RawEssence::NoError, RawEssence::ShortData},
      {"length cut", row.substr(0, 15), RawEssence::NoError, RawEssence::ShortData},
      {"S smaller than its header", row.substr(0, 4) + le8(2) + row.substr(12), RawEssence::NoError,
       RawEssence::ShortData},
  };
  for (const Case& c : cases) {
    RawEssence back = layoutOf({{RESS_VSTRING4, true}, {RESS_INT4, true}});
    IBinStream in(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    // S is checked in the body step, not here. With S = 2 the signature step succeeds, and then
    // the presence byte and the 4-byte length need 5 bytes, more than S allows, although the
    // stream itself holds enough.
    RawEssence::ReadError e = back.readRowSignature(in, nullptr);
    EXPECT_EQ(e, c.signature) << c.what;
    // After a failed signature the body is not read, so the body code in those cases is only a
    // filler.
    if (e == RawEssence::NoError) {
      EXPECT_EQ(back.readRowHeaderBody(in), c.body) << c.what;
    }
  }
}

// A file of a header with X extra bytes and three rows of different sizes.
struct IndexFile {
  // The bytes up to the first row, X and the extra header included, so its size is the offset of
  // row 0.
  std::string head;
  std::vector<std::string> rows;
  std::string all() const {
    std::string s = head;
    for (const std::string& r : rows) s += r;
    return s;
  }
};

IndexFile indexFile() {
  // The header takes 16 + 2 + 1 + 8 + 3 = 30 bytes. The rows have 24 bytes (both fields, string of
  // 5), 13 (both null, only the presence byte after the frame) and 315 (string of 300 alone), so
  // they start at 30, 54 and 67 and the file ends at 382.
  RawEssence r = layoutOf({{RESS_INT4, true}, {RESS_VSTRING2, true}});
  OBinStream s;
  r.writeHeader(s);
  IndexFile f;
  f.head = bytesOf(s) + le8(3) + "xyz";
  f.rows.push_back(rowOf(r, {}, {{1, 5}}));
  f.rows.push_back(rowOf(r, {0, 1}));
  f.rows.push_back(rowOf(r, {0}, {{1, 300}}));
  return f;
}

TEST(RessIndex, RowStartsOfWholePaddedCutAndDamagedFiles) {
  const IndexFile base = indexFile();
  const std::string all = base.all();
  const long start0 = static_cast<long>(base.head.size());
  const long start1 = start0 + static_cast<long>(base.rows[0].size());
  const long start2 = start1 + static_cast<long>(base.rows[1].size());
  const long end = static_cast<long>(all.size());
  // The index steps from row to row by the stored sizes and does not need the bodies. A cut last
  // body is thus still listed, with an end of 382 beyond the real file. Up to 11 bytes after a row
  // cannot hold the 12-byte frame and are ignored, whatever their values; 12 bytes are taken as a
  // frame and must have the row signature.
  struct Case {
    const char* what;
    std::string bytes;
    RawEssence::ReadError code;
    std::vector<long> starts;
    long end;
  } cases[] = {
      {"ends after a row", all, RawEssence::NoError, {start0, start1, start2}, end},
      {"1 byte behind", all + "a", RawEssence::NoError, {start0, start1, start2}, end},
      {"11 bytes behind", all + std::string(11, '\x09'), RawEssence::NoError, {start0, start1, start2}, end},
      {"12 bytes behind", all + std::string(12, 'a'), RawEssence::BadRowSignature, {}, 0},
      {"cut in the last body", all.substr(0, all.size() - 10), RawEssence::NoError, {start0, start1, start2}, end},
      {"cut in the last frame", all.substr(0, start2 + 5), RawEssence::NoError, {start0, start1}, start2},
      {"no rows", base.head, RawEssence::NoError, {}, start0},
      {"second row damaged", all.substr(0, start1) + "\x08" + all.substr(start1 + 1), RawEssence::BadRowSignature,
       {}, 0},
      {"negative size", all.substr(0, start1 + 4) + le8(~0ULL) + all.substr(start1 + 12),
       RawEssence::NegativeSize, {}, 0},
      {"extra header cut", base.head.substr(0, base.head.size() - 1), RawEssence::NoError, {},
       start0},
  };
  for (const Case& c : cases) {
    FILE* f = fileOf(c.bytes);
    RawEssence r;
    GVector<long> offsets;
    offsets.append(-5);  // a failed index leaves the vector as it was
    // Stays unchecked for the failing cases; only a successful index is held to an end value.
    long endOut = -1;
    EXPECT_EQ(r.createIndex(f, &offsets, &endOut, nullptr), c.code) << c.what;
    if (c.code == RawEssence::NoError) {
      ASSERT_EQ(offsets.size(), static_cast<int>(c.starts.size())) << c.what;
      for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(offsets[static_cast<int>(i)], c.starts[i]) << c.what;
      EXPECT_EQ(endOut, c.end) << c.what;
    } else {
      ASSERT_EQ(offsets.size(), 1) << c.what;
      EXPECT_EQ(offsets[0], -5) << c.what;
    }
    std::fclose(f);
  }
  RawEssence r;
  FILE* f = fileOf(all);
  // The cast picks the overload for a plain vector. A missing vector is reported with the same
  // code as a missing file.
  EXPECT_EQ(r.createIndex(f, static_cast<GVector<long>*>(nullptr), nullptr, nullptr), RawEssence::NoFile);
  std::fclose(f);
}

// A row size that carries the next row position to the largest file
// offset: the index lists the rows up to it (the last one cut) or refuses
// the seek, without arithmetic past that offset.
TEST(RessIndex, RowSizeUpToTheLargestOffset) {
  const IndexFile base = indexFile();
  const std::string all = base.all();
  const long start0 = static_cast<long>(base.head.size());
  const long start1 = start0 + static_cast<long>(base.rows[0].size());
  // Chosen so that start1 + 12 + huge is exactly LONG_MAX. The value is still positive as a signed
  // number, so it passes the negative-size check and reaches the step to the next row.
  const unsigned long huge = static_cast<unsigned long>(LONG_MAX) - 12 - static_cast<unsigned long>(start1);
  FILE* f = fileOf(all.substr(0, start1 + 4) + le8(huge) + all.substr(start1 + 12));
  RawEssence r;
  GVector<long> offsets;
  long end = 0;
  const RawEssence::ReadError e = r.createIndex(f, &offsets, &end, nullptr);
  // Whether a file can be positioned that far depends on the platform, so both outcomes are
  // accepted. If the seek works, no frame can be read there and the third row is not listed.
  if (e == RawEssence::NoError) {
    ASSERT_EQ(offsets.size(), 2);
    EXPECT_EQ(offsets[1], start1);
    EXPECT_EQ(end, LONG_MAX);
  } else {
    EXPECT_EQ(e, RawEssence::SeekFailed);
  }
  std::fclose(f);
}

// Shared by the callback and the test, because createIndex takes a plain function without a
// context argument. Both variables must be set again before each run.
std::vector<std::pair<std::string, int>> progressCalls;
int stopAt = -1;  // the call number that answers non-zero

int recordProgress(const char* text, int value) {
  progressCalls.emplace_back(text, value);
  // The call just recorded has the number size - 1, counted from 0. With stopAt at -1 no call
  // matches and the index runs to its end.
  return static_cast<int>(progressCalls.size()) - 1 == stopAt;
}

TEST(RessIndex, ProgressCallsAndStop) {
  const std::string all = indexFile().all();
  FILE* f = fileOf(all);
  RawEssence r;
  GVector<long> offsets;
  progressCalls.clear();
  stopAt = -1;
  ASSERT_EQ(r.createIndex(f, &offsets, nullptr, recordProgress), RawEssence::NoError);
  // One opening call with the title, one dot for each of the three rows, and a closing newline
  // with the value -1.
  std::vector<std::pair<std::string, int>> expected = {
      {"Creating file index", 0}, {".", 0}, {".", 0}, {".", 0}, {"\n", -1}};
  EXPECT_EQ(progressCalls, expected);

  progressCalls.clear();
  // Call 2 is the second dot. The index stops there at once: three calls are recorded, the closing
  // newline is not sent, and the vector stays null since no partial list is handed over.
  stopAt = 2;
  offsets = GVector<long>();
  EXPECT_EQ(r.createIndex(f, &offsets, nullptr, recordProgress), RawEssence::Stopped);
  EXPECT_TRUE(offsets.isNull());
  EXPECT_EQ(progressCalls.size(), 3u);
  std::fclose(f);
}

TEST(RessIndex, IntoARecordIndexWhoseRecordsAreRows) {
  const IndexFile base = indexFile();
  FILE* f = fileOf(base.all());
  KivFindex index;
  // Leftovers of an earlier use. Building the index must clear the current position and the record
  // text, which would otherwise belong to other offsets.
  index.current = 2;
  index.record = KivString("old");
  RawEssence r;
  ASSERT_EQ(r.createIndex(f, index, nullptr), RawEssence::NoError);
  EXPECT_EQ(index.file, f);
  EXPECT_EQ(index.current, -1);
  EXPECT_TRUE(index.record.isNull());
  ASSERT_EQ(index.count(), 3);
  EXPECT_EQ(index.fileEnd, static_cast<long>(base.all().size()));
  // Reading starts at the second row, so the records must match rows 1 and 2. Each record runs
  // from its own offset to the next one, and the last to fileEnd, and so holds the complete row
  // with its signature and size.
  ASSERT_TRUE(index.begin(1));
  for (int i = 1; i < 3; ++i) {
    ASSERT_TRUE(index.readRecord());
    EXPECT_EQ(std::string(index.record.data(), index.record.length()), base.rows[i]) << i;
  }
  std::fclose(f);

  FILE* bad = fileOf("not a table at all");
  EXPECT_EQ(r.createIndex(bad, index, nullptr), RawEssence::BadSignature);
  std::fclose(bad);
}

}  // namespace ress_test
