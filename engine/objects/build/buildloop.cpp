// The build command's loop form and the building of all loops of the loop
// table: loops found in a residue selection and built from the loop
// database (ranked into tables, applied by offset, or stored in the
// conformation stack); merging and widening of the table's records before
// model building builds them all at once, the loops counted as built only
// where the chain is joined; the object's fragment record.
#include "engine/objects/build/buildloop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"       // TM_GC
#include "engine/forcefield/energy/stackrules.h"   // cmcfak
#include "engine/objects/commands/confload.h"        // storeConf, loadConf
#include "engine/objects/model/confstack.h"       // storeCurrentStackInOb
#include "engine/objects/build/ictree.h"          // vkge, vkcoat
#include "engine/objects/build/loopclose.h"       // AddAtoms, AdjustO, ReStGeom
#include "engine/objects/build/loopdb.h"          // searchOneLoop, searchLoops
#include "engine/objects/build/looptable.h"       // S_LOOP, the tables
#include "engine/objects/model/objgeom.h"         // placementFromPositions
#include "engine/objects/build/objnames.h"        // rest, atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"         // S_RETY
#include "engine/objects/model/selslots.h"        // obFirstAtom
#include "engine/objects/build/unfixall.h"        // unfixAll
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"    // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"         // settingOn, settingReal
#include "engine/shell/vars/vardelete.h"         // dtTable
#include "engine/shell/vars/vkvars.h"            // S_VASTAY
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"           // WD_TABLE
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace buildloop {

const char kSyntax[] =
    "Syntax: build loop {stack [compress] [store]}|all|unique { rs_fragments | [rs_from rs_to] }";

bool named(const S_AT* a, const char* name) { return a && std::strcmp(a->name, name) == 0; }
S_AT* up(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }
char insOf(const S_RE* r) { return r && r->ins ? r->ins : ' '; }

double dist(const S_AT* a, const S_AT* b) {
  const double x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
  return std::sqrt(x * x + y * y + z * z);
}

// Residues that take part in loops: amino acids and the "nvtr" cap.
bool loopResidue(const S_RE* r) {
  return r && r->rety && (r->rety->classIndex == 0 || (r->rety->classIndex == 5 && !std::strcmp(r->rety->name, "nvtr")));
}

// Pushes and frees every variable of the current object and measures its
// internal coordinates: the first half of the pair that ReStGeom closes.
void freeVariables() {
  unfixAll(sh->cuob);
  vkge();
}

// What the command's words asked for.
struct Words {
  unsigned long long flags = 0;  // search flags of stack, test, index, align, compare
  bool stack = false, exact = false, compress = false, store = false, segment = false;
  int count = -1;                // N: an offset, or the most loops to store
  double threshold = 0.1;
};

// The stack form: every acceptable candidate stored as a conformation of
// the stack, the current conformation loaded back. 0 when the current
// conformation cannot be stored.
int buildStacked(const Words& w, S_AT* cin, S_AT* cout, S_RE* last) {
  if (settingOn("l_info")) wrou(" Loop %s:%d%c\n", rest(cin->re), last->number, insOf(last));
  if (!storeConf(sh->ak, -1, 0)) return 0;
  const int p = sh->ak->current;
  freeVariables();
  const unsigned long long mode = w.flags | (w.exact ? 0ULL : static_cast<unsigned long long>(LPSM_REFINE));
  double best = 0;
  searchOneLoop(cin, cout, w.count == -1 ? 10000 : w.count, mode, nullptr, &best, w.threshold);
  vkcoat();
  ReStGeom();
  loadConf(sh->ak, p, CONF_NO_REDRAW | CONF_SSTRUCTURE);
  if (w.compress) cmcfak(3.4028234663852886e38, p, sh->ak->count);
  if (w.segment) from_stack_to_frag(cin, cout, p, 1);
  if (w.store) storeCurrentStackInOb(sh->cuob);
  return 1;
}

// The ranking form: candidates registered, ranked into "LOOP<n>" and
// "LoopTable", the best one applied.
void buildRanked(const Words& w, S_AT* cin, S_AT* cout) {
  freeVariables();
  searchLoops(cin, cout, 0, w.threshold);
  if (cout->next && cout->next->vk) placementFromPositions(cout->next);
  AddAtoms(cin, cout);
  MakeLoopTable();
  ReStGeom();
}

// The offset form: the database window at offset N applied. 0 when none
// could be applied there.
int buildAtOffset(const Words& w, S_AT* cin, S_AT* cout, S_RE* last) {
  freeVariables();
  double best = 0;
  if (searchOneLoop(cin, cout, w.count, LPSM_APPLY, nullptr, &best, w.threshold) != 1) {
    ReStGeom();
    return 0;
  }
  AdjustO(cin->next);
  ReStGeom();
  ConfCode(cin, cout);
  if (settingOn("l_info"))
    wrou(" Loop %s:%d%c  Energy=%-3.1f\n", rest(cin->re), last->number, insOf(last), sh->terms[TM_GC].val);
  return 1;
}

// The anchors of the loop from residue first to residue last: C-out the
// first "c" or "vtc" from last's first atom on, C-in the "c" of first.
// False after the warning.
bool anchors(S_RE* first, S_RE* last, S_AT** cin, S_AT** cout) {
  S_AT* c = last->firstAtom;
  while (c && !named(c, "c") && !named(c, "vtc")) c = c->next;
  if (!c || (c->re != last && !named(c, "vtc"))) {
    if (settingOn("l_warn")) wrwarn(" Warning> [44] cannot build loop: %s/c not found\n", rest(last));
    return false;
  }
  S_AT* in = nullptr;
  for (S_AT* a = first->firstAtom; a && a->re == first && !in; a = a->next)
    if (named(a, "c")) in = a;
  if (!in) {
    if (settingOn("l_warn")) wrwarn(" Warning> [45] cannot build loop: %s/c not found\n", rest(first));
    return false;
  }
  *cin = in;
  *cout = c;
  return true;
}

// Finds and builds the loops of one molecule selected by bit; *loops counts
// the loops built. 0 when the command must end with failure.
int moleculeLoops(const Words& w, S_ML* ml, uint32_t bit, int* loops) {
  S_RE* open = nullptr;
  for (S_RE* r = ml->firstRes; r; r = r->next) {
    if (!loopResidue(r) || !(r->selMask & bit)) continue;
    if (!open) {
      open = r;
      continue;
    }
    // A run of selected residues closes at its last one.
    if (r->next && (r->next->selMask & bit) && r->next->rety && r->next->rety->classIndex == 0) continue;
    S_RE* first = open;
    open = nullptr;
    S_AT *cin, *cout;
    if (!anchors(first, r, &cin, &cout)) continue;
    ++*loops;
    if (w.stack) {
      if (!buildStacked(w, cin, cout, r)) return 0;
    } else if (w.count < 0) {
      buildRanked(w, cin, cout);
    } else if (!buildAtOffset(w, cin, cout, r)) {
      return 0;
    }
  }
  return 1;
}

// Deletes the table name when there is one; false when there is none.
bool dropTable(const char* name) {
  int index = -1;
  if (fnimna(name, &index) != WD_TABLE || index < 0) return false;
  dtTable(index, 0);
  return true;
}

// The candidates of a loop with variants applied in turn: their energies,
// clash counts, torsions and codes.
void scoreCandidates(S_LOOP* lp) {
  for (int i = 0; i < lp->ncand; i++) {
    S_LPCAND* c = &lp->cand[i];
    if (c->off <= 0) continue;
    double best = 0;
    searchOneLoop(lp->atin, lp->atout, c->off, LPSM_APPLY, nullptr, &best, 0);
    c->ener = sh->terms[TM_GC].val;
    c->clash = static_cast<int>(settingReal("r_2out", 0));
    const int size = lp->nres + 2;
    std::free(c->tors);
    std::free(c->conf);
    c->tors = NNEW0(double, 2 * static_cast<size_t>(size));
    c->conf = NNEW0(char, static_cast<size_t>(size));
    char* seq = NNEW0(char, static_cast<size_t>(size));
    if (c->tors && c->conf && seq) loopWalk(lp->atin, lp->atout, seq, c->conf, c->tors, size);
    std::free(seq);
  }
}

// Ranks the scored candidates of a loop: fewest clashes first; among the
// leaders with equal clash counts by energy, similar ones pushed back, and
// those within 10 of the best kept. The number of rows to tabulate.
int rankCandidates(S_LOOP* lp) {
  S_LPCAND* c = lp->cand;
  const int n = lp->ncand;
  std::qsort(c, static_cast<size_t>(n), sizeof(S_LPCAND), cmpclash);
  if (n < 2 || c[0].clash != c[1].clash) return 1;
  int m = 1;
  while (m < n && c[m].clash == c[0].clash) m++;
  std::qsort(c, static_cast<size_t>(m), sizeof(S_LPCAND), cmp);
  for (int k = 1; k < m; k++)
    for (int j = 0; j < k; j++)
      if (c[k].ener < 99 && Similar(&c[k], &c[j], 2 * lp->nres)) c[k].ener = 100;
  std::qsort(c, static_cast<size_t>(m), sizeof(S_LPCAND), cmp);
  int f = 1;
  while (f < m && c[f].ener < c[0].ener + 10) f++;
  return f;
}

// The candidate table "LOOP<k+1>" of record k; the first row's offset and
// code through first and code.
void tabulateLoop(int k, int* first, std::string* code) {
  S_LOOP* lp = &loopArray()[k];
  const std::string name = "LOOP" + std::to_string(k + 1);
  MakeBox(lp->atout, lp->atin, lp->nres);
  int rows = 1;
  if (lp->ncand < 1 || !lp->cand || lp->cand[0].rmsd > 50) {
    // No variants: one row of 'X's.
    std::string xs(static_cast<size_t>(lp->nres > 0 ? lp->nres : 0), 'X');
    S_LPCAND none{lp->ncand > 0 && lp->cand ? lp->cand[0].off : 0, lp->ncand > 0 && lp->cand ? lp->cand[0].rmsd : 100,
                  100, 0, nullptr, &xs[0]};
    lp->tb = makeTable(1, name.c_str(), &none);
    *first = none.off;
    *code = xs;
  } else {
    scoreCandidates(lp);
    rows = rankCandidates(lp);
    lp->tb = makeTable(rows, name.c_str(), lp->cand);
    *first = lp->cand[0].off;
    *code = lp->cand[0].conf ? lp->cand[0].conf : "";
  }
  freeCandidates(lp);
  lp->ncand = rows;
}

}  // namespace buildloop

