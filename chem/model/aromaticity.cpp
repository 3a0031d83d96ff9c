// Aromaticity perception: a Hueckel count (4n + 2 electrons, n >= 1) over
// each ring of the smallest set of smallest rings and then over each fused
// ring system, with per-atom electron counts by element group, ring size,
// neighbours, charge and ring bonds; the placement of the hydrogen of
// five-membered rings given as aromatic; the aromatic ring counts and the
// marks of flat (all-sp2) rings.
#include "chem/model/aromaticity.h"

#include <cstdlib>

#include "chem/model/textentry.h"

namespace aromaticity_cpp {

// The small helpers are inline: in the position-independent library a plain
// function may be interposed, and is then never inlined.
inline bool carbonGroup(int e) { return e == 0 || e == EL_C || e == EL_ANY || e == EL_AROMATIC; }
inline bool nitrogenGroup(int e) { return e == EL_N || e == 15 || e == 33; }
inline bool chalcogenGroup(int e) { return e == EL_O || e == EL_S || e == 34; }

inline int heavyDegree(const S_KIV_AT& a) { return a.nNbr - a.nHNbr; }
// Integer division drops the remainder, so a stored charge of 12 gives 1, while anything from -11
// to 11 counts as neutral.
inline int formalCharge(const S_KIV_AT& a) { return a.common.charge / 12; }

// Only four ring slots are looked at, and zero marks an unused one; qualifies compares the result
// with exactly 1 or 2.
inline int ringCount(const S_KIV_AT& a) {
  int n = 0;
  for (int k = 0; k < 4; ++k)
    if (a.ringSize(k)) ++n;
  return n;
}

// Clears the aromatic query of an atom and of the entries of its list.
void clearAroQuery(ChemicalData* c, S_KIV_AT& a) {
  a.common.aroQuery = 0;
  // alsIndex is one-based with 0 for no list, hence the - 1 below; an index past the list count is
  // ignored.
  if (!a.alsIndex || !c->atomLists || a.alsIndex > c->atomLists->count) return;
  S_ALS& l = (*c->atomLists)[a.alsIndex - 1];
  for (int k = 0; k < l.count && k < 16; ++k)
    if (l.items[k].element) l.items[k].aroQuery = 0;
}

// Calls f on every bond whose two atoms are both in the mask, once each.
template <class F>
void forBondsIn(ChemicalData* c, const KivBitSet& m, S_BO** bomt, F f) {
  int n = c->nAtoms();
  if (!bomt) {
    for (int k = 0; k < c->nBonds(); ++k) {
      S_BO& b = c->bond(k);
      if (b.atomA < n && b.atomB < n && b.atomA < m.size() && b.atomB < m.size() &&
          m[b.atomA] && m[b.atomB])
        f(b);
    }
    return;
  }
  // Walks neighbours instead of all bonds. A pair is taken only from its lower-numbered atom (j <=
  // i is skipped), which keeps f to one call per bond. Atom i is not range-checked here:
  // ar_ringIsAromatic has already turned away masks reaching past the last atom.
  for (int i = -1; m.nextSetBit(&i);) {
    S_KIV_AT& a = c->atom(i);
    for (int k = 0; k < a.nNbr; ++k) {
      int j = c->atomIndex(a.nbr[k]);
      if (j <= i || j >= m.size() || !m[j]) continue;
      if (S_BO* b = bomt[size_t(i) * size_t(n) + j]) f(*b);
    }
  }
}

// Pass 1 to 8 of the choice of the atom that carries the hydrogen of a
// five-membered ring given as aromatic without saying where it is.
bool qualifies(const S_KIV_AT& a, int pass) {
  // Lower passes are preferred. Hydrogens held as atoms are taken out of both degree and bond sum:
  // with two heavy neighbours, one hydrogen atom and bondOrderSum 3, pass 2 sees 3 - 1 = 2 and
  // accepts.
  int heavy = heavyDegree(a);
  bool given = (a.flags & AT_SMILES_AROMATIC) != 0;
  bool neutral = formalCharge(a) == 0;
  int rings = ringCount(a);
  switch (pass) {
    case 1: return heavy == 2 && a.hStored == 2;
    case 2: return heavy == 2 && a.bondOrderSum - a.nHNbr == 2 && a.nHNbr == 1;
    case 3: return heavy == 2 && a.bondOrderSum - a.nHNbr == 2 && neutral;
    case 4: return heavy == 2 && given && a.nHNbr == 1;
    case 5: return heavy == 3 && given && neutral && rings == 1;
    case 6: return heavy == 3 && neutral && rings == 1;
    case 7: return heavy == 3 && neutral && given && rings == 2;
    case 8: return heavy == 3 && neutral && rings == 2;
  }
  return false;
}

// The first atom of the first pass that qualifies; with the preference on,
// else the first nitrogen-group atom given as aromatic; -1 when none.
int hydrogenCarrier(ChemicalData* c, const KivBitSet& m) {
  // The pass is the outer loop, so a higher-numbered atom that fits pass 2 wins over a
  // lower-numbered one that fits only pass 5. Within one pass the lowest index wins.
  for (int pass = 1; pass <= 8; ++pass)
    for (int i = -1; m.nextSetBit(&i);) {
      const S_KIV_AT& a = c->atom(i);
      int e = a.element();
      if ((nitrogenGroup(e) || e == EL_ANY) && qualifies(a, pass)) return i;
    }
  // A null pointer counts as the preference being off; the -1 then leaves the caller's electron
  // sum unchanged.
  bool ignore = pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS && *pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS;
  if (!ignore) return -1;
  for (int i = -1; m.nextSetBit(&i);) {
    const S_KIV_AT& a = c->atom(i);
    int e = a.element();
    if ((nitrogenGroup(e) || e == EL_ANY) && (a.flags & AT_SMILES_AROMATIC)) return i;
  }
  return -1;
}

// Electrons atom i gives to a ring of s atoms; -1 rejects the ring.
int electrons(ChemicalData* c, int i, int s, S_BO** bomt) {
  // s is the atom count of the whole mask, not of the atom's own smallest ring. In a fused system
  // of 9 atoms a nitrogen therefore takes neither the 6 nor the 5 branch and gives 1.
  S_KIV_AT& a = c->atom(i);
  int n = c->nAtoms();
  int e = a.element();
  bool marked = (a.flags & (AT_AROMATIC | AT_SMILES_AROMATIC)) != 0;
  if (carbonGroup(e) || (nitrogenGroup(e) && s == 6)) {
    if (carbonGroup(e) && a.nNbr + a.H(false) > 3) return -1;
    // A mark is enough without looking at the bonds. Since AT_AROMATIC is also set by rings
    // confirmed earlier, an atom rejected in one sweep of findAromaticRings can be accepted in the
    // next.
    if (marked || ar_patHasRingDoubleBond(c, n, &a, bomt, nullptr, true)) return 1;
    return -1;
  }
  if (nitrogenGroup(e) && s == 5) {
    if (formalCharge(a) != 0) return 1;
    int heavy = heavyDegree(a);
    bool ringDouble = ar_patHasRingDoubleBond(c, n, &a, bomt, nullptr, false);
    // The lone pair counts when no ring double bond uses the nitrogen. Pyrrole drawn with double
    // bonds gives 2 + 4 x 1 = 6. Given as aromatic, its two-connected nitrogen is marked and gives
    // 1, so the sum is 5 until hydrogenCarrier supplies the sixth electron.
    if ((heavy == 3 && !ringDouble) || (heavy == 2 && !marked && !ringDouble)) {
      a.flags |= AT_TWO_ELECTRON;
      return 2;
    }
    return 1;
  }
  if (nitrogenGroup(e)) return 1;
  if (chalcogenGroup(e)) {
    // Only a neutral, two-connected atom of valence 2 takes part, as in furan: 2 + 4 x 1 = 6. Any
    // other state rejects the ring.
    if (a.nNbr + a.H(false) == 2 && a.V() == 2 && formalCharge(a) == 0) {
      a.flags |= AT_TWO_ELECTRON;
      return 2;
    }
    return -1;
  }
  return -1;
}

// ar_patHasAnyRingBond and hasExocyclicDoubleBond, inline for the ring
// check, which asks them for every atom of every ring it tries.
inline bool anyBondInto(ChemicalData* c, const S_KIV_AT* a, const KivBitSet& ring) {
  for (int k = 0; k < a->nNbr && k < 16; ++k) {
    if (a->nbrType(k) != BT_ANY) continue;
    int j = c->atomIndex(a->nbr[k]);
    if (j < ring.size() && ring[j]) return true;
  }
  return false;
}

inline bool exocyclicDouble(const S_KIV_AT* a) {
  if (a->element() != EL_C) return false;
  for (int k = 0; k < a->nNbr && k < 16; ++k) {
    const S_KIV_AT* o = a->nbr[k];
    // The partner must have a as its sole heavy neighbour, so C=O and C=CH2 qualify but C=CHR does
    // not.
    if (a->nbrType(k) == BT_DOUBLE && o->nNbr - o->nHNbr == 1) return true;
  }
  return false;
}

}  // namespace aromaticity_cpp

