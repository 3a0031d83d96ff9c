// Residue types: lookups with aliases and the unknown sentinel, private
// types, the protonation forms of a universal histidine, the ECEPP/05
// pseudo-atoms and the bond-type sum.
#include "engine/objects/model/restype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/vdw.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace restype_test {

using seltree::Mol;
using seltree::Res;

class ResTypeTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // A small library in place of the shell's: ala, hip, hie, cys, glnx,
    // then the sentinel.
    const char* names[] = {"ala", "hip", "hie", "cys", "glnx"};
    for (int i = 0; i < 5; i++) {
      lib[i] = S_RETY{};
      std::strcpy(lib[i].name, names[i]);
      lib[i].classIndex = 0;
      lib[i].entry = 100 * i;
      lib[i].next = &lib[i + 1];
    }
    lib[5] = S_RETY{};
    ASSERT_EQ(mkUNKrety(&lib[5]), 1);
    saved = sh->retys;
    sh->retys = lib;
  }
  void TearDown() override {
    if (sh) sh->retys = saved;
    free(lib[5].description);
    ScriptTest::TearDown();
  }
  S_RETY lib[6];
  S_RETY* saved = nullptr;
};

TEST_F(ResTypeTest, LookupsUseTheFirstFourCharactersAndTheAliases) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"ala", "ala"}, {"hisp", "hip"}, {"hise", "hie"}, {"cyss", "cys"},
      {"glnxy", "glnx"},  // a longer name agrees on four characters
      {"al", "xxx"},      {"gluh", "xxx"},  // an alias whose target is missing
      {"zzz", "xxx"},     {"", "xxx"},
  };
  for (const Case& c : cases) {
    S_RETY* t = furety(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_STREQ(t->name, c.type) << c.name;
  }
  EXPECT_EQ(furety("zzz"), &lib[5]);
  EXPECT_EQ(lib[5].classIndex, RETY_UNKNOWN_CLASS);
  EXPECT_EQ(lib[5].code, 'X');
  EXPECT_EQ(lib[5].entry, -1);
  EXPECT_STREQ(lib[5].description, "unknown");
  // The sentinel ends the search: a type behind it is not found.
  S_RETY behind{};
  std::strcpy(behind.name, "zzz");
  lib[5].next = &behind;
  EXPECT_EQ(furety("zzz"), &lib[5]);
  lib[5].next = nullptr;
}

TEST_F(ResTypeTest, UnknownResiduesGetPrivateTypes) {
  S_OB* ob = seltree::addObject("k", 3, {Mol{"a", {Res{"ala", 1, {"n"}}, Res{"lig", 2, {"c1"}}, Res{"ion", 3, {"zn"}}}}});
  S_ML* ml = ob->firstMol;
  S_RE* ala = ml->firstRes;
  S_RE* lig = ala->next;
  S_RE* ion = lig->next;
  EXPECT_FALSE(furetyad(ala));
  EXPECT_EQ(ala->rety, &lib[0]);
  EXPECT_TRUE(furetyad(lig));
  EXPECT_TRUE(furetyad(ion));
  ASSERT_NE(ml->ownTypes, nullptr);
  EXPECT_EQ(ml->ownTypes, ion->rety);  // pushed at the head
  EXPECT_EQ(ml->ownTypes->next, lig->rety);
  const S_RETY* t = lig->rety;
  EXPECT_EQ(t->code, 'X');
  EXPECT_EQ(t->classIndex, RETY_HETERO_CLASS);
  EXPECT_EQ(t->entry, -1);
  EXPECT_EQ(t->description, nullptr);
  EXPECT_TRUE(isPrivateRety(ml, t));
  EXPECT_FALSE(isPrivateRety(ml, &lib[0]));
  // A copy owns its own description.
  ml->ownTypes->description = msncpy("zinc", -1);
  S_RETY* copy = copyRety(ml->ownTypes);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->description, ml->ownTypes->description);
  EXPECT_STREQ(copy->description, "zinc");
  EXPECT_EQ(copy->next, nullptr);
  freeRetyChain(copy);
  // An allocation failure leaves the residue on the sentinel.
  S_RE* other = NEW0(S_RE);
  other->ml = ml;
  std::strcpy(other->name, "xyz");
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(furetyad(other));
  vkAllocFailAfter(0);
  EXPECT_NE((testing::internal::GetCapturedStderr() + testshell::drain(err)).find("S_RETY"), std::string::npos);
  EXPECT_EQ(other->rety, &lib[5]);
  free(other);
}

