// The chain namer's entry and its first phase: walking the chain, matching
// the characteristic groups on it, naming substituents into branch records
// by nested calls (composite amino and sulfur prefixes included), the
// retained chain names and the benzene test.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "chem/depict/namerecognisers.h"
#include "chem/depict/namework.h"
#include "chem/model/chemdata.h"

namespace namewalk_cpp {

const uint32_t kUnnamed = 0x10, kMatchMark = 0x20;
const int kMaxNesting = 256;

bool endRow(int r) { return r < 0 || r >= kUpacGroupRows || groups[r].kind == 0; }

bool unnamed(const S_KIV_AT* a) { return (a->flags & kUnnamed) != 0; }

void addBranch(S_NAME_WORK& w, int pos, const KivString& name, bool enclose, int orderKey,
               int kind) {
  S_UPAC_BR b;
  b.pos = pos;
  b.name = name;
  b.enclose = enclose ? 1 : 0;
  b.orderKey = orderKey;
  b.kind = kind;
  w.branches.append(b);
}

// A bond code normalised to 1..4 (aromatic Kekule codes carry 4 more).
int bondCode(S_KIV_AT* a, S_KIV_AT* b) { return bondBetween(a, b); }

// Builds the substituent chain from start and names it; false when the
// name comes back empty.
bool nested(S_NAME_WORK& w, S_KIV_AT* start, int bondOrder, const KivString& retained,
            KivString& name, bool& enclose, int& length) {
  Array<S_KIV_AT*> sub(0);
  KivBitSet mask(w.chem->nAtoms());
  w.chem->chainFromAtom(start, sub, mask, false, true);
  length = sub.count;
  enclose = false;
  if (bondOrder > 4) bondOrder -= 4;
  name = w.chem->chain_name(sub, enclose, bondOrder, retained);
  return !name.isEmpty();
}

bool nestedBranch(S_NAME_WORK& w, int pos, S_KIV_AT* start, int bondOrder, int kind,
                  int orderKey, bool keyIsLength, const KivString& retained = KivString()) {
  KivString name;
  bool enclose;
  int length;
  if (!nested(w, start, bondOrder, retained, name, enclose, length)) return false;
  addBranch(w, pos, name, enclose, keyIsLength ? length : orderKey, kind);
  return true;
}

bool carbonSubstituent(S_NAME_WORK& w, int i, S_KIV_AT* a, S_KIV_AT* b) {
  if (b->element() != EL_C || nameRingCount(b) > 2) return false;
  if (!nestedBranch(w, i, b, bondCode(a, b), 6, 0, true)) return false;
  ++w.subst[size_t(i)];
  return true;
}

struct Entry {
  KivString name;
  bool enclose;
  int length;
};

// Groups equal names of a sorted list: for each first unused entry the
// count of entries carrying its name (marking them used).
int collect(std::vector<Entry>& list, std::vector<char>& used, size_t from) {
  int m = 0;
  for (size_t k = from; k < list.size(); ++k)
    if (!used[k] && list[k].name == list[from].name) {
      used[k] = 1;
      ++m;
    }
  return m;
}

void sortEntries(std::vector<Entry>& list) {
  if (list.size() < 2) return;
  Array<S_UPAC_BR> tmp(0);
  for (const Entry& e : list) {
    S_UPAC_BR b;
    b.name = e.name;
    b.enclose = e.enclose;
    b.orderKey = e.length;
    b.kind = 0;
    b.pos = 0;
    tmp.append(b);
  }
  qsort(tmp.block, size_t(tmp.count), sizeof(S_UPAC_BR), cmp_br);
  for (int k = 0; k < tmp.count; ++k) {
    list[size_t(k)].name = tmp[k].name;
    list[size_t(k)].enclose = tmp[k].enclose != 0;
    list[size_t(k)].length = tmp[k].orderKey;
  }
}

std::string str(const KivString& s) { return std::string(s.c_str(), size_t(s.length())); }

bool compositeAmino(S_NAME_WORK& w, int i, S_KIV_AT* b) {
  std::vector<Entry> list;
  for (int q = 0; q < b->nNbr; ++q) {
    S_KIV_AT* m = b->nbr[q];
    if (!unnamed(m)) continue;
    Entry e;
    if (!nested(w, m, 1, KivString(), e.name, e.enclose, e.length)) return false;
    list.push_back(e);
    ++w.subst[size_t(i)];
  }
  sortEntries(list);
  int distinct = int(list.size()), total = 0;
  std::vector<char> used(list.size(), 0);
  std::string text;
  bool wrapped = false;
  for (size_t j = 0; j < list.size(); ++j) {
    if (used[j]) continue;
    if (!text.empty()) text += "-";
    int m = collect(list, used, j);
    if (m > 1) distinct -= m - 1;
    std::string name = str(list[j].name);
    // "(phenyl-methyl)amino": the parentheses close before "amino", which
    // would otherwise read as part of the last prefix inside.
    text += nameMultiplied(m, name, list[j].enclose, nameCompound(name));
    wrapped |= list[j].enclose || (m > 1 && nameCompound(name));
    if (list.size() == 1) text += "amino";
  }
  for (const Entry& e : list) total += e.length;
  if (distinct != 1) {
    text += "-";
    if (list.size() != 1) text += "amino";
  } else if (list.size() != 1) {
    text += "amino";
  }
  addBranch(w, i, KivString(text.c_str()), distinct > 1 || wrapped, total, 7);
  return true;
}

bool compositeSulfur(S_NAME_WORK& w, int i, S_KIV_AT* a, S_KIV_AT* b, const S_UPAC_GROUP& g) {
  int v = b->bondOrderSum, ox = 0;
  std::vector<Entry> list;
  for (int q = 0; q < b->nNbr; ++q) {
    S_KIV_AT* m = b->nbr[q];
    if (!unnamed(m)) continue;
    int t = bondCode(b, m);
    if (m->element() == EL_O && t == 2 && m->nNbr == 1) {
      ++ox;
      m->flags &= ~kUnnamed;  // named by the ending
      continue;
    }
    Entry e;
    if (!nested(w, m, t, KivString(), e.name, e.enclose, e.length)) return false;
    list.push_back(e);
  }
  int kind = g.kind;
  bool valid = kind == 9 ? (v - 2 * ox <= 2 && ox <= 2)
                         : kind == 10 ? (v - 2 * ox <= 4 && ox <= 1) : (ox == 0 && v <= 6);
  if (!valid) return false;
  sortEntries(list);
  std::string bondEnd;
  int ab = bondCode(a, b);
  if (ab == 2) bondEnd = "idene";
  if (ab == 3) bondEnd = "idyne";
  std::string lambda;
  if (kind == 8 && v > 2) lambda = std::string("-lambda*") + (v > 4 ? "6" : "4") + "*-";
  std::string ending = lambda + g.suffix + bondEnd;
  std::string emptyText = kind == 8 ? std::string("-lambda*") + (v > 4 ? "6" : "4") + "*-" + g.suffix
                                    : std::string("-") + g.suffix;
  emptyText += bondEnd;
  std::string text;
  int distinct = int(list.size()), total = 0;
  if (list.empty()) {
    text = emptyText;
  } else {
    std::vector<char> used(list.size(), 0);
    for (size_t j = 0; j < list.size(); ++j) {
      if (used[j]) continue;
      if (!text.empty()) text += "-";
      int m = collect(list, used, j);
      if (m > 1) distinct -= m - 1;
      bool enclose = list[j].enclose;
      if (distinct == 1 && kind == 8 && v > 2) enclose = true;
      std::string name = str(list[j].name);
      // Copies of a plain name multiply as usual ("trimethyl"): only a
      // compound name needs "bis(", "tris(".
      bool compound = nameCompound(name) || list[j].enclose;
      text += nameMultiplied(m, name, enclose && m == 1, compound);
      if (distinct == 1) text += ending;
    }
    // Identical names got the ending inside the loop already: a second one
    // after it would name another group.
    if (list.size() > 1 && distinct != 1) text += emptyText;
    for (const Entry& e : list) total += e.length;
  }
  // A lambda convention inside the prefix keeps it apart from the parent.
  addBranch(w, i, KivString(text.c_str()), distinct > 1 || (kind == 8 && v > 2 && !list.empty()),
            total, 16);
  ++w.subst[size_t(i)];
  return true;
}

// Marks for the matcher the atoms a pattern may use.
void setMatchMarks(ChemicalData* c, S_KIV_AT* a) {
  for (int k = 0; k < c->nAtoms(); ++k) {
    S_KIV_AT& x = c->atom(k);
    if (x.flags & kUnnamed)
      x.flags |= kMatchMark;
    else
      x.flags &= ~kMatchMark;
  }
  a->flags |= kMatchMark;
}

GVector<Chemical>& esterCache(bool ownSmarts) {
  static GVector<Chemical> own, chainForm;
  return ownSmarts ? own : chainForm;
}

void consume(ChemicalData* c, const NumVector<int>& matched) {
  for (int k = 0; k < matched.size(); ++k) {
    int x = matched[k];
    if (x >= 0 && x < c->nAtoms()) c->atom(x).flags &= ~kUnnamed;
  }
}

// The first atom from b, away from a, that has other than two neighbours.
S_KIV_AT* behind(S_KIV_AT* a, S_KIV_AT* b, int guardMax) {
  S_KIV_AT* prev = a;
  S_KIV_AT* x = b;
  // Bounded by the atom count: a two-neighbour walk cannot revisit.
  for (int guard = 0; x->nNbr == 2 && guard < guardMax; ++guard) {
    S_KIV_AT* next = x->nbr[0] == prev ? x->nbr[1] : x->nbr[0];
    prev = x;
    x = next;
  }
  return x;
}

// That atom is a carbon of a lone six-membered carbon ring.
bool benzeneBehind(ChemicalData* c, S_KIV_AT* a, S_KIV_AT* b) {
  S_KIV_AT* x = behind(a, b, c->nAtoms());
  if (x->element() != EL_C || nameRingCount(x) != 1) return false;
  int r = c->findAtomRing(x);
  if (r < 0 || r >= c->rings.size() || c->rings[r].size() != 6) return false;
  for (int p = 0; p < 6; ++p) {
    const S_KIV_AT& m = c->atom(c->rings[r][p]);
    if (m.element() != EL_C || nameRingCount(&m) != 1) return false;
  }
  return true;
}

// A carbon doubly bonded to an oxygen.
bool carbonyl(S_KIV_AT* x) {
  if (x->element() != EL_C) return false;
  for (int q = 0; q < x->nNbr; ++q)
    if (x->nbr[q]->element() == EL_O && bondCode(x, x->nbr[q]) == 2) return true;
  return false;
}

// One neighbour b of chain atom a at position i. False empties the name.
bool neighbour(S_NAME_WORK& w, int i, S_KIV_AT* a, S_KIV_AT* b) {
  ChemicalData* c = w.chem;
  bool parent = w.bondOrder == 0;
  if (nameRingCount(b) > 0 && heteroIndex(b->element()) > 0) {
    // Recorded as 1000 plus the element, so that a ring nitrogen or sulfur
    // is not taken for an amine N-substituent (7) or a sulfur prefix (16).
    if (!nestedBranch(w, i, b, bondCode(a, b), 1000 + b->element(), 0, true)) return false;
    ++w.subst[size_t(i)];
    return true;
  }
  setMatchMarks(c, a);
  for (int r = ig_min < 0 ? 0 : ig_min; r <= ig_max && !endRow(r); ++r) {
    S_UPAC_GROUP& g = groups[r];
    if (g.state == 0) continue;
    int s = g.seniority;
    bool principalRow = s != 0 && s == w.info.principalGroup;
    bool useChain = (g.kind == 1 || g.kind == 2) &&
                    (!parent || !principalRow || w.info.principalMode == 0);
    const KivString& pattern = useChain ? g.chainSmarts : g.smarts;
    if (pattern.isEmpty()) continue;
    // The ester pattern anchored at an oxygen also matches an acyloxy group
    // on the chain (the alkoxy carbon in the chain): that is no ester of
    // this chain, and the ether row names it.
    if (g.kind == 2 && !useChain && !carbonyl(a) && !carbonyl(b)) continue;
    // The named alkyl and aryl rows (patterns only) start at a carbon: their
    // "[C,H0]" would take a silicon or other bare atom for one.
    if (!g.recognise && b->element() != EL_C) continue;
    NumVector<int> matched;
    if (!matchStringFromAtom(c, b, 0, pattern, kMatchMark, &matched, nullptr,
                             useChain ? g.chainSmartsCache : g.smartsCache, -1))
      continue;
    // The aryl-alkyl names say phenyl: another ring behind the chain is
    // named as a carbon substituent.
    if (g.kind == 103 && !benzeneBehind(c, a, b)) continue;
    // Consumption.
    if (g.kind >= 6 && g.kind <= 10) {
      b->flags &= ~kUnnamed;
    } else if (g.kind == 2) {
      if (parent && principalRow) {
        NumVector<int> again;
        KivString fixed(useChain ? "C(O)=O" : "O(C=O).O=CO");
        setMatchMarks(c, a);
        if (matchStringFromAtom(c, b, 0, fixed, kMatchMark, &again, nullptr, esterCache(!useChain),
                                -1))
          consume(c, again);
      }
    } else {
      consume(c, matched);
    }
    size_t p = size_t(i);
    switch (g.kind) {
      case 1:
        if (!parent || !principalRow) {
          addBranch(w, i, KivString(g.prefix), false, 192, 6);
          ++w.subst[p];
        } else {
          ++w.principal[p];
          ++w.total;
        }
        break;
      case 2:
        if (parent && principalRow) {
          ++w.principal[p];
          S_KIV_AT* x = b->element() == EL_C ? b : a;
          for (int q = 0; q < x->nNbr; ++q) {
            S_KIV_AT* o = x->nbr[q];
            if (!isEther(o)) continue;
            for (int t = 0; t < o->nNbr; ++t) {
              S_KIV_AT* m = o->nbr[t];
              if (!unnamed(m)) continue;
              if (!nestedBranch(w, i, m, 1, 1008, -1, false)) return false;
            }
          }
          ++w.total;
        }
        break;
      case 3:
      case 4:
        if (parent && principalRow) {
          ++w.principal[p];
          ++w.total;
        } else if (i == w.n - 1 && !parent && !w.info.cyclic && (s == 44 || s == 45)) {
          w.termOxo = s;
        } else {
          addBranch(w, i, KivString(g.prefix), false, 194, 6);
          ++w.subst[p];
        }
        break;
      case 6:
        if (parent && principalRow) {
          // The order key counts the nitrogens of this atom, so that the
          // assembly can tell N from N' on a one-atom parent.
          int nth = w.principal[p]++;
          ++w.total;
          for (int q = 0; q < b->nNbr; ++q) {
            S_KIV_AT* m = b->nbr[q];
            if (!unnamed(m)) continue;
            if (!nestedBranch(w, i, m, 1, 7, nth, false)) return false;
            ++w.subst[p];
          }
        } else if (b->nNbr == 1) {
          addBranch(w, i, KivString("amino"), false, 200, 6);
          ++w.subst[p];
        } else if (!compositeAmino(w, i, b)) {
          return false;
        }
        break;
      case 7:
        for (int q = 0; q < b->nNbr; ++q) {
          S_KIV_AT* m = b->nbr[q];
          if (!unnamed(m)) continue;
          if (!nestedBranch(w, i, m, 4, 8, 0, true)) return false;
          ++w.subst[p];
        }
        break;
      case 8:
      case 9:
      case 10:
        if (!compositeSulfur(w, i, a, b, g)) return false;
        break;
      case 100:
      case 101: {
        ++w.subst[p];
        Array<S_KIV_AT*> sub(0);
        KivBitSet mask(c->nAtoms());
        c->chainFromAtom(b, sub, mask, false, true);
        std::string name = g.prefix;
        if (g.kind == 101) {
          int t = bondCode(a, b);
          if (t == 2) name += "idene";
          if (t == 3) name += "idyne";
        }
        addBranch(w, i, KivString(name.c_str()), false, sub.count, 6);
        break;
      }
      case 103: {
        S_KIV_AT* x = behind(a, b, c->nAtoms());
        // On a double bond the group is the ylidene ("benzylidene"), not
        // the alkyl the row names.
        int t = bondCode(a, b);
        std::string prefix = g.prefix;
        if (t == 2) prefix += "idene";
        if (t == 3) return false;
        if (!nestedBranch(w, i, x, 1, 6, 0, true, KivString(prefix.c_str()))) return false;
        ++w.subst[p];
        break;
      }
      default:
        break;
    }
    if (s == 9 && (!parent || w.info.principalGroup != 9))
      if (!carbonSubstituent(w, i, a, b)) return false;
    return true;
  }
  return carbonSubstituent(w, i, a, b);
}

bool applies(ChemicalData* c, S_UPAC_RETAIN& row, Array<S_KIV_AT*>& chain) {
  if (row.recognise) return row.recognise(chain);
  if (row.smarts.isEmpty()) return false;
  if (row.queryCache.isEmpty()) {
    KivString error;
    Chemical q{row.smarts, &error};
    if (q.isNull()) return false;
    row.queryCache.append(q);
  }
  Chemical q = row.queryCache[0];
  return c->match(0, q.data(), 32, nullptr, nullptr) != 0;
}

}  // namespace namewalk_cpp

