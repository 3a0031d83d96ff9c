// Tests of bond typing from 3D coordinates: nitrile, alkyne, carbonyl,
// amide, carboxylate, nitro and sulfonyl groups, a flat aromatic ring and a chair, a
// pyridone whose ring stays non-aromatic, a structure without depth left
// alone, the flat-ring test itself and the long bonds of three-membered
// rings. The coordinates are force-field minimised structures (with their
// hydrogens where the test needs them) written out to four decimals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "chem/model/bondorders3d.h"
#include "tests/chem/model/chemfixture.h"

namespace bondorders3d_test {

struct Atom3D {
  int element;
  float x, y, z;
};

struct Fixture3D {
  const char* name;
  std::vector<Atom3D> atoms;
  std::vector<std::array<int, 2>> bonds;
};

// A chemical of single bonds at the given coordinates, perceived (rings).
Chemical from3D(const Fixture3D& f) {
  ChemicalData* d = new ChemicalData();
  for (const Atom3D& a : f.atoms) {
    S_KIV_AT r;
    r.common.element = int16_t(a.element);
    r.x = a.x;
    r.y = a.y;
    r.z = a.z;
    d->addAtom(r);
  }
  for (const auto& b : f.bonds) d->addBond(S_BO(b[0], b[1], BT_SINGLE));
  d->setDim(3, false);
  d->processChemical_new(true);
  return Chemical(d);
}

const Fixture3D kBenzonitrile = {
    "benzonitrile",
    {{7, 3.6428f, 0.3521f, 0.1179f}, {6, 2.4880f, 0.2405f, 0.0805f}, {6, 1.0618f, 0.1026f, 0.0344f},
     {6, 0.2412f, 1.2104f, 0.2736f}, {6, -1.1477f, 1.0746f, 0.2283f},
     {6, -1.7184f, -0.1661f, -0.0556f}, {6, -0.9039f, -1.2729f, -0.2947f},
     {6, 0.4853f, -1.1402f, -0.2501f}},
    {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 2}}};

const Fixture3D kEthyne = {
    "ethyne",
    {{6, 0.5588f, 0.2702f, 0.2188f}, {6, -0.5588f, 0.2618f, -0.2188f},
     {1, 1.5512f, 0.2777f, 0.6074f}, {1, -1.5512f, 0.2543f, -0.6074f}},
    {{0, 1}, {0, 2}, {1, 3}}};

const Fixture3D kAcetone = {
    "acetone",
    {{6, -1.2673f, -0.0836f, -0.2377f}, {6, -0.0373f, 0.0597f, 0.6172f},
     {6, 1.2875f, 0.0513f, -0.0963f}, {8, -0.1111f, 0.1779f, 1.8393f},
     {1, -1.3180f, 0.7450f, -0.9483f}, {1, -1.2338f, -1.0368f, -0.7709f},
     {1, -2.1598f, -0.0629f, 0.3938f}, {1, 2.0980f, 0.1618f, 0.6294f},
     {1, 1.4130f, -0.8971f, -0.6245f}, {1, 1.3288f, 0.8847f, -0.8019f}},
    {{0, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}, {0, 6}, {2, 7}, {2, 8}, {2, 9}}};

const Fixture3D kDimethylacetamide = {
    "N,N-dimethylacetamide",
    {{6, 1.9648f, -0.4300f, -0.1455f}, {6, 0.8812f, 0.6128f, -0.2577f},
     {8, 1.1561f, 1.7430f, -0.6620f}, {7, -0.4033f, 0.2364f, 0.1166f},
     {6, -0.8002f, -1.1334f, 0.4034f}, {6, -1.4854f, 1.1856f, -0.0870f}},
    {{0, 1}, {1, 2}, {1, 3}, {3, 4}, {3, 5}}};

const Fixture3D kAcetate = {
    "acetate",
    {{6, -0.6385f, -0.0534f, -0.0004f}, {6, 0.8755f, 0.0668f, -0.0004f},
     {8, 1.5025f, -1.0174f, -0.1573f}, {8, 1.3135f, 1.2409f, 0.1573f}},
    {{0, 1}, {1, 2}, {1, 3}}};

