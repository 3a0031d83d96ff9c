// The fingerprint definition: construction from property texts, the
// working call fp, the chain and star walks, the triplets, the letter hash
// and the recording of one fragment (chem/fingerprints/fpdefinition.h).
#include "chem/fingerprints/fpdefinition.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/kivmap.h"
#include "chem/fingerprints/propmaps.h"
#include "chem/model/chemdata.h"

namespace fpdefinition_cpp {

const int kMaxChain = 8;
const int kMaxStar = 16;  // neighbours of a star centre taken

// Element codes of the pharmacophore points, and the excluded-volume point.
const int kPh4First = 150, kPh4Last = 157, kPh4ExVolume = 156;

bool isListAtom(const S_KIV_AT* a) { return (a->flags & AT_IS_LIST) != 0; }

// Whether an atom may stand on a chain: no hydrogen, no "*", R-group or
// query class atom and no atom list; deuterium and tritium may.
bool chainAtom(const S_KIV_AT* a) {
  int e = a->element();
  if (e == 0 || e == EL_H || e == EL_ANY || (e >= EL_G1 && e <= EL_M2) || e == EL_HALOGEN ||
      e == EL_ALIPHATIC || e >= EL_AROMATIC)
    return false;
  return !isListAtom(a);
}

// Whether an atom may be the centre of a star fragment (its neighbours
// not yet counted).
bool starCentreKind(const S_KIV_AT* a) {
  int e = a->element();
  if (e == 0 || e == EL_H || e == EL_ANY || (e >= EL_G1 && e <= EL_M2) || e == EL_HALOGEN ||
      e >= EL_ALIPHATIC)
    return false;
  return !isListAtom(a);
}

int inRing(const S_KIV_AT* a, int slot) { return (a->nbrFlags(slot) & 8) ? 1 : 0; }

// One neighbour of a star centre with its sort key.
struct StarArm {
  int focus;
  int element;
  int order;
  unsigned atomLetter;
  unsigned bondLetter;
  S_KIV_AT* atom;
};

bool armBefore(const StarArm& x, const StarArm& y) {
  if (x.focus != y.focus) return x.focus > y.focus;
  if (x.element != y.element) return x.element > y.element;
  if (x.order != y.order) return x.order > y.order;
  if (x.atomLetter != y.atomLetter) return x.atomLetter > y.atomLetter;
  return x.bondLetter > y.bondLetter;
}

// The triplet key of the order (x, y, z) with distance bins mxy, myz, mzx.
uint64_t tripletKey(uint64_t cx, uint64_t cy, uint64_t cz, uint64_t mxy, uint64_t myz,
                    uint64_t mzx) {
  return cx | cy << 20 | cz << 40 | mxy << 12 | myz << 32 | mzx << 52;
}

// The written order of the triple (A, B, C), lA.. its atoms' letters and
// mAB, mAC, mBC the bins of its pairs: of the six orders x, y, z, each
// keyed by the letters of x, y, z and the bins of x-y, y-z, z-x, the first
// of the greatest key (listed from A B C). Its atoms go to xyz, its
// letters to L. True when every visit of the triple, listing its orders
// from another start, writes the same letters: one order alone has the
// greatest key, or the key's fields do not overlap (letters below 2^12,
// bins below 2^8), so that orders of one key have one text.
bool tripletOrder(uint64_t lA, uint64_t lB, uint64_t lC, int A, int B, int C, int mAB, int mAC, int mBC,
                 int xyz[3], unsigned short L[6]) {
  const uint64_t bAB = uint64_t(mAB), bAC = uint64_t(mAC), bBC = uint64_t(mBC);
  // Plain locals: the search runs for every triple of every molecule.
  const uint64_t keys[6] = {
      tripletKey(lA, lB, lC, bAB, bBC, bAC),  // A B C
      tripletKey(lA, lC, lB, bAC, bBC, bAB),  // A C B
      tripletKey(lB, lA, lC, bAB, bAC, bBC),  // B A C
      tripletKey(lB, lC, lA, bBC, bAC, bAB),  // B C A
      tripletKey(lC, lA, lB, bAC, bAB, bBC),  // C A B
      tripletKey(lC, lB, lA, bBC, bAB, bAC),  // C B A
  };
  int best = 0, ties = 1;
  uint64_t bestKey = keys[0];
  for (int o = 1; o < 6; ++o)
    if (keys[o] > bestKey) {
      bestKey = keys[o];
      best = o;
      ties = 1;
    } else if (keys[o] == bestKey) {
      ++ties;
    }
  int x = A, y = B, z = C, mxy = mAB, myz = mBC, mzx = mAC;
  uint64_t lx = lA, ly = lB, lz = lC;
  switch (best) {
    case 1: x = A, y = C, z = B, lx = lA, ly = lC, lz = lB, mxy = mAC, myz = mBC, mzx = mAB; break;
    case 2: x = B, y = A, z = C, lx = lB, ly = lA, lz = lC, mxy = mAB, myz = mAC, mzx = mBC; break;
    case 3: x = B, y = C, z = A, lx = lB, ly = lC, lz = lA, mxy = mBC, myz = mAC, mzx = mAB; break;
    case 4: x = C, y = A, z = B, lx = lC, ly = lA, lz = lB, mxy = mAC, myz = mAB, mzx = mBC; break;
    case 5: x = C, y = B, z = A, lx = lC, ly = lB, lz = lA, mxy = mBC, myz = mAB, mzx = mAC; break;
    default: break;
  }
  xyz[0] = x, xyz[1] = y, xyz[2] = z;
  L[0] = (unsigned short)lx;
  L[1] = (unsigned short)mxy;
  L[2] = (unsigned short)ly;
  L[3] = (unsigned short)myz;
  L[4] = (unsigned short)lz;
  L[5] = (unsigned short)mzx;
  return ties == 1 || ((lA | lB | lC) < 4096u && unsigned(mAB | mAC | mBC) < 256u);
}

}  // namespace fpdefinition_cpp

