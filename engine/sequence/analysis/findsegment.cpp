// find segment: runs of secondary-structure segments of the same kinds that
// superimpose well, between the segment traces of two molecules or between
// one molecule and every protein of the segment bank. The solution search
// records runs per diagonal, merges them into composites, ranks, lists and
// writes them to s_out and moves the second object onto the first; the
// fast scan ("heavy") prints matches of segment vector lengths instead.
#include "engine/sequence/analysis/findsegment.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/forcefield/surface/superpose.h"
#include "engine/io/read/rdsegment.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/mergesolutions.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/lineedit.h"  // fnwwsz, vkflush

namespace findsegment {

const char kHeader[] =
    "___#_Nre_rmsd__pattern selection____________solution selection________Nseg_segments____";
const int kNarrow = 119;        // terminal columns below which the tails are left out
const int kDescriptionWidth = 31;

struct Args {
  int slot1 = -1, slot2 = -1;
  double maxRmsd = 4.0;
  int minResidues = 30;         // a run is compared from this many residues on
  int minFragment = 0;          // thNN
  int accuracy = 3;             // knut x 100; window of the fast scan
  bool distance = false, heavy = false;
};

// What one comparison works on: the query trace and the trace of the second
// molecule or of one bank protein, with their diagonal bounds.
struct Pair {
  S_ML* ml1 = nullptr;
  S_ML* ml2 = nullptr;          // null against the bank
  S_VE* t1 = nullptr;
  S_VE* t2 = nullptr;
  int w1 = 0, w2 = 0;           // weights of entry 0, bounded by the traces' ends
  int protein = 0;              // bank protein index
};

bool narrowLayout = false;

int syntax() {
  return wrer("[1238] Syntax:  find segment a_mol1 [a_mol2] [r_maxRMSD] "
              "[i_(minNumberOfAlignedResidues [i_accuracyParam]]");
}

// Index of the end entry (marker 0) of a trace of at most room entries
// from entry 1 on; -1 when there is none within them.
int traceEnd(const S_VE* t, long long room) {
  for (long long i = 1; i < room && i < VE_MOST; i++)
    if (!t[i].code) return static_cast<int>(i);
  return -1;
}

// Diagonal bound of a trace: entry 0's weight, never beyond its end entry.
int boundedWeight(const S_VE* t, int end) {
  int w = t[0].length;
  return w < end + 1 ? w : end + 1;
}

const char* objectName(const S_ML* ml) { return ml->ob ? ml->ob->name : ""; }
const char* objectText(const S_ML* ml) { return ml->ob ? ml->ob->origName : ""; }

// ---- solution search

// Records a run that fitted against the solutions found earlier on the
// same diagonal (from index first): false when the store is full.
bool recordRun(S_VESTORE* st, int first, const Pair& pr, int start1, int start2, int length, int residues,
               double msd) {
  S_VESV rec{};
  rec.start1 = static_cast<int16_t>(start1);
  rec.start2 = static_cast<int16_t>(start2);
  rec.length = static_cast<int16_t>(length);
  rec.count = static_cast<int16_t>(residues < INT16_MAX ? residues : INT16_MAX);
  rec.bank = static_cast<int16_t>(pr.protein);
  rec.rmsd = static_cast<float>(std::sqrt(msd));
  for (int i = first; i < st->count; i++) {
    S_VESV& e = st->sv[i];
    const bool contained = start1 <= e.start1 && e.start1 + e.length <= start1 + length;
    if (contained || (e.start1 == start1 && e.length < length)) {
      e = rec;
      return true;
    }
    if (e.start1 <= start1 && start1 + length <= e.start1 + e.length) return true;
  }
  if (st->count + 1 > st->k1) {
    wrer("[1243] too many solutions. Tighten restrictions       ");
    return false;
  }
  st->sv[st->count++] = rec;
  return true;
}

// The runs of one diagonal; false when the store filled up.
bool searchDiagonal(S_VESTORE* st, const Args& a, const Pair& pr, int d) {
  const int o1 = d > 0 ? d : 0, o2 = d < 0 ? -d : 0;
  const S_VE* e1 = pr.t1 + o1 + 1;
  const S_VE* e2 = pr.t2 + o2 + 1;
  const int first = st->count;
  for (int k = 0; e1[k].code && e2[k].code; k++) {
    if (e1[k].code != e2[k].code) continue;
    const int p = o1 + k;
    int residues = e1[k].length;
    for (int length = 2; e1[k + length - 1].code && e1[k + length - 1].code == e2[k + length - 1].code;
         length++) {
      residues += e1[k + length - 1].length;
      if (residues < a.minResidues) continue;
      double msd = 0;
      const int ok = a.distance ? superVeDistances(pr.t1 + p, pr.t2 + p - d, length, &msd)
                                : superVe(pr.t1 + p, pr.t2 + p - d, length, nullptr, &msd);
      if (!ok) {
        wrou("1;");
        continue;
      }
      if (msd < st->thsc && !recordRun(st, first, pr, p, p - d, length, residues, msd)) return false;
    }
  }
  return true;
}

// Removes the simple solutions from index cut up to simpleEnd, moving the
// composites after them down.
void dropSimple(S_VESTORE* st, int cut, int simpleEnd) {
  const int gap = simpleEnd - cut;
  for (int i = simpleEnd; i < st->count; i++) st->sv[i - gap] = st->sv[i];
  st->count -= gap;
}

// Ranks, merges and prunes the solutions of one protein (from first on).
void finishProtein(S_VESTORE* st, const Args& a, const Pair& pr, int first) {
  if (st->count <= first) return;
  std::qsort(st->sv + first, static_cast<size_t>(st->count - first), sizeof(S_VESV), cevesv);
  const int simpleEnd = st->count;
  if (!mergeSolutions(pr.t1, pr.t2, first, pr.ml2 == nullptr, a.distance) && settingOn("l_warn"))
    wrwarn(" Warning> [126] too many solutions...\n Hint> decrease  r_rmsd  or increase  i_windowSize , "
           "i_minFragment [currently: %.3f %d %d]\n",
           st->th0, a.minResidues, st->thNN);
  for (int i = first; i < simpleEnd; i++)
    if (st->sv[i].count < st->thNN) {
      dropSimple(st, i, simpleEnd);
      break;
    }
}

bool progressShown(const Pair& pr) { return !pr.ml2 && settingOn("l_info") && sh->isTerminal; }

void showProgress(const S_ML* ml1, int done, int total) {
  const S_VEBA* b = sh->veba;
  const int k = sh->vesv->sv[0].bank;
  const int percent = total > 0 ? 100 * done / total : 100;
  const char* line = report1sv(0, ml1, b->mlna[k], nullptr, nullptr, true);
  wrou("\r");
  if (narrowLayout)
    wrou("%2d%% > %s", percent, line);
  else
    wrou("%2d%% > %s%-31s", percent, line, b->nalr[k]);
  vkflush();
}

// Solution search of one pair: false when the search has to end (store
// full or interrupted).
bool searchPair(S_VESTORE* st, const Args& a, const Pair& pr, int done, int total) {
  resetSteps(pr.t1);
  resetSteps(pr.t2);
  const int first = st->count;
  bool full = false;
  for (int d = 2 - pr.w2; d <= pr.w1 - 2 && !full; d++) {
    if (!searchDiagonal(st, a, pr, d)) full = true;
    if (solutionInterrupted()) break;
  }
  if (!full) finishProtein(st, a, pr, first);
  if (st->count > first) {
    std::qsort(st->sv, static_cast<size_t>(st->count), sizeof(S_VESV), cevesv);
    if (progressShown(pr)) showProgress(pr.ml1, done, total);
  }
  return !full && !solutionInterrupted();
}

// ---- fast scan

struct Scan {
  const Args& a;
  const Pair& pr;
  float thsc;
  int lastStart = 1 << 30, lastEnd = -1;  // the match printed last, in positions along its diagonal
};

float squaredDistance(const float* u, const float* v) {
  const float x = u[0] - v[0], y = u[1] - v[1], z = u[2] - v[2];
  return x * x + y * y + z * z;
}

int firstResidueNumber(const S_VE* t, int s) {
  const S_RE* re = fragmentFirstResidue(t, s);
  return re ? re->number : 0;
}

int weightSum(const S_VE* t, int from, int to) {
  int n = 0;
  for (int i = from; i <= to; i++) n += t[i].length;
  return n;
}

// One match from entries q1/q2 to l1/l2 (trace indices) of the two traces.
void printMatch(const Scan& s, int q1, int q2, int l1, int l2, int residues, double value) {
  const Pair& pr = s.pr;
  const S_VE* t1 = pr.t1;
  const int positions = l1 - q1 + 1;
  if (pr.ml2) {
    wrou(" found> %d %.3f a_%s.%s/%d:%d    \ta_%s.%s/%d:%d    \t%2d ", residues, value, objectName(pr.ml1),
         pr.ml1->name, firstResidueNumber(t1, q1 - 1), t1[l1].re ? t1[l1].re->number : 0, objectName(pr.ml2),
         pr.ml2->name, firstResidueNumber(pr.t2, q2 - 1), pr.t2[l2].re ? pr.t2[l2].re->number : 0, positions);
  } else {
    wrou(" found> %d %.3f a_%s.%s/%d:%d    \t%s/%d:%d      \t%2d ", residues, value, objectName(pr.ml1),
         pr.ml1->name, firstResidueNumber(t1, q1 - 1), t1[l1].re ? t1[l1].re->number : 0,
         sh->veba->mlna[pr.protein], weightSum(pr.t2, 1, q2 - 1) + 1, weightSum(pr.t2, 1, l2), positions);
  }
  for (int i = q1; i <= l1; i++)
    if (t1[i].code != '_') wrou("%c", t1[i].code);
  wrou("    \t%s\n", pr.ml2 ? objectText(pr.ml1) : sh->veba->nalr[pr.protein]);
}

// The fast scan of one diagonal.
void scanDiagonal(Scan& s, int d) {
  const int K = s.a.accuracy > 0 ? s.a.accuracy : 1;
  const int o1 = d > 0 ? d : 0, o2 = d < 0 ? -d : 0;
  const S_VE* e1 = s.pr.t1 + o1 + 1;  // position p is e1[p], position -1 e1[-1]
  const S_VE* e2 = s.pr.t2 + o2 + 1;
  int n = 0;
  while (e1[n].code && e2[n].code) n++;
  if (!n) return;
  std::vector<float> score(static_cast<size_t>(n) * static_cast<size_t>(K), FLT_MAX);
  auto at = [&](int p, int t) -> float& { return score[static_cast<size_t>(p) * K + t]; };
  for (int p = 0, c = 0; p < n; p++) {
    if (e1[p].code != e2[p].code) {
      c = 0;
      continue;
    }
    if (c < K) c++;
    for (int t = 0; t < c; t++) {
      const float aa = squaredDistance(e1[p].p, e1[p - 1 - t].p), bb = squaredDistance(e2[p].p, e2[p - 1 - t].p);
      at(p, t) = aa + bb - 2 * std::sqrt(aa) * std::sqrt(bb) - s.thsc;
    }
  }
  for (int q = 0; q < n; q++) {
    if (at(q, 0) == FLT_MAX) continue;
    double sum = at(q, 0);
    int summed = 1, residues = e1[q].length, last = q;
    for (int p = q + 1; p < n && at(p, 0) != FLT_MAX; p++) {
      const int m = p - q + 1 < K ? p - q + 1 : K;
      double next = sum;
      for (int t = 0; t < m; t++) next += at(p, t);
      if (next > 0) break;
      sum = next, summed += m, residues += e1[p].length, last = p;
    }
    if (residues < s.a.minResidues) continue;
    if (!(last > s.lastEnd || q < s.lastStart)) continue;
    const double v = sum / summed + s.thsc;
    printMatch(s, o1 + 1 + q, o2 + 1 + q, o1 + 1 + last, o2 + 1 + last, residues, v > 0 ? std::sqrt(v) : 0);
    s.lastStart = q, s.lastEnd = last;
  }
}

// The fast scan of one pair; false when interrupted.
bool scanPair(const S_VESTORE* st, const Args& a, const Pair& pr) {
  Scan s{a, pr, st->thsc};
  for (int d = 2 - pr.w2; d <= pr.w1 - 2; d++) {
    scanDiagonal(s, d);
    if (solutionInterrupted()) return false;
  }
  return true;
}

// ---- the bank

// Walks the bank proteins in order, calling f(pair, index, total) until it
// returns false. A weight that skips past the bank's entries, or a trace
// without its end entry, ends the bank there.
template <class F>
void forBank(Pair pr, F f) {
  const S_VEBA* b = sh->veba;
  const int total = b->count < INT16_MAX ? b->count : INT16_MAX;
  long long at = 0;
  for (int k = 0; k < total; k++) {
    S_VE* t = b->ve + at;
    const int end = traceEnd(t, b->records - at);
    if (end < 0) return;
    pr.t2 = t;
    pr.w2 = boundedWeight(t, end);
    pr.protein = k;
    if (!f(pr, k, total)) return;
    const int w = t[0].length;
    if (w <= 0 || at + w >= b->records) return;
    at += w;
  }
}

// ---- results

void clearProgress() {
  const std::string blanks(sizeof kHeader - 1, ' ');
  const std::string more(narrowLayout ? 0 : kDescriptionWidth, ' ');
  wrou("\r");
  wrou("        %s%s", blanks.c_str(), more.c_str());
  wrou("\r");
}

// The second object moved onto the first by solution 0, with the trace
// points of every molecule of that object.
void moveSecond(S_VESTORE* st, const Pair& pr) {
  const int n = chainSolution(st, 0, pr.t1, pr.t2);
  double rm[16];
  double msd = 0;
  const int ok = superVe(pr.t1 + st->sv[0].start1, pr.t2 + st->sv[0].start2, n, rm, &msd);
  resetSteps(pr.t1);
  resetSteps(pr.t2);
  S_OB* ob = pr.ml2->ob;
  if (!ok || !ob || !moveObjectBy(ob, rm, true)) return;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!ml->segments) continue;
    for (S_VE* e = ml->segments;; e++) {
      double v[3] = {e->p[0], e->p[1], e->p[2]};
      moveByRm(rm, v, v);
      for (int c = 0; c < 3; c++) e->p[c] = static_cast<float>(v[c]);
      if (e != ml->segments && !e->code) break;
    }
  }
}

