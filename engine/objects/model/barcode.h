// Barcode selections: a pattern of short sequence fragments with gaps
// (1AB3CD: one mismatch allowed, fragment AB, three residues, fragment CD)
// placed on a molecule's sequence, by residue numbers or by sequence
// positions, and the molecule's one-letter sequence.
#ifndef VKB_ENGINE_OBJECTS_MODEL_BARCODE_H
#define VKB_ENGINE_OBJECTS_MODEL_BARCODE_H

#include <cstdint>

#include "engine/objects/model/objtree.h"

// Flag of select_barcode_residues: count by residue numbers (item "B").
enum : uint32_t { BARCODE_RESIDUE_NUMBERS = 0x8000000 };

// Reads a barcode: fragments (texts) and the gap before each, in the
// scratch area, their count, the total fragment length and the allowed
// mismatches (-1 when not given). 1, or 0 with count 0 for a character
// other than a letter or digit.
int parse_barcode_residues(const char* text, char*** fragments, int** gaps, int* count, int* total,
                           int* mismatches);
// Places the barcode at its best start on the molecule's sequence and marks
// the residues it covers with mask. The mismatches of that placement; 0
// also when nothing was marked.
int select_barcode_residues(S_ML* molecule, char** fragments, const int* gaps, int count, int total,
                            int mismatches, uint32_t mask, uint32_t flags);
// The residue from first on whose tmpIndex is index; null when first's is
// already larger or none has it.
S_RE* barcode_renu(int index, S_RE* first);
// The molecule's sequence (one-letter codes of its amino-acid and
// nucleotide residues, upper case, "X" for non-letters) into buffer, which
// has room for nRes + 1 characters.
void fill_mlse(const S_ML* molecule, char* buffer);

#endif
