// Automatic bond typing from 3D coordinates. Known groups are rewritten by
// pattern rules first; then the geometry decides: atoms nearly in line get
// triple bonds, flat rings of five and six atoms are typed aromatic, flat
// three-connected and wide-angled two-connected atoms are sp2 and take
// double bonds by element rules in a fixed order of passes, and the flat
// rings finally get Kekule forms. Also: the overlong bonds of three-membered
// rings, which a coordinate file may join by mistake.
#include "chem/model/bondorders3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const NormRule norm_rules[] = {
    {"*-N(~[O;D1])~[O;D1]", "*-N(=O)=O", "Nitro", 1},
    {"*-C(-[N+/2;D1])-[N+/2]", "*-C(=N)-N", "CNN", 1},
    {"S(=O)([OH])(-*)(-*)", "S(=O)(=O)(-*)(-*)", "Sulfonyl", 1},
    {"S(~[O;D1])(~[O;D1])(-*)", "S(=O)(=O)(-*)", "Sulfonyl", 2},
    {"P(~[O;D1])(~[O])(~[O])(-*)", "P(=O)(-O)(-O)(-*)", "Phophorous", 1},
    {"P(-[O;D1])(-[O])(-[O])(-*)", "P(=O)(-O)(-O)(-*)", "Phophorous", 1},
    {"*-[N-]-[N+]#N", "*-N=[N+]=[N-]", "Azide", 1},
    {"[C-]-[N+]#N", "C=[N+]=[N-]", "Diazo", 1},
    {"C(~[O;D1])~[O;D1]", "C(=O)O", "VEK COOH", 2},
    {nullptr, nullptr, nullptr, 0},
};

namespace bondorders3d_cpp {

// The fixed rules applied after the table: amides, thioesters, thioamides,
// ureas in rings and one fused pyrimidinone (query, replacement).
const char* const kFixedRules[][2] = {
    {"N(~*)(~*)~C~[O;D1]", "N(-*)(-*)-C=O"},
    {"[C;D3](~*)(~S~*)~[O;D1]", "C(-*)(-S-*)=O"},
    {"[C;D3](~*)(~N~*)~[O;D1]", "C(-*)(-N-*)=O"},
    {"[C;D3](~*)(~S~*)~[S;D1]", "C(-*)(-S-*)=S"},
    {"[C;D3](~*)(~N~*)~[S;D1]", "C(-*)(-N-*)=S"},
    {"[N;!R0]~C(~[N;!R0])~[O;D1]", "N-C(-N)=O"},
    {"C(~C(~C(~[N;D2]1)~[O;D1])~N)(~[*;D2]~C~1*)~N", "C(=C(C(N1)=O)N)(*=C1*)N"},
};

// Geometric limits: flatness of a triple product, the linear and planar
// angles in degrees, and the z extent below which there is no 3D.
const double kFlat = 0.22;
const double kWorstFlat = 0.33;
const double kLinearTolerance = 10;
const double kNoDepth = 0.001;
const double kDegrees = 57.29577951308232;
const double kTiny = 2.220446049250313e-15;

struct Vec {
  double x, y, z;
};

Vec sub(const S_KIV_AT& a, const S_KIV_AT& b) {
  return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}

Vec unit(Vec v) {
  double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l <= kTiny) return v;
  return {v.x / l, v.y / l, v.z / l};
}

// (a x b) . c
double triple(const Vec& a, const Vec& b, const Vec& c) {
  return (a.y * b.z - a.z * b.y) * c.x + (a.z * b.x - a.x * b.z) * c.y +
         (a.x * b.y - a.y * b.x) * c.z;
}

