// Screw-diad half synthesis (sdiad) and its inverse (inv21): one complex
// transform of length n with pre- and post-processing along every line of
// the layout record, the pairing sums kept in the spare element n.
#include "engine/maps/screwdiad.h"

#include <cmath>

#include "engine/maps/fftkernels.h"
#include "engine/shell/interp/messages.h"

namespace screwdiad {

const double kPi = 3.14159265358979323846;

// Swaps elements a and b of every line when u, the end of the cycle walk
// from t, differs from t. next(u) is the walk's step.
template <class N>
void permute(float* x, float* y, int n, const int* d, N next) {
  const long d2 = d[1];
  for (int t = 1; t <= n - 2; t++) {
    int u = t;
    do u = next(u);
    while (u < t);
    if (u == t) continue;
    const long dist = (u - t) * d2;
    fftkernels::eachLine(d, t * d2 + 1, [=](long a) {
      float v = x[a];
      x[a] = x[a + dist], x[a + dist] = v;
      v = y[a];
      y[a] = y[a + dist], y[a + dist] = v;
    });
  }
}

}  // namespace screwdiad

int sdiad(float* x, float* y, int n, const int* d) {
  if (n % 2) {
    wrer("[1211] sdiad: n odd (%d)", n);
    return 0;
  }
  if (n < 2) return 1;
  const long d2 = d[1], en = n * d2, e1 = (n - 1) * d2;
  const float sign = n % 4 ? -1.f : 1.f;
  // Element n keeps the real G(n) in y and gathers in x the alternating sum
  // that gives the value at n/2, where the division by cos fails.
  fftkernels::eachLine(d, 1, [=](long o) {
    y[o + en] = x[o + en];
    x[o + en] = sign * x[o + e1];
  });
  float sigma = -1.f;
  for (int j = 0; n > 2 && j <= n - 4; j += 2, sigma = -sigma) {
    const long a = j * d2, b = a + d2, c = b + d2;
    fftkernels::eachLine(d, 1, [=](long o) {
      x[o + en] += sigma * x[o + b];
      x[o + a] += x[o + b];
      x[o + b] = x[o + c] - x[o + b];
      y[o + a] += y[o + b];
      y[o + b] = y[o + b] - y[o + c];
    });
  }
  const long e2 = (n - 2) * d2;
  fftkernels::eachLine(d, 1, [=](long o) {
    x[o + e2] += x[o + e1];
    y[o + e2] += y[o + e1];
    x[o + e1] = y[o + en] - x[o + e1];
  });
  if (n > 2) screwdiad::permute(x, y, n, d, [n](int u) { return 2 * u < n ? 2 * u : 2 * n - 1 - 2 * u; });
  if (!cmplft(x, y, n, d)) return 0;
  for (int t = 1; t <= n / 2 - 1; t++) {
    float s, c;
    sincosf(static_cast<float>(screwdiad::kPi * t / n), &s, &c);
    const long a = t * d2, b = (n - t) * d2;
    fftkernels::eachLine(d, 1, [=](long o) {
      y[o + a] = y[o + a] / c;
      x[o + a] += s * y[o + a];
      y[o + b] = y[o + b] / -c;
      x[o + b] += s * y[o + b];
    });
  }
  const long half = (n / 2) * d2;
  fftkernels::eachLine(d, 1, [=](long o) {
    const float q = 2 * x[o + en];
    x[o + half] += q;
    y[o + half] = q;
    x[o + en] = x[o];
    y[o + en] = -y[o];
  });
  return 1;
}

int inv21(float* x, float* y, int n, const int* d) {
  const long d2 = d[1], en = static_cast<long>(n) * d2, half = (n / 2) * d2;
  fftkernels::eachLine(d, 1, [=](long o) {
    x[o + en] = x[o] + x[o + half];
    x[o + half] = x[o + half] + y[o + half];
    y[o + en] = 0;
    y[o + half] = 0;
  });
  // cos and sin of pi k / n by rotating (1, 0) k times.
  const double step = screwdiad::kPi / n;
  const float rc = static_cast<float>(std::cos(step)), rs = static_cast<float>(std::sin(step));
  float c = 1, s = 0;
  for (int k = 1; k <= n / 2 - 1; k++) {
    const float t = c * rc - s * rs;
    s = c * rs + s * rc;
    c = t;
    const long a = k * d2, b = (n - k) * d2;
    fftkernels::eachLine(d, 1, [=](long o) {
      x[o + en] += x[o + a] + x[o + b];
      x[o + a] += s * y[o + a];
      x[o + b] += s * y[o + b];
      y[o + a] = c * y[o + a];
      y[o + b] = -c * y[o + b];
    });
  }
  if (!cmplft(x, y, n, d)) return 0;
  for (int t = 1; t <= n / 2; t++) {
    const long a = (t - 1) * d2, b = (n - t) * d2;
    fftkernels::eachLine(d, 1, [=](long o) {
      const float p = x[o + en], q = y[o + en], ar = x[o + a], ai = y[o + a], er = x[o + b], ei = y[o + b];
      x[o + a] = p, y[o + a] = -q;
      x[o + en] = er + (ar - p), y[o + en] = ei - (ai + q);
      x[o + b] = ar - p, y[o + b] = ai + q;
    });
  }
  if (n > 2) screwdiad::permute(x, y, n, d, [n](int u) { return u % 2 ? n - 1 - u / 2 : u / 2; });
  return 1;
}
