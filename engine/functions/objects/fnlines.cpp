// Trial of one prototype line of a handler's list with its keyword
// condition.
#include "engine/functions/objects/fnlines.h"

#include <cstring>

#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"

int isKeywordOf(const S_CMWD* w, const char* keywords) {
  if (!w || w->type != WD_COMMAND) return 0;
  for (const char* p = keywords; p && *p;) {
    const char* end = std::strchr(p, ' ');
    int n = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
    if (findCmwd(p, n) == w->code) return 1;
    p = end ? end + 1 : p + n;
  }
  return 0;
}

int tryLine(const S_FNLINE& line) {
  long long slot[12];
  return tryLineInto(line, slot);
}

int tryLineInto(const S_FNLINE& line, long long* slot) {
  S_CMWD* fw = sh->functionWord;
  S_CMWD* first = fw ? fw->next : nullptr;
  // Every out-argument is a pointer or a pointer pair: eight-byte slots
  // take any of them.
  for (int i = 0; i < 12; i++) slot[i] = 0;
  if (!gefuar(0, line.prototype, &slot[0], &slot[1], &slot[2], &slot[3], &slot[4], &slot[5], &slot[6],
              &slot[7], &slot[8], &slot[9], &slot[10], &slot[11]))
    return 0;
  if (line.keywordSlot < 0) return 1;
  S_CMWD* keyword = reinterpret_cast<S_CMWD*>(slot[line.keywordSlot]);
  if (isKeywordOf(keyword, line.keywords)) return 1;
  // Link the arguments back: the closing parenthesis is the word before
  // what now follows the function word.
  S_CMWD* after = fw->next;
  S_CMWD* close = first;
  while (close && close->next != after) close = close->next;
  if (!close) return 0;
  fw->next = first;
  if (after) after->prev = close;
  return 0;
}
