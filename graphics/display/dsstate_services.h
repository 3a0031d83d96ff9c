// Least forms of what the display state calls in neighbouring display
// families until they land: the residue display mask of the last
// representation options and the graphic strings' count, shown bit and
// colour.
#ifndef VKB_GRAPHICS_DISPLAY_DSSTATE_SERVICES_H
#define VKB_GRAPHICS_DISPLAY_DSSTATE_SERVICES_H

struct S_VAIIAY;

// Residue display mask of the last representation options (0x40000, the
// word base: the ribbon setters and colourers work on the bases only).
extern int gbmsrety;

// ---- graphic strings: their count, shown bit and colour (over the string table)
int nofStrings();
void showString(int index, bool shown);  // index from 0; word 0 and word gfPlane
void colorString(int index, int colour);

#endif
