// CompressedVector: a display vector of a slide kept as its element count
// and the block compressor's output, made when a slide is taken and opened
// only when it is shown or queried. Every user compresses and opens a
// member with one fixed record length, which is not stored.
#ifndef VKB_GRAPHICS_SLIDES_COMPRESSEDVECTOR_H
#define VKB_GRAPHICS_SLIDES_COMPRESSEDVECTOR_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"

class OBinStream;
class IBinStream;

// Instantiated for unsigned int, unsigned char and short.
template <class T>
class CompressedVector {
public:
  int count = 0;   // elements of the open vector
  KivString data;  // compressor output; null when not made

  // count 0 and null data when v's size is no multiple of k.
  static CompressedVector compress(const GVector<T>& v, int k);
  // Null for a count that is no multiple of k or a rejected block; empty
  // for count 0.
  static GVector<T> decompress(const CompressedVector& c, int k);

  // int32 count, then data as an old-form string.
  bool writeBinary_oldc(OBinStream* s) const;
  bool readBinary_oldc(IBinStream* s);
};

#endif
