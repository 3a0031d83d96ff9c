// Least form of what the colouring of graphics objects by a map needs of
// the display of graphics objects until that family lands.
#ifndef VKB_GRAPHICS_DSMAP_SERVICES_H
#define VKB_GRAPHICS_DSMAP_SERVICES_H

struct S_VAGROB;

// Shows the object's parts with colour (a palette index, or -1) and
// compiles it. The least form leaves out colours, display words and lists
// alike: it changes nothing and answers 1.
int dsGrob(S_VAGROB* grob, int colour);

#endif
