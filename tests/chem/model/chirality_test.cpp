// Tests of stereocentres: labels from SMILES at-signs (one molecule written
// several ways, inverted marks), meso forms, labels from 2D wedges and
// hashes and from 3D coordinates with the flatness limit, the tied rule,
// parities in atom index order, and the wedge carrier choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/cipranks.h"
#include "tests/chem/model/chemfixture.h"

namespace chirality_test {

const uint32_t kBoth = AT_CHIR_S | AT_CHIR_R;

// A SMILES chemical; the pipeline ranks it and labels its centres from the
// at-signs.
Chemical fromSmiles(const std::string& text) {
  KivString error;
  Chemical c(KivString(text.c_str()), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

std::vector<uint32_t> labels(const Chemical& c) {
  std::vector<uint32_t> out;
  for (int i = 0; i < c->nAtoms(); ++i) out.push_back(c->atom(i).flags & kBoth);
  return out;
}

std::string inverted(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '@') {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == '@') {
      out += '@';
      ++i;
    } else {
      out += "@@";
    }
  }
  return out;
}

TEST(Chirality, AlanineWrittenThreeWays) {
  // The same L-alanine: the centre is S (N, carboxyl, methyl, hydrogen).
  for (const char* t : {"N[C@@H](C)C(=O)O", "C[C@@H](C(=O)O)N", "OC(=O)[C@@H](N)C"}) {
    Chemical c = fromSmiles(t);
    ASSERT_FALSE(c.isNull());
    int centres = 0;
    for (int i = 0; i < c->nAtoms(); ++i) {
      uint32_t l = c->atom(i).flags & kBoth;
      if (!l) continue;
      ++centres;
      EXPECT_EQ(AT_CHIR_S, l) << t;
      EXPECT_EQ(0, c->atom(i).smilesChirality) << t;
      EXPECT_NE(0, c->atom(i).parity) << t;
    }
    EXPECT_EQ(1, centres) << t;
    EXPECT_TRUE(c->flags & CH_CHIRAL) << t;
    EXPECT_FALSE(c->flags & CH_RACEMIC) << t;
    EXPECT_EQ(0, c->dim()) << t;
    for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(0.f, c->atom(i).x) << t;
  }
  Chemical r = fromSmiles("NC(C)C(=O)O");
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(kBoth, r->atom(1).flags & kBoth);
  EXPECT_FALSE(r->flags & CH_CHIRAL);
  EXPECT_TRUE(r->flags & CH_RACEMIC);
}

// 2-Methylpiperidine with the ring closure opened at the centre, closed at
// it, and away from it: one configuration, one label.
TEST(Chirality, RingClosuresAtTheCentre) {
  std::vector<uint32_t> seen;
  for (const char* t : {"C[C@@H]1CCCCN1", "N1CCCC[C@H]1C", "C1CCN[C@H](C)C1"}) {
    Chemical c = fromSmiles(t);
    ASSERT_FALSE(c.isNull());
    for (int i = 0; i < c->nAtoms(); ++i)
      if (c->atom(i).flags & kBoth) seen.push_back(c->atom(i).flags & kBoth);
  }
  ASSERT_EQ(3u, seen.size());
  EXPECT_TRUE(seen[0] == AT_CHIR_S || seen[0] == AT_CHIR_R);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], seen[2]);
}

// Inverting every at-sign swaps every label; parities swap with them.
TEST(Chirality, InvertedMarksSwapLabels) {
  const char* texts[] = {"N[C@@H](C)C(=O)O", "F[C@](Cl)(Br)I", "[H][C@@](N)(C)C(=O)O",
                         "O[C@@H]1CCCC[C@H]1C", "C[C@H](O)[C@@H](N)CC", "C[C@@]1(O)CCCC1N",
                         "OC[C@@H](O)[C@H](O)[C@@H](O)C=O"};
  for (const char* t : texts) {
    Chemical a = fromSmiles(t), b = fromSmiles(inverted(t));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    ASSERT_EQ(a->nAtoms(), b->nAtoms());
    int defined = 0;
    for (int i = 0; i < a->nAtoms(); ++i) {
      uint32_t la = a->atom(i).flags & kBoth, lb = b->atom(i).flags & kBoth;
      if (la == AT_CHIR_S || la == AT_CHIR_R) {
        ++defined;
        EXPECT_EQ(kBoth, la ^ lb) << t << " atom " << i;
        EXPECT_EQ(3, a->atom(i).parity ^ b->atom(i).parity) << t << " atom " << i;
      } else {
        EXPECT_EQ(la, lb) << t << " atom " << i;
      }
    }
    EXPECT_GT(defined, 0) << t;
  }
}

