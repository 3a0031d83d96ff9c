// What the View, Slide and Image functions ask of the display: the view
// blend of the rendering core, new slides, the window size and a slide's
// preview and layout. Defined by the graphics library (graphics/slides/slidefn.cpp,
// graphics/render/interpolate.cpp); weak stand-ins answer that graphics
// are not available in programs without it.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_VIEW_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_VIEW_SERVICES_H

class KivString;

// out (37 numbers) := the view at fraction f from S (nS numbers) to T (nT
// numbers). 1, or 0 without the display.
int interpolateView(const double* S, const double* T, double* out, int nS, int nT, double f);
// A new slide item (a VekView) with the whole display captured, or with
// the window layout alone; null without the display.
void* slideSnapshotItem();
void* slideLayoutItem();
// The graphics window's width and height in pixels; 0 without the display.
int windowSize(int* width, int* height);
// The 37 numbers of a slide item's stored view, zeros beyond it; 0 for a
// null item or without the display.
int slideItemViewpoint(const void* slide, double out[37]);
// A slide item's name, its text 1 and its preview (PNG bytes, width and
// height); false for a null item or without the display.
bool slideItemPreview(const void* slide, KivString* name, KivString* text1, KivString* png, int* width,
                      int* height);
// The window layout string a slide item stores; false for a null item or
// without the display.
bool slideItemLayout(const void* slide, KivString* layout);

#endif
