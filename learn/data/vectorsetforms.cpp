// The text and binary forms of vector sets: one "|" line per vector, the
// tagged, versioned and sized record with the kind's body, the older record
// without version, and the mixed body of weighted part records. Readers of
// records check every count against the bytes left before sizing anything
// and reject sets whose vectors do not share vector 0's layout, since the
// products assume one length per set.
#include "learn/data/vectorset.h"

#include <cstdint>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "base/values/sparsevector.h"

namespace vectorsetforms_cpp {

// ---- one vector: text ----

template <class E>
bool writeText(UOStream* out, const NumVector<E>& v) {
  // A failed write does not stop the loop, but the trailing "&& ok" keeps the result false from
  // then on. The values 1 2 3 come out as "(1 2 3 )", and the blank before the bracket is one that
  // readDense skips.
  bool ok = out->write("(");
  for (int k = 0; k < v.size(); ++k) ok = out->write(v[k]) && out->write(" ") && ok;
  return out->write(")") && ok;
}
bool writeText(UOStream* out, const KivBitSet& v) { return v.printTo(out, "", ""); }
bool writeText(UOStream* out, const KivString& v) { return out->writeBytes(v.length(), v.c_str()); }
template <class E>
bool writeText(UOStream* out, const SparseVector<int, E>& v) {
  return v.writeTo(out);
}

template <class E>
bool readText(UIStream* in, NumVector<E>& v) { return readDense(in, v); }
bool readText(UIStream* in, KivBitSet& v) { return v.readFrom(in); }
template <class E>
bool readText(UIStream* in, SparseVector<int, E>& v) {
  return v.readFrom(in);
}
// Strings are written as their bytes: read them back up to the line end.
bool readText(UIStream* in, KivString& v) {
  // The bytes are gathered in a local string and assigned at the end. The line end goes back to
  // the stream, where readTextBody steps over it while looking for the next "|".
  KivString s("");
  for (int c = in->get(); c >= 0 && c != '\n'; c = in->get()) {
    s.append(static_cast<char>(c));
  }
  in->putback('\n');
  v = s;
  return true;
}

// ---- one vector: binary ----

template <class E>
bool writeElem(OBinStream* out, E x);
// The element type fixes the width in the record: 8 bytes for double, 4 for float and int.
// readElem must keep the same widths, and readElems relies on them matching sizeof(E).
template <>
bool writeElem(OBinStream* out, double x) { return out->write8(x); }
template <>
bool writeElem(OBinStream* out, float x) { return out->write4(x); }
template <>
bool writeElem(OBinStream* out, int x) { return out->write4(x); }
template <class E>
bool readElem(IBinStream* in, E& x);
template <>
bool readElem(IBinStream* in, double& x) { return in->read8(x); }
template <>
bool readElem(IBinStream* in, float& x) { return in->read4(x); }
template <>
bool readElem(IBinStream* in, int& x) { return in->read4(x); }

// A null vector gets a marker of its own instead of length 0, so that readRecord can give back a
// null vector and not an empty one.
template <class E>
bool writeRecord(OBinStream* out, const NumVector<E>& v) {
  if (v.isNull()) return out->writePackedNull();
  bool ok = out->writePackedLength(v.size());
  for (int k = 0; k < v.size(); ++k) ok = writeElem(out, v[k]) && ok;
  return ok;
}
bool writeRecord(OBinStream* out, const KivBitSet& v) { return v.writeBinary(out); }
bool writeRecord(OBinStream* out, const KivString& v) { return v.writeBinary(out); }
template <class E>
bool writeRecord(OBinStream* out, const SparseVector<int, E>& v) {
  return v.writeBinary(out);
}

// n elements of E, checked against the bytes left before the vector is sized.
template <class E>
bool readElems(IBinStream* in, NumVector<E>& v, int64_t n) {
  // Dividing the bytes left, instead of multiplying n, keeps a huge count from overflowing the
  // test. With 20 bytes left and 8-byte doubles the limit is 20 / 8 = 2, so n = 3 is refused
  // before any memory is taken.
  if (n < 0 || n > in->bytesLeft() / static_cast<int64_t>(sizeof(E))) return false;
  NumVector<E> r(GVector<E>(static_cast<int>(n)));
  for (int k = 0; k < n; ++k)
    if (!readElem(in, r.r(k))) return false;
  // The target is assigned after the last element has been read, so a record that breaks off
  // leaves v as it was.
  v = r;
  return true;
}

template <class E>
bool readRecord(IBinStream* in, NumVector<E>& v) {
  int n = 0;
  bool isNull = false;
  if (!in->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    v = NumVector<E>();
    return true;
  }
  return readElems(in, v, n);
}
bool readRecord(IBinStream* in, KivBitSet& v) { return v.readBinary(in); }
bool readRecord(IBinStream* in, KivString& v) { return v.readBinary(in); }
template <class E>
bool readRecord(IBinStream* in, SparseVector<int, E>& v) {
  return v.readBinary(in);
}

// The old record: kinds 4 and 5 as a uint32 length and the elements.
template <class E>
bool readOld(IBinStream* in, NumVector<E>& v) {
  // The length is read unsigned and widened to 64 bits, so a value with the top bit set reaches
  // the check in readElems as a large count and not as a negative one.
  unsigned int n = 0;
  if (!in->read4(n)) return false;
  return readElems(in, v, static_cast<int64_t>(n));
}
bool readOld(IBinStream* in, KivBitSet& v) { return v.readBinary_old(in); }
bool readOld(IBinStream* in, KivString& v) { return v.readBinary_old(in); }
template <class E>
bool readOld(IBinStream* in, SparseVector<int, E>& v) {
  return v.readBinary(in);
}

// ---- layout checks ----

template <class E>
int layout(const NumVector<E>& v) { return v.size(); }
int layout(const KivBitSet& v) { return v.size(); }
int layout(const KivString&) { return 0; }  // compared up to the shorter string
// Sparse vectors without a fixed dimension share the mark -1, so a set may hold vectors of
// unlimited dimension or vectors of one common dimension, but not a mixture of the two.
template <class E>
int layout(const SparseVector<int, E>& v) {
  return v.infiniteDim() ? -1 : v.dimension();
}

// The fallback for element types with no inner order to check. For sparse vectors overload
// resolution prefers the more specialized template below.
template <class V>
bool wellFormed(const V&) { return true; }
template <class E>
bool wellFormed(const SparseVector<int, E>& v) {
  // Starting from 0 and demanding a larger index at each step means that indices begin at 1 and
  // rise strictly. With dimension 5, the indices 1 3 3 fail at the repeated 3, and 1 6 fails
  // because 6 exceeds the dimension.
  int last = 0;
  for (int k = 0; k < v.count(); ++k) {
    int x = v.indexAt(k);
    if (x <= last || (!v.infiniteDim() && x > v.dimension())) return false;
    last = x;
  }
  return true;
}

// Run by the readers once the vectors are filled in. Vector 0 is the reference for the others, and
// a set without vectors passes.
template <class T>
bool consistent(const CArrayPatternSet<T>& s) {
  for (int i = 0; i < s.nofVectors; ++i) {
    const T& v = *s.getVector(i);
    if (!wellFormed(v)) return false;
    if (i > 0 && layout(v) != layout(*s.getVector(0))) return false;
  }
  return true;
}

// ---- dense text reader ----

}  // namespace vectorsetforms_cpp

