// The connect command through the command loop on two copies of ubiquitin,
// two graphics objects and an internal-coordinate object: what is
// disconnected first, what gets connected with and without a selection,
// append and none, the counts of the Info line, and its three errors.
#include "graphics/display/connectcmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/fixvars.h"  // varFree
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/connect.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace connectcmd_test {

using testscript::Script;

const uint32_t kConnected = slotBit(2);

const char kSyntax[] =
    " Connect mouse to object(s), molecule(s) or grob(s). Syntax\n  connect <os>|<ms>|<g1> .. \n  connect none     # "
    "or press Esc : disconnect\n\n";
const char kHint[] = " established. Hint: center to the connected molecules for easy manipulation\n";

class ConnectCmdTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    if (HasFatalFailure()) return;
    const char* src = std::getenv("VKB_SOURCE_DIR");
    run(("read pdb \"" + std::string(src) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    first = sh->firstObject;
    second = first ? first->next : nullptr;
    ASSERT_NE(second, nullptr) << reported;
    ASSERT_EQ(sh->cuob, second);
    grob[0] = exprvalues::newVariable<S_VAGROB>("g1", WD_GROB);
    grob[1] = exprvalues::newVariable<S_VAGROB>("g2", WD_GROB);
    // The command needs started graphics; nothing is drawn (no window, no
    // redraw).
    run("GRAPHICS.l_redraw = no\n");
    sh->graphicsActive = 1;
    vxConnect = vxVaConnect = 0;
  }
  void TearDown() override {
    if (sh) sh->graphicsActive = 0;
    vxConnect = vxVaConnect = 0;
    Ubiquitin::TearDown();
  }
  int molecules(S_OB* ob) {
    int n = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) n++;
    return n;
  }
  // Every molecule of ob, and ob, carry the connect bit (or none does).
  bool connected(S_OB* ob) {
    bool all = (ob->selMask & kConnected) != 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) all = all && (ml->selMask & kConnected);
    return all;
  }
  bool untouched(S_OB* ob) {
    bool none = !(ob->selMask & kConnected);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) none = none && !(ml->selMask & kConnected);
    return none;
  }
  bool grobOn(int i) { return (grob[i]->flags & GROB_CONNECTED) != 0; }
  S_OB *first = nullptr, *second = nullptr;
  S_VAGROB* grob[2] = {};
};

TEST_F(ConnectCmdTest, WhatEachFormConnects) {
  setLogical("l_info", 1);
  const std::string firstSel = std::string("a_") + first->name + ".";
  const std::string n2 = std::to_string(molecules(second)), n1 = std::to_string(molecules(first));
  const std::string both = std::to_string(molecules(first) + molecules(second));
  auto plural = [](const std::string& n) { return n == "1" ? " molecule" : " molecules"; };
  const struct {
    std::string command;
    bool first, second, g1, g2;
    int vx;
    std::string info;  // the text between " Info>" and the hint
  } cases[] = {
      // No words: the current object's molecules, after disconnecting all.
      {"connect\n", false, true, false, false, 1, " connection to " + n2 + plural(n2)},
      {"connect " + firstSel + "\n", true, false, false, false, 1, " connection to " + n1 + plural(n1)},
      // append adds to what is connected.
      {"connect append\n", true, true, false, false, 1, " additional connection to " + n2 + plural(n2)},
      // A graphics object alone leaves the molecules disconnected.
      {"connect g1\n", false, false, true, false, 1, " connection to 0 molecules and 1 grob"},
      {"connect g2 add\n", false, false, true, true, 1, " additional connection to 0 molecules and 1 grob"},
      // A graphics object with a selection connects both.
      {"connect g1 g2 " + firstSel + "\n", true, false, true, true, 1,
       " connection to " + n1 + plural(n1) + " and 2 grobs"},
      {"connect a_*.\n", true, true, false, false, 1, " connection to " + both + " molecules"},
      // none with append changes nothing; alone it disconnects everything.
      {"connect none append\n", true, true, false, false, 1, ""},
      {"connect none\n", false, false, false, false, 0, ""},
  };
  for (const auto& c : cases) {
    run(c.command.c_str());
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(c.first ? connected(first) : untouched(first), true) << c.command;
    EXPECT_EQ(c.second ? connected(second) : untouched(second), true) << c.command;
    EXPECT_EQ(grobOn(0), c.g1) << c.command;
    EXPECT_EQ(grobOn(1), c.g2) << c.command;
    EXPECT_EQ(vxConnect, c.vx) << c.command;
    EXPECT_EQ(printed, c.info.empty() ? "" : " Info>" + c.info + kHint) << c.command;
    EXPECT_EQ(sh->cuob, second) << c.command;
  }
  // Without l_info the same connection is made silently.
  setLogical("l_info", 0);
  run("connect g1\n");
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(grobOn(0));
}

