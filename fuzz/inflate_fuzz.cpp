// Fuzz harness of the deflate decoder: the input is a raw deflate stream,
// decoded by our decoder from memory, again in small refilled pieces, and
// by zlib's raw inflate. When zlib finishes the stream within the output
// cap, ours must give the same bytes and stop at the same input byte; when
// zlib fails, ours must fail too (the sanitizers check that it stays in
// its buffers).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/util/inflate.h"
#include "fuzz/fuzzseeds.h"
#include "tests/engine/util/deflatebits.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Output beyond this fails every decoder alike; it bounds the time per input.
const size_t CAP = 1 << 18;

struct Reference {
  bool ok = false;  // the stream ended within CAP bytes of output
  const unsigned char* out = nullptr;
  size_t len = 0;
  size_t used = 0;  // input bytes of the stream
};

// The output buffers live across inputs: filling megabytes per input would
// cost more than the decoding.
Reference zlibRaw(const uint8_t* data, size_t size) {
  static Bytes buffer(CAP + 1);
  Reference ref;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) abort();
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = unsigned(size);
  z.next_out = buffer.data();
  z.avail_out = unsigned(buffer.size());
  int r = inflate(&z, Z_FINISH);
  ref.ok = r == Z_STREAM_END && z.total_out <= CAP;
  ref.out = buffer.data();
  ref.len = z.total_out;
  ref.used = z.total_in;
  inflateEnd(&z);
  return ref;
}

// Input in pieces of `chunk` bytes, output gathered from every flush.
struct Pieces {
  const uint8_t* data;
  size_t size, chunk;
  Bytes out;
};

int piecesRefill(S_INFLATEIO* io) {
  Pieces* p = static_cast<Pieces*>(io->user);
  size_t pos = size_t(io->next - p->data);
  if (pos >= p->size) return 0;
  io->next = p->data + pos;
  io->end = io->next + std::min(p->chunk, p->size - pos);
  return 1;
}

int piecesFlush(S_INFLATEIO* io, const unsigned char* bytes, unsigned n) {
  if (n > INFLATE_WSIZE) abort();  // more than the window holds
  Pieces* p = static_cast<Pieces*>(io->user);
  p->out.insert(p->out.end(), bytes, bytes + n);
  return 1;
}

// Our decoder over refilled pieces; result of inflateStream.
int decodePieces(const uint8_t* data, size_t size, size_t chunk, Bytes* out, size_t* used) {
  Pieces p{data, size, chunk, {}};
  S_INFLATEIO io;
  io.next = io.end = data;
  io.refill = piecesRefill;
  io.flush = piecesFlush;
  io.user = &p;
  io.outLimit = CAP;
  // A heap window of exactly its size, so that a write past it is caught.
  unsigned char* window = static_cast<unsigned char*>(malloc(INFLATE_WSIZE));
  int r = inflateStream(&io, window);
  free(window);
  *out = std::move(p.out);
  *used = size_t(io.next - data);
  return r;
}

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "inflate_fuzz: %s\n", what);
    abort();
  }
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes rawDeflate(const Bytes& in, int level, int strategy) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
  Bytes out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<unsigned char*>(in.data());
  z.avail_in = unsigned(in.size());
  z.next_out = out.data();
  z.avail_out = unsigned(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Records with numbers and repeats, like the text of structure files.
Bytes records(size_t n) {
  std::string s;
  for (unsigned i = 0; s.size() < n; i++)
    s += "ATOM  " + std::to_string(i * 7919 % 100000) + "  CA  ALA A" + std::to_string(i % 97) +
         "   1.000  " + std::to_string(i * 31 % 1000) + "\n";
  s.resize(n);
  return bytesOf(s);
}

Bytes noise(size_t n, uint32_t x) {
  Bytes b(n);
  for (auto& c : b) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<unsigned char>(x >> 24);
  }
  return b;
}

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const Bytes text = records(20000), rand = noise(3000, 5);
  Bytes mixed = records(40000);
  mixed.insert(mixed.end(), rand.begin(), rand.end());
  mixed.insert(mixed.end(), text.begin(), text.begin() + 5000);  // far back
  out.add("empty-fixed", str(rawDeflate(Bytes(), 6, Z_DEFAULT_STRATEGY)));
  out.add("text-9", str(rawDeflate(text, 9, Z_DEFAULT_STRATEGY)));
  out.add("text-1", str(rawDeflate(text, 1, Z_DEFAULT_STRATEGY)));
  out.add("text-stored", str(rawDeflate(text, 0, Z_DEFAULT_STRATEGY)));
  out.add("text-fixed", str(rawDeflate(text, 6, Z_FIXED)));
  out.add("text-huffman", str(rawDeflate(text, 6, Z_HUFFMAN_ONLY)));
  out.add("runs-rle", str(rawDeflate(Bytes(70000, 'x'), 6, Z_RLE)));
  out.add("noise-6", str(rawDeflate(rand, 6, Z_DEFAULT_STRATEGY)));
  out.add("mixed-6", str(rawDeflate(mixed, 6, Z_DEFAULT_STRATEGY)));
  out.add("window-full", str(deflatebits::windowFullStream(deflatebits::FullInsideBlock)));
  out.add("window-full-block",
          str(deflatebits::windowFullStream(deflatebits::FullThenFixedBlock)));
  out.add("window-full-stored",
          str(deflatebits::windowFullStream(deflatebits::FullThenStoredBlock)));
  out.add("invalid-length", str(deflatebits::invalidCodeStream(286, 0)));
  out.add("invalid-distance", str(deflatebits::invalidCodeStream(257, 30)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Reference ref = zlibRaw(data, size);

  static Bytes out(CAP);  // exactly CAP bytes: a write past them is caught
  size_t len = 0, used = 0;
  int r = inflateBuffer(data, size, out.data(), CAP, &len, &used);
  if (ref.ok) {
    check(r == 0, "zlib decodes the stream, ours fails");
    check(len == ref.len && std::equal(ref.out, ref.out + len, out.begin()),
          "output differs from zlib's");
    check(used == ref.used, "stream length differs from zlib's");
  } else {
    check(r != 0, "zlib fails on the stream, ours decodes it");
  }

  // Pieces of 1 to 64 bytes, chosen by the first byte, through every refill.
  Bytes pieces;
  size_t piecesUsed = 0;
  size_t chunk = size ? 1 + data[0] % 64 : 1;
  int rp = decodePieces(data, size, chunk, &pieces, &piecesUsed);
  check((rp == 0) == (r == 0), "pieces and whole buffer disagree on success");
  if (rp == 0) {
    check(pieces.size() == len && std::equal(pieces.begin(), pieces.end(), out.begin()),
          "pieces give other output");
    check(piecesUsed == used, "pieces end the stream elsewhere");
  }
  return 0;
}
