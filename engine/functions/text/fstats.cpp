// Mean, Count, Integral and Histogram: means of arrays and matrix columns,
// counted ranges and runs of sorted arrays, running sums and trapezoid
// integrals, and histograms over fixed ranges, bar counts, steps, rulers
// and two dimensions. Histogram results are matrices of floats, one row
// per bin: its centre and its count or weight sum.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"

namespace fstats {

// Each f_ function tries its argument prototypes in turn with gefuar, and the first that fits
// decides which helper in fstats does the work. If none fits, the matching wrong... helper reports
// the syntax text. The helpers check sizes and steps, build a new array or matrix, fill it and
// leave it in the word w through out; a single mean goes through realOut instead. Input arrays are
// only read, and nothing is kept from one call to the next.
const char* const kMeanSyntax = "Syntax:\n Mean( <IRm> ) => <r>\n Mean( <M> ) => <R>\n Mean( <R> <R> ) => <R>\n";
const char* const kCountSyntax =
    "Syntax:\n Count( <i_n> ) => <I_1,2,3,..n> \n Count( <i_from> <i_to> [<i_step=1>] ) => <I_from,...,to> \n "
    "Count( <I|R|S_array> ) => <I_1,..,n>\n Count( <I|R|S|_sorted> unique|identity|number) => <I> # 111222233 or "
    "123123412 or 33344422\n";
const char* const kIntegralSyntax =
    "Syntax:\n Integral(<I|R_Y>) => I|R_partialSumToI\n Integral(<R_Y>,<r_Xinc>|<R_X>)=>R_integral\n";
const char* const kHistogramSyntax =
    "Syntax:\n Histogram(R r_step ) => Mnx2\n Histogram(Rn nBars [Wn]) => Mnx2\n Histogram(Rn,rmin,rmax [,step "
    "|R_ruler])->Mnx2\n Histogram(R R_ruler [R_weights] )\n Histogram(I)->Mnx2\n Histogram(R rmin rmax rstep R2 "
    "r2min r2max r2step [R_weights] [boundary]) => M\n";

// The largest bin count a histogram is made with; beyond it the call is
// refused before any matrix is asked for.
const long long kMostBins = 50000000;
// A step smaller in magnitude than this is refused as zero, so that the histogram helpers do not
// divide by it.
const double kZeroStep = 1.1754943508222875e-32;

// A null record gives 0 and leaves w untouched, so a helper can pass an allocation straight in, as
// integerValues does for its empty matrix.
int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

// A single number is held in the word itself, so code and notDetermined are reset together with
// the value and no record is made.
int realOut(S_CMWD* w, double v) {
  w->real = v;
  w->code = 0;
  w->notDetermined = 0;
  return 1;
}

// ---- Mean

int wrongMean() { return wrer("wrong arguments. %s", kMeanSyntax); }

// The sum is held in double even for integer elements, so it can pass the int range without
// overflow. An empty array gives 0 instead of a division by zero. For 1 2 6 the result is 9 / 3 =
// 3.
template <class T>
double meanOf(const T* x, int n) {
  double s = 0;
  for (int i = 0; i < n; i++) s += x[i];
  return n > 0 ? s / n : 0.;
}

// One mean per column: rows (1 2) and (3 6) give 2 and 4. A matrix without rows or columns is
// refused, which also keeps the division by the row count valid.
int columnMeans(S_CMWD* w, const S_VAMT* m) {
  if (m->rows < 1 || m->cols < 1) return wrongMean();
  S_VADBAY* r = mkbfdbay(m->cols);
  if (!r) return wrongMean();
  // The sums are added in place, so this depends on mkbfdbay handing out elements that start at
  // zero.
  for (int i = 0; i < m->rows; i++)
    for (int c = 0; c < m->cols; c++) r->pt[c] += m->mt[i][c];
  for (int c = 0; c < m->cols; c++) r->pt[c] *= 1. / m->rows;
  return out(w, r);
}

// The result has the length of a. A shorter b is refused because the loop reads b at every index
// of a; a longer b is accepted and its tail ignored, so 1 2 with 3 6 9 gives 2 4.
int pairMeans(S_CMWD* w, const S_VADBAY* a, const S_VADBAY* b) {
  if (b->size < a->size) return wrongMean();
  S_VADBAY* r = mkbfdbay1(a->size, 0, a);
  if (!r) return wrongMean();
  for (int i = 0; i < a->size; i++) r->pt[i] = (a->pt[i] + b->pt[i]) * 0.5;
  return out(w, r);
}

// ---- Count

int wrongCount() { return wrer("[4016] wrong arguments. %s", kCountSyntax); }

// Marks a missing start: the one-argument form of Count passes it, and range then begins at 1.
const long kNotGiven = 2147483647;

// The sign of the step is ignored: the direction goes from `from` to `to`.
int range(S_CMWD* w, long from, long to, long step) {
  // Count(0) gives an empty array. Without this case the start would become 1 and the range would
  // run down as 1 0.
  if (from == kNotGiven && to == 0) return out(w, mkbfiiay(0)) ? 1 : wrongCount();
  if (step == 0) return wrer("[4017] zero steps lead to nowhere\n");
  if (from == kNotGiven) from = 1;
  // The division drops a last step that would pass the end: 1 to 10 by 4 gives k = 2 and n = 3, so
  // 1 5 9. It is done in 64 bits because two ints can lie further apart than an int can hold.
  const long long k = (static_cast<long long>(to) - from) / step;
  const long long n = (k < 0 ? -k : k) + 1;
  if (n > 214748364) return wrongCount();
  S_VAIIAY* r = mkbfiiay(static_cast<int>(n));
  if (!r) return wrongCount();
  // From 5 to 1 by 2, k is -2, n is 3 and inc is -2, which gives 5 3 1; a step of -2 gives the
  // same.
  const long long inc = (from <= to ? 1 : -1) * std::llabs(step);
  for (long long i = 0; i < n; i++) r->pt[i] = static_cast<int>(from + i * inc);
  return out(w, r);
}

// For the values 5 5 7 7 7, RUN_NONE numbers the elements 1 2 3 4 5, RUN_UNIQUE gives the number
// of the run 1 1 2 2 2, RUN_IDENTITY the place within the run 1 2 1 2 3, and RUN_NUMBER the length
// of the run 2 2 3 3 3.
enum { RUN_NONE, RUN_UNIQUE, RUN_IDENTITY, RUN_NUMBER };

// A view of one array, whatever its element type; it owns nothing. One pointer must be set, and
// only one should be, because size and changes both take the first that is not null in the order
// ia, da, sa.
struct Sorted {
  const S_VAIIAY* ia = nullptr;
  const S_VADBAY* da = nullptr;
  const S_VASTAY* sa = nullptr;
  int size() const { return ia ? ia->size : da ? da->size : sa->size; }
  // Whether element i differs from element i - 1.
  bool changes(int i) const {
    // Element i - 1 is read, so i must be at least 1; runs tests i == 0 before it calls this.
    if (ia) return ia->pt[i] != ia->pt[i - 1];
    if (da) return da->pt[i] != da->pt[i - 1];
    // A null string compares as an empty one, so the two continue the same run and strcmp is never
    // given a null.
    return std::strcmp(sa->pt[i] ? sa->pt[i] : "", sa->pt[i - 1] ? sa->pt[i - 1] : "") != 0;
  }
};

// Only neighbours are compared, so equal values that lie apart open separate runs: in unique mode
// 1 2 1 gives 1 2 3. This is why the keyword forms expect sorted input.
int runs(S_CMWD* w, const Sorted& a, int mode) {
  const int n = a.size();
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return wrongCount();
  int run = 0, inRun = 0;
  for (int i = 0; i < n; i++) {
    const bool next = i == 0 || a.changes(i);
    if (next) {
      run++;
      inRun = 0;
    }
    inRun++;
    // In number mode this stores the run's number for now, since the run's length is not known
    // until it has ended.
    r->pt[i] = mode == RUN_NONE ? i + 1 : mode == RUN_IDENTITY ? inRun : run;
  }
  if (mode == RUN_NUMBER && n > 0) {
    S_VAIIAY* counts = mkbfiiay(run);
    if (!counts) return wrongCount();
    // Run numbers start at 1, hence the - 1. For run numbers 1 1 2 2 2 the tallies become 2 3, and
    // the next loop replaces each run number by its tally: 2 2 3 3 3. The tallies must start at
    // zero when mkbfiiay returns them.
    for (int i = 0; i < n; i++) counts->pt[r->pt[i] - 1]++;
    for (int i = 0; i < n; i++) r->pt[i] = counts->pt[r->pt[i] - 1];
  }
  return out(w, r);
}

// ---- Integral

int wrongIntegral() { return wrer("[1568] wrong arguments. %s", kIntegralSyntax); }

int trapezoidStep(S_CMWD* w, const S_VADBAY* y, double dx) {
  S_VADBAY* r = mkbfdbay1(y->size, 0, y);
  if (!r) return wrongIntegral();
  for (int i = 0; i + 1 < y->size; i++) r->pt[i + 1] = r->pt[i] + (y->pt[i + 1] + y->pt[i]) * (dx * 0.5);
  if (y->size > 0) r->pt[0] = 0;
  return out(w, r);
}

// Running area under y for points that need not be evenly spaced: y = 0 2 4 over x = 0 1 3 gives 0
// 1 7. The sizes must agree because x is read at each index of y. Where x decreases, the strip
// changes sign.
int trapezoidX(S_CMWD* w, const S_VADBAY* y, const S_VADBAY* x) {
  if (x->size != y->size) {
    wrer("[1720] different number of elements in rarrays");
    return wrongIntegral();
  }
  S_VADBAY* r = mkbfdbay1(y->size, 0, y);
  if (!r) return wrongIntegral();
  if (y->size > 0) r->pt[0] = 0;
  for (int i = 0; i + 1 < y->size; i++)
    r->pt[i + 1] = r->pt[i] + (y->pt[i + 1] + y->pt[i]) * 0.5 * (x->pt[i + 1] - x->pt[i]);
  return out(w, r);
}

// Each result includes its own element, so 1 2 3 gives 1 3 6. The sum is unsigned because overflow
// of a signed int is undefined in C++.
int runningInts(S_CMWD* w, const S_VAIIAY* a) {
  S_VAIIAY* r = mkbfiiay(a->size);
  if (!r) return wrongIntegral();
  uint32_t s = 0;  // wraps as 32-bit integers do
  for (int i = 0; i < a->size; i++) r->pt[i] = static_cast<int>(s += static_cast<uint32_t>(a->pt[i]));
  return out(w, r);
}

int runningReals(S_CMWD* w, const S_VADBAY* a) {
  S_VADBAY* r = mkbfdbay(a->size);
  if (!r) return wrongIntegral();
  double s = 0;
  for (int i = 0; i < a->size; i++) r->pt[i] = s += a->pt[i];
  return out(w, r);
}

// ---- Histogram

int wrongHistogram() { return wrer("[1492] wrong arguments. %s", kHistogramSyntax); }

// A bins x 2 matrix with the centres (i + 0.5) step + low, or null.
S_VAMT* bars(long long bins, double low, double step) {
  // The callers report null as wrong arguments, whether the count was refused or the allocation
  // failed. Zero bins are allowed and ask for a matrix without rows.
  if (bins < 0 || bins > kMostBins) return nullptr;
  S_VAMT* m = mkbfmt(static_cast<int>(bins), 2);
  if (!m) return nullptr;
  for (int i = 0; i < bins; i++) {
    // With low 0 and step 2 the centres are 1 3 5. Each is computed from i, not by adding steps,
    // so rounding errors do not pile up over many bins.
    m->mt[i][0] = static_cast<float>((i + 0.5) * step + low);
    m->mt[i][1] = 0.f;
  }
  return m;
}

// A point without weights counts as 1, which lets one filling loop serve both counts and weight
// sums. The index is not checked here, so callers compare the sizes first.
float weightAt(const S_VADBAY* wt, int i) { return wt ? static_cast<float>(wt->pt[i]) : 1.f; }

// Returns false for an empty array and leaves lo and hi as they were.
bool minMax(const S_VADBAY* r, double* lo, double* hi) {
  if (r->size < 1) return false;
  *lo = *hi = r->pt[0];
  for (int i = 1; i < r->size; i++) {
    if (r->pt[i] < *lo) *lo = r->pt[i];
    if (r->pt[i] > *hi) *hi = r->pt[i];
  }
  return true;
}

// Bins of width step start at lo, and a value on an inner edge belongs to the bin above it. A
// range of 0 to 10 by 3 gives 4 bins with centres 1.5 4.5 7.5 10.5, the last reaching past hi.
// Values outside the range are skipped without an error.
int fixedRange(S_CMWD* w, const S_VADBAY* r, double lo, double hi, double step, const S_VADBAY* wt) {
  if (wt && wt->size != r->size)
    return wrer("[3823] non-matching dimensions of points [%d] and weights [%d]. %s", r->size, wt->size,
                kHistogramSyntax);
  if (std::fabs(step) < kZeroStep) return wrer("[1487] cannot use zero r_step in Histogram(R rmin rmax rstep)");
  if (step < 0) return wrongHistogram();
  const double nb = std::ceil((hi - lo) / step);
  // The negated test also refuses a NaN count, which compares false with everything, before it is
  // cast to an integer.
  if (!(nb <= kMostBins)) return wrongHistogram();
  // When hi is not above lo there are no bins, and the result is an empty matrix, not an error.
  const long long bins = nb > 0 ? static_cast<long long>(nb) : 0;
  S_VAMT* m = bars(bins, lo, step);
  if (!m) return wrongHistogram();
  // The upper end is widened a little so that a value equal to hi still counts. For 0 to 10 by
  // 2.5, x = 10 gives b = 4, one past the last bin, and the clamp below puts it in bin 3.
  const double top = hi + step * 1e-5;
  for (int i = 0; i < r->size && bins > 0; i++) {
    const double x = r->pt[i];
    if (!(x >= lo && x < top)) continue;
    long long b = static_cast<long long>((x - lo) / step);
    if (b >= bins) b = bins - 1;
    m->mt[b][1] += weightAt(wt, i);
  }
  return out(w, m);
}

// An empty integer array gives an empty 0 x 2 matrix.
int integerValues(S_CMWD* w, const S_VAIIAY* a) {
  if (a->size < 1) return out(w, mkbfmt(0, 2));
  int lo = a->pt[0], hi = a->pt[0];
  for (int i = 1; i < a->size; i++) {
    if (a->pt[i] < lo) lo = a->pt[i];
    if (a->pt[i] > hi) hi = a->pt[i];
  }
  // One row for each integer from the minimum to the maximum, gaps included: 3 5 5 gives the rows
  // (3, 1), (4, 0), (5, 2). The difference is taken in 64 bits because it may not fit an int.
  const long long rows = static_cast<long long>(hi) - lo + 1;
  if (rows > kMostBins) return wrongHistogram();
  S_VAMT* m = mkbfmt(static_cast<int>(rows), 2);
  if (!m) return 0;
  for (int i = 0; i < rows; i++) {
    m->mt[i][0] = static_cast<float>(static_cast<long long>(lo) + i);
    m->mt[i][1] = 0.f;
  }
  for (int i = 0; i < a->size; i++) m->mt[static_cast<long long>(a->pt[i]) - lo][1] += 1.f;
  return out(w, m);
}

// One dimension of the two-dimensional histogram, divided with the same widened end and clamp as
// in fixedRange. f_hISTOGRAM fills it by position, so the order of the members matters.
struct Axis {
  const S_VADBAY* v;
  double lo, hi, step;
  long long cells() const { return static_cast<long long>(std::ceil((hi - lo) / step)); }
  // The cell of element i, -1 outside the widened half-open range.
  long long cellOf(int i, long long n) const {
    const double x = v->pt[i];
    if (!(x >= lo && x < hi + step * 1e-5)) return -1;
    const long long c = static_cast<long long>((x - lo) / step);
    return c >= n ? n - 1 : c;
  }
};

// Rows follow x and columns follow y. The matrix holds only the cell values, with no column of
// centres as in the other forms, so the caller has to know the ranges to read it.
int twoDimensions(S_CMWD* w, const Axis& x, const Axis& y, const S_VADBAY* wt, bool boundary) {
  if (wt && wt->size != x.v->size)
    return wrer("[3824] non-matching dimensions of points [%d] and weights [%d]. %s", x.v->size, wt->size,
                kHistogramSyntax);
  if (x.v->size != y.v->size) return wrer(" non-matching dimensions of X and Y in 2D Histogram(). %s", kHistogramSyntax);
  if (std::fabs(x.step) < kZeroStep || std::fabs(y.step) < kZeroStep)
    return wrer("[1487] cannot use zero r_step. %s", kHistogramSyntax);
  if (x.step < 0 || y.step < 0) return wrongHistogram();
  const long long rows = std::max(0LL, x.cells()), cols = std::max(0LL, y.cells());
  // Each side is tested before the product, so the multiplication stays far inside 64 bits: at
  // most 50000000 times 50000000.
  if (rows > kMostBins || cols > kMostBins || rows * cols > kMostBins) return wrongHistogram();
  S_VAMT* m = mkbfmt(static_cast<int>(rows), static_cast<int>(cols));
  if (!m) return 0;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) m->mt[i][j] = 0.f;
  for (int i = 0; i < x.v->size && rows > 0 && cols > 0; i++) {
    const long long a = x.cellOf(i, rows), b = y.cellOf(i, cols);
    // A point counts only if both of its coordinates are in range.
    if (a < 0 || b < 0) continue;
    float& cell = m->mt[a][b];
    // With boundary a cell keeps the largest weight that fell into it instead of the sum. Cells
    // start at 0, so negative weights leave no trace.
    if (boundary) cell = std::max(cell, weightAt(wt, i));
    else cell += weightAt(wt, i);
  }
  return out(w, m);
}

