// Least forms of what the event loop needs of the stereo and site-window
// family until it lands: the site windows and the second window of
// up-and-down stereo.
#ifndef VKB_GRAPHICS_SITES_SERVICES_H
#define VKB_GRAPHICS_SITES_SERVICES_H

struct GF_WINDOW;

// The number of site windows and the record of window i (0 to n - 1), or
// null. None exist yet: 0 and null.
int gfSiteWindowCount();
GF_WINDOW* gfSiteWindow(int index);
// The second window of up-and-down stereo, or null while it has not been
// made; never made yet: null.
GF_WINDOW* gfStereoSecondWindow();

#endif
