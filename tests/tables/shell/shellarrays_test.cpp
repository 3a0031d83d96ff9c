// Tests of shell arrays as table columns: element deletion by index with
// its messages and per-kind hooks, element comparison, arrays from vectors
// and back, and matrix records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/values/extreal.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"
#include "tests/engine/testshell.h"

namespace shellarrays_test {

// Each test builds a small array, calls one of the free functions on it, and checks the size, the
// storage and any reported text. Who releases an array depends on how it was made: those built
// from a vector with the flag false are heap memory that the test frees piece by piece, while
// those built with true or by the mkbf calls are scratch and are left to the result buffer. The
// integer tests share the helpers below for building, reading and freeing. Nothing is kept in the
// fixture between tests, so their order does not matter.
class ShellArraysTest : public testshell::ShellOutputTest {
protected:
};

// A heap integer array 10, 20, ... of n elements.
S_VAIIAY* tens(int n) {
  NumVector<int> v(n);
  for (int i = 0; i < n; i++) v.r(i) = 10 * (i + 1);
  // False asks for a heap array, so the caller must free it. The last argument is added to every
  // element, and 0 leaves the values as they are.
  return iarrayFromVec(v, false, 0);
}

// For heap arrays only. The elements go first because their pointer is read from the record.
void freeIarray(S_VAIIAY* a) {
  free(a->pt);
  free(a);
}

std::vector<int> elements(const S_VAIIAY* a) { return std::vector<int>(a->pt, a->pt + a->size); }

TEST_F(ShellArraysTest, DeletionsByIndex) {
  struct {
    std::vector<int> indices;
    // The number that stands for the first element: with base 1 the indices {3, 1, 3} remove 30
    // and 10, with base 0 the indices {0, 4} remove 10 and 50.
    int base;
    bool ok;
    std::vector<int> left;
    const char* message;
  } cases[] = {
      {{3, 1, 3}, 1, true, {20, 40, 50}, nullptr},  // duplicates count once
      {{}, 1, true, {10, 20, 30, 40, 50}, nullptr},
      {{0, 4}, 0, true, {20, 30, 40}, nullptr},
      {{5}, 1, true, {10, 20, 30, 40}, nullptr},
      {{0}, 1, false, {10, 20, 30, 40, 50}, "index 0 is out of range [1-5]\n"},
      {{2, 6}, 1, false, {10, 20, 30, 40, 50}, "At least one element index is out of range [1-5]\n"},
      {{5}, 0, false, {10, 20, 30, 40, 50}, "index 5 is out of range [1-5]\n"},
  };
  for (const auto& c : cases) {
    // Deletion works in place, so each case needs a fresh array. A refused call must leave all
    // five elements, even when some of its indices are valid, as 2 is in {2, 6}.
    S_VAIIAY* a = tens(5);
    std::string e = errorsReported([&] {
      EXPECT_EQ(deleteIarrayItems(a, static_cast<int>(c.indices.size()), c.indices.data(), c.base),
                c.ok);
    });
    EXPECT_EQ(elements(a), c.left) << c.message;
    if (c.message) EXPECT_NE(e.find(c.message), std::string::npos) << e;
    else EXPECT_EQ(e, "");
    // Only a deletion that happened marks the array changed.
    EXPECT_EQ((a->flags & VA_MODIFIED) != 0, c.ok && !c.indices.empty());
    freeIarray(a);
  }
  // A null array is refused even with nothing to delete, while an existing array accepts an empty
  // list.
  EXPECT_FALSE(deleteIarrayItems(nullptr, 0, nullptr, 1));
}

TEST_F(ShellArraysTest, DeletingEveryElementFreesTheStorage) {
  S_VAIIAY* a = tens(3);
  int all[] = {1, 2, 3};
  EXPECT_TRUE(deleteIarrayItems(a, 3, all, 1));
  EXPECT_EQ(a->size, 0);
  EXPECT_EQ(a->pt, nullptr);
  // Only the record is left to free, since the deletion has already released the elements.
  free(a);
  // A scratch array's storage belongs to the result buffer.
  S_VAIIAY* b = mkbfiiay(2);
  int both[] = {0, 1};
  EXPECT_TRUE(deleteIarrayItems(b, 2, both, 0));
  EXPECT_EQ(b->pt, nullptr);
}

TEST_F(ShellArraysTest, QualifiersFollowTheirValues) {
  NumVector<double> v(0);
  for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) v.append(x);
  S_VADBAY* a = rarrayFromVec(v, false);
  // One qualifier byte per element, parallel to pt.
  a->spec = static_cast<unsigned char*>(calloc(5, 1));
  unsigned char q[] = {DB_PLAIN, DB_BELOW, DB_ND, DB_ABOVE, DB_PINF};
  for (int i = 0; i < 5; i++) a->spec[i] = q[i];
  // Counted from 1, these are the values 1 and 3, so DB_PLAIN and DB_ND must go with them and the
  // other three pairs stay matched.
  int gone[] = {1, 3};
  ASSERT_TRUE(deleteRarrayItems(a, 2, gone, 1));
  ASSERT_EQ(a->size, 3);
  EXPECT_EQ(std::vector<double>(a->pt, a->pt + 3), (std::vector<double>{2, 4, 5}));
  EXPECT_EQ(std::vector<int>(a->spec, a->spec + 3), (std::vector<int>{DB_BELOW, DB_ABOVE, DB_PINF}));
  free(a->pt);
  free(a->spec);
  free(a);
}

