// Copying sites: the copy form of set site and copy site (from a site
// string, a sequence or the molecules' database names to molecules or a
// sequence) and the projection of site ranges from one sequence onto
// another through identity, containment or an alignment.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/molseq.h"  // mkmlse
#include "engine/objects/commands/sitecmd.h"
#include "engine/objects/commands/sites.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/align2sel.h"  // alignTexts
#include "engine/sequence/align/sitelist.h"  // siteDeleteAll
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace sitecopy {

// The member index of seq in the alignment, or -1.
int memberOf(const S_VAAL* a, const S_VASE* seq) {
  // A member matches by pointer or by equal name, so another sequence object of the same name is
  // found too.
  for (int i = 0; i < a->nseq; i++)
    if (a->se[i] == seq || (a->se[i] && !std::strcmp(a->se[i]->name, seq->name))) return i;
  return -1;
}

// Appends the source name to a description that ends with ")" unless it
// already holds it: "binds Zn (A12)" becomes "binds Zn (A12,B7)".
void appendSource(S_SWFT* s, const char* text) {
  if (!s->de || std::strstr(s->de, text)) return;
  std::string d = s->de;
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.empty() || d.back() != ')') return;
  d.pop_back();
  d += ",";
  d += text;
  d += ")";
  // The new text is made before the old one is freed, so a failed copy leaves the description
  // intact.
  char* c = msncpy(d.c_str(), -1);
  if (!c) return;
  free(s->de);
  s->de = c;
}

bool startsWith(const char* text, const char* head) {
  return text && head && !std::strncmp(text, head, std::strlen(head));
}

// The map entries of the alignment columns where both sequences have a
// residue (column maps r1 and r2, 0-based positions, -1 for a gap); the
// identity over the shorter sequence, printed with l_info and l_warn.
double fromColumns(const S_VASE* src, const S_VASE* tgt, const int* r1, const int* r2, int width, std::vector<int>& m) {
  // The column maps count from 0 and m from 1: a column with r1 = 4 and r2 = 6 sets m[5] = 7. The
  // caller must have sized m to the source length plus 1.
  const int L1 = src->length, L2 = tgt->length;
  const int lmin = L1 < L2 ? L1 : L2;
  int same = 0;
  for (int c = 0; c < width; c++) {
    // Gaps are passed over, and so are positions beyond either length, which would index outside m
    // or the sequence texts.
    if (r1[c] < 0 || r2[c] < 0 || r1[c] >= L1 || r2[c] >= L2) continue;
    m[static_cast<size_t>(r1[c]) + 1] = r2[c] + 1;
    if (src->se[r1[c]] == tgt->se[r2[c]]) same++;
  }
  // With lengths 10 and 40 and 8 equal residues the identity is 8 / 10 = 0.8.
  const double identity = lmin > 0 ? static_cast<double>(same) / lmin : 0.0;
  if (settingOn("l_info") && settingOn("l_warn")) wrou(" Info> identity   =%5.1f%%\n", identity * 100);
  return identity;
}

// Aligns the two sequences with the loaded comparison matrix and maps
// through the alignment; false after an error.
bool throughComputedAlignment(S_VASE* src, S_VASE* tgt, std::vector<int>& m, double* identity) {
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("[2667] compMatrix is not loaded. command skipped"), false;
  const int L1 = src->length, L2 = tgt->length;
  const int lmin = L1 < L2 ? L1 : L2;
  // Nothing to align: no residue maps.
  if (lmin < 1 || !src->se || !tgt->se) return *identity = 0.0, true;
  int** block = nullptr;
  int width = 0;
  float score = 0;
  if (!alignTexts(src->se, L1, src, tgt->se, L2, tgt, &block, &width, &score)) return false;
  // The score per residue of the shorter sequence only feeds the messages. An unreliable value
  // warns but does not stop the mapping, and the identity is what goes back to the caller.
  double similarity = score / lmin;
  if (similarity > 1) similarity = 1;
  if (settingOn("l_warn") && similarity <= 0.5)
    wrwarn(" Warning> [318] UNRELIABLE similarity %.1f%% (score per residue)\n", similarity * 100);
  else if (settingOn("l_info") && settingOn("l_warn"))
    wrou(" Info> similarity =%5.1f%% (score per residue)\n", similarity * 100);
  *identity = fromColumns(src, tgt, block[0], block[1], width, m);
  return true;
}

