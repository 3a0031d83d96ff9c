// The display, undisplay, colour and set plane commands through the
// command loop on ubiquitin (tests/data/pdb/1ubi.pdb) with the window kept
// closed (display off local): counts, messages, words and colour bytes.
#include "graphics/display/dscommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "graphics/display/dscolor.h"
#include "graphics/render/glsetup.h"
#include "engine/shell/interp/cmfile.h"
#include "tests/engine/testscript.h"
#include "tests/graphics/display/dsfixture.h"

namespace dscommand_test {

using testscript::Script;

using DsCommandTest = dsfixture::Ubiquitin;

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

// Hydrogen bonds are an atom representation: the word sets and clears
// their bit on the selected atoms.
TEST_F(DsCommandTest, HydrogenBondsOfTheSelectedAtoms) {
  run("display hbond\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(shown(DS_HBOND), 683);
  run("undisplay hbond\n");
  EXPECT_EQ(shown(DS_HBOND), 0);
  run("display hbond a_*./1:10\n");
  const int some = shown(DS_HBOND);
  EXPECT_GT(some, 0);
  EXPECT_LT(some, 683);
  EXPECT_EQ(shown(DS_WIRE), 0);
}

// Bad arguments fail with their message and change nothing.
TEST_F(DsCommandTest, MessagesOfBadArguments) {
  const Script scripts[] = {
      {"display string 0\n", "", "[1138] string number 0 out of range 1:0"},
      {"display plane 9 wire\n", "", nullptr},
      {"undisplay nosuchword\n", "", " Warning> [4115] 1 unrecognized argument(s) in undisplay\n"},
      {"color string 3\n", "", "[1150] string number 3 out of range 1:0"},
      {"undisplay string 5\n", "", "[1157] string number 5 out of range 1:0"},
      {"set plane 9\n", "",
       "[578] plane number 9 out of range [1:7]. Syntax:\n set plane new|<iPlane>|<s_planeName> [only] [on|off] "
       "[move] name=<s_newName>\n "},
      {"set plane 0\n", "", "[578] plane number 0 out of range [1:7]"},
      {"set plane\n", "", "[577] wrong plane number. Syntax:"},
      {"set plane 2 on off\n", "", "[574] make up your mind... on OR off ?. Syntax:"},
      {"set plane \"nosuch\"\n", "", "[576] s_planeName is invalid: no such plane (\"nosuch\")"},
      {"display distance\n", "", nullptr},  // no pair-distance set: nothing to show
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

// rotate pause under the page mark ends after rockCycles steps instead of
// waiting for an interrupt that a page never sends.
TEST_F(DsCommandTest, RotatePauseEndsForPages) {
  run("display rotate on\n");
  EXPECT_EQ(sh->rocking, 1);
  run("display rotate\n");
  EXPECT_EQ(sh->rocking, 0);  // toggled off
  sh->graphicsActive = 1;         // the loop steps; no window exists, nothing is drawn
  run("display rotate on 3 pause\n", CMFI_AUTO_STARTUP);
  sh->graphicsActive = 0;
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ext->rockCycles, 3);
}

}  // namespace dscommand_test
