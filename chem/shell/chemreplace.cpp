// Replacement of a substructure by another group in the chemicals of an
// array, in place: atom by atom when the pattern has no R-group points
// (the two of the same size), else through the reaction-style replacement
// that carries the R-group substituents over.
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemcompare.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/rdots.h"

namespace chemreplace_cpp {

// Progress steps of the line: one mark per this many positions.
constexpr int kStep = 20;

const char kExactSizes[] = "fragments should have the same atom number and topology in 'exact' mode\n";

int replaceOne(ChemicalData* c, const Chemical& pattern, const Chemical& replacement, bool exact) {
  if (exact) {
    int n = c->replaceExact(pattern, replacement, 0, true);
    if (n > 0) c->processChemical_new(true);
    return n;
  }
  int n = 0;
  c->replace(pattern, replacement, &n, nullptr, false);
  return n;
}

}  // namespace chemreplace_cpp

int chemical_replace(ChemicalData* const* chemicals, int n, const char* patternText, const char* replacementText,
                     const int* rows, int nRows, uint64_t options) {
  using namespace chemreplace_cpp;
  KivString error;
  Chemical pattern(KivString(patternText ? patternText : ""), &error);
  if (pattern.isNull() || pattern->nAtoms() == 0)
    return wrer("cannot read the pattern '%s'\n", patternText ? patternText : "");
  Chemical replacement(KivString(replacementText ? replacementText : ""), &error);
  if (replacement.isNull())
    return wrer("cannot read the replacement '%s'\n", replacementText ? replacementText : "");
  const bool exact = (options & REPLACE_EXACT) || !pattern->has_rpoints();
  if (exact && pattern->nAtoms() != replacement->nAtoms()) return wrer("%s", kExactSizes);
  const bool progress = settingOn("l_info") && !(options & REPLACE_QUIET);
  const int steps = rows ? nRows : n;
  if (progress) rdots("Replace", steps / kStep);
  int total = 0;
  for (int i = 0; i < steps; ++i) {
    const int at = rows ? rows[i] - 1 : i;
    ChemicalData* c = chemicals && at >= 0 && at < n ? chemicals[at] : nullptr;
    if (c) total += replaceOne(c, pattern, replacement, exact);
    if (progress && i % kStep == 0 && rdots(".", i / kStep)) break;
  }
  if (progress) rdots("Done", -1);
  return total;
}
