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


// The answers by the letters of a name, made from the symbols once: the
// readers ask for every atom and every atom code.
struct Letters {
  int one[26];      // lower-case one-letter symbols
  int two[26][26];  // upper-case letter, then lower-case letter
  Letters() {
    for (int a = 0; a < 26; a++) {
      one[a] = -1;
      for (int b = 0; b < 26; b++) two[a][b] = -1;
    }
    // The first symbol of each spelling wins, as a scan in order finds it.
    for (int i = 1; kSymbols[i][0]; i++) {
      const char a = kSymbols[i][0], b = kSymbols[i][1];
      if (a >= 'a' && a <= 'z' && !b && one[a - 'a'] < 0) one[a - 'a'] = i;
      if (i >= 2 && a >= 'A' && a <= 'Z' && b >= 'a' && b <= 'z' && two[a - 'A'][b - 'a'] < 0) two[a - 'A'][b - 'a'] = i;
    }
  }
};

}  // namespace elements

int fnMendel(const char* name) {
  static const elements::Letters letters;
  if (!name || !*name) return -1;
  if (name[0] == '*') return 0;
  if (name[0] >= 'a' && name[0] <= 'z') {
    if (name[0] == 'd') return 1;
    return letters.one[name[0] - 'a'];
  }
  if (name[0] < 'A' || name[0] > 'Z' || !name[1]) return -1;
  if (name[1] < 'a' || name[1] > 'z') return -1;
  return letters.two[name[0] - 'A'][name[1] - 'a'];
}

int fnMendel_old(const char* symbol) {
  // The first letter settles nearly every comparison: the atom-code reader
  // asks once per record.
  for (int i = 0; symbol && elements::kSymbols[i][0]; i++)
    if (elements::kSymbols[i][0] == symbol[0] && !std::strcmp(elements::kSymbols[i], symbol)) return i;
  return -1;
}
