// Renumbering of the shell's object tree after the chains changed: positions
// of objects and molecules, molecule and residue counts, molecule types, the
// flags lifted from molecules to their object, and the chain's tail; and the
// same for one object appended to a counted chain, which costs only that
// object however long the chain is, and for a chain an object left, whose
// residue counts stay as they were.
#include <cstdint>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"

int vxConnect = 0;

namespace {

const uint32_t kLiftedFlags = NODE_LIGAND | NODE_KEYWORD_T | NODE_LIFTED;
const uint32_t kConnectedSlot = 1u << 2;  // molecules connected to the mouse

int residueClass(const S_RE* residue) {
  return residue->rety ? residue->rety->classIndex : RETY_UNKNOWN_CLASS;
}

// Type letter from the class of the second residue (the first when alone);
// nChain counts residues of classes 0 and 2, nHet those of class 1.
char deriveType(const S_ML* molecule, int nChain, int nHet) {
  const S_RE* first = molecule->firstRes;
  if (!first) return 0;
  const S_RE* probe = first->next ? first->next : first;
  switch (residueClass(probe)) {
    case 0: return nChain < 9 && nHet >= 1 ? 'H' : 'A';
    case 2: return nChain < 9 && nHet >= 1 ? 'H' : 'N';
    case 1: return 'H';
    case 10: return 'M';
    case 11: return 'W';
    case 3: return 'S';
    case 4: return 'L';
    case 9: return 'R';
    default: return 'U';
  }
}

// The flags a molecule lifts to its object; true when the molecule is
// connected to the mouse.
bool liftMolecule(const S_ML* molecule, S_OB* object) {
  if (molecule->flags & kLiftedFlags) object->flags |= kLiftedFlags;
  if (!(molecule->selMask & kConnectedSlot)) return false;
  object->selMask |= kConnectedSlot;
  return true;
}

// Counts the molecule's residues and derives its type; returns true when
// the molecule is connected to the mouse.
bool countMolecule(S_ML* molecule, S_OB* object) {
  int nRes = 0, nChain = 0, nHet = 0;
  for (S_RE* residue = molecule->firstRes; residue; residue = residue->next) {
    nRes++;
    int klass = residueClass(residue);
    if (klass == 0 || klass == 2) nChain++;
    if (klass == 1) nHet++;
  }
  molecule->nRes = static_cast<int16_t>(nRes);
  if (!molecule->type) molecule->type = deriveType(molecule, nChain, nHet);
  return liftMolecule(molecule, object);
}

// Numbers the object at position and counts its molecules; true when one
// of them is connected to the mouse. Without residues the molecules' own
// residue counts and types are kept.
bool countOne(S_OB* object, int position, bool residues = true) {
  object->number = static_cast<int16_t>(position);
  object->selMask &= ~kConnectedSlot;
  object->flags &= ~kLiftedFlags;
  bool connected = false;
  int nMol = 0;
  for (S_ML* molecule = object->firstMol; molecule; molecule = molecule->next) {
    molecule->number = static_cast<int16_t>(++nMol);
    if (residues ? countMolecule(molecule, object) : liftMolecule(molecule, object)) connected = true;
  }
  object->nMol = static_cast<int16_t>(nMol);
  return connected;
}

}  // namespace

namespace {

// The chain renumbered; residues tells whether the molecules' residues are
// counted again too.
int countChain(bool residues) {
  if (!sh->firstObject) {
    sh->lastObject = sh->cuob = nullptr;
    return 1;
  }
  vxConnect = 0;
  bool connected = false, currentFound = false;
  int position = 0;
  S_OB* last = nullptr;
  for (S_OB* object = sh->firstObject; object; object = object->next) {
    if (countOne(object, ++position, residues)) connected = true;
    if (object == sh->cuob) currentFound = true;
    last = object;
  }
  // The tail and the current object always name records of the chain.
  sh->lastObject = last;
  if (!currentFound) sh->cuob = last;
  if (connected) vxConnect = 1;
  return 1;
}

}  // namespace

int countObject() { return countChain(true); }

int countAfterObjectRemoval() { return countChain(false); }

int countAppendedObject(S_OB* object, const S_OB* previous) {
  if (!previous || previous->next != object || object->next) return countObject();
  // The 16-bit number wraps as the full count's does.
  if (countOne(object, previous->number + 1)) vxConnect = 1;
  sh->lastObject = object;
  if (!sh->cuob) sh->cuob = object;
  return 1;
}
