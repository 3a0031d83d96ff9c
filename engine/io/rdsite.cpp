// Reading a stored site list: the list is read whole before the sequence
// takes it, so that a damaged list leaves the sequence's sites as they were.
#include "engine/io/rdsite.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/objtree.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/records.h"
#include "engine/shell/seqextras.h"
#include "engine/shell/vkvars.h"
#include "engine/util/vkalloc.h"

namespace rdsite {

void freeSiteList(S_SWFT* s) {
  while (s) {
    S_SWFT* next = s->next;
    std::free(s->description);
    std::free(s);
    s = next;
  }
}

char* copy(const std::string& s) { return msncpy(s.c_str(), -1); }

// A site list into *out (none read: null); false for a damaged list.
bool readSites(BinCursor& c, S_SWFT** out) {
  *out = nullptr;
  // A site takes at least 4 + 16 + 4 + 3 + 1 + 4 + 2 bytes.
  int n = c.count(34);
  S_SWFT** tail = out;
  for (int k = 0; k < n && c.ok; k++) {
    S_SWFT* s = static_cast<S_SWFT*>(vkNew0(sizeof(S_SWFT), "S_SWFT", __FILE__, __LINE__));
    if (!s) return freeSiteList(*out), *out = nullptr, false;
    *tail = s;
    tail = &s->next;
    std::string text;
    if (readText(c, &text)) s->description = copy(text);
    s->first = c.i4();
    s->last = c.i4();
    s->third = c.i4();
    s->fourth = c.i4();
    s->labelOffset[0] = SITE_OFFSET_ANEW;
    readText(c, &text);
    std::strncpy(s->key, text.c_str(), sizeof s->key - 1);
    s->kind = static_cast<char>(c.u1());
    s->flags = static_cast<unsigned char>(c.u1());
    s->nPos = static_cast<unsigned char>(c.u1());
    c.u1();  // the type number: sites here keep none
    int extension = c.i4();
    c.skip(extension);
    c.u1();
    c.u1();
    if (c.ok && s->nPos > 7) c.fail();
  }
  if (!c.ok) {
    freeSiteList(*out);
    *out = nullptr;
    return false;
  }
  return true;
}

}  // namespace rdsite

int rdSite(S_VASE* seq, BinCursor& c) {
  if (!seq) return 0;
  S_SWFT* sites = nullptr;
  if (!rdsite::readSites(c, &sites)) return 0;
  if (!seq->seex) {
    seq->seex = static_cast<S_SEEX*>(vkNew0(sizeof(S_SEEX), "S_SEEX", __FILE__, __LINE__));
    if (!seq->seex) return rdsite::freeSiteList(sites), 0;
  }
  rdsite::freeSiteList(seq->seex->sites);
  seq->seex->sites = sites;
  return 1;
}
