// Freeing what one shell variable record owns, without removing the record
// from its store: matrices, maps, string arrays, profiles, graphics
// objects, tables, sequences and alignments, with the links between them.
#ifndef VKB_ENGINE_SHELL_VARS_VARFREE_H
#define VKB_ENGINE_SHELL_VARS_VARFREE_H

struct S_VAMT;
struct S_VAMP;
struct S_VASTAY;
struct S_VAPF;
struct S_VAGROB;
struct S_VATB;
struct S_VASE;
struct S_VAAL;

// Each frees the record's owned blocks and resets its members; 1, or 0
// for a null record.
int freeMatrix(S_VAMT* matrix);
// A row-pointer matrix: its element block (through the first row pointer)
// and the row-pointer array.
int free_mt(void* rows);
int freeMap(S_VAMP* map);
int freeSarray(S_VASTAY* array);
int freeProfile(S_VAPF* profile);
int freeGrob(S_VAGROB* grob);
// withObjects: also the automatically made objects and every column
// variable (deleted from its store).
int freeTable(S_VATB* table, int withObjects);

// The sequence's own extras record, when it has one.
int freeSeex(S_VASE* sequence);
// Unlinks the sequence from every alignment and frees its texts and extras.
int freeSequence(S_VASE* sequence);
// Unlinks and frees everything the alignment owns; profiles made from it
// lose that link.
int freeAlignment(S_VAAL* alignment);

// Removes the sequence from alignment *alignment; an alignment left with
// one member or none is deleted and *alignment lowered by one. 1.
int dtSeqFromAlignment(S_VASE* sequence, int* alignment);
// Removes the null-terminated list of sequences from the alignment, or
// without a list and with `selected` every selected sequence. 1, or 0
// after an error.
int dtSeqsFromAlignment(int alignment, S_VASE* const* list, int selected);

// Frees what a record of kind `type` owns before mkshva reuses it in
// place (matrices, maps, profiles, graphics objects, tables, sequences,
// alignments, the texts of string arrays and the items of parrays; other
// kinds hold nothing to free here). 1, or 0 for null.
int releaseVarContent(void* record, int type);

#endif
