// The key map of the graphics window: the keys the desktop event loop
// passes on (it handles the zoom, arrow and page keys, Insert, Delete,
// Backspace, Escape, Return and the function keys itself).
#ifndef VKB_GRAPHICS_RENDER_KEYMAP_H
#define VKB_GRAPHICS_RENDER_KEYMAP_H

// key is the 8-bit character of the key symbol, state the X modifier
// mask (VKControlMask, VKMod1Mask). True when the caller must redraw.
bool KeyPressEvent(int key, unsigned state);

#endif
