// Least forms of what the display state calls in neighbouring display
// families until they land: the label setters and colourers, the skin
// deletion and what else is shown besides atoms (box, maps, graphics
// objects, graphic strings). Each group names the family that replaces it.
#ifndef VKB_GRAPHICS_DSSTATE_SERVICES_H
#define VKB_GRAPHICS_DSSTATE_SERVICES_H

struct S_VAIIAY;

// Residue display mask of the last representation options (0x40000, the
// word base: the ribbon setters and colourers work on the bases only).
extern int gbmsrety;

// ---- graphic strings: their count, shown bit and colour (over the string table)
int nofStrings();
void showString(int index, bool shown);  // index from 0; word 0 and word gfPlane
void colorString(int index, int colour);

// ---- surfaces
void dtSkin();

// ---- graphics objects and maps: something of them is shown
bool screenHasOtherItems();

#endif
