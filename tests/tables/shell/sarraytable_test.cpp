// Tests of the string-array tables: fields split into named columns
// (literal, regular-expression and field-name forms), rows joined back into
// fields, transposed tables with their result types and column names, and
// the distinct values of a column with their visibility and the cut-off.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/values/extreal.h"
#include "base/values/kivdate.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tables/shell/sarraytable.h"
#include "tables/shell/vektable.h"
#include "tests/tables/shell/tablescript.h"

namespace sarraytable_test {

class SarrayTableTest : public tablescript::TableScriptTest {
protected:
  // A scratch string array of the texts; a null entry stays a null text.
  static S_VASTAY* strings(std::initializer_list<const char*> texts) {
    S_VASTAY* a = mkbfstay(static_cast<int>(texts.size()));
    int i = 0;
    for (const char* s : texts) a->pt[i++] = s ? bstrdup(s) : nullptr;
    return a;
  }
  static std::string elements(const S_VASTAY* a) {
    if (!a) return "null";
    std::string s;
    for (int i = 0; i < a->size; i++) {
      if (i) s += "|";
      s += a->pt[i] ? a->pt[i] : "(null)";
    }
    return s;
  }
  // The columns in order as "name:kind=cell|cell", an L after the kind for
  // a logical integer column.
  static std::string layout(const S_VATB* r) {
    if (!r) return "null";
    std::string s;
    for (int c = 0; c < r->nCol; c++) {
      if (c) s += " ";
      s += std::string(checkcolname(static_cast<const S_VAANY*>(r->tb[c])->name)) + ":";
      std::string kind = cells(r, c);
      s += kind.substr(0, 1);
      if (r->tbty[c] == WD_IARRAYCONST && (static_cast<const S_VAANY*>(r->tb[c])->flags & 0x100000)) s += "L";
      s += kind.substr(1);
    }
    return s;
  }
  S_VATB* shellTable(const char* name) {
    int index = -1;
    EXPECT_EQ(fnimna(name, &index), WD_TABLE) << name;
    return index >= 0 ? &sh->vatb[index] : nullptr;
  }
};

TEST_F(SarrayTableTest, SplitMakesOneColumnPerFieldName) {
  struct {
    std::initializer_list<const char*> elements;
    const char* sep1;
    const char* sep2;
    unsigned long long options;
    const char* table;
  } cases[] = {
      {{"a=1;b=2", "b=3;c"}, ";", "=", SPLIT_LITERAL, "a:s=1| b:s=2|3 c:s=|"},
      // The last use of a name in one element wins; further pieces are dropped.
      {{"a=1;a=2", "a=x=y"}, ";", "=", SPLIT_LITERAL, "a:s=2|x"},
      // Empty and null elements, and empty fields, give empty rows and cells.
      {{"", "k=v", nullptr}, ";", "=", SPLIT_LITERAL, "k:s=|v|"},
      {{";;k=v;"}, ";", "=", SPLIT_LITERAL, "k:s=v"},
      // Separators of more than one character, taken literally.
      {{"p::1||q::2"}, "||", "::", SPLIT_LITERAL, "p:s=1 q:s=2"},
      // As regular expressions.
      {{"x:1  y:2"}, " +", ":", 0, "x:s=1 y:s=2"},
      {{"x=1 , y=2", "y = 3"}, " *, *", " *= *", 0, "x:s=1| y:s=2|3"},
      // Names are case-sensitive.
      {{"A=1;a=2"}, ";", "=", SPLIT_LITERAL, "A:s=1 a:s=2"},
      // The field-name form: logical columns, 1 where the name is given.
      {{"x,y", "y"}, ",", "", 222, "x:iL=1|0 y:iL=1|1"},
      {{"x , y", "", "x"}, " *, *", "", 222, "x:iL=1|0|1 y:iL=1|0|0"},
      {{}, ";", "=", SPLIT_LITERAL, ""},
      // Fields whose names are made alike still give columns of their own.
      {{"a b=5;a_b=1", "x"}, ";", "=", SPLIT_LITERAL, "a_b:s=5| a_b1:s=1| x:s=|"},
      {{"x y,x_y"}, ",", "", 222, "x_y:iL=1 x_y1:iL=1"},
  };
  for (const auto& c : cases) {
    S_VATB* t = splitSarrayTable(strings(c.elements), KivString(c.sep1), KivString(c.sep2), c.options);
    EXPECT_EQ(layout(t), c.table) << c.sep1 << " " << c.sep2;
    if (t) { EXPECT_EQ(t->nRow, static_cast<int>(c.elements.size())); }
  }
  EXPECT_EQ(splitSarrayTable(nullptr, KivString(";"), KivString("="), SPLIT_LITERAL), nullptr);
}

TEST_F(SarrayTableTest, SplitReportsBadRegularExpressions) {
  struct {
    const char* sep1;
    const char* sep2;
    unsigned long long options;
    const char* reported;
  } cases[] = {
      {")", "=", 0, "Error in regular expression ')'"},
      {";", "[a", 0, "Error in regular expression '[a'"},
      {"(", "[a", 0, "Error in regular expression '('"},
      {")", "", 222, "Error in regular expression ')'"},
  };
  for (const auto& c : cases) {
    std::string errors = testshell::errorsOf([&] {
      EXPECT_EQ(splitSarrayTable(strings({"a=1"}), KivString(c.sep1), KivString(c.sep2), c.options), nullptr);
    }) + testshell::drain(err);
    EXPECT_NE(errors.find(c.reported), std::string::npos) << errors;
    EXPECT_EQ(errors.find("'[a'") != std::string::npos, std::string(c.reported).find("[a") != std::string::npos);
  }
  // Taken literally, the same texts are plain separators.
  EXPECT_EQ(layout(splitSarrayTable(strings({"a)1"}), KivString(";"), KivString(")"), SPLIT_LITERAL)), "a:s=1");
}

TEST_F(SarrayTableTest, SumJoinsTheCellsOfEachRow) {
  table("t", "a,b,c\n1,x,2.5\n2,,ND\n-3,z,<4\n");
  S_VATB* t = shellTable("t");
  ASSERT_NE(t, nullptr);
  struct {
    S_VASTAY* columns;
    const char* itemSep;
    const char* valueSep;
    const char* texts;
  } cases[] = {
      // An empty text and an undefined real give nothing, and no doubled
      // separator; a bound is written as its number in the default real
      // text.
      {nullptr, ";", "=", "a=1;b=x;c=2.5|a=2|a=-3;b=z;c=4."},
      {strings({"c", "t.a"}), ", ", ":", "c:2.5, a:1|a:2|c:4., a:-3"},
      // A name that is no column yields nothing.
      {strings({"b", "zz", "a"}), ";", "=", "b=x;a=1|a=2|b=z;a=-3"},
      {strings({"b", "a"}), ";", "=", "b=x;a=1|a=2|b=z;a=-3"},
      {strings({"B"}), ";", "=", "||"},
  };
  for (const auto& c : cases) EXPECT_EQ(elements(sumSarrayTable(t, c.columns, KivString(c.itemSep),
                                                                KivString(c.valueSep))), c.texts);
  VekTable empty;
  empty.makeInBuffer(0);
  ASSERT_NE(empty.addIarrayColumn(KivString("a"), -1), nullptr);
  S_VASTAY* none = sumSarrayTable(empty.record(), nullptr, KivString(";"), KivString("="));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->size, 0);
  EXPECT_EQ(sumSarrayTable(nullptr, nullptr, KivString(";"), KivString("=")), nullptr);
}

