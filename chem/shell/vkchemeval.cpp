// VkChemEval: ChemEval with the loaded prediction models as functions of
// the current chemical. The model list is the shell's, loaded from the
// engine's home directory by the first evaluator that finds it empty.
#include "chem/shell/vkchemeval.h"

#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "chem/shell/predmodel_services.h"
#include "engine/io/read/rdmatrix.h"        // rdPredictionModels
#include "engine/shell/interp/nametable.h"  // settingText

namespace vkchemeval_cpp {

// The shell's list is filled once while it stays non-empty; a missing
// model directory leaves it empty, to be tried again by the next
// evaluator.
void loadModelsOnce() {
  if (!chemmodels().empty()) return;
  const char* home = settingText("s_vekhome");
  int count = 0;
  rdPredictionModels(home ? home : "", &count);
}

// The silent form of the prediction: one chemical, no progress line.
const unsigned kNoProgress = 0x40000;

}  // namespace vkchemeval_cpp

using namespace vkchemeval_cpp;

VkChemEval::VkChemEval() { loadModelsOnce(); }

VkChemEval::VkChemEval(int flagWord) : ChemEval(flagWord) { loadModelsOnce(); }

VkChemEval::~VkChemEval() {}

KivStringVector VkChemEval::supportedFunctions() const {
  KivStringVector names = ChemEval::supportedFunctions();
  for (VekPredModel* m : chemmodels()) names.append(KivString(predictor_get_name(m)));
  return names;
}

KivVariant VkChemEval::funcI(int index, const KivVariantVector& args) const {
  const std::vector<VekPredModel*>& models = chemmodels();
  int k = index - ModelBase;
  if (k < 0 || k >= int(models.size()) || !models[size_t(k)]) return ChemEval::funcI(index, args);
  if (flags & ParsingFlag) return KivVariant();
  double value = 0.0;
  if (chemical) {
    ChemicalData* one = chemical;
    if (chemPredict(models[size_t(k)], &one, 1, &value, kNoProgress) < 1) value = 0.0;
  }
  return KivVariant(value);
}

int VkChemEval::funcHash(const KivString& name, int nofArgs, KivVariantType& type) {
  const std::vector<VekPredModel*>& models = chemmodels();
  for (size_t k = 0; k < models.size(); ++k)
    if (models[k] && name == predictor_get_name(models[k])) return ModelBase + int(k);
  int id = ChemEval::funcHash(name, nofArgs, type);
  // An R-group name as large as R800 would land on the models' identifiers.
  return id >= ModelBase ? int(IndexTooLarge) : id;
}
