// Alignment-guided iterative superposition (find <alignment>): the two
// molecules linked to a two-sequence alignment, their label-atom points
// with the sentinels, the pair map, the superposition steps with the
// stack of the best states and its cycle rule, tearing of badly fitting
// pairs, the re-alignment passes, the clean-up of spurious pairs, the
// alignment rewritten from the map, the residue selections, the optional
// move of the second object and the outputs M_out, R_out and r_out.
#include "engine/sequence/analysis/alignsuper.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/forcefield/surface/superpair.h"  // superpair::storeMatrix
#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/build/objnames.h"  // rest
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/sequence/analysis/realign.h"
#include "engine/sequence/analysis/seqfnroutines.h"  // lastLinkedMolecule
#include "engine/sequence/analysis/solutions.h"    // moveObjectBy
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // disq
#include "engine/shell/interp/pause.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"  // free_mt
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace alignsuper {

// The element type of the rewritten alignment rows, named in the
// out-of-memory message.
typedef int numt_t;

const double kSentinel = 3.4028234663852886e38;
const double kNoQ = -1e300;  // Q of an unused stack slot
enum { STACK_SLOTS = 8, MAX_STEPS = 99 };

const char kUsage[] =
    "[1284] in find ali_ . Usage: find {ali_name|alignment} [%s] [r_threshold=3.0 [r_retainRatio=0.5]]";

// One state of the iteration kept on the stack.
struct Slot {
  std::vector<int> map;
  int step = 0, n = 0;
  double rmsd = 0, q = kNoQ;
  bool used = false;
};

struct Work {
  S_VAAL* al = nullptr;
  S_ML* ml1 = nullptr;
  S_ML* ml2 = nullptr;
  int n1 = 0, n2 = 0;
  std::vector<S_RE*> res1, res2;
  double low[3], high[3];
  std::vector<const double*> x1;  // n1 + 2: the low sentinel, the label atoms, the high one
  std::vector<double> orig2;      // the second molecule's label atoms as read
  std::vector<double> moved2;     // the same moved by the last superposition
  std::vector<const double*> x2;  // n2 + 2 over moved2 with the sentinels
  std::vector<int> mapStore;      // n1 + 2
  int* map = nullptr;             // mapStore + 1: map[-1] .. map[n1]
  double t2 = 9, c2 = 0;
  double rm[16];
  double msd = 0, rmsd = 0, q = -99.99;  // the quality before any fit
  int n = 0;
  Slot stack[STACK_SLOTS];
};

bool takesPart(const S_RE* re) { return re->rety && re->rety->classIndex == 0; }

// The amino-acid residues of ml, indexed from 0 in their scratch integer
// (-1 for the others). false after [1269]/[1271] and the usage.
bool collectResidues(S_ML* ml, std::vector<S_RE*>* out, bool first) {
  out->clear();
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    re->tmpIndex = -1;
    if (!takesPart(re)) continue;
    if (!re->labelAtom) {
      if (first) wrer("[1269] no LABEL atom in %s", rest(re));
      else wrer("[1271] no LABEL atom in %s", rest(re));
      wrer(kUsage, "superimpose");
      return false;
    }
    re->tmpIndex = static_cast<int32_t>(out->size());
    out->push_back(re);
  }
  return true;
}

// The point table of a molecule: the low sentinel, points, the high one.
void pointTable(std::vector<const double*>* x, const std::vector<const double*>& points, const double* low,
                const double* high) {
  x->clear();
  x->push_back(low);
  x->insert(x->end(), points.begin(), points.end());
  x->push_back(high);
}

// Fits the second molecule's points of the pairs onto the first's, moves
// all second points and sets msd, rmsd and Q. The fit starts from the
// points as read, so rm is the whole motion of the second molecule. 1;
// -1 for fewer than 3 pairs (the caller's message); 0 after a failed fit.
int fit(Work& w) {
  std::vector<double*> a, b;
  for (int i = 0; i < w.n1; i++)
    if (w.map[i] >= 0) {
      a.push_back(const_cast<double*>(w.x1[static_cast<size_t>(i) + 1]));
      b.push_back(&w.orig2[3 * static_cast<size_t>(w.map[i])]);
    }
  w.n = static_cast<int>(a.size());
  if (w.n < 3) return -1;
  if (!superd(a.data(), b.data(), nullptr, w.n, w.rm, &w.msd)) return 0;
  for (size_t j = 0; j < static_cast<size_t>(w.n2); j++) moveByRm(w.rm, &w.orig2[3 * j], &w.moved2[3 * j]);
  w.rmsd = std::sqrt(w.msd > 0 ? w.msd : 0);
  w.q = 4 * std::log(static_cast<double>(w.n)) - w.rmsd;
  return 1;
}

