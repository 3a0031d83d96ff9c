// Double-bond stereo: which chain double bonds are stereogenic, their
// reference substituents, and their cis/trans configuration from SMILES
// directions, from 2D or 3D coordinates or from marks already stored;
// stereo 3 for bonds without information, and repairs of 2D layouts that
// contradict the stored configuration.
#include "chem/model/cistrans.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chem/smiles/lsqfit.h"

namespace cistrans_cpp {

const uint32_t kDirs = BO_DIR_UP | BO_DIR_DOWN;
const uint32_t kConf = BO_CT_CIS | BO_CT_TRANS;

int heavyDegree(const S_KIV_AT* a) { return int(a->nNbr) - int(a->nHNbr); }

int sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The bonds that pass keep, sorted by ct_bond_t key; equal keys keep the
// bond order, so the outcome does not depend on the sort's handling of
// ties. Leaving bonds out before sorting keeps the order of the others.
template <class Keep>
GVector<ct_bond_t> sortedBonds(ChemicalData& c, Keep keep) {
  std::vector<ct_bond_t> recs;
  recs.reserve(size_t(c.nBonds()));
  const int64_t n = c.nAtoms();
  for (int k = 0; k < c.nBonds(); ++k) {
    S_BO& b = c.bond(k);
    if (!keep(b)) continue;
    ct_bond_t r;
    r.bond = &b;
    int64_t ka = n * int64_t(c.atom(b.atomA).cipRank) + b.atomA;
    int64_t kb = n * int64_t(c.atom(b.atomB).cipRank) + b.atomB;
    r.key = std::min(ka, kb);
    recs.push_back(r);
  }
  std::stable_sort(recs.begin(), recs.end(), [](const ct_bond_t& x, const ct_bond_t& y) {
    return cmp_ctbond_wk(&x, &y) < 0;
  });
  GVector<ct_bond_t> out;
  out.reserve(int(recs.size()));
  for (const ct_bond_t& r : recs) out.append(r);
  return out;
}

// Rings from this size on take a trans double bond without strain (the
// smallest stable trans-cycloalkene has eight atoms).
const int kStereoRing = 8;

// The atoms of the smallest perceived ring through the bond, 0 when no
// ring holds it.
int smallestRingOf(const ChemicalData& c, const S_BO& b) {
  int best = 0;
  for (int r = 0; r < c.rings.size(); ++r) {
    const GVector<uint16_t>& ring = c.rings[r];
    const int n = ring.size();
    for (int p = 0; p < n; ++p) {
      const int x = ring[p], y = ring[(p + 1) % n];
      if ((x == b.atomA && y == b.atomB) || (x == b.atomB && y == b.atomA)) {
        if (best == 0 || n < best) best = n;
        break;
      }
    }
  }
  return best;
}

// A ring double bond whose configuration 3D coordinates hold: its ring is
// large enough for either.
bool largeRingBond(const ChemicalData& c, const S_BO& b) {
  if (b.inRing == 0 || c.dim() != 3 || (b.flags & BO_AROMATIC)) return false;
  const int size = smallestRingOf(c, b);
  return size >= kStereoRing;
}

bool bondsValid(const ChemicalData& c) {
  for (int k = 0; k < c.nBonds(); ++k)
    if (c.bond(k).atomA >= c.nAtoms() || c.bond(k).atomB >= c.nAtoms()) return false;
  return true;
}

// Moves the four points so that the first three (sa, a, b) lie as close as
// possible to the template (least-squares proper rotation and translation,
// or the translation alone when that already fits); the points are left
// alone when the fit fails.
void fitToTemplate(double pts[4][3], double length) {
  float tmpl[3][3] = {{float(-length / 2), float(length * std::sqrt(3.0) / 2), 0},
                      {0, 0, 0},
                      {float(length), 0, 0}};
  float moving[3][3];
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d < 3; ++d) moving[i][d] = float(pts[i][d]);
  float* ref[3] = {tmpl[0], tmpl[1], tmpl[2]};
  float* mov[3] = {moving[0], moving[1], moving[2]};
  double m[16], deviation;
  if (!kiv_superimpose(ref, mov, 3, m, &deviation)) return;
  for (int i = 0; i < 4; ++i) {
    double p[3] = {pts[i][0], pts[i][1], pts[i][2]};
    for (int r = 0; r < 3; ++r)
      pts[i][r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
  }
}

// Lays the bond from a to b along +x with a at the origin (the caller has
// translated a to the origin); false for a bond of no length.
struct BondFrame {
  double c = 1, s = 0, k = 1;
  bool rotated = false;
};

bool alignToX(ChemicalData& chem, const S_KIV_AT* a, const S_KIV_AT* b, BondFrame& f) {
  double dx = double(b->x) - a->x, dy = double(b->y) - a->y, dz = double(b->z) - a->z;
  double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(len > 0)) return false;
  f.c = std::max(-1.0, std::min(1.0, dx / len));
  if (std::fabs(std::fabs(f.c) - 1) >= 0.02) {
    f.s = std::sqrt(1 - f.c * f.c);
    f.k = dy > 0 ? -1 : 1;
    chem.applyMtx(f.c, f.k * f.s, -f.k * f.s, f.c, 0, 0, false);
    f.rotated = true;
  }
  return true;
}

