// The query tests of the substructure search: one query atom (its query
// part, its atom list or its recursive sub-query) against one target atom,
// one query bond (plain or with SMARTS primitives) against one target
// bond. The tests read the two
// chemicals and change nothing, except the recursive sub-query test, which
// runs a nested search and restores the target's flags afterwards.
#include "chem/smiles/querytests.h"

#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/elements.h"
#include "chem/smiles/matcher.h"

namespace querytests_cpp {

bool isHydrogen(int e) { return e == EL_H || e == EL_DEUTERIUM || e == EL_TRITIUM; }
bool aromatic(const S_KIV_AT* a) { return (a->flags & AT_AROMATIC) != 0; }
bool aromatic(const S_BO* b) { return (b->flags & BO_AROMATIC) != 0; }

// The mass number of an atom: its mass difference plus the rounded
// average weight of its element.
int massNumber(const S_KIV_AT* a) {
  int e = a->element();
  int base = e >= 0 && e < EL_COUNT ? int(Elements[e].avgWeight + 0.5) : 0;
  return a->massDiff + base;
}

// The element part of a query: whether code e admits target atom ta.
bool elementAdmits(int e, const S_KIV_AT* ta) {
  int te = ta->element();
  if (e == 0 || e == EL_ANY) return true;
  if (e == EL_H) return isHydrogen(te);
  if (e >= 2 && e <= 103) return te == e;
  int cat = ta->common.category();
  switch (e) {
    case EL_G1: return cat == 6 || cat == 7;
    case EL_G2: return cat >= 5 && cat <= 8;
    case EL_M1: return cat != 6 && cat != 7;
    case EL_M2: return cat < 5 || cat > 8;
    case EL_HALOGEN: return te == 9 || te == 17 || te == 35 || te == 53;
    case EL_ALIPHATIC: return !aromatic(ta);
    case EL_AROMATIC: return aromatic(ta);
    case EL_HETERO: return te != EL_C && !isHydrogen(te);
    default: break;
  }
  if (e >= EL_RGROUP && e <= EL_R19) return true;
  if (e >= EL_COMPONENT && e <= EL_COMPONENT_LAST) return true;
  return te == e;
}

// The R-group rules after the element: aromatic asked of an R code on a
// non-aromatic atom of another element, carbon only, and not hydrogen
// (relaxed inside atom lists, flag 0x8000).
bool rgroupAdmits(const S_KIV_AT_COMMON& m, unsigned flags, const S_KIV_AT* ta) {
  int te = ta->element();
  if (m.aroQuery == 1 && !aromatic(ta) && m.element != te) return false;
  if (m.carbonOnly && te != EL_C) return false;
  if (m.noH && !(flags & 0x8000) && isHydrogen(te)) return false;
  return true;
}

// The leading non-zero ring sizes of an atom (at most four).
int ringsOf(const S_KIV_AT* a) {
  int n = 0;
  while (n < 4 && a->ringSize(n)) ++n;
  return n;
}

// The charge a target atom carries without an explicit mark: the excess
// of its bond orders over its default valence, negative for boron.
int impliedCharge(const S_KIV_AT* ta) {
  int excess = int(ta->bondOrderSum) - ta->V();
  if (excess <= 0) return 0;
  return ta->element() == 5 ? -12 * excess : 12 * excess;
}

bool chargeAdmits(const S_KIV_AT_COMMON& m, const S_KIV_AT* ta) { return searchedCharge(ta) == m.charge; }

// Recursive sub-query: sub must match with its atom 0 on ta. The search
// runs on the cached states of both chemicals on a level of its own, so
// that a search already running on them (an enclosing sub-query) keeps its
// maps; beyond five levels the test fails. Every target atom is available
// during the search and gets its flags word back afterwards.
// The sub-query answers of the running search: per sub-query and target,
// one entry per target atom (-1 not known yet).
struct SubQueryMemo {
  const ChemicalData* sub;
  const ChemicalData* target;
  std::vector<signed char> known;
};
std::vector<SubQueryMemo> memo;
int memoScopes = 0;

signed char* memoSlot(const ChemicalData* sub, const ChemicalData* target, int atom) {
  if (memoScopes == 0 || atom < 0 || atom >= target->nAtoms()) return nullptr;
  for (SubQueryMemo& m : memo)
    if (m.sub == sub && m.target == target) return &m.known[size_t(atom)];
  memo.push_back({sub, target, std::vector<signed char>(size_t(target->nAtoms()), -1)});
  return &memo.back().known[size_t(atom)];
}

bool subQueryAdmits(ChemicalData* sub, const S_KIV_AT* ta, ChemicalData* target) {
  if (!target || sub->nAtoms() == 0) return sub->nAtoms() == 0;
  const int at = target->atomIndex(ta);
  if (signed char* known = memoSlot(sub, target, at))
    if (*known >= 0) return *known != 0;
  int n = target->nAtoms();
  {
    // The search holds the sub-query's first atom to ta, every atom
    // available: where that atom cannot match, nothing is searched.
    BracketHydrogens hydrogens(sub, true);
    if (!S_KIV_AT::match(&sub->atom(0), ta, 0x2, sub, target)) {
      if (signed char* known = memoSlot(sub, target, at)) *known = 0;
      return false;
    }
  }
  mt_data_t* ts = target->init_mt_data(0x22);
  mt_data_t* ss = sub->init_mt_data(0x22);
  if (!ts || !ss || !push_mt_data(ts)) return false;
  if (!push_mt_data(ss)) {
    pop_mt_data(ts);
    return false;
  }
  std::vector<uint32_t> saved(size_t(n), 0);
  for (int i = 0; i < n; ++i) {
    saved[size_t(i)] = target->atom(i).flags;
    target->atom(i).flags |= AT_AVAILABLE;
  }
  int found = 0;
  {
    // The hydrogen counts written in the sub-query's brackets are queries.
    BracketHydrogens hydrogens(sub, true);
    found = chemMatch(0x22, n, target, sub->nAtoms(), sub, ts, ss, false, 0,
                      target->atomIndex(ta), 0, nullptr, -1);
  }
  for (int i = 0; i < n; ++i) target->atom(i).flags = saved[size_t(i)];
  pop_mt_data(ss);
  pop_mt_data(ts);
  // Looked up again: the nested searches may have grown the memory.
  if (signed char* known = memoSlot(sub, target, at)) *known = found > 0 ? 1 : 0;
  return found > 0;
}

// Every constraint of m on ta; the negation is applied by the caller.
bool commonAdmits(const S_KIV_AT_COMMON& m, unsigned flags, uint32_t qaFlags, int qaNeighbours,
                  const S_KIV_AT* ta, ChemicalData* query, ChemicalData* target) {
  int e = m.element;
  if (!elementAdmits(e, ta)) return false;
  if (e >= EL_RGROUP && e <= EL_R19 && !rgroupAdmits(m, flags, ta)) return false;
  if (m.hCount > 0) {
    int h = ta->H(true), want = m.hCount - 1;
    if (!(h == want || (m.hAtLeast && h >= want))) return false;
  }
  if (m.subst != 0) {
    int d = m.subst, heavy = int(ta->nNbr) - int(ta->nHNbr);
    bool ok = heavy == d || (d == -1 && heavy <= qaNeighbours) ||
              (m.rgroupNum && heavy == d - 1) || (m.substAtMost && heavy <= d);
    if (!ok) return false;
  }
  if (m.connect > 0) {
    int c = int(ta->nNbr) + ta->H(false);
    if (!(c == m.connect || (m.connectAtLeast && c >= m.connect))) return false;
  }
  if (m.aroQuery == 1 && !aromatic(ta)) return false;
  if (m.aroQuery == 2 && aromatic(ta)) return false;
  if (m.ringCount == -1 && ringsOf(ta) == 0) return false;
  if (m.ringCount > 0 && ringsOf(ta) != m.ringCount - 1) return false;
  bool chargeAsked = m.charge != 0 || (qaFlags & AT_CHARGE_GIVEN);
  if (chargeAsked && !(flags & 0x100) && !chargeAdmits(m, ta)) return false;
  if (m.valence > 0 && m.valence != ta->V() + ta->common.charge / 12) return false;
  if (m.hybQuery && m.hybQuery != ta->hyb) return false;
  if (m.ringSize) {
    bool found = false;
    for (int k = 0; k < ringsOf(ta) && !found; ++k) found = ta->ringSize(k) == m.ringSize;
    if (!found) return false;
  }
  if (m.ringQuery) {
    if (!target) return false;
    NumVector<int> rings = target->findAtomRings(ta);
    bool found = false;
    for (int k = 0; k < rings.size() && !found; ++k) found = rings[k] == m.ringQuery - 1;
    if (!found) return false;
  }
  if (e >= EL_COMPONENT && e <= EL_COMPONENT_LAST && query) {
    int slot = e - EL_COMPONENT;
    if (slot < query->components.size() && !query->components[slot].isNull() &&
        !subQueryAdmits(query->components[slot].data(), ta, target))
      return false;
  }
  return true;
}

// The owning atom's flags as one entry of its atom list sees them. The
// charge mark is the atom's, set by a charge written in any entry; only an
// entry that could carry a charge of its own text (an atom symbol, or the
// charge form alone, "+0") is held to charge 0 by it. A property or a
// sub-query entry cannot be written with a charge, so "[N+;!$(N=O)]" asks
// its sub-query of a charged nitrogen instead of passing it on the charge.
uint32_t entryFlags(const S_KIV_AT_COMMON& e, uint32_t qaFlags) {
  if (!(qaFlags & AT_CHARGE_GIVEN) || e.charge != 0) return qaFlags;
  bool sub = e.element >= EL_COMPONENT && e.element <= EL_COMPONENT_LAST;
  bool property = e.element == 0 && (e.subst || e.connect || e.hCount || e.valence ||
                                     e.ringCount || e.ringSize || e.ringQuery || e.hybQuery ||
                                     e.aroQuery || e.rgroupNum);
  return sub || property ? qaFlags & ~uint32_t(AT_CHARGE_GIVEN) : qaFlags;
}

}  // namespace querytests_cpp

