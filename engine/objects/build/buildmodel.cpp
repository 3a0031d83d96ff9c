// The build command's model form (vkBuildModel): margins, templates and
// targets from the command words, targets paired with templates through
// given alignments, relinked members or a new pairwise alignment, the
// targets' ends and long insertions trimmed into saved copies (saveSe,
// goodName), the model object built from the residue library, the
// templates' coordinates copied (modelCopyTemplate), and the finishing:
// variables measured, B-factors, secondary structure, loops, tethers.
#include "engine/objects/build/buildmodel.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"      // rd_aacmmt
#include "engine/forcefield/energy/restypes.h"        // rd_rety
#include "engine/functions/objects/vekname.h"          // makeVekName
#include "engine/objects/build/bondlists.h"          // mkboli
#include "engine/objects/build/buildloop.h"          // LoopCheck
#include "engine/objects/build/buildseq.h"           // remlse
#include "engine/objects/model/fixvars.h"            // fix6Virtuals
#include "engine/objects/build/ictree.h"             // mkadat, vkcoat
#include "engine/objects/build/loopclose.h"          // ReStGeom
#include "engine/objects/build/looptable.h"          // clLoops, WriTemTab
#include "engine/objects/build/molseq.h"             // mkmlse
#include "engine/objects/model/objgeom.h"            // placementFromPositions
#include "engine/objects/build/objnames.h"           // mlst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/dssp.h"  // mkdssp
#include "engine/objects/build/seqread.h"            // rdimse3
#include "engine/objects/commands/setvarpos.h"          // setAtomsToXyz
#include "engine/objects/build/ssbonds.h"            // mkssbo
#include "engine/objects/build/topology.h"           // vkzzob
#include "engine/objects/build/unfixall.h"           // unfixAll
#include "engine/functions/objects/aligndidi.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/align2sel.h"         // alignTexts
#include "engine/sequence/align/alignrec.h"          // ID_al, alignmentRow
#include "engine/sequence/align/mcali.h"             // residueCount
#include "engine/sequence/align/seqdistance.h"       // al2WLdimt
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"                // tr123
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"              // bmnew, isbfcm
#include "engine/shell/interp/tempvals.h"             // mkbfal
#include "engine/shell/vars/vardelete.h"            // dtSequence
#include "engine/shell/vars/varstore.h"             // mkshva
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"              // bstropen

namespace buildmodel {

const char kSyntax[] =
    "Syntax: \n build model seq1 .. ms_templates [ali_targ_templ..] [margin={maxLoopLength maxNter maxCter "
    "gapExpand}] [exact]\n build model input=os_ ms_templates [ali_targ_templ..] [margin={..}] [exact]\n ";

// Template states of S_ML.tmpl besides the target number.
enum { TMPL_AVAILABLE = -1, TMPL_UNUSABLE = -2 };

struct Margins {
  int loop = 999, nter = 1, cter = 1, gap = 1;
};

bool info() { return settingOn("l_info"); }

const char* aliName(const S_VAAL* a) { return a->name[0] ? a->name : "ali_"; }


// A name is free when the name table does not know it (a number reads as
// a constant).
bool nameFree(const char* name) {
  const int type = fnimna(name, nullptr);
  return type == WD_UNKNOWN || type == WD_INTCONST || type == WD_REALCONST;
}

template <class F>
void forMolecules(F f) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) f(ob, ml);
}

// The slot given on the command line, or a private copy when it is a named
// selection's slot: the pairing of residues changes it. -1 after the
// message.
int privateSlot(int given) {
  if (given >= sh->tmpAtomSlot) return given;
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  const int slot = sh->tmpAtomSlot--;
  a_copy(slot, given);
  return slot;
}

int newSlot() {
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  const int slot = sh->tmpAtomSlot--;
  zcslat(slot);
  sh->slotLevel[slot & 31] = LEVEL_ATOM;
  return slot;
}

// l_autoLink is off while the command runs and comes back on every exit.
class AutoLinkOff {
public:
  AutoLinkOff() : saved_(settingOn("l_autoLink")) { setSettingLogical("l_autoLink", 0); }
  ~AutoLinkOff() { setSettingLogical("l_autoLink", saved_); }
  bool saved() const { return saved_; }

private:
  int saved_;
};

