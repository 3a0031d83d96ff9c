// Rescoring of two-member alignments, plain and weighted by burial, the
// accessibility weighting curve, and the per-column alignment strength.
#include "engine/functions/objects/pairscore.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/sequence/analysis/dbprofile.h"      // facc
#include "engine/sequence/analysis/seqfnroutines.h"  // gapCost, lastLinkedMolecule
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // NEW0

namespace pairscore {

constexpr int kFrameHAlign = 3;
constexpr float kNoScore = -4.2535293e37f;  // float bits FDFFFFFF

// A missing preference counts as method 0.
int alignMethod() {
  const S_VAPREF* p = static_cast<const S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  return p ? p->current : 0;
}

// The identity matrix that stands in for a missing comparison matrix.
int identityMatrix() {
  // The matrix is stored as the shell's first one, so later calls find it there and neither build
  // it nor warn again.
  wrou("\n# WARNING> pairAliScore: comp_matrix is not loaded, using identity matrix\n");
  // The matrices are freed with free(), as the reader makes them.
  S_CMMT* m = NEW0(S_CMMT);
  if (!m) return 0;
  // The last letter gets the no-score value against every letter, itself included; elsewhere equal
  // letters score 1 and others 0.
  for (int i = 0; i < CM_LETTERS; i++)
    for (int j = 0; j < CM_LETTERS; j++)
      m->m[i][j] = i == CM_LETTERS - 1 || j == CM_LETTERS - 1 ? kNoScore : (i == j ? 1.0f : 0.0f);
  sh->cmmt[0] = m;
  // Raised only from below 1, so a larger count of matrices stays as it was.
  if (sh->ncmmt < 1) sh->ncmmt = 1;
  std::snprintf(sh->cmmtName, sizeof sh->cmmtName, "%s", "ident");
  // The identity's diagonal averages 1: gaps cost what gapFunction says.
  sh->cmIdentity = 1;
  return 1;
}

// A negative index marks a column in which the member has a gap.
bool bothAt(const S_VAAL* a, int col) { return a->al[0][col] >= 0 && a->al[1][col] >= 0; }

// The first and last columns where both members have a residue; false
// when there is none.
bool span(const S_VAAL* a, int* first, int* last) {
  *first = *last = -1;
  for (int c = 0; c < a->length; c++)
    if (bothAt(a, c)) {
      if (*first < 0) *first = c;
      *last = c;
    }
  return *first >= 0;
}

// Checks the pointers that the scoring functions follow without further tests. Members after the
// second play no part.
bool usable(const S_VAAL* a) {
  return a && a->nseq >= 2 && a->se && a->se[0] && a->se[1] && a->al && a->al[0] && a->al[1] && a->se[0]->se &&
         a->se[1]->se;
}

bool upper(int c) { return c >= 'A' && c <= 'Z'; }

// Both letters must be capitals and a first matrix must exist, since neither is tested here; the
// callers check with upper and identityMatrix.
double matrixValue(int c1, int c2) { return sh->cmmt[0]->m[c1 - 'A'][c2 - 'A']; }

// The residue letter at index i, 0 past the text.
int letterAt(const S_VASE* s, int i) { return i >= 0 && i < s->length ? static_cast<unsigned char>(s->se[i]) : 0; }

// The relative accessibility of an annotation character.
double annotationFactor(const char* ac, int i) {
  // A missing or too short annotation gives the neutral factor 1.
  if (!ac) return 1;
  size_t n = std::strlen(ac);
  if (i < 0 || static_cast<size_t>(i) >= n) return 1;
  // The character '!' (33) stands for accessibility 0 and 'P' (80) for 47 / 93.99, about 0.5. The
  // divisor keeps '~' (126) just below 1.
  return Faccx((static_cast<unsigned char>(ac[i]) - 33) / 93.99);
}

// An empty annotation counts as none, so callers need only test for null.
const char* accessibilityOf(const S_VASE* s) { return s->seex && s->seex->ac && *s->seex->ac ? s->seex->ac : nullptr; }

bool isChainResidue(const S_RE_* re) { return re->rety && (re->rety->classIndex == 0 || re->rety->classIndex == 2); }

// Fills the accessible areas of the molecule's amino-acid residues; false
// when their sum shows no surface was calculated.
bool fillAreas(S_ML_* ml) {
  double total = 0;
  // The sums are stored in the residues, where Facc reads them later; this has to run before a
  // molecule is used for weighting. Residues of other classes keep the area they had.
  for (S_RE_* re = ml->firstRes; re; re = re->next) {
    if (!re->rety || re->rety->classIndex != 0) continue;
    double s = 0;
    for (S_AT_* at = re->firstAtom; at && at->re == re; at = at->next) s += at->area;
    re->area = static_cast<float>(s);
    total += s;
  }
  return total > 1e-4;
}

// The chain residues of the molecule by sequence index; null past the end.
struct ChainWalk {
  const S_RE_* re = nullptr;
  int index = -1;
  void start(const S_ML_* ml) {
    re = ml ? ml->firstRes : nullptr;
    while (re && !isChainResidue(re)) re = re->next;
    index = re ? 0 : -1;
  }
  const S_RE_* at(int i) {
    // The walk only goes forward, so indices must not decrease: after at(3), at(1) returns null.
    // Residues outside the two chain classes are passed over without being counted, which keeps
    // the index in step with the sequence letters.
    while (re && index < i) {
      re = re->next;
      while (re && !isChainResidue(re)) re = re->next;
      index++;
    }
    return re && index == i ? re : nullptr;
  }
};

// Factors of a member from its annotation under the mode's rules; the
// mean factor over its residues into *mean.
double siteFactor(const S_VASE* s, int i, bool sites, const char* defSelect) {
  double f = annotationFactor(accessibilityOf(s), i);
  if (!sites || !s->seex || !s->seex->text2 || !defSelect) return f;
  size_t n = std::strlen(s->seex->text2);
  // A selected site gets 2 in place of its accessibility factor, not multiplied by it.
  if (i >= 0 && static_cast<size_t>(i) < n && s->seex->text2[i] && std::strchr(defSelect, s->seex->text2[i])) return 2;
  return f;
}

double meanFactor(const S_VASE* s, bool sites, const char* defSelect) {
  // The caller takes a mean of 0 as "do not normalise".
  if (s->length <= 0) return 0;
  double sum = 0;
  for (int i = 0; i < s->length; i++) sum += siteFactor(s, i, sites, defSelect);
  return sum / s->length;
}

const char* aliName(const S_VAAL* a) { return a->name[0] ? a->name : "ali_"; }

// Ends every path of pairAliScoreArea, so that a mode set in the shell holds for one call only.
double finishArea(double value) {
  sh->alignAccMode = 0;
  return value;
}

}  // namespace pairscore