// ---- universal histidines

const char* const kHis[18] = {"n", "h", "ca", "ha", "cb", "hb2", "hb3", "cg", "nd1",
                              "hd1", "cd2", "hd2", "ce1", "he1", "ne2", "he2", "c", "o"};

class HisTest : public ResTypeTest {
protected:
  void SetUp() override {
    ResTypeTest::SetUp();
    if (HasFatalFailure()) return;
    // Templates: hip with all 18 atoms, hie without hd1, his without he2.
    // Atom codes (from 100, 150, 200) and charges tell the forms apart.
    std::vector<const char*> hipAtoms(kHis, kHis + 18), hieAtoms, hisAtoms;
    for (const char* n : hipAtoms) {
      if (std::strcmp(n, "hd1") != 0) hieAtoms.push_back(n);
      if (std::strcmp(n, "he2") != 0) hisAtoms.push_back(n);
    }
    templ = seltree::addObject(
        "t", 0, {Mol{"t", {Res{"hip", 1, hipAtoms}, Res{"hie", 2, hieAtoms}, Res{"his", 3, hisAtoms}}}});
    int form = 0;
    for (S_RE* re = templ->firstMol->firstRes; re; re = re->next, form++) {
      int i = 0;
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next, i++) {
        a->code = &sh->atomCodes[100 + 50 * form + i];
        a->charge = 0.01f * (form + 1) + 0.001f * i;
        a->fcharge12 = static_cast<signed char>(form);
        a->vk->tNum = static_cast<uint16_t>(10 * (form + 1) + i);
      }
      // ca-cb with bond type 2 + form; n-ca with 1.
      seltree::bond(re->firstAtom, re->firstAtom->next->next, 1);
      seltree::bond(re->firstAtom->next->next, re->firstAtom->next->next->next->next,
                    static_cast<unsigned>(2 + form));
    }
    S_RE* t = templ->firstMol->firstRes;
    setHistidineTemplates(t, t->next, t->next->next);
    ob = seltree::addObject("h", 0, {Mol{"a", {Res{"hisu", 7, std::vector<const char*>(kHis, kHis + 18)}}}});
    his = ob->firstMol->firstRes;
    seltree::bond(atom("n"), atom("ca"), 7);
    seltree::bond(atom("ca"), atom("cb"), 7);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    setHistidineTemplates(nullptr, nullptr, nullptr);
    ResTypeTest::TearDown();
  }
  S_AT* atom(const char* name) {
    for (S_AT* a = his->firstAtom; a && a->re == his; a = a->next)
      if (std::strcmp(a->name, name) == 0) return a;
    return nullptr;
  }
  void absent(const char* name) { atom(name)->selMask &= ~1u; }
  // The form each atom took: 1 hip, 2 hie, 3 his, 0 untouched.
  int formOf(const char* name) {
    int code = atom(name)->code ? static_cast<int>(atom(name)->code - sh->atomCodes) : 60;
    return code == 60 ? 0 : (code - 100) / 50 + 1;
  }
  S_OB* templ = nullptr;
  S_OB* ob = nullptr;
  S_RE* his = nullptr;
};

TEST_F(HisTest, AbsentHydrogensChooseTheForm) {
  struct Case {
    std::vector<const char*> absent;
    int form;  // 0: left unchanged with the warning
  } cases[] = {
      {{}, 1},
      {{"hd1"}, 2},
      {{"he2"}, 3},
      {{"hd1", "he2"}, 0},  // a second form
      {{"cb"}, 0},          // a heavy atom missing
      {{"hb2"}, 0},         // another hydrogen before a form was chosen
      {{"hd1", "he1"}, 2},  // ... but after it, it is passed over
  };
  for (const Case& c : cases) {
    for (S_AT* a = his->firstAtom; a && a->re == his; a = a->next) {
      a->selMask |= 1;
      a->code = &sh->atomCodes[60];
    }
    for (const char* n : c.absent) absent(n);
    testing::internal::CaptureStderr();
    vkpcHisu(his);
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_EQ(formOf("ca"), c.form) << c.absent.size();
    if (c.form == 0)
      EXPECT_EQ(e, "Warning> skipping unusually masked universal histidine a_h.a/^A7\n");
    else
      EXPECT_EQ(e, "");
  }
}

