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
// leaves beside the labels); member rows, then with l_showSstructure the
// secondary-structure rows and with l_showSites the site rows of the
// members that have them, then the comment rows. mode is the show
// command's number and colour byte; rows are written plain. 1, or 0 after
// [2822] or [2823] with nothing written.
int wrfmal(const S_VAAL* alignment, int block, int width, int mode);

#endif
