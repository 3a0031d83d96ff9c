// Tautomer sets of 3D molecules and histidine residues: building a set
// from the chemical model's enumeration into the molecule's extra record,
// switching the 3D atoms between its forms by masking hydrogens, finding
// the form of the hydrogens present, and forms combined over residues.
#ifndef VKB_CHEM_SHELL_TAUTOSETS_H
#define VKB_CHEM_SHELL_TAUTOSETS_H

#include <cstdint>

class ChemicalData;
struct S_ML_;
struct S_RE_;
struct TautoExtra;
template <class T> class GVector;

// Options of buildTautomers: exclusion patterns off, formal charges kept.
constexpr unsigned long long TAUTO_ALL = 4;
constexpr unsigned long long TAUTO_CHARGE = 0x800000000000000ULL;
// Molecule flag bits: a whole-molecule set built; a form applied.
constexpr uint32_t ML_TAUTOMERS = 0x800000;
constexpr uint32_t ML_TAUTOMER_SET = 0x4000000;
// Residue flags (the sixth residue value): a residue set built.
constexpr int RE_VALUE_FLAGS = 5;
constexpr int16_t RE_TAUTOMERS = 8;

// Builds the set of the molecule (residue null) or of a histidine residue
// (its molecule). Forms kept in the low 16 bits, forms found above; 0 when
// nothing was built. *nHydrogens (may be null) grows by the hydrogens
// built for forms that need them.
int buildTautomers(S_ML_* molecule, S_RE_* residue, int* nHydrogens, unsigned long long options, float window);
// Applies form t of the set; *same (may be null) tells whether the atoms
// already were in it; withCodes also sets atom codes and charges.
void setTautomer(TautoExtra* set, int t, bool* same, bool withCodes);
// The first form whose hydrogen mask is the current one, or -1.
int getTautomerByHydrogenMask(TautoExtra* set);
// Over a residue's set, the whole-molecule set or the residue sets
// combined (e0 + N0 * (e1 + N1 * ...), ascending residue number).
int getTautomerByHydrogenMask(S_ML_* molecule, S_RE_* residue);
int nofTautomer(S_ML_* molecule, S_RE_* residue);
int setTautomer(S_ML_* molecule, S_RE_* residue, int index);
int setTautomerByHydrogenMask(S_ML_* molecule, S_RE_* residue);
// The tautomers of chemical into out (one reference each, at most
// capacity); a null chemical writes one null. The number written.
int chemical_split_tauto(ChemicalData* chemical, ChemicalData** out, int capacity);
// Puts the molecule (its object, residues, atoms) or the residue (its
// object, molecule, atoms) into the selection slot; the slot's bit.
uint32_t slml(S_ML_* molecule, int slot);
uint32_t slre(S_RE_* residue, int slot);
// The positions into values of the forms kept: ascending value, the
// lowest first, then those within window of it (all when window <= 0).
GVector<int> tautomerOrder(const GVector<double>& values, float window);

#endif
