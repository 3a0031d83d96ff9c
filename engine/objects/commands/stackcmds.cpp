// The stack forms of the load, store and make commands over storeConf,
// loadConf, the stacks stored in objects and the stacks made from
// alternative locations.
#include "engine/objects/commands/stackcmds.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chem/shell/ligandundo.h"  // undoLigandPush
#include "chem/shell/receptor.h"    // loadReceptorConf, storeConfFromParray
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/maps/rdtraj.h"
#include "engine/objects/build/ictree.h"    // dropVariableTree
#include "engine/objects/build/vartypes.h"  // storeTorsionType
#include "engine/objects/commands/altstack.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/objlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/imagefiles.h"  // vkMakeImage
#include "engine/projectfile/objarray.h"
#include "engine/projectfile/trajectory.h"
#include "engine/sequence/analysis/loadsolution.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/molsnapshot.h"  // storeMolView
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "sql/dravex/vksql_views.h"  // vkLoadDravex
#include "tables/shell/pitem.h"

namespace {

const char* const kLoadSyntax =
    "Syntax:\n  load conf [<os1>] <iConf> [sstructure]\n  load frame <iTrajFrame>\n  load solution\n  load object "
    "<ObjArray>\n  load stack [object] <ObjArrayElement>\n  load stack <os1>\n  load dravex ...\n";
const char* const kStoreSyntax =
    "Syntax:\n  store conf [<i>] [number=<i_nVisitsTotal>] [r_Energy]\n  store frame [write|append] # write to "
    "close\n  store display [<ms>|<os>]\n  store variable type <vs_vekff> # inactive\n  store slide\n  store stack "
    "<os1>\n  store image <Options>\n  store dravex ...\n";
const char* const kMakeStackSyntax = " Syntax:\n  make stack [<os_pdb_with_alter>] [mute] # returns i_out \n";

// The first object marked in the selection slot, or null.
S_OB* markedObject(int slot) {
  // A negative slot means no selection was given; it yields null and never reaches the shift.
  for (S_OB* o = sh->firstObject; o && slot >= 0; o = o->next)
    if (o->selMask & (1u << slot)) return o;
  return nullptr;
}

// Without a selection the conformation comes from the shell's stack. With one, the first marked
// object's stored stack is read into a temporary, loaded while that object is current, and
// released again.
int loadConfCommand(unsigned long long flags) {
  // load conf grid=<i> [display]: a grid layer of the receptor objects.
  if (S_CMWD* layer = geopar(cm_grid, WD_INTCONST)) {
    int update = gecmop(cm_display) ? RECEPTOR_UPDATE_DISPLAY : 0;
    // Grid layers are numbered from 1 on the command line, so grid=1 asks for layer 0.
    return loadReceptorConf(static_cast<int>(layer->code) - 1, update);
  }
  int slot = gecmsl(-1);
  // Conformations are counted from 1 by the user and from 0 in the stack: "3" gives 2, and no
  // number gives -1.
  int index = gecmii(0) - 1;
  if (slot < 0) return loadConf(sh->ak, index, flags);
  S_OB* ob = markedObject(slot);
  S_AK stack{};
  if (!ob || !loadStackFromOb(ob, &stack, 0)) return wrer("[1000] usage: %s argument(s). %s", "load", kLoadSyntax);
  int r = asCurrent(ob, [&] { return loadConf(&stack, index, flags); });
  // The header goes back to the object even when loadConf failed; r keeps the result until the
  // temporary is gone.
  updateStackHeaderInOb(ob, &stack);
  dtStack(&stack);
  return r;
}

// Visits and function value of the conformation just stored.
void storedCounters(const S_AK* ak, int visits, double func) {
  // The stride is blocks * CF_BLOCK bytes, so with blocks 5 conformation 2 starts 10 blocks in.
  // The caller must have just stored a conformation, since ak->current picks the record.
  unsigned char* cf = static_cast<unsigned char*>(ak->data) + static_cast<size_t>(ak->current) * ak->blocks * CF_BLOCK;
  // The visits fill bytes 2 and 3 as a 16-bit number, and the function value is the double at byte
  // 8, the place stackSlot reads as kFuncSlot.
  reinterpret_cast<uint16_t*>(cf)[1] = static_cast<uint16_t>(visits);
  *reinterpret_cast<double*>(cf + 8) = func;
}

// store conf <os> <P_vectors>: each vector of 3n coordinates becomes a
// conformation at the end of the object's stack.
int storeVectors(S_OB* ob) {
  S_VAPTAY* vectors = gecmptay(PT_RVECTOR);
  if (!vectors) return wrer("[997] wrong argument(s). %s", kStoreSyntax);
  // An object without a stored stack starts from this empty one, so the vectors become its first
  // conformations.
  S_AK stack{};
  if (ob->storedStack && !loadStackFromOb(ob, &stack, KF_mute))
    return wrer("cannot read stack from object '%s'\n", ob->name);
  int n = asCurrent(ob, [&] { return storeConfFromParray(&stack, vectors); });
  // A VEK target rebuilt the variable tree for itself: the current object
  // builds its own again when it next needs it.
  if (ob->type == 0 && sh->cuob != ob) dropVariableTree(ob);
  // With no vectors stored the object's stack is left as it was, and that counts as success.
  bool stored = !n || storeStackInOb(ob, &stack);
  dtStack(&stack);
  if (!stored) return wrer("cannot store stack into object '%s'\n", ob->name);
  if (settingOn("l_info")) wrou(" Info> %d external conformations stored into object %s stack\n", n, ob->name);
  return 1;
}

int storeConfCommand() {
  int slot = gecmsl(-1);
  S_OB* ob = slot >= 0 ? markedObject(slot) : nullptr;
  if (slot >= 0 && !ob) return wrer("empty selection provided\n");
  if (ob && fncmay()) return storeVectors(ob);
  // It starts zeroed and stays so when no object is selected, because the failure path below
  // releases it in both cases.
  S_AK temporary{};
  S_AK* stack = sh->ak;
  if (ob) {
    stack = &temporary;
    if (ob->storedStack && !loadStackFromOb(ob, stack, 0)) return wrer("cannot read stack from object '%s'\n", ob->name);
  }
  bool masks = gecmop(cm_atom);
  if (masks && stack->count && !(stack->flags & AK_MASKS) && settingOn("l_warn"))
    wrwarn(" Warning> existing stack has no atom masks, option 'atom' ignored\n");
  // Whether atom masks are kept is settled by the first conformation, since all records of a stack
  // share one stride. A filled stack therefore follows its own flag, and the option counts only
  // while the stack is empty.
  unsigned long long flags = (stack->flags & AK_MASKS) | (masks && !stack->count ? CONF_MASKS : 0ULL);
  // Without a number the index is -1, which storeConf takes as a request to append.
  int index = gecmii(0) - 1;
  int visits = geopii1(cm_number, 1);
  double func = gecmdb(sh->terms[26].val);
  int r = ob ? asCurrent(ob, [&] { return storeConf(stack, index, flags); }) : storeConf(stack, index, flags);
  if (!r) {
    dtStack(&temporary);
    return wrer("[997] wrong argument(s). %s", kStoreSyntax);
  }
  // The counters must be written before storeStackInOb, or the object would receive a stack
  // without them.
  storedCounters(stack, visits, func);
  if (!ob) return 1;
  bool stored = storeStackInOb(ob, stack);
  dtStack(&temporary);
  return stored ? 1 : wrer("cannot store stack into object '%s'\n", ob->name);
}

// The variables of the object in atom-chain order, each atom's torsion,
// bond angle and bond length: f(atom, kind, number, selection mask).
template <class F>
void eachVariable(const S_OB* ob, F f) {
  // The number i counts atoms over the whole object, so the fifth atom (i = 4) has variables 12,
  // 13 and 14. Atoms without a vk record still use up their three numbers, with empty masks, which
  // keeps the numbering in step with the slots of a conformation. The test a->re == re is needed
  // because the atom chain runs on into the next residue.
  int i = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next, i++) {
        uint32_t masks[3] = {a->vk ? a->vk->tMask : 0u, a->vk ? a->vk->aMask : 0u, a->vk ? a->vk->bMask : 0u};
        for (int kind = 0; kind < 3; kind++) f(a, kind, 3 * i + kind, masks[kind]);
      }
}

