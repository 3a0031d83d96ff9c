// Tests of 3D pharmacophore matching: hand-made queries of points (with
// directions), substructures and excluded-volume spheres against small 3D
// targets whose point positions are known, a prepared state searched over
// several conformations, and the points of an installed 3D ligand found
// again after the ligand was moved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/fingerprints/ph4match3d.h"
#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"

namespace ph4match3d_test {

struct P {
  float x, y, z;
};

struct QAtom {
  int element;
  P at;
  int radius;  // hundredths of an angstrom, 0 the default
};

// A query fragment of atoms bonded in a chain (a point and its direction).
Chemical queryFragment(const std::vector<QAtom>& atoms) {
  ChemicalData* d = new ChemicalData();
  d->setDim(3, false);
  for (const QAtom& q : atoms) {
    S_KIV_AT a;
    a.common.element = int16_t(q.element);
    a.x = q.at.x;
    a.y = q.at.y;
    a.z = q.at.z;
    a.tolerance = uint16_t(q.radius);
    d->addAtom(a);
  }
  for (size_t i = 1; i < atoms.size(); ++i) d->addBond(S_BO(int(i) - 1, int(i), BT_SINGLE));
  d->calcConnectivity(0);
  return Chemical(d);
}

void setCoordinates(const Chemical& c, const std::vector<P>& xyz) {
  for (int i = 0; i < c->nAtoms() && i < int(xyz.size()); ++i) {
    c->atom(i).x = xyz[i].x;
    c->atom(i).y = xyz[i].y;
    c->atom(i).z = xyz[i].z;
  }
}

// A chemical from SMILES given 3D coordinates, atom by atom.
Chemical placed(const char* smiles, const std::vector<P>& xyz) {
  Chemical c(KivString(smiles), nullptr);
  EXPECT_FALSE(c.isNull()) << smiles;
  if (c.isNull()) return c;
  EXPECT_EQ(int(xyz.size()), c->nAtoms()) << smiles;
  setCoordinates(c, xyz);
  c->setDim(3, false);
  return c;
}

// Dimethyl ether with its oxygen at the origin, the direction of its
// acceptor point turned by deg degrees from +y about z.
Chemical ether(double deg) {
  double t = deg * M_PI / 180, c = std::cos(t), s = std::sin(t);
  auto turn = [&](double x, double y) { return P{float(c * x - s * y), float(s * x + c * y), 0}; };
  return placed("COC", {turn(-1, -1), turn(0, 0), turn(1, -1)});
}

// Two dimethyl ethers whose oxygens lie 3.0 apart on x, their acceptor
// directions pointing away from each other.
Chemical outwardEthers() {
  return placed("COC.COC", {{0.8f, 1, 0}, {0, 0, 0}, {0.8f, -1, 0},
                            {2.2f, 1, 0}, {3, 0, 0}, {2.2f, -1, 0}});
}

Chemical benzene() {
  std::vector<P> ring;
  for (int k = 0; k < 6; ++k)
    ring.push_back(P{float(1.39 * std::cos(k * M_PI / 3)), float(1.39 * std::sin(k * M_PI / 3)), 0});
  return placed("c1ccccc1", ring);
}

// Two formaldehydes whose oxygens (the acceptor points) lie d apart.
Chemical carbonyl() { return placed("O=C", {{0, 0, 0}, {1.2f, 0, 0}}); }

Chemical twoCarbonyls(float d) { return placed("O=C.O=C", {{0, 0, 0}, {-1.2f, 0, 0}, {d, 0, 0}, {d + 1.2f, 0, 0}}); }

struct MatchCase {
  const char* name;
  Chemical target;
  std::vector<std::vector<QAtom>> fragments;
  std::vector<P> spheres;  // excluded volumes of radius 1
  unsigned flags;
  bool matched;
  double deviation;
  double score;
};

const double kNone = kPh4NoDeviation;

TEST(Ph4Match3D, QueriesOfPointsAndSpheres) {
  const QAtom qa0{EL_PH4_ACCEPTOR, {0, 0, 0}, 0}, qa3{EL_PH4_ACCEPTOR, {3, 0, 0}, 0};
  // The acceptor point pointing along +y; tolerance acos(0.6), 53.13 degrees.
  const std::vector<QAtom> upAcceptor = {{EL_PH4_ACCEPTOR, {0, 0, 0}, 0},
                                         {EL_PH4_DIRECTION, {0, 1, 0}, 50}};
  const std::vector<QAtom> downRing = {{EL_PH4_AROMATIC, {0, 0, 0}, 0},
                                       {EL_PH4_DIRECTION, {0, 0, -1}, 50}};
  const std::vector<QAtom> sideRing = {{EL_PH4_AROMATIC, {0, 0, 0}, 0},
                                       {EL_PH4_DIRECTION, {1, 0, 0}, 50}};
  const double inside = 100 * (1 - std::exp(-0.36));
  const std::vector<MatchCase> cases = {
      {"acceptors 3.0 apart on 3.8", twoCarbonyls(3.8f), {{qa0}, {qa3}}, {}, 0, true, 0.8,
       100 * std::exp(-(1.6 - 0.2) / 0.25)},
      {"acceptors 3.0 apart on 4.1", twoCarbonyls(4.1f), {{qa0}, {qa3}}, {}, 0, false, kNone, 0},
      // Nothing keeps two query points off one target point.
      {"acceptors 0.8 apart on one", carbonyl(), {{qa0}, {{EL_PH4_ACCEPTOR, {0.8f, 0, 0}, 0}}},
       {}, 0, true, 0.8, 100 * std::exp(-(1.6 - 0.2) / 0.25)},
      {"a donor the target lacks", twoCarbonyls(3.8f), {{qa0}, {{EL_PH4_DONOR, {3, 0, 0}, 0}}},
       {}, 0, false, kNone, 0},
      {"direction 50 degrees off", ether(50), {upAcceptor}, {}, 0, true, 0, 100},
      {"direction 56 degrees off", ether(56), {upAcceptor}, {}, 0, false, kNone, 0},
      {"direction 56 degrees off, no direction test", ether(56), {upAcceptor}, {},
       PH4_NO_PRUNING, true, 0, 100},
      {"acceptor direction reversed", ether(180), {upAcceptor}, {}, 0, false, kNone, 0},
      // Pruning measures from the point atoms: from the middle of point
      // and direction the query would span 4.0 against 3.0 and fall out.
      {"acceptors 3.0 apart pointing away, radius 0.3", outwardEthers(),
       {{{EL_PH4_ACCEPTOR, {0, 0, 0}, 30}, {EL_PH4_DIRECTION, {-1, 0, 0}, 50}},
        {{EL_PH4_ACCEPTOR, {3, 0, 0}, 30}, {EL_PH4_DIRECTION, {4, 0, 0}, 50}}},
       {}, 0, true, 0, 100},
      {"ring normal reversed", benzene(), {downRing}, {}, 0, true, 0, 100},
      {"ring normal across", benzene(), {sideRing}, {}, 0, false, kNone, 0},
      // The query point sits at (5, 5, 5): the carbon lands at (6.2, 5, 5),
      // 0.4 from the sphere centre, the oxygen 1.6 away.
      {"carbon 0.4 from a sphere centre", carbonyl(), {{{EL_PH4_ACCEPTOR, {5, 5, 5}, 0}}},
       {{6.2f - 0.6f + 1.0f, 5, 5}}, 0, true, 0.36, inside},
  };
  for (const MatchCase& t : cases) {
    SCOPED_TRACE(t.name);
    ASSERT_FALSE(t.target.isNull());
    GVector<Chemical> fragments, spheres;
    for (const auto& f : t.fragments) fragments.append(queryFragment(f));
    for (const P& s : t.spheres) spheres.append(queryFragment({{EL_PH4_EXVOLUME, s, 100}}));
    double deviation = 0, score = -1, m[16];
    bool ok = t.target->pharmMatch(t.flags, fragments, spheres, false, &deviation, m, &score,
                                   nullptr, kNone);
    EXPECT_EQ(t.matched, ok);
    if (!t.matched) {
      EXPECT_EQ(kNone, deviation);
      continue;
    }
    EXPECT_NEAR(t.deviation, deviation, 1e-5);
    EXPECT_NEAR(t.score, score, 1e-3);
  }
}

TEST(Ph4Match3D, ResultListCollectsEveryAcceptedAssignment) {
  Chemical target = twoCarbonyls(3.8f);
  GVector<Chemical> fragments, spheres;
  fragments.append(queryFragment({{EL_PH4_ACCEPTOR, {0, 0, 0}, 0}}));
  fragments.append(queryFragment({{EL_PH4_ACCEPTOR, {3, 0, 0}, 0}}));
  GVector<S_PH4_RES> results;
  double deviation = 0, m[16], score = 0;
  ASSERT_TRUE(target->pharmMatch(0, fragments, spheres, false, &deviation, m, &score, &results,
                                 kNone));
  // Both ways round; the same point twice is pruned (3.0 against 0).
  ASSERT_EQ(2, results.size());
  for (const S_PH4_RES& r : results) {
    EXPECT_NEAR(0.8, r.deviation, 1e-5);
    EXPECT_NEAR(score, r.score, 1e-9);
  }
  // The fit maps the target's first oxygen to the middle of the query
  // pair's span, shortened symmetrically: 0.4 short at either end.
  WPoint o = ChemicalData::apply3DMtx(WPoint(0, 0, 0), m);
  WPoint o2 = ChemicalData::apply3DMtx(WPoint(3.8f, 0, 0), m);
  EXPECT_NEAR(1.5, (o.x + o2.x) / 2, 1e-4);
  EXPECT_NEAR(3.8, std::fabs(o2.x - o.x), 1e-4);
}

TEST(Ph4Match3D, QueryChemicalIsSplitIntoPointsAndSpheres) {
  // Two acceptors and a sphere in one query chemical; the sphere sits on
  // the second target oxygen after the fit and costs (1 - 0)^2 = 1 (the
  // oxygen atom and its point both count).
  ChemicalData* q = new ChemicalData();
  q->setDim(3, false);
  const QAtom atoms[] = {{EL_PH4_ACCEPTOR, {0, 0, 0}, 0},
                         {EL_PH4_ACCEPTOR, {3.8f, 0, 0}, 0},
                         {EL_PH4_EXVOLUME, {3.8f, 0, 0}, 100}};
  for (const QAtom& t : atoms) {
    S_KIV_AT a;
    a.common.element = int16_t(t.element);
    a.x = t.at.x;
    a.tolerance = uint16_t(t.radius);
    q->addAtom(a);
  }
  q->calcConnectivity(0);
  Chemical query(q);
  Chemical target = twoCarbonyls(3.8f);
  double deviation = 0, m[16], score = 0;
  ASSERT_TRUE(target->pharmMatch(0, query, false, &deviation, m, &score, nullptr, kNone));
  EXPECT_NEAR(2.0, deviation, 1e-4);
  // The sphere's cost lifts the match above a threshold of 1.5.
  EXPECT_FALSE(target->pharmMatch(0, query, false, &deviation, m, &score, nullptr, 1.5));
  EXPECT_EQ(kNone, deviation);
}

TEST(Ph4Match3D, OptionalPointWithoutCandidatesPassesThePreparation) {
  Chemical target = twoCarbonyls(3.8f);
  for (bool optional : {false, true}) {
    SCOPED_TRACE(optional);
    PH4_MATCH_INFO info;
    info.fragments.append(queryFragment({{EL_PH4_ACCEPTOR, {0, 0, 0}, 0}}));
    info.fragments.append(queryFragment({{EL_PH4_DONOR, {3, 0, 0}, 0}}));
    if (optional) info.fragments[1]->atom(0).flags |= PH4_OPTIONAL_POINT;
    EXPECT_EQ(optional, target->pharmMatchPrepare(info.fragments, info));
    EXPECT_EQ(2, info.candidates[0].size());
    EXPECT_EQ(0, info.candidates[1].size());
    // Without a candidate no assignment is complete.
    EXPECT_FALSE(target->pharmMatch(info));
    EXPECT_EQ(kNone, info.best);
  }
}

TEST(Ph4Match3D, SubstructureFragmentIsFittedAndMarked) {
  // Formaldehyde turned by 90 degrees and moved; the query is its C=O at
  // the origin along x.
  Chemical target = placed("O=C", {{2, 3, 4}, {2, 4.2f, 4}});
  Chemical frag(KivString("O=C"), nullptr);
  ASSERT_FALSE(frag.isNull());
  setCoordinates(frag, {{0, 0, 0}, {1.2f, 0, 0}});
  frag->setDim(3, false);
  GVector<Chemical> fragments, spheres;
  fragments.append(frag);
  double deviation = -1, m[16], score = 0;
  ASSERT_TRUE(target->pharmMatch(0, fragments, spheres, false, &deviation, m, &score, nullptr,
                                 kNone));
  EXPECT_NEAR(0, deviation, 1e-5);
  EXPECT_NEAR(100, score, 1e-6);
  WPoint c = ChemicalData::apply3DMtx(WPoint(2, 4.2f, 4), m);
  EXPECT_NEAR(1.2, c.x, 1e-4);
  EXPECT_NEAR(0, c.y, 1e-4);
  EXPECT_NEAR(0, c.z, 1e-4);
  for (int i = 0; i < target->nAtoms(); ++i) {
    EXPECT_TRUE(target->atom(i).flags & PH4_MATCH_MARK) << "atom " << i;
    EXPECT_FALSE(target->atom(i).flags & PH4_MATCH_ELIGIBLE) << "atom " << i;
  }
}

TEST(Ph4Match3D, PreparedStateKeepsTheBestConformation) {
  // Acceptors 3.0 apart against three conformations of the two
  // formaldehydes: oxygens 3.8, 3.2 and 3.6 apart.
  Chemical target = twoCarbonyls(3.8f);
  PH4_MATCH_INFO info;
  info.fragments.append(queryFragment({{EL_PH4_ACCEPTOR, {0, 0, 0}, 0}}));
  info.fragments.append(queryFragment({{EL_PH4_ACCEPTOR, {3, 0, 0}, 0}}));
  ASSERT_TRUE(target->pharmMatchPrepare(info.fragments, info));
  info.fillOrderings();
  struct Step {
    float spacing;
    double best;
  };
  const double at02 = 100 * std::exp(-(0.4 - 0.2) / 0.25);
  const Step steps[] = {{3.8f, 0.8}, {3.2f, 0.2}, {3.6f, 0.2}, {4.5f, 0.2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.spacing);
    setCoordinates(target, {{0, 0, 0}, {-1.2f, 0, 0}, {s.spacing, 0, 0}, {s.spacing + 1.2f, 0, 0}});
    target->pharmMatchUpdate(info);
    EXPECT_TRUE(target->pharmMatch(info));
    EXPECT_NEAR(s.best, info.best, 1e-5);
  }
  EXPECT_NEAR(at02, info.score, 1e-3);
  WPoint far = ChemicalData::apply3DMtx(WPoint(3.2f, 0, 0), info.matrix);
  WPoint near = ChemicalData::apply3DMtx(WPoint(0, 0, 0), info.matrix);
  EXPECT_NEAR(3.2, std::fabs(far.x - near.x), 1e-4) << "the matrix of the 3.2 conformation";
}

TEST(Ph4Match3D, RotatableBondQueriesScoreFixed) {
  Chemical target = placed("CCCC", {{0, 0, 0}, {1.5f, 0, 0}, {2, 1.4f, 0}, {3.5f, 1.4f, 0}});
  Chemical frag(KivString("C-<C"), nullptr);
  ASSERT_FALSE(frag.isNull());
  ASSERT_EQ(1, frag->nBonds());
  setCoordinates(frag, {{0, 0, 0}, {1.5f, 0, 0}});
  frag->setDim(3, false);
  PH4_MATCH_INFO info;
  info.fragments.append(frag);
  ASSERT_TRUE(target->pharmMatchPrepare(info.fragments, info));
  EXPECT_TRUE(info.flags & PH4_ROTB_MODE);
  EXPECT_EQ(3, info.candidates[0].size()) << "every chain bond, terminal ones too";
  info.updatePositions();
  info.fillOrderings();
  GVector<S_PH4_RES> results;
  info.results = &results;
  ASSERT_TRUE(target->pharmMatch(info));
  EXPECT_EQ(100, info.score);
  EXPECT_EQ(3, results.size());
}

TEST(Ph4Match3D, DirectedBondsMustPointAwayFromEachOther) {
  // Two directed-bond fragments on a six-carbon chain. A symmetric C-C
  // bond may be read either way round, so each ordered pair of distinct
  // chain bonds has a reading whose first atoms lie further apart than
  // its second ones; an N-C bond has one reading, and chain bonds stored
  // in chain order never do.
  std::vector<P> chain;
  for (int k = 0; k < 6; ++k) chain.push_back(P{1.5f * k, float(k % 2), 0});
  struct Case {
    const char* bond;
    int results;
  };
  const Case cases[] = {{"C-<C", 20}, {"N-<C", 0}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.bond);
    Chemical target = placed("CCCCCC", chain);
    PH4_MATCH_INFO info;
    for (int k = 0; k < 2; ++k) {
      Chemical frag(KivString(t.bond), nullptr);
      ASSERT_FALSE(frag.isNull());
      setCoordinates(frag, {{3.0f * k, 0, 0}, {3.0f * k + 1.5f, 1, 0}});
      frag->setDim(3, false);
      info.fragments.append(frag);
    }
    GVector<S_PH4_RES> results;
    info.results = &results;
    ASSERT_TRUE(target->pharmMatchPrepare(info.fragments, info));
    ASSERT_TRUE(info.flags & PH4_ROTB_MODE);
    EXPECT_EQ(t.results > 0, target->pharmMatch(info));
    EXPECT_EQ(t.results, results.size());
  }
}