// s_out and the listing of the ranked solutions.
int listSolutions(S_VESTORE* st, const Pair& pr) {
  clearSolutionInterrupt();
  fnwwsz();
  const long long most = settingInteger("mnSolutions", 50);
  if (most >= 0 && st->count > most) st->count = static_cast<int>(most);
  struct Line {
    std::string report, tail;
  };
  std::vector<Line> lines;
  std::string out;
  char number[16];
  for (int i = 0; i < st->count; i++) {
    const S_VESV& s = st->sv[i];
    Line line;
    if (pr.ml2) {
      line.report = report1sv(i, pr.ml1, objectName(pr.ml2), pr.ml2->name, pr.ml2->segments, false);
      if (!narrowLayout) line.tail = objectText(pr.ml1);
    } else {
      line.report = report1sv(i, pr.ml1, sh->veba->mlna[s.bank], nullptr, nullptr, true);
      if (!narrowLayout) line.tail = sh->veba->nalr[s.bank];
    }
    std::snprintf(number, sizeof number, "%4d  ", i + 1);
    out += number + line.report + line.tail + "\n";
    lines.push_back(line);
  }
  if (!setSettingText("s_out", out.c_str())) return 0;
  const int n = static_cast<int>(lines.size());
  for (int i = 0; i < n; i++) {
    const Line& line = lines[static_cast<size_t>(i)];
    wrou("%4d> %s%s\n", i + 1, line.report.c_str(), line.tail.c_str());
    if (i + 1 < n && !solutionPager(i + 1, n - i - 1, sh->termLines - 1)) break;
  }
  return 1;
}

