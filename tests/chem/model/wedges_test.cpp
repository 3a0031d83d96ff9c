// Tests of wedge and hash bonds: drawn from the centre labels and read
// back to the same labels (a table of SMILES and first_5K), fused centres
// given a hydrogen, undefined centres, one wedge on request, ambiguous
// drawings, mirroring and the texts of centres whose label changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/wedges.h"
#include "tests/chem/model/chemfixture.h"

namespace wedges_test {

const uint32_t kLabels = AT_CHIR_S | AT_CHIR_R;

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

std::vector<uint32_t> labels(const ChemicalData* d, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(d->atom(i).flags & kLabels);
  return out;
}

bool anyDefined(const std::vector<uint32_t>& l) {
  for (uint32_t x : l)
    if (x == AT_CHIR_S || x == AT_CHIR_R) return true;
  return false;
}

int wedgeBonds(const ChemicalData* d) {
  int n = 0;
  for (int k = 0; k < d->nBonds(); ++k)
    n += d->bond(k).stereo == BS_WEDGE || d->bond(k).stereo == BS_HASH;
  return n;
}

// Labels from the SMILES text (with assign: S and R in turn on every
// centre the chemical has), a 2D layout, wedges, then the labels read back
// from the wedges; empty when they agree, else the labels before and
// after. labelled tells whether a centre had a label.
std::string reread(const std::string& text, bool addHydrogens, bool assign, bool* labelled) {
  Chemical c(KivString(text.c_str()), nullptr);
  *labelled = false;
  if (c.isNull()) return "";
  int n = c->nAtoms();
  if (assign) {
    Array<int> centres;
    c->autoAssignChirality(&centres, nullptr, 0, 0);
    for (int k = 0; k < centres.count; ++k) {
      S_KIV_AT& a = c->atom(centres[k]);
      a.flags = (a.flags & ~kLabels) | (k % 2 ? AT_CHIR_R : AT_CHIR_S);
    }
  }
  std::vector<uint32_t> before = labels(c.data(), n);
  if (!anyDefined(before)) return "";
  *labelled = true;
  c->setDim(2, true);
  c->nice_form(0, nullptr);
  c->autoAssignChiralBonds2D(addHydrogens);
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).smilesChirality = 0;
  c->autoAssignChirality(nullptr, nullptr, 0, 0);
  std::vector<uint32_t> after = labels(c.data(), n);
  if (after == before) return "";
  std::string s = text + ":";
  for (int i = 0; i < n; ++i)
    if (before[i] != after[i])
      s += " " + std::to_string(i) + " " + std::to_string(before[i] >> 18) + "->" +
           std::to_string(after[i] >> 18);
  return s;
}

TEST(AutoAssignChiralBonds2D, WedgesReadBackToTheSameLabels) {
  const char* texts[] = {
      "F[C@H](Cl)Br", "F[C@@H](Cl)Br", "C[C@@H](N)C(=O)O", "C[C@H](O)[C@@H](C)N",
      "N[C@@H]1CCCC[C@H]1O", "[H][C@]12CCCC[C@@]1(C)CCC2", "C[C@]1(O)CCCC[C@@H]1N",
      "O[C@@H]1C[C@H](N)[C@@H](C)C1",
      ("C[C@@]12CC[C@H](O)C[C@@H]1CC[C@@H]1[C@@H]2CC[C@]2(C)"
       "[C@H](O)CC[C@@H]12"),
  };
  for (const char* t : texts)
    for (bool addH : {false, true}) {
      bool labelled = false;
      EXPECT_EQ("", reread(t, addH, false, &labelled)) << addH;
      EXPECT_TRUE(labelled) << t;
    }
}

// first_5K has no stereo marks: its centres are given labels.
TEST(AutoAssignChiralBonds2D, First5KCentresReadBackToTheirLabels) {
  std::vector<std::string> texts = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(texts.empty()) << kFirst5K << " (rdkit-data)";
  bool anyLabelled = false;
  for (const std::string& t : texts) {
    bool labelled = false;
    EXPECT_EQ("", reread(t, true, true, &labelled));
    anyLabelled |= labelled;
  }
  EXPECT_TRUE(anyLabelled);
}

// A 2D depiction of the SMILES text.
Chemical depicted(const char* text) {
  Chemical c = smiles(text);
  c->setDim(2, true);
  c->nice_form(0, nullptr);
  return c;
}

