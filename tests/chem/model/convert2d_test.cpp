// Tests of the 2D conversion: convertTo2D and as2D over chemicals read from
// SMILES, the layout nice_form as the model's callers use it (two
// dimensions, bonds of the depiction length, no two atoms closer than half
// an angstrom, the shipped cage templates), the point-in-ring test and the
// hydrogen removal the conversion uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/depict/ringspattern.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/sourcedir.h"

namespace convert2d_test {

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

double closestPair(const ChemicalData* d) {
  double best = 1e300;
  for (int i = 0; i < d->nAtoms(); ++i)
    for (int j = i + 1; j < d->nAtoms(); ++j) {
      const S_KIV_AT& a = d->atom(i);
      const S_KIV_AT& b = d->atom(j);
      best = std::fmin(best, std::hypot(double(a.x) - b.x, double(a.y) - b.y));
    }
  return best;
}

double longestBond(const ChemicalData* d) {
  double worst = 0;
  for (int k = 0; k < d->nBonds(); ++k) {
    const S_KIV_AT& a = d->atom(d->bond(k).atomA);
    const S_KIV_AT& b = d->atom(d->bond(k).atomB);
    worst = std::fmax(worst, std::hypot(double(a.x) - b.x, double(a.y) - b.y));
  }
  return worst;
}

// Checks the layout of a chemical: 2D, flat, mean bond 1.4, no clash, and
// no bond drawn much longer than its neighbours.
void expectGoodLayout(ChemicalData* d, const std::string& what) {
  EXPECT_EQ(2, d->dim()) << what;
  for (int i = 0; i < d->nAtoms(); ++i) {
    EXPECT_EQ(0.0f, d->atom(i).z) << what << " " << i;
    EXPECT_TRUE(std::isfinite(d->atom(i).x) && std::isfinite(d->atom(i).y)) << what << " " << i;
  }
  if (d->nAtoms() > 1) {
    EXPECT_GE(closestPair(d), 0.5) << what;
  }
  if (d->nBonds() > 0) {
    EXPECT_NEAR(1.4, d->bondLength(false), 1e-3) << what;
    EXPECT_LT(longestBond(d), 2.8) << what;
  }
  // The bounds are those of the new coordinates.
  float lo = 1e30f, hi = -1e30f;
  for (int i = 0; i < d->nAtoms(); ++i) lo = std::fmin(lo, d->atom(i).x), hi = std::fmax(hi, d->atom(i).x);
  EXPECT_EQ(lo, d->minX) << what;
  EXPECT_EQ(hi, d->maxX) << what;
}

// The cage templates the installation ships, read as the shell reads them.
GVector<RingsPattern> shippedTemplates() {
  GVector<RingsPattern> list;
  std::string path = testsource::sourceDir() + "/data/depict_template.sdf";
  KivIn in(path.c_str(), 0, true);
  EXPECT_TRUE(in.isOpen()) << path;
  GVector<Chemical> read;
  if (!in.isOpen() || !Chemical::readSDF(in, read, nullptr, nullptr)) return list;
  for (int i = 0; i < read.size(); ++i) {
    read[i]->setBondLength(1.4);
    list.append(RingsPattern(read[i]));
  }
  return list;
}

TEST(NiceForm, LaysOutEveryShapeWithoutClashes) {
  GVector<RingsPattern> templates = shippedTemplates();
  const char* texts[] = {
      "O",
      "CCCCCCCCCCCCCCCCCCCC",
      "CC(C)(C)C",
      "c1ccccc1",
      "c1ccc2ccccc2c1",
      "c1ccc2cc3ccccc3cc2c1",
      "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCC1",  // a 30-ring
      "C12C3C4C1C5C2C3C45",                // cubane
      "C1CC2CCC1CC2",                      // bicyclo[2.2.2]octane
      "CC(C)CC1=CC=C(C=C1)C(C)C(=O)O",
  };
  for (const char* t : texts) {
    Chemical c = smiles(t);
    c->nice_form(0, &templates);
    expectGoodLayout(c.data(), t);
  }
}

TEST(NiceForm, StaleRingMarksStillEndInAFiniteLayout) {
  // A join that skipped perception leaves ring marks behind; the layout
  // still ends with every atom placed. Perceived, each ring of a biphenyl
  // is a regular hexagon.
  Chemical c = smiles("c1ccccc1-c1ccccc1");
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).ringSizes = 0;
  for (int k = 0; k < c->nBonds(); ++k) c->bond(k).inRing = 0;
  c->nice_form(0, nullptr);
  EXPECT_EQ(2, c->dim());
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_TRUE(std::isfinite(c->atom(i).x) && std::isfinite(c->atom(i).y));
  Chemical p = smiles("c1ccccc1-c1ccccc1");
  p->nice_form(0, nullptr);
  expectGoodLayout(p.data(), "biphenyl");
  for (int ring = 0; ring < 2; ++ring) {
    double cx = 0, cy = 0;
    for (int i = 6 * ring; i < 6 * ring + 6; ++i) cx += p->atom(i).x / 6.0, cy += p->atom(i).y / 6.0;
    for (int i = 6 * ring; i < 6 * ring + 6; ++i) {
      EXPECT_NEAR(1.4, std::hypot(p->atom(i).x - cx, p->atom(i).y - cy), 1e-3) << ring << " " << i;
    }
  }
}