struct Job {
  Margins m;
  int g = 1;  // the smoother's window: gapExpand, at most maxLoopLength
  bool input = false;
  int targetSlot = -1, templateSlot = -1;
  std::vector<S_MODTARG> items;
  std::vector<S_VAAL*> alignments;  // the alignment arguments not yet taken
};

// Step 2: margin={..} or the next integer array.
int readMargins(Job& j) {
  S_CMWD* w = geopar(cm_margin, WD_IARRAYCONST);
  if (!w) w = geopar(cm_margin, WD_IARRAY);
  if (!w) w = gecmar(WD_IARRAYCONST);
  if (!w) w = gecmar(WD_IARRAY);
  if (w) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
    if (!a || a->size < 4 || !a->pt) return wrer("[808] incorrect option margin=I_4margins (must have 4 elements)");
    if (a->pt[0] < 0 || a->pt[1] < 0 || a->pt[2] < 0)
      return wrer("[809] incorrect option margin=I_4margins (negative elements). use {maxLoopLength maxNter "
                  "maxCter gapExpand}");
    if (a->pt[3] < 0) return wrer("[810] incorrect option margin=I_4margins (negative gapExpand)");
    j.m.loop = a->pt[0], j.m.nter = a->pt[1], j.m.cter = a->pt[2], j.m.gap = a->pt[3];
  }
  j.g = j.m.gap < j.m.loop ? j.m.gap : j.m.loop;
  if (j.m.nter < j.g) j.m.nter = j.g;
  if (j.m.cter < j.g) j.m.cter = j.g;
  if (info())
    wrou(" Info> using margin={%d %d %d %d} for {maxLoopLength maxNter maxCter gapExpand}\n", j.m.loop, j.m.nter,
         j.m.cter, j.g);
  return 1;
}

// Step 3: the template molecules become available.
int readTemplates(Job& j, bool exact) {
  if (exact) {
    j.templateSlot = 0;
  } else {
    const int given = gecmsl(-1);
    if (given < 0) return wrer("[811] molecular selection ms_templates required %s", kSyntax);
    if ((j.templateSlot = privateSlot(given)) < 0) return 0;
  }
  const uint32_t bit = slotBit(j.templateSlot);
  forMolecules([](S_OB*, S_ML* ml) { ml->tmpl = TMPL_UNUSABLE; });
  int n = 0;
  forMolecules([&](S_OB* ob, S_ML* ml) {
    if ((ob->selMask & bit) && (ml->selMask & bit)) ml->tmpl = TMPL_AVAILABLE, n++;
  });
  if (!n) return wrer("[812] empty os_template selection");
  return 1;
}

// Step 4: the targets, molecules of input= or sequence arguments.
int readTargets(Job& j, int inputSlot) {
  if (j.input) {
    if ((j.targetSlot = privateSlot(inputSlot)) < 0) return 0;
    const uint32_t bit = slotBit(j.targetSlot);
    forMolecules([&](S_OB* ob, S_ML* ml) {
      if (!(ob->selMask & bit) || !(ml->selMask & bit)) return;
      if (!ml->seq && (mcali::residueCount(ml) < 2 || !mkmlse(ml, 0, nullptr))) {
        ml->tmpl = TMPL_UNUSABLE;
        return;
      }
      S_MODTARG t{};
      t.se = ml->seq;
      t.ml = ml;
      j.items.push_back(t);
    });
    if (j.items.empty()) return wrer("[813] empty input selection");
    return 1;
  }
  for (S_CMWD* w; (w = gecmar(WD_SEQUENCE)) || (w = gecmar(WD_SEQCONST));) {
    S_MODTARG t{};
    t.se = static_cast<S_VASE*>(w->value);
    if (t.se) j.items.push_back(t);
  }
  if (j.items.empty()) return wrer("[814] at least one sequence seq_target required %s", kSyntax);
  return (j.targetSlot = newSlot()) >= 0;
}

