// Cad: how much the residue contacts of two structures differ, by the
// contact areas of matching selections, by areas estimated from pseudo
// side chains of residues paired through linked alignments, or by a soft
// contact count with two distance thresholds.
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/forcefield/surface/superpair.h"  // sizedMatrix
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/rescontact.h"  // clContact
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/align2sel.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/vkvars.h"

namespace fcad {

const char* const kCadSyntax =
    " Syntax:\n  Cad( <ms_1> <ms_2> [distance] ) => <d>; M_out contains M_nm_contactAreaDiffs. distance: different "
    "sequences\n  Cad( <ms_1A> <ms_1B> <ms_2A> <ms_2B> [distance|new|alignment] ) => <M_nm_ppDockInterfaceDiffs>\n ";

int realResult(S_CMWD* w, double v) {
  w->code = 0;
  w->real = v;
  // The score is also stored in r_out, so every successful form of Cad leaves it there as well as
  // in the word.
  setSettingReal("r_out", v);
  return 1;
}

// ---- contact areas

// A temporary slot holding a copy of the source; -1 after the message.
int copyOf(int source) {
  const int d = takeAtomSlot();
  if (d < 0) return -1;
  a_copy(d, source);
  // The level is carried over along with the marks, so the copy stands for the same kind of
  // selection as its source.
  sh->slotLevel[d] = sh->slotLevel[source];
  return d;
}

int sameCounts(int a, int b) {
  const struct {
    int level;
    const char* what;
  } levels[3] = {{LEVEL_MOLECULE, "molecules"}, {LEVEL_RESIDUE, "residues"}, {LEVEL_ATOM, "atoms"}};
  // Goes from coarse to fine and stops at the first mismatch, so the message names the highest
  // level at which the selections differ.
  for (const auto& l : levels) {
    const int na = n_slat(l.level, a), nb = n_slat(l.level, b);
    if (na != nb) return wrer("[1441] Cad(): different number of %s: %d vs %d", l.what, na, nb);
  }
  return 1;
}

int contactDifference(S_CMWD* w, const int* given, int nSel, unsigned long long pairing) {
  int s[4] = {-1, -1, -1, -1};
  // The alignment works on copies, so the selections the user passed in are not the ones handed to
  // it.
  for (int k = 0; k < nSel; k++)
    if ((s[k] = copyOf(given[k])) < 0) return 0;
  // Four selections come as both parts of structure 1, then both parts of structure 2. Matching
  // parts are therefore 0 with 2 and 1 with 3; with two selections it is simply 0 with 1.
  const int first = s[0], second = nSel == 4 ? s[2] : s[1];
  if (!vkAlign2selections(first, second, nullptr, nullptr, nullptr, pairing)) return 0;
  // The alignment can succeed and still leave a selection without atoms, so its return value alone
  // is not enough.
  if (!n_slat(LEVEL_ATOM, first) || !n_slat(LEVEL_ATOM, second))
    return wrer("[1440] Cad(): could not align selections [vkAlign2selections]");
  if (nSel == 4) {
    if (!vkAlign2selections(s[1], s[3], nullptr, nullptr, nullptr, pairing)) return 0;
    if (!n_slat(LEVEL_ATOM, s[1]) || !n_slat(LEVEL_ATOM, s[3]))
      return wrer("[1441] Cad(): could not align selections [vkAlign2selections]");
  }
  // Checked after the alignment, because it is the matched selections that must agree in
  // molecules, residues and atoms before their contacts are compared.
  if (!sameCounts(first, second)) return 0;
  if (nSel == 4 && !sameCounts(s[1], s[3])) return 0;
  double score = 0;
  // With four selections the contacts are those between the two parts of each structure. With two,
  // each selection is passed twice and so is compared by the contacts within itself.
  const int ok = nSel == 4 ? clContact(s[0], s[1], s[2], s[3], CONTACT_DIFFERENCE | CONTACT_TWO, &score)
                           : clContact(s[0], s[0], s[1], s[1], CONTACT_DIFFERENCE, &score);
  if (!ok) return 0;
  return realResult(w, score);
}

// ---- Cad from pseudo side chains of residues paired through alignments

// The messages of the two pairing walks, in the order of their checks.
struct S_CADTEXTS {
  // Some texts are used as formats, so their placeholders must fit the calls in pairResidues:
  // noAli1, noAli2 and noMolecule take an object and a molecule name, noSeq1 and noSeq2 an
  // alignment name, notInAli two such pairs of names. The other three are printed as plain text.
  const char *oneObject1, *oneObject2, *noAli1, *noSeq1, *noAli2, *noSeq2, *noMolecule, *notInAli, *count;
};
// Filled by position: a text moved here would appear for a different check.
const S_CADTEXTS kAlignmentTexts = {
    "[1431] 1st selection must be contained in one object", "[1432] 2nd selection must be contained in one object",
    "[1433] no alignment linked to a_%s.%s", "[1434] vek-absurd: molecule is linked to alignment %s, but not to sequence!",
    "[1435] no alignment linked to a_%s.%s", "[1436] vek-absurd: molecule is linked to alignment %s, but not to sequence!",
    "[1437] no molecule corresponding to a_%s.%s", "[1438] absurd with alignment link: a_%s.%s and a_%s.%s",
    "[1439] different number of molecules selected for Cad(rs_1 rs_2 psuedo)"};
const S_CADTEXTS kBetaTexts = {
    "[1422] Cad(): 1st selection must be contained in one object",
    "[1423] Cad(): 2nd selection must be contained in one object", "[1424] Cad(): no alignment linked to a_%s.%s",
    "[1425] vek-absurd: molecule is linked to alignment %s, but not to sequence!",
    "[1426] no alignment linked to a_%s.%s", "[1427] vek-absurd: molecule is linked to alignment %s, but not to sequence!",
    "[1428] no molecule corresponding to a_%s.%s", "[1429] absurd with alignment link: a_%s.%s and a_%s.%s",
    "[1430] different number of molecules selected for Cad(rs_1 rs_2 new)"};

// The only object marked in the slot; null when there are none or several.
S_OB* soleObject(int slot) {
  S_OB* found = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & slotBit(slot)) {
      if (found) return nullptr;
      found = ob;
    }
  return found;
}

