// The build command's rows that grow existing objects atom by atom: build
// atom (bdAtom, also the rename atom form), build pseudo and build
// hydrogen, with the build syntax text and the generic MMFF type of an
// atom name.
#ifndef VKB_ENGINE_OBJECTS_BUILD_BUILDCMD_H
#define VKB_ENGINE_OBJECTS_BUILD_BUILDCMD_H

#include "engine/objects/model/objtree.h"

// The build command's syntax text.
const char* buildSyntax();

// The rows of build handled here: *handled is set when the command's
// words name one (no words, help, atom, pseudo, hydrogen without chemical),
// and the result is the row's. Other rows leave the words alone.
int vkBuildAtomRows(bool* handled);

// One atom of a Cartesian object: bond type 0 renames every atom selected
// in slot to a unique name of element (one or two letters) with the code
// of its generic MMFF type and the element colours; bond type n > 0 adds a
// new atom of the element bonded with type n to the one selected atom
// (deleting and rebuilding its hydrogens unless flags has KF_simple;
// KF_select selects the new atom in as_out too). KF_graphic redraws,
// KF_print (with l_info) reports the added atom. 1, or 0 after the
// message.
int bdAtom(int slot, const char* element, int bondType, unsigned long long flags);

// Generic MMFF type of an atom name by its first characters: "Br" 13,
// "Cl" 12, b or n 8, c 1, f 11, h 5, i 14, o 6, p 25, s 15; else 0.
int fnMMFFty_generic(const S_AT* atom);

#endif
