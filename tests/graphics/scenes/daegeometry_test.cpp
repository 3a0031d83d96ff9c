// The COLLADA geometry handlers: number arrays, vertices, triangle sets and
// the distribution of index lists to their inputs by offset.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/scenes/daemodel.h"
#include "tests/graphics/scenes/scenefixture.h"

namespace daegeometry_test {

using scenefixture::doc;
using scenefixture::values;

// Parses small COLLADA documents built in memory and compares the DaeListener's meshes with values
// worked out by hand. The geometry helper wraps the inputs and primitives of a case in one mesh
// with the id g; parse from the fixture runs the listener over that text, and the tests then read
// the mesh back from its meshes store by id. Each parse gets a listener of its own, so nothing
// stored under g carries over from an earlier document. What the parser reports is read from the
// fixture's said after the parse.
class DaeGeometryTest : public scenefixture::SceneTest {};

// A geometry "g" with sources pos (9 numbers), nor (6) and uv (4), a
// vertices element of the given inputs and the primitives given.
std::string geometry(const std::string& vertexInputs, const std::string& primitives) {
  // The newline inside pos checks that white space other than a blank also separates numbers. Of
  // the sources, pos alone has an accessor; the others must be read without one.
  return doc("<library_geometries><geometry id=\"g\"><mesh>"
             "<source id=\"pos\"><float_array id=\"pos-a\" count=\"9\">0 0 0  1 0 0\n0 1 0</float_array>"
             "<technique_common><accessor source=\"#pos-a\" count=\"3\" stride=\"3\"/></technique_common></source>"
             "<source id=\"pos2\"><float_array id=\"pos2-a\" count=\"3\">7 7 7</float_array></source>"
             "<source id=\"nor\"><float_array id=\"nor-a\" count=\"6\">0 0 1 0 1 0</float_array></source>"
             "<source id=\"uv\"><float_array id=\"uv-a\" count=\"4\">0 0 1 1</float_array></source>"
             "<vertices id=\"v\">" +
             vertexInputs + "</vertices>" + primitives + "</mesh></geometry></library_geometries>");
}

TEST_F(DaeGeometryTest, IndicesByOffset) {
  // The p list is cut into groups as long as the largest offset plus one, and each input takes the
  // number at its own offset. In the first case 0 1 1 0 2 1 falls into the pairs (0,1) (1,0)
  // (2,1), giving positions 0 1 2 and normals 1 0 1. In the shared case the normals are an input
  // of the vertices element, so they follow the VERTEX index and the same list 2 1 0 is expected
  // for both.
  struct Case {
    const char* name;
    std::string vertexInputs, triangles;
    // An empty list here means that nothing may be stored for that kind. For the colour case this
    // holds although its number 9 lies beyond the two vectors of nor.
    std::vector<int> position, normal, texcoord;
  } cases[] = {
      {"vertex 0, normal 1",
       "<input semantic=\"POSITION\" source=\"#pos\"/>",
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
       "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"1\"/><p>0 1 1 0 2 1</p></triangles>",
       {0, 1, 2}, {1, 0, 1}, {}},
      {"shared vertices",
       "<input semantic=\"POSITION\" source=\"#pos\"/><input semantic=\"NORMAL\" source=\"#nor\"/>",
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>2 1 0</p></triangles>",
       {2, 1, 0}, {2, 1, 0}, {}},
      {"stride 3",
       "<input semantic=\"POSITION\" source=\"#pos\"/>",
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
       "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" "
       "set=\"0\"/><p>0 0 1 1 1 0 2 0 1</p></triangles>",
       {0, 1, 2}, {0, 1, 0}, {1, 0, 1}},
      {"lower-case semantics",
       "<input semantic=\"position\" source=\"#pos\"/>",
       "<triangles count=\"1\"><input semantic=\"vertex\" source=\"#v\" offset=\"0\"/>"
       "<input semantic=\"normal\" source=\"#nor\" offset=\"1\"/><p>0 0 1 1 2 0</p></triangles>",
       {0, 1, 2}, {0, 1, 0}, {}},
      // A colour input takes its place in the stride and keeps nothing.
      {"colour at offset 1",
       "<input semantic=\"POSITION\" source=\"#pos\"/>",
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
       "<input semantic=\"COLOR\" source=\"#nor\" offset=\"1\"/><p>0 9 1 9 2 9</p></triangles>",
       {0, 1, 2}, {}, {}},
      // A second set of texture coordinates keeps its place only.
      {"two texcoord sets",
       "<input semantic=\"POSITION\" source=\"#pos\"/>",
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
       "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"1\" set=\"0\"/>"
       "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"1\"/><p>0 1 0 1 0 1 2 1 0</p></triangles>",
       {0, 1, 2}, {}, {1, 0, 1}},
      {"no p child",
       "<input semantic=\"POSITION\" source=\"#pos\"/>",
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/></triangles>"
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles>",
       {}, {}, {}},
  };
  for (const Case& c : cases) {
    DaeListener l;
    ASSERT_TRUE(parse(l, geometry(c.vertexInputs, c.triangles))) << c.name << said;
    ASSERT_TRUE(l.meshes.contains(KivString("g"))) << c.name;
    const DaeMesh& m = l.meshes[KivString("g")];
    // At least one set rather than exactly one, because the case without a p child has two
    // triangles elements. Its first set must exist and stay empty, so the 0 1 2 of the second
    // element must not end up in it.
    ASSERT_GE(m.triangleSets.size(), 1) << c.name;
    const DaeTriangles& t = m.triangleSets[0];
    EXPECT_EQ(values(t.positionIndices), c.position) << c.name;
    EXPECT_EQ(values(t.normalIndices), c.normal) << c.name;
    EXPECT_EQ(values(t.texcoordIndices), c.texcoord) << c.name;
    // The positions are the same for all cases, even the one whose set is empty: the source is
    // stored whole and in its own order, not rearranged by the indices.
    EXPECT_EQ(values(m.positions), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0})) << c.name;
  }
}

