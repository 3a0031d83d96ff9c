// Least forms of what the display state calls in neighbouring display
// families: each group goes when its owner lands.
#include "graphics/display/dsstate_services.h"

#include <cstdint>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsstate.h"
#include "graphics/display/strings.h"


// ---- graphic strings: their shown bit and colour in the string table
// (graphics/display/strings.cpp).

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
