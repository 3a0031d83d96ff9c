// Tests of double-bond stereo: configurations from SMILES directions (shared
// directions, reference exchange, terminal, ring and imine bonds, equal
// substituents), from 2D and 3D coordinates, stereo 3 without information,
// the repair of a 2D layout against stored marks, the mirrored end and the
// texts cleared where a configuration changed between two versions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/model/cipranks.h"
#include "chem/model/cistrans.h"
#include "chem/smiles/smartsparser.h"
#include "tests/chem/model/chemfixture.h"

namespace cistrans_test {

const uint32_t kDirs = BO_DIR_UP | BO_DIR_DOWN;

// A parsed SMILES chemical perceived without its SMILES stereo step, so the
// direction marks are still on the bonds for the step under test. The
// stereo 3 the pipeline gives unmarked bonds without coordinates is taken
// back, so that setIgnoreCTbonds is seen acting by itself.
Chemical parsed(const std::string& text) {
  SmartsParser parser(KivString(text.c_str()), true);
  Chemical c(parser.parse(true));
  EXPECT_FALSE(c.isNull()) << text << ": " << parser.error.c_str();
  if (c.isNull()) return c;
  c->processChemical_new(false);
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).stereo == BS_CIS_TRANS_UNDEFINED) c->bond(k).stereo = BS_NONE;
  return c;
}

