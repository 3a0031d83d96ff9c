// fix version 34 on a built slide table: the display's conversion answers
// (not the least form's "not supported"), and slides whose hydrogen-bond
// view keeps only the older counts stay as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkwords.h"
#include "engine/util/vkalloc.h"
#include "graphics/slide.h"
#include "tables/parray.h"
#include "tables/pitem.h"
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

}  // namespace slidefix_test
