// The key map of the graphics window on ubiquitin with the window closed:
// Ctrl+A, the preference steps with their wrap-around, the key bindings
// of digits and the free letters, the editing keys, undo and redo, the
// switches and their redraw answers, and the keys that do nothing.
#include "graphics/render/keymap.h"

#include <gtest/gtest.h>

#include <X11/X.h>

#include <string>

#include "engine/objects/commands/keys.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // Undo
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/connect.h"
#include "graphics/render/lights.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace keymap_test {

// Modifier masks as X11 defines them. They combine by bitwise or, so kCtrl | kAlt means both keys
// are held, and kNone is a press without either.
const unsigned kCtrl = ControlMask, kAlt = Mod1Mask, kNone = 0;
// Tested against each atom's selMask to see whether the atom is in that selection.
const uint32_t kGraph = slotBit(6);  // as_graph

// Starts each test with no pending key command and clears the globals and shell flags that the key
// presses set, so no test depends on another's keys.
class KeyMapTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check sh
    // would be used after a failed setup.
    if (HasFatalFailure()) return;
    sh->pendingKey = nullptr;
  }
  // Runs after a failed setup too, hence the test of sh. The two vx switches are globals outside
  // the shell and are reset in either case. vxFog is not reset here, so a test that toggles it has
  // to toggle it back.
  void TearDown() override {
    vxGrobEdit = vxAltConnect = 0;
    if (sh) {
      sh->rocking = 0;
      sh->interruptRequest = sh->userInterrupt = 0;
      for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) sh->keyText[k] = "";
    }
    Ubiquitin::TearDown();
  }
  // Looks a preference up by name. The value comes back untyped, so it is cast only when the
  // reported type is WD_PREFERENCE; any other type gives null, which the callers assert against.
  static S_VAPREF* pref(const char* name) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == WD_PREFERENCE ? static_cast<S_VAPREF*>(r) : nullptr;
  }
  // Counts the atoms of the current object that are in as_graph, by walking the atom list.
  int inGraph() {
    int n = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->selMask & kGraph) n++;
    return n;
  }
};

TEST_F(KeyMapTest, CtrlASelectsWhatIsDisplayedThenClears) {
  run("display wire\n");
  int total = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) total++;
  // With no atoms the counts below would match at 0 and prove nothing.
  ASSERT_GT(total, 0);
  EXPECT_TRUE(KeyPressEvent('a', kCtrl));
  EXPECT_EQ(inGraph(), total);
  EXPECT_TRUE(KeyPressEvent('a', kCtrl));
  EXPECT_EQ(inGraph(), 0);
  // Without Ctrl the key is free.
  EXPECT_FALSE(KeyPressEvent('a', kNone));
  EXPECT_EQ(inGraph(), 0);
}

TEST_F(KeyMapTest, ChoiceStepsWrapAtBothEnds) {
  S_VAPREF* ruler = pref("GRAPHICS.rulerStyle");
  S_VAPREF* residue = pref("resLabelStyle");
  S_VAPREF* site = pref("SITE.labelStyle");
  ASSERT_NE(ruler, nullptr);
  ASSERT_NE(residue, nullptr);
  ASSERT_NE(site, nullptr);
  // The ruler rows below have the wrap from 2 to 0 written in, which holds only for three items.
  ASSERT_EQ(ruler->nItems, 3);
  const int nr = residue->nItems, ns = site->nItems;
  // Ctrl and Alt both step the ruler forward, while for the two label styles Alt steps back: from
  // 0 it lands on the last item, nr - 1 or ns - 1. With both modifiers the residue style goes
  // forward, 3 to 4.
  const struct {
    S_VAPREF* pref;
    int key;
    unsigned state;
    int from, to;
  } cases[] = {
      {ruler, 'b', kCtrl, 0, 1},        {ruler, 'b', kAlt, 1, 2},
      {ruler, 'b', kCtrl, 2, 0},        // wraps
      {residue, 'l', kCtrl, 3, 4},      {residue, 'l', kCtrl, nr - 1, 0},
      {residue, 'l', kAlt, 3, 2},       {residue, 'l', kAlt, 0, nr - 1},
      {residue, 'l', kNone, 5, 5},      // the same style, lists rebuilt
      {residue, 'l', kCtrl | kAlt, 3, 4},
      {site, 'o', kCtrl, ns - 1, 0},    {site, 'o', kAlt, 0, ns - 1},
      {site, 'o', kNone, 2, 2},
  };
  for (const auto& c : cases) {
    // Set directly, so each row stands alone and does not build on the step before it.
    c.pref->current = c.from;
    EXPECT_TRUE(KeyPressEvent(c.key, c.state)) << char(c.key) << c.state << " from " << c.from;
    EXPECT_EQ(c.pref->current, c.to) << char(c.key) << c.state << " from " << c.from;
  }
  // The ruler needs a modifier.
  ruler->current = 1;
  // Starting from 1, a step either way would show as 2 or 0.
  EXPECT_FALSE(KeyPressEvent('b', kNone));
  EXPECT_EQ(ruler->current, 1);
}

