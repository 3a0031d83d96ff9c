// The predictor's input files: the kind of a file and its readers (FASTA,
// CLUSTAL, MSF, STRIDE, DSSP; GCG, EMBL, PIR, GDE and HSSP are recognised
// kinds without a reader of their sequences), the growth of a record's
// texts, the choice of the sequences to predict and the observed states
// of a DSSP or STRIDE file. Every failure is fatal through die.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDREAD_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDREAD_H

#include <cstdio>

#include "engine/sequence/analysis/predict/prdrecords.h"

struct PrdOptions;
struct PrdSequence;

// The 23 residue letters with the gap letters '-' and '.'.
extern const char ALNSYMBOLS[];

// Reads the file at path into seqs (PRD_MAX_SEQUENCES slots): the readers'
// records with their kind set and Init2Seq run; MaxNameLength raised.
// Returns the number of records ("No sequence in %s\n" when none).
int ReadSeq(PrdSequence** seqs, const char* path);
// The kind of the file from its first ten lines; "Empty file %s\n" and
// "Unknown file type %s\n" are fatal.
int PrdGetFileType(FILE* f, const char* path);

// Upper-cases source in place and appends to *text the characters found in
// alphabet (all when it is empty); *text stays terminated (null: a new text).
void Add(char** text, char* source, const char* alphabet);

// The readers of one kind each, from the file's start; the number of
// records made in seqs.
int ReadFasta(FILE* f, PrdSequence** seqs);
int ReadGCG(FILE* f, PrdSequence** seqs);
int ReadEMBL(FILE* f, PrdSequence** seqs);
int ReadPIR(FILE* f, PrdSequence** seqs);
int ReadGDE(FILE* f, PrdSequence** seqs);
int ReadHSSP(FILE* f, PrdSequence** seqs);
int ReadClustal(FILE* f, PrdSequence** seqs);
int ReadMSF(FILE* f, PrdSequence** seqs);
int ReadStride(FILE* f, PrdSequence** seqs);
int ReadDssp(FILE* f, PrdSequence** seqs);

// Marks the sequences to predict: the only one, all (option), the first of
// the option's name, or the first.
void SelectSequences(PrdSequence** seqs, int n, const PrdOptions* cmd);
// Gives every record an observed-state text: '?' each, and for the selected
// records the states of the option's DSSP (else STRIDE) file's chain.
void Get3D(PrdSequence** seqs, int n, const PrdOptions* cmd);
// Lines up the start of s with that of the structure record st and cuts the
// longer of the two to the length of the shorter.
void Concord(PrdSequence* s, PrdSequence* st);

#endif
