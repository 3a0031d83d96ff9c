// Tests of the add command: empty rows and rows of another table (by name,
// by position, filtered, into a new table), the refusals that leave the
// table as it was, columns from scalars, arrays and tables with their
// names, positions and replacements, headers of every kind, rows of
// matrices, the forms handed on to other subsystems, and chemical
// functions over a column of molecules against RDKit's counts (the table
// bzr_counts.tsv beside this file, from tools/chem/gen_bzr_counts.py).
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/sourcedir.h"
#include "tests/tables/shell/tablescript.h"

namespace tableadd_test {

using tablescript::listed;
using Listing = std::vector<std::string>;

const char kSyntax[] = "Syntax:\n add slide [gui]";

class AddTest : public tablescript::TableScriptTest {
protected:
  void SetUp() override {
    TableScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    TableScriptTest::TearDown();
  }
  // t: an integer and a string column of three rows; u: the same names in
  // another order and type, and a third column, in two rows.
  void tables() {
    table("t", "a,b\n1,x\n2,y\n3,z\n");
    table("u", "b,a,c\nq,7.5,1\nr,8,2\n");
  }
  S_VATB* record(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // The headers of table name in order as "name:type=value" (integers,
  // reals and strings), else "name:type".
  Listing headers(const char* name) {
    const S_VATB* r = record(name);
    if (!r) return {"no table"};
    Listing out;
    VekTable t(const_cast<S_VATB*>(r));
    for (int i = r->nCol; i < r->nCol + r->nHeader; i++) {
      std::string s = std::string(t.descName(i).c_str()) + ":" + std::to_string(r->tbty[i]);
      const void* h = r->tb[i];
      if (r->tbty[i] == WD_INTCONST) s += "=" + std::to_string(static_cast<const S_VAII*>(h)->value);
      if (r->tbty[i] == WD_REALCONST) s += "=" + std::to_string(static_cast<const S_VADB*>(h)->value);
      if (r->tbty[i] == WD_STRCONST) s += std::string("=") + static_cast<const S_VAST*>(h)->vu;
      if (r->tbty[i] == WD_LOGCONST) s += "=" + std::to_string(static_cast<const S_VALO*>(h)->value);
      out.push_back(s);
    }
    return out;
  }
  // The rows of matrix name as "r|r;r|r".
  std::string matrixRows(const char* name) {
    int type = 0;
    const S_VAMT* m = static_cast<const S_VAMT*>(fnimnaValue(name, &type));
    if (type != WD_MATRIX || !m) return "no matrix";
    std::string s = std::to_string(m->rows) + "x" + std::to_string(m->cols) + ":";
    for (int i = 0; m->mt && i < m->rows; i++) {
      if (i) s += ";";
      for (int j = 0; j < m->cols; j++) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%s%g", j ? "|" : "", m->mt[i][j]);
        s += cell;
      }
    }
    return s;
  }
  std::string text(const char* name) { return settingText(name); }
};

TEST_F(AddTest, RowsEmptyOrFromAnotherTable) {
  struct {
    const char* command;
    Listing table;
    long long out;
    const char* printed;  // a line it must print, or null
  } cases[] = {
      {"add t\n", {"a:i=1|2|3|0", "b:s=x|y|z|"}, 4, nullptr},
      {"add t 0\n", {"a:i=1|2|3|0", "b:s=x|y|z|"}, 4, nullptr},
      {"add t 4\n", {"a:i=1|2|3|0", "b:s=x|y|z|"}, 4, nullptr},
      {"add t 1 number=3\n", {"a:i=0|0|0|1|2|3", "b:s=|||x|y|z"}, 1, nullptr},
      {"add t 2 number=2\n", {"a:i=1|0|0|2|3", "b:s=x|||y|z"}, 2, nullptr},
      // Columns by name, each cell converted to the destination's kind.
      {"add t u\n", {"a:i=1|2|3|8|8", "b:s=x|y|z|q|r"}, 4,
       " Info> Columns t.a and u.a have different types. Conversion will be applied\n"},
      {"add t 1 u\n", {"a:i=8|8|1|2|3", "b:s=q|r|x|y|z"}, 1, nullptr},
      // simple: by position; letters make no integers.
      {"add t u simple\n", {"a:i=1|2|3|0|0", "b:s=x|y|z|7.5|8."}, 4, nullptr},
      // Only the rows that the word selects.
      {"add t u[2]\n", {"a:i=1|2|3|8", "b:s=x|y|z|r"}, 4, nullptr},
      {"add t t\n", {"a:i=1|2|3|1|2|3", "b:s=x|y|z|x|y|z"}, 4, nullptr},
      // A computed table goes into the shell table after it.
      {"add Transpose(u) t\n", {"a:i=1|2|3|0|0|0", "b:s=x|y|z|||"}, 4, nullptr},
  };
  for (const auto& c : cases) {
    tables();
    setInteger("i_out", -7);
    run(c.command);
    EXPECT_EQ(listed("t"), c.table) << c.command;
    EXPECT_EQ(integer("i_out"), c.out) << c.command;
    if (c.printed) {
      EXPECT_NE(printed.find(c.printed), std::string::npos) << c.command << printed << reported;
    }
    EXPECT_EQ(listed("u"), (Listing{"b:s=q|r", "a:r=7.5|8", "c:i=1|2"})) << c.command;
  }
  // Texts without a number make a real column not converted.
  table("w", "r\n1.5\n");
  run("add w u simple\n");
  EXPECT_EQ(listed("w"), (Listing{"r:r=1.5|ND|ND"}));
  EXPECT_NE(reported.find(" Warning> column 'u.b' was not converted\n"), std::string::npos) << reported;
}

TEST_F(AddTest, ANewNameTakesACopyOfTheSource) {
  tables();
  struct {
    const char* command;
    const char* name;
    Listing table;
  } cases[] = {
      {"add n u\n", "n", {"b:s=q|r", "a:r=7.5|8", "c:i=1|2"}},
      {"add n2 u[2] 5\n", "n2", {"b:s=r", "a:r=8", "c:i=2"}},
  };
  for (const auto& c : cases) {
    setInteger("i_out", -7);
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(listed(c.name), c.table) << c.command;
    EXPECT_EQ(integer("i_out"), 1) << c.command;
  }
  EXPECT_EQ(listed("u"), (Listing{"b:s=q|r", "a:r=7.5|8", "c:i=1|2"}));
}

TEST_F(AddTest, RowRefusalsLeaveTheTables) {
  struct {
    const char* command;
    const char* reported;
  } cases[] = {
      {"add t 9\n", "insert index 9 out of range [1:4]. Syntax:\n add slide"},
      {"add t -1\n", "insert index -1 out of range [1:4]. Syntax:\n add slide"},
      {"add 5\n", "[3879] wrong arguments. Syntax:\n add slide"},
      {"add t u 2.5\n", "[3879] wrong arguments. Syntax:"},
      {"add t u u\n", "[3879] wrong arguments. Syntax:"},
      {"add Transpose(u)\n", "[3879] wrong arguments. Syntax:"},
      {"add Transpose(u) Transpose(u)\n", "[3879] wrong arguments. Syntax:"},
      // A new name without a source is nothing to copy.
      {"add fresh\n", "[3879] wrong arguments. Syntax:"},
  };
  tables();
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    EXPECT_EQ(listed("t"), (Listing{"a:i=1|2|3", "b:s=x|y|z"})) << c.command;
    EXPECT_EQ(listed("u"), (Listing{"b:s=q|r", "a:r=7.5|8", "c:i=1|2"})) << c.command;
  }
  EXPECT_FALSE(exists("fresh"));
}

