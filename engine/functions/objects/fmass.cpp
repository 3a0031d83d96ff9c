// Rmsd, Mass and Moment: standard deviations of numbers, matrix columns
// and maps, deviations of atoms from their tethers and between two
// selections after superposition, chemical superposition deviations;
// masses of model nodes, chemicals, sequences and one-letter texts; and
// the principal moments of inertia of objects and chemicals.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/elements.h"
#include "chem/shell/bestsuper.h"
#include "chem/shell/chemhandles.h"  // chemical_mass
#include "engine/forcefield/surface/eigen.h"      // vkeivu
#include "engine/forcefield/surface/superpair.h"  // calcRmsd
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/vkvars.h"

namespace fmass {

const char* const kRmsdSyntax =
    "Syntax:\n Rmsd( <I|R|M|map> ) => <r_std_dev>\n Rmsd( <M> column ) => <R_colRmsds>\n Rmsd( <as> [tether "
    "minimize] ) => <tzRmsd>\n Rmsd( <as> atom ) => <R_indivAtomTzRmsds>\n Rmsd( "
    "<as>,<as2>,[align|auto|exact|minimize|pharmacophore|type|virtual]) => <r>\n Rmsd( <as>,<as2>,chemical [,output] "
    ") => <r> # output option R_2out with individual deviations\n Rmsd( <as>,<as2>,<ali>) => <r>\n";
const char* const kMassSyntax =
    "\n  Mass( <as|rs|ms|os> ) => R_masses\n  Mass( <X_chem> [exact]  ) => R_masses\n  Mass( <seq> | <s_seq> ) => "
    "R_resMasses\n";
const char* const kMomentSyntax =
    "\n  Moment( <as_n_obj> [pca]  ) -> <R3n_I1I2I3>\n  Moment( <as_n_obj> simple ) -> <Rn_LargestI>\n  Moment( "
    "<as_n_obj> all    ) -> <Rn_sqrt(i1*i2*i3)>\n  Moment( <X_chem> [pca|simple|all] ) => <R_>\n";

// Options of the tether deviation, and the bit the keywords tether minimize add.
const unsigned long long kTetherOptions = 2336462471168ULL;
// The unsigned long long operand is needed because bit 49 does not fit a shift of a plain int.
// Both the tether and the two-selection paths add this bit to their option words.
const unsigned long long kMinimize = 1ULL << 49;

int rmsdWrong() { return wrer("[1602] wrong arguments. %s", kRmsdSyntax); }
int massWrong() { return wrer("wrong arguments. %s", kMassSyntax); }
int momentWrong() { return wrer("wrong arguments. %s", kMomentSyntax); }

// Stores the value twice: in full in real and cut towards zero in code, so 2.7 leaves 2 there. It
// returns 1, so a handler can end with this call.
int realResult(S_CMWD* w, double v) {
  w->real = v;
  w->code = static_cast<long>(v);
  return 1;
}

// Attaches a new array to the result word before it is filled; the caller then writes the entries
// through the returned pointer. On a failed allocation w is left as it was, and the caller has to
// report the error.
S_VADBAY* arrayResult(S_CMWD* w, int n) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  w->type = WD_RARRAYCONST;
  w->value = r;
  return r;
}

// The sample standard deviation; 0 below two values.
double deviation(const std::vector<double>& v) {
  // Two passes, mean first and squared differences second, lose less precision than a single pass
  // over large values. For 1, 2, 3, 4 the mean is 2.5, q is 5 and the result is sqrt(5 / 3), about
  // 1.29.
  const size_t n = v.size();
  if (n < 2) return 0;
  double s = 0;
  for (double x : v) s += x;
  const double m = s / static_cast<double>(n);
  double q = 0;
  for (double x : v) q += (x - m) * (x - m);
  return std::sqrt(q / static_cast<double>(n - 1));
}

// Treats the whole matrix as one list of numbers. Rows are reached through separate pointers, so
// they are appended one by one to a double vector for deviation().
int matrixDeviation(S_CMWD* w, const S_VAMT* m) {
  if (m->rows < 1 || m->cols < 1 || !m->mt) return rmsdWrong();
  std::vector<double> v;
  for (int i = 0; i < m->rows; i++) v.insert(v.end(), m->mt[i], m->mt[i] + m->cols);
  return realResult(w, deviation(v));
}

