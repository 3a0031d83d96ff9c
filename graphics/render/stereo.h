// Stereo and site windows: switching side-by-side and hardware stereo,
// the two views of side-by-side stereo, the up-and-down redraw, and the
// site windows on other X displays with the operations repeated in them.
// The viewer draws into the host's drawing area and owns no top-level
// window: side-by-side splits that area, up-and-down stereo (which needs
// a second window) is refused, and nothing is moved or resized.
#ifndef VKB_GRAPHICS_RENDER_STEREO_H
#define VKB_GRAPHICS_RENDER_STEREO_H

#include "engine/shell/interp/stereo_services.h"  // vkSbsStereo, vkHdwStereo

struct GF_WINDOW;
struct S_FONT;

extern int vxSecondary;  // a repeat over the site windows is running

// Leaves up-and-down stereo: the window keeps its size, so only the
// viewport is reset; hardware stereo is off in any case.
void offStereo();

// Both views of side-by-side stereo into the cleared back buffer: the
// sheared view in the left part (LeftWindowWidth wide), the plain view in
// the rest. The plain view's viewport and projection stay, so picking and
// unprojection follow the right view. flags: those of vkRender.
void vkSbsRender(unsigned long long flags);

// The redraw of up-and-down stereo: there is no second window, so the
// main window shows the plain view; then every site window is drawn. 1.
int vkUpanddownRedraw(int full);

// Defines the site windows, one per word of text (an X display name);
// an empty text empties the list. 0 for page input, after "[3300]
// graphics window already exists" while the window is open, and when a
// display cannot be opened (the list is then emptied).
int siteConnect(const char* text);
// The number of site windows defined, and the record of window i (0 to
// n - 1) or null.
int nSiteWindows();
GF_WINDOW* siteWindow(int index);
// The second window of up-and-down stereo: never made here (that form is
// refused), so null.
GF_WINDOW* stereoSecondWindow();
// Creates the GL window of every site display with the main record's
// place, size and type bits; the main record is current again after.
// 1, or 0 after "[3285] failed to initialize GL window".
int openSecondaryWindows(int, GF_WINDOW* window);

// The repeat family: each does its operation in every window other than
// the current one, then makes the current one current again. Without
// site windows they do nothing; while one runs (vxSecondary) a nested
// one returns at once.
// The modelview and projection of the current window loaded in every
// other; the result of the final glXMakeCurrent, 0 without site windows.
int SyncronizeSecondaryContexts();
// vkSphereIndex(0, radius): 0, or 1 when re-entered.
int secondarySphere(double radius);
// The unit-stick list 10098 of the radius: 0, or 1 when re-entered.
int secondaryStick(double radius);
// mkStringList(index): 0, or 1 when re-entered.
int secondaryStrings(int index);
// makeRasterFont(font, slot) while every build so far succeeded; true
// when all did, without site windows and when re-entered.
bool secondaryFont(S_FONT* font, int slot);
// compileLists(mask, 0).
void secondaryRecompile(int mask);
// The record's size, the window moved and resized at its place, the
// viewport.
void secondaryResize(int, int, int width, int height);

#endif
