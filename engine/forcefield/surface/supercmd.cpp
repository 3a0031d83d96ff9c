// The superimpose command (vkSuper): reads selections, arrays and options,
// pairs and fits them through calcRmsd and moves the movable object (or,
// with reverse, the tether partners' object) rigidly onto the static one.
#include <cstring>
#include <vector>

#include "engine/forcefield/surface/superpair.h"
#include "engine/forcefield/surface/superpose.h"  // invert_rm_34
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/rigidmove.h"  // atRotateConnected
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // vkSuper, compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/undo.h"  // Undo, LastSuperMatrix
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_LABEL3D

namespace supercmd {

const char kSyntax[] =
    " Syntax:\n  superimpose <as1_static> <as2_movable> [exact|residue|align|<ali>|chemical] [minimize] [output]\n"
    "     Returns: R_out - transformation, R_2out -indiv. deviations with option output, as_out, as_2out, r_out - "
    "rmsd, i_out - number of pairs\n  superimpose <as1> [reverse] # follow tethers. reverse moves the template\n";
const char kSettings[] =
    " See also: TOOLS.superimposeMaxDeviation TOOLS.superimposeMinAtomFraction TOOLS.superimposeMaxIterations\n";
// Selection slot whose bit marks what is to be moved: markForMove sets it on one object and its
// molecules, and unmarkMove clears it again.
const int kMoveSlot = 2;

// Climbs from the atom through its residue and molecule to the object; a null atom or a missing
// link on the way gives null instead of a crash.
S_OB* objectOf(const S_AT* a) { return a && a->re && a->re->ml ? a->re->ml->ob : nullptr; }

bool isNamedSlot(int slot) {
  for (int k = 0; k < sh->nAtomSelections; k++)
    if (sh->vaslat[k].slot == slot) return true;
  return false;
}

// A named selection goes to a temporary copy the pairing may change; -1
// after "too many a_selections".
int workingSlot(int slot) {
  // Negative and unnamed slots pass through unchanged, so only a user's named selection costs a
  // temporary slot.
  if (slot < 0 || !isNamedSlot(slot)) return slot;
  // Temporary slots are handed out downwards, towards the named ones. With 10 named selections
  // slot 14 can still be taken, while 13 is refused.
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  const int tmp = sh->tmpAtomSlot--;
  a_copy(tmp, slot);
  return tmp;
}

// Turns the option words into SP_ flags. Two tests are inverted: SP_VIRTUAL is set when the word
// virtual is absent, and SP_MUTE when l_info is off. An alignment among the arguments counts as
// the word align.
unsigned long long readOptions(bool aligned) {
  unsigned long long f = 0;
  if (gecmop(cm_align) || aligned) f |= SP_ALIGN;
  if (gecmop(cm_exact)) f |= SP_EXACT;
  if (gecmop(cm_auto)) f |= SP_AUTO;
  if (!gecmop(cm_virtual)) f |= SP_VIRTUAL;
  if (gecmop(cm_chemical)) f |= SP_CHEMICAL;
  if (gecmop(cm_minimize)) f |= SP_MINIMIZE;
  if (gecmop(cm_output)) f |= SP_OUTPUT;
  if (gecmop(cm_pharmacophore)) f |= SP_CHEMICAL | SP_PHARMACOPHORE;
  if (gecmop(cm_name)) f |= SP_NAME;
  if (gecmop(cm_residue)) f |= SP_RESIDUE;
  if (!settingOn("l_info")) f |= SP_MUTE;
  return f;
}

// Gives the command's point array only if its items are 3D labels; with another item kind the
// result is null and the pairs come from the selections.
S_VAPTAY* pairSet() {
  S_CMWD* w = gecmay();
  if (!w || (w->type != WD_PARRAYCONST && w->type != WD_PARRAY)) return nullptr;
  auto* p = static_cast<S_VAPTAY*>(w->value);
  return p && p->itemKind == PT_LABEL3D ? p : nullptr;
}

// With reverse in the tether form: the partners' object, the matrix
// inverted; null when no marked atom has a partner.
S_OB* reverseTarget(S_OB* ob, int slot, double* rm) {
  // The first marked atom with a tether decides which object moves. The fit carries the marked
  // atoms onto their partners, so moving the partners' object instead takes the inverse matrix.
  const uint32_t bit = slotBit(slot);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if ((a->selMask & bit) && a->vk && a->vk->tetherTo) {
      invert_rm_34(rm);
      return objectOf(a->vk->tetherTo);
    }
  // Without a tethered atom rm stays as it was and ob itself is moved.
  return ob;
}

// Clears the bit on the other objects and molecules as well as setting it on the target, so marks
// left from earlier use of the slot cannot drag something else along. The connected flag of
// graphics objects is dropped too.
void markForMove(const S_OB* target) {
  const uint32_t bit = slotBit(kMoveSlot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    const bool on = ob == target;
    ob->selMask = on ? ob->selMask | bit : ob->selMask & ~bit;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask = on ? ml->selMask | bit : ml->selMask & ~bit;
  }
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) sh->vagrob[i].flags &= ~static_cast<unsigned>(GROB_CONNECTED);
}

void unmarkMove() {
  const uint32_t bit = slotBit(kMoveSlot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->selMask &= ~bit;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask &= ~bit;
  }
  zcslat(kMoveSlot);
}

