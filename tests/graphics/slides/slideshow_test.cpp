// Slide shows and the current slide in a shell without graphics: inserting
// into the standard slide table with its two refusals, generated names,
// running with wrap-around and stepping without it, the current-slide
// lookups, the running state kept per shell, and the shell's slide list.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideshow.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace slideshow_test {

class SlideShowTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    slideshow_exit();
    ScriptTest::TearDown();
  }
  // The standard show with n slides named s1 ... sn; the first is current.
  S_VAPTAY* show(int n) {
    S_VAPTAY* p = nullptr;
    for (int i = 0; i < n; i++) {
      KivString error;
      VekView* s = VekView::addToSlideTable(-1, false, &error, &p);
      EXPECT_NE(s, nullptr) << error.c_str();
      if (!s) return nullptr;
      name(s, ("s" + std::to_string(i + 1)).c_str());
    }
    slide_make_current(item(p, 0));
    return p;
  }
  static VekView* item(S_VAPTAY* p, int i) { return static_cast<VekView*>(p->pt[i]); }
  static void name(VekView* s, const char* n) {
    s->texts = KivStringVector(VekView::TextsSize);
    s->texts.r(VekView::TextName) = KivString(n);
  }
  // The name of the one slide flagged current ("?" without a name), ""
  // for none, "many".
  static std::string current(S_VAPTAY* p) {
    std::string found;
    for (int i = 0; i < p->size; i++) {
      VekView* s = item(p, i);
      if (!s || !(s->flags & SLIDE_CURRENT)) continue;
      std::string n = s->texts.size() > 0 ? s->texts[0].c_str() : "?";
      found = found.empty() ? n : "many";
    }
    return found;
  }
};

TEST_F(SlideShowTest, TheFirstInsertMakesTheStandardTable) {
  KivString error;
  S_VAPTAY* p = nullptr;
  // Only -1 and 0 make sense without a current show.
  EXPECT_EQ(VekView::addToSlideTable(1, false, &error, &p), nullptr);
  EXPECT_STREQ(error.c_str(), "[3956] no current slideshow, index 2 is redundant.");
  EXPECT_EQ(p, nullptr);
  VekView* s = VekView::addToSlideTable(-1, false, &error, &p);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->name, "slideshow.slides");
  EXPECT_EQ(p->size, 1);
  EXPECT_EQ(p->pt[0], s);
  EXPECT_TRUE(s->flags & SLIDE_CURRENT);
  EXPECT_EQ(slideshow_find_current(), p);
  int type = WD_UNKNOWN;
  S_VATB* table = static_cast<S_VATB*>(fnimnaValue("slideshow", &type));
  ASSERT_EQ(type, WD_TABLE);
  EXPECT_TRUE(table->flags & SLIDE_PARRAY_OWN);
  EXPECT_EQ(table->nRow, 1);
}

TEST_F(SlideShowTest, InsertingIntoThreeSlides) {
  S_VAPTAY* p = show(3);
  ASSERT_NE(p, nullptr);
  KivString error;
  EXPECT_EQ(VekView::addToSlideTable(4, false, &error, nullptr), nullptr);
  EXPECT_STREQ(error.c_str(), "[3957] index 5 out of permitted range [1,4] in current slideshow 'slideshow.slides'.");
  VekView* s = VekView::addToSlideTable(3, false, &error, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(p->size, 4);
  EXPECT_EQ(p->pt[3], s);
  // Inserted in the middle, the others move up; the table grows with it.
  VekView* middle = VekView::addToSlideTable(1, false, &error, nullptr);
  ASSERT_EQ(p->size, 5);
  EXPECT_EQ(p->pt[1], middle);
  EXPECT_STREQ(item(p, 2)->texts[0].c_str(), "s2");
  EXPECT_EQ(current(p), "?");  // the new slide is the only current one
  int type = WD_UNKNOWN;
  EXPECT_EQ(static_cast<S_VATB*>(fnimnaValue("slideshow", &type))->nRow, 5);
}

TEST_F(SlideShowTest, AnotherTableNamedSlideshowIsKept) {
  run("slideshow = 3\n");
  S_VAPTAY* p = nullptr;
  ASSERT_NE(VekView::addToSlideTable(-1, false, nullptr, &p), nullptr);
  EXPECT_STRNE(p->name, "slideshow.slides");
  EXPECT_EQ(std::string(p->name).find("slideshow"), 0u) << p->name;
}

TEST_F(SlideShowTest, LayoutSetsKeepTheirCurrentSlide) {
  S_VAPTAY* layouts = nullptr;
  VekView* l = VekView::addToSlideTable(-1, true, nullptr, &layouts);
  ASSERT_NE(l, nullptr);
  EXPECT_STREQ(layouts->name, "layouts.slides");
  EXPECT_EQ(layouts->flags & 0x241u, 0x241u);
  S_VAPTAY* p = show(2);
  // Making a show's slide current left the layout set's flag alone.
  EXPECT_TRUE(l->flags & SLIDE_CURRENT);
  EXPECT_EQ(slideshow_find_current_parray(true), layouts);
  EXPECT_EQ(slideshow_find_current(), p);
  // Every slide parray is listed, layout sets too.
  EXPECT_EQ(VekView::countVekSlides(nullptr), 3);
  GVector<VekView*> all = VekView::listVekSlides(sh);
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0], l);
  EXPECT_EQ(all[2], item(p, 1));
}

