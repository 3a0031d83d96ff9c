// Least forms of the slide-show bookkeeping (replaced when the owner
// lands): the list of the shell's slides.
#include "graphics/slidecmd_services.h"

#include "engine/shell/pitem.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"

__attribute__((weak)) int listVekSlides_h(S_VKSHELL_* shell, GVector<VekView*>* out) {
  if (!shell) return 0;
  int n = 0;
  for (int a = shell->nSysParrays; a < shell->nParrays; ++a) {
    const S_VAPTAY* p = &shell->vaptay[a];
    if (p->itemKind != PT_SLIDE || !p->pt) continue;
    for (int i = 0; i < p->size; ++i) {
      if (!p->pt[i]) continue;
      ++n;
      if (out) out->append(static_cast<VekView*>(p->pt[i]));
    }
  }
  return n;
}
