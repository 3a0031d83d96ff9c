// Least vector-set interface and pattern-set templates that the fingerprint
// pattern sets derive from: patterns by index, their count and the generic
// per-pair dissimilarity row. The learning subsystem completes them (inner
// products, norms, subsets, copies, text and binary forms); until then
// only what the chemical pattern sets call is here.
#ifndef VKB_CHEM_FINGERPRINTS_PATTERNSET_SERVICES_H
#define VKB_CHEM_FINGERPRINTS_PATTERNSET_SERVICES_H

class KivBitSet;
template <class T>
class NumVector;

// Squared distances of two patterns: the number of differing bits, and
// the squared Euclidean distance over the entries both vectors have.
double patternSqrDist(const KivBitSet& a, const KivBitSet& b);
double patternSqrDist(const NumVector<float>& a, const NumVector<float>& b);

// A numbered collection of vectors with a dissimilarity between members.
class VectorSet {
public:
  VectorSet() = default;
  VectorSet(const VectorSet&) = delete;
  VectorSet& operator=(const VectorSet&) = delete;
  virtual ~VectorSet() {}

  virtual int nPatterns() const = 0;
  bool isEmpty() const { return nPatterns() == 0; }
  // The squared distance of patterns i and j; diss is it unless a set
  // has a dissimilarity of its own.
  virtual double sqrDist(int i, int j) const = 0;
  virtual double diss(int i, int j) { return sqrDist(i, j); }
  // row[first .. first + n - 1] = diss(i, first .. first + n - 1).
  virtual void fillDissRow(int i, double* row, int first, int n);
  virtual void fillDissRow(int i, float* row, int first, int n);
};

// A vector set whose members are patterns of one type T.
template <class T>
class PatternSet : public VectorSet {
public:
  virtual const T& getVector(int i) const = 0;
  virtual T& refVector(int i) = 0;
};

// Patterns in one owned C array; the count is fixed at creation.
template <class T>
class CArrayPatternSet : public PatternSet<T> {
public:
  explicit CArrayPatternSet(int n) : patterns(n > 0 ? new T[n] : nullptr), count(n > 0 ? n : 0) {}
  ~CArrayPatternSet() override { delete[] patterns; }

  int nPatterns() const override { return count; }
  const T& getVector(int i) const override { return patterns[i]; }
  T& refVector(int i) override { return patterns[i]; }
  double sqrDist(int i, int j) const override { return patternSqrDist(patterns[i], patterns[j]); }

protected:
  T* patterns;
  int count;
};

#endif
