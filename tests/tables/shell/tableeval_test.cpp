// Tests of column expressions and generated columns: the row evaluator's
// names (columns, LABEL, ROW, SHELLVAR) and what folds while parsing, the
// row mask, the recomputation of one column or of every generated column
// in dependency order, its messages, and build column through the command
// loop, also for input from a page.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/projectfile/projwrite.h"  // vkWriteBinary
#include "engine/shell/interp/cmfile.h"            // CMFI_AUTO_STARTUP
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"             // azcmll
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // demandArraySpec
#include "engine/util/vkalloc.h"  // msncpy
#include "tables/shell/arrayextra.h"
#include "tables/shell/tableeval.h"
#include "tables/shell/vektable.h"
#include "tests/tables/shell/tablescript.h"

namespace tableeval_test {

using tablescript::Columns;

// Runs f on a thread of a small stack (256 KiB).
void onSmallStack(void (*f)(void*), void* arg) {
  struct Call {
    void (*f)(void*);
    void* arg;
  } call{f, arg};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    Call* c = static_cast<Call*>(p);
    c->f(c->arg);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &call), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

class TableEvalTest : public tablescript::TableScriptTest {
protected:
  void SetUp() override {
    tablescript::TableScriptTest::SetUp();
    setLogical("l_info", 1);
  }
  static S_VATB* record(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // Stores text as the generating expression of column col of table name,
  // as the add column command does.
  void expression(const char* name, const char* col, const char* text) {
    S_VATB* r = record(name);
    ASSERT_NE(r, nullptr) << name;
    int c = VekTable(r).columnIndex(KivString(col));
    ASSERT_GE(c, 0) << col;
    ArrayExtra* x = demandArrayExtraField(static_cast<S_VAAY*>(r->tb[c])->extra);
    ASSERT_NE(x, nullptr);
    x->expressions.r(ArrayExtra::GENERATING_EXPRESSION) = text ? KivString(text) : KivString();
  }
  // The elements of a vector value as texts joined by "|", collections in
  // their JSON text without blanks.
  static std::string values(const KivVariant& v) {
    std::string s;
    for (int i = 0; i < v.vectorSize(); i++) {
      if (i) s += "|";
      const std::string text = v.elementAt(i).toString().c_str();
      for (char ch : text)
        if (ch != ' ' && ch != '\n') s += ch;
    }
    return s;
  }
  // The value of text for every row of table name under mask, or
  // "parse: <error>".
  std::string evaluated(const char* name, const char* text, unsigned int mask = 1) {
    VekTableEval e(VekTable(record(name)), mask);
    if (!e.setExpression(text)) return "parse: " + std::string(e.errorText.c_str());
    return values(e.evalEachRow());
  }
};

// Every name an expression can use, with its value row by row.
TEST_F(TableEvalTest, NamesTakeTheirValuesRowByRow) {
  table("t", "a,r,s\n1,0.5,x\n2,1.5,y\n3,2.5,z\n");
  VekTable t(record("t"));
  ASSERT_TRUE(t.allocRowex());
  static_cast<S_ROW_EX*>(t.record()->rowex)[1].label = 4;
  run("arr = {5, 6}\n");
  run("word = \"w\"\n");
  struct {
    const char* expression;
    const char* values;
  } cases[] = {
      {"a*2+r", "2.5|5.5|8.5"},
      {"s + a", "x1|y2|z3"},
      {"ROW", "1|2|3"},
      {"LABEL", "0|4|0"},
      {"SHELLVAR(\"word\") + ROW", "w1|w2|w3"},
      {"SHELLVAR(\"arr\")", "[5,6]|[5,6]|[5,6]"},
      {"SHELLVAR(\"nothing\")", "||"},
      {"SHELLVAR(\"word\", 1)", "||"},
      {"SHELLVAR(s)", "||"},  // not a constant name, and no such variables
      {"zz", "parse: unknown identifier 'zz'\n\tSupported names: a,r,s"},
      {"_", "parse: unknown identifier '_'\n\tSupported names: a,r,s"},
      {"A", "parse: unknown identifier 'A'\n\tSupported names: a,r,s"},  // names are case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(evaluated("t", c.expression), c.values) << c.expression;
}

// Column names, LABEL and ROW answer null while parsing so that folding
// keeps them per row; SHELLVAR of a constant name is read once, then.
TEST_F(TableEvalTest, OnlyShellVariablesFoldWhenParsed) {
  table("t", "a\n1\n2\n");
  run("arr = {5, 6}\n");
  run("n = 10\n");
  VekTableEval e(VekTable(record("t")));
  ASSERT_TRUE(e.setExpression("{SHELLVAR(\"arr\"), SHELLVAR(\"n\") + a, ROW, LABEL}"));
  run("arr = {7}\n");
  run("n = 20\n");
  EXPECT_EQ(values(e.evalEachRow()), "[[5,6],11,1,0]|[[5,6],12,2,0]");
  // Without a current row a column is the whole column and ROW is 0.
  const int nCol = record("t")->nCol;
  EXPECT_EQ(values(e.funcI(0, KivVariantVector())), "1|2");
  EXPECT_EQ(e.funcI(nCol + 2, KivVariantVector()).toString(), KivString("0"));
  EXPECT_EQ(e.currentRow, -1);
}

// The special names win over columns of the same name; the dependency list
// holds each named column once, in the order of first mention.
TEST_F(TableEvalTest, SpecialNamesShadowColumnsAndDependenciesListEachColumnOnce) {
  table("t", "ROW,b,c\n7,1,x\n8,2,y\n");
  EXPECT_EQ(evaluated("t", "ROW"), "1|2");
  VekTableEval e(VekTable(record("t")));
  ASSERT_TRUE(e.setExpression("c + b + c + ROW"));
  ASSERT_EQ(e.dependencies.indexes.size(), 2);
  EXPECT_EQ(e.dependencies.indexes[0], 2);
  EXPECT_EQ(e.dependencies.indexes[1], 1);
  EXPECT_FALSE(e.dependencies.bits[0]);
}

// Rows outside the mask hold a copy of row 0's value, which is evaluated
// even when row 0 is outside the mask; a table without rows gives the null
// string vector.
TEST_F(TableEvalTest, TheRowMaskChoosesTheRowsEvaluated) {
  table("t", "a\n1\n2\n3\n4\n");
  S_VATB* r = record("t");
  const int words[] = {1, 3, 1, 3};
  for (int i = 0; i < 4; i++) r->ms[i] = words[i];
  struct {
    unsigned int mask;
    const char* values;
  } cases[] = {{1, "10|20|30|40"}, {2, "10|20|10|40"}, {4, "10|10|10|10"}};
  for (const auto& c : cases) EXPECT_EQ(evaluated("t", "a*10", c.mask), c.values) << c.mask;

  VekTable empty;
  empty.make(0);
  VekTableEval e(empty);
  ASSERT_TRUE(e.setExpression("ROW"));
  KivVariant v = e.evalEachRow();
  EXPECT_EQ(v.type(), KV_SVector);
  EXPECT_EQ(v.vectorSize(), 0);
  empty.kill();
}

// A comparison of an integer or real column with a constant is read
// straight from the cells: the values, and the rows found true, are those
// of the tree walk for every operator, side, kind of constant, qualified or
// NaN cell and row mask. Other shapes take the tree walk.
TEST_F(TableEvalTest, SimpleComparisonsGiveTheTreeWalksValues) {
  table("t", "i,r,s\n1,0.5,x\n2,0.5,y\n3,0.5,z\n-3,0.5,2\n0,0.5,\n2147483647,0.5,x\n-2147483648,0.5,y\n"
             "2,0.5,z\n7,0.5,x\n5,0.5,y\n");
  S_VATB* t = record("t");
  ASSERT_EQ(t->nRow, 10);
  S_VADBAY* r = static_cast<S_VADBAY*>(t->tb[1]);
  ASSERT_EQ(t->tbty[1] | 1, WD_RARRAY);
  ASSERT_NE(demandArraySpec(r, false), nullptr);
  const struct {
    double value;
    int qualifier;
  } cells[] = {{1.5, DB_PLAIN},   {2.0, DB_PLAIN},   {2.0 + 1e-15, DB_PLAIN}, {-0.0, DB_PLAIN},
               {std::nan(""), DB_PLAIN}, {0.0, DB_ND}, {2.0, DB_BELOW}, {2.0, DB_ABOVE},
               {-1.0, DB_MINF}, {1.0, DB_PINF}};
  for (int k = 0; k < 10; k++) {
    r->pt[k] = cells[k].value;
    r->spec[k] = static_cast<unsigned char>(cells[k].qualifier);
  }
  // Constants of a shell variable carry a qualifier or NaN into the tree.
  const struct {
    const char* name;
    double value;
    int qualifier;
  } variables[] = {{"below", 2.0, DB_BELOW}, {"nd", 0.0, DB_ND}, {"nan", std::nan(""), DB_PLAIN}, {"inf", 1.0, DB_PINF}};
  for (const auto& v : variables) {
    run((std::string(v.name) + " = 1.5\n").c_str());
    int index = -1, isSystem = 0;
    const int type = fnimna(v.name, &index);
    S_VADB* var = static_cast<S_VADB*>(getVarByType(index, type, &isSystem));
    ASSERT_NE(var, nullptr) << v.name;
    var->value = v.value;
    var->qualifier = v.qualifier;
  }
  // Row 0 inside every mask but 4; row 1 inside mask 2.
  const int words[] = {1, 3, 1, 3, 1, 1, 3, 3, 1, 3};
  for (int k = 0; k < 10; k++) t->ms[k] = words[k];

  // The values as "type:text" by the tree walk and by the cells, and the
  // rows found true by the cells against the truths of the tree walk's.
  auto bothWays = [&](const std::string& text, unsigned int mask, bool simple) {
    SCOPED_TRACE(text + " mask " + std::to_string(mask));
    VekTableEval walk(VekTable(t), mask), cellwise(VekTable(t), mask);
    walk.simpleShapes = false;
    ASSERT_TRUE(walk.setExpression(text.c_str())) << walk.errorText.c_str();
    ASSERT_TRUE(cellwise.setExpression(text.c_str()));
    const KivVariant expected = walk.evalEachRow(), got = cellwise.evalEachRow();
    ASSERT_EQ(got.type(), KV_Collection);
    ASSERT_EQ(got.vectorSize(), expected.vectorSize());
    KivBitSet truths;
    EXPECT_EQ(cellwise.simpleRowTruths(truths), simple);
    if (simple) { ASSERT_EQ(truths.size(), 10); }
    for (int k = 0; k < expected.vectorSize(); k++) {
      const KivVariant& e = expected.collectionRef()[k];
      const KivVariant& g = got.collectionRef()[k];
      EXPECT_EQ(KivVariant::typeName(g.type()), KivVariant::typeName(e.type())) << "row " << k;
      EXPECT_EQ(g.toString(), e.toString()) << "row " << k;
      if (simple) { EXPECT_EQ(truths[k], e.toBool()) << "row " << k; }
    }
    EXPECT_EQ(cellwise.currentRow, -1);
  };

  const char* ops[] = {"==", "!=", "<", ">", "<=", ">="};
  const char* constants[] = {"2",    "-3",     "0",   "2.0",  "2.000000000000001", "2.5", "-2.5", "\"2\"",
                             "\"abc\"", "\"\"", "yes", "no", "null",  "SHELLVAR(\"below\")",
                             "SHELLVAR(\"nd\")", "SHELLVAR(\"nan\")", "SHELLVAR(\"inf\")", "2147483647"};
  for (const char* column : {"i", "r"})
    for (const char* op : ops)
      for (const char* constant : constants)
        for (unsigned int mask : {1u, 2u, 4u}) {
          bothWays(std::string(column) + " " + op + " " + constant, mask, true);
          bothWays(std::string(constant) + " " + op + " " + column, mask, true);
        }
  // Shapes that are not a number column against a scalar constant.
  const char* others[] = {"i > r", "i + 1 > 2", "s > \"m\"", "s == \"x\"", "!(i > 2)", "ROW > 2",
                          "i > 2 & r > 1", "i > {1, 2}", "i", "i * 2"};
  for (const char* text : others) bothWays(text, 1, false);
}

// build column T: every generated column once, after the columns it names,
// whatever the column order; build column T.c: c alone, from its inputs as
// they stand, without an information line.
TEST_F(TableEvalTest, BuildColumnFollowsTheDependencies) {
  table("t", "d,c,b,a\n0,0,0,1\n0,0,0,2\n");
  expression("t", "d", "c+b");
  expression("t", "c", "b*10");
  expression("t", "b", "a+1");
  run("build column t.c\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(columns("t"), (Columns{{"a", "i=1|2"}, {"b", "i=0|0"}, {"c", "i=0|0"}, {"d", "i=0|0"}}));
  run("build column t\n");
  EXPECT_EQ(printed, " Info> calculating b = a+1\n Info> calculating c = b*10\n Info> calculating d = c+b\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(columns("t"), (Columns{{"a", "i=1|2"}, {"b", "i=2|3"}, {"c", "i=20|30"}, {"d", "i=22|33"}}));
  EXPECT_TRUE(record("t")->flags & VA_MODIFIED);
  // Stale inputs stay as they are for one column.
  run("t.a[1] = 5\n");
  run("build column t.d\n");
  EXPECT_EQ(columns("t")["d"], "i=22|33");
  run("build column t\n");
  EXPECT_EQ(columns("t")["d"], "i=66|33");
}

// A build on a selection writes the selected rows only.
TEST_F(TableEvalTest, ABuildOnASelectionKeepsTheOtherRows) {
  table("t", "a,d\n1,0\n2,0\n3,0\n");
  expression("t", "d", "a*2");
  run("build column (t.a > 1)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(columns("t")["d"], "i=0|4|6");
}

// What stops a build, with its message; columns computed before the
// failure keep their new values.
TEST_F(TableEvalTest, BuildColumnReportsAndStops) {
  struct {
    const char* x;  // expressions of x and y (null: none)
    const char* y;
    const char* command;
    const char* message;
    const char* cells;  // x, y and z afterwards
  } cases[] = {
      {"y+1", "x+1", "build column t", "cyclical dependence detected: x = y+1 and y = x+1", "i=0|0 i=0|0 i=1|2"},
      {"x+1", nullptr, "build column t", "cyclical dependence detected: x = x+1 and x = x+1", "i=0|0 i=0|0 i=1|2"},
      {"z*2", "x+zz", "build column t",
       "in function expression for column 't.y': unknown identifier 'zz'\n\tSupported names: x,y,z,h2",
       "i=2|4 i=0|0 i=1|2"},
      {"z*2", "note", "build column t",  // a header is no name of an expression
       "in function expression for column 't.y': unknown identifier 'note'", "i=2|4 i=0|0 i=1|2"},
      {"(z", nullptr, "build column t.x", "in function expression for column 't.x': ", "i=0|0 i=0|0 i=1|2"},
      {"ROW == 2 ? \"bad\" : 9", nullptr, "build column t.x", "unable to generate values for column 't.x'",
       "i=9|0 i=0|0 i=1|2"},
      {nullptr, nullptr, "build column t.z", "table column 't.z' does not store its generating expression",
       "i=0|0 i=0|0 i=1|2"},
      {nullptr, nullptr, "build column", "wrong arguments. Syntax:", "i=0|0 i=0|0 i=1|2"},
      {nullptr, nullptr, "build column loose", "table array required. Syntax:", "i=0|0 i=0|0 i=1|2"},
  };
  run("loose = {1, 2}\n");
  for (const auto& c : cases) {
    table("t", "x,y,z,h2\n0,0,1,a\n0,0,2,b\n");
    ASSERT_NE(VekTable(record("t")).addSHeader(KivString("note"), KivString("n"), -1, 0), nullptr);
    expression("t", "x", c.x);
    expression("t", "y", c.y);
    run((std::string(c.command) + "\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << " " << (c.x ? c.x : "") << ": " << reported;
    Columns cols = columns("t");
    EXPECT_EQ(cols["x"] + " " + cols["y"] + " " + cols["z"], c.cells) << c.command << " " << (c.x ? c.x : "");
  }
  // The syntax line of the command itself.
  run("build column\n");
  EXPECT_NE(reported.find("  build column <T.col>|<T>    # update virtual column(s)"), std::string::npos) << reported;
}

// A table without columns or without rows builds and changes nothing.
TEST_F(TableEvalTest, EmptyTablesBuild) {
  VekTable bare;
  bare.makeInShell(KivString("bare"), 0, false);
  ASSERT_FALSE(bare.isNull());
  run("build column bare\n");
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(bare.recalculateRows(1u));
  EXPECT_FALSE(bare.hasColumnGeneratingEvals());

  VekTable rowless;
  rowless.makeInShell(KivString("rowless"), 0, false);
  ASSERT_NE(rowless.addIarrayColumn(KivString("a"), -1), nullptr);
  ASSERT_NE(rowless.addIarrayColumn(KivString("d"), -1), nullptr);
  expression("rowless", "d", "a+1");
  run("build column rowless\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> calculating d = a+1\n");
}

// recalculateRows computes quietly and puts l_info back; a chosen row is
// recomputed alone and keeps its bit 30.
TEST_F(TableEvalTest, RecalculatedRowsAreQuiet) {
  table("t", "a,b,c\n1,0,0\n2,0,0\n3,0,0\n");
  expression("t", "c", "b+1");
  expression("t", "b", "a*2");
  VekTable t(record("t"));
  EXPECT_TRUE(t.hasColumnGeneratingEvals());
  EXPECT_TRUE(t.columnGeneratingEval(0).isNull());
  EXPECT_EQ(t.columnGeneratingEval(2), KivString("b+1"));
  expression("t", "a", "");  // an empty text is no expression
  EXPECT_TRUE(t.columnGeneratingEval(0).isNull());
  struct {
    int info;
    int row;  // -1: every row through the mask
    const char* b;
    const char* c;
  } cases[] = {{1, 1, "i=0|4|0", "i=0|5|0"}, {0, -1, "i=2|4|6", "i=3|5|7"}};
  for (const auto& c : cases) {
    table("t", "a,b,c\n1,0,0\n2,0,0\n3,0,0\n");
    expression("t", "c", "b+1");
    expression("t", "b", "a*2");
    VekTable u(record("t"));
    setLogical("l_info", static_cast<unsigned char>(c.info));
    testshell::drain(out);
    EXPECT_TRUE(c.row >= 0 ? u.recalculateRow(c.row) : u.recalculateRows(1u));
    EXPECT_EQ(testshell::drain(out), "");
    EXPECT_EQ(settingOn("l_info"), c.info != 0);
    Columns cols = columns("t");
    EXPECT_EQ(cols["b"], c.b) << c.row;
    EXPECT_EQ(cols["c"], c.c) << c.row;
    for (int i = 0; c.row >= 0 && i < 3; i++)
      EXPECT_EQ((u.record()->ms[i] & 0x40000000) != 0, i == c.row) << i;
  }
  // A list of rows; indices outside the table are passed over.
  table("t", "a,b\n1,0\n2,0\n3,0\n");
  expression("t", "b", "a*2");
  NumVector<int> rows(3);
  rows.r(0) = 2;
  rows.r(1) = 7;
  rows.r(2) = -1;
  EXPECT_TRUE(VekTable(record("t")).recalculateRows(rows));
  EXPECT_EQ(columns("t")["b"], "i=0|0|6");
}

// Page input reads no system variable through SHELLVAR: a proxy setting
// may carry a password into cells that leave with a saved project. The
// local console reads it, and both read the user's own variables.
TEST_F(TableEvalTest, PageInputReadsNoSystemVariable) {
  setString("HTTP.proxy", "user:secret@proxy:8080");
  struct {
    int mode;
    const char* name;
    const char* cells;
  } cases[] = {
      {0, "HTTP.proxy", "s=user:secret@proxy:8080"},
      {CMFI_AUTO_STARTUP, "HTTP.proxy", "s="},
      {CMFI_AUTO_STARTUP, "s_tempDir", "s="},
      {CMFI_AUTO_STARTUP, "mine", "s=own"},
      {0, "mine", "s=own"},
  };
  run("mine = \"own\"\n");
  for (const auto& c : cases) {
    table("t", "v\nold\n");
    expression("t", "v", ("SHELLVAR(\"" + std::string(c.name) + "\")").c_str());
    run("build column t\n", c.mode);
    EXPECT_EQ(columns("t")["v"], c.cells) << c.mode << " " << c.name;
  }
}

// A chain of expressions as long as a wide table (a project may hold any)
// is computed without one call frame per link: on a small stack, each of
// 4000 columns names the next.
TEST_F(TableEvalTest, ALongChainOfColumnsNeedsNoDeepStack) {
  const int n = 4000;
  VekTable t;
  t.make(1);
  GVector<int> types(n, WD_IARRAYCONST);
  KivStringVector names(0);
  for (int i = 0; i < n; i++) names.append(KivString(("c" + std::to_string(i)).c_str()));
  ASSERT_TRUE(t.addColumns(types, names, -1));
  ASSERT_EQ(t.record()->nCol, n);
  for (int i = 0; i + 1 < n; i++) {
    ArrayExtra* x = demandArrayExtraField(static_cast<S_VAAY*>(t.record()->tb[i])->extra);
    x->expressions.r(ArrayExtra::GENERATING_EXPRESSION) = KivString(("c" + std::to_string(i + 1) + "+1").c_str());
  }
  struct Run {
    VekTable* t;
    bool ok;
  } run{&t, false};
  onSmallStack([](void* p) {
    Run* r = static_cast<Run*>(p);
    r->ok = r->t->recalculateRows(1u);
  }, &run);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(static_cast<S_VAIIAY*>(t.record()->tb[0])->pt[0], n - 1);
  t.kill();
}

// A project keeps a column's expression and its cells as they were:
// reading it evaluates nothing, a build column does.
TEST_F(TableEvalTest, AProjectIsReadWithoutEvaluating) {
  enterHome();
  table("t", "a,d\n1,0\n2,0\n");
  expression("t", "d", "a*2");
  // The write command is not in this configuration: its writer on the
  // words of a fresh line, as the command would call it.
  freeTokenCache(sh->historyCurrent->tokens);
  sh->historyCurrent->tokens = nullptr;
  free(sh->rawLine);
  sh->rawLine = msncpy("write binary all \"p.vkb\"", -1);
  ASSERT_TRUE(azcmll());
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  gecmop(cm_binary);
  EXPECT_EQ(vkWriteBinary(0, 0), 1);
  sh->command = nullptr;
  EXPECT_EQ(testshell::drain(err), "");
  run("delete t\n");
  ASSERT_FALSE(exists("t"));
  run("read binary \"p.vkb\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(columns("t"), (Columns{{"a", "i=1|2"}, {"d", "i=0|0"}}));
  EXPECT_EQ(VekTable(record("t")).columnGeneratingEval(1), KivString("a*2"));
  run("build column t\n");
  EXPECT_EQ(columns("t")["d"], "i=2|4");
}

}  // namespace tableeval_test
