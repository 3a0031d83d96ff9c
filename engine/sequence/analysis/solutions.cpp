// The solution store of the structure comparisons, the expected-rmsd table,
// the sort orders of solutions, fragment lists and walk steps of composite
// solutions, residue traces, selection marking of a walk, the report lines
// of the alignment and find-segment listings, the listing pager and the
// move of a superimposed object.
#include "engine/sequence/analysis/solutions.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/io/read/rdsegment.h"
#include "engine/objects/commands/geommove.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/lineedit.h"
#include "engine/util/vkalloc.h"

// Keeps the solutions of a comparison in one store per shell and turns them into sort orders,
// walks, selection marks and report lines. A solution is a head record whose next index leads
// through its continuation records. solutionFragments copies that chain for the reports, while
// chainSolution writes it as steps into two traces, the same steps markVe follows. Those steps
// stay in the traces until resetSteps sets them back to 1. Both report functions write into the
// store's one line buffer, so a returned line lasts only until the next report.
float Lead[LEAD_SIZE];

namespace solutions {

bool doInitLead = true;

// The expected rmsd by the formula, in single precision.
float leadFormula(int n) { return std::sqrt(static_cast<float>(1.16 * n - 15.1)) + 1.37f; }

// A report line under construction: text appended up to the buffer's end.
struct Line {
  char* text;
  size_t size;
  // Index of the terminating zero, kept at size - 1 or below.
  size_t at = 0;
  void add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Text already past the column is left as it is, so a long fragment list pushes the later
  // columns to the right.
  void padTo(size_t column) {
    while (at < column && at + 1 < size) text[at++] = ' ';
    text[at] = 0;
  }
  // Ends the text at terminal columns - 7.
  void cut() {
    // An unknown width counts as 80 columns, which ends the text at 73 characters.
    int columns = sh->termColumns > 0 ? sh->termColumns : 80;
    size_t limit = columns > 7 ? static_cast<size_t>(columns - 7) : 0;
    if (at > limit) at = limit, text[at] = 0;
  }
};

void Line::add(const char* format, ...) {
  if (at + 1 >= size) return;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text + at, size - at, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had, so a cut text needs the clamp:
  // with size 1024, at 1020 and n 10, at becomes 1023, where the terminating zero stands.
  at += static_cast<size_t>(n) < size - at ? static_cast<size_t>(n) : size - at - 1;
}

bool blankIns(char c) { return c == 0 || c == ' '; }

void addResidue(Line& line, const S_RE* re) {
  if (!re) return line.add("?");
  if (blankIns(re->ins)) return line.add("%d", re->number);
  line.add("%d%c", re->number, re->ins);
}

// Writes each fragment as first:last. With start 4 and length 3 it covers entries 5 to 7: the
// first residue is found through entry 4, the last is entry 7's own.
void addFragments(Line& line, const S_VE* trace, const S_VESV* f, int n, bool second) {
  for (int i = 0; i < n; i++) {
    int s = second ? f[i].start2 : f[i].start1;
    if (i) line.add(",");
    addResidue(line, fragmentFirstResidue(trace, s));
    line.add(":");
    addResidue(line, trace[s + f[i].length].re);
  }
}

// Bank entries carry residue numbers: the first residue of a range is the
// entry's number plus one, or the number with the letter after the entry's
// insertion code.
void addBankFragments(Line& line, const S_VE* trace, const S_VESV* f, int n) {
  for (int i = 0; i < n; i++) {
    const S_VE& a = trace[f[i].start2];
    const S_VE& b = trace[f[i].start2 + f[i].length];
    if (i) line.add(",");
    if (blankIns(a.ins))
      line.add("%d:", static_cast<int>(a.number) + 1);
    else
      line.add("%d%c:", static_cast<int>(a.number), static_cast<char>(a.ins + 1));
    if (blankIns(b.ins))
      line.add("%d", static_cast<int>(b.number));
    else
      line.add("%d%c", static_cast<int>(b.number), b.ins);
  }
}

void addHead(Line& line, const S_VESV& head, const S_ML* mol1) {
  line.add("%2d %.3f a_%s.%s/", head.count, head.rmsd, mol1->ob ? mol1->ob->name : "", mol1->name);
}

void markResidue(const S_VE* e, uint32_t bit) {
  if (e->re) e->re->selMask |= bit;
}

}  // namespace solutions

