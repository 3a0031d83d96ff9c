// Comparison of two chemical arrays, or of one with itself: by unique
// SMILES keys made once per element and then sorted and merged (so the
// cost follows the sort, not the product of the sizes), or by substructure
// with a fingerprint-containment screen before each graph search.
#include <algorithm>  // for std::sort
#include <cstring>    // for strcmp
#include <vector>

#include "base/values/kivbitset.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemcompare.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"

namespace chemcompare_cpp {

// Writer options of the keys: unique; unique with stereo; cis/trans marks.
constexpr unsigned kUniqueKey = 2, kStereoKey = 6, kCisTransKey = 0x100;

bool hasExplicitHydrogen(const ChemicalData* c) {
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).element() == 1) return true;
  return false;
}

// The comparison key of one element; empty for a null one. The caller's
// chemical is never changed: hydrogens are removed from a copy, and only
// when it has some.
KivString keyOf(ChemicalData* c, uint64_t options) {
  if (!c || c->nAtoms() == 0) return KivString("");
  const bool stereo = options & CMP_STEREO;
  c->refCount++;
  Chemical work(c);
  if (!stereo && hasExplicitHydrogen(c)) {
    work = work.makeCopy();
    work->removeHydrogens(true, true, false, nullptr);
  }
  if (!(options & CMP_SALT)) work = work->mainFragment();
  unsigned flags = stereo ? kStereoKey : kUniqueKey;
  if (options & CMP_CISTRANS) flags |= kCisTransKey;
  KivString key = work.isNull() ? KivString("") : work->smiles(flags, -1);
  return key.isNull() ? KivString("") : key;
}

void markRow(S_VATB* table, int row) {
  if (table && table->ms && row >= 0 && row < table->nRow) table->ms[row] |= CMP_ROW_MARK;
}

bool before(const S_CHEMREF& a, const S_CHEMREF& b) { return cmp_chem_ref(a, b) < 0; }

int exactCompare(ChemicalData* const* a, int na, ChemicalData* const* b, int nb, int* out, uint64_t options,
                 S_VATB* tableA, S_VATB* tableB) {
  const bool self = b == nullptr;
  if (self) nb = na;
  rdots("Calculating unique smiles", na + nb);
  std::vector<S_CHEMREF> ra(static_cast<size_t>(na)), rb;
  for (int i = 0; i < na; ++i) {
    ra[size_t(i)].chemical = a[i];
    ra[size_t(i)].position = i;
    ra[size_t(i)].key = keyOf(a[i], options);
    rdots(".", i);
  }
  if (self) {
    rb = ra;
  } else {
    rb.resize(size_t(nb));
    for (int i = 0; i < nb; ++i) {
      rb[size_t(i)].chemical = b[i];
      rb[size_t(i)].position = i;
      rb[size_t(i)].key = keyOf(b[i], options);
      rdots(".", na + i);
    }
  }
  rdots("\n", -1);
  std::sort(ra.begin(), ra.end(), before);
  std::sort(rb.begin(), rb.end(), before);
  int written = 0;
  size_t j = 0;
  for (const S_CHEMREF& k : ra) {
    while (j < rb.size() && std::strcmp(rb[j].key.c_str(), k.key.c_str()) < 0) ++j;
    if (j == rb.size()) break;
    if (std::strcmp(rb[j].key.c_str(), k.key.c_str()) != 0) continue;
    // j stays on the first (lowest) member of the group of equal keys.
    if (self && rb[j].position >= k.position) continue;
    if (out) out[written] = k.position + 1;
    ++written;
    markRow(tableA, k.position);
    if (!self) markRow(tableB, rb[j].position);
  }
  return written;
}

int substructureCompare(ChemicalData* const* a, int na, ChemicalData* const* b, int nb, int* out,
                        uint64_t options) {
  if (!b) {
    b = a;
    nb = na;
  }
  // Shared patterns, or private copies whose atoms keep their drawn degrees.
  GVector<Chemical> patterns;
  for (int k = 0; k < nb; ++k) {
    ChemicalData* p = b[k];
    if (!p) {
      patterns.append(Chemical());
      continue;
    }
    p->refCount++;
    Chemical c(p);
    if (options & CMP_GROUP) {
      c = c.makeCopy();
      c->termAsDrawn();
    }
    patterns.append(c);
  }
  rdots("Calculating fingerprints", na + nb);
  std::vector<KivBitSet> fa(static_cast<size_t>(na)), fb(static_cast<size_t>(nb));
  for (int i = 0; i < na; ++i) {
    fa[size_t(i)] = chemical_fp(a[i], false);
    rdots(".", i);
  }
  for (int k = 0; k < nb; ++k) {
    fb[size_t(k)] = chemical_fp(patterns[k].data(), false);
    rdots(".", na + k);
  }
  rdots("\n", -1);
  rdots("substructure search", na);
  int written = 0;
  for (int i = 0; i < na; ++i) {
    if (a[i]) {
      for (int k = 0; k < nb; ++k) {
        ChemicalData* p = patterns[k].data();
        if (!p || !fa[size_t(i)].isSuperSetOf(fb[size_t(k)])) continue;
        if (!chemical_match(a[i], p, false, false, 0)) continue;
        if (out) out[written] = i + 1;
        ++written;
        break;
      }
    }
    rdots(".", i);
  }
  rdots("\n", -1);
  return written;
}

}  // namespace chemcompare_cpp

int cmp_chem_ref(const S_CHEMREF& a, const S_CHEMREF& b) {
  int c = std::strcmp(a.key.c_str(), b.key.c_str());
  return c ? c : a.position - b.position;
}

int cmp_chemarrays(ChemicalData* const* a, int na, ChemicalData* const* b, int nb, int* out,
                   uint64_t options, double, S_VATB* tableA, S_VATB* tableB) {
  using namespace chemcompare_cpp;
  if (!a || na < 0) na = 0;
  if (!b || nb < 0) nb = 0;
  if (options & CMP_EXACT) return exactCompare(a, na, b, nb, out, options, tableA, tableB);
  if (options & CMP_SUBSTRUCTURE) return substructureCompare(a, na, b, nb, out, options);
  return 0;
}
