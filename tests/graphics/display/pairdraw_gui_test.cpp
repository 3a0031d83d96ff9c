// Pair-distance sets drawn in a real context: a distance pair as a dotted
// line in its colour with its value label (pixels, through lists 79 and 80
// as the list compiler builds them), pairs hidden or into a missing object
// left out, rows of balls at their places and only for the kinds drawn as
// balls, ball labels in their own list, a text label with the value on the
// other side, the arc of a planar angle, and the pick stream in feedback.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glviewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"
#include "graphics/display/pairdraw.h"
#include "graphics/render/frame.h"  // gfPixelScale
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"

namespace pairdraw_gui_test {

using glfixture::atomLine;

const int W = 320, H = 240;

// Pixel column and row of a model point under dsfeedback::view (scale 0.1).
int column(double x) { return static_cast<int>(std::lround(W / 2.0 + x * dsfeedback::kScale * W / 2.0)); }
int row(double y) { return static_cast<int>(std::lround(H / 2.0 + y * dsfeedback::kScale * H / 2.0)); }

struct Picture {
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * W + x) * 3]; }
  bool lit(int x, int y) const {
    const unsigned char* p = at(x, y);
    return p[0] > 100 || p[1] > 100 || p[2] > 100;
  }
  // Lit columns of rows y - 1 to y + 1.
  std::vector<int> litColumns(int y) const {
    std::vector<int> out;
    for (int x = 0; x < W; x++)
      if (lit(x, y - 1) || lit(x, y) || lit(x, y + 1)) out.push_back(x);
    return out;
  }
  // Lit pixels inside the box.
  int litIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(H - 1, y1); y++)
      for (int x = std::max(0, x0); x <= std::min(W - 1, x1); x++) n += lit(x, y);
    return n;
  }
};

int runs(const std::vector<int>& lit) {
  int n = 0;
  for (size_t i = 0; i < lit.size(); ++i)
    if (i == 0 || lit[i] != lit[i - 1] + 1) ++n;
  return n;
}

// The view of a frame at scale 0.1 (model coordinates within +-10 in the
// window): the zoom in the projection, the text lists 6 (no rotation to
// undo) and 7 (text scale) as the frame compiles them.
void frameView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(dsfeedback::kScale, dsfeedback::kScale, dsfeedback::kScale);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glNewList(6, GL_COMPILE);
  glEndList();
  const double s = gfPixelScale(W, dsfeedback::kScale);
  glNewList(7, GL_COMPILE);
  glScaled(s, s, s);
  glEndList();
}

// Draws with draw over black, unlit and without depth, and reads it back.
template <class Draw>
Picture picture(Draw draw) {
  frameView();
  glPushAttrib(GL_ENABLE_BIT);
  for (GLenum e : {GL_LIGHTING, GL_FOG, GL_DEPTH_TEST, GL_CLIP_PLANE0, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                   GL_BLEND, GL_TEXTURE_2D, GL_LINE_SMOOTH, GL_CULL_FACE})
    glDisable(e);
  glDrawBuffer(GL_BACK);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1, 1, 1);
  draw();
  glFinish();
  Picture p;
  p.rgb.resize(static_cast<size_t>(W) * H * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
  glPopAttrib();
  return p;
}

void callLists(std::initializer_list<unsigned> lists) {
  for (unsigned l : lists)
    if (glIsList(l)) glCallList(l);
}

