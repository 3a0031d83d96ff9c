// Tests of the LZH (-lh5-) decoder through the whole-file reader, with the
// small encoder of lzhencode.h and hand-built malformed blocks.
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
#include "tests/engine/util/lzhencode.h"
#include "tests/engine/util/testdecode.h"

namespace lzh_test {

using lzhencode::BitWriter;
using lzhencode::Item;
using lzhencode::NC;
using lzhencode::NP;
using lzhencode::lzhEncode;
using lzhencode::putBlock;
using lzhencode::putPt;
using lzhencode::putPtLength;

class LzhTest : public testdecode::DecoderTest {
protected:
  std::string load(const std::string& bytes, bool* ok) { return loadBytes(bytes, "data.lzh", ok); }
  void expectFailure(const std::string& bytes, const char* message, const char* what) {
    bool ok = true;
    load(bytes, &ok);
    EXPECT_FALSE(ok) << what;
    EXPECT_NE(messages.find(message), std::string::npos) << what << ": " << messages;
  }
};

std::string sample(size_t n, unsigned seed) {
  std::string s;
  uint32_t x = seed * 2654435761u + 3;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    unsigned k = (x >> 16) % 5;
    if (k < 2 && s.size() > 300)
      s.append(s, s.size() - 1 - (x >> 4) % std::min<size_t>(s.size() - 280, 8000), 3 + (x >> 9) % 250);
    else
      s.push_back(char(x >> 23));
  }
  s.resize(n);
  return s;
}

TEST_F(LzhTest, RoundTripsSeveralBlocksAndDictionaryWraps) {
  const size_t sizes[] = {1, 3, 8191, 8192, 8193, 30000, 150000};
  for (size_t n : sizes)
    for (size_t blockItems : {size_t(700), size_t(65535)}) {
      std::string data = sample(n, unsigned(n));
      bool ok = false;
      std::string got = load(lzhEncode(data, blockItems), &ok);
      ASSERT_TRUE(ok) << n << " " << messages;
      EXPECT_TRUE(got == data) << n << " block " << blockItems;
    }
}

TEST_F(LzhTest, SingleValueCodesAndLongRuns) {
  // One literal then matches of 256 at distance 1: each block has a single
  // character/length value and a single position value, coded in 0 bits.
  std::string data = std::string(1, 'q') + std::string(20000, 'q');
  bool ok = false;
  std::string got = load(lzhEncode(data, 1), &ok);
  ASSERT_TRUE(ok) << messages;
  EXPECT_TRUE(got == data);
  // A stream that is only the closing count.
  EXPECT_EQ(load(std::string("\x1f\xa0\0\0", 4), &ok), "");
  EXPECT_TRUE(ok);
}

TEST_F(LzhTest, LongCodesWalkTheTreeLinks) {
  // Character lengths 1 to 15 and two of 16 (beyond the 12-bit table),
  // position lengths 1 to 12 and two of 13 (beyond the 8-bit table).
  std::vector<int> cLen(NC, 0), pLen(NP, 0);
  for (int i = 0; i < 15; i++) cLen[size_t('A' + i)] = i + 1;
  cLen['P'] = 16;
  cLen[256] = 16;  // matches of 3 bytes
  for (int p = 0; p < 12; p++) pLen[size_t(p)] = p + 1;
  pLen[12] = pLen[13] = 13;
  std::vector<Item> items;
  std::string expect;
  uint32_t x = 11;
  while (expect.size() < 30000) {
    x = x * 1103515245u + 12345u;
    unsigned r = x >> 16;
    if (expect.size() > 8200 && r % 3 == 0) {
      int p = int(r / 3 % 14);  // every position code
      int v = p == 0 ? 0 : (1 << (p - 1)) + int((x >> 3) % (1u << (p - 1)));
      items.push_back({256, v + 1});
      for (int k = 0; k < 3; k++) expect.push_back(expect[expect.size() - size_t(v) - 1]);
    } else {
      int c = 'A' + int(r % 16);
      items.push_back({c, 0});
      expect.push_back(char(c));
    }
  }
  BitWriter w;
  for (size_t i = 0; i < items.size(); i += 5000) {
    size_t end = std::min(items.size(), i + 5000);
    putBlock(w, std::vector<Item>(items.begin() + long(i), items.begin() + long(end)), &cLen,
             &pLen);
  }
  w.put(0, 16);
  bool ok = false;
  std::string got = load(std::string("\x1f\xa0", 2) + w.finish(), &ok);
  ASSERT_TRUE(ok) << messages;
  EXPECT_TRUE(got == expect);
}

