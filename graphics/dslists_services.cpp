// Least forms of what the list compiler calls in other families; each group
// goes when the family named in its heading lands.
#include "graphics/dslists_services.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/forcefield/colortable.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "graphics/dslists.h"

// ---- later drawers: hydrogen bonds draw nothing yet
void drawHbonds(void*, long long) {}
