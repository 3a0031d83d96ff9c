// The representation lists replayed in feedback: wires drawn once for a
// same-coloured bond and as two halves otherwise, the stipple of bonds to
// absent atoms (in pixels), chain breaks "none" and "bullets", the single-
// atom mark, back links rebuilt after the wire pass, sticks and balls (the
// sticks of a structure read again the same), the
// unit stick lists following the stick settings, the graphics-off guard,
// and an aromatic ligand ring read from PDB text.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glviewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/ballstick.h"
#include "graphics/display/dslists.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/spheres.h"
#include "engine/shell/interp/nametable.h"

namespace dslists_gui_test {

using dsfeedback::only;
using dsfeedback::Prim;
using dsfeedback::replayList;
using glfixture::atomLine;

class DsListsTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    red = vkfnkr("red");
    blue = vkfnkr("blue");
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
  }
  void TearDown() override {
    for (auto& [atom, v] : ownVk) {
      if (atom->vk == v) atom->vk = nullptr;
      delete v;
    }
    GlTest::TearDown();
  }
  // n atoms of residues numbered from `numbers`, one atom each, unbonded,
  // shown as wire and present; atom i at (i, 0, 0).
  std::vector<S_AT*> chain(const std::vector<int>& numbers, const char* name = "c") {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) text += atomLine(int(i) + 1, name, "ala", numbers[i]);
    std::vector<S_AT*> list = readPdb(text);
    dsfeedback::unbond(list);
    for (size_t i = 0; i < list.size(); ++i) {
      place(list[i], double(i), 0, 0);
      list[i]->dsw[0] = DS_WIRE;
      list[i]->re->dsw[0] |= DS_WIRE;
      list[i]->wireColor = static_cast<unsigned char>(red);
    }
    summarise();
    return list;
  }
  // The display summaries of every object.
  static void summarise() {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      ob->dsw[0] = 0;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) ob->dsw[0] |= a->dsw[0] | (a->re ? a->re->dsw[0] : 0);
    }
  }
  // A test-owned internal-coordinate record with bond length b.
  S_VK* vkOf(S_AT* a, double b) {
    S_VK* v = new S_VK();
    v->bond = b;
    a->vk = v;
    ownVk.push_back({a, v});
    return v;
  }
  static std::vector<Prim> wireLines() {
    compileLists(DS_WIRE, 0);
    return only(replayList(LIST_WIRE), GL_LINE_TOKEN);
  }
  static bool hasColour(const dsfeedback::Vertex& v, int index) {
    return std::fabs(v.rgba[0] - kr[index].r) < 1e-3 && std::fabs(v.rgba[1] - kr[index].g) < 1e-3 &&
           std::fabs(v.rgba[2] - kr[index].b) < 1e-3;
  }
  int red = 0, blue = 0;
  std::vector<std::pair<S_AT*, S_VK*>> ownVk;
};

TEST_F(DsListsTest, SameColouredBondIsOneLineOthersMeetAtTheMidpoint) {
  std::vector<S_AT*> a = chain({1, 2});
  dsfeedback::bond(a[0], a[1], 1);
  std::vector<Prim> lines = wireLines();
  ASSERT_EQ(lines.size(), 1u);
  const bool forward = dsfeedback::near(lines[0].v[0], a[0]) && dsfeedback::near(lines[0].v[1], a[1]);
  const bool backward = dsfeedback::near(lines[0].v[0], a[1]) && dsfeedback::near(lines[0].v[1], a[0]);
  EXPECT_TRUE(forward || backward);
  EXPECT_TRUE(hasColour(lines[0].v[0], red));

  a[1]->wireColor = static_cast<unsigned char>(blue);
  lines = wireLines();
  ASSERT_EQ(lines.size(), 2u);
  int halves = 0;
  for (const Prim& l : lines) {
    EXPECT_TRUE(dsfeedback::near(l.v[0], 0.5, 0, 0)) << l.v[0].x;
    const S_AT* end = dsfeedback::near(l.v[1], a[0]) ? a[0] : a[1];
    EXPECT_TRUE(dsfeedback::near(l.v[1], end));
    EXPECT_TRUE(hasColour(l.v[1], end == a[0] ? red : blue));
    halves += end == a[0] ? 1 : 2;
  }
  EXPECT_EQ(halves, 3);  // one half at each atom
}

