// Formal charges from predicted pKa (see pkacharge.h). Nothing here writes
// a charge into a chemical: the worker of the prediction models does, and
// leads it back to the engine atoms through the atom lists and maps.
#include "chem/shell/pkacharge.h"

#include <cstdint>
#include <utility>

#include "chem/model/chemical.h"
#include "chem/shell/chemfromatoms.h"       // chemical_from_as_li
#include "chem/shell/predmodel_services.h"  // loadStandardPredictionModel
#include "engine/io/read/aromatic.h"        // aroma_plus
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms, slotBit
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"     // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"       // S_VAPTAY
#include "tables/shell/pitem.h"             // PT_MOL

namespace pkacharge {

const unsigned kQuietWorker = 0x40000;  // the worker shows no progress line
const double kDefaultPH = 7.0;

struct Models {
  VekPredModel* acid = nullptr;
  VekPredModel* base = nullptr;
};

// Both standard models, or 0 after the message of the first one missing.
int findModels(Models* m) {
  m->acid = loadStandardPredictionModel("MolpKaAcid");
  if (!m->acid) return wrer("Cannot find MolpKaAcid model\n");
  m->base = loadStandardPredictionModel("MolpKaBase");
  if (!m->base) return wrer("Cannot find MolpKaBase model\n");
  return 1;
}

int runWorker(const Models& m, int n, ChemicalData* const* chemicals, double pH,
              const std::vector<S_ATLI>* lists, const std::vector<std::vector<int>>* maps) {
  const bool info = settingOn("l_info");
  // A long array would fill the screen with one title per chemical.
  const unsigned flags = n > 5 && info ? kQuietWorker : 0;
  const int set = setFChargePkaChemArray_h2(m.acid, m.base, n, chemicals, pH, lists, maps, flags);
  if (info) wrou(" Info> %d formal charges are set\n", set);
  return 1;
}

typedef std::pair<S_OB*, S_ML*> Marked;

// The molecules of mask, in shell and molecule order: every object with
// slot s, only the current one with slot 0.
std::vector<Marked> markedMolecules(int slot, uint32_t mask) {
  std::vector<Marked> marked;
  for (S_OB* ob = slot ? sh->firstObject : sh->cuob; ob; ob = slot ? ob->next : nullptr) {
    if (!(ob->selMask & mask)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & mask) marked.emplace_back(ob, ml);
  }
  return marked;
}

void clearFormalCharges(S_ML* ml) {
  for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->fcharge12 = 0;
}

}  // namespace pkacharge

int setFChargePkaChemArray_h(int n, ChemicalData* const* chemicals, double pH, const std::vector<S_ATLI>* lists,
                             const std::vector<std::vector<int>>* maps) {
  pkacharge::Models m;
  if (!pkacharge::findModels(&m)) return 0;
  return pkacharge::runWorker(m, n, chemicals, pH, lists, maps);
}

int setFChargePkaChemArray(int n, ChemicalData* const* chemicals, double pH) {
  return setFChargePkaChemArray_h(n, chemicals, pH, nullptr, nullptr);
}

int setFChargePka(int slot, double pH) {
  using namespace pkacharge;
  const uint32_t mask = slotBit(slot);
  const std::vector<Marked> marked = markedMolecules(slot, mask);
  if (marked.empty()) return wrer("Empty selection\n");
  // The old charges go only once the charges can be predicted again.
  Models m;
  if (!findModels(&m)) return 0;
  std::vector<Chemical> owned;
  std::vector<ChemicalData*> chemicals;
  std::vector<S_ATLI> lists(marked.size());
  std::vector<std::vector<int>> maps(marked.size());
  owned.reserve(marked.size());
  for (size_t k = 0; k < marked.size(); k++) {
    clearFormalCharges(marked[k].second);
    owned.push_back(chemical_from_as_li(mask, marked[k].first, marked[k].second, &maps[k], false, HM_REMOVE,
                                        &lists[k], CF_ALTLOC, nullptr, nullptr));
    chemicals.push_back(owned.back().data());
  }
  const int ok = runWorker(m, static_cast<int>(chemicals.size()), chemicals.data(), pH, &lists, &maps);
  for (const Marked& mm : marked) aroma_plus(mm.first, mm.second, AROMA_CHARGES);
  return ok;
}

int vkSetChargeFormalAuto() {
  S_VAPTAY* array = gecmptay(PT_MOL);
  const int slot = array ? 0 : gecmsl(0);
  // A whole number is a pH as well: "auto 5" must not be taken for 7.
  S_CMWD* w = gecmnu();
  const double pH = !w ? pkacharge::kDefaultPH : w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real;
  if (array) return setFChargePkaChemArray(array->size, reinterpret_cast<ChemicalData* const*>(array->pt), pH);
  return setFChargePka(slot, pH);
}
