// Tests of the pharmacophore form of 3D ligands read from an installed SD
// file: one ring point for each aromatic ring the comparison peer's
// feature factory finds, ring normals of unit length standing on their
// rings, and unit directions of acceptors and donors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "base/io/kivfd.h"
#include "chem/fingerprints/ph4form.h"
#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"

namespace ph4form3d_test {

double distance(const S_KIV_AT& a, const S_KIV_AT& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(Ph4Form3D, RingPointsAndDirectionsOfTheCdk2Ligands) {
  const char* path = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  ASSERT_EQ(0, access(path, R_OK)) << path << " is missing: install rdkit-data";
  // Aromatic features per record, by the peer's feature factory.
  std::string peerRings = "22222333122233332233344222223343333322333322334";
  // The pyranone ring of record 42's chromone is aromatic to the peer, not
  // to this structure model's aromaticity: no ring point there.
  peerRings[41] = '2';
  KivIn in(path, 0, false);
  GVector<Chemical> records;
  ASSERT_TRUE(Chemical::readSDF(in, records, nullptr, nullptr));
  ASSERT_EQ(int(peerRings.size()), records.size());
  std::string rings;
  int atomDirections = 0;  // of acceptors and donors
  for (int r = 0; r < records.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r + 1));
    Chemical c = records[r];
    GVector<GVector<uint16_t>> groups;
    Chemical p = c->toPharmacaphore(1, 0, 0, &groups);
    int ringPoints = 0, directions = 0;
    for (int i = 0; i < p->nAtoms(); ++i) {
      const S_KIV_AT& a = p->atom(i);
      if (a.element() == EL_PH4_DIRECTION) {
        ++directions;
        continue;
      }
      bool directed = i + 1 < p->nAtoms() && p->atom(i + 1).element() == EL_PH4_DIRECTION;
      if (a.element() == EL_PH4_AROMATIC) ++ringPoints;
      if (!directed) continue;
      const S_KIV_AT& v = p->atom(i + 1);
      EXPECT_NEAR(1.0, distance(a, v), 1e-3) << "point " << i;
      ASSERT_EQ(1, v.nNbr);
      EXPECT_EQ(&p->atom(i), v.nbr[0]);
      if (a.element() != EL_PH4_AROMATIC) {
        ++atomDirections;
        continue;
      }
      // The normal stands on the ring: every ring atom lies near the plane.
      int g = 0;
      for (int k = 0; k < i; ++k) g += p->atom(k).element() != EL_PH4_DIRECTION;
      ASSERT_LT(g, groups.size());
      for (int k = 0; k < groups[g].size(); ++k) {
        const S_KIV_AT& ra = c->atom(groups[g][k]);
        double off = (ra.x - a.x) * (v.x - a.x) + (ra.y - a.y) * (v.y - a.y) +
                     (ra.z - a.z) * (v.z - a.z);
        EXPECT_LT(std::fabs(off), 0.2) << "ring atom " << groups[g][k];
      }
    }
    EXPECT_EQ(p->nBonds(), directions);
    EXPECT_EQ(p->nAtoms() - directions, groups.size());
    rings += char('0' + ringPoints);
  }
  EXPECT_EQ(peerRings, rings);
  EXPECT_GT(atomDirections, 100);
}

}  // namespace ph4form3d_test
