// The vector-set interface's default behaviour, the pattern-set operations
// per element type (products and distances in the element's own arithmetic,
// the norm-square cache, views and copies) and the weighted mixed set.
#include "learn/data/vectorset.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/values/kivbitset.h"
#include "base/values/sparsevector.h"

// Indexed by the integer value of PatternType, so the order here must follow the enum;
// writePatternType relies on this table having eight entries.
const char* const PatternTypeName[8] = {"Unknown",  "SparseRVector", "SparseIVector", "BitVector",
                                        "RVector",  "IVector",       "CharVector",    "MixedVector"};

// The range test runs before the lookup, so a value outside 0 to 7 gives "Error" instead of
// reading past the table.
KivString VectorSet::writePatternType(PatternType t) {
  int v = static_cast<int>(t);
  return KivString(v >= 0 && v < 8 ? PatternTypeName[v] : "Error");
}

// ---- defaults ----

NumVector<double> VectorSet::colAsRVector(int) const { return NumVector<double>(); }
// False tells the caller that out was not filled; the mixed set passes such a refusal on for the
// whole row.
bool VectorSet::asRVector(int, double*, int) const { return false; }
// A set that keeps this default but uses the sqrDist below gets just the sum of the two square
// norms, because the product term is zero.
double VectorSet::ip(int, int) const { return 0.0; }
double VectorSet::ip(int, const VectorSet*, int) const { return 0.0; }

// Uses |a-b|^2 = |a|^2 + |b|^2 - 2ab, so a derived set needs only sqrNorm and ip. For (1,2) and
// (3,5): 5 + 34 - 2*13 = 13, which equals 2^2 + 3^2.
double VectorSet::sqrDist(int i, int j) const {
  double s = sqrNorm(i) + sqrNorm(j);
  return s + -2.0 * ip(i, j);
}

double VectorSet::sqrDist(int i, const VectorSet* other, int j) const {
  double s = sqrNorm(i) + other->sqrNorm(j);
  return s + -2.0 * ip(i, other, j);
}

// The row is indexed by the vector number k, not by k - start, so row must reach at least start +
// count entries; entries before start stay untouched.
void VectorSet::fillDissRow(int i, double* row, int start, int count) const {
  for (int k = start; k < start + count; ++k) row[k] = diss(i, k);
}

void VectorSet::fillDissRow(int i, float* row, int start, int count) const {
  for (int k = start; k < start + count; ++k) row[k] = static_cast<float>(diss(i, k));
}

// Picks the listed vector with the smallest sum of dissimilarities to all the listed ones, which
// costs n*n calls of diss. The result is a member of ids, not a position in it. With sums 5, 3 and
// 3 the second id wins, since only a strictly smaller sum replaces the best.
int VectorSet::findMean(const int* ids, int n) const {
  double best = std::numeric_limits<double>::infinity();
  int answer = -1;
  for (int a = 0; a < n; ++a) {
    double s = 0.0;
    for (int b = 0; b < n; ++b) s += diss(ids[a], ids[b]);
    if (s < best) {
      best = s;
      answer = ids[a];
    }
  }
  // Still -1 when n is 0 or when no sum was below infinity, which includes sums that are NaN.
  return answer;
}

VectorSet* VectorSet::makeSubSet(const SubSet&, CopyMode) const { return nullptr; }
bool VectorSet::write(UOStream*) const { return false; }
bool VectorSet::writeBinaryVectorSet(OBinStream*) const { return false; }
bool VectorSet::readBinaryVectorSet(IBinStream*) { return false; }

// The numbers of vectors are not compared. A pattern set without vectors reports dimension 0, so
// it does not match a filled set whose dimension is positive.
bool VectorSet::compatibleWith(const VectorSet* other) const {
  return other && type() == other->type() && vectorDim() == other->vectorDim();
}

// ---- mixed sets ----

MixedVectorSet::MixedVectorSet(int n, int nParts) {
  nofVectors = n;
  // A negative count becomes an empty set. The slots must be given their parts before any other
  // operation runs, because the loops below use parts[p] without a check.
  parts = GVector<URefPointer<VectorSet> >(nParts > 0 ? nParts : 0);
  weights = NumVector<double>(GVector<double>(nParts > 0 ? nParts : 0));
}

int MixedVectorSet::vectorDim() const {
  int d = 0;
  for (int p = 0; p < parts.size(); ++p) d += parts[p]->vectorDim();
  return d;
}

