// What picking and the mouse actions need of chemistry in the shell, the
// display commands and the cursor layer until their owners
// are built. Each is the least form that
// keeps the pointer paths meaningful.
#ifndef VKB_GRAPHICS_RENDER_GRAPHICS_SERVICES_H
#define VKB_GRAPHICS_RENDER_GRAPHICS_SERVICES_H

// The ligand tool of the display commands is never selected: false.
bool isLigandToolSelected();

// The working copy of the three reference points that the connected moves
// carry along (engine/objects/model/rigidmove.h: moveRefPoints).
double* connectRefPoints();

#endif
