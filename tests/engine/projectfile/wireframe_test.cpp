// The wire-frame vector text: vertex records whose running sums give each
// atom's hundredths, polylines with collapsed runs that close after 31
// entries and repeat their colour with "L", the cross of an atom without
// bonds (truncated, not rounded), two-coloured segments, the offset lines
// of double, triple and aromatic bonds beside the reference atom, the
// colour choices and the object the selection picks.
#include "engine/projectfile/wireframe.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/writeline.h"

namespace wireframe_test {

using seltree::atomAt;
using seltree::bond;
using Point = std::array<long long, 3>;  // hundredths
using Place = std::array<double, 3>;     // hundredths, as placed

class WireFrameTest : public writeline::WriteLineTest {
protected:
  void SetUp() override {
    WriteLineTest::SetUp();
    if (HasFatalFailure()) return;
    setSettingReal("wireBondSeparation", 0.2);
  }
  // One object of one residue of the named atoms at the given places; it
  // becomes the current object with every atom in slot 0.
  S_OB* object(const char* name, const std::vector<const char*>& atoms, const std::vector<Place>& at, int klass = 1,
               char ss = '_') {
    S_OB* ob = seltree::addObject(name, 1, {{"m", {{"res", 1, atoms, klass}}}});
    ob->selMask |= 1;
    ob->firstMol->firstRes->ss = ss;
    for (size_t i = 0; i < at.size(); i++) {
      S_AT* a = atomAt(ob, static_cast<int>(i));
      a->x = at[i][0] / 100.0, a->y = at[i][1] / 100.0, a->z = at[i][2] / 100.0;
    }
    return ob;
  }
  void wireStyle(int choice) {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("wireStyle", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    p->current = choice;
  }
  std::string wire(const std::string& words = "", int* result = nullptr) {
    int r = call("grob " + words, cm_grob, [] { return wrGrobPDB(); });
    if (result) *result = r;
    return printed;
  }
  // The vertices as the running sums of the "v" records give them.
  static std::vector<Point> vertices(const std::string& text) {
    std::vector<Point> v;
    Point sum{0, 0, 0};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("v ", 0) != 0) continue;
      std::istringstream f(line.substr(2));
      for (long long& s : sum) {
        long long d = 0;
        f >> d;
        s += d;
      }
      v.push_back(sum);
    }
    return v;
  }
  // What follows the vertex records.
  static std::string records(const std::string& text) {
    size_t at = text.find("\n\n");
    return at == std::string::npos ? text : text.substr(at + 1);
  }
};

TEST_F(WireFrameTest, IsolatedOxygenIsACross) {
  // -1.237 * 100 - 4 is -127.7: truncated toward zero it is -127.
  object("w", {"o"}, {{-123.7, 50, 10.9}});
  EXPECT_EQ(wire(), "v -127 46 6\nv 8 8 0\nv 0 -8 8\nv -8 8 0\n\nl 4 1 0 4\nL 3 1 4 2\n");
}

