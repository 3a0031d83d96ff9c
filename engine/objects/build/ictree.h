// The internal-coordinate tree of the current object: rigid bodies and tree
// order (vkge), Cartesian coordinates from the variables (vkcoat, vkeiat),
// the frame of an atom (clrmrv) and the torsion masters of phase angles
// (mkadat).
//
// The laboratory frame: the shell's three root atoms sit at (-1,-1,0),
// (-1,0,0) and (0,0,0), each the bond atom of the next; the third root's
// bond direction is (1,0,0) and its normal (0,0,1). An atom hanging from
// the third root with angle a and torsion t lies at bond length from the
// origin, angle a from the -x axis, and torsion t measured from the first
// root's side (-y) in the IUPAC sense.
#ifndef VKB_ENGINE_OBJECTS_BUILD_ICTREE_H
#define VKB_ENGINE_OBJECTS_BUILD_ICTREE_H

struct S_OB_;
struct S_AT_;

// Groups the current object's atoms into rigid bodies (sh->rbli, sh->nrb),
// links the tree order, captures every rigid atom's place in its body from
// the present coordinates and rebuilds the free-variable list. 1, or 0
// after an error was reported.
int vkge();
// Forgets the variable-tree table and the free-variable list when they
// were built for object (any object: null), whose atoms changed or went:
// the next user builds them again instead of reading freed atoms.
void dropVariableTree(const S_OB_* object);
// Places the current object's atoms from their variables; a Cartesian
// object is left alone.
void vkcoat();
// Places one atom from its variables and its bond atom's frame.
void vkeiat(S_AT_* atom);
// The frame of atom a from the positions of g, p and a: unit axes e1 (bond),
// e2, e3 (normal) into axes[0..8] and p's position into axes[9..11]. 1, or
// 0 after [860].
int clrmrv(const S_AT_* g, const S_AT_* p, const S_AT_* a, double axes[12]);
// Resolves the torsion masters of the object's phase angles and cuts a
// chain whose last atom leads back to the first.
void mkadat(S_OB_* object);
// Sets the root atoms to the laboratory frame.
void pinRootFrame();

#endif