double distance(const S_KIV_AT& a, const S_KIV_AT& b) {
  Vec d = sub(a, b);
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The angle p-a-q in degrees.
double angle(const S_KIV_AT& a, const S_KIV_AT& p, const S_KIV_AT& q) {
  WPoint u(p.x - a.x, p.y - a.y, p.z - a.z), v(q.x - a.x, q.y - a.y, q.z - a.z);
  double c = WPoint::angleBetween(u, v);
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  return std::acos(c) * kDegrees;
}

int heavyDegree(const S_KIV_AT& a) { return a.nNbr - a.nHNbr; }
bool terminal(const S_KIV_AT& a) { return heavyDegree(a) == 1; }
int freeValence(const S_KIV_AT& a) { return a.H(false); }
bool inRing(const S_KIV_AT& a) { return a.ringSizes != 0; }

void clearAtomBits(ChemicalData& c, uint32_t bits) {
  for (int i = 0, n = c.nAtoms(); i < n; ++i) c.atom(i).flags &= ~bits;
}

// A double (order 2) or triple (order 3) bond between a and b, with the
// sums, neighbour codes and hybridisations that go with it.
void makeBond(ChemicalData& c, S_KIV_AT* a, S_KIV_AT* b, int order) {
  S_BO* bond = c.findBondByAtoms(a, b);
  if (!bond) return;
  a->bondOrderSum = uint8_t(a->bondOrderSum + order - 1);
  b->bondOrderSum = uint8_t(b->bondOrderSum + order - 1);
  bond->type = uint8_t(order);
  set_btat(a, b, order);
  set_btat(b, a, order);
  a->hyb = b->hyb = uint8_t(order == 2 ? 2 : 1);
}

typedef GVector<KivPair<Chemical, Chemical>> RulePairs;

// The typing rules of the table, then the fixed rules, as chemicals: read
// on first use and kept for the program's life (a hetero group of a PDB
// read is typed in a fraction of a millisecond).
const RulePairs& tableRules() {
  static const RulePairs rules = [] {
    RulePairs r;
    for (int k = 0; norm_rules[k].pattern; ++k)
      if (norm_rules[k].ruleFlags & 3)
        r.append(KivPair<Chemical, Chemical>(Chemical(KivString(norm_rules[k].pattern), nullptr),
                                             Chemical(KivString(norm_rules[k].replacement), nullptr)));
    return r;
  }();
  return rules;
}

const RulePairs& fixedRules() {
  static const RulePairs rules = [] {
    RulePairs r;
    for (const auto& rule : kFixedRules)
      r.append(KivPair<Chemical, Chemical>(Chemical(KivString(rule[0]), nullptr), Chemical(KivString(rule[1]), nullptr)));
    return r;
  }();
  return rules;
}

// Applies every rule of the table meant for bond typing, perceiving after
// each that changed something, then the fixed rules.
void applyGroupRules(ChemicalData& c) {
  const RulePairs& table = tableRules();
  for (int r = 0; r < table.size(); ++r)
    if (c.replaceExact(table[r].first, table[r].second, 0, false) > 0) c.processChemical_new(true);
  const RulePairs& fixed = fixedRules();
  for (int r = 0; r < fixed.size(); ++r) c.replaceExact(fixed[r].first, fixed[r].second, 0, false);
}

void markLinearAtoms(ChemicalData& c) {
  for (int i = 0, n = c.nAtoms(); i < n; ++i) {
    S_KIV_AT& a = c.atom(i);
    if (a.nNbr == 2 && std::fabs(angle(a, *a.nbr[0], *a.nbr[1]) - 180) <= kLinearTolerance)
      a.flags |= AT_BT_LINEAR;
  }
}

// Flat rings become aromatic candidates with bonds of type 4; their count.
int markFlatRings(ChemicalData& c) {
  int count = 0;
  for (int r = 0; r < c.rings.size(); ++r) {
    const GVector<uint16_t>& ring = c.rings[r];
    if (!c.ringMaybeAromatic(ring)) continue;
    ++count;
    int n = ring.size();
    for (int k = 0; k < n; ++k) {
      S_KIV_AT& a = c.atom(ring[k]);
      a.flags = (a.flags | AT_SMILES_AROMATIC | AT_BT_ARO_RING) & ~AT_BT_PLANAR;
      S_BO* b = c.findBondByAtoms(&a, &c.atom(ring[(k + 1) % n]));
      if (b) {
        b->type = BT_AROMATIC;
        b->flags |= BO_HALF_ORDER;
      }
    }
  }
  c.calcConnectivity(0);
  return count;
}

// The first neighbour of a other than not1 and not2; null when none.
S_KIV_AT* otherNeighbour(const S_KIV_AT& a, const S_KIV_AT* not1, const S_KIV_AT* not2) {
  for (int k = 0; k < a.nNbr; ++k)
    if (a.nbr[k] != not1 && a.nbr[k] != not2) return a.nbr[k];
  return nullptr;
}

// sp2 from geometry for chain atoms not yet marked.
void markPlanarAtoms(ChemicalData& c) {
  const uint32_t skip = AT_BT_LINEAR | AT_BT_ARO_RING | AT_BT_PLANAR;
  for (int i = 0, n = c.nAtoms(); i < n; ++i) {
    S_KIV_AT& a = c.atom(i);
    if ((a.flags & skip) || inRing(a)) continue;
    if (a.nNbr == 3) {
      if (std::fabs(a.signedVolume(a.nbr[0], a.nbr[1], a.nbr[2])) < kFlat) a.flags |= AT_BT_PLANAR;
    } else if (a.nNbr == 2) {
      S_KIV_AT* n0 = a.nbr[0];
      S_KIV_AT* n1 = a.nbr[1];
      S_KIV_AT* q = inRing(*n0) ? n0 : inRing(*n1) ? n1 : n0->nNbr == 3 ? n0 : n1->nNbr == 3 ? n1
                                                                                         : nullptr;
      double wide = angle(a, *n0, *n1);
      S_KIV_AT* x = q ? otherNeighbour(*q, &a, nullptr) : nullptr;
      if (q && x) {
        double flat = std::fabs(a.signedVolume(n1, n0, x));
        S_KIV_AT* y = otherNeighbour(*q, &a, x);
        if (y) flat = std::max(flat, std::fabs(a.signedVolume(n0, n1, y)));
        if (flat < kFlat && wide >= 116.5) a.flags |= AT_BT_PLANAR;
      } else if (!q && wide >= 118) {
        a.flags |= AT_BT_PLANAR;
      }
      if (!(a.flags & AT_BT_PLANAR) && (terminal(*n0) || terminal(*n1)) && wide >= 120)
        a.flags |= AT_BT_PLANAR;
    }
  }
  for (int r = 0; r < c.rings.size(); ++r)
    if (c.rings[r].size() == 3)
      for (int k = 0; k < 3; ++k) c.atom(c.rings[r][k]).flags &= ~AT_BT_PLANAR;
}

bool partnerOk(const S_KIV_AT& b) {
  return (b.flags & (AT_BT_ARO_RING | AT_BT_PLANAR)) && okForDoubleBond(&b, false);
}

// The smallest ring holding both a and b; 0 when none does.
int smallestRingOfBond(const ChemicalData& c, const S_KIV_AT* a, const S_KIV_AT* b) {
  NumVector<int> ra = c.findAtomRings(a);
  int ib = c.atomIndex(b), best = 0;
  for (int p = 0; p < ra.size(); ++p) {
    const GVector<uint16_t>& ring = c.rings[ra[p]];
    bool holds = false;
    for (int k = 0; k < ring.size() && !holds; ++k) holds = ring[k] == ib;
    if (holds && (best == 0 || ring.size() < best)) best = ring.size();
  }
  return best;
}

// The rings of up to six atoms around c stop being aromatic candidates;
// the number of rings cleared.
int clearRingsOf(ChemicalData& ch, const S_KIV_AT* c) {
  NumVector<int> rs = ch.findAtomRings(c);
  int cleared = 0;
  for (int p = 0; p < rs.size(); ++p) {
    const GVector<uint16_t>& ring = ch.rings[rs[p]];
    int n = ring.size();
    if (n > 6) continue;
    ++cleared;
    for (int k = 0; k < n; ++k) {
      S_KIV_AT& a = ch.atom(ring[k]);
      a.flags &= ~(AT_SMILES_AROMATIC | AT_BT_ARO_RING);
      if (a.flags & AT_BT_FLAT_RING) a.flags |= AT_BT_PLANAR;
      else a.flags &= ~AT_BT_PLANAR;
      S_BO* b = ch.findBondByAtoms(&a, &ch.atom(ring[(k + 1) % n]));
      if (b) {
        b->type = BT_SINGLE;
        b->flags &= ~BO_HALF_ORDER;
      }
    }
  }
  return cleared;
}

// One sweep of the passes A to F over the atoms; the rings F cleared.
int sweep(ChemicalData& c, int& aromaticRings) {
  const int n = c.nAtoms();
  for (int i = 0; i < n; ++i) {  // A: triple bonds
    S_KIV_AT& a = c.atom(i);
    if (!(a.flags & AT_BT_LINEAR) || a.hyb == 1 || a.nNbr < 2) continue;
    S_KIV_AT* n0 = a.nbr[0];
    S_KIV_AT* n1 = a.nbr[1];
    S_KIV_AT* partner = (n0->flags & AT_BT_LINEAR) ? n0 : (n1->flags & AT_BT_LINEAR) ? n1
                        : terminal(*n0) ? n0 : terminal(*n1) ? n1 : nullptr;
    if (partner) makeBond(c, &a, partner, 3);
  }
  for (int i = 0; i < n; ++i) {  // B: carbonyl
    S_KIV_AT& a = c.atom(i);
    if (a.element() != EL_C || !(a.flags & AT_BT_PLANAR) || a.hyb == 2 || a.nNbr < 1 || a.nNbr > 3)
      continue;
    for (int k = 0; k < a.nNbr; ++k) {
      S_KIV_AT* o = a.nbr[k];
      if (o->element() == EL_O && terminal(*o) && freeValence(*o) > 0) {
        makeBond(c, &a, o, 2);
        break;
      }
    }
  }
  for (int i = 0; i < n; ++i) {  // C: CH of a six-membered ring
    S_KIV_AT& a = c.atom(i);
    if (a.nNbr != 2 || a.ringSizes != 6 || !(a.flags & AT_BT_PLANAR) || !okForDoubleBond(&a, false) ||
        freeValence(a) <= 0)
      continue;
    for (int k = 0; k < a.nNbr; ++k)
      if (partnerOk(*a.nbr[k])) {
        makeBond(c, &a, a.nbr[k], 2);
        break;
      }
  }
  for (int i = 0; i < n; ++i) {  // D: nearest partner
    S_KIV_AT& a = c.atom(i);
    if (a.element() != EL_C || !(a.flags & AT_BT_PLANAR) || !okForDoubleBond(&a, false) ||
        freeValence(a) <= 0 || a.nNbr < 1)
      continue;
    S_KIV_AT* best = nullptr;
    double bestD = 0;
    for (int k = 0; k < a.nNbr; ++k) {
      S_KIV_AT* b = a.nbr[k];
      if (!partnerOk(*b)) continue;
      double d = distance(a, *b);
      if (!best || d < bestD) {
        best = b;
        bestD = d;
      }
    }
    if (best) makeBond(c, &a, best, 2);
  }
  for (int i = 0; i < n; ++i) {  // E: terminal partner
    S_KIV_AT& a = c.atom(i);
    if (a.element() != EL_C || !(a.flags & AT_BT_PLANAR) || a.hyb == 2 || a.nNbr < 1 || a.nNbr > 3)
      continue;
    for (int k = 0; k < a.nNbr; ++k)
      if (terminal(*a.nbr[k]) && freeValence(*a.nbr[k]) > 0) {
        makeBond(c, &a, a.nbr[k], 2);
        break;
      }
  }
  int cleared = 0;
  for (int i = 0; i < n; ++i) {  // F: rings that cannot stay aromatic
    S_KIV_AT& a = c.atom(i);
    if (a.element() != EL_C || !(a.flags & AT_BT_PLANAR) || a.hyb == 2 || a.nNbr < 1) continue;
    for (int k = 0; k < a.nNbr; ++k) {
      S_KIV_AT* r = a.nbr[k];
      if (r->element() != EL_C || !(r->flags & AT_BT_ARO_RING) || freeValence(*r) != 0) continue;
      int size = smallestRingOfBond(c, &a, r);
      if (size != 0 && size < 8) continue;
      int k2 = clearRingsOf(c, r);
      aromaticRings -= k2;
      cleared += k2;
      break;
    }
  }
  c.calcConnectivity(0);
  return cleared;
}

}  // namespace bondorders3d_cpp