int searchedCharge(const S_KIV_AT* ta) {
  if (ta->flags & AT_CHARGE_GIVEN) return ta->common.charge;
  return querytests_cpp::impliedCharge(ta);
}

SubQueryMemoScope::SubQueryMemoScope() {
  if (querytests_cpp::memoScopes++ == 0) querytests_cpp::memo.clear();
}

SubQueryMemoScope::~SubQueryMemoScope() {
  if (--querytests_cpp::memoScopes == 0) querytests_cpp::memo.clear();
}

bool S_KIV_AT_COMMON::match(unsigned flags, uint32_t qaFlags, int qaNeighbours,
                            const S_KIV_AT* ta, ChemicalData* query,
                            ChemicalData* target) const {
  bool ok = querytests_cpp::commonAdmits(*this, flags, qaFlags, qaNeighbours, ta, query, target);
  return negate ? !ok : ok;
}

bool S_ALS::match(unsigned flags, uint32_t qaFlags, int qaNeighbours, const S_KIV_AT* ta,
                  ChemicalData* query, ChemicalData* target, int first, int* lastOut, bool skip,
                  int precedence) const {
  int n = count < 16 ? count : 16;
  int last = first;
  bool value = false;
  if (first < n) {
    value = !skip && items[first].match(flags, querytests_cpp::entryFlags(items[first], qaFlags),
                                        qaNeighbours, ta, query, target);
    // Each operator tighter than the limit takes as its right operand
    // everything joined by still tighter operators; an operand whose value
    // cannot change the result is only skipped over.
    while (last + 1 < n) {
      int op = items[last].op;
      if (op == 0 || op >= precedence) break;
      bool isAnd = op != 2;
      bool skipRight = skip || (isAnd ? !value : value);
      int end = last + 1;
      bool right = match(flags, qaFlags, qaNeighbours, ta, query, target, last + 1, &end,
                         skipRight, op);
      if (!skipRight) value = right;
      last = end;
    }
  }
  if (lastOut) *lastOut = last;
  return value;
}