void undoAlign(ChemicalData& chem, const BondFrame& f) {
  if (f.rotated) chem.applyMtx(f.c, -f.k * f.s, f.k * f.s, f.c, 0, 0, false);
}

void clearScratch(ChemicalData& c, uint32_t bits) {
  for (int i = 0; i < c.nAtoms(); ++i) c.atom(i).flags &= ~bits;
}

void mirrorMarked(ChemicalData& c, uint32_t bit) {
  for (int i = 0; i < c.nAtoms(); ++i)
    if (c.atom(i).flags & bit) c.atom(i).y = -c.atom(i).y;
}

S_KIV_AT* atomByText(ChemicalData& c, const KivString& text) {
  for (int i = 0; i < c.nAtoms(); ++i)
    if (c.atom(i).text == text) return &c.atom(i);
  return nullptr;
}

// The atom (already marked) and the atoms it newly reaches, marking them.
GVector<int> markSide(ChemicalData& c, S_KIV_AT* from) {
  std::vector<bool> had(size_t(c.nAtoms()));
  for (int i = 0; i < c.nAtoms(); ++i) had[size_t(i)] = (c.atom(i).flags & AT_VISITED) != 0;
  c.selectFromAtom(from, 0, AT_VISITED);
  GVector<int> side;
  side.append(c.atomIndex(from));
  for (int i = 0; i < c.nAtoms(); ++i)
    if (!had[size_t(i)] && (c.atom(i).flags & AT_VISITED)) side.append(i);
  return side;
}

}  // namespace cistrans_cpp

int cmp_ctbond_wk(const void* a, const void* b) {
  int64_t ka = static_cast<const ct_bond_t*>(a)->key;
  int64_t kb = static_cast<const ct_bond_t*>(b)->key;
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

S_BO* ChemicalData::findBondByAtoms(const S_KIV_AT* a, const S_KIV_AT* b) const {
  if (!bonds || !a || !b || !atoms) return nullptr;
  int ia = atomIndex(a), ib = atomIndex(b);
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& bo = (*bonds)[k];
    if ((bo.atomA == ia && bo.atomB == ib) || (bo.atomA == ib && bo.atomB == ia)) return &bo;
  }
  return nullptr;
}

int numctbonds(const ChemicalData* c, const S_KIV_AT* a) {
  if (!c || !a || !a->nbr) return 0;
  int n = 0;
  for (int k = 0; k < a->nNbr && a->nbr[k]; ++k) {
    const S_BO* b = c->findBondByAtoms(a, a->nbr[k]);
    if (b && (b->flags & cistrans_cpp::kDirs)) ++n;
  }
  return n;
}

