// Tests of the shell's text form writers, called directly with the shell's
// output captured: every "#>" kind with exact texts (reals always with a
// point or an exponent), hidden records, macros ending at their endmacro
// line, tables in the "#>T" form with row selections, numbers, null
// markers, quoted cells and the bit-0 marks, the delimited form read back
// by the table reader, maps and graphics objects, kinds without a text
// form, and strings in pages.
#include "engine/io/write/showtext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace showtext_test {

using testshell::drain;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  return out;
}

class ShowTextTest : public testscript::ScriptTest {
protected:
  template <class T>
  T* value(const char* name, int wanted) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    EXPECT_EQ(type, wanted) << name;
    return type == wanted ? static_cast<T*>(v) : nullptr;
  }
};

// ---- scalars, arrays and matrices -----------------------------------------

TEST_F(ShowTextTest, EveryScalarAndArrayKindWithExactText) {
  run("i_n = 5\nr_x = 2.0\nr_big = 1.0e20\ns_t = \"two words\"\nl_y = yes\n"
      "I_a = {1, 2, 3}\nR_b = {5.0, 1.0e20, 2.5}\nS_s = {\"a b\", \"c\"}\n");
  struct {
    const char* name;
    int type;
    int bare;
    const char* text;
  } cases[] = {
      {"i_n", WD_INTEGER, 0, "#>i i_n\n 5\n"},
      {"i_n", WD_INTEGER, 1, "i_n\n 5\n"},
      {"r_x", WD_REAL, 0, "#>r r_x\n  2.\n"},
      // dtoa writes the whole number; the point keeps it a real.
      {"r_big", WD_REAL, 0, "#>r r_big\n  100000000000000000000.\n"},
      {"s_t", WD_STRING, 0, "#>s s_t\ntwo words\n"},
      {"l_y", WD_LOGICAL, 0, "#>l l_y\n  yes\n"},
      {"I_a", WD_IARRAY, 0, "#>I I_a\n  1\n  2\n  3\n"},
      // "%g": a whole number gets its point, an exponent stays as it is.
      {"R_b", WD_RARRAY, 0, "#>R R_b\n  5.\n  1e+20\n  2.5\n"},
      {"S_s", WD_SARRAY, 0, "#>S S_s\na b\nc\n"},
      {"pdbDirStyle", WD_PREFERENCE, 0, "#>pre pdbDirStyle\n\"PDB web-site\"\n"},
  };
  for (const auto& c : cases) {
    const void* record = value<void>(c.name, c.type);
    ASSERT_NE(record, nullptr) << c.name;
    int result = 0;
    EXPECT_EQ(shown([&] { return shAll(record, c.type, c.bare); }, &result), c.text) << c.name;
    EXPECT_EQ(result, 1) << c.name;
  }
}

