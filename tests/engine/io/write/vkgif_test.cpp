// Tests of the SGI RGB writer: file sizes and header fields, the
// run-length packets and row tables, every kind of file read back by
// Pillow, the transparent background, refused sizes and file errors; and
// the RGB to CMYK conversion.
#include "engine/io/write/vkgif.h"

#include <gtest/gtest.h>

#include <algorithm>  // for copy
#include <cstdio>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "tests/engine/io/write/pillow.h"
#include "tests/engine/testscript.h"

namespace vkgif_test {

using Bytes = std::vector<unsigned char>;

unsigned be16(const std::string& s, size_t at) {
  return (static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]);
}

unsigned be32(const std::string& s, size_t at) { return (be16(s, at) << 16) | be16(s, at + 2); }

Bytes bytesAt(const std::string& s, size_t at, size_t n) {
  return Bytes(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n));
}

class RgbTest : public testscript::ScriptTest {
protected:
  RgbTest() {
    for (int i = 0; i < 256; i++) {
      red[i] = static_cast<unsigned char>(i);
      green[i] = static_cast<unsigned char>(255 - i);
      blue[i] = static_cast<unsigned char>(i * 3);
    }
  }
  // WriteRGB into a new file: its bytes; the result in *n.
  std::string write(const unsigned char* pixels, int colour, int w, int h, int grey, int compress,
                    long* n = nullptr) {
    path = home + "/out.rgb";
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    long r = WriteRGB(f, pixels, colour, w, h, red, green, blue, grey, compress);
    std::fclose(f);
    if (n) *n = r;
    std::string bytes = testshell::readFile(path);
    if (r != 0) {
      EXPECT_EQ(static_cast<size_t>(r), bytes.size());
    }
    return bytes;
  }
  unsigned char red[256], green[256], blue[256];
  std::string path;
};

// A 1 x 1 picture is the 512-byte header and one byte a channel (515), or
// with run-length encoding the two tables and a 3-byte row a channel
// (545); the header holds the storage, sizes, channels and "no name".
TEST_F(RgbTest, WritesTheHeaderAndTheSmallestFiles) {
  const unsigned char pixel[3] = {10, 20, 30};
  long n = 0;
  std::string f = write(pixel, 1, 1, 1, 0, 0, &n);
  EXPECT_EQ(n, 515);
  EXPECT_EQ(bytesAt(f, 512, 3), (Bytes{10, 20, 30}));
  f = write(pixel, 1, 1, 1, 0, 1, &n);
  ASSERT_EQ(n, 545);
  EXPECT_EQ(be16(f, 0), 474u);
  EXPECT_EQ(f[2], 1);  // run-length encoded
  EXPECT_EQ(f[3], 1);  // bytes per channel
  EXPECT_EQ(be16(f, 4), 3u);
  EXPECT_EQ(be16(f, 6) * 1000 + be16(f, 8), 1001u);
  EXPECT_EQ(be16(f, 10), 3u);
  EXPECT_EQ(be32(f, 12), 0u);
  EXPECT_EQ(be32(f, 16), 255u);
  EXPECT_EQ(f.substr(24, 8), std::string("no name", 8));
  EXPECT_EQ(f.substr(32, 480), std::string(480, '\0'));
  for (unsigned c = 0; c < 3; c++) {
    EXPECT_EQ(be32(f, 512 + 4 * c), 536 + 3 * c);  // start table
    EXPECT_EQ(be32(f, 524 + 4 * c), 3u);           // length table
  }
  EXPECT_EQ(bytesAt(f, 536, 9), (Bytes{1, 10, 0, 1, 20, 0, 1, 30, 0}));
}

// Dimension and channel count: grey pictures of one row dimension 1, of
// more rows 2; colour 3, with four channels only under IMAGE.generateAlpha
// (and never for grey).
TEST_F(RgbTest, ChoosesDimensionAndChannels) {
  struct Case {
    int grey, height, alpha;
    unsigned dimension, z;
  } cases[] = {{1, 1, 0, 1, 1}, {1, 2, 0, 2, 1}, {1, 2, 1, 2, 1}, {0, 1, 0, 3, 3}, {0, 2, 1, 3, 4}};
  const unsigned char pixels[2 * 2 * 3] = {0};
  for (const Case& c : cases) {
    setLogical("IMAGE.generateAlpha", static_cast<unsigned char>(c.alpha));
    long n = 0;
    std::string f = write(pixels, 1, 2, c.height, c.grey, 0, &n);
    EXPECT_EQ(be16(f, 4), c.dimension) << c.grey << c.height << c.alpha;
    EXPECT_EQ(be16(f, 10), c.z) << c.grey << c.height << c.alpha;
    EXPECT_EQ(n, 512 + 2L * c.height * c.z);
  }
}

