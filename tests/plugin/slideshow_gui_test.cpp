// A project with an object and two slides streamed into vkb-host under an
// X server of the test's own: the currentSlide attribute picks the slide
// shown (its background and what it shows of the object), and the page's
// NextSlide steps through the slides the viewer counted.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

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

namespace slideshow_gui_test {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Pixels of the colour (exactly) among all.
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

class SlideHostTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    rd_krcd(0);
    testshell::drain(err);
  }

  // A slide of the object with the background colour and every atom's
  // display word; shown with an open window, one plane.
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
    // The camera: the object's centre at the middle, 40 A across, an
    // orthographic box for a 160 x 120 window.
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

  // ubiquitin, a slide show "tour" of a white slide showing it as CPK
  // spheres and a black one hiding it, both with a camera on the object.
  std::string project() {
    const char* src = std::getenv("VKB_SOURCE_DIR");
    run(("read pdb \"" + std::string(src ? src : VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    S_OB* ob = sh->cuob;
    if (!ob) return std::string();
    white = vkfnkr("white");
    black = vkfnkr("black");
    OBinStream s;
    if (!VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr)) return std::string();
    vkbbuilder::Body show;
    show.i4(0).i4(2).i4(PT_SLIDE);
    const std::string items[] = {slideBytes("balls", ob, white, DS_BALL), slideBytes("empty", ob, black, 0)};
    for (const std::string& item : items) show.i4(static_cast<long long>(item.size())).raw(item);
    vkbbuilder::Project p;
    p.add(ob->name, 37, vkbbuilder::Body().raw(std::string(s.c_str(), static_cast<size_t>(s.length()))), 0x40);
    p.add("tour", 41, show);
    std::string file = home + "/p.vkb";
    std::ofstream(file, std::ios::binary) << p.bytes();
    return file;
  }

  // Runs the host in the test's home; its exit status, standard output in
  // hostOut.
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

  std::string stderrText() const {
    std::ifstream in(home + "/stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  int white = -1, black = -1;
  std::string hostOut;
};

// The logo and the slide buttons are drawn over every picture (a project
// with more than one slide shows its buttons): a background "alone"
// leaves these few pixels to them.
const int kOverlayPixels = 200;

TEST_F(SlideHostTest, CurrentSlideChoosesTheSlideShown) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  ASSERT_GE(white, 0);
  Image first, second;
  ASSERT_EQ(host("--snapshot s0.png --after 3000 width=160 height=120 currentSlide=0 src=" + file), 0) << hostOut;
  ASSERT_TRUE(readPng(home + "/s0.png", &first)) << hostOut;
  ASSERT_EQ(host("--snapshot s1.png --after 3000 width=160 height=120 currentSlide=1 src=" + file), 0) << hostOut;
  ASSERT_TRUE(readPng(home + "/s1.png", &second)) << hostOut;
  const int all = 160 * 120;
  // Slide 0: a white background around the spheres.
  const int whites = first.count(255, 255, 255);
  EXPECT_GT(whites, all / 10);
  EXPECT_LT(whites, all - 100) << "no object drawn " << hostOut << stderrText();
  EXPECT_LT(first.count(0, 0, 0), all / 10);
  // Slide 1 hides the object: only its black background is left.
  EXPECT_GE(second.count(0, 0, 0), all - kOverlayPixels);
}

TEST_F(SlideHostTest, NextSlideStepsToTheSecondSlide) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  std::ofstream(home + "/page.txt") << "embed width=96 height=72 src=" << file << "\n"
                                    << "wait 2500\n"
                                    << "get nofSlides\n"
                                    << "call NextSlide\n"
                                    << "wait 1500\n"
                                    << "get currentSlide\n"
                                    << "snapshot next.png\n"
                                    << "call NextSlide\n"
                                    << "get currentSlide\n"
                                    << "quit\n";
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut;
  EXPECT_NE(hostOut.find("get nofSlides = 2\n"), std::string::npos) << hostOut;
  // The second call finds no further slide and stays.
  const size_t once = hostOut.find("get currentSlide = 1\n");
  ASSERT_NE(once, std::string::npos) << hostOut;
  EXPECT_NE(hostOut.find("get currentSlide = 1\n", once + 1), std::string::npos) << hostOut;
  Image next;
  ASSERT_TRUE(readPng(home + "/next.png", &next));
  EXPECT_GE(next.count(0, 0, 0), 96 * 72 - kOverlayPixels);
}

}  // namespace slideshow_gui_test
