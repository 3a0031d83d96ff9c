// The X11 and GLX window layer: visual choice with fall-backs, a direct GL
// context bound to the host's GTK widget through gdkglext, swapping, X
// error reports, and the window font with texts aligned in the window.
#include "graphics/render/glwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>
#include <gdk/gdkx.h>
#include <gdk/x11/gdkglx.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/cursors.h"
#include "graphics/display/center.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/redraw.h"

int vxOffScreen = 0;
int stereoMode = 1;
int vxHWStereoReady = 0;
int screen_width = 0, screen_height = 0;
int lastXerr = 0;
unsigned long GL_Window_Parent = 0;
int VKButton1Mask = Button1Mask, VKButton2Mask = Button2Mask, VKButton3Mask = Button3Mask;
int VKControlMask = ControlMask, VKShiftMask = ShiftMask, VKMod1Mask = Mod1Mask;

namespace {

GF_WINDOW* currentWindow() {
  return sh && sh->ext ? sh->ext->currentWindow : nullptr;
}

int onXError(Display* display, XErrorEvent* event) {
  char text[81] = "";
  XGetErrorText(display, event->error_code, text, sizeof text);
  return gfHandleXError(event->error_code, event->request_code, event->minor_code, text);
}

// One glXChooseVisual over an attribute list (terminated here).
XVisualInfo* chooseVisual(Display* display, int screen, std::vector<int> attributes) {
  attributes.push_back(None);
  return glXChooseVisual(display, screen, attributes.data());
}

// Found and, with the deep-colour request, more than 23 colour bits.
bool acceptable(const XVisualInfo* visual, bool deep) {
  return visual && (!deep || colbits(visual) > 23);
}

int glxAttribute(Display* display, XVisualInfo* visual, int attribute) {
  int value = 0;
  glXGetConfig(display, visual, attribute, &value);
  return value;
}

// The window type bits that the chosen visual really has.
int flagsOfVisual(Display* display, XVisualInfo* visual, GLXContext context) {
  int flags = 0;
  bool rgba = glxAttribute(display, visual, GLX_RGBA) != 0;
  bool dbl = glxAttribute(display, visual, GLX_DOUBLEBUFFER) != 0;
  if (rgba) {
    if (glxAttribute(display, visual, GLX_ALPHA_SIZE) >= 1) flags |= GF_WIN_ALPHA;
    if (dbl) flags |= GF_WIN_DOUBLE;
    if (glxAttribute(display, visual, GLX_ACCUM_RED_SIZE) > 0 &&
        glxAttribute(display, visual, GLX_ACCUM_GREEN_SIZE) > 0 &&
        glxAttribute(display, visual, GLX_ACCUM_BLUE_SIZE) > 0)
      flags |= GF_WIN_ACCUM;
  } else {
    flags |= GF_WIN_INDEX;
    if (dbl) flags |= GF_WIN_DOUBLE;
  }
  if (glxAttribute(display, visual, GLX_DEPTH_SIZE) > 0) flags |= GF_WIN_DEPTH;
  if (glxAttribute(display, visual, GLX_STENCIL_SIZE) > 0) flags |= GF_WIN_STENCIL;
  if (!glXIsDirect(display, context)) flags |= GF_WIN_INDIRECT;
  if (settingOn("l_bug"))
    wrou("RGBA = %d:%d:%d:%d   depth = %d   %s-buffered\n",
         glxAttribute(display, visual, GLX_RED_SIZE),
         glxAttribute(display, visual, GLX_GREEN_SIZE),
         glxAttribute(display, visual, GLX_BLUE_SIZE),
         glxAttribute(display, visual, GLX_ALPHA_SIZE),
         glxAttribute(display, visual, GLX_DEPTH_SIZE), dbl ? "double" : "single");
  return flags;
}

void reportGlxStrings(Display* display, int screen) {
  int major = 0, minor = 0;
  glXQueryVersion(display, &major, &minor);
  wrou("#####\n");
  wrou(" GLXVersion    = %d.%d\n", major, minor);
  wrou(" Server:GLX_VENDOR = %s\n", glXQueryServerString(display, screen, GLX_VENDOR));
  wrou(" GLX_VERSION   = %s\n", glXQueryServerString(display, screen, GLX_VERSION));
  wrou(" GLX_EXTENSIONS= %s\n", glXQueryServerString(display, screen, GLX_EXTENSIONS));
  wrou(" Client:GLX_VENDOR = %s\n", glXGetClientString(display, GLX_VENDOR));
  wrou(" GLX_VERSION   = %s\n", glXGetClientString(display, GLX_VERSION));
  wrou(" GLX_EXTENSIONS= %s\n", glXGetClientString(display, GLX_EXTENSIONS));
  wrou("#####\n");
}

// Gives the widget the GL capability of the visual: the widget takes the
// visual's colormap before it is realised, so that its GDK window has the
// visual the context was made for.
int bindWidget(GF_WINDOW* window, XVisualInfo* visual) {
  GdkGLConfig* config = gdk_x11_gl_config_new_from_visualid(visual->visualid);
  if (!config) {
    wrer("cannot initialize GdkGLConfig\n");
    return 0;
  }
  GtkWidget* widget = window->widget;
  if (!gtk_widget_get_realized(widget)) {
    gtk_widget_set_colormap(widget, gdk_gl_config_get_colormap(config));
    gtk_widget_realize(widget);
  }
  GdkGLWindow* glWindow =
      gdk_window_set_gl_capability(gtk_widget_get_window(widget), config, nullptr);
  g_object_unref(config);
  if (!glWindow) {
    wrer("cannot initialize GdkGLConfig\n");
    return 0;
  }
  window->glWindow = glWindow;
  window->widget2 = widget;
  window->window = gdk_x11_gl_window_get_glxwindow(glWindow);
  return 1;
}

// The lines of a text, a final line end dropped.
std::vector<std::string> textLines(const char* text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = text; *p; p++) {
    if (*p == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += *p;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Off screen a new size is a new pixmap pair; on failure the old one stays.
int resizePixmap(GF_WINDOW* window, int width, int height) {
  if (width == window->width && height == window->height) return 1;
  const unsigned long oldPixmap = window->pixmap, oldDrawable = window->window;
  if (!makeGLXPixmap(width, height)) {
    window->pixmap = oldPixmap;
    window->window = oldDrawable;
    glXMakeCurrent(window->display, oldDrawable, window->context);
    return 0;
  }
  if (oldDrawable) glXDestroyGLXPixmap(window->display, oldDrawable);
  if (oldPixmap) XFreePixmap(window->display, oldPixmap);
  window->width = width;
  window->height = height;
  glXWaitX();
  glViewport(0, 0, width, height);
  vkCenterStatic();
  return 1;
}

}  // namespace

Display* getDisplay(GF_WINDOW* window, const char* name) {
  if (window->display) return window->display;
  Display* display = XOpenDisplay(name);
  if (!display) {
    wrer("[3283] Can't connect to xDisplay!");
    return nullptr;
  }
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase)) {
    wrer("[3284] No GLX extension!");
    XCloseDisplay(display);
    return nullptr;
  }
  window->display = display;
  window->screen = DefaultScreen(display);
  window->parent = GL_Window_Parent ? GL_Window_Parent : RootWindow(display, window->screen);
  XSetErrorHandler(onXError);
  return display;
}