TEST_F(DsListsTest, AtomWithoutDrawnBondGetsItsMark) {
  std::vector<S_AT*> a = chain({1});
  setPreference("atomSingleStyle", 1);  // cross: three segments through the atom
  std::vector<Prim> lines = wireLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const Prim& l : lines) {
    EXPECT_NEAR(0.5 * (l.v[0].x + l.v[1].x), a[0]->x, 1e-3);
    EXPECT_NEAR(0.5 * (l.v[0].y + l.v[1].y), 0, 1e-3);
  }
  setPreference("atomSingleStyle", 0);  // tetrahedron: six edges
  EXPECT_EQ(wireLines().size(), 6u);
}

TEST_F(DsListsTest, WirePassRebuildsTheBackLinks) {
  std::vector<S_AT*> a = chain({1, 2, 3});
  dsfeedback::bond(a[0], a[1], 1);
  a[2]->wireColor = static_cast<unsigned char>(blue);
  wireLines();
  EXPECT_EQ(a[1]->prev, a[0]);
  EXPECT_EQ(a[2]->prev, a[1]);
}

// Pixels of the list drawn unlit in white over black, on the row of y = 0.
std::vector<int> litColumns(unsigned list) {
  dsfeedback::view();
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_DEPTH_TEST);
  for (GLenum e : {GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND,
                   GL_TEXTURE_1D, GL_TEXTURE_2D, GL_LINE_SMOOTH})
    glDisable(e);
  glDrawBuffer(GL_BACK);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glCallList(list);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<unsigned char> row(glfixture::kWidth * 4 * 3);
  glReadBuffer(GL_BACK);
  glReadPixels(0, glfixture::kHeight / 2 - 1, glfixture::kWidth, 3, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
  glPopAttrib();
  std::vector<int> lit;
  for (int x = 0; x < glfixture::kWidth; ++x) {
    bool on = false;
    for (int r = 0; r < 3; ++r) on |= row[(r * glfixture::kWidth + x) * 4] > 100;
    if (on) lit.push_back(x);
  }
  return lit;
}

// Runs of consecutive lit columns.
int runs(const std::vector<int>& lit) {
  int n = 0;
  for (size_t i = 0; i < lit.size(); ++i)
    if (i == 0 || lit[i] != lit[i - 1] + 1) ++n;
  return n;
}

// Pixels show what feedback cannot: the stipple. A viewer of its own
// (its back buffer is readable), two white atoms bonded along y = 0.
using StippleTest = glviewer::ViewerTest;

TEST_F(StippleTest, BondToAbsentAtomIsStippled) {
  std::string text = atomLine(1, "c", "ala", 1) + atomLine(2, "c", "ala", 2);
  bstropen(text.c_str());
  bftolw();
  ASSERT_TRUE(rd_pdb("", 0, "t", PDB_MEMORY, nullptr));
  std::vector<S_AT*> a;
  for (S_AT* x = obFirstAtom(sh->firstObject); x; x = x->next) a.push_back(x);
  ASSERT_EQ(a.size(), 2u);
  dsfeedback::unbond(a);
  dsfeedback::bond(a[0], a[1], 1);
  const int white = vkfnkr("white");
  for (S_AT* x : a) x->dsw[0] = DS_WIRE, x->selMask |= 1, x->wireColor = static_cast<unsigned char>(white);
  sh->firstObject->dsw[0] = DS_WIRE;
  a[0]->x = -4, a[1]->x = 4;
  a[0]->y = a[1]->y = a[0]->z = a[1]->z = 0;
  setSettingReal("lineWidth", 1);
  compileLists(DS_WIRE, 0);
  std::vector<int> solid = litColumns(LIST_WIRE);
  EXPECT_EQ(runs(solid), 1);
  EXPECT_GT(solid.size(), 100u);

  a[1]->selMask &= ~1u;  // absent
  compileLists(DS_WIRE, 0);
  std::vector<int> dashed = litColumns(LIST_WIRE);
  // 0xAAAA: every other pixel along the line.
  EXPECT_GT(runs(dashed), 40);
  EXPECT_NEAR(double(dashed.size()), solid.size() / 2.0, solid.size() * 0.1);
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
}

