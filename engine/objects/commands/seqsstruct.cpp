// Secondary-structure strings of sequences: the set sstructure form (whole
// sequence or a range, blanks ignored) and the copy from a linked
// molecule. The string lives in the sequence's private extension, made in
// place of the shared default before anything is written.
#include "engine/objects/commands/seqsstruct.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace seqsstruct {

const char kSyntax[] = "Syntax:\n  set <seq> sstructure [from to]\n";
const unsigned kChanged = 0x4000000;

int nonBlank(const char* text) {
  int n = 0;
  for (const char* p = text; *p; p++)
    if (!std::isspace(static_cast<unsigned char>(*p))) n++;
  return n;
}

// Writes the non-blank characters of text from position at on.
void fill(char* ss, int at, const char* text) {
  for (const char* p = text; *p; p++)
    if (!std::isspace(static_cast<unsigned char>(*p))) ss[at++] = *p;
}

// A string of n characters filled with c, on the heap; null after the
// allocation message.
char* newString(int n, char c) {
  char* t = static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, "pse->seex->ss", __FILE__, __LINE__));
  if (t) {
    std::memset(t, c, static_cast<size_t>(n));
    t[n] = '\0';
  }
  return t;
}

// True when the sequence has a string as long as itself.
bool fullString(const S_VASE* s) {
  return s->seex && s->seex->ss && std::strlen(s->seex->ss) == static_cast<size_t>(s->length);
}

}  // namespace seqsstruct

int vkSetSeqSstructure(S_VASE* s, const char* text, int from, int to) {
  using namespace seqsstruct;
  if (!s) return 0;
  if (!text) return wrer("[2571] secondary structure string not specified. %s", kSyntax);
  // A scratch value's extension is scratch too: neither set nor cleared.
  if (isbfcm(s)) return wrer(" trying to assign sstructure to a read-only sequence. %s", kSyntax);
  if (!*text) {
    if (s->seex) {
      std::free(s->seex->ss);
      s->seex->ss = nullptr;
    }
    return 1;
  }
  int count = nonBlank(text), length = s->length;
  if (from > to) {
    int t = from;
    from = to;
    to = t;
  }
  bool range = (from || to) && !(from == 1 && to == length);
  if (range) {
    if (from < 1 || from > length || to > length)
      return wrer("[2572] from=%d to=%d out of range [1:%d]. %s", from, to, length, kSyntax);
    if (count != to - from + 1)
      return wrer("[2572] ss-string and sub-sequence have different lengths: %d %d. %s", count, to - from + 1,
                  kSyntax);
  } else if (count != length) {
    return wrer("[2572] ss-string and sequence have different lengths: %d %d. %s", count, length, kSyntax);
  }
  S_SEEX* x = ownSeex(s);
  if (!x) return 0;
  if (range && fullString(s)) {
    fill(x->ss, from - 1, text);
  } else {
    // A range keeps what the old string has; positions it does not reach
    // are '_' (no structure).
    char* ss = newString(length, '_');
    if (!ss) return 0;
    if (range && x->ss) std::memcpy(ss, x->ss, std::min(std::strlen(x->ss), static_cast<size_t>(length)));
    fill(ss, range ? from - 1 : 0, text);
    std::free(x->ss);
    x->ss = ss;
  }
  s->flags |= kChanged;
  if (settingOn("l_info")) wrou(" Info> sstructure for '%s' set to '%s'\n", s->name, x->ss);
  return 1;
}

int copyMolSstructure(S_VASE* s, const S_ML_* ml) {
  using namespace seqsstruct;
  if (!s || !ml || (s->seex && s->seex->ss) || isbfcm(s)) return 1;
  S_SEEX* x = ownSeex(s);
  if (!x) return 0;
  char* ss = newString(s->length, '_');
  if (!ss) return 0;
  int n = 0;
  for (const S_RE_* re = ml->firstRes; re && n < s->length; re = re->next) {
    int kind = re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS;
    if (kind == 0 || kind == 2) ss[n++] = re->ss;
  }
  x->ss = ss;
  return 1;
}
