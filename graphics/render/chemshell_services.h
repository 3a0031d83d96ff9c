// Least form of what the ligand bond picker needs of the chemistry in the
// shell until it lands: the bonds of the marked atoms with the atom
// records behind them.
#ifndef VKB_GRAPHICS_RENDER_CHEMSHELL_SERVICES_H
#define VKB_GRAPHICS_RENDER_CHEMSHELL_SERVICES_H

#include <cstdint>
#include <utility>
#include <vector>

struct S_AT_;
struct S_ML_;
struct S_OB_;

// A chemical as far as its bonds: atoms, and bonds as pairs of indices
// into them.
struct S_CHEM_BONDS {
  std::vector<S_AT_*> atoms;
  std::vector<std::pair<int, int>> bonds;
};
// The atoms of the molecules of object (only molecule when given) whose
// selection mask shares a bit with mask, virtual atoms left out, in chain
// order, and each bond between two of them once, from the atoms' bond
// lists. False when no atom is taken.
bool chemical_from_as_li(uint32_t mask, S_OB_* object, S_ML_* molecule, S_CHEM_BONDS* chemical);

#endif
