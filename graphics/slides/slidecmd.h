// The slide commands: add and make slide, store slide, set slide and
// display slide, with the slide forms of the display and undisplay
// commands that reach them. Their handlers (vkAddSlide, vkStoreSlide,
// vkSetSlide, vkDsSlide) and slideItemName are declared for the engine's dispatchers in
// engine/shell/interp/interp_pending.h.
#ifndef VKB_GRAPHICS_SLIDES_SLIDECMD_H
#define VKB_GRAPHICS_SLIDES_SLIDECMD_H

struct S_VAPTAY;

int vkAddSlide(const char* syntax);
int vkStoreSlide(const char* syntax);
int vkSetSlide();
int vkDsSlide(S_VAPTAY* p, const char* prefix);
// The name of a slide item (a VekView), for Name(slideArray).
class KivString;
KivString slideItemName(const void* slide);

// The display command's slide forms: a slide parray as its first argument,
// slide=<parray or table>, or the keyword slide. The handler's answer, or
// -1 when the command is none of these.
int vkDisplaySlideForm();
// undisplay slide show: ends a running show (slideshow_exit). The answer,
// or -1 when the command is not this form.
int vkUndisplaySlideForm();

#endif