const Fixture3D kBenzene = {
    "benzene",
    {{6, 1.0721f, 0.8919f, -0.0260f}, {6, 1.3087f, -0.4825f, -0.0045f},
     {6, 0.2366f, -1.3744f, 0.0215f}, {6, -1.0721f, -0.8919f, 0.0260f},
     {6, -1.3087f, 0.4825f, 0.0045f}, {6, -0.2366f, 1.3744f, -0.0215f},
     {1, 1.9073f, 1.5868f, -0.0462f}, {1, 2.3283f, -0.8584f, -0.0080f},
     {1, 0.4210f, -2.4453f, 0.0383f}, {1, -1.9073f, -1.5868f, 0.0462f},
     {1, -2.3283f, 0.8584f, 0.0080f}, {1, -0.4210f, 2.4453f, -0.0383f}},
    {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 11}}};

const Fixture3D kCyclohexane = {
    "cyclohexane (chair)",
    {{6, -0.7267f, 1.1014f, -0.6600f}, {6, 0.6856f, 1.3012f, -0.1167f},
     {6, 1.4720f, -0.0068f, -0.0990f}, {6, 0.7267f, -1.1014f, 0.6600f},
     {6, -0.6856f, -1.3012f, 0.1167f}, {6, -1.4720f, 0.0068f, 0.0990f},
     {1, -0.6739f, 0.8362f, -1.7231f}, {1, -1.2844f, 2.0423f, -0.5927f},
     {1, 1.2145f, 2.0414f, -0.7275f}, {1, 0.6304f, 1.7069f, 0.9010f},
     {1, 1.6534f, -0.3368f, -1.1294f}, {1, 2.4529f, 0.1586f, 0.3607f},
     {1, 1.2844f, -2.0423f, 0.5927f}, {1, 0.6739f, -0.8362f, 1.7231f},
     {1, -1.2145f, -2.0414f, 0.7275f}, {1, -0.6304f, -1.7069f, -0.9010f},
     {1, -1.6534f, 0.3368f, 1.1294f}, {1, -2.4529f, -0.1586f, -0.3607f}},
    {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {0, 7}, {1, 8}, {1, 9}, {2, 10},
     {2, 11}, {3, 12}, {3, 13}, {4, 14}, {4, 15}, {5, 16}, {5, 17}}};

// 2-Pyridone with its N-H: a flat ring with a neutral three-connected
// nitrogen.
const Fixture3D kPyridone = {
    "2-pyridone",
    {{8, 2.5901f, 0.5026f, 0.0147f}, {6, 1.3894f, 0.2591f, 0.0080f},
     {6, 0.3800f, 1.3503f, -0.0156f}, {6, -0.9259f, 1.0448f, -0.0222f},
     {6, -1.3613f, -0.3328f, -0.0068f}, {6, -0.4537f, -1.3169f, 0.0145f},
     {7, 0.8857f, -1.0207f, 0.0216f}, {1, 0.7531f, 2.3652f, -0.0265f},
     {1, -1.6808f, 1.8236f, -0.0394f}, {1, -2.4252f, -0.5449f, -0.0127f},
     {1, -0.7254f, -2.3671f, 0.0268f}, {1, 1.5739f, -1.7630f, 0.0376f}},
    {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {2, 7}, {3, 8}, {4, 9}, {5, 10}, {6, 11}}};

const Fixture3D kPyridine = {
    "pyridine",
    {{6, -0.3775f, 1.1210f, 0.0486f}, {6, -1.2912f, 0.0730f, 0.0081f},
     {6, -0.8013f, -1.2221f, -0.0483f}, {7, 0.5144f, -1.5276f, -0.0662f},
     {6, 1.3776f, -0.4893f, -0.0260f}, {6, 0.9843f, 0.8383f, 0.0314f},
     {1, -0.7238f, 2.1495f, 0.0932f}, {1, -2.3589f, 0.2599f, 0.0201f},
     {1, -1.4743f, -2.0739f, -0.0815f}, {1, 2.4291f, -0.7612f, -0.0415f},
     {1, 1.7217f, 1.6323f, 0.0619f}},
    {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {1, 7}, {2, 8}, {4, 9}, {5, 10}}};