// The maximum lands in the last bar through the factor 0.99999.
int barCount(S_CMWD* w, const S_VADBAY* r, int n, const S_VADBAY* wt) {
  if (wt && wt->size != r->size)
    return wrer("[3825] non-matching dimensions of points [%d] and weights [%d]. %s", r->size, wt->size,
                kHistogramSyntax);
  double lo = 0, hi = 0;
  if (!minMax(r, &lo, &hi)) return wrongHistogram();
  // n is at least 1 here, because the prototypes in f_hISTOGRAM pass 1 as the lower limit.
  const double step = (hi - lo) / n;
  if (std::fabs(step) < kZeroStep) return wrer("[1488] all elements of the array are equal (=%g). %s", lo, kHistogramSyntax);
  S_VAMT* m = bars(n, lo, step);
  if (!m) return wrongHistogram();
  // For values from 0 to 10 in 5 bars, step is 2 and k is 0.499995, so 10 gives 4.99995 and lands
  // in bar 4. The factor also pulls a value on an inner edge down: 2 gives 0.99999 and lands in
  // bar 0, where fixedRange would choose the bin above.
  const double k = 0.99999 / step;
  for (int i = 0; i < r->size; i++) {
    long long b = static_cast<long long>((r->pt[i] - lo) * k);
    if (b >= n) b = n - 1;
    m->mt[b][1] += weightAt(wt, i);
  }
  return out(w, m);
}

