// The Sequence value: construction and sharing, codes from text, the
// composition and pair counts with their names, one-hot codes, weights
// along a property table, comparison, the edit distance and the pair-count
// similarity.
#include "engine/sequence/align/sequence.h"

#include <climits>  // for INT_MAX
#include <cmath>    // for sqrt
#include <cstdint>  // for int64_t
#include <vector>   // for the rows of the edit distance

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/sparsevector.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"

namespace sequence_cpp {

// The separations that fastSimilarity compares.
const int kSimilarityFrom = 0;
const int kSimilarityTo = 3;

// Whether n blocks of size elements fit a 32-bit count.
bool fitsInt(long long n, long long size) { return n >= 0 && size >= 0 && n * size <= INT_MAX; }

// The decimal digits of n (at least 1).
int digitsOf(int n) {
  int d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

}  // namespace sequence_cpp

using namespace sequence_cpp;

Sequence::Sequence() : alphabet(&AlphabetU26::a()) {}

Sequence::Sequence(const Alphabet* a, const NumVector<char>& c) : alphabet(a), codes(c) {}

Sequence::Sequence(const Sequence& o)
    : alphabet(o.alphabet), codes(o.codes), sites(o.sites), texts(o.texts) {}

Sequence& Sequence::operator=(const Sequence& o) {
  alphabet = o.alphabet;
  codes = o.codes;
  sites = o.sites;
  texts = o.texts;
  return *this;
}

Sequence::~Sequence() {}

void Sequence::setAlphabet(const Alphabet* a) {
  if (a) alphabet = a;
}

bool Sequence::fromString(const KivString& text) {
  codes = alphabet->fromString(text.data(), text.length());
  return !codes.isNull();
}

void Sequence::clearSequenceData() {
  texts.destroy();
  sites.destroy();
  codes.destroy();
}

KivString Sequence::text(int i) const {
  return i >= 0 && i < texts.size() ? texts[i] : KivString();
}

// ---- counts ----

NumVector<int> Sequence::countContent() const {
  int k = alphabet->size();
  NumVector<int> counts(k, 0);
  int* n = counts.refData();
  for (int i = 0; i < length(); ++i) {
    int c = codes[i];
    if (c >= 0 && c < k) ++n[c];
  }
  return counts;
}

NumVector<int> Sequence::pairCount(int d) const {
  if (d < 0) return NumVector<int>();
  int k = alphabet->size();
  NumVector<int> counts(k * k, 0);
  int* n = counts.refData();
  const char* c = codes.data();
  for (long long i = static_cast<long long>(d) + 1; i < length(); ++i) {
    int a = c[i - d - 1], b = c[i];
    if (a >= 0 && a < k && b >= 0 && b < k) ++n[a * k + b];
  }
  return counts;
}

SparseVector<int, int> Sequence::pairCountRange(int from, int to) const {
  SparseVector<int, int> out;
  int k = alphabet->size();
  if (from > to || from < 0 || !fitsInt(static_cast<long long>(to) - from + 1, 1LL * k * k))
    return out;
  out.init(0, 0, 0, 0, false);
  // Separations without any pair add only zeros: one shared block of them.
  NumVector<int> none;
  for (long long d = from; d <= to; ++d) {
    if (d + 1 < length()) {
      NumVector<int> counts = pairCount(static_cast<int>(d));
      out.appendArray(counts.size(), counts.data());
    } else {
      if (none.isNull()) none = NumVector<int>(k * k, 0);
      out.appendArray(none.size(), none.data());
    }
  }
  return out;
}

// The sum of squares is taken in 64 bits: counts of long sequences square
// beyond 32 bits.
SparseVector<int, double> Sequence::pairCountRangeNormalized(int from, int to) const {
  SparseVector<int, int> counts = pairCountRange(from, to);
  SparseVector<int, double> out = convertSparseVectorType(counts);
  if (out.isNull()) return out;
  int64_t z = counts.defaultValue();
  int64_t sum = z * z * (static_cast<int64_t>(counts.dimension()) - counts.count());
  for (int i = 0; i < counts.count(); ++i) {
    int64_t v = counts.valueAt(i);
    sum += v * v;
  }
  if (sum == 0) return out;
  double norm = std::sqrt(static_cast<double>(sum));
  SparseVector<int, double> scaled;
  scaled.init(out.count(), out.count(), out.dimension(), out.defaultValue() / norm, false);
  int* indices = scaled.refIndices();
  double* values = scaled.refValues();
  for (int i = 0; i < out.count(); ++i) {
    indices[i] = out.indexAt(i);
    values[i] = out.valueAt(i) / norm;
  }
  return scaled;
}

KivBitSet Sequence::bitCodes() const {
  int k = alphabet->size();
  int n = length();
  if (!fitsInt(n, k)) return KivBitSet();
  KivBitSet bits(k * n);
  for (int i = 0; i < n; ++i) {
    int c = codes[i];
    if (c >= 0 && c < k) bits.setBit(i * k + c);
  }
  return bits;
}

NumVector<double> Sequence::weightsAlong(const NumVector<double>& w) const {
  int k = alphabet->size();
  if (w.size() != k) return NumVector<double>();
  int n = length();
  NumVector<double> out(n);
  double* p = out.refData();
  for (int i = 0; i < n; ++i) {
    int c = codes[i];
    p[i] = c >= 0 && c < k ? w[c] : 0.0;
  }
  return out;
}

// ---- names ----

KivStringVector Sequence::bitCodeNames(const Alphabet* a, int n) {
  if (!a || n < 0 || !fitsInt(n, a->size())) return KivStringVector();
  int k = a->size();
  int width = digitsOf(n);
  KivStringVector names(n * k);
  for (int p = 1; p <= n; ++p) {
    KivString number = ltoa(p);
    KivString padded = KivString(width - number.length(), '0') + number;
    for (int i = 0; i < k; ++i) names.setAt((p - 1) * k + i, padded + static_cast<char>('A' + i));
  }
  return names;
}

KivStringVector Sequence::pairCountRangeNames(const Alphabet* a, int from, int to) {
  if (!a || from > to || from < 0) return KivStringVector();
  int k = a->size();
  long long separations = static_cast<long long>(to) - from + 1;
  if (!fitsInt(separations, 1LL * k * k)) return KivStringVector();
  KivStringVector names(static_cast<int>(separations) * k * k);
  int at = 0;
  for (long long d = from; d <= to; ++d) {
    KivString stars(static_cast<int>(d), '*');
    for (int x = 0; x < k; ++x)
      for (int y = 0; y < k; ++y) names.setAt(at++, KivString::fromChar('A' + x) + stars + static_cast<char>('A' + y));
  }
  return names;
}

// ---- comparison and distances ----

int Sequence::cmpSequence(const Sequence& a, const Sequence& b) {
  if (a.length() != b.length()) return a.length() - b.length();
  for (int i = 0; i < a.length(); ++i) {
    unsigned char x = static_cast<unsigned char>(a.codes[i]);
    unsigned char y = static_cast<unsigned char>(b.codes[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Two rows of the (La+1) x (Lb+1) matrix at a time give the same last cell
// in memory linear in Lb, and nothing is kept between calls.
int Sequence::distanceAlignedMismatch(const Sequence& a, const Sequence& b) {
  int la = a.length(), lb = b.length();
  const char* x = a.codes.data();
  const char* y = b.codes.data();
  std::vector<int> row(static_cast<size_t>(lb) + 1), next(static_cast<size_t>(lb) + 1);
  for (int j = 0; j <= lb; ++j) row[j] = j;
  for (int i = 1; i <= la; ++i) {
    next[0] = i;
    char xi = x[i - 1];
    for (int j = 1; j <= lb; ++j) {
      int best = row[j - 1] + (xi != y[j - 1] ? 1 : 0);
      int up = row[j] + 1, left = next[j - 1] + 1;
      if (up < best) best = up;
      if (left < best) best = left;
      next[j] = best;
    }
    row.swap(next);
  }
  return row[lb];
}

// In reals: products of the counts of long sequences pass 32 bits.
double Sequence::fastSimilarity(const Sequence& a, const Sequence& b) {
  return SparseVector<int, double>::ip(
      convertSparseVectorType(a.pairCountRange(kSimilarityFrom, kSimilarityTo)),
      convertSparseVectorType(b.pairCountRange(kSimilarityFrom, kSimilarityTo)));
}