bool okForDoubleBond(const S_KIV_AT* a, bool strict) {
  int e = a->element();
  if (e != EL_C && e != EL_N) return false;
  if (a->nNbr == 0) return true;
  if (a->nNbr > 3) return false;
  for (int k = 0; k < a->nNbr; ++k)
    if (a->nbrType(k) != BT_SINGLE) return false;
  if (strict && e == EL_N)
    for (int k = 0; k < a->nNbr; ++k)
      if (a->nbr[k]->hyb == 2) return false;
  return true;
}

void set_btat(S_KIV_AT* a, const S_KIV_AT* nb, int type) {
  for (int k = 0; k < a->nNbr && k < 16; ++k)
    if (a->nbr[k] == nb) {
      a->nbrBondTypes = (a->nbrBondTypes & ~(uint64_t(15) << (4 * k))) |
                        (uint64_t(type & 15) << (4 * k));
      return;
    }
}

bool bondedToNitrogen(const S_KIV_AT* a) {
  for (int k = 0; k < a->nNbr; ++k)
    if (a->nbr[k]->element() == EL_N) return true;
  return false;
}

double S_KIV_AT::signedVolume(const S_KIV_AT* b1, const S_KIV_AT* b2, const S_KIV_AT* b3) const {
  using namespace bondorders3d_cpp;
  return triple(unit(sub(*b1, *this)), unit(sub(*b2, *this)), unit(sub(*b3, *this)));
}

