// The connected fragments of a chemical: numbering them (fragment 1 has the
// most non-hydrogen atoms), their count and sizes, the largest one and one
// chemical per fragment. Numbers are kept until the chemical's fragment
// count is reset to 0.
#include "chem/smiles/fragments.h"

#include <climits>  // for INT_MAX

#include "chem/model/chemdata.h"

namespace fragments_cpp {

// What an atom adds to its fragment's weight: R labels and attachment
// atoms 6, carbon 1, any other element 2.
int weightOf(const S_KIV_AT& a) {
  int e = a.element();
  if ((e >= EL_R1 && e <= EL_R19) || a.common.rgroupNum) return 6;
  return e == EL_C ? 1 : 2;
}

bool meets(const S_KIV_AT& a, uint32_t mask) { return mask == 0 || (a.flags & mask); }

// Puts the fragments in order of size, largest first, and gives every atom
// the rank of its fragment plus one.
void renumberBySize(ChemicalData& c, int nf) {
  GVector<S_FRAG_REC> recs(nf);
  for (int f = 0; f < nf; ++f) recs.r(f) = S_FRAG_REC{f + 1, 0, 0};
  for (int i = 0; i < c.nAtoms(); ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (a.frag > 0 && a.element() != EL_H) ++recs.r(a.frag - 1).count;
  }
  recs.sort(cmp_frag_sz);
  for (int r = 0; r < nf; ++r) recs.r(r).rank = r;
  recs.sort(cmp_frag_num);
  for (int i = 0; i < c.nAtoms(); ++i) {
    S_KIV_AT& a = c.atom(i);
    if (a.frag > 0) a.frag = int16_t(recs[a.frag - 1].rank + 1);
  }
}

}  // namespace fragments_cpp

int cmp_frag_num(const void* a, const void* b) {
  int x = static_cast<const S_FRAG_REC*>(a)->index, y = static_cast<const S_FRAG_REC*>(b)->index;
  return x < y ? -1 : x > y ? 1 : 0;
}

int cmp_frag_sz(const void* a, const void* b) {
  const S_FRAG_REC* x = static_cast<const S_FRAG_REC*>(a);
  const S_FRAG_REC* y = static_cast<const S_FRAG_REC*>(b);
  if (x->count != y->count) return x->count > y->count ? -1 : 1;
  return cmp_frag_num(a, b);
}

int cmp_frag_size(const void* a, const void* b) {
  int x = (*static_cast<const S_FRAG_REC* const*>(a))->count;
  int y = (*static_cast<const S_FRAG_REC* const*>(b))->count;
  return x > y ? -1 : x < y ? 1 : 0;
}

int cmp_bond(const void* a, const void* b) {
  int x = static_cast<const S_BO_KEY*>(a)->key, y = static_cast<const S_BO_KEY*>(b)->key;
  return x > y ? -1 : x < y ? 1 : 0;
}

int ChemicalData::markFragments(uint32_t mask) {
  using namespace fragments_cpp;
  int n = nAtoms();
  for (int i = 0; i < n; ++i) {
    atom(i).flags &= ~AT_VISITED;
    atom(i).frag = 0;
  }
  int f = 0;
  // Squared weights of very large fragments pass what an int holds.
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = atom(i);
    if ((a.flags & AT_VISITED) || !meets(a, mask)) continue;
    int w = markFragmentsFrom(mask, i, ++f);
    sum += (long long)w * w;
  }
  nFrags = uint16_t(f);
  if (mask == 0 && f > 1) renumberBySize(*this, f);
  return sum > INT_MAX ? INT_MAX : int(sum);
}

// A flood over the neighbour lists with a stack of its own, so that long
// chains do not exhaust the call stack; it marks the same atoms as a
// recursion into every unvisited neighbour that meets the mask would.
int ChemicalData::markFragmentsFrom(uint32_t mask, int start, int fragment) {
  using namespace fragments_cpp;
  if (start < 0 || start >= nAtoms()) return 0;
  GVector<int> stack;
  int weight = 0;
  auto visit = [&](int i) {
    S_KIV_AT& a = atom(i);
    a.flags |= AT_VISITED;
    if (fragment != -1) a.frag = int16_t(fragment);
    weight += weightOf(a);
    stack.append(i);
  };
  visit(start);
  while (!stack.isEmpty()) {
    int i = stack.removeLast();
    const S_KIV_AT& a = atom(i);
    for (int k = 0; a.nbr && a.nbr[k]; ++k) {
      const S_KIV_AT& nb = *a.nbr[k];
      if (!(nb.flags & AT_VISITED) && meets(nb, mask)) visit(atomIndex(&nb));
    }
  }
  return weight;
}

int ChemicalData::nFragments() {
  if (nAtoms() > 0 && nFrags == 0) markFragments(0);
  return nFrags;
}

Chemical ChemicalData::mainFragment() {
  if (nFragments() <= 1) {
    ++refCount;
    return Chemical(this);
  }
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if (a.frag == 1) a.flags |= AT_VISITED;
    else a.flags &= ~AT_VISITED;
  }
  return aselection(AT_VISITED, true, true, false, 0);
}

GVector<Chemical> ChemicalData::splitFragments(bool reprocess) {
  GVector<Chemical> out;
  int nf = nFragments();
  for (int f = 1; f <= nf; ++f) {
    for (int i = 0; i < nAtoms(); ++i) {
      S_KIV_AT& a = atom(i);
      if (a.frag == f) a.flags |= AT_VISITED;
      else a.flags &= ~AT_VISITED;
    }
    out.append(aselection(AT_VISITED, reprocess, false, false, 0));
  }
  return out;
}

int ChemicalData::frag_atli_size(int fragment) {
  if (!atoms) return 0;
  if (fragment == 0 || nFragments() == 1) return nAtoms();
  int n = 0;
  for (int i = 0; i < nAtoms(); ++i)
    if (atom(i).frag == fragment) ++n;
  return n;
}

int ChemicalData::frag_boli_size(int fragment) {
  if (!bonds) return 0;
  if (fragment == 0 || nFragments() == 1) return nBonds();
  int n = 0, na = nAtoms();
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.atomA < na && b.atomB < na && atom(b.atomA).frag == fragment &&
        atom(b.atomB).frag == fragment)
      ++n;
  }
  return n;
}
