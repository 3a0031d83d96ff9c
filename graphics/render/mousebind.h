// Button and pointer events of the graphics window turned into mouse
// actions: the binding lookup over the colour table's dstbtr with its
// window zones, the pointer query of the drag loops, double clicks, the
// motion cursor and the press handler that runs the actions (the drag
// loops poll the pointer inside it until the binding changes).
#ifndef VKB_GRAPHICS_RENDER_MOUSEBIND_H
#define VKB_GRAPHICS_RENDER_MOUSEBIND_H

// The state word of the last button event & 0xe87 (zone, right-margin
// part, the hit bit).
extern int dstb_zoneMask;

// The pointer in window pixels of the current window and the X button and
// modifier mask. 1, or 0 when it cannot be queried (no window, or the
// pointer on another screen).
int gfQueryPointer(int* x, int* y, unsigned* mask);
// Test hook: queries go to source until it is reset with null. The
// program never calls it.
void gfSetPointerSource(int (*source)(int* x, int* y, unsigned* mask));

// The action bound to the buttons and modifiers held now, with x, y the
// pointer and *complement its flag; -1 when the pointer cannot be queried,
// -2 with no button held.
int vkQueryPointer(int* x, int* y, int* complement);

// The zone bits of a window position (y from the top): 4 top, 5 bottom,
// 6 left, 0x207 / 0x407 / 0x807 right (upper, middle, lower), 0 none.
int dstbZone(int x, int y, int width, int height);
// The action of a button event (button 1, 2, 3, or -1 for motion), with
// *out1 the complement flag (Shift in a tool mode) and *out2 the Ctrl flag
// of a tool mode; picks what lies under the pointer for presses and
// releases. -2 for an unknown button.
int dstbFromEvent(int button, unsigned state, int x, int y, int* out1, int* out2, int doubleClick,
                  int release);

// Release: records the time, false. Press: whether less than 0.2 s passed
// since the last release.
bool DoubleClick(int release);
// Test hook: the clock of DoubleClick in seconds (null: the real one).
void gfSetClickClock(double (*clock)());

// Pointer motion: with GRAPHICS.mode 0 the cursor shows the action a left
// press would start there. 1.
int MouseMoveEvent(int x, int y);
// A press or release of button (1 left, 2 middle, 3 right) at x, y (y
// from the top) with the X state mask; true when the caller must redraw.
bool ButtonPressEvent(int button, unsigned state, int x, int y, int doubleClick, int release);

#endif