bool ChemicalData::ringMaybeAromatic(const GVector<uint16_t>& ring) {
  using namespace bondorders3d_cpp;
  const int n = ring.size();
  if (n <= 3) return false;
  bool sizeOk = n == 5 || n == 6;
  int planar = 0;
  double worst = 0;
  GVector<uint16_t> narrow;
  for (int k = 0; k < n; ++k) {
    S_KIV_AT& p = atom(ring[k]);
    if (p.nNbr > 3) {
      sizeOk = false;
    } else if (p.nNbr == 3) {
      double flat = std::fabs(p.signedVolume(p.nbr[0], p.nbr[1], p.nbr[2]));
      if (n == 6) {
        if (p.element() == EL_N && p.common.charge == 0) sizeOk = false;
        if (p.element() == EL_C)
          for (int j = 0; j < p.nNbr; ++j)
            if (p.nbr[j]->element() == EL_O && terminal(*p.nbr[j]) && p.nbrType(j) == BT_DOUBLE)
              sizeOk = false;
      }
      if (flat < kFlat) {
        p.flags |= AT_BT_FLAT_RING | AT_BT_PLANAR;
        ++planar;
      }
      if (flat > worst) worst = flat;
    } else if (p.nNbr == 2) {
      Vec u0 = unit(sub(*p.nbr[0], p)), u1 = unit(sub(*p.nbr[1], p));
      Vec ahead = unit(sub(atom(ring[(k + 2) % n]), p));
      Vec back = unit(sub(atom(ring[(k + n - 2) % n]), p));
      double f = std::max(std::fabs(triple(u0, u1, ahead)), std::fabs(triple(u0, u1, back)));
      const double a = angle(p, *p.nbr[0], *p.nbr[1]);
      if (f < kFlat || (n == 5 && p.element() == EL_C && a >= 110)) {
        p.flags |= AT_BT_FLAT_RING | AT_BT_PLANAR;
        ++planar;
        if (a < (n == 5 ? 110 : 115)) narrow.append(ring[k]);
      }
    }
  }
  if (sizeOk && planar > 3 && worst < kWorstFlat) return true;
  // In a ring that is not aromatic, a two-connected atom lying in the
  // ring's plane with the narrow angle of an sp3 atom (the CH2 groups of a
  // flat saturated ring read without hydrogens) is no sp2 atom.
  for (int k = 0; k < narrow.size(); ++k) atom(narrow[k]).flags &= ~AT_BT_PLANAR;
  if (n == 5)
    for (int k = 0; k < n; ++k)
      if (atom(ring[k]).element() == EL_N) atom(ring[k]).flags &= ~(AT_BT_FLAT_RING | AT_BT_PLANAR);
  return false;
}