// Squared distance of residue i of the first molecule to the moved
// residue j of the second (-1 and n: the sentinels).
double d2(const Work& w, int i, int j) {
  return disq(w.x1[static_cast<size_t>(i + 1)], w.x2[static_cast<size_t>(j + 1)]);
}

S_REALIGN passState(Work& w) {
  S_REALIGN r;
  r.x1 = w.x1.data() + 1;
  r.x2 = w.x2.data() + 1;
  r.map = w.map;
  r.n1 = w.n1;
  r.n2 = w.n2;
  r.t2 = w.t2;
  r.res1 = w.res1.data();
  return r;
}

// The step, refit and clean-up lines: rmsd, pairs, Q and the pairs as
// percentages of both molecules with their names.
struct Names {
  double p1, p2;
  const char *o1, *m1, *o2, *m2;
};
Names names(const Work& w) {
  return {100.0 * w.n / w.n1, 100.0 * w.n / w.n2, w.ml1->ob->name, w.ml1->name, w.ml2->ob->name, w.ml2->name};
}
void stepLine(const Work& w, int k, bool best) {
  const Names a = names(w);
  wrou(" Info> step #%-2d: rmsd=%6.2f / %-4dres.;%cQ=%6.2f (%.0f%% of a_%s.%s , %.0f%% of a_%s.%s )\n", k, w.rmsd,
       w.n, best ? '*' : ' ', w.q, a.p1, a.o1, a.m1, a.p2, a.o2, a.m2);
}
void refitLine(const Work& w) {
  const Names a = names(w);
  wrou(" Info>           rmsd=%6.2f / %-4dres.; Q=%6.2f (%.0f%% of a_%s.%s , %.0f%% of a_%s.%s )\n", w.rmsd, w.n,
       w.q, a.p1, a.o1, a.m1, a.p2, a.o2, a.m2);
}
void cleanupLine(const Work& w) {
  const Names a = names(w);
  wrou(" Info> cleanup : rmsd=%6.2f / %-4dres.; Q=%6.2f (%.0f%% of a_%s.%s , %.0f%% of a_%s.%s )\n", w.rmsd, w.n,
       w.q, a.p1, a.o1, a.m1, a.p2, a.o2, a.m2);
}

void pauseForDebug() {
  if (settingOn("l_bug")) vkPause(nullptr, -1.0);
}

bool sameMap(const Work& w, const Slot& s) {
  return std::memcmp(s.map.data(), w.map, sizeof(int) * static_cast<size_t>(w.n1)) == 0;
}

void restore(Work& w, int slot) {
  std::memcpy(w.map, w.stack[slot].map.data(), sizeof(int) * static_cast<size_t>(w.n1));
  w.q = w.stack[slot].q;
}

// The state of a repeated map to go back to: slot 0 when the repeated
// slot is 0 or older than slot 0, else the first slot between them made
// later than the repeated one, else the repeated one.
int cycleSlot(const Work& w, int repeated) {
  const Slot* s = w.stack;
  if (repeated == 0 || s[repeated].step < s[0].step) return 0;
  for (int t = 1; t < repeated; t++)
    if (s[t].step > s[repeated].step) return t;
  return repeated;
}

// Inserts the current state before the first slot with a Q not above it.
void push(Work& w, int step) {
  if (w.q < w.stack[STACK_SLOTS - 1].q) return;
  int at = 0;
  while (at < STACK_SLOTS - 1 && w.stack[at].q > w.q) at++;
  for (int k = STACK_SLOTS - 1; k > at; k--) w.stack[k] = w.stack[k - 1];
  Slot& s = w.stack[at];
  s.map.assign(w.map, w.map + w.n1);
  s.step = step;
  s.n = w.n;
  s.rmsd = w.rmsd;
  s.q = w.q;
  s.used = true;
}

