// Least forms of the ligand predicates and the table write-back used by picking
// and the mouse actions.
#include "graphics/render/graphics_services.h"

#include "engine/objects/model/rigidmove.h"

bool isLigandToolSelected() { return false; }
int updateAutoObjects() { return 1; }

double* connectRefPoints() { return moveRefPoints(); }
