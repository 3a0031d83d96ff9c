// Shared by the benchmarks that draw: a direct GL context on an X window of
// the given size (mapped when asked, with a stencil buffer when asked),
// made current with its viewport set. Needs an X server.
#ifndef VKB_BENCH_BENCHWINDOW_H
#define VKB_BENCH_BENCHWINDOW_H

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace vkbbench {

struct GlWindow {
  Display* display = nullptr;
  Window window = 0;
};

// False when there is no X server, visual or context.
inline bool makeGlWindow(int width, int height, bool mapped, bool stencil, GlWindow* out) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  int attributes[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None, None, None};
  if (stencil) attributes[4] = GLX_STENCIL_SIZE, attributes[5] = 8;
  XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
  if (!vi) return false;
  XSetWindowAttributes swa = {};
  swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
  Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, width, height, 0, vi->depth, InputOutput,
                             vi->visual, CWColormap, &swa);
  if (mapped) {
    XMapWindow(dpy, win);
    XSync(dpy, False);
  }
  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  if (!ctx || !glXMakeCurrent(dpy, win, ctx)) return false;
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  glViewport(0, 0, width, height);
  out->display = dpy;
  out->window = win;
  return true;
}

}  // namespace vkbbench

#endif
