// The strip and copy commands. Stripping converts a stored stack through
// the object itself (each internal-coordinate conformation is loaded and
// stored back as Cartesian) before the internal-coordinate records go, so
// the stack keeps matching the object. The object form of copy takes a
// spare selection slot only when no selection is given and always gives it
// back.
#include "engine/objects/commands/stripcopy.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/objects/vekname.h"  // isForbiddenObjectName
#include "engine/objects/build/ictree.h"      // dropVariableTree
#include "engine/objects/build/interlists.h"  // freeVali
#include "engine/objects/commands/bondtype.h"    // dropBondEntry
#include "engine/objects/commands/confload.h"
#include "engine/objects/commands/sitecmd.h"  // vkCopySite
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objcopy.h"
#include "engine/objects/model/objdelete.h"  // dtAtom
#include "engine/objects/model/resblock.h"   // freeResidueBlock
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw, cpPlane, dtStack
#include "engine/shell/interp/interrupt.h"       // dtInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/scratch.h"   // isbfcm
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/vkvars.h"

namespace stripcopy {

const unsigned long long kCartesian = 1ULL << 30;  // the stack flag of Cartesian conformations
const unsigned int kTetherShown = 0x800;           // display bit of a shown tether
// Atom codes of the two virtual anchor atoms at the start of a molecule
// (vt1, vt2), after the codes of the frame atoms.
const int kAnchorCode1 = VK_FIRST_VIRTUAL + 2, kAnchorCode2 = VK_FIRST_VIRTUAL + 3;

const char* const kCopySyntax =
    "Syntax:\n  copy <os1> <s_newObjName> [delete|display|graphic|selection|stack|strip|tether]\n  copy "
    "<ms_oneMol> <os2>\n";

// ---- stripping

// The object's stored stack re-stored as Cartesian conformations: the
// present conformation is appended, each earlier one loaded and stored
// back with the Cartesian flag, then the present one loaded again and
// dropped. 1, or 0 after the message with the stored stack unchanged.
int convertStoredStack(S_OB* ob) {
  S_AK stack{};
  if (!loadStackFromOb(ob, &stack, KF_mute)) {
    wrer("cannot read stack from object '%s'\n", ob->name);
    dtStack(&stack);
    return 0;
  }
  S_OB* current = sh->cuob;
  sh->cuob = ob;
  const int n = stack.count;
  int ok = storeConf(&stack, -1, 0);
  for (int i = 0; ok && i < n; i++) {
    ok = loadConf(&stack, i, CONF_NO_REDRAW);
    stack.flags |= kCartesian;
    ok = ok && storeConf(&stack, i, 0);
    stack.flags &= ~kCartesian;
  }
  // The present coordinates come back whatever happened above.
  if (stack.count > n) {
    ok = loadConf(&stack, n, CONF_NO_REDRAW) && ok;
    stack.count = n;
    if (stack.current >= n) stack.current = n > 0 ? n - 1 : 0;
  }
  sh->cuob = current;
  stack.flags |= kCartesian;
  if (ok && !storeStackInOb(ob, &stack)) {
    wrer("cannot store stack into object '%s'\n", ob->name);
    ok = 0;
  }
  dtStack(&stack);
  return ok;
}

// Every atom loses its internal-coordinate record with the two arrays it
// owns; the residue blocks of other kinds than atoms, bonds and released
// slots are freed.
void dropInternalCoordinates(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        if (!a->vk) continue;
        free(a->vk->c2);
        for (S_CNLI* c = a->vk->cn; c && c->partner; c++) free(c->more);
        free(a->vk->cn);
        a->vk = nullptr;
      }
      for (int k = 0; re->tamm && re->tamm[k]; k++) {
        char kind = re->tamm[k];
        if (kind == 'a' || kind == 'b' || kind == '_') continue;
        freeResidueBlock(re, k);
        re->mm[k] = nullptr;
        re->tamm[k] = '_';
      }
    }
}

// Deletes an atom of the molecule with every bond to it, so that no atom
// keeps a pointer to it.
void deleteAtom(S_ML* ml, S_AT* a) {
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* x = re->firstAtom; x && x->re == re; x = x->next)
      while (dropBondEntry(x, a)) {
      }
  while (a->nb && a->nb[0])
    if (!dropBondEntry(a, a->nb[0])) break;
  dtAtom(a);
}

// The two virtual anchor atoms at the start of every molecule.
void deleteVirtualAtoms(S_OB* ob) {
  if (!sh->atomCodes) return;
  const S_ATCD *first = sh->atomCodes + kAnchorCode1, *second = sh->atomCodes + kAnchorCode2;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* a = ml->firstRes ? ml->firstRes->firstAtom : nullptr;
    if (!a || a->code != first) continue;
    S_AT* b = a->next;
    deleteAtom(ml, a);
    if (b && b->code == second) deleteAtom(ml, b);
  }
}

}  // namespace stripcopy

