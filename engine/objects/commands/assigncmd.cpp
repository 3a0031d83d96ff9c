// The assign command: secondary structure of residues from hydrogen bonds,
// from a symbol or a string, secondary-structure segments, chirality
// flags of chemicals and atom priorities.
#include "engine/objects/commands/assigncmd.h"

#include <cstring>
#include <vector>

#include "chem/commands/assignresidue.h"
#include "chem/shell/chemhandles.h"      // chemical_set_chiral
#include "chem/shell/objsymmetry.h"           // assignPriorities
#include "engine/objects/commands/geomsegments.h"           // dsspSegment
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/dssp.h"   // mkdssp
#include "engine/objects/commands/seqsstruct.h"             // vkSetSeqSstructure
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"                // settingOn
#include "engine/shell/interp/objloops.h"                 // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/pitem.h"                          // PT_MOL

namespace assigncmd {

const char* const kSyntax =
    "Syntax:\n  assign sstructure <os> | <ms> [molecule]   # derives SS from hbonds\n  assign sstructure [<rs>] "
    "<s_ss_symbol>|<s_ss_string>\n  assign chiral <chem>     # 2D sets R/S/RS flags\n  ";
const char* const kSymbols = "?HWIYGLLTBPE_";

bool allowed(char c) { return c && std::strchr(kSymbols, c); }

// The slot the command works on: the given selection, or a temporary
// slot with the current object at residue level (*temporary set).
int workSlot(bool* temporary) {
  *temporary = false;
  const int given = gecmsl(-1);
  if (given >= 0) return given;
  if (sh->nAtomSelections + 3 >= sh->tmpAtomSlot) return wrer("too many a_selections"), -1;
  const int slot = sh->tmpAtomSlot--;
  slcuob(slot);
  sh->slotLevel[slot & 31] = LEVEL_RESIDUE;
  *temporary = true;
  return slot;
}

void releaseSlot(int slot) {
  zcslat(slot);
  sh->tmpAtomSlot++;
}

int numberAtoms(int slot) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & slotBit(slot)) assignPriorities(ml, 0);
  }
  return 1;
}

int segments(int slot) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & slotBit(slot)) || !dsspSegment(ml)) continue;
      if (!settingOn("l_info") || !ml->segments) continue;
      wrou(" Info> %3d segment elements for  a_%s.%s : ", ml->segments[0].length - 2, ob->name, ml->name);
      for (const S_VE* e = ml->segments + 1; e->code; ++e)
        if (e->code != '_') wrou("%c", e->code);
      wrou("\n");
    }
  }
  return 1;
}

// One symbol for every selected residue.
int assignSymbol(int slot, char c) {
  if (!allowed(c)) return wrer("[2007] unknown secondary structure symbol %c. Allowed symbols: %s", c, kSymbols);
  int n = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot), n++) re->ss = c;
  if (settingOn("l_info")) wrou(" Info> %d residues assigned to %c\n", n, c);
  return 1;
}

// The string's characters to the selected residues in order, until one
// of them runs out; a bad character stops with the residues before it set.
int assignString(int slot, const char* s) {
  for (S_RE* re = fnNextRes(nullptr, slot); re && *s; re = fnNextRes(re, slot), s++) {
    if (!allowed(*s)) return wrer("[2006] unknown secondary structure symbol %c. Allowed symbols: %s", *s, kSymbols);
    re->ss = *s;
  }
  return 1;
}

// Each selected molecule alone, so that hydrogen bonds between molecules
// do not count.
int byMolecule(int slot) {
  const uint32_t mark = 0x40000000u;
  int ok = 1;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    std::vector<uint32_t> saved;
    for (S_ML* o = ob->firstMol; o; o = o->next) saved.push_back(o->selMask), o->selMask &= ~mark;
    size_t i = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next, i++) {
      if (!(saved[i] & slotBit(slot))) continue;
      ml->selMask |= mark;
      ok *= mkdssp(ob, mark, 0);
      ml->selMask &= ~mark;
    }
    i = 0;
    for (S_ML* o = ob->firstMol; o; o = o->next) o->selMask = saved[i++];
  }
  return ok;
}

int byObject(int slot, unsigned long long options) {
  int ok = 1;
  for (S_OB* ob = sh->firstObject; ob && ok; ob = ob->next)
    if (ob->selMask & slotBit(slot)) ok = mkdssp(ob, slotBit(slot), options);
  return ok;
}

// assign sstructure on objects, molecules or residues.
int secondaryStructure() {
  if (S_CMWD* w = gecmar(WD_SEQCONST)) {
    if (settingOn("l_warn")) wrwarn(" Warning> [215] Use: set sstructure seq_ s_sstructure # set, not assign\n");
    const int from = gecmii(0), to = gecmii(0);
    return vkSetSeqSstructure(static_cast<S_VASE*>(w->value), gecmst(""), from, to);
  }
  if (gecmop(cm_help)) return wrou("%s\n", kSyntax), 1;
  if (vknoob()) return 0;
  bool temporary = false;
  const int slot = workSlot(&temporary);
  if (slot < 0) return 0;
  const bool full = gecmop(cm_full);
  int ok;
  if (gecmop(cm_segment)) {
    ok = segments(slot);
  } else if (const char* s = gecmst(nullptr)) {
    ok = std::strlen(s) == 1 ? assignSymbol(slot, s[0]) : assignString(slot, s);
  } else if (gecmop(cm_molecule)) {
    ok = byMolecule(slot);
  } else {
    ok = byObject(slot, full ? 0x1000 : 0);
  }
  if (temporary) releaseSlot(slot);
  return ok;
}

// assign chiral: the marks of every chemical of the array (or of the
// table's chemical column) from its coordinates. Nothing to do without one.
int chiralFlags() {
  S_VAPTAY* chemicals = static_cast<S_VAPTAY*>(gecmptayColumn(PT_MOL));
  if (!chemicals) return 1;
  int n = 0;
  chemical_set_chiral(chemicals, false, nullptr, &n);
  if (n && settingOn("l_info")) wrou(" Info> %d chiral flags re-set\n", n);
  return 1;
}

}  // namespace assigncmd

int vkAssign() {
  if (gecmop(cm_chiral)) return assigncmd::chiralFlags();
  if (gecmop(cm_number)) {
    const int given = gecmsl(-1);
    return assigncmd::numberAtoms(given < 0 ? 0 : given);
  }
  if (gecmop(cm_residue)) return vkAssignResidue();
  if (!gecmop(cm_sstructure)) return wrer("[2005] assign what?. %s", assigncmd::kSyntax);
  return assigncmd::secondaryStructure();
}
