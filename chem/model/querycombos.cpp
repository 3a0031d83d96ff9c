// Query preparation: the odometer over atom-list entries, the removal of
// query attributes and the query test, the screening codes in seq, the
// atom environment words, the neighbour sort orders, the default comparison
// bits and the two graph-potential descriptors.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "learn/data/matrixroutines.h"
#include "chem/model/atomcodes.h"
#include "chem/smiles/matcher.h"

namespace querycombos_cpp {

int nonZeroEntries(const S_ALS& l) {
  int n = 0;
  for (int i = 0; i < l.count; ++i)
    if (l.items[i].element != 0) ++n;
  return n;
}

// One step of a list's cursor, over entries without an element.
void advance(S_ALS& l) {
  ++l.linum;
  while (l.linum < l.count && l.items[l.linum].element == 0) ++l.linum;
}


// Atoms that take part in environment words.
bool admitted(const S_KIV_AT* a) {
  int e = a->element();
  if (e == 0 || e == EL_H || e == EL_ANY || (e >= EL_G1 && e <= EL_M2) || e == EL_HALOGEN ||
      e == EL_ALIPHATIC || e == EL_AROMATIC || e >= EL_HETERO)
    return false;
  return !(a->flags & AT_IS_LIST) && !a->common.negate;
}

// str_n_hash_sym(bytes, N, 31, 37) with its constants known here. Every
// fold starts at 0 and each step's value is below 31, so a step is read
// from a table of all 31 x 256 of them: the three steps of a path word
// wait on loads rather than on chains of multiplications (every atom of
// every screened row is hashed).
struct HashSteps {
  uint8_t next[31][256];
  HashSteps() {
    for (uint32_t h = 0; h < 31; ++h)
      for (uint32_t b = 0; b < 256; ++b) next[h][b] = uint8_t((37u * h + b) % 31u);
  }
};
const HashSteps kHashSteps;

inline uint32_t hashStep(uint32_t h, uint8_t byte) { return kHashSteps.next[h][byte]; }

template <int N>
unsigned environmentHash(const uint8_t (&bytes)[N]) {
  uint32_t h = 0;
  for (int i = 0; i < N; ++i) h = hashStep(h, bytes[i]);
  return h;
}

const unsigned kIgnoreOrders = 0x6000;
const unsigned kSkipFlaggedSlots = 0x100000;

// A neighbour slot usable in a word: its bond type (1 when orders are
// ignored) or -1 when the slot is skipped.
int slotType(unsigned options, const S_KIV_AT* a, int k) {
  int t = a->nbrType(k);
  if ((options & kSkipFlaggedSlots) && (a->nbrFlags(k) & 4)) return -1;
  if (t > 4) return -1;
  return options & kIgnoreOrders ? 1 : t;
}

}  // namespace querycombos_cpp

// ---- list positions ----

int ChemicalData::num_keys() const {
  if (!atomLists) return 1;
  // Saturated: callers size one fingerprint per combination, and a wrapped
  // product would make that room too small.
  int64_t n = 1;
  for (int l = 0; l < atomLists->count; ++l) {
    n *= querycombos_cpp::nonZeroEntries((*atomLists)[l]);
    if (n > INT32_MAX) n = INT32_MAX;
  }
  return int(n);
}

void ChemicalData::init_linum() {
  int n = nAtoms();
  for (int i = 0; i < n; ++i) atom(i).alsIndex = 0;
  if (!atomLists) return;
  for (int l = 0; l < atomLists->count; ++l) {
    S_ALS& list = (*atomLists)[l];
    list.linum = 0;
    if (list.atom >= 1 && list.atom <= n && atom(list.atom - 1).alsIndex == 0)
      atom(list.atom - 1).alsIndex = uint16_t(l + 1);
  }
}

