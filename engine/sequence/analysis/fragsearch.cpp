// Fragment search by C-alpha distances (find pdb): the arguments, the
// template of C-alpha positions with its distance table and patterns, the
// sliding window over the search molecules and the hit lines in s_out.
#include "engine/sequence/analysis/fragsearch.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // rdgfll
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob, fuatdi
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wildcard.h"

namespace fragsearch {

int usage() {
  return wrer("[1234] Usage:\nfind pdb <rs_patternFragment> <os_searchSel> <s_alignMask> [<s_sequence> [<s_sstruct>]] "
              "[<r_toler>],e.g.\nfind pdb a_1.b1/27:32,38:43 a_2. \"xxxxxx----xxxxxx\" \"KIKIS[RK]????FWYGAA\" "
              "\"*\" 2.5");
}

bool inSlot(uint32_t mask, uint32_t bit) { return (mask & bit) != 0; }
bool selected(const S_RE* re, uint32_t bit) { return inSlot(re->selMask, bit) && inSlot(re->ml->selMask, bit); }
bool selected(const S_AT* a, uint32_t bit) { return inSlot(a->selMask, bit) && selected(a->re, bit); }
bool isCa(const S_AT* a) { return !std::strcmp(a->name, "ca"); }
bool isProtein(const S_RE* re) { return re->rety && re->rety->classIndex == 0; }

char letterOf(const S_RE* re) {
  const unsigned char c = re->rety ? static_cast<unsigned char>(re->rety->code) : 0;
  return std::isalpha(c) ? static_cast<char>(std::toupper(c)) : 'X';
}
// A secondary-structure code as text: a residue never coded is a blank.
char ssOf(const S_RE* re) { return re->ss ? re->ss : ' '; }
// A character of a default pattern: the pattern language's own symbols
// (possible in secondary-structure codes set by hand) stand for any.
char literal(char c) { return std::strchr("?*[]!\\{}^$ ", c) ? '?' : c; }
// An insertion code in messages and in hit lines.
char insChar(const S_RE* re) { return re->ins ? re->ins : ' '; }
std::string insText(const S_RE* re) { return re->ins && re->ins != ' ' ? std::string(1, re->ins) : std::string(); }

// Two molecules' worth of residues, one of the first two a protein's: the
// molecules the searches look at.
bool searchable(const S_ML* ml) {
  const S_RE* first = ml->firstRes;
  if (!first || !first->next) return false;
  return isProtein(first) || isProtein(first->next);
}

S_AT* lastAtomOf(const S_RE* re) {
  S_AT* a = residueAtoms(re);
  while (a && a->next && a->next->re == re) a = a->next;
  return a;
}

// The template: L = E + 1 positions of C-alpha atoms (null: empty), the
// distances of the pairs at least three apart (-1 when either is empty)
// as a triangle in scratch, M the filled pairs, the two patterns.
struct Template {
  long e = 0;
  S_AT** ca = nullptr;
  float* dist = nullptr;
  long pairs = 0;
  std::string se, ss;
};

// The search's arguments after the selections are settled.
struct Args {
  int templateSlot = 0, searchSlot = 0;
  S_OB* templateOb = nullptr;
  S_OB* searchOb = nullptr;
  const char* mask = nullptr;
  const char* se = nullptr;
  const char* ss = nullptr;
  double tolerance = 1;
};

S_CMWD* takeSelection() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  return w ? w : gecmar(WD_ASELECTION);
}
int slotOf(const S_CMWD* w) { return static_cast<int>(w->code) & 31; }
bool residueLevel(int slot) { return sh->slotLevel[slot] == LEVEL_RESIDUE; }

// Fills in the template and search slots; -1 when no usable residue-level
// template was given (the caller decides what follows), else 1.
// *other gets the slot at hand.
int chooseSelections(Args* a, int* other) {
  S_CMWD* w1 = takeSelection();
  S_CMWD* w2 = w1 ? takeSelection() : nullptr;
  if (w2 && slotOf(w2) == 0) w2 = nullptr;
  *other = w1 ? slotOf(w1) : 0;
  if (!w1) return -1;
  const int s1 = slotOf(w1);
  if (!w2) {
    if (!residueLevel(s1)) return -1;
    a->templateSlot = s1;
    a->searchSlot = 0;
    return 1;
  }
  const int s2 = slotOf(w2);
  if (residueLevel(s1)) {
    a->templateSlot = s1;
    a->searchSlot = s2;
    return 1;
  }
  if (!residueLevel(s2)) return -1;
  a->templateSlot = s2;
  a->searchSlot = s1;  // slot 0 of the first: the current object's molecules
  return 1;
}

