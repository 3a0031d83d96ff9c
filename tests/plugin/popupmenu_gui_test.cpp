// The pop-up menu, view groups and wheel through vkb-host pages under an X
// server of the test's own: a click on the menu button opens the menu and
// its "Export As Image..." writes a picture twice the window's size, a
// cancelled chooser writes nothing, "Load New File..." reads the chosen
// project, a missing label is reported, wheel steps zoom, and a drag in
// one of two grouped viewers turns both while a third stays put.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tables/shell/pitem.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "base/values/kivmap.h"
#include "graphics/slides/slide.h"
#include "plugin/instance.h"
#include "tests/plugin/fakebrowser.h"
#include "tests/removetree.h"

namespace popupmenu_gui_test {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool same(const Picture& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
  // Pixels that are not the black background.
  int lit() const {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      if (rgb[i] > 40 || rgb[i + 1] > 40 || rgb[i + 2] > 40) ++n;
    return n;
  }
};

bool readPng(const std::string& path, Picture* out) {
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (!pb) return false;
  out->width = gdk_pixbuf_get_width(pb);
  out->height = gdk_pixbuf_get_height(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb), n = gdk_pixbuf_get_n_channels(pb);
  const guchar* px = gdk_pixbuf_get_pixels(pb);
  out->rgb.clear();
  for (int y = 0; y < out->height; ++y)
    for (int x = 0; x < out->width; ++x)
      for (int c = 0; c < 3; ++c) out->rgb.push_back(px[y * stride + x * n + c]);
  g_object_unref(pb);
  return true;
}

class MenuPage : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/menuguiXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    writeFile("lsan.supp",
              "leak:libX11.so\nleak:swrast_dri.so\nleak:libGLX\nleak:libglapi.so\n"
              "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
              "leak:libgtk-x11-2.0.so\nleak:libgdk-x11-2.0.so\nleak:libpango\n"
              "leak:libcairo.so\nleak:libgdkglext\nleak:libLLVM\nleak:libgio-2.0.so\n");
  }
  void TearDown() override {
    if (!testfiles::removeTree(dir_)) ADD_FAILURE() << "cannot remove " << dir_;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string ala() { return std::string(VKB_SOURCE_DIR) + "/examples/ala.pdb"; }
  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(path(name)) << text;
  }
  // Runs the page in the host; its exit status, its output kept.
  int runPage(const std::string& page) {
    writeFile("page.txt", page);
    std::string cmd = "cd '" + dir_ + "' && HOME='" + dir_ + "' TMPDIR='" + dir_ +
                      "' LSAN_OPTIONS=suppressions=lsan.supp:print_suppressions=0"
                      " timeout 120 '" VKB_HOST "' --plugin '" VKB_PLUGIN_SO
                      "' --page page.txt 2>'" + path("stderr.txt") + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    out_.clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out_.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool has(const std::string& text) const { return out_.find(text) != std::string::npos; }
  bool exists(const std::string& name) const {
    struct stat st;
    return stat(path(name).c_str(), &st) == 0;
  }
  Picture picture(const std::string& name) {
    Picture p;
    EXPECT_TRUE(readPng(path(name), &p)) << name;
    return p;
  }

  std::string dir_, out_;
};

// The menu button of a 400 x 300 viewer: the logo drawn 20 pixels wide,
// 4 from the lower right corner.
const char kMenuClick[] = "click 386 286\nwait 400\n";

TEST_F(MenuPage, ExportWritesAPictureTwiceTheWindow) {
  ASSERT_EQ(runPage("embed width=400 height=300 src=" + ala() + "\nwait 2500\n" + kMenuClick +
                    "answer-dialog " + path("picture") + "\n"
                    "menu Export As Image...\n"
                    "quit\n"),
            0);
  EXPECT_TRUE(has("dialog: " + path("picture") + "\n")) << out_;
  EXPECT_TRUE(has("menu: Export As Image...\n")) << out_;
  ASSERT_TRUE(exists("picture.png")) << out_;
  Picture p = picture("picture.png");
  EXPECT_EQ(p.width, 800);
  EXPECT_EQ(p.height, 600);
  EXPECT_GT(p.lit(), 2000);  // the molecule, not a blank picture
}

TEST_F(MenuPage, ACancelledChooserWritesNothing) {
  ASSERT_EQ(runPage("embed width=400 height=300 src=" + ala() + "\nwait 2500\n" + kMenuClick +
                    "cancel-dialog\n"
                    "menu Export As Image...\n"
                    "quit\n"),
            0);
  EXPECT_TRUE(has("dialog: cancelled\n")) << out_;
  EXPECT_TRUE(has("menu: Export As Image...\n")) << out_;
  EXPECT_FALSE(exists("vekweb.png"));
}

