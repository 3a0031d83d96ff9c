// Hydrogen-bond pairs, hydration types and MMFF bond charge increments:
// their records and the readers of their built-in texts.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_NBTYPES_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_NBTYPES_H

enum { HB_DEFAULT_TYPES = 25, HD_TYPES = 400, BCI_TYPES = 200 };

struct S_HBSQ {
  double a;       // A of the 10-12 potential
  double ba;      // B / A
  unsigned char defined;
};

struct S_HDTY {
  double radius;    // heavy-atom radius
  double water;     // solvation energy density of water transfer
  double apolar;    // second (apolar) density
  double membrane;  // membrane density
  double volume;    // excluded volume
  unsigned char defined;
};

// Each reads its built-in text (name only resolved): 1, or 0 after the
// error. rd_hbty: vekhbt; rd_hdty: vekhdt; rd_chty: vekbci.
int rd_hbty(const char* name, unsigned long long flags);
int rd_hdty(const char* name, unsigned long long flags);
int rd_chty(const char* name, unsigned long long flags);
// The increment of the bond between MMFF types a and b as stored:
// row a, column b.
float bciAt(int a, int b);
// Frees the three tables.
void freeNonbondedTypes();

#endif
