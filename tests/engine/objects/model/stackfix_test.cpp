// Conformation stacks after atom changes: insertion and removal in every
// conformation with the per-atom bits, the re-basing of molecule-start
// torsions, and the repairs of an object's stored stack.
#include "engine/objects/model/stackfix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace stackfix_test {

using seltree::Mol;
using seltree::Res;

// Value k (0..2) of atom a in conformation c of the test stacks.
double value(int c, int a, int k) { return 1000.0 * c + 10.0 * a + k; }

// Holds one test stack and reads it back through its raw layout: a conformation is a run of
// stack.blocks blocks of CF_BLOCK bytes, with CF_HEADER bytes of header, then three doubles per
// atom and, with AK_MASKS, one bit per atom. The accessors use the current blocks and nAtoms, so
// after a change they test the new layout as well as the values.
class StackTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    // The stack is released before the base class takes the shell down. A test may already have
    // called dtStack itself, so this call can also meet a stack that was released before.
    if (sh) dtStack(&stack);
    ScriptTest::TearDown();
  }
  // count conformations of nat atoms; with bits, atom a's bit is a % 3 == 0.
  void make(int count, int nat, bool bits) {
    // The struct is overwritten without releasing earlier data, so a test that calls make
    // repeatedly has to call dtStack between the rounds.
    stack = S_AK{};
    stack.count = count;
    stack.nAtoms = nat;
    stack.flags = bits ? static_cast<long long>(AK_MASKS) : 0;
    stack.blocks = confStride(nat, stack.flags);
    // The zeroed memory is needed: the loop below sets bits but never clears any, so atoms whose
    // number is not a multiple of 3 depend on it.
    stack.data = NNEW0(char, static_cast<long long>(count) * stack.blocks * CF_BLOCK);
    for (int c = 0; c < count; c++) {
      char* conf = block(c);
      // The mark is the conformation's own number, which shows later whether a header moved
      // together with its conformation when the stride changed.
      std::memcpy(conf, &c, sizeof c);  // a header mark
      for (int a = 0; a < nat; a++)
        for (int k = 0; k < 3; k++) set(c, a, k, value(c, a, k));
      // The bits start right behind the values of nat atoms, so their place shifts whenever the
      // atom count changes. Atom 12, for example, has bit 4 of byte 1.
      if (bits)
        for (int a = 0; a < nat; a++)
          if (a % 3 == 0) conf[CF_HEADER + 24 * nat + a / 8] |= static_cast<char>(1 << (a % 8));
    }
  }
  char* block(int c) { return static_cast<char*>(stack.data) + static_cast<long>(c) * stack.blocks * CF_BLOCK; }
  double get(int c, int a, int k) {
    double v;
    std::memcpy(&v, block(c) + CF_HEADER + 24 * a + 8 * k, 8);
    return v;
  }
  void set(int c, int a, int k, double v) { std::memcpy(block(c) + CF_HEADER + 24 * a + 8 * k, &v, 8); }
  // The offset depends on stack.nAtoms, so a stack whose count was updated but whose bits stayed
  // in place would read wrong here.
  bool bit(int c, int a) { return (block(c)[CF_HEADER + 24 * stack.nAtoms + a / 8] >> (a % 8)) & 1; }
  int mark(int c) {
    int m;
    std::memcpy(&m, block(c), sizeof m);
    return m;
  }
  S_AK stack{};
};

