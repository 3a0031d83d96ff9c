// Tests of the run-length coders: the packets of short rows byte for byte
// (runs, literals, the folded pair, splits at 128, rows kept apart and
// turned over), round trips of random pictures through decoders written
// from the formats (also of the TIFF writer's coder into its own buffer), and the refusal when the output would overtake the
// input.
#include "engine/projectfile/packbits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/testscript.h"

namespace packbits_test {

typedef std::vector<unsigned char> Bytes;

Bytes repeat(size_t n, unsigned char v) { return Bytes(n, v); }
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes counting(size_t n, unsigned char from) {
  Bytes b;
  for (size_t i = 0; i < n; i++) b.push_back(static_cast<unsigned char>(from + i));
  return b;
}

std::string hex(const Bytes& b) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : b) {
    if (!s.empty()) s += ' ';
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

class PackBitsTest : public testscript::ScriptTest {
protected:
  // Codes rows (the picture's rows bottom first, as the picture source
  // delivers them); 1 or 0 in *ok.
  Bytes pack(const std::vector<Bytes>& rows, int mode, int* ok = nullptr) {
    const size_t rowLength = rows[0].size();
    Bytes b(packRoom(rows.size(), rowLength));
    for (size_t r = 0; r < rows.size(); r++) std::copy(rows[r].begin(), rows[r].end(), b.begin() + r * rowLength);
    size_t length = rows.size() * rowLength;
    int r = mode == 3 ? packBits3(b.data(), rowLength, &length) : packBits(b.data(), rowLength, &length, mode);
    if (ok) *ok = r;
    b.resize(r ? length : 0);
    return b;
  }
};

// PackBits of the TIFF: header 257 - n for runs, count - 1 for literals.
TEST_F(PackBitsTest, TiffPackets) {
  struct Case {
    const char* what;
    Bytes row;
    const char* packed;
  };
  const Case cases[] = {
      {"run of four, one single", repeat(4, 7) + Bytes{9}, "FD 07 00 09"},
      {"pair between singles folded", Bytes{1, 2, 3, 3, 4}, "04 01 02 03 03 04"},
      {"pair before a run stays a run", Bytes{1, 2, 3, 3, 4, 4, 4}, "01 01 02 FF 03 FE 04"},
      {"pair at the row's end", Bytes{1, 2, 3, 3}, "01 01 02 FF 03"},
      {"pair first", Bytes{3, 3, 4}, "FF 03 00 04"},
      {"run of 128", repeat(128, 5), "81 05"},
      {"run of 129: a single after it", repeat(129, 5), "81 05 00 05"},
      {"run of 130: a pair after it", repeat(130, 5), "81 05 FF 05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hex(pack({c.row}, PACK_TIFF)), c.packed);
  }
  // 130 different bytes: a full literal of 128, then one of 2.
  const Bytes b = pack({counting(130, 0)}, PACK_TIFF);
  ASSERT_EQ(b.size(), 132u);
  EXPECT_EQ(b[0], 0x7F);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[128], 127);
  EXPECT_EQ(b[129], 0x01);
  EXPECT_EQ(b[130], 128);
  // A full literal takes no folded pair.
  const Bytes full = pack({counting(127, 0) + Bytes{9, 9, 1}}, PACK_TIFF);
  EXPECT_EQ(hex(Bytes(full.begin() + 128, full.end())), "FF 09 00 01");
}

// Runs stop at the row's end, and the rows come out top row first.
TEST_F(PackBitsTest, RowsApartAndTurnedOver) {
  EXPECT_EQ(hex(pack({repeat(3, 1), repeat(3, 2)}, PACK_TIFF)), "FE 02 FE 01");
  EXPECT_EQ(hex(pack({repeat(3, 1), repeat(3, 1)}, PACK_TARGA)), "82 01 82 01");
  EXPECT_EQ(hex(pack({counting(6, 1), counting(6, 7)}, 3)), "01 09 08 07 0C 0B 0A 01 03 02 01 06 05 04");
}

// The Targa packets: runs 0x80 + n - 1, raw packets count - 1, 3-byte
// pixels written B, G, R.
TEST_F(PackBitsTest, TargaPackets) {
  struct Case {
    const char* what;
    Bytes row;
    int mode;
    const char* packed;
  };
  const Bytes red = {200, 10, 20}, blue = {1, 2, 250};
  Bytes uniform, mixed, pair;
  for (int i = 0; i < 200; i++) uniform = uniform + red;
  for (int i = 0; i < 129; i++) mixed = mixed + red;
  mixed = mixed + blue;
  pair = red + red + blue;
  const Case cases[] = {
      {"grey run of four, one single", repeat(4, 7) + Bytes{9}, PACK_TARGA, "83 07 00 09"},
      {"grey run of 128", repeat(128, 5), PACK_TARGA, "FF 05"},
      {"grey pair folded", Bytes{1, 2, 3, 3, 4}, PACK_TARGA, "04 01 02 03 03 04"},
      {"uniform 200-pixel colour row", uniform, 3, "FF 14 0A C8 C7 14 0A C8"},
      {"129 equal pixels, one other", mixed, 3, "FF 14 0A C8 01 14 0A C8 FA 02 01"},
      {"pixel pair, one other", pair, 3, "81 14 0A C8 00 FA 02 01"},
      {"three different pixels", red + blue + Bytes{9, 9, 9}, 3, "02 14 0A C8 FA 02 01 09 09 09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hex(pack({c.row}, c.mode)), c.packed);
  }
}

// Decoders written from the formats: PackBits (header n < 128: n + 1
// literals; n > 128: 257 - n copies; 128 nothing) and Targa packets.
Bytes unpackTiff(const Bytes& b) {
  Bytes out;
  for (size_t i = 0; i < b.size();) {
    const int n = b[i++];
    if (n < 128) {
      out.insert(out.end(), b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + n + 1);
      i += static_cast<size_t>(n) + 1;
    } else if (n > 128) {
      out.insert(out.end(), static_cast<size_t>(257 - n), b[i++]);
    }
  }
  return out;
}

Bytes unpackTarga(const Bytes& b, size_t pixel) {
  Bytes out;
  for (size_t i = 0; i < b.size();) {
    const int h = b[i++];
    const size_t n = static_cast<size_t>(h & 0x7F) + 1;
    for (size_t k = 0; k < n; k++) {
      const size_t at = h & 0x80 ? i : i + k * pixel;
      for (size_t c = pixel; c-- > 0;) out.push_back(b[at + c]);  // B, G, R back to R, G, B
    }
    i += h & 0x80 ? pixel : n * pixel;
  }
  return out;
}

// Random pictures of runs and noise round-trip through the decoders, top
// row first, at sizes around the packet limit and the spare rows.
TEST_F(PackBitsTest, RandomPicturesRoundTrip) {
  std::mt19937 random(56);
  const int widths[] = {1, 2, 3, 127, 128, 129, 300};
  const int heights[] = {1, 2, 63, 64, 65};
  for (int w : widths)
    for (int h : heights)
      for (int mode = 0; mode < 3; mode++) {
        SCOPED_TRACE("w " + std::to_string(w) + " h " + std::to_string(h) + " mode " + std::to_string(mode));
        const size_t pixel = mode == 2 ? 3 : 1;
        std::vector<Bytes> rows;
        Bytes topFirst;
        for (int r = 0; r < h; r++) {
          Bytes row;
          while (row.size() < w * pixel) {
            const Bytes v = {static_cast<unsigned char>(random() % 3), static_cast<unsigned char>(random() % 2), 7};
            const size_t n = random() % 4 == 0 ? random() % 200 : 1;
            for (size_t k = 0; k < n && row.size() < w * pixel; k++)
              row.insert(row.end(), v.begin(), v.begin() + static_cast<long>(pixel));
          }
          rows.push_back(row);
          topFirst.insert(topFirst.begin(), row.begin(), row.end());
        }
        Bytes toOwn;  // the TIFF writer's coder into a buffer of its own
        if (mode == PACK_TIFF) {
          Bytes picture;
          for (const Bytes& row : rows) picture.insert(picture.end(), row.begin(), row.end());
          toOwn.resize(packBound(rows.size(), rows[0].size()));
          toOwn.resize(packBitsTo(picture.data(), rows[0].size(), rows.size(), toOwn.data()));
          EXPECT_TRUE(unpackTiff(toOwn) == topFirst);
        }
        int ok = 0;
        Bytes b;
        const std::string errors = testshell::errorsOf([&] { b = pack(rows, mode == 2 ? 3 : mode, &ok); });
        if (!ok) {
          // Only narrow rows can need more than a row per 64 rows: a
          // header byte a row is 1/64 of a 64-byte row.
          EXPECT_LT(w * pixel, 64u);
          EXPECT_NE(errors.find("vek-absurd"), std::string::npos) << errors;
          testshell::drain(err);
          continue;
        }
        const Bytes back = mode == PACK_TIFF ? unpackTiff(b) : unpackTarga(b, pixel);
        EXPECT_TRUE(back == topFirst);
        if (mode == PACK_TIFF) {
          EXPECT_TRUE(toOwn == b);  // the same bytes either way
        }
      }
}

// Rows of one noisy byte need two bytes each: the coder stops with its
// error instead of writing over bytes it has still to read.
TEST_F(PackBitsTest, OutputWouldOvertakeInput) {
  std::vector<Bytes> rows;
  for (int i = 0; i < 10; i++) rows.push_back({static_cast<unsigned char>(i)});
  std::string errors = testshell::errorsOf([&] {
    int ok = 1;
    pack(rows, PACK_TIFF, &ok);
    EXPECT_EQ(ok, 0);
  });
  errors += testshell::drain(err);
  EXPECT_NE(errors.find("[2858] vek-absurd in packBits()"), std::string::npos) << errors;
  std::vector<Bytes> pixels;
  for (int i = 0; i < 10; i++) pixels.push_back({static_cast<unsigned char>(i), 0, 0});
  errors = testshell::errorsOf([&] {
    int ok = 1;
    pack(pixels, 3, &ok);
    EXPECT_EQ(ok, 0);
  });
  errors += testshell::drain(err);
  EXPECT_NE(errors.find("[2859] vek-absurd in packBits3()"), std::string::npos) << errors;
}

}  // namespace packbits_test
