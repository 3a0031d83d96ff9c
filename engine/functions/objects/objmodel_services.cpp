// Least forms of the model counts that the built-in function Nof reads:
// none of them is kept yet.
#include "engine/functions/objects/objmodel_services.h"


int nofLibraryCodes() { return 0; }
int nofSegments() { return 0; }
int nofDistanceRestraints(const S_OB_*) { return 0; }
int nofTethers(const S_OB_*) { return 0; }
int nofVarRestraints(const S_OB_*) { return 0; }