TEST_F(ShowTextTest, NumbersQuotesAndSpecialValuesOfArrays) {
  run("I_a = {7, 8}\nR_b = {5.0, 0.25}\nS_s = {\"a b\", \"qt\"}\ns_t = \"x\"\nr_x = 1.5\n");
  S_VADBAY* r = value<S_VADBAY>("R_b", WD_RARRAY);
  S_VASTAY* s = value<S_VASTAY>("S_s", WD_SARRAY);
  S_VAST* t = value<S_VAST>("s_t", WD_STRING);
  ASSERT_TRUE(r && s && t);
  std::free(s->pt[1]);
  s->pt[1] = msncpy("q\"t", -1);
  if (t->vu != sh->emptyText) std::free(t->vu);
  t->vu = msncpy("x\ty", -1);
  EXPECT_EQ(shown([&] { return shIarray(value<S_VAIIAY>("I_a", WD_IARRAY), KF_number); }),
            "#>I I_a\n  1  7\n  2  8\n");
  EXPECT_EQ(shown([&] { return shRarray(r, KF_number); }), "#>R R_b\n  1  5.\n  2  0.25\n");
  // Special-value kinds show as their texts, except in the numbered form.
  ASSERT_NE(demandArraySpec(r, false), nullptr);
  r->spec[0] = DB_ND;
  r->spec[1] = DB_BELOW;
  EXPECT_EQ(shown([&] { return shRarray(r, 0); }), "#>R R_b\n  ND\n  <0.25\n");
  EXPECT_EQ(shown([&] { return shRarray(r, KF_number); }), "#>R R_b\n  1  5.\n  2  0.25\n");
  // Values that are not numbers take the special texts, which read back.
  r->spec[0] = r->spec[1] = DB_PLAIN;
  r->pt[0] = std::nan("");
  r->pt[1] = -HUGE_VAL;
  EXPECT_EQ(shown([&] { return shRarray(r, 0); }), "#>R R_b\n  ND\n  -INF\n");
  // So does a kind byte no writer makes (an array from outside bytes).
  r->pt[1] = 3.0;
  r->spec[1] = 9;
  EXPECT_EQ(shown([&] { return shRarray(r, 0); }), "#>R R_b\n  ND\n  ND\n");
  S_VADB* x = value<S_VADB>("r_x", WD_REAL);
  ASSERT_NE(x, nullptr);
  x->value = HUGE_VAL;
  EXPECT_EQ(shown([&] { return shAll(x, WD_REAL, 0); }), "#>r r_x\n  +INF\n");
  x->value = -1.0e300;
  std::string big = shown([&] { return shAll(x, WD_REAL, 0); });
  EXPECT_EQ(big.substr(0, 14), "#>r r_x\n  -100");
  EXPECT_EQ(big.size(), 8u + 2 + 302 + 1 + 1) << "every digit of the whole number";
  EXPECT_EQ(big.substr(big.size() - 2), ".\n");
  EXPECT_EQ(shown([&] { return shSarray(s, KF_number); }), "#>S S_s\n1  a b\n2  q\"t\n");
  EXPECT_EQ(shown([&] { return shSarray(s, KF_full); }), "#>S S_s\n\"a b\"\n\"q\\\"t\"\n");
  EXPECT_EQ(shown([&] { return shSarray(s, KF_full | KF_number); }),
            "#>S S_s\n1  \"a b\"\n2  \"q\\\"t\"\n");
  EXPECT_EQ(shown([&] { return shAll(t, WD_STRING, 0); }), "#>s s_t\nx\ty\n");
  setLogical("l_showSpecialChar", 1);
  EXPECT_EQ(shown([&] { return shSarray(s, 0); }), "#>S S_s\n\"a b\"\n\"q\\\"t\"\n");
  EXPECT_EQ(shown([&] { return shAll(t, WD_STRING, 0); }), "#>s s_t\n\"x\\ty\"\n");
}

