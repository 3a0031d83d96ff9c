// Map contours through the command loop: maps filled by hand (a single-node
// bump, a smooth blob on a skewed cell with start indices), the wire
// isosurface's counts and geometry, the index box's checks, and the
// staging: any buffer size, failed allocations and wide rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <unistd.h>
#include <string>

#include "engine/forcefield/energy/cellgrid.h"
#include "engine/objects/grob/contour.h"
#include "engine/objects/grob/contourwalk.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/splinegrid.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace contourtest {

struct Cell {
  double a, b, c, alpha, beta, gamma;  // edges (A) and angles (degrees)
  int start[3];                        // column, row, section starts
};

class ContourTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // A map nc x nr x ns with value f(section, row, column), one grid
  // interval per cell edge unit, mean 0 and rms 1 in the header.
  S_VAMP* makeMap(const char* name, int nc, int nr, int ns, const Cell& cell,
                  const std::function<float(int, int, int)>& f) {
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_MAP, &index), 1);
    S_VAMP* m = &sh->vamp[index];
    const long long n = 1024 + 4LL * nc * nr * ns;
    m->fi = std::calloc(static_cast<size_t>(n), 1);
    m->bytes = n;
    m->layers = 1;
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    int32_t* w = static_cast<int32_t*>(m->fi);
    float* r = reinterpret_cast<float*>(w);
    w[0] = nc, w[1] = nr, w[2] = ns, w[3] = 2;
    w[4] = cell.start[0], w[5] = cell.start[1], w[6] = cell.start[2];
    w[7] = static_cast<int>(cell.a), w[8] = static_cast<int>(cell.b), w[9] = static_cast<int>(cell.c);
    r[10] = static_cast<float>(cell.a), r[11] = static_cast<float>(cell.b), r[12] = static_cast<float>(cell.c);
    r[13] = static_cast<float>(cell.alpha * M_PI / 180), r[14] = static_cast<float>(cell.beta * M_PI / 180);
    r[15] = static_cast<float>(cell.gamma * M_PI / 180);
    w[16] = 1, w[17] = 2, w[18] = 3;
    r[21] = 0, r[54] = 1;
    EXPECT_EQ(mkSKWMAT(m->fi), 1);
    for (int i = 0; i < ns; i++)
      for (int j = 0; j < nr; j++)
        for (int k = 0; k < nc; k++) m->grid[(static_cast<long long>(i) * nr + j) * nc + k] = f(i, j, k);
    sh->currentMap = m;
    return m;
  }
  S_VAGROB* grob(const char* name) {
    for (int i = 0; i < sh->nGrobs; i++)
      if (!std::strcmp(sh->vagrob[i].name, name)) return &sh->vagrob[i];
    return nullptr;
  }
};

const Cell kCube = {10, 10, 10, 90, 90, 90, {0, 0, 0}};

float bump(int i, int j, int k) { return i == 1 && j == 1 && k == 1 ? 1.f : 0.f; }

// Grid coordinates (section, row, column) of a Cartesian point, through the
// affine map that grtoco defines.
void toGrid(const void* h, const float* p, double* g) {
  double o[3], e[3][3];
  grtoco(h, o, 0, 0, 0);
  for (int a = 0; a < 3; a++) {
    double u[3];
    grtoco(h, u, a == 0, a == 1, a == 2);
    for (int c = 0; c < 3; c++) e[c][a] = u[c] - o[c];
  }
  double b[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  const double d = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                   e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  for (int a = 0; a < 3; a++) {
    double m[3][3];
    std::memcpy(m, e, sizeof m);
    for (int c = 0; c < 3; c++) m[c][a] = b[c];
    g[a] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) / d;
  }
}

