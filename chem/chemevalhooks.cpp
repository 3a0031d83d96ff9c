// The chemistry table of the evaluator's built-in functions. The structure
// model holds no atoms, bonds or rings yet, so a chemical answers with what
// it has: its SMILES text through ChemicalData, a reaction its reaction
// SMILES, and zero counts, no weight and an empty formula otherwise.
#include "chem/chemevalhooks.h"

#include "base/kivevalhooks.h"
#include "base/kivvariant.h"
#include "chem/model/chemdata.h"

namespace chemevalhooks_cpp {

const Chemical& held(const void* p) { return *static_cast<const Chemical*>(p); }

void* openChemical(const KivVariant& value) {
  Chemical c = value.toChemical();
  return c.isEmpty() ? nullptr : new Chemical(c);
}

void closeChemical(void* p) { delete static_cast<Chemical*>(p); }

double noWeight(const void*) { return 0.0; }
KivString emptyFormula(const void*) { return KivString(""); }
KivString noName(const void*) { return KivString(); }
int none(const void*) { return 0; }
int noAtomMatch(const void*, const KivString&) { return 0; }
int noFragmentMatch(const void*, const KivVariant&) { return 0; }
int noAtomValue(const void*, int) { return 0; }
int noHydrogens(const void*, int, bool) { return 0; }
bool notRotatable(const void*, int) { return false; }

KivString smilesOf(const void* p, unsigned mask) {
  const ChemicalData* d = held(p).data();
  return d ? d->smiles(mask, -1) : KivString();
}

bool reactionSmilesOf(const KivVariant& value, unsigned mask, KivString* out) {
  if (value.type() != KV_Reaction) return false;
  Reaction r = value.toReaction();
  if (r.reactants.isEmpty() && r.products.isEmpty()) return false;
  if (out) *out = r.smiles(mask);
  return true;
}

const KivEvalChemHooks table = {
    openChemical,  closeChemical, noWeight,    emptyFormula, noName,       none,
    none,          noAtomMatch,   noFragmentMatch,
    noAtomValue,   noAtomValue,   noHydrogens, noAtomValue,  noAtomValue,  noAtomValue,
    none,          notRotatable,  none,        noAtomValue,  none,
    smilesOf,      reactionSmilesOf,
};

}  // namespace chemevalhooks_cpp

bool chemInstallEvalHooks() {
  installKivEvalChemHooks(&chemevalhooks_cpp::table);
  return true;
}
