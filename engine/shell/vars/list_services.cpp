// Least forms of the list command's services of later subsystems, and
// its molecule and residue listings, which are the show command's lines.
#include "engine/shell/vars/list_services.h"

#include "engine/io/write/showlines.h"          // showMolecules, showResidues
#include "engine/shell/interp/interp_pending.h"  // notSupported

int lsStringLabels() { return 1; }
__attribute__((weak)) int listFonts(unsigned long long) { return notSupported(); }
int lsMolecules() { return showMolecules(); }
int lsResidues() { return showResidues(); }