TEST(Ph4Match3D, SearchStopsAtItsCapWithAWarning) {
  // Ten carbonyls and six acceptor points without pruning: a million
  // assignments, cut at 1000.
  std::string smiles;
  std::vector<P> xyz;
  for (int k = 0; k < 10; ++k) {
    smiles += k ? ".O=C" : "O=C";
    xyz.push_back(P{float(3 * k), 0, 0});
    xyz.push_back(P{float(3 * k), 1.2f, 0});
  }
  Chemical target = placed(smiles.c_str(), xyz);
  PH4_MATCH_INFO info;
  for (int k = 0; k < 6; ++k)
    info.fragments.append(queryFragment({{EL_PH4_ACCEPTOR, {float(2 * k), float(k % 2), 0}, 0}}));
  info.flags = PH4_NO_PRUNING;
  info.maxAssignments = 1000;
  ASSERT_TRUE(target->pharmMatchPrepare(info.fragments, info));
  info.updatePositions();
  info.fillOrderings();
  testing::internal::CaptureStdout();
  target->pharmMatch(info);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(info.stopped);
  EXPECT_EQ(1001, info.assignments);
  EXPECT_EQ(" Warning> pharmacophore search stopped after 1000 assignments\n", out);
  // A stopped state searches no further.
  target->pharmMatch(info);
  EXPECT_EQ(1001, info.assignments);
}

