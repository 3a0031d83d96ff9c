// Monte Carlo alignment by tethers: the montecarlo align command, one
// Metropolis trial of tether moves, the score of the alignment the
// tethers define and that alignment as a scratch alignment variable.
// The tether edits themselves are the display's (graphics/render/alimove.cpp).
#include "engine/sequence/align/mcali.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/io/write/showseq.h"  // shAlignment
#include "engine/objects/build/molseq.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "graphics/render/alimove.h"  // mcAliMoveTz

namespace mcali {

// MOST_DRAWS bounds the retries in mcAliMove. LABEL_ROOM is the size aliScore assumes for its
// label buffer, so a caller must supply at least that many characters.
enum { MOST_DRAWS = 1000, LABEL_ROOM = 16 };
const double kBoltzmann = 0.001986717;  // kcal/(mol K)
// Indexed by the move number; entry 0 stands for a number outside 1 to 4.
const char kMoveLetters[] = "?LRDI";

// The process-wide best and start scores.
struct Scores {
  // While this is false the two -999 values mean nothing: the first aliScore call overwrites both,
  // however low its score is.
  bool scored = false;
  double best = -999, start = -999;
};
Scores scores;

S_AT* namedAtom(const S_RE* re, const char* name) {
  // The atom chain runs on into the next residue, so the loop must stop on the owner as well as on
  // the end of the chain.
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

S_AT* refAtom(const S_RE* re) {
  if (re->labelAtom && re->labelAtom->re == re) return re->labelAtom;
  if (S_AT* a = namedAtom(re, "ca")) return a;
  if (S_AT* a = namedAtom(re, "p")) return a;
  return residueAtoms(re);
}

// Only the tether of the reference atom counts. A residue tethered through some other atom has no
// partner here, and so is a gap in both the score and the alignment.
S_RE* partner(const S_RE* re) {
  const S_AT* a = refAtom(re);
  return a && a->vk && a->vk->tetherTo ? a->vk->tetherTo->re : nullptr;
}

bool isSeqResidue(const S_RE* re) { return re->rety && (re->rety->classIndex == 0 || re->rety->classIndex == 2); }

double refDistance(const S_RE* a, const S_RE* b) {
  const S_AT* x = refAtom(a);
  const S_AT* y = refAtom(b);
  // Without a reference atom the distance reads as 0, so templateCost sees no stretch for gaps of
  // ordinary length and charges the plain g.
  if (!x || !y) return 0;
  return std::sqrt((x->x - y->x) * (x->x - y->x) + (x->y - y->y) * (x->y - y->y) + (x->z - y->z) * (x->z - y->z));
}

// A merge of two ordered lists, with i and j as the state between calls. With three residues on
// each side, mol[0] tethered to tmpl[0], mol[1] free and mol[2] tethered to tmpl[2], the columns
// are (0,0), (1,-1), (-1,1), (2,2), and then false.
bool TzColumns::next(int* ci, int* cj) {
  if (i < nMol) {
    const S_RE* p = partner(mol[i]);
    // A partner already passed by j never matches again. The rest of the template is then given
    // out as gaps, and the residue itself gets a gap column.
    if (!p || j >= nTmpl) {
      *ci = i++, *cj = -1;
    } else if (p == tmpl[j]) {
      *ci = i++, *cj = j++;
    } else {
      *ci = -1, *cj = j++;
    }
    return true;
  }
  if (j < nTmpl) {
    *ci = -1, *cj = j++;
    return true;
  }
  return false;
}

int residueCount(const S_ML* ml) {
  int n = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next) n++;
  return n;
}

// The same index addresses list and partners, so skipped residues leave no holes in either.
int seqResidues(const S_ML* ml, S_RE** list, S_RE** partners) {
  int n = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    if (!isSeqResidue(re)) continue;
    if (partners) partners[n] = partner(re);
    list[n++] = re;
  }
  return n;
}

bool linkedSequences(S_ML* ml, S_ML* templ, S_VASE** seq, S_VASE** tseq) {
  if (!ml->seq && !mkmlse(ml, 0, nullptr)) return false;
  if (!templ->seq && !mkmlse(templ, 0, nullptr)) return false;
  // Made last, so that a move of the store by the second one is seen.
  *seq = ml->seq;
  *tseq = templ->seq;
  return *seq && *tseq && (*seq)->se && (*tseq)->se;
}

// The residue letter's row or column of the comparison matrix.
int codeOf(const S_RE* re) { return residueCode(static_cast<unsigned char>(re->rety ? re->rety->code : 'X')); }
char letterOf(const S_RE* re) { return re->rety && re->rety->code ? re->rety->code : 'X'; }

