// The desktop event loop: X events of the engine's own windows polled and
// dispatched to the key and mouse handlers, one turn of the hosting
// toolkit's loop for a window a toolkit owns, the window geometry, the X
// terminal that takes over the shell's input and output, and the pipe to
// a GUI process.
#include "graphics/render/eventloop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/interrupt.h"       // VEKfilename
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vardelete.h"  // dtGrob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/alimove.h"
#include "graphics/render/connect.h"  // maskRestore
#include "graphics/display/dsstate.h"  // undisplay
#include "graphics/render/glsetup.h"  // vkResize
#include "graphics/render/glwindow.h"
#include "graphics/render/grobedit.h"  // vxGrobEdit
#include "graphics/render/keymap.h"
#include "engine/sequence/align/alihelpers.h"  // vkBindKeyExec
#include "graphics/display/labels.h"           // dtStringLabel
#include "graphics/render/mousebind.h"
#include "graphics/render/pick.h"
#include "graphics/render/redraw.h"  // vxHdwStereo, LeftWindowHeight
#include "graphics/render/rotate.h"  // vkZoomIn, vkZoomOut
#include "graphics/render/stereo.h"  // site windows

extern char** environ;

int lastEventType = 0;
unsigned long deleteWindowAtom = 0;
int gfWindowMapped = 1;
int auxVekPid = 0;
int controlPipe[2] = {-1, -1};
char vkTermProgram[256] = "";
char vkTermFont[256] = "";

namespace eventloop {

const int kAllLists = 0xf7fff;
// The last pointer position that produced a motion call.
int lastX = 0, lastY = 0;

GF_WINDOW* current() { return sh && sh->ext ? sh->ext->currentWindow : nullptr; }

bool bug() { return settingOn("l_bug"); }

// An alignment is linked to the graphics while its cursor is shown.
bool alignmentLinked() { return sh->ext->cursorOn && sh->ext->cursorResidue; }

// Whether the key of the event is still held down.
bool keyHeld(Display* d, unsigned keycode) {
  char keys[32];
  XQueryKeymap(d, keys);
  return keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8)));
}

// Comma and period: the graphic string under the pointer, or else the
// view, steps once for the press and again while the key is held, another
// press of the same key follows, and nothing else (no window-manager
// message) waits. Label zoom does nothing in this system, so a hit string
// only redraws. The event that ended the run goes back on the queue
// unless it was the key's release.
void zoomKey(Display* d, const XKeyEvent& key, KeySym sym, int ctrl, int alt, int height) {
  const int label = vkPickLabel(key.x, height - key.y);
  for (bool first = true;; first = false) {
    if (label < 0) {
      if (!first) vkRedraw(1);
      if (sym == XK_comma)
        vkZoomIn(ctrl, alt);
      else
        vkZoomOut(ctrl, alt);
    }
    XEvent next;
    if (XCheckTypedEvent(d, ClientMessage, &next)) {
      XPutBackEvent(d, &next);
      break;
    }
    if (XPending(d) == 0) {
      // No release has come yet: go on only while the key is really held,
      // so that a release delivered elsewhere cannot keep the loop going.
      if (keyHeld(d, key.keycode)) continue;
      break;
    }
    XNextEvent(d, &next);
    if (next.type == KeyPress && XLookupKeysym(&next.xkey, 0) == sym) continue;
    if (next.type != KeyRelease) XPutBackEvent(d, &next);
    break;
  }
}

// BackSpace: the graphic string, residue label or site label under the
// pointer is removed; true when one was.
bool deleteLabel(int x, int gy) {
  const int label = vkPickLabel(x, gy);
  if (label >= 0 && label < 64) {
    dtStringLabel(label);
    return true;
  }
  const int plane = sh->ext->gfPlane;
  if (S_RE* re = vkPickResLabel(x, gy)) {
    re->dsw[0] &= ~0x10000u;
    if (plane > 0 && plane < 8) re->dsw[plane] &= ~0x10000u;
    compileLists(64, 0);
    return true;
  }
  int tag = 0;
  if (S_SWFT* site = vkPickSiteLabel(x, gy, &tag)) {
    site->dsw[0] &= ~0x80000u;
    if (plane > 0 && plane < 8) site->dsw[plane] &= ~0x80000u;
    compileLists(0x80000, 0);
    return true;
  }
  return false;
}

