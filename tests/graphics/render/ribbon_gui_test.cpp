// Ribbon geometry read back without pixels: runs built in code are drawn
// into a display list and the list is replayed in GL_3D_COLOR feedback with
// lighting off, so every vertex comes back in model coordinates with the
// colour of the residue (or base) that drew it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/graphics/render/glfixture.h"

#include "engine/objects/commands/bondtype.h"  // for growBondBlock
#include "engine/objects/model/restype.h"
#include "graphics/render/ribbon.h"
#include "engine/shell/interp/nametable.h"

namespace ribbon_gui_test {

struct Vertex {
  double x, y, z;
  float r, g, b;
};
struct Polygon {
  std::vector<Vertex> v;
};

// One PDB ATOM line with its chain and coordinates.
std::string pdbLine(int serial, const char* name, const char* residue, char chain, int resSeq, double x, double y,
                    double z) {
  char field[8];
  std::snprintf(field, sizeof field, std::strlen(name) < 4 ? " %-3s" : "%-4s", name);
  char line[100];
  std::snprintf(line, sizeof line, "ATOM  %5d %s %3s %c%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", serial, field, residue,
                chain, resSeq, x, y, z);
  return line;
}

class RibbonTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GT(nkr, 12);
    // palette indices of distinct colours, for telling residues apart
    for (int i = 2; i < nkr && colours.size() < 12; i++) {
      bool same = false;
      for (int c : colours) same |= kr[c].r == kr[i].r && kr[c].g == kr[i].g && kr[c].b == kr[i].b;
      if (!same) colours.push_back(i);
    }
    ASSERT_EQ(colours.size(), 12u);
  }

  // Draws the runs into list 1 and replays it; the view centred on c with
  // s of a unit per Angstrom.
  std::vector<Polygon> draw(const std::vector<std::pair<S_RE*, int>>& runs, double cx = 0, double cy = 0,
                            double cz = 0, double s = 0.02) {
    glNewList(1, GL_COMPILE);
    for (auto& run : runs) results.push_back(mkRibbon(run.first, run.second));
    glEndList();
    return replay(cx, cy, cz, s);
  }
  std::vector<Polygon> replay(double cx, double cy, double cz, double s) {
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, glfixture::kWidth, glfixture::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(s, s, s);
    glTranslated(-cx, -cy, -cz);
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(1);
    int n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    std::vector<Polygon> out;
    auto vertexAt = [&](int k) {
      Vertex v;
      v.x = (buffer[k] / (glfixture::kWidth / 2.0) - 1) / s + cx;
      v.y = (buffer[k + 1] / (glfixture::kHeight / 2.0) - 1) / s + cy;
      v.z = (2 * buffer[k + 2] - 1) / s + cz;
      v.r = buffer[k + 3], v.g = buffer[k + 4], v.b = buffer[k + 5];
      return v;
    };
    for (int k = 0; k < n;) {
      int token = static_cast<int>(buffer[k++]);
      if (token == GL_POLYGON_TOKEN) {
        int m = static_cast<int>(buffer[k++]);
        Polygon p;
        for (int j = 0; j < m; j++, k += 7) p.v.push_back(vertexAt(k));
        out.push_back(p);
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        k += 14;
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        k += 1;
      } else {
        k += 7;  // points, bitmaps and pixel rectangles: one vertex
      }
    }
    return out;
  }

  // Triangles per palette colour (a polygon of m vertices counts m - 2).
  // The list compiler joins strips by triangles of repeated vertices;
  // those are not counted.
  std::map<int, int> trianglesByColour(const std::vector<Polygon>& polys) {
    std::map<int, int> count;
    auto same = [](const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (const Polygon& p : polys) {
      if (p.v.size() == 3 && (same(p.v[0], p.v[1]) || same(p.v[1], p.v[2]) || same(p.v[0], p.v[2]))) continue;
      count[colourOf(p.v[0])] += static_cast<int>(p.v.size()) - 2;
    }
    return count;
  }
  int colourOf(const Vertex& v) {
    for (int c : colours)
      if (std::fabs(kr[c].r - v.r) < 0.01 && std::fabs(kr[c].g - v.g) < 0.01 && std::fabs(kr[c].b - v.b) < 0.01)
        return c;
    return -1;
  }

  // A straight chain of n alanines along x: carbonyl carbon i at (3.8 i, 0,
  // 0), its oxygen 1.23 A away at angle phi[i] from +y towards +z in the yz
  // plane, the first nitrogen at (0, y0, 0); codes from ss.
  std::vector<S_RE*> straightChain(const std::string& ss, const std::vector<double>& phi = {}, double y0 = 0,
                                   double x0 = 0) {
    const int n = static_cast<int>(ss.size());
    std::string text;
    int serial = 1;
    for (int i = 1; i <= n; i++) {
      double f = phi.empty() ? 0 : phi[i - 1], rad = f * M_PI / 180;
      double cx = x0 + 3.8 * i;
      text += pdbLine(serial++, "n", "ala", 'A', i, i == 1 ? x0 : cx - 2.4, i == 1 ? y0 : 0.4, 0);
      text += pdbLine(serial++, "ca", "ala", 'A', i, cx - 1.3, -0.5, 0);
      text += pdbLine(serial++, "c", "ala", 'A', i, cx, 0, 0);
      text += pdbLine(serial++, "o", "ala", 'A', i, cx, 1.23 * std::cos(rad), 1.23 * std::sin(rad));
    }
    std::vector<S_AT*> atoms = readPdb(text);
    std::vector<S_RE*> res;
    for (S_AT* a : atoms)
      if (res.empty() || res.back() != a->re) res.push_back(a->re);
    EXPECT_EQ(static_cast<int>(res.size()), n);
    for (int i = 0; i < n && i < static_cast<int>(res.size()); i++) {
      res[i]->ss = ss[i];
      res[i]->ribbonColor = static_cast<unsigned char>(colours[i % colours.size()]);
      res[i]->dsw[0] |= 0x20000;
    }
    return res;
  }

  static void setInt(const char* name, long long v) { setSettingInteger(name, v); }

  std::vector<int> colours;
  std::vector<int> results;
};

