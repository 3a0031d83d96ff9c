// Bond lists and their 4-bit codes: nibble access, the bond-type readers
// and writers, bond making and deleting, and the residue bond blocks.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_BONDTYPE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_BONDTYPE_H

#include <cstdint>

#include "engine/objects/model/objtree.h"

// Bond flags of mkDtBond (the keyword flag values).
enum : unsigned long long {
  BF_ALL = 0x4ULL,
  BF_AUTO = 0x8ULL,
  BF_DELETE = 0x100ULL,
  BF_FULL = 0x1000ULL,
  BF_MUTE = 0x40000ULL,
  BF_MAKE = 0x4000000ULL,
  BF_SAME_MOLECULE = 0x8000000ULL,
  BF_RESPLIT = 0x800000000ULL,
  BF_MOLECULE = 0x400000000000ULL,
  BF_CYSTEINE = 0x20000000000000ULL
};

struct S_AT_;

// Makes or (options bit 0x100 without 0x4000000) deletes the bond between
// two atoms of one object with the low 4 bits of type as its code;
// counter (int*, or null) counts a change (bondedit.cpp, flags above).
// 1 when done or skipped quietly, 0 when refused.
int mkDtBond(S_AT_* a, S_AT_* b, int type, void* counter, unsigned long long options);

enum { BOND_CODES = 8 };  // positions a 32-bit code word holds

// The code of list position k (0 beyond the eighth).
inline unsigned bondNibble(uint32_t word, int k) {
  return k >= 0 && k < BOND_CODES ? (word >> (4 * k)) & 15u : 0u;
}
// The word with position k set to code; positions beyond the eighth are
// not kept.
inline uint32_t withBondNibble(uint32_t word, int k, unsigned code) {
  if (k < 0 || k >= BOND_CODES) return word;
  uint32_t mask = 15u << (4 * k);
  return (word & ~mask) | ((code & 15u) << (4 * k));
}
// Position of b in a's bond list, -1 when absent.
int bondIndex(const S_AT* a, const S_AT* b);
// Number of entries of the atom's bond list.
int bondCount(const S_AT* a);

// The code at b's position in a's word (a stored 0 read as 1); 0 when b
// is not in a's list.
int bondType(const S_AT* a, const S_AT* b);
// 1 when b is in a's bond list.
int isBond(const S_AT* a, const S_AT* b);
// Changes the code of bond a-b on both atoms (4 without 0x400 adds the
// aromatic bit; below 0 only the force-field type follows the stored
// code) and keeps the bond variable's force-field type in step.
void setBondType(int type, S_AT* a, S_AT* b, int flags);
// set bond over two atom masks: the pairs (atom in mask1, partner in
// mask2) handled.
int muSetBondType(int type, uint32_t mask1, uint32_t mask2);
// The row of the classic bond-stretching types for the bond a-b of order
// code (0 any, 1 single ... 6 aromatic double; 8 read as 0, 10 as 1): the
// row of the two element letters whose length is nearest their distance,
// else the generic row of the order (warnings [349], [350]); the virtual
// row for a null or virtual atom. Never fails.
int fnBondType(const S_AT* a, const S_AT* b, int code);

// An extra (peptide or thioester) bond of an internal-coordinate object
// between a carboxyl carbon and a nitrogen or sulfur: c2 lists and atom
// codes. 1, or 0 after an error.
int mkDtExBond(S_AT* a, S_AT* b, int* counter, unsigned long long flags);
// Takes p off a's extra bonds (not off p's), the later entries and their
// type bytes moving down; false when p is not among them.
bool dropExtraBond(S_AT* a, const S_AT* p);

// Records block in the residue's mm list under kind: replace: over the
// first block of that kind (freeing it), else in the first released slot
// or appended. 1, or 0 after the allocation message (block not taken).
int putResidueBlock(S_RE* residue, void* block, char kind, bool replace);
// Rebuilds the residue's bond block with partner appended to atom's list
// at code (and, when partner lies in this residue, atom to partner's).
// 1, or 0 after the allocation message (old block kept).
int growBondBlock(S_RE* residue, S_AT* atom, S_AT* partner, unsigned code);
// Removes b and its code from a's list, later entries and codes moving
// down one position; false when b is absent.
bool dropBondEntry(S_AT* a, const S_AT* b);

#endif
