// Equal-variable groups and variable normalisation: the groups
// an object holds in S_OB::eqGroups, their imposition, the setting of one
// variable through its group, and sdfeva.
#ifndef VKB_ENGINE_OBJECTS_MODEL_EQVARS_H
#define VKB_ENGINE_OBJECTS_MODEL_EQVARS_H

#include "engine/objects/model/objtree.h"

// Relations of a group.
enum { EQ_PLAIN = 0, EQ_CELL = -1 };  // k > 0: coupling table k of the shell

// One equal-variable group of an object (S_OB::eqGroups is the head).
struct S_EQGR {
  S_EQGR* next;
  int32_t relation;         // 0 plain, -1 crystal cell, k > 0 coupling k
  int32_t kind;             // 0 torsion, 1 angle, 2 bond
  S_AT_** members;          // owned, null-terminated, leader first
};

// One coupling table of the shell, sh->eqCouplings[k] for relation k.
struct S_EQCP {
  int32_t n;                // tabulated points
  float period;             // P of the leader's variable
  int32_t nMembers;         // member blocks (member 0 is the leader)
  int32_t* kinds;           // owned, the variable kind per member
  float* coef;              // owned, 6 per interval, n intervals per member
};

// The head of the object's group list.
inline S_EQGR* eqGroupsOf(const S_OB* object) {
  return object ? static_cast<S_EQGR*>(object->eqGroups) : nullptr;
}
// A new group with a copy of the null-terminated members pushed at the end
// of the object's list; null after an allocation message.
S_EQGR* addEqGroup(S_OB* object, int relation, int kind, S_AT_* const* members);
// Frees one group and returns its next.
S_EQGR* freeEqGroup(S_EQGR* group);
// Frees all groups of the object and clears eqGroups.
void freeEqGroups(S_OB* object);
// Number of members of a group.
int eqMemberCount(const S_EQGR* group);
// Frees the shell's coupling tables.
void freeEqCouplings();

void eqImpose(S_EQGR* group);
void eqAllImposeFirst();
void eqAllImpose();
// Sets one variable (kind 0 torsion, 1 angle, 2 bond) and keeps its group
// consistent; refuses a dependent member with "attempt to change dependent
// variable".
void eqOneImpose(S_AT_* atom, int kind, double value);
// Normalises the current object's free variables; flag bit 2 (value 4)
// repairs negative bond lengths and angles.
void sdfeva(unsigned long long flags);

#endif
