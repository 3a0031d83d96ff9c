// The binding lookup, the pointer query, double clicks, motion and the
// press handler with its actions and drag loops.
#include "graphics/render/mousebind.h"

#include <X11/Xlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // fnimnaValue
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/cursors.h"
#include "graphics/render/bgimages.h"
#include "graphics/display/center.h"  // centerStatic
#include "graphics/render/connect.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/graphics_services.h"
#include "graphics/render/labeltoggle.h"
#include "graphics/render/menu.h"
#include "graphics/display/paircmd.h"  // vkDragPairDist
#include "graphics/display/pairpick.h"
#include "graphics/render/pick.h"
#include "graphics/render/rotate.h"
#include "graphics/render/selbox.h"
#include "graphics/slides/slideshow.h"  // slideshow_display_next

// Turns mouse events into action codes and runs drags as polling loops. ButtonPressEvent gets the
// code from dstbFromEvent, which weighs overlay images, tool mode, window zone, modifiers and the
// object under the pointer and leaves its picks in sh->ext; after an undo entry, runAction does
// the work. A drag stays inside that call: its loop asks vkQueryPointer for the code again and
// again and ends when it changes. dstb_zoneMask carries the zone and hit bits of the press into
// those queries. Window y counts from the top, while picking and selecting count from the bottom,
// hence the many height - y.
int dstb_zoneMask = 0;