// The map's value interpolated along the grid edge or face diagonal that
// holds g; false when g lies on neither.
bool onEdge(const S_VAMP* m, const double* g, bool diagonals, double* value) {
  const int* h = static_cast<const int*>(m->fi);
  double f[3];
  int base[3], off = 0;
  for (int a = 0; a < 3; a++) {
    base[a] = static_cast<int>(std::floor(g[a] + 1e-5));
    f[a] = g[a] - base[a];
    if (std::fabs(f[a]) < 1e-4) f[a] = 0;
    else off++;
  }
  auto at = [&](int i, int j, int k) { return m->grid[(static_cast<long long>(i) * h[1] + j) * h[0] + k]; };
  if (off == 1) {
    int a = f[0] ? 0 : f[1] ? 1 : 2;
    int n[3] = {base[0], base[1], base[2]};
    const double v0 = at(n[0], n[1], n[2]);
    n[a]++;
    *value = v0 + f[a] * (at(n[0], n[1], n[2]) - v0);
    return true;
  }
  if (off != 2 || !diagonals) return false;
  // The diagonal joins the face's even corners.
  int a = f[0] ? 0 : 1, b = f[2] ? 2 : 1;
  if (std::fabs(f[a] - f[b]) > 1e-4 && std::fabs(f[a] + f[b] - 1) > 1e-4) return false;
  int p[3] = {base[0], base[1], base[2]}, q[3] = {base[0], base[1], base[2]};
  if (std::fabs(f[a] - f[b]) <= 1e-4) q[a]++, q[b]++;
  else p[a]++, q[b]++;
  const double vp = at(p[0], p[1], p[2]), vq = at(q[0], q[1], q[2]);
  *value = vp + f[b] * (vq - vp) * (q[b] > p[b] ? 1 : -1) + (q[b] > p[b] ? 0 : vq - vp);
  return true;
}

TEST_F(ContourTest, SingleNodeBumpGivesAClosedOctahedronWire) {
  makeMap("m_bump", 3, 3, 3, kCube, bump);
  run("make grob m_bump exact 0.5");
  EXPECT_NE(printed.find(" Info> grob \"g_bump\" created (wire model: 6 points, 12 lines)"), std::string::npos)
      << printed << reported;
  S_VAGROB* g = grob("g_bump");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->npoints, 6);
  for (int p = 0; p < 6; p++) {
    double d = 0;
    for (int a = 0; a < 3; a++) d += std::fabs(g->points[3 * p + a] - 1.0);
    EXPECT_NEAR(d, 0.5, 1e-5) << p;  // half a grid step from the node along one axis
  }
  // Closed: every point ends exactly four segments.
  int ends[6] = {};
  for (int s = 0; s < 2 * g->nll; s++) {
    ASSERT_GE(g->ll[s], 0);
    ASSERT_LT(g->ll[s], 6);
    ends[g->ll[s]]++;
  }
  for (int e : ends) EXPECT_EQ(e, 4);
}

TEST_F(ContourTest, OneCubeWithOneCornerAboveGivesThreePointsAndSegments) {
  makeMap("m_one", 2, 2, 2, kCube, [](int i, int j, int k) { return i + j + k == 3 ? 1.f : 0.f; });
  run("make grob m_one exact 0.5 name=\"g_one\"");
  EXPECT_NE(printed.find("(wire model: 3 points, 3 lines)"), std::string::npos) << printed << reported;
}

TEST_F(ContourTest, IndexBoxesAreCheckedAndClampedToTheMap) {
  struct Case {
    const char* box;
    const char* printed;
    const char* reported;
  } cases[] = {
      {"{0,0,0,100000,100000,100000}", "IndexBox(corner,delta) = {0 0 0, 3 3 3}", nullptr},
      {"{-2,-5,1,100,100,100}", "IndexBox(corner,delta) = {0 0 1, 3 3 2}", "index box clamped"},
      {"{1,1,-1,5,5,2}", "IndexBox(corner,delta) = {1 1 0, 2 2 2}", "index box clamped"},
      {"{2,2,2,1,1,1}", nullptr, "[559] map is not determined"},
      {"{0,0,0,2,2}", "IndexBox(corner,delta) = {0 0 0, 3 3 3}",
       "[557] Iarray ignored (must contain 6 numbers: i0,j0,k0, di,dj,dk)."},
  };
  makeMap("m_box", 3, 3, 3, kCube, bump);
  for (const Case& c : cases) {
    run((std::string("make grob m_box exact 0.5 name=\"g_b\" ") + c.box).c_str());
    if (c.printed) EXPECT_NE(printed.find(c.printed), std::string::npos) << c.box << printed;
    else EXPECT_EQ(printed.find("created"), std::string::npos) << c.box;
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.box << reported;
    else EXPECT_EQ(reported, "") << c.box;
  }
}

