// Tests of the compress (LZW) decoder through the whole-file reader: files
// made by the compress tool at sizes around the code-width changes and the
// table clear, damaged headers and codes, and truncated streams.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/util/compressed.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/testdecode.h"

namespace lzw_test {

class LzwTest : public testdecode::DecoderTest {
protected:
  std::string load(const std::string& file, bool* ok) { return loadFile(file, ok); }
  std::string path(const char* name) { return home + "/" + name; }
  void writeFile(const std::string& file, const std::string& bytes) {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string readFile(const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    std::string s;
    if (!f) return s;
    char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
    return s;
  }
  // The compress output of bytes, or empty when the tool is missing.
  std::string compress(const std::string& bytes, int maxbits) {
    std::string in = path("plain"), z = path("plain.Z");
    writeFile(in, bytes);
    std::string cmd = "compress -f -c -b " + std::to_string(maxbits) + " '" + in +
                      "' > '" + z + "' 2>/dev/null";
    int rc = std::system(cmd.c_str());
    if (rc != 0 && WEXITSTATUS(rc) != 2) return std::string();  // 2: no gain
    return readFile(z);
  }
  bool haveTool() { return std::system("command -v compress >/dev/null 2>&1") == 0; }
};

// Text with long repeats and fresh words, so that the table fills.
std::string sample(size_t n, unsigned seed) {
  std::string s;
  s.reserve(n);
  uint32_t x = seed * 2654435761u + 1;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    unsigned k = (x >> 16) % 7;
    if (k < 3 && s.size() > 40)
      s.append(s, (x >> 8) % (s.size() - 30), 3 + k * 7);
    else
      s.push_back(char('a' + (x >> 20) % 26));
  }
  s.resize(n);
  return s;
}

// Random bytes: no matches, codes grow width fastest and 16-bit mode clears.
std::string noise(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = char(x >> 24);
  }
  return s;
}

TEST_F(LzwTest, RoundTripsCompressOutputAtBoundarySizes) {
  ASSERT_TRUE(haveTool()) << "compress is missing: scripts/setup installs it with ncompress";
  // Sizes at which the table passes 512, 1024, 2048 … entries (random
  // bytes add roughly one entry per byte) and the 1 MiB case.
  const size_t sizes[] = {1, 2, 255, 256, 257, 511, 512, 513, 1023, 1024, 1025,
                          4095, 4096, 70000, 1u << 20};
  for (size_t n : sizes) {
    for (int kind = 0; kind < 2; kind++) {
      std::string data = kind ? noise(n, unsigned(n)) : sample(n, unsigned(n));
      std::string z = compress(data, 16);
      ASSERT_FALSE(z.empty()) << n;
      writeFile(path("t.Z"), z);
      bool ok = false;
      std::string got = load(path("t.Z"), &ok);
      ASSERT_TRUE(ok) << "size " << n << " kind " << kind;
      ASSERT_EQ(got.size(), data.size()) << n;
      EXPECT_TRUE(got == data) << "size " << n << " kind " << kind;
    }
  }
}

TEST_F(LzwTest, SmallMaximumWidthsFillAndClearTheTable) {
  ASSERT_TRUE(haveTool()) << "compress is missing: scripts/setup installs it with ncompress";
  // With 10 to 12 bits the table fills quickly; compress then emits CLEAR
  // when the ratio drops, which random input forces. (The tool's own -b 9
  // output does not decode with its own decompressor, so 9 is left out.)
  for (int bits : {10, 11, 12, 16}) {
    std::string data = noise(300000, unsigned(bits)) + sample(200000, 3);
    std::string z = compress(data, bits);
    ASSERT_FALSE(z.empty());
    writeFile(path("b.Z"), z);
    bool ok = false;
    std::string got = load(path("b.Z"), &ok);
    ASSERT_TRUE(ok) << bits;
    EXPECT_TRUE(got == data) << bits;
  }
}