// Builds the map m[0..L1] of source residues to target residues; false
// after an error.
bool projection(S_VASE* src, S_VASE* tgt, S_VAAL* ali, std::vector<int>& m, double* identity) {
  // In the finished map -1 means that a source residue has no counterpart, and entry 0 maps to 0
  // because it stands for no residue. The cases are tried in order: same sequence, given
  // alignment, containment, computed alignment.
  const int L1 = src->length;
  m.assign(static_cast<size_t>(L1) + 1, -1);
  m[0] = 0;
  *identity = 1.0;
  if (src == tgt) {
    for (int i = 1; i <= L1; i++) m[i] = i;
    return true;
  }
  if (!ali) {
    // Sequences of equal length count the source as the shorter one, and the containment test then
    // amounts to a test for equal texts.
    const bool srcShort = L1 <= tgt->length;
    const S_VASE* shorter = srcShort ? src : tgt;
    const S_VASE* longer = srcShort ? tgt : src;
    // An empty shorter sequence is kept out, since strstr would find it at the start of any text.
    // When the text occurs more than once, the first place is used.
    const char* hit = shorter->se && longer->se && shorter->length > 0 ? std::strstr(longer->se, shorter->se) : nullptr;
    if (hit) {
      const int k = static_cast<int>(hit - longer->se);
      // For source ACD in target GGACDE, k is 2 and m[1..3] becomes 3, 4, 5. With the roles
      // swapped, m[3..5] becomes 1, 2, 3 and the other source residues stay at -1. The identity
      // remains 1.0.
      for (int j = 1; j <= shorter->length; j++) {
        if (srcShort) m[j] = k + j;
        else m[k + j] = j;
      }
      if (settingOn("l_info"))
        wrou(" Info> %s is a subsequence of %s [%d:%d]\n", shorter->name, longer->name, k + 1, k + shorter->length);
      return true;
    }
    return throughComputedAlignment(src, tgt, m, identity);
  }
  // A given alignment must hold both sequences. There is no fallback to a computed one.
  const int i1 = memberOf(ali, src), i2 = memberOf(ali, tgt);
  if (i1 < 0) return wrer("[2665] %s doesn't contain %s", ali->name, src->name), false;
  if (i2 < 0) return wrer("[2666] %s doesn't contain %s", ali->name, tgt->name), false;
  if (!ali->al || !ali->al[i1] || !ali->al[i2]) return wrer("[2665] %s doesn't contain %s", ali->name, src->name), false;
  *identity = fromColumns(src, tgt, ali->al[i1], ali->al[i2], ali->length, m);
  return true;
}

void printMap(const std::vector<int>& m) {
  wrou("Projection 0     1     2     3     4     5     6     7     8     9\n"
       "_____:_____________________________________________________________\n    0:");
  // Rows hold ten entries, so the target of source residue 23 stands in the row labelled 20 under
  // column 3.
  for (size_t i = 0; i < m.size(); i++) {
    if (i && i % 10 == 0) wrou("\n%5d:", static_cast<int>(i));
    wrou(" %5d", m[i]);
  }
  wrou("\n");
}

// Where a record of that class byte and start goes: before the first
// record of the same byte with a larger start, or of a smaller byte.
S_SWFT** insertPlace(S_SWFT** list, unsigned char cls, int from) {
  // The list runs from larger to smaller class bytes, and by rising start within one byte. Into
  // (4,10), (4,30), (2,5) a record (4,20) goes before (4,30), and (3,1) before (2,5). A record
  // with equal byte and start goes behind those present. The style bits are part of the compared
  // byte.
  for (; *list; list = &(*list)->next) {
    const S_SWFT* r = *list;
    if ((r->ftclass == cls && r->from > from) || r->ftclass < cls) break;
  }
  return list;
}

