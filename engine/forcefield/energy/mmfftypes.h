// MMFF94 atom typing and charges: the ring search with its Hueckel count,
// the ring pretypes, the element rules, and the formal and partial charges.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_MMFFTYPES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_MMFFTYPES_H

struct S_OB_;
struct S_AT_;

// True when the object typed last had an atom whose name begins with 'h';
// the oxygen rules read it (a lone oxygen without hydrogens is taken as
// charged only when hydrogens were built).
extern int H_built;

// Types every atom of object whose selection mask has slot's bit: rings and
// aromaticity, the ring pretypes, the element rules, then the atom-code
// refinement by hydrogen counts, then the hydrogens. Marks the bonds of
// aromatic rings aromatic and adjusts formal charges of charged rings.
// Returns the number of non-hydrogen atoms typed; adds the typed hydrogens
// to *nHydrogens when it is not null.
int setMMFFtypes(S_OB_* object, int* nHydrogens, int slot);

// Types one atom by the element rules (fnMMFFty with H_built); a found type
// that differs from the one of the atom's code sets the code (MMFFtoCD).
// 1, or 0 after warning [20] when no type applies (the code is kept).
// Outside setMMFFtypes the atom's ring pretype is taken as 0.
int fnMMFFcd(S_AT_* atom);

// The MMFF94 type of one atom from its element, real neighbours, bond
// codes, charges and ring pretype; 0 when none applies.
int fnMMFFty(S_AT_* atom, int hBuilt);

// The oxide-oxygen test: a name beginning with 'o' and a bond that is not
// single, or fcharge12 below -5, or exactly one real neighbour.
int isOx(const S_AT_* atom, int bondCode);

// MMFF94 partial charges: slot 0 the current object, otherwise every object
// whose selection mask has the slot's bit; only atoms with the slot's bit.
void setChargeMMFF(int slot);

// The formal charge (elementary charges) MMFF94 gives an atom of type t;
// may change the atom's fcharge12 (isonitrile, unknown charged types).
double formalCharge(int type, S_AT_* atom);

#endif