// Gives one deviation per column, computed from the running sum and sum of squares. For a column
// 1, 2, 3: s = 6, q = 14, mean = 2, and var = 14 / 2 - 4 * 3 / 2 = 1.
int columnDeviations(S_CMWD* w, const S_VAMT* m) {
  if (m->rows < 1 || m->cols < 1 || !m->mt) return rmsdWrong();
  S_VADBAY* r = arrayResult(w, m->cols);
  if (!r) return rmsdWrong();
  // Held as a double so that the divisions by l and l - 1 below are not integer divisions.
  const double l = m->rows;
  for (int j = 0; j < m->cols; j++) {
    double s = 0, q = 0;
    for (int i = 0; i < m->rows; i++) s += m->mt[i][j], q += static_cast<double>(m->mt[i][j]) * m->mt[i][j];
    const double mean = s / l;
    const double var = l < 2 ? 0 : q / (l - 1) - mean * mean * l / (l - 1);
    // Rounding can leave a constant column with a tiny negative variance, and its square root
    // would be NaN; such a column gets 0. A single row also ends here with 0, since var was set to
    // 0 to avoid dividing by l - 1.
    r->pt[j] = var > 0 ? std::sqrt(var) : 0;
  }
  return 1;
}

// Leaves the superposition and the sum to calcRmsd, which gets one selection and -1 in place of
// the other slots. Its return value is the count that goes to i_out, and the deviation comes back
// through the pointer.
int tetherDeviation(S_CMWD* w, int slot, bool minimize) {
  if (!sh->firstObject) return vknoob();
  double rmsd = 0;
  const int n = calcRmsd(-1, slot, -1, nullptr, nullptr, nullptr, nullptr, 0,
                         kTetherOptions | (minimize ? kMinimize : 0), nullptr, &rmsd, nullptr);
  setSettingInteger("i_out", n);
  // A zero count is an error, but the result and r_out are set to 0 first, so neither keeps a
  // number from an earlier call.
  if (!n) {
    realResult(w, 0);
    setSettingReal("r_out", 0);
    return wrer("[1601] no tethers found. %s", kRmsdSyntax);
  }
  return realResult(w, rmsd);
}

// Lists plain distances from atoms to their tether points as they stand, with no superposition.
// The array is sized by the number of selected atoms.
int atomTetherDeviations(S_CMWD* w, int slot) {
  const uint32_t bit = slotBit(slot);
  S_VADBAY* r = arrayResult(w, n_slat(LEVEL_ATOM, slot));
  if (!r) return rmsdWrong();
  int k = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit) || ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a && k < r->size; a = a->next) {
      // Untethered atoms are passed over without advancing k, so the distances are packed together
      // and an index in the result is not the atom's position in the selection.
      if (!(a->selMask & bit) || !a->vk || !a->vk->tetherTo) continue;
      const S_AT* t = a->vk->tetherTo;
      r->pt[k++] = std::sqrt((a->x - t->x) * (a->x - t->x) + (a->y - t->y) * (a->y - t->y) +
                             (a->z - t->z) * (a->z - t->z));
    }
  }
  return 1;
}

// Turns the untyped pointer array into a typed vector. A missing array gives an empty vector; the
// chemicals themselves are not copied, and null entries stay in place so that indices still match
// the input.
std::vector<ChemicalData*> chemicals(const S_VAPTAY* p) {
  std::vector<ChemicalData*> v;
  for (int k = 0; p && p->pt && k < p->size; k++) v.push_back(static_cast<ChemicalData*>(p->pt[k]));
  return v;
}

