// The molecular descriptors of a chemical. Each group is computed into a
// fresh work array of 220 slots in one pass over the atoms and one over the
// bonds; the group's descriptors then read their slots. The numbers are this
// system's own definitions (default valences in the valence indices, the
// bond count in every kappa divisor, monoisotopic mass), not the textbook
// variants: stored tables and models were built on them.
#include "chem/depict/descriptors.h"

#include <cmath>
#include <cstdlib>  // for free

#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/elements.h"

namespace {

// Has to stay above the highest slot in the tables and the highest one written by the group
// functions, 204 at present.
const int kWorkSlots = 220;

const S_DESC PhysDesc[] = {{"weight", 0}, {nullptr, 0}};

// The slots from 1 to 35 are element numbers, because atomCounts adds to w[e]. The totals start at
// 200, which is why it admits only elements below 200.
const S_DESC AtomCntDesc[] = {
    {"a_count", 200}, {"a_heavy", 201}, {"a_aro", 202}, {"HB_a", 203}, {"HB_don", 204},
    {"a_nH", 1},      {"a_nC", 6},      {"a_nN", 7},    {"a_nO", 8},   {"a_nF", 9},
    {"a_nP", 15},     {"a_nS", 16},     {"a_nCl", 17},  {"a_nBr", 35}, {nullptr, 0}};

const S_DESC BondCntDesc[] = {
    {"b_count", 50}, {"b_heavy", 51}, {"b_rotN", 52},  {"b_rotR", 53},   {"b_1rotN", 54},
    {"b_1rotR", 55}, {"b_ar", 56},    {"b_single", 57}, {"b_double", 58}, {"b_triple", 59},
    {"b_rot", 60},   {nullptr, 0}};

// k1 to k3 and k1a to k3a need consecutive slots: d_group0 writes each three through a pointer to
// the first.
const S_DESC TopologyDesc[] = {
    {"t_chi0", 71},  {"t_chi0_C", 72},  {"t_chi1", 73},  {"t_chi1_C", 74}, {"t_chi0v", 75},
    {"t_chi0v_C", 76}, {"t_chi1v", 77}, {"t_chi1v_C", 78}, {"zagreb", 79}, {"k1", 81},
    {"k2", 82},      {"k3", 83},        {"k1a", 84},     {"k2a", 85},      {"k3a", 86},
    {"weiner", 87},  {nullptr, 0}};

bool isHydrogen(const S_KIV_AT& a) { return a.element() == EL_H; }
bool aromaticMark(const S_KIV_AT& a) { return (a.flags & (AT_AROMATIC | AT_SMILES_AROMATIC)) != 0; }
// Heavy neighbours only.
int heavyDegree(const S_KIV_AT& a) { return a.nNbr - a.nHNbr; }
int coordination(const S_KIV_AT& a) { return a.nNbr + a.H(false); }

// A nitrogen counts while its coordination leaves room for a lone pair: with hyb 3, three partners
// pass and four, as in ammonium, do not. A hyb outside 1 to 3 gives false.
bool acceptor(const S_KIV_AT& a) {
  switch (a.element()) {
    case EL_O: return true;
    case EL_N: {
      int c = coordination(a);
      return (a.hyb == 1 && c <= 1) || (a.hyb == 2 && c <= 2) || (a.hyb == 3 && c <= 3);
    }
    case EL_S: return coordination(a) <= 3;
    default: return false;
  }
}

// A hydrogen counts the same whether it is an atom of its own or is reported by its heavy atom.
// Methane as one carbon with H(false) = 4 gives w[6] = 1, w[1] = 4, w[200] = 5 and w[201] = 1.
void atomCounts(const ChemicalData& c, double* w) {
  for (int i = 0; i < c.nAtoms(); ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (isHydrogen(a)) {
      w[1] += 1;
      w[200] += 1;
      continue;
    }
    int e = a.element();
    int h = a.H(false);
    if (e > 0 && e < 200) w[e] += 1;
    w[1] += h;
    w[200] += h + 1;
    w[201] += 1;
    if (aromaticMark(a)) w[202] += 1;
    if (acceptor(a)) w[203] += 1;
    // Adds up hydrogens, not donor atoms, so one atom can contribute several.
    if (e != EL_C && a.common.charge >= 0) w[204] += a.H(true);
  }
}

void bondCounts(const ChemicalData& c, double* w) {
  for (int k = 0; k < c.nBonds(); ++k) {
    const S_BO& b = c.bond(k);
    const S_KIV_AT& a1 = c.atom(b.atomA);
    const S_KIV_AT& a2 = c.atom(b.atomB);
    bool ring = b.inRing != 0;
    bool aro = (b.flags & BO_AROMATIC) != 0;
    bool anyH = isHydrogen(a1) || isHydrogen(a2);
    w[50] += 1;
    if (!anyH) w[51] += 1;
    if (!ring) w[52] += 1;
    // A single or double bond flagged aromatic counts here and is kept out of slots 57 and 58, so
    // a ring drawn with alternating bonds is not counted twice.
    if (aro || b.type == BT_AROMATIC) w[56] += 1;
    if (b.type == BT_SINGLE) {
      if (!ring && coordination(a1) > 1 && coordination(a2) > 1) w[54] += 1;
      // Stricter than slot 54: an end with one heavy neighbour rules the bond out. Of butane's
      // three carbon bonds just the middle one counts here, while all three pass the test above.
      if (!ring && !anyH && heavyDegree(a1) != 1 && heavyDegree(a2) != 1) w[60] += 1;
      if (!aro) w[57] += 1;
    } else if (b.type == BT_DOUBLE) {
      if (!aro) w[58] += 1;
    } else if (b.type == BT_TRIPLE) {
      w[59] += 1;
    }
  }
  int implicitH = 0;
  for (int i = 0; i < c.nAtoms(); ++i) implicitH += c.atom(i).H(false);
  w[50] += implicitH;
  w[57] += implicitH;
  w[54] += implicitH;
  w[52] += implicitH;
  // The ratios come after the hydrogens are added. Butane with 10 implicit hydrogens has w[51] = 3
  // and w[52] = 3 + 10, so b_rotR is 3/13. A zero divisor leaves the ratio at 0.
  if (w[52] != 0) w[53] = w[51] / w[52];
  if (w[54] != 0) w[55] = w[51] / w[54];
}

// The sums run over heavy atoms and the bonds between them. Propane has degrees 1, 2, 1: t_chi0 is
// 1 + 0.707 + 1 = 2.707, t_chi1 is 2 / sqrt(2) = 1.414 and zagreb is 1 + 4 + 1 = 6. The tests for
// positive values avoid a division by zero, as for a lone atom.
void topology(const ChemicalData& c, double* w) {
  for (int i = 0; i < c.nAtoms(); ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (isHydrogen(a)) continue;
    int d = heavyDegree(a);
    int v = a.V();
    bool carbon = a.element() == EL_C;
    if (d > 0) {
      w[71] += 1 / std::sqrt(double(d));
      if (carbon) w[72] += 1 / std::sqrt(double(d));
    }
    if (v > 0) {
      w[75] += 1 / std::sqrt(double(v));
      if (carbon) w[76] += 1 / std::sqrt(double(v));
    }
    w[79] += double(d) * d;
  }
  for (int k = 0; k < c.nBonds(); ++k) {
    const S_BO& b = c.bond(k);
    const S_KIV_AT& a1 = c.atom(b.atomA);
    const S_KIV_AT& a2 = c.atom(b.atomB);
    if (isHydrogen(a1) || isHydrogen(a2)) continue;
    // The carbon parts go by the bond's first atom only, as stored tables
    // were computed.
    bool carbon = a1.element() == EL_C;
    double d1 = heavyDegree(a1), d2 = heavyDegree(a2);
    double v1 = a1.V(), v2 = a2.V();
    if (d1 > 0 && d2 > 0) {
      w[73] += 1 / std::sqrt(d1 * d2);
      if (carbon) w[74] += 1 / std::sqrt(d1 * d2);
    }
    if (v1 > 0 && v2 > 0) {
      w[77] += 1 / std::sqrt(v1 * v2);
      if (carbon) w[78] += 1 / std::sqrt(v1 * v2);
    }
  }
  // Unlike the loops above, these two take in hydrogens that are atoms of their own.
  w[87] = c.d_weiner();
  c.d_group0(w + 81, w + 84);
}

void compute(ChemicalData* chem, const S_DESC_GROUP* g, double* w) {
  // The work array stays zero, so a null chemical yields zeros in the usual number rather than an
  // empty list.
  if (!chem) return;
  switch (g->kind) {
    case 0: atomCounts(*chem, w); break;
    case 1: bondCounts(*chem, w); break;
    case 2: w[0] = chem->weight(false); break;
    case 3: topology(*chem, w); break;
    default: break;
  }
}

}  // namespace

