// Element numbers by the atom-name convention.
#include "engine/forcefield/energy/elements.h"

#include <cstring>

namespace elements {

// Position i holds element i; 0 is deuterium, written "d".
const char* const kSymbols[] = {
    "d",  "h",  "He", "Li", "Be", "b",  "c",  "n",  "o",  "f",  "Ne", "Na", "Mg", "Al", "Si",
    "p",  "s",  "Cl", "Ar", "k",  "Ca", "Sc", "Ti", "v",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu",
    "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "y",  "Zr", "Nb", "Mo", "Tc", "Ru",
    "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "i",  "Xe", "Cs", "Ba", "La", "Ce", "Pr",
    "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "w",
    "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac",
    "Th", "Pa", "u",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", ""};

}  // namespace elements

int fnMendel(const char* name) {
  using elements::kSymbols;
  if (!name || !*name) return -1;
  if (name[0] == '*') return 0;
  if (name[0] >= 'a' && name[0] <= 'z') {
    if (name[0] == 'd') return 1;
    for (int i = 1; kSymbols[i][0]; i++)
      if (kSymbols[i][0] == name[0] && !kSymbols[i][1]) return i;
    return -1;
  }
  if (name[0] < 'A' || name[0] > 'Z' || !name[1]) return -1;
  for (int i = 2; kSymbols[i][0]; i++)
    if (kSymbols[i][0] == name[0] && kSymbols[i][1] == name[1]) return i;
  return -1;
}

int fnMendel_old(const char* symbol) {
  // The first letter settles nearly every comparison: the atom-code reader
  // asks once per record.
  for (int i = 0; symbol && elements::kSymbols[i][0]; i++)
    if (elements::kSymbols[i][0] == symbol[0] && !std::strcmp(elements::kSymbols[i], symbol)) return i;
  return -1;
}
