// The feature mask of a sequence: its sites painted one character per
// residue (the narrowest range wins, cross-links as numbered pairs, point
// sites at their points), the secondary-structure sites into its ss text,
// and the "-KEY" exclusions of a SWISS-PROT field list.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/rdswiss.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace ftmask {

// A mark larger than any span: no range has painted the residue yet.
const unsigned char kUnpainted = 255;
const int kMaxSpan = 127;

// *text as n characters '_' unless it already holds n characters; false
// when memory runs out.
bool textOfLength(char** text, int n) {
  if (*text && std::strlen(*text) == static_cast<size_t>(n)) return true;
  char* t = msnew(n);
  if (!t) return false;
  std::memset(t, '_', static_cast<size_t>(n));
  t[n] = 0;
  std::free(*text);
  *text = t;
  return true;
}

bool crossLink(char kind) { return kind == 's' || kind == 't' || kind == 'e'; }

// Writes kind at the 0-based residue p when it lies in the sequence.
void pointAt(char* mask, int n, int p, char kind) {
  if (p >= 0 && p < n) mask[p] = kind;
}

// One feature site of residues first..last (0-based, inside the sequence).
void paintFeature(const S_SWFT* s, int first, int last, char* mask, int n, unsigned char* marks, int* links) {
  int points = sitePoints(s);
  if (crossLink(s->kind)) {
    char digit = static_cast<char>('0' + ++*links % 10);
    mask[first] = mask[last] = digit;
  } else if (points >= 2) {
    mask[first] = mask[last] = s->kind;
    if (points >= 3) pointAt(mask, n, s->pos3 - 1, s->kind);
    if (points >= 4) pointAt(mask, n, s->pos4 - 1, s->kind);
  } else if (first == last) {
    if (mask[first] == '_') mask[first] = s->kind;
  } else {
    int span = last - first > kMaxSpan ? kMaxSpan : last - first;
    for (int p = first; p <= last; p++)
      if (marks[p] > span) {
        mask[p] = s->kind;
        marks[p] = static_cast<unsigned char>(span);
      }
  }
}

}  // namespace ftmask

int swft2ft(S_VASE* sequence, bool secondary) {
  if (!sequence || !sequence->seex || sequence->length <= 0) return 1;
  S_SEEX* x = sequence->seex;
  const int n = sequence->length;
  std::vector<unsigned char> marks(static_cast<size_t>(n), ftmask::kUnpainted);
  const char* skip = settingText("SITE.showSeqSkip");
  if (!skip) skip = "";
  bool warn = settingOn("l_warn");
  int links = 0;
  for (const S_SWFT* s = x->sites; s; s = s->next) {
    int first = s->from - 1, last = s->to - 1;
    if (first < 0) first = 0;
    if (last > n - 1) last = n - 1;
    // A site that begins past the end is not drawn on the last residue.
    if (last < first || first > n - 1) {
      if (warn)
        wrwarn("[2522] skipping out-of-bound record FT   %-8s  %5d  %5d ...\n", s->key, s->from, s->to);
      continue;
    }
    int cls = s->ftclass & 15;
    if (cls == 0) {
      if (!secondary) continue;
      if (!ftmask::textOfLength(&x->ss, n)) return 0;
      std::memset(x->ss + first, s->kind, static_cast<size_t>(last - first + 1));
      continue;
    }
    if (cls > 7 || (s->kind && std::strchr(skip, s->kind))) continue;
    if (!ftmask::textOfLength(&x->ftmask, n)) return 0;
    ftmask::paintFeature(s, first, last, x->ftmask, n, marks.data(), &links);
  }
  return 1;
}

int excludeField(const char* key, int nFields, const char* const* fields) {
  if (!key || !fields || nFields <= 0) return 0;
  for (int i = 0; i < nFields; i++) {
    const char* f = fields[i];
    if (f && f[0] == '-' && std::strncmp(key, f + 1, std::strlen(f + 1)) == 0) return 1;
  }
  return 0;
}
