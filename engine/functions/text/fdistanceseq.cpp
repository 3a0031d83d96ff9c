// The forms of Distance that measure sequences, alignments and chemicals:
// pairwise distances through a two-sequence alignment, the sequence-array
// matrices with their progress lines, residue-pair count vectors, the
// nucleotide mismatch search, word-diagonal distances to an alignment's
// members, the alignment matrices and the comparison of two alignments.
#include <cmath>
#include <cstring>
#include <vector>

#include "base/values/sparsevector.h"
#include "chem/fingerprints/defaultfps.h"  // chemical_dist
#include "chem/shell/chemhandles.h"        // clear_fp
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/text/fdistance.h"
#include "engine/sequence/align/msamerge.h"  // pairdimt
#include "engine/sequence/align/seqdistance.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/sequence/align/wordcmp.h"  // WL_di
#include "engine/shell/interp/cmwords.h"    // fncmo_
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"

namespace fdistanceseq {

const float kTiny = 1.17549435e-32f;

using fdistance::matrix;
using fdistance::real;
using fdistance::reals;

// A null table or a null entry yields the one shared empty Sequence, so the distance loops can
// measure a missing item without testing for it. The reference points into the array or at that
// static, and nothing is copied.
const Sequence& item(const S_VAPTAY* a, int i) {
  static const Sequence none;
  const Sequence* s = a->pt ? static_cast<const Sequence*>(a->pt[i]) : nullptr;
  return s ? *s : none;
}

// Together with lengthOf, this turns a null sequence or one without letters into an empty string
// of length 0, the case the measuring functions test for.
const char* letters(const S_VASE* s) { return s && s->se ? s->se : ""; }
int lengthOf(const S_VASE* s) { return s && s->se ? s->length : 0; }

// Form 1 of two sequences: pairdimt over a scratch alignment of the two.
int pairwise(S_CMWD* w, S_VASE* a, S_VASE* b, const S_CMWD* c) {
  // The scratch alignment only borrows the two sequences through its se pointers. pairdimt leaves
  // its distances in m2, and the single pair is the element [0][1].
  S_VAAL* al = mkbfal(2);
  if (!al) return distanceWrongArguments();
  al->se[0] = a;
  al->se[1] = b;
  std::memcpy(al->type, sh->cmmtName, sizeof al->type - 1);  // both hold ten letters and the end
  al->type[sizeof al->type - 1] = 0;
  // PD_QUIET is always set; a keyword adds its own option bit through fncmo_.
  unsigned long long bits = PD_QUIET;
  if (c) bits |= fncmo_(static_cast<int>(c->code));
  if (!pairdimt(al, bits) || !al->m2) return 0;
  return real(w, al->m2[0][1]);
}

int normalisedEdit(S_CMWD* w, const S_VASE* a, const S_VASE* b) {
  // With nothing to compare the distance is 1, and str_norm_dist is not called. Below, a negative
  // return from it is treated as failure and becomes the wrong-arguments message.
  if (!lengthOf(a) || !lengthOf(b)) return real(w, 1);
  const float d = str_norm_dist(letters(a), letters(b), nullptr, lengthOf(a), lengthOf(b), 2);
  return d < 0 ? distanceWrongArguments() : real(w, d);
}

// Mismatches of s laid on l at offset o over positions from..to-1 of s,
// stopping at best.
int mismatches(const char* s, const char* l, int o, int from, int to, int start, int best) {
  // The count begins at start, which is how the caller charges overhanging letters as mismatches.
  // Once n reaches best this placement cannot improve the result, so the rest is not read and the
  // value returned is then best or more, not the full count.
  int n = start;
  for (int k = from; k < to && n < best; k++)
    if (s[k] != l[o + k]) n++;
  return n;
}

}  // namespace fdistanceseq