void take(Job& j, int k, size_t alignment, S_ML* templ) {
  S_MODTARG& t = j.items[static_cast<size_t>(k)];
  t.al = j.alignments[alignment];
  t.tmpl = templ;
  templ->tmpl = k;
  j.alignments[alignment] = nullptr;
  if (info()) wrou(" Info> modeling %s <--%s--> %s\n", t.se->name, aliName(t.al), mlst(templ));
}

// Step 5: an alignment argument holding the target and an available
// template's sequence.
void pairByAlignments(Job& j) {
  for (size_t k = 0; k < j.items.size(); k++) {
    for (size_t i = 0; i < j.alignments.size() && !j.items[k].al; i++) {
      S_VAAL* a = j.alignments[i];
      if (!a || alignmentRow(a, j.items[k].se) < 0) continue;
      S_ML* found = nullptr;
      forMolecules([&](S_OB*, S_ML* ml) {
        if (!found && ml->tmpl == TMPL_AVAILABLE && alignmentRow(a, ml->seq) >= 0) found = ml;
      });
      if (found) take(j, static_cast<int>(k), i, found);
    }
  }
}

bool sameLetters(const S_VASE* a, const S_VASE* b) {
  return a && b && a->se && b->se && a->length == b->length && !std::memcmp(a->se, b->se, static_cast<size_t>(a->length));
}

// Step 6: a member of the target's alignment spelling an available
// template's sequence; the template is relinked to it.
void pairByRelinking(Job& j) {
  bool pending = false;
  for (const S_MODTARG& t : j.items) pending = pending || !t.al;
  if (!pending) return;
  forMolecules([](S_OB*, S_ML* ml) {
    if (ml->tmpl == TMPL_AVAILABLE && !ml->seq && !mkmlse(ml, 0, nullptr)) ml->tmpl = TMPL_UNUSABLE;
  });
  for (size_t k = 0; k < j.items.size(); k++) {
    for (size_t i = 0; i < j.alignments.size() && !j.items[k].al; i++) {
      S_VAAL* a = j.alignments[i];
      if (!a || alignmentRow(a, j.items[k].se) < 0) continue;
      for (int r = 0; r < a->nseq && !j.items[k].al; r++) {
        S_VASE* member = a->se[r];
        if (!member || member == j.items[k].se) continue;
        S_ML* found = nullptr;
        forMolecules([&](S_OB*, S_ML* ml) {
          if (!found && ml->tmpl == TMPL_AVAILABLE && sameLetters(ml->seq, member)) found = ml;
        });
        if (!found) continue;
        if (info()) {
          const std::string ml = mlst(found);
          wrou(" Info> %s: unlinking %s, linking %s\n", ml.c_str(), found->seq->name, member->name);
        }
        found->seq = member;
        take(j, static_cast<int>(k), i, found);
      }
    }
  }
}

// In input mode the atoms with a positive occupancy keep their place: they
// leave the target slot, and their residue reads 'X' in the target.
void keepOccupied(const Job& j) {
  const uint32_t bit = slotBit(j.targetSlot);
  for (const S_MODTARG& t : j.items) {
    int i = 0;
    for (S_RE* re = t.ml->firstRes; re; re = re->next) {
      if (!isSequenceResidue(re)) continue;
      bool kept = false;
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (a->occ > 0) a->selMask &= ~bit, kept = true;
      if (kept && i < t.se->length) t.se->se[i] = 'X';
      i++;
    }
  }
}

// A global alignment of the two sequences with the loaded matrix; the two
// column maps and the score. False after the aligner's message.
bool alignPair(S_VASE* s1, S_VASE* s2, std::vector<int>* m1, std::vector<int>* m2, float* score) {
  if (!s1->se || !s2->se) return false;
  int** block = nullptr;
  int width = 0;
  if (!alignTexts(s1->se, s1->length, s1, s2->se, s2->length, s2, &block, &width, score)) return false;
  m1->assign(block[0], block[0] + width);
  m2->assign(block[1], block[1] + width);
  return true;
}