TEST_F(ShowTextTest, HiddenAndEmptyRecords) {
  run("I_a = {1}\nR_b = {1.5}\nS_s = {\"x\"}\n");
  S_VAIIAY* a = value<S_VAIIAY>("I_a", WD_IARRAY);
  S_VADBAY* b = value<S_VADBAY>("R_b", WD_RARRAY);
  S_VASTAY* s = value<S_VASTAY>("S_s", WD_SARRAY);
  ASSERT_TRUE(a && b && s);
  a->flags |= 0x40000;
  b->flags |= 0x40000;
  s->flags |= 0x40000;
  int result = -1;
  EXPECT_EQ(shown([&] { return shIarray(a, 0); }, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown([&] { return shRarray(b, 0); }, &result), "");
  EXPECT_EQ(result, 1);
  // A hidden string array fails.
  EXPECT_EQ(shown([&] { return shSarray(s, 0); }, &result), "");
  EXPECT_EQ(result, 0);
  s->flags &= ~0x40000u;
  S_VASTAY empty = *s;
  empty.size = 0;
  EXPECT_EQ(shown([&] { return shSarray(&empty, 0); }, &result), "#>S S_s\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown([&] { return shSarray(nullptr, 0); }, &result), "");
  EXPECT_EQ(result, 0);
}

TEST_F(ShowTextTest, MatrixRowsEndInABlank) {
  int index = variable("M_m", WD_MATRIX);
  S_VAMT* m = &sh->vamt[index];
  m->cols = 3;
  ASSERT_EQ(resizeMatrixRows(m, 2), 1);
  const float values[2][3] = {{1, 2, 3}, {4, 5.5f, -0.125f}};
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) m->mt[r][c] = values[r][c];
  EXPECT_EQ(shown([&] { return shAll(m, WD_MATRIX, 0); }), "#>M M_m\n1. 2. 3. \n4. 5.5 -0.125 \n");
  EXPECT_EQ(shown([&] { return shMatrix(m, KF_number); }),
            "#>M M_m\n  1 1. 2. 3. \n  2 4. 5.5 -0.125 \n");
}

// ---- macros ------------------------------------------------------------------

TEST_F(ShowTextTest, MacroLinesEndAtItsEndmacroLine) {
  run("macro mm i_n\nprint i_n\nendmacro\nprint 1\nfunction ff\nreturn 2\nendfunction\n");
  drain(out);
  int index = -1;
  ASSERT_EQ(fnimna("mm", &index), WD_MACRO);
  EXPECT_EQ(shown([&] { return shAll(&sh->macros[index], WD_MACRO, 0); }),
            "#>mac mm\nmacro mm i_n\nprint i_n\nendmacro\n");
  ASSERT_EQ(fnimna("ff", &index), WD_MACRO);
  EXPECT_EQ(shown([&] { return shMacro(index, 0); }), "function ff\nreturn 2\nendfunction\n");
}

TEST_F(ShowTextTest, KindsWithoutATextFormReport2719) {
  int result = 1;
  S_VAII record = {};
  std::strcpy(record.name, "q");
  std::string errors = testshell::errorsOf([&] { result = shAll(&record, WD_ASELECTION, 0); });
  errors += drain(err);
  EXPECT_EQ(result, 0);
  EXPECT_NE(errors.find("[2719] can not show object"), std::string::npos) << errors;
  EXPECT_EQ(drain(out), "");
}

// A map is written by the map listing, a graphics object as "#>g" and its
// Wavefront text.
TEST_F(ShowTextTest, MapsAndGraphicsObjects) {
  S_VAMP* m = &sh->vamp[variable("m_a", WD_MAP)];
  const int cells = 2 * 2 * 1;
  m->fi = std::calloc(1024 + 4 * cells, 1);
  m->bytes = 1024 + 4 * cells;
  m->layers = 1;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int32_t* w = static_cast<int32_t*>(m->fi);
  w[0] = 2, w[1] = 2, w[2] = 1, w[3] = 2;
  w[7] = w[8] = w[9] = 1;
  float* f = reinterpret_cast<float*>(w);
  f[10] = f[11] = f[12] = 10;
  f[13] = f[14] = f[15] = static_cast<float>(M_PI / 2);
  w[16] = 1, w[17] = 2, w[18] = 3;
  f[21] = 1.5f;  // the mean; the deviation stays 0: one flat map
  int result = 0;
  const std::string map = shown([&] { return shAll(m, WD_MAP, 0); }, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(map.rfind(" m_a> written in ZYX mode (z-sections)", 0), 0u) << map;
  EXPECT_NE(map.find("--- * / 1 --- \n    All map = 1.500000\n"), std::string::npos) << map;

  S_VAGROB* g = grobVariable("g_a");
  ASSERT_NE(g, nullptr);
  g->points = static_cast<float*>(std::calloc(9, sizeof(float)));
  g->points[3] = g->points[7] = 1;
  g->npoints = 3;
  g->tr = static_cast<int*>(std::calloc(3, sizeof(int)));
  g->tr[1] = 1, g->tr[2] = 2;
  g->ntr = 1;
  const std::string grob = shown([&] { return shAll(g, WD_GROB, 0); }, &result);
  EXPECT_EQ(result, 1);
  const std::vector<std::string> l = lines(grob);
  ASSERT_GE(l.size(), 5u) << grob;
  EXPECT_EQ(l[0], "#>g g_a");
  EXPECT_EQ(l[1], "v 0.000000 0.000000 0.000000");
  EXPECT_EQ(l[2], "v 1.000000 0.000000 0.000000");
  EXPECT_NE(grob.find("\nf 1 2 3\n"), std::string::npos) << grob;
  // The bare form names it the same way: the kind word stays.
  EXPECT_EQ(lines(shown([&] { return shAll(g, WD_GROB, 1); }))[0], "#>g g_a");
}

// ---- tables --------------------------------------------------------------------

const char kCsv[] =
    "x,weight,name\n"
    "1,2.5,\"a b\"\n"
    "2,3,c\n"
    "3,-0.000123456,\"two\nlines\"\n"
    "4,1e+30,\"say \"\"hi\"\"\"\n";

TEST_F(ShowTextTest, TableTextFormWithRowSelectionAndMarks) {
  S_VATB* t = csvTable("t", kCsv);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->nCol, 3);
  ASSERT_EQ(t->nRow, 4);
  // Fields are 12 characters: a dash and the name padded with dashes
  // ("-x" and ten dashes, "-weight" and five).
  const std::string head = "#>T t\n#>-x-----------weight------name-------\n";
  const std::string cells[4] = {
      " 1           2.5         \"a b\"\n",
      " 2           3.          c          \n",
      // A "%g" text past 11 characters is cut there; quotes and line ends
      // in a text are escaped inside its quotes.
      " 3           -0.00012345 \"two\\nlines\"\n",
      " 4           1e+30       \"say \\\"hi\\\"\"\n",
  };
  int result = 0;
  EXPECT_EQ(shown([&] { return shTable(t, 0, 0, 0); }, &result),
            head + "  " + cells[0] + "  " + cells[1] + "  " + cells[2] + "  " + cells[3]);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(integer("i_out"), 4);

  // Row selection 3 holds rows 1 and 3; the others get bit 0 afterwards.
  for (int r = 0; r < 4; r++) t->ms[r] = r % 2 == 0 ? 1 << 3 : 0;
  EXPECT_EQ(shown([&] { return shTable(t, 3, 0, KF_number); }),
            "#>T t\n#>-i-x-----------weight------name-------\n   1" + cells[0] + "   3" + cells[2]);
  EXPECT_EQ(integer("i_out"), 2);
  const int marks[4] = {1 << 3, 1, 1 << 3, 1};
  for (int r = 0; r < 4; r++) EXPECT_EQ(t->ms[r], marks[r]) << r;
}

TEST_F(ShowTextTest, TableCellsNullsEmptyTextsAndShortColumns) {
  S_VATB* t = csvTable("u", "k,v,s\n1,1.5,x\n2,2.5,y\n");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->tbty[0], WD_IARRAYCONST);
  ASSERT_EQ(t->tbty[1], WD_RARRAYCONST);
  ASSERT_EQ(t->tbty[2], WD_SARRAYCONST);
  static_cast<S_VAIIAY*>(t->tb[0])->pt[0] = 0x7fffffff;
  static_cast<S_VADBAY*>(t->tb[1])->pt[1] = DBL_MAX;
  S_VASTAY* s = static_cast<S_VASTAY*>(t->tb[2]);
  s->pt[0][0] = 0;
  std::free(s->pt[1]);
  s->pt[1] = msncpy("a\\n b", -1);
  // A column shorter than the table gives a blank field.
  s->size = 1;
  EXPECT_EQ(shown([&] { return shTable(t, 0, 0, 0); }),
            "#>T u\n#>-k-----------v-----------s----------\n"
            "  " " NULL       " " 1.5        " " \"\"         " "\n"
            "  " " 2          " " NULL       " "            " "\n");
  // A "%g" text with an exponent past 11 characters stays whole: the field
  // grows and the value is kept.
  static_cast<S_VADBAY*>(t->tb[1])->pt[0] = -1.23456789e100;
  std::string wide = shown([&] { return shTable(t, 0, 0, KF_simple); });
  EXPECT_NE(wide.find("\n   NULL        -1.23457e+100 \"\""), std::string::npos) << wide;
  static_cast<S_VADBAY*>(t->tb[1])->pt[0] = 1.5;
  // A backslash inside quotes is doubled.
  s->size = 2;
  std::string rows = shown([&] { return shTable(t, 0, 0, KF_simple); });
  EXPECT_EQ(rows.substr(rows.find("\n   2")),
            "\n  " " 2          " " NULL       " " \"a\\\\n b\"" "\n");
  // A column name without the table's prefix ends the writer after the
  // table's first line.
  S_VAANY* first = static_cast<S_VAANY*>(t->tb[0]);
  char saved[sizeof first->name];
  std::memcpy(saved, first->name, sizeof saved);
  std::strcpy(first->name, "nodot");
  int result = 1;
  std::string errors = testshell::errorsOf(
      [&] { EXPECT_EQ(shown([&] { return shTable(t, 0, 0, 0); }, &result), "#>T u\n#>"); });
  EXPECT_EQ(result, 0);
  EXPECT_NE((errors + drain(err)).find("[2718] absurd in shColumn"), std::string::npos) << errors;
  std::memcpy(first->name, saved, sizeof saved);
}

