// Small services of the command switch: plural nouns of keywords.
#include "engine/shell/interp/smallcmds.h"

#include <cstring>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"

namespace smallcmds {

// The plural of a keyword in out (128 bytes); false when it does not fit.
bool pluralOf(const char* word, char* out) {
  size_t n = std::strlen(word);
  if (n == 0 || n + 4 > 128) return false;
  std::memcpy(out, word, n + 1);
  char last = word[n - 1];
  if (last == 'x') {
    std::strcpy(out + n - 1, "ces");
  } else if (last == 'y') {
    if (n <= 1 || std::strchr("aouei", word[n - 2])) std::strcpy(out + n, "s");
    else std::strcpy(out + n - 1, "ies");
  } else if (last == 's') {
    std::strcpy(out + n, "es");
  } else {
    std::strcpy(out + n, "s");
  }
  return true;
}

}  // namespace smallcmds

void plurals(S_CMWD* w) {
  if (!w || w->type != WD_UNKNOWN || !w->value || !sh->p_ambi || !sh->p_misc) return;
  const char* text = static_cast<const char*>(w->value);
  char plural[128];
  for (char** p = sh->p_ambi; p < sh->p_misc; p++) {
    if (!*p || !smallcmds::pluralOf(*p, plural) || std::strcmp(plural, text) != 0) continue;
    w->type = WD_COMMAND;
    w->code = static_cast<long>(p - sh->commandWords);
    w->value = p;
    if (settingOn("l_bug")) primcmak("interpret plurals");
    return;
  }
}
