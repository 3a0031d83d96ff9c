// The molecule's extra record of chemistry in the shell: made on first
// need, freed with the molecule.
#include "chem/shell/mlextra.h"

#include <new>

#include "engine/objects/model/objtree.h"

S_MLEXTRA* mlextra(S_ML* molecule) {
  if (!molecule) return nullptr;
  if (!molecule->mlExtra) molecule->mlExtra = new (std::nothrow) S_MLEXTRA();
  return molecule->mlExtra;
}

void free_mlextra(S_ML* molecule) {
  if (!molecule) return;
  delete molecule->mlExtra;
  molecule->mlExtra = nullptr;
}