TEST_F(ContourTest, HeaderCountsBeyondTheGridAreRefused) {
  S_VAMP* m = makeMap("m_cut", 3, 3, 3, kCube, bump);
  static_cast<int32_t*>(m->fi)[2] = 4;
  run("make grob m_cut exact 0.5");
  EXPECT_NE(reported.find(" map m_cut holds fewer values than its header counts"), std::string::npos) << reported;
  EXPECT_EQ(printed.find("created"), std::string::npos);
}

TEST_F(ContourTest, NoMapAndSigmaLevels) {
  run("make grob exact 0.5");
  EXPECT_NE(reported.find("[556] no map loaded."), std::string::npos) << reported;
  makeMap("m_s", 3, 3, 3, kCube, bump);
  run("make grob m_s 0.25 name=\"g_s\"");  // mean 0 + 0.25 rms
  EXPECT_NE(printed.find("Abs contouring level=0.25."), std::string::npos) << printed;
  EXPECT_DOUBLE_EQ(settingReal("mapSigmaLevel", 0), 0.25);
  run("make grob m_s exact 0.75 name=\"g_s\"");
  EXPECT_DOUBLE_EQ(settingReal("mapSigmaLevel", 0), 0.75);
}

TEST_F(ContourTest, SkewCellVerticesLieOnGridEdgesAtTheLevel) {
  const Cell skew = {7, 8, 9, 70, 80, 110, {3, -2, 5}};
  S_VAMP* m = makeMap("m_skew", 8, 7, 6, skew, [](int i, int j, int k) {
    return static_cast<float>(std::exp(-0.15 * ((i - 2.5) * (i - 2.5) + (j - 3.2) * (j - 3.2) + (k - 3.7) * (k - 3.7))));
  });
  run("make grob m_skew exact 0.4 name=\"g_skew\"");
  S_VAGROB* g = grob("g_skew");
  ASSERT_NE(g, nullptr);
  ASSERT_GT(g->npoints, 20);
  for (int p = 0; p < g->npoints; p++) {
    double gr[3], v = 0;
    toGrid(m->fi, g->points + 3 * p, gr);
    ASSERT_TRUE(onEdge(m, gr, false, &v)) << p << " " << gr[0] << " " << gr[1] << " " << gr[2];
    EXPECT_NEAR(v, 0.4, 2e-4) << p;
  }
}

}  // namespace contourtest

namespace contourtest {

// Odd and even single-node cubes, the bump and a blob through the middle.
TEST_F(ContourTest, SolidCounts) {
  struct Case {
    int n;
    std::function<float(int, int, int)> f;
    const char* printed;
  } cases[] = {
      // P = (1,1,1) is odd: three edge points, tetrahedron 1 gives one triangle.
      {2, [](int i, int j, int k) { return i + j + k == 3 ? 1.f : 0.f; }, "(solid model: 3 points, 3 lines, 1 triangles)"},
      {3, [](int i, int j, int k) { return i + j + k == 6 ? 1.f : 0.f; }, "(solid model: 6 points, 9 lines, 4 triangles)"},
      {3, bump, "(solid model: 6 points, 12 lines, 8 triangles)"},
      {3, [](int, int, int) { return 0.f; }, "(solid model: 0 points, 0 lines, 0 triangles)"},
  };
  for (const Case& c : cases) {
    makeMap("m_sol", c.n, c.n, c.n, kCube, c.f);
    run("make grob m_sol exact 0.5 solid name=\"g_sol\"");
    EXPECT_NE(printed.find(c.printed), std::string::npos) << c.printed << "\n" << printed << reported;
  }
}

// Every triangle edge of a closed solid is shared by exactly two
// triangles in opposite directions, and all vertices lie on grid edges or
// face diagonals at the level.
TEST_F(ContourTest, SolidOfABlobIsClosedAndOnTheLevel) {
  const Cell skew = {7, 8, 9, 70, 80, 110, {3, -2, 5}};
  S_VAMP* m = makeMap("m_blob", 8, 7, 6, skew, [](int i, int j, int k) {
    return static_cast<float>(std::exp(-0.15 * ((i - 2.5) * (i - 2.5) + (j - 3.2) * (j - 3.2) + (k - 3.7) * (k - 3.7))));
  });
  run("make grob m_blob exact 0.4 solid name=\"g_blob\"");
  S_VAGROB* g = grob("g_blob");
  ASSERT_NE(g, nullptr);
  ASSERT_GT(g->ntr, 20);
  EXPECT_TRUE(g->flags & GROB_ORDERED_TRIPLES);
  ASSERT_NE(g->norm, nullptr);
  std::map<std::pair<int, int>, int> directed;
  for (int t = 0; t < g->ntr; t++)
    for (int e = 0; e < 3; e++) directed[{g->tr[3 * t + e], g->tr[3 * t + (e + 1) % 3]}]++;
  for (const auto& d : directed) {
    EXPECT_EQ(d.second, 1);
    auto back = directed.find({d.first.second, d.first.first});
    ASSERT_NE(back, directed.end()) << d.first.first << " " << d.first.second;
  }
  // Every triangle edge is drawn once as a segment.
  std::map<std::pair<int, int>, int> segs;
  for (int s = 0; s < g->nll; s++) {
    int a = g->ll[2 * s], b = g->ll[2 * s + 1];
    segs[{std::min(a, b), std::max(a, b)}]++;
  }
  EXPECT_EQ(segs.size(), directed.size() / 2);
  for (const auto& s : segs) EXPECT_EQ(s.second, 1);
  for (int p = 0; p < g->npoints; p++) {
    double gr[3], v = 0;
    toGrid(m->fi, g->points + 3 * p, gr);
    ASSERT_TRUE(onEdge(m, gr, true, &v)) << p << " " << gr[0] << " " << gr[1] << " " << gr[2];
    EXPECT_NEAR(v, 0.4, 2e-4) << p;
  }
}

}  // namespace contourtest

