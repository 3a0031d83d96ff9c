// The built-in function Energy: sums of the energy terms of the last
// evaluation, and energies per residue from an evaluation of its own.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FENERGY_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FENERGY_H

struct S_CMWD;

// Energy( <s_terms> ), the stack forms Energy( [<s_terms>] stack|conf ) and
// Energy( stack|conf <i> ), and Energy( <a> [<s_terms>|base|simple] ). 1,
// or 0 after a message.
int f_eNERGY(S_CMWD* w);

#endif
