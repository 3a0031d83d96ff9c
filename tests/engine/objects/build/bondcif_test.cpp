// Tests of the component dictionary as the bond source of hetero residues:
// four-word lines, quoted names, the end of the file, unbonded atoms, an
// index rebuilt when the file changes and refused whole when too long.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace bondcif_test {

using seltree::Mol;
using seltree::Res;

class BondCifTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    free(sh->vwty);
    sh->vwty = NNEW0(S_VWTY, 3);
    sh->vwty[1].rvw = 1.7;
    sh->vwty[2].rvw = 1.5;
    sh->nvwty = 3;
    sh->atomCodes[1].vdwType = 1;
    sh->atomCodes[2].vdwType = 2;
    int type = 0;
    S_VAST* homeSetting = static_cast<S_VAST*>(fnimnaValue("s_vekhome", &type));
    ASSERT_EQ(type, WD_STRING);
    if (homeSetting->vu != sh->emptyText) free(homeSetting->vu);
    homeSetting->vu = msncpy(home.c_str(), -1);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellOutputTest::TearDown();
  }
  void dictionary(const std::string& text) { testshell::writeFile(home + "/comp.cif", text); }
  // A hetero residue "lig" of atoms c1, c2, o3: near, c1-c2 and c2-o3
  // are close and c1-o3 is not; else all are 4 A apart.
  S_OB* ligand(bool near = true) {
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"lig", 1, {"c1", "c2", "o3"}, 1}}}});
    double x = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, x += near ? 1.4 : 4.0) {
      a->x = x;
      a->code = &sh->atomCodes[a->name[0] == 'o' ? 2 : 1];
    }
    // o3 bent away from c1 so that only the listed pairs are close.
    S_AT* o3 = seltree::atomAt(ob, 2);
    if (near) o3->x = 1.4 + 0.7, o3->y = 1.2;
    return ob;
  }
  std::string names(const S_AT* a) {
    std::string s;
    for (int k = 0; a->nb && a->nb[k]; k++) s += std::string(s.empty() ? "" : " ") + a->nb[k]->name;
    return s;
  }
};

TEST_F(BondCifTest, FourWordLinesGiveTheResidueBonds) {
  dictionary(
      "data_LIG\n"
      "LIG c1 c2 sing\n"
      "LIG c2 'o3' doub\n"
      "LIG c1 o3 sing N 1 2\n"  // seven words: passed over
      "LOH x y sing\n");
  S_OB* ob = ligand();
  S_AT* c1 = seltree::atomAt(ob, 0);
  S_AT* c2 = c1->next;
  S_AT* o3 = c2->next;
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(names(c1), "c2");
  EXPECT_EQ(names(c2), "c1 o3");
  EXPECT_EQ(bondType(c2, o3), 2);
  EXPECT_EQ(seltree::residueOf(ob, 1)->marks & 0x10, 0);  // bonded from the source
}

TEST_F(BondCifTest, BlockAtTheEndOfTheFileIsUsed) {
  dictionary("LIG c1 c2 sing\nLIG c2 o3 doub");
  S_OB* ob = ligand(false);  // too far apart for the distance rule
  S_AT* c1 = seltree::atomAt(ob, 0);
  // Too distant for the dictionary too (0.7 R = 2.38 A): bonded by
  // distance instead, that is not at all.
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(names(c1), "");
  dtObject(ob, KF_simple);
  ob = ligand();
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(names(seltree::atomAt(ob, 1)), "c1 o3");
  EXPECT_EQ(bondType(seltree::atomAt(ob, 1), seltree::atomAt(ob, 2)), 2);
}

TEST_F(BondCifTest, UnbondedAtomsAndStrangeTypesFallBackToDistances) {
  int type = 0;
  static_cast<S_VALO*>(fnimnaValue("l_warn", &type))->value = 1;
  struct Case {
    const char* text;
    const char* warning;
  } cases[] = {
      {"LIG c1 c2 sing\n", "[451] some (1) of the atoms in residue LIG  didn't get bonded"},
      {"LIG c1 c2 sing\nLIG c2 o3 weird\n", "strange bond type weird in"},
  };
  for (const Case& c : cases) {
    dictionary(c.text);
    S_OB* ob = ligand();
    testshell::drain(err);
    ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
    std::string text = testshell::drain(err) + testshell::drain(out);
    EXPECT_NE(text.find(c.warning), std::string::npos) << text;
    // By distance: c1-c2 and c2-o3 are close, all single.
    EXPECT_EQ(names(seltree::atomAt(ob, 1)), "c1 o3");
    EXPECT_EQ(bondType(seltree::atomAt(ob, 1), seltree::atomAt(ob, 2)), 1);
    EXPECT_NE(seltree::residueOf(ob, 1)->marks & 0x10, 0);
    dtObject(ob, KF_simple);
  }
}

TEST_F(BondCifTest, ChangedFileIsIndexedAgain) {
  dictionary("LIG c1 c2 sing\nLIG c2 o3 sing\n");
  S_OB* ob = ligand();
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(bondType(seltree::atomAt(ob, 1), seltree::atomAt(ob, 2)), 1);
  // Another file of another size: the old offsets would miss the block.
  dictionary("ABC x y sing\nABC y z sing\nLIG c1 c2 sing\nLIG c2 o3 trip\n");
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(bondType(seltree::atomAt(ob, 1), seltree::atomAt(ob, 2)), 3);
}

TEST_F(BondCifTest, TooManyEntriesRefuseTheWholeFile) {
  std::string text;
  char line[32];
  for (int i = 0; i < 20000; i++) {
    std::snprintf(line, sizeof line, "%c%c%c x y sing\n", 'A' + i / 676 % 26, 'A' + i / 26 % 26, 'A' + i % 26);
    text += line;
  }
  text += "LIG c1 c2 sing\nLIG c2 o3 trip\n";
  dictionary(text);
  S_OB* ob = ligand();
  std::string e = testshell::errorsOf([&] { ASSERT_EQ(mkboli(ob, 0, nullptr), 1); }) + testshell::drain(err);
  EXPECT_NE(e.find("too many entries in"), std::string::npos) << e.substr(0, 200);
  // Bonded by distance: single.
  EXPECT_EQ(bondType(seltree::atomAt(ob, 1), seltree::atomAt(ob, 2)), 1);
}

}  // namespace bondcif_test
