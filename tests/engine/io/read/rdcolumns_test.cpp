// Tests of the column readers through the command loop: kinds settled
// from the values (a late text keeps every row's text), separators, quotes
// and escapes, qualifiers, header names, free array names, the field list
// and the failures with their lines.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace rdcolumns_test {

// Each test writes a small file into the home directory, runs a read command on it as a user would
// type it, and checks the variables that come out. Messages of the command are looked up in
// reported, output of the print command in printed.
class ColumnReadTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the shell is used.
    if (HasFatalFailure()) return;
    enterHome();
    // Information lines go to reported too; with them off, an empty reported means a read without
    // complaints. Warnings stay on because a test looks for one.
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  // Writes text as file and runs the command on it.
  void read(const std::string& file, const std::string& text, const std::string& command) {
    testshell::writeFile(home + "/" + file, text);
    // The command names the file without its directory, which works because SetUp entered home.
    // Names of tables and arrays are derived from this file name: t.col gives table t.
    run((command + " \"" + file + "\"\n").c_str());
  }
  std::string print(const std::string& what) {
    run(("print " + what + "\n").c_str());
    return printed;
  }
  // Gives the kind of a variable, WD_UNKNOWN when there is none of that name; the tests use that
  // to show that something was not made.
  int type(const char* name) { return fnimna(name, nullptr); }
};

TEST_F(ColumnReadTest, TableColumnsTakeTheKindsOfTheirValues) {
  // One odd value settles the kind of a whole column: 3000000000 does not fit a 32-bit integer, so
  // its column becomes real, and word turns 12 and 3.50 into texts with 3.50 spelled as in the
  // file. An empty cell is 0 among numbers and an empty text among texts. With split="," two
  // commas enclose an empty cell, while by default a run of blanks and tabs is one separator.
  struct {
    const char* text;
    const char* command;  // read column group and its options
    const char* column;   // t.<column> printed
    const char* values;
    int kind;
  } cases[] = {
      {"#>-x---y---name-\n1 2.5 abc\n3 4 de\n", "", "t.x", "1 3 \n", WD_IARRAY},
      {"#>-x---y---name-\n1 2.5 abc\n3 4 de\n", "", "t.y", "2.5 4. \n", WD_RARRAY},
      {"#>-x---y---name-\n1 2.5 abc\n3 4 de\n", "", "t.name", "abc de \n", WD_SARRAY},
      {"#> a b\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n12 x\n", "", "t.b",
       "1 2 3 4 5 6 7 8 9 x \n", WD_SARRAY},
      {"#> a\n12\n3.50\nword\n", "", "t.a", "12 3.50 word \n", WD_SARRAY},
      {"#> a\n1e3\n2\n", "", "t.a", "1000. 2. \n", WD_RARRAY},
      {"#> a\n0x10\n1\n", "", "t.a", "16 1 \n", WD_IARRAY},
      {"#> a\n3000000000\n1\n", "", "t.a", "3000000000. 1. \n", WD_RARRAY},
      {"#> a b c\n1,,3\n,2,3\n", " split=\",\"", "t.a", "1 0 \n", WD_IARRAY},
      {"#> a b c\n\"x\",,3\n,2,3\n", " split=\",\"", "t.a", "x  \n", WD_SARRAY},
      {"#> a b\n   1 \t\t 2   \n", "", "t.b", "2 \n", WD_IARRAY},
      {"#> a b\nND 1\n<5 2\n", "", "t.a", "0. 5. \n", WD_RARRAY},
      {"#> a b\nND 1\nz 2\n", "", "t.a", "ND z \n", WD_SARRAY},
      {"#> a b\n<.5 1\n", "", "t.a", "<.5 \n", WD_SARRAY},
      {"#> a b\n\"one two\" 1\n\"a\\tb\\\"\" 2\n", "", "t.a", "one two a\tb\" \n", WD_SARRAY},
      {"#> a b\n1 2 # the rest\n# a comment\n\n3 4\n", "", "t.b", "2 4 \n", WD_IARRAY},
      {"1 x\n2 y\n", "", "t.2", "x y \n", WD_SARRAY},
      {"#>T other\n#> a\n1\n", " name=\"t\"", "t.a", "1 \n", WD_IARRAY},
  };
  for (const auto& c : cases) {
    // Every case ends up in table t, so each read replaces the table of the case before. The last
    // case gets there through name="t", which wins over the name in its #>T line.
    read("t.col", c.text, std::string("read column group") + c.command);
    EXPECT_EQ(reported, "") << c.text;
    EXPECT_EQ(type(c.column), c.kind) << c.text;
    EXPECT_EQ(print(c.column), c.values) << c.text;
    EXPECT_EQ(type("t"), WD_TABLE) << c.text;
  }
}

