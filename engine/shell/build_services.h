// Least form of what the rename command needs of model building: the
// element change of selected atoms (the renaming half of bdAtom) and the
// generic MMFF type of an atom name. Replaced when the build command lands.
#ifndef VKB_ENGINE_SHELL_BUILD_SERVICES_H
#define VKB_ENGINE_SHELL_BUILD_SERVICES_H

struct S_AT_;

// Bond type 0: every atom selected in slot becomes an atom of element
// (one or two letters; "N" is read "n", "CL" "Cl"): a name unique in its
// residue made from the element, the atom code of the name's generic MMFF
// type when that differs from the code's own, and the element colours.
// The atoms must lie in Cartesian objects. flags: KF_graphic redraws the
// display. Adding atoms (bond type above 0) answers not supported.
// 1, or 0 after the message, with no atom changed.
int bdAtom(int slot, const char* element, int bondType, unsigned long long flags);

// Generic MMFF type of an atom name by its first characters: "Br" 13,
// "Cl" 12, b or n 8, c 1, f 11, h 5, i 14, o 6, p 25, s 15; else 0.
int fnMMFFty_generic(const S_AT_* atom);

#endif