using fpdefinition_cpp::chainAtom;

S_FP_STAT::S_FP_STAT(int nbits, int minLen_, int maxLen_, const char* atomProps,
                     const char* bondProps, const char* tripletProps, uint32_t options_)
    : buckets(nbits > 0 ? nbits : 0, nullptr), minLen(minLen_), maxLen(maxLen_), options(options_) {
  AtomPropHandler::str2propms(atomProps, atomMasks, &fuzzyMask);
  BondPropHandler::str2propms(bondProps, bondMasks, nullptr);
  uint32_t t[8];
  AtomPropHandler::str2propms(tripletProps, t, nullptr);
  tripletMask = t[0];
  if (atomProps && *atomProps) kind |= FP_KIND_CHAINS;
  if (tripletProps && *tripletProps) kind |= FP_KIND_TRIPLETS;
}

S_FP_STAT::~S_FP_STAT() {
  for (int i = 0; i < buckets.size(); ++i) {
    S_FP_BUCKET* b = buckets[i];
    if (!b) continue;
    for (int k = 0; k < b->count; ++k) delete b->block[k];
    delete b;
  }
  std::free(tripletCounts);
  delete[] atomAcc;
  delete[] atomValue;
  delete[] atomLevel;
}

int S_FP_STAT::LV(int k, int p) const {
  if (!(options & FP_DEPTH_MASKS)) return k;
  return p <= k / 2 ? p : k - p + 1;
}

unsigned S_FP_STAT::chain_hash_sym(const unsigned short* letters, int n, unsigned modulus,
                                   unsigned multiplier) const {
  // A modulus of 0 (a one-bit fingerprint) has a single place to go.
  if (n <= 0 || modulus == 0) return 0;
  // Where no step of the 32-bit sum can wrap, the remainder is taken only
  // when the 64-bit sum nears its top and at the end: the same value,
  // without a division per letter.
  const bool wide = multiplier > 0 && uint64_t(multiplier) * (modulus - 1) + 0xffffu <= UINT32_MAX;
  const uint64_t top = wide ? (UINT64_MAX - 0xffffu) / multiplier : 0;
  uint32_t h = 0;
  if (wide) {
    uint64_t w = 0;
    for (int i = 0; i < n; ++i) {
      if (w > top) w %= modulus;
      w = w * multiplier + letters[i];
    }
    h = uint32_t(w % modulus);
  } else {
    for (int i = 0; i < n; ++i) h = (h * multiplier + letters[i]) % modulus;
  }
  if ((n & 1) && !(options & FP_DEPTH_MASKS)) {
    uint32_t r = 0;
    if (wide) {
      uint64_t w = 0;
      for (int i = n - 1; i >= 0; --i) {
        if (w > top) w %= modulus;
        w = w * multiplier + letters[i];
      }
      r = uint32_t(w % modulus);
    } else {
      for (int i = n - 1; i >= 0; --i) r = (r * multiplier + letters[i]) % modulus;
    }
    if (r < h) h = r;
  }
  return h;
}

