// Tests of ZDB tables: a file from the independent Python writer read and
// written again byte for byte, column values of every numeric width in
// round trips, empty and null strings, encoded values, the extra header
// (table vectors, newer bytes behind them, versions and column kinds), the
// next-row reader at ends and damage, the filter scan with its hit limits,
// and numbers parsed from text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "tables/indexed/zdb.h"
#include "tests/sourcedir.h"
#include "tests/tables/indexed/zdbbytes.h"

namespace zdb_test {

using zdbbytes::bytesOf;
using zdbbytes::fileOf;
using zdbbytes::le8;

// A column to make: kind 1 numeric of type, 2 text, 3 encoded values of objectType.
struct Col {
  const char* name;
  int kind;
  // Counts only for kind 1 when the table is built, since tableOf gives kinds 2 and 3 no type. The
  // fixture test still compares this field with the type of every column, so the text and encoded
  // entries of kPeople must say RESS_VSTRING4.
  RESS_FIELD_TYPE type;
  KivVariantType objectType;
};

// Columns are added in the order of the list, so an index into cols is also the column's index in
// the table. The tests rely on this when they fill and check cells by number.
std::unique_ptr<TableEssence> tableOf(const std::vector<Col>& cols) {
  std::unique_ptr<TableEssence> t(new TableEssence);
  for (const Col& c : cols) {
    ColumnPack* p;
    if (c.kind == 2) p = new ColumnPack_String();
    else if (c.kind == 3) p = new ColumnPack_Object(c.objectType);
    else p = new ColumnPack(c.type);
    // The new column is handed to the table and not deleted here. The call adds both the
    // ColumnPack and its field in raw, which keeps the two lists parallel.
    t->addColumn(p, KivString(c.name));
  }
  return t;
}

// Sets column i of the current row from a variant (null: no value).
void setCell(TableEssence& t, int i, const KivVariant& v) {
  ColumnPack* c = t.columns[i];
  // The same column objects serve row after row, so a null cell must clear hasValue. Otherwise the
  // value of the row before would be written again.
  if (v.isNull()) {
    c->hasValue = false;
    return;
  }
  if (c->kind == 2) {
    ColumnPack_String* s = static_cast<ColumnPack_String*>(c);
    s->source = v.toString();
    // The length is kept apart from the text and has to be set with it: writeRow refuses a length
    // that runs past source.
    s->length = static_cast<unsigned long>(s->source.length());
    s->hasValue = true;
  } else if (c->kind == 3) {
    // A failed ASSERT returns from setCell alone. The test is marked as failed, but the caller
    // goes on to write the row.
    ASSERT_TRUE(static_cast<ColumnPack_Object*>(c)->setValue(v));
  } else {
    // Storage 3 belongs to the two float types, whose value lies in value.d; the integer types use
    // value.i. No range check happens here, so 256 can be set on a RESS_UINT1 column and is cut to
    // its width on the way through the file.
    if (c->storage == 3) c->value.d = v.toReal();
    else c->value.i = v.toInt();
    c->hasValue = true;
  }
}

// The header and rows written by the table, each row given as cells.
std::string fileFrom(TableEssence& t, const std::vector<std::vector<KivVariant>>& rows) {
  // With no rows the result is the header alone, which other tests use to find where the rows
  // begin. Afterwards the table's columns still hold the cells of the last row.
  OBinStream s;
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(t.writeHeader(s));
  for (const auto& row : rows) {
    // A row with fewer cells than columns would leave the remaining columns as the previous row
    // set them, so the tests give a cell for each column.
    for (size_t i = 0; i < row.size(); ++i) setCell(t, static_cast<int>(i), row[i]);
    EXPECT_TRUE(t.writeRow(s));
  }
  return bytesOf(s);
}

// The type name in front keeps an integer 1 apart from a real 1, and an empty text ("String:")
// apart from a missing value ("null").
std::string cellText(const ColumnPack* c) {
  if (!c->hasValue) return "null";
  KivVariant v = c->getAsVariant_v();
  return std::string(KivVariant::typeName(v.type()).c_str()) + ":" + v.toString().c_str();
}

// The header, then every row of the file as the texts of its cells; *ok as
// readNextRow left it.
std::vector<std::vector<std::string>> readAll(TableEssence& t, FILE* f, bool* ok) {
  std::vector<std::vector<std::string>> rows;
  KivString buffer;
  *ok = false;
  // A refused header gives no rows with *ok still false, so it can't be taken for a table without
  // rows, which ends with *ok true.
  if (!t.readHeader(f)) return rows;
  // readNextRow returns false both at the end and on damage; only *ok tells the two apart.
  while (t.readNextRow(f, ok, buffer)) {
    std::vector<std::string> cells;
    // The cells are turned into text at once because the next readNextRow overwrites the same
    // columns.
    for (int i = 0; i < t.columns.size(); ++i) cells.push_back(cellText(t.columns[i]));
    rows.push_back(cells);
  }
  return rows;
}

// The columns of the fixture in file order. The reading test takes the types from here and the
// writing test builds its table from it, so a change must go together with the fixture and its
// script.
const std::vector<Col> kPeople = {
    {"id", 1, RESS_INT4, KV_Null},     {"weight", 1, RESS_FLOAT8, KV_Null}, {"ratio", 1, RESS_FLOAT4, KV_Null},
    {"name", 2, RESS_VSTRING4, KV_Null}, {"tag", 3, RESS_VSTRING4, KV_String}, {"small", 1, RESS_INT1, KV_Null},
    {"count", 1, RESS_UINT8, KV_Null},
};

std::string fixtureBytes() {
  // A file that can't be opened yields an empty string and no error, which is why the tests that
  // parse or rebuild these bytes first assert that they are not empty.
  std::ifstream in(testsource::sourceDir() + "/tests/tables/indexed/fixtures/zdbgen_people.zdb", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ZdbFixture, ReadsTheIndependentWritersFile) {
  const std::string bytes = fixtureBytes();
  ASSERT_FALSE(bytes.empty()) << "tests/tables/indexed/fixtures/zdbgen_people.zdb (made by zdbgen.py)";
  FILE* f = fileOf(bytes);
  TableEssence t;
  ASSERT_TRUE(t.readHeader(f));
  ASSERT_EQ(t.columns.size(), 7);
  const char* names[] = {"id", "weight", "ratio", "name", "tag", "small", "count"};
  const int kinds[] = {1, 1, 1, 2, 3, 1, 1};
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(t.columns[i]->name.c_str(), names[i]);
    EXPECT_EQ(t.columns[i]->kind, kinds[i]);
    EXPECT_EQ(t.columns[i]->type, kPeople[i].type);
  }
  EXPECT_EQ(t.columns[4]->variantType(), KV_String);
  // Null and not merely empty: the writer of the fixture stored no table vectors, and reading must
  // not turn that into vectors of length 0.
  EXPECT_TRUE(t.headerBits.isNull());
  EXPECT_TRUE(t.headerInts.isNull());
  EXPECT_TRUE(t.headerReals.isNull());
  EXPECT_TRUE(t.headerStrings.isNull());

  ASSERT_TRUE(t.createIndex(f, nullptr));
  // The last row has no value in any column and still counts as a row.
  EXPECT_EQ(t.index.count(), 4);

  bool ok = false;
  // The table has already read this header, and nobody rewinds the file in between. The test
  // therefore needs readHeader to start at the beginning of the file and to replace the seven
  // columns, not add seven more.
  auto rows = readAll(t, f, &ok);
  EXPECT_TRUE(ok);
  // The column has four bytes, so 0.1 comes back as the nearest float widened to double, which is
  // a different number from the double 0.1.
  const double ratio = static_cast<double>(0.1f);
  char ratioText[64];
  std::snprintf(ratioText, sizeof ratioText, "%s", KivVariant(ratio).toString().c_str());
  // The second row has a present but empty name beside a null tag. In the third, count is an
  // unsigned 8-byte field with all bits set, which the signed 64-bit value shows as -1.
  std::vector<std::vector<std::string>> expected = {
      {"Int:1", "Real:2.5", std::string("Real:") + ratioText, "String:alpha", "String:x", "Int:-3", "Int:7"},
      {"null", std::string("Real:") + KivVariant(-1e10).toString().c_str(), "null", "String:", "null", "Int:127",
       "null"},
      {"Int:-2147483648", "null", "Real:1.5", "String:gamma delta", "String:long tag", "null", "Int:-1"},
      {"null", "null", "null", "null", "null", "null", "null"},
  };
  EXPECT_EQ(rows, expected);
  std::fclose(f);
}

TEST(ZdbFixture, TheCommittedBytesAreTheScriptsOutput) {
  // An array and not a pointer to a literal, since mkstemp writes the chosen name over the X
  // characters.
  char path[] = "/tmp/zdbgen_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed; the script gets it as its argument and writes the file itself.
  close(fd);
  const std::string command = "/usr/bin/python3 '" + testsource::sourceDir() +
                              "/tests/tables/indexed/fixtures/zdbgen.py' '" + path + "'";
  // A missing interpreter or a failing script ends the test here, before an empty file could be
  // compared with the fixture.
  ASSERT_EQ(std::system(command.c_str()), 0) << command << " (package python3)";
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::remove(path);
  EXPECT_EQ(s.str(), fixtureBytes());
}

// The counterpart of the reading test: the same four rows are given as values and must produce the
// Python writer's bytes. Together they catch an error that our reader and writer share, which a
// round trip through both would hide.
TEST(ZdbFixture, OurWriterWritesTheSameBytes) {
  const std::string bytes = fixtureBytes();
  ASSERT_FALSE(bytes.empty()) << "tests/tables/indexed/fixtures/zdbgen_people.zdb (made by zdbgen.py)";
  std::unique_ptr<TableEssence> t = tableOf(kPeople);
  KivVariant none;
  // The ratio is given as the double 0.1 and narrowed to four bytes by the column, as in the
  // fixture. The nulls matter too, because they change the presence bits and the data bytes of
  // their row.
  std::string ours = fileFrom(
      *t, {
              {KivVariant(1), KivVariant(2.5), KivVariant(0.1), KivVariant("alpha"), KivVariant("x"),
               KivVariant(-3), KivVariant(7)},
              {none, KivVariant(-1e10), none, KivVariant(""), none, KivVariant(127), none},
              {KivVariant(static_cast<int64_t>(-2147483648LL)), none, KivVariant(1.5), KivVariant("gamma delta"),
               KivVariant("long tag"), none, KivVariant(static_cast<int64_t>(-1))},
              {none, none, none, none, none, none, none},
          });
  EXPECT_EQ(ours, bytes);
}

// Values that don't fit are cut to the low bytes of the field, not refused: 256 in RESS_UINT1
// becomes 0, and 128 in RESS_INT1 is the byte 0x80, read back as -128. A RESS_UINT4 of 4294967295
// stays positive because the value in memory has 64 bits.
TEST(ZdbColumns, NumericRoundTripsInEveryWidth) {
  struct Case {
    RESS_FIELD_TYPE type;
    KivVariant in;
    KivVariant out;
  } cases[] = {
      {RESS_UINT1, KivVariant(255), KivVariant(255)},
      {RESS_UINT1, KivVariant(256), KivVariant(0)},
      {RESS_UINT2, KivVariant(65535), KivVariant(65535)},
      {RESS_UINT4, KivVariant(static_cast<int64_t>(4294967295LL)), KivVariant(static_cast<int64_t>(4294967295LL))},
      {RESS_UINT8, KivVariant(static_cast<int64_t>(1) << 62), KivVariant(static_cast<int64_t>(1) << 62)},
      {RESS_INT1, KivVariant(-128), KivVariant(-128)},
      {RESS_INT1, KivVariant(128), KivVariant(-128)},
      {RESS_INT2, KivVariant(-32768), KivVariant(-32768)},
      {RESS_INT4, KivVariant(-2147483647 - 1), KivVariant(-2147483647 - 1)},
      {RESS_INT8, KivVariant(INT64_MIN), KivVariant(INT64_MIN)},
      {RESS_FLOAT4, KivVariant(0.1), KivVariant(static_cast<double>(0.1f))},
      {RESS_FLOAT4, KivVariant(-1.5), KivVariant(-1.5)},
      {RESS_FLOAT8, KivVariant(0.1), KivVariant(0.1)},
      {RESS_FLOAT8, KivVariant(-1e300), KivVariant(-1e300)},
  };
  for (const Case& c : cases) {
    // The second column is a sentinel: if the first were written and read with different widths,
    // its 9 would be taken from the wrong bytes.
    std::unique_ptr<TableEssence> t = tableOf({{"v", 1, c.type, KV_Null}, {"w", 1, RESS_INT2, KV_Null}});
    std::string file = fileFrom(*t, {{c.in, KivVariant(9)}});
    std::unique_ptr<TableEssence> back(new TableEssence);
    FILE* f = fileOf(file);
    bool ok;
    auto rows = readAll(*back, f, &ok);
    std::fclose(f);
    ASSERT_EQ(rows.size(), 1u) << static_cast<int>(c.type);
    // This reads the column after readAll has run into the end of the file, so it relies on that
    // last, unsuccessful readNextRow leaving the values of the final row in place.
    KivVariant v = back->columns[0]->getAsVariant_v();
    EXPECT_EQ(v.type(), c.out.type()) << static_cast<int>(c.type);
    if (c.out.type() == KV_Real) {
      // Exact equality is meant: the inputs either fit the field's precision or have their rounded
      // float as the expected value.
      EXPECT_EQ(v.toReal(), c.out.toReal()) << static_cast<int>(c.type);
    } else {
      EXPECT_EQ(v.toInt(), c.out.toInt()) << static_cast<int>(c.type);
    }
    EXPECT_EQ(back->columns[1]->value.i, 9);
  }
}

// Both rows have no text bytes, so only the presence bit tells them apart. An empty string must
// come back with hasValue set and a text that is not null.
TEST(ZdbColumns, EmptyStringIsPresentAndNullIsNot) {
  std::unique_ptr<TableEssence> t = tableOf({{"s", 2, RESS_VSTRING4, KV_Null}});
  std::string file = fileFrom(*t, {{KivVariant("")}, {KivVariant()}});
  FILE* f = fileOf(file);
  TableEssence back;
  ASSERT_TRUE(back.readHeader(f));
  KivString buffer;
  bool ok;
  ASSERT_TRUE(back.readNextRow(f, &ok, buffer));
  EXPECT_TRUE(back.columns[0]->hasValue);
  EXPECT_EQ(back.columns[0]->length, 0u);
  EXPECT_FALSE(back.columns[0]->text.isNull());
  ASSERT_TRUE(back.readNextRow(f, &ok, buffer));
  // The row before had a value, so this also shows that reading a row resets a column that is
  // absent in it.
  EXPECT_FALSE(back.columns[0]->hasValue);
  EXPECT_FALSE(back.readNextRow(f, &ok, buffer));
  EXPECT_TRUE(ok);
  std::fclose(f);
}

// Each value passes through the file in its binary form, and the type it comes back with is that
// of the column. The integer is 2 to the power of 40, so a path that kept only 32 bits would fail.
TEST(ZdbColumns, EncodedValues) {
  NumVector<int> iv;
  iv.append(3);
  iv.append(-4);
  struct Case {
    KivVariantType type;
    KivVariant value;
  } cases[] = {
      {KV_String, KivVariant("text")},
      {KV_Int, KivVariant(static_cast<int64_t>(1) << 40)},
      {KV_Real, KivVariant(2.75)},
      {KV_IVector, KivVariant(iv)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TableEssence> t = tableOf({{"o", 3, RESS_VSTRING4, c.type}});
    std::string file = fileFrom(*t, {{c.value}});
    FILE* f = fileOf(file);
    TableEssence back;
    bool ok;
    auto rows = readAll(back, f, &ok);
    std::fclose(f);
    ASSERT_EQ(rows.size(), 1u) << c.type;
    KivVariant v = back.columns[0]->getAsVariant_v();
    EXPECT_EQ(v.type(), c.type);
    // The type was compared on the line before, so equal texts are enough here, and one check
    // serves numbers, strings and vectors alike.
    EXPECT_STREQ(v.toString().c_str(), c.value.toString().c_str()) << c.type;
  }
  ColumnPack_Object o(KV_Int);
  // The constructor takes the encoding version from KivVariant for its type; nothing has to be set
  // before the column is used.
  EXPECT_EQ(o.binaryVersion, KivVariant::versionBinary_h(KV_Int, nullptr));
  // A value of another type is refused and not converted, so the column can't hold a type other
  // than its own.
  EXPECT_FALSE(o.setValue(KivVariant("not an integer")));
  // Bytes that do not decode, or leave bytes over, give a null value.
  o.text = KivString("\x01\x02", 2);
  EXPECT_TRUE(o.getAsVariant_v().isNull());
  ASSERT_TRUE(o.setValue(KivVariant(5)));
  o.text += KivString("z");
  EXPECT_TRUE(o.getAsVariant_v().isNull());
}

// The storage codes are 1 for signed integers, 2 for unsigned ones, 3 for floats, 4 for every
// string type listed and 0 for RESS_NULL. A plain ColumnPack on a string type has no variant type;
// the two derived classes supply one.
TEST(ZdbColumns, StorageAndVariantTypes) {
  struct Case {
    RESS_FIELD_TYPE type;
    int storage;
    KivVariantType variant;
  } cases[] = {
      {RESS_UINT1, 2, KV_Int},  {RESS_UINT8, 2, KV_Int},   {RESS_INT1, 1, KV_Int},
      {RESS_INT8, 1, KV_Int},   {RESS_FLOAT4, 3, KV_Real}, {RESS_FLOAT8, 3, KV_Real},
      {RESS_FSTRING1, 4, KV_Null}, {RESS_FSTRING8, 4, KV_Null}, {RESS_VSTRING1, 4, KV_Null},
      {RESS_VSTRING8, 4, KV_Null}, {RESS_NULL, 0, KV_Null},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnPack::memStrorageType(c.type), c.storage) << static_cast<int>(c.type);
    ColumnPack p(c.type);
    EXPECT_EQ(p.variantType(), c.variant) << static_cast<int>(c.type);
  }
  EXPECT_EQ(ColumnPack_String().variantType(), KV_String);
  EXPECT_EQ(ColumnPack_Object(KV_Map).variantType(), KV_Map);
  RawEssence raw;
  // Fixed-length string fields can't be added to a layout, and neither can a field without a
  // layout to add it to. All three calls must report this and leave raw as it was.
  EXPECT_FALSE(ColumnPack(RESS_FSTRING1).addTo(&raw, true));
  EXPECT_FALSE(ColumnPack(RESS_FSTRING8).addTo(&raw, true));
  EXPECT_FALSE(ColumnPack(RESS_INT4).addTo(nullptr, true));
  EXPECT_TRUE(ColumnPack(RESS_INT4).addTo(&raw, false));
  // Slot 0 shows two things: false as the second argument makes the field never null, and the
  // refused calls before it took no slot.
  EXPECT_TRUE(raw.notNull[0]);
}

// The whole of the first n characters must be a number for success. On failure hasValue is false,
// but value may already hold the part that was parsed: "12a" with n = 3 fails and leaves 12, while
// n = 2 succeeds with the same 12.
TEST(ZdbColumns, SetValueFromString) {
  struct Case {
    RESS_FIELD_TYPE type;
    const char* text;
    unsigned long n;
    bool ok;
    double value;  // what value holds afterwards
  } cases[] = {
      {RESS_INT4, "12a", 3, false, 12},
      {RESS_INT4, "12a", 2, true, 12},
      {RESS_INT4, "-5", 2, true, -5},
      {RESS_INT4, " 7", 2, true, 7},
      {RESS_INT4, "", 0, false, 0},
      {RESS_INT4, "123456", 3, true, 123},  // only the first n characters count
      {RESS_INT4, "12", 5, false, 12},      // n beyond the text
      {RESS_UINT4, "42", 2, true, 42},
      {RESS_UINT4, "-5", 2, false, 0},
      {RESS_FLOAT8, "2.5e3", 5, true, 2500},
      {RESS_FLOAT8, "2.5x", 4, false, 2.5},
      {RESS_FLOAT4, "0.25", 4, true, 0.25},
  };
  for (const Case& c : cases) {
    ColumnPack p(c.type);
    EXPECT_EQ(p.setValueFromString(c.n, c.text), c.ok) << c.text << " " << c.n;
    EXPECT_EQ(p.hasValue, c.ok) << c.text;
    // The value must be taken from the member that the storage selects, as in setCell.
    const double got = p.storage == 3 ? p.value.d : static_cast<double>(p.value.i);
    EXPECT_EQ(got, c.value) << c.text << " " << c.n;
  }
  ColumnPack p(RESS_INT4);
  p.value.i = 77;
  // A null text counts as success and leaves the stored value untouched, here 77.
  EXPECT_TRUE(p.setValueFromString(3, nullptr));
  EXPECT_EQ(p.value.i, 77);
  // A count far beyond the one character of text must be refused, not followed past its end.
  EXPECT_FALSE(p.setValueFromString(2147483647UL, "1"));
  EXPECT_FALSE(ColumnPack_String().setValueFromString(1, "1"));
}

// The stream holds an int2 at offset 0, an int4 at 2, a float4 at 6 and a float8 at 10; skip is
// the offset for each case. Integers are read directly only as int2 or int4 here: int8 and uint4
// are refused by both readers, even with enough bytes at hand.
TEST(ZdbColumns, DirectReaders) {
  OBinStream s;
  s.write2(static_cast<short>(-300));
  s.write4(-7);
  s.write4(1.25f);
  s.write8(-0.5);
  struct Case {
    RESS_FIELD_TYPE type;
    int skip;
    bool intOk;
    int intValue;
    bool doubleOk;
    double doubleValue;
  } cases[] = {
      {RESS_INT2, 0, true, -300, false, 0},  {RESS_INT4, 2, true, -7, false, 0},
      {RESS_FLOAT4, 6, false, 0, true, 1.25}, {RESS_FLOAT8, 10, false, 0, true, -0.5},
      {RESS_INT8, 0, false, 0, false, 0},    {RESS_UINT4, 2, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    ColumnPack p(c.type);
    IBinStream a(s.data(), s.length());
    a.skip(c.skip);
    int i = 0;
    EXPECT_EQ(p.readValueInt(a, &i), c.intOk) << static_cast<int>(c.type);
    if (c.intOk) {
      EXPECT_EQ(i, c.intValue);
    }
    // A second stream, because the integer reader may have moved the first one.
    IBinStream b(s.data(), s.length());
    b.skip(c.skip);
    double d = 0;
    EXPECT_EQ(p.readValueDouble(b, &d), c.doubleOk) << static_cast<int>(c.type);
    if (c.doubleOk) {
      EXPECT_EQ(d, c.doubleValue);
    }
    // The direct readers hand the value to the caller only and must not make the column look
    // filled.
    EXPECT_FALSE(p.hasValue);
  }
  ColumnPack_String str;
  str.length = 4;
  // Zeroed, so that the four bytes copied are followed by a terminator for the string comparison.
  char out[8] = {};
  IBinStream in("abcdef", 6);
  EXPECT_TRUE(str.readValueDirect(in, out));
  EXPECT_STREQ(out, "abcd");
  // The first call took four of the six bytes. Two remain where length asks for four, so the read
  // is refused.
  EXPECT_FALSE(str.readValueDirect(in, out));  // 2 left
  str.length = 2147483647UL;
  IBinStream big("abcdef", 6);
  // Neither the six bytes of input nor the eight of out could serve this length, so it has to be
  // checked before anything is copied.
  EXPECT_FALSE(str.readValueDirect(big, out));
}

// The extra header of a table with one numeric column, with its vectors
// and then the given bytes behind them; X covers everything.
std::string tableFile(int version, unsigned char kind, const std::string& behind, RESS_FIELD_TYPE type) {
  RawEssence raw;
  raw.addColumn(type, true);
  // The field layout goes first, then the length X in eight bytes, then the extra header. The
  // extra header is built in a stream of its own because X must be known before it.
  OBinStream s;
  raw.writeHeader(s);
  OBinStream extra;
  extra.write4(version);
  extra.write1(kind);
  KivString("c").writeBinary(&extra);
  extra.write4(0);
  // What follows the common part depends on the kind: two packed strings, here null, for a text
  // column, two 2-byte numbers for an encoded one, nothing more for other kinds. The first of the
  // two numbers is the object type.
  if (kind == 2) {
    extra.writePackedNull();
    extra.writePackedNull();
  } else if (kind == 3) {
    extra.write2(static_cast<unsigned short>(1));
    extra.write2(static_cast<unsigned short>(1));
  }
  for (int i = 0; i < 4; ++i) extra.writePackedNull();
  // X counts the bytes behind the vectors too: with "newer" it is 5 larger. This lets a reader
  // that knows only the vectors skip the rest and still find the first row.
  return bytesOf(s) + le8(static_cast<uint64_t>(extra.length() + behind.size())) + bytesOf(extra) + behind;
}

// Bytes added behind the vectors are accepted, while another version is refused outright. Text and
// encoded columns must lie on a RESS_VSTRING4 field, but a numeric kind on such a field is let
// through.
TEST(ZdbHeader, ExtraHeaderVersionsKindsAndNewerBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"plain", tableFile(1, 1, "", RESS_INT4), true},
      {"newer bytes behind the vectors", tableFile(1, 1, "newer", RESS_INT4), true},
      {"version 2", tableFile(2, 1, "", RESS_INT4), false},
      {"kind 4", tableFile(1, 4, "", RESS_INT4), false},
      {"kind 0", tableFile(1, 0, "", RESS_INT4), false},
      {"string column on int4", tableFile(1, 2, "", RESS_INT4), false},
      {"string column on vstring4", tableFile(1, 2, "", RESS_VSTRING4), true},
      {"string column on vstring2", tableFile(1, 2, "", RESS_VSTRING2), false},
      {"object column on vstring4", tableFile(1, 3, "", RESS_VSTRING4), true},
      {"object column on float8", tableFile(1, 3, "", RESS_FLOAT8), false},
      {"numeric column on vstring4", tableFile(1, 1, "", RESS_VSTRING4), true},
  };
  for (const Case& c : cases) {
    FILE* f = fileOf(c.bytes);
    TableEssence t;
    EXPECT_EQ(t.readHeader(f), c.ok) << c.what;
    if (!c.ok) {
      // Refused as a whole: no columns, and rows are not read with the layout.
      EXPECT_EQ(t.columns.size(), 0) << c.what;
      KivString buffer;
      bool ok = true;
      // begin succeeds even after a refused header, so it is no sign of a usable layout; the
      // refusal shows in readNextRow.
      EXPECT_TRUE(t.begin(f)) << c.what;
      EXPECT_FALSE(t.readNextRow(f, &ok, buffer)) << c.what;
    }
    if (c.ok) {
      // The file must stand behind all X bytes, including those the reader does not understand,
      // because the rows would start there.
      EXPECT_EQ(ftell(f), static_cast<long>(c.bytes.size())) << c.what;
    }
    std::fclose(f);
    TableEssence m;
    IBinStream s(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    // The same bytes through the reader for memory, which must accept and refuse exactly as the
    // one for files does.
    EXPECT_EQ(m.readHeader(s), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(s.bytesLeft(), 0) << c.what;
    }
  }
  // An extra header cut short, or X beyond the file.
  std::string whole = tableFile(1, 1, "", RESS_INT4);
  FILE* f = fileOf(whole.substr(0, whole.size() - 1));
  TableEssence t;
  EXPECT_FALSE(t.readHeader(f));
  std::fclose(f);
  // Object type above 30 is refused.
  std::string obj = tableFile(1, 3, "", RESS_VSTRING4);
  // The pattern is the object type 1 followed by the second number, also 1, each in two bytes. The
  // search starts at offset 20 so that similar bytes in the field layout at the front are not hit.
  const size_t typeAt = obj.find(std::string("\x01\x00\x01\x00", 4), 20);
  ASSERT_NE(typeAt, std::string::npos);
  // The low byte of the type comes first, so this one byte turns type 1 into 31.
  obj[typeAt] = 31;
  f = fileOf(obj);
  EXPECT_FALSE(t.readHeader(f));
  std::fclose(f);
}

TEST(ZdbHeader, TableVectorsKeptAndRowsFoundBehindThem) {
  std::unique_ptr<TableEssence> t = tableOf({{"a", 1, RESS_INT4, KV_Null}, {"b", 2, RESS_VSTRING4, KV_Null}});
  // The header texts belong to the text column's class, not to ColumnPack, hence the cast.
  static_cast<ColumnPack_String*>(t->columns[1].get())->headerText1 = KivString("h1");
  t->columns[0]->flags = ColumnPack::HiddenFlag;
  t->headerBits = KivBitSet(10, 1);
  t->headerInts.append(-1);
  t->headerInts.append(300);
  t->headerReals.append(0.5);
  t->headerStrings.append(KivString("s"));
  // A null string beside a real one: it must come back as null and not as an empty string.
  t->headerStrings.append(KivString());
  std::string file = fileFrom(*t, {{KivVariant(4), KivVariant("q")}});
  FILE* f = fileOf(file);
  TableEssence back;
  // A fresh table without a readHeader before it: createIndex reads the header itself, and the
  // checks below depend on that.
  ASSERT_TRUE(back.createIndex(f, nullptr));
  EXPECT_EQ(back.headerBits, KivBitSet(10, 1));
  ASSERT_EQ(back.headerInts.size(), 2);
  EXPECT_EQ(back.headerInts[1], 300);
  ASSERT_EQ(back.headerReals.size(), 1);
  EXPECT_EQ(back.headerReals[0], 0.5);
  ASSERT_EQ(back.headerStrings.size(), 2);
  EXPECT_STREQ(back.headerStrings[0].c_str(), "s");
  EXPECT_TRUE(back.headerStrings[1].isNull());
  EXPECT_EQ(back.columns[0]->flags, ColumnPack::HiddenFlag);
  const ColumnPack_String* s = static_cast<const ColumnPack_String*>(back.columns[1].get());
  EXPECT_STREQ(s->headerText1.c_str(), "h1");
  EXPECT_TRUE(s->headerText2.isNull());
  EXPECT_TRUE(back.isCompatibleWith(*t));
  ASSERT_EQ(back.index.count(), 1);
  // The record has to be selected with begin before readRecord can fetch it into index.record.
  ASSERT_TRUE(back.index.begin(0));
  ASSERT_TRUE(back.index.readRecord());
  IBinStream row(back.index.record);
  // Cleared first, so that the values checked below can only come from the row read next.
  back.clearRowData();
  ASSERT_TRUE(back.readRow(row));
  EXPECT_EQ(back.columns[0]->value.i, 4);
  EXPECT_STREQ(back.columns[1]->text.c_str(), "q");
  // Closed last, since the index reads its records from this file.
  std::fclose(f);
}

TEST(ZdbTable, NamesTypesAndCompatibility) {
  std::unique_ptr<TableEssence> t = tableOf({{"Name", 1, RESS_INT4, KV_Null},
                                             {"name", 2, RESS_VSTRING4, KV_Null},
                                             {"v", 3, RESS_VSTRING4, KV_RVector},
                                             {"w", 1, RESS_FLOAT8, KV_Null}});
  struct Case {
    KivString name;
    int column;
  } cases[] = {{KivString("Name"), 0}, {KivString("name"), 1}, {KivString("NAME"), -1}, {KivString(""), -1},
               {KivString(), -1},      {KivString("w"), 3}};
  // Names are compared with their case, so "Name" and "name" are two columns and "NAME" is none. A
  // null or empty name finds nothing as long as each column has a name.
  for (const Case& c : cases) EXPECT_EQ(t->findColumnByName(c.name), c.column) << c.name.c_str();
  t->columns[2]->name = KivString();
  // Once a column has a null name, a null search finds it, so callers can't treat null as "no
  // column".
  EXPECT_EQ(t->findColumnByName(KivString()), 2);
  EXPECT_EQ(t->findColumnByType(KV_RVector), 2);
  EXPECT_EQ(t->findColumnByType(KV_Real), 3);
  EXPECT_EQ(t->findColumnByType(KV_Int), 0);
  EXPECT_EQ(t->findColumnByType(KV_Image), -1);
  // A null column is ignored, and neither the columns nor the raw fields grow; an extra raw field
  // would shift every later column against its data.
  t->addColumn(nullptr, KivString("x"));
  EXPECT_EQ(t->columns.size(), 4);
  EXPECT_EQ(t->raw.types.size(), 4);

  // Same fields, but an object column where a string column was.
  std::unique_ptr<TableEssence> a = tableOf({{"s", 2, RESS_VSTRING4, KV_Null}});
  std::unique_ptr<TableEssence> b = tableOf({{"s", 3, RESS_VSTRING4, KV_String}});
  std::unique_ptr<TableEssence> c = tableOf({{"other name", 2, RESS_VSTRING4, KV_Null}});
  // Both tables have a single RESS_VSTRING4 field, so the raw layout alone would match; the kind
  // of the column decides. Names play no part, as the next check shows.
  EXPECT_FALSE(a->isCompatibleWith(*b));
  EXPECT_TRUE(a->isCompatibleWith(*c));
}

TEST(ZdbRows, NextRowAtTheEndAndOnDamage) {
  std::unique_ptr<TableEssence> t = tableOf({{"a", 1, RESS_INT4, KV_Null}, {"b", 2, RESS_VSTRING4, KV_Null}});
  const std::string head = fileFrom(*t, {});
  const std::string all = fileFrom(*t, {{KivVariant(1), KivVariant("one")}, {KivVariant(2), KivVariant("two")}});
  const std::string rows = all.substr(head.size());
  // Both texts have three letters, so the rows are equally long and half of the bytes is one row:
  // 12 framing bytes, 1 for presence, 4 for the text length, 4 for the number and 3 of text, 24 in
  // all. Texts of different lengths would put the damage in the wrong place.
  const size_t row1 = rows.size() / 2;
  // Fewer than 12 bytes behind the last row can't hold a frame and count as a clean end; 12 zero
  // bytes are a frame with a wrong signature and count as damage. In the case of a size one too
  // large, 13 replaces the true 12 and an extra byte fills the gap, so only the byte left over in
  // the row betrays it.
  struct Case {
    const char* what;
    std::string bytes;
    int rowsRead;
    bool ok;
  } cases[] = {
      {"whole", all, 2, true},
      {"5 bytes behind", all + "12345", 2, true},
      {"11 bytes behind", all + std::string(11, '\0'), 2, true},
      {"12 bytes behind", all + std::string(12, '\0'), 2, false},
      {"cut in the second body", all.substr(0, all.size() - 2), 1, false},
      {"second row signature damaged", head + rows.substr(0, row1) + "X" + rows.substr(row1 + 1), 1, false},
      {"size beyond 2^31", head + rows.substr(0, 4) + le8(2147483647ULL) + rows.substr(12), 0, false},
      {"size one too large", head + rows.substr(0, 4) + le8(row1 - 11) + rows.substr(12, row1 - 12) + "x" +
                                 rows.substr(row1), 0, false},
      {"no rows", head, 0, true},
  };
  for (const Case& c : cases) {
    FILE* f = fileOf(c.bytes);
    TableEssence back;
    bool ok = !c.ok;
    auto read = readAll(back, f, &ok);
    EXPECT_EQ(static_cast<int>(read.size()), c.rowsRead) << c.what;
    EXPECT_EQ(ok, c.ok) << c.what;
    std::fclose(f);
  }
}

TEST(ZdbRows, WriteRowRefusesAMissingNeverNullValue) {
  TableEssence t;
  // The column is appended and its field added by hand, because a field that is never null is
  // needed here and the columns made by addColumn accept nulls.
  t.columns.append(URefPointer<ColumnPack>(new ColumnPack(RESS_INT4)));
  t.columns[0]->addTo(&t.raw, false);
  OBinStream s;
  EXPECT_FALSE(t.writeRow(s));
  t.columns[0]->hasValue = true;
  EXPECT_TRUE(t.writeRow(s));
  // A layout without nullable fields has no presence byte: 12 framing bytes and 4 of data. The
  // total also shows that the refused writeRow before it left nothing in the stream.
  EXPECT_EQ(s.length(), 12 + 4);
  // A text column whose length runs past its source.
  std::unique_ptr<TableEssence> u = tableOf({{"s", 2, RESS_VSTRING4, KV_Null}});
  ColumnPack_String* c = static_cast<ColumnPack_String*>(u->columns[0].get());
  c->source = KivString("ab");
  // One more than the two characters of source; writing it would read past the text.
  c->length = 3;
  c->hasValue = true;
  OBinStream r;
  EXPECT_FALSE(u->writeRow(r));
}

// Ten rows numbered 1 to 10; hit is 1 in rows 2, 5, 7 and 9.
std::string tenRows(TableEssence& t) {
  std::vector<std::vector<KivVariant>> rows;
  for (int i = 1; i <= 10; ++i) {
    // Row i is bit i - 1 of a scan's result, so these hits give 0100101010.
    const bool hit = i == 2 || i == 5 || i == 7 || i == 9;
    rows.push_back({KivVariant(i), KivVariant(hit ? 1 : 0), KivVariant(hit ? "yes" : "no")});
  }
  return fileFrom(t, rows);
}

std::string bitsText(const KivBitSet& b) {
  // A null set means the scan failed, while an empty one is a valid answer of no rows; the tests
  // need to tell them apart.
  if (b.isNull()) return "null";
  std::string s;
  for (int i = 0; i < b.size(); ++i) s += b[i] ? '1' : '0';
  return s;
}

// The result ends with the row that reaches the limit: with 3 hits allowed, rows 2, 5 and 7 match
// and the set has 7 bits, not 10. A limit of -1 means no limit and covers all rows, as does a
// limit that is never reached. A limit of 0 or -2 gives an empty set.
TEST(ZdbSelect, HitLimitsAndDamage) {
  std::unique_ptr<TableEssence> t = tableOf(
      {{"row", 1, RESS_INT4, KV_Null}, {"hit", 1, RESS_UINT1, KV_Null}, {"word", 2, RESS_VSTRING4, KV_Null}});
  const std::string file = tenRows(*t);
  struct Case {
    const char* expression;
    int maxHits;
    std::string bits;
  } cases[] = {
      {"hit == 1", 3, "0100101"},
      {"hit == 1", -1, "0100101010"},
      {"hit == 1", 4, "010010101"},
      {"hit == 1", 100, "0100101010"},
      {"hit == 1", 0, ""},
      {"hit == 1", -2, ""},
      {"word == \"yes\" & row > 4", 2, "0000101"},
      {"row > 100", -1, "0000000000"},
      {"word == \"no\"", -1, "1011010101"},
  };
  for (const Case& c : cases) {
    FILE* f = fileOf(file);
    TableEssence back;
    ASSERT_TRUE(back.createIndex(f, nullptr));
    TessEval e(&back);
    ASSERT_TRUE(e.setExpression(c.expression)) << c.expression << e.errorText.c_str();
    EXPECT_EQ(bitsText(e.runSelectQuery(f, c.maxHits)), c.bits) << c.expression << " " << c.maxHits;
    std::fclose(f);
  }
  // A damaged row: null; no table or no columns: null.
  FILE* f = fileOf(file.substr(0, file.size() - 3));
  TableEssence back;
  // Only the header is read here and no index is made, so the scan must work without one.
  ASSERT_TRUE(back.readHeader(f));
  TessEval e(&back);
  ASSERT_TRUE(e.setExpression("hit == 1"));
  EXPECT_EQ(bitsText(e.runSelectQuery(f, -1)), "null");
  // With one hit allowed the scan stops at row 2 and never meets the damaged row 10, so it
  // succeeds. It also follows a failed scan of the same file, so each run has to return to the
  // first row by itself.
  EXPECT_EQ(bitsText(e.runSelectQuery(f, 1)), "01");
  std::fclose(f);
  TableEssence empty;
  TessEval none(&empty);
  // No file is needed, because a table without columns is refused before anything is read.
  EXPECT_EQ(bitsText(none.runSelectQuery(nullptr, -1)), "null");
  TessEval noTable(nullptr);
  EXPECT_EQ(bitsText(noTable.runSelectQuery(nullptr, -1)), "null");
}

// A name resolves to the index of its column, and that index is what funcI later takes to fetch
// the value. An unknown name, also one that differs only in case, gives -2 and leaves the type as
// it was.
TEST(ZdbSelect, NamesResolveToColumns) {
  std::unique_ptr<TableEssence> t = tableOf(
      {{"row", 1, RESS_INT4, KV_Null}, {"x", 1, RESS_FLOAT4, KV_Null}, {"word", 2, RESS_VSTRING4, KV_Null}});
  TessEval e(t.get());
  struct Case {
    const char* name;
    int id;
    KivVariantType type;
  } cases[] = {{"row", 0, KV_Int}, {"x", 1, KV_Real}, {"word", 2, KV_String}, {"Word", -2, KV_Null}};
  for (const Case& c : cases) {
    KivVariantType type = KV_Null;
    EXPECT_EQ(e.funcHash(KivString(c.name), 0, type), c.id) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  // Either sign of refusal will do: a false result or an error text.
  EXPECT_FALSE(e.setExpression("nosuchcolumn > 1") && e.errorText.isEmpty());
  t->columns[0]->value.i = 5;
  t->columns[0]->hasValue = true;
  // funcI reads the current content of the table's column, so the value set after the evaluator
  // was made is seen, and clearing hasValue turns the answer into null.
  EXPECT_EQ(e.funcI(0, KivVariantVector()).toInt(), 5);
  t->columns[0]->hasValue = false;
  EXPECT_TRUE(e.funcI(0, KivVariantVector()).isNull());
  // An index past the three columns gives null and must not reach into the column list.
  EXPECT_TRUE(e.funcI(7, KivVariantVector()).isNull());
}

}  // namespace zdb_test

namespace zdb_test {

// Every row of the file through readNextRow and the tree walk of eval ():
// the answers the scan must give.
std::string treeWalkBits(TableEssence& t, TessEval& e, FILE* f) {
  std::string bits;
  KivString buffer;
  bool ok = false;
  // The failure texts have 9 and 7 characters, so the caller's check for six bits rejects both.
  if (!t.readHeader(f)) return "no header";
  while (t.readNextRow(f, &ok, buffer)) bits += e.eval().toBool() ? '1' : '0';
  return ok ? bits : "damaged";
}

// Runs each filter twice over the same file, once with eval on every row and once with
// runSelectQuery, and wants the same bits. The cases cover constants on either side, reals against
// integer columns, nulls, joined conditions, and expressions that are not a plain comparison with
// a constant.
TEST(ZdbSelect, ComparisonsWithConstantsAnswerAsTheTreeWalk) {
  std::unique_ptr<TableEssence> t = tableOf({{"i", 1, RESS_INT4, KV_Null},
                                             {"u", 1, RESS_UINT8, KV_Null},
                                             {"f", 1, RESS_FLOAT4, KV_Null},
                                             {"d", 1, RESS_FLOAT8, KV_Null},
                                             {"s", 2, RESS_VSTRING4, KV_Null},
                                             {"n", 1, RESS_INT1, KV_Null}});
  const KivVariant null;
  // Each column except u has a null somewhere, and the values sit on the edges of the filters: -3
  // for "i > -3", -0.0 for "d == 0" and an empty text for "s != \"\"". The 0.1 in f is rounded to
  // a float, so "f == 0.1" matches no row while "d == 0.1" matches the first.
  const std::string file =
      fileFrom(*t, {{KivVariant(-3), KivVariant(0), KivVariant(0.1), KivVariant(0.1), KivVariant("abc"), KivVariant(-128)},
                    {null, KivVariant(7), null, KivVariant(-2.5), null, null},
                    {KivVariant(0), KivVariant(static_cast<int64_t>(-1)), KivVariant(2.0), KivVariant(-0.0),
                     KivVariant("b"), KivVariant(127)},
                    {KivVariant(5), KivVariant(3), KivVariant(-1.5), KivVariant(5.0), KivVariant(""), KivVariant(0)},
                    {KivVariant(899), KivVariant(1), KivVariant(899.25), KivVariant(899.25), KivVariant("row9"),
                     KivVariant(-1)},
                    {KivVariant(-1000000), KivVariant(2), KivVariant(1e30), null, KivVariant("Zed"), KivVariant(1)}});
  // Expected bits where the answer is plain; empty: the tree walk's answer.
  struct Case {
    const char* expression;
    const char* bits;
  } cases[] = {
      {"i > -3", ""},
      {"i >= -3", ""},
      {"-3 < i", ""},
      {"i == 0", ""},
      {"i != 0", ""},
      {"i < 1.5", ""},
      {"1.5 > i", ""},
      {"i <= 899.0", ""},
      {"i > -(3)", ""},
      {"f == 0.1", "000000"},
      {"d == 0.1", "100000"},
      {"f < 0.1", ""},
      {"f > 0.1", ""},
      {"f == -1.5", "000100"},
      {"f > 899", ""},
      {"899 < f", ""},
      {"d >= 899.25", ""},
      {"899.25 == d", "000010"},
      {"0.5 > d", ""},
      {"-2.5 >= d", ""},
      {"3 < d", ""},
      {"4 > i", ""},
      {"d == 0", ""},
      {"d < 0", ""},
      {"u > 0", ""},
      {"u == -1", "001000"},
      {"n < 0", ""},
      {"n == -128", "100000"},
      {"s == \"abc\"", "100000"},
      {"s != \"\"", ""},
      {"s < \"b\"", ""},
      {"s >= \"b\"", ""},
      {"s > \"Z\"", ""},
      {"\"row9\" == s", "000010"},
      {"s == 5", ""},
      {"i > 0 & d > 0", "000110"},
      {"i < 0 | s == \"Zed\"", ""},
      {"(i > 0 | f < 0) & s != \"abc\"", ""},
      {"i > 0 & d > 0 & s == \"row9\" | n == 1", "000011"},
      {"i == i", ""},
      {"i + 1 > 0", ""},
      {"!(i > 0)", ""},
      {"s ~~ \"o\"", ""},
      {"d", ""},
  };
  for (const Case& c : cases) {
    FILE* f = fileOf(file);
    TableEssence walked;
    TessEval walk(&walked);
    // The header comes before the expression, because the names in the filter are looked up among
    // the table's columns.
    ASSERT_TRUE(walked.readHeader(f));
    ASSERT_TRUE(walk.setExpression(c.expression)) << c.expression << walk.errorText.c_str();
    const std::string expected = treeWalkBits(walked, walk, f);
    ASSERT_EQ(expected.size(), 6u) << c.expression << ": " << expected;
    // A fixed answer guards against a mistake that both ways of evaluating share and that
    // comparing them could not show.
    if (*c.bits) {
      EXPECT_EQ(expected, c.bits) << c.expression;
    }
    // A table and evaluator of its own, so that no row or state left by the tree walk can help the
    // scan.
    TableEssence scanned;
    ASSERT_TRUE(scanned.createIndex(f, nullptr));
    TessEval scan(&scanned);
    ASSERT_TRUE(scan.setExpression(c.expression));
    EXPECT_EQ(bitsText(scan.runSelectQuery(f, -1)), expected) << c.expression;
    std::fclose(f);
  }
}

// The scan decodes only the columns the filter names, yet a damaged field
// of any other column fails the scan as the tree walk's reader fails.
TEST(ZdbSelect, DamageInColumnsTheFilterDoesNotName) {
  std::unique_ptr<TableEssence> t =
      tableOf({{"a", 1, RESS_INT4, KV_Null}, {"s", 2, RESS_VSTRING4, KV_Null}, {"b", 1, RESS_FLOAT8, KV_Null}});
  OBinStream head;
  ASSERT_TRUE(t->writeHeader(head));
  const std::string header = bytesOf(head);
  const std::string rows = fileFrom(*t, {{KivVariant(1), KivVariant("xy"), KivVariant(2.5)},
                                         {KivVariant(2), KivVariant("z"), KivVariant(3.5)}})
                               .substr(header.size());
  // Row 1: frame 12, presence byte 1, string length 4, then 4 + 2 + 8 bytes.
  const size_t lengthAt = 12 + 1;
  std::string longer = rows, shorter = rows, grown = rows;
  longer[lengthAt] = 9;   // the string runs past the row
  shorter[lengthAt] = 1;  // a byte of the row is left over
  // Byte 4 is the low byte of the size, which follows the four signature bytes. It goes from 19 to
  // 20, one byte into the second row.
  grown[4] = static_cast<char>(grown[4] + 1);  // the size takes a byte of the next frame
  // Damage makes the whole result null, even when good rows came before it. The last case is no
  // damage: 61 / 2 + 5 = 35 bytes keep row 1 and only 4 bytes of the next frame, too few for a
  // frame, so the scan ends cleanly with one bit.
  struct Case {
    const char* what;
    std::string rows;
    const char* filter;
    const char* bits;
  } cases[] = {
      {"whole", rows, "a > 1", "01"},
      {"whole, the string named", rows, "s == \"z\"", "01"},
      {"string past its row", longer, "a > 1", "null"},
      {"string short of its row", shorter, "b > 1", "null"},
      {"row size too large", grown, "a > 1", "null"},
      {"cut in the last row", rows.substr(0, rows.size() - 1), "a > 0", "null"},
      {"cut in the last frame", rows.substr(0, rows.size() / 2 + 5), "a > 0", "1"},
  };
  for (const Case& c : cases) {
    FILE* f = fileOf(header + c.rows);
    TableEssence walked;
    TessEval walk(&walked);
    ASSERT_TRUE(walked.readHeader(f));
    ASSERT_TRUE(walk.setExpression(c.filter));
    const std::string expected = treeWalkBits(walked, walk, f);
    TableEssence scanned;
    ASSERT_TRUE(scanned.readHeader(f));
    TessEval scan(&scanned);
    ASSERT_TRUE(scan.setExpression(c.filter));
    EXPECT_EQ(bitsText(scan.runSelectQuery(f, -1)), c.bits) << c.what;
    // The tree walk reports damage as a word and the scan as a null set, so the one is mapped to
    // the other before both are held against the same expected bits.
    EXPECT_EQ(expected == "damaged" ? std::string("null") : expected, c.bits) << c.what;
    std::fclose(f);
  }
}

}  // namespace zdb_test