int gfHandleXError(int errorCode, int requestCode, int minorCode, const char* text) {
  if (errorCode == BadWindow && requestCode != 147) return 0;
  if (errorCode == BadAccess && requestCode == 42) return 0;
  lastXerr = (errorCode << 16) | (requestCode << 8) | minorCode;
  if (settingOn("l_bug"))
    wrer("\n[3282] Received X error '%s' (code/request/minor = %d %d %d)", text ? text : "",
         errorCode, requestCode, minorCode);
  return 0;
}

int colbits(const void* v) {
  const XVisualInfo* visual = static_cast<const XVisualInfo*>(v);
  auto bits = [](unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += mask & 1;
    return n;
  };
  int r = bits(visual->red_mask), g = bits(visual->green_mask), b = bits(visual->blue_mask);
  if (settingOn("l_bug")) wrou("RGB  = %d:%d:%d  %d bits\n", r, g, b, r + g + b);
  return r + g + b;
}

void* FindMainVisual(int typeBits) {
  GF_WINDOW* window = currentWindow();
  if (!window || !window->display) return nullptr;
  Display* display = window->display;
  const bool deep = false;  // the hosted shell asks for 1 bit a channel
  int s = deep ? 6 : 1;
  std::vector<int> a = {GLX_LEVEL, 0};
  if (typeBits & GF_WIN_INDEX) {
    a.insert(a.end(), {GLX_BUFFER_SIZE, 1});
  } else {
    a.insert(a.end(), {GLX_RGBA, GLX_RED_SIZE, s, GLX_GREEN_SIZE, s, GLX_BLUE_SIZE, s});
    if (typeBits & GF_WIN_ALPHA) a.insert(a.end(), {GLX_ALPHA_SIZE, 1});
    if (typeBits & GF_WIN_ACCUM) {
      a.insert(a.end(), {GLX_ACCUM_RED_SIZE, 1, GLX_ACCUM_GREEN_SIZE, 1, GLX_ACCUM_BLUE_SIZE, 1});
      if (typeBits & GF_WIN_ALPHA) a.insert(a.end(), {GLX_ACCUM_ALPHA_SIZE, 1});
    }
  }
  if (typeBits & GF_WIN_DEPTH) a.insert(a.end(), {GLX_DEPTH_SIZE, 1});
  if (typeBits & GF_WIN_STENCIL) a.insert(a.end(), {GLX_STENCIL_SIZE, 1});
  const bool inWindow = gfPreferenceIs("GRAPHICS.stereoMode", "in-a-window");
  if (!vxOffScreen) {
    if (typeBits & GF_WIN_DOUBLE) a.push_back(GLX_DOUBLEBUFFER);
    if (inWindow) a.push_back(GLX_STEREO);
  }
  XVisualInfo* visual = chooseVisual(display, window->screen, a);
  vxHWStereoReady = 0;
  if (!vxOffScreen) {
    if (!inWindow) {
      stereoMode = settingChoice("GRAPHICS.stereoMode", 1);
    } else if (acceptable(visual, deep)) {
      vxHWStereoReady = 1;
      wrou(" Info> Stereo in a window support found%s\n", "");
      stereoMode = 2;
    } else {
      if (visual) XFree(visual);
      a.pop_back();  // GLX_STEREO
      visual = chooseVisual(display, window->screen, a);
      stereoMode = 0;
    }
  }
  if (acceptable(visual, deep)) return visual;
  if (!vxOffScreen) {
    for (size_t i = 0; i + 1 < a.size(); i++) {
      if (a[i] == GLX_ALPHA_SIZE) {
        a[i] = a[i + 1] = GLX_USE_GL;
        if (visual) XFree(visual);
        visual = chooseVisual(display, window->screen, a);
        wrou(" Info> Giving up alpha buffer\n");
        if (acceptable(visual, deep)) return visual;
        break;
      }
    }
    for (size_t i = a.size(); i-- > 0 && i + 2 >= a.size();) {
      if (a[i] == GLX_DOUBLEBUFFER) {
        a.erase(a.begin() + static_cast<long>(i));
        if (visual) XFree(visual);
        visual = chooseVisual(display, window->screen, a);
        wrou(" Info> Giving up double buffering, setting l_easyRotate=yes to reduce flickering\n");
        setSettingLogical("l_easyRotate", 1);
        if (acceptable(visual, deep)) return visual;
        break;
      }
    }
  }
  return visual;
}

