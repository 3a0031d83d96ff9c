// Slide shows and the current slide: slide parrays (parray variables of
// item kind 6; flag 0x200 marks a layout set, 0x100 the current parray of
// its sort, 0x1 one this module made for layouts), the current-slide flag
// (bit 0 of a slide's flags), lookups by name or number, running and
// stepping a show, and the shell's running-show state. The members of
// VekView that belong here are declared in graphics/slides/slide.h.
#ifndef VKB_GRAPHICS_SLIDES_SLIDESHOW_H
#define VKB_GRAPHICS_SLIDES_SLIDESHOW_H

#include "base/values/gvector.h"

class KivString;
class VekView;
struct S_VAPTAY;
struct S_VKSHELL_;

// Flags of a slide parray and of a slide.
enum {
  SLIDE_PARRAY_OWN = 0x1, SLIDE_PARRAY_OWN_LAYOUT = 0x40, SLIDE_PARRAY_CURRENT = 0x100,
  SLIDE_PARRAY_LAYOUTS = 0x200, SLIDE_CURRENT = 0x1
};
// Parts masks of the callers: everything, and a show's step (everything
// but the window-layout group).
enum : unsigned int { SLIDE_MASK_ALL = 0xfffffffu, SLIDE_MASK_STEP = 0xf0fffffu };

// The first slide parray flagged current whose layout bit equals layouts.
S_VAPTAY* slideshow_find_current_parray(bool layouts);
S_VAPTAY* slideshow_find_current();
// Makes p the current parray of its sort; 1.
int slideshow_make_current(S_VAPTAY* p);
// Index of the last non-empty item of p flagged current, or -1.
int slideshow_current_slide(S_VAPTAY* p);
// Shows the slide (SLIDE.layoutRestore off drops 0x100000) and makes it
// current; false for a null slide or a failed display.
bool slide_display(VekView* slide, unsigned int mask, const char* transition);
// Flags s as the current slide, clearing the flag on every other slide of
// the parrays without flag 0x1; 0 for a null slide.
int slide_make_current(VekView* s);
// Index of the first item named exactly name, or -1.
int slideshow_find_slide(S_VAPTAY* p, const KivString& name);

// The running show of the current shell.
bool slideshow_is_running();
bool slideshow_is_temporary();
// The running named show while its parray is still current, else null.
S_VAPTAY* slideshow_find_running();
// "slideshow"'s slide column, else the first slide parray without flag
// 0x1, becomes current; 1, or 0 when there is none.
int slideshow_make_current_default();

// 37 numbers of the slide's viewpoint (zeros beyond it, all zeros for a
// vector longer than 37); 0 for a null slide.
int slide_get_viewpoint(const VekView* s, double out[37]);
// No slide is made from text: 0.
int slide_from_string();

// The non-empty items of all slide parrays of shell, appended to out when
// given; their number.
int listVekSlides_h(S_VKSHELL_* shell, GVector<VekView*>* out);

// Runs p from start (0-based, -1: go on, or begin at the end going
// backward) with wrap-around; 1 when a slide was shown.
int slideshow_run(int backward, S_VAPTAY* p, int start);
// Steps by step without wrap-around (null p: the running show, else the
// current one); the display's result, or 0.
int slideshow_display_next(S_VAPTAY* p, int step, const char* transition);
// Ends the running show, dropping its start snapshot; 0 when none runs.
int slideshow_exit();

#endif
