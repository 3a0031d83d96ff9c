// Tests of the molecular object tree: its chains and back links as the
// renumbering and object deletion keep them, the selection-slot words, the
// name tables and the shell's fixed tree state.
#include "engine/objects/model/objtree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace objtree_test {

// Residue types by class index, enough for the type derivation.
S_RETY residueTypes[14];

// The residues of one molecule, each given by its class and atom count.
struct ResidueSpec {
  int classIndex;
  int atoms;
};
typedef std::vector<ResidueSpec> MoleculeSpec;

// Builds an object as the readers do: molecules, residues and the one atom
// chain, each residue owning a block of its atoms (and, for kind 0, a block
// of their internal-coordinate records). Appends it and makes it current.
S_OB* makeObject(const char* name, const std::vector<MoleculeSpec>& molecules, int kind = 1) {
  S_OB* ob = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
  std::strncpy(ob->name, name, sizeof ob->name - 1);
  ob->type = kind;
  S_ML** mlTail = &ob->firstMol;
  S_AT* lastAtom = nullptr;
  for (const MoleculeSpec& spec : molecules) {
    S_ML* ml = static_cast<S_ML*>(calloc(1, sizeof(S_ML)));
    ml->ob = ob;
    *mlTail = ml;
    mlTail = &ml->next;
    S_RE** reTail = &ml->firstRes;
    int number = 1;
    for (const ResidueSpec& rs : spec) {
      S_RE* re = static_cast<S_RE*>(calloc(1, sizeof(S_RE)));
      re->ml = ml;
      re->number = static_cast<int16_t>(number++);
      re->rety = &residueTypes[rs.classIndex];
      *reTail = re;
      reTail = &re->next;
      if (rs.atoms == 0) continue;
      S_AT* atoms = static_cast<S_AT*>(calloc(rs.atoms, sizeof(S_AT)));
      S_VK* vks = kind == 0 ? static_cast<S_VK*>(calloc(rs.atoms, sizeof(S_VK))) : nullptr;
      re->mm = static_cast<void**>(calloc(2, sizeof(void*)));
      re->mm[0] = atoms;
      re->mm[1] = vks;
      re->tamm = msncpy(vks ? "ai" : "a", -1);
      re->firstAtom = re->labelAtom = atoms;
      for (int i = 0; i < rs.atoms; i++) {
        S_AT* at = &atoms[i];
        at->re = re;
        at->prev = lastAtom;
        if (lastAtom) lastAtom->next = at;
        if (vks) {
          at->vk = &vks[i];
          at->vk->chainPrev = lastAtom;
          if (lastAtom) lastAtom->vk->chainNext = at;
        }
        lastAtom = at;
      }
    }
  }
  if (sh->lastObject) sh->lastObject->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = ob;
  sh->cuob = ob;
  countObject();
  return ob;
}

S_AT* firstAtomOf(const S_OB* ob) {
  return ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
}

std::string chainNames() {
  std::string names;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) names += std::string(ob->name) + " ";
  return names;
}

S_OB* objectAt(int index) {
  S_OB* ob = sh->firstObject;
  while (ob && index-- > 0) ob = ob->next;
  return ob;
}

// Every invariant of the tree that the renumbering and deletion maintain.
void expectSoundTree() {
  S_OB* last = nullptr;
  int position = 0;
  bool currentInChain = false;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    EXPECT_EQ(ob->number, ++position) << ob->name;
    if (ob == sh->cuob) currentInChain = true;
    last = ob;
    int nMol = 0;
    S_AT* expected = firstAtomOf(ob);
    S_AT* previous = nullptr;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      EXPECT_EQ(ml->ob, ob);
      EXPECT_EQ(ml->number, ++nMol);
      int nRes = 0;
      for (S_RE* re = ml->firstRes; re; re = re->next, nRes++) {
        EXPECT_EQ(re->ml, ml);
        if (!re->firstAtom) continue;
        // The atom chain reaches this residue's atoms in order, one run.
        EXPECT_EQ(re->firstAtom, expected) << ob->name << " residue " << re->number;
        for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next) {
          EXPECT_EQ(at->prev, previous);
          previous = at;
          expected = at->next;
        }
      }
      EXPECT_EQ(ml->nRes, nRes);
    }
    EXPECT_EQ(expected, nullptr) << "atoms beyond the last residue in " << ob->name;
    EXPECT_EQ(ob->nMol, nMol);
  }
  EXPECT_EQ(sh->lastObject, last);
  if (sh->firstObject) EXPECT_TRUE(currentInChain);
  else EXPECT_EQ(sh->cuob, nullptr);
}

class ObjectTreeTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (int i = 0; i < 14; i++) residueTypes[i].classIndex = i;
  }
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, 0);
    freeObjectTree();
    ShellTest::TearDown();
  }
  // Three objects a, b, c of one molecule each; c is current.
  void makeThree() {
    for (const char* name : {"a", "b", "c"}) makeObject(name, {{{0, 2}, {0, 3}}});
  }
};

TEST_F(ObjectTreeTest, AtomChainRunsThroughMoleculesAndResiduesInOrder) {
  S_OB* ob = makeObject("x", {{{0, 2}, {0, 0}, {0, 3}}, {{1, 1}}});
  expectSoundTree();
  // The second molecule's first atom follows the first molecule's last.
  S_ML* second = ob->firstMol->next;
  S_AT* at = firstAtomOf(ob);
  int count = 0;
  while (at->next) at = at->next, count++;
  EXPECT_EQ(count + 1, 6);
  EXPECT_EQ(at, second->firstRes->firstAtom);
  EXPECT_EQ(ob->firstMol->firstRes->next->firstAtom, nullptr);
}

TEST_F(ObjectTreeTest, CountObjectNumbersAndCounts) {
  S_OB* a = makeObject("a", {{{0, 1}}, {{0, 1}, {0, 1}}, {{11, 1}}});
  S_OB* b = makeObject("b", {{{2, 1}, {2, 1}}});
  a->number = b->number = 9;
  a->firstMol->next->number = 7;
  a->firstMol->nRes = 40;
  ASSERT_EQ(countObject(), 1);
  EXPECT_EQ(a->number, 1);
  EXPECT_EQ(b->number, 2);
  EXPECT_EQ(a->nMol, 3);
  EXPECT_EQ(b->nMol, 1);
  EXPECT_EQ(a->firstMol->next->number, 2);
  EXPECT_EQ(a->firstMol->nRes, 1);
  EXPECT_EQ(a->firstMol->next->nRes, 2);
  expectSoundTree();
}

TEST_F(ObjectTreeTest, CountObjectDerivesMoleculeTypeOnce) {
  struct Case {
    std::vector<int> classes;
    char type;
  } cases[] = {
      {{0, 0, 0, 0, 0, 1}, 'H'},              // short chain with a hetero group
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 'A'},  // nine residues make a chain
      {{0, 0, 0}, 'A'},
      {{2, 2, 1}, 'H'},
      {{2, 2, 2}, 'N'},
      {{0}, 'A'},                             // alone: its own class
      {{5, 0, 0}, 'A'},                       // N-terminal group, then the chain
      {{0, 1}, 'H'},                          // the second residue decides
      {{1}, 'H'},
      {{10}, 'M'},
      {{11, 11}, 'W'},
      {{3}, 'S'},
      {{4}, 'L'},
      {{9}, 'R'},
      {{12}, 'U'},
      {{13}, 'U'},
  };
  for (const Case& c : cases) {
    MoleculeSpec spec;
    for (int k : c.classes) spec.push_back({k, 1});
    S_OB* ob = makeObject("t", {spec});
    EXPECT_EQ(ob->firstMol->type, c.type) << "first classes " << c.classes[0] << " count "
                                           << c.classes.size();
    dtObject(ob, 0);
  }
  // A letter once set stays, whatever the residues say.
  S_OB* ob = makeObject("w", {{{11, 1}}});
  ob->firstMol->type = 'A';
  countObject();
  EXPECT_EQ(ob->firstMol->type, 'A');
  // A molecule without residues gets no letter.
  S_OB* empty = makeObject("e", {{}});
  EXPECT_EQ(empty->firstMol->type, 0);
  EXPECT_EQ(empty->firstMol->nRes, 0);
}