// Residues of the template slot in the object: count, first and last, and
// the index span between them over the object's residues.
struct Span {
  int count = 0;
  long first = -1, last = -1;
  S_RE* firstRe = nullptr;
  S_RE* lastRe = nullptr;
};

Span templateSpan(const S_OB* ob, uint32_t bit) {
  Span s;
  long index = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next, index++) {
      if (!selected(re, bit)) continue;
      if (!s.firstRe) s.firstRe = re, s.first = index;
      s.lastRe = re, s.last = index;
      s.count++;
    }
  return s;
}

int caMissing(bool forward, const S_RE* re, const S_OB* ob) {
  if (forward) return wrer("[1228] Ca not found in residue #%d%c of \"%s\"", re->number, insChar(re), ob->name);
  return wrer("[1229] Ca not found in residue #%d%c of \"%s\"", re->number, insChar(re), ob->name);
}

// One walk filling template positions: forward from the first atom of the
// first residue upwards from position 0, or backward from the last atom of
// the last residue downwards from E, while the atoms are selected and the
// mask holds no gap at the position. 1, or 0 after [1228]/[1229].
int fillWalk(Template* t, const Args& a, const S_RE* from, bool forward) {
  const uint32_t bit = slotBit(a.templateSlot);
  S_AT* atom = forward ? residueAtoms(from) : lastAtomOf(from);
  if (!atom) return caMissing(forward, from, a.templateOb);
  long pos = forward ? 0 : t->e;
  const S_RE* current = nullptr;
  bool found = false;
  for (; atom; atom = forward ? atom->next : atom->prev) {
    if (pos < 0 || pos > t->e || !selected(atom, bit)) break;
    if (a.mask && a.mask[pos] == '-') break;
    if (atom->re != current) {
      if (current && !found) return caMissing(forward, current, a.templateOb);
      current = atom->re, found = false;
    }
    if (!isCa(atom)) continue;
    found = true;
    t->ca[pos] = atom;
    pos += forward ? 1 : -1;
  }
  if (current && !found) return caMissing(forward, current, a.templateOb);
  return 1;
}

// The given pattern checked (form and, without "*", its length), or the
// default; 1, or 0 after the message and the usage.
int checkPattern(const char* given, const std::string& fallback, bool sequence, long positions, std::string* out) {
  if (!given) {
    *out = fallback;
    return 1;
  }
  const int n = pn_len(given);
  if (n < 0) {
    if (sequence) wrer("[1230] invalid pattern of \"sequence\"");
    else wrer("[1232] invalid pattern of \"sstructure\"");
    return usage();
  }
  if (!std::strchr(given, '*') && n != positions) {
    if (sequence)
      wrer("[1231] sequence pattern \"%s\" length(=%d) differs from residue/align pattern length(=%ld)", given, n,
           positions);
    else
      wrer("[1233] sstructure pattern \"%s\" length(=%d) differs from residue/align pattern length(=%ld)", given, n,
           positions);
    return usage();
  }
  *out = given;
  return 1;
}

// Entry of the pair (i, j), j - i >= 3, in the triangle of rows i.
size_t pairEntry(long e, long i, long j) {
  return static_cast<size_t>(i * (e - 2) - i * (i - 1) / 2 + (j - i - 3));
}

void showTemplate(const Template& t, double tolerance) {
  const long n = t.e + 1;
  wrou(" parse> pattern ca-atoms in res.#");
  for (long i = 0; i < n; i++) {
    if (t.ca[i]) wrou("%d%c", t.ca[i]->re->number, insChar(t.ca[i]->re));
    else wrou("- ");
  }
  wrou("\n parse> se=\"%s\", ss=\"%s\"\n", t.se.c_str(), t.ss.c_str());
  wrou("    \\");
  for (long i = 0; i < n; i++) {
    if (t.ca[i]) wrou("%4d%c", t.ca[i]->re->number, insChar(t.ca[i]->re));
    else wrou("   - ");
  }
  wrou("\n");
  for (long i = 0; i + 3 < n; i++) {
    wrou("%3ldd: ", i);
    for (long j = 0; j < i + 3; j++) wrou("     ");
    for (long j = i + 3; j < n; j++) {
      const float d = t.dist[pairEntry(t.e, i, j)];
      if (d >= 0) wrou("%4.1f ", d);
      else wrou(" -.- ");
    }
    wrou("\n");
  }
  wrou(" parse> to=%f\n", tolerance);
}

