// The loop table of a modelling job: records and candidate lists kept per
// shell, the loop box and its atom selection, conformation codes, the
// candidate comparators and the shell tables "LOOP<n>" and "LoopTable".
#include "engine/objects/build/looptable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/energy.h"
#include "engine/objects/commands/gridpotential.h"
#include "engine/objects/build/loopclose.h"
#include "engine/objects/build/loopdb.h"
#include "engine/objects/commands/mapcmds.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/matrix.h"
#include "engine/util/vkalloc.h"
#include "engine/shell/interp/vocabulary.h"

namespace looptable {

// Degrees per radian. The atom tree's torsions are multiplied by it before they meet the limits of
// MapRegion or go into a candidate's torsion list, both of which are in degrees.
constexpr double kDeg = 57.29577951308232;
const char kSummary[] = "LoopTable";

// Index of the variable name of kind type, -1 when none; *other is set
// when the name is taken by something else.
int findVariable(const char* name, int type, bool* other) {
  int index = -1;
  const int t = fnimna(name, &index);
  *other = false;
  if (t == type && index >= 0) return index;
  // 6, 8 and 42 are the types of unknown names.
  *other = t != 6 && t != 8 && t != 42;
  return -1;
}

// A new shell array of n elements (zero-filled); its record through *index.
void* newArray(const std::string& name, int type, int n, int* index) {
  *index = -1;
  // A column left by an earlier table goes first: its values are not
  // reused.
  bool other = false;
  // The lookup wants the same name and the same type, so a variable of another type is left alone
  // here.
  const int old = findVariable(name.c_str(), type, &other);
  if (old >= 0) {
    if (type == WD_IARRAY) dtIarray(old);
    else if (type == WD_RARRAY) dtRarray(old);
    else dtSarray(old);
  }
  if (!mkshva(name.c_str(), type, index) || *index < 0) return nullptr;
  // One element is allocated even for n = 0, so a null pointer means that memory ran out and not
  // that the array is empty. The recorded size stays n.
  const int count = n > 0 ? n : 1;
  if (type == WD_IARRAY) {
    S_VAIIAY* a = &sh->vaiiay[*index];
    if (!(a->pt = NNEW0(int, count))) return nullptr;
    a->size = n;
    return a->pt;
  }
  if (type == WD_RARRAY) {
    S_VADBAY* a = &sh->vadbay[*index];
    if (!(a->pt = NNEW0(double, count))) return nullptr;
    a->size = n;
    return a->pt;
  }
  S_VASTAY* a = &sh->vastay[*index];
  if (!(a->pt = NNEW0(char*, count))) return nullptr;
  a->size = n;
  return a->pt;
}

// Deletes the table name when it exists; 0 when the name is taken by
// another kind of variable (not reported).
int clearTable(const char* name) {
  bool other = false;
  const int i = findVariable(name, WD_TABLE, &other);
  if (other) return 0;
  if (i >= 0) dtTable(i, 0);
  return 1;
}

// Deletes the arrays made so far for a table that could not be finished.
void dropArrays(const std::string& name, const char* const* suffixes, const int* types, int n) {
  for (int k = 0; k < n; k++) {
    bool other = false;
    const int i = findVariable((name + "." + suffixes[k]).c_str(), types[k], &other);
    // Covers columns that were never reached as well as names held by another type; neither is
    // deleted.
    if (i < 0) continue;
    if (types[k] == WD_IARRAY) dtIarray(i);
    else if (types[k] == WD_RARRAY) dtRarray(i);
    else dtSarray(i);
  }
}

// The "%s:%d" label of a loop: C-in's residue name and C-out's number.
std::string loopLabel(const S_LOOP& lp) {
  char b[64];
  std::snprintf(b, sizeof b, "%s:%d", rest(lp.atin->re), lp.atout->re->number);
  return b;
}

bool named(const S_AT* a, const char* name) { return a && std::strcmp(a->name, name) == 0; }

// The tree's next atom up: the bond atom, or at the tree's root the
// previous atom of the chain.
S_AT* upTree(S_AT* a) {
  // A parent that is one of the three origin atoms counts as no parent, so the step falls back to
  // the previous atom of the chain. Setting p to null also ends the search.
  S_AT* p = a->vk ? a->vk->parent : nullptr;
  for (int i = 0; p && sh->originAtoms && i < 3; i++)
    if (p == &sh->originAtoms[i]) p = nullptr;
  return p ? p : a->prev;
}

}  // namespace looptable

