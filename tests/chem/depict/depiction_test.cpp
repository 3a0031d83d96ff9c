// Tests of the 2D depiction: coordinates worked out by hand for small
// molecules (single atoms, chains, rings, fused rings, a quaternary carbon,
// two molecules side by side), large-ring outlines, the cage templates of
// data/depict_template.sdf (first match wins, never mirrored), a masked
// layout that keeps the other atoms, the point-in-ring test, the turns of
// the whole drawing, and 600 corpus molecules against the comparison peer's
// Compute2DCoords (python3-rdkit, tools/chem/peer_depict.py): finite,
// repeatable, bonds of the depiction length, and no more crowded drawings
// than three times the peer's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/depict/ringspattern.h"
#include "chem/model/chemdata.h"
#include "tests/sourcedir.h"

namespace depiction_test {

const double L = 1.4;

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

Chemical laidOut(const char* text, GVector<RingsPattern>* templates = nullptr) {
  Chemical c = smiles(text);
  if (!c.isNull()) c->nice_form(0, templates);
  return c;
}

double dist(const ChemicalData* c, int i, int j) {
  return std::hypot(double(c->atom(i).x) - c->atom(j).x, double(c->atom(i).y) - c->atom(j).y);
}

GVector<RingsPattern> templatesOf(const std::string& path) {
  GVector<RingsPattern> list;
  KivIn in(path.c_str(), 0, true);
  EXPECT_TRUE(in.isOpen()) << path;
  GVector<Chemical> read;
  if (!in.isOpen() || !Chemical::readSDF(in, read, nullptr, nullptr)) return list;
  for (int i = 0; i < read.size(); ++i) {
    if (read[i].isNull()) continue;
    read[i]->setBondLength(L);
    list.append(RingsPattern(read[i]));
  }
  return list;
}

struct Point {
  int atom;
  double x, y;
};

struct ExactCase {
  const char* smiles;
  std::vector<Point> points;
};

TEST(Depiction, CoordinatesByHand) {
  const double h = L * std::sqrt(3.0) / 2;  // 1.2124
  const ExactCase cases[] = {
      {"C", {{0, L, 0}}},
      {"[H]", {{0, 2 * L / 3, 0}}},
      {"CC", {{0, L, 0}, {1, 0, 0}}},
      {"CCC", {{0, L, 0}, {1, 1.5 * L, h}, {2, 2.5 * L, h}}},
      {"CC#CC", {{0, L, 0}, {1, 1.5 * L, h}, {2, 2 * L, 2 * h}, {3, 2.5 * L, 3 * h}}},
      {"c1ccccc1", {{0, 0, 0}, {1, L / 2, h}, {2, 1.5 * L, h}, {3, 2 * L, 0}, {4, 1.5 * L, -h}, {5, L / 2, -h}}},
      // naphthalene: the second hexagon across the shared edge 3-8
      {"c1ccc2ccccc2c1", {{4, 3 * L, 0}, {5, 3.5 * L, -h}, {6, 3 * L, -2 * h}, {7, 2 * L, -2 * h}}},
  };
  for (const ExactCase& k : cases) {
    Chemical c = laidOut(k.smiles);
    EXPECT_EQ(2, c->dim()) << k.smiles;
    for (const Point& p : k.points) {
      EXPECT_NEAR(c->atom(p.atom).x, p.x, 1e-4) << k.smiles << " atom " << p.atom;
      EXPECT_NEAR(c->atom(p.atom).y, p.y, 1e-4) << k.smiles << " atom " << p.atom;
    }
  }
}

TEST(Depiction, QuaternaryCarbonKeepsTheChainStraight) {
  Chemical c = laidOut("CC(C)(C)CC");
  // chain 0-1-4-5 runs straight through 1; the methyls 2 and 3 stand at
  // right angles to it, one on each side.
  double ux = c->atom(4).x - c->atom(1).x, uy = c->atom(4).y - c->atom(1).y;
  double vx = c->atom(1).x - c->atom(0).x, vy = c->atom(1).y - c->atom(0).y;
  EXPECT_NEAR(ux * vy - uy * vx, 0, 1e-4);
  double side[2];
  for (int m = 0; m < 2; ++m) {
    double wx = c->atom(2 + m).x - c->atom(1).x, wy = c->atom(2 + m).y - c->atom(1).y;
    EXPECT_NEAR(ux * wx + uy * wy, 0, 1e-4) << m;
    EXPECT_NEAR(std::hypot(wx, wy), L, 1e-4) << m;
    side[m] = ux * wy - uy * wx;
  }
  EXPECT_LT(side[0] * side[1], 0);
}

TEST(Depiction, TwoMoleculesStandSideBySide) {
  Chemical c = laidOut("CC.CC");
  double right0 = std::fmax(c->atom(0).x, c->atom(1).x), left1 = std::fmin(c->atom(2).x, c->atom(3).x);
  EXPECT_NEAR(left1 - right0, L + L / 3 + L / 3, 1e-4);
  EXPECT_NEAR(c->atom(0).y, c->atom(2).y, 1e-4);
  Chemical labelled = smiles("CCO.N");
  labelled->atom(3).text = KivString("keep");
  labelled->nice_form(0, nullptr);
  EXPECT_STREQ(labelled->atom(3).text.c_str(), "keep");
  Chemical empty(new ChemicalData);
  empty->nice_form(0, nullptr);
  EXPECT_EQ(0, empty->nAtoms());
}

TEST(Depiction, RingsOfEverySize) {
  // A 17-ring is a regular polygon; 12- and 18-rings take their stored
  // outlines, which bend inward (not convex).
  for (int n : {3, 5, 7, 12, 17, 18}) {
    std::string s = "C1" + std::string(size_t(n) - 1, 'C') + "1";
    Chemical c = laidOut(s.c_str());
    double cx = 0, cy = 0;
    for (int i = 0; i < n; ++i) cx += c->atom(i).x / n, cy += c->atom(i).y / n;
    double rmin = 1e9, rmax = 0;
    for (int i = 0; i < n; ++i) {
      double r = std::hypot(c->atom(i).x - cx, c->atom(i).y - cy);
      rmin = std::fmin(rmin, r);
      rmax = std::fmax(rmax, r);
    }
    bool stored = n == 12 || n == 18;
    if (stored) {
      EXPECT_GT(rmax - rmin, 0.3) << n;
    } else {
      EXPECT_NEAR(rmax, rmin, 1e-3) << n;
      EXPECT_NEAR(rmax, L / (2 * std::sin(M_PI / n)), 1e-3) << n;
    }
    for (int i = 0; i < n; ++i) EXPECT_NEAR(dist(c.data(), i, (i + 1) % n), L, stored ? 0.35 : 1e-3) << n << " " << i;
  }
}

TEST(Depiction, CagesComeFromTheirTemplates) {
  GVector<RingsPattern> templates = templatesOf(testsource::sourceDir() + "/data/depict_template.sdf");
  ASSERT_GE(templates.size(), 4);
  for (const char* cage : {"C1C2CC3CC1CC(C2)C3", "C1CC2CCC1C2", "C1CC2CCC1CC2", "C12C3C4C1C5C2C3C45"}) {
    Chemical c = laidOut(cage, &templates);
    for (int i = 0; i < c->nAtoms(); ++i)
      for (int j = i + 1; j < c->nAtoms(); ++j) EXPECT_GE(dist(c.data(), i, j), 0.3 * L) << cage << " " << i << " " << j;
  }
  // Mirrored drawings never come from a template: the same cage twice in a
  // molecule is drawn the same way both times.
  Chemical twice = laidOut("C12C3C4C1C5C2C3C45.C12C3C4C1C5C2C3C45", &templates);
  for (int i = 1; i < 8; ++i) {
    EXPECT_NEAR(twice->atom(i).x - twice->atom(0).x, twice->atom(8 + i).x - twice->atom(8).x, 1e-4) << i;
    EXPECT_NEAR(twice->atom(i).y - twice->atom(0).y, twice->atom(8 + i).y - twice->atom(8).y, 1e-4) << i;
  }
}

TEST(Depiction, FirstMatchingTemplateWins) {
  // Two drawings of norbornane: the first in the list is the one copied.
  GVector<RingsPattern> all = templatesOf(testsource::sourceDir() + "/data/depict_template.sdf");
  Chemical probe = laidOut("C1CC2CCC1C2", &all);
  GVector<RingsPattern> two;
  for (int i = 0; i < all.size(); ++i) {
    Chemical t = all[i].chemical;
    if (t->nAtoms() != 7 || t->rings.size() != 2) continue;
    Chemical stretched = t.makeCopy();
    for (int k = 0; k < stretched->nAtoms(); ++k) stretched->atom(k).x *= 2;
    two.append(RingsPattern(stretched));
    two.append(all[i]);
  }
  ASSERT_EQ(2, two.size());
  Chemical c = laidOut("C1CC2CCC1C2", &two);
  double longest = 0;
  for (int k = 0; k < c->nBonds(); ++k) longest = std::fmax(longest, dist(c.data(), c->bond(k).atomA, c->bond(k).atomB));
  EXPECT_GT(longest, 1.9);  // the stretched one
  (void)probe;
}

TEST(Depiction, MaskedLayoutKeepsTheOtherAtoms) {
  Chemical c = laidOut("c1ccccc1");
  Chemical joined = smiles("c1ccccc1CCO");
  for (int i = 0; i < 6; ++i) {
    joined->atom(i).x = c->atom(i).x + 10;
    joined->atom(i).y = c->atom(i).y - 3;
  }
  joined->setDim(2, false);
  for (int i = 6; i < 9; ++i) joined->atom(i).flags |= 0x20;
  joined->nice_form(0x20, nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(joined->atom(i).x, c->atom(i).x + 10) << i;
    EXPECT_FLOAT_EQ(joined->atom(i).y, c->atom(i).y - 3) << i;
  }
  EXPECT_NEAR(dist(joined.data(), 5, 6), L, 1e-4);
  EXPECT_NEAR(dist(joined.data(), 6, 7), L, 1e-4);
  for (int i = 0; i < 9; ++i)
    for (int j = i + 1; j < 9; ++j) EXPECT_GE(dist(joined.data(), i, j), 0.3 * L) << i << " " << j;
}

// Atoms kept from an earlier drawing stay where they are when a laid-out
// atom comes close to one: the chain of c1ccccc1CCCCO between its kept ring
// and its kept oxygen, moved onto the spot where the chain leaves the ring,
// has no side of a chain bond free to mirror.
TEST(Depiction, MaskedLayoutKeepsAtomsNearTheLaidOutOnes) {
  const Chemical first = laidOut("c1ccccc1CCCCO");
  Chemical c = smiles("c1ccccc1CCCCO");
  for (int i = 0; i < c->nAtoms(); ++i) {
    c->atom(i).x = first->atom(i).x;
    c->atom(i).y = first->atom(i).y;
  }
  c->atom(10).x = first->atom(6).x + 0.1f;
  c->atom(10).y = first->atom(6).y;
  c->setDim(2, false);
  for (int i = 6; i < 10; ++i) c->atom(i).flags |= 0x20;
  const std::vector<int> keptAtoms = {0, 1, 2, 3, 4, 5, 10};
  std::vector<float> kept;
  for (int i : keptAtoms) kept.push_back(c->atom(i).x), kept.push_back(c->atom(i).y);
  c->nice_form(0x20, nullptr);
  size_t k = 0;
  for (int i : keptAtoms) {
    EXPECT_EQ(c->atom(i).x, kept[k++]) << "atom " << i;
    EXPECT_EQ(c->atom(i).y, kept[k++]) << "atom " << i;
  }
}

// Double bonds whose stated side the drawing first missed are mirrored
// after the layout; every atom still carries the placed mark then.
TEST(Depiction, MirroredDoubleBondsKeepThePlacedMarks) {
  for (const char* text : {"F/C=C\\F", "F/C=C/F", "C/C=C\\C=C\\CC", "CC/C(F)=C(Cl)\\CC", "Cl/C=C\\C1CCCCC1"}) {
    Chemical c = smiles(text);
    ASSERT_FALSE(c.isNull()) << text;
    c->nice_formSingleFragment(0, nullptr);
    for (int i = 0; i < c->nAtoms(); ++i) EXPECT_TRUE(c->atom(i).flags & 0x200) << text << " atom " << i;
  }
}

TEST(Depiction, InsideRing) {
  Chemical c = laidOut("c1ccccc1");
  double cx = 0, cy = 0;
  for (int i = 0; i < 6; ++i) cx += c->atom(i).x / 6, cy += c->atom(i).y / 6;
  EXPECT_TRUE(c->is_inside_ring(0, cx, cy));
  EXPECT_TRUE(c->is_inside_ring(0, cx + 0.5, cy + 0.3));
  EXPECT_FALSE(c->is_inside_ring(0, cx + 3, cy));
  EXPECT_FALSE(c->is_inside_ring(1, cx, cy));
  EXPECT_FALSE(c->is_inside_ring(-1, cx, cy));
}

TEST(Depiction, TurnsOfTheWholeDrawing) {
  Chemical c = laidOut("CCCCCCCCCC");
  std::vector<float> x, y;
  for (int i = 0; i < c->nAtoms(); ++i) x.push_back(c->atom(i).x), y.push_back(c->atom(i).y);
  c->rotate_all(1, 2, 2 * M_PI);
  for (int i = 0; i < c->nAtoms(); ++i) {
    EXPECT_NEAR(c->atom(i).x, x[size_t(i)], 1e-4);
    EXPECT_NEAR(c->atom(i).y, y[size_t(i)], 1e-4);
  }
  c->rotate_all(1, 2, M_PI);
  for (int i = 0; i < c->nAtoms(); ++i) {
    EXPECT_NEAR(c->atom(i).x, 2 - x[size_t(i)], 1e-4);
    EXPECT_NEAR(c->atom(i).y, 4 - y[size_t(i)], 1e-4);
  }
  // A long horizontal chain in a tall narrow box stands upright; twice is once.
  c->rotate_all(0, 0, -std::atan2(c->atom(9).y - c->atom(0).y, c->atom(9).x - c->atom(0).x));
  c->orient_by_ratio(1, 10);
  c->calcBoundaries(false);
  EXPECT_GT(c->maxY - c->minY, c->maxX - c->minX);
  std::vector<float> once;
  for (int i = 0; i < c->nAtoms(); ++i) once.push_back(c->atom(i).x), once.push_back(c->atom(i).y);
  c->orient_by_ratio(1, 10);
  for (int i = 0; i < c->nAtoms(); ++i) {
    EXPECT_NEAR(c->atom(i).x, once[size_t(2 * i)], 1e-3);
    EXPECT_NEAR(c->atom(i).y, once[size_t(2 * i + 1)], 1e-3);
  }
}

// ---- the corpus against the peer

struct CorpusSet {
  const char* path;
  int column;
  bool header;
  int limit;
};
const CorpusSet corpus[] = {
    {"/usr/share/RDKit/Contrib/fraggle/data/ChEMBL_11265_actives.smi", 0, false, 100},
    {"/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt", 0, true, 100},
    {"/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi", 1, false, 47},
    {"/usr/share/RDKit/Data/NCI/first_5K.smi", 0, false, 353},
};

std::vector<std::string> readColumn(const CorpusSet& s) {
  std::vector<std::string> out;
  std::ifstream in(s.path);
  std::string line;
  if (s.header) std::getline(in, line);
  while (int(out.size()) < s.limit && std::getline(in, line)) {
    std::istringstream f(line);
    std::string field;
    for (int k = 0; k <= s.column && (f >> field); ++k) {
    }
    out.push_back(field);
  }
  return out;
}

bool crowded(const ChemicalData* c) {
  int n = c->nAtoms();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (dist(c, i, j) < 0.3 * L) return true;
  auto side = [&](int p, int a, int b) {
    double v = c->atom(p).x * (c->atom(a).y - c->atom(b).y) + c->atom(p).y * (c->atom(b).x - c->atom(a).x) -
               c->atom(a).x * (c->atom(a).y - c->atom(b).y) - c->atom(a).y * (c->atom(b).x - c->atom(a).x);
    return (v > 0) - (v < 0);
  };
  for (int i = 0; i < c->nBonds(); ++i)
    for (int j = i + 1; j < c->nBonds(); ++j) {
      int a = c->bond(i).atomA, b = c->bond(i).atomB, p = c->bond(j).atomA, q = c->bond(j).atomB;
      if (a == p || a == q || b == p || b == q) continue;
      if (side(p, a, b) != side(q, a, b) && side(a, p, q) != side(b, p, q)) return true;
    }
  return false;
}

// The peer's count of bad drawings of the set: crowded ones, or with
// judge "close" those with two atoms not bonded under half a bond apart.
int peerCrowded(const CorpusSet& s, const char* judge = "") {
  std::string cmd = "/usr/bin/python3 " + testsource::sourceDir() + "/tools/chem/peer_depict.py " + s.path + " " +
                    std::to_string(s.column) + (s.header ? " header " : " ") + judge + " " + std::to_string(s.limit);
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[256];
  int total = -1;
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "total %d", &total) == 1) {
    }
  pclose(p);
  return total;
}

