// Residue numbers of trace entries for messages.
#include "engine/objects/commands/vetrace.h"

#include "engine/objects/model/objtree.h"

int veResidueNumber(const S_VE* e) {
  if (e->number > -10000 && e->number < 10000) return static_cast<int>(e->number);
  return e->re->number;
}