void S_FP_STAT::set_bit(S_KIV_AT* const* atoms, const unsigned short* letters, int n,
                        unsigned modulus, int offset, float* counts, double* weights,
                        bool noNearMatch, int times) {
  // A dictionary lookup may mark what it finds: one lookup per fragment.
  if (times > 1 && !(options & FP_HASHED)) {
    for (int t = 0; t < times; ++t)
      set_bit(atoms, letters, n, modulus, offset, counts, weights, noNearMatch, 1);
    return;
  }
  int b = (options & FP_HASHED) ? offset + int(chain_hash_sym(letters, n, modulus, 37))
                                : frag_pos(letters, n, modulus, offset, noNearMatch);
  // A bit outside the fingerprint (a definition of fewer than two bits)
  // is no place to write.
  if (b >= nbits()) b = -1;
  for (int t = 0; t < times; ++t) {
    ++nFragments;
    if (b >= 0) {
      if (counts) counts[b] += 1;
      if (!bits.isNull() && b < bits.size()) bits.setBit(b);
      if (weights && atomAcc && atoms) {
        int na = (n & 1) ? (n + 1) / 2 : 3;
        double w = (mode & FP_MODE_RAW_WEIGHTS) ? weights[b] : weights[b] / na;
        for (int i = 0; i < na; ++i) {
          int k = current ? current->atomIndex(atoms[i]) : -1;
          if (k >= 0 && k < nAtoms) atomAcc[k] += w;
        }
      }
    } else if (unknownFragments) {
      GVector<uint16_t> key(n);
      for (int i = 0; i < n; ++i) key.r(i) = letters[i];
      (*unknownFragments)[key] += 1;
    }
  }
}

