// Tests of the text form of parray items: numeric vectors with their cut,
// full and bare forms, bit sets, sparse and string vectors, the other
// kinds' writers, absent items, and print and test exact of parrays in
// console scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace pitemtext_test {

// The options are bits and can be combined, as FULL | WRITE is in the table of numeric vectors.
const unsigned long long FULL = PITEM_TEXT_FULL, TABLE = PITEM_TEXT_TABLE,
                         WRITE = PITEM_TEXT_WRITE;

// A std::string cannot show the difference between a null and an empty text, so the tests of
// absent items call pitemToString directly.
std::string text(int kind, const void* item, unsigned long long options = 0) {
  return pitemToString(kind, item, options).c_str();
}

// Element i holds i + 1, so in a shortened text the printed numbers show which positions were
// kept.
NumVector<int> upTo(int n) {
  NumVector<int> v(n);
  for (int i = 0; i < n; i++) v.r(i) = i + 1;
  return v;
}

TEST(PitemTextTest, NumericVectors) {
  NumVector<int> three = upTo(3), twelve = upTo(12), ten = upTo(10), empty(0), none;
  NumVector<double> reals(0);
  for (double x : {0.5, 1e-7, 3.0}) reals.append(x);
  // Ten and eleven elements lie on either side of the cut. Ten are printed in full; eleven become
  // the first nine, "..." and the last, so a single element is dropped. With twelve, 10 and 11 go.
  // FULL lifts the cut, and WRITE leaves out the brackets, the count and the blanks.
  NumVector<double> eleven(11, 2.5);
  struct {
    int kind;
    const void* item;
    unsigned long long options;
    const char* text;
  } cases[] = {
      {PT_IVECTOR, &three, 0, "( [3] 1, 2, 3 )"},
      {PT_IVECTOR, &three, WRITE, "1,2,3"},
      {PT_IVECTOR, &empty, 0, "( [0] )"},
      {PT_IVECTOR, &none, 0, "( [0] )"},
      {PT_IVECTOR, &empty, WRITE, ""},
      {PT_IVECTOR, &twelve, 0, "( [12] 1, 2, 3, 4, 5, 6, 7, 8, 9, ..., 12 )"},
      {PT_IVECTOR, &twelve, FULL, "( [12] 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 )"},
      {PT_IVECTOR, &twelve, FULL | WRITE, "1,2,3,4,5,6,7,8,9,10,11,12"},
      {PT_IVECTOR, &ten, 0, "( [10] 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 )"},
      {PT_RVECTOR, &reals, 0, "( [3] 0.5, 1e-07, 3 )"},
      {PT_RVECTOR, &eleven, 0, "( [11] 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, ..., 2.5 )"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.kind, c.item, c.options), c.text) << c.text;
}

TEST(PitemTextTest, BitSets) {
  KivBitSet forty(40), none(0);
  // Bits 0 and 39 are the first and the last of the set, so both ends of the range are in use.
  forty.setBit(0);
  forty.setBit(39);
  std::string plain = text(PT_BITVECTOR, &forty);
  EXPECT_EQ(plain.substr(0, 4), "[40]");
  // Forty bits make ten digits of four bits each, split as eight and two: "[40]" is 4 characters,
  // then 8 digits, a dash and 2 digits, 15 in all. The dash is therefore at index 12.
  EXPECT_EQ(plain.size(), 4u + 8 + 1 + 2);
  EXPECT_EQ(plain[12], '-');
  std::string table = text(PT_BITVECTOR, &forty, TABLE);
  // In table form the count is padded to six places, so "[    40] " takes 9 characters. The eight
  // digits fill indexes 9 to 16, and index 17 holds a blank where the plain form has its dash.
  EXPECT_EQ(table.substr(0, 9), "[    40] ");
  EXPECT_EQ(table[17], ' ');
  EXPECT_EQ(text(PT_BITVECTOR, &none), "[0]");
  EXPECT_EQ(text(PT_BITVECTOR, &none, TABLE), "[     0] ");
}

TEST(PitemTextTest, SparseAndStringVectors) {
  // An untouched sparse vector prints its default 0 in angle brackets and [inf] as its dimension,
  // the same form as open below, which was set open-ended on purpose.
  SparseVector<int, double> none, stored;
  stored.init(0, 0, 100, 0, false);
  stored.append(3, 1.5);
  stored.append(17, 2);
  SparseVector<int, int> open;
  open.init(0, 0, 0, 4, true);
  EXPECT_EQ(text(PT_SPARSE_RVECTOR, &none), "( <0> [inf] )");
  EXPECT_EQ(text(PT_SPARSE_RVECTOR, &stored, WRITE), "( <0> [100] 3:1.5 17:2 )");
  EXPECT_EQ(text(PT_SPARSE_IVECTOR, &open), "( <4> [inf] )");
  KivStringVector abc(0), empty(0);
  for (const char* s : {"a", "b", "c"}) abc.append(s);
  EXPECT_EQ(text(PT_SVECTOR, &abc), "{a,b,c}");
  EXPECT_EQ(text(PT_SVECTOR, &empty), "{}");
}

