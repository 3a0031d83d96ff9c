// The type-specific members of NumVector (random fill, normalisation,
// entropy, text join, binary forms) and the graph adjacency lists.
#include "base/values/numvector.h"

#include <cmath>    // for sqrt, fabs, log

#include "base/io/ubinstream.h"
#include "base/values/gvectorbin.h"  // for the packed-length vector form
#include "base/values/kivctools.h"   // for iirnnu_, dbrnnu_
#include "base/values/kivstring.h"

namespace {

// Norms at most this small (ten double epsilons) leave a vector unchanged.
const double kNormEpsilon = 2.220446049250313e-15;

double euclideanNorm(const GVector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return std::sqrt(sum);
}

bool normalizable(const GVector<double>& v) {
  return v.size() > 0 && !(std::fabs(euclideanNorm(v)) <= kNormEpsilon);
}

// prefix, the texts of the elements separated, then suffix.
template <class T, class Text>
KivString joinWith(const GVector<T>& v, const char* prefix, const char* separator,
                   const char* suffix, Text text) {
  KivString out(prefix ? prefix : "");
  for (int i = 0; i < v.size(); ++i) {
    if (i > 0 && separator) out += separator;
    out += text(v[i]);
  }
  if (suffix && *suffix) out += suffix;
  return out;
}

}  // namespace

template <>
NumVector<int> NumVector<int>::randomInRange(int n, int low, int high) {
  NumVector<int> out;
  if (n < 0) return out;
  out = NumVector<int>(n);
  int* p = out.refData();
  // high + 1 computed in long: high may be INT_MAX.
  for (int i = 0; i < n; ++i) p[i] = static_cast<int>(iirnnu_(low, static_cast<long>(high) + 1));
  return out;
}

template <>
NumVector<double> NumVector<double>::randomInRange(int n, double low, double high) {
  NumVector<double> out;
  if (n < 0) return out;
  out = NumVector<double>(n);
  double* p = out.refData();
  for (int i = 0; i < n; ++i) p[i] = dbrnnu_(low, high);
  return out;
}

template <>
void NumVector<double>::normalize() {
  double norm = euclideanNorm(*this);
  // A NaN norm fails the comparison and divides, as a real norm would.
  if (std::fabs(norm) <= kNormEpsilon) return;
  double* p = refData();
  for (int i = 0; i < size(); ++i) p[i] /= norm;
}

template <>
NumVector<double> NumVector<double>::normalized() const {
  if (!normalizable(*this)) return *this;
  NumVector<double> out(makeCopy());
  out.normalize();
  return out;
}

template <>
double NumVector<int>::entropy(double scale) const {
  double sum = 0;
  for (int x : *this) {
    if (x == 0) continue;
    double p = x * scale;
    sum += p * std::log(p);
  }
  return -sum;
}

template <>
KivString NumVector<int>::join(const char* prefix, const char* separator,
                               const char* suffix) const {
  return joinWith(*this, prefix, separator, suffix, [](int x) { return itoa(x); });
}

template <>
KivString NumVector<double>::join(const char* prefix, const char* separator,
                                  const char* suffix) const {
  return joinWith(*this, prefix, separator, suffix, [](double x) { return ftoa(x, nullptr); });
}

template <>
bool NumVector<double>::writeBinary(OBinStream* s) const {
  return ::writeBinary(s, static_cast<const GVector<double>&>(*this));
}

// The generic vector reader checks the packed length against the bytes
// left before it sizes the vector, so a forged length allocates nothing.
template <>
bool NumVector<double>::readBinary(IBinStream* s) {
  return ::readBinary(s, static_cast<GVector<double>&>(*this));
}

template <>
bool NumVector<unsigned int>::readBinary(IBinStream* s) {
  return ::readBinary(s, static_cast<GVector<unsigned int>&>(*this));
}

template <>
bool NumVector<double>::writeBinary_old(OBinStream* s) const {
  if (!s->write4(size())) return false;
  for (double x : *this)
    if (!s->write8(x)) return false;
  return true;
}

template <>
bool NumVector<double>::readBinary_old(IBinStream* s) {
  int n = 0;
  if (!s->read4(n)) return false;
  // A negative count (top bit set) or one the bytes left cannot hold fails
  // before anything is allocated, leaving the vector as it was.
  if (n < 0 || n > s->bytesLeft() / 8) return false;
  uResize(n);
  double* p = refData();
  for (int i = 0; i < n; ++i)
    if (!s->read8(p[i])) return false;
  return true;
}

GVector<NumVector<int>> graphAdjacencyLists(int n, int m, const int* edges) {
  GVector<NumVector<int>> lists(n > 0 ? n : 0);
  if (n <= 0 || !edges) return lists;
  NumVector<int>* l = lists.refData();
  for (int k = 0; k < m; ++k) {
    int u = edges[2 * static_cast<long>(k)];
    int v = edges[2 * static_cast<long>(k) + 1];
    l[u].append(v);
    l[v].append(u);
  }
  return lists;
}