void S_FP_STAT::chains(ChemicalData* c, float* counts, double* weights, int focus) {
  using namespace fpdefinition_cpp;
  if (!c || !c->atoms) return;
  if (minLen < 1) minLen = 1;
  if (maxLen > kMaxChain) maxLen = 7;
  current = c;
  const int n = c->nAtoms();
  const unsigned modulus = nbits() > 1 ? unsigned(nbits() - 1) : 0;
  const bool record = counts || weights || (options & FP_HASHED);
  const bool directed = (options & FP_DEPTH_MASKS) != 0;
  S_KIV_AT* at[kMaxChain];
  int order[kMaxChain] = {}, ring[kMaxChain] = {}, slot[kMaxChain] = {};
  unsigned short letters[2 * kMaxStar + 1];

  // The chain at[0..k-1]: atom letters by their slots, bond letters by
  // the chain's length.
  auto emit = [&](int k) {
    for (int p = 0; p < k; ++p)
      letters[2 * p] = (unsigned short)atpropmap(at[p], atomMasks[LV(k, p + 1) - 1]);
    for (int p = 1; p < k; ++p)
      letters[2 * p - 1] =
          (unsigned short)bopropmap(order[p], ring[p], at[p - 1], at[p], bondMasks[k - 1]);
    if (record) set_bit(at, letters, 2 * k - 1, modulus, 0, counts, weights, false);
    else add_chain(letters, 2 * k - 1, modulus, 0, false);
  };

  if (focus >= n) return;
  int first = focus < 0 ? 0 : focus, last = focus < 0 ? n - 1 : focus;
  for (int s = first; s <= last; ++s) {
    S_KIV_AT* a1 = &c->atom(s);
    if (!chainAtom(a1)) continue;
    at[0] = a1;
    if (minLen <= 1) {
      emit(1);
      if (!directed) emit(1);
    }
    if (maxLen < 2) continue;
    // at[k] is the position being chosen; slot[k] the next neighbour slot
    // of at[k - 1] to try for it.
    int k = 1;
    slot[1] = 0;
    while (k >= 1) {
      S_KIV_AT* u = at[k - 1];
      bool deeper = false;
      while (slot[k] < u->nNbr) {
        int sl = slot[k]++;
        S_KIV_AT* w = u->nbr[sl];
        int type = u->nbrType(sl);
        if (type > 4 || !chainAtom(w)) continue;
        int level = k + 1;
        if (level >= 3 && w == at[k - 2] && (level <= 4 || (options & FP_STRICT_WALKS))) continue;
        at[k] = w;
        order[k] = type;
        ring[k] = inRing(u, sl);
        if (minLen <= level) emit(level);
        if (level >= 4 && w == a1) continue;  // closed a ring: not extended
        if (level < maxLen) {
          slot[++k] = 0;
          deeper = true;
          break;
        }
      }
      if (!deeper) --k;
    }
  }

  if (options & FP_STAR_FRAGMENTS) {
    S_KIV_AT* focusAtom = focus >= 0 ? &c->atom(focus) : nullptr;
    auto centre = [](const S_KIV_AT* a) {
      return starCentreKind(a) && a->nNbr - a->nHNbr > 2;
    };
    // The star of centre cn: its heavy neighbours sorted by key, descending.
    auto star = [&](S_KIV_AT* cn) {
      StarArm arms[kMaxStar];
      int m = 0;
      for (int sl = 0; sl < cn->nNbr && m < kMaxStar; ++sl) {
        S_KIV_AT* w = cn->nbr[sl];
        if (w->element() == EL_H) continue;
        StarArm& r = arms[m++];
        r.atom = w;
        r.focus = directed && w == focusAtom ? 1 : 0;
        r.element = int(int16_t(w->element()));
        r.order = cn->nbrType(sl);
        r.atomLetter = atpropmap(w, atomMasks[0]) & 0xffffu;
        r.bondLetter = bopropmap(r.order, 0, cn, w, bondMasks[0]) & 0xffffu;
      }
      std::sort(arms, arms + m, armBefore);
      S_KIV_AT* atoms[kMaxStar + 1];
      atoms[0] = cn;
      letters[0] = (unsigned short)atpropmap(cn, atomMasks[0]);
      for (int i = 0; i < m; ++i) {
        atoms[i + 1] = arms[i].atom;
        letters[2 * i + 1] = (unsigned short)arms[i].bondLetter;
        letters[2 * i + 2] = (unsigned short)arms[i].atomLetter;
      }
      int len = 2 * m + 1;
      for (int t = 0; t < (directed ? 1 : 2); ++t) {
        if (record) set_bit(atoms, letters, len, modulus, 0, counts, weights, true);
        else add_chain(letters, len, modulus, 0, true);
      }
    };
    if (focus < 0) {
      for (int i = 0; i < n; ++i) {
        S_KIV_AT* a = &c->atom(i);
        if (a->element() == EL_H) {
          ++i;  // the atom after a hydrogen is passed over too
          continue;
        }
        if (centre(a)) star(a);
      }
    } else if (!directed) {
      if (focusAtom->element() != EL_H && centre(focusAtom)) star(focusAtom);
    } else {
      for (int sl = 0; sl < focusAtom->nNbr; ++sl) {
        S_KIV_AT* a = focusAtom->nbr[sl];
        if (a->element() == EL_H) break;
        if (centre(a)) star(a);
      }
    }
  }
  if ((options & FP_BINARY) && weights) norm_atomw();
}

int dist_2D_map(int d) {
  if (d < 4) return d;
  if (d < 8) return d & ~1;
  return d / 3 * 3;
}

int dist_3D_map(double d) {
  if (std::isnan(d) || d >= 100) return 500;
  return int(std::ceil(5 * d));
}

