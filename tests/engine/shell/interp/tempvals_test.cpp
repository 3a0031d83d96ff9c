// Tests of the temporary-value creators: scratch records of every kind with
// their sizes and marks, the failure results, and the heap list of
// temporary parrays with its limit and release.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace tempvals_test {

// The tests call the creators and check the records that come back, including which counts are
// refused with null and which give a record without data. Two kinds of storage are involved:
// scratch records, recognised by isbfcm, and temporary parrays, which are also entered in
// sh->tmpParrays and recognised by ictmppt. Tests of that list note its length first and measure
// against it. freeTmpParrays cuts the list back to a given length, so pointers to later entries
// must not be used afterwards.
class TempvalsTest : public testshell::ShellOutputTest {
protected:
  // The messages f wrote to either error channel.
  template <class F>
  std::string errors(F f) {
    // f runs inside this call, so it has to be complete before err is drained.
    std::string e = testshell::errorsOf(f);
    return e + testshell::drain(err);
  }
};

// Compares raw bytes, padding included, so it holds only for records cleared as a whole and not
// merely field by field. A length of 0 gives true.
bool allZero(const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i]) return false;
  return true;
}

TEST_F(TempvalsTest, ScalarsAreNamelessScratchRecords) {
  S_VAII* i = mkbfii();
  S_VADB* d = mkbfdb();
  S_VADB* nd = mkbfnd();
  S_VALO* l = mkbflo();
  ASSERT_TRUE(i && d && nd && l);
  EXPECT_TRUE(allZero(i, sizeof *i));
  EXPECT_TRUE(allZero(d, sizeof *d));
  EXPECT_TRUE(allZero(l, sizeof *l));
  // Only the qualifier tells an undetermined real from a plain zero, since its value is 0.0 as
  // well.
  EXPECT_EQ(nd->qualifier, DB_ND);
  EXPECT_EQ(nd->value, 0.0);
  EXPECT_EQ(nd->name[0], '\0');
  for (const void* r : {static_cast<const void*>(i), static_cast<const void*>(d),
                        static_cast<const void*>(nd), static_cast<const void*>(l)})
    EXPECT_EQ(isbfcm(r), 1);
}

TEST_F(TempvalsTest, StringHasRoomOrNullText) {
  S_VAST* s = mkbfst(5);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->vu, nullptr);
  EXPECT_STREQ(s->vu, "");
  // Copies six bytes: a length of 5 must leave room for the terminator on top of the characters.
  memcpy(s->vu, "abcde", 6);  // five characters and the NUL fit
  EXPECT_EQ(s->flags, 0u);
  // A length of -1 still gives a record, but one without a text buffer, so callers have to check
  // vu and not just the record.
  S_VAST* none = mkbfst(-1);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->vu, nullptr);
}

// What one count should give from the integer, real and string array creators alike; hasData is
// checked for the string array only.
struct ArrayCase {
  int n;
  bool made;      // a record comes back
  int size;
  bool hasData;
};

TEST_F(TempvalsTest, ArraysByCount) {
  // Below -1 there is no record at all, and -1 gives a record with size 0 and null data. A count
  // of 0 still gives the string array a data pointer.
  const ArrayCase cases[] = {
      {-2, false, 0, false}, {-1, true, 0, false}, {0, true, 0, true}, {3, true, 3, true}};
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.n);
    S_VAIIAY* ii = mkbfiiay(c.n);
    S_VADBAY* db = mkbfdbay(c.n);
    S_VASTAY* st = mkbfstay(c.n);
    ASSERT_EQ(ii != nullptr, c.made);
    ASSERT_EQ(db != nullptr, c.made);
    ASSERT_EQ(st != nullptr, c.made);
    // There are no records to look at for a refused count, so the field checks are skipped.
    if (!c.made) continue;
    EXPECT_EQ(ii->size, c.size);
    EXPECT_EQ(db->size, c.size);
    EXPECT_EQ(st->size, c.size);
    EXPECT_EQ(st->pt != nullptr, c.hasData);
    // Integer and real arrays of 0 elements need no data; stay truthful
    // about the elements that are there.
    if (c.n == -1) {
      EXPECT_EQ(ii->pt, nullptr);
      EXPECT_EQ(db->pt, nullptr);
    }
    for (int k = 0; k < c.size; k++) {
      EXPECT_EQ(ii->pt[k], 0);
      EXPECT_EQ(db->pt[k], 0.0);
      EXPECT_EQ(st->pt[k], nullptr);
    }
    // A plain real array has no qualifier array, so a null spec has to be expected wherever marks
    // are read.
    EXPECT_EQ(db->spec, nullptr);
  }
}

