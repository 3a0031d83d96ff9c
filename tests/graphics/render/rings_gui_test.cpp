// Aromatic ring circles: rings of ligands built in code, shown as sticks,
// their bonds typed in code; list 10107 replayed in feedback gives the
// torus, whose radii follow from the vertices' distances to the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/graphics/render/glfixture.h"

#include "base/values/gvector.h"
#include "chem/shell/atomrings.h"  // chemical_get_ring_atoms
#include "engine/objects/commands/bondtype.h"  // for growBondBlock, setBondType
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/restype.h"  // S_RETY
#include "graphics/render/rings.h"

namespace rings_gui_test {

std::string hetLine(int serial, const char* name, const char* residue, int resSeq, double x, double y, double z) {
  char field[8];
  std::snprintf(field, sizeof field, std::strlen(name) < 4 ? " %-3s" : "%-4s", name);
  char line[100];
  std::snprintf(line, sizeof line, "HETATM%5d %s %3s L%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", serial, field, residue,
                resSeq, x, y, z);
  return line;
}

class RingsTest : public glfixture::GlTest {
protected:
  // A regular ring of the names at radius rho in the xy plane around
  // (cx, 0, 0), one hetero residue; consecutive atoms bonded with codes[i]
  // (atom i to i + 1, the last to the first), shown as sticks.
  std::vector<S_AT*> ring(const std::vector<const char*>& names, const std::vector<int>& codes, double rho = 1.39,
                          double cx = 0, const char* residue = "lig") {
    std::string text;
    const int n = static_cast<int>(names.size());
    // read far apart, so that the reader bonds nothing, then placed
    for (int i = 0; i < n; i++) text += hetLine(i + 1, names[i], residue, 1, 10.0 * i, 0, 0);
    std::vector<S_AT*> atoms = readPdb(text);
    EXPECT_EQ(static_cast<int>(atoms.size()), n);
    for (int i = 0; i < n && i < static_cast<int>(atoms.size()); i++) {
      double angle = 2 * M_PI * i / n;
      place(atoms[i], cx + rho * std::cos(angle), rho * std::sin(angle), 0);
    }
    for (int i = 0; i < n && i < static_cast<int>(atoms.size()); i++) {
      S_AT* a = atoms[i];
      S_AT* b = atoms[(i + 1) % n];
      if (!isBond(a, b)) growBondBlock(a->re, a, b, 1);
      setCode(a, b, codes[i]);
    }
    for (S_AT* a : atoms) show(a);
    return atoms;
  }
  // Writes the 4-bit code on both atoms of a bond.
  static void setCode(S_AT* a, S_AT* b, int code) {
    a->bondCodes = withBondNibble(a->bondCodes, bondIndex(a, b), static_cast<unsigned>(code));
    b->bondCodes = withBondNibble(b->bondCodes, bondIndex(b, a), static_cast<unsigned>(code));
  }
  static void show(S_AT* a) {
    a->dsw[0] |= DS_STICK;
    a->re->dsw[0] |= DS_STICK;
    a->re->ml->dsw[0] |= DS_STICK;
    a->re->ml->ob->dsw[0] |= DS_STICK;
  }

  // Distances of the list's vertices from (cx, 0, 0) in the xy plane.
  std::vector<double> radii(double cx) {
    const double s = 0.2;
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, glfixture::kWidth, glfixture::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(s, s, s);
    glTranslated(-cx, 0, 0);
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(RINGS_LIST);
    int n = glRenderMode(GL_RENDER);
    std::vector<double> out;
    for (int k = 0; k < n;) {
      int token = static_cast<int>(buffer[k++]);
      if (token != GL_POLYGON_TOKEN) break;
      int m = static_cast<int>(buffer[k++]);
      for (int j = 0; j < m; j++, k += 7) {
        double x = (buffer[k] / (glfixture::kWidth / 2.0) - 1) / s, y = (buffer[k + 1] / (glfixture::kHeight / 2.0) - 1) / s;
        out.push_back(std::sqrt(x * x + y * y));
      }
    }
    return out;
  }
};

const int kAromatic = 4, kAromaticSingle = 5, kAromaticDouble = 6, kSingle = 1;

TEST_F(RingsTest, BenzeneGetsOneTorusInsideTheRing) {
  std::vector<S_AT*> atoms = ring({"c1", "c2", "c3", "c4", "c5", "c6"}, std::vector<int>(6, kAromatic));
  EXPECT_EQ(compileRingsList(), 1);
  ASSERT_TRUE(glIsList(RINGS_LIST));
  std::vector<double> r = radii(0);
  ASSERT_FALSE(r.empty());
  double lo = *std::min_element(r.begin(), r.end()), hi = *std::max_element(r.begin(), r.end());
  // major radius 0.68 rho minus the stick radius (hetero: 0.09 x 1.5),
  // tube half the stick radius
  const double stick = 0.09 * 1.5, R = 0.68 * 1.39 - stick, t = stick / 2;
  EXPECT_NEAR((lo + hi) / 2, R, 0.01);
  EXPECT_NEAR((hi - lo) / 2, t, 0.01);
  for (S_AT* a : atoms) EXPECT_TRUE(a->ringFlags & AT_AROMATIC_RING) << a->name;
}

TEST_F(RingsTest, FiveRingsUseTheSmallerFactorAndPyrroleNitrogenNeedsATypedBond) {
  struct Case {
    const char* what;
    std::vector<const char*> names;
    std::vector<int> codes;
    int circles;
  } cases[] = {
      {"five carbons", {"c1", "c2", "c3", "c4", "c5"}, std::vector<int>(5, kAromatic), 1},
      // n1's bonds are n1-c2 (entry 0) and c5-n1 (entry 4)
      {"nitrogen with aromatic-single bonds only",
       {"n1", "c2", "c3", "c4", "c5"},
       {kAromaticSingle, kAromatic, kAromatic, kAromatic, kAromaticSingle},
       0},
      {"nitrogen with an aromatic-double bond",
       {"n1", "c2", "c3", "c4", "c5"},
       {kAromaticDouble, kAromatic, kAromatic, kAromatic, kAromaticSingle},
       1},
      {"four-membered", {"c1", "c2", "c3", "c4"}, std::vector<int>(4, kAromatic), 0},
  };
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, 0);
    ring(c.names, c.codes);
    EXPECT_EQ(compileRingsList(), c.circles) << c.what;
    EXPECT_EQ(static_cast<bool>(glIsList(RINGS_LIST)), c.circles > 0) << c.what;
    if (c.circles && c.names.size() == 5) {
      std::vector<double> r = radii(0);
      double lo = *std::min_element(r.begin(), r.end()), hi = *std::max_element(r.begin(), r.end());
      EXPECT_NEAR((lo + hi) / 2, 0.6 * 1.39 - 0.135, 0.01) << c.what;
    }
  }
}

