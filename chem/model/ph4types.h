// The pharmacophore point type record Ph4TypeDesc. Until the pharmacophore
// family is built it holds only what the SMARTS reading needs: the type's
// name, the SMARTS of its atoms and its point label.
#ifndef VKB_CHEM_MODEL_PH4TYPES_H
#define VKB_CHEM_MODEL_PH4TYPES_H

#include "base/values/kivstring.h"

struct Ph4TypeDesc {
  KivString name;    // "Negative"
  KivString smarts;  // "C(~[O;D1])~[O;D1]"
  KivString code;    // the point label, "[Qn]"
};

#endif