bool nameWalk(S_NAME_WORK& w) {
  using namespace namewalk_cpp;
  int firstRing = -1;
  for (int i = 0; i < w.n; ++i) {
    S_KIV_AT* a = w.at(i);
    if (w.allRing && nameRingCount(a) == 0) w.allRing = false;
    int h = heteroIndex(a->element());
    if (w.info.heteroRing && h > 0) {
      if (ha_valency(a) < a->bondOrderSum) return false;
      w.hetero[size_t(i)] = h;
      ++w.heteroTotal;
      if (a->element() == EL_N) w.hasN = true;
    }
    if (w.info.ringCode == 2 || w.info.ringCode == 3) {
      int rc = nameRingCount(a);
      if (rc == 2) {
        ++w.parts[2];
      } else if (rc == 1) {
        int r = w.chem->findAtomRing(a);
        if (firstRing < 0 || r == firstRing) {
          firstRing = r;
          ++w.parts[0];
        } else {
          ++w.parts[1];
        }
      }
    }
    for (int q = 0; q < a->nNbr; ++q) {
      S_KIV_AT* b = a->nbr[q];
      if (!unnamed(b)) continue;
      if (!neighbour(w, i, a, b)) return false;
    }
  }
  return true;
}

void nameRetained(S_NAME_WORK& w) {
  using namespace namewalk_cpp;
  ChemicalData* c = w.chem;
  for (int k = 0; k < c->nAtoms(); ++k) c->atom(k).flags &= ~kMatchMark;
  for (int j = 0; j < w.n; ++j) w.at(j)->flags |= kMatchMark;
  for (int r = 0; r < kUpacRetainRows && retains[r].kind != 0; ++r) {
    S_UPAC_RETAIN& row = retains[r];
    if (!row.enabled) continue;
    // Vinyl and allyl name substituents on a single bond (or through an
    // ether oxygen); on a double bond they would name another group.
    // An acyl chain (terminal oxo) is no vinyl or allyl either.
    bool fits = w.bondOrder == 0 ? (row.kind >= 100 && row.kind <= 999)
                                 : row.kind >= 1000 && (w.bondOrder == 1 || w.bondOrder == 4) &&
                                       w.termOxo == 0;
    if (!fits || !applies(c, row, *w.chain)) continue;
    w.retained = row.name ? row.name : "";
    if (w.bondOrder == 4 && row.kind == 1001) w.retained += "oxy";
    return;
  }
}