bool S_KIV_AT::match(const S_KIV_AT* qa, const S_KIV_AT* ta, unsigned flags, ChemicalData* query,
                     ChemicalData* target) {
  if (flags & 0x200000) return true;
  if ((flags & 0x20) && !(ta->flags & AT_AVAILABLE)) return false;
  if (qa->alsIndex && query && query->atomLists && qa->alsIndex <= query->atomLists->count) {
    const S_ALS& list = (*query->atomLists)[qa->alsIndex - 1];
    return list.match(flags | 0x8000, qa->flags, qa->nNbr, ta, query, target, 0, nullptr, false,
                      4);
  }
  if (!qa->common.match(flags, qa->flags, qa->nNbr, ta, query, target)) return false;
  if ((flags & 0x80) && (qa->flags & AT_APO) && !(ta->flags & AT_APO)) return false;
  if (qa->massDiff != 0 || qa->common.isotopeGiven)
    return querytests_cpp::massNumber(qa) == querytests_cpp::massNumber(ta);
  return true;
}

bool S_BO_SM_ATTS::match(const S_BO* tb) const {
  bool negated = (logic & 4) != 0;
  bool aro = querytests_cpp::aromatic(tb) || tb->type == BT_AROMATIC;
  bool typeOk = type == 0 || type == tb->type;
  switch (type) {
    case BT_AROMATIC: typeOk = typeOk || querytests_cpp::aromatic(tb); break;
    case BT_SINGLE_OR_DOUBLE: typeOk = tb->type == BT_SINGLE || tb->type == BT_DOUBLE; break;
    case BT_SINGLE_OR_AROMATIC: typeOk = aro || tb->type == BT_SINGLE; break;
    case BT_DOUBLE_OR_AROMATIC: typeOk = aro || tb->type == BT_DOUBLE; break;
    case BT_ANY: typeOk = true; break;
    default: break;
  }
  if (!typeOk) return negated;
  bool ringOk = ring == 0 || (ring == 1 && tb->inRing) || (ring == 2 && !tb->inRing);
  return ringOk != negated;
}

