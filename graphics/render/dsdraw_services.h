// Least forms of the display commands' drawers not built yet; each goes
// when the display box command lands.
#ifndef VKB_GRAPHICS_RENDER_DSDRAW_SERVICES_H
#define VKB_GRAPHICS_RENDER_DSDRAW_SERVICES_H

// The graphics box becomes the bounding box of the graphics objects whose
// box flag (GROB_EDITED of display word 0: selected for editing) is set,
// shown in "magenta"; with none it is empty (corners at plus and minus the
// largest float, swapped).
void rebuildGrobBox();

#endif