TEST_F(KeyMapTest, DigitsAndFreeLettersRunTheirBindings) {
  const struct {
    int key;
    unsigned state;
    const char* name;  // the table entry the key reaches
  } cases[] = {
      {'0', kAlt, "Alt-0"},   {'9', kCtrl, "Ctrl-9"}, {'5', kAlt, "Alt-5"},
      {'h', kCtrl, "Ctrl-H"}, {'i', kAlt, "Alt-I"},   {'j', kCtrl, "Ctrl-J"},
      {'k', kAlt, "Alt-K"},   {'m', kCtrl, "Ctrl-M"}, {'n', kAlt, "Alt-N"},
      {'t', kCtrl, "Ctrl-T"}, {'v', kAlt, "Alt-V"},   {'w', kCtrl, "Ctrl-W"},
      {'y', kAlt, "Alt-Y"},
  };
  // Only the entry under test holds a command in each round. The same literal is bound every time,
  // so a pendingKey left from the last round would compare equal; that is why it is set to null
  // first.
  for (const auto& c : cases) {
    const int k = findKey(c.name);
    ASSERT_GE(k, 0) << c.name;
    sh->keyText[k] = "print \"bound\"";
    sh->pendingKey = nullptr;
    EXPECT_FALSE(KeyPressEvent(c.key, c.state)) << c.name;
    // Compares addresses, not text: pendingKey must point at the table's own entry.
    EXPECT_EQ(sh->pendingKey, sh->keyText[k]) << c.name;
    sh->keyText[k] = "";
  }
  // Plain digits and letters have entries of their own (12 to 47).
  sh->keyText[12 + 7] = "print 7";
  // Digits start at 12 and letters at 22, so '7' is entry 19 and 'w' is 22 + 22 = 44.
  sh->keyText[22 + 'w' - 'a'] = "print w";
  EXPECT_FALSE(KeyPressEvent('7', kNone));
  EXPECT_STREQ(sh->pendingKey, "print 7");
  EXPECT_FALSE(KeyPressEvent('w', kNone));
  EXPECT_STREQ(sh->pendingKey, "print w");
}

TEST_F(KeyMapTest, UnboundAndOutsideTheTableLeaveThePendingKey) {
  // A marker text rather than null, so that a key which clears the pending command is caught as
  // well as one which replaces it.
  sh->pendingKey = "before";
  // Unbound; Ctrl and Alt together lie past the table's 144 entries.
  const struct {
    int key;
    unsigned state;
  } cases[] = {{'3', kCtrl}, {'y', kCtrl | kAlt}, {'9', kCtrl | kAlt}, {'h', kNone}};
  for (const auto& c : cases) {
    EXPECT_FALSE(KeyPressEvent(c.key, c.state)) << char(c.key) << c.state;
    EXPECT_STREQ(sh->pendingKey, "before") << char(c.key) << c.state;
  }
  // Ctrl+G is bound by default but g is not a free letter.
  ASSERT_NE(sh->keyText[findKey("Ctrl-G")][0], 0);
  // The entry is known to hold a command here, so an unchanged pendingKey shows that the key never
  // looked it up.
  EXPECT_FALSE(KeyPressEvent('g', kCtrl));
  EXPECT_STREQ(sh->pendingKey, "before");
}

TEST_F(KeyMapTest, EditingKeysReachTheGraphicsObjects) {
  // The colour steps below start at 1 and the background goes from 2 to 3, so index 3 must exist
  // in the palette.
  ASSERT_GT(nkr, 3);
  S_VAGROB* g = exprvalues::newVariable<S_VAGROB>("g", WD_GROB);
  // The object carries GROB_EDITED and vxGrobEdit is on, so the keys act on it: Alt+E moves the
  // wire colour from 1 to 2, Ctrl+Q the solid colour from 1 to 0.
  g->display[0] = GROB_WIRE | GROB_SOLID | GROB_EDITED;
  g->krwire = 1;
  g->krsolid = 1;
  vxGrobEdit = 1;
  EXPECT_TRUE(KeyPressEvent('e', kAlt));
  EXPECT_EQ(g->krwire, 2);
  EXPECT_TRUE(KeyPressEvent('q', kCtrl));
  EXPECT_EQ(g->krsolid, 0);
  // With no triangles, Ctrl+X takes the object from wire to dots.
  g->ntr = 0;
  g->display[0] = GROB_WIRE | GROB_EDITED;
  EXPECT_TRUE(KeyPressEvent('x', kCtrl));
  EXPECT_EQ(g->display[0] & 0x4929u, static_cast<unsigned>(GROB_DOTS));
  // Nothing edited: Ctrl+E steps the background.
  vxGrobEdit = 0;
  sh->ext->backgroundIndex = 2;
  EXPECT_TRUE(KeyPressEvent('e', kCtrl));
  EXPECT_EQ(sh->ext->backgroundIndex, 3);
}