bool ChemicalData::get_next_combination() {
  using namespace querycombos_cpp;
  if (!atomLists || atomLists->count == 0) return false;
  int last = atomLists->count - 1;
  advance((*atomLists)[0]);
  for (int k = 0;; ++k) {
    S_ALS& l = (*atomLists)[k];
    if (l.count > 0 && l.linum < nonZeroEntries(l)) return true;
    if (k == last) return false;
    l.linum = 0;
    advance((*atomLists)[k + 1]);
  }
}

int S_ALS::mainAtom() const {
  for (int i = 0; i < count; ++i)
    if (items[i].element >= 1 && items[i].element <= 103) return items[i].element;
  return EL_C;
}

// ---- query attributes ----

void ChemicalData::clearSearchAttr() {
  init_linum();
  flags &= ~CH_SEARCH_ATTRS;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    ChemicalData::clearQuery(a.common);
    if (!(a.flags & AT_IS_LIST) && a.alsIndex == 0) continue;
    // A list atom without its list falls back as an empty list does.
    S_ALS empty;
    const S_ALS& l = a.alsIndex ? (*atomLists)[a.alsIndex - 1] : empty;
    a.common.element = int16_t(l.mainAtom());
    a.common.charge = 0;
    a.flags &= ~AT_IS_LIST;
  }
  delete atomLists;
  atomLists = nullptr;
  init_linum();
}

bool ChemicalData::hasSearchFields() const {
  if (atomLists && atomLists->count > 0) return true;
  for (int i = 0; i < nAtoms(); ++i) {
    const S_KIV_AT_COMMON& q = atom(i).common;
    if (q.subst || q.hCount || q.valence || q.ringCount || q.ringSize || q.ringQuery ||
        q.hybQuery || q.rgroupNum || q.noH || q.carbonOnly)
      return true;
  }
  return false;
}

void ChemicalData::storeAtomMapping(int depth) {
  for (int i = 0; i < nAtoms(); ++i)
    atom(i).seq = atom_sss_map(&atom(i), depth, this, false, nullptr);
}

mt_data_t* ChemicalData::init_mt_data(unsigned options) {
  // A cached state is only good for the structure it was built from: an
  // edit that adds, removes or rebonds atoms (or moves the arrays) gives
  // another shape, and the state is built again.
  int n = nAtoms();
  // A search that edits nothing holds the state pinned (the sub-queries of
  // a count ask for it again at every atom).
  if (mtData && mtData->pinned && mtData->size == n) return mtData;
  uint64_t shape = mt_shape(this);
  if (mtData && mtData->size == n && mtData->shape == shape) return mtData;
  uint64_t keyPass = 0, passKey = 0;
  if (mtData) {
    keyPass = mtData->keyPass;
    passKey = mtData->passKey;
    free_mt_data(mtData);
    delete mtData;
    mtData = nullptr;
  }
  mt_data_t* m = new mt_data_t;
  m->keyPass = keyPass;
  m->passKey = passKey;
  m->shape = shape;
  if (n == 0) return mtData = m;  // nothing to match: a state without arrays
  if (!alloc_mt_data(m, n)) {
    delete m;
    return nullptr;
  }
  fill_mt_data(m, this, options);
  return mtData = m;
}

// ---- environment words ----