// A scratch two-member alignment of the maps, finished like the pairwise
// aligner's.
S_VAAL* makeAlignment(S_VASE* s1, S_VASE* s2, const std::vector<int>& m1, const std::vector<int>& m2, float score) {
  S_VAAL* a = mkbfal(2);
  const int width = static_cast<int>(m1.size());
  int** rows = a ? reinterpret_cast<int**>(bmnew(2, width > 0 ? width : 1, sizeof(int))) : nullptr;
  if (!rows) return nullptr;
  std::snprintf(a->type, sizeof a->type, "%s", sh->cmmtName);
  a->se[0] = s1, a->se[1] = s2;
  a->al[0] = rows[0], a->al[1] = rows[1];
  std::memcpy(rows[0], m1.data(), sizeof(int) * m1.size());
  std::memcpy(rows[1], m2.data(), sizeof(int) * m2.size());
  a->length = width;
  a->score = score;
  if (!al2WLdimt(a)) return nullptr;
  ID_al(a);
  pP(a);
  return a;
}

// Step 7: every available template aligned with a target still without
// alignment, the best score taken.
int pairByAligning(Job& j) {
  for (size_t k = 0; k < j.items.size(); k++) {
    S_MODTARG& t = j.items[k];
    if (t.al) continue;
    S_ML* best = nullptr;
    std::vector<int> b1, b2, m1, m2;
    float bestScore = 0, score = 0;
    forMolecules([&](S_OB*, S_ML* ml) {
      if (ml->tmpl != TMPL_AVAILABLE) return;
      if (!ml->seq && !mkmlse(ml, 0, nullptr)) {
        ml->tmpl = TMPL_UNUSABLE;
        return;
      }
      if (ml->seq == t.se && settingOn("l_warn")) {
        const std::string name = mlst(ml);
        wrwarn(" Warning> [46] you are modeling sequence %s which is 100%% identical to the molecule %s . Is "
               "everything ok?\n",
               t.se->name, name.c_str());
      }
      if (!alignPair(t.se, ml->seq, &m1, &m2, &score)) return;
      if (!best || score > bestScore) best = ml, bestScore = score, b1.swap(m1), b2.swap(m2);
    });
    if (!best) return wrer("[815] could not find any alignment for %s", t.se->name);
    if (!(t.al = makeAlignment(t.se, best->seq, b1, b2, bestScore))) return 0;
    t.tmpl = best;
    best->tmpl = static_cast<int>(k);
    if (info()) wrou(" Info> modeling %s <--auto--> %s\n", t.se->name, mlst(best));
  }
  return 1;
}

// A new alignment variable name holding a copy of source, or null after
// the message (busy: the message text for a name of another kind).
S_VAAL* storeAlignment(const char* name, const S_VAAL* source, const char* busy) {
  int type = fnimna(name, nullptr);
  if (!nameFree(name) && type != WD_ALIGNMENT) return wrer(busy, name), nullptr;
  int index = -1;
  if (!mkshva(name, WD_ALIGNMENT, &index) || index < 0) return nullptr;
  S_VAAL* a = &sh->vaal[index];
  if (!copyVar(WD_ALIGNMENT, a, source, 0)) return nullptr;
  return a;
}

// Step 8a: the alignment smoothed with window g under a new name.
int smoothCopy(Job& j, S_MODTARG& t) {
  char name[128];
  goodName(t.al->name[0] ? t.al->name : "modAli", name);
  if (!nameFree(name) && fnimna(name, nullptr) != WD_ALIGNMENT) return wrer("[3840] name '%s' is busy", name);
  S_VAAL* smooth = mkbfal(t.al->nseq);
  if (!smooth || !smoothAli(smooth, t.al, j.g)) return 0;
  std::snprintf(smooth->type, sizeof smooth->type, "%s", t.al->type);
  S_VAAL* a = storeAlignment(name, smooth, "[3840] name '%s' is busy");
  if (!a) return 0;
  if (info())
    wrou(" Info> [47] alignment %s is created based on input alignment %s and margins\n", a->name, aliName(t.al));
  t.inal = t.al;
  t.al = a;
  return 1;
}

// Target index of column c, or -1 for a gap.
inline int at(const S_VAAL* a, int row, int c) { return a->al[row][c]; }