// Treats the parts as laid side by side and finds the one that holds column c. With dimensions 3
// and 2, column 4 is column 1 of the second part.
NumVector<double> MixedVectorSet::colAsRVector(int c) const {
  int start = 0;
  int m = parts.size();
  for (int p = 0; p < m; ++p) {
    int d = parts[p]->vectorDim();
    // The last part also receives columns beyond the total dimension, so the final return is
    // reached only when there are no parts.
    if (start + d > c || p == m - 1) return parts[p]->colAsRVector(c - start);
    start += d;
  }
  return NumVector<double>();
}

// Writes the parts one after another into out. A len above the total dimension is accepted and the
// tail is left as it was; a smaller one fails. On failure the parts already converted remain
// written in out.
bool MixedVectorSet::asRVector(int i, double* out, int len) const {
  int offset = 0;
  for (int p = 0; p < parts.size(); ++p) {
    int d = parts[p]->vectorDim();
    if (offset + d > len) return false;
    if (!parts[p]->asRVector(i, out + offset, d)) return false;
    offset += d;
  }
  return true;
}

namespace vectorset_cpp {

// The cast is unchecked: the argument must really be a mixed set. Callers of the two-set
// operations establish this with compatibleWith, which tests the type before it uses this cast.
const MixedVectorSet* mixed(const VectorSet* s) { return static_cast<const MixedVectorSet*>(s); }

}  // namespace vectorset_cpp

// Forms the whole function body, with expr evaluated anew for each part index p. Weights 0.5 and 2
// with part values 4 and 3 give 0.5*4 + 2*3 = 8.
#define VKB_MIXED_SUM(expr)                                      \
  double s = 0.0;                                                \
  for (int p = 0; p < parts.size(); ++p) s += weights[p] * (expr); \
  return s

double MixedVectorSet::ip(int i, int j) const { VKB_MIXED_SUM(parts[p]->ip(i, j)); }
// Only this set's weights count; those of o are ignored, so swapping the two sets can change the
// result when their weights differ.
double MixedVectorSet::ip(int i, const VectorSet* o, int j) const {
  VKB_MIXED_SUM(parts[p]->ip(i, vectorset_cpp::mixed(o)->parts[p], j));
}
double MixedVectorSet::sqrNorm(int i) const { VKB_MIXED_SUM(parts[p]->sqrNorm(i)); }
// Asks each part for its distance instead of combining the mixed norms, so a part can use its own
// cached norms. Weights enter linearly here as in ip and sqrNorm, which keeps the three
// consistent.
double MixedVectorSet::sqrDist(int i, int j) const { VKB_MIXED_SUM(parts[p]->sqrDist(i, j)); }
double MixedVectorSet::sqrDist(int i, const VectorSet* o, int j) const {
  VKB_MIXED_SUM(parts[p]->sqrDist(i, vectorset_cpp::mixed(o)->parts[p], j));
}
double MixedVectorSet::siml(int i, int j) const { VKB_MIXED_SUM(parts[p]->siml(i, j)); }
double MixedVectorSet::siml(int i, const VectorSet* o, int j) const {
  VKB_MIXED_SUM(parts[p]->siml(i, vectorset_cpp::mixed(o)->parts[p], j));
}
double MixedVectorSet::diss(int i, int j) const { VKB_MIXED_SUM(parts[p]->diss(i, j)); }

#undef VKB_MIXED_SUM

void MixedVectorSet::accelerateDiss(bool on) {
  parts.unlink();
  for (int p = 0; p < parts.size(); ++p) parts[p]->accelerateDiss(on);
}

// Const for the mixed set, yet it changes the caches inside the parts, so any other holder of the
// same part sees the change.
void MixedVectorSet::calculateNormSquares(bool on) const {
  for (int p = 0; p < parts.size(); ++p) parts[p]->calculateNormSquares(on);
}

// Parts are compared pairwise in order, so the same parts in another order can fail. Weights are
// not compared.
bool MixedVectorSet::compatibleWith(const VectorSet* other) const {
  if (!other || other->type() != MixedVector) return false;
  const MixedVectorSet* o = vectorset_cpp::mixed(other);
  if (o->parts.size() != parts.size()) return false;
  for (int p = 0; p < parts.size(); ++p)
    if (!parts[p]->compatibleWith(o->parts[p])) return false;
  return true;
}

