// Srmsd: deviations of tethered atoms from their targets, of two
// selections after superposition (by residues or chemically), matrices of
// deviations between the molecules of two selections, and the relative
// displacement error.
#include <cmath>
#include <cstring>
#include <vector>

#include "chem/shell/bestsuper.h"
#include "engine/forcefield/surface/superpair.h"  // calcRmsd, sizedMatrix
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/vkvars.h"

namespace fsrmsd {

// Measures how far atoms lie from tethers, from matching atoms or from a fitted partner, with the
// argument pattern deciding which. f_sRMSD turns each selection into a slot number and passes it
// to one helper; the slot's bit in selMask then tells which objects, molecules, residues and atoms
// take part. Single numbers leave through realResult, which also sets r_out, while matrices and
// arrays go to w->value. The plain matrix forms compare coordinates as they stand, whereas the
// superposing forms leave the fit to calcRmsd or the chemical functions.
const char* const kSrmsdSyntax =
    "Syntax: \n  Srmsd(<as>)=>r_tzRmsd\n  Srmsd(<as>,<as2>,[align|auto|exact|pharmacophore|type|virtual]) => r\n  "
    "Srmsd(<as_Nmol>,<as_Kmol>,[chemical] matrix) => M_NxK_srmsds\n  Srmsd(<as_Nmol>,<as_Kmol>,[weight]   matrix) => "
    "M_NxK_superposition_errors (percentage of deviating atoms with weights by TOOLS.superimposeMaxDeviation)\n  "
    "Srmsd(<as>,<as2>,<ali>) => r\n  Srmsd(<ms>,<ms2>,<as_subset>,chemical [,output]) => r # R_2out deviations with "
    "option\n  Srmsd(<as>,<as2>,<r_scale>) => <r_RelativeDisplacementErrorPerc>\n  Srmsd(<as><X>) => r\n";

// What marks a deviation or distance without a value.
const double kNoValue = 999;

// Keeps r_out equal to the returned number, so a script can read it after the call.
int realResult(S_CMWD* w, double v) {
  w->code = 0;
  w->real = v;
  setSettingReal("r_out", v);
  return 1;
}

// Squared distance; callers sum squares and take the root at the end.
double dist2(const S_AT* a, double x, double y, double z) {
  const double dx = a->x - x, dy = a->y - y, dz = a->z - z;
  return dx * dx + dy * dy + dz * dz;
}

// ---- tethers

int tetherDeviation(S_CMWD* w, int slot, bool self) {
  // Root mean square over the tethered atoms. Distances of 3 and 4 sum to 25 in squares, so the
  // result is sqrt(12.5), about 3.54, with 2 in i_out and the largest distance, 4, in r_2out.
  const uint32_t bit = slotBit(slot);
  long n = 0;
  double sum = 0, largest = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit) || ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit) || !a->vk) continue;
      double q = 0;
      if (self) {
        const float* t = a->vk->tetherPoint;
        // A point of exactly 0 0 0 stands for no tether, so the atom is left out of the count.
        if (t[0] == 0 && t[1] == 0 && t[2] == 0) continue;
        q = dist2(a, t[0], t[1], t[2]);
      } else {
        const S_AT* p = a->vk->tetherTo;
        // An atom without a partner is skipped, not counted as a zero deviation, which would lower
        // the mean.
        if (!p) continue;
        q = dist2(a, p->x, p->y, p->z);
      }
      n++, sum += q;
      if (q > largest) largest = q;
    }
  }
  // Set before the test for no tethers, so both settings read 0 in that case instead of keeping
  // older values.
  setSettingInteger("i_out", n);
  setSettingReal("r_2out", std::sqrt(largest));
  // Guards the division below; the call still succeeds, with 0 as its result.
  if (!n) {
    if (settingOn("l_warn")) wrwarn("[1669] no %stethers found. %s\n", self ? "self" : "", kSrmsdSyntax);
    return realResult(w, 0);
  }
  return realResult(w, std::sqrt(sum / static_cast<double>(n)));
}

// ---- molecule by molecule

