// Least forms of the hiding of graphics objects and of the recompiling of
// their lists; they go when the display of graphics objects lands.
#include "graphics/dsgrob_services.h"

#include <cstdint>

#include "engine/shell/messages.h"
#include "engine/shell/vkvars.h"
#include "graphics/dsstate.h"

int undsGrob(S_VAGROB* g, unsigned int parts) {
  if (!g) return wrer("[1169] no grob");
  static const struct {
    unsigned int shown, keep;
  } kParts[] = {{GROB_DOTS, GROB_KEEP_DOTS},     {GROB_WIRE, GROB_KEEP_WIRE},
                {GROB_SMOOTH, GROB_KEEP_SMOOTH}, {GROB_SOLID, GROB_KEEP_SOLID},
                {0x8, GROB_KEEP_BIT8},           {0x100, GROB_KEEP_REVERSED}};
  if (!parts) parts = 0x4929;
  for (const auto& p : kParts) {
    if (!(parts & p.shown)) continue;
    if (g->display[0] & p.shown)
      g->flags |= p.keep;
    else
      g->flags &= ~p.keep;
  }
  dsClearShown(g->display, (parts & 0x4929) | 0x2000);
  g->flags &= ~0x2000u;
  return 1;
}

__attribute__((weak)) void compileGrob(S_VAGROB*) {}