TEST_F(ColumnReadTest, QualifiersStayWithRealColumns) {
  // The rows cover the four qualifiers: ND gives value 0 with spec 1, <5 gives 5 with 2, >-2 gives
  // -2 with 3, and the plain 7.5 has 0.
  read("t.col", "#> a b\nND 1\n<5 2\n>-2 3\n7.5 4\n", "read column group");
  int kind = 0;
  const S_VADBAY* a = static_cast<const S_VADBAY*>(fnimnaValue("t.a", &kind));
  // The pointer was cast before its kind was known, so the kind must be confirmed before a is
  // followed.
  ASSERT_EQ(kind, WD_RARRAY);
  ASSERT_NE(a->spec, nullptr);
  const unsigned char spec[] = {1, 2, 3, 0};
  const double values[] = {0, 5, -2, 7.5};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(a->spec[i], spec[i]) << i;
    EXPECT_EQ(a->pt[i], values[i]) << i;
  }
  // The column reader skips the signs and keeps no qualifiers.
  read("c.col", "#> a b\n<5 1\n>6 2\n", "read column");
  const S_VAIIAY* c = static_cast<const S_VAIIAY*>(fnimnaValue("a", &kind));
  // With the signs gone, 5 and 6 are plain integers, hence an integer array here where the table
  // column above is real.
  ASSERT_EQ(kind, WD_IARRAY);
  EXPECT_EQ(c->pt[0], 5);
  EXPECT_EQ(c->pt[1], 6);
}

TEST_F(ColumnReadTest, TablesAreNamedReplacedAndListed) {
  read("data.col", "#>T mytable\n#> a\n1\n", "read column group");
  EXPECT_EQ(type("mytable"), WD_TABLE);
  // Reading the same table name again replaces the table: the result is 1 2 and not 1 1 2.
  read("data.col", "#>T mytable\n#> a\n1\n2\n", "read column group");
  EXPECT_EQ(print("mytable.a"), "1 2 \n");
  EXPECT_EQ(print("s_out"), "mytable \n");
  // The field list also sets the order: b is asked for first and becomes column 0, although a
  // comes first in the file.
  read("data.col", "#> a b c\n1 2 3\n", "read column group field={\"b\",\"a\"} name=\"F\"");
  EXPECT_EQ(type("F.c"), WD_UNKNOWN);
  int kind = 0;
  const S_VATB* f = static_cast<const S_VATB*>(fnimnaValue("F", &kind));
  ASSERT_EQ(kind, WD_TABLE);
  ASSERT_EQ(f->nCol, 2);
  // Columns carry the table name as a prefix in their own name.
  EXPECT_STREQ(static_cast<const S_VAANY*>(f->tb[0])->name, "F.b");
  EXPECT_STREQ(static_cast<const S_VAANY*>(f->tb[1])->name, "F.a");
  // A listed field that is missing costs only a warning as long as another one is found; table G
  // is still made, from a.
  read("data.col", "#> a b c\n1 2 3\n", "read column group field={\"a\",\"z\"} name=\"G\"");
  EXPECT_EQ(type("G"), WD_TABLE);
  EXPECT_NE(reported.find(" Warning> [289] field  z  not found in the database data.col"), std::string::npos)
      << reported;
}