int vkInitWindow_act(const char*, GF_WINDOW* window, int, int) {
  Display* display = window->display;
  window->flags &= ~GF_WIN_ALPHA;
  XVisualInfo* visual = static_cast<XVisualInfo*>(FindMainVisual(window->flags));
  if (!visual) {
    wrer("[3298] Window type not found!");
    return 0;
  }
  // Only direct contexts exist under Xvfb and on most current drivers; a
  // direct context renders into a GLX pixmap as well, so off screen asks
  // for one too.
  bool direct = !(window->flags & GF_WIN_INDIRECT);
  GLXContext context = glXCreateContext(display, visual, nullptr, direct ? True : False);
  if (!context) {
    fprintf(stderr, "Can't create a context!\n");
    XFree(visual);
    return 0;
  }
  window->visual = visual;
  window->context = context;
  window->flags = flagsOfVisual(display, visual, context);
  if (settingOn("l_bug")) reportGlxStrings(display, window->screen);
  if (vxOffScreen) return makeGLXPixmap(window->width, window->height);
  if (!window->widget || !bindWidget(window, visual)) return 0;
  InstallGFCursors();
  XMapWindow(display, window->window);
  if (!glXMakeCurrent(display, window->window, context)) return 0;
  XFlush(display);
  return 1;
}

