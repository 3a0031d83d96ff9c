// Residue codes and per-position gap-opening penalties shared by every
// pairwise aligner, with the two single-precision sentinels the aligners
// start their gap states and best ends from.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALIGNCODES_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALIGNCODES_H

struct S_VASE;

// Minus infinity of the gap states (bit pattern 0xFEFFFFFF): low enough
// that subtracting a penalty stays finite.
constexpr float kAlignMinusInf = -1.7014117e38f;
// Initial best end and empty-column score: the most negative finite
// single value (bit pattern 0xFF7FFFFF).
constexpr float kAlignWorst = -3.4028235e38f;

// Residue code of one byte: 'A'..'Z' and 'a'..'z' give 0..25, '*', '-',
// '[' and '{' give 26 (gap or stop), every other byte 23 (X).
int residueCode(unsigned char c);
// Writes the code of every character of the terminated text into buffer,
// in order, without a terminator; returns buffer.
char* futrse(const char* text, char* buffer);
// Fills values[0..n-1] with the opening penalty gapFunction[0] x AVIDCMMT
// and raises it towards buried residues of the molecule linked to the
// sequence (factor 2 - 4r below relative area r = 0.25). The first
// argument is not read. Returns values.
float* pdgpoe(const void* ignored, float* values, int n, const S_VASE* sequence);
// The opening penalty gapFunction[0] x AVIDCMMT and the extension
// penalty gapFunction[1] x AVIDCMMT (0 with fewer than two values).
float gapOpenPenalty();
// The values of gapFunction into *g and their count; an absent or empty
// array counts as one value 0.
int gapFunctionValues(const double** g);
float gapExtensionPenalty();

#endif