int rowIn(const S_VAAL* ali, const S_VASE* seq) {
  // A null alignment or sequence ends the loop at once and gives -1, the same answer as a sequence
  // that is not in the alignment.
  for (int k = 0; ali && seq && k < ali->nseq; k++)
    if (ali->se[k] == seq) return k;
  return -1;
}

std::vector<S_RE*> sequenceResidues(const S_ML* ml) {
  // The position in this list is the residue number that the alignment table uses, so residues
  // outside the sequence must be left out or all later numbers would shift.
  std::vector<S_RE*> v;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (isSequenceResidue(re)) v.push_back(re);
  return v;
}

// Residues of structure 2 paired with residues of structure 1 through the
// alignments linked to their molecules; 0 after a message.
int pairResidues(int s1, int s2, const S_CADTEXTS& m, std::vector<std::pair<S_RE*, S_RE*>>* pairs,
                 std::vector<S_ML*>* molecules2) {
  S_OB* o1 = soleObject(s1);
  if (!o1) return wrer("%s", m.oneObject1);
  S_OB* o2 = soleObject(s2);
  if (!o2) return wrer("%s", m.oneObject2);
  const uint32_t b1 = slotBit(s1), b2 = slotBit(s2);
  std::vector<S_ML*> first;
  for (S_ML* ml = o1->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & b1)) continue;
    if (!ml->ali) return wrer(m.noAli1, o1->name, ml->name);
    if (!ml->seq) {
      // Reported but not fatal: the molecule stays out of first, so the count check at the end
      // does not expect a partner for it. For structure 2 the same condition ends the walk.
      wrer(m.noSeq1, ml->ali->name);
      continue;
    }
    first.push_back(ml);
  }
  int paired = 0;
  for (S_ML* ml = o2->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & b2)) continue;
    if (!ml->ali) return wrer(m.noAli2, o2->name, ml->name);
    if (!ml->seq) return wrer(m.noSeq2, ml->ali->name);
    S_ML* partner = nullptr;
    // There is no break, so when several molecules of structure 1 share the alignment the last one
    // becomes the partner.
    for (S_ML* f : first)
      if (f->ali == ml->ali) partner = f;
    if (!partner) return wrer(m.noMolecule, o2->name, ml->name);
    const S_VAAL* ali = ml->ali;
    const int r1 = rowIn(ali, partner->seq), r2 = rowIn(ali, ml->seq);
    if (r1 < 0 || r2 < 0 || !ali->al) return wrer(m.notInAli, o1->name, partner->name, o2->name, ml->name);
    const std::vector<S_RE*> res1 = sequenceResidues(partner), res2 = sequenceResidues(ml);
    for (int c = 0; c < ali->length; c++) {
      const int i = ali->al[r1][c], j = ali->al[r2][c];
      // Each column holds a residue number for each row, and a negative one pairs nothing. With 5
      // and 6 in a column, res1[5] goes with res2[6]; numbers past the end of either list are
      // skipped too.
      if (i < 0 || j < 0 || i >= static_cast<int>(res1.size()) || j >= static_cast<int>(res2.size())) continue;
      // Both residues must be selected. The pair is stored with structure 2 first, the order that
      // all later uses of first and second rely on.
      if ((res1[i]->selMask & b1) && (res2[j]->selMask & b2)) pairs->push_back({res2[j], res1[i]});
    }
    molecules2->push_back(ml);
    paired++;
  }
  // Catches molecules of structure 1 left without a partner; those of structure 2 were already
  // checked one by one above.
  if (paired != static_cast<int>(first.size())) return wrer("%s", m.count);
  if (settingOn("l_bug"))
    for (const auto& p : *pairs) wrou(" %20s ... %-20s\n", p.first->name, p.second->name);
  return 1;
}

