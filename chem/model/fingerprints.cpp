// Path fingerprints: the division of the bits into path, branch and count
// regions, the depth-first enumeration of linear paths (both directions,
// ring closures flagged), the branching atoms, the ring and bond counts,
// one fingerprint per query-list combination and the branch counts of all
// atoms. The enumeration uses fixed local arrays (no recursion) and one
// table of path codes per call.
#include "chem/model/fingerprints.h"

#include <cstdlib>  // for qsort
#include <cstring>  // for memset
#include <memory>   // for unique_ptr
#include <vector>

const int lv_w[8] = {1, 2, 4, 8, 16, 32, 16, 16};

namespace fingerprints_cpp {

const int kMaxLen = 8;       // atoms in the longest path
const int kMaxBranch = 10;   // neighbours of a branching atom in count mode
const int kSmallBits = 256;  // below this every bit is a path bit

// Where each region lies for one size and length range.
struct Layout {
  int avail = 0;        // path bits 0 .. avail - 1
  int reserve = 0;      // branch bits; 0: no branch or count bits
  int branchStart = 0;  // first branch bit
  int countStart = 0;   // first of the 64 count bits
  int offset[kMaxLen + 1] = {};
  int size[kMaxLen + 1] = {};
};

void layout(int nbits, int minLen, int maxLen, Layout& out) {
  if (nbits < kSmallBits) {
    out.avail = nbits;
  } else {
    out.reserve = nbits / 8;
    out.avail = nbits - 64 - out.reserve;
    out.branchStart = out.avail / 32 * 32;
    out.countStart = (out.reserve / 32 + out.avail / 32) * 32;
  }
  int w = 0;
  for (int len = minLen; len <= maxLen; ++len) w += lv_w[len - 1];
  if (w == 0) return;
  double per = double(out.avail) / w;
  int at = 0;
  for (int len = minLen; len <= maxLen; ++len) {
    int s = int(lv_w[len - 1] * per);
    if (s > 0 && s % 2 == 0) --s;
    // The last block takes the rest but for the top path bit.
    if (len == maxLen) s = out.avail - 1 - at;
    out.offset[len] = at;
    out.size[len] = s < 0 ? 0 : s;
    at += out.size[len];
  }
}

// Elements that never enter a path: unknown, hydrogen, "*", the query
// classes and pseudo-elements.
bool admittedElement(int e) {
  return e != 0 && e != EL_H && e != EL_ANY && !(e >= EL_G1 && e <= EL_M2) && e != EL_HALOGEN &&
         e != EL_ALIPHATIC && e != EL_AROMATIC && e < EL_HETERO;
}

// Whether an atom may be a path member, branching atom or branch
// neighbour. A list atom needs the lists in use and a current entry of an
// admitted element (hydrogen allowed).
bool admitted(const S_KIV_AT* a, const ChemicalData* c, bool useLists) {
  if (!admittedElement(a->element()) || a->common.negate) return false;
  if (!(a->flags & AT_IS_LIST)) return true;
  if (!useLists || a->alsIndex == 0 || !c->atomLists || a->alsIndex > c->atomLists->count)
    return false;
  const S_ALS& l = (*c->atomLists)[a->alsIndex - 1];
  if (l.linum >= l.count) return false;
  int e = l.items[l.linum].element;
  return e == EL_H || admittedElement(e);
}

bool inFirstFragment(const S_KIV_AT* a) { return a->frag == 0 || a->frag == 1; }

// What one pass of fingerprints_range works with.
struct Pass {
  AtomMapFn atomCode;
  BondMapFn bondCode;
  ChemicalData* c;
  uint32_t* bits;
  int32_t* counters;
  int cap;
  bool useLists;
  unsigned multiplier;
  int minLen, maxLen;
  int nbits;
  Layout lay;
  // The path codes of this pass, one entry per atom and path length (see
  // pathCode); null: every code is asked of the map.
  uint16_t* codes;
  uintptr_t firstAtom;
  int nAtoms;
};

// A code entry: known, what the map did to the ok flag, and the code.
enum : uint16_t { kCodeKnown = 0x8000, kOkWritten = 0x4000, kOkTrue = 0x2000 };

// The code of a path atom at a path length, as the map gives it. Within
// a pass a map depends on the atom and the length alone (the list entries
// stay), so each is asked once, twice over with the ok flag preset both
// ways to learn whether it writes the flag and what; a path asks for the
// code of every member at every length, many times over.
uint8_t pathCode(const Pass& p, S_KIV_AT* a, int len, bool* ok) {
  uintptr_t at = reinterpret_cast<uintptr_t>(a) - p.firstAtom;
  if (!p.codes || at % sizeof(S_KIV_AT) || at / sizeof(S_KIV_AT) >= uintptr_t(p.nAtoms))
    return p.atomCode(a, len, p.c, p.useLists, ok);
  uint16_t& e = p.codes[at / sizeof(S_KIV_AT) * (kMaxLen + 1) + size_t(len)];
  if (!(e & kCodeKnown)) {
    bool preTrue = true, preFalse = false;
    e = uint16_t(kCodeKnown | p.atomCode(a, len, p.c, p.useLists, &preTrue));
    p.atomCode(a, len, p.c, p.useLists, &preFalse);
    if (preTrue == preFalse) e |= uint16_t(kOkWritten | (preTrue ? kOkTrue : 0));
  }
  if (e & kOkWritten) *ok = (e & kOkTrue) != 0;
  return uint8_t(e & 255);
}

void record(const Pass& p, int b) {
  if (p.bits) p.bits[b >> 5] |= 1u << (b & 31);
  if (p.counters && (p.cap == -1 || p.counters[b] < p.cap)) ++p.counters[b];
}

// Sets count bits from..from + min(count, most) - 1 of the count region.
void setRun(const Pass& p, int from, int count, int most) {
  if (count > most) count = most;
  for (int i = 0; i < count; ++i) {
    int b = p.lay.countStart + from + i;
    p.bits[b >> 5] |= 1u << (b & 31);
  }
}

// The current path: its atoms, the type and slot flags of the bond after
// each atom, and the ok flags of its positions.
struct Path {
  S_KIV_AT* atoms[kMaxLen];
  int type[kMaxLen];
  int flags[kMaxLen];
  bool ok[kMaxLen];
};

// Codes the path of len atoms as 2 len bytes and records it when one of
// its positions says it is worth recording.
void recordPath(const Pass& p, Path& path, int len, bool closed) {
  uint8_t code[2 * kMaxLen];
  for (int i = 0; i < len; ++i) {
    code[2 * i] = pathCode(p, path.atoms[i], len, &path.ok[i]);
    code[2 * i + 1] = i + 1 < len ? p.bondCode(len, path.type[i], closed, path.flags[i]) : 0;
  }
  for (int i = 0; i < len; ++i)
    if (path.ok[i]) {
      unsigned h = str_n_hash_sym(code, 2 * len, unsigned(p.lay.size[len]), p.multiplier);
      record(p, p.lay.offset[len] + int(h));
      return;
    }
}

// Every path starting at a0, depth first in neighbour order. slot[k] is
// the next neighbour slot of atoms[k - 1] to try for position k. A path
// back to a0 closes a ring: it is recorded with the closure flag and not
// extended.
void pathsFrom(const Pass& p, S_KIV_AT* a0) {
  Path path;
  int slot[kMaxLen];
  for (bool& f : path.ok) f = true;
  path.atoms[0] = a0;
  if (p.minLen <= 1) recordPath(p, path, 1, false);
  if (p.maxLen < 2) return;
  int k = 1;
  slot[1] = 0;
  while (k >= 1) {
    S_KIV_AT* last = path.atoms[k - 1];
    int s = slot[k];
    bool deeper = false;
    while (s < last->nNbr) {
      S_KIV_AT* next = last->nbr[s];
      int type = last->nbrType(s), flags = last->nbrFlags(s);
      ++s;
      if (type >= 5 || next == last || (k >= 2 && next == path.atoms[k - 2]) ||
          !admitted(next, p.c, p.useLists))
        continue;
      path.atoms[k] = next;
      path.type[k - 1] = type;
      path.flags[k - 1] = flags;
      int len = k + 1;
      if (next == a0) {
        if (len >= p.minLen) recordPath(p, path, len, true);
        continue;
      }
      if (len >= p.minLen) recordPath(p, path, len, false);
      if (len < p.maxLen) {
        slot[k] = s;
        slot[++k] = 0;
        deeper = true;
        break;
      }
    }
    if (!deeper) --k;
  }
}

// The branching atom in bit mode: its code with the chirality label, the
// count and code sum of its heavy neighbours, hashed over signed bytes.
void branchBit(const Pass& p, S_KIV_AT* a) {
  uint8_t c0 = p.atomCode(a, 1, p.c, p.useLists, nullptr);
  uint32_t label = a->flags & (AT_CHIR_S | AT_CHIR_R);
  if (label == AT_CHIR_S) c0 |= 0x20;
  else if (label == AT_CHIR_R) c0 |= 0x40;
  uint16_t n = 0, sum = 0;
  for (int s = 0; s < a->nNbr; ++s) {
    S_KIV_AT* b = a->nbr[s];
    if (b->element() == EL_H) continue;
    if (!admitted(b, p.c, p.useLists) || a->nbrType(s) == BT_ANY) return;
    ++n;
    sum = uint16_t(sum + p.atomCode(b, 1, p.c, p.useLists, nullptr));
  }
  if (n == 0 || sum == 0 || p.atomCode == atom_sss_map) return;
  const uint8_t bytes[5] = {c0, uint8_t(sum & 255), uint8_t(sum >> 8), uint8_t(n & 255),
                            uint8_t(n >> 8)};
  unsigned mod = unsigned(p.lay.reserve - 1);
  uint32_t h = 0;
  for (uint8_t b : bytes) h = uint32_t(h * p.multiplier + uint32_t(int32_t(int8_t(b)))) % mod;
  int bit = p.lay.branchStart + int(h);
  p.bits[bit >> 5] |= 1u << (bit & 31);
}

// The branching atom in count mode: its code, then code and bond type of
// up to ten heavy neighbours in sorted order.
void branchCount(const Pass& p, S_KIV_AT* a) {
  S_NEI_KEY keys[kMaxBranch];
  int m = 0;
  for (int s = 0; s < a->nNbr && m < kMaxBranch; ++s) {
    S_KIV_AT* b = a->nbr[s];
    if (b->element() == EL_H) continue;
    bool ok = true;
    int code = p.atomCode(b, 0, p.c, p.useLists, &ok);
    if (!ok) return;
    keys[m].atom = b;
    keys[m].bondType = keys[m].bondType2 = a->nbrType(s);
    keys[m].code = code;
    ++m;
  }
  std::qsort(keys, size_t(m), sizeof keys[0], cmp_nei_key);
  bool ok = true;
  uint8_t bytes[1 + 2 * kMaxBranch];
  bytes[0] = p.atomCode(a, 1, p.c, p.useLists, &ok);
  if (!ok) return;
  for (int i = 0; i < m; ++i) {
    bytes[1 + 2 * i] = uint8_t(keys[i].code);
    bytes[2 + 2 * i] = uint8_t(keys[i].bondType);
  }
  unsigned h = str_n_hash_sym(bytes, 1 + 2 * m, unsigned(p.lay.reserve - 1), p.multiplier);
  ++p.counters[p.lay.avail + int(h)];
}

void branches(const Pass& p) {
  ChemicalData* c = p.c;
  for (int i = 0; i < c->nAtoms(); ++i) {
    S_KIV_AT* a = &c->atom(i);
    if (!inFirstFragment(a) || a->nNbr - a->nHNbr < 3 || !admitted(a, c, p.useLists)) continue;
    if (p.counters) branchCount(p, a);
    else if (p.bits) branchBit(p, a);
  }
}

// Runs of bits for the ring counts and the aromatic, double and triple
// bonds of the first fragment; the ring counts also into counters.
void counts(const Pass& p) {
  const ChemicalData* c = p.c;
  if (p.bits) {
    setRun(p, 0, c->nAroRings5, 4);
    setRun(p, 4, c->nAroRings6, 8);
    setRun(p, 12, c->nAroRingsOther, 4);
    setRun(p, 16, c->nRings5, 4);
    setRun(p, 20, c->nRings6, 8);
    setRun(p, 28, c->nRingsOther, 4);
    uint32_t aroMask = p.atomCode == atom_sss_map ? BO_AROMATIC : BO_AROMATIC | BO_STEREO_EITHER;
    int aro = 0, dbl = 0, tri = 0;
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& b = c->bond(k);
      if (b.atomA >= c->nAtoms() || !inFirstFragment(&c->atom(b.atomA))) continue;
      if (b.flags & aroMask) ++aro;
      else if (b.type == BT_DOUBLE) ++dbl;
      else if (b.type == BT_TRIPLE) ++tri;
    }
    setRun(p, 32, aro, 16);
    setRun(p, 48, dbl, 8);
    setRun(p, 56, tri, 8);
  }
  if (p.counters) {
    int32_t* r = p.counters + p.nbits - 22;
    r[0] = c->nAroRings5;
    r[1] = c->nAroRings6;
    r[2] = c->nAroRingsOther;
    r[3] = c->nRings5;
    r[4] = c->nRings6;
    r[5] = c->nRingsOther;
  }
}

}  // namespace fingerprints_cpp