int makeGLXPixmap(int width, int height) {
  GF_WINDOW* window = currentWindow();
  if (!window || !window->display || !window->visual || width <= 0 || height <= 0)
    return wrer("[3272] couldn't create X pixmap of size %dx%d", width, height);
  Display* display = window->display;
  XVisualInfo* visual = static_cast<XVisualInfo*>(window->visual);
  // X reports a failed pixmap asynchronously: the errors are caught here
  // (a host's handler might end the program) and looked at after a sync.
  XSync(display, False);
  XErrorHandler before = XSetErrorHandler(onXError);
  lastXerr = 0;
  Drawable parent = window->parent ? window->parent : RootWindow(display, window->screen);
  Pixmap pixmap = XCreatePixmap(display, parent, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                static_cast<unsigned>(visual->depth));
  XSync(display, False);
  const bool made = pixmap && !lastXerr;
  GLXPixmap glx = 0;
  if (made) {
    glx = glXCreateGLXPixmap(display, visual, pixmap);
    XSync(display, False);
  }
  const int error = lastXerr;
  XSetErrorHandler(before);
  if (!made) return wrer("[3272] couldn't create X pixmap of size %dx%d", width, height);
  if (!glx || error) {
    if (glx) glXDestroyGLXPixmap(display, glx);
    XFreePixmap(display, pixmap);
    return wrer("[3273] couldn't create GLX pixmap of size %dx%d", width, height);
  }
  window->pixmap = pixmap;
  window->window = glx;
  if (!glXMakeCurrent(display, glx, window->context)) return 0;
  XFlush(display);
  return 1;
}

int ginitX_act() {
  if (!sh || !sh->ext) return 0;
  GF_WINDOW* window = sh->ext->currentWindow = &sh->ext->mainWindow;
  if (!window->display) return 0;
  VKButton1Mask = Button1Mask;
  VKButton2Mask = Button2Mask;
  VKButton3Mask = Button3Mask;
  VKControlMask = ControlMask;
  VKShiftMask = ShiftMask;
  VKMod1Mask = Mod1Mask;
  screen_width = DisplayWidth(window->display, window->screen);
  screen_height = DisplayHeight(window->display, window->screen);
  window->flags = GF_WIN_DOUBLE | GF_WIN_ALPHA | GF_WIN_DEPTH | GF_WIN_STENCIL;
  // The window data's rotation scale: two thirds of the screen height
  // until the first resize gives the smaller window side.
  if (sh && sh->ext) sh->ext->minSide = static_cast<float>((2 * screen_height) / 3);
  if (!vkInitWindow_act(nullptr, window, 0, 0)) {
    wrer("[3286] failed to initialize GL window");
    return 0;
  }
  // The display is the host's, shared with GTK: its queued events are
  // GTK's, so they are kept (no discarding sync).
  XSync(window->display, False);
  if (!vxOffScreen) XSelectInput(window->display, window->window, 0x22804F);
  glViewport(0, 0, window->width, window->height);
  return 1;
}

int vkResizeWindow(int x, int y, int width, int height) {
  GF_WINDOW* window = currentWindow();
  if (!window || !window->display) return 0;
  glXWaitGL();
  if (vxOffScreen) return resizePixmap(window, width, height);
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
  glViewport(0, 0, width, height);
  return 1;
}

int vkRaiseWindow() {
  GF_WINDOW* window = currentWindow();
  if (window && window->display && window->window && !vxOffScreen) {
    XRaiseWindow(window->display, window->window);
    // The display is shared with GTK: its pending events are kept.
    XSync(window->display, False);
  }
  vkRedraw(1);
  return 1;
}

int vkWindowFull() { return 1; }

int vkSwapBuffer() {
  GF_WINDOW* window = currentWindow();
  if (!window || !window->display || !window->window) return 0;
  glXSwapBuffers(window->display, window->window);
  return 1;
}