// P = 1.5 B - 0.5 A of the alpha carbon A (else the reference atom) and
// the beta carbon B (else A).
void pseudoSideChain(const S_RE* re, double* p) {
  const S_AT* a = nullptr;
  const S_AT* b = nullptr;
  for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
    // Only the first two letters of the name are compared, and the first match in the residue is
    // kept.
    if (at->name[0] == 'c' && at->name[1] == 'a' && !a) a = at;
    if (at->name[0] == 'c' && at->name[1] == 'b' && !b) b = at;
  }
  if (!a) a = re->labelAtom ? re->labelAtom : residueAtoms(re);
  // Without a beta carbon the formula gives 1.5 A - 0.5 A = A, so the point falls on the alpha
  // carbon itself.
  if (!b) b = a;
  // A residue without any atom is put at the origin, so the caller always gets defined numbers.
  if (!a) {
    p[0] = p[1] = p[2] = 0;
    return;
  }
  // The point lies on the line from A through B, half the A-B distance beyond B: x values of 1 and
  // 3 give 4.
  p[0] = 1.5 * b->x - 0.5 * a->x, p[1] = 1.5 * b->y - 0.5 * a->y, p[2] = 1.5 * b->z - 0.5 * a->z;
}

double distance3(const double* p, const double* q) {
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

bool isGlycine(const S_RE* re) { return std::strncmp(re->name, "gly", 3) == 0; }

double contactArea(double d, bool glycine) {
  // The area falls linearly with distance and is cut off at 0. At d = 10 a glycine pair gives
  // 90.03 - 94.1, hence 0, while another pair gives 84.56 - 69.7 = 14.86.
  const double a = glycine ? 90.03 - 9.41 * d : 84.56 - 6.97 * d;
  return a > 0 ? a : 0;
}

int cadAlignment(S_CMWD* w, int s1, int s2) {
  std::vector<std::pair<S_RE*, S_RE*>> pairs;
  std::vector<S_ML*> molecules;
  if (!pairResidues(s1, s2, kAlignmentTexts, &pairs, &molecules)) return 0;
  const int e = static_cast<int>(pairs.size());
  std::vector<std::array<double, 3>> p2(pairs.size()), p1(pairs.size());
  for (int i = 0; i < e; i++) pseudoSideChain(pairs[i].first, p2[i].data()), pseudoSideChain(pairs[i].second, p1[i].data());
  // One row and one column more than there are pairs: pair i is stored at index i + 1, and row 0
  // and column 0 stay zero.
  S_VAMT* m = superpair::sizedMatrix("M_out", e + 1, e + 1);
  if (!m) return 0;
  for (int i = 0; i <= e; i++)
    for (int j = 0; j <= e; j++) m->mt[i][j] = 0;
  double total1 = 0, total2 = 0, diff = 0;
  // j starts at i + 2, which leaves out each pair with itself and with its neighbour in the list;
  // those matrix cells keep the zeros set above.
  for (int i = 0; i < e; i++)
    for (int j = i + 2; j < e; j++) {
      const bool gly = isGlycine(pairs[i].first) || isGlycine(pairs[i].second);
      const double a2 = contactArea(distance3(p2[i].data(), p2[j].data()), gly);
      const double a1 = contactArea(distance3(p1[i].data(), p1[j].data()), gly);
      total2 += a2, total1 += a1;
      // The two halves of the matrix differ: above the diagonal stands the absolute area
      // difference, below it the area in structure 1.
      m->mt[i + 1][j + 1] = static_cast<float>(std::fabs(a2 - a1));
      m->mt[j + 1][i + 1] = static_cast<float>(a1);
      diff += std::fabs(a2 - a1);
    }
  if (settingOn("l_bug")) wrou("tt1=%f\ttt2=%f\tdiff=%f\n", total2, total1, diff);
  const double mean = (total1 + total2) / 2;
  // The difference as a percentage of the mean total area, capped at 100: totals of 200 and 300
  // with a difference of 50 give 20. Without any contact area the result is 0, which also avoids a
  // division by zero.
  double r = mean > 0 ? 100 * diff / mean : 0;
  if (r > 100) r = 100;
  return realResult(w, r);
}

double softContact(double d, double r1, double r2) {
  // Equal thresholds would divide by zero, so they act as a sharp cutoff instead.
  if (r2 == r1) return d <= r1 ? 1 : 0;
  // Falls from 1 at r1 to 0 at r2 and is clamped outside: with thresholds 4 and 8 a distance of 5
  // counts as 0.75.
  const double c = (r2 - d) / (r2 - r1);
  return c < 0 ? 0 : c > 1 ? 1 : c;
}

int cadBeta(S_CMWD* w, int s1, int s2, double r1, double r2) {
  std::vector<std::pair<S_RE*, S_RE*>> pairs;
  std::vector<S_ML*> molecules;
  if (!pairResidues(s1, s2, kBetaTexts, &pairs, &molecules)) return 0;
  const uint32_t b2 = slotBit(s2);
  std::vector<S_RE*> res;
  // Unlike cadAlignment, this takes every selected residue of structure 2 in the matched
  // molecules, whether or not the alignment gave it a partner.
  for (S_ML* ml : molecules)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->selMask & b2) res.push_back(re);
  const int n = static_cast<int>(res.size());
  std::vector<std::array<double, 3>> p(res.size()), q(res.size());
  std::vector<bool> partnered(res.size(), false);
  for (int i = 0; i < n; i++) {
    pseudoSideChain(res[i], p[i].data());
    // q holds a position only where partnered is set; elsewhere it is still zero and must not be
    // used for distances.
    for (const auto& pr : pairs)
      if (pr.first == res[i]) pseudoSideChain(pr.second, q[i].data()), partnered[i] = true;
  }
  S_VAMT* m = superpair::sizedMatrix("M_out", n, n);
  // A missing matrix is an error only if there are residues to store; an empty selection goes on
  // to the result 0.
  if (!m && n) return 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) m->mt[i][j] = 0;
  double contacts = 0, diff = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 2; j < n; j++) {
      const double c2 = softContact(distance3(p[i].data(), p[j].data()), r1, r2);
      // If either residue lacks a partner, the contact counts as absent in structure 1, so the
      // whole of c2 goes into the difference.
      const double c1 = partnered[i] && partnered[j] ? softContact(distance3(q[i].data(), q[j].data()), r1, r2) : 0;
      // Below the diagonal stand the contacts of structure 2, above it those of structure 1.
      m->mt[j][i] = static_cast<float>(c2);
      m->mt[i][j] = static_cast<float>(c1);
      contacts += c2;
      diff += std::fabs(c2 - c1);
    }
  // Scaled by the contacts of structure 2 alone, so swapping the selections can change the score.
  // 60 contacts and a difference of 10 give 5; there is no upper cap here.
  return realResult(w, contacts > 0 ? 30 * diff / contacts : 0);
}

