// Tests of the geometry of depictions: transforms that carry the sketch
// texts, the bounding box with attachment marks and texts, bond-length
// scaling, the best-fitting orientation, mirroring, the directions at an
// atom, the rings under a point and the small queries.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace geometry_test {

const double kRoot3 = std::sqrt(3.0);

// Carbons at the given (x, y) with single bonds, connectivity perceived.
Chemical drawn(const std::vector<std::array<float, 2>>& xy,
               const std::vector<std::array<int, 2>>& bonds) {
  std::vector<std::array<int, 3>> typed;
  for (const auto& b : bonds) typed.push_back({b[0], b[1], BT_SINGLE});
  Chemical c = chemFrom(std::vector<int>(xy.size(), EL_C), typed);
  for (size_t i = 0; i < xy.size(); ++i) {
    c->atom(int(i)).x = xy[i][0];
    c->atom(int(i)).y = xy[i][1];
  }
  return c;
}

// A horizontal chain of n carbons 1.4 apart starting at the origin.
Chemical chain(int n) {
  std::vector<std::array<float, 2>> xy;
  std::vector<std::array<int, 2>> bonds;
  for (int i = 0; i < n; ++i) {
    xy.push_back({1.4f * i, 0});
    if (i) bonds.push_back({i - 1, i});
  }
  return drawn(xy, bonds);
}

// Benzene as a regular hexagon of radius 1.4 about the origin (atom i at
// 60 i degrees), ring bonds marked and its ring recorded, plus the extra
// atoms bonded to the ring atoms given.
Chemical benzene(const std::vector<std::array<float, 3>>& extra = {}) {
  std::vector<std::array<float, 2>> xy;
  std::vector<std::array<int, 2>> bonds;
  for (int i = 0; i < 6; ++i) {
    double a = M_PI / 3 * i;
    xy.push_back({float(1.4 * std::cos(a)), float(1.4 * std::sin(a))});
    bonds.push_back({i, (i + 1) % 6});
  }
  for (size_t k = 0; k < extra.size(); ++k) {
    xy.push_back({extra[k][1], extra[k][2]});
    bonds.push_back({int(extra[k][0]), int(6 + k)});
  }
  Chemical c = drawn(xy, bonds);
  for (int i = 0; i < 6; ++i) c->bond(i).inRing = 1;
  c->calcConnectivity(0);
  GVector<uint16_t> ring;
  for (int i = 0; i < 6; ++i) ring.append(uint16_t(i));
  c->rings.append(ring);
  return c;
}

S_TEXT_ENTRY textAt(float x, float y, const char* text) {
  S_TEXT_ENTRY e;
  e.x = x;
  e.y = y;
  e.text = text;
  return e;
}

struct Box {
  float minX, maxX, minY, maxY;
};

void expectBox(const ChemicalData* d, const Box& b, const char* what) {
  EXPECT_NEAR(b.minX, d->minX, 1e-5) << what;
  EXPECT_NEAR(b.maxX, d->maxX, 1e-5) << what;
  EXPECT_NEAR(b.minY, d->minY, 1e-5) << what;
  EXPECT_NEAR(b.maxY, d->maxY, 1e-5) << what;
}

