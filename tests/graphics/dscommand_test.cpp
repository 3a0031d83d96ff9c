// The display, undisplay, colour and set plane commands through the
// command loop on ubiquitin (tests/data/pdb/1ubi.pdb) with the window kept
// closed (display off local): counts, messages, words and colour bytes.
#include "graphics/dscommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/forcefield/colortable.h"
#include "engine/objects/dsbits.h"
#include "engine/objects/selslots.h"
#include "engine/shell/gfstate.h"
#include "graphics/dscolor.h"
#include "graphics/glsetup.h"
#include "engine/shell/cmfile.h"
#include "tests/engine/testscript.h"

namespace dscommand_test {

using testscript::Script;

class DsCommandTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    rd_krcd(0);  // the palette, whose first read warns about the mouse modes
    const char* src = std::getenv("VKB_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    run(("display off local\nread pdb \"" + std::string(src) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    testshell::drain(err);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, 0);
    ScriptTest::TearDown();
  }
  long long iout() { return gfIntSetting("i_out", -1); }
  // Atoms of the current object showing bits in word w.
  int shown(uint32_t bits, int w = 0) {
    int n = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->dsw[w] & bits) n++;
    return n;
  }
  int residuesShown(uint32_t bits) {
    int n = 0;
    for (S_RE* re = sh->cuob->firstMol->firstRes; re; re = re->next)
      if (re->dsw[0] & bits) n++;
    return n;
  }
};

