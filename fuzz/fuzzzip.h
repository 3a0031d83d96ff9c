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

// The archive of storedZip whose last member's directory entry claims an
// uncompressed size of claimed bytes in a ZIP64 extra field (both 32-bit
// size fields holding the ZIP64 marker).
inline std::string zip64Claim(const std::vector<std::pair<std::string, std::string>>& members, uint64_t claimed) {
  std::string zip = storedZip(members);
  const size_t entry = zip.rfind(std::string("PK\x01\x02", 4));
  const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (entry == std::string::npos || end == std::string::npos) return zip;
  const uint32_t stored = static_cast<uint32_t>(members.back().second.size());
  std::string extra;
  le(extra, 1, 2), le(extra, 16, 2);
  le(extra, static_cast<uint32_t>(claimed), 4), le(extra, static_cast<uint32_t>(claimed >> 32), 4);
  le(extra, stored, 4), le(extra, 0, 4);
  std::string marker;
  le(marker, 0xFFFFFFFFu, 4);
  zip.replace(entry + 20, 4, marker);  // compressed size
  zip.replace(entry + 24, 4, marker);  // uncompressed size
  std::string extraLength;
  le(extraLength, static_cast<uint32_t>(extra.size()), 2);
  zip.replace(entry + 30, 2, extraLength);
  zip.insert(end, extra);  // after the entry's name, which ends the directory
  const size_t newEnd = end + extra.size();
  uint32_t directory = 0;
  for (int k = 0; k < 4; k++) directory |= static_cast<uint32_t>(static_cast<unsigned char>(zip[newEnd + 12 + k])) << 8 * k;
  std::string size;
  le(size, directory + static_cast<uint32_t>(extra.size()), 4);
  zip.replace(newEnd + 12, 4, size);
  return zip;
}

}  // namespace vkbfuzz

#endif