// Range, kind and class byte must agree. The old text need only begin with the new one, because an
// earlier copy carries an origin note behind it: "binds Zn (from B)" matches "binds Zn". Kind 's'
// and source records without a text match whatever the old text is.
S_SWFT* alreadyThere(S_SWFT* list, const S_SWFT* s, int from, int to) {
  for (S_SWFT* r = list; r; r = r->next)
    if (r->from == from && r->to == to && r->kind == s->kind && r->ftclass == s->ftclass &&
        (startsWith(r->de, s->de) || r->kind == 's' || !s->de))
      return r;
  return nullptr;
}

char* describe(const char* description, const std::string& note) {
  if (note.empty()) return description ? msncpy(description, -1) : nullptr;
  // The note starts with a space to set it off from the description. When it stands alone, that
  // space is dropped.
  std::string d = description ? std::string(description) + note : note.substr(1);
  return msncpy(d.c_str(), -1);
}

}  // namespace sitecopy

int copySiteCore(S_ML* ml, S_VASE* src, S_VASE* tgt, S_VAAL* ali, S_SWFT** targetList, S_SWFT* sourceList, int parsed,
                 int append, int sstructure, int* counter, int) {
  (void)ml;
  std::vector<int> m;
  double identity = 1.0;
  // The map is built before the target list is touched, so a missing matrix or an alignment
  // without one of the sequences leaves the old sites as they were.
  if (!sitecopy::projection(src, tgt, ali, m, &identity)) return 0;
  if (settingOn("l_bug")) sitecopy::printMap(m);
  const int L1 = src->length, L2 = tgt->length;
  // Emptying a target list that is the source itself would free what is
  // being copied: the old records are read and freed afterwards.
  S_SWFT* detached = nullptr;
  if (!append && *targetList == sourceList) {
    detached = *targetList;
    *targetList = nullptr;
  } else if (!append) {
    siteDeleteAll(targetList);
  }
  // The destructor frees the detached records on each way out, including the early returns after a
  // failed allocation in the loop.
  struct Release {
    S_SWFT** list;
    ~Release() { siteDeleteAll(list); }
  } release{&detached};
  std::string note;
  // A copy notes its origin, with the identity unless that is above 0.99: 0.853 gives " (from
  // NAME, 85% ID)". A site parsed from a string gets no note.
  if (!parsed) {
    char b[200];
    if (identity > 0.99) std::snprintf(b, sizeof b, " (from %s)", src->name);
    else std::snprintf(b, sizeof b, " (from %s, %.0f%% ID)", src->name, identity * 100);
    note = b;
  }
  // With this setting on, a record that is already present gets the source name added to its
  // description.
  const bool merge = settingChoice("SITE.appendStyle", 0) != 0;
  for (const S_SWFT* s = sourceList; s; s = s->next) {
    // These range tests also keep the lookups in m within 0 to L1. Records of class byte 0 pass
    // only when sstructure is set.
    if (s->from < 0 || s->from > s->to || s->to > L1 || (!sstructure && s->ftclass == 0)) continue;
    int from = m[static_cast<size_t>(s->from)], to = m[static_cast<size_t>(s->to)];
    // A site whose end has no target residue is dropped. That includes sites with the range 0-0,
    // since m[0] is 0.
    if (to < 1 || from > L2) continue;
    int nPos = sitePoints(s);
    if (from < 1) {
      // A range of these kinds is dropped rather than shortened when its start does not map. The
      // test for a nonzero kind is needed because strchr also finds the terminating zero.
      if (s->kind && std::strchr("ste", s->kind)) continue;
      // Other kinds move their start to the next mapped residue. For a site 5-9 with m[5] and m[6]
      // at -1, m[7] = 4 and m[9] = 6, the copy runs 4-6.
      int f = s->from + 1;
      while (f <= s->to && m[static_cast<size_t>(f)] < 1) f++;
      if (f > s->to) continue;
      from = m[static_cast<size_t>(f)];
      // The start is no longer the one the source record named, so the copy gets a point count of
      // 0.
      nPos = 0;
    }
    // Records already present are neither added again nor counted.
    if (S_SWFT* there = sitecopy::alreadyThere(*targetList, s, from, to)) {
      if (settingOn("l_bug")) wrou(" skipping %3d:%-3d %-9s -- already there\n", from, to, s->key);
      if (merge) sitecopy::appendSource(there, src->name);
      continue;
    }
    S_SWFT* r = newSite();
    if (!r) return 0;
    std::memcpy(r->key, s->key, sizeof r->key);
    std::memcpy(r->atom, s->atom, sizeof r->atom);
    r->kind = s->kind;
    r->ftclass = s->ftclass;
    // Each copy is sorted in on its own and its continuation may be dropped or land elsewhere, so
    // the continued mark is not carried over.
    r->flags = s->flags & ~SITE_CONTINUED;
    setSitePoints(r, nPos);
    r->from = from;
    r->to = to;
    // Separate positions follow the map; one without a target residue is 0.
    auto mapped = [&](int p) { return p > 0 && p <= L1 && m[static_cast<size_t>(p)] > 0 ? m[static_cast<size_t>(p)] : 0; };
    r->pos3 = mapped(s->pos3);
    r->pos4 = mapped(s->pos4);
    r->color = s->color;
    if (s->de || !note.empty()) {
      r->de = sitecopy::describe(s->de, note);
      // This record is not linked yet and has to be freed here. Copies made before it stay in the
      // target list.
      if (!r->de) return free(r), 0;
    }
    S_SWFT** at = sitecopy::insertPlace(targetList, r->ftclass, from);
    r->next = *at;
    *at = r;
    if (counter) (*counter)++;
  }
  return 1;
}

