// Bytes of the ZDB tests: a binary stream's bytes, little-endian numbers
// and a temporary file holding given bytes.
#ifndef VKB_TESTS_TABLES_INDEXED_ZDBBYTES_H
#define VKB_TESTS_TABLES_INDEXED_ZDBBYTES_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/io/ubinstream.h"

namespace zdbbytes {

inline std::string bytesOf(const OBinStream& s) { return std::string(s.data(), s.length()); }
inline std::string le4(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string le8(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// A temporary file holding the bytes, rewound; closed by the caller.
inline FILE* fileOf(const std::string& bytes) {
  FILE* f = std::tmpfile();
  if (!f) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

}  // namespace zdbbytes

#endif
