// The shell-record side of VekSequence: S_VASE with its extension (ss, ac,
// site records) to a Sequence with its sites and back, under the mask of
// parts to carry; residue types against alphabets; the alphabet and the
// greatest length of an array of sequence items.
#include "engine/sequence/align/vksequence.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstring.h"
#include "engine/objects/commands/sites.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/residuesites.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/sitelist.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace vksequence {

// Because RESO_AMINO is 0, a zero-filled extension already reads as amino acid. These values are
// stored in records, while Alphabet types are numbered differently, so go through
// sequenceTypeFromRESO and sequenceTypeAsRESO rather than mixing the two.
enum { RESO_AMINO = 0, RESO_NUCL = 2, RESO_UNKNOWN = 13 };

// The last record of the site that begins at first.
S_SWFT* lastRecord(S_SWFT* first) {
  // One site can span several records linked by next. The walk stops just before the next site's
  // first record, or at the list's end for the last site.
  const S_SWFT* after = siteNext(first);
  S_SWFT* r = first;
  while (r->next && r->next != after) r = r->next;
  return r;
}

// The comparison is bounded by the field, since a key may fill it with no terminating zero.
bool keyIs(const S_SWFT* r, const char* key) { return std::strncmp(r->key, key, sizeof r->key) == 0; }

void* zeroed(size_t n, const char* label, bool scratch) {
  return scratch ? banew0(n) : vkNew0(n, label, __FILE__, __LINE__);
}

// A text copy in the record's storage class; null after the allocation
// message.
char* copyText(const char* text, bool scratch) {
  size_t n = std::strlen(text);
  // bsnew is passed the letter count and the heap call the count plus one; either way the block
  // must hold the n + 1 bytes copied below.
  char* c = scratch ? bsnew(n) : static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, "char", __FILE__, __LINE__));
  if (c) std::memcpy(c, text, n + 1);
  return c;
}

// The record's own extension: a private zero-filled one in place of the
// shared default (null), keeping the default's residue type (Amino).
S_SEEX* privateSeex(S_VASE* r, bool scratch) {
  if (r->seex) return r->seex;
  r->seex = static_cast<S_SEEX*>(zeroed(sizeof(S_SEEX), "S_SEEX", scratch));
  if (r->seex) r->seex->reso = RESO_AMINO;
  return r->seex;
}

// A per-residue text of the record's length in *text, reused when it is
// already there (heap blocks are resized).
char* residueText(char** text, int n, const char* label, bool scratch) {
  // Scratch text cannot be resized, so a block of another length, or one on the heap, is replaced
  // by a new one. The old contents are not carried over: the caller fills all n characters and
  // sets the terminator.
  if (scratch) {
    if (!*text || !isbfcm(*text) || std::strlen(*text) != static_cast<size_t>(n)) *text = bsnew(static_cast<size_t>(n));
  } else {
    // A text that isbfcm reports as scratch must not reach the heap's resize, so null is passed
    // and a new block results. On failure *text keeps its old value.
    char* t = isbfcm(*text) ? nullptr : *text;
    t = static_cast<char*>(vkRenew(t, 1, static_cast<long long>(n) + 1, label, "char", __FILE__, __LINE__));
    if (t) *text = t;
    else return nullptr;
  }
  return *text;
}

// The site's description text: name, ":: ", description when it has a
// name, else the description alone.
KivString recordDescription(const ASite* site) {
  // A site named "Helix" with description "long" gives "Helix:: long", which copySiteInformation
  // splits again at the separator.
  KivString name = site->text(ASite::TextName), de = site->text(ASite::TextDescription);
  if (!name.isEmpty()) return name + ":: " + de;
  return de.isNull() ? KivString("") : de;
}

// For other types the returned pointer points into *keep, so the caller must keep that string
// alive and unchanged while it uses the key.
const char* recordKey(const ASite* site, KivString* keep) {
  switch (site->type) {
    case ASite::SStruct: return "SECSTRUC";
    case ASite::Surface: return "SURF_ACC";
    case ASite::Comment: return "COMMENT";
    default: *keep = site->text(ASite::TextKey); return keep->c_str();
  }
}

