// The molecular formula of a chemical, whole or one per connected fragment:
// carbon and hydrogen first, then the other elements by the first letter of
// their symbols and, under one letter, by element code; deuterium and
// tritium under their own letters and pseudo atoms last as "X".
#include "chem/model/chemdata.h"
#include "chem/model/elements.h"

namespace formula_cpp {

// Counted element codes: the chemical elements, deuterium and tritium;
// code 0 holds the pseudo atoms.
constexpr int lastCounted = EL_TRITIUM;

// Counts the atoms of fragment (0: every atom) into counts.
void countAtoms(const ChemicalData& c, int fragment, int* counts) {
  for (int i = 0; i < c.nAtoms(); ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (fragment && a.frag != fragment) continue;
    const int e = a.element();
    if (e == EL_DEUTERIUM || e == EL_TRITIUM) {
      // Atoms stored as deuterium or tritium themselves (not hydrogen with
      // a mass difference) are counted as such, not as pseudo atoms.
      ++counts[e];
    } else if (e > 103 || e < 0) {
      ++counts[0];
    } else if (e == EL_H) {
      ++counts[a.massDiff == 1 ? EL_DEUTERIUM : a.massDiff == 2 ? EL_TRITIUM : EL_H];
    } else {
      ++counts[e];
      counts[EL_H] += a.H(false);
    }
  }
}

// Appends the group of code e with the count n (when at least 1), and
// clears the count.
void group(KivString& t, bool spaced, bool& first, const char* symbol, int& n) {
  if (n < 1) return;
  if (spaced && !first) t.append(' ');
  first = false;
  t.append(symbol[0]);
  if (symbol[1] != ' ' && symbol[1] != 0) t.append(symbol[1]);
  if (n > 1) t += KivString::printf("%d", n);
  n = 0;
}

KivString written(int* counts, bool spaced) {
  KivString t("");
  bool first = true;
  group(t, spaced, first, Elements[EL_C].symbol, counts[EL_C]);
  group(t, spaced, first, Elements[EL_H].symbol, counts[EL_H]);
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    for (int e = 0; e <= lastCounted; ++e)
      if (Elements[e].symbol[0] == letter) group(t, spaced, first, Elements[e].symbol, counts[e]);
  group(t, spaced, first, "X", counts[0]);
  return t;
}

}  // namespace formula_cpp

KivString ChemicalData::formula(bool spaced, bool perFragment) {
  using namespace formula_cpp;
  KivString out("");
  if (!nAtoms()) return out;
  int counts[lastCounted + 1];
  if (!perFragment) {
    for (int& n : counts) n = 0;
    countAtoms(*this, 0, counts);
    return written(counts, spaced);
  }
  if (nFrags == 0) markFragments(0);
  for (int f = 1; f <= nFrags; ++f) {
    for (int& n : counts) n = 0;
    countAtoms(*this, f, counts);
    KivString one = written(counts, spaced);
    if (!out.isEmpty()) out += ".";
    out += one;
  }
  return out;
}