namespace {

const int kBindGraphSlot = 6;  // as_graph

// While this is set, gfQueryPointer takes position and button mask from it instead of the X
// server; null goes back to X. clickClock does the same for the time used by DoubleClick.
int (*pointerSource)(int*, int*, unsigned*) = nullptr;
double (*clickClock)() = nullptr;
// Far in the past, so that the first press does not count as a double click.
double lastRelease = -1e30;

// Press memory: the pressed button (-1 none) and where it went down.
int pressButton = -1;
int pressX = 0, pressY = 0;

double clickNow() {
  if (clickClock) return clickClock();
  timeval tv;
  gettimeofday(&tv, nullptr);
  return tv.tv_sec + tv.tv_usec * 1e-6;
}

GF_WINDOW* bindWindow() { return sh && sh->ext ? sh->ext->currentWindow : nullptr; }
int windowHeight() {
  GF_WINDOW* w = bindWindow();
  return w ? w->height : 0;
}
int windowWidth() {
  GF_WINDOW* w = bindWindow();
  return w ? w->width : 0;
}

int graphicsMode() { return settingChoice("GRAPHICS.mode", 0); }

// The binding byte at an index of the table: action code x 2 + complement.
int binding(int index) {
  // An index outside the table gives code 127 without complement. runAction has no case for it,
  // and it ends a running drag loop.
  if (index < 0 || index >= KR_BINDINGS) return 2 * 127;
  // The cast keeps bytes above 127 from turning negative. A byte of 23 means action 11 with
  // complement 1.
  return static_cast<unsigned char>(dstbtr[index]);
}

// A polled pointer that has not moved: give the X server and the other
// processes a moment before the next query.
void bindIdle() { usleep(2000); }

// Picks the atom under the pointer, else a graphics object; both kept.
void pickAtomOrGrob(int x, int y, int* bondEnd, int grobFlags) {
  const int gy = windowHeight() - y;
  S_AT* atom = vkPickAtom(x, gy, bondEnd, 0, nullptr);
  sh->ext->pickedAtom = atom;
  sh->ext->pickedGrob = atom ? nullptr : vkPickGrob(x, gy, grobFlags);
}

bool pickedSomething() { return sh->ext->pickedAtom || sh->ext->pickedGrob; }

// Sets, clears or flips the as_graph bit of the picked atom's node at the
// selection level, then fixes the slot's levels and recompiles.
void markPicked(bool toggle) {
  // The caller must have checked pickedAtom. Without toggle the bit goes on the atom itself at
  // every level. With toggle, levels 0 to 2 climb through re, ml and ob, and a missing link leaves
  // the mask at the atom.
  S_AT* a = sh->ext->pickedAtom;
  const int level = settingChoice("GRAPHICS.selectionLevel", 3);
  uint32_t* mask = &a->selMask;
  if (toggle) {
    if (level == 0 && a->re && a->re->ml && a->re->ml->ob) mask = &a->re->ml->ob->selMask;
    if (level == 1 && a->re && a->re->ml) mask = &a->re->ml->selMask;
    if (level == 2 && a->re) mask = &a->re->selMask;
  }
  const uint32_t bit = slotBit(kBindGraphSlot);
  if (toggle)
    *mask ^= bit;
  else
    *mask |= bit;
  // The stored slot level is one above the setting, so level 2 gives 3, and from 4 upwards it is
  // LEVEL_ATOM.
  sh->slotLevel[kBindGraphSlot] = toggle ? (level >= 4 ? LEVEL_ATOM : level + 1) : LEVEL_ATOM;
  a_ascend(kBindGraphSlot);
  a_propagate(sh->slotLevel[kBindGraphSlot], kBindGraphSlot);
  compileLists(0xf7fff, 0);
}

// The visible overlay slot (logo, slide buttons) whose rectangle holds
// the window point (x, gy), y from the bottom and bounds included; -1.
int overlayAt(int x, int gy) {
  // Where rectangles overlap, the lowest slot wins. Disabled slots are found too; the caller tells
  // them apart.
  for (int k = 0; k < GF_IMAGE_SLOTS; k++) {
    const GF_IMAGE_SLOT& slot = sh->ext->images[k];
    if (!slot.isVisible()) continue;
    const GF_RECT r = imageRectInWindow(slot.image, overlayScale(slot));
    if (r.w > 0 && r.h > 0 && x >= r.x && x <= r.x + r.w && gy >= r.y && gy <= r.y + r.h) return k;
  }
  return -1;
}

// Slide button n: 1 and 2 step the slide show back and on (quietly, with
// the buttons' transition), 3 fits the selection of as_graph, or all,
// into the window. Button 0 is the menu's, which the host handles first.
bool slideButton(int n) {
  if (n == 1 || n == 2) {
    int type = 0;
    S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
    // The value is switched off for the call and put back after it, but only when the name really
    // holds a logical; otherwise it is left alone.
    const bool quiet = info && type == WD_LOGICAL;
    const int saved = quiet ? info->value : 0;
    if (quiet) info->value = 0;
    slideshow_display_next(nullptr, n == 1 ? -1 : 1, "move=1500;blend=1500");
    if (quiet) info->value = saved;
    return false;
  }
  if (n == 3) {
    centerStatic(n_slat(4, kBindGraphSlot) > 0 ? kBindGraphSlot : 0, 0, 1.0);
    return true;
  }
  return false;
}

// Actions with nothing of their own to act on follow the zone.
int zoneFallback(int code, int complement, int x, int y) {
  // The whole mask is compared, so with the hit bit 0x80 set these two tests fail and the press
  // ends up rotating. The edge with low bits 7 is tested by bits and still matches then.
  if (dstb_zoneMask == 6) return doZoom(code, code, complement, x, y, x, y);
  if (dstb_zoneMask == 4) return doZRot(code, complement, x, y, x, y);
  if ((dstb_zoneMask & 7) == 7) {
    const int plane = (dstb_zoneMask & 0x800) ? 9 : (dstb_zoneMask & 0x400) ? 10 : 8;
    return doClippingPlane(code, plane, complement, x, y, x, y);
  }
  return doRotateXY(code, complement, x, y, x, y);
}

// Runs one step per polled position while the binding stays code; the
// step sees the complement flag of the current binding.
template <class Step>
void dragLoop(int code, int x, int y, Step step) {
  int px = x, py = y;
  for (;;) {
    int cx = x, cy = y, comp = 0;
    // Any other answer ends the drag: -2 when no button is down, -1 when the query fails, or
    // another code because a modifier changed.
    if (vkQueryPointer(&cx, &cy, &comp) != code) break;
    if (cx == px && cy == py) {
      bindIdle();
      continue;
    }
    // The loop does not move px and py on; the step gets their addresses and has to do it, or the
    // same motion would be handed over again on the next turn.
    step(&cx, &cy, &px, &py, comp);
  }
}

bool rectangleSelection(int complement, int x, int y) {
  const int ax = x, ay = y;
  int lx = x, ly = y, comp = complement;
  for (;;) {
    int cx = lx, cy = ly, c = 0;
    if (vkQueryPointer(&cx, &cy, &c) != 11) break;
    // The complement of the last poll that still answered 11 decides, so the modifier can be
    // changed during the drag. The poll that ends the loop is not used.
    comp = c;
    if (cx == lx && cy == ly) {
      bindIdle();
      continue;
    }
    const int h = windowHeight();
    vkReshapeSelBox(ax, h - ay, cx, h - cy, lx, h - ly, h, windowWidth());
    lx = cx, ly = cy;
    // selectionRect keeps y from the top as the pointer gives it, unlike the flipped values passed
    // to vkReshapeSelBox.
    int* r = sh->ext->selectionRect;
    r[0] = ax, r[1] = ay, r[2] = lx, r[3] = ly;
  }
  // Less than 2 pixels of total travel counts as a click, and the selection stays as it was.
  if (std::abs(ax - lx) + std::abs(ay - ly) < 2) return false;
  const int h = windowHeight();
  selectByLasso(ax, h - ay, lx, h - ly, 0, nullptr, comp);
  return true;
}

bool lassoSelection(int complement, int x, int y) {
  const int h = windowHeight();
  // Both numbers count ints, not points: each point takes two, so the first block holds 64 points.
  int capacity = 128, n = 0;
  // A failed allocation has reported and set sh->noMemory; the loop goes
  // on without storing points.
  int* poly = NNEW(int, capacity);
  int minX = x, maxX = x, minY = h - y, maxY = h - y;
  bool full = false;  // a failed growth: the points stored so far stay
  auto add = [&](int px, int py) {
    if (!poly || full) return;
    if (n >= 4) {
      // Collinear with the last two points: the new one replaces the last.
      const long long ax = poly[n - 2] - poly[n - 4], ay = poly[n - 1] - poly[n - 3];
      const long long bx = px - poly[n - 2], by = py - poly[n - 1];
      // A zero cross product means that the last segment and the new one are parallel: after (0,0)
      // and (2,1), the point (4,2) gives 2 * 1 == 1 * 2 and replaces (2,1). Straight strokes thus
      // take no extra room. The long long operands keep the products from overflowing int.
      if (ax * by == ay * bx) {
        poly[n - 2] = px, poly[n - 1] = py;
        return;
      }
    }
    if (n + 2 > capacity) {
      int* grown = static_cast<int*>(
          vkRealloc(poly, sizeof(int), 2LL * capacity, "poly", "int", __FILE__, __LINE__));
      if (!grown) {
        full = true;
        return;
      }
      poly = grown;
      capacity *= 2;
    }
    poly[n++] = px;
    poly[n++] = py;
  };
  add(x, h - y);
  int lx = x, ly = y, comp = complement;
  for (;;) {
    int cx = lx, cy = ly, c = 0;
    if (vkQueryPointer(&cx, &cy, &c) != 12) break;
    comp = c;
    // The distance is taken from the last accepted position, not the last poll, so slow motion
    // adds up and is not lost.
    if (std::abs(cx - lx) + std::abs(cy - ly) < 2) {
      bindIdle();
      continue;
    }
    vkReshapeLasso(x, h - y, cx, h - cy, lx, h - ly, h, windowWidth());
    lx = cx, ly = cy;
    add(cx, h - cy);
    // The bounds follow each accepted position even when points can no longer be stored. Without a
    // polygon, selectByLasso gets 0 points and this box, just as rectangleSelection calls it.
    if (cx < minX) minX = cx;
    if (cx > maxX) maxX = cx;
    if (h - cy < minY) minY = h - cy;
    if (h - cy > maxY) maxY = h - cy;
  }
  selectByLasso(minX, minY, maxX, maxY, poly ? n : 0, poly, comp);
  free(poly);
  return true;
}

// The action of a press (or of a release turned into one).
bool runAction(int e, int complement, int x, int y, int doubleClick) {
  GF_WINDOW* w = bindWindow();
  const int height = w ? w->height : 0, width = w ? w->width : 0;
  const bool easy = settingOn("l_easyRotate");
  switch (e) {
    case 0: {
      if (graphicsMode() != 0) gfDefineCursor(26);
      const int handle = vkPickBox(x, height - y);
      // Stored one higher, so that the 0 written after the drag can stand for no box.
      sh->ext->activeBox = handle + 1;
      connectedDragStart();
      dragLoop(0, x, y, [](int* cx, int* cy, int* px, int* py, int comp) {
        vkRotateXY(cx, cy, px, py, comp);
      });
      connectedDragEnd();
      sh->ext->activeBox = 0;
      return easy;
    }
    case 1: {
      S_VAPTAY* sets = nullptr;
      int item = -1;
      // With the setting off, pair stays -1 and the press moves the scene through vkPaneXY instead
      // of a label.
      const int pair = settingOn("GRAPHICS.distanceLabelDrag") ? vkPickPairDist(2, x, height - y, &sets, &item) : -1;
      if (pair >= 0 && sets && item >= 0 && item < sets->size) {
        // Drag the pair's label: each step's model-space motion moves it.
        VekPairDist* set = static_cast<VekPairDist*>(sets->pt[item]);
        dragLoop(1, x, y, [set, pair](int* cx, int* cy, int* px, int* py, int) {
          double d[3] = {0, 0, 0};
          genDrag(d, 1, cx, cy, px, py, 0);
          vkDragPairDist(set, pair, 2, d);
          compileLists(0x1000, 0);
          vkRedraw(1);
        });
        return easy;
      }
      connectedDragStart();
      dragLoop(1, x, y, [height, width](int* cx, int* cy, int* px, int* py, int comp) {
        vkPaneXY(cx, cy, px, py, height, width, comp);
      });
      connectedDragEnd();
      return easy;
    }
    case 2:
    case 3:
      // The picks were made by dstbFromEvent before this call; with nothing under the pointer the
      // press acts on the zone instead.
      if (pickedSomething()) return vkRightClick(e, complement, 0) != 0;
      return zoneFallback(e, complement, x, y) != 0;
    case 4:
      return zoneFallback(e, complement, x, y) != 0;
    case 5:
      // Unlike dragLoop this loop does not wait for motion. It calls vkCtlRotateXY on every turn,
      // with the previous position equal to the current one, for as long as the code stays 5.
      for (;;) {
        int cx = x, cy = y, comp = 0;
        if (vkQueryPointer(&cx, &cy, &comp) != 5) break;
        int px = cx, py = cy;
        vkCtlRotateXY(&cx, &cy, &px, &py, height, width, comp);
      }
      return easy;
    case 6:
      return doZRot(6, complement, x, y, x, y) != 0;
    case 7:
      return doZoom(7, 7, complement, x, y, x, y) != 0;
    case 8:
    case 9:
    case 10: {
      int shown = e, py = y;
      for (;;) {
        int cx = x, cy = y, comp = 0;
        const int code = vkQueryPointer(&cx, &cy, &comp);
        // Codes 8 to 10 share one loop, so changing modifiers can switch between them without
        // ending the drag, and the cursor follows. Only vertical motion counts.
        if (code < 8 || code > 10) break;
        if (code != shown) gfDefineCursor(shown = code);
        if (cy == py) {
          bindIdle();
          continue;
        }
        // Code 8 passes 0 and 1, code 9 passes 1 and 0, and code 10 passes 1 for both.
        vkZoomX(&cy, &py, code != 8, code != 9);
      }
      return easy;
    }
    case 11:
      return rectangleSelection(complement, x, y);
    case 12:
      return lassoSelection(complement, x, y);
    case 13:
      if (pickedSomething()) return vkRightClick(13, complement, doubleClick) != 0;
      return zoneFallback(e, complement, x, y) != 0;
    case 14:
      if (sh->ext->pickedAtom) {
        markPicked(true);
        return true;
      }
      return zoneFallback(e, complement, x, y) != 0;
    case 15:
    case 25: {
      int px = x, py = y;
      if (dragBgImage(&x, &y, &px, &py)) return true;
      return zoneFallback(e, complement, x, y) != 0;
    }
    case 16:
      if (vxConnect) {
        dragLoop(16, x, y, [height](int*, int* cy, int*, int* py, int comp) {
          vkDragZ(cy, py, height, comp);
        });
      } else {
        wrou("\a");
      }
      return false;
    case 18:
      // One call drops one kind of pick: the label if there is one, otherwise the pair, otherwise
      // the atom.
      if (sh->ext->pickedLabel >= 0)
        sh->ext->pickedLabel = -1;
      else if (sh->ext->pickedPairDist >= 0)
        sh->ext->pickedPairDist = -1;
      else
        sh->ext->pickedAtom = nullptr;
      return false;
    case 19:
      if (pickedSomething()) return vkConnectObject(sh->ext->pickedAtom, sh->ext->pickedGrob) != 0;
      return zoneFallback(e, complement, x, y) != 0;
    case 20:
    case 21:
    case 22:
    case 23:
      if (sh->ext->pickedAtom) {
        // These codes set the bit instead of flipping it, so a second click on the atom keeps it
        // in as_graph.
        markPicked(false);
        return true;
      }
      return zoneFallback(e, complement, x, y) != 0;
    case 24:
      // For action 24 dstbFromEvent puts the overlay slot where the complement usually goes.
      return slideButton(complement);
    default:
      return false;
  }
}

}  // namespace

