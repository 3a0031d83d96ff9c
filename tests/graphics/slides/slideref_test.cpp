// Slide references: which names slides show, renaming in slides, the
// SLIDE selection item and workspace compression (its order, its report,
// protected items, the standard slide table, and an unused object named
// like a shown variable).
#include "graphics/slides/slideref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/objects/model/objcopy.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/slide.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/graphics/display/dsfixture.h"

namespace slideref_test {

// Builds slides that show or hide named items, stores them in shell parrays, and checks what
// follows for the objects and variables of those names. slideWith makes one slide and deck hands a
// list of them to the shell, where the lookup, rename and compress code finds them. The compress
// tests create objects and variables first, run the command, then compare the printed report with
// what is left in the shell. A name counts as used only while some slide displays it, so a hidden
// view protects nothing.
struct View {
  const char* name;
  bool shown;
};

// A slide whose views stand under the names given, shown or hidden (a
// map view reports displayed while its display word is not 0).
VekView* slideWith(std::initializer_list<View> views) {
  // A slide that is not put into a deck stays with the caller, who must release it with
  // pitem_free.
  VekView* s = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
  for (const View& v : views) {
    VkobjView_Map* m = new VkobjView_Map();
    m->mapDisplay = v.shown ? 0x800 : 0;
    s->objectViews.add(KivString(v.name), VkobjViewRef(m), false);
  }
  return s;
}

// A shell parray of those slides.
S_VAPTAY* deck(const char* name, std::initializer_list<VekView*> slides) {
  // The first slide is dereferenced before the loop, so the list must hold at least one.
  auto it = slides.begin();
  unsigned int index = makeShellParray1(*it, PT_SLIDE, KivString(name), 0);
  EXPECT_NE(index, static_cast<unsigned int>(-1));
  S_VAPTAY* p = &sh->vaptay[index];
  for (++it; it != slides.end(); ++it) {
    // Room for one more pointer is made while size still counts the old entries; the next line
    // then uses the old size as the index and raises it.
    EXPECT_NE(NRENEW(p->pt, void*, p->size + 1), nullptr);
    p->pt[p->size++] = *it;
  }
  return p;
}

VekView* slideAt(const char* parray, int i) {
  // Looks the parray up by name on each call, so no pointer from deck has to be kept while
  // commands run.
  int index = -1;
  EXPECT_EQ(fnimna(parray, &index), WD_PARRAY) << parray;
  return static_cast<VekView*>(sh->vaptay[index].pt[i]);
}

class SlideRefTest : public dsfixture::Ubiquitin {
protected:
  S_OB* copyAs(const char* name) { return cpObject(sh->firstObject, nullptr, ~0u, name, 0, 0); }
  bool isVariable(const char* name, int type) {
    int index = -1;
    return fnimna(name, &index) == type;
  }
  bool isObject(const char* name) {
    // Walks the object list itself, so an object is told apart from a variable of the same name.
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (std::string(ob->name) == name) return true;
    return false;
  }
};

TEST_F(SlideRefTest, NameUsedInSlideWantsTheExactNameAndADisplayedView) {
  VekView* s = slideWith({{"mol", true}, {"hidden", false}});
  // "Mol" differs only in case and "mo" is only a prefix, so both must miss; "hidden" has a view,
  // but one that is not displayed.
  const struct {
    const char* name;
    bool used;
  } cases[] = {{"mol", true}, {"Mol", false}, {"mo", false}, {"hidden", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(s->nameUsedInSlide(KivString(c.name)), c.used) << c.name;
  pitem_free(PT_SLIDE, s);
}

TEST_F(SlideRefTest, RenameMovesTheViewUnlessTheNewNameIsTaken) {
  VekView* s = slideWith({{"a", true}, {"b", true}});
  VkobjViewRef before;
  ASSERT_TRUE(s->objectViews.find(KivString("a"), &before));
  // Starts as true so that the refused rename has to write false; the successful one below then
  // has to turn it back to true.
  bool free = true;
  EXPECT_FALSE(s->rename(KivString("a"), KivString("b"), &free));
  EXPECT_FALSE(free);
  EXPECT_TRUE(s->objectViews.find(KivString("a")));
  EXPECT_EQ(s->objectViews.count(), 2);
  EXPECT_TRUE(s->rename(KivString("a"), KivString("c"), &free));
  EXPECT_TRUE(free);
  VkobjViewRef after;
  ASSERT_TRUE(s->objectViews.find(KivString("c"), &after));
  EXPECT_EQ(after.get(), before.get());  // the same view, under its new name
  EXPECT_FALSE(s->objectViews.find(KivString("a")));
  // Neither name: nothing to move, the new name is free.
  EXPECT_FALSE(s->rename(KivString("x"), KivString("y"), &free));
  // A false result alone does not mean that the new name was taken: here there was simply no view
  // to move, and only this flag tells the two cases apart.
  EXPECT_TRUE(free);
  pitem_free(PT_SLIDE, s);
}

TEST_F(SlideRefTest, RenameAllSkipsSlidesThatHoldTheNameHidden) {
  deck("deck", {slideWith({{"mol", true}}), slideWith({{"mol", false}}), slideWith({{"other", true}})});
  EXPECT_TRUE(objectIsUsedInSlides("mol"));
  // Only the first slide counts: the second holds mol hidden and the third lacks it. The second
  // keeps its old name, yet mol is then no longer used, as a hidden view is no use.
  EXPECT_EQ(rename_in_slides("mol", "zz"), 1);
  EXPECT_TRUE(slideAt("deck", 0)->nameUsedInSlide(KivString("zz")));
  EXPECT_TRUE(slideAt("deck", 1)->objectViews.find(KivString("mol")));
  EXPECT_FALSE(slideAt("deck", 1)->objectViews.find(KivString("zz")));
  EXPECT_FALSE(objectIsUsedInSlides("mol"));
  EXPECT_FALSE(objectIsUsedInSlides(nullptr));
}

TEST_F(SlideRefTest, SlideSelectsTheObjectsSlidesShow) {
  copyAs("shown");
  copyAs("hidden");
  deck("deck", {slideWith({{"shown", true}, {"hidden", false}})});
  static const testscript::Script scripts[] = {
      {"print Name(a_SLIDE.)\n", "shown \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SlideRefTest, CompressDeletesWhatNoSlideShowsInItsOrder) {
  // The report lines appear only while l_info is set, so the tests that compare them switch it on
  // first.
  setLogical("l_info", 1);
  copyAs("mol");
  copyAs("safe")->flags |= 0x8;  // protected
  variable("g1", WD_GROB);
  variable("g2", WD_GROB);
  variable("m1", WD_MAP);
  variable("t1", WD_TABLE);
  variable("t2", WD_TABLE);
  variable("slideshow", WD_TABLE);
  variable("kept", WD_TABLE);
  sh->vatb[variable("locked", WD_TABLE)].flags |= 0x8;
  // The map is shown in one slide and hidden in another: it stays.
  deck("deck", {slideWith({{"mol", true}, {"g1", true}, {"m1", false}}), slideWith({{"kept", true}, {"m1", true}})});
  run("delete compress\n");
  // Objects come first, in list order and written as a_name., then variables by kind, with the
  // later created one first: t2 stands before t1. The count 4 is one object, one grob and two
  // tables.
  EXPECT_EQ(printed,
            " Info> compressing workspace: removing all objects not used in slides \n"
            " Info> 4 unused objects/variables deleted. a_1ubi.,g2,t2,t1\n");
  EXPECT_EQ(reported, "");
  EXPECT_FALSE(isObject("1ubi"));
  EXPECT_TRUE(isObject("mol"));
  EXPECT_TRUE(isObject("safe"));
  EXPECT_TRUE(isVariable("g1", WD_GROB));
  EXPECT_FALSE(isVariable("g2", WD_GROB));
  EXPECT_TRUE(isVariable("m1", WD_MAP));
  EXPECT_FALSE(isVariable("t1", WD_TABLE));
  EXPECT_TRUE(isVariable("slideshow", WD_TABLE));
  EXPECT_TRUE(isVariable("kept", WD_TABLE));
  EXPECT_TRUE(isVariable("locked", WD_TABLE));
  EXPECT_TRUE(isVariable("deck", WD_PARRAY));  // parrays are never taken
  // The object that used to be first is gone, so the next one must have moved up to number 1.
  EXPECT_EQ(sh->firstObject->number, 1);        // renumbered
}

TEST_F(SlideRefTest, CompressWithoutSlidesKeepsOnlyTheSlideTableAndProtectedItems) {
  setLogical("l_info", 1);
  copyAs("second");
  variable("m1", WD_MAP);
  variable("m2", WD_MAP);
  variable("slideshow", WD_TABLE);
  variable("layouts", WD_TABLE);
  run("delete all compress\n");
  // With no slide at all nothing is shown, so both objects, both maps and the layouts table go,
  // five in all. Grouping by kind puts the maps before the table.
  EXPECT_NE(printed.find(" Info> 5 unused objects/variables deleted. a_1ubi.,a_second.,m2,m1,layouts\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(sh->firstObject, nullptr);
  EXPECT_TRUE(isVariable("slideshow", WD_TABLE));
  EXPECT_FALSE(isVariable("layouts", WD_TABLE));
  // Silent without information messages.
  setLogical("l_info", 0);
  run("delete compress\n");
  EXPECT_EQ(printed, "");
}

// Unused objects named like variables that stay (the standard slide
// table, protected ones): each object goes, each variable stays.
TEST_F(SlideRefTest, CompressDeletesEachItemAsTheKindItWasCollectedAs) {
  setLogical("l_info", 1);
  variable("slideshow", WD_TABLE);
  sh->vatb[variable("locked", WD_TABLE)].flags |= 0x8;
  sh->vagrob[variable("g", WD_GROB)].flags |= 0x8;
  // Each copy is made as x and its name is then overwritten in the record, which leaves an object
  // and a variable sharing one name. A deletion that went by name alone could hit the wrong one.
  for (const char* name : {"slideshow", "locked", "g"}) std::strcpy(copyAs("x")->name, name);
  // Showing 1ubi keeps the original object out of the list, so the count of 3 covers just the
  // renamed copies.
  deck("deck", {slideWith({{"1ubi", true}})});
  run("delete compress\n");
  EXPECT_NE(printed.find(" Info> 3 unused objects/variables deleted. a_slideshow.,a_locked.,a_g.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(reported, "");
  // Both halves matter: the objects must be gone here, while the variables of the same names must
  // still be found below.
  for (const char* name : {"slideshow", "locked", "g"}) EXPECT_FALSE(isObject(name)) << name;
  EXPECT_TRUE(isObject("1ubi"));
  EXPECT_TRUE(isVariable("slideshow", WD_TABLE));
  EXPECT_TRUE(isVariable("locked", WD_TABLE));
  EXPECT_TRUE(isVariable("g", WD_GROB));
}

// After renaming mol in the slides no slide shows it, and it goes.
TEST_F(SlideRefTest, RenamedInTheSlidesTheObjectIsNoLongerShown) {
  setLogical("l_info", 1);
  copyAs("mol");
  // mol is shown in both slides, which gives the "2 of 2" in the report; 1ubi is shown in the
  // first alone, and that is enough to keep it.
  deck("deck", {slideWith({{"mol", true}, {"1ubi", true}}), slideWith({{"mol", true}})});
  // The order of the two commands is the point: the rename takes mol out of use, and only then
  // does compress find it unused.
  run("set slide deck name \"mol\" \"zz\"\ndelete compress\n");
  EXPECT_NE(printed.find(" Info> item renamed in 2 of 2 slides.\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> 1 unused objects/variables deleted. a_mol.\n"), std::string::npos) << printed;
  EXPECT_FALSE(isObject("mol"));
  EXPECT_TRUE(isObject("1ubi"));
}

}  // namespace slideref_test
