// Reactions over arrays of candidate reactants (makeReaction): the scan
// that matches each template once per candidate, the odometer over the
// matches, the products with their item numbers, used-item marks and
// "rct..." data items, and the SD file the products go to when asked or
// when there are more combinations than the memory limit.
#include "chem/shell/reactarrays.h"

#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/enumeration.h"
#include "chem/model/molwriter.h"
#include "chem/shell/resultfile.h"
#include "chem/shell/vkchemeval.h"
#include "engine/shell/interp/environ.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"

ReactionReorder_h::ReactionReorder_h(Reaction* r) : reaction_(r) {
  if (reaction_) map_ = reaction_->reorderRgroups();
}

ReactionReorder_h::~ReactionReorder_h() {
  if (reaction_ && !map_.isEmpty()) reaction_->restoreRgroupMap(map_);
}

namespace reactarrays_cpp {

// One candidate that its template matches: its item and the anchor atom.
typedef KivPair<int, int> Match;

struct Run {
  Reaction* reaction = nullptr;
  const GVector<S_VAPTAY*>* arrays = nullptr;
  const GVector<GVector<KivVariantVector>>* columns = nullptr;
  GVector<ChemicalData*>* products = nullptr;
  GVector<GVector<int>>* index = nullptr;
  GVector<KivBitSet>* used = nullptr;
  VkChemEval* filter = nullptr;
  SdResultFile* out = nullptr;
  int mode = 0;           // application mode
  int appFlags = 0;       // application flags
  long long written = 0;  // records in the file
  GVector<Chemical> templates;
  GVector<GVector<Match>> matches;
};

ChemicalData* item(const S_VAPTAY* a, int k) {
  if (!a || !a->pt || k < 0 || k >= a->size) return nullptr;
  return static_cast<ChemicalData*>(a->pt[k]);
}

int itemCount(const S_VAPTAY* a) { return a && a->pt ? a->size : 0; }

// The matches of template t among the items of its array; false when an
// interrupt ended the scan of this array.
bool scanArray(Run& run, int t, int& examined) {
  const S_VAPTAY* a = (*run.arrays)[t];
  Chemical tmpl = run.templates[t].makeCopy();
  GVector<Match>& list = run.matches.r(t);
  for (int k = 0; k < itemCount(a); ++k) {
    ChemicalData* c = item(a, k);
    if (!c) continue;
    Chemical copy(new ChemicalData(*c));
    ChemicalData* d = copy.data();
    d->buildHydrogens(0, false);
    if (d->nAtoms() && d->nFrags == 0) d->markFragments(0);
    KivBitSet first(d->nAtoms());
    for (int i = 0; i < d->nAtoms(); ++i)
      if (d->atom(i).frag == 1) first.setBit(i);
    tmpl->termAsDrawnForReaction();
    int anchor = 0;
    int n = d->countFragment(tmpl.data(), 0, &anchor, first, true, 0);
    if (n == 1 || (n > 1 && run.mode != 0)) list.append(Match(k, anchor));
    if (++examined % 10 == 0 && rdots(".", examined)) return false;
  }
  return true;
}

// The data items of one product: "rct<t+1>" for a single column of array
// t, else "rct<t+1><m+1>", valued by the row of the item used.
GVector<S_CHEM_PROP> dataItems(const Run& run, const NumVector<int>& picks) {
  GVector<S_CHEM_PROP> items;
  if (!run.columns) return items;
  for (int t = 0; t < picks.size() && t < run.columns->size(); ++t) {
    const GVector<KivVariantVector>& cols = (*run.columns)[t];
    for (int m = 0; m < cols.size(); ++m) {
      KivString name;
      if (cols.size() == 1)
        name.sprintf("rct%d", t + 1);
      else
        name.sprintf("rct%d%d", t + 1, m + 1);
      int k = picks[t];
      items.append(S_CHEM_PROP(name, k < cols[m].size() ? cols[m][k] : KivVariant()));
    }
  }
  return items;
}

// The candidate as a reactant: without explicit hydrogens. The application
// works on a copy of its own, so a candidate that has none is shared
// rather than copied once more; the caller's item is never changed.
Chemical withoutHydrogens(ChemicalData* c) {
  bool hydrogens = false;
  for (int i = 0; i < c->nAtoms() && !hydrogens; ++i) hydrogens = c->atom(i).element() == EL_H;
  if (!hydrogens) {
    c->refCount++;  // the handle's own reference
    return Chemical(c);
  }
  Chemical copy(new ChemicalData(*c));
  copy->removeHydrogens(false, true, false, nullptr);
  return copy;
}

// One SD record: the Molfile text with its items, the newline, "$$$$"
// and the newline. 1 written, 0 when the writer cannot form the record
// (counts beyond its columns: nothing written, not counted), -1 once a
// write failed (finish reports it).
int writeRecord(SdResultFile& out, const KivString& text) {
  if (text.isNull()) return 0;
  const char* nl = ChemicalData::newline;
  const int n = int(std::strlen(nl));
  bool ok = out.write(text.data(), text.length()) >= 0 && out.write(nl, n) >= 0 &&
            out.write("$$$$", 4) >= 0 && out.write(nl, n) >= 0;
  return ok ? 1 : -1;
}

// The products of the current combination; false when the file failed.
bool applyCombination(Run& run, const Array<S_RGP_COMB>& combs) {
  GVector<Chemical> reactants;
  NumVector<int> anchors;
  NumVector<int> picks;
  for (int t = 0; t < combs.count; ++t) {
    const Match& m = run.matches[t][combs[t].curIndex];
    reactants.append(withoutHydrogens(item((*run.arrays)[t], m.first)));
    anchors.append(m.second);
    picks.append(m.first);
  }
  GVector<Chemical>* rgroups = run.filter ? &run.filter->rgroups : nullptr;
  if (rgroups) *rgroups = GVector<Chemical>();
  GVector<Chemical> made;
  KivString scratch;
  if (!run.reaction->apply(reactants, anchors, made, rgroups, &scratch, run.mode, run.appFlags))
    return true;
  for (int p = 0; p < made.size(); ++p) {
    ChemicalData* c = made[p].data();
    if (!c) continue;
    if (run.filter && !run.filter->evalChemical(c).toBool()) continue;
    for (int t = 0; t < picks.size(); ++t) {
      run.index->r(t).append(picks[t] + 1);
      if (run.used) run.used->r(t).setBit(picks[t]);
    }
    if (run.out) {
      GVector<S_CHEM_PROP> items = dataItems(run, picks);
      int w = writeRecord(*run.out, chemAsString(c, 7, &items));
      if (w < 0) return false;
      run.written += w;
    } else {
      c->refCount++;  // the caller's reference
      run.products->append(c);
    }
  }
  return true;
}

// Every combination in odometer order, the first array fastest.
bool combine(Run& run, int64_t total) {
  Array<S_RGP_COMB> combs(run.matches.size());
  for (int t = 0; t < combs.count; ++t) {
    combs[t].rIndex = t;
    combs[t].maxIndex = run.matches[t].size() - 1;
  }
  rdots("Reaction", static_cast<int>(total / 10 < INT_MAX ? total / 10 : INT_MAX));
  int64_t done = 0;
  bool ok = true;
  do {
    if (!applyCombination(run, combs)) {
      ok = false;
      break;
    }
    if (++done % 10 == 0 && rdots(".", static_cast<int>(done / 10 < INT_MAX ? done / 10 : INT_MAX))) break;
  } while (next_rgp_comb(combs));
  rdots("\n", -1);
  return ok;
}

}  // namespace reactarrays_cpp

