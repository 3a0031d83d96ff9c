// fix version 34 on a built slide table: the display's conversion answers
// (not the least form's "not supported"), slides whose hydrogen-bond view
// keeps only the older counts stay as they are, and a view that holds its
// set gives it to a parray of its own and keeps the counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/slide.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace slidefix_test {

VekView* slideWith(const char* view, int kind) {
  VekView* s = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
  VkobjView* v = nullptr;
  if (kind == VkobjView::Label3D) {
    auto* d = new VkobjView_Label3D();
    d->pairCount = 3;
    d->objectCount = 1;
    v = d;
  } else {
    auto* m = new VkobjView_Map();
    m->mapDisplay = 0x800;
    v = m;
  }
  s->objectViews.add(KivString(view), VkobjViewRef(v), false);
  return s;
}

std::string text(const char* parray, int i) {
  int index = -1;
  EXPECT_EQ(fnimna(parray, &index), WD_PARRAY) << parray;
  char* t = slide_as_string(static_cast<VekView*>(sh->vaptay[index].pt[i]));
  std::string s = t ? t : "";
  std::free(t);
  return s;
}

class SlideFixTest : public testscript::ScriptTest {};

TEST_F(SlideFixTest, VersionThirtyFourWalksTheSlides) {
  unsigned int a = makeShellParray1(slideWith("hbondpairs[1]", VkobjView::Label3D), PT_SLIDE, KivString("deck"), 0);
  ASSERT_NE(a, static_cast<unsigned int>(-1));
  unsigned int b = makeShellParray1(slideWith("hbondpairs[1]", VkobjView::Map), PT_SLIDE, KivString("other"), 0);
  ASSERT_NE(b, static_cast<unsigned int>(-1));
  std::string before[] = {text("deck", 0), text("other", 0)};
  ASSERT_NE(before[0].find("hbondpairs[1]"), std::string::npos) << before[0];
  int parrays = sh->nParrays;
  const testscript::Script scripts[] = {
      {"fix version 33\n", "", "wrong version."},
      {"fix version 34\n", "", nullptr},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  // Neither view holds its pairs: no distance set is made, no view renamed.
  EXPECT_EQ(text("deck", 0), before[0]);
  EXPECT_EQ(text("other", 0), before[1]);
  EXPECT_EQ(sh->nParrays, parrays);
  EXPECT_EQ(fnimna("hbondpairs", nullptr), WD_UNKNOWN);
}

// A slide whose hydrogen-bond view holds a set of two pairs, the second
// hidden, in colours 4 and 6.
VekView* slideHoldingPairs() {
  VekView* s = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
  auto* d = new VkobjView_Label3D();
  d->pairDist.type = ADIST_HBOND;
  ZPDObjInfo o;
  o.name = KivString("1crn");
  d->pairDist.objects.append(o);
  d->pairDist.rebuildObjHash();
  for (int j = 0; j < 2; j++) {
    AtomPair p;
    p.atoms << AtomDescr() << AtomDescr();
    p.color = 4 + 2 * j;
    p.planeMasks.r(0) = j == 0 ? 0x8 : 0;
    d->pairDist.qAddPair(p);
  }
  s->objectViews.add(KivString("hbondpairs[1]"), VkobjViewRef(d), false);
  return s;
}

TEST_F(SlideFixTest, AViewHoldingItsSetGivesItToAParray) {
  const struct {
    const char* what;
    bool taken;  // a parray named hbondpairs exists already
  } cases[] = {{"the name is free", false}, {"the name is taken", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.taken) exprvalues::parray("hbondpairs", PT_LABEL3D, {nullptr});
    ASSERT_NE(makeShellParray1(slideHoldingPairs(), PT_SLIDE, KivString("deck"), 0), static_cast<unsigned int>(-1));
    const int parrays = sh->nParrays;
    run("fix version 34\n");
    ASSERT_EQ(sh->nParrays, parrays + 1);
    const S_VAPTAY* made = &sh->vaptay[parrays];
    ASSERT_EQ(made->itemKind, PT_LABEL3D);
    ASSERT_EQ(made->size, 1);
    const std::string name = made->name;
    EXPECT_EQ(name == "hbondpairs", !c.taken) << name;
    const VekPairDist* set = static_cast<const VekPairDist*>(made->pt[0]);
    EXPECT_EQ(set->type, ADIST_HBOND);
    EXPECT_EQ(set->pairs.size(), 2);
    int index = -1;
    ASSERT_EQ(fnimna("deck", &index), WD_PARRAY);
    VekView* slide = static_cast<VekView*>(sh->vaptay[index].pt[0]);
    VkobjViewRef view;
    ASSERT_TRUE(slide->objectViews.find(KivString((name + "[1]").c_str()), &view));
    EXPECT_EQ(slide->objectViews.find(KivString("hbondpairs[1]")), !c.taken);
    EXPECT_STREQ(view->asString().c_str(), "pair=2,ob=1");
    const auto* d = static_cast<const VkobjView_Label3D*>(view.get());
    EXPECT_EQ(CompressedVector<unsigned int>::decompress(d->pairDisplay, 1)[0], 0x8u);
    // Converted once: a second run finds no set in the view.
    run("fix version 34\n");
    EXPECT_EQ(sh->nParrays, parrays + 1);
    run("delete all\n");
  }
}

}  // namespace slidefix_test