unsigned long long cadPairing(const S_CMWD* k) {
  if (!k) return A2S_NUMBER;
  if (k->code == cm_align) return A2S_ALIGN;
  if (k->code == cm_auto) return A2S_AUTO;
  if (k->code == cm_exact) return A2S_EXACT;
  // A keyword not listed above falls back to pairing by number without a message, just as no
  // keyword does.
  return A2S_NUMBER;
}

}  // namespace fcad

int f_cAD(S_CMWD* w) {
  using namespace fcad;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* s[4] = {nullptr, nullptr, nullptr, nullptr};
  S_CMWD* k = nullptr;
  // Thresholds for the forms without numbers; only cadBeta reads them.
  double r1 = 4, r2 = 8;
  int n = 0;
  if (gefuar(0, "d(aa)", &s[0], &s[1]) || gefuar(0, "d(aac)", &s[0], &s[1], &k) ||
      gefuar(0, "d(aacdd)", &s[0], &s[1], &k, &r1, &r2))
    n = 2;
  else if (gefuar(0, "d(aaaacdd)", &s[0], &s[1], &s[2], &s[3], &k, &r1, &r2) ||
           gefuar(0, "d(aaaa)", &s[0], &s[1], &s[2], &s[3]) || gefuar(0, "d(aaaac)", &s[0], &s[1], &s[2], &s[3], &k))
    n = 4;
  else
    return wrer("[1442] wrong arguments in function %s. %s", name, kCadSyntax);
  // Only the first n entries are filled, so index 2 may be read only when n is 4.
  int slots[4];
  for (int i = 0; i < n; i++) slots[i] = fnSlotOf(s[i]);
  // With four selections the pseudo side-chain forms compare the first and
  // the third.
  const int other = n == 4 ? slots[2] : slots[1];
  // The keyword picks the method first. What is neither alignment, distance nor new goes to the
  // contact areas, where cadPairing reads it as the way to match residues.
  if (k && k->code == cm_alignment) return cadAlignment(w, slots[0], other);
  if (k && (k->code == cm_distance || k->code == cm_new)) return cadBeta(w, slots[0], other, r1, r2);
  return contactDifference(w, slots, n, cadPairing(k));
}
