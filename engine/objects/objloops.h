// Loops over the selected nodes of the object tree, flat lists of
// selected atoms and residues, and the checks commands make first: no
// object, not a true internal-coordinate object, libraries missing.
#ifndef VKB_ENGINE_OBJECTS_OBJLOOPS_H
#define VKB_ENGINE_OBJECTS_OBJLOOPS_H

#include "engine/objects/objtree.h"

// Calls f for every node of the level selected in the slot: the slot's
// explicit list when it has one of that level, else the marked nodes in
// tree order. 1 when the walk ended or was interrupted (the interrupt flag
// is cleared), 0 when f returned false.
int thruObjects(int slot, bool (*f)(S_OB*, void*), void* context);
int thruMolecules(int slot, bool (*f)(S_ML*, void*), void* context);
int thruResidues(int slot, bool (*f)(S_RE*, void*), void* context);
int thruAtoms(int slot, bool (*f)(S_AT*, void*), void* context);

// The non-virtual atoms of ml, else of ob, else of all objects, whose masks
// share a bit with mask (tested at every level): at most min(n, most)
// (n <= 0: counted first; none gives null). Scratch space, or a zeroed heap
// block of the caller's with the new flag (bit 19). *count (when given)
// receives the number of entries.
S_AT** mkatli(uint32_t mask, S_OB* ob, S_ML* ml, int n, int most, unsigned long long flags, int* count);
// The residues of ob, or of all objects, selected by mask; null for none.
S_RE** mkreliob(uint32_t mask, S_OB* ob, unsigned long long flags, int* count);
S_RE** mkreli(uint32_t mask, unsigned long long flags, int* count);

// 1 after "[2764] object not found. Command skipped" when there is no
// object; else 0.
int vknoob();
// 1 after [2765] when ob is not a true internal-coordinate object; else 0.
int vknoVEK(const S_OB* ob);
// 1 after [2766] when no variable-restraint types are loaded; else 0.
int vknorsty();

#endif