TEST(Depiction, CorpusAgainstThePeer) {
  GVector<RingsPattern> templates = templatesOf(testsource::sourceDir() + "/data/depict_template.sdf");
  int ours = 0, peer = 0, molecules = 0;
  for (const CorpusSet& s : corpus) {
    std::ifstream probe(s.path);
    ASSERT_TRUE(probe.good()) << s.path << " (package rdkit-data)";
    int p = peerCrowded(s);
    ASSERT_GE(p, 0) << "the peer script did not run (package python3-rdkit)";
    peer += p;
    for (const std::string& text : readColumn(s)) {
      KivString error;
      Chemical c{KivString(text.c_str()), &error};
      if (c.isNull()) continue;
      ++molecules;
      for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).x = c->atom(i).y = c->atom(i).z = 0;
      Chemical again = c.makeCopy();
      c->nice_form(0, &templates);
      again->nice_form(0, &templates);
      for (int i = 0; i < c->nAtoms(); ++i) {
        ASSERT_TRUE(std::isfinite(c->atom(i).x) && std::isfinite(c->atom(i).y)) << text;
        ASSERT_EQ(c->atom(i).x, again->atom(i).x) << text;
        ASSERT_EQ(c->atom(i).y, again->atom(i).y) << text;
      }
      for (int k = 0; k < c->nBonds(); ++k) {
        const S_BO& b = c->bond(k);
        if (b.inRing) continue;
        bool hydrogen = c->atom(b.atomA).element() == 1 || c->atom(b.atomB).element() == 1;
        EXPECT_NEAR(dist(c.data(), b.atomA, b.atomB), hydrogen ? 2 * L / 3 : L, 1e-3) << text << " bond " << k;
      }
      if (crowded(c.data())) ++ours;
    }
  }
  EXPECT_EQ(600, molecules);
  std::printf("crowded drawings: ours %d, the peer's %d, of %d\n", ours, peer, molecules);
  EXPECT_LE(ours, 3 * peer);
}