TEST_F(DsListsTest, ChainBreaksFollowTheBreakStyle) {
  // Residues 10 and 14 (three missing), 8 Angstrom apart, bond length 8.
  std::vector<S_AT*> a = chain({10, 14});
  place(a[1], 8, 0, 0);
  dsfeedback::bond(a[0], a[1], 1);
  vkOf(a[0], 8), vkOf(a[1], 8);
  setPreference("GRAPHICS.chainBreakStyle", 0);
  EXPECT_EQ(wireLines().size(), 0u);

  setPreference("GRAPHICS.chainBreakStyle", 1);
  std::vector<Prim> lines = wireLines();
  // Two stubs and one dash per missing residue.
  ASSERT_EQ(lines.size(), 5u);
  const double L = 8, n = 3, s = 0.5 * std::min(L / (2 * n), 1.0), stub = 0.5 * L - n * s;
  std::vector<std::pair<double, double>> got, want = {{0, stub}, {L - stub, L}};
  for (int i = 0; i < 3; ++i) want.push_back({stub + 0.5 * s + 2 * i * s, stub + 1.5 * s + 2 * i * s});
  for (const Prim& l : lines) got.push_back({std::min(l.v[0].x, l.v[1].x), std::max(l.v[0].x, l.v[1].x)});
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-3) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-3) << i;
  }
  // Neighbouring residues never break, whatever the bond length.
  a[1]->re->number = 11;
  EXPECT_EQ(wireLines().size(), 1u);
}

TEST_F(DsListsTest, GraphicsOffCompilesNothing) {
  std::vector<S_AT*> a = chain({1});
  compileLists(DS_WIRE, 0);
  ASSERT_TRUE(glIsList(LIST_WIRE));
  a[0]->dsw[0] = 0;
  sh->graphicsActive = 0;
  compileLists(DS_WIRE, 0);
  sh->graphicsActive = 1;
  EXPECT_EQ(only(replayList(LIST_WIRE), GL_LINE_TOKEN).size(), 6u);  // the old tetrahedron mark stays
}

// The distance of every vertex of the primitives from the point.
std::pair<double, double> radiusRange(const std::vector<Prim>& prims, double x, double y, double z) {
  double lo = 1e9, hi = 0;
  for (const Prim& p : prims)
    for (const dsfeedback::Vertex& v : p.v) {
      const double d = std::sqrt((v.x - x) * (v.x - x) + (v.y - y) * (v.y - y) + (v.z - z) * (v.z - z));
      lo = std::min(lo, d), hi = std::max(hi, d);
    }
  return {lo, hi};
}

TEST_F(DsListsTest, BallsAreSpheresOfTheBallRadius) {
  std::vector<S_AT*> a = chain({1}, "cb");  // not a backbone name: no backbone ratio
  a[0]->dsw[0] = DS_BALL;
  a[0]->ballColor = static_cast<unsigned char>(red);
  summarise();
  compileLists(DS_BALL, 0);
  std::vector<Prim> tri = only(replayList(LIST_BALLS), GL_POLYGON_TOKEN);
  ASSERT_FALSE(tri.empty());
  const double r = settingReal("GRAPHICS.stickRadius", 0) * settingReal("GRAPHICS.ballStickRatio", 0);
  // Surface points at r from the centre; the equatorial discs' fans reach
  // inside but never beyond.
  std::pair<double, double> range = radiusRange(tri, a[0]->x, 0, 0);
  EXPECT_NEAR(range.second, r, 1e-3);
}