class PairDrawTest : public glviewer::ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    red = vkfnkr("red");
    green = vkfnkr("green");
    ASSERT_GT(red, 0);
    ASSERT_GT(green, 0);
    setSettingReal("lineWidth", 2);
    setSettingReal("GRAPHICS.hbondWidth", 1);
  }
  // n unbonded atoms of one object, shown as wire, all at the origin.
  std::vector<S_AT*> atoms(int n) {
    std::string text;
    for (int i = 0; i < n; i++) text += atomLine(i + 1, "c", "ala", i + 1);
    bstropen(text.c_str());
    bftolw();
    EXPECT_TRUE(rd_pdb("", 0, "t", PDB_MEMORY, nullptr));
    S_OB* ob = sh->firstObject;
    while (ob && ob->next) ob = ob->next;
    std::vector<S_AT*> list;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      a->selMask |= 1;
      a->dsw[0] = DS_WIRE;
      a->x = a->y = a->z = 0;
      list.push_back(a);
    }
    dsfeedback::unbond(list);
    object = ob;
    return list;
  }
  static void place(S_AT* a, double x, double y, double z = 0) {
    a->x = x;
    a->y = y;
    a->z = z;
  }
  static AtomDescr ref(int position) {
    AtomDescr d;
    d.obIndex = 0;
    d.atomIndex = position;
    return d;
  }
  // A set of the kind in a new user parray (which owns it), its object
  // the last one read.
  VekPairDist* newSet(AdistType kind) {
    auto* s = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
    s->type = kind;
    s->qAddObject(object);
    std::string name = "pd" + std::to_string(++sets);
    exprvalues::parray(name.c_str(), PT_LABEL3D, {s});
    return s;
  }
  // A shown pair with the mask and colour.
  static AtomPair shown(AtomPair p, unsigned mask, int color) {
    p.gfMask = mask;
    p.setDisplayedByUser(true);
    p.color = color;
    return p;
  }
  static AtomPair two(int a, int b, unsigned mask, int color) {
    return shown(AtomPair(ref(a), ref(b), Vek2DLabel(), mask), mask, color);
  }
  int red = 0, green = 0, sets = 0;
  S_OB* object = nullptr;
};

