// Least forms of the ligand predicates and the ligand undo used by picking
// and the mouse actions.
#include "graphics/graphics_services.h"

#include "engine/objects/rigidmove.h"

bool isLigandToolSelected() { return false; }
bool isLigandConnected() { return false; }
int undoLigandPush() { return 1; }
int updateAutoObjects() { return 1; }

double* connectRefPoints() { return moveRefPoints(); }
