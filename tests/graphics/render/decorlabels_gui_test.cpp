// The frame's labelled decorations in a real GL context, read back in
// feedback: element labels of the styles C and [C] centred on their atoms
// and brought toward the viewer, and the rectangles around sites shown as
// boxes with their labels, a site continued over several records drawn
// once.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glfixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/interp_pending.h"
#include "graphics/display/labels.h"
#include "graphics/display/strings.h"
#include "graphics/render/decorlabels.h"
#include "graphics/render/frame.h"
#include "graphics/render/redraw.h"
#include "graphics/render/sitelabels.h"

namespace decorlabels_gui_test {

using dsfeedback::Prim;
using dsfeedback::Vertex;

// The frame in feedback with one Angstrom 0.1 of the window half in the
// projection and an identity modelview: scene points read back in
// Angstrom, and so do the overlay's window coordinates times 10.
std::vector<Prim> frame() {
  return dsfeedback::replay([] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(dsfeedback::kScale, dsfeedback::kScale, dsfeedback::kScale);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vkRender(GF_FULL_RENDER, 0);
  });
}

std::vector<Vertex> corners(const std::vector<Prim>& all, GLenum kind) {
  std::vector<Vertex> v;
  for (const Prim& p : all)
    if (p.kind == kind) v.insert(v.end(), p.v.begin(), p.v.end());
  return v;
}

struct Extent {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
  explicit Extent(const std::vector<Vertex>& v) {
    for (const Vertex& p : v) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
  }
};

class MendedLabelTest : public glfixture::GlTest {
protected:
  void TearDown() override {
    setPreference("atomLabelStyle", 0);
    LeftWindowWidth = 0;
    GlTest::TearDown();
  }
};

// Half the label's width to the left and half its glyph height down, in
// Angstrom of the view; the stereo half window halves the width scale.
TEST_F(MendedLabelTest, OffsetsCentreTheLabelOnItsAtom) {
  std::vector<S_AT*> a = atoms(1, "o");
  setPreference("atomLabelStyle", 5);
  const S_FONT* f = &sh->ext->labelFonts[GF_ATOM_FONT];
  const int w = textWidth(atLabel(a[0]), f, nullptr);
  ASSERT_GT(w, 0);
  const double toward = -1.1 * settingReal("GRAPHICS.stickRadius", 0.09) * settingReal("GRAPHICS.ballStickRatio", 1.8);
  struct Case {
    double p0, p5;
    int W, H, left;
    double dx, dy;
  } cases[] = {
      {0.1, 0.1, 320, 240, 0, -w / 32.0, (f->descent - f->ascent) / 24.0},
      {0.05, 0.2, 640, 480, 0, -w / 32.0, (f->descent - f->ascent) / 96.0},
      {0.1, 0.1, 320, 240, 160, -w / 16.0, (f->descent - f->ascent) / 24.0},
      {0, 0, 320, 240, 0, 0, 0},  // no scale: no offsets, never infinite
  };
  for (const Case& c : cases) {
    double P[16] = {0};
    P[0] = c.p0, P[5] = c.p5, P[10] = 1, P[15] = 1;
    LeftWindowWidth = c.left;
    float d[3];
    gfMendedLabelOffset(a[0], P, c.W, c.H, d);
    EXPECT_NEAR(d[0], c.dx, 1e-6) << c.p0 << " " << c.left;
    EXPECT_NEAR(d[1], c.dy, 1e-6) << c.p5;
    EXPECT_NEAR(d[2], toward, 1e-6);
  }
}

