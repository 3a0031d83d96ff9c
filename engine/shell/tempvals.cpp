// Creators of temporary values: nameless variable records in the scratch
// area, so that they vanish when the command loop rewinds it.
#include "engine/shell/tempvals.h"

#include "engine/shell/scratch.h"
#include "engine/shell/vkvars.h"

S_VAST* mkbfst(int n) {
  // Zero-filled: empty name, flags 0, no auxiliary text.
  S_VAST* s = static_cast<S_VAST*>(banew0(sizeof(S_VAST)));
  if (!s || n < 0) return s;
  s->vu = bsnew(static_cast<size_t>(n));
  if (!s->vu) return nullptr;
  s->vu[0] = '\0';
  return s;
}