// Delete with graphics objects selected for editing: they are deleted,
// from the last so that the indexes of the others stay.
void deleteEditedGrobs() {
  for (int i = sh->nGrobs - 1; i >= 0; i--)
    if (sh->vagrob[i].display[0] & GROB_EDITED) dtGrob(i, nullptr);
  vxGrobEdit = 0;
  vkRedraw(0);
}

bool keyPress(Display* d, GF_WINDOW* w, XKeyEvent& key) {
  lastEventType = 2;
  char text[1001] = "";
  KeySym sym = 0;
  const int n = XLookupString(&key, text, 1000, &sym, nullptr);
  text[n > 0 ? n : 0] = 0;
  if (bug()) wrou("Key pressed: %4x = %s\n", static_cast<unsigned>(sym), text);
  const unsigned state = key.state;
  const int ctrl = (state & static_cast<unsigned>(VKControlMask)) ? 1 : 0;
  const int shift = (state & static_cast<unsigned>(VKShiftMask)) ? 1 : 0;
  const int alt = (state & static_cast<unsigned>(VKMod1Mask)) ? 1 : 0;
  const int gy = w->height - key.y;
  bool redraw = false;
  switch (sym) {
    case XK_comma:
    case XK_period:
      zoomKey(d, key, sym, ctrl, alt, w->height);
      redraw = true;
      break;
    case XK_Linefeed:
    case XK_Return:
    case XK_KP_Enter:
      sh->graphicsEvent = 1;
      break;
    case XK_Escape:
      if (sh->rocking || sh->ext->stackPlayOn) {
        sh->rocking = 0;
        sh->ext->stackPlayOn = 0;
        sh->interruptRequest = 1;
      } else {
        // A plug is never full screen: Escape always restores.
        maskRestore();
        compileLists(kAllLists, 0);
        redraw = true;
      }
      break;
    case XK_Left: tagMove(1, ctrl, shift); break;
    case XK_Right: tagMove(2, ctrl, shift); break;
    case XK_Prior: tagMove(6, ctrl, shift); break;
    case XK_Next: tagMove(7, ctrl, shift); break;
    case XK_Insert:
      if (alignmentLinked()) tagMove(8, ctrl, shift);
      redraw |= deleteLabel(key.x, gy);
      break;
    case XK_BackSpace:
      redraw |= deleteLabel(key.x, gy);
      break;
    case XK_Delete:
      if (vxGrobEdit) deleteEditedGrobs();
      if (alignmentLinked()) tagMove(5, ctrl, shift);
      break;
    case XK_space:
    case XK_Up:
    case XK_Down:
      break;
    default:
      if (sym >= XK_F1 && sym <= XK_F12)
        vkBindKeyExec(ctrl, alt, 1, static_cast<int>(sym - XK_F1));
      else
        redraw |= KeyPressEvent(static_cast<int>(sym & 0xff), state);
      break;
  }
  if (bug()) {
    if (ctrl) wrou("with Ctrl \n");
    if (shift) wrou("with Shift\n");
  }
  return redraw;
}

bool buttonPress(const XButtonEvent& b) {
  if (bug()) wrou("Press x= %d, y= %d \n", b.x, b.y);
  lastEventType = 4;
  const int ctrl = (b.state & static_cast<unsigned>(VKControlMask)) ? 1 : 0;
  const int alt = (b.state & static_cast<unsigned>(VKMod1Mask)) ? 1 : 0;
  switch (b.button) {
    case 4:
    case 6:
      vkZoomOut(ctrl, alt);
      return true;
    case 5:
    case 7:
      vkZoomIn(ctrl, alt);
      return true;
    default:
      return ButtonPressEvent(static_cast<int>(b.button), b.state, b.x, b.y, DoubleClick(0), 0);
  }
}

bool buttonRelease(const XButtonEvent& b) {
  lastEventType = 5;
  DoubleClick(1);
  bool redraw = ButtonPressEvent(static_cast<int>(b.button), b.state, b.x, b.y, 0, 1);
  if (bug()) wrou("button %d released\n", b.button);
  if (settingOn("l_easyRotate")) redraw = true;
  return redraw;
}

void motion(const XMotionEvent& m) {
  lastEventType = 6;
  if (std::abs(m.x - lastX) + std::abs(m.y - lastY) <= 6) return;
  lastX = m.x;
  lastY = m.y;
  MouseMoveEvent(m.x, m.y);
  // Full screen would pop up the tool bars here; a plug never is.
}

