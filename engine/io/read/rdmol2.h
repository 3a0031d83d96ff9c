// The MOL2 reader: one new object per molecule record, with atoms, atom
// codes, partial charges, bonds and their codes, and the CRYSIN cell.
#ifndef VKB_ENGINE_IO_READ_RDMOL2_H
#define VKB_ENGINE_IO_READ_RDMOL2_H

enum : unsigned long long {
  MOL2_DELETE = 1ULL << 8,    // replace an object of the same name
  MOL2_MEMORY = 1ULL << 60    // the text is in the input buffer already
};

// Reads the MOL2 text of the input buffer (MOL2_MEMORY) or of the file the
// command names next (default "def"); name, when given, names the objects
// instead of the molecule lines. 1 when read to the end, 0 after a
// reported error (the object being built is deleted).
int rdMol2(const char* name, unsigned long long flags);
// The MOL2 bond-type code of a bond type text (lower case; null or "" 0).
int mol2BondCode(const char* type);

#endif