TEST_F(DsListsTest, SticksJoinShownPresentAtomsOnce) {
  std::vector<S_AT*> a = chain({1, 2, 3});
  dsfeedback::bond(a[0], a[1], 1);
  dsfeedback::bond(a[1], a[2], 1);
  for (S_AT* x : a) x->dsw[0] = DS_STICK, x->stickColor = static_cast<unsigned char>(red);
  a[2]->dsw[0] = DS_WIRE;  // not a stick: its bond is not drawn
  summarise();
  compileLists(DS_STICK, 0);
  std::vector<Prim> tri = only(replayList(LIST_STICKS), GL_POLYGON_TOKEN);
  ASSERT_FALSE(tri.empty());
  double maxX = -1e9, minX = 1e9;
  for (const Prim& p : tri)
    for (const dsfeedback::Vertex& v : p.v) maxX = std::max(maxX, v.x), minX = std::min(minX, v.x);
  EXPECT_NEAR(minX, 0, 1e-3);
  EXPECT_NEAR(maxX, 1, 1e-3);
  // One stick of 2F triangles (F facets at the default quality).
  const int F = stickFacets(static_cast<int>(settingInteger("GRAPHICS.quality", 5)));
  EXPECT_EQ(dsfeedback::solidTriangles(tri), size_t(2 * F));
}

TEST_F(DsListsTest, UnitStickListsFollowTheStickSettings) {
  std::vector<S_AT*> a = chain({1});
  compileLists(DS_STICK, 0);
  for (int k = 0; k < STICK_KINDS; ++k) EXPECT_TRUE(glIsList(STICK_LIST_BASE + k)) << k;
  auto radiusOf = [](int list) {
    std::vector<Prim> tri = only(replayList(list), GL_POLYGON_TOKEN);
    double hi = 0;
    for (const Prim& p : tri)
      for (const dsfeedback::Vertex& v : p.v) hi = std::max(hi, std::hypot(v.x, v.y));
    return hi;
  };
  EXPECT_NEAR(radiusOf(STICK_LIST_BASE), std::floor(100 * settingReal("GRAPHICS.stickRadius", 0)) / 100, 1e-3);
  setSettingReal("GRAPHICS.stickRadius", 0.3);
  compileLists(DS_WIRE, 0);
  EXPECT_NEAR(radiusOf(STICK_LIST_BASE), 0.3, 1e-3);
  EXPECT_NEAR(radiusOf(STICK_LIST_BASE + STICK_DOUBLE),
              std::floor(100 * 2 * 0.3 * settingReal("GRAPHICS.ballStickRatio", 0) / 5.4) / 100, 1e-3);
  // A new quality changes the facets of every list.
  const size_t before = only(replayList(STICK_LIST_BASE + STICK_TRIPLE), GL_POLYGON_TOKEN).size();
  setSettingInteger("GRAPHICS.quality", 8);
  compileLists(DS_WIRE, 0);
  EXPECT_EQ(only(replayList(STICK_LIST_BASE + STICK_TRIPLE), GL_POLYGON_TOKEN).size(), 32u);
  EXPECT_NE(before, 32u);
}

// Which end of a bond its stick is drawn from decides the tessellation:
// the same structure read again, its records elsewhere in memory, gives
// the same triangles (chosen by address, a picture changed from read to
// read).
TEST_F(DsListsTest, SticksOfAStructureReadAgainAreTheSame) {
  const char* src = std::getenv("VKB_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  std::ifstream in(std::string(src) + "/tests/data/pdb/1ubi.pdb");
  ASSERT_TRUE(in) << "tests/data/pdb/1ubi.pdb";
  std::stringstream text;
  text << in.rdbuf();
  // The window takes its size at a swap; until then feedback's window
  // coordinates may follow the old one.
  for (int i = 0; i < 2; ++i) vkSwapBuffer(), glfixture::pump(50);
  // The feedback's view holds 10 A about the origin: the structure is
  // drawn centred and shrunk, its bonds as read.
  auto sticks = [&] {
    std::vector<S_AT*> atoms = readPdb(text.str());
    double c[3] = {0, 0, 0};
    for (const S_AT* a : atoms) c[0] += a->x, c[1] += a->y, c[2] += a->z;
    const double n = double(atoms.size());
    for (S_AT* a : atoms) {
      place(a, (a->x - c[0] / n) / 4, (a->y - c[1] / n) / 4, (a->z - c[2] / n) / 4);
      a->dsw[0] = DS_STICK;
      a->stickColor = static_cast<unsigned char>(red);
    }
    summarise();
    compileLists(DS_STICK, 0);
    std::vector<Prim> tri = only(replayList(LIST_STICKS), GL_POLYGON_TOKEN);
    while (sh->firstObject) dtObject(sh->firstObject, 0);
    return tri;
  };
  const std::vector<Prim> first = sticks();
  ASSERT_GT(first.size(), 1000u);
  for (int read = 2; read <= 4; ++read) {
    const std::vector<Prim> again = sticks();
    ASSERT_EQ(again.size(), first.size()) << read;
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); ++i) {
      ASSERT_EQ(again[i].v.size(), first[i].v.size());
      for (size_t k = 0; k < first[i].v.size(); ++k)
        differ += !dsfeedback::near(first[i].v[k], again[i].v[k].x, again[i].v[k].y, again[i].v[k].z, 1e-4);
    }
    EXPECT_EQ(differ, 0u) << "vertices of read " << read;
  }
}

