// A command line lexed and evaluated into the shell's words, as the
// command loop hands them to a verb's handler, for tests that call the
// handler directly.
#ifndef VKB_TESTS_ENGINE_LEXLINE_H
#define VKB_TESTS_ENGINE_LEXLINE_H

#include <cstdlib>
#include <string>

#include "engine/shell/interp/lexer.h"     // azcmll, freeTokenCache
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/evaluate.h"  // vkpcll
#include "engine/util/vkalloc.h"  // msncpy

namespace lexline {

// True when line lexed and evaluated; sh->command then points at its words.
inline bool lexLine(const std::string& line) {
  freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
  if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
  std::free(sh->rawLine);
  sh->rawLine = msncpy(line.c_str(), -1);
  if (!azcmll()) return false;
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  return vkpcll() != 0;
}

}  // namespace lexline

#endif
