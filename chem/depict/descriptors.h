// The molecular descriptors: four named groups of numbers computed from a
// chemical's atoms and bonds (mass, atom and bond counts, connectivity,
// Zagreb, Wiener and kappa indices). The operations are members of
// ChemicalData (chem/model/chemdata.h); the tables are here for callers that
// walk the groups.
#ifndef VKB_CHEM_DEPICT_DESCRIPTORS_H
#define VKB_CHEM_DEPICT_DESCRIPTORS_H

// One descriptor: its name and the slot of its group's work array.
struct S_DESC {
  const char* name;
  int slot;
};

// One group: its name, how it is computed (0 atom counts, 1 bond counts,
// 2 physical, 3 topology) and its descriptors, ended by a null name.
struct S_DESC_GROUP {
  const char* name;
  int kind;
  const S_DESC* desc;
};

// The groups in order, ended by a null name.
extern S_DESC_GROUP Descriptors[];

#endif
