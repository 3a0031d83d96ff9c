// Select, computed inline: the default selection (picked, else displayed,
// else the current object), property expressions and custom selectors,
// atoms inside a graphics object, atom numbers, molecules by sequence,
// variable selections from texts, keyword selections, residue gaps and
// margins, and selections moved to another object. The source is copied
// into a temporary slot before anything changes, so named selections stay.
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chem/shell/receptor.h"  // selectObjectByGridLayer

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/objects/fusw.h"
#include "engine/io/write/showchecks.h"  // shBondInfo
#include "engine/shell/interp/cmwords.h"  // KF_error
#include "engine/objects/model/grobmeasure.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace fselectfn {

// wrong() adds this text to the argument error, and the "object not found" messages carry it as
// well.
const char* const kHelp =
    "atom/molecular selections. Syntax:\n  Select()=><as_graph_or_displayed_or_current>\n  Select(<as_source> "
    "<s_propertyExpression> )=><as_> # e.g. Select(a_ \"b>80\"), also a,c,q,u,v,w,x,y,z\n  "
    "Select(<as_source> <I_indeces> ) => <as_>\n  Select(<as_source> hydrogen|hbond|smooth ) => "
    "<as_expandByTerminalAtoms> # H,polar H,or all terminal\n  Select(<as_source> fix|unfix) => "
    "<as_atomsOn(un)FixedBranches>\n  Select(<as_source> bond <nNeighbors> ) => <as_atomsWithN_neighbors>\n  "
    "Select([<as>] <grob> ) => <as_IN_grob> # while Sphere(g <as>) is NEAR grob\n  Select(<rs_patches> "
    "<i_MaxGapSize> )=><rs_patchSmallGaps> # e.g. Select(a_/1:2,4:6 2)=>a_/1:6\n  Select(<rs_patches>, "
    "margin,<i_expandBy> )=><rs_expand_by_margin>\n  Select(<as> error )=><as_flankingBackboneBreak>\n  "
    "Select(<as_inObjA> <os_objB> ) => <as_inObjB> # move selection from A to B\n  Select(<seq> [ <ms>  "
    "[r_seqid(0.2) [r_rel_len_diff(0.5)]]] ) => <ms_sim_seq> # perfect match:(..,1., 0.)\n";

// fnSelect sets this on entry, because fnSelectionResult later replaces w->value with the slot
// record and the name could no longer be read from the word.
const char* name_ = "Select";

int wrong() { return fnWrongArguments(name_, kHelp); }

// Texts from outside are read through a buffer of 1024 bytes.
struct Text1024 {
  // A longer text is cut to 1023 characters plus the terminator; a null text reads as "".
  char b[1024];
  explicit Text1024(const char* s) { std::snprintf(b, sizeof b, "%s", s ? s : ""); }
};

// Stores n in the shell variable i_out, but only if that variable exists and is an integer;
// otherwise nothing happens and no message is given.
void setOut(long long n) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = n;
}

// The common result step: a temporary slot with a copy of the source (its
// level alone while no object is loaded; with copy false the caller
// makes the copy), the record stored in the word.
// -1 after a message.
int commonStep(S_CMWD* w, int source, bool copy = true) {
  // From a successful return on, the word already holds slot d as its result, so callers go on
  // editing the marks of d in place.
  int d = takeAtomSlot();
  if (d < 0) return -1;
  if (sh->firstObject) {
    if (copy) a_copy(d, source);
  } else {
    // With no object loaded there are no marks to copy. Callers that test sh->firstObject after
    // this step return success with just the level set.
    sh->slotLevel[d] = sh->slotLevel[source & 31];
  }
  if (!fnSelectionResult(w, d)) return wrong(), -1;
  return d;
}

// A missing residue or type gives 13, which matches neither of the cap classes 5 and 6 tested
// below.
int kindOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : 13; }
bool drawn(const S_RE* re) { return re && (re->dsw[0] & (1u << 17)); }

// The displayed atoms (display marks, residue shapes, caps beside drawn
// residues); their number.
int markDisplayed(int d) {
  uint32_t bit = slotBit(d);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      const S_RE* re = a->re;
      // Bit 0x8000 alone does not count as displayed. A residue with its own display bits
      // contributes its first atom, so one shown only as a shape still counts. A class 5 residue
      // joins through an atom whose next atom lies in a drawn residue, a class 6 one through an
      // atom whose previous atom does.
      bool on = (a->dsw[0] & ~0x8000u) != 0 || (re->dsw[0] != 0 && residueAtoms(re) == a) ||
                (kindOf(re) == 5 && a->next && drawn(a->next->re)) ||
                (kindOf(re) == 6 && a->prev && drawn(a->prev->re));
      if (on) a->selMask |= bit, n++;
    }
  return n;
}

