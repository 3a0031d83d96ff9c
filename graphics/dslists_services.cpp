// Least forms of what the list compiler calls in other families; each group
// goes when the family named in its heading lands.
#include "graphics/dslists_services.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/forcefield/colortable.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "graphics/dslists.h"

// ---- later drawers: pair distances draw nothing yet
void pairdist_gl_render_wire() {}
void pairdist_gl_render_labels() {}
void pairdist_gl_render_ball_labels() {}