TEST_F(ObjectTreeTest, CountObjectLiftsMoleculeFlagsAndConnection) {
  S_OB* a = makeObject("a", {{{0, 1}}, {{1, 1}}});
  S_OB* b = makeObject("b", {{{0, 1}}});
  a->firstMol->next->flags = NODE_KEYWORD_T;
  a->firstMol->next->selMask = 1u << 2;
  b->flags = NODE_LIGAND | NODE_LIFTED | OB_SYSTEM;  // stale lifted bits
  b->selMask = 1u << 2 | 1u << 5;
  countObject();
  EXPECT_EQ(a->flags & (NODE_LIGAND | NODE_KEYWORD_T | NODE_LIFTED),
            NODE_LIGAND | NODE_KEYWORD_T | NODE_LIFTED);
  EXPECT_EQ(a->selMask & (1u << 2), 1u << 2);
  EXPECT_EQ(b->flags, OB_SYSTEM);
  EXPECT_EQ(b->selMask, 1u << 5);
  EXPECT_EQ(vxConnect, 1);
  a->firstMol->next->selMask = 0;
  countObject();
  EXPECT_EQ(vxConnect, 0);
  EXPECT_EQ(a->selMask, 0u);
}

TEST_F(ObjectTreeTest, CountObjectRepairsTailAndCurrent) {
  makeThree();
  sh->lastObject = objectAt(0);
  sh->cuob = nullptr;
  countObject();
  EXPECT_EQ(sh->lastObject, objectAt(2));
  EXPECT_EQ(sh->cuob, objectAt(2));
  sh->cuob = objectAt(1);
  countObject();
  EXPECT_EQ(sh->cuob, objectAt(1));  // a current object in the chain stays
}

TEST_F(ObjectTreeTest, CountObjectOnEmptyShellClearsPointers) {
  ASSERT_EQ(countObject(), 1);
  EXPECT_EQ(sh->firstObject, nullptr);
  EXPECT_EQ(sh->lastObject, nullptr);
  EXPECT_EQ(sh->cuob, nullptr);
}

TEST_F(ObjectTreeTest, DeletingRepairsChainAndCurrentObject) {
  struct Case {
    int deleted;        // position of the deleted object
    int current;        // position of the current object before
    const char* left;   // names in the chain after
    const char* cuob;   // current object after
  } cases[] = {
      {0, 2, "b c ", "c"},  // first
      {1, 2, "a c ", "c"},  // middle
      {2, 2, "a b ", "b"},  // last and current: the new last is current
      {1, 1, "a c ", "c"},  // current in the middle: the last becomes current
      {0, 0, "b c ", "c"},
      {2, 0, "a b ", "a"},  // a current object elsewhere stays current
  };
  for (const Case& c : cases) {
    makeThree();
    sh->cuob = objectAt(c.current);
    EXPECT_EQ(dtObject(objectAt(c.deleted), 0), 1);
    EXPECT_EQ(chainNames(), c.left) << "deleted " << c.deleted;
    ASSERT_NE(sh->cuob, nullptr);
    EXPECT_STREQ(sh->cuob->name, c.cuob) << "deleted " << c.deleted << " current " << c.current;
    expectSoundTree();
    while (sh->firstObject) dtObject(sh->firstObject, 0);
  }
}

TEST_F(ObjectTreeTest, DeletingTheOnlyObjectEmptiesTheShell) {
  S_OB* ob = makeObject("only", {{{0, 3}}, {{1, 2}}});
  ob->remark = msncpy("a remark", -1);
  ob->extText = msncpy("ext", -1);
  ob->firstMol->linkG = calloc(1, 16);
  EXPECT_EQ(dtObject(ob, 0), 1);
  EXPECT_EQ(sh->firstObject, nullptr);
  EXPECT_EQ(sh->lastObject, nullptr);
  EXPECT_EQ(sh->cuob, nullptr);
  EXPECT_EQ(dtObject(nullptr, 0), 1);
}

TEST_F(ObjectTreeTest, DeletionWithAllSkipsTheRenumbering) {
  makeThree();
  sh->cuob = objectAt(0);
  dtObject(objectAt(0), KF_all);
  EXPECT_EQ(objectAt(0)->number, 2);
  EXPECT_EQ(sh->cuob, objectAt(1));  // the current object still moves on
  countObject();
  expectSoundTree();
}

