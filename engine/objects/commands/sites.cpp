// Site records: adding ranges of residue positions to site lists and to
// sequences, and reading the FT site string.
#include "engine/objects/commands/sites.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/featurekeys.h"  // trSwissTo1
#include "engine/sequence/align/sitelist.h"     // siteDeleteAll
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace sites {

S_SWFT* record(bool scratch) {
  S_SWFT* s = scratch ? static_cast<S_SWFT*>(banew0(sizeof(S_SWFT)))
                      : static_cast<S_SWFT*>(vkNew0(sizeof(S_SWFT), "S_SWFT", "vkset", __LINE__));
  if (!s) return nullptr;
  s->labelOffset[0] = SITE_OFFSET_ANEW;
  return s;
}

// A copy of text (null stays null); false only when the copy failed.
bool copyText(const char* text, char** out, bool scratch) {
  *out = nullptr;
  if (!text) return true;
  size_t n = std::strlen(text);
  char* c = scratch ? static_cast<char*>(banew(n + 1)) : msncpy(text, -1);
  if (!c) return false;
  if (scratch) std::memcpy(c, text, n + 1);
  *out = c;
  return true;
}

void setKey(S_SWFT* s, const char* key) {
  std::snprintf(s->key, sizeof s->key, "%.8s", key ? key : "");
  int cls = 8;
  s->kind = trSwissTo1(s->key, &cls, 0);
  s->ftclass = static_cast<unsigned char>(cls & 15);
}

void append(S_SWFT** list, S_SWFT* s) {
  while (*list) list = &(*list)->next;
  *list = s;
}

}  // namespace sites

S_SWFT* newSite() { return sites::record(false); }

S_SWFT* copySiteHead(const S_SWFT* from) {
  S_SWFT* s = sites::record(false);
  if (!s) return nullptr;
  if (!sites::copyText(from->de, &s->de, false)) {
    free(s);
    return nullptr;
  }
  std::memcpy(s->key, from->key, sizeof s->key);
  s->kind = from->kind;
  s->ftclass = from->ftclass;
  return s;
}

S_SWFT* siteAdd(S_SWFT** list, const int* positions, int n, const char* description, const char* key, int length,
                S_SWFT** last, bool scratch) {
  // The ranges first: a pair that starts beyond the clamp length would
  // leave a range that ends before it starts, so it is left out.
  std::vector<std::pair<int, int>> ranges;
  for (int i = 0; i < n; i += 2) {
    int from = positions[i] < 1 ? 1 : positions[i];
    int to = i + 1 < n ? positions[i + 1] : positions[i];
    if (length > 0 && to > length) to = length;
    if (length > 0 && from > length) continue;
    ranges.push_back({from, to});
  }
  if (last) *last = nullptr;
  if (n > 0 && ranges.empty()) return nullptr;
  if (ranges.empty()) ranges.push_back({0, 0});
  S_SWFT* first = nullptr;
  S_SWFT* s = nullptr;
  for (const std::pair<int, int>& range : ranges) {
    S_SWFT* r = sites::record(scratch);
    if (!r || !sites::copyText(description, &r->de, scratch)) {
      if (r && !scratch) free(r);
      break;
    }
    if (s) {
      std::memcpy(r->key, s->key, sizeof r->key);
      r->kind = s->kind;
      r->ftclass = s->ftclass;
      s->flags |= SITE_CONTINUED;
    } else {
      sites::setKey(r, key);
      first = r;
    }
    sites::append(list, r);
    s = r;
    r->from = range.first;
    r->to = range.second;
  }
  if (last) *last = s;
  return first;
}

S_SWFT* siteAdd2Seq(S_VASE* seq, const int* positions, int n, const char* description, const char* key,
                    unsigned long long flags, bool scratch) {
  if (!seq || n <= 0) return nullptr;
  S_SEEX* x = ownSeex(seq);
  if (!x) return nullptr;
  if (flags & 0x400000ULL) {
    if (scratch) x->sites = nullptr;
    else siteDeleteAll(&x->sites);
  }
  S_SWFT* last = nullptr;
  // The caller flags 0x2000000 and 0x40000000000 mark records of the
  // sequence class; the record keeps no room for them.
  return siteAdd(&x->sites, positions, n, description, key, seq->length, &last, scratch);
}

int parseSiteString(const char* text, S_SWFT* site, int* plain) {
  *plain = 0;
  if (!text || std::strncmp(text, "FT ", 3) != 0) {
    *plain = 1;
    std::strcpy(site->key, "SITE");
    site->kind = 'F';
    site->ftclass = 4;
    site->from = site->to = 0;
    return sites::copyText(text ? text : "", &site->de, false) ? 1 : 0;
  }
  // The key word may be of any length; its first 8 characters are kept.
  const char* p = text + 3;
  while (*p == ' ') p++;
  const char* keyEnd = p;
  while (*keyEnd && *keyEnd != ' ') keyEnd++;
  char key[9] = {0};
  std::memcpy(key, p, static_cast<size_t>(keyEnd - p < 8 ? keyEnd - p : 8));
  int from = 0, to = 0, used = 0;
  if (keyEnd == p || std::sscanf(keyEnd, "%d %d%n", &from, &to, &used) < 2 || from < 0 || from > to)
    return wrer("[2661] bad s_SiteString \"%s\".  Example: \"FT ACT_SITE 253 253 a funny residue\"", text);
  sites::setKey(site, key);
  site->from = from;
  site->to = to;
  const char* d = keyEnd + used;
  while (*d == ' ') d++;
  site->de = nullptr;
  if (*d && !sites::copyText(d, &site->de, false)) return 0;
  return 1;
}
