// The sequence and alignment files of the write command's sequence and
// alignment forms: GCG, MSF, PIR, aligned FASTA, SWISS-PROT and the
// engine's own texts, and the GCG checksum they carry.
#ifndef VKB_ENGINE_PROJECTFILE_SEQWRITE_H
#define VKB_ENGINE_PROJECTFILE_SEQWRITE_H

struct S_VASE;
struct S_VAAL;

// The GCG checksum: the sum of ((i mod 57) + 1) times the upper-cased byte
// at i, modulo 10000.
int SeqGCGCheck(const char* text, int length);

// The members as FASTA records: rows over all columns (gaps as '-', an
// alignment that is not aligned padded to its longest member), lines of
// line residues (below 1: 60) in groups of group (below 1: one group), each
// group followed by a blank. 1.
int wrfmal_fasta(const S_VAAL* alignment, int line, int group);

// The MSF form: the checksum header, the name lines, then blocks of line
// columns with a ruler, rows in groups of group columns, gaps as '.'.
// 0 after [2816] (names longer than 99) or [2817] (no room), nothing
// written, or when a row cannot be rendered.
int wrfmal_msf(const S_VAAL* alignment, int line, int group);

// Writes the alignment into path (opened with efopen in mode) in form 0
// (own text), 1 (MSF), 2 (PIR: [2818], not written) or 3 (aligned FASTA).
// 1 when written.
int wrAli(const S_VAAL* alignment, const char* path, const char* mode, int form);

// The write command's alignment form on the current command's words:
// alignment the given one or null for the store's last, options append,
// msf, pir, fasta and the file name. 1 when written.
int wrAlignment(S_VAAL* alignment);

// The write command's sequence form: the given sequence or, for null,
// every sequence of the store (only the selected ones with "selection");
// options append, pir, gcg, msf, swiss, fasta, number. 1 when written;
// [2814] for words left over, [2815] for a second sequence in a GCG file.
int wrSequence(S_VASE* sequence);

#endif