// The same text through the text constructor and the whole pipeline.
Chemical perceived(const std::string& text) {
  KivString error;
  Chemical c(KivString(text.c_str()), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// Each double bond in bond order: "-" without configuration, else "c" or
// "t" with its reference atoms beside atomA and atomB.
std::string marks(const Chemical& c) {
  std::string out;
  for (int k = 0; k < c->nBonds(); ++k) {
    const S_BO& b = c->bond(k);
    if (b.type != BT_DOUBLE) continue;
    if (!out.empty()) out += " ";
    if (b.flags & BO_CT_CIS) out += "c";
    else if (b.flags & BO_CT_TRANS) out += "t";
    else {
      out += "-";
      continue;
    }
    out += std::to_string(b.ctAt1) + "-" + std::to_string(b.ctAt2);
  }
  return out;
}

bool bonded(const Chemical& c, int a, int b) {
  return c->findBondByAtoms(&c->atom(a), &c->atom(b)) != nullptr;
}

TEST(CisTrans, FromSmilesDirections) {
  struct Case {
    const char* smiles;
    const char* marks;
  } cases[] = {
      {"F/C=C/F", "t0-3"},
      {"F/C=C\\F", "c0-3"},
      {"F\\C=C\\F", "t0-3"},
      // The middle direction serves both double bonds.
      {"C/C=C/C=C/C", "t0-3 t2-5"},
      {"C/C=C\\C=C\\C", "c0-3 t2-5"},
      // Both substituents of one end marked: deferred, then taken; the
      // lower-ranked F is the reference either way.
      {"F/C=C(/Cl)\\F", "c0-4"},
      {"F/C=C(Cl)\\F", "c0-4"},
      {"F/C=C(\\Cl)F", "t0-4"},
      // A marked explicit hydrogen is never the reference.
      {"[H]/C(F)=C/F", "c2-4"},
      // Imine ends carry one substituent.
      {"C/C=N/O", "t0-3"},
      {"C/C=N\\O", "c0-3"},
      // Terminal and ring double bonds never carry a configuration.
      {"C=C/C", "-"},
      {"F/C1=C/CCCCCC1", "-"},
      // Two methyls on one end cannot be told apart.
      {"C/C(C)=C/C", "-"},
      {"CC=CC", "-"},
  };
  for (const Case& k : cases) {
    Chemical c = parsed(k.smiles);
    ASSERT_FALSE(c.isNull());
    EXPECT_TRUE(c->assignCisTransFromSmiles()) << k.smiles;
    EXPECT_EQ(k.marks, marks(c)) << k.smiles;
    for (int i = 0; i < c->nBonds(); ++i) EXPECT_EQ(0u, c->bond(i).flags & kDirs) << k.smiles;
    // The text constructor's pipeline gives the same marks.
    Chemical p = perceived(k.smiles);
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(k.marks, marks(p)) << k.smiles;
    for (int i = 0; i < p->nBonds(); ++i) EXPECT_EQ(0u, p->bond(i).flags & kDirs) << k.smiles;
  }
}

TEST(CisTrans, ReferenceOtherThanMarkedSubstituentReversesRelation) {
  // Cl and the far F lie trans; the lower-ranked F beside Cl is the
  // reference, so the stored relation is cis.
  Chemical c = parsed("Cl/C(F)=C/F");
  ASSERT_FALSE(c.isNull());
  ASSERT_LT(c->atom(2).cipRank, c->atom(0).cipRank);
  c->assignCisTransFromSmiles();
  EXPECT_EQ("c2-4", marks(c));
}

TEST(CisTrans, EndsExchangedForRanksAreRestored) {
  // The end with F ranks above the end with the methyl, so the pass works
  // on the bond turned round; afterwards ctAt1 sits beside atomA again.
  for (const char* t : {"F/C=C/C", "C/C=C/F", "Br/C=C\\CC"}) {
    Chemical c = parsed(t);
    ASSERT_FALSE(c.isNull());
    std::vector<std::pair<int, int>> ends;
    for (int k = 0; k < c->nBonds(); ++k) ends.push_back({c->bond(k).atomA, c->bond(k).atomB});
    c->assignCisTransFromSmiles();
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& b = c->bond(k);
      EXPECT_EQ(ends[k].first, b.atomA) << t;
      EXPECT_EQ(ends[k].second, b.atomB) << t;
      if (b.type != BT_DOUBLE) continue;
      ASSERT_TRUE(b.flags & (BO_CT_CIS | BO_CT_TRANS)) << t;
      EXPECT_TRUE(bonded(c, b.atomA, b.ctAt1)) << t;
      EXPECT_TRUE(bonded(c, b.atomB, b.ctAt2)) << t;
    }
  }
}

TEST(CisTrans, NoBondsIsLeftAlone) {
  Chemical c = chemFrom({EL_C}, {});
  EXPECT_TRUE(c->assignCisTransFromSmiles());
  c->assignCisTrans();
  setIgnoreCTbonds(c.data());
  setIgnoreCTbonds(nullptr);
  EXPECT_EQ(0, c->fixCisTrans());
}

TEST(CisTrans, UndefinedWithoutInformation) {
  struct Case {
    const char* smiles;
    int stereo;  // of the first double bond
  } cases[] = {
      {"CC=CC", BS_CIS_TRANS_UNDEFINED},
      {"CC=NO", BS_CIS_TRANS_UNDEFINED},
      {"C/C=C/C", BS_NONE},  // configured from its directions
      {"C=CC", BS_NONE},
      {"C1=CCCCC1", BS_NONE},
      {"CC(C)=CC", BS_NONE},
  };
  for (const Case& k : cases) {
    Chemical c = parsed(k.smiles);
    ASSERT_FALSE(c.isNull());
    c->assignCisTransFromSmiles();
    setIgnoreCTbonds(c.data());
    for (int i = 0; i < c->nBonds(); ++i) {
      if (c->bond(i).type != BT_DOUBLE) continue;
      EXPECT_EQ(k.stereo, c->bond(i).stereo) << k.smiles;
      break;
    }
    // The pipeline does the same for a chemical without coordinates.
    Chemical p = perceived(k.smiles);
    ASSERT_FALSE(p.isNull());
    for (int i = 0; i < p->nBonds(); ++i) {
      if (p->bond(i).type != BT_DOUBLE) continue;
      EXPECT_EQ(k.stereo, p->bond(i).stereo) << k.smiles;
      break;
    }
  }
}

TEST(CisTrans, DirectionsAloneAlsoCountAsInformation) {
  // Before the SMILES pass the directions themselves keep stereo 3 away.
  Chemical c = parsed("C/C=C/C");
  ASSERT_FALSE(c.isNull());
  setIgnoreCTbonds(c.data());
  for (int i = 0; i < c->nBonds(); ++i) EXPECT_EQ(BS_NONE, c->bond(i).stereo);
}

TEST(CisTrans, NoCoordinatesBounds) {
  struct Case {
    float minX, maxX, minY, maxY, minZ, maxZ;
    bool none;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, true},
      {0, 0, 0, 0, -0.001f, 0.001f, true},
      {0, 0, 0, 0, 0, 0.002f, false},
      {0, 0, 0, 1e-6f, 0, 0, false},
      {-1e-6f, 0, 0, 0, 0, 0, false},
      {0, 1.4f, 0, 0, 0, 0, false},
  };
  for (const Case& k : cases) {
    ChemicalData d;
    d.minX = k.minX, d.maxX = k.maxX, d.minY = k.minY, d.maxY = k.maxY;
    d.minZ = k.minZ, d.maxZ = k.maxZ;
    EXPECT_EQ(k.none, hasNoCoordinates(&d)) << k.maxY << " " << k.minX << " " << k.maxZ;
  }
  // A SMILES chemical without coordinates has such bounds.
  Chemical c = parsed("CC=CC");
  ASSERT_FALSE(c.isNull());
  EXPECT_TRUE(hasNoCoordinates(c.data()));
}