// The default look of a distance: a dotted line and its value above it,
// both in the pair's colour, drawn from the lists the compiler builds.
TEST_F(PairDrawTest, DistanceIsADottedLineWithItsNumber) {
  std::vector<S_AT*> a = atoms(2);
  place(a[0], -6, -3);
  place(a[1], 6, -3);
  VekPairDist* s = newSet(ADIST_DISTANCE);
  s->addPair(two(0, 1, VekPairDist::defaultGfMask(ADIST_DISTANCE), red));
  // A wide value text, "12.0000", gives its box plenty of pixels.
  S_VAST* format = glviewer::setting<S_VAST>("GRAPHICS.distanceLabelFormat", WD_STRING);
  ASSERT_NE(format, nullptr);
  free(format->vu);
  format->vu = strdup("%.4f");
  struct Case {
    const char* what;
    unsigned mask;
    int lineRuns;  // 0: no line, 1: solid, more: dotted
    bool number;
  } cases[] = {
      {"default: dotted with number", PD_DOT | PD_NUMBER, 20, true},
      {"solid with number", PD_WIRE | PD_NUMBER, 1, true},
      {"dotted only", PD_DOT, 20, false},
      {"number only", PD_NUMBER, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->pairs.r(0).gfMask = c.mask;
    s->pairs.r(0).setDisplayedByUser(true);
    compileLists(DS_DRESTRAINT, 0);
    Picture p = picture([] { callLists({LIST_PAIRDIST_WIRE, LIST_PAIRDIST_LABELS}); });
    std::vector<int> line = p.litColumns(row(-3));
    line.erase(std::remove_if(line.begin(), line.end(), [](int x) { return x > column(-1) && x < column(5); }),
               line.end());  // the number's glyphs may reach the line
    if (c.lineRuns == 0) {
      EXPECT_TRUE(line.empty());
    } else if (c.lineRuns == 1) {
      EXPECT_EQ(runs(line), 2);  // both sides of the number's gap
    } else {
      EXPECT_GT(runs(line), c.lineRuns);
    }
    if (!line.empty()) {
      EXPECT_GE(line.front(), column(-6) - 1);
      EXPECT_LE(line.back(), column(6) + 1);
      int reddest = 0, greenest = 255;
      for (int y = row(-3) - 1; y <= row(-3) + 1; y++)
        if (p.lit(line.front(), y)) {
          reddest = std::max(reddest, static_cast<int>(p.at(line.front(), y)[0]));
          greenest = std::min(greenest, static_cast<int>(p.at(line.front(), y)[1]));
        }
      EXPECT_GT(reddest, 200);  // red
      EXPECT_LT(greenest, 60);
    }
    // The value sits right of the midpoint, above the line.
    const int text = p.litIn(column(0), row(-3) + 2, column(5), row(-3) + 40);
    if (c.number)
      EXPECT_GT(text, 40);
    else
      EXPECT_EQ(text, 0);
  }
}

// Pairs hidden by the user (as hiding their atoms does) and pairs whose
// object is gone are drawn neither as lines nor as labels, while the other
// pair of the set still is.
TEST_F(PairDrawTest, HiddenPairsAndPairsOfMissingObjectsAreLeftOut) {
  std::vector<S_AT*> a = atoms(4);
  place(a[0], -6, 4);
  place(a[1], 6, 4);
  place(a[2], -6, -4);
  place(a[3], 6, -4);
  S_OB* first = object;
  VekPairDist* s = newSet(ADIST_DISTANCE);
  s->addPair(two(0, 1, PD_WIRE | PD_NUMBER, red));
  s->addPair(two(2, 3, PD_WIRE | PD_NUMBER, red));
  auto upper = [](const Picture& p) { return p.litIn(0, row(4) - 2, W - 1, row(4) + 40); };
  auto lower = [](const Picture& p) { return p.litIn(0, row(-4) - 2, W - 1, row(-4) + 40); };
  auto draw = [] {
    compileLists(DS_DRESTRAINT, 0);
    return picture([] { callLists({LIST_PAIRDIST_WIRE, LIST_PAIRDIST_LABELS}); });
  };
  Picture both = draw();
  EXPECT_GT(upper(both), 100);
  EXPECT_GT(lower(both), 100);

  s->pairs.r(0).setDisplayedByUser(false);
  Picture hidden = draw();
  EXPECT_EQ(upper(hidden), 0);
  EXPECT_GT(lower(hidden), 100);

  // The object replaced by one of another size: its pairs keep their old
  // points but are not drawn.
  s->pairs.r(0).setDisplayedByUser(true);
  dtObject(first, KF_simple);
  atoms(3);
  s->clearCache();
  Picture missing = draw();
  EXPECT_EQ(upper(missing) + lower(missing), 0);
  EXPECT_TRUE(s->pairs[0].flags & APB_ATOMS_MISSING);
}

// A row of equal balls of radius 0.8 over 16 A with period 1.2: one ball
// every eighth of the row, seven balls, none at the ends.
TEST_F(PairDrawTest, EqualBallsSitAtEvenFractionsOfTheRow) {
  setSettingReal("GRAPHICS.ballStickRatio", 1);  // the row runs from centre to centre
  glviewer::setting<S_VAPREF>("GRAPHICS.hbondBallStyle", WD_PREFERENCE)->current = 1;  // telescopic
  const double a[3] = {-8, 0, 0}, b[3] = {8, 0, 0};
  Picture p = picture([&] { renderBondBalls(a, 0.8, b, 0.8, 1, 1.2, nullptr, 0); });
  std::vector<int> lit = p.litColumns(row(0));
  ASSERT_EQ(runs(lit), 7);
  std::vector<double> centres;
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i < lit.size(); ++i) {
    sum += lit[i];
    n++;
    if (i + 1 == lit.size() || lit[i + 1] != lit[i] + 1) {
      centres.push_back(sum / n);
      sum = 0, n = 0;
    }
  }
  for (int i = 0; i < 7; i++) EXPECT_NEAR(centres[i], column(-8 + 2.0 * (i + 1)), 1.5) << i;
  // A row of no length draws nothing.
  Picture none = picture([&] { renderBondBalls(a, 0.8, a, 0.8, 1, 1.2, nullptr, 0); });
  EXPECT_TRUE(none.litColumns(row(0)).empty());
}