// One site of the record's list into s (step 7 of the conversion).
bool siteFromRecords(Sequence* s, const S_SWFT* first) {
  bool sstruct = keyIs(first, "SECSTRUC"), surface = keyIs(first, "SURF_ACC");
  // These records only add texts, colour and number to a site already built from ss or ac, so
  // fromVASE must add those sites first. Their ranges are not read, and without such a site they
  // are skipped as a success.
  if (sstruct || surface) {
    int k = s->findSiteByType(sstruct ? ASite::SStruct : ASite::Surface);
    if (k >= 0) VekSequence::copySiteInformation(s->sites.r(k).get(), first);
    return true;
  }
  ASite* site = keyIs(first, "COMMENT") ? static_cast<ASite*>(new ASite_Comment()) : new ASite(ASite::Plain);
  // Only a plain site stores its key as text; for a comment site the type itself implies the key.
  if (site->type == ASite::Plain) {
    // One byte more than the field, so that a key filling it completely still gets a terminator.
    char key[sizeof first->key + 1];
    std::memcpy(key, first->key, sizeof first->key);
    key[sizeof first->key] = '\0';
    site->texts.resizeSetAt(ASite::TextKey, KivString(key));
  }
  VekSequence::copySiteInformation(site, first);
  const S_SWFT* after = siteNext(first);
  for (const S_SWFT* r = first; r && r != after; r = r->next) {
    int c = sitePoints(r);
    if (c == 0) {
      // Records count residues from 1 and sites from 0: a range 5 to 9 becomes 4 to 8.
      site->addSwissSiteRange(r->from - 1, r->to - 1, r->flags & SITE_OPEN_START, r->flags & SITE_OPEN_END);
    } else {
      // A point record reuses from and to as its first two positions. With two points, from 3 and
      // to 8 add positions 2 and 7.
      const int32_t p[4] = {r->from, r->to, r->pos3, r->pos4};
      for (int i = 0; i < c && i < 4; i++) site->addPoint(p[i] - 1, true);
    }
  }
  return s->addSite(site);
}

// The residue letters into r (step 1 of saveToVASE).
bool saveResidues(const Sequence* s, S_VASE* r, bool scratch) {
  KivString letters = s->alphabet->toString(s->codes);
  int n = letters.length();
  // A text of the right length is overwritten in place. Otherwise se and length change together,
  // and only once the new block exists, so a failed allocation leaves the old pair matching.
  if (n != r->length || !r->se) {
    char* se;
    if (scratch) {
      se = bsnew(static_cast<size_t>(n));
      if (!se) return false;
      if (r->se) {
        size_t keep = static_cast<size_t>((r->length < n ? r->length : n)) + 1;
        std::memcpy(se, r->se, keep);
      }
    } else {
      char* old = isbfcm(r->se) ? nullptr : r->se;
      se = static_cast<char*>(vkRenew(old, 1, static_cast<long long>(n) + 1, "pse->se", "char", __FILE__, __LINE__));
      if (!se) return false;
    }
    r->se = se;
    r->length = n;
  }
  std::memcpy(r->se, letters.c_str(), static_cast<size_t>(n));
  r->se[n] = '\0';
  // Sites, ss and ac describe the old letters, so they go with them. This is why saveToVASE writes
  // residues before any site.
  freeSeex(r);  // the private extension with its sites, ss and ac
  r->seex = static_cast<S_SEEX*>(zeroed(sizeof(S_SEEX), "S_SEEX", scratch));
  if (!r->seex) return false;
  r->seex->reso = VekSequence::sequenceTypeAsRESO(s->alphabet->type);
  return true;
}

bool saveTexts(const Sequence* s, S_VASE* r, bool scratch) {
  KivString name = s->text(Sequence::TextName), de = s->text(Sequence::TextDescription);
  // The name is cut to 126 bytes, or to fewer if the field is smaller.
  std::snprintf(r->name, sizeof r->name, "%.126s", name.c_str());
  // The copy is made before the old description is released, so a failure leaves the record's text
  // intact.
  char* copy = copyText(de.c_str(), scratch);
  if (!copy) return false;
  if (r->de && !isbfcm(r->de)) std::free(r->de);
  r->de = copy;
  return true;
}

// ss or ac of the record from the structure or accessibility site.
bool saveResidueSite(const ASite* site, S_VASE* r, bool scratch) {
  // ss and ac must go into an extension that belongs to this record, not into the shared default
  // that a null seex stands for.
  S_SEEX* x = privateSeex(r, scratch);
  if (!x) return false;
  int n = r->length > 0 ? r->length : 0;
  if (site->type == ASite::SStruct) {
    char* t = residueText(&x->ss, n, "pse->seex->ss", scratch);
    if (!t) return false;
    static_cast<const ASite_SStruct*>(site)->writeToSeqLenString(t, n);
    t[n] = '\0';
  } else {
    char* t = residueText(&x->ac, n, "pse->seex->ac", scratch);
    if (!t) return false;
    static_cast<const ASite_Surface*>(site)->writeVekAccessibility(t, n);
    t[n] = '\0';
  }
  return true;
}

}  // namespace vksequence