TEST_F(HisTest, AtomsTakeTheTemplatesCodesChargesAndBondTypes) {
  absent("hd1");
  vkpcHisu(his);
  // Present atoms pair with the hie template in order: ne2 is its 14th.
  S_AT* ne2 = atom("ne2");
  EXPECT_EQ(ne2->code - sh->atomCodes, 150 + 13);
  EXPECT_FLOAT_EQ(ne2->charge, 0.02f + 0.013f);
  EXPECT_FLOAT_EQ(ne2->vk->chargeCopy, ne2->charge);
  EXPECT_EQ(ne2->fcharge12, 1);
  EXPECT_EQ(ne2->vk->tNum, 20 + 13);
  EXPECT_EQ(atom("hd1")->code - sh->atomCodes, 60);  // the absent atom stays
  // ca: bonds to n (type 1) and cb (type 3 in hie).
  S_AT* ca = atom("ca");
  EXPECT_EQ(ca->bondCodes & 0xfu, 1u);
  EXPECT_EQ((ca->bondCodes >> 4) & 0xfu, 3u);
}

TEST_F(HisTest, TooFewAtomsAreSkipped) {
  S_OB* small = seltree::addObject("s", 0, {Mol{"a", {Res{"hisu", 8, {"n", "ca"}}, Res{"hisu", 9, {}}}}});
  for (S_RE* re = small->firstMol->firstRes; re; re = re->next) {
    testing::internal::CaptureStderr();
    vkpcHisu(re);
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(e.find("skipping unusually masked universal histidine a_s.a/"), std::string::npos) << e;
  }
}

// The templates come from the residue library through rdResidue, their
// bond types from mkboli.
TEST_F(HisTest, TemplatesAreBuiltFromTheLibrary) {
  setHistidineTemplates(nullptr, nullptr, nullptr);
  sh->retys = saved;
  absent("hd1");
  vkpcHisu(his);
  EXPECT_NE(formOf("ca"), 0);
}

// ---- pseudo-atoms

// A chain c1 - br - c2 where bromine's ECEPP/05 type carries a pseudo-atom
// 1.3 A beyond it with charge 0.12.
class PseudoTest : public ResTypeTest {
protected:
  void SetUp() override {
    ResTypeTest::SetUp();
    if (HasFatalFailure()) return;
    savedTypes = sh->vwty05;
    savedCount = sh->nvwty05;
    types = NNEW0(S_VWTY05, 4);
    types[3].exInt = 1;
    types[3].ex[0] = 1.3;
    types[3].ex[1] = 0.12;
    sh->vwty05 = types;
    sh->nvwty05 = 4;
    savedCode = sh->atomCodes[220];
    sh->atomCodes[220].vdwTypeEcepp05 = 3;
    ob = seltree::addObject("b", 0, {Mol{"a", {Res{"brb", 1, {"c1", "br", "c2"}}}}});
    c1 = seltree::atomAt(ob, 0);
    br = seltree::atomAt(ob, 1);
    c2 = seltree::atomAt(ob, 2);
    br->code = &sh->atomCodes[220];
    c1->x = 0, c1->y = 0, c1->z = 0;
    br->x = 1.9, br->y = 0, br->z = 0;
    c2->x = 2.5, c2->y = 1, c2->z = 0;
    c1->vk->chargeCopy = -0.1f;
    br->vk->chargeCopy = -0.05f;
    c2->vk->chargeCopy = 0.15f;
    c1->vk->orderNext = br;
    br->vk->orderNext = c2;
    // Electrostatic runs: c1 sees (c1..br), c2 sees (c1..br) and (c2..c2).
    runs1 = NNEW0(S_AT*, 3);
    runs1[0] = c1, runs1[1] = br;
    runs2 = NNEW0(S_AT*, 5);
    runs2[0] = c1, runs2[1] = br, runs2[2] = c2, runs2[3] = c2;
    c1->vk->elList = runs1;
    br->vk->elList = runs1;
    c2->vk->elList = runs2;
    sh->cuob = ob;
  }
  void TearDown() override {
    if (sh) {
      vkpcPseudoAtoms(0);
      sh->vwty05 = savedTypes;
      sh->nvwty05 = savedCount;
      sh->atomCodes[220] = savedCode;
    }
    free(types);
    free(runs1);
    free(runs2);
    ResTypeTest::TearDown();
  }
  S_VWTY05* types = nullptr;
  S_VWTY05* savedTypes = nullptr;
  int savedCount = 0;
  S_ATCD savedCode{};
  S_OB* ob = nullptr;
  S_AT *c1 = nullptr, *br = nullptr, *c2 = nullptr;
  S_AT** runs1 = nullptr;
  S_AT** runs2 = nullptr;
};

