// The label toggles of the mouse and Ctrl+A's selection of what is
// displayed. A label click flips the label bit in word 0 and in the
// current plane's word independently, so a label shown only in another
// plane stays as it was there.
#include "graphics/render/labeltoggle.h"

#include <cstdint>
#include <string>

#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/objects/build/objnames.h"  // atst, rest
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"  // wredll
#include "graphics/render/connect.h"

namespace {

const int kToggleGraphSlot = 6;  // as_graph
const uint32_t kToggleAtomReps = 0x7fff;       // atom representations (0x8000 is no drawing)
const uint32_t kToggleResidueReps = 0xffff0000u;

// The atom name a label click typedName into the command line, "" none.
std::string typedName;

void flipLabelBit(uint32_t* dsw, uint32_t bit) {
  dsw[0] ^= bit;
  const int p = sh->ext ? sh->ext->gfPlane : 0;
  if (p > 0 && p < DS_WORDS) dsw[p] ^= bit;
}

void typeIntoLine(const char* name) {
  const std::string text = std::string(name) + " ";
  wredll(text.c_str());
  typedName = text;
}

int toggleAtomLabel(S_AT* a, int complement) {
  typedName.clear();
  if (a) {
    flipLabelBit(a->dsw, DS_LABEL);
    if (sh->ext) a->atomLabelColor = static_cast<unsigned char>(sh->ext->labelFonts[GF_ATOM_FONT].color);
    if (complement) typeIntoLine(atst(a));
  } else if (complement && sh->ext->pickedGrob) {
    const std::string text = std::string(sh->ext->pickedGrob->name) + " ";
    wredll(text.c_str());
    return 0;
  }
  compileLists(0xf7fff, 0);
  return 1;
}

// as_graph follows the residue's label: the residue and its atoms join it
// when the label is shown and leave it otherwise, whatever they were.
void keepResidueInGraph(S_RE* re, bool on) {
  const uint32_t bit = slotBit(kToggleGraphSlot);
  re->selMask = on ? re->selMask | bit : re->selMask & ~bit;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask = on ? a->selMask | bit : a->selMask & ~bit;
  const int level = sh->slotLevel[kToggleGraphSlot];
  sh->slotLevel[kToggleGraphSlot] = LEVEL_RESIDUE;
  a_ascend(kToggleGraphSlot);
  sh->slotLevel[kToggleGraphSlot] = level;
}

int toggleResidueLabel(S_AT* a, int complement) {
  sh->ext->pickedAtom = nullptr;
  S_RE* re = a ? a->re : nullptr;
  if (!typedName.empty()) {
    // The typedName atom name becomes its residue's name: erase back to the
    // last "/" and the "/" itself.
    const size_t slash = typedName.rfind('/');
    const size_t n = slash == std::string::npos ? typedName.size() : typedName.size() - slash - 1;
    wredll((std::string(n, '\b') + "\b ").c_str());
  } else if (complement && re) {
    typeIntoLine(rest(re));
  }
  typedName.clear();
  if (!re) return 0;
  flipLabelBit(re->dsw, DS_RES_LABEL);
  const int background = sh->ext->backgroundIndex;
  if (re->resLabelColor == 0 || re->resLabelColor == background) {
    const int grey = background == 1 ? vkfnkr("darkgrey") : -1;
    re->resLabelColor = static_cast<unsigned char>(grey >= 0 ? grey : sh->ext->labelFonts[GF_RESIDUE_FONT].color);
  }
  re->labelAtom = a;
  keepResidueInGraph(re, (re->dsw[0] & DS_RES_LABEL) != 0);
  compileLists(0xf7fff, 0);
  return 1;
}

}  // namespace

int vkRightClick(int kind, int complement, int) {
  if (!sh || !sh->ext) return 0;
  S_AT* a = sh->ext->pickedAtom;
  switch (kind) {
    case 2: return toggleAtomLabel(a, complement);
    case 3: return toggleResidueLabel(a, complement);
    case 13: return connectToggle(a, a ? nullptr : sh->ext->pickedGrob, complement);
    default: return 0;
  }
}

void selectInGlWindow(int keep) {
  if (!sh) return;
  const uint32_t bit = slotBit(kToggleGraphSlot);
  bool any = false;
  for (S_OB* ob = sh->firstObject; ob && !any; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a && !any; a = a->next) any = a->selMask & bit;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (any) {
        a->selMask &= ~bit;
        continue;
      }
      const bool shown = (a->dsw[0] & kToggleAtomReps) || (a->re && (a->re->dsw[0] & kToggleResidueReps));
      if (shown)
        a->selMask |= bit;
      else if (!keep)
        a->selMask &= ~bit;
    }
  sh->slotLevel[kToggleGraphSlot] = LEVEL_ATOM;  // the atoms were set one by one
  a_ascend(kToggleGraphSlot);
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
    S_VAGROB& g = sh->vagrob[i];
    g.flags = (g.display[0] & 0x821) ? g.flags | VA_SELECTED : g.flags & ~static_cast<unsigned>(VA_SELECTED);
  }
}
