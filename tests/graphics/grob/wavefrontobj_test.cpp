// The OBJ reader called as the read dispatcher calls it: the mesh corpus
// (counts, warnings, bounding boxes), the shapes and states of small files
// (fans, negative indices, normals, textures, groups and materials, the
// colour dialect, continued lines) and hostile input (indices out of
// range, huge numbers, long lines, names of fetched files).
#include <gtest/gtest.h>

#include <sys/stat.h>  // for mkdir

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "graphics/grob/wavefront.h"
#include "tests/engine/testscript.h"

namespace wavefrontobj_test {

const std::string kCorpus = "/usr/share/assimp/models/";

// Occurrences of part in text.
int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
  return n;
}

class WavefrontObjTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  // Reads path into a new variable g_obj; the messages go to reported.
  bool read(const std::string& path, bool fetched = false) {
    grob = grobVariable("g_obj");
    testing::internal::CaptureStderr();
    bool ok = readGrobWavefront(0, grob, path.c_str(), fetched);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return ok;
  }
  bool readText(const std::string& text, bool fetched = false) {
    std::string path = home + "/t.obj";
    testshell::writeFile(path, text);
    return read(path, fetched);
  }
  std::vector<int> triangles() const { return std::vector<int>(grob->tr, grob->tr + 3 * grob->ntr); }
  std::vector<float> point(int i) const { return std::vector<float>(grob->points + 3 * i, grob->points + 3 * i + 3); }
  const GVector<GrobNode>& nodes() const { return grob->graph->nodes; }

  S_VAGROB* grob = nullptr;
};

// The bounding box of the points.
void boxOf(const S_VAGROB* g, float lo[3], float hi[3]) {
  for (int k = 0; k < 3; k++) lo[k] = FLT_MAX, hi[k] = -FLT_MAX;
  for (int i = 0; i < g->npoints; i++)
    for (int k = 0; k < 3; k++) {
      lo[k] = std::min(lo[k], g->points[3 * i + k]);
      hi[k] = std::max(hi[k], g->points[3 * i + k]);
    }
}

// The corpus of the mesh readers, after the reader's counting rules.
struct CorpusCase {
  const char* file;
  int points, triangles, segments, nodes, materials;
  const char* warning;  // expected `times` times
  int times;
  std::vector<float> box;  // lowest x y z, highest x y z; empty: not checked
};

TEST_F(WavefrontObjTest, Corpus) {
  const std::vector<float> half = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, unit = {0, 0, 0, 1, 1, 1};
  const CorpusCase cases[] = {
      {"OBJ/box.obj", 8, 12, 0, 1, 1,
       " Warning> correct material library was not specified in the file, random materials will be assigned.\n", 1,
       half},
      {"invalid/malformed.obj", 8, 10, 0, 1, 1, " Warning> vertex index out of range in line ", 2, half},
      {"OBJ/cube_usemtl.obj", 28, 12, 0, 4, 3,
       " Warning> material 'mtl3' not found. Random material will be used. (line 21).\n", 1, unit},
      {"OBJ/concave_polygon.obj", 64, 64, 0, 1, 1, " Warning> ", 0, {}},
      // "3.1+e2" is 3.1 followed by text.
      {"OBJ/number_formats.obj", 15, 1, 0, 0, 0, " Warning> ", 0, {-100, -20, -310, 1e10f, 20, 3.1e10f}},
      {"OBJ/spider.obj", 918, 1368, 0, 19, 5, " Warning> unable to read diffuse texture map (map_Kd) file ", 5, {}},
      // A stray usemtl and only polylines: the points and segments stay.
      {"OBJ/testline.obj", 8, 0, 18, 0, 1,
       " Warning> correct material library was not specified in the file, random materials will be assigned.\n", 1,
       half},
      // Six numbers: a position and a colour.
      {"OBJ/cube_with_vertexcolors.obj", 24, 12, 0, 1, 0, " Warning> ", 0, unit},
  };
  for (const CorpusCase& c : cases) {
    const std::string path = kCorpus + c.file;
    if (!testshell::readFile(path).size()) {
      ADD_FAILURE() << path << " is missing: install the package assimp-testmodels";
      continue;
    }
    ASSERT_TRUE(read(path)) << c.file << reported;
    EXPECT_EQ(grob->npoints, c.points) << c.file;
    EXPECT_EQ(grob->ntr, c.triangles) << c.file;
    EXPECT_EQ(grob->nll, c.segments) << c.file;
    EXPECT_EQ(grob->graph ? grob->graph->nodes.size() : 0, c.nodes) << c.file;
    EXPECT_EQ(nofMaterials(grob), c.materials) << c.file;
    EXPECT_EQ(countOf(reported, c.warning), c.times) << c.file << "\n" << reported;
    for (int t = 0; t < 3 * grob->ntr; t++) ASSERT_TRUE(grob->tr[t] >= 0 && grob->tr[t] < grob->npoints) << c.file;
    for (int s = 0; s < 2 * grob->nll; s++) ASSERT_TRUE(grob->ll[s] >= 0 && grob->ll[s] < grob->npoints) << c.file;
    if (c.box.empty()) continue;
    float lo[3], hi[3];
    boxOf(grob, lo, hi);
    for (int k = 0; k < 3; k++) {
      EXPECT_FLOAT_EQ(lo[k], c.box[k]) << c.file << k;
      EXPECT_FLOAT_EQ(hi[k], c.box[3 + k]) << c.file << k;
    }
  }
}

