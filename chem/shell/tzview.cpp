// Tether-view links between molecules, kept as the linked molecules'
// selection names in the owning molecule's extra record.
#include "chem/shell/tzview.h"

#include "chem/shell/mlextra.h"
#include "engine/objects/build/objnames.h"  // mlst
#include "engine/objects/model/objtree.h"

namespace tzview {

// The tether-view mark of the owning object (the bit set property
// "tetherview" sets).
const uint32_t kTetherViewObject = 0x4000000u;

}  // namespace tzview

bool tzview_molIsLinked(const S_ML* molecule, const S_ML* other) {
  if (!molecule || !other || !molecule->mlExtra) return false;
  return molecule->mlExtra->tzview.find(KivString(mlst(other))) >= 0;
}

int tzview_addLinked(S_ML* molecule, S_ML* other) {
  if (!molecule || !other) return 0;
  S_MLEXTRA* extra = mlextra(molecule);
  if (!extra) return 0;
  KivString name(mlst(other));
  if (extra->tzview.find(name) >= 0) return 1;
  extra->tzview.append(name);
  if (molecule->ob) molecule->ob->flags |= tzview::kTetherViewObject;
  return 1;
}

void tzview_deleteLinked(S_ML* molecule, const S_ML* other) {
  if (!molecule || !other || !molecule->mlExtra) return;
  molecule->mlExtra->tzview.removeAllOf(KivString(mlst(other)));
}
