// Least forms of what the display state calls in neighbouring display
// families: each group goes when its owner lands.
#include "graphics/dsstate_services.h"

#include <cstdint>

#include "engine/objects/dsbits.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"

void dsMarkWords(uint32_t* w, uint32_t bits);
void dsClearShown(uint32_t* w, uint32_t bits);

// ---- labels: the label family replaces these. Until then a label bit is
// set on the selected atoms shown in some representation and on the
// selected residues; no colours are dealt.

void dsAtomLabel(int slot, const S_VAIIAY*, unsigned long long) {
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & b)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if ((a->selMask & b) && (a->dsw[0] & DS_ALL)) dsMarkWords(a->dsw, DS_LABEL);
}
void dsVariableLabel(int, const S_VAIIAY*, unsigned long long) {}
void dsResidueLabel(int slot, const S_VAIIAY*, unsigned long long) {
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; (ob->selMask & b) && ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; (ml->selMask & b) && re; re = re->next)
        if (re->selMask & b) dsMarkWords(re->dsw, DS_RES_LABEL);
}
void undsAtomLabel(int slot) {
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & b)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (a->selMask & b) dsClearShown(a->dsw, DS_LABEL);
}
void undsResidueLabel(int slot) {
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; (ob->selMask & b) && ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; (ml->selMask & b) && re; re = re->next)
        if (re->selMask & b) dsClearShown(re->dsw, DS_RES_LABEL);
}
void undsVariableLabel(int slot, int) {
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if ((ob->selMask & b) && ob->type == 0)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (a->selMask & b) dsClearShown(a->dsw, DS_VAR_LABELS);
}
void krAtomLabel(int, const S_VAIIAY*, unsigned long long) {}
void krVariableLabel(int, const S_VAIIAY*, unsigned long long) {}
void krResidueLabel(int, const S_VAIIAY*, unsigned long long) {}

// ---- graphic strings: the string family replaces these (no string table
// exists yet).

int nofStrings() { return nofLabels(); }
void showString(int, bool) {}
void colorString(int, int) {}

// ---- surfaces: the skin builder replaces this.

void dtSkin() {}

// ---- maps and graphics objects: their display family replaces this.

bool screenHasOtherItems() {
  if (sh->ext && sh->ext->boxOn) return true;
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    if (sh->vagrob[i].display[0]) return true;
  return false;
}
