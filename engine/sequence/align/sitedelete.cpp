// The delete site and color site commands: sites of a sequence variable or
// a molecule removed by an FT line template, a description pattern, site
// numbers or a residue selection; numbered molecule sites coloured.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/align/sitecmds.h"

#include "engine/objects/build/molseq.h"  // mkmlse
#include "engine/objects/commands/sitecmd.h"   // sitePolymer
#include "engine/objects/model/dsbits.h"  // DS_SITE
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // slotBit, fnFirstMol, isSequenceResidue
#include "engine/sequence/align/featurekeys.h"
#include "engine/sequence/align/sitelist.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/coloroptions.h"  // vkKrOptions
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/wildcard.h"  // pn_new_match

namespace sitedelete {

const char kUsage[] = "[1121] Use: delete site {s_Site|i_number|I_numbers|pattern=s_} {ms_from|seq_from}";
const char kColorSyntax[] = "Syntax:\n color site <ms1_> index=<i_site|I_sites> <color_spec>\n";
const unsigned kModified = 0x4000000;
const int kSiteLists = 0x80000;

const char* plural(int n) { return n == 1 ? "" : "s"; }

int levelOf(int slot) { return slot < 0 ? LEVEL_NONE : sh->slotLevel[slot & 31]; }

// Whether the record is the last of its site.
bool endsRun(const S_SWFT* r) { return siteNext(r) == r->next; }

// The residues of the molecule no longer show sites.
void unmarkResidues(S_ML* ml) {
  const int plane = sh->ext && sh->ext->gfPlane > 0 && sh->ext->gfPlane < 8 ? sh->ext->gfPlane : 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    re->dsw[0] &= ~static_cast<uint32_t>(DS_SITE);
    re->dsw[plane] &= ~static_cast<uint32_t>(DS_SITE);
  }
}

// Frees the record *link points to and links its successor in its place.
void unlink(S_SWFT** link, int* shown) {
  S_SWFT* r = *link;
  if (r->dsw[0]) *shown = 1;
  *link = r->next;
  freeSWFT(r);
}

// The template of an FT line or a plain text.
struct Template {
  bool given = false, plain = false;
  int from = 0, to = 0;
  char kind = 'F';
  int klass = 4;
};

// "FT KEY from to text": words 2 and 3 are the range, word 1 the key.
int parseTemplate(const char* text, Template* t) {
  t->given = true;
  if (std::strncmp(text, "FT ", 3) != 0) {
    t->plain = true;
    return 1;
  }
  const char* p = text + 3;
  while (*p == ' ' || *p == '\t') p++;
  const char* keyStart = p;
  while (*p && *p != ' ' && *p != '\t') p++;
  std::string key(keyStart, static_cast<size_t>(p - keyStart));
  // Read as long and range-checked: a number past int must not wrap.
  long from = -1, to = -1;
  if (std::sscanf(p, "%ld %ld", &from, &to) != 2 || from < 0 || from > to || to > INT_MAX)
    return wrer("[1117] bad s_SiteString \"%s\"", text);
  t->from = static_cast<int>(from);
  t->to = static_cast<int>(to);
  t->kind = trSwissTo1(key.c_str(), &t->klass, t->to - t->from);
  return 1;
}

bool matches(const S_SWFT* r, const Template& t) {
  return r->from == t.from && r->to == t.to && r->kind == t.kind && (r->ftclass & 15) == (t.klass & 15);
}

// The first molecule marked in the slot that has sites.
S_ML* firstWithSites(uint32_t b) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & b)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if ((ml->selMask & b) && ml->sites) return ml;
  return nullptr;
}

int markedMolecules(uint32_t b) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & b)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (ml->selMask & b) n++;
  return n;
}