void gfSetPointerSource(int (*source)(int*, int*, unsigned*)) { pointerSource = source; }
void gfSetClickClock(double (*clock)()) { clickClock = clock; }

int gfQueryPointer(int* x, int* y, unsigned* mask) {
  if (pointerSource) return pointerSource(x, y, mask);
  GF_WINDOW* w = bindWindow();
  if (!w || !w->display || !w->window) return 0;
  Window root, child;
  int rx, ry, wx, wy;
  unsigned m;
  // XQueryPointer also returns False when the pointer is on another screen. The outputs are then
  // left untouched.
  if (!XQueryPointer(w->display, w->window, &root, &child, &rx, &ry, &wx, &wy, &m)) return 0;
  *x = wx;
  *y = wy;
  *mask = m;
  return 1;
}

int vkQueryPointer(int* x, int* y, int* complement) {
  unsigned mask = 0;
  if (!gfQueryPointer(x, y, &mask)) return -1;
  const bool shift = mask & VKShiftMask, alt = mask & VKMod1Mask;
  bool ctrl = mask & VKControlMask;
  int base;
  // With several buttons held, button 1 wins over 2, and 2 over 3. In a tool mode a plain button 1
  // yields the mode itself, with Shift as the complement.
  if (mask & VKButton1Mask) {
    const int m = graphicsMode();
    if (m != 0) {
      if (!ctrl) {
        *complement = shift;
        return m;
      }
      ctrl = false;  // a tool mode with Ctrl: the table without Ctrl
    }
    base = 0;
  } else if (mask & VKButton2Mask) {
    base = 4096;
  } else if (mask & VKButton3Mask) {
    base = 8192;
  } else {
    return -2;
  }
  // The terms occupy separate bits, the same ones dstbFromEvent sets, so a drag finds the entry of
  // its press: the middle button with Shift in zone 4 is 4096 + 8 + 4 = 4108. The double-click bit
  // is not part of the sum.
  const int entry = binding(base + (shift ? 8 : 0) + (ctrl ? 16 : 0) + (alt ? 32 : 0) + dstb_zoneMask);
  *complement = entry & 1;
  return entry / 2;
}

