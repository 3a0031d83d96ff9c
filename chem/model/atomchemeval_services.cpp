// The least form of the atom expression evaluator until its functions are
// built: constants and the base evaluator's functions work, any other name
// is refused as not supported, so that a selection by expression selects
// nothing instead of guessing.
#include "chem/model/atomchemeval.h"

KivVariant AtomChemEval::evalAtom(S_KIV_AT* a, ChemicalData* c) {
  atom = a;
  chemical = c;
  return eval();
}

int AtomChemEval::funcHash(const KivString& name, int, KivVariantType& type) {
  type = KV_Null;
  setError(EvalSyntaxError, KivString("'") + name + "' is not supported");
  return UnknownName;
}