// Expose events of the same window already queued behind this one are
// taken with it: one redraw answers them all.
void collapseExposures(Display* d, Window window) {
  while (XEventsQueued(d, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(d, &next);
    if (next.type != Expose || next.xexpose.window != window) break;
    XNextEvent(d, &next);
  }
}

// The record's position on the root window.
void rootPosition(Display* d, GF_WINDOW* w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w->window, &a)) return;
  Window child;
  int x = 0, y = 0;
  if (XTranslateCoordinates(d, w->window, RootWindow(d, w->screen), a.x, a.y, &x, &y, &child)) {
    w->x = x;
    w->y = y;
  }
}

void configure(Display* d, GF_WINDOW* w, int width, int height) {
  rootPosition(d, w);
  if (width != w->width || height != w->height) {
    vkResize(w->width, w->height, width, height);
    w->width = width;
    w->height = height;
  }
  GF_WINDOW* second = vxHdwStereo && stereoMode == 0 ? stereoSecondWindow() : nullptr;
  if (second && second->display && second->window) {
    const int x = w->x, y = w->y + static_cast<int>(settingInteger("stereoWinOffset", 512));
    const int dx = x - second->x, dy = y - second->y;
    const int dw = w->width - second->width, dh = w->height - second->height;
    if (dx || dy || dw || dh) {
      second->x = x;
      second->y = y;
      second->width = w->width;
      second->height = w->height;
      XMoveResizeWindow(second->display, second->window, x, y, static_cast<unsigned>(w->width),
                        static_cast<unsigned>(w->height));
    }
    if (bug()) wrou("Configure 2 dx,dy,dw,dh= {%d, %d, %d, %d}\n", dx, dy, dw, dh);
  }
  if (bug()) wrou("Configure x,y,w,h= {%d, %d, %d, %d}\n", w->x, w->y, w->width, w->height);
}

// One event of the current window's display; true when it asks for a
// redraw. Returns after a delete-window message closed the window.
bool dispatch(Display* d, GF_WINDOW* w, XEvent& e, bool* closed) {
  switch (e.type) {
    case KeyPress: return keyPress(d, w, e.xkey);
    case ButtonPress: return buttonPress(e.xbutton);
    case ButtonRelease: return buttonRelease(e.xbutton);
    case MotionNotify: motion(e.xmotion); return false;
    case Expose:
      collapseExposures(d, e.xexpose.window);
      return true;
    case UnmapNotify:
      if (e.xunmap.window == w->window) {
        lastEventType = 18;
        gfWindowMapped = 0;
      }
      return false;
    case MapNotify:
      if (e.xmap.window == w->window) {
        lastEventType = 19;
        gfWindowMapped = 1;
      }
      return false;
    case ConfigureNotify:
      if (e.xconfigure.window != w->window) return false;
      lastEventType = 22;
      configure(d, w, e.xconfigure.width, e.xconfigure.height);
      return false;
    case ReparentNotify:
      if (e.xreparent.window == w->window) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w->window, &a)) configure(d, w, a.width, a.height);
      }
      return false;
    case ClientMessage:
      lastEventType = 33;
      if (bug()) wrou("ClientMessage\n");
      deleteWindowAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
      if (e.xclient.format == 32 && static_cast<unsigned long>(e.xclient.data.l[0]) == deleteWindowAtom) {
        undisplay(0, 0, -1, -1);
        vktkCloseWindow();
        *closed = true;
      }
      return false;
    case MappingNotify:
      XRefreshKeyboardMapping(&e.xmapping);
      lastEventType = 34;
      return false;
    default:
      return false;
  }
}

// Makes the record's context current on its drawable.
void makeCurrent(GF_WINDOW* w) {
  if (w && w->display && w->window && w->context && glXGetCurrentContext() != w->context)
    glXMakeCurrent(w->display, w->window, w->context);
}

// A window a toolkit owns (the plug) gets its events from the toolkit: it
// takes one turn over the window events it has pending, without waiting,
// and its handlers act on them. Only window events: the host's timers and
// the browser's calls (which may end this very viewer) wait until the
// command that polls has returned. A handler may switch the shell and the
// GL context for another viewer and clear the busy mark of the event it
// handled: all three come back.
void hostTurn(GF_WINDOW* main) {
  S_VKSHELL_* shell = sh;
  const unsigned char busy = sh->ext->eventBusy;
  while (GdkEvent* event = gdk_event_get()) {
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  sh = shell;
  if (sh && sh->ext) {
    sh->ext->eventBusy = busy;
    sh->ext->currentWindow = main;
  }
  makeCurrent(main);
}

bool polling = false;  // rdgfll runs: a handler inside it polls no further

}  // namespace eventloop

