// Tests of the ZDB commands through the command loop: read zdb by start
// position, count and row list, find zdb with filters, make zdb index and
// its cache entry, the messages of bad input (missing, broken and cut
// files, layouts a shell table cannot hold, renamed columns), the writers
// essence_write and essence_index_swiss called from C++ (the write verb is
// closed) and write zdb under a built command line, and the page gate.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/vekzdb.h"
#include "tables/indexed/zdbcmds.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"
#include "tests/sourcedir.h"
#include "tests/tables/shell/tablescript.h"

namespace zdbcmds_test {

using Listed = std::vector<std::string>;

// The five rows of abc.zdb in the notation of tablescript::listed: name, a type letter, then the
// cells divided by "|". An empty cell leaves two bars together, so the third cell of c is the
// empty string, not a missing row.
const Listed kAbc = {"a:i=1|2|3|4|5", "b:r=0.5|1.5|2.5|3.5|-1", "c:s=one|two||four|five"};

// Joins the table script fixture, whose run() sends text through the command loop, with WordLine,
// whose build() lays out a command for calling a handler directly. Both ways end in the strings
// printed and reported, which expectMessages searches. After run() they are ready; a test that
// calls a handler must fill them itself.
class ZdbCommandTest : public tablescript::TableScriptTest, public wordline::WordLine {
protected:
  // The base comes first because the copies below need the home it sets up. A fatal failure inside
  // the base's SetUp returns from that function alone, hence the check before going on.
  void SetUp() override {
    tablescript::TableScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    // Tests append to these files and alter their bytes, so they work on copies in the home. A
    // failed ASSERT in place() ends that call and the loop goes on to the next name, but gtest
    // then skips the test body.
    for (const char* f : {"abc", "nulls", "other", "narrow", "wide", "names", "broken", "cut"}) place(f);
  }
  static std::string fixture(const std::string& name) {
    return testsource::sourceDir() + "/tests/tables/indexed/fixtures/" + name;
  }
  // An empty result of readFile counts as a fixture that cannot be read, so a test does not go on
  // with a file of no bytes.
  void place(const std::string& name) {
    const std::string bytes = testshell::readFile(fixture(name + ".zdb"));
    ASSERT_FALSE(bytes.empty()) << fixture(name + ".zdb");
    testshell::writeFile(path(name + ".zdb"), bytes);
  }
  // Null when the name is unknown or belongs to something other than a table. The result points
  // into the shell's own array, so the tests look a name up again after a command has made its
  // table anew.
  static S_VATB* shellTable(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // home written in place of "HOME" in text.
  std::string homed(const std::string& text) const {
    std::string s = text;
    // The search goes on behind the inserted path, not at its start. A home whose own path
    // contains "HOME" would otherwise be replaced again and again without end.
    for (size_t at = s.find("HOME"); at != std::string::npos; at = s.find("HOME", at + home.size()))
      s.replace(at, 4, home);
    return s;
  }
  // What a command must print (an information line) or report (an error
  // or warning); both texts are looked for, "" asks for nothing.
  void expectMessages(const char* command, const std::string& info, const std::string& problem) {
    if (!info.empty()) {
      EXPECT_NE(printed.find(homed(info)), std::string::npos) << command << "\n" << printed;
    }
    // An empty problem is a check of its own: the command must have reported neither an error nor
    // a warning. An empty info, in contrast, leaves the printed text unchecked.
    if (problem.empty()) {
      // Only the progress lines: no error, no warning.
      EXPECT_EQ(reported.find(" Error> "), std::string::npos) << command << "\n" << reported;
      EXPECT_EQ(reported.find(" Warning> "), std::string::npos) << command << "\n" << reported;
    } else {
      // A search for a part of the text, so a case may name just the telling piece of a message,
      // and further messages beside it do not fail the test.
      EXPECT_NE(reported.find(homed(problem)), std::string::npos) << command << "\n" << reported;
    }
  }
  // The table argument of a built command line points at record t.
  static void giveTable(S_VATB* t) {
    // A typed(WD_TABLECONST) word is built without its table, so this must run after build() and
    // before the handler. A line without such a word stays as it is.
    for (S_CMWD* w = sh->command; w; w = w->next)
      if (w->type == WD_TABLECONST) w->value = t;
  }
  static long long fileSize(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  }
};

// The cases fix how the arguments combine. A lone position reads that one row, "all" reads from
// there to the end, and position 0 starts at the first row. A count is cut to the rows left: 4
// with number=5 gives rows 4 and 5. A negative count gives an empty table, while position 6 of 5
// makes none and says nothing. A row list keeps its order and repeats, and an index out of range
// leaves a row of zeros and empty text.
TEST_F(ZdbCommandTest, ReadForms) {
  struct {
    const char* command;
    const char* table;  // null: no table may be made
    Listed columns;
    const char* info;
    const char* problem;
  } cases[] = {
      {"read zdb \"abc.zdb\"", "abc", kAbc, " Info> 5 of total 5 rows read from \"HOME/abc.zdb\" into abc\n", ""},
      {"read zdb \"abc\" 4 number=5 name=\"t\"", "t", {"a:i=4|5", "b:r=3.5|-1", "c:s=four|five"},
       " Info> 2 of total 5 rows read from \"HOME/abc.zdb\" into t\n", ""},
      {"read zdb \"abc\" 2 name=\"t\"", "t", {"a:i=2", "b:r=1.5", "c:s=two"}, " Info> 1 of total 5 rows", ""},
      {"read zdb \"abc\" 2 all name=\"t\"", "t", {"a:i=2|3|4|5", "b:r=1.5|2.5|3.5|-1", "c:s=two||four|five"},
       " Info> 4 of total 5 rows", ""},
      {"read zdb \"abc\" 0 number=2 name=\"t\"", "t", {"a:i=1|2", "b:r=0.5|1.5", "c:s=one|two"},
       " Info> 2 of total 5 rows", ""},
      {"read zdb \"abc\" number=0 name=\"t\"", "t", {"a:i=", "b:r=", "c:s="}, " Info> 0 of total 5 rows", ""},
      {"read zdb \"abc\" 5 number=-3 name=\"t\"", "t", {"a:i=", "b:r=", "c:s="}, " Info> 0 of total 5 rows", ""},
      {"read zdb \"abc\" 6 name=\"t\"", nullptr, {}, "", ""},
      {"read zdb \"abc\" {5 1 5} name=\"t\"", "t", {"a:i=5|1|5", "b:r=-1|0.5|-1", "c:s=five|one|five"},
       " Info> 3 of total 5 rows", ""},
      {"read zdb \"abc\" {2 7} name=\"t\"", "t", {"a:i=2|0", "b:r=1.5|0", "c:s=two|"}, "",
       " [4007] index 7 out of range [1,5]."},
      {"read zdb \"abc\" {0} name=\"t\"", "t", {"a:i=0", "b:r=0", "c:s="}, "", " [4007] index 0 out of range [1,5]."},
      {"read zdb \"abc\" -2 name=\"t\"", nullptr, {}, "", "non-positive position argument -2"},
      {"read zdb \"nulls\" name=\"t\"", "t", {"a:i=7|-8", "b:r=0.25|1e+300", "c:s=|x"}, " Info> 2 of total 2 rows",
       ""},
      {"read zdb", nullptr, {}, "", "file not specified. \n read zdb <s_file> [number=<i_nRead(10000)>]"},
      {"read zdb \"missing\" name=\"t\"", nullptr, {}, "", "Unable to open file 'HOME/missing.zdb' for reading."},
      {"read zdb \"broken\" name=\"t\"", nullptr, {}, "", "indexing file"},
      {"read zdb \"cut\" name=\"t\"", "t", {"a:i=1|2|0", "b:r=0.5|1.5|0", "c:s=one|two|"}, "", "row access error."},
      {"read zdb \"narrow\" name=\"t\"", "t", {}, "", "the columns of HOME/narrow.zdb cannot be made in table t."},
      {"read zdb \"wide\" name=\"t\"", "t", {}, "", "the columns of HOME/wide.zdb cannot be made in table t."},
      {"read zdb \"names\" name=\"t\"", "t", {"x_y:i=1", "a:r=2", "a_1:s=z"}, " Info> 1 of total 1 rows",
       " Warning> column renamed from 'x y' to 'x_y'.\n Warning> column renamed from 'a' to 'a_1'.\n"},
  };
  for (const auto& c : cases) {
    // Without this a table left by the case before would satisfy or spoil the checks on t, above
    // all the one that no table was made.
    VekTable::killInShell(VekTable(shellTable("t")));
    run((std::string(c.command) + "\n").c_str());
    expectMessages(c.command, c.info, c.problem);
    if (c.table) {
      // Where the case gives no columns, as for the layouts that cannot be held, the listing
      // itself must come back empty.
      EXPECT_EQ(tablescript::listed(c.table), c.columns) << c.command;
    } else {
      EXPECT_FALSE(exists("t")) << c.command;
    }
  }
}

// The default count is 10000 rows; all reads every row.
TEST_F(ZdbCommandTest, ReadCountsOfALargerFile) {
  // One row more than the default count, so the default read and "all" must differ. Row 7 is
  // "7,7.5": v is n plus a half, which lets a row be checked against itself and makes n a column
  // of integers and v one of doubles.
  std::string csv = "n,v\n";
  for (int i = 1; i <= 10001; i++) csv += std::to_string(i) + "," + std::to_string(i) + ".5\n";
  table("T", csv);
  FILE* f = std::fopen(path("big.zdb").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  long rows = 0;
  EXPECT_TRUE(essence_write(shellTable("T"), f, &rows, 0));
  // essence_write leaves the file open, so the caller closes it. The close must come before the
  // read below, since buffered bytes may not have reached the file until then.
  std::fclose(f);
  EXPECT_EQ(rows, 10001);
  const struct {
    const char* command;
    int rows;
    int last;
  } cases[] = {
      {"read zdb \"big\" name=\"b\"", 10000, 10000},
      {"read zdb \"big\" 1 all name=\"b\"", 10001, 10001},
      {"read zdb \"big\" 9999 number=10 name=\"b\"", 3, 10001},
  };
  for (const auto& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    // Asked for after each command, because every case makes b anew.
    const S_VATB* b = shellTable("b");
    ASSERT_NE(b, nullptr) << c.command;
    ASSERT_EQ(b->nRow, c.rows) << c.command;
    // Every row in order, across the blocks the rows are read in.
    const int* n = static_cast<const S_VAIIAY*>(b->tb[0])->pt;
    const double* v = static_cast<const S_VADBAY*>(b->tb[1])->pt;
    // The first value expected is last - nRow + 1. For the read from 9999 that is 10001 - 3 + 1 =
    // 9999, then 10000 and 10001. Wrong rows are counted so that a shifted read gives one failure,
    // not thousands.
    int wrong = 0;
    for (int i = 0; i < b->nRow; i++)
      if (n[i] != c.last - b->nRow + 1 + i || v[i] != n[i] + 0.5) wrong++;
    EXPECT_EQ(wrong, 0) << c.command;
  }
}

// A last row whose size runs far past the end of the file: the rows
// before it are read, it is refused.
TEST_F(ZdbCommandTest, LastRowClaimingMoreThanTheFile) {
  std::string bytes = testshell::readFile(path("abc.zdb"));
  // The search runs from the end of the file, so it finds the start of row 5. The row's eight-byte
  // size stands right behind these four bytes.
  const size_t last = bytes.rfind(std::string("\x09\xA9\xB2\x78", 4));
  ASSERT_NE(last, std::string::npos);
  // The length is given because the literal begins with a zero byte; without it the string would
  // end there and be empty.
  const std::string size("\x00\x00\x00\x70\x00\x00\x00\x00", 8);  // 1.75 GiB
  // Eight bytes replace eight, so the file keeps its length and the rows before the last one stay
  // where they were.
  bytes.replace(last + 4, 8, size);
  testshell::writeFile(path("huge.zdb"), bytes);
  const struct {
    const char* command;
    Listed columns;
    const char* problem;
  } cases[] = {
      {"read zdb \"huge\" name=\"t\"", {"a:i=1|2|3|4|0", "b:r=0.5|1.5|2.5|3.5|0", "c:s=one|two||four|"},
       "row access error."},
      {"read zdb \"huge\" {5} name=\"t\"", {"a:i=0", "b:r=0", "c:s="}, "row access error."},
      {"read zdb \"huge\" {4} name=\"t\"", {"a:i=4", "b:r=3.5", "c:s=four"}, nullptr},
  };
  // The refused row keeps its place in the table as zeros and empty text. The case {4} shows that
  // a broken last row does not disturb a read that does not ask for it.
  for (const auto& c : cases) {
    VekTable::killInShell(VekTable(shellTable("t")));
    run((std::string(c.command) + "\n").c_str());
    // A std::string cannot be made from a null pointer, so null becomes "", which also asks for a
    // run without errors and warnings.
    expectMessages(c.command, "", c.problem ? c.problem : "");
    EXPECT_EQ(tablescript::listed("t"), c.columns) << c.command;
  }
}

// Rows longer than the blocks rows are read in, between short ones.
TEST_F(ZdbCommandTest, RowsLongerThanAReadBlock) {
  // Row 4 gets an "x" more than row 2, so the two long texts differ and a read that swaps them, as
  // the list {4 2 5} could, is noticed.
  const std::string longText(200000, 'q');
  table("T", "k,s\n1,a\n2," + longText + "\n3,b\n4," + longText + "x\n5,c\n");
  FILE* f = std::fopen(path("long.zdb").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  long rows = 0;
  EXPECT_TRUE(essence_write(shellTable("T"), f, &rows, 0));
  std::fclose(f);
  const struct {
    const char* command;
    Listed columns;
  } cases[] = {
      {"read zdb \"long\" name=\"t\"", {"k:i=1|2|3|4|5", "s:s=a|" + longText + "|b|" + longText + "x|c"}},
      {"read zdb \"long\" {4 2 5} name=\"t\"", {"k:i=4|2|5", "s:s=" + longText + "x|" + longText + "|c"}},
      {"find zdb \"long\" filter=\"k > 1\" name=\"t\"", {"k:i=2|3|4|5", "s:s=" + longText + "|b|" + longText + "x|c"}},
  };
  for (const auto& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported.find(" Error> "), std::string::npos) << c.command << reported;
    // EXPECT_TRUE on the comparison instead of EXPECT_EQ, which on a failure would print texts of
    // 200000 characters.
    EXPECT_TRUE(tablescript::listed("t") == c.columns) << c.command;
  }
}

// The comparison is strict: "b > 1.5" leaves out row 2, whose b is exactly 1.5. With number=2 the
// first two of the four rows above 0 are kept. A filter that matches nothing still makes a table
// with its columns and no rows, while a filter that cannot be parsed or names an unknown column
// makes no table.
TEST_F(ZdbCommandTest, FindForms) {
  struct {
    const char* command;
    const char* table;
    Listed columns;
    const char* info;
    const char* problem;
  } cases[] = {
      {"find zdb \"abc\" filter=\"b > 1.5\"", "abc", {"a:i=3|4", "b:r=2.5|3.5", "c:s=|four"},
       " Info> 2 records found. Time=", ""},
      {"find zdb \"abc\" filter=\"a == 5\" name=\"t\"", "t", {"a:i=5", "b:r=-1", "c:s=five"},
       " Info> 1 record found. Time=", ""},
      {"find zdb \"abc\" filter=\"b > 100\" name=\"t\"", "t", {"a:i=", "b:r=", "c:s="}, " Info> 0 records found. Time=",
       ""},
      {"find zdb \"abc\" filter=\"b > 0\" number=2 name=\"t\"", "t", {"a:i=1|2", "b:r=0.5|1.5", "c:s=one|two"},
       " Info> 2 records found.", ""},
      {"find zdb \"abc\" filter=\"b >\" name=\"t\"", nullptr, {}, "", "in filter expression: "},
      {"find zdb \"abc\" filter=\"nosuch > 1\" name=\"t\"", nullptr, {}, "",
       "in filter expression: unknown identifier 'nosuch'."},
      {"find zdb \"abc\" name=\"t\"", nullptr, {}, "", "query not specified. \n find zdb <s_file> filter=<s_expression>"},
      {"find zdb filter=\"a > 1\"", nullptr, {}, "", "file not specified. \n find zdb <s_file>"},
      {"find zdb \"missing\" filter=\"a > 1\"", nullptr, {}, "", "Unable to open file 'HOME/missing.zdb' for reading."},
      {"find zdb \"broken\" filter=\"a > 1\"", nullptr, {}, "", "indexing file."},
      {"find zdb \"abc\" center -1", nullptr, {}, "", "[3990] negative number of centers requested: -1"},
      // A file without fingerprints has nothing to cluster.
      {"find zdb \"abc\" center 5", nullptr, {}, "", "the fingerprints of HOME/abc.zdb cannot be read"},
      {"find zdb \"abc\" center", nullptr, {}, "", "the fingerprints of HOME/abc.zdb cannot be read"},
  };
  for (const auto& c : cases) {
    VekTable::killInShell(VekTable(shellTable("t")));
    // Without name= the result is called after the file, so abc has to go as well as t.
    VekTable::killInShell(VekTable(shellTable("abc")));
    run((std::string(c.command) + "\n").c_str());
    expectMessages(c.command, c.info, c.problem);
    if (c.table) {
      EXPECT_EQ(tablescript::listed(c.table), c.columns) << c.command;
    } else {
      // Some failing commands give no name and would have made abc, so neither name may exist.
      EXPECT_FALSE(exists("t") || exists("abc")) << c.command;
    }
  }
}

// The first case expects no entry although abc.zdb is there, so looking an entry up must not index
// the file by itself. A list of fields does not change the count: nulls still has its 2 rows.
TEST_F(ZdbCommandTest, MakeIndexFillsTheCache) {
  struct {
    const char* command;
    const char* file;
    int rows;  // of the entry; -1: none
    const char* problem;
  } cases[] = {
      {"make zdb \"abc\"", "abc", -1, "wrong syntax. \n make zdb index <s_file> [<S_fields>]"},
      {"make zdb index \"abc\"", "abc", 5, ""},
      {"make zdb index \"abc\"", "abc", 5, ""},  // again: the entry is rebuilt
      {"make zdb index \"nulls.zdb\" {\"a\" \"c\"}", "nulls", 2, ""},
      {"make zdb index", "missing", -1, "file not specified."},
      {"make zdb index \"missing\"", "missing", -1, "Unable to open file 'HOME/missing.zdb' for reading."},
      {"make zdb index \"broken\"", "broken", -1, "indexing file."},
  };
  for (const auto& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    expectMessages(c.command, "", c.problem);
    URefPointer<VekTableEssence> entry = VekTableEssence::getZDB(KivString(path(c.file).c_str()), nullptr);
    // A null entry becomes -1, which keeps "no entry" apart from an entry of 0 rows.
    EXPECT_EQ(entry ? entry->index.count() : -1, c.rows) << c.command;
  }
  // A cached file reads like any other.
  run("read zdb \"abc\" {4 2} name=\"t\"\n");
  EXPECT_EQ(tablescript::listed("t"), (Listed{"a:i=4|2", "b:r=3.5|1.5", "c:s=four|two"}));
  run("find zdb \"abc.zdb\" filter=\"c == 'two'\" name=\"t\"\n");
  EXPECT_EQ(tablescript::listed("t"), (Listed{"a:i=2", "b:r=1.5", "c:s=two"}));
  // The cache is reached through static functions and does not belong to this test's shell, so the
  // two entries made here are dropped by hand.
  for (const char* f : {"abc", "nulls"}) VekTableEssence::dropZDB(KivString(path(std::string(f) + ".zdb").c_str()));
}

// essence_write: a header and one row per table row; append checks the
// layout first and leaves an incompatible file as it was.
TEST_F(ZdbCommandTest, TablesWrittenAndAppended) {
  table("T", "a,b,c\n1,0.5,one\n2,1.5,\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  // Appending needs "r+b": the header has to be read and the old rows kept, whereas "wb" would
  // empty the file on opening. The flag 1 asks for the append, 0 for a new file.
  auto write = [&](const std::string& file, const char* mode, int flags, long* rows) {
    FILE* f = std::fopen(path(file).c_str(), mode);
    // EXPECT and a return by hand, because a gtest ASSERT returns without a value and cannot stand
    // in a lambda that returns bool.
    EXPECT_NE(f, nullptr) << file;
    if (!f) return false;
    bool ok = essence_write(t, f, rows, flags);
    std::fclose(f);
    return ok;
  };
  // Starts at a value no write gives, so the 2 below must have been set by essence_write.
  long rows = -1;
  ASSERT_TRUE(write("w.zdb", "wb", 0, &rows));
  EXPECT_EQ(rows, 2);
  const long long once = fileSize(path("w.zdb"));
  run("read zdb \"w\"\n");
  EXPECT_EQ(tablescript::listed("w"), (Listed{"a:i=1|2", "b:r=0.5|1.5", "c:s=one|"}));
  // The rows of 33 + 3 and 33 bytes behind the header.
  ASSERT_TRUE(write("w.zdb", "r+b", 1, &rows));
  // The growth is exactly that of the two rows, the first being longer by the three letters of
  // "one". A second header would show here as extra bytes.
  EXPECT_EQ(fileSize(path("w.zdb")), once + 36 + 33);
  run("read zdb \"w\" name=\"w2\"\n");
  EXPECT_EQ(tablescript::listed("w2"), (Listed{"a:i=1|2|1|2", "b:r=0.5|1.5|0.5|1.5", "c:s=one||one|"}));
  const struct {
    const char* file;
    const char* problem;
  } refusals[] = {
      {"other.zdb", "file contains incompatible data."},
      {"narrow.zdb", "file contains incompatible data."},
      {"junk.zdb", "header read error."},
  };
  testshell::writeFile(path("junk.zdb"), "not a zdb file at all, but long enough to look at");
  for (const auto& r : refusals) {
    const std::string before = testshell::readFile(path(r.file));
    // A message may come back from errorsOf or through the err stream, so both texts are searched
    // together. The files are opened for writing, which is why their bytes are compared
    // afterwards.
    std::string errors = testshell::errorsOf([&] { EXPECT_FALSE(write(r.file, "r+b", 1, &rows)) << r.file; });
    EXPECT_NE((errors + testshell::drain(err)).find(r.problem), std::string::npos) << r.file;
    EXPECT_EQ(testshell::readFile(path(r.file)), before) << r.file;
  }
}

// write zdb under a command line: file names, append to a file that is
// there or not, and refusals that leave an existing file untouched.
TEST_F(ZdbCommandTest, WriteCommandLines) {
  using wordline::kw;
  using wordline::opt;
  using wordline::st;
  using wordline::typed;
  table("T", "a,b,c\n1,0.5,one\n2,1.5,\n");
  S_VATB* t = shellTable("T");
  ASSERT_NE(t, nullptr);
  testshell::writeFile(path("keep.zdb"), "kept bytes");
  // The order matters: "append" adds to the out.zdb that the first case wrote, which is why that
  // file is read with four rows at the end. Appending to a file that does not exist yet reports
  // rows "saved", not "appended". Without a file name the table's own name is used, giving T.zdb.
  struct {
    const char* what;
    std::vector<wordline::Tok> args;
    int result;
    const char* info;
    const char* problem;
  } cases[] = {
      {"table and file", {st("out"), typed(WD_TABLECONST)}, 1, " Info> 2 rows saved to \"HOME/out.zdb\"\n", ""},
      {"table alone", {typed(WD_TABLECONST)}, 1, " Info> 2 rows saved to \"HOME/T.zdb\"\n", ""},
      {"append", {st("out.zdb"), typed(WD_TABLECONST), kw(cm_append)}, 1,
       " Info> 2 rows appended to \"HOME/out.zdb\"\n", ""},
      {"append to a new file", {st("fresh"), typed(WD_TABLECONST), kw(cm_append)}, 1,
       " Info> 2 rows saved to \"HOME/fresh.zdb\"\n", ""},
      {"append to another layout", {st("other"), typed(WD_TABLECONST), kw(cm_append)}, 0, "",
       "file contains incompatible data."},
      {"nothing", {}, 0, "", "output file not specified. \n write zdb <T> [<s_file>] [append]"},
      {"no source", {st("keep")}, 0, "", "argument missing. \n write zdb <T>"},
      // The chemical database writes no ZDB file, silently: keep.zdb keeps its bytes.
      {"dravex", {st("keep"), kw(cm_dravex)}, 0, "", ""},
      {"no folder", {st("no/such/folder/x"), typed(WD_TABLECONST)}, 0, "",
       "Unable to open file 'HOME/no/such/folder/x.zdb' for writing."},
  };
  const std::string otherBefore = testshell::readFile(path("other.zdb"));
  for (const auto& c : cases) {
    build(cm_write, c.args);
    giveTable(t);
    // Both streams are emptied first, so what is read after the call comes from this case alone.
    testshell::drain(out);
    testshell::drain(err);
    // The handler is called directly, so printed and reported are filled here the way
    // expectMessages needs them.
    reported = testshell::errorsOf([&] { EXPECT_EQ(vkWriteZdb(), c.result) << c.what; });
    printed = testshell::drain(out);
    reported += testshell::drain(err);
    expectMessages(c.what, c.info, c.problem);
  }
  // Two refused cases name keep.zdb. Its content need not be a ZDB file, as the point is that no
  // byte of it changes.
  EXPECT_EQ(testshell::readFile(path("keep.zdb")), "kept bytes");
  EXPECT_EQ(testshell::readFile(path("other.zdb")), otherBefore);
  // The line built by hand is taken off the shell before run() goes through the command loop
  // again.
  sh->command = nullptr;
  run("read zdb \"out\"\n");
  EXPECT_EQ(tablescript::listed("out"), (Listed{"a:i=1|2|1|2", "b:r=0.5|1.5|0.5|1.5", "c:s=one||one|"}));
  run("read zdb \"T\" name=\"t1\"\n");
  EXPECT_EQ(tablescript::listed("t1"), (Listed{"a:i=1|2", "b:r=0.5|1.5", "c:s=one|"}));
}

// SWISS-PROT entries as ZDB rows of ID, AC and the sequence, read back as a
// table with a column of sequences, written again from that table.
TEST_F(ZdbCommandTest, SwissProtEntriesAsRows) {
  const std::string swiss = "/usr/share/EMBOSS/test/swiss/seq.dat";
  const std::string text = testshell::readFile(swiss);
  ASSERT_FALSE(text.empty()) << swiss << " is missing: install the package emboss-test";
  // The peer's reading of the entries: ID names, AC lines without blanks,
  // the letters of the sequence block.
  std::string ids = "s=", acs = "s=", residues = "p=";
  bool inSequence = false;
  int entries = 0;
  size_t at = 0;
  std::string ac;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a newline runs to the end of the text; at then lies past the end and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 5, "ID   ") == 0) {
      const size_t from = line.find_first_not_of(' ', 5);
      // The count goes up after the test, so the first name gets no bar. If nothing follows the
      // name, find returns npos and substr takes the rest of the line.
      ids += (entries++ ? "|" : "") + line.substr(from, line.find(' ', from) - from);
      if (entries > 1) residues += "|";
      ac.clear();
    } else if (line.compare(0, 5, "AC   ") == 0) {
      // An entry may have several AC lines; they are joined with the blanks dropped, so "P1; P2;"
      // becomes "P1;P2;". That is why the text is added to acs at the "//" line and not here.
      for (char ch : line.substr(5))
        if (ch != ' ') ac += ch;
    } else if (line.compare(0, 2, "//") == 0) {
      acs += (entries > 1 ? "|" : "") + ac;
      // Without this the capitals in the next entry's description lines would be taken as
      // residues.
      inSequence = false;
    } else if (line.compare(0, 5, "SQ   ") == 0) {
      // Sets the flag without scanning this line, so the capitals of the SQ heading do not count
      // as residues.
      inSequence = true;
    } else if (inSequence) {
      for (char ch : line)
        if (ch >= 'A' && ch <= 'Z') residues += ch;
    }
  }
  // Checks the parsing above before its strings are used as the expected values.
  ASSERT_EQ(entries, 100);
  FILE* f = std::fopen(path("sw.zdb").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  long rows = -1;
  // Information lines are off for the reads, and are turned on again for the write command below,
  // whose " Info>" line is looked for.
  setLogical("l_info", 0);
  EXPECT_TRUE(essence_index_swiss(swiss.c_str(), f, &rows, 0));
  std::fclose(f);
  EXPECT_EQ(rows, 100);
  run("read zdb \"sw\" all\n");
  EXPECT_EQ(reported, "");
  S_VATB* sw = shellTable("sw");
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(order("sw"), "ID,AC,SQ");
  ASSERT_EQ(sw->nRow, 100);
  EXPECT_EQ(sw->tbty[2], WD_PARRAYCONST);
  tablescript::Columns got = columns("sw");
  EXPECT_EQ(got["ID"], ids);
  EXPECT_EQ(got["AC"], acs);
  // Each sequence's text begins with its residues, then its features.
  std::string read = "p=";
  for (int i = 0; i < sw->nRow; i++) {
    const std::string cell = VekTable::elementAsString(WD_PARRAYCONST, sw->tb[2], i, nullptr).c_str();
    // When a cell has no newline, find gives npos and the whole cell is taken.
    read += (i ? "|" : "") + cell.substr(0, cell.find('\n'));
  }
  EXPECT_EQ(read, residues);
  // The table with its column of sequences written and read again.
  f = std::fopen(path("again.zdb").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(essence_write(sw, f, &rows, 0));
  std::fclose(f);
  run("read zdb \"again\" all\n");
  // Compares the columns as columns() gives them, without the cut at the newline used above, so
  // the sequence column must survive the second writing in full.
  EXPECT_EQ(columns("again"), got);
  // write zdb swiss= makes a file of its own, also when asked to append.
  testshell::writeFile(path("sw2.zdb"), testshell::readFile(path("abc.zdb")));
  // sw2.zdb holds the rows of abc.zdb at this point, a different layout. The 100 rows "saved" and
  // the columns read back show that the old content was replaced, not appended to or refused.
  build(cm_write, {wordline::st("sw2"), wordline::opt(cm_swiss), wordline::st(swiss.c_str()), wordline::kw(cm_append)});
  setLogical("l_info", 1);
  testshell::drain(out);
  EXPECT_EQ(vkWriteZdb(), 1);
  EXPECT_NE(testshell::drain(out).find(homed(" Info> 100 rows saved to \"HOME/sw2.zdb\"\n")), std::string::npos);
  sh->command = nullptr;
  setLogical("l_info", 0);
  run("read zdb \"sw2\" all\n");
  EXPECT_EQ(columns("sw2"), got);
  // Files that do not open or do not index.
  f = std::fopen(path("x.zdb").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The output file is open and writable, so the failure must come from the source. The call
  // leaves closing the output to the caller, also when it fails.
  std::string errors =
      testshell::errorsOf([&] { EXPECT_FALSE(essence_index_swiss(path("none.dat").c_str(), f, &rows, 0)); });
  std::fclose(f);
  EXPECT_NE(errors.find(homed("unable to open the file 'HOME/none.dat'.")), std::string::npos) << errors;
}

// An interrupt ends read zdb with the rows read so far, find zdb with a
// failure.
TEST_F(ZdbCommandTest, InterruptsOfTheRowLoops) {
  using wordline::opt;
  using wordline::st;
  // Indexed while no interrupt is set, so that the flag raised below meets the loops over the
  // rows.
  run("make zdb index \"abc\"\n");
  const std::string file = path("abc.zdb");
  // The flag is up before the handler starts, yet one row still comes through. The table already
  // has its full size, five rows for the read and the two matches of "a > 3" for the find, and the
  // rows not reached stay zero or empty. Read counts this as success, find does not.
  struct {
    const char* what;
    int verb;
    std::vector<wordline::Tok> args;
    int (*handler)();
    int result;
    Listed columns;
    const char* problem;
  } cases[] = {
      {"read", cm_read, {st(file.c_str()), opt(cm_name), st("t")}, vkReadZdb, 1,
       {"a:i=1|0|0|0|0", "b:r=0.5|0|0|0|0", "c:s=one||||"}, ""},
      {"find", cm_find, {st(file.c_str()), opt(cm_filter), st("a > 3"), opt(cm_name), st("t")}, vkFindZdb, 0,
       {"a:i=4|0", "b:r=3.5|0", "c:s=four|"}, "Interrupted"},
  };
  for (const auto& c : cases) {
    build(c.verb, c.args);
    testshell::drain(err);
    reported = testshell::errorsOf([&] {
      // Set last, directly before the call, so nothing else can meet the flag.
      sh->userInterrupt = 1;
      EXPECT_EQ(c.handler(), c.result) << c.what;
    });
    reported += testshell::drain(err);
    // Cleared before anything else runs, or the next command would be interrupted too.
    sh->userInterrupt = 0;
    // Unlike in expectMessages, an empty problem checks nothing here, so the read may report what
    // it likes.
    if (*c.problem) {
      EXPECT_NE(reported.find(c.problem), std::string::npos) << c.what << reported;
    }
    EXPECT_EQ(tablescript::listed("t"), c.columns) << c.what;
  }
  sh->command = nullptr;
  VekTableEssence::dropZDB(KivString(file.c_str()));
}

// Page input reads only what the gate allows, the SWISS-PROT source too.
TEST_F(ZdbCommandTest, PageInputReadsThroughTheGate) {
  // Marks the current input as coming from a page. The tests above run without this flag, and the
  // same kinds of commands read their files there.
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  const char* commands[] = {
      "read zdb \"/etc/passwd\" name=\"t\"\n",
      "find zdb \"/etc/passwd\" filter=\"a > 1\" name=\"t\"\n",
      "make zdb index \"/etc/passwd\"\n",
  };
  for (const char* command : commands) {
    run(command);
    EXPECT_NE(reported.find("a script from a web page cannot read this file"), std::string::npos) << command;
    EXPECT_FALSE(exists("t")) << command;
  }
  // The full path of a readable file in the home is refused as well, so the gate does not simply
  // judge whether the file is a proper ZDB file.
  run(("read zdb \"" + path("abc.zdb") + "\" name=\"t\"\n").c_str());
  EXPECT_FALSE(exists("t"));
  FILE* f = std::fopen(path("sw.zdb").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  long rows = -1;
  // The output was opened by the test itself, so what is refused here is the source path, which
  // essence_index_swiss opens on its own.
  std::string errors = testshell::errorsOf([&] { EXPECT_FALSE(essence_index_swiss("/etc/passwd", f, &rows, 0)); });
  std::fclose(f);
  EXPECT_NE(errors.find("a script from a web page cannot read this file"), std::string::npos) << errors;
  // Clears this one bit and leaves the other line modes as they were.
  sh->inputSource.lineMode &= ~CMFI_AUTO_STARTUP;
}

}  // namespace zdbcmds_test