namespace contourtest {

// The volume of the single-node bump: the corner tetrahedron of the node
// in each of its 8 cubes is cut at half height, (1/6)(1/8) cube each.
TEST_F(ContourTest, VolumesByHand) {
  struct Case {
    std::function<float(int, int, int)> f;
    const char* command;
    double volume;
  } cases[] = {
      {bump, "show volume m_v exact 0.5", 8.0 / 48},
      {[](int, int, int) { return 1.f; }, "show volume m_v exact 0.5", 8},
      {[](int, int, int) { return 0.f; }, "show volume m_v exact 0.5", 0},
      {[](int, int, int) { return 1.f; }, "show volume m_v exact 0.5 {1,0,0,2,2,2}", 1},
      // A ramp along the sections with the level halfway: half the cubes.
      {[](int i, int, int) { return static_cast<float>(i); }, "show volume m_v exact 1.5", 2},
  };
  for (const Case& c : cases) {
    makeMap("m_v", 3, 3, 3, kCube, c.f);
    run(c.command);
    EXPECT_NEAR(settingReal("r_out", -1), c.volume, 1e-6) << c.command << printed << reported;
  }
  // Mean 1 and rms 2: "exact" takes the level as given, else in sigmas.
  S_VAMP* m = makeMap("m_v", 3, 3, 3, kCube, bump);
  static_cast<float*>(m->fi)[21] = -1, static_cast<float*>(m->fi)[54] = 2;
  run("show volume m_v exact 0.5");
  EXPECT_NEAR(settingReal("r_out", -1), 8.0 / 48, 1e-6) << printed;
  EXPECT_DOUBLE_EQ(settingReal("mapSigmaLevel", 0), 0.75);
  run("show volume m_v 0.75");
  EXPECT_NE(printed.find(" Info> Volume (within margin of 0.75 sigma) =  0.166667  cubic Angstroms"), std::string::npos)
      << printed;
  run("show volume potential");
  EXPECT_NE(reported.find("volume of a potential is not supported"), std::string::npos) << reported << printed;
  run("show volume m_v exact 0.5 {0,0,0,1,1}");
  EXPECT_NE(reported.find("[557] Iarray ignored (must contain 6 numbers: i0,j0,k0, di,dj,dk)."), std::string::npos);
}

// Pseudo-random values on a skewed cell with start indices against the
// exact piecewise-linear volume computed with numpy over the same split.
TEST_F(ContourTest, VolumeMatchesTheExactReference) {
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "/usr/bin/python3 with numpy (python3-numpy) is missing";
  const int nc = 7, nr = 6, ns = 5;
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.f;
  };
  std::vector<float> values(static_cast<size_t>(nc) * nr * ns);
  for (float& v : values) v = next();
  const Cell skew = {7, 8, 9, 70, 80, 110, {3, -2, 5}};
  S_VAMP* m = makeMap("m_rnd", nc, nr, ns, skew,
                      [&](int i, int j, int k) { return values[(static_cast<size_t>(i) * nr + j) * nc + k]; });
  char path[] = "/tmp/contourXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, values.data(), values.size() * 4), static_cast<ssize_t>(values.size() * 4));
  close(fd);
  // The grid cube's volume from the grid-to-Cartesian map.
  double o[3], e[3][3];
  grtoco(m->fi, o, 0, 0, 0);
  for (int a = 0; a < 3; a++) {
    double u[3];
    grtoco(m->fi, u, a == 0, a == 1, a == 2);
    for (int c = 0; c < 3; c++) e[c][a] = u[c] - o[c];
  }
  const double cubeVolume =
      std::fabs(e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]));
  for (const char* level : {"0.5", "0.3", "0.8"}) {
    const std::string command = "/usr/bin/python3 " + testsource::sourceDir() +
                                "/tests/data/contour/volume_reference.py " + path + " 5 6 7 " + level;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    double cubes = -1;
    const int got = std::fscanf(p, "%lf", &cubes);
    pclose(p);
    ASSERT_EQ(got, 1) << command;
    run((std::string("show volume m_rnd exact ") + level).c_str());
    EXPECT_NEAR(settingReal("r_out", -1), cubes * cubeVolume, 1e-4 * cubes * cubeVolume) << level;
  }
  unlink(path);
}