// Tartaric acid: two centres of equal rank. With opposite labels the form
// is meso and not chiral; with equal labels it is chiral.
TEST(Chirality, MesoTartaricAcid) {
  int meso = 0;
  for (const char* t : {"OC(=O)[C@H](O)[C@@H](O)C(=O)O", "OC(=O)[C@H](O)[C@H](O)C(=O)O"}) {
    Chemical c = fromSmiles(t);
    ASSERT_FALSE(c.isNull());
    ASSERT_EQ(c->atom(3).cipRank, c->atom(5).cipRank) << t;
    uint32_t l3 = c->atom(3).flags & kBoth, l5 = c->atom(5).flags & kBoth;
    ASSERT_TRUE(l3 == AT_CHIR_S || l3 == AT_CHIR_R) << t;
    ASSERT_TRUE(l5 == AT_CHIR_S || l5 == AT_CHIR_R) << t;
    bool opposite = l3 != l5;
    meso += opposite;
    EXPECT_EQ(opposite, c->isMesoForm()) << t;
    EXPECT_EQ(!opposite, (c->flags & CH_CHIRAL) != 0) << t;
  }
  EXPECT_EQ(1, meso);
}

TEST(Chirality, MesoTestOverLabels) {
  struct Case {
    std::vector<uint32_t> ranks, labels;
    bool meso;
  };
  const uint32_t S = AT_CHIR_S, R = AT_CHIR_R;
  const Case cases[] = {
      {{5, 5, 1}, {S, R, 0}, true},
      {{5, 5, 1}, {S, S, 0}, false},
      {{5, 6, 1}, {S, R, 0}, false},
      {{5, 5, 5}, {S, R, S}, false},      // three defined: odd
      {{5, 5, 7, 7}, {S, R, R, S}, true},
      {{5, 5, 1}, {S, kBoth, 0}, false},  // undefined is no partner
      {{1, 2, 3}, {0, kBoth, 0}, true},   // no defined centre
  };
  for (const Case& k : cases) {
    Chemical c = chemFrom(std::vector<int>(k.ranks.size(), EL_C), {});
    for (size_t i = 0; i < k.ranks.size(); ++i) {
      c->atom(int(i)).cipRank = k.ranks[i];
      c->atom(int(i)).flags |= k.labels[i];
    }
    EXPECT_EQ(k.meso, c->isMesoForm());
    c->flags |= CH_CHIRAL;
    EXPECT_FALSE(c->isMesoForm());
  }
}

// CHFClBr drawn flat: C0 at the origin, F1 up, Cl2 right, Br3 left; the
// stereo bond is C0-F1.
Chemical drawnCentre(int stereo) {
  Chemical c = chemFrom({EL_C, 9, 17, 35}, {});
  const float xy[4][2] = {{0, 0}, {0, 1.4f}, {1.2f, -0.7f}, {-1.2f, -0.7f}};
  for (int i = 0; i < 4; ++i) {
    c->atom(i).x = xy[i][0];
    c->atom(i).y = xy[i][1];
  }
  for (int k = 1; k < 4; ++k) {
    S_BO b(0, k, BT_SINGLE);
    if (k == 1) b.stereo = uint8_t(stereo);
    c->addBond(b);
  }
  c->setDim(2, false);
  c->calcConnectivity(0);
  c->assignHyb();
  return c;
}

