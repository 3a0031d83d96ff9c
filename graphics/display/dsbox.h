// The box and the alignment cursor of the display command.
#ifndef VKB_GRAPHICS_DISPLAY_DSBOX_H
#define VKB_GRAPHICS_DISPLAY_DSBOX_H

// display box [{x1 y1 z1 x2 y2 z2}] [fix] [solid] [colour]: the shell's box
// from the real array (the origin to (10, 10, 10) by default) in the
// colour given (negative: the colour word of the command, else lightgreen
// for a fixed box and magenta for a free one), shown; the boxes of the
// graphics objects being edited give way to it. 1.
int vkDsBox(int colour);
// display cursor [s_char] [as_] [alignment]: the alignment cursor in the
// colour (negative: red) at the first residue of the selection, or of the
// current object; 1, or 0 without objects.
int vkDsCursor(int colour);

#endif
