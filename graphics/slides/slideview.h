// Showing a slide (VekView::display, declared in graphics/slides/slide.h): the
// parts mask and its display-mode words, the format and plane checks, the
// view move and the cross-fade from the old picture to the new one; and
// the per-object pass it runs (graphics/slides/slideview_objects.cpp).
#ifndef VKB_GRAPHICS_SLIDES_SLIDEVIEW_H
#define VKB_GRAPHICS_SLIDES_SLIDEVIEW_H

class VekView;
struct S_OB_;

// Bits of the parts mask.
enum : unsigned int {
  SV_GROB = 0x1, SV_MOL = 0x2, SV_MAP = 0x4, SV_BGIMAGE = 0x8, SV_LABELS = 0x10, SV_PAIRS = 0x20,
  SV_GF = 0x100, SV_COLOR = 0x200, SV_LABELOFFS = 0x400, SV_VIEWPOINT = 0x10000,
  SV_GRAPHOPT = 0x20000, SV_LAYOUT = 0x100000, SV_ACTIVEWINDOWS = 0x200000, SV_SMOOTH = 0x10000000,
  SV_ADD = 0x20000000,
  SV_GRAPHICS_PARTS = 0xf0fff, SV_LAYOUT_GROUP = 0xf00000, SV_MODE_BITS = 0xf0000000
};

// The longest move or cross-fade a slide of a downloaded project may ask
// of a plug-in shell, in ms: the cross-fade blocks the browser's thread.
enum { SV_PAGE_TRANSITION_MS = 10000 };

// The graphics fill the whole window (kept in a slide's render byte;
// nothing switches it yet).
extern int vxFull;

// The clock of the cross-fade: wall time in ms and a sleep in
// microseconds. Tests install their own (null: the real ones).
struct SV_FADE_CLOCK {
  double (*nowMs)();
  void (*sleepUs)(long us);
};
void setSlideFadeClock(const SV_FADE_CLOCK* clock);

// The pacing of the cross-fade's 50 steps over blendTime ms: frame(k)
// draws blend step k (1..50); a late frame skips ahead. The number of
// frames drawn.
int slideFadeFrames(int blendTime, void (*frame)(int k, void* data), void* data);
// One blend step: out = trunc(a (1 - k/50) + b k/50) for n bytes.
void slideBlend(const unsigned char* a, const unsigned char* b, unsigned char* out, long n, int k);

// The per-object pass of a slide with the effective mask m: molecular
// objects, graphics objects, maps, pair-distance sets, background images
// and 2D labels, each under its bit. *current receives the object the
// slide marks as current (null: none). False only when a graphics
// object's colours could not be allocated.
bool applyObjectViews(const VekView& slide, unsigned int m, S_OB_** current);
// Undisplays an object in the shown planes (flags unused).
void unds_ob(S_OB_* object, int flags);

// Lazy loading for a slide: of the things it shows, those the shell does
// not have are read from the last project; lazily loaded things it does
// not show are unloaded.
void lazyLoadObjects(const VekView& slide);

#endif
