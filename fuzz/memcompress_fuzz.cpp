// Fuzz harness of the block compressor. The first byte gives the record
// shape (width, record size, gap between records) and the mode. Decoding
// mode: the next two bytes are the record count and the rest is a stored
// block, decoded into a buffer of exactly the records' size. Round-trip
// mode: the rest is an array of records, compressed and decoded again,
// which must give back every record and leave the gaps untouched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/memcompress.h"
#include "base/values/kivstring.h"
#include "fuzz/fuzzseeds.h"

namespace {

const unsigned char GAP = 0xA5;  // fills the bytes between strided records

struct Shape {
  unsigned long width, n, stride;
  bool roundTrip;
};

// Bits 0-1 width 1, 2, 4 or 8; bits 2-4 the record size in widths (1-8);
// bit 5 three gap bytes after each record; bit 6 round trip.
Shape shapeOf(uint8_t b) {
  Shape s;
  s.width = 1ul << (b & 3);
  s.n = s.width * (1 + ((b >> 2) & 7));
  s.stride = s.n + ((b & 0x20) ? 3 : 0);
  s.roundTrip = (b & 0x40) != 0;
  return s;
}

uint8_t shapeByte(unsigned widthLog, unsigned widths, bool gap, bool roundTrip) {
  return uint8_t(widthLog | ((widths - 1) << 2) | (gap ? 0x20 : 0) | (roundTrip ? 0x40 : 0));
}

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "memcompress_fuzz: %s\n", what);
    abort();
  }
}

void decodeBlock(const Shape& s, const uint8_t* data, size_t size) {
  if (size < 2) return;
  int count = 1 + (data[0] | data[1] << 8);
  // Exactly the bytes the records span, so that any write past them is caught.
  std::vector<unsigned char> dst((count - 1) * s.stride + s.n);
  MemCompress::decompress(data + 2, count, dst.data(), s.n, s.stride, s.width, size - 2, nullptr);
}

void roundTrip(const Shape& s, const uint8_t* data, size_t size) {
  int count = int(size / s.n);
  if (count == 0) return;
  std::vector<unsigned char> src((count - 1) * s.stride + s.n, GAP);
  for (int i = 0; i < count; i++) std::memcpy(&src[i * s.stride], data + i * s.n, s.n);
  KivString block = MemCompress::compress(count, src.data(), s.n, s.stride, s.width);
  check(!block.isNull(), "compress refused a valid array");
  check(block.length() <= int(count * s.n + 1), "block larger than the plain form");
  std::vector<unsigned char> back(src.size(), GAP);
  check(MemCompress::decompress(block, count, back.data(), s.n, s.stride, s.width),
        "decompress refused compress's block");
  check(back == src, "round trip changed the records or the gaps");
}

// A round-trip input and the decoding input of its compressed block.
void addPair(vkbfuzz::Seeds& out, const std::string& name, unsigned widthLog, unsigned widths,
             const std::string& records) {
  unsigned long n = (1ul << widthLog) * widths;
  out.add(name + "-trip", std::string(1, char(shapeByte(widthLog, widths, false, true))) + records);
  int count = int(records.size() / n);
  KivString block = MemCompress::compress(count, records.data(), n, 0, 1ul << widthLog);
  std::string in(1, char(shapeByte(widthLog, widths, false, false)));
  in += char((count - 1) & 0xff);
  in += char((count - 1) >> 8);
  in.append(block.data(), size_t(block.length()));
  out.add(name + "-block", in);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::string skewed, coords, few;
  uint32_t x = 7;
  for (int i = 0; i < 4000; i++) {
    x = x * 1103515245u + 12345u;
    skewed += char("aaaaaaaabbbbccd"[(x >> 16) % 15]);
  }
  for (int i = 0; i < 600; i++) {  // 4-byte values with a few distinct ones
    int32_t v = (i % 7) * 1000 + (i % 3);
    coords.append(reinterpret_cast<const char*>(&v), 4);
  }
  for (int i = 0; i < 300; i++) few += std::string(8, char('A' + i % 2));
  addPair(out, "skewed-bytes", 0, 1, skewed);
  addPair(out, "ints", 2, 1, coords);
  addPair(out, "pairs-of-doubles", 3, 2, few);
  addPair(out, "one-record", 1, 3, std::string(6 * 50, 'z'));
  addPair(out, "all-distinct", 0, 2, std::string("abcdefghijklmnopqrstuvwxyz0123456789"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Shape s = shapeOf(data[0]);
  if (s.roundTrip)
    roundTrip(s, data + 1, size - 1);
  else
    decodeBlock(s, data + 1, size - 1);
  return 0;
}