// Only points inside an atom's sphere stay: of two bumps the one away
// from the atom vanishes.
TEST_F(ContourTest, AtomFilterKeepsPointsNearTheAtoms) {
  enterHomeForWriting();
  FILE* f = std::fopen("one.pdb", "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "ATOM      1  CA  ALA A   1       1.000   1.000   1.000  1.00  0.00           C\nEND\n");
  std::fclose(f);
  run("read pdb \"one.pdb\" name=\"one\"");
  makeMap("m_two", 5, 5, 5, kCube, [](int i, int j, int k) {
    return (i == 1 && j == 1 && k == 1) || (i == 3 && j == 3 && k == 3) ? 1.f : 0.f;
  });
  run("make grob m_two exact 0.5 a_one. margin=0.5 name=\"g_f\"");
  EXPECT_NE(printed.find("(wire model: 6 points, 12 lines)"), std::string::npos) << printed << reported;
  run("make grob m_two exact 0.5 name=\"g_all\"");
  EXPECT_NE(printed.find("(wire model: 12 points, 24 lines)"), std::string::npos) << printed << reported;
  // The far bump's crossings are all dropped: its tetrahedra count whole
  // by the side of V0, and the node is V0 of two of its eight (1/6 each).
  run("show volume m_two exact 0.5 a_one. margin=0.5");
  EXPECT_NEAR(settingReal("r_out", -1), 8.0 / 48 + 2.0 / 6, 1e-6) << printed << reported;
}

}  // namespace contourtest

namespace contourtest {

// A contour made with header records its map and level; re-contouring the
// object with add starts from them. Without header there is no record.
TEST_F(ContourTest, RecontouringReadsTheComment) {
  makeMap("m_r", 3, 3, 3, kCube, bump);
  run("make grob m_r exact 0.5 header name=\"g_h\"");
  S_VAGROB* g = grob("g_h");
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->comment, nullptr);
  EXPECT_STREQ(g->comment, "Map: m_r {0,0,0,2,2,2} Exact MR: 0.50 Sigma: 0.50");
  g->display[0] = 0x5;
  run("make grob g_h exact add 0.25");
  EXPECT_NE(printed.find("Abs contouring level=0.75."), std::string::npos) << printed << reported;
  EXPECT_NE(printed.find(" Info> grob \"g_h\" created (wire model: 6 points, 12 lines)"), std::string::npos);
  EXPECT_EQ(grob("g_h")->display[0], 0x5u);
  EXPECT_STREQ(grob("g_h")->comment, "Map: m_r {0,0,0,2,2,2} Exact MR: 0.75 Sigma: 0.75");
  run("make grob m_r exact 0.5 name=\"g_plain\"");
  run("make grob g_plain add 0.1");
  EXPECT_NE(reported.find(" grob g_plain doesn't seem to be made from map"), std::string::npos) << reported;
}