TEST_F(KeyMapTest, CtrlZUndoesAndCtrlRRedoes) {
  sh->ext->backgroundIndex = 3;
  // Records the background while it is 3. The change to 7 comes afterwards, so undo has 3 to
  // return to and redo has 7.
  ASSERT_EQ(Undo(cm_background, 1), 1);
  sh->ext->backgroundIndex = 7;
  EXPECT_FALSE(KeyPressEvent('z', kCtrl));
  EXPECT_EQ(sh->ext->backgroundIndex, 3);
  EXPECT_FALSE(KeyPressEvent('r', kCtrl));
  EXPECT_EQ(sh->ext->backgroundIndex, 7);
  // Without Ctrl neither key does anything.
  EXPECT_FALSE(KeyPressEvent('z', kNone));
  // An undo here would have brought back 3.
  EXPECT_EQ(sh->ext->backgroundIndex, 7);
}

TEST_F(KeyMapTest, SwitchesAndTheirRedrawAnswers) {
  // Either modifier toggles the fog, so the two presses also leave the global as it was found.
  const int fog = vxFog;
  EXPECT_TRUE(KeyPressEvent('d', kCtrl));
  EXPECT_EQ(vxFog, !fog);
  EXPECT_TRUE(KeyPressEvent('d', kAlt));
  EXPECT_EQ(vxFog, fog);

  EXPECT_FALSE(KeyPressEvent('c', kAlt));
  EXPECT_EQ(vxAltConnect, 1);

  EXPECT_FALSE(KeyPressEvent('@', kCtrl));
  EXPECT_EQ(sh->rocking, 1);
  EXPECT_EQ(sh->ext->stackPlayOn, 1);
  EXPECT_EQ(sh->ext->rockRestart, 1);

  // The key is a single backslash. It raises both interrupt flags, which TearDown clears again.
  EXPECT_FALSE(KeyPressEvent('\\', kCtrl));
  EXPECT_EQ(sh->interruptRequest, 1);
  EXPECT_EQ(sh->userInterrupt, 1);

  // No desktop GUI is ready: side-by-side stereo answers false, and with
  // the window closed neither stereo switch changes anything.
  EXPECT_FALSE(KeyPressEvent('s', kCtrl));
  EXPECT_FALSE(KeyPressEvent('s', kAlt));
  EXPECT_FALSE(KeyPressEvent('f', kCtrl));
}

TEST_F(KeyMapTest, OtherKeysDoNothing) {
  S_VAPREF* ruler = pref("GRAPHICS.rulerStyle");
  ASSERT_NE(ruler, nullptr);
  // With atoms on display, a Ctrl+A wrongly taken from 'A' would select them and show up in
  // inGraph().
  run("display wire\n");
  const struct {
    int key;
    unsigned state;
  } cases[] = {{'g', kCtrl}, {'A', kCtrl}, {'B', kCtrl}, {',', kNone}, {'b', kNone},
               {'d', kNone}, {'p', kAlt},  {'@', kNone}, {'\\', kAlt}, {'c', kNone},
               {'s', kNone}, {'u', kAlt},  {' ', kCtrl}, {0, kNone},   {255, kCtrl}};
  const int fog = vxFog;
  // The state is checked after every press, so a failure names the key that caused it and a later
  // toggle cannot hide it.
  for (const auto& c : cases) {
    EXPECT_FALSE(KeyPressEvent(c.key, c.state)) << c.key << " " << c.state;
    EXPECT_EQ(ruler->current, 0) << c.key;
    EXPECT_EQ(vxFog, fog) << c.key;
    EXPECT_EQ(vxAltConnect, 0) << c.key;
    EXPECT_EQ(sh->rocking, 0) << c.key;
    EXPECT_EQ(sh->interruptRequest, 0) << c.key;
    EXPECT_EQ(sh->pendingKey, nullptr) << c.key;
    EXPECT_EQ(inGraph(), 0) << c.key;
  }
}

}  // namespace keymap_test
