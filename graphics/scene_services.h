// Least forms of what the scene and the raster fonts call in parts not
// built yet: the shadowed frame, the sketch accents, and the repetition of
// a font in the secondary (site) windows.
#ifndef VKB_GRAPHICS_SCENE_SERVICES_H
#define VKB_GRAPHICS_SCENE_SERVICES_H

struct S_FONT;

// The frame with cast shadows; for now the plain frame.
void vkRenderShadowed(unsigned long long flags, int mode);
// The sketch accents over a finished frame; for now nothing is added.
void vkRenderAccent(int mode);
// Builds the font in every site window; none exist yet, so true.
bool secondaryFont(S_FONT* font, int slot);

#endif