void nameBenzene(S_NAME_WORK& w) {
  if (!w.allRing || w.n != 6 || w.info.heteroRing || w.info.ringCode != 1) return;
  auto two = [&](int a, int b, int c) {
    return w.bonds.size() >= 6 && w.bonds[size_t(a)] == 2 && w.bonds[size_t(b)] == 2 &&
           w.bonds[size_t(c)] == 2;
  };
  if (!(w.info.bondCount[4] == 6 || two(0, 2, 4) || two(1, 3, 5))) return;
  w.info.bondCount[2] = 0;
  w.info.bondCount[4] = 6;
  w.benzene = true;
  if (w.info.principalGroup != 1 || w.info.groupCount[1] != 2) return;
  int p = -1, q = -1;
  for (int j = 0; j < w.n; ++j)
    if (w.principal[size_t(j)] == 1) {
      if (p < 0)
        p = j;
      else if (q < 0)
        q = j;
    }
  if (q < 0) return;
  int d = q - p;
  if (d == 1 || d == 5) w.retained = "phthalic acid";
  if (d == 2 || d == 4) w.retained = "isophthalic acid";
  if (d == 3) w.retained = "terephthalic acid";
}

KivString ChemicalData::chain_name(Array<S_KIV_AT*>& chain, bool& enclose, int bondOrder,
                                   KivString retained) {
  using namewalk_cpp::kMaxNesting;
  enclose = false;
  if (chain.count == 0) return KivString("");
  // Substituents nest one call deeper each: a bound keeps the stack of a
  // large chemical (a long polyether nests once per oxygen) within reach.
  static int depth = 0;
  struct Level {
    Level() { ++depth; }
    ~Level() { --depth; }
  } level;
  if (depth > kMaxNesting) return KivString("");
  S_NAME_WORK w;
  w.chem = this;
  w.chain = &chain;
  w.n = chain.count;
  w.bondOrder = bondOrder > 4 ? bondOrder - 4 : bondOrder;
  w.retained = retained.isNull() ? std::string() : std::string(retained.c_str());
  NumVector<int> types;
  int counts[5];
  chain_info(chain, &types, counts);
  int nb = w.n - 1;
  if (w.n > 2 && types[w.n - 1] != 0) nb = w.n;
  for (int k = 0; k < nb; ++k) w.bonds.push_back(types[k]);
  get_chain_info(this, chain, w.info);
  size_t n = size_t(w.n);
  w.principal.assign(n, 0);
  w.subst.assign(n, 0);
  w.hetero.assign(n, 0);
  w.senior.assign(n, 0);
  w.saturation.assign(n, 1);
  w.attach.assign(n, 0);
  for (int j = 0; j < w.n; ++j) chain[j]->flags &= ~0x10u;
  if (!nameWalk(w)) return KivString("");
  nameRetained(w);
  nameBenzene(w);
  if (!nameNumber(w)) return KivString("");
  bool ok = true;
  std::string text = nameAssemble(w, enclose, ok);
  if (!ok) return KivString("");
  return KivString(text.c_str());
}