// Forms 1 and 2.
int defaultSelection(S_CMWD* w, const S_CMWD* keyword) {
  if (!sh->firstObject || (keyword && keyword->code == cm_help))
    return wrer(" Select(): object not found. %s", kHelp);
  // The third selection record is the starting point once more than two exist; otherwise slot 0
  // is.
  int g = sh->nAtomSelections > 2 ? sh->vaslat[2].slot & 31 : 0;
  int d = commonStep(w, g);
  if (d < 0) return 0;
  sh->slotLevel[d] = LEVEL_ATOM;
  int n = n_slat(LEVEL_ATOM, d);
  // An empty start falls back first to the displayed atoms, then to slcuob. markDisplayed sets
  // atom marks only, so a_ascend has to mark the residues, molecules and objects above them.
  if (n == 0) {
    zcslat(d);
    sh->slotLevel[d] = LEVEL_ATOM;
    n = markDisplayed(d);
    if (n == 0) slcuob(d);
    else a_ascend(d);
  }
  // n is the number of picked or displayed atoms; it stays 0 when the result came from slcuob, so
  // i_out tells the two cases apart.
  setOut(n);
  if (keyword) {
    // Any other keyword leaves level at 0 and the result at atom level. With residue, for example,
    // one picked atom grows to its whole residue through a_propagate.
    int level = keyword->code == cm_object ? LEVEL_OBJECT : keyword->code == cm_molecule ? LEVEL_MOLECULE
                : keyword->code == cm_residue ? LEVEL_RESIDUE : 0;
    if (level) {
      sh->slotLevel[d] = level;
      a_propagate(level, d);
    }
  }
  return 1;
}

// Whether the text names a custom selector: a whole word of the list.
bool isCustom(const char* text) {
  static const char kList[] = " vw,14,el,hb,cn,tz,biomolecule,biomt";
  size_t n = std::strlen(text);
  if (!n) return false;
  // Each occurrence is tried in turn, since an early one may sit inside a longer word. "14" is
  // accepted; "4" is refused because a 1 stands before it, and "biomol" because an e follows.
  for (const char* p = std::strstr(kList, text); p; p = std::strstr(p + 1, text)) {
    bool before = p > kList && std::isalnum(static_cast<unsigned char>(p[-1]));
    bool after = std::isalnum(static_cast<unsigned char>(p[n]));
    // The test for a space refuses " vw", which would otherwise pass at the very start of the
    // list, where no character before it is checked.
    if (!before && !after && *p != ' ') return true;
  }
  return false;
}

// Forms 3 to 5.
int byProperty(S_CMWD* w, int source, const char* text, double value) {
  Text1024 t(text);
  const bool custom = isCustom(t.b);
  // slPropFrom makes the copy itself, in its walk.
  int d = commonStep(w, source, custom);
  if (d < 0) return 0;
  if (!sh->firstObject) return 1;
  // A call without a number arrives here with the largest float value, which the cast to float
  // keeps exactly.
  int ok = custom ? slCustom(source, d, t.b, value) : slPropFrom(source, d, t.b, static_cast<float>(value));
  return ok ? 1 : wrong();
}

// Forms 6 and 14: the source's atoms inside the solid graphics object.
int insideGrob(S_CMWD* w, int source, const S_VAGROB* grob) {
  int d = commonStep(w, source);
  if (d < 0) return 0;
  if (!sh->firstObject) return 1;
  if (!grob || grob->ntr <= 0 || !grob->tr) {
    wrer("[3421] grob is NOT solid in function Select()");
    return wrong();
  }
  // Millions of atom-triangle pairs, also printed as the estimated seconds: 5000 atoms against
  // 2000 triangles give 10, hence a warning of about 10 sec.
  double work = static_cast<double>(n_slat(LEVEL_ATOM, source)) * grob->ntr / 1e6;
  if (work > 1 && settingOn("l_warn") && settingOn("l_info"))
    wrwarn(" Warning> [438] nat*n_triangles=%.1fM. Estimated time: %.0f sec.\n", work, work);
  if (work > 30 && settingOn("l_info"))
    wrou(" Hints> reduce the selection; simplify the grob; use the \"gc\" map calculation\n");
  sh->slotLevel[d] = LEVEL_ATOM;
  uint32_t bit = slotBit(d);
  for (S_AT* a = fnNextAtom(nullptr, d); a; a = fnNextAtom(a, d)) {
    double p[3] = {a->x, a->y, a->z}, value = 0;
    // A failed test counts as 0, so the atom is dropped as lying outside.
    if (!grobInside(grob, p, &value)) value = 0;
    // The value stays on every atom visited, kept or not, and overwrites what uVal held before.
    // The selection is a copy, but this field belongs to the atom itself.
    a->uVal = static_cast<float>(value);
    // The limit is half of pi: an atom with 1.6 stays, one with 1.5 loses its mark.
    if (value < 1.5707963267948966) a->selMask &= ~bit;
  }
  a_ascend(d);
  return 1;
}