// A mouse connected to a torsion variable keeps molecules out: with append
// (which keeps that connection) nothing is asked of the molecules and the
// command succeeds; without append it is cleared first.
TEST_F(ConnectCmdTest, VariableConnectionKeepsMoleculesOut) {
  vxVaConnect = 1;
  run("connect append\n");
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(untouched(second));
  EXPECT_EQ(vxConnect, 1);
  run("connect\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(vxVaConnect, 0);
  EXPECT_TRUE(connected(second));
}

TEST_F(ConnectCmdTest, ErrorsAndHelp) {
  const Script scripts[] = {
      {"connect help\n", kSyntax, nullptr},
      {"connect \"x\"\n", "", "[1181] Connect is only available under X windows"},
      // A selection that holds no molecule.
      {"connect a_nothere.\n", "", "[1183] empty molecule selection"},
  };
  CHECK_SCRIPTS(scripts);
  // A failure leaves the disconnection in place.
  grob[0]->flags |= GROB_CONNECTED;
  run("connect a_nothere.\n");
  EXPECT_FALSE(grobOn(0));
  EXPECT_EQ(vxConnect, 0);
  sh->graphicsActive = 0;
  const Script off[] = {
      {"connect\n", kSyntax, "[1182]  nothing to get connected to"},
      {"connect g1\n", kSyntax, "[1182]  nothing to get connected to"},
  };
  CHECK_SCRIPTS(off);
  EXPECT_FALSE(grobOn(0));
}

TEST_F(ConnectCmdTest, NothingToConnectTo) {
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  run("delete g1\ndelete g2\n");
  ASSERT_EQ(sh->nGrobs - sh->nSysGrobs, 0) << reported;
  const Script scripts[] = {{"connect\n", kSyntax, "[1182]  nothing to get connected to"}};
  CHECK_SCRIPTS(scripts);
}

// In an object with internal coordinates only a molecule placed by the
// first virtual atom (code 302) is connected, and its six placing
// variables are freed; a molecule hanging from another one is left out.
TEST_F(ConnectCmdTest, InternalCoordinatesConnectOnlyRootedMolecules) {
  using seltree::Mol;
  using seltree::Res;
  S_OB* ic = seltree::addObject("ic", 0,
                                {Mol{"a", {Res{"vt", 1, {"v1", "v2", "x1", "x2"}}}},
                                 Mol{"b", {Res{"ala", 2, {"n", "ca"}}}}});
  for (S_AT* a = obFirstAtom(ic); a; a = a->next) {
    a->vk->tKind = 1;
    a->vk->phaseBase = a;
    a->vk->tMask = a->vk->aMask = a->vk->bMask = 0;  // everything fixed
  }
  S_AT* v1 = seltree::atomAt(ic, 0);
  v1->code = &sh->atomCodes[302];
  seltree::atomAt(ic, 1)->code = &sh->atomCodes[303];
  // A zig-zag chain: no three atoms in a line.
  int k = 0;
  for (S_AT* a = obFirstAtom(ic); a; a = a->next, k++) {
    a->x = 1.5 * k;
    a->y = k % 2;
    a->z = 0.7 * (k % 3);
  }
  sh->cuob = ic;
  run("connect\n");
  EXPECT_EQ(reported, "");
  S_ML* a = ic->firstMol;
  S_ML* b = a->next;
  EXPECT_TRUE(a->selMask & kConnected);
  EXPECT_FALSE(b->selMask & kConnected);
  EXPECT_TRUE(ic->selMask & kConnected);
  const char* expected[] = {"tab", "ta-", "t--", "---", "---", "---"};
  int i = 0;
  for (S_AT* at = obFirstAtom(ic); at; at = at->next, i++) {
    std::string set = std::string(varFree(at, 0) ? "t" : "-") + (varFree(at, 1) ? "a" : "-") +
                      (varFree(at, 2) ? "b" : "-");
    EXPECT_EQ(set, expected[i]) << at->name;
  }
  EXPECT_EQ(sh->cuob, ic);
  // Only the branch molecule is asked for: none qualifies.
  run("connect a_ic.b\n");
  EXPECT_NE(reported.find("[1183] empty molecule selection"), std::string::npos) << reported;
  EXPECT_FALSE(a->selMask & kConnected);
  EXPECT_EQ(sh->cuob, ic);
  // The current object comes back after connecting in another one.
  sh->cuob = first;
  run("connect a_ic.\n");
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(a->selMask & kConnected);
  EXPECT_EQ(sh->cuob, first);
}

}  // namespace connectcmd_test