S_BO* aro_bondAt(ChemicalData* c, S_BO** bomt, int i, int j) {
  int n = c->nAtoms();
  if (i < 0 || j < 0 || i >= n || j >= n) return nullptr;
  // The index is computed in size_t because n * n passes the range of a 32-bit int from about
  // 46,000 atoms.
  if (bomt) return bomt[size_t(i) * size_t(n) + j];
  for (int k = 0, m = c->nBonds(); k < m; ++k) {
    S_BO& b = c->bond(k);
    if ((b.atomA == i && b.atomB == j) || (b.atomA == j && b.atomB == i)) return &b;
  }
  return nullptr;
}

bool ar_patHasRingDoubleBond(ChemicalData* c, int nAtoms, S_KIV_AT* a, S_BO** bomt,
                             int* aromaticCount, bool mode) {
  (void)nAtoms;
  int i = c->atomIndex(a);
  int n = c->nAtoms();
  int aro = 0, dbl = 0;
  for (int k = 0; k < a->nNbr; ++k) {
    int j = c->atomIndex(a->nbr[k]);
    // The matrix cell directly when there is one (both atoms lie within).
    S_BO* b = bomt && unsigned(i) < unsigned(n) && unsigned(j) < unsigned(n) ? bomt[size_t(i) * size_t(n) + j]
                                                                             : aro_bondAt(c, bomt, i, j);
    if (!b || b->inRing == 0) continue;
    // This returns before aromaticCount is written, so the caller's variable keeps its old value.
    if (b->type == BT_TRIPLE) return false;
    if (b->type == BT_AROMATIC || (b->flags & (BO_ARO_IMPLICIT | BO_HALF_ORDER))) ++aro;
    else if (b->type == BT_DOUBLE) ++dbl;
  }
  if (aromaticCount) *aromaticCount = aro;
  // With mode, two ring double bonds and no aromatic-looking bond give false, while one
  // aromatic-looking bond is enough whatever dbl is.
  return mode ? (aro > 0 || dbl == 1) : dbl > 0;
}

