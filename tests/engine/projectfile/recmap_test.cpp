// The map image and record: the exact bytes of a 2 x 2 x 1 map (1040
// bytes, "MAP ", the flag byte, angles in degrees, copied blocks), the
// round trip of header, layers and flag, the framed forms of older
// writers and a little-endian image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/recmap.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/mapfixture.h"
#include "tests/engine/projectfile/recfixture.h"

namespace recmap_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// Reads fields straight from the bytes of an image, independent of the byte order of the machine
// running the test, so the expected offsets and values are checked without help from the reader
// under test.
class RecMapTest : public mapfixture::MapTest {
protected:
  // Puts four bytes together with the highest first: 00 00 00 14 gives 20. The casts to unsigned
  // char are needed where char is signed, since a byte of 0x80 or more would otherwise be
  // sign-extended and fill the higher bits.
  static uint32_t be32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
  }
  static float bef(const std::string& b, size_t at) {
    // The bits are copied, not converted: 0x3f000000 becomes 0.5, whereas a cast of the integer
    // would give about 1.06e9.
    uint32_t v = be32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
};

TEST_F(RecMapTest, TwoByTwoByOneMapImage) {
  for (unsigned shown : {0u, 0x800u}) {
    S_VAMP* m = makeMap("m_d", 2, 2, 1, 1);
    m->flags |= shown;
    write({{WD_MAP, m}});
    std::string b;
    S_VKDIRENTRY e = entry(0, &b);
    EXPECT_EQ(e.kind, WD_MAP);
    // A header of 1024 bytes and 2 x 2 x 1 floats of 4 bytes make 1040. Grid value k is k + 0.5,
    // so the first is 0.5 at 1024 and the fourth is 3.5 at 1036.
    ASSERT_EQ(b.size(), 1040u);
    EXPECT_EQ(b.substr(208, 4), "MAP ");
    EXPECT_EQ(b[204], shown ? 1 : 0);
    EXPECT_EQ(be32(b, 0), 2u);
    EXPECT_EQ(be32(b, 8), 1u);
    EXPECT_EQ(be32(b, 32), 20u);  // word 9
    EXPECT_NEAR(bef(b, 52), 90.0f, 1e-4);
    EXPECT_NEAR(bef(b, 56), 60.0f, 1e-4);
    int32_t copied;
    // This word lies in a block that is copied as it is, so it is read in the machine's own order
    // and not with be32().
    std::memcpy(&copied, b.data() + 160, 4);
    EXPECT_EQ(copied, 0x01020304);
    EXPECT_EQ(b.substr(224, 7), "a label");
    EXPECT_EQ(bef(b, 1024), 0.5f);
    EXPECT_EQ(bef(b, 1036), 3.5f);
    // The map keeps "MAP " and the flag byte; its angles are radians again.
    const char* h = static_cast<const char*>(m->fi);
    EXPECT_EQ(std::string(h + 208, 4), "MAP ");
    EXPECT_NEAR(reinterpret_cast<const float*>(h)[13], M_PI / 2, 1e-6);
    run("delete m_d\n");
  }
}

TEST_F(RecMapTest, RoundTripKeepsHeaderLayersAndFlag) {
  S_VAMP* m = makeMap("m_r", 3, 2, 2, 2);
  m->flags |= 0x800;
  // The header is copied out before writing, because the memory behind m->fi is given up below and
  // the comparison comes after reading.
  std::string header(static_cast<const char*>(m->fi), 1024);
  write({{WD_MAP, m}});
  freeMap(m);
  // The flag is cleared by hand so that finding 0x800 afterwards shows it came from the record.
  m->flags = 0;
  EXPECT_EQ(readAll(), 1);
  m = value<S_VAMP>("m_r", WD_MAP);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->layers, 2);
  // 3 x 2 x 2 is 12 values a layer, and two layers make 24 floats or 96 bytes after the header.
  // The last one, grid[23], is 23.5.
  EXPECT_EQ(m->bytes, 1024 + 4 * 24);
  EXPECT_EQ(m->flags & 0x800, 0x800u);
  EXPECT_EQ(m->grid[23], 23.5f);
  const float* f = static_cast<const float*>(m->fi);
  EXPECT_NEAR(f[14], M_PI / 3, 1e-6);
  // The comparison stops after 13 words because the angles begin at word index 13. They pass
  // through degrees and back, so they are compared with a tolerance instead.
  EXPECT_EQ(std::memcmp(m->fi, header.data(), 13 * 4), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(m->fi) + 224, 7), "a label");
}

