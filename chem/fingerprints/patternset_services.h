// Least vector-set interface and pattern-set templates that the fingerprint
// pattern sets derive from: patterns by index, their count and the generic
// per-pair dissimilarity row. The learning subsystem completes them (inner
// products, norms, subsets, copies, text and binary forms); until then only
// what the chemical pattern sets call is here.
#ifndef VKB_CHEM_FINGERPRINTS_PATTERNSET_SERVICES_H
#define VKB_CHEM_FINGERPRINTS_PATTERNSET_SERVICES_H

// A numbered collection of vectors with a dissimilarity between members.
class VectorSet {
public:
  VectorSet() = default;
  VectorSet(const VectorSet&) = delete;
  VectorSet& operator=(const VectorSet&) = delete;
  virtual ~VectorSet() {}

  virtual int nPatterns() const = 0;
  bool isEmpty() const { return nPatterns() == 0; }
  virtual double diss(int i, int j) = 0;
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

protected:
  T* patterns;
  int count;
};

#endif