// Accessible area over the type's largest area; a residue whose area was
// not computed, or whose type has no reference area, counts as exposed.
double relativeAccessibility(const S_RE* re) {
  if (!re->rety || re->rety->referenceArea <= 0 || re->area < 0) return 1;
  return re->area / re->rety->referenceArea;
}

// Template steps from a forward to b; the steps to the template's last
// residue when b does not follow a (*found false then).
int stepsForward(const S_RE* a, const S_RE* b, bool* found) {
  int k = 0;
  *found = a == b;
  for (const S_RE* t = a; !*found && t->next; k++) {
    t = t->next;
    *found = t == b;
  }
  return k;
}

// The cost of the template side of the step from p to q, i molecule
// residues on, whose partners pp and qp are not neighbours.
double templateCost(const S_RE* pp, const S_RE* qp, int i, double g) {
  const double d = refDistance(pp, qp);
  bool found = false;
  // k is the number of template steps against the i molecule steps. Only a template stretch longer
  // than the molecule's is tested against the distance; otherwise the cost stays g.
  const int k = stepsForward(pp, qp, &found);
  double cost = g;
  const char* label = "";
  if (pp->next && i < k) {
    // The limits join without jumps when G < F < w: the cost is g up to G, 1.5g at F and 3g at w,
    // then grows with the square of the excess. For i = 2, w is 7.22, F 3.95 and G 3.78, so a
    // distance of 5 costs about 1.98g. The widest limit must be tested first, since a distance
    // beyond w also exceeds the others.
    const double w = 3.612 * i, F = 4.2 - 0.18 * std::sqrt(i), G = 4.2 - 0.3 * std::sqrt(i);
    if (d > w) {
      cost = 3 * g + (d - w) * (d - w);
      label = "* Break";
    } else if (d > F) {
      cost = 1.5 * g * (1 + (d - F) / (w - F));
      label = "  Stretched";
    } else if (d > G) {
      cost = g * (1 + (d - G) / (2 * (F - G)));
    }
  }
  if (settingOn("l_bug"))
    wrou("Loop %c %c g %.1f [%d %d] di=%.1f %s\n", letterOf(pp), letterOf(qp), cost, i, k, d, label);
  return cost;
}

// The cost of the molecule residues without a partner between p and q
// (c steps apart), from the template steps between their partners.
double insertionCost(const S_RE* pp, const S_RE* qp, int c, double g) {
  bool found = false;
  const int j = stepsForward(pp, qp, &found);
  // A partner that does not follow in the template gives no loop length to compare, so only
  // templateCost charges for that step.
  if (!found) return 0;
  const double ap = relativeAccessibility(pp), aq = relativeAccessibility(qp);
  // Both anchors must be under a quarter exposed. The products below fade to 0 as either one nears
  // 0.25, and are largest for fully buried anchors: with c = 5 and j = 1 the cost is 32g * 2 *
  // 0.0625 = 4g. With an exposed anchor, only an insertion between neighbouring template residues
  // (j = 1) costs anything, namely g.
  const bool buried = ap < 0.25 && aq < 0.25;
  double cost = 0;
  if (j < c && buried) cost = 32 * g * std::sqrt(c - j) * (0.25 - aq) * (0.25 - ap);
  else if (c < j && buried) cost = 16 * g * (0.25 - aq) * (0.25 - ap);
  else if (j == 1) cost = g;
  if (settingOn("l_bug"))
    wrou("loop %c %c g %.1f [%d %d] (%.1f %.1f)\n", letterOf(pp), letterOf(qp), cost, c, j, ap, aq);
  return cost;
}

const S_CMMT* matrix() {
  // The matrix is read on first use. If none can be had the result is null, and aliScore then
  // counts gap costs alone.
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  return sh->ncmmt > 0 ? sh->cmmt[0] : nullptr;
}

// The target of every atom's tether of the molecule, in atom order.
std::vector<S_AT*> saveTethers(const S_ML* ml) {
  // Targets are stored by position, with null for an atom that has no vk. The molecule's atoms
  // must stay the same, in the same order, until restoreTethers reads the list back.
  std::vector<S_AT*> saved;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) saved.push_back(a->vk ? a->vk->tetherTo : nullptr);
  return saved;
}

void restoreTethers(const S_ML* ml, const std::vector<S_AT*>& saved) {
  // k advances for atoms without vk too, in step with saveTethers; skipping them would shift every
  // later target.
  size_t k = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re && k < saved.size(); a = a->next, k++)
      if (a->vk) a->vk->tetherTo = saved[k];
}

bool selected(const S_RE* re, int slot) { return (re->selMask & slotBit(slot)) != 0; }
bool isAmino(const S_RE* re) { return re->rety && re->rety->classIndex == 0; }

// The cap keeps a huge energy within the nine characters of its %9.2f column.
double shown(double e) { return e > 999999.99 ? 999999.99 : e; }

}  // namespace mcali

