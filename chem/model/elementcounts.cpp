// Atom counting by element, element class or pattern (atomCount): a symbol
// of the element table counts its atoms, the class symbols G1, G2, M1, M2,
// X, A, a and Q count their classes, and any other text is read as a SMILES
// or SMARTS pattern whose occurrences are counted.
#include <cstring>

#include "chem/model/chemdata.h"

namespace elementcounts_cpp {

// The organic atoms of G1 are categories 6 and 7; the wider class G2 adds
// the semimetals and noble gases of categories 5 and 8.
bool inG1(const S_KIV_AT& a) {
  int c = a.common.category();
  return c == 6 || c == 7;
}

bool inG2(const S_KIV_AT& a) {
  int c = a.common.category();
  return c >= 5 && c <= 8;
}

bool isHalogen(int e) { return e == 9 || e == 17 || e == 35 || e == 53; }

// Whether atom a is counted under code, the element code of a symbol.
bool counts(const S_KIV_AT& a, int code) {
  int e = a.element();
  switch (code) {
    case EL_G1: return inG1(a);
    case EL_G2: return inG2(a);
    case EL_M1: return !inG1(a);
    case EL_M2: return !inG2(a);
    case EL_HALOGEN: return isHalogen(e);
    case EL_ALIPHATIC: return !(a.flags & AT_AROMATIC);
    case EL_AROMATIC: return (a.flags & AT_AROMATIC) != 0;
    case EL_HETERO: return e != EL_C && e != EL_H;
    default: return e == code;
  }
}

}  // namespace elementcounts_cpp

int ChemicalData::atomCount(const char* text) {
  using namespace elementcounts_cpp;
  if (!text || text[0] == '*') return nAtoms();
  // Only a text that is one symbol as a whole counts by element: "CC" or
  // "c1ccccc1" begin with a symbol but are patterns.
  int used = 0;
  int code = S_KIV_AT::elementByName(text, &used, nullptr);
  if (code >= 0 && size_t(used) != std::strlen(text)) code = -1;
  if (code == EL_H) return H();
  if (code >= 0) {
    int n = 0;
    for (int i = 0; i < nAtoms(); ++i) n += counts(atom(i), code);
    return n;
  }
  Chemical pattern(KivString(text), nullptr);
  if (pattern.isNull()) return 0;
  int n = countFragment(pattern.data(), 0, nullptr, KivBitSet(), false, 0);
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_MARKED;
  return n;
}
