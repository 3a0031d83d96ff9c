// Site lists: stepping from site to site over continued runs, deleting whole
// sites, descriptions and point texts, palette colours and the search for
// the sites that cover a residue of a sequence, molecule or alignment row.
#include "engine/sequence/align/sitelist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstringvector.h"
#include "engine/forcefield/energy/colortable.h"  // kr
#include "engine/io/write/colorlookup.h"         // vkfnkr3
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace sitelist {

// Whether the record after r belongs to r's site.
bool continues(const S_SWFT* r) {
  return (r->flags & SITE_CONTINUED) && r->next && std::strncmp(r->key, r->next->key, sizeof r->key) == 0;
}

// The last record of the site that begins at r.
S_SWFT* lastOf(const S_SWFT* r) {
  while (continues(r)) r = r->next;
  return const_cast<S_SWFT*>(r);
}

// Frees the site that begins at r; the record after it.
S_SWFT* freeRun(S_SWFT* r) {
  for (;;) {
    S_SWFT* next = r->next;
    bool more = continues(r);
    freeSWFT(r);
    if (!more) return next;
    r = next;
  }
}

// No key list, or the null vector, lets every key pass.
bool keyListed(const S_SWFT* s, const KivStringVector* keys) {
  if (!keys || keys->isNull()) return true;
  const KivString key(s->key, static_cast<int>(strnlen(s->key, sizeof s->key)));
  for (const KivString& k : *keys)
    if (k == key) return true;
  return false;
}

GVector<S_SWFT*> find(const S_SWFT* first, int p, const KivStringVector* keys) {
  GVector<S_SWFT*> found;
  for (const S_SWFT* s = first; s; s = siteNext(s))
    if (siteContains(p, s) && keyListed(s, keys)) found.append(const_cast<S_SWFT*>(s));
  return found;
}

void appendNumber(std::string* text, int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%s%d", text->empty() ? "" : ",", n);
  *text += b;
}

// A copy of text in the space the old description lives in: the scratch
// for scratch records, the heap otherwise.
char* copyLike(const char* old, const std::string& text) {
  if (isbfcm(old)) return scratchCopy(text.c_str(), text.size());
  return msncpy(text.c_str(), -1);
}

// A palette float as a colour byte, floor(f x 255 + 0.5); values outside
// [0, 1] are held at its ends so that no channel spills into the next.
unsigned int channel(float f) { return KivColor::colorF(f < 0 ? 0 : f > 1 ? 1 : f); }

}  // namespace sitelist

S_SWFT* siteFirst(const S_VASE* s) { return s && s->seex ? s->seex->sites : nullptr; }

S_SWFT* siteNext(const S_SWFT* site) { return site ? sitelist::lastOf(site)->next : nullptr; }

S_SWFT* siteByIndex(int index, const S_SWFT* first) {
  if (index < 0) return nullptr;
  const S_SWFT* s = first;
  for (int i = 0; i < index && s; i++) s = siteNext(s);
  return const_cast<S_SWFT*>(s);
}

int siteCount(const S_SWFT* first) {
  int n = 0;
  for (const S_SWFT* s = first; s; s = siteNext(s)) n++;
  return n;
}

S_SWFT** siteLinkToNext(S_SWFT* site) { return site ? &sitelist::lastOf(site)->next : nullptr; }

bool siteContains(int p, const S_SWFT* site) {
  if (!site) return false;
  if (p == -1) return true;
  for (const S_SWFT* r = site;; r = r->next) {
    if (p >= r->from - 1 && p < r->to) return true;
    if (!sitelist::continues(r)) return false;
  }
}

void freeSWFT(S_SWFT* site) {
  if (!site) return;
  std::free(site->de);
  std::free(site);
}

void siteDeleteAll(S_SWFT** list) {
  if (!list) return;
  for (S_SWFT* s = *list; s;) {
    S_SWFT* next = s->next;
    freeSWFT(s);
    s = next;
  }
  *list = nullptr;
}

void siteDelete(S_SWFT** list, S_SWFT* site) {
  if (!list || !site) return;
  S_SWFT** link = list;
  while (*link && *link != site) link = &(*link)->next;
  if (*link) *link = sitelist::freeRun(site);
}

void siteDeleteByLinkTo(S_SWFT** link) {
  if (link && *link) *link = sitelist::freeRun(*link);
}

int appendSiteDescription(S_SWFT* site, const char* text) {
  if (!site || !site->de || !text || std::strstr(site->de, text)) return 1;
  std::string d(site->de);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.empty() || d.back() != ')') return 1;
  d.pop_back();
  d += ",";
  d += text;
  d += ")";
  char* joined = sitelist::copyLike(site->de, d);
  if (!joined) return 1;  // the allocator reported it; the old text stays
  if (!isbfcm(site->de)) std::free(site->de);
  site->de = joined;
  return 1;
}

char* siteToString(const S_SWFT* site) {
  std::string text;
  for (const S_SWFT* r = site; r; r = r->next) {
    const int k = sitePoints(r);
    const bool pair = r->kind == 's' || r->kind == 't' || r->kind == 'e' || k >= 2;
    if (r->from != r->to && pair) {
      sitelist::appendNumber(&text, r->from);
      sitelist::appendNumber(&text, r->to);
    }
    if (k >= 3) sitelist::appendNumber(&text, r->pos3);
    if (k >= 4) sitelist::appendNumber(&text, r->pos4);
    if (!sitelist::continues(r)) break;
  }
  return msncpy(text.c_str(), -1);
}

bool siteIsAuxiliary(const S_SWFT* site) {
  return !site || !std::strcmp(site->key, "SECSTRUC") || !std::strcmp(site->key, "SURF_ACC");
}

void setSiteColor(S_SWFT* site, const KivColor& color) {
  if (!site) return;
  if (color.isUnknown()) {
    site->color = 0;
    return;
  }
  const double rgb[3] = {color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0};
  site->color = static_cast<unsigned char>(vkfnkr3(rgb));
}

KivColor siteColor(const S_SWFT* site) {
  if (!site || !site->color) return KivColor();
  const S_KRCD& c = kr[site->color];
  return KivColor(0xFF000000u | sitelist::channel(c.r) << 16 | sitelist::channel(c.g) << 8 | sitelist::channel(c.b));
}

GVector<S_SWFT*> siteFindInSeq(const S_VASE* sequence, int p, const KivStringVector* keys) {
  return sitelist::find(siteFirst(sequence), p, keys);
}

GVector<S_SWFT*> siteFindInMol(const S_ML_* molecule, int p, const KivStringVector* keys) {
  return molecule ? sitelist::find(molecule->sites, p, keys) : GVector<S_SWFT*>();
}

GVector<S_SWFT*> siteFindInAli(const S_VAAL* a, int row, int column, const KivStringVector* keys) {
  // Rows and columns come from commands and files: outside the maps no
  // residue is there.
  if (!a || !a->al || !a->se || row < 0 || row >= a->nseq || column < 0 || column >= a->length || !a->al[row])
    return GVector<S_SWFT*>();
  const int p = a->al[row][column];
  if (p == -1) return GVector<S_SWFT*>();
  return siteFindInSeq(a->se[row], p, keys);
}
