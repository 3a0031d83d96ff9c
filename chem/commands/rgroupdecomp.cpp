// R-group decomposition: compounds cut into a scaffold with R-group labels
// and the substituents at its R positions, one list per R number. The
// scaffold is matched twice: first normalised (labels folded into R
// points, every other atom with its drawn degree) to find and count it
// and to see which R positions are empty, then with its labels as atoms
// bonded by chain bonds only, whose matched bonds are cut. An empty R
// position gets explicit hydrogens first, so that it yields a hydrogen
// piece rather than no match.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "chem/model/chemdata.h"
#include "chem/shell/saltnorm.h"
#include "chem/smiles/matcher.h"  // fnsbuu

namespace rgroupdecomp_cpp {

const int kSingleList = 16;
const unsigned kMatchMark = AT_MARKED;  // 2, on atoms and bonds
const uint32_t kKeepFlag = 0x100;       // piece atoms kept; atoms that need hydrogens
const uint32_t kEligible = 0x20;        // target atoms the match may take
const uint32_t kBit20 = 1u << 20;

bool isLabel(int e) { return e >= EL_R1 && e <= EL_R19; }
int rNumber(const S_KIV_AT& a) { return isLabel(a.element()) ? a.element() - EL_RGROUP : a.common.rgroupNum; }

// An atom whose degree is fixed as drawn in the match.
bool isPlain(const S_KIV_AT& a) {
  const int e = a.element();
  if (rNumber(a) || e >= EL_RGROUP || e == 0 || e == EL_ANY || e == EL_ALIPHATIC || e == EL_AROMATIC) return false;
  return !(a.flags & (AT_APO | 0x80u | kBit20));
}

void clearAtomFlags(ChemicalData* c, uint32_t bits) {
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~bits;
}
void clearBondFlags(ChemicalData* c, uint32_t bits) {
  for (int b = 0; b < c->nBonds(); b++) c->bond(b).flags &= ~bits;
}

int nbrCount(const ChemicalData* c, int i) {
  int n = 0;
  for (int b = 0; b < c->nBonds(); b++) n += (c->bond(b).atomA == i || c->bond(b).atomB == i) ? 1 : 0;
  return n;
}

int match(ChemicalData* target, ChemicalData* query, unsigned options) {
  return fnsbuu(options | 2, kMatchMark, target, query, nullptr, nullptr, false, nullptr, nullptr, false, -1, -1,
                nullptr, -1);
}

// The ring lists as atom indices.
std::vector<std::vector<int>> ringAtoms(const ChemicalData* c) {
  std::vector<std::vector<int>> out;
  for (int r = 0; r < c->rings.size(); r++) {
    std::vector<int> ring;
    for (int k = 0; k < c->rings[r].size(); k++) ring.push_back(c->rings[r][k]);
    out.push_back(ring);
  }
  return out;
}

// The scaffold prepared once per call: S normalised for finding, Q with
// its labels for cutting.
struct Prepared {
  Chemical s, q;
  int maxR = 0;
  std::vector<bool> present;  // by R number - 1
};

bool prepare(ChemicalData* scaffold, bool single, Prepared& p) {
  p.s = Chemical(new ChemicalData(*scaffold));
  ChemicalData* s = p.s.data();
  s->processChemical_new(true);
  for (int i = 0; i < s->nAtoms(); i++) s->atom(i).text = KivString();
  for (int i = 0; i < s->nAtoms(); i++) {
    int r = rNumber(s->atom(i));
    if (r <= 0) continue;
    if (r > p.maxR) p.maxR = r;
    if (int(p.present.size()) < r) p.present.resize(size_t(r), false);
    p.present[size_t(r - 1)] = true;
  }
  if (p.maxR == 0) return false;
  GVector<NumVector<int>> floating;
  s->findRegisomerRings(floating);
  clearAtomFlags(s, 0x80u);
  // Regio ring atoms carry their R numbers as text through the
  // normalisation, which renumbers S when it removes labels.
  std::vector<std::vector<int>> rings = ringAtoms(s);
  for (int k = 0; k < floating.size() && k < int(rings.size()); k++) {
    if (floating[k].size() == 0) continue;
    std::string text;
    for (int j = 0; j < floating[k].size(); j++) text += (j ? "," : "") + std::to_string(floating[k][j]);
    for (int a : rings[size_t(k)])
      if (a < s->nAtoms() && nbrCount(s, a) == 2) s->atom(a).text = KivString(text.c_str());
  }
  p.q = Chemical(new ChemicalData(*s));
  ChemicalData* q = p.q.data();
  q->processChemical_new(true);
  clearAtomFlags(q, 0x80u);
  s->termAsDrawnForDecomp(single);
  for (int i = 0; i < s->nAtoms(); i++)
    if (isPlain(s->atom(i)) && s->atom(i).common.subst == 0) s->atom(i).common.subst = -1;
  for (int b = 0; b < q->nBonds(); b++) {
    S_BO& bo = q->bond(b);
    if (rNumber(q->atom(bo.atomA)) || rNumber(q->atom(bo.atomB))) bo.topology = 2;
  }
  for (int i = 0; i < q->nAtoms(); i++)
    if (isPlain(q->atom(i)) && q->atom(i).common.subst == 0) q->atom(i).common.subst = -1;
  for (ChemicalData* c : {s, q})
    for (int i = 0; i < c->nAtoms(); i++)
      if (!c->atom(i).text.isEmpty()) c->atom(i).common.subst = 0;
  return true;
}

// The R attachment count of the first atom of S with R number r.
int expectedAt(const ChemicalData* s, int r) {
  for (int i = 0; i < s->nAtoms(); i++)
    if (rNumber(s->atom(i)) == r) return s->atom(i).attachMark;
  return 0;
}

// The pieces of one compound after the cut; false when the second match
// fails (no substituents, no placeholders).
bool cut(const Prepared& p, ChemicalData* c, bool single, unsigned options, GVector<Chemical>& pieces) {
  ChemicalData* s = p.s.data();
  clearAtomFlags(c, kMatchMark);
  Chemical d;
  if (single) {
    match(c, s, options);
    d = Chemical(new ChemicalData(*c));
    d->processChemical_new(true);
    d->delete_bselection(kMatchMark, true, false);
  } else {
    match(c, s, options);
    clearAtomFlags(c, kKeepFlag);
    for (int i = 0; i < c->nAtoms(); i++) {
      S_KIV_AT& a = c->atom(i);
      if (!a.apoMark) continue;
      int expected = expectedAt(s, a.apoMark), free = 0;
      for (int k = 0; k < a.nNbr && a.nbr; k++) free += (a.nbr[k]->flags & kMatchMark) ? 0 : 1;
      if (expected - free > 0) a.flags |= kKeepFlag;
    }
    c->buildHydrogens(kKeepFlag, false);
    c->processChemical_new(true);
    for (int i = 0; i < c->nAtoms(); i++)
      if (c->atom(i).element() == EL_H) c->atom(i).flags |= kEligible;
    clearAtomFlags(c, kMatchMark);
    clearBondFlags(c, kMatchMark);
    if (match(c, p.q.data(), options) != 1) return false;
    d = Chemical(c);
    ++c->refCount;
    d->delete_bselection(kMatchMark, true, true);
  }
  if (d->nAtoms() == 0) return true;
  d->processChemical_new(true);
  pieces = d->splitFragments(true);
  return true;
}

// The R numbers of piece f; its attachment points set, regio ring atoms
// dropped.
std::vector<int> pieceNumbers(Chemical& f, bool single) {
  ChemicalData* d = f.data();
  std::vector<int> rnums;
  bool textMet = false;
  for (int i = 0; i < d->nAtoms(); i++) d->atom(i).flags |= kKeepFlag;
  for (int i = 0; i < d->nAtoms(); i++) {
    S_KIV_AT& a = d->atom(i);
    if (a.apoMark == 0 && !a.text.isEmpty()) {
      std::string t = a.text.c_str();
      for (size_t pos = 0; pos <= t.size();) {
        size_t comma = t.find(',', pos);
        if (comma == std::string::npos) comma = t.size();
        if (comma > pos) rnums.push_back(std::atoi(t.substr(pos, comma - pos).c_str()));
        pos = comma + 1;
      }
      if (a.nNbr == 1 && a.nbr) a.nbr[0]->flags |= AT_APO;
      a.flags &= ~kKeepFlag;
      a.text = KivString();
      textMet = true;
    } else if (a.apoMark > 0) {
      rnums.push_back(a.apoMark);
      a.flags |= AT_APO;
      a.apoMark = 0;
      if (!single) break;
    }
  }
  if (textMet) {
    d->aselection(kKeepFlag, true, false, true, 0);
  }
  if (d->nAtoms() > 1) d->dtHydrogens(false);
  if (d->nAtoms() > 0) {
    d->nice_form(0, nullptr);
    d->rotateToBestFit(150, 100);
  }
  return rnums;
}

// What differs between the two instances: the value a key keeps, and how
// a piece enters the result.
struct HandleLists {
  static const bool firstWins = false;
  static void append(GVector<GVector<Chemical>>& result, int r, const Chemical& f) { result.r(r).append(f); }
};
struct PointerLists {
  static const bool firstWins = true;
  static void append(GVector<GVector<ChemicalData*>>& result, int r, const Chemical& f) {
    ++f.data()->refCount;
    result.r(r).append(f.data());
  }
};

ChemicalData* dataOf(const Chemical& c) { return c.data(); }
ChemicalData* dataOf(ChemicalData* c) { return c; }

typedef std::map<std::string, Chemical> KeyMap;

// Looks the key up under the rule of the instance; the use counter before
// its increment.
template <class L>
int count(KeyMap& map, const std::string& key, const Chemical& f) {
  KeyMap::iterator it = map.find(key);
  if (it == map.end()) it = map.insert(std::make_pair(key, f)).first;
  else if (!L::firstWins) it->second = f;
  return it->second->extra++;
}

template <class T, class L>
int decompose(ChemicalData* scaffold, const T* items, int n, GVector<GVector<T>>& result, int flags,
              int (*progress)(const char*, int)) {
  if (!scaffold) return 0;
  const bool single = (flags & kSingleList) != 0;
  Prepared p;
  if (!prepare(scaffold, single, p)) return 0;
  int maxR = p.maxR;
  result = GVector<GVector<T>>();
  result.resizeDataSafe(maxR, GVector<T>());
  std::vector<KeyMap> maps(single ? 1 : size_t(maxR) + 1);
  if (single) maxR = 0;
  if (progress) progress("Finding R-gropus ", n / 20);
  int sum = 0;
  for (int i = 0; i < n; i++) {
    if (progress && i % 20 == 0 && progress(".", i / 20)) break;
    ChemicalData* item = items ? dataOf(items[i]) : nullptr;
    if (!item || item->nAtoms() == 0) continue;
    Chemical hold;
    ChemicalData* c = item;
    if (!single) {
      hold = Chemical(new ChemicalData(*item));
      c = hold.data();
      c->reorderExplicitHydrogens();
      c->processChemical_new(true);
    }
    clearAtomFlags(c, kMatchMark | kKeepFlag);
    for (int a = 0; a < c->nAtoms(); a++) {
      c->atom(a).apoMark = 0;
      c->atom(a).text = KivString();
    }
    unsigned options = single ? 0x110 : 0x100;
    int count_ = c->countFragment(p.s.data(), kMatchMark, nullptr, KivBitSet(), false, options);
    if (count_ == 0) {
      clearBondFlags(c, kMatchMark);
    } else {
      if (!single) {
        for (int a = 0; a < c->nAtoms(); a++) c->atom(a).flags |= kEligible;
        options |= MT_AVAILABLE;
      }
      GVector<Chemical> pieces;
      const bool cutDone = cut(p, c, single, options, pieces);
      std::vector<bool> found(size_t(maxR), false);
      for (int k = 0; k < pieces.size(); k++) {
        Chemical f = pieces[k];
        if (f.isNull()) continue;
        std::vector<int> rnums = pieceNumbers(f, single);
        if (rnums.empty()) continue;
        if (single) rnums.assign(1, 1);
        for (int r : rnums) {
          if (r < 1 || r > result.size()) continue;
          if (int(found.size()) < r) found.resize(size_t(r), false);
          found[size_t(r - 1)] = true;
          std::string key = f->smiles(2, -1).c_str();
          clearAtomFlags(f.data(), kMatchMark | kEligible);
          KeyMap& map = maps[single ? 0 : size_t(r - 1)];
          if (count<L>(map, key, f) < int(rnums.size())) {
            f->calcBoundaries(false);
            L::append(result, r - 1, f);
          }
        }
      }
      if (!single && cutDone) {
        for (int r = 1; r <= int(found.size()); r++) {
          if (found[size_t(r - 1)] || r > int(p.present.size()) || !p.present[size_t(r - 1)]) continue;
          Chemical h;
          if (!h.fromSmarts(KivString("[H*]"), nullptr, 0)) continue;
          if (count<L>(maps[size_t(r - 1)], "[H*]", h) == 0) {
            KeyMap::iterator it = maps[size_t(r - 1)].find("[H*]");
            it->second->calcBoundaries(false);
            L::append(result, r - 1, it->second);
          }
        }
      }
      sum += count_;
    }
    for (int a = 0; a < c->nAtoms(); a++) {
      c->atom(a).apoMark = 0;
      c->atom(a).text = KivString();
    }
  }
  if (progress) progress("Done\n", -1);
  return sum;
}

}  // namespace rgroupdecomp_cpp

int ChemContainer<ChemicalData*>::findRgoups(ChemicalData* scaffold, ChemicalData* const* items, int n,
                                             GVector<GVector<ChemicalData*>>& result, int flags,
                                             int (*progress)(const char*, int)) {
  using namespace rgroupdecomp_cpp;
  return decompose<ChemicalData*, PointerLists>(scaffold, items, n, result, flags, progress);
}

int ChemContainer<Chemical>::findRgoups(ChemicalData* scaffold, const Chemical* items, int n,
                                        GVector<GVector<Chemical>>& result, int flags,
                                        int (*progress)(const char*, int)) {
  using namespace rgroupdecomp_cpp;
  return decompose<Chemical, HandleLists>(scaffold, items, n, result, flags, progress);
}
