// The seventeen parameter texts built into the program, each one
// NUL-terminated string, and the table through which the readers take them.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_PARTEXTS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_PARTEXTS_H

// Index of each text in the table, in the order the texts are listed.
enum E_PARTEXT {
  PT_VEKBST, PT_VEKBBT, PT_VEKTOT, PT_VEKTOR, PT_MMFFBST, PT_MMFFBBT, PT_MMFFTOT,
  PT_VEKVWT, PT_MMFFVWT, PT_VEKHBT, PT_VEKHDT, PT_VEKBCI, PT_VEKCOD, PT_VEKRES,
  PT_VEKCMP, PT_VEKCNT, PT_VEKRST, PT_NTEXTS
};

// The text a reader reads for index k, and its label in the readers'
// messages ("built-in vekcnt" ...).
const char* parText(int k);
const char* parTextLabel(int k);

// Test hook: reads text in place of the built-in text k until it is reset
// with null. The program never calls it.
void parTextOverride(int k, const char* text);

#endif
