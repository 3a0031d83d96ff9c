// Tests of Max, Min and Sum through the command loop: not-determined
// elements, argument lists turning real, positions and group positions,
// name numbering, matrices, vector parrays and the joined texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "base/io/kivimage.h"
#include "engine/io/write/imagevalues.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace fextreme_test {

using testscript::Script;
using testscript::ScriptTest;

class ExtremeTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    matrix("m", 2, 3, {1, 8, 3, 4, 5, 6});
    matrix("n", 2, 3, {2, 2, 2, 2, 9, 2});
  }
};

TEST_F(ExtremeTest, MaxAndMin) {
  const Script scripts[] = {
      {"print Max({1.,5.,3.}) Min({1.,5.,3.}) Max({4,9,2}) Min({4,9,2})\n", "5. 1. 9 2 \n", nullptr},
      // Not-determined elements do not count; none left gives ND.
      {"print Tostring(Max(Toreal({\"1\",\"ND\",\"3\"}))) Tostring(Max(Toreal({\"ND\"}))) "
       "Tostring(Min(Rarray(0)))\n",
       "3. ND ND \n", nullptr},
      {"print Tostring(Max(Toreal({\"<7\",\"3\"})))\n", "<7. \n", nullptr},
      // The extreme starts from the first element, not from a bound.
      {"print Max({-2147483648}) Min({2147483647})\n", "-2147483648 2147483647 \n", nullptr},
      {"print Max(2 7 4) Min(2 7 4) Max(2 7 9.5) Min(3 4 1.5 0) Max(1.5 2)\n", "7 2 9.5 0. 2. \n", nullptr},
      {"print Max(2 7 \"x\")\n", "", "[1677] wrong arguments. Syntax:\n Max( <I|R> )"},
      {"print Min(2 7 \"x\")\n", "", "[1678] wrong arguments. Syntax:\n Min( <I|R> )"},
      {"print Max(index {3,9,9}) Min(index {4,1,1}) Max(index {1.,7.,7.})\n", "2 2 2 \n", nullptr},
      {"print Max(index Rarray(0))\n", "", "[1677] wrong arguments."},
      {"print Max(index {5. 2. 8. 1.} group {1,2,1,2}) Min(index {5. 2. 8. 1.} group {1,2,1,2})\n",
       "3 2 1 4 \n", nullptr},
      {"print Max(index {5. 2. 8. 1.} group {1,2,1,5})\n", "", "[1677] wrong arguments."},
      {"print Min(index {5. 2. 8. 1.} group {0,2,1,2})\n", "", "[1678] wrong arguments."},
      {"print Max({\"g1\",\"g33\",\"h7\",\"g\"} \"g\") Max({\"g1\",\"g33\",\"h7\"} \"h\") Max(image graphic)\n",
       "33 7 30 \n", nullptr},
      {"print Max(m) Min(m) Min(index m)\n", "4. 8. 6. 1. 5. 3. 1 1 \n", nullptr},
      {"print Rarray(Max(m n)) Rarray(Min(m n))\n", "2. 8. 3. 4. 9. 6. 1. 2. 2. 2. 5. 2. \n", nullptr},
      {"print Max({1. 5.} {3. 2.}) Min({1. 5.} {3. 2.})\n", "3. 5. 1. 2. \n", nullptr},
      {"print Max({1. 5.} {3.})\n", "", "[1677] wrong arguments."},
      {"p = Toreal(Parray(iarray {\"3 4\" \"0 -1\"}))\nprint Max(p) Min(p)\n", "4. 0. 3. -1. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// A map answers from its header's recorded range and mean, not from its
// grid; Rarray gives the grid itself.
TEST_F(ExtremeTest, MapsDatesAndCapacities) {
  S_VAMP* m = &sh->vamp[variable("m_a", WD_MAP)];
  m->fi = std::calloc(1024 + 3 * 4, 1);
  ASSERT_NE(m->fi, nullptr);
  m->bytes = 1024 + 3 * 4;
  m->layers = 1;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int* h = static_cast<int*>(m->fi);
  float* hf = static_cast<float*>(m->fi);
  h[0] = 3, h[1] = 1, h[2] = 1, h[3] = 2;
  m->grid[0] = 1.f, m->grid[1] = 5.f, m->grid[2] = 3.f;
  hf[19] = -1.f, hf[20] = 9.f, hf[21] = 4.f;
  const Script scripts[] = {
      {"print Max(m_a) Min(m_a) Mean(m_a)\n", "9. -1. 4. \n", nullptr},
      {"print Rarray(m_a)\n", "1. 5. 3. \n", nullptr},
      // Dates by calendar time; the result is a date parray of one.
      {"d = Date({\"2020-01-05\" \"2021-03-01\" \"2019-12-31\"} \"%Y-%m-%d\")\n"
       "print String(Max(d)) String(Min(d)) Nof(Max(d))\n",
       "2021-03-01 2019-12-31 1 \n", nullptr},
      // The three array kinds share one capacity.
      {"print Max(rarray) == Max(sarray) Max(table) > 0 Max(map) > 0\n", "yes yes yes \n", nullptr},
      {"print Max(atom)\n", "", "[1677] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

// The chemicals of a parray joined into one: the first two of bzr.sdf
// (rdkit-data) hold 25 and 22 atoms.
TEST_F(ExtremeTest, SumOfChemicals) {
  const char sdf[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";
  ASSERT_TRUE(std::ifstream(sdf).good()) << sdf << " is missing: install rdkit-data";
  run((std::string("read table \"") + sdf + "\" name=\"t\"\nt2 = t[1:2]\nY = Sum(t2.mol)\nZ = Sum(t2.mol 2.)\n"
       "s = String(Y[1])\nz = String(Z[1])\nprint Nof(Y) Nof(Z)\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.rfind("1 1 \n"), std::string::npos) << printed;
  for (const char* name : {"s", "z"}) {
    int type = 0;
    const S_VAST* v = static_cast<const S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING);
    EXPECT_NE(std::string(v->vu).find("\n 47 53  0"), std::string::npos) << v->vu;
  }
}

// Images blended pixel by pixel; a pair of other sizes keeps the first
// image's pixels, with a warning; the weight must lie in 0..1.
TEST_F(ExtremeTest, SumOfImages) {
  auto image = [](int width, int height, unsigned char value) {
    KivImage* im = new KivImage();
    im->setImage(ImageTypePng, width, height, KivString(""));
    NumVector<unsigned char> pixels(width * height * 3, value);
    EXPECT_TRUE(imageSetPixels(*im, ImageTypePng, PixelFormatRGB, pixels, width, height));
    return im;
  };
  auto album = [&](const char* name, std::initializer_list<KivImage*> images) {
    S_VAPTAY* p = &sh->vaptay[variable(name, WD_PARRAY)];
    p->itemKind = PT_IMAGE;
    p->pt = static_cast<void**>(std::calloc(images.size(), sizeof(void*)));
    p->size = static_cast<int>(images.size());
    int k = 0;
    for (KivImage* im : images) p->pt[k++] = im;
  };
  album("ia", {image(2, 2, 100), image(2, 2, 10)});
  album("ib", {image(2, 2, 201), image(3, 1, 50)});
  album("ic", {image(2, 2, 0)});
  setLogical("l_warn", 1);
  run("pw = Sum(ia ib)\npv = Sum(ia ib 0.25)\n");
  EXPECT_NE((printed + reported).find(" Warning> size mismatch for image pair 2: 2x2 vs 3x1. Skipping.\n"), std::string::npos)
      << printed << reported;
  for (const auto& [name, first] : {std::pair<const char*, int>{"pw", 151}, {"pv", 125}}) {
    int type = 0;
    const S_VAPTAY* r = static_cast<const S_VAPTAY*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_PARRAY) << name;
    ASSERT_EQ(r->size, 2);
    const NumVector<unsigned char> blended = imageGetRgb(*static_cast<const KivImage*>(r->pt[0]), 0, false);
    ASSERT_EQ(blended.size(), 12);
    EXPECT_EQ(blended[0], first) << name;  // floor(100 (1 - b) + 201 b + 0.5)
    EXPECT_EQ(imageGetRgb(*static_cast<const KivImage*>(r->pt[1]), 0, false)[5], 10) << name;
  }
  const Script scripts[] = {
      {"px = Sum(ia ic)\n", "", "argument array size mismatch"},
      {"px = Sum(ia ib 1.5)\n", "", "blending factor 1.500000 is outside of 0..1 range"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ExtremeTest, Sum) {
  const Script scripts[] = {
      {"print Sum(3) Sum({1,2,3}) Sum({1.5,2.5}) Sum({2147483647,1})\n", "3. 6 4. -2147483648 \n", nullptr},
      {"print Sum({\"a\",\"b\"} \"-\") Sum({\"a\",\"b\"})\n", "a-b a b \n", nullptr},
      // The separator goes beside an index that names no label.
      {"print Sum({\"x\",\"y\"} Parray(iarray {\"1 3 2\" \"2\"}) \",\")\n", "x,,y y \n", nullptr},
      {"print Sum({1.,2.,3.} Parray(iarray {\"1 3\" \"2 9\"}))\n", "4. 2. \n", nullptr},
      {"print Sum(m) Sum(Parray(iarray {\"1 3\" \"2\"}))\n", "5. 13. 9. 4 2 \n", nullptr},
      {"print Sum(Toreal(Parray(iarray {\"1 3\" \"2\"})))\n", "4. 2. \n", nullptr},
      {"print Sum(yes)\n", "", "[1665] wrong arguments in function. Syntax:\n Sum( <R> )"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fextreme_test