S_LOOPTAB* loopTable() {
  if (!sh) return nullptr;
  // The new table is zero-filled: no loops, null candidate pointers, and 0 for each selection
  // slot, which stands for "none yet".
  if (!sh->loopTab) sh->loopTab = NEW0(S_LOOPTAB);
  return sh->loopTab;
}

S_LOOP* loopArray() {
  S_LOOPTAB* t = loopTable();
  return t ? t->loops : nullptr;
}

// Returns a reference, so callers can change the count through it. Without a table they get a
// static dummy that is set back to 0 on each call, and a value written there is lost.
int& NumberOfLoops() {
  static int none = 0;
  S_LOOPTAB* t = loopTable();
  if (!t) return none = 0;
  return t->nloops;
}

// ncand must be the full length of the list when this is called: entries past it would keep their
// torsions and codes allocated. Pointer and count are reset, so a second call on the same record
// does nothing.
void freeCandidates(S_LOOP* lp) {
  if (!lp) return;
  for (int i = 0; lp->cand && i < lp->ncand; i++) {
    std::free(lp->cand[i].tors);
    std::free(lp->cand[i].conf);
  }
  std::free(lp->cand);
  lp->cand = nullptr;
  lp->ncand = 0;
}

void freeLoopTable() {
  if (!sh || !sh->loopTab) return;
  clLoops();
  std::free(sh->loopTab);
  sh->loopTab = nullptr;
}

void clLoops() {
  if (!sh || !sh->loopTab) return;
  S_LOOPTAB* t = sh->loopTab;
  // Runs over all LOOP_MAX records and not just the first nloops, so a list held by a record
  // beyond the count is released too. The box and the selection slots stay as they are.
  for (int i = 0; i < LOOP_MAX; i++) freeCandidates(&t->loops[i]);
  t->nloops = 0;
}

void clLoopsOf(const S_OB* object) {
  if (!sh || !sh->loopTab) return;
  const S_LOOPTAB* t = sh->loopTab;
  for (int i = 0; i < t->nloops; i++) {
    const S_AT* a = t->loops[i].atin;
    // One loop in the object is enough to empty the whole table. The search has to end here, since
    // clLoops has just set nloops to 0. The object is judged by C-in.
    if (a && a->re && a->re->ml && a->re->ml->ob == object) return clLoops();
  }
}

int RecognizeLoop(S_AT* atout, S_AT* atin) {
  S_LOOPTAB* t = loopTable();
  if (!t) return -1;
  // The lowest matching index wins. MakeLoopTable relies on this: when the newest record repeats
  // an earlier loop, the earlier index comes back.
  for (int i = 0; i < t->nloops; i++)
    if (t->loops[i].atin == atin && t->loops[i].atout == atout) return i;
  return -1;
}

int AtomInBox(S_AT* a) {
  S_LOOPTAB* t = loopTable();
  if (!t || !a) return 0;
  // The box is the one last set by MakeBox. Before that it is all zeros, and the strict
  // comparisons then let no atom in.
  const double p[3] = {a->x, a->y, a->z};
  for (int k = 0; k < 3; k++)
    if (!(p[k] > t->rmx[k] && p[k] < t->rmx[k + 3])) return 0;
  return 1;
}