// Compares each chemical of the array with the selection and returns one value per chemical, by
// one of two superposition routines.
int chemicalDeviations(S_CMWD* w, const S_VAPTAY* p, int slot, bool pharmacophore) {
  std::vector<ChemicalData*> c = chemicals(p);
  const int n = static_cast<int>(c.size());
  if (pharmacophore) {
    S_VADBAY* r = chemical_pharm_super_multi(slot, c.data(), n, 0);
    if (!r) return rmsdWrong();
    // Here the callee has already made the array, so type and value are set by hand instead of
    // through arrayResult.
    w->type = WD_RARRAYCONST;
    w->value = r;
    return 1;
  }
  S_VADBAY* r = arrayResult(w, n);
  if (!r) return rmsdWrong();
  // With no chemicals the empty array is already the answer, and c.data() may be null, so the call
  // is skipped.
  if (n) chemical_best_super_mutli(c.data(), n, slot, nullptr, nullptr, r->pt, 0);
  return 1;
}

// The option word of the keywords (null ones absent) and an alignment.
unsigned long long pairOptions(const S_CMWD* k1, const S_CMWD* k2, bool aligned) {
  unsigned long long f = 262144ULL;
  bool isVirtual = false;
  // An alignment argument has the same effect as the word align given as first keyword.
  if (aligned || (k1 && k1->code == cm_align)) f |= 2;
  for (const S_CMWD* k : {k1, k2}) {
    if (!k) continue;
    switch (k->code) {
      case cm_auto: f |= 8; break;
      case cm_exact: f |= 1024; break;
      case cm_output: f |= 8388608ULL; break;
      case cm_virtual: isVirtual = true; break;
      // Includes the bit of the word chemical as well, so pharmacophore implies a chemical
      // comparison.
      case cm_pharmacophore: f |= 35184372088832ULL | 4611686018427387904ULL; break;
      case cm_minimize: f |= kMinimize; break;
      case cm_chemical: f |= 4611686018427387904ULL; break;
      default: break;
    }
  }
  // Falls back to this bit when none of align, auto and exact was chosen. With no keywords and no
  // alignment the word becomes 262144 + 2097152 + 2199023255552 = 2199025614848.
  if (!(f & (2 | 8 | 1024))) f |= 2097152ULL;
  // The word virtual works in reverse: it keeps this bit out, while every other call has it set.
  if (!isVirtual) f |= 2199023255552ULL;
  return f;
}

// A named selection is copied into a scratch slot, which calcRmsd may
// change; -1 after "too many a_selections".
int workingSlot(int slot) {
  // A slot in this range is already a scratch selection and can be used directly without spending
  // another one.
  if (slot > sh->tmpAtomSlot && slot <= VK_TMP_SLOT_START) return slot;
  const int s = takeAtomSlot();
  if (s < 0) return -1;
  // The destination comes first: the scratch slot receives the atoms of the caller's slot.
  a_copy(s, slot);
  return s;
}

// Superposes two selections and publishes the count in i_out and the deviation in r_out besides
// the result itself.
int pairDeviation(S_CMWD* w, int slot1, int slot2, const S_CMWD* k1, const S_CMWD* k2, S_VAAL* ali) {
  if (!sh->firstObject) return vknoob();
  const int s1 = workingSlot(slot1);
  // The second slot is not requested once the first has failed, so the message about too many
  // selections appears once and a single test of s2 covers both failures.
  const int s2 = s1 < 0 ? -1 : workingSlot(slot2);
  if (s2 < 0) return 0;
  // calcRmsd takes a list of alignments; this one holds the single alignment followed by a null
  // entry. Without an alignment a null list is passed instead.
  S_VAAL* alignments[2] = {ali, nullptr};
  double rmsd = 0;
  const int n = calcRmsd(s1, s2, -1, nullptr, nullptr, nullptr, nullptr, 0, pairOptions(k1, k2, ali != nullptr),
                         ali ? alignments : nullptr, &rmsd, nullptr);
  setSettingInteger("i_out", n);
  setSettingReal("r_out", rmsd);
  realResult(w, rmsd);
  // A count of zero makes the function fail, although i_out, r_out and the result word have been
  // written by then.
  return n != 0;
}

// ---- Mass

