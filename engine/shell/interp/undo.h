// The undo ring of a shell: the history of display states (background,
// view, display words, selection, atoms, variables) that the undo and redo
// commands step through. Each shell keeps its own ring in its graphics
// data, so two viewers never restore each other's states.
#ifndef VKB_ENGINE_SHELL_INTERP_UNDO_H
#define VKB_ENGINE_SHELL_INTERP_UNDO_H

struct S_AT_;

enum { UNDO_REDO_SLOTS = 12, UNDO_FRAME = 37 };

#include <cstdint>

struct S_RE_;

// The colour bytes of an atom as display and colour entries and the
// molecule snapshots save them, and a residue's colours as one word.
enum { UNDO_ATOM_COLORS = 10 };
void saveAtomColors(const S_AT_* atom, unsigned char* out);
void loadAtomColors(S_AT_* atom, const unsigned char* in);
uint32_t residueColorWord(const S_RE_* residue);
void setResidueColors(S_RE_* residue, uint32_t word);

// The molecule and object display summaries recomputed from their
// residues after restored words (the ascent of the display words, until it
// is built).
void undoAscend();

// The rigid motion of the last superposition or connected move, row-major
// with the translation in elements 3, 7 and 11 (the superposition's
// layout); connect and superimpose entries save it.
extern double LastSuperMatrix[16];

// One entry of the ring.
struct S_UNDO {
  int kind;                    // token of the action word, 0: empty
  int link;                    // paired entry (history <-> redo copy), -1: none
  unsigned char applied;       // a redo already put this entry's state in place
  unsigned char* data;         // owned (malloc), or null
  int size;                    // bytes of data
  double frame[UNDO_FRAME];    // the view array (display, view) or a 4 x 4 matrix
  int count;                   // select: nodes in the bit string
  int level;                   // display: plane; background: colour index; select: level
  int planes;                  // display: words per node
  int atoms, residues, grobs;  // display: nodes saved
  double values[6];            // atom: two positions; variable: two values
  S_AT_* first;
  S_AT_* second;
  unsigned char oriDraw;
};

// The ring of a shell: mnundo history entries and UNDO_REDO_SLOTS redo
// slots, nun entries in use, entries below iun done.
struct S_UNDO_RING {
  S_UNDO* un;
  int mnundo;                  // the size the ring was made with
  int nun, iun;
  // An entry was pushed since the ring was last cleared: a clear of a ring
  // that holds nothing has no entry to walk.
  int pushed;
};

// The command entry: word is a token (clear, redo, undo, list, command,
// full, number, reverse, or an action kind to push). 1 for done, 292
// (none) when there is nothing, or the answer of a query.
int Undo(int word, int mode);
// Saves the current state of kind into entry index; 1, or 0 after an error.
int UndoPush(int kind, int index);
// Restores entry index (forward: a redo); 1, or 0 after an error.
int UndoPop(int index, int forward);
// Puts saved values on an atom: mode 4 its position (three values), mode 5
// the value of its variable (one); *count gets the numbers used. 1, or 0
// when the geometry could not be rebuilt.
int PopAtom(S_AT_* atom, const double* values, int mode, int* count);
// Redo slot index of an action kind (0 ... 10), -1 for other words.
int Unac(int kind);
// The ring of the current shell (null before the first Undo).
S_UNDO_RING* undoRing();
// Releases a ring and what its entries own.
void undoRingFree(S_UNDO_RING* ring);

#endif
