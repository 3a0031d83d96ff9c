// Iterative down-weighted superposition (superd_min): the median-like
// quantile of the squared deviations sets a Gaussian width, so the well
// matching core of the pairs decides the fit rather than a few outliers.
#include "engine/forcefield/surface/superdmin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/forcefield/surface/superpair.h"  // sizedArray
#include "engine/forcefield/surface/superpose.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace superdmin {

// Bits tested in the flags argument: kMute silences the progress lines, kOutput asks for the
// per-pair array R_2out.
const unsigned long long kMute = 0x40000ULL, kOutput = 0x800000ULL;

// The fraction setting, percentages and negative values rewritten.
double fraction() {
  // A setting of 50 is read as a percentage and stored back as 0.5; -3 also becomes 0.5. The
  // margin above 1 keeps a rounded 1 from being divided by 100.
  double f = settingReal("TOOLS.superimposeMinAtomFraction", 0.5);
  if (f > 1.0001) f /= 100, setSettingReal("TOOLS.superimposeMinAtomFraction", f);
  if (f < 0) f = 0.5, setSettingReal("TOOLS.superimposeMinAtomFraction", f);
  return f;
}

// The value of rank round((n - 1) f) of v in ascending order (work: n
// doubles). A fraction up to 1.0001 stays one, so the rank is capped at n - 1.
double quantile(const double* v, double* work, int n, double f) {
  // nth_element reorders its input, so it works on a copy and v keeps its pair order. For n = 5
  // and f = 0.5 the rank is 2, the median. For n = 20000 and f = 1.0001 rounding gives 20001,
  // which the cap brings to 19999.
  std::memcpy(work, v, n * sizeof(double));
  const long k = std::min<long>(std::lround((n - 1) * f), n - 1);
  std::nth_element(work, work + k, work + n);
  return work[k];
}

// sigma2, dev and c arrive squared and are rooted for printing; part is already a distance.
void progress(int k, double f, double sigma2, double dev, double part, int count, int n, double c) {
  wrou(" Info> %d %d%%Dev=%.1f wRmsd=%.1f Rmsd=%.1f", k, static_cast<int>(100 * f), std::sqrt(sigma2),
       std::sqrt(dev), part);
  wrou(" for %.1f%% (%d of %d atoms under %.1f A)\n", 100.0 * count / n, count, n, std::sqrt(c));
}

}  // namespace superdmin

int superd_min(double** first, double** second, const double* weights, int n, double* rm, double* deviation,
               unsigned long long flags) {
  namespace sm = superdmin;
  const double f = sm::fraction();
  const double D = settingReal("TOOLS.superimposeMaxDeviation", 2.0);
  const long long N = settingInteger("TOOLS.superimposeMaxIterations", 10);
  const bool mute = flags & sm::kMute;
  auto fail = [&]() {
    bfree(first);
    return 0;
  };
  auto* sq = static_cast<double*>(banew(n * sizeof(double)));
  // The caller's weights shape only this first fit; later fits use weights computed from the
  // deviations.
  if (!sq || !superd(first, second, weights, n, rm, deviation)) return fail();
  calc_super_sqdev(sq, first, second, n, rm, nullptr, -1, nullptr);
  // One block serves two uses: the first n doubles are weights, the rest is scratch for quantile.
  auto* w = static_cast<double*>(banew(2 * n * sizeof(double)));
  if (!w) return fail();
  double* work = w + n;
  // The added 0.02 keeps the width above zero, so a perfect fit does not divide by zero in the
  // exponent.
  double prev = *deviation, sigma2 = sm::quantile(sq, work, n, f) + 0.02, part = 0;
  int count = 0, k = 0;
  // With N = 10 at most 9 passes run; with N below 2 none do, and only the final fit follows.
  for (k = 1; N >= 2; k++) {
    sigma2 = sm::quantile(sq, work, n, f) + 0.02;
    if (k == 1 && !mute)
      wrou(" Info> %d %d%%Dev=%.1f wRmsd=%.1f\n", 0, static_cast<int>(100 * f), std::sqrt(sigma2),
           std::sqrt(*deviation));
    for (int i = 0; i < n; i++) w[i] = std::exp(-sq[i] / sigma2);
    if (!superd(first, second, w, n, rm, deviation)) return fail();
    // Squared cutoff for the partial rmsd: with sigma2 = 1.5 and D = 2 it is min(3, 4) = 3, about
    // 1.73 A.
    const double c = std::min(2 * sigma2, D * D);
    calc_super_sqdev(sq, first, second, n, rm, &part, c, &count);
    if (!mute) sm::progress(k, f, sigma2, *deviation, part, count, n, c);
    // Also stops when the deviation rises, as the difference is then negative.
    if (prev - *deviation < 0.001 || k >= N - 1) break;
    prev = *deviation;
  }
  const int loops = N >= 2 ? k : 0;
  S_VADBAY* out = (flags & sm::kOutput) ? superpair::sizedArray("R_2out", n) : nullptr;
  // The last fit gives pairs beyond the width zero weight instead of a small one.
  for (int i = 0; i < n; i++) w[i] = sq[i] <= sigma2 ? std::exp(-sq[i] / sigma2) : 0;
  if (!superd(first, second, w, n, rm, deviation)) return fail();
  const double c = std::min(2 * sigma2, D * D);
  calc_super_sqdev(sq, first, second, n, rm, &part, c, &count);
  if (!mute) sm::progress(loops + 1, f, sigma2, *deviation, part, count, n, c);
  double mean = 0;
  for (int i = 0; i < n; i++) {
    mean += D > 0 ? std::exp(-sq[i] / (D * D)) : 0;
    if (out) out->pt[i] = std::sqrt(sq[i]);
  }
  setSettingReal("r_2out", part);
  setSettingInteger("i_2out", count);
  setSettingReal("r_3out", 100 * mean / n);
  return 1;
}
