// What the scriptable object needs of the display: the background colour
// setter (graphics/display/dscolor.h).
#ifndef VKB_PLUGIN_SCRIPTABLE_SERVICES_H
#define VKB_PLUGIN_SCRIPTABLE_SERVICES_H

#include "graphics/display/dscolor.h"  // vkSetBackgroundColor

#endif
