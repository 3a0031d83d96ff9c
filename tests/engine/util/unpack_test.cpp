// Tests of the pack decoder through the whole-file reader, with the small
// encoder of packencode.h and hand-damaged headers and streams.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/util/compressed.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/packencode.h"
#include "tests/engine/util/testdecode.h"

namespace unpack_test {

using packencode::EOB;
using packencode::Lengths;
using packencode::balanced;
using packencode::packEncode;

class UnpackTest : public testdecode::DecoderTest {
protected:
  std::string load(const std::string& bytes, bool* ok) { return loadBytes(bytes, "data.z", ok); }
};

std::string sample(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed + 7;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    unsigned r = (x >> 16) & 0xff;
    c = char(r < 200 ? 'a' + r % 5 : r);  // skewed, many distinct bytes
  }
  return s;
}

TEST_F(UnpackTest, RoundTripsBalancedTrees) {
  // 40,000 and 200,000 bytes pass the 32,768-byte window flush.
  for (size_t n : {1u, 2u, 100u, 32768u, 40000u, 200000u}) {
    std::string data = sample(n, unsigned(n));
    bool ok = false;
    std::string got = load(packEncode(data, balanced(data), uint32_t(n)), &ok);
    ASSERT_TRUE(ok) << n << messages;
    EXPECT_TRUE(got == data) << n;
  }
}

TEST_F(UnpackTest, LongCodesBeyondThePeekTable) {
  // Lengths 1 to 23 and two of 24: codes longer than the 12-bit table are
  // walked one bit at a time.
  Lengths len;
  std::string data;
  for (int i = 0; i < 23; i++) len['A' + i] = i + 1;
  len['z'] = 24;
  len[EOB] = 24;
  for (int i = 0; i < 23; i++) data += std::string(size_t(1 + i % 3), char('A' + i));
  data += "zzAWz";
  bool ok = false;
  std::string got = load(packEncode(data, len, uint32_t(data.size())), &ok);
  ASSERT_TRUE(ok) << messages;
  EXPECT_EQ(got, data);
}

TEST_F(UnpackTest, MalformedHeadersFail) {
  std::string good = packEncode("abcabc", balanced("abcabc"), 6);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"maximum length 26", std::string("\x1f\x1e\0\0\0\1\x1a", 7) + std::string(30, '\1'),
       "invalid compressed data -- Huffman code > 32 bits"},
      {"maximum length 0", std::string("\x1f\x1e\0\0\0\1\0", 7) + "xyz",
       "invalid compressed data--format violated"},
      {"three leaves of length 1", std::string("\x1f\x1e\0\0\0\1\1\3abc\0", 12),
       "too many leaves in Huffman tree"},
      {"256 stored leaves", std::string("\x1f\x1e\0\0\0\1\x09\0\0\0\0\0\0\0\xff\1", 16) +
                                std::string(400, 'q'),
       "too many leaves in Huffman tree"},
      {"tree with unused codes", std::string("\x1f\x1e\0\0\0\1\2\1\0a\xff", 11),
       "invalid compressed data--format violated"},
      {"stored length one too many", packEncode("abcabc", balanced("abcabc"), 7),
       "invalid compressed data--length error"},
      {"stored length zero", packEncode("abcabc", balanced("abcabc"), 0),
       "invalid compressed data--length error"},
      {"header cut in the leaf bytes", good.substr(0, 10), "unexpected end of file"},
      {"data cut after the header", good.substr(0, 12), "unexpected end of file"},
  };
  for (const Case& c : cases) {
    bool ok = true;
    load(c.bytes, &ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
  }
}

TEST_F(UnpackTest, EveryTruncationFails) {
  std::string data = sample(3000, 5);
  std::string z = packEncode(data, balanced(data), uint32_t(data.size()));
  // The end-of-block code is in the last byte: any shorter file is cut.
  for (size_t cut = 3; cut < z.size(); cut += 7) {
    bool ok = true;
    load(z.substr(0, cut), &ok);
    EXPECT_FALSE(ok) << cut;
  }
  bool ok = true;
  load(z.substr(0, z.size() - 1), &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(messages.find("[1789]"), std::string::npos) << messages;
}

TEST_F(UnpackTest, DamagedCodesNeverOverrunTheOutput) {
  std::string data = sample(5000, 8);
  std::string z = packEncode(data, balanced(data), uint32_t(data.size()));
  size_t header = z.size() - 4000;
  for (size_t at = header; at < z.size(); at += 131) {
    std::string bad = z;
    bad[at] = char(bad[at] ^ 0x5a);
    bool ok = false;
    std::string got = load(bad, &ok);
    if (ok) {
      EXPECT_EQ(got.size(), data.size()) << at;
    }
  }
}

TEST_F(UnpackTest, RandomBytesAfterTheMagicFailCleanly) {
  uint32_t x = 1;
  for (int round = 0; round < 300; round++) {
    std::string z("\x1f\x1e", 2);
    size_t n = 1 + size_t(round) * 7 % 600;
    for (size_t i = 0; i < n; i++) {
      x = x * 1664525u + 1013904223u;
      z.push_back(char(x >> 24));
    }
    bool ok = false;
    load(z, &ok);  // decodes or fails cleanly; never a crash
  }
}

}  // namespace unpack_test
