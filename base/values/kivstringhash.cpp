// The bucket function of KivStringHash: the key's bytes folded with the
// table's multiplier in wrapping unsigned 32-bit arithmetic.
#include "base/values/kivstringhash.h"

#include <cstdint>  // for uint32_t

namespace kivstringhash_h {

int bucketOf(const KivString& key, int multiplier, int n) {
  const char* p = key.c_str();
  int len = key.length();
  uint32_t m = static_cast<uint32_t>(multiplier);
  uint32_t un = static_cast<uint32_t>(n);
  uint32_t h = 0;
  for (int i = 0; i < len; ++i) {
    // Bytes count as signed: 0xE9 adds 2^32 - 23, not 233.
    uint32_t c = static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(p[i])));
    h = (h * m + c) % un;
  }
  return static_cast<int>(h);
}

}  // namespace kivstringhash_h
