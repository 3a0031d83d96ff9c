// The forms of Score that rate sequences, alignments, selections and
// chemicals: the global alignment score, threading along residues, sim4
// scores and sliding matrix sums, score matrices of sequence arrays,
// atom-pair potentials of chemicals and of atom selections, pairwise
// alignment scores and per-residue
// conservation.
#include <cmath>
#include <string>
#include <vector>

#include "chem/shell/bestsuper.h"    // chemical_pharm_super
#include "chem/shell/chemcompare.h"  // apf_score
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/energy/pmf.h"  // rd_pmf
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/objects/pairscore.h"
#include "engine/functions/science/scoreresseq.h"
#include "engine/functions/text/fdistance.h"
#include "engine/functions/text/fscore.h"
#include "engine/objects/build/objnames.h"  // rest, renu
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/conservation.h"
#include "engine/sequence/align/pairalign.h"  // NW_sc_pp
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/sim4run.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/sequence/analysis/dbprofile.h"  // prepFacc
#include "engine/shell/interp/cmwords.h"         // fncmo_
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/vektable.h"

namespace fscoreseq {

using fdistance::comparison;
using fdistance::matrix;
using fdistance::real;

// Residues of classes other than 0 and 2 leave the slot.
void keepSequenceResidues(int slot) {
  // The slot itself is changed, so whoever reads it after the scoring sees the reduced selection.
  const uint32_t bit = slotBit(slot);
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
    if (isSequenceResidue(re)) continue;
    re->selMask &= ~bit;
    // The atom chain runs on past the residue, so the loop ends at the first atom that belongs to
    // another one.
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~bit;
  }
}

// Takes one residue and its atoms out of the slot; the bits of its molecule and object stay as
// they are. threading uses it to move its window on.
void unselect(S_RE* re, int slot) {
  const uint32_t bit = slotBit(slot);
  re->selMask &= ~bit;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~bit;
}

int residueScore(S_CMWD* w, const S_VASE* s, int slot) {
  // Checked before the selection is reduced, so a missing matrix leaves the slot untouched.
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("[2736] residue comparison matrices not loaded");
  keepSequenceResidues(slot);
  // A selection with no sequence residues left scores 0 and is not an error.
  if (!fnNextRes(nullptr, slot)) return real(w, 0);
  double score = 0;
  scoreResSeq(slot, s, &score, nullptr, nullptr, nullptr, nullptr, nullptr);
  return real(w, score);
}

// Slides the sequence along the selected residues and returns a table with one row per starting
// residue: its number, residue range, first residue, letter and the five values of scoreResSeq.
int threading(S_CMWD* w, const S_VASE* s, int slot) {
  keepSequenceResidues(slot);
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("[2736] residue comparison matrices not loaded");
  // Ten residues and a sequence of four give 10 - 4 + 1 = 7 windows. A sequence one residue longer
  // than the selection gives 0 and an empty table; a longer one makes the count negative and the
  // form fails silently.
  const int windows = n_slat(LEVEL_RESIDUE, slot) - (s && s->se ? s->length : 0) + 1;
  if (windows < 0) return 0;
  NumVector<int> number(windows, 0);
  NumVector<double> id(windows, 0.0), sc(windows, 0.0), di(windows, 0.0), sf(windows, 0.0), ss(windows, 0.0);
  KivStringVector range(windows), first(windows), code(windows);
  // The setting is switched off while rest and renu build the labels and put back after the loop.
  // The loop may therefore be left only by break: a return inside it would leave the user's
  // setting off.
  const bool shown = settingOn("l_showResCodeInSelection");
  setSettingLogical("l_showResCodeInSelection", 0);
  for (int k = 0; k < windows; k++) {
    // The window starts at the first residue still selected, because each pass removes its own
    // start from the slot.
    S_RE* start = fnNextRes(nullptr, slot);
    if (!start) break;
    S_RE* last = nullptr;
    scoreResSeq(slot, s, &sc.r(k), &id.r(k), &di.r(k), &sf.r(k), &ss.r(k), &last);
    number.r(k) = k + 1;
    // When scoreResSeq reports no last residue, the range begins and ends at the start.
    range.r(k) = KivString((std::string(rest(start)) + ":" + renu(last ? last : start)).c_str());
    first.r(k) = KivString(renu(start));
    const char letter[2] = {start->rety ? start->rety->code : 'X', 0};
    code.r(k) = KivString(letter);
    // This moves the window by one residue and uses up the selection: after the 7 windows of the
    // example above only the last 3 residues remain in the slot. It must come after the labels and
    // the score of this window.
    unselect(start, slot);
  }
  setSettingLogical("l_showResCodeInSelection", shown ? 1 : 0);
  VekTable t;
  t.makeInBuffer(windows);
  // The additions are chained, so the first column that fails stops the rest and the form returns
  // 0.
  if (t.isNull() || !t.addIarrayColumn("i", number, -1, 0) || !t.addSarrayColumn("sl", range, -1, 0) ||
      !t.addSarrayColumn("nu", first, -1, 0) || !t.addSarrayColumn("se", code, -1, 0) ||
      !t.addRarrayColumn("id", id, -1, 0) || !t.addRarrayColumn("sc", sc, -1, 0) ||
      !t.addRarrayColumn("di", di, -1, 0) || !t.addRarrayColumn("sf", sf, -1, 0) ||
      !t.addRarrayColumn("ss", ss, -1, 0))
    return 0;
  w->type = WD_TABLECONST;
  w->value = t.record();
  w->code = 0;
  return 1;
}