TEST(Geometry, BoundsOfTexts) {
  struct Case {
    const char* text;
    float x, y;
    Box box;
  };
  const Case cases[] = {
      {"_ARROW_", 0, 0, {0, 2.1f, 0, 1.4f / 6}},
      {"_PLUS_", 1, -1, {1, 1.7f, -1, -0.3f}},
      {"label<!--width=3--><!--height=0.5-->", 1, 2, {1, 4, 2, 2.5f}},
      {"label", 1, 2, {1, 1, 2, 2}},
      {"label<!--width=x-->", 1, 2, {1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    Chemical chem(textAt(c.x, c.y, c.text));
    chem->calcBoundaries(false);
    expectBox(chem.data(), c.box, c.text);
  }
}

TEST(Geometry, BoundsOfAtomsTextsAndMarks) {
  ChemicalData empty;
  empty.calcBoundaries(false);
  expectBox(&empty, {0, 0, 0, 0}, "empty");
  EXPECT_EQ(0, empty.minZ);
  EXPECT_EQ(0, empty.maxZ);

  Chemical c = chain(2);
  c->atom(0).z = -2;
  c->atom(1).z = 3;
  c->addText(textAt(-1, 0.5f, "_PLUS_"));
  c->calcBoundaries(false);
  expectBox(c.data(), {-1, 1.4f, 0, 1.2f}, "atoms and text");
  EXPECT_FLOAT_EQ(-2, c->minZ);
  EXPECT_FLOAT_EQ(3, c->maxZ);

  // The mark of an attachment point one bond length away, turned 60 degrees.
  c->atom(1).flags |= AT_APO;
  c->calcBoundaries(false);
  expectBox(c.data(), {-1, 2.1f, 0, float(0.7 * kRoot3)}, "mark");

  // The second set: x2, y2 and no z; the mark still from x, y.
  c->atom(1).flags &= ~AT_APO;
  c->atom(0).x2 = 5;
  c->atom(0).y2 = 6;
  c->atom(1).x2 = 7;
  c->atom(1).y2 = 9;
  c->calcBoundaries(true);
  expectBox(c.data(), {-1, 7, 0.5f, 9}, "second set");
  EXPECT_EQ(0, c->minZ);
  EXPECT_EQ(0, c->maxZ);
}

TEST(Geometry, PlanarAttachmentMark) {
  struct Case {
    const char* what;
    std::vector<std::array<float, 2>> neighbours;  // the atom is at (1.4, 0)
    double length;
    float x, y;
  };
  const float s = 1.4f;
  const Case cases[] = {
      {"alone", {}, 0.5, 1.9f, 0},
      {"one, long mark turns", {{0, 0}}, 1.4, 2.1f, float(0.7 * kRoot3)},
      {"one, short mark straight", {{0, 0}}, 1.0, 2.4f, 0},
      {"two", {{0, 0}, {s, s}}, 1.0, float(1.4 + std::sqrt(0.5)), float(-std::sqrt(0.5))},
      {"three on one side", {{0, 0}, {s, s}, {2 * s, 0}}, 1.0, 1.4f, -1},
      // Balanced: the bisector of the first two neighbours in the list,
      // which runs in the reverse order of the bonds.
      {"three balanced", {{0, 0}, {2.1f, float(0.7 * kRoot3)}, {2.1f, float(-0.7 * kRoot3)}},
       1.0, 2.4f, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::array<float, 2>> xy = {{1.4f, 0}};
    std::vector<std::array<int, 2>> bonds;
    for (size_t k = 0; k < c.neighbours.size(); ++k) {
      xy.push_back(c.neighbours[k]);
      bonds.push_back({0, int(k + 1)});
    }
    Chemical chem = drawn(xy, bonds);
    double x = 0, y = 0;
    chem->atom(0).apo_pos(c.length, x, y);
    EXPECT_NEAR(c.x, x, 1e-5) << c.what;
    EXPECT_NEAR(c.y, y, 1e-5) << c.what;
  }
}

TEST(Geometry, SpatialAttachmentMark) {
  // Fewer than three neighbours: the planar mark with z 0.
  Chemical two = chain(2);
  two->atom(0).z = two->atom(1).z = 5;
  WPoint p = two->apo_pos(&two->atom(1), 1.0);
  EXPECT_NEAR(2.4, p.x, 1e-5);
  EXPECT_EQ(0, p.z);
  // Three neighbours on one side: away from them, at the length asked.
  Chemical t = drawn({{0, 0}, {1.4f, 0}, {0, 1.4f}, {-1.4f, 0}}, {{0, 1}, {0, 2}, {0, 3}});
  t->atom(0).z = 1;
  t->atom(1).z = t->atom(2).z = t->atom(3).z = 1;
  p = t->apo_pos(&t->atom(0), 2.0);
  EXPECT_NEAR(0, p.x, 1e-5);
  EXPECT_NEAR(-2, p.y, 1e-5);
  EXPECT_NEAR(1, p.z, 1e-5);
}

TEST(Geometry, FindDirForPointsOutOfTheRing) {
  Chemical c = benzene({{0, 2.8f, 0}});
  WPoint d = c->findDirFor(&c->atom(0));
  // Between the substituent (+x) and one ring bond: 60 degrees from each.
  EXPECT_NEAR(0.7, d.x, 1e-4);
  EXPECT_NEAR(0.7 * kRoot3, std::fabs(d.y), 1e-4);
}

TEST(Geometry, FindDirForAwayFromCrowdedSide) {
  Chemical t = drawn({{0, 0}, {1.4f, 0}, {0, 1.4f}, {-1.4f, 0}}, {{0, 1}, {0, 2}, {0, 3}});
  WPoint d = t->findDirFor(&t->atom(0));
  EXPECT_NEAR(0, d.x, 1e-5);
  EXPECT_NEAR(-1.4, d.y, 1e-5);
}

TEST(Geometry, FindDirForAvoidsTheGapABranchBendsInto) {
  // Balanced bonds at 0, 120 and 240 degrees; the branch at 120 degrees
  // bends back over the gap towards 0 degrees, so the new bond goes
  // between the bonds at 120 and 240 degrees instead.
  const float h = float(0.7 * kRoot3);
  Chemical c = drawn({{0, 0}, {1.4f, 0}, {-0.7f, h}, {-0.7f, -h}, {1.4f, 2.4f}},
                     {{0, 1}, {0, 2}, {0, 3}, {2, 4}});
  WPoint d = c->findDirFor(&c->atom(0));
  EXPECT_NEAR(-1.4, d.x, 1e-4);
  EXPECT_NEAR(0, d.y, 1e-4);
  // The atom itself does not keep the mark of the branch walks.
  EXPECT_EQ(0u, c->atom(0).flags & AT_VISITED);
}

TEST(Geometry, BranchWalkMarksWhatItReaches) {
  // 0 - 1 - 2 - 3, and 4 hanging on 2.
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_C, EL_C}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
  struct Case {
    const char* what;
    int start;
    unsigned allow;
    uint32_t preset[5];
    int marked;
    bool expected[5];
  };
  const Case cases[] = {
      {"everything", 0, 0, {0, 0, 0, 0, 0}, 5, {1, 1, 1, 1, 1}},
      {"stops at a marked atom", 3, 0, {0, 0x100, 0, 0, 0}, 3, {0, 1, 1, 1, 1}},
      {"only through allowed atoms", 0, AT_MARKED, {0, AT_MARKED, 0, 0, 0}, 2, {1, 1, 0, 0, 0}},
      {"equal masks", 0, 0x100, {0, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    for (int i = 0; i < 5; ++i) c->atom(i).flags = k.preset[i];
    EXPECT_EQ(k.marked, c->selectFromAtom(&c->atom(k.start), k.allow, 0x100)) << k.what;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(k.expected[i], (c->atom(i).flags & 0x100) != 0) << k.what << " " << i;
  }
  // An attachment mark lets the walk pass an atom without the allowed bit.
  for (int i = 0; i < 5; ++i) c->atom(i).flags = 0;
  c->atom(1).apoMark = 1;
  EXPECT_EQ(2, c->selectFromAtom(&c->atom(0), AT_MARKED, 0x100));
}

TEST(Geometry, SetBondLengthScalesOnlyBeyondTheTolerance) {
  struct Case {
    double length;
    double factor;
  };
  const Case cases[] = {{1.5, 1}, {1.4, 1}, {1.2, 1}, {2.0, 2.0 / 1.4}, {1.0, 1.0 / 1.4}};
  for (const Case& c : cases) {
    Chemical chem = chain(2);
    chem->addText(textAt(1, 1, "t"));
    double f = chem->setBondLength(c.length);
    EXPECT_NEAR(c.factor, f, 1e-6) << c.length;
    EXPECT_NEAR(1.4 * c.factor, chem->atom(1).x, 1e-5) << c.length;
    EXPECT_NEAR(c.factor, (*chem->texts)[0].x, 1e-5) << c.length;
    EXPECT_NEAR(1.4 * c.factor, chem->bondLength(false), 1e-5) << c.length;
  }
  Chemical single = drawn({{3, 4}}, {});
  EXPECT_EQ(1.0, single->setBondLength(3));
  EXPECT_FLOAT_EQ(3, single->atom(0).x);
  // Atoms on top of each other: no factor, and the coordinates stay.
  Chemical stacked = drawn({{3, 4}, {3, 4}}, {{0, 1}});
  EXPECT_EQ(1.0, stacked->setBondLength(1.4));
  EXPECT_FLOAT_EQ(3, stacked->atom(1).x);
  EXPECT_FLOAT_EQ(4, stacked->atom(1).y);
}

TEST(Geometry, BondLengthSkipsHydrogens) {
  Chemical c = chemFrom({EL_C, EL_C, EL_H, EL_C}, {{0, 1, 1}, {0, 2, 1}, {1, 3, 1}});
  const float xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 9, 0}, {1, 3, 4}};
  for (int i = 0; i < 4; ++i) {
    c->atom(i).x = xyz[i][0];
    c->atom(i).y = xyz[i][1];
    c->atom(i).z = xyz[i][2];
    c->atom(i).x2 = 2 * xyz[i][0];
    c->atom(i).y2 = 2 * xyz[i][1];
  }
  EXPECT_NEAR(3.0, c->bondLength(false), 1e-6);  // (1 + 5) / 2
  EXPECT_NEAR(4.0, c->bondLength(true), 1e-6);   // (2 + 6) / 2, z left out
  Chemical ch = chemFrom({EL_C, EL_H}, {{0, 1, 1}});
  EXPECT_NEAR(1.4, ch->bondLength(false), 1e-6);
  ChemicalData none;
  EXPECT_NEAR(1.4, none.bondLength(false), 1e-6);
}

float extentX(const ChemicalData* d) { return d->maxX - d->minX; }
float extentY(const ChemicalData* d) { return d->maxY - d->minY; }

TEST(Geometry, RotateToBestFitTurnsAChainToTheBox) {
  struct Case {
    const char* what;
    float slope;  // the chain runs along (1, slope), scaled to 1.4 a bond
    double width, height;
    bool upright;
  };
  const Case cases[] = {
      {"tall box", 0, 2, 10, true},
      {"wide box", 0, 10, 2, false},
      {"diagonal, wide box", 1, 10, 2, false},
      {"diagonal, tall box", -1, 2, 10, true},
      {"steep, wide box", 3, 10, 2, false},
  };
  for (const Case& c : cases) {
    std::vector<std::array<float, 2>> xy;
    std::vector<std::array<int, 2>> bonds;
    float step = 1.4f / std::sqrt(1 + c.slope * c.slope);
    for (int i = 0; i < 5; ++i) {
      xy.push_back({1 + step * i, 2 + step * c.slope * i});
      if (i) bonds.push_back({i - 1, i});
    }
    Chemical chem = drawn(xy, bonds);
    chem->rotateToBestFit(c.width, c.height);
    float along = c.upright ? extentY(chem.data()) : extentX(chem.data());
    float across = c.upright ? extentX(chem.data()) : extentY(chem.data());
    EXPECT_NEAR(5.6, along, 1e-3) << c.what;
    EXPECT_NEAR(0, across, 1e-3) << c.what;
    // Turned about the mean atom position.
    EXPECT_NEAR(1 + 2 * step, chem->atom(2).x, 1e-3) << c.what;
    EXPECT_NEAR(2 + 2 * step * c.slope, chem->atom(2).y, 1e-3) << c.what;
  }
}

TEST(Geometry, RotateToBestFitFollowsTheSecondSet) {
  Chemical c = chain(5);
  for (int i = 0; i < 5; ++i) {
    c->atom(i).x2 = c->atom(i).x;
    c->atom(i).y2 = 0;
    c->atom(i).x = 0;
  }
  c->flags |= CH_USE_XY2;
  c->rotateToBestFit(2, 10);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(2.8, c->atom(i).x2, 1e-3);
    EXPECT_EQ(0, c->atom(i).x);
    EXPECT_EQ(0, c->atom(i).y);
  }
  EXPECT_NEAR(5.6, c->maxY - c->minY, 1e-3);

  Chemical lone = drawn({{1, 2}}, {});
  lone->rotateToBestFit(2, 10);
  EXPECT_EQ(1, lone->atom(0).x);
  EXPECT_EQ(2, lone->atom(0).y);
}

TEST(Geometry, FlipMirrorsAndCentres) {
  Chemical c = drawn({{0, 2}, {1, 4}}, {{0, 1}});
  c->bond(0).stereo = BS_WEDGE;
  c->addText(textAt(0, 3.5f, "t"));
  c->calcBoundaries(false);
  c->flipY(false);
  EXPECT_FLOAT_EQ(1, c->atom(0).y);
  EXPECT_FLOAT_EQ(-1, c->atom(1).y);
  EXPECT_FLOAT_EQ(1, c->atom(1).x);
  EXPECT_FLOAT_EQ(-0.5f, (*c->texts)[0].y);
  EXPECT_FLOAT_EQ(-1, c->minY);
  EXPECT_FLOAT_EQ(1, c->maxY);
  EXPECT_EQ(BS_WEDGE, c->bond(0).stereo);
  c->flipY(true);
  EXPECT_FLOAT_EQ(-1, c->atom(0).y);
  EXPECT_EQ(BS_HASH, c->bond(0).stereo);

  c->flipX(false);
  EXPECT_FLOAT_EQ(0.5f, c->atom(0).x);
  EXPECT_FLOAT_EQ(-0.5f, c->atom(1).x);
  EXPECT_EQ(BS_HASH, c->bond(0).stereo);
  c->flipX(true);
  EXPECT_EQ(BS_WEDGE, c->bond(0).stereo);
}

TEST(Geometry, TranslateMovesAtomsTextsAndBox) {
  Chemical c = drawn({{0, 0}, {1, 2}}, {{0, 1}});
  c->addText(textAt(5, 5, "t"));
  c->calcBoundaries(false);
  c->translate(1, -1, 2, false);
  EXPECT_FLOAT_EQ(2, c->atom(1).x);
  EXPECT_FLOAT_EQ(1, c->atom(1).y);
  EXPECT_FLOAT_EQ(2, c->atom(1).z);
  EXPECT_FLOAT_EQ(6, (*c->texts)[0].x);
  EXPECT_FLOAT_EQ(4, (*c->texts)[0].y);
  expectBox(c.data(), {1, 6, -1, 4}, "moved");
  EXPECT_FLOAT_EQ(2, c->minZ);
  c->translate(3, 4, 0, true);
  EXPECT_FLOAT_EQ(3, c->atom(1).x2);
  EXPECT_FLOAT_EQ(4, c->atom(1).y2);
  EXPECT_FLOAT_EQ(2, c->atom(1).x);
  EXPECT_FLOAT_EQ(9, (*c->texts)[0].x);
}

TEST(Geometry, MatrixTransforms) {
  // x' = y + 1, y' = x + 2, z' = z + 3.
  const double m[12] = {0, 1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  WPoint p = ChemicalData::apply3DMtx(WPoint(1, 2, 3), m);
  EXPECT_FLOAT_EQ(3, p.x);
  EXPECT_FLOAT_EQ(3, p.y);
  EXPECT_FLOAT_EQ(6, p.z);

  Chemical c = drawn({{1, 2}, {4, 0}}, {{0, 1}});
  c->atom(0).z = 3;
  c->atom(0).common.element = EL_N;
  S_KIV_AT moved = ChemicalData::apply3DMtx(c->atom(0), m);
  EXPECT_FLOAT_EQ(3, moved.x);
  EXPECT_FLOAT_EQ(6, moved.z);
  EXPECT_EQ(0, moved.element());

  c->addText(textAt(7, 7, "t"));
  c->apply3DMtx(m, false);
  EXPECT_FLOAT_EQ(3, c->atom(0).x);
  EXPECT_FLOAT_EQ(3, c->atom(0).y);
  EXPECT_FLOAT_EQ(6, c->atom(0).z);
  EXPECT_FLOAT_EQ(1, c->atom(1).x);
  EXPECT_FLOAT_EQ(6, c->atom(1).y);
  EXPECT_FLOAT_EQ(7, (*c->texts)[0].x);  // texts stay
  expectBox(c.data(), {1, 7, 3, 7}, "3D");

  c->atom(0).x2 = 1;
  c->atom(0).y2 = 1;
  c->apply3DMtx(m, true);
  EXPECT_FLOAT_EQ(2, c->atom(0).x2);
  EXPECT_FLOAT_EQ(3, c->atom(0).y2);
  EXPECT_FLOAT_EQ(3, c->atom(0).x);

  // applyMtx: the 2D transform on atoms and texts, then the box.
  c->applyMtx(0, 1, -1, 0, 1, 0, false);  // a quarter turn, then x + 1
  EXPECT_FLOAT_EQ(-2, c->atom(0).x);
  EXPECT_FLOAT_EQ(3, c->atom(0).y);
  EXPECT_FLOAT_EQ(-6, (*c->texts)[0].x);
  EXPECT_FLOAT_EQ(7, (*c->texts)[0].y);
  expectBox(c.data(), {-6, -2, 1, 7}, "2D");
}

TEST(Geometry, ConformationsAsFlatVectorsAndPoints) {
  Chemical c = drawn({{1, 2}, {3, 4}}, {{0, 1}});
  c->atom(1).z = 5;
  GVector<double> v = c->flatConf();
  ASSERT_EQ(6, v.size());
  const double expected[6] = {1, 2, 0, 3, 4, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], v[i]);

  GVector<double> wrong(5, 9.0), right(6, 7.0);
  EXPECT_FALSE(c->setFlatConf(wrong));
  EXPECT_FLOAT_EQ(1, c->atom(0).x);
  EXPECT_EQ(0, c->dim());
  EXPECT_TRUE(c->setFlatConf(right));
  EXPECT_FLOAT_EQ(7, c->atom(1).z);
  EXPECT_EQ(3, c->dim());

  GVector<WPoint> one(1), two(2);
  two.setAt(1, WPoint(8, 9, 10));
  EXPECT_FALSE(c->setConf(one));
  EXPECT_FLOAT_EQ(7, c->atom(1).x);
  c->setDim(2, false);
  EXPECT_TRUE(c->setConf(two));
  EXPECT_FLOAT_EQ(0, c->atom(0).x);
  EXPECT_FLOAT_EQ(9, c->atom(1).y);
  EXPECT_FLOAT_EQ(10, c->atom(1).z);
  EXPECT_EQ(3, c->dim());
}

TEST(Geometry, NeighbourCentreClosestAtomAndClashes) {
  Chemical c = drawn({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {9, 9}}, {{3, 0}, {3, 1}, {3, 2}});
  double x = 5, y = 5;
  EXPECT_TRUE(c->wcenter(&c->atom(3), x, y));
  EXPECT_NEAR(4.0 / 3, x, 1e-6);
  EXPECT_NEAR(2.0 / 3, y, 1e-6);
  EXPECT_FALSE(c->wcenter(&c->atom(4), x, y));
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);

  Chemical d = drawn({{0, 0}, {1, 0}, {1, 0}, {1.5f, 0}}, {});
  struct Case {
    WPoint p;
    double maxDist;
    int atom;  // -1 none
  };
  const Case cases[] = {
      {WPoint(1, 0), 5, 1},       // equal distance: the first
      {WPoint(1.4f, 0), 5, 3},
      {WPoint(2, 0), 0.5, 3},     // at the limit
      {WPoint(5, 0), 1, -1},
      {WPoint(0, 0, 0.5f), 0.4, -1},
  };
  for (const Case& k : cases) {
    S_KIV_AT* a = d->findClosestTo(k.p, k.maxDist);
    EXPECT_EQ(k.atom, a ? d->atomIndex(a) : -1) << k.p.x;
  }

  Chemical e = drawn({{0, 0}, {0.5f, 0}, {1.2f, 0}}, {});
  EXPECT_EQ(2, e->calcAtomClash(1.0));
  EXPECT_EQ(0, e->calcAtomClash(0.5));
  EXPECT_EQ(3, e->calcAtomClash(1.3));
  ChemicalData none;
  EXPECT_EQ(0, none.calcAtomClash(10));
}