int from_stack_to_frag(S_AT* cin, S_AT* cout, int first, int flag) {
  (void)flag;
  S_OB* ob = cin && cin->re && cin->re->ml ? cin->re->ml->ob : sh->cuob;
  if (ob && !ob->frag) ob->frag = NEW0(S_FRAG);
  if (settingOn("l_bug")) {
    const int n = sh->ak ? sh->ak->count - first : 0;
    // atst shares two buffers in turn: both names can be held at once.
    const char* a = atst(cin);
    const char* b = atst(cout);
    wrou(" debug> saving %d conf %s %s \n", n, a, b);
  }
  return 1;
}

void MergeLoops(int k) {
  S_LOOP* lp = loopArray();
  int& n = NumberOfLoops();
  if (!lp || k < 0 || k + 1 >= n) return;
  lp[k].nres += lp[k + 1].nres;
  lp[k].atout = lp[k + 1].atout;
  // The dropped record's candidates go with it; the slot freed at the end
  // must not keep pointers the record below it now owns.
  freeCandidates(&lp[k + 1]);
  std::memmove(&lp[k + 1], &lp[k + 2], sizeof(S_LOOP) * static_cast<size_t>(n - k - 2));
  std::memset(&lp[n - 1], 0, sizeof(S_LOOP));
  n--;
  wrou("Loops merged %s:%d \n", rest(lp[k].atin->re), lp[k].atout->re->number);
}

