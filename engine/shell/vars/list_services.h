// What the list command calls in other subsystems: the molecule and
// residue listings, and least forms of what is not built yet: graphic
// string labels and fonts and binary project contents.
#ifndef VKB_ENGINE_SHELL_VARS_LIST_SERVICES_H
#define VKB_ENGINE_SHELL_VARS_LIST_SERVICES_H

// No graphic string labels exist yet: nothing to list; 1.
int lsStringLabels();
// The font listing of the display (graphics/display/fontreg.cpp; a weak stand-in
// answers [2796], 0, in programs without the graphics library).
int listFonts(unsigned long long options);
// Every molecule and every residue of the shell under its header, in the
// show command's lines: 1, or 0 when a line fails.
int lsMolecules();
int lsResidues();
#endif
