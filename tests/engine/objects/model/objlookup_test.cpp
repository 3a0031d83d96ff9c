// Lookups of atoms and variables by address, the atom classes of colouring
// legends, selection texts with residue runs, the cysteine sulfur list and
// renumbering after a deletion.
#include "engine/objects/model/objlookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace objlookup_test {

using seltree::atomAt;
using seltree::Mol;
using seltree::Res;
using testshell::drain;

// Each test starts with object p alone. Its atoms are counted along one chain across both
// molecules: 0 and 1 are n and ca of a/10, 2 to 6 are the ca of 11 to 15, 7 is the ca of 20, and 8
// and 9 are ca and sg of b/10.
class LookupTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it must be checked
    // before the shell is used here.
    if (HasFatalFailure()) return;
    // p (kind 0): a = 10 (n ca), 11 to 15 (ca), 20 (ca); b = 10 (ca sg).
    std::vector<Res> a = {Res{"ala", 10, {"n", "ca"}}};
    for (int n = 11; n <= 15; n++) a.push_back(Res{"gly", n, {"ca"}});
    a.push_back(Res{"ser", 20, {"ca"}});
    p = seltree::addObject("p", 0, {Mol{"a", a}, Mol{"b", {Res{"cys", 10, {"ca", "sg"}}}}});
    // One name on two variables of the same residue: the torsion of n and the angle of ca. The
    // tests use this as an ambiguous address.
    std::strcpy(atomAt(p, 0)->vk->tName, "phi");
    std::strcpy(atomAt(p, 1)->vk->aName, "phi");
  }
  // Texts of a selection made from text, in mode.
  std::vector<std::string> texts(const char* text, const char* mode) {
    // vkSelect takes a writable buffer, so it gets a copy and not the literal.
    std::string copy = text;
    int slot = -1;
    // Both temporary slot counters go back to the start, so repeated calls within a test do not
    // use up the slots.
    sh->tmpAtomSlot = sh->tmpVarSlot = VK_TMP_SLOT_START;
    // The single text "?" keeps a refused selection apart from an accepted one that is empty.
    if (!vkSelect(&copy[0], &slot)) return {"?"};
    char** out = nullptr;
    int n = rsStrings(slot, &out, mode);
    return std::vector<std::string>(out, out + n);
  }
  S_OB* p = nullptr;
};

TEST_F(LookupTest, AtomsAndVariablesByAddress) {
  EXPECT_EQ(fnAtom("a", 10, ' ', "ca"), atomAt(p, 1));
  EXPECT_EQ(fnAtom("b", 10, ' ', "ca"), atomAt(p, 8));
  EXPECT_EQ(fnAtom("*", 10, ' ', "sg"), atomAt(p, 9));
  EXPECT_EQ(fnAtom("*", 10, ' ', "ca"), nullptr);  // in a and in b: ambiguous
  EXPECT_EQ(fnAtom("a", 10, 'A', "ca"), nullptr);
  EXPECT_EQ(fnAtom("a", 10, ' ', "cb"), nullptr);
  int kind = -1;
  EXPECT_EQ(fnVar("a", 10, ' ', "phi", &kind), nullptr);  // torsion of n and angle of ca
  // Renaming the angle leaves phi on the torsion alone, so the same address now resolves, with
  // kind 0 for a torsion and 1 for an angle.
  std::strcpy(atomAt(p, 1)->vk->aName, "tht");
  EXPECT_EQ(fnVar("*", 10, ' ', "tht", &kind), atomAt(p, 1));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(fnVar("a", 10, ' ', "phi", &kind), atomAt(p, 0));
  EXPECT_EQ(kind, 0);
}

TEST_F(LookupTest, AtomClasses) {
  S_AT* a = atomAt(p, 1);
  // Kind 1 classifies bfac and kind 2 occ. The value 19.95 falls between the classes of 19.8 (13)
  // and 20 (14) and gets 19, the code that 101 gets above the top.
  struct Case {
    int kind;
    float value;
    int code;
  } bfactors[] = {{1, -1, 11}, {1, 0, 12}, {1, 19.8f, 13}, {1, 19.95f, 19}, {1, 20, 14}, {1, 40, 15},
                  {1, 60, 16},  {1, 80, 17}, {1, 100, 18},  {1, 101, 19},  {2, 0, 21}, {2, 0.5f, 23},
                  {2, 0.7f, 24}, {2, 1, 25}, {2, 1.5f, 26}};
  for (const Case& c : bfactors) {
    if (c.kind == 1) a->bfac = c.value;
    else a->occ = c.value;
    EXPECT_EQ(atslty(a, c.kind), c.code) << c.kind << " " << c.value;
  }
  struct Charge {
    int q, code;
  } charges[] = {{-30, 50}, {-24, 51}, {-12, 52}, {-6, 53}, {0, 54}, {6, 55}, {12, 56}, {24, 57}, {3, 58}, {30, 59}};
  // Listed charges have their own codes; 3, lying between 0 and 6, gets 58, while -30 and 30 get
  // the end codes 50 and 59.
  for (const Charge& c : charges) {
    a->fcharge12 = static_cast<signed char>(c.q);
    EXPECT_EQ(atslty(a, 5), c.code) << c.q;
  }
  a->altLoc = 'B';
  EXPECT_EQ(atslty(a, 3), 36);
  a->altLoc = ' ';
  EXPECT_EQ(atslty(a, 3), 30);
  EXPECT_EQ(atslty(a, 7), 64);                // ca: main chain
  EXPECT_EQ(atslty(atomAt(p, 9), 7), 66);     // sg
  EXPECT_EQ(atslty(a, 4), 42);
  a->vk->tetherTo = atomAt(p, 0);
  EXPECT_EQ(atslty(a, 4), 41);
  EXPECT_EQ(atslty(a, 0), 6);                 // carbon, hydrogen-bond type 0
  std::strcpy(a->name, "hn");
  // The hydrogen-bond type is read from the shell's shared code table, so it is changed there and
  // not on the atom.
  sh->atomCodes[60].hbondType = 2;
  EXPECT_EQ(atslty(a, 0), 1);                 // polar hydrogen
  EXPECT_EQ(atslty(a, 8), -1);
}