struct S_MLDEV {
  long count = 0;
  // In squared units, so users take the root. The starting value remains when no atoms pair, so
  // count has to be checked first.
  double meanSquare = kNoValue;
  // A pair at distance 0 adds nothing and one far beyond c adds almost 1. With c of 2, a distance
  // of 2 gives q of 4 and adds 1 - exp(-1), about 0.63.
  double weighted = 0;  // count minus the sum of exp(-q / c^2)
};

// Equivalent atoms of two molecules: same residue number and insertion
// code, same atom name and alternate location.
S_MLDEV calcRmsdMl(const S_ML* m1, const S_ML* m2, int slot1, int slot2) {
  const uint32_t b1 = slotBit(slot1), b2 = slotBit(slot2);
  double c = settingReal("TOOLS.superimposeMaxDeviation", 2);
  // The distance scale divides below, so a setting of 0 is replaced by 1.
  if (c == 0) c = 1;
  const bool bug = settingOn("l_bug");
  S_MLDEV d;
  double sum = 0, gauss = 0;
  for (S_RE* r1 = m1->firstRes; r1; r1 = r1->next) {
    if (!(r1->selMask & b1)) continue;
    for (S_RE* r2 = m2->firstRes; r2; r2 = r2->next) {
      // The search doesn't stop at a match: where residue numbers or atom names repeat, each
      // matching combination counts as a pair.
      if (!(r2->selMask & b2) || r1->number != r2->number || r1->ins != r2->ins) continue;
      if (bug) wrou(" Srmsd_res_match> %d %s %s\n", r1->number, r1->name, r2->name);
      // The atom list runs on past the residue, so the test on re ends the walk at its last atom.
      for (S_AT* a = residueAtoms(r1); a && a->re == r1; a = a->next) {
        if (!(a->selMask & b1)) continue;
        for (S_AT* b = residueAtoms(r2); b && b->re == r2; b = b->next) {
          // Comparing by the field's size keeps the read inside the name even when it fills the
          // field without a closing zero.
          if (!(b->selMask & b2) || std::strncmp(a->name, b->name, sizeof a->name) != 0 || a->altLoc != b->altLoc)
            continue;
          const double q = dist2(a, b->x, b->y, b->z);
          d.count++, sum += q, gauss += std::exp(-q / (c * c));
        }
      }
    }
  }
  if (d.count) d.meanSquare = sum / static_cast<double>(d.count), d.weighted = static_cast<double>(d.count) - gauss;
  return d;
}

// Molecules come in tree order, object by object. That order fixes the rows and columns of the
// matrices, and both the object and the molecule must carry the slot's bit.
std::vector<S_ML*> selectedMolecules(int slot) {
  std::vector<S_ML*> v;
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (ml->selMask & bit) v.push_back(ml);
  return v;
}

// The N x K cells: the deviation, or with weight the weighted percentage
// of deviating atoms; 999 where no atoms pair. counts gets the pairs.
std::vector<std::vector<double>> deviationCells(int s1, int s2, bool weight, std::vector<std::vector<long>>* counts) {
  const std::vector<S_ML*> a = selectedMolecules(s1), b = selectedMolecules(s2);
  std::vector<std::vector<double>> cells(a.size(), std::vector<double>(b.size(), kNoValue));
  if (counts) counts->assign(a.size(), std::vector<long>(b.size(), 0));
  for (size_t i = 0; i < a.size(); i++)
    for (size_t j = 0; j < b.size(); j++) {
      const S_MLDEV d = calcRmsdMl(a[i], b[j], s1, s2);
      // Stored before the skip, so a count of 0 tells pooledDeviation that the cell holds no real
      // deviation.
      if (counts) (*counts)[i][j] = d.count;
      if (!d.count) continue;
      // With 4 pairs and a weighted sum of 1, the weighted form gives 25 percent.
      cells[i][j] = weight ? 100 * d.weighted / static_cast<double>(d.count) : std::sqrt(d.meanSquare);
    }
  return cells;
}