VectorSet* MixedVectorSet::makeCopy() const {
  MixedVectorSet* m = new MixedVectorSet(nofVectors, parts.size());
  for (int p = 0; p < parts.size(); ++p) {
    VectorSet* c = parts[p]->makeCopy();
    // One part that cannot be copied makes the whole copy fail; the partly filled set is deleted
    // so that no incomplete set reaches the caller.
    if (!c) {
      delete m;
      return nullptr;
    }
    m->parts.r(p) = c;
    m->weights.r(p) = weights[p];
  }
  return m;
}

VectorSet* MixedVectorSet::makeSubSet(const SubSet& s, CopyMode mode) const {
  // Refuses other modes before anything is allocated.
  if (mode != View && mode != Copy) return nullptr;
  MixedVectorSet* m = new MixedVectorSet(0, parts.size());
  for (int p = 0; p < parts.size(); ++p) {
    VectorSet* c = parts[p]->makeSubSet(s, mode);
    if (!c) {
      delete m;
      return nullptr;
    }
    m->parts.r(p) = c;
    m->weights.r(p) = weights[p];
    // The row count comes from the first part's subset rather than from s, because a part may
    // return fewer rows than s lists. A set without parts therefore gets a count of 0.
    if (p == 0) m->nofVectors = c->nofVectors;
  }
  return m;
}

// ---- pattern sets: per element type ----