// Drops the columns [from, to) of every row.
void dropColumns(S_VAAL* a, int from, int to) {
  if (to <= from) return;
  for (int k = 0; k < a->nseq; k++) {
    if (!a->al[k]) continue;
    std::memmove(a->al[k] + from, a->al[k] + to, sizeof(int) * static_cast<size_t>(a->length - to));
  }
  a->length -= to - from;
}

// Drops n letters of the sequence from position from.
void dropLetters(S_VASE* s, int from, int n) {
  std::memmove(s->se + from, s->se + from + n, static_cast<size_t>(s->length - from - n));
  s->length -= n;
  s->se[s->length] = 0;
}

// The trimming state of one target: its rows in the alignment.
struct Rows {
  int t = -1, m = -1;
};

bool both(const S_VAAL* a, const Rows& r, int c) { return at(a, r.t, c) >= 0 && at(a, r.m, c) >= 0; }

// saveSe before the first cut; the rows follow the new alignment.
int beforeCut(S_MODTARG& t, Rows& r) {
  S_VASE* se = nullptr;
  S_VAAL* al = nullptr;
  int row = -1;
  if (!saveSe(&t, &se, &al, &row)) return 0;
  r.t = row;
  r.m = alignmentRow(al, t.tmpl->seq);
  if (r.m < 0) return wrer("[817] assertion failed in buildModel(): corrupt alignment for %s , no numt2", t.se->name);
  return 1;
}

const char* plural(int n) { return n > 1 ? "s" : ""; }

// Step 8c: the unaligned start beyond maxNter.
int trimStart(const Job& j, S_MODTARG& t, Rows& r) {
  const S_VAAL* a = t.al;
  int c = 0;
  while (c < a->length && !both(a, r, c)) c++;
  if (c == a->length) return 1;
  const int n = at(a, r.t, c) - j.m.nter;
  if (n <= 0) return 1;
  if (!beforeCut(t, r)) return 0;
  S_VAAL* w = t.al;
  dropLetters(t.se, 0, n);
  int start = -1;
  for (int k = 0; k < w->length; k++) {
    if (w->al[r.t][k] < 0) continue;
    w->al[r.t][k] -= n;
    if (w->al[r.t][k] < 0) w->al[r.t][k] = -1;
    else if (start < 0) start = k;
  }
  dropColumns(w, 0, start);
  if (info())
    wrou(" Info> %d unaligned residue%s from N-terminus of '%s' are ignored\n", n, plural(n), t.se->name);
  return 1;
}

// Step 8d: insertions longer than maxLoopLength between aligned pairs.
int trimLoops(const Job& j, S_MODTARG& t, Rows& r) {
  int prev = -1;
  for (int c = 0; c < t.al->length; c++) {
    if (!both(t.al, r, c)) continue;
    if (prev >= 0) {
      const int from = at(t.al, r.t, prev) + 1;
      const int u = at(t.al, r.t, c) - from;
      if (u > j.m.loop) {
        if (!beforeCut(t, r)) return 0;
        S_VAAL* w = t.al;
        dropLetters(t.se, from, u);
        for (int k = prev + 1; k < c; k++) w->al[r.t][k] = -1;
        for (int k = c; k < w->length; k++)
          if (w->al[r.t][k] >= 0) w->al[r.t][k] -= u;
        if (info()) wrou(" Info> %d residue%s from the LONG loop (>the loop margin) ignored\n", u, plural(u));
      }
    }
    prev = c;
  }
  return 1;
}

// Step 8e: the unaligned end beyond maxCter.
int trimEnd(const Job& j, S_MODTARG& t, Rows& r) {
  int c = t.al->length - 1;
  while (c >= 0 && !both(t.al, r, c)) c--;
  if (c < 0) return 1;
  const int w = t.se->length - 1 - at(t.al, r.t, c);
  if (w <= j.m.cter) return 1;
  const int n = w - j.m.cter;
  if (!beforeCut(t, r)) return 0;
  S_VAAL* a = t.al;
  const int keep = t.se->length - n;
  dropLetters(t.se, keep, n);
  int last = -1;
  for (int k = 0; k < a->length; k++) {
    if (a->al[r.t][k] >= keep) a->al[r.t][k] = -1;
    if (a->al[r.t][k] >= 0) last = k;
  }
  a->length = last + 1;
  if (info())
    wrou(" Info> %d unaligned residue%s from from C-terminus of '%s' are ignored\n", n, plural(n), t.se->name);
  return 1;
}