TEST_F(ObjectTreeTest, DetachedObjectIsEmptiedButLeftToItsOwner) {
  makeThree();
  S_OB* local = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
  S_OB* donor = makeObject("d", {{{0, 2}}, {{0, 1}}});
  // Move the donor's molecules into a record outside the chain.
  dtObject(objectAt(1), 0);
  local->firstMol = donor->firstMol;
  donor->firstMol = nullptr;
  for (S_ML* ml = local->firstMol; ml; ml = ml->next) ml->ob = local;
  local->remark = msncpy("detached", -1);
  S_OB* current = sh->cuob;
  EXPECT_EQ(dtObject(local, KF_local), 1);
  EXPECT_EQ(local->firstMol, nullptr);
  EXPECT_EQ(local->remark, nullptr);
  EXPECT_EQ(chainNames(), "a c d ");
  EXPECT_EQ(sh->cuob, current);
  free(local);
}

TEST_F(ObjectTreeTest, OtherObjectsForgetLinksIntoTheDeletedOne) {
  S_OB* target = makeObject("target", {{{0, 2}, {0, 2}}});
  S_OB* ic = makeObject("ic", {{{0, 2}}}, 0);
  S_OB* cartesian = makeObject("cart", {{{0, 1}}});
  S_OB* other = makeObject("other", {{{0, 1}}});
  S_AT* tethered = firstAtomOf(ic);
  tethered->vk->tetherTo = firstAtomOf(target)->next;
  tethered->next->vk->tetherTo = firstAtomOf(other);
  ic->firstMol->firstRes->linkedRes = target->firstMol->firstRes->next;
  cartesian->firstMol->firstRes->linkedRes = target->firstMol->firstRes;
  other->firstMol->firstRes->linkedRes = ic->firstMol->firstRes;
  ic->flags = 0;
  dtObject(target, 0);
  EXPECT_EQ(tethered->vk->tetherTo, nullptr);
  EXPECT_EQ(tethered->next->vk->tetherTo, firstAtomOf(other));
  EXPECT_NE(ic->flags & NODE_CHANGED, 0u);
  EXPECT_EQ(ic->firstMol->firstRes->linkedRes, nullptr);
  EXPECT_EQ(cartesian->firstMol->firstRes->linkedRes, nullptr);
  EXPECT_EQ(other->firstMol->firstRes->linkedRes, ic->firstMol->firstRes);
  expectSoundTree();
}