TEST(Chirality, LabelsFromWedges) {
  struct Case {
    int stereo;
    uint32_t label;
    uint32_t chemFlags;
  };
  const Case cases[] = {
      {BS_NONE, kBoth, CH_RACEMIC},
      {BS_WEDGE, AT_CHIR_S, CH_CHIRAL},
      {BS_HASH, AT_CHIR_R, CH_CHIRAL},
  };
  for (const Case& k : cases) {
    Chemical c = drawnCentre(k.stereo);
    Array<int> all, open;
    EXPECT_EQ(1, c->autoAssignChirality(&all, &open, 0, 0)) << k.stereo;
    EXPECT_EQ(k.label, c->atom(0).flags & kBoth) << k.stereo;
    EXPECT_EQ(k.chemFlags, c->flags & (CH_CHIRAL | CH_RACEMIC)) << k.stereo;
    ASSERT_EQ(1, all.count);
    EXPECT_EQ(0, all[0]);
    EXPECT_EQ(k.label == kBoth ? 1 : 0, open.count);
    EXPECT_EQ(k.stereo != BS_NONE, (c->atom(0).flags & AT_STEREO_GIVEN) != 0);
    // The temporary heights are gone again.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0.f, c->atom(i).z);
  }
  // Removing the stereo bonds leaves the centre undefined.
  Chemical c = drawnCentre(BS_WEDGE);
  c->autoAssignChirality(nullptr, nullptr, 0, 0);
  EXPECT_EQ(1, c->clearChirality());
  EXPECT_EQ(kBoth, c->atom(0).flags & kBoth);
  EXPECT_TRUE(c->flags & CH_RACEMIC);
}

// A wedge on a carbon whose two methyls rank alike: the centre is tied,
// keeps no label, yet counts as defined; with no defined label the meso
// test holds, so the chemical is neither chiral nor racemic.
TEST(Chirality, TiedCentreCountsAsDefined) {
  Chemical c = chemFrom({EL_C, EL_C, EL_C, 9}, {});
  const float xy[4][2] = {{0, 0}, {1.2f, -0.7f}, {-1.2f, -0.7f}, {0, 1.4f}};
  for (int i = 0; i < 4; ++i) {
    c->atom(i).x = xy[i][0];
    c->atom(i).y = xy[i][1];
  }
  for (int k = 1; k < 4; ++k) {
    S_BO b(0, k, BT_SINGLE);
    if (k == 3) b.stereo = BS_WEDGE;
    c->addBond(b);
  }
  c->setDim(2, false);
  c->calcConnectivity(0);
  c->assignHyb();
  EXPECT_EQ(1, c->autoAssignChirality(nullptr, nullptr, 0, 0));
  EXPECT_EQ(0u, c->atom(0).flags & kBoth);
  EXPECT_EQ(0u, c->flags & (CH_CHIRAL | CH_RACEMIC));
  // Without the wedge it is no candidate at all.
  c->clearChirality();
  c->atom(0).flags &= ~AT_STEREO_GIVEN;
  EXPECT_EQ(0, c->autoAssignChirality(nullptr, nullptr, 0, 0));
}

// CHFClBr in 3D: a tetrahedron gives a label and its mirror image the
// other; a centre almost in the plane of its neighbours is undefined.
TEST(Chirality, LabelsFrom3D) {
  struct Case {
    float hz;  // height of the centre over the plane of F, Cl, Br
    uint32_t label;
  };
  const Case cases[] = {{0.5f, AT_CHIR_R}, {-0.5f, AT_CHIR_S}, {0.001f, kBoth}};
  for (const Case& k : cases) {
    Chemical c = drawnCentre(BS_NONE);
    c->setDim(3, false);
    c->atom(0).z = k.hz;
    EXPECT_EQ(1, c->autoAssignChirality(nullptr, nullptr, 0, 0));
    EXPECT_EQ(k.label, c->atom(0).flags & kBoth) << k.hz;
    EXPECT_EQ(k.label == kBoth ? AP_EITHER : 0, k.label == kBoth ? c->atom(0).parity : 0);
    EXPECT_EQ(k.hz, c->atom(0).z);
  }
}

// Selection and mask: an atom outside the selection keeps its marks.
TEST(Chirality, SelectionKeepsOtherMarks) {
  Chemical c = drawnCentre(BS_WEDGE);
  c->atom(0).flags |= kBoth;
  EXPECT_EQ(0, c->autoAssignChirality(nullptr, nullptr, 0, AT_MARKED));
  EXPECT_EQ(kBoth, c->atom(0).flags & kBoth);
  c->atom(0).flags |= AT_MARKED;
  EXPECT_EQ(1, c->autoAssignChirality(nullptr, nullptr, 0, AT_MARKED));
  EXPECT_EQ(AT_CHIR_S, c->atom(0).flags & kBoth);
}