using namespace eventloop;

bool vkGetEvent() {
  GF_WINDOW* w = current();
  if (!w || !w->display) return false;
  Display* d = w->display;
  bool redraw = false, closed = false;
  XEvent e;
  while (!closed && (XCheckMaskEvent(d, ~0L, &e) || XCheckTypedEvent(d, ClientMessage, &e)))
    redraw |= dispatch(d, w, e, &closed);
  return redraw && !closed;
}

int rdgfll() {
  if (!sh || !sh->ext || !sh->graphicsActive || polling) return 0;
  polling = true;
  GF_WINDOW* main = &sh->ext->mainWindow;
  sh->ext->currentWindow = main;
  int answer = 0;
  if (main->widget) {
    hostTurn(main);
  } else if (main->display && main->window && !vxOffScreen) {
    answer = vkGetEvent() ? 1 : 0;
    if (answer && sh->graphicsActive) vkRedraw(1);
  }
  const int sites = nSiteWindows();
  for (int i = 0; i < sites && sh && sh->ext; i++) {
    GF_WINDOW* site = siteWindow(i);
    if (!site || !site->display) continue;
    sh->ext->currentWindow = site;
    if (vkGetEvent()) {
      makeCurrent(site);
      vkRedraw(1);
    }
  }
  if (sh && sh->ext) {
    sh->ext->currentWindow = main;
    makeCurrent(main);
  }
  polling = false;
  return answer;
}

int gfTranslateCoordinates(int x, int y, int* outX, int* outY) {
  GF_WINDOW* w = current();
  if (!w || !w->display || !w->window) return 0;
  Window child;
  Window parent = w->parent ? w->parent : RootWindow(w->display, w->screen);
  return XTranslateCoordinates(w->display, w->window, parent, x, y, outX, outY, &child) ? 1 : 0;
}

int wwXYWHupdate() {
  GF_WINDOW* w = current();
  if (!w || !w->display || !w->window || vxOffScreen) return 0;
  XWindowAttributes a;
  if (!XGetWindowAttributes(w->display, w->window, &a)) return 0;
  w->width = a.width;
  w->height = a.height;
  rootPosition(w->display, w);
  return 1;
}

int vkResizeXY(int width, int height, int, int, int, double xScale, double yScale) {
  if (bug()) wrou(" ResizeXY>> %f %f     %d %d\n", xScale, yScale, width, height);
  float side = static_cast<float>(width < height ? width : height);
  if (LeftWindowHeight > 0 && side > LeftWindowHeight) side = static_cast<float>(LeftWindowHeight);
  if (sh && sh->ext) sh->ext->minSide = side;
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  for (int i : {0, 4, 8, 12}) P[i] *= xScale;
  for (int i : {1, 5, 9, 13}) P[i] *= yScale;
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(static_cast<GLenum>(mode));
  return 1;
}

// ---- terminal

namespace eventloop {

// The fifo of one terminal start, in a directory only this user can
// enter; both go when the start is over, however it ends.
struct TermFifo {
  std::string dir, path;
  ~TermFifo() {
    if (!path.empty()) unlink(path.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
  bool make() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vkbterm.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return false;
    dir = name.data();
    const std::string fifo = dir + "/pipe";
    if (mkfifo(fifo.c_str(), 0600) != 0) return false;
    path = fifo;
    return true;
  }
};

// The terminal's arguments by its kind.
std::vector<std::string> termArguments(const std::string& program, const std::string& font,
                                       const std::string& fifo) {
  std::vector<std::string> a = {"vekTerm", "-geometry", "128x20+2281+2025", "-xrm",
                                "*overrideRedirect: True", "-fg", "black", "-bg", "white"};
  if (program.find("dtterm") != std::string::npos) {
    a.insert(a.end(), {"-sb", "-sl", "1024", "-fn", font, "-xrm", "*menuBar: False"});
  } else if (program.find("xwsh") != std::string::npos) {
    a.push_back("-nomenu");
  } else {
    a.insert(a.end(), {"-rw", "-sb", "-sl", "1024", "-fn", font});
  }
  a.insert(a.end(), {"-e", VEKfilename, "-x", fifo});
  return a;
}

// Reads the terminal's report up to its zero byte. The wait ends early
// when the terminal program ends without a report or an interrupt comes.
// 1, 0 after a read error, -1 when nothing is reported.
int readReport(int fd, pid_t child, std::string* text) {
  bool ended = false;
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    const int r = poll(&p, 1, 100);
    if (r < 0 && errno != EINTR) return 0;
    if (r > 0) {
      char c;
      const ssize_t n = read(fd, &c, 1);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return 0;
      if (n == 1) {
        if (c == 0) return 1;
        text->push_back(c);
        continue;
      }
      // End of file: the writer closed; a report without its zero byte
      // is taken as it came.
      if (n == 0) return 1;
    }
    if (sh && sh->userInterrupt) return -1;
    if (ended) return -1;
    int status = 0;
    // One more look at the fifo after the program has gone.
    if (waitpid(child, &status, WNOHANG) == child) ended = true;
  }
}

}  // namespace eventloop

