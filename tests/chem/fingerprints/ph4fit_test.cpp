// Tests of the numeric pieces of 3D pharmacophore matching: least-squares
// fits of point lists (checked against a Kabsch fit done with numpy), the
// score of an assignment, centroid distances and the line and sphere chord.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chem/fingerprints/ph4fit.h"
#include "chem/fingerprints/ph4match3d.h"
#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/lsqfit.h"

namespace ph4fit_test {

struct P {
  // The fit test passes &p.x as a pointer to three consecutive floats, so x, y and z must stay
  // adjacent and in this order.
  float x, y, z;
};

struct FitCase {
  const char* name;
  std::vector<P> a, b;  // reference, moving
  // For one pair, or three and more, this is the mean squared distance left after the fit. For two
  // pairs it is the difference between the two lengths, e.g. 3.8 - 3.0 = 0.8.
  double deviation;     // expected
};

// Mean squared distance between a and the transformed b.
double residual(const std::vector<P>& a, const std::vector<P>& b, const double* m) {
  // Needs a non-empty a and a b at least as long, since the sum is divided by a.size() and b is
  // indexed by a's positions.
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    WPoint q = ChemicalData::apply3DMtx(WPoint(b[i].x, b[i].y, b[i].z), m);
    double dx = q.x - a[i].x, dy = q.y - a[i].y, dz = q.z - a[i].z;
    s += dx * dx + dy * dy + dz * dz;
  }
  return s / a.size();
}

TEST(Ph4Fit, SuperpositionOfPointLists) {
  const double c = std::cos(0.7), s = std::sin(0.7);
  // A turn of 0.7 radians about z plus a shift of (1, -2, 0.5). It is rigid, so the rotated cases
  // expect a deviation of 0.
  auto rot = [&](P p) { return P{float(c * p.x - s * p.y + 1), float(s * p.x + c * p.y - 2), p.z + 0.5f}; };
  std::vector<P> tri = {{0, 0, 0}, {1.5f, 0, 0}, {0.2f, 1.3f, 0.4f}};
  // Points on one line leave the turn about that line undetermined, so the checks rely on the
  // deviation and residual, not on particular matrix elements.
  std::vector<P> line = {{0, 0, 0}, {1, 0, 0}, {2.5f, 0, 0}};
  const std::vector<FitCase> cases = {
      {"one pair", {{1, 2, 3}}, {{4, -1, 0.5f}}, 0},
      {"two pairs 3.0 and 3.8 apart", {{0, 0, 0}, {3, 0, 0}}, {{1, 1, 1}, {1, 4.8f, 1}}, 0.8},
      {"two pairs, one coincident pair side", {{0, 0, 0}, {0, 0, 0}}, {{1, 1, 1}, {2, 1, 1}}, 1},
      {"three pairs moved by one vector", tri, {{1, 1, 1}, {2.5f, 1, 1}, {1.2f, 2.3f, 1.4f}}, 0},
      {"three pairs rotated", tri, {rot(tri[0]), rot(tri[1]), rot(tri[2])}, 0},
      {"three collinear pairs rotated", line, {rot(line[0]), rot(line[1]), rot(line[2])}, 0},
      {"three coincident points", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},
      // Kabsch by numpy: the mirror is fitted by a proper rotation.
      {"mirror image of four", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, 0.25},
      {"five noisy pairs",
       {{0, 0, 0}, {1.5f, 0, 0}, {0, 2, 0}, {0.3f, 0.4f, 1.1f}, {-1, 0.5f, 0.2f}},
       {{0.1f, 0.2f, -0.1f}, {1.4f, 0.1f, 0.2f}, {0.2f, 1.8f, 0.1f}, {0.2f, 0.5f, 1.0f}, {-0.9f, 0.4f, 0.4f}},
       0.052755058100265},
  };
  for (const FitCase& t : cases) {
    SCOPED_TRACE(t.name);
    // The cases are const but the fit takes pointers to non-const floats, hence the copies. The
    // pointers gathered below stay valid because a and b are not resized afterwards.
    std::vector<P> a = t.a, b = t.b;
    std::vector<float*> pa, pb;
    for (size_t i = 0; i < a.size(); ++i) {
      pa.push_back(&a[i].x);
      pb.push_back(&b[i].x);
    }
    // No case expects a negative deviation, so a call that left dev unwritten would fail the
    // comparison.
    double m[16], dev = -1;
    ASSERT_TRUE(kiv_superimpose(pa.data(), pb.data(), int(a.size()), m, &dev));
    EXPECT_NEAR(t.deviation, dev, 1e-5);
    // A proper rotation: determinant +1.
    double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                 m[2] * (m[4] * m[9] - m[5] * m[8]);
    // A reflection would give -1. It would also map the mirror image exactly, with deviation 0
    // instead of 0.25.
    EXPECT_NEAR(1.0, det, 1e-5);
    // Fixes the matrix layout: with the translation in m[12] to m[14], the case moved by one
    // vector would have -1 here.
    EXPECT_EQ(0, m[12]);
    EXPECT_EQ(1, m[15]);
    // Two pairs are left out because their deviation is a length difference: for 3.0 against 3.8
    // the smallest possible mean square is 0.4 * 0.4 = 0.16, not 0.8.
    if (a.size() != 2) {
      EXPECT_NEAR(t.deviation, residual(a, b, m), 1e-4);
    }
  }
}