// Builds the template from the arguments: span, mask, positions, patterns,
// distances. 1, or 0 after the message (and the usage for argument errors).
int buildTemplate(const Args& a, Template* t) {
  const uint32_t bit = slotBit(a.templateSlot);
  const Span s = templateSpan(a.templateOb, bit);
  if (!s.count) {
    wrer("[1225] empty residue fragment  rs_patternFragment");
    return usage();
  }
  if (a.mask) {
    int constrained = 0;
    for (const char* c = a.mask; *c; c++) constrained += *c == '+' || *c == '1' || *c == 'x';
    if (constrained != s.count) {
      wrer("[1226] Nof(\"x\") in s_align_mask differs from Nof(rs_patternFragment) (%d and %d)", constrained, s.count);
      return usage();
    }
    t->e = static_cast<long>(std::strlen(a.mask)) - 1;
  } else {
    t->e = s.last - s.first;
  }
  if (t->e < 3) {
    wrer("[1227] select range over more than 3 residues");
    return usage();
  }
  const size_t n = static_cast<size_t>(t->e) + 1;
  const size_t entries = static_cast<size_t>(t->e - 2) * static_cast<size_t>(t->e - 1) / 2;
  t->ca = static_cast<S_AT**>(banew0(n * sizeof(S_AT*)));
  t->dist = t->ca ? static_cast<float*>(banew(entries * sizeof(float))) : nullptr;
  if (!t->dist) return 0;
  if (!fillWalk(t, a, s.firstRe, true) || !fillWalk(t, a, s.lastRe, false)) return usage();
  std::string se(n, '?'), ss(n, '?');
  for (size_t i = 0; i < n; i++)
    if (const S_AT* c = t->ca[i]) se[i] = letterOf(c->re), ss[i] = literal(ssOf(c->re));
  if (!checkPattern(a.se, se, true, static_cast<long>(n), &t->se)) return 0;
  if (!checkPattern(a.ss, ss, false, static_cast<long>(n), &t->ss)) return 0;
  size_t k = 0;
  t->pairs = 0;
  for (long i = 0; i + 3 <= t->e; i++)
    for (long j = i + 3; j <= t->e; j++, k++) {
      const S_AT *p = t->ca[i], *q = t->ca[j];
      t->dist[k] = p && q ? static_cast<float>(fuatdi(p, q)) : -1.0f;
      t->pairs += p && q;
    }
  if (settingOn("l_bug")) showTemplate(*t, a.tolerance);
  return 1;
}

// The window's state: the last L C-alpha atoms of the molecule with their
// residue letters and secondary-structure codes, oldest first.
struct Window {
  std::string se, ss;
  S_AT** ca = nullptr;
  long filled = 0;
};

void push(Window* w, long n, S_AT* a) {
  if (w->filled == n) {
    std::memmove(w->ca, w->ca + 1, static_cast<size_t>(n - 1) * sizeof(S_AT*));
    w->se.erase(0, 1), w->ss.erase(0, 1);
    w->filled--;
  }
  w->ca[w->filled++] = a;
  w->se += letterOf(a->re), w->ss += ssOf(a->re);
}

// The mean square deviation of the window's distances from the template's
// when below the tolerance square, else -1.
double deviation(const Template& t, const Window& w, double tolerance) {
  const double limit = static_cast<double>(t.pairs) * tolerance * tolerance;
  double sum = 0;
  size_t k = 0;
  for (long i = 0; i + 3 <= t.e; i++)
    for (long j = i + 3; j <= t.e; j++, k++) {
      const float d = t.dist[k];
      if (d <= 0) continue;
      const double dd = fuatdi(w.ca[i], w.ca[j]) - d;
      sum += dd * dd;
      if (sum >= limit) return -1;
    }
  if (sum >= limit) return -1;
  return sum / static_cast<double>(t.pairs);
}