// Scores the pair from the matrix between the first and last columns where both have a residue.
// Gaps outside that range cost nothing. The counts and scores are left in the alignment.
int pairAliScore(S_VAAL* a) {
  using namespace pairscore;
  if (!a) return 0;
  // This method is not rescored: the score already in the alignment stays and only nID is cleared.
  if (alignMethod() == kFrameHAlign) {
    a->nID = 0;
    return 3;
  }
  if ((sh->ncmmt < 1 || !sh->cmmt[0]) && !identityMatrix()) return 0;
  // Cleared before the usability test, so an unusable alignment ends with zeros and not with older
  // values.
  a->score = a->gapScore = 0;
  a->nID = a->nOverlap = 0;
  if (!usable(a)) return pP(a);
  const S_VASE* s1 = a->se[0];
  const S_VASE* s2 = a->se[1];
  int first = 0, last = 0;
  double total = 0, gaps = 0;
  if (span(a, &first, &last)) {
    for (int c = first; c <= last;) {
      int i1 = a->al[0][c], i2 = a->al[1][c];
      int c1 = letterAt(s1, i1), c2 = letterAt(s2, i2);
      if (!upper(c1)) wrer("[1373] illegal character '%c' in sequence %s [%d]", c1, s1->name, i1);
      else if (!upper(c2)) wrer("[1374] illegal character '%c' in sequence %s [%d]", c2, s2->name, i2);
      else total += matrixValue(c1, c2);
      // A column with an illegal letter adds nothing to the score but still counts as overlap.
      a->nOverlap++;
      if (c1 == c2) a->nID++;
      int next = c + 1;
      while (next <= last && !bothAt(a, next)) next++;
      // Reached after the last common column, which has no step to a next one.
      if (next > last) break;
      // A step of more than one residue in either member is a gap; columns
      // that both members leave empty are none.
      const int d1 = a->al[0][next] - i1, d2 = a->al[1][next] - i2;
      // A step from residues 5 and 8 to 6 and 9 gives 1 + 1 and is no gap; to 6 and 11 gives 1 +
      // 3, charged as gapCost(1, 3).
      if (d1 + d2 > 2) gaps += gapCost(d1, d2);
      c = next;
    }
  }
  // Gap costs are brought to the scale of the loaded matrix before they are subtracted.
  a->gapScore = gaps * sh->cmIdentity;
  a->score = total - a->gapScore;
  return pP(a);
}

