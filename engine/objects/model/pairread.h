// Pair lists read from text, atom names of pairs saved and restored across
// a ligand edit, objects renamed inside every pair-distance set, and the
// short text forms of a set and of an atom reference. None of it draws, so
// it stays with the set in the object model.
#ifndef VKB_ENGINE_OBJECTS_MODEL_PAIRREAD_H
#define VKB_ENGINE_OBJECTS_MODEL_PAIRREAD_H

#include "base/values/kivmap.h"
#include "base/values/kivstring.h"

struct S_AT_;
struct S_OB_;

// read distance <as_> <s_file> [name=<s_>] [add=<i_>]: a distance set from
// lines of two atom tokens and a label, stored as the only item of a
// parray. 1 on success, 0 after a reported error.
int vkReadPairDist();

// The first atom named atomName in a residue numbered number whose
// selection mask shares a bit with mask, in the molecule named molName
// (null or empty: any); *atomNumber its 0-based place in the object's
// atom chain. Null and 0 when there is none.
S_AT_* findAtomByRenu(const S_OB_* object, unsigned int mask, int number, const char* atomName,
                      const char* molName, int* atomNumber);

// Atom name -> 0-based chain position over every atom of the object, the
// last atom winning for a repeated name; a null map without atoms.
KivMap<KivString, int> atnumMap(const S_OB_* object);

// Every distance-restraint set of the user parrays: its atom names saved
// (and its cache dropped), or its references restored from them. 1.
int saveCnAtomNames();
int restoreCnAtomNames();

// renameObject on every set of the user parrays. 1.
int rename_in_pairdist(const char* oldName, const char* newName);

#endif