int S_FP_STAT::triplets(ChemicalData* c, float* buffer, double* weights, uint32_t atomFlags) {
  using namespace fpdefinition_cpp;
  if (!c) return 0;
  current = c;
  const int n = c->nAtoms();
  if (n < 3) return 0;
  const bool threeD = (kind & FP_KIND_TRIPLETS_3D) != 0;
  uint8_t* D = nullptr;
  if (!threeD) {
    D = c->D(false, 0, 0);
    if (!D) return 0;
  }
  const unsigned modulus = nbits() > 1 ? unsigned(nbits() - 1) : 0;
  const bool record = buffer || weights || (options & FP_HASHED);
  // The letters of the atoms that may stand in a triplet, 0 for the rest.
  std::vector<unsigned> letter(size_t(n), 0);
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c->atom(i);
    if (atomFlags && !(a.flags & atomFlags)) continue;
    int e = a.element();
    if (e == EL_H || e == kPh4ExVolume) continue;
    if ((options & FP_PH4_POINTS) && (e < kPh4First || e > kPh4Last)) continue;
    letter[size_t(i)] = atpropmap(&a, tripletMask) & 0xffffu;
  }
  auto dist = [&](int i, int j) -> float {
    if (!threeD) return float(D[size_t(i) * size_t(n) + size_t(j)]);
    const S_KIV_AT &p = c->atom(i), &q = c->atom(j);
    double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
  };
  auto usable = [&](float d) { return threeD ? d <= 100 : d >= 2 && d <= 19; };
  // Three shifts of a single-precision step, as the stored keys were made.
  const float shifts[3] = {-0.15f, -0.15f + 0.15f, -0.15f + 0.15f + 0.15f};
  const bool fuzzy = (options & FP_FUZZY_DISTANCES) != 0;
  const int nShift = fuzzy ? 3 : 1;
  int emitted = 0;
  unsigned short L[6];
  S_KIV_AT* atoms[3];
  int xyz[3];
  auto bin = [&](float d, float s) { return threeD ? dist_3D_map(double(d) + double(s)) : dist_2D_map(int(d)); };
  // One visit of the ordered triple A, B, C at the given bins.
  auto visit = [&](int A, int B, int C, int mAB, int mAC, int mBC) {
    tripletOrder(letter[size_t(A)], letter[size_t(B)], letter[size_t(C)], A, B, C, mAB, mAC, mBC, xyz, L);
    for (int i = 0; i < 3; ++i) atoms[i] = &c->atom(xyz[i]);
    if (record) set_bit(atoms, L, 6, modulus, 0, buffer, weights, false);
    else add_chain(L, 6, modulus, 0, false);
    ++emitted;
  };
  // The atoms that may stand in a triplet, in index order: the loops below
  // visit the triples of the whole molecule in the same order, without
  // passing over the others at every step.
  std::vector<int> members;
  members.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    if (letter[size_t(i)]) members.push_back(i);
  const int nm = int(members.size());
  // Hashed bits and counts without atom weights do not depend on the order
  // the fragments come in: each set of three atoms is taken once, for its
  // six ordered visits. Where every visit writes the same order its
  // letters are recorded six times, hashed once. The distances are
  // symmetric, so the visits share them.
  if (record && !weights && !unknownFragments && (options & FP_HASHED)) {
    for (int a = 0; a < nm; ++a) {
      const int A = members[size_t(a)];
      for (int b = a + 1; b < nm; ++b) {
        const int B = members[size_t(b)];
        const float dAB = dist(A, B);
        if (!usable(dAB)) continue;
        for (int k = b + 1; k < nm; ++k) {
          const int C = members[size_t(k)];
          const float dAC = dist(A, C), dBC = dist(B, C);
          if (!usable(dAC) || !usable(dBC)) continue;
          for (int iAC = 0; iAC < nShift; ++iAC)
            for (int iAB = 0; iAB < nShift; ++iAB)
              for (int iBC = 0; iBC < nShift; ++iBC) {
                const int mAB = bin(dAB, fuzzy ? shifts[iAB] : 0), mAC = bin(dAC, fuzzy ? shifts[iAC] : 0),
                          mBC = bin(dBC, fuzzy ? shifts[iBC] : 0);
                if (tripletOrder(letter[size_t(A)], letter[size_t(B)], letter[size_t(C)], A, B, C, mAB, mAC,
                                 mBC, xyz, L)) {
                  set_bit(nullptr, L, 6, modulus, 0, buffer, nullptr, false, 6);
                  emitted += 6;
                  continue;
                }
                // Tied keys of overlapping fields: each visit picks its own
                // first order.
                visit(A, B, C, mAB, mAC, mBC);
                visit(A, C, B, mAC, mAB, mBC);
                visit(B, A, C, mAB, mBC, mAC);
                visit(B, C, A, mBC, mAB, mAC);
                visit(C, A, B, mAC, mBC, mAB);
                visit(C, B, A, mBC, mAC, mAB);
              }
        }
      }
    }
    std::free(D);
    return emitted;
  }
  for (int a = 0; a < nm; ++a) {
    const int A = members[size_t(a)];
    for (int b = 0; b < nm; ++b) {
      const int B = members[size_t(b)];
      if (B == A) continue;
      float dAB = dist(A, B);
      if (!usable(dAB)) continue;
      for (int k = 0; k < nm; ++k) {
        const int C = members[size_t(k)];
        if (C == A || C == B) continue;
        float dAC = dist(A, C), dBC = dist(B, C);
        if (!usable(dAC) || !usable(dBC)) continue;
        for (int iAC = 0; iAC < nShift; ++iAC)
          for (int iAB = 0; iAB < nShift; ++iAB)
            for (int iBC = 0; iBC < nShift; ++iBC)
              visit(A, B, C, bin(dAB, fuzzy ? shifts[iAB] : 0), bin(dAC, fuzzy ? shifts[iAC] : 0),
                    bin(dBC, fuzzy ? shifts[iBC] : 0));
      }
    }
  }
  std::free(D);
  return emitted;
}

