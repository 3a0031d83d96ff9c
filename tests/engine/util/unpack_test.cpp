// Tests of the pack decoder through the whole-file reader, with a small
// pack encoder (leaf counts per length, leaf bytes, codes most significant
// bit first, end-of-block code) and hand-damaged headers and streams.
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
#include "tests/engine/util/testdecode.h"

namespace {

const int EOB = 256;

// A code length for each symbol used; EOB must have the longest length.
using Lengths = std::map<int, int>;

// Lengths of a balanced tree over the bytes of data and EOB.
Lengths balanced(const std::string& data) {
  std::vector<int> syms;
  bool seen[256] = {};
  for (unsigned char c : data) seen[c] = true;
  for (int c = 0; c < 256; c++)
    if (seen[c]) syms.push_back(c);
  syms.push_back(EOB);
  int k = int(syms.size()), L = 1;
  while ((1 << L) < k) L++;
  int shorter = (1 << L) - k;  // these take length L - 1
  Lengths len;
  for (int i = 0; i < k; i++) len[syms[i]] = i < shorter ? L - 1 : L;
  return len;
}

struct BitWriter {
  std::string out;
  uint32_t acc = 0;
  int n = 0;
  void put(uint32_t value, int bits) {  // most significant bit first
    for (int i = bits - 1; i >= 0; i--) {
      acc = (acc << 1) | ((value >> i) & 1);
      if (++n == 8) {
        out.push_back(char(acc));
        acc = 0;
        n = 0;
      }
    }
  }
  std::string finish() {
    if (n) out.push_back(char(acc << (8 - n)));
    return out;
  }
};

// The pack file of data with the given code lengths; origLen is the stored
// length (normally data.size()).
std::string packEncode(const std::string& data, const Lengths& len, uint32_t origLen) {
  int maxLen = 0;
  for (auto& e : len) maxLen = std::max(maxLen, e.second);
  std::vector<std::vector<int>> byLen(size_t(maxLen) + 1);
  for (auto& e : len)
    if (e.first != EOB) byLen[size_t(e.second)].push_back(e.first);
  byLen[size_t(maxLen)].push_back(EOB);  // the last code of the longest length
  std::string out("\x1f\x1e", 2);
  for (int i = 3; i >= 0; i--) out.push_back(char(origLen >> (8 * i)));
  out.push_back(char(maxLen));
  for (int n = 1; n <= maxLen; n++)
    out.push_back(char(byLen[size_t(n)].size() - (n == maxLen ? 1 : 0)));
  for (int n = 1; n <= maxLen; n++)
    for (int s : byLen[size_t(n)])
      if (s != EOB) out.push_back(char(s));
  // Codes as the decoder numbers them: internal nodes take the lowest
  // values of a length, leaves follow in their stored order.
  std::vector<int> parents(size_t(maxLen) + 2, 0);
  int nodes = 0;
  for (int n = maxLen; n >= 1; n--) {
    nodes >>= 1;
    parents[size_t(n)] = nodes;
    nodes += int(byLen[size_t(n)].size());
  }
  std::map<int, std::pair<uint32_t, int>> code;
  for (int n = 1; n <= maxLen; n++)
    for (size_t i = 0; i < byLen[size_t(n)].size(); i++)
      code[byLen[size_t(n)][i]] = {uint32_t(parents[size_t(n)]) + uint32_t(i), n};
  BitWriter w;
  for (unsigned char c : data) w.put(code[c].first, code[c].second);
  w.put(code[EOB].first, code[EOB].second);
  return out + w.finish();
}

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

}  // namespace
