// What the interpreter needs of the molecular object model until that
// subsystem is built: the residue-type record with its unknown sentinel and
// the per-atom internal-coordinate record that start-up allocates.
#ifndef VKB_ENGINE_OBJECTS_OBJMODEL_SERVICES_H
#define VKB_ENGINE_OBJECTS_OBJMODEL_SERVICES_H

// Residue classes that the interpreter names.
enum { RETY_UNKNOWN_CLASS = 13 };

// One residue type of the shell's chain.
struct S_RETY {
  char code;             // one-letter code
  char name[5];          // at most 4 characters compared
  char* description;     // owned
  int classIndex;        // 0 amino acid ... 13 unknown
  int entry;             // byte offset of the entry's "nare" line in the
                         // library text, -1 for none
  float referenceArea;   // accessible area that relative values divide by
                         // (the first value of the "nare" line)
  S_RETY* next;
  int length;            // bytes to the next entry's "nare" line
  float value2;          // the second value of the "nare" line / 1000
};

#include "engine/objects/objtree.h"  // for S_VK, which start-up allocates

// Fills the record as the unknown sentinel that ends the chain: class 13,
// code 'X', entry -1, name "xxx", description "unknown". Returns 1, or 0
// when the description cannot be allocated.
int mkUNKrety(S_RETY* type);

struct S_OB_;
// Counts of the model that the built-in function Nof reads: codes of the
// atom-code library, segments, and the distance restraints, tethers and
// variable restraints of an object (0 for a Cartesian-only object). The
// model keeps none of them yet.
int nofLibraryCodes();
int nofSegments();
int nofDistanceRestraints(const S_OB_* object);
int nofTethers(const S_OB_* object);
int nofVarRestraints(const S_OB_* object);

#endif