double aliScore(S_ML* ml, char* label) {
  using namespace mcali;
  const bool debug = settingOn("l_bug");
  if (debug) wrou("\n\n");
  const S_CMMT* m = matrix();
  const double g = gapOpenPenalty();
  double similarity = 0, costs = 0;
  // Residues before the first tethered one cost nothing, and neither do those after the last,
  // where the loop breaks off. Each round scores p's pair and then the step from p to the next
  // tethered residue q.
  S_RE* p = ml->firstRes;
  while (p && !partner(p)) p = p->next;
  while (p) {
    S_RE* pp = partner(p);
    if (m) similarity += m->m[codeOf(p)][codeOf(pp)];
    // i is the number of steps from p to q, so i - 1 residues without a partner lie between them.
    // One step can be charged on both sides, when the partners are not neighbours and i is over 1.
    int i = 1;
    S_RE* q = p->next;
    for (; q && !partner(q); q = q->next) i++;
    if (!q) break;
    S_RE* qp = partner(q);
    if (pp->next != qp) costs += templateCost(pp, qp, i, g);
    if (i > 1) costs += insertionCost(pp, qp, i, g);
    p = q;
  }
  const double score = similarity - costs;
  std::snprintf(label, LABEL_ROOM, "  %.1f", score);
  // The first score becomes both start and best and gets no star. A later record puts the star
  // over the first of the label's two leading blanks, giving "* 12.3" for 12.3.
  if (!scores.scored) {
    scores.scored = true;
    scores.best = scores.start = score;
  } else if (score > scores.best) {
    scores.best = score;
    label[0] = '*';
  }
  if (debug)
    wrou("Score %.1f [best %.1f  start %.1f] %.1f g %.1f\n", score, scores.best, scores.start, similarity, costs);
  // Negated because the Metropolis test in mcAliFrame treats lower as better.
  return -score;
}

int mcAliMove(S_ML* ml, int slot, int* kind) {
  using namespace mcali;
  if (!sh->ext) return 0;
  for (int draw = 0; draw < MOST_DRAWS; draw++) {
    int count = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) count += isAmino(re) && selected(re, slot);
    const int r = iirnnu(0, count);
    // The first residue is the fallback, so the cursor is set even when r matches no selected
    // amino acid.
    S_RE* current = ml->firstRes;
    int k = 0;
    // The conditions before k++ short-circuit, so k numbers only the selected amino acids and r
    // picks among those.
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (isAmino(re) && selected(re, slot) && k++ == r) {
        current = re;
        break;
      }
    // mcAliMoveTz takes just the move number; the residue to edit reaches it through this shared
    // cursor. mcAliFrame puts the user's cursor back afterwards.
    sh->ext->cursorResidue = current;
    const int move = iirnnu(1, 5);
    int changed = 0;
    if (move <= 2) {
      changed = mcAliMoveTz(move) != 0;
    } else {
      // Moves 3 and 4 are repeated a random number of times. One success among the edits is enough
      // for the draw to count.
      const int edits = iirnnu(1, 5);
      for (int e = 0; e < edits; e++) changed += mcAliMoveTz(move) != 0;
    }
    if (changed) {
      wrou("nIt=%d ", changed);
      *kind = move;
      return 1;
    }
  }
  // Tethers that no edit can move would keep the trial drawing forever.
  return wrer("no tether of a_%s.%s could be moved in %d draws", ml->ob->name, ml->name, static_cast<int>(MOST_DRAWS));
}

