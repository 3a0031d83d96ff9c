// Tethers of internal-coordinate atoms to atoms of other objects (set
// tether) and self-tether points (set selftether, delete selftether).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_TETHERS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_TETHERS_H

#include <cstdint>

#include "engine/sequence/align/align2sel.h"  // the shared keyword bits

struct S_AT_;
struct S_VADBAY;
struct S_VAMT;

// Flags of the tether forms (the keyword flags of the set command).
enum : unsigned long long {
  TZ_ALIGN = A2S_ALIGN,
  TZ_ALL = 0x4ULL,
  TZ_AUTO = A2S_AUTO,
  TZ_DELETE = 0x100ULL,
  TZ_EXACT = A2S_EXACT,
  TZ_LOCAL = 0x20000ULL,
  TZ_MUTE = 0x40000ULL,
  TZ_NUMBER = A2S_NUMBER,
  TZ_ONLY = 0x400000ULL,
  TZ_CHANGED = 0x4000000ULL,  // object flag: tethers changed
  TZ_RESIDUE = 0x8000000ULL,
  TZ_TETHER = 0x2000000000ULL,
  TZ_NAME = A2S_NAME,
  TZ_HELP = 0x100000000000000ULL
};

// set tether ...: the whole form read from the command line. 1, or 0
// after an error.
int vkSetTether();
// Extends the tethers of the object of first (or of the first atom of the
// slot) to untethered neighbours whose pairing is unambiguous; TZ_ALL
// takes heavy atoms too, TZ_MUTE drops the information line. i_out gets
// the number added. 1, or 0 after an error.
int setTetherAppend(S_AT_* first, int slot, unsigned long long flags);
// Tethers the atoms of the residue of *a (selected in slot1) to those of
// the residue of *b (slot2), marking tethered atoms with mask1 and targets
// with mask2 and adding to *count; both advance past their residues. 1,
// or 0 after [2621] in exact mode.
int tetherTwoRes(S_AT_** a, S_AT_** b, int slot1, int slot2, uint32_t mask1, uint32_t mask2, int* count,
                 int exact, int align, int hydrogen);
// Tethers the hydrogens of x to those of its target y pairwise in bond
// order, unless either carries chirality flags.
void tzHydrogens(S_AT_* x, S_AT_* y, uint32_t mask1, uint32_t mask2, int* count);
// Self-tether points of the atoms of slot (-1: the current object) from
// their targets (TZ_TETHER), a 3-vector, the rows of an [n,3] matrix or
// their own coordinates; TZ_DELETE clears them, TZ_ONLY clears the
// object's others first. 1, or 0 after an error.
int setSelfTether(int slot, const S_VADBAY* vector, const S_VAMT* matrix, unsigned long long flags);
// set selftether ...: the form read from the command line.
int vkSetSelfTether();

#endif
