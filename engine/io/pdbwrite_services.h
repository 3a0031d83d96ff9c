// The order of atoms within a residue that the PDB writer sorts by, until
// the residue lines are built: wtna, the key of an atom name, and ceatna,
// the comparison of two atom pointers in the form a sort routine passes.
#ifndef VKB_ENGINE_IO_PDBWRITE_SERVICES_H
#define VKB_ENGINE_IO_PDBWRITE_SERVICES_H

// The ordering key of an atom name within a residue: n, ca, c, o first (in
// that order), then one-character names, then by the position letters of
// the second to fourth characters in Greek order (a b g d e z h).
int wtna(const char* name);
// wtna of the first atom's name minus that of the second's; a and b point
// to atom pointers.
int ceatna(const void* a, const void* b);

#endif
