// Picking of a pair-distance line or label under the mouse.
#ifndef VKB_GRAPHICS_DISPLAY_PAIRPICK_H
#define VKB_GRAPHICS_DISPLAY_PAIRPICK_H

struct S_VAPTAY;

// The pair whose line (what 0x1) passes within 5 pixels of the window
// point (y from the bottom) or whose label box (0x2) holds it; its
// variable and item index go to *sets and *item. -1 (null, -1) when none.
int vkPickPairDist(int what, int x, int y, S_VAPTAY** sets, int* item);

#endif
