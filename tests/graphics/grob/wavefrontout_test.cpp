// The OBJ writer and the export: face, normal, line and group forms of the
// text, the export's three outputs (OBJ, MTL, images directory) read back
// equal, temporary materials of a coloured object, and the textures
// directory.
#include <gtest/gtest.h>

#include <sys/stat.h>  // for mkdir

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "graphics/grob/wavefront.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace wavefrontout_test {

// Writes OBJ text from graphics objects and compares it with exact expected strings, then runs the
// full export and reads its files back. The objects come from OBJ text saved in the test's home
// directory and parsed by the reader, so reader and writer are exercised together. A test either
// passes the object to the writer through an open file, or gives the export a path prefix and
// inspects the files made from it. Diagnostics of the latest read or export are kept in the
// fixture's reported string. Source files such as an MTL or PNG must exist before the OBJ that
// names them is read.
class WavefrontOutTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the setup would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_info", 0);
  }
  // The OBJ text of g.
  std::string objText(const S_VAGROB* g, const char* mtllib = nullptr) {
    // Each call reuses w.obj, and mode "w" truncates it, so the result holds only the latest
    // object.
    std::string path = home + "/w.obj";
    FILE* f = std::fopen(path.c_str(), "w");
    // ASSERT macros need a function returning void, so the helpers that return a value use EXPECT
    // and carry on after a failure.
    EXPECT_TRUE(wrWavefrontOBJ(g, f, mtllib));
    // Closing flushes the buffered text; reading the file before this could return only part of
    // it.
    std::fclose(f);
    return testshell::readFile(path);
  }
  S_VAGROB* readBack(const std::string& path, const char* name) {
    S_VAGROB* g = grobVariable(name);
    testing::internal::CaptureStderr();
    bool ok = readGrobWavefront(0, g, path.c_str());
    // Messages can arrive through the process's stderr or through the shell's err stream, so both
    // are joined, stderr first.
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_TRUE(ok) << path << reported;
    return g;
  }
  // One name serves as both file name and variable name: "g_src" becomes g_src.obj in home and the
  // variable g_src.
  S_VAGROB* readText(const std::string& name, const std::string& text) {
    std::string path = home + "/" + name + ".obj";
    testshell::writeFile(path, text);
    return readBack(path, name.c_str());
  }
};

// After the header and the summary line.
std::string body(const std::string& text) {
  // The cut is at the first blank line. Text written with an mtllib name has its mtllib line after
  // that blank line, so the line would count as body.
  size_t at = text.find("\n\n");
  return at == std::string::npos ? text : text.substr(at + 2);
}

TEST_F(WavefrontOutTest, FaceAndLineForms) {
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  struct Case {
    std::string text;
    const char* summary;
    std::string body;
  };
  // Three vn lines for three vertices with a bare f give no normals, while a single vn gives three
  // zero normals and v//vn faces. The polyline l 1 2 3 comes out as two segments, 1-2 and 2-3,
  // hence "2 lines" in the summary.
  const Case cases[] = {
      // As many normals as vertices but none named: no normals at all.
      {tri + "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1 2 3\n", "# 3 vertices 1 faces\n",
       "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n\nf 1 2 3\n"},
      {tri + "vn 0 0 1\nf 1 2 3\n", "# 3 vertices 1 faces\n",
       "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n\n"
       "vn 0.000000 0.000000 0.000000\nvn 0.000000 0.000000 0.000000\nvn 0.000000 0.000000 0.000000\n\n"
       "f 1//1 2//2 3//3\n"},
      {tri + "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1//1 2//2 3//3\n", "# 3 vertices 1 faces\n",
       "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n\n"
       "vn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\n\n"
       "f 1//1 2//2 3//3\n"},
      {tri + "l 1 2 3\n", "# 3 vertices 2 lines\n",
       "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n\n"
       "vn 0.000000 0.000000 0.000000\nvn 0.000000 0.000000 0.000000\nvn 0.000000 0.000000 0.000000\n\n"
       "l 1 2\nl 2 3\n"},
  };
  int k = 0;
  for (const Case& c : cases) {
    S_VAGROB* g = readText("g_f" + std::to_string(k++), c.text);
    std::string text = objText(g);
    // Position 0 is required, not just presence: the header has to open the file.
    EXPECT_EQ(text.find("# Wavefront OBJ file\n# Created by Orvanta "), 0u) << text;
    EXPECT_NE(text.find(c.summary), std::string::npos) << text;
    EXPECT_EQ(body(text), c.body) << c.text;
  }
  // Both segments and triangles: only the triangles are written.
  S_VAGROB* g = readText("g_both", tri + "f 1 2 3\n");
  g->ll = static_cast<int*>(std::malloc(2 * sizeof(int)));
  // Indices in ll count from 0, two per segment, so this one segment joins the vertices that OBJ
  // text calls 1 and 2.
  g->ll[0] = 0, g->ll[1] = 1, g->nll = 1;
  std::string text = objText(g);
  EXPECT_EQ(text.find("\nl "), std::string::npos) << text;
  // The source has no vn lines at all, yet normal indices are expected, as for the single vn
  // above.
  EXPECT_NE(text.find("\nf 1//1 2//2 3//3\n"), std::string::npos) << text;
  EXPECT_FALSE(wrWavefrontOBJ(nullptr, stdout, nullptr));
}

