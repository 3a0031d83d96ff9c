// Generalized-profile alignment: the combined begin and end scores
// (pfcomb), the best-score pass (xali1_) and the search for disjoint
// alignments above a cut-off (xalip_ with its row steps initr_, nextr_,
// nstep_ and the checkpoint helper ifirst_). One row per residue over the
// insert positions 0 .. L; the rows live in process-wide vectors that only
// grow, so no row allocates.
#include "engine/sequence/analysis/pfalign.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/sequence/analysis/pfprofile.h"
#include "engine/shell/interp/messages.h"

namespace pfalign {

using pf::kImpossible;

// Entries of the combined table, 0-based.
enum { C_B1M, C_B1I, C_B1D, C_B0M, C_B0I, C_B0D, C_ME1, C_IE1, C_DE1, C_ME0, C_IE0, C_DE0 };

// A state of the disjoint search: score and the path's first residue,
// the residue that entered the protected region and the last one aligned
// inside it (0 while unset).
struct Cell {
  int32_t s;
  int b, p, q;
};

// The entries of one position in S_PFROWS::step.
enum { R_IM, R_II, R_ID, R_DM, R_DI, R_DD, R_MM, R_MI, R_MD, R_D, R_B1M, R_B1I, R_B1D, R_ME1, R_IE1, R_DE1 };

// Rows of the score-only pass: M, I, D per insert position.
std::vector<int32_t> sm, si, sd;
// The second M and I rows of the laid-out pass, which writes a new row
// beside the old.
std::vector<int32_t> sm2, si2;

// Rows of the disjoint search: old and new, M, I, D.
std::vector<Cell> om, oi, od, nm, ni, nd;
std::vector<char> marks;

inline int32_t mx(int32_t a, int32_t b) { return a > b ? a : b; }

// Scores of the current search.
struct Search {
  const S_PFPROF* prf;
  const int32_t* comb;
  const int* seq;
  int n, L, n1, n2;
  S_PFALI best;
  int have;         // a best alignment is set
  const S_PFROWS* rows;  // the profile's rows laid out, or null
};

void grow(int L, int n) {
  size_t w = static_cast<size_t>(L) + 1;
  if (om.size() < w) {
    om.resize(w), oi.resize(w), od.resize(w), nm.resize(w), ni.resize(w), nd.resize(w);
  }
  if (marks.size() < static_cast<size_t>(n) + 2) marks.resize(static_cast<size_t>(n) + 2);
}

// The best of the four candidates and its triple; on equal values the
// earlier candidate (begin, from D, from M, from I) wins.
inline void nstep_(Cell* out, int32_t begin, const Cell& bt, int32_t fromD, const Cell& dt, int32_t fromM,
                   const Cell& mt, int32_t fromI, const Cell& it) {
  int32_t v = begin;
  const Cell* t = &bt;
  if (fromD > v) v = fromD, t = &dt;
  if (fromM > v) v = fromM, t = &mt;
  if (fromI > v) v = fromI, t = &it;
  out->s = v;
  out->b = t->b, out->p = t->p, out->q = t->q;
}

// Start row s into the new row (then swapped to old by the caller).
void initr_(Search& z, int s) {
  const int32_t* c = z.comb;
  const int eM = s == 0 ? C_B0M : C_B1M, eI = s == 0 ? C_B0I : C_B1I, eD = s == 0 ? C_B0D : C_B1D;
  nm[0].s = c[eM], ni[0].s = c[eI], nd[0].s = c[eD];
  for (int k = 1; k <= z.L; k++) {
    const int32_t* ins = z.prf->insertAt(k);
    const int32_t* e = c + static_cast<size_t>(k) * pf::kCombined;
    int32_t d = nd[k - 1].s + z.prf->matchAt(k)[pf::D];
    nm[k].s = mx(e[eM], d + ins[pf::DM]);
    ni[k].s = mx(e[eI], d + ins[pf::DI]);
    nd[k].s = mx(e[eD], d + ins[pf::DD]);
  }
  for (int k = 0; k <= z.L; k++) {
    int p = k >= z.n1 ? s + 1 : 0;
    nm[k].b = ni[k].b = nd[k].b = s + 1;
    nm[k].p = ni[k].p = nd[k].p = p;
    nm[k].q = ni[k].q = nd[k].q = 0;
  }
  nm[z.n1 - 1].p = nd[z.n1 - 1].p = s + 1;
  // A path standing in M(N2 - 1) matches residue s + 1 at N2 next, the
  // last residue of its region, as nextr_ records for later rows.
  nm[z.n2 - 1].q = s + 1;
  nd[z.n2 - 1].q = s;
}

// Takes an exit at position k when it beats the best alignment so far.
inline void endAt(Search& z, int r, int32_t v, const Cell& t) {
  if (z.have && v <= z.best.score) return;
  if (!z.have && v <= kImpossible) return;
  z.have = 1;
  z.best = {v, t.b, t.p ? t.p : t.b, t.q ? t.q : r, r};
}

// nextr_ for a row before the last, read from the laid-out rows: the same
// sums, maxima and triples.
void nextrLaidOut(Search& z, int r) {
  const int L = z.L, n1 = z.n1, n2 = z.n2, next = r + 1;
  const int c = z.seq[r];
  if (marks[r]) {
    for (int k = n1 - 1; k <= n2 - 1; k++) om[k].s = kImpossible;
    for (int k = n1; k <= n2 - 1; k++) oi[k].s = kImpossible;
  }
  const size_t w = static_cast<size_t>(L) + 1;
  const int32_t* ic = z.rows->code.data() + static_cast<size_t>(c) * 2 * w;
  const int32_t* mc = ic + w;
  const int32_t* s = z.rows->step.data();
  int32_t i = oi[0].s + ic[0];
  Cell fromI = {0, oi[0].b, 0, 0};
  Cell begin = {0, next, 0, 0};
  nstep_(&nm[0], s[R_B1M], begin, kImpossible, begin, kImpossible, begin, i + s[R_IM], fromI);
  nstep_(&ni[0], s[R_B1I], begin, kImpossible, begin, kImpossible, begin, i + s[R_II], fromI);
  nstep_(&nd[0], s[R_B1D], begin, kImpossible, begin, kImpossible, begin, i + s[R_ID], fromI);
  endAt(z, r, i + s[R_IE1], oi[0]);
  if (n1 - 1 == 0) nd[0].p = next;
  for (int k = 1; k <= L; k++) {
    s += pf::kRowStep;
    i = oi[k].s + ic[k];
    int32_t d = nd[k - 1].s + s[R_D];
    int32_t m = om[k - 1].s + mc[k];
    begin.p = k >= n1 ? next : 0;
    nstep_(&nm[k], s[R_B1M], begin, d + s[R_DM], nd[k - 1], m + s[R_MM], om[k - 1], i + s[R_IM], oi[k]);
    nstep_(&ni[k], s[R_B1I], begin, d + s[R_DI], nd[k - 1], m + s[R_MI], om[k - 1], i + s[R_II], oi[k]);
    nstep_(&nd[k], s[R_B1D], begin, d + s[R_DD], nd[k - 1], m + s[R_MD], om[k - 1], i + s[R_ID], oi[k]);
    if (k == n1 - 1) nd[k].p = next;
    int32_t vd = d + s[R_DE1], vm = m + s[R_ME1], vi = i + s[R_IE1];
    if (vd >= vm && vd >= vi) endAt(z, r, vd, nd[k - 1]);
    else if (vm >= vi) endAt(z, r, vm, om[k - 1]);
    else endAt(z, r, vi, oi[k]);
  }
  nm[n1 - 1].p = next;
  nm[n2 - 1].q = next;
  nd[n2 - 1].q = r;
}

// Row r (residue r) from the old row into the new one.
void nextr_(Search& z, int r) {
  if (z.rows && r != z.n) {
    nextrLaidOut(z, r);
    return;
  }
  const int L = z.L, n1 = z.n1, n2 = z.n2, next = r + 1;
  const int c = z.seq[r];
  const bool last = r == z.n;
  const int xM = last ? C_ME0 : C_ME1, xI = last ? C_IE0 : C_IE1, xD = last ? C_DE0 : C_DE1;
  if (marks[r]) {
    for (int k = n1 - 1; k <= n2 - 1; k++) om[k].s = kImpossible;
    for (int k = n1; k <= n2 - 1; k++) oi[k].s = kImpossible;
  }
  const int32_t* e = z.comb;
  const int32_t* ins = z.prf->insertAt(0);
  int32_t i = oi[0].s + ins[c];
  Cell fromI = {0, oi[0].b, 0, 0};
  Cell begin = {0, next, 0, 0};
  nstep_(&nm[0], e[C_B1M], begin, kImpossible, begin, kImpossible, begin, i + ins[pf::IM], fromI);
  nstep_(&ni[0], e[C_B1I], begin, kImpossible, begin, kImpossible, begin, i + ins[pf::II], fromI);
  nstep_(&nd[0], e[C_B1D], begin, kImpossible, begin, kImpossible, begin, i + ins[pf::ID], fromI);
  endAt(z, r, i + e[xI], oi[0]);
  if (n1 - 1 == 0) nd[0].p = next;
  for (int k = 1; k <= L; k++) {
    ins = z.prf->insertAt(k);
    const int32_t* mat = z.prf->matchAt(k);
    e = z.comb + static_cast<size_t>(k) * pf::kCombined;
    i = oi[k].s + ins[c];
    int32_t d = nd[k - 1].s + mat[pf::D];
    int32_t m = om[k - 1].s + mat[c];
    begin.p = k >= n1 ? next : 0;
    nstep_(&nm[k], e[C_B1M], begin, d + ins[pf::DM], nd[k - 1], m + ins[pf::MM], om[k - 1], i + ins[pf::IM], oi[k]);
    nstep_(&ni[k], e[C_B1I], begin, d + ins[pf::DI], nd[k - 1], m + ins[pf::MI], om[k - 1], i + ins[pf::II], oi[k]);
    nstep_(&nd[k], e[C_B1D], begin, d + ins[pf::DD], nd[k - 1], m + ins[pf::MD], om[k - 1], i + ins[pf::ID], oi[k]);
    if (k == n1 - 1) nd[k].p = next;
    // Exits: on equal values delete, then match, then insert.
    int32_t vd = d + e[xD], vm = m + e[xM], vi = i + e[xI];
    if (vd >= vm && vd >= vi) endAt(z, r, vd, nd[k - 1]);
    else if (vm >= vi) endAt(z, r, vm, om[k - 1]);
    else endAt(z, r, vi, oi[k]);
  }
  nm[n1 - 1].p = next;
  nm[n2 - 1].q = next;
  nd[n2 - 1].q = r;
}

// Smallest first residue of all states of the current row.
int ifirst_(const Search& z) {
  int f = om[0].b;
  for (int k = 0; k <= z.L; k++) f = std::min({f, om[k].b, oi[k].b, od[k].b});
  return f;
}

// Smallest of r and the p of every state of the current row at positions
// from .. L.
int entered(const Search& z, int r, int from) {
  int f = r;
  for (int k = from; k <= z.L; k++) f = std::min({f, om[k].p, oi[k].p, od[k].p});
  return f;
}

void swapRows() {
  std::swap(om, nm);
  std::swap(oi, ni);
  std::swap(od, nd);
}

// One row of the score recurrence for the residue code c, in place over
// M, I and D (M and I of position k are read as the old row's before being
// written, M(k - 1) is kept aside); the best end so far, raised by this
// row's exits. The last
// residue's row (LAST) ends with the exits past the sequence and needs only
// its delete states.
template <bool LAST>
int32_t scoreRow(const S_PFPROF* prf, const int32_t* comb, int c, int32_t* M, int32_t* I, int32_t* D, int32_t best) {
  const int CME = LAST ? C_ME0 : C_ME1, CIE = LAST ? C_IE0 : C_IE1, CDE = LAST ? C_DE0 : C_DE1;
  const int32_t* ins = prf->insertAt(0);
  int32_t i = I[0] + ins[c];
  int32_t oldM = M[0];
  best = mx(best, i + comb[CIE]);
  if (!LAST) {
    M[0] = mx(comb[C_B1M], i + ins[pf::IM]);
    I[0] = mx(comb[C_B1I], i + ins[pf::II]);
  }
  D[0] = mx(comb[C_B1D], i + ins[pf::ID]);
  for (int k = 1; k <= prf->length; k++) {
    ins = prf->insertAt(k);
    const int32_t* mat = prf->matchAt(k);
    const int32_t* e = comb + static_cast<size_t>(k) * pf::kCombined;
    i = I[k] + ins[c];
    int32_t d = D[k - 1] + mat[pf::D];
    int32_t m = oldM + mat[c];
    oldM = M[k];
    best = mx(best, mx(m + e[CME], mx(i + e[CIE], d + e[CDE])));
    if (!LAST) {
      M[k] = mx(mx(e[C_B1M], i + ins[pf::IM]), mx(d + ins[pf::DM], m + ins[pf::MM]));
      I[k] = mx(mx(e[C_B1I], i + ins[pf::II]), mx(d + ins[pf::DI], m + ins[pf::MI]));
    }
    D[k] = mx(mx(e[C_B1D], i + ins[pf::ID]), mx(d + ins[pf::DD], m + ins[pf::MD]));
  }
  return best;
}

// scoreRow<false> over the rows of pfrows: the same sums and maxima, in
// three passes over the positions. The delete states, the only ones a row
// carries along its positions, take first the three of their four
// candidates that the old row gives, then the step from the delete before;
// match and insert states and the row's exits then need only the old row
// and the new delete states. The old M and I rows are read from Mo, Io,
// the new ones written to Mn, In.
int32_t scoreRowLaidOut(const S_PFROWS& rows, int c, const int32_t* __restrict Mo, const int32_t* __restrict Io,
                        int32_t* __restrict Mn, int32_t* __restrict In, int32_t* __restrict D, int32_t best) {
  const int L = rows.length;
  const size_t w = static_cast<size_t>(L) + 1;
  const int32_t* __restrict ic = rows.code.data() + static_cast<size_t>(c) * 2 * w;
  const int32_t* __restrict mc = ic + w;
  auto lane = [&](int entry) -> const int32_t* { return rows.lanes.data() + static_cast<size_t>(entry) * w; };
  const int32_t* __restrict lIM = lane(R_IM);
  const int32_t* __restrict lII = lane(R_II);
  const int32_t* __restrict lID = lane(R_ID);
  const int32_t* __restrict lDM = lane(R_DM);
  const int32_t* __restrict lDI = lane(R_DI);
  const int32_t* __restrict lMM = lane(R_MM);
  const int32_t* __restrict lMI = lane(R_MI);
  const int32_t* __restrict lMD = lane(R_MD);
  const int32_t* __restrict lD = lane(R_D);
  const int32_t* __restrict lB1M = lane(R_B1M);
  const int32_t* __restrict lB1I = lane(R_B1I);
  const int32_t* __restrict lB1D = lane(R_B1D);
  const int32_t* __restrict lME1 = lane(R_ME1);
  const int32_t* __restrict lIE1 = lane(R_IE1);
  const int32_t* __restrict lDE1 = lane(R_DE1);
  const int32_t* __restrict lDDD = lane(pf::kRowStep);
  const int32_t i0 = Io[0] + ic[0];
  best = mx(best, i0 + lIE1[0]);
  Mn[0] = mx(lB1M[0], i0 + lIM[0]);
  In[0] = mx(lB1I[0], i0 + lII[0]);
  D[0] = mx(lB1D[0], i0 + lID[0]);
  for (int k = 1; k <= L; k++) {
    const int32_t i = Io[k] + ic[k];
    const int32_t m = Mo[k - 1] + mc[k];
    D[k] = mx(mx(lB1D[k], i + lID[k]), m + lMD[k]);
  }
  for (int k = 1; k <= L; k++) D[k] = mx(D[k], D[k - 1] + lDDD[k]);
  int32_t rowBest = best;
  for (int k = 1; k <= L; k++) {
    const int32_t i = Io[k] + ic[k];
    const int32_t m = Mo[k - 1] + mc[k];
    const int32_t d = D[k - 1] + lD[k];
    rowBest = mx(rowBest, mx(m + lME1[k], mx(i + lIE1[k], d + lDE1[k])));
    Mn[k] = mx(mx(lB1M[k], i + lIM[k]), mx(d + lDM[k], m + lMM[k]));
    In[k] = mx(mx(lB1I[k], i + lII[k]), mx(d + lDI[k], m + lMI[k]));
  }
  return rowBest;
}

// The first row of the best-score pass into M, I, D.
void firstRow(const S_PFPROF* prf, const int32_t* comb, int32_t* M, int32_t* I, int32_t* D) {
  M[0] = comb[C_B0M], I[0] = comb[C_B0I], D[0] = comb[C_B0D];
  for (int k = 1; k <= prf->length; k++) {
    const int32_t* ins = prf->insertAt(k);
    const int32_t* e = comb + static_cast<size_t>(k) * pf::kCombined;
    int32_t d = D[k - 1] + prf->matchAt(k)[pf::D];
    M[k] = mx(e[C_B0M], d + ins[pf::DM]);
    I[k] = mx(e[C_B0I], d + ins[pf::DI]);
    D[k] = mx(e[C_B0D], d + ins[pf::DD]);
  }
}

}  // namespace pfalign

