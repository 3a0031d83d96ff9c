// The parent-chain choice of the name generator: the summary of a candidate
// chain (S_CHAIN_INFO), the ordered comparison of two summaries for parent
// or substituent choice, and the choice among the numberings of one ring
// system. The searches themselves (chainFromAtom, chain_info) are members of
// ChemicalData (chem/model/chemdata.h). Every operation reads the group
// table's per-molecule state that the name driver set.
#ifndef VKB_CHEM_DEPICT_NAMECHAIN_H
#define VKB_CHEM_DEPICT_NAMECHAIN_H

#include <cstdint>
#include <vector>

#include "base/values/kivarray.h"

class ChemicalData;
struct S_KIV_AT;

// Summary of one candidate chain. A zeroed record compares below every real
// chain in both modes.
struct S_CHAIN_INFO {
  int32_t bondCount[5];           // by bond type; [0] pairs not bonded
  int32_t groupCount[52];         // by group row number 1..51
  int32_t groupInChainCount[52];  // rows of kinds 1, 2: the chain atom is the group's carbon
  int32_t heteroCount[16];        // ring heteroatoms by heteroatom index
  int32_t prefixCount;
  int32_t branchCount;
  int32_t length;
  int32_t principalGroup;         // row number 1..51 of the senior group, 0 none
  int32_t principalMode;          // 0, 1, 2 or 4
  int32_t ringCode;               // 0 open; 1 ring; 2 spiro; 3 fused or bridged
  uint8_t cyclic;
  uint8_t heteroRing;
};

// The ring count of an atom: its leading non-zero ring sizes.
int nameRingCount(const S_KIV_AT* a);

void get_chain_info(ChemicalData* chem, Array<S_KIV_AT*>& chain, S_CHAIN_INFO& info);
// 1 when a is preferred, -1 when b is, 0 when neither.
int chaincmp(const S_CHAIN_INFO& a, const S_CHAIN_INFO& b, bool parent);
// The index of the chosen numbering among count orders of the same atoms;
// -1 when count is below 1. atom: the attachment atom of a substituent.
int chooseChain(Array<S_KIV_AT*>* candidates, int count, S_KIV_AT* atom, bool parent);
// The candidate numberings of the spiro or fused/bridged two-ring system
// holding the ring atom start (none for a single ring), in the order
// chooseChain receives them.
void ringNumberings(ChemicalData* chem, S_KIV_AT* start, std::vector<Array<S_KIV_AT*>>& out);
// The driver's census of the characteristic groups of a fragment: each
// row's state, structtype, ig_min and ig_max.
void nameCensus(ChemicalData* chem);
// Starts the naming of chem: forgets the recogniser answers kept for the
// previous chemical and the work counted on it.
void nameChainReset(const ChemicalData* chem);
// The chain search summarised more path atoms than a naming may take (a
// large chemical then gets the empty name rather than a long wait).
enum : long long { kNameChainBudget = 500000 };
bool nameChainOverBudget();
// qsort order of two S_KIV_AT* by ascending neighbour count.
int cmp_at_nbo(const void* a, const void* b);

#endif
