// View, Slide and Audio: the display's viewpoint as 37 numbers (of the
// window, a slide, a project file, or blended between two), the window
// size and the screen axes; new slides of the display or of the window
// layout; a new empty audio clip.
#include <cstring>

#include "engine/functions/science/fmedia.h"
#include "engine/functions/science/fnpeek.h"
#include "engine/functions/science/view_services.h"
#include "engine/projectfile/container.h"  // binopen, dirByName, binclose
#include "engine/projectfile/records.h"    // rdBinaryVar
#include "engine/shell/interp/interp_pending.h"  // getView
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"   // pageMayRead
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace fview {

// Printed through the %s of the message in wrong(), so the usage text follows the error code.
const char* const kViewHelp =
    "Syntax:\n View() => <R37_viewpoint>\n View( <slide_> ) => <R37_viewpoint>\n View( <s_file> binary ) => "
    "<R37_viewpoint>\n View( <R37_v1> <R37_v2> <r_factor> ) => <R37_interpolated_view>\n View( window ) => "
    "<R2_w_h>\n View( \"x\" | \"y\" | \"z\" ) => <R3_axis>\n";
const char* const kSlideHelp = "Syntax:\n Slide()    => <makes_slide>\n Slide(gui) => <slide_currentLayout>\n";

// The flag of real arrays that hold a viewpoint or a screen axis.
const unsigned int kViewArray = 0x1000;

int wrong() { return wrer("[1702] wrong arguments. %s", kViewHelp); }

// Copies n doubles from v into a new array and hangs it on w as the result, so callers can pass a
// local buffer. The array must have room for n numbers before memcpy runs, hence the null test
// first. viewFlag adds kViewArray to the flags already set rather than replacing them.
int numbers(S_CMWD* w, const double* v, int n, bool viewFlag) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrong();
  std::memcpy(r->pt, v, sizeof(double) * static_cast<size_t>(n));
  if (viewFlag) r->flags |= kViewArray;
  w->value = r;
  return 1;
}

// A null slides means the display itself. Active graphics are demanded in both cases, even when
// the numbers come from a slide.
int current(S_CMWD* w, const S_VAPTAY* slides) {
  if (!sh->graphicsActive) return wrer("[1698] no graphics to get View");
  double v[37] = {0};
  // A slide array without a slide gives the zero view.
  if (slides) {
    if (slides->size > 0 && slides->pt && slides->pt[0]) slideItemViewpoint(slides->pt[0], v);
  } else {
    getView(v);
  }
  return numbers(w, v, 37, true);
}

int window(S_CMWD* w) {
  if (!sh->graphicsActive) return wrer("[1699] no graphics to get View");
  int width = 0, height = 0;
  windowSize(&width, &height);
  const double v[2] = {static_cast<double>(width), static_cast<double>(height)};
  return numbers(w, v, 2, false);
}

// Picks every fourth number of the viewpoint, starting at the offset of the letter. The caller
// must pass one of x, y, z in either case.
int axis(S_CMWD* w, char c) {
  if (!sh->graphicsActive) return wrong();
  double v[37] = {0};
  getView(v);
  // Setting bit 0x20 lowers the letter: 'Y' becomes 'y', k is 1, and the axis is v[1], v[5], v[9].
  const int k = (c | 0x20) - 'x';
  const double a[3] = {v[k], v[4 + k], v[8 + k]};
  return numbers(w, a, 3, true);
}

int blend(S_CMWD* w, const S_VADBAY* a, const S_VADBAY* b, double f) {
  // 36 numbers are enough for an input, though the result has 37; the real sizes go on to
  // interpolateView.
  if (a->size < 36 || b->size < 36) return wrer("[1701] Syntax: View(<R_37_view1> <R_37_view2> <r_factor>)");
  // Only a warning, and only with l_warn on: a factor of 1.5 is still passed on and extrapolates.
  if (settingOn("l_warn") && (f < 0 || f > 1))
    wrwarn(" Warning> [174] r_factor=%.3f is out of [0,1]. Extrapolation may be inaccurate and/or immaterial\n",
           f);
  double v[37] = {0};
  if (!interpolateView(a->pt, b->pt, v, a->size, b->size, f)) return wrong();
  return numbers(w, v, 37, true);
}

