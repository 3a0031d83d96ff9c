// Tanimoto of bit keys: byte counts from a table of the 256 byte values,
// or weighted byte sums from a table per byte position, so that a key pair
// costs one lookup per byte.
#include "engine/functions/text/tanimoto.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/shell/interp/messages.h"

namespace tanimoto {

// The weight of a key, or of the common bits of two: the sum over its
// bytes of their table entries, each truncated toward zero.
struct Weigher {
  const double* table;  // null: plain bit counts
  int bytes;
  int counts[256];
  explicit Weigher(const double* t, int b) : table(t), bytes(b) {
    for (int v = 0; v < 256; v++) counts[v] = __builtin_popcount(static_cast<unsigned>(v));
  }
  double of(const unsigned char* k) const {
    double w = 0;
    if (!table) {
      int n = 0;
      for (int t = 0; t < bytes; t++) n += counts[k[t]];
      return n;
    }
    for (int t = 0; t < bytes; t++) w += static_cast<long long>(table[256 * t + k[t]]);
    return w;
  }
  double common(const unsigned char* a, const unsigned char* b) const {
    double w = 0;
    if (!table) {
      int n = 0;
      for (int t = 0; t < bytes; t++) n += counts[a[t] & b[t]];
      return n;
    }
    for (int t = 0; t < bytes; t++) w += static_cast<long long>(table[256 * t + (a[t] & b[t])]);
    return w;
  }
};

void fillTable(double* table, const double* weights, int bytes, int nBits) {
  for (int t = 0; t < bytes; t++)
    for (int v = 0; v < 256; v++) {
      double s = 0;
      for (int k = 0; k < 8; k++)
        if ((v >> k & 1) && 8 * t + k < nBits) s += weights[8 * t + k];
      table[256 * t + v] = s;
    }
}

}  // namespace tanimoto

int Tanimoto(const int* keys1, const int* keys2, const double* weights, int n1, int n2, int nBits, float** rows,
             double* table, int asymmetric, int distance) {
  namespace tn = tanimoto;
  const int K = (nBits + 31) / 32;
  if (K <= 0 || n1 % K)
    return wrer("[1457] Distance(): inconsistent 1st key array dimension [%d] and key size [each %d-bit key => %d "
                "integers]",
                n1, nBits, K);
  if (n2 % K)
    return wrer("[1458] Distance(): inconsistent 2nd key array dimension [%d] and key size [each %d-bit key => %d "
                "integers]",
                n2, nBits, K);
  if (weights && !table) return wrer("[1459] Distance(): lookup array not provided");
  const int bytes = 4 * K;
  if (weights) tn::fillTable(table, weights, bytes, nBits);
  const tn::Weigher weigh(weights ? table : nullptr, bytes);
  const int na = n1 / K, nb = n2 / K;
  std::vector<double> wb(static_cast<size_t>(nb));
  const unsigned char* b0 = reinterpret_cast<const unsigned char*>(keys2);
  const unsigned char* a0 = reinterpret_cast<const unsigned char*>(keys1);
  for (int j = 0; j < nb; j++) wb[j] = weigh.of(b0 + static_cast<size_t>(j) * bytes);
  for (int i = 0; i < na; i++) {
    const unsigned char* a = a0 + static_cast<size_t>(i) * bytes;
    const double wa = weigh.of(a);
    for (int j = 0; j < nb; j++) {
      const double c = weigh.common(a, b0 + static_cast<size_t>(j) * bytes);
      double v;
      if (wa == 0 && wb[j] == 0) v = 1;
      else if (!asymmetric) v = c / (wa + wb[j] - c);
      else v = wb[j] > 0 ? c / wb[j] : 0;
      const float f = static_cast<float>(v);
      rows[i][j] = distance ? 1 - f : f;
    }
  }
  return 1;
}
