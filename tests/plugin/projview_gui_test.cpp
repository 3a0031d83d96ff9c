// A project of ubiquitin shown as a ribbon, without slides, streamed into
// vkb-host under an X server of the test's own: without a stored view it
// comes up fitted to the window and drawn; with one it comes up as the
// view was saved, with depth cueing as the viewer has it.
#include "tests/plugin/slidehost.h"

#include <algorithm>

#include "engine/objects/model/selslots.h"

namespace projview_gui_test {

using slidehost::Image;
using slidehost::readPng;

const int kWidth = 160, kHeight = 120, kLogo = 20;

// Where the drawn pixels (those unlike the corner's background) lie; the
// logo's corner does not count.
struct Extent {
  int pixels = 0;
  int dark = 0;  // nearly black: drawn without depth cueing
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  double cx = 0, cy = 0;
};

Extent drawn(const Image& im) {
  Extent e;
  const unsigned char* bg = im.rgb.data();
  for (int y = 0; y < im.height; y++)
    for (int x = 0; x < im.width; x++) {
      if (x >= im.width - kLogo && y >= im.height - kLogo) continue;
      const unsigned char* p = &im.rgb[3 * (static_cast<size_t>(y) * im.width + x)];
      if (p[0] == bg[0] && p[1] == bg[1] && p[2] == bg[2]) continue;
      e.pixels++;
      e.dark += p[0] < 40 && p[1] < 40 && p[2] < 40;
      e.left = std::min(e.left, x), e.right = std::max(e.right, x);
      e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
      e.cx += x, e.cy += y;
    }
  if (e.pixels) e.cx /= e.pixels, e.cy /= e.pixels;
  return e;
}

class ProjViewHostTest : public slidehost::SlideHost {
protected:
  // p.vkb: ubiquitin with its ribbon shown, and, when shift is
  // given, a stored view of the object's middle moved by shift (clip
  // units) along x for a 160 x 120 window; fogStart, when given, is
  // stored too.
  std::string project(const double* shift, const double* fogStart = nullptr) {
    const char* src = std::getenv("VKB_SOURCE_DIR");
    run(("read pdb \"" + std::string(src ? src : VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    S_OB* ob = sh->cuob;
    if (!ob) return std::string();
    double c[3] = {0, 0, 0};
    int atoms = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, atoms++) c[0] += a->x, c[1] += a->y, c[2] += a->z;
    OBinStream s;
    if (!atoms || !VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr)) return std::string();
    vkbbuilder::Project p;
    p.add(ob->name, 37, vkbbuilder::Body().raw(std::string(s.c_str(), static_cast<size_t>(s.length()))), 0x40);
    // What the object shows: the ribbon of every residue, as display
    // bytes of the residues (the object record of this writer keeps no
    // display).
    std::string bytes;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) bytes += std::string("\x02\0\0\0", 4);
    p.add("residues", 52,
          vkbbuilder::Body().i4(1).text(ob->name).i4(static_cast<long long>(bytes.size())).raw(bytes));
    if (shift) {
      // The view as the fit leaves it: the mirrored z of the GL set-up, the
      // middle of the object moved to the origin (and by shift, in clip
      // units, along x), an orthographic box 80 A high.
      double v[37] = {};
      const double sy = 1.0 / 40, sx = sy * kHeight / kWidth;
      v[0] = v[5] = v[15] = 1;
      v[10] = -1;
      v[12] = -c[0] / atoms + *shift / sx;
      v[13] = -c[1] / atoms;
      v[14] = c[2] / atoms;
      v[16] = sx, v[21] = sy, v[26] = sy, v[31] = 1;
      v[34] = kWidth;
      v[35] = kHeight;
      vkbbuilder::Body view;
      view.i4(36);
      for (int i = 0; i < 36; i++) view.f8(v[i]);
      view.u1(0).u1(0).u1(1).u1(1).u1(0);
      for (int i = 0; i < 8; i++) view.absent();
      view.f8(0).i4(0);
      p.add("displayView", 43, view, 0x60);
    }
    if (fogStart) p.add("fogStart", 9, vkbbuilder::Body().f8(*fogStart));
    std::string file = home + "/p.vkb";
    std::ofstream(file, std::ios::binary) << p.bytes();
    return file;
  }
  // What the host shows of the project; the background is made white
  // afterwards (a redraw, nothing refitted), under the dark ribbon. With
  // commands, the viewer runs them before it is given the project.
  Extent shown(const std::string& file, const char* commands = nullptr) {
    std::ofstream page(home + "/page.txt");
    page << "embed width=" << kWidth << " height=" << kHeight;
    if (commands) page << "\nwait 1000\ncall RunCommands \"" << commands << "\"\nset projectFile " << file;
    else page << " src=" << file;
    page << "\nwait 2500\nset bgcolor white\nwait 300\nsnapshot shot.png 1\nquit\n";
    page.close();
    Extent e;
    EXPECT_EQ(host("--page page.txt"), 0) << hostOut;
    Image im;
    EXPECT_TRUE(readPng(home + "/shot.png", &im)) << hostOut << hostErr();
    if (im.width != kWidth || im.height != kHeight) {
      ADD_FAILURE() << im.width << " x " << im.height;
      return e;
    }
    return drawn(im);
  }
};

// Nothing tells where the object is: the view is fitted to it, so the
// balls lie around the middle and inside the window.
TEST_F(ProjViewHostTest, WithoutAStoredViewTheObjectIsFittedAndDrawn) {
  const std::string file = project(nullptr);
  ASSERT_FALSE(file.empty()) << reported;
  Extent e = shown(file);
  EXPECT_GT(e.pixels, kWidth * kHeight / 20) << hostOut << hostErr();
  EXPECT_NEAR(e.cx, kWidth / 2.0, kWidth * 0.12);
  EXPECT_NEAR(e.cy, kHeight / 2.0, kHeight * 0.12);
  // The whole object is in the window, with room to spare on one axis.
  EXPECT_TRUE((e.left > 0 && e.right < kWidth - 1) || (e.top > 0 && e.bottom < kHeight - 1))
      << e.left << " " << e.right << " " << e.top << " " << e.bottom;
}

// A stored view is taken as it was saved, not refitted: the object stays
// where that view put it.
TEST_F(ProjViewHostTest, AStoredViewIsKept) {
  const double shifts[] = {-0.5, 0.5};
  for (double shift : shifts) {
    const std::string file = project(&shift);
    ASSERT_FALSE(file.empty()) << reported;
    Extent e = shown(file);
    ASSERT_GT(e.pixels, 200) << hostOut << hostErr();
    const double expected = kWidth / 2.0 * (1 + shift);
    EXPECT_NEAR(e.cx, expected, kWidth * 0.1) << shift;
  }
}

}  // namespace projview_gui_test

