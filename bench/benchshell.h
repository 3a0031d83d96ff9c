// Shared by the benchmark programs that run the engine: a shell started in
// a private home folder of its own, and its messages silenced.
#ifndef VKB_BENCH_BENCHSHELL_H
#define VKB_BENCH_BENCHSHELL_H

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "engine/shell/nametable.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"

namespace vkbbench {

// Turns the logical setting name off.
inline void quiet(const char* name) {
  int type = 0;
  if (S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type)); v && type == WD_LOGICAL) v->value = 0;
}

// Makes /tmp/bench_<name>_XXXXXX the home and temporary folder (its path
// into *home when asked) and starts the shell; false when either fails.
inline bool startShell(const char* name, std::string* home = nullptr) {
  std::string pattern = std::string("/tmp/bench_") + name + "_XXXXXX";
  if (!mkdtemp(&pattern[0])) return false;
  setenv("HOME", pattern.c_str(), 1);
  setenv("TMPDIR", pattern.c_str(), 1);
  if (home) *home = pattern;
  return createShell() && vkit();
}

// Sends the shell's output, and with errors its error messages, to
// /dev/null, with l_info and l_warn off.
inline void silence(bool errors) {
  quiet("l_info");
  quiet("l_warn");
  sh->fpou = std::fopen("/dev/null", "w");
  if (errors) sh->fper = sh->fpou;
}

}  // namespace vkbbench

#endif