int dstbZone(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const float fy = static_cast<float>(y) / static_cast<float>(height);
  const float fx = static_cast<float>(x) / static_cast<float>(width);
  // The middle tests keep the corners out of the edge zones: a point at fx = 0.05, fy = 0.05
  // belongs to none and gives 0.
  const bool midX = 0.1f < fx && fx < 0.9f, midY = 0.1f < fy && fy < 0.9f;
  if (fy <= topPerc && midX) return 4;
  if (fy >= bottomPerc && midX) return 5;
  if (fx <= leftPerc && midY) return 6;
  // The right edge is split by height, y counting from the top: 0x207 above, 0x407 in the middle,
  // 0x807 below. zoneFallback turns these into planes 8, 10 and 9.
  if (fx >= rightPerc && midY) return fy >= 0.6f ? 0x807 : fy <= 0.4f ? 0x207 : 0x407;
  return 0;
}

int dstbFromEvent(int button, unsigned state, int x, int y, int* out1, int* out2, int doubleClick,
                  int release) {
  const int width = windowWidth(), height = windowHeight();
  // Images over the graphics come first: a visible overlay under the
  // pointer is its button (action 24 with the slot), or nothing while it
  // is disabled.
  const int slot = overlayAt(x, height - y);
  if (slot >= 0) {
    if (!sh->ext->images[slot].isEnabled()) return 0;
    *out1 = slot;
    return 24;
  }
  const int zone = dstbZone(x, y, width, height);
  int mask;
  switch (button) {
    // Button -1 is the hover query of MouseMoveEvent: it reads the left button's entries, but
    // nothing is picked for it.
    case -1:
    case 1: mask = 0; break;
    case 2: mask = 0x1000; break;
    case 3: mask = 0x2000; break;
    default: return -2;
  }
  const int m = graphicsMode();
  // Mode 11 is left out here so that a press in it can still reach the picks and the edge zones;
  // it is answered further down when the mask is 0.
  if ((button == 1 || button == -1) && m != 0 && m != 11 && !doubleClick && !release) {
    // Ctrl suspends the tool mode for this press. It is removed from the state so that the plain
    // entry is found, and vkQueryPointer drops it too, which keeps the two codes equal.
    if (state & VKControlMask) {
      state &= ~static_cast<unsigned>(VKControlMask);
    } else {
      *out1 = (state & VKShiftMask) ? 1 : 0;
      *out2 = 0;
      if (button == 1) {
        switch (m) {
          case 2: case 3: case 4: case 13: case 14: case 15:
          case 20: case 21: case 22: case 23: case 25: {
            int bondEnd = 0;
            pickAtomOrGrob(x, y, m == 4 ? &bondEnd : nullptr, 0);
            // In mode 4 the first output carries the bond end and no longer the Shift flag.
            if (m == 4) *out1 = bondEnd;
            break;
          }
          case 17:
            sh->ext->pickedAtom = vkPickLigandAtom(x, height - y);
            break;
          default:
            break;
        }
      }
      dstb_zoneMask = zone & 0xe87;
      return m;
    }
  }
  if (doubleClick) mask |= 0x40;
  if (release) mask |= 0x100;
  if (state & VKShiftMask) mask |= 0x8;
  if (state & VKControlMask) mask |= 0x10;
  if (state & VKMod1Mask) mask |= 0x20;
  mask |= zone;
  // Targets are tried in turn: atom, graphics object, label, pair. Each is tried only when those
  // before it missed, so at most one is recorded.
  sh->ext->pickedLabel = -1;
  sh->ext->pickedPairDist = -1;
  if (button != -1) {
    const int gy = height - y;
    S_AT* atom = vkPickAtom(x, gy, nullptr, 0, nullptr);
    sh->ext->pickedAtom = atom;
    sh->ext->pickedGrob = nullptr;
    bool hit = atom != nullptr;
    if (!hit) {
      sh->ext->pickedGrob = vkPickGrob(x, gy, (mask & ~0x100) == 0 ? 0x800 : 0);
      hit = sh->ext->pickedGrob != nullptr;
    }
    if (!hit) {
      sh->ext->pickedLabel = vkPickLabel(x, gy);
      hit = sh->ext->pickedLabel >= 0;
    }
    if (!hit) {
      S_VAPTAY* sets = nullptr;
      int item = -1;
      sh->ext->pickedPairDist = vkPickPairDist(3, x, gy, &sets, &item);
      hit = sh->ext->pickedPairDist >= 0;
    }
    // The hit bit is added only where the table binds something else to it. Otherwise the mask
    // stays as for empty space, which the test for mode 11 below and the exact comparisons in
    // zoneFallback depend on.
    if (hit && binding(mask | 0x80) != binding(mask)) mask |= 0x80;
  }
  if (mask == 0 && m == 11) return 11;
  // Keeps the zone bits and the hit bit. Button and modifiers are dropped because vkQueryPointer
  // reads them afresh at each poll and adds them again.
  dstb_zoneMask = mask & 0xe87;
  const int entry = binding(mask);
  if (settingOn("l_bug"))
    wrou("%sbutton pressed, dstbFromEvent=%d complement=%d  [mask=0x%03x]\n",
         button == 2 ? "middle" : button == 3 ? "right" : "left", entry / 2, entry & 1, mask);
  *out1 = entry & 1;
  return entry / 2;
}