// Vertices of the polygons whose x lies within 0.01 of x.
std::vector<Vertex> at(const std::vector<Polygon>& polys, double x) {
  std::vector<Vertex> out;
  for (const Polygon& p : polys)
    for (const Vertex& v : p.v)
      if (std::fabs(v.x - x) < 0.01) out.push_back(v);
  return out;
}

TEST_F(RibbonTest, CoilTubeHasSegmentsAndRingPointsOfTheQuality) {
  struct Case {
    int quality, N, S;
  } cases[] = {{1, 3, 5}, {5, 8, 5}, {8, 14, 10}};
  for (const Case& c : cases) {
    setInt("GRAPHICS.quality", c.quality);
    std::vector<S_RE*> res = straightChain("___");
    std::map<int, int> tri = trianglesByColour(draw({{res[0], 3}}, 7.6, 0, 0));
    // per segment one strip of 2N triangles; a fan cap of N at each end
    EXPECT_EQ(tri[colours[0]], c.S * 2 * c.N + c.N) << c.quality;
    EXPECT_EQ(tri[colours[1]], c.S * 2 * c.N) << c.quality;
    EXPECT_EQ(tri[colours[2]], c.S * 2 * c.N + c.N) << c.quality;
    EXPECT_EQ(tri.size(), 3u) << c.quality;
  }
}

TEST_F(RibbonTest, HelicesAreTubesInTheCylinderStyle) {
  setPreference("ribbonStyle", 1);  // the helix cylinders are drawn elsewhere
  std::vector<S_RE*> res = straightChain("HHH");
  std::map<int, int> tri = trianglesByColour(draw({{res[0], 3}}, 7.6, 0, 0));
  EXPECT_EQ(tri[colours[0]], 5 * 2 * 8 + 8);
  EXPECT_EQ(tri[colours[1]], 5 * 2 * 8);
  EXPECT_EQ(tri[colours[2]], 5 * 2 * 8 + 8);
}

