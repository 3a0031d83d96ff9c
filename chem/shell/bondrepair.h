// Bond orders and aromaticity of molecules read from coordinates or edited
// in 3D: the chemical model finds ambiguous bonds, types bonds from the
// geometry and finds aromatic rings; the results go back to the 3D bonds.
#ifndef VKB_CHEM_SHELL_BONDREPAIR_H
#define VKB_CHEM_SHELL_BONDREPAIR_H

#include <cstdint>

struct S_ML_;

// Flags of chemical_fixBonds.
enum : unsigned long long {
  FB_AMBIGUOUS = 1ull << 8,  // delete the bonds the chemical model finds ambiguous
  FB_TYPES = 1ull << 26,     // assign the bond types from the geometry
  FB_RESIDUES = 1ull << 29,  // choose the atoms of automatically bonded residues
};

// The molecule flag set when a bond was deleted or retyped.
enum : uint32_t { ML_BONDS_FIXED = 0x4000000u };

// Repairs the bonds of the molecule's atoms of mask; the number of
// ambiguous bonds found (0 without FB_AMBIGUOUS).
int chemical_fixBonds(S_ML_* molecule, uint32_t mask, unsigned long long flags);
// The aromatic rings of the molecule's present atoms as engine types 5
// and 6; warns of flat chiral centres.
void chemical_arom2keckule(S_ML_* molecule);
// The same without the ring test and the warning, every aromatic bond
// written with 4 added to its type; the chemical's aromatic ring count.
int chemical_aroma_plus(S_ML_* molecule);

#endif
