// Residue comparison matrices: the reader of their text (built-in or a
// file), the background frequencies they are scaled with, and their gap
// statistics.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_COMPMATRIX_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_COMPMATRIX_H

enum { CM_LETTERS = 27, CM_MOST_MATRICES = 10, CM_MOST_GAP_RECORDS = 100 };

// One matrix, indexed by letter: A = 0 ... Z = 25, 26 for "*", "-", "[".
struct S_CMMT {
  float m[CM_LETTERS][CM_LETTERS];
};

// Gap statistics of one matrix and pair of gap penalties.
struct S_CMMTPA {
  char name[16];
  double open, extend;
  double stat[12];
};

// The shell's gap statistics (sh->cmmtpa, room for CM_MOST_GAP_RECORDS
// rows): when it has none, a new table holding the 64 default rows
// (cmstats.cpp). Null when it cannot be allocated.
S_CMMTPA* gapStatisticsTable();

// Fills the shell's background frequencies and letter table; start-up
// calls it before any library is read.
void fillBackgroundFrequencies();
// Reads vekcmp (name only resolved): 1, or 0 after the error, with no
// matrix left after a ruler or row error.
int rd_aacmmt(const char* name, unsigned long long flags);
// The same reader over the file name, opened through the read gate;
// ".cmp" is added to a name without extension. A file that cannot be
// opened is reported and the matrices held stay. 1 or 0.
int rd_aacmmtFile(const char* name);
// Frees the matrices and the gap statistics.
void freeCompMatrices();

#endif
