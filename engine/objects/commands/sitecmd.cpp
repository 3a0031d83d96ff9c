// The set site form: sites from residue selections of polymers, on
// non-polymer molecules and on sequences; and the site copying form shared
// with copy site.
#include "engine/objects/commands/sitecmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/objects/build/molseq.h"  // mkmlse
#include "engine/objects/commands/sites.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/sitelist.h"  // siteDeleteAll
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"

namespace sitecmd {

const char kSyntax[] =
    "Syntax:\n set site <rs_> <s_siteComment> [ type= <s_type> ] [ label=0|1|2|3|4 ] [display] [only]\n set site "
    "distance <ms_> [r_dist(0.)] # graphics arrow lengths\n set site <seq> \"FT <TYPE> <FROM> <TO> comment\", e.g. "
    "set site a \"FT SITE 10 20 my site\"\n set site <rs_> <seq> [only]\n";

int syntax() { return wrer("wrong arguments. %s\n", kSyntax); }

// Masking with 31 keeps the index inside 32 slots. A stored level outside object to atom is
// treated as atom level, so callers get a usable level.
int levelOf(int slot) {
  int l = sh->slotLevel[slot & 31];
  return l >= LEVEL_OBJECT && l <= LEVEL_ATOM ? l : LEVEL_ATOM;
}

// A null residue, or one without a type entry, takes the unknown class instead of being
// dereferenced.
bool polymerResidue(const S_RE* re) {
  int k = re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS;
  return k == 0 || k == 2;
}

}  // namespace sitecmd

// Only the first two residues are looked at, so a molecule that starts with some other group still
// counts when its second residue is of a polymer class. An empty molecule gives false. In
// onMolecule the answer decides whether sites carry residue positions or just a label.
bool sitePolymer(const S_ML* ml) {
  const S_RE* first = ml->firstRes;
  if (!first) return false;
  return sitecmd::polymerResidue(first) || (first->next && sitecmd::polymerResidue(first->next));
}

namespace sitecmd {

bool isSequenceWord(const S_CMWD* w) { return w && (w->type == WD_SEQCONST || w->type == WD_SEQUENCE); }

S_VASE* takeSequence() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) w = gecmar(WD_SEQUENCE);
  return w ? static_cast<S_VASE*>(w->value) : nullptr;
}

bool hasSequence() { return fncmar(WD_SEQCONST, 0) || fncmar(WD_SEQUENCE, 0); }

// The first atom of the residue marked with bit, or null.
const S_AT* firstMarkedAtom(const S_RE* re, uint32_t bit) {
  // The atom list runs on into the next residue, so the test on a->re is what ends the search at
  // this one.
  for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
    if (a->selMask & bit) return a;
  return nullptr;
}

// A null atom leaves the name as it was. The precision keeps one byte free for the terminator.
void setAtomName(S_SWFT* s, const S_AT* a) {
  if (a) std::snprintf(s->atom, sizeof s->atom, "%.*s", static_cast<int>(sizeof s->atom - 1), a->name);
}

void freeList(S_SWFT** list) { siteDeleteAll(list); }

void append(S_SWFT** list, S_SWFT* s) {
  while (*list) list = &(*list)->next;
  *list = s;
}

// A record with key, a copy of the comment, and the style in the high bits.
S_SWFT* labelled(const char* key, const char* comment, int style) {
  // The list is local, so the record comes back linked to nothing and the caller owns it until it
  // is appended.
  S_SWFT* list = nullptr;
  // A zero count makes one record with key, kind and class and range 0.
  S_SWFT* s = siteAdd(&list, nullptr, 0, comment, key, 0, nullptr, false);
  if (!s) return nullptr;
  // The low four bits hold the site class and the high four the label style: class 4 with style 3
  // becomes 0x34.
  s->ftclass = static_cast<unsigned char>((s->ftclass & 15) | (style << 4));
  return s;
}

