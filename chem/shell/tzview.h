// Tether-view links: each molecule may keep the selection names of the
// molecules linked to it (the add command's molecule form makes them).
#ifndef VKB_CHEM_SHELL_TZVIEW_H
#define VKB_CHEM_SHELL_TZVIEW_H

struct S_ML_;

// The molecule's list exists and holds other's selection name.
bool tzview_molIsLinked(const S_ML_* molecule, const S_ML_* other);
// Appends other's selection name unless it is there and marks the
// molecule's object (flag 0x4000000). 1, or 0 when the list cannot be
// made.
int tzview_addLinked(S_ML_* molecule, S_ML_* other);
// Removes other's name, keeping the order of the rest; the object's mark
// stays.
void tzview_deleteLinked(S_ML_* molecule, const S_ML_* other);

#endif