namespace buildloop {

// The residue in front of a's residue: the "c" that its first atom is
// bonded to, or null at the start of the chain.
S_AT* before(const S_AT* a) {
  S_AT* g = a && a->re ? up(a->re->firstAtom) : nullptr;
  return g && g->re && g->re != a->re ? g : nullptr;
}

// The "c" of the residue after a's: the bond atom of the first atom two
// residues on, or null at the end of the chain.
S_AT* beyond(const S_AT* a) {
  const S_RE* r = a && a->re ? a->re->next : nullptr;
  S_AT* o = r && r->next ? up(r->next->firstAtom) : nullptr;
  return o && o->re && o->re != a->re ? o : nullptr;
}

// Widens record k; the index of the record to look at next (k again after
// a merge, k + 1 otherwise).
int widen(int k) {
  S_LOOP* lp = loopArray();
  S_LOOP& r = lp[k];
  if (!r.atin || !r.atout || r.nres <= 0 || dist(r.atin, r.atout) / r.nres <= 3.5) return k + 1;
  S_AT* in = r.atin;
  S_AT* out = r.atout;
  const bool info = settingOn("l_info");
  for (int j = 1; j <= 10; j++) {
    const int length = r.nres + j;
    S_AT* g = before(in);
    if (k > 0 && g && g->re->number == lp[k - 1].atout->re->number) {
      r.nres = length;
      MergeLoops(k - 1);
      return k - 1;
    }
    S_AT* o = beyond(out);
    if (k < NumberOfLoops() - 1 && o && o->re->number == lp[k + 1].atin->re->number) {
      r.nres = length;
      MergeLoops(k);
      return k;
    }
    const double rg = g ? dist(g, out) / length : HUGE_VAL;
    const double ro = o ? dist(in, o) / length : HUGE_VAL;
    if (!g && !o) break;
    const double ratio = rg < ro ? rg : ro;
    if (rg < ro) in = g;
    else out = o;
    if (ratio < 3.1) {
      r.atin = in;
      r.atout = out;
      r.nres = length;
      if (info) wrou("Loop limits adjusted %s:%d%c \n", rest(in->re), out->re->number, insOf(out->re));
      return k + 1;
    }
  }
  if (info) wrou("Loop adjustment faileded %s:%d%c \n", rest(r.atin->re), r.atout->re->number, insOf(r.atout->re));
  return k + 1;
}

// The object's positions and internal coordinates, to go back to.
struct Snapshot {
  std::vector<S_AT*> atoms;
  std::vector<double> values;  // x, y, z, bond, angle, torsion per atom

