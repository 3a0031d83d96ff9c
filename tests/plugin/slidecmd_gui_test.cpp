// The slide commands from a page in vkb-host under an X server of the
// test's own: a project with ubiquitin and a slide parray "deck" (a white
// slide showing the object as balls, a black one hiding it) is shown
// with display deck 2, stepped with display slide, captured with add slide
// and the capture brought back with display slide 3; pixels checked.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/ubinstream.h"
#include "engine/forcefield/colortable.h"
#include "engine/objects/dsbits.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/objects/vekmolob.h"
#include "engine/shell/pitem.h"
#include "graphics/slide.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace slidecmd_gui_test {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int count(int r, int g, int b) const {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
    return n;
  }
};

bool readPng(const std::string& path, Image* out) {
  GError* err = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &err);
  if (!pb) {
    if (err) g_error_free(err);
    return false;
  }
  out->width = gdk_pixbuf_get_width(pb);
  out->height = gdk_pixbuf_get_height(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb), n = gdk_pixbuf_get_n_channels(pb);
  const guchar* px = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < out->height; ++y)
    for (int x = 0; x < out->width; ++x)
      for (int c = 0; c < 3; c++) out->rgb.push_back(px[y * stride + x * n + c]);
  g_object_unref(pb);
  return true;
}

class SlideCmdHostTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    rd_krcd(0);
    testshell::drain(err);
  }

  // A slide of the object with the background colour and every atom's
  // display word.
  static std::string slideBytes(const char* name, S_OB* ob, int background, unsigned atomWord) {
    VekView s;
    s.texts = KivStringVector(VekView::TextsSize);
    s.texts.r(VekView::TextName) = KivString(name);
    s.displayBytes = GVector<unsigned char>(VekView::DisplayBytesSize, 0);
    const int bytes[][2] = {{0, background}, {1, 1}, {2, 3}, {4, 2}, {5, 1}, {6, 11}, {7, 4}, {9, 5}, {12, 4}, {13, 1}};
    for (const auto& b : bytes) s.displayBytes.r(b[0]) = static_cast<unsigned char>(b[1]);
    int atoms = 0, residues = 0;
    double c[3] = {0, 0, 0};
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, atoms++) c[0] += a->x, c[1] += a->y, c[2] += a->z;
    // The camera: the object's centre in the middle, 40 A across, an
    // orthographic box for the 160 x 120 window.
    const double k = 1.0 / 25;
    s.viewpoint = GVector<double>(VekView::ViewpointSize, 0.0);
    const int diagonal[] = {0, 5, 10, 15, 16, 21, 26, 31};
    for (int d : diagonal) s.viewpoint.r(d) = d < 16 && d != 15 ? k : 1;
    s.viewpoint.r(26) = -1;
    for (int i = 0; i < 3; i++) s.viewpoint.r(12 + i) = -k * c[i] / atoms;
    s.viewpoint.r(34) = 160;
    s.viewpoint.r(35) = 120;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) residues++;
    VkobjView_Molob* v = new VkobjView_Molob();
    v->atomCount = atoms;
    v->residueCount = residues;
    v->stackFrame = -1;
    v->atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(atoms, atomWord), 1);
    v->residueDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(residues, 0u), 1);
    s.objectViews.findOrAdd(KivString(ob->name), VkobjViewRef(v));
    unsigned int length = 0;
    char* b = pitem_as_bin(PT_SLIDE, &s, &length, 0);
    std::string out(b, length);
    std::free(b);
    return out;
  }

  std::string project() {
    const char* src = std::getenv("VKB_SOURCE_DIR");
    run(("read pdb \"" + std::string(src ? src : VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    S_OB* ob = sh->cuob;
    if (!ob) return std::string();
    OBinStream s;
    if (!VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr)) return std::string();
    vkbbuilder::Body deck;
    deck.i4(0).i4(2).i4(PT_SLIDE);
    const std::string items[] = {slideBytes("balls", ob, vkfnkr("white"), DS_BALL),
                                 slideBytes("empty", ob, vkfnkr("black"), 0)};
    for (const std::string& item : items) deck.i4(static_cast<long long>(item.size())).raw(item);
    vkbbuilder::Project p;
    p.add(ob->name, 37, vkbbuilder::Body().raw(std::string(s.c_str(), static_cast<size_t>(s.length()))), 0x40);
    p.add("deck", 41, deck);
    std::string file = home + "/p.vkb";
    std::ofstream(file, std::ios::binary) << p.bytes();
    return file;
  }

  int host(const std::string& args) {
    std::string cmd = "cd '" + home + "' && HOME='" + home + "' TMPDIR='" + home +
                      "' timeout 120 '" VKB_HOST "' --plugin '" VKB_PLUGIN_SO "' " + args + " 2>'" + home +
                      "/stderr.txt'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    hostOut.clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) hostOut.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string hostErr() const {
    std::ifstream in(home + "/stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string hostOut;
};

// The logo and the slide buttons are drawn over every picture (a project
// with more than one slide shows its buttons): a background "alone"
// leaves these few pixels to them.
const int kOverlayPixels = 200;

TEST_F(SlideCmdHostTest, PageShowsStepsAndCapturesSlides) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  std::ofstream(home + "/page.txt") << "embed width=160 height=120 src=" << file << "\n"
                                    << "wait 2500\n"
                                    << "call RunCommands \"display deck 2\"\n"
                                    << "wait 800\n"
                                    << "snapshot two.png\n"
                                    << "call RunCommands \"display slide\"\n"
                                    << "wait 800\n"
                                    << "snapshot one.png\n"
                                    << "call RunCommands \"add slide \\\"cap\\\"\"\n"
                                    << "call RunCommands \"display deck 2\"\n"
                                    << "wait 800\n"
                                    << "snapshot dark.png\n"
                                    << "call RunCommands \"display slide 3\"\n"
                                    << "wait 800\n"
                                    << "snapshot cap.png\n"
                                    << "quit\n";
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  const int all = 160 * 120;
  Image two, one, dark, cap;
  ASSERT_TRUE(readPng(home + "/two.png", &two)) << hostOut;
  ASSERT_TRUE(readPng(home + "/one.png", &one));
  ASSERT_TRUE(readPng(home + "/dark.png", &dark));
  ASSERT_TRUE(readPng(home + "/cap.png", &cap));
  // Slide 2 hides the object on black.
  EXPECT_GE(two.count(0, 0, 0), all - kOverlayPixels) << hostErr();
  // The next one (wrapping to 1): white around the balls.
  const int whites = one.count(255, 255, 255);
  EXPECT_GT(whites, all / 10);
  EXPECT_LT(whites, all - 100) << "no object drawn";
  EXPECT_GE(dark.count(0, 0, 0), all - kOverlayPixels);
  // The capture of slide 1's display brings the same picture back; only
  // the slide buttons differ (slide 3 is the last, slide 1 the first).
  ASSERT_EQ(cap.rgb.size(), one.rgb.size());
  int differing = 0;
  for (size_t i = 0; i + 2 < cap.rgb.size(); i += 3)
    differing += cap.rgb[i] != one.rgb[i] || cap.rgb[i + 1] != one.rgb[i + 1] || cap.rgb[i + 2] != one.rgb[i + 2];
  EXPECT_LE(differing, kOverlayPixels);
}

// A page asking for a ten-minute move gets the viewer's cap (10 s): the
// host's run ends long before its timeout and the slide is shown.
TEST_F(SlideCmdHostTest, APageTransitionTimeIsCapped) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  std::ofstream(home + "/page.txt") << "embed width=160 height=120 src=" << file << "\n"
                                    << "wait 2500\n"
                                    << "call RunCommands \"display deck 2 smooth=600000\"\n"
                                    << "wait 800\n"
                                    << "snapshot long.png\n"
                                    << "quit\n";
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 40.0);
  Image long_;
  ASSERT_TRUE(readPng(home + "/long.png", &long_));
  EXPECT_GE(long_.count(0, 0, 0), 160 * 120 - kOverlayPixels);
}

}  // namespace slidecmd_gui_test