TEST_F(LzhTest, TruncatedInputIsAnError) {
  std::string data = sample(20000, 4);
  std::string whole = lzhEncode(data, 900);
  // Without the closing count: cut after the last complete block.
  expectFailure(lzhEncode(data, 900, false), "[1789]", "no closing count");
  for (size_t cut = 2; cut + 1 < whole.size(); cut += 53) {
    bool ok = true;
    load(whole.substr(0, cut), &ok);
    EXPECT_FALSE(ok) << cut;
  }
  expectFailure(whole.substr(0, whole.size() - 1), "unexpected end of file", "last byte");
}

TEST_F(LzhTest, MalformedTablesFail) {
  auto stream = [](void (*body)(BitWriter&)) {
    BitWriter w;
    w.put(5, 16);  // block of 5 codes
    body(w);
    w.put(0, 32);
    return std::string("\x1f\xa0", 2) + w.finish();
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"code-length count above 19", stream([](BitWriter& w) { w.put(20, 5); })},
      {"single code-length value 19", stream([](BitWriter& w) { w.put(0, 5); w.put(19, 5); })},
      {"code-length lengths incomplete", stream([](BitWriter& w) {
         w.put(3, 5);  // three lengths of 1
         for (int i = 0; i < 3; i++) putPtLength(w, 1);
         w.put(0, 2);
       })},
      {"code-length length above 16", stream([](BitWriter& w) {
         w.put(2, 5);
         putPtLength(w, 17);
         putPtLength(w, 17);
       })},
      {"single character value 510", stream([](BitWriter& w) {
         putPt(w, {}, 5, 3, 0);
         w.put(0, 9);
         w.put(510, 9);
       })},
      {"character count above 510", stream([](BitWriter& w) {
         putPt(w, {}, 5, 3, 0);
         w.put(511, 9);
       })},
      {"character lengths incomplete", stream([](BitWriter& w) {
         putPt(w, {}, 5, 3, 3);  // every symbol is length 1
         w.put(3, 9);            // three lengths of 1
       })},
      {"zero run past the count", stream([](BitWriter& w) {
         putPt(w, {}, 5, 3, 2);  // every symbol is a run of 20 or more
         w.put(4, 9);
         w.put(0, 9);
       })},
      {"single position value 14", stream([](BitWriter& w) {
         putPt(w, {}, 5, 3, 0);
         w.put(0, 9);
         w.put(65, 9);
         w.put(0, 4);
         w.put(14, 4);
       })},
  };
  for (const Case& c : cases) expectFailure(c.bytes, "Bad table\n", c.what);
}

TEST_F(LzhTest, MatchBeforeTheFirstByteFails) {
  BitWriter w;
  putBlock(w, {{'a', 0}, {300, 2}});  // distance 2 after one byte
  w.put(0, 16);
  expectFailure(std::string("\x1f\xa0", 2) + w.finish(), "corrupt input.", "distance");
}

TEST_F(LzhTest, DamagedStreamsFailCleanly) {
  std::string data = sample(12000, 6);
  std::string z = lzhEncode(data, 1000);
  for (size_t at = 2; at < z.size(); at += 37) {
    std::string bad = z;
    bad[at] = char(bad[at] ^ 0x24);
    bool ok = false;
    load(bad, &ok);  // success or a clean failure; never a crash
  }
}

TEST_F(LzhTest, RandomBytesAfterTheMagicFailCleanly) {
  uint32_t x = 1;
  for (int round = 0; round < 300; round++) {
    std::string z("\x1f\xa0", 2);
    size_t n = 1 + size_t(round) * 7 % 600;
    for (size_t i = 0; i < n; i++) {
      x = x * 1664525u + 1013904223u;
      z.push_back(char(x >> 24));
    }
    bool ok = false;
    load(z, &ok);  // decodes or fails cleanly; never a crash
  }
}

}  // namespace lzh_test
