// The bit writer of the small test encoders (pack, LZH): bits go out most
// significant first, the last byte padded with zero bits.
#ifndef VKB_TESTS_ENGINE_UTIL_MSBBITWRITER_H
#define VKB_TESTS_ENGINE_UTIL_MSBBITWRITER_H

#include <cstdint>
#include <string>

namespace msbbitwriter {

struct BitWriter {
  std::string out;
  uint32_t acc = 0;
  int n = 0;
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      acc = (acc << 1) | ((value >> i) & 1);
      if (++n == 8) {
        out.push_back(char(acc));
        acc = 0;
        n = 0;
      }
    }
  }
  std::string finish() {
    if (n) out.push_back(char(acc << (8 - n)));
    n = 0;
    acc = 0;
    return out;
  }
};

}  // namespace msbbitwriter

#endif