TEST_F(RibbonTest, StrandEndingTheRunEndsInAnArrow) {
  setPreference("ribbonStyle", 0);
  // all carbonyls one way, so the strand's shifted guides stay on a line
  const double y0 = -0.35 * 1.23;
  std::vector<S_RE*> res = straightChain("EEE", {}, y0);
  std::vector<Polygon> polys = draw({{res[0], 3}}, 5.7, 0, 0);
  ASSERT_FALSE(polys.empty());
  // boundary s of the 15 segments lies at x = 3.8 s / 5; its half-width
  // along y: w inside, 1.5 w at the shoulders, then 1.5 w (S - r) / A
  struct Case {
    int s;
    double halfWidth;
  } cases[] = {{1, 0.8}, {5, 0.8}, {10, 0.8}, {12, 0.8}, {13, 1.2}, {14, 0.6}, {15, 0.0}};
  for (const Case& c : cases) {
    std::vector<Vertex> vs = at(polys, 3.8 * c.s / 5);
    ASSERT_FALSE(vs.empty()) << c.s;
    double z = 0;
    for (const Vertex& v : vs) z = std::max(z, std::fabs(v.y - y0));
    EXPECT_NEAR(z, c.halfWidth, 0.01) << "boundary " << c.s;
  }
}

TEST_F(RibbonTest, SmoothStrandEndsInAStadiumArrow) {
  const double y0 = -0.35 * 1.23;
  std::vector<S_RE*> res = straightChain("EEE", {}, y0);
  std::vector<Polygon> polys = draw({{res[0], 3}}, 5.7, 0, 0);
  // a stadium of half-width r + Z along y; the shoulder ring before the
  // arrow is pushed out by w/2 more
  const double r = 0.14;
  struct Case {
    int s;
    double reach;
  } cases[] = {{1, r + 0.8}, {10, r + 0.8}, {12, r + 0.8}, {13, r + 1.2}, {14, r + 0.6}, {15, r}};
  for (const Case& c : cases) {
    double reach = 0;
    for (const Vertex& v : at(polys, 3.8 * c.s / 5)) reach = std::max(reach, std::fabs(v.y - y0));
    EXPECT_NEAR(reach, c.reach, 0.01) << "boundary " << c.s;
  }
}

TEST_F(RibbonTest, SmoothHelixGrowsAndShrinksByTheSmoothstep) {
  std::vector<S_RE*> res = straightChain("HHHH");
  std::vector<Polygon> polys = draw({{res[0], 4}}, 7.6, 0, 0);
  // the flat side turned by 15 degrees about the axis: n'' = (0, -cos, sin)
  const double cs = 0.9659258, sn = 0.25881904;
  auto reach = [&](int s) {
    double best = -1;
    for (const Vertex& v : at(polys, 3.8 * s / 5)) best = std::max(best, -cs * v.y + sn * v.z);
    return best;
  };
  const double round = reach(20);  // the last ring carries no flat part
  ASSERT_GT(round, 0.1);
  EXPECT_NEAR(reach(0), round, 1e-3);
  auto smooth = [](double a) { return (3 - 2 * a) * a * a * 0.8; };
  for (int s = 1; s <= 19; s++) {
    double want = s <= 5 ? smooth(s / 5.0) : s >= 15 ? smooth((20 - s) / 5.0) : 0.8;
    EXPECT_NEAR(reach(s) - round, want, 0.01) << "boundary " << s;
  }
}

TEST_F(RibbonTest, OppositeCarbonylsDoNotTwistTheRibbon) {
  setPreference("ribbonStyle", 0);
  // carbonyls alternate between +y and 10 degrees off -y: flipped, the
  // side vectors stay within 10 degrees and the boxes' width stays near y
  std::vector<S_RE*> res = straightChain("HHHHHH", {0, 170, 0, 170, 0, 170});
  std::vector<Polygon> polys = draw({{res[0], 6}}, 11.4, 0, 0);
  ASSERT_FALSE(polys.empty());
  double zmax = 0, ymax = 0;
  for (const Polygon& p : polys)
    for (const Vertex& v : p.v) zmax = std::max(zmax, std::fabs(v.z)), ymax = std::max(ymax, std::fabs(v.y));
  EXPECT_LT(zmax, 0.5);  // a half twist would put the full width (0.8) along z
  EXPECT_GT(ymax, 0.7);
}