// Unpairs the worst fitting pairs beyond the keep count; true when any
// went.
bool tear(Work& w, int keep) {
  if (w.n <= keep) return false;
  const double cut = w.msd > w.c2 ? w.msd : w.c2;
  std::vector<S_TEAR> torn;
  for (int i = 0; i < w.n1; i++) {
    if (w.map[i] < 0) continue;
    const float d = static_cast<float>(d2(w, i, w.map[i]));
    if (d >= cut) torn.push_back({i, d});
  }
  const size_t most = static_cast<size_t>(w.n - keep);
  if (torn.size() > most) {
    std::qsort(torn.data(), torn.size(), sizeof(S_TEAR), cetear);
    torn.resize(most);
  }
  const bool bug = settingOn("l_bug");
  for (const S_TEAR& t : torn) {
    if (bug) wrou(" %d/%d(%.1f)", t.index, w.map[t.index], std::sqrt(static_cast<double>(t.d2)));
    w.map[t.index] = -1;
  }
  return !torn.empty();
}

char typeChar(const S_RE* re) { return residueTypeChar(re); }

// Clean-up 1: isolated pairs and pairs of two that continue neither way.
void tearIsolated(Work& w) {
  int* map = w.map;
  const bool bug = settingOn("l_bug");
  for (int i = 1; i < w.n1; i++) {
    const int m = map[i];
    if (m < 0) continue;
    const bool rightBreaks = map[i + 1] < 0 || map[i + 1] > m + 1;
    const bool leftBreaks = map[i - 1] < 0 || map[i - 1] < m - 1;
    if (rightBreaks && leftBreaks) {
      if (bug) wrou(" tearing> %c%d from %d\n", typeChar(w.res1[i]), w.res1[i]->number, m);
      map[i] = -1;
    } else if (i > 1 && map[i - 1] == m - 1 && rightBreaks && (map[i - 2] < 0 || map[i - 2] < m - 2)) {
      if (bug)
        wrou(" tearing> %c%c %d from %d:%d\n", typeChar(w.res1[i - 1]), typeChar(w.res1[i]), w.res1[i - 1]->number,
             m - 1, m);
      map[i - 1] = map[i] = -1;
    }
  }
}

// Clean-up 2: each unpaired residue takes the free partner next to its
// neighbours' when it lies within t.
void fillFromNeighbours(Work& w) {
  int* map = w.map;
  for (int i = 0; i < w.n1; i++) {
    if (map[i] >= 0) continue;
    double best = w.t2;
    if (i > 0 && map[i - 1] >= 0) {
      const int c = map[i - 1] + 1;
      int k = i + 1;
      while (k < w.n1 && map[k] < 0) k++;
      const bool free = c < w.n2 && (k >= w.n1 || map[k] != c);
      const double d = free ? d2(w, i, c) : 0;
      if (free && d <= w.t2) map[i] = c, best = d;
    }
    if (i < w.n1 - 1 && map[i + 1] >= 0) {
      const int c = map[i + 1] - 1;
      int k = i - 1;
      while (k >= 0 && map[k] < 0) k--;
      const bool free = c >= 0 && (k < 0 || map[k] != c);
      if (free && d2(w, i, c) < best) {
        map[i] = c;
        i = i >= 1 ? i - 2 : -1;  // the scan goes on at i - 1
      }
    }
  }
}

// Clean-up 3: pairs beyond 1.25 t unless inside a run of at least four
// (flanked on both sides and continued on one).
void tearDistant(Work& w) {
  int* map = w.map;
  for (int i = 0; i < w.n1; i++) {
    const int m = map[i];
    if (m < 0 || d2(w, i, m) < 1.5625 * w.t2) continue;
    const bool flanked = map[i - 1] == m - 1 && map[i + 1] == m + 1;
    const bool continued = (i >= 1 && map[i - 2] == m - 2) || (i + 2 <= w.n1 && map[i + 2] == m + 2);
    if (!(flanked && continued)) map[i] = -1;
  }
}

// The map as two lines of positions and partners modulo 100.
void dumpMap(const Work& w) {
  for (int i = 0; i < w.n1; i++) wrou(" %2d", i % 100);
  wrou("\n");
  for (int i = 0; i < w.n1; i++) {
    if (w.map[i] < 0) wrou(" --");
    else wrou(" %2d", w.map[i] % 100);
  }
  wrou("\n");
}