int vkStripObject(S_OB* ob, int deleteVirtual) {
  if (!ob || ob->type != 0) return 1;
  if (ob->storedStack && !stripcopy::convertStoredStack(ob)) return 0;
  // What was built over the records goes first: the variable tree, the
  // bonded lists and the energy lists when they belong to the object.
  dropVariableTree(ob);
  freeVali(ob);
  if (isInteractionLists(ob)) dtInteractionLists();
  stripcopy::dropInternalCoordinates(ob);
  ob->type = 3;
  if (deleteVirtual) {
    stripcopy::deleteVirtualAtoms(ob);
    countObject();
  }
  return 1;
}

namespace stripcopy {

// Graphics-object arguments lose their vertex normals; whether any was given.
bool stripGrobs() {
  bool any = false;
  while (S_VAGROB* g = gecmgrob()) {
    any = true;
    if (!g->norm) continue;
    if (!isbfcm(g->norm)) free(g->norm);
    g->norm = nullptr;
    if (settingOn("l_info")) wrou(" Info> grob %s is stripped of normals\n", g->name);
    g->display[0] |= GROB_RECOMPILE;
    if (sh->graphicsActive) compileLists(0, 0);
  }
  return any;
}

// The current stack without its per-conformation atom masks: every
// conformation moved down to the smaller stride.
int stripStack() {
  S_AK* ak = sh->ak;
  if (!ak || !(ak->flags & AK_MASKS)) {
    if (settingOn("l_warn")) wrwarn(" Warning> stack already doesn't contain atom mask\n");
    return 1;
  }
  int blocks = confStride(ak->nAtoms > 0 ? ak->nAtoms : 1, 0);
  if (blocks < ak->blocks && ak->data) {
    char* data = static_cast<char*>(ak->data);
    size_t from = static_cast<size_t>(ak->blocks) * CF_BLOCK, to = static_cast<size_t>(blocks) * CF_BLOCK;
    for (int i = 1; i < ak->count; i++) std::memmove(data + to * static_cast<size_t>(i), data + from * static_cast<size_t>(i), to);
    ak->blocks = blocks;
  }
  ak->flags &= ~static_cast<long long>(AK_MASKS);
  if (settingOn("l_info")) wrou(" Info> stack was stripped of the atom mask");
  return 1;
}

// strip os_: every selected object, in shell order.
int stripSelected(bool deleteVirtual) {
  S_CMWD* w = gecmar(-1);
  if (!w || w->type != WD_ASELCONST) return wrer("[996] wrong %s command", "strip");
  int slot = static_cast<int>(w->code);
  if (slot < 0 || slot >= VK_SLOTS) return wrer("[993] object not specified");
  if (sh->slotLevel[slot] != LEVEL_OBJECT) return wrer("[994] wrong level of atom selection. Select OBJECT");
  int n = 0;
  std::string hint;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    if (!vkStripObject(ob, deleteVirtual)) return 0;
    hint += (n ? "," : "_") + std::to_string(ob->number);
    n++;
  }
  if (!n) return wrer("[995] empty selection. no object specified");
  if (settingOn("l_info")) wrou(" Info> %d object%s stripped.\n", n, n == 1 ? "" : "s");
  if (!deleteVirtual && settingOn("l_warn"))
    wrwarn(" Warning> [96] virtual atoms are not deleted. Hint:  delete a%s.//vt* \n", hint.c_str());
  dtInteractionLists();
  return 1;
}

int stripCurrent(bool deleteVirtual) {
  S_OB* ob = sh->cuob;
  if (ob->type != 0) return wrer("[992] the current object is stripped already");
  if (!vkStripObject(ob, deleteVirtual)) return 0;
  if (settingOn("l_info")) wrou(" Info> current object stripped and converted to a smaller Model object\n");
  if (!deleteVirtual && settingOn("l_warn")) wrwarn(" Warning> [95] virtual atoms are not deleted. Hint:   delete a_//vt* \n");
  return 1;
}

// ---- copying

// A spare atom-selection slot for the time of the command: its marks are
// cleared and the slot handed back however the command ends.
class SpareSlot {
public:
  SpareSlot() : slot_(-1), counter_(sh->tmpAtomSlot) {}
  ~SpareSlot() {
    if (slot_ < 0) return;
    zcslat(slot_);
    sh->slotLevel[slot_] = LEVEL_NONE;
    if (sh->tmpAtomSlot == slot_ - 1) sh->tmpAtomSlot = counter_;
  }
  SpareSlot(const SpareSlot&) = delete;
  SpareSlot& operator=(const SpareSlot&) = delete;
  // The current object marked at object level; -1 after the message.
  int take() {
    slot_ = takeAtomSlot();
    if (slot_ < 0) return -1;
    sh->slotLevel[slot_] = LEVEL_OBJECT;
    slcuob(slot_);
    return slot_;
  }

private:
  int slot_;
  int counter_;
};