// Average masses of the amino-acid residues by one-letter code.
double residueMass(int letter) {
  // Indexed by letter - 'A'; the letters B, J, O, U, X and Z have no entry and give 0. These are
  // residue masses, without the water of the chain ends: G is 57.052, whereas free glycine weighs
  // about 75.07.
  static const double kMass[26] = {71.079,  0,      103.145, 115.089, 129.116, 147.177, 57.052,
                                   137.141, 113.16, 0,       128.17,  113.16,  131.199, 114.104,
                                   0,       97.117, 128.131, 156.188, 87.078,  101.105, 0,
                                   99.133,  186.213, 0,      163.176, 0};
  // toupper is defined for unsigned char values and EOF, so callers cast their characters before
  // passing them. Lower-case letters then weigh the same as capitals.
  const int c = std::toupper(letter);
  return c >= 'A' && c <= 'Z' ? kMass[c - 'A'] : 0;
}

// Atoms above the last ordinary atom code (virtual atoms) weigh nothing
// in the sums of whole nodes.
double nodeAtomMass(const S_AT* a) { return atomCode(a) <= 301 && a->code ? a->code->weight : 0; }

// The level of the selection decides what one result entry stands for: atom, residue, molecule or
// object. A single walk down the tree serves all four, adding atoms into residues, residues into
// molecules and molecules into the object, and storing the sum at the matching level.
int nodeMasses(S_CMWD* w, int slot) {
  const uint32_t bit = slotBit(slot);
  const int level = sh->slotLevel[slot & 31];
  S_VADBAY* r = arrayResult(w, std::max(0, n_slat(level, slot)));
  if (!r) return massWrong();
  int k = 0;
  // The array was sized by n_slat before the walk; this bound keeps the walk from writing past it
  // if the two counts differ.
  auto put = [&](double v) {
    if (k < r->size) r->pt[k++] = v;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    double obSum = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      double mlSum = 0;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        double reSum = 0;
        // Atoms of neighbouring residues hang on one chain, so the walk stops when an atom belongs
        // to another residue.
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          // Atoms are added whether or not they are selected: a selected residue, molecule or
          // object is weighed whole.
          reSum += nodeAtomMass(a);
          if (level == LEVEL_ATOM && (a->selMask & bit))
            put(a->code ? a->code->weight : 0);
        }
        mlSum += reSum;
        // A residue needs its own bit and that of its molecule; the object's bit was tested at the
        // top of the loop.
        if (level == LEVEL_RESIDUE && (re->selMask & bit) && (ml->selMask & bit)) put(reSum);
      }
      obSum += mlSum;
      if (level == LEVEL_MOLECULE && (ml->selMask & bit)) put(mlSum);
    }
    if (level == LEVEL_OBJECT) put(obSum);
  }
  return 1;
}

// Gives one mass per chemical. A null entry gets 0 rather than being dropped, so result and input
// keep the same indices.
int chemicalMasses(S_CMWD* w, const S_VAPTAY* p, bool exact) {
  const std::vector<ChemicalData*> c = chemicals(p);
  S_VADBAY* r = arrayResult(w, static_cast<int>(c.size()));
  if (!r) return massWrong();
  for (size_t i = 0; i < c.size(); i++) r->pt[i] = c[i] ? chemical_mass(c[i], exact ? 0 : 1) : 0;
  return 1;
}

// Gives one mass per sequence position, 0 for letters without a mass, so the result can be indexed
// like the sequence.
int sequenceMasses(S_CMWD* w, const S_VASE* s) {
  S_VADBAY* r = arrayResult(w, s->length);
  if (!r) return massWrong();
  for (int i = 0; i < s->length; i++) r->pt[i] = s->se ? residueMass(static_cast<unsigned char>(s->se[i])) : 0;
  return 1;
}