bool checkAdjacentStereo(ChemicalData* c, S_KIV_AT* centre, S_KIV_AT* s1, S_KIV_AT* s2) {
  auto defined = [](const S_KIV_AT* a) { return a->parity == AP_ODD || a->parity == AP_EVEN; };
  if (defined(s1) || defined(s2)) return true;
  cistrans_cpp::clearScratch(*c, AT_VISITED | AT_MARK9);
  centre->flags |= AT_VISITED;
  s1->flags |= AT_VISITED;
  s2->flags |= AT_VISITED;
  GVector<S_KIV_AT*> level;
  level.append(s1);
  level.append(s2);
  for (;;) {
    GVector<S_KIV_AT*> next;
    for (int i = 0; i < level.size(); ++i) {
      S_KIV_AT* at = level[i];
      if (!at->nbr) continue;
      for (int k = 0; k < at->nNbr && at->nbr[k]; ++k) {
        S_KIV_AT* n = at->nbr[k];
        if (n->flags & AT_VISITED) continue;
        if (defined(n)) return true;
        n->flags |= AT_VISITED;
        next.append(n);
      }
    }
    if (next.size() < 2) return false;
    level = next;
  }
}

void ChemicalData::chooseCisTransAtoms(int n1, S_KIV_AT** c1, int n2, S_KIV_AT** c2,
                                       S_KIV_AT** out1, S_KIV_AT** out2) const {
  auto pick = [this](int n, S_KIV_AT** c) -> S_KIV_AT* {
    if (n <= 0) return nullptr;
    if (n == 1) return c[0];
    if (c[0]->cipRank != c[1]->cipRank) return c[0]->cipRank < c[1]->cipRank ? c[0] : c[1];
    return atomIndex(c[0]) < atomIndex(c[1]) ? c[0] : c[1];
  };
  if (out1) *out1 = pick(n1, c1);
  if (out2) *out2 = pick(n2, c2);
}

bool ChemicalData::checkCisTrans(S_KIV_AT* a, S_KIV_AT* b, S_KIV_AT** ref1, S_KIV_AT** ref2) {
  using cistrans_cpp::heavyDegree;
  if (!a || !b || !a->nbr || !b->nbr) return false;
  if (heavyDegree(a) == 1 || heavyDegree(b) == 1) return false;
  // An end holds at most three atoms with its partner: no allene centre,
  // no charged or hypervalent end with a fourth substituent.
  if (heavyDegree(a) + a->H(true) >= 4 || heavyDegree(b) + b->H(true) >= 4) return false;
  S_KIV_AT* cand[2][2];
  int n[2] = {0, 0};
  S_KIV_AT* ends[2] = {a, b};
  for (int e = 0; e < 2; ++e) {
    S_KIV_AT* at = ends[e];
    S_KIV_AT* partner = ends[1 - e];
    for (int k = 0; k < at->nNbr && at->nbr[k] && n[e] < 2; ++k) {
      S_KIV_AT* nb = at->nbr[k];
      if (nb == partner || nb->element() == EL_H || at->nbrType(k) != BT_SINGLE) continue;
      cand[e][n[e]++] = nb;
    }
    if (n[e] == 0) return false;
  }
  for (int e = 0; e < 2; ++e)
    if (n[e] == 2 && cand[e][0]->cipRank == cand[e][1]->cipRank &&
        !checkAdjacentStereo(this, ends[e], cand[e][0], cand[e][1]))
      return false;
  chooseCisTransAtoms(n[0], cand[0], n[1], cand[1], ref1, ref2);
  return true;
}