// The row order fixes the public index of every descriptor: weight is 0, a_count 1 and b_count 15.
// Names, index lookup and values walk these tables alike, so inserting or moving a row shifts what
// callers have stored by index.
S_DESC_GROUP Descriptors[] = {{"Phys", 2, PhysDesc},
                              {"AtomCount", 0, AtomCntDesc},
                              {"BondCount", 1, BondCntDesc},
                              {"Topology", 3, TopologyDesc},
                              {nullptr, 4, nullptr}};

int ChemicalData::nofDescriptors() {
  int n = 0;
  for (const S_DESC_GROUP* g = Descriptors; g->name; ++g)
    for (const S_DESC* d = g->desc; d->name; ++d) ++n;
  return n;
}

KivStringVector ChemicalData::descriptorNames() {
  KivStringVector names;
  for (const S_DESC_GROUP* g = Descriptors; g->name; ++g)
    for (const S_DESC* d = g->desc; d->name; ++d) names.append(KivString(d->name));
  return names;
}

// i runs on across the groups, so the result is an index into the list that calcDescriptors(chem)
// returns, not a slot. An unknown name gives -1.
int ChemicalData::descIndex(const KivString& name) {
  int i = 0;
  for (const S_DESC_GROUP* g = Descriptors; g->name; ++g)
    for (const S_DESC* d = g->desc; d->name; ++d, ++i)
      if (name == d->name) return i;
  return -1;
}