// Works in two passes: the first checks the text and counts letters, the second fills an array of
// exactly that size. "GA" gives 57.052 and 71.079.
int textMasses(S_CMWD* w, const char* text) {
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') p++;
  int letters = 0;
  bool gap = false;
  for (const char* q = p; *q; q++) {
    const unsigned char c = static_cast<unsigned char>(*q);
    if (std::isspace(c)) {
      gap = true;
      continue;
    }
    // Reached when something follows white space inside the text: "ACD " passes, while "AC DE"
    // stops at the D with this message.
    if (gap) return wrer("[1728] Mass( s_VekSequence ) is not implemented");
    if (!std::isalpha(c)) return massWrong();
    letters++;
  }
  if (!letters) return massWrong();
  if (settingOn("l_warn")) wrwarn(" Warning> [180] 1-letter code string is assumed to be AA sequence\n");
  S_VADBAY* r = arrayResult(w, letters);
  if (!r) return massWrong();
  int k = 0;
  for (const char* q = p; *q && k < letters; q++)
    if (std::isalpha(static_cast<unsigned char>(*q))) r->pt[k++] = residueMass(static_cast<unsigned char>(*q));
  return 1;
}

// ---- Moment

// The principal moments of n weighted points (shifted to their centre of
// mass in place), largest first through the pointers given; returns the
// product of their square roots, the smallest counting as 1 when it is 0.
double calc_moments_of_inertia(int n, const double* m, double* x, double* y, double* z, double* largest,
                               double* middle, double* smallest) {
  // total serves as the divisor for the centre of mass. The moments depend on the distances from
  // that centre, so the shift has to precede the tensor.
  double total = 0, cx = 0, cy = 0, cz = 0;
  for (int i = 0; i < n; i++) total += m[i], cx += m[i] * x[i], cy += m[i] * y[i], cz += m[i] * z[i];
  // Skipped for a zero total, which would divide by zero; when all masses are zero the centre
  // simply stays at the origin.
  if (total != 0) cx /= total, cy /= total, cz /= total;
  for (int i = 0; i < n; i++) x[i] -= cx, y[i] -= cy, z[i] -= cz;
  // vkeivu works on floats. Shifting in double beforehand keeps precision for molecules that lie
  // far from the origin, where squared coordinates would swamp the small differences.
  float t[3][3] = {};
  for (int i = 0; i < n; i++) {
    const float mi = static_cast<float>(m[i]);
    const float xi = static_cast<float>(x[i]), yi = static_cast<float>(y[i]), zi = static_cast<float>(z[i]);
    t[0][0] += mi * (yi * yi + zi * zi);
    t[1][1] += mi * (xi * xi + zi * zi);
    t[2][2] += mi * (xi * xi + yi * yi);
    t[0][1] -= mi * xi * yi;
    t[0][2] -= mi * xi * zi;
    t[1][2] -= mi * yi * zi;
  }
  // The loop fills one half of the symmetric tensor; the other half is mirrored here before the
  // solver sees it.
  t[1][0] = t[0][1], t[2][0] = t[0][2], t[2][1] = t[1][2];
  float vectors[3][3] = {}, work[6] = {};
  float* source[3] = {t[0], t[1], t[2]};
  float* result[3] = {vectors[0], vectors[1], vectors[2]};
  vkeivu(source, result, work, 3);
  // The eigenvalues are read from the last three cells of the work array. They are sorted here, so
  // the order in which the solver leaves them does not matter.
  double l[3] = {work[3], work[4], work[5]};
  std::sort(l, l + 3);
  // Clears rounding noise, including slightly negative values that would turn the square roots
  // below into NaN.
  for (double& v : l)
    if (v <= 0.0001) v = 0;
  if (largest) *largest = l[2];
  if (middle) *middle = l[1];
  if (smallest) *smallest = l[0];
  // Two unit masses at x = -1 and x = 1 have moments 0, 2, 2. The zero counts as 1, so the result
  // is sqrt(2) * sqrt(2) = 2 and a linear molecule does not collapse to 0.
  return std::sqrt(l[1]) * std::sqrt(l[2]) * (l[0] > 0.0001 ? std::sqrt(l[0]) : 1);
}

enum { MOMENTS = 0, LARGEST = 1, PRODUCT = 2 };

// No keyword means the same as pca. An unknown word gives -1, which callers turn into the syntax
// message before allocating anything.
int modeOf(const S_CMWD* k) {
  if (!k || k->code == cm_pca) return MOMENTS;
  if (k->code == cm_simple) return LARGEST;
  if (k->code == cm_all) return PRODUCT;
  return -1;
}