bool S_BO::matchEx(const S_BO* tb) const {
  int n = smAtts.size();
  if (n == 0) return false;
  bool value = smAtts[0].match(tb);
  for (int k = 1; k < n; ++k) {
    int op = smAtts[k - 1].logic & 3;
    if ((op == 1 || op == 3) && value) value = smAtts[k].match(tb);
    else if (op == 2 && !value) value = smAtts[k].match(tb);
  }
  return value;
}

bool queryBondMatch(const S_BO* qb, const S_BO* tb, unsigned flags) {
  using querytests_cpp::aromatic;
  if ((flags & 0x1000) && !(tb->flags & BO_AVAILABLE)) return false;
  if (flags & 0x4000) return true;
  if (qb->smAtts.size()) return qb->matchEx(tb);
  if (qb->topology == 1 && !tb->inRing) return false;
  if (qb->topology == 2 && tb->inRing) return false;
  if ((qb->type & 15) == BT_ANY || (tb->type & 15) == BT_ANY) return true;
  if (qb->type == BT_AROMATIC && (aromatic(tb) || ((tb->flags & BO_ARO_IMPLICIT) && tb->inRing)))
    return true;
  if (tb->type == BT_AROMATIC && aromatic(qb)) return true;
  if (flags & 0x2000) return qb->type == tb->type;
  if (aromatic(tb)) {
    // Only the query variants that admit aromatic bonds (0x4, 0x10) pass,
    // and not one that is both aromatic and of the 0x4 kind.
    uint32_t f = qb->flags;
    bool both = (f & BO_AROMATIC) && (f & BO_NEGATED);
    bool none = !(f & (BO_AROMATIC | BO_NEGATED | BO_ARO_IMPLICIT));
    return !both && !none;
  }
  if (aromatic(qb)) return false;
  return qb->type == tb->type;
}
