// Helpers that tie molecules to sequences and alignments, copy variable
// selection bits, find the centre of a selection, and the element table
// of allowed formal charges, valences and electronegativities.
#ifndef VKB_ENGINE_UTIL_MOLHELP_H
#define VKB_ENGINE_UTIL_MOLHELP_H

struct S_AT_;
struct S_ATCD_;
struct S_ML_;
struct S_OB_;
struct S_VASE;
struct S_VAAL;
struct S_VK;

// 1 when item is one of the first count entries of list.
int Belongs2AliOrSeq(const void* item, const void* const* list, int count);
// 1 when the sequence is one of the alignment's sequences.
int isFromAli(const S_VASE* sequence, const S_VAAL* alignment);
// True when the sequence's letters are, in order, the one-letter codes of
// the molecule's amino-acid and nucleotide residues (others skipped) with
// none left over.
bool seqFit(const S_VASE* sequence, const S_ML_* molecule);
// For each of the torsion, angle and bond selection masks: bit b of the
// target is set where the source has bit a (bits are only added).
void cpvasl(const S_VK* source, S_VK* target, int a, int b);
// The mean coordinates of the atoms carrying the slot's bit, in the object
// or (null) in every object whose mask carries it; 0, 0, 0 for none. 1.
int clslct(int slot, S_OB_* object, double* x, double* y, double* z);
// Links the selected molecules whose sequence belongs to the alignment
// (null: the only alignment when exactly one exists); new links are added
// to *newLinks when given. 1.
int linkMol2Alignment(int slot, S_VAAL* alignment, int* newLinks);
// The allowed formal charge range of the element of the atom's code (the
// atom's own when given); 0 and 0 outside the table.
void legalAtomCharge(const S_AT_* atom, const S_ATCD_* code, double* low, double* high);
// The allowed valence range and the electronegativity: 1 for a code of the
// table, 0 for another C code, -1 for any other (the electronegativity is
// then left as it was).
int legalAtomValency(const S_AT_* atom, const S_ATCD_* code, double* low, double* high,
                     double* electronegativity);
// Nothing uses it; 0.
int nbonds();

#endif