void pfrows(const S_PFPROF* prf, const int32_t* comb, S_PFROWS* rows) {
  using namespace pfalign;
  const int L = prf->length;
  const size_t w = static_cast<size_t>(L) + 1;
  rows->length = L;
  rows->step.assign(w * pf::kRowStep, 0);
  rows->code.assign(static_cast<size_t>(pf::kMaxAlphabet + 1) * 2 * w, 0);
  rows->lanes.assign(static_cast<size_t>(pf::kRowStep + 1) * w, 0);
  for (int k = 0; k <= L; k++) {
    const int32_t* ins = prf->insertAt(k);
    const int32_t* e = comb + static_cast<size_t>(k) * pf::kCombined;
    int32_t* s = rows->step.data() + static_cast<size_t>(k) * pf::kRowStep;
    s[R_IM] = ins[pf::IM], s[R_II] = ins[pf::II], s[R_ID] = ins[pf::ID];
    s[R_DM] = ins[pf::DM], s[R_DI] = ins[pf::DI], s[R_DD] = ins[pf::DD];
    s[R_MM] = ins[pf::MM], s[R_MI] = ins[pf::MI], s[R_MD] = ins[pf::MD];
    s[R_D] = k > 0 ? prf->matchAt(k)[pf::D] : 0;
    s[R_B1M] = e[C_B1M], s[R_B1I] = e[C_B1I], s[R_B1D] = e[C_B1D];
    s[R_ME1] = e[C_ME1], s[R_IE1] = e[C_IE1], s[R_DE1] = e[C_DE1];
    for (int j = 0; j < pf::kRowStep; j++) rows->lanes[static_cast<size_t>(j) * w + static_cast<size_t>(k)] = s[j];
    rows->lanes[static_cast<size_t>(pf::kRowStep) * w + static_cast<size_t>(k)] = s[R_D] + s[R_DD];
    for (int c = 0; c <= pf::kMaxAlphabet; c++) {
      int32_t* ic = rows->code.data() + static_cast<size_t>(c) * 2 * w;
      ic[k] = ins[c];
      ic[w + static_cast<size_t>(k)] = k > 0 ? prf->matchAt(k)[c] : 0;
    }
  }
}

