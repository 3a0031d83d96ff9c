// select chemical over the rows of a chemical array (all, or those of
// index=): the symmetry mode marks each row's largest symmetric fragment,
// off without a query removes the marks, inverse flips the atom marks.
#include "chem/shell/chemselect.h"

#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/objsymmetry.h"  // countSymmerticalFragments
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL

namespace chemselect_cpp {

const char* const kSyntax =
    "Syntax:\nselect chemical <chemarray> [s_smarts|chemical|off] [all|rotate] [append] [color=s_color]";

// The rows that take part: index= as one number or an array (from 1), else
// all; rows outside the array or without a chemical are left out.
std::vector<ChemicalData*> rowChemicals(const S_VAPTAY* a) {
  std::vector<int> rows;
  S_CMWD* w = geopar(cm_index, WD_INTCONST);
  if (w) {
    rows.push_back(int(w->code));
  } else {
    w = geopar(cm_index, WD_IARRAY);
    if (!w) w = geopar(cm_index, WD_IARRAYCONST);
    if (w && w->value) {
      const S_VAIIAY* ii = static_cast<const S_VAIIAY*>(w->value);
      for (int k = 0; k < ii->size; k++) rows.push_back(ii->pt[k]);
    } else {
      for (int r = 1; r <= a->size; r++) rows.push_back(r);
    }
  }
  std::vector<ChemicalData*> out;
  for (int r : rows)
    if (r >= 1 && r <= a->size && a->pt && a->pt[r - 1]) out.push_back(static_cast<ChemicalData*>(a->pt[r - 1]));
  return out;
}

void clearAtomMarks(ChemicalData* c, uint32_t bits) {
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~bits;
}

void clearBondMarks(ChemicalData* c, uint32_t bits) {
  for (int b = 0; b < c->nBonds(); b++) c->bond(b).flags &= ~bits;
}

}  // namespace chemselect_cpp

int vkSelectChemical() {
  using namespace chemselect_cpp;
  const S_VAPTAY* array = gecmptay(PT_MOL);
  if (!array) return wrer("%s", kSyntax);
  const std::vector<ChemicalData*> rows = rowChemicals(array);
  const bool append = gecmop(cm_append) != 0;
  const bool off = gecmop(cm_off) != 0;
  const bool symmetry = gecmop(cm_symmetry) != 0;
  const int multiplicity = symmetry ? gecmii(-1) : -1;
  const bool inverse = gecmop(cm_inverse) != 0;
  // The pattern, filter and colour modes have no handler yet.
  const bool query = fncmar(WD_STRCONST, 0) || fncmar(WD_STRING, 0) || fncmar(WD_PARRAY, 0) ||
                     fncmar(WD_PARRAYCONST, 0);
  if (query || fncmop(cm_color) || fncmop(cm_filter) || fncmop(cm_align))
    return notSupported();
  if (symmetry)
    for (ChemicalData* c : rows) {
      if (!append && !off) clearAtomMarks(c, AT_MARKED);
      countSymmerticalFragments(c, AT_MARKED, multiplicity);
    }
  if (off) {
    for (ChemicalData* c : rows) {
      clearAtomMarks(c, AT_MARKED | AT_AVAILABLE);
      clearBondMarks(c, BO_MARKED | 0x20u);
    }
    return 1;
  }
  if (inverse)
    for (ChemicalData* c : rows)
      for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags ^= AT_MARKED;
  return 1;
}