// Positions given as an integer array win over a text. Returns 1 or 0 when the work was done, -1
// when there is no text, which the caller answers with the syntax, and -2 after a failure.
int setOnSequence(S_VASE* seq, const char* key, bool only) {
  int made = 0;
  if (S_VAIIAY* pos = gecmiiay()) {
    const char* comment = gecmst(nullptr);
    // The positions are read as from and to pairs and clamped to the sequence length. The flag
    // 0x400000 makes siteAdd2Seq empty the old list first.
    S_SWFT* first = siteAdd2Seq(seq, pos->pt, pos->size, comment, key, only ? 0x400000ULL : 0, false);
    if (first) {
      int k = vkfnkr("red");
      first->color = static_cast<unsigned char>(k > 0 ? k : 0);
      made = 1;
    }
    seq->flags |= 0x4000000;
  } else {
    const char* text = gecmst(nullptr);
    if (!text) return -1;
    S_SWFT parsed = {};
    int plain = 0;
    if (!parseSiteString(text, &parsed, &plain)) return -2;
    S_SEEX* x = ownSeex(seq);
    S_SWFT* s = x ? newSite() : nullptr;
    // Until the record is filled, the description belongs to parsed and has to be freed here when
    // no record can be made.
    if (!s) return free(parsed.de), -2;
    // newSite marks the label offset as to be placed anew. The assignment of the whole struct
    // would overwrite that mark with the zero in parsed, so it is kept aside and put back. The
    // assignment also hands the description over to s.
    float anew = s->labelOffset[0];
    *s = parsed;
    s->labelOffset[0] = anew;
    // The old sites go only after parsing and allocation succeeded, so a bad string leaves them in
    // place.
    if (only) freeList(&x->sites);
    append(&x->sites, s);
    made = 1;
  }
  return made;
}

// Arrow lengths of every site of the marked molecules; the record keeps no
// length of its own, so the arrows are placed anew with the label.
int distance(int slot) {
  gecmdb(0.0);
  const uint32_t b = slotBit(slot);
  int changed = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b)) continue;
      for (S_SWFT* s = ml->sites; s; s = s->next) {
        s->labelOffset[0] = SITE_OFFSET_ANEW;
        s->arrowEnd[0] = s->arrowEnd[1] = s->arrowEnd[2] = 0;
        changed++;
      }
    }
  }
  if (changed && sh->graphicsActive) compileLists(0x80000, 0), vkRedraw(1);
  return 1;
}

// Turns the marked polymer residues into runs of consecutive positions, one record for each run.
// Positions count polymer residues from 1, marked or not, and pass over the others. Marked
// positions 3, 4, 5 and 9 give the records 3-5 and 9-9, with the first flagged as continued, and
// made grows by 2.
int onPolymer(S_ML* ml, uint32_t b, bool atomLevel, const char* key, const char* comment, int style, bool only,
              int* made) {
  if (!ml->seq && !mkmlse(ml, 0, nullptr)) return 0;
  int n = 0, at = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (polymerResidue(re) && (re->selMask & b)) n++;
  S_SWFT* cur = nullptr;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    if (!polymerResidue(re)) continue;
    at++;
    if (!(re->selMask & b)) continue;
    if (!cur) {
      // The warning needs an old record with the same start, a length equal to the number of
      // marked residues and the same text. The new site is made all the same.
      if (settingOn("l_warn"))
        for (S_SWFT* s = ml->sites; s; s = s->next)
          if (s->de && s->from == at && s->to - s->from + 1 == n && comment &&
              !std::strcmp(s->de, comment))
            wrwarn(" Warning> potentially redundant site for residue %s%d. %s %s\n", re->name, re->number, comment,
                   s->de);
      // This waits for the first marked residue, so a selection without polymer residues keeps the
      // old sites, and the warning above can still read them.
      if (only) freeList(&ml->sites);
      cur = labelled(key, comment, style);
      if (!cur) return 0;
      cur->from = cur->to = at;
      append(&ml->sites, cur);
      (*made)++;
    } else if (cur->to == at - 1) {
      cur->to = at;
    } else {
      // The copy takes over key, text, kind and the class byte with its style bits, but no range,
      // which is set below.
      S_SWFT* next = copySiteHead(cur);
      if (!next) return 0;
      cur->flags |= SITE_CONTINUED;
      next->from = next->to = at;
      append(&ml->sites, next);
      cur = next;
      (*made)++;
    }
    // Later residues of a run overwrite the name, so it ends up with the atom of the last marked
    // residue that has a marked atom.
    if (atomLevel) setAtomName(cur, firstMarkedAtom(re, b));
  }
  return 1;
}