// A map saved shown is shown again when it is read (its display word);
// one saved hidden is not.
TEST_F(RecMapTest, AMapSavedShownIsShownAgain) {
  for (unsigned shown : {0x800u, 0u}) {
    S_VAMP* m = makeMap("m_s", 2, 2, 1, 1);
    m->flags = shown;
    write({{WD_MAP, m}});
    // The display word is cleared before reading, otherwise a bit left from the saved map could
    // pass for one set by the reader.
    m->dsw[0] = 0;
    EXPECT_EQ(readAll(), 1);
    m = value<S_VAMP>("m_s", WD_MAP);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->dsw[0] & 0x800u, shown) << shown;
    run("delete m_s\n");
  }
}

TEST_F(RecMapTest, FramedFormsAndByteOrders) {
  S_VAMP* m = makeMap("m_src", 2, 1, 1, 1);
  RecOut image;
  mapBytes(image, m);
  // The little-endian image of the same map.
  std::string little = image.b;
  // A map of 2 x 1 x 1 has 1024 + 8 bytes, which is 258 words. Numeric words are reversed, the two
  // grid values at 256 and 257 included. The words left alone are the copied block from 37 to 47,
  // the "MAP " text at 52 and the text from 56 to 255, which have no byte order to change.
  for (int w = 0; w < 258; w++) {
    bool numeric = w < 37 || (w >= 48 && w < 52) || (w >= 53 && w < 56) || w >= 256;
    if (numeric) std::swap(little[4 * w], little[4 * w + 3]), std::swap(little[4 * w + 1], little[4 * w + 2]);
  }
  Body framed;
  // The framed form is the marker -2377, its version 1, a flag word, eight 16-bit display words,
  // and then the image preceded by its length. The older form below has no marker, so the reader
  // must know it by the writer's version.
  framed.i4(-2377).i4(1).i4(0x10);
  for (int k = 0; k < 8; k++) framed.i2(k == 0 ? 0x8001 : k);
  framed.i4(static_cast<long long>(image.b.size())).raw(image.b);
  Body old;
  old.i4(1).i4(0);
  for (int k = 0; k < 8; k++) old.i2(0);
  old.i4(static_cast<long long>(image.b.size())).raw(image.b);
  Body newer;
  newer.i4(-2377).i4(2).i4(0);
  const struct {
    const char* writer;
    Body body;
    bool read;
  } cases[] = {
      {"3.7-3a", Body().raw(image.b), true},
      {"3.7-3a", Body().raw(little), true},
      {"3.7-3a", framed, true},
      {"3.5-1", old, true},
      {"3.5-1", Body().raw(image.b), false},  // that writer's form only
      {"3.7-3a", newer, false},
  };
  for (const auto& c : cases) {
    Project p;
    p.writer = c.writer;
    p.add("m_in", WD_MAP, c.body);
    put(p);
    EXPECT_EQ(readAll(), c.read ? 1 : 0) << c.writer;
    S_VAMP* in = value<S_VAMP>("m_in", WD_MAP);
    EXPECT_EQ(in != nullptr, c.read);
    if (in) {
      EXPECT_EQ(in->grid[1], 1.5f);
      // The framed form's display words, zero-extended.
      if (c.body.b.substr(0, 4) == Body().i4(-2377).b) {
        // 0x8001 has its top bit set, so a sign-extending reader would give 0xffff8001 here.
        EXPECT_EQ(in->dsw[0], 0x8001u);
        EXPECT_EQ(in->dsw[7], 7u);
      }
      // This holds for both byte orders: an image whose words were not turned round would show 10
      // as 167772160.
      EXPECT_EQ(static_cast<const int32_t*>(in->fi)[7], 10);
      run("delete m_in\n");
    }
  }
}

}  // namespace recmap_test
