// What the object model needs of the sequence analysis until it is built:
// the secondary-structure assignment from backbone hydrogen bonds.
#ifndef VKB_ENGINE_OBJECTS_SEQANALYSIS_SERVICES_H
#define VKB_ENGINE_OBJECTS_SEQANALYSIS_SERVICES_H

#include <cstdint>

struct S_OB_;

// Assigns secondary-structure codes to the protein residues of the
// object's molecules whose selection mask shares a bit with mask, from
// backbone hydrogen bonds (option 0x1000: also the sheet and helix labels).
// 1, or 0 after an error. Least form: not supported.
int mkdssp(S_OB_* object, uint32_t mask, unsigned long long options);

#endif
