// The ligand undo and redo stacks of a shell: states of the ligand under
// edit (and of the receptor objects) pushed before a mouse drag of the
// connected ligand and by "store edit", popped by "undo edit" and
// "redo edit". The stacks hold copies of a page's ligand, so each shell
// keeps its own; they go when the shell is emptied.
#ifndef VKB_CHEM_SHELL_LIGANDUNDO_H
#define VKB_CHEM_SHELL_LIGANDUNDO_H

// The stack holds at least one record.
bool hasLigandUndo();
bool hasLigandRedo();
// Releases both stacks of the current shell. 1.
int clearLigandUndoRedo();
// Pushes a copy of the ligand that LIGAND.selection names (the whole
// object for "a_obj.", else its listed molecules) with the LIGAND.score
// values onto the undo stack; the redo stack is left alone. 1 when a
// record was pushed; 0 without a ligand object or when the copy is empty.
int undoLigandPush();
// Pushes a receptor-only record when there are receptor objects: 1; else 0.
int undoReceptorPush();
// undoLigandPush, the record also holding the receptor values; without a
// ligand a receptor-only record. 1 when something was pushed.
int undoLigandReceptorPush();
// Puts the state on top of the undo (redo) stack back: the saved ligand
// becomes the object name (replacing one of that name, whose state goes
// onto the other stack), LIGAND.selection names the saved molecules, the
// score, receptor values and grid layer come back. The record leaves its
// stack only when the ligand could be put back. An empty stack changes
// nothing. 1, or 0 when the saved object could not be copied (reported).
int undoLigandPop(const char* name);
int redoLigandPop(const char* name);

#endif
