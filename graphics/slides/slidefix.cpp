// The slide half of fix version 34: slides made by version 3.4 keep the
// pairs of their hydrogen-bond view "hbondpairs[1]" inside the view; the
// conversion moves each such set into a pair-distance parray of its own,
// names the view after it and leaves the view the set's counts, shown
// words and colours.
#include <cstring>

#include "base/values/kivstring.h"
#include "engine/functions/objects/vekname.h"  // makeVekName
#include "engine/objects/model/pairdist.h"
#include "engine/projectfile/display_services.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/slides/slide.h"
#include "tables/shell/parray.h"  // makeShellParray1
#include "tables/shell/pitem.h"   // PT_SLIDE, PT_LABEL3D

namespace slidefix {

const char* const kViewName = "hbondpairs[1]";
// makeVekName's mode for a valid, unique array name.
const unsigned long long kArrayName = 0x10000000008ULL;

// The slide's hydrogen-bond view when it is a distance view that still
// holds its pairs, else null.
VkobjView_Label3D* heldPairs(VekView& slide) {
  VkobjViewRef view;
  if (!slide.objectViews.find(KivString(kViewName), &view) || !view.get()) return nullptr;
  if (view->kind != VkobjView::Label3D) return nullptr;
  auto* d = static_cast<VkobjView_Label3D*>(view.get());
  return d->pairDist.pairs.isNull() ? nullptr : d;
}

// The set of the view becomes a parray of its own; false (the slide left
// as it was) when the parray cannot be made.
bool moveOut(VekView& slide, VkobjView_Label3D* view) {
  KivString name(makeVekName("hbondpairs", -1, kArrayName));
  VekPairDist* set = view->pairDist.makeCopy();
  if (!set || makeShellParray1(set, PT_LABEL3D, name, 0) == static_cast<unsigned int>(-1)) {
    delete set;
    if (settingOn("l_warn")) wrou(" Warning> unable to create '%s' for unknown reason.\n", name.c_str());
    return false;
  }
  slide.rename(KivString(kViewName), KivString::printf("%s[1]", name.c_str()));
  view->keepCounts(*set);
  view->pairDist = VekPairDist();
  return true;
}

}  // namespace slidefix

int fixSlidesVek_3_4() {
  // Making a parray may move the parray store: each slide is found again
  // by its place after every conversion.
  for (int i = sh->nSysParrays; i < sh->nParrays; i++) {
    for (int k = 0; i < sh->nParrays && k < sh->vaptay[i].size; k++) {
      const S_VAPTAY* p = &sh->vaptay[i];
      if (!p->name[0] || p->itemKind != PT_SLIDE || !p->pt) break;
      VekView* slide = static_cast<VekView*>(p->pt[k]);
      VkobjView_Label3D* view = slide ? slidefix::heldPairs(*slide) : nullptr;
      if (view) slidefix::moveOut(*slide, view);
    }
  }
  return 1;
}
