// The harnesses' ZIP writer: archives of stored members (local headers,
// central directory, end record) built in memory, for seeds and for
// harnesses that turn their input into an archive's members.
#ifndef VKB_FUZZ_FUZZZIP_H
#define VKB_FUZZ_FUZZZIP_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vkbfuzz {

inline void le(std::string& s, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; k++) s += static_cast<char>(v >> (8 * k) & 0xFF);
}

inline uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// A ZIP archive of stored members: local headers, central directory, end.
inline std::string storedZip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string body, central;
  for (const auto& m : members) {
    const uint32_t offset = static_cast<uint32_t>(body.size()), crc = crc32(m.second);
    const uint32_t size = static_cast<uint32_t>(m.second.size()), name = static_cast<uint32_t>(m.first.size());
    le(body, 0x04034b50, 4), le(body, 10, 2), le(body, 0, 2), le(body, 0, 2), le(body, 0, 4);
    le(body, crc, 4), le(body, size, 4), le(body, size, 4), le(body, name, 2), le(body, 0, 2);
    body += m.first + m.second;
    le(central, 0x02014b50, 4), le(central, 20, 2), le(central, 10, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0, 4), le(central, crc, 4), le(central, size, 4), le(central, size, 4), le(central, name, 2);
    le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4);
    le(central, offset, 4);
    central += m.first;
  }
  std::string end;
  le(end, 0x06054b50, 4), le(end, 0, 2), le(end, 0, 2), le(end, static_cast<uint32_t>(members.size()), 2);
  le(end, static_cast<uint32_t>(members.size()), 2), le(end, static_cast<uint32_t>(central.size()), 4);
  le(end, static_cast<uint32_t>(body.size()), 4), le(end, 0, 2);
  return body + central + end;
}

}  // namespace vkbfuzz

#endif