int makeReaction(Reaction* reaction, const GVector<S_VAPTAY*>& arrays,
                 const GVector<GVector<KivVariantVector>>* columns,
                 GVector<ChemicalData*>& products, GVector<GVector<int>>& index,
                 GVector<KivBitSet>* used, long flags, KivString* fileName, const char* filter) {
  using namespace reactarrays_cpp;
  if (!reaction) return 0;
  ReactionReorder_h guard(reaction);
  setNewlineStyleFromPref();
  Run run;
  run.reaction = reaction;
  run.arrays = &arrays;
  run.columns = columns;
  run.products = &products;
  run.index = &index;
  run.used = used;
  run.mode = (flags & MKRX_ALL) ? 2 : (flags & MKRX_ONLY) ? 1 : 0;
  run.appFlags = ((flags & MKRX_AS_DRAWN) ? 1 : 0) | ((flags & MKRX_KEEP) ? 2 : 0) |
                 ((flags & MKRX_RING) ? 4 : 0);

  std::unique_ptr<VkChemEval> eval;
  if (filter && *filter) {
    eval.reset(new VkChemEval());
    if (!eval->setExpression(filter)) {
      const KivString& text = eval->errorText;
      return wrer("in filter expression: %s\n", text.data() ? text.data() : "");
    }
    run.filter = eval.get();
  }

  for (int i = 0; i < reaction->reactants.size(); ++i) {
    const Chemical& r = reaction->reactants[i];
    if (r.data() && r->has_rpoints()) run.templates.append(r.makeCopy());
  }
  if (arrays.size() != run.templates.size())
    return wrer("number of reactant mismatch. %d required, %d provided\n", run.templates.size(),
                arrays.size());

  index = GVector<GVector<int>>();
  for (int t = 0; t < arrays.size(); ++t) index.append(GVector<int>());
  if (used) {
    *used = GVector<KivBitSet>();
    for (int t = 0; t < arrays.size(); ++t) used->append(KivBitSet(itemCount(arrays[t])));
  }
  if (flags & MKRX_AS_DRAWN)
    for (int t = 0; t < run.templates.size(); ++t)
      run.templates[t]->setDegreeAsDrawn(false, false, 0x80);

  int items = 0;
  for (int t = 0; t < arrays.size(); ++t) items += itemCount(arrays[t]);
  rdots("Analysing data", items);
  int examined = 0;
  for (int t = 0; t < arrays.size(); ++t) {
    run.matches.append(GVector<Match>());
    scanArray(run, t, examined);
  }
  rdots("\n", -1);

  uint64_t total = 1;
  for (int t = 0; t < run.matches.size(); ++t) {
    if (run.matches[t].isEmpty()) return 0;
    total = satMul(total, static_cast<uint64_t>(run.matches[t].size()));
  }
  const int64_t capped = total > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(total);
  const int result = capped > INT_MAX ? INT_MAX : static_cast<int>(capped);

  KivString name = fileName ? *fileName : KivString();
  SdResultFile* opened = nullptr;
  if (!openResultFile("react", total, name, &opened)) return 0;
  std::unique_ptr<SdResultFile> out(opened);
  if (fileName && out) *fileName = name;
  run.out = out.get();

  bool ok = combine(run, capped);
  if (out) {
    if (!out->finish() || !ok) return 0;
    if (settingOn("l_info"))
      wrou(" Info> %lld number of compounds were written into '%s'\n", run.written, out->path().c_str());
  }
  return result;
}
