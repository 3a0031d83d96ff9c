// Seed inputs of a fuzz harness, made by the project's own writers: a
// harness lists them in VKB_FUZZ_SEEDS(out) { out.add("name", bytes); }.
// Run with VKB_FUZZ_SEEDS_DIR=<dir>, the harness writes each seed as a file
// of that folder and exits before fuzzing starts; with VKB_FUZZ_THEN_RUN set
// as well it goes on to fuzz that folder in the same run (scripts/fuzz does
// this: one start of the large program instead of two).
#ifndef VKB_FUZZ_FUZZSEEDS_H
#define VKB_FUZZ_FUZZSEEDS_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vkbfuzz {

// The whole of a file, empty when it cannot be read (a seed left out).
inline std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Seeds {
public:
  explicit Seeds(const char* dir) : dir_(dir) {}
  void add(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fprintf(stderr, "seed %s: cannot write\n", path.c_str());
      std::exit(1);
    }
    std::fclose(f);
  }
  void add(const std::string& name, const void* bytes, size_t n) {
    add(name, std::string(static_cast<const char*>(bytes), n));
  }

private:
  std::string dir_;
};

}  // namespace vkbfuzz

// Defines a harness's seed writer and libFuzzer's initialisation hook that calls it.
#define VKB_FUZZ_SEEDS(out)                                              \
  static void vkbFuzzWriteSeeds(vkbfuzz::Seeds& out);                   \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                  \
    if (const char* dir = std::getenv("VKB_FUZZ_SEEDS_DIR")) {          \
      vkbfuzz::Seeds seeds(dir);                                        \
      vkbFuzzWriteSeeds(seeds);                                         \
      if (!std::getenv("VKB_FUZZ_THEN_RUN")) std::exit(0);              \
    }                                                                   \
    return 0;                                                           \
  }                                                                     \
  static void vkbFuzzWriteSeeds(vkbfuzz::Seeds& out)

#endif
