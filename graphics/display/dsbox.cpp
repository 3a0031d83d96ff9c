// The box and the alignment cursor of the display command: the box is the
// shell's two corners drawn by the frame's box pass, the cursor a residue
// mark drawn with the residue labels and the cursor string beside the
// alignment text.
#include "graphics/display/dsbox.h"

#include <algorithm>

#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/objloops.h"   // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/strings.h"  // GF_CURSOR_STRING
#include "graphics/render/dscommand_services.h"  // yGoodPosOfAliStr

namespace dsbox {

const int kCursorStringColour = 5, kFixedFont = 16;

// The first residue in the slot, in object, molecule and residue order.
S_RE* firstResidueIn(int slot) {
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->selMask & b) return re;
  return nullptr;
}

S_RE* firstResidueOfCurrent() {
  const uint32_t b = slotBit(0);
  for (S_ML* ml = sh->cuob ? sh->cuob->firstMol : nullptr; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->selMask & b) return re;
  return nullptr;
}

}  // namespace dsbox

int vkDsBox(int colour) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  double c[6] = {0, 0, 0, 10, 10, 10};
  // Up to six numbers: the first corner's coordinates, then the second's.
  if (S_CMWD* w = gecmar(WD_RARRAYCONST)) {
    const auto* a = static_cast<const S_VADBAY*>(w->value);
    const int n = a && a->pt ? std::min(a->size, 6) : 0;
    for (int i = 0; i < n; i++) c[i] = a->pt[i];
  }
  for (int i = 0; i < 6; i++) g->gbox[i] = c[i];
  // A fixed box differs only in its default colour here; the solid word is
  // taken so that it is not read as something else.
  const bool fixed = gecmop(cm_fix) != 0;
  gecmop(cm_solid);
  if (colour < 0)
    if (S_CMWD* w = gecmar(WD_UNKNOWN)) colour = vkfnkr(static_cast<const char*>(w->value));
  if (colour < 0) colour = vkfnkr(fixed ? "lightgreen" : "magenta");
  if (colour >= 0) g->gboxColor = colour;
  g->boxOn = 1;
  // The box of the graphics objects being edited gives way to this one.
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    for (int p = 0; p < DS_WORDS; p++)
      if (p == 0 || (g->gfPlanesOn & (1u << p))) sh->vagrob[i].display[p] &= ~static_cast<unsigned>(GROB_EDITED);
  vkRedraw(1);
  if (settingOn("l_bug")) wrou(" %f %f %f %f %f %f\n", c[0], c[1], c[2], c[3], c[4], c[5]);
  return 1;
}

int vkDsCursor(int colour) {
  if (!sh->firstObject) {
    vknoob();
    return 0;
  }
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (colour < 0) colour = vkfnkr("red");
  g->cursorColor = static_cast<unsigned char>(colour < 0 ? 0 : colour);
  g->cursorOn = 1;
  S_STLA& s = g->strings[GF_CURSOR_STRING];
  if (gecmop(cm_alignment)) {
    s.dsw[0] |= 1;
    s.dsw[g->gfPlane & 7] |= 1;
  }
  s.x = -0.9f;
  s.y = static_cast<float>(yGoodPosOfAliStr());
  s.z = -0.99f;
  s.kr = dsbox::kCursorStringColour;
  s.font = s.altFont = dsbox::kFixedFont;
  if (const char* text = gecmst(nullptr))
    if (*text) g->cursorChar = *text;
  const int slot = gecmsl(-1);
  if (slot >= 0) {
    g->cursorResidue = dsbox::firstResidueIn(slot);
  } else if (g->cursorResidue) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [116] display cursor at your tethered model and use arrows\n (e.g. display cursor a_/12 "
             "alignment)\n");
  } else {
    g->cursorResidue = dsbox::firstResidueOfCurrent();
  }
  if (sh->graphicsActive) compileLists(DS_LABEL, 0);
  return 1;
}