bool ChemicalData::checkCisTrans(S_BO* b, S_KIV_AT** ref1, S_KIV_AT** ref2) {
  if (!b || b->type != BT_DOUBLE || b->inRing != 0) return false;
  if (b->atomA >= nAtoms() || b->atomB >= nAtoms()) return false;
  return checkCisTrans(&atom(b->atomA), &atom(b->atomB), ref1, ref2);
}

int ChemicalData::calcCisTransFromCoord(S_KIV_AT* a, S_KIV_AT* b, S_KIV_AT* sa, S_KIV_AT* sb,
                                        bool mark, bool setStereo) {
  if (!a || !b || !sa || !sb) return 0;
  S_KIV_AT* p[4] = {sa, a, b, sb};
  if (b->cipRank < a->cipRank) {
    p[0] = sb;
    p[1] = b;
    p[2] = a;
    p[3] = sa;
  }
  double pts[4][3];
  for (int i = 0; i < 4; ++i) {
    pts[i][0] = p[i]->x;
    pts[i][1] = p[i]->y;
    pts[i][2] = p[i]->z;
  }
  if (dim() == 3) cistrans_cpp::fitToTemplate(pts, bondLength(false));
  const double *psa = pts[0], *pa = pts[1], *pb = pts[2], *psb = pts[3];
  double g = (pb[0] - pa[0]) * (pa[1] - psa[1]) - (pa[0] - psa[0]) * (pb[1] - pa[1]);
  double h = (psb[1] - pb[1]) * (pa[0] - pb[0]) - (psb[0] - pb[0]) * (pa[1] - pb[1]);
  int result = cistrans_cpp::sign(g) == cistrans_cpp::sign(h) ? 1 : -1;
  if (mark) {
    S_BO* bo = findBondByAtoms(a, b);
    if (bo) {
      // ctAt1 always names the substituent on atomA's side.
      bool aFirst = bo->atomA == atomIndex(a);
      bo->ctAt1 = int16_t(atomIndex(aFirst ? sa : sb));
      bo->ctAt2 = int16_t(atomIndex(aFirst ? sb : sa));
      bo->flags |= result > 0 ? BO_CT_CIS : BO_CT_TRANS;
    }
  }
  if (setStereo) {
    S_BO* low = findBondByAtoms(p[1], p[0]);
    S_BO* high = findBondByAtoms(p[2], p[3]);
    if (low) low->stereo = BS_WEDGE;
    if (high) high->stereo = result > 0 ? BS_WEDGE : BS_HASH;
  }
  return result;
}

int ChemicalData::calcCisTransFromBond(S_BO* bond, S_KIV_AT* a, S_KIV_AT* b, S_KIV_AT** sa,
                                       S_KIV_AT** sb, S_BO** bondSa, S_BO** bondSb) {
  if (sa) *sa = nullptr;
  if (sb) *sb = nullptr;
  if (bondSa) *bondSa = nullptr;
  if (bondSb) *bondSb = nullptr;
  if (!bond) bond = findBondByAtoms(a, b);
  if (!bond || !a || !b || bond->type != BT_DOUBLE || bond->inRing != 0) return 0;
  if (bond->ctAt1 >= 0 && bond->ctAt2 >= 0 && bond->ctAt1 < nAtoms() && bond->ctAt2 < nAtoms() &&
      (bond->flags & cistrans_cpp::kConf)) {
    if (sa) *sa = &atom(bond->ctAt1);
    if (sb) *sb = &atom(bond->ctAt2);
    return (bond->flags & BO_CT_CIS) ? 1 : -1;
  }
  S_KIV_AT* end[2] = {a, b};
  S_KIV_AT* last[2] = {nullptr, nullptr};
  S_BO* lastBond[2] = {nullptr, nullptr};
  int count[2] = {0, 0};
  for (int e = 0; e < 2; ++e) {
    S_KIV_AT* at = end[e];
    if (!at->nbr) return 0;
    for (int k = 0; k < at->nNbr && at->nbr[k]; ++k) {
      S_KIV_AT* nb = at->nbr[k];
      if (nb == end[1 - e]) continue;
      S_BO* nbBond = findBondByAtoms(at, nb);
      if (!nbBond || !(nbBond->flags & cistrans_cpp::kDirs)) continue;
      ++count[e];
      last[e] = nb;
      lastBond[e] = nbBond;
    }
    if (count[e] == 0) return 0;
  }
  bond->ctAt1 = int16_t(atomIndex(last[0]));
  bond->ctAt2 = int16_t(atomIndex(last[1]));
  if (sa) *sa = last[0];
  if (sb) *sb = last[1];
  if (bondSa) *bondSa = lastBond[0];
  if (bondSb) *bondSb = lastBond[1];
  bool differ = (lastBond[0]->flags & cistrans_cpp::kDirs) != (lastBond[1]->flags & cistrans_cpp::kDirs);
  return differ ? count[1] : -count[1];
}