// It walks the same chain as eachVariable, so three times this count is the number of variables
// visited there.
int atomsOf(const S_OB* ob) {
  int n = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) n++;
  return n;
}

// Slot s (8 bytes each) of conformation k of the stack.
double stackSlot(const S_AK* ak, int k, int s) {
  const unsigned char* cf = static_cast<const unsigned char*>(ak->data) + static_cast<size_t>(k) * ak->blocks * CF_BLOCK;
  double v;
  std::memcpy(&v, cf + static_cast<size_t>(s) * 8, sizeof v);
  return v;
}

// Slots are 8 bytes wide: the function value is at byte 8 and the variables start at byte 240, so
// variable 12 is slot 42. kMostTypes is the highest type number that can be given out.
const int kFuncSlot = 1, kValueSlot = 30, kMostTypes = 19;

// make function stack vs1 vs2: a dependence type of the vs1 variables on
// the vs2 variable, tabulated over the shell's stack.
int makeFunction() {
  if (!gecmop(cm_stack)) return wrer("currently can only make dependence from stack");
  S_AK* ak = sh->ak;
  S_OB* ob = sh->cuob;
  if (!ak || ak->count < 2) return wrer("stack should contain at least two conformations");
  // Variable numbers are turned straight into slots, so a stack made for another atom count would
  // be read at the wrong places.
  if (!ob || ak->nAtoms != atomsOf(ob)) return wrer("[1004] existing stack is incompatible with the object.");
  if (!ak->data) return wrer("[1005] sorry, the stack is empty");
  // The order of these two calls gives the arguments their roles: the first selection holds the
  // dependent variables, the second the master.
  S_CMWD* dw = gecmar(WD_VSELCONST);
  S_CMWD* mw = gecmar(WD_VSELCONST);
  if (!dw || !mw) return wrer("two variable selections expected");
  uint32_t dBit = 1u << dw->code, mBit = 1u << mw->code;
  int nvar = 0, main = -1, mainKind = 0;
  bool bad = false;
  eachVariable(ob, [&](S_AT*, int kind, int v, uint32_t mask) {
    if (mask & dBit) nvar++;
    if (!(mask & mBit)) return;
    // The master must be a single variable and must not be among the dependent ones; either breach
    // spoils the selection.
    if (main >= 0 || (mask & dBit)) bad = true;
    main = v;
    mainKind = kind;
  });
  (void)mainKind;
  if (bad) return wrer("bad master variable selection");
  if (!nvar) return wrer("no dependent variables selected");
  if (main < 0) return wrer("no master variable selected");
  // Entry 0 of the table stays null and is included in neqCouplings. The first type is thus number
  // 1 and leaves the count at 2.
  int number = sh->neqCouplings > 0 ? sh->neqCouplings : 1;
  if (number > kMostTypes) return wrer("too many dependence types");
  int npoints = ak->count;
  // The last conformation sets the range. With five conformations ending at 360 the master must
  // read 0, 90, 180, 270 and 360 in stack order. At least two conformations were required above,
  // so npoints - 1 is not zero.
  float period = static_cast<float>(stackSlot(ak, npoints - 1, kValueSlot + main));
  for (int k = 0; k < npoints; k++) {
    double value = stackSlot(ak, k, kValueSlot + main);
    double expected = k * static_cast<double>(period) / (npoints - 1);
    if (std::fabs(value - expected) > 1e-6) {
      wrou("%f %f %f %d\n", value, expected, value - expected, k);
      return wrer("master variable values should be evenly spaced in 0. to maximum range");
    }
  }
  // Both arrays have one row per function: row 0 for the function value, rows 1 to nvar for the
  // dependent variables. With nvar 2 and 5 points that makes 15 values and, at six per point, 90
  // coefficients.
  S_DETY t{nvar, npoints, period, NNEW0(float, (nvar + 1) * npoints), NNEW0(float, 6 * (nvar + 1) * npoints)};
  int* kinds = NNEW0(int, nvar + 1);
  S_EQCP* cp = NEW0(S_EQCP);
  S_EQCP** table = NREALLOC(sh->eqCouplings, S_EQCP*, number + 1);
  // The grown table is adopted before the other allocations are checked, because the old block may
  // be gone already. On failure neqCouplings is unchanged, so the extra entry is not counted.
  if (table) sh->eqCouplings = table;
  if (!t.values || !t.coef || !kinds || !cp || !table) {
    free(t.values);
    free(t.coef);
    free(kinds);
    free(cp);
    return 0;
  }
  for (int k = 0; k < npoints; k++) {
    t.values[k] = static_cast<float>(stackSlot(ak, k, kFuncSlot));
    // The row count restarts for each conformation. The walk order is fixed, so a variable gets
    // the same row every time, and kinds is merely rewritten with equal values. With 5 points, row
    // 2 at point 3 is element 13.
    int row = 0;
    eachVariable(ob, [&](S_AT*, int kind, int v, uint32_t mask) {
      if (!(mask & dBit)) return;
      row++;
      kinds[row] = kind;
      t.values[row * npoints + k] = static_cast<float>(stackSlot(ak, k, kValueSlot + v));
    });
  }
  ppqfdety(&t);
  // The values serve only to compute the coefficients. The arrays coef and kinds pass to the new
  // record and must not be freed here.
  free(t.values);
  cp->n = npoints;
  cp->period = period;
  cp->nMembers = nvar + 1;
  cp->kinds = kinds;
  cp->coef = t.coef;
  if (sh->neqCouplings == 0) sh->eqCouplings[0] = nullptr;
  sh->eqCouplings[number] = cp;
  // The count is raised last, once the new entry is in place.
  sh->neqCouplings = number + 1;
  if (settingOn("l_info"))
    wrou(" Info> dependence type %d with %d variables and %d interpolation points created\n", number, nvar, npoints);
  return 1;
}

}  // namespace