// Groups without carbon double bonds, typed by the rules alone.
const Fixture3D kNitromethane = {
    "nitromethane",
    {{6, -0.6507f, -0.0620f, -0.0056f}, {7, 0.8302f, 0.0779f, -0.0004f},
     {8, 1.4912f, -0.9509f, 0.1841f}, {8, 1.2877f, 1.2156f, -0.1611f}},
    {{0, 1}, {1, 2}, {1, 3}}};

const Fixture3D kMethanesulfonamide = {
    "methanesulfonamide",
    {{6, 1.3014f, -0.0387f, 0.3044f}, {16, -0.2968f, -0.5280f, -0.3058f},
     {8, -0.8196f, -1.5961f, 0.5123f}, {8, -0.2617f, -0.6015f, -1.7468f},
     {7, -1.2276f, 0.8174f, 0.0567f}},
    {{0, 1}, {1, 2}, {1, 3}, {1, 4}}};

// Expected type of each fixture bond, in fixture order; kKekule marks a
// bond of a ring that must come out in alternating single and double
// bonds, flagged aromatic.
const int kKekule = -1;

struct Expectation {
  const Fixture3D* f;
  std::vector<int> types;
  std::vector<std::array<int, 2>> hyb;  // (atom, hybridisation)
};

TEST(BondOrders3D, TypesFromGeometryAndGroupRules) {
  const int K = kKekule;
  const Expectation cases[] = {
      // The nitrile carbon is linear, its ring neighbour is not terminal:
      // the triple bond goes to the terminal nitrogen.
      {&kBenzonitrile, {3, 1, K, K, K, K, K, K}, {{0, 1}, {1, 1}}},
      // Both carbons are linear; the second is skipped once it is sp.
      {&kEthyne, {3, 1, 1}, {{0, 1}, {1, 1}}},
      {&kAcetone, {1, 1, 2, 1, 1, 1, 1, 1, 1}, {{1, 2}}},
      // The amide rule: N-C single, C=O double.
      {&kDimethylacetamide, {1, 2, 1, 1, 1}, {}},
      {&kBenzene, {K, K, K, K, K, K, 1, 1, 1, 1, 1, 1}, {}},
      {&kCyclohexane, std::vector<int>(18, 1), {}},
      // The ring keeps its C=O and N-H: no aromatic ring, the ring double
      // bonds come from the planar carbons.
      {&kPyridone, {2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1}, {}},
      {&kNitromethane, {1, 2, 2}, {}},
      {&kMethanesulfonamide, {1, 2, 2, 1}, {}},
  };
  for (const Expectation& e : cases) {
    Chemical c = from3D(*e.f);
    ASSERT_EQ(1, c->setBondTypeAuto()) << e.f->name;
    ASSERT_EQ(int(e.types.size()), c->nBonds()) << e.f->name;
    std::vector<int> doubles(size_t(c->nAtoms()), 0);
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& b = c->bond(k);
      if (e.types[size_t(k)] == kKekule) {
        EXPECT_TRUE(b.type == BT_SINGLE || b.type == BT_DOUBLE) << e.f->name << " bond " << k;
        EXPECT_NE(0u, b.flags & BO_AROMATIC) << e.f->name << " bond " << k;
        if (b.type == BT_DOUBLE) {
          ++doubles[b.atomA];
          ++doubles[b.atomB];
        }
      } else {
        EXPECT_EQ(e.types[size_t(k)], b.type) << e.f->name << " bond " << k;
      }
    }
    for (int k = 0; k < c->nBonds(); ++k)
      if (e.types[size_t(k)] == kKekule) {
        EXPECT_EQ(1, doubles[c->bond(k).atomA]) << e.f->name << " atom " << c->bond(k).atomA;
      }
    for (const auto& h : e.hyb) EXPECT_EQ(h[1], c->atom(h[0]).hyb) << e.f->name << " atom " << h[0];
  }
  // The carboxyl rule types a carboxylate as one C=O and one C-O.
  Chemical acetate = from3D(kAcetate);
  ASSERT_EQ(1, acetate->setBondTypeAuto());
  EXPECT_EQ(BT_SINGLE, acetate->bond(0).type);
  EXPECT_EQ(3, acetate->bond(1).type + acetate->bond(2).type);
  EXPECT_NE(acetate->bond(1).type, acetate->bond(2).type);
}

