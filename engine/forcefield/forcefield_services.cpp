// What the interpreter needs of the force field until that subsystem is
// built: the bridge type names that start-up copies into the shell.
#include "engine/forcefield/forcefield_services.h"


static_assert(sizeof(S_BSTY) == 40, "bond-stretching record is 40 bytes");
static_assert(sizeof(S_BBTY) == 56, "bond-bending record is 56 bytes");
static_assert(sizeof(S_TOTY) == 88, "torsion record is 88 bytes");

const char* const sscntyna_[FF_BRIDGE_TYPES] = {
    "ssSS1", "ssSS2", "ssSC", "ssCC", "ssSS1gl", "ssSS2gl", "ssSCgl", "ssCCgl",
    "ssCN",  "ssCH",  "ssON", "ssOH", "ssCCN",   "ssCNC",   "ssCCC",  "scSC",
    "scSO",  "scSCC", "scCSC", "scCSO", "shHO",  "shNC"};


