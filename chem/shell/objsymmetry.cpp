// Symmetry of molecules over the chemical model's ranks and its equivalent
// atom mappings: symmetry form, self-superpositions, largest symmetric
// fragment, self-RMSD, equivalence classes, and the 3D priority ranking
// done on the object's own atoms.
#include "chem/shell/objsymmetry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cfloat>

#include "chem/model/bondorders3d.h"  // norm_rules
#include "chem/model/chemdata.h"
#include "chem/model/cipranks.h"
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/saltnorm.h"
#include "engine/forcefield/energy/elements.h"  // fnMendel, fnMendel_old
#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms, isVirtual
#include "engine/shell/interp/nametable.h"  // settingInteger, settingOn

// The 3D ranking keeps its priorities in the atoms' uVal (defined below).
template <>
int S_PRI<S_AT>::cmp_cip(const void* pa, const void* pb);
// An explicit specialisation has to be declared before the first use that would instantiate the
// general template. The helpers below already call into S_PRI<S_AT>, while the bodies come after
// them.
template <>
void S_PRI<S_AT>::reassign_priorities(int count, S_PRI<S_AT>* recs, bool tieBreak, int step);

namespace {

const int kMaxSelfMappings = 1000;

// Pairs of the symmetry form: each group found is drawn as the second.
const char* const kSymPairs[][2] = {
    {"C(~[O;D1])~[O;D1]", "C(=O)=O"},
    {"*~C(~[N;D1])~[N;D1]", "*-C(-N)-N"},
    {"P(~[O;D1])(~[O;D1])~[O;D1]", "P(-O)(-O)-O"},
    {"P(~[O;D1])~[O;D1]", "P(-O)-O"},
    {"C(=[N+])N", "C([N+/2])[N+/2]"},
};
const int kNSymPairs = int(sizeof kSymPairs / sizeof kSymPairs[0]);

// Parses the pairs on the first call and keeps them for the whole run. The result is flat: pair i
// has its search pattern at 2 * i and its replacement at 2 * i + 1, the indexing makeChemSym
// relies on.
const Chemical* symPatterns() {
  static Chemical p[kNSymPairs][2];
  static bool read = false;
  if (!read) {
    for (int i = 0; i < kNSymPairs; i++)
      for (int j = 0; j < 2; j++) p[i][j] = Chemical(KivString(kSymPairs[i][j]), nullptr);
    read = true;
  }
  return &p[0][0];
}

// Whether the chemical holds every element the pattern names outright; a
// group that cannot be there is not searched for.
bool hasElementsOf(const ChemicalData* c, const ChemicalData* pattern) {
  // Only presence is tested, not number: one oxygen satisfies a pattern with three. A true answer
  // therefore means the search is worth making, not that the group is there.
  for (int k = 0; k < pattern->nAtoms(); k++) {
    const S_KIV_AT& q = pattern->atom(k);
    const int e = q.common.element;
    // Atoms without one definite element, such as listed or negated ones, demand nothing here.
    // Counting them as required could skip a search that would have matched.
    if (e <= 1 || e >= 104 || q.alsIndex || q.common.negate) continue;
    bool found = false;
    for (int i = 0; i < c->nAtoms() && !found; i++) found = c->atom(i).common.element == e;
    if (!found) return false;
  }
  return true;
}

// Whether the displacement of every moved point from its fixed point is
// that of the first pair.
bool sameShift(const std::vector<double>& fixed, const std::vector<double>& moved) {
  // The first triple is the yardstick, so the loop starts at the second point and a single point
  // passes. Points at x = 0 and 1 moved to 2 and 3 both shift by 2 and are accepted.
  for (size_t i = 3; i < fixed.size(); i += 3)
    for (int c = 0; c < 3; c++)
      if (std::fabs((moved[i + c] - fixed[i + c]) - (moved[c] - fixed[c])) > 1e-5) return false;
  return true;
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether the mapping lays the chemical's coordinates onto themselves.
bool selfFits(ChemicalData* c, const int* perm) {
  // perm[i] names the atom whose position is laid on atom i. The cheap cases are settled first and
  // the least-squares fit is left for three or more atoms that really change places.
  const int n = c->nAtoms();
  if (n == 1) return true;
  std::vector<double> fixed(3 * n);
  std::vector<float> moved(3 * n);
  std::vector<double> movedD(3 * n);
  for (int i = 0; i < n; i++) {
    const S_KIV_AT& f = c->atom(i);
    const S_KIV_AT& m = c->atom(perm[i]);
    fixed[3 * i] = f.x, fixed[3 * i + 1] = f.y, fixed[3 * i + 2] = f.z;
    moved[3 * i] = m.x, moved[3 * i + 1] = m.y, moved[3 * i + 2] = m.z;
    for (int k = 0; k < 3; k++) movedD[3 * i + k] = moved[3 * i + k];
  }
  // Two points leave the rotation about their axis open, so lengths are compared instead of
  // fitting. Swapping the two atoms keeps the length and passes.
  if (n == 2) return std::fabs(dist(&fixed[0], &fixed[3]) - dist(&movedD[0], &movedD[3])) < 0.01;
  if (sameShift(fixed, movedD)) return true;
  std::vector<double*> fp(n);
  std::vector<float*> mp(n);
  for (int i = 0; i < n; i++) fp[i] = &fixed[3 * i], mp[i] = &moved[3 * i];
  double rm[16];
  double dev = 0;
  if (!superf(fp.data(), mp.data(), nullptr, n, rm, &dev)) return false;
  // chemical_self_rmsd takes the root of this same output, so it is a mean square: the limit 0.01
  // stands for a deviation of 0.1 in coordinate units. The small negative range admits rounding in
  // the fit.
  return dev >= -0.0075 && dev < 0.01;
}

// The atom code's element symbol when it has one ("hg" names a hydrogen,
// not mercury), else the engine's name convention.
int atomicNumber(const S_AT* a) {
  if (a->code && a->code->element[0]) {
    char symbol[4] = {a->code->element[0], a->code->element[1], a->code->element[2], 0};
    if (!symbol[1]) symbol[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[0])));
    const int e = fnMendel_old(symbol);
    if (e >= 0) return e == 0 ? 1 : e;  // deuterium ranks as hydrogen
  }
  const int z = fnMendel(a->name);
  // An atom whose name gives no element gets 0 and so sorts below hydrogen in assignPriorities.
  return z > 0 ? z : 0;
}

