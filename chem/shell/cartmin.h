// The MMFF94 minimisation in Cartesian space of objects built from
// chemicals and SMILES: the MMFF tables loaded on demand, the run under
// its own energy terms and settings (every one given back afterwards), and
// the freeing of all internal-coordinate variables with their fixed state
// saved one bit up in each mask.
#ifndef VKB_CHEM_SHELL_CARTMIN_H
#define VKB_CHEM_SHELL_CARTMIN_H

struct S_OB_;

// Makes sure the MMFF bond-bending, bond-stretching, torsion and van der
// Waals tables are loaded; 1, or 0 after "[889] MMFF libraries are not
// loaded".
int rdMMFFLibraries();

// Minimises the object with MMFF94 (van der Waals soft, 1-4, torsions,
// phase angles, bond angles and lengths, variable restraints; strong
// chirality restraints), shaking it and starting again while the minimiser
// stops on its numerical gradient and the call budget lasts. Every energy
// term, ffMethod, vwMethod, vwSoftMaxEnergy, rsChiralWeight, mncalls,
// l_warn, the atom selection set and the current object are as before on
// return. 0 only when the MMFF tables cannot be loaded.
int minimizeCartesian(S_OB_* object);

// Every variable of the object free (each of the three variable masks of
// every atom becomes twice its value plus 1), and back (shifted right).
void unfixSaveAll(S_OB_* object);
void fixRestoreAll(S_OB_* object);

#endif
