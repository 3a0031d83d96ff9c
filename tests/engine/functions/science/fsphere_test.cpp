// The sphere search: the atoms of 1ubi near residue 40 against scipy's
// k-d tree, the cube grid against the scan mode it falls back to and
// against distances counted directly, the radii mode, the warning of a
// sparse grid, and no source points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/functions/science/fsphere.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/functions/objects/valuefixture.h"

namespace fsphere_test {

class SphereTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    if (HasFatalFailure()) return;
    readUbiquitin();
  }
  // Every atom of the first object, in chain order.
  static std::vector<S_AT*> allAtoms() {
    std::vector<S_AT*> v;
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) v.push_back(a);
    return v;
  }
  // Chain positions of the atoms the search marks (target: every atom of
  // slot 0), and whether it ran.
  static std::set<int> search(const std::vector<float>& p, const float* radii, double r) {
    sh->tmpAtomSlot = VK_TMP_SLOT_START;
    std::set<int> found;
    if (!f_sPHERE(nullptr, p.data(), static_cast<int>(p.size() / 3), radii, 0, 0, r)) return {-1};
    const uint32_t bit = slotBit(VK_TMP_SLOT_START);
    int k = 0;
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next, k++)
      if (a->selMask & bit) found.insert(k);
    return found;
  }
  static std::vector<float> points(const std::vector<S_AT*>& atoms) {
    std::vector<float> p;
    for (const S_AT* a : atoms) p.insert(p.end(), {float(a->x), float(a->y), float(a->z)});
    return p;
  }
  // The positions within r of a point, counted directly in doubles; the
  // atoms within 1e-5 of the limit are left out of both sets compared.
  static void directly(const std::vector<float>& p, double r, std::set<int>* in, std::set<int>* edge) {
    int k = 0;
    for (const S_AT* a : allAtoms()) {
      if (a->selMask & 1u) {
        double best = 1e300;
        for (size_t i = 0; i < p.size(); i += 3) {
          const double dx = a->x - p[i], dy = a->y - p[i + 1], dz = a->z - p[i + 2];
          best = std::fmin(best, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        if (std::fabs(best - r) < 1e-5) edge->insert(k);
        else if (best < r) in->insert(k);
      }
      k++;
    }
  }
  static std::set<int> without(std::set<int> s, const std::set<int>& edge) {
    for (int k : edge) s.erase(k);
    return s;
  }
};

TEST_F(SphereTest, ResidueFortyAgainstScipy) {
  const std::string script = home + "/ball.py";
  testshell::writeFile(script,
                       "import sys, numpy as np\nfrom scipy.spatial import cKDTree\nx = []\nsrc = []\n"
                       "for l in open(sys.argv[1]):\n"
                       "    if l.startswith(('ATOM', 'HETATM')):\n"
                       "        x.append([float(l[30:38]), float(l[38:46]), float(l[46:54])])\n"
                       "        if int(l[22:26]) == 40 and l[21] == 'A' and l.startswith('ATOM'): src.append(x[-1])\n"
                       "t = cKDTree(np.array(x))\n"
                       "print(*sorted(set(i for h in t.query_ball_point(np.array(src), 5.0) for i in h)))\n");
  FILE* p = popen(("/usr/bin/python3 " + script + " " + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb").c_str(),
                  "r");
  ASSERT_NE(p, nullptr);
  std::set<int> want;
  int k;
  while (std::fscanf(p, "%d", &k) == 1) want.insert(k);
  ASSERT_EQ(pclose(p), 0) << "scipy for /usr/bin/python3 (python3-scipy)";
  ASSERT_FALSE(want.empty());
  run("print Nof(Sphere(a_1ubi.a/40 a_1ubi.//* 5.))\n");
  EXPECT_EQ(printed, std::to_string(want.size()) + " \n") << reported;
  std::vector<S_AT*> source;
  for (S_AT* a : allAtoms())
    if (a->re && a->re->number == 40 && std::string(a->re->ml->name) == "a") source.push_back(a);
  std::set<int> in, edge;
  directly(points(source), 5, &in, &edge);
  EXPECT_EQ(without(search(points(source), nullptr, 5), edge), without(want, edge));
}

// One far point makes the grid too sparse: the scan finds what the grid
// found, and both what the distances say.
TEST_F(SphereTest, GridAgainstScanAndDistances) {
  std::vector<S_AT*> source;
  const std::vector<S_AT*> atoms = allAtoms();
  for (size_t i = 0; i < atoms.size(); i += 7) source.push_back(atoms[i]);
  for (double r : {1.5, 5.0, 8.0}) {
    const std::vector<float> p = points(source);
    std::vector<float> far = p;
    far.insert(far.end(), {1000.f, 1000.f, 1000.f});
    const std::set<int> grid = search(p, nullptr, r);
    setLogical("l_warn", 1);
    testing::internal::CaptureStdout();
    const std::set<int> scan = search(far, nullptr, r);
    const std::string shown = testing::internal::GetCapturedStdout() + testshell::drain(err) + testshell::drain(out);
    setLogical("l_warn", 0);
    EXPECT_NE(shown.find(" Warning> too large dimensions or too many cubes. Switching to the old slower mode. Hint: "
                         "increase the TOOLS.minSphereCubeSize (5.00) or move sparse atoms closer :-)"),
              std::string::npos)
        << shown;
    EXPECT_EQ(grid, scan) << r;
    std::set<int> in, edge;
    directly(p, r, &in, &edge);
    EXPECT_EQ(without(grid, edge), in) << r;
  }
}

TEST_F(SphereTest, RadiiModeAndEmptySource) {
  std::vector<S_AT*> source;
  for (S_AT* a : allAtoms())
    if (a->re && a->re->number == 12) source.push_back(a);
  std::vector<float> radii;
  for (const S_AT* a : source) radii.push_back(static_cast<float>(vdwRadius(a)));
  const std::set<int> found = search(points(source), radii.data(), 1.2);
  int k = 0;
  for (const S_AT* a : allAtoms()) {
    bool near = false;
    for (size_t i = 0; i < source.size(); i++) {
      const double d = std::sqrt((a->x - source[i]->x) * (a->x - source[i]->x) +
                                 (a->y - source[i]->y) * (a->y - source[i]->y) +
                                 (a->z - source[i]->z) * (a->z - source[i]->z));
      near = near || d < 1.2 * (radii[i] + vdwRadius(a)) - 1e-4;
    }
    if (near) {
      EXPECT_TRUE(found.count(k)) << k;
    }
    k++;
  }
  EXPECT_FALSE(found.empty());
  EXPECT_TRUE(search({}, nullptr, 5).empty());
}

}  // namespace fsphere_test
