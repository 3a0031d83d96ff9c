// Conformation stacks after atom changes: rewriting every
// conformation of a stack when atoms are removed from or inserted into its
// object.
#ifndef VKB_ENGINE_OBJECTS_MODEL_STACKFIX_H
#define VKB_ENGINE_OBJECTS_MODEL_STACKFIX_H

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/confstack.h"  // for S_AK

// The stack describes a atoms, then b removed atoms, then e atoms; c atoms
// are inserted after the first a (values: 3c doubles, bits: c bytes, each
// may be null). A call either removes (b > 0, c = 0) or inserts (b = 0,
// c > 0); one that does both is refused. 1 when the stack was rewritten,
// 0 when it was left unchanged (mismatch warning, refusal, allocation).
int fixStack(S_OB* object, S_AK* stack, int a, int b, int c, int e, const double* values,
             const unsigned char* bits, const char* reason, int unused = 0);
// Cuts the atoms of the consecutive molecules first..last out of the given
// stack, or (null) out of the object's stored stack. True when a stack was
// repaired.
bool cmdtMolStack(S_ML* first, S_ML* last, S_AK* stack);
// Inserts n atoms from first into the object's stored stack.
void addAtomsStack(S_AT* first, int n, unsigned char withBits);

#endif