int xali1_(const S_PFPROF* prf, const int32_t* comb, const S_PFROWS& rows, const int* seq, int n, int cutoff,
           int unique) {
  using namespace pfalign;
  const size_t w = static_cast<size_t>(prf->length) + 1;
  if (sm.size() < w) sm.resize(w), si.resize(w), sd.resize(w);
  if (sm2.size() < w) sm2.resize(w), si2.resize(w);
  int32_t* M = sm.data();
  int32_t* I = si.data();
  int32_t* D = sd.data();
  int32_t* M2 = sm2.data();
  int32_t* I2 = si2.data();
  firstRow(prf, comb, M, I, D);
  int32_t best = kImpossible;
  for (int r = 1; r < n; r++) {
    best = scoreRowLaidOut(rows, seq[r], M, I, M2, I2, D, best);
    std::swap(M, M2);
    std::swap(I, I2);
    if (!unique && best >= cutoff) return best;
  }
  return scoreRow<true>(prf, comb, seq[n], M, I, D, best);
}

void pfcomb(const S_PFPROF* prf, int32_t* comb) {
  for (int k = 0; k <= prf->length; k++) {
    const int32_t* s = prf->insertAt(k);
    int32_t* e = comb + static_cast<size_t>(k) * pf::kCombined;
    const int32_t sums[pf::kCombined] = {
        s[pf::B1] + s[pf::BM], s[pf::B1] + s[pf::BI], s[pf::B1] + s[pf::BD], s[pf::B0] + s[pf::BM],
        s[pf::B0] + s[pf::BI], s[pf::B0] + s[pf::BD], s[pf::ME] + s[pf::E1], s[pf::IE] + s[pf::E1],
        s[pf::DE] + s[pf::E1], s[pf::ME] + s[pf::E0], s[pf::IE] + s[pf::E0], s[pf::DE] + s[pf::E0]};
    for (int j = 0; j < pf::kCombined; j++) e[j] = sums[j] < pf::kCombinedFloor ? pf::kCombinedFloor : sums[j];
  }
}

