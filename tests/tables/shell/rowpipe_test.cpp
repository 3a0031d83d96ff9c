// Tests of the binary row pipe: the bytes of one record, the rows a
// selection bit picks, records of tables whose columns stand in another
// order, appending to a table, truncated and hostile records, the writer
// under a command line (file, standard output, a terminal, a bad path),
// read table on a row pipe file, and the rows of a generic table added to
// a shell table by position and by name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/rowpipe.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"
#include "tests/tables/shell/tablescript.h"

namespace rowpipe_test {

using tablescript::Columns;
using wordline::kw;
using wordline::st;

class RowPipeTest : public tablescript::TableScriptTest, public wordline::WordLine {
protected:
  S_VATB* shellTable(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // The records writeBinaryPipe gives for the rows of table name that
  // carry rowBit.
  std::string pipe(const char* name, int rowBit) {
    S_VATB* t = shellTable(name);
    EXPECT_NE(t, nullptr) << name;
    if (!t) return "";
    FILE* f = std::tmpfile();
    EXPECT_TRUE(VekTable(t).writeBinaryPipe(f, rowBit));
    std::string bytes = testshell::drain(f);
    std::fclose(f);
    return bytes;
  }
  // The bytes as the input buffer, read into the table name (null: a
  // free-standing table, killed here) with flags; the rows read in *rows.
  bool readInto(const std::string& bytes, const char* name, unsigned long long flags, int* rows) {
    char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[bytes.size()] = 0;
    free(sh->gbfibf);
    sh->gbfibf = sh->gbfipo = copy;
    sh->gbfiln = static_cast<long long>(bytes.size());
    S_VATB* t = rdTableMolBinPipe(name, rows, flags);
    EXPECT_EQ(sh->gbfibf, nullptr) << "the input buffer is closed";
    if (t && !name) {
      VekTable loose(t);
      loose.kill();
    }
    return t != nullptr;
  }
};

// One row 1, x of the columns a (integer) and b (string).
TEST_F(RowPipeTest, BytesOfOneRecord) {
  table("T", "a,b\n1,x\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->tbty[0], WD_IARRAYCONST);
  ASSERT_EQ(t->tbty[1], WD_SARRAYCONST);
  OBinStream s;
  KivStringVector names = VekTable(t).columnNames(true);
  ASSERT_TRUE(VekTable(t).writeRowBinary(0, names, &s));
  std::string bytes(s.data(), static_cast<size_t>(s.length()));
  ASSERT_GT(bytes.size(), 17u);
  EXPECT_EQ(bytes.substr(0, 4), "\xEA\x48\xF2\x04");
  unsigned long long length = 0;
  for (int i = 11; i >= 4; i--) length = length << 8 | static_cast<unsigned char>(bytes[i]);
  EXPECT_EQ(length, bytes.size() - 12);
  EXPECT_EQ(bytes.substr(12, 5), "\x82\x81" "a\x81" "b");
  OBinStream values;
  KivVariantVector row(0);
  row.append(KivVariant(static_cast<int64_t>(1)));
  row.append(KivVariant(KivString("x")));
  ASSERT_TRUE(writeBinary(&values, row));
  EXPECT_EQ(bytes.substr(17), std::string(values.data(), static_cast<size_t>(values.length())));
  EXPECT_EQ(bytes, pipe("T", 0));
  // The record reads back, and the stream stands at its end.
  IBinStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  KivStringVector read;
  KivVariantVector got = readRowBinary(&in, read);
  ASSERT_FALSE(got.isNull());
  EXPECT_TRUE(got.equal(row));
  EXPECT_EQ(read.join(","), KivString("a,b"));
  EXPECT_EQ(in.bytesLeft(), 0);
  EXPECT_FALSE(VekTable(t).writeRowBinary(1, names, &s)) << "no row 1";
}

TEST_F(RowPipeTest, RowsOfTheSelectionBit) {
  table("T", "n,s,r\n1,a,0.5\n2,b,1.5\n3,c,2.25\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  t->ms[0] |= 1 << 5;
  t->ms[2] |= 1 << 5;
  struct {
    int bit;
    Columns read;
  } cases[] = {
      {0, {{"n", "i=1|2|3"}, {"s", "s=a|b|c"}, {"r", "r=0.5|1.5|2.25"}}},
      {5, {{"n", "i=1|3"}, {"s", "s=a|c"}, {"r", "r=0.5|2.25"}}},
      {6, {}},
  };
  for (const auto& c : cases) {
    std::string bytes = pipe("T", c.bit);
    EXPECT_EQ(bytes.empty(), c.read.empty()) << c.bit;
    int rows = -1;
    ASSERT_TRUE(readInto(bytes, "R", 0, &rows)) << c.bit;
    EXPECT_EQ(columns("R"), c.read) << c.bit;
    EXPECT_EQ(rows, shellTable("R")->nRow) << c.bit;
  }
  int rows = -1;
  EXPECT_TRUE(readInto("", nullptr, 0, &rows)) << "an empty stream gives a free-standing table";
  EXPECT_EQ(rows, 0);
}

// Records of tables with other columns and another order, one stream:
// every value under the column of its name, new names added at the end
// (empty cells for the rows without them).
TEST_F(RowPipeTest, NamesAcrossRecordsInAnotherOrder) {
  table("A", "a,b\n1,x\n2,y\n");
  table("B", "b,c,a\nz,7.5,3\n");
  ASSERT_TRUE(readInto(pipe("A", 0) + pipe("B", 0) + pipe("A", 0), "R", 0, nullptr));
  EXPECT_EQ(order("R"), "a,b,c");
  EXPECT_EQ(columns("R"), (Columns{{"a", "i=1|2|3|1|2"}, {"b", "s=x|y|z|x|y"}, {"c", "r=0|0|7.5|0|0"}}));
}

TEST_F(RowPipeTest, AppendsWithFlagOneElseReplaces) {
  table("A", "a,b\n1,x\n");
  table("B", "b,a\ny,2\n");
  struct {
    unsigned long long flags;
    Columns read;
  } cases[] = {
      {1, {{"a", "i=1|2"}, {"b", "s=x|y"}}},
      {0, {{"a", "i=2"}, {"b", "s=y"}}},
  };
  for (const auto& c : cases) {
    table("T", "a,b\n1,x\n");
    int rows = -1;
    ASSERT_TRUE(readInto(pipe("B", 0), "T", c.flags, &rows));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns("T"), c.read) << c.flags;
  }
  // A table with (text) columns but no rows takes the rows by name as
  // well, converted to its columns' kinds.
  table("E", "b,a\n");
  ASSERT_EQ(shellTable("E")->nRow, 0);
  ASSERT_TRUE(readInto(pipe("A", 0), "E", 1, nullptr));
  EXPECT_EQ(columns("E"), (Columns{{"a", "s=1"}, {"b", "s=x"}}));
}

// A record of the names and values as another program writes it.
std::string record(const std::vector<const char*>& names, const KivVariantVector& values) {
  OBinStream body;
  KivStringVector n(0);
  for (const char* x : names) n.append(x);
  EXPECT_TRUE(n.writeBinary(&body));
  EXPECT_TRUE(writeBinary(&body, values));
  std::string out("\xEA\x48\xF2\x04", 4);
  unsigned long long length = static_cast<unsigned long long>(body.length());
  for (int i = 0; i < 8; i++) out += static_cast<char>(length >> (8 * i) & 0xFF);
  return out + std::string(body.data(), static_cast<size_t>(body.length()));
}

// An integer beyond 32 bits is held the same way in a new table and in a
// table the rows are appended to: at the end of the 32-bit range of the
// Int cells, and the append is not refused.
TEST_F(RowPipeTest, IntegerBeyond32Bits) {
  auto row = [](int64_t a, const char* b) {
    KivVariantVector v(0);
    v.append(KivVariant(a));
    v.append(KivVariant(KivString(b)));
    return v;
  };
  struct Case {
    int64_t value;
    const char* a;  // the column a after the first row 1, x
  } cases[] = {
      {5000000000LL, "i=1|2147483647"},
      {-5000000000LL, "i=1|-2147483648"},
      {2147483647LL, "i=1|2147483647"},
  };
  const std::string first = record({"a", "b"}, row(1, "x"));
  for (const Case& c : cases) {
    const std::string next = record({"a", "b"}, row(c.value, "y"));
    const Columns whole{{"a", c.a}, {"b", "s=x|y"}};
    ASSERT_TRUE(readInto(first + next, "N", 0, nullptr)) << c.value;
    EXPECT_EQ(columns("N"), whole) << c.value;
    ASSERT_TRUE(readInto(first, "W", 0, nullptr));
    int rows = -1;
    EXPECT_TRUE(readInto(next, "W", 1, &rows)) << c.value;
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns("W"), whole) << c.value;
  }
}

// A stream cut short or with a length field that lies: the rows before the
// bad record stay.
TEST_F(RowPipeTest, TruncatedAndHostileRecordsKeepEarlierRows) {
  table("T", "a,b\n1,x\n2,y\n3,z\n");
  std::string bytes = pipe("T", 0);
  size_t one = bytes.size() / 3;  // the three records are of one size
  auto withLength = [&](size_t record, unsigned long long length) {
    std::string b = bytes;
    for (int i = 0; i < 8; i++) b[record * one + 4 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
    return b;
  };
  struct {
    const char* what;
    std::string bytes;
    const char* a;
  } cases[] = {
      {"whole", bytes, "i=1|2|3"},
      {"cut in the third record's values", bytes.substr(0, bytes.size() - 3), "i=1|2"},
      {"cut in the third record's length", bytes.substr(0, 2 * one + 7), "i=1|2"},
      {"a lone magic", bytes.substr(0, one + 4), "i=1"},
      // A length the bytes cannot hold does not count: the record's own
      // names and values decide where it ends.
      {"length past the end", withLength(1, 1ULL << 40), "i=1|2|3"},
      {"length near 2^64", withLength(1, ~0ULL - 3), "i=1|2|3"},
      {"last length near 2^64", withLength(2, ~0ULL), "i=1|2|3"},
      {"length shorter than the record", withLength(1, one - 13), "i=1"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    int rows = -1;
    ASSERT_TRUE(readInto(c.bytes, "R", 0, &rows)) << c.what;
    Columns got = columns("R");
    EXPECT_EQ(got.count("a") ? got["a"] : "", c.a) << c.what;
  }
  // Longer records than their names and values: the rest is skipped.
  std::string padded;
  for (size_t r = 0; r < 3; r++) {
    std::string record = bytes.substr(r * one, one) + "pad";
    for (int i = 0; i < 8; i++) record[4 + i] = static_cast<char>((one - 12 + 3) >> (8 * i) & 0xFF);
    padded += record;
  }
  ASSERT_TRUE(readInto(padded, "R", 0, nullptr));
  EXPECT_EQ(columns("R"), (Columns{{"a", "i=1|2|3"}, {"b", "s=x|y|z"}}));
}

// A record of a reaction the table cannot hold, then two empty values: no
// table is left half made.
TEST_F(RowPipeTest, RefusedCellsLeaveNoHalfMadeTable) {
  const std::string record(
      "\xEA\x48\xF2\x04\x26\x00\x00\x00\x00\x00\x00\x00\x83\x81\x6E\x84\x6D\x6A\x73\x73\x84\x6E\x61"
      "\x6D\x65\x01\x00\x0F\x00\x00\x00\x00\x00\x00\x00\x83\xF1\x07\x31\x00\x41\x42\xF9\x00\xC6\xC6"
      "\xC6\xC6\xC6\xC6",
      50);
  int rows = -1;
  EXPECT_FALSE(readInto(record, nullptr, 0, &rows));
  EXPECT_FALSE(readInto(record, "N", 0, &rows));
  EXPECT_FALSE(exists("N"));
  VekTable e;
  e.makeInShell(KivString("E"), 0, false);
  ASSERT_FALSE(e.isNull());
  EXPECT_FALSE(readInto(record, "E", 1, &rows));
  ASSERT_TRUE(exists("E"));
  EXPECT_EQ(shellTable("E")->nCol, 0);
  EXPECT_EQ(rows, 1);
}

TEST_F(RowPipeTest, WriterUnderACommandLine) {
  enterHomeForWriting();
  table("T", "a,b\n1,x\n2,y\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  std::string expected = pipe("T", 0);
  build(cm_write, {st(path("t.rows").c_str())});
  EXPECT_EQ(vkWriteTablePipe(t, 0), 1);
  EXPECT_EQ(testshell::readFile(path("t.rows")), expected);
  build(cm_write, {kw(cm_stdout)});
  testing::internal::CaptureStdout();
  int r = vkWriteTablePipe(t, 0);
  std::fflush(stdout);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  build(cm_write, {st(path("no/such/folder/t.rows").c_str())});
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(vkWriteTablePipe(t, 0), 0); });
  errors += testshell::drain(err);
  EXPECT_NE(errors.find("t.rows"), std::string::npos) << errors;
}

// A terminal gets the row summary instead of the records.
TEST_F(RowPipeTest, NoRecordsToATerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal to write to";
  FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  table("T", "a,b\n1,x\n2,y\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  t->ms[1] |= 1 << 3;
  testshell::drain(out);
  EXPECT_TRUE(VekTable(t).writeBinaryPipe(terminal, 3));
  std::fclose(terminal);
  EXPECT_EQ(testshell::drain(out), " 1 rows of itb-stream: a,b\n");
  struct pollfd p = {master, POLLIN, 0};
  char b[64];
  ssize_t n = poll(&p, 1, 100) > 0 && (p.revents & POLLIN) ? read(master, b, sizeof b) : 0;
  close(master);
  EXPECT_LE(n, 0) << "bytes reached the terminal";
}

TEST_F(RowPipeTest, ReadTableOfARowPipeFile) {
  enterHomeForWriting();
  table("A", "a,b\n1,x\n2,y\n");
  std::string bytes = pipe("A", 0);
  testshell::writeFile(path("rows.dat"), bytes);
  testshell::writeFile(path("plain"), bytes);
  run(("read table \"" + path("rows.dat") + "\" name=\"R\"\n").c_str());
  EXPECT_EQ(columns("R"), (Columns{{"a", "i=1|2"}, {"b", "s=x|y"}})) << reported;
  run(("read table \"" + path("plain") + "\"\n").c_str());
  EXPECT_EQ(columns("plain"), (Columns{{"a", "i=1|2"}, {"b", "s=x|y"}})) << reported;
  // The molecule-table reader's record stream hands over whole records.
  run(("read table mol \"" + path("rows.dat") + "\" limit=1 name=\"M\"\n").c_str());
  EXPECT_EQ(columns("M"), (Columns{{"a", "i=1"}, {"b", "s=x"}})) << reported;
  run(("read table mol \"" + path("rows.dat") + "\" limit=5 name=\"M\"\n").c_str());
  EXPECT_EQ(columns("M"), (Columns{{"a", "i=1|2"}, {"b", "s=x|y"}})) << reported;
}

// ---- rows of a generic table

class AddTableRowsTest : public RowPipeTest {
protected:
  // A generic table of the named columns, one row per list of values.
  static KivTable generic(const std::vector<const char*>& names, const std::vector<KivVariantVector>& rows) {
    KivTable g;
    KivStringVector n(0);
    for (const char* name : names) n.append(KivString(name));
    GVector<KivVariantType> types(0);
    for (int i = 0; i < n.size(); i++) types.append(rows.empty() ? KV_Int : rows[0][i].type());
    g.setColumns(n, types);
    for (const KivVariantVector& r : rows) g.appendRow(r, NumVector<int>());
    return g;
  }
  static KivVariantVector row(long long i, const char* s) {
    KivVariantVector v(0);
    v.append(KivVariant(static_cast<int64_t>(i)));
    v.append(KivVariant(KivString(s)));
    return v;
  }
};

TEST_F(AddTableRowsTest, ByPositionAndByName) {
  struct {
    const char* what;
    std::vector<const char*> names;
    int mode, position;
    bool result;
    Columns after;
  } cases[] = {
      {"by name at the end", {"n", "s"}, 1, -1, true, {{"n", "i=1|2|7|8"}, {"s", "s=a|b|p|q"}, {"r", "r=0.5|1.5|0|0"}}},
      {"by name first", {"n", "s"}, 1, 0, true, {{"n", "i=7|8|1|2"}, {"s", "s=p|q|a|b"}, {"r", "r=0|0|0.5|1.5"}}},
      {"unknown names add empty rows", {"x", "y"}, 1, 1, true,
       {{"n", "i=1|0|0|2"}, {"s", "s=a|||b"}, {"r", "r=0.5|0|0|1.5"}}},
      {"by position needs every column", {"n", "s"}, 0, -1, false, {{"n", "i=1|2"}, {"s", "s=a|b"}, {"r", "r=0.5|1.5"}}},
      {"another mode finds no column", {"n", "s"}, 2, -1, true,
       {{"n", "i=1|2|0|0"}, {"s", "s=a|b||"}, {"r", "r=0.5|1.5|0|0"}}},
  };
  for (const auto& c : cases) {
    table("T", "n,s,r\n1,a,0.5\n2,b,1.5\n");
    VekTable t(shellTable("T"));
    EXPECT_EQ(t.addTableRows(generic(c.names, {row(7, "p"), row(8, "q")}), c.mode, c.position), c.result) << c.what;
    EXPECT_EQ(columns("T"), c.after) << c.what;
  }
}

TEST_F(AddTableRowsTest, PositionalRefusedValueAndProtectedColumns) {
  table("T", "n,s\n1,a\n");
  VekTable t(shellTable("T"));
  // By position the text e meets the integer column n.
  KivVariantVector swapped(0);
  swapped.append(KivVariant(KivString("e")));
  swapped.append(KivVariant(static_cast<int64_t>(5)));
  EXPECT_FALSE(t.addTableRows(generic({"s", "n"}, {swapped}), 0, -1)) << "the text e is no integer";
  EXPECT_EQ(shellTable("T")->nRow, 2) << "the inserted row stays";
  table("T", "n,s\n1,a\n");
  t = VekTable(shellTable("T"));
  static_cast<S_VAANY*>(t.record()->tb[0])->flags |= 0x8000;  // numbered automatically
  EXPECT_TRUE(t.addTableRows(generic({"n", "s"}, {row(40, "p"), row(50, "q")}), 1, -1));
  EXPECT_EQ(columns("T"), (Columns{{"n", "i=1|2|3"}, {"s", "s=a|p|q"}}));
  EXPECT_TRUE(t.addTableRows(generic({"n", "s"}, {}), 1, -1)) << "a source without rows";
  EXPECT_EQ(t.record()->nRow, 3);
  // A table without columns takes the source's.
  VekTable e;
  e.makeInShell(KivString("E"), 0, false);
  ASSERT_FALSE(e.isNull());
  EXPECT_TRUE(e.addTableRows(generic({"n", "s"}, {row(4, "d")}), 0, -1));
  EXPECT_EQ(columns("E"), (Columns{{"n", "i=4"}, {"s", "s=d"}}));
}

// Rows written over listed rows: a row list of another length is refused,
// rows outside the table are skipped, key columns are written too.
TEST_F(AddTableRowsTest, SetTableRowsOverwritesListedRows) {
  const KivTable source = generic({"n", "s"}, {row(7, "p"), row(8, "q"), row(9, "r")});
  struct {
    const char* what;
    std::vector<int> rows;
    int mode;
    bool result;
    Columns after;
  } cases[] = {
      {"by name", {2, 0, 1}, 1, true, {{"n", "i=8|9|7"}, {"s", "s=q|r|p"}}},
      {"rows outside skipped", {-1, 3, 1}, 1, true, {{"n", "i=1|9|3"}, {"s", "s=a|r|c"}}},
      {"by position", {0, 1, 2}, 0, true, {{"n", "i=7|8|9"}, {"s", "s=p|q|r"}}},
      {"a list of another length", {0, 1}, 1, false, {{"n", "i=1|2|3"}, {"s", "s=a|b|c"}}},
  };
  for (const auto& c : cases) {
    table("T", "n,s\n1,a\n2,b\n3,c\n");
    VekTable t(shellTable("T"));
    static_cast<S_VAANY*>(t.record()->tb[0])->flags |= 0x80000;  // the SQL key: written all the same
    NumVector<int> rows(0);
    for (int r : c.rows) rows.append(r);
    EXPECT_EQ(t.setTableRows(source, rows, c.mode, false), c.result) << c.what;
    EXPECT_EQ(columns("T"), c.after) << c.what;
    EXPECT_EQ(t.record()->rowex, nullptr) << c.what << ": no update marks asked for";
  }
  // Update marks on the rows written, for a table bound to an SQL source.
  table("T", "n,s\n1,a\n2,b\n3,c\n");
  VekTable t(shellTable("T"));
  t.record()->flags |= TB_SQL_LINKED;
  NumVector<int> rows(0);
  for (int r : {2, -1, 0}) rows.append(r);
  EXPECT_TRUE(t.setTableRows(source, rows, 1, true));
  const S_ROW_EX* x = static_cast<const S_ROW_EX*>(t.record()->rowex);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x[0].mask & 0x2, 0x2u);
  EXPECT_EQ(x[1].mask & 0x2, 0u);
  EXPECT_EQ(x[2].mask & 0x2, 0x2u);
  // A value the column cannot hold ends the writing.
  KivVariantVector swapped(0);
  swapped.append(KivVariant(KivString("e")));
  swapped.append(KivVariant(static_cast<int64_t>(5)));
  NumVector<int> first(1, 0);
  EXPECT_FALSE(t.setTableRows(generic({"n", "s"}, {swapped}), first, 0, false));
}

}  // namespace rowpipe_test