namespace sitecopy {

S_VASE* takeSequence() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) w = gecmar(WD_SEQUENCE);
  return w ? static_cast<S_VASE*>(w->value) : nullptr;
}

S_VAAL* takeAlignment() {
  S_CMWD* w = gecmar(WD_ALIGNCONST);
  if (!w) w = gecmar(WD_ALIGNMENT);
  return w ? static_cast<S_VAAL*>(w->value) : nullptr;
}

S_VASE* sequenceNamed(const char* name) {
  int type = 0;
  // The lookup finds values of different types, so the pointer is used as a sequence only when the
  // reported type says so. Null and empty names are not looked up.
  void* v = name && *name ? fnimnaValue(name, &type) : nullptr;
  return type == WD_SEQUENCE ? static_cast<S_VASE*>(v) : nullptr;
}

void reportCopy(int n, bool only, const char* to) {
  if (settingOn("l_info")) wrou(" Info> %d site%s %s to %s\n", n, n == 1 ? "" : "s", only ? "set" : "appended", to);
}

bool polymerResidue(const S_RE* re) {
  int k = re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS;
  return k == 0 || k == 2;
}

int levelOf(int slot) {
  int l = sh->slotLevel[slot & 31];
  return l >= LEVEL_OBJECT && l <= LEVEL_ATOM ? l : LEVEL_ATOM;
}

// The positions of a plain-string site from the marked polymer residues:
// a range, or up to four separate positions after a short range.
void positionsFromResidues(const S_ML* ml, uint32_t b, S_SWFT* site) {
  // Mode 0 is a growing range; 2, 3 and 4 count separate positions. Marked 5, 9, 12, 20 give from
  // 5, to 9, pos3 12, pos4 20. Marked 5, 6, 20 give from 5, to 6, pos3 20. Marked 5, 6, 7, 20 give
  // the range 5-7, and the scan stops at 20 because the range is longer than two. With nothing
  // marked the site is left as it came.
  int at = 0, mode = 0;
  bool started = false;
  for (const S_RE* re = ml->firstRes; re; re = re->next) {
    if (!polymerResidue(re)) continue;
    at++;
    if (!(re->selMask & b)) continue;
    if (!started) {
      site->from = site->to = at;
      started = true;
    } else if (mode == 0 && at == site->to + 1) {
      site->to = at;
    } else if (mode == 0 && site->to - site->from + 1 <= 2) {
      // A two-residue range keeps its two ends as the first positions.
      if (site->to == site->from) {
        site->to = at;
        mode = 2;
      } else {
        site->pos3 = at;
        mode = 3;
      }
    } else if (mode == 2) {
      site->pos3 = at;
      mode = 3;
    } else if (mode == 3) {
      site->pos4 = at;
      mode = 4;
    } else {
      break;
    }
  }
  setSitePoints(site, mode);
}

