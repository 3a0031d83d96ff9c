// Tests of KivTable: structure and rows, type widening, the CSV readers and
// writer, and the binary record with hostile counts and every truncation.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "base/eval/kivtable.h"
#include "base/io/kivfd.h"
#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "tests/base/values/testvalues.h"

namespace kivtable_test {

using testvalues::str;

// A cell as text: null for Null, else its display text.
std::string cellText(const KivVariant& v) { return v.isNull() ? "null" : str(v.toString()); }

// "name:Type ..." then one "|cell,cell" per row.
std::string dump(const KivTable& t) {
  std::string out;
  for (int k = 0; k < t.columnCount(); ++k) {
    if (k) out += " ";
    out += (k < t.names.size() ? str(t.names[k]) : "?") + ":" +
           str(KivVariant::typeName(t.columnType(k)));
  }
  for (int r = 0; r < t.rowCount(); ++r) {
    out += "|";
    for (int k = 0; k < t.columnCount(); ++k) out += (k ? "," : "") + cellText(t.cell(r, k));
  }
  return out;
}

KivTable fromCsv(const char* text, TableReadHeaderMode mode, char comment = 0,
                 const char* separators = ",",
                 const GVector<KivVariantType>& types = GVector<KivVariantType>()) {
  KivTable t;
  StringKivIn in{KivString(text)};
  t.readFromCsvInput(in, KivString(separators), mode, comment, types);
  return t;
}

// A table Mass (Real), Name (String), n (Int) of two rows.
KivTable sample() {
  KivTable t;
  GVector<KivVariantType> types(3);
  types.r(0) = KV_Real;
  types.r(1) = KV_String;
  types.r(2) = KV_Int;
  t.setColumns(testvalues::stringVector({"Mass", "Name", "n"}), types);
  t.appendRow(testvalues::variantVector({KivVariant(2.5), KivVariant("a,b"), KivVariant(7)}),
              NumVector<int>());
  t.appendRow(testvalues::variantVector({KivVariant(300.25), KivVariant("x"), KivVariant(-1)}),
              NumVector<int>());
  return t;
}

KivString binaryOf(const KivTable& t) {
  OBinStream out;
  EXPECT_TRUE(t.writeBinary(&out));
  return KivString(out.data(), out.length());
}

TEST(KivTableCsv, InputCases) {
  struct Case {
    const char* text;
    TableReadHeaderMode mode;
    char comment;
    const char* separators;
    const char* expected;
  } cases[] = {
      {"a,b\n1,x\n2,2.5\n", TableHeaderNames, 0, ",", "a:Int b:String|1,x|2,2.5"},
      // Widening in order: Int, then Real, then String.
      {"v\n1\n2\n2.5\n", TableHeaderNames, 0, ",", "v:Real|1|2|2.5"},
      {"v\n1\n2\n2.5\nx\n", TableHeaderNames, 0, ",", "v:String|1.|2.|2.5|x"},
      // An empty cell makes a number column a text column.
      {"v,w\n1,a\n,b\n", TableHeaderNames, 0, ",", "v:String w:String|1,a|,b"},
      {"v,w\n1.5,a\n,b\n", TableHeaderNames, 0, ",", "v:String w:String|1.5,a|,b"},
      {"v,w\n,a\n1,b\n", TableHeaderNames, 0, ",", "v:String w:String|,a|1,b"},
      // A first cell that is empty starts its column as String; a line
      // ending in a separator has no empty last field, so its missing cell
      // is null and leaves the column's type to the cells after it.
      {"a,b,c\n1,x,\"\"\n2,2.5,3\n2.5,y,4\n", TableHeaderNames, 0, ",",
       "a:Real b:String c:String|1,x,|2,2.5,3|2.5,y,4"},
      {"a,b,c\n1,,x\n2,2.5,3\n", TableHeaderNames, 0, ",", "a:Int b:String c:String|1,,x|2,2.5,3"},
      {"a,b,c\n1,x,\n2,2.5,3\n2.5,y,4\n", TableHeaderNames, 0, ",",
       "a:Real b:String c:Int|1,x,0|2,2.5,3|2.5,y,4"},
      // The header line as data: standard names, texts in every column.
      {"a,b\n1,2\n", TableHeaderAsData, 0, ",", "A:String B:String|a,b|1,2"},
      // Ragged lines: missing cells are null, extra ones add named columns.
      {"a,b\n1\n3,4,5\n", TableHeaderNames, 0, ",", "a:Int b:Int C:Int|1,0,0|3,4,5"},
      {"a\n1,x\n", TableHeaderNames, 0, ",", "a:Int B:String|1,x"},
      // Comment lines: skipped as data, never as the header.
      {"#x\n1\n#y\n2\n", TableHeaderAsData, '#', ",", "A:Int|1|2"},
      {"#h\n1\n#c\n2\n", TableHeaderNames, '#', ",", "#h:Int|1|2"},
      {"#x\n1\n", TableHeaderAsData, 0, ",", "A:String|#x|1"},
      // Quoting: separators and line ends inside quotes, doubled quotes.
      {"a;b\n\"x;y\";2\n", TableHeaderNames, 0, ";", "a:String b:Int|x;y,2"},
      {"a,b\n\"one\ntwo\",\"say \"\"hi\"\"\"\n", TableHeaderNames, 0, ",",
       "a:String b:String|one\ntwo,say \"hi\""},
      // Any character of the separators separates.
      {"a;b,c\n1,2;3\n", TableHeaderNames, 0, ";,", "a:Int b:Int c:Int|1,2,3"},
      // Empty lines are skipped; carriage returns end lines too.
      {"a\r\n\r\n1\r\n\n2", TableHeaderNames, 0, ",", "a:Int|1|2"},
      // An unclosed quote runs to the end of the input; its field is lost.
      {"a,b\n1,\"open\n2,3\n", TableHeaderNames, 0, ",", "a:Int b:Null|1,null"},
      {"", TableHeaderNames, 0, ",", ""},
      {"a,b\n", TableHeaderNames, 0, ",", "a:Null b:Null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KivTable t = fromCsv(c.text, c.mode, c.comment, c.separators);
    EXPECT_TRUE(t.isCorrect());
    EXPECT_EQ(dump(t), c.expected);
  }
}

TEST(KivTableCsv, TwentyEighthColumnIsAB) {
  std::string line;
  for (int i = 1; i <= 28; ++i) line += (i > 1 ? "," : "") + std::to_string(i);
  KivTable t = fromCsv(line.c_str(), TableHeaderAsData);
  ASSERT_EQ(t.columnCount(), 28);
  EXPECT_EQ(str(t.names[25]), "Z");
  EXPECT_EQ(str(t.names[27]), "AB");
  KivTable named = fromCsv(("a\n" + line).c_str(), TableHeaderNames);
  ASSERT_EQ(named.columnCount(), 28);
  EXPECT_EQ(str(named.names[0]), "a");
  EXPECT_EQ(str(named.names[27]), "AB");
}

TEST(KivTableCsv, StringReaderIsModeOneWithoutComments) {
  KivTable t;
  t.readFromCsvInputString(KivString("#a,b\n#1,2\n"), KivString(","), TableHeaderNames,
                           GVector<KivVariantType>());
  EXPECT_EQ(dump(t), "#a:String b:Int|#1,2");
}

// The old content stays until the new table is complete, and goes then.
TEST(KivTableCsv, ReadingReplacesTheTable) {
  KivTable t = sample();
  t.readFromCsvInputString(KivString("z\n1\n"), KivString(","), TableHeaderNames,
                           GVector<KivVariantType>());
  EXPECT_EQ(dump(t), "z:Int|1");
  t.readFromCsvInputString(KivString(""), KivString(","), TableHeaderNames,
                           GVector<KivVariantType>());
  EXPECT_TRUE(t.names.isNull());
  EXPECT_EQ(t.columnCount(), 0);
  EXPECT_EQ(t.rowCount(), 0);
}

TEST(KivTableCsv, HexCellsBecomeValuesOnlyWhereTheTypeListAsksForThem) {
  KivImage image;
  image.setImage(ImageTypePng, 4, 3, KivString("pngbytes"));
  OBinStream bin;
  ASSERT_TRUE(KivVariant(image).writeBinary(&bin));
  std::string hex = str(KivString(bin.data(), bin.length()).toHex());
  std::string text = "name,picture\nx," + hex + "\n";
  GVector<KivVariantType> asImage(2);
  asImage.r(0) = KV_String;
  asImage.r(1) = KV_Image;
  KivTable t = fromCsv(text.c_str(), TableHeaderNames, 0, ",", asImage);
  ASSERT_EQ(t.columnType(1), KV_Image);
  KivImage back;
  ASSERT_TRUE(t.cell(0, 1).copyTo(back));
  EXPECT_EQ(back.intFields[KivImage::WidthSlot], 4);
  GVector<KivVariantType> asString(2);
  asString.r(0) = KV_String;
  asString.r(1) = KV_String;
  KivTable s = fromCsv(text.c_str(), TableHeaderNames, 0, ",", asString);
  EXPECT_EQ(s.columnType(1), KV_String);
  EXPECT_EQ(str(s.cell(0, 1).toString()), hex);
  // Without a type list nothing is decoded: digits stay numbers or text.
  KivTable plain = fromCsv(text.c_str(), TableHeaderNames);
  EXPECT_EQ(plain.columnType(1), KV_String);
  // A String type keeps a number-looking cell as text.
  KivTable digits = fromCsv("n,v\n12,1\n", TableHeaderNames, 0, ",", asString);
  EXPECT_EQ(dump(digits), "n:String v:String|12,1");
}

// Random bytes in a hex cell reach the variant reader: whatever they hold,
// the table stays consistent.
TEST(KivTableCsv, RandomBytesInHexCells) {
  std::mt19937 rng(43);
  GVector<KivVariantType> types(1);
  types.r(0) = KV_Image;
  for (int round = 0; round < 300; ++round) {
    std::string bytes(1 + rng() % 40, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    if (round % 3 == 0) bytes[0] = static_cast<char>(0xF0);  // class 0xF: a type byte follows
    KivString hex = KivString(bytes.data(), static_cast<int>(bytes.size())).toHex();
    KivTable t;
    t.readFromCsvInputString(KivString("c\n") + hex + "\n" + hex + "\n", KivString(","),
                             TableHeaderNames, types);
    EXPECT_TRUE(t.isCorrect());
    EXPECT_EQ(t.rowCount(), 2);
  }
}

TEST(KivTableCsv, FileReaderTakesEveryRecordAsData) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::string text = "name,value\n";
  for (int i = 0; i < 1017; ++i) text += "n" + std::to_string(i) + "," + std::to_string(i) + "\n";
  std::fwrite(text.data(), 1, text.size(), f);
  KivTable t;
  t.readFromCsvFile(',', f, TableHeaderNames, nullptr);
  EXPECT_EQ(t.rowCount(), 1018);
  ASSERT_EQ(t.columnCount(), 2);
  EXPECT_EQ(str(t.names[0]), "A");
  EXPECT_EQ(str(t.names[1]), "B");
  EXPECT_EQ(cellText(t.cell(0, 0)), "name");
  EXPECT_EQ(cellText(t.cell(1017, 1)), "1016");
  EXPECT_EQ(t.columnType(1), KV_String);  // the header cell came first
  EXPECT_TRUE(t.isCorrect());
  std::fclose(f);
}

TEST(KivTableCsv, FileReaderKeepsQuotedLineEndsInTheirRecord) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const char text[] = "1,\"two\nlines\"\r\n\"a\nb\",3\n4";
  std::fwrite(text, 1, sizeof text - 1, f);
  KivTable t;
  t.readFromCsvFile(',', f, TableHeaderAsData, nullptr);
  EXPECT_EQ(dump(t), "A:String B:String|1,two\nlines|a\nb,3|4,");
  std::fclose(f);
  KivTable none = sample();
  none.readFromCsvFile(',', nullptr, TableHeaderAsData, nullptr);
  EXPECT_EQ(dump(none), "");
  EXPECT_TRUE(none.names.isNull());
}

TEST(KivTableCsv, Writing) {
  KivTable t = sample();
  KivString out("old\n");
  ASSERT_TRUE(t.writeAsCsvTo(out, ',', 1));
  EXPECT_EQ(str(out), "old\nMass,Name,n\n2.5,\"a,b\",7\n300.25,x,-1\n");
  KivString dotted;
  ASSERT_TRUE(t.writeAsCsvTo(dotted, '.', 0));
  EXPECT_EQ(str(dotted), "\"2.5\".a,b.7\n\"300.25\".x.-1\n");
  KivString twice;
  t.writeAsCsvTo(twice, ';', 0);
  t.writeAsCsvTo(twice, ';', 0);
  EXPECT_EQ(str(twice), "2.5;a,b;7\n300.25;x;-1\n2.5;a,b;7\n300.25;x;-1\n");
  KivTable unnamed;
  unnamed.extendColumnNumber(1);
  KivString kept("x");
  EXPECT_FALSE(unnamed.writeAsCsvTo(kept, ',', 1));
  EXPECT_EQ(str(kept), "x");
  EXPECT_TRUE(unnamed.writeAsCsvTo(kept, ',', 0));
}

TEST(KivTableCsv, WrittenTextReadsBack) {
  KivTable t = sample();
  KivString text;
  ASSERT_TRUE(t.writeAsCsvTo(text, ',', 1));
  KivTable back;
  back.readFromCsvInputString(text, KivString(","), TableHeaderNames, GVector<KivVariantType>());
  EXPECT_EQ(dump(back), dump(t));
}

TEST(KivTableStructure, ColumnsAndNames) {
  KivTable t;
  t.resizeEmptyTable(2);
  GVector<KivVariantType> mismatched(1);
  mismatched.r(0) = KV_Int;
  t.setColumns(testvalues::stringVector({"a", "b"}), mismatched);
  EXPECT_EQ(t.columnCount(), 0);
  t.setColumns(testvalues::stringVector({"a", "b"}), GVector<KivVariantType>());
  EXPECT_EQ(dump(t), "a:Null b:Null|null,null|null,null");
  t.addColumn(KivString("r"), KV_Real);
  t.addColumn(KivString("s"), KV_String);
  EXPECT_EQ(t.columnType(2), KV_Real);
  EXPECT_TRUE(t.isCorrect());
  EXPECT_EQ(t.findColumnByName(KivString("R"), CaseInsensitive), 2);
  EXPECT_EQ(t.findColumnByName(KivString("R"), ExactBytes), -1);
  t.extendColumnNumber(6);
  EXPECT_EQ(t.names.size(), 4);
  t.generateMissingColumnNames();
  EXPECT_EQ(str(t.names.join(",")), "a,b,r,s,E,F");
  t.generateColumnNames(3);
  EXPECT_EQ(str(t.names.join(",")), "A,B,C");
  t.generateColumnNames(703);
  EXPECT_EQ(str(t.names[702]), "AAA");
  EXPECT_EQ(t.columnVariants().size(), 6);
}

TEST(KivTableRows, AppendSetAndGrow) {
  KivTable t = sample();
  NumVector<int> map(2);
  map.r(0) = 2;
  map.r(1) = 0;
  EXPECT_EQ(t.appendRow(testvalues::variantVector({KivVariant(5), KivVariant(1.5)}), map), 2);
  EXPECT_EQ(cellText(t.cell(2, 0)), "1.5");
  EXPECT_EQ(cellText(t.cell(2, 1)), "");
  EXPECT_EQ(cellText(t.cell(2, 2)), "5");
  // Refusals leave the table as it was.
  std::string before = dump(t);
  NumVector<int> outside(2);
  outside.r(0) = 3;
  outside.r(1) = 0;
  EXPECT_EQ(t.appendRow(testvalues::variantVector({KivVariant(1), KivVariant(2)}), outside), -1);
  NumVector<int> longer(3, 0);
  EXPECT_EQ(t.appendRow(testvalues::variantVector({KivVariant(1), KivVariant(2)}), longer), -1);
  NumVector<int> negative(1, -1);
  EXPECT_EQ(t.appendRow(testvalues::variantVector({KivVariant(1)}), negative), -1);
  EXPECT_EQ(t.appendRow(testvalues::variantVector({KivVariant(1)}), NumVector<int>()), -1);
  EXPECT_EQ(dump(t), before);
  // appendRow keeps the column types.
  t.appendRow(testvalues::variantVector({KivVariant("9"), KivVariant(4), KivVariant(2.75)}),
              NumVector<int>());
  EXPECT_EQ(t.columnType(0), KV_Real);
  EXPECT_EQ(t.columnType(2), KV_Int);
  t.setRow(0, testvalues::variantVector({KivVariant(1.0), KivVariant("y"), KivVariant(3)}));
  EXPECT_EQ(cellText(t.cell(0, 1)), "y");
  t.setRow(9, testvalues::variantVector({KivVariant(1.0), KivVariant("z"), KivVariant(3)}));
  t.setRow(0, testvalues::variantVector({KivVariant(1.0)}));
  EXPECT_EQ(t.rowCount(), 4);
  t.growToSize(6);
  EXPECT_EQ(t.rowCount(), 6);
  EXPECT_TRUE(t.isCorrect());
  t.growToSize(2);
  EXPECT_EQ(t.rowCount(), 6);
}

// An Int column that takes a value beyond 32 bits keeps it whole when
// asked, with or without a map, and keeps its earlier values; values within
// 32 bits leave the column an Int column, and other column types are left
// as they are. Not asked, the column stays an Int column and holds the
// nearest 32-bit value, never a wrapped one.
TEST(KivTableRows, AppendKeepsIntegersBeyond32Bits) {
  struct Case {
    int column;  // 0 Mass (Real), 2 n (Int); -1 an untyped column
    bool map;
    bool wide;  // the column may widen
    int64_t value;
    KivVariantType typeAfter;  // KV_Null: no longer an Int column
    int64_t stored;            // the value read back
  } cases[] = {
      {2, false, true, 5000000000LL, KV_Null, 5000000000LL},
      {2, true, true, -5000000000LL, KV_Null, -5000000000LL},
      {2, false, true, 2147483647LL, KV_Int, 2147483647LL},
      {2, true, true, -2147483648LL, KV_Int, -2147483648LL},
      {-1, false, true, 4294967296LL, KV_Null, 4294967296LL},
      {0, false, true, 5000000000LL, KV_Real, 5000000000LL},
      {2, false, false, 5000000000LL, KV_Int, 2147483647LL},
      {2, true, false, -5000000000LL, KV_Int, -2147483648LL},
      {2, false, false, 2147483647LL, KV_Int, 2147483647LL},
      {0, true, false, 5000000000LL, KV_Real, 5000000000LL},
  };
  for (const Case& c : cases) {
    KivTable t = sample();
    int column = c.column;
    if (column < 0) {
      t = KivTable();
      t.setColumns(testvalues::stringVector({"u"}), GVector<KivVariantType>());
      t.appendRow(testvalues::variantVector({KivVariant()}), NumVector<int>());
      t.appendRow(testvalues::variantVector({KivVariant()}), NumVector<int>());
      column = 0;
    }
    // The value in the column, the first row's values elsewhere.
    NumVector<int> map = c.map ? NumVector<int>(1, column) : NumVector<int>();
    auto rowWith = [&](int64_t v) {
      if (c.map) return testvalues::variantVector({KivVariant(v)});
      KivVariantVector row(t.columnCount());
      for (int k = 0; k < t.columnCount(); ++k) row.r(k) = k == column ? KivVariant(v) : t.cell(0, k);
      return row;
    };
    ASSERT_EQ(t.appendRow(rowWith(c.value), map, c.wide), 2) << c.value;
    ASSERT_EQ(t.appendRow(rowWith(3), map, c.wide), 3) << c.value;
    EXPECT_EQ(t.cell(2, column).toInt(), c.stored) << c.value;
    EXPECT_EQ(t.cell(3, column).toInt(), 3) << c.value;
    if (c.typeAfter == KV_Null) {
      EXPECT_NE(t.columnType(column), KV_Int) << c.value;
    } else {
      EXPECT_EQ(t.columnType(column), c.typeAfter) << c.value;
    }
    // The rows before and after keep their values.
    const std::string before = c.column < 0 ? "null,null" : c.column == 2 ? "7,-1" : "2.5,300.25";
    EXPECT_EQ(cellText(t.cell(0, column)) + "," + cellText(t.cell(1, column)), before) << c.value;
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_TRUE(t.isCorrect());
  }
}

// Copies share their members until one side writes.
TEST(KivTableRows, CopiesAreIndependent) {
  KivTable t = sample();
  KivTable copy = t;
  copy.appendRow(testvalues::variantVector({KivVariant(1.0), KivVariant("z"), KivVariant(0)}),
                 NumVector<int>());
  copy.setRow(0, testvalues::variantVector({KivVariant(9.0), KivVariant("q"), KivVariant(9)}));
  copy.names.r(0) = KivString("Other");
  copy.rows.r(1).flags = 5;
  EXPECT_EQ(dump(t), dump(sample()));
  EXPECT_EQ(t.rows[1].flags, 0);
  EXPECT_EQ(dump(copy), "Other:Real Name:String n:Int|9,q,9|300.25,x,-1|1,z,0");
}

TEST(KivTableRows, ValuesWidenColumnTypes) {
  KivTable t;
  t.extendColumnNumber(3);
  t.resizeSetRowGuessTypes(0, testvalues::variantVector({KivVariant(1), KivVariant(), KivVariant(4)}));
  t.resizeSetRowGuessTypes(1, testvalues::variantVector({KivVariant(2.5), KivVariant(3)}));
  EXPECT_EQ(t.columnType(0), KV_Real);
  EXPECT_EQ(t.columnType(1), KV_Int);
  EXPECT_EQ(t.columnType(2), KV_Int);
  t.resizeSetRowGuessTypes(2, testvalues::variantVector({KivVariant(7), KivVariant("w"), KivVariant(true)}));
  EXPECT_EQ(dump(t), "?:Real ?:String ?:String|1,0,4|2.5,3,0|7,w,1");
  // A type no column can hold (a map) widens the column to String
  // instead of losing it.
  KivTable m;
  m.extendColumnNumber(1);
  m.resizeSetRowGuessTypes(0, testvalues::variantVector({testvalues::map({{"k", KivVariant(1)}})}));
  EXPECT_EQ(m.columnType(0), KV_String);
  EXPECT_TRUE(m.isCorrect());
  // More values than columns: nothing at all.
  t.resizeSetRowGuessTypes(3, testvalues::variantVector({KivVariant(1), KivVariant(1), KivVariant(1),
                                                         KivVariant(1)}));
  EXPECT_EQ(t.rowCount(), 3);
  KivStringVector four = testvalues::stringVector({"1", "2", "3", "4"});
  t.resizeSetRowGuessTypes(3, four, GVector<KivVariantType>());
  EXPECT_EQ(t.rowCount(), 3);
}

TEST(KivTableBinary, RoundTrip) {
  KivTable t = sample();
  t.columns.r(1).attribute = -77;
  t.rows.r(1).flags = 0xBEEF;
  KivString bytes = binaryOf(t);
  IBinStream head(bytes);
  long size = 0;
  int version = -1;
  ASSERT_TRUE(head.read8(size));
  ASSERT_TRUE(head.read4(version));
  EXPECT_EQ(size, bytes.length() - 8);
  EXPECT_EQ(version, 0);
  IBinStream in(bytes);
  KivTable back;
  ASSERT_TRUE(back.readBinary(&in));
  EXPECT_EQ(in.bytesLeft(), 0);
  EXPECT_EQ(dump(back), dump(t));
  EXPECT_EQ(back.columnType(0), KV_Real);
  EXPECT_EQ(back.columns[1].attribute, -77);
  EXPECT_EQ(back.rows[1].flags, 0xBEEF);
  KivTable empty;
  KivTable emptyBack = sample();
  KivString e = binaryOf(empty);
  IBinStream ein(e);
  ASSERT_TRUE(emptyBack.readBinary(&ein));
  EXPECT_TRUE(emptyBack.names.isNull());
  EXPECT_EQ(emptyBack.columnCount(), 0);
}

// A record may hold more than this reader knows: its size decides where
// the next record starts. A size past the stream, or short of what the
// fields took, fails.
TEST(KivTableBinary, SizeField) {
  KivTable t = sample();
  KivString bytes = binaryOf(t);
  KivString longer = bytes + KivString("XYZ") + "next";
  OBinStream patched;
  patched.writeBytes(longer.length(), longer.data());
  patched.modify8(0, static_cast<unsigned long>(bytes.length() - 8 + 3));
  KivString p(patched.data(), patched.length());
  IBinStream in(p);
  KivTable back;
  ASSERT_TRUE(back.readBinary(&in));
  EXPECT_EQ(in.position(), bytes.length() + 3);
  for (unsigned long bad : {static_cast<unsigned long>(p.length()), 5UL, ~0UL}) {
    OBinStream b;
    b.writeBytes(p.length(), p.data());
    b.modify8(0, bad);
    IBinStream bin(b.data(), b.length());
    KivTable kept = sample();
    EXPECT_FALSE(kept.readBinary(&bin)) << bad;
    EXPECT_EQ(dump(kept), dump(sample()));
  }
}

TEST(KivTableBinary, EveryProperPrefixFailsAndChangesNothing) {
  KivString bytes = binaryOf(sample());
  KivTable other;
  other.readFromCsvInputString(KivString("q\n1\n"), KivString(","), TableHeaderNames,
                               GVector<KivVariantType>());
  for (int n = 0; n < bytes.length(); ++n) {
    IBinStream in(bytes.data(), n);
    KivTable t = other;
    EXPECT_FALSE(t.readBinary(&in)) << n;
    EXPECT_EQ(dump(t), "q:Int|1") << n;
  }
}

// Counts are checked against the bytes left before anything is sized.
TEST(KivTableBinary, HostileCounts) {
  struct Case {
    int columns, rows;
  } cases[] = {{-1, 0}, {0, -1}, {0x7FFFFFFF, 0}, {0, 0x7FFFFFFF}, {1, 0x40000000}, {2, 1}};
  for (const Case& c : cases) {
    OBinStream out;
    out.write8(0UL);
    out.write4(0);
    out.writePackedNull();
    out.write4(c.columns);
    out.write4(c.rows);
    out.write4(0);
    out.modify8(0, static_cast<unsigned long>(out.length() - 8));
    IBinStream in(out.data(), out.length());
    KivTable t;
    EXPECT_FALSE(t.readBinary(&in)) << c.columns << " " << c.rows;
  }
  // A name count far beyond the bytes.
  OBinStream names;
  names.write8(0UL);
  names.write4(0);
  names.writePackedLength(0x7FFFFFF0);
  names.write4(0);
  names.write4(0);
  names.modify8(0, static_cast<unsigned long>(names.length() - 8));
  IBinStream in(names.data(), names.length());
  KivTable t;
  EXPECT_FALSE(t.readBinary(&in));
}

}  // namespace kivtable_test