// Appends three values, largest first, or a single one, and moves k on by as many. The coordinate
// vectors are shifted to the centre of mass on the way, so they no longer hold the original
// positions.
void putMoments(S_VADBAY* r, int* k, int mode, std::vector<double>& m, std::vector<double>& x,
                std::vector<double>& y, std::vector<double>& z) {
  double a = 0, b = 0, c = 0;
  const double p = calc_moments_of_inertia(static_cast<int>(m.size()), m.data(), x.data(), y.data(), z.data(), &a,
                                           &b, &c);
  if (mode == MOMENTS) {
    for (double v : {a, b, c})
      if (*k < r->size) r->pt[(*k)++] = v;
  } else if (*k < r->size) {
    r->pt[(*k)++] = mode == LARGEST ? a : p;
  }
}

// Yields one group of moments per selected object, at its current coordinates.
int objectMoments(S_CMWD* w, int slot, const S_CMWD* key) {
  const int mode = modeOf(key);
  if (mode < 0) return momentWrong();
  const uint32_t bit = slotBit(slot);
  const int n = std::max(0, n_slat(LEVEL_OBJECT, slot));
  S_VADBAY* r = arrayResult(w, mode == MOMENTS ? 3 * n : n);
  if (!r) return momentWrong();
  int k = 0, done = 0;
  for (S_OB* ob = sh->firstObject; ob && done < n; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    std::vector<double> m, x, y, z;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      // Molecules, residues and atoms must each carry the selection bit, so a partly selected
      // object is measured by its selected atoms, unlike nodeMasses, which weighs whole nodes.
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!(a->selMask & bit)) continue;
          m.push_back(a->code ? a->code->weight : 0);
          x.push_back(a->x), y.push_back(a->y), z.push_back(a->z);
        }
      }
    }
    // Called even when no atom was collected, so that later objects keep their places in the
    // result.
    putMoments(r, &k, mode, m, x, y, z);
    done++;
  }
  return 1;
}

int chemicalMoments(S_CMWD* w, const S_VAPTAY* p, const S_CMWD* key) {
  const int mode = modeOf(key);
  if (mode < 0) return momentWrong();
  const std::vector<ChemicalData*> c = chemicals(p);
  const int n = static_cast<int>(c.size());
  S_VADBAY* r = arrayResult(w, mode == MOMENTS ? 3 * n : n);
  if (!r) return momentWrong();
  int k = 0;
  for (ChemicalData* ch : c) {
    std::vector<double> m, x, y, z;
    // A null chemical skips the loop and still reaches putMoments with empty vectors, which keeps
    // the result in step with the input array.
    for (int i = 0; ch && i < ch->nAtoms(); i++) {
      const S_KIV_AT& a = ch->atom(i);
      const int e = a.element();
      // Uses the monoisotopic weight of the element plus the atom's own mass difference. An
      // element number outside 1 to 182 is not looked up in the table and contributes the
      // difference alone.
      m.push_back((e > 0 && e < 183 ? Elements[e].monoWeight : 0) + a.massDiff);
      x.push_back(a.x), y.push_back(a.y), z.push_back(a.z);
    }
    putMoments(r, &k, mode, m, x, y, z);
  }
  return 1;
}

}  // namespace fmass

