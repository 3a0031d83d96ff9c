// The small operations of a slide around a capture, without a window:
// clearing keeps name, preview, transition and the slot values while it
// clears their set bits and the views; the preview's sizes and rectangle;
// a preview asked for with the window closed; the view query; the preview
// and image sizes of slide and image parrays.
#include <gtest/gtest.h>

#include <string>

#include "base/io/kivimage.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testshell.h"

namespace snapshot_test {

// The shell fixture matters to the second test, which switches the shell's graphicsActive flag off
// before it asks for a preview.
class SlideClearTest : public testshell::ShellTest {};

TEST_F(SlideClearTest, ClearKeepsTextsAndValuesButNotTheirBits) {
  VekView s;
  s.texts.resize(5, KivString());
  s.texts.r(VekView::TextName) = "s1";
  s.texts.r(VekView::TextTransition) = "move 200";
  s.setPreviewPng(20, 12, KivString("png"));
  s.setPreviewGlRect(1, 2, 20, 12);
  // A nonzero filler, so that the zeros expected after clearing can only come from clear().
  s.viewpoint.resize(37, 3.0);
  // Made shorter than DisplayBytesSize on purpose: clear() has to lengthen the array, keeping the
  // 7 at index 2 and filling from index 3 on with zeros.
  s.displayBytes.resize(3, 7);
  s.objectViews.add(KivString("a"), VkobjViewRef(new VkobjView_Map()));
  ASSERT_TRUE(s.contains(KivString("a")));
  // Keys are compared with case, so "A" does not find the view stored as "a".
  EXPECT_FALSE(s.contains(KivString("A")));
  ASSERT_TRUE(s.clear());
  EXPECT_FALSE(s.contains(KivString("a")));
  EXPECT_EQ(s.objectViews.count(), 0);
  EXPECT_STREQ(s.texts[VekView::TextName].c_str(), "s1");
  EXPECT_STREQ(s.texts[VekView::TextPreview].c_str(), "png");
  EXPECT_STREQ(s.texts[VekView::TextTransition].c_str(), "move 200");
  ASSERT_EQ(s.viewpoint.size(), 37);
  for (int i = 0; i < 37; i++) EXPECT_EQ(s.viewpoint[i], 0) << i;
  ASSERT_EQ(s.displayBytes.size(), VekView::DisplayBytesSize);
  EXPECT_EQ(s.displayBytes[2], 7);  // kept
  EXPECT_EQ(s.displayBytes[3], 0);  // added
  ASSERT_EQ(s.intParams.size(), VekView::IntParamsSize);
  EXPECT_EQ(s.intParams[0], 20);
  EXPECT_EQ(s.intParams[8], 1);
  EXPECT_EQ(s.intParamsSet.size(), VekView::IntParamsSize);
  // The weight counts the set bits. Slot 0 still holds 20 and slot 8 the rectangle's x of 1, yet
  // neither is marked as set any longer.
  EXPECT_EQ(s.intParamsSet.weight(), 0);
  EXPECT_EQ(s.graphicsParams.size(), VekView::GraphicsParamsSize);
  EXPECT_EQ(s.graphicsParamsSet.size(), VekView::GraphicsParamsSize);
  EXPECT_EQ(s.graphicsParamsSet.weight(), 0);
  EXPECT_EQ(s.arrayParams.size(), 1);
  EXPECT_EQ(s.arrayParamsSet.size(), 1);
}

TEST_F(SlideClearTest, PreviewSlotsAndTheAskedBit) {
  VekView s;
  ASSERT_TRUE(s.clear());
  s.setPreviewPng(0, 120, KivString());
  s.setPreviewGlRect(0, 0, 0, 120);
  // Slots 0 and 1 take the preview's width and height, 6 and 7 the rectangle's width and height, 8
  // and 9 its corner; the two heights of 120 therefore land in 1 and 7.
  const int expected[10] = {0, 120, 0, 0, 0, 0, 0, 120, 0, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(s.intParams[i], expected[i]) << i;
  // A bit tells that a value was given, not that it is nonzero: slot 0 holds 0 and still has its
  // bit. The weight of 6 then excludes bits elsewhere.
  const int set[] = {0, 1, 6, 7, 8, 9};
  for (int i : set) EXPECT_TRUE(s.intParamsSet[i]) << i;
  EXPECT_EQ(s.intParamsSet.weight(), 6);
  // No window: only the bit changes.
  sh->graphicsActive = 0;
  s.texts.r(VekView::TextPreview) = "earlier";
  ASSERT_TRUE(s.makePreview());
  // Compares the whole word, so no other flag may have been raised along the way.
  EXPECT_EQ(s.flags, 2u);
  EXPECT_STREQ(s.texts[VekView::TextPreview].c_str(), "earlier");
  EXPECT_EQ(s.intParams[1], 120);
}

TEST_F(SlideClearTest, SizesOfParrayItems) {
  VekView a, b;
  a.setPreviewPng(200, 120, KivString());
  b.setPreviewPng(64, 48, KivString());
  KivImage image;
  image.setImage(ImageTypePng, 30, 20, KivString("x"));
  KivImage bare;
  void* slides[3] = {&a, nullptr, &b};
  void* images[3] = {&image, &bare, nullptr};
  S_VAPTAY p = {};
  // The flag null tells a null vector from an empty one, since both have size 0: no slides give an
  // empty vector, a kind without pictures a null one.
  struct Case {
    int kind;
    void** items;
    int size;
    std::vector<int> widths, heights;
    bool null;
  } cases[] = {
      {PT_SLIDE, slides, 3, {200, 0, 64}, {120, 0, 48}, false},
      {PT_IMAGE, images, 3, {30, 0, 0}, {20, 0, 0}, false},
      {PT_SLIDE, slides, 0, {}, {}, false},  // an empty parray: an empty vector
      {PT_SEQUENCE, slides, 3, {}, {}, true},
  };
  // One parray is refilled for each case. Null items and an image without data must still yield a
  // 0, so that sizes stay aligned with the items' indices.
  for (const Case& c : cases) {
    p.itemKind = c.kind;
    p.pt = c.items;
    p.size = c.size;
    GVector<int> w = VekView::imageWidths(&p), h = VekView::imageHeights(&p);
    EXPECT_EQ(w.isNull(), c.null) << c.kind;
    // Has to stop the test on a mismatch, because the loop below uses the vector's size to index
    // the expected lists.
    ASSERT_EQ(w.size(), static_cast<int>(c.widths.size())) << c.kind;
    for (int i = 0; i < w.size(); i++) {
      EXPECT_EQ(w[i], c.widths[i]) << c.kind << " " << i;
      EXPECT_EQ(h[i], c.heights[i]) << c.kind << " " << i;
    }
  }
  EXPECT_TRUE(VekView::imageWidths(nullptr).isNull());
}

}  // namespace snapshot_test
