// The 32-bit words of a map header (the CCP4 layout, numbered from 0
// here), read and written by copying, so that a header at any address and
// in any block may be used.
#ifndef VKB_ENGINE_UTIL_MAPHEADER_H
#define VKB_ENGINE_UTIL_MAPHEADER_H

#include <cstdint>
#include <cstring>

inline int32_t mapHeaderWord(const void* h, int i) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(h) + 4 * i, 4);
  return v;
}
inline float mapHeaderReal(const void* h, int i) {
  float v;
  std::memcpy(&v, static_cast<const char*>(h) + 4 * i, 4);
  return v;
}
inline void setMapHeaderWord(void* h, int i, int32_t v) { std::memcpy(static_cast<char*>(h) + 4 * i, &v, 4); }
inline void setMapHeaderReal(void* h, int i, float v) { std::memcpy(static_cast<char*>(h) + 4 * i, &v, 4); }

#endif
