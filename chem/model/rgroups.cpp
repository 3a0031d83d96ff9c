// R-group queries: which atoms are R atoms (R labels 121-139, R points in
// rgroupNum, atom lists with such entries) and their R numbers, the size
// of the library a query stands for, the folding of terminal R labels into
// R points on the atoms they hang on, the as-drawn degree queries put on
// the other atoms before a search or a decomposition, the presence test of
// required R groups, and R labels added to the free positions of a
// scaffold.
#include <algorithm>  // std::stable_sort
#include <vector>

#include "base/values/kivmap.h"
#include "chem/model/chemdata.h"
#include "chem/model/cipranks.h"     // CIP_CANONICAL
#include "chem/model/enumeration.h"  // S_RGP_COMB, satMul

namespace rgroups_cpp {

// R numbers 1 to 19; an R point holds four bits, so 1 to 15 only.
enum : int { kMaxRNumber = 19, kMaxRPoint = 15 };

bool isRLabel(int e) { return e >= EL_R1 && e <= EL_R19; }
// A list entry that is an R label or carries an R point.
bool isREntry(const S_KIV_AT_COMMON& c) { return isRLabel(c.element) || c.rgroupNum; }
// An R label or an R point (atom lists not considered).
bool isRAtom(const S_KIV_AT& a) { return isRLabel(a.element()) || a.common.rgroupNum; }
int rNumber(const S_KIV_AT& a) {
  return isRLabel(a.element()) ? a.element() - EL_RGROUP : a.common.rgroupNum;
}

// The list of atom a, null when it has none.
const S_ALS* listOf(const ChemicalData& c, const S_KIV_AT* a) {
  if (!a->alsIndex || !c.atomLists || a->alsIndex > c.atomLists->count) return nullptr;
  return &(*c.atomLists)[a->alsIndex - 1];
}

int ringsOf(const S_KIV_AT& a) {
  int n = 0;
  while (n < 4 && a.ringSize(n)) ++n;
  return n;
}

}  // namespace rgroups_cpp

bool ChemicalData::has_rpoints() const {
  using namespace rgroups_cpp;
  for (int i = 0; i < nAtoms(); ++i)
    if (isRAtom(atom(i))) return true;
  for (int k = 0; atomLists && k < atomLists->count; ++k) {
    const S_ALS& l = (*atomLists)[k];
    if (l.count && isREntry(l.items[0])) return true;
  }
  return false;
}

bool ChemicalData::isRgroup(const S_KIV_AT* a) const {
  using namespace rgroups_cpp;
  if (isRAtom(*a)) return true;
  const S_ALS* l = listOf(*this, a);
  for (int k = 0; l && k < l->count && k < 16; ++k)
    if (isREntry(l->items[k])) return true;
  return false;
}

int ChemicalData::rlabel(const S_KIV_AT* a) const {
  using namespace rgroups_cpp;
  if (isRAtom(*a)) return rNumber(*a);
  const S_ALS* l = listOf(*this, a);
  int first = l && l->count ? l->items[0].element : 0;
  return isRLabel(first) ? first - EL_RGROUP : 0;
}

GVector<S_KIV_AT*> ChemicalData::rgroupAtoms() {
  using namespace rgroups_cpp;
  std::vector<S_KIV_AT*> found;
  for (int i = 0; i < nAtoms(); ++i)
    if (isRAtom(atom(i))) found.push_back(&atom(i));
  std::stable_sort(found.begin(), found.end(),
                   [](const S_KIV_AT* a, const S_KIV_AT* b) { return rNumber(*a) < rNumber(*b); });
  GVector<S_KIV_AT*> out;
  for (S_KIV_AT* a : found) out.append(a);
  return out;
}

uint64_t ChemicalData::nofEnumLibrary() {
  using namespace rgroups_cpp;
  uint64_t n = 1;
  for (int i = 0; i < nAtoms(); ++i) {
    if (!isRAtom(atom(i))) continue;
    int r = rNumber(atom(i));
    if (r > rgroups.size() || rgroups[r - 1].isEmpty()) return 0;
    n = satMul(n, uint64_t(rgroups[r - 1].size()));
  }
  return n;
}

void ChemicalData::normRPoints(bool keepDegree) {
  using namespace rgroups_cpp;
  const uint32_t marks = AT_R_NEIGHBOUR | AT_KEEP | AT_RPOINT;
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~marks;
  std::vector<std::pair<int, int>> folds;  // (neighbour, R atom)
  bool anyFold = false;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.attachMark = 0;
    bool star = a.element() == EL_ANY;
    // R labels above 15 cannot be written into four bits: they stay labels
    // rather than become a point of another number.
    bool rAtom = isRAtom(a) && rNumber(a) <= kMaxRPoint;
    bool candidate = star || (rAtom && ((a.flags & AT_IS_LIST) || !a.common.noH));
    S_KIV_AT* nb = a.nNbr == 1 && a.nbr ? a.nbr[0] : nullptr;
    bool folding = candidate && nb && !isRAtom(*nb) && a.nbrType(0) == BT_SINGLE;
    if (!folding) {
      a.flags |= AT_KEEP;
      continue;
    }
    anyFold = true;
    if (star) {
      nb->flags |= AT_R_NEIGHBOUR;
      continue;
    }
    folds.emplace_back(atomIndex(nb), i);
    nb->flags |= AT_RPOINT;
  }
  for (const auto& f : folds) {
    S_KIV_AT& nb = atom(f.first);
    const S_KIV_AT& r = atom(f.second);
    ++nb.attachMark;
    nb.common.rgroupNum = uint8_t(rNumber(r));
    if (r.common.ringCount > 0) nb.common.ringCount = int8_t(r.common.ringCount + ringsOf(nb));
    if (keepDegree) {
      nb.common.subst = int8_t(nb.nNbr);
      nb.common.substAtMost = 1;
    }
  }
  if (anyFold) aselection(AT_KEEP, false, false, true, 0);
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_KEEP;
}