// Numbers and indices in every spelling the conversion takes: each reads
// as strtod (as a float) and as a whole strtol number (0 otherwise) read it.
TEST_F(DaeGeometryTest, NumberAndIndexSpellings) {
  // These include a number with trailing letters (2.5abc reads 2.5), an exponent without digits
  // (1.5e reads 1.5), hexadecimal, values beyond the range of float or double on both sides, and
  // text that is no number (abc reads 0).
  const std::vector<std::string> numbers = {"1.5",   "+1.5",   "-0",     "-.25",  ".5",      "7",
                                            "1e3",   "1E-3",   "0x10",   "1.5e",  "2.5abc",  "1e400",
                                            "-1e400", "4.9e-324", "3.4028235e38", "0.1", "-123.456", "inf",
                                            "nan",   "abc",    "1.00000001788139343"};
  // The whole word has to be a number that fits an int: 1x gives 0, not 1, and 2147483648 gives 0
  // while 2147483647 is kept. A negative index such as -3 comes through unchanged, and no index is
  // checked against the number of vertices.
  struct Case {
    const char* text;
    int value;
  } indices[] = {{"0", 0},  {"+1", 1},     {"002", 2},        {"-0", 0},          {"1x", 0}, {"-3", -3},
                 {"999999999", 999999999}, {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999999999999", 0}};
  std::string array, list;
  for (const std::string& n : numbers) array += n + " ";
  for (const Case& c : indices) list += std::string(c.text) + " ";
  list += "0 0";  // complete the last triangle
  const std::string text =
      doc("<library_geometries><geometry id=\"g\"><mesh><source id=\"pos\"><float_array id=\"pos-a\">" + array +
          "</float_array></source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
          "<triangles count=\"4\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" +
          list + "</p></triangles></mesh></geometry></library_geometries>");
  DaeListener l;
  ASSERT_TRUE(parse(l, text)) << said;
  const DaeMesh& m = l.meshes[KivString("g")];
  const std::vector<float> read = values(m.positions);
  // Stops the test here when a word was dropped or split, since the loop below indexes both lists
  // in step.
  ASSERT_EQ(read.size(), numbers.size());
  for (size_t i = 0; i < numbers.size(); i++) {
    // Reads as double first and narrows afterwards, so 1e400 becomes infinity and 4.9e-324, which
    // a double can hold, becomes 0 as a float.
    const float want = static_cast<float>(std::strtod(numbers[i].c_str(), nullptr));
    // Compares bytes because == would not do: nan differs from itself, and -0 equals 0 although
    // the sign bit differs.
    EXPECT_EQ(std::memcmp(&read[i], &want, sizeof want), 0) << numbers[i] << ": " << read[i] << " for " << want;
  }
  ASSERT_EQ(m.triangleSets.size(), 1);
  const std::vector<int> got = values(m.triangleSets[0].positionIndices);
  // Ten spellings and the two padding zeros make 12 indices, the four triangles announced by the
  // count attribute.
  ASSERT_EQ(got.size(), std::size(indices) + 2);
  for (size_t i = 0; i < std::size(indices); i++) EXPECT_EQ(got[i], indices[i].value) << indices[i].text;
}

TEST_F(DaeGeometryTest, SetsOfOneMeshAndTheirSources) {
  DaeListener l;
  // Two sets share the material red. The second takes POSITION straight from pos2 without a
  // vertices element, and its two inputs share offset 0, so one number serves both.
  const std::string triangles =
      "<triangles material=\"red\" count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles>"
      "<triangles material=\"red\" count=\"1\"><input semantic=\"POSITION\" source=\"#pos2\" offset=\"0\"/>"
      "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"0\"/><p>0 0 0</p></triangles>"
      "<triangles material=\"blue\" count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
      "<input semantic=\"NORMAL\" source=\"#nor\" offset=\"1\"/><p>0 0 1 1 2 1</p></triangles>";
  ASSERT_TRUE(parse(l, geometry("<input semantic=\"POSITION\" source=\"#pos\"/>", triangles))) << said;
  const DaeMesh& m = l.meshes[KivString("g")];
  ASSERT_EQ(m.triangleSets.size(), 3);
  // The index by material holds the latest set of that name: red is met as set 0 and again as set
  // 1, and 1 remains.
  EXPECT_EQ(*m.triangleSetIndex.find(KivString("red")), 1);
  EXPECT_EQ(*m.triangleSetIndex.find(KivString("blue")), 2);
  // The first primitive naming a source of a kind fills that kind.
  EXPECT_EQ(values(m.positions), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  // The vertices element has no normals here, so these come from the NORMAL input of a triangles
  // element.
  EXPECT_EQ(values(m.normals), (std::vector<float>{0, 0, 1, 0, 1, 0}));
  // The list 0 0 1 1 2 1 has two numbers to a corner; the second of each pair gives 0 1 1.
  EXPECT_EQ(values(m.triangleSets[2].normalIndices), (std::vector<int>{0, 1, 1}));
}

TEST_F(DaeGeometryTest, UnhandledPrimitivesAreNamedOnce) {
  struct Case {
    // A null message marks the element that is handled, lines, whose indices are checked instead.
    // The full stop after Skipped belongs to the polylist text and is absent from the others.
    const char* element;
    const char* message;
  } cases[] = {
      {"polylist", " Info> Unhandled primitive: polylist. Skipped.\n"},
      {"polygons", " Info> Unhandled primitive: polygons. Skipped\n"},
      {"linestrips", " Info> Unhandled primitive: linestrips. Skipped\n"},
      {"trifans", " Info> Unhandled primitive: trifans. Skipped\n"},
      {"tristrips", " Info> Unhandled primitive: tristrips. Skipped\n"},
      {"lines", nullptr},
  };
  for (const Case& c : cases) {
    DaeListener l;
    const std::string e = c.element;
    ASSERT_TRUE(parse(l, geometry("<input semantic=\"POSITION\" source=\"#pos\"/>",
                                  "<" + e + " count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                  "<vcount>3</vcount><p>0 1 2</p></" + e + ">")))
        << c.element;
    const DaeMesh& m = l.meshes[KivString("g")];
    EXPECT_EQ(m.triangleSets.size(), 0) << c.element;
    if (c.message) {
      const size_t at = said.find(c.message);
      EXPECT_NE(at, std::string::npos) << c.element << said;
      // Searching again from one past the first hit proves the message is not repeated. If the
      // first search failed, at + 1 wraps to 0 and this search finds nothing either, so just the
      // check above reports.
      EXPECT_EQ(said.find(c.message, at + 1), std::string::npos) << c.element << said;
    } else {
      // The three indices are kept as they stand, although lines need pairs, and the 3 of vcount
      // must not appear among them.
      EXPECT_EQ(values(m.lineIndices), (std::vector<int>{0, 1, 2})) << said;
    }
  }
}

TEST_F(DaeGeometryTest, ElementsWithoutAttributesStopTheParse) {
  // Each body has one element without attributes: geometry, source, vertices and triangles in
  // turn. The last three sit in a geometry with an id, so that the parse gets as far as the inner
  // element.
  for (const char* body : {"<geometry><mesh/></geometry>", "<geometry id=\"g\"><mesh><source></source></mesh></geometry>",
                           "<geometry id=\"g\"><mesh><vertices/></mesh></geometry>",
                           "<geometry id=\"g\"><mesh><triangles><p>0</p></triangles></mesh></geometry>"}) {
    DaeListener l;
    EXPECT_FALSE(parse(l, doc(std::string("<library_geometries>") + body + "</library_geometries>"))) << body;
    EXPECT_NE(said.find(" Info> Exiting the COLLADA parser midway."), std::string::npos) << body << said;
  }
}

}  // namespace daegeometry_test
