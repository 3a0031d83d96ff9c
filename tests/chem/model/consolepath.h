// The console program for the chemistry's console tests: the build's own
// (VKB_CONSOLE), or the first "vkb" in a folder above the test program.
#ifndef VKB_TESTS_CHEM_MODEL_CONSOLEPATH_H
#define VKB_TESTS_CHEM_MODEL_CONSOLEPATH_H

#include <unistd.h>

#include <string>

inline std::string chemConsolePath() {
#ifdef VKB_CONSOLE
  return VKB_CONSOLE;
#else
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, size_t(n));
  for (int up = 0; up < 5; ++up) {
    path = path.substr(0, path.find_last_of('/'));
    if (access((path + "/vkb").c_str(), X_OK) == 0) return path + "/vkb";
  }
  return "";
#endif
}

#endif
