// End-to-end tests of the skin surface through the commands: one and two
// atoms against the exact solvent-excluded area and volume, 1ubi against
// the peer's figures and a rotated copy of itself, the vertices of make
// grob skin on the accessible surface, interruption, molecule skins, and
// the failing build that puts everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // mkmlsf
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/surface/skin.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/surface/skinfixture.h"

namespace skinbuild_test {

using skinfixture::Ball;
using skinfixture::Links;

const double kPi = 3.14159265358979323846;
const char kArea[] = " Skin surface area = ";
const char kVolume[] = " Volume confined by skin =  ";

class SkinBuildTest : public skinfixture::SkinTest {
protected:
  // The area and volume of a selection through show, with the lines'
  // water radius and triangle count checked against r_out and i_out.
  double area(const std::string& selection) {
    run(("show area skin " + selection + "\n").c_str());
    EXPECT_EQ(reported, "") << selection;
    const double a = printedValue(kArea);
    EXPECT_NEAR(a, real("r_out"), 1e-5 * (1 + std::fabs(a))) << printed;
    char tail[96];
    std::snprintf(tail, sizeof tail, " (water radius=%4.1f, n_of triangles=%lld)\n", real("waterRadius"),
                  integer("i_out"));
    EXPECT_NE(printed.find(tail), std::string::npos) << printed;
    return a;
  }
  double volume(const std::string& selection) {
    run(("show volume skin " + selection + "\n").c_str());
    EXPECT_EQ(reported, "") << selection;
    char tail[96];
    std::snprintf(tail, sizeof tail, " A**3 (water radius=%4.1f, n_of triangles=%lld)\n", real("waterRadius"),
                  integer("i_out"));
    EXPECT_NE(printed.find(tail), std::string::npos) << printed;
    return printedValue(kVolume);
  }
  // Vertices of a graphics object against the expanded spheres of the
  // first molecule: normals off unit length, probe centres x - p n off the
  // accessible surface by more than 5e-3 A, vertices inside an atom.
  struct OffSkin {
    int skew = 0, off = 0, inside = 0;
  };
  OffSkin offSkin(const S_VAGROB* g) {
    OffSkin o;
    Spheres atoms;
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
      const int t = a->code ? a->code->vdwType : 0;
      if (t > 0 && a->re->ml == sh->firstObject->firstMol && sh->vwty[t].skinRadius > 0)
        atoms.add(a->x, a->y, a->z, sh->vwty[t].skinRadius);
    }
    const double p = sh->sfProbe;
    for (int i = 0; i < g->npoints; i++) {
      const float* x = g->points + 3 * i;
      const float* n = g->norm + 3 * i;
      const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
      if (std::fabs(len - 1) > 1e-3) o.skew++;
      const double y[3] = {x[0] - p * n[0], x[1] - p * n[1], x[2] - p * n[2]};
      const double v[3] = {x[0], x[1], x[2]};
      if (std::fabs(atoms.nearest(y, 0)) > 5e-3) o.off++;
      if (atoms.nearest(v, p) < -5e-3) o.inside++;
    }
    return o;
  }
  // Spheres in cubic cells: the least distance of a point to a sphere
  // shrunk by d, |y - c| - (r - d), over all spheres, looking at the cells
  // ring by ring around the point's cell and stopping when no farther ring
  // can hold a nearer sphere. Each sphere's distance is the same sum as a
  // plain loop over all of them would take, so the least is the same.
  struct Spheres {
    struct Sphere {
      double c[3], r;
    };
    std::vector<Sphere> all;
    static constexpr double kSide = 4.0;
    int lo[3] = {0, 0, 0}, size[3] = {0, 0, 0};
    double rmax = 0;
    std::vector<std::vector<int>> cells;

