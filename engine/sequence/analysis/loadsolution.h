// Loading a window solution: the matched residues into as_out and as2_out,
// the matched positions as the two-sequence alignment ali_out, and the
// second molecule's object superimposed onto the first.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_LOADSOLUTION_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_LOADSOLUTION_H

struct S_ML_;

// index from 0; mol1 and mol2 null: the molecules the last alignment
// remembered. 1, or 0 after an error.
int loadSolution(int index, S_ML_* mol1, S_ML_* mol2);
// load solution [i]: loadSolution(i - 1), solution 1 without a number.
int vkLoadSolution();

#endif
