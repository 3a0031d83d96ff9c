// Set forms that change geometry directly: internal-coordinate variables
// (setvars.cpp), atom positions and visibility (setatoms.cpp), and the
// per-residue weight string of a sequence (seqarea.cpp).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETVARPOS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETVARPOS_H

struct S_CMWD;
struct S_VASE;
struct S_VADBAY;

// Flag bits of setAtomsToXyz (the keyword flags of mute, tether and tree).
enum : unsigned long long {
  XYZ_MUTE = 1ULL << 18,
  XYZ_TETHER = 1ULL << 37,
  XYZ_TREE = 1ULL << 39
};
// Flag bits of vkSetVariable (add, reverse).
enum : unsigned long long { SV_ADD = 0x1ULL, SV_REVERSE = 0x10000000ULL };

// set vs_ <r_value|R_values> [add] [reverse] and set vs_ grid i_k i_n: the
// variables of slot in the current object. value is a number or real-array
// word (the vertex number for grid), vertices the vertex-count word or
// null. 1, or 0 after an error.
int vkSetVariable(int slot, const S_CMWD* value, const S_CMWD* vertices, unsigned long long flags);
// The set forms whose first word (already taken) is an atom or a variable
// selection: vkSetAtoms or vkSetVariable with the words that follow.
int vkSetSelection(const S_CMWD* first);
// set area <seq> [R_weights] [r_weight] (the sequence form).
int vkSetArea();
// The set forms on an atom selection (slot of the first argument): on/off,
// a bit vector, a chain symbol, a secondary-structure string, a converted
// object update, a coordinate matrix, a vt1 placement, tether targets.
int vkSetAtoms(int slot);
// Moves the atoms of slot to points (3 doubles each, nPoints of them) or,
// with XYZ_TETHER, to their tether targets, and re-derives the internal
// coordinates. 1, or 0 when rebuilding them fails.
int setAtomsToXyz(int slot, const double* points, int nPoints, unsigned long long flags);
// set area <seq> [R_weights] [r_weight]: the weight string of a sequence.
int vkSetSeqArea(S_VASE* sequence, const S_VADBAY* weights, double weight);

#endif