// ---- set-up

bool readArgs(Args* a) {
  a->heavy = gecmop(cm_heavy) != 0;
  a->distance = gecmop(cm_distance) != 0;
  a->slot1 = gecmsl(-1);
  a->slot2 = a->slot1 >= 0 ? gecmsl(-1) : -1;
  a->maxRmsd = gecmdb(4.0);
  a->minResidues = gecmii(30);
  a->minFragment = gecmii((3 * a->minResidues - 1) / 2);
  a->accuracy = gecmii(3);
  return a->slot1 >= 0;
}

// The two traces, or the query trace and the bank: 0 after an error.
int findTraces(const Args& a, Pair* pr) {
  const int n1 = n_slat(LEVEL_MOLECULE, a.slot1);
  const int n2 = a.slot2 >= 0 ? n_slat(LEVEL_MOLECULE, a.slot2) : n1;
  if (!n1 || !n2) return wrer("[1239] empty selection");
  if (n1 + n2 != 2 && settingOn("l_warn"))
    wrwarn(" Warning> [125] vkSegmentFind is currently working in 1-to-1 molecule mode only\n");
  pr->ml1 = slotMolecule(a.slot1);
  if (!pr->ml1 || !pr->ml1->segments) return wrer("[1240] apply \"assign sstructure segment\"  to the 1st molecule");
  pr->t1 = pr->ml1->segments;
  pr->w1 = boundedWeight(pr->t1, traceEnd(pr->t1, VE_MOST));
  if (a.slot2 >= 0) {
    pr->ml2 = slotMolecule(a.slot2);
    if (!pr->ml2 || !pr->ml2->segments) return wrer("[1241] apply  \"assign sstructure segment\"  to the 2nd mol.");
    pr->t2 = pr->ml2->segments;
    pr->w2 = boundedWeight(pr->t2, traceEnd(pr->t2, VE_MOST));
    return 1;
  }
  if (!sh->veba || !sh->veba->ve || sh->veba->count < 1 || sh->veba->records < 1)
    return wrer("[1242] segment _bank_ is not loaded");
  return 1;
}

}  // namespace findsegment

