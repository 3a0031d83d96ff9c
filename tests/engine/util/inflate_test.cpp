// Tests of the deflate decoder: streams from zlib at every level and from
// gzip decoded byte for byte, hand-made blocks for each failure, truncated
// and damaged input, the output limit and chunked input.
#include "engine/util/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/util/deflatebits.h"
#include "tests/removetree.h"

namespace inflate_test {

using deflatebits::BitWriter;
using deflatebits::Bytes;

Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(g());
  return b;
}

// Text-like data with long and short repeats and runs.
Bytes repetitiveBytes(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  static const char* words[] = {"ATOM  ", "HETATM", " CA ", " ALA ", "1.000", " 0.00 ",
                                "\n", "REMARK", "    ", "GLY"};
  Bytes b;
  while (b.size() < n) {
    if (g() % 7 == 0 && b.size() > 10)
      b.insert(b.end(), g() % 300, b[b.size() - 1 - g() % 10]);
    else {
      const char* w = words[g() % 10];
      b.insert(b.end(), w, w + std::char_traits<char>::length(w));
    }
  }
  b.resize(n);
  return b;
}

Bytes rawDeflate(const Bytes& in, int level) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<unsigned char*>(in.data());
  z.avail_in = unsigned(in.size());
  z.next_out = out.data();
  z.avail_out = unsigned(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

int decode(const Bytes& in, Bytes* out, size_t cap, size_t* used = nullptr) {
  out->assign(cap, 0);
  size_t len = 0;
  int r = inflateBuffer(in.data(), in.size(), out->data(), cap, &len, used);
  out->resize(r == 0 ? len : 0);
  return r;
}

// Input handed over in pieces of `chunk` bytes, so that every refill path
// and the lookahead give-back across pieces are exercised.
struct Chunked {
  const Bytes* in;
  size_t pos = 0, chunk;
  Bytes out;
  unsigned largestFlush = 0;
};
int chunkRefill(S_INFLATEIO* io) {
  Chunked* c = static_cast<Chunked*>(io->user);
  c->pos = size_t(io->next - c->in->data());
  if (c->pos >= c->in->size()) return 0;
  size_t n = std::min(c->chunk, c->in->size() - c->pos);
  io->next = c->in->data() + c->pos;
  io->end = io->next + n;
  return 1;
}
int chunkFlush(S_INFLATEIO* io, const unsigned char* b, unsigned n) {
  Chunked* c = static_cast<Chunked*>(io->user);
  c->out.insert(c->out.end(), b, b + n);
  c->largestFlush = std::max(c->largestFlush, n);
  return 1;
}
// *largestFlush (when given): the most bytes the window sent at once.
int decodeChunked(const Bytes& in, size_t chunk, Bytes* out, size_t* used,
                  unsigned* largestFlush = nullptr) {
  Chunked c{&in, 0, chunk, {}};
  S_INFLATEIO io;
  io.next = io.end = in.data();
  io.refill = chunkRefill;
  io.flush = chunkFlush;
  io.user = &c;
  Bytes window(INFLATE_WSIZE);
  int r = inflateStream(&io, window.data());
  *out = c.out;
  *used = size_t(io.next - in.data());
  if (largestFlush) *largestFlush = c.largestFlush;
  return r;
}

// Canonical codes of a length list.
std::vector<unsigned> canonical(const std::vector<unsigned>& len) {
  unsigned count[16] = {0}, next[16] = {0};
  for (unsigned l : len) count[l]++;
  count[0] = 0;
  unsigned c = 0;
  for (int b = 1; b < 16; b++) next[b] = c = (c + count[b - 1]) << 1;
  std::vector<unsigned> codes(len.size());
  for (size_t i = 0; i < len.size(); i++)
    if (len[i]) codes[i] = next[len[i]]++;
  return codes;
}

const unsigned kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A dynamic block header (last block) whose code-length code gives symbols
// 0..15 four bits each, so every length is written as itself.
void dynamicHeader(BitWriter& w, const std::vector<unsigned>& lit,
                   const std::vector<unsigned>& dist) {
  w.bits(1, 1);
  w.bits(2, 2);
  w.bits(unsigned(lit.size() - 257), 5);
  w.bits(unsigned(dist.size() - 1), 5);
  w.bits(15, 4);
  for (unsigned s : kOrder) w.bits(s < 16 ? 4 : 0, 3);
  for (unsigned l : lit) w.code(l, 4);
  for (unsigned l : dist) w.code(l, 4);
}

TEST(Inflate, ZlibStreamsAtEveryLevel) {
  const size_t sizes[] = {0, 1, 32767, 32768, 65536, 1 << 20};
  for (size_t n : sizes)
    for (int kind = 0; kind < 2; kind++) {
      Bytes data = kind ? repetitiveBytes(n, unsigned(n)) : randomBytes(n, unsigned(n) + 7);
      for (int level = 0; level <= 9; level++) {
        if (n == (1 << 20) && level % 3 != 0 && level != 1) continue;
        SCOPED_TRACE("size " + std::to_string(n) + " kind " + std::to_string(kind) +
                     " level " + std::to_string(level));
        Bytes z = rawDeflate(data, level);
        z.push_back(0xAB);  // a trailer byte after the stream
        Bytes out;
        size_t used = 0;
        ASSERT_EQ(decode(z, &out, n, &used), 0);
        EXPECT_TRUE(out == data);
        EXPECT_EQ(used, z.size() - 1);
      }
    }
}

TEST(Inflate, ChunkedInputGivesTheSameOutput) {
  Bytes data = repetitiveBytes(200000, 3);
  Bytes more = randomBytes(40000, 4);
  data.insert(data.end(), more.begin(), more.end());
  for (int level : {0, 1, 6, 9}) {
    Bytes z = rawDeflate(data, level);
    z.push_back(0x5A);
    for (size_t chunk : {size_t(1), size_t(7), size_t(4096), size_t(32768)}) {
      SCOPED_TRACE("level " + std::to_string(level) + " chunk " + std::to_string(chunk));
      Bytes out;
      size_t used = 0;
      ASSERT_EQ(decodeChunked(z, chunk, &out, &used), 0);
      EXPECT_TRUE(out == data);
      EXPECT_EQ(used, z.size() - 1);
    }
  }
}

TEST(Inflate, GzipToolOutput) {
  char dir[] = "/tmp/inflateXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string file = std::string(dir) + "/data.txt";
  Bytes data = repetitiveBytes(300000, 11);
  FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  std::string cmd = "gzip -9 -c '" + file + "' > '" + file + ".gz' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "gzip failed or is missing: scripts/setup installs it with gzip";
  f = std::fopen((file + ".gz").c_str(), "rb");
  Bytes gz;
  int c;
  while ((c = std::fgetc(f)) != EOF) gz.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  testfiles::removeTree(dir);
  ASSERT_GT(gz.size(), 18u);
  size_t start = 10;
  if (gz[3] & 0x08)  // stored file name
    while (gz[start++] != 0) {}
  Bytes body(gz.begin() + long(start), gz.end());
  Bytes out;
  size_t used = 0;
  ASSERT_EQ(decode(body, &out, data.size(), &used), 0);
  EXPECT_TRUE(out == data);
  ASSERT_EQ(body.size() - used, 8u);  // the trailer follows the stream
  unsigned long crc = crc32(0, data.data(), unsigned(data.size()));
  unsigned long stored = body[used] | body[used + 1] << 8 | body[used + 2] << 16 |
                         (unsigned long)body[used + 3] << 24;
  EXPECT_EQ(crc, stored);
}

TEST(Inflate, EmptyStoredBlockLeavesInputAfterIt) {
  Bytes z = {0x01, 0x00, 0x00, 0xFF, 0xFF, 0x77};
  Bytes out;
  size_t used = 0;
  EXPECT_EQ(decode(z, &out, 0, &used), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(used, 5u);
}

TEST(Inflate, BlockHeaderFailures) {
  struct Case {
    const char* what;
    Bytes in;
    int result;
  } cases[] = {
      {"stored NLEN not the complement", {0x01, 0x03, 0x00, 0xFC, 0xFE, 1, 2, 3}, 1},
      {"stored block cut short", {0x01, 0x03, 0x00, 0xFC, 0xFF, 1, 2}, 1},
      {"reserved block type", {0x07}, 2},
      {"empty input", {}, 1},
      {"no final block", {0x00, 0x00, 0x00, 0xFF, 0xFF}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    EXPECT_EQ(decode(c.in, &out, 100), c.result);
  }
}

// A fixed block: literal 'a', then the given length and distance codes.
Bytes fixedMatch(unsigned lenSym, unsigned lenExtra, unsigned extraBits, unsigned distSym,
                 unsigned distExtra = 0, unsigned distBits = 0) {
  BitWriter w;
  w.bits(1, 1);
  w.bits(1, 2);
  w.fixedSym('a');
  w.fixedSym(lenSym);
  w.bits(lenExtra, extraBits);
  w.code(distSym, 5);
  w.bits(distExtra, distBits);
  w.fixedSym(256);
  return w.done();
}

TEST(Inflate, FixedBlockCodes) {
  Bytes out;
  // Length 258 at distance 1 repeats the last byte.
  ASSERT_EQ(decode(fixedMatch(285, 0, 0, 0), &out, 259), 0);
  EXPECT_EQ(out, Bytes(259, 'a'));
  struct Case {
    const char* what;
    Bytes in;
  } bad[] = {
      {"distance code 30", fixedMatch(257, 0, 0, 30)},
      {"distance code 31", fixedMatch(257, 0, 0, 31)},
      {"length code 286", fixedMatch(286, 0, 0, 0)},
      {"length code 287", fixedMatch(287, 0, 0, 0)},
      {"distance 2 with one byte of output", fixedMatch(257, 0, 0, 1)},
      {"distance 32768 with one byte of output", fixedMatch(257, 0, 0, 29, 8191, 13)},
  };
  // As they stand the codes meet the slow path; with 8 and more bytes
  // after them, the fast loop (once a SIGSEGV on the invalid codes).
  for (const Case& c : bad) {
    for (size_t padding : {0, 8, 64}) {
      SCOPED_TRACE(std::string(c.what) + ", padding " + std::to_string(padding));
      Bytes in = c.in;
      in.insert(in.end(), padding, 0);
      EXPECT_EQ(decode(in, &out, 1000), 1);
      size_t used;
      EXPECT_EQ(decodeChunked(in, in.size(), &out, &used), 1);
    }
  }
}

// The fast loop may fill the window to its last byte; the next byte, from
// the slow path or the next block, goes into a flushed window.
TEST(Inflate, WindowFilledExactlyByTheFastLoop) {
  const Bytes expect = deflatebits::windowFullOutput();
  for (auto fill : {deflatebits::FullInsideBlock, deflatebits::FullThenFixedBlock,
                    deflatebits::FullThenStoredBlock}) {
    SCOPED_TRACE("fill " + std::to_string(fill));
    Bytes z = deflatebits::windowFullStream(fill);
    Bytes reference;
    ASSERT_TRUE(deflatebits::zlibInflate(z, expect.size(), &reference));
    ASSERT_TRUE(reference == expect);
    Bytes out;
    ASSERT_EQ(decode(z, &out, expect.size()), 0);
    EXPECT_TRUE(out == expect);
    for (size_t chunk : {size_t(5), z.size()}) {
      size_t used = 0;
      unsigned largest = 0;
      ASSERT_EQ(decodeChunked(z, chunk, &out, &used, &largest), 0);
      EXPECT_TRUE(out == expect) << "chunk " << chunk;
      EXPECT_LE(largest, unsigned(INFLATE_WSIZE));
    }
  }
}

TEST(Inflate, FarBackReferencesAcrossWindowFlushes) {
  // 40000 random bytes then copies of 258 bytes from exactly 32768 back.
  Bytes data = randomBytes(40000, 21);
  BitWriter w;
  w.bits(0, 1);
  w.bits(0, 2);
  w.done();
  Bytes z = w.out;
  // Stored blocks of at most 65535 bytes, not final.
  z.push_back(static_cast<unsigned char>(data.size()));
  z.push_back(static_cast<unsigned char>(data.size() >> 8));
  z.push_back(static_cast<unsigned char>(~data.size()));
  z.push_back(static_cast<unsigned char>(~data.size() >> 8));
  z.insert(z.end(), data.begin(), data.end());
  BitWriter f;
  f.bits(1, 1);
  f.bits(1, 2);
  for (int i = 0; i < 200; i++) {
    f.fixedSym(285);
    f.code(29, 5);
    f.bits(8191, 13);
  }
  f.fixedSym(256);
  Bytes tail = f.done();
  z.insert(z.end(), tail.begin(), tail.end());
  Bytes expect = data;
  for (int i = 0; i < 200 * 258; i++) expect.push_back(expect[expect.size() - 32768]);
  Bytes out;
  ASSERT_EQ(decode(z, &out, expect.size()), 0);
  EXPECT_TRUE(out == expect);
}

TEST(Inflate, DynamicBlockTables) {
  std::vector<unsigned> lit(257, 0), dist(1, 1);
  Bytes out;
  {
    SCOPED_TRACE("single code of length 1 is accepted");
    lit[256] = 1;
    BitWriter w;
    dynamicHeader(w, lit, dist);
    w.code(0, 1);  // end of block
    EXPECT_EQ(decode(w.done(), &out, 10), 0);
    EXPECT_TRUE(out.empty());
  }
  {
    SCOPED_TRACE("incomplete literal tree");
    lit[256] = 2;
    lit['a'] = 2;
    BitWriter w;
    dynamicHeader(w, lit, dist);
    testing::internal::CaptureStderr();
    EXPECT_EQ(decode(w.done(), &out, 10), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " incomplete literal tree\n");
  }
  {
    SCOPED_TRACE("incomplete distance tree");
    lit[256] = 1;
    lit['a'] = 1;
    std::vector<unsigned> d2 = {2, 2, 2};
    BitWriter w;
    dynamicHeader(w, lit, d2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(decode(w.done(), &out, 10), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " incomplete distance tree\n");
  }
  {
    SCOPED_TRACE("over-subscribed literal code");
    lit[256] = lit['a'] = lit['b'] = 1;
    BitWriter w;
    dynamicHeader(w, lit, dist);
    EXPECT_EQ(decode(w.done(), &out, 10), 2);
    lit['b'] = 0;
  }
  {
    SCOPED_TRACE("no end-of-block code");
    lit[256] = 0;
    lit['a'] = lit['b'] = 1;
    BitWriter w;
    dynamicHeader(w, lit, dist);
    EXPECT_EQ(decode(w.done(), &out, 10), 1);
    lit['b'] = 0;
  }
  {
    SCOPED_TRACE("no distance codes: literals decode, a length fails");
    std::vector<unsigned> l2(258, 0), d0(1, 0);
    l2['x'] = 1;
    l2[256] = 2;
    l2[257] = 2;
    auto codes = canonical(l2);
    BitWriter w;
    dynamicHeader(w, l2, d0);
    w.code(codes['x'], 1);
    w.code(codes[256], 2);
    EXPECT_EQ(decode(w.done(), &out, 10), 0);
    EXPECT_EQ(out, Bytes(1, 'x'));
    BitWriter v;
    dynamicHeader(v, l2, d0);
    v.code(codes['x'], 1);
    v.code(codes[257], 2);
    v.code(0, 1);
    v.code(codes[256], 2);
    EXPECT_EQ(decode(v.done(), &out, 10), 1);
  }
}

// A dynamic header with a code-length code of the given lengths (by
// symbol) followed by the code-length symbols (with their extra bits).
Bytes codeLengthStream(unsigned hlit, unsigned hdist, const std::vector<unsigned>& clen,
                       const std::vector<std::pair<unsigned, unsigned>>& syms) {
  BitWriter w;
  w.bits(1, 1);
  w.bits(2, 2);
  w.bits(hlit, 5);
  w.bits(hdist, 5);
  w.bits(15, 4);
  for (unsigned s : kOrder) w.bits(clen[s], 3);
  auto codes = canonical(clen);
  for (auto [s, extra] : syms) {
    w.code(codes[s], clen[s]);
    if (s == 16) w.bits(extra, 2);
    if (s == 17) w.bits(extra, 3);
    if (s == 18) w.bits(extra, 7);
  }
  return w.done();
}

TEST(Inflate, CodeLengthFailures) {
  // Symbols 1, 16, 17, 18 with two bits each: a complete code.
  std::vector<unsigned> clen(19, 0);
  clen[1] = clen[16] = clen[17] = clen[18] = 2;
  std::vector<unsigned> over = clen;
  over[2] = over[3] = 1;
  struct Case {
    const char* what;
    Bytes in;
    int result;
  } cases[] = {
      {"repeat with no previous length", codeLengthStream(0, 0, clen, {{16, 0}}), 1},
      {"zeros past the count", codeLengthStream(0, 0, clen, {{18, 127}, {18, 127}, {18, 127}}), 1},
      {"287 literal/length codes", codeLengthStream(30, 0, clen, {}), 1},
      {"31 distance codes", codeLengthStream(0, 30, clen, {}), 1},
      {"over-subscribed code-length code", codeLengthStream(0, 0, over, {}), 2},
      {"truncated lengths", codeLengthStream(0, 0, clen, {{18, 127}}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    EXPECT_EQ(decode(c.in, &out, 10), c.result);
  }
}

TEST(Inflate, EveryTruncationFails) {
  for (int level : {0, 1, 9}) {
    Bytes data = repetitiveBytes(5000, 5);
    Bytes more = randomBytes(300, 6);
    data.insert(data.end(), more.begin(), more.end());
    Bytes z = rawDeflate(data, level);
    for (size_t n = 0; n < z.size(); n++) {
      Bytes cut(z.begin(), z.begin() + long(n));
      Bytes out;
      ASSERT_NE(decode(cut, &out, data.size()), 0) << "level " << level << " cut at " << n;
      size_t used;
      ASSERT_NE(decodeChunked(cut, 3, &out, &used), 0) << "chunked, cut at " << n;
    }
  }
}

TEST(Inflate, OutputLimit) {
  Bytes data = repetitiveBytes(100000, 8);
  Bytes z = rawDeflate(data, 6);
  Bytes out;
  EXPECT_EQ(decode(z, &out, data.size()), 0);
  EXPECT_EQ(decode(z, &out, data.size() - 1), 1);
  EXPECT_EQ(decode(z, &out, 0), 1);
}

TEST(Inflate, DamagedStreamsStayInBounds) {
  // Damage never makes the decoder read or write outside its buffers (the
  // sanitizer build checks); the output never passes the limit.
  Bytes data = repetitiveBytes(70000, 9);
  Bytes z = rawDeflate(data, 6);
  std::mt19937 g(12);
  int failed = 0;
  testing::internal::CaptureStderr();  // incomplete-tree lines
  for (int round = 0; round < 300; round++) {
    Bytes d = z;
    for (int k = 0; k < 1 + round % 3; k++) d[g() % d.size()] ^= static_cast<unsigned char>(1 + g() % 255);
    Bytes out;
    size_t len = 0;
    Bytes buf(data.size() + 10);
    int r = inflateBuffer(d.data(), d.size(), buf.data(), buf.size(), &len, nullptr);
    if (r) {
      failed++;
    } else {
      EXPECT_LE(len, buf.size());
    }
  }
  testing::internal::GetCapturedStderr();
  EXPECT_GT(failed, 0);
}

// Decodes z both ways, straight into an exact-size heap block (so that the
// address sanitizer catches a copy that runs past it) and through the
// sink in pieces of chunk input bytes, and checks both against zlib's.
void expectSameAsZlib(const Bytes& z, size_t cap, size_t chunk, const std::string& what) {
  SCOPED_TRACE(what);
  Bytes expect;
  ASSERT_TRUE(deflatebits::zlibInflate(z, cap, &expect));
  std::unique_ptr<unsigned char[]> block(new unsigned char[expect.size() + 1]);
  size_t len = 0, used = 0;
  ASSERT_EQ(inflateBuffer(z.data(), z.size(), block.get(), expect.size(), &len, &used), 0);
  EXPECT_EQ(len, expect.size());
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), block.get()));
  EXPECT_EQ(used, z.size());
  Bytes out;
  unsigned largest = 0;
  ASSERT_EQ(decodeChunked(z, chunk, &out, &used, &largest), 0);
  EXPECT_TRUE(out == expect);
  EXPECT_EQ(used, z.size());
  EXPECT_LE(largest, unsigned(INFLATE_WSIZE));
}

// A stored block (not final) of the bytes.
void storedBlock(BitWriter& w, const Bytes& data, bool last = false) {
  w.bits(last ? 1 : 0, 1);
  w.bits(0, 2);
  w.done();
  const unsigned n = unsigned(data.size());
  for (unsigned v : {n & 0xff, n >> 8, ~n & 0xff, (~n >> 8) & 0xff})
    w.out.push_back(static_cast<unsigned char>(v));
  w.out.insert(w.out.end(), data.begin(), data.end());
}

// Fixed-code match of the given length and distance.
void fixedCopy(BitWriter& w, unsigned len, unsigned dist) {
  unsigned sym = 285, extraLen = 0, extraBits = 0;
  for (unsigned i = 0; i < 29; i++) {
    static const unsigned base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const unsigned bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    if (base[i] <= len && (i == 28 || len < base[i + 1] || base[i + 1] == 258)) {
      sym = 257 + i;
      extraLen = len - base[i];
      extraBits = bits[i];
      if (len == 258) sym = 285, extraLen = 0, extraBits = 0;
      break;
    }
  }
  w.fixedSym(sym);
  w.bits(extraLen, extraBits);
  static const unsigned dbase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                     33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  unsigned d = 29;
  while (dbase[d] > dist) d--;
  w.code(d, 5);
  w.bits(dist - dbase[d], d < 4 ? 0 : d / 2 - 1);
}

TEST(Inflate, MatchesOfEveryDistanceClassAndLength) {
  // After 40000 bytes of noise, matches of lengths 3 to 258 at distances
  // 1 (a run), 2 to 7, 8 to 15 and 16 to 31 (copies that overlap their own
  // output), and 32768 (the whole window back), each right after the
  // output crossed a multiple of 32 KB, where the sink's history slides.
  const Bytes noise = randomBytes(40000, 31);
  for (unsigned dist : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 100u, 32768u}) {
    BitWriter w;
    storedBlock(w, noise);
    w.bits(1, 1);
    w.bits(1, 2);
    size_t produced = noise.size();
    for (unsigned len : {3u, 4u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 257u, 258u}) {
      fixedCopy(w, len, dist);
      produced += len;
      w.fixedSym('a' + len % 26);
      produced++;
    }
    while (produced < 3 * 32768 + 5) {  // cross the next piece boundaries with long copies
      fixedCopy(w, 258, dist);
      produced += 258;
    }
    w.fixedSym(256);
    Bytes z = w.done();
    for (size_t chunk : {size_t(1), size_t(13), z.size()})
      expectSameAsZlib(z, produced, chunk,
                       "distance " + std::to_string(dist) + ", chunk " + std::to_string(chunk));
  }
}

// The portable build of the hot loop decodes as the one chosen by the
// processor: zlib streams at three levels and matches of every distance
// class, with every chunking of the input.
TEST(Inflate, PortableLoopDecodesTheSame) {
  inflateUsePortableLoop(true);
  for (int kind = 0; kind < 2; kind++) {
    size_t n = 1 << 20;
    Bytes data = kind ? repetitiveBytes(n, 5u) : randomBytes(n, 11u);
    for (int level : {1, 6, 9}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " level " + std::to_string(level));
      Bytes z = rawDeflate(data, level);
      Bytes out;
      size_t used = 0;
      ASSERT_EQ(decode(z, &out, n, &used), 0);
      EXPECT_TRUE(out == data);
      EXPECT_EQ(used, z.size());
    }
  }
  const Bytes noise = randomBytes(5000, 3);
  for (unsigned dist : {1u, 7u, 16u, 31u, 32768u}) {
    BitWriter w;
    storedBlock(w, noise);
    storedBlock(w, randomBytes(32768, 4));
    w.bits(1, 1);
    w.bits(1, 2);
    size_t produced = noise.size() + 32768;
    for (unsigned len : {3u, 17u, 258u}) {
      fixedCopy(w, len, dist);
      produced += len;
    }
    w.fixedSym(256);
    Bytes z = w.done();
    for (size_t chunk : {size_t(1), z.size()})
      expectSameAsZlib(z, produced, chunk, "portable, distance " + std::to_string(dist));
  }
  inflateUsePortableLoop(false);
}

TEST(Inflate, StoredBlocksBetweenCodedBlocks) {
  // Stored blocks of 0, 1 and 65535 bytes between fixed blocks whose
  // matches reach back into them; the big one straddles piece boundaries.
  const Bytes big = randomBytes(65535, 41), one = {0x5A};
  BitWriter w;
  w.bits(0, 1);
  w.bits(1, 2);
  w.fixedSym('x');
  w.fixedSym(256);
  storedBlock(w, Bytes());
  storedBlock(w, one);
  storedBlock(w, big);
  w.bits(0, 1);
  w.bits(1, 2);
  fixedCopy(w, 258, 32768);
  fixedCopy(w, 10, 1);
  w.fixedSym(256);
  storedBlock(w, one, true);
  Bytes z = w.done();
  Bytes expect = {'x', 0x5A};
  expect.insert(expect.end(), big.begin(), big.end());
  for (int i = 0; i < 258; i++) expect.push_back(expect[expect.size() - 32768]);
  expect.insert(expect.end(), 10, expect.back());
  expect.push_back(0x5A);
  for (size_t chunk : {size_t(1), size_t(100), z.size()})
    expectSameAsZlib(z, expect.size(), chunk, "chunk " + std::to_string(chunk));
  Bytes out;
  ASSERT_EQ(decode(z, &out, expect.size()), 0);
  EXPECT_TRUE(out == expect);
}

// The largest dynamic header: all 286 literal/length codes (lengths 8 and
// 9 and one chain down to two of 15 bits), all 30 distance codes (lengths
// 4 and 5 and a chain to 15 bits) and all 19 code-length codes; then a
// block that uses every literal, and every length and distance code as far
// as the output so far reaches (all of them after 32 KB of prefix).
Bytes maximalDynamicStream(const Bytes& prefix) {
  std::vector<unsigned> lit(286), dist(30), clen(19);
  for (unsigned i = 0; i < 286; i++) lit[i] = i < 232 ? 8 : 9;
  for (unsigned i = 0; i < 7; i++) lit[279 + i] = std::min(10u + i, 15u);
  for (unsigned i = 0; i < 30; i++) dist[i] = i < 12 ? 4 : 5;
  for (unsigned i = 0; i < 11; i++) dist[19 + i] = std::min(6u + i, 15u);
  for (unsigned i = 0; i < 19; i++) clen[i] = i < 13 ? 4 : 5;
  BitWriter w;
  storedBlock(w, prefix);
  w.bits(1, 1);
  w.bits(2, 2);
  w.bits(286 - 257, 5);
  w.bits(30 - 1, 5);
  w.bits(19 - 4, 4);
  for (unsigned s : kOrder) w.bits(clen[s], 3);
  auto cc = canonical(clen);
  for (unsigned l : lit) w.code(cc[l], clen[l]);
  for (unsigned l : dist) w.code(cc[l], clen[l]);
  auto lc = canonical(lit), dc = canonical(dist);
  for (unsigned c = 0; c < 256; c++) w.code(lc[c], lit[c]);
  static const unsigned lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const unsigned lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const unsigned dbase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                     33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  size_t produced = prefix.size() + 256;
  for (unsigned i = 0; i < 30; i++) {
    const unsigned sym = i % 29, dextra = i < 4 ? 0 : i / 2 - 1;
    const unsigned extra = i * 7919u & ((1u << dextra) - 1);
    if (dbase[i] + extra > produced) break;  // only distances the output reaches
    w.code(lc[257 + sym], lit[257 + sym]);
    w.bits((1u << lextra[sym]) - 1, lextra[sym]);  // the longest length of the code
    w.code(dc[i], dist[i]);
    w.bits(extra, dextra);
    produced += sym == 28 ? 258 : lbase[sym] + (1u << lextra[sym]) - 1;
  }
  w.code(lc[256], lit[256]);
  return w.done();
}

TEST(Inflate, DynamicTableOfMaximalSize) {
  const Bytes prefix = randomBytes(32768, 51);
  Bytes z = maximalDynamicStream(prefix);
  Bytes expect;
  ASSERT_TRUE(deflatebits::zlibInflate(z, 1 << 20, &expect));
  ASSERT_GT(expect.size(), prefix.size() + 256 + 29 * 3);
  for (size_t chunk : {size_t(1), size_t(7), z.size()})
    expectSameAsZlib(z, expect.size(), chunk, "chunk " + std::to_string(chunk));
}

// A literal whose short code leaves room for the length code after it is
// decoded with that length in one step. The complete code below joins 'a'
// and 'b' with lengths 3, 11-12 (one extra bit), 227-257 (five) and 258;
// 'i' (9 bits) and 'j' (10) leave too little room, and 'l' (12 bits) lies
// in a sub-table. Distances 1, 4, 5-6 and 24577-32768 reach into a stored
// block of noise before the dynamic one.
Bytes literalLengthStream(const Bytes& prefix, unsigned repeats) {
  std::vector<unsigned> lit(286, 0), dist(30, 0);
  const std::pair<unsigned, unsigned> lengths[] = {
      {'a', 2}, {'b', 3},  {'c', 3},  {257, 3}, {'d', 4},  {265, 4},  {284, 4},  {285, 4},  {256, 4},
      {'e', 5}, {'f', 6},  {'g', 7},  {'h', 8}, {'i', 9},  {'j', 10}, {'k', 11}, {'l', 12}, {'m', 12}};
  for (auto [sym, len] : lengths) lit[sym] = len;
  for (unsigned d : {0u, 3u, 4u, 29u}) dist[d] = 2;
  const auto lc = canonical(lit), dc = canonical(dist);
  BitWriter w;
  storedBlock(w, prefix);
  dynamicHeader(w, lit, dist);
  auto sym = [&](unsigned s) { w.code(lc[s], lit[s]); };
  // Length symbol with its extra bits, then distance code d with its own.
  auto match = [&](unsigned s, unsigned lenExtra, unsigned lenBits, unsigned d, unsigned distExtra,
                   unsigned distBits) {
    sym(s);
    w.bits(lenExtra, lenBits);
    w.code(dc[d], 2);
    w.bits(distExtra, distBits);
  };
  for (unsigned r = 0; r < repeats; r++) {
    sym('a'), match(257, 0, 0, 0, 0, 0);          // a run
    sym('b'), match(285, 0, 0, 3, 0, 0);          // the longest length
    sym('a'), match(265, r & 1, 1, 4, r & 1, 1);  // extra bits on both
    sym('b'), match(284, r % 31, 5, 29, r * 37 % 8192, 13);
    sym('i'), match(257, 0, 0, 0, 0, 0);
    sym('j'), match(265, 1, 1, 3, 0, 0);
    sym('l'), match(265, 0, 1, 4, 0, 1);
    sym('c'), sym('d'), sym('m'), sym('a');
  }
  sym('a');
  sym(256);
  return w.done();
}

TEST(Inflate, LiteralsJoinedWithTheLengthAfterThem) {
  const Bytes prefix = randomBytes(32768, 61);
  Bytes z = literalLengthStream(prefix, 400);
  for (size_t chunk : {size_t(1), size_t(5), z.size()})
    expectSameAsZlib(z, 1 << 20, chunk, "chunk " + std::to_string(chunk));
  inflateUsePortableLoop(true);
  expectSameAsZlib(z, 1 << 20, z.size(), "portable loop");
  inflateUsePortableLoop(false);
  // Without the stored block the far match, joined with its literal 'b',
  // reaches before the output and fails the stream.
  Bytes early = literalLengthStream({}, 1);
  early.erase(early.begin(), early.begin() + 5);  // the empty stored block
  early.insert(early.end(), 32, 0);               // room for the fast loop
  Bytes expect, out;
  EXPECT_FALSE(deflatebits::zlibInflate(early, 1 << 20, &expect));
  EXPECT_EQ(decode(early, &out, 1 << 20), 1);
}

TEST(Inflate, EveryTruncationOfSmallStreamsFails) {
  // Each cut stream fails both ways, never reading past the bytes it has.
  struct Case {
    const char* what;
    Bytes z;
  } cases[] = {
      {"maximal dynamic table", maximalDynamicStream(randomBytes(300, 61))},
      {"fixed codes", fixedMatch(285, 0, 0, 0)},
      {"zlib level 6", rawDeflate(repetitiveBytes(3000, 62), 6)},
      {"literals only", [] {
         z_stream s{};
         deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY);
         Bytes in = repetitiveBytes(2000, 63), out(4000);
         s.next_in = in.data();
         s.avail_in = unsigned(in.size());
         s.next_out = out.data();
         s.avail_out = unsigned(out.size());
         deflate(&s, Z_FINISH);
         out.resize(s.total_out);
         deflateEnd(&s);
         return out;
       }()},
  };
  for (const Case& c : cases) {
    Bytes full;
    ASSERT_TRUE(deflatebits::zlibInflate(c.z, 1 << 20, &full)) << c.what;
    for (size_t n = 0; n < c.z.size(); n++) {
      std::unique_ptr<unsigned char[]> cut(new unsigned char[n + 1]);
      std::copy(c.z.begin(), c.z.begin() + long(n), cut.get());
      Bytes out(full.size() + 1);
      size_t len = 0;
      ASSERT_NE(inflateBuffer(cut.get(), n, out.data(), out.size(), &len, nullptr), 0)
          << c.what << ", cut at " << n;
      Bytes prefix(c.z.begin(), c.z.begin() + long(n));
      size_t used;
      ASSERT_NE(decodeChunked(prefix, 5, &out, &used), 0) << c.what << ", chunked, cut at " << n;
    }
  }
}