// The angle at atom x between its bonds to a and b, in degrees.
double angleAt(const ChemicalData* c, int x, int a, int b) {
  const double ux = double(c->atom(a).x) - c->atom(x).x, uy = double(c->atom(a).y) - c->atom(x).y;
  const double vx = double(c->atom(b).x) - c->atom(x).x, vy = double(c->atom(b).y) - c->atom(x).y;
  const double cosine = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
  return std::acos(std::max(-1.0, std::min(1.0, cosine))) * 180 / M_PI;
}

// Whether some atom of at most three heavy neighbours has two of its bonds,
// not both in rings, under 90 degrees apart.
bool foldedAngle(const ChemicalData* c) {
  for (int x = 0; x < c->nAtoms(); ++x) {
    const S_KIV_AT& a = c->atom(x);
    if (a.element() == 1) continue;
    std::vector<int> heavy;
    std::vector<bool> ring;
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& b = c->bond(k);
      const int other = b.atomA == x ? b.atomB : b.atomB == x ? b.atomA : -1;
      if (other < 0 || c->atom(other).element() == 1) continue;
      heavy.push_back(other);
      ring.push_back(b.inRing != 0);
    }
    if (heavy.size() > 3) continue;
    for (size_t i = 0; i < heavy.size(); ++i)
      for (size_t j = i + 1; j < heavy.size(); ++j)
        if (!(ring[i] && ring[j]) && angleAt(c, x, heavy[i], heavy[j]) < 90) return true;
  }
  return false;
}