int xali1_(const S_PFPROF* prf, const int32_t* comb, const int* seq, int n, int cutoff, int unique) {
  using namespace pfalign;
  const int L = prf->length;
  const size_t w = static_cast<size_t>(L) + 1;
  if (sm.size() < w) sm.resize(w), si.resize(w), sd.resize(w);
  int32_t* M = sm.data();
  int32_t* I = si.data();
  int32_t* D = sd.data();
  M[0] = comb[C_B0M], I[0] = comb[C_B0I], D[0] = comb[C_B0D];
  for (int k = 1; k <= L; k++) {
    const int32_t* ins = prf->insertAt(k);
    const int32_t* e = comb + static_cast<size_t>(k) * pf::kCombined;
    int32_t d = D[k - 1] + prf->matchAt(k)[pf::D];
    M[k] = mx(e[C_B0M], d + ins[pf::DM]);
    I[k] = mx(e[C_B0I], d + ins[pf::DI]);
    D[k] = mx(e[C_B0D], d + ins[pf::DD]);
  }
  int32_t best = kImpossible;
  for (int r = 1; r < n; r++) {
    best = scoreRow<false>(prf, comb, seq[r], M, I, D, best);
    if (!unique && best >= cutoff) return best;
  }
  // The last residue: only the delete row and the end exits.
  return scoreRow<true>(prf, comb, seq[n], M, I, D, best);
}