// Step 8 for one target. In input mode the target molecule's residues are
// modelled as they stand: a cut of its sequence would pair the alignment's
// columns with residues further on, so only the smoothing applies.
int applyMargins(Job& j, S_MODTARG& t) {
  if (j.g > 0 && !smoothCopy(j, t)) return 0;
  Rows r;
  r.t = alignmentRow(t.al, t.se);
  if (r.t < 0) return wrer("[816] assertion failed in buildModel(): corrupt alignment for %s , no numt1", t.se->name);
  r.m = alignmentRow(t.al, t.tmpl->seq);
  if (r.m < 0) return wrer("[817] assertion failed in buildModel(): corrupt alignment for %s , no numt2", t.se->name);
  if (j.input) return 1;
  return trimStart(j, t, r) && trimLoops(j, t, r) && trimEnd(j, t, r);
}

void deleteNameless() {
  for (S_OB* ob = sh->firstObject; ob;) {
    S_OB* next = ob->next;
    if (!ob->name[0] && !(ob->flags & OB_SYSTEM)) {
      if (sh->cuob == ob) sh->cuob = nullptr;
      dtObject(ob, 0);
    }
    ob = next;
  }
  countObject();
}

// The residue-sequence text of the targets, one molecule each.
std::string sequenceText(const Job& j) {
  std::string text;
  for (size_t k = 0; k < j.items.size(); k++) {
    const S_VASE* s = j.items[k].se;
    text += "\nml ";
    text += static_cast<char>('a' + k);
    text += "\nse ";
    for (int i = 0; i < s->length; i++) {
      text += tr123(s->se[i]);
      text += ' ';
    }
  }
  return text;
}

// An object name the model may take: a template's object of that name
// would be replaced under the copying, so the name is made unique then.
std::string objectName(const S_VASE* s) {
  const E_MKNAME options = MKNAME_VALID | MKNAME_OBJECT;
  std::string name = makeVekName(s->name, 64, options);
  bool holdsTemplate = false;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (!std::strcmp(ob->name, name.c_str()))
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) holdsTemplate = holdsTemplate || ml->tmpl >= 0;
  if (holdsTemplate) name = makeVekName(s->name, 64, options | MKNAME_UNIQUE);
  return name;
}

// Step 9 outside input mode: the new object of the targets' residues with
// its atoms occupancy 0, B-factor maxBfactor, all in the target slot.
S_OB* buildObject(const Job& j, std::string* source, S_OB** made) {
  if (!rd_rety(0, KF_simple)) return nullptr;  // the names of the letters
  const std::string text = sequenceText(j);
  if (settingOn("l_bug")) wrou("---VekSequence---%s\n\n", text.c_str());
  const S_MODTARG& first = j.items[0];
  const std::string name = objectName(first.inse ? first.inse : first.se);
  if (!bstropen(text.c_str()) || !rdimse3(name.c_str(), nullptr, 1) || !sh->lastObject) return nullptr;
  S_OB* ob = *made = sh->lastObject;
  *source = sh->gbfina;
  sh->cuob = ob;
  if (!remlse()) return nullptr;
  mkadat(ob);
  if (!mkboli(ob, 4, nullptr)) return wrer("[818] in mkboli()"), nullptr;
  if (!fix6Virtuals(ob)) return nullptr;
  unfixAll(ob);
  if (!vkzzob(ob, 0)) return nullptr;
  const uint32_t bit = slotBit(j.targetSlot);
  const float maxB = static_cast<float>(settingReal("maxBfactor", 100));
  ob->selMask |= bit;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    ml->selMask |= bit;
    for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask |= bit;
  }
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    a->selMask |= bit;
    a->occ = 0;
    a->bfac = maxB;
  }
  return ob;
}