// The label the frame draws is the plain label at its atom moved by half
// its width left, half its glyph height down and toward the viewer.
TEST_F(MendedLabelTest, FrameDrawsTheLabelsOfTheMendedStylesOnly) {
  std::vector<S_AT*> a = atoms(2, "o");
  a[0]->re->ml->ob->dsw[0] = 1;
  place(a[0], 2, 1, 0);
  place(a[1], -5, -5, 0);
  a[0]->dsw[0] |= DS_LABEL;
  a[0]->atomLabelColor = static_cast<unsigned char>(vkfnkr("red"));
  float red[3];
  paletteColor(a[0]->atomLabelColor, red);
  const S_FONT* f = &sh->ext->labelFonts[GF_ATOM_FONT];
  setPreference("atomLabelStyle", 5);
  const std::string text = atLabel(a[0]);
  ASSERT_FALSE(text.empty());
  // One Angstrom is 16 pixels across and 12 up.
  const double dx = -textWidth(text.c_str(), f, nullptr) / 32.0, dy = (f->descent - f->ascent) / 24.0;
  const double dz = -1.1 * settingReal("GRAPHICS.stickRadius", 0.09) * settingReal("GRAPHICS.ballStickRatio", 1.8);
  frame();  // the frame's lists that turn and scale texts
  const std::vector<Vertex> plain = corners(dsfeedback::replay([&] {
                                              glMatrixMode(GL_PROJECTION);
                                              glLoadIdentity();
                                              glScaled(0.1, 0.1, 0.1);
                                              glMatrixMode(GL_MODELVIEW);
                                              glLoadIdentity();
                                              printString(text.c_str(), f->slot, f->slot, nullptr, 0, 0, 2, 1, 0);
                                            }),
                                            GL_POLYGON_TOKEN);
  ASSERT_FALSE(plain.empty());
  struct Case {
    int style;
    size_t passes;  // 0: no label; [C] fills the cells first
  } cases[] = {{5, 1}, {6, 2}, {0, 0}, {7, 0}};
  for (const Case& c : cases) {
    setPreference("atomLabelStyle", c.style);
    std::vector<Vertex> v = corners(frame(), GL_POLYGON_TOKEN);
    ASSERT_EQ(v.size(), plain.size() * c.passes) << c.style;
    if (!c.passes) continue;
    const size_t text0 = v.size() - plain.size();
    for (size_t i = 0; i < plain.size(); i++)
      EXPECT_TRUE(dsfeedback::near(v[text0 + i], plain[i].x + dx, plain[i].y + dy, plain[i].z + dz))
          << c.style << " corner " << i << ": " << v[text0 + i].x << "," << v[text0 + i].y << "," << v[text0 + i].z;
    // The text in the label colour (after the filled cells of [C]).
    EXPECT_NEAR(v.back().rgba[0], red[0], 0.01);
    EXPECT_NEAR(v.back().rgba[1], red[1], 0.01);
    EXPECT_NEAR(v.back().rgba[2], red[2], 0.01);
  }
  // An atom without its label bit has none.
  setPreference("atomLabelStyle", 5);
  a[0]->dsw[0] &= ~DS_LABEL;
  EXPECT_TRUE(corners(frame(), GL_POLYGON_TOKEN).empty());
}

// ---- site boxes

// Six alanines of one atom each: residue k at x = k - 1, y = k % 3 - 1,
// z = -1 for odd k and 1 for even.
class SiteBoxTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    std::string text;
    for (int i = 1; i <= 6; i++) text += glfixture::atomLine(i, "ca", "ala", i);
    a = readPdb(text);
    ASSERT_EQ(a.size(), 6u);
    for (int i = 0; i < 6; i++) place(a[i], i, (i + 1) % 3 - 1, i % 2 ? 1 : -1), a[i]->dsw[0] = 1;
    ml = a[0]->re->ml;
    ml->ob->dsw[0] = 1;
    setPreference("SITE.displayStyle", 1);
  }
  void TearDown() override {
    setPreference("SITE.displayStyle", 0);
    GlTest::TearDown();
  }
  // A site of residues first..last (1-based) at the list's end.
  S_SWFT* site(const char* key, int first, int last, bool shown = true) {
    S_SWFT* s = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    std::snprintf(s->key, sizeof s->key, "%s", key);
    s->from = first;
    s->to = last;
    setSitePoints(s, 2);
    s->ftclass = 1;
    s->kind = 'b';
    s->color = static_cast<unsigned char>(vkfnkr("green"));
    if (shown) s->dsw[0] |= DS_SITE;
    S_SWFT** tail = &ml->sites;
    while (*tail) tail = &(*tail)->next;
    *tail = s;
    return s;
  }
  // The rectangles drawn: four lines each.
  std::vector<Extent> rectangles() {
    std::vector<Prim> lines = dsfeedback::only(frame(), GL_LINE_TOKEN);
    std::vector<Extent> out;
    for (size_t i = 0; i + 4 <= lines.size(); i += 4) {
      std::vector<Vertex> v;
      for (size_t k = i; k < i + 4; k++) v.insert(v.end(), lines[k].v.begin(), lines[k].v.end());
      out.emplace_back(v);
    }
    EXPECT_EQ(lines.size() % 4, 0u);
    return out;
  }
  std::vector<S_AT*> a;
  S_ML* ml = nullptr;
};

TEST_F(SiteBoxTest, BoxOfTheSitesReferenceAtoms) {
  struct Case {
    int first, last, nPos, third, fourth;
    int points;
    float box[6];
  } cases[] = {
      {2, 4, 2, 0, 0, 2, {1, 0, 1, 3, 1, 1}},
      {0, 1, 2, 0, 0, 1, {0, 0, -1, 0, 0, -1}},   // 0 is the first residue too
      {3, 3, 1, 0, 0, 1, {2, -1, -1, 2, -1, -1}},
      {1, 2, 3, 6, 0, 3, {0, -1, -1, 5, 1, 1}},   // the third residue joins
      {1, 2, 2, 6, 0, 2, {0, 0, -1, 1, 1, 1}},    // ... only with three positions
      {1, 2, 4, 3, 5, 4, {0, -1, -1, 4, 1, 1}},
      {1, 7, 2, 0, 0, 0, {0}},                     // past the chain
      {-1, 2, 2, 0, 0, 0, {0}},
  };
  S_SWFT* s = site("BINDING", 1, 1);
  for (const Case& c : cases) {
    s->from = c.first, s->to = c.last, setSitePoints(s, c.nPos);
    s->pos3 = c.third, s->pos4 = c.fourth;
    float box[6] = {0};
    ASSERT_EQ(siteBox(ml, s, box), c.points) << c.first << ".." << c.last;
    for (int k = 0; c.points && k < 6; k++) EXPECT_FLOAT_EQ(box[k], c.box[k]) << c.first << ".." << c.last << " " << k;
  }
}

