// The sequence form of the align command: a group of sequences gathered
// from the command words into an alignment variable and aligned.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALIGNSEQS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALIGNSEQS_H

// Reads the current command: an alignment variable as the group, or the
// sequence keyword (all named sequences, with select only the selected
// ones), one seed sequence with an optional similarity threshold, or two
// or more sequences; name= names the alignment ("aln"), delete deletes an
// alignment of that name first. Two members are aligned by the pairwise
// driver under the current alignMethod; three or more progressively along
// a neighbour-joining guide tree (drawn with tree= or filename=, its
// Newick text in s_out; minimize realigns each member to the result).
// With nucleotide (or new) the members are assembled on a reference
// through sim4 instead (engine/sequence/align/ntassembly.h). 1, or 0 after the
// message.
int vkAlignSequences();

#endif