TEST_F(ShowTextTest, TableHeaderValuesComeFirstUnlessSimple) {
  S_VATB* t = csvTable("h", "a\n1\n");
  ASSERT_NE(t, nullptr);
  run("h.when = 7\n");
  const char* columns[] = {"a"};
  ASSERT_EQ(mkTable(t, 1, columns, t->flags), 1);
  ASSERT_EQ(t->nHeader, 1) << "the table takes h.when as a header value";
  t->ms[0] = 1;
  EXPECT_EQ(shown([&] { return shTable(t, 0, 0, 0); }),
            "#>i h.when\n 7\n#>T h\n#>-a----------\n   1          \n");
  EXPECT_EQ(shown([&] { return shTable(t, 0, 0, KF_simple); }), "#>T h\n#>-a----------\n   1          \n");
  // A hidden table writes nothing.
  t->flags |= 0x40000;
  EXPECT_EQ(shown([&] { return shTable(t, 0, 0, 0); }), "");
}

TEST_F(ShowTextTest, TableDelimitedFormReadsBackAsTheSameTable) {
  S_VATB* t = csvTable("t", kCsv);
  ASSERT_NE(t, nullptr);
  sh->keywordGiven[cm_header] = 1;
  std::string csv = shown([&] { return shTable(t, 0, ',', 0); });
  sh->keywordGiven[cm_header] = 0;
  EXPECT_EQ(csv,
            "\"x\",\"weight\",\"name\"\n1,2.5,a b\n2,3.,c\n3,-0.000123456,\"two\nlines\"\n"
            "4,1e+30,\"say \"\"hi\"\"\"\n");
  // What the writer wrote reads back as the same table: written again, the
  // text is the same.
  S_VATB* back = csvTable("back", csv);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->nCol, 3);
  ASSERT_EQ(back->nRow, 4);
  for (int k = 0; k < 3; k++) EXPECT_EQ(back->tbty[k], t->tbty[k]) << k;
  sh->keywordGiven[cm_header] = 1;
  EXPECT_EQ(shown([&] { return shTable(back, 0, ',', 0); }), csv);
  // With numbers the names line starts with the "i" column (the rows do not).
  EXPECT_EQ(lines(shown([&] { return shTable(t, 0, ';', KF_number); }))[0], "i;x;weight;name");
  EXPECT_EQ(lines(shown([&] { return shTable(t, 0, ',', KF_number); }))[0], "\"i\",\"x\",\"weight\",\"name\"");
  // Without the header word the rows alone; another separator quotes the
  // texts that hold it.
  sh->keywordGiven[cm_header] = 0;
  EXPECT_EQ(shown([&] { return shTable(t, 0, ' ', 0); }),
            "1 2.5 \"a b\"\n2 3. c\n3 -0.000123456 \"two\nlines\"\n4 1e+30 \"say \"\"hi\"\"\"\n");
}

