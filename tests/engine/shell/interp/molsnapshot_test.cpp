// Tests of the molecule display snapshots: store and restore of the words
// of the planes in use and the colours of the selected molecules, the
// class that takes no snapshot, sites following their residues, clearing
// and the refused action.
#include "engine/shell/interp/molsnapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace molsnapshot_test {

using seltree::Mol;
using seltree::Res;

const int kSlot = 5;

class MolSnapshotTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellOutputTest::TearDown();
  }
  // Object t: molecule m (residues 1: a, b; 2: c) and molecule n (3: d).
  S_OB* tree(int klass = 0) {
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"ala", 1, {"a", "b"}, klass}, Res{"gly", 2, {"c"}, klass}}},
                                           Mol{"n", {Res{"hoh", 3, {"d"}, 1}}}});
    ob->selMask |= 1u << kSlot;
    ob->firstMol->selMask |= 1u << kSlot;
    return ob;
  }
  static void paint(S_OB* ob, uint32_t word, unsigned char colour) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        re->dsw[0] = re->dsw[1] = word << 16;
        re->ribbonColor = colour;
        for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next) {
          at->dsw[0] = at->dsw[1] = word;
          at->dsw[2] = word;  // beyond the planes in use
          at->ballColor = colour;
        }
      }
  }
};

TEST_F(MolSnapshotTest, StoreAndRestoreTheSelectedMolecules) {
  S_OB* ob = tree();
  S_ML* m = ob->firstMol;
  S_ML* n = m->next;
  EXPECT_EQ(NatMl(m), 3);
  EXPECT_EQ(NatMl(n), 1);
  paint(ob, 0x8001, 7);  // 0x8000 (skin built) is no representation
  ASSERT_EQ(storeMolView(kSlot, cm_store), 1);
  ASSERT_NE(m->gfStore, nullptr);
  EXPECT_EQ(n->gfStore, nullptr);  // not selected
  EXPECT_EQ(m->gfStorePlanes, 2);
  EXPECT_EQ(m->gfStoreAtoms, 3);
  paint(ob, 0x2, 9);
  ASSERT_EQ(storeMolView(kSlot, cm_restore), 1);
  S_AT* a = m->firstRes->firstAtom;
  EXPECT_EQ(a->dsw[0], 0x1u);
  EXPECT_EQ(a->dsw[1], 0x1u);
  EXPECT_EQ(a->dsw[2], 0x2u);  // not saved, left as it is
  EXPECT_EQ(a->ballColor, 7);
  EXPECT_EQ(m->firstRes->next->dsw[0], 0x80010000u);
  EXPECT_EQ(m->firstRes->next->ribbonColor, 7);
  EXPECT_EQ(m->dsw[0], 0x80010000u);  // the summary follows
  EXPECT_EQ(n->firstRes->firstAtom->dsw[0], 0x2u);  // the other molecule keeps its words
  EXPECT_EQ(n->firstRes->firstAtom->ballColor, 9);
  // A second store reuses the buffer.
  unsigned char* buffer = m->gfStore;
  ASSERT_EQ(storeMolView(kSlot, cm_store), 1);
  EXPECT_EQ(m->gfStore, buffer);
  ASSERT_EQ(storeMolView(kSlot, cm_clear), 1);
  EXPECT_EQ(m->gfStore, nullptr);
  EXPECT_EQ(m->gfStoreSize, 0);
}

TEST_F(MolSnapshotTest, SitesFollowTheirResidues) {
  S_OB* ob = tree();
  S_ML* m = ob->firstMol;
  // Two sites on residue 2, the second continuing the first, and one
  // without type bits.
  S_SWFT* sites[3];
  for (int i = 0; i < 3; i++) {
    sites[i] = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    std::strcpy(sites[i]->key, "BIND");
    sites[i]->from = sites[i]->to = 2;
  }
  sites[0]->ftclass = 0x1;
  sites[1]->ftclass = 0x10;
  sites[2]->ftclass = 0;
  std::strcpy(sites[2]->key, "OTHER");
  sites[0]->next = sites[1];
  sites[1]->next = sites[2];
  m->sites = sites[0];
  m->firstRes->next->dsw[0] = DS_SITE;
  restoreMolSite(m);
  EXPECT_EQ(sites[0]->dsw[0], DS_SITE);
  EXPECT_EQ(sites[0]->dsw[sh->ext->gfPlane], DS_SITE);
  EXPECT_EQ(sites[1]->dsw[0], DS_SITE);
  EXPECT_EQ(sites[2]->dsw[0], 0u);
  m->firstRes->next->dsw[0] = 0;
  restoreMolSite(m);
  EXPECT_EQ(sites[0]->dsw[0], 0u);
  EXPECT_EQ(sites[1]->dsw[0], 0u);
}

TEST_F(MolSnapshotTest, NoSnapshotForClassElevenAndUnknownActionsRefused) {
  S_OB* ob = tree(11);
  ASSERT_EQ(storeMolView(kSlot, cm_store), 1);
  EXPECT_EQ(ob->firstMol->gfStore, nullptr);
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(storeMolView(kSlot, cm_list), 0); });
  EXPECT_NE((e + testshell::drain(err)).find("unexpected store display action: list"), std::string::npos) << e;
}

}  // namespace molsnapshot_test