// Packets: runs of three or more equal values repeat (at most 126 each),
// everything else goes literal (0x80 | count); the last one or two values
// of a row are always repeat packets; a zero byte ends the row.
TEST_F(RgbTest, EncodesRowsAsPackets) {
  struct Case {
    Bytes row, packets;
  } cases[] = {
      {Bytes(300, 7), {126, 7, 126, 7, 48, 7, 0}},
      {{1, 2, 3, 3, 3, 4, 5}, {0x82, 1, 2, 3, 3, 1, 4, 1, 5, 0}},
      {{1, 2}, {1, 1, 1, 2, 0}},
      {{4, 4, 9, 9}, {0x82, 4, 4, 2, 9, 0}},
      {{6}, {1, 6, 0}},
  };
  for (const Case& c : cases) {
    const int w = static_cast<int>(c.row.size());
    long n = 0;
    Bytes rgb;
    for (unsigned char v : c.row) rgb.insert(rgb.end(), 3, v);
    const std::string f = write(rgb.data(), 1, w, 1, 1, 1, &n);  // grey of equal bytes: the byte
    const size_t data = 512 + 8;
    EXPECT_EQ(be32(f, 512), data);
    EXPECT_EQ(be32(f, 516), c.packets.size());
    EXPECT_EQ(bytesAt(f, data, f.size() - data), c.packets) << w;
  }
}

// Every kind of file reads back in Pillow to the pixels written: colour
// and indexed input, grey and colour output, verbatim and run-length
// encoded, with the background transparent.
TEST_F(RgbTest, PillowReadsEveryKindOfFile) {
  const int w = 131, h = 4;  // rows of runs and literals longer than one packet
  Bytes rgb, indexed;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const bool flat = x < 60;
      rgb.push_back(static_cast<unsigned char>(flat ? 200 : x * 7 + y));
      rgb.push_back(static_cast<unsigned char>(flat ? 100 + y : x));
      rgb.push_back(static_cast<unsigned char>(flat ? 50 : 255 - x));
      indexed.push_back(static_cast<unsigned char>(flat ? 9 : (x * 5 + y) & 255));
    }
  unsigned char bg[3];
  imageBackgroundRgb(bg);
  rgb[3 * (w + 70) + 0] = bg[0];  // one pixel of the background colour
  rgb[3 * (w + 70) + 1] = bg[1];
  rgb[3 * (w + 70) + 2] = bg[2];
  struct Case {
    int colour, grey, compress, alpha;
    const char* mode;
  } cases[] = {{1, 0, 0, 0, "RGB"}, {1, 0, 1, 0, "RGB"}, {0, 0, 1, 0, "RGB"}, {1, 1, 0, 0, "L"},
               {0, 1, 1, 0, "L"},   {1, 0, 1, 1, "RGBA"}, {1, 0, 0, 1, "RGBA"}};
  std::vector<std::string> files, wanted, labels;  // read back by Pillow in one start
  for (const Case& c : cases) {
    setLogical("IMAGE.generateAlpha", static_cast<unsigned char>(c.alpha));
    Bytes want;
    for (int i = 0; i < w * h; i++) {
      const unsigned char r = c.colour ? rgb[3 * i] : red[indexed[i]];
      const unsigned char g = c.colour ? rgb[3 * i + 1] : green[indexed[i]];
      const unsigned char b = c.colour ? rgb[3 * i + 2] : blue[indexed[i]];
      if (c.grey) {
        want.push_back(static_cast<unsigned char>((79 * r + 156 * g + 21 * b) >> 8));
        continue;
      }
      want.insert(want.end(), {r, g, b});
      if (c.alpha) want.push_back(r == bg[0] && g == bg[1] && b == bg[2] ? 0 : 255);
    }
    const std::string bytes = write(c.colour ? rgb.data() : indexed.data(), c.colour, w, h, c.grey, c.compress);
    files.push_back(home + "/out" + std::to_string(files.size()) + ".rgb");
    testshell::writeFile(files.back(), bytes);
    wanted.push_back(pillow::expected(c.mode, w, h, want.data(), want.size()));
    labels.push_back(std::to_string(c.colour) + std::to_string(c.grey) + std::to_string(c.compress) +
                     std::to_string(c.alpha));
  }
  const std::vector<std::string> read = pillow::readAll(home, files);
  for (size_t i = 0; i < files.size(); i++) EXPECT_EQ(read[i], wanted[i]) << labels[i];
}

// The channel of file row y (bottom first) that a picture of colour rows
// must give, with alpha 0 for the background colour.
unsigned char expectedByte(const Bytes& rgb, int w, int h, int x, int y, int c, const unsigned char bg[3]) {
  const unsigned char* p = &rgb[3 * (static_cast<size_t>(h - 1 - y) * w + x)];
  if (c < 3) return p[c];
  return p[0] == bg[0] && p[1] == bg[1] && p[2] == bg[2] ? 0 : 255;
}

// Decodes the run-length row at offset of the file; empty when a packet
// runs past the file.
Bytes decodeRow(const std::string& f, size_t at, size_t length) {
  Bytes row;
  const size_t end = at + length;
  while (at < end && at < f.size()) {
    const unsigned char p = static_cast<unsigned char>(f[at++]);
    const int n = p & 0x7F;
    if (n == 0) break;
    if (p & 0x80) {
      for (int i = 0; i < n && at < f.size(); i++) row.push_back(static_cast<unsigned char>(f[at++]));
    } else if (at < f.size()) {
      row.insert(row.end(), static_cast<size_t>(n), static_cast<unsigned char>(f[at++]));
    }
  }
  return row;
}