void S_FP_STAT::fp(ChemicalData* c, float* counts, double* weights, int focus,
                   uint32_t tripletAtomFlags, uint32_t mode_) {
  const int nb = nbits();
  nFragments = 0;
  mode = mode_;
  if (counts)
    for (int i = 0; i < nb; ++i) counts[i] = 0;
  if (!bits.isNull()) bits.setAll(false);
  const int na = c ? c->nAtoms() : 0;
  if (weights && c) {
    delete[] atomAcc;
    atomAcc = new double[size_t(2 * na + 1)]();
    nAtoms = na;
  }
  if (kind & FP_KIND_CHAINS) {
    chains(c, counts, weights, focus);
    if (counts) {
      if (options & FP_BINARY) {
        for (int i = 0; i < nb; ++i)
          if (counts[i] != 0) counts[i] = 1;
      } else if (!(options & FP_DEPTH_MASKS)) {
        for (int i = 0; i < nb; ++i) counts[i] *= 0.5f;
      }
    }
  }
  if (kind & (FP_KIND_TRIPLETS | FP_KIND_TRIPLETS_3D)) {
    if (counts) {
      if (!tripletCounts) tripletCounts = static_cast<float*>(std::calloc(size_t(nb > 0 ? nb : 1), sizeof(float)));
      for (int i = 0; i < nb; ++i) tripletCounts[i] = 0;
      triplets(c, tripletCounts, weights, tripletAtomFlags);
      if (options & FP_BINARY) {
        for (int i = 0; i < nb; ++i)
          if (counts[i] != 0) counts[i] = 1;
      } else {
        for (int i = 0; i < nb; ++i) {
          tripletCounts[i] /= 6;
          counts[i] += tripletCounts[i];
        }
      }
    } else {
      triplets(c, nullptr, nullptr, tripletAtomFlags);
    }
  }
  if (weights && c && na > 0 && atomAcc) {
    double span = weightMax - weightMin;
    double g = std::fabs(span) > 2.220446049250313e-15 ? 1 / span : 0;
    delete[] atomValue;
    delete[] atomLevel;
    atomValue = new float[size_t(na)]();
    atomLevel = new uint16_t[size_t(na)]();
    for (int k = 0; k < na; ++k) {
      if (mode & FP_MODE_RAW_WEIGHTS) {
        // No fragment recorded: no share to scale.
        atomLevel[k] = nFragments ? uint16_t(int(atomAcc[k] / nFragments * 65532 + 1)) : 0;
        continue;
      }
      atomValue[k] = float(atomAcc[k] * 0.5);
      double v = atomAcc[k];
      if (v < weightMin) v = weightMin;
      if (v > weightMax) v = weightMax;
      atomAcc[k] = v;
      atomLevel[k] = uint16_t(int((v - weightMin) * g * 65532 + 1));
    }
  }
  current = nullptr;
}