// Copies onto every marked polymer molecule and passes over the others. With swiss the given
// source is set aside and each molecule looks up its own by the name in markP. The first failure
// ends the loop, and molecules done before it keep their new sites.
int toMolecules(int slot, S_VASE* source, S_VAAL* ali, bool swiss, bool only, bool sstructure) {
  const uint32_t b = slotBit(slot);
  int total = 0, mols = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b) || !sitePolymer(ml)) continue;
      S_VASE* from = source;
      if (swiss) {
        char name[16];
        std::snprintf(name, sizeof name, "%.15s", ml->markP);
        if (!name[0]) continue;
        from = sequenceNamed(name);
        if (!from) continue;
      }
      if (!ml->seq && !mkmlse(ml, 0, nullptr)) return 0;
      S_SWFT* sites = from && from->seex ? from->seex->sites : nullptr;
      // A source without sites is passed over before copySiteCore could empty the list, so the
      // molecule keeps its sites even with only.
      if (!sites || !ml->seq) continue;
      int n = 0;
      if (!copySiteCore(ml, from, ml->seq, ali, &ml->sites, sites, 0, !only, sstructure, &n, 0)) return 0;
      if (settingOn("l_info"))
        wrou(" Info> %d site%s %s to a_%s.%s\n", n, n == 1 ? "" : "s", only ? "set" : "appended", ob->name, ml->name);
      total += n;
      if (n) mols++;
    }
  }
  // i_out gets the number of sites copied and i_2out the number of molecules that received at
  // least one. Neither is set after an error.
  setSettingInteger("i_out", total);
  setSettingInteger("i_2out", mols);
  return 1;
}

}  // namespace sitecopy

