// End-to-end runs of vkb-host with the plug-in under an X server of the
// test's own: snapshots of the grey frame, of a streamed PDB file (on the
// element's background colour), of the default display of a protein with
// its inhibitor, of a streamed molfile, of two viewers with one destroyed,
// stream refusals, the viewers' private folders and the host's own errors;
// labels in their fonts' colours, also with only the "fixed" fonts on the
// server, CPK spheres in element colours, and an idle viewer that uses no
// CPU time.
#include <X11/Xlib.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/removetree.h"

namespace host_gui_test {

struct Rgb {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Whether every pixel of the rectangle [x0,x1) x [y0,y1) has the colour.
  bool all(int x0, int y0, int x1, int y1, Rgb c) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb p = at(x, y);
        if (p.r != c.r || p.g != c.g || p.b != c.b) return false;
      }
    return true;
  }
  // The pixels that differ from the same pixel of the image before and
  // show colour c darkened by shading and depth cueing: k x c within 20 in
  // every channel, k from 0.25 to 1.
  int newPixelsOf(const Image& before, Rgb c) const {
    const int top = std::max({c.r, c.g, c.b});
    int n = 0;
    for (size_t i = 0; i < pixels.size() && i < before.pixels.size(); ++i) {
      const Rgb p = pixels[i], q = before.pixels[i];
      if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
      const double k = static_cast<double>(std::max({p.r, p.g, p.b})) / top;
      n += k >= 0.25 && k <= 1 && std::abs(p.r - k * c.r) <= 20 && std::abs(p.g - k * c.g) <= 20 &&
           std::abs(p.b - k * c.b) <= 20;
    }
    return n;
  }
  bool sameRegion(const Image& o, int x0, int y0, int x1, int y1) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb p = at(x, y), q = o.at(x, y);
        if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
      }
    return true;
  }
};

const Rgb kGrey = {204, 204, 204};
const Rgb kEmpty = {255, 128, 32};  // the host's colour behind a plug

// Decodes a PNG file with an independent reader (gdk-pixbuf).
bool readPng(const std::string& path, Image* out) {
  GError* err = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &err);
  if (!pb) {
    if (err) g_error_free(err);
    return false;
  }
  out->width = gdk_pixbuf_get_width(pb);
  out->height = gdk_pixbuf_get_height(pb);
  int stride = gdk_pixbuf_get_rowstride(pb), n = gdk_pixbuf_get_n_channels(pb);
  const guchar* px = gdk_pixbuf_get_pixels(pb);
  bool rgb = n == 3 && !gdk_pixbuf_get_has_alpha(pb);
  out->pixels.clear();
  for (int y = 0; y < out->height; ++y)
    for (int x = 0; x < out->width; ++x) {
      const guchar* p = px + y * stride + x * n;
      out->pixels.push_back({p[0], p[1], p[2]});
    }
  g_object_unref(pb);
  return rgb;
}

