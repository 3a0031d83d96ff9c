// The block compressor's first coder, kept as the reference that the
// compressed blocks of today's coder must equal byte for byte: a
// red-black-tree dictionary keyed by the record bytes, walked again for
// every record's code, and a 32-bit bit accumulator emptied byte by byte.
// It reuses only the product's helpers whose results are fixed by the
// stored format (code lengths, per-length numbers, header size).
#ifndef VKB_TESTS_BASE_IO_MEMCOMPRESSREF_H
#define VKB_TESTS_BASE_IO_MEMCOMPRESSREF_H

#include <cstdint>
#include <cstring>

#include "base/io/memcompress.h"
#include "base/io/ubinstream.h"
#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivsort.h"
#include "base/values/kivstring.h"

namespace memcompressref {

// The n bytes of one record, ordered by memcmp.
struct Segment {
  const unsigned char* p = nullptr;
  unsigned long n = 0;
};
inline bool operator<(const Segment& a, const Segment& b) { return memcmp(a.p, b.p, a.n) < 0; }

// The stored block of count records of n bytes, stride apart (0: n); the
// null string when the code would be longer than 24 bits. Arguments are
// assumed valid (count > 0, n a multiple of the width).
inline KivString compress(int count, const void* data, unsigned long n, unsigned long stride) {
  const unsigned char* src = static_cast<const unsigned char*>(data);
  if (stride == 0) stride = n;
  auto record = [&](int i) {
    Segment s;
    s.p = src + static_cast<uint64_t>(i) * stride;
    s.n = n;
    return s;
  };
  KivMap<Segment, int> map;
  GVector<UniqRecord> uniq;
  for (int i = 0; i < count; ++i) {
    int next = uniq.size();
    int index = map.refValue(record(i), next);
    if (index == next) {
      UniqRecord u;
      u.count = 1;
      u.data = record(i).p;
      uniq.qAppend(u);
    } else {
      ++uniq.r(index).count;
    }
  }
  GVector<HuffNode> nodes;
  for (KivMap<Segment, int>::ConstIterator it = map.begin(); it != map.end(); ++it) {
    HuffNode node;
    node.index = it.value();
    node.count = uniq[node.index].count;
    nodes.qAppend(node);
  }
  kivSort(nodes, 1, static_cast<GVector<int>*>(nullptr));
  const int d = nodes.size();
  GVector<int> lengths(d);
  int* len = lengths.refData();
  for (int i = 0; i < d; ++i) len[i] = nodes[i].count;
  MemCompress::calcCodeLengths(d, len);
  const int lmax = len[0];
  if (lmax > MemCompress::MaxCodeLength) return KivString();
  int64_t bits = 0;
  for (int i = 0; i < d; ++i) bits += static_cast<int64_t>(len[i]) * nodes[i].count;
  const uint64_t packedSize = MemCompress::sizeBinaryLengthHeaderUniqs24(lmax) +
                              static_cast<uint64_t>(d) * n + static_cast<uint64_t>(bits + 7) / 8;
  const uint64_t plainSize = static_cast<uint64_t>(count) * n + 1;

  OBinStream os;
  if (packedSize >= plainSize) {
    os.write1(static_cast<unsigned char>(0));
    for (int i = 0; i < count; ++i) os.writeBytes(int(n), reinterpret_cast<const char*>(record(i).p));
    return os;
  }
  os.write1(static_cast<unsigned char>(1));
  os.write1(static_cast<unsigned char>(lmax));
  if (lmax > 0) {
    unsigned int code = 0;
    int prev = len[0], run = 0;
    for (int i = 0; i < d; ++i) {
      if (i > 0) {
        code = (code + 1) >> (prev - len[i]);
        if (len[i] < prev) {
          MemCompress::writeBinaryLengthStat(&os, prev, run);
          for (int l = prev - 1; l > len[i]; --l) MemCompress::writeBinaryLengthStat(&os, l, 0);
          run = 0;
        }
      }
      UniqRecord& u = uniq.r(nodes[i].index);
      u.code = code;
      u.codeLength = len[i];
      ++run;
      prev = len[i];
    }
    MemCompress::writeBinaryLengthStat(&os, prev, run);
    for (int l = prev - 1; l >= 1; --l) MemCompress::writeBinaryLengthStat(&os, l, 0);
  }
  for (int i = 0; i < d; ++i)
    os.writeBytes(int(n), reinterpret_cast<const char*>(uniq[nodes[i].index].data));
  if (lmax > 0) {
    uint32_t acc = 0;
    int pending = 0;
    for (int i = 0; i < count; ++i) {
      const UniqRecord& u = uniq[map.find(record(i)).value()];
      acc = (acc << u.codeLength) | u.code;
      pending += u.codeLength;
      while (pending >= 8) {
        os.write1(static_cast<unsigned char>(acc >> (pending - 8)));
        pending -= 8;
      }
    }
    if (pending > 0) os.write1(static_cast<unsigned char>(acc << (8 - pending)));
  }
  return os;
}

}  // namespace memcompressref

#endif