int stepFromMinimum(S_CMWD* w, const S_VADBAY* r, double step) {
  if (std::fabs(step) < kZeroStep) return wrer("[1489] cannot use zero r_step. %s", kHistogramSyntax);
  double lo = 0, hi = 0;
  if (step < 0 || !minMax(r, &lo, &hi)) return wrongHistogram();
  // The small addend makes room for the maximum when the range is a whole number of steps: 0 to 4
  // by 2 gives 3 bins, and 4 falls in the third. It also gives one bin when all values are equal.
  const double nb = std::ceil((hi - lo) / step + 1e-5);
  if (!(nb <= kMostBins)) return wrongHistogram();
  const long long bins = static_cast<long long>(nb);
  S_VAMT* m = bars(bins, lo, step);
  if (!m) return wrongHistogram();
  for (int i = 0; i < r->size; i++) {
    long long b = static_cast<long long>((r->pt[i] - lo) / step);
    if (b >= bins) b = bins - 1;
    m->mt[b][1] += 1.f;
  }
  return out(w, m);
}

// The ruler's m edges make m - 1 bins of any widths, in the ruler's own order, rising or falling.
// Edges 0 10 30 give the centres 5 and 20.
int ruler(S_CMWD* w, const S_VADBAY* r, const S_VADBAY* e, const S_VADBAY* wt) {
  if (wt && wt->size != r->size)
    return wrer("[3826] Histogram(R R W) non-matchind dimensions of points [%d] and weights [%d]. %s", r->size,
                wt->size, kHistogramSyntax);
  const int m = e->size;
  if (m < 2) return wrongHistogram();
  // The first two edges set the direction, and the loop holds the later ones to it. Equal
  // neighbours pass that loop and make a bin of no width.
  const bool up = e->pt[0] < e->pt[1];
  for (int i = 1; i + 1 < m; i++) {
    if (up && e->pt[i + 1] < e->pt[i]) return wrer("[1490] R_ruler must be monotonous. %s", kHistogramSyntax);
    if (!up && e->pt[i + 1] > e->pt[i]) return wrer("[1491] R_ruler must be monotonous. %s", kHistogramSyntax);
  }
  S_VAMT* h = mkbfmt(m - 1, 2);
  if (!h) return 0;
  for (int i = 0; i + 1 < m; i++) {
    h->mt[i][0] = static_cast<float>((e->pt[i] + e->pt[i + 1]) * 0.5);
    h->mt[i][1] = 0.f;
  }
  for (int k = 0; k < r->size; k++) {
    const double x = r->pt[k];
    // Both outer edges belong to the range. The negated form also skips NaN, which fails each
    // comparison.
    if (up ? !(x >= e->pt[0] && x <= e->pt[m - 1]) : !(x <= e->pt[0] && x >= e->pt[m - 1])) continue;
    // The first bin whose upper edge reaches the value.
    const double* edges = e->pt + 1;
    // A value on an inner edge goes to the bin that ends there: with 0 10 30, the value 10 finds
    // the edge at index 0 and counts in bin 0, while 10.5 counts in bin 1. A falling ruler needs
    // the reversed comparison, since lower_bound requires its range to be ordered by the
    // comparison it is given.
    const int i = static_cast<int>(up ? std::lower_bound(edges, edges + m - 1, x) - edges
                                      : std::lower_bound(edges, edges + m - 1, x, [](double a, double b) {
                                          return a > b;
                                        }) - edges);
    h->mt[i < m - 1 ? i : m - 2][1] += weightAt(wt, k);
  }
  return out(w, h);
}

}  // namespace fstats

