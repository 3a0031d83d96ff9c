// Many patterns against many chemicals: which patterns of a list each
// chemical contains (as indices, or as label and name texts for the Find
// function), the covering of a chemical's atoms by an ordered pattern
// list, and the same names from a pattern table or a filter file.
#include <cstdlib>  // for free
#include <string>
#include <vector>

#include "chem/fingerprints/chemfilter.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemcompare.h"
#include "chem/shell/chemfilters.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace multimatch_cpp {

// Atom flags of the covering: matched by the current pattern, covered by
// an earlier one, first atom of a pattern.
constexpr uint32_t kMatched = 0x80, kCovered = 0x10, kFirstAtom = 0x400;
// The hit mark of the multi-pattern match, on atoms and bonds.
constexpr uint32_t kHit = 0x20;
// Search options: the mark bits of earlier patterns stay on the target.
constexpr unsigned kMultiSearch = 10;

void clearAtoms(ChemicalData* c, uint32_t mask) {
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~mask;
}

// The label of pattern k when labels are given, else its name with line
// feeds as blanks, else its formula.
std::string patternText(ChemicalData* p, const char* const* labels, int k) {
  if (labels) return labels[k] ? labels[k] : "";
  return p->chemName().c_str();
}

}  // namespace multimatch_cpp

GVector<NumVector<int>> chemicalMatchIndex(void*, ChemicalData* const* chemicals, int n,
                                           const GVector<Chemical>& patterns) {
  using namespace multimatch_cpp;
  GVector<NumVector<int>> out;
  for (int k = 0; k < patterns.size(); ++k)
    if (ChemicalData* p = patterns[k].data())
      if (p->nAtoms() > 0) p->atom(0).flags |= kFirstAtom;
  for (int i = 0; i < n; ++i) {
    NumVector<int> list;
    ChemicalData* c = chemicals ? chemicals[i] : nullptr;
    if (c) {
      clearAtoms(c, kCovered | kMatched);
      for (int k = 0; k < patterns.size(); ++k) {
        ChemicalData* p = patterns[k].data();
        if (!p) continue;
        // Perception leaves kMatched on ring atoms: it must not count here.
        clearAtoms(c, kMatched);
        c->countFragment(p, kMatched, nullptr, KivBitSet(), false, 0);
        int matched = 0, again = 0;
        for (int a = 0; a < c->nAtoms(); ++a) {
          S_KIV_AT& at = c->atom(a);
          if (!(at.flags & kMatched)) continue;
          ++matched;
          if (at.flags & kCovered) ++again;
          at.flags |= kCovered;
        }
        for (int m = again; m < matched; ++m) list.append(k + 1);
      }
    }
    out.append(list);
  }
  return out;
}

int chemical_match_multi(ChemicalData* target, int n, ChemicalData* const* patterns, void*, int* out,
                         unsigned options) {
  using namespace multimatch_cpp;
  if (target) {
    clearAtoms(target, kHit);
    for (int b = 0; b < target->nBonds(); ++b) target->bond(b).flags &= ~kHit;
  }
  if (n <= 0 || !target || !patterns) return 0;
  int found = 0;
  for (int i = 0; i < n; ++i) {
    ChemicalData* p = patterns[i];
    if (!p) continue;
    Chemical query;
    if (options & MULTI_AS_DRAWN) {
      // The degrees are fixed on a copy: the caller's pattern stays as drawn.
      query = Chemical(new ChemicalData(*p));
      query->autoDegreeAsDrawn(true);
      p = query.data();
    }
    if (target->match(kHit, p, kMultiSearch, nullptr, nullptr) <= 0) continue;
    if (out) out[found] = i;
    ++found;
    if (options & MULTI_FIRST) break;
  }
  return found;
}

char** chemical_match_multi_names(ChemicalData* const* targets, int n, ChemicalData* const* patterns, int np,
                                  const char* const* labels, bool engineAllocation, unsigned options) {
  using namespace multimatch_cpp;
  if (n < 0) n = 0;
  if (np < 0 || !patterns) np = 0;
  const size_t slots = size_t(n > 0 ? n : 1);
  char** out = nullptr;
  if (engineAllocation) {
    // The scratch reports its own failure.
    out = static_cast<char**>(banew0(slots * sizeof(char*)));
    if (!out) {
      sh->noMemory = 1;
      return nullptr;
    }
  } else {
    out = NNEW(char*, static_cast<long long>(slots));
    if (!out) return nullptr;
    for (size_t k = 0; k < slots; ++k) out[k] = nullptr;
  }
  std::vector<int> hits(size_t(np > 0 ? np : 1));
  // Drawn degrees are fixed once on copies, not for every target.
  std::vector<Chemical> copies;
  std::vector<ChemicalData*> search(patterns, patterns + np);
  if (options & MULTI_AS_DRAWN) {
    for (ChemicalData*& p : search) {
      if (!p) continue;
      copies.push_back(Chemical(new ChemicalData(*p)));
      copies.back()->autoDegreeAsDrawn(true);
      p = copies.back().data();
    }
    options &= ~MULTI_AS_DRAWN;
  }
  rdots("Match", n / 10);
  for (int i = 0; i < n; ++i) {
    int m = targets ? chemical_match_multi(targets[i], np, search.data(), nullptr, hits.data(), options) : 0;
    std::string joined;
    for (int h = 0; h < m; ++h) {
      if (h) joined += ",";
      joined += patternText(patterns[hits[size_t(h)]], labels, hits[size_t(h)]);
    }
    char* copy = engineAllocation ? bstrdup(joined.c_str()) : msncpy(joined.c_str(), -1);
    if (!copy) {
      if (!engineAllocation) {
        for (int k = 0; k < i; ++k) std::free(out[k]);
        std::free(out);
      }
      rdots("\n", -1);
      sh->noMemory = 1;
      return nullptr;
    }
    out[i] = copy;
    if (i % 10 == 0) rdots(".", i / 10);
  }
  rdots("\n", -1);
  return out;
}

char** chemical_match_multi_names_tab(ChemicalData* const* targets, int n, const S_VATB* table,
                                      bool engineAllocation) {
  int chemicalColumn = -1, labelColumn = -1;
  if (!table || !isChemPatternsTable(table, &chemicalColumn, &labelColumn) || chemicalColumn < 0) {
    wrer("table '%s' has no 'mol' or 'labels' column\n", table ? table->name : "");
    return nullptr;
  }
  const S_VAPTAY* chemicals = static_cast<const S_VAPTAY*>(table->tb[chemicalColumn]);
  const S_VASTAY* labels = labelColumn >= 0 && table->tbty[labelColumn] == WD_SARRAYCONST
                               ? static_cast<const S_VASTAY*>(table->tb[labelColumn])
                               : nullptr;
  // Labels are read for every pattern: a shorter label column gives none.
  const char* const* labelTexts = labels && labels->pt && labels->size >= chemicals->size ? labels->pt : nullptr;
  return chemical_match_multi_names(targets, n, reinterpret_cast<ChemicalData* const*>(chemicals->pt),
                                    chemicals->pt ? chemicals->size : 0, labelTexts, engineAllocation, 0);
}

char** chemical_match_multi_names_file(ChemicalData** targets, int n, const char* path, bool engineAllocation,
                                       const char* sep) {
  ChemFilter filter;
  if (!path || !readChemFilter(filter, path, nullptr, CHEMFILTER_FRESH)) return nullptr;
  return chemical_match_multi_names_filter(targets, n, filter, engineAllocation, sep);
}