TEST_F(MenuPage, LoadNewFileReadsTheChosenProject) {
  ASSERT_EQ(runPage("embed width=400 height=300\nwait 1500\nsnapshot grey.png 1\n" +
                    std::string(kMenuClick) + "answer-dialog " + ala() + "\n"
                    "menu Load New File...\n"
                    "wait 800\nsnapshot loaded.png 1\nquit\n"),
            0);
  EXPECT_TRUE(has("menu: Load New File...\n")) << out_;
  EXPECT_EQ(picture("grey.png").lit(), 400 * 300);
  Picture loaded = picture("loaded.png");
  EXPECT_GT(loaded.lit(), 500);
  EXPECT_LT(loaded.lit(), 400 * 300 / 2);  // the black scene with the molecule
}

TEST_F(MenuPage, AMissingLabelIsReported) {
  ASSERT_EQ(runPage("embed width=400 height=300 src=" + ala() + "\nwait 2500\n" +
                    "menu Center\n" + kMenuClick +
                    "menu Slides > 1 first\n"
                    "menu Nothing here\n"
                    "menu Center\n"
                    "quit\n"),
            0);
  // Before the click no menu is open; a project without slides has no
  // Slides entry.
  EXPECT_TRUE(has("menu Center: not found\n")) << out_;
  EXPECT_TRUE(has("menu Slides > 1 first: not found\n")) << out_;
  EXPECT_TRUE(has("menu Nothing here: not found\n")) << out_;
  EXPECT_TRUE(has("menu: Center\n")) << out_;
}

TEST_F(MenuPage, WheelStepsZoom) {
  // Up grows the picture (the engine's zoom out of the view volume),
  // down shrinks it.
  ASSERT_EQ(runPage("embed width=400 height=300 src=" + ala() + "\nwait 2500\n"
                    "snapshot before.png 1\n"
                    "scroll up 200 150\nscroll up 200 150\nwait 600\n"
                    "snapshot up.png 1\n"
                    "scroll down 200 150\nscroll down 200 150\nscroll down 200 150\n"
                    "scroll down 200 150\nwait 600\nsnapshot down.png 1\nquit\n"),
            0);
  const int before = picture("before.png").lit(), up = picture("up.png").lit(),
            down = picture("down.png").lit();
  EXPECT_GT(up, before * 11 / 10) << before << " " << up;
  EXPECT_LT(down, before * 9 / 10) << before << " " << down;
}

TEST_F(MenuPage, AGroupTurnsTogether) {
  // Three viewers of one entry side by side; the first two in a group.
  const std::string embed = "embed width=200 height=160 src=" + ala() + "\n";
  ASSERT_EQ(runPage(embed + embed + embed + "wait 3000\n"
                    "viewer 1\ncall AddToGroup \"g\"\nviewer 2\ncall AddToGroup \"g\"\n"
                    "call AddToGroup \"g\"\n"
                    "snapshot a1.png 1\nsnapshot a2.png 2\nsnapshot a3.png 3\n"
                    "drag 70 80 140 100 400\nwait 800\n"
                    "snapshot b1.png 1\nsnapshot b2.png 2\nsnapshot b3.png 3\nquit\n"),
            0);
  EXPECT_TRUE(has("drag 70 80 140 100: done\n")) << out_;
  Picture a1 = picture("a1.png"), a2 = picture("a2.png"), a3 = picture("a3.png");
  Picture b1 = picture("b1.png"), b2 = picture("b2.png"), b3 = picture("b3.png");
  ASSERT_TRUE(a1.same(a2));
  ASSERT_TRUE(a1.same(a3));
  EXPECT_FALSE(b1.same(a1));  // the dragged viewer turned
  EXPECT_TRUE(b2.same(b1));   // its group member followed
  EXPECT_TRUE(b3.same(a3));   // the viewer outside the group stayed put
}

// ---- the menu in this process

NPError noUrl(NPP, const char*, const char*) { return NPERR_NO_ERROR; }

std::string labelOf(GtkWidget* item) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  return child && GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "-";
}

std::vector<GtkWidget*> itemsOf(GtkWidget* menu) {
  std::vector<GtkWidget*> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = children; l; l = l->next) items.push_back(GTK_WIDGET(l->data));
  g_list_free(children);
  return items;
}

std::string labels(GtkWidget* menu) {
  std::string text;
  for (GtkWidget* item : itemsOf(menu)) text += labelOf(item) + "|";
  return text;
}

// The newest menu attached to nothing (the pop-up, not a submenu).
GtkWidget* poppedMenu() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (child && GTK_IS_MENU(child) && !gtk_menu_get_attach_widget(GTK_MENU(child)) &&
        gtk_widget_get_mapped(GTK_WIDGET(l->data)))
      found = child;
  }
  g_list_free(windows);
  return found;
}