void xalip_(const S_PFPROF* prf, const int32_t* comb, const int* seq, int n, int cutoff, S_PFALI* ali, int* nali,
            int* irc) {
  xalip_(prf, comb, nullptr, seq, n, cutoff, ali, nali, irc);
}

void xalip_(const S_PFPROF* prf, const int32_t* comb, const S_PFROWS* rows, const int* seq, int n, int cutoff,
            S_PFALI* ali, int* nali, int* irc) {
  using namespace pfalign;
  Search z{prf, comb, seq, n, prf->length, prf->n1, prf->n2, {}, 0, rows};
  *nali = 0;
  *irc = 0;
  grow(z.L, n);
  std::fill(marks.begin(), marks.begin() + n + 2, 0);
  const int h = std::max(1, z.L / 2);
  int start = 0, restart = 0;
  for (;;) {
    initr_(z, start);
    swapRows();
    int lastCheck = start, earliest = start + 1, nextCheck = start + h;
    z.have = 0;
    int final = 0;
    for (int r = start + 1; r <= n && !final; r++) {
      nextr_(z, r);
      swapRows();
      if (!z.have || z.best.score < cutoff) {
        if (r == nextCheck) {
          if (entered(z, r, z.n1 + 1) >= lastCheck) {
            restart = earliest - 1;
            earliest = ifirst_(z);
            lastCheck = r;
          }
          nextCheck += h;
        }
      } else if (z.best.pout < entered(z, r, z.n1) || r == n) {
        final = 1;
      }
    }
    if (!final) return;
    ali[(*nali)++] = z.best;
    if (z.best.pout < z.best.pin) {
      wrou("Error: Illegal alignment found - no list produced.\n");
      *irc = 1;
      return;
    }
    if (*nali == pf::kMaxAlignments) {
      wrou("Warning: Too many alingments found - list may be imcomplete.\n");
      *irc = -1;
      return;
    }
    for (int j = z.best.pin; j <= z.best.pout; j++) marks[j] = 1;
    start = restart;
  }
}