double fdistanceseq::nucleotide(const S_VASE* a, const S_VASE* b, int cap) {
  // S is the shorter sequence and L the longer, so nL - nS is never negative and the first loop
  // runs at least once. That keeps best at or below both cap and nS.
  const bool aShorter = lengthOf(a) < lengthOf(b);
  const char* S = letters(aShorter ? a : b);
  const char* L = letters(aShorter ? b : a);
  const int nS = lengthOf(aShorter ? a : b), nL = lengthOf(aShorter ? b : a);
  if (nS == 0) return 0;
  // Starting from cap means that a worse match is reported as cap mismatches. With cap 5 and 20
  // letters, the fraction handed to dayhoff_di is at most 0.25.
  int best = cap;
  for (int o = 0; o <= nL - nS; o++) {
    const int n = mismatches(S, L, o, 0, nS, 0, best);
    if (n < best) best = n;
    if (best == 0) return 0;
  }
  // Overhangs past the end of L, then before its start.
  for (int s = 1; s < best && s < nS; s++) {
    // The last s letters of S hang past the end of L and count as s mismatches from the start.
    // Since s alone is already that many, the loop condition ends the search when s reaches best.
    const int n = mismatches(S, L, nL - nS + s, 0, nS - s, s, best);
    if (n < best) best = n;
  }
  for (int s = 1; s < best && s < nS; s++) {
    // Here the first s letters of S hang before L, so S[k] meets L[k - s]. For ACGT against CGTA
    // the unshifted placement has 4 mismatches, but s = 1 lays CGT on CGT and costs only the
    // overhanging A. best becomes 1, and dayhoff_di receives 1 / 4 = 0.25.
    const int n = mismatches(S, L - s, 0, s, nS, s, best);
    if (n < best) best = n;
  }
  return dayhoff_di(static_cast<float>(best) / nS);
}