TEST_F(LookupTest, SelectionTexts) {
  using V = std::vector<std::string>;
  // The residue numbers alone; the one-letter codes are the name
  // formatters' concern.
  setLogical("l_showResCodeInSelection", 0);
  // Consecutive residues 10 to 14 join into one run, while 20 stands apart and gets its own text.
  EXPECT_EQ(texts("a_p.a/10:14,20", nullptr), (V{"p.a/10:14", "p.a/20"}));
  EXPECT_EQ(texts("a_p.a/11,13", nullptr), (V{"p.a/11", "p.a/13"}));
  // "compress" drops the object name and lists residues singly; "residue" also lists them singly
  // but keeps the object name.
  EXPECT_EQ(texts("a_p.a/11:12", "compress"), (V{"a/11", "a/12"}));
  EXPECT_EQ(texts("a_p.a/11:12", "residue"), (V{"p.a/11", "p.a/12"}));
  EXPECT_EQ(texts("a_p.*/10/ca", nullptr), (V{"p.a/10/ca", "p.b/10/ca"}));
  EXPECT_EQ(texts("a_p.*/10/ca", "compress"), (V{"a/10", "b/10"}));
  EXPECT_EQ(texts("a_p.b", nullptr), (V{"p.b/10"}));
  // The same text comes twice because the torsion and the angle both match phi.
  EXPECT_EQ(texts("V_p.a/10/phi", "variable"), (V{"p.a/10/phi", "p.a/10/phi"}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(texts("a_p.a/10:11", "append"), V{});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[3178] Not ready yet"), std::string::npos);
  // No object q exists, yet the selection is accepted: the result is empty, not "?".
  EXPECT_EQ(texts("a_q.", nullptr).size(), 0u);
}

TEST_F(LookupTest, CysteineSulfursWithExtraBonds) {
  S_AT* sg = atomAt(p, 9);
  S_AT* other = atomAt(p, 2);
  sg->code = &sh->atomCodes[252];
  other->code = &sh->atomCodes[268];
  // The list of extra bonds ends with a null pointer.
  S_AT* bonded[2] = {other, nullptr};
  sg->vk->c2 = bonded;
  zcslat(7);
  ASSERT_EQ(slssbo(p, 7), 1);
  ASSERT_NE(sh->lisl[7].at, nullptr);
  EXPECT_EQ(sh->lisl[7].at[0], nullptr);  // collected first, without extra bonds
  // The null at index 0 does not end the list: sulfurs with extra bonds follow it.
  EXPECT_EQ(sh->lisl[7].at[1], sg);
  EXPECT_NE(sg->selMask & (1u << 7), 0u);
  EXPECT_EQ(other->selMask & (1u << 7), 0u);
  // The array lives on this function's stack, so the atom must let go of it before the object is
  // deleted.
  sg->vk->c2 = nullptr;
}

TEST_F(LookupTest, RenumberingAfterDeletion) {
  S_OB* q = seltree::addObject("q", 3, {Mol{"w", {Res{"hoh", 1, {"o"}, 1}}}});
  S_OB* r = seltree::addObject("r", 3, {Mol{"h", {Res{"ala", 1, {"ca"}}, Res{"hem", 2, {"fe"}, 1}}}});
  EXPECT_EQ(r->firstMol->type, 'H');  // one amino acid and a hetero group
  // Deleting q, the second of three objects, moves r from number 3 to 2.
  dtObject(q, 0);
  EXPECT_EQ(p->number, 1);
  EXPECT_EQ(r->number, 2);
  EXPECT_EQ(fnResidue(r, 1), r->firstMol->firstRes);  // its second residue has class 1
  // Molecule a does have a residue numbered 11, so the second argument is not a residue number.
  EXPECT_EQ(fnResidue(p, 11), nullptr);
  EXPECT_EQ(receptorObj(), nullptr);
  r->flags |= OB_STACK_CHANGED;
  EXPECT_EQ(receptorObj(), r);
  p->firstMol->next->flags |= NODE_LIGAND;
  // The molecule's flag is set first, since countObject derives the object's lifted flags from its
  // molecules.
  countObject();
  EXPECT_EQ(ligandMol(), p->firstMol->next);
}

}  // namespace objlookup_test
