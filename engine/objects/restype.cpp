// Residue types, universal histidines and pseudo-atoms (Part 7.113).
#include "engine/objects/restype.h"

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

S_RETY* furety(const char*) { return nullptr; }
bool furetyad(S_RE*) { return false; }
void freeRetyChain(S_RETY*) {}
S_RETY* copyRety(const S_RETY*) { return nullptr; }
bool isPrivateRety(const S_ML*, const S_RETY*) { return false; }
void vkpcHisu(S_RE*) {}
void vkpcPseudoAtoms(unsigned char) {}
int pseudoAtomCount() { return 0; }
int n_bott(const S_AT*) { return 0; }
