// Least form of what the display of graphics objects, the scene capture
// and the ambient occlusion need of the graphics-object lists until they
// land: recompiling an object's lists.
#ifndef VKB_GRAPHICS_DSGROB_SERVICES_H
#define VKB_GRAPHICS_DSGROB_SERVICES_H

struct S_VAGROB;

// Rebuilds the display lists of a graphics object. Weak, and empty here:
// graphics objects have no lists yet, the frame draws none of them.
void compileGrob(S_VAGROB* grob);

#endif
