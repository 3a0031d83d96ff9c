// Least forms of what the display state calls in neighbouring display
// families: each group goes when its owner lands.
#include "graphics/dsstate_services.h"

#include <cstdint>

#include "engine/objects/dsbits.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "graphics/dsstate.h"
#include "graphics/strings.h"


// ---- graphic strings: their shown bit and colour in the string table
// (graphics/strings.cpp).

int nofStrings() { return stla_nof(); }
void showString(int index, bool shown) {
  S_STLA* label = stla_get(index);
  if (!label) return;
  if (shown)
    dsMarkWords(label->dsw, 0x1);
  else
    dsClearShown(label->dsw, 0x1);
  mkStringList(index);
}
void colorString(int index, int colour) {
  S_STLA* label = stla_get(index);
  if (!label) return;
  label->kr = colour;
  mkStringList(index);
}
