// Ownership of sequence extension records: release, deep copies on the
// heap or in the scratch space, and the private record a sequence gets
// before anything is stored into its extension.
#include "engine/shell/vars/seqextras.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/sitelist.h"  // siteDeleteAll
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace seqextras {

// Heap or scratch space for a record of n zeroed bytes; the heap form
// reports under the record's name.
void* zeroed(size_t n, const char* type, bool scratch) {
  return scratch ? banew0(n) : vkNew0(n, type, __FILE__, __LINE__);
}

// A copy of text (null stays null); false after the allocation message.
bool copyText(const char* text, char** out, bool scratch) {
  *out = nullptr;
  if (!text) return true;
  size_t n = std::strlen(text);
  if (scratch) {
    *out = scratchCopy(text, n);
  } else if ((*out = static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, "char", __FILE__, __LINE__)))) {
    std::memcpy(*out, text, n + 1);
  }
  return *out != nullptr;
}

// The site list copied record by record; false with *out null.
bool copySites(const S_SWFT* s, S_SWFT** out, bool scratch) {
  *out = nullptr;
  S_SWFT** tail = out;
  for (; s; s = s->next) {
    S_SWFT* c = static_cast<S_SWFT*>(zeroed(sizeof(S_SWFT), "S_SWFT", scratch));
    if (!c) break;
    *c = *s;
    c->next = nullptr;
    *tail = c;
    tail = &c->next;
    if (!copyText(s->de, &c->de, scratch)) break;
  }
  if (!s) return true;
  if (!scratch) siteDeleteAll(out);
  *out = nullptr;
  return false;
}

void freeExtra(S_SEFD* e) {
  while (e) {
    S_SEFD* next = e->next;
    std::free(e->text);
    std::free(e);
    e = next;
  }
}

// The extra records copied in order; false with *out null.
bool copyExtra(const S_SEFD* e, S_SEFD** out, bool scratch) {
  *out = nullptr;
  S_SEFD** tail = out;
  for (; e; e = e->next) {
    S_SEFD* c = static_cast<S_SEFD*>(zeroed(sizeof(S_SEFD), "S_SEFD", scratch));
    if (!c) break;
    std::memcpy(c->code, e->code, sizeof c->code);
    *tail = c;
    tail = &c->next;
    if (!copyText(e->text, &c->text, scratch)) break;
  }
  if (!e) return true;
  if (!scratch) freeExtra(*out);
  *out = nullptr;
  return false;
}

}  // namespace seqextras

void freeSeexRecord(S_SEEX* x) {
  if (!x || isbfcm(x)) return;
  for (char* t : {x->ss, x->text2, x->ac, x->ftmask}) std::free(t);
  siteDeleteAll(&x->sites);
  seqextras::freeExtra(x->extra);
  std::free(x);
}

int copySeexRecord(const S_SEEX* s, S_SEEX** copy, bool scratch) {
  using namespace seqextras;
  *copy = nullptr;
  if (!s) return 1;
  S_SEEX* c = static_cast<S_SEEX*>(zeroed(sizeof(S_SEEX), "S_SEEX", scratch));
  if (!c) return 0;
  c->xref = s->xref;
  c->reso = s->reso;
  bool ok = copyText(s->ss, &c->ss, scratch) && copyText(s->text2, &c->text2, scratch) &&
            copyText(s->ac, &c->ac, scratch) && copyText(s->ftmask, &c->ftmask, scratch) &&
            copySites(s->sites, &c->sites, scratch) && copyExtra(s->extra, &c->extra, scratch);
  if (!ok) {
    if (!scratch) freeSeexRecord(c);
    return 0;
  }
  *copy = c;
  return 1;
}

S_SEEX* ownSeex(S_VASE* s) {
  if (!s) return nullptr;
  if (!s->seex) s->seex = static_cast<S_SEEX*>(vkNew0(sizeof(S_SEEX), "S_SEEX", __FILE__, __LINE__));
  return s->seex;
}
