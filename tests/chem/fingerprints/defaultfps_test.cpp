// Tests of the default fingerprints of chemicals: the combination layout,
// pharmacophore triplet bits, the cache and its distance, and the bond-pair
// 3D key (a hand-worked exact key, straight pairs, shared atoms, near
// bonds and the spread of rotatable pairs), and 3D triplets of chemicals
// and of their pharmacophore form.
#include "chem/fingerprints/defaultfps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/atomcodes.h"
#include "chem/model/chemdata.h"

namespace defaultfps_test {

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// A chain of carbons at the given 3D points, bonded in order.
Chemical chain3D(const std::vector<std::array<float, 3>>& pts) {
  ChemicalData* d = new ChemicalData();
  for (const auto& p : pts) {
    S_KIV_AT a;
    a.common.element = EL_C;
    a.x = p[0];
    a.y = p[1];
    a.z = p[2];
    d->addAtom(a);
  }
  for (size_t i = 1; i < pts.size(); ++i) d->addBond(S_BO(int(i - 1), int(i), BT_SINGLE));
  d->calcConnectivity(0);
  d->setDim(3, false);
  return Chemical(d);
}

TEST(DefaultFps, CombinationIsPathsThenTriplets) {
  Chemical c = smiles("CC(C)Cc1ccc(O)cc1N");
  KivBitSet combo = c->get_combo_fp();
  ASSERT_EQ(combo.size(), 1536);
  KivBitSet paths = c->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1024);
  KivBitSet ph4 = c->get_triplet_fp(512);
  EXPECT_GT(ph4.weight(), 0);
  for (int i = 0; i < 1024; ++i) EXPECT_EQ(combo[i], paths[i]) << i;
  for (int i = 0; i < 512; ++i) EXPECT_EQ(combo[1024 + i], ph4[i]) << i;
}

TEST(DefaultFps, PharmacophoreTriplets) {
  // Fewer than three points, or points one bond apart: no bit.
  EXPECT_EQ(smiles("CO")->get_triplet_fp(1536).weight(), 0);
  EXPECT_EQ(smiles("CCC")->get_triplet_fp(1536).weight(), 0);
  // The three hydrophobic ends of isobutane (class 5), two bonds apart.
  S_FP_STAT def(1536, 0, 0, "", "", "ph4", FP_HASHED);
  const unsigned short l[6] = {5, 2, 5, 2, 5, 2};
  KivBitSet fp = smiles("CC(C)C")->get_triplet_fp(1536);
  EXPECT_EQ(fp.size(), 1536);
  EXPECT_EQ(fp.weight(), 1);
  EXPECT_TRUE(fp[int(def.chain_hash_sym(l, 6, 1535, 37))]);
}

TEST(DefaultFps, CacheAndDistance) {
  Chemical a = smiles("c1ccccc1O"), b = smiles("c1ccccc1N");
  EXPECT_EQ(chemical_dist(a.data(), nullptr, 0), 1.0);
  EXPECT_EQ(chemical_dist(nullptr, b.data(), 0), 1.0);
  EXPECT_EQ(a->store_default_fp(0).size(), 1536);
  EXPECT_EQ(a->store_default_fp(7).size(), 0);
  EXPECT_TRUE(a->fpCache.isNull());
  double d = chemical_dist(a.data(), b.data(), 0);
  EXPECT_GT(d, 0.0);
  EXPECT_LT(d, 1.0);
  EXPECT_EQ(a->fpCache.size(), 1536);
  EXPECT_DOUBLE_EQ(d, TanimotoDistance(a->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536),
                                       b->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536), 5));
  // No triplet bits on either side: nothing differs.
  Chemical m = smiles("C"), e = smiles("CC");
  EXPECT_EQ(chemical_dist(m.data(), e.data(), 1), 0.0);
  a->clear_fp();
  EXPECT_TRUE(a->fpCache.isNull());
}

