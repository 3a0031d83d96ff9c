// KivAbstractVector, the polymorphic vector of heavy elements that a Vector
// variant holds (every element passes through it as a KivVariant), and its
// one implementation KivAbstractGVector<T> over a copy-on-write GVector of T.
#ifndef VKB_BASE_VALUES_KIVABSTRACTVECTOR_H
#define VKB_BASE_VALUES_KIVABSTRACTVECTOR_H

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"   // for the element flags
#include "base/values/kivpointer.h"  // for the Vector variant that mid makes
#include "base/values/kivvariant.h"

class KivAbstractVector {
public:
  int elementType;        // KivVariantType code of the elements, fixed at creation
  KivBitSet elementFlags;  // one bit per element; null in every vector made here
  int refCount;           // URefPointer holders; the last release deletes

  explicit KivAbstractVector(int type) : elementType(type), refCount(0) {}
  KivAbstractVector(const KivAbstractVector&) = delete;
  KivAbstractVector& operator=(const KivAbstractVector&) = delete;
  virtual ~KivAbstractVector() {}

  // A new vector sharing this one's element payload, reference count 0.
  virtual KivAbstractVector* makeCopy() const = 0;
  // Detaches the element payload from other sharers.
  virtual void unlink() {}
  // Element i as a variant; 0 <= i < size ().
  virtual KivVariant at(int index) const = 0;
  // A Vector variant over elements start .. start + n - 1 (n = -1: to the end).
  virtual KivVariant mid(int start, int n) const = 0;
  // Element i = the value converted, without detaching (callers unlink first).
  virtual void qSetAt(int index, const KivVariant& value) = 0;
  virtual void setAll(const KivVariant& value) = 0;
  // Grows to index + 1 elements when shorter, then sets element index.
  virtual void resizeSetAt(int index, const KivVariant& value) = 0;
  virtual void insertAt(int index, const KivVariant& value) = 0;
  virtual void append(const KivVariant& value) { insertAt(size(), value); }
  virtual int size() const = 0;
  virtual void remove(int index, int n) = 0;

  // A new vector of n default elements of the type (Chemical, Reaction,
  // Sequence and Molob through their registered tables), reference count 0;
  // null for the other type codes or a missing table.
  static KivAbstractVector* create(int n, int elementType);
};

// The conversions that turn a variant into an element; the success flag of
// the accessors is not wanted here. Elements of the upper layers' types use
// the copyTo they define.
namespace kivabstractvector_h {
void toElement(const KivVariant& v, KivBitSet& out);
void toElement(const KivVariant& v, KivStringVector& out);
void toElement(const KivVariant& v, NumVector<int>& out);
void toElement(const KivVariant& v, NumVector<double>& out);
void toElement(const KivVariant& v, KivImage& out);
void toElement(const KivVariant& v, KivDate& out);
template <class T>
void toElement(const KivVariant& v, T& out) {
  v.copyTo(out);
}
}  // namespace kivabstractvector_h

// Instantiated in base for KivBitSet, KivStringVector, NumVector<int>,
// NumVector<double>, KivImage and KivDate; the upper layers instantiate it
// for Chemical, Reaction, Sequence and VekMolob in their vector factories.
template <class T>
class KivAbstractGVector : public KivAbstractVector {
public:
  GVector<T> elements;  // may share its payload with other abstract vectors

  // n default elements (n < 0 counts as 0).
  KivAbstractGVector(int type, int n) : KivAbstractVector(type), elements(n > 0 ? n : 0) {}
  KivAbstractGVector(int type, const GVector<T>& e) : KivAbstractVector(type), elements(e) {}

  KivAbstractVector* makeCopy() const override {
    return new KivAbstractGVector(elementType, elements);
  }
  void unlink() override { elements.unlink(); }
  KivVariant at(int index) const override { return KivVariant(elements[index]); }
  KivVariant mid(int start, int n) const override {
    URefPointer<KivAbstractVector> p(new KivAbstractGVector(elementType, elements.mid(start, n)));
    return KivVariant(p);
  }
  // r () detaches only a shared payload, which callers have done already.
  void qSetAt(int index, const KivVariant& value) override {
    kivabstractvector_h::toElement(value, elements.r(index));
  }
  void setAll(const KivVariant& value) override {
    elements.setAll(converted(value));
  }
  void resizeSetAt(int index, const KivVariant& value) override {
    T x = converted(value);
    if (index >= elements.size()) elements.resizeDataSafe(index + 1, T());
    elements.r(index) = x;
  }
  void insertAt(int index, const KivVariant& value) override {
    elements.insertAt(index, converted(value), 1);
  }
  void append(const KivVariant& value) override { elements.append(converted(value)); }
  int size() const override { return elements.size(); }
  void remove(int index, int n) override { elements.remove(index, n); }

private:
  static T converted(const KivVariant& value) {
    T x;
    kivabstractvector_h::toElement(value, x);
    return x;
  }
};

#endif
