// What the object-record harnesses share: the records of one input read one
// after another in a started shell (outside the chain with KF_local), then
// whatever was made deleted, after which the shell must hold no object.
// Reading costs at most a small multiple of the input's size: the heap's
// live bytes are followed through the sanitizer's allocation hooks while
// the records are read, and a peak past the bound aborts.
#ifndef VKB_FUZZ_OBJRECORDS_H
#define VKB_FUZZ_OBJRECORDS_H

#include <sanitizer/allocator_interface.h>  // for the allocation hooks

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/objects/model/vekmolob.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"

namespace vkbfuzz {

// The bound of a read's heap growth: per input byte, and a fixed part for
// the first uses of the shell's tables.
const long long kHeapPerInputByte = 32;
const long long kHeapFixed = 1 << 20;

// Live heap bytes since the watch began and their peak.
struct HeapWatch {
  bool on = false;
  long long live = 0, peak = 0;
};

inline HeapWatch& heapWatch() {
  static HeapWatch watch;
  return watch;
}

inline void onAllocate(const volatile void*, size_t size) {
  HeapWatch& w = heapWatch();
  if (!w.on) return;
  w.live += static_cast<long long>(size);
  if (w.live > w.peak) w.peak = w.live;
}

inline void onFree(const volatile void* p) {
  HeapWatch& w = heapWatch();
  if (w.on && p) w.live -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

// Starts following the heap, the hooks installed on first use.
inline void watchHeap() {
  static bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree) != 0;
  if (!installed) abort();
  HeapWatch& w = heapWatch();
  w.live = w.peak = 0;
  w.on = true;
}

inline void readObjectRecords(const char* p, int left, long options, int maxRecords) {
  bool local = (options & static_cast<long>(KF_local)) != 0;
  const long long limit = kHeapPerInputByte * left + kHeapFixed;
  watchHeap();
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
  heapWatch().on = false;
  if (heapWatch().peak > limit) abort();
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