// Step 9 in input mode: the targets' own object made current with every
// variable free, as a built model's are. The copying sets bond lengths
// and angles too, and the rigid bodies of variables fixed in the object
// would rebuild the copied atoms in the library's shape, tearing the chain
// from the template. The object's own fixing comes back with the flags
// popped at the finishing.
int freeTargetObject(S_OB* ob) {
  sh->cuob = ob;
  unfixAll(ob);
  return vkge();
}

S_ML* moleculeAt(S_OB* ob, size_t k) {
  S_ML* ml = ob ? ob->firstMol : nullptr;
  for (size_t i = 0; ml && i < k; i++) ml = ml->next;
  return ml;
}

// Step 10h.
void autoLinkModel(const S_MODTARG& t, S_ML* m) {
  m->seq = t.se;
  if (info()) wrou(" Info> sequence %s autoLinked to a_%s.%s\n", t.se->name, m->ob->name, m->name);
  if (isbfcm(t.al)) return;
  m->ali = t.al;
  if (info()) wrou(" Info> alignment %s autoLinked to a_%s.%s\n", t.al->name, m->ob->name, m->name);
}

S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

// Step 11's first part: the tethered atoms' variables from their places.
// The torsion masters first: a phase angle is measured against its
// master's new torsion.
void measureTethered(S_OB* ob) {
  for (int phase = 0; phase < 2; phase++)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk || !a->vk->tetherTo) continue;
      const bool phaseAngle = a->vk->tKind == 0 && a->vk->phaseBase && a->vk->phaseBase != a && a->vk->phaseBase->vk;
      if (phaseAngle == (phase == 1)) placementFromPositions(a);
    }
}

// Hydrogens left at maxBfactor take 1.2 times their bond atom's; virtual
// atoms 20.
void finishBfactors(S_OB* ob) {
  const float maxB = static_cast<float>(settingReal("maxBfactor", 100));
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (isVirtual(a)) {
      a->bfac = 20;
      continue;
    }
    S_AT* p = parentOf(a);
    if (a->name[0] == 'h' && a->bfac == maxB && p) a->bfac = 1.2f * p->bfac;
  }
}

int finish(const Job& j, S_OB* ob, int tethers, const AutoLinkOff& autoLink) {
  measureTethered(ob);
  vkcoat();
  if (!vkzzob(ob, ZZ_BONDS_CHANGED)) return 0;
  finishBfactors(ob);
  if (!ReStGeom()) return 0;
  vkcoat();
  if (info()) wrou(" Info> assigning sstructure:\n");
  // The assignment is a refinement: the model stands without it.
  mkdssp(ob, 1u, 0);
  LoopCheck();
  WriTemTab(slotBit(j.templateSlot));
  deleteNameless();
  setSettingInteger("i_out", tethers);
  if (info()) wrou(" Info> %d tether%s imposed\n", tethers, tethers == 1 ? "" : "s");
  setSettingLogical("l_autoLink", autoLink.saved());
  const int slot = newSlot();
  if (slot < 0) return 0;
  sh->cuob = ob;
  slcuob(slot);
  if (!setAtomsToXyz(slot, nullptr, 0, XYZ_TETHER | XYZ_MUTE)) return 0;
  if (!mkssbo(ob, -1, -1, false, false, 116)) return 0;
  if (!vkzzob(ob, ZZ_BONDS_CHANGED)) return 0;
  if (info()) wrou(" Info> model object  a_%s.  has been successfully built\n", sh->lastObject->name);
  return 1;
}

