// The ball and stick lists in spatial cells: a capture's view calls only the
// cells it can show and culls back faces where no clipping plane cuts a
// cell, with the pixels of the whole lists; restoring (as every capture
// does at its end) calls every cell again; batched balls wind outwards and
// leave out the triangles of no area.
#include <gtest/gtest.h>

#include "tests/graphics/dsfeedback.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/dsbits.h"
#include "engine/objects/objtree.h"
#include "engine/shell/vkshell.h"
#include "graphics/dslists.h"
#include "graphics/glwindow.h"
#include "graphics/scene.h"
#include "graphics/solidcells.h"
#include "graphics/spheres.h"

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
  static size_t triangles(unsigned list) { return only(replayList(list), GL_POLYGON_TOKEN).size(); }
  std::vector<S_AT*> atoms;
};

TEST_F(SolidCellsTest, ACaptureViewCallsOnlyTheCellsItCanShowWithTheSamePixels) {
  slab(12, 12);
  ASSERT_GT(sh->ext->ballCells.size(), 1u);
  ASSERT_GT(sh->ext->stickCells.size(), 1u);
  const size_t balls = triangles(LIST_BALLS), sticks = triangles(LIST_STICKS);
  // The upper right quarter of the scene, enlarged twice: a capture tile.
  const double tile[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  // The window's size is taken at its first swap.
  vkSwapBuffer();
  glfixture::pump(50);
  const std::vector<unsigned char> whole = render(tile);
  double PM[16];
  view(tile, PM);
  solidCellsView(PM, 0.02);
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

TEST_F(SolidCellsTest, BackFacesAreCulledOnlyInCellsNoClippingPlaneCuts) {
  slab(3, 3);  // one cell of each kind
  ASSERT_EQ(sh->ext->ballCells.size(), 1u);
  const size_t balls = triangles(LIST_BALLS), sticks = triangles(LIST_STICKS);
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double PM[16];
  view(identity, PM);
  solidCellsView(PM, 0.02);
  // Balls lose the back half of their surface (and the inner discs that
  // face away); the open sticks keep theirs.
  const size_t culled = triangles(LIST_BALLS);
  EXPECT_LT(culled, balls * 7 / 10);
  EXPECT_GT(culled, balls * 3 / 10);
  EXPECT_EQ(triangles(LIST_STICKS), sticks);
  // Moved so that the near plane cuts the balls: nothing is culled.
  const double cut[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.98, 1};
  view(cut, PM);
  solidCellsView(PM, 0.02);
  EXPECT_EQ(triangles(LIST_BALLS), balls);
  solidCellsView(nullptr, 0);
}

TEST_F(SolidCellsTest, BatchedBallsWindOutwardsWithoutDegenerateJoins) {
  const double r = 2.5;
  const int L = sphereRings(r, static_cast<int>(gfIntSetting("GRAPHICS.quality", 5)));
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

}  // namespace solidcells_gui_test
