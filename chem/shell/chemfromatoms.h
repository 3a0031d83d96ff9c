// Chemical records made of the atoms of 3D objects: the common road from
// an object's atoms to the chemical model. Atoms, charges, hydrogens and
// the object's own bond types are copied (bond orders are never guessed
// from distances here), the record is perceived, charged groups are
// normalised, stereo is read from the coordinates, and every 3D atom
// learns its number in the chemical (S_AT::chemNo).
#ifndef VKB_CHEM_SHELL_CHEMFROMATOMS_H
#define VKB_CHEM_SHELL_CHEMFROMATOMS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chem/model/chemical.h"

struct S_AT_;
struct S_OB_;
struct S_ML_;
struct S_BO;
struct S_VAMT;
struct S_VAPTAY;
class KivString;

// The conversion flag word (64 bits), shared by every caller.
enum : unsigned long long {
  CF_GRAPHIC = 1ull << 5,          // display words into the extended atom data
  CF_SELNAME = 1ull << 12,         // with CF_LABEL: labels are full selection names
  CF_LINK = 1ull << 16,            // link mode: only the cut bonds, as placeholders
  CF_HYDROGEN = 1ull << 27,        // keep hydrogens (front ends)
  CF_EXPLICIT_GROUPS = 1ull << 30, // charged carboxyl and nitro as C(=O)=O, N(=O)=O
  CF_NOSORT = 1ull << 31,          // keep the collection order
  CF_ALTLOC = 1ull << 34,          // every alternate location, its character kept
  CF_UNIQUE = 1ull << 40,          // rename the 3D atoms by element and number
  CF_QUERY = 1ull << 45,           // query form: radii, weights, any-bond groups, no charges
  CF_KEEP3D = 1ull << 47,          // three-dimensional, no normalisation, no layout
  CF_NOCHIRALITY = 1ull << 48,     // no chirality perception: for rings and bonds only
  CF_DROP_METALS = 1ull << 50,     // removeHydrogens' fourth argument
  CF_LABEL = 1ull << 53,           // labels from the atoms' extra labels
  CF_NOCHARGE = 1ull << 59,        // formal charges are not copied
};

// Hydrogen modes. HM_PHARMACOPHORE keeps hydrogens, takes one layer of
// neighbours of the chosen atoms in for perception and gives the
// pharmacophore form of the chosen atoms (3D, no layout).
enum { HM_KEEP = 0, HM_REMOVE = 1, HM_REMOVE_ALL = 2, HM_PHARMACOPHORE = 4 };

typedef std::vector<S_AT_*> S_ATLI;
// Alternate-location atoms by their alternate-aware selection name (the
// name without the location character).
typedef std::map<std::string, std::vector<S_AT_*>> S_ALTMAP;

// The alternate-aware selection name of an atom.
std::string altName(const S_AT_* atom);

// A new chemical of the atoms in list order (never null; empty without
// atoms). map (may be null) gets for each chemical atom the index of its
// 3D atom in the list; message (may be null) the flat-centre message.
Chemical chemical_from_atli(const S_ATLI& atoms, uint32_t mask, std::vector<int>* map, bool make2D,
                            int hydrogenMode, unsigned long long flags, KivString* message);
// Chooses the atoms of mask in the molecule, else the object, else the
// first object whose mask meets mask, into atoms (may be null), and
// converts them. Alternate locations other than " ", "1", "a" are skipped
// unless CF_ALTLOC, or entered into alternates when that is given.
Chemical chemical_from_as_li(uint32_t mask, S_OB_* object, S_ML_* molecule, std::vector<int>* map, bool make2D,
                             int hydrogenMode, S_ATLI* atoms, unsigned long long flags, KivString* message,
                             S_ALTMAP* alternates);
// Hydrogen mode 4 with pharmacophore, 0 with CF_HYDROGEN, else 1.
Chemical chemical_from_as(uint32_t mask, S_OB_* object, S_ML_* molecule, std::vector<int>* map, bool make2D,
                          bool pharmacophore, unsigned long long flags);
// Appends to the chemical parray result one chemical (as by
// chemical_from_as with the slot's bit) per object of the slot when the
// slot's level is object, else per selected molecule of those objects, in
// object-chain order; with CF_UNIQUE a chemical whose unique SMILES came
// already is dropped. The number appended, -1 when the parray cannot grow.
int chemical_from_as_multy(S_VAPTAY* result, int slot, bool make2D, bool pharmacophore, unsigned long long flags);
// The SMILES of the molecule's atoms of mask (flags 6 when 0): in the
// engine's scratch buffer with inScratch, else a heap copy the caller
// frees. Null when it cannot be allocated.
char* smiles_from_as(uint32_t mask, S_ML_* molecule, bool inScratch, unsigned smilesFlags, int hydrogenMode);
// The formula of the molecule's present atoms.
KivString chemical_formula(S_ML_* molecule);
// The molecule's attached 2D chemical (S_ML::chemical, one reference held)
// replaced by a new one of its present atoms, laid out, hydrogens removed,
// labelled by selection names; free_x2d releases it.
void mk_x2d(S_ML_* molecule);
void free_x2d(S_ML_* molecule);
// The chemical's coordinates as the rows of an n x 3 matrix (its old rows
// freed); 0 when the rows cannot be allocated.
int chemical_xyz(const ChemicalData* chemical, S_VAMT* matrix);
// Kept for its callers: 0.
int chemical_moment_of_inertia();
// A hydrogen second atom of the bond becomes a carbon 1.53 from the
// first along the bond; the second atom's index.
int recore_checkBond(ChemicalData* chemical, S_BO* bond);
// Whether a and b name each other in "_CUTPOINT_" (the text form of each
// value is exactly the other's name): the bond between them is a cut bond.
bool isCutBond(const S_AT_* a, const S_AT_* b);

#endif