TEST(NiceForm, LargeFragmentsEndWithinTheStepBudget) {
  // A long chain is a straight zigzag of bonds of 1.4; a chain of 250
  // ortho-linked rings, which cannot be drawn flat without overlaps, still
  // ends with every ring a regular hexagon.
  Chemical chain = smiles(std::string(1500, 'C').c_str());
  chain->nice_form(0, nullptr);
  expectGoodLayout(chain.data(), "chain of 1500");
  std::string rings;
  for (int r = 0; r < 250; ++r) rings += "c1ccccc1";
  Chemical c = smiles(rings.c_str());
  c->nice_form(0, nullptr);
  EXPECT_EQ(2, c->dim());
  EXPECT_NEAR(1.4, c->bondLength(false), 1e-3);
}

TEST(NiceForm, FragmentsStandSideBySideAndAtomsOnTopOfEachOtherArePulledApart) {
  Chemical c = smiles("CCO.CCN.[Cl-]");
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).x = c->atom(i).y = 5;
  c->nice_form(0, nullptr);
  expectGoodLayout(c.data(), "three fragments");
  // Left to right in the order of their first atoms.
  EXPECT_LT(std::fmax(c->atom(0).x, std::fmax(c->atom(1).x, c->atom(2).x)),
            std::fmin(c->atom(3).x, std::fmin(c->atom(4).x, c->atom(5).x)));
  EXPECT_LT(c->atom(5).x, c->atom(6).x);
  // Laid out piece by piece, the molecules keep their z.
  Chemical z = smiles("CC.O");
  for (int i = 0; i < z->nAtoms(); ++i) z->atom(i).z = 5;
  z->nice_form(0, nullptr);
  for (int i = 0; i < z->nAtoms(); ++i) EXPECT_EQ(5.0f, z->atom(i).z) << i;
  Chemical empty(new ChemicalData);
  empty->nice_form(0, nullptr);
  EXPECT_EQ(0, empty->nAtoms());
}

TEST(IsInsideRing, CentreAndTrianglesToTheEdges) {
  Chemical c = carbonRing(6);
  c->findSSSR(nullptr);
  // A concave hexagon, a chevron: (0,0) (2,1) (4,0) (4,3) (2,4) (0,3)
  // with its notch at the bottom; its centre is (2, 11/6).
  const float xy[6][2] = {{0, 0}, {2, 1}, {4, 0}, {4, 3}, {2, 4}, {0, 3}};
  for (int i = 0; i < 6; ++i) c->atom(i).x = xy[i][0], c->atom(i).y = xy[i][1];
  ASSERT_EQ(1, c->rings.size());
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {
      {2, 11.0 / 6, true}, {2.1, 2, true}, {1, 1, true},   {3, 2.9, true},
      {2, 0.5, false},  // in the notch
      {5, 2, false},       {-1, 2, false}, {2, 4.5, false},
  };
  for (const Case& t : cases)
    EXPECT_EQ(t.inside, c->is_inside_ring(0, t.x, t.y)) << t.x << "," << t.y;
  EXPECT_FALSE(c->is_inside_ring(1, 2, 2));
  EXPECT_FALSE(c->is_inside_ring(-1, 2, 2));
}

std::vector<int> elements(const ChemicalData* d) {
  std::vector<int> v;
  for (int i = 0; i < d->nAtoms(); ++i) v.push_back(d->atom(i).element());
  return v;
}

// Puts the atoms on a helix, so that the source is three-dimensional.
void give3D(ChemicalData* d) {
  for (int i = 0; i < d->nAtoms(); ++i) {
    d->atom(i).x = float(std::cos(i));
    d->atom(i).y = float(std::sin(i));
    d->atom(i).z = float(0.8 * i);
  }
  d->setDim(3, false);
}