TEST(Inflate, OutputBlocksOfEverySizeNearTheEnd) {
  // Straight into a block of each capacity: every capacity below the
  // output's length fails, and no copy writes past the block (the bytes
  // after it keep their marks), however close to its end the last
  // literals and matches fall.
  for (int strategy : {Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY, Z_RLE}) {
    // Long matches, then enough noise after them that the fast loop meets
    // the matches with the block's end close.
    Bytes data = repetitiveBytes(3000, 71);
    data.insert(data.end(), data.end() - 600, data.end());
    Bytes noise = randomBytes(200, 72);
    data.insert(data.end(), noise.begin(), noise.end());
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, strategy);
    Bytes z(6000);
    s.next_in = data.data();
    s.avail_in = unsigned(data.size());
    s.next_out = z.data();
    s.avail_out = unsigned(z.size());
    deflate(&s, Z_FINISH);
    z.resize(s.total_out);
    deflateEnd(&s);
    for (size_t cap = data.size() - 1000; cap <= data.size(); cap++) {
      Bytes block(cap + 64, 0xA5);
      size_t len = 0;
      int r = inflateBuffer(z.data(), z.size(), block.data(), cap, &len, nullptr);
      if (cap < data.size()) {
        ASSERT_EQ(r, 1) << "strategy " << strategy << ", capacity " << cap;
      } else {
        ASSERT_EQ(r, 0);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin()));
      }
      ASSERT_EQ(Bytes(block.begin() + long(cap), block.end()), Bytes(64, 0xA5))
          << "written past the block, strategy " << strategy << ", capacity " << cap;
    }
  }
}