int deviationMatrix(S_CMWD* w, int s1, int s2, bool weight) {
  const auto cells = deviationCells(s1, s2, weight, nullptr);
  // The column count is read from the first row, so an empty first selection gives a 0 by 0 matrix
  // whatever the second holds.
  const int n = static_cast<int>(cells.size()), k = n ? static_cast<int>(cells[0].size()) : 0;
  S_VAMT* m = mkbfmt(n, k);
  if (!m) return 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < k; j++) m->mt[i][j] = static_cast<float>(cells[i][j]);
  w->value = m;
  return 1;
}

// The pooled deviation of each row's best molecule pair, the cells in
// M_out.
int pooledDeviation(S_CMWD* w, int s1, int s2) {
  // Each row contributes its best cell, weighted by the pairs behind it. Best cells of 1 with 10
  // pairs and 2 with 30 pairs give (10 + 120) / 40 = 3.25, whose root is about 1.80.
  std::vector<std::vector<long>> counts;
  const auto cells = deviationCells(s1, s2, false, &counts);
  const int n = static_cast<int>(cells.size()), k = n ? static_cast<int>(cells[0].size()) : 0;
  S_VAMT* m = superpair::sizedMatrix("M_out", n, k);
  // A missing matrix is accepted only if there are no cells to store.
  if (!m && n && k) return 0;
  double sum = 0;
  long pairs = 0;
  for (int i = 0; i < n; i++) {
    int best = -1;
    for (int j = 0; j < k; j++) {
      if (m) m->mt[i][j] = static_cast<float>(cells[i][j]);
      // Cells without pairs never compete, so 999 can't be chosen as best merely for coming first.
      // On a tie the earlier column stays.
      if (counts[i][j] && (best < 0 || cells[i][j] < cells[i][best])) best = j;
    }
    if (best < 0) continue;
    // A cell is a root mean square; squaring it and multiplying by its pairs restores the sum of
    // squares, so rows can be added.
    sum += static_cast<double>(counts[i][best]) * cells[i][best] * cells[i][best];
    pairs += counts[i][best];
  }
  return realResult(w, pairs ? std::sqrt(sum / static_cast<double>(pairs)) : kNoValue);
}

// ---- superposition

// The pairing options of the keyword words (null ones are absent); false
// for a keyword that names none.
bool pairingOptions(const S_CMWD* const* keys, int n, bool aligned, unsigned long long* flags) {
  // Without keywords or alignment the result is SP_VIRTUAL, SP_NUMBER and SP_MUTE; the words exact
  // and virtual together give SP_EXACT and SP_MUTE.
  unsigned long long f = aligned ? static_cast<unsigned long long>(SP_ALIGN) : 0ULL;
  bool isVirtual = false;
  for (int k = 0; k < n; k++) {
    if (!keys[k]) continue;
    switch (keys[k]->code) {
      case cm_align: f |= SP_ALIGN; break;
      case cm_auto: f |= SP_AUTO; break;
      case cm_exact: f |= SP_EXACT; break;
      case cm_chemical: f |= SP_CHEMICAL; break;
      case cm_type: f |= SP_NAME; break;
      case cm_output: f |= SP_OUTPUT; break;
      case cm_pharmacophore: f |= SP_CHEMICAL | SP_PHARMACOPHORE; break;
      case cm_virtual: isVirtual = true; break;
      default: return false;
    }
  }
  // The keyword works in reverse: SP_VIRTUAL is set unless the word virtual was given.
  if (!isVirtual) f |= SP_VIRTUAL;
  // Pairing by number is the fallback when no alignment mode was chosen. SP_CHEMICAL and SP_NAME
  // alone don't prevent it.
  if (!(f & (SP_ALIGN | SP_AUTO | SP_EXACT))) f |= SP_NUMBER;
  f |= SP_MUTE;
  *flags = f;
  return true;
}

int superposed(S_CMWD* w, int s1, int s2, unsigned long long flags, S_VAAL* ali) {
  S_VAAL* alignments[2] = {ali, nullptr};
  double rmsd = 0;
  const int n = calcRmsd(s1, s2, -1, nullptr, nullptr, nullptr, nullptr, 0, flags, alignments, &rmsd, nullptr);
  // With nothing paired the call fails before i_out and r_out are touched.
  if (!n) return 0;
  setSettingInteger("i_out", n);
  return realResult(w, rmsd);
}

