// Graphics settings and window layout kept in a slide: the members of
// VekView are declared in graphics/slides/slide.h; this header holds what their
// callers and tests use besides.
#ifndef VKB_GRAPHICS_SLIDES_SLIDESETTINGS_H
#define VKB_GRAPHICS_SLIDES_SLIDESETTINGS_H

// The apply mode a slide's layout is handed to the GUI with: bit 0 keeps
// the layout (mask without 0x100000), bit 1 the active windows (without
// 0x200000).
unsigned int guiLayoutApplyMode(unsigned int mask);

#endif
