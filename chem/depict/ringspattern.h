// One ring-system template of the 2D depiction: a ready-made drawing of a
// cage or crowded ring system at the depiction bond length, described by
// its ring sizes and by how its rings share atoms, so that a molecule's
// ring system can be matched against it ring by ring.
#ifndef VKB_CHEM_DEPICT_RINGSPATTERN_H
#define VKB_CHEM_DEPICT_RINGSPATTERN_H

#include <vector>

#include "chem/model/chemical.h"

struct RingsPattern {
  Chemical chemical;           // the template structure, shared with the caller
  int ringCount = 0;           // perceived rings of the template
  std::vector<int> sizes;      // size of each ring
  std::vector<int> crossings;  // per ring pair i < j: atoms ring i shares with ring j in a run
  std::vector<int> begins;     // per ring pair: the run's start in ring i

  RingsPattern() {}
  explicit RingsPattern(const Chemical& c);

  // The entry of ring pair (i, j), i < j, in crossings and begins.
  int pos(int i, int j) const { return j + i * ringCount - i - i * (i + 1) / 2 - 1; }
};

#endif
