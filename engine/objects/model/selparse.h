// The selection parser's internal state shared by its families: the parse
// record, one classified item of a field, and the per-level item handlers
// (object and molecule items, residue items, atom and variable items).
#ifndef VKB_ENGINE_OBJECTS_MODEL_SELPARSE_H
#define VKB_ENGINE_OBJECTS_MODEL_SELPARSE_H

#include <cstdint>

#include "engine/objects/model/objtree.h"

// State of one vkSelect call.
struct S_SELPARSE {
  char kind;             // 'a', 'v' or 'V'
  int slot;              // atom slot the tree marks are built in
  int vslot;             // variable slot (kinds v and V)
  uint32_t bit;          // 1 << slot
  uint32_t vbit;         // 1 << vslot
  int level;             // level of the field being parsed
  bool twoCharPrefix;    // the prefix was "x_"
  const char* rest;      // the text after the item, for the PDB entry name
  int code;              // illegal-selection code of a failure; -1 when the
                         // failure was reported directly
};

// One item of a field, classified once before the field's pass.
struct S_SELITEM {
  char* text;            // the item (a NUL-terminated copy)
  int kind;              // the level's item kind
  bool predicate;        // tested per node in the field's pass
  bool exact;            // the pattern holds no wildcard: compared as text
  const char* pattern;   // pattern text of name items
  long n1, n2;           // numbers of ranges
  int hits;              // nodes the item marked in the pass
  char ins;              // insertion character of residue numbers
  uint32_t bits;         // display bits, code sets and the like
  double limit;          // a real limit (gradient length)
};

// Residue numbers as keys: number * 256 + insertion character.
inline long residueKey(long number, char ins) { return number * 256 + (unsigned char)(ins ? ins : ' '); }

// Whether the item text is a pattern with wildcards.
bool selHasWildcard(const char* text);
// Name test of an item: exact comparison or the pattern matcher.
bool selNameMatch(const S_SELITEM& item, const char* name);
// Reads "n" or "n:m" after the given prefix length: 1 with the numbers
// (m = n without ":"), 0 for no digits or ":" without digits.
int selNumbers(const char* text, long* n1, long* n2);

// Classification: 1, or 0 after a failure (p.code set).
int selPrepareObject(S_SELPARSE& p, S_SELITEM& item);
int selPrepareMolecule(S_SELPARSE& p, S_SELITEM& item);
int selPrepareResidue(S_SELPARSE& p, S_SELITEM& item);
int selPrepareAtom(S_SELPARSE& p, S_SELITEM& item);

// Predicate tests of one node.
bool selTestObject(const S_SELPARSE& p, const S_SELITEM& item, S_OB* ob);
bool selTestMolecule(const S_SELPARSE& p, const S_SELITEM& item, S_ML* ml);
bool selTestResidue(const S_SELPARSE& p, const S_SELITEM& item, S_RE* re);
// Kind a: 1 marks the atom. Kinds v and V: bits 0, 1, 2 mark the torsion,
// angle and bond.
int selTestAtom(const S_SELPARSE& p, const S_SELITEM& item, S_AT* at);

// Items that are not per-node tests, applied after the pass: 1, or 0
// after a failure.
int selApplyObject(S_SELPARSE& p, S_SELITEM& item);
int selApplyMolecule(S_SELPARSE& p, S_SELITEM& item);
int selApplyResidue(S_SELPARSE& p, S_SELITEM& item);
int selApplyAtom(S_SELPARSE& p, S_SELITEM& item);

// Marks on variables of an atom (bits 0 to 2 of marks: torsion, angle,
// bond).
void selMarkVariables(S_AT* at, uint32_t vbit, int marks);

#endif
