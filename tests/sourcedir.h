// The repository folder, for tests that read committed files or run its
// scripts. CTest passes it in VKB_SOURCE_DIR; a program started by hand falls
// back to this header's own path (absolute unless a compiler cache
// shortened it).
#pragma once
#include <cstdlib>
#include <string>

namespace testsource {

inline std::string sourceDir() {
  if (const char* d = std::getenv("VKB_SOURCE_DIR")) return d;
  std::string f = __FILE__;
  return f.substr(0, f.rfind("/tests/"));
}

}  // namespace testsource