// The first selected molecule bonded to an atom outside the selected
// molecules: such a bond cannot go into the copy.
const S_ML* moleculeWithOuterBonds(int slot) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
          for (S_AT** p = a->nb; p && *p; p++) {
            const S_ML* other = (*p)->re ? (*p)->re->ml : nullptr;
            if (other && other != ml && !(other->selMask & bit)) return ml;
          }
    }
  return nullptr;
}

// Source atoms tethered to the copy's atoms in atom-chain order.
void tether(S_OB* source, S_OB* copy, bool display) {
  if (source->type != 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> [94] can not tether a non-VEK object. convert it\n");
    return;
  }
  int plane = sh->ext && sh->ext->gfPlane > 0 && sh->ext->gfPlane < 8 ? sh->ext->gfPlane : 0;
  int n = 0;
  for (S_AT *a = obFirstAtom(source), *b = obFirstAtom(copy); a && b; a = a->next, b = b->next) {
    if (!a->vk) continue;
    a->vk->tetherTo = b;
    if (display) {
      a->dsw[0] |= kTetherShown;
      if (plane) a->dsw[plane] |= kTetherShown;
    }
    n++;
  }
  if (settingOn("l_info")) wrou(" Info> %d tethers from a_%s. to the a_%s. object atoms set\n", n, source->name, copy->name);
}

int copyObject(int slot) {
  const int level = sh->slotLevel[slot];
  if (level != LEVEL_OBJECT && level != LEVEL_MOLECULE) return wrer("[988] wrong selection level. %s", kCopySyntax);
  unsigned long long flags = 0;
  for (int code : {cm_selection, cm_graphic, cm_display, cm_stack, cm_tether, cm_delete}) flags |= gecmo_(code);
  bool display = flags & KF_display, strip = gecmop(cm_strip);
  if (display) flags = (flags & ~KF_display) | KF_graphic;
  const char* name = gecmst("copy");
  if (isForbiddenObjectName(name)) return wrer("name '%s' is forbidden for molecular objects.", name);
  if (!(flags & KF_delete) && ptobna(name))
    return wrer("[989] object a_%s. already exists. use option 'delete' to overwrite", name);
  if (level == LEVEL_MOLECULE)
    if (const S_ML* ml = moleculeWithOuterBonds(slot))
      return wrer("'%s' has intramolecular bonds. Cannot perform copy operation. Hint: use copyMol macro instead\n",
                  ml->name);
  S_OB* source = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !source; ob = ob->next)
    if (ob->selMask & slotBit(slot)) source = ob;
  if (!source) return wrer("[990] empty selection. no object specified");
  if (settingOn("l_info")) {
    if (level == LEVEL_MOLECULE) wrou(" Info> copying molecule(s) to 'a_%s.'\n", name);
    else wrou(" Info> copying object 'a_%s.' to 'a_%s.'\n", source->name, name);
  }
  S_OB* copy = cpObject(source, nullptr, slotBit(slot), name, strip, flags);
  if (!copy) return 0;
  if (flags & KF_tether) tether(source, copy, display);
  if (display && sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  return 1;
}

}  // namespace stripcopy

int vkStrip() {
  const bool deleteVirtual = gecmop(cm_virtual), stack = gecmop(cm_stack);
  const bool grobs = stripcopy::stripGrobs();
  if (stack) {
    stripcopy::stripStack();
    return 1;
  }
  if (sh->graphicsActive) vkRedraw(0);
  if (grobs) return 1;
  if (vknoob()) return 0;
  int ok = n_cmar(-1) > 0 ? stripcopy::stripSelected(deleteVirtual) : stripcopy::stripCurrent(deleteVirtual);
  if (!ok) return 0;
  if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  return 1;
}

int vkCopyObject() {
  stripcopy::SpareSlot spare;
  int slot = gecmsl(-1);
  if (slot < 0 && (slot = spare.take()) < 0) return 0;
  return stripcopy::copyObject(slot);
}

int vkCopy() {
  S_CMWD* first = sh->command ? sh->command->next : nullptr;
  if (!first) return wrer("[986] Aren't you forgetting arguments?");
  if (first->type == WD_ASELCONST) return vkCopyObject();
  if (gecmop(cm_plane)) {
    const char* name = gecmst(nullptr);
    return cpPlane(name, gecmii(-1), 0);
  }
  if (gecmop(cm_site)) return vkCopySite();
  return wrer("[987] wrong %s command", "copy");
}