// Form 7: the atoms of the one marked object whose numbers are listed.
int byNumbers(S_CMWD* w, int source, const S_VAIIAY* numbers) {
  if (!numbers || numbers->size <= 0) return wrong();
  int d = commonStep(w, source);
  if (d < 0) return 0;
  if (!sh->firstObject) return 1;
  sh->slotLevel[d] = LEVEL_ATOM;
  uint32_t bit = slotBit(d);
  S_OB* object = nullptr;
  // next is a cursor into the list and moves only on a match, so the numbers must be ascending and
  // distinct. With {2,5} both atoms are found; with {5,2} the cursor stops at 2 after atom 5, and
  // the warning below follows.
  int next = 0, count = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (object) return wrer("[3654] more than one object selected");
    object = ob;
    int k = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      // Numbers run from 1 over all atoms of the object, marked or not.
      k++;
      // A match only spares the mark the atom already has; a listed atom outside the source stays
      // unmarked.
      if (next < numbers->size && numbers->pt[next] == k) next++;
      else a->selMask &= ~bit;
    }
    count = k;
  }
  if (next < numbers->size && settingOn("l_warn"))
    wrwarn(" Warning> [447] atom numbers in iarray out of possible range [1:%d]\n", count);
  a_ascend(d);
  return 1;
}

// Form 8: molecules whose sequences resemble the sequence.
int bySequence(S_CMWD* w, const S_VASE* seq, int source, double identity, double tolerance) {
  int d = takeAtomSlot();
  if (d < 0) return 0;
  zcslat(d);
  // Values above 1 are read as percent: 35 becomes 0.35. What is still out of range, such as 150
  // (1.5) or a negative number, falls back to 0.2.
  if (identity > 1) identity /= 100;
  if (identity > 1 || identity < 0) identity = 0.2;
  if (tolerance < 0) tolerance = 0.5;
  if (!fnSelectionResult(w, d)) return wrong();
  if (!sh->firstObject) return 1;
  return selectBySeqDist(seq, source, d, identity, tolerance) ? 1 : 0;
}

// Form 9: the variables of every text that parses.
int variables(S_CMWD* w, const S_VASTAY* texts) {
  int d = takeVarSlot();
  if (d < 0) return 0;
  zcslva(d);
  for (int i = 0; texts && i < texts->size; i++) {
    Text1024 t(texts->pt[i]);
    // d was taken before these counters are saved, so restoring them below never gives it back.
    // V_or must run before the restore, while the parsed slot is still held.
    int saved = sh->tmpVarSlot, savedA = sh->tmpAtomSlot, slot = 0;
    // Only a text that yields a variable selection joins; the slots its
    // parse took are handed back.
    if (vkSelect(t.b, &slot) && sh->tmpVarSlot != saved) V_or(d, slot);
    sh->tmpVarSlot = saved;
    sh->tmpAtomSlot = savedA;
  }
  return fnVarSelectionResult(w, d) ? 1 : wrong();
}