// Arrays and maps give one real held in the word; a matrix or a pair of arrays gives a new array.
int f_mEAN(S_CMWD* w) {
  namespace fs = fstats;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* a = nullptr;
  S_VADBAY* b = nullptr;
  S_VAMT* m = nullptr;
  S_VAMP* map = nullptr;
  if (gefuar(0, "d(I)", &ia)) return fs::realOut(w, fs::meanOf(ia->pt, ia->size));
  if (gefuar(0, "d(D)", &a)) return fs::realOut(w, fs::meanOf(a->pt, a->size));
  // A map's mean is the one its header stores (word 22).
  if (gefuar(0, "d(m)", &map))
    return map->fi ? fs::realOut(w, static_cast<const float*>(map->fi)[21]) : fs::wrongMean();
  if (gefuar(0, "D(M)", &m)) return fs::columnMeans(w, m);
  if (gefuar(0, "D(DD)", &a, &b)) return fs::pairMeans(w, a, b);
  return fs::wrongMean();
}

int f_cOUNT(S_CMWD* w) {
  namespace fs = fstats;
  int from = 0, to = 0, step = 0;
  S_CMWD* k = nullptr;
  fs::Sorted a;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* da = nullptr;
  S_VASTAY* sa = nullptr;
  if (gefuar(0, "I(i)", &to)) return fs::range(w, fs::kNotGiven, to, 1);
  if (gefuar(0, "I(ii)", &from, &to)) return fs::range(w, from, to, 1);
  if (gefuar(0, "I(iii)", &from, &to, &step)) return fs::range(w, from, to, step);
  const char* const forms[] = {"I(I)", "I(D)", "I(S)"};
  void* slots[] = {&ia, &da, &sa};
  for (int f = 0; f < 3; f++) {
    if (!gefuar(0, forms[f], slots[f])) continue;
    // Only the slot of the form that matched should be set here, because Sorted takes the first
    // pointer that is not null.
    a.ia = ia, a.da = da, a.sa = sa;
    return fs::runs(w, a, fs::RUN_NONE);
  }
  const char* const keyed[] = {"I(I{unique})", "I(D{unique})", "I(S{unique})", "I(I{identity})", "I(D{identity})",
                               "I(S{identity})", "I(I{number})", "I(D{number})", "I(S{number})"};
  // The keyed forms stand in groups of three, one group per mode and one form per array type. So f
  // % 3 picks the slot and f / 3 the mode: f = 5 is a string array with identity. A new form must
  // keep this layout.
  const int modes[] = {fs::RUN_UNIQUE, fs::RUN_IDENTITY, fs::RUN_NUMBER};
  for (int f = 0; f < 9; f++) {
    if (!gefuar(0, keyed[f], slots[f % 3], &k)) continue;
    a.ia = ia, a.da = da, a.sa = sa;
    return fs::runs(w, a, modes[f / 3]);
  }
  return fs::wrongCount();
}