TEST(HuftBuild, CodeKinds) {
  struct Case {
    const char* what;
    std::vector<unsigned> lengths;
    int result;
  } cases[] = {
      {"complete", {2, 2, 2, 3, 3}, 0},
      {"incomplete", {2, 2, 3}, 1},
      {"single code of length 1", {0, 1, 0}, 0},
      {"two codes of length 1", {1, 1}, 0},
      {"over-subscribed", {1, 1, 1}, 2},
      {"length beyond 15", {1, 16}, 2},
      {"long codes in sub-tables", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    huft* t = nullptr;
    int m = 3;
    EXPECT_EQ(huft_build(c.lengths.data(), unsigned(c.lengths.size()), 256, nullptr, nullptr,
                         &t, &m),
              c.result);
    if (c.result < 2) {
      EXPECT_NE(t, nullptr);
    }
    huft_free(t);
  }
  std::vector<unsigned> zeros(19, 0);
  huft* t = reinterpret_cast<huft*>(1);
  int m = 7;
  EXPECT_EQ(huft_build(zeros.data(), 19, 19, nullptr, nullptr, &t, &m), 0);
  EXPECT_EQ(t, nullptr);
}

TEST(HuftBuild, WidthRaisedToShortestAndLoweredToLongest) {
  std::vector<unsigned> longOnly(16, 4), shortOnly = {1, 2, 2};
  huft* t;
  int m = 2;
  huft_build(longOnly.data(), 16, 16, nullptr, nullptr, &t, &m);
  EXPECT_EQ(m, 4);
  huft_free(t);
  m = 9;
  huft_build(shortOnly.data(), 3, 3, nullptr, nullptr, &t, &m);
  EXPECT_EQ(m, 2);
  huft_free(t);
}

}  // namespace inflate_test