TEST_F(RibbonTest, ResidueOfAnotherKindInsideARunTakesItsNeighboursGuide) {
  // an earlier run far away leaves its guides behind
  std::vector<S_RE*> far = straightChain("____", {}, 0, -300);
  draw({{far[0], 4}});
  std::vector<S_RE*> res = straightChain("____", {}, 0, 200);
  res[1]->rety = furety("hoh");
  ASSERT_NE(res[1]->rety->classIndex, 0);
  std::vector<Polygon> polys = draw({{res[0], 4}}, 200, 0, 0, 0.002);
  ASSERT_FALSE(polys.empty());
  for (const Polygon& p : polys)
    for (const Vertex& v : p.v) {
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
      EXPECT_GT(v.x, 199) << "a guide slot was read unset";
      EXPECT_LT(v.x, 216);
      EXPECT_LT(std::fabs(v.y) + std::fabs(v.z), 3);
    }
}

TEST_F(RibbonTest, TooLongRunsAreRefused) {
  std::vector<S_RE*> res = straightChain("___");
  std::string e = testshell::errorsOf([&] { draw({{res[0], 2560}}); });
  e += testshell::drain(err);
  EXPECT_EQ(results.back(), 0);
  EXPECT_NE(e.find("[607] "), std::string::npos) << e;
  EXPECT_NE(e.find("protein chain is too long (2560 residues)"), std::string::npos) << e;
}

TEST_F(RibbonTest, WormRadiusStaysWithTheDefaults) {
  std::vector<S_RE*> res = straightChain("___");
  draw({{res[0], 3}});
  EXPECT_DOUBLE_EQ(settingReal("GRAPHICS.wormRadius", 0), 0.14);
  setSettingReal("GRAPHICS.ribbonWidth", 2.0);  // 2.0 x 0.15 = 0.3
  draw({{res[0], 3}});
  EXPECT_NEAR(settingReal("GRAPHICS.wormRadius", 0), 0.3, 1e-6);
}

