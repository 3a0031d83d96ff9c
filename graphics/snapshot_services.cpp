// Least forms for the snapshot (see the header); each is marked with the
// owner that replaces it.
#include "graphics/snapshot_services.h"

#include <cstring>  // for strncmp

#include "base/ubinstream.h"
#include "engine/objects/objtree.h"
#include "engine/shell/guistate.h"
#include "engine/shell/vkshell.h"
#include "graphics/glwindow.h"  // vkWindowFull
#include "graphics/lights.h"    // vxFog, vxPerspect, vxShadows
#include "graphics/redraw.h"    // vxHdwStereo, vxSbsStereo
#include "graphics/slide.h"

namespace snapshot_services {

const unsigned char kContinued = 0x20;

bool sameName(const S_SWFT* a, const S_SWFT* b) { return std::strncmp(a->key, b->key, sizeof a->key) == 0; }

}  // namespace snapshot_services

// Replaced when the sequence sites land.
S_SWFT* siteNext(S_SWFT* site) {
  if (!site) return nullptr;
  S_SWFT* s = site;
  while (s->next && (s->flags & snapshot_services::kContinued) && snapshot_services::sameName(s, s->next))
    s = s->next;
  return s->next;
}

// Replaced when the map display lands.
__attribute__((weak)) unsigned int mapDisplayBits(const S_VAMP*) { return 0; }

// ---- slide settings and layout: replaced when the settings and layout
// of slides land (their owner's strong definitions win).

__attribute__((weak)) void VekView::syncParams(int) {}

__attribute__((weak)) unsigned char VekView::packRenderBits() {
  return static_cast<unsigned char>((vxFog ? 0x1 : 0) | (vxPerspect ? 0x2 : 0) | (vxShadows ? 0x4 : 0) |
                                    (vkWindowFull() ? 0x8 : 0) | (vxHdwStereo ? 0x10 : 0) |
                                    (vxSbsStereo ? 0x20 : 0));
}

__attribute__((weak)) KivString VekView::saveGuiParams(const S_GUIPARAMS_* params) {
  // Without a GUI a slide keeps the empty layout: version 0 alone.
  OBinStream s;
  if (!guiReady()) return s.write4(0) ? KivString(s) : KivString();
  const S_GUIPARAMS_* g = params ? params : &guiParams;
  KivString layout(g->layout.data(), static_cast<int>(g->layout.size()));
  return s.write4(2) && layout.writeBinary(&s) ? KivString(s) : KivString();
}