int vktkCloseWindow() {
  GF_WINDOW* window = currentWindow();
  if (!window || !window->display) return 0;
  Display* display = window->display;
  if (window->context) {
    glFlush();
    glFinish();
    gfFreeWindowFont(&sh->ext->windowFont, display);
    gfFreeCursors();
    if (glXGetCurrentContext() == window->context) glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, window->context);
    window->context = nullptr;
  }
  if (window->pixmap) {
    glXDestroyGLXPixmap(display, window->window);
    XFreePixmap(display, window->pixmap);
    window->pixmap = 0;
  }
  // The drawable is the GDK window of the host's widget: GTK destroys it.
  if (window->widget2 && window->glWindow) {
    gdk_window_unset_gl_capability(gtk_widget_get_window(window->widget2));
    window->glWindow = nullptr;
  }
  if (window->colormap) XFreeColormap(display, window->colormap);
  window->colormap = 0;
  if (window->visual) XFree(window->visual);
  window->visual = nullptr;
  window->window = 0;
  XSync(display, False);
  sh->graphicsActive = 0;
  sh->ext->windowExists = 0;
  return 1;
}

namespace {

const unsigned kWindowFontLists = 0x40000000u;

// X fonts loaded so far, kept for the life of the process: every viewer on
// the same display shares them (each context still makes its own lists).
struct LoadedFont {
  Display* display;
  std::string name;
  XFontStruct* font;
};
// Never destroyed: the fonts outlive every static destructor.
std::vector<LoadedFont>& loadedFonts = *new std::vector<LoadedFont>;

XFontStruct* loadFont(Display* display, const char* name) {
  for (const LoadedFont& f : loadedFonts)
    if (f.display == display && f.name == name) return f.font;
  XFontStruct* font = XLoadQueryFont(display, name);
  if (font) loadedFonts.push_back({display, name, font});
  return font;
}

}  // namespace

int gfLoadWindowFont(GF_FONT* font, Display* display, const char* name) {
  if (font->xfont) return 1;
  XFontStruct* xfont = name ? loadFont(display, name) : nullptr;
  if (!xfont) xfont = loadFont(display, "fixed");
  if (!xfont) return 0;
  // Far above the fixed list numbers of the renderer (labels, strings,
  // graphics objects, cached spheres): a generated range would start at
  // the lowest free number and take the frame's own lists.
  font->listBase = kWindowFontLists;
  glXUseXFont(xfont->fid, 0, 256, font->listBase);
  font->xfont = xfont;
  font->ascent = xfont->ascent;
  font->descent = xfont->descent;
  return 1;
}

void gfFreeWindowFont(GF_FONT* font, Display*) {
  if (!font->xfont) return;
  if (glXGetCurrentContext()) glDeleteLists(font->listBase, 256);
  font->xfont = nullptr;  // the X font stays loaded for other windows
  font->listBase = 0;
}

int gl_printStringAligned(const char* text, const float* color, GF_FONT* font, GF_FONT*,
                          int align, int margin, float) {
  GF_WINDOW* window = currentWindow();
  if (!text || !font || !font->xfont || !window) return 0;
  XFontStruct* xfont = static_cast<XFontStruct*>(font->xfont);
  std::vector<std::string> lines = textLines(text);
  const int lineHeight = font->ascent + font->descent;
  const int W = window->width, H = window->height;
  const int blockHeight = lineHeight * static_cast<int>(lines.size());
  int top;  // y of the block's top edge, window coordinates (bottom = 0)
  if (align & GF_ALIGN_TOP)
    top = H - margin;
  else if (align & GF_ALIGN_BOTTOM)
    top = margin + blockHeight;
  else
    top = (H + blockHeight) / 2;

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIST_BIT | GL_TRANSFORM_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, W, 0, H, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glColor4fv(color);
  glListBase(font->listBase);
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    int width = XTextWidth(xfont, line.data(), static_cast<int>(line.size()));
    int x;
    if (align & GF_ALIGN_LEFT)
      x = margin;
    else if (align & GF_ALIGN_RIGHT)
      x = W - margin - width;
    else
      x = (W - width) / 2;
    int baseline = top - static_cast<int>(i) * lineHeight - font->ascent;
    // A raster position outside the window would be invalid and draw
    // nothing: start inside and move by an empty bitmap.
    glRasterPos2i(0, 0);
    glBitmap(0, 0, 0, 0, static_cast<float>(x), static_cast<float>(baseline), nullptr);
    glCallLists(static_cast<int>(line.size()), GL_UNSIGNED_BYTE, line.data());
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  return 1;
}
