// Least forms of the list command's services of later subsystems.
#include "engine/shell/list_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int lsStringLabels() { return 1; }
__attribute__((weak)) int listFonts(unsigned long long) { return notSupported(); }
int lsMolecules() { return notSupported(); }
int lsResidues() { return notSupported(); }
int vkListDravex() { return notSupported(); }
int lsDatabase(int) { return 1; }