// The alignment's columns from the map; its rows are resized in place.
int rewrite(Work& w) {
  int pairs = 0;
  for (int i = 0; i < w.n1; i++)
    if (w.map[i] >= 0) pairs++;
  const int length = w.n1 + w.n2 - pairs;
  std::vector<int> c1, c2;
  c1.reserve(static_cast<size_t>(w.n1) + w.n2);
  c2.reserve(static_cast<size_t>(w.n1) + w.n2);
  int j = 0;
  for (int i = 0; i < w.n1; i++) {
    const int m = w.map[i];
    if (m >= 0 && (m < j || m >= w.n2)) {
      wrer("[1278] bad alignment produced (position %d/%d):", i, m);
      dumpMap(w);
    }
    if (m < j || m >= w.n2) {
      c1.push_back(i), c2.push_back(-1);
      continue;
    }
    for (; j < m; j++) c1.push_back(-1), c2.push_back(j);
    c1.push_back(i), c2.push_back(m);
    j = m + 1;
  }
  for (; j < w.n2; j++) c1.push_back(-1), c2.push_back(j);
  if (static_cast<int>(c1.size()) != length) return wrer("[1279] vek-absurd @ restore_numt");
  S_VAAL* al = w.al;
  numt_t* block = NNEW(numt_t, 2LL * (length > 0 ? length : 1));
  if (!block) return 0;
  std::memcpy(block, c1.data(), sizeof(int) * c1.size());
  std::memcpy(block + length, c2.data(), sizeof(int) * c2.size());
  if (!al->al) {
    al->al = NNEW(int*, 2);
    if (!al->al) return std::free(block), 0;
  } else {
    // One block holds both rows; a swap of the row pointers leaves its
    // start in either.
    int* old = al->al[0] < al->al[1] ? al->al[0] : al->al[1];
    if (old && !isbfcm(old)) std::free(old);
  }
  al->al[0] = block;
  al->al[1] = block + length;
  al->length = length;
  // Texts of the old columns no longer fit.
  std::free(al->mask), al->mask = nullptr;
  std::free(al->consensus), al->consensus = nullptr;
  std::free(al->columnMarks), al->columnMarks = nullptr;
  return al2WLdimt(al) ? 1 : 0;
}

// The residue of ml whose scratch index is k, walking on from *at.
S_RE* residueOf(S_ML* ml, S_RE** at, int k) {
  for (S_RE* re = *at ? *at : ml->firstRes; re; re = re->next)
    if (re->tmpIndex == k) return *at = re;
  return nullptr;
}

int markSelections(Work& w) {
  const int s1 = sh->vaslat[0].slot, s2 = sh->vaslat[1].slot;
  for (int s : {s1, s2}) {
    sh->slotLevel[s] = LEVEL_RESIDUE;
    zcslat(s);
  }
  S_RE *at1 = nullptr, *at2 = nullptr;
  for (int i = 0; i < w.n1; i++) {
    if (w.map[i] < 0) continue;
    S_RE* r1 = residueOf(w.ml1, &at1, i);
    if (!r1) return wrer("[1280] vek-absurd in align3D");
    S_RE* r2 = residueOf(w.ml2, &at2, w.map[i]);
    if (!r2) return wrer("[1281] vek-absurd in align3D");
    r1->selMask |= slotBit(s1);
    r2->selMask |= slotBit(s2);
  }
  for (int s : {s1, s2}) {
    a_ascend_lv(LEVEL_RESIDUE, s);
    a_propagate(LEVEL_RESIDUE, s);
  }
  if (settingOn("l_info"))
    wrou(" Info> alignment  %s : residue selections stored in  as_out  and  as2_out\n", w.al->name);
  return 1;
}

// The second object fitted by its real label atoms over the pairs.
int superimposeObject(Work& w) {
  std::vector<double*> a, b;
  for (int i = 0; i < w.n1; i++) {
    if (w.map[i] < 0) continue;
    S_RE* re = w.res2[static_cast<size_t>(w.map[i])];
    if (!re->labelAtom) {
      wrer("[1282] no LABEL atom in %s", rest(re));
      return wrer(kUsage, "superimpose");
    }
    a.push_back(const_cast<double*>(w.x1[static_cast<size_t>(i) + 1]));
    b.push_back(&re->labelAtom->x);
  }
  if (a.size() < 3) return wrer("[1283] molecules are too dissimilar, cannot align");
  if (!superd(a.data(), b.data(), nullptr, static_cast<int>(a.size()), w.rm, &w.msd)) return 0;
  w.rm[12] = w.rm[13] = w.rm[14] = 0;
  w.rm[15] = 1;
  return moveObjectBy(w.ml2->ob, w.rm, false);
}

// M_out, R_out and r_out.
int storeOutputs(const Work& w) {
  if (!superpair::storeMatrix(w.rm)) return 0;
  setSettingReal("r_out", w.q);
  return 1;
}

