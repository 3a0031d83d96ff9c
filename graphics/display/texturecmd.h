// The set texture command: new texture images for the materials of a
// graphics object, from an image array or from a file of the shared
// texture directory.
#ifndef VKB_GRAPHICS_DISPLAY_TEXTURECMD_H
#define VKB_GRAPHICS_DISPLAY_TEXTURECMD_H

// set texture <grob> <imageArray>|<s_textureName>: 1, or 0 after an error
// message. Declared for the set command in engine/shell/interp/interp_pending.h
// too.
int vkSetGrobTextures();

#endif