int makeFunctionStack() { return makeFunction(); }

int vkLoad() {
  if (n_cmar(-1) == 0) return wrer("[1000] usage: %s argument(s). %s", "load", kLoadSyntax);
  if (gecmop(cm_dravex)) return vkLoadDravex();
  unsigned long long flags = gecmop(cm_sstructure) ? static_cast<unsigned long long>(CONF_SSTRUCTURE) : 0;
  if (gecmop(cm_conf)) return loadConfCommand(flags);
  if (gecmop(cm_frame)) {
    int k = gecmii(1);
    // Conformations and frames have different flags for secondary structure, so the one is
    // translated into the other.
    return loadFrame(k, flags & CONF_SSTRUCTURE ? static_cast<unsigned long long>(FRAME_SSTRUCTURE) : 0ULL, gecmst(nullptr));
  }
  if (gecmop(cm_solution)) return vkLoadSolution();
  // "load stack object <array>" only names the stack form's argument: the
  // object form is the one whose first word is "object".
  const S_CMWD* first = sh->command ? sh->command->next : nullptr;
  bool stackFirst = first && first->type == WD_COMMAND && first->code == cm_stack;
  if (!stackFirst && gecmop(cm_object)) {
    S_VAPTAY* array = gecmptay(PT_OBJECT);
    if (!array) return wrer("[4033] no object parray specified.");
    return vkLoadObject(array, LOADOB_COPY);
  }
  if (gecmop(cm_stack)) {
    // The result is ignored: the word "object" is optional here and is only taken off the command.
    gecmop(cm_object);
    if (S_VAPTAY* array = gecmptay(PT_OBJECT)) return vkLoadObject(array, LOADOB_STACK);
    S_OB* ob = markedObject(gecmsl(-1));
    if (!ob) return wrer("[4033] no object or parray specified. %s", kLoadSyntax);
    // The object's stored stack is read into the shell's own stack, with no temporary as in
    // loadConfCommand.
    return loadStackFromOb(ob, sh->ak, 0) ? 1 : 0;
  }
  return wrer("[1001] wrong arguments in: %s", sh->workLine ? sh->workLine : "");
}