// Sorted ascending without repeats.
std::vector<int> distinct(const int* numbers, int n) {
  std::vector<int> v(numbers, numbers + (n > 0 ? n : 0));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

bool outOfRange(const std::vector<int>& v, int n) { return !v.empty() && (v.front() < 1 || v.back() > n); }

int rangeError(int n) { return wrer("some of the requested indices were out of the [%d,%d] range", 1, n); }

// The target list of one run and what its removal may use.
struct Target {
  S_SWFT** list = nullptr;
  S_ML* ml = nullptr;
  int length = 0;
};

// Removes what pattern, template or numbers ask for from the target;
// 1, or 0 after the range error.
int removeFrom(const Target& t, const std::vector<int>* numbers, const char* pattern, const Template& tpl, int* shown,
               int* count) {
  S_SWFT** link = t.list;
  if (pattern) {
    while (*link) {
      if (pn_new_match(pattern, (*link)->de ? (*link)->de : "") > 0) {
        unlink(link, shown);
        ++*count;
      } else {
        link = &(*link)->next;
      }
    }
    return 1;
  }
  if (tpl.given) {
    if (tpl.from < 0 || tpl.from > tpl.to || tpl.to > t.length) return 1;
    while (*link) {
      if (matches(*link, tpl)) {
        *count += endsRun(*link);
        unlink(link, shown);
      } else {
        link = &(*link)->next;
      }
    }
    return 1;
  }
  if (numbers) {
    if (!t.ml || numbers->empty()) return 1;
    if (outOfRange(*numbers, siteCount(*link))) return rangeError(siteCount(*link));
    unmarkResidues(t.ml);
    int ordinal = 1;
    size_t next = 0;
    while (*link && next < numbers->size()) {
      if (ordinal++ != (*numbers)[next]) {
        link = siteLinkToNext(*link);
        continue;
      }
      for (S_SWFT* r = *link; r; r = endsRun(r) ? nullptr : r->next)
        if (r->dsw[0]) *shown = 1;
      siteDeleteByLinkTo(link);
      ++*count;
      next++;
    }
    return 1;
  }
  while (*link) {
    *count += endsRun(*link);
    unlink(link, shown);
  }
  if (t.ml) unmarkResidues(t.ml);
  return 1;
}

// Whether the chain residue at position p (from 1) is marked; positions
// outside the chain are not.
bool marked(const std::vector<S_RE*>& chain, int p, uint32_t b) {
  return p >= 1 && p < static_cast<int>(chain.size()) && (chain[static_cast<size_t>(p)]->selMask & b);
}

// Whether every residue the record names is marked.
bool coveredBy(const S_SWFT* r, const std::vector<S_RE*>& chain, uint32_t b) {
  const int k = sitePoints(r);
  if (k == 1 || r->from == r->to) return marked(chain, r->from, b);
  const bool pair = r->kind == 's' || r->kind == 't' || r->kind == 'e';
  if (k == 0 && !pair) {
    const int last = std::min(r->to, static_cast<int>(chain.size()) - 1);
    for (int p = r->from; p <= last; p++)
      if (!marked(chain, p, b)) return false;
    return true;
  }
  if (!marked(chain, r->from, b) || !marked(chain, r->to, b)) return false;
  if (k >= 3 && !marked(chain, r->pos3, b)) return false;
  if (k >= 4 && !marked(chain, r->pos4, b)) return false;
  return true;
}

// The residue-level run: records whose residues are all selected, one by
// one, in every selected molecule.
int residueRun(int slot, int* shown, int* count) {
  const uint32_t b = slotBit(slot);
  S_ML* only = nullptr;
  int molecules = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b) || !ml->sites) continue;
      const bool chain = sitePolymer(ml);
      std::vector<S_RE*> residues(1, nullptr);
      if (chain)
        for (S_RE* re = ml->firstRes; re; re = re->next)
          if (isSequenceResidue(re)) residues.push_back(re);
      bool removed = false;
      for (S_SWFT** link = &ml->sites; *link;) {
        if (chain && !coveredBy(*link, residues, b)) {
          link = &(*link)->next;
          continue;
        }
        *count += endsRun(*link);
        unlink(link, shown);
        removed = true;
      }
      if (!removed) continue;
      unmarkResidues(ml);
      if (!molecules++) only = ml;
    }
  }
  if (molecules == 1 && settingOn("l_info"))
    wrou(" Info> %d site%s removed from a_%s.%s\n", *count, plural(*count), only->ob->name, only->name);
  return 1;
}

S_VASE* takeSequence() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) w = gecmar(WD_SEQUENCE);
  return w ? static_cast<S_VASE*>(w->value) : nullptr;
}

}  // namespace sitedelete

