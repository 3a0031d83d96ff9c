// What the list compiler calls in families not built here yet: each has a
// least form in graphics/dslists_services.cpp that goes when its owner
// lands.
#ifndef VKB_GRAPHICS_DSLISTS_SERVICES_H
#define VKB_GRAPHICS_DSLISTS_SERVICES_H

#include "graphics/decor.h"  // gf_3darrow

struct S_AT_;
struct S_RE_;

// ---- hydrogen bonds: lists 10092 and 10093
void drawHbonds(void* object, long long options);

#endif