// A match state with single-atom or two-atom fragments and one candidate
// each, chosen.
struct ScoreCase {
  const char* name;
  std::vector<std::vector<P>> query;  // atoms of each fragment (radius 0.5)
  std::vector<P> points;              // target group positions
  // For each fragment, indices into points, one for each of its atoms.
  std::vector<std::vector<int>> chosen;
  std::vector<P> spheres;             // excluded volumes of radius 1
  unsigned flags;
  bool accepted;
  double score;
};

// The radius is in hundredths: 50 stands for 0.5 and 100 for 1.
Chemical fragment(const std::vector<P>& atoms, int element, int radius) {
  ChemicalData* d = new ChemicalData();
  d->setDim(3, false);
  for (const P& p : atoms) {
    S_KIV_AT a;
    a.common.element = int16_t(element);
    a.x = p.x;
    a.y = p.y;
    a.z = p.z;
    a.tolerance = uint16_t(radius);
    d->addAtom(a);
  }
  d->calcConnectivity(0);
  return Chemical(d);
}

TEST(Ph4Fit, ScoreOfAnAssignment) {
  // The group at x = 5.4 lies 0.4 from the centre of a sphere of radius 1, so 0.6 deep, and 0.6
  // squared is 0.36. The expected score is about 30.2, although the chosen point itself matches
  // exactly.
  const double inside = 100 * (1 - std::exp(-0.36));
  // A length error of 0.8 is still accepted, at about 0.37, while 1.1 is rejected unless the fixed
  // score flag is set. In the last case both atoms are 0.5 off in opposite directions: the
  // centroids coincide, so only a mean over atom distances gives the expected 30.1.
  const std::vector<ScoreCase> cases = {
      {"two points 3.0 apart on 3.8", {{{0, 0, 0}}, {{3, 0, 0}}}, {{0, 0, 0}, {3.8f, 0, 0}},
       {{0}, {1}}, {}, 0, true, 100 * std::exp(-(1.6 - 0.2) / 0.25)},
      {"two points 3.0 apart on 4.1", {{{0, 0, 0}}, {{3, 0, 0}}}, {{0, 0, 0}, {4.1f, 0, 0}},
       {{0}, {1}}, {}, 0, false, 0},
      {"fixed score", {{{0, 0, 0}}, {{3, 0, 0}}}, {{0, 0, 0}, {4.1f, 0, 0}}, {{0}, {1}}, {},
       PH4_FIXED_SCORE, true, 100},
      {"one point 0.6 off", {{{0, 0, 0}}}, {{0.6f, 0, 0}}, {{0}}, {}, 0, false, 0},
      {"one point 0.1 off", {{{0, 0, 0}}}, {{0.1f, 0, 0}}, {{0}}, {}, 0, true, 100},
      {"one point, a group 0.4 from a sphere centre", {{{0, 0, 0}}}, {{0, 0, 0}, {5.4f, 0, 0}},
       {{0}}, {{5, 0, 0}}, 0, true, inside},
      {"a pair with mean distance 0.5", {{{0, 0, 0}, {1, 0, 0}}}, {{0, 0.5f, 0}, {1, -0.5f, 0}},
       {{0, 1}}, {}, 0, true, 100 * std::exp(-(0.5 - 0.2) / 0.25)},
  };
  double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const ScoreCase& t : cases) {
    SCOPED_TRACE(t.name);
    // Built anew for each case, since the lists below are only appended to.
    PH4_MATCH_INFO info;
    info.flags = t.flags;
    for (size_t k = 0; k < t.query.size(); ++k) {
      info.fragments.append(fragment(t.query[k], EL_PH4_ACCEPTOR, 50));
      // fragments, candidates and choice run in parallel, so each pass must append one entry to
      // all three.
      GVector<NumVector<int>> list;
      NumVector<int> c;
      for (int g : t.chosen[k]) c.append(g);
      list.append(c);
      info.candidates.append(list);
      // Each fragment has a single candidate, so the choice is index 0.
      info.choice.append(0);
    }
    for (const P& p : t.points) info.points.append(WPoint(p.x, p.y, p.z));
    for (const P& s : t.spheres) info.excludedVolumes.append(fragment({s}, EL_PH4_EXVOLUME, 100));
    double score = -1;
    EXPECT_EQ(t.accepted, info.ph4_calcScore(&score, identity));
    // A rejected case checks only the return value; the 0 in its row is not compared.
    if (t.accepted) {
      EXPECT_NEAR(t.score, score, 1e-4);
    }
  }
}