  void take(S_OB* ob) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk) continue;
      atoms.push_back(a);
      values.insert(values.end(), {a->x, a->y, a->z, a->vk->bond, a->vk->angle, a->vk->torsion});
    }
  }
  void restore() const {
    for (size_t i = 0; i < atoms.size(); i++) {
      const double* v = &values[6 * i];
      S_AT* a = atoms[i];
      a->x = v[0], a->y = v[1], a->z = v[2];
      a->vk->bond = v[3], a->vk->angle = v[4], a->vk->torsion = v[5];
    }
  }
};

// The atoms a built loop places lose their tethers: the residues between
// its anchors, the rest of C-out's residue but its alpha carbon (turned
// about CA-out with the new N) and the O after C-in (set in the plane of
// the new peptide bond). The tether pull that ends model building moves
// each tethered atom onto its template atom and leaves the others where
// they are: these atoms would be torn from the loop, and the untethered
// atoms bonded to them (hydrogens, side chains not copied) from them.
void releaseTethers(const S_LOOP& lp) {
  S_AT* caout = up(lp.atout);
  S_RE* after = lp.atin && lp.atin->re ? lp.atin->re->next : nullptr;
  for (S_AT* a = after ? after->firstAtom : nullptr; a && a != lp.atout; a = a->next)
    if (a->vk && a != caout) a->vk->tetherTo = nullptr;
  if (named(lp.atin->next, "o") && lp.atin->next->vk) lp.atin->next->vk->tetherTo = nullptr;
}

