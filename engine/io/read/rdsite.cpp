// Reading a stored site list: the list is read whole before the sequence
// takes it, so that a damaged list leaves the sequence's sites as they were.
#include "engine/io/read/rdsite.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/records.h"
#include "engine/sequence/align/sitelist.h"  // siteDeleteAll
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/molhelp.h"
#include "engine/util/vkalloc.h"

namespace rdsite {

char* copy(const std::string& s) { return msncpy(s.c_str(), -1); }

// A site list into *out (none read: null); false for a damaged list.
bool readSites(BinCursor& c, S_SWFT** out, bool keepTypes) {
  *out = nullptr;
  // A count of 0 or less stores no sites; a site takes at least
  // 4 + 16 + 4 + 3 + 1 + 4 + 2 bytes.
  int n = c.i4();
  if (n <= 0) return c.ok;
  if (static_cast<long long>(n) * 34 > c.left()) return c.fail();
  S_SWFT** tail = out;
  for (int k = 0; k < n && c.ok; k++) {
    S_SWFT* s = static_cast<S_SWFT*>(vkNew0(sizeof(S_SWFT), "S_SWFT", __FILE__, __LINE__));
    if (!s) return siteDeleteAll(out), false;
    *tail = s;
    tail = &s->next;
    std::string text;
    if (readText(c, &text)) s->de = copy(text);
    s->from = c.i4();
    s->to = c.i4();
    s->pos3 = c.i4();
    s->pos4 = c.i4();
    s->labelOffset[0] = SITE_OFFSET_ANEW;
    readText(c, &text);
    std::strncpy(s->key, text.c_str(), sizeof s->key - 1);
    s->kind = static_cast<char>(c.u1());
    s->ftclass = static_cast<unsigned char>(c.u1());
    s->flags = static_cast<unsigned char>(c.u1());
    int type = c.u1();
    if (keepTypes && type > 0) s->typeNumber = static_cast<unsigned char>(type);
    int extension = c.i4();
    c.skip(extension);
    c.u1();
    c.u1();
    if (c.ok && s->flags > 0x3F) c.fail();
  }
  if (!c.ok) {
    siteDeleteAll(out);
    *out = nullptr;
    return false;
  }
  return true;
}

}  // namespace rdsite

bool siteTypesKept(const char* writerVersion) {
  return writerVersion && std::strncmp(writerVersion, "3.5-2", 6) >= 0;
}

int rdSite(S_VASE* seq, BinCursor& c, const char* writerVersion) {
  if (!seq) return 0;
  S_SWFT* sites = nullptr;
  if (!rdsite::readSites(c, &sites, siteTypesKept(writerVersion))) return 0;
  S_SEEX* own = ownSeex(seq);
  if (!own) return siteDeleteAll(&sites), 0;
  siteDeleteAll(&own->sites);
  own->sites = sites;
  return 1;
}

S_VASE* fnLinkedSeq(const char* name) {
  int type = 0;
  void* v = name && *name ? fnimnaValue(name, &type) : nullptr;
  return type == WD_SEQUENCE ? static_cast<S_VASE*>(v) : nullptr;
}

S_VAAL* fnLinkedAli(const char* name, const S_ML_* molecule) {
  int type = 0;
  void* v = name && *name ? fnimnaValue(name, &type) : nullptr;
  if (type != WD_ALIGNMENT || !molecule || !molecule->seq) return nullptr;
  S_VAAL* a = static_cast<S_VAAL*>(v);
  return isFromAli(molecule->seq, a) ? a : nullptr;
}
