// Symmetry numberings and stereoisomers. enumerateCIP lists the numberings
// of the atoms under which equivalent atoms change places: each member of
// a tied class is raised above all others in turn, the rest refined, and
// the search goes on in the next tied class until every atom has a rank of
// its own. The set of rank vectors drops repeats; the numberings come out
// as permutations relative to the first. enumerateEnantiomers builds one
// chemical per R/S assignment of the undefined stereocentres.
#include "chem/model/cipenum.h"

#include <algorithm>
#include <vector>

namespace cipenum_cpp {

// Refinement flags of the enumeration: hydrogens count as neighbours and
// aromatic neighbours give their halved rank and rank; no tie is broken.
const unsigned kInitFlags = 0x201;
const unsigned kRefineFlags = 0xa01;

// Records in the order of the rank engine, renumbered 1, 2, 3, ... (also
// into the atoms' cipRank).
void renumber(GVector<S_PRI_AT>& recs) {
  S_PRI_AT::reassign_priorities(recs.size(), recs.refData(), false, 1);
}

void addNumbering(const ChemicalData& c, CipNumberings& found) {
  found.insert(c.cip_list(nullptr), true);
}

}  // namespace cipenum_cpp

void getEquivalents(int count, S_PRI_AT* recs, Array<int>& out, unsigned) {
  int cls = 0;
  bool first = true;
  for (int i = 0; i < count;) {
    int e = i + 1;
    while (e < count && S_PRI_AT::sameClass(recs[i], recs[e])) ++e;
    int k = e - i > 1 ? ++cls : 0;
    for (int j = i; j < e; ++j) {
      recs[j].equivClass = k;
      recs[j].group = 0;
      if (k && first) out.append(j);
    }
    if (k) first = false;
    i = e;
  }
}

void enumerateCIP_(unsigned flags, ChemicalData& c, GVector<S_PRI_AT> recs, int position,
                   CipNumberings& found, int limit) {
  using namespace cipenum_cpp;
  if (found.count() >= limit) return;
  const int n = recs.size();
  S_PRI_AT* r = recs.refData();
  S_PRI_AT& p = r[position];
  int raised = n + p.codes[0];
  p.nCodes = 1;
  p.codes[0] = raised;
  if (p.atom) p.atom->cipRank = uint32_t(raised);
  // The renumbered ranks run from 1 to n: the raised record sorts last, so
  // it moves there at once and the sort finds the records in order.
  std::rotate(r + position, r + position + 1, r + n);
  S_PRI_AT::sort(n, r);
  c.assignCIP(kRefineFlags | (flags & CIP_H_NUMBERS), r, 0);
  Array<int> tied;
  getEquivalents(n, r, tied, flags);
  if (tied.count == 0) {
    S_PRI_AT::sort(n, r);
    renumber(recs);
    addNumbering(c, found);
    return;
  }
  for (int i = 0; i < tied.count && found.count() < limit; ++i) {
    renumber(recs);
    enumerateCIP_(flags, c, recs, tied[i], found, limit);
  }
}

