// The stand-in of the evolutionary trace score until its family lands: the
// score is not available, so the trace colour scheme reports its failure.
#include "engine/sequence/conservation.h"

__attribute__((weak)) bool vkEvolutionaryTraceConservation(S_VAAL*, int, double*) { return false; }