TEST_F(ShellArraysTest, StringAndParrayHooksReleaseWhatGoes) {
  KivStringVector v(0);
  for (const char* s : {"a", "b", "c"}) v.append(s);
  S_VASTAY* s = sarrayFromVec(v, false, NumVector<int>());
  int middle[] = {2};
  ASSERT_TRUE(deleteSarrayItems(s, 1, middle, 1));
  ASSERT_EQ(s->size, 2);
  EXPECT_STREQ(s->pt[1], "c");
  // Each string is its own allocation. Only the two that remain are freed here, "b" having gone
  // with the deletion.
  free(s->pt[0]);
  free(s->pt[1]);
  free(s->pt);
  free(s);

  S_VAPTAY* p = mkbfptay(3, PT_RVECTOR);
  for (int i = 0; i < 3; i++) p->pt[i] = pitem_make_default(PT_RVECTOR);
  // Set to a non-null block so that the null check below proves the deletion cleared it.
  p->album = static_cast<int*>(calloc(1, sizeof(int)));
  int first[] = {0};
  ASSERT_TRUE(deleteParrayItems(p, 1, first, 0));
  EXPECT_EQ(p->size, 2);
  EXPECT_EQ(p->album, nullptr);  // the album state goes with any deletion
}

TEST_F(ShellArraysTest, ElementComparison) {
  S_VAIIAY* i = tens(2);
  EXPECT_LT(cmpElements(i, 0, 1), 0);
  EXPECT_EQ(cmpElements(i, 1, 1), 0);
  freeIarray(i);
  NumVector<double> v(0);
  for (double x : {1.0, static_cast<double>(NAN), 2.0}) v.append(x);
  S_VADBAY* r = rarrayFromVec(v, false);
  EXPECT_EQ(cmpElements(r, 0, 1, false), 0);  // a NaN compares equal
  EXPECT_LT(cmpElements(r, 0, 2, false), 0);
  r->spec = static_cast<unsigned char*>(calloc(3, 1));
  // Qualifies the NaN element, so its comparison is now decided by dspecCmp instead of counting as
  // equal.
  r->spec[1] = DB_ND;
  int forward = cmpElements(r, 1, 0, false);
  EXPECT_EQ(forward, dspecCmp(DBSPEC_ND, DBSPEC_PLAIN, r->pt[1], 1.0));
  // With the flag a pair involving ND is compared the other way round.
  EXPECT_EQ(cmpElements(r, 1, 0, true), dspecCmp(DBSPEC_PLAIN, DBSPEC_ND, 1.0, r->pt[1]));
  free(r->spec);
  free(r->pt);
  free(r);
  KivStringVector sv(0);
  sv.append("abc");
  sv.append("abd");
  S_VASTAY* s = sarrayFromVec(sv, true, NumVector<int>());
  EXPECT_LT(cmpElements(s, 0, 1), 0);
}

