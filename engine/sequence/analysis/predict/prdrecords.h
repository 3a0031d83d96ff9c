// The records of one prediction call: the options (PrdOptions), one
// sequence (PrdSequence) and the call's tables (PrdCall), with their
// capacities.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDRECORDS_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDRECORDS_H

#include <cstdint>

enum {
  PRD_PATH = 1025,          // characters of a path or name field
  PRD_MAX_SEQUENCES = 5000, // slots of a call's sequence table
  PRD_MAX_HOMOLOGUES = 1000,// homologue names of one sequence
  PRD_PROFILES = 7,         // profile rows of a sequence
  PRD_RESIDUES = 20,        // residue codes of the pair tables
  PRD_WINDOW = 13           // positions of a nearest-neighbour window
};

// Profile rows of a sequence.
enum {
  PRD_ANTIPARALLEL = 0,
  PRD_PARALLEL = 1,
  PRD_HELIX = 2,
  PRD_NN_HELIX = 3,
  PRD_NN_STRAND = 4,
  PRD_NN_COIL = 5,
  PRD_TURN = 6
};

// Source kinds of a sequence record: the file format it was read from, or
// PRD_GIVEN for the caller's sequences.
enum {
  PRD_FASTA = 0,
  PRD_GCG = 1,
  PRD_EMBL = 2,
  PRD_PIR = 3,
  PRD_GDE = 4,
  PRD_CLUSTAL = 5,
  PRD_MSF = 6,
  PRD_HSSP = 7,
  PRD_STRIDE = 8,
  PRD_DSSP = 9,
  PRD_GIVEN = 10
};

// The options of one call. DefaultCmd fills them; afterwards only verbose
// and singleSeq change; the other fields serve the file-based mode.
struct PrdOptions {
  char inputPath[PRD_PATH];
  char outputPath[PRD_PATH];     // empty: the shell's output stream
  char seqOutPath[PRD_PATH];
  char seqName[PRD_PATH];
  char dsspPath[PRD_PATH];
  char stridePath[PRD_PATH];
  char trainPath[PRD_PATH];      // s_vekhome followed by "vekdssp.dat"
  unsigned char dsspTrain;       // the file name when trainPath is empty
  unsigned char verbose;
  unsigned char spare;
  unsigned char allSeqs;
  unsigned char writeSeqs;
  unsigned char combineTrace;
  unsigned char takeGivenAli;
  unsigned char useIdentFragments;
  unsigned char singleSeq;       // exactly one sequence given
  unsigned char identityMatrix;
  char chain;                    // '$': any chain
  float hsspMargin;
  float redundancy;
  int32_t gapExt;
  int32_t gapFirst;
  int32_t alignmentsPerPair;
  int32_t minAlignmentLength;
};

// One sequence of a call; every pointer is owned by the record.
struct PrdSequence {
  char* name;
  char* description;
  char* residues;         // length upper-case letters, no terminator
  char* gapped;           // the residues before gap removal
  char* predicted;        // 'h', 'e' or 'c' per residue after the decision
  char* observed;         // observed states, or null
  char* fragmentStates;   // '?' or the state of an identical database fragment
  char** homologues;      // PRD_MAX_HOMOLOGUES slots, the first nHomologues used
  char chain;
  int32_t length;
  int32_t lengthGapped;   // set by gap removal, else 0
  int32_t* support;       // per residue: homologue contributions
  int32_t nHomologues;
  float* profile[PRD_PROFILES];  // one value per residue each
  float percentCorrect;
  float* rel[4];          // the four leading values of the matched reliability entry
  unsigned char selected;
  unsigned char kept;
  int32_t kind;           // PRD_FASTA ... PRD_GIVEN
};

enum {
  PRD_MAX_ENTRIES = 1000,    // database entries of the training file
  PRD_MAX_REL = 78125,       // reliability entries
  PRD_THRESHOLDS = 14,       // values of one threshold set
  PRD_REL_VALUES = 18        // floats of one reliability entry
};

// The training file's database, thresholds and reliability table, read at
// the start of a call (the pair matrices and the window cube are PrdCall's).
struct PrdTrain {
  int nStr;                          // NStr, database entries read
  char* NmDb[PRD_MAX_ENTRIES];       // entry names
  int* SeqDb[PRD_MAX_ENTRIES];       // residue codes 0 ... 19
  int* StrDb[PRD_MAX_ENTRIES];       // state codes 0 H, 1 E, 2 C
  int lenDb[PRD_MAX_ENTRIES];
  float ThresholdsM[PRD_THRESHOLDS]; // with homologues
  float ThresholdsS[PRD_THRESHOLDS]; // a single sequence
  float (*Rel)[PRD_REL_VALUES];      // NRel entries in file order
  int nRel;
};

// The tables of one call: the four pair matrices and the window distance
// cube of the training file, the options and the sequence table.
struct PrdCall {
  float** Bridge1;        // 20 x 20, antiparallel bridges
  float** Bridge2;
  float** Bridge3;        // parallel bridges
  float** Alpha;          // helix pairs i, i + 4
  float*** MbrMat;        // 13 x 20 x 20, cleared
  PrdOptions* cmd;
  PrdSequence** seqs;     // PRD_MAX_SEQUENCES slots
  int nseq;
  PrdTrain* train;        // the training file's other tables, or null
};

#endif
