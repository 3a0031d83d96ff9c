// Kekule forms: the aromatic (type 4) bonds of the rings aromaticity
// perception confirmed or left unconfirmed become alternating single and
// double bonds, ring by ring and greedily around each ring, rings touching
// converted rings first. Rings that only looked aromatic through a carbon
// with an exocyclic double bond lose their aromatic marks.
#include <cstdlib>

#include "chem/model/aromaticity.h"

namespace kekule_cpp {

// Elements a converted ring may hold: C, N, O, Si, P, S, Se.
bool convertible(int e) {
  return e == EL_C || e == EL_N || e == EL_O || e == 14 || e == 15 || e == EL_S || e == 34;
}

// An atom that gives two electrons and so takes no ring double bond.
// A nitrogen with one hydrogen, as an atom or written in its bracket
// (hStored 2: count plus one), donates its pair.
bool donor(const S_KIV_AT& a) {
  int e = a.element();
  // A ring anion ([n-] of an azolate, [c-], or its share of the charge)
  // gives its pair; a ring cation ([nH+], [n+], a whole charge: the halves
  // of an imidazolium's shared charge decide nothing) takes a double bond
  // whatever the perception marked.
  if ((e == EL_N || e == EL_C) && a.common.charge < 0) return true;
  if (e == EL_N && a.common.charge >= 12) return false;
  bool writtenH = a.nHNbr == 0 && a.hStored == 2 && a.common.charge == 0;
  return (a.flags & AT_ARO_DONOR) || e == EL_O || e == EL_S ||
         (e == EL_N && (a.nHNbr == 1 || writtenH));
}

// In a ring with an anion ([n-] of an azolate), the anion gives the pair:
// a neutral ring nitrogen of two neighbours and no hydrogen is then a
// pyridine nitrogen that takes a double bond, whatever the perception
// marked.
bool ringDonor(const ChemicalData* c, const GVector<uint16_t>& ring, const S_KIV_AT& a) {
  if (!donor(a)) return false;
  if (a.element() != EL_N || a.common.charge != 0 || a.nNbr != 2 || a.nHNbr != 0 || a.hStored > 1) return true;
  for (int p = 0; p < ring.size(); ++p)
    if (c->atom(ring[p]).common.charge < 0) return false;
  return true;
}

bool open(const S_BO* b) { return b && (b->type == BT_AROMATIC || b->type == BT_SINGLE); }

bool exoCarbon(const S_KIV_AT& a) { return a.element() == EL_C && hasExocyclicDoubleBond(&a); }

void clearAroQuery(ChemicalData* c, S_KIV_AT& a) {
  a.common.aroQuery = 0;
  if (!a.alsIndex || !c->atomLists || a.alsIndex > c->atomLists->count) return;
  S_ALS& l = (*c->atomLists)[a.alsIndex - 1];
  for (int k = 0; k < l.count && k < 16; ++k)
    if (l.items[k].element) l.items[k].aroQuery = 0;
}

// A ring is converted when all its atoms are of the allowed elements and
// marked aromatic (perceived or given), and some ring bond is of type 4.
bool selected(ChemicalData* c, const GVector<uint16_t>& ring, S_BO** bomt) {
  int n = ring.size();
  bool aromaticBond = false;
  for (int p = 0; p < n; ++p) {
    const S_KIV_AT& a = c->atom(ring[p]);
    if (!convertible(a.element()) || !(a.flags & (AT_AROMATIC | AT_SMILES_AROMATIC)))
      return false;
    S_BO* b = aro_bondAt(c, bomt, ring[p], ring[(p + 1) % n]);
    if (b && b->type == BT_AROMATIC) aromaticBond = true;
  }
  return aromaticBond;
}

// One pass around the ring from position s: each type-4 bond becomes
// double when both ends can still take one, else single.
void assign(ChemicalData* c, const GVector<uint16_t>& ring, int s, S_BO** bomt, bool preferCC,
            GVector<S_BO*>& assigned) {
  int n = ring.size(), na = c->nAtoms();
  for (int k = 0; k < n; ++k) {
    int p = (s + k) % n;
    int cur = ring[p], prev = ring[(p + n - 1) % n];
    int next = ring[(p + 1) % n], next2 = ring[(p + 2) % n];
    S_BO* bond = aro_bondAt(c, bomt, cur, next);
    if (!bond || bond->type != BT_AROMATIC) continue;
    S_BO* prevBond = aro_bondAt(c, bomt, prev, cur);
    S_BO* nextBond = aro_bondAt(c, bomt, next, next2);
    S_KIV_AT& A = c->atom(cur);
    S_KIV_AT& B = c->atom(next);
    assigned.append(bond);
    bool dbl = open(nextBond) && open(prevBond) && pat_conn(c, &B, bomt, na, true, true) <= 3 &&
               pat_conn(c, &A, bomt, na, true, true) <= 3 && !ringDonor(c, ring, A) && !ringDonor(c, ring, B) &&
               !check_sp2_nitrogen(&A, BT_DOUBLE) && !check_sp2_nitrogen(&B, BT_DOUBLE) &&
               (!preferCC || (A.element() == EL_C && B.element() == EL_C));
    bond->type = dbl ? BT_DOUBLE : BT_SINGLE;
    A.flags |= AT_KEK_TOUCHED;
    B.flags |= AT_KEK_TOUCHED;
  }
}

// Is the assignment acceptable: no plain carbon left without a double bond,
// unless a donor atom comes first. hasExo reports a carbon with an
// exocyclic double bond met before the decision.
bool check(ChemicalData* c, const GVector<uint16_t>& ring, S_BO** bomt, bool& hasExo) {
  bool ok = true;
  for (int p = 0; p < ring.size(); ++p) {
    S_KIV_AT& a = c->atom(ring[p]);
    if (exoCarbon(a)) {
      hasExo = true;
      continue;
    }
    if (ringDonor(c, ring, a)) return true;
    if (a.element() == EL_C && a.nNbr == pat_conn(c, &a, bomt, c->nAtoms(), true, true))
      ok = false;
  }
  return ok;
}

void untouch(ChemicalData* c, const GVector<S_BO*>& assigned) {
  for (int k = 0; k < assigned.size(); ++k) {
    c->atom(assigned[k]->atomA).flags &= ~AT_KEK_TOUCHED;
    c->atom(assigned[k]->atomB).flags &= ~AT_KEK_TOUCHED;
  }
}

void restore(const GVector<S_BO*>& assigned) {
  for (int k = 0; k < assigned.size(); ++k) assigned[k]->type = BT_AROMATIC;
}

}  // namespace kekule_cpp

