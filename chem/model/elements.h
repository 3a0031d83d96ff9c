// The element table: one row per element code, the chemical elements 1 to
// 103 and the pseudo-elements of queries (any atom, classes, R labels,
// pharmacophore points); row 182 ends symbol lookups.
#ifndef VKB_CHEM_MODEL_ELEMENTS_H
#define VKB_CHEM_MODEL_ELEMENTS_H

struct S_ELEMENT {
  char symbol[4];      // two characters padded with blanks ("C ", "Cl")
  int kierRadius;      // atom size in hundredths (only its ratio to carbon's counts)
  double avgWeight;    // average atomic weight
  double monoWeight;   // mass of the most abundant isotope
  int organicClass;    // 1 C, 2 N, 3 O, 4 F, 5 P, 6 S, 7 Cl, 0 otherwise
};

extern const S_ELEMENT Elements[183];

#endif
