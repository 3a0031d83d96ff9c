// Conformation stacks after atom changes (Part 7.109).
#include "engine/objects/stackfix.h"

int fixStack(S_OB*, S_AK*, int, int, int, int, const double*, const unsigned char*, const char*,
             int) {
  return 0;
}
bool cmdtMolStack(S_ML*, S_ML*, S_AK*) { return false; }
void addAtomsStack(S_AT*, int, unsigned char) {}