TEST(DefaultFps, BondPairKeyOfFourAtoms) {
  // A-B along y, B-C along x (1.5 A), C-D along z: torsion -90 degrees,
  // both bond cosines -0.447: key (5, 16, 16, 8), hashed by hand to 5433.
  Chemical c = chain3D({{2, 1, 0}, {1.5f, 0, 0}, {0, 0, 0}, {-0.5f, 0, 1}});
  KivBitSet exact(8192, 0);
  hashFourAtoms(&c->atom(0), &c->atom(1), &c->atom(2), &c->atom(3), true, exact);
  EXPECT_EQ(exact.weight(), 1);
  EXPECT_TRUE(exact[5433]);
  KivBitSet spread(8192, 0);
  hashFourAtoms(&c->atom(0), &c->atom(1), &c->atom(2), &c->atom(3), false, spread);
  EXPECT_TRUE(spread[5433]);
  EXPECT_GT(spread.weight(), 1);
  EXPECT_LE(spread.weight(), 81);
  // Four atoms on a line have no torsion.
  Chemical line = chain3D({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  KivBitSet none(8192, 0);
  hashFourAtoms(&line->atom(0), &line->atom(1), &line->atom(2), &line->atom(3), false, none);
  EXPECT_EQ(none.weight(), 0);
}

TEST(DefaultFps, BondPairKeysOfChains) {
  Chemical four = chain3D({{2, 1, 0}, {1.5f, 0, 0}, {0, 0, 0}, {-0.5f, 0, 1}});
  // All pairs: the first and last bonds share no atom; one bit.
  EXPECT_EQ(four->get_recore_fp2(8192, true, nullptr).weight(), 1);
  // Rotatable pairs joined by one bond set nothing.
  EXPECT_EQ(four->get_recore_fp2(8192, false, nullptr).weight(), 0);
  Chemical five = chain3D({{0, 0, 0}, {1.2f, 0.8f, 0.1f}, {2.5f, 0, -0.2f}, {3.7f, 0.9f, 0.4f},
                           {4.4f, 0.2f, 1.5f}});
  int w = five->get_recore_fp2(8192, false, nullptr).weight();
  EXPECT_GT(w, 1);
  EXPECT_LE(w, 81);
  // All pairs of five atoms: (0-1, 2-3), (0-1, 3-4), (1-2, 3-4).
  int all = five->get_recore_fp2(8192, true, nullptr).weight();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, 3);
}

TEST(DefaultFps, ThreeDimensionalTripletKeys) {
  // Three carbons 1.17 A apart: one element triplet; with spread
  // distances the shifted-up bins too; no point atoms among them.
  Chemical c = chain3D({{0, 0, 0}, {1.17f, 0, 0}, {0.585f, 1.0132545f, 0}});
  EXPECT_EQ(c->get_ph4_fp(1536, false, 0).weight(), 1);
  EXPECT_EQ(c->get_ph4_fp(1536, false, FP_FUZZY_DISTANCES).weight(), 4);
  EXPECT_EQ(c->get_ph4_fp(1536, false, FP_PH4_POINTS).weight(), 0);
  // All atoms of a chain of three are on its two rotatable bonds.
  EXPECT_EQ(c->get_recore_fp(1536, true).weight(), 1);
  EXPECT_EQ(c->get_recore_fp(1536, false).weight(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(c->atom(i).flags & 0x100) << i;
}

// With convert the triplets are those of the pharmacophore form: point
// codes in place of elements, so the point-only keys are no longer empty.
TEST(DefaultFps, ThreeDimensionalTripletsOfThePharmacophoreForm) {
  const char* path = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  ASSERT_EQ(0, access(path, R_OK)) << path << " is missing: install rdkit-data";
  KivIn in(path, 0, false);
  GVector<Chemical> records;
  ASSERT_TRUE(Chemical::readSDF(in, records, nullptr, nullptr));
  ASSERT_GE(records.size(), 5);
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE("record " + std::to_string(r + 1));
    Chemical c = records[r];
    Chemical form = c->toPharmacaphore(1, 0, 0);
    ASSERT_GE(form->nAtoms(), 3);
    EXPECT_EQ(c->get_ph4_fp(1536, false, FP_PH4_POINTS).weight(), 0);
    KivBitSet points = c->get_ph4_fp(1536, true, FP_PH4_POINTS);
    EXPECT_GT(points.weight(), 0);
    EXPECT_TRUE(points == form->get_ph4_fp(1536, false, FP_PH4_POINTS));
    KivBitSet all = c->get_ph4_fp(1536, true, 0);
    EXPECT_TRUE(all == form->get_ph4_fp(1536, false, 0));
    EXPECT_FALSE(all == c->get_ph4_fp(1536, false, 0));
  }
}

TEST(DefaultFps, PathFragmentCounts) {
  std::vector<int> counts(64, -1);
  chemical_frag_fp(nullptr, counts.data(), 1, 3, 64, 1);
  EXPECT_EQ(counts, std::vector<int>(64, 0));
  Chemical c = smiles("CCO");
  chemical_frag_fp(c.data(), counts.data(), 1, 3, 64, 1);
  int total = 0;
  for (int v : counts) total += v;
  EXPECT_GT(total, 0);
}

}  // namespace defaultfps_test
