// Snapshots of the display into slides (VekView::saveSnapshot and the
// layout-only captures, declared with the slide in graphics/slides/slide.h;
// slide_create_snapshot), and the atom colour block that slides keep.
#ifndef VKB_GRAPHICS_SLIDES_SNAPSHOT_H
#define VKB_GRAPHICS_SLIDES_SNAPSHOT_H

struct S_AT_;

// The eleven colour bytes of an atom that a slide keeps, in record order:
// wire, stick, CPK, ball, surface, skin, atom label, variable label, base,
// site, angle label.
enum { GF_ATOM_COLOR_BYTES = 11 };
void gfAtomColorBytes(const S_AT_* atom, unsigned char* out);

#endif