TEST_F(ContourTest, ColourWordsColourTheObject) {
  makeMap("m_kr", 3, 3, 3, kCube, bump);
  run("make grob m_kr exact 0.5 name=\"g_plain\"");
  const int plain = grob("g_plain")->krwire;
  for (const char* form : {"", " solid"}) {
    run((std::string("make grob m_kr exact 0.5 name=\"g_kr\" rgb=\"#0000ff\"") + form).c_str());
    EXPECT_EQ(reported, "") << form;
    EXPECT_NE(printed.find("created"), std::string::npos) << form;
    S_VAGROB* g = grob("g_kr");
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->krwire, plain) << form;
    EXPECT_EQ(g->krsolid, g->krwire) << form;
  }
}

TEST_F(ContourTest, BoxAddsItsCornersAndEdges) {
  makeMap("m_bx", 3, 3, 3, kCube, bump);
  run("make grob m_bx exact 0.5 box name=\"g_bx\"");
  EXPECT_NE(printed.find("(wire model: 14 points, 24 lines)"), std::string::npos) << printed << reported;
  run("make grob m_bx exact 0.5 box solid name=\"g_bs\"");
  EXPECT_NE(printed.find("(solid model: 14 points, 24 lines, 8 triangles)"), std::string::npos) << printed;
}

TEST_F(ContourTest, PotentialRequestsAreChecked) {
  run("make grob potential grid=0.5");
  EXPECT_NE(reported.find("[554] Syntax:"), std::string::npos) << reported;
  enterHomeForWriting();
  FILE* f = std::fopen("one.pdb", "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "ATOM      1  CA  ALA A   1       1.000   1.000   1.000  1.00  0.00           C\nEND\n");
  std::fclose(f);
  run("read pdb \"one.pdb\" name=\"one\"");
  for (const char* bad : {"make grob potential grid=0.", "make grob potential grid=-1.",
                          "make grob potential grid=0.0001 margin=1000."}) {
    run(bad);
    EXPECT_EQ(printed.find("created"), std::string::npos) << bad;
    EXPECT_NE(reported.find("Error>"), std::string::npos) << bad << reported;
  }
  run("show volume potential");
  EXPECT_NE(reported.find("volume of a potential is not supported"), std::string::npos) << reported;
}

// The Coulomb layer of a charged atom: charge over distance at each node
// of the potential grid around it (grid 0.5, margin 1).
TEST_F(ContourTest, CoulombLayerIsChargeOverDistance) {
  enterHomeForWriting();
  FILE* f = std::fopen("one.pdb", "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "ATOM      1  CA  ALA A   1       1.000   1.000   1.000  1.00  0.00           C\nEND\n");
  std::fclose(f);
  run("read pdb \"one.pdb\" name=\"one\"");
  ASSERT_NE(sh->cuob, nullptr);
  S_AT* atom = sh->cuob->firstMol->firstRes->firstAtom;
  atom->charge = 0.5f;
  contour::contourSlot1 = 0;
  atom->selMask |= 1;
  int32_t h[256] = {};
  h[0] = 5, h[1] = 4, h[2] = 3, h[16] = 1, h[17] = 2, h[18] = 3;
  h[4] = 1, h[5] = 2, h[6] = 2;  // column, row, section starts
  float* r = reinterpret_cast<float*>(h);
  r[25] = r[29] = r[33] = 0.5f;
  for (int i = 0; i < 3; i++) {
    const float* layer = mkPotentialLayerCoulomb(h, i);
    ASSERT_NE(layer, nullptr);
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 5; k++) {
        double p[3];
        grtoco(h, p, i, j, k);
        const double d = std::sqrt((p[0] - 1) * (p[0] - 1) + (p[1] - 1) * (p[1] - 1) + (p[2] - 1) * (p[2] - 1));
        const double expected = d * d < 1e-30 ? 0.5 / 1e-3 : 0.5 / d;
        EXPECT_NEAR(layer[j * 5 + k], expected, 1e-5 * expected) << i << j << k;
      }
  }
}

TEST(GrobSigmaTest, TheSigmaFieldAndExact) {
  int exact = -1;
  EXPECT_STREQ(getGrobSigma("Map: m {0,0,0,1,1,1} Exact MR: 0.80 Sigma: 12345678", &exact), "1234567");
  EXPECT_EQ(exact, 1);
  EXPECT_STREQ(getGrobSigma("Map: m {0,0,0,1,1,1}  MR: 0.80 Sigma: 2.00 more", &exact), "2.00");
  EXPECT_EQ(exact, 0);
  EXPECT_STREQ(getGrobSigma("no field", &exact), "");
  EXPECT_EQ(getGrobSigma("", &exact), nullptr);
  EXPECT_EQ(getGrobSigma(nullptr, nullptr), nullptr);
}

}  // namespace contourtest

