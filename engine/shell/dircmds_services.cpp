// Least form of the sequence subsystem's secondary-structure setter: the
// arguments are checked as the owner checks them, but a sequence has no
// extension record to keep the string yet. Replaced when the owner lands.
#include "engine/shell/dircmds_services.h"

#include <cctype>
#include <cstring>

#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkvars.h"

namespace dircmds_services {

const char kSyntax[] = "Syntax:\n  set <seq> sstructure [from to]\n";

int nonBlank(const char* text) {
  int n = 0;
  for (const char* p = text; *p; p++)
    if (!std::isspace(static_cast<unsigned char>(*p))) n++;
  return n;
}

}  // namespace dircmds_services

__attribute__((weak)) int vkSetSeqSstructure(S_VASE* s, const char* text, int from, int to) {
  using namespace dircmds_services;
  if (!s) return 0;
  if (!text) return wrer("[2571] secondary structure string not specified. %s", kSyntax);
  if (!*text) return 1;  // nothing is stored, so there is nothing to clear
  int count = nonBlank(text), length = s->length;
  if (from > to) {
    int t = from;
    from = to;
    to = t;
  }
  if ((from || to) && !(from == 1 && to == length)) {
    if (from < 1 || from > length || to > length)
      return wrer("[2572] from=%d to=%d out of range [1:%d]. %s", from, to, length, kSyntax);
    if (count != to - from + 1)
      return wrer("[2572] ss-string and sub-sequence have different lengths: %d %d. %s", count, to - from + 1,
                  kSyntax);
  } else if (count != length) {
    return wrer("[2572] ss-string and sequence have different lengths: %d %d. %s", count, length, kSyntax);
  }
  return notSupported();
}