S_DESC_GROUP* ChemicalData::descGroupByName(const KivString& name) {
  if (name.isNull()) return nullptr;
  for (S_DESC_GROUP* g = Descriptors; g->name; ++g)
    if (name == g->name) return g;
  return nullptr;
}

NumVector<double> ChemicalData::calcDescriptors(ChemicalData* chem, S_DESC_GROUP* group) {
  NumVector<double> values;
  if (!group || !group->desc) return values;
  // Must start zeroed, since the group functions mostly add to their slots.
  double w[kWorkSlots] = {};
  compute(chem, group, w);
  for (const S_DESC* d = group->desc; d->name; ++d) values.append(w[d->slot]);
  return values;
}

NumVector<double> ChemicalData::calcDescriptors(ChemicalData* chem) {
  NumVector<double> values;
  for (S_DESC_GROUP* g = Descriptors; g->name; ++g) {
    NumVector<double> part = calcDescriptors(chem, g);
    for (int i = 0; i < part.size(); ++i) values.append(part[i]);
  }
  return values;
}

// Adds the distances above the diagonal of an n by n byte matrix, so each pair counts once:
// propane gives 1 + 2 + 1 = 4. The matrix belongs to this method, which releases it with free.
double ChemicalData::d_weiner() const {
  int n = nAtoms();
  if (n == 0) return 0;
  uint8_t* d = D(false, 0, 0);
  if (!d) return 0;
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) sum += d[size_t(i) * n + j];
  free(d);
  return sum;
}

// Without bonds nothing is written, so the caller must have cleared both arrays. Pentane, with 5
// atoms and 4 bonds, gives 5 * 16 / 16 = 5, then 4 * 9 / 16 = 2.25, then 4 * 4 / 16 = 1 by the odd
// formula.
void ChemicalData::d_group0(double* kappa, double* kappaAlpha) const {
  int p = nBonds();
  if (p == 0) return;
  double a = nAtoms();
  double p2 = double(p) * p;
  bool odd = nAtoms() % 2 == 1;
  kappa[0] = a * (a - 1) * (a - 1) / p2;
  kappa[1] = (a - 1) * (a - 2) * (a - 2) / p2;
  kappa[2] = odd ? (a - 1) * (a - 3) * (a - 3) / p2 : (a - 3) * (a - 2) * (a - 2) / p2;
  double rc = Elements[EL_C].kierRadius;
  double alpha = 0;
  for (int i = 0; i < nAtoms(); ++i) {
    int e = atom(i).element();
    // Carbon adds 0, so a molecule of carbons alone has equal plain and alpha values. The choice
    // between odd and even below still goes by the atom count, not by the shifted b.
    if (e >= 0 && e < 183) alpha += Elements[e].kierRadius / rc - 1;
  }
  double b = a + alpha;
  kappaAlpha[0] = b * (b - 1) * (b - 1) / p2;
  kappaAlpha[1] = (b - 1) * (b - 2) * (b - 2) / p2;
  kappaAlpha[2] = odd ? (b - 1) * (b - 3) * (b - 3) / p2 : (b - 3) * (b - 2) * (b - 2) / p2;
}
