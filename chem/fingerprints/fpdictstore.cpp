// The stored form of a fingerprint definition and its dictionary, as the
// prediction models keep it inside their model files: little-endian
// integers and IEEE doubles, version 6 written, versions 1 to 6 read.
// Model files come from pages, so the reader is bounded by the bytes it is
// given: every count is checked against the bytes left before anything is
// sized, and a short or malformed form is refused with no buckets left.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "chem/fingerprints/fpdefinition.h"

namespace fpdictstore_cpp {

const int kVersion = 6;
const int kMaxBits = 1 << 20;
const int kRecordFixed = 17;  // n, count, molCount, flags, bit

void put4(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
void put8(std::string& s, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

// A little-endian reader that refuses to go past its end.
struct Reader {
  const unsigned char* p;
  int left;
  bool ok = true;
  uint32_t u4() {
    if (left < 4) return ok = false, 0;
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    left -= 4;
    return v;
  }
  int32_t i4() { return int32_t(u4()); }
  double f8() {
    uint64_t lo = u4(), hi = u4();
    uint64_t v = lo | hi << 32;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  uint8_t u1() {
    if (left < 1) return ok = false, 0;
    --left;
    return *p++;
  }
};

}  // namespace fpdictstore_cpp

KivString mol_fpchain_stat_t::asBinString() const {
  using namespace fpdictstore_cpp;
  std::string s;
  const int n = nLetters();
  put4(s, uint32_t(n));
  for (int i = 0; i < n; ++i) {
    s.push_back(char(block[i] & 0xff));
    s.push_back(char(block[i] >> 8));
  }
  put4(s, uint32_t(count));
  put4(s, uint32_t(molCount));
  s.push_back(char(flags));
  put4(s, uint32_t(bit));
  return KivString(s.data(), int(s.size()));
}

int mol_fpchain_stat_t::fromBinString(const char* p, int left) {
  using namespace fpdictstore_cpp;
  Reader r{reinterpret_cast<const unsigned char*>(p), left};
  int32_t n = r.i4();
  if (!r.ok || n < 0 || n > (r.left - (kRecordFixed - 4)) / 2) return 0;
  for (int i = 0; i < n; ++i) {
    unsigned short lo = r.u1(), hi = r.u1();
    append((unsigned short)(lo | hi << 8));
  }
  count = r.i4();
  molCount = r.i4();
  flags = r.u1();
  bit = r.i4();
  return r.ok ? kRecordFixed + 2 * n : 0;
}

KivString S_FP_STAT::asBinString() const {
  using namespace fpdictstore_cpp;
  std::string s;
  put4(s, 0);  // the length, filled in at the end
  s.push_back(char(kVersion));
  put4(s, uint32_t(collisions));
  put4(s, uint32_t(emptyBits));
  put4(s, uint32_t(minLen));
  put4(s, uint32_t(maxLen));
  put4(s, uint32_t(kind));
  put8(s, weightMin);
  put8(s, weightMax);
  put4(s, options);
  for (int i = 0; i < 8; ++i) {
    put4(s, atomMasks[i]);
    put4(s, bondMasks[i]);
  }
  put4(s, tripletMask);
  put4(s, uint32_t(nbits()));
  for (int i = 0; i < nbits(); ++i) {
    const S_FP_BUCKET* b = buckets[i];
    put4(s, uint32_t(b ? b->count : 0));
    for (int k = 0; b && k < b->count; ++k) {
      KivString r = b->block[k]->asBinString();
      s.append(r.data(), size_t(r.length()));
    }
  }
  put4(s, fuzzyMask);
  uint32_t L = uint32_t(s.size() - 4);
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((L >> (8 * i)) & 0xff);
  return KivString(s.data(), int(s.size()));
}

int S_FP_STAT::fromBinString(const char* p, int n, bool withLength) {
  using namespace fpdictstore_cpp;
  free_buckets();
  // The fingerprint may change size: triplet counts are made again.
  std::free(tripletCounts);
  tripletCounts = nullptr;
  if (!p || n <= 0) return 0;
  Reader r{reinterpret_cast<const unsigned char*>(p), n};
  int prefix = 0;
  if (withLength) {
    int32_t L = r.i4();
    if (!r.ok || L < 0 || L > r.left) return 0;
    r.left = L;
    prefix = 4;
  }
  const int total = r.left;
  int version = r.u1();
  if (!r.ok || version < 1 || version > kVersion) return 0;
  int32_t f[4];
  for (int32_t& v : f) v = r.i4();
  int32_t k = 1;
  if (version >= 2) k = r.i4();
  double wMin = weightMin, wMax = weightMax;
  if (version >= 4) {
    wMin = r.f8();
    wMax = r.f8();
  }
  uint32_t opts = options;
  if (version >= 5) opts = r.u4();
  uint32_t am[8], bm[8];
  std::memcpy(am, atomMasks, sizeof am);
  std::memcpy(bm, bondMasks, sizeof bm);
  for (int i = 0; i < (version >= 5 ? 8 : 7); ++i) {
    am[i] = r.u4();
    bm[i] = r.u4();
  }
  uint32_t tm = version >= 3 ? r.u4() : 0;
  int32_t B = r.i4();
  // Each bucket takes at least its count.
  if (!r.ok || B < 0 || B > kMaxBits || B > r.left / 4) return 0;
  buckets = GVector<S_FP_BUCKET*>(B, nullptr);
  for (int i = 0; i < B && r.ok; ++i) {
    int32_t c = r.i4();
    if (!r.ok || c < 0 || c > r.left / kRecordFixed) {
      r.ok = false;
      break;
    }
    if (c == 0) continue;
    S_FP_BUCKET* b = new S_FP_BUCKET(0);
    buckets.r(i) = b;
    for (int j = 0; j < c; ++j) {
      mol_fpchain_stat_t* rec = new mol_fpchain_stat_t;
      int used = rec->fromBinString(reinterpret_cast<const char*>(r.p), r.left);
      if (!used) {
        delete rec;
        r.ok = false;
        break;
      }
      b->append(rec);
      r.p += used;
      r.left -= used;
    }
  }
  uint32_t fm = version >= 6 ? r.u4() : 0;
  if (!r.ok) {
    free_buckets();
    return 0;
  }
  collisions = f[0];
  emptyBits = f[1];
  minLen = f[2];
  maxLen = f[3];
  kind = k;
  weightMin = wMin;
  weightMax = wMax;
  options = opts;
  std::memcpy(atomMasks, am, sizeof am);
  std::memcpy(bondMasks, bm, sizeof bm);
  tripletMask = tm;
  fuzzyMask = fm;
  return prefix + (total - r.left);
}

S_FP_STAT* S_FP_STAT::readBinary(IBinStream* is) {
  if (!is) return nullptr;
  int L = 0;
  if (!is->read4(L) || L <= 0 || L > is->bytesLeft()) return nullptr;
  const char* p = is->next;
  is->skip(L);
  S_FP_STAT* def = new S_FP_STAT(0, 0, 0, "", "", "", FP_STRICT_WALKS);
  def->kind = 1;
  if (!def->fromBinString(p, L, false)) {
    delete def;
    return nullptr;
  }
  return def;
}