int BoxAtomSel(S_AT* atout, S_AT* atin) {
  using namespace looptable;
  S_LOOPTAB* t = loopTable();
  if (!t || !sh->cuob || !atout || !atin) return -1;
  // Private slots are taken downwards from tmpAtomSlot, so a slot still held lies above that
  // counter. With the counter at 29, slot 29 is taken and the counter drops to 28; the next call
  // finds 29 > 28 and uses the slot again. A value of 0 fails the test.
  if (!(t->slBox > sh->tmpAtomSlot && t->slBox <= 29)) {
    // Keeps a gap between the numbered selections growing from below and the private slots coming
    // down from above.
    if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
    t->slBox = sh->tmpAtomSlot--;
    sh->slotLevel[t->slBox] = LEVEL_ATOM;
  }
  const int slot = t->slBox;
  const uint32_t bit = 1u << slot;
  zcslat(slot);
  // The chain is followed to its last atom first, because the walk over the stretch after the loop
  // runs backwards from there.
  S_AT* last = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) last = a;
  // The stretch after the loop, walked back to the loop's end.
  for (S_AT* a = last; a && a->vk && a->vk->parent != atout; a = upTree(a))
    if (AtomInBox(a)) a->selMask |= bit;
  // The stretch in front of the loop, back to the chain's start.
  S_AT* start = atin->vk && atin->vk->parent ? atin->vk->parent->vk->parent : nullptr;
  for (S_AT* a = start; a && a->vk; a = upTree(a)) {
    if (AtomInBox(a)) a->selMask |= bit;
    // Tested after the selection, so the first atom of the object is itself considered before the
    // walk ends.
    if (a == obFirstAtom(sh->cuob)) break;
  }
  // The walks up the tree follow the backbone path and pass by side branches such as "cb" and "o".
  // These join when their tree parent is selected, without a box test of their own, so this pass
  // must come after both walks.
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if ((named(a, "cb") || named(a, "o")) && a->vk && a->vk->parent && (a->vk->parent->selMask & bit))
      a->selMask |= bit;
  return slot;
}

// The order of the tests matters, since positive phi below 160 is settled first. Examples: (60,
// 40) gives 'L', (60, -40) 'H', (-60, -40) 'R', (-60, 30) '3', (-60, 130) '2' and (-120, 130) '1'.
// The limits are strict: psi of exactly -10 is neither 'R' nor '3' and falls to the last line, as
// does phi of 160 or more with psi outside both ranges.
char MapRegion(double phi, double psi) {
  if (phi > 0 && phi < 160) return psi > 0 && psi < 180 ? 'L' : 'H';
  if (psi > -160 && psi < -10) return 'R';
  if (psi > -10 && psi < 70) return '3';
  return phi > -90 && phi < 0 ? '2' : '1';
}

// A residue's phi is the torsion stored at its "c", its psi the one at the "n" of the next
// residue, so a residue is complete when that "n" is met. The walk starts at C-in, which makes
// entry 0 the residue in front of the loop: a loop of 4 residues gives 5 entries. tors needs room
// for 2 * size values.
int loopWalk(S_AT* atin, S_AT* atout, char* seq, char* code, double* tors, int size) {
  using namespace looptable;
  if (!atin || !atout || !atout->re) return 0;
  // The walk has to enter the residue after C-out's, whose "n" carries the last psi, and stops at
  // the residue behind that one. Near the end of the chain stop is null and the walk runs to the
  // last atom.
  S_RE* after = atout->re->next ? atout->re->next->next : nullptr;
  S_AT* stop = after ? after->firstAtom : nullptr;
  int n = 0;
  double phi = 0;
  bool havePhi = false;
  for (S_AT* a = atin; a && a != stop; a = a->next) {
    if (!a->vk) continue;
    if (named(a, "c")) {
      phi = a->vk->torsion * kDeg;
      havePhi = true;
      if (n < size) seq[n] = a->re->rety && a->re->rety->code ? a->re->rety->code : 'X';
    } else if (named(a, "n") && havePhi) {
      const double psi = a->vk->torsion * kDeg;
      if (n < size) {
        code[n] = MapRegion(phi, psi);
        if (tors) tors[2 * n] = phi, tors[2 * n + 1] = psi;
      }
      // Counted even when the buffers are full, so the result can exceed size and tells the caller
      // that entries were cut.
      n++;
      havePhi = false;
    }
  }
  // The residue after the loop has already put its letter at seq[n], without a psi to complete it;
  // the terminator overwrites that letter. With size 0 nothing is written.
  const int end = n < size ? n : size - 1;
  if (end >= 0) seq[end] = code[end] = 0;
  return n;
}