// But-2-ene C0-C1=C2-C3 with the given 2D positions.
Chemical butene(const std::vector<std::array<double, 2>>& xy) {
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_C},
                        {{0, 1, BT_SINGLE}, {1, 2, BT_DOUBLE}, {2, 3, BT_SINGLE}});
  for (int i = 0; i < 4; ++i) {
    c->atom(i).x = float(xy[i][0]);
    c->atom(i).y = float(xy[i][1]);
  }
  c->setDim(2, false);
  c->assignCIP(CIP_AROMATIC_HALF, nullptr, 0);
  return c;
}

TEST(CisTrans, FromPlanarCoordinates) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 2>> xy;
    int result;
  } cases[] = {
      {"cis", {{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, 1.2}}, 1},
      {"trans", {{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, -1.2}}, -1},
      {"cis, bond along y", {{1.2, -0.7}, {0, 0}, {0, 1.4}, {1.2, 2.1}}, 1},
      {"trans, bond reversed", {{2.1, -1.2}, {1.4, 0}, {0, 0}, {-0.7, 1.2}}, -1},
      {"substituent on the bond line", {{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.8, 0}}, -1},
  };
  for (const Case& k : cases) {
    Chemical c = butene(k.xy);
    S_KIV_AT* a = &c->atom(0);
    EXPECT_EQ(k.result, c->calcCisTransFromCoord(&c->atom(1), &c->atom(2), a, &c->atom(3), false, false))
        << k.name;
    // The order of the ends does not matter.
    EXPECT_EQ(k.result, c->calcCisTransFromCoord(&c->atom(2), &c->atom(1), &c->atom(3), a, false, false))
        << k.name;
    c->assignCisTrans();
    EXPECT_EQ(k.result > 0 ? "c0-3" : "t0-3", marks(c)) << k.name;
  }
}

TEST(CisTrans, AssignFromCoordinatesClearsOldMarksAndKeepsUndefined) {
  Chemical c = butene({{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, -1.2}});
  c->bond(0).flags |= BO_DIR_UP;
  c->bond(1).flags |= BO_CT_CIS;
  c->assignCisTrans();
  EXPECT_EQ("t0-3", marks(c));
  EXPECT_EQ(0u, c->bond(0).flags & kDirs);

  c->bond(1).stereo = BS_CIS_TRANS_UNDEFINED;
  c->assignCisTrans();
  EXPECT_EQ("-", marks(c));

  // Without a dimension nothing is derived, nothing cleared.
  Chemical d = butene({{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, -1.2}});
  d->setDim(0, false);
  d->bond(1).flags |= BO_CT_CIS;
  d->assignCisTrans();
  EXPECT_TRUE(d->bond(1).flags & BO_CT_CIS);
}