TEST_F(DsListsTest, AromaticLigandRingFromPdbTextCarriesNoPendingCodes) {
  // Benzene as a HET group with CONECT records.
  const double r = 1.39;
  std::string text;
  char line[100];
  for (int i = 0; i < 6; ++i) {
    const double t = i * M_PI / 3;
    std::snprintf(line, sizeof line, "HETATM%5d  C%d  BNZ A 901    %8.3f%8.3f%8.3f  1.00  0.00           C\n", i + 1,
                  i + 1, r * std::cos(t), r * std::sin(t), 0.0);
    text += line;
  }
  for (int i = 0; i < 6; ++i) {
    std::snprintf(line, sizeof line, "CONECT%5d%5d%5d\n", i + 1, (i + 1) % 6 + 1, (i + 5) % 6 + 1);
    text += line;
  }
  text += "END\n";
  std::vector<S_AT*> ring = readPdb(text);
  ASSERT_EQ(ring.size(), 6u);
  int bonds = 0;
  for (S_AT* a : ring)
    for (int i = 0; a->nb && a->nb[i]; ++i, ++bonds) {
      const int code = (a->bondCodes >> (4 * i)) & 15;
      EXPECT_TRUE(code < 5 || code > 7) << a->name << " code " << code;
    }
  EXPECT_GE(bonds, 12);
  // As sticks in "chemistry" every bond is drawn, each as one stick.
  setPreference("GRAPHICS.xstickStyle", 1);
  for (S_AT* a : ring) a->dsw[0] = DS_STICK, a->stickColor = static_cast<unsigned char>(red);
  summarise();
  compileLists(DS_STICK, 0);
  const int F = stickFacets(static_cast<int>(settingInteger("GRAPHICS.quality", 5)));
  const size_t tri = dsfeedback::solidTriangles(replayList(LIST_STICKS));
  EXPECT_EQ(tri, size_t(bonds / 2 * 2 * F));
}

TEST_F(DsListsTest, RibbonRunsHoldAtMost2558Residues) {
  // 2560 residues of one "ca" each, 3.8 Angstrom apart: no gaps.
  std::string text;
  char line[100];
  for (int i = 0; i < 2560; ++i) {
    std::snprintf(line, sizeof line, "ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", i + 1, i + 1,
                  3.8 * i, 0.0, 0.0);
    text += line;
  }
  std::vector<S_AT*> a = readPdb(text);
  ASSERT_EQ(a.size(), 2560u);
  for (S_AT* x : a) x->re->dsw[0] = DS_RIBBON;
  summarise();
  compileLists(DS_RIBBON, 0);
  EXPECT_TRUE(a[2557]->re->dsw[0] & DS_RIBBON);
  EXPECT_FALSE(a[2558]->re->dsw[0] & DS_RIBBON);
  EXPECT_FALSE(a[2559]->re->dsw[0] & DS_RIBBON);
  EXPECT_TRUE(glIsList(LIST_RIBBONS));
  // A gap ends the run: then nothing is lost.
  for (S_AT* x : a) x->re->dsw[0] = DS_RIBBON;
  a[1000]->x += 100;
  for (size_t i = 1001; i < a.size(); ++i) a[i]->x += 100;
  compileLists(DS_RIBBON, 0);
  EXPECT_TRUE(a[2559]->re->dsw[0] & DS_RIBBON);
}

}  // namespace dslists_gui_test
