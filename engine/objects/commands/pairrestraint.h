// Modelling input from pair-distance sets: distance restraints imposed on
// an internal-coordinate object for the pairs of a set, tethers from the
// pairs, the atom correspondence of a superposition, the one-restraint
// primitive the set command and the chemical superposition share, the
// bound rule of restraint pairs and the restraint type nearest to two
// atoms' radii. The set command, the superposition and the restraint
// commands call these and none draws, so they stay beside the sets.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_PAIRRESTRAINT_H
#define VKB_ENGINE_OBJECTS_COMMANDS_PAIRRESTRAINT_H

struct S_AT_;
struct S_OB_;
struct S_VAPTAY;

// Bits of the option word of the restraint operations, as the set command
// passes them.
enum : unsigned long long {
  PR_ALL_TYPES = 0x4,  // findDrestraintType: every type
  PR_AS_GIVEN = 0x400,  // "find" not given: the pair atoms as they are
  PR_VEK_ONLY = 0x1000,  // guess_pob_from_pairs: internal-coordinate objects only
  PR_LOCAL_TYPES = 0x20000,  // findDrestraintType: local types only
  PR_EDIT = 0x20000,  // only ligand and receptor atoms
  PR_ONLY = 0x400000,  // the target's restraints deleted first
  PR_PLACEHOLDER = 0x40000000,  // own bounds 0, 0 and weight 1, code -1
  PR_INFO = 0x100000000000000ULL  // the information line
};

// The bounds of a restraint between a and b from up to three values
// (lower, upper, weight): v >= 0 is itself, -1.5 < v < 0 the radius sum
// plus v + 1, -3 <= v <= -1.5 the current distance plus v + 2, anything
// else 0. Missing values: lower 0, upper the radius sum, weight 1. The code
// is 0. A missing atom makes radius sum and distance 0. Any out may be
// null; true.
bool get_distance_params(const S_AT_* a, const S_AT_* b, const double* values, int count, signed char* code,
                         float* lower, float* upper, float* weight);

// Appends to a's restraints one towards b: type -1 with own bounds (the
// placeholder ones with PR_PLACEHOLDER, else get_distance_params), or the
// numbered type. *index (when given) gets the new record's place. False
// without atoms or without a's internal coordinates, the error result for
// an unknown type ([2643]) or a failed allocation.
int set_cn_for_two_atoms(S_AT_* a, S_AT_* b, int type, const double* values, int count, int* index,
                         unsigned long long options);

// The object that should receive restraints from the pairs of sets (the
// current object when a pair touches it), or null.
S_OB_* guess_pob_from_pairs(const S_VAPTAY* sets, unsigned long long options);

// Imposes a restraint for every pair of sets with one atom in the target
// (given, or the current or guessed one); *count gets the number imposed.
// 1, or the error result.
int set_cn_from_pairs(S_VAPTAY* sets, S_OB_* target, int type, const double* values, int count, int* imposed,
                      unsigned long long options);

// Tethers the object's atom of every pair joining it to another object to
// its partner; *count gets the number set. 1, or the error result.
int set_tz_from_pairs(S_VAPTAY* sets, S_OB_* object, int* count, unsigned long long options);

// Coordinate pointers of the pairs with one atom in the moved object: its
// atoms in *second, their partners in *first, in pair order, both in the
// command's scratch buffer; *count gets their number. False without sets.
bool make_ab_from_pairs_for_super(S_VAPTAY* sets, const S_OB_* moved, double*** first, double*** second,
                                  int* count);

// The defined numbered restraint type whose upper bound lies nearest to
// the radius sum of a and b: global types, with PR_LOCAL_TYPES local ones,
// with PR_ALL_TYPES every one. False without both atoms; the error result
// when no type qualifies.
int findDrestraintType(const S_AT_* a, const S_AT_* b, int* type, unsigned long long options);

#endif