TEST(AutoAssignChiralBonds2D, FusedCentreWithThreeNeighboursGetsAHydrogen) {
  // Both bridgeheads of a fused system carry the hydrogen as their only
  // free bond; each wedges its neighbours' shared bond.
  const char* text = "C1CC[C@H]2NCCC[C@@H]2C1";
  Chemical with = depicted(text);
  int n = with->nAtoms();
  EXPECT_GT(with->autoAssignChiralBonds2D(true), 0);
  ASSERT_EQ(n + 2, with->nAtoms());
  for (int k = n; k < n + 2; ++k) {
    const S_KIV_AT& h = with->atom(k);
    EXPECT_EQ(EL_H, h.element());
    ASSERT_EQ(1, h.nNbr);
    bool reversed = true;
    const S_BO* b = with->findBond(h.nbr[0], &h, &reversed);
    ASSERT_NE(nullptr, b);
    EXPECT_FALSE(reversed);  // from the centre
    EXPECT_TRUE(b->stereo == BS_WEDGE || b->stereo == BS_HASH);
  }
  Chemical without = depicted(text);
  without->autoAssignChiralBonds2D(false);
  EXPECT_EQ(n, without->nAtoms());
}

TEST(AutoAssignChiralBonds2D, UndefinedCentreCountedWithoutWedge) {
  Chemical c = depicted("FC(Cl)(Br)I");
  c->atom(1).flags |= AT_CHIR_S | AT_CHIR_R;
  c->bond(0).stereo = BS_WEDGE;  // an old wedge at the centre goes
  EXPECT_EQ(1, c->autoAssignChiralBonds2D(false));
  EXPECT_EQ(0, wedgeBonds(c.data()));
}

TEST(AutoAssignChiralBonds2D, NothingOutsideTwoDimensions) {
  struct Case {
    const char* text;
    int dim;
  } cases[] = {{"F[C@H](Cl)Br", 0}, {"F[C@H](Cl)Br", 3}, {"[Na+]", 2}};
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    c->setDim(t.dim, false);
    EXPECT_EQ(0, c->autoAssignChiralBonds2D(true)) << t.text << t.dim;
    EXPECT_EQ(0, wedgeBonds(c.data())) << t.text << t.dim;
  }
}

TEST(AutoAssignChiralBonds2D, TwoDimensionalConversionDrawsTheWedges) {
  const char* texts[] = {"F[C@H](Cl)Br", "[H][C@@](F)(Cl)CC", "C[C@H](O)[C@@H](C)N"};
  for (const char* text : texts) {
    Chemical c = smiles(text);
    c->convertTo2D(false, false);
    std::vector<uint32_t> before = labels(c.data(), c->nAtoms());
    ASSERT_TRUE(anyDefined(before)) << text;
    EXPECT_GT(wedgeBonds(c.data()), 0) << text;
    // Perceived again (the removal of hydrogens leaves that to the
    // caller), the labels come from the wedges alone.
    for (int i = 0; i < c->nAtoms(); ++i) {
      c->atom(i).smilesChirality = 0;
      c->atom(i).flags &= ~kLabels;
    }
    c->processChemical_new(true);
    EXPECT_EQ(before, labels(c.data(), c->nAtoms())) << text;
  }
}

TEST(SetStereo, OneWedgeShowingTheRequestedLabel) {
  struct Case {
    int requested;  // E_ATEO, 0: the label
    uint32_t label;
    bool ok;
    uint32_t readBack;
  } cases[] = {
      {0, AT_CHIR_S, true, AT_CHIR_S},
      {0, AT_CHIR_R, true, AT_CHIR_R},
      {2, AT_CHIR_S, true, AT_CHIR_R},
      {1, AT_CHIR_S | AT_CHIR_R, true, AT_CHIR_S},
      {0, AT_CHIR_S | AT_CHIR_R, false, 0},
      {0, 0, false, 0},
  };
  for (const Case& t : cases) {
    Chemical c = depicted("FC(Cl)(Br)I");
    c->atom(1).flags = (c->atom(1).flags & ~kLabels) | t.label;
    int index = -1, stereo = -1;
    bool swapped = true;
    ASSERT_EQ(t.ok, c->setStereo(&c->atom(1), t.requested, &index, &stereo, &swapped))
        << t.requested << " " << t.label;
    if (!t.ok) {
      EXPECT_EQ(0, wedgeBonds(c.data()));
      continue;
    }
    ASSERT_GE(index, 0);
    EXPECT_EQ(stereo, c->bond(index).stereo);
    EXPECT_EQ(1, c->bond(index).atomA);
    EXPECT_EQ(1, wedgeBonds(c.data()));
    c->autoAssignChirality(nullptr, nullptr, 0, 0);
    EXPECT_EQ(t.readBack, c->atom(1).flags & kLabels) << t.requested << " " << t.label;
  }
  Chemical flat = smiles("F[C@H](Cl)Br");
  flat->setDim(3, false);
  EXPECT_FALSE(flat->setStereo(&flat->atom(1), 0, nullptr, nullptr, nullptr));
}

