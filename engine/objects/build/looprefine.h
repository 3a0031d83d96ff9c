// Closing a loop copied from the loop database onto its anchors: a
// minimisation of temporary tethers over the loop's torsions (refineLoop).
#ifndef VKB_ENGINE_OBJECTS_BUILD_LOOPREFINE_H
#define VKB_ENGINE_OBJECTS_BUILD_LOOPREFINE_H

struct S_AT_;

// The loop of the current object from C-in cin to C-out cout: C-in, the
// bond atom of C-out (CA-out) and C-out are tethered to anchor[0],
// anchor[1] and anchor[2] (weight 1) and only the loop's torsions other
// than proline phi and omega are minimised onto them, so that its bond
// lengths, angles and peptide bonds stay as they are. Afterwards the atoms that hang from C-out (O-out, the next
// residue's N and the atoms on it and its alpha carbon) are measured anew
// against the closed loop from where they were, so that the chain beyond
// keeps its place when the object is rebuilt from its variables. The
// anchors go back on their positions through the variables: C-in by its
// own torsion, and the loop's end is closed exactly (StickLoop) onto
// CA-out and C-out, so that the bonds joining the loop stay sound.
// Settings, energy-term switches, variable masks, tree links and tethers
// are given back. The "tz" term holds the mean squared deviation that the
// closure leaves at the loop's end (its distances from their targets). 1,
// or 0 when the variable tree could not be built.
int refineLoop(S_AT_* cin, S_AT_* cout, const double anchor[3][3]);

#endif
