// What the harnesses of the small structure readers share: a quiet shell
// that asks nothing, one input read as an input section by a reader, and
// the checks after it. The input buffer must be released; every object
// left has a sound atom chain (each atom's previous atom names it as next,
// no atom twice) whose bond lists name only atoms of the same chain; then
// the objects are deleted and the shell holds none.
#ifndef VKB_FUZZ_STRUCTCHECK_H
#define VKB_FUZZ_STRUCTCHECK_H

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzshell.h"

namespace vkbfuzz {

inline void startStructShell() {
  if (startQuietShell()) runLine("l_confirm = no\nl_info = no\nl_warn = no\n");
}

inline void checkStructObject(const S_OB* ob) {
  std::unordered_set<const S_AT*> chain;
  const S_AT* first = nullptr;
  for (const S_ML* ml = ob->firstMol; ml && !first; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re && !first; re = re->next) first = re->firstAtom;
  const S_AT* before = nullptr;
  for (const S_AT* a = first; a; a = a->next) {
    if (a->prev != before || !chain.insert(a).second) abort();
    before = a;
  }
  for (const S_AT* a : chain)
    for (S_AT** b = a->nb; b && *b; b++)
      if (!chain.count(*b)) abort();
}

// Reads the bytes (no NULs, at most 1 MB) as a section with read, checks
// and deletes what it made.
inline int readStructSection(const uint8_t* data, size_t size, int (*read)(const char*)) {
  if (size > (1u << 20)) return 0;
  startStructShell();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // sections hold no NULs
  if (!bstropen(text.c_str())) abort();
  sh->sectionMode = 1;
  sh->sectionName = "fz";
  read(nullptr);
  sh->sectionMode = 0;
  sh->sectionName = nullptr;
  if (sh->gbfibf) abort();
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) checkStructObject(ob);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  if (sh->firstObject || sh->lastObject || sh->cuob) abort();
  return 0;
}

}  // namespace vkbfuzz

#endif