TEST_F(SarrayTableTest, SumUndoesSplit) {
  S_VATB* t = splitSarrayTable(strings({"a=1;b=2", "b=3;c=q", ""}), KivString(";"), KivString("="), SPLIT_LITERAL);
  EXPECT_EQ(elements(sumSarrayTable(t, nullptr, KivString(";"), KivString("="))), "a=1;b=2|b=3;c=q|");
}

TEST_F(SarrayTableTest, TransposeTypesAndNames) {
  struct {
    const char* csv;
    int nameColumn;
    const char* table;
  } cases[] = {
      {"i,j\n1,2\n3,4\n", -1, "A:i=1|2 B:i=3|4"},
      {"i,r\n1,0.5\n3,4.25\n", -1, "A:r=1|0.5 B:r=3|4.25"},
      {"r,i\n0.5,1\n", -1, "A:r=0.5|1"},
      {"i,s\n1,x\n", -1, "A:s=1|x"},
      {"i\n1\n2\n3\n", -1, "A:i=1 B:i=2 C:i=3"},
      // The name column gives the names and is left out.
      {"n,i,r\nab,1,0.5\ncd,2,1.5\n", 0, "ab:r=1|0.5 cd:r=2|1.5"},
      {"i,n,j\n1,x,5\n2,y,6\n", 1, "x:i=1|5 y:i=2|6"},
      // Names made valid and unique.
      {"n,i\nq,1\nq,2\n1a,3\n", 0, "q:i=1 q1:i=2 1a:i=3"},
      // An index outside the columns is no name column.
      {"i,j\n1,2\n", 7, "A:i=1|2"},
      {"i\n1\n", 0, "null"},
  };
  for (const auto& c : cases) {
    table("t", c.csv);
    S_VATB* t = shellTable("t");
    ASSERT_NE(t, nullptr);
    S_VATB* r = transposeTable(t, c.nameColumn);
    EXPECT_EQ(layout(r), c.table) << c.csv;
    if (r) { EXPECT_EQ(r->nRow, t->nCol - (c.nameColumn >= 0 && c.nameColumn < t->nCol ? 1 : 0)) << c.csv; }
  }
  EXPECT_EQ(transposeTable(nullptr, -1), nullptr);
  VekTable bare;
  bare.makeInBuffer(2);
  EXPECT_EQ(transposeTable(bare.record(), -1), nullptr);
}

