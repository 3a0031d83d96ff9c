// Least forms of the ligand predicates used by picking
// and the mouse actions.
#include "graphics/render/graphics_services.h"

#include "engine/objects/model/rigidmove.h"

bool isLigandToolSelected() { return false; }

double* connectRefPoints() { return moveRefPoints(); }