TEST(HasBad2DChiralCenters, FlatCarrierCannotFixTheLabel) {
  Chemical good = depicted("F[C@H](Cl)Br");
  EXPECT_FALSE(good->hasBad2DChiralCenters(false));
  // Every atom on one line: no lift gives a volume.
  Chemical line = smiles("F[C@](Cl)(Br)I");
  line->setDim(2, true);
  for (int i = 0; i < line->nAtoms(); ++i) line->atom(i).x = float(i);
  EXPECT_TRUE(line->hasBad2DChiralCenters(false));
  for (int dim : {0, 3}) {
    line->setDim(dim, false);
    EXPECT_FALSE(line->hasBad2DChiralCenters(false)) << dim;
  }
}

TEST(InvertStereoBonds, TwiceRestoresAndOtherValuesStay) {
  Chemical c = smiles("CC(C)(C)C(C)C");
  const int before[] = {BS_WEDGE, BS_HASH, BS_NONE, BS_EITHER, BS_CIS_TRANS_UNDEFINED, BS_WEDGE};
  const int once[] = {BS_HASH, BS_WEDGE, BS_NONE, BS_EITHER, BS_CIS_TRANS_UNDEFINED, BS_HASH};
  ASSERT_EQ(6, c->nBonds());
  for (int k = 0; k < 6; ++k) c->bond(k).stereo = uint8_t(before[k]);
  c->invertStereoBonds();
  for (int k = 0; k < 6; ++k) EXPECT_EQ(once[k], c->bond(k).stereo) << k;
  c->invertStereoBonds();
  for (int k = 0; k < 6; ++k) EXPECT_EQ(before[k], c->bond(k).stereo) << k;
}

TEST(FindBond, EitherDirectionWithItsOrientation) {
  Chemical c = smiles("CCO");
  bool reversed = true;
  EXPECT_EQ(&c->bond(0), c->findBond(&c->atom(0), &c->atom(1), &reversed));
  EXPECT_FALSE(reversed);
  EXPECT_EQ(&c->bond(0), c->findBond(&c->atom(1), &c->atom(0), &reversed));
  EXPECT_TRUE(reversed);
  EXPECT_EQ(nullptr, c->findBond(&c->atom(0), &c->atom(2), &reversed));
}

TEST(UnfixChangedStereoCenters, TextsOfChangedCentreAndItsSmallestBranchesGo) {
  struct Case {
    const char* text;  // centre at atom 1, its chain branch from atom 3 on
    uint32_t oldLabel, newLabel;
    int cleared;
  } cases[] = {
      // Three neighbours: the centre and one smallest branch.
      {"FC(Cl)OCC", AT_CHIR_S, AT_CHIR_R, 2},
      {"FC(Cl)OCC", AT_CHIR_S, AT_CHIR_S | AT_CHIR_R, 2},
      {"FC(Cl)OCC", AT_CHIR_R, AT_CHIR_R, 0},
      // Four neighbours: the two smallest branches.
      {"FC(Cl)(OCC)Br", AT_CHIR_R, AT_CHIR_S, 3},
  };
  for (const Case& t : cases) {
    Chemical older = smiles(t.text);
    Chemical newer = smiles(t.text);
    for (int i = 0; i < newer->nAtoms(); ++i) {
      KivString text(std::to_string(i).c_str());
      older->atom(i).text = text;
      newer->atom(i).text = text;
    }
    older->atom(1).flags = (older->atom(1).flags & ~kLabels) | t.oldLabel;
    newer->atom(1).flags = (newer->atom(1).flags & ~kLabels) | t.newLabel;
    unfixChangedStereoCenters(older.data(), newer.data());
    int cleared = 0;
    for (int i = 0; i < newer->nAtoms(); ++i) cleared += newer->atom(i).text.isEmpty();
    EXPECT_EQ(t.cleared > 0, newer->atom(1).text.isEmpty()) << t.text;
    EXPECT_EQ(t.cleared, cleared) << t.text;
    for (int i = 3; i < 6; ++i)  // the large branch keeps its texts
      EXPECT_FALSE(newer->atom(i).text.isEmpty()) << t.text << " " << i;
  }
}

}  // namespace wedges_test