bool isHydrogen(const S_AT* a) { return a->name[0] == 'h' || a->name[0] == 'H'; }

typedef S_PRI<S_AT> S_PRI_3D;

// Compares neighbouring records only, so the records must be sorted first; equal ones lying apart
// would be counted twice.
int countClasses(const std::vector<S_PRI_3D>& r) {
  int classes = 0;
  for (size_t i = 0; i < r.size(); i++)
    if (i == 0 || S_PRI_3D::cmp_cip(&r[i - 1], &r[i]) != 0) classes++;
  return classes;
}

// The stable sort leaves equal records in their earlier order, so the outcome does not depend on
// how the library arranges ties.
void sortRecords(std::vector<S_PRI_3D>& r) {
  std::stable_sort(r.begin(), r.end(),
                   [](const S_PRI_3D& a, const S_PRI_3D& b) { return S_PRI_3D::cmp_cip(&a, &b) < 0; });
}

// Appends the ranks of the atom's heavy neighbours, each as often as its
// bond weighs; aromatic and delocalised bonds alternate two and one.
void extendCodes(S_PRI_3D& r) {
  // The neighbours' uVal holds the ranks of the last reassign_priorities. Nothing here writes
  // uVal, so every record of a round is extended from the same set of ranks.
  S_AT* a = r.atom;
  int alternate = 0;
  int k = 0;
  // k advances for skipped hydrogens too, which keeps the four-bit bond field in step with its
  // neighbour.
  for (S_AT** nb = a->nb; nb && *nb; nb++, k++) {
    const unsigned type = (a->bondCodes >> (4 * k)) & 0xfu;
    if (isHydrogen(*nb)) continue;
    int times = 1;
    // For an atom of rank 5 with aromatic bonds to ranks 5 and 3 and a single bond to rank 2, the
    // pushes are 5, 5, 3, 2 and the codes become 5, 5, 5, 3, 2.
    if (type == 2) times = 2;
    else if (type == 3) times = 3;
    else if (type >= 4 && type <= 6) times = (alternate++ % 2 == 0) ? 2 : 1;
    for (int t = 0; t < times; t++) r.push(int32_t((*nb)->uVal));
  }
  // The atom's own rank stays in front and only the neighbour ranks are sorted, highest first.
  // Without this, equivalent atoms would differ merely by the order of their neighbour lists.
  if (r.nCodes > 2) std::sort(r.codes + 1, r.codes + r.nCodes, [](int32_t x, int32_t y) { return x > y; });
}

}  // namespace