    void add(double x, double y, double z, double r) {
      all.push_back({{x, y, z}, r});
      cells.clear();
    }
    int cellOf(double v, int k) const { return static_cast<int>(std::floor(v / kSide)) - lo[k]; }
    void index() {
      int hi[3] = {0, 0, 0};
      for (int k = 0; k < 3; k++) {
        lo[k] = INT32_MAX;
        hi[k] = INT32_MIN;
      }
      for (const Sphere& s : all) {
        rmax = std::max(rmax, s.r);
        for (int k = 0; k < 3; k++) {
          const int c = static_cast<int>(std::floor(s.c[k] / kSide));
          lo[k] = std::min(lo[k], c);
          hi[k] = std::max(hi[k], c);
        }
      }
      for (int k = 0; k < 3; k++) size[k] = hi[k] - lo[k] + 1;
      cells.assign(size_t(size[0]) * size[1] * size[2], {});
      for (size_t i = 0; i < all.size(); i++) {
        const Sphere& s = all[i];
        cells[(size_t(cellOf(s.c[2], 2)) * size[1] + cellOf(s.c[1], 1)) * size[0] + cellOf(s.c[0], 0)].push_back(
            int(i));
      }
    }
    double nearest(const double* y, double d) {
      if (all.empty()) return 1e30;
      if (cells.empty()) index();
      int at[3];
      for (int k = 0; k < 3; k++) at[k] = std::min(std::max(cellOf(y[k], k), 0), size[k] - 1);
      // A cell of ring m (m cells away along some axis) lies at least
      // (m - 1) kSide from the point once the point is inside the grid;
      // outside it, the clamped cell is nearer than every other.
      double outside = 0;
      for (int k = 0; k < 3; k++) {
        const double below = (lo[k] * kSide) - y[k], above = y[k] - ((lo[k] + size[k]) * kSide);
        outside = std::max(outside, std::max(below, above));
      }
      const int rings = std::max(size[0], std::max(size[1], size[2]));
      double best = 1e30;
      for (int m = 0; m < rings; m++) {
        if (m > 0 && std::max(outside, (m - 1) * kSide) - (rmax - d) > best) break;
        for (int c = at[2] - m; c <= at[2] + m; c++)
          for (int b = at[1] - m; b <= at[1] + m; b++)
            for (int a = at[0] - m; a <= at[0] + m; a++) {
              if (std::max(std::abs(a - at[0]), std::max(std::abs(b - at[1]), std::abs(c - at[2]))) != m) continue;
              if (a < 0 || b < 0 || c < 0 || a >= size[0] || b >= size[1] || c >= size[2]) continue;
              for (int i : cells[(size_t(c) * size[1] + b) * size[0] + a]) {
                const Sphere& s = all[size_t(i)];
                const double dist = std::sqrt((y[0] - s.c[0]) * (y[0] - s.c[0]) + (y[1] - s.c[1]) * (y[1] - s.c[1]) +
                                              (y[2] - s.c[2]) * (y[2] - s.c[2]));
                best = std::fmin(best, dist - (s.r - d));
              }
            }
      }
      return best;
    }
  };
  // The areas of the connected pieces of a triangle soup (corners joined
  // where their coordinates agree), largest first.
  std::vector<double> surfacePieces(const S_VAGROB* g) {
    std::map<std::array<float, 3>, int> ids;
    std::vector<int> corner(g->npoints), up;
    for (int i = 0; i < g->npoints; i++) {
      const std::array<float, 3> x = {g->points[3 * i], g->points[3 * i + 1], g->points[3 * i + 2]};
      auto it = ids.emplace(x, static_cast<int>(ids.size())).first;
      corner[i] = it->second;
    }
    up.resize(ids.size());
    for (size_t i = 0; i < up.size(); i++) up[i] = static_cast<int>(i);
    std::function<int(int)> root = [&](int k) { return up[k] == k ? k : up[k] = root(up[k]); };
    for (int t = 0; t < g->ntr; t++)
      for (int k = 1; k < 3; k++) up[root(corner[g->tr[3 * t + k]])] = root(corner[g->tr[3 * t]]);
    std::map<int, double> area;
    for (int t = 0; t < g->ntr; t++) {
      const float* p[3] = {g->points + 3 * g->tr[3 * t], g->points + 3 * g->tr[3 * t + 1],
                           g->points + 3 * g->tr[3 * t + 2]};
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      area[root(corner[g->tr[3 * t]])] += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    std::vector<double> out;
    for (const auto& e : area) out.push_back(e.second);
    std::sort(out.begin(), out.end(), std::greater<double>());
    return out;
  }
  // 1ubi without its waters as the first object.
  void ubiquitin() {
    readUbiquitin();
    ASSERT_NE(sh->firstObject, nullptr);
  }
};

// One atom of radius 1.7: its sphere, triangulated from inside. The
// hidden expansion of R_out grows it by 0.5 A and reads 0 0 0 after.
TEST_F(SkinBuildTest, OneAtom) {
  balls("one", {{0, 0, 0, 1.7}});
  const double r = 1.7, sphere = 4 * kPi * r * r, ball = 4.0 / 3.0 * kPi * r * r * r;
  const double a = area("a_one.");
  EXPECT_LE(a, sphere);
  EXPECT_GE(a, 0.94 * sphere);
  const double v = volume("a_one.");
  EXPECT_LE(v, ball);
  EXPECT_GE(v, 0.90 * ball);
  run("R_out = {0.5, 0.2, 33.}\n");
  const double grown = area("a_one."), big = 4 * kPi * (r + 0.5) * (r + 0.5);
  EXPECT_LE(grown, big);
  EXPECT_GE(grown, 0.94 * big);
  EXPECT_EQ(routValues(), std::vector<double>({0, 0, 0}));
  // Every triangle's area went to the atom.
  area("a_one.");
  EXPECT_NEAR(obFirstAtom(sh->firstObject)->area, real("r_out"), 1e-4 * real("r_out"));
}

// Two atoms 3.0 A apart: the two caps and the torus between them give
// 66.078 A^2 and 42.347 A^3; the triangulation stays a little below.
TEST_F(SkinBuildTest, TwoAtoms) {
  balls("two", {{0, 0, 0, 1.7}, {3.0, 0, 0, 1.7}});
  const double a = area("a_two."), v = volume("a_two.");
  EXPECT_LE(a, 66.078);
  EXPECT_GE(a, 0.94 * 66.078);
  EXPECT_LE(v, 42.347);
  EXPECT_GE(v, 0.92 * 42.347);
  // The atoms' shares add up to the total.
  area("a_two.");
  S_AT* first = obFirstAtom(sh->firstObject);
  EXPECT_NEAR(first->area + first->next->area, a, 1e-4 * a);
  EXPECT_NEAR(first->area, first->next->area, 0.02 * a);
}

// 1ubi without waters against the peer's solvent-excluded surface with the
// same radii and probe. The skin holds the outer surface and four closed
// inner ones (47, 30, 28 and 27 A^2): the one cavity the peer finds and
// three where the probe barely fits (each about a probe sphere's inside),
// which the peer's grid misses at every quality. So the outer surface is
// compared, and the
// volume, against the peer at quality 4 (outer surface 3937.7 A^2, volume
// 9325.8 A^3; at quality 2 its volume is still 0.9 % higher). A rotated
// and shifted copy gives the same within 1 % and no odd vertex count.
TEST_F(SkinBuildTest, UbiquitinAndItsRotation) {
  ubiquitin();
  const std::string sel = "a_1ubi.a/*/*";
  const double a = area(sel + " " + sel), v = volume(sel);
  run(("make grob skin " + sel + " " + sel + " nosort name=\"g_ubi\"\n").c_str());
  const S_VAGROB* g = grobNamed("g_ubi");
  ASSERT_NE(g, nullptr) << reported;
  std::vector<double> pieces = surfacePieces(g);
  std::string list;
  for (double x : pieces) list += " " + std::to_string(x);
  // Pieces joined where their corners meet: the outer surface, which may
  // touch a cavity in one corner, and small inner ones.
  ASSERT_GE(pieces.size(), 3u) << list;
  double sum = 0;
  for (double x : pieces) sum += x;
  EXPECT_NEAR(sum, a, 1e-4 * a);
  EXPECT_GE(pieces[0], 0.95 * 3937.7) << list;
  EXPECT_LE(pieces[0], 1.01 * 3937.7) << list;
  for (size_t i = 1; i < pieces.size(); i++) EXPECT_LT(pieces[i], 60) << list;
  EXPECT_GE(v, 0.95 * 9325.8);
  EXPECT_LE(v, 1.01 * 9325.8);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(0, 2 * kPi), shift(-20, 20);
  const double al = angle(random), be = angle(random) / 2, ga = angle(random);
  const double t[3] = {shift(random), shift(random), shift(random)};
  const double ca = std::cos(al), sa = std::sin(al), cb = std::cos(be), sb = std::sin(be), cg = std::cos(ga),
               sg = std::sin(ga);
  const double m[3][3] = {{ca * cb, ca * sb * sg - sa * cg, ca * sb * cg + sa * sg},
                          {sa * cb, sa * sb * sg + ca * cg, sa * sb * cg - ca * sg},
                          {-sb, cb * sg, cb * cg}};
  for (S_AT* at = obFirstAtom(sh->firstObject); at; at = at->next) {
    const double p[3] = {at->x, at->y, at->z};
    at->x = m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + t[0];
    at->y = m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + t[1];
    at->z = m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + t[2];
  }
  run(("show area skin " + sel + " " + sel + "\nshow volume skin " + sel + "\n").c_str());
  EXPECT_EQ(reported.find("[2057]"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[2061]"), std::string::npos) << reported;
  EXPECT_NEAR(printedValue(kArea), a, 0.01 * a) << printed;
  EXPECT_NEAR(printedValue(kVolume), v, 0.01 * v) << printed;
}

// make grob skin: the estimate line; every vertex x with normal n has the
// probe centre x - p n on the accessible surface, n is a unit vector and
// no vertex lies inside an atom.
TEST_F(SkinBuildTest, GrobVerticesLieOnTheSkin) {
  ubiquitin();
  setLogical("l_warn", 1);
  setLogical("l_info", 1);
  run("make grob skin a_1ubi.a/*/* a_1ubi.a/*/* nosort name=\"g_sk\"\n");
  EXPECT_NE(printed.find(" Info> Estimated vertex number = "), std::string::npos) << printed;
  const S_VAGROB* g = grobNamed("g_sk");
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_GT(g->npoints, 1000);
  ASSERT_NE(g->norm, nullptr);
  ASSERT_NEAR(sh->sfProbe, 1.4, 1e-12);
  const OffSkin o = offSkin(g);
  EXPECT_EQ(o.skew, 0);
  EXPECT_EQ(o.off, 0);
  EXPECT_EQ(o.inside, 0);
}

// Two atoms whose expanded spheres barely meet (6.18 A apart, radius 1.7,
// probe 1.4) touch in a small full contact circle: the convex patch keeps
// off the neighbour's cap, so no probe centre of a vertex lies inside the
// other expanded sphere.
TEST_F(SkinBuildTest, SmallContactCircleKeepsOffTheCap) {
  balls("far", {{0, 0, 0, 1.7}, {6.18, 0, 0, 1.7}});
  run("make grob skin a_far. a_far. nosort name=\"g_sk\"\n");
  const S_VAGROB* g = grobNamed("g_sk");
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_NE(g->norm, nullptr);
  const OffSkin o = offSkin(g);
  EXPECT_EQ(o.skew, 0);
  EXPECT_EQ(o.off, 0);
  EXPECT_EQ(o.inside, 0);
}

// waterRadius 3.0 makes almost every atom big: [2051]; the object, its
// molecule list, chain and current object are as before, and the area at
// 1.4 repeats to the last digit.
TEST_F(SkinBuildTest, TooManyBigAtomsPutsEverythingBack) {
  ubiquitin();
  const std::string sel = "a_1ubi.a/*/* a_1ubi.a/*/*";
  S_OB* ob = sh->firstObject;
  S_OB* current = sh->cuob;
  const double a = area(sel);
  const std::string line = printed;
  const Links before(ob);
  setReal("waterRadius", 3.0);
  run(("show area skin " + sel + "\n").c_str());
  EXPECT_NE(reported.find("[2051]  skin> too many big atoms"), std::string::npos) << reported;
  EXPECT_TRUE(Links(ob) == before);
  EXPECT_EQ(sh->cuob, current);
  setReal("waterRadius", 1.4);
  EXPECT_EQ(area(sel), a);
  EXPECT_EQ(printed, line);
}

// An interrupt request before the first surface atom fails the build
// with [2053] and is cleared; the option bit 0x100000 ignores it.
TEST_F(SkinBuildTest, Interruption) {
  balls("one", {{0, 0, 0, 1.7}});
  sh->interruptRequest = 1;
  EXPECT_EQ(call([] { return mkmlsf(0, 0, SK_AREA, 0); }), 0);
  EXPECT_NE(reported.find("[2053] Interrupted after 0.0% done. Surface will have defects"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->interruptRequest, 0);
  sh->interruptRequest = 1;
  EXPECT_EQ(call([] { return mkmlsf(0, 0, SK_AREA, SKF_NO_INTERRUPT); }), 1) << reported;
  EXPECT_GT(real("r_out"), 30);
  sh->interruptRequest = 0;
}

// A selection in slot 30, whose bit is the surface flag, keeps its atoms
// through the surface search; the flag marks the surface atoms after.
TEST_F(SkinBuildTest, SelectionOnTheSurfaceBit) {
  S_OB* ob = balls("far", {{0, 0, 0, 1.7}, {20, 0, 0, 1.7}});
  S_AT* first = obFirstAtom(ob);
  ob->selMask |= SK_SURFACE_FLAG;
  ob->firstMol->selMask |= SK_SURFACE_FLAG;
  first->selMask |= SK_SURFACE_FLAG;
  first->next->selMask &= ~SK_SURFACE_FLAG;
  const int slots = sh->tmpAtomSlot;
  ASSERT_EQ(call([] { return mkmlsf(30, 30, SK_AREA, 0); }), 1) << reported;
  const double sphere = 4 * kPi * 1.7 * 1.7;
  EXPECT_LE(real("r_out"), sphere);
  EXPECT_GE(real("r_out"), 0.94 * sphere);
  EXPECT_EQ(sh->tmpAtomSlot, slots);
  EXPECT_TRUE(first->selMask & SK_SURFACE_FLAG);
  EXPECT_FALSE(first->next->selMask & SK_SURFACE_FLAG);
}

// Display mode without a graphics window builds the skin of 1ubi (nothing
// to see) and returns 1, leaving the measures alone.
TEST_F(SkinBuildTest, DisplayWithoutGraphics) {
  ubiquitin();
  setReal("r_out", 12.5);
  ASSERT_EQ(call([] { return mkmlsf(0, 0, 11, 0); }), 1) << reported;
  EXPECT_EQ(real("r_out"), 12.5);
  EXPECT_EQ(reported.find("[20"), std::string::npos) << reported;
}

// With the molecule bit each molecule gets its own skin: two touching
// atoms in two molecules measure as two spheres, the graphics object
// holds the last molecule's vertices only, and the object is as before.
TEST_F(SkinBuildTest, MoleculeSkins) {
  S_OB* ob = molecules("pair", {{{0, 0, 0, 1.7}}, {{3.0, 0, 0, 1.7}}});
  const Links before(ob);
  ASSERT_EQ(call([] { return mkmlsf(0, 0, SK_AREA, 0); }), 1) << reported;
  const double joint = real("r_out");
  ASSERT_EQ(call([] { return mkmlsf(0, 0, SK_AREA, SKF_MOLECULE); }), 1) << reported;
  const double apart = real("r_out");
  // Two whole spheres, where the joint skin loses the caps inside the torus.
  EXPECT_GT(apart, joint + 3);
  EXPECT_LE(apart, 2 * 4 * kPi * 1.7 * 1.7);
  EXPECT_GE(apart, 0.94 * 2 * 4 * kPi * 1.7 * 1.7);
  EXPECT_TRUE(Links(ob) == before);
  ASSERT_EQ(call([] { return mkmlsf(0, 0, SK_GROB, SKF_MOLECULE); }), 1) << reported;
  ASSERT_GT(sh->nskvx, 0);
  for (int i = 0; i < sh->nskvx; i++) EXPECT_GT(sh->coskvx[3 * i], 3.0 - 1.7 - 1e-4) << i;
  EXPECT_TRUE(Links(ob) == before);
}

// A molecule skin whose second pass fails ([2051] on a molecule of 300
// big atoms, while the molecule list and chain are cut to it) puts both
// back and leaves the first molecule's cut undone as well.
TEST_F(SkinBuildTest, FailingMoleculePassPutsTheCutsBack) {
  std::vector<Ball> big;
  for (int i = 0; i < 300; i++) big.push_back({10.0 * (i % 20), 10.0 * (i / 20), 20, 4.0, 4});
  S_OB* ob = molecules("cut", {{{0, 0, 0, 1.7}, {3.0, 0, 0, 1.7}}, big, {{-20, 0, 0, 1.7}}});
  const Links before(ob);
  S_OB* current = sh->cuob;
  EXPECT_EQ(call([] { return mkmlsf(0, 0, SK_AREA, SKF_MOLECULE); }), 0);
  EXPECT_NE(reported.find("[2051]  skin> too many big atoms"), std::string::npos) << reported;
  EXPECT_TRUE(Links(ob) == before);
  EXPECT_EQ(sh->cuob, current);
  int mols = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) mols++;
  EXPECT_EQ(mols, 3);
}

}  // namespace skinbuild_test
