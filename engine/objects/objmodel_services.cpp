// What the interpreter needs of the molecular object model until that
// subsystem is built: the counts of the built-in function Nof. mkUNKrety
// lives in restype.cpp.
#include "engine/objects/objmodel_services.h"


int nofLibraryCodes() { return 0; }
int nofSegments() { return 0; }
int nofDistanceRestraints(const S_OB_*) { return 0; }
int nofTethers(const S_OB_*) { return 0; }
int nofVarRestraints(const S_OB_*) { return 0; }