// Plain code differences order the 3D records.
template <>
int S_PRI<S_AT>::cmp_cip(const void* pa, const void* pb) {
  const S_PRI<S_AT>* a = static_cast<const S_PRI<S_AT>*>(pa);
  const S_PRI<S_AT>* b = static_cast<const S_PRI<S_AT>*>(pb);
  if (a->group != b->group) return 1;
  if (a->nCodes && b->nCodes) {
    const int n = std::min(a->nCodes, b->nCodes);
    // The first difference decides. As codes[0] is the atom's own rank, neighbour codes can split
    // a class but never move an atom past another class.
    for (int i = 0; i < n; i++)
      if (a->codes[i] != b->codes[i]) return a->codes[i] - b->codes[i];
  }
  // When the shared codes agree the shorter list ranks lower: {4, 3} comes before {4, 3, 2}.
  if (a->nCodes != b->nCodes) return a->nCodes - b->nCodes;
  return a->key - b->key;
}

template <>
void S_PRI<S_AT>::reassign_priorities(int count, S_PRI<S_AT>* recs, bool tieBreak, int step) {
  // The records must arrive sorted, since a class is found as a run of equal neighbours. With step
  // 1 the lists {1,0}, {1,0}, {6,0} receive the ranks 1, 1, 2.
  int c = step;
  for (int i = 0; i < count;) {
    int j = i + 1;
    while (j < count && recs[j].group == recs[i].group && recs[j].nCodes == recs[i].nCodes &&
           std::equal(recs[i].codes, recs[i].codes + recs[i].nCodes, recs[j].codes))
      j++;
    // Tie-breaking lowers the first member of the first tied run and stops, leaving all other
    // ranks alone. It needs ranks spaced by at least 2: 2, 4, 4 becomes 2, 3, 4, whereas 1, 2, 2
    // would become 1, 1, 2 and merge with the class below.
    if (tieBreak && j - i >= 2) {
      recs[i].codes[0] = recs[i].codes[0] - 1;
      recs[i].nCodes = 1;
      if (recs[i].atom) recs[i].atom->uVal = float(recs[i].codes[0]);
      return;
    }
    if (!tieBreak)
      for (int k = i; k < j; k++) {
        // Cutting the list back to one code lets the next extendCodes start right behind the rank,
        // so lists do not grow from round to round.
        recs[k].nCodes = 1;
        recs[k].codes[0] = c;
        if (recs[k].atom) recs[k].atom->uVal = float(c);
      }
    c += step;
    i = j;
  }
}

void makeChemSym(ChemicalData* c, NumVector<int>*) {
  if (!c) return;
  ChemicalData* one[1] = {c};
  ChemContainer<ChemicalData*>::normalize(3, one, 1, norm_rules, -1, nullptr);
  const Chemical* p = symPatterns();
  for (int i = 0; i < kNSymPairs; i++) {
    const Chemical& from = p[2 * i];
    const Chemical& to = p[2 * i + 1];
    if (from.isNull() || to.isNull() || !hasElementsOf(c, from.data())) continue;
    // Derived data is rebuilt after each successful replacement, so that the next pair is searched
    // on the changed bonds.
    if (c->replaceExact(from, to, 0, false) > 0) c->processChemical_new(true);
  }
  // The reduction must come last because the amidinium pattern still looks for a charged nitrogen.
  // Afterwards charge or isotope can no longer tell apart atoms that the bonds make equivalent.
  for (int i = 0; i < c->nAtoms(); i++) {
    S_KIV_AT& a = c->atom(i);
    const int16_t e = a.common.element;
    a.common = S_KIV_AT_COMMON();
    a.common.element = e;
    a.massDiff = 0;
  }
}