TEST_F(LzwTest, EmptyStreamDecodesToNothing) {
  // Magic and header only.
  writeFile(path("e.Z"), std::string("\x1f\x9d\x90", 3));
  bool ok = false;
  std::string got = load(path("e.Z"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, "");
}

TEST_F(LzwTest, HandBuiltCodesAndKwKwKCase) {
  // 9-bit codes LSB first: 'a', 257 (the code being defined: "aa"), 'b'.
  // Bits: 0x61 | 257<<9 | 0x62<<18.
  uint32_t v = 0x61u | (257u << 9) | (0x62u << 18);
  std::string z("\x1f\x9d\x90", 3);
  for (int i = 0; i < 4; i++) z.push_back(char(v >> (8 * i)));
  writeFile(path("k.Z"), z);
  bool ok = false;
  EXPECT_EQ(load(path("k.Z"), &ok), "aaab");
  EXPECT_TRUE(ok);
}

TEST_F(LzwTest, ClearRestartsAfterTheGroupPadding) {
  // 'a', CLEAR, padding to the end of the first 8-code group (9 bytes),
  // then 'b' and 'c' as the first codes of the new table; 257 is then "bc".
  uint32_t v = 0x61u | (256u << 9);
  std::string z("\x1f\x9d\x90", 3);
  for (int i = 0; i < 3; i++) z.push_back(char(v >> (8 * i)));
  z.resize(3 + 9, '\0');
  uint32_t w = 0x62u | (0x63u << 9) | (257u << 18);
  for (int i = 0; i < 4; i++) z.push_back(char(w >> (8 * i)));
  writeFile(path("r.Z"), z);
  bool ok = false;
  EXPECT_EQ(load(path("r.Z"), &ok), "abcbc");
  EXPECT_TRUE(ok);
}

TEST_F(LzwTest, CorruptCodesFail) {
  struct Case {
    const char* what;
    uint32_t bits;
  } cases[] = {
      {"first code above 255", 0x141u},                 // 321
      {"code beyond the next free one", 0x61u | (300u << 9)},
      {"code after CLEAR above 255", 0x61u | (256u << 9)},  // then skip
  };
  for (const Case& c : cases) {
    std::string z("\x1f\x9d\x90", 3);
    for (int i = 0; i < 4; i++) z.push_back(char(c.bits >> (8 * i)));
    if (std::string(c.what).find("CLEAR") != std::string::npos) {
      // After CLEAR the reader skips to the end of the 8-code group (9
      // bytes); the next code, 400, is not a byte.
      z.resize(3 + 9, '\0');
      z.push_back(char(400 & 0xff));
      z.push_back(char(400 >> 8));
    }
    writeFile(path("c.Z"), z);
    bool ok = true;
    load(path("c.Z"), &ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(messages.find("corrupt input."), std::string::npos) << c.what;
  }
}

TEST_F(LzwTest, HeaderWidthAbove16Fails) {
  writeFile(path("w.Z"), std::string("\x1f\x9d\x91\x61\x00", 5));  // 17 bits
  bool ok = true;
  load(path("w.Z"), &ok);
  const std::string& text = messages;
  EXPECT_FALSE(ok);
  EXPECT_NE(text.find("\ncompressed with 17 bits, can only handle 16 bits\n"), std::string::npos);
}

TEST_F(LzwTest, UnknownFlagsWarnAndStillDecode) {
  std::string z("\x1f\x9d\xf0", 3);  // block mode, flags 0x60, 16 bits
  uint32_t v = 0x61u | (0x62u << 9);
  for (int i = 0; i < 3; i++) z.push_back(char(v >> (8 * i)));
  writeFile(path("f.Z"), z);
  bool ok = false;
  std::string got = load(path("f.Z"), &ok);
  const std::string& text = messages;
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, "ab");
  EXPECT_NE(text.find("\n Warning> unknown flags 0x60\n"), std::string::npos);
}

TEST_F(LzwTest, TruncatedStreamsNeverReadPastTheEnd) {
  ASSERT_TRUE(haveTool()) << "compress is missing: scripts/setup installs it with ncompress";
  std::string data = sample(20000, 9);
  std::string z = compress(data, 16);
  ASSERT_FALSE(z.empty());
  // Every cut decodes a prefix of the data or fails; it never crashes.
  for (size_t cut = 3; cut < z.size(); cut += 97) {
    writeFile(path("t.Z"), z.substr(0, cut));
    bool ok = false;
    std::string got = load(path("t.Z"), &ok);
    if (ok) {
      EXPECT_EQ(got, data.substr(0, got.size())) << cut;
    }
  }
}

TEST_F(LzwTest, RandomBytesAfterTheMagicFailCleanly) {
  uint32_t x = 1;
  for (int round = 0; round < 300; round++) {
    std::string z("\x1f\x9d", 2);
    size_t n = 1 + size_t(round) * 7 % 600;
    for (size_t i = 0; i < n; i++) {
      x = x * 1664525u + 1013904223u;
      z.push_back(char(x >> 24));
    }
    writeFile(path("g.Z"), z);
    bool ok = false;
    load(path("g.Z"), &ok);  // decodes or fails cleanly; never a crash
  }
}

}  // namespace lzw_test