// Six numbers are a position and a vertex colour, not a position over r.
TEST_F(WavefrontObjTest, VertexColoursKeepTheCube) {
  const std::string path = kCorpus + "OBJ/cube_with_vertexcolors.obj";
  ASSERT_FALSE(testshell::readFile(path).empty()) << path << " is missing: install the package assimp-testmodels";
  ASSERT_TRUE(read(path)) << reported;
  float lo[3], hi[3];
  boxOf(grob, lo, hi);
  for (int k = 0; k < 3; k++) {
    EXPECT_FLOAT_EQ(lo[k], 0.0f);
    EXPECT_FLOAT_EQ(hi[k], 1.0f);
  }
  ASSERT_NE(grob->kr, nullptr);
  // Every point carries the colour of its file vertex: the origin's.
  for (int i = 0; i < grob->npoints; i++) {
    if (point(i) == std::vector<float>{0, 0, 0}) {
      EXPECT_FLOAT_EQ(grob->kr[3 * i], 0.48627f);
    }
  }
}

TEST_F(WavefrontObjTest, CountsOfTheInformationLine) {
  setLogical("l_info", 1);
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nf 1 2 3\n"));
  EXPECT_NE(reported.find(" Info> grob g_obj (0 groups, 4 points, 2 faces [3 triangles]) loaded from Wavefront OBJ "
                         "file \"" + home + "/t.obj\""),
            std::string::npos)
      << printed << reported;
}

TEST_F(WavefrontObjTest, FansAndIndices) {
  struct Case {
    const char* text;
    std::vector<int> triangles;
    int outOfRange;
  };
  const std::string five = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 0\n";
  const Case cases[] = {
      {"f 1 2 3 4 5\n", {0, 1, 2, 0, 2, 3, 0, 3, 4}, 0},
      {"f -3 -2 -1\n", {2, 3, 4}, 0},
      {"f 0 1 2\n", {}, 1},                   // 0 names nothing: two corners left
      {"f 1 6 2 3\n", {0, 1, 2}, 1},          // beyond the vertices read
      {"f 1 -6 2 3\n", {0, 1, 2}, 1},         // counting back too far
      {"f 0x2 03 4\n", {1, 2, 3}, 0},         // C base prefixes
      {"f 1 2 3 \\\n 4\n", {0, 1, 2, 0, 2, 3}, 0},  // a continued line
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(readText(five + c.text)) << c.text;
    EXPECT_EQ(triangles(), c.triangles) << c.text;
    EXPECT_EQ(countOf(reported, "vertex index out of range"), c.outOfRange) << c.text;
  }
}