void nofSelfSuper(ChemicalData** chemicals, int count, int* out, long options) {
  for (int i = 0; i < count; i++) {
    ChemicalData* src = chemicals ? chemicals[i] : nullptr;
    out[i] = 0;
    if (!src || src->dim() == 0) continue;
    // All work is done on a copy, as both the removal of hydrogens and makeChemSym change the
    // chemical.
    Chemical copy(new ChemicalData(*src));
    if (!(options & long(SYM_HYDROGENS))) copy->removeHydrogens(true, true, false, nullptr);
    makeChemSym(copy.data(), nullptr);
    GVector<int> maps = copy->enumerateCIP(kMaxSelfMappings, 0);
    const int n = copy->nAtoms();
    // The mappings lie end to end, one atom index per atom: 12 entries for 6 atoms are 2 mappings.
    // The test on n covers a copy left without atoms.
    const int m = n ? int(maps.size()) / n : 0;
    if (m < 2) {
      out[i] = 1;
      continue;
    }
    // Mapping 0 is counted without a test, and the loop checks the others from 1 on.
    int fits = 1;
    for (int k = 1; k < m; k++)
      if (selfFits(copy.data(), &maps[k * n])) fits++;
    out[i] = fits;
  }
}

int countSymmerticalFragments(ChemicalData* chemical, unsigned int f, int k) {
  if (!chemical || chemical->nAtoms() == 0) return 0;
  Chemical copy(new ChemicalData(*chemical));
  ChemicalData* c = copy.data();
  const int n = c->nAtoms();
  // With f = 0 the marks still need a bit, but only on the copy. f must not be 0x100, which serves
  // below as the visited mark.
  const uint32_t b = f ? f : 0x80u;
  c->assignCIP(CIP_BOND_TYPES, nullptr, 0);
  // Perception leaves its own marks on 0x80; clear after ranking.
  for (int i = 0; i < n; i++) c->atom(i).flags &= ~(b | 0x100u);
  // sharing counts the atoms of equal rank, the atom itself included, so 1 means that it has no
  // equivalent.
  std::vector<int> sharing(n, 0);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (c->atom(j).cipRank == c->atom(i).cipRank) sharing[i]++;
  // For k = 2 the counts 2, 4 and 6 pass and 3 does not; for k = -1 everything passes.
  auto fitsK = [k](int v) { return k == -1 || (v >= k && k > 0 && v % k == 0); };
  auto marked = [b](const S_KIV_AT* a) { return (a->flags & b) != 0; };
  int before = -1, now = 0;
  // Marks are only added, never taken away, so the number of marked atoms grows until a pass
  // changes nothing and the loop ends.
  while (now != before) {
    before = now;
    for (int i = 0; i < n; i++) {
      S_KIV_AT& a = c->atom(i);
      if (sharing[i] > 1 && fitsK(sharing[i])) a.flags |= b;
      const int d = int(a.nNbr) - int(a.nHNbr);
      if (d == 1) {
        if (a.nbr && a.nbr[0] && marked(a.nbr[0])) a.flags |= b;
      } else if (d == 2) {
        S_KIV_AT* n0 = a.nbr[0];
        S_KIV_AT* n1 = a.nbr[1];
        // A linker without an equivalent of its own joins two marked neighbours only where pairs
        // are wanted: the middle carbon of propane is taken for k = 2 or -1, not for 3.
        if (marked(n0) && marked(n1) && (k == 2 || k == -1)) {
          a.flags |= b, n0->flags |= b, n1->flags |= b;
        } else if (a.hyb == 1 && (marked(n0) || marked(n1))) {
          a.flags |= b;
        }
      } else if (d >= 3) {
        int cm = 0;
        for (int j = 0; j < a.nNbr; j++) cm += marked(a.nbr[j]) ? 1 : 0;
        // One neighbour may lie outside the symmetric part. In a tert-butyl group d is 4 and the
        // three marked methyls give cm = 3, so the centre joins for k = 3.
        if (cm >= d - 1 && fitsK(cm)) a.flags |= b;
      }
    }
    now = 0;
    for (int i = 0; i < n; i++) now += marked(&c->atom(i)) ? 1 : 0;
  }
  std::vector<int> best;
  for (int s = 0; s < n; s++) {
    S_KIV_AT& start = c->atom(s);
    if (!marked(&start) || (start.flags & 0x100u)) continue;
    std::vector<int> frag;
    std::vector<S_KIV_AT*> stack{&start};
    start.flags |= 0x100u;
    while (!stack.empty()) {
      S_KIV_AT* a = stack.back();
      stack.pop_back();
      frag.push_back(c->atomIndex(a));
      for (int j = 0; j < a->nNbr; j++) {
        S_KIV_AT* nb = a->nbr[j];
        if (marked(nb) && !(nb->flags & 0x100u)) nb->flags |= 0x100u, stack.push_back(nb);
      }
    }
    // The multiplicity is tested again inside the fragment, because equivalent atoms may sit in
    // different fragments: two of them in separate pieces count as 1 in each.
    int r = 0;
    for (int x : frag) {
      int same = 0;
      for (int y : frag) same += c->atom(y).cipRank == c->atom(x).cipRank ? 1 : 0;
      r = std::max(r, same);
    }
    // Only a larger fragment replaces the best one, so among equals the first in atom order stays.
    if (fitsK(r) && frag.size() > best.size()) best = frag;
  }
  if (f)
    for (int x : best) chemical->atom(x).flags |= f;
  return int(best.size());
}