int vkFindSegment() {
  using namespace findsegment;
  initLead();
  narrowLayout = fnwwsz() < kNarrow;
  if (narrowLayout) wrou("Hint> Your window is a bit narrow to see all the information\n");
  std::string header(kHeader);
  const int columns = sh->termColumns;
  if (columns - 1 >= 0 && header.size() > static_cast<size_t>(columns - 1)) header.resize(columns - 1);
  wrou("%s\n", header.c_str());
  S_VESTORE* st = resetSolutions();
  if (!st) return 0;
  Args a;
  if (!readArgs(&a)) return syntax();
  st->th0 = static_cast<float>(a.maxRmsd);
  st->thsc = static_cast<float>(a.maxRmsd * a.maxRmsd);
  st->knut = static_cast<float>(a.accuracy * 0.01);
  st->thNN = a.minFragment;
  Pair pr;
  if (!findTraces(a, &pr)) return 0;

  if (a.heavy) {
    if (pr.ml2) {
      resetSteps(pr.t1);
      resetSteps(pr.t2);
      scanPair(st, a, pr);
    } else {
      forBank(pr, [&](const Pair& p, int, int) { return scanPair(st, a, p); });
    }
    clearSolutionInterrupt();
    return 1;
  }

  if (pr.ml2) {
    searchPair(st, a, pr, 1, 1);
  } else {
    forBank(pr, [&](const Pair& p, int k, int total) { return searchPair(st, a, p, k + 1, total); });
    if (progressShown(pr)) clearProgress();
  }
  if (!listSolutions(st, pr)) return 0;
  if (pr.ml2 && st->count > 0) moveSecond(st, pr);
  return 1;
}