TEST(PitemTextTest, OtherKindsAndAbsentItems) {
  KivVariantMap map;
  map[KivString("a")] = KivVariant(static_cast<int64_t>(1));
  // The expected text comes from the map's own toString, so this checks that the item writer
  // passes the value through, not what the format looks like. The variant and the date are checked
  // the same way.
  EXPECT_EQ(text(PT_COLLECTION, &map), map.toString().c_str());
  KivVariant v(2.5);
  EXPECT_EQ(text(PT_VARIANT, &v), v.toString().c_str());
  KivDate d;
  d.year = 2024;
  d.month = 1;
  d.day = 28;
  EXPECT_EQ(text(PT_DATE, &d), d.toStringFmt(nullptr).c_str());
  // The int is never meant to be read as audio: the kind has no text form, so the result is null
  // whatever the pointer refers to.
  int audio = 0;
  EXPECT_TRUE(pitemToString(PT_AUDIO, &audio, 0).isNull());
  EXPECT_TRUE(pitemToString(PT_RVECTOR, nullptr, 0).isNull());
  // Unlike pitemToString, this function returns an empty C string when there is no text, so the
  // result can be used without a null check. The caller still has to free it.
  char* s = pitem_as_string(PT_RVECTOR, nullptr, 0);
  EXPECT_STREQ(s, "");
  free(s);
  s = pitem_as_string(PT_AUDIO, &audio, 0);
  EXPECT_STREQ(s, "");
  free(s);
}

class PitemScriptTest : public testscript::ScriptTest {
protected:
  // The parray variable name holding kind-11 items of the given values
  // (an absent item for each empty list).
  void integerParray(const char* name, std::initializer_list<std::initializer_list<int>> items) {
    int index = variable(name, WD_PARRAY);
    S_VAPTAY* p = &sh->vaptay[index];
    p->itemKind = PT_IVECTOR;
    // The slots are allocated for all items and zeroed. size starts at 0 and grows as each slot is
    // filled, so it counts the slots written so far.
    p->pt = NNEW0(void*, static_cast<int>(items.size()));
    p->size = 0;
    for (const auto& values : items) {
      // An empty list leaves the pointer null, which is an absent item. A vector of length 0 would
      // be a different thing and would print as "( [0] )".
      NumVector<int>* v = nullptr;
      if (values.size()) {
        v = new NumVector<int>(0);
        for (int x : values) v->append(x);
      }
      p->pt[p->size++] = v;
    }
  }
};

TEST_F(PitemScriptTest, PrintAndTestExactOfParrays) {
  integerParray("P_a", {{1, 2}, {}, {3}});
  integerParray("P_b", {{1, 2}, {}, {3}});
  integerParray("P_c", {{1, 2}, {4}, {5}});
  integerParray("P_d", {{1, 2}});
  // P_r holds no items and has another kind than P_d, yet the script expects a size mismatch of 1
  // vs 0 from comparing them.
  int r = variable("P_r", WD_PARRAY);
  sh->vaptay[r].itemKind = PT_RVECTOR;
  // The absent second item of P_a prints nothing, and two absent items in P_a and P_b count as
  // equal. Against P_c, position 2 (absent against 4) and position 3 (3 against 5) differ, which
  // gives two mismatches, the first at [2], counted from 1.
  static const testscript::Script scripts[] = {
      {"print P_a\n", "( [2] 1, 2 )  ( [1] 3 ) \n", nullptr},
      {"test exact P_a P_b\n", "", nullptr},
      {"test exact P_a P_c\n", "", "difference at position [2] in <stdin>: test exact P_a P_c"},
      {"test exact P_a P_c\n", "", "Number of mismatches = 2"},
      {"test exact P_a P_d\n", "", "size mismatch (3 vs 1) in <stdin>"},
      {"test exact P_d P_r\n", "", "size mismatch (1 vs 0)"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(PitemScriptTest, PrintOfTheCookieCollectionIsItsJson) {
  // The cookies are a single map kept as the first item of their parray. Changing it through this
  // pointer changes what the script prints.
  KivVariantMap* cookies = static_cast<KivVariantMap*>(sh->vaptay[sh->httpCookiesIndex].pt[0]);
  (*cookies)[KivString("session")] = KivVariant(KivString("abc"));
  std::string json = cookies->toString().c_str();
  run("print HTTP.cookies\n");
  // The item's text is followed by a blank and the line ends after it, as in the printed vectors
  // above.
  EXPECT_EQ(printed, json + " \n");
  EXPECT_EQ(reported, "");
}

}  // namespace pitemtext_test
