// View, Slide and Image with a GL window on the test's X server: the
// 37-number view and the window size, the screen axes, the blend of two
// views at its ends, new slides and their preview images.
#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"

namespace slidefn_gui_test {

// Runs short shell scripts against a GL window and checks the variables they leave behind. Each
// test makes its atoms first, because the views and slides are taken from that scene, then calls
// run, which queues the text, executes it and keeps the error output in reported. A test goes on
// to the results only after run gave 1 and reported is empty. The typed lookups answer null, or an
// empty vector, for a variable of another type, so tests check pointers and sizes before they
// index.
class SlideFnTest : public glfixture::GlTest {
protected:
  std::string reported;
  int run(const std::string& text) {
    // A result other than 1 from oecmbf ends the call before the loop runs, and reported then
    // still holds the text of the previous run.
    if (oecmbf(msncpy(text.c_str(), -1), 0) != 1) return 0;
    reported = testshell::errorsOf([] { vkEnterLoop(0); });
    testshell::drain(out);
    return 1;
  }
  const S_VADBAY* reals(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_RARRAY ? static_cast<const S_VADBAY*>(v) : nullptr;
  }
  const S_VAPTAY* parray(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_PARRAY ? static_cast<const S_VAPTAY*>(v) : nullptr;
  }
  // Copies the numbers out, so the result does not depend on the shell's array afterwards. An
  // absent variable gives an empty vector, which is why sizes are asserted before indexing.
  std::vector<double> values(const char* name) {
    const S_VADBAY* a = reals(name);
    return a ? std::vector<double>(a->pt, a->pt + a->size) : std::vector<double>();
  }
};

TEST_F(SlideFnTest, ViewWindowAndAxes) {
  std::vector<S_AT*> a = atoms(2);
  place(a[1], 1, 0, 0);
  ASSERT_EQ(run("v = View()\nw = View(window)\nx = View(\"x\")\nX = View(\"X\")\nz = View(\"z\")\n"), 1);
  ASSERT_EQ(reported, "");
  const S_VADBAY* v = reals("v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->size, 37);
  EXPECT_NE(v->flags & 0x1000u, 0u);
  const S_VADBAY* w = reals("w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size, 2);
  EXPECT_EQ(w->flags & 0x1000u, 0u);
  EXPECT_GT(w->pt[0], 0);
  EXPECT_EQ(values("x"), values("X"));
  // The screen axes are rows of the modelview rotation.
  ASSERT_EQ(values("x").size(), 3u);
  // The rotation is stored by columns, four numbers to a column, so a row is read in steps of
  // four: x is elements 0, 4, 8 and z is 2, 6, 10. Hence x[1] is pt[4] and z[2] is pt[10].
  EXPECT_DOUBLE_EQ(values("x")[1], v->pt[4]);
  EXPECT_DOUBLE_EQ(values("z")[2], v->pt[10]);
}

TEST_F(SlideFnTest, BlendEndsAreTheTwoViews) {
  atoms(1);
  // Shell indices count from 1, so b[13] here is element 12 in the C++ checks below.
  ASSERT_EQ(run("a = View()\nb = View()\nb[13] = b[13] + 2.\nb[14] = b[14] - 1.\n"
                "f0 = View(a b 0.)\nf1 = View(a b 1.)\nh = View(a b 0.5)\n"),
            1);
  ASSERT_EQ(reported, "");
  const std::vector<double> a = values("a"), b = values("b"), f0 = values("f0"), f1 = values("f1"),
                            h = values("h");
  ASSERT_EQ(f0.size(), 37u);
  ASSERT_EQ(f1.size(), 37u);
  // Only the first 32 numbers are compared with the matching end view; the window numbers 32 to 35
  // follow another rule, and element 36 is left unchecked.
  for (int i = 0; i < 32; i++) {
    EXPECT_NEAR(f0[i], a[i], 1e-9) << i;
    EXPECT_NEAR(f1[i], b[i], 1e-9) << i;
  }
  // b is 2 larger than a in this element, so the blend at 0.5 lies 0.5 * 2 = 1 above a.
  EXPECT_NEAR(h[12], a[12] + 1., 1e-9);
  // Window position and size come from the first view.
  for (int i = 32; i < 36; i++) EXPECT_DOUBLE_EQ(f1[i], a[i]) << i;
}

TEST_F(SlideFnTest, SlidesAndTheirPreviews) {
  atoms(1);
  ASSERT_EQ(run("s = Slide()\ng = Slide(gui)\nv = View(s)\nim = Image(s)\n"), 1);
  ASSERT_EQ(reported, "");
  const S_VAPTAY* s = parray("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->itemKind, PT_SLIDE);
  EXPECT_EQ(s->size, 1);
  const S_VAPTAY* g = parray("g");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->size, 1);
  EXPECT_EQ(values("v").size(), 37u);
  const S_VAPTAY* im = parray("im");
  ASSERT_NE(im, nullptr);
  ASSERT_EQ(im->size, 1);
  const KivImage* picture = static_cast<const KivImage*>(im->pt[0]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->type, ImageTypePng);
  // An image without integer fields counts as 0 here and fails the check instead of being indexed
  // past its end.
  EXPECT_GT(picture->intFields.size() > 0 ? picture->intFields[0] : 0, 0);
}

// Namex of slides gives each slide's description, String of a slide with
// gui its stored window layout.
TEST_F(SlideFnTest, SlideDescriptionsAndLayout) {
  atoms(1);
  ASSERT_EQ(run("s = Slide()\ng = Slide(gui)\n"), 1);
  ASSERT_EQ(reported, "");
  const S_VAPTAY* s = parray("s");
  const S_VAPTAY* g = parray("g");
  ASSERT_TRUE(s && s->size == 1 && s->pt[0] && g && g->size == 1 && g->pt[0]);
  VekView* slide = static_cast<VekView*>(s->pt[0]);
  // This changes the slide held by the shell variable itself, so the Namex call in the next run
  // sees the new text.
  slide->texts.resizeSetAt(VekView::TextComment, KivString("the active site"));
  ASSERT_EQ(run("d = Namex(s)\nl = String(g gui)\n"), 1);
  ASSERT_EQ(reported, "");
  int type = 0;
  const S_VASTAY* d = static_cast<const S_VASTAY*>(fnimnaValue("d", &type));
  // The cast above is made before the type is known; this fatal check must pass before d is
  // dereferenced.
  ASSERT_EQ(type, WD_SARRAY);
  ASSERT_EQ(d->size, 1);
  EXPECT_STREQ(d->pt[0], "the active site");
  const S_VAST* l = static_cast<const S_VAST*>(fnimnaValue("l", &type));
  ASSERT_EQ(type, WD_STRING);
  EXPECT_EQ(std::string(l->vu), static_cast<const VekView*>(g->pt[0])->getLayoutString().c_str());
}

}  // namespace slidefn_gui_test