namespace contourtest {

// The arrays of a graphics object, for comparing two contours byte for
// byte.
struct Arrays {
  int npoints = 0, nll = 0, ntr = 0;
  std::vector<float> points, norm;
  std::vector<int> ll, tr;
  explicit Arrays(const S_VAGROB* g) : npoints(g->npoints), nll(g->nll), ntr(g->ntr) {
    points.assign(g->points, g->points + 3 * g->npoints);
    if (g->norm) norm.assign(g->norm, g->norm + 3 * g->npoints);
    if (g->ll) ll.assign(g->ll, g->ll + 2 * g->nll);
    if (g->tr) tr.assign(g->tr, g->tr + 3 * g->ntr);
  }
  // Floats compared as bytes; empty arrays have no data to compare.
  static bool sameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || !std::memcmp(a.data(), b.data(), 4 * a.size()));
  }
  bool operator==(const Arrays& o) const {
    return npoints == o.npoints && nll == o.nll && ntr == o.ntr && sameBytes(points, o.points) &&
           sameBytes(norm, o.norm) && ll == o.ll && tr == o.tr;
  }
};

// Every segment and triangle names points of the object.
void expectIndicesInRange(const S_VAGROB* g, const char* what) {
  for (long long n = 0; n < 2LL * g->nll; n++) ASSERT_TRUE(g->ll[n] >= 0 && g->ll[n] < g->npoints) << what << " " << n;
  for (long long n = 0; n < 3LL * g->ntr; n++) ASSERT_TRUE(g->tr[n] >= 0 && g->tr[n] < g->npoints) << what << " " << n;
}

float blobs(int i, int j, int k) {
  const double a = (i - 4.2) * (i - 4.2) + (j - 5.1) * (j - 5.1) + (k - 6.3) * (k - 6.3);
  const double b = (i - 10.5) * (i - 10.5) + (j - 9.7) * (j - 9.7) + (k - 13.1) * (k - 13.1);
  return static_cast<float>(std::exp(-0.1 * a) + 0.8 * std::exp(-0.07 * b));
}