TEST_F(SarrayTableTest, TransposeNamesPastZ) {
  std::string csv = "v\n";
  for (int i = 0; i < 28; i++) csv += std::to_string(i) + "\n";
  table("t", csv);
  S_VATB* r = transposeTable(shellTable("t"), -1);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nCol, 28);
  VekTable t(r);
  EXPECT_STREQ(t.getColumnName(25, true), "Z");
  EXPECT_STREQ(t.getColumnName(26, true), "AA");
  EXPECT_STREQ(t.getColumnName(27, true), "AB");
}

TEST_F(SarrayTableTest, UniqueValuesWithVisibilityAndCutOff) {
  table("t", "i,r,s\n5,1.5,x\n5,ND,y\n7,1.5,x\n9,ND,z\n11,<1.5,x\n");
  S_VATB* t = shellTable("t");
  ASSERT_NE(t, nullptr);
  VekTable v(t);
  t->ms[0] |= 0x10000000;  // a hidden row: its value is seen again shown
  t->ms[3] |= 0x10000000;  // the only row of 9
  auto keys = [](const KivMap<KivVariant, unsigned int>& m) {
    std::string s;
    for (auto it = m.begin(); it != m.end(); ++it)
      s += std::string(s.empty() ? "" : " ") + it.key().toString().c_str() + "=" + std::to_string(it.value());
    return s;
  };
  struct {
    int col;
    int maxCount;
    const char* keys;
    bool truncated;
  } cases[] = {
      {0, -1, "5=1 7=1 9=0 11=1", false},
      {0, 2, "5=1 7=1 9=0", true},
      {0, 4, "5=1 7=1 9=0 11=1", false},
      {0, 0, "5=0", true},
      // Undefined and bound reals are keys of their own.
      {1, -1, "", false},
      {2, -1, "x=1 y=1 z=0", false},
  };
  for (const auto& c : cases) {
    bool truncated = !c.truncated;
    KivMap<KivVariant, unsigned int> m = v.uniqueValuesFor(c.col, c.maxCount, &truncated);
    EXPECT_FALSE(m.isNull());
    if (c.col != 1) { EXPECT_EQ(keys(m), c.keys) << c.col << " " << c.maxCount; }
    if (c.maxCount != -1) { EXPECT_EQ(truncated, c.truncated) << c.col << " " << c.maxCount; }
  }
  KivMap<KivVariant, unsigned int> reals = v.uniqueValuesFor(1, -1, nullptr);
  EXPECT_EQ(reals.count(), 3);
  KivVariant nd(0.0);
  nd.setQualifier(DBSPEC_ND);
  KivVariant below(1.5);
  below.setQualifier(DBSPEC_BELOW);
  ASSERT_TRUE(reals.contains(nd));
  EXPECT_EQ(*reals.find(nd), 1u);
  ASSERT_TRUE(reals.contains(below));
  EXPECT_TRUE(reals.contains(KivVariant(1.5)));
  // Without a cut-off the flag is not written.
  bool untouched = true;
  v.uniqueValuesFor(0, -1, &untouched);
  EXPECT_TRUE(untouched);
  // Outside the columns, headers and other kinds: the null map.
  ASSERT_NE(v.addIHeader(KivString("h"), 1, -1, 0), nullptr);
  EXPECT_TRUE(v.uniqueValuesFor(3, -1, nullptr).isNull());
  EXPECT_TRUE(v.uniqueValuesFor(-1, -1, nullptr).isNull());
  ASSERT_NE(v.addParrayColumn(KivString("p"), PT_RVECTOR, -1), nullptr);
  EXPECT_TRUE(v.uniqueValuesFor(3, -1, nullptr).isNull());
}

TEST_F(SarrayTableTest, UniqueDatesIgnoreTheSpareByte) {
  table("t", "i\n1\n2\n3\n");
  VekTable v(shellTable("t"));
  S_VAPTAY* p = v.addParrayColumn(KivString("d"), PT_DATE, -1);
  ASSERT_NE(p, nullptr);
  KivDate a;
  a.year = 2020;
  a.month = 5;
  a.day = 1;
  KivDate b = a;
  b.spare = 7;
  KivDate c = a;
  c.day = 2;
  p->pt[0] = new KivDate(a);
  p->pt[1] = new KivDate(b);
  p->pt[2] = new KivDate(c);
  KivMap<KivVariant, unsigned int> m = v.uniqueValuesFor(1, -1, nullptr);
  EXPECT_EQ(m.count(), 2);
  EXPECT_TRUE(m.contains(KivVariant(a)));
}

}  // namespace sarraytable_test