TEST(CisTrans, FromSpatialCoordinatesInAnyPlane) {
  // The planar cases placed in other planes away from the origin, one of
  // them upright (its x-y shadow is a line); the fit onto the template
  // brings them back.
  struct Case {
    std::vector<std::array<double, 2>> xy;
    int result;
  } cases[] = {
      {{{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, 1.2}}, 1},
      {{{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, -1.2}}, -1},
      {{{-0.7, -1.2}, {0, 0}, {1.4, 0}, {2.1, -1.2}}, 1},
      // Nearly on the bond line: only an exact fit keeps the side.
      {{{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.8, 0.02}}, 1},
      {{{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.8, -0.02}}, -1},
  };
  struct Tilt {
    double aboutX, aboutZ;
  } tilts[] = {{1.1, 0.6}, {std::acos(0.0), 0}, {2.5, -2.0}};
  for (const Case& k : cases) {
    for (const Tilt& t : tilts) {
      Chemical c = butene(k.xy);
      const double ca = std::cos(t.aboutX), sa = std::sin(t.aboutX);
      const double cb = std::cos(t.aboutZ), sb = std::sin(t.aboutZ);
      for (int i = 0; i < 4; ++i) {
        double x = c->atom(i).x, y = c->atom(i).y;
        double y1 = ca * y, z1 = sa * y;
        c->atom(i).x = float(cb * x - sb * y1 + 3);
        c->atom(i).y = float(sb * x + cb * y1 - 2);
        c->atom(i).z = float(z1 + 5);
      }
      c->setDim(3, false);
      EXPECT_EQ(k.result, c->calcCisTransFromCoord(&c->atom(1), &c->atom(2), &c->atom(0), &c->atom(3),
                                                   false, false))
          << t.aboutX << " " << t.aboutZ;
    }
  }
}

TEST(CisTrans, SetStereoMarksReferenceBonds) {
  Chemical c = butene({{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, -1.2}});
  EXPECT_EQ(-1, c->calcCisTransFromCoord(&c->atom(1), &c->atom(2), &c->atom(0), &c->atom(3), true, true));
  EXPECT_EQ("t0-3", marks(c));
  // Equal end ranks: the first end's reference bond gets 1, the other 6.
  ASSERT_EQ(c->atom(1).cipRank, c->atom(2).cipRank);
  EXPECT_EQ(BS_WEDGE, c->bond(0).stereo);
  EXPECT_EQ(BS_HASH, c->bond(2).stereo);
  EXPECT_EQ(BS_NONE, c->bond(1).stereo);
}

TEST(CisTrans, EqualSubstituentsToldApartByParity) {
  // CCC(CC)=CF: the two ethyls on atom 2 have equal ranks.
  struct Case {
    int parityAtom;  // -1 none
    bool stereogenic;
  } cases[] = {{-1, false}, {1, true}, {4, true}, {0, true}, {6, false}};
  for (const Case& k : cases) {
    Chemical c = parsed("CCC(CC)=CF");
    ASSERT_FALSE(c.isNull());
    ASSERT_EQ(c->atom(1).cipRank, c->atom(3).cipRank);
    if (k.parityAtom >= 0) c->atom(k.parityAtom).parity = AP_ODD;
    S_BO* b = c->findBondByAtoms(&c->atom(2), &c->atom(5));
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(k.stereogenic, c->checkCisTrans(b, nullptr, nullptr)) << k.parityAtom;
    EXPECT_EQ(k.stereogenic, checkAdjacentStereo(c.data(), &c->atom(2), &c->atom(1), &c->atom(3)))
        << k.parityAtom;
  }
}

