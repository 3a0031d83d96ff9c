// Tests of table views: the text of the columns' display state, views
// stored, read, applied back, renamed and removed in the header "VIEWS",
// texts with more than literals refused, and the matrix headers kept with
// the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/vektable.h"
#include "tests/tables/shell/tablescript.h"

namespace tableviews_test {

// Column flag bits, set and tested directly in the flags of the descriptor. Every expected state
// string below depends on these two values, since state() prints them as "h" and "f".
const unsigned int kHidden = 0x2000;
const unsigned int kFixed = 0x40000000;

// The display state of every column as "name:h|f|filter" (h hidden, f
// fixed), joined by ",".
std::string state(const VekTable& t) {
  const S_VATB* r = t.record();
  std::string s;
  for (int c = 0; c < r->nCol; c++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(r->tb[c]);
    const ArrayExtra* x = static_cast<const ArrayExtra*>(a->extra);
    // The filter is the second entry of the expressions. A column without extras, or with fewer
    // than two entries, prints the same as one whose filter is empty, so comparing states cannot
    // tell these apart.
    std::string filter = x && x->expressions.size() > 1 ? x->expressions[1].c_str() : "";
    if (c) s += ",";
    s += std::string(t.getColumnName(c, true)) + ":" + ((a->flags & kHidden) ? "h" : "") +
         ((a->flags & kFixed) ? "f" : "") + "|" + filter;
  }
  return s;
}

// Sets the display state by writing the descriptors' fields directly, so the view methods are
// checked against a state they did not produce themselves.
class ViewTest : public tablescript::TableScriptTest {
protected:
  // Table t with the columns id, a, b, c of two rows.
  VekTable fresh() {
    table("t", "id,a,b,c\n1,6,x,y\n2,4,z,w\n");
    int index = -1;
    EXPECT_EQ(fnimna("t", &index), WD_TABLE);
    // The handle wraps an element of the shell's table array. A failed lookup leaves index at -1
    // and gives a null handle instead of an address before the array.
    return VekTable(index >= 0 ? &sh->vatb[index] : nullptr);
  }
  static S_VAAY* column(const VekTable& t, const char* name) {
    // The name must be that of an existing column: flag() and filter() use the result without
    // testing it for null.
    int c = columnIndexByName(t.record(), name, false, true, false);
    EXPECT_GE(c, 0) << name;
    return c >= 0 ? static_cast<S_VAAY*>(t.record()->tb[c]) : nullptr;
  }
  static void flag(const VekTable& t, const char* name, unsigned int bits) { column(t, name)->flags |= bits; }
  static void filter(const VekTable& t, const char* name, const char* text) {
    ArrayExtra* x = demandArrayExtra(column(t, name));
    // Entry 1 can be written only once the vector has two entries. Entry 0 is filled with an empty
    // text and plays no part in state().
    x->expressions.resize(2, KivString(""));
    x->expressions.r(1) = KivString(text);
  }
  // Hidden b and c, the filter >5 on a, the fixed column id.
  static void best(const VekTable& t) {
    flag(t, "b", kHidden);
    flag(t, "c", kHidden);
    filter(t, "a", ">5");
    flag(t, "id", kHidden | kFixed);
    // flag() can only add bits, so the hidden bit is cleared by hand here. The column id ends up
    // fixed but shown, and the whole state reads "id:f|,a:|>5,b:h|,c:h|".
    column(t, "id")->flags &= ~kHidden;
  }
  // The views header's strings set directly, as a project file would.
  static void views(VekTable& t, const std::vector<const char*>& texts) {
    KivStringVector v(0);
    for (const char* s : texts) v.append(KivString(s));
    // This bypasses storeCurrentView(), so a test can plant texts that no view would be written
    // as. A failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(t.setHeader(KivString("VIEWS"), KivVariant(v)));
  }
};

TEST_F(ViewTest, CurrentViewWritesTheDisplayState) {
  // A view text has four parts: name, hidden columns, pairs of column and filter, and the fixed
  // column. The comparison is exact, down to the blank after each pair, as in {"a" ">5" }. setUp
  // is a plain function pointer, so its lambdas must capture nothing.
  struct {
    const char* what;
    void (*setUp)(const VekTable&);
    const char* name;
    const char* text;
  } cases[] = {
      {"nothing set", [](const VekTable&) {}, "v", "{\"v\",{},{},\"\"}"},
      {"hidden, filtered, fixed", best, "best", "{\"best\",{\"b\",\"c\"},{\"a\" \">5\" },\"id\"}"},
      {"a tab in a filter, quotes in the name",
       [](const VekTable& t) { filter(t, "b", "x\ty\"\\"); }, "a \"q\"",
       "{\"a \\\"q\\\"\",{},{\"b\" \"x\\ty\\\"\\\\\" },\"\"}"},
      {"the first fixed column counts",
       [](const VekTable& t) {
         flag(t, "b", kFixed);
         // Both b and c carry the fixed bit, but the text has room for one name, so the expected
         // view holds "b", the earlier column.
         flag(t, "c", kFixed);
       },
       "v", "{\"v\",{},{},\"b\"}"},
      {"an empty filter text is none",
       [](const VekTable& t) {
         // The column a has an expressions vector with an empty second entry, and it must be left
         // out of the pairs just like a column without a filter.
         filter(t, "a", "");
         filter(t, "c", "<1");
       },
       "v", "{\"v\",{},{\"c\" \"<1\" },\"\"}"},
  };
  for (const auto& c : cases) {
    VekTable t = fresh();
    c.setUp(t);
    // Writing a view must only read the table, so the state is compared again after the call.
    std::string before = state(t);
    EXPECT_EQ(t.currentView(KivString(c.name)).c_str(), std::string(c.text)) << c.what;
    EXPECT_EQ(state(t), before) << c.what;
  }
}

TEST_F(ViewTest, StoredViewsAreReadBackAndApplied) {
  VekTable t = fresh();
  // Before anything is stored the result is null, not an empty vector. RenameAndRemove shows the
  // other case: once the header exists, removing every view leaves an empty vector that is not
  // null.
  EXPECT_TRUE(t.getViews(nullptr).isNull());
  EXPECT_TRUE(t.viewAt(0).isNull());
  best(t);
  EXPECT_TRUE(t.storeCurrentView(KivString("best")));
  // With b shown again the second store writes a different text under the same name. Both views
  // are kept, so storing appends and never replaces a view of equal name.
  column(t, "b")->flags &= ~kHidden;
  EXPECT_TRUE(t.storeCurrentView(KivString("best")));
  // The vector passed in is longer than the list of views. The two view names overwrite entries 0
  // and 1, and the third entry and the length stay as they were.
  KivStringVector names(0);
  names.append(KivString("old"));
  names.append(KivString("old"));
  names.append(KivString("kept"));
  KivStringVector all = t.getViews(&names);
  ASSERT_EQ(all.size(), 2);
  EXPECT_STREQ(all[0].c_str(), "{\"best\",{\"b\",\"c\"},{\"a\" \">5\" },\"id\"}");
  EXPECT_STREQ(t.viewAt(1).c_str(), "{\"best\",{\"c\"},{\"a\" \">5\" },\"id\"}");
  for (int i : {-1, 2}) EXPECT_TRUE(t.viewAt(i).isNull()) << i;
  ASSERT_EQ(names.size(), 3);
  EXPECT_STREQ(names[0].c_str(), "best");
  EXPECT_STREQ(names[1].c_str(), "best");
  EXPECT_STREQ(names[2].c_str(), "kept");
  // A cleared table takes the first view back whole.
  EXPECT_TRUE(t.setCurrentView(KivString("{\"x\"}")));
  EXPECT_EQ(state(t), "id:|,a:|,b:|,c:|");
  EXPECT_TRUE(t.setCurrentView(t.viewAt(0)));
  EXPECT_EQ(state(t), "id:f|,a:|>5,b:h|,c:h|");
}

TEST_F(ViewTest, ViewTextsApplied) {
  const char* const bestState = "id:f|,a:|>5,b:h|,c:h|";
  // Missing parts count as empty, unknown columns are skipped, "t.b" finds b but "B" does not, and
  // a filter name without a partner is dropped. Names, calls, logicals, parentheses, trailing text
  // and an overflowing number refuse the whole text. A comma matters before a minus: {"a",-1}
  // gives the filter -1, while {"a" -1} is refused.
  struct {
    const char* text;
    bool applied;
    const char* state;  // null: the state before, unchanged
  } cases[] = {
      {"{\"best\",{\"b\",\"c\"},{\"a\" \">5\" },\"id\"}", true, bestState},
      {"{'next',{'b','c'},{'a','>5'},'id'}", true, bestState},
      {"{\"x\"}", true, "id:|,a:|,b:|,c:|"},
      {"{\"x\",{},{\"a\" \">5\" \"b\"},\"\"}", true, "id:|,a:|>5,b:|,c:|"},
      {"{\"x\",{\"zz\",\"t.b\"},{\"zz\" \"1\" \"c\" \"2\"},\"zz\"}", true, "id:|,a:|,b:h|,c:|2"},
      {"{\"x\",{\"b\"},{\"a\" \"tab\\there\"},\"c\"}", true, "id:|,a:|tab\there,b:h|,c:f|"},
      {"{\"x\",{1,-2.5},{\"a\" 5},\"B\"}", true, "id:|,a:|5,b:|,c:|"},
      {"{\"x\",\"b\",\"a\",\"c\"}", true, "id:|,a:|,b:|,c:f|"},
      {"", false, nullptr},
      {"5", false, nullptr},
      {"\"best\"", false, nullptr},
      {"{\"x\",{\"b\"}", false, nullptr},
      {"{\"x\",{b},{},\"\"}", false, nullptr},
      {"{\"x\",{},{},Upper(\"id\")}", false, nullptr},
      {"{\"x\",{},{},\"id\"} + 1", false, nullptr},
      {"{\"x\",(\"b\"),{},\"\"}", false, nullptr},
      {"{\"x\",{true},{},\"\"}", false, nullptr},
      {"{\"x\",{},{},\"\"} @", false, nullptr},
      {"{\"x\",{},{\"a\",-1},\"\"}", true, "id:|,a:|-1,b:|,c:|"},
      {"{\"x\",{},{\"a\" -1},\"\"}", false, nullptr},
      {"{\"x\",{1e999},{},\"\"}", false, nullptr},
  };
  for (const auto& c : cases) {
    VekTable t = fresh();
    best(t);
    // Each case starts from "id:f|,a:h|>5,b:h|,c:h|". The extra hidden bit on a makes this differ
    // from bestState, so a call that did nothing would fail the first cases.
    flag(t, "a", kHidden);
    std::string before = state(t);
    EXPECT_EQ(t.setCurrentView(KivString(c.text)), c.applied) << c.text;
    // A refused text must leave every column untouched, even when the parts before the faulty one
    // could be read, as in {"x",{},{},Upper("id")}.
    EXPECT_EQ(state(t), c.state ? c.state : before) << c.text;
  }
}

TEST_F(ViewTest, RenameAndRemove) {
  VekTable t = fresh();
  best(t);
  t.storeCurrentView(KivString("best"));
  // Renaming writes the whole text anew: single quotes, a comma between column and filter, no
  // trailing blank, and a quote inside the name doubled.
  t.renameView(0, KivString("it's"));
  EXPECT_STREQ(t.viewAt(0).c_str(), "{'it''s',{'b','c'},{'a','>5'},'id'}");
  t.renameView(0, KivString("next"));
  EXPECT_STREQ(t.viewAt(0).c_str(), "{'next',{'b','c'},{'a','>5'},'id'}");
  KivStringVector names;
  t.getViews(&names);
  ASSERT_EQ(names.size(), 1);
  EXPECT_STREQ(names[0].c_str(), "next");
  // One view is stored, so -1 and 1 lie just outside the valid indices on either side. Both calls
  // must pass without effect.
  for (int i : {-1, 1}) {
    t.renameView(i, KivString("other"));
    t.removeView(i);
  }
  EXPECT_STREQ(t.viewAt(0).c_str(), "{'next',{'b','c'},{'a','>5'},'id'}");
  // A line feed cannot stand inside single quotes: such a view keeps the
  // double-quoted form, and reads back.
  filter(t, "b", "1\n2");
  t.storeCurrentView(KivString("lf"));
  t.renameView(1, KivString("it's"));
  EXPECT_STREQ(t.viewAt(1).c_str(), "{\"it's\",{\"b\",\"c\"},{\"a\",\">5\",\"b\",\"1\\n2\"},\"id\"}");
  EXPECT_TRUE(t.setCurrentView(KivString("{\"x\"}")));
  EXPECT_TRUE(t.setCurrentView(t.viewAt(1)));
  EXPECT_EQ(state(t), "id:f|,a:|>5,b:h|1\n2,c:h|");
  // The later view goes first, because removing view 0 would move the other one down to index 0.
  t.removeView(1);
  t.removeView(0);
  KivStringVector all = t.getViews(nullptr);
  EXPECT_FALSE(all.isNull());
  EXPECT_EQ(all.size(), 0);
  EXPECT_TRUE(t.viewAt(0).isNull());
  // The header itself outlives its last view, which is why getViews() above gives an empty vector
  // instead of null.
  EXPECT_GE(columnIndexByName(t.record(), "VIEWS", true, true, false), 0);
}

TEST_F(ViewTest, UnreadableViewsKeepTheirText) {
  VekTable t = fresh();
  const char* const texts[] = {"{\"a\"}", "{b}", "{}", "{\"x\",{},{},Upper(\"id\")}", "7", "{\"c\",{\"b\"}}"};
  views(t, std::vector<const char*>(std::begin(texts), std::end(texts)));
  KivStringVector names;
  ASSERT_EQ(t.getViews(&names).size(), 6);
  // Unreadable texts keep their place with a null name, so names and views stay parallel by index.
  // The fourth text begins with a proper name, yet it has none because the call at its end makes
  // the whole text unreadable.
  const char* const expected[] = {"a", nullptr, nullptr, nullptr, nullptr, "c"};
  for (int i = 0; i < 6; i++) {
    if (expected[i]) EXPECT_STREQ(names[i].c_str(), expected[i]) << texts[i];
    else EXPECT_TRUE(names[i].isNull()) << texts[i];
    // Renaming must leave a text it cannot read exactly as it stands. In a readable one only the
    // name changes and no parts are added: {"c",{"b"}} becomes {'r',{'b'}}.
    t.renameView(i, KivString("r"));
  }
  const char* const renamed[] = {"{'r'}", "{b}", "{}", "{\"x\",{},{},Upper(\"id\")}", "7", "{'r',{'b'}}"};
  for (int i = 0; i < 6; i++) EXPECT_STREQ(t.viewAt(i).c_str(), renamed[i]) << texts[i];
}

TEST_F(ViewTest, AViewsHeaderOfAnotherKindHoldsNoViews) {
  VekTable t = fresh();
  // Here VIEWS is a single string, not a string vector. Although its content would read as a view,
  // the view methods must neither list it nor alter it.
  ASSERT_NE(t.addSHeader(KivString("VIEWS"), KivString("{\"a\"}"), -1, 0), nullptr);
  EXPECT_TRUE(t.getViews(nullptr).isNull());
  EXPECT_TRUE(t.viewAt(0).isNull());
  t.renameView(0, KivString("r"));
  t.removeView(0);
  EXPECT_EQ(t.getSHeader(KivString("VIEWS"), KivString()), KivString("{\"a\"}"));
}

TEST_F(ViewTest, ViewsInEveryHome) {
  // Home 0 is a shell variable, 1 the result buffer and 2 a free-standing table.
  for (int home = 0; home < 3; home++) {
    VekTable t;
    if (home == 0) t.makeInShell(KivString("h"), 2, false);
    else if (home == 1) t.makeInBuffer(2);
    else t.make(2);
    ASSERT_FALSE(t.isNull());
    ASSERT_NE(t.addIarrayColumn(KivString("a"), -1), nullptr);
    ASSERT_NE(t.addSarrayColumn(KivString("b"), -1), nullptr);
    flag(t, "b", kHidden);
    // Nothing frees extras with the result buffer: its columns get none
    // from a view, and so no filter.
    const bool buffer = home == 1;
    if (!buffer) filter(t, "a", "<3");
    EXPECT_TRUE(t.storeCurrentView(KivString("one"))) << home;
    EXPECT_TRUE(t.storeCurrentView(KivString("two"))) << home;
    // After this "two" stands at index 0, so the rename and the text below also show that the
    // remaining views move down.
    t.removeView(0);
    t.renameView(0, KivString("last"));
    EXPECT_STREQ(t.viewAt(0).c_str(), buffer ? "{'last',{'b'},{},''}" : "{'last',{'b'},{'a','<3'},''}") << home;
    EXPECT_TRUE(t.setCurrentView(KivString("{\"x\",{},{\"a\" \"<3\"},\"b\"}"))) << home;
    EXPECT_EQ(state(t), buffer ? "a:|,b:f|" : "a:|<3,b:f|") << home;
    EXPECT_TRUE(t.setCurrentView(t.viewAt(0))) << home;
    EXPECT_EQ(state(t), buffer ? "a:|,b:h|" : "a:|<3,b:h|") << home;
    if (buffer) { EXPECT_EQ(static_cast<const S_VAAY*>(t.record()->tb[0])->extra, nullptr); }
    // Only the free-standing table belongs to its handle and has to be freed here.
    if (home == 2) t.kill();
  }
}

TEST_F(ViewTest, MatrixHeadersByShape) {
  // The five rows decide which matrices match: a 5 by 5 matrix fits in both dimensions, "wide"
  // only in its first, and "small" in neither.
  table("m", "x\n1\n2\n3\n4\n5\n");
  int index = -1;
  ASSERT_EQ(fnimna("m", &index), WD_TABLE);
  VekTable t(&sh->vatb[index]);
  S_VAMT* plain = t.addMatrixHeader(KivString("plain"), 5, 5, -1);
  S_VAMT* distance = t.addMatrixHeader(KivString("dist"), 5, 5, -1);
  S_VAMT* wide = t.addMatrixHeader(KivString("wide"), 5, 3, -1);
  S_VAMT* small = t.addMatrixHeader(KivString("small"), 4, 4, -1);
  ASSERT_TRUE(plain && distance && wide && small);
  distance->flags |= 0x1000;
  // The flag alone is not enough: "small" carries it too, but is missing from every list because
  // its 4 rows differ from the table's 5. The argument true also admits "plain", which fits but
  // lacks the flag.
  small->flags |= 0x1000;
  auto names = [](const GVector<S_VAMT*>& v) {
    std::string s;
    for (int i = 0; i < v.size(); i++) s += std::string(i ? "," : "") + checkcolname(v[i]->name);
    return s;
  };
  EXPECT_EQ(names(t.listDistanceMatrices(false)), "dist");
  EXPECT_EQ(names(t.listDistanceMatrices(true)), "plain,dist");
  EXPECT_EQ(names(t.listParallelMatrices()), "plain,dist,wide");
  table("n", "x\n1\n");
  ASSERT_EQ(fnimna("n", &index), WD_TABLE);
  GVector<S_VAMT*> none = VekTable(&sh->vatb[index]).listDistanceMatrices(true);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
}

}  // namespace tableviews_test