int reals(S_CMWD* w, const std::vector<double>& v) { return scoreReals(w, v.data(), v.size()); }

// Index into the comparison matrix: A to Z give 0 to 25, and everything else, lower case included,
// shares 26.
int letter(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : 26; }

// Sums of matrix elements without gaps, one for each offset of the short sequence along the long
// one: lengths 5 and 3 give three sums, for offsets 0, 1 and 2.
int sliding(S_CMWD* w, const S_VASE* L, const S_VASE* S) {
  const int nL = L->se ? L->length : 0, nS = S->se ? S->length : 0;
  // The long sequence must come first; a negative difference would otherwise be converted to a
  // huge vector size below.
  if (nL < nS) return wrer("wrong length order %d,%d. Expected: Score(<seq_long> <seq_short> simple)", nL, nS);
  const S_CMMT* M = comparison();
  if (!M) return scoreWrongArguments();
  std::vector<double> v(static_cast<size_t>(nL - nS + 1), 0.0);
  for (int o = 0; o <= nL - nS; o++)
    for (int k = 0; k < nS; k++) v[o] += M->m[letter(S->se[k])][letter(L->se[o + k])];
  return reals(w, v);
}

// -1: the keyword is not one of this form's.
int pairForms(S_CMWD* w, const S_VASE* a, const S_VASE* b, const S_CMWD* c) {
  // Both keywords run sim4 and return its eight values as an array, whatever their meaning for the
  // pair.
  if (c->code == cm_nucleotide || c->code == cm_new) {
    double r[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (!score_sim4(a, b, r)) return 0;
    return reals(w, std::vector<double>(r, r + 8));
  }
  if (c->code == cm_simple) return sliding(w, a, b);
  return -1;
}

// Returns a reference, so a missing entry needs an object that outlives the call: the static empty
// sequence stands in for it.
const Sequence& item(const S_VAPTAY* a, int i) {
  static const Sequence none;
  const Sequence* s = a->pt ? static_cast<const Sequence*>(a->pt[i]) : nullptr;
  return s ? *s : none;
}

int scoreMatrix(S_CMWD* w, const S_VAPTAY* a) {
  const int n = a->size;
  S_VAMT* m = matrix(w, n, n);
  if (!m) return 0;
  // The total counts the diagonal and one triangle, since halves are mirrored: n = 4 gives 10
  // scores instead of 16.
  rdots("Calculating score matrix", n * (n + 1) / 2);
  for (int i = 0; i < n; i++) {
    m->mt[i][i] = static_cast<float>(VekSequence::selfScore(item(a, i)));
    for (int j = 0; j < i; j++)
      m->mt[i][j] = m->mt[j][i] = static_cast<float>(VekSequence::halignScore(item(a, i), item(a, j)));
    // A nonzero answer from rdots ends the calculation, and Score fails with 0.
    if (rdots(".", i * (i + 1) / 2)) return 0;
  }
  rdots("\n", -1);
  return 1;
}

// Reads the potential only if none is in memory, and reports a failure itself, so callers just
// return 0.
bool potentialLoaded() {
  if (sh->pmf && sh->npmfty > 0) return true;
  const std::string file = std::string(settingText("s_vekhome")) + "/APF.pmf";
  if (!rd_pmf(file.c_str()) || !sh->pmf) {
    wrer("cannot read PMF types\n");
    return false;
  }
  return true;
}

// The atom-pair potential of every typed atom of the first selection with
// every typed atom of the second (type 0: none). The potential is read on
// first use, as for chemicals.
int selectionPotential(S_CMWD* w, int first, int second) {
  if (!potentialLoaded()) return 0;
  const int types = sh->npmfty;
  // The reciprocal of the distance step, formed once so that the pair loop need not divide; a step
  // that is not positive gives 0.
  const double bins = sh->pmfdd > 0 ? 1.0 / sh->pmfdd : 0;
  double score = 0;
  for (S_AT* a = fnNextAtom(nullptr, first); a; a = fnNextAtom(a, first)) {
    // An atom without a code counts as type 0 and is skipped, as is a type beyond the loaded
    // table.
    const int ta = a->code ? a->code->pmfType : 0;
    if (ta <= 0 || ta >= types) continue;
    const float p[3] = {static_cast<float>(a->x), static_cast<float>(a->y), static_cast<float>(a->z)};
    for (S_AT* b = fnNextAtom(nullptr, second); b; b = fnNextAtom(b, second)) {
      const int tb = b->code ? b->code->pmfType : 0;
      if (tb <= 0 || tb >= types) continue;
      const float q[3] = {static_cast<float>(b->x), static_cast<float>(b->y), static_cast<float>(b->z)};
      // ta * types is the offset of row ta in a table of types columns, so with 8 types, type 3
      // starts at 24. An atom present in both selections is also paired with itself.
      score += apf_score(p, ta * types, bins, q, tb);
    }
  }
  return real(w, score);
}

ChemicalData* chemicalAt(const S_VAPTAY* p, int i) { return p->pt ? static_cast<ChemicalData*>(p->pt[i]) : nullptr; }

// Divides the pair score by the geometric mean of the two self scores and turns its sign, as a
// favourable potential is negative. For s = -3 with self scores -4 and -9 the divisor is 6, giving
// similarity 0.5 and distance 0.5. A zero self score gives similarity 0 and distance 1.
double normalised(double s, double si, double sj, bool distance) {
  const double d = std::sqrt(std::fabs(si * sj));
  const double v = d > 0 ? -s / d : 0;
  return distance ? 1 - v : v;
}

// Without b the chemicals of a are compared with each other in a symmetric matrix, otherwise a
// gives the rows and b the columns. field returns raw scores, distance one minus the similarity,
// and the remaining keyword the similarity.
int potentials(S_CMWD* w, const S_VAPTAY* a, const S_VAPTAY* b, const S_CMWD* c) {
  if (!potentialLoaded()) return 0;
  const bool raw = c->code == cm_field, distance = c->code == cm_distance;
  if (!b) {
    const int n = a->size;
    S_VAMT* m = matrix(w, n, n);
    if (!m) return 0;
    // Self scores are kept apart because normalising needs them for every pair, while the diagonal
    // is overwritten row by row.
    std::vector<double> self(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
      for (int j = i; j < n; j++) {
        const double s = apf_score(chemicalAt(a, i), chemicalAt(a, j));
        if (i == j) self[i] = s;
        m->mt[i][j] = m->mt[j][i] = static_cast<float>(s);
      }
    if (raw) return 1;
    for (int i = 0; i < n; i++) {
      // Visits each pair once and writes both halves together, so no element is normalised twice.
      for (int j = i + 1; j < n; j++)
        m->mt[i][j] = m->mt[j][i] = static_cast<float>(normalised(m->mt[i][j], self[i], self[j], distance));
      // The diagonal is set outright, so a chemical whose self score is 0 still has similarity 1
      // with itself.
      m->mt[i][i] = distance ? 0.f : 1.f;
    }
    return 1;
  }
  S_VAMT* m = matrix(w, a->size, b->size);
  if (!m) return 0;
  std::vector<double> sa, sb;
  // The raw form needs no self scores, which saves one apf_score call per chemical.
  if (!raw) {
    for (int i = 0; i < a->size; i++) sa.push_back(apf_score(chemicalAt(a, i), chemicalAt(a, i)));
    for (int j = 0; j < b->size; j++) sb.push_back(apf_score(chemicalAt(b, j), chemicalAt(b, j)));
  }
  for (int i = 0; i < a->size; i++)
    for (int j = 0; j < b->size; j++) {
      const double s = apf_score(chemicalAt(a, i), chemicalAt(b, j));
      m->mt[i][j] = static_cast<float>(raw ? s : normalised(s, sa[i], sb[j], distance));
    }
  return 1;
}

int alignmentScore(S_CMWD* w, S_VAAL* al, const S_CMWD* c) {
  if (al->nseq != 2) return wrer("[1607] Score(ali_ [...]) is defined for PAIRWISE alignments ONLY");
  // Unknown keywords are refused before the alignment is scored, which also leaves area as the
  // sole case for the default branch below.
  if (c && c->code != cm_sort && c->code != cm_comp_matrix && c->code != cm_identity && c->code != cm_similarity &&
      c->code != cm_area)
    return wrer("[1608] use: %s(ali_ [%s(=pP)|%s|%s|%s|%s])", "Score", "sort", "identity", "comp_matrix",
                "similarity", "area");
  // Must run first: the cases below read the score, pP, gapScore, nID and Lmin from the alignment.
  pairAliScore(al);
  if (!c) return real(w, al->score);
  // Guards the percentages against division by zero when the shorter length is 0.
  const double shorter = al->Lmin > 0 ? al->Lmin : 1;
  switch (c->code) {
    case cm_sort: return real(w, al->pP);
    // Adding gapScore to the total takes the gap contribution back out, and similarity is the same
    // sum as a percentage.
    case cm_comp_matrix: return real(w, al->score + al->gapScore);
    case cm_identity: return real(w, al->nID * 100.0 / shorter);
    case cm_similarity: {
      // The percentage is capped: a sum of 60 over a shorter length of 50 would be 120 and is
      // returned as 100.
      const double s = (al->score + al->gapScore) * 100 / shorter;
      return real(w, s > 100 ? 100 : s);
    }
    default:
      // The area weights are prepared before pairAliScoreArea, here with no parameters; areaScore
      // keeps the same order.
      prepFacc(nullptr);
      return real(w, pairAliScoreArea(al));
  }
}

int areaScore(S_CMWD* w, S_VAAL* al, int mode, const S_VADBAY* parameters) {
  if (al->nseq != 2)
    return wrer(parameters ? "[1610] Score(ali_ [...]) is defined for PAIRWISE alignments ONLY"
                           : "[1609] Score(ali_ [...]) is defined for PAIRWISE alignments ONLY");
  // The mode is in place before the preparation and the scoring; f_sCORE clears it at the start of
  // the next Score.
  sh->alignAccMode = mode;
  prepFacc(parameters);
  return real(w, pairAliScoreArea(al));
}

// Maps a keyword to the option bits of calcResConservation; no keyword means simple. Failure is
// told by ok and not by the returned 0.
unsigned long long conservationOption(const S_CMWD* c, bool* ok) {
  *ok = true;
  if (!c || c->code == cm_simple) return CS_SIMPLE;
  if (c->code == cm_info) return CS_INFO;
  if (c->code == cm_comp_matrix || c->code == cm_number) return CS_COMP_MATRIX;
  if (c->code == cm_tree) return fncmo_(cm_tree);
  if (c->code == cm_evolution) return CS_EVOLUTION;
  *ok = false;
  return 0;
}

// Finds the sequence by address, so a copy with the same letters does not count as a member.
int memberRow(const S_VAAL* al, const S_VASE* s) {
  for (int k = 0; al->se && k < al->nseq; k++)
    if (al->se[k] == s) return k;
  return -1;
}

// Returns one value per selected residue, molecule by molecule, so the array lines up with the
// selection. Three residues of an unlinked molecule followed by two of a linked one give five
// values, the first three 0.
int conservation(S_CMWD* w, int slot, const S_CMWD* c) {
  if (sh->slotLevel[slot & 31] == LEVEL_ATOM) return wrer("[1611] wrong selection level. Use: Score(rs_)");
  bool ok = false;
  const unsigned long long option = conservationOption(c, &ok);
  if (!ok) return scoreWrongArguments();
  int count = 0, unlinked = 0;
  const uint32_t bit = slotBit(slot);
  std::vector<S_ML*> molecules;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
    count++;
    // Comparing with the last entry alone is enough as long as the residues of a molecule follow
    // one another in the walk.
    if (molecules.empty() || molecules.back() != re->ml) {
      molecules.push_back(re->ml);
      if (!re->ml->seq || !re->ml->ali) unlinked++;
    }
  }
  // These are warnings only: an empty selection goes on to give an empty array, and unlinked
  // molecules contribute zeros.
  if (settingOn("l_warn")) {
    if (count == 0) wrwarn(" Warning> [1612] empty selection\n");
    else if (unlinked)
      wrwarn(" Warning> [1612] some selected residues in %d molecules had no linked alignments\n", unlinked);
  }
  std::vector<double> values;
  for (S_ML* ml : molecules) {
    int own = 0;
    // Counts the selected residues of this molecule, which fixes how many values it must add to
    // the result.
    for (S_RE* re = ml->firstRes; re; re = re->next) own += (re->selMask & bit) != 0;
    if (!ml->seq || !ml->ali) {
      values.insert(values.end(), static_cast<size_t>(own), 0.0);
      continue;
    }
    const int row = memberRow(ml->ali, ml->seq);
    if (row < 0) return wrer("[1613] vek-absurd: sequence not in the alignment");
    // The buffer has room for the whole alignment as well as the selected residues; the resize
    // after the call cuts it back to one value per selected residue.
    std::vector<double> v(static_cast<size_t>(own + ml->ali->length + 1), 0.0);
    int n = 0;
    double lo = 0, hi = 0;
    if (!calcResConservation(ml, slot, ml->ali, row, v.data(), &n, &lo, &hi, option)) return 0;
    v.resize(static_cast<size_t>(own));
    values.insert(values.end(), v.begin(), v.end());
  }
  return reals(w, values);
}

}  // namespace fscoreseq

