// The bonded interaction lists of an object (bond stretching, angle
// bending, torsion and out-of-plane bending) with the index of each entry's
// MMFF94 parameter record, found by stepping down to more general types
// and made up where none exists; and the MMFF94 property table that the
// step-down and the typing read.
#ifndef VKB_ENGINE_OBJECTS_BUILD_INTERLISTS_H
#define VKB_ENGINE_OBJECTS_BUILD_INTERLISTS_H

#include <cstdint>

#include "engine/objects/model/objtree.h"

struct S_BSTY;

// Interaction entries; every list ends with an entry whose a1 is null. ty
// indexes the shell's bsty (bonds), bbty (angles) or toty (torsions and
// out-of-plane terms).
struct S_EXBL {
  S_AT* a1;
  S_AT* a2;
  int32_t ty;
};
struct S_EXAP {
  S_AT* a1;
  S_AT* a2;                 // centre
  S_AT* a3;
  int32_t ty;
};
struct S_EXTO {
  S_AT* a1;                 // torsion a1-a2-a3-a4 about a2-a3
  S_AT* a2;
  S_AT* a3;
  S_AT* a4;
  int32_t ty;
};
struct S_EXOP {
  S_AT* a1;                 // centre
  S_AT* a2;                 // its three neighbours
  S_AT* a3;
  S_AT* a4;
  int32_t ty;
};

// The MMFF94 property table: per type 0..120 the step-down types eq1, eq2,
// eq3 (closest to most general; 0 the wildcard), the element class and the
// property bits.
enum { MMFF_TYPES = 121, EQ_1 = 0, EQ_2 = 1, EQ_3 = 2, EQ_EL = 3, EQ_PR = 4 };
extern const int mmffeq_[MMFF_TYPES][5];

// Property bits of the fifth column.
enum : int { MM_SBMB = 1, MM_LIN = 2, MM_AROM = 4, MM_PILP = 32 };
// The property word of a type (0 outside the table), its multiple-bond
// count (bits 3-4) and its coordination (bits 6-8).
inline int mmffProp(int type) { return type >= 0 && type < MMFF_TYPES ? mmffeq_[type][EQ_PR] : 0; }
inline int mmffMltb(int type) { return (mmffProp(type) >> 3) & 3; }
inline int mmffCrd(int type) { return (mmffProp(type) >> 6) & 7; }

// The type itself for levels 0 to 2, its eq1, eq2, eq3 for levels 3 to 5;
// 0 for a type outside 1..99 or a level above 5.
int genMMFFtype(int type, int level);

// The MMFF94 type of an atom's code, 0 without one.
int mmffTypeOf(const S_AT* atom);

// Default bond stretching between types t1 and t2 with the bond code: fills
// fc and r0 of record (its key is left to the caller).
void fndlbsty(int t1, int t2, int bondCode, S_BSTY* record);

// Replaces the four interaction lists of object with those of its atoms in
// the selection slot: every interaction with ffMethod "mmff", else only
// those that involve an extra bond. 1, or 0 after the out-of-memory
// message (the lists then freed).
int mkvali(S_OB* object, int slot);

// Frees the object's four lists.
void freeVali(S_OB* object);

#endif