int ChemicalData::setBondTypeAuto() {
  using namespace bondorders3d_cpp;
  if (nAtoms() == 0) return 0;
  calcBoundaries(false);
  if (std::fabs(minZ) <= kNoDepth && std::fabs(maxZ) <= kNoDepth) return 0;

  // Every bond starts single: the old types, aromatic ones included, are
  // what is being replaced.
  for (int k = 0, m = nBonds(); k < m; ++k) {
    S_BO& b = bond(k);
    b.type = BT_SINGLE;
    b.flags &= ~(BO_AROMATIC | BO_HALF_ORDER);
  }
  clearAtomBits(*this, AT_AROMATIC);
  calcConnectivity(0);
  assignHyb();
  applyGroupRules(*this);

  clearAtomBits(*this, AT_MARKED | AT_AVAILABLE);
  for (int k = 0, m = nBonds(); k < m; ++k) bond(k).flags &= ~(BO_MARKED | BO_AVAILABLE);
  assignHyb();
  clearAtomBits(*this, AT_BT_LINEAR | AT_BT_FLAT_RING | AT_BT_ARO_RING | AT_BT_PLANAR);

  markLinearAtoms(*this);
  int aromaticRings = markFlatRings(*this);
  markPlanarAtoms(*this);
  while (sweep(*this, aromaticRings) > 0) {
  }
  if (aromaticRings == 0) return 1;

  S_BO** bomt = calc_bomt();
  for (int r = 0; r < rings.size(); ++r) {
    GVector<S_BO*> rb = ringBonds(r);
    int four = 0;
    for (int k = 0; k < rb.size(); ++k) four += rb[k]->type == BT_AROMATIC;
    if (rb.isEmpty() || four < rb.size() - 1) continue;
    for (int k = 0; k < rb.size(); ++k) {
      rb[k]->type = BT_AROMATIC;
      rb[k]->flags |= BO_HALF_ORDER;
    }
    for (int k = 0; k < rings[r].size(); ++k) atom(rings[r][k]).flags |= AT_SMILES_AROMATIC;
  }
  int converted = 0;
  findAromaticRings(converted, bomt);
  if (converted > 0) aromatic2Kekule(bomt);
  aromatic2Kekule(bomt);
  calcConnectivity(0);
  free(bomt);
  return 1;
}