// Entry 0 of a residue trace is a copy of entry 1, so its residue is already the first. Elsewhere
// the residue list decides, and its next residue need not be in the trace when the trace skips
// residues.
const S_RE* fragmentFirstResidue(const S_VE* trace, int s) {
  if (s == 0) return trace[0].re;
  return trace[s].re ? trace[s].re->next : nullptr;
}

void rememberAlignment(const void* a, S_ML* ml1, S_ML* ml2) {
  if (S_VESTORE* st = solutionStore()) st->ali = a, st->aliMl1 = ml1, st->aliMl2 = ml2;
}

S_ML* slotMolecule(int slot) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) return ml;
    // Only the first object with the bit is searched; if none of its molecules has the bit, later
    // objects are not tried.
    return nullptr;
  }
  return nullptr;
}

// Compares addresses and does not read through wanted, so a remembered pointer may be passed even
// after its molecule is gone.
S_ML* liveMolecule(const S_ML* wanted) {
  for (S_OB* ob = sh->firstObject; ob && wanted; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml == wanted) return ml;
  return nullptr;
}

S_VESTORE* solutionStore() {
  if (!sh->vesv) {
    sh->vesv = static_cast<S_VESTORE*>(std::calloc(1, sizeof(S_VESTORE)));
    if (!sh->vesv) {
      wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(%s,%d) in %s:%d", "S_VESV", VESV_STORE, __FILE__,
           __LINE__);
      return nullptr;
    }
    sh->vesv->k1 = VESV_K1;
  }
  return sh->vesv;
}

S_VESTORE* resetSolutions() {
  S_VESTORE* st = solutionStore();
  // The records, the thresholds and the remembered alignment with its molecules stay; count 0
  // alone makes the old heads void.
  if (st) st->count = 0, st->k1 = VESV_K1, st->ml1 = st->ml2 = nullptr;
  return st;
}

void freeSolutionStore() {
  std::free(sh->vesv);
  sh->vesv = nullptr;
}

void initLead() {
  if (!solutions::doInitLead) return;
  solutions::doInitLead = false;
  // Entry 14 must be filled before the entries below 13, which take their slope from it. The
  // formula itself cannot go lower: at 13 its root would be of 15.08 - 15.1, a negative number.
  for (int n = 14; n < LEAD_SIZE; n++) Lead[n] = solutions::leadFormula(n);
  Lead[13] = 1.37f;
  // The slope is Lead[14] - 1.37, about 1.068, so Lead[12] is about 0.30 and the entries below it
  // are negative.
  for (int n = 1; n <= 12; n++) Lead[n] = 1.37f - static_cast<float>(13 - n) * (Lead[14] - 1.37f);
  Lead[0] = 0;
}

// Chains of 2,000 residues or more lie beyond the table: they take its
// formula rather than values past its end.
float leadOf(int n) {
  // Filling the table here, once, lets the sort orders call leadOf without any preparation.
  initLead();
  if (n < 0) return 0;
  return n < LEAD_SIZE ? Lead[n] : solutions::leadFormula(n);
}