namespace fdistanceseq {

// Forms 2, 4 and 5: VekSequence::distance over items, with progress.
int arrays(S_CMWD* w, const S_VAPTAY* a, const S_VAPTAY* b) {
  // matrix() sets the result as the word's value at once, so an interrupt further down returns 0
  // with a partly filled matrix already in place.
  S_VAMT* m = matrix(w, a->size, b->size);
  if (!m) return 0;
  rdots("Calculating distance matrix", a->size);
  for (int i = 0; i < a->size; i++) {
    for (int j = 0; j < b->size; j++) {
      float d = static_cast<float>(VekSequence::distance(item(a, i), item(b, j)));
      // Items of equal index get an exact 0 when the computed value is below kTiny, negative
      // values included. The test goes by index, so it also applies when a and b are different
      // arrays.
      if (i == j && d < kTiny) d = 0;
      m->mt[i][j] = d;
      // A nonzero return from rdots ends the form with 0. It is asked after each pair, so a long
      // row can be stopped midway.
      if (rdots(".", i)) return 0;
    }
  }
  rdots("\n", -1);
  return 1;
}

int againstOne(S_CMWD* w, const S_VAPTAY* a, const S_VASE* s) {
  Sequence q;
  // The single sequence is converted once, before the loop, and reused for all items.
  VekSequence::fromVASE(&q, s, VekSequence::All);
  S_VADBAY* r = reals(w, a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) r->pt[i] = VekSequence::distance(item(a, i), q);
  rdots("\n", -1);
  return 1;
}

// The distance of two normalised residue-pair count vectors, absent
// entries standing at each vector's default.
double sparseDistance(const SparseVector<int, double>& A, const SparseVector<int, double>& B) {
  // This is a merge of two index lists, so both vectors must hold their entries in ascending index
  // order and have the same dimension. An entry stored on one side only is compared with the other
  // side's default.
  const double a0 = A.defaultValue(), b0 = B.defaultValue();
  double s = 0;
  int i = 0, j = 0, either = 0;
  while (i < A.count() || j < B.count()) {
    if (j >= B.count() || (i < A.count() && A.indexAt(i) < B.indexAt(j))) {
      const double d = A.valueAt(i++) - b0;
      s += d * d;
    } else if (i >= A.count() || B.indexAt(j) < A.indexAt(i)) {
      const double d = B.valueAt(j++) - a0;
      s += d * d;
    } else {
      const double d = A.valueAt(i++) - B.valueAt(j++);
      s += d * d;
    }
    either++;
  }
  // Positions stored in neither vector each differ by a0 - b0 and are added in one step. With
  // dimension 5, defaults 0 and 0.5, A = {1: 2} and B = {1: 1, 3: 4}, the sum is 1 + 16 + 3 * 0.25
  // = 17.75, and the distance is about 4.21.
  const int neither = A.dimension() - either;
  if (neither > 0) s += (a0 - b0) * (a0 - b0) * neither;
  return std::sqrt(s);
}

int symmetric(S_CMWD* w, const S_VAPTAY* a, bool fast) {
  const int n = a->size;
  S_VAMT* m = matrix(w, n, n);
  if (!m) return 0;
  // In the fast form each item's count vector is built once up front; the pair loop then only
  // merges vectors. Otherwise counts stays empty and must not be indexed.
  std::vector<SparseVector<int, double>> counts;
  if (fast)
    for (int i = 0; i < n; i++) counts.push_back(item(a, i).pairCountRangeNormalized(0, 3));
  rdots("Calculating distance matrix", n * (n + 1) / 2);
  for (int i = 0; i < n; i++) {
    // The diagonal is set to 0 without measuring, and each pair below it is measured once and
    // mirrored.
    m->mt[i][i] = 0;
    for (int j = 0; j < i; j++) {
      const double d = fast ? sparseDistance(counts[i], counts[j]) : VekSequence::distance(item(a, i), item(a, j));
      m->mt[i][j] = m->mt[j][i] = static_cast<float>(d);
    }
    // Progress counts finished pairs, so it grows with the row length: for 4 items the total is 10
    // and the rows report 0, 1, 3 and 6.
    if (rdots(".", i * (i + 1) / 2)) return 0;
  }
  rdots("\n", -1);
  return 1;
}

int alignmentMembers(S_CMWD* w, const S_VAAL* al, const S_VASE* s, bool string) {
  S_VADBAY* r = reals(w, al->nseq);
  if (!r) return 0;
  const int ls = lengthOf(s);
  int longest = 0;
  // The longest member sizes one work table that str_norm_dist reuses for all members. Both exits
  // after the allocation have to free it.
  for (int k = 0; k < al->nseq; k++) longest = lengthOf(al->se[k]) > longest ? lengthOf(al->se[k]) : longest;
  int** work = string ? allocMtmp(ls + 1, longest + 1) : nullptr;
  for (int k = 0; k < al->nseq; k++) {
    const S_VASE* m = al->se[k];
    if (string) {
      r->pt[k] = !ls || !lengthOf(m) ? 1 : str_norm_dist(letters(s), letters(m), work, ls, lengthOf(m), 2);
      continue;
    }
    float score = 0;
    int count = 0;
    if (!WL_di(letters(s), letters(m), &score, &count)) {
      freeMtmp(work);
      return 0;
    }
    // The word score is scaled by the shorter length before the correction: a score of 30 over 40
    // letters gives dayhoff_di(0.25). If either side is empty there is nothing to divide by, and
    // the distance is that of a complete mismatch.
    const int shorter = lengthOf(m) < ls ? lengthOf(m) : ls;
    r->pt[k] = shorter > 0 ? dayhoff_di(1 - score / shorter) : dayhoff_di(1);
  }
  freeMtmp(work);
  return 1;
}

int chemicals(S_CMWD* w, S_VAPTAY* a, S_VAPTAY* b, bool pharmacophore) {
  // clear_fp is applied to both arrays before the first chemical_dist call.
  clear_fp(a);
  if (b) clear_fp(b);
  const int kind = pharmacophore ? 1 : 0;
  auto at = [](S_VAPTAY* p, int i) { return p->pt ? static_cast<ChemicalData*>(p->pt[i]) : nullptr; };
  S_VAMT* m = matrix(w, a->size, b ? b->size : a->size);
  if (!m) return 0;
  for (int i = 0; i < a->size; i++) {
    // One array alone gives a symmetric matrix with a zero diagonal, so only the lower half is
    // computed. With two arrays every cell is computed, because row and column i are unrelated
    // chemicals.
    if (!b) {
      m->mt[i][i] = 0;
      for (int j = 0; j < i; j++)
        m->mt[i][j] = m->mt[j][i] = static_cast<float>(chemical_dist(at(a, i), at(a, j), kind));
      continue;
    }
    for (int j = 0; j < b->size; j++) m->mt[i][j] = static_cast<float>(chemical_dist(at(a, i), at(b, j), kind));
  }
  return 1;
}

int copySquare(S_CMWD* w, int n, float** from) {
  S_VAMT* m = matrix(w, n, n);
  if (!m) return 0;
  // The source is a table of row pointers, so it is copied row by row. Each row must hold at least
  // n floats, and the result stays independent of the alignment's own matrix.
  for (int i = 0; i < n; i++) std::memcpy(m->mt[i], from[i], sizeof(float) * n);
  return 1;
}

int alignmentMatrix(S_CMWD* w, const S_VAAL* al) {
  if (settingOn("l_bug"))
    wrou(" Distance matrix> %s\n", al->m1 ? "dimt" : al->m2 ? "dimt0" : "both dimt and dimt0 are null");
  // m1 takes precedence over m2 when the alignment has both. With neither, the form fails without
  // a message unless l_bug is on.
  if (al->m1) return copySquare(w, al->nseq, al->m1);
  if (al->m2) return copySquare(w, al->nseq, al->m2);
  return 0;
}

int pairwiseMatrix(S_CMWD* w, S_VAAL* al, bool exact) {
  // The exact form runs pairdimt even if m2 exists, since its option bits ask for a different
  // calculation. The plain form reuses an existing m2 and computes one only when it is absent.
  if (exact) pairdimt(al, fncmo_(cm_exact) | fncmo_(cm_evolution));
  else if (!al->m2 && !pairdimt(al, 0)) return 0;
  if (!al->m2) return 0;
  return copySquare(w, al->nseq, al->m2);
}

// The residue letter of member k at column c, 0 at a gap.
char residueAt(const S_VAAL* al, int k, int c) {
  const S_VASE* s = al->se ? al->se[k] : nullptr;
  // al->al[k][c] is the index of the residue within member k, negative at a gap. An index beyond
  // the sequence is treated as a gap too.
  const int p = al->al && al->al[k] ? al->al[k][c] : -1;
  return s && s->se && p >= 0 && p < s->length ? s->se[p] : 0;
}

int letterIndex(char c) {
  // Characters that are not capital letters, such as lowercase ones, go to slot 23, the slot of X.
  // The keyword count in columnSimilarity does not accept that slot as an identity.
  const int i = c - 'A';
  return i >= 0 && i <= 26 ? i : 23;
}

int columnSimilarity(S_CMWD* w, const S_VAAL* al, const S_VAIIAY* columns, bool keyword) {
  const S_CMMT* cm = nullptr;
  // The keyword form counts identities and needs no comparison matrix. Otherwise the first loaded
  // matrix is used, and one is read if none is loaded; if that fails too, cm stays null and
  // residue pairs add nothing.
  if (!keyword) {
    if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
    cm = sh->ncmmt > 0 ? sh->cmmt[0] : nullptr;
  }
  // Column numbers are 1-based and are checked before the result is made, because the loops below
  // index the alignment with them unchecked.
  for (int k = 0; k < columns->size; k++)
    if (columns->pt[k] < 1 || columns->pt[k] > al->length)
      return wrer("alignment position %d out of range 1:%d", columns->pt[k], al->length);
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  // The gap penalty is the first element of gapFunction, or 0 when the variable is missing, empty
  // or not a real array.
  const double open = g && type == WD_RARRAY && g->size > 0 ? g->pt[0] : 0;
  const int n = al->nseq;
  S_VAMT* m = matrix(w, n, n);
  if (!m) return 0;
  for (int i = 0; i < n; i++)
    for (int j = i; j < n; j++) {
      double s = 0;
      for (int k = 0; k < columns->size; k++) {
        const int c = columns->pt[k] - 1;
        const char x = residueAt(al, i, c), y = residueAt(al, j, c);
        // Each pair score is divided by the root of the two self scores: a score of 3 with self
        // scores 4 and 9 adds 3 / 6 = 0.5, and an identity with a positive self score adds 1. A
        // column where both members have gaps adds nothing.
        if (x && y) {
          const int a = letterIndex(x), b = letterIndex(y);
          if (keyword) s += a == b && a != 23 ? 1 : 0;
          else if (cm) s += cm->m[a][b] / std::sqrt(std::fabs(cm->m[a][a] * cm->m[b][b]));
        } else if ((x || y) && !keyword) {
          s -= open;
        }
      }
      m->mt[i][j] = m->mt[j][i] = static_cast<float>(s);
    }
  return 1;
}

bool residuesEverywhere(const S_VAAL* al, const std::vector<int>& members, int c) {
  for (int k : members)
    if (al->al[k][c] < 0) return false;
  return true;
}

int pairedColumns(const S_VAAL* al, int a, int b) {
  int n = 0;
  for (int c = 0; c < al->length; c++) n += al->al[a][c] >= 0 && al->al[b][c] >= 0;
  return n;
}

int twoAlignments(S_CMWD* w, const S_VAAL* A, const S_VAAL* B, bool exact) {
  // Sequences are common when both alignments point at the same object; equal names or letters are
  // not enough. inA and inB run in parallel: entry k of each is the member index of the same
  // sequence.
  std::vector<int> inA, inB;
  for (int i = 0; i < A->nseq; i++)
    for (int j = 0; j < B->nseq; j++)
      if (A->se[i] && A->se[i] == B->se[j]) {
        inA.push_back(i);
        inB.push_back(j);
        break;
      }
  const int common = static_cast<int>(inA.size());
  if (common < 2 || !A->al || !B->al)
    return wrer("[1467] Distance(ali ali): less than 2 common sequences in alignments %s and %s", A->name, B->name);
  if (exact && common != 2) return wrer("[1468] Distance(A,A,exact) requires pairwise alignments");
  int nc = 0, nm = 0, from = 0;
  for (int c = 0; c < A->length; c++) {
    if (!residuesEverywhere(A, inA, c)) continue;
    // The first common sequence is the guide: p is its residue in column c of A, and d becomes the
    // column of B holding that same residue. Residue indices rise along the columns, so the next
    // search can resume at from.
    const int p = A->al[inA[0]][c];
    int d = from;
    while (d < B->length && B->al[inB[0]][d] != p) d++;
    if (d >= B->length) continue;
    from = d;
    if (!residuesEverywhere(B, inB, d)) continue;
    nc++;
    bool same = true;
    // A column matches only if all the other common sequences also have the same residues in both
    // alignments. One shifted member leaves it counted in nc but not in nm.
    for (int k = 1; k < common; k++) same = same && B->al[inB[k]][d] == A->al[inA[k]][c];
    nm += same;
  }
  int ni = 0, nz = 0;
  if (exact) {
    ni = pairedColumns(A, inA[0], inA[1]);
    nz = pairedColumns(B, inB[0], inB[1]);
    // The exact form divides by the larger count of paired columns, so pairs present in only one
    // alignment count against the match. With nm = 6, ni = 10 and nz = 12, the distance is 1 - 6 /
    // 12 = 0.5.
    nc = ni > nz ? ni : nz;
  }
  if (settingOn("l_bug"))
    wrou(" debug> %d common sequences, le=%d,%d, nc=%d... nm=%d ni=%d nz=%d\n", common, A->length, B->length, nc,
         nm, ni, nz);
  // With no comparable column the distance is 1, which also avoids dividing by zero.
  return real(w, nc ? 1 - static_cast<double>(nm) / nc : 1);
}

}  // namespace fdistanceseq