TEST(CisTrans, ReferenceAtomChoice) {
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_C}, {});
  int ranks[] = {30, 20, 20, 10};
  for (int i = 0; i < 4; ++i) c->atom(i).cipRank = uint32_t(ranks[i]);
  struct Case {
    int n;
    int first, second;
    int chosen;
  } cases[] = {{1, 0, -1, 0}, {2, 0, 1, 1}, {2, 1, 0, 1}, {2, 2, 1, 1}, {2, 3, 2, 3}};
  for (const Case& k : cases) {
    S_KIV_AT* list[2] = {&c->atom(k.first), k.second >= 0 ? &c->atom(k.second) : nullptr};
    S_KIV_AT* out = nullptr;
    c->chooseCisTransAtoms(k.n, list, k.n, list, &out, nullptr);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(k.chosen, c->atomIndex(out)) << k.first << " " << k.second;
  }
}

TEST(CisTrans, BondLookupAndDirectionCount) {
  Chemical c = parsed("F/C=C/F");
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(c->findBondByAtoms(&c->atom(1), &c->atom(2)), c->findBondByAtoms(&c->atom(2), &c->atom(1)));
  EXPECT_EQ(nullptr, c->findBondByAtoms(&c->atom(0), &c->atom(3)));
  EXPECT_EQ(1, numctbonds(c.data(), &c->atom(1)));
  EXPECT_EQ(1, numctbonds(c.data(), &c->atom(3)));
  S_KIV_AT *sa, *sb;
  S_BO *ba, *bb;
  int v = c->calcCisTransFromBond(nullptr, &c->atom(1), &c->atom(2), &sa, &sb, &ba, &bb);
  EXPECT_EQ(-1, v);
  EXPECT_EQ(&c->atom(0), sa);
  EXPECT_EQ(&c->atom(3), sb);
  // Not a double bond: no configuration.
  EXPECT_EQ(0, c->calcCisTransFromBond(nullptr, &c->atom(0), &c->atom(1), nullptr, nullptr, nullptr,
                                       nullptr));
}

// Pent-2-ene-like chain C0-C1=C2-C3-C4-C5 drawn trans with a longer tail on
// the C2 side: C1's side (C0) is the smaller one.
Chemical drawnTrans() {
  Chemical c = chemFrom(std::vector<int>(6, EL_C), {{0, 1, BT_SINGLE},
                                                    {1, 2, BT_DOUBLE},
                                                    {2, 3, BT_SINGLE},
                                                    {3, 4, BT_SINGLE},
                                                    {4, 5, BT_SINGLE}});
  double xy[6][2] = {{-0.7, 1.2}, {0, 0}, {1.4, 0}, {2.1, -1.2}, {3.5, -1.2}, {4.2, -2.4}};
  for (int i = 0; i < 6; ++i) {
    c->atom(i).x = float(xy[i][0] + 1);
    c->atom(i).y = float(xy[i][1] + 2);
  }
  c->setDim(2, false);
  c->assignCIP(CIP_AROMATIC_HALF, nullptr, 0);
  return c;
}

TEST(CisTrans, FixLayoutMirrorsTheSmallerSide) {
  Chemical c = drawnTrans();
  c->bond(1).ctAt1 = 0;
  c->bond(1).ctAt2 = 3;
  c->bond(1).flags |= BO_CT_CIS;
  std::vector<std::array<float, 2>> before;
  for (int i = 0; i < 6; ++i) before.push_back({c->atom(i).x, c->atom(i).y});
  EXPECT_EQ(1, c->fixCisTrans());
  EXPECT_EQ(1, c->calcCisTransFromCoord(&c->atom(1), &c->atom(2), &c->atom(0), &c->atom(3), false, false));
  for (int i = 1; i < 6; ++i) {
    EXPECT_NEAR(before[i][0], c->atom(i).x, 1e-5) << i;
    EXPECT_NEAR(before[i][1], c->atom(i).y, 1e-5) << i;
  }
  // C0 mirrored across the bond line y = 2.
  EXPECT_NEAR(before[0][0], c->atom(0).x, 1e-5);
  EXPECT_NEAR(4 - before[0][1], c->atom(0).y, 1e-5);
  // The bounds follow: C0 was the highest atom.
  EXPECT_NEAR(2.0, c->maxY, 1e-5);
  // Now drawn as stored: nothing more to correct.
  EXPECT_EQ(0, c->fixCisTrans());
}

