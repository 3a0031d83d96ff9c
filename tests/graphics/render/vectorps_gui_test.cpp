// The shown scene as a vector EPS page in a real GL context: wire,
// ball-and-stick and labelled scenes and a two-line graphic string written
// by wrPostscript, rendered by ghostscript and compared block by block
// with the window's own picture (taken after the redraw that the writer
// makes too); a labelled text compiled into a list gives its marker, its
// bitmap and its end marker; the page with nothing shown; the marker flag
// clear afterwards.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/dsfeedback.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "graphics/render/frame.h"
#include "graphics/render/lights.h"  // vkFog
#include "graphics/display/strings.h"
#include "graphics/render/vectorps.h"

extern int vxPostScript;

namespace vectorps_gui_test {

using glfixture::atomLine;
using glfixture::kHeight;
using glfixture::kWidth;

// Blocks of the window compared between the two pictures.
const int kBlock = 20;

class VectorPsGui : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_confirm", 0);
    setLogical("l_info", 0);
    setLogical("l_antiAlias", 0);
    vkFog(0);
    glDisable(GL_FOG);
    run("IMAGE.scale = 1.0\nIMAGE.orientation = \"portrait\"\nIMAGE.paperSize = 1\nIMAGE.color = yes\n");
  }
  void run(const char* text) {
    ASSERT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    testshell::errorsOf([] { vkEnterLoop(0); });
    testshell::drain(err);
  }
  // A bent chain of three carbons bonded in code, shown with bits.
  std::vector<S_AT*> chain(unsigned bits) {
    std::string text;
    for (int i = 0; i < 3; i++) text += atomLine(i + 1, "c", "ala", i + 1);
    std::vector<S_AT*> a = readPdb(text);
    dsfeedback::unbond(a);
    // The fixture's view shows model x from -1 to 1 and y from about -0.9
    // to 0.6 (160 pixels per Angstrom): the end atoms lie below the window.
    place(a[0], -0.6, -1.3, 0);
    place(a[1], 0, -0.6, 0);
    place(a[2], 0.6, -1.3, 0);
    dsfeedback::bond(a[0], a[1], 1);
    dsfeedback::bond(a[1], a[2], 1);
    const auto red = static_cast<unsigned char>(vkfnkr("red")), yellow = static_cast<unsigned char>(vkfnkr("yellow"));
    for (S_AT* x : a) {
      x->dsw[0] = bits;
      x->re->dsw[0] |= bits;
      x->wireColor = x->stickColor = x->ballColor = red;
      x->atomLabelColor = yellow;
      x->re->resLabelColor = yellow;
    }
    summarise();
    return a;
  }
  // The display summaries of every object.
  static void summarise() {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      ob->dsw[0] = 0;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) ob->dsw[0] |= a->dsw[0] | (a->re ? a->re->dsw[0] : 0);
    }
  }
  // The window's picture of the full frame, bottom row first, RGB.
  std::vector<unsigned char> window() {
    compileLists(0xF7FFF, 0);
    vkRedraw(1);
    float bg[3];
    paletteColor(sh->ext->backgroundIndex, bg);
    glClearColor(bg[0], bg[1], bg[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vkRender(GF_FULL_RENDER, 1);
    std::vector<unsigned char> p(static_cast<size_t>(kWidth) * kHeight * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  // wrPostscript into home/s.eps; the file's text.
  std::string page() {
    path = home + "/s.eps";
    unlink(path.c_str());
    testing::internal::CaptureStderr();
    result = wrPostscript(path.c_str());
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return testshell::readFile(path);
  }
  // The page rendered at 72 dots per inch on Letter, cut to the window:
  // at IMAGE.scale 1 the window's pixel (x, y) is the point (146 + x,
  // 276 + y). Bottom row first, RGB; empty after a ghostscript error.
  std::vector<unsigned char> rendered() {
    const std::string ppm = home + "/s.ppm";
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sPAPERSIZE=letter -dFIXEDMEDIA "
                            "-sOutputFile='" + ppm + "' '" + path + "' > '" + home + "/gs.log' 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    const std::string bytes = testshell::readFile(ppm);
    // Header: P6, a comment line, "612 792", "255".
    size_t at = 0;
    for (int lines = 0; lines < 4 && at != std::string::npos; lines++) {
      if (bytes.compare(at, 1, "#") != 0 && lines == 1) lines++;
      at = bytes.find('\n', at) + 1;
    }
    std::vector<unsigned char> p(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        for (int k = 0; k < 3; k++) {
          const size_t i = at + ((static_cast<size_t>(791 - (276 + y)) * 612) + 146 + x) * 3 + k;
          p[(static_cast<size_t>(y) * kWidth + x) * 3 + k] = i < bytes.size() ? bytes[i] : 0;
        }
    return p;
  }
  // Per block whether some pixel differs from the background.
  static std::vector<bool> covered(const std::vector<unsigned char>& p, const float bg[3]) {
    std::vector<bool> out;
    for (int by = 0; by < kHeight / kBlock; by++)
      for (int bx = 0; bx < kWidth / kBlock; bx++) {
        bool any = false;
        for (int y = by * kBlock; y < (by + 1) * kBlock && !any; y++)
          for (int x = bx * kBlock; x < (bx + 1) * kBlock && !any; x++) {
            const unsigned char* q = &p[(static_cast<size_t>(y) * kWidth + x) * 3];
            int d = 0;
            for (int k = 0; k < 3; k++) d += std::abs(q[k] - static_cast<int>(bg[k] * 255 + 0.5f));
            any = d > 60;
          }
        out.push_back(any);
      }
    return out;
  }
  // The blocks drawn in the window and on the page agree but for a few at
  // the edges of thin lines.
  void compare(const std::vector<unsigned char>& shown, const std::vector<unsigned char>& printed, int slack) {
    ASSERT_FALSE(printed.empty()) << testshell::readFile(home + "/gs.log");
    float bg[3];
    paletteColor(sh->ext->backgroundIndex, bg);
    const std::vector<bool> a = covered(shown, bg), b = covered(printed, bg);
    int drawn = 0, differ = 0;
    for (size_t i = 0; i < a.size(); i++) drawn += a[i], differ += a[i] != b[i];
    EXPECT_GT(drawn, 3);
    EXPECT_LE(differ, slack) << drawn << " blocks drawn";
  }
  std::string path, reported, printed;
  int result = -1;
};

TEST_F(VectorPsGui, NothingShownIsReported) {
  sh->graphicsActive = 0;
  const std::string eps = page();
  sh->graphicsActive = 1;
  EXPECT_EQ(result, 0);
  EXPECT_NE(reported.find("[627] display something first"), std::string::npos) << reported;
  EXPECT_EQ(eps, "");
  EXPECT_EQ(vxPostScript, 0);
}

TEST_F(VectorPsGui, WireSceneMatchesTheWindow) {
  chain(DS_WIRE);
  const std::vector<unsigned char> shown = window();
  const std::string eps = page();
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(vxPostScript, 0);
  EXPECT_NE(eps.find("%%BoundingBox: 146 276 466 516\n"), std::string::npos) << eps.substr(0, 300);
  EXPECT_NE(eps.find(" beginline\n"), std::string::npos);
  EXPECT_EQ(eps.find(" tri\n"), std::string::npos);
  compare(shown, rendered(), 4);
}

TEST_F(VectorPsGui, BallAndStickSceneMatchesTheWindow) {
  chain(DS_BALL | DS_STICK);
  const std::vector<unsigned char> shown = window();
  const std::string eps = page();
  ASSERT_EQ(result, 1) << reported;
  EXPECT_NE(eps.find("/quality 3 def"), std::string::npos);
  EXPECT_NE(eps.find(" tri\n"), std::string::npos);
  compare(shown, rendered(), 6);
}

// Labels of atoms and residues inside the window, on wire and on balls:
// each text once on the page, at the place the window draws it. Labels on
// balls are drawn resLabelShift (1.91) toward the viewer, so the view's
// depth range holds the molecule and that shift, as the shell's view does
// (a range of the molecule's extent plus 2 on each side).
TEST_F(VectorPsGui, LabelledScenesMatchTheWindow) {
  const struct {
    unsigned bits;
    const char* label;  // the start of each label's line
    int slack;
  } cases[] = {
      {DS_WIRE | DS_LABEL, "atla ( c) ", 4},
      {DS_BALL | DS_STICK | DS_LABEL, "atla ( c) ", 6},
      {DS_WIRE | DS_RES_LABEL, "rela ( A", 4},
      {DS_BALL | DS_STICK | DS_RES_LABEL, "rela ( A", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->dsw[0] = a->re->dsw[0] = 0;
    summarise();
    std::vector<S_AT*> a = chain(c.bits);
    place(a[0], -0.6, -0.5, 0);
    place(a[1], 0, 0.1, 0);
    place(a[2], 0.6, -0.5, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(1, 1, 0.25);
    glMatrixMode(GL_MODELVIEW);
    const std::vector<unsigned char> shown = window();
    const std::string eps = page();
    ASSERT_EQ(result, 1) << reported;
    int labels = 0;
    for (size_t at = eps.find(c.label); at != std::string::npos; at = eps.find(c.label, at + 1)) labels++;
    EXPECT_EQ(labels, 3) << eps;
    compare(shown, rendered(), c.slack);
  }
}

// A graphic string of two lines in window coordinates: each line at its
// place in the window, as text on the page.
TEST_F(VectorPsGui, TwoLineStringMatchesTheWindow) {
  chain(DS_WIRE);
  ASSERT_NE(stla_add("hello\nworld", 2, vkfnkr("yellow"), 0, 12, -0.5f, 0.4f), nullptr);
  ASSERT_EQ(mkStringList(0), 1);
  const std::vector<unsigned char> shown = window();
  const std::string eps = page();
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(reported, "");
  const size_t first = eps.find(" moveto stla (hello) show\n"), second = eps.find(" moveto stla (world) show\n");
  ASSERT_NE(first, std::string::npos) << eps;
  ASSERT_NE(second, std::string::npos) << eps;
  // "x y moveto": the second line lower down at the same x.
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(std::sscanf(eps.c_str() + eps.rfind('\n', first) + 1, "%f %f", &x1, &y1), 2);
  ASSERT_EQ(std::sscanf(eps.c_str() + eps.rfind('\n', second) + 1, "%f %f", &x2, &y2), 2);
  EXPECT_FLOAT_EQ(x1, x2);
  EXPECT_LT(y2, y1);
  compare(shown, rendered(), 6);
}

// A labelled text compiled while vxPostScript is set, replayed in
// feedback: its marker, the bitmap at its anchor in its colour, its glyph
// quads, the end marker 0; compiled without the flag, only the glyphs.
TEST_F(VectorPsGui, LabelledTextsCarryMarkerBitmapAndEnd) {
  const float rgb[3] = {1, 0.5f, 0};
  for (const int flag : {1, 0}) {
    vxPostScript = flag;
    glNewList(90002, GL_COMPILE);
    printString("ab", 0, -1, rgb, 12, 0, 0.25f, 0.5f, 0.0f);
    glEndList();
    vxPostScript = 0;
    loadView(1.0);
    std::vector<float> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(90002);
    const int n = glRenderMode(GL_RENDER);
    glDeleteLists(90002, 1);
    std::vector<int> tokens;
    float x = -1, y = -1, red = -1;
    for (int i = 0; i < n;) {
      const int k = static_cast<int>(buffer[i]);
      tokens.push_back(k == GL_PASS_THROUGH_TOKEN ? -static_cast<int>(buffer[i + 1]) : k);
      if (k == GL_BITMAP_TOKEN) x = buffer[i + 1], y = buffer[i + 2], red = buffer[i + 4];
      i += k == GL_PASS_THROUGH_TOKEN ? 2 : k == GL_POLYGON_TOKEN ? 2 + 7 * static_cast<int>(buffer[i + 1])
           : k == GL_LINE_TOKEN || k == GL_LINE_RESET_TOKEN ? 15 : 8;
    }
    // The glyphs: polygons only (a glyph may come as several).
    auto glyphs = [](const std::vector<int>& t, size_t from, size_t to) {
      if (from >= to) return false;
      for (size_t i = from; i < to; i++)
        if (t[i] != GL_POLYGON_TOKEN) return false;
      return true;
    };
    if (!flag) {
      EXPECT_TRUE(glyphs(tokens, 0, tokens.size()));
      continue;
    }
    ASSERT_GE(tokens.size(), 4u);
    EXPECT_EQ(tokens[0], -12);
    EXPECT_EQ(tokens[1], GL_BITMAP_TOKEN);
    EXPECT_TRUE(glyphs(tokens, 2, tokens.size() - 1));
    EXPECT_EQ(tokens.back(), 0);
    // x 0.25 and y 0.5 of the identity view: pixel (200, 180).
    EXPECT_NEAR(x, 200, 0.5);
    EXPECT_NEAR(y, 180, 0.5);
    EXPECT_FLOAT_EQ(red, 1);
  }
}

}  // namespace vectorps_gui_test
