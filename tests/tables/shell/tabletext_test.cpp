// Tests of the HTML and TeX text of tables (heading row, row endings, cells
// under the default real format, escaping of names and cells that would
// otherwise add markup or break the TeX source, empty and null tables) and
// of the row pipe's summary line.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/tables/shell/tablescript.h"

namespace tabletext_test {

class TableTextTest : public tablescript::TableScriptTest {
protected:
  void TearDown() override {
    loose.kill();
    tablescript::TableScriptTest::TearDown();
  }
  VekTable shell(const char* name) {
    int index = -1;
    EXPECT_EQ(fnimna(name, &index), WD_TABLE) << name;
    return index >= 0 ? VekTable(&sh->vatb[index]) : VekTable();
  }
  // A free-standing table of text columns, named exactly as given (no
  // name checks), one text per row in each column.
  VekTable texts(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> cols,
                 int nRow) {
    loose.kill();
    loose.make(nRow);
    for (const auto& c : cols) {
      KivStringVector cells(0);
      for (const char* s : c.second) cells.append(KivString(s));
      EXPECT_NE(loose.addSarrayColumn(KivString(c.first), cells, -1, 0), nullptr) << c.first;
    }
    return loose;
  }
  VekTable loose;
};

TEST_F(TableTextTest, HtmlOfReadTable) {
  table("t", "a,b\n1,3.14159\n2,0.5\n");
  VekTable t = shell("t");
  // Reals in the default format "%.4g".
  EXPECT_EQ(std::string(t.showAsHtml(true).c_str()),
            "<table>\n<tr>\n<td>a</td><td>b</td>\n</tr>\n<tr>\n<td>1</td><td>3.142</td>\n</tr>\n"
            "<tr>\n<td>2</td><td>0.5</td>\n</tr>\n\n</table>\n");
  EXPECT_EQ(std::string(t.showAsHtml(false).c_str()),
            "<table>\n<tr>\n<td>1</td><td>3.142</td>\n</tr>\n<tr>\n<td>2</td><td>0.5</td>\n</tr>\n\n</table>\n");
}

TEST_F(TableTextTest, HtmlEscapesNamesAndCells) {
  struct {
    const char* name;
    const char* cell;
    const char* text;
  } cases[] = {
      {"a", "x<y", "<tr>\n<td>a</td>\n</tr>\n<tr>\n<td>x&lt;y</td>\n</tr>\n"},
      {"a&b", "R&D", "<tr>\n<td>a&amp;b</td>\n</tr>\n<tr>\n<td>R&amp;D</td>\n</tr>\n"},
      {"\"q\"", "<script>alert(1)</script>",
       "<tr>\n<td>&quot;q&quot;</td>\n</tr>\n<tr>\n<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>\n</tr>\n"},
      // An escape already written is escaped once more, shown as it was.
      {"c", "&lt;", "<tr>\n<td>c</td>\n</tr>\n<tr>\n<td>&amp;lt;</td>\n</tr>\n"},
  };
  for (const auto& c : cases) {
    VekTable t = texts({{c.name, {c.cell}}}, 1);
    EXPECT_EQ(std::string(t.showAsHtml(true).c_str()), std::string("<table>\n") + c.text + "\n</table>\n")
        << c.cell;
  }
}

TEST_F(TableTextTest, TexRowsEndingsAndHeading) {
  table("t", "a_b,c\n1,x\n2,y\n3,z\n");
  VekTable t = shell("t");
  EXPECT_EQ(std::string(t.showAsTex(true).c_str()),
            "    \\begin{tabular}{cc} \\hline\n"
            "      a\\_b & c \\\\ \\hline\n"
            "      1 & x \\\\ \n"
            "      2 & y \\\\ \n"
            "      3 & z \\\\ \\hline\n"
            "    \\end{tabular}\n");
  table("one", "v\n7\n");
  EXPECT_EQ(std::string(shell("one").showAsTex(false).c_str()),
            "    \\begin{tabular}{c} \\hline\n      7 \\\\ \\hline\n    \\end{tabular}\n");
}

TEST_F(TableTextTest, TexEscapesEverySpecialCharacter) {
  struct {
    const char* cell;
    const char* text;
  } cases[] = {
      {"50%", "50\\%"},
      {"a\\b", "a\\textbackslash{}b"},
      {"x^2", "x\\textasciicircum{}2"},
      {"R&D", "R\\&D"},
      {"~home", "\\~{}home"},
      {"#1 {a} $5 _", "\\#1 \\{a\\} \\$5 \\_"},
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) {
    VekTable t = texts({{"n", {c.cell}}}, 1);
    EXPECT_EQ(std::string(t.showAsTex(false).c_str()),
              std::string("    \\begin{tabular}{c} \\hline\n      ") + c.text + " \\\\ \\hline\n    \\end{tabular}\n")
        << c.cell;
  }
}

TEST_F(TableTextTest, EmptyAndNullTables) {
  VekTable none;
  EXPECT_EQ(std::string(none.showAsHtml(true).c_str()), "<table>\n<tr>\n\n</tr>\n\n</table>\n");
  EXPECT_EQ(std::string(none.showAsTex(false).c_str()), "    \\begin{tabular}{} \\hline\n    \\end{tabular}\n");
  // Columns without rows: the heading only.
  VekTable named = texts({{"a", {}}, {"b", {}}}, 0);
  EXPECT_EQ(std::string(named.showAsTex(true).c_str()),
            "    \\begin{tabular}{cc} \\hline\n      a & b \\\\ \\hline\n    \\end{tabular}\n");
  EXPECT_EQ(std::string(named.showAsHtml(false).c_str()), "<table>\n\n</table>\n");
  // Rows without columns: blank rows with their endings.
  loose.kill();
  loose.make(2);
  EXPECT_EQ(std::string(loose.showAsTex(false).c_str()),
            "    \\begin{tabular}{} \\hline\n       \\\\ \n       \\\\ \\hline\n    \\end{tabular}\n");
}

TEST_F(TableTextTest, BinaryInfoCountsTheRowsOfTheBit) {
  table("t", "a,b\n1,2\n3,4\n5,6\n");
  VekTable t = shell("t");
  t.record()->ms[0] |= 1 << 3;
  t.record()->ms[2] |= 1 << 3;
  struct {
    int bit;
    const char* line;
  } cases[] = {
      {0, " 3 rows of itb-stream: a,b\n"},
      {3, " 2 rows of itb-stream: a,b\n"},
      {35, " 2 rows of itb-stream: a,b\n"},  // the bit number modulo 32
      {5, " 0 rows of itb-stream: a,b\n"},
  };
  for (const auto& c : cases) {
    int result = 0;
    EXPECT_EQ(shown([&] { return t.showBinaryInfo(c.bit); }, &result), c.line) << c.bit;
    EXPECT_EQ(result, 1);
  }
  loose.kill();
  loose.make(4);
  EXPECT_EQ(shown([&] { return loose.showBinaryInfo(0); }), " 4 rows of itb-stream: \n");
}

}  // namespace tabletext_test
