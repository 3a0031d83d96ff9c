// What the selection language needs of chemistry in the shell, sequences
// and alignments, the display subsystem, built-in chemistry functions and
// the torsion-type table until their owners are built. Each is the least
// form that keeps the selection items meaningful.
#ifndef VKB_ENGINE_OBJECTS_SELECTION_SERVICES_H
#define VKB_ENGINE_OBJECTS_SELECTION_SERVICES_H

#include "engine/objects/objtree.h"

// Ligand and receptor tests of the docking set-up: a molecule is a ligand
// when it carries the ligand flag and LIGAND.selection is set; an object
// when one of its molecules is; receptors are the objects whose stack bit
// (flag 15) is set, the current one the first of them.
bool isLigandMol(const S_ML* molecule);
bool isLigandObj(const S_OB* object);
bool isReceptorObj(const S_OB* object);
bool isCurrentReceptorObj(const S_OB* object);

// The display subsystem's selected-display test: no display state exists
// yet, so no object is shown selected.
bool isDisplaySelected(const S_OB* object);

// The molecule's formula in Hill order (C, H, then the other elements
// alphabetically, counts above 1 written after the symbol) from the
// element texts of its atoms' codes; virtual atoms are left out. A scratch
// text, or null when the scratch is full.
char* chemFormula(const S_ML* molecule, int mode, int flags);

// Renders a row of the alignment into buffer. Member 0 to nseq - 1: its
// characters over length columns from first (room for them and a NUL),
// mode 0 residues with '-' for gaps, 1 the secondary structure and 2 the
// site marks with blanks for gaps; a mode with the bit 8 the residues with
// terminal background colours and '.' for gaps (room for 12 bytes a
// column). Member -1: the consensus line (buffer room for length
// characters and a NUL): the stored consensus when the alignment has one,
// else per column the upper-case letter shared by every member, blank when
// a member has a gap there, "." otherwise; the alignment's nID becomes the
// number of upper-case letters in it. 1, or 0 when buffer has no room.
struct S_VAAL;
int trseal(int mode, const S_VAAL* alignment, char* buffer, int from, int flags, int length,
           int lines);

// The residue number with its insertion code (engine/objects/objnames.h).
const char* renu(const S_RE* residue);

// Fragment diagonal comparison of two sequence texts: the similarity (the
// identical letters of the best ungapped diagonal, the least form until
// the alignment subsystem lands) and the number of gaps it opens (none).
void WL_di(const char* a, const char* b, float* similarity, int* gaps);

// The current OpenGL model-view matrix (column-major, as glGetDoublev
// gives it) when graphics are active. The rendering core is not built into
// the engine: false, no matrix.
bool currentModelView(double* matrix);

// Class letter of a torsion type ("-" for none, also for a type number
// outside the table or not defined).
char torsionClass(int tNum);

#endif