// ---- chemical superposition

// Each cell the deviation of the best chemical superposition of the two
// molecules (999 when nothing maps); r_out pools each row's best cell by
// its mapped atoms.
int chemicalMatrix(S_CMWD* w, int s1, int s2) {
  const std::vector<S_ML*> a = selectedMolecules(s1), b = selectedMolecules(s2);
  if (a.empty() || b.empty()) return wrer("Empty selection\n");
  S_VAMT* m = mkbfmt(static_cast<int>(a.size()), static_cast<int>(b.size()));
  if (!m) return 0;
  // Remembered so that the messages of the many fits can be switched off and the user's setting
  // put back after the loops. An exit added in between would have to restore it too.
  const unsigned char info = settingOn("l_info") ? 1 : 0;
  setSettingLogical("l_info", 0);
  double weighted = 0, atoms = 0;
  for (size_t i = 0; i < a.size(); i++) {
    int best = -1, bestAtoms = 0;
    for (size_t j = 0; j < b.size(); j++) {
      double d = kNoValue;
      const int n = chemical_best_super(s1, s2, -1, a[i], b[j], nullptr, nullptr, &d, nullptr, 0, nullptr, nullptr, -1);
      // Discards whatever the call may have left in d when nothing was mapped.
      if (!n) d = kNoValue;
      m->mt[i][j] = static_cast<float>(d);
      // Only mapped pairs can be best, and bestAtoms always belongs to the chosen column.
      if (n && (best < 0 || d < m->mt[i][best])) best = static_cast<int>(j), bestAtoms = n;
    }
    if (best >= 0) weighted += bestAtoms * static_cast<double>(m->mt[i][best]), atoms += bestAtoms;
  }
  setSettingLogical("l_info", info);
  setSettingReal("r_out", atoms > 0 ? std::sqrt(weighted / atoms) : kNoValue);
  w->value = m;
  return 1;
}

// Collects the pointers only; the chemicals still belong to the array. A null array gives an empty
// list.
std::vector<ChemicalData*> chemicalsOf(const S_VAPTAY* p) {
  std::vector<ChemicalData*> v;
  for (int k = 0; p && p->pt && k < p->size; k++) v.push_back(static_cast<ChemicalData*>(p->pt[k]));
  return v;
}

// The pharmacophore call returns its own result array, while the plain one fills an array made
// here with one place per chemical.
int chemicalsOnto(S_CMWD* w, const S_VAPTAY* p, int slot, bool pharmacophore) {
  std::vector<ChemicalData*> c = chemicalsOf(p);
  const int n = static_cast<int>(c.size());
  S_VADBAY* r = nullptr;
  if (pharmacophore) {
    r = chemical_pharm_super_multi(slot, c.data(), n, 0);
    if (!r) return 0;
  } else {
    r = mkbfdbay(n);
    if (!r) return 0;
    // Skipped for an empty list, which yields an empty array.
    if (n) chemical_best_super_mutli(c.data(), n, slot, nullptr, nullptr, r->pt, 0);
  }
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

// ---- relative displacement error

int displacementError(S_CMWD* w, int s1, int s2, double scale) {
  // The scale is added to each distance before dividing, so the lower limit keeps the divisor well
  // above zero for coinciding atoms.
  if (scale < 0.1)
    return wrer("[1670] the distance scale parameter is small or negative, must be from 1 to 10 A. %s", kSrmsdSyntax);
  double sum = 0;
  long n = 0;
  // Atoms are paired by their order in the two selections, and the surplus of the longer one is
  // ignored.
  S_AT* a = fnNextAtom(nullptr, s1);
  S_AT* b = fnNextAtom(nullptr, s2);
  for (; a && b; a = fnNextAtom(a, s1), b = fnNextAtom(b, s2), n++)
    sum += 1 / (std::sqrt(dist2(a, b->x, b->y, b->z)) + scale);
  if (!n) return wrer("[1671] no atom pairs found, either one or both selections are empty. %s", kSrmsdSyntax);
  // Coinciding atoms give 0. If each distance equals the scale, each term is 1 / (2 * scale) and
  // the result is 50; it nears 100 as distances grow.
  return realResult(w, 100 * (1 - scale * sum / static_cast<double>(n)));
}

}  // namespace fsrmsd