SelfRmsdData* chemical_self_rmsd_init(uint32_t mask, S_ML* ml, unsigned long options) {
  SelfRmsdData* r = new SelfRmsdData;
  std::vector<int> map;
  r->chemical = chemical_from_as_li(mask, nullptr, ml, &map, false, HM_KEEP, &r->atoms,
                                    options & SYM_NOSORT, nullptr, nullptr);
  // An empty conversion returns with mappingCount 0, which chemical_self_rmsd answers with its
  // no-answer value.
  ChemicalData* c = r->chemical.data();
  if (!c || c->nAtoms() == 0) return r;
  makeChemSym(c, nullptr);
  const unsigned flags = (options & SYM_HYDROGENS) ? 0x80800u : 0x800u;
  c->assignCIP(flags, nullptr, 0);
  const int limit = int(settingInteger("mnperms", 1000));
  GVector<int> maps = c->enumerateCIP(limit, flags);
  const int n = c->nAtoms();
  r->mappingCount = int(maps.size()) / n;
  r->mappings.assign(maps.size(), 0);
  for (int i = 0; i < int(maps.size()); i++) r->mappings[i] = maps[i];
  r->atomIndex.assign(map.begin(), map.end());
  // Chemical atoms without a 3D counterpart get -1, and a single one makes chemical_self_rmsd give
  // no answer.
  r->atomIndex.resize(n, -1);
  // The record keeps pointers into the atoms, not copies. Later moves are seen without a new
  // record, but the atoms must outlive it.
  for (S_AT* a : r->atoms) {
    r->currentCoords.push_back(&a->x);
    r->referenceCoords.push_back(a->vk ? a->vk->savedPos : nullptr);
  }
  return r;
}

double chemical_self_rmsd(SelfRmsdData* r, bool noFit) {
  const double none = std::sqrt(double(FLT_MAX));
  if (!r) return none;
  const bool bug = settingOn("l_bug");
  if (bug) std::printf("SELF_RMSD: ncomb=%d\n", r->mappingCount);
  if (r->mappingCount < 1 || r->chemical.isNull()) return none;
  const int n = r->chemical->nAtoms();
  // Every atom is checked before any mapping is tried: one missing reference position gives no
  // answer rather than an RMSD over part of the atoms.
  for (int i = 0; i < n; i++) {
    const int j = r->atomIndex[i];
    if (j < 0 || j >= int(r->atoms.size()) || !r->referenceCoords[j]) return none;
  }
  double best = double(FLT_MAX);
  std::vector<double*> cur(n);
  std::vector<float*> ref(n);
  for (int p = 0; p < r->mappingCount; p++) {
    const int* perm = &r->mappings[size_t(p) * n];
    for (int i = 0; i < n; i++) {
      ref[i] = r->referenceCoords[r->atomIndex[i]];
      // Only the current side is permuted. With references at x = 0 and 1 and current atoms at 1
      // and 0, the unfitted mean square is 1 for the identity and 0 for the swap, so the result is
      // 0.
      cur[i] = r->currentCoords[r->atomIndex[perm[i]]];
    }
    double v = 0;
    if (noFit) {
      for (int i = 0; i < n; i++)
        for (int c = 0; c < 3; c++) v += (cur[i][c] - ref[i][c]) * (cur[i][c] - ref[i][c]);
      v /= n;
      if (bug) std::printf("SELF_RMSD: %d rmsd=%f\n", p, std::sqrt(v));
    } else {
      double rm[16];
      if (!superf(cur.data(), ref.data(), nullptr, n, rm, &v)) continue;
    }
    best = std::min(best, v);
  }
  // If every fit failed, best is still the largest float and its root equals the no-answer value.
  // The lower bound keeps a slightly negative fit result out of the root.
  return std::sqrt(std::max(best, 0.0));
}