TEST(Geometry, RotatableBonds) {
  // C0-C1-C2(=O5)-C3-H4: a methyl end at C0, C3 terminal through its H.
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_C, EL_H, EL_O},
                        {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {2, 5, 2}});
  struct Case {
    int bond;
    bool plain, countTerminal;
  };
  const Case cases[] = {
      {0, false, true},   // to a methyl carbon
      {1, true, true},
      {2, false, true},   // heavy degree 1 once the hydrogen is left out
      {3, false, false},  // to a hydrogen
      {4, false, false},  // double
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.plain, c->isRotb(&c->bond(k.bond), false)) << k.bond;
    EXPECT_EQ(k.countTerminal, c->isRotb(&c->bond(k.bond), true)) << k.bond;
  }
  c->bond(1).inRing = 1;
  EXPECT_FALSE(c->isRotb(&c->bond(1), false));
  EXPECT_FALSE(c->isRotb(&c->bond(1), true));
}

TEST(Geometry, PreferredVectorOfParallelBonds) {
  // Bond 0 upward, bonds 1 and 2 antiparallel along x, bond 3 upward too.
  Chemical c = drawn({{0, 0}, {0, 1}, {0, 2}, {2, 2}, {5, 5}, {3, 5}, {7, 0}, {7, 3}},
                     {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
  WPoint v = c->prefferedVector(false);
  EXPECT_FLOAT_EQ(0, v.x);
  EXPECT_FLOAT_EQ(1, v.y);  // the first of the tied bonds
  // A third bond along x makes that direction win; the higher CIP rank is
  // the head of the vector.
  Chemical d = drawn({{0, 0}, {0, 1}, {0, 2}, {2, 2}, {5, 5}, {3, 5}, {1, 4}, {5, 4}},
                     {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
  v = d->prefferedVector(false);
  EXPECT_FLOAT_EQ(2, v.x);
  EXPECT_FLOAT_EQ(0, v.y);
  d->atom(2).cipRank = 5;
  v = d->prefferedVector(false);
  EXPECT_FLOAT_EQ(-2, v.x);
  // The second set.
  for (int i = 0; i < 8; ++i) d->atom(i).x2 = d->atom(i).y, d->atom(i).y2 = d->atom(i).x;
  v = d->prefferedVector(true);
  EXPECT_FLOAT_EQ(0, v.x);
  EXPECT_FLOAT_EQ(-2, v.y);
}

TEST(Geometry, RingUnderAPoint) {
  Chemical c = benzene();
  // A square ring far away, recorded after the hexagon.
  for (int i = 0; i < 4; ++i) {
    S_KIV_AT a;
    a.common.element = EL_C;
    a.x = 10 + float(i == 1 || i == 2);
    a.y = float(i >= 2);
    c->addAtom(a);
  }
  GVector<uint16_t> square;
  for (int i = 6; i < 10; ++i) square.append(uint16_t(i));
  c->rings.append(square);
  struct Case {
    float x, y;
    int ring;
  };
  const Case cases[] = {
      {0, 0, 0}, {1.3f, 0, 0}, {1.45f, 0, -1}, {0, 1.2f, 0}, {0, 1.25f, -1},
      {10.5f, 0.5f, 1}, {11.5f, 0.5f, -1}, {5, 0, -1},
  };
  for (const Case& k : cases) EXPECT_EQ(k.ring, c->findRingContainingPoint(k.x, k.y)) << k.x << "," << k.y;
  Chemical plain = chain(3);
  EXPECT_EQ(-1, plain->findRingContainingPoint(0, 0));
}

TEST(Geometry, AtomRingMask) {
  Chemical c = benzene({{0, 2.8f, 0}});
  GVector<uint16_t> second;
  for (int i : {0, 1, 6}) second.append(uint16_t(i));
  c->rings.append(second);
  KivBitSet m = c->atomRingMask(&c->atom(0));
  ASSERT_EQ(2, m.size());
  EXPECT_TRUE(m[0]);
  EXPECT_TRUE(m[1]);
  m = c->atomRingMask(&c->atom(3));
  EXPECT_TRUE(m[0]);
  EXPECT_FALSE(m[1]);
  m = c->atomRingMask(&c->atom(6));
  EXPECT_FALSE(m[0]);
  EXPECT_TRUE(m[1]);
  Chemical plain = chain(2);
  EXPECT_TRUE(plain->atomRingMask(&plain->atom(0)).isNull());
}

TEST(Geometry, BestPlaneWithoutARing) {
  // 2 - 0 - 1 - 3: the first other neighbour of a, else of b, else the origin.
  Chemical c = drawn({{0, 0}, {1, 0}, {0, 5}, {1, 7}}, {{0, 2}, {0, 1}, {1, 3}});
  WPoint p = c->findBestPlane(&c->atom(0), &c->atom(1));
  EXPECT_FLOAT_EQ(5, p.y);
  p = c->findBestPlane(&c->atom(2), &c->atom(0));
  EXPECT_FLOAT_EQ(1, p.x);  // atom 2 has none besides atom 0: atom 1 of atom 0
  Chemical two = drawn({{3, 3}, {4, 4}}, {{0, 1}});
  p = two->findBestPlane(&two->atom(0), &two->atom(1));
  EXPECT_EQ(0, p.x);
  EXPECT_EQ(0, p.y);
}

TEST(Geometry, BestPlaneFromTheRingsOfABond) {
  // One ring holds the bond: its centre.
  Chemical c = benzene({{0, 2.8f, 0}});
  WPoint p = c->findBestPlane(&c->atom(0), &c->atom(1));
  EXPECT_NEAR(0, p.x, 1e-5);
  EXPECT_NEAR(0, p.y, 1e-5);
  // The exocyclic bond has no ring: the first other neighbour of a.
  p = c->findBestPlane(&c->atom(6), &c->atom(0));
  EXPECT_NEAR(c->atom(5).x, p.x, 1e-6);

  // Bond 0-1 in a 5-ring (recorded first) and a 6-ring: the 6-ring is
  // chosen, and the point is a's first neighbour in it (atom 5), not its
  // first neighbour in the 5-ring (atom 8).
  std::vector<std::array<float, 2>> xy(9, std::array<float, 2>{0, 0});
  xy[1] = {1.4f, 0};
  xy[5] = {-1, 1};
  xy[8] = {-1, -1};
  Chemical f = drawn(xy, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0},
                          {1, 6}, {6, 7}, {7, 8}, {8, 0}});
  GVector<uint16_t> five, six;
  for (int i : {0, 1, 6, 7, 8}) five.append(uint16_t(i));
  for (int i : {0, 1, 2, 3, 4, 5}) six.append(uint16_t(i));
  f->rings.append(five);
  f->rings.append(six);
  p = f->findBestPlane(&f->atom(0), &f->atom(1));
  EXPECT_FLOAT_EQ(-1, p.x);
  EXPECT_FLOAT_EQ(1, p.y);
  // Recorded the other way round, the 6-ring stays chosen.
  f->rings = GVector<GVector<uint16_t>>();
  f->rings.append(six);
  f->rings.append(five);
  p = f->findBestPlane(&f->atom(0), &f->atom(1));
  EXPECT_FLOAT_EQ(1, p.y);
}

}  // namespace geometry_test