void hitLine(std::string* out, const S_OB* ob, const S_ML* ml, const Window& w, double rms) {
  const S_RE* first = w.ca[0]->re;
  const S_RE* last = w.ca[w.filled - 1]->re;
  const char* escape = std::isalpha(static_cast<unsigned char>(ml->name[0])) ? "" : "\\";
  char head[64];
  std::snprintf(head, sizeof head, "%5.2f ", rms);
  if (!out->empty()) *out += '\n';
  *out += head;
  *out += std::string(ob->name) + "." + escape + ml->name + "/" + std::to_string(first->number) + insText(first) +
          ":" + std::to_string(last->number) + insText(last) + "/\t" + w.se;
}

// Slides the window over the C-alpha atoms of every searchable molecule of
// the search object in the search slot; hits appended to *out.
int search(const Template& t, const Args& a, std::string* out, long* hits) {
  const long n = t.e + 1;
  const uint32_t bit = slotBit(a.searchSlot);
  const bool warn = settingOn("l_warn");
  Window w;
  w.ca = static_cast<S_AT**>(banew(static_cast<size_t>(n) * sizeof(S_AT*)));
  if (!w.ca) return 0;
  for (S_ML* ml = a.searchOb->firstMol; ml; ml = ml->next) {
    if (!inSlot(ml->selMask, bit) || !searchable(ml)) continue;
    w.filled = 0, w.se.clear(), w.ss.clear();
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      bool found = false;
      for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
        if (!isCa(at)) continue;
        found = true;
        push(&w, n, at);
        if (w.filled < n) continue;
        if (!pn_ci_new_match(t.se.c_str(), w.se.c_str()) || !pn_ci_new_match(t.ss.c_str(), w.ss.c_str())) continue;
        const double msd = deviation(t, w, a.tolerance);
        if (msd < 0) continue;
        hitLine(out, a.searchOb, ml, w, std::sqrt(msd));
        ++*hits;
      }
      if (!found && re->next && warn)
        wrwarn(" Warning> [118] Ca not found in residue a_%s.%s/%d%c\n", a.searchOb->name, ml->name, re->number,
               insChar(re));
    }
  }
  return 1;
}

// The residues' letters and codes of the slot's molecules, under l_bug.
void listSequences(int slot) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!inSlot(ob->selMask, bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!inSlot(ml->selMask, bit) || !searchable(ml)) continue;
      std::string se, ss;
      for (const S_RE* re = ml->firstRes; re; re = re->next)
        if (isProtein(re)) se += letterOf(re), ss += ssOf(re);
      wrou("> %s\n  %s\n", se.c_str(), ss.c_str());
    }
  }
}

}  // namespace fragsearch

int vkFindFragmentSeSs(int slot) {
  gecmst(nullptr);
  if (settingOn("l_bug")) fragsearch::listSequences(slot);
  if (sh->graphicsActive) rdgfll();
  return wrer("[1222] find fragment on sequence+sstructure is under construction");
}

int vkFindFragment() {
  using namespace fragsearch;
  setSettingText("s_out", "");
  setSettingInteger("i_out", 0);
  if (vknoob()) return 0;
  Args a;
  int other = 0;
  if (chooseSelections(&a, &other) < 0) {
    if (fncmst(nullptr)) return vkFindFragmentSeSs(other);
    return usage();
  }
  a.mask = gecmst(nullptr);
  a.se = a.mask ? gecmst(nullptr) : nullptr;
  a.ss = a.se ? gecmst(nullptr) : nullptr;
  if (const S_CMWD* t = gecmnu()) a.tolerance = t->real;
  a.templateOb = fsslob(a.templateSlot);
  if (!a.templateOb) {
    wrer("[1223] pattern object not found\n\tCommand was: %s", sh->rawLine ? sh->rawLine : "");
    return usage();
  }
  a.searchOb = a.searchSlot ? fsslob(a.searchSlot) : sh->cuob;
  if (!a.searchOb) {
    wrer("[1224] object for search not found\n\tCommand was: %s", sh->rawLine ? sh->rawLine : "");
    return usage();
  }
  Template t;
  if (!buildTemplate(a, &t)) return 0;
  std::string out;
  long hits = 0;
  const int ok = search(t, a, &out, &hits);
  if (!setSettingText("s_out", out.c_str())) return 0;
  setSettingInteger("i_out", hits);
  if (sh->graphicsActive) rdgfll();
  return ok;
}