TEST_F(AddTest, ColumnsFromArguments) {
  struct {
    const char* command;
    Listing table;
    const char* printed;  // the whole output, or null
  } cases[] = {
      {"add column t 5 name=\"five\"\n", {"a:i=1|2|3", "b:s=x|y|z", "five:i=5|5|5"},
       " Info> 1 column  'five' added to table 't'\n"},
      // Without a name, the standard name of the third descriptor.
      {"add column t 5\n", {"a:i=1|2|3", "b:s=x|y|z", "C:i=5|5|5"}, nullptr},
      {"add column t 2.5 \"w\" name={\"r\" \"s\"}\n",
       {"a:i=1|2|3", "b:s=x|y|z", "r:r=2.5|2.5|2.5", "s:s=w|w|w"},
       " Info> 2 columns 'r,s' added to table 't'\n"},
      {"sv = \"hi\"\nadd column t sv name=\"h\"\n", {"a:i=1|2|3", "b:s=x|y|z", "h:s=hi|hi|hi"}, nullptr},
      // index= places the k-th new column at index + k.
      {"add column t {7 8 9} {1.5 2.5 3.5} name={\"p\" \"q\"} index=2\n",
       {"a:i=1|2|3", "p:i=7|8|9", "q:r=1.5|2.5|3.5", "b:s=x|y|z"}, nullptr},
      {"add column t {7 8 9} name=\"p\" index=9\n", {"a:i=1|2|3", "b:s=x|y|z", "p:i=7|8|9"}, nullptr},
      // A name beyond the list is the base name made unique.
      {"add column t 1 2 name=\"p\"\n", {"a:i=1|2|3", "b:s=x|y|z", "p:i=1|1|1", "p_1:i=2|2|2"}, nullptr},
      {"add column t 5 name=\"x.y\"\n", {"a:i=1|2|3", "b:s=x|y|z", "y:i=5|5|5"}, nullptr},
      // A column of the name and type is replaced where it stands; another
      // type only with delete; append never replaces.
      {"add column t {7 8 9} name=\"a\"\n", {"a:i=7|8|9", "b:s=x|y|z"}, nullptr},
      {"add column t 2.5 name=\"a\" delete\n", {"a:r=2.5|2.5|2.5", "b:s=x|y|z"}, nullptr},
      {"add column t 5 name=\"a\" append\n", {"a:i=1|2|3", "b:s=x|y|z", "a_1:i=5|5|5"}, nullptr},
      // Every column of a table argument, at the end.
      {"add column t v\n", {"a:i=1|2|3", "b:s=x|y|z", "c:i=4|5|6", "d:r=<4.5|ND|2"},
       " Info> 2 columns 'c,d' added to table 't'\n"},
      {"add column t t\n", {"a:i=1|2|3", "b:s=x|y|z", "a_1:i=1|2|3", "b_1:s=x|y|z"}, nullptr},
      // A column argument keeps the qualifiers of its reals.
      {"add column t v.d name=\"q\"\n", {"a:i=1|2|3", "b:s=x|y|z", "q:r=<4.5|ND|2"}, nullptr},
      {"add column t\n", {"a:i=1|2|3", "b:s=x|y|z"}, " Info> 0 columns '' added to table 't'\n"},
      {"add column t 5 mute\n", {"a:i=1|2|3", "b:s=x|y|z", "C:i=5|5|5"}, ""},
  };
  for (const auto& c : cases) {
    table("t", "a,b\n1,x\n2,y\n3,z\n");
    table("v", "c,d\n4,<4.5\n5,ND\n6,2\n");
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(listed("t"), c.table) << c.command;
    if (c.printed) {
      EXPECT_EQ(printed, c.printed) << c.command;
    }
    EXPECT_TRUE(record("t")->flags & VA_MODIFIED) << c.command;
  }
}

