// The compressed display vectors of slides over MemCompress: records of k
// elements, element width sizeof(T), so that the compressor's table of
// distinct records sees whole display words (or colour triples).
#include "graphics/slides/compressedvector.h"

#include <cstdint>  // for int64_t

#include "base/io/memcompress.h"
#include "base/io/ubinstream.h"

namespace compressedvector {

// Vectors come from downloaded projects: before the output is allocated
// the stored count must fit the block. A plain block holds every record;
// a coded one spends at least one bit a record, except the code of a
// single distinct record, which spends none and is bounded by a fixed cap.
constexpr int64_t SingleRecordCap = 1 << 26;

bool plausible(const KivString& block, int records, int64_t recordBytes) {
  int64_t n = block.length();
  if (n < 2) return false;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(block.data());
  if (b[0] == 0) return records * recordBytes <= n - 1;
  if (b[1] == 0) return records <= SingleRecordCap;
  return records <= 8 * n;
}

}  // namespace compressedvector

template <class T>
CompressedVector<T> CompressedVector<T>::compress(const GVector<T>& v, int k) {
  CompressedVector c;
  int n = v.size();
  if (k <= 0 || n % k != 0) return c;
  c.count = n;
  c.data = MemCompress::compress(n / k, v.data(), static_cast<unsigned long>(k) * sizeof(T), 0,
                                 sizeof(T));
  return c;
}

template <class T>
GVector<T> CompressedVector<T>::decompress(const CompressedVector& c, int k) {
  GVector<T> v;
  if (k <= 0 || c.count < 0 || c.count % k != 0) return v;
  if (c.count == 0) return GVector<T>(0);
  if (!compressedvector::plausible(c.data, c.count / k, static_cast<int64_t>(k) * sizeof(T))) return v;
  GVector<T> out(c.count);
  if (!MemCompress::decompress(c.data, c.count / k, out.refData(),
                               static_cast<unsigned long>(k) * sizeof(T), 0, sizeof(T)))
    return v;
  return out;
}

template <class T>
bool CompressedVector<T>::writeBinary_oldc(OBinStream* s) const {
  return s->write4(count) && data.writeBinary_old(s);
}

template <class T>
bool CompressedVector<T>::readBinary_oldc(IBinStream* s) {
  return s->read4(count) && data.readBinary_old(s);
}

template class CompressedVector<unsigned int>;
template class CompressedVector<unsigned char>;
template class CompressedVector<short>;