int dtSite(const int* numbers, int n, const char* pattern, const char* text, int slot, S_VASE* sequence, int* shown,
           int* count) {
  using namespace sitedelete;
  *shown = 0;
  *count = 0;
  Template tpl;
  if (!pattern && text && !parseTemplate(text, &tpl)) return 0;
  const int level = levelOf(slot);
  if (slot >= 0 && level != LEVEL_OBJECT && level != LEVEL_MOLECULE) return residueRun(slot, shown, count);
  std::vector<int> list;
  if (numbers) list = distinct(numbers, n);
  Target t;
  if (slot < 0) {
    if (!sequence) return text ? 0 : 1;
    if (tpl.plain) return wrer("[1120] Syntax: delete site s_simpleString rs_ , NOT seq_");
    sequence->flags |= kModified;
    if (!siteFirst(sequence)) return 1;  // the shared extension holds no sites
    t.list = &sequence->seex->sites;
    t.length = sequence->length;
    // Site numbers name molecule sites only: with a sequence they remove nothing.
    return removeFrom(t, numbers ? &list : nullptr, pattern, tpl, shown, count);
  }
  S_ML* ml = firstWithSites(slotBit(slot));
  if (!ml) return 1;
  if (tpl.plain) return wrer("[1119] wrong selection level for  `delete site s_simpleString rs_' ");
  const bool chain = sitePolymer(ml);
  if (!chain && !numbers) {
    for (S_SWFT* r = ml->sites; r; r = r->next)
      if (r->dsw[0]) *shown = 1;
    siteDeleteAll(&ml->sites);
    unmarkResidues(ml);
    *count = 1;
  } else {
    // A template is checked against the length of the chain's sequence.
    if (chain && tpl.given && !ml->seq && !mkmlse(ml, 0, nullptr)) return 0;
    t.list = &ml->sites;
    t.ml = ml;
    t.length = chain && ml->seq ? ml->seq->length : 0;
    if (!removeFrom(t, numbers ? &list : nullptr, pattern, tpl, shown, count)) return 0;
  }
  if (settingOn("l_info")) wrou(" Info> %d site%s removed from a_%s.%s\n", *count, plural(*count), ml->ob->name, ml->name);
  return 1;
}

int vkDtSite() {
  using namespace sitedelete;
  const int single = gecmii(0);
  const S_VAIIAY* array = gecmiiay();
  std::vector<int> numbers;
  if (array) numbers.assign(array->pt, array->pt + (array->size > 0 ? array->size : 0));
  else if (single) numbers.push_back(single);
  // An empty array still counts as numbers given (they remove nothing).
  static const int kNone = 0;
  const int* given = array ? (numbers.empty() ? &kNone : numbers.data()) : single ? numbers.data() : nullptr;
  const int n = static_cast<int>(numbers.size());
  const char* pattern = geopst(cm_pattern);
  const char* text = gecmst(nullptr);
  const int slot = gecmsl(-1);
  S_VASE* sequence = takeSequence();
  const int level = levelOf(slot);
  int shown = 0, count = 0;
  const uint32_t b = slot >= 0 ? slotBit(slot) : 0;
  if ((level == LEVEL_OBJECT || level == LEVEL_MOLECULE) && markedMolecules(b) > 1) {
    // One run per molecule with sites; its mark is lifted so that the next
    // run finds the next one, and given back at the end.
    std::vector<S_ML*> processed;
    int ok = 1;
    while (S_ML* ml = firstWithSites(b)) {
      int s = 0, c = 0;
      if (!dtSite(given, n, pattern, text, slot, sequence, &s, &c)) {
        ok = 0;
        break;
      }
      count += c;
      shown |= s;
      ml->selMask &= ~b;
      processed.push_back(ml);
    }
    for (S_ML* ml : processed) ml->selMask |= b;
    if (!ok) return wrer(kUsage);
  } else if (!dtSite(given, n, pattern, text, slot, sequence, &shown, &count)) {
    return wrer(kUsage);
  }
  if (settingOn("l_info")) {
    if (sequence && slot < 0) wrou(" Info> %d site%s removed from %s\n", count, plural(count), sequence->name);
    else wrou(" Info> %d selected site%s removed\n", count, plural(count));
  }
  if (sh->graphicsActive && shown) {
    compileLists(kSiteLists, 0);
    vkRedraw(1);
  }
  return 1;
}

int vkColorSites(int n, const int* numbers) {
  using namespace sitedelete;
  const std::vector<int> list = distinct(numbers, n);
  if (list.empty()) return 1;
  const int slot = gecmsl(-1);
  if (slot < 0) return wrer("%s", kColorSyntax);
  if (levelOf(slot) != LEVEL_MOLECULE) return wrer("this command is only applicable at molecule level. %s", kColorSyntax);
  S_ML* ml = fnFirstMol(slot);
  if (!ml) return wrer("no molecules specified. %s", kColorSyntax);
  S_VAIIAY* colours = nullptr;
  if (!vkKrOptions(&colours, 0)) return wrer("wrong color given. %s", kColorSyntax);
  if (!colours || colours->size < 1 || colours->pt[0] == -1) return 1;
  const int sites = siteCount(ml->sites);
  if (outOfRange(list, sites)) return rangeError(sites);
  bool shown = false;
  for (int k : list) {
    S_SWFT* s = siteByIndex(k - 1, ml->sites);
    s->color = static_cast<unsigned char>(colours->pt[0]);
    if (s->dsw[0]) shown = true;
  }
  if (sh->graphicsActive && shown) {
    compileLists(kSiteLists, 0);
    vkRedraw(1);
  }
  return 1;
}
