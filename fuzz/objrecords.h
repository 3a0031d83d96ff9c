// What the object-record harnesses share: the records of one input read one
// after another in a started shell (outside the chain with KF_local), then
// whatever was made deleted, after which the shell must hold no object.
#ifndef VKB_FUZZ_OBJRECORDS_H
#define VKB_FUZZ_OBJRECORDS_H

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/objects/vekmolob.h"
#include "engine/objects/objtree.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/vkshell.h"

namespace vkbfuzz {

inline void readObjectRecords(const char* p, int left, long options, int maxRecords) {
  bool local = (options & static_cast<long>(KF_local)) != 0;
  std::vector<S_OB*> made;
  for (int i = 0; i < maxRecords && left > 8; i++) {
    int consumed = 0;
    bool read = false;
    S_OB* ob = object_from_bin(left, p, &consumed, nullptr, options, &read);
    if (ob) made.push_back(ob);
    if (!read || consumed <= 0) break;
    if (consumed > left) abort();
    p += consumed;
    left -= consumed;
  }
  for (S_OB* ob : made) {
    if (local) {
      dtObject(ob, KF_local);
      free(ob);
    } else {
      dtObject(ob, 0);
    }
  }
  // The shell is as it was.
  if (sh->firstObject || sh->lastObject || sh->cuob) abort();
}

}  // namespace vkbfuzz

#endif
