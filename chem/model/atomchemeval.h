// The expression evaluator over one atom of a chemical: the selection by
// expression binds an atom and its chemical and evaluates the parsed text.
// The atom functions are not built yet: every name the base evaluator does
// not know answers "not supported" (chem/model/atomchemeval_services.cpp).
#ifndef VKB_CHEM_MODEL_ATOMCHEMEVAL_H
#define VKB_CHEM_MODEL_ATOMCHEMEVAL_H

#include "base/eval/kiveval.h"
#include "base/values/kivvariant.h"

class ChemicalData;
struct S_KIV_AT;

class AtomChemEval : public KivEval {
public:
  AtomChemEval() {}
  ~AtomChemEval() override {}

  // Binds both (either may be null) and evaluates the parsed expression.
  KivVariant evalAtom(S_KIV_AT* atom, ChemicalData* chemical);
  // Records "not supported" for the name, type Null, UnknownName.
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;

  ChemicalData* chemical = nullptr;  // not owned
  S_KIV_AT* atom = nullptr;          // an atom of chemical
};

#endif
