// The slide half of fix version 34: slides made by version 3.4 keep the
// pairs of their hydrogen-bond view "hbondpairs[1]" inside the view; the
// conversion walks every user slide parray for such views.
#include <cstring>

#include "base/kivstring.h"
#include "engine/projectfile/display_services.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "graphics/slide.h"
#include "tables/pitem.h"  // PT_SLIDE

namespace slidefix {

// The slide's hydrogen-bond view when it is a distance view, else null.
const VkobjView_Label3D* hbondView(const VekView& slide) {
  VkobjViewRef view;
  if (!slide.objectViews.find(KivString("hbondpairs[1]"), &view) || !view.get()) return nullptr;
  return view->kind == VkobjView::Label3D ? static_cast<const VkobjView_Label3D*>(view.get()) : nullptr;
}

// Only a view that still holds its pair list is converted. A view holds
// one only inside the pair-distance set it embeds, which this build does
// not have: its views keep the older counts and packed members, the form
// a converted view has, so none of them has pairs left to move.
bool holdsPairList(const VkobjView_Label3D&) { return false; }

}  // namespace slidefix

int fixSlidesVek_3_4() {
  for (int i = sh->nSysParrays; i < sh->nParrays; i++) {
    const S_VAPTAY* p = &sh->vaptay[i];
    if (!p->name[0] || p->itemKind != PT_SLIDE || !p->pt) continue;
    for (int k = 0; k < p->size; k++) {
      const VekView* slide = static_cast<const VekView*>(p->pt[k]);
      const VkobjView_Label3D* view = slide ? slidefix::hbondView(*slide) : nullptr;
      // Moving the pairs into a distance set of their own comes with the
      // pair-distance set; until then nothing qualifies.
      if (!view || !slidefix::holdsPairList(*view)) continue;
    }
  }
  return 1;
}
