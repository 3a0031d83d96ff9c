// What the frame needs of representations that are not built yet.
#ifndef VKB_GRAPHICS_FRAME_SERVICES_H
#define VKB_GRAPHICS_FRAME_SERVICES_H

struct S_AT_;

// The palette index of the atom's quick-preview point; previous is the
// last point's index. Until atoms carry representation colours: the
// colour of the atom's element.
int gfQuickPointColor(const S_AT_* atom, int previous);

#endif