TEST_F(TempvalsTest, RealArrayCopiesMarksOfAShorterSource) {
  // The source has marks for two elements only: the rest stay plain and
  // nothing past the source's marks is read.
  S_VADBAY source{};
  source.size = 2;
  // Exactly two bytes on the heap for five requested elements, so that a memory checker can see a
  // read past them.
  source.spec = static_cast<unsigned char*>(malloc(2));
  source.spec[0] = DB_ND;
  source.spec[1] = DB_BELOW;
  S_VADBAY* a = mkbfdbay1(5, 0, &source);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->spec, nullptr);
  const unsigned char want[5] = {DB_ND, DB_BELOW, 0, 0, 0};
  EXPECT_EQ(memcmp(a->spec, want, 5), 0);
  // Without a source there are no marks to copy, and no array is made for them.
  S_VADBAY* plain = mkbfdbay1(3, 0, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->spec, nullptr);
  free(source.spec);
}

TEST_F(TempvalsTest, MatrixWithAndWithoutData) {
  S_VAMT* empty = mkbfmt(0, 4);
  ASSERT_NE(empty, nullptr);
  // One zero dimension clears both: the 4 columns asked for are not recorded either.
  EXPECT_TRUE(allZero(empty, sizeof *empty));
  S_VAMT* m = mkbfmt(2, 3);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rows, 2);
  EXPECT_EQ(m->cols, 3);
  // The first index is the row. In a 2 by 3 matrix, [1][2] is the last element, so this write
  // reaches the end of the data.
  m->mt[1][2] = 1.5f;
  EXPECT_EQ(m->mt[1][2], 1.5f);
  // The matrix values lie in scratch memory too, not just the record.
  EXPECT_EQ(isbfcm(m->mt[1]), 1);
}

TEST_F(TempvalsTest, RecordsOfTheOtherKinds) {
  S_VAGROB* g = mkbfgrob();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ((std::vector<int>{g->krsolid, g->krwire, g->krdot, g->krlabel}), (std::vector<int>{6, 5, 5, 6}));
  S_VATB* t = mkbftb();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->chemicalViewOptions, 0x800000u);
  S_VASLAT* sa = mkbfslat(7);
  S_VASLVA* sv = mkbfslva(9);
  ASSERT_TRUE(sa && sv);
  EXPECT_EQ(sa->slot, 7);
  EXPECT_EQ(sv->slot, 9);

  EXPECT_EQ(mkbfmp(-1, 0), nullptr);
  S_VAMP* map = mkbfmp(2048, 3);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->bytes, 2048);
  // The grid starts 1024 bytes into the buffer. Of 2048 bytes, 1024 are left for it, which is 256
  // floats of 4 bytes, so 255 is the last valid index.
  EXPECT_EQ(reinterpret_cast<char*>(map->grid) - static_cast<char*>(map->fi), 1024);
  map->grid[255] = 2.0f;  // the last grid value of the buffer

  EXPECT_EQ(mkbfpf(-1), nullptr);
  S_VAPF* pf = mkbfpf(3);
  ASSERT_NE(pf, nullptr);
  EXPECT_EQ(pf->length, 3);
  ASSERT_NE(pf->mx, nullptr);
  // Neighbouring rows of mx lie 29 values of 4 bytes apart, 116 bytes in all.
  EXPECT_EQ(reinterpret_cast<char*>(pf->mx[1]) - reinterpret_cast<char*>(pf->mx[0]), 29 * 4);

  EXPECT_EQ(mkbfse(-1), nullptr);
  S_VASE* se = mkbfse(4);
  ASSERT_NE(se, nullptr);
  EXPECT_EQ(se->length, 4);
  EXPECT_STREQ(se->se, "");

  EXPECT_EQ(mkbfal(-1), nullptr);
  S_VAAL* al = mkbfal(2);
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->nseq, 2);
  EXPECT_EQ(al->setting, 8);
  ASSERT_TRUE(al->se && al->al && al->m1);
  // Writing at [1][1] shows that the second of the two sequences has storage of its own.
  al->m1[1][1] = 1;
}

