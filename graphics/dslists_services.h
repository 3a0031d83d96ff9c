// What the list compiler calls in families not built here yet: each has a
// least form in graphics/dslists_services.cpp that goes when its owner
// lands.
#ifndef VKB_GRAPHICS_DSLISTS_SERVICES_H
#define VKB_GRAPHICS_DSLISTS_SERVICES_H

#include "graphics/decor.h"       // gf_3darrow
#include "graphics/hbondlists.h"  // drawHbonds: lists 10092 and 10093

struct S_AT_;
struct S_RE_;

// ---- pair distances: lists 79, 80 and 81
void pairdist_gl_render_wire();
void pairdist_gl_render_labels();
void pairdist_gl_render_ball_labels();

#endif
