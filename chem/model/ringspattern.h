// One ring-system template of the 2D depiction: a ready-made drawing of a
// cage or crowded ring system, kept with its 2D coordinates at the
// depiction bond length. For now the pattern holds its template chemical
// only; the ring sizes and ring crossings the depiction will match ring
// systems by come with the template matching of the depiction, which does
// not read the templates yet.
#ifndef VKB_CHEM_MODEL_RINGSPATTERN_H
#define VKB_CHEM_MODEL_RINGSPATTERN_H

#include "chem/model/chemical.h"

struct RingsPattern {
  Chemical chemical;  // the template structure, shared with the caller

  RingsPattern() {}
  explicit RingsPattern(const Chemical& c) : chemical(c) {}
};

#endif