bool ar_patHasAnyRingBond(ChemicalData* c, S_KIV_AT* a, const KivBitSet& ring) {
  return aromaticity_cpp::anyBondInto(c, a, ring);
}

bool hasExocyclicDoubleBond(const S_KIV_AT* a) { return aromaticity_cpp::exocyclicDouble(a); }

bool ar_ringIsAromatic(ChemicalData* c, const KivBitSet& ring, S_BO** bomt, bool& unused,
                       int& size) {
  using namespace aromaticity_cpp;
  (void)unused;
  size = ring.weight();
  int s = size;
  int e = 0;
  bool exo = false, anyTwo = false;
  for (int i = -1; ring.nextSetBit(&i);) {
    // The early returns in this loop skip the bond marking below, but AT_TWO_ELECTRON marks
    // already set by electrons stay on the atoms.
    if (i >= c->nAtoms()) return false;
    S_KIV_AT& a = c->atom(i);
    if (a.nNbr > 3 || anyBondInto(c, &a, ring)) return false;
    // Only noted, not returned: the ring cannot become aromatic any more, yet its half-order bonds
    // must still get BO_SMILES_ARO below.
    if (!exo && exocyclicDouble(&a)) exo = true;
    int got = electrons(c, i, s, bomt);
    if (got < 0) return false;
    e += got;
  }
  for (int i = -1; ring.nextSetBit(&i);)
    if (c->atom(i).flags & AT_TWO_ELECTRON) anyTwo = true;
  if (s == 5 && !(c->flags & CH_KEEP_AROMATICITY) && !anyTwo) {
    int h = hydrogenCarrier(c, ring);
    if (h >= 0) {
      c->atom(h).flags |= AT_TWO_ELECTRON;
      ++e;
    }
  }
  // Sums of 6 and 10 pass, 5 and 8 fail; e > 2 keeps out the two-electron case, which the
  // remainder test alone would accept.
  bool aromatic = !exo && e > 2 && (e - 2) % 4 == 0;
  forBondsIn(c, ring, bomt, [&](S_BO& b) {
    S_KIV_AT* ends[2] = {&c->atom(b.atomA), &c->atom(b.atomB)};
    if (aromatic) {
      if (b.flags & BO_HALF_ORDER) b.type = BT_AROMATIC;
      b.flags = (b.flags | BO_AROMATIC) & ~BO_ARO_IMPLICIT;
      for (S_KIV_AT* a : ends) {
        clearAroQuery(c, *a);
        a->flags = (a->flags | AT_AROMATIC) & ~AT_SMILES_AROMATIC;
        // AT_TWO_ELECTRON shares a scratch bit that findAromaticRings clears at its end, so the
        // lasting record is AT_ARO_DONOR.
        if (a->flags & AT_TWO_ELECTRON) a->flags |= AT_ARO_DONOR;
      }
    } else if (b.flags & BO_HALF_ORDER) {
      // The type is left alone here because a later ring or the fused system may still confirm the
      // bond; ar_checkAro turns what carries this flag into BT_AROMATIC.
      b.flags |= BO_SMILES_ARO;
      for (S_KIV_AT* a : ends) clearAroQuery(c, *a);
    }
  });
  return aromatic;
}