namespace projview_gui_test {

// A stored view comes with depth cueing when the shell's fogStart is above
// 0: the ribbon's far parts fade toward the background. After the viewer
// has switched cueing off, the view keeps it off, also when the project
// holds a fogStart record: a project never sets a system variable.
TEST_F(ProjViewHostTest, AStoredViewFollowsTheViewersDepthCueing) {
  const double shift = 0, fog = 0.3;
  Extent cued, plain, refused;
  {
    const std::string file = project(&shift);
    ASSERT_FALSE(file.empty()) << reported;
    cued = shown(file);
    plain = shown(file, "undisplay volume\\n");
  }
  {
    const std::string file = project(&shift, &fog);
    ASSERT_FALSE(file.empty()) << reported;
    refused = shown(file, "undisplay volume\\n");
  }
  ASSERT_GT(cued.pixels, 200) << hostOut << hostErr();
  ASSERT_GT(plain.pixels, 200) << hostOut << hostErr();
  ASSERT_GT(refused.pixels, 200) << hostOut << hostErr();
  EXPECT_LT(cued.dark, cued.pixels / 4);
  EXPECT_GT(plain.dark, plain.pixels / 2);
  EXPECT_GT(refused.dark, refused.pixels / 2);
}

}  // namespace projview_gui_test