int f_iNTEGRAL(S_CMWD* w) {
  namespace fs = fstats;
  S_VADBAY* y = nullptr;
  S_VADBAY* x = nullptr;
  S_VAIIAY* ia = nullptr;
  double dx = 0;
  if (gefuar(0, "D(Dd)", &y, &dx)) return fs::trapezoidStep(w, y, dx);
  if (gefuar(0, "I(I)", &ia)) return fs::runningInts(w, ia);
  if (gefuar(0, "D(D)", &y)) return fs::runningReals(w, y);
  if (gefuar(0, "D(DD)", &y, &x)) return fs::trapezoidX(w, y, x);
  return fs::wrongIntegral();
}

// The order of the tests settles which meaning an argument list gets, so a new form must be placed
// with the later ones in mind.
int f_hISTOGRAM(S_CMWD* w) {
  namespace fs = fstats;
  S_VADBAY* r = nullptr;
  S_VADBAY* r2 = nullptr;
  S_VADBAY* wt = nullptr;
  S_VAIIAY* ia = nullptr;
  S_CMWD* k = nullptr;
  double a = 0, b = 0, c = 0, a2 = 0, b2 = 0, c2 = 0;
  int n = 0;
  // Without a step the bins are 1 wide.
  if (gefuar(0, "M(Ddd)", &r, &a, &b)) return fs::fixedRange(w, r, a, b, 1., nullptr);
  if (gefuar(0, "M(Dddd)", &r, &a, &b, &c)) return fs::fixedRange(w, r, a, b, c, nullptr);
  if (gefuar(0, "M(DdddD)", &r, &a, &b, &c, &wt)) return fs::fixedRange(w, r, a, b, c, wt);
  if (gefuar(0, "M(I)", &ia)) return fs::integerValues(w, ia);
  if (gefuar(0, "M(DdddDddd)", &r, &a, &b, &c, &r2, &a2, &b2, &c2))
    return fs::twoDimensions(w, {r, a, b, c}, {r2, a2, b2, c2}, nullptr, false);
  if (gefuar(0, "M(DdddDdddD)", &r, &a, &b, &c, &r2, &a2, &b2, &c2, &wt))
    return fs::twoDimensions(w, {r, a, b, c}, {r2, a2, b2, c2}, wt, false);
  // The keyword is checked as part of the condition, so any other keyword falls through to the
  // later forms. This form also requires weights.
  if (gefuar(0, "M(DdddDdddDc)", &r, &a, &b, &c, &r2, &a2, &b2, &c2, &wt, &k) && k->code == cm_boundary)
    return fs::twoDimensions(w, {r, a, b, c}, {r2, a2, b2, c2}, wt, true);
  // Tried before the form with a real step, so a second argument that fits an integer from 1 up is
  // a number of bars, not a bin width.
  if (gefuar(0, "M(Di!)", &r, &n, 1, 2147483647)) return fs::barCount(w, r, n, nullptr);
  if (gefuar(0, "M(Di!D)", &r, &n, 1, 2147483647, &wt)) return fs::barCount(w, r, n, wt);
  if (gefuar(0, "M(Dd)", &r, &a)) return fs::stepFromMinimum(w, r, a);
  if (gefuar(0, "M(DD)", &r, &r2)) return fs::ruler(w, r, r2, nullptr);
  if (gefuar(0, "M(DDD)", &r, &r2, &wt)) return fs::ruler(w, r, r2, wt);
  return fs::wrongHistogram();
}
