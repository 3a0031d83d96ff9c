// Conversion of a Cartesian object into an internal-coordinate object:
// vkConvertObject_ rebuilds every residue from the residue library (or an
// entry written on the spot), tethers each rebuilt atom to its source atom
// and then fits and completes the new object (convertFit). Flags are
// keyword flags (KF_*): type, unique, exact, selection, graphic, charge,
// tether, heavy, refresh, none, simple, tree.
#ifndef VKB_ENGINE_OBJECTS_MODEL_CONVERT_H
#define VKB_ENGINE_OBJECTS_MODEL_CONVERT_H

#include "engine/objects/model/objtree.h"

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

// The rebuild's steps shared by its two files (convert.cpp and
// converttermini.cpp). pair is the chain being built: pair[0] the atom the
// next residue hangs on, pair[1] the tail of the new object's atom chain.
namespace convtree {

// A carboxyl end seen at a molecule's end: the source's terminal oxygen
// and the new last residue's carbonyl carbon and oxygen.
struct OxtEnd {
  S_AT* oxt;
  S_AT* c;
  S_AT* o;
};

// A variable name of at most four characters into a five-byte field.
void setVarName(char* to, const char* from);
// The class of a residue type; 13 (unknown) for none.
int rtClass(const S_RETY* type);
// dtAtom that keeps pair pointing at live atoms.
void dropAtom(S_AT* atom, S_AT** pair);
// Deletes the hydrogen child of atom (a rebuilt atom whose parent and
// grandparent are tethered) that, placed on the source atoms, lies nearest
// to the source atom bonded; only in a residue with a type.
void dropBondHydrogen(S_AT* atom, const S_AT* bonded, S_AT** pair);
// The C-terminal group of the new molecule onto its last amino residue;
// false with cv.reason set.
bool mergeCterminal(S_CONVERT& cv, S_ML* ml, S_AT** pair);
// The N-terminal group onto the molecule's second residue; false with
// cv.reason set, or false after [797] with no reason.
bool mergeNterminal(S_CONVERT& cv, S_ML* ml, S_AT** pair);
// Joins the rebuilt atoms of a and b (source atoms) by an extra bond when
// both exist; true when the ring was closed.
bool closeRing(const S_OB* target, const S_AT* a, const S_AT* b, S_AT** pair);
// The rebuilt atom tethered to the source atom, or null.
S_AT* rebuiltOf(const S_OB* target, const S_AT* source);
// Collects the terminal oxygen of the source molecule's last residue for
// the new molecule into ends[*n] (room for one more); warns where it
// stands.
void collectOxt(const S_ML* source, const S_ML* ml, OxtEnd* ends, int* n);
// Adds the terminal oxygen of one collected end; false after the
// allocation message.
bool addOxt(const OxtEnd& end, unsigned long long flags);

}  // namespace convtree

#endif
