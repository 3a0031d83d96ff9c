// The display and undisplay commands and the representation options they
// share with the colour command.
#ifndef VKB_GRAPHICS_DISPLAY_DSCOMMAND_H
#define VKB_GRAPHICS_DISPLAY_DSCOMMAND_H

// The display command; 1, or 0 after a message.
int vkDisplay();
// The undisplay command; 1, or 0 after a message.
int vkUndisplay();
// Reads the representation words, level words and atom selection of the
// current command for verb (cm_display, cm_undisplay or cm_color) into the
// two masks (0: no word given), the slot, the variable-selection slot (-1:
// none) and the option word. 1, or 0 after "too many a_selections".
int vkDsOptions(int* msty, int* msrety, int* slot, int* varSlot, unsigned long long* options, int verb);
// Display off (off-screen rendering); 1 or 0.
int vkDsOff();
// Hides the alignment cursor, rebuilds the label lists and redraws (the
// molecule deletion calls it).
void undsGcursor();
// Closes the graphics when it is open: everything undisplayed, the
// textures, window and context gone, a fresh graphics record. Hosted
// graphics keep the host's window and context and show the empty scene.
void closeGL();

#endif
