// Tests of read table on delimited text through the command loop: one
// fixture table of small files with the columns and cells they give, real
// shaped files (CR LF, quoted fields, commented headers, ragged tabs, long
// ids), the messages of bad input, test show and test exact on the result,
// and the page gate under the start-up mark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/rdtablecsv.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/tables/shell/tablescript.h"

namespace rdtablecsv_test {

using Columns = std::vector<std::string>;

class ReadTableTest : public testscript::ScriptTest {
protected:
  std::string path(const std::string& file) const { return home + "/" + file; }
  Columns columns(const char* name) { return tablescript::listed(name); }
  void read(const std::string& file, const std::string& bytes, const std::string& options) {
    testshell::writeFile(path(file), bytes);
    run(("read table \"" + path(file) + "\" name=\"T\" " + options + "\n").c_str());
  }
};

TEST_F(ReadTableTest, FieldsTypesAndHeadersOfSmallFiles) {
  struct {
    const char* file;
    const char* bytes;
    const char* options;
    Columns columns;
  } cases[] = {
      {"h.csv", "a,b,c\n1,2.5,x\n", "header", {"a:i=1", "b:r=2.5", "c:s=x"}},
      {"xy.csv", "x,y\n", "", {"A:s=x", "B:s=y"}},
      // An empty field makes a numeric column String unless number.
      {"gap.csv", "1,2,3\n4,,6\n", "", {"A:i=1|4", "B:s=2|", "C:i=3|6"}},
      {"gapn.csv", "1,2,3\n4,,6\n", "number", {"A:i=1|4", "B:r=2|ND", "C:i=3|6"}},
      {"alln.csv", "1,\n2,\n", "number", {"A:i=1|2", "B:s=|"}},
      {"trail.csv", "a,b,\n", "", {"A:s=a", "B:s=b", "C:s="}},
      {"seps.csv", ",,\n", "", {"A:s=", "B:s=", "C:s="}},
      // A line of blanks: a row whose first field is empty.
      {"blank.csv", "1,2,3\n   \n", "", {"A:s=1|", "B:i=2|0", "C:i=3|0"}},
      // A short row ended unquoted turns its missing columns String; ended
      // by a quoted field it leaves them alone.
      {"short.csv", "1,2,3\n4\n", "", {"A:i=1|4", "B:s=2|", "C:s=3|"}},
      {"shortq.csv", "1,2,3\n\"4\"\n", "", {"A:s=1|4", "B:i=2|0", "C:i=3|0"}},
      {"comma.csv", "\"a,b\",1\n", "", {"A:s=a,b", "B:i=1"}},
      {"twoq.csv", "\"\",1\n", "", {"A:s=\"", "B:i=1"}},
      {"dbl.csv", "\"say \"\"hi\"\"\"\n", "", {"A:s=say \"hi\""}},
      {"blanks.csv", "  12  ,x\n", "", {"A:i=12", "B:s=x"}},
      {"lines.csv", "\"two\nlines\",1\n2,3\n", "", {"A:s=two\nlines|2", "B:i=1|3"}},
      {"spec.csv", "v\nND\n<5\n>=7\n-INF\n", "header", {"v:r=ND|<5|>7|-INF"}},
      {"auto1.csv", "name,val\nx,5\n", "auto", {"name:s=x", "val:i=5"}},
      {"auto2.csv", "p,q\nx,y\n", "auto", {"A:s=p|x", "B:s=q|y"}},
      {"autono.csv", "name,val\nx,5\n", "auto none", {"A:s=name|x", "B:s=val|5"}},
      // A blank after a closing quote keeps the field open.
      {"stray.csv", "x,y\n\"a\" ,b\",c\n", "", {"A:s=x|a\" ,b", "B:s=y|c"}},
      // A quote after blanks starts an unquoted field.
      {"late.csv", "x,  \"q\"\n", "", {"A:s=x", "B:s=q\""}},
      {"under.csv", "junk\n\nh\n1\n", "underline=2 header", {"h:i=1"}},
      {"comment.csv", "#c\n1\n", "comment", {"A:i=1"}},
      {"nocomment.csv", "# id\n1\n", "", {"A:s=# id|1"}},
      {"hash.csv", "%x\n1\n", "comment=\"%\"", {"A:i=1"}},
      {"simple.csv", "\"a,b\"\n", "simple", {"A:s=\"a", "B:s=b\""}},
      {"semi.txt", "a;b\n1;2\n", "separator=\";\" header", {"a:i=1", "b:i=2"}},
      // A tab separator keeps its empty fields.
      {"rag.tsv", "a\tb\tc\n1\t\t3\n", "header", {"a:i=1", "b:s=", "c:i=3"}},
      {"crlf.csv", "a,b\r\n1,\"x\r\ny\"\r\n", "header", {"a:i=1", "b:s=x\ny"}},
      // Integers beyond 32 bits make a real column, never wrapped values.
      {"ids.csv", "id\n12345678901\n5\n", "header", {"id:r=12345678901|5"}},
      // Numeric fields gathered per row, each vector where its last column stood.
      {"group.csv", "n,i,r1,r2\nx,3,1.5,2.5\ny,4,ND,7\n", "header group",
       {"n:s=x|y", "Idata:p=3|4", "Rdata:p=1.5,2.5|0,7"}},
      {"group2.csv", "i,n,r\n1,x,0.5\n", "header group", {"Idata:p=1", "n:s=x", "Rdata:p=0.5"}},
      {"neg.csv", "id\n-2147483648\n2147483647\n", "header", {"id:i=-2147483648|2147483647"}},
  };
  for (const auto& c : cases) {
    read(c.file, c.bytes, c.options);
    EXPECT_EQ(columns("T"), c.columns) << c.file;
    EXPECT_NE(reported.find(" Info> table 'T' ("), std::string::npos) << c.file << ": " << reported;
  }
}

TEST_F(ReadTableTest, RealShapedFilesShowAndCompare) {
  testshell::writeFile(path("orders.csv"),
                       "\"id\",\"group\",\"note\",\"price\",\"ok\"\r\n"
                       "\"100000000001\",\"b\",\"one, two\",\"1.5\",\"yes\"\r\n"
                       "\"100000000002\",\"a\",\"say \"\"x\"\"\",\"ND\",\"no\"\r\n");
  testshell::writeFile(path("orders2.csv"),
                       "id,group,note,price,ok\n100000000001,b,\"one, two\",1.5,yes\n"
                       "100000000002,a,\"say \"\"x\"\"\",ND,no\n");
  run(("read table \"" + path("orders.csv") + "\" header\n").c_str());
  EXPECT_NE(reported.find(" Info> table 'orders' ([5] columns) has been created\n"), std::string::npos)
      << reported;
  // Every field quoted: every column holds strings.
  EXPECT_EQ(columns("orders"), (Columns{"id:s=100000000001|100000000002", "group:s=b|a",
                                        "note:s=one, two|say \"x\"", "price:s=1.5|ND", "ok:s=yes|no"}));
  run(("read table \"" + path("orders2.csv") + "\" header\ntest show orders2\n").c_str());
  EXPECT_EQ(columns("orders2"), (Columns{"id:r=100000000001|100000000002", "group:s=b|a",
                                      "note:s=one, two|say \"x\"", "price:r=1.5|ND", "ok:s=yes|no"}));
  EXPECT_NE(printed.find("test exact orders2.note {\"one, two\", \"say \\\"x\\\"\"}\n"), std::string::npos)
      << printed;
  // Two reads of one file compare equal; a changed cell does not.
  run(("read table \"" + path("orders2.csv") + "\" header name=\"again\"\ntest exact orders2 again\n").c_str());
  EXPECT_EQ(reported.find("mismatch"), std::string::npos) << reported;
  run("again.group[1] = \"z\"\ntest exact orders2 again\n");
  EXPECT_NE(reported.find("column/header content mismatch for group"), std::string::npos)
      << reported;
}

// test show prints every column of a grouped table as the line that checks
// it: the integer vectors of the group under the function that makes them.
TEST_F(ReadTableTest, ShowPrintsTheGroupedColumns) {
  testshell::writeFile(path("g.csv"), "w,1,2.5,3.5\nv,2,4.5,5.5\n");
  run(("read table \"" + path("g.csv") + "\" name=\"t11\" group\ntest show t11\n").c_str());
  EXPECT_NE(printed.find("test exact t11.A {\"w\", \"v\"}\n"
                         "test exact t11.Idata Parray(iarray {\"1\", \"2\"})\n"
                         "test exact t11.Rdata {\"2.5,3.5\", \"4.5,5.5\"}\n"),
            std::string::npos)
      << printed;
}

TEST_F(ReadTableTest, BadInputIsReportedAndLeavesNoTable) {
  std::string longName(124, 'n');
  struct {
    const char* file;
    const char* bytes;
    std::string options;
    const char* reported;
    const char* table;  // the table that must not exist afterwards
  } cases[] = {
      {"open.csv", "\"abc,1\n2,3\n", "", " Error> [3785] number of columns is 0", "open"},
      {"notes.csv", "#a\n#b\n", "comment", " Warning> empty data. No table was created\n", "notes"},
      {"long.csv", "1\n", "name=\"" + longName + "\"",
       "is too long. use option 'name='", nullptr},
      {"busy.csv", "1\n", "name=\"s_busy\"", " Error> [3786] name 's_busy' is busy", nullptr},
  };
  int index = variable("s_busy", WD_STRING);
  (void)index;
  for (const auto& c : cases) {
    testshell::writeFile(path(c.file), c.bytes);
    run(("read table \"" + path(c.file) + "\" " + c.options + "\n").c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.file << ": " << reported;
    if (c.table) {
      EXPECT_NE(fnimna(c.table, nullptr), WD_TABLE) << c.file;
    }
  }
  // More columns than the store of string arrays holds: the half-made
  // table goes, and with it every column variable made for it.
  std::string wide, cells;
  for (int c = 0; c < 1001; c++) {
    wide += (c ? ",c" : "c") + std::to_string(c);
    cells += c ? ",x" : "x";
  }
  testshell::writeFile(path("wide.csv"), wide + "\n" + cells + "\n");
  run(("read table \"" + path("wide.csv") + "\" header\n").c_str());
  EXPECT_NE(reported.find("[4024] unable to create columns."), std::string::npos) << reported;
  EXPECT_NE(fnimna("wide", nullptr), WD_TABLE);
  EXPECT_EQ(fnimna("wide.c0", nullptr), WD_UNKNOWN);
  read("after.csv", "a\nx\n", "header");
  EXPECT_EQ(columns("T"), Columns{"a:s=x"});
  // An unclosed quote in a later row ends at the buffer's end.
  testshell::writeFile(path("tail.csv"), "a,b\n1,\"x\ny");
  run(("read table \"" + path("tail.csv") + "\" header\n").c_str());
  EXPECT_EQ(columns("tail"), (Columns{"a:i=1", "b:s=x\ny"}));
  // The stray-quote warning names its line once.
  testshell::writeFile(path("quotes.csv"), "x\n\"a\"b\"\n\"c\"d\"\n");
  run(("read table \"" + path("quotes.csv") + "\"\n").c_str());
  EXPECT_NE(reported.find(" Warning> wrongly positioned quotes in line 2. (Reported only once.)"),
            std::string::npos)
      << reported;
  EXPECT_EQ(reported.find("in line 3"), std::string::npos) << reported;
}

// A wide header of one name over and over: each column takes the first
// free number after it, past a number given in the file, and an empty
// header its letter name.
TEST_F(ReadTableTest, WideHeadersOfOneNameAreNumberedInTurn) {
  const int n = 900;
  std::string head = "v5,", cells = "0,1";
  Columns want = {"v5:i=0", "B:i=1"};
  for (int c = 2, k = 0; c < n; c++, k += k == 4 ? 2 : 1) {
    head += ",v";
    cells += "," + std::to_string(c);
    want.push_back((k ? "v" + std::to_string(k) : std::string("v")) + ":i=" + std::to_string(c));
  }
  read("wide.csv", head + "\n" + cells + "\n", "header");
  EXPECT_EQ(columns("T"), want) << reported;
}

TEST_F(ReadTableTest, NamesFromFilesAndReplacedTables) {
  testshell::writeFile(path("data.csv.gz.csv"), "1\n");
  testshell::writeFile(path("pts.csv"), "1\n");
  run(("read table \"" + path("pts.csv") + "\"\nread table \"" + path("pts.csv") + "\"\n").c_str());
  EXPECT_EQ(fnimna("pts", nullptr), WD_TABLE);
  int before = sh->nTables;
  run(("read table \"" + path("pts.csv") + "\" delete\n").c_str());
  EXPECT_EQ(sh->nTables, before);  // replaced, not added
  EXPECT_EQ(columns("pts"), Columns{"A:i=1"});
  // The generic reader takes every row as data.
  testshell::writeFile(path("gen.csv"), "a,b\n1,x\n");
  run(("read table \"" + path("gen.csv") + "\" new\n").c_str());
  EXPECT_EQ(columns("gen"), (Columns{"A:s=a|1", "B:s=b|x"}));
  run(("read table \"" + path("none.csv") + "\" new\n").c_str());
  EXPECT_NE(reported.find("cannot open file " + path("none.csv") + " for reading."), std::string::npos)
      << reported;
  // Without a known suffix or separator the file is an all-file, and so
  // with an empty separator.
  testshell::writeFile(path("plain.txt"), "#>i k\n7\n");
  run(("read table \"" + path("plain.txt") + "\"\n").c_str());
  EXPECT_EQ(fnimna("k", nullptr), WD_INTEGER) << reported;
  testshell::writeFile(path("plain.csv"), "#>i m\n7\n");
  run(("read table \"" + path("plain.csv") + "\" separator=\"\"\n").c_str());
  EXPECT_EQ(fnimna("m", nullptr), WD_INTEGER) << reported;
  // Without a known suffix or separator the file is an all-file of
  // tables, not a delimited table: a text without sections makes nothing.
  testshell::writeFile(path("plain.txt"), "1\n");
  run(("read table \"" + path("plain.txt") + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(fnimna("plain", nullptr), WD_UNKNOWN);
}

TEST_F(ReadTableTest, PageScriptsReadOnlyWhatTheGateAllows) {
  testshell::writeFile(path("secret.csv"), "user:x:0\n");
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  run("read table \"/etc/passwd\" separator=\":\" name=\"pw\"\n");
  EXPECT_NE(reported.find("a script from a web page cannot read this file"), std::string::npos)
      << reported;
  EXPECT_NE(fnimna("pw", nullptr), WD_TABLE);
  run(("read table \"" + path("secret.csv") + "\" separator=\":\" name=\"pw\"\n").c_str());
  EXPECT_NE(fnimna("pw", nullptr), WD_TABLE);
  sh->inputSource.lineMode &= ~CMFI_AUTO_STARTUP;
}

// Reals as strtod reads their texts, bit for bit, also where the plain
// decimal reader takes them (long mantissas, limits, subnormals, overflow,
// signed zero), and the qualified forms beside them.
TEST_F(ReadTableTest, RealCellsAreStrtodsValues) {
  const char* texts[] = {"0.1", "-0", "5.", ".5", "+2.5", "1e400", "-1e400", "1e-400", "4.9406564584124654e-324",
                         "2.2250738585072011e-308", "1.7976931348623157e308", "9007199254740993",
                         "3.14159265358979323846264338327950288", "123456789012345678901234567890",
                         "0.000000000000000000000000001234", "1E22", "1e23", "7", "  12.5  ", "0x1p3"};
  std::string file = "v\n";
  for (const char* t : texts) file += std::string(t) + "\n";
  read("reals.csv", file, "header");
  int index = -1;
  ASSERT_EQ(fnimna("T", &index), WD_TABLE);
  const S_VATB* r = &sh->vatb[index];
  ASSERT_TRUE(r->nCol == 1 && r->tbty[0] == WD_RARRAYCONST && r->nRow == 20) << reported;
  const S_VADBAY* a = static_cast<const S_VADBAY*>(r->tb[0]);
  for (int k = 0; k < r->nRow; k++) {
    double want = std::strtod(texts[k], nullptr);
    EXPECT_EQ(std::memcmp(&a->pt[k], &want, sizeof want), 0) << texts[k] << ": " << a->pt[k];
    EXPECT_TRUE(!a->spec || a->spec[k] == 0) << texts[k];
  }
}

// A file of some megabytes: its input buffer goes back to the system behind
// the rows already cut, and every cell, the header names and a quoted cell
// running over two lines still arrive whole.
TEST_F(ReadTableTest, LargeFilesKeepEveryCell) {
  const int rows = 350000;
  std::string file = "id,\"x, y\",note\n";
  for (int i = 0; i < rows; i++)
    file += std::to_string(i) + "," + std::to_string(i) + ".25,\"n" + std::to_string(i) +
            (i % 1000 == 0 ? ",\nsecond\"" : "\"") + "\n";
  ASSERT_GT(file.size(), 8u << 20);
  read("large.csv", file, "header");
  int index = -1;
  ASSERT_EQ(fnimna("T", &index), WD_TABLE);
  VekTable t(&sh->vatb[index]);
  const S_VATB* r = t.record();
  ASSERT_EQ(r->nRow, rows);
  ASSERT_EQ(r->nCol, 3);
  EXPECT_STREQ(t.getColumnName(1, true), "x_y");
  const S_VAIIAY* ids = static_cast<const S_VAIIAY*>(r->tb[0]);
  const S_VADBAY* xs = static_cast<const S_VADBAY*>(r->tb[1]);
  const S_VASTAY* notes = static_cast<const S_VASTAY*>(r->tb[2]);
  int bad = 0;
  for (int i = 0; i < rows; i++) {
    std::string note = "n" + std::to_string(i) + (i % 1000 == 0 ? ",\nsecond" : "");
    if (ids->pt[i] != i || xs->pt[i] != i + 0.25 || !notes->pt[i] || note != notes->pt[i]) {
      if (++bad < 5) ADD_FAILURE() << "row " << i << ": " << ids->pt[i] << " " << xs->pt[i] << " "
                                   << (notes->pt[i] ? notes->pt[i] : "(null)");
    }
  }
  EXPECT_EQ(bad, 0);
}

// The scanner on its own: rows, columns and the type guess of one cell.
TEST(CsvScanner, CountsCutsAndGuesses) {
  struct {
    const char* bytes;
    int result, rows, cols;
  } cases[] = {
      {"a,b\n1,2\n", 1, 2, 2},
      {"\"open\n", -1, 0, 0},
      {"\n\n", 0, 0, 0},
      {"x\n\"y\nz\n", 1, 2, 1},  // the quoted field takes in the last line
  };
  for (const auto& c : cases) {
    // Lines as the input buffer holds them: each ended by a NUL.
    std::string buffer(c.bytes);
    for (char& ch : buffer)
      if (ch == '\n') ch = '\0';
    S_CSVSCAN scan;
    EXPECT_EQ(scanCsvBuffer(&buffer[0], static_cast<long long>(buffer.size()), ',', nullptr, 0, 0, scan),
              c.result)
        << c.bytes;
    EXPECT_EQ(scan.nRows, c.rows) << c.bytes;
    EXPECT_EQ(scan.nCols, c.cols) << c.bytes;
  }
  struct {
    const char* text;
    int before;
    bool number;
    int after;
  } guesses[] = {
      {"12", 0, false, 2},   {"12", 3, false, 3},   {"1.5", 2, false, 3},  {"x", 3, false, 1},
      {"", 2, false, 1},     {"", 2, true, 3},      {"", 0, true, 0},      {"ND", 0, false, 3},
      {"<5", 0, false, 3},   {"12abc", 0, false, 1}, {"2147483648", 0, false, 3},
      {" -7", 0, false, 2},  {"12", 1, false, 1},
  };
  for (const auto& g : guesses)
    EXPECT_EQ(guessTypeWDbspec(KivString(g.text), g.before, g.number), g.after) << g.text << " " << g.before;
}

}  // namespace rdtablecsv_test
