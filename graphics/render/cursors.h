// The mouse cursors of the graphics window: one per mouse mode (plus the
// stand, zoom-down and busy cursors), built from bitmap pairs or the
// server's cursor font, shown for the current mode and recoloured to stand
// out against the background.
#ifndef VKB_GRAPHICS_RENDER_CURSORS_H
#define VKB_GRAPHICS_RENDER_CURSORS_H

enum { GF_CURSOR_STAND = 26, GF_CURSOR_ZOOMDOWN = 27, GF_CURSOR_BUSY = 28 };

extern int currentGfCursor;

// Builds the cursor table of the current window and shows the cursor of
// GRAPHICS.mode (unless that mode is 11).
void InstallGFCursors();
// Shows cursor index (0..28) and remembers it.
void gfDefineCursor(int index);
// Shows the cursor of GRAPHICS.mode when a window is open and the mode is
// not 11.
void wwDefineCursor();
// Recolours the cursors for the background colour (not off screen).
void vkRecolorCursors();
// The contrast colour for a background (r, g, b): black when
// 0.3 r + 0.5 g + 0.2 b >= 0.5, else 0xFF00 in each channel (X colour
// units).
void gfCursorContrast(float r, float g, float b, unsigned short rgb[3]);
// Frees the cursor table of the current window.
void gfFreeCursors();

#endif