class HostRun : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/hostguiXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // In a sanitizer build the host's leak check skips what the X, GL and
    // GTK libraries keep until exit; leaks of our own code still count.
    writeFile("lsan.supp",
              "leak:libX11.so\nleak:swrast_dri.so\nleak:libGLX\nleak:libglapi.so\n"
              "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
              "leak:libgtk-x11-2.0.so\nleak:libgdk-x11-2.0.so\nleak:libpango\n"
              "leak:libcairo.so\nleak:libgdkglext\nleak:libLLVM\n");
  }
  void TearDown() override {
    if (!testfiles::removeTree(dir_)) ADD_FAILURE() << "cannot remove " << dir_;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string source(const std::string& rel) { return std::string(VKB_SOURCE_DIR) + "/" + rel; }

  // Runs the host from the test folder (HOME and TMPDIR there too); answers
  // its exit status and keeps its standard output.
  int run(const std::string& args) {
    std::string cmd = "cd '" + dir_ + "' && HOME='" + dir_ + "' TMPDIR='" + dir_ +
                      "' LSAN_OPTIONS=suppressions=lsan.supp:print_suppressions=0"
                      " timeout 120 '" VKB_HOST "' --plugin '" VKB_PLUGIN_SO "' " + args +
                      " 2>'" + path("stderr.txt") + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    out_.clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out_.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Starts the host on a page in the background, its output in out.txt;
  // answers its process id (the shell execs the host), -1 on failure.
  pid_t start(const std::string& page) {
    std::string cmd = "cd '" + dir_ + "' && HOME='" + dir_ + "' TMPDIR='" + dir_ +
                      "' exec '" VKB_HOST "' --plugin '" VKB_PLUGIN_SO "' --page " + page +
                      " >out.txt 2>'" + path("stderr.txt") + "'";
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  std::string stderrText() const {
    std::ifstream in(path("stderr.txt"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(path(name)) << text;
  }
  bool has(const std::string& text) const { return out_.find(text) != std::string::npos; }

  std::string dir_, out_;
};

TEST_F(HostRun, WithoutSourceTheWindowShowsTheGreyFrame) {
  ASSERT_EQ(run("--snapshot plain.png --after 1500 width=160 height=120"), 0) << stderrText();
  EXPECT_TRUE(has("mime: application/x-orvanta-vkb:vkb:")) << out_;
  EXPECT_TRUE(has("gtk_plug_new\n")) << out_;
  EXPECT_TRUE(has("destroyed viewer 1\n")) << out_;
  Image img;
  ASSERT_TRUE(readPng(path("plain.png"), &img));
  ASSERT_EQ(img.width, 160);
  ASSERT_EQ(img.height, 120);
  EXPECT_TRUE(img.all(0, 0, 160, 120, kGrey));
}

TEST_F(HostRun, AStreamedPdbFileChangesTheImage) {
  std::string ala = source("examples/ala.pdb");
  ASSERT_EQ(run("--snapshot ala.png --after 2500 width=160 height=120 src=" + ala), 0)
      << stderrText();
  EXPECT_TRUE(has("stream done: file://" + ala + "\n")) << out_;
  EXPECT_FALSE(has("stream refused")) << out_;
  Image img;
  ASSERT_TRUE(readPng(path("ala.png"), &img));
  ASSERT_EQ(img.width, 160);
  EXPECT_FALSE(img.all(0, 0, 160, 120, kGrey));
  // The host's private copy of the stream is gone once the viewer is.
  FILE* ls = popen(("ls '" + dir_ + "' | grep -c vkbhost").c_str(), "r");
  char count[16] = {0};
  ASSERT_NE(fgets(count, sizeof count, ls), nullptr);
  pclose(ls);
  EXPECT_STREQ(count, "0\n");
}

// pymol-data's small01.mol streamed into a page: the molfile reader makes
// the object and the viewer shows it in sticks.
TEST_F(HostRun, AStreamedMolfileIsShown) {
  const std::string mol = "/usr/share/pymol/test/dat/small01.mol";
  ASSERT_TRUE(std::ifstream(mol).good()) << mol << " missing: install the Debian package pymol-data";
  ASSERT_EQ(run("--snapshot mol.png --after 2500 width=160 height=120 src=" + mol), 0) << stderrText();
  EXPECT_TRUE(has("stream done: file://" + mol + "\n")) << out_;
  EXPECT_FALSE(has("stream refused")) << out_;
  EXPECT_EQ(stderrText().find("[2796]"), std::string::npos) << stderrText();
  Image img;
  ASSERT_TRUE(readPng(path("mol.png"), &img));
  ASSERT_EQ(img.width, 160);
  EXPECT_FALSE(img.all(0, 0, 160, 120, kGrey));
}

// The element's bgcolor attribute is read before the window exists, whose
// GL set-up starts from a black background: the scene's corner shows the
// attribute's colour (the palette's nearest), not black.
TEST_F(HostRun, TheElementsBackgroundColourOutlivesTheWindowsSetUp) {
  std::string ala = source("examples/ala.pdb");
  ASSERT_EQ(run("--snapshot bg.png --after 2500 width=160 height=120 bgcolor=#336699 src=" + ala), 0)
      << stderrText();
  Image img;
  ASSERT_TRUE(readPng(path("bg.png"), &img));
  ASSERT_EQ(img.width, 160);
  const Rgb c = img.at(2, 2);
  EXPECT_GT(c.b, 120) << c.r << " " << c.g << " " << c.b;
  EXPECT_GT(c.b, c.r + 60) << c.r << " " << c.g << " " << c.b;
  EXPECT_GT(c.g, c.r) << c.r << " " << c.g << " " << c.b;
}

TEST_F(HostRun, AStreamedProjectRunsNoProgramOnLoad) {
  // A page's project reaches the engine as streamed bytes; its run-on-load
  // strings run with the start-up mark, so the unix one is refused while
  // the other one runs.
  vkbbuilder::Project p;
  p.add("n", 7, vkbbuilder::intBody(1));
  p.add("boot", 11, vkbbuilder::stringBody(0x1000 | 0x80, "n = 7"));
  p.add("shell", 11, vkbbuilder::stringBody(0x1000 | 0x80, "unix touch '" + path("ran") + "'"));
  {
    std::ofstream f(path("p.vkb"), std::ios::binary);
    f << p.bytes();
  }
  ASSERT_EQ(run("--snapshot p.png --after 2000 width=96 height=72 src=" + path("p.vkb")), 0) << stderrText();
  EXPECT_TRUE(has("stream done: file://" + path("p.vkb") + "\n")) << out_;
  std::string err = stderrText();
  EXPECT_NE(err.find("unix command is disabled in auto startup sctipts"), std::string::npos) << err << out_;
  struct stat st;
  EXPECT_NE(stat(path("ran").c_str(), &st), 0) << "the project's program ran";
}

TEST_F(HostRun, AMissingSourceIsReportedAndLeavesTheFrame) {
  ASSERT_EQ(run("--snapshot miss.png --after 1200 width=64 height=48 src=no-such.pdb"), 0)
      << stderrText();
  EXPECT_TRUE(has("url not found: no-such.pdb (11)\n")) << out_;
  EXPECT_TRUE(has("src not loaded: no-such.pdb (11)\n")) << out_;
  Image img;
  ASSERT_TRUE(readPng(path("miss.png"), &img));
  EXPECT_TRUE(img.all(0, 0, 64, 48, kGrey));
}

// A small archive of the page whose member inflates to 400 MB: opening it
// counts against the page's 256 MB for its values, so the viewer refuses it
// with the budget's message, stays well below the member's size, and draws.
TEST_F(HostRun, ThePagesArchiveInflatesOnlyWithinItsBudget) {
  std::string make = "/usr/bin/python3 -c \"import zipfile; z = zipfile.ZipFile('" + path("big.kmz") +
                     "', 'w', zipfile.ZIP_DEFLATED); z.writestr('doc.kml', '<kml>' + ' ' * 400000000 + '</kml>');"
                     " z.close()\"";
  ASSERT_EQ(std::system(make.c_str()), 0) << "python3 (Debian package python3) makes the archive";
  std::string cmd = "cd '" + dir_ + "' && HOME='" + dir_ + "' TMPDIR='" + dir_ +
                    "' LSAN_OPTIONS=suppressions=lsan.supp:print_suppressions=0 exec '" VKB_HOST "' --plugin '"
                    VKB_PLUGIN_SO "' --snapshot k.png --after 1200 width=64 height=48 src=big.kmz"
                    " >out.txt 2>'" + path("stderr.txt") + "'";
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  struct rusage use {};
  ASSERT_EQ(wait4(pid, &status, 0, &use), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << stderrText();
  std::ifstream in(path("out.txt"));
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE((out + stderrText()).find("[3265] a script from a web page may take no more than 256 MB for its values"),
            std::string::npos)
      << out << stderrText();
  EXPECT_LT(use.ru_maxrss, 400L * 1024) << "KB at the peak";  // the member alone is 400 MB
  Image img;
  EXPECT_TRUE(readPng(path("k.png"), &img));
}

TEST_F(HostRun, ASecondStreamOfTheProjectIsRefused) {
  // The projectFile attribute makes the plug-in ask for the file; the host's
  // src stream of the same file then finds it busy or already received.
  std::string ala = source("examples/ala.pdb");
  ASSERT_EQ(run("--snapshot s.png --after 2000 width=96 height=72 projectFile=" + ala +
                " src=" + ala),
            0)
      << stderrText();
  EXPECT_TRUE(has("stream done: file://" + ala + "\n")) << out_;
  EXPECT_TRUE(has("stream refused: file://" + ala + " (12)\n")) << out_;
}

TEST_F(HostRun, OneOfTwoViewersIsDestroyedWhileTheOtherStays) {
  writeFile("page.txt",
            "embed width=160 height=120\n"
            "embed width=160 height=120 src=" + source("examples/ala.pdb") + "\n"
            "wait 1500\n"
            "snapshot both.png\n"
            "get currentSlide\n"
            "click 240 60\n"
            "destroy 1\n"
            "wait 500\n"
            "snapshot after.png\n"
            "embed width=160 height=120\n"
            "wait 1500\n"
            "snapshot third.png 3\n"
            "snapshot whole.png\n"
            "destroy 7\n"
            "quit\n");
  ASSERT_EQ(run("--page page.txt"), 0) << stderrText();
  EXPECT_TRUE(has("destroyed viewer 1\n")) << out_;
  EXPECT_TRUE(has("get currentSlide")) << out_;  // a value, or no object yet
  EXPECT_TRUE(has("destroy 7: no such viewer\n")) << out_;
  EXPECT_TRUE(has("destroyed viewer 2\ndestroyed viewer 3\n")) << out_;
  Image both, after, third, whole;
  ASSERT_TRUE(readPng(path("both.png"), &both));
  ASSERT_TRUE(readPng(path("after.png"), &after));
  ASSERT_TRUE(readPng(path("third.png"), &third));
  ASSERT_TRUE(readPng(path("whole.png"), &whole));
  ASSERT_EQ(both.width, 320);
  ASSERT_EQ(both.height, 120);
  EXPECT_TRUE(both.all(0, 0, 160, 120, kGrey));
  EXPECT_FALSE(both.all(160, 0, 320, 120, kGrey));
  ASSERT_EQ(after.width, 320);
  EXPECT_TRUE(after.all(0, 0, 160, 120, kEmpty));        // the plug has gone
  EXPECT_TRUE(after.sameRegion(both, 160, 0, 320, 120));  // the other is intact
  ASSERT_EQ(third.width, 160);
  EXPECT_TRUE(third.all(0, 0, 160, 120, kGrey));  // a new viewer after a shut
  ASSERT_EQ(whole.width, 480);
  EXPECT_TRUE(whole.sameRegion(after, 0, 0, 320, 120));
}

// The "vkbpage-" folders of the page's "list ." answers, one set per
// answer, each name with its kind and permission bits.
std::vector<std::vector<std::string>> privateFolders(const std::string& out) {
  std::vector<std::vector<std::string>> lists;
  std::string::size_type at = 0;
  while ((at = out.find("list .: ", at)) != std::string::npos) {
    lists.emplace_back();
    std::string::size_type line = out.find('\n', at) + 1;
    while (line < out.size() && out.compare(line, 2, "  ") == 0) {
      std::string::size_type end = out.find('\n', line);
      std::string entry = out.substr(line + 2, end - line - 2);
      if (entry.rfind("vkbpage-", 0) == 0) lists.back().push_back(entry);
      line = end + 1;
    }
    at = line;
  }
  return lists;
}

TEST_F(HostRun, EachViewerHasAPrivateFolderWhileItLives) {
  // Viewer 3 is destroyed while its stream still runs: a 2 MB file goes in
  // chunks of 4 kB, one a turn of the main loop.
  writeFile("big.pdb", "REMARK\n" + std::string(2 << 20, 'x') + "\n");
  writeFile("page.txt",
            "embed width=96 height=72\n"
            "embed width=96 height=72 src=" + source("examples/ala.pdb") + "\n"
            "wait 800\n"
            "list .\n"
            "destroy 1\n"
            "list .\n"
            "embed width=96 height=72 src=big.pdb\n"
            "list .\n"
            "destroy 3\n"
            "list .\n"
            "destroy 2\n"
            "list .\n"
            "quit\n");
  ASSERT_EQ(run("--page page.txt"), 0) << stderrText();
  EXPECT_TRUE(has("destroyed viewer 3\n")) << out_;
  EXPECT_TRUE(has("stream ended: file://" + dir_ + "/big.pdb\ndestroyed viewer 3\n")) << out_;
  std::vector<std::vector<std::string>> lists = privateFolders(out_);
  ASSERT_EQ(lists.size(), 5u) << out_;
  ASSERT_EQ(lists[0].size(), 2u) << out_;
  for (const std::string& entry : lists[0])
    EXPECT_EQ(entry.substr(entry.find(' ')), " folder 0700") << entry;
  // Viewer 1's folder is the one that goes with it.
  ASSERT_EQ(lists[1].size(), 1u) << out_;
  EXPECT_TRUE(lists[1][0] == lists[0][1] || lists[1][0] == lists[0][0]);
  ASSERT_EQ(lists[2].size(), 2u) << out_;
  EXPECT_EQ(lists[3], lists[1]) << out_;
  EXPECT_TRUE(lists[4].empty()) << out_;
  FILE* ls = popen(("ls '" + dir_ + "' | grep -c vkbpage-").c_str(), "r");
  char count[16] = {0};
  ASSERT_NE(fgets(count, sizeof count, ls), nullptr);
  pclose(ls);
  EXPECT_STREQ(count, "0\n");
}

TEST_F(HostRun, RefusesBadCommandLinesPagesAndPlugIns) {
  EXPECT_EQ(run("--after 10"), 2);
  EXPECT_NE(stderrText().find("usage: vkb-host"), std::string::npos);
  writeFile("bad.txt", "embed width=10\nwait soon\n");
  EXPECT_EQ(run("--page bad.txt"), 2);
  EXPECT_NE(stderrText().find("bad.txt: line 2: wait takes milliseconds"), std::string::npos)
      << stderrText();
  EXPECT_EQ(run("--page missing.txt"), 2);
  std::string cmd = "cd '" + dir_ + "' && '" VKB_HOST "' --plugin ./nothing.so width=8 2>err.txt";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(HostRun, APageDragEndsAndThePageGoesOn) {
  // The drag loop holds the host's main loop while the button is down; the
  // drag is played from a thread of its own, so it ends with the release
  // and the page goes on.
  writeFile("page.txt",
            "embed width=200 height=160 src=" + source("examples/ala.pdb") + "\n"
            "wait 1200\n"
            "drag 100 120 100 60 400\n"
            "drag 100 80 140 80 200 2 shift\n"
            "drag 20 80 20 120 100 1 ctrl alt\n"
            "get currentSlide\n"
            "quit\n");
  ASSERT_EQ(run("--page page.txt"), 0) << stderrText();
  EXPECT_TRUE(has("drag 100 120 100 60: done\n")) << out_;
  EXPECT_TRUE(has("drag 100 80 140 80: done\n")) << out_;
  EXPECT_TRUE(has("drag 20 80 20 120: done\n")) << out_;
  EXPECT_TRUE(has("get currentSlide")) << out_;
  EXPECT_TRUE(has("destroyed viewer 1\n")) << out_;
}

// The bundled entry 1hpv (the protease with its inhibitor) streamed into a
// viewer gets the default display: ribbons, the inhibitor shown, the waters
// hidden. Each step of the page changes one part of the display and is
// compared with the picture before it: showing the waters changes the
// picture and hiding them again gives it back; the inhibitor has no CPK
// spheres to hide, while hiding the ribbons and then the inhibitor each
// change it.
TEST_F(HostRun, TheDefaultDisplayOfAProteinWithItsInhibitor) {
  writeFile("page.txt",
            "embed width=240 height=180 src=" + source("examples/1hpv.pdb") + "\n"
            "wait 2500\n"
            "snapshot shown.png 1\n"
            "call RunCommands \"display a_*.W\"\n"
            "wait 800\n"
            "snapshot waters.png 1\n"
            "call RunCommands \"undisplay a_*.W\"\n"
            "wait 800\n"
            "snapshot nowaters.png 1\n"
            "call RunCommands \"undisplay cpk a_*.m478\"\n"
            "wait 800\n"
            "snapshot nocpk.png 1\n"
            "call RunCommands \"undisplay ribbon a_\"\n"
            "wait 800\n"
            "snapshot noribbons.png 1\n"
            "call RunCommands \"undisplay a_*.m478\"\n"
            "wait 800\n"
            "snapshot noinhibitor.png 1\n"
            "quit\n");
  ASSERT_EQ(run("--page page.txt"), 0) << stderrText();
  const char* names[] = {"shown", "waters", "nowaters", "nocpk", "noribbons", "noinhibitor"};
  Image img[6];
  for (int k = 0; k < 6; k++) {
    ASSERT_TRUE(readPng(path(std::string(names[k]) + ".png"), &img[k])) << names[k];
    ASSERT_EQ(img[k].width, 240) << names[k];
    ASSERT_EQ(img[k].height, 180) << names[k];
  }
  auto same = [](const Image& a, const Image& b) { return a.sameRegion(b, 0, 0, 240, 180); };
  EXPECT_FALSE(img[0].all(0, 0, 240, 180, kGrey));
  EXPECT_FALSE(same(img[0], img[1])) << "the waters were shown already";
  EXPECT_TRUE(same(img[0], img[2])) << "hiding the waters again changed the picture";
  EXPECT_TRUE(same(img[2], img[3])) << "the inhibitor was drawn as CPK spheres";
  EXPECT_FALSE(same(img[3], img[4])) << "no ribbons were drawn";
  EXPECT_FALSE(same(img[4], img[5])) << "the inhibitor was not drawn";
}

// The scene a page shows made a graphics object: with the protein hidden
// and the object drawn alone the picture comes back where the protein was
// drawn; store image keeps the picture in the page's album and writes no
// file, whatever its name asks for.
TEST_F(HostRun, TheShownSceneAsAGraphicsObjectAndAStoredImage) {
  writeFile("page.txt",
            "embed width=240 height=180 src=" + source("examples/1hpv.pdb") + "\n"
            "wait 2500\n"
            "snapshot shown.png 1\n"
            "call RunCommands \"make grob image name=\\\"g_scene\\\"\\nundisplay a_\\nn = Nof(g_scene)\"\n"
            "call GetShellVar \"n\"\n"
            "wait 800\n"
            "snapshot hidden.png 1\n"
            "call RunCommands \"display g_scene\"\n"
            "wait 800\n"
            "snapshot grob.png 1\n"
            "call RunCommands \"store image \\\"../stored\\\"\\nk = Nof(album)\"\n"
            "call GetShellVar \"k\"\n"
            "quit\n");
  ASSERT_EQ(run("--page page.txt"), 0) << stderrText();
  EXPECT_EQ(stderrText().find("Error>"), std::string::npos) << stderrText();
  EXPECT_FALSE(has("call GetShellVar = {\n \"n\": 0\n}\n")) << out_;
  EXPECT_TRUE(has("call GetShellVar = {\n \"n\": ")) << out_;
  EXPECT_TRUE(has("call GetShellVar = {\n \"k\": 1\n}\n")) << out_;
  Image shown, hidden, grob;
  ASSERT_TRUE(readPng(path("shown.png"), &shown));
  ASSERT_TRUE(readPng(path("hidden.png"), &hidden));
  ASSERT_TRUE(readPng(path("grob.png"), &grob));
  ASSERT_EQ(grob.width, 240);
  // The pixels the protein lit (those of the overlays lit in the hidden
  // picture too): the graphics object lights most of them again.
  const Rgb bg = hidden.at(0, 0);
  auto lit = [&](const Image& im, size_t i) {
    const Rgb p = im.pixels[i];
    return p.r != bg.r || p.g != bg.g || p.b != bg.b;
  };
  int protein = 0, again = 0;
  for (size_t i = 0; i < shown.pixels.size(); i++) {
    if (!lit(shown, i) || lit(hidden, i)) continue;
    protein++;
    again += lit(grob, i);
  }
  EXPECT_GT(protein, 2000);
  EXPECT_GT(again, protein * 3 / 4) << again << " of " << protein;
  EXPECT_FALSE(std::ifstream(path("stored.png")).good());
  EXPECT_FALSE(std::ifstream(dir_ + "/../stored.png").good());
}

// Rocking runs on the host's 10 ms timer: two snapshots a while apart
// differ while the view rocks, and stay the same once it is switched off.
TEST_F(HostRun, RockingMovesTheViewBetweenSnapshots) {
  writeFile("page.txt",
            "embed width=160 height=120 rockView=true src=" + source("examples/ala.pdb") + "\n"
            "wait 2000\n"
            "snapshot a.png\n"
            "wait 700\n"
            "snapshot b.png\n"
            "get rockView\n"
            "set rockView false\n"
            "wait 600\n"
            "snapshot c.png\n"
            "wait 700\n"
            "snapshot d.png\n"
            "quit\n");
  ASSERT_EQ(run("--page page.txt"), 0) << stderrText();
  EXPECT_TRUE(has("get rockView = true\n")) << out_;
  Image a, b, c, d;
  ASSERT_TRUE(readPng(path("a.png"), &a));
  ASSERT_TRUE(readPng(path("b.png"), &b));
  ASSERT_TRUE(readPng(path("c.png"), &c));
  ASSERT_TRUE(readPng(path("d.png"), &d));
  ASSERT_EQ(a.width, 160);
  EXPECT_FALSE(a.all(0, 0, 160, 120, kGrey));  // the molecule is drawn
  EXPECT_FALSE(a.sameRegion(b, 0, 0, 160, 120));
  EXPECT_TRUE(c.sameRegion(d, 0, 0, 160, 120));
}

// Labels are drawn in their fonts' colours: residue labels on the ribbons
// of ubiquitin in the residue font's cyan, by both word orders of the
// command and in the molecule style; atom labels on balls in the atom
// font's rose. Labels on ribbons and balls are the ones drawn shifted
// toward the viewer.
TEST_F(HostRun, LabelsOfResiduesAtomsAndMoleculesInTheirFontColours) {
  const Rgb cyan = {0, 238, 238}, rose = {255, 127, 0};
  writeFile("ubi.txt",
            "embed width=240 height=180 src=" + source("tests/data/pdb/1ubi.pdb") + "\n"
            "wait 2500\n"
            "snapshot ribbons.png 1\n"
            "call RunCommands \"display label residue\"\n"
            "wait 800\n"
            "snapshot residues.png 1\n"
            "call RunCommands \"undisplay label residue\"\n"
            "wait 800\n"
            "snapshot none.png 1\n"
            "call RunCommands \"display residue label a_*.\"\n"
            "wait 800\n"
            "snapshot words.png 1\n"
            "call RunCommands \"undisplay label residue\\ndisplay label residue type=9\"\n"
            "wait 800\n"
            "snapshot molecules.png 1\n"
            "quit\n");
  ASSERT_EQ(run("--page ubi.txt"), 0) << stderrText();
  writeFile("ala.txt",
            "embed width=240 height=180 src=" + source("examples/ala.pdb") + "\n"
            "wait 2000\n"
            "snapshot balls.png 1\n"
            "call RunCommands \"display label atom\"\n"
            "wait 800\n"
            "snapshot atoms.png 1\n"
            "quit\n");
  ASSERT_EQ(run("--page ala.txt"), 0) << stderrText();
  Image ribbons, residues, none, words, molecules, balls, atoms;
  for (auto [name, img] : {std::pair<const char*, Image*>{"ribbons", &ribbons}, {"residues", &residues},
                           {"none", &none}, {"words", &words}, {"molecules", &molecules},
                           {"balls", &balls}, {"atoms", &atoms}}) {
    ASSERT_TRUE(readPng(path(std::string(name) + ".png"), img)) << name;
    ASSERT_EQ(img->width, 240) << name;
  }
  struct Case {
    const char* what;
    const Image &before, &after;
    Rgb colour;
    int least;  // new pixels of the colour at least
  } cases[] = {
      // 76 labels, or 76 times the molecule's name.
      {"display label residue", ribbons, residues, cyan, 2000},
      {"display residue label a_*.", none, words, cyan, 2000},
      {"molecule style", none, molecules, cyan, 2000},
      // Six atom names in the smaller atom font; when the balls hide their
      // labels only the one outside shows, about a hundred pixels.
      {"display label atom", balls, atoms, rose, 200},
  };
  for (const Case& c : cases) EXPECT_GE(c.after.newPixelsOf(c.before, c.colour), c.least) << c.what;
  // Hiding the labels gives the ribbons back.
  EXPECT_TRUE(none.sameRegion(ribbons, 0, 0, 240, 180));
}

// CPK spheres are drawn in every frame in their element colours: alanine's
// oxygens red and its nitrogen blue, where before nothing was shown. With
// balls and sticks inside them the spheres are drawn see-through: the
// picture changes and the spheres' colours still show. A slide kept of the
// spheres shows them again.
TEST_F(HostRun, CpkSpheresInElementColours) {
  const Rgb red = {255, 0, 0}, blue = {0, 77, 255};
  writeFile("ala.txt",
            "embed width=240 height=180 src=" + source("examples/ala.pdb") + "\n"
            "wait 2000\n"
            "call RunCommands \"undisplay a_*.\"\n"
            "wait 800\n"
            "snapshot empty.png 1\n"
            "call RunCommands \"display cpk a_*.\\ncenter\\nadd slide \\\"spheres\\\"\"\n"
            "wait 800\n"
            "snapshot cpk.png 1\n"
            "call RunCommands \"display xstick a_*.\"\n"
            "wait 800\n"
            "snapshot inside.png 1\n"
            "call RunCommands \"display slide 1\"\n"
            "wait 1500\n"
            "snapshot slide.png 1\n"
            "quit\n");
  ASSERT_EQ(run("--page ala.txt"), 0) << stderrText();
  Image empty, cpk, inside, slide;
  ASSERT_TRUE(readPng(path("empty.png"), &empty));
  ASSERT_TRUE(readPng(path("cpk.png"), &cpk));
  ASSERT_TRUE(readPng(path("inside.png"), &inside));
  ASSERT_TRUE(readPng(path("slide.png"), &slide));
  ASSERT_EQ(cpk.width, 240);
  ASSERT_EQ(inside.width, 240);
  // The nitrogen in front, the two oxygens mostly behind the carbons.
  EXPECT_GE(cpk.newPixelsOf(empty, red), 400);
  EXPECT_GE(cpk.newPixelsOf(empty, blue), 1500);
  EXPECT_FALSE(inside.sameRegion(cpk, 0, 0, 240, 180));
  EXPECT_GE(inside.newPixelsOf(empty, red), 100);
  EXPECT_GE(inside.newPixelsOf(empty, blue), 1500);
  ASSERT_EQ(slide.width, 240);
  EXPECT_TRUE(slide.sameRegion(cpk, 0, 0, 240, 180));
}

// The X server's font path cut down to its misc folder for as long as the
// object lives: no family font is there, only "fixed" and its kin.
class MiscFontsOnly {
 public:
  MiscFontsOnly() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    saved_ = XGetFontPath(display_, &count_);
    char misc[] = "/usr/share/fonts/X11/misc";
    char* path[] = {misc};
    XSetFontPath(display_, path, 1);
    XSync(display_, False);
  }
  ~MiscFontsOnly() {
    if (!display_) return;
    XSetFontPath(display_, saved_, count_);
    XSync(display_, False);
    if (saved_) XFreeFontPath(saved_);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }
  // Whether the server finds a font of the pattern.
  bool has(const char* pattern) const {
    int n = 0;
    char** names = XListFonts(display_, pattern, 1, &n);
    if (names) XFreeFontNames(names);
    return n > 0;
  }

 private:
  Display* display_;
  char** saved_ = nullptr;
  int count_ = 0;
};

// Without the family fonts the residue labels fall back to "fixed" and
// are still drawn in the residue font's colour.
TEST_F(HostRun, ResidueLabelsFallBackToFixedWithoutTheFamilyFonts) {
  MiscFontsOnly misc;
  ASSERT_TRUE(misc.ok());
  ASSERT_FALSE(misc.has("-*-times-*"));
  ASSERT_TRUE(misc.has("fixed"));
  writeFile("ubi.txt",
            "embed width=240 height=180 src=" + source("tests/data/pdb/1ubi.pdb") + "\n"
            "wait 2500\n"
            "snapshot ribbons.png 1\n"
            "call RunCommands \"display label residue\"\n"
            "wait 800\n"
            "snapshot residues.png 1\n"
            "quit\n");
  ASSERT_EQ(run("--page ubi.txt"), 0) << stderrText();
  Image ribbons, residues;
  ASSERT_TRUE(readPng(path("ribbons.png"), &ribbons));
  ASSERT_TRUE(readPng(path("residues.png"), &residues));
  ASSERT_EQ(residues.width, 240);
  EXPECT_GE(residues.newPixelsOf(ribbons, {0, 238, 238}), 1000);
}

// The CPU time (user and system, in clock ticks) the process has used so
// far, from /proc/<pid>/stat; -1 when it cannot be read.
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = -1, stime = -1;
  // After the name: state is field 3, utime 14 and stime 15.
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) utime = std::atol(field.c_str());
    if (k == 15) stime = std::atol(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// Once its picture is up, an idle viewer draws nothing until something
// changes: over 3 s of idleness the host uses almost no CPU time, after the
// first picture, after a command that changed the picture (drawn within
// the redraw delay) and after rocking was switched off.
TEST_F(HostRun, AnIdleViewerUsesNoCpuTime) {
  struct Case {
    const char* what;
    const char* attributes;
    const char* change;  // page lines between the first picture and the idle one
  } cases[] = {
      {"the first picture", "", ""},
      {"a command changed the display", "",
       "call RunCommands \"display a_*.W\"\nwait 400\n"},
      {"rocking was switched off", " rockView=true", "set rockView false\nwait 400\n"},
  };
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  for (const Case& c : cases) {
    std::remove(path("idle.png").c_str());
    writeFile("page.txt", std::string("embed width=240 height=180") + c.attributes +
                              " src=" + source("examples/1hpv.pdb") + "\n"
                              "wait 2500\n"
                              "snapshot first.png 1\n" + c.change +
                              "snapshot idle.png 1\n"
                              "wait 5000\n"
                              "quit\n");
    pid_t pid = start("page.txt");
    ASSERT_GT(pid, 0) << c.what;
    struct stat st;
    for (int i = 0; i < 200 && stat(path("idle.png").c_str(), &st) != 0; ++i) usleep(50000);
    usleep(300000);  // the snapshot written
    long before = cpuTicks(pid);
    sleep(3);
    long after = cpuTicks(pid);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid) << c.what;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << stderrText();
    ASSERT_GE(before, 0) << c.what;
    // At most 1 % of the 3 s: one small redraw every 200 ms costs more.
    EXPECT_LE(after - before, ticksPerSecond * 3 / 100) << c.what;
    Image first, idle;
    ASSERT_TRUE(readPng(path("first.png"), &first)) << c.what;
    ASSERT_TRUE(readPng(path("idle.png"), &idle)) << c.what;
    EXPECT_FALSE(idle.all(0, 0, 240, 180, kGrey)) << c.what;
    if (*c.change && !*c.attributes) {
      EXPECT_FALSE(idle.sameRegion(first, 0, 0, 240, 180)) << c.what << ": not redrawn";
    }
  }
}

}  // namespace host_gui_test
