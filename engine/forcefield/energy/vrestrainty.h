// Variable-restraint types: multidimensional restraints on the torsions,
// angles and bond lengths of residues, read from the built-in text vekrst.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_VRESTRAINTY_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_VRESTRAINTY_H

// One restrained variable of a type; a type's list ends with position 0.
struct S_ONTY {
  char pattern[16];   // residue pattern, such as "ala*" or "*"
  int position;       // position within the pattern
  double centre;      // radians, or Angstrom for bond lengths
  double width;
  char name[16];      // variable name; "b..." is a bond length
};

struct S_RSTY {
  S_ONTY* vars;       // first variable
  double energy;
  double w2;          // width squared
  double prob;        // >= 0
  unsigned char kind; // 1 "rs ", 0 "rse", 2 "rsr"
  char name[32];
};

// A variable-dependence type: rows of m points, each row periodic with
// period m - 1, and 6 cubic coefficients per cell.
struct S_DETY {
  int rows1;          // rows - 1
  int m;              // points per row
  float period;
  float* values;      // (rows1 + 1) * m
  float* coef;        // 6 per cell, cell k of row i at 6 * (i * m + k)
};

// Fills the dependence type's coefficients: the cubic of the one-row
// torsion maps along every row.
void ppqfdety(S_DETY* t);

// Reads vekrst (name only resolved) into sh->rsty and sh->onty: 1, or 0
// after the error with both tables freed.
int rd_rsty(const char* name, unsigned long long flags);
void freeVariableRestraintTypes();

#endif
