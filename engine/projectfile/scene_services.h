// What the scene writers need of the display (graphics/), in weak least
// forms for programs without it: the drawing view's size, the plane
// summaries and the scene captured as a graphics object.
#ifndef VKB_ENGINE_PROJECTFILE_SCENE_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_SCENE_SERVICES_H

struct S_VAGROB;

// The drawing view in pixels (graphics/render/setview.cpp); 0 without a window.
int viewWidth();
int viewHeight();
// Word 0 of every node recomputed from the planes that are on
// (graphics/render/planes.cpp); nothing without the display.
void udsegm();
// The shown scene as a graphics object (graphics/grob/grobimage.cpp); without
// the display "[627] display something first" and null.
S_VAGROB* vkMkGrobImage(const char* name);

#endif
