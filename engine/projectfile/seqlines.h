// The line layouts in which sequences and alignments leave the shell:
// residues in lines of blank-separated groups, and the engine's own
// alignment text ("#>ali"), which the alignment reader reads back.
#ifndef VKB_ENGINE_PROJECTFILE_SEQLINES_H
#define VKB_ENGINE_PROJECTFILE_SEQLINES_H

struct S_VAAL;

// The first n residues of text, line residues to a line (below 1: 60) in
// groups of group (below 1 or above line: one group), each line led by its
// first position ("%8d  ") with numbers, an asterisk after the last with
// star. An empty text gives one line holding only the star, if any.
void wrfmse(const char* text, int n, int line, int group, int numbers, int star);

// The alignment in the "#>ali" form: blocks of block columns (below 1:
// width), each row in chunks of width columns (below 1: what the terminal
// leaves beside the labels): the consensus row, member rows (with the bit 8
// of mode in terminal colours) and, for the one nucleotide member among
// proteins, its "###trans###" row; with l_showSstructure and l_showSites
// the rows of the members that have them; the comment rows. Then, with
// l_info, the identity statistics (nID and Lmin are stored in the
// alignment; Lmin 0 ends the text) and the "#MATGAP" line of an alignment
// that names its comparison matrix. 1, or 0 after [2822] or [2823] with
// nothing written.
int wrfmal(const S_VAAL* alignment, int block, int width, int mode);

#endif
