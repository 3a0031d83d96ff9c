// Atom types by ordered SMARTS tables: the row record of a type table and
// the built-in table of MMFF94 atom types. The typing itself is
// ChemicalData::assignCustomTypes and assignMMFF (chem/model/customtypes.cpp).
#ifndef VKB_CHEM_MODEL_CUSTOMTYPES_H
#define VKB_CHEM_MODEL_CUSTOMTYPES_H

// One row of a type table. An empty SMARTS text makes a row that never
// matches; a null SMARTS pointer ends the table. Only the SMARTS text and
// the type number take part in typing.
struct S_CUSTOM_TYPE {
  const char* smarts;
  const char* name;
  int type;
  const char* description;
};

// The MMFF94 atom types: 162 rows, then the end row.
extern const S_CUSTOM_TYPE mmff_types[];
enum : int { kMmffTypeRows = 162 };

#endif
