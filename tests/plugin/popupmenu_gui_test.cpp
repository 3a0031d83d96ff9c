// The pop-up menu, view groups and wheel through vkb-host pages under an X
// server of the test's own: a click on the menu button opens the menu and
// its "Export As Image..." writes a picture twice the window's size, a
// cancelled chooser writes nothing, "Load New File..." reads the chosen
// project, a missing label is reported, wheel steps zoom, and a drag in
// one of two grouped viewers turns both while a third stays put.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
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

}  // namespace popupmenu_gui_test
