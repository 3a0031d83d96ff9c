// Graphics objects with the graphics started: the colour command's colour
// bytes and unique colours, the matrix form, hiding that deletes the lists
// of the parts it hides (lists 81347 + 3i ... of table index i), and the
// centre command on a shown graphics object.
#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsgrob.h"
#include "graphics/render/groblists.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/shell/vars/exprvalues.h"

namespace dsgrob_gui_test {

// g_a: the unit square (4 points, 2 triangles) shifted by 2 along x;
// g_b: 3 points and a line.
class GrobShowTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sh->graphicsActive && sh->ext->windowExists);
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    S_VAGROB* a = exprvalues::newVariable<S_VAGROB>("g_a", WD_GROB);
    grobfixture::fill(a, {2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0}, {0, 1, 2, 0, 2, 3});
    S_VAGROB* b = exprvalues::newVariable<S_VAGROB>("g_b", WD_GROB);
    grobfixture::fill(b, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1});
    red = vkfnkr("red");
    ASSERT_GT(red, 0);
    testshell::drain(err);
  }
  std::string run(const char* text) {
    EXPECT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    testing::internal::CaptureStderr();
    vkEnterLoop(0);
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    while (sh->inputDepth > 0) czcmfi();
    return e;
  }
  static S_VAGROB* grob(int i) { return &sh->vagrob[sh->nGrobs - 2 + i]; }
  static int index(int i) { return grobIndex(grob(i)); }
  // Empty lists where the object's three lists go.
  static void makeLists(int i) {
    for (int k = 0; k < 3; k++) {
      glNewList(static_cast<GLuint>(grobDotList(index(i)) + k), GL_COMPILE);
      glEndList();
    }
  }
  // "1" for each of the dot, wire and solid lists of object i that exists.
  static std::string lists(int i) {
    std::string s;
    for (int k = 0; k < 3; k++) s += glIsList(static_cast<GLuint>(grobDotList(index(i)) + k)) ? '1' : '0';
    return s;
  }
  int red = 0;
};

// Hiding a part deletes that part's list only; transparency alone keeps
// the solid list.
TEST_F(GrobShowTest, HidingDeletesTheListsOfThePartsHidden) {
  ASSERT_EQ(run("display g_a solid wire dot\n"), "");
  ASSERT_EQ(grob(0)->display[0], static_cast<unsigned>(GROB_SOLID | GROB_WIRE | GROB_DOTS));
  const struct {
    const char* text;
    const char* lists;
  } cases[] = {{"undisplay g_a transparent\n", "111"},
               {"undisplay g_a wire\n", "101"},
               {"undisplay g_a\n", "000"}};
  makeLists(0);
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text), "") << c.text;
    EXPECT_EQ(lists(0), c.lists) << c.text;
  }
  EXPECT_EQ(grob(0)->display[0], 0u);
  // Another object's lists are not touched.
  makeLists(1);
  run("display g_a\nundisplay g_a\n");
  EXPECT_EQ(lists(1), "111");
  glDeleteLists(static_cast<GLuint>(grobDotList(index(1))), 3);
}

// With the graphics the colour words set the colour bytes of the parts
// named (all without part words) and the existing vertex colours; grob
// unique deals colours from 5 by table index.
TEST_F(GrobShowTest, ColourCommandSetsTheColourBytes) {
  S_VAGROB* a = grob(0);
  a->kr = grobfixture::heapCopy(std::vector<float>(12, 0.5f));
  EXPECT_EQ(run("color g_a red\n"), "");
  a = grob(0);
  EXPECT_EQ(a->krsolid, red);
  EXPECT_EQ(a->krwire, red);
  EXPECT_EQ(a->krdot, red);
  EXPECT_EQ(a->kr[0], kr[red].r);
  EXPECT_EQ(a->kr[11], kr[red].b);
  const int blue = vkfnkr("blue");
  EXPECT_EQ(run("color g_a wire blue\n"), "");
  a = grob(0);
  EXPECT_EQ(a->krwire, blue);
  EXPECT_EQ(a->krsolid, red);
  EXPECT_EQ(run("color grob unique\n"), "");
  const int n = sh->nGrobs;
  for (int i = 0; i < 2; i++) EXPECT_EQ(grob(i)->krsolid, (n - 2 + i) % (nkr - 6) + 5) << i;
  // Only the selected objects with the word selection.
  grob(1)->flags |= 0x10;
  EXPECT_EQ(run("color grob selection red\n"), "");
  EXPECT_EQ(grob(1)->krwire, red);
  EXPECT_NE(grob(0)->krwire, red);
}

// center measures a shown graphics object; a hidden one is left out.
TEST_F(GrobShowTest, CentreOnAGraphicsObject) {
  ASSERT_EQ(run("display g_a solid\n"), "");
  EXPECT_EQ(run("center\n"), "");
  const float* c = sh->ext->centre;
  EXPECT_FLOAT_EQ(c[0], 2.5f);
  EXPECT_FLOAT_EQ(c[1], 0.5f);
  EXPECT_FLOAT_EQ(c[2], 0);
  EXPECT_NEAR(sh->ext->size, std::sqrt(0.5) + 2, 1e-5);
  ASSERT_EQ(run("display g_b\n"), "");
  EXPECT_EQ(run("center\n"), "");
  EXPECT_FLOAT_EQ(sh->ext->centre[0], 1.5f);
  EXPECT_EQ(run("undisplay g_a\ncenter\n"), "");
  EXPECT_FLOAT_EQ(sh->ext->centre[0], 0.5f);
  EXPECT_EQ(run("undisplay g_b\n"), "");
  const std::string lastCentre = run("center\n");
  EXPECT_NE(lastCentre.find(" Warning> [443] nothing is displayed"), std::string::npos) << lastCentre;
}

// Without molecules and other words, display selection shows the selected
// graphics objects in their own representation; display all every one.
TEST_F(GrobShowTest, SelectionAndAllWithoutMolecules) {
  ASSERT_EQ(sh->firstObject, nullptr);
  grob(1)->flags |= 0x10;
  EXPECT_EQ(run("display selection\n"), "");
  EXPECT_EQ(grob(0)->display[0], 0u);
  EXPECT_EQ(grob(1)->display[0], static_cast<unsigned>(GROB_WIRE));
  EXPECT_EQ(run("display all\n"), "");
  EXPECT_EQ(grob(0)->display[0], static_cast<unsigned>(GROB_SOLID));
}

}  // namespace dsgrob_gui_test