TEST_F(PseudoTest, BuildAndRemoveLeaveTheObjectAsItWas) {
  vkpcPseudoAtoms(1);
  ASSERT_EQ(pseudoAtomCount(), 1);
  S_AT* p = br->next;
  ASSERT_NE(p, c2);
  EXPECT_EQ(p->prev, br);
  EXPECT_EQ(p->next, c2);
  EXPECT_EQ(c2->prev, p);
  EXPECT_EQ(p->code, &sh->atomCodes[0]);
  EXPECT_EQ(p->selMask, br->selMask);
  EXPECT_NEAR(p->x, 3.2, 1e-12);
  EXPECT_EQ(p->y, 0.0);
  // Order list: br -> p -> c2.
  EXPECT_EQ(br->vk->orderNext, p);
  EXPECT_EQ(p->vk->orderNext, c2);
  // Charges: +q on the pseudo-atom, -2q on bromine, +q on its parent.
  EXPECT_FLOAT_EQ(p->vk->chargeCopy, 0.12f);
  EXPECT_FLOAT_EQ(br->vk->chargeCopy, -0.05f - 0.24f);
  EXPECT_FLOAT_EQ(c1->vk->chargeCopy, -0.1f + 0.12f);
  // Runs that ended at bromine end at its pseudo-atom; others stay.
  EXPECT_EQ(runs1[1], p);
  EXPECT_EQ(runs2[1], p);
  EXPECT_EQ(runs2[3], c2);
  EXPECT_EQ(p->vk->elList, runs1);

  vkpcPseudoAtoms(0);
  EXPECT_EQ(pseudoAtomCount(), 0);
  EXPECT_EQ(br->next, c2);
  EXPECT_EQ(c2->prev, br);
  EXPECT_EQ(br->vk->orderNext, c2);
  EXPECT_FLOAT_EQ(br->vk->chargeCopy, -0.05f);
  EXPECT_FLOAT_EQ(c1->vk->chargeCopy, -0.1f);
  EXPECT_FLOAT_EQ(c2->vk->chargeCopy, 0.15f);
  // The runs are restored: nothing names a pool atom out of the chain.
  EXPECT_EQ(runs1[1], br);
  EXPECT_EQ(runs2[1], br);
  // The next build hands out the same pool atom.
  vkpcPseudoAtoms(1);
  EXPECT_EQ(br->next, p);
}

TEST_F(PseudoTest, ObjectsWithoutHalogensAreLeftAlone) {
  sh->atomCodes[220].vdwTypeEcepp05 = 2;
  vkpcPseudoAtoms(1);
  EXPECT_EQ(pseudoAtomCount(), 0);
  EXPECT_EQ(br->next, c2);
}

TEST_F(ResTypeTest, BondTypesAreSummedOverRealNeighbours) {
  S_OB* ob = seltree::addObject("k", 3, {Mol{"a", {Res{"ala", 1, {"c", "o", "n", "v"}}}}});
  S_AT* c = seltree::atomAt(ob, 0);
  seltree::bond(c, seltree::atomAt(ob, 1), 2);
  seltree::bond(c, seltree::atomAt(ob, 2), 1);
  seltree::bond(c, seltree::atomAt(ob, 3), 5);
  seltree::atomAt(ob, 3)->code = &sh->atomCodes[302];
  EXPECT_EQ(n_bott(c), 3);
  EXPECT_EQ(testshell::drain(out), " c nb=3\n");
  EXPECT_EQ(n_bott(seltree::atomAt(ob, 1)), 2);
  S_AT lone{};
  EXPECT_EQ(n_bott(&lone), 0);
}

}  // namespace restype_test