// Form 11.
int byKeyword(S_CMWD* w, int source, const S_CMWD* c, const S_CMWD* c2) {
  int d = takeAtomSlot();
  if (d < 0) return 0;
  zcslat(d);
  sh->slotLevel[d] = sh->slotLevel[source];
  // The second keyword matters only for selftether and bond; the other cases ignore it.
  bool error = c2 && c2->code == cm_error;
  int ok = 0;
  switch (c->code) {
    case cm_hydrogen: ok = addTerminalAtoms(source, d, 0x8000004); break;
    case cm_hbond: ok = addTerminalAtoms(source, d, 0x8000000); break;
    case cm_smooth: ok = addTerminalAtoms(source, d, 0); break;
    case cm_fix: ok = selectFixedAtoms(source, d, 0); break;
    case cm_unfix: ok = selectFixedAtoms(source, d, 0x10000000); break;
    case cm_delete:
    case cm_error: ok = selectLongBonds(source, d); break;
    case cm_selftether: ok = selectSelftethers(source, d, error ? 1ULL << 61 : 0); break;
    case cm_bond: ok = shBondInfo(source, d, error ? KF_error : 0ULL); break;
    // The one case that starts from a copy of the source; the others hand their function both the
    // source and an empty d. A missing preference, or a variable of another type, counts as 0.
    case cm_undisplay: {
      a_copy(d, source);
      int type = 0;
      const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("GRAPHICS.hydrogenDisplay", &type));
      ok = unsl_h(d, p && type == WD_PREFERENCE ? p->current : 0);
      break;
    }
    default: return wrong();
  }
  // The word is changed only after the selection has succeeded, so a failure here leaves it as it
  // was.
  if (!ok) return 0;
  return fnSelectionResult(w, d) ? 1 : wrong();
}

// Forms 12 and 13 with smooth or margin: gaps of at most n unmarked
// residues between marked ones filled, or every residue within n of a
// marked one added.
void patches(int d, int n, bool margin) {
  uint32_t bit = slotBit(d);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      // A gap is filled only once a marked residue closes it, so unmarked residues at either end
      // of a molecule stay out, and no gap spans two molecules. For residues 1:2,4:6 and n = 2,
      // the gap at 3 has length 1 and is filled, giving 1:6.
      if (!margin) {
        S_RE* lastMarked = nullptr;
        int gap = 0;
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          if (!(re->selMask & bit)) {
            gap++;
            continue;
          }
          if (lastMarked && gap > 0 && gap <= n)
            for (S_RE* g = lastMarked->next; g != re; g = g->next) g->selMask |= bit;
          lastMarked = re;
          gap = 0;
        }
        continue;
      }
      // Numbers from 1, negative for the marked residues; marks are added
      // after both sweeps so that added residues spread no further.
      std::vector<S_RE*> run;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        run.push_back(re);
        int k = static_cast<int>(run.size());
        re->tmpIndex = (re->selMask & bit) ? -k : k;
      }
      std::vector<char> add(run.size(), 0);
      // Far enough away that the distance exceeds any int n until a marked residue has been met;
      // nextMarked does the same for the backward sweep.
      long long last = -(1LL << 40);
      // With residue 5 marked and n = 2, this sweep adds 6 and 7, and the backward one adds 4 and
      // 3.
      for (size_t j = 0; j < run.size(); j++)
        if (run[j]->tmpIndex < 0) last = -run[j]->tmpIndex;
        else if (run[j]->tmpIndex - last <= n) add[j] = 1;
      long long nextMarked = 1LL << 40;
      // j is unsigned, so it is compared before being decremented; the loop handles index 0 and
      // then ends.
      for (size_t j = run.size(); j-- > 0;)
        if (run[j]->tmpIndex < 0) nextMarked = -run[j]->tmpIndex;
        else if (nextMarked - run[j]->tmpIndex <= n) add[j] = 1;
      for (size_t j = 0; j < run.size(); j++)
        if (add[j]) run[j]->selMask |= bit;
    }
  }
  // Only residue marks were changed above, so they are carried down to the atoms and then up to
  // the parents.
  a_propagate(LEVEL_RESIDUE, d);
  a_ascend_lv(LEVEL_RESIDUE, d);
}

int gapsOrMargin(S_CMWD* w, int source, int n, const S_CMWD* c) {
  // Gaps and margins are counted in residues, so a source at any other level is refused, as is a
  // negative n.
  if (n < 0 || sh->slotLevel[source] != LEVEL_RESIDUE) return wrong();
  int d = commonStep(w, source);
  if (d < 0) return 0;
  if (!sh->firstObject) return 1;
  sh->slotLevel[d] = LEVEL_RESIDUE;
  if (!c || c->code == cm_smooth) patches(d, n, false);
  else if (c->code == cm_margin) patches(d, n, true);
  return 1;
}

}  // namespace fselectfn