void ChemicalData::assignCisTrans() {
  if (dim() == 0 || nAtoms() == 0 || nBonds() == 0 || !cistrans_cpp::bondsValid(*this)) return;
  for (int k = 0; k < nBonds(); ++k) bond(k).flags &= ~(cistrans_cpp::kDirs | cistrans_cpp::kConf);
  // Only chain double bonds can pass checkCisTrans, and the others are
  // passed over before it: they need no place in the order. In 3D the
  // double bonds of large rings are read from the coordinates too.
  GVector<ct_bond_t> recs = cistrans_cpp::sortedBonds(*this, [this](const S_BO& b) {
    return b.type == BT_DOUBLE && b.stereo != BS_CIS_TRANS_UNDEFINED &&
           (b.inRing == 0 || cistrans_cpp::largeRingBond(*this, b));
  });
  for (int k = 0; k < recs.size(); ++k) {
    S_BO* b = recs[k].bond;
    S_KIV_AT *r1 = nullptr, *r2 = nullptr;
    if (b->stereo == BS_CIS_TRANS_UNDEFINED) continue;
    const bool known = b->inRing == 0 ? checkCisTrans(b, &r1, &r2)
                                      : checkCisTrans(&atom(b->atomA), &atom(b->atomB), &r1, &r2);
    if (!known) continue;
    calcCisTransFromCoord(&atom(b->atomA), &atom(b->atomB), r1, r2, true, false);
  }
}