int fdistanceseq::sequenceForms(S_CMWD* w) {
  S_VASE *a = nullptr, *b = nullptr;
  S_CMWD* c = nullptr;
  int cap = 5;
  // The first signature that fits decides. The letter before the bracket is the result: d a real,
  // D a real array, M a matrix. Inside, C takes a sequence, E an array of sequences, A an
  // alignment, X chemicals and c a keyword.
  if (gefuar(0, "d(CC)", &a, &b)) return pairwise(w, a, b, nullptr);
  if (gefuar(0, "d(CCc)", &a, &b, &c)) {
    if (c->code == cm_string) return normalisedEdit(w, a, b);
    if (c->code == cm_nucleotide) return real(w, nucleotide(a, b, cap));
    // Any other keyword is passed on to pairdimt as an option bit.
    return pairwise(w, a, b, c);
  }
  S_VAPTAY *p = nullptr, *q = nullptr;
  if (gefuar(0, "M(EE)", &p, &q)) return arrays(w, p, q);
  if (gefuar(0, "D(EC)", &p, &a)) return againstOne(w, p, a);
  if (gefuar(0, "M(E)", &p)) return symmetric(w, p, false);
  if (gefuar(0, "M(Ec)", &p, &c)) return c->code == cm_fast ? symmetric(w, p, true) : distanceWrongArguments();
  S_VAAL *al = nullptr, *bl = nullptr;
  if (gefuar(0, "D(AC)", &al, &a)) return alignmentMembers(w, al, a, false);
  if (gefuar(0, "D(ACc)", &al, &a, &c))
    return c->code == cm_string ? alignmentMembers(w, al, a, true) : distanceWrongArguments();
  if (gefuar(0, "M(X)", &p) || gefuar(0, "M(X{pharmacophore})", &p, &c)) return chemicals(w, p, nullptr, c != nullptr);
  if (gefuar(0, "M(XX)", &p, &q) || gefuar(0, "M(XX{pharmacophore})", &p, &q, &c))
    return chemicals(w, p, q, c != nullptr);
  if (gefuar(0, "d(CCci)", &a, &b, &c, &cap))
    return c->code == cm_nucleotide ? real(w, nucleotide(a, b, cap)) : distanceWrongArguments();
  if (gefuar(0, "M(A)", &al)) return alignmentMatrix(w, al);
  int option = 0;
  if (gefuar(0, "M(Ai)", &al, &option)) {
    if (option != 0 && option != 1)
      return wrer("[1463] Distance(ali_ 0) returns pairwise distances; only options 0 or 1 are recognized");
    return pairwiseMatrix(w, al, false);
  }
  if (gefuar(0, "M(Ac)", &al, &c)) return pairwiseMatrix(w, al, c->code == cm_exact);
  S_VAIIAY* columns = nullptr;
  if (gefuar(0, "M(AI)", &al, &columns)) return columnSimilarity(w, al, columns, false);
  if (gefuar(0, "M(AIc)", &al, &columns, &c)) return columnSimilarity(w, al, columns, true);
  if (gefuar(0, "d(AA)", &al, &bl)) return twoAlignments(w, al, bl, false);
  if (gefuar(0, "d(AAc)", &al, &bl, &c))
    return c->code == cm_exact ? twoAlignments(w, al, bl, true) : distanceWrongArguments();
  // No message is given here, so the caller can still try its other forms.
  return -1;
}
