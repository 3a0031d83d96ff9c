// Names the shell accepts: makeVekName turns any text into a valid and
// optionally unique shell or object name; command words by their text;
// names of nodes of the molecular tree; the reserved object names.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_VEKNAME_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_VEKNAME_H

#include "engine/shell/interp/cmwords.h"  // for the KF_* bits of E_MKNAME

class KivString;
struct S_OB_;
typedef S_OB_ S_OB;

// Options of makeVekName: the keyword-flag bits that callers pass.
typedef unsigned long long E_MKNAME;
enum : unsigned long long {
  MKNAME_VALID = KF_auto,            // make the text a valid name
  MKNAME_NUMBERS = KF_number,        // digit prefix only for a pure integer
  MKNAME_TABLE = KF_table,           // "table.column" form
  MKNAME_UNIQUE = KF_unique,         // free among shell or object names
  MKNAME_OBJECT = KF_molecule,       // object-name rules
  MKNAME_NOTRESERVED = KF_object     // REC, LIG, VEK get a 1 appended
};

// The name in a static buffer of 127 bytes, overwritten by the next call;
// limit -1 gives the default (64 for objects, else 127).
const char* makeVekName(const char* text, int limit, E_MKNAME options);
// Keyword code 0..322 (322 for the empty word) of an exact word, or -1.
int findCommandWord(const KivString& word);
// findCommandWord of text, or of its first length characters.
int findCmwd(const char* text, int length);
// Name of the node at name level (keyword codes; cm_none: the node's own).
const char* lvna(void* node, int level, int nameLevel);
// True for exactly "REC", "LIG" or "VEK".
bool isForbiddenObjectName(const char* name);
// Makes the object the current one and builds its internal geometry; 1,
// or 0 after a failure (the first object is then the current one).
int setCurrentVekObject(S_OB* object);
// The letter 'a' + n as a text (static two-byte buffer).
const char* itona(int n);

#endif
