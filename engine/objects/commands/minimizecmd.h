// The minimize command (vkMinimize: plain, tether, Cartesian/MMFF and
// stack forms) and the preparations it shares with the energy listing and
// the searches: the variable selection exchanged into the free set
// (ppslfx, ppslfx2 in sampleslots.cpp) and back (rrolfx), the two atom
// selections of the energy with the transparent molecules (fill_nslat12)
// and the self-tether points (nTsTethers).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_MINIMIZECMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_MINIMIZECMD_H

// Bits of ppslfx's flags: the Cartesian form over an atom selection, and
// the backbone atoms freed too (the keyword full).
const unsigned long long PP_ATOMS = 1ull << 63;
const unsigned long long PP_FULL = 1ull << 12;

// Molecule flag: no van der Waals pairs with other such molecules (the
// pair lists and the energy read it); the object's flag is set when any
// molecule has it. Bit 16, the energy flag that show molecule lists as
// "T": bit 0 is set on every molecule by the readers.
const unsigned int ML_TRANSPARENT_FLAG = 1u << 16;
const unsigned int OB_TRANSPARENT_FLAG = 1u << 16;

// The handler of the verb minimize. rrolfx's result (1) after a run, 0
// after a reported error; ffMethod, the term switches and the free set are
// given back on every return.
int vkMinimize();

// The command's variable selection becomes the free set of its object
// (made current, the previous one kept in sh->svob) and the two energy
// slots are filled. With PP_ATOMS and an atom selection, the three
// variables of its atoms (backbone names excepted unless PP_FULL) become
// the free set of their object instead and the whole object is the energy
// selection. *saved receives the variable slot that holds the former free
// set (0 when slot 0 was not touched; rrolfx puts it back). 1, or 0 after
// the error.
int ppslfx(int* saved, unsigned long long flags);
// The command's first and second atom selections become sh->slat1 and
// sh->slat2 (the whole current object in a temporary slot without one);
// sh->nslat counts those given below object level. switching: the first
// selection's object becomes current. The option transparent= marks its
// molecules transparent (without it every molecule takes l_intraMolVW).
// 1, or 0 when no temporary slot was left.
int fill_nslat12(int switching);
// The variable selections of a search (sampleslots.cpp): the command's
// first variable selection gives the variables to sample (*sample, *count
// of them), the second those minimised after each step (default: the free
// ones), which become the free set; *saved is the slot holding the former
// free set (0: untouched; rrolfx puts it back). Variables a search never
// samples (omega, peptide-like torsion types, bond angles off the virtual
// atoms, the '~' mark) are dropped unless the keyword all is given. 1, or 0
// after an error.
int ppslfx2(int* saved, int* sample, int* count);
// Exchanges variable slot s with the free set (slot 0) through slot 30
// and rebuilds the current object's tree. 1 at once for slot 0; vkge's
// result otherwise.
int rrolfx(int s);
// With the option selftether= and the ts term on, the selected atoms of
// the current object (dummies excepted) take their positions as
// self-tether points and every other atom loses its point. The number of
// points set; 0 and nothing changed otherwise.
int nTsTethers();

#endif
