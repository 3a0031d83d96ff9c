// Least form of the alignment string's place (the display cursor's).
#include "graphics/render/dscommand_services.h"

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"

double yGoodPosOfAliStr() {
  double y = 0.9;
  if (!sh || !sh->ext) return y;
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  for (int i = 0; i < g->nGraphicStrings && i < 64; i++) {
    const S_STLA& s = g->strings[i];
    if (s.text && s.y > 0.45 && s.y < y + 0.05) y = s.y - 0.05;
  }
  return y;
}