namespace vectorsetforms_cpp {
// The largest length a text may announce in brackets, 16777216 values. A larger one is refused
// while the length is being read.
const int kMaxTextLength = 1 << 24;
}  // namespace vectorsetforms_cpp

// Parses into a local vector and assigns v on success alone. The opening bracket decides which
// character closes the list; without one, close stays 0 and the values run to the end of the
// input. End of input also ends a bracketed list.
template <class E>
bool readDense(UIStream* in, NumVector<E>& v) {
  using vectorsetforms_cpp::kMaxTextLength;
  in->eatWhite();
  int c = in->get();
  int close = 0;
  if (c == '{' || c == '(') {
    close = c == '{' ? '}' : ')';
    in->eatWhite();
    c = in->get();
  }
  int fixed = -1;
  NumVector<E> r(GVector<E>(0));
  if (c == '[') {
    int n = 0;
    // A given length is a promise of that many values, which the vector
    // takes as they come: values beyond it are dropped, and fewer values
    // make no vector, so that a length sizes nothing the text does not hold.
    if (!in->read(n) || n < 0 || n > kMaxTextLength) return false;
    // Steps over the one character after the length, the "]" in a text such as "([3] 1 2 3)".
    in->get();
    fixed = n;
  } else {
    // No length was given, so this character already belongs to the first value, or is the closing
    // bracket, and must be seen again by the loop.
    if (c >= 0) in->putback(static_cast<char>(c));
  }
  int pos = 0;
  for (;;) {
    in->eatWhite();
    c = in->get();
    if (c < 0 || c == close) break;
    // A comma is consumed here together with the white space after it; anything else is the start
    // of a value and goes back for read. Commas are therefore optional between values, and blanks
    // alone separate them too.
    if (c == ',') {
      in->eatWhite();
    } else {
      in->putback(static_cast<char>(c));
    }
    E x = E();
    // A failed read at the end of the input ends the list normally. With characters still waiting,
    // the text holds something that is not a value and the whole vector is refused.
    if (!in->read(x)) {
      if (in->peek() < 0) break;
      return false;
    }
    // pos counts the dropped values as well, so the test after the loop sees how many the text
    // held. "([3] 1 2 3 4)" gives 1 2 3 with pos 4, while "([3] 1 2)" stops at pos 2 and fails.
    // Without a length fixed is -1, and that test cannot fail.
    if (fixed < 0 || pos < fixed) r.append(x);
    ++pos;
  }
  if (pos < fixed) return false;
  v = r;
  return true;
}