namespace vectorset_cpp {

// Left undefined on purpose of use: an element type without a specialisation below fails to
// compile as soon as PatternSet needs its operations.
template <class T>
struct Kind;

// Integer sums wrap at 32 bits (as unsigned, so without undefined
// overflow); real sums stay in their own type.
template <class E>
struct Acc {
  typedef E A;
  static E back(A a) { return a; }
};
template <>
struct Acc<int> {
  // Unsigned arithmetic is defined modulo 2^32, where signed overflow would be undefined. For
  // example 50000 * 50000 = 2500000000 comes back as -1794967296.
  typedef unsigned A;
  static int back(A a) { return static_cast<int>(a); }
};

// Dense vectors: sums in the element type, over the length of the first.
template <class E, VectorSet::PatternType K>
struct DenseKind {
  typedef NumVector<E> V;
  static const VectorSet::PatternType kind = K;
  static int dim(const V& v) { return v.size(); }
  typedef typename Acc<E>::A A;
  // Four running sums break the chain of dependent additions (rows of
  // dissimilarities are a product per pair); still in the element type.
  static E dot(const V& a, const V& b) {
    // The second vector is read up to the length of the first without a check, so b must have at
    // least as many elements as a.
    const E* p = a.data();
    const E* q = b.data();
    int n = a.size(), k = 0;
    A s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    // Takes full groups of four; for n = 10 two rounds cover 0 to 7 and the loop after it adds
    // elements 8 and 9 to s0.
    for (; k + 4 <= n; k += 4) {
      s0 += static_cast<A>(p[k]) * static_cast<A>(q[k]);
      s1 += static_cast<A>(p[k + 1]) * static_cast<A>(q[k + 1]);
      s2 += static_cast<A>(p[k + 2]) * static_cast<A>(q[k + 2]);
      s3 += static_cast<A>(p[k + 3]) * static_cast<A>(q[k + 3]);
    }
    for (; k < n; ++k) s0 += static_cast<A>(p[k]) * static_cast<A>(q[k]);
    // For real types the grouping of the sums decides the rounding, so regrouping them can change
    // the last digits of results; for int the order has no effect.
    return Acc<E>::back((s0 + s1) + (s2 + s3));
  }
  static double ip(const V& a, const V& b) { return static_cast<double>(dot(a, b)); }
  static double norm(const V& a) { return ip(a, a); }
  static double dist(const V& a, const V& b) {
    A s = 0;
    for (int k = 0; k < a.size(); ++k) {
      // For int a negative difference wraps, but its square is still right modulo 2^32: 3 - 5
      // becomes 2^32 - 2, whose square reduces to 4.
      A d = static_cast<A>(a[k]) - static_cast<A>(b[k]);
      s += d * d;
    }
    return static_cast<double>(Acc<E>::back(s));
  }
  // The type returned by dot selects the cachedTail overload, so the doubling of the product
  // happens in the element's own arithmetic before the result is widened to double.
  static double cachedDist(double na, double nb, const V& a, const V& b) {
    return cachedTail(na, nb, dot(a, b));
  }
  static double cachedTail(double na, double nb, double p) { return (na + nb) + -2.0 * p; }
  static double cachedTail(double na, double nb, float p) {
    float m = -2.0f * p;
    return (na + nb) + static_cast<double>(m);
  }
  static double cachedTail(double na, double nb, int p) {
    // The doubling wraps like the integer sums, so a product of 2^30 or more turns into a negative
    // m.
    int m = static_cast<int>(2u * static_cast<unsigned>(p));
    return (na + nb) - static_cast<double>(m);
  }
  static double at(const V& v, int c) { return static_cast<double>(v[c]); }
  // The length must match exactly; otherwise nothing is written.
  static bool toReal(const V& v, double* out, int len) {
    if (len != v.size()) return false;
    for (int k = 0; k < len; ++k) out[k] = static_cast<double>(v[k]);
    return true;
  }
};

template <>
struct Kind<NumVector<double> > : DenseKind<double, VectorSet::RVector> {};
template <>
struct Kind<NumVector<float> > : DenseKind<float, VectorSet::FloatVector> {};
template <>
struct Kind<NumVector<int> > : DenseKind<int, VectorSet::IVector> {};

template <>
struct Kind<KivBitSet> {
  typedef KivBitSet V;
  static const VectorSet::PatternType kind = VectorSet::BitVector;
  static int dim(const V& v) { return v.size(); }
  // Counts the bits set in both vectors, which is the dot product of two 0/1 vectors; the norm is
  // therefore just the number of set bits.
  static double ip(const V& a, const V& b) { return (a & b).weight(); }
  static double norm(const V& a) { return a.weight(); }
  static double dist(const V& a, const V& b) { return KivBitSet::sqrDist(a, b); }
  static double cachedDist(double na, double nb, const V& a, const V& b) {
    // Gives the number of differing bits: with 3 and 2 bits set and 1 in common, 3 + 2 - 2 = 3.
    int m = 2 * (a & b).weight();
    return (na + nb) - static_cast<double>(m);
  }
  static double at(const V& v, int c) { return v[c] ? 1.0 : 0.0; }
  static bool toReal(const V& v, double* out, int len) {
    if (len != v.size()) return false;
    for (int k = 0; k < len; ++k) out[k] = v[k] ? 1.0 : 0.0;
    return true;
  }
};

template <>
struct Kind<KivString> {
  typedef KivString V;
  static const VectorSet::PatternType kind = VectorSet::CharVector;
  static int dim(const V& v) { return v.length(); }
  // Counts the positions at which both strings hold the same character, up to the shorter length.
  // A string matches itself everywhere, so its norm is its length.
  static double ip(const V& a, const V& b) {
    int n = a.length() < b.length() ? a.length() : b.length();
    const char* p = a.c_str();
    const char* q = b.c_str();
    int s = 0;
    for (int k = 0; k < n; ++k) s += p[k] == q[k];
    return s;
  }
  static double norm(const V& a) { return a.length(); }
  // "ACGT" and "ACC" agree at two positions, giving 4 + 3 - 2*2 = 3. In strings of equal length
  // each mismatch adds 2.
  static double dist(const V& a, const V& b) { return a.length() + b.length() - 2 * ip(a, b); }
  static double cachedDist(double na, double nb, const V& a, const V& b) {
    int m = 2 * static_cast<int>(ip(a, b));
    return (na + nb) - static_cast<double>(m);
  }
  // The cast fixes the sign whatever the platform's plain char is: byte 200 reads as -56
  // everywhere, in toReal as well.
  static double at(const V& v, int c) { return static_cast<signed char>(v.c_str()[c]); }
  static bool toReal(const V& v, double* out, int len) {
    if (len != v.length()) return false;
    const char* p = v.c_str();
    for (int k = 0; k < len; ++k) out[k] = static_cast<signed char>(p[k]);
    return true;
  }
};

template <class E, VectorSet::PatternType K>
struct SparseKind {
  typedef SparseVector<int, E> V;
  static const VectorSet::PatternType kind = K;
  // An unbounded dimension is reported as 0, and toReal expects the same length 0 for it.
  static int dim(const V& v) { return v.infiniteDim() ? 0 : v.dimension(); }
  static double ip(const V& a, const V& b) { return static_cast<double>(V::ip(a, b)); }
  typedef typename Acc<E>::A A;
  static double norm(const V& a) {
    if (a.isNull()) return 0.0;
    A d = static_cast<A>(a.defaultValue());
    // Components that are not stored all have the default value and are counted in one step:
    // dimension 10 with 3 stored and default 2 contributes 4 * 7 = 28. The stored squares are
    // added afterwards. The subtraction is done in 64 bits before the cast to the sum type.
    A s = d * d * static_cast<A>(static_cast<int64_t>(a.dimension()) - a.count());
    for (int k = 0; k < a.count(); ++k) s += static_cast<A>(a.valueAt(k)) * static_cast<A>(a.valueAt(k));
    return static_cast<double>(Acc<E>::back(s));
  }
  static double dist(const V& a, const V& b) { return static_cast<double>(V::sqrDist(a, b)); }
  static double cachedDist(double na, double nb, const V& a, const V& b) {
    E m = Acc<E>::back(static_cast<A>(2) * static_cast<A>(V::ip(a, b)));
    return (na + nb) - static_cast<double>(m);
  }
  // The value at component number c (from 1), by binary search.
  static double valueAt(const V& v, int c) {
    if (v.isNull()) return 0.0;
    // The search needs the stored indexes in ascending order. With nothing stored hi starts at -1,
    // the loop is skipped and the default value is returned.
    int lo = 0, hi = v.count() - 1;
    while (lo <= hi) {
      int mid = lo + (hi - lo) / 2;
      int x = v.indexAt(mid);
      if (x == c) return static_cast<double>(v.valueAt(mid));
      if (x < c) lo = mid + 1;
      else hi = mid - 1;
    }
    return static_cast<double>(v.defaultValue());
  }
  // Columns count from 0 but components from 1, so column 0 reads component 1.
  static double at(const V& v, int c) { return valueAt(v, c + 1); }
  static bool toReal(const V& v, double* out, int len) {
    // Null and unbounded vectors convert only to length 0, which succeeds without writing
    // anything.
    int expected = (v.isNull() || v.infiniteDim()) ? 0 : v.dimension();
    if (len != expected) return false;
    for (int p = 1; p <= len; ++p) out[p - 1] = valueAt(v, p);
    return true;
  }
};

template <>
struct Kind<SparseVector<int, double> > : SparseKind<double, VectorSet::SparseRVector> {};
template <>
struct Kind<SparseVector<int, int> > : SparseKind<int, VectorSet::SparseIVector> {};

}  // namespace vectorset_cpp

