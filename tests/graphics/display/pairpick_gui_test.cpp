// Picking of pair-distance lines and labels on a real GL context: lines
// count within 5 pixels and up to 5 pixels beyond their ends, a label box
// that holds the point replaces the best line, and a later line nearer
// than the box corner wins back.
#include "graphics/display/pairpick.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/vars/vardelete.h"  // dtParray
#include "graphics/display/paircmd.h"  // displayPairDist
#include "graphics/display/pairdraw.h"
#include "graphics/display/strings.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/render/glfixture.h"

namespace pairpick_gui_test {

using glfixture::GlTest;
using glfixture::kHeight;
using glfixture::kWidth;

// The identity view puts x = -1..1 across the 320 pixels, y = -1..1 up the
// 240.
float px(double x) { return static_cast<float>((x + 1) * kWidth / 2); }
float py(double y) { return static_cast<float>((y + 1) * kHeight / 2); }

class PairPickTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    at = atoms(4);
    ob = at[0]->re->ml->ob;
  }
  // A variable holding one distance set of one pair between atoms i and j,
  // shown with the bits.
  VekPairDist* set(const char* name, int i, int j, unsigned bits) {
    auto* s = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
    s->type = ADIST_DISTANCE;
    s->qAddObject(ob);
    AtomDescr a, b;
    a.obIndex = b.obIndex = 0;
    a.atomIndex = i;
    b.atomIndex = j;
    AtomPair p(a, b, Vek2DLabel(), bits);
    p.setDisplayedByUser(true);
    s->qAddPair(p);
    exprvalues::parray(name, PT_LABEL3D, {s});
    return s;
  }
  std::vector<S_AT*> at;
  S_OB* ob = nullptr;
};

TEST_F(PairPickTest, NoSetPicksNothing) {
  S_VAPTAY* var = reinterpret_cast<S_VAPTAY*>(1);
  int item = 7;
  while (glGetError() != GL_NO_ERROR) {
  }
  EXPECT_EQ(vkPickPairDist(3, 160, 120, &var, &item), -1);
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(item, -1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A dotted line from pixel (80, 120) to (240, 120).
TEST_F(PairPickTest, LinesWithinFivePixels) {
  place(at[0], -0.5, 0, 0);
  place(at[1], 0.5, 0, 0);
  set("dd", 0, 1, PD_DOT);
  S_VAPTAY* dd = &sh->vaptay[sh->nParrays - 1];
  const struct {
    int x, y, what, picked;
  } cases[] = {
      {160, 120, 3, 0},  {160, 124, 3, 0},  {160, 116, 3, 0},  {160, 126, 3, -1}, {160, 114, 3, -1},
      {243, 120, 3, 0},  {77, 121, 3, 0},   {247, 120, 3, -1}, {73, 120, 3, -1},  // beyond the ends
      {160, 124, 1, 0},  {160, 120, 2, -1},  // labels only: the line does not count
  };
  for (const auto& c : cases) {
    S_VAPTAY* var = nullptr;
    int item = -1;
    EXPECT_EQ(vkPickPairDist(c.what, c.x, c.y, &var, &item), c.picked) << c.x << "," << c.y << " what " << c.what;
    EXPECT_EQ(var, c.picked >= 0 ? dd : nullptr) << c.x << "," << c.y;
    EXPECT_EQ(item, c.picked >= 0 ? 0 : -1) << c.x << "," << c.y;
  }
  // A hidden pair is not picked.
  displayPairDist(0, 0, -1, 0, false, nullptr, 0, false);
  EXPECT_EQ(vkPickPairDist(3, 160, 120, nullptr, nullptr), -1);
}

// Line A at y = 120 px; the value label of pair B moved by its label
// offset to just below it. The point lies on A and in B's label box.
TEST_F(PairPickTest, LabelBoxReplacesTheBestLine) {
  const S_FONT* font = &sh->ext->labelFonts[GF_ATOM_FONT];
  ASSERT_GT(font->size, 2.0f);
  place(at[0], -0.5, 0, 0);
  place(at[1], 0.5, 0, 0);
  place(at[2], -0.5, -0.5, 0);
  place(at[3], 0.5, -0.5, 0);
  const double lift = 0.49;  // B's anchor at y = -0.01, 1.2 px below A
  struct Case {
    const char* what;
    bool labelFirst;
    const char* winner;
  } cases[] = {
      {"the label after the line replaces it", false, "bb"},
      {"a nearer line after the label wins back", true, "aa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VekPairDist* a = nullptr;
    VekPairDist* b = nullptr;
    if (c.labelFirst) b = set("bb", 2, 3, PD_NUMBER), a = set("aa", 0, 1, PD_DOT);
    else a = set("aa", 0, 1, PD_DOT), b = set("bb", 2, 3, PD_NUMBER);
    (void)a;
    b->pairs.r(0).demandEmptyLabel();
    b->pairs.r(0).label.record()->y = static_cast<float>(lift);
    const std::string value = b->pairs[0].getBondLabel(ADIST_DISTANCE).c_str();
    ASSERT_GT(textWidth(value.c_str(), font, nullptr), 2);
    S_VAPTAY* var = nullptr;
    int item = -1;
    EXPECT_EQ(vkPickPairDist(3, 161, 120, &var, &item), 0);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(std::string(var->name), c.winner);
    // Off the box and more than 5 px from both lines: nothing.
    EXPECT_EQ(vkPickPairDist(3, 300, 90, &var, &item), -1);
    while (sh->nParrays > sh->nSysParrays) dtParray(sh->nParrays - 1);
  }
}

}  // namespace pairpick_gui_test