// Tries the argument patterns one by one and hands the slots or records to the matching handler.
// The letter before the bracket agrees with the kind of result: d a number, D an array, M a
// matrix, T a table.
int fscoreseq::forms(S_CMWD* w) {
  S_VASE *a = nullptr, *b = nullptr;
  S_VASLAT *s = nullptr, *t = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "d(CC)", &a, &b)) {
    double score = 0;
    if (!NW_sc_pp(a, b, &score)) return 0;
    return real(w, score);
  }
  // Sequence and selection may come in either order; both patterns fill the same variables, so the
  // handler does not see the difference.
  if (gefuar(0, "d(Ca)", &a, &s) || gefuar(0, "d(aC)", &s, &a)) return residueScore(w, a, fnSlotOf(s));
  if (gefuar(0, "T(Cac)", &a, &s, &c) || gefuar(0, "T(aCc)", &s, &a, &c)) return threading(w, a, fnSlotOf(s));
  if (gefuar(0, "D(CCc)", &a, &b, &c)) {
    const int done = pairForms(w, a, b, c);
    if (done >= 0) return done;
    // Two sequences with a keyword fit no later form, so an unknown keyword ends here and not with
    // -1.
    return scoreWrongArguments();
  }
  S_VAPTAY *p = nullptr, *q = nullptr;
  if (gefuar(0, "M(E)", &p)) return scoreMatrix(w, p);
  if (gefuar(0, "M(X{field})", &p, &c) || gefuar(0, "M(X{similarity})", &p, &c) ||
      gefuar(0, "M(X{distance})", &p, &c))
    return potentials(w, p, nullptr, c);
  if (gefuar(0, "M(XX{field})", &p, &q, &c) || gefuar(0, "M(XX{similarity})", &p, &q, &c) ||
      gefuar(0, "M(XX{distance})", &p, &q, &c))
    return potentials(w, p, q, c);
  if (gefuar(0, "d(aa{pharmacophore})", &s, &t, &c)) {
    // The deviation and the matrix only receive what chemical_pharm_super writes; the score alone
    // is returned.
    double score = 0, deviation = 0, m[16];
    chemical_pharm_super(fnSlotOf(s), fnSlotOf(t), false, &score, &deviation, m, 0);
    return real(w, score);
  }
  if (gefuar(0, "d(aa{field})", &s, &t, &c)) return selectionPotential(w, fnSlotOf(s), fnSlotOf(t));
  S_VAAL* al = nullptr;
  int mode = 0;
  S_VADBAY* r = nullptr;
  if (gefuar(0, "d(A)", &al)) return alignmentScore(w, al, nullptr);
  // The patterns with a mode accept any keyword, so area is checked here; any other is a wrong
  // argument.
  if (gefuar(0, "d(Aci)", &al, &c, &mode))
    return c->code == cm_area ? areaScore(w, al, mode, nullptr) : scoreWrongArguments();
  if (gefuar(0, "d(AciD)", &al, &c, &mode, &r))
    return c->code == cm_area ? areaScore(w, al, mode, r) : scoreWrongArguments();
  if (gefuar(0, "d(Ac)", &al, &c)) return alignmentScore(w, al, c);
  if (gefuar(0, "D(a)", &s)) return conservation(w, fnSlotOf(s), nullptr);
  if (gefuar(0, "D(ac)", &s, &c)) return conservation(w, fnSlotOf(s), c);
  // Leaves the call to f_sCORE, which goes on with the forms computed from numbers and models.
  return -1;
}