S_AT* alphaCarbon(const S_RE* r) {
  for (S_AT* a = r ? r->firstAtom : nullptr; a && a->re == r; a = a->next)
    if (named(a, "ca")) return a;
  return nullptr;
}

// The residue after which the chain of a built loop is broken: a missing
// alpha carbon or a CA-CA step outside 3.5 to 4.1 Angstrom, from C-in's
// residue to the one after C-out's, where the loop meets the copied chain
// (a cap residue there ends the chain). Null when the chain holds; *step
// the length of the broken step.
const S_RE* chainBreak(const S_LOOP& lp, double* step) {
  const S_RE* end = lp.atout->re->next ? lp.atout->re->next : lp.atout->re;
  for (const S_RE* r = lp.atin->re; r && r != end; r = r->next) {
    if (r == lp.atout->re && !(r->next && r->next->rety && r->next->rety->classIndex == 0)) break;
    S_AT* a = alphaCarbon(r);
    S_AT* b = alphaCarbon(r->next);
    *step = a && b ? dist(a, b) : 0;
    if (!a || !b || *step < 3.5 || *step > 4.1) return r;
  }
  return nullptr;
}

// Why a loop of the table is not closed after its best window was
// applied (first: that window's offset); empty when it is.
std::string openReason(const S_LOOP& lp, int first) {
  if (first <= 0) return "no window of the loop database fits";
  double step = 0;
  const S_RE* r = chainBreak(lp, &step);
  if (!r) return "";
  char text[160];
  std::snprintf(text, sizeof text, "the chain is broken after %s (CA-CA %.2f A)", rest(r), step);
  return text;
}

}  // namespace buildloop

void ReviseLoops() {
  using namespace buildloop;
  S_LOOP* lp = loopArray();
  if (!lp) return;
  for (int k = 0; k + 1 < NumberOfLoops();) {
    if (lp[k + 1].atin->re->number == lp[k].atout->re->number) {
      MergeLoops(k);
      k = 0;
    } else {
      k++;
    }
  }
  for (int k = 0; k < NumberOfLoops();) k = widen(k);
}

