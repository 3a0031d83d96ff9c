// The ball and stick lists in spatial cells: a capture's view calls only the
// cells it can show (of a tile at the picture's edge, only the part read)
// and culls back faces where no clipping plane cuts a cell, with the pixels
// of the whole lists; restoring (as every capture
// does at its end) calls every cell again; whole balls leave their inner
// discs out of a capture; batched balls wind outwards and leave out the
// triangles of no area.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/dsfeedback.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/scene.h"
#include "graphics/render/solidcells.h"
#include "graphics/render/spheres.h"
#include "engine/shell/interp/nametable.h"

namespace solidcells_gui_test {

using dsfeedback::only;
using dsfeedback::Prim;
using dsfeedback::replayList;
using glfixture::atomLine;

class SolidCellsTest : public glfixture::GlTest {
protected:
  // A slab of rows x columns atoms 1.5 Angstrom apart in x and y around the
  // origin, bonded along the rows, alternately red and blue, shown as
  // sticks and balls; several cells.
  void slab(int rows, int columns) {
    std::string text;
    for (int i = 0; i < rows * columns; ++i) text += atomLine(i + 1, "cb", "ala", i + 1);
    atoms = readPdb(text);
    dsfeedback::unbond(atoms);
    const int red = vkfnkr("red"), blue = vkfnkr("blue");
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        S_AT* a = atoms[size_t(r * columns + c)];
        place(a, 1.5 * (c - 0.5 * (columns - 1)), 1.5 * (r - 0.5 * (rows - 1)), 0.3 * ((r + c) % 3 - 1));
        a->dsw[0] = DS_STICK | DS_BALL;
        a->re->dsw[0] |= a->dsw[0];
        a->ballColor = a->stickColor = static_cast<unsigned char>((r + c) % 2 ? red : blue);
        if (c > 0) dsfeedback::bond(atoms[size_t(r * columns + c - 1)], a, 1);
      }
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->dsw[0] = DS_STICK | DS_BALL;
    compileLists(DS_STICK | DS_BALL, 0);
  }
  // The lists 82 and 10097 as the frame's solid pass calls them (unlit:
  // the batch's colours), under projection P and a mirrored modelview as
  // the GL set-up loads it; the pixels.
  static std::vector<unsigned char> render(const double* P) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(P);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(dsfeedback::kScale, dsfeedback::kScale, -dsfeedback::kScale);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glCallList(LIST_BALLS);
    glCallList(LIST_STICKS);
    glFinish();
    std::vector<unsigned char> px(3 * glfixture::kWidth * glfixture::kHeight);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, glfixture::kWidth, glfixture::kHeight, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  // Projection times the modelview of render().
  static void view(const double* P, double* PM) {
    const double s = dsfeedback::kScale;
    const double M[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, -s, 0, 0, 0, 0, 1};
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        double v = 0;
        for (int k = 0; k < 4; ++k) v += P[4 * k + r] * M[4 * c + k];
        PM[4 * c + r] = v;
      }
  }
  // The lists rebuilt for a capture under projection P (render's modelview).
  static void cellsFor(const double* P) {
    double PM[16];
    view(P, PM);
    solidCellsView(PM, 0.02);
  }
  // The window's size is taken at its first swap.
  static void sizeWindow() {
    vkSwapBuffer();
    glfixture::pump(50);
  }
  static size_t triangles(unsigned list) { return only(replayList(list), GL_POLYGON_TOKEN).size(); }
  static void setReal(const char* name, double value) {
    int type = 0;
    auto* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  std::vector<S_AT*> atoms;
};

