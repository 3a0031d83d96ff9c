// Residue types, universal histidines and pseudo-atoms: the
// residue-type record with its unknown sentinel, the lookup by name with
// its aliases, private types of a molecule, the protonation forms of a
// universal histidine, the ECEPP/05 pseudo-atoms of bromine and iodine,
// and the bond-type sum of an atom.
#ifndef VKB_ENGINE_OBJECTS_MODEL_RESTYPE_H
#define VKB_ENGINE_OBJECTS_MODEL_RESTYPE_H

#include "engine/objects/model/objtree.h"

// Residue classes that the interpreter names.
enum { RETY_HETERO_CLASS = 1, RETY_UNKNOWN_CLASS = 13 };

// One residue type of the shell's chain, or a private type of a molecule.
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
  // 1 + offset of a generated entry in the shell's store (sh->wrlibStore),
  // 0: a library entry. Initialised here so that the aggregate
  // initialisers of the type tables need not name it.
  int stored = 0;
};

// Fills the record as the unknown sentinel that ends the chain: class 13,
// code 'X', entry -1, name "xxx", description "unknown". Returns 1, or 0
// when the description cannot be allocated.
int mkUNKrety(S_RETY* type);
// The library type of that name (first 4 characters, then the aliases
// "asph" ash, "cyss" cys, "cysn" cyn, "gluh" glh, "lysn" lyn, "tyrn" tym,
// "hisp" hip, "hise" hie), else the class-13 sentinel (null without a
// library list).
S_RETY* furety(const char* name);
// Sets the residue's type from its name; true when it got a new private
// type of its molecule (the library does not know it). False also after
// an allocation message.
bool furetyad(S_RE* residue);
// Frees a chain of private types with their descriptions.
void freeRetyChain(S_RETY* type);
// A copy of one type record (description duplicated, next null); null
// after an allocation message.
S_RETY* copyRety(const S_RETY* type);
// Whether the type is one of the molecule's private types.
bool isPrivateRety(const S_ML* molecule, const S_RETY* type);

// Rewrites a universal histidine into the form its absent hydrogens select.
// The templates "hip", "hie", "his" are built on first use (rd_rety,
// rdResidue, mkboli); nothing happens while they cannot be built.
void vkpcHisu(S_RE* residue);
// The template residue of a form (0 "hip", 1 "hie", 2 "his"), built as
// vkpcHisu builds them; null while they cannot be built.
S_RE* histidineTemplate(int form);
// Installs the three template residues (hip, hie, his) instead of building
// them; the caller keeps them alive. Null for all three builds them again.
void setHistidineTemplates(S_RE* hip, S_RE* hie, S_RE* his);
// Frees the templates the shell built, at its end; a test's installed
// templates are the test's.
void freeHistidineTemplates();
// build: inserts the ECEPP/05 pseudo-atoms into the current object; false:
// removes them again (restoring charges, order links and electrostatic
// runs).
void vkpcPseudoAtoms(unsigned char build);
// The number of pseudo-atoms in the current object (0 between builds).
int pseudoAtomCount();
// Sum of the 4-bit bond types of the atom's bonds to non-virtual atoms.
int n_bott(const S_AT* atom);

#endif