// Steps 9 to 11; the object built goes again after a failure (in input
// mode the targets' own object stays).
int buildAndCopy(Job& j, const AutoLinkOff& autoLink) {
  S_OB* made = nullptr;
  std::string source = sh->gbfina;
  bool ok = true;
  if (j.input) {
    if (!freeTargetObject(j.items[0].ml->ob)) ok = false;
  } else if (!buildObject(j, &source, &made)) {
    ok = false;
  }
  S_OB* ob = sh->cuob;
  int tethers = 0;
  for (size_t k = 0; k < j.items.size() && ok; k++) {
    S_MODTARG& t = j.items[k];
    S_ML* m = j.input ? t.ml : moleculeAt(ob, k);
    ok = m && modelCopyTemplate(&t, static_cast<int>(k), m, j.targetSlot, j.templateSlot, &tethers);
    if (ok && autoLink.saved()) autoLinkModel(t, m);
  }
  if (ok && finish(j, ob, tethers, autoLink)) return 1;
  if (made) {
    if (sh->cuob == made) sh->cuob = nullptr;
    dtObject(made, 0);
  }
  deleteNameless();
  setSettingLogical("l_autoLink", autoLink.saved());
  return wrer("[3449] while building model from library file %s", source.c_str());
}

}  // namespace buildmodel

char* goodName(const char* text, char* buffer) {
  size_t n = 0;
  for (; text && text[n] && n < 122; n++)
    buffer[n] = std::isalnum(static_cast<unsigned char>(text[n])) ? text[n] : '_';
  buffer[n] = 0;
  if (!n) return buffer;
  // Numbered past the names in use with this prefix; the name itself in
  // use counts as taken too, so a copy never lands on its source.
  const int top = mximshob(buffer);
  if (top > 0 || !buildmodel::nameFree(buffer)) std::snprintf(buffer + n, 128 - n, "%d", top + 1);
  return buffer;
}

int saveSe(S_MODTARG* t, S_VASE** newSequence, S_VAAL** newAlignment, int* row) {
  using namespace buildmodel;
  if (t->inse) {
    *newSequence = t->se;
    *newAlignment = t->al;
    *row = alignmentRow(t->al, t->se);
    return *row >= 0 ? 1 : wrer("[801] vek-absurd in saveSe()");
  }
  char name[128];
  goodName(t->se->name, name);
  int index = -1;
  const int type = fnimna(name, &index);
  if (type == WD_SEQUENCE && index >= 0 && &sh->vase[index] != t->se) dtSequence(index);
  else if (!nameFree(name) && type != WD_SEQUENCE) return wrer("[3838] name '%s' is busy", name);
  if (!mkshva(name, WD_SEQUENCE, &index) || index < 0) return 0;
  S_VASE* s = &sh->vase[index];
  if (!copyVar(WD_SEQUENCE, s, t->se, 0)) return 0;
  if (info()) wrou(" Info> [39] new sequence %s is created based on input sequence %s and margins\n", s->name, t->se->name);
  if (!t->inal) {
    char aname[128];
    goodName(t->al->name[0] ? t->al->name : "modAli", aname);
    S_VAAL* a = storeAlignment(aname, t->al, "[3839] name '%s' is busy");
    if (!a) return 0;
    if (settingOn("l_warn"))
      wrwarn(" Warning> [40] alignment %s is created based on input alignment %s and margins\n", a->name,
             aliName(t->al));
    t->inal = t->al;
    t->al = a;
  }
  const int r = alignmentRow(t->al, t->se);
  if (r < 0) return wrer("[801] vek-absurd in saveSe()");
  t->al->se[r] = s;
  t->inse = t->se;
  t->se = s;
  *newSequence = s;
  *newAlignment = t->al;
  *row = r;
  return 1;
}

int vkBuildModel() {
  using namespace buildmodel;
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  clLoops();
  Job j;
  if (!readMargins(j)) return 0;
  S_CMWD* input = geopar(cm_input, WD_ASELCONST);
  j.input = input != nullptr;
  const bool exact = gecmop(cm_exact);
  if (!readTemplates(j, exact)) return 0;
  if (!readTargets(j, input ? static_cast<int>(input->code) : -1)) return 0;
  for (S_CMWD* w; (w = gecmar(WD_ALIGNMENT)) || (w = gecmar(WD_ALIGNCONST));)
    if (w->value) j.alignments.push_back(static_cast<S_VAAL*>(w->value));
  pairByAlignments(j);
  pairByRelinking(j);
  AutoLinkOff autoLink;
  if (j.input) keepOccupied(j);
  if (!pairByAligning(j)) return 0;
  for (S_MODTARG& t : j.items)
    if (!applyMargins(j, t)) return 0;
  return buildAndCopy(j, autoLink);
}
