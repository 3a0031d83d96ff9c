// Atom codes: the reader of the built-in code text, the list of distinct
// code names, and the map from MMFF types to codes.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_ATOMCODES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_ATOMCODES_H

// Reads vekcod into the shell's 500 atom codes (name only resolved).
// 1, or 0 after "[3529] ...".
int rd_atcd(const char* name, unsigned long long flags);
// The atom code of an MMFF type: 0 for type 0, the lowest code of a type
// 1..199, or -1 after [635] (no such code) or [634] (no such type).
int MMFFtoCD(int type);
// Rebuilds mmff2atcd from the defined codes; the lowest code of a type
// wins. Start-up calls it as well (no codes yet: an empty map).
void rehash_mmff2atcd();
// Frees the list of names; deleteShell calls it through the libraries.
void freeAtomCodeNames();

#endif
