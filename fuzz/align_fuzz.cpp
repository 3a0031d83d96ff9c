// Fuzz harness of the pairwise sequence aligners: NW_alsese under every
// alignMethod (0 to 7) over a random 27 x 27 matrix, or NW_alsesemt over a
// random position matrix, on random residue codes with a random
// gapFunction of 0 to 4 values (none counts as one value 0) and, for the
// code matrix, random row weights. The input is read front to back: method
// and kind byte, the two lengths, the number of gap values and the values,
// a matrix seed and range, then the codes. A successful run must place
// every residue of both sequences exactly once and in order, with no
// column of two gaps; under the end-gap-free methods (0, 2, 6 and 7, and
// every method of the position matrix but H-align) the rescored maps must
// give the returned score.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/seqalign.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace align_fuzz {

constexpr int kMaxLength = 96;

S_VAPREF* method = nullptr;
S_VADBAY* gapFunction = nullptr;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  method = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  int type = 0;
  gapFunction = static_cast<S_VADBAY*>(fnimnaValue("gapFunction", &type));
  if (!method || !gapFunction || type != WD_RARRAY) abort();
  // Gap values in matrix units as given.
  sh->cmIdentity = 1.0;
}

// Replaces gapFunction by the n values.
void setGaps(const std::vector<double>& values) {
  std::free(gapFunction->pt);
  gapFunction->pt = static_cast<double*>(std::calloc(values.empty() ? 1 : values.size(), sizeof(double)));
  if (!gapFunction->pt) abort();
  for (size_t k = 0; k < values.size(); k++) gapFunction->pt[k] = values[k];
  gapFunction->size = static_cast<int>(values.size());
}

// The kernels read codes 0..26 and score every other byte as X.
int codeOf(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u <= 26 ? u : 23;
}

struct Maps {
  std::vector<int> m1, m2;
};

// Every residue once and in order, no column of two gaps.
void checkMaps(const Maps& m, int len1, int len2) {
  if (m.m1.size() > static_cast<size_t>(len1 + len2)) abort();
  int n1 = 0, n2 = 0;
  for (size_t k = 0; k < m.m1.size(); k++) {
    if (m.m1[k] < 0 && m.m2[k] < 0) abort();
    if (m.m1[k] >= 0 && m.m1[k] != n1++) abort();
    if (m.m2[k] >= 0 && m.m2[k] != n2++) abort();
  }
  if (n1 != len1 || n2 != len2) abort();
}

// The end-gap-free score of the maps under the uniform opening penalty
// open: pairs through score(i, j); after the first pair a gap column costs
// open when it starts a run of its sequence's gaps, else the cheaper of
// open and e (a kernel reopens a run when that is cheaper). Of the gap
// columns after the last pair the first chargedTail are charged (a path
// ending in a gap state), the rest are free. *size receives the sum of the
// terms' magnitudes.
template <class Score>
double rescore(const Maps& m, Score score, double open, double e, int chargedTail, double* size) {
  int first = -1, last = -1;
  for (int k = 0; k < static_cast<int>(m.m1.size()); k++)
    if (m.m1[k] >= 0 && m.m2[k] >= 0) {
      if (first < 0) first = k;
      last = k;
    }
  if (first < 0) return NAN;
  last += chargedTail;
  double s = 0, extension = e < open ? e : open;
  *size = 0;
  int run1 = 0, run2 = 0;
  for (int k = first; k <= last; k++) {
    double term;
    if (m.m1[k] >= 0 && m.m2[k] >= 0) {
      term = score(m.m1[k], m.m2[k]);
      run1 = run2 = 0;
    } else if (m.m1[k] < 0) {
      term = -(run1++ ? extension : open);
      run2 = 0;
    } else {
      term = -(run2++ ? extension : open);
      run1 = 0;
    }
    s += term;
    *size += std::fabs(term);
  }
  return s;
}

// Some split of the gap columns after the last pair rescores to score.
template <class Score>
void checkScore(const Maps& m, Score pair, double open, double e, float score) {
  int tail = 0;
  int n = static_cast<int>(m.m1.size());
  while (tail < n && (m.m1[n - 1 - tail] < 0 || m.m2[n - 1 - tail] < 0)) tail++;
  for (int p = 0; p <= tail; p++) {
    double size = 0;
    double s = rescore(m, pair, open, e, p, &size);
    if (std::fabs(s - score) <= 1e-3 + 1e-5 * size) return;
  }
  abort();
}

