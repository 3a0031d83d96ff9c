// Deleting one shell variable: the removal from its store with the repair
// of every stored address of moved records (kmvali), the per-kind deletions
// with their protection rules, deletion by record address, and the
// deletion of single array elements.
#ifndef VKB_ENGINE_SHELL_VARS_VARDELETE_H
#define VKB_ENGINE_SHELL_VARS_VARDELETE_H

// Removes `record` (index `index`, `tail` records after it, record size
// `size`) of the store of kind `type` (either code of the pair): drops its
// name, repairs command words, macro bindings and table columns, closes
// the gap. 1, or 0 after an error.
int kmvali(void* record, int tail, int type, int index, int size);

// Per-kind deletions by store index. 1 on success and also when the
// deletion was refused with a warning (system variable, or an enclosing
// level's variable inside a function body); 0 after an error.
int dtInteger(int index);
int dtReal(int index);
int dtLogical(int index);
int dtString(int index);
int dtIarray(int index);
int dtRarray(int index);
int dtSarray(int index);
// With the graphics active, a pair-distance array's deletion rebuilds the
// distance lists and an image array's refreshes the background images;
// both redraw.
int dtParray(int index);
int dtMatrix(int index);
// A map shown while the graphics is active is undisplayed first.
int dtMap(int index);
int dtProfile(int index);
int dtAlignment(int index);
int dtSequence(int index);
int dtPreference(int index);
int dtAselect(int index);
int dtVselect(int index);
int dtMacro(int index);
// withObjects: the objects made automatically for the table go too.
int dtTable(int index, int withObjects);
// *shown (may be null) tells whether the graphics object was on screen;
// its lists are hidden, and the graphics box goes when it surrounds this
// object (box shown, object selected for editing). dtGrob then, for an
// object on screen with the graphics active, recompiles every remaining
// object (their list numbers follow their indexes) and redraws once.
int dtGrobNoRedraw(int index, int* shown);
int dtGrob(int index, int* shown);

// Deletes the alias named by the text up to its first blank.
int dtAlias(const char* name);

// Deletes the variable whose record (first bytes: its name) and kind code
// (either of the pair, or 4 for a macro) are given. 1 for a null record or
// a system record; else the per-kind result.
int dtAll(void* record, int type);

// Element deletions with 0-based element indexes; the lists are strictly
// increasing.
int dtIarrayElement(int array, int element);
int dtRarrayElement(int array, int element);
int dtSarrayElement(int array, int element);
int dtSarrayElements(int array, int count, const int* elements);
int dtParrayElements(int array, int count, const int* elements);

#endif