bool mcAliFrame(S_ML* ml, S_ML*, int slot) {
  using namespace mcali;
  const double kT = settingReal("temperature", 300) * kBoltzmann;
  S_RE* const remembered = sh->ext ? sh->ext->cursorResidue : nullptr;
  char label[LABEL_ROOM];
  const double e0 = aliScore(ml, label);
  // Both copies hold the tethers from before the move: current is the state to return to on
  // rejection, best the state left in the molecule at the end.
  std::vector<S_AT*> current = saveTethers(ml), best = current;
  int kind = 0;
  // A failed move must leave neither changed tethers nor a moved cursor behind.
  if (!mcAliMove(ml, slot, &kind)) {
    restoreTethers(ml, best);
    if (sh->ext) sh->ext->cursorResidue = remembered;
    return false;
  }
  const double e1 = aliScore(ml, label);
  const char* status = "DY";
  bool accepted = true;
  // An equal or lower energy is accepted without drawing a number. At 300 K kT is about 0.596, so
  // a rise of 1 is accepted with probability exp(-1.68), about 0.19.
  if (e1 > e0 && std::exp((e0 - e1) / kT) < dbrnnu(0, 1)) {
    status = "__";
    accepted = false;
    restoreTethers(ml, current);
  } else if (e1 > e0) {
    status = "_Y";
  }
  double bestEnergy = e0;
  int bestStep = 0;
  if (accepted) {
    current = saveTethers(ml);
    if (e1 < e0) {
      best = current;
      bestEnergy = e1;
      bestStep = 1;
    }
  }
  if (settingOn("l_info")) {
    // The cursor still marks the residue the move picked, so this line must come before the cursor
    // is restored.
    const S_RE* c = sh->ext ? sh->ext->cursorResidue : nullptr;
    // The temperature is clamped before the cast because converting a double outside the int range
    // is undefined.
    wrou(" %2s %c %6d %3d%c %4s %3d - - - %9.2f %9.2f - - %d\n", status, kMoveLetters[kind >= 1 && kind <= 4 ? kind : 0],
         static_cast<int>(std::fmin(std::fmax(kT / kBoltzmann, -2e9), 2e9)), c ? c->number : 0, c && c->ins ? c->ins : ' ', c ? c->name : "", 0,
         shown(e0), shown(e1), 0);
  }
  // An accepted move that did not lower the energy is undone here.
  restoreTethers(ml, best);
  sh->interruptRequest = 0;
  const int steps = accepted ? 1 : 0;
  wrou(" MC> nSteps= %6d, nTrials= %7d, AcceptRatio= %6.5f,\n", steps, 1, steps / 1.0);
  wrou(" MC> BestEnergy= %8.2f, Step %6d;\n", bestEnergy, bestStep);
  S_VAAL* a = nullptr;
  if (!mkTzAlignment(ml, &a)) return false;
  shAlignment(a, 0);
  if (sh->ext) sh->ext->cursorResidue = remembered;
  return true;
}

int vkMcAli() {
  using namespace mcali;
  S_OB* ob = sh->cuob;
  if (!sh->firstObject || !ob || ob->type != 0) return wrer("[677] can not find object");
  const int slot = gecmsl(0);
  S_ML* ml = ob->firstMol;
  while (ml && !(ml->selMask & slotBit(slot))) ml = ml->next;
  if (!ml) return wrer("[678] molecule not found");
  // One tethered residue in the selection is enough to start the trial.
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (isAmino(re) && selected(re, slot))
      if (S_RE* t = partner(re)) return mcAliFrame(ml, t->ml, slot) ? 1 : 0;
  return wrer("[679]  tethers not found for molecule a_%s", ml->name);
}

int mkTzAlignment(S_ML* ml, S_VAAL** out) {
  using namespace mcali;
  std::vector<S_RE*> mol(static_cast<size_t>(residueCount(ml)));
  const int n = seqResidues(ml, mol.data(), nullptr);
  int tethered = 0;
  S_ML* templ = nullptr;
  for (int k = 0; k < n; k++)
    if (S_RE* p = partner(mol[static_cast<size_t>(k)])) {
      tethered++;
      // The first partner found decides the template molecule, and its residues alone form the
      // second row.
      if (!templ) templ = p->ml;
    }
  if (!templ) return 0;
  S_VASE *seq = nullptr, *tseq = nullptr;
  if (!linkedSequences(ml, templ, &seq, &tseq)) return 0;
  std::vector<S_RE*> tmpl(static_cast<size_t>(residueCount(templ)));
  const int nt = seqResidues(templ, tmpl.data(), nullptr);
  // Each tether joins two residues in one column: lengths 10 and 8 with 6 tethers give 12.
  // Crossing tethers overrun this. Two residues tethered crosswise to two give a width of 2 but
  // need three columns, which the check in the loop refuses before writing past the arrays.
  const int width = tseq->length + seq->length - tethered;
  S_VAAL* a = mkbfal(2);
  if (!a || width < 0) return 0;
  a->se[0] = seq;
  a->se[1] = tseq;
  a->al[0] = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(width + 1)));
  a->al[1] = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(width + 1)));
  if (!a->al[0] || !a->al[1]) return 0;
  TzColumns walk{mol.data(), n, tmpl.data(), nt};
  int col = 0, i = 0, j = 0;
  while (walk.next(&i, &j)) {
    // Crossing tethers would make more columns than the width.
    if (i >= seq->length || j >= tseq->length || col >= width) return wrer("[672] illegal pattern of tethers");
    a->al[0][col] = i;
    a->al[1][col] = j;
    col++;
  }
  // The length is the number of columns written, which can be less than the width allocated for.
  a->length = col;
  a->score = 0;
  if (settingOn("l_bug")) wrou(" mkTzAlignment> alignment formed i=%d j=%d\n", walk.i, walk.j);
  *out = a;
  return 1;
}

// Without the display no tether edit is made.
__attribute__((weak)) int mcAliMoveTz(int) { return 0; }
