// Least forms of the site windows and of the up-and-down stereo window
// (weak: they stand in until the stereo family defines them): none exist.
#include "graphics/sites_services.h"

__attribute__((weak)) int gfSiteWindowCount() { return 0; }
__attribute__((weak)) GF_WINDOW* gfSiteWindow(int) { return nullptr; }
__attribute__((weak)) GF_WINDOW* gfStereoSecondWindow() { return nullptr; }