// The template is declared in the header but defined here, so the element types other sources may
// use have to be instantiated explicitly.
template bool readDense(UIStream*, NumVector<double>&);
template bool readDense(UIStream*, NumVector<float>&);
template bool readDense(UIStream*, NumVector<int>&);

using namespace vectorsetforms_cpp;

// ---- pattern set forms ----

template <class T>
bool PatternSet<T>::write(UOStream* out) const {
  for (int i = 0; i < this->nofVectors; ++i) {
    if (!out->write("|")) return false;
    writeText(out, *getVector(i));
    if (!out->write("\n")) return false;
  }
  return true;
}

// Vectors are reached through getVector, so a view through a subset writes the same body as a set
// that owns its vectors, and it is read back as an owning set.
template <class T>
bool PatternSet<T>::writeBinaryVectorSet(OBinStream* out) const {
  bool ok = out->write4(1);
  ok = out->write4(this->nofVectors) && ok;
  for (int i = 0; i < this->nofVectors; ++i) ok = writeRecord(out, *getVector(i)) && ok;
  return ok;
}

template <class T>
bool CArrayPatternSet<T>::readBinaryVectorSet(IBinStream* in) {
  int version = 0, n = 0;
  if (!in->read4(version) || version != 1 || !in->read4(n) || n < 0) return false;
  // Every vector record takes a byte at least.
  if (n > in->bytesLeft()) return false;
  // The count has passed its check by now, so the resize is bounded by the input's length. If a
  // later record fails, the set stays partly filled; createFromBinaryNested deletes it in that
  // case.
  uResize(n);
  for (int i = 0; i < n; ++i)
    if (!readRecord(in, vectors.r(i))) return false;
  return consistent(*this);
}

namespace vectorsetforms_cpp {

// Unlike the newer body, this one has no version and refuses a count of 0. The count is compared
// as an unsigned 64-bit number, so large values do not turn negative.
template <class T>
bool readOldBody(IBinStream* in, CArrayPatternSet<T>* s) {
  unsigned int n = 0;
  if (!in->read4(n) || n == 0 || n > static_cast<uint64_t>(in->bytesLeft())) return false;
  s->uResize(static_cast<int>(n));
  for (int i = 0; i < static_cast<int>(n); ++i)
    if (!readOld(in, s->vectors.r(i))) return false;
  return consistent(*s);
}

// Whatever stands before a "|" is skipped, including the line end left by the previous vector.
// Running out of input before n bars are found fails the whole set.
template <class T>
bool readTextBody(UIStream* in, CArrayPatternSet<T>* s, int n) {
  s->uResize(n);
  for (int i = 0; i < n; ++i) {
    int c = in->get();
    while (c >= 0 && c != '|') c = in->get();
    if (c < 0) return false;
    if (!readText(in, s->vectors.r(i))) return false;
  }
  return consistent(*s);
}

// The casts rest on type() alone, so s must be a set made by createByPatternType. A PatternSubSet
// reports the same type but is not a CArrayPatternSet, and passing one would make the cast
// invalid.
bool readTextBody(UIStream* in, VectorSet* s, int n) {
  switch (s->type()) {
    case VectorSet::SparseRVector:
      return readTextBody(in, static_cast<CArrayPatternSet<SparseVector<int, double> >*>(s), n);
    case VectorSet::SparseIVector:
      return readTextBody(in, static_cast<CArrayPatternSet<SparseVector<int, int> >*>(s), n);
    case VectorSet::BitVector:
      return readTextBody(in, static_cast<CArrayPatternSet<KivBitSet>*>(s), n);
    case VectorSet::RVector:
      return readTextBody(in, static_cast<CArrayPatternSet<NumVector<double> >*>(s), n);
    case VectorSet::IVector:
      return readTextBody(in, static_cast<CArrayPatternSet<NumVector<int> >*>(s), n);
    case VectorSet::CharVector:
      return readTextBody(in, static_cast<CArrayPatternSet<KivString>*>(s), n);
    case VectorSet::FloatVector:
      return readTextBody(in, static_cast<CArrayPatternSet<NumVector<float> >*>(s), n);
    default:
      return false;
  }
}

// Float sets have no case because the old form knows kinds up to 7. Mixed sets are sent to their
// own reader by the callers.
bool readOldBody(IBinStream* in, VectorSet* s) {
  switch (s->type()) {
    case VectorSet::SparseRVector:
      return readOldBody(in, static_cast<CArrayPatternSet<SparseVector<int, double> >*>(s));
    case VectorSet::SparseIVector:
      return readOldBody(in, static_cast<CArrayPatternSet<SparseVector<int, int> >*>(s));
    case VectorSet::BitVector:
      return readOldBody(in, static_cast<CArrayPatternSet<KivBitSet>*>(s));
    case VectorSet::RVector:
      return readOldBody(in, static_cast<CArrayPatternSet<NumVector<double> >*>(s));
    case VectorSet::IVector:
      return readOldBody(in, static_cast<CArrayPatternSet<NumVector<int> >*>(s));
    case VectorSet::CharVector:
      return readOldBody(in, static_cast<CArrayPatternSet<KivString>*>(s));
    default:
      return false;
  }
}

}  // namespace vectorsetforms_cpp

