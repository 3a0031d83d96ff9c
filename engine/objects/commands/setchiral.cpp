// The set chiral form: chirality flags of atoms forced to a value, or
// assigned from the geometry of tetrahedral centres of VEK-objects; the
// marks of the chemicals of a table column set or cleared.
#include <cstdint>

#include "chem/shell/chemhandles.h"  // chemical_set_chiral
#include "engine/objects/commands/setvalues.h"
#include "engine/objects/model/objgeom.h"  // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"

namespace setchiral {

const uint32_t kChiralBits = 0x3u;
const uint32_t kAssignedBit = 0x40u;  // cleared when a value is forced
const int kMethylCode = 111;

int forced(int slot, int v) {
  int n = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot), n++)
    a->stereo = (a->stereo & ~(kChiralBits | kAssignedBit)) | static_cast<uint32_t>(v);
  return n;
}

// The four real neighbours of a candidate centre in bond-list order; false
// unless there are exactly four with at most one hydrogen and at most one
// methyl carbon.
bool centreNeighbours(const S_AT* a, const S_AT* out[4]) {
  int n = 0, hydrogens = 0, methyls = 0;
  for (S_AT** p = a->nb; p && *p; p++) {
    if (isVirtual(*p)) continue;
    if (n == 4) return false;
    out[n++] = *p;
    if ((*p)->name[0] == 'h') hydrogens++;
    if (atomCode(*p) == kMethylCode) methyls++;
  }
  return n == 4 && hydrogens <= 1 && methyls <= 1;
}

// 1 when a flag was assigned.
int fromGeometry(S_AT* a) {
  const S_AT* nb[4];
  if (isVirtual(a) || !centreNeighbours(a, nb)) return 0;
  double bond = 0, angle = 0, tc = 0, td = 0;
  cotoad(nb[0], nb[1], a, nb[2], &bond, &angle, &tc);
  cotoad(nb[0], nb[1], a, nb[3], &bond, &angle, &td);
  if (tc * td >= 0) {
    if (settingOn("l_warn")) wrwarn(" non-tetrahedral chiral center %s, chirality not assigned\n", a->name);
    return 0;
  }
  a->stereo = (a->stereo & ~kChiralBits) | (tc > 0 ? 1u : 2u);
  return 1;
}

int assigned(int slot) {
  int n = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    const S_OB* ob = a->re && a->re->ml ? a->re->ml->ob : nullptr;
    if (ob && ob->type == 0) n += fromGeometry(a);
  }
  return n;
}

// The chemical column of a table (or a chemical array): marks from the
// coordinates, or cleared with off, of every row or of the rows index=
// lists. 0 after the message when the argument holds no chemicals.
int chemicals(int* count) {
  S_CMWD* rows = geopar(cm_index, WD_IARRAYCONST);
  if (!rows) rows = geopar(cm_index, WD_IARRAY);
  const bool clear = gecmop(cm_off) != 0;
  S_VAPTAY* column = static_cast<S_VAPTAY*>(gecmptayColumn(PT_MOL));
  if (!column) {
    const S_CMWD* w = gecmar(-1);
    const S_VAANY* v = w ? static_cast<const S_VAANY*>(w->value) : nullptr;
    return wrer("%s holds no chemicals. Use: set chiral T_table [index=I_rows] [off]", v ? v->name : "");
  }
  return chemical_set_chiral(column, clear, rows ? static_cast<const S_VAIIAY*>(rows->value) : nullptr, count);
}

}  // namespace setchiral

int vkSetChiral() {
  static const char kSyntax[] =
      " Syntax:\n set chiral as_ 0|1|2|3 # force it\n set chiral as_         # auto assign\n";
  if (n_cmar(-1) == 0) return wrer("%s", kSyntax);
  int n = 0;
  if (fncmar(WD_TABLECONST, 0) || fncmar(WD_TABLE, 0) || fncmar(WD_PARRAYCONST, 0)) {
    if (!setchiral::chemicals(&n)) return 0;
  } else if (S_CMWD* w = gecmar(WD_INTCONST)) {
    const long v = w->code;
    if (v < 0 || v > 3) return wrer("chiral flag value %ld out of range 0 to 3", v);
    n = setchiral::forced(gecmsl(0), static_cast<int>(v));
  } else {
    n = setchiral::assigned(gecmsl(0));
  }
  if (n && settingOn("l_info")) wrou(" Info> %d chiral flags re-set\n", n);
  return 1;
}