int f_sRMSD(S_CMWD* w) {
  using namespace fsrmsd;
  // On entry w->value holds the function's name, and results are later stored in the same field,
  // so it is read first for the error messages.
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_VASLAT* b = nullptr;
  S_CMWD* k1 = nullptr;
  S_CMWD* k2 = nullptr;
  S_VAAL* ali = nullptr;
  double scale = 0;
  if (gefuar(0, "d(a)", &a)) return tetherDeviation(w, fnSlotOf(a), false);
  // Any other keyword measures the tether partners.
  if (gefuar(0, "d(ac)", &a, &k1)) return tetherDeviation(w, fnSlotOf(a), k1->code == cm_selftether);
  // The two keywords are accepted in either order, and both orders lead to the same matrix.
  if (gefuar(0, "M(aa{chemical}{matrix})", &a, &b, &k1, &k2) || gefuar(0, "M(aa{matrix}{chemical})", &a, &b, &k1, &k2))
    return chemicalMatrix(w, fnSlotOf(a), fnSlotOf(b));
  if (gefuar(0, "M(aa{matrix})", &a, &b, &k1)) return deviationMatrix(w, fnSlotOf(a), fnSlotOf(b), false);
  if (gefuar(0, "M(aa{matrix}{weight})", &a, &b, &k1, &k2) || gefuar(0, "M(aa{weight}{matrix})", &a, &b, &k1, &k2))
    return deviationMatrix(w, fnSlotOf(a), fnSlotOf(b), true);
  unsigned long long flags = 0;
  if (gefuar(0, "d(aa)", &a, &b) || gefuar(0, "d(aac)", &a, &b, &k1) || gefuar(0, "d(aacc)", &a, &b, &k1, &k2) ||
      gefuar(0, "d(aaA)", &a, &b, &ali) || gefuar(0, "d(aaAc)", &a, &b, &ali, &k1)) {
    // The word matrix in a form that yields a number gives the pooled deviation. It has to be
    // caught here, because pairingOptions rejects that keyword.
    if (k1 && k1->code == cm_matrix && !k2) return pooledDeviation(w, fnSlotOf(a), fnSlotOf(b));
    const S_CMWD* keys[2] = {k1, k2};
    if (!pairingOptions(keys, 2, ali != nullptr, &flags))
      return wrer("[1672] wrong arguments in function %s. %s", name, kSrmsdSyntax);
    return superposed(w, fnSlotOf(a), fnSlotOf(b), flags, ali);
  }
  S_VASLAT* subset = nullptr;
  if (gefuar(0, "d(aaa{chemical})", &a, &b, &subset, &k1)) {
    // The third selection restricts the pairs of the fit.
    double rmsd = 0;
    const int n = calcRmsd(fnSlotOf(a), fnSlotOf(b), fnSlotOf(subset), nullptr, nullptr, nullptr, nullptr, 0,
                           SP_CHEMICAL | SP_VIRTUAL | SP_MUTE, nullptr, &rmsd, nullptr);
    if (!n) return 0;
    setSettingInteger("i_out", n);
    return realResult(w, rmsd);
  }
  if (gefuar(0, "d(aad)", &a, &b, &scale)) return displacementError(w, fnSlotOf(a), fnSlotOf(b), scale);
  S_VAPTAY* chemicals = nullptr;
  if (gefuar(0, "D(Xa)", &chemicals, &a)) return chemicalsOnto(w, chemicals, fnSlotOf(a), false);
  if (gefuar(0, "D(Xa{pharmacophore})", &chemicals, &a, &k1)) return chemicalsOnto(w, chemicals, fnSlotOf(a), true);
  return wrer("[1672] wrong arguments in function %s. %s", name, kSrmsdSyntax);
}