void chemical_self_rmsd_free(SelfRmsdData* r) { delete r; }

int chemical_set_classes(unsigned mask, S_ML* ml) {
  if (!ml) return 0;
  std::vector<int> map;
  S_ATLI atoms;
  Chemical c = chemical_from_as_li(mask, nullptr, ml, &map, false, HM_KEEP, &atoms, 0, nullptr, nullptr);
  if (c.isNull() || c->nAtoms() == 0) return 0;
  c->assignCIP(0, nullptr, 0);
  int classes = 0;
  for (int i = 0; i < c->nAtoms() && i < int(map.size()); i++) {
    const int j = map[i];
    if (j < 0 || j >= int(atoms.size())) continue;
    const int rank = int(c->atom(i).cipRank & 0xffffu);
    // An atom without this record has nowhere to keep its class, yet the class still counts
    // towards the returned maximum.
    if (atoms[j]->vk) atoms[j]->vk->scratchIndex = rank;
    classes = std::max(classes, rank);
  }
  return classes;
}

void assignPriorities(S_ML* molecule, int options) {
  if (!molecule) return;
  std::vector<S_AT*> list;
  for (S_RE* re = molecule->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      // Virtual and pseudo atoms take no rank: 0 keeps them out of the keys.
      if (!(options & int(SYM_NUMBER_ATOMS))) a->uVal = 0;
      if (!isVirtual(a)) list.push_back(a);
    }
  if (options & int(SYM_NUMBER_ATOMS)) {
    for (size_t i = 0; i < list.size(); i++) list[i]->uVal = float(i);
    return;
  }
  std::vector<S_PRI_3D> recs(list.size());
  for (size_t i = 0; i < list.size(); i++) {
    S_PRI_3D& r = recs[i];
    r.atom = list[i];
    // The first key is the element, followed by the charge unless stereo bit 0x400 is set. An atom
    // without the charge code has the shorter list and ranks below others of its element.
    r.codes[0] = atomicNumber(list[i]);
    r.nCodes = 1;
    list[i]->uVal = float(r.codes[0]);
    if (!(list[i]->stereo & 0x400u)) r.codes[r.nCodes++] = list[i]->fcharge12;
  }
  const int count = int(recs.size());
  sortRecords(recs);
  S_PRI_3D::reassign_priorities(count, recs.data(), false, 1);
  for (;;) {
    // Each round can only split classes, so an unchanged count means the ranking is settled.
    // Butane's carbons, with equal charges, start as one class, split into ends {1,1} and middles
    // {1,1,1}, and the next round finds nothing more.
    const int before = countClasses(recs);
    for (int i = 0; i < count;) {
      int j = i + 1;
      while (j < count && S_PRI_3D::cmp_cip(&recs[i], &recs[j]) == 0) j++;
      // An atom alone in its class keeps its single code, as its rank already separates it from
      // all others.
      if (j - i >= 2)
        for (int t = i; t < j; t++) extendCodes(recs[t]);
      i = j;
    }
    sortRecords(recs);
    S_PRI_3D::reassign_priorities(count, recs.data(), false, 1);
    if (countClasses(recs) == before) break;
  }
  S_PRI_3D::reassign_priorities(count, recs.data(), false, 1);
}
