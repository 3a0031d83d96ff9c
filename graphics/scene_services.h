// Least form of what the raster fonts call in a family not built yet: the
// repetition of a font in the secondary (site) windows.
#ifndef VKB_GRAPHICS_SCENE_SERVICES_H
#define VKB_GRAPHICS_SCENE_SERVICES_H

struct S_FONT;

// Builds the font in every site window; none exist yet, so true.
bool secondaryFont(S_FONT* font, int slot);

#endif