void ConfCode(S_AT* atin, S_AT* atout) {
  if (!sh || !sh->cuob) {
    wrou(" No objects :(\n");
    return;
  }
  char seq[LOOP_MAX_ATOMS], code[LOOP_MAX_ATOMS];
  // loopWalk leaves the buffers untouched when an anchor is missing, so they are made empty
  // strings beforehand.
  seq[0] = code[0] = 0;
  loopWalk(atin, atout, seq, code, nullptr, LOOP_MAX_ATOMS);
  if (settingOn("l_info")) {
    wrou(" Sequence : %s ", seq);
    wrou(" Conf.code: %s \n", code);
  }
}

// count is a number of torsions, not of residues. Candidates without a code are never similar;
// when torsions are missing, equal codes decide alone.
int Similar(const S_LPCAND* a, const S_LPCAND* b, int count) {
  if (!a->conf || !b->conf || std::strcmp(a->conf, b->conf) != 0) return 0;
  if (!a->tors || !b->tors) return 1;
  // Starts at 1 and so leaves out the phi of the residue in front of the loop.
  for (int i = 1; i < count; i++) {
    const double d = std::fabs(a->tors[i] - b->tors[i]);
    // The upper limit handles the wrap at 180 degrees: 170 and -170 differ by 340 here but are
    // just 20 degrees apart on the circle, so they count as close.
    if (d > 60 && d < 300) return 0;
  }
  return 1;
}

int cmp(const void* a, const void* b) {
  const double x = static_cast<const S_LPCAND*>(a)->ener, y = static_cast<const S_LPCAND*>(b)->ener;
  // Compared and not subtracted: a difference such as 0.3 would become 0 as an int and make
  // unequal energies look equal.
  return x < y ? -1 : x > y ? 1 : 0;
}

int cmpr(const void* a, const void* b) {
  const double x = static_cast<const S_LPCAND*>(a)->rmsd, y = static_cast<const S_LPCAND*>(b)->rmsd;
  return x > y ? -1 : x < y ? 1 : 0;
}

int cmpclash(const void* a, const void* b) {
  const int x = static_cast<const S_LPCAND*>(a)->clash, y = static_cast<const S_LPCAND*>(b)->clash;
  return x < y ? -1 : x > y ? 1 : 0;
}

int cmpL(const void* a, const void* b) {
  const int x = static_cast<const S_LOOP*>(a)->nres, y = static_cast<const S_LOOP*>(b)->nres;
  return x > y ? -1 : x < y ? 1 : 0;
}

// cand must be sorted by energy, lowest first, because its first entry is the zero point of the
// energy column. With count 0 the list is not read.
S_VATB* makeTable(int count, const char* name, const S_LPCAND* cand) {
  using namespace looptable;
  static const char* const kColumns[] = {"Conf", "energy", "offset", "rmsd"};
  static const int kTypes[] = {WD_SARRAY, WD_RARRAY, WD_IARRAY, WD_RARRAY};
  if (!sh || !name || count < 0) return nullptr;
  if (!clearTable(name)) return wrer("[3842] name '%s' is busy", name), nullptr;
  const std::string base = name;
  int idx[4];
  // Each column is tried after the one before it has succeeded, so a non-null rmsd proves that all
  // four exist.
  char** conf = static_cast<char**>(newArray(base + ".Conf", WD_SARRAY, count, &idx[0]));
  double* energy = conf ? static_cast<double*>(newArray(base + ".energy", WD_RARRAY, count, &idx[1])) : nullptr;
  int* offset = energy ? static_cast<int*>(newArray(base + ".offset", WD_IARRAY, count, &idx[2])) : nullptr;
  double* rmsd = offset ? static_cast<double*>(newArray(base + ".rmsd", WD_RARRAY, count, &idx[3])) : nullptr;
  bool ok = rmsd != nullptr;
  for (int i = 0; ok && i < count; i++) {
    conf[i] = msncpy(cand[i].conf ? cand[i].conf : "", -1);
    ok = conf[i] != nullptr;
    // Energies are shown relative to the best candidate: -12.5 and -10 become 0 and 2.5.
    energy[i] = cand[i].ener - cand[0].ener;
    offset[i] = cand[i].off;
    rmsd[i] = cand[i].rmsd;
  }
  int index = -1;
  ok = ok && mkshva(name, WD_TABLE, &index) && index >= 0;
  S_VATB* t = ok ? &sh->vatb[index] : nullptr;
  ok = t && mkTable(t, 4, kColumns, 0) && selectAllTableRows(t, count);
  if (ok) return t;
  if (t) dtTable(index, 0);
  // Works by name, so it removes whichever columns still exist at this point, however far the
  // construction got.
  dropArrays(base, kColumns, kTypes, 4);
  return nullptr;
}