// Turns a relative accessibility into a weight that runs from 1 at 0 to A at 1, along an
// arctangent with its centre at C and its steepness set by B. Values outside 0 to 1 take the
// nearer end.
double Faccx(double e) {
  // The curve's constants follow A, B and C; they change rarely.
  static double cachedA = NAN, cachedB = NAN, cachedC = NAN, t0 = 0, t1 = 0, g = 0;
  const double A = facc.A, B = facc.B, C = facc.C;
  if (e <= 0) return 1;
  if (e >= 1) return A;
  // Without a positive steepness the curve is a straight line: with A = 0.2, e = 0.5 gives 0.6.
  if (!(B > 0)) return 1 - e * (1 - A);
  // The NaN start values differ from everything, so the first call computes the constants.
  if (A != cachedA || B != cachedB || C != cachedC) {
    t0 = std::atan(-C * B);
    t1 = std::atan((1 - C) * B);
    g = t1 - t0;
    cachedA = A, cachedB = B, cachedC = C;
  }
  // Guards the division below when both ends of the arctangent coincide.
  if (g == 0) return 1 - e * (1 - A);
  // At e = 0 the arctangent equals t0 and the result is 1; at e = 1 it equals t1 and the result is
  // A. With C = 0.5 the middle gives (1 + A) / 2.
  return (t1 - A * t0) / g - ((1 - A) / g) * std::atan((e - C) * B);
}

double FaccE() { return facc.E; }

double Facc(const S_RE_* re) {
  // A null residue, no area or no reference area leaves the score unweighted.
  if (!re || !(re->area > 0) || !re->rety || !(re->rety->referenceArea > 0)) return 1;
  return Faccx(static_cast<double>(re->area) / re->rety->referenceArea);
}

// Like pairAliScore, but each matrix value is multiplied by a factor from both members. A member's
// factor comes from the surface of its linked molecule if calculated, otherwise from its
// annotation. The weighted result is only returned, not stored in the alignment.
double pairAliScoreArea(S_VAAL* a) {
  using namespace pairscore;
  if (!usable(a)) return finishArea(0);
  bool warn = settingOn("l_warn"), bug = settingOn("l_bug");
  S_VASE* s1 = a->se[0];
  S_VASE* s2 = a->se[1];
  S_ML_* ml[2] = {lastLinkedMolecule(s1, nullptr), lastLinkedMolecule(s2, nullptr)};
  for (int k = 0; k < 2; k++) {
    if (!ml[k] || fillAreas(ml[k])) continue;
    if (warn) {
      const char* object = ml[k]->ob ? ml[k]->ob->name : "";
      wrwarn(k == 0 ? " Warning> [154] Score(%s, area): surface not calculated for molecule a_%s.%s\n"
                    : " Warning> [155] Score(%s, area): surface not calculated for molecule a_%s.%s\n",
             aliName(a), object, ml[k]->name);
    }
    // Dropping the molecule lets the annotation of the sequence take its place.
    ml[k] = nullptr;
  }
  const S_VASE* seqs[2] = {s1, s2};
  if (!ml[0] && !ml[1] && !accessibilityOf(s1) && !accessibilityOf(s2)) {
    if (warn)
      wrwarn(" Warning> [156] Score(%s, area): none of the sequences has precalculated accessibility factor (%s,%s)\n",
             aliName(a), s1->name, s2->name);
    pairAliScore(a);
    return finishArea(a->score);
  }
  int mode = sh->alignAccMode;
  if (bug) wrou(" AliScoreArea: A=%f B=%f C=%f E=%f mod=%d\n", facc.A, facc.B, facc.C, facc.E, mode);
  // use only switches annotations off; a member with a calculated surface is weighted in every
  // mode.
  bool use[2] = {true, true}, sites = false;
  int normalised = -1;
  // Odd modes up to 5 use the annotation of the first member, even ones up to 6 that of the
  // second. Modes 3 to 6 also normalise by that member, and 5 and 6 bring in its sites. Mode 4
  // thus means second member, normalised, without sites.
  if (mode == 1 || mode == 3 || mode == 5) use[1] = false;
  if (mode == 2 || mode == 4 || mode == 6) use[0] = false;
  if (mode >= 3 && mode <= 6) normalised = mode % 2 == 1 ? 0 : 1;
  sites = mode == 5 || mode == 6;
  const S_VAST* defSelect = sites ? static_cast<const S_VAST*>(settingRecord("SITE.defSelect", WD_STRING)) : nullptr;
  const char* select = defSelect ? defSelect->vu : nullptr;
  double norm = 1;
  if (normalised >= 0 && (sites || accessibilityOf(seqs[normalised]))) {
    // A mean factor of 0.8 gives a norm of 1.25, making up for what the weighting takes off on
    // average.
    double mean = meanFactor(seqs[normalised], sites, select);
    if (mean != 0) norm = 1 / mean;
  }
  if (bug) wrou(" Score(%s area): A=%f B=%f C=%f E=%f H=%f mod=%d\n", aliName(a), facc.A, facc.B, facc.C, facc.E, norm, mode);
  if ((sh->ncmmt < 1 || !sh->cmmt[0]) && !identityMatrix()) return finishArea(0);
  int first = 0, last = 0;
  if (!span(a, &first, &last)) return finishArea(0);
  // The columns below are visited from left to right, as the forward-only walks require.
  ChainWalk walk[2];
  walk[0].start(ml[0]);
  walk[1].start(ml[1]);
  double total = 0, gaps = 0;
  int prev1 = -1, prev2 = -1;
  for (int c = first; c <= last; c++) {
    if (!bothAt(a, c)) continue;
    int idx[2] = {a->al[0][c], a->al[1][c]};
    double f = 1;
    for (int k = 0; k < 2; k++) {
      if (ml[k]) {
        const S_RE_* re = walk[k].at(idx[k]);
        double m = Facc(re);
        if (bug && re)
          wrou(k == 0 ? " %c! %c  %6.4f " : " %c  %c! %6.4f ", letterAt(s1, idx[0]), letterAt(s2, idx[1]), m);
        f *= m;
      } else if (use[k]) {
        f *= siteFactor(seqs[k], idx[k], sites && normalised == k, select);
      }
    }
    int c1 = letterAt(s1, idx[0]), c2 = letterAt(s2, idx[1]);
    if (!upper(c1)) wrer("[1375] illegal character '%c' in sequence %s [%d]", c1, s1->name, idx[0]);
    else if (!upper(c2)) wrer("[1376] illegal character '%c' in sequence %s [%d]", c2, s2->name, idx[1]);
    else total += f * matrixValue(c1, c2);
    // The same gap rule as in pairAliScore, measured from the previous common column; prev1 is -1
    // until there is one. The costs themselves are not weighted by accessibility.
    if (prev1 >= 0 && (idx[0] - prev1) + (idx[1] - prev2) > 2) gaps += gapCost(idx[0] - prev1, idx[1] - prev2);
    prev1 = idx[0], prev2 = idx[1];
  }
  double E = facc.E;
  // E blends the norm with 1: at E = 1 it has no effect, at 0 its full effect. A norm of 1.25 with
  // E = 0.2 multiplies the score by 1.2.
  return finishArea(((1 - E) * norm + E) * (total - gaps * sh->cmIdentity));
}

