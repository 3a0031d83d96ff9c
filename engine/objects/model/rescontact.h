// Residue contact areas: how much of each residue's solvent-accessible
// surface each other residue covers, as a residue-by-residue matrix, or
// compared between two matching structures as one difference score.
#ifndef VKB_ENGINE_OBJECTS_MODEL_RESCONTACT_H
#define VKB_ENGINE_OBJECTS_MODEL_RESCONTACT_H

// Flag bits of clContact.
enum : unsigned long long {
  CONTACT_DIFFERENCE = 0x80,  // compare structure 1 (slots 1, 2) with 2 (slots 3, 4)
  CONTACT_TWO = 0x1000        // rows from slot 1, columns from slot 2
};

// Contact areas between the residues of atom-selection slots. Without
// CONTACT_TWO one selection (slot 1) against itself gives a square,
// symmetric matrix; with it, rows are slot 1's residues and columns slot
// 2's. Only atoms whose name begins with c, n, o or s take part, with the
// probe waterRadius added to their radii. Area mode: *out (an S_VAMT**)
// receives a new scratch matrix. Difference mode: the matrix is the system
// matrix M_out, slots 3 and 4 must match slots 1 and 2 atom by atom
// within each residue, and *out (a double*) receives the score. Either
// mode leaves the strongest contacts as text in s_out. 1, or 0 after a
// message or when a selection is empty.
int clContact(int slot1, int slot2, int slot3, int slot4, unsigned long long flags, void* out);

#endif
