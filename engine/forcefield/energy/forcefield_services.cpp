// What the interpreter needs of the force field until that subsystem is
// built: the bridge type names that start-up copies into the shell.
#include "engine/forcefield/energy/forcefield_services.h"

#include "engine/shell/interp/vkshell.h"  // for the loaded counts


static_assert(sizeof(S_BSTY) == 40, "bond-stretching record is 40 bytes");
static_assert(sizeof(S_BBTY) == 56, "bond-bending record is 56 bytes");
static_assert(sizeof(S_TOTY) == 88, "torsion record is 88 bytes");

const char* const sscntyna_[FF_BRIDGE_TYPES] = {
    "ssSS1", "ssSS2", "ssSC", "ssCC", "ssSS1gl", "ssSS2gl", "ssSCgl", "ssCCgl",
    "ssCN",  "ssCH",  "ssON", "ssOH", "ssCCN",   "ssCNC",   "ssCCC",  "scSC",
    "scSO",  "scSCC", "scCSC", "scCSO", "shHO",  "shNC"};


// Nof's counts: the three MMFF parameter tables count as loaded when each
// holds entries; the PMF types of the profiles read.
int nofMmffTables() { return sh->nbstyMmff > 0 && sh->nbbtyMmff > 0 && sh->ntotyMmff > 0; }
int nofPmfTypes() { return sh->npmfty; }