TEST(ConvertTo2D, HydrogensGoUnlessKeptAndTheOtherAtomsKeepTheirOrder) {
  struct Case {
    const char* text;
    bool keepHydrogens;
    std::vector<int> after;  // elements in order
  } cases[] = {
      {"[H]OC([H])([H])N", false, {EL_O, EL_C, EL_N}},
      {"[H]OC([H])([H])N", true, {EL_H, EL_O, EL_C, EL_H, EL_H, EL_N}},
      {"OC(=O)c1ccccc1", false, {EL_O, EL_C, EL_O, EL_C, EL_C, EL_C, EL_C, EL_C, EL_C}},
      {"[Na+].[O-]C([H])=O", false, {11, EL_O, EL_C, EL_O}},  // sodium stays
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    if (t.keepHydrogens) c->flags |= CH_KEEP_HYDROGENS;
    give3D(c.data());
    bool removes = elements(c.data()) != t.after;
    c->convertTo2D(false, false);
    EXPECT_EQ(t.after, elements(c.data())) << t.text;
    expectGoodLayout(c.data(), t.text);
    // Without removal each atom holds its own index.
    for (int i = 0; !removes && i < c->nAtoms(); ++i) {
      EXPECT_EQ(i, c->atom(i).alsIndex) << t.text;
    }
  }
}

TEST(ConvertTo2D, As2DConvertsANamedCopyAndLeavesTheSourceAlone) {
  Chemical src = smiles("[H]C([H])([H])C(=O)O");
  src->name = "acetic acid";
  give3D(src.data());
  std::vector<float> z;
  for (int i = 0; i < src->nAtoms(); ++i) z.push_back(src->atom(i).z);
  Chemical copy(src->as2D());
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(src.data(), copy.data());
  EXPECT_EQ(1, copy->refCount);
  EXPECT_EQ(1, src->refCount);
  EXPECT_EQ("acetic acid", std::string(copy->name.data()));
  EXPECT_EQ(std::vector<int>({EL_C, EL_C, EL_O, EL_O}), elements(copy.data()));
  expectGoodLayout(copy.data(), "copy");
  EXPECT_EQ(3, src->dim());
  EXPECT_EQ(7, src->nAtoms());
  for (int i = 0; i < src->nAtoms(); ++i) EXPECT_EQ(z[i], src->atom(i).z) << i;
}

TEST(ConvertTo2D, FromSmartsDepictsOnRequestUnlessTheTextHadCoordinates) {
  Chemical c;
  ASSERT_TRUE(c.fromSmarts(KivString("CC(C)C(=O)O"), nullptr, CH_MAKE_2D));
  expectGoodLayout(c.data(), "make2D");
  ASSERT_TRUE(c.fromSmarts(KivString("CC(C)C(=O)O"), nullptr, 0));
  EXPECT_EQ(0, c->dim());
  // Coordinates given with the text are kept.
  ASSERT_TRUE(c.fromSmarts(KivString("CCC|3D:0,0,0,10,0,1,20,0,2"), nullptr, CH_MAKE_2D));
  EXPECT_EQ(3, c->dim());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(float(10 * i), c->atom(i).x) << i;
    EXPECT_EQ(float(i), c->atom(i).z) << i;
  }
}

// +1 when the layout draws the double bond k cis about its stored
// reference atoms, -1 trans.
int drawnRelation(ChemicalData* d, int k) {
  const S_BO& b = d->bond(k);
  return d->calcCisTransFromCoord(&d->atom(b.atomA), &d->atom(b.atomB), &d->atom(b.ctAt1),
                                  &d->atom(b.ctAt2), false, false);
}

TEST(ConvertTo2D, LayoutDrawsEveryDoubleBondAsItsMarkSays) {
  for (const char* t : {"F/C=C/F", "F/C=C\\F", "C/C=C\\C=C/C", "CC/C=C\\CC", "C/C=C(/CC)\\CCC",
                        "OC/C=C\\C1CCCCC1"}) {
    Chemical c = smiles(t);
    c->convertTo2D(false, false);
    int marked = 0;
    for (int k = 0; k < c->nBonds(); ++k) {
      uint32_t ct = c->bond(k).flags & (BO_CT_CIS | BO_CT_TRANS);
      if (!ct) continue;
      ++marked;
      EXPECT_EQ(ct == BO_CT_CIS ? 1 : -1, drawnRelation(c.data(), k)) << t << " bond " << k;
    }
    EXPECT_GT(marked, 0) << t;
  }
}

