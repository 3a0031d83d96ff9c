// Nearest-neighbour thermodynamics of DNA duplexes: the pair table of
// Breslauer et al. (1986) with values for the any-base letter N, the
// melting temperature with the salt correction of Rychlik et al. (1990),
// the GC-content formula of long sequences and duplex free energies.
#include "engine/sequence/analysis/oligotm.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace oligotm_cpp {

// Parameters of the pair XY (X followed by Y), all as positive magnitudes:
// enthalpy in 100 cal/mol, entropy in 0.1 cal/(K mol), free energy in
// cal/mol.
struct Pair {
  int dh, ds, dg;
};

// Rows and columns in the order A, C, G, T, N.
const Pair kPairs[5][5] = {
    {{91, 240, 1900}, {65, 173, 1300}, {78, 208, 1600}, {86, 239, 1500}, {80, 215, 1575}},
    {{58, 129, 1900}, {110, 266, 3100}, {119, 278, 3600}, {78, 208, 1600}, {91, 220, 2550}},
    {{56, 135, 1600}, {111, 267, 3100}, {110, 266, 3100}, {65, 173, 1300}, {85, 210, 2275}},
    {{60, 169, 900}, {56, 135, 1600}, {58, 129, 1900}, {91, 240, 1900}, {66, 168, 1575}},
    {{66, 168, 1575}, {85, 210, 2275}, {91, 220, 2550}, {80, 215, 1575}, {80, 203, 1994}},
};

// Row of a base, -1 for any other character (lower case included).
int base(char c) {
  switch (c) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    case 'N': return 4;
    default: return -1;
  }
}

// Sums of the pairs of seq; false for an empty or invalid sequence. Page
// texts can be long: 64 bits hold the sums of any text in memory.
bool sums(const char* seq, long long* dh, long long* ds, long long* dg) {
  *dh = *ds = *dg = 0;
  if (!seq || !*seq) return false;
  int prev = base(seq[0]);
  if (prev < 0) return false;
  for (const char* p = seq + 1; *p; p++) {
    int b = base(*p);
    if (b < 0) return false;
    const Pair& q = kPairs[prev][b];
    *dh += q.dh, *ds += q.ds, *dg += q.dg;
    prev = b;
  }
  return true;
}

// 16.6 log10 of the molar salt concentration.
double saltTerm(double salt) { return 16.6 * std::log10(salt / 1000.0); }

}  // namespace oligotm_cpp

double oligotm(const char* seq, double dna, double salt) {
  long long dh = 0, ds = 0, dg = 0;
  // A concentration <= 0 has no logarithm.
  if (!(dna > 0) || !(salt > 0) || !oligotm_cpp::sums(seq, &dh, &ds, &dg)) return OLIGOTM_ERROR;
  ds += 108;  // initiation, 10.8 cal/(K mol)
  double deltaH = -100.0 * static_cast<double>(dh), deltaS = -0.1 * static_cast<double>(ds);
  // DNA in nM: dna / 4e9 is a quarter of the molar concentration.
  return deltaH / (deltaS + 1.987 * std::log(dna / 4000000000.0)) - 273.15 + oligotm_cpp::saltTerm(salt);
}

double long_seq_tm(const char* seq, int, int n, double salt) {
  if (n <= 0 || !seq || !(salt > 0)) return OLIGOTM_ERROR;
  int g = 0;
  for (int i = 0; i < n; i++) {
    char c = seq[i];
    if (!c) return OLIGOTM_ERROR;  // n beyond the text
    if (c == 'C' || c == 'G' || c == 'c' || c == 'g') g++;
  }
  return 81.5 + oligotm_cpp::saltTerm(salt) + 41.0 * g / n - 600.0 / n;
}

double seqtm(const char* seq, int limit, double dna, double salt) {
  int n = seq ? static_cast<int>(std::strlen(seq)) : 0;
  return n > limit ? long_seq_tm(seq, 0, n, salt) : oligotm(seq, dna, salt);
}

double oligodg(const char* seq, int* sum) {
  long long dh = 0, ds = 0, dg = 0;
  if (!oligotm_cpp::sums(seq, &dh, &ds, &dg)) return OLIGOTM_ERROR;
  // The integer sum of a text of some 700,000 bases no longer fits.
  if (dg > INT_MAX) return OLIGOTM_ERROR;
  if (sum) *sum = static_cast<int>(dg);
  return static_cast<double>(dg) / 1000.0;
}

double end_oligodg(const char* seq, int n, int* sum) {
  int length = seq ? static_cast<int>(std::strlen(seq)) : 0;
  if (n < 0) n = 0;
  return oligodg(length > n ? seq + length - n : seq, sum);
}

int ViennaRNA() { return 1; }
