// Shared by the benchmark programs that run the engine: a shell started in
// a private home folder of its own, its messages silenced, command lines run
// and objects looked up.
#ifndef VKB_BENCH_BENCHSHELL_H
#define VKB_BENCH_BENCHSHELL_H

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace vkbbench {

// Turns the logical setting name off.
inline void quiet(const char* name) {
  int type = 0;
  if (S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type)); v && type == WD_LOGICAL) v->value = 0;
}

// The private home of this benchmark program, removed when it exits.
inline std::string& homeFolder() {
  static std::string path;
  return path;
}

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

inline void removeHome() {
  if (!homeFolder().empty()) nftw(homeFolder().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Makes /tmp/bench_<name>_XXXXXX the home and temporary folder (its path
// into *home when asked; removed at exit) and starts the shell; false when
// either fails.
inline bool startShell(const char* name, std::string* home = nullptr) {
  std::string pattern = std::string("/tmp/bench_") + name + "_XXXXXX";
  if (!mkdtemp(&pattern[0])) return false;
  if (homeFolder().empty()) {
    homeFolder() = pattern;
    atexit(removeHome);
  }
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

// Runs one command line through the shell's loop; false when it failed.
inline bool run(const std::string& command) { return oecmbf(msncpy(command.c_str(), -1), 0) && vkEnterLoop(0); }

// The first object named exactly name, or null.
inline S_OB* objectNamed(const char* name) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (std::string(ob->name) == name) return ob;
  return nullptr;
}

// The number of atoms of the object.
inline int atomsOf(const S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

}  // namespace vkbbench

#endif