TEST_F(RibbonTest, UbiquitinFromItsHelixAndSheetRecords) {
  std::FILE* f = std::fopen((std::string(std::getenv("VKB_SOURCE_DIR") ? std::getenv("VKB_SOURCE_DIR") : ".") +
                             "/tests/data/pdb/1ubi.pdb")
                                .c_str(),
                            "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buf[4096];
  for (size_t k; (k = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, k);
  std::fclose(f);
  std::vector<S_AT*> atoms = readPdb(text);
  ASSERT_FALSE(atoms.empty());
  S_ML* ml = atoms[0]->re->ml;
  std::vector<S_RE*> res;
  for (S_RE* r = ml->firstRes; r; r = r->next) res.push_back(r);
  ASSERT_EQ(res.size(), 76u);
  EXPECT_EQ(res[22]->ss, 'H');  // HELIX H1 from Ile 23
  EXPECT_EQ(res[9]->ss, 'E');   // SHEET from Gly 10
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (S_RE* r : res) {
    r->ribbonColor = static_cast<unsigned char>(colours[r->ss == 'H' ? 0 : r->ss == 'E' ? 1 : 2]);
    for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next) {
      const double p[3] = {a->x, a->y, a->z};
      for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
  }
  for (int style : {4, 0}) {
    setPreference("ribbonStyle", style);
    std::vector<Polygon> polys =
        draw({{res[0], 76}}, (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, 0.02);
    EXPECT_EQ(results.back(), 1);
    std::map<int, int> tri = trianglesByColour(polys);
    for (int k = 0; k < 3; k++) EXPECT_GT(tri[colours[k]], 100) << style << " kind " << k;
    for (const Polygon& p : polys)
      for (const Vertex& v : p.v) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_TRUE(v.x > lo[0] - 3 && v.x < hi[0] + 3 && v.y > lo[1] - 3 && v.y < hi[1] + 3 && v.z > lo[2] - 3 &&
                    v.z < hi[2] + 3);
      }
    for (S_RE* r : res) EXPECT_FALSE(static_cast<unsigned char>(r->ss) & 0x80) << "mark left on " << r->number;
  }
}

TEST_F(RibbonTest, MissingReferenceAtomsAreReportedFourTimesAndSummed) {
  std::vector<S_RE*> res = straightChain("______");
  setLogical("l_bug", 1);
  testshell::drain(out);
  // every oxygen renamed: six misses
  for (S_RE* r : res)
    for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next)
      if (!std::strcmp(a->name, "o")) std::strcpy(a->name, "ox");
  draw({{res[0], 6}});
  setLogical("l_bug", 0);
  std::string text = testshell::drain(out);
  size_t n = 0;
  for (size_t at = 0; (at = text.find(" bug_warn> reference group [O] not found in: ", at)) != std::string::npos; at++)
    n++;
  EXPECT_EQ(n, 4u) << text;
  EXPECT_NE(text.find(" bug_warn> ... and 2 more reference atoms not found\n"), std::string::npos) << text;
  for (S_RE* r : res) EXPECT_FALSE(static_cast<unsigned char>(r->ss) & 0x80);
}

// ---- nucleic runs

// Base-pair levels of an ideal duplex along z: 36 degrees and 3.38 A a
// step; the left base's pairing atom at x = -1.45 and its opposite atom at
// -4.3, the right base mirrored, so the two reflection tests hold.
struct NucleicTest : RibbonTest {
  struct Atom {
    const char* name;
    double x, y;
  };
  // Atoms of a base on the left (x < 0) side; mirrored for the right.
  static std::vector<Atom> baseAtoms(char code, bool phosphate) {
    std::vector<Atom> a;
    if (phosphate) a.push_back({"p", -8.9, 1.0});
    if (code == 'A' || code == 'G') {
      a.insert(a.end(), {{"n9", -5.6, 0}, {"c4", -4.3, 0}, {"n3", -3.6, -1.2}, {"c5", -3.6, 1.2}, {"n1", -1.45, 0}});
    } else {
      a.insert(a.end(), {{"c6", -4.3, 0}, {"c2", -2.1, -1.2}, {"c4", -2.1, 1.2}, {"n3", -1.45, 0}});
    }
    return a;
  }
  static const char* residueName(char code) {
    switch (code) {
      case 'A': return "DA";
      case 'G': return "DG";
      case 'C': return "DC";
      default: return "DT";
    }
  }
  // One strand per (codes, chain, levels, side): residue k at level
  // levels[k] on the left (side -1) or right (side +1) of the axis.
  std::string strand(const std::string& codes, char chain, const std::vector<int>& levels, int side, int& serial,
                     bool phosphate = true) {
    std::string text;
    for (size_t k = 0; k < codes.size(); k++) {
      double angle = levels[k] * 36 * M_PI / 180, z = levels[k] * 3.38;
      for (const Atom& a : baseAtoms(codes[k], phosphate)) {
        double x = side < 0 ? a.x : -a.x, y = a.y;
        text += pdbLine(serial++, a.name, residueName(codes[k]), chain, static_cast<int>(k) + 1,
                        x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle), z);
      }
    }
    return text;
  }
  // Reads the text; bonds the slab neighbours; colours ribbon and base.
  std::vector<S_RE*> read(const std::string& text) {
    std::vector<S_AT*> atoms = readPdb(text);
    std::vector<S_RE*> res;
    for (S_AT* a : atoms)
      if (res.empty() || res.back() != a->re) res.push_back(a->re);
    for (size_t i = 0; i < res.size(); i++) {
      S_RE* r = res[i];
      EXPECT_TRUE(r->rety && r->rety->classIndex == 2) << i;
      auto atom = [&](const char* name) {
        for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next)
          if (!std::strcmp(a->name, name)) return a;
        return static_cast<S_AT*>(nullptr);
      };
      char code = r->rety ? r->rety->code : 0;
      if (code == 'A' || code == 'G') {
        for (const char* nb : {"n3", "c5", "n9"})
          if (!isBond(atom("c4"), atom(nb))) growBondBlock(r, atom("c4"), atom(nb), 1);
      } else {
        for (const char* nb : {"c2", "c4"})
          if (!isBond(atom("n3"), atom(nb))) growBondBlock(r, atom("n3"), atom(nb), 1);
      }
      r->ribbonColor = static_cast<unsigned char>(colours[i % 4]);
      r->baseColor = static_cast<unsigned char>(colours[4 + i % 8]);
      r->dsw[0] |= 0x60000;
    }
    return res;
  }
  // The residues of the k-th molecule (from 0) among them.
  static std::vector<S_RE*> molecule(const std::vector<S_RE*>& all, int k) {
    std::vector<S_RE*> out;
    std::vector<S_ML*> seen;
    for (S_RE* r : all) {
      if (seen.empty() || seen.back() != r->ml) seen.push_back(r->ml);
      if (static_cast<int>(seen.size()) == k + 1) out.push_back(r);
    }
    return out;
  }
  // The base-pair links of a molecule's list (both atoms base atoms).
  static std::vector<std::pair<S_RE*, S_RE*>> pairs(const S_ML* ml) {
    std::vector<std::pair<S_RE*, S_RE*>> out;
    for (S_AT** l = ml->bsat; l && l[0] && l[1]; l += 2)
      if (l[0] != l[1] && l[0]->re->baseAtom == l[0] && l[1]->re->baseAtom == l[1])
        out.push_back({l[0]->re, l[1]->re});
    return out;
  }
  static int links(const S_ML* ml) {
    int n = 0;
    for (S_AT** l = ml->bsat; l && l[0]; l++) n++;
    return n;
  }
};