// The change is made at the end of the atom list, with no atoms after it. At 10 atoms the expected
// stride is 2 blocks without bits and 3 with them, so the bits have to be counted in the size too.
TEST_F(StackTest, StrideFollowsTheNewAtomCount) {
  struct Case {
    int from, to;
    bool bits;
    int blocks;
  } cases[] = {{11, 10, false, 2}, {10, 11, false, 3}, {12, 1, false, 2}, {70, 72, false, 8},
               {11, 10, true, 3},  {2000, 1984, true, 195}};
  for (const Case& c : cases) {
    make(2, c.from, c.bits);
    int a = c.from < c.to ? c.from : c.to;
    int r = c.from < c.to ? fixStack(nullptr, &stack, a, 0, c.to - c.from, 0, nullptr, nullptr, nullptr)
                          : fixStack(nullptr, &stack, a, c.from - c.to, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(stack.blocks, c.blocks) << c.from << " -> " << c.to;
    EXPECT_EQ(stack.nAtoms, c.to);
    // Finding the mark of conformation 1 under the new stride shows that the second conformation
    // was moved to its new start.
    EXPECT_EQ(mark(1), 1);
    dtStack(&stack);
  }
}

TEST_F(StackTest, InsertedAtomsTakeTheirValuesAndBits) {
  make(3, 20, true);
  const double fresh[9] = {-1, -2, -3, -4, -5, -6, -7, -8, -9};
  const unsigned char freshBits[3] = {0, 1, 0};
  // The numbers after the stack are the atoms before the change, those removed, those inserted and
  // those after it. Here 10 + 0 + 10 matches the 20 atoms of the stack.
  ASSERT_EQ(fixStack(nullptr, &stack, 10, 0, 3, 10, fresh, freshBits, nullptr), 1);
  EXPECT_EQ(stack.nAtoms, 23);
  EXPECT_EQ(stack.blocks, confStride(23, AK_MASKS));
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(mark(c), c);
    for (int a = 0; a < 23; a++) {
      // Atoms behind the gap move up by three, so new atom 13 is old atom 10 and keeps its values
      // and its bit.
      int old = a < 10 ? a : a - 3;
      for (int k = 0; k < 3; k++) {
        double want = a >= 10 && a < 13 ? fresh[3 * (a - 10) + k] : value(c, old, k);
        EXPECT_EQ(get(c, a, k), want) << c << " " << a << " " << k;
      }
      bool want = a >= 10 && a < 13 ? freshBits[a - 10] != 0 : old % 3 == 0;
      EXPECT_EQ(bit(c, a), want) << c << " " << a;
    }
  }
  // Without new values or bits the inserted atoms start cleared.
  ASSERT_EQ(fixStack(nullptr, &stack, 0, 0, 2, 23, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(get(2, 0, 1), 0.0);
  EXPECT_FALSE(bit(2, 0) || bit(2, 1));
  // Old atom 0 now stands at index 2, behind the two cleared atoms, and still has its bit.
  EXPECT_EQ(get(2, 2, 0), value(2, 0, 0));
  EXPECT_TRUE(bit(2, 2));
}

TEST_F(StackTest, RemovedAtomsLeaveEveryConformation) {
  make(4, 30, true);
  // Atoms 5 to 16 go: 5 before, 12 removed and 13 after make up the 30 of the stack.
  ASSERT_EQ(fixStack(nullptr, &stack, 5, 12, 0, 13, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(stack.nAtoms, 18);
  EXPECT_EQ(stack.blocks, confStride(18, AK_MASKS));
  for (int c = 0; c < 4; c++) {
    EXPECT_EQ(mark(c), c);
    for (int a = 0; a < 18; a++) {
      // New atom 5 is old atom 17, whose bit is clear, and new atom 6 is old atom 18, whose bit is
      // set. Since 12 is not a multiple of 8, the bits have to be shifted within their bytes.
      int old = a < 5 ? a : a + 12;
      for (int k = 0; k < 3; k++) EXPECT_EQ(get(c, a, k), value(c, old, k)) << c << " " << a;
      EXPECT_EQ(bit(c, a), old % 3 == 0) << c << " " << a;
    }
  }
}

TEST_F(StackTest, MismatchedAndMixedCallsLeaveTheStack) {
  setLogical("l_warn", 1);
  make(2, 20, false);
  testing::internal::CaptureStderr();
  // The counts 10 + 5 + 4 give 19 atoms while the stack has 20, so the call returns 0 and changes
  // nothing.
  EXPECT_EQ(fixStack(nullptr, &stack, 10, 5, 0, 4, nullptr, nullptr, "molecule deletion"), 0);
  // The text captured from stderr and the text drained from the shell's err are joined, so the
  // check holds whichever way the warning went.
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find(" Warning> stack doesn't correspond to the object\n"), std::string::npos);
  // Removing and inserting at once is refused.
  const double v[3] = {1, 2, 3};
  // Here the counts do match, 10 + 5 + 5, so the refusal comes from the mixed change alone.
  EXPECT_EQ(fixStack(nullptr, &stack, 10, 5, 1, 5, v, nullptr, nullptr), 0);
  EXPECT_EQ(stack.nAtoms, 20);
  EXPECT_EQ(get(1, 19, 2), value(1, 19, 2));
}

TEST_F(StackTest, TheChangeIsReportedWithItsReason) {
  setLogical("l_info", 1);
  make(1, 20, false);
  ASSERT_EQ(fixStack(nullptr, &stack, 20, 0, 3, 0, nullptr, nullptr, "addition of atoms"), 1);
  EXPECT_EQ(testshell::drain(out), " Info> stack size adjusted from 20 to 23 atoms to reflect addition of atoms\n");
}

// Three molecules of 12, 9 and 9 atoms, each hanging on the third origin
// atom; stack torsions of later molecule starts are relative to the first
// atom's torsion.
class MolStackTest : public StackTest {
protected:
  void SetUp() override {
    StackTest::SetUp();
    if (HasFatalFailure()) return;
    // The name table has 12 entries, which bounds n. It is static because the residues keep plain
    // pointers into it.
    auto residue = [](int number, int n) {
      static const char* names[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b1", "b2", "b3"};
      return Res{"res", number, std::vector<const char*>(names, names + n)};
    };
    ob = seltree::addObject("k", 0, {Mol{"a", {residue(1, 12)}}, Mol{"b", {residue(2, 9)}}, Mol{"c", {residue(3, 9)}}});
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->firstRes->firstAtom->vk->parent = &sh->originAtoms[2];
  }
  S_OB* ob = nullptr;
};

// The new first atom must get an absolute torsion and later starts must become relative to it. In
// conformation 1 old atom 12 has 1120 relative to 1000, which gives 2120; old atom 21 has 1210,
// which becomes 1210 + 1000 - 2120 = 90.
TEST_F(MolStackTest, RemovingTheFirstMoleculeRebasesTheStarts) {
  make(2, 30, false);
  ASSERT_TRUE(cmdtMolStack(ob->firstMol, ob->firstMol, &stack));
  EXPECT_EQ(stack.nAtoms, 18);
  for (int c = 0; c < 2; c++) {
    double first = value(c, 12, 0) + value(c, 0, 0);
    EXPECT_EQ(get(c, 0, 0), first);  // the old first torsion plus its relative one
    EXPECT_EQ(get(c, 9, 0), value(c, 21, 0) + value(c, 0, 0) - first);
    EXPECT_EQ(get(c, 9, 1), value(c, 21, 1));
    EXPECT_EQ(get(c, 4, 0), value(c, 16, 0));  // not a start: unchanged
  }
}

TEST_F(MolStackTest, ARunOfMoleculesInTheMiddleLeaves) {
  make(2, 30, false);
  // Both ends of the range belong to it, so molecules b and c go and the 12 atoms of a remain. The
  // first atom stays, which leaves its torsion as it was.
  ASSERT_TRUE(cmdtMolStack(ob->firstMol->next, ob->firstMol->next->next, &stack));
  EXPECT_EQ(stack.nAtoms, 12);
  EXPECT_EQ(get(1, 11, 2), value(1, 11, 2));
  EXPECT_EQ(get(1, 0, 0), value(1, 0, 0));
}

TEST_F(MolStackTest, TheObjectsStoredStackIsRepaired) {
  EXPECT_FALSE(cmdtMolStack(ob->firstMol, ob->firstMol, nullptr));  // nothing to repair
  make(2, 30, false);
  ASSERT_TRUE(storeStackInOb(ob, &stack));
  // With a null stack the call works on the one stored in the object, so the result has to be
  // loaded again to be seen.
  ASSERT_TRUE(cmdtMolStack(ob->firstMol->next, ob->firstMol->next, nullptr));
  S_AK loaded{};
  ASSERT_TRUE(loadStackFromOb(ob, &loaded, KF_mute));
  EXPECT_EQ(loaded.nAtoms, 21);
  EXPECT_EQ(loaded.count, 2);
  double v;
  // This reads the torsion of atom 12 in conformation 1. It was atom 21 before the nine atoms of b
  // left, and it keeps its value because the reference atom is still there.
  std::memcpy(&v, static_cast<char*>(loaded.data) + static_cast<long>(loaded.blocks) * CF_BLOCK + CF_HEADER + 24 * 12, 8);
  EXPECT_EQ(v, value(1, 21, 0));
  dtStack(&loaded);
}

TEST_F(MolStackTest, InsertedAtomsEnterTheStoredStack) {
  // The stored stack lacks molecule b's atoms (12 + 9 of 30).
  make(2, 21, true);
  ASSERT_TRUE(storeStackInOb(ob, &stack));
  S_AT* first = ob->firstMol->next->firstRes->firstAtom;
  int i = 0;
  for (S_AT* a = first; i < 9; a = a->next, i++) {
    a->vk->torsion = 0.5 + i;
    a->vk->angle = 1.5;
    a->vk->bond = 2.5;
    // Only the second inserted atom is selected, so atom 13 should get its bit and atom 12 should
    // not.
    a->selMask = i == 1;
  }
  S_AT* obFirst = ob->firstMol->firstRes->firstAtom;
  // The quarter and half values are exact in binary, so the difference can be compared without a
  // tolerance.
  obFirst->vk->torsion = 0.25;
  addAtomsStack(first, 9, 1);
  S_AK loaded{};
  ASSERT_TRUE(loadStackFromOb(ob, &loaded, KF_mute));
  ASSERT_EQ(loaded.nAtoms, 30);
  auto at = [&](int c, int a, int k) {
    double v;
    std::memcpy(&v, static_cast<char*>(loaded.data) + static_cast<long>(c) * loaded.blocks * CF_BLOCK + CF_HEADER + 24 * a + 8 * k, 8);
    return v;
  };
  auto bitAt = [&](int c, int a) {
    const char* p = static_cast<char*>(loaded.data) + static_cast<long>(c) * loaded.blocks * CF_BLOCK + CF_HEADER + 24 * 30;
    return (p[a / 8] >> (a % 8)) & 1;
  };
  // The first inserted atom follows another molecule: its torsion is kept
  // relative to the object's first atom.
  EXPECT_EQ(at(1, 12, 0), 0.5 - 0.25);
  // This atom does not start a molecule, so its torsion is stored as it stands: 0.5 + 1.
  EXPECT_EQ(at(1, 13, 0), 1.5);
  EXPECT_EQ(at(1, 14, 2), 2.5);
  EXPECT_EQ(at(1, 21, 0), value(1, 12, 0));
  EXPECT_EQ(at(0, 11, 1), value(0, 11, 1));
  EXPECT_EQ(bitAt(1, 13), 1);
  EXPECT_EQ(bitAt(1, 12), 0);
  EXPECT_EQ(bitAt(1, 21), 1);  // old atom 12
  dtStack(&loaded);
}

}  // namespace stackfix_test