int VekSequence::sequenceTypeFromRESO(int reso) {
  switch (reso) {
    case vksequence::RESO_AMINO: return 1;
    case vksequence::RESO_NUCL: return 2;
    default: return 0;
  }
}

// Not an exact inverse of sequenceTypeFromRESO: a residue type of 5 becomes 0 there and comes back
// as 13.
int VekSequence::sequenceTypeAsRESO(int type) {
  switch (type) {
    case 1: return vksequence::RESO_AMINO;
    case 2: return vksequence::RESO_NUCL;
    default: return vksequence::RESO_UNKNOWN;
  }
}

bool VekSequence::copySiteInformation(ASite* site, const S_SWFT* r) {
  if (!site || !r) return false;
  const char* d = r->de ? r->de : "";
  // The first separator decides. In "Helix:: long" it lies at offset 5, so the name is the first 5
  // characters and the description starts at offset 8. Without a separator the site's existing
  // name stays as it was.
  const char* cut = std::strstr(d, ":: ");
  if (cut) {
    site->texts.resizeSetAt(ASite::TextName, KivString(d, static_cast<int>(cut - d)));
    d = cut + 3;
  }
  site->texts.resizeSetAt(ASite::TextDescription, KivString(d));
  if (site->colors.isEmpty()) site->colors.resize(1);
  site->colors.setAt(0, siteColor(r));
  // Site numbers are one lower than record numbers; addSiteToVASE adds the 1 back.
  site->number = r->number - 1;
  return true;
}

bool VekSequence::fromVASE(Sequence* s, const S_VASE* r, unsigned int mask) {
  using namespace vksequence;
  if (!s || !r) return false;
  if (mask & Residues) {
    // A record without an extension counts as amino acid, the same default that privateSeex
    // writes.
    const Alphabet* a = r->seex ? Alphabet::findByType(sequenceTypeFromRESO(r->seex->reso))
                                : static_cast<const Alphabet*>(&AlphabetAmino::a());
    s->setAlphabet(a);
    s->codes = r->se ? a->fromString(r->se, -1) : NumVector<char>();
    // A failure here leaves s with its alphabet and codes already replaced, so the caller should
    // not go on using its former contents.
    if (s->codes.isNull()) return false;
  }
  if (mask & Texts) {
    s->texts.resizeSetAt(Sequence::TextName, KivString(r->name));
    s->texts.resizeSetAt(Sequence::TextDescription, KivString(r->de ? r->de : ""));
  }
  const S_SEEX* x = r->seex;
  if (!x) return true;
  if ((mask & SStructSite) && x->ss) {
    ASite_SStruct* site = new ASite_SStruct();
    if (!site->fromSeqLenString(x->ss, -1) || !s->addSite(site)) return false;
  }
  if ((mask & SurfaceSite) && x->ac) {
    // Never past the text: a short accessibility text covers what it has.
    int n = r->length > 0 ? r->length : 0;
    // With a length of 10, a text of 7 characters gives 7 values and one of 15 gives 10.
    int have = static_cast<int>(strnlen(x->ac, static_cast<size_t>(n)));
    ASite_Surface* site = new ASite_Surface();
    if (!site->fromVekAccessibility(x->ac, have) || !s->addSite(site)) return false;
  }
  // This comes last because siteFromRecords looks up the structure and surface sites added above.
  if (mask & PlainSites)
    for (const S_SWFT* f = siteFirst(r); f; f = siteNext(f))
      if (!siteFromRecords(s, f)) return false;
  return true;
}

bool VekSequence::addSiteToVASE(const ASite* site, S_VASE* r, bool scratch) {
  using namespace vksequence;
  if (!site || !r) return false;
  GVector<int> pairs = site->listFromTo(0, r->length - 1, 1);
  // A site with no range inside the record is a success that writes nothing.
  if (pairs.isEmpty()) return true;
  // Declared here so that the key text outlives the siteAdd2Seq call.
  KivString keep;
  const char* key = recordKey(site, &keep);
  KivString de = recordDescription(site);
  // siteAdd2Seq makes a heap extension; a scratch record gets its own first.
  if (scratch && !privateSeex(r, true)) return false;
  S_SWFT* first = siteAdd2Seq(r, pairs.data(), pairs.size(), de.c_str(), key, 0, scratch);
  if (!first) return true;
  // A site with several ranges becomes several records, so the open start belongs to the first and
  // the open end to the last.
  if (site->isLeftOpen()) first->flags |= SITE_OPEN_START;
  if (site->isRightOpen()) lastRecord(first)->flags |= SITE_OPEN_END;
  setSiteColor(first, site->colors.isEmpty() ? KivColor(KivColor::Unknown) : site->colors[0]);
  first->number = site->number + 1;
  return true;
}