TEST_F(NucleicTest, SlabsByStyleAndPairsOnlyInBall) {
  int serial = 1;
  // a hairpin: GACT up the left side, then AGTC down the right side
  std::string text = strand("GACT", 'A', {0, 1, 2, 3}, -1, serial) + strand("AGTC", 'A', {3, 2, 1, 0}, 1, serial);
  std::vector<S_RE*> res = read(text);
  ASSERT_EQ(res.size(), 8u);
  // slab triangles of G, A, C, T: two fans through the closed outline
  // (its repeated point makes one empty triangle each) and one wall quad
  // per edge, 4 x points - 8
  struct Case {
    int style;
    int slab[4];
    int pairLinks;
  } cases[] = {{0, {0, 0, 0, 0}, 4}, {1, {44, 40, 44, 40}, 0}, {2, {56, 52, 56, 52}, 0}};
  const char* codes = "GACTAGTC";
  for (const Case& c : cases) {
    setPreference("GRAPHICS.dnaRibbonStyle", c.style);
    res[0]->ml->ribbonStarted = 0;
    std::map<int, int> tri = trianglesByColour(draw({{res[0], 8}}, 0, 0, 5));
    EXPECT_EQ(results.back(), 1);
    for (int i = 0; i < 8; i++)
      EXPECT_EQ(tri[colours[4 + i]], c.slab[std::string("GACT").find(codes[i])]) << c.style << " base " << i;
    // the flat ribbon: 8 triangles a box segment, a quad cap at each end
    int ribbon = 0;
    for (int i = 0; i < 4; i++) ribbon += tri[colours[i]];
    EXPECT_EQ(ribbon, 8 * 5 * 8 + 4) << c.style;
    std::vector<std::pair<S_RE*, S_RE*>> p = pairs(res[0]->ml);
    ASSERT_EQ(static_cast<int>(p.size()), c.pairLinks) << c.style;
    // each right base with the left base of its level, found from the later one
    for (size_t k = 0; k < p.size(); k++) {
      EXPECT_EQ(p[k].first, res[4 + k]) << c.style;
      EXPECT_EQ(p[k].second, res[3 - k]) << c.style;
    }
    // guide-base links for all eight, plus the pairs
    EXPECT_EQ(links(res[0]->ml), 16 + 2 * c.pairLinks) << c.style;
  }
}