void fingerprints_range(unsigned options, AtomMapFn atomCode, BondMapFn bondCode, ChemicalData* c,
                        int32_t* bits, int minLen, int maxLen, int nbits, bool useLists,
                        int32_t* counters, int cap) {
  using namespace fingerprints_cpp;
  if (nbits <= 0) return;
  if (minLen < 1) minLen = 1;
  if (maxLen > kMaxLen) maxLen = kMaxLen;
  if (bits) std::memset(bits, 0, size_t(nbits / 8));
  if (counters) std::memset(counters, 0, sizeof(int32_t) * size_t(nbits));
  if (!c || !c->atoms) return;
  Pass p;
  p.atomCode = atomCode;
  p.bondCode = bondCode;
  p.c = c;
  p.bits = reinterpret_cast<uint32_t*>(bits);
  p.counters = counters;
  p.cap = cap;
  p.useLists = useLists;
  p.multiplier = counters ? 37 : 128;
  p.minLen = minLen;
  p.maxLen = maxLen;
  p.nbits = nbits;
  layout(nbits, minLen, maxLen, p.lay);
  p.codes = nullptr;
  p.firstAtom = 0;
  p.nAtoms = c->nAtoms();
  if (minLen <= maxLen) {
    std::vector<uint16_t> codes(size_t(p.nAtoms) * (kMaxLen + 1));
    if (p.nAtoms > 0) {
      p.codes = codes.data();
      p.firstAtom = reinterpret_cast<uintptr_t>(&c->atom(0));
    }
    bool allFragments = (options & FP_ALL_FRAGMENTS) != 0;
    for (int i = 0; i < c->nAtoms(); ++i) {
      S_KIV_AT* a = &c->atom(i);
      if ((allFragments || inFirstFragment(a)) && admitted(a, c, useLists)) pathsFrom(p, a);
    }
    p.codes = nullptr;
  }
  if (p.lay.reserve > 0) {
    branches(p);
    counts(p);
  }
}