TEST_F(TempvalsTest, PreferenceItemLimit) {
  std::string e;
  S_VAPREF* p = nullptr;
  e = errors([&] { p = mkbfpref(27, 0, 0); });
  EXPECT_EQ(p, nullptr);
  EXPECT_NE(e.find("[3246] too many items(>26) in preference"), std::string::npos) << e;
  // 26 is the largest count accepted, and it passes without a message.
  e = errors([&] { p = mkbfpref(26, 3, 0); });
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(e, "");
  EXPECT_EQ(p->nItems, 26);
  EXPECT_EQ(p->current, 3);
  EXPECT_EQ(mkbfpref(-1, 0, 0), nullptr);
}

TEST_F(TempvalsTest, ParrayKindsAndCounts) {
  // The list may already hold entries, so the counts below are relative to this one.
  int before = sh->nTmpParrays;
  EXPECT_EQ(mkbfptay(-2, 25), nullptr);
  S_VAPTAY* none = mkbfptay(-1, 25);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->pt, nullptr);
  EXPECT_EQ(none->size, 0);
  S_VAPTAY* p = mkbfptay(3, 25);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->itemKind, 25);
  EXPECT_EQ(p->size, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(p->pt[i], nullptr);
  // Three calls but two entries: the refused count -2 registers nothing, while the record without
  // data from -1 does take a place.
  EXPECT_EQ(sh->nTmpParrays, before + 2);
  EXPECT_EQ(ictmppt(p), 1);
  EXPECT_EQ(isbfcm(p), 1);  // a temporary parray counts as a constant
  int local = 0;
  EXPECT_EQ(ictmppt(&local), 0);
  // Items that the list owns go with it (the leak checker sees it).
  p->pt[1] = new KivVariant(42);
  // After this, none and p point to released records and must not be used.
  freeTmpParrays(before);
  EXPECT_EQ(sh->nTmpParrays, before);
}

TEST_F(TempvalsTest, ParrayListLimitAndReleaseToPosition) {
  int before = sh->nTmpParrays;
  std::vector<S_VAPTAY*> made;
  for (int i = before; i < VK_MAX_TMP_PARRAYS; i++) {
    S_VAPTAY* p = mkbfptay(1, 24);
    ASSERT_NE(p, nullptr) << i;
    made.push_back(p);
  }
  // Starts as a non-null dummy, so that the null check below proves the refused call returned
  // null. It is never dereferenced.
  S_VAPTAY* extra = reinterpret_cast<S_VAPTAY*>(1);
  std::string e = errors([&] { extra = mkbfptay(1, 24); });
  EXPECT_EQ(extra, nullptr);
  EXPECT_NE(e.find("maximum number 100 of parrays reached"), std::string::npos) << e;
  EXPECT_EQ(sh->nTmpParrays, VK_MAX_TMP_PARRAYS);

  // Back to 40: the first 40 stay registered, the rest are gone.
  const int keep = 40;
  // Cutting back below the starting length would release entries that this test did not make.
  ASSERT_GE(keep, before);
  // The addresses are saved as integers before the release and later only looked up, never
  // followed.
  std::vector<uintptr_t> gone;
  for (int i = keep; i < VK_MAX_TMP_PARRAYS; i++)
    gone.push_back(reinterpret_cast<uintptr_t>(sh->tmpParrays[i]));
  EXPECT_EQ(freeTmpParrays(keep), 1);
  EXPECT_EQ(sh->nTmpParrays, keep);
  EXPECT_EQ(ictmppt(sh->tmpParrays[keep - 1]), 1);
  for (uintptr_t g : gone) EXPECT_EQ(ictmppt(reinterpret_cast<void*>(g)), 0);
  // The list takes new entries again.
  EXPECT_NE(mkbfptay(0, 25), nullptr);
  EXPECT_EQ(sh->nTmpParrays, keep + 1);
}

}  // namespace tempvals_test