TEST_F(SolidCellsTest, ACaptureViewCallsOnlyTheCellsItCanShowWithTheSamePixels) {
  slab(12, 12);
  ASSERT_GT(sh->ext->ballCells.size(), 1u);
  ASSERT_GT(sh->ext->stickCells.size(), 1u);
  const size_t balls = triangles(LIST_BALLS), sticks = triangles(LIST_STICKS);
  // The upper right quarter of the scene, enlarged twice: a capture tile.
  const double tile[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  sizeWindow();
  const std::vector<unsigned char> whole = render(tile);
  cellsFor(tile);
  const std::vector<unsigned char> cells = render(tile);
  // Seen whole (the fixture's feedback view) the lists now draw less.
  EXPECT_LT(triangles(LIST_BALLS), balls);
  EXPECT_LT(triangles(LIST_STICKS), sticks);
  size_t differ = 0, lit = 0;
  for (size_t i = 0; i < whole.size(); ++i) differ += whole[i] != cells[i], lit += whole[i] != 0;
  EXPECT_GT(lit, 1000u);
  EXPECT_EQ(differ, 0u);
  solidCellsView(nullptr, 0);
  EXPECT_EQ(triangles(LIST_BALLS), balls);
  EXPECT_EQ(triangles(LIST_STICKS), sticks);
}

TEST_F(SolidCellsTest, ACaptureLeavesTheListsCallingEveryCell) {
  slab(12, 12);
  const size_t balls = triangles(LIST_BALLS), sticks = triangles(LIST_STICKS);
  // A capture under a tile's projection: the lists serve that view during
  // its passes and every cell again afterwards, for the frames to come.
  const double tile[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(tile);
  glMatrixMode(GL_MODELVIEW);
  std::vector<unsigned char> px(3 * glfixture::kWidth * glfixture::kHeight);
  vkCaptureSmooth(glfixture::kWidth, glfixture::kHeight, GL_RGB, px.data(), GF_SMOOTH_CAPTURE, 0.0, nullptr,
                  nullptr);
  EXPECT_EQ(triangles(LIST_BALLS), balls);
  EXPECT_EQ(triangles(LIST_STICKS), sticks);
  // A picture twice the window's size in tiles, smooth and plain.
  for (int smooth : {1, 0}) {
    setLogical("l_antiAlias", smooth);
    int w = 2 * glfixture::kWidth, h = 2 * glfixture::kHeight;
    unsigned char* image = nullptr;
    ASSERT_EQ(getScrImage(&w, &h, &image, 1, 0), 1) << smooth;
    std::free(image);
    EXPECT_EQ(triangles(LIST_BALLS), balls) << smooth;
    EXPECT_EQ(triangles(LIST_STICKS), sticks) << smooth;
  }
}

// A tile at the picture's edge reads only the window's lower left corner:
// its passes leave out the cells beyond that corner, and the corner's pixels
// are those of a capture of the whole window.
TEST_F(SolidCellsTest, ACaptureOfTheWindowsCornerKeepsTheCornersPixels) {
  slab(12, 12);
  const int W = glfixture::kWidth, H = glfixture::kHeight;
  sizeWindow();
  std::vector<unsigned char> whole(3 * W * H), corner(3 * W * H);
  vkCaptureSmooth(W, H, GL_RGB, whole.data(), GF_SMOOTH_CAPTURE, 0.0, nullptr, nullptr);
  // The slab fills the window: each quarter of it shows atoms.
  for (const int w : {W / 2, W / 3}) {
    const int h = H / 2;
    std::fill(corner.begin(), corner.end(), 0);
    vkCaptureSmooth(w, h, GL_RGB, corner.data(), GF_SMOOTH_CAPTURE, 0.0, nullptr, nullptr);
    size_t differ = 0, lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3 * w; ++x) {
        const unsigned char a = whole[size_t(3 * W * y + x)], b = corner[size_t(3 * w * y + x)];
        differ += a != b, lit += a != whole[0];
      }
    EXPECT_GT(lit, 1000u) << w;
    EXPECT_EQ(differ, 0u) << w;
  }
}

TEST_F(SolidCellsTest, BackFacesAreCulledOnlyInCellsNoClippingPlaneCuts) {
  slab(3, 3);  // one cell of each kind
  ASSERT_EQ(sh->ext->ballCells.size(), 1u);
  const size_t balls = triangles(LIST_BALLS), sticks = triangles(LIST_STICKS);
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  cellsFor(identity);
  // Balls lose the back half of their surface (and the inner discs that
  // face away), and so do the sticks whose ends the balls hide.
  const size_t culled = triangles(LIST_BALLS);
  EXPECT_LT(culled, balls * 7 / 10);
  EXPECT_GT(culled, balls * 3 / 10);
  EXPECT_LT(triangles(LIST_STICKS), sticks * 7 / 10);
  // Moved so that the near plane cuts the balls: nothing is culled.
  const double cut[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.98, 1};
  cellsFor(cut);
  EXPECT_EQ(triangles(LIST_BALLS), balls);
  EXPECT_EQ(triangles(LIST_STICKS), sticks);
  solidCellsView(nullptr, 0);
}

TEST_F(SolidCellsTest, WholeBallsLeaveTheirDiscsOutOfACapture) {
  slab(1, 1);  // one ball
  ASSERT_EQ(sh->ext->ballCells.size(), 1u);
  // The equatorial discs are the only faces all of whose corners lie at one
  // depth under a view straight down the z axis, from either side (culling
  // keeps those of one side or the other).
  auto flat = [] {
    size_t n = 0;
    for (int turned = 0; turned < 2; ++turned) {
      const auto prims = dsfeedback::replay([turned] {
        glRotated(180.0 * turned, 1, 0, 0);
        glCallList(LIST_BALLS);
      });
      for (const Prim& p : only(prims, GL_POLYGON_TOKEN)) {
        bool level = p.v.size() >= 3;
        for (const auto& v : p.v) level = level && v.z == p.v[0].z;
        n += level;
      }
    }
    return n;
  };
  EXPECT_GT(flat(), 0u);
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  sizeWindow();
  const std::vector<unsigned char> whole = render(identity);
  cellsFor(identity);
  EXPECT_EQ(flat(), 0u);
  EXPECT_TRUE(render(identity) == whole);
  // The near plane through the ball's centre (at z -0.3, depth 0.03 under
  // the mirrored view): its inside may show, discs and all.
  const double cut[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1.03, 1};
  cellsFor(cut);
  EXPECT_GT(flat(), 0u);
  solidCellsView(nullptr, 0);
  EXPECT_GT(flat(), 0u);
}

TEST_F(SolidCellsTest, SticksAreCulledOnlyWhereBallsHideTheirEnds) {
  struct Case {
    const char* what;
    int bare;      // the first columns of atoms without balls
    double ratio;  // GRAPHICS.ballStickRatio
    double kept[2];  // the share of stick triangles left, least and most
  };
  // A 3 x 3 slab (one cell) with two bonds a row: its sticks lose the back
  // half of their sides, of every bond or of those between balled atoms.
  const Case cases[] = {{"balls around the ends", 0, 1.8, {0.3, 0.7}},
                        {"sticks alone: open ends", 3, 1.8, {1, 1}},
                        {"one open end a row, one cell", 1, 1.8, {0.6, 0.9}},
                        {"balls as thin as the sticks", 0, 1.0, {1, 1}}};
  const double ratio = settingReal("GRAPHICS.ballStickRatio", 1.8);
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const Case& c : cases) {
    setReal("GRAPHICS.ballStickRatio", c.ratio);
    slab(3, 3);
    ASSERT_EQ(sh->ext->stickCells.size(), 1u);
    if (c.bare) {
      for (size_t i = 0; i < atoms.size(); ++i)
        if (int(i % 3) < c.bare) atoms[i]->dsw[0] = DS_STICK;
      compileLists(DS_STICK | DS_BALL, 0);
    }
    sizeWindow();
    const size_t sticks = triangles(LIST_STICKS);
    const std::vector<unsigned char> whole = render(identity);
    cellsFor(identity);
    const double kept = double(triangles(LIST_STICKS)) / double(sticks);
    EXPECT_GE(kept, c.kept[0]) << c.what;
    EXPECT_LE(kept, c.kept[1]) << c.what;
    // What the culled lists leave out never shows.
    const std::vector<unsigned char> culled = render(identity);
    size_t differ = 0;
    for (size_t i = 0; i < whole.size(); ++i) differ += whole[i] != culled[i];
    EXPECT_EQ(differ, 0u) << c.what;
    solidCellsView(nullptr, 0);
    for (S_AT* a : atoms) a->dsw[0] = 0;  // out of the next case's lists
  }
  setReal("GRAPHICS.ballStickRatio", ratio);
}

