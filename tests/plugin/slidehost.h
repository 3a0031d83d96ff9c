// The fixture of the host tests that stream a slide project into vkb-host:
// ubiquitin with a slide parray of a white slide showing it as balls and a
// black one hiding it (each with a camera on the object for a 160 x 120
// window) and, when asked, an album of two one-colour images; the host
// run in the test's home, and its PNG snapshots read back as RGB pixels.
#ifndef VKB_TESTS_PLUGIN_SLIDEHOST_H
#define VKB_TESTS_PLUGIN_SLIDEHOST_H

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/vekmolob.h"
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace slidehost {

// The logo and the slide buttons are drawn over every picture (a project
// with more than one slide shows its buttons): a background "alone"
// leaves these few pixels to them.
const int kOverlayPixels = 200;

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

inline bool readPng(const std::string& path, Image* out) {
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

class SlideHost : public testscript::ScriptTest {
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

  // A 40 x 30 image of one colour (0xRRGGBB), the aspect of the tests'
  // 160 x 120 window, as an album item's bytes; "" when it cannot be made.
  static std::string solidImageBytes(const char* name, unsigned int rgb) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30);
    if (!pb) return std::string();
    gdk_pixbuf_fill(pb, (rgb << 8) | 0xFF);
    gchar* png = nullptr;
    gsize size = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(pb, &png, &size, "png", nullptr, nullptr);
    g_object_unref(pb);
    if (!saved) return std::string();
    KivImage image;
    const bool read = image.setImage(KivString(png, static_cast<int>(size)));
    g_free(png);
    if (!read) return std::string();
    image.stringFields.r(KivImage::NameSlot) = KivString(name);
    unsigned int length = 0;
    char* b = pitem_as_bin(PT_IMAGE, &image, &length, 0);
    std::string out(b ? b : "", b ? length : 0);
    std::free(b);
    return out;
  }

  // The project file p.vkb in the test's home: ubiquitin and the slide
  // parray of that name ("balls" white, "empty" black), and with album the
  // image album of that name (a green image "g", then a red one "r"); ""
  // when the entry cannot be read.
  std::string project(const char* parray, const char* album = nullptr) {
    const char* src = std::getenv("VKB_SOURCE_DIR");
    run(("read pdb \"" + std::string(src ? src : VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    S_OB* ob = sh->cuob;
    if (!ob) return std::string();
    white = vkfnkr("white");
    black = vkfnkr("black");
    OBinStream s;
    if (!VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr)) return std::string();
    vkbbuilder::Body slides;
    slides.i4(0).i4(2).i4(PT_SLIDE);
    const std::string items[] = {slideBytes("balls", ob, white, DS_BALL), slideBytes("empty", ob, black, 0)};
    for (const std::string& item : items) slides.i4(static_cast<long long>(item.size())).raw(item);
    vkbbuilder::Project p;
    p.add(ob->name, 37, vkbbuilder::Body().raw(std::string(s.c_str(), static_cast<size_t>(s.length()))), 0x40);
    p.add(parray, 41, slides);
    if (album) {
      const std::string images[] = {solidImageBytes("g", 0x00FF00), solidImageBytes("r", 0xFF0000)};
      vkbbuilder::Body pics;
      pics.i4(0).i4(2).i4(PT_IMAGE);
      for (const std::string& item : images) {
        if (item.empty()) return std::string();
        pics.i4(static_cast<long long>(item.size())).raw(item);
      }
      p.add(album, 41, pics);
    }
    std::string file = home + "/p.vkb";
    std::ofstream(file, std::ios::binary) << p.bytes();
    return file;
  }

  // Runs the host in the test's home; its exit status, standard output in
  // hostOut, standard error in hostErr().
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

  int white = -1, black = -1;
  std::string hostOut;
};

}  // namespace slidehost

#endif