Maps mapsOf(int** block, int nali) {
  Maps m;
  m.m1.assign(block[0], block[0] + nali);
  m.m2.assign(block[1], block[1] + nali);
  return m;
}

// A value from the generator state: -range .. range in steps of 0.25.
float drawn(uint32_t* state, int range) {
  *state = *state * 1664525u + 1013904223u;
  return static_cast<float>(static_cast<int>((*state >> 8) % (8u * range + 1)) - 4 * range) * 0.25f;
}

}  // namespace align_fuzz

VKB_FUZZ_SEEDS(out) {
  // Every method on both matrix kinds, with 0 to 4 gap values, over a
  // pair of related code strings.
  for (int m = 0; m < 16; m++) {
    std::string in;
    in += static_cast<char>(m);
    in += static_cast<char>(20 + m);
    in += static_cast<char>(17 + m % 5);
    in += static_cast<char>(m % 5);
    const unsigned char gaps[] = {100, 20, 24, 10, 60};
    for (int k = 0; k < m % 5; k++) in += static_cast<char>(gaps[k]);
    in += std::string("\x12\x34\x56\x78", 4);
    in += static_cast<char>(m % 3);
    for (int k = 0; k < 40 + m; k++) in += static_cast<char>((k * 7) % 20);
    out.add("method" + std::to_string(m), in);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace af = align_fuzz;
  af::setUp();
  vkbfuzz::Reader in{data, size};
  const int kind = in.byte();
  const int m = kind & 7;
  const bool positional = kind & 8;
  const bool weighted = kind & 16;
  const int len1 = 1 + in.byte() % af::kMaxLength;
  const int len2 = 1 + in.byte() % af::kMaxLength;
  std::vector<double> gaps(in.byte() % 5);
  // Mostly positive costs, -2 to 10 in steps of 1/8.
  for (double& g : gaps) g = (in.byte() % 97 - 16) / 8.0;
  uint32_t state = in.word();
  const int range = 1 + in.byte() % 20;
  std::string a, b;
  for (int k = 0; k < len1; k++) a += static_cast<char>(in.byte());
  for (int k = 0; k < len2; k++) b += static_cast<char>(in.byte());

  af::method->current = m;
  af::setGaps(gaps);
  const float open = gapOpenPenalty(), e = gapExtensionPenalty();
  std::vector<float> g1(len1, open), g2(len2, open);
  int** block = nullptr;
  int nali = -1;
  float score = 0;
  char* top = sh->scratchTop;
  if (positional) {
    std::vector<std::vector<float>> pm(len1, std::vector<float>(len2));
    std::vector<float*> rows;
    for (auto& row : pm) {
      for (float& v : row) v = af::drawn(&state, range);
      rows.push_back(row.data());
    }
    int ok = NW_alsesemt(a.data(), b.data(), len1, len2, rows.data(), g1.data(), e, g2.data(), &block, &nali,
                         &score);
    // The frame methods need code strings: refused.
    if (m == 2 || m == 3) {
      if (ok) abort();
      return 0;
    }
    if (!ok) abort();
    af::Maps maps = af::mapsOf(block, nali);
    af::checkMaps(maps, len1, len2);
    if (m != 1 && !(len1 == 1 && len2 == 1))
      af::checkScore(maps, [&](int i, int j) { return pm[i][j]; }, open, e, score);
  } else {
    float values[27][27];
    float* rows[27];
    for (int i = 0; i < 27; i++) {
      for (int j = 0; j < 27; j++) values[i][j] = af::drawn(&state, range);
      rows[i] = values[i];
    }
    std::vector<float> ws(len1 + 1);
    for (float& w : ws) w = weighted ? (af::drawn(&state, 4) + 4) / 4 : 1.0f;
    std::vector<float> weights = ws;
    sh->alignAccMode = weighted;
    int ok = NW_alsese(a.data(), &b[0], len1, len2, rows, g1.data(), e, g2.data(), &block, &nali, ws.data());
    sh->alignAccMode = 0;
    if (!ok) abort();
    score = ws[0];
    af::Maps maps = af::mapsOf(block, nali);
    af::checkMaps(maps, len1, len2);
    // b holds the translated codes after the frame methods.
    if ((m == 0 || m == 2 || m == 6 || m == 7) && !(len1 == 1 && len2 == 1))
      af::checkScore(
          maps, [&](int i, int j) { return weights[i] * values[af::codeOf(a[i])][af::codeOf(b[j])]; }, open, e,
          score);
  }
  // The result block is not reserved: the free position stays.
  if (sh->scratchTop != top) abort();
  return 0;
}