void ChemicalData::findAromaticRings(const GVector<KivBitSet>& masks, S_BO** bomt) {
  int n = nAtoms();
  for (int i = 0; i < n; ++i) {
    atom(i).seq = uint16_t(i);
    atom(i).flags &= ~(AT_VISITED | AT_MARK9);
  }
  S_BO** own = bomt ? nullptr : calc_bomt();
  S_BO** m = bomt ? bomt : own;
  GVector<char> found(masks.size(), 0);
  bool progress = true;
  // Sweeps repeat because one confirmed ring marks atoms that its neighbours share. Each further
  // sweep needs a new success, so three masks take at most four sweeps.
  while (progress) {
    progress = false;
    for (int r = 0; r < masks.size(); ++r) {
      if (found[r]) continue;
      bool unused = false;
      int size = 0;
      if (ar_ringIsAromatic(this, masks[r], m, unused, size)) {
        found.r(r) = 1;
        progress = true;
      }
    }
  }
  for (int i = 0; i < n; ++i) atom(i).flags &= ~(AT_VISITED | AT_MARK9);
  // Only a matrix made here is released; own is null when the caller passed one, and free accepts
  // null.
  free(own);
}

bool ar_checkAro(ChemicalData* c, const GVector<uint16_t>& ring, bool& toConvert, S_BO** bomt) {
  int n = ring.size();
  int count = 0;
  bool all = true;
  for (int p = 0; p < n; ++p) {
    // Membership of this ring's atoms is what counts, not its own electron sum: a ring whose atoms
    // were all marked through other rings or the fused system also answers true.
    if (!(c->atom(ring[p]).flags & AT_AROMATIC)) all = false;
    S_BO* b = aro_bondAt(c, bomt, ring[p], ring[(p + 1) % n]);
    if (!b) continue;
    if (b->flags & BO_SMILES_ARO) {
      b->type = BT_AROMATIC;
      ++count;
    } else if (b->type == BT_AROMATIC) {
      ++count;
    }
  }
  if (all)
    for (int p = 0; p < n; ++p)
      if (S_BO* b = aro_bondAt(c, bomt, ring[p], ring[(p + 1) % n])) b->flags |= BO_AROMATIC;
  // One bond may be missing: a five-membered ring qualifies with 4 or 5 such bonds, not with 3.
  toConvert = count == n || count == n - 1;
  return all;
}

