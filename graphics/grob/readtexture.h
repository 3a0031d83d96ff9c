// The read texture command: an image file installed, bytes unchanged, as a
// named texture of the shared textures directory.
#ifndef VKB_GRAPHICS_GROB_READTEXTURE_H
#define VKB_GRAPHICS_GROB_READTEXTURE_H

// Installs the PNG or JPEG file (null: the command's next string argument)
// as textures/<name>.png or .jpg, the extension chosen by content; name
// (null: the name option, else the file's base name) is lowered and must be
// 1 to 64 of [a-z0-9_-], and none of the standard names. The other format's
// file of the name is removed. 1 on success, 0 after a reported error.
int rdTexture(const char* file, const char* name);

#endif