int rng_nms(ChemicalData* c, const GVector<uint16_t>& ring, uint32_t mask) {
  int n = 0;
  for (int p = 0; p < ring.size(); ++p)
    if (c->atom(ring[p]).flags & mask) ++n;
  return n;
}

ring_struct* getNextRing(ChemicalData* c, Array<ring_struct>& rings) {
  ring_struct* best = nullptr;
  int bestScore = 0;
  for (int r = 0; r < rings.count; ++r) {
    ring_struct& rs = rings[r];
    if (rs.isDone || rs.failures != 0) continue;
    int score = 1000 * rng_nms(c, *rs.ring, AT_KEK_FIXED) + 100 - rs.degreeSum;
    if (score > bestScore) {
      bestScore = score;
      best = &rs;
    }
  }
  return best;
}

int pat_conn(ChemicalData* c, S_KIV_AT* a, S_BO** bomt, int nAtoms, bool aromaticAsOne,
             bool allBonds) {
  (void)nAtoms;
  // hStored holds the written hydrogen count plus one (0 = none written):
  // the valence in use adds the count itself, so [cH] can still take a
  // double bond.
  int h = a->hStored > 0 ? a->hStored - 1 : 0;
  if (a->nNbr == 0) return h;
  int i = c->atomIndex(a);
  int sum = 0;
  for (int k = 0; k < a->nNbr; ++k) {
    S_BO* b = aro_bondAt(c, bomt, i, c->atomIndex(a->nbr[k]));
    if (!b || (!allBonds && b->inRing == 0)) continue;
    switch (b->type) {
      case BT_SINGLE: sum += 1; break;
      case BT_DOUBLE: sum += 2; break;
      case BT_TRIPLE: sum += 3; break;
      case BT_AROMATIC: sum += aromaticAsOne ? 1 : 100; break;
      default: break;
    }
  }
  return sum + h;
}

bool check_sp2_nitrogen(const S_KIV_AT* a, int kind) {
  if (a->element() != EL_N) return false;
  for (int k = 0; k < a->nNbr; ++k) {
    const S_KIV_AT* cn = a->nbr[k];
    if (cn->element() != EL_C) continue;
    for (int s = 0; s < cn->nNbr && s < 16; ++s) {
      const S_KIV_AT* o = cn->nbr[s];
      if (o->element() != EL_O || o->nNbr - o->nHNbr != 1) continue;
      if (kind == 0 || cn->nbrType(s) == kind) return true;
    }
  }
  return false;
}

