// The list command's services: the graphic strings' listing, a least form
// of the font listing, and the molecule and residue listings, which are the
// show command's lines.
#include "engine/shell/vars/list_services.h"

#include "engine/io/write/showlines.h"          // showMolecules, showResidues
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

int lsStringLabel() {
  wrou("------------ string labels ------------\n");
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  for (int i = 0; g && i < g->nGraphicStrings; i++) {
    const char* text = g->strings[i].text;
    wrou("  %d \"%s\"\n", i + 1, text ? text : "");
  }
  return 1;
}
__attribute__((weak)) int listFonts(unsigned long long) { return notSupported(); }  // engine without the display
int lsMolecules() { return showMolecules(); }
int lsResidues() { return showResidues(); }