// Setup items 5 to 8: molecules, residues, points, the map and the keep
// count. false after an error.
bool setup(Work& w, bool exact, double retainRatio, int* keep) {
  S_VAAL* al = w.al;
  // A missing member would match every unlinked molecule.
  // Molecules the caller names stand for the members they are linked to;
  // otherwise the last linked ones (chains with equal letters can share a
  // sequence, so only the caller knows which copy it means).
  if (!(w.ml1 && w.ml2 && w.ml1 != w.ml2 && w.ml1->seq == al->se[0] && w.ml2->seq == al->se[1])) {
    w.ml1 = al->se[0] && al->se[1] ? lastLinkedMolecule(al->se[0], nullptr) : nullptr;
    w.ml2 = w.ml1 ? lastLinkedMolecule(al->se[1], w.ml1) : nullptr;
  }
  if (!w.ml1 || !w.ml2) return wrer("[1268] this command needs an alignment with 2 sequences linked to molecules");
  if (!collectResidues(w.ml1, &w.res1, true) || !collectResidues(w.ml2, &w.res2, false)) return false;
  w.n1 = static_cast<int>(w.res1.size());
  w.n2 = static_cast<int>(w.res2.size());
  const int len1 = al->se[0] ? al->se[0]->length : 0, len2 = al->se[1] ? al->se[1]->length : 0;
  if (w.n1 != len1 || w.n2 != len2)
    return wrer("[1273] broken sequence link; residue counts: 1st mol: %d,%d   2nd mol: %d,%d", w.n1, len1, w.n2,
                len2);
  for (int c = 0; c < 3; c++) w.low[c] = -kSentinel, w.high[c] = kSentinel;
  std::vector<const double*> p1, p2;
  for (S_RE* re : w.res1) p1.push_back(&re->labelAtom->x);
  w.orig2.resize(3 * static_cast<size_t>(w.n2));
  w.moved2.resize(3 * static_cast<size_t>(w.n2));
  for (int j = 0; j < w.n2; j++) {
    const S_AT* a = w.res2[static_cast<size_t>(j)]->labelAtom;
    double* o = &w.orig2[3 * static_cast<size_t>(j)];
    o[0] = a->x, o[1] = a->y, o[2] = a->z;
    std::memcpy(&w.moved2[3 * static_cast<size_t>(j)], o, 3 * sizeof(double));
    p2.push_back(&w.moved2[3 * static_cast<size_t>(j)]);
  }
  pointTable(&w.x1, p1, w.low, w.high);
  pointTable(&w.x2, p2, w.low, w.high);
  w.mapStore.assign(static_cast<size_t>(w.n1) + 2, -1);
  w.map = w.mapStore.data() + 1;
  w.map[w.n1] = w.n2;
  int reference = 0;
  if (exact) {
    reference = w.n1 < w.n2 ? w.n1 : w.n2;
  } else {
    const int* r1 = al->al ? al->al[0] : nullptr;
    const int* r2 = al->al ? al->al[1] : nullptr;
    for (int c = 0; r1 && r2 && c < al->length; c++) {
      const int a = r1[c], b = r2[c] >= 0 ? r2[c] : -1;
      if (a < 0) continue;
      if (a >= w.n1 || b >= w.n2) return wrer("[1274] bad alignment %s", al->name);
      w.map[a] = b;
      if (b >= 0) reference++;
    }
    if (w.n1 + w.n2 - al->length != reference && settingOn("l_warn"))
      wrwarn(" Warning> [133] alignment length is not right for %s\n", al->name);
  }
  *keep = static_cast<int>(std::floor(reference * retainRatio + 0.5));
  return true;
}

// The iteration; 1 when it finished, 0 after an error.
int iterate(Work& w, bool exact, int keep) {
  const bool info = settingOn("l_info");
  for (int k = 1;; k++) {
    const bool bug = settingOn("l_bug");
    if (!(exact && k == 1)) {
      const int fitted = fit(w);
      if (fitted < 0) return wrer("[1275] molecules are too dissimilar, cannot align");
      if (!fitted) return 0;
      if (info) stepLine(w, k, w.q >= w.stack[0].q);
      if (k >= 2) {
        for (int s = 0; s < STACK_SLOTS; s++) {
          if (!w.stack[s].used || !sameMap(w, w.stack[s])) continue;
          const int back = cycleSlot(w, s);
          restore(w, back);
          if (bug)
            wrou(" ...stack conf #%d (iter=%d), cycle=%d...\n", back, w.stack[back].step, k - w.stack[s].step);
          return 1;
        }
        push(w, k);
      }
      if (k > MAX_STEPS - 1) {
        if (bug) wrou(" ...Too many iterations, breaking...\n");
        int back = 0;
        for (int s = 0; s < STACK_SLOTS; s++)
          if (w.stack[s].used && w.stack[s].step >= k / 2) {
            back = s;
            break;
          }
        restore(w, back);
        if (bug) wrou(" ...stack conf #%d (iter=%d), cycle>%d...\n", back, w.stack[back].step, k);
        return 1;
      }
      if (bug) {
        pauseForDebug();
        wrou("\nTearing");
      }
      const bool torn = tear(w, keep);
      if (bug) wrou("\n\n");
      if (torn) {
        const int refit = fit(w);
        if (refit < 0) return wrer("[1276] molecules are too dissimilar, cannot align");
        if (!refit) return 0;
        if (info) refitLine(w);
        if (bug) pauseForDebug();
      }
    }
    if (bug) wrou("\nCombining");
    S_REALIGN r = passState(w);
    if (!realignPasses(r)) return 1;
  }
}