// Unlike makeTable, this does not replace an existing table: a "LoopTable" already present is
// reported as busy.
int mkLtable() {
  using namespace looptable;
  static const char* const kColumns[] = {"1_Loop", "2_Conf", "3_Rmsd", "4_Nof", "5_Type", "ObjectName"};
  static const int kTypes[] = {WD_SARRAY, WD_SARRAY, WD_RARRAY, WD_IARRAY, WD_IARRAY, WD_SARRAY};
  S_LOOPTAB* lt = loopTable();
  if (!lt) return 0;
  bool other = false;
  if (findVariable(kSummary, WD_TABLE, &other) >= 0 || other) return wrer("[3837] name '%s' is busy", kSummary);
  const std::string base = kSummary;
  const int n = lt->nloops;
  int idx[6];
  char** label = static_cast<char**>(newArray(base + ".1_Loop", WD_SARRAY, n, &idx[0]));
  char** code = label ? static_cast<char**>(newArray(base + ".2_Conf", WD_SARRAY, n, &idx[1])) : nullptr;
  double* rmsd = code ? static_cast<double*>(newArray(base + ".3_Rmsd", WD_RARRAY, n, &idx[2])) : nullptr;
  int* nof = rmsd ? static_cast<int*>(newArray(base + ".4_Nof", WD_IARRAY, n, &idx[3])) : nullptr;
  int* type = nof ? static_cast<int*>(newArray(base + ".5_Type", WD_IARRAY, n, &idx[4])) : nullptr;
  // ObjectName is no column of the table, which is made from the first five names. It is a
  // separate array of two: element 0 the current object's name, element 1 empty until WriTemTab
  // fills it.
  char** names = type ? static_cast<char**>(newArray(base + ".ObjectName", WD_SARRAY, 2, &idx[5])) : nullptr;
  bool ok = names != nullptr;
  for (int i = 0; ok && i < n; i++) {
    const S_LOOP& lp = lt->loops[i];
    label[i] = msncpy(loopLabel(lp).c_str(), -1);
    // MakeLoopTable drops the candidate lists after ranking but leaves ncand set, so the pointer
    // has to be tested as well as the count.
    code[i] = msncpy(lp.cand && lp.ncand > 0 && lp.cand[0].conf ? lp.cand[0].conf : "", -1);
    ok = label[i] && code[i];
    rmsd[i] = lp.rmsd;
    nof[i] = lp.ncand;
    type[i] = lp.type;
  }
  if (ok) {
    names[0] = msncpy(sh->cuob ? sh->cuob->name : "", -1);
    names[1] = msncpy("", -1);
    ok = names[0] && names[1];
  }
  int index = -1;
  ok = ok && mkshva(kSummary, WD_TABLE, &index) && index >= 0;
  S_VATB* t = ok ? &sh->vatb[index] : nullptr;
  ok = t && mkTable(t, 5, kColumns, 0) && selectAllTableRows(t, n);
  if (ok) return 1;
  if (t) dtTable(index, 0);
  dropArrays(base, kColumns, kTypes, 6);
  return 0;
}

