// What the texture command needs of the graphics-object services not built
// yet: the shared texture directory. The least form goes when its owner
// lands.
#ifndef VKB_GRAPHICS_TEXTURECMD_SERVICES_H
#define VKB_GRAPHICS_TEXTURECMD_SERVICES_H

#include "base/kivstring.h"

// The directory "textures" under the program's home directory, as a
// standardized directory path (ending in "/").
KivString vkTexturesDir();

#endif