namespace solutions {

int signOf(float x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

}  // namespace solutions

int cevesv(const void* a, const void* b) {
  const S_VESV* p = static_cast<const S_VESV*>(a);
  const S_VESV* q = static_cast<const S_VESV*>(b);
  const float knut = sh->vesv ? sh->vesv->knut : 0;
  // volatile makes each difference a stored single-precision value before the two are compared.
  // Example with knut 0.1: rmsd 1.5 over 20 residues against 1.2 over 10 gives 0.3 - 1.0, so the
  // longer match sorts first.
  volatile float d = p->rmsd - q->rmsd;
  volatile float c = static_cast<float>(p->count - q->count) * knut;
  return solutions::signOf(d - c);
}

int cevesv_AG(const void* a, const void* b) {
  const S_VESV* p = static_cast<const S_VESV*>(a);
  const S_VESV* q = static_cast<const S_VESV*>(b);
  volatile float d = p->rmsd - q->rmsd;
  volatile float l = leadOf(p->count) - leadOf(q->count);
  return solutions::signOf(d - l);
}

int cevesv_l(const void* a, const void* b) {
  // Swapped operands give the descending order; the difference of two 16-bit values cannot
  // overflow an int.
  return static_cast<const S_VESV*>(b)->length - static_cast<const S_VESV*>(a)->length;
}

int cevesv_i(const void* a, const void* b) {
  return static_cast<const S_VESV*>(a)->start1 - static_cast<const S_VESV*>(b)->start1;
}

// out must have room for VESV_FRAGMENTS records, whatever the chain's length; that limit also ends
// a cyclic chain.
int solutionFragments(const S_VESTORE* st, int index, S_VESV* out, bool sortJoin) {
  int n = 0;
  for (int k = index; n < VESV_FRAGMENTS && k >= 0 && k < VESV_STORE;) {
    out[n++] = st->sv[k];
    k = st->sv[k].next;
    // Index 0 is valid as a head but means the end as a next value, so it is tested only after a
    // record has been copied.
    if (k == 0) break;
  }
  if (!sortJoin || n < 2) return n;
  std::qsort(out, static_cast<size_t>(n), sizeof(S_VESV), cevesv_i);
  int m = 0;
  for (int i = 1; i < n; i++) {
    S_VESV& last = out[m];
    // Both molecules must continue without a gap: starts 10/30 with length 5 followed by 15/35
    // with length 4 become one fragment of length 9, while 15/36 stays separate.
    if (last.start1 + last.length == out[i].start1 && last.start2 + last.length == out[i].start2)
      last.length = static_cast<int16_t>(last.length + out[i].length);
    else
      out[++m] = out[i];
  }
  return m + 1;
}

int chainSolution(const S_VESTORE* st, int index, S_VE* trace1, S_VE* trace2) {
  int length = 0;
  // A chain longer than the store is a cycle: the walk ends there.
  for (int k = index, guard = 0; k >= 0 && k < VESV_STORE && guard < VESV_STORE; guard++) {
    const S_VESV& f = st->sv[k];
    length += f.length;
    int next = f.next;
    if (next <= 0 || next >= VESV_STORE) break;
    const S_VESV& g = st->sv[next];
    int end1 = f.start1 + f.length, end2 = f.start2 + f.length;
    // A fragment with start 10 and length 5 ends at entry 15; if the next has start 20, its first
    // entry is 21 and the step is 6. The chain is not sorted, so a next fragment lying earlier
    // gives a step of zero or less.
    trace1[end1].step = static_cast<int16_t>(g.start1 + 1 - end1);
    trace2[end2].step = static_cast<int16_t>(g.start2 + 1 - end2);
    k = next;
  }
  return length;
}

// For a residue trace of 10 entries the end entry is 11 and the limit 13, the last entry
// residueTrace fills.
int walkLimit(const S_VE* trace) {
  int end = 1;
  while (end < VE_MOST && trace[end].code) end++;
  // A residue trace's end entry (it names the last residue) is followed by
  // two more copies of the last entry, which window solutions reach.
  return trace[end].re ? end + 2 : end;
}

void resetSteps(S_VE* trace) {
  if (!trace) return;
  trace[0].step = 1;
  // The loop stops at the first code 0 after entry 0, so the trace must have such an end entry.
  for (S_VE* e = trace + 1;; e++) {
    e->step = 1;
    if (!e->code) break;
  }
}

int residueTrace(S_ML* ml, int slot) {
  const uint32_t bit = slotBit(slot);
  long long m = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if ((re->selMask & bit) && re->labelAtom) m++;
  // Positions and the length m + 2 are stored in 16 bits, so 32,762 residues are the most that
  // pass.
  if (m + 5 > VE_MOST)
    return wrer("molecule a_%s.%s has %lld residues: a trace holds at most %d", ml->ob ? ml->ob->name : "",
                ml->name, m, VE_MOST - 5);
  S_VE* t = NNEW0(S_VE, m + 6);
  if (!t) return 0;
  int k = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    // Must select the same residues as the counting loop above, since the block was sized by that
    // count.
    if (!(re->selMask & bit) || !re->labelAtom) continue;
    S_VE& e = t[++k];
    e.re = re;
    e.p[0] = static_cast<float>(re->labelAtom->x);
    e.p[1] = static_cast<float>(re->labelAtom->y);
    e.p[2] = static_cast<float>(re->labelAtom->z);
    e.step = 1;
    e.length = 1;
    e.code = '_';
  }
  if (m > 0) {
    t[0] = t[1];
    for (int i = 1; i <= 3; i++) t[m + i] = t[m];
    // The copies are made before the code is cleared, so only entry m + 1 ends the trace while m +
    // 2 and m + 3 keep their '_'.
    t[m + 1].code = 0;
  }
  t[0].length = static_cast<int16_t>(m + 2);
  // The old trace is released only once the new one is complete, so a failure leaves the molecule
  // as it was. Pointers into the old trace end here.
  std::free(ml->segments);
  ml->segments = t;
  return 1;
}