// ---- the record ----

VectorSet* VectorSet::createByPatternType(PatternType kind) {
  // Keep these classes in step with the casts in readTextBody and readOldBody, which assume
  // exactly this pairing of kind and element type. The caller owns the result.
  switch (kind) {
    case SparseRVector: return new CArrayPatternSet<SparseVector<int, double> >();
    case SparseIVector: return new CArrayPatternSet<SparseVector<int, int> >();
    case BitVector: return new CArrayPatternSet<KivBitSet>();
    case RVector: return new CArrayPatternSet<NumVector<double> >();
    case IVector: return new CArrayPatternSet<NumVector<int> >();
    case CharVector: return new CArrayPatternSet<KivString>();
    case FloatVector: return new CArrayPatternSet<NumVector<float> >();
    case MixedVector: return new MixedVectorSet(0, 0);
    default: return nullptr;
  }
}

VectorSet* VectorSet::create(UIStream* in, PatternType kind, int n) {
  if (kind == Unknown || kind == MixedVector || kind < 0 || kind > FloatVector || n < 0) return nullptr;
  VectorSet* s = createByPatternType(kind);
  // With n = 0 the empty set is returned without touching the stream.
  if (!s || n == 0) return s;
  if (!readTextBody(in, s, n)) {
    delete s;
    return nullptr;
  }
  return s;
}

// The size counts what follows its own field: reserved word, kind and body. An integer set without
// vectors has an 8-byte body (version and count), so the size is 4 + 4 + 8 = 16 and the record
// takes 1 + 4 + 8 + 16 = 29 bytes.
bool VectorSet::writeBinary(OBinStream* out) const {
  bool ok = out->write1(static_cast<unsigned char>(0x6E));
  ok = out->write4(1) && ok;
  long sizeAt = out->length();
  // A placeholder, since the body's length is unknown until it has been written; modify8 fills it
  // in at the end.
  ok = out->write8(static_cast<unsigned long>(0)) && ok;
  long bodyAt = out->length();
  ok = out->write4(0u) && ok;
  ok = out->write4(static_cast<int>(type())) && ok;
  ok = writeBinaryVectorSet(out) && ok;
  if (!ok) return false;
  return out->modify8(sizeAt, static_cast<unsigned long>(out->length() - bodyAt));
}

VectorSet* VectorSet::createFromBinary(IBinStream* in) { return createFromBinaryNested(in, 0); }