TEST_F(ShellArraysTest, ArraysFromVectorsAndBack) {
  NumVector<int> positions(0);
  positions.append(0);
  positions.append(4);
  // The offset 1 turns the zero-based positions 0 and 4 into 1 and 5.
  S_VAIIAY* one = iarrayFromVec(positions, true, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(isbfcm(one));
  EXPECT_EQ(elements(one), (std::vector<int>{1, 5}));
  EXPECT_EQ(iarrayAsVec(one).size(), 2);

  KivStringVector xyz(0);
  for (const char* s : std::vector<const char*>{"x", nullptr, "z"}) xyz.append(s ? KivString(s) : KivString());
  // Element k of the result is the string at order[k], so {2, 0, 1} gives "z", "x" and then the
  // null one.
  NumVector<int> order(0);
  for (int k : {2, 0, 1}) order.append(k);
  S_VASTAY* s = sarrayFromVec(xyz, true, order);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->pt[0], "z");
  EXPECT_STREQ(s->pt[1], "x");
  EXPECT_STREQ(s->pt[2], "");  // a null string becomes empty
  // One position for three strings does not fit, and the call returns null.
  NumVector<int> shortOrder(1, 0);
  EXPECT_EQ(sarrayFromVec(xyz, true, shortOrder), nullptr);

  // A null array gives a null vector, but an empty array gives a real vector of size 0.
  EXPECT_TRUE(iarrayAsVec(nullptr).isNull());
  S_VADBAY* empty = mkbfdbay(0);
  NumVector<double> none = rarrayAsVec(empty);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);

  NumVector<double>* item = new NumVector<double>(2, 0.5);
  S_VADBAY* fromItem = rarrayFromPitem(item, true);
  ASSERT_EQ(fromItem->size, 2);
  EXPECT_EQ(fromItem->pt[1], 0.5);
  // The item still belongs to the test after the conversion, so it is freed here, while the
  // scratch array is not.
  pitem_free(PT_RVECTOR, item);
  EXPECT_EQ(iarrayFromPitem(nullptr, true, 0)->size, 0);
}

TEST_F(ShellArraysTest, MatrixRecords) {
  S_VAMT m = {};
  EXPECT_FALSE(allocateVamtData(&m, -1, 2, false));
  // Zero rows succeed without storage, so the record still counts as empty and the next call can
  // allocate it.
  ASSERT_TRUE(allocateVamtData(&m, 0, 3, false));
  EXPECT_EQ(m.mt, nullptr);
  ASSERT_TRUE(allocateVamtData(&m, 2, 3, false));
  EXPECT_FALSE(allocateVamtData(&m, 1, 1, false));  // already has rows
  EXPECT_EQ(m.rows, 2);
  // 2.5 is exact in float and double, so the converted value can be compared for equality.
  m.mt[1][2] = 2.5f;
  UMatrix<double> r = vamtAsRMatrix(&m);
  ASSERT_EQ(r.rows(), 2);
  ASSERT_EQ(r.cols(), 3);
  EXPECT_EQ(r(1, 2), 2.5);
  // The rows share one block that starts at mt[0]. It must be freed before the row pointers that
  // lead to it.
  free(m.mt[0]);
  free(m.mt);
}

}  // namespace shellarrays_test
