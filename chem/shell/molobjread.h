// The Molfile and SD reader into molecular objects: every record becomes
// one object (or, stacked, one conformation of the first), with the
// engine's own property lines, attachment points, R-group labels, SD data
// fields and the chirality flags the chemical model gives the record.
#ifndef VKB_CHEM_SHELL_MOLOBJREAD_H
#define VKB_CHEM_SHELL_MOLOBJREAD_H

#include <cstdint>

struct S_AT_;

// Flag bits of rdMol.
enum : unsigned long long {
  RDMOL_AUTO = 1ULL << 3,        // make object names unique
  RDMOL_DELETE = 1ULL << 8,      // delete an object of the same name first
  RDMOL_HYDROGENS = 1ULL << 27,  // build missing hydrogens
  RDMOL_SIMPLE = 1ULL << 30,     // blank lines before a header skipped; the input buffer kept
  RDMOL_TYPES = 1ULL << 38,      // MMFF atom types
  RDMOL_STACK = 1ULL << 50,      // the records are conformations of one object
  RDMOL_CHARGES = 1ULL << 59,    // MMFF atom types and charges
  RDMOL_FROM_CODE = 1ULL << 60   // no command words; molecules split; all records
};

// Reads the Molfile or SD text the current command names (or, with
// RDMOL_FROM_CODE, the shell's input buffer) into objects. name is the
// object name to use (null: none given; "": the default). 1, or 0 after a
// reported error; objects completed before an error stay.
int rdMol(const char* name, unsigned long long flags);

// One bond line of a record: 0-based atoms in file order, the Molfile
// bond type and stereo value.
struct S_MOLBOND {
  uint16_t a, b;
  uint8_t type, stereo;
};

// The atom's display words and colours from the "w0,...,w7;b0,...,b10"
// text of the extended atom record; the last byte copied.
int read_atom_display_from_string(S_AT_* atom, const char* text);

// Chirality flags of the count atoms of the block from their coordinates
// and the bond records through the chemical model; type-4 bonds that the
// model puts in Kekule form take that type. Returns 0.
int auto_assign_chirality(int atomCount, S_AT_* atoms, int bondCount, const S_MOLBOND* bonds, bool is3D,
                          bool hasAromaticBonds);

#endif
