// Getenv, Putenv, Getarg and Putarg: the environment and the script
// arguments. Only the child of a process is here so far, read from /proc.
#include "engine/functions/text/fgetenv.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int findVekChild(int pid) {
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  int found = 0;
  while (struct dirent* e = readdir(proc)) {
    char* end = nullptr;
    long candidate = std::strtol(e->d_name, &end, 10);
    if (!end || *end || candidate <= 0) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", candidate);
    FILE* f = std::fopen(path, "r");
    if (!f) continue;
    char line[512];
    bool ok = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!ok) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const char* close = std::strrchr(line, ')');
    int ppid = 0;
    char state;
    if (close && std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid) {
      found = static_cast<int>(candidate);
      break;
    }
  }
  closedir(proc);
  return found;
}
