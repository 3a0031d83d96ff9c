// Vector sets of the learning data: the interface kernels, models and
// clustering reach vectors through (by index: products, norms, distances,
// dissimilarity rows, medoids, conversion to reals, subsets and copies, text
// and binary forms), the pattern sets of one element type with their
// norm-square cache, views through a subset, and the weighted mixed set.
#ifndef VKB_LEARN_DATA_VECTORSET_H
#define VKB_LEARN_DATA_VECTORSET_H

#include "base/eval/subset.h"
#include "base/values/gvector.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"

class OBinStream;
class IBinStream;
class UIStream;
class UOStream;
template <class I, class T>
class SparseVector;
typedef SparseVector<int, double> SparseRVec;
typedef SparseVector<int, int> SparseIVec;

class VectorSet {
public:
  // The kind of vectors a set holds; FloatVector has no name.
  enum PatternType : int {
    Unknown = 0,
    SparseRVector = 1,
    SparseIVector = 2,
    BitVector = 3,
    RVector = 4,
    IVector = 5,
    CharVector = 6,
    MixedVector = 7,
    FloatVector = 8
  };
  enum CopyMode : int { View = 0, Copy = 1 };

  int nofVectors = 0;
  int refCount = 0;

  VectorSet() = default;
  VectorSet(const VectorSet&) = delete;
  VectorSet& operator=(const VectorSet&) = delete;
  virtual ~VectorSet() {}

  bool isEmpty() const { return nofVectors == 0; }
  virtual PatternType type() const { return Unknown; }
  virtual int vectorDim() const { return 0; }
  virtual NumVector<double> colAsRVector(int c) const;
  virtual bool asRVector(int i, double* out, int len) const;
  virtual double ip(int i, int j) const;
  virtual double ip(int i, const VectorSet* other, int j) const;
  virtual double sqrNorm(int i) const { return ip(i, i); }
  virtual double sqrDist(int i, int j) const;
  virtual double sqrDist(int i, const VectorSet* other, int j) const;
  virtual double siml(int i, int j) const { return ip(i, j); }
  virtual double siml(int i, const VectorSet* other, int j) const { return ip(i, other, j); }
  virtual double diss(int i, int j) const { return sqrDist(i, j); }
  // row[k] = diss(i, k) for k = start .. start + count - 1: the row is
  // indexed by k itself.
  virtual void fillDissRow(int i, double* row, int start, int count) const;
  virtual void fillDissRow(int i, float* row, int start, int count) const;
  virtual void accelerateDiss(bool) {}
  // The medoid: the member with the least sum of dissimilarities to the
  // group (the earliest of equal sums); -1 for none.
  virtual int findMean(const int* ids, int n) const;
  virtual VectorSet* makeSubSet(const SubSet& s, CopyMode mode) const;
  virtual VectorSet* makeCopy() const { return nullptr; }
  virtual bool write(UOStream* out) const;
  virtual bool writeBinaryVectorSet(OBinStream* out) const;
  virtual bool readBinaryVectorSet(IBinStream* in);
  virtual void calculateNormSquares(bool) const {}
  virtual bool compatibleWith(const VectorSet* other) const;

  // The whole binary record: tag 0x6E, version, size, kind, body.
  bool writeBinary(OBinStream* out) const;
  // n vectors of kind in text form, one "|" line each; null on failure.
  static VectorSet* create(UIStream* in, PatternType kind, int n);
  // A binary record, new or old form; null on failure.
  static VectorSet* createFromBinary(IBinStream* in);
  static VectorSet* createFromBinary_oldver(char kind, IBinStream* in);
  // An empty set of the kind, or null.
  static VectorSet* createByPatternType(PatternType kind);
  static KivString writePatternType(PatternType t);

  // How deep mixed records may nest inside one another.
  static const int kMaxNesting = 4;
  static VectorSet* createFromBinaryNested(IBinStream* in, int depth);
};

