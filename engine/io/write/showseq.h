// Sequences, their sites, alignments and profiles as text: FASTA with the
// structure, site and accessibility rows, SwissProt entries, FT lines, the
// "#>ali" form of alignments and the profile columns.
#ifndef VKB_ENGINE_IO_WRITE_SHOWSEQ_H
#define VKB_ENGINE_IO_WRITE_SHOWSEQ_H

struct S_VASE;
struct S_VAAL;
struct S_VAPF;

// The FASTA form, or the SwissProt form when the command has the word
// swiss; with the word number the lines carry positions. 1.
int shSequence(const S_VASE* sequence);
// The SwissProt form: ID, DE, DR, FT, SQ and the letters, then "//". 1.
int shSeqSwiss(const S_VASE* sequence);
// The sites as SwissProt FT lines (list 0) or as a numbered list headed by
// the sequence name; 1 when a listed site is a HELIX, STRAND or TURN of
// label mode 0 (style byte 0), else 0.
int shSiteSwiss(const S_VASE* sequence, int list);
// An aligned alignment in the "#>ali" form (mode: the show command's
// number 1 and colour 8), a plain group of sequences as FASTA records. 1.
int shAlignment(const S_VAAL* alignment, int mode);
// The profile's columns of the letters in use with the consensus letter.
int shProfile(const S_VAPF* profile);
// One digit per character of an accessibility text (in the scratch, as
// long as text): "!" gives 0, "~" 9. Null when the scratch is full.
char* translateAccessibility(const char* text);

#endif