TEST_F(DsCommandTest, CountsOfUbiquitin) {
  run("display cpk\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(iout(), 683);
  EXPECT_EQ(shown(DS_CPK), 683);
  EXPECT_EQ(shown(DS_CPK, 1), 683);  // the current plane
  EXPECT_EQ(shown(DS_CPK, 2), 0);
  run("display ribbon\n");
  EXPECT_EQ(iout(), 76);
  EXPECT_EQ(residuesShown(DS_RIBBON), 76);
  EXPECT_NE(sh->cuob->dsw[0] & DS_RIBBON, 0u);  // the summary
  // An empty selection succeeds silently with 0.
  run("display cpk a_*.M\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(iout(), 0);
  run("color ribbon a_*.M\ndisplay xstick a_*.M\n");
  EXPECT_EQ(reported, "");
}

// Bad arguments fail with their message and change nothing.
TEST_F(DsCommandTest, MessagesOfBadArguments) {
  const Script scripts[] = {
      {"display string 0\n", "", "[1138] string number 0 out of range 1:0"},
      {"display plane 9 wire\n", "", nullptr},
      {"undisplay nosuchword\n", "", " Warning> [4115] 1 unrecognized argument(s) in undisplay\n"},
      {"color string 3\n", "", "[1150] string number 3 out of range 1:0"},
      {"set plane 9\n", "",
       "[578] plane number 9 out of range [1:7]. Syntax:\n set plane new|<iPlane>|<s_planeName> [only] [on|off] "
       "[move] name=<s_newName>\n "},
      {"set plane 0\n", "", "[578] plane number 0 out of range [1:7]"},
      {"set plane\n", "", "[577] wrong plane number. Syntax:"},
      {"set plane 2 on off\n", "", "[574] make up your mind... on OR off ?. Syntax:"},
      {"set plane \"nosuch\"\n", "", "[576] s_planeName is invalid: no such plane (\"nosuch\")"},
      {"display hbond\n", "", "[2796] not supported in this configuration"},
      {"display distance\n", "", "[2796] not supported in this configuration"},
      {"display wire frobcolour\n", "", " Warning> [1137] unrecognized or wrong arguments in: display wire frobcolour"},
      {"color wire frobcolour\n", "", "[1149] wrong arguments in: color wire frobcolour"},
      {"color background -1\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(shown(0xffffffffu), 0);  // none of them showed anything
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    for (int i = 0; i < 8; i++) ASSERT_EQ(a->dsw[i], 0u);
}

// The first rule that matches decides; a keyword written twice needs two
// tests, so the second stays and is reported.
TEST_F(DsCommandTest, UndisplayRulesAndRepeatedWords) {
  run("display wire\ndisplay cpk\n");
  ASSERT_EQ(shown(DS_WIRE), 683);
  run("undisplay cpk\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(shown(DS_CPK), 0);
  EXPECT_EQ(shown(DS_WIRE), 683);
  run("undisplay wire wire\n");
  EXPECT_NE(reported.find("[4115] 1 unrecognized argument(s) in undisplay"), std::string::npos) << reported;
  EXPECT_EQ(shown(DS_WIRE), 0);
  run("display ribbon\nundisplay\n");  // bare: everything
  EXPECT_EQ(residuesShown(DS_RIBBON | DS_BASES), 0);
  // Without graphics and without display off local the words go silently.
  sh->ext->graphicsOff = 0;
  run("display cpk\n");  // starting the graphics fails here without a window; keep the words
  run("undisplay cpk frob\n");
  EXPECT_EQ(reported, "");
}

// display plane n copies the shown atoms' words into plane n only and names
// it; plane 7 goes on as a plain display.
TEST_F(DsCommandTest, PlaneRule) {
  run("display cpk a_//n\n");
  const int nitrogens = shown(DS_CPK);
  ASSERT_GT(nitrogens, 0);
  run("display plane 3 wire cpk\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(nitrogens, 76);
  // Every atom of a residue that shows something, waters not.
  const int residueAtomsShown = 602;
  EXPECT_EQ(shown(DS_CPK | DS_WIRE, 3), residueAtomsShown);
  EXPECT_EQ(shown(DS_WIRE, 0), 0);  // word 0 untouched
  ASSERT_NE(sh->ext->gfPlaneName[3], nullptr);
  EXPECT_STREQ(sh->ext->gfPlaneName[3], "wire");  // the last of cpk, wire, xstick, surface
  EXPECT_NE(sh->ext->gfPlanesUsed & 0x8, 0);
  EXPECT_GE(sh->ext->gfPlanesTop, 4);
  run("display plane 7 cpk\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(shown(DS_WIRE, 0), 683);  // a plain display: wire
  EXPECT_EQ(shown(0xffffffffu, 7), 0);
  // set plane 3 on shows plane 3's wires in word 0.
  run("set plane 3 on\n");
  EXPECT_NE(sh->ext->gfPlanesOn & 0x8, 0);
  EXPECT_EQ(shown(DS_CPK, 0), residueAtomsShown);  // plane 3's cpk joins plane 1's
  run("set plane 1 off\nset plane 2 off\n");
  EXPECT_EQ(shown(DS_WIRE, 0), residueAtomsShown);  // only plane 3 is left
  EXPECT_EQ(shown(DS_CPK, 0), residueAtomsShown);
}

TEST_F(DsCommandTest, SetPlaneNewMoveAndLegend) {
  setLogical("l_info", 1);
  run("set plane new move\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ext->gfPlane, 1);  // plane 1 was never used
  run("display wire\nset plane new move\n");
  EXPECT_EQ(sh->ext->gfPlane, 2);
  EXPECT_EQ(iout(), 2);
  run("set plane 1 off\nset plane 2 on move\n");
  EXPECT_NE(printed.find(" 1[2] 3 4 5 6 7  Legend:  . virgin  - off  + on  # current\n - # . . . . .\n"),
            std::string::npos)
      << printed;
  run("set plane 3 name=\"mine\"\n");  // only renames
  EXPECT_STREQ(sh->ext->gfPlaneName[3], "mine");
  EXPECT_EQ(sh->ext->gfPlanesOn & 0x8, 0);
  run("set plane \"mine\" on\n");
  EXPECT_NE(sh->ext->gfPlanesOn & 0x8, 0);
}

TEST_F(DsCommandTest, ColourCommand) {
  run("display wire\ncolor wire red a_//n\n");
  EXPECT_EQ(reported, "");
  const int red = vkfnkr("red");
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    ASSERT_EQ(a->wireColor, std::string(a->name) == "n" ? red : atkrContrast(a)) << a->name;
  // Atoms not shown as sticks keep their colour unless full is given.
  run("color stick blue\n");
  EXPECT_EQ(obFirstAtom(sh->cuob)->stickColor, 0);
  run("color stick blue full\n");
  EXPECT_EQ(obFirstAtom(sh->cuob)->stickColor, vkfnkr("blue"));
  // Three colours per residue wrap after the third.
  run("display ribbon\ncolor ribbon {1 2 3} residue\n");
  EXPECT_EQ(reported, "");
  S_RE* re = sh->cuob->firstMol->firstRes;
  const int first = re->ribbonColor;
  EXPECT_NE(re->next->ribbonColor, first);
  EXPECT_EQ(re->next->next->next->ribbonColor, first);
  // The background with graphics off only stores the index.
  run("color background white\n");
  EXPECT_EQ(sh->ext->backgroundIndex, vkfnkr("white"));
}

// rotate pause under the page mark ends after rockCycles steps instead of
// waiting for an interrupt that a page never sends.
TEST_F(DsCommandTest, RotatePauseEndsForPages) {
  run("display rotate on\n");
  EXPECT_EQ(sh->ext->rockOn, 1);
  run("display rotate\n");
  EXPECT_EQ(sh->ext->rockOn, 0);  // toggled off
  sh->graphicsActive = 1;         // the loop steps; no window exists, nothing is drawn
  run("display rotate on 3 pause\n", CMFI_AUTO_STARTUP);
  sh->graphicsActive = 0;
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ext->rockCycles, 3);
}

}  // namespace dscommand_test