// Freed blocks: the leak checker sees what deletion forgets, the address
// checker what it frees twice.
TEST_F(ObjectTreeTest, DeletionFreesOwnedBlocksOnce) {
  S_OB* ic = makeObject("ic", {{{0, 3}, {0, 2}}, {{1, 1}}}, 0);
  S_RE* first = ic->firstMol->firstRes;
  S_RE* second = first->next;
  // The first residue's atom block has passed to the second residue.
  second->mm = static_cast<void**>(realloc(second->mm, 3 * sizeof(void*)));
  second->mm[2] = first->mm[0];
  free(second->tamm);
  second->tamm = msncpy("aia", -1);
  first->tamm[0] = '_';
  for (S_AT* at = firstAtomOf(ic); at; at = at->next) {
    at->vk->c2 = static_cast<S_AT**>(calloc(2, sizeof(S_AT*)));
  }
  first->firstAtom->vk->c2[0] = second->firstAtom;
  ic->firstMol->ownTypes = static_cast<S_RETY*>(calloc(1, sizeof(S_RETY)));
  ic->firstMol->ownTypes->description = msncpy("own", -1);
  ic->firstMol->ownTypes->next = static_cast<S_RETY*>(calloc(1, sizeof(S_RETY)));
  dtObject(ic, 0);
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(ObjectTreeTest, ObjectWhoseFirstResidueHasNoAtoms) {
  S_OB* ob = makeObject("hollow", {{{5, 0}, {0, 2}}});
  EXPECT_EQ(ob->firstMol->firstRes->firstAtom, nullptr);
  EXPECT_EQ(ob->firstMol->nRes, 2);
  dtObject(ob, 0);
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(ObjectTreeTest, SlotBitsAreIndependentOnEveryLevel) {
  S_OB* ob = makeObject("s", {{{0, 1}}}, 0);
  S_ML* ml = ob->firstMol;
  S_RE* re = ml->firstRes;
  S_AT* at = re->firstAtom;
  uint32_t* words[] = {&ob->selMask, &ml->selMask, &re->selMask, &at->selMask,
                       &at->vk->tMask, &at->vk->aMask, &at->vk->bMask};
  for (uint32_t* word : words) {
    for (int slot = 0; slot < VK_SLOTS; slot++) {
      *word = 0xffffffffu;
      *word &= ~(1u << slot);
      EXPECT_EQ(__builtin_popcount(*word), 31);
      EXPECT_EQ((*word >> slot) & 1u, 0u) << slot;
      *word = 1u << slot;
      EXPECT_EQ(*word >> slot, 1u) << slot;  // unsigned: slot 31 shifts back cleanly
    }
  }
  EXPECT_EQ(sh->tmpAtomSlot, VK_TMP_SLOT_START);
  EXPECT_EQ(sh->tmpVarSlot, VK_TMP_SLOT_START);
}

TEST(ObjectTreeNames, LevelKindAndClassTables) {
  const char* levels[] = {"?", "object", "molecule", "residue", "atom"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(stslatty_[i], levels[i]);
  EXPECT_STREQ(stslatty_[LEVEL_ATOM], "atom");
  EXPECT_STREQ(stobty_[0], "VEK");
  EXPECT_STREQ(stobty_[8], "Ca-trace");
  EXPECT_STREQ(stobty_[10], "Pharmacophore");
  EXPECT_STREQ(reso_[0], "Amino");
  EXPECT_STREQ(reso_[7], "Na5ter");
  EXPECT_STREQ(reso_[13], "Unknown");
  struct {
    char type;
    int klass;
  } cases[] = {{'A', 0}, {'H', 1}, {'N', 2}, {'S', 3}, {'L', 4}, {'R', 9},
               {'M', 10}, {'W', 11}, {'U', 13}, {'a', 13}, {0, 13}};
  for (const auto& c : cases) EXPECT_EQ(mlty2reso(c.type), c.klass) << c.type;
}

TEST_F(ObjectTreeTest, FixedStateHasCodeBoundsAndOriginAtoms) {
  ASSERT_EQ(initObjectTree(), 1);
  ASSERT_NE(sh->atomCodes, nullptr);
  EXPECT_EQ(sh->firstVirtualCode, sh->atomCodes + 300);
  EXPECT_EQ(sh->lastVirtualCode, sh->atomCodes + 325);
  S_ATCD* codes = sh->atomCodes;
  ASSERT_EQ(initObjectTree(), 1);  // a second call keeps the table
  EXPECT_EQ(sh->atomCodes, codes);
  for (int i = 0; i < VK_ORIGIN_ATOMS; i++) ASSERT_NE(sh->originAtoms[i].vk, nullptr);
  EXPECT_NE(sh->originAtoms[0].vk, sh->originAtoms[2].vk);
  sh->lisl[4].at = static_cast<S_AT**>(calloc(3, sizeof(S_AT*)));
  freeObjectTree();
  EXPECT_EQ(sh->atomCodes, nullptr);
  EXPECT_EQ(sh->originAtoms, nullptr);
  EXPECT_EQ(sh->lisl[4].at, nullptr);
}

TEST_F(ObjectTreeTest, FixedStateFailsCleanlyWithoutMemory) {
  freeObjectTree();  // start-up made it: make it again under failing allocations
  for (int failing = 1; failing <= 3; failing++) {
    vkAllocFailAfter(failing);
    std::string errors = testshell::errorsOf([&] { EXPECT_EQ(initObjectTree(), 0); });
    vkAllocFailAfter(0);
    EXPECT_NE(errors.find("NO MORE MEMORY"), std::string::npos) << failing;
    EXPECT_EQ(sh->atomCodes, nullptr);
    EXPECT_EQ(sh->originAtoms, nullptr);
  }
  EXPECT_EQ(initObjectTree(), 1);
}

}  // namespace objtree_test