TEST_F(SolidCellsTest, BatchedBallsWindOutwardsWithoutDegenerateJoins) {
  const double r = 2.5;
  const int L = sphereRings(r, static_cast<int>(settingInteger("GRAPHICS.quality", 5)));
  const float white[4] = {1, 1, 1, 1};
  glNewList(1000, GL_COMPILE);
  solidBatchBegin(white);
  mkBallNow(nullptr, 1, r);
  solidBatchEnd();
  glEndList();
  // Turned so that no triangle is seen edge on (feedback drops those).
  std::vector<Prim> tri = only(dsfeedback::replay([] {
                                 glRotated(23, 0.3, 0.5, 0.8);
                                 glCallList(1000);
                               }),
                               GL_POLYGON_TOKEN);
  glDeleteLists(1000, 1);
  // Per hemisphere: the pole's fan of 6, 12k + 6 between rings k and k + 1,
  // the disc's fan of 6L - 2 (its last triangle would close on its first
  // point: no area).
  size_t expected = 6 + (6 * L - 2);
  for (int k = 1; k < L; ++k) expected += 12 * k + 6;
  EXPECT_EQ(tri.size(), 2 * expected);
  EXPECT_EQ(dsfeedback::solidTriangles(tri), tri.size());
  // A surface triangle's plane passes outside the centre on the side its
  // counter-clockwise normal points to; the discs' planes pass through it.
  size_t inward = 0, disc = 0;
  for (const Prim& p : tri) {
    const dsfeedback::Vertex &a = p.v[0], &b = p.v[1], &d = p.v[2];
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double offset = (n[0] * a.x + n[1] * a.y + n[2] * a.z) / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (std::fabs(offset) < 1e-2 * r)
      ++disc;
    else
      inward += offset < 0;
  }
  EXPECT_EQ(disc, size_t(2 * (6 * L - 2)));
  EXPECT_EQ(inward, 0u);
}

