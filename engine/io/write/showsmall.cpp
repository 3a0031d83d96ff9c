// The show command's own small listings: sequence and alignment links,
// display planes, the flag letters of values, the version line and the
// active energy terms.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/write/show.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"   // S_RETY
#include "engine/objects/model/selslots.h"  // fnNextAtom
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"       // VEKversion, VEKfilename, VEKfiledate
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb, vknoob
#include "engine/shell/interp/pagegate.h"  // pageInput
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace showsmall {

// S_OUT_SIZE is only the starting room of s_out, which shTerm enlarges when the names need more.
// ENERGY_TERMS bounds the walk over the terms, which can end sooner at an empty code.
enum { ENERGY_TERMS = 26, S_OUT_SIZE = 79 };

// A missing record gives an empty text, so the link lines of shLink keep their padded field.
const char* recordName(const S_VAANY* r) { return r ? r->name : ""; }

// The object holding the first atom of the selection word, or null.
const S_OB* firstObjectOf(const S_CMWD* w) {
  // A word with a value record takes the slot from it; without one the word's code is itself the
  // slot. Only slots 1 to 31 are searched, any other gives null.
  const S_VASLAT* s = static_cast<const S_VASLAT*>(w->value);
  int slot = s ? s->slot : static_cast<int>(w->code);
  const S_AT* a = slot > 0 && slot < 32 ? fnNextAtom(nullptr, slot) : nullptr;
  return a && a->re && a->re->ml ? a->re->ml->ob : nullptr;
}

// s_out's record, with room for at least n bytes, empty; null after the
// out-of-memory report.
S_VAST* emptySOut(size_t n) {
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  if (type != WD_STRING || !s) return nullptr;
  // The new text is allocated before the old one is released, so a failed allocation leaves s_out
  // as it was.
  char* text = static_cast<char*>(std::malloc(n));
  if (!text) {
    wrer("[1] out of memory: %s (%s, %zu) in %s line %d", "sh->vast[72].vu", "char", n, __FILE__, __LINE__);
    return nullptr;
  }
  text[0] = 0;
  // sh->emptyText is a shared text that the record does not own, so it must not be freed here.
  if (s->vu && s->vu != sh->emptyText) std::free(s->vu);
  s->vu = text;
  return s;
}

}  // namespace showsmall

using namespace showsmall;

int shLink() {
  int slot = gecmsl(-1);
  // Without a selection argument the slot is negative and bit 0 of the masks decides.
  unsigned bit = slot < 0 ? 1u : 1u << slot;
  for (const S_OB* o = sh->firstObject; o; o = o->next) {
    // The selection is tested on the object alone: each molecule of a selected object is listed if
    // it has a link.
    if (!(o->selMask & bit)) continue;
    for (const S_ML* m = o->firstMol; m; m = m->next) {
      if (m->seq) wrou(" seq_link: a_%s.%s <--> %12s\n", o->name, m->name, recordName(m->seq));
      if (m->ali) wrou(" ali_link: a_%s.%s <--> %12s \n", o->name, m->name, recordName(m->ali));
    }
  }
  return 1;
}

int shPlane() {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  wrou(" Planes usage legend: . virgin; - off; + on; # on and current\n");
  for (int p = 1; p <= 7; p++) {
    bool current = g && g->gfPlane == p;
    bool on = g && (g->gfPlanesOn >> p & 1);
    bool used = g && (g->gfPlanesUsed >> p & 1);
    // With planes 1 and 2 on and plane 2 current, plane 1 shows + and plane 2 shows #. A current
    // plane that is off still shows - or the dot, and only the arrow text marks it as current.
    char mark = on ? (current ? '#' : '+') : used ? '-' : '.';
    const char* name = g && g->gfPlaneName[p] ? g->gfPlaneName[p] : "";
    wrou(" %d %c \"%s\"%s\n", p, mark, name, current ? " <-- current plane" : "");
  }
  return 1;
}

int shTest() {
  if (vknolb(0, 0) || vknoob()) return 0;
  int slot = gecmsl(-1);
  unsigned bit = slot < 0 ? 1u : 1u << slot;
  gecmnu();  // a number is allowed and has no use
  for (const S_OB* o = sh->firstObject; o; o = o->next) {
    if (o->type != 0 || !(o->selMask & bit)) continue;
    for (const S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (const S_RE* r = m->firstRes; r; r = r->next) {
        if (!(r->selMask & bit)) continue;
        char letter = r->rety ? r->rety->code : 'X';
        const S_AT* a = r->firstAtom;
        // The residue's first atom alone decides the partner: the residue at the other end of its
        // tether. Without an atom, a tether or a partner residue, the line has dashes and ends in
        // 4.
        const S_AT* partner = a && a->vk ? a->vk->tetherTo : nullptr;
        const S_RE* pr = partner ? partner->re : nullptr;
        if (!pr) {
          wrou("ASSIGN %3d %c    - -   1 4\n", r->number, letter);
          continue;
        }
        char pletter = pr->rety ? pr->rety->code : 'X';
        // Types are compared as records, not by letter, and two residues without a type do not
        // count as the same.
        bool same = r->rety && r->rety == pr->rety;
        // The last number is 2 for equal types or when this residue, not its partner, is G or P.
        // So G tethered to A gives 2, but A tethered to G gives 3.
        wrou("ASSIGN %3d %c  %3d %c   1 %d\n", r->number, letter, pr->number, pletter,
             same || letter == 'G' || letter == 'P' ? 2 : 3);
      }
    }
  }
  return 1;
}