int AddRow2Table(const char* label, const char* code, int count, double rmsd) {
  using namespace looptable;
  bool other = false;
  const int ti = findVariable(kSummary, WD_TABLE, &other);
  if (ti < 0) return 0;
  if (settingOn("l_info")) wrou("\n**** AddRow2Table ****\n");
  const std::string base = kSummary;
  int i[5];
  i[0] = findVariable((base + ".1_Loop").c_str(), WD_SARRAY, &other);
  i[1] = findVariable((base + ".2_Conf").c_str(), WD_SARRAY, &other);
  i[2] = findVariable((base + ".3_Rmsd").c_str(), WD_RARRAY, &other);
  i[3] = findVariable((base + ".4_Nof").c_str(), WD_IARRAY, &other);
  i[4] = findVariable((base + ".5_Type").c_str(), WD_IARRAY, &other);
  // All five columns must be there before any is touched.
  for (int k : i)
    if (k < 0) return 0;
  S_VASTAY* l = &sh->vastay[i[0]];
  S_VASTAY* c = &sh->vastay[i[1]];
  S_VADBAY* r = &sh->vadbay[i[2]];
  S_VAIIAY* f = &sh->vaiiay[i[3]];
  S_VAIIAY* ty = &sh->vaiiay[i[4]];
  // The length of the label column stands for all five, which are expected to be equally long.
  const int n = l->size;
  char* lt = msncpy(label ? label : "", -1);
  char* ct = msncpy(code ? code : "", -1);
  // The texts are copied and all columns grown before a size changes. A failure part way leaves
  // some blocks larger, but the table keeps its old rows.
  if (!lt || !ct || !NREALLOC(l->pt, char*, n + 1) || !NREALLOC(c->pt, char*, n + 1) ||
      !NREALLOC(r->pt, double, n + 1) || !NREALLOC(f->pt, int, n + 1) || !NREALLOC(ty->pt, int, n + 1)) {
    std::free(lt);
    std::free(ct);
    return 0;
  }
  l->pt[n] = lt;
  c->pt[n] = ct;
  r->pt[n] = rmsd;
  f->pt[n] = count;
  // Appended rows get type 2, whereas mkLtable copies the type of each record.
  ty->pt[n] = 2;
  l->size = c->size = r->size = f->size = ty->size = n + 1;
  S_VATB* t = &sh->vatb[ti];
  return selectAllTableRows(t, n + 1);
}

void WriTemTab(unsigned int mask) {
  using namespace looptable;
  bool other = false;
  const int i = findVariable("LoopTable.ObjectName", WD_SARRAY, &other);
  if (i < 0) return;
  S_VASTAY* a = &sh->vastay[i];
  if (a->size < 2) return;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & mask)) continue;
    // Copied before the old text is freed, so a failed copy leaves element 1 intact.
    char* name = msncpy(o->name, -1);
    if (!name) return;
    std::free(a->pt[1]);
    a->pt[1] = name;
    return;
  }
}

S_VAMP* loopMap(int k) {
  if (k < 0 || k >= NumberOfLoops()) return nullptr;
  // Map names count from 1: loop 0 owns "LOOPMAP1".
  const std::string name = "LOOPMAP" + std::to_string(k + 1);
  int type = 0;
  void* v = fnimnaValue(name.c_str(), &type);
  // Map records move when maps are deleted: the record follows the name.
  S_VAMP* m = type == WD_MAP ? static_cast<S_VAMP*>(v) : nullptr;
  loopArray()[k].map = m;
  return m;
}