// Whether two atoms not bonded to each other lie closer than half a bond.
bool closeAtoms(const ChemicalData* c) {
  for (int i = 0; i < c->nAtoms(); ++i)
    for (int j = i + 1; j < c->nAtoms(); ++j)
      if (dist(c, i, j) < 0.5 * L && !c->findBondByAtoms(&c->atom(i), &c->atom(j))) return true;
  return false;
}

// Molecules of the ChEMBL sample the layout still folds, with the reason
// (none now: a template's exit bond takes the middle of the widest gap at
// its base, so the bridged bicycle of quinuclidine no longer folds its
// substituent onto a cage bond).
const std::vector<const char*> kFoldedLayouts = {};

// No atom of the ChEMBL molecules of rdkit-data (the sample of 100) is
// drawn with a chain or exocyclic bond folded under 90 degrees onto a
// neighbouring bond (the leaves of a chain atom once took no account of
// the atom the chain hangs from: benzoic acid had its OH 60 degrees off
// the ring bond; a ring's leaf swung 60 degrees away from a clash folded
// onto a ring bond); nor with more drawings having two atoms not bonded
// closer than half a bond than the peer gives; the counts are printed.
TEST(Depiction, ChainsAndSubstituentsAreNotFolded) {
  const Chemical acid = laidOut("OC(=O)c1ccccc1");
  EXPECT_NEAR(angleAt(acid.data(), 1, 0, 3), 120, 0.5);
  EXPECT_NEAR(angleAt(acid.data(), 1, 2, 3), 120, 0.5);
  const CorpusSet chembl = {
      "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv", 1, true,
      100};
  const char* path = chembl.path;
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path << " (package rdkit-data)";
  GVector<RingsPattern> templates = templatesOf(testsource::sourceDir() + "/data/depict_template.sdf");
  std::string line;
  std::getline(in, line);
  int molecules = 0, folded = 0, crowdedOnes = 0, close = 0;
  while (std::getline(in, line)) {
    const size_t a = line.find(','), b = line.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    const std::string text = line.substr(a + 1, b - a - 1);
    KivString error;
    Chemical c{KivString(text.c_str()), &error};
    if (c.isNull()) continue;
    ++molecules;
    c->nice_form(0, &templates);
    const bool f = foldedAngle(c.data());
    folded += f;
    crowdedOnes += crowded(c.data());
    close += closeAtoms(c.data());
    bool known = false;
    for (const char* k : kFoldedLayouts) known = known || text == k;
    if (known) EXPECT_TRUE(f) << text << " is no longer folded: take it off the list";
    else EXPECT_FALSE(f) << text;
  }
  EXPECT_EQ(molecules, 100);
  // The peer's drawings with two atoms not bonded closer than half its
  // mean bond length: the layout does no worse.
  const int peerClose = peerCrowded(chembl, "close");
  ASSERT_GE(peerClose, 0) << "the peer script did not run (package python3-rdkit)";
  std::printf("ChEMBL layouts: %d molecules, %d with a folded bond angle, %d crowded, %d with atoms closer than "
              "half a bond (the peer's %d)\n",
              molecules, folded, crowdedOnes, close, peerClose);
  EXPECT_LE(close, peerClose);
}