TEST(Chirality, WedgeCarrierChoice) {
  struct Nb {
    int nNbr;
    bool ring, apo;
    int parity;
  };
  struct Case {
    std::vector<Nb> nbrs;  // in rank order, highest first
    int chosen;
  };
  const Case cases[] = {
      // A terminal chain atom wins, the lowest-ranked first.
      {{{1, false, false, 0}, {2, true, false, 0}, {1, false, false, 0}}, 2},
      {{{1, false, false, 0}, {2, true, false, 0}, {2, true, false, 0}}, 0},
      // An attachment point only when nothing else is terminal.
      {{{1, false, false, 0}, {1, false, true, 0}}, 0},
      {{{2, true, false, 0}, {1, false, true, 0}}, 1},
      // Then any chain bond.
      {{{3, false, false, 0}, {2, true, false, 0}, {2, true, false, 0}}, 0},
      // Then a ring atom that is no centre itself; else the last.
      {{{2, true, false, 0}, {2, true, false, 1}}, 0},
      {{{2, true, false, 2}, {2, true, false, 1}}, 1},
  };
  for (const Case& k : cases) {
    std::vector<S_KIV_AT> atoms(k.nbrs.size());
    std::vector<S_CHI_NEI> t(k.nbrs.size());
    for (size_t i = 0; i < k.nbrs.size(); ++i) {
      atoms[i].nNbr = uint8_t(k.nbrs[i].nNbr);
      if (k.nbrs[i].apo) atoms[i].flags |= AT_APO;
      atoms[i].parity = uint8_t(k.nbrs[i].parity);
      t[i].atom = &atoms[i];
      t[i].ringBond = k.nbrs[i].ring;
    }
    EXPECT_EQ(&atoms[size_t(k.chosen)], find_up_atom(int(t.size()), t.data())) << k.chosen;
  }
  EXPECT_EQ(nullptr, find_up_atom(0, nullptr));
}

TEST(Chirality, SignedVolume) {
  S_KIV_AT p[4];
  const float pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  S_CHI_NEI t[4];
  for (int i = 0; i < 4; ++i) {
    p[i].x = pts[i][0];
    p[i].y = pts[i][1];
    p[i].z = pts[i][2];
    t[i].atom = &p[i];
  }
  EXPECT_DOUBLE_EQ(1.0, signed_volume(t));
  std::swap(t[1], t[2]);
  EXPECT_DOUBLE_EQ(-1.0, signed_volume(t));
  p[3].z = 0;
  EXPECT_DOUBLE_EQ(0.0, signed_volume(t));
}

// Neighbour order of SMILES text: ring-closure neighbours of the centre
// come in the closure's place, the implicit hydrogen in the centre's.
TEST(Chirality, OrderFromSmiles) {
  KivString error;
  Chemical c(KivString("N[C@@H](C)C(=O)O"), &error);
  ASSERT_FALSE(c.isNull());
  c->setOrderFromSmiles(&c->atom(1));
  EXPECT_EQ(0, c->atom(0).seq);
  EXPECT_EQ(1, c->atom(1).seq);
  EXPECT_EQ(3, c->atom(2).seq);
  EXPECT_EQ(4, c->atom(3).seq);
}

// Equal-ranked undefined centres in fused rings, laid out in 2D without
// wedges: a centre whose rings all but one pass through its partner is no
// centre. In perhydroanthracene each outer bridgehead shares only the middle
// ring with an equal-ranked bridgehead of the other fusion, so all four
// lose their labels (the undefined count drops once per pair); the two
// bridgeheads of a norbornane share both rings and stay undefined.
TEST(Chirality, EqualRankedBridgeheadPairs) {
  struct Case {
    const char* smiles;
    std::vector<int> undefinedLeft;  // atoms still carrying both bits
    int count;
  } cases[] = {
      {"C1CCC2CC3CCCCC3CC2C1", {}, 2},
      {"CC1C2CCC(C2)C1C", {1, 2, 5, 7}, 4},
  };
  for (const Case& t : cases) {
    Chemical c = fromSmiles(t.smiles);
    c->nice_form(0, nullptr);
    c->setDim(2, false);
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).smilesChirality = 0;
    Array<int> open;
    EXPECT_EQ(t.count, c->autoAssignChirality(nullptr, &open, 0, 0)) << t.smiles;
    std::vector<int> left;
    for (int i = 0; i < c->nAtoms(); ++i)
      if ((c->atom(i).flags & kBoth) == kBoth) left.push_back(i);
    EXPECT_EQ(t.undefinedLeft, left) << t.smiles;
    EXPECT_EQ(int(t.undefinedLeft.size()), open.count) << t.smiles;
    EXPECT_TRUE(c->flags & CH_RACEMIC) << t.smiles;
  }
}

}  // namespace chirality_test