int vkStore() {
  if (gecmop(cm_conf)) return storeConfCommand();
  if (gecmop(cm_frame)) return vkStoreFrame(kStoreSyntax);
  if (gecmop(cm_stack)) {
    int slot = gecmsl(-1);
    S_OB* ob = slot >= 0 ? markedObject(slot) : sh->cuob;
    return storeCurrentStackInOb(ob) ? 1 : 0;
  }
  // Both words are looked up before either is taken, so a command with only one of them reaches
  // the later forms with its words intact.
  if (fncmop(cm_variable) && fncmop(cm_type)) {
    gecmop(cm_variable), gecmop(cm_type);
    return storeTorsionType();
  }
  if (gecmop(cm_display)) {
    // The words delete and clear mean the same here; without them the view is stored.
    const int action = gecmop(cm_delete) || gecmop(cm_clear) ? cm_clear : cm_store;
    return storeMolView(gecmsl(0), action);
  }
  if (gecmop(cm_slide)) return vkStoreSlide(kStoreSyntax);
  if (gecmop(cm_image)) return vkMakeImage(kStoreSyntax);
  if (gecmop(cm_edit)) return undoLigandPush();
  return wrer("[997] wrong argument(s). %s", kStoreSyntax);
}

int makeStack() {
  bool info = settingOn("l_info") && !gecmop(cm_mute);
  if (!sh->firstObject) return wrer(" object not found. %s", kMakeStackSyntax);
  int slot = gecmsl(-1);
  S_OB* ob = slot >= 0 ? markedObject(slot) : sh->cuob;
  if (!ob || ob->type == 0) return wrer(" select one non-vek object. %s", kMakeStackSyntax);
  int r = mk_obj_stack_from_alter(ob, info ? 0 : ALTSTACK_QUIET);
  // The count is read back from the header stored in the object. If the build failed it is 0, and
  // i_out is still set, so no earlier count lingers there.
  S_AK header{};
  int count = r && ob->storedStack && readStackHeader(ob, &header) ? header.count : 0;
  int type = 0;
  // The result is written only if i_out exists and is an integer.
  if (S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type)); out && type == WD_INTEGER) out->value = count;
  if (info) wrou(" Info> %d stack conformations (i_out) found in object %s\n", count, obst(ob));
  return r;
}
