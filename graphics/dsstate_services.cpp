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

void dsMarkWords(uint32_t* w, uint32_t bits);
void dsClearShown(uint32_t* w, uint32_t bits);

// ---- graphic strings: the string family replaces these (no string table
// exists yet).

int nofStrings() { return nofLabels(); }
void showString(int, bool) {}
void colorString(int, int) {}

// ---- surfaces: the skin builder replaces this.

void dtSkin() {}

// ---- maps and graphics objects: their display family replaces this.

bool screenHasOtherItems() {
  if (sh->ext && sh->ext->boxOn) return true;
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    if (sh->vagrob[i].display[0]) return true;
  return false;
}
