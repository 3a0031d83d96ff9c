// A started shell with a GL window on the test's X server (a GTK plug in a
// socket, 320 x 240, through ginit), objects read from PDB text, atoms
// placed in code, settings set by name, and matrices loaded in column
// order: what the picking and mouse-action tests share.
#ifndef VKB_TESTS_GRAPHICS_RENDER_GLFIXTURE_H
#define VKB_TESTS_GRAPHICS_RENDER_GLFIXTURE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/testshell.h"

#include <GL/gl.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>
#include <gdk/gdkx.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"

namespace glfixture {

const int kWidth = 320, kHeight = 240;

inline void pump(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  } while (g_get_monotonic_time() < end);
}

// One PDB ATOM line; coordinates are set in code afterwards.
inline std::string atomLine(int serial, const char* name, const char* residue, int resSeq) {
  // Names of up to three characters start in the second column of their
  // field (a name in the first is read as a two-letter element).
  char field[8];
  std::snprintf(field, sizeof field, std::strlen(name) < 4 ? " %-3s" : "%-4s", name);
  char line[100];
  std::snprintf(line, sizeof line, "ATOM  %5d %s %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00\n",
                serial % 100000, field, residue, resSeq % 10000, 0.0, 0.0, 0.0);
  return line;
}

class GlTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    gdk_gl_init(nullptr, nullptr);
    toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(toplevel), kWidth, kHeight);
    socket = gtk_socket_new();
    gtk_container_add(GTK_CONTAINER(toplevel), socket);
    gtk_widget_show_all(toplevel);
    pump(50);
    GF_WINDOW* w = &sh->ext->mainWindow;
    memset(w, 0, sizeof *w);
    sh->ext->currentWindow = w;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    w->display = display;
    w->screen = DefaultScreen(display);
    w->width = kWidth;
    w->height = kHeight;
    w->parent = gtk_socket_get_id(GTK_SOCKET(socket));
    plug = gtk_plug_new(w->parent);
    gtk_widget_set_double_buffered(plug, FALSE);
    w->widget = plug;
    ASSERT_EQ(ginit(), 1);
    gtk_widget_show(plug);
    pump(50);
    glViewport(0, 0, kWidth, kHeight);
    loadView(1.0);
  }
  void TearDown() override {
    if (sh && sh->ext && sh->ext->mainWindow.context) vktkCloseWindow();
    if (plug) gtk_widget_destroy(plug);
    if (toplevel) gtk_widget_destroy(toplevel);
    pump(20);
    nkr = 0;
    ShellOutputTest::TearDown();
  }

  // Identity projection; modelview scaled by s (s x 160 pixels per
  // Angstrom across the 320-pixel width).
  static void loadView(double s) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(s, s, s);
  }
  static std::vector<double> matrix(GLenum which) {
    std::vector<double> m(16);
    glGetDoublev(which, m.data());
    return m;
  }

  // Reads PDB text into a new object; its atoms in chain order, marked in
  // slot 0 (atoms that came with coordinates).
  std::vector<S_AT*> readPdb(const std::string& text) {
    bstropen(text.c_str());
    bftolw();
    std::vector<S_AT*> atoms;
    std::string e = testshell::errorsOf([&] { rd_pdb("", 0, "t", PDB_MEMORY, nullptr); });
    testshell::drain(out);
    S_OB* ob = sh->firstObject;
    while (ob && ob->next) ob = ob->next;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      a->selMask |= 1;
      a->re->selMask |= 1;
      a->re->ml->selMask |= 1;
      atoms.push_back(a);
    }
    if (ob) ob->selMask |= 1;
    return atoms;
  }
  // n atoms named "c" of one residue each, shown as wire, all at 0.
  std::vector<S_AT*> atoms(int n, const char* name = "c") {
    std::string text;
    for (int i = 0; i < n; i++) text += atomLine(i + 1, name, "ala", i + 1);
    std::vector<S_AT*> list = readPdb(text);
    for (S_AT* a : list) a->dsw[0] = 1;
    return list;
  }
  static void place(S_AT* a, double x, double y, double z) {
    a->x = x;
    a->y = y;
    a->z = z;
  }

  static void setPreference(const char* name, int index) {
    int type = 0;
    auto* p = static_cast<S_VAPREF*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_PREFERENCE) << name;
    p->current = index;
  }
  static void setLogical(const char* name, int value) {
    int type = 0;
    auto* p = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    p->value = static_cast<unsigned char>(value);
  }
  static bool inGraph(const S_AT* a) { return a->selMask & slotBit(6); }

  GtkWidget* toplevel = nullptr;
  GtkWidget* socket = nullptr;
  GtkWidget* plug = nullptr;
};

}  // namespace glfixture

#endif
