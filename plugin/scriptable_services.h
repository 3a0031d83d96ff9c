// What the scriptable object needs of the display: the background colour
// setter (graphics/dscolor.h). The view groups' least forms are in
// scriptable_services.cpp.
#ifndef VKB_PLUGIN_SCRIPTABLE_SERVICES_H
#define VKB_PLUGIN_SCRIPTABLE_SERVICES_H

#include "graphics/dscolor.h"  // vkSetBackgroundColor

#endif
