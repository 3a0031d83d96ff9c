// The beta-turn propensity profile of a protein sequence.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_BETATURN_H
#define VKB_ENGINE_SEQUENCE_ALIGN_BETATURN_H

// Fills out[0..length-1] with, for each residue, the largest mean turn
// propensity of the four-residue windows covering it (0 for sequences
// shorter than 4). B counts as N, Z as Q, X as G. 1, or 0 after message
// [2558] for a letter outside the table.
int betaTurn(const char* residues, int length, double* out);

#endif