// The closing bond is the one between the last and the first atom of the
// ring as the ring search gives it: alone single, the ring still counts;
// a single bond between its first two atoms does not.
TEST_F(RingsTest, OnlyTheClosingBondOfTheFoundRingIsNotExamined) {
  struct Case {
    const char* what;
    bool closing;  // the closing bond single, else the first one
    int circles;
  } cases[] = {{"closing bond single", true, 1}, {"a bond inside the ring single", false, 0}};
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, 0);
    std::vector<S_AT*> atoms = ring({"c1", "c2", "c3", "c4", "c5", "c6"}, std::vector<int>(6, kAromatic));
    GVector<S_AT*> list;
    for (S_AT* a : atoms) list.append(a);
    GVector<GVector<S_AT*>> found = chemical_get_ring_atoms(list);
    ASSERT_EQ(found.size(), 1) << c.what;
    const GVector<S_AT*>& r = found[0];
    ASSERT_EQ(r.size(), 6) << c.what;
    if (c.closing) setCode(r[5], r[0], kSingle);
    else setCode(r[0], r[1], kSingle);
    EXPECT_EQ(compileRingsList(), c.circles) << c.what;
  }
}

TEST_F(RingsTest, AtomsNotShownAsSticksTakeNoPart) {
  std::vector<S_AT*> atoms = ring({"c1", "c2", "c3", "c4", "c5", "c6"}, std::vector<int>(6, kAromatic));
  atoms[3]->dsw[0] &= ~DS_STICK;
  EXPECT_EQ(compileRingsList(), 0);
  EXPECT_FALSE(glIsList(RINGS_LIST));
  for (S_AT* a : atoms) EXPECT_FALSE(a->ringFlags & AT_AROMATIC_RING) << a->name;
}

TEST_F(RingsTest, PhenylalanineRingByItsAtomNames) {
  // the ring cg, cd1, ce1, cz, ce2, cd2 in order around a hexagon
  const char* ringNames[6] = {"cg", "cd1", "ce1", "cz", "ce2", "cd2"};
  for (bool withCz : {true, false}) {
    std::string text;
    const char* names[] = {"n", "ca", "c", "o", "cb", "cg", "cd1", "cd2", "ce1", "ce2", "cz"};
    for (int i = 0; i < 11; i++) text += glfixture::atomLine(i + 1, names[i], "phe", 1);
    std::vector<S_AT*> atoms = readPdb(text);
    ASSERT_EQ(atoms.size(), 11u);
    ASSERT_EQ(atoms[0]->re->rety->code, 'F');
    std::vector<S_AT*> ring;
    for (const char* n : ringNames)
      for (S_AT* a : atoms)
        if (!std::strcmp(a->name, n)) ring.push_back(a);
    ASSERT_EQ(ring.size(), 6u);
    for (int i = 0; i < 6; i++) {
      double angle = 2 * M_PI * i / 6;
      place(ring[i], 1.39 * std::cos(angle), 1.39 * std::sin(angle), 0);
      S_AT* b = ring[(i + 1) % 6];
      if (!isBond(ring[i], b)) growBondBlock(ring[i]->re, ring[i], b, 1);
      setCode(ring[i], b, kAromatic);
    }
    for (S_AT* a : atoms) show(a);
    if (!withCz) std::strcpy(ring[3]->name, "cx");
    EXPECT_EQ(compileRingsList(), withCz ? 1 : 0) << withCz;
    while (sh->firstObject) dtObject(sh->firstObject, 0);
  }
}

}  // namespace rings_gui_test