bool ChemicalData::assignCisTransFromSmiles() {
  using namespace cistrans_cpp;
  if (nBonds() == 0) return true;
  if (!bondsValid(*this)) return true;
  bool marked = false;
  for (int k = 0; k < nBonds(); ++k) {
    bond(k).flags &= ~BO_SWAP_ENDS;
    if (bond(k).flags & (kDirs | kConf)) marked = true;
  }
  // Without a direction or a stored configuration no bond has a relation
  // to take (calcCisTransFromBond gives 0 and writes nothing): what the
  // sweep leaves is the exchange of the reference atoms of each bond that
  // it would turn round and turn back.
  if (!marked) {
    for (int k = 0; k < nBonds(); ++k) {
      S_BO& b = bond(k);
      if (atom(b.atomB).cipRank < atom(b.atomA).cipRank) std::swap(b.ctAt1, b.ctAt2);
    }
    return true;
  }
  GVector<ct_bond_t> recs = sortedBonds(*this, [](const S_BO&) { return true; });
  struct Entry {
    S_BO* bond;
    S_KIV_AT* sa;
    S_KIV_AT* sb;
    int sign;
  };
  GVector<Entry> taken;
  GVector<S_BO*> exchanged;
  // One sweep; the number of bonds deferred because b's side carries more
  // than one direction (only while deferring is allowed).
  auto sweep = [&](bool mayDefer) {
    int deferred = 0;
    for (int k = 0; k < recs.size(); ++k) {
      S_BO* b = recs[k].bond;
      if (b->flags & BO_SWAP_ENDS) continue;
      if (atom(b->atomB).cipRank < atom(b->atomA).cipRank) {
        std::swap(b->atomA, b->atomB);
        exchanged.append(b);
      }
      S_KIV_AT *sa, *sb;
      S_BO *bsa, *bsb;
      int v = calcCisTransFromBond(b, &atom(b->atomA), &atom(b->atomB), &sa, &sb, &bsa, &bsb);
      if (v == 0) continue;
      if (mayDefer && std::abs(v) > 1) {
        ++deferred;
        continue;
      }
      b->flags |= BO_SWAP_ENDS;
      // A direction shared with another double bond is used up here.
      if (bsa && numctbonds(this, sa) > 1) bsa->flags &= ~kDirs;
      if (bsb && numctbonds(this, sb) > 1) bsb->flags &= ~kDirs;
      taken.append(Entry{b, sa, sb, v > 0 ? 1 : -1});
    }
    return deferred;
  };
  int previous = -1;
  int deferred = 0;
  for (;;) {
    deferred = sweep(true);
    if (deferred == 0 || deferred == previous) break;
    previous = deferred;
  }
  if (deferred > 0) sweep(false);
  for (int k = 0; k < nBonds(); ++k) bond(k).flags &= ~(kDirs | kConf);
  for (int k = 0; k < taken.size(); ++k) {
    const Entry& e = taken[k];
    S_KIV_AT *r1 = nullptr, *r2 = nullptr;
    if (!checkCisTrans(e.bond, &r1, &r2)) continue;
    // Taking the other substituent of one end reverses the relation.
    int s = ((r1 == e.sa) == (r2 == e.sb)) ? e.sign : -e.sign;
    e.bond->ctAt1 = int16_t(atomIndex(r1));
    e.bond->ctAt2 = int16_t(atomIndex(r2));
    e.bond->flags |= s > 0 ? BO_CT_CIS : BO_CT_TRANS;
  }
  for (int k = 0; k < exchanged.size(); ++k) {
    S_BO* b = exchanged[k];
    std::swap(b->atomA, b->atomB);
    std::swap(b->ctAt1, b->ctAt2);
  }
  return true;
}

void setIgnoreCTbonds(ChemicalData* c) {
  if (!c || c->nBonds() == 0 || !cistrans_cpp::bondsValid(*c)) return;
  for (int k = 0; k < c->nBonds(); ++k) {
    S_BO& b = c->bond(k);
    if (b.type != BT_DOUBLE || b.inRing != 0 || (b.flags & BO_AROMATIC)) continue;
    if (!c->checkCisTrans(&b, nullptr, nullptr)) continue;
    if (c->calcCisTransFromBond(&b, &c->atom(b.atomA), &c->atom(b.atomB), nullptr, nullptr, nullptr,
                                nullptr) == 0)
      b.stereo = BS_CIS_TRANS_UNDEFINED;
  }
}

bool hasNoCoordinates(const ChemicalData* c) {
  return c->maxX == 0 && c->minX == 0 && c->maxY == 0 && c->minY == 0 &&
         std::fabs(c->maxZ) <= 0.001f && std::fabs(c->minZ) <= 0.001f;
}