// For a minimize run the counts and partial deviations are read back from i_2out, r_2out and
// r_3out, the settings superd_min writes, so this must run before anything else changes them.
void report(int n, double rmsd, unsigned long long f, bool pairs) {
  const char* dev = (f & SP_OUTPUT) ? "Deviations in R_2out" : nullptr;
  if (f & SP_MINIMIZE) {
    wrou(" Info> %d of %d atoms superimposed (i_2out, i_out), %.1f%% (r_3out) 100*mean gaussian weight w %.1fA decay, "
         "rmsd_partial_unweighted=%.3f, rmsd_full_weighted=%.3f (r_2out and r_out). Atoms in: as_out and as2_out. %s\n",
         static_cast<int>(settingInteger("i_2out", 0)), n, settingReal("r_3out", 0),
         settingReal("TOOLS.superimposeMaxDeviation", 2), settingReal("r_2out", 0), rmsd,
         dev ? dev : " Option 'output' for deviations");
  } else {
    wrou(" Info> %d atoms superimposed (i_out), rmsd=%f (r_out). %s %s\n", n, rmsd,
         pairs ? "" : "Atoms in as_out and as2_out ", dev ? dev : "Option 'output' for deviations");
  }
}

// The command after the temporary slots were taken; the caller gives them back.
int run(int s1) {
  // A missing second selection stays -1 and means the tether form: s1 is then the movable side and
  // calcRmsd gets -1 as the static one.
  int s2 = gecmsl(-1);
  s1 = workingSlot(s1);
  if (s1 < 0) return 0;
  if (s2 >= 0 && (s2 = workingSlot(s2)) < 0) return 0;
  const bool all = gecmop(cm_all) != 0;
  S_VADBAY* weights = gecmdbay();
  S_VAIIAY *n1 = nullptr, *n2 = nullptr;
  int nList = weights ? weights->size : 0;
  // Residue number arrays are read only when both selections are at object level, and they count
  // only as a pair: if one is missing, both are ignored.
  if (s2 >= 0 && sh->slotLevel[s1] == LEVEL_OBJECT && sh->slotLevel[s2] == LEVEL_OBJECT) {
    n1 = gecmiiay();
    n2 = gecmiiay();
    if (n1 && n2) {
      if (n1->size != n2->size || (weights && weights->size != n1->size))
        return wrer("[3778] array sizes do not match. %s", kSyntax);
      nList = n1->size;
    } else {
      n1 = n2 = nullptr;
    }
  }
  std::vector<S_VAAL*> alignments;
  // Constant alignments are collected before named ones, since the second gecmar is reached only
  // after the first returns null.
  for (S_CMWD* w; (w = gecmar(WD_ALIGNCONST)) || (w = gecmar(WD_ALIGNMENT));)
    alignments.push_back(static_cast<S_VAAL*>(w->value));
  unsigned long long f = readOptions(!alignments.empty());
  if (all) f |= SP_ALL;
  if (n1) f |= SP_EXACT;
  // Pairing by number is the fallback: a bare command gets SP_NUMBER, while exact, auto, align, an
  // alignment or two number arrays suppress it.
  if (!(f & (SP_ALIGN | SP_AUTO | SP_EXACT))) f |= SP_NUMBER;
  const bool reverse = gecmop(cm_reverse) != 0;
  S_VAPTAY* pairs = pairSet();
  // The null ends the list handed to calcRmsd. It is added after readOptions has tested for an
  // empty list; earlier, it would switch on SP_ALIGN for each command.
  alignments.push_back(nullptr);
  const int moving = s2 >= 0 ? s2 : s1;
  double rm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, rmsd = 0;
  const int n = calcRmsd(s2 >= 0 ? s1 : -1, moving, -1, n1 ? n1->pt : nullptr, n2 ? n2->pt : nullptr, pairs,
                         weights ? weights->pt : nullptr, nList, f, alignments.data(), &rmsd, rm);
  // No pairs is not treated as a command error here: the call returns 1, with r_out, i_out and the
  // last matrix left untouched by this function.
  if (!n) return 1;
  rm[15] = 1;
  // Saved before reverseTarget can invert rm, so LastSuperMatrix holds the forward transformation
  // even when reverse moves the partners' object.
  std::memcpy(LastSuperMatrix, rm, sizeof rm);
  setSettingReal("r_out", rmsd);
  setSettingInteger("i_out", n);
  // The first atom of the movable selection picks the object; if the selection spans several
  // objects, only this one is moved.
  S_OB* target = objectOf(fnNextAtom(nullptr, moving));
  if (reverse && s2 < 0) target = reverseTarget(target, moving, rm);
  else if (reverse && settingOn("l_warn"))
    wrwarn(" Warning> option reverse supported only for the superposition by tethers\n");
  if (!(f & SP_STATIC) && target) {
    markForMove(target);
    // Undo is called after the marking but before the rotation, while the old coordinates are
    // still in place.
    Undo(cm_superimpose, 0);
    atRotateConnected(rm, 0);
    unmarkMove();
    if (sh->graphicsActive) {
      compileLists(0xf7fff, 0);
      vkRedraw(1);
    }
  }
  if (settingOn("l_info")) supercmd::report(n, rmsd, f, pairs != nullptr);
  return 1;
}

}  // namespace supercmd

int vkSuper() {
  namespace sc = supercmd;
  const int s1 = gecmsl(-1);
  if (s1 < 0) {
    if (fncmop(cm_minimize)) return wrer("[1123a] %s %s", sc::kSyntax, sc::kSettings);
    return wrer("[1123] this command requires 2 atom selections or one selection and tethers. %s", sc::kSyntax);
  }
  // The slot counter is saved here and restored after run, so each early return inside run gives
  // back its temporary slots without code of its own.
  const int saved = sh->tmpAtomSlot;
  const int r = sc::run(s1);
  sh->tmpAtomSlot = saved;
  return r;
}