int all_fingerprints(unsigned options, AtomMapFn atomCode, BondMapFn bondCode, ChemicalData* c,
                     int32_t* bits, int minLen, int maxLen, int nbits) {
  if (!c) return 0;
  c->init_linum();
  int n = 0;
  do {
    fingerprints_range(options, atomCode, bondCode, c, bits, minLen, maxLen, nbits, true, nullptr,
                       -1);
    if (bits) bits += nbits / 32;
    ++n;
  } while (c->get_next_combination());
  return n;
}

void fingerprints_non_linear(AtomMapFn atomCode, BondMapFn, ChemicalData* c, int32_t*, int n,
                             int minDegree, int32_t* counters) {
  using fingerprints_cpp::kMaxBranch;
  if (!counters || n <= 0) return;
  std::memset(counters, 0, sizeof(int32_t) * size_t(n));
  if (!c || !c->atoms) return;
  for (int i = 0; i < c->nAtoms(); ++i) {
    S_KIV_AT* a = &c->atom(i);
    if (a->nNbr < minDegree || a->element() == EL_H) continue;
    S_NEI_KEY keys[kMaxBranch];
    int m = 0;
    for (int s = 0; s < a->nNbr && m < kMaxBranch; ++s) {
      S_KIV_AT* b = a->nbr[s];
      if (b->element() == EL_H) continue;
      keys[m].atom = b;
      keys[m].bondType = keys[m].bondType2 = a->nbrType(s);
      keys[m].code = atomCode(b, 1, c, false, nullptr);
      ++m;
    }
    std::qsort(keys, size_t(m), sizeof keys[0], cmp_nei_key);
    uint8_t bytes[1 + 2 * kMaxBranch];
    bytes[0] = atomCode(a, 1, c, false, nullptr);
    for (int k = 0; k < m; ++k) {
      bytes[1 + 2 * k] = uint8_t(keys[k].code);
      bytes[2 + 2 * k] = uint8_t(keys[k].bondType);
    }
    ++counters[str_n_hash_sym(bytes, 1 + 2 * m, unsigned(n - 1), 37)];
  }
}

KivBitSet ChemicalData::get_fp(unsigned options, AtomMapFn atomCode, BondMapFn bondCode,
                               int maxLen, int nbits) {
  if (nbits <= 0) return KivBitSet(0);
  const int kLocalWords = 64;  // the usual sizes, up to 2048 bits, stay on the stack
  int words = BitSetDSO::wordsFor(nbits);
  int32_t local[kLocalWords];
  std::unique_ptr<int32_t[]> heap;
  int32_t* w = local;
  if (words > kLocalWords) w = (heap = std::unique_ptr<int32_t[]>(new int32_t[size_t(words)])).get();
  std::memset(w, 0, sizeof(int32_t) * size_t(words));
  fingerprints_range(options, atomCode, bondCode, this, w, 1, maxLen, nbits, false, nullptr, -1);
  return KivBitSet(nbits, words, reinterpret_cast<const uint32_t*>(w));
}