int cmp_ring_struct(const void* a, const void* b) {
  const ring_struct* x = *static_cast<const ring_struct* const*>(a);
  const ring_struct* y = *static_cast<const ring_struct* const*>(b);
  return x->degreeSum < y->degreeSum ? -1 : x->degreeSum > y->degreeSum ? 1 : 0;
}

int ChemicalData::a2k_startAtom(const GVector<uint16_t>& ring) {
  using namespace kekule_cpp;
  int n = ring.size();
  if (n == 0) return 0;
  for (int p = 0; p < n; ++p)
    if (ringDonor(this, ring, atom(ring[p]))) return p;
  for (int p = 0; p < n; ++p)
    if (atom(ring[p]).flags & AT_KEK_FIXED) return p;
  for (int p = 0; p < n; ++p)
    if (exoCarbon(atom(ring[p]))) return p;
  int best = 0;
  for (int p = 0; p < n; ++p)
    if (atom(ring[p]).nNbr >= atom(ring[best]).nNbr) best = p;
  return best;
}

bool ChemicalData::a3k_oneRing(const GVector<uint16_t>& ring, S_BO** bomt) {
  using namespace kekule_cpp;
  if (ring.size() == 0) return true;
  int s = a2k_startAtom(ring);
  GVector<S_BO*> assigned;
  bool preferCC = false, retried = false, ok = false, hasExo = false;
  for (;;) {
    assign(this, ring, s, bomt, preferCC, assigned);
    hasExo = preferCC;
    ok = check(this, ring, bomt, hasExo);
    if (ok || !hasExo || retried) break;
    // Again with double bonds only between carbons: the exocyclic C=X
    // takes the carbon's double bond.
    restore(assigned);
    untouch(this, assigned);
    assigned = GVector<S_BO*>();
    retried = true;
    preferCC = hasExo;
  }
  untouch(this, assigned);
  if (!ok) {
    restore(assigned);
    return false;
  }
  for (int k = 0; k < assigned.size(); ++k) {
    S_BO* b = assigned[k];
    atom(b->atomA).flags |= AT_KEK_FIXED;
    atom(b->atomB).flags |= AT_KEK_FIXED;
    b->flags &= ~BO_SMILES_ARO;
  }
  for (int p = 0; p < ring.size(); ++p) atom(ring[p]).flags |= hasExo ? AT_KEK_EXO : AT_KEK_DONE;
  return true;
}

void ChemicalData::aromatic2Kekule(S_BO** bomt) {
  using namespace kekule_cpp;
  int n = nAtoms();
  const uint32_t marks = AT_KEK_EXO | AT_KEK_DONE | AT_KEK_FIXED | AT_KEK_TOUCHED;
  for (int i = 0; i < n; ++i) atom(i).flags &= ~marks;
  S_BO** own = bomt ? nullptr : calc_bomt();
  S_BO** m = bomt ? bomt : own;

  // The records point into rings: the vector is held alone while they live.
  rings.unlink();
  Array<ring_struct> todo;
  for (int r = 0; r < rings.size(); ++r) {
    const GVector<uint16_t>& ring = rings[r];
    if (!selected(this, ring, m)) continue;
    ring_struct rs;
    rs.ring = &ring;
    for (int p = 0; p < ring.size(); ++p) rs.degreeSum += atom(ring[p]).nNbr;
    todo.append(rs);
  }
  // Each success finishes a ring and each ring fails at most once between
  // successes, so this ends after at most rings x (rings + 1) attempts.
  while (ring_struct* rs = getNextRing(this, todo)) {
    if (a3k_oneRing(*rs->ring, m)) {
      rs->isDone = true;
      for (int r = 0; r < todo.count; ++r) todo[r].failures = 0;
    } else {
      ++rs->failures;
    }
  }

  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (!b.inRing || b.atomA >= n || b.atomB >= n) continue;
    S_KIV_AT* ends[2] = {&atom(b.atomA), &atom(b.atomB)};
    auto exoOnly = [](const S_KIV_AT* a) {
      return (a->flags & AT_KEK_EXO) && !(a->flags & AT_KEK_DONE);
    };
    if (!exoOnly(ends[0]) && !exoOnly(ends[1])) continue;
    b.flags &= ~BO_AROMATIC;
    for (S_KIV_AT* a : ends) {
      if (a->flags & AT_KEK_DONE) continue;
      a->flags &= ~(AT_AROMATIC | AT_SMILES_AROMATIC);
      clearAroQuery(this, *a);
    }
  }
  for (int k = 0; k < nBonds(); ++k) bond(k).flags &= ~BO_HALF_ORDER;
  free(own);
}
