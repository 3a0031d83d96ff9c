// KivVariantVector, the copy-on-write list of KivVariant values (payload of
// the Collection type), KivVariantMap, the shared string-keyed map of values
// (payload of the Map type), and KivVariantVectorFilter, the predicate that
// KivVariantVector::filter applies to map entries.
#ifndef VKB_BASE_VALUES_KIVVARIANTVECTOR_H
#define VKB_BASE_VALUES_KIVVARIANTVECTOR_H

#include "base/values/gvector.h"     // for GVector
#include "base/values/kivmap.h"      // for KivMap
#include "base/values/kivstring.h"   // for the map's keys
#include "base/values/kivvariant.h"  // for the elements

// A predicate on one value; the base class accepts nothing.
class KivVariantVectorFilter {
public:
  virtual ~KivVariantVectorFilter() {}
  virtual bool operator()(const KivVariant& value) const;
};

class KivVariantVector : public GVector<KivVariant> {
public:
  // The process-wide null list.
  static const KivVariantVector null;

  KivVariantVector() {}
  // n Null values; 0 gives an empty, non-null list.
  explicit KivVariantVector(int n) : GVector<KivVariant>(n) {}
  // n copies of value.
  KivVariantVector(int n, const KivVariant& value);
  KivVariantVector(const GVector<KivVariant>& v) : GVector<KivVariant>(v) {}

  // Grows to index + 1 elements (new ones Null) when needed, detaches, and
  // stores a copy of value at index (index >= 0).
  void resizeSetAt(int index, const KivVariant& value);
  // The type of the first element; Null for a null or empty list.
  KivVariantType elementType() const;
  // Whether every element has the type (true for no elements).
  bool allType(int type) const;
  // SVector, RVector or IVector for lists of simple values, else Collection.
  KivVariantType guessSimpleArrayType() const;
  // The number of leaf values, descending into lists and maps.
  int countDeep() const;
  // The Map elements whose entry under key passes the predicate (or, with
  // invert, fails it); elements without such an entry are left out.
  KivVariantVector filter(const KivString& key, const KivVariantVectorFilter& predicate,
                          bool invert) const;

  // ==== text forms (base/values/kivvariant_text.cpp) ====
  // The JSON text with indent 0, as the Collection value prints.
  KivString toString() const;
  // "{" + the items' expression literals joined by "," + "}".
  KivString toEvalString() const;
  // Each element's toString; a null list gives an empty, non-null vector.
  KivStringVector toSVector() const;
  // ==== end text forms ====

  // ==== conversions (base/values/kivvariant_convert.cpp) ====
  // Each element's toInt, capped at 2,147,483,647 (lower values keep their
  // low 32 bits); a null list gives an empty, non-null vector.
  NumVector<int> toIVector() const;
  // Each element's toReal. With qualifiers (at least as many entries as the
  // list), the entry of every Real element receives its qualifier.
  NumVector<double> toRVector(GVector<E_DBSPEC>* qualifiers = nullptr) const;
  // ==== end conversions ====

  // ==== binary forms (base/values/kivvariant_binary.cpp) ====
  // ==== end binary forms ====

  // ==== comparison and arithmetic (base/values/kivvariant_compare.cpp) ====
  // The first non-zero compareTo of elements over the common length, else
  // this count minus the other's.
  int compareTo(const KivVariantVector& o) const;
  // Same count and, at every index, same type, same qualifier and compareTo 0.
  bool equal(const KivVariantVector& o) const;
  // ==== end comparison and arithmetic ====
};

class KivVariantMap : public KivMap<KivString, KivVariant> {
public:
  KivVariantMap() {}
  KivVariantMap(const KivMap<KivString, KivVariant>& m) : KivMap<KivString, KivVariant>(m) {}

  // The sum over the entries, counted as KivVariantVector::countDeep counts.
  int countDeep() const;
  // Evaluates text as an expression; true when its value is a Map, which
  // this map then shares. error, when given, receives the evaluator's
  // message when the text does not parse.
  bool fromString(const KivString& text, KivString* error = nullptr);

  // ==== map text forms (base/values/kivvariant_text.cpp) ====
  // The JSON text with indent 0, as the Map value prints.
  KivString toString() const;
  // Appends (KivString) or prints (VekOut) the JSON text at the indent;
  // no line feed follows. Instantiated for both outputs.
  template <class Out>
  void toJSON(Out& out, int indent) const;
  // ==== end map text forms ====

  // ==== map conversions (base/values/kivvariant_convert.cpp) ====
  // ==== end map conversions ====

  // ==== map binary forms (base/values/kivvariant_binary.cpp) ====
  // 8-byte size of what follows, the packed count, then each entry in key
  // order: the key as a KivString, the value as one variant.
  bool writeBinary(OBinStream* s) const;
  // Inserts the entries read into this map without clearing it; an entry
  // replaces one with the same key. Moves to the record's end also after a
  // failure inside it; entries read before the failure stay.
  bool readBinary(IBinStream* s);
  // ==== end map binary forms ====

  // ==== map comparison and arithmetic (base/values/kivvariant_compare.cpp) ====
  // ==== end map comparison and arithmetic ====
};

#endif
