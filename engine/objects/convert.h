// Conversion of a Cartesian object into an internal-coordinate object:
// vkConvertObject_ rebuilds every residue from the residue library (or an
// entry written on the spot), tethers each rebuilt atom to its source atom
// and then fits and completes the new object (convertFit). Flags are
// keyword flags (KF_*): type, unique, exact, selection, graphic, charge,
// tether, heavy, refresh, none, simple, tree.
#ifndef VKB_ENGINE_OBJECTS_CONVERT_H
#define VKB_ENGINE_OBJECTS_CONVERT_H

#include "engine/objects/objtree.h"

// The state one conversion shares between rebuilding and fitting.
struct S_CONVERT {
  S_OB* source;
  S_OB* target;              // the new object, in the shell's chain
  int slot;                  // the selection slot converted
  unsigned long long flags;
  int matched;               // rebuilt atoms matched to a source atom
  char reason[24];           // the failing step for [3421], "" for none
};

// Converts source into a new internal-coordinate object named name (63
// characters), appended to the shell's chain and made current. slot
// chooses what is converted (residue level: the marked molecules and
// residues); scaffold is the slot preferred by automatic library entries
// (0: none); root the tree-template root atom or null. On failure the new
// object is deleted ("[3421] ..." names the reason) and the result is
// false. i_out, i_2out, r_out and r_2out as the fit leaves them.
bool vkConvertObject_(S_OB* source, const char* name, int slot, int scaffold, S_AT* root,
                      unsigned long long flags);

// The second half: fits the rebuilt, tethered object cv.target (the
// current object, virtual atoms placed) to its tether points, completes
// and counts missing atoms, carries chirality over and reports the
// deviation. False with cv.reason set for a failure that [3421] reports,
// false with an empty reason after a failure already reported.
bool convertFit(S_CONVERT& cv);

#endif