// Option words are taken first, then the text, the source, the alignment and the selection, and
// what was found picks the route: sequence to molecules, site to one molecule, or site or sequence
// to a sequence.
int vkCopySite() {
  const bool sstructure = gecmop(cm_sstructure);
  const bool only = gecmop(cm_only);
  const bool swiss = gecmop(cm_swiss);
  S_SWFT parsed = {};
  int plain = 0;
  bool hasParsed = false;
  if (const char* text = gecmst(nullptr)) {
    if (!parseSiteString(text, &parsed, &plain)) return 0;
    hasParsed = true;
  }
  // The description stays with parsed, because the copies made below get texts of their own. This
  // guard frees it on every return that follows.
  struct Owned {
    char* d;
    ~Owned() { free(d); }
  } owned{parsed.de};
  // With a site string no source is taken here, so the sequence argument is still there to be
  // fetched as the target further down.
  S_VASE* source = hasParsed ? nullptr : sitecopy::takeSequence();
  S_VAAL* ali = sitecopy::takeAlignment();
  gecmop(cm_align);
  const int slot = gecmsl(-1);
  if (slot >= 0 && (source || swiss)) return sitecopy::toMolecules(slot, source, ali, swiss, only, sstructure);
  if (slot >= 0) {
    const uint32_t b = slotBit(slot);
    // From here on only the first marked molecule is served, unlike in toMolecules.
    S_OB* ob = sh->firstObject;
    while (ob && !(ob->selMask & b)) ob = ob->next;
    S_ML* ml = ob ? ob->firstMol : nullptr;
    while (ml && !(ml->selMask & b)) ml = ml->next;
    if (!ml) {
      setSettingInteger("i_out", 0);
      return 1;
    }
    if (!sitePolymer(ml)) {
      // Nothing to copy without a parsed site: the molecule keeps its sites.
      if (!hasParsed) return 1;
      // Such a molecule has no residue map, so the range is taken over as parsed. The new record
      // is ready before the old list is freed, and a failed allocation therefore loses nothing.
      S_SWFT* s = copySiteHead(&parsed);
      if (!s) return 0;
      s->from = parsed.from;
      s->to = parsed.to;
      siteDeleteAll(&ml->sites);
      ml->sites = s;
      if (ml->firstRes) {
        ml->firstRes->dsw[0] &= ~0x80000u;
        // The bit is cleared in entry 0 and in the entry of the current plane. Without a plane
        // from 1 to 7 the index falls back to 0 and the second clearing repeats the first.
        int set = sh->ext && sh->ext->gfPlane > 0 && sh->ext->gfPlane < 8 ? sh->ext->gfPlane : 0;
        ml->firstRes->dsw[set] &= ~0x80000u;
      }
      return 1;
    }
    if (hasParsed && plain) {
      // A plain text has no positions of its own. They come from the marked residues, so the
      // selection has to be at residue level.
      if (sitecopy::levelOf(slot) != LEVEL_RESIDUE)
        return wrer("[2663] wrong selection level for  `set site s_simpleString rs_' ");
      sitecopy::positionsFromResidues(ml, b, &parsed);
    }
    if (!ml->seq && !mkmlse(ml, 0, nullptr)) return 0;
    if (!ml->seq) return 0;
    // Without a site string the molecule receives the sites stored on its own sequence.
    S_SWFT* from = hasParsed ? &parsed : (ml->seq->seex ? ml->seq->seex->sites : nullptr);
    S_SWFT* next = parsed.next;
    // copySiteCore follows next through the source list, so the null makes it stop after this one
    // record.
    parsed.next = nullptr;
    int n = 0;
    // Source and target are the same sequence here, so positions map to themselves and the
    // alignment is not consulted.
    int ok = copySiteCore(ml, ml->seq, ml->seq, ali, &ml->sites, from, hasParsed, !only, sstructure, &n, 0);
    parsed.next = next;
    if (!ok) return 0;
    if (settingOn("l_info"))
      wrou(" Info> %d site%s %s to a_%s.%s\n", n, n == 1 ? "" : "s", only ? "set" : "appended", ob->name, ml->name);
    setSettingInteger("i_out", n);
    return 1;
  }
  S_VASE* target = sitecopy::takeSequence();
  if (hasParsed && plain && target) return wrer("[2664] Syntax: set site s_simpleString rs_ , NOT seq_");
  // A parsed site has no sequence of origin. With the target in that place the identity map
  // applies and the positions are used as written.
  if (hasParsed && !source) source = target;
  if (!target || (!source && !hasParsed))
    return wrer("[2668] Use: set site {s_Site|seq_from [ali_] |default=linked_seq} {ms_to|seq_to} [append]\n"
                "Example: set site \"FT ACT_SITE 253 253 a funny residue\" a_1");
  S_SEEX* x = ownSeex(target);
  if (!x) return 0;
  S_SWFT* from = hasParsed ? &parsed : (source->seex ? source->seex->sites : nullptr);
  // This returns before the target list is emptied, so a source without sites leaves the target
  // unchanged even with only.
  if (!hasParsed && !from) {
    if (settingOn("l_warn")) wrwarn(" Warning> [317] no sites in sequence %s\n", source->name);
    setSettingInteger("i_out", 0);
    return 1;
  }
  int n = 0;
  // Copying a sequence onto itself with only works because copySiteCore detaches the old list and
  // reads from it before freeing it.
  if (!copySiteCore(nullptr, source, target, ali, &x->sites, from, hasParsed, !only, sstructure, &n, 0)) return 0;
  if (settingOn("l_info"))
    wrou(" Info> %d site%s (i_out) %s to %s\n", n, n == 1 ? "" : "s", only ? "set" : "appended", target->name);
  setSettingInteger("i_out", n);
  return 1;
}
