// The representation colour of the frame's quick-preview points.
#ifndef VKB_GRAPHICS_RENDER_FRAME_SERVICES_H
#define VKB_GRAPHICS_RENDER_FRAME_SERVICES_H

struct S_AT_;

// The palette index of the atom's quick-preview point; previous is the
// last point's index. The first shown representation decides: CPK, ball,
// the residue's nucleic bases, stick, the residue's ribbon, skin; with
// none of them the previous colour stays.
int gfQuickPointColor(const S_AT_* atom, int previous);

#endif
