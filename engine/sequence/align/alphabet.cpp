// The alphabets: letter coding, the amino-acid residue table, the three
// process-wide instances made on first use, random code vectors and the
// alphabet byte of the binary form.
#include "engine/sequence/align/alphabet.h"

#include <cstring>  // for strlen

#include "base/io/ubinstream.h"
#include "base/values/kivctools.h"  // for dbrnnu_, iirnnu_
#include "base/values/kivstring.h"

namespace alphabet_cpp {

const int kLetters = 26;

// One row of the amino-acid table, by code (letter minus 'A').
struct AminoRow {
  double frequency;  // percent
  double hydropathy;
  double flexibility;
  double mass;
};

const AminoRow kAmino[kLetters] = {
    {7.85, 1.8, 1.2, 71.079},      // A
    {0, 0, 0, 0},                  // B
    {2.55, 2.5, 0.37, 103.145},    // C
    {5.17, -3.5, 0.95, 115.089},   // D
    {6.95, -3.5, 0.2, 129.116},    // E
    {4.0, 2.8, -1.33, 147.177},    // F
    {6.52, -0.4, 1.75, 57.052},    // G
    {2.12, -3.2, -0.09, 137.141},  // H
    {5.45, 4.5, -1.02, 113.16},    // I
    {0, 0, 0, 0},                  // J
    {5.66, -3.9, 0.04, 128.17},    // K
    {8.86, 3.8, -0.81, 113.16},    // L
    {2.51, 1.9, -0.74, 131.199},   // M
    {4.59, -3.5, 0.65, 114.104},   // N
    {0, 0, 0, 0},                  // O
    {4.67, -1.6, 0.76, 97.117},    // P
    {4.09, -3.5, 0.12, 128.131},   // Q
    {5.17, -4.5, -0.6, 156.188},   // R
    {7.1, -0.8, 1.31, 87.078},     // S
    {5.48, -0.7, 0.83, 101.105},   // T
    {0, 0, 0, 0},                  // U
    {6.2, 4.2, -0.39, 99.133},     // V
    {1.46, -0.9, -2.04, 186.213},  // W
    {0, 0, 0, 0},                  // X
    {3.05, -1.3, -1.16, 163.176},  // Y
    {0, 0, 0, 0},                  // Z
};

NumVector<double> column(double AminoRow::*field) {
  NumVector<double> v(kLetters);
  double* p = v.refData();
  for (int k = 0; k < kLetters; ++k) p[k] = kAmino[k].*field;
  return v;
}

// The code of a letter of either case, or -1.
inline int letterCode(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

}  // namespace alphabet_cpp

using namespace alphabet_cpp;

NumVector<double> Alphabet::cumulativeFreq() const { return NumVector<double>(); }

const Alphabet* Alphabet::findByType(int type) {
  switch (type) {
    case SequenceAmino: return &AlphabetAmino::a();
    case SequenceNucl: return &AlphabetNucl::a();
    default: return &AlphabetU26::a();
  }
}

NumVector<char> Alphabet::randomIndepUniform(int n) const {
  if (n < 0) return NumVector<char>();
  NumVector<char> codes(n);
  char* p = codes.refData();
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>(iirnnu_(0, size()));
  return codes;
}

NumVector<char> Alphabet::randomIndepByFreq(int n, const NumVector<double>& sums) const {
  int k = size();
  if (n < 0 || sums.size() != k) return NumVector<char>();
  NumVector<char> codes(n);
  char* p = codes.refData();
  const double* s = sums.data();
  for (int i = 0; i < n; ++i) {
    double u = dbrnnu_(0.0, s[k - 1]);
    // The smallest index whose running sum exceeds u: a code of frequency
    // 0 repeats the sum before it and is never chosen.
    int lo = 0, hi = k;
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (s[mid] > u)
        hi = mid;
      else
        lo = mid + 1;
    }
    p[i] = static_cast<char>(lo < k - 1 ? lo : k - 1);
  }
  return codes;
}

bool Alphabet::describeBinary(OBinStream* s) const {
  return s->write1(static_cast<unsigned char>(type));
}

const Alphabet* Alphabet::findByDescriptionBinary(IBinStream* s) {
  unsigned char b = 0;
  if (!s->read1(b)) return nullptr;
  return findByType(b);
}

// ---- the 26 letters ----

AlphabetU26::AlphabetU26(int type) : Alphabet(type), frequencies(kLetters, 1.0 / kLetters) {
  frequencies.makeCumulative();
}

NumVector<char> AlphabetU26::fromString(const char* text, int length) const {
  if (text && length == -1) length = static_cast<int>(std::strlen(text));
  if (!text || length < 0) return NumVector<char>();
  NumVector<char> codes(length);
  char* out = codes.refData();
  int n = 0;
  for (int i = 0; i < length; ++i) {
    int c = letterCode(static_cast<unsigned char>(text[i]));
    if (c >= 0) out[n++] = static_cast<char>(c);
  }
  codes.resize(n);
  return codes;
}

KivString AlphabetU26::toString(const NumVector<char>& codes) const {
  int n = codes.size();
  KivString out(n, ' ');
  char* p = n > 0 ? out.chars() : nullptr;
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>('A' + codes[i]);
  return out;
}

KivString AlphabetU26::printAlphabet() const { return KivString("ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }

// The instances are never destroyed: sequences held by static objects of
// other files may still point at them while the process ends.
const AlphabetU26& AlphabetU26::a() {
  static const AlphabetU26* instance = new AlphabetU26(SequenceGeneric);
  return *instance;
}

// ---- amino acids and nucleotides ----

AlphabetAmino::AlphabetAmino() : AlphabetU26(SequenceAmino), properties(PropertyCount) {
  frequencies = column(&AminoRow::frequency);
  frequencies.makeCumulative();
  properties.setAt(Hydropathy, column(&AminoRow::hydropathy));
  properties.setAt(Flexibility, column(&AminoRow::flexibility));
  properties.setAt(Mass, column(&AminoRow::mass));
}

const AlphabetAmino& AlphabetAmino::a() {
  static const AlphabetAmino* instance = new AlphabetAmino();
  return *instance;
}

const AlphabetNucl& AlphabetNucl::a() {
  static const AlphabetNucl* instance = new AlphabetNucl();
  return *instance;
}