int ChemicalData::enumerateCIP(Array<int>& out, int limit, unsigned flags) {
  using namespace cipenum_cpp;
  const int n = nAtoms();
  // Without atoms there is nothing to number.
  if (n == 0) return 0;
  // The ranks of the perception are restored at the end: stereo labels
  // and later readers of cipRank refer to them.
  std::vector<uint32_t> ranks(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    atom(i).seq = uint32_t(i);
    ranks[size_t(i)] = atom(i).cipRank;
  }
  // Every record starts empty: nCodes, group, equivClass and key 0.
  GVector<S_PRI_AT> recs(n, S_PRI_AT());
  S_PRI_AT* r = recs.refData();
  initCIP(flags | kInitFlags, r, 0);
  assignCIP(flags | kRefineFlags, r, 0);
  CipNumberings found;
  Array<int> tied;
  getEquivalents(n, r, tied, flags);
  if (tied.count == 0) {
    S_PRI_AT::sort(n, r);
    renumber(recs);
    addNumbering(*this, found);
  } else {
    for (int i = 0; i < tied.count; ++i) {
      renumber(recs);
      enumerateCIP_(flags, *this, recs, tied[i], found, limit);
    }
  }
  for (int i = 0; i < n; ++i) atom(i).cipRank = ranks[size_t(i)];
  int start = out.count;
  for (CipNumberings::ConstIterator it = found.begin(); it != found.end(); ++it) {
    const GVector<uint16_t>& v = it.key();
    for (int j = 0; j < n; ++j) out.append(int(v[j]));
  }
  if (out.count == start) return 0;
  // Every numbering relative to the first: entry j becomes the atom that
  // atom j stands for.
  std::vector<int> inv(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    int v = out[start + j];
    if (v >= 0 && v < n) inv[size_t(v)] = j;
  }
  for (int k = start; k < out.count; ++k) {
    int v = out[k];
    if (v >= 0 && v < n) out[k] = inv[size_t(v)];
  }
  return (out.count - start) / n;
}

GVector<int> ChemicalData::enumerateCIP(int limit, unsigned flags) {
  Array<int> flat;
  enumerateCIP(flat, limit, flags);
  GVector<int> out(flat.count, 0);
  for (int i = 0; i < flat.count; ++i) out.r(i) = flat[i];
  return out;
}

bool ChemicalData::enumerateEnantiomers(GVector<Chemical>& out, int limit) {
  using namespace cipenum_cpp;
  const uint32_t both = AT_CHIR_S | AT_CHIR_R;
  std::vector<int> centres;
  if (dim() == 0) {
    // Without coordinates the labels come from the text and are all there
    // is: reading them again from zero coordinates would call every centre
    // undefined.
    for (int i = 0; i < nAtoms(); ++i)
      if ((atom(i).flags & both) == both) centres.push_back(i);
  } else {
    Array<int> undefined;
    autoAssignChirality(nullptr, &undefined, 0, 0);
    for (int i = 0; i < undefined.count; ++i)
      if ((atom(undefined[i]).flags & both) == both) centres.push_back(undefined[i]);
  }
  const int c = int(centres.size());
  if (c == 0) return true;
  // The counter runs over at most limit assignments; 2^c is never formed
  // for many centres.
  bool complete = c < 31 && (1L << c) <= long(limit);
  long total = complete ? (1L << c) : long(limit);
  std::vector<char> digit(static_cast<size_t>(c), 0);
  for (long k = 0; k < total; ++k) {
    Chemical copy(new ChemicalData(*this));
    ChemicalData& d = *copy.data();
    for (int j = 0; j < c; ++j) {
      S_KIV_AT& a = d.atom(centres[size_t(j)]);
      a.flags = (a.flags & ~both) | (digit[size_t(j)] ? AT_CHIR_S : AT_CHIR_R);
    }
    // A drawing gets wedges for its labels, which the perception reads
    // back; chemicals without a drawing get their labels set again after it.
    if (d.dim() == 2) d.autoAssignChiralBonds2D(false);
    d.processChemical_new(true);
    for (int j = 0; j < c; ++j) {
      S_KIV_AT& a = d.atom(centres[size_t(j)]);
      a.flags = (a.flags & ~both) | (digit[size_t(j)] ? AT_CHIR_S : AT_CHIR_R);
    }
    // Every centre is now defined: the copy is no racemate; it is chiral
    // unless it is a meso form (which the test reads with the bit clear).
    d.flags &= ~(CH_CHIRAL | CH_RACEMIC);
    if (!d.isMesoForm()) d.flags |= CH_CHIRAL;
    out.append(copy);
    // The next assignment: the first centre changes fastest.
    for (int j = 0; j < c; ++j) {
      digit[size_t(j)] = char(!digit[size_t(j)]);
      if (digit[size_t(j)]) break;
    }
  }
  return complete;
}
