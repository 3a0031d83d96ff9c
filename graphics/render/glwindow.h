// The engine's X11 and GLX window layer: the visual choice with its
// fall-backs, the GL context bound to the host's GTK widget through
// gdkglext, swapping, X error reports, and the raster font and aligned
// texts that the window draws in window coordinates.
#ifndef VKB_GRAPHICS_RENDER_GLWINDOW_H
#define VKB_GRAPHICS_RENDER_GLWINDOW_H

struct _XDisplay;
struct GF_WINDOW;
struct GF_FONT;

// Window-layer globals.
extern int vxOffScreen;            // render into a pixmap
extern int stereoMode;             // 0 up-and-down .. 3 "Sharp"
extern int vxHWStereoReady;
extern int screen_width, screen_height;
extern int lastXerr;               // (code << 16) | (request << 8) | minor
extern unsigned long GL_Window_Parent;  // a parent given by the host, or 0
extern int VKButton1Mask, VKButton2Mask, VKButton3Mask;
extern int VKControlMask, VKShiftMask, VKMod1Mask;

// Opens the record's display once (name null: $DISPLAY) and returns it;
// null after "[3283] Can't connect to xDisplay!" or "[3284] No GLX
// extension!".
struct _XDisplay* getDisplay(GF_WINDOW* window, const char* name);
// What the X error handler does with one error: ignores BadWindow unless
// the request is 147 and BadAccess of request 42, else records lastXerr
// and, with l_bug on, reports the text. Always 0.
int gfHandleXError(int errorCode, int requestCode, int minorCode, const char* text);

// Creates the GL window of the current window record (the main record).
// 1, or 0 after "[3286] failed to initialize GL window".
int ginitX_act();
// Visual, context and the GL capability of the record's widget; 1 or 0.
int vkInitWindow_act(const char* title, GF_WINDOW* window, int, int);
// The visual for the window type bits (an XVisualInfo*), or null.
void* FindMainVisual(int typeBits);
// Red + green + blue bits of a visual (an XVisualInfo*).
int colbits(const void* visual);
// Resizes the current window (the plug's size is GTK's: only the record).
// Off screen a new size replaces the pixmap (the old one stays when the
// new cannot be made) and recentres the view; the same size does nothing.
int vkResizeWindow(int x, int y, int width, int height);
// The off-screen drawable of the current record: an X pixmap of the
// visual's depth and its GLX pixmap, made current. 1, or 0 after [3272]
// or [3273].
int makeGLXPixmap(int width, int height);
// Raises the window, syncs and redraws; 1.
int vkRaiseWindow();
// The full-screen switch: a plug is never full screen, so nothing; 1.
int vkWindowFull();
// glXSwapBuffers on the current window.
int vkSwapBuffer();
// Closes the current window: context, visual; the graphics flag off.
int vktkCloseWindow();

// Turns an X font (by name, falling back to "fixed"; loaded once per
// display and process) into GL lists of the current context; 1, or 0 when
// not even "fixed" loads.
int gfLoadWindowFont(GF_FONT* font, struct _XDisplay* display, const char* name);
// Releases the font's GL lists (the X font stays loaded for the display).
void gfFreeWindowFont(GF_FONT* font, struct _XDisplay* display);

// Alignment flags of gl_printStringAligned.
enum {
  GF_ALIGN_LEFT = 1, GF_ALIGN_RIGHT = 2, GF_ALIGN_VCENTER = 4, GF_ALIGN_TOP = 8,
  GF_ALIGN_BOTTOM = 0x10, GF_ALIGN_HCENTER = 0x20
};
// Draws text (lines split at line ends, a final line end dropped) in
// window coordinates of the current window with the colour (RGBA) and
// font, placed by the alignment flags with the margin in pixels from the
// chosen edges. A raster font keeps its size: scale is not applied.
// 1, or 0 when the font is not loaded.
int gl_printStringAligned(const char* text, const float* color, GF_FONT* font,
                          GF_FONT* font2, int align, int margin, float scale);

#endif
