// Deflate streams written bit by bit for the decoder tests: the bit writer
// with fixed-code symbols, the hostile streams that once broke the fast
// decoding loop, zlib's raw inflate as the reference decoder, and a gzip
// member wrapped around a raw stream.
#ifndef VKB_TESTS_ENGINE_UTIL_DEFLATEBITS_H
#define VKB_TESTS_ENGINE_UTIL_DEFLATEBITS_H

#include <zlib.h>

#include <string>
#include <vector>

namespace deflatebits {

using Bytes = std::vector<unsigned char>;

// Deflate bits: fields least significant bit first, Huffman codes most
// significant bit first.
struct BitWriter {
  Bytes out;
  unsigned acc = 0, n = 0;
  void bits(unsigned v, unsigned k) {
    for (unsigned i = 0; i < k; i++) {
      acc |= ((v >> i) & 1) << n;
      if (++n == 8) {
        out.push_back(static_cast<unsigned char>(acc));
        acc = n = 0;
      }
    }
  }
  void code(unsigned c, unsigned len) {
    for (unsigned i = len; i-- > 0;) bits((c >> i) & 1, 1);
  }
  Bytes done() {
    if (n) out.push_back(static_cast<unsigned char>(acc));
    acc = n = 0;
    return out;
  }
  // Fixed-code literal/length symbol.
  void fixedSym(unsigned v) {
    if (v < 144) code(0x30 + v, 8);
    else if (v < 256) code(0x190 + v - 144, 9);
    else if (v < 280) code(v - 256, 7);
    else code(0xC0 + v - 280, 8);
  }
  // Fixed-code match of length 3 (symbol 257) or 258 (symbol 285) at
  // distance 1.
  void fixedMatch(unsigned lenSym) {
    fixedSym(lenSym);
    code(0, 5);
  }
};

// A final fixed block: literal 'a', then length symbol lenSym with distance
// symbol distSym, then `padding` zero bytes, so that the fast loop, which
// needs 8 bytes in hand, is the one that meets the codes.
inline Bytes invalidCodeStream(unsigned lenSym, unsigned distSym, size_t padding = 16) {
  BitWriter w;
  w.bits(1, 1);
  w.bits(1, 2);
  w.fixedSym('a');
  w.fixedSym(lenSym);
  w.code(distSym, 5);
  Bytes z = w.done();
  z.insert(z.end(), padding, 0);
  return z;
}

// How the window is filled to exactly its 32768 bytes before the next
// byte: inside one block by the fast loop, by a block that ends there (the
// next block fixed or stored).
enum WindowFill { FullInsideBlock, FullThenFixedBlock, FullThenStoredBlock };

// 'a' 32768 times (two literals, 127 matches of 258 at distance 1), then
// "bbbb" (a literal and a match of 3 at distance 1, which reads the byte
// just after the full window) and 30 'c' literals.
inline Bytes windowFullStream(WindowFill fill) {
  BitWriter w;
  w.bits(fill == FullInsideBlock ? 1 : 0, 1);
  w.bits(1, 2);
  w.fixedSym('a');
  w.fixedSym('a');
  for (int i = 0; i < 127; i++) w.fixedMatch(285);
  if (fill == FullThenStoredBlock) {
    w.fixedSym(256);
    w.bits(0, 1);  // a stored block of "b", not final
    w.bits(0, 2);
    w.done();
    for (unsigned c : {1u, 0u, 0xFEu, 0xFFu, unsigned('b')}) w.out.push_back(static_cast<unsigned char>(c));
    w.bits(1, 1);
    w.bits(1, 2);
  } else {
    if (fill == FullThenFixedBlock) {
      w.fixedSym(256);
      w.bits(1, 1);
      w.bits(1, 2);
    }
    w.fixedSym('b');
  }
  w.fixedMatch(257);
  for (int i = 0; i < 30; i++) w.fixedSym('c');
  w.fixedSym(256);
  return w.done();
}

inline Bytes windowFullOutput() {
  Bytes out(32768, 'a');
  out.insert(out.end(), 4, 'b');
  out.insert(out.end(), 30, 'c');
  return out;
}

// zlib's raw inflate of in with a 32 KB window; false unless the stream
// ends within in and its output within cap bytes.
inline bool zlibInflate(const Bytes& in, size_t cap, Bytes* out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  out->assign(cap + 1, 0);
  z.next_in = const_cast<unsigned char*>(in.data());
  z.avail_in = unsigned(in.size());
  z.next_out = out->data();
  z.avail_out = unsigned(out->size());
  int r = inflate(&z, Z_FINISH);
  out->resize(z.total_out);
  inflateEnd(&z);
  return r == Z_STREAM_END && out->size() <= cap;
}

// A gzip member of the raw stream, with data's CRC and length as trailer.
inline std::string gzipMember(const Bytes& raw, const Bytes& data) {
  std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  gz.append(raw.begin(), raw.end());
  unsigned long crc = crc32(0, data.data(), unsigned(data.size()));
  unsigned long len = data.size();
  for (int i = 0; i < 4; i++) gz += char((crc >> (8 * i)) & 0xff);
  for (int i = 0; i < 4; i++) gz += char((len >> (8 * i)) & 0xff);
  return gz;
}

}  // namespace deflatebits

#endif