TEST_F(WavefrontOutTest, LeavesWithTextures) {
  // Both faces use the same three vertices under different materials. Each leaf gets its own
  // copies, hence 6 vertices, and the second face 1 3 2 is written as 4 5 6 because numbering runs
  // on across leaves.
  S_VAGROB* g = readText("g_tex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                  "usemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 3/3 2/2\n");
  ASSERT_NE(g->graph, nullptr);
  std::string text = objText(g, "lib.mtl");
  EXPECT_NE(text.find("# 6 vertices 2 faces 2 groups\n\nmtllib lib.mtl\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\nvt 0.000000 0.000000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ng a\nusemtl a\nf 1/1 2/2 3/3\n\ng b\nusemtl b\nf 4/4 5/5 6/6\n"), std::string::npos) << text;
  // A hierarchy without nodes writes no faces.
  g->graph->nodes.destroy();
  // The graph pointer is still set here, only its node list is empty, so the writer must not fall
  // back to writing the triangles without leaves.
  EXPECT_EQ(objText(g).find("\nf "), std::string::npos);
}

// Points, normals, leaves, materials and texture coordinates of two
// objects.
void expectEqual(const S_VAGROB* a, const S_VAGROB* b) {
  // The counts bound the loops below, so a mismatch has to stop the comparison. ASSERT returns
  // from this helper only; the calling test continues.
  ASSERT_EQ(a->npoints, b->npoints);
  ASSERT_EQ(a->ntr, b->ntr);
  // Coordinates pass through text with six decimals, so they are compared with a tolerance, unlike
  // the integer triangle indices, which must match exactly.
  for (int i = 0; i < 3 * a->npoints; i++) EXPECT_NEAR(a->points[i], b->points[i], 1e-6) << i;
  ASSERT_EQ(a->norm != nullptr, b->norm != nullptr);
  // The check before the loop makes both norm pointers set or both null, so testing a->norm also
  // covers b->norm.
  for (int i = 0; a->norm && i < 3 * a->npoints; i++) EXPECT_NEAR(a->norm[i], b->norm[i], 1e-6) << i;
  for (int i = 0; i < 3 * a->ntr; i++) EXPECT_EQ(a->tr[i], b->tr[i]) << i;
  ASSERT_EQ(a->graph != nullptr, b->graph != nullptr);
  if (a->graph) {
    const GVector<GrobNode>& x = a->graph->nodes;
    const GVector<GrobNode>& y = b->graph->nodes;
    ASSERT_EQ(x.size(), y.size());
    for (int i = 0; i < x.size(); i++) {
      EXPECT_STREQ(x[i].name.c_str(), y[i].name.c_str()) << i;
      EXPECT_EQ(x[i].material, y[i].material) << i;
      EXPECT_EQ(x[i].firstPoint, y[i].firstPoint) << i;
      ASSERT_EQ(x[i].texCoords.size(), y[i].texCoords.size()) << i;
      for (int k = 0; k < x[i].texCoords.size(); k++) EXPECT_NEAR(x[i].texCoords[k], y[i].texCoords[k], 1e-6);
    }
  }
  ASSERT_EQ(nofMaterials(a), nofMaterials(b));
  // The material libraries are dereferenced only inside the loop, so objects without materials
  // never reach them.
  for (int i = 0; i < nofMaterials(a); i++) {
    const GrobMaterial& m = a->mtllib->materials[i];
    const GrobMaterial& n = b->mtllib->materials[i];
    EXPECT_STREQ(m.name.c_str(), n.name.c_str());
    EXPECT_EQ(m.diffuse.rgba(), n.diffuse.rgba());
    // The shininess is written on the 0..128 scale and read as 0..1000:
    // it does not come back.
    EXPECT_EQ(m.texture.type, n.texture.type);
  }
}

TEST_F(WavefrontOutTest, ExportReadsBackEqual) {
  const std::string png = testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png");
  // If the sample image were missing, two empty strings would compare equal further down and the
  // image check would prove nothing.
  ASSERT_FALSE(png.empty());
  testshell::writeFile(home + "/wood.png", png);
  testshell::writeFile(home + "/src.mtl", "newmtl wood\nKd 0.5 0.25 0\nNs 500\nmap_Kd wood.png\nnewmtl red\nKd 1 0 0\n");
  // The source mixes a textured quad with an untextured triangle, so the leaves differ in
  // material, normals and texture coordinates. The fourth vertex lies at z 0.5, which makes a
  // change of vertex order visible.
  S_VAGROB* g = readText("g_src", "mtllib src.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0.5\n"
                                  "vn 0 0 1\nvn 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                  "g top\nusemtl wood\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
                                  "g side\nusemtl red\nf 1//2 2//2 4//2\n");
  ASSERT_NE(g->graph, nullptr);
  ASSERT_EQ(g->mtllib->materials[0].texture.type, ImageTypePng);
  // SetUp turned information messages off; the " Info>" lines checked below need them on during
  // the export.
  setLogical("l_info", 1);
  testing::internal::CaptureStderr();
  // The argument is a prefix without extension: home/model yields model.obj, model.mtl and the
  // directory model_images.
  const std::string printedBy = shown([&] { return vkWriteWavefront(g, (home + "/model").c_str()) ? 1 : 0; });
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  setLogical("l_info", 0);
  EXPECT_NE(printedBy.find(" Info> 1 grob written to file  " + home + "/model.obj\n"), std::string::npos) << printedBy;
  EXPECT_NE(printedBy.find(" Info> directory '" + home + "/model_images' created.\n"), std::string::npos) << printedBy;
  EXPECT_NE(printedBy.find(" Info> 2 materials written to file  " + home + "/model.mtl\n"), std::string::npos) << printedBy;
  // The image is expected as a byte-for-byte copy under its own file name.
  EXPECT_EQ(testshell::readFile(home + "/model_images/wood.png"), png);
  const std::string mtl = testshell::readFile(home + "/model.mtl");
  // Both references are relative to the exported files: the OBJ names model.mtl without a
  // directory, and the MTL names the image through model_images.
  EXPECT_NE(mtl.find("map_Kd model_images/wood.png\n"), std::string::npos) << mtl;
  EXPECT_NE(testshell::readFile(home + "/model.obj").find("mtllib model.mtl\n"), std::string::npos);
  S_VAGROB* back = readBack(home + "/model.obj", "g_back");
  expectEqual(g, back);
  // Exporting again warns that the images directory is there.
  testing::internal::CaptureStderr();
  // l_info is off again here, and the warning is still expected.
  vkWriteWavefront(g, (home + "/model").c_str());
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find(" Warning> directory '" + home + "/model_images' already exists.\n"), std::string::npos)
      << reported;
}

