// A private home for a fuzz harness: a fresh temporary folder that becomes
// HOME, TMPDIR and the working directory, so that nothing the engine reads
// or writes there is the user's; it is removed when the process exits.
#ifndef VKB_FUZZ_FUZZHOME_H
#define VKB_FUZZ_FUZZHOME_H

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace vkbfuzz {

inline std::string& homePath() {
  static std::string path;
  return path;
}

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  return std::remove(path);
}

inline void removeHome() {
  if (!homePath().empty()) nftw(homePath().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Makes the folder once per process and returns its path.
inline const char* privateHome() {
  if (homePath().empty()) {
    char dir[] = "/tmp/vkbfuzz_XXXXXX";
    if (!mkdtemp(dir)) abort();
    homePath() = dir;
    setenv("HOME", dir, 1);
    setenv("TMPDIR", dir, 1);
    if (chdir(dir) != 0) abort();
    atexit(removeHome);
  }
  return homePath().c_str();
}

// The private home as a folder prefix ("…/").
inline std::string homeDir() { return std::string(privateHome()) + "/"; }

// Writes n bytes to path (a harness's own file in the private home).
inline void writeFile(const std::string& path, const uint8_t* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (n && std::fwrite(data, 1, n, f) != n) abort();
  std::fclose(f);
}

// v as n big-endian bytes, for building seeds.
inline std::string bigEndian(unsigned long long v, int n) {
  std::string b;
  for (int k = n - 1; k >= 0; k--) b += static_cast<char>((v >> (8 * k)) & 0xff);
  return b;
}

}  // namespace vkbfuzz

#endif