TEST_F(ColumnReadTest, FailuresNameTheLine) {
  const std::string name124(124, 'n');
  struct {
    const char* text;
    std::string command;
    std::string message;
  } cases[] = {
      {"#>-x---y---name-\n1 2.5 abc\n3 4 de 5\n", "read column group",
       "[2461] different #fields 4 in line 3 vs 3 in line 2 of file  t.col\n2: 3 4 de 5"},
      {"#> a b\n1\n", "read column group", "[2461] different #fields 1 in line 2 vs 2 in line 1 of file  t.col"},
      {"#> a b\n1 2\n3 4 5\n", "read column",
       "[2465] different Nof fields (3,2) in lines 3 and 2 of file  t.col\n3 4 5"},
      {"#> a\n\"open\n", "read column group", "[2460] \" missing in line 2 of file  t.col"},
      {"#> a\n\"open\n", "read column", "[2464] \" missing in line 2 of file  t.col"},
      {"#> a\n# nothing\n", "read column group", "[3630] no arrays found in  t.col"},
      {"#> a\n", "read column", "[3633] no arrays found in  t.col"},
      {"#> a b a\n1 2 3\n", "read column group",
       "[3631] columns #1 and #3 have the same name a! Correct it and try again"},
      {"#> a a\n1 2\n", "read column", "[3634] columns #1 and #2 have the same name! Correct it and try again"},
      {"#> a b\n1 2\n", "read column group field={\"z\"}",
       "[2459] no fields selected by the  field=S_ option in file t.col"},
      {"#> a\n1\n", "read column group name=\"" + name124 + "\"", "[2456] name '" + name124 + "' is too long"},
      {"#> a\n1\n", "read column group name=\"l_info\"", "[2455] name 'l_info' is busy"},
  };
  for (const auto& c : cases) {
    read("t.col", c.text, c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << "\n" << reported;
    // A failed read must not leave a table t behind, not even one with the rows read before the
    // bad line.
    EXPECT_EQ(type("t"), WD_UNKNOWN) << c.command;
  }
}

TEST_F(ColumnReadTest, ArraysTakeFreeNames) {
  // Both names are taken beforehand, so column x has to move to x1 and the first real array to R2.
  run("x = 5\nR1 = 1.5\n");
  // The header words rarray and sarray stand for numbered names: R or S with the next free number,
  // where S1 is still free.
  read("t.col", "#> x rarray sarray\n1 2.5 a\n", "read column");
  EXPECT_EQ(reported, "");
  // The variable that was there first keeps its value; arrays do not replace it as a table would
  // replace a table.
  EXPECT_EQ(print("x"), "5 \n");
  EXPECT_EQ(print("x1"), "1 \n");
  EXPECT_EQ(type("R2"), WD_RARRAY);
  EXPECT_EQ(type("S1"), WD_SARRAY);
  EXPECT_EQ(print("s_out"), "x1 R2 S1 \n");
  // Without a header the columns are named after the input.
  read("data.col", "1 2\n3 4\n", "read column");
  // Column 2 of data.col becomes data2, holding the second value of each row.
  EXPECT_EQ(print("data2"), "2 4 \n");
}

TEST_F(ColumnReadTest, ColumnSeparatorsAndJoinedLines) {
  // The separator option holds for this command alone, which the print of s_fieldDelimiter below
  // confirms.
  read("s.col", "#> a b\n1;x\n2;y\n", "read column separator=\";\"");
  EXPECT_EQ(print("b"), "x y \n");
  EXPECT_EQ(print("s_fieldDelimiter"), "  \t\t \n");  // put back after the read
  // The backslash ends the first line, so 1 2 and 3 form one row with the three fields the header
  // asks for.
  read("j.col", "#> p q r\n1 2 \\\n3\n", "read column none");
  EXPECT_EQ(print("r"), "3 \n");
  // A backslash that ends the file joins nothing.
  read("j.col", "#> p q\n1 2\n3 4\\", "read column none");
  // The backslash stays part of the last value, which makes the column text. The name is q1
  // because the read before already made q.
  EXPECT_EQ(print("q1"), "2 4\\ \n");
}

TEST_F(ColumnReadTest, InformationLineListsTheArrays) {
  // SetUp switches information off before each test, so it is switched on here and needs no
  // restoring.
  setLogical("l_info", 1);
  read("t.col", "#> a b\n1 2\n3 4\n", "read column");
  EXPECT_NE(reported.find(" Info> 2 arrays[1:2] read from  t.col (see s_out): a b"), std::string::npos)
      << reported;
}

TEST_F(ColumnReadTest, LateTextsAreTheSameReadOnceOrReadAgain) {
  // With the trace on every late text reads the rows again from the start;
  // without it the texts are taken from the rows read. Both give the file's
  // texts.
  struct {
    const char* text;
    const char* options;
    const char* column;
    const char* texts;
  } cases[] = {
      {"#> a b c\n1 2 3\n4 x 6\n7 8 y\n\"q r\" 9 10\n", "", "t.a", "1 4 7 q r \n"},
      {"#> a b c\n1 2 3\n4 x 6\n7 8 y\n\"q r\" 9 10\n", "", "t.c", "3 6 y 10 \n"},
      {"#> a b\n1.50,\"2,5\"\n3,\n", " split=\",\"", "t.b", "2,5  \n"},
      {"#> a b\n1.50,2\nz,ND\n", " split=\",\"", "t.a", "1.50 z \n"},
      {"#> a b\n1 2\n1 2 # c\n3 4e\n", "", "t.b", "2 2 4e \n"},
  };
  for (const auto& c : cases)
    for (int bug : {0, 1}) {
      setLogical("l_bug", static_cast<unsigned char>(bug));
      read("t.col", c.text, std::string("read column group") + c.options);
      // The trace is switched off before print, whose output is compared exactly.
      setLogical("l_bug", 0);
      EXPECT_EQ(print(c.column), c.texts) << c.text << " trace " << bug;
    }
}

}  // namespace rdcolumns_test
