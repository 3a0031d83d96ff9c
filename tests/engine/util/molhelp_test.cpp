// Tests of the sequence, alignment and atom helpers: the element table of
// charges, valences and electronegativities, sequences fitted to residues,
// variable selection bits only added, and centres of empty selections.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/molhelp.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/testshell.h"

namespace molhelp_test {

TEST(MolHelp, ElementTable) {
  struct {
    const char* code;
    double qLow, qHigh, vLow, vHigh, en;
    int result;
  } cases[] = {
      {"c", 0, 0, 4, 4, 2.55, 1},     {"ca", 0, 0, 4, 4, 2.55, 1},   {"n1", -1, 1, 3, 5, 3.04, 1},
      {"Br", -1, 0, 1, 1, 2.96, 1},   {"Fe2", 2, 3, 2, 3, 1.83, 1},  {"Ca", 2, 2, 2, 2, 1.0, 1},
      {"Ne", 0, 0, 0, 0, 0, 1},       {"Cx", 0, 0, 0, 0, -7, 0},     {"Xx", 0, 0, 0, 0, -7, -1},
      {"b", 0, 0, 0, 0, -7, -1},
  };
  for (const auto& c : cases) {
    S_ATCD_ code{};
    std::strcpy(code.name, c.code);
    double lo = 9, hi = 9, vlo = 9, vhi = 9, en = -7;
    legalAtomCharge(nullptr, &code, &lo, &hi);
    EXPECT_EQ(legalAtomValency(nullptr, &code, &vlo, &vhi, &en), c.result) << c.code;
    EXPECT_DOUBLE_EQ(lo, c.qLow) << c.code;
    EXPECT_DOUBLE_EQ(hi, c.qHigh) << c.code;
    EXPECT_DOUBLE_EQ(vlo, c.vLow) << c.code;
    EXPECT_DOUBLE_EQ(vhi, c.vHigh) << c.code;
    EXPECT_DOUBLE_EQ(en, c.en) << c.code;
  }
  // An atom's own code is used instead of the argument.
  S_ATCD_ own{}, other{};
  std::strcpy(own.name, "o");
  std::strcpy(other.name, "Zn");
  S_AT atom{};
  atom.code = &own;
  double lo, hi;
  legalAtomCharge(&atom, &other, &lo, &hi);
  EXPECT_DOUBLE_EQ(lo, -2);
}

TEST(MolHelp, SequenceFitsTheLetteredResidues) {
  S_RETY ala{}, gly{}, hoh{}, ser{};
  ala.code = 'A';
  gly.code = 'G';
  ser.code = 'S';
  hoh.code = 'X';
  hoh.classIndex = 11;
  S_RE r[4] = {};
  S_ML ml{};
  ml.firstRes = &r[0];
  r[0].rety = &ala;
  r[1].rety = &gly;
  r[2].rety = &hoh;
  r[0].next = &r[1];
  r[1].next = &r[2];
  S_VASE s{};
  char ag[] = "AG";
  s.se = ag;
  s.length = 2;
  EXPECT_TRUE(seqFit(&s, &ml));
  r[2].next = &r[3];
  r[3].rety = &ser;
  EXPECT_FALSE(seqFit(&s, &ml));
  char agsx[] = "AGSX";
  s.se = agsx;
  s.length = 4;
  EXPECT_FALSE(seqFit(&s, &ml));
  S_VASE* members[] = {&s};
  S_VAAL al{};
  al.se = members;
  al.nseq = 1;
  EXPECT_EQ(isFromAli(&s, &al), 1);
  S_VASE other{};
  EXPECT_EQ(isFromAli(&other, &al), 0);
}

TEST(MolHelp, VariableBitsAreOnlyAdded) {
  S_VK from{}, to{};
  from.tMask = 1u << 3;
  from.bMask = 1u << 3;
  to.aMask = 1u << 7;
  cpvasl(&from, &to, 3, 7);
  EXPECT_EQ(to.tMask, 1u << 7);
  EXPECT_EQ(to.aMask, 1u << 7);
  EXPECT_EQ(to.bMask, 1u << 7);
  cpvasl(&to, &from, 5, 3);
  EXPECT_EQ(from.tMask, 1u << 3);
}

class MolHelpShellTest : public testshell::ShellTest {};

TEST_F(MolHelpShellTest, CentreOfNothingIsTheOrigin) {
  double x = 1, y = 1, z = 1;
  EXPECT_EQ(clslct(4, nullptr, &x, &y, &z), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  int added = 0;
  EXPECT_EQ(linkMol2Alignment(4, nullptr, &added), 1);
  EXPECT_EQ(added, 0);
}

TEST_F(MolHelpShellTest, CentreOfTheSelectedAtomsOfAnObject) {
  S_OB* ob = objbuild::makeObject("x", {{{{"c1", true}, {"c2", false}, {"c3", true}}, {{"n", true}}}}, 1);
  double sx = 0, sy = 0, sz = 0;
  int n = 0;
  for (S_AT* a : objbuild::atomsOf(ob)) {
    if (!(a->selMask & 1)) continue;
    sx += a->x, sy += a->y, sz += a->z;
    n++;
  }
  ASSERT_EQ(n, 3);
  double x, y, z;
  EXPECT_EQ(clslct(0, ob, &x, &y, &z), 1);
  EXPECT_DOUBLE_EQ(x, sx / n);
  EXPECT_DOUBLE_EQ(y, sy / n);
  EXPECT_DOUBLE_EQ(z, sz / n);
  EXPECT_EQ(clslct(5, ob, &x, &y, &z), 1);
  EXPECT_EQ(x, 0);
  objbuild::freeObject(ob);
}

TEST_F(MolHelpShellTest, SelectedMoleculesOfTheAlignmentAreLinked) {
  S_OB* ob = objbuild::makeObject("x", {{{{"c1", true}}}, {{{"c2", true}}}, {{{"c3", true}}}}, 1);
  S_VASE a{}, b{}, other{};
  S_VASE* members[] = {&a, &b};
  S_VAAL al{};
  std::strcpy(al.name, "al");
  al.se = members;
  al.nseq = 2;
  S_ML* m1 = ob->firstMol;
  S_ML* m2 = m1->next;
  S_ML* m3 = m2->next;
  m1->seq = &a;
  m2->seq = &b;
  m2->ali = &al;  // already linked: no new link
  m3->seq = &other;
  ob->selMask = m1->selMask = m2->selMask = m3->selMask = 1u << 2;
  S_OB* before = sh->firstObject;
  sh->firstObject = ob;
  int added = 10;
  FILE* out = std::tmpfile();
  sh->fpou = out;
  EXPECT_EQ(linkMol2Alignment(2, &al, &added), 1);
  std::string shown = testshell::drain(out);
  std::fclose(out);
  EXPECT_EQ(added, 11);
  EXPECT_EQ(m1->ali, &al);
  EXPECT_EQ(m3->ali, nullptr);
  EXPECT_EQ(shown, " Info> 2 of 3 selected molecules linked to alignment 'al' . 1 new links\n");
  // A molecule outside the slot stays as it was.
  m1->ali = nullptr;
  m1->selMask = 0;
  out = std::tmpfile();
  sh->fpou = out;
  EXPECT_EQ(linkMol2Alignment(2, &al, nullptr), 1);
  EXPECT_EQ(testshell::drain(out), " Info> 1 of 2 selected molecules linked to alignment 'al' . 0 new links\n");
  sh->fpou = nullptr;
  std::fclose(out);
  EXPECT_EQ(m1->ali, nullptr);
  sh->firstObject = before;
  objbuild::freeObject(ob);
}

}  // namespace molhelp_test