TEST_F(SlideShowTest, GeneratedNamesFillTheFirstGap) {
  S_VAPTAY* p = show(3);
  name(item(p, 0), "Slide 1");
  name(item(p, 2), "Slide 3");
  EXPECT_STREQ(VekView::uniqueSlideName(p).c_str(), "Slide 2");
  name(item(p, 1), "Slide 2");
  EXPECT_STREQ(VekView::uniqueSlideName(p).c_str(), "Slide 4");
}

TEST_F(SlideShowTest, RunningWrapsAround) {
  S_VAPTAY* p = show(3);
  EXPECT_FALSE(slideshow_is_running());
  // A stopped show starts at the first slide; -1 then steps and wraps.
  const char* forward[] = {"s1", "s2", "s3", "s1"};
  for (const char* want : forward) {
    EXPECT_EQ(slideshow_run(0, p, -1), 1);
    EXPECT_EQ(current(p), want);
  }
  EXPECT_TRUE(slideshow_is_running());
  EXPECT_FALSE(slideshow_is_temporary());
  EXPECT_EQ(slideshow_find_running(), p);
  EXPECT_EQ(slideshow_exit(), 1);
  EXPECT_EQ(slideshow_exit(), 0);
  EXPECT_EQ(slideshow_find_running(), nullptr);
  // Backward starts at the last and wraps from the first to the last.
  const char* backward[] = {"s3", "s2", "s1", "s3"};
  for (const char* want : backward) {
    EXPECT_EQ(slideshow_run(1, p, -1), 1);
    EXPECT_EQ(current(p), want);
  }
  // A start index outside the slides shows the first.
  EXPECT_EQ(slideshow_run(0, p, 7), 1);
  EXPECT_EQ(current(p), "s1");
  EXPECT_EQ(slideshow_run(0, p, 2), 1);
  EXPECT_EQ(current(p), "s3");
}

TEST_F(SlideShowTest, SteppingStopsAtTheEnds) {
  S_VAPTAY* p = show(3);
  struct {
    int from, step;
    const char* want;
  } cases[] = {{0, 5, "s3"}, {2, -5, "s1"}, {0, 1, "s2"}, {2, 1, "s3"}, {0, -1, "s1"}, {1, 0, "s2"}};
  for (const auto& c : cases) {
    slide_make_current(item(p, c.from));
    EXPECT_EQ(slideshow_display_next(nullptr, c.step, nullptr), 1) << c.from << " " << c.step;
    EXPECT_EQ(current(p), c.want) << c.from << " " << c.step;
  }
  // Without a current slide a negative step counts from the last.
  for (int i = 0; i < 3; i++) item(p, i)->flags &= ~SLIDE_CURRENT;
  EXPECT_EQ(slideshow_display_next(p, -1, nullptr), 1);
  EXPECT_EQ(current(p), "s2");
  // A running show is stepped when no parray is given.
  ASSERT_EQ(slideshow_run(0, p, 0), 1);
  EXPECT_EQ(slideshow_display_next(nullptr, 1, nullptr), 1);
  EXPECT_EQ(current(p), "s2");
}

TEST_F(SlideShowTest, EmptyShowsAndNullArguments) {
  EXPECT_EQ(slideshow_run(0, nullptr, -1), 0);
  EXPECT_EQ(slideshow_display_next(nullptr, 1, nullptr), 0);
  EXPECT_FALSE(slide_display(nullptr, SLIDE_MASK_ALL, nullptr));
  EXPECT_EQ(slide_make_current(nullptr), 0);
  EXPECT_EQ(slideshow_current_slide(nullptr), -1);
  EXPECT_EQ(slideshow_make_current_default(), 0);
  S_VAPTAY* p = show(1);
  // An empty slot is no target.
  pitem_free(PT_SLIDE, p->pt[0]);
  p->pt[0] = nullptr;
  EXPECT_EQ(slideshow_display_next(p, 1, nullptr), 0);
  EXPECT_EQ(slideshow_run(0, p, 0), 0);
  EXPECT_EQ(VekView::countVekSlides(nullptr), 0);
}