// Sites go to the first marked molecule only, while the distance form works on all marked ones.
// Returns 1 also for an empty selection, which is no more than a warning.
int onMolecule(int slot, const char* key, int style, bool only) {
  const bool isDistance = gecmop(cm_distance);
  const char* text = isDistance ? nullptr : gecmst(nullptr);
  if (!isDistance && !text) return syntax();
  const uint32_t b = slotBit(slot);
  S_ML* ml = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !ml; ob = ob->next)
    if (ob->selMask & b)
      for (S_ML* m = ob->firstMol; m && !ml; m = m->next)
        if (m->selMask & b) ml = m;
  if (!ml) {
    if (settingOn("l_warn")) wrwarn(" Warning> [3833] empty selection in 'set site'\n");
    return 1;
  }
  if (isDistance) return distance(slot);
  const bool atomLevel = levelOf(slot) == LEVEL_ATOM;
  int made = 0;
  if (!sitePolymer(ml)) {
    if (only) freeList(&ml->sites);
    S_SWFT* s = labelled(key, text, style);
    if (!s) return 0;
    // The search ends at the first residue that supplies an atom name. The record keeps the range
    // 0-0 from labelled.
    if (atomLevel)
      for (S_RE* re = ml->firstRes; re && !s->atom[0]; re = re->next) setAtomName(s, firstMarkedAtom(re, b));
    append(&ml->sites, s);
    made = 1;
  } else if (!onPolymer(ml, b, atomLevel, key, text, style, only, &made)) {
    return 0;
  }
  if (settingOn("l_info")) {
    if (!made) wrou(" Info> no sites created\n");
    else wrou(" Info> %d site(s) set to '%s'\n", made, ml->name);
  }
  return 1;
}

}  // namespace sitecmd

// Tests with the fncmar and fncmst calls come before the arguments are fetched, because vkCopySite
// fetches the same text, sequence and selection itself. What is not a copy goes to setOnSequence
// without a selection and to onMolecule with one.
int vkSetSite() {
  const char* type = geopst(cm_type);
  const bool hasSel = fncmar(WD_ASELCONST, 0) != nullptr;
  if (!type && (hasSel || sitecmd::hasSequence())) {
    const char* next = fncmst(nullptr);
    if (next && !std::strncmp(next, "FT ", 3)) return vkCopySite();
  }
  if (hasSel && (sitecmd::hasSequence() || fncmar(WD_COMMAND, cm_swiss))) return vkCopySite();
  const char* key = type ? type : "SITE";
  char keyCopy[9];
  std::snprintf(keyCopy, sizeof keyCopy, "%.8s", key);
  gecmop(cm_display);
  const bool only = gecmop(cm_only);
  int style = geopii1(cm_label, -1);
  if (style < 0 || style > 4) {
    // Without a label value from 0 to 4 the style comes from the preference, or is 4 when there is
    // none. The cap at 15 keeps it within the four bits that labelled gives it.
    int type2 = 0;
    const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("SITE.labelStyle", &type2));
    style = p && type2 == WD_PREFERENCE ? p->nItems : 4;
    if (style > 15) style = 15;
  }
  const int slot = gecmsl(-1);
  if (slot < 0) {
    S_VASE* seq = sitecmd::takeSequence();
    if (!seq) return sitecmd::syntax();
    int made = sitecmd::setOnSequence(seq, keyCopy, only);
    if (made == -1) return sitecmd::syntax();
    if (made < 0) return 0;
    if (settingOn("l_info")) {
      if (!made) wrou(" Info> no sites created\n");
      else wrou(" Info> %d site(s) set to '%s'\n", made, seq->name);
    }
    return 1;
  }
  return sitecmd::onMolecule(slot, keyCopy, style, only);
}