TEST_F(SolidCellsTest, BatchedSticksWindOutwards) {
  // Axes of either frame construction (|x| above |y| or not), either way;
  // none parallel to the view, where feedback drops the sides.
  const double axes[][3] = {{3, 0.5, 0.2}, {-3, 0.5, -0.2}, {0.2, 2, 1}, {0.1, -2, -1}, {0.2, 0.3, 2.5}, {-0.3, 0.2, -2.5}};
  const float red[4] = {1, 0, 0, 1};
  // A stick in a frame of its own, and one that keeps the frame of the
  // last stick, along the same axis, with its second axis turned: a frame
  // of the other handedness.
  for (long long flags : {0LL, 0x10000000LL})
  for (const auto& B : axes) {
    const double A[3] = {0.5, -0.3, 0.2}, r = 0.4;
    makeStickNow(A, B, red, 0, 0, r, 0);  // drawn at once: the frame kept
    glNewList(1000, GL_COMPILE);
    solidBatchBegin(red);
    solidBatchForgetSticks();
    makeStickNow(A, B, red, 0, flags, r, 0);
    ASSERT_EQ(solidBatchStickCount(), 1);
    const SolidStickEnds& e = solidBatchStick(0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(e.a[k], A[k]);
      EXPECT_DOUBLE_EQ(e.b[k], A[k] - B[k]);
    }
    EXPECT_EQ(e.r, r);
    solidBatchEnd();
    glEndList();
    const std::vector<Prim> tri = only(replayList(1000), GL_POLYGON_TOKEN);
    glDeleteLists(1000, 1);
    EXPECT_EQ(tri.size(), size_t(2 * stickFacets(static_cast<int>(settingInteger("GRAPHICS.quality", 5)))));
    // A triangle's counter-clockwise normal points away from the axis.
    const double BB = B[0] * B[0] + B[1] * B[1] + B[2] * B[2];
    size_t inward = 0;
    for (const Prim& p : tri) {
      const dsfeedback::Vertex &a = p.v[0], &b = p.v[1], &d = p.v[2];
      const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      double w[3] = {(a.x + b.x + d.x) / 3 - A[0], (a.y + b.y + d.y) / 3 - A[1], (a.z + b.z + d.z) / 3 - A[2]};
      const double along = (w[0] * B[0] + w[1] * B[1] + w[2] * B[2]) / BB;
      double out = 0;
      for (int k = 0; k < 3; ++k) out += n[k] * (w[k] - along * B[k]);
      inward += out <= 0;
    }
    EXPECT_EQ(inward, 0u) << flags << ": " << B[0] << " " << B[1] << " " << B[2];
  }
}

}  // namespace solidcells_gui_test
