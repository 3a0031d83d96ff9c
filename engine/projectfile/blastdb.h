// Protein database files of the shell's sequence variables in the layout
// that BLAST searches read: header, sequence, index and, when any sequence
// carries accessibility data, accessibility file.
#ifndef VKB_ENGINE_PROJECTFILE_BLASTDB_H
#define VKB_ENGINE_PROJECTFILE_BLASTDB_H

// Writes every named sequence variable, in store order, from the current
// command's words: the root name (default "def"), "bold" for the second
// layout (.ahd/.bsq/.atb/.bsa), "new" for headers without the ordinal
// prefix, comment= for the title (default: the root's base name). 1, or 0
// after "[2870] no sequences to write", a file that could not be created
// ([2871] to [2874]) or a failed write.
int vkWrIndexBlast();

#endif