int cleanup(Work& w) {
  tearIsolated(w);
  fillFromNeighbours(w);
  tearDistant(w);
  const int fitted = fit(w);
  if (fitted < 0)
    return wrer("[1277] molecules are too dissimilar, cannot align.\n Hint: (experimental) to override the removal of "
                "spurious single pairs try  l_wrapLine=no  and different cut-off parameters");
  if (!fitted) return 0;
  if (settingOn("l_info")) cleanupLine(w);
  pauseForDebug();
  return 1;
}

}  // namespace alignsuper

int cetear(const void* a, const void* b) {
  const float x = static_cast<const S_TEAR*>(a)->d2, y = static_cast<const S_TEAR*>(b)->d2;
  return x > y ? -1 : x < y ? 1 : 0;
}

int alignSuper(S_VAAL* alignment, bool exact, bool superimpose, double threshold, double retainRatio,
               double cutoff, S_ML_* mol1, S_ML_* mol2) {
  using namespace alignsuper;
  if (!alignment) return 0;
  if (settingOn("l_info"))
    wrou(" Info> in alignSuper: alignment=%s vxSuper=%d threshold=%.2f quality=%.2f\n", alignment->name,
         superimpose ? 1 : 0, threshold, retainRatio);
  setSettingReal("r_out", 0);
  if (!(threshold >= 0 && threshold <= 99)) threshold = 3.0;
  if (!(retainRatio >= 0 && retainRatio <= 1)) retainRatio = 0.5;
  if (!(cutoff >= 0 && cutoff <= 99)) cutoff = 0;
  if (isbfcm(alignment))
    return wrer("[1266] cannot use a constant alignment (Hint: assign this expression to a variable)");
  std::free(alignment->columnMarks);
  alignment->columnMarks = nullptr;
  if (alignment->nseq != 2 || !alignment->se)
    return wrer("[1267] alignment %s has %s than 2 sequences", alignment->name, alignment->nseq > 2 ? "more" : "less");
  Work w;
  w.al = alignment;
  w.ml1 = mol1, w.ml2 = mol2;
  w.t2 = threshold * threshold;
  w.c2 = cutoff * cutoff;
  int keep = 0;
  if (!setup(w, exact, retainRatio, &keep)) return 0;
  for (int c = 0; c < 16; c++) w.rm[c] = c % 5 == 0 ? 1 : 0;
  if (!iterate(w, exact, keep)) return 0;
  if (settingOn("l_wrapLine") && !cleanup(w)) return 0;
  if (!rewrite(w)) return 0;
  if (!markSelections(w)) return 0;
  if (superimpose && !superimposeObject(w)) return 0;
  return storeOutputs(w);
}

int vkAlignSuper(S_VAAL* alignment) {
  const bool exact = gecmop(cm_exact) != 0;
  const bool superimpose = gecmop(cm_superimpose) != 0;
  double v[3] = {3.0, 0.5, 0};
  for (double& x : v) {
    const S_CMWD* w = gecmnu();
    if (!w) break;
    x = w->real;
  }
  // The alignment the last comparison wrote stands for the molecules it
  // compared (copies of a chain can share the sequences it holds).
  S_ML* mol1 = nullptr;
  S_ML* mol2 = nullptr;
  if (sh->vesv && sh->vesv->ali == alignment) {
    mol1 = liveMolecule(sh->vesv->aliMl1);
    mol2 = liveMolecule(sh->vesv->aliMl2);
  }
  return alignSuper(alignment, exact, superimpose, v[0], v[1], v[2], mol1, mol2);
}