void ChemicalData::termAsDrawn() {
  if (nAtoms() > 2) normRPoints(true);
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if (a.common.rgroupNum || a.common.subst) continue;
    a.common.subst = int8_t(a.nNbr - a.nHNbr + ((a.flags & AT_APO) ? 1 : 0));
  }
}

void ChemicalData::termAsDrawnForDecomp(bool skipNorm) {
  using namespace rgroups_cpp;
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~(AT_R_NEIGHBOUR | AT_RPOINT);
  if (!skipNorm) normRPoints(true);
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    int e = a.element();
    if (isRAtom(a) || (a.flags & (AT_IS_LIST | AT_APO | AT_R_NEIGHBOUR))) continue;
    if (e < 1 || e > EL_HETERO || e == EL_ANY || e == EL_ALIPHATIC || e == EL_AROMATIC) continue;
    if (a.common.subst == 0) a.common.subst = -1;
  }
}

void ChemicalData::setDegreeAsDrawn(bool norm, bool keepDegree, unsigned clearMask) {
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~clearMask;
  if (norm && nAtoms() > 2) {
    normRPoints(keepDegree);
    return;
  }
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~(AT_R_NEIGHBOUR | AT_RPOINT);
}

bool ChemicalData::autoDegreeAsDrawn(bool norm) {
  bool points = has_rpoints();
  for (int i = 0; i < nAtoms() && !points; ++i) points = (atom(i).flags & AT_APO) != 0;
  if (!points) return false;
  setDegreeAsDrawn(norm, true, AT_R_NEIGHBOUR);
  return true;
}

void ChemicalData::restoreDegreeAsDrawn(unsigned mask) {
  for (int i = 0; i < nAtoms(); ++i)
    if (atom(i).flags & mask) atom(i).common.subst = 0;
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~mask;
}

bool ChemicalData::rlogicOk(const Array<S_RGP_COMB>& combs, const KivBitSet& required) const {
  using namespace rgroups_cpp;
  int chosen[kMaxRNumber] = {};
  for (int k = 0; k < combs.count; ++k) {
    const S_RGP_COMB& c = combs[k];
    if (c.rIndex >= 0 && c.rIndex < kMaxRNumber && c.curIndex != 0) ++chosen[c.rIndex];
  }
  for (int r = 0; r < kMaxRNumber && r < required.size(); ++r)
    if (required[r] && chosen[r] == 0) return false;
  return true;
}

bool ChemicalData::autoAddRgroups(KivMap<int, int>* added) {
  using namespace rgroups_cpp;
  int n = nAtoms();
  if (n == 0) return true;
  assignCIP(CIP_CANONICAL, nullptr, 0);
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return atom(a).cipRank < atom(b).cipRank; });
  bool used[kMaxRNumber + 2] = {};
  for (int i = 0; i < n; ++i)
    if (isRAtom(atom(i))) used[rNumber(atom(i))] = true;
  int next = 1;
  for (int i : order) {
    const S_KIV_AT& a = atom(i);
    bool nextToR = false;
    for (int k = 0; a.nbr && k < a.nNbr && a.nbr[k] && !nextToR; ++k) nextToR = isRAtom(*a.nbr[k]);
    if (nextToR || a.element() < 1 || a.element() > 103 || a.H(false) == 0 || a.nNbr > 2)
      continue;
    int r = next;
    while (r <= kMaxRNumber && used[r]) ++r;
    if (r > kMaxRNumber) return false;
    next = r + 1;
    if (added) added->insert(added->count() + 1, r);
    S_KIV_AT label;
    label.common.element = int16_t(EL_RGROUP + r);
    addAtom(label);
    S_BO b(i, nAtoms() - 1, BT_SINGLE);
    b.ctAt1 = b.ctAt2 = -1;
    addBond(b);
    calcConnectivity(0);
  }
  processChemical_new(false);
  nice_form(0, nullptr);
  return true;
}

void ChemicalData::setRsubstAt(int index, const GVector<Chemical>& list) {
  if (index < 0) return;
  if (index >= rgroups.size()) rgroups.resizeDataSafe(index + 1, GVector<Chemical>());
  rgroups.r(index) = list;
}
