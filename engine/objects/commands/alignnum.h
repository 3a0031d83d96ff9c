// The align command and alignment-driven residue services: renumbering
// residues by numbers, arrays, one text or the positions of a master
// sequence in the linked alignment; the inputs of the secondary-structure
// predictor; the PDB-name sort order of sequences; marking residues by an
// alignment range.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_ALIGNNUM_H
#define VKB_ENGINE_OBJECTS_COMMANDS_ALIGNNUM_H

struct S_VASE;
struct S_VAAL;

// The align command: align number (vkAlignNumber), two atom selections
// (vkAlign3D of engine/sequence/analysis/align3d.h) or the alignment of sequences (vkAlignSequences of
// engine/sequence/align/alignseqs.h, run with alignMethod set to its first
// choice and put back after).
// The result of the chosen job, or 0 after "[1054] wrong align command".
int vkAlign();
// Renumbers the residues of the atom-selection slot by the rest of the
// current command; a negative slot or the keyword help prints the syntax.
// Every form ends with the order check and its closing line. 1, or 0
// after [1044] or [1051].
int vkAlignNumber(int slot);
// The sequence form: the molecules of the slot (molecule level) renumbered
// by the positions of master in their linked alignments, from start + 1;
// the count of renumbered residues is added to *renumbered. 1, or 0 after
// [1044].
int vkAlignNumberSeq(int slot, const S_VASE* master, int start, int* renumbered);

// Secondary-structure prediction of the residue text (one letter per
// residue) of sequence (or null): M_out becomes a 4 x L matrix that,
// with out (room for L letters and a zero), receives the prediction;
// every sequence of the first alignment that holds sequence goes to the
// predictor. 1, or 0 when memory ran out or the predictor failed.
int vkPredator(S_VASE* sequence, const char* text, char* out);
// The first alignment of the shell that holds sequence (by identity) and
// its index there in *index; null (and *index 0) when none does.
S_VAAL* predatorAlignment(const S_VASE* sequence, int* index);

// qsort order of two elements of an array of S_VASE pointers: shorter
// first, then PDB-name endings ("No" before two digits, 99 before 10),
// then the larger sixth name character, then the letters, then the array
// place.
int cesele_pdb(const void* a, const void* b);
// The same order without the array place (0 for equal keys), for sorts
// that keep equal elements in place themselves.
int pdbNameOrder(const S_VASE* a, const S_VASE* b);

// Marks with display bit 0x100000 (word 0 and the current plane's word)
// the residues of molecules linked to alignment whose linked sequence is
// one of sequences first..last and whose column lies in first..last
// column (all from 0, ends included), printing each one's show line; the
// bit is cleared first on every residue visited. Always 0 (after [1065] or
// [1066] the walk stops).
int setAliSel(S_VAAL* alignment, int firstSeq, int lastSeq, int firstCol, int lastCol);
enum : unsigned { ALISEL_DISPLAY_BIT = 0x100000u };

// The secondary-structure predictor (engine/sequence/analysis/predict/prddriver.cpp):
// the n sequences' residue texts, their variables (for the names), the
// state buffers, the first, second and third value buffers and the
// reliability buffers (null for sequences not predicted), the lengths, the
// query's index (-1: all) and the verbose flag; 1, or 0 after its message.
int PredatorEXT(char** texts, S_VASE** names, char** outs, float** first, float** second, float** third,
                float** rel, int* lengths, int n, int query, int verbose);

#endif
