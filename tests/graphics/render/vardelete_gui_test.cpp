// Deleting variables that the window shows, with the display linked and a
// real window: a shown graphics object is drawn away with one redraw and a
// hidden one with none, a shown map is undisplayed with one redraw, and an
// image array's deletion moves the next image into the background slot it
// left. Redraws are counted by the host's context hook, which the hosted
// redraw asks once per frame (defined for this program by
// frame_gui_test.cpp).
#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/builtinimages.h"
#include "graphics/slides/images.h"
#include "tables/shell/imagealbum.h"

namespace frame_gui_test {
extern int switches;
}

namespace vardelete_gui_test {

using glfixture::GlTest;

int run(const char* text) {
  if (oecmbf(msncpy(text, -1), 0) != 1) return 0;
  return vkEnterLoop(0);
}

// Frames drawn while f runs.
template <class F>
int redraws(F f) {
  sh->hostedGraphics = 1;
  frame_gui_test::switches = 0;
  f();
  sh->hostedGraphics = 0;
  return frame_gui_test::switches;
}

class DeleteShownTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sh->graphicsActive && sh->ext->windowExists);
    setSettingLogical("GRAPHICS.l_redraw", 1);
  }
  void TearDown() override {
    if (sh) sh->hostedGraphics = 0;
    GlTest::TearDown();
  }
  S_VAGROB* grob(const char* name, unsigned display) {
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_GROB, &index), 1) << name;
    S_VAGROB* g = &sh->vagrob[index];
    g->display[0] = display;
    g->npoints = 1;  // an object without geometry has no lists to delete
    g->points = static_cast<float*>(calloc(3, sizeof(float)));
    return g;
  }
};

TEST_F(DeleteShownTest, AShownGraphicsObjectRedrawsOnceAHiddenOneNotAtAll) {
  const struct {
    unsigned display;
    int frames;
  } cases[] = {{GROB_WIRE, 1}, {GROB_SOLID | GROB_WIRE, 1}, {GROB_DOTS, 1}, {0, 0}, {GROB_SMOOTH | GROB_EDITED, 0}};
  for (const auto& c : cases) {
    grob("dg_keep", GROB_WIRE);
    grob("dg_gone", c.display);
    EXPECT_EQ(redraws([] { EXPECT_EQ(run("delete dg_gone\n"), 1); }), c.frames) << std::hex << c.display;
    EXPECT_EQ(fnimna("dg_gone", nullptr), WD_UNKNOWN);
    EXPECT_EQ(redraws([] { EXPECT_EQ(run("delete dg_keep\n"), 1); }), 1);
  }
}

TEST_F(DeleteShownTest, AShownMapIsUndisplayedWithOneRedraw) {
  const struct {
    unsigned dsw0;
    int frames;
  } cases[] = {{0x800, 1}, {0, 0}};
  for (const auto& c : cases) {
    int index = -1;
    ASSERT_EQ(mkshva("dg_map", WD_MAP, &index), 1);
    sh->vamp[index].dsw[0] = c.dsw0;
    EXPECT_EQ(redraws([] { EXPECT_EQ(run("delete dg_map\n"), 1); }), c.frames) << std::hex << c.dsw0;
    EXPECT_EQ(fnimna("dg_map", nullptr), WD_UNKNOWN);
  }
}

TEST_F(DeleteShownTest, DeletingAnImageArrayRefreshesTheBackground) {
  KivImage logo;
  ASSERT_TRUE(logo.setImage(KivString(reinterpret_cast<const char*>(logo64png), static_cast<int>(logo64png_size))));
  for (const char* name : {"dg_first", "dg_pics"}) ASSERT_EQ(image_copy_to_album(image_get_album(name), &logo), 1);
  ASSERT_EQ(run("set background image dg_pics full\n"), 1);
  // dg_pics holds the second image of the sequence: slot 1.
  ASSERT_FALSE(hasBackgroundImageAt(0));
  ASSERT_TRUE(hasBackgroundImageAt(1));
  EXPECT_EQ(redraws([] { EXPECT_EQ(run("delete dg_first\n"), 1); }), 1);
  // Now it is the first: slot 0 shows it.
  EXPECT_TRUE(hasBackgroundImageAt(0));
}

}  // namespace vardelete_gui_test
