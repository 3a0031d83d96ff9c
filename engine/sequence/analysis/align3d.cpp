// The align command on two residue selections: the molecules of the two
// slots, the default method (3D-guided sequence alignment into ali_out,
// then the alignment-guided superposition) and the window method (label
// atom distance tables, the incremental diagonal sweep, merging, ranking,
// listing and loading the best solution).
#include "engine/sequence/analysis/align3d.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/objects/build/molseq.h"
#include "engine/objects/model/objtree.h"
#include "engine/functions/objects/aligndidi.h"
#include "engine/sequence/analysis/alignsuper.h"
#include "engine/sequence/analysis/loadsolution.h"
#include "engine/sequence/analysis/mergesolutions.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/varfree.h"  // free_mt
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"  // fnwwsz
#include "engine/util/vkalloc.h"

namespace align3d {

// Aligns two protein chains picked by two selection slots, in one of two ways. Without the heavy
// word, the molecules' sequences go through NW_al_didi, and the result, kept as ali_out, guides
// alignSuper. With it, each selection becomes a table of distances between its own label atoms,
// which needs no prior superposition. Sweep slides along the diagonals of both tables and appends
// matching stretches to the shared S_VESTORE, whose limits must be set beforehand. The store is
// then merged, sorted, cut and listed, and its first entry is loaded.
enum { kLeast = 4, kDefaultWindow = 20, kDefaultNWWindow = 14 };

const char kUsage[] = "[1249] Usage: %s <rs_1> <rs_2> [<i_windowSize>(20)] [<r_rmsd>(1.)] [<M_name>]";

const char* commandWord() {
  return sh->command && sh->command->value ? static_cast<const char*>(sh->command->value) : "align";
}

// The label-atom points of the residues marked in the slot, in chain order,
// into a scratch array; their count in *n. Null after [1250].
const double** labelPoints(S_ML* ml, int slot, int* n) {
  // Marked residues without a label atom are skipped, so neighbouring entries need not be
  // neighbours in the chain. Both loops must keep the same condition, since the first sizes the
  // array for the second.
  uint32_t bit = 1u << (slot & 31);
  int count = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if ((re->selMask & bit) && re->labelAtom) count++;
  *n = count;
  // The spare element keeps the request above zero bytes for an empty selection; callers judge
  // that case by the count.
  auto** p = static_cast<const double**>(banew(sizeof(double*) * static_cast<size_t>(count + 1)));
  if (!p) {
    wrer("[1250] in align3D");
    return nullptr;
  }
  int k = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if ((re->selMask & bit) && re->labelAtom) p[k++] = &re->labelAtom->x;
  return p;
}

double distance(const double* a, const double* b) {
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void printTable(const float* d, int n, int K) {
  for (int r = 0; r + 3 < n; r++) {
    // Cells past the chain end are 0, so the first zero ends the row.
    for (int k = 0; k < K && d[static_cast<size_t>(r) * K + k] != 0; k++)
      wrou(" %4.1f", static_cast<double>(d[static_cast<size_t>(r) * K + k]));
    wrou("\n");
  }
  wrou("\n");
}

// The next number word (integer or real), or def.
double numberWord(double def) {
  S_CMWD* w = gecmnu();
  return w ? w->real : def;
}

// The deviation matrix variable name (a new name or an existing matrix),
// or null when none follows.
const char* matrixName() {
  if (S_CMWD* w = gecmar(WD_UNKNOWN)) return static_cast<const char*>(w->value);
  if (S_CMWD* w = gecmar(WD_MATRIX)) return static_cast<const S_VAMT*>(w->value)->name;
  return nullptr;
}

// The named matrix variable of rows x cols zeros; null after a message.
float** deviationMatrix(const char* name, int rows, int cols) {
  int index = -1;
  if (!mkshva(name, WD_MATRIX, &index) || index < 0) return nullptr;
  S_VAMT* m = &sh->vamt[index];
  // The new cells are obtained before the old ones are freed, so a failed allocation does not
  // leave m->mt dangling.
  float** mt = reinterpret_cast<float**>(new0_mt(rows, cols, sizeof(float)));
  if (!mt) return nullptr;
  free_mt(m->mt);
  m->mt = mt;
  m->rows = rows;
  m->cols = cols;
  return mt;
}

// The sweep's running window: the sum of squared differences over its
// triangle of table entries and the current run of accepted windows.
struct Sweep {
  const float* d1;
  const float* d2;
  // K is the row width of both tables, so both must be built with the same window size.
  int n1, n2, K;
  float** matrix;
  S_VESTORE* st;
  int run;  // 0: no run current
  double sq(int i, int j, int k) const {
    double v = static_cast<double>(d1[static_cast<size_t>(i) * K + k]) - d2[static_cast<size_t>(j) * K + k];
    return v * v;
  }
  // The last appended solution, or null when the store is full.
  S_VESV* append(int start1, int start2, int length, double deviation) {
    // A full store drops the match, but the sweep goes on and still fills the matrix.
    if (st->count >= st->k1 || st->count >= VESV_STORE) return nullptr;
    S_VESV* s = &st->sv[st->count++];
    *s = S_VESV{};
    s->start1 = static_cast<int16_t>(start1);
    s->start2 = static_cast<int16_t>(start2);
    s->length = s->count = static_cast<int16_t>(length);
    s->next = 0;
    s->rmsd = static_cast<float>(std::sqrt(deviation));
    return s;
  }
  // A triangle of side c has c(c+1)/2 entries, 153 for c = 17. The result is the mean square, not
  // its root, so it is compared with thsc (th0 squared); the matrix receives the mean square too.
  double record(int i, int j, double S, int c) {
    // The running sum of squares can end a little below 0 by rounding.
    double deviation = S > 0 ? S / (c * (c + 1) / 2.0) : 0;
    if (matrix) matrix[i][j] = static_cast<float>(deviation);
    return deviation;
  }
  void diagonal(int d);
};

// Walks one diagonal, on which i - j stays d: d = 5 starts at i = 5, j = 0, and d = -5 at i = 0, j
// = 5. S is updated at each step instead of being summed anew over the whole triangle.
void Sweep::diagonal(int d) {
  int i = d > 0 ? d : 0;
  int j = i - d;
  // The side of the triangle is cut so that rows i + r and j + r stay inside both tables.
  int c = K;
  if (n1 - i < c) c = n1 - i;
  if (n2 - j < c) c = n2 - j;
  if (c < 1) return;
  double S = 0;
  for (int r = 0; r < c; r++)
    for (int k = 0; k < c - r; k++) S += sq(i + r, j + r, k);
  double deviation = record(i, j, S, c);
  run = 0;
  // The run starts only if the append succeeded; the extension below relies on the store's last
  // entry belonging to this run.
  if (deviation <= st->thsc && append(i + 1, j + 1, c, deviation)) run = c;
  // Sliding: the leaving row out, the entering anti-diagonal in.
  while (c >= K - 2) {
    // This must precede the move of i and j. What remains is exactly the triangle of side c - 1 at
    // the next position.
    for (int k = 0; k < c; k++) S -= sq(i, j, k);
    i++, j++;
    int next = K;
    if (n1 - i < next) next = n1 - i;
    if (n2 - j < next) next = n2 - j;
    if (next < 1) return;
    // A full triangle needs one new cell per row: for K = 3 these are columns 2, 1 and 0 of rows
    // 0, 1 and 2. Near a chain end the side shrinks by one and the remainder already fits, so
    // nothing enters.
    if (next == K)
      for (int t = 0; t < K; t++) S += sq(i + t, j + t, K - 1 - t);
    c = next;
    deviation = record(i, j, S, c);
    if (deviation > st->thsc) {
      run = 0;
    } else if (run) {
      // Only full windows lengthen the run; accepted shorter ones at the chain end neither extend
      // nor end it.
      if (c == K) {
        run++;
        S_VESV* last = &st->sv[st->count - 1];
        last->length = last->count = static_cast<int16_t>(run);
        // The lengthened stretch is not measured again; its rmsd becomes the limit th0.
        last->rmsd = st->th0;
      }
    } else if (append(i, j, c + 2, deviation)) {
      run = c + 2;
    }
  }
}

// The molecules of the two slots; 0 after the no-object or empty-selection
// error.
int molecules(int s1, int s2, S_ML** ml1, S_ML** ml2) {
  if (vknoob()) return 0;
  *ml1 = slotMolecule(s1);
  if (!*ml1) {
    wrer("[1244] empty 1st molecule selection");
    return wrer(kUsage, commandWord());
  }
  *ml2 = slotMolecule(s2);
  if (!*ml2) {
    wrer("[1245] empty 2nd molecule selection");
    return wrer(kUsage, commandWord());
  }
  return 1;
}

// The best solutions, one report line each, paged.
void listing(S_VESTORE* st, const S_ML* ml1, const S_ML* ml2) {
  int every = sh->termLines - 2;
  for (int k = 0; k < st->count; k++) {
    wrou("%4d> %s\n", k + 1, report1sv2(k, ml1, ml2));
    // The pager is not asked after the last line. Stopping here ends only the listing, and the
    // caller still loads the first solution.
    if (k + 1 < st->count && !solutionPager(k + 1, st->count - k - 1, every)) break;
  }
}

int windowMethod(S_ML* ml1, S_ML* ml2, int s1, int s2) {
  initLead();
  int W = gecmii(kDefaultWindow);
  // The default follows the window given: 20 yields 30.
  int thNN = gecmii(W * 3 / 2);
  int K = W - 3;
  int n1 = 0, n2 = 0;
  const double** p1 = labelPoints(ml1, s1, &n1);
  if (!p1) return 0;
  // The closest pair in the table is three residues apart, so four points are the fewest that give
  // a distance.
  if (n1 < kLeast) return wrer("[1247] less than %d residues selected in 1st molecule", kLeast);
  float* d1 = windowTable(p1, n1, W);
  if (!d1) return 0;
  const double** p2 = labelPoints(ml2, s2, &n2);
  if (!p2) return 0;
  if (n2 < kLeast) return wrer("[1248] less than %d residues selected in 2nd molecule", kLeast);
  float* d2 = windowTable(p2, n2, W);
  if (!d2) return 0;
  bool bug = settingOn("l_bug");
  if (bug) {
    wrou("   distances starting from +%d to +%d residues\n", 3, W - 1);
    printTable(d1, n1, K);
    printTable(d2, n2, K);
  }
  // The two integers are read before this, because numberWord accepts integers as well and could
  // take the window size for the rmsd.
  float th0 = static_cast<float>(numberWord(1.0));
  float thsc = th0 * th0;
  if (bug) wrou(" parse> thsc=%f\n", static_cast<double>(thsc));
  float knut = static_cast<float>(numberWord(0.1));
  float** matrix = nullptr;
  if (const char* name = matrixName())
    if (!(matrix = deviationMatrix(name, n1, n2))) return 0;
  S_VESTORE* st = resetSolutions();
  if (!st) return 0;
  // The sweep reads thsc, th0 and k1 from the store, so they are set before it runs.
  st->th0 = th0, st->thsc = thsc, st->knut = knut, st->thNN = thNN;
  st->count = 0;
  st->k1 = VESV_K1;
  if (!solutionInterrupted()) windowSweep(d1, n1, d2, n2, W, matrix, st);
  // Finding nothing counts as success, also when an interrupt kept the sweep from starting.
  if (st->count == 0) {
    if (settingOn("l_info")) wrou(" Info> no matches found within specified window and rmsd\n");
    return 1;
  }
  if (!residueTrace(ml1, s1) || !residueTrace(ml2, s2)) return 0;
  st->ml1 = ml1;
  st->ml2 = ml2;
  std::qsort(st->sv, static_cast<size_t>(st->count), sizeof(S_VESV), cevesv_l);
  if (bug) {
    wrou(" Nof simple    solutions = %d...\n", st->count);
    for (int k = 0; k < st->count; k++) wrou("%4d> %s\n", k + 1, report1sv2(k, ml1, ml2));
  }
  // A zero result only warns; the solutions now in the store are still ranked and listed.
  if (!mergeSolutions2(ml1->segments, ml2->segments) && settingOn("l_warn"))
    wrwarn(" Warning> [127] too many solutions...\n Hint> decrease  r_rmsd  or increase  i_windowSize , "
           "i_minFragment [currently: %.3f %d %d]\n",
           static_cast<double>(th0), W, thNN);
  if (bug) wrou(" Nof composite solutions = %d\n", st->count);
  wrou("___#_Nre_rmsd__selection1___________________selection2\n");
  // This order decides which entries survive the cut below and which one, at index 0, is loaded.
  std::qsort(st->sv, static_cast<size_t>(st->count), sizeof(S_VESV), cevesv_AG);
  clearSolutionInterrupt();
  fnwwsz();
  int most = static_cast<int>(settingInteger("mnSolutions", 50));
  // With a limit of 50, 120 solutions become 50. A negative setting means no limit; 0 empties the
  // list, and the command then succeeds without loading anything.
  if (most >= 0 && st->count > most) st->count = most;
  listing(st, ml1, ml2);
  return st->count > 0 ? loadSolution(0, ml1, ml2) != 0 : 1;
}

}  // namespace align3d

// Row r, column k holds the distance from point r to point r + k + 3. For n = 10 and w = 6, row 5
// has two distances, row 6 one, and rows 7 to 9 stay zero. At least one cell is requested, so a
// short chain still gets a table.
float* windowTable(const double* const* points, int n, int w) {
  int K = w - 3;
  size_t cells = static_cast<size_t>(n > 0 ? n : 0) * static_cast<size_t>(K > 0 ? K : 0);
  auto* d = static_cast<float*>(banew0(cells > 0 ? cells * sizeof(float) : sizeof(float)));
  if (!d) {
    wrer("[1250] in align3D");
    return nullptr;
  }
  for (int r = 0; r < n; r++)
    for (int k = 0; k < K && r + k + 3 < n; k++)
      d[static_cast<size_t>(r) * K + k] = static_cast<float>(align3d::distance(points[r], points[r + k + 3]));
  return d;
}

int windowSweep(const float* d1, int n1, const float* d2, int n2, int w, float** matrix, S_VESTORE* st) {
  align3d::Sweep s{d1, d2, n1, n2, w - 3, matrix, st, 0};
  if (s.K < 1) return st->count;
  // Each d is one offset i - j. With n2 = 80 and w = 20 the first is -60, which starts at j = 60
  // and leaves the second chain 20 residues.
  for (int d = w - n2; d <= n1 - w - 1; d++) {
    // The interrupt is polled between diagonals, so a started one is finished and the matches
    // found so far are kept.
    if (solutionInterrupted()) break;
    s.diagonal(d);
  }
  return st->count;
}

int vkAlign3D_new(S_ML* mol1, S_ML* mol2, const char* mode) {
  int window = gecmii(align3d::kDefaultNWWindow);
  double weight = gecmdb(0.5);
  // The sequence is made only when the molecule has none yet, since NW_al_didi needs both.
  if (!mol1->seq && !mkmlse(mol1, 0, nullptr)) return 0;
  if (!mol2->seq && !mkmlse(mol2, 0, nullptr)) return 0;
  S_VAAL* result = nullptr;
  if (!NW_al_didi(mol1->seq, mol2->seq, mode, window, &result, weight, mol1, mol2)) return 0;
  int index = -1;
  if (!mkshva("ali_out", WD_ALIGNMENT, &index) || index < 0) return 0;
  // The copy goes into the named variable before the superposition, so ali_out remains even if
  // alignSuper fails.
  if (!copyVar(WD_ALIGNMENT, &sh->vaal[index], result, 0)) return 0;
  rememberAlignment(&sh->vaal[index], mol1, mol2);
  return alignSuper(&sh->vaal[index], false, true, 4.0, 0.5, 0.0, mol1, mol2);
}

int vkAlign3D(int s1, int s2) {
  using namespace align3d;
  S_ML* ml1 = nullptr;
  S_ML* ml2 = nullptr;
  if (!molecules(s1, s2, &ml1, &ml2)) return 0;
  // Tested before the method words are read, so it covers both methods; the skip counts as
  // success.
  if (ml1 == ml2) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [1246] skipping the alignment of a molecule to itself (Hint: copy object)\n");
    return 1;
  }
  // The slots are not passed to this method: there they only pick the molecules, while the window
  // method compares just the marked residues.
  if (!gecmop(cm_heavy)) return vkAlign3D_new(ml1, ml2, gecmop(cm_distance) ? "distance" : "superimpose");
  return windowMethod(ml1, ml2, s1, s2);
}