using vectorset_cpp::Kind;

template <class T>
VectorSet::PatternType PatternSet<T>::type() const {
  return Kind<T>::kind;
}

// The first vector speaks for the whole set; vectors of another length are not noticed here, but
// asRVector refuses them when it is called with this dimension.
template <class T>
int PatternSet<T>::vectorDim() const {
  return this->nofVectors > 0 ? Kind<T>::dim(*getVector(0)) : 0;
}

template <class T>
NumVector<double> PatternSet<T>::colAsRVector(int c) const {
  NumVector<double> col(GVector<double>(this->nofVectors));
  for (int i = 0; i < this->nofVectors; ++i) col.r(i) = Kind<T>::at(*getVector(i), c);
  return col;
}

template <class T>
bool PatternSet<T>::asRVector(int i, double* out, int len) const {
  return Kind<T>::toReal(*getVector(i), out, len);
}

template <class T>
double PatternSet<T>::ip(int i, int j) const {
  return Kind<T>::ip(*getVector(i), *getVector(j));
}

// The cast takes for granted that other holds the same element type T, so compatibility must be
// settled before the call.
template <class T>
double PatternSet<T>::ip(int i, const VectorSet* other, int j) const {
  return Kind<T>::ip(*getVector(i), *static_cast<const PatternSet<T>*>(other)->getVector(j));
}

template <class T>
double PatternSet<T>::sqrNorm(int i) const {
  // A null normSquares means that caching is off, and the norm is then computed on every call.
  if (!normSquares.isNull()) return normSquares[i];
  return Kind<T>::norm(*getVector(i));
}

template <class T>
double PatternSet<T>::sqrDist(int i, int j) const {
  if (!normSquares.isNull())
    return Kind<T>::cachedDist(normSquares[i], normSquares[j], *getVector(i), *getVector(j));
  return Kind<T>::dist(*getVector(i), *getVector(j));
}