TEST(BondOrders3D, WithoutDepthNothingChanges) {
  Fixture3D flat = kBenzene;
  for (Atom3D& a : flat.atoms) a.z = 0;
  Chemical c = from3D(flat);
  c->bond(6).type = BT_DOUBLE;  // a wrong type that stays
  EXPECT_EQ(0, c->setBondTypeAuto());
  for (int k = 0; k < c->nBonds(); ++k) EXPECT_EQ(k == 6 ? 2 : 1, c->bond(k).type) << k;
  ChemicalData empty;
  EXPECT_EQ(0, empty.setBondTypeAuto());
}

TEST(BondOrders3D, FlatRingTest) {
  struct Case {
    const Fixture3D* f;
    bool aromatic;
  } cases[] = {
      {&kBenzene, true},
      {&kPyridine, true},
      // A neutral nitrogen with three neighbours in a six-membered ring.
      {&kPyridone, false},
      // Four neighbours per atom and a puckered ring.
      {&kCyclohexane, false},
  };
  for (const Case& k : cases) {
    Chemical c = from3D(*k.f);
    int six = -1;
    for (int r = 0; r < c->rings.size(); ++r)
      if (c->rings[r].size() == 6) six = r;
    ASSERT_GE(six, 0) << k.f->name;
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~(AT_BT_FLAT_RING | AT_BT_PLANAR);
    EXPECT_EQ(k.aromatic, c->ringMaybeAromatic(c->rings[six])) << k.f->name;
    // Flat rings mark their atoms; the chair marks none.
    int flat = 0;
    for (int p = 0; p < c->rings[six].size(); ++p)
      flat += (c->atom(c->rings[six][p]).flags & AT_BT_FLAT_RING) != 0;
    EXPECT_EQ(k.f == &kCyclohexane ? 0 : 6, flat) << k.f->name;
  }
}

TEST(BondOrders3D, LongBondsOfThreeMemberedRings) {
  // Atom 0 at the origin, atom 1 at 1.5 on x, atom 2 at d02 from atom 0
  // and 1.5 from atom 1.
  struct Case {
    double d02;
    bool reported;
  } cases[] = {{2.3, true}, {1.9, false}, {1.5, false}, {1.99, false}, {2.05, true}};
  for (const Case& k : cases) {
    double x = k.d02 * k.d02 / 3.0;
    double y = std::sqrt(k.d02 * k.d02 - x * x);
    Fixture3D f = {"triangle",
                   {{6, 0, 0, 0}, {6, 1.5f, 0, 0}, {6, float(x), float(y), 0}},
                   {{0, 1}, {1, 2}, {2, 0}}};
    Chemical c = from3D(f);
    ASSERT_EQ(1, c->rings.size());
    GVector<S_BO*> found = c->findAmbiguousBonds();
    ASSERT_EQ(k.reported ? 1 : 0, found.size()) << k.d02;
    if (k.reported) {
      EXPECT_EQ(c->findBondByAtoms(&c->atom(0), &c->atom(2)), found[0]) << k.d02;
    }
  }
  // Rings of other sizes are not looked at.
  EXPECT_TRUE(from3D(kBenzene)->findAmbiguousBonds().isEmpty());
}

}  // namespace bondorders3d_test