TEST_F(AddTest, AnEmptyTableTakesTheArgumentsRows) {
  table("v", "c,d\n4,<4.5\n5,ND\n6,2\n");
  struct {
    const char* command;
    const char* name;
    Listing table;
  } cases[] = {
      {"add column e {1 2}\n", "e", {"A:i=1|2"}},
      {"add column f 5\n", "f", {"A:i="}},
      // A table without rows or columns comes first among the tables.
      {"add column g v\n", "g", {"c:i=4|5|6", "d:r=<4.5|ND|2"}},
  };
  VekTable g;
  g.makeInShell(KivString("g"), 0, false);
  ASSERT_FALSE(g.isNull());
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(listed(c.name), c.table) << c.command;
  }
}

TEST_F(AddTest, ColumnRefusalsLeaveTheTable) {
  matrix("M", 1, 1, {1});
  table("u2", "c\n1\n2\n");
  struct {
    const char* command;
    const char* reported;
  } cases[] = {
      {"add column t 2.5 name=\"a\"\n", "Unable to overwrite shell object 't.a'."},
      // The size is checked before the column of the name goes.
      {"add column t {1 2} name=\"a\"\n", "[3932] size of array a (2) does not match the size of the table t (3)"},
      {"add column t {1 2} name=\"a\" delete\n",
       "[3932] size of array a (2) does not match the size of the table t (3)"},
      {"add column t {1 2}\n", "[3932] size of array C (2) does not match the size of the table t (3)"},
      {"add column t u2\n", "[3932] size of table u2 (2) does not match the size of the table t (3)"},
      {"add column t M\n", " unsupported type for appending column."},
      {"add column 5\n", "[3929] no table specified Syntax:\n add slide"},
      {"add column t function=\"zz*2\" name=\"a\" delete\n", "in column function expression: unknown identifier 'zz'"},
  };
  for (const auto& c : cases) {
    table("t", "a,b\n1,x\n2,y\n3,z\n");
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    EXPECT_EQ(listed("t"), (Listing{"a:i=1|2|3", "b:s=x|y|z"})) << c.command;
  }
}