int shProperty() {
  char letters[33];
  // Words are taken and printed one by one, so those ahead of an unrecognized type have already
  // been listed when the error ends the loop.
  while (S_CMWD* w = gecmar(-1)) {
    if (!mgToString(w, letters)) return wrer("unrecognized type");
    wrou("%s\n", letters);
  }
  return 1;
}

int shVersion() {
  // Page content learns nothing of where the program lies.
  const char* path = pageInput() ? "" : VEKfilename;
  return wrou(" Info> version %s [%s], path=\"%s\" UNIX \n", VEKversion, VEKfiledate, path);
}

int shTerm(int all) {
  S_VAST* out = emptySOut(S_OUT_SIZE);
  if (!out) return 0;
  std::string names;
  int printed = 0;
  for (int i = 0; i < ENERGY_TERMS && sh->terms; i++) {
    const S_TERM& t = sh->terms[i];
    if (!t.code || !t.code[0]) break;
    if (!all && !t.active) continue;
    // The first name opens the quote and later ones follow a comma. Codes aa and bb print as
    // "aa,bb" while s_out receives both, each followed by a blank.
    wrou("%s%s", printed ? "," : " \"", t.code);
    names += t.code;
    names += ' ';
    printed++;
  }
  // The extra byte is for the terminating zero: 78 characters still fit the first allocation, 79
  // make it grow.
  if (names.size() + 1 > S_OUT_SIZE) {
    char* grown = static_cast<char*>(std::realloc(out->vu, names.size() + 1));
    // A failed realloc leaves the old block valid, so s_out still holds its empty text.
    if (!grown) return wrer("[1] out of memory: %s (%s, %zu) in %s line %d", "sh->vast[72].vu", "char",
                            names.size() + 1, __FILE__, __LINE__);
    out->vu = grown;
  }
  std::memcpy(out->vu, names.c_str(), names.size() + 1);
  if (all) {
    wrou("\"\n");
    return 1;
  }
  // With nothing printed no quote was opened, so only the other two texts begin by closing it.
  const char* text = printed == 0 ? " No terms are" : printed == 1 ? "\" term is" : "\" terms are";
  wrou("%s currently active\n", text);
  return 1;
}

void flagLetters(unsigned int flags, char out[33]) {
  // The position in this string is the bit number, and l and u are left out, so bit 21 is m and
  // bit 29 is v. Flags of 5 give 0_2 followed by 29 underscores.
  static const char kLetters[] = "0123456789abcdefghijkmnopqrstvwx";
  for (int i = 0; i < 32; i++) out[i] = (flags >> i) & 1u ? kLetters[i] : '_';
  out[32] = 0;
}

int mgToString(const S_CMWD* word, char out[33]) {
  if (!word) return 0;
  int t = word->type;
  if (t == WD_ASELCONST || t == WD_ASELECTION) {
    // A selection shows the flags of the object that holds its first atom; an empty one gives 32
    // underscores.
    const S_OB* o = firstObjectOf(word);
    flagLetters(o ? o->flags : 0, out);
    return 1;
  }
  bool flagged = (t >= WD_INTCONST && t <= WD_ALIGNMENT) || t == WD_GROBCONST || t == WD_GROB ||
                 (t >= WD_TABLECONST && t <= WD_PREFERENCE) || t == WD_PARRAYCONST || t == WD_PARRAY;
  if (!flagged) return 0;
  // Only variables are sure to hold a value record; constants count as
  // records without flags.
  unsigned int flags = (t % 2 == 1 && word->value) ? static_cast<const S_VAANY*>(word->value)->flags : 0;
  flagLetters(flags, out);
  return 1;
}

int numberVersionLength() {
  // Counts the characters ahead of the first slash, or the whole text without one: 3.9/x would
  // give 3.
  const char* slash = std::strchr(VEKversion, '/');
  return slash ? static_cast<int>(slash - VEKversion) : static_cast<int>(std::strlen(VEKversion));
}
