// The shown scene as a graphics object: every point, line and polygon that
// OpenGL draws, captured in feedback mode with unlit colours and taken back
// to model coordinates (the make command's grob image, the POV-Ray writer).
#ifndef VKB_GRAPHICS_GROB_GROBIMAGE_H
#define VKB_GRAPHICS_GROB_GROBIMAGE_H

struct S_VAGROB;

// Makes the graphics-object variable name (null: a new "g_visible..." name)
// from the scene; the current command's word heavy keeps colour codes on
// the lines instead of colours on the points. The record, left
// undisplayed, or null after the failure was reported.
S_VAGROB* vkMkGrobImage(const char* name);

#endif
