// Atomic numbers from the engine's atom-name convention: one-letter
// elements in lower case ("c", "n"), two-letter ones capitalised ("Cl").
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_ELEMENTS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_ELEMENTS_H

// The atomic number of an atom name: 0 for a name beginning with "*", -1
// for anything not covered (a bare capital "C" included).
int fnMendel(const char* name);
// The position of an exact symbol in the list "d", "h", "He", ... "Lr",
// or -1.
int fnMendel_old(const char* symbol);

#endif