// Real molecules whose drawings had two atoms not bonded under half a bond
// apart, with why:
// - an NH2 of the pyrimidine on a nitro oxygen of the aryl ring the chain
//   brings back beside it (both mirror images of the chain, and of the
//   ring, put a substituent there; the ring leaf's swing stopped at 0.65
//   bonds): mirroring one side of a chain bond takes the ring away;
// - a triazole atom half a bond from a phenyl atom, and a methoxybenzyl
//   carbon by a triazole nitrogen: the clash score's screen reached 0.3
//   bonds only, so pairs between 0.3 and 0.5 bonds scored nothing and the
//   correction pass took them for clear.
// Each is laid out with no such pair and no folded bond angle.
TEST(Depiction, NoAtomsCloserThanHalfABond) {
  GVector<RingsPattern> templates = templatesOf(testsource::sourceDir() + "/data/depict_template.sdf");
  for (const char* text : {
           "Nc1nc(N)c(CCCN(Cc2ccc(NC(CCC(=O)O)C(=O)O)cc2)c3ccc(c(F)c3[N+](=O)[O-])[N+](=O)[O-])c(O)n1",
           "CCC(C(O)(Cn1cncn1)c2ccc(F)cc2)[Si](C)(C)C",
           "COc1ccc(Cn2c(nnc2[C@@H](Cc3c[nH]c4ccccc34)NC(=O)c5ccccn5)[C@@H](Cc6ccccc6)NC=O)cc1",
       }) {
    const Chemical c = laidOut(text, &templates);
    ASSERT_FALSE(c.isNull()) << text;
    for (int i = 0; i < c->nAtoms(); ++i)
      for (int j = i + 1; j < c->nAtoms(); ++j) {
        if (c->findBondByAtoms(&c->atom(i), &c->atom(j))) continue;
        EXPECT_GE(dist(c.data(), i, j), 0.5 * L) << text << " atoms " << i << " " << j;
      }
    EXPECT_FALSE(foldedAngle(c.data())) << text;
    EXPECT_FALSE(crowded(c.data())) << text;
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& b = c->bond(k);
      EXPECT_NEAR(dist(c.data(), b.atomA, b.atomB), L, b.inRing ? 0.05 : 1e-3) << text << " bond " << k;
    }
  }
}

}  // namespace depiction_test

