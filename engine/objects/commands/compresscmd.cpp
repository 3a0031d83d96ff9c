// The compress command: the dispatcher over its forms (stack, alignment,
// table, graphics objects, binary files) and the stack and table forms.
#include "engine/objects/commands/compresscmd.h"

#include <cstdint>

#include "engine/forcefield/energy/stackrules.h"  // cmcfak, cmcfak_iter
#include "engine/objects/model/confstack.h"      // S_AK
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/projlist.h"  // vkCompressZlib
#include "engine/projectfile/wrindex.h"   // vkCompressPDB
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace compresscmd {

const char kStackSyntax[] = "Syntax:\n  compress stack [fast] [<i1> [<i2>]] [<r_enerDiff>]\n";
const char kSyntax[] =
    "Syntax:\n  compress stack [fast] [<i1> [<i2>]] [<r_enerDiff>]\n"
    "  compress {grob [select] | <grob1> <grob2> ..} [ r_minEdge (0.5)]\n"
    "  compress binary  <s_vkb_file> [ filename=<s_new_vkb_file> | delete ]\n";
const int kCompareSlot = 1;  // the slot the compare command marks

// help as the only word left: the syntax is printed.
bool helpAlone() {
  if (!fncmop(cm_help) || n_cmar(-1) != 1) return false;
  gecmop(cm_help);
  return true;
}

int printSyntax(const char* text) {
  wrou("%s\n", text);
  return 1;
}

// The items the compare command chose in the current object: atoms of
// atom slot 1 under an atom method, else variables of variable slot 1.
long long comparedItems(const S_OB* ob) {
  const uint32_t bit = slotBit(kCompareSlot);
  const bool atoms = settingChoice("compareMethod", 0) != 0;
  long long n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (atoms) {
      n += (a->selMask & bit) != 0;
    } else if (a->vk) {
      n += ((a->vk->tMask & bit) != 0) + ((a->vk->aMask & bit) != 0) + ((a->vk->bMask & bit) != 0);
    }
  }
  return n;
}

int compressStack(bool fast) {
  if (helpAlone()) return printSyntax(kStackSyntax);
  const S_AK* ak = sh->ak;
  const int first = gecmii(ak ? ak->reserved + 1 : 1);
  const int last = gecmii(ak ? ak->count : 0);
  const double window = gecmdb(3.4028234663852886e38);
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  if (!ak || ak->count <= 0 || !ak->data) return wrer("[1022] stack is not loaded or is empty ");
  const long long items = comparedItems(sh->cuob);
  if (items == 0) return wrer("[1022] no atoms or variables selected for comparison. Hint: use compare command");
  if (fast) return cmcfak_iter(first - 1, window);
  if (settingOn("l_warn") && items * ak->count > 10000)
    wrwarn(" Warning> may take time.., try:   compress stack fast\n");
  return cmcfak(window, first - 1, last);
}

// The row count becomes the length of the longest column.
int compressTable(S_VATB* t) {
  int rows = 0;
  for (int i = 0; t->tb && i < t->nCol; i++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[i]);
    if (a && a->size > rows) rows = a->size;
  }
  t->nRow = rows;
  return 1;
}

// Every graphics object, or the selected ones.
int compressAllGrobs(bool selectedOnly, double minEdge) {
  int result = 1;
  for (int i = sh->nSysGrobs; i < sh->nGrobs; i++) {
    S_VAGROB* g = &sh->vagrob[i];
    if (!g->name[0] || (selectedOnly && !(g->flags & VA_SELECTED))) continue;
    result *= vkCompressGrob(g, minEdge);
  }
  return result;
}

int compressGrobArguments() {
  const double minEdge = gecmdb(0.5);
  int result = 1;
  while (S_VAGROB* g = gecmgrob()) result *= vkCompressGrob(g, minEdge);
  return result;
}

// The graphics objects marked for it get new display lists.
int redisplay(int result) {
  if (sh->graphicsActive) {
    compileLists(0, 0);
    vkRedraw(1);
  }
  return result;
}

int compress() {
  if (helpAlone()) return printSyntax(kSyntax);
  const bool fast = gecmop(cm_fast);
  if (gecmop(cm_pdb)) return vkCompressPDB();
  if (gecmop(cm_stack)) return compressStack(fast);
  if (fncmar(WD_ALIGNCONST, 0)) return wrer("[1023] use  %s  as an option to %s command", "unique", "group");
  S_VATB* t = gecmtb(nullptr);
  if (t || gecmop(cm_table)) {
    if (helpAlone()) return printSyntax(kSyntax);
    if (!t) t = sh->currentTable;
    if (!t) return wrer("[1024] table not found\n");
    return compressTable(t);
  }
  if (gecmop(cm_grob)) {
    if (helpAlone()) return printSyntax(kSyntax);
    const bool selected = gecmop(cm_select);
    return redisplay(compressAllGrobs(selected, gecmdb(0.5)));
  }
  if (fncmar(WD_GROBCONST, 0)) return redisplay(compressGrobArguments());
  if (gecmop(cm_binary)) return vkCompressZlib();
  return wrer("[1025] can not %s that. %s", "compress", kSyntax);
}

}  // namespace compresscmd

int vkCompress() { return compresscmd::compress(); }