VectorSet* VectorSet::createFromBinaryNested(IBinStream* in, int depth) {
  unsigned char tag = 0;
  if (!in->read1(tag)) return nullptr;
  // In the old form the first byte is the kind itself. Kinds stop well below 0x6E, so this one
  // byte tells the two forms apart.
  if (tag != 0x6E) {
    if (tag != MixedVector) return createFromBinary_oldver(static_cast<char>(tag), in);
    // The old mixed form carries whole records as well: count its depth.
    if (depth >= kMaxNesting) return nullptr;
    MixedVectorSet* m = new MixedVectorSet(0, 0);
    m->depth = depth + 1;
    if (!m->readBinaryVectorSet(in)) {
      delete m;
      return nullptr;
    }
    return m;
  }
  int version = 0;
  unsigned long size = 0;
  if (!in->read4(version) || version != 1 || !in->read8(size)) return nullptr;
  int64_t start = in->position();
  unsigned int reserved = 0, kind = 0;
  if (!in->read4(reserved) || !in->read4(kind) || kind > 8) return nullptr;
  // The outermost record has depth 0 and a mixed set hands its depth plus one to its parts. Mixed
  // records are accepted at depths 0 to 3, so four may nest and a fifth is refused; plain sets may
  // still appear at depth 4.
  if (kind == MixedVector && depth >= kMaxNesting) return nullptr;
  VectorSet* s = createByPatternType(static_cast<PatternType>(kind));
  if (!s) return nullptr;
  if (kind == MixedVector) static_cast<MixedVectorSet*>(s)->depth = depth + 1;
  if (!s->readBinaryVectorSet(in) || size > static_cast<uint64_t>(in->size - start)) {
    delete s;
    return nullptr;
  }
  // The recorded size, not the point where the body reader stopped, decides where the next record
  // begins. Extra bytes after a body are skipped this way.
  in->next = in->first + start + static_cast<int64_t>(size);
  return s;
}

VectorSet* VectorSet::createFromBinary_oldver(char kind, IBinStream* in) {
  // Through signed char, bytes from 0x80 up become negative and are refused on any platform,
  // whether plain char is signed there or not.
  signed char k = static_cast<signed char>(kind);
  if (k < 0 || k > 7) return nullptr;
  VectorSet* s = createByPatternType(static_cast<PatternType>(k));
  if (!s) return nullptr;
  bool ok = k == MixedVector ? s->readBinaryVectorSet(in) : readOldBody(in, s);
  if (!ok) {
    delete s;
    return nullptr;
  }
  return s;
}

// ---- mixed body ----

bool MixedVectorSet::writeBinaryVectorSet(OBinStream* out) const {
  // The body has its own one-byte version and a size that starts counting at the number of parts.
  // Parts are written as whole records with tag and size, so they can differ in kind and may be
  // mixed themselves.
  bool ok = out->write1(static_cast<unsigned char>(1));
  long sizeAt = out->length();
  ok = out->write8(static_cast<unsigned long>(0)) && ok;
  long bodyAt = out->length();
  ok = out->write4(parts.size()) && ok;
  for (int p = 0; p < parts.size(); ++p) {
    ok = out->write8(weights[p]) && ok;
    ok = parts[p]->writeBinary(out) && ok;
  }
  if (!ok) return false;
  return out->modify8(sizeAt, static_cast<unsigned long>(out->length() - bodyAt));
}

bool MixedVectorSet::readBinaryVectorSet(IBinStream* in) {
  unsigned char version = 0;
  if (!in->read1(version)) return false;
  // Version 0 carries nothing further, and the set stays as it was.
  if (version == 0) return true;
  unsigned long size = 0;
  if (!in->read8(size)) return false;
  int64_t start = in->position();
  if (version == 1) {
    int m = 0;
    // A part takes its weight and a record: nine bytes at least.
    if (!in->read4(m) || m < 0 || m > in->bytesLeft() / 9) return false;
    parts = GVector<URefPointer<VectorSet> >(m);
    weights = NumVector<double>(GVector<double>(m, 1.0));
    for (int p = 0; p < m; ++p) {
      if (!in->read8(weights.r(p))) return false;
      VectorSet* part = createFromBinaryNested(in, depth);
      if (!part) return false;
      // The handle takes the part over at once, so the failure returns need no delete: the parts
      // go with the set. Part 0 fixes the number of vectors, which the later ones must match
      // because they describe the same items.
      parts.r(p) = part;
      if (p == 0) nofVectors = part->nofVectors;
      else if (part->nofVectors != nofVectors) return false;
    }
  }
  // Steps past what the version 1 reader did not consume. A body of a higher version is passed
  // over the same way when its size fits the stream, leaving the set without parts.
  if (size <= static_cast<uint64_t>(in->size - start)) in->next = in->first + start + static_cast<int64_t>(size);
  return true;
}

#define VKB_FORMS(T)                                                   \
  template bool PatternSet<T>::write(UOStream*) const;                  \
  template bool PatternSet<T>::writeBinaryVectorSet(OBinStream*) const; \
  template bool CArrayPatternSet<T>::readBinaryVectorSet(IBinStream*);
// A new element type needs a line here as well as its case in createByPatternType and in the type
// switches of the readers.
VKB_FORMS(NumVector<double>)
VKB_FORMS(NumVector<float>)
VKB_FORMS(NumVector<int>)
VKB_FORMS(KivBitSet)
VKB_FORMS(KivString)
VKB_FORMS(SparseRVec)
VKB_FORMS(SparseIVec)
#undef VKB_FORMS
