// Merging of simple window solutions into composite ones, for the window
// alignment (residue traces) and find segment (segment traces). The first
// phase tries every pair of simple solutions: disjoint pairs superimposed
// together, overlapping pairs on different diagonals spliced across an
// insertion at a crossover. The second phase grows every composite by the
// simple solutions that still fit once cut free of its fragments.
//
// Each superposition walks both traces with the steps of the fragments'
// last entries set to reach the next fragment; the steps are put back to 1
// right after it. All records live in the solution store: heads are
// appended at the count, continuations taken from the top (k1 lowered).
#include "engine/sequence/analysis/mergesolutions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/forcefield/surface/superpose.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/lineedit.h"

namespace {

// What differs between the merges of the window alignment and find segment.
struct MergeKind {
  bool distance;          // distance comparison instead of the fit
  int insertionMargin;    // crossover margin for an insertion in the first chain
  bool everyCrossover;    // every crossover with the k-skips, or the range's two ends
  const char* full[3];    // first-phase exhaustion: disjoint, insertion in first, in second
};

const MergeKind kWindowMerge = {
    false,
    3,
    false,
    {" Warning> [122] too many solutions, skipping...(  %.3f)\n",
     " Warning> [123] too many solutions, skipping...(j,%.3f)\n",
     " Warning> [124] too many solutions, skipping...(i,%.3f)\n"}};

const MergeKind kSegmentMerge = {
    false,
    2,
    true,
    {" Warning> [119] too many solutions, skipping...(  %.3f)\n",
     " Warning> [120] too many solutions, skipping...(j,%.3f)\n",
     " Warning> [121] too many solutions, skipping...(i,%.3f)\n"}};

// Prefix sums of a trace's points, for the centroids of walked stretches.
struct Prefix {
  std::vector<double> sum;  // 3 per entry: the points of entries 0 ... e - 1
  void build(const S_VE* t, int limit) {
    sum.assign(3 * static_cast<size_t>(limit + 2), 0.0);
    for (int e = 0; e <= limit; e++)
      for (int c = 0; c < 3; c++) sum[3 * static_cast<size_t>(e + 1) + c] = sum[3 * static_cast<size_t>(e) + c] + t[e].p[c];
  }
  // Adds w times the points of entries from ... to (inclusive) to out.
  void add(int from, int to, double w, double* out) const {
    if (to < from) return;
    for (int c = 0; c < 3; c++)
      out[c] += w * (sum[3 * static_cast<size_t>(to + 1) + c] - sum[3 * static_cast<size_t>(from) + c]);
  }
};

struct Merge {
  S_VESTORE* st;
  S_VE* trace[2];
  int limit[2];  // the last entries a walk may reach
  Prefix prefix[2];
  MergeKind kind;
  int first;  // first simple solution
  int simple;  // simple solutions end here (N); composites follow
  bool bug;
};

bool interrupted() { return solutionInterrupted(); }

// A residue count in the 16-bit field: segment weights can sum past it.
int16_t countOf(int n) { return static_cast<int16_t>(n < INT16_MAX ? n : INT16_MAX); }

int16_t& at(S_VESV& s, int chain) { return chain ? s.start2 : s.start1; }
int at(const S_VESV& s, int chain) { return chain ? s.start2 : s.start1; }

// The step of entry e leads the walk to the entry after entry to.
void link(S_VE* trace, int e, int to) { trace[e].step = static_cast<int16_t>(to + 1 - e); }

// Weights of the first chain's n entries walked from entry e.
int walkedWeight(const S_VE* e, int n) {
  int sum = 0;
  for (int i = 0, k = 0; i < n; i++) {
    k += e[k].step;
    sum += e[k].length;
  }
  return sum;
}

// The mean square deviation of the walk of n entries from a in the first
// trace and b in the second; false after the superposition's failure.
bool superpose(const Merge& m, int a, int b, int n, double* msd) {
  const S_VE* p = m.trace[0] + a;
  const S_VE* q = m.trace[1] + b;
  return m.kind.distance ? superVeDistances(p, q, n, msd) : superVe(p, q, n, nullptr, msd);
}

// Appends head with cont as its only continuation, when the store has room
// for one more solution; the warning under l_bug otherwise.
void addPair(Merge& m, S_VESV head, S_VESV cont, double msd, const char* full) {
  S_VESTORE* st = m.st;
  if (st->count + 1 >= st->k1) {
    if (m.bug) wrwarn(full, std::sqrt(msd));
    return;
  }
  cont.next = 0;
  st->sv[--st->k1] = cont;
  head.next = static_cast<int16_t>(st->k1);
  head.rmsd = static_cast<float>(std::sqrt(msd));
  st->sv[st->count++] = head;
}

// The weighted centroids of the two parts of the walk over i then j in one
// chain (i's start entry and entries, weights as the trace superposition
// gives them: 1/2 at the walk's ends and on both ends of the jump's run).
void partCentres(const Merge& m, int chain, const S_VESV& si, const S_VESV& sj, double* ca, double* cb) {
  const S_VE* t = m.trace[chain];
  const Prefix& pre = m.prefix[chain];
  const int a = at(si, chain), l = si.length, a2 = at(sj, chain), l2 = sj.length;
  const int e = a + l, step = a2 + 1 - e, last = step > 1 ? e + step - 1 : e;
  double sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
  pre.add(a, a, 0.5, sa);
  pre.add(a + 1, a + l - 1, 1, sa);
  for (int c = 0; c < 3; c++) sb[c] = 0.5 * (t[e].p[c] + t[last].p[c]);
  pre.add(a2 + 1, a2 + l2 - 1, 1, sb);
  pre.add(a2 + l2, a2 + l2, 0.5, sb);
  for (int c = 0; c < 3; c++) ca[c] = sa[c] / (l - 0.5), cb[c] = sb[c] / (l2 + 0.5);
}

// A rigid motion keeps the distance between the centroids of the two parts,
// so the fit's mean square deviation is at least D^2 WA WB / W^2, D the
// change of that distance between the chains (Jensen within each part).
// True when that bound already fails the threshold, with room for the
// single-precision fit's rounding: the pair need not be fitted.
bool surelyApart(const Merge& m, const S_VESV& si, const S_VESV& sj) {
  double a1[3], b1[3], a2[3], b2[3];
  partCentres(m, 0, si, sj, a1, b1);
  partCentres(m, 1, si, sj, a2, b2);
  auto dist = [](const double* u, const double* v) {
    return std::sqrt((u[0] - v[0]) * (u[0] - v[0]) + (u[1] - v[1]) * (u[1] - v[1]) + (u[2] - v[2]) * (u[2] - v[2]));
  };
  const double d = dist(a1, b1) - dist(a2, b2);
  const double wa = si.length - 0.5, wb = sj.length + 0.5, w = si.length + sj.length;
  const double bound = d * d * wa * wb / (w * w);
  return bound > 1.01 * m.st->thsc + 0.01;
}

// Two solutions apart in both chains: superimposed together (i, then j).
void mergeDisjoint(Merge& m, const S_VESV& si, const S_VESV& sj) {
  if (!m.bug && !m.kind.distance && surelyApart(m, si, sj)) return;
  int e1 = si.start1 + si.length, e2 = si.start2 + si.length;
  link(m.trace[0], e1, sj.start1);
  link(m.trace[1], e2, sj.start2);
  double msd = 0;
  bool ok = superpose(m, si.start1, si.start2, si.length + sj.length, &msd);
  m.trace[0][e1].step = m.trace[1][e2].step = 1;
  if (!ok) {
    wrou("2;");
    return;
  }
  if (!(msd < m.st->thsc)) return;
  bool iFirst = si.start1 + si.length < sj.start1 + sj.length;
  S_VESV head = iFirst ? si : sj;
  head.count = countOf(si.count + sj.count);
  addPair(m, head, iFirst ? sj : si, msd, m.kind.full[0]);
}

// One splice of F onto O: the walk goes through the straight chain without
// a gap from F's start to O's end; in the other (jumping) chain it follows
// F's diagonal up to entry c and then O's, skipping k more entries in both
// chains. marker names the case when the superposition fails.
void trySplice(Merge& m, const S_VESV& F, const S_VESV& O, int straight, int c, int k, int n, const char* marker,
               const char* full) {
  int jump = 1 - straight;
  int off = at(F, jump) - at(F, straight);
  int g = (at(O, jump) - at(O, straight)) - off;
  int cs = c - off;  // the crossover entry in the straight chain
  int h = c - at(F, jump);  // entries on F's diagonal
  S_VE* jt = m.trace[jump];
  S_VE* sts = m.trace[straight];
  jt[c].step = static_cast<int16_t>(1 + g + k);
  sts[cs].step = static_cast<int16_t>(1 + k);
  int weight = walkedWeight(m.trace[0] + F.start1, n);
  double msd = 0;
  int tried = weight < m.st->thNN ? 0 : superpose(m, F.start1, F.start2, n, &msd) ? 1 : -1;
  jt[c].step = sts[cs].step = 1;
  if (tried < 0) wrou("%s", marker);
  if (tried <= 0) return;
  float allowed = weight * m.st->knut + m.st->th0;
  if (!(msd < allowed * allowed)) return;
  S_VESV head = F, cont = O;
  head.length = static_cast<int16_t>(h);
  head.count = countOf(weight);
  at(cont, jump) = static_cast<int16_t>(c + g + k);
  at(cont, straight) = static_cast<int16_t>(cs + k);
  cont.length = static_cast<int16_t>(n - h);
  addPair(m, head, cont, msd, full);
}

// The crossovers of F onto O with the straight chain overlapping: the
// range's two ends for the window alignment, every position (with its
// k-skips) for find segment.
void splice(Merge& m, const S_VESV& F, const S_VESV& O, int straight, int margin, const char* marker,
            const char* full) {
  int jump = 1 - straight;
  int sF = at(F, straight), sO = at(O, straight);
  int n = sO + O.length - sF;
  if (n <= 2 || (!m.kind.everyCrossover && n == 3)) return;
  int off = at(F, jump) - sF;
  int lo = std::max(sF + margin, sO) + off;
  int hi = std::min(sO + O.length - margin, sF + F.length) + off;
  for (int c = lo; c <= hi; c = m.kind.everyCrossover || c == hi ? c + 1 : hi) {
    int skips = m.kind.everyCrossover ? hi - c : 0;
    for (int k = 0; k <= skips && n - k > 2; k++) trySplice(m, F, O, straight, c, k, n - k, marker, full);
  }
}

// One pair of simple solutions of the first phase.
void mergePair(Merge& m, int i, int j) {
  const S_VESV si = m.st->sv[i], sj = m.st->sv[j];
  bool over1 = sj.start1 < si.start1 + si.length && si.start1 < sj.start1 + sj.length;
  bool over2 = sj.start2 < si.start2 + si.length && si.start2 < sj.start2 + sj.length;
  if (!over1 && !over2) {
    mergeDisjoint(m, si, sj);
    return;
  }
  int shift = (sj.start1 - sj.start2) - (si.start1 - si.start2);
  if (!shift) return;
  if (over2) {
    // An insertion in the first chain: the second runs through.
    const S_VESV& f = shift > 0 ? si : sj;
    const S_VESV& o = shift > 0 ? sj : si;
    splice(m, f, o, 1, m.kind.insertionMargin, "3;", m.kind.full[1]);
    if (!over1) splice(m, o, f, 1, m.kind.insertionMargin, "3;", m.kind.full[1]);
  }
  if (over1) {
    // An insertion in the second chain: the first runs through.
    const S_VESV& f = shift < 0 ? si : sj;
    const S_VESV& o = shift < 0 ? sj : si;
    splice(m, f, o, 0, 2, "4;", m.kind.full[2]);
    if (!over2) splice(m, o, f, 0, 2, "4;", m.kind.full[2]);
  }
}

// Cuts s free of fragment f in one chain; false when s is given up.
bool cutFree(S_VESV& s, const S_VESV& f, int chain) {
  int s0 = at(s, chain), f0 = at(f, chain);
  if (!(s0 < f0 + f.length && f0 < s0 + s.length)) return true;
  if (f0 < s0) {
    int drop = f0 + f.length - s0;
    s.start1 = static_cast<int16_t>(s.start1 + drop);
    s.start2 = static_cast<int16_t>(s.start2 + drop);
    s.length = static_cast<int16_t>(s.length - drop);
  } else if (s0 + s.length > f0 + f.length) {
    return false;
  } else {
    s.length = static_cast<int16_t>(f0 - s0);
  }
  return s.length >= 4;
}

// Chains s before the fragments of composite c in both traces; returns the
// walk's length.
int chainGrown(Merge& m, const S_VESV& s, int c) {
  const S_VESV& head = m.st->sv[c];
  link(m.trace[0], s.start1 + s.length, head.start1);
  link(m.trace[1], s.start2 + s.length, head.start2);
  return s.length + chainSolution(m.st, c, m.trace[0], m.trace[1]);
}

// The walk over cut and then c's fragments starts on the entry before cut's
// first. When that entry is the last entry of one of c's fragments but the
// final one, its step has to lead on to the next fragment, so the walk
// would skip cut (and could run off the trace): such a set is not tried.
bool walkable(const S_VESTORE* st, const S_VESV& cut, int c) {
  for (int k = c, guard = 0; guard < VESV_STORE; guard++) {
    const S_VESV& f = st->sv[k];
    if (f.next <= 0 || f.next >= VESV_STORE) break;
    if (cut.start1 == f.start1 + f.length || cut.start2 == f.start2 + f.length) return false;
    k = f.next;
  }
  return true;
}

// Grows composite c by simple solution s; 0 when the store is exhausted.
int grow(Merge& m, int c, int s) {
  S_VESTORE* st = m.st;
  const S_VESV& simple = st->sv[s];
  S_VESV cut = simple;
  int next = c;
  for (int guard = 0; guard < VESV_STORE; guard++) {
    const S_VESV& f = st->sv[next];
    if (!cutFree(cut, f, 0) || !cutFree(cut, f, 1)) return 1;
    next = f.next;
    if (next <= 0 || next >= VESV_STORE) break;
  }
  if (m.bug && (cut.start1 != simple.start1 || cut.start2 != simple.start2 || cut.length != simple.length))
    wrou(" MyNew> ijl=%d %d %d, new=%d %d %d\n", simple.start1, simple.start2, simple.length, cut.start1,
         cut.start2, cut.length);
  if (!walkable(st, cut, c)) return 1;
  // Unsigned: the product wraps instead of overflowing.
  uint32_t signature = static_cast<uint32_t>(6 * cut.start1 - 1) * static_cast<uint32_t>(6 * cut.start2 + 1) *
                           static_cast<uint32_t>(6 * cut.length - 1) +
                       static_cast<uint32_t>(st->sv[c].signature);
  for (int x = m.simple; x < st->count; x++)
    if (static_cast<uint32_t>(st->sv[x].signature) == signature) return 1;
  int n = chainGrown(m, cut, c);
  double msd = 0;
  bool ok = superpose(m, cut.start1, cut.start2, n, &msd);
  resetSteps(m.trace[0]);
  resetSteps(m.trace[1]);
  if (!ok) {
    wrou("6;");
    return 1;
  }
  // Residues, not entries: a segment stands for its weight in residues.
  int added = walkedWeight(m.trace[0] + cut.start1, cut.length);
  float allowed = (simple.count + st->sv[c].count) * st->knut + st->th0;
  if (!(msd < 1.44 * allowed * allowed)) return 1;
  if (st->count + 9 >= st->k1) return 0;
  st->sv[--st->k1] = st->sv[c];
  cut.count = countOf(st->sv[c].count + added);
  cut.next = static_cast<int16_t>(st->k1);
  cut.signature = static_cast<int32_t>(signature);
  cut.rmsd = static_cast<float>(std::sqrt(msd));
  st->sv[st->count++] = cut;
  return 1;
}

int merge(S_VE* trace1, S_VE* trace2, int first, const MergeKind& kind) {
  S_VESTORE* st = solutionStore();
  // One array cannot carry the walks of two chains.
  if (!st || !trace1 || !trace2 || trace1 == trace2 || first < 0 || first >= st->count) return 1;
  Merge m{st, {trace1, trace2}, {walkLimit(trace1), walkLimit(trace2)}, {}, kind, first, st->count, settingOn("l_bug")};
  m.prefix[0].build(trace1, m.limit[0]);
  m.prefix[1].build(trace2, m.limit[1]);
  // Every walk below stays within the stretches of the simple solutions
  // (a grown set that could not is not tried), so they must lie on the
  // traces.
  for (int i = first; i < m.simple; i++) {
    const S_VESV& s = st->sv[i];
    if (s.length < 1 || s.start1 < 0 || s.start2 < 0 || s.start1 + s.length > m.limit[0] ||
        s.start2 + s.length > m.limit[1])
      return 1;
  }
  if (m.bug) {
    wrou(".");
    vkflush();
  }
  bool stop = false;
  for (int i = first; i < m.simple - 1 && !stop; i++)
    for (int j = i + 1; j < m.simple && !stop; j++) {
      mergePair(m, i, j);
      stop = interrupted();
    }
  if (m.bug) {
    wrou("..");
    vkflush();
  }
  for (int x = m.simple; x < st->count; x++) st->sv[x].signature = 0;
  if (stop) return 1;
  for (int c = m.simple; c < st->count; c++)
    for (int s = first; s < m.simple; s++) {
      if (!grow(m, c, s)) return 0;
      if (interrupted()) return 1;
    }
  return 1;
}

}  // namespace

int mergeSolutions2(S_VE* trace1, S_VE* trace2) { return merge(trace1, trace2, 0, kWindowMerge); }

int mergeSolutions(S_VE* trace1, S_VE* trace2, int first, bool bank, bool distance) {
  // A bank protein's trace is walked like any other: bank changes nothing here.
  (void)bank;
  MergeKind kind = kSegmentMerge;
  kind.distance = distance;
  return merge(trace1, trace2, first, kind);
}