// Tries argument patterns one after another; the first that fits fills the pointers in the order
// of its letters and picks the handler. Each handler's return value is passed on unchanged.
int f_rMSD(S_CMWD* w) {
  using namespace fmass;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* da = nullptr;
  S_VAMT* m = nullptr;
  S_VAMP* map = nullptr;
  S_VASLAT *a = nullptr, *b = nullptr;
  S_VAPTAY* p = nullptr;
  S_VAAL* ali = nullptr;
  S_CMWD *k1 = nullptr, *k2 = nullptr;
  // A null data pointer makes both ends of the range equal, so the vector is empty and the result
  // is 0.
  if (gefuar(0, "d(I)", &ia))
    return realResult(w, deviation(std::vector<double>(ia->pt, ia->pt + (ia->pt ? ia->size : 0))));
  if (gefuar(0, "d(D)", &da))
    return realResult(w, deviation(std::vector<double>(da->pt, da->pt + (da->pt ? da->size : 0))));
  if (gefuar(0, "d(M)", &m)) return matrixDeviation(w, m);
  if (gefuar(0, "d(m)", &map)) {
    float v = 0;
    // The map's deviation is read from its data block, not computed here. memcpy avoids reading a
    // float through a pointer of another type; a map without data gives 0.
    if (map->fi) std::memcpy(&v, static_cast<const char*>(map->fi) + 216, sizeof v);
    return realResult(w, v);
  }
  if (gefuar(0, "D(Mc)", &m, &k1)) return k1->code == cm_column ? columnDeviations(w, m) : rmsdWrong();
  if (gefuar(0, "d(a)", &a)) return tetherDeviation(w, fnSlotOf(a), false);
  // Minimization is turned on by the words tether and minimize in exactly this order.
  if (gefuar(0, "d(acc)", &a, &k1, &k2))
    return tetherDeviation(w, fnSlotOf(a), k1->code == cm_tether && k2->code == cm_minimize);
  if (gefuar(0, "D(ac)", &a, &k1)) return atomTetherDeviations(w, fnSlotOf(a));
  if (gefuar(0, "D(Xa)", &p, &a)) return chemicalDeviations(w, p, fnSlotOf(a), false);
  if (gefuar(0, "D(Xa{pharmacophore})", &p, &a, &k1)) return chemicalDeviations(w, p, fnSlotOf(a), true);
  // The five patterns from here on share pairDeviation; a null stands for a keyword or alignment
  // that was not given.
  if (gefuar(0, "d(aa)", &a, &b)) return pairDeviation(w, fnSlotOf(a), fnSlotOf(b), nullptr, nullptr, nullptr);
  if (gefuar(0, "d(aac)", &a, &b, &k1)) return pairDeviation(w, fnSlotOf(a), fnSlotOf(b), k1, nullptr, nullptr);
  if (gefuar(0, "d(aacc)", &a, &b, &k1, &k2)) return pairDeviation(w, fnSlotOf(a), fnSlotOf(b), k1, k2, nullptr);
  if (gefuar(0, "d(aaA)", &a, &b, &ali)) return pairDeviation(w, fnSlotOf(a), fnSlotOf(b), nullptr, nullptr, ali);
  if (gefuar(0, "d(aaAc)", &a, &b, &ali, &k1)) return pairDeviation(w, fnSlotOf(a), fnSlotOf(b), k1, nullptr, ali);
  return rmsdWrong();
}

// Chooses by argument type between model nodes, chemicals, a sequence object and plain text, and
// ends with the syntax message when none fits.
int f_mASS(S_CMWD* w) {
  using namespace fmass;
  S_VASLAT* a = nullptr;
  S_VAPTAY* p = nullptr;
  S_VASE* s = nullptr;
  const char* t = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "D(a)", &a)) return nodeMasses(w, fnSlotOf(a));
  if (gefuar(0, "D(X)", &p)) return chemicalMasses(w, p, false);
  if (gefuar(0, "D(Xc)", &p, &k)) return k->code == cm_exact ? chemicalMasses(w, p, true) : massWrong();
  if (gefuar(0, "D(C)", &s)) return sequenceMasses(w, s);
  if (gefuar(0, "D(s)", &t)) return textMasses(w, t);
  return massWrong();
}

// The keyword is passed on unchecked because modeOf validates it in both handlers.
int f_mOMENT(S_CMWD* w) {
  using namespace fmass;
  S_VASLAT* a = nullptr;
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "D(a)", &a)) return objectMoments(w, fnSlotOf(a), nullptr);
  if (gefuar(0, "D(ac)", &a, &k)) return objectMoments(w, fnSlotOf(a), k);
  if (gefuar(0, "D(X)", &p)) return chemicalMoments(w, p, nullptr);
  if (gefuar(0, "D(Xc)", &p, &k)) return chemicalMoments(w, p, k);
  return momentWrong();
}