// Pictures larger than the writer's output buffer: the verbatim channels
// written block by block each land in their place, and the encoded rows
// of every buffer-full are where the tables say; every byte is checked.
TEST_F(RgbTest, WritesLargePicturesInBlocks) {
  const int w = 3000, h = 200;
  Bytes rgb(static_cast<size_t>(w) * h * 3);
  unsigned seed = 7;
  for (size_t i = 0; i < rgb.size(); i++) {
    seed = seed * 1103515245u + 12345u;
    rgb[i] = i % 9000 < 4500 ? static_cast<unsigned char>(seed >> 24) : 33;  // noise, then runs
  }
  unsigned char bg[3];
  imageBackgroundRgb(bg);
  for (size_t i = 0; i < rgb.size(); i += 3 * 401) std::copy(bg, bg + 3, rgb.begin() + static_cast<long>(i));
  setLogical("IMAGE.generateAlpha", 1);
  for (int compress = 0; compress < 2; compress++) {
    long n = 0;
    const std::string f = write(rgb.data(), 1, w, h, 0, compress, &n);
    ASSERT_GT(n, 0);
    int wrong = 0;
    for (int c = 0; c < 4; c++)
      for (int y = 0; y < h; y++) {
        Bytes row;
        if (compress) {
          const size_t entry = static_cast<size_t>(y) + static_cast<size_t>(c) * h;
          row = decodeRow(f, be32(f, 512 + 4 * entry), be32(f, 512 + 4 * (4 * h + entry)));
        } else {
          row = bytesAt(f, 512 + (static_cast<size_t>(c) * h + y) * w, w);
        }
        ASSERT_EQ(row.size(), static_cast<size_t>(w)) << compress << " " << c << " " << y;
        for (int x = 0; x < w; x++) wrong += row[x] != expectedByte(rgb, w, h, x, y, c, bg);
      }
    EXPECT_EQ(wrong, 0) << compress;
    EXPECT_EQ(n, compress ? static_cast<long>(f.size()) : 512 + 4L * w * h);
  }
}

// With l_bug the transparent colour is printed blue first.
TEST_F(RgbTest, PrintsTheTransparentColourBlueFirst) {
  S_KRCD keep = kr[0];
  int keepSlot = sh->ext ? sh->ext->backgroundIndex : 0;
  if (sh->ext) sh->ext->backgroundIndex = 0;
  kr[0].r = 0.2f;
  kr[0].g = 0.5f;
  kr[0].b = 0.9f;
  setLogical("IMAGE.generateAlpha", 1);
  setLogical("l_bug", 1);
  const unsigned char pixels[3] = {51, 128, 230};
  testshell::drain(out);
  std::string f = write(pixels, 1, 1, 1, 0, 0);
  EXPECT_EQ(testshell::drain(out), " transparent bgcolor=E68033\n");
  EXPECT_EQ(bytesAt(f, 512, 4), (Bytes{51, 128, 230, 0}));
  setLogical("l_bug", 0);
  kr[0] = keep;
  if (sh->ext) sh->ext->backgroundIndex = keepSlot;
}

// Sizes the 16-bit header cannot hold, or none, and a stream that cannot
// be written: 0.
TEST_F(RgbTest, FailsWhereTheFileCannotBeRight) {
  Bytes pixels(3 * 70000);
  long n = -1;
  write(pixels.data(), 1, 70000, 1, 0, 0, &n);
  EXPECT_EQ(n, 0);
  write(pixels.data(), 1, 0, 1, 0, 0, &n);
  EXPECT_EQ(n, 0);
  FILE* readOnly = std::fopen("/dev/null", "rb");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(WriteRGB(readOnly, pixels.data(), 1, 2, 2, red, green, blue, 0, 1), 0);
  std::fclose(readOnly);
}

TEST_F(RgbTest, ConvertsRgbToCmyk) {
  struct Case {
    unsigned char rgb[3], cmyk[4];
  } cases[] = {{{255, 255, 255}, {0, 0, 0, 0}},
               {{0, 0, 0}, {0, 0, 0, 255}},
               {{255, 0, 0}, {0, 255, 255, 0}},
               {{128, 64, 0}, {0, 128, 255, 127}},
               {{100, 100, 100}, {0, 0, 0, 155}}};
  for (const Case& c : cases) {
    unsigned char got[4] = {1, 1, 1, 1};
    EXPECT_EQ(convertRGBtoCMYK(1, c.rgb, got), 1);
    EXPECT_EQ(Bytes(got, got + 4), Bytes(c.cmyk, c.cmyk + 4)) << int(c.rgb[0]) << "," << int(c.rgb[1]);
  }
}

}  // namespace vkgif_test