namespace querycombos_cpp {

// The word of atom a, with code(x) giving atom_sss_map(x, 0, ...) and
// admits(x) admitted(x): computed on the spot for one atom, read from
// tables made once when every atom of a chemical is coded.
template <class Code, class Admits>
int32_t environmentWord(unsigned options, ChemicalData* c, S_KIV_AT* a, int depth, bool full, const Code& code,
                        const Admits& admits) {
  if (a->nNbr == 0 || !a->nbr || !admits(a)) return 0;
  uint32_t word = 0;
  uint8_t own = code(a);
  for (int k = 0; k < a->nNbr && a->nbr[k]; ++k) {
    S_KIV_AT* p = a->nbr[k];
    int t1 = slotType(options, a, k);
    if (t1 < 0 || !admits(p)) continue;
    int f1 = a->nbrFlags(k);
    uint8_t b1 = bond_sss_map(0, t1, false, f1);
    uint8_t pc = code(p);
    // The hash folds byte by byte: the words {own, b1, pc, 0} and
    // {own, b1, pc, b2, qc, 0} share the fold of their first three bytes.
    const uint32_t head = hashStep(hashStep(hashStep(0, own), b1), pc);
    if (full) {
      word |= 1u << hashStep(head, 0);
    } else {
      const uint8_t shell[4] = {atom_sss_map(a, 1, c, false, nullptr), uint8_t(t1), 0, 0};
      word |= 1u << environmentHash(shell);
    }
    if (depth <= 2 || !p->nbr) continue;
    for (int j = 0; j < p->nNbr && p->nbr[j]; ++j) {
      S_KIV_AT* q = p->nbr[j];
      if (q == a || q == p) continue;
      int t2 = slotType(options, p, j);
      if (t2 < 0 || !admits(q)) continue;
      word |= 1u << hashStep(hashStep(hashStep(head, bond_sss_map(0, t2, false, p->nbrFlags(j))), code(q)), 0);
    }
  }
  return int32_t(word);
}

}  // namespace querycombos_cpp

void atom_fingerprint(unsigned options, ChemicalData* c, int index, int32_t* out, int depth,
                      bool full) {
  using namespace querycombos_cpp;
  auto code = [c](S_KIV_AT* x) { return atom_sss_map(x, 0, c, false, nullptr); };
  auto admits = [](const S_KIV_AT* x) { return admitted(x); };
  *out = environmentWord(options, c, &c->atom(index), depth, full, code, admits);
}

void atom_fingerprints(unsigned options, ChemicalData* c, int32_t* out, int depth, bool full) {
  using namespace querycombos_cpp;
  const int n = c->nAtoms();
  if (n <= 0) return;
  // Each atom is met again as a neighbour and as a neighbour's neighbour:
  // its code and admission are taken once. A neighbour outside the atom
  // block (none after the connectivity is computed) is coded on the spot.
  // Kept from row to row: a search codes every row it screens.
  static thread_local std::vector<uint8_t> codes, admits;
  codes.resize(static_cast<size_t>(n));
  admits.resize(static_cast<size_t>(n));
  const S_KIV_AT* block = &c->atom(0);
  for (int i = 0; i < n; ++i) {
    S_KIV_AT* a = &c->atom(i);
    codes[size_t(i)] = atom_sss_map(a, 0, c, false, nullptr);
    admits[size_t(i)] = admitted(a) ? 1 : 0;
  }
  auto slot = [block, n](const S_KIV_AT* x) {
    const ptrdiff_t k = x - block;
    return k >= 0 && k < n ? k : ptrdiff_t(-1);
  };
  auto code = [&](S_KIV_AT* x) {
    const ptrdiff_t k = slot(x);
    return k >= 0 ? codes[size_t(k)] : atom_sss_map(x, 0, c, false, nullptr);
  };
  auto admit = [&](const S_KIV_AT* x) {
    const ptrdiff_t k = slot(x);
    return k >= 0 ? admits[size_t(k)] != 0 : admitted(x);
  };
  for (int i = 0; i < n; ++i) out[i] = environmentWord(options, c, &c->atom(i), depth, full, code, admit);
}

int cmp_nei_key(const void* left, const void* right) {
  const S_NEI_KEY* l = static_cast<const S_NEI_KEY*>(left);
  const S_NEI_KEY* r = static_cast<const S_NEI_KEY*>(right);
  if (l->atom->element() != r->atom->element()) return r->atom->element() - l->atom->element();
  if (l->bondType != r->bondType) return r->bondType - l->bondType;
  if (l->code != r->code) return r->code - l->code;
  return r->bondType2 - l->bondType2;
}

int cmp_nei_cd(const void* left, const void* right) {
  const S_NEI_CD* l = static_cast<const S_NEI_CD*>(left);
  const S_NEI_CD* r = static_cast<const S_NEI_CD*>(right);
  if (l->atom->element() != r->atom->element()) return r->atom->element() - l->atom->element();
  return r->code - l->code;
}