namespace depiction_test {

// The angular methyls of a steroid (testosterone: atom 0 on C13, atom 15
// on C10) stand outside the ring system, on the outer bisector of their
// fusion atom: no ring bond less than 60 degrees away, one opposite, and
// no ring centre within a bond.
TEST(Depiction, AngularMethylsOfSteroidsPointOutward) {
  GVector<RingsPattern> templates = templatesOf(testsource::sourceDir() + "/data/depict_template.sdf");
  for (GVector<RingsPattern>* t : {static_cast<GVector<RingsPattern>*>(nullptr), &templates}) {
    const Chemical c = laidOut("CC12CCC3C(CCC4=CC(=O)CCC34C)C1CCC2O", t);
    ASSERT_FALSE(c.isNull());
    for (const int methyl : {0, 15}) {
      const S_KIV_AT& m = c->atom(methyl);
      ASSERT_EQ(1, m.nNbr);
      const int centre = c->atomIndex(m.nbr[0]);
      const S_KIV_AT& x = c->atom(centre);
      double least = 180, most = 0;
      for (int k = 0; k < x.nNbr; ++k) {
        const int other = c->atomIndex(x.nbr[k]);
        if (other == methyl) continue;
        const double a = angleAt(c.data(), centre, methyl, other);
        least = std::min(least, a);
        most = std::max(most, a);
      }
      EXPECT_GE(least, 59.0) << "methyl " << methyl;
      EXPECT_GE(most, 170.0) << "methyl " << methyl;
      // Into a ring, it would stand near that ring's centre.
      for (int r = 0; r < c->rings.size(); ++r) {
        double cx = 0, cy = 0;
        for (int k = 0; k < c->rings[r].size(); ++k) cx += c->atom(c->rings[r][k]).x, cy += c->atom(c->rings[r][k]).y;
        cx /= c->rings[r].size(), cy /= c->rings[r].size();
        EXPECT_GT(std::hypot(m.x - cx, m.y - cy), L) << "methyl " << methyl << " in ring " << r;
      }
    }
  }
}

}  // namespace depiction_test