TEST_F(SiteBoxTest, RectangleOfTheProjectedCorners) {
  const float box[6] = {-1, -2, -3, 1, 2, 3};
  // Column order: the identity; a quarter turn about z with scale 0.1
  // and a shift; a turn about y that brings z into x.
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double turnZ[16] = {0, 0.1, 0, 0, -0.1, 0, 0, 0, 0, 0, 0.1, 0, 0.5, -0.25, 0, 1};
  const double turnY[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  struct Case {
    const double* PM;
    double rect[4];
  } cases[] = {
      {identity, {-1, -2, 1, 2}},
      {turnZ, {0.5 - 0.2, -0.25 - 0.1, 0.5 + 0.2, -0.25 + 0.1}},
      {turnY, {-3, -2, 3, 2}},
  };
  for (const Case& c : cases) {
    double r[4];
    gfSiteRectangle(c.PM, box, r);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(r[k], c.rect[k], 1e-9) << k;
  }
}

TEST_F(SiteBoxTest, FrameDrawsOneRectangleAroundEachShownSite) {
  site("BINDING", 2, 4);
  std::vector<Extent> r = rectangles();
  ASSERT_EQ(r.size(), 1u);
  // In the overlay the window coordinates are the projected points: 0.1
  // of a window half per Angstrom, read back times 10.
  EXPECT_NEAR(r[0].x0, 1, 1e-3);
  EXPECT_NEAR(r[0].x1, 3, 1e-3);
  EXPECT_NEAR(r[0].y0, 0, 1e-3);
  EXPECT_NEAR(r[0].y1, 1, 1e-3);
  // Its label stands at the top-left corner in the site's colour.
  std::vector<Vertex> glyphs = corners(frame(), GL_POLYGON_TOKEN);
  ASSERT_FALSE(glyphs.empty());
  Extent g(glyphs);
  EXPECT_NEAR(g.x0, 1, 0.2);
  EXPECT_GT(g.y1, 1);
  EXPECT_LT(g.y0, 1.5);
  float green[3];
  paletteColor(vkfnkr("green"), green);
  EXPECT_NEAR(glyphs.back().rgba[1], green[1], 0.01);

  // The label style draws no boxes.
  setPreference("SITE.displayStyle", 0);
  EXPECT_TRUE(rectangles().empty());
}

TEST_F(SiteBoxTest, SitesWithoutABoxToDraw) {
  struct Case {
    const char* what;
    int first, last;
    bool shown;
  } cases[] = {
      {"one residue", 3, 3, true},
      {"not shown", 2, 4, false},
      {"past the chain", 2, 9, true},
  };
  for (const Case& c : cases) {
    S_SWFT* s = site("SITE", c.first, c.last, c.shown);
    EXPECT_TRUE(rectangles().empty()) << c.what;
    ml->sites = nullptr;
    free(s);
  }
  // A chemical (its residues are no amino acids or nucleotides) has none.
  site("SITE", 2, 4);
  S_RETY* types[6];
  for (int i = 0; i < 6; i++) types[i] = a[i]->re->rety, a[i]->re->rety = nullptr;
  EXPECT_TRUE(rectangles().empty());
  for (int i = 0; i < 6; i++) a[i]->re->rety = types[i];
}

// A site of two ranges: the first record carries the continuation mark
// and the second shares its name; one box around both, and a following
// site of its own name gets its own.
TEST_F(SiteBoxTest, ContinuedSiteIsDrawnOnce) {
  S_SWFT* first = site("ACT_SITE", 1, 2);
  first->flags |= SITE_CONTINUED;
  site("ACT_SITE", 5, 6);
  std::vector<Extent> r = rectangles();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0].x0, 0, 1e-3);
  EXPECT_NEAR(r[0].x1, 5, 1e-3);
  site("ACT_SITE", 3, 4);  // no mark on the one before: a site again
  r = rectangles();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[1].x0, 2, 1e-3);
  EXPECT_NEAR(r[1].x1, 3, 1e-3);
  // Without the mark the second record is a site of its own.
  first->flags &= ~SITE_CONTINUED;
  EXPECT_EQ(rectangles().size(), 3u);
}

}  // namespace decorlabels_gui_test
