// Tests of the picture source without a graphics window: the wire picture
// of the selected atoms (the flat projection's pixels, the default and
// asked sizes, half bonds in their atoms' colours, the background fill,
// grey, gamma), nothing selected, and sizes refused before allocating.
#include "engine/projectfile/makeimage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/display_services.h"  // for atkr
#include "tests/engine/projectfile/fakecolour.h"
#include "tests/engine/projectfile/imagefixture.h"

namespace makeimage_test {

class MakeImageTest : public imagefixture::ImageTest {
protected:
  // makeImage at w x h (0: chosen) with colour; the buffer, or null.
  unsigned char* draw(int colour, int w = 0, int h = 0) {
    free(pixels);
    pixels = nullptr;
    width = w, height = h;
    call("image", cm_image, [&] { return makeImage(&width, &height, &pixels, colour, 0); });
    return pixels;
  }
  std::string at(int x, int y) const {
    return std::string(reinterpret_cast<const char*>(pixels) + (static_cast<size_t>(y) * width + x) * 3, 3);
  }
  void TearDown() override {
    fakecolour::clear();
    free(pixels);
    ImageTest::TearDown();
  }
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
};

// The bonds C1-C2 and C2-O3 of atoms at (0, 0), (1.5, 0) and (2, 1.4)
// in a 640 x 486 picture: scale min(640 / 4, 486 / 3.4), the box centred,
// so C1 lands on (177, 142), C2 on (391, 142) and O3 on (462, 343).
TEST_F(MakeImageTest, WirePictureOfTheSelection) {
  ASSERT_NE(draw(1), nullptr) << reported;
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 486);
  unsigned char line[3];
  paletteBytes(atkr(obFirstAtom(sh->firstObject)), line);
  const std::string ink(reinterpret_cast<const char*>(line), 3);
  ASSERT_NE(ink, bg);
  EXPECT_EQ(at(0, 0), bg);
  EXPECT_EQ(at(639, 485), bg);
  for (int x = 177; x <= 391; x++) EXPECT_EQ(at(x, 142), ink) << x;
  EXPECT_EQ(at(176, 142), bg);
  EXPECT_EQ(at(392, 142), bg);
  EXPECT_EQ(at(177, 143), bg);
  EXPECT_EQ(at(462, 343), ink);
  EXPECT_EQ(at(426, 242), ink);  // on the way from C2 up to O3
  EXPECT_EQ(at(463, 343), bg);

  // Without O3 the box is the C1-C2 line: x 0 .. 1.5, y 0.
  obFirstAtom(sh->firstObject)->next->next->selMask = 0;
  ASSERT_NE(draw(1, 100, 40), nullptr) << reported;
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 40);
  // f = min(100 / 3.5, 40 / 2) = 20, centre shift (1.5 - 5) / 2 and
  // -1: C1 at (35, 20), C2 at (65, 20).
  for (int x = 35; x <= 65; x++) EXPECT_EQ(at(x, 20), ink) << x;
  EXPECT_EQ(at(34, 20), bg);
  EXPECT_EQ(at(66, 20), bg);
}

// A bond between atoms of different colours is drawn as two halves, each
// from its atom to the bond's midpoint in the atom's colour; C2-O3 from
// (391, 142) to (462, 343) meets at (426.5, 242.5).
TEST_F(MakeImageTest, HalfBondsInTheirAtomsColours) {
  int oxygen = 0;
  unsigned char carbonInk[3], oxygenInk[3];
  paletteBytes(0, carbonInk);
  for (int i = 1; i < nkr && !oxygen; i++) {
    paletteBytes(i, oxygenInk);
    if (memcmp(oxygenInk, carbonInk, 3) && std::string(reinterpret_cast<char*>(oxygenInk), 3) != bg) oxygen = i;
  }
  ASSERT_GT(oxygen, 0);
  fakecolour::set('o', oxygen);  // the PDB reader's atom names are lower case
  ASSERT_NE(draw(1), nullptr) << reported;
  const std::string c(reinterpret_cast<char*>(carbonInk), 3), o(reinterpret_cast<char*>(oxygenInk), 3);
  // Each row crossed by C2-O3 holds line pixels of one colour only: the
  // carbon's below the midpoint, the oxygen's above it.
  for (int y = 143; y <= 342; y++) {
    if (y >= 238 && y <= 248) continue;  // where the halves meet
    const std::string& want = y < 243 ? c : o;
    int seen = 0;
    for (int x = 380; x <= 470; x++) {
      if (at(x, y) == bg) continue;
      EXPECT_EQ(at(x, y), want) << x << " " << y;
      seen++;
    }
    EXPECT_GT(seen, 0) << y;
  }
  EXPECT_EQ(at(462, 343), o);
  EXPECT_EQ(at(391, 142), c);
  for (int x = 177; x <= 390; x++) EXPECT_EQ(at(x, 142), c) << x;  // C1-C2 in one colour
}

