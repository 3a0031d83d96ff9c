// Least forms of the services of later subsystems that the selection
// language calls: the selected-display test, the class letter of a torsion
// type and the model-view matrix of the display.
#include "engine/objects/model/selection_services.h"

#include <cstdio>
#include <cstring>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"


bool isDisplaySelected(const S_OB*) { return false; }

char torsionClass(int tNum) {
  if (!sh->toty || tNum < 0 || tNum >= FF_TOTY_START) return '-';
  const S_TOTY& t = sh->toty[tNum];
  // The force field keeps the type's class in its reference character.
  return t.defined && t.reference ? t.reference : '-';
}

bool currentModelView(double*) { return false; }