int MakeBox(S_AT* atout, S_AT* atin, int residues) {
  using namespace looptable;
  const int k = RecognizeLoop(atout, atin);
  if (k < 0) return 1;
  S_LOOPTAB* lt = loopTable();
  S_LOOP* lp = &lt->loops[k];
  // Half the edge of a cube centred midway between the two anchors, growing with the loop: 5
  // residues give 9.1 to each side.
  const double l = 1.82 * residues;
  const double c[3] = {(atin->x + atout->x) / 2, (atin->y + atout->y) / 2, (atin->z + atout->z) / 2};
  for (int i = 0; i < 3; i++) lt->rmx[i] = c[i] - l, lt->rmx[3 + i] = c[i] + l;
  S_MAPBOX b{};
  b.step = 2.0;
  long long nodes = 1;
  for (int i = 0; i < 3; i++) {
    // Grid limits are whole multiples of the step 2, rounded outwards so that the grid encloses
    // the box. A box from 0.9 to 19.1 gives first = 0 and a last node of 10, hence 11 nodes
    // covering 0 to 20.
    b.first[i] = static_cast<int>(std::floor(lt->rmx[i] / 2));
    b.n[i] = static_cast<int>(std::ceil(lt->rmx[3 + i] / 2)) - b.first[i] + 1;
    nodes *= b.n[i];
  }
  b.bytes = nodes * 4;
  const std::string name = "LOOPMAP" + std::to_string(k + 1);
  bool other = false;
  const int old = findVariable(name.c_str(), WD_MAP, &other);
  if (other) return wrer("[3841] name '%s' is busy", name.c_str());
  if (old >= 0) dtMap(old);
  // The old map is gone, so the record must not keep pointing at it if a later step fails.
  lp->map = nullptr;
  // One block holds the 1024-byte header and, behind it, one 4-byte float for each node. It is
  // obtained before the variable is created, so running out of memory leaves no half-made map.
  void* fi = std::calloc(1, static_cast<size_t>(1024 + b.bytes));
  if (!fi) return wrer("[1906] can not allocate memory to make map (size %dKb)", static_cast<int>(b.bytes / 1024));
  int index = -1;
  if (!mkshva(name.c_str(), WD_MAP, &index) || index < 0) {
    std::free(fi);
    return 0;
  }
  mapBoxHeader(fi, &b);
  S_VAMP* m = &sh->vamp[index];
  std::free(m->fi);
  // From here on the block belongs to the map record, so the error exits below delete the map and
  // do not free fi themselves.
  m->fi = fi;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(fi) + 1024);
  m->bytes = 1024 + b.bytes;
  m->layers = 1;
  const int slot = BoxAtomSel(atout, atin);
  if (slot < 0) return dtMap(index), 0;
  // The box selection takes the place of slat1 for this one call. The old value is put back before
  // the result is tested, so it is restored after a failure too.
  const int slat1 = sh->slat1;
  sh->slat1 = slot;
  const int made = mkGridPotential(TM_GC, m, 0);
  sh->slat1 = slat1;
  if (!made) return dtMap(index), 0;
  lp->map = m;
  clpamp(m);
  if (settingOn("l_info")) {
    const float* h = static_cast<const float*>(m->fi);
    wrou(" Info> Map m_%s created. {Min,Max,Mean,Rmsd}={%.2f %.2f   %.2f %.2f}\n", sh->terms[TM_GC].code,
         h[MAP_HEADER_MIN], h[MAP_HEADER_MAX], h[MAP_HEADER_MEAN], h[MAP_HEADER_RMS]);
  }
  return 1;
}

namespace looptable {

// Applies the database window at off to the loop (its grid energy into
// the "gc" term). 1, or 0 after an error.
int applyWindow(const S_LOOP& lp, int off) {
  double best = 0;
  return searchOneLoop(lp.atin, lp.atout, off, LPSM_APPLY, nullptr, &best, 0) > 0;
}

// Row k of "LoopTable" gets the code, the count and the rmsd of a repeat.
void updateRow(int k, const char* code, int count, double rmsd) {
  bool other = false;
  const int c = findVariable("LoopTable.2_Conf", WD_SARRAY, &other);
  const int r = findVariable("LoopTable.3_Rmsd", WD_RARRAY, &other);
  const int f = findVariable("LoopTable.4_Nof", WD_IARRAY, &other);
  // Each cell is written on its own when its column exists and is long enough. The row's label and
  // type stay, as the anchors are the same.
  if (c >= 0 && k < sh->vastay[c].size) {
    if (char* t = msncpy(code ? code : "", -1)) {
      std::free(sh->vastay[c].pt[k]);
      sh->vastay[c].pt[k] = t;
    }
  }
  if (r >= 0 && k < sh->vadbay[r].size) sh->vadbay[r].pt[k] = rmsd;
  if (f >= 0 && k < sh->vaiiay[f].size) sh->vaiiay[f].pt[k] = count;
}

}  // namespace looptable