GVector<S_BO*> ChemicalData::findAmbiguousBonds() {
  using namespace bondorders3d_cpp;
  GVector<S_BO*> out;
  for (int r = 0; r < rings.size(); ++r) {
    if (rings[r].size() != 3) continue;
    S_KIV_AT* a0 = &atom(rings[r][0]);
    S_KIV_AT* a1 = &atom(rings[r][1]);
    S_KIV_AT* a2 = &atom(rings[r][2]);
    double d01 = distance(*a0, *a1), d12 = distance(*a1, *a2), d20 = distance(*a2, *a0);
    struct Case {
      bool holds;
      S_KIV_AT* p;
      S_KIV_AT* q;
    } cases[] = {
        {std::fabs(d01 - d12) <= 0.5 && d20 - (d01 + d12) / 2 > 0.5, a2, a0},
        {std::fabs(d12 - d20) <= 0.5 && d01 - (d12 + d20) / 2 > 0.5, a0, a1},
        {std::fabs(d01 - d20) <= 0.5 && d12 - (d01 + d20) / 2 > 0.5, a1, a2},
    };
    for (const Case& c : cases) {
      S_BO* b = c.holds ? findBondByAtoms(c.p, c.q) : nullptr;
      if (!b) continue;
      bool seen = false;
      for (int k = 0; k < out.size() && !seen; ++k) seen = out[k] == b;
      if (!seen) out.append(b);
      break;
    }
  }
  return out;
}