// An images path taken by a file: no images, their map_Kd lines all the same.
TEST_F(WavefrontOutTest, ImagesPathTakenByAFile) {
  const std::string png = testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png");
  ASSERT_FALSE(png.empty());
  testshell::writeFile(home + "/wood.png", png);
  testshell::writeFile(home + "/one.mtl", "newmtl wood\nmap_Kd wood.png\n");
  S_VAGROB* g = readText("g_one", "mtllib one.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\nf 1 2 3\n");
  // An ordinary file under the directory's name makes creating the directory fail.
  testshell::writeFile(home + "/taken_images", "a file");
  testing::internal::CaptureStderr();
  vkWriteWavefront(g, (home + "/taken").c_str());
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find(" Warning> unable to create directory '" + home +
                          "/taken_images'. Textures will not be exported.\n"),
            std::string::npos)
      << reported;
  // With no image exported, the MTL is expected to have no map_Kd line, so it refers to no missing
  // texture.
  EXPECT_EQ(testshell::readFile(home + "/taken.mtl").find("map_Kd"), std::string::npos);
  // The file in the way must keep its content.
  EXPECT_EQ(testshell::readFile(home + "/taken_images"), "a file");
}

TEST_F(WavefrontOutTest, ColouredObjectGetsTemporaryMaterials) {
  // Three numbers after the coordinates are a vertex colour: the first triangle is red, the second
  // blue.
  S_VAGROB* g = readText("g_col", "v 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 0 1 0 1 0 0\n"
                                  "v 0 0 1 0 0 1\nv 1 0 1 0 0 1\nv 0 1 1 0 0 1\nf 1 2 3\nf 4 5 6\n");
  ASSERT_NE(g->kr, nullptr);
  ASSERT_EQ(g->mtllib, nullptr);
  vkWriteWavefront(g, (home + "/col").c_str());
  // Materials and leaves made for the export must be gone afterwards, leaving the object as it was
  // before the call.
  EXPECT_EQ(g->mtllib, nullptr);
  EXPECT_EQ(g->graph, nullptr);
  const std::string obj = testshell::readFile(home + "/col.obj");
  EXPECT_NE(obj.find("mtllib col.mtl\n"), std::string::npos) << obj;
  EXPECT_NE(obj.find("\nusemtl "), std::string::npos) << obj;
  S_VAGROB* back = readBack(home + "/col.obj", "g_colback");
  // One material per distinct colour, red and blue, with one triangle each.
  EXPECT_EQ(nofMaterials(back), 2);
  EXPECT_EQ(back->ntr, 2);
}

TEST_F(WavefrontOutTest, TexturesDirectory) {
  // The home directory is given without a trailing slash; the result has a slash on both sides of
  // "textures", so a file name can be appended directly.
  setString("s_vekhome", "/opt/vk");
  EXPECT_STREQ(vkTexturesDir().c_str(), "/opt/vk/textures/");
}

}  // namespace wavefrontout_test