int vkConnectTerm() {
  if (!sh) return 0;
  const std::string program = vkTermProgram[0] ? vkTermProgram : "xterm";
  const std::string font = vkTermFont[0] ? vkTermFont : "*-fixed-medium-r-*-*-14-*";
  if (!pageMayRun(PAGE_RUN_PROGRAM, program.c_str())) return 0;
  TermFifo fifo;
  if (!fifo.make()) return wrer("[3262] failed to create term pipe");
  // The reading end is open before the terminal starts, and does not
  // wait for a writer.
  const int fd = open(fifo.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return wrer("[3265] failed to open term pipe");
  std::vector<std::string> args = termArguments(program, font, fifo.path);
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  pid_t child = 0;
  // A spawned process copies nothing of the threads a host may run.
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    close(fd);
    return wrer("[3263] can't start terminal '%s'.\n\tHint: Check your path for /usr/bin/X11 or "
                "/usr/openwin/bin etc.\n\tFind an X terminal application and add a line to vek.cfg "
                "like\nXTerm xterm",
                program.c_str());
  }
  std::string report;
  const int got = readReport(fd, child, &report);
  close(fd);
  if (got == 0) {
    perror(">");
    return wrer("[3266] can't read term data");
  }
  if (got < 0) return wrer("[3266] can't read term data");
  const size_t blank = report.find(' ');
  if (blank == std::string::npos) return wrer("[3267] bad term data");
  const std::string tty = report.substr(0, blank);
  int window = 0, pid = 0;
  std::sscanf(report.c_str() + blank, "%d %d", &window, &pid);
  auxVekPid = pid;
  if (bug()) wrou("tty = %s winid = %d auxVekPid = %d\n", tty.c_str(), window, auxVekPid);
  // All three are opened before any stream changes, so that a failure
  // leaves the shell's streams as they were; the streams then take the
  // new descriptors in place.
  const int in = open(tty.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return wrer("[3268] can't read from the term");
  const int out = open(tty.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) {
    close(in);
    return wrer("[3269] can't redirect output to the term");
  }
  const int err = open(tty.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (err < 0) {
    close(in);
    close(out);
    return wrer("[3270] can't redirect stderr to the term");
  }
  std::fflush(stdout);
  std::fflush(stderr);
  clearerr(stdin);
  dup2(in, fileno(stdin));
  dup2(out, fileno(stdout));
  dup2(err, fileno(stderr));
  close(in);
  close(out);
  close(err);
  sh->ttyInput = fileno(stdin);
  return window;
}

int vkControlGuiSN(const char* name, const char* value) {
  if (controlPipe[1] < 0 || !name || !value) return 0;
  std::string bytes;
  for (const char* text : {name, value}) {
    const int n = static_cast<int>(std::strlen(text));
    bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
    bytes.append(text, static_cast<size_t>(n));
  }
  // A GUI process that has gone must not end this one: the broken-pipe
  // signal is held back while writing and, when it came, taken.
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  size_t done = 0;
  bool broken = false;
  while (done < bytes.size()) {
    const ssize_t n = write(controlPipe[1], bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      broken = n < 0 && errno == EPIPE;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (broken && !sigismember(&before, SIGPIPE)) {
    const timespec none = {0, 0};
    sigtimedwait(&pipeSignal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return done == bytes.size() ? 1 : 0;
}

__attribute__((weak)) int sendToTtyQt(int, const char*) { return 0; }

int sendToTty(int value, const char* text) { return sendToTtyQt(value, text); }

int vxWinTty() { return 0; }