// Works on the last record, whose candidates must already have their offsets and rmsds. Each
// window is applied to the model to get its energy, code and torsions; then the list is ranked,
// thinned out, tabulated and freed, and the best window is applied once more. If the anchors match
// an earlier record, the results go to that record and table, and the newest record is removed.
int MakeLoopTable() {
  using namespace looptable;
  S_LOOPTAB* lt = loopTable();
  if (!lt || lt->nloops < 1) return 0;
  if (!loadLoopDatabase()) return 0;
  const int li = lt->nloops - 1;
  S_LOOP* L = &lt->loops[li];
  const int ri = RecognizeLoop(L->atout, L->atin);
  const bool repeat = ri >= 0 && ri != li;
  S_LOOP* R = repeat ? &lt->loops[ri] : L;
  const std::string name = "LOOP" + std::to_string((repeat ? ri : li) + 1);
  int ok = 1;
  // A repeat keeps the box map made for the earlier record and takes over just the new cut-off.
  if (repeat) R->rmsd = L->rmsd;
  else ok = MakeBox(L->atout, L->atin, L->nres);
  const int n = L->cand ? L->ncand : 0;
  if (ok && n > 0) {
    // loopWalk yields nres + 1 residues and needs a terminator: a loop of 4 gets 6 characters and
    // 12 torsion values.
    const int size = L->nres + 2;
    S_LPCAND* c = L->cand;
    for (int i = 0; ok && i < n; i++) {
      if (!applyWindow(*L, c[i].off)) {
        ok = 0;
        break;
      }
      // Read straight after the window is applied, since the next one overwrites the term's value.
      c[i].ener = sh->terms[TM_GC].val;
      c[i].clash = static_cast<int>(settingReal("r_2out", 0));
      std::free(c[i].tors);
      std::free(c[i].conf);
      c[i].tors = NNEW0(double, 2 * size);
      c[i].conf = NNEW0(char, size);
      char* seq = NNEW0(char, size);
      if (!c[i].tors || !c[i].conf || !seq) ok = 0;
      else loopWalk(L->atin, L->atout, seq, c[i].conf, c[i].tors, size);
      std::free(seq);
    }
    int f = 0, bestOff = 0;
    if (ok) {
      // Sorting first means that the lower-energy member of a similar pair stands in front and is
      // the one kept.
      std::qsort(c, static_cast<size_t>(n), sizeof(S_LPCAND), cmp);
      // The comparison also runs against candidates already marked, so one that resembles a
      // dropped candidate is dropped as well, even if it differs from the one kept.
      for (int k = 1; k < n; k++)
        for (int j = 0; j < k; j++)
          if (c[k].ener < 99 && Similar(&c[k], &c[j], 2 * L->nres)) c[k].ener = 100;
      // Moves the candidates marked with 100 behind the better ones; then those within 10 of the
      // best are counted. Energies -20, -18, -15 and -5, with the second similar to the first,
      // become -20, -15, -5 and 100, and f is 2.
      std::qsort(c, static_cast<size_t>(n), sizeof(S_LPCAND), cmp);
      while (f < n && c[f].ener < c[0].ener + 10) f++;
      // An infinite or undefined best energy fails even the comparison with itself, so one row is
      // kept regardless.
      if (f < 1) f = 1;
      // Saved now because the list is freed before the best window is applied again.
      bestOff = c[0].off;
      R->tb = makeTable(f, name.c_str(), c);
      R->ncand = f;
      ok = R->tb != nullptr;
    }
    if (ok) {
      bool other = false;
      if (findVariable(kSummary, WD_TABLE, &other) >= 0) {
        if (repeat) updateRow(ri, c[0].conf, f, R->rmsd);
        else AddRow2Table(loopLabel(*R).c_str(), c[0].conf, f, R->rmsd);
      }
    }
    // The list is dropped; the table keeps what was ranked.
    L->ncand = n;
    // ncand is back at the full length n for this, since for a new loop R is L and its count was
    // cut to f. Afterwards R has a count of f without a list, the count describing its table.
    freeCandidates(L);
    if (R != L) freeCandidates(R);
    R->ncand = f;
    if (ok) {
      // The scoring pass left the model with the last window it tried, not the best one.
      ok = applyWindow(*R, bestOff);
      if (named(R->atin->next, "o")) AdjustO(R->atin->next);
      if (settingOn("l_info"))
        wrou(" Loop (%d) : %s:%d%c \n", R->nres, rest(R->atin->re), R->atout->re->number,
             R->atout->re->ins ? R->atout->re->ins : ' ');
    }
  }
  if (repeat) {
    // The duplicate record is given up whether or not the ranking succeeded, so the table never
    // ends with two records for one pair of anchors.
    freeCandidates(L);
    lt->nloops--;
  }
  return ok;
}