void markVe(const S_VE* e, int count, int slot) {
  const uint32_t bit = slotBit(slot);
  // The walk begins one entry after e, as a fragment begins after its start. A count of 0 or 1
  // still marks that entry.
  const S_VE* p = e + 1;
  for (int i = 0; i < count - 1; i++) {
    solutions::markResidue(p, bit);
    // With step 1 this is the same residue again; with step 6 from entry 15 it is entry 20, just
    // before the next fragment's first.
    solutions::markResidue(p + p->step - 1, bit);
    p += p->step;
  }
  solutions::markResidue(p, bit);
}

namespace solutions {

// The part both report lines share: the head's count and rmsd, the first
// molecule's fragments, blanks up to position 37. *n gets the fragments.
Line beginReport(S_VESTORE* st, int index, const S_ML* mol1, S_VESV* f, int* n, bool sortJoin) {
  // The line only points into the store, so the copy returned to the caller goes on writing the
  // same buffer.
  Line line{st->line, sizeof st->line};
  st->line[0] = 0;
  *n = solutionFragments(st, index, f, sortJoin);
  // The head comes from the store, not from f[0], because sorting may have put a continuation
  // record first.
  addHead(line, st->sv[index], mol1);
  addFragments(line, mol1->segments, f, *n, false);
  line.padTo(37);
  return line;
}

}  // namespace solutions

const char* report1sv2(int index, const S_ML* mol1, const S_ML* mol2) {
  S_VESTORE* st = solutionStore();
  if (!st) return "";
  S_VESV f[VESV_FRAGMENTS];
  int n = 0;
  solutions::Line line = solutions::beginReport(st, index, mol1, f, &n, true);
  line.add(" a_%s.%s/", mol2->ob ? mol2->ob->name : "", mol2->name);
  solutions::addFragments(line, mol2->segments, f, n, true);
  line.padTo(65);
  line.cut();
  return st->line;
}