void LoopCheck() {
  using namespace buildloop;
  ReviseLoops();
  // Nothing to build: the database is not needed (a model without gaps).
  if (!sh->cuob || NumberOfLoops() == 0 || !loadLoopDatabase()) return;
  const bool info = settingOn("l_info");
  if (info) wrou("\nBuilding loops: \n");
  S_LOOP* lp = loopArray();
  // Searching and ranking apply windows as they go; the chosen ones are
  // applied to the model as it came.
  Snapshot before;
  before.take(sh->cuob);
  for (int k = 0; k < NumberOfLoops(); k++) {
    freeVariables();
    searchLoops(lp[k].atin, lp[k].atout, 0, 0.1);
    if (info) wrou("\n");
    if (lp[k].atout->next && lp[k].atout->next->vk) placementFromPositions(lp[k].atout->next);
    AddAtoms(lp[k].atin, lp[k].atout);
    ReStGeom();
  }
  const int n = NumberOfLoops();
  int type = 0;
  std::qsort(lp, static_cast<size_t>(n), sizeof(S_LOOP), cmpL);
  freeVariables();
  for (int i = 1; dropTable(("LOOP" + std::to_string(i)).c_str()); i++) {
  }
  dropTable("LoopTable");
  std::vector<int> first(static_cast<size_t>(n), 0);
  std::vector<std::string> code(static_cast<size_t>(n));
  for (int k = 0; k < n; k++) tabulateLoop(k, &first[static_cast<size_t>(k)], &code[static_cast<size_t>(k)]);
  before.restore();
  // The summary counts the loops whose chain is joined once their windows
  // are applied, so the loops' lines are printed after it.
  std::vector<std::string> names(static_cast<size_t>(n)), lines(static_cast<size_t>(n)), reasons(static_cast<size_t>(n));
  int closed = 0;
  for (int k = 0; k < n; k++) {
    const size_t i = static_cast<size_t>(k);
    if (first[i] > 0) {
      // The window's shape on the model, closed onto the anchors where
      // the template put them.
      double best = 0;
      searchOneLoop(lp[k].atin, lp[k].atout, first[i], LPSM_APPLY | LPSM_REFINE, nullptr, &best, 0);
      AdjustO(lp[k].atin->next);
      releaseTethers(lp[k]);
    }
    names[i] = std::string(rest(lp[k].atin->re)) + ":" + std::to_string(lp[k].atout->re->number);
    char rmsd[32];
    std::snprintf(rmsd, sizeof rmsd, "%.2f", lp[k].rmsd);
    lines[i] = names[i] + "  Conf: " + code[i] + "  rmsd: " + rmsd + " Nof: " + std::to_string(lp[k].ncand);
    reasons[i] = openReason(lp[k], first[i]);
    closed += reasons[i].empty();
  }
  const bool warn = settingOn("l_warn");
  std::string open;
  if (info) wrou(" Info> Summary: %d loops built in a_%s.\n", closed, sh->cuob->name);
  for (int k = 0; k < n; k++) {
    const size_t i = static_cast<size_t>(k);
    if (info) wrou(" Info>  %s\n", lines[i].c_str());
    if (reasons[i].empty()) continue;
    open += " " + names[i];
    if (warn) wrwarn(" Warning> loop %s not closed: %s\n", names[i].c_str(), reasons[i].c_str());
  }
  if (info && closed < n) wrou(" Info> %d loop%s not closed:%s\n", n - closed, n - closed > 1 ? "s" : "", open.c_str());
  // The summary's codes: the candidate lists that mkLtable reads them from
  // are gone, the first rows' codes are kept here.
  if (mkLtable()) {
    S_VASTAY* codes = static_cast<S_VASTAY*>(fnimnaValue("LoopTable.2_Conf", &type));
    for (int k = 0; codes && type == WD_SARRAY && k < n && k < codes->size; k++) {
      char* c = msncpy(code[static_cast<size_t>(k)].c_str(), -1);
      if (!c) break;
      std::free(codes->pt[k]);
      codes->pt[k] = c;
    }
  }
  // The database's buffer goes with the build: the next reader's open
  // would put its own in place without freeing it.
  releaseLoopDatabase();
  ReStGeom();
}

int vkBuildLoop() {
  using namespace buildloop;
  if (gecmop(cm_help)) {
    wrou(" %s\n", kSyntax);
    return 1;
  }
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("[803] compMatrix is not loaded. command skipped");
  const int slot = gecmsl(-1);
  if (slot < 0 || sh->slotLevel[slot] < LEVEL_RESIDUE) return wrer("%s", kSyntax);
  if (!loadLoopDatabase()) return 0;
  gecmsl(-1);  // rs_to: taken from the command, not used
  Words w;
  w.flags = gecmo_(cm_stack) | gecmo_(cm_compare) | gecmo_(cm_align) | gecmo_(cm_test) | gecmo_(cm_index);
  w.stack = (w.flags & LPSM_STACK) != 0;
  w.segment = gecmop(cm_segment);
  w.exact = gecmop(cm_exact);
  w.compress = gecmop(cm_compress);
  w.store = gecmop(cm_store);
  w.count = gecmii(-1);
  w.threshold = gecmdb(0.1);
  if (w.threshold < 0) w.threshold = 0.1;
  const uint32_t bit = 1u << slot;
  int loops = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (ob->type != 0) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [41] cannot build loops in non-VEK object a_%s.\n Hint> convert a_%s.\n", ob->name, ob->name);
      continue;
    }
    sh->cuob = ob;
    vkge();
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if ((ml->selMask & bit) && !moleculeLoops(w, ml, bit, &loops)) return 0;
  }
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(0);
  }
  if (loops == 1) return bclose(0, nullptr);
  return bclose(0, " Info> %d loops searched in the loop database", loops);
}