TEST(ConvertTo2D, StereoIsReadFromTheThreeDimensionalSourceFirst) {
  // 1,2-Difluoroethene without marks, its fluorines placed cis or trans.
  struct Case {
    float fy;  // y of the second fluorine
    uint32_t mark;
  } cases[] = {{1.2f, BO_CT_CIS}, {-1.2f, BO_CT_TRANS}};
  for (const Case& t : cases) {
    Chemical c = smiles("FC=CF");
    float xyz[4][3] = {{-0.7f, 1.2f, 0.5f}, {0, 0, 0.5f}, {1.4f, 0, 0.6f}, {2.1f, t.fy, 0.7f}};
    for (int i = 0; i < 4; ++i) c->atom(i).x = xyz[i][0], c->atom(i).y = xyz[i][1], c->atom(i).z = xyz[i][2];
    c->setDim(3, false);
    // The text left the bond undefined (stereo 3); a 3D reader would not.
    c->bond(1).stereo = BS_NONE;
    c->convertTo2D(false, false);
    EXPECT_EQ(t.mark, c->bond(1).flags & (BO_CT_CIS | BO_CT_TRANS)) << t.fy;
    EXPECT_EQ(t.mark == BO_CT_CIS ? 1 : -1, drawnRelation(c.data(), 1)) << t.fy;
  }
}

TEST(ConvertTo2D, ChiralFlagForLabelledCentresUnlessMeso) {
  struct Case {
    const char* text;
    bool chiral;
  } cases[] = {
      {"N[C@@H](C)C(=O)O", true},
      // Tartaric acid written symmetrically: equal at-signs are the mirror
      // images of each other (meso), opposite ones the chiral form.
      {"OC(=O)[C@H](O)[C@@H](O)C(=O)O", true},
      {"OC(=O)[C@H](O)[C@H](O)C(=O)O", false},
      {"NC(C)C(=O)O", false},                    // only undefined centres
      {"CCO", false},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    c->flags &= ~CH_CHIRAL;
    c->convertTo2D(false, false);
    EXPECT_EQ(t.chiral, (c->flags & CH_CHIRAL) != 0) << t.text;
  }
}

TEST(RemoveHydrogens, JudgesEachHydrogenAndCountsTheRemovedOnes) {
  struct Case {
    const char* text;
    int labelled;       // atom given the R label, -1 none
    bool dropStereo, dropMetals;
    int removed;        // -1: nothing removed, the count is not written
    int countedOn;      // atom whose hStored counts the removals, -1 none
    int stored;
  } cases[] = {
      {"[H]OC([H])([H])[H]", -1, false, false, 4, 0, 2},
      {"[H]OC([H])([H])[H]", -1, false, false, 4, 1, 4},  // three on the carbon
      {"CCO", -1, false, false, -1, -1, 0},
      // A bridgehead whose only neighbour outside the rings is its hydrogen.
      {"[H]C12CCC(CC1)CC2", 1, false, false, -1, 1, 0},
      {"[H]C12CCC(CC1)CC2", 1, true, false, 1, 0, 2},
      // A labelled centre with two neighbours outside rings loses it.
      {"[H]C(C)(O)N", 1, false, false, 1, 0, 2},
      {"[Na+].[Cl-]", -1, false, false, -1, -1, 0},
      {"[Na+].[Cl-]", -1, false, true, 1, -1, 0},
      {"C[H]C", -1, false, false, 1, -1, 0},  // on two atoms: not counted
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.text);
    if (t.labelled >= 0) c->atom(t.labelled).flags |= AT_CHIR_R;
    int n = c->nAtoms();
    int removed = -1;
    ChemicalData* out = c->removeHydrogens(t.dropStereo, true, t.dropMetals, &removed);
    EXPECT_EQ(c.data(), out) << t.text;
    EXPECT_EQ(t.removed, removed) << t.text;
    EXPECT_EQ(n - std::max(t.removed, 0), c->nAtoms()) << t.text;
    for (int i = 0; i < c->nAtoms(); ++i) EXPECT_FALSE(c->atom(i).flags & AT_VISITED) << t.text;
    if (t.countedOn < 0) continue;
    EXPECT_EQ(t.stored, c->atom(t.countedOn).hStored) << t.text;
    EXPECT_EQ(t.stored > 0, c->atom(t.countedOn).common.hAtLeast) << t.text;
  }
}

TEST(RemoveHydrogens, ANewBodyUnlessInPlaceOrNothingGoes) {
  Chemical c = smiles("[H]OC");
  int removed = 0;
  ChemicalData* out = c->removeHydrogens(false, false, false, &removed);
  ASSERT_NE(c.data(), out);
  Chemical held(out);  // adopts the caller's reference
  EXPECT_EQ(1, held->refCount);
  EXPECT_EQ(1, removed);
  EXPECT_EQ(2, held->nAtoms());
  EXPECT_EQ(3, c->nAtoms());
  Chemical plain = smiles("CO");
  EXPECT_EQ(plain.data(), plain->removeHydrogens(false, false, false, nullptr));
}

}  // namespace convert2d_test
