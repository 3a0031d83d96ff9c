// The transition text of slides: a small hand parser, since the grammar
// has only two keywords and an integer read the way strtol with base 0
// reads it (decimal, 0x hexadecimal, 0 octal).
#include "graphics/slides/transition.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/values/kivstring.h"

namespace transition {

bool startsWith(const char* at, const char* word) { return strncmp(at, word, strlen(word)) == 0; }

// After "=": an integer that fits in 32 bits moves *at past it and gives
// its value; anything else leaves *at alone and gives -1.
int readTime(const char** at) {
  errno = 0;
  char* end = nullptr;
  long v = strtol(*at, &end, 0);
  if (end == *at || errno == ERANGE || v < INT_MIN || v > INT_MAX) return -1;
  *at = end;
  return static_cast<int>(v);
}

// "=" and the time when "=" follows, else -1.
int timeAfter(const char** at) {
  if (**at != '=') return -1;
  ++*at;
  return readTime(at);
}

}  // namespace transition

bool TransitionEffect::fromString(const KivString& text) {
  // strtol stops at the terminating zero, so a text with an embedded zero
  // byte fails at that byte.
  const char* at = text.c_str();
  const char* end = at + text.length();
  while (at < end) {
    if (transition::startsWith(at, "move")) {
      at += 4;
      values.r(MoveTime) = transition::timeAfter(&at);
      if (transition::startsWith(at, ",blur")) {
        at += 5;
        values.r(Blur) = 1;
      }
    } else if (transition::startsWith(at, "blend")) {
      at += 5;
      values.r(BlendTime) = transition::timeAfter(&at);
    } else {
      return false;
    }
    if (at < end && *at == ';') ++at;
  }
  return true;
}

KivString TransitionEffect::toString() const {
  KivString s("");
  if (moveTime() != 0) {
    s.append("move");
    if (moveTime() > 0) s.append(KivString::printf("=%d", moveTime()).c_str());
    if (blur() > 0) s.append(",blur");
    s.append(";");
  }
  if (blendTime() != 0) {
    s.append("blend");
    if (blendTime() > 0) s.append(KivString::printf("=%d", blendTime()).c_str());
    s.append(";");
  }
  return s;
}

bool TransitionEffect::testString(const KivString& text) {
  TransitionEffect t;
  return t.fromString(text);
}
