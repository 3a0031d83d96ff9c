// The rename command and set name: new names for variables, macros,
// vocabulary words, tables with their columns, molecular objects,
// molecules, residues, atoms and internal-coordinate variables; the
// renaming of linked sequences after their structure's resolution and of
// sequences after their synthesis steps; names of the items of a parray.
#ifndef VKB_ENGINE_SHELL_INTERP_RENAMECMD_H
#define VKB_ENGINE_SHELL_INTERP_RENAMECMD_H

// The rename verb. 1, or 0 after a reported error.
int vkRename();
// With bit 0x1000 in flags, every sequence linked to a molecule gets the
// two-character suffix of its object's resolution ("21" for 2.1 A, "No"
// outside 0.1 .. 9.9 A) unless it already ends in it; otherwise nothing.
// Returns 1.
int renameSequence(unsigned long long flags);
// The set name command. 1, or 0 after a reported error.
int vkSetName();

// Steps to spell the letters of text when T, G, C and A are offered over
// and over in that order; letters of other kinds take no step.
int synthesisSteps(const char* text);

// The atom-selection and variable-selection sources of vkRename
// (renamenodes.cpp): the name is the target text; flags are the keyword
// flags of the command (KF_unique, KF_auto, KF_full, KF_only).
int renameSelectedNodes(int slot, const char* name, unsigned long long flags);
int renameSelectedVariable(int vslot, const char* name);

#endif