TEST_F(WavefrontObjTest, VertexForms) {
  ASSERT_TRUE(readText("v 2 4 6 2\nv 1 2 3 0\nvn 0 0 1\nv\nv 1 2\nvt\nvn 1\nf 1 2 1\n"));
  EXPECT_EQ(point(0), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(point(1), (std::vector<float>{1, 2, 3}));
  EXPECT_NE(reported.find(" Warning> wrong 'w' coordinate 0.000000 (2).\n"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> wrong vertex format in line 4\n"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> wrong vertex in line 5.\n"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> wrong vertex texture coordinates in line 6.\n"), std::string::npos);
  EXPECT_NE(reported.find(" Warning> wrong vertex normal in line 7.\n"), std::string::npos);
  // Plain shape: one vn for two vertices gives zero normals.
  ASSERT_NE(grob->norm, nullptr);
  EXPECT_EQ(grob->norm[2], 0.0f);
}

TEST_F(WavefrontObjTest, PerVertexNormalsWeld) {
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 9 9 9\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nf 1//1 2//2 3//3\n"));
  ASSERT_EQ(grob->npoints, 3);  // the unused vertex goes
  ASSERT_NE(grob->norm, nullptr);
  EXPECT_EQ(grob->graph, nullptr);
  // Stored negated.
  EXPECT_EQ(std::vector<float>(grob->norm, grob->norm + 9), (std::vector<float>{-0.f, -0.f, -1, -0.f, -1, -0.f, -1, -0.f, -0.f}));
}

TEST_F(WavefrontObjTest, SeparateNormalsSplitPoints) {
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 -1\nf 1//1 2//1 3//1\nf 1//2 3//2 2//2\n"));
  EXPECT_EQ(grob->npoints, 6);
  EXPECT_EQ(grob->ntr, 2);
  ASSERT_NE(grob->norm, nullptr);
  EXPECT_EQ(grob->norm[2], -1.0f);
  EXPECT_EQ(grob->norm[3 * 5 + 2], 1.0f);
}

TEST_F(WavefrontObjTest, NormalWarningOnce) {
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1 2 3\nf 1 2 3\n"));
  EXPECT_EQ(countOf(reported, " Warning> all faces should have normals or they will be ignored. Missing index in "
                              "line 6 (this warning is shown only once).\n"),
            1)
      << reported;
  EXPECT_EQ(grob->npoints, 3);
}

TEST_F(WavefrontObjTest, TextureStates) {
  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  // All corners textured: the leaf keeps u and v per point.
  ASSERT_TRUE(readText(square + "usemtl a\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"));
  ASSERT_EQ(nodes().size(), 1);
  EXPECT_EQ(nodes()[0].texCoords.size(), 8);
  // A corner without one after a textured face: one warning per usemtl
  // section and no texture coordinates.
  ASSERT_TRUE(readText(square + "usemtl a\nf 1/1 2/2 3/3\nf 1 3/9 4\nf 1/1 3/3 4/9\nusemtl b\nf 1/1 2/2 3/3\n"
                                "f 1/7 2/2 3/3\n"));
  EXPECT_EQ(countOf(reported, "should have valid texture coordinates"), 2) << reported;
  EXPECT_NE(reported.find(". Wrong index in line 11 (this warning"), std::string::npos) << reported;
  EXPECT_NE(reported.find(". Wrong index in line 15 (this warning"), std::string::npos) << reported;
  ASSERT_EQ(nodes().size(), 2);
  EXPECT_TRUE(nodes()[0].texCoords.isEmpty());
  EXPECT_TRUE(nodes()[1].texCoords.isEmpty());
}

TEST_F(WavefrontObjTest, RandomMaterialWithoutLibrary) {
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n"));
  EXPECT_EQ(countOf(reported, "random materials will be assigned"), 1);
  ASSERT_EQ(nofMaterials(grob), 1);
  const GrobMaterial& m = grob->mtllib->materials[0];
  EXPECT_STREQ(m.name.c_str(), "red");
  EXPECT_EQ(m.ambient.rgba(), 0xFFFFFFFFu);
  EXPECT_FALSE(m.diffuse.isUnknown());
  ASSERT_EQ(nodes().size(), 1);
  EXPECT_STREQ(nodes()[0].name.c_str(), "red");
  EXPECT_EQ(nodes()[0].ntr, 1);
}

// The nodes of a hierarchy: name, descendants and parent of each.
struct NodeShape {
  const char* name;
  int descendants, parent;
};

TEST_F(WavefrontObjTest, GroupsAndMaterials) {
  testshell::writeFile(home + "/two.mtl", "newmtl m1\nKd 1 0 0\nnewmtl m2\nKd 0 1 0\n");
  const std::string head = "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m1\n";
  struct Case {
    std::string text;
    std::vector<NodeShape> nodes;
  };
  const Case cases[] = {
      // The group sort is not stable: a's materials come in the order it
      // leaves their runs.
      {head + "g a\nf 1 2 3\nusemtl m2\nf 1 3 2\ng b\nf 2 1 3\n",
       {{"a", 2, -1}, {"m2", 0, 0}, {"m1", 0, 0}, {"b", 0, -1}}},
      // Faces before the first group go first, under "default".
      {head + "f 1 2 3\ng a\nf 1 2 3\nusemtl m2\nf 1 3 2\ng b\nf 2 1 3\n",
       {{"default", 0, -1}, {"a", 2, -1}, {"m2", 0, 1}, {"m1", 0, 1}, {"b", 0, -1}}},
      // Without groups: one node per material in order of first use.
      {head + "f 1 2 3\nusemtl m2\nf 1 3 2\nusemtl m1\nf 2 1 3\n", {{"m1", 0, -1}, {"m2", 0, -1}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(readText(c.text)) << reported;
    ASSERT_EQ(nodes().size(), static_cast<int>(c.nodes.size())) << c.text;
    int points = 0, triangles = 0;
    for (int i = 0; i < nodes().size(); i++) {
      const GrobNode& n = nodes()[i];
      EXPECT_STREQ(n.name.c_str(), c.nodes[i].name) << c.text << i;
      EXPECT_EQ(n.nDescendants, c.nodes[i].descendants) << c.text << i;
      EXPECT_EQ(n.parent, c.nodes[i].parent) << c.text << i;
      if (!n.isLeaf()) continue;
      // Every leaf owns its points and its range of triangles.
      EXPECT_EQ(n.firstPoint, points) << c.text << i;
      EXPECT_EQ(n.firstTr, triangles) << c.text << i;
      for (int t = 3 * n.firstTr; t < 3 * (n.firstTr + n.ntr); t++)
        EXPECT_TRUE(grob->tr[t] >= n.firstPoint && grob->tr[t] < n.firstPoint + n.npoints) << c.text << i;
      points += n.npoints;
      triangles += n.ntr;
    }
    EXPECT_EQ(points, grob->npoints) << c.text;
    EXPECT_EQ(triangles, grob->ntr) << c.text;
  }
}

TEST_F(WavefrontObjTest, GroupLines) {
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 0 1 0\ng\ng \nf 1 2 3\nl 1 2 3\n"));
  EXPECT_EQ(countOf(reported, " Warning> group name expected in line 5.\n"), 1) << reported;
  EXPECT_EQ(countOf(reported, "currently lines are not compatible with triangles"), 1) << reported;
  ASSERT_EQ(nodes().size(), 1);
  EXPECT_STREQ(nodes()[0].name.c_str(), "default");
  EXPECT_EQ(grob->nll, 0);
}

TEST_F(WavefrontObjTest, SecondLibraryIgnored) {
  testshell::writeFile(home + "/one.mtl", "newmtl m1\nKd 1 0 0\n");
  testshell::writeFile(home + "/other.mtl", "newmtl x\nnewmtl y\n");
  ASSERT_TRUE(readText("mtllib one.mtl\nmtllib other.mtl\nmtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                       "usemtl m1\nf 1 2 3\n"));
  EXPECT_EQ(countOf(reported, " Warning> only one material library is supported yet.\n"), 2) << reported;
  ASSERT_EQ(nofMaterials(grob), 1);
  EXPECT_STREQ(grob->mtllib->materials[0].name.c_str(), "m1");
}

TEST_F(WavefrontObjTest, ColoursDialect) {
  ASSERT_TRUE(readText("# 3 colors\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 1 0 0\nvt 0 1 0\nvt 0 0 1\nf 1 2 3\n"));
  EXPECT_EQ(countOf(reported, "Texture coordinates treated as RGB colors."), 1) << reported;
  ASSERT_NE(grob->kr, nullptr);
  EXPECT_EQ(std::vector<float>(grob->kr, grob->kr + 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// Hostile input: numbers beyond int range, a long line, NUL bytes, a
// library name that leaves the folder of a fetched file.
TEST_F(WavefrontObjTest, BadInput) {
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999 3\nf 1 2 -2147483648\n"));
  EXPECT_EQ(grob->ntr, 0);
  EXPECT_EQ(countOf(reported, "bad face definition in line 4."), 1) << reported;
  EXPECT_EQ(countOf(reported, "vertex index out of range in line 5."), 1) << reported;

  std::string longLine = "f";
  for (int i = 0; i < 200000; i++) longLine += " 1 2 3";
  ASSERT_TRUE(readText("v 0 0 0\nv 1 0 0\nv 0 1 0\n" + longLine + "\n"));
  EXPECT_EQ(grob->ntr, 599998);
  EXPECT_EQ(grob->npoints, 3);

  const char withNul[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\0 3\nf 1 2 3";
  ASSERT_TRUE(readText(std::string(withNul, sizeof withNul - 1)));
  EXPECT_EQ(grob->ntr, 1);

  testshell::writeFile(home + "/up.mtl", "newmtl m\n");
  ASSERT_EQ(mkdir((home + "/sub").c_str(), 0755), 0);
  testshell::writeFile(home + "/sub/t.obj", "mtllib ../up.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  ASSERT_TRUE(read(home + "/sub/t.obj", true));
  EXPECT_EQ(countOf(reported, " Warning> unable to read materials from file " + home + "/sub/../up.mtl.\n"), 1)
      << reported;
  EXPECT_EQ(nofMaterials(grob), 0);
  // Read locally, the same name is followed.
  ASSERT_TRUE(read(home + "/sub/t.obj"));
  EXPECT_EQ(nofMaterials(grob), 1);
}

TEST_F(WavefrontObjTest, MissingFileFails) {
  EXPECT_FALSE(read(home + "/none.obj"));
  EXPECT_FALSE(reported.empty());
}

}  // namespace wavefrontobj_test