void pump() {
  for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

class MenuInProcess : public testing::Test, protected fakebrowser::Browser {
protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    install(noUrl);
  }
  void TearDown() override {
    destroyAll();
    pump();
  }
  // Two named slides and one script in the viewer's shell.
  static void fill(VekPluginInstance* v) {
    v->lock(true);
    int index = -1;
    ASSERT_TRUE(mkshva("deck", WD_PARRAY, &index));
    S_VAPTAY* p = &sh->vaptay[index];
    p->itemKind = PT_SLIDE;
    for (const char* name : {"first", "second"}) {
      ASSERT_TRUE(NRENEW(p->pt, void*, static_cast<long long>(p->size) + 1));
      VekView* slide = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
      if (slide->texts.size() < 1) slide->texts.append(KivString(""));
      slide->texts.r(VekView::TextName) = KivString(name);
      p->pt[p->size++] = slide;
    }
    v->unlock(true);
    v->runScript(KivString("s_spin = \"rocking = 1\"\n"), -1, true);
    v->lock(true);
    for (int i = 0; i < sh->nStrings; ++i)
      if (std::string(sh->vast[i].name) == "s_spin") sh->vast[i].flags |= VA_COMMAND_TEXT;
    v->unlock(true);
  }
};

TEST_F(MenuInProcess, EntriesInOrderAndTheCallbackTakesItsRecord) {
  VekPluginInstance* v = create();
  fill(v);
  v->PopupMenu(0, 0);
  pump();
  GtkWidget* menu = poppedMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(labels(menu),
            "Slides|-|Scripts|-|Rocking|-|Center|-|Export As Image...|Load New File...|-|"
            "About...|Visit vek.example.org|");
  std::vector<GtkWidget*> top = itemsOf(menu);
  GtkWidget* slides = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top[0]));
  ASSERT_NE(slides, nullptr);
  EXPECT_EQ(labels(slides), "1 first|2 second|");
  std::vector<GtkWidget*> entries = itemsOf(slides);
  ASSERT_EQ(entries.size(), 2u);
  // The current slide's entry is a checked check item, the others plain.
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(entries[0]));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entries[0])));
  EXPECT_FALSE(GTK_IS_CHECK_MENU_ITEM(entries[1]));
  EXPECT_EQ(labels(gtk_menu_item_get_submenu(GTK_MENU_ITEM(top[2]))), "s_spin|");

  EXPECT_NE(g_object_get_data(G_OBJECT(entries[1]), "vek-menu-entry"), nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(entries[1]));
  EXPECT_EQ(v->currentSlide, 1);
  // The callback took and freed the record: a second activation is idle.
  EXPECT_EQ(g_object_get_data(G_OBJECT(entries[1]), "vek-menu-entry"), nullptr);
  v->currentSlide = 0;
  gtk_menu_item_activate(GTK_MENU_ITEM(entries[1]));
  EXPECT_EQ(v->currentSlide, 0);
  // The script entry runs the variable marked.
  gtk_menu_item_activate(GTK_MENU_ITEM(itemsOf(gtk_menu_item_get_submenu(GTK_MENU_ITEM(top[2])))[0]));
  EXPECT_STREQ(v->getShellVar(KivString("rocking")).c_str(), "{\n \"rocking\": 1\n}");
  // Closing the menu destroys it with the records never used.
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  pump();
  EXPECT_EQ(poppedMenu(), nullptr);
}

TEST_F(MenuInProcess, AnEntryOfADestroyedViewerDoesNothing) {
  VekPluginInstance* v = create();
  v->PopupMenu(0, 0);
  pump();
  GtkWidget* menu = poppedMenu();
  ASSERT_NE(menu, nullptr);
  g_object_ref(menu);
  std::vector<GtkWidget*> top = itemsOf(menu);
  ASSERT_EQ(labelOf(top[0]), "Rocking");  // no slides, no scripts
  GtkWidget* rocking = top[0];
  g_object_ref(rocking);
  NPP_Destroy(&npps.back(), nullptr);
  npps.back().pdata = nullptr;
  gtk_menu_item_activate(GTK_MENU_ITEM(rocking));  // the viewer is gone: nothing
  g_object_unref(rocking);
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  pump();
  g_object_unref(menu);
}

TEST_F(MenuInProcess, CreateDestroyCyclesWithMenusAndGroups) {
  for (int round = 0; round < 3; ++round) {
    VekPluginInstance* a = create();
    VekPluginInstance* b = create();
    a->addToGroup("cycle");
    b->addToGroup("cycle");
    a->PopupMenu(0, 0);
    pump();
    NPP_Destroy(&npps[npps.size() - 2], nullptr);
    npps[npps.size() - 2].pdata = nullptr;
    if (GtkWidget* menu = poppedMenu()) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    pump();
    NPP_Destroy(&npps.back(), nullptr);
    npps.back().pdata = nullptr;
    EXPECT_EQ(VekPluginInterface::groups[KivString("cycle")].size(), 0);
  }
}

}  // namespace popupmenu_gui_test