extern const char* const PatternTypeName[8];

// The dense vector text: "(1 2 3 )", "{1,2,3}", "([3] 1 2 3)" (values past
// the bracketed length are read and dropped); for double, float and int.
template <class E>
bool readDense(UIStream* in, NumVector<E>& v);

// Several sets over the same items, each describing them by one kind of
// vector, glued into one set whose products are the weighted sums of the
// parts'.
class MixedVectorSet : public VectorSet {
public:
  GVector<URefPointer<VectorSet> > parts;
  NumVector<double> weights;
  int depth = 0;  // nesting level while a record is read

  MixedVectorSet(int n, int nParts);

  PatternType type() const override { return MixedVector; }
  int vectorDim() const override;
  NumVector<double> colAsRVector(int c) const override;
  bool asRVector(int i, double* out, int len) const override;
  double ip(int i, int j) const override;
  double ip(int i, const VectorSet* other, int j) const override;
  double sqrNorm(int i) const override;
  double sqrDist(int i, int j) const override;
  double sqrDist(int i, const VectorSet* other, int j) const override;
  double siml(int i, int j) const override;
  double siml(int i, const VectorSet* other, int j) const override;
  double diss(int i, int j) const override;
  void accelerateDiss(bool on) override;
  VectorSet* makeSubSet(const SubSet& s, CopyMode mode) const override;
  VectorSet* makeCopy() const override;
  bool write(UOStream*) const override { return false; }
  bool writeBinaryVectorSet(OBinStream* out) const override;
  bool readBinaryVectorSet(IBinStream* in) override;
  void calculateNormSquares(bool on) const override;
  bool compatibleWith(const VectorSet* other) const override;
};

// A set whose vectors all have the element type T (dense real, float or
// integer vectors, bit sets, byte strings, sparse real or integer vectors).
template <class T>
class PatternSet : public VectorSet {
public:
  // Squared norms by index while on; null while off.
  mutable NumVector<double> normSquares;

  virtual const T* getVector(int i) const = 0;

  PatternType type() const override;
  int vectorDim() const override;
  NumVector<double> colAsRVector(int c) const override;
  bool asRVector(int i, double* out, int len) const override;
  double ip(int i, int j) const override;
  double ip(int i, const VectorSet* other, int j) const override;
  double sqrNorm(int i) const override;
  double sqrDist(int i, int j) const override;
  double sqrDist(int i, const VectorSet* other, int j) const override;
  VectorSet* makeSubSet(const SubSet& s, CopyMode mode) const override;
  VectorSet* makeCopy() const override;
  bool write(UOStream* out) const override;
  bool writeBinaryVectorSet(OBinStream* out) const override;
  void calculateNormSquares(bool on) const override;
};

// Owns the vector handles (shared, copy-on-write values).
template <class T>
class CArrayPatternSet : public PatternSet<T> {
public:
  GVector<T> vectors;

  CArrayPatternSet() {}
  // n null vectors, for creators that fill them at once.
  explicit CArrayPatternSet(int n) { uResize(n > 0 ? n : 0); }
  explicit CArrayPatternSet(const PatternSet<T>* from);
  // The vectors of from at the indices of s; empty when s is drawn from a
  // universe of another size.
  CArrayPatternSet(const PatternSet<T>* from, const SubSet& s);

  void uResize(int n);
  const T* getVector(int i) const override { return vectors.data() + i; }
  // The writable handle of vector i.
  T& refVector(int i) { return vectors.r(i); }
  bool readBinaryVectorSet(IBinStream* in) override;
};

// A view that picks vectors of another pattern set through a subset.
template <class T>
class PatternSubSet : public PatternSet<T> {
public:
  const PatternSet<T>* parent;
  SubSet subSet;

  PatternSubSet(const PatternSet<T>* parent, const SubSet& s);
  ~PatternSubSet() override;
  const T* getVector(int i) const override { return parent->getVector(subSet.indexes[i]); }
};

#endif
