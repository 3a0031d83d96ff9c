// Molecular objects from chemical records: a Cartesian object that mirrors
// a chemical atom for atom (chemical_to_ob), its conversion into an
// internal-coordinate object with hydrogens, MMFF94 types and charges, the
// SMILES tree order and an optional Cartesian minimisation
// (buildObjectFromChemical), and the command build chemical.
#ifndef VKB_CHEM_SHELL_CHEMOBJECT_H
#define VKB_CHEM_SHELL_CHEMOBJECT_H

class ChemicalData;
struct S_OB_;

// A new Cartesian object of the chemical, appended to the shell's chain
// and made current; null after a message. name (at most 63 characters)
// or, when null, the chemical's name. Keyword flags: binary (bit 4) skips
// countObject, hydrogen (27) builds hydrogens, type (38) or charge (59)
// assigns MMFF94 types, charge also MMFF94 charges.
S_OB_* chemical_to_ob(ChemicalData* chemical, const char* name, unsigned long long flags);

// The chemical as a new object named name (null: the chemical's name),
// made a valid unique object name: with simple (bit 30) the Cartesian
// object only; else an internal-coordinate object with hydrogens, MMFF94
// types and charges, its tree in the order of the chemical's SMILES with
// tree (bit 39), minimised in Cartesian space with cartesian (bit 63).
// Other bits pass to chemical_to_ob. 1, or 0 after a message.
int buildObjectFromChemical(ChemicalData* chemical, const char* name, unsigned long long flags);

// build chemical <chem_array> [name=<s>] [convert [cartesian]]: one object
// per non-empty chemical, Cartesian copies by default.
int buildChemical();

#endif
