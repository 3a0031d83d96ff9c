// The mouse bindings of the built-in colour text through the binding
// lookup (no objects, so nothing is hit), the window zones, the tool-mode
// rule, double clicks, the pointer query of the drag loops and the release
// rules of the press handler, with a scripted pointer in place of X.
#include "graphics/render/cursors.h"
#include "graphics/render/mousebind.h"

#include <gtest/gtest.h>

#include <X11/X.h>

#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/graphics_services.h"
#include "tests/engine/testshell.h"

namespace mousebind_test {

struct Sample {
  int x, y;
  unsigned mask;
  bool ok;
};
std::vector<Sample> samples;
size_t nextSample = 0;
int queries = 0;

// Answers the samples in order, then "no button held".
int scripted(int* x, int* y, unsigned* mask) {
  queries++;
  if (nextSample >= samples.size()) {
    *mask = 0;
    return 1;
  }
  const Sample& s = samples[nextSample++];
  if (!s.ok) return 0;
  *x = s.x;
  *y = s.y;
  *mask = s.mask;
  return 1;
}

double clockNow = 0;
double fakeClock() { return clockNow; }

class MouseBindTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    krFirstRead = 1;
    ASSERT_EQ(rd_krcd(0), 1);
    testshell::drain(out);
    GF_WINDOW* w = sh->ext->currentWindow;
    w->width = 400;
    w->height = 300;
    samples.clear();
    nextSample = 0;
    queries = 0;
    gfSetPointerSource(scripted);
    dstb_zoneMask = 0;
  }
  void TearDown() override {
    gfSetPointerSource(nullptr);
    gfSetClickClock(nullptr);
    nkr = 0;
    ShellOutputTest::TearDown();
  }
  void setMode(int index) {
    int type = 0;
    auto* p = static_cast<S_VAPREF*>(fnimnaValue("GRAPHICS.mode", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    p->current = index;
  }
};

TEST_F(MouseBindTest, BuiltInBindingsByButtonAndState) {
  struct Case {
    int button;
    unsigned state;
    int x, y;  // window position (the window is 400 x 300)
    int doubleClick, release;
    int action, complement;
  } cases[] = {
      {1, 0, 200, 150, 0, 0, 0, 0},                           // (Shift)-Left: rotation
      {1, ShiftMask, 200, 150, 0, 0, 0, 1},                   // its Shift variant
      {2, 0, 200, 150, 0, 0, 1, 0},                           // (Shift)-Mid: translation
      {2, ShiftMask, 200, 150, 0, 0, 1, 1},
      {1, ControlMask, 200, 150, 0, 0, 1, 0},                 // (Shift)-Ctrl-Left
      {1, ControlMask | ShiftMask, 200, 150, 0, 0, 1, 1},
      {3, 0, 200, 150, 0, 0, 11, 0},                          // (Shift)-Right: rectangle
      {3, ShiftMask, 200, 150, 0, 0, 11, 1},
      {3, ControlMask, 200, 150, 0, 0, 12, 0},                // (Shift)-Ctrl-Right: lasso
      {3, ControlMask | ShiftMask, 200, 150, 0, 0, 12, 1},
      {1, 0, 200, 10, 0, 0, 6, 0},                            // Top5-Left: z rotation
      {1, 0, 200, 295, 0, 0, 1, 0},                           // Bottom5-Left: translation
      {1, 0, 10, 150, 0, 0, 7, 0},                            // Lmarg8-Left: zoom
      {1, 0, 395, 60, 0, 0, 8, 0},                            // Rtop-Left: rear plane
      {1, 0, 395, 150, 0, 0, 10, 0},                          // Rmid-Left: slab
      {1, 0, 395, 240, 0, 0, 9, 0},                           // Rbot-Left: front plane
      {1, 0, 10, 10, 0, 0, 0, 0},                             // a corner is no zone
      {1, Mod1Mask, 200, 150, 0, 0, 0, 0},                    // Alt alone: plain left
      {1, 0, 200, 150, 1, 0, 0, 0},                           // a double click without hit
      {3, 0, 200, 150, 0, 1, 11, 0},                          // a right release
      {4, 0, 200, 150, 0, 0, -2, -1},                         // unknown button
  };
  for (const Case& c : cases) {
    int complement = -1, ctrl = -1;
    int action = dstbFromEvent(c.button, c.state, c.x, c.y, &complement, &ctrl, c.doubleClick,
                               c.release);
    EXPECT_EQ(action, c.action) << c.button << " " << c.state << " at " << c.x << "," << c.y;
    EXPECT_EQ(complement, c.complement) << c.button << " " << c.state << " at " << c.x << "," << c.y;
  }
}

TEST_F(MouseBindTest, BindingsThatNeedAHitInTheTable) {
  // The At variants: the lookup adds 0x080 only when something is hit and
  // the entry with it differs; the table itself holds them.
  struct Case {
    int index;
    int action, complement;
  } cases[] = {
      {8192 + 0x88, 2, 0},   // (Ctrl)-Shift-Right-At: atom label
      {8192 + 0x98, 2, 1},   // its Ctrl variant
      {0x0c0, 3, 0},         // (Ctrl)-Dbl-Left-At: residue label
      {0x0d0, 3, 1},
      {0x090, 4, 0},         // (Shift)-Ctrl-Left-At: torsions
      {0x0e0, 13, 0},        // (Shift)-Alt-Left-Dbl-At: connect
      {0x0e8, 13, 1},
      {8192 + 0x0d8, 14, 0}, // Shift-Ctrl-Dbl-Right-At: pick atom
      {4096 + 0x090, 15, 0}, // Ctrl-Mid-At: drag atom
      {8192 + 0x180, 18, 0}, // Right-At-Release
  };
  for (const Case& c : cases) {
    const int entry = static_cast<unsigned char>(dstbtr[c.index]);
    EXPECT_EQ(entry / 2, c.action) << std::hex << c.index;
    EXPECT_EQ(entry & 1, c.complement) << std::hex << c.index;
  }
}

TEST_F(MouseBindTest, ZonesOfTheWindow) {
  struct Case {
    int x, y, zone;
  } cases[] = {
      {200, 295, 5},    // bottom band at fx = 0.5
      {20, 295, 0},     // fx = 0.05: no zone
      {380, 150, 0x407},
      {380, 120, 0x207},  // fy = 0.4 exactly, in single precision
      {380, 180, 0x807},  // fy = 0.6 exactly
      {200, 10, 4},
      {10, 150, 6},
      {200, 150, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dstbZone(c.x, c.y, 400, 300), c.zone) << c.x << "," << c.y;
  int complement = 0, ctrl = 0;
  dstbFromEvent(1, 0, 380, 120, &complement, &ctrl, 0, 0);
  EXPECT_EQ(dstb_zoneMask, 0x207);
}

TEST_F(MouseBindTest, ToolModeTakesThePlainLeftButton) {
  setMode(14);  // PickAtom
  int complement = -1, ctrl = -1;
  EXPECT_EQ(dstbFromEvent(1, 0, 200, 150, &complement, &ctrl, 0, 0), 14);
  EXPECT_EQ(complement, 0);
  EXPECT_EQ(dstbFromEvent(1, ShiftMask, 200, 150, &complement, &ctrl, 0, 0), 14);
  EXPECT_EQ(complement, 1);
  EXPECT_EQ(ctrl, 0);
  // Ctrl drops out of the state and the table decides: plain left.
  EXPECT_EQ(dstbFromEvent(1, ControlMask, 200, 150, &complement, &ctrl, 0, 0), 0);
  // Double clicks and releases use the table too; other buttons as ever.
  EXPECT_EQ(dstbFromEvent(1, 0, 200, 150, &complement, &ctrl, 1, 0), 0);
  EXPECT_EQ(dstbFromEvent(2, 0, 200, 150, &complement, &ctrl, 0, 0), 1);

  // Rectangle mode: a plain left press gives 11 and leaves the outputs.
  setMode(11);
  complement = ctrl = 7;
  EXPECT_EQ(dstbFromEvent(1, 0, 200, 150, &complement, &ctrl, 0, 0), 11);
  EXPECT_EQ(complement, 7);
  EXPECT_EQ(ctrl, 7);
}

TEST_F(MouseBindTest, DoubleClickIsStrictlyUnderAFifthOfASecond) {
  gfSetClickClock(fakeClock);
  struct Case {
    double release, press;
    bool doubleClick;
  } cases[] = {{10, 10.1, true}, {0, 0.2, false}, {0, 0.19, true}, {5, 7, false}};
  for (const Case& c : cases) {
    clockNow = c.release;
    EXPECT_FALSE(DoubleClick(1));
    clockNow = c.press;
    EXPECT_EQ(DoubleClick(0), c.doubleClick) << c.release << " " << c.press;
  }
}

TEST_F(MouseBindTest, PointerQueryOfTheDragLoops) {
  struct Case {
    Sample s;
    int mode;
    int zoneMask;
    int action, complement;
  } cases[] = {
      {{5, 6, Button1Mask, true}, 0, 0, 0, 0},
      {{5, 6, Button1Mask | ShiftMask, true}, 0, 0, 0, 1},
      {{5, 6, Button1Mask | ControlMask, true}, 0, 0, 1, 0},
      {{5, 6, Button2Mask, true}, 0, 0, 1, 0},
      {{5, 6, Button3Mask | ControlMask, true}, 0, 0, 12, 0},
      {{5, 6, Button1Mask, true}, 0, 6, 7, 0},       // the zone of the press counts
      {{5, 6, Button1Mask | ShiftMask, true}, 14, 0, 14, 1},  // tool mode, Shift
      {{5, 6, Button1Mask | ControlMask, true}, 14, 0, 0, 0}, // Ctrl: the table without it
      {{5, 6, 0, true}, 0, 0, -2, 0},                 // no button
      {{5, 6, Button1Mask, false}, 0, 0, -1, 0},      // no pointer
  };
  for (const Case& c : cases) {
    samples = {c.s};
    nextSample = 0;
    setMode(c.mode);
    dstb_zoneMask = c.zoneMask;
    int x = 0, y = 0, complement = 0;
    EXPECT_EQ(vkQueryPointer(&x, &y, &complement), c.action) << c.s.mask << " mode " << c.mode;
    if (c.action >= 0) {
      EXPECT_EQ(complement, c.complement) << c.s.mask << " mode " << c.mode;
      EXPECT_EQ(x, 5);
      EXPECT_EQ(y, 6);
    }
  }
}

TEST_F(MouseBindTest, RightReleaseWithoutMotionForgetsThePick) {
  // A right press starts the rectangle; with no button held the loop ends
  // at once and a box under 2 pixels selects nothing.
  EXPECT_FALSE(ButtonPressEvent(3, 0, 100, 100, 0, 0));
  EXPECT_EQ(sh->ext->lastAction, 11);
  EXPECT_EQ(queries, 1);
  // Released within 2 pixels: action 18.
  EXPECT_FALSE(ButtonPressEvent(3, 0, 102, 98, 0, 1));
  EXPECT_EQ(sh->ext->lastAction, 18);
  // Released further away: a plain release that keeps its code.
  EXPECT_FALSE(ButtonPressEvent(3, 0, 100, 100, 0, 0));
  EXPECT_FALSE(ButtonPressEvent(3, 0, 103, 100, 0, 1));
  EXPECT_EQ(sh->ext->lastAction, 11);
  EXPECT_EQ(sh->ext->restartClock, 1);
}

TEST_F(MouseBindTest, MotionShowsTheCursorOfALeftPress) {
  MouseMoveEvent(200, 10);  // top band: z rotation
  EXPECT_EQ(currentGfCursor, 6);
  MouseMoveEvent(10, 150);  // left margin: zoom
  EXPECT_EQ(currentGfCursor, 7);
  MouseMoveEvent(200, 150);
  EXPECT_EQ(currentGfCursor, 0);
  // In a tool mode the cursor stays.
  setMode(14);
  MouseMoveEvent(200, 10);
  EXPECT_EQ(currentGfCursor, 0);
}

TEST_F(MouseBindTest, CustomActionOnlyChangesTheCursor) {
  // No binding yields 17 in the built-in text: bind it through the table.
  dstbtr[0x020] = 2 * 17;
  samples.clear();
  EXPECT_FALSE(ButtonPressEvent(1, Mod1Mask, 200, 150, 0, 0));
  EXPECT_EQ(sh->ext->lastAction, 17);
  EXPECT_EQ(queries, 0);  // no drag loop ran
  EXPECT_EQ(currentGfCursor, 0);  // back to the cursor of GRAPHICS.mode
}

}  // namespace mousebind_test
