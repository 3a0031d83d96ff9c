// VkChemEval: the chemical expression evaluator of the shell's reaction
// and enumeration filters. Besides ChemEval's functions and R-group names
// it offers every loaded prediction model (chemmodels) as a function of
// the current chemical, looked up first, so a model named like a built-in
// function hides it.
#ifndef VKB_CHEM_SHELL_VKCHEMEVAL_H
#define VKB_CHEM_SHELL_VKCHEMEVAL_H

#include "chem/fingerprints/chemeval.h"  // the base class

class VkChemEval : public ChemEval {
public:
  // Identifier of model k of chemmodels: ModelBase + k.
  enum : int { ModelBase = 1000 };

  // An empty ChemEval; loads the models of the engine's home directory
  // when chemmodels is empty.
  VkChemEval();
  explicit VkChemEval(int flags);
  ~VkChemEval() override;

  // ChemEval's names, then the model names in list order.
  KivStringVector supportedFunctions() const override;
  // A model's prediction for the current chemical as a Real (0.0 without
  // a chemical or a value); else ChemEval's.
  KivVariant funcI(int index, const KivVariantVector& args) const override;
  // The first model of that exact name: ModelBase + its position (type
  // untouched); else ChemEval's, IndexTooLarge for an R-group name whose
  // identifier would reach ModelBase.
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;
};

#endif