void ChemicalData::findAromaticRings(int& count, S_BO** bomt) {
  nAroRings5 = nAroRings6 = nAroRingsOther = 0;
  count = 0;
  int n = nAtoms();
  if (!(flags & CH_KEEP_AROMATICITY)) {
    for (int i = 0; i < n; ++i) atom(i).flags &= ~(AT_AROMATIC | AT_ARO_DONOR);
    for (int k = 0; k < nBonds(); ++k) bond(k).flags &= ~BO_AROMATIC;
  }
  // One matrix for both rounds and the ring check.
  S_BO** own = bomt ? nullptr : calc_bomt();
  S_BO** m = bomt ? bomt : own;
  // Single rings go first so that their marks are in place for the fused systems. The second round
  // finds cases such as azulene, whose rings of 5 and 7 electrons both fail while the whole system
  // has 10.
  findAromaticRings(getRings(-1), m);
  findAromaticRings(getRingSystem(-1, false), m);
  for (int r = 0; r < rings.size(); ++r) {
    bool toConvert = false;
    if (ar_checkAro(this, rings[r], toConvert, m)) {
      int s = rings[r].size();
      uint8_t& counter = s == 5 ? nAroRings5 : s == 6 ? nAroRings6 : nAroRingsOther;
      // The counters are 8 bits wide and stop at 255 instead of wrapping to 0.
      if (counter < 255) ++counter;
    }
    if (toConvert) ++count;
  }
  // Has to follow both rounds, since it reads the final AT_AROMATIC marks of the two end atoms.
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (b.type == BT_AROMATIC || !(b.flags & BO_SINGLE_OR_ARO)) continue;
    if (b.atomA >= n || b.atomB >= n) continue;
    if ((atom(b.atomA).flags & AT_AROMATIC) && (atom(b.atomB).flags & AT_AROMATIC))
      b.flags |= BO_ARO_IMPLICIT;
  }
  free(own);
}

void ChemicalData::recalcAromaticity() {
  S_BO** m = calc_bomt();
  // The marks of the input are dropped first, so that electrons must judge atoms by their bonds.
  // Bonds of type BT_AROMATIC keep their type and still count as aromatic-looking.
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_SMILES_AROMATIC;
  for (int k = 0; k < nBonds(); ++k) bond(k).flags &= ~(BO_ARO_IMPLICIT | BO_HALF_ORDER);
  int count = 0;
  findAromaticRings(count, m);
  calcConnectivity(0);
  assignHyb();
  free(m);
}

void markFlatRings(ChemicalData* c) {
  int n = c->nAtoms();
  // AT_FLAT_RING is the same bit as AT_VISITED, which findAromaticRings clears; perception run
  // after this function would wipe the marks.
  for (int i = 0; i < n; ++i) c->atom(i).flags &= ~AT_FLAT_RING;
  for (int r = 0; r < c->rings.size(); ++r) {
    bool sp2 = false;
    c->ringInfo(c->rings[r], nullptr, nullptr, nullptr, nullptr, nullptr, &sp2, nullptr);
    if (!sp2) continue;
    const GVector<uint16_t>& ring = c->rings[r];
    for (int p = 0; p < ring.size(); ++p) c->atom(ring[p]).flags |= AT_FLAT_RING;
  }
  for (int k = 0; k < c->nBonds(); ++k) {
    S_BO& b = c->bond(k);
    if (!b.inRing || b.atomA >= n || b.atomB >= n) continue;
    S_KIV_AT& A = c->atom(b.atomA);
    S_KIV_AT& B = c->atom(b.atomB);
    if (!(A.flags & AT_FLAT_RING) || !(B.flags & AT_FLAT_RING)) continue;
    // Each atom keeps its own code for the bond, so both directions are written. A neighbour slot
    // has 4 bits, which limits a 32-bit word to 8 slots; slot 2 gets 3 << 8 = 0x300.
    S_KIV_AT* ends[2][2] = {{&A, &B}, {&B, &A}};
    for (auto& e : ends)
      for (int s = 0; s < e[0]->nNbr && s < 8; ++s)
        if (e[0]->nbr[s] == e[1]) e[0]->nbrBondFlags |= 3u << (4 * s);
    b.flags |= BO_STEREO_EITHER;
  }
}