TEST_F(WireFrameTest, ChainsAndColours) {
  struct Case {
    std::vector<const char*> atoms;
    std::vector<std::pair<int, int>> bonds;
    const char* words;
    const char* records;
  } cases[] = {
      // one molecule: the first colour of the cycle; 1 2 3 as a run
      {{"c1", "c2", "c3"}, {{0, 1}, {1, 2}}, "", "\nl 1 1 0 3\n"},
      {{"c1", "c2", "c3"}, {{0, 1}, {1, 2}}, "atom", "\nl 7 1 0 3\n"},
      // the second bond does not start where the polyline ends
      {{"c1", "c2", "c3"}, {{0, 1}, {0, 2}}, "", "\nl 1 1 2\nL 1 3\n"},
      {{"c1", "o1"}, {{0, 1}}, "atom", "\nt 7 4 1 2\n"},
      {{"n1", "c1", "c2"}, {{0, 1}, {1, 2}}, "atom", "\nt 1 7 1 2\nl 7 2 3\n"},
      {{"c", "s", "h", "x"}, {{0, 1}, {2, 3}}, "atom", "\nt 7 6 1 2\nt 2 5 3 4\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    S_OB* ob = object(("o" + std::to_string(n++)).c_str(), c.atoms, {});
    for (auto b : c.bonds) bond(atomAt(ob, b.first), atomAt(ob, b.second));
    int r = 0;
    std::string text = wire(c.words, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(records(text), c.records) << c.words << "\n" << text;
  }
}

TEST_F(WireFrameTest, SecondaryStructureColours) {
  struct Case {
    int klass;
    char ss;
    const char* records;
  } cases[] = {
      {0, 'E', "\nl 3 1 2\n"}, {0, 'H', "\nl 4 1 2\n"}, {0, 'F', "\nl 6 1 2\n"}, {0, '_', "\nl 6 1 2\n"},
      // not an amino acid: the molecule's colour of the shortened cycle
      {1, 'H', "\nl 1 1 2\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    S_OB* ob = object(("s" + std::to_string(n++)).c_str(), {"ca", "cb"}, {}, c.klass, c.ss);
    bond(atomAt(ob, 0), atomAt(ob, 1));
    EXPECT_EQ(records(wire("sstructure")), c.records) << c.klass << c.ss;
  }
}

TEST_F(WireFrameTest, VertexSumsGiveTheAtomsHundredths) {
  // Rounded half up: 12.5 hundredths give 13, -12.5 give -12.
  S_OB* ob = object("p", {"c1", "c2", "c3"}, {{12.5, -12.5, 1000}, {150, 0, -77}, {-33.4, 20.6, 0}});
  bond(atomAt(ob, 0), atomAt(ob, 1));
  bond(atomAt(ob, 1), atomAt(ob, 2));
  std::vector<Point> v = vertices(wire());
  EXPECT_EQ(v, (std::vector<Point>{{13, -12, 1000}, {150, 0, -77}, {-33, 21, 0}}));
}

TEST_F(WireFrameTest, PolylineClosesAfter31Entries) {
  std::vector<const char*> names(40, "c");
  S_OB* ob = object("long", names, {});
  for (int i = 0; i + 1 < 40; i++) bond(atomAt(ob, i), atomAt(ob, i + 1));
  EXPECT_EQ(records(wire()), "\nl 1 1 0 31\nL 31 0 40\n");
}

// Offset vertices of multiple bonds, by the running sums, with
// wireBondSeparation 0.2: half of it for double and aromatic bonds, all of
// it for triple ones, across the bond; the first and second offset
// vertices lie on the side away from the reference atom.
TEST_F(WireFrameTest, MultipleBondOffsets) {
  struct Case {
    std::vector<const char*> atoms;
    std::vector<Place> at;
    std::vector<std::array<int, 3>> bonds;  // first, second, type
    const char* words;
    std::vector<Point> vertices;
    const char* records;
  } cases[] = {
      // C=O alone: the offset stands on (b_y, b_z, -b_x) turned across
      {{"c", "o"}, {{0, 0, 0}, {120, 0, 0}}, {{0, 1, 2}}, "",
       {{0, 0, 0}, {0, 0, 10}, {120, 0, 10}, {120, 0, -10}, {0, 0, -10}, {120, 0, 0}}, "\nl 1 2 3\nL 4 5\n"},
      // a triple bond: the full separation and the centre line
      {{"c", "n"}, {{0, 0, 0}, {120, 0, 0}}, {{0, 1, 3}}, "",
       {{0, 0, 0}, {0, 0, 20}, {120, 0, 20}, {120, 0, -20}, {0, 0, -20}, {120, 0, 0}}, "\nl 1 2 3\nL 4 5\nL 1 6\n"},
      // the hydrogen on the carbon is the reference: the lines lie in the
      // plane of the three atoms
      {{"c", "o", "h"}, {{0, 0, 0}, {120, 0, 0}, {-50, 100, 0}}, {{0, 1, 2}, {0, 2, 1}}, "",
       {{0, 0, 0}, {0, -10, 0}, {120, -10, 0}, {120, 10, 0}, {0, 10, 0}, {120, 0, 0}, {-50, 100, 0}},
       "\nl 1 2 3\nL 4 5\nL 1 7\n"},
      // the oxygen comes first and has no other bond: the reference is
      // found on the carbon's side
      {{"o", "c", "h"}, {{120, 0, 0}, {0, 0, 0}, {-50, 100, 0}}, {{0, 1, 2}, {1, 2, 1}}, "",
       {{120, 0, 0}, {120, -10, 0}, {0, -10, 0}, {0, 10, 0}, {120, 10, 0}, {0, 0, 0}, {-50, 100, 0}},
       "\nl 1 2 3\nL 4 5\nL 6 7\n"},
      // aromatic: the second line in the colour plus 8; two colours: "t"
      {{"c", "c"}, {{0, 0, 0}, {120, 0, 0}}, {{0, 1, 5}}, "atom",
       {{0, 0, 0}, {0, 0, 10}, {120, 0, 10}, {120, 0, -10}, {0, 0, -10}, {120, 0, 0}}, "\nl 7 2 3\nl 15 4 5\n"},
      {{"c", "n"}, {{0, 0, 0}, {120, 0, 0}}, {{0, 1, 4}}, "atom",
       {{0, 0, 0}, {0, 0, 10}, {120, 0, 10}, {120, 0, -10}, {0, 0, -10}, {120, 0, 0}}, "\nt 7 1 2 3\nt 9 7 4 5\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    S_OB* ob = object(("b" + std::to_string(n++)).c_str(), c.atoms, c.at);
    for (auto b : c.bonds) bond(atomAt(ob, b[0]), atomAt(ob, b[1]), static_cast<unsigned>(b[2]));
    std::string text = wire(c.words);
    EXPECT_EQ(vertices(text), c.vertices) << n << "\n" << text;
    EXPECT_EQ(records(text), c.records) << n << "\n" << text;
  }
}

TEST_F(WireFrameTest, PlainWireStyleDrawsOneLine) {
  wireStyle(0);
  S_OB* ob = object("w", {"c", "o"}, {{0, 0, 0}, {120, 0, 0}});
  bond(atomAt(ob, 0), atomAt(ob, 1), 2);
  EXPECT_EQ(wire(), "v 0 0 0\nv 120 0 0\n\nl 1 1 2\n");
  int at[3] = {0, 0, 0};
  EXPECT_EQ(wrChemBond(atomAt(ob, 0), atomAt(ob, 1), 1, at), 0);  // a single bond has no offsets
}

TEST_F(WireFrameTest, TheSelectionPicksTheObject) {
  int r = -1;
  EXPECT_EQ(wire("", &r), "");
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[2848] nothing is selected"), std::string::npos) << reported;
  object("first", {"c"}, {{100, 0, 0}});
  S_OB* second = object("second", {"n", "c"}, {{0, 0, 0}, {100, 0, 0}});
  bond(atomAt(second, 0), atomAt(second, 1));
  // without a selection: the current object, the second
  EXPECT_EQ(records(wire("atom")), "\nt 1 7 1 2\n");
  EXPECT_EQ(wire("a_first.", &r), "v 96 -4 -4\nv 8 8 0\nv 0 -8 8\nv -8 8 0\n\nl 7 1 0 4\nL 3 1 4 2\n") << reported;
  EXPECT_EQ(r, 1);
}

}  // namespace wireframe_test