// Gives each column the average agreement over all pairs of members. out must have room for
// a->length values; it is not touched when the alignment has fewer than two members.
int alignmentStrength(const S_VAAL* a, double* out, int mode) {
  using namespace pairscore;
  if (!a || a->nseq < 2) return 0;
  if (a->length <= 0 || !out) return 1;
  // Without a matrix the letters are compared for equality; no identity matrix is installed here.
  bool matrix = sh->ncmmt > 0 && sh->cmmt[0];
  auto letter = [a](int k, int c) {
    // A gap, a missing sequence and anything but a capital all read as 'X', so two gaps in a
    // column compare as equal letters.
    int i = a->al[k] ? a->al[k][c] : -1;
    int ch = i >= 0 && a->se[k] ? letterAt(a->se[k], i) : 'X';
    return upper(ch) ? ch : 'X';
  };
  // Four members make 6 pairs.
  double pairs = a->nseq * (a->nseq - 1) / 2.0;
  for (int c = 0; c < a->length; c++) {
    double sum = 0;
    for (int k = 0; k < a->nseq; k++)
      for (int l = k + 1; l < a->nseq; l++) {
        int x = letter(k, c), y = letter(l, c);
        if (mode == cm_simple) sum += x == y;
        else if (!matrix) sum += x == y;
        else if (mode == cm_exact) sum += matrixValue(x, y);
        else {
          // Divides by the geometric mean of the two self scores: with 4 and 9 on the diagonal d
          // is 6, and a matrix value of 3 adds 0.5. A pair whose d is 0 adds nothing.
          double d = std::sqrt(std::fabs(matrixValue(x, x) * matrixValue(y, y)));
          sum += d > 0 ? matrixValue(x, y) / d : 0;
        }
      }
    // In simple mode sum counts the equal pairs. With three of four members alike that is 3 of 6,
    // and the root gives about 0.71.
    out[c] = mode == cm_simple ? std::sqrt(sum / pairs) : sum / pairs;
  }
  return 1;
}
