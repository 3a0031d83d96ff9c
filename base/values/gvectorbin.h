// Binary form of a GVector: the packed null, or the packed count followed by
// each element in its own binary form. Readers refuse a count that the bytes
// left in the stream cannot hold before they size the vector.
#ifndef VKB_BASE_VALUES_GVECTORBIN_H
#define VKB_BASE_VALUES_GVECTORBIN_H

#include "base/io/ubinstream.h"
#include "base/values/gvector.h"

// How one element is written and read, and the fewest bytes its binary form
// takes. Records and strings use their own writeBinary / readBinary members.
template <class T>
struct KivBinElement_h {
  static constexpr int minBytes = 1;
  static bool write(OBinStream* s, const T& x) { return x.writeBinary(s); }
  static bool read(IBinStream* s, T& x) { return x.readBinary(s); }
};

template <>
struct KivBinElement_h<double> {
  static constexpr int minBytes = 8;
  static bool write(OBinStream* s, double x) { return s->write8(x); }
  static bool read(IBinStream* s, double& x) { return s->read8(x); }
};

template <>
struct KivBinElement_h<int> {
  static constexpr int minBytes = 4;
  static bool write(OBinStream* s, int x) { return s->write4(x); }
  static bool read(IBinStream* s, int& x) { return s->read4(x); }
};

template <>
struct KivBinElement_h<unsigned int> {
  static constexpr int minBytes = 4;
  static bool write(OBinStream* s, unsigned int x) { return s->write4(x); }
  static bool read(IBinStream* s, unsigned int& x) { return s->read4(x); }
};

namespace gvectorbin_h {

// Reads the packed count and sizes v to it, unshared. A null marker makes v
// null. False, with v unchanged, for an unreadable or negative count or one
// that needs more than the bytes left at minBytes bytes per element.
template <class V>
bool readHeader(IBinStream* s, V& v, int minBytes) {
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    v.destroy();
    return true;
  }
  if (n < 0 || n > s->bytesLeft() / minBytes) return false;
  return v.uResize(n);
}

template <class T>
bool writeElements(OBinStream* s, const GVector<T>& v) {
  if (v.isNull()) return s->writePackedNull();
  if (!s->writePackedLength(v.size())) return false;
  for (const T& x : v)
    if (!KivBinElement_h<T>::write(s, x)) return false;
  return true;
}

}  // namespace gvectorbin_h

template <class T>
bool writeBinary(OBinStream* s, const GVector<T>& v) {
  return gvectorbin_h::writeElements(s, v);
}

// On a failed element read the vector keeps its new count, the elements
// read so far, and its earlier values in the other slots.
template <class T>
bool readBinary(IBinStream* s, GVector<T>& v) {
  if (!gvectorbin_h::readHeader(s, v, KivBinElement_h<T>::minBytes)) return false;
  int n = v.size();
  if (n == 0) return true;
  T* p = v.refData();
  for (int i = 0; i < n; ++i)
    if (!KivBinElement_h<T>::read(s, p[i])) return false;
  return true;
}

// The first half of readBinary, for callers that read the elements
// themselves; every element is taken to need at least one byte.
template <class V>
bool readBinaryGVectorHeader(IBinStream* s, V& v) {
  return gvectorbin_h::readHeader(s, v, 1);
}

// Packed null or count, then each element by its record's binary writer.
template <class V>
bool writeBinaryGVector(OBinStream* s, const V& v) {
  return gvectorbin_h::writeElements<typename V::value_type>(s, v);
}

#endif
