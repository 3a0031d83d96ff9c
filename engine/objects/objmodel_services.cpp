// What the interpreter needs of the molecular object model until that
// subsystem is built: mkUNKrety, the unknown residue type that ends the
// shell's residue-type chain.
#include "engine/objects/objmodel_services.h"

#include <cstdlib>  // for free
#include <cstring>  // for strcpy

#include "engine/util/vkalloc.h"

int mkUNKrety(S_RETY* type) {
  type->classIndex = RETY_UNKNOWN_CLASS;
  type->code = 'X';
  type->entry = -1;
  strcpy(type->name, "xxx");
  char* text = msncpy("unknown", -1);
  if (!text) return 0;
  free(type->description);
  type->description = text;
  return 1;
}

int nofLibraryCodes() { return 0; }
int nofSegments() { return 0; }
int nofDistanceRestraints(const S_OB_*) { return 0; }
int nofTethers(const S_OB_*) { return 0; }
int nofVarRestraints(const S_OB_*) { return 0; }