const char* report1sv(int index, const S_ML* mol1, const char* name2, const char* name3, const S_VE* trace2,
                      bool bank) {
  S_VESTORE* st = solutionStore();
  if (!st) return "";
  S_VESV f[VESV_FRAGMENTS];
  int n = 0;
  // Without sorting and joining the fragments keep their chain order, and the codes below follow
  // that same order.
  solutions::Line line = solutions::beginReport(st, index, mol1, f, &n, false);
  line.add(" a_%s", name2 ? name2 : "");
  if (name3) line.add(".%s", name3);
  line.add("/");
  if (bank) {
    // The bank protein is taken from the head record; if its trace is not found, the line has no
    // ranges for the second molecule.
    if (const S_VE* t = bankTrace(sh->veba, st->sv[index].bank)) solutions::addBankFragments(line, t, f, n);
  } else if (trace2) {
    solutions::addFragments(line, trace2, f, n, true);
  }
  line.padTo(65);
  int total = 0;
  for (int i = 0; i < n; i++) total += f[i].length;
  line.add(" %2d ", total);
  for (int i = 0; i < n; i++) {
    if (i) line.add(",");
    for (int k = 1; k <= f[i].length; k++) {
      char c = mol1->segments[f[i].start1 + k].code;
      // Entries with the placeholder '_' or no code print nothing, so this column can be shorter
      // than the total.
      if (c != '_' && c) line.add("%c", c);
    }
  }
  line.add(" ");
  line.padTo(81);
  line.cut();
  return st->line;
}

const S_VE* bankTrace(const S_VEBA* bank, int k) {
  if (!bank || !bank->ve || k < 0 || k >= bank->count) return nullptr;
  long long at = 0;
  for (int i = 0; i < k; i++) {
    int w = bank->ve[at].length;
    // Entry 0's length is the number of entries its protein takes: with 50 and 70, protein 2
    // starts at entry 120. A length of zero or less, or one reaching the end of the records, gives
    // null.
    if (w <= 0 || at + w >= bank->records) return nullptr;
    at += w;
  }
  return at < bank->records ? bank->ve + at : nullptr;
}

void moveByRm(const double* rm, const double* p, double* q) {
  // The point is read in full before q is written; otherwise, with q equal to p, the second row
  // would use the new x.
  const double x = p[0], y = p[1], z = p[2];
  for (int r = 0; r < 3; r++) q[r] = rm[4 * r] * x + rm[4 * r + 1] * y + rm[4 * r + 2] * z + rm[4 * r + 3];
}

int moveObjectBy(S_OB* ob, const double* rm, bool floatFirst) {
  if (!ob) return 0;
  S_OB* before = sh->cuob;
  if (!geommove::makeCurrent(ob)) {
    sh->cuob = before;
    return 0;
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
        double v[3] = {a->x, a->y, a->z};
        if (floatFirst)
          for (double& c : v) c = static_cast<float>(c);
        moveByRm(rm, v, v);
        a->x = v[0], a->y = v[1], a->z = v[2];
      }
  if (ob->type == 0) vtUpdate(0xffffffffu);
  // The atoms have already moved by now, so a 0 from this call does not mean that the object
  // stayed in place.
  int ok = geommove::makeCurrent(before);
  geommove::redraw();
  return ok;
}

bool solutionPager(int number, int remaining, int every) {
  // Testing every first also keeps the remainder from dividing by zero.
  if (every <= 0 || number % every != 0) return true;
  if (!sh->isTerminal || !settingOn("l_bufferedOutput")) return true;
  char prompt[32];
  std::snprintf(prompt, sizeof prompt, "%d more>", remaining);
  prhigh(prompt);
  int key = rdedll(0);
  vkcr();
  if (key != 'q') return true;
  wrou("          \n");
  return false;
}

bool solutionInterrupted() { return sh->interruptRequest || sh->userInterrupt; }

// Both flags must be cleared, as either one alone keeps solutionInterrupted true.
void clearSolutionInterrupt() { sh->interruptRequest = 0, sh->userInterrupt = 0; }