TEST_F(SlideShowTest, CurrentSlideLookups) {
  S_VAPTAY* p = show(3);
  // Two flagged slides: the show's lookup answers the later, the shell's
  // the earlier.
  item(p, 1)->flags |= SLIDE_CURRENT;
  item(p, 2)->flags |= SLIDE_CURRENT;
  item(p, 0)->flags &= ~SLIDE_CURRENT;
  EXPECT_EQ(slideshow_current_slide(p), 2);
  int position = -1;
  EXPECT_EQ(VekView::currentVekSlide(&position), item(p, 1));
  EXPECT_EQ(position, 1);
  struct {
    const char* which;
    int index;
  } cases[] = {{"0", -1}, {"1", 0}, {"2", 1}, {"4", -1}, {"s3", 2}, {"S3", -1}, {"", -1}};
  for (const auto& c : cases) {
    S_VAPTAY* out = nullptr;
    int index = -1;
    VekView* s = VekView::findSlideByNameOrIndex(KivString("slideshow.slides"), KivString(c.which), &out, &index);
    if (c.index < 0) {
      EXPECT_EQ(s, nullptr) << c.which;
      continue;
    }
    EXPECT_EQ(s, item(p, c.index)) << c.which;
    EXPECT_EQ(out, p);
    EXPECT_EQ(index, c.index);
  }
  EXPECT_EQ(VekView::findSlideByNameOrIndex(KivString("nothing"), KivString("1"), nullptr, nullptr), nullptr);
  EXPECT_EQ(slideshow_find_slide(p, KivString("s2")), 1);
  EXPECT_EQ(slideshow_find_slide(p, KivString()), -1);
}

TEST_F(SlideShowTest, TheDefaultShowIsTheSlideshowTable) {
  S_VAPTAY* p = show(2);
  p->flags &= ~SLIDE_PARRAY_CURRENT;
  EXPECT_EQ(slideshow_find_current(), nullptr);
  EXPECT_EQ(slideshow_make_current_default(), 1);
  EXPECT_EQ(slideshow_find_current(), p);
  EXPECT_STREQ(VekView::stdSlideParrayName(true).c_str(), "layouts.slides");
  EXPECT_STREQ(VekView::stdSlideParrayName(false).c_str(), "slideshow.slides");
}

TEST_F(SlideShowTest, TheRunningStateBelongsToTheShell) {
  S_VAPTAY* p = show(2);
  ASSERT_EQ(slideshow_run(0, p, -1), 1);
  ASSERT_TRUE(slideshow_is_running());
  // Another viewer's shell has its own graphics record: ending a show
  // there leaves this one running with its start snapshot.
  GF_WINDOW_DATA_EXT* mine = sh->ext;
  GF_WINDOW_DATA_EXT other;
  sh->ext = &other;
  EXPECT_FALSE(slideshow_is_running());
  EXPECT_EQ(slideshow_exit(), 0);
  sh->ext = mine;
  EXPECT_TRUE(slideshow_is_running());
  EXPECT_NE(mine->savedSlide, nullptr);
}

TEST_F(SlideShowTest, Viewpoints) {
  VekView s;
  double out[37];
  for (double& d : out) d = 9;
  for (int i = 0; i < 3; i++) s.viewpoint.append(i + 1.0);
  EXPECT_EQ(slide_get_viewpoint(&s, out), 1);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
  for (int i = 3; i < 40; i++) s.viewpoint.append(1.0);
  EXPECT_EQ(slide_get_viewpoint(&s, out), 1);
  for (double d : out) EXPECT_EQ(d, 0);
  EXPECT_EQ(slide_get_viewpoint(nullptr, out), 0);
  EXPECT_EQ(slide_from_string(), 0);
}

TEST_F(SlideShowTest, InsertingIntoAPlainParray) {
  unsigned int index = makeShellParray1(pitem_make_default(PT_SLIDE), PT_SLIDE, KivString("tour"), 0);
  ASSERT_NE(index, static_cast<unsigned int>(-1));
  S_VAPTAY* p = &sh->vaptay[index];
  name(item(p, 0), "old");
  slideshow_make_current(p);
  S_VAPTAY* out = nullptr;
  VekView* s = VekView::addToSlideTable(0, false, nullptr, &out);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(out, p);
  ASSERT_EQ(p->size, 2);
  EXPECT_EQ(p->pt[0], s);
  EXPECT_STREQ(item(p, 1)->texts[0].c_str(), "old");
  EXPECT_EQ(VekView::findSlideByNameOrIndex(KivString("tour"), KivString("old"), nullptr, nullptr), item(p, 1));
  // A parray this module made for layouts is not found by name.
  p->flags |= SLIDE_PARRAY_OWN;
  EXPECT_EQ(VekView::findSlideByNameOrIndex(KivString("tour"), KivString("1"), nullptr, nullptr), nullptr);
}

}  // namespace slideshow_test
