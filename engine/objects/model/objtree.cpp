// The name tables of the object tree (levels, object kinds, residue classes),
// the molecule-type to residue-class map, and the shell's fixed tree state:
// the atom-code table and the origin atoms.
#include "engine/objects/model/objtree.h"

#include <cstdlib>  // for free

#include "engine/objects/model/objdelete.h"  // dropSlotLists
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

const char* const stslatty_[5] = {"?", "object", "molecule", "residue", "atom"};

const char* const stobty_[11] = {
    "VEK",     "X-Ray", "NMR",      "Model",      "Electron",     "Fiber",
    "Fluorescence", "Neutron", "Ca-trace", "Simplified", "Pharmacophore"};

const char* const reso_[14] = {"Amino",  "Hetatm", "Nucl",   "Sugar",  "Lipid",
                               "Nter",   "Cter",   "Na5ter", "Na3ter", "Radical",
                               "Metal",  "Water",  "Tree",   "Unknown"};

int mlty2reso(char type) {
  switch (type) {
    case 'A': return 0;
    case 'H': return 1;
    case 'N': return 2;
    case 'S': return 3;
    case 'L': return 4;
    case 'R': return 9;
    case 'M': return 10;
    case 'W': return 11;
    default: return 13;
  }
}

int initObjectTree() {
  if (sh->atomCodes) return 1;  // already set up
  S_ATCD* codes = NNEW0(S_ATCD, VK_ATOM_CODES);
  if (!codes) return 0;
  S_AT* origin = NNEW0(S_AT, VK_ORIGIN_ATOMS);
  S_VK* originVk = origin ? NNEW0(S_VK, VK_ORIGIN_ATOMS) : nullptr;
  if (!originVk) {
    free(origin);
    free(codes);
    return 0;
  }
  // The origin atoms' records share one block, owned through the first.
  for (int i = 0; i < VK_ORIGIN_ATOMS; i++) origin[i].vk = &originVk[i];
  sh->atomCodes = codes;
  sh->firstVirtualCode = &codes[VK_FIRST_VIRTUAL];
  sh->lastVirtualCode = &codes[VK_LAST_VIRTUAL];
  sh->originAtoms = origin;
  return 1;
}

void freeObjectTree() {
  dropSlotLists();
  if (sh->originAtoms) free(sh->originAtoms[0].vk);
  free(sh->originAtoms);
  free(sh->atomCodes);
  sh->originAtoms = nullptr;
  sh->atomCodes = sh->firstVirtualCode = sh->lastVirtualCode = nullptr;
}