// Ball factors come from stored sets too: a period or scale of no size,
// negative or not a number draws nothing, and balls far too small for
// the row draw a bounded row instead of stalling the frame.
TEST_F(PairDrawTest, UnusableBallFactorsDrawNothingOrABoundedRow) {
  const double a[3] = {-8, 0, 0}, b[3] = {8, 0, 0};
  struct Case {
    const char* what;
    double k, P;
  } cases[] = {
      {"no period", 1, 0}, {"negative period", 1, -1.2}, {"period not a number", 1, NAN},
      {"no ball scale", 0, 1.2}, {"negative ball scale", -1, 1.2}, {"scale not a number", NAN, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p = picture([&] { renderBondBalls(a, 0.8, b, 0.8, c.k, c.P, nullptr, 0); });
    EXPECT_EQ(p.litIn(0, 0, W - 1, H - 1), 0);
  }
  size_t polygons = 0;
  std::vector<dsfeedback::Prim> got =
      dsfeedback::replay([&] { renderBondBalls(a, 0.8, b, 0.8, 1e-9, 1e-9, nullptr, 0); });
  for (const dsfeedback::Prim& q : got) polygons += q.kind == GL_POLYGON_TOKEN;
  std::vector<dsfeedback::Prim> one =
      dsfeedback::replay([&] { renderBondBalls(a, 0.8, b, 0.8, 1, 1.2, nullptr, 0); });
  size_t perRow = 0;
  for (const dsfeedback::Prim& q : one) perRow += q.kind == GL_POLYGON_TOKEN;
  EXPECT_LT(polygons, perRow / 7 * 1000 + 1);  // at most a thousand balls
}

// The frame's ball pass draws the ball rows of distance, hydrogen-bond and
// restraint pairs that have the ball bit and are shown; their labels go to
// list 81, those of other pairs to list 80.
TEST_F(PairDrawTest, BallRowsOnlyForTheirKindsAndTheirLabelsInTheBallList) {
  std::vector<S_AT*> a = atoms(2);
  place(a[0], -6, 0);
  place(a[1], 6, 0);
  struct Case {
    const char* what;
    AdistType kind;
    unsigned mask;
    bool hide;
    bool balls;
  } cases[] = {
      {"hydrogen bond", ADIST_HBOND, PD_BALL | PD_NUMBER, false, true},
      {"distance drawn as balls", ADIST_DISTANCE, PD_BALL | PD_NUMBER, false, true},
      {"restraint drawn as balls", ADIST_DRESTRAINT, PD_BALL | PD_NUMBER, false, true},
      {"hydrogen bond hidden", ADIST_HBOND, PD_BALL | PD_NUMBER, true, false},
      {"distance without the ball bit", ADIST_DISTANCE, PD_DOT | PD_NUMBER, false, false},
      {"atom group with the ball bit", ADIST_GROUP, PD_BALL | PD_NUMBER, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VekPairDist* s = newSet(c.kind);
    s->addPair(two(0, 1, c.mask, red));
    s->pairs.r(0).ballRadius = 4;
    if (c.hide) s->pairs.r(0).setDisplayedByUser(false);
    Picture p = picture([] { pairdist_gl_render_solid(nullptr, 0); });
    std::vector<int> lit = p.litColumns(row(0));
    if (c.balls) {
      EXPECT_GT(runs(lit), 3);
      EXPECT_GT(lit.front(), column(-6));
      EXPECT_LT(lit.back(), column(6));
    } else {
      EXPECT_TRUE(lit.empty());
    }
    compileLists(DS_DRESTRAINT, 0);
    const int inBallList = picture([] { callLists({LIST_PAIRDIST_BALL_LABELS}); }).litIn(0, 0, W - 1, H - 1);
    const int inLabelList = picture([] { callLists({LIST_PAIRDIST_LABELS}); }).litIn(0, 0, W - 1, H - 1);
    const bool ballBit = c.mask & PD_BALL;
    if (c.hide) {
      EXPECT_EQ(inBallList + inLabelList, 0);
    } else if (c.kind != ADIST_GROUP) {  // groups have no value text
      EXPECT_EQ(inBallList > 0, ballBit);
      EXPECT_EQ(inLabelList > 0, !ballBit);
    }
    s->clear();
  }
}

// A hydrogen of a hydrogen-bond set shown only through its bond draws at
// its heavy atom while that atom is shown, else at itself; in a distance
// set it always draws at itself.
TEST_F(PairDrawTest, HiddenHydrogenOfAHydrogenBondDrawsAtItsHeavyAtom) {
  std::string text = atomLine(1, "n", "ala", 1) + atomLine(2, "h", "ala", 1) + atomLine(3, "o", "ala", 2);
  bstropen(text.c_str());
  bftolw();
  ASSERT_TRUE(rd_pdb("", 0, "t", PDB_MEMORY, nullptr));
  object = sh->firstObject;
  std::vector<S_AT*> a;
  for (S_AT* x = obFirstAtom(object); x; x = x->next) a.push_back(x);
  ASSERT_EQ(a.size(), 3u);
  dsfeedback::unbond(a);
  dsfeedback::bond(a[0], a[1], 1);
  place(a[0], -3, 0);
  place(a[1], -2, 0);
  place(a[2], 1, 0);
  struct Case {
    const char* what;
    AdistType kind;
    unsigned hydrogen, heavy;  // display words
    double from;               // x where the line starts
  } cases[] = {
      {"hydrogen shown only by its bond", ADIST_HBOND, 0x400, DS_WIRE, -3},
      {"hydrogen shown as wire", ADIST_HBOND, DS_WIRE | 0x400, DS_WIRE, -2},
      {"heavy atom hidden too", ADIST_HBOND, 0x400, 0, -2},
      {"distance set", ADIST_DISTANCE, 0x400, DS_WIRE, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a[1]->dsw[0] = c.hydrogen;
    a[0]->dsw[0] = c.heavy;
    VekPairDist set;
    set.type = c.kind;
    set.qAddObject(object);
    set.addPair(two(1, 2, PD_WIRE, red));
    std::vector<dsfeedback::Prim> l =
        dsfeedback::only(dsfeedback::replay([&] { set.gl_render(); }), GL_LINE_TOKEN);
    ASSERT_EQ(l.size(), 1u);
    const double x0 = std::min(l[0].v[0].x, l[0].v[1].x), x1 = std::max(l[0].v[0].x, l[0].v[1].x);
    EXPECT_NEAR(x0, c.from, 1e-3);
    EXPECT_NEAR(x1, 1, 1e-3);
  }
}

// Glyph quads of a label list in window pixels, with their colours.
struct Quad {
  float x, r, g;
};
std::vector<Quad> glyphs(void (*draw)()) {
  std::vector<dsfeedback::Prim> all = dsfeedback::replay(draw);
  std::vector<Quad> out;
  for (const dsfeedback::Prim& p : all)
    if (p.kind == GL_POLYGON_TOKEN)
      for (const dsfeedback::Vertex& v : p.v) out.push_back({static_cast<float>(v.x), v.rgba[0], v.rgba[1]});
  return out;
}

// With a text label the value moves to the other side of the anchor: the
// label's glyphs (green) start right of the midpoint, the value's (red)
// end left of it.
TEST_F(PairDrawTest, TextLabelPushesTheValueToTheOtherSide) {
  std::vector<S_AT*> a = atoms(2);
  place(a[0], -6, 0);
  place(a[1], 6, 0);
  VekPairDist* s = newSet(ADIST_DISTANCE);
  AtomPair p = two(0, 1, PD_LABEL | PD_NUMBER, red);
  p.setLabelText(KivString("hinge"));
  p.setLabelKr(green);
  s->addPair(p);
  std::vector<Quad> q = glyphs([] { pairdist_gl_render_labels(); });
  ASSERT_FALSE(q.empty());
  float valueRight = -1e9f, labelLeft = 1e9f;
  int values = 0, labels = 0;
  for (const Quad& g : q) {
    if (g.r > 0.5f && g.g < 0.5f) valueRight = std::max(valueRight, g.x), values++;
    if (g.g > 0.5f && g.r < 0.5f) labelLeft = std::min(labelLeft, g.x), labels++;
  }
  EXPECT_GT(values, 0);
  EXPECT_GT(labels, 0);
  EXPECT_LT(valueRight, 0);  // model x of the midpoint
  EXPECT_GE(labelLeft, -0.05f);
  EXPECT_GT(valueRight, -6);  // beside the anchor, not far away

  // Without the label bit the value stays on the right of the anchor.
  s->pairs.r(0).gfMask = PD_NUMBER;
  s->pairs.r(0).setDisplayedByUser(true);
  float left = 1e9f;
  for (const Quad& g : glyphs([] { pairdist_gl_render_labels(); })) left = std::min(left, g.x);
  EXPECT_GE(left, -0.05f);
}

// A planar angle of 90 degrees at atom 1 with arms of 2 A: an arc of 16
// segments of radius 0.4 around the vertex, and arms to both unbonded atoms.
TEST_F(PairDrawTest, PlanarAngleDrawsItsArcAndUnbondedArms) {
  std::vector<S_AT*> a = atoms(3);
  place(a[0], 2, 0);
  place(a[1], 0, 0);
  place(a[2], 0, 2);
  VekPairDist* s = newSet(ADIST_ANGLE);
  s->addPair(shown(AtomPair(ref(0), ref(1), ref(2), PD_WIRE), PD_WIRE, red));
  auto lines = [] {
    return dsfeedback::only(dsfeedback::replay([] { pairdist_gl_render_wire(); }), GL_LINE_TOKEN);
  };
  std::vector<dsfeedback::Prim> l = lines();
  ASSERT_EQ(l.size(), 18u);
  for (int i = 0; i < 16; i++) {
    for (const dsfeedback::Vertex& v : l[i].v) {
      EXPECT_NEAR(std::hypot(v.x, v.y), 0.4, 1e-3) << i;
      EXPECT_GE(v.x, -1e-3);
      EXPECT_GE(v.y, -1e-3);
    }
  }
  // A bonded arm is left to the bonds.
  dsfeedback::bond(a[0], a[1], 1);
  EXPECT_EQ(lines().size(), 17u);
}

// The pick stream: one group per pair (skipped pairs included), a line for
// line kinds when lines are asked, a point at the label anchor when labels
// are, 0 between groups and 1 at the end.
TEST_F(PairDrawTest, FeedbackStreamHasOneGroupPerPair) {
  std::vector<S_AT*> a = atoms(2);
  place(a[0], -4, 0);
  place(a[1], 4, 0);
  struct Case {
    const char* what;
    AdistType kind;
    int what_;
    const char* stream;  // L line, P point, 0 and 1 the pass-through tokens
  } cases[] = {
      {"lines and labels", ADIST_DISTANCE, 3, "LP00LP1"},
      {"lines only", ADIST_DISTANCE, 1, "L00L1"},
      {"labels only", ADIST_DISTANCE, 2, "P00P1"},
      {"angle kind: labels only", ADIST_TORSION, 3, "P00P1"},
      {"angle kind without labels", ADIST_TORSION, 1, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VekPairDist set;
    set.type = c.kind;
    set.qAddObject(object);
    for (int i = 0; i < 3; i++) {
      AtomPair p = c.kind == ADIST_TORSION ? AtomPair(ref(0), ref(1), ref(0), ref(1), 0) : AtomPair();
      if (c.kind != ADIST_TORSION) p = AtomPair(ref(0), ref(1), Vek2DLabel(), 0);
      set.addPair(shown(p, PD_WIRE | PD_NUMBER, red));
    }
    set.pairs.r(1).setDisplayedByUser(false);
    static std::vector<float> buffer(1 << 16);
    dsfeedback::view();
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    set.gl_renderFeedback(c.what_);
    const int n = glRenderMode(GL_RENDER);
    std::string stream;
    for (int i = 0; i < n;) {
      const int token = static_cast<int>(buffer[i++]);
      if (token == GL_PASS_THROUGH_TOKEN) {
        stream += static_cast<char>('0' + static_cast<int>(buffer[i++]));
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        stream += 'L';
        i += 6;
      } else if (token == GL_POINT_TOKEN) {
        stream += 'P';
        i += 3;
      } else {
        ADD_FAILURE() << "token " << token;
        break;
      }
    }
    EXPECT_EQ(stream, c.stream);
  }
}

}  // namespace pairdraw_gui_test
