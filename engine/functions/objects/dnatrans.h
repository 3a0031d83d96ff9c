// Translation of nucleotide sequences under the standard genetic code: the
// first reading frame, the codon starting at every base, and the
// six-frame search for open reading frames with its result table.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_DNATRANS_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_DNATRANS_H

struct S_VASE;

// The mode of DnaTranslate2 that asks for the codon starting at every base.
constexpr int kTranslateByPosition = 2147483647;

// Translates the sequence (bases T or U, C, A, G in upper case; any other
// letter makes a codon X, except in the third place of the eight fourfold
// families; a third Y or R is read when both its readings agree):
//  - mode 0: char* out gets floor(length / 3) residues of frame 1 and a NUL;
//  - mode kTranslateByPosition: char* out gets, for every base, the codon
//    starting there, the second-last base the amino acid its pair fixes
//    (else X), the last X, and a NUL (nothing below two bases);
//  - any other mode m: the six-frame search for frames of at least |m|
//    residues other than X opened by a start codon (startCodons, e.g.
//    "ATG,TTG"; null: ATG) and closed by a stop or ten X in a row, a
//    negative m also reporting frames open at either end; out is an
//    S_VATB** receiving the new scratch table (.frame .left .right .dir
//    .len .seq and the headers cursor, doubleClick and plot).
// 1, or 0 after [1756] (bad start codons) or [1758] (no table).
int DnaTranslate2(const S_VASE* sequence, void* out, int mode, const char* startCodons);

#endif
