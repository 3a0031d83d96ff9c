// What the list command calls in other subsystems: the graphic strings'
// listing, the molecule and residue listings, and the font listing of the
// display.
#ifndef VKB_ENGINE_SHELL_VARS_LIST_SERVICES_H
#define VKB_ENGINE_SHELL_VARS_LIST_SERVICES_H

// The graphic strings under their header, each numbered from 1 with its
// text in double quotes; 1.
int lsStringLabel();
// The font listing of the display (graphics/display/fontreg.cpp; a weak stand-in
// answers [2796], 0, in programs without the graphics library).
int listFonts(unsigned long long options);
// Every molecule and every residue of the shell under its header, in the
// show command's lines: 1, or 0 when a line fails.
int lsMolecules();
int lsResidues();
#endif