int ChemicalData::fixCisTrans() {
  using namespace cistrans_cpp;
  if (!bondsValid(*this)) return 0;
  int fixed = 0;
  for (int k = 0; k < nBonds(); ++k) {
    S_BO* bo = &bond(k);
    S_KIV_AT* a = &atom(bo->atomA);
    S_KIV_AT* b = &atom(bo->atomB);
    S_KIV_AT *sa, *sb;
    int v = calcCisTransFromBond(bo, a, b, &sa, &sb, nullptr, nullptr);
    if (v == 0) continue;
    int wanted = v > 0 ? 1 : -1;
    if (calcCisTransFromCoord(a, b, sa, sb, false, false) == wanted) continue;
    double px = a->x, py = a->y, pz = a->z;
    translate(-px, -py, -pz, false);
    BondFrame f;
    if (!alignToX(*this, a, b, f)) {
      // Both ends in one place: there is no side to mirror.
      translate(px, py, pz, false);
      continue;
    }
    clearScratch(*this, AT_VISITED | AT_MARK9);
    a->flags |= AT_VISITED | AT_MARK9;
    b->flags |= AT_VISITED | AT_MARK9;
    int ma = selectFromAtom(a, 0, AT_VISITED);
    int mb = selectFromAtom(b, 0, AT_MARK9);
    mirrorMarked(*this, int(a->nNbr) + ma > int(b->nNbr) + mb ? AT_MARK9 : AT_VISITED);
    undoAlign(*this, f);
    translate(px, py, pz, false);
    calcBoundaries(false);
    ++fixed;
  }
  return fixed;
}

bool ChemicalData::flipCisTrans(S_KIV_AT* a) {
  using namespace cistrans_cpp;
  if (!a || !a->nbr) return false;
  int singles = 0;
  S_KIV_AT* partner = nullptr;
  for (int k = 0; k < a->nNbr && a->nbr[k]; ++k) {
    if (a->nbrType(k) == BT_SINGLE) ++singles;
    else partner = a->nbr[k];
  }
  if (!partner || singles < 1 || singles > 2) return false;
  double px = a->x, py = a->y, pz = a->z;
  translate(-px, -py, -pz, false);
  BondFrame f;
  if (!alignToX(*this, a, partner, f)) {
    translate(px, py, pz, false);
    return false;
  }
  clearScratch(*this, AT_VISITED);
  a->flags |= AT_VISITED;
  partner->flags |= AT_VISITED;
  selectFromAtom(a, 0, AT_VISITED);
  mirrorMarked(*this, AT_VISITED);
  undoAlign(*this, f);
  translate(px, py, pz, false);
  calcBoundaries(false);
  return true;
}

void unfixChangedCisTrans(ChemicalData* before, ChemicalData* after) {
  using namespace cistrans_cpp;
  if (!before || !after || !bondsValid(*before) || !bondsValid(*after)) return;
  for (int k = 0; k < after->nBonds(); ++k) {
    S_BO* bo = &after->bond(k);
    S_KIV_AT *r1 = nullptr, *r2 = nullptr;
    if (!after->checkCisTrans(bo, &r1, &r2)) continue;
    S_KIV_AT* a = &after->atom(bo->atomA);
    S_KIV_AT* b = &after->atom(bo->atomB);
    if (a->text.isEmpty() || b->text.isEmpty() || r1->text.isEmpty() || r2->text.isEmpty()) continue;
    for (int j = 0; j < before->nBonds(); ++j) {
      S_BO& ob = before->bond(j);
      S_KIV_AT* oa = &before->atom(ob.atomA);
      S_KIV_AT* obb = &before->atom(ob.atomB);
      if (!(oa->text == a->text) || !(obb->text == b->text)) continue;
      S_KIV_AT* o1 = atomByText(*before, r1->text);
      S_KIV_AT* o2 = atomByText(*before, r2->text);
      if (o1 && o2) {
        int now = after->calcCisTransFromCoord(a, b, r1, r2, false, false);
        int was = before->calcCisTransFromCoord(oa, obb, o1, o2, false, false);
        if (now != was) {
          clearScratch(*after, AT_VISITED);
          a->flags |= AT_VISITED;
          b->flags |= AT_VISITED;
          GVector<int> sideA = markSide(*after, a);
          GVector<int> sideB = markSide(*after, b);
          const GVector<int>& smaller = sideA.size() <= sideB.size() ? sideA : sideB;
          for (int i = 0; i < smaller.size(); ++i) after->atom(smaller[i]).text = KivString();
        }
      }
      break;
    }
  }
}
