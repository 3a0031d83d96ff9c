// Least forms of the slide-show bookkeeping that the slide commands and
// slide references call, replaced when the owner lands.
#ifndef VKB_GRAPHICS_SLIDECMD_SERVICES_H
#define VKB_GRAPHICS_SLIDECMD_SERVICES_H

#include "base/gvector.h"

struct S_VKSHELL_;
class VekView;

// The non-empty slides of every slide parray of the shell (layout sets
// too) in store and item order, appended to out when given; their count.
int listVekSlides_h(S_VKSHELL_* shell, GVector<VekView*>* out);

#endif
