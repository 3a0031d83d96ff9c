// Window solutions of the structure comparisons (align ... heavy and find
// segment): the solution record and the shell's store, the expected-rmsd
// table Lead, the four sort orders, the fragment list and walk steps of a
// composite solution, residue traces, selection marking and the two report
// lines. The store, the traces and the thresholds stay after a comparison
// for load solution.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_SOLUTIONS_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_SOLUTIONS_H

#include <cstdint>

#include "engine/objects/commands/vetrace.h"

struct S_ML_;
struct S_VEBA;

// One solution (head record) or one continuation fragment of a composite.
// A fragment covers the trace entries start + 1 ... start + length.
struct S_VESV {
  int16_t start1, start2;  // trace positions in the first and second molecule
  int16_t length;          // trace entries of this fragment
  int16_t count;           // residues counted for the score; a head's is the composite's total
  int16_t next;            // next fragment record, 0 ends the chain
  int16_t bank;            // find segment against the bank: the bank protein
  float rmsd;
  int32_t signature;       // merging: the fragment set of a grown composite
};

enum {
  VESV_STORE = 10000,   // records of the store
  VESV_FRAGMENTS = 20,  // fragments of a solution that are reported and loaded
  VESV_K1 = 9999,       // k1 at the start of a search
  VE_MOST = 32767       // trace entries a 16-bit position can reach
};

// The shell's solution store with the globals of the last comparison.
struct S_VESTORE {
  S_VESV sv[VESV_STORE];
  int count;           // head records 0 ... count - 1 (ranked once a search ended)
  int k1;              // lowest index used by continuation records (taken from the top)
  S_ML_* ml1;          // molecules of the last window-method alignment
  S_ML_* ml2;
  const void* ali;     // the alignment the last comparison wrote (ali_out) ...
  S_ML_* aliMl1;       // ... and the molecules it stands for
  S_ML_* aliMl2;
  float th0;           // rmsd threshold of a window pair or run
  float thsc;          // th0 squared
  float knut;          // rmsd allowance per residue
  int thNN;            // smallest residue count of a composite
  char line[1024];     // the report line buffer
};

// The store, made on first use; null after the out-of-memory message.
S_VESTORE* solutionStore();
// Empties it (count 0, k1 9999, no remembered molecules); null after the
// out-of-memory message.
S_VESTORE* resetSolutions();
// Releases the shell's store; deleteShell calls it.
void freeSolutionStore();

// Expected rmsd of a match of n residues: sqrt(1.16 n - 15.1) + 1.37 from
// 14 on (single precision), 1.37 at 13, extrapolated linearly below, 0 at 0.
// The table holds 2000 values; counts beyond it take the formula.
enum { LEAD_SIZE = 2000 };
extern float Lead[LEAD_SIZE];
void initLead();
float leadOf(int n);

// qsort orders of S_VESV records: rmsd - knut x count ascending (find
// segment), rmsd - Lead[count] ascending (align), length descending, start1
// ascending. A NaN difference ties.
int cevesv(const void* a, const void* b);
int cevesv_AG(const void* a, const void* b);
int cevesv_l(const void* a, const void* b);
int cevesv_i(const void* a, const void* b);

// The fragments of solution index: the head and its next chain, at most
// VESV_FRAGMENTS, into out; with sortJoin sorted by start1 and neighbours
// that continue each other in both molecules joined. Returns their number.
int solutionFragments(const S_VESTORE* st, int index, S_VESV* out, bool sortJoin);
// Chains the fragments of solution index for one walk in both traces (the
// step of each fragment's last entry leads to the next fragment's first)
// and returns the walk length, the sum of the fragment lengths.
int chainSolution(const S_VESTORE* st, int index, S_VE* trace1, S_VE* trace2);
// The last entry a walk may reach: the trace's end entry, in a residue
// trace the second copy after it.
int walkLimit(const S_VE* trace);
// Sets every step of a trace back to 1, up to and with its end entry.
void resetSteps(S_VE* trace);

// Remembers that the alignment a (ali_out) pairs the chains of ml1 and ml2,
// for find <a> to take them rather than the last molecules linked to its
// sequences.
void rememberAlignment(const void* a, S_ML_* ml1, S_ML_* ml2);

// The first molecule with the slot's bit in the first object with it.
S_ML_* slotMolecule(int slot);
// A molecule pointer that some object still holds, else null.
S_ML_* liveMolecule(const S_ML_* ml);
// The first residue of a fragment that starts after entry s: the residue
// after entry s's in the residue list, entry 0's own at the trace's start.
const struct S_RE_* fragmentFirstResidue(const S_VE* trace, int s);

// Residue trace of a molecule (align heavy): entries 1 ... m for the
// residues with a label atom marked in slot, in chain order, with the label
// atom's point, step 1, length 1 and code '_'; entry 0 a copy of entry 1
// whose length is m + 2; after entry m a copy of it with code 0 and two
// more copies. Replaces the molecule's segments. 0 after the out-of-memory
// error (naming S_VE) or the error that refuses more than 32,767 entries.
int residueTrace(S_ML_* ml, int slot);

// Marks the residues of a walk of count entries from entry e in selection
// slot: each entry visited before the last marks its residue and the one
// step - 1 entries further on; the last entry reached marks its own.
void markVe(const S_VE* e, int count, int slot);

// Report line of solution index of the window alignment of mol1 and mol2
// (fragments sorted and joined); the store's line buffer.
const char* report1sv2(int index, const S_ML_* mol1, const S_ML_* mol2);
// Report line of a find-segment solution: name2 (and name3 when not null)
// name the second molecule; with bank, trace2 is the segment bank's trace.
const char* report1sv(int index, const S_ML_* mol1, const char* name2, const char* name3, const S_VE* trace2,
                      bool bank);
// The bank trace of protein k (skipping the earlier ones by the weights of
// their entry 0), or null when k lies beyond the bank's entries.
const S_VE* bankTrace(const S_VEBA* bank, int k);

// Moves every atom of ob by the transformation rm (16 doubles, rotation in
// rows 0-2, translation in 3, 7, 11) with ob as the current object (its
// internal coordinates built first when it has none), refreshes its
// internal variables, makes the previous object current again and redraws
// while the graphics window is open. floatFirst rounds each coordinate to
// single precision before. 1, or 0 after a reported failure.
struct S_OB_;
int moveObjectBy(S_OB_* ob, const double* rm, bool floatFirst);
// q = R p + t for the transformation rm (q may be p).
void moveByRm(const double* rm, const double* p, double* q);

// The shell's interrupt as the comparisons poll it (the request of the
// command loop or the flag the eigen solvers stop on), and its clearing.
bool solutionInterrupted();
void clearSolutionInterrupt();

// The listing pager: after line number (1-based) with remaining lines still
// to come, when l_bufferedOutput is on, the shell reads a terminal and
// number is a multiple of every, shows "%d more>" and waits for a key.
// false when the key was q (the listing ends).
bool solutionPager(int number, int remaining, int every);

#endif