bool DoubleClick(int release) {
  const double t = clickNow();
  if (release) {
    lastRelease = t;
    return false;
  }
  // The time runs from the last release to this press, so releases must be reported too. After a
  // release at 10.0 s, a press at 10.15 counts as double and one at 10.3 does not.
  return t - lastRelease < 0.2;
}

int MouseMoveEvent(int x, int y) {
  if (!sh || !sh->ext || graphicsMode() != 0) return 1;
  int out1 = 0, out2 = 0;
  const int e = dstbFromEvent(-1, VKButton1Mask, x, y, &out1, &out2, 0, 0);
  gfDefineCursor(e < 0 ? 0 : e);
  return 1;
}

bool ButtonPressEvent(int button, unsigned state, int x, int y, int doubleClick, int release) {
  if (!sh || !sh->ext) return false;
  if (release) {
    pressButton = -1;
    std::memset(sh->ext->selectionRect, 0, sizeof sh->ext->selectionRect);
  } else if (pressButton < 0) {
    pressButton = button;
    pressX = x;
    pressY = y;
  }
  sh->ext->restartClock = 1;
  int complement = 0, ctrl = 0;
  int e = dstbFromEvent(button, state, x, y, &complement, &ctrl, doubleClick, release);
  if (e < 0) return false;
  bool plainRelease = false;
  if (release) {
    // Up to 2 pixels on each axis still count as a click. Only such a release may carry out action
    // 18; after a longer move, 18 is turned into 0 and treated as a plain release.
    const bool moved = std::abs(x - pressX) > 2 || std::abs(y - pressY) > 2;
    if ((e == 18 || (button == 3 && e == 11)) && !moved) {
      e = 18;
    } else {
      plainRelease = true;
      if (e == 18) e = 0;
    }
  }
  sh->ext->lastAction = e;
  if (plainRelease) {
    // A release with code 0 would advance a picked site label's style:
    // site labels are not kept yet.
    if (e == 0) vkPickSiteLabel(x, windowHeight() - y, nullptr);
    return false;
  }
  // While a menu is open, a press on one of its items closes it and does nothing else. A press
  // elsewhere goes on as usual.
  if (vx_menu && menuPick(vkPickLabel(x, windowHeight() - y))) return false;
  // The undo entry of what is about to change: the selection or the view
  // (in connected mode the view only when the complement moves it).
  const bool viewAction = e == 0 || e == 1 || (e >= 5 && e <= 10);
  const bool connectedView = e == 0 || e == 1 || e == 5 || e == 6 || e == 16;
  if (vxConnect && connectedView) {
    if (complement) Undo(cm_view, 1);
  } else if (e == 11 || e == 12 || e == 14) {
    // The entry has to be made before runAction, which returns only after the drag has already
    // changed the selection or the view.
    Undo(cm_select, 1);
  } else if (viewAction) {
    Undo(cm_view, 1);
  }
  if (e < 28) gfDefineCursor(e);
  bool redraw = false;
  // Code 17 has no case in runAction: its pick was already made in dstbFromEvent.
  if (e != 17 && e <= 25) redraw = runAction(e, complement, x, y, doubleClick);
  const int m = graphicsMode();
  // The drag is over by now, so the cursor goes back from the action's to that of the tool mode.
  if (m != e) gfDefineCursor(m == 11 ? 0 : m);
  return redraw;
}