TEST_F(NucleicTest, BasesPairAcrossRunsOnce) {
  setPreference("GRAPHICS.dnaRibbonStyle", 0);
  int serial = 1;
  // strand A up the left side, strand B down the right, and strand C on the
  // very places of B: B pairs with A first, so C finds no partner
  std::string text = strand("GACT", 'A', {0, 1, 2, 3}, -1, serial) + strand("AGTC", 'B', {3, 2, 1, 0}, 1, serial) +
                     strand("AGTC", 'C', {3, 2, 1, 0}, 1, serial);
  std::vector<S_RE*> all = read(text);
  std::vector<S_RE*> a = molecule(all, 0), b = molecule(all, 1), c = molecule(all, 2);
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  ASSERT_EQ(c.size(), 4u);
  for (S_ML* m = a[0]->ml->ob->firstMol; m; m = m->next) m->ribbonStarted = 0;
  draw({{a[0], 4}, {b[0], 4}, {c[0], 4}}, 0, 0, 5);
  EXPECT_TRUE(pairs(a[0]->ml).empty());
  std::vector<std::pair<S_RE*, S_RE*>> p = pairs(b[0]->ml);
  ASSERT_EQ(p.size(), 4u);
  // the earlier run's base first; A's residue k sits at level k, B's at 3 - k
  for (const auto& q : p) {
    ASSERT_EQ(q.first->ml, a[0]->ml);
    ASSERT_EQ(q.second->ml, b[0]->ml);
    EXPECT_EQ(q.first->number - 1, 3 - (q.second->number - 1));
  }
  EXPECT_TRUE(pairs(c[0]->ml).empty()) << "a base pairs at most once";
  EXPECT_EQ(links(c[0]->ml), 8);
}

TEST_F(NucleicTest, RunWithoutPhosphatesKeepsSlabsAndLinksButNoRibbon) {
  setPreference("GRAPHICS.dnaRibbonStyle", 1);
  int serial = 1;
  std::vector<S_RE*> res = read(strand("GACT", 'A', {0, 1, 2, 3}, -1, serial, false));
  std::map<int, int> tri = trianglesByColour(draw({{res[0], 4}}, 0, 0, 5));
  EXPECT_EQ(results.back(), 1);
  for (int i = 0; i < 4; i++) EXPECT_EQ(tri[colours[i]], 0) << "ribbon of residue " << i;
  for (int i = 0; i < 4; i++) EXPECT_GT(tri[colours[4 + i]], 0) << "slab of residue " << i;
  EXPECT_EQ(links(res[0]->ml), 8);
  // the guides stood in by the first atom of each residue
  for (int i = 0; i < 4; i++) EXPECT_EQ(res[0]->ml->bsat[2 * i]->re, res[i]);
}

TEST_F(NucleicTest, ShortRunsGetASideVectorAcrossTheChord) {
  setPreference("GRAPHICS.dnaRibbonStyle", 1);
  for (int n = 1; n <= 2; n++) {
    int serial = 1;
    std::vector<S_RE*> res = read(strand(std::string("GA").substr(0, n), 'A', {0, 1}, -1, serial));
    std::vector<Polygon> polys = draw({{res[0], n}}, 0, 0, 5);
    EXPECT_EQ(results.back(), 1);
    int ribbon = 0;
    for (const Polygon& p : polys) {
      for (const Vertex& v : p.v) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << n;
        EXPECT_LT(std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z - 5), 25) << n;
      }
      int c = colourOf(p.v[0]);
      if (c == colours[0] || c == colours[1]) ribbon++;
    }
    EXPECT_GT(ribbon, 8 * 5 * n) << n;  // every box segment drawn
  }
}

TEST_F(NucleicTest, TooLongRunsAreRefused) {
  int serial = 1;
  std::vector<S_RE*> res = read(strand("GACT", 'A', {0, 1, 2, 3}, -1, serial));
  std::string e = testshell::errorsOf([&] { draw({{res[0], 2560}}); });
  e += testshell::drain(err);
  EXPECT_EQ(results.back(), 0);
  EXPECT_NE(e.find("[605] "), std::string::npos) << e;
  EXPECT_NE(e.find("nucl.chain is too long (2560 residues)"), std::string::npos) << e;
}

}  // namespace ribbon_gui_test
