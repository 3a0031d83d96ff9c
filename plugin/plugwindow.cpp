// The viewer's window: the GTK plug in the browser's window with the GL
// context the engine makes on it, the grey waiting frame, redraws merged
// through a one-shot 200 ms timeout, the 10 ms tick of rocking and of stack
// play in the background, the current slide applied before a redraw, and
// resizing.
#include <X11/Xlib.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "base/values/kivmutex.h"
#include "base/values/kivstringrep.h"
#include "engine/io/write/colorlookup.h"  // vkfnkr3
#include "engine/projectfile/projread.h"  // vkRestoreView
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dscolor.h"  // vkSetBackgroundColor
#include "graphics/render/animate.h"  // rockView, playStack
#include "graphics/render/bgimages.h"
#include "graphics/render/frame.h"    // GF_FULL_RENDER
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/mousebind.h"
#include "graphics/render/redraw.h"  // vxSbsStereo
#include "graphics/render/rotate.h"
#include "graphics/render/stereo.h"  // vkSbsRender
#include "graphics/slides/slide.h"
#include "plugin/instance.h"

namespace {

// The tick runs while the view rocks or stacks play in the background
// (display stack exit).
bool animating(const S_VKSHELL_* s) { return s && (s->rocking || (s->ext && s->ext->stackPlayOn)); }

// One step of each running animation of the current shell; 1 when either
// stepped.
int animationStep() {
  int stepped = 0;
  if (sh->rocking) stepped |= rockView();
  if (sh->ext && sh->ext->stackPlayOn) stepped |= playStack();
  return stepped;
}

// Events the plug listens to: exposure, pointer motion, button press and
// release, key press and release, enter and leave, focus change,
// visibility and scroll.
const int kPlugEvents = 0x227F06;
const unsigned kRedrawDelayMs = 200;
const unsigned kRockingPeriodMs = 10;

const char kLoadingText[] = "Loading data %1 ...";
const char kMissingText[] = "Plug-in datafile is missing. Try to reload the page\n";

// The mouse button of the press being handled, -1 when none.
int32_t pressedButton = -1;

// The plug's event handler: exposure and visibility changes redraw;
// pointer motion of more than 6 pixels, single presses, releases and
// vertical scroll steps go to the engine's mouse layer.
gboolean gtk_event_handler(GtkWidget* widget, GdkEvent* event, gpointer data) {
  auto* viewer = static_cast<VekPluginInstance*>(data);
  if (!viewer || !viewer->shell || event->type > 31) return FALSE;
  switch (event->type) {
    case GDK_EXPOSE:
      gtk_widget_show_all(widget);
      if (viewer->haveGL()) viewer->redrawGL(false, 0);
      return TRUE;
    case GDK_MOTION_NOTIFY: {
      const int x = static_cast<int>(event->motion.x), y = static_cast<int>(event->motion.y);
      if (std::abs(x - viewer->lastMouseX) + std::abs(y - viewer->lastMouseY) > 6) {
        viewer->lock(true);
        viewer->lastMouseX = x;
        viewer->lastMouseY = y;
        viewer->switchContext();
        MouseMoveEvent(x, y);
        viewer->unlock(true);
      }
      return TRUE;
    }
    case GDK_BUTTON_PRESS: {
      const bool doubleClick = DoubleClick(0);
      viewer->mousePressEvent(static_cast<int>(event->button.button),
                              static_cast<int>(event->button.x), static_cast<int>(event->button.y),
                              event->button.state, doubleClick);
      return TRUE;
    }
    case GDK_BUTTON_RELEASE:
      DoubleClick(1);
      viewer->mouseReleaseEvent(static_cast<int>(event->button.button),
                                static_cast<int>(event->button.x),
                                static_cast<int>(event->button.y), event->button.state);
      return TRUE;
    case GDK_VISIBILITY_NOTIFY: {
      GdkVisibilityState state = event->visibility.state;
      if (state == GDK_VISIBILITY_UNOBSCURED || state == GDK_VISIBILITY_PARTIAL)
        viewer->fireSingleRedraw();
      printf("vis = %d\n", static_cast<int>(state));
      return TRUE;
    }
    case GDK_SCROLL: {
      const GdkScrollDirection d = event->scroll.direction;
      if (d == GDK_SCROLL_UP || d == GDK_SCROLL_DOWN) {
        const unsigned state = event->scroll.state;
        viewer->mouseWheelEvent(d == GDK_SCROLL_UP ? 1 : -1, static_cast<int>(event->scroll.x),
                                static_cast<int>(event->scroll.y),
                                (state & static_cast<unsigned>(VKControlMask)) != 0,
                                (state & static_cast<unsigned>(VKMod1Mask)) != 0);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

GF_WINDOW* shellWindow() {
  return sh && sh->ext ? sh->ext->currentWindow : nullptr;
}

void setBackgroundClearColor() {
  float rgba[4];
  gfBackgroundColor(rgba);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// The viewer a timeout was started for, or null when it has been shut
// since (a timeout may outlive its viewer).
VekPluginInterface* liveViewer(void* data) {
  VekPluginInterface* found = nullptr;
  VekPluginInterface::threadData.lock();
  for (int i = 0; i < VekPluginInterface::windows.size(); i++)
    if (VekPluginInterface::windows[i] == data) found = VekPluginInterface::windows[i];
  VekPluginInterface::threadData.unlock();
  return found;
}

// Whether (x, y) (y from the top) lies on the visible menu button.
bool onMenuButton(int x, int y) {
  if (!sh || !sh->ext) return false;
  const GF_IMAGE_SLOT& button = sh->ext->images[0];
  if (!button.isVisible()) return false;
  const GF_RECT r = imageRectInWindow(button.image, overlayScale(button));
  const int gy = wwHeight() - y;
  return x >= r.x && x <= r.x + r.w && gy >= r.y && gy <= r.y + r.h;
}

void setIntegerSetting(const char* name, long long value) {
  int type = 0;
  void* record = fnimnaValue(name, &type);
  if (type == WD_INTEGER) static_cast<S_VAII*>(record)->value = value;
}

}  // namespace

// ---- window and context ----

NPError VekPluginInstance::SetWindow(NPWindow* window) {
  // A null handle is no window to build on (a browser hiding the element).
  if (!window || !window->window) return NPERR_NO_ERROR;
  lock(true);
  const XWindowId handle = reinterpret_cast<uintptr_t>(window->window);
  const int width = static_cast<int>(window->width), height = static_cast<int>(window->height);
  if (handle != parentWindowId && sh && sh->ext) {
    GF_WINDOW_DATA_EXT* ext = sh->ext;
    releaseWindow();
    memset(&ext->mainWindow, 0, sizeof ext->mainWindow);
    controlWindow = parentWindowId = handle;
    ext->currentWindow = &ext->mainWindow;
    auto* ws = static_cast<NPSetWindowCallbackStruct*>(window->ws_info);
    display = ws && ws->display ? static_cast<Display*>(ws->display)
                                : GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    GtkWidget* plug = gtk_plug_new(handle);
    ext->mainWindow.widget = plug;
    printf("gtk_plug_new\n");
    gtk_widget_set_can_focus(plug, TRUE);
    // GTK must not paint over the GL frame.
    gtk_widget_set_double_buffered(plug, FALSE);
    if (CreateContext(width, height)) {
      plugWidget = ext->mainWindow.widget;
      glWidget = ext->mainWindow.widget2;
      gtk_widget_add_events(plugWidget, kPlugEvents);
      eventHandlerId =
          g_signal_connect(plugWidget, "event", G_CALLBACK(gtk_event_handler), this);
      gtk_widget_show(plugWidget);
      redrawControlNoLock(false, 0);
    }
  } else if (handle == parentWindowId && controlWindow && plugWidget) {
    printf("gtk_window_resize %d %d\n", width, height);
    gtk_window_resize(GTK_WINDOW(plugWidget), width, height);
    resizeControl(width, height);
    redrawControlNoLock(false, 0);
  }
  unlock(true);
  return NPERR_NO_ERROR;
}

// A replaced browser window: the old plug, its context and visual go
// before the new ones are made.
void VekPluginInstance::releaseWindow() {
  if (!plugWidget) return;
  switchContext();
  vktkCloseWindow();  // the font, the context and the visual of the record
  glxContext = nullptr;
  visualInfo = nullptr;
  if (eventHandlerId) g_signal_handler_disconnect(plugWidget, eventHandlerId);
  eventHandlerId = 0;
  gtk_widget_destroy(plugWidget);
  plugWidget = glWidget = nullptr;
  controlWindow = 0;
}

bool VekPluginInstance::CreateContext(int width, int height) {
  GF_WINDOW* window = shellWindow();
  if (!window) return false;
  window->height = height;
  window->width = width;
  window->window = 0;
  window->display = display;
  window->parent = parentWindowId;
  window->screen = DefaultScreen(display);
  if (!ginit()) return false;
  if (elementBackground[0] >= 0) vkSetBackgroundColor(vkfnkr3(elementBackground));
  glxContext = window->context;
  controlWindow = window->window;
  visualInfo = window->visual;
  saveContext();
  return true;
}

void VekPluginInstance::swapBuffersGL() {
  if (display && controlWindow) glXSwapBuffers(display, controlWindow);
}

// ---- drawing ----

void VekPluginInstance::redrawControlNoLock(bool rockingStep, unsigned arg) {
  if (controlWindow) VekPluginInterface::redrawControlNoLock(rockingStep, arg);
}

void VekPluginInterface::redrawControlNoLock(bool rockingStep, unsigned) {
  if (downloading) {
    renderNoReady(KivStringRep(kLoadingText).arg(progressText).s());
  } else if (projectMissing) {
    renderNoReady(kMissingText);
  } else if (notReady) {
    renderNoReady(KivString(""));
  } else {
    if (rockingStep && !animationStep()) return;
    glRedraw();
  }
}

void VekPluginInterface::renderNoReady(const KivString& message) {
  glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  renderBackgroundImage();
  if (!message.isEmpty() && sh && sh->ext) {
    static const float black[4] = {0, 0, 0, 0};
    const int align = hasBackgroundImage() ? GF_ALIGN_BOTTOM | GF_ALIGN_HCENTER
                                           : GF_ALIGN_HCENTER | GF_ALIGN_VCENTER;
    gl_printStringAligned(message.c_str(), black, &sh->ext->windowFont, nullptr, align, 20,
                          0.7f);
  }
  glFinish();
  swapBuffersGL();
  setBackgroundClearColor();
}

void VekPluginInterface::glRedraw() {
  setBackgroundClearColor();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (vxSbsStereo)
    vkSbsRender(GF_FULL_RENDER);
  else
    vkRenderScene(1, 0, vxSceneAntialias);
  glFinish();
  swapBuffersGL();
}

// ---- pointer input ----

void VekPluginInterface::mousePressEvent(int button, int x, int y, unsigned state,
                                         bool isDoubleClick) {
  if (downloading) return;
  lock(true);
  switchContext();
  pressedButton = button;
  if (sh && sh->ext) sh->ext->eventBusy = 1;
  redrawControlNoLock(false, 0);
  // A left click on the menu button (the first overlay) opens the menu
  // instead of reaching the engine; the menu is built outside the lock.
  if (button == 1 && onMenuButton(x, y)) {
    sh->ext->eventBusy = 0;
    saveContext();
    unlock(true);
    PopupMenu(x, y);
    return;
  }
  if (ButtonPressEvent(button, state, x, y, isDoubleClick, 0)) redrawControlNoLock(false, 0);
  pressedButton = -1;
  if (sh && sh->ext && sh->ext->lastAction == 24) onDisplayChange();
  if (sh && sh->ext) sh->ext->eventBusy = 0;
  saveContext();
  unlock(true);
}

void VekPluginInterface::mouseReleaseEvent(int button, int x, int y, unsigned state) {
  if (downloading) return;
  // The press handler forgets its button before it returns, so a release
  // always reaches the engine.
  if (pressedButton == 3) {
    PopupMenu(x, y);
    return;
  }
  lock(true);
  switchContext();
  if (sh && sh->ext) sh->ext->eventBusy = 1;
  if (ButtonPressEvent(button, state, x, y, 0, 1)) redrawControlNoLock(false, 0);
  if (sh && sh->ext) sh->ext->eventBusy = 0;
  saveContext();
  unlock(true);
  syncViewInGroups();
}

void VekPluginInterface::mouseWheelEvent(int direction, int, int, bool ctrl, bool alt) {
  if (downloading) return;
  lock(true);
  switchContext();
  if (sh && sh->ext) sh->ext->eventBusy = 1;
  if (direction < 0)
    vkZoomIn(ctrl, alt);
  else
    vkZoomOut(ctrl, alt);
  if (sh && sh->ext) sh->ext->eventBusy = 0;
  saveContext();
  unlock(true);
}

// ---- redraw requests ----

void VekPluginInterface::redrawGL(bool, unsigned) { fireSingleRedraw(); }

void VekPluginInterface::fireSingleRedraw() {
  // A pending redraw is always dropped, so that only one timeout exists.
  if (redrawTimer) g_source_remove(redrawTimer);
  redrawTimer = g_timeout_add(kRedrawDelayMs, reinterpret_cast<GSourceFunc>(SingleRedrawAction),
                              this);
}

int VekPluginInterface::SingleRedrawAction(void* data) {
  VekPluginInterface* viewer = liveViewer(data);
  if (!viewer) return FALSE;
  viewer->redrawTimer = 0;  // one shot: the timeout ends by returning false
  if (viewer->haveGL()) viewer->immediateRedrawGL(false, 0);
  return FALSE;
}

void VekPluginInterface::immediateRedrawGL(bool rockingStep, unsigned arg) {
  loadSharedFile(projectFile);
  lock(true);
  if (switchContext()) {
    if (!downloading && !projectMissing) setCurrentSlide();
    redrawControlNoLock(rockingStep, arg);
  }
  saveContext();
  unlock(true);
}

void VekPluginInterface::updateView() {
  viewDirty = true;
  redrawGL(false, 0);
  onDisplayChange();
}

// ---- slides ----

namespace {

// Makes slide index of the shell's list the only current one, stores the
// page's quality (1..126) in its options and shows it.
void showListedSlide(const GVector<VekView*>& slides, int index, int quality, const char* transition) {
  for (int i = 0; i < slides.size(); i++) slides[i]->flags &= ~1u;
  VekView* slide = slides[index];
  slide->flags |= 1u;
  if (quality > 0) {
    if (slide->displayBytes.size() < VekView::DisplayBytesSize)
      slide->displayBytes.resize(VekView::DisplayBytesSize, 0);
    slide->displayBytes.r(9) = static_cast<unsigned char>(quality);
  }
  slide->display(0xF0FFF, transition);
}

}  // namespace

void VekPluginInterface::setCurrentSlide() {
  if (!viewDirty) return;
  viewDirty = false;
  updateProject();
  GVector<VekView*> slides = VekView::listVekSlides(nullptr);
  const int count = slides.size();
  nofSlides = count;  // slides made by commands since the project was read count too
  if (antialias != -1) vxSceneAntialias = antialias > 0;
  if (!keepSlide && count > 0) {
    if (currentSlide >= count) currentSlide = count - 1;
    if (currentSlide < 0) currentSlide = 0;
  }
  if (graphicsQuality != 0) setIntegerSetting("GRAPHICS.quality", graphicsQuality);
  if (!keepSlide && currentSlide >= 0 && currentSlide < count) {
    const int quality = graphicsQuality >= 1 && graphicsQuality <= 126 ? graphicsQuality : 0;
    // The first display comes without a transition: an empty but set text.
    const char* transition = firstDisplay ? "" : nullptr;
    firstDisplay = false;
    showListedSlide(slides, currentSlide, quality, transition);
  } else {
    vkRestoreView(0);
  }
  keepSlide = false;
  compileLists(0xF7FFF, 0);
  updateTimer();
  onDisplayChange();
}

// ---- size ----

void VekPluginInterface::resizeControl(int width, int height) {
  lock(true);
  if (switchContext()) {
    if (GF_WINDOW* window = shellWindow()) {
      if (width == 0) width = window->width;
      if (height == 0) height = window->height;
      if (width != window->width || height != window->height)
        vkResize(window->width, window->height, width, height);
      window->width = width;
      window->height = height;
      redrawControlNoLock(sh->rocking != 0, 0);
    }
  }
  saveContext();
  unlock(true);
}

// ---- rocking and stack play ----

void VekPluginInterface::updateTimer() {
  if (!shell) return;
  if (animating(shell)) {
    if (controlId() && !rockTimer)
      rockTimer = g_timeout_add(kRockingPeriodMs, reinterpret_cast<GSourceFunc>(TimerAction),
                                this);
  } else if (controlId() && rockTimer) {
    g_source_remove(rockTimer);
    rockTimer = 0;
  }
}

int VekPluginInterface::TimerAction(void* data) {
  VekPluginInterface* viewer = liveViewer(data);
  if (!viewer) return FALSE;
  viewer->timerEvent(1);
  return TRUE;
}

void VekPluginInterface::timerEvent(int kind) {
  if (downloading) return;
  // A locked region open further up this thread's stack (a script in a
  // nested loop, a modal dialog): the tick must not draw.
  if (pthread_equal(contextMutex.creator(), pthread_self()) && contextMutex.depth() > 0) return;
  if (!contextMutex.tryLock()) return;
  contextMutex.unlock();
  if (kind != 1) return;
  if (animating(shell)) {
    immediateRedrawGL(true, 0);
  } else if (controlId() && rockTimer) {
    g_source_remove(rockTimer);
    rockTimer = 0;
  }
}
