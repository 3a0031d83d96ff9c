// Least forms of what the list command calls in subsystems not built yet:
// graphic string labels and fonts, the molecule and residue show lines,
// binary project contents, the chemical database and the sequence
// databases.
#ifndef VKB_ENGINE_SHELL_LIST_SERVICES_H
#define VKB_ENGINE_SHELL_LIST_SERVICES_H

// No graphic string labels exist yet: nothing to list; 1.
int lsStringLabels();
// The font listing of the display (graphics/fontreg.cpp; a weak stand-in
// answers [2796], 0, in programs without the graphics library).
int listFonts(unsigned long long options);
// The molecule and residue listings with their show lines: [2796], 0.
int lsMolecules();
int lsResidues();
// The chemical database listing: [2796], 0.
int vkListDravex();
// The sequence databases found (0 and 1: the two kinds); none are known
// yet: nothing to list; 1.
int lsDatabase(int kind);

#endif
