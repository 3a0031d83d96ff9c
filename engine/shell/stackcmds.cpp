// The stack forms of the load, store and make commands over storeConf,
// loadConf, the stacks stored in objects and the stacks made from
// alternative locations.
#include "engine/shell/stackcmds.h"

#include <cstring>

#include "engine/objects/altstack.h"
#include "engine/objects/confload.h"
#include "engine/objects/confstack.h"
#include "engine/objects/modelcmd_services.h"
#include "engine/objects/objtree.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/delparts.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

namespace {

// Carries out the conformation and stack forms of load, store and make. An atom selection in the
// command picks the first marked object; without one, the conf forms work directly on the shell's
// stack, sh->ak. For an object, its stored stack is unpacked into a temporary S_AK, used while
// that object is current, written back, and then released with dtStack. That order matters,
// because the write-back reads the temporary.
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
  // A negative slot ends the loop at once and gives null, so callers may pass the result of
  // gecmsl(-1) unchecked.
  for (S_OB* o = sh->firstObject; o && slot >= 0; o = o->next)
    if (o->selMask & (1u << slot)) return o;
  return nullptr;
}

// Runs f with ob as the current object.
template <class F>
int asCurrent(S_OB* ob, F f) {
  S_OB* before = sh->cuob;
  sh->cuob = ob;
  int r = f();
  // The former current object returns before the result is handed on, so working on a selected
  // object does not change which one is current.
  sh->cuob = before;
  return r;
}

int loadConfCommand(unsigned long long flags) {
  int slot = gecmsl(-1);
  // The command counts conformations from 1 and the index from 0: load conf 3 gives index 2. A
  // value of 0 gives -1, which is passed on as it is.
  int index = gecmii(0) - 1;
  if (slot < 0) return loadConf(sh->ak, index, flags);
  S_OB* ob = markedObject(slot);
  S_AK stack{};
  if (!ob || !loadStackFromOb(ob, &stack, 0)) return wrer("[1000] usage: %s argument(s). %s", "load", kLoadSyntax);
  int r = asCurrent(ob, [&] { return loadConf(&stack, index, flags); });
  // Only the header goes back into the object, whatever r is, and it must go before dtStack
  // releases the temporary.
  updateStackHeaderInOb(ob, &stack);
  dtStack(&stack);
  return r;
}

// Visits and function value of the conformation just stored.
void storedCounters(const S_AK* ak, int visits, double func) {
  // Valid only after a successful storeConf, as it relies on current naming the record just
  // stored. With current 2 and 3 blocks per record, the record starts 6 * CF_BLOCK bytes into
  // data. The cast makes the product a size_t, not an int.
  unsigned char* cf = static_cast<unsigned char*>(ak->data) + static_cast<size_t>(ak->current) * ak->blocks * CF_BLOCK;
  // The visits take bytes 2 and 3 of the record, so the field holds 0 to 65535; the function value
  // takes the eight bytes from offset 8.
  reinterpret_cast<uint16_t*>(cf)[1] = static_cast<uint16_t>(visits);
  *reinterpret_cast<double*>(cf + 8) = func;
}

int storeConfCommand() {
  int slot = gecmsl(-1);
  S_OB* ob = slot >= 0 ? markedObject(slot) : nullptr;
  // A selection that marks no object is an error here, so the command does not fall back to the
  // shell's stack.
  if (slot >= 0 && !ob) return wrer("empty selection provided\n");
  // Zero-filled, so an object without a stored stack starts from an empty one, and the dtStack on
  // the failure path has a defined value even when sh->ak was used.
  S_AK temporary{};
  S_AK* stack = sh->ak;
  if (ob) {
    stack = &temporary;
    if (ob->storedStack && !loadStackFromOb(ob, stack, 0)) return wrer("cannot read stack from object '%s'\n", ob->name);
  }
  bool masks = gecmop(cm_atom);
  if (masks && stack->count && !(stack->flags & AK_MASKS) && settingOn("l_warn"))
    wrwarn(" Warning> existing stack has no atom masks, option 'atom' ignored\n");
  // The mask layout is settled while the stack is empty. A filled stack keeps its own AK_MASKS bit
  // whether or not atom was given; atom adds CONF_MASKS only when count is 0.
  unsigned long long flags = (stack->flags & AK_MASKS) | (masks && !stack->count ? CONF_MASKS : 0ULL);
  int index = gecmii(0) - 1;
  int visits = geopii1(cm_number, 1);
  double func = gecmdb(sh->terms[26].val);
  int r = ob ? asCurrent(ob, [&] { return storeConf(stack, index, flags); }) : storeConf(stack, index, flags);
  if (!r) {
    dtStack(&temporary);
    return wrer("[997] wrong argument(s). %s", kStoreSyntax);
  }
  // The counters must be in the record before storeStackInOb writes the stack to the object.
  storedCounters(stack, visits, func);
  if (!ob) return 1;
  // The result is held so that the temporary is released on success and failure alike.
  bool stored = storeStackInOb(ob, stack);
  dtStack(&temporary);
  return stored ? 1 : wrer("cannot store stack into object '%s'\n", ob->name);
}

}  // namespace

int vkLoad() {
  if (n_cmar(-1) == 0) return wrer("[1000] usage: %s argument(s). %s", "load", kLoadSyntax);
  // Bit 34 lies beyond a 32-bit integer, hence the ULL constant. The option is read before the
  // form is known, but only load conf uses it.
  unsigned long long flags = gecmop(cm_sstructure) ? (1ULL << 34) : 0;
  if (gecmop(cm_conf)) return loadConfCommand(flags);
  if (gecmop(cm_stack)) {
    // There is no fallback to the current object here, unlike store stack below: without a
    // selection the slot is -1, the object null, and the message follows.
    S_OB* ob = markedObject(gecmsl(-1));
    if (!ob) return wrer("[4033] no object or parray specified. %s", kLoadSyntax);
    return loadStackFromOb(ob, sh->ak, 0) ? 1 : 0;
  }
  return notSupported();
}

int vkStore() {
  if (gecmop(cm_conf)) return storeConfCommand();
  if (gecmop(cm_stack)) {
    int slot = gecmsl(-1);
    S_OB* ob = slot >= 0 ? markedObject(slot) : sh->cuob;
    return storeCurrentStackInOb(ob) ? 1 : 0;
  }
  return notSupported();
}

int makeStack() {
  bool info = settingOn("l_info") && !gecmop(cm_mute);
  if (!sh->firstObject) return wrer(" object not found. %s", kMakeStackSyntax);
  int slot = gecmsl(-1);
  S_OB* ob = slot >= 0 ? markedObject(slot) : sh->cuob;
  if (!ob || ob->type == 0) return wrer(" select one non-vek object. %s", kMakeStackSyntax);
  int r = mk_obj_stack_from_alter(ob, info ? 0 : ALTSTACK_QUIET);
  S_AK header{};
  // The count stays 0 unless the stack was made, the object holds one and its header could be
  // read, so i_out does not keep a number from an earlier command.
  int count = r && ob->storedStack && readStackHeader(ob, &header) ? header.count : 0;
  int type = 0;
  // Set even when the report is muted, but only if the name resolves to an integer variable.
  if (S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type)); out && type == WD_INTEGER) out->value = count;
  if (info) wrou(" Info> %d stack conformations (i_out) found in object %s\n", count, obst(ob));
  return r;
}