// The acceptor, donor and ring points of a real ligand, with their
// directions, are found again in the ligand after it was turned and moved:
// the prepared directions must turn with it.
TEST(Ph4Match3D, LigandPointsFoundAfterAMove) {
  const char* path = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  ASSERT_EQ(0, access(path, R_OK)) << path << " is missing: install rdkit-data";
  KivIn in(path, 0, false);
  GVector<Chemical> records;
  ASSERT_TRUE(Chemical::readSDF(in, records, nullptr, nullptr));
  ASSERT_GE(records.size(), 3);
  int tested = 0;
  for (int r = 0; r < records.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r + 1));
    Chemical target = records[r];
    Chemical copy = target.makeCopy();
    Chemical form = copy->toPharmacaphore(1, 0, 0);
    // The query: the first point of each kind with a direction (an
    // acceptor, a donor, a ring), leaving out points on the position of one
    // taken (an OH is both acceptor and donor): coincident pairs leave the
    // turn about their axis open.
    GVector<Chemical> fragments;
    std::vector<P> at;
    bool taken[160] = {};
    for (int i = 0; i + 1 < form->nAtoms(); ++i) {
      const S_KIV_AT& a = form->atom(i);
      const S_KIV_AT& v = form->atom(i + 1);
      if (a.element() == EL_PH4_DIRECTION || v.element() != EL_PH4_DIRECTION) continue;
      bool same = false;
      for (const P& p : at) same = same || (p.x == a.x && p.y == a.y && p.z == a.z);
      if (taken[a.element()] || same) continue;
      taken[a.element()] = true;
      at.push_back(P{a.x, a.y, a.z});
      fragments.append(queryFragment({{a.element(), {a.x, a.y, a.z}, a.tolerance},
                                      {EL_PH4_DIRECTION, {v.x, v.y, v.z}, v.tolerance}}));
    }
    // Two points fix no turn about their axis, and so no directions.
    if (fragments.size() < 3) continue;
    ++tested;
    PH4_MATCH_INFO info;
    info.fragments = fragments;
    ASSERT_TRUE(target->pharmMatchPrepare(fragments, info));
    info.fillOrderings();
    // Turn by 0.9 rad about (1, 2, 2)/3 and move by (4, -3, 7).
    double u[3] = {1 / 3.0, 2 / 3.0, 2 / 3.0}, c = std::cos(0.9), s = std::sin(0.9);
    double R[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R[3 * i + j] = (i == j ? c : 0) + (1 - c) * u[i] * u[j];
    R[1] -= s * u[2]; R[2] += s * u[1]; R[3] += s * u[2];
    R[5] -= s * u[0]; R[6] -= s * u[1]; R[7] += s * u[0];
    double move[16] = {R[0], R[1], R[2], 4, R[3], R[4], R[5], -3, R[6], R[7], R[8], 7, 0, 0, 0, 1};
    target->apply3DMtx(move, false);
    target->pharmMatchUpdate(info);
    ASSERT_TRUE(target->pharmMatch(info));
    EXPECT_LT(info.best, 1e-4);
    EXPECT_NEAR(100, info.score, 1e-3);
    // The fit undoes the move.
    WPoint back = ChemicalData::apply3DMtx(ChemicalData::apply3DMtx(WPoint(1, 2, 3), move), info.matrix);
    EXPECT_NEAR(1, back.x, 1e-3);
    EXPECT_NEAR(2, back.y, 1e-3);
    EXPECT_NEAR(3, back.z, 1e-3);
  }
  EXPECT_GT(tested, 20);
}

}  // namespace ph4match3d_test