// Tries the argument patterns in turn; the first that fits fills the locals and its handler
// returns the result. An a in a pattern delivers an atom selection, whose slot fnSlotOf extracts.
// A call that fits none ends in wrong().
int fnSelect(S_CMWD* w) {
  using namespace fselectfn;
  name_ = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_VASLAT* b = nullptr;
  S_CMWD* c = nullptr;
  S_CMWD* c2 = nullptr;
  S_CMWD* grid = nullptr;
  const char* text = nullptr;
  double x = 0, y = 0;
  int i = 0;
  S_VAGROB* g = nullptr;
  S_VAIIAY* numbers = nullptr;
  S_VASE* seq = nullptr;
  S_VASTAY* texts = nullptr;
  if (gefuar(0, "a()")) return defaultSelection(w, nullptr);
  if (gefuar(0, "a(c)", &c)) return defaultSelection(w, c);
  if (gefuar(0, "a(as)", &a, &text)) return byProperty(w, fnSlotOf(a), text, 3.4028234663852886e38);
  if (gefuar(0, "a(asd)", &a, &text, &x)) return byProperty(w, fnSlotOf(a), text, x);
  if (gefuar(0, "a(asi)", &a, &text, &i)) return byProperty(w, fnSlotOf(a), text, i);
  if (gefuar(0, "a(ag)", &a, &g)) return insideGrob(w, fnSlotOf(a), g);
  if (gefuar(0, "a(aI)", &a, &numbers)) return byNumbers(w, fnSlotOf(a), numbers);
  // Source -1 stands for no source selection and is passed on to selectBySeqDist unchanged.
  if (gefuar(0, "a(C)", &seq)) return bySequence(w, seq, -1, 0.2, 0.5);
  if (gefuar(0, "a(Ca)", &seq, &a)) return bySequence(w, seq, fnSlotOf(a), 0.2, 0.5);
  if (gefuar(0, "a(aC)", &a, &seq)) return bySequence(w, seq, fnSlotOf(a), 0.2, 0.5);
  if (gefuar(0, "a(aCd)", &a, &seq, &x)) return bySequence(w, seq, fnSlotOf(a), x, 0.5);
  if (gefuar(0, "a(Cad)", &seq, &a, &x)) return bySequence(w, seq, fnSlotOf(a), x, 0.5);
  if (gefuar(0, "a(Cadd)", &seq, &a, &x, &y)) return bySequence(w, seq, fnSlotOf(a), x, y);
  if (gefuar(0, "v(Sc)", &texts, &c)) return c->code == cm_variable ? variables(w, texts) : wrong();
  // The object of the selection holding grid layer i (1-based).
  if (gefuar(0, "a(ai{grid})", &a, &i, &grid)) {
    int d = takeAtomSlot();
    if (d < 0) return 0;
    selectObjectByGridLayer(fnSlotOf(a), d, i - 1);
    sh->slotLevel[d] = LEVEL_ATOM;
    return fnSelectionResult(w, d) ? 1 : wrong();
  }
  if (gefuar(0, "a(ac)", &a, &c)) return byKeyword(w, fnSlotOf(a), c, nullptr);
  if (gefuar(0, "a(acc)", &a, &c, &c2)) return byKeyword(w, fnSlotOf(a), c, c2);
  if (gefuar(0, "a(ai)", &a, &i)) return gapsOrMargin(w, fnSlotOf(a), i, nullptr);
  if (gefuar(0, "a(aci)", &a, &c, &i)) {
    // After bond the number is a neighbour count; after other keywords it is a residue count for
    // gapsOrMargin.
    if (c->code != cm_bond) return gapsOrMargin(w, fnSlotOf(a), i, c);
    int d = takeAtomSlot();
    if (d < 0) return 0;
    zcslat(d);
    sh->slotLevel[d] = LEVEL_ATOM;
    if (!selectByNofNeighbors(fnSlotOf(a), d, i)) return 0;
    return fnSelectionResult(w, d) ? 1 : wrong();
  }
  if (gefuar(0, "a(g)", &g)) {
    if (!sh->firstObject) return wrer(" Select(): object not found. %s", kHelp);
    // With no source given, a first temporary slot filled by slcuob serves as one; insideGrob then
    // takes a second slot for the result, so this form uses two.
    int s = takeAtomSlot();
    if (s < 0) return 0;
    slcuob(s);
    sh->slotLevel[s] = LEVEL_ATOM;
    return insideGrob(w, s, g);
  }
  if (gefuar(0, "a(aa)", &a, &b)) {
    int d = commonStep(w, fnSlotOf(a));
    if (d < 0) return 0;
    if (!sh->firstObject) return 1;
    // The move works on the copy in d, so the selection a keeps its marks.
    return slMove(d, fnSlotOf(b)) ? 1 : wrong();
  }
  return wrong();
}