TEST(Ph4Fit, CentroidDistancesAndChords) {
  Chemical a = fragment({{0, 0, 0}, {2, 0, 0}}, EL_PH4_ACCEPTOR, 0);
  Chemical b = fragment({{1, 3, 0}, {1, 5, 0}, {1, 4, 3}}, EL_PH4_ACCEPTOR, 0);
  // The centroids are (1, 0, 0) and (1, 4, 1), which differ by 4 in y and 1 in z.
  EXPECT_NEAR(std::sqrt(16.0 + 1), distanceBetween(a, b), 1e-6);
  EXPECT_NEAR(1.0, distanceBetween(a, Chemical()), 1e-6) << "null at the origin";
  GVector<WPoint> pos;
  pos.append(WPoint(0, 0, 0));
  pos.append(WPoint(2, 0, 0));
  pos.append(WPoint(1, 4, 0));
  NumVector<int> first, second;
  first.append(0);
  first.append(1);
  second.append(2);
  // This form takes index lists into pos: the centroid of points 0 and 1 is (1, 0, 0), 4 away from
  // point 2.
  EXPECT_NEAR(4.0, distanceBetween(pos, first, second), 1e-6);

  struct Chord {
    WPoint p1, p2, centre;
    double radius;
    float length;
  };
  // The two points define an infinite line, not a segment: the last one runs from x = 3 to 4,
  // outside the unit sphere, yet the chord is the full diameter 2. At distance 1 from the centre,
  // radius 2 gives 2 * sqrt(4 - 1). Points only 0.01 apart count as no line and give 0, even at
  // the sphere's centre.
  const Chord chords[] = {
      {WPoint(-5, 0, 0), WPoint(5, 0, 0), WPoint(0, 0, 0), 2, 4},
      {WPoint(-5, 1, 0), WPoint(5, 1, 0), WPoint(0, 0, 0), 2, float(2 * std::sqrt(3.0))},
      {WPoint(-5, 3, 0), WPoint(5, 3, 0), WPoint(0, 0, 0), 2, 0},        // misses
      {WPoint(1, 1, 1), WPoint(1.01f, 1, 1), WPoint(1, 1, 1), 2, 0},      // no line
      {WPoint(3, 0, 0), WPoint(4, 0, 0), WPoint(0, 0, 0), 1, 2},          // beyond p2 too
  };
  for (const Chord& c : chords)
    EXPECT_NEAR(c.length, line_sphere_intersect(c.p1, c.p2, c.centre, c.radius), 1e-5);
}

}  // namespace ph4fit_test