TEST_F(AddTest, ReplacementsKeepRowsPlacesAndArguments) {
  // The only column replaced: the table keeps its rows and row words.
  table("s", "a\n1\n2\n3\n");
  record("s")->ms[1] |= 4;
  run("add column s 5 name=\"a\"\n");
  EXPECT_EQ(listed("s"), (Listing{"a:i=5|5|5"}));
  ASSERT_EQ(record("s")->nRow, 3);
  EXPECT_TRUE(record("s")->ms[1] & 4);
  // A header replaced by a column: the column comes last among the columns.
  table("t", "a,b\n1,x\n2,y\n3,z\n");
  run("add header t 1.5 \"w\" name={\"h\" \"g\"}\nadd column t 5 name=\"g\" delete\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(listed("t"), (Listing{"a:i=1|2|3", "b:s=x|y|z", "g:i=5|5|5"}));
  EXPECT_EQ(headers("t"), (Listing{"h:8=1.500000"}));
  // Deleting t.a moves the later integer arrays of the store down: the
  // argument is found again by its name.
  table("t", "a,b\n1,x\n2,y\n3,z\n");
  run("x = {7 8 9}\nadd column t x name=\"a\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(listed("t"), (Listing{"a:i=7|8|9", "b:s=x|y|z"}));
  // A column replaced by itself keeps its cells.
  run("add column t t.a name=\"a\"\nadd column t t.b name=\"b\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(listed("t"), (Listing{"a:i=7|8|9", "b:s=x|y|z"}));
}

TEST_F(AddTest, ColumnsCarryTheArraysExtrasAndFlags) {
  table("t", "a\n1\n");
  KivString name("P1");
  unsigned index = makeShellParray1(new NumVector<int>(2, 9), PT_IVECTOR, name, 0x2000 | 0x100 | 0x4);
  ASSERT_NE(index, static_cast<unsigned>(-1));
  run("add column t P1 name=\"p\" format=\"%5d\"\n");
  EXPECT_EQ(reported, "");
  const S_VATB* r = record("t");
  ASSERT_EQ(r->nCol, 2);
  ASSERT_EQ(r->tbty[1], WD_PARRAYCONST);
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(r->tb[1]);
  EXPECT_EQ(p->itemKind, PT_IVECTOR);
  ASSERT_NE(p->pt, nullptr);
  ASSERT_NE(p->pt[0], nullptr);
  EXPECT_NE(p->pt[0], sh->vaptay[index].pt[0]);  // a copy of the item
  EXPECT_EQ(p->flags & (0x2000 | 0x100 | 0x4), 0x2000u);
  ASSERT_NE(p->extra, nullptr);
  EXPECT_STREQ(static_cast<const ArrayExtra*>(p->extra)->format.c_str(), "%5d");
  // The display extras of an array argument come along.
  run("add column t t.p name=\"p2\"\n");
  r = record("t");
  ASSERT_EQ(r->nCol, 3);
  const S_VAPTAY* p2 = static_cast<const S_VAPTAY*>(r->tb[2]);
  ASSERT_NE(p2->extra, nullptr);
  EXPECT_STREQ(static_cast<const ArrayExtra*>(p2->extra)->format.c_str(), "%5d");
}

TEST_F(AddTest, HeadersOfEveryKind) {
  table("t", "a\n1\n");
  table("u", "c\n1\n");
  struct {
    const char* command;
    Listing headers;
    const char* reported;  // null: nothing reported
  } cases[] = {
      {"add header t 2.5 \"x\" name={\"r\" \"s\"}\n", {"r:8=2.500000", "s:10=x"}, nullptr},
      {"add header t 7 name=\"r\"\n", {"r:8=2.500000", "s:10=x"}, "Unable to overwrite shell object 't.r'."},
      {"add header t 7 name=\"r\" delete\n", {"r:6=7", "s:10=x"}, nullptr},
      {"add header t 4 ball\n", {"r:6=7", "s:10=x", "D:6=4"}, " Warning> skipping wrong option 'ball'"},
      {"add header t {1 2 3 4} name=\"v\"\n", {"r:6=7", "s:10=x", "D:6=4", "v:12"}, nullptr},
      {"add header t yes name=\"l\"\n", {"r:6=7", "s:10=x", "D:6=4", "v:12", "l:18=1"}, nullptr},
      {"add header t u\n", {"r:6=7", "s:10=x", "D:6=4", "v:12", "l:18=1"}, "[3974] wrong argument found."},
      {"add header 5\n", {"r:6=7", "s:10=x", "D:6=4", "v:12", "l:18=1"},
       "[3971] no table specified Syntax:\n add slide"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(headers("t"), c.headers) << c.command;
    if (c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    else
      EXPECT_EQ(reported, "") << c.command;
  }
  EXPECT_EQ(listed("t"), (Listing{"a:i=1"}));
  int type = 0;
  const S_VAIIAY* v = static_cast<const S_VAIIAY*>(fnimnaValue("t.v", &type));
  ASSERT_EQ(type, WD_IARRAY);
  EXPECT_EQ(std::vector<int>(v->pt, v->pt + v->size), (std::vector<int>{1, 2, 3, 4}));

  run("add header t 1 2 name={\"h1\" \"h2\"} show off\n");
  EXPECT_NE(printed.find(" Info> 2 headers 'h1,h2' added to table 't'\n"), std::string::npos) << printed;
  const S_VATB* r = record("t");
  for (int i = r->nCol; i < r->nCol + r->nHeader; i++) {
    unsigned int flags = static_cast<const S_VAANY*>(r->tb[i])->flags;
    bool shown = std::string(VekTable(const_cast<S_VATB*>(r)).descName(i).c_str()).rfind("h", 0) != 0;
    EXPECT_EQ((flags & 1) == 0, shown) << i;
    EXPECT_TRUE(flags & VA_MODIFIED) << i;
  }
  // A new name makes the table.
  run("add header nh 5 name=\"k\"\n");
  EXPECT_EQ(headers("nh"), (Listing{"k:6=5"}));
}

TEST_F(AddTest, MatrixRows) {
  matrix("N", 1, 2, {5, 6});
  matrix("P", 1, 3, {1, 2, 3});
  struct {
    const char* command;
    const char* rows;
    const char* reported;  // null: nothing reported
  } cases[] = {
      {"add matrix {1.5 2.5}\n", "1x2:1.5|2.5", nullptr},
      {"add matrix M {3.0 4.0}\n", "2x2:1.5|2.5;3|4", nullptr},
      {"add M {5.0}\n", "2x2:1.5|2.5;3|4", " [4012] array-matrix size mismatch 1 vs 2"},
      {"add matrix M M\n", "4x2:1.5|2.5;3|4;1.5|2.5;3|4", nullptr},
      {"add M N\n", "5x2:1.5|2.5;3|4;1.5|2.5;3|4;5|6", nullptr},
      {"add matrix M P\n", "5x2:1.5|2.5;3|4;1.5|2.5;3|4;5|6", " [4012] n_columns mismatch m= 2 vs 3"},
      {"add matrix M\n", "5x2:1.5|2.5;3|4;1.5|2.5;3|4;5|6", "[4010] no rows specified for addition to M"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(matrixRows("M"), c.rows) << c.command;
    if (c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    else
      EXPECT_EQ(reported, "") << c.command;
  }
  EXPECT_EQ(text("s_out"), "M");
  // A named new matrix takes its column count from the first row, quietly.
  run("add matrix Z {1.0 2.0 3.0}\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(matrixRows("Z"), "1x3:1|2|3");
  EXPECT_EQ(text("s_out"), "M");
  run("add matrix {1.0}\n");
  EXPECT_EQ(printed, " Info> matrix M_1 created.\n");
  EXPECT_EQ(text("s_out"), "M_1");
}

TEST_F(AddTest, FormsOfOtherSubsystems) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  struct {
    const char* command;
    const char* reported;
  } cases[] = {
      {"add dravex\n", "unable to find connection ''"},
      {"add molecule a_*.*\n", " Error> Syntax:\n add slide"},
      {"add molecule\n", " Error> Syntax:\n add slide"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
  }
  // Two molecule selections: the tether-view link of the first molecules.
  run("add molecule a_*.* a_*.*\n");
  EXPECT_EQ(reported, "");
}

// The column expression's values come from the row evaluator.
TEST_F(AddTest, ColumnsFromAnExpression) {
  struct {
    const char* command;
    Listing table;
    const char* expression;  // the generating expression of column d
  } cases[] = {
      {"add column t function=\"a*2\" name=\"d\"\n", {"a:i=1|2|3", "b:s=x|y|z", "d:i=2|4|6"}, "a*2"},
      {"add column t function=\"a*2\" name=\"d\" only\n", {"a:i=1|2|3", "b:s=x|y|z", "d:i=2|4|6"}, ""},
      {"add column t function=\"a*2\" name=\"d\" index=1\n", {"d:i=2|4|6", "a:i=1|2|3", "b:s=x|y|z"}, "a*2"},
      {"add column t 0 name=\"d\"\nadd column t function=\"a+1\" name=\"d\"\n",
       {"a:i=1|2|3", "b:s=x|y|z", "d:i=2|3|4"}, "a+1"},
  };
  for (const auto& c : cases) {
    table("t", "a,b\n1,x\n2,y\n3,z\n");
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(listed("t"), c.table) << c.command;
    VekTable t(record("t"));
    int col = t.columnIndex(KivString("d"));
    ASSERT_GE(col, 0) << c.command;
    const ArrayExtra* extra = static_cast<const ArrayExtra*>(static_cast<const S_VAAY*>(t.record()->tb[col])->extra);
    EXPECT_EQ(std::string(extra ? extra->expressions[ArrayExtra::GENERATING_EXPRESSION].c_str() : ""), c.expression)
        << c.command;
  }
  // An index beyond the columns is not clamped: nothing is added.
  table("t", "a,b\n1,x\n2,y\n3,z\n");
  run("add column t function=\"a*2\" name=\"d\" index=9\n");
  EXPECT_EQ(listed("t"), (Listing{"a:i=1|2|3", "b:s=x|y|z"}));
  // Words the expression form leaves print the syntax.
  run("add column t function=\"a*2\" name=\"e\" 5\n");
  EXPECT_NE(reported.find(kSyntax), std::string::npos) << reported;
}

// ---- chemical functions over a column of molecules

class MoleculeColumnTest : public tablescript::ChemicalTableTest {
protected:
  void SetUp() override {
    ChemicalTableTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // The words run's print gave.
  static std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  }
};

const char kBzr[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";

// Nof_Fragments over the molecule column counts, row by row, what RDKit
// counts in the same records, and what the function counts in each row's
// SMILES text, the form the filter test takes.
TEST_F(MoleculeColumnTest, FragmentCountsOfAMoleculeColumn) {
  ASSERT_EQ(access(kBzr, R_OK), 0) << kBzr << " is missing: scripts/setup installs it with rdkit-data";
  std::ifstream in(testsource::sourceDir() + "/tests/tables/shell/bzr_counts.tsv");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  ASSERT_EQ(rows.size(), 164u) << "tests/tables/shell/bzr_counts.tsv: run tools/chem/gen_bzr_counts.py";
  run((std::string("read table \"") + kBzr + "\" name=\"T\"\nprint T.NAME_\n").c_str());
  ASSERT_EQ(reported, "");
  std::vector<std::string> names = words(printed);
  ASSERT_EQ(names.size(), 163u);
  for (size_t r = 1; r < rows.size(); r++) EXPECT_EQ(names[r - 1], rows[r][1]) << "row " << r;
  const std::vector<std::string>& patterns = rows[0];
  for (size_t k = 2; k < patterns.size(); k++) {
    const std::string& p = patterns[k];
    run(("add column T function=\"Nof_Fragments(mol, '" + p + "')\" name=\"n\"\nprint T.n\n").c_str());
    EXPECT_EQ(reported, "") << p;
    std::vector<std::string> column = words(printed);
    run(("add column T function=\"Nof_Fragments(Smiles(mol), '" + p + "')\" name=\"s\"\nprint T.s\n").c_str());
    std::vector<std::string> texts = words(printed);
    ASSERT_EQ(column.size(), 163u) << p;
    ASSERT_EQ(texts.size(), 163u) << p;
    for (size_t r = 1; r < rows.size(); r++) {
      EXPECT_EQ(column[r - 1], rows[r][k]) << p << " in row " << r << " " << rows[r][1];
      EXPECT_EQ(texts[r - 1], column[r - 1]) << p << " in the SMILES of row " << r;
    }
  }
}

// A chemical function over cells that hold no chemical (a ring left open,
// an element that does not exist) gives 0 there without a message, and
// the column keeps the counts of its other rows.
TEST_F(MoleculeColumnTest, CellsWithoutAChemicalCountZero) {
  table("s", "smi\nc1ccccc1\nC1CC\n[#200]\nCCO\n");
  struct {
    const char* function;
    const char* counts;
  } cases[] = {
      {"Nof_Atoms(smi)", "6 0 0 3"},
      {"Nof_Rings(smi)", "1 0 0 0"},
      {"Nof_Fragments(smi, 'C')", "0 0 0 2"},
  };
  for (const auto& c : cases) {
    run((std::string("add column s function=\"") + c.function + "\" name=\"n\"\nprint s.n\n").c_str());
    EXPECT_EQ(reported, "") << c.function;
    std::vector<std::string> got = words(printed);
    std::string joined;
    for (const std::string& w : got) joined += (joined.empty() ? "" : " ") + w;
    EXPECT_EQ(joined, c.counts) << c.function;
  }
}

}  // namespace tableadd_test