class ContourStagingTest : public ContourTest {
protected:
  void TearDown() override {
    contourwalk::stageValues = kDefault;
    vkAllocFailAfter(0);
    ContourTest::TearDown();
  }
  const size_t kDefault = contourwalk::stageValues;
  // Runs the command with the n-th allocation from its start failing.
  void runFailing(const std::string& text, int n) {
    ASSERT_EQ(oecmbf(msncpy(text.c_str(), -1), 0), 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    vkAllocFailAfter(n);
    vkEnterLoop(0);
    vkAllocFailAfter(0);
    const std::string childOut = testing::internal::GetCapturedStdout();
    reported = testing::internal::GetCapturedStderr() + testscript::drain(err);
    printed = testscript::drain(out) + childOut;
  }
};

// Point numbers continue across flushes: with staging buffers of one row
// of nodes (a flush every row or two) the object is the one the default
// staging gives, for wire and solid, with the box, and with an atom filter
// (whose arrays grow instead of being reserved from a first count).
TEST_F(ContourStagingTest, AnyStagingSizeGivesTheSameObject) {
  enterHomeForWriting();
  FILE* f = std::fopen("near.pdb", "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "ATOM      1  CA  ALA A   1       4.000   5.000   6.000  1.00  0.00           C\nEND\n");
  std::fclose(f);
  run("read pdb \"near.pdb\" name=\"near\"");
  const Cell skew = {14, 15, 16, 80, 95, 105, {2, -3, 1}};
  makeMap("m_st", 20, 18, 16, skew, blobs);
  const char* forms[] = {"", " solid", " box", " box solid", " a_near. margin=3", " a_near. margin=3 solid"};
  for (const char* form : forms) {
    contourwalk::stageValues = kDefault;
    run((std::string("make grob m_st exact 0.3 name=\"g_big\"") + form).c_str());
    S_VAGROB* g = grob("g_big");
    ASSERT_NE(g, nullptr) << form;
    ASSERT_GT(g->npoints, 80) << form;
    const Arrays whole(g);
    contourwalk::stageValues = 1;
    run((std::string("make grob m_st exact 0.3 name=\"g_small\"") + form).c_str());
    ASSERT_NE(grob("g_small"), nullptr) << form;
    EXPECT_TRUE(Arrays(grob("g_small")) == whole) << form << "\n" << printed << reported;
    expectIndicesInRange(grob("g_small"), form);
    run("delete g_big");
    run("delete g_small");
  }
}

// Whichever allocation fails during a contour, the object holds only
// whole segments and triangles over its own points, and the failure is
// reported; once nothing fails, the object is complete.
TEST_F(ContourStagingTest, AllocationFailuresLeaveAConsistentObject) {
  makeMap("m_af", 20, 18, 16, kCube, blobs);
  for (const char* form : {"", " solid"}) {
    contourwalk::stageValues = 1;
    run((std::string("make grob m_af exact 0.3 name=\"g_ok\"") + form).c_str());
    ASSERT_NE(grob("g_ok"), nullptr);
    const Arrays whole(grob("g_ok"));
    bool completed = false, arraysFailed = false;
    for (int n = 1; n < 400 && !completed; n++) {
      runFailing(std::string("make grob m_af exact 0.3 name=\"g_af\"") + form, n);
      S_VAGROB* g = grob("g_af");
      if (!g) continue;  // the failure came before the object
      expectIndicesInRange(g, form);
      completed = reported.find("NO MORE MEMORY") == std::string::npos;
      if (completed) {
        EXPECT_TRUE(Arrays(g) == whole) << form << " " << n;
      } else if (reported.find("contourwire.cpp") != std::string::npos) {
        // The object's arrays could not grow.
        arraysFailed = true;
        EXPECT_NE(reported.find("forced to stop. Incomplete grob returned"), std::string::npos)
            << form << " " << n << " " << reported;
      }
      run("delete g_af");
    }
    EXPECT_TRUE(completed) << form;
    EXPECT_TRUE(arraysFailed) << form;
    run("delete g_ok");
  }
}

// A checkerboard at level 0 crosses every grid edge, so a row holds three
// points per node: rows just below and above the width where the walk's
// 16-bit row offsets give way to ints. Every segment must join two
// points of one unit square.
TEST_F(ContourStagingTest, WideRowsKeepTheirSegmentsInOneSquare) {
  for (int nc : {20999, 21900}) {
    makeMap("m_wide", nc, 3, 3, kCube, [](int i, int j, int k) { return (i + j + k) & 1 ? 1.f : -1.f; });
    run("make grob m_wide exact 0 name=\"g_wide\"");
    S_VAGROB* g = grob("g_wide");
    ASSERT_NE(g, nullptr) << nc;
    // Edges along columns, rows and sections; faces in the section, row
    // and column planes.
    const long long edges = 3LL * 3 * (nc - 1) + 3LL * 2 * nc + 2LL * 3 * nc;
    const long long faces = 3LL * 2 * (nc - 1) + 3LL * 2 * (nc - 1) + 2LL * 2 * nc;
    ASSERT_EQ(g->npoints, edges) << nc;
    ASSERT_EQ(g->nll, 2 * faces) << nc;
    // The cubic cell has 1 A steps from the origin: Cartesian points are
    // grid coordinates.
    for (int s = 0; s < g->nll; s++) {
      const float *a = g->points + 3 * g->ll[2 * s], *b = g->points + 3 * g->ll[2 * s + 1];
      int same = 0;
      for (int x = 0; x < 3; x++) {
        ASSERT_LE(std::fabs(a[x] - b[x]), 1.0 + 1e-6) << nc << " segment " << s;
        same += std::fabs(a[x] - b[x]) < 1e-6;
      }
      ASSERT_GE(same, 1) << nc << " segment " << s;
    }
    run("delete g_wide");
  }
}

}  // namespace contourtest