TEST(CisTrans, FixLayoutOnTiltedBondAndFromDirections) {
  // The same chain turned by 40 degrees, configured cis by directions.
  Chemical c = drawnTrans();
  const double cs = std::cos(0.7), sn = std::sin(0.7);
  for (int i = 0; i < 6; ++i) {
    double x = c->atom(i).x, y = c->atom(i).y;
    c->atom(i).x = float(cs * x - sn * y);
    c->atom(i).y = float(sn * x + cs * y);
  }
  c->bond(0).flags |= BO_DIR_UP;
  c->bond(2).flags |= BO_DIR_DOWN;
  std::vector<std::array<float, 2>> before;
  for (int i = 0; i < 6; ++i) before.push_back({c->atom(i).x, c->atom(i).y});
  EXPECT_EQ(1, c->fixCisTrans());
  EXPECT_EQ(1, c->calcCisTransFromCoord(&c->atom(1), &c->atom(2), &c->atom(0), &c->atom(3), false, false));
  for (int i = 1; i < 6; ++i) {
    EXPECT_NEAR(before[i][0], c->atom(i).x, 1e-4) << i;
    EXPECT_NEAR(before[i][1], c->atom(i).y, 1e-4) << i;
  }
  // C0 keeps its distance to C1.
  double d0 = std::hypot(before[0][0] - before[1][0], before[0][1] - before[1][1]);
  EXPECT_NEAR(d0, std::hypot(c->atom(0).x - c->atom(1).x, c->atom(0).y - c->atom(1).y), 1e-4);
}

TEST(CisTrans, FlipOneEnd) {
  Chemical c = drawnTrans();
  EXPECT_TRUE(c->flipCisTrans(&c->atom(2)));
  EXPECT_EQ(1, c->calcCisTransFromCoord(&c->atom(1), &c->atom(2), &c->atom(0), &c->atom(3), false, false));
  // C0 and C1 did not move; the tail went to the other side.
  EXPECT_NEAR(0.3, c->atom(0).x, 1e-5);
  EXPECT_NEAR(3.2, c->atom(0).y, 1e-5);
  EXPECT_NEAR(3.2, c->atom(3).y, 1e-5);
  EXPECT_NEAR(4.4, c->atom(5).y, 1e-5);
  // An atom without a double bond, and an end with three single bonds.
  EXPECT_FALSE(c->flipCisTrans(&c->atom(4)));
  Chemical d = chemFrom({EL_C, EL_C, EL_C, EL_C}, {{0, 1, BT_SINGLE}, {0, 2, BT_SINGLE}, {0, 3, BT_SINGLE}});
  EXPECT_FALSE(d->flipCisTrans(&d->atom(0)));
}

TEST(CisTrans, TextsClearedWhereConfigurationChanged) {
  const char* names[] = {"a", "b", "c", "d", "e", "f"};
  struct Case {
    bool flip;
    std::vector<bool> cleared;
  } cases[] = {
      {false, {false, false, false, false, false, false}},
      {true, {true, true, false, false, false, false}},
  };
  for (const Case& k : cases) {
    Chemical before = drawnTrans();
    Chemical after = drawnTrans();
    for (int i = 0; i < 6; ++i) {
      before->atom(i).text = KivString(names[i]);
      after->atom(i).text = KivString(names[i]);
    }
    if (k.flip) after->flipCisTrans(&after->atom(1));
    unfixChangedCisTrans(before.data(), after.data());
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(k.cleared[i], after->atom(i).text.isEmpty()) << k.flip << " atom " << i;
      EXPECT_FALSE(before->atom(i).text.isEmpty());
    }
  }
}

}  // namespace cistrans_test
