// Tests of parray records: freeing items and whole parrays, moving items,
// the one-item shell parray with its refusals, and the chemical join keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/shell/chemhandles.h"  // chemical_from_smiles
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testshell.h"

namespace parray_test {

class ParrayTest : public testshell::ShellOutputTest {
protected:
};

// A temporary parray of the given integers as kind-11 items.
S_VAPTAY* integerItems(std::vector<int> values) {
  S_VAPTAY* p = mkbfptay(static_cast<int>(values.size()), PT_IVECTOR);
  for (size_t i = 0; i < values.size(); i++) p->pt[i] = new NumVector<int>(1, values[i]);
  return p;
}

std::vector<int> firsts(const S_VAPTAY* p) {
  std::vector<int> out;
  for (int i = 0; i < p->size; i++) out.push_back((*static_cast<NumVector<int>*>(p->pt[i]))[0]);
  return out;
}

TEST_F(ParrayTest, MovingAnItemShiftsTheOnesBetween) {
  struct {
    int from, to;
    std::vector<int> result;
    int ok;
  } cases[] = {
      {0, 2, {2, 3, 1}, 1}, {2, 0, {3, 1, 2}, 1}, {1, 1, {1, 2, 3}, 1},
      {3, 0, {1, 2, 3}, 0}, {0, -1, {1, 2, 3}, 0},
  };
  for (const auto& c : cases) {
    S_VAPTAY* p = integerItems({1, 2, 3});
    EXPECT_EQ(moveParrayItem(p, c.from, c.to), c.ok) << c.from << "->" << c.to;
    EXPECT_EQ(firsts(p), c.result) << c.from << "->" << c.to;
  }
  EXPECT_EQ(moveParrayItem(nullptr, 0, 0), 0);
}

TEST_F(ParrayTest, FreeingAndCopyingItems) {
  S_VAPTAY* p = integerItems({4, 5});
  void* copy = copyParrayItem(p, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<NumVector<int>*>(copy)->refCount(), 2);  // shared payload
  EXPECT_EQ(freeParrayItem(p, 1), 1);
  EXPECT_EQ(p->pt[1], nullptr);
  EXPECT_EQ(static_cast<NumVector<int>*>(copy)->refCount(), 1);
  pitem_free(PT_IVECTOR, copy);
  EXPECT_EQ(copyParrayItem(p, 1), nullptr);  // an absent item
  p->album = static_cast<int*>(malloc(sizeof(int)));
  EXPECT_EQ(freeParray(p), 1);
  EXPECT_EQ(p->size, 0);
  EXPECT_EQ(p->pt, nullptr);
  EXPECT_EQ(p->album, nullptr);
}

TEST_F(ParrayTest, OneItemShellParray) {
  KivString name("P1");
  unsigned index = makeShellParray1(new NumVector<int>(2, 9), PT_IVECTOR, name, 0x10);
  ASSERT_NE(index, static_cast<unsigned>(-1));
  S_VAPTAY* p = &sh->vaptay[index];
  EXPECT_EQ(p->itemKind, PT_IVECTOR);
  EXPECT_EQ(p->size, 1);
  EXPECT_TRUE(p->flags & 0x10);
  // The same kind again replaces it by a new one-item parray.
  index = makeShellParray1(new NumVector<int>(1, 3), PT_IVECTOR, name, 0);
  ASSERT_NE(index, static_cast<unsigned>(-1));
  p = &sh->vaptay[index];
  EXPECT_EQ(p->size, 1);
  EXPECT_EQ(firsts(p), std::vector<int>{3});

  // Another kind or another type of variable is refused; the item stays ours.
  NumVector<double>* reals = new NumVector<double>(1, 1.0);
  std::string e = errorsReported([&] {
    EXPECT_EQ(makeShellParray1(reals, PT_RVECTOR, name, 0), static_cast<unsigned>(-1));
  });
  EXPECT_NE(e.find("[4015] unable to overwrite VEK variable 'P1' as it does not have a rvector type"),
            std::string::npos)
      << e;
  int s = -1;
  ASSERT_EQ(mkshva("s_taken", WD_STRING, &s), 1);
  e = errorsReported([&] {
    EXPECT_EQ(makeShellParray1(reals, PT_RVECTOR, KivString("s_taken"), 0), static_cast<unsigned>(-1));
  });
  EXPECT_NE(e.find("[4015]"), std::string::npos) << e;
  // A name the variable machinery refuses.
  e = errorsReported([&] {
    EXPECT_EQ(makeShellParray1(reals, PT_RVECTOR, KivString("bad name"), 0), static_cast<unsigned>(-1));
  });
  EXPECT_NE(e.find("[3888] can not create rvector variable bad name"), std::string::npos) << e;
  delete reals;
  // The system collection is not replaced.
  KivVariantMap* map = new KivVariantMap();
  e = errorsReported([&] {
    EXPECT_EQ(makeShellParray1(map, PT_COLLECTION, KivString("HTTP.cookies"), 0),
              static_cast<unsigned>(-1));
  });
  EXPECT_EQ(sh->vaptay[sh->httpCookiesIndex].size, 1);
  delete map;
}

// Join keys: hydrogens drawn as atoms are gone, absent items stay absent,
// a group already in the rules' form stays, and the source is unchanged.
TEST_F(ParrayTest, JoinKeysAreNormalisedCopies) {
  S_VAPTAY* sequences = mkbfptay(1, PT_SEQUENCE);
  EXPECT_EQ(prepareParray(sequences, 0), nullptr);
  S_VAPTAY* empty = mkbfptay(0, PT_MOL);
  S_VAPTAY* none = prepareParray(empty, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->size, 0);
  EXPECT_EQ(none->itemKind, PT_MOL);
  const char* const drawn[] = {"[H]OC([H])([H])[H]", "CO", nullptr, "CN(=O)=O"};
  S_VAPTAY* chemicals = mkbfptay(4, PT_MOL);
  for (int i = 0; i < 4; i++) chemicals->pt[i] = drawn[i] ? chemical_from_smiles(drawn[i], nullptr, 0) : nullptr;
  auto smiles = [](void* item) { return std::string(chemical_get_usmiles(static_cast<ChemicalData*>(item))); };
  const std::string before = smiles(chemicals->pt[0]);
  S_VAPTAY* keys = nullptr;
  std::string e = errorsReported([&] { keys = prepareParray(chemicals, 0); });
  EXPECT_EQ(e, "");
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->size, 4);
  EXPECT_EQ(smiles(keys->pt[0]), smiles(keys->pt[1]));
  EXPECT_EQ(keys->pt[2], nullptr);
  EXPECT_EQ(smiles(keys->pt[3]), smiles(chemicals->pt[3]));
  EXPECT_NE(keys->pt[0], chemicals->pt[0]);
  EXPECT_EQ(smiles(chemicals->pt[0]), before);
  EXPECT_NE(before, smiles(keys->pt[0]));  // the source keeps its hydrogens
}

}  // namespace parray_test
