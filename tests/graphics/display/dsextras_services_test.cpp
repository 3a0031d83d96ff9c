// The least forms behind the extra passes, on ubiquitin: the close pairs of
// the cell grid equal those of the plain all-pairs search, and the
// segments follow the entry's HELIX and SHEET records.
#include <gtest/gtest.h>

#include "tests/graphics/display/dsfixture.h"

#include <set>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/forcefield/energy/pairlists.h"
#include "graphics/display/dsextras_services.h"

namespace dsextras_services_test {

using Ubiquitin = dsfixture::Ubiquitin;

bool bonded(const S_AT* a, const S_AT* b) {
  for (int i = 0; a->nb && a->nb[i]; ++i)
    if (a->nb[i] == b) return true;
  return false;
}

TEST_F(Ubiquitin, CloseNonbondedPairsMatchTheAllPairsSearch) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->selMask & 1u) atoms.push_back(a);
  ASSERT_GT(atoms.size(), 600u);
  for (double reach : {2.9, 4.0}) {
    std::set<std::pair<S_AT*, S_AT*>> want;
    int oneThree = 0;
    for (size_t i = 0; i < atoms.size(); ++i)
      for (size_t j = i + 1; j < atoms.size(); ++j) {
        S_AT *a = atoms[i], *b = atoms[j];
        const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
        if (dx * dx + dy * dy + dz * dz >= reach * reach || bonded(a, b)) continue;
        bool common = false;
        for (int k = 0; a->nb && a->nb[k] && !common; ++k) common = bonded(a->nb[k], b);
        if (common) {
          ++oneThree;
          continue;
        }
        want.insert({a, b});
      }
    std::vector<std::pair<S_AT*, S_AT*>> got;
    nonbondedPairs(sh->cuob, reach, got);
    EXPECT_EQ(got.size(), want.size()) << reach;
    const std::set<std::pair<S_AT*, S_AT*>> gotSet(got.begin(), got.end());
    EXPECT_EQ(gotSet, want) << reach;
    EXPECT_GT(oneThree, 0);  // the exclusion mattered
  }
  std::vector<std::pair<S_AT*, S_AT*>> none;
  nonbondedPairs(sh->cuob, 0, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(Ubiquitin, SegmentsFollowTheHelixAndSheetRecords) {
  std::vector<S_VE> seg;
  ASSERT_EQ(dsspSegment(sh->cuob->firstMol, seg), 1);
  ASSERT_GE(seg.size(), 3u);
  EXPECT_EQ(seg.front().re, sh->cuob->firstMol->firstRes);
  EXPECT_EQ(seg.front().code, '_');
  EXPECT_EQ(seg.back().code, 0);
  // The alpha helix 23-34 (56-59 is a 3-10 helix, which counts as coil);
  // strands of the sheet; coil between them.
  std::string codes;
  std::vector<std::pair<int, int>> helices;
  int residues = 0;
  for (size_t i = 1; i + 1 < seg.size(); ++i) {
    codes += seg[i].code;
    residues += seg[i].length;
    if (seg[i].code == 'H') helices.push_back({seg[i].re->number, seg[i].length});
  }
  EXPECT_EQ(helices, (std::vector<std::pair<int, int>>{{34, 12}})) << codes;
  EXPECT_EQ(codes, "E_E_H_E_E_E_");
  EXPECT_NE(codes.find('E'), std::string::npos) << codes;
  EXPECT_EQ(codes.find("HH"), std::string::npos) << codes;  // coil separates segments
  EXPECT_EQ(residues, sh->cuob->firstMol->nRes) << codes;
  // Helix ends lie on the fitted axis, inside the helix's alpha carbons.
  for (size_t i = 1; i + 1 < seg.size(); ++i) {
    if (seg[i].code != 'H') continue;
    double lo = 1e9;
    for (S_RE* re = sh->cuob->firstMol->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
        if (std::string(a->name) != "ca") continue;
        const double dx = a->x - seg[i].p[0], dy = a->y - seg[i].p[1], dz = a->z - seg[i].p[2];
        lo = std::min(lo, dx * dx + dy * dy + dz * dz);
      }
    EXPECT_GT(lo, 1.0) << seg[i].re->number;  // not an alpha carbon itself
    EXPECT_LT(lo, 9.0) << seg[i].re->number;
  }
}

}  // namespace dsextras_services_test