bool VekSequence::saveToVASE(const Sequence* s, S_VASE* r, bool scratch, unsigned int mask) {
  using namespace vksequence;
  if (!s || !r || !s->alphabet) return false;
  // Must come first: it replaces the extension that the site steps below fill, and sets the length
  // that their ranges and texts are fitted to.
  if ((mask & Residues) && !saveResidues(s, r, scratch)) return false;
  if ((mask & Texts) && !saveTexts(s, r, scratch)) return false;
  const int n = s->sites.size();
  for (int i = 0; i < n; i++) {
    const ASite* site = s->sites[i].get();
    if (!site) continue;
    switch (site->type) {
      case ASite::Plain: case ASite::Domain: case ASite::Comment:
        if ((mask & PlainSites) && !addSiteToVASE(site, r, scratch)) return false;
        break;
      case ASite::SStruct:
        if ((mask & SStructSite) && !saveResidueSite(site, r, scratch)) return false;
        break;
      case ASite::Surface:
        if ((mask & SurfaceSite) && !saveResidueSite(site, r, scratch)) return false;
        break;
      default: break;
    }
  }
  // The SECSTRUC and SURF_ACC records carry those sites' texts and colours.
  for (int i = 0; i < n; i++) {
    // This second pass puts the structure and surface records after those of the other sites.
    const ASite* site = s->sites[i].get();
    if (!site) continue;
    if ((site->type == ASite::SStruct && (mask & SStructSite)) || (site->type == ASite::Surface && (mask & SurfaceSite)))
      if (!addSiteToVASE(site, r, scratch)) return false;
  }
  return true;
}

S_VASE* VekSequence::asVASE(const Sequence* s, bool scratch, unsigned int mask) {
  if (!s) return nullptr;
  const int n = s->length();
  if (scratch) {
    S_VASE* r = mkbfse(n);
    return r && saveToVASE(s, r, true, mask) ? r : nullptr;
  }
  S_VASE* r = static_cast<S_VASE*>(vkNew0(sizeof(S_VASE), "S_VASE", __FILE__, __LINE__));
  if (!r) return nullptr;
  r->se = static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, "pse->se", __FILE__, __LINE__));
  if (r->se) {
    r->se[0] = '\0';
    // Length and text are set before saving, so letters of that length go into this block without
    // a new allocation. The length is also needed when the mask omits Residues, because sites are
    // clipped to it.
    r->length = n;
    if (saveToVASE(s, r, false, mask)) return r;
  }
  // Only the heap path releases the parts of a half-filled record; a failed scratch record is
  // simply not returned.
  std::free(r->se);
  std::free(r->de);
  freeSeexRecord(r->seex);
  std::free(r);
  return nullptr;
}

const Alphabet* VekSequence::alphabet(const S_VAPTAY* items, bool* same) {
  if (same) *same = false;
  if (!items) return nullptr;
  if (items->size <= 0 || !items->pt) return &AlphabetAmino::a();
  // A null item counts as a default-built Sequence and takes part in the comparison with that
  // one's alphabet.
  static const Sequence plain;
  auto alphabetOf = [](const void* item) {
    return item ? static_cast<const Sequence*>(item)->alphabet : plain.alphabet;
  };
  const Alphabet* first = alphabetOf(items->pt[0]);
  if (!first) return nullptr;
  for (int i = 1; i < items->size; i++) {
    const Alphabet* a = alphabetOf(items->pt[i]);
    // Alphabets are compared by type, not by address. On the first mismatch the first item's
    // alphabet is still returned, with *same left false.
    if (!a || a->type != first->type) return first;
  }
  if (same) *same = true;
  return first;
}

int VekSequence::maxLength(const S_VAPTAY* items) {
  int most = 0;
  for (int i = 0; items && items->pt && i < items->size; i++)
    if (items->pt[i]) {
      int n = static_cast<const Sequence*>(items->pt[i])->length();
      if (n > most) most = n;
    }
  return most;
}