// ---- small helpers ----

int S_KIV_AT::minRngSize() const {
  int best = 0;
  for (int k = 0; k < 4 && ringSize(k); ++k)
    if (best == 0 || ringSize(k) < best) best = ringSize(k);
  return best;
}

bool check_pat_nbo(const S_KIV_AT* a) { return a->nNbr == 2; }

// The structure keys are matched against patterns supplied by the caller;
// nothing is compiled ahead.
int compileStructKeys() { return 0; }

void ChemicalData::set_default_iso_mask(int mask) {
  const uint32_t exact = 1u << 13, loose = 1u << 16;
  const uint32_t bits = exact | (exact << 1) | (exact << 2) | loose;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.flags &= ~bits;
    bool ring = a.ringSizes != 0;
    a.flags |= ((mask & 2) && !ring) || ((mask & 4) && ring) ? exact : loose;
  }
  for (int i = 0; i < nBonds(); ++i) {
    S_BO& b = bond(i);
    b.flags &= ~bits;
    b.flags |= (mask & 1) && b.inRing == 0 ? exact : loose;
  }
}

// ---- graph potentials ----

void ChemicalData::graphPotentials(Array<int>& out) {
  int n = nAtoms();
  if (n == 0) return;
  double** m = kiv_allocMtmp(n, n);
  if (!m) return;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) m[i][k] = 0;
  std::vector<double> d(n), x(n);
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = atom(i);
    m[i][i] = a.nNbr + 1 + a.element() / 10.0 + a.hyb / 100.0;
    d[i] = a.nNbr;
  }
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.atomA >= n || b.atomB >= n) continue;
    m[b.atomA][b.atomB] = m[b.atomB][b.atomA] = b.flags ? -4.0 : -double(b.type);
  }
  // A singular system has no potentials: nothing is appended.
  if (inverseM(m, nullptr, n)) {
    mulMVec(m, d.data(), x.data(), n, n);
    for (int i = 0; i < n; ++i) out.append(int(10000 * x[i]));
  }
  kiv_freeMtmp(m);
}

void ChemicalData::graphPotentialsBonds(Array<double>& out) {
  int nb = nBonds();
  if (nb == 0) return;
  uint8_t* line = L();
  double** m = line ? kiv_allocMtmp(nb, nb) : nullptr;
  if (!m) {
    free(line);
    return;
  }
  std::vector<double> d(nb, 0), x(nb);
  for (int i = 0; i < nb; ++i) {
    const S_BO& b = bond(i);
    int n = nAtoms();
    double r1 = b.atomA < n ? atom(b.atomA).cipRank : 0;
    double r2 = b.atomB < n ? atom(b.atomB).cipRank : 0;
    for (int k = 0; k < nb; ++k) m[i][k] = 0;
    m[i][i] = b.type + (r1 > r2 ? r1 : r2) / 10 + (r1 < r2 ? r1 : r2) / 100;
  }
  for (int i = 0; i < nb; ++i)
    for (int k = 0; k < nb; ++k)
      if (k != i && line[size_t(i) * nb + k]) {
        m[i][k] = -1;
        d[i] += 1;
      }
  if (inverseM(m, nullptr, nb)) {
    mulMVec(m, d.data(), x.data(), nb, nb);
    for (int i = 0; i < nb; ++i) out.append(x[i]);
  }
  kiv_freeMtmp(m);
  free(line);
}

// The query fields an atom or entry loses with its query.
void ChemicalData::clearQuery(S_KIV_AT_COMMON& q) {
  q.connect = 0;
  q.valence = 0;
  q.subst = 0;
  q.hCount = 0;
  q.ringCount = 0;
  q.ringSize = 0;
  q.ringQuery = 0;
  q.hybQuery = 0;
  q.aroQuery = 0;
  q.op = 0;
  q.negate = 0;
  q.spare11 = 0;
  q.rgroupNum = 0;
}