// The background fills every pixel, whether black (zeroed memory), grey
// or coloured.
TEST_F(MakeImageTest, BackgroundFill) {
  const int fixture = sh->ext->backgroundIndex;
  for (const char* name : {"black", "white", "grey", ""}) {
    SCOPED_TRACE(name);
    int index = fixture;
    for (int i = 0; i < nkr && *name; i++)
      if (!strcmp(kr[i].name, name)) index = i;
    sh->ext->backgroundIndex = index;
    unsigned char want[3];
    paletteBytes(index, want);
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) a->selMask = a == obFirstAtom(sh->firstObject);
    ASSERT_NE(draw(1, 7, 65), nullptr) << reported;
    const std::string w(reinterpret_cast<const char*>(want), 3);
    for (int y = 0; y < 65; y++)
      for (int x = 0; x < 7; x++) ASSERT_EQ(at(x, y), w) << x << " " << y;
  }
}

// Nothing selected: "[2869] nothing is selected" and no buffer.
TEST_F(MakeImageTest, NothingSelected) {
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) a->selMask = 0;
  EXPECT_EQ(draw(1), nullptr);
  EXPECT_NE(reported.find("[2869] nothing is selected"), std::string::npos) << reported;
}

// Grey pictures have one byte a pixel by IMAGE.rgb2bw; gamma 1 leaves the
// bytes alone, gamma 2 maps each byte b to 255 (b / 255)^(1/2), rounded.
TEST_F(MakeImageTest, GreyAndGamma) {
  int soft = -1;  // a palette colour with a component strictly between 0 and 1
  for (int i = 0; i < nkr && soft < 0; i++)
    if (kr[i].r > 0.05f && kr[i].r < 0.95f) soft = i;
  ASSERT_GE(soft, 0);
  sh->ext->backgroundIndex = soft;
  unsigned char plain[3];
  paletteBytes(soft, plain);
  EXPECT_EQ(plain[0], static_cast<unsigned char>(kr[soft].r * 255.0f));
  struct Case {
    const char* gamma;
    int colour;
  };
  const Case cases[] = {{"1.0", 1}, {"2.0", 1}, {"1.0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gamma) + (c.colour ? " colour" : " grey"));
    run((std::string("IMAGE.gammaCorrection = ") + c.gamma + "\n").c_str());
    ASSERT_NE(draw(c.colour, 8, 4), nullptr) << reported;
    if (!c.colour) {
      const int grey = static_cast<int>(plain[0] * 0.3125 + plain[1] * 0.5 + plain[2] * 0.1875);
      EXPECT_NEAR(pixels[0], grey, 1);
      EXPECT_NEAR(pixels[8 * 4 - 1], grey, 1);
      continue;
    }
    const double g = std::atof(c.gamma);
    for (int k = 0; k < 3; k++) {
      const int want = plain[k] ? static_cast<int>(std::exp(std::log(plain[k] / 255.0) / g) * 255 + 0.5) : 0;
      EXPECT_EQ(pixels[k], want) << k;
    }
  }
}

// A size whose buffer passes the picture limit is refused with the
// allocation message before anything is drawn.
TEST_F(MakeImageTest, HugeSizeRefused) {
  EXPECT_EQ(draw(1, 65536, 65536), nullptr);
  EXPECT_NE(reported.find("NO MORE MEMORY"), std::string::npos) << reported;
  EXPECT_EQ(imageBufferBytes(1 << 20, 1 << 20, 0), 0u);
  EXPECT_EQ(imageBufferBytes(-5, 10, 0), 0u);
}

}  // namespace makeimage_test