template <class T>
double PatternSet<T>::sqrDist(int i, const VectorSet* other, int j) const {
  const PatternSet<T>* o = static_cast<const PatternSet<T>*>(other);
  // The shortcut needs the caches of both sets; if either is missing, the distance is computed
  // directly from the vectors.
  if (!normSquares.isNull() && !o->normSquares.isNull())
    return Kind<T>::cachedDist(normSquares[i], o->normSquares[j], *getVector(i), *o->getVector(j));
  return Kind<T>::dist(*getVector(i), *o->getVector(j));
}

template <class T>
void PatternSet<T>::calculateNormSquares(bool on) const {
  if (!on) {
    normSquares = NumVector<double>();
    return;
  }
  // An existing cache is kept as it is. After vectors have changed, switch it off and on again to
  // get new norms, since a second call with true does nothing.
  if (!normSquares.isNull()) return;
  NumVector<double> c(GVector<double>(this->nofVectors));
  for (int i = 0; i < this->nofVectors; ++i) c.r(i) = Kind<T>::norm(*getVector(i));
  normSquares = c;
}

template <class T>
VectorSet* PatternSet<T>::makeCopy() const {
  return new CArrayPatternSet<T>(this);
}

template <class T>
VectorSet* PatternSet<T>::makeSubSet(const SubSet& s, CopyMode mode) const {
  // The view refers to this set's vectors, while Copy duplicates the selected ones into a set of
  // their own. The cached norms go along with a view but not with a copy.
  if (mode == View) return new PatternSubSet<T>(this, s);
  if (mode == Copy) return new CArrayPatternSet<T>(this, s);
  return nullptr;
}

template <class T>
CArrayPatternSet<T>::CArrayPatternSet(const PatternSet<T>* from) {
  uResize(from->nofVectors);
  for (int i = 0; i < from->nofVectors; ++i) vectors.r(i) = *from->getVector(i);
}

template <class T>
CArrayPatternSet<T>::CArrayPatternSet(const PatternSet<T>* from, const SubSet& s) {
  // The selection must have been made for a set of this many vectors; otherwise nothing is copied.
  if (s.bits.size() != from->nofVectors) return;
  int m = s.indexes.size();
  uResize(m);
  // Vector k of the copy is the one numbered s.indexes[k], so the order of the indexes becomes the
  // order of the new set.
  for (int k = 0; k < m; ++k) vectors.r(k) = *from->getVector(s.indexes[k]);
}

template <class T>
void CArrayPatternSet<T>::uResize(int n) {
  // The first allocation asks for more than needed, 16 entries for n = 10, and for at least one
  // when n is 0; the next call then sets the length to n.
  if (vectors.isNull()) vectors = GVector<T>(n + n / 2 + 1);
  vectors.uResize(n);
  this->nofVectors = n;
}

template <class T>
PatternSubSet<T>::PatternSubSet(const PatternSet<T>* p, const SubSet& s) : parent(p), subSet(s) {
  // The view reads its vectors from the parent, so it counts as a user of it. The destructor must
  // lower the count exactly once to match; the cast is needed because the parent is held as const.
  ++const_cast<PatternSet<T>*>(parent)->refCount;
  this->nofVectors = subSet.indexes.size();
  if (!parent->normSquares.isNull()) {
    NumVector<double> c(GVector<double>(this->nofVectors));
    // Takes over the parent's norms in the view's own numbering: with indexes 4 and 7, entry 0 is
    // the norm of parent vector 4. This is a snapshot, so caching switched on or off in the parent
    // later does not reach the view.
    for (int k = 0; k < this->nofVectors; ++k) c.r(k) = parent->normSquares[subSet.indexes[k]];
    this->normSquares = c;
  }
}

template <class T>
PatternSubSet<T>::~PatternSubSet() {
  --const_cast<PatternSet<T>*>(parent)->refCount;
}

// The sparse types appear under names without a comma, because the comma in SparseVector<int,
// double> would split the macro argument in two.
#define VKB_PATTERN_KINDS(X)       \
  X(NumVector<double>)             \
  X(NumVector<float>)              \
  X(NumVector<int>)                \
  X(KivBitSet)                     \
  X(KivString)                     \
  X(SparseRVec)     \
  X(SparseIVec)

#define VKB_INSTANTIATE(T)             \
  template class PatternSet<T>;        \
  template class CArrayPatternSet<T>;  \
  template class PatternSubSet<T>;
// The template bodies live in this source file, so other files can link only to the types
// instantiated here. A new element type needs both a Kind specialisation and an entry in the list.
VKB_PATTERN_KINDS(VKB_INSTANTIATE)
#undef VKB_INSTANTIATE