// The page's read permission is tested before the file is opened. Once binopen succeeds, each way
// out must pass through binclose.
int fromFile(S_CMWD* w, const char* name) {
  if (!name || !pageMayRead(name)) return wrong();
  S_VKBNFILE f;
  std::memset(&f, 0, sizeof f);
  if (!binopen(name, 0, &f)) {
    wrou("cannot open '%s' for reading\n", name);
    return wrong();
  }
  S_VKDIRENTRY* e = dirByName(&f, "displayView");
  if (!e) {
    wrou("binary '%s' does not contain display view information\n", name);
    binclose(&f, 0);
    return wrong();
  }
  // The result is tested only for null; the numbers returned are taken from sh->savedView.
  void* read = rdBinaryVar(&f, e, nullptr, 0, nullptr);
  binclose(&f, 0);
  if (!read) return wrong();
  return numbers(w, sh->savedView, 37, false);
}

}  // namespace fview

int f_vIEW(S_CMWD* w) {
  using namespace fview;
  S_VAPTAY* slides = nullptr;
  S_VADBAY* a = nullptr;
  S_VADBAY* b = nullptr;
  S_CMWD* k = nullptr;
  const char* s = nullptr;
  double f = 0;
  if (gefuar(0, "D()")) return current(w, nullptr);
  if (gefuar(0, "D(W)", &slides)) return current(w, slides);
  // Taken before the word pattern is tried, so that a word other than window can be undone by
  // restore() and the later patterns still get their turn.
  FnArgsMark mark(w);
  if (gefuar(0, "D(c)", &k)) {
    if (k->code == cm_window) return window(w);
    mark.restore();
  }
  if (gefuar(0, "D(s)", &s)) {
    // The test of s[0] must come before strchr, which would also find the terminating zero of an
    // empty string. "xy" is refused because s[1] is not zero.
    if (s && s[0] && !s[1] && std::strchr("xyzXYZ", s[0])) return axis(w, s[0]);
    return wrong();
  }
  if (gefuar(0, "D(DDd)", &a, &b, &f)) return blend(w, a, b, f);
  if (gefuar(0, "D(sc)", &s, &k) && k->code == cm_binary) return fromFile(w, s);
  return wrong();
}

int f_sLIDE(S_CMWD* w) {
  using namespace fview;
  S_CMWD* k = nullptr;
  const bool snapshot = gefuar(0, "W()") != 0;
  // The word pattern is tried only when the empty call did not match, so k is read only after
  // gefuar has succeeded.
  if (!snapshot && !(gefuar(0, "W(c)", &k) && k->code == cm_gui)) return wrer("[3941] wrong arguments. %s", kSlideHelp);
  S_VAPTAY* p = mkbfptay(1, PT_SLIDE);
  if (!p) return wrer("[3942] unable to allocate slide");
  p->pt[0] = snapshot ? slideSnapshotItem() : slideLayoutItem();
  if (!p->pt[0]) return wrer("[3942] unable to allocate slide");
  w->value = p;
  // The result's code must name the same item type as the array made above.
  w->code = PT_SLIDE;
  return 1;
}

int f_aUDIO(S_CMWD* w) {
  if (!gefuar(0, "P()")) return wrer("Page construction error");
  S_VAPTAY* p = mkbfptay(1, PT_AUDIO);
  if (!p) return wrer("Unable to allocate page");
  p->pt[0] = pitem_make_default(PT_AUDIO);
  w->value = p;
  w->code = PT_AUDIO;
  return 1;
}
