// Table of a prediction model: its per-term report and its statistics,
// the descriptor vectors it computes for an array of chemicals (one real
// column per chemical), and with "inverse" how often each fingerprint
// chain occurs in each chemical. The model comes from a model parray or,
// by name, from the standard models folder.
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/fpdefinition.h"
#include "engine/functions/objects/fnmodel.h"  // firstModelOf
#include "engine/functions/objects/ftable.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/data/vectorset.h"
#include "learn/models/chempredict.h"  // vectorSetForChemarray
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/vektable.h"

namespace ftablepred {

// Every chemical becomes a real column: the real-array records still free.
int freeRealArrays() { return sh->MnArrays - sh->nRarrays; }

int descriptorDim(const VekPredModel* m) { return m->model.get() ? m->model->vectorDim() : 0; }

// Fingerprint statistics that hold data: old models carry a definition
// whose dictionary is empty.
bool hasChainStatistics(const S_FP_STAT* s) {
  if (!s) return false;
  for (int b = 0; b < s->nbits(); b++)
    if (s->buckets[b]) return true;
  return false;
}

// The column of chemical i (1-based).
KivString chemicalColumn(int i) {
  char name[24];
  std::snprintf(name, sizeof name, "ch_%d", i);
  return KivString(name);
}

}  // namespace ftablepred

VekTable descriptorTable(const VekPredModel* model, const VectorSet& vectors, int n) {
  using namespace ftablepred;
  const int dim = descriptorDim(model);
  VekTable t;
  t.makeInBuffer(dim);
  if (t.isNull() || !model->toTable(t)) return VekTable();
  for (int i = 1; i <= n; i++) {
    NumVector<double> v(dim, 0.0);
    // A vector that cannot be had leaves its column empty.
    if (dim <= 0 || !vectors.asRVector(i - 1, v.refData(), dim)) v = NumVector<double>();
    if (!t.addRarrayColumn(chemicalColumn(i), v, -1, 0) && !v.isNull()) return VekTable();
  }
  return t;
}

VekTable chainCountTable(const VekPredModel* model, const GVector<S_FP_UNKNOWN>& maps, int n) {
  using namespace ftablepred;
  // Chains in their codes' order (a prefix first), each with the chemicals
  // (0-based) that hold it and how often.
  std::map<GVector<uint16_t>, std::vector<std::pair<int, int> > > inverse;
  for (int c = 0; c < n && c < maps.size(); c++)
    for (S_FP_UNKNOWN::ConstIterator it = maps[c].begin(); it != maps[c].end(); ++it)
      inverse[it.key()].push_back(std::make_pair(c, it.value()));
  const int rows = static_cast<int>(inverse.size());
  KivStringVector names(0);
  NumVector<int> lengths(rows, 0);
  int row = 0;
  for (const auto& chain : inverse) {
    const GVector<uint16_t>& codes = chain.first;
    names.append(model->fpStat ? model->fpStat->print_fpstat_chain(nullptr, codes.data(), codes.size()) : KivString(""));
    lengths.r(row++) = codes.size() / 2 + 1;
  }
  VekTable t;
  t.makeInBuffer(rows);
  if (t.isNull()) return t;
  if (!t.addSarrayColumn(KivString("name"), names, -1, 0) || !t.addIarrayColumn(KivString("len"), lengths, -1, 0))
    return VekTable();
  // The counts go straight into the table's zeroed columns: the table is
  // as large as chains times chemicals, and no second copy is made.
  std::vector<S_VADBAY*> columns;
  const NumVector<double> zeros(rows, 0.0);
  for (int c = 0; c < n; c++) {
    S_VADBAY* column = t.addRarrayColumn(chemicalColumn(c + 1), zeros, -1, 0);
    if (!column) return VekTable();
    columns.push_back(column);
  }
  row = 0;
  for (const auto& chain : inverse) {
    for (const std::pair<int, int>& hit : chain.second) columns[static_cast<size_t>(hit.first)]->pt[row] = hit.second;
    row++;
  }
  return t;
}

int tableOfModelReport(S_CMWD* w, const S_VAPTAY* models, bool merit) {
  const VekPredModel* m = firstModelOf(models);
  if (!m) return wrer("model array does not contain a model\n");
  VekTable t;
  t.makeInBuffer(merit ? m->expNames.size() : ftablepred::descriptorDim(m));
  if (t.isNull()) return tableWrongArguments();
  if (!(merit ? m->statsToTable(t) : m->toTable(t))) return 0;
  return tableResult(w, t.record());
}

int tableOfDescriptors(S_CMWD* w, const S_VAPTAY* models, const char* name, const S_VAPTAY* chemicals,
                       bool inverse) {
  using namespace ftablepred;
  const int n = chemicals && chemicals->pt ? chemicals->size : 0;
  const int free = freeRealArrays();
  if (n > free) return wrer("number of compounds %d exceeds the maximum number of columns %d\n", n, free);
  const VekPredModel* m = models ? firstModelOf(models) : loadStandardPredictionModel(name);
  if (!m) return wrer("null model is provided\n");
  if (!hasChainStatistics(m->fpStat))
    return wrer("model '%s' does not contain fingerprint statistics information. (Maybe old model)\n",
                predictor_get_name(m));
  GVector<S_FP_UNKNOWN> maps;
  URefPointer<VectorSet> vectors = vectorSetForChemarray(chemicals, m, inverse ? &maps : nullptr);
  if (!vectors.get()) return 0;
  VekTable t = inverse ? chainCountTable(m, maps, n) : descriptorTable(m, *vectors, n);
  if (t.isNull()) return inverse ? tableWrongArguments() : 0;
  return tableResult(w, t.record());
}