// ---- strings in pages ----------------------------------------------------------

TEST_F(ShowTextTest, LongStringsArePrintedInPagesThatJoinToTheText) {
  // Not a terminal: pages of 24 lines of 80 columns.
  std::string lines;
  for (int i = 1; i <= 30; i++) lines += "line " + std::to_string(i) + (i < 30 ? "\n" : "");
  std::string first, second;
  for (int i = 1; i <= 23; i++) first += "line " + std::to_string(i) + (i < 23 ? "\n" : "");
  for (int i = 24; i <= 30; i++) second += "line " + std::to_string(i) + (i < 30 ? "\n" : "");
  // The line feed a page ends at is replaced by the one that ends the page.
  EXPECT_EQ(shown([&] { return shStringPages(lines.c_str()); }), first + "\n" + second + "\n");
  // A page cut inside a long line: the next page goes on with that character.
  std::string wide(3000, 'x');
  std::string printed = shown([&] { return shStringPages(wide.c_str()); });
  // The 1840th character reaches the width on line 24: the page ends before it.
  EXPECT_EQ(printed.find('\n'), 23u * 80 - 1);
  std::string joined;
  for (char c : printed)
    if (c != '\n') joined += c;
  EXPECT_EQ(joined, wide);
  EXPECT_EQ(shown([&] { return shStringPages("short"); }), "short\n");
  EXPECT_EQ(shown([&] { return shStringPages(""); }), "\n");
  setLogical("l_showSpecialChar", 1);
  EXPECT_EQ(shown([&] { return shStringPages("a\tb"); }), "\"a\\tb\"\n");
}

}  // namespace showtext_test
