// The 3DXML representation documents: strips and fans into triangles,
// the face lists, the wanted Representation, levels of detail, texture
// channels, material applications and inline materials, and number lists
// written over several lines.
#include <string>
#include <vector>

#include "tests/graphics/scenes/x3dfixture.h"

namespace x3dreps_test {

using scenefixture::str;
using x3dfixture::strs;

// Splits text with the listener's own splitter, so the strip and fan tests get their index lists
// in the form the listener produces. Blanks, commas and line ends all separate numbers here, and
// the numbers stay strings.
KivStringVector list(const std::string& text) {
  KivStringVector v;
  Rep3DListener::splitVertexBufferData(KivString(text.c_str()), v);
  return v;
}

TEST(X3dReps, StripsAndFans) {
  // Five indexes give 5 - 2 = 3 triangles in either form. In the strip the second triangle is
  // written 3 2 1 rather than 1 2 3, which keeps its winding the same as its neighbours'. In the
  // fan every triangle starts at index 0.
  struct Case {
    const char* indexes;
    bool strip;
    int result;
    std::vector<std::string> triangles;
  } cases[] = {
      {"0 1 2 3 4", true, 3, {"0", "1", "2", "3", "2", "1", "2", "3", "4"}},
      {"0 1 2 3 4", false, 3, {"0", "1", "2", "0", "2", "3", "0", "3", "4"}},
      {"0 1", true, 0, {}},
      {"0 1", false, 0, {}},
  };
  for (const Case& c : cases) {
    // The output starts empty for each case because it is compared as a whole.
    KivStringVector out;
    const KivStringVector in = list(c.indexes);
    const int n = c.strip ? Expert3DXML::stripsToTriangles(in, out) : Expert3DXML::fansToTriangles(in, out);
    EXPECT_EQ(n, c.result) << c.indexes << c.strip;
    EXPECT_EQ(strs(out), c.triangles) << c.indexes << c.strip;
  }
  KivStringVector out;
  // An empty list gives -2, unlike two indexes, which give 0. Callers must rule out a negative
  // result before using it as a triangle count.
  EXPECT_EQ(Expert3DXML::stripsToTriangles(KivStringVector(), out), -2);
  EXPECT_EQ(Expert3DXML::fansToTriangles(KivStringVector(), out), -2);
}

TEST(X3dReps, NumberLists) {
  GVector<KivStringVector> groups;
  // Here a comma closes a group, while blanks and tabs separate the numbers inside it. The comma
  // at the end opens no third, empty group.
  Rep3DListener::splitFaceData(KivString("0 1 2 3,4 5\t6,"), groups);
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(strs(groups[0]), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(strs(groups[1]), (std::vector<std::string>{"4", "5", "6"}));
  // A line end separates numbers: nothing merges, nothing shifts.
  EXPECT_EQ(strs(list("1 2 3\n4,5\r\n6")), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

std::string rep(int id, const std::string& inner) {
  return "<Rep xsi:type=\"PolygonalRepType\" id=\"" + std::to_string(id) + "\">" + inner + "</Rep>\n";
}

TEST(X3dReps, WhatTheListenerReads) {
  const std::string faces = "<Faces><Face triangles=\"0 1 2\"/></Faces>";
  // A wanted id of -1 accepts documents whatever their Representation, even with none at all. The
  // bag expects two records for its two inner Reps and none for itself. Faces found only inside a
  // level of detail still leave a record, but its own face list stays empty.
  struct Case {
    const char* what;
    std::string text;
    int wanted;
    bool ok;
    int reps;
    int faces;  // of the first record
  } cases[] = {
      {"a bag of two", "<Rep xsi:type=\"BagRepType\" id=\"1\">" + rep(2, faces) + rep(3, faces) + "</Rep>", -1, true,
       2, 1},
      {"wanted 5 skips 4", "<Representation id=\"4\">" + rep(2, faces) + "</Representation><Representation id=\"5\">" +
                               rep(3, faces + faces) + "</Representation>",
       5, true, 1, 2},
      {"faces only in a level of detail",
       rep(2, "<PolygonalLOD accuracy=\"0.1\"><Faces><Face triangles=\"0 1 2\"/></Faces></PolygonalLOD>"), -1, true, 1,
       0},
      {"a face without lists is dropped",
       rep(2, "<Faces><Face><SurfaceAttributes><Color red=\"1\"/></SurfaceAttributes></Face><Face fans=\"0 1 2\"/></Faces>"),
       -1, true, 1, 1},
      {"a polygonal Rep without id stops", "<Rep xsi:type=\"PolygonalRepType\">" + faces + "</Rep>", -1, false, 0, 0},
      {"a Representation without id stops", "<Representation>" + rep(2, faces) + "</Representation>", -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    Rep3DListener l(c.wanted);
    EXPECT_EQ(x3dfixture::walk(l, c.text), c.ok) << c.what;
    // After a refused document the records are not examined, so the zeros in those rows are never
    // compared.
    if (!c.ok) continue;
    // This must stop the test on a mismatch, because the next line reads the first record.
    ASSERT_EQ(l.reps.size(), c.reps) << c.what;
    EXPECT_EQ(l.reps[0].faces.faces.size(), c.faces) << c.what;
  }
}

TEST(X3dReps, VertexBufferAndAttributes) {
  const std::string text = rep(
      2,
      "<SurfaceAttributes><Color red=\"0\" green=\"1\" blue=\"0\"/>"
      "<MaterialApplication mappingChannel=\"1.9\"><MaterialId id=\"urn:3DXML:CATMaterialRef.3dxml#7\"/>"
      "</MaterialApplication><MaterialApplication mappingChannel=\"3\"/></SurfaceAttributes>"
      "<Faces><Face strips=\"0 1 2 3\"/></Faces>"
      "<VertexBuffer><Positions>0 0 0,1 0 0,\n1 1 0,0 1 0</Positions>"
      "<TextureCoordinates dimension=\"2D\" channel=\"2\">0 0 1 0 1 1 0 1</TextureCoordinates>"
      "<TextureCoordinates dimension=\"2D\" channel=\"2\">9 9</TextureCoordinates>"
      "<TextureCoordinates dimension=\"3D\" channel=\"0\">9 9 9</TextureCoordinates>"
      "<TextureCoordinates dimension=\"2D\">5 5</TextureCoordinates></VertexBuffer>");
  Rep3DListener l(-1);
  ASSERT_TRUE(x3dfixture::walk(l, text));
  ASSERT_EQ(l.reps.size(), 1);
  const PolygonalRep& r = l.reps[0];
  // Four points of three coordinates make 12 numbers in one flat list, with the commas between the
  // points dropped.
  EXPECT_EQ(r.vertexBuffer.positions.size(), 12);
  // Index 6 is the x of the third point, the first number after the line break. If the break had
  // merged or lost a number, another value would stand here.
  EXPECT_EQ(str(r.vertexBuffer.positions[6]), "1");
  // The first list of a channel wins; 3D lists are left out; no channel is -1.
  ASSERT_EQ(r.vertexBuffer.textureCoordinates.count(), 2);
  // Eight numbers are the four pairs of the first list. The second list for channel 2 has only
  // two, so the size shows which one was kept.
  EXPECT_EQ((*r.vertexBuffer.textureCoordinates.find(2)).size(), 8);
  EXPECT_EQ((*r.vertexBuffer.textureCoordinates.find(-1)).size(), 2);
  // The value is laid out as alpha, red, green, blue. The element gives no alpha and the colour
  // comes out opaque.
  EXPECT_EQ(r.attributes.color.rgba(), 0xFF00FF00u);
  // The mapping channel "1.9" is cut down to 1, not rounded to 2.
  ASSERT_TRUE(r.attributes.materials.contains(1));
  EXPECT_EQ(str(*r.attributes.materials.find(1)), "urn:3DXML:CATMaterialRef.3dxml#7");
  // An application without MaterialId or Material maps its channel to null.
  ASSERT_TRUE(r.attributes.materials.contains(3));
  EXPECT_TRUE((*r.attributes.materials.find(3)).isNull());
  ASSERT_EQ(r.faces.faces.size(), 1);
  // This counts the strip lists of the face, not their indexes: the four numbers form one list.
  EXPECT_EQ(r.faces.faces[0].strips.size(), 1);
}

// Inline materials go into the running import's graphics object.
class X3dRepsTest : public scenefixture::SceneTest {};

TEST_F(X3dRepsTest, InlineMaterials) {
  // The import has to exist before the walk, since the listener is given only the wanted id and
  // finds the target for its materials through the running import.
  x3dfixture::Import im;
  KivImage png;
  png.type = ImageTypePng;
  png.stringFields = KivStringVector(1, KivString("t"));
  // The key -4 is what the texture link "urn:3DXML:loc:4" of the second material looks up. Nothing
  // is stored under -9, so the link of the third finds no image.
  im.expert.images.insert(-4, png);
  const std::string app = "<MaterialApplication mappingChannel=\"0\"><Material %s>"
                          "<Diffuse red=\"1\" green=\"0\" blue=\"0\"/><Ambient red=\"0\" green=\"0\" blue=\"1\"/>"
                          "</Material></MaterialApplication>";
  auto material = [&](const std::string& attrs) {
    std::string a = app;
    // The %s is a plain marker replaced by hand, and no printf formatting takes place.
    a.replace(a.find("%s"), 2, attrs);
    return rep(2, "<SurfaceAttributes>" + a + "</SurfaceAttributes><Faces><Face triangles=\"0 1 2\"/></Faces>");
  };
  Rep3DListener l(-1);
  ASSERT_TRUE(x3dfixture::walk(l, material("") + material("name=\"Shiny\" texture=\"urn:3DXML:loc:4\"") +
                                      material("name=\"Lost\" texture=\"urn:3DXML:loc:9\"")));
  // All three Reps carry id 2 and still give three records, so a repeated id does not replace an
  // earlier Rep.
  ASSERT_EQ(l.reps.size(), 3);
  ASSERT_NE(im.grob->mtllib, nullptr);
  const GVector<GrobMaterial>& m = im.grob->mtllib->materials;
  ASSERT_EQ(m.size(), 3);
  EXPECT_EQ(str(m[0].name), "Unnamed Material");
  EXPECT_EQ(m[0].diffuse.rgba(), 0xFFFF0000u);
  EXPECT_EQ(m[0].ambient.rgba(), 0xFF0000FFu);
  // A texture found under the negated local id whitens the diffuse colour.
  EXPECT_EQ(str(m[1].name), "Shiny");
  EXPECT_EQ(m[1].diffuse.rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(m[1].texture.type, ImageTypePng);
  // A texture that cannot be found does not drop the material: it is still added, keeps the red
  // diffuse colour of the document and has no image type.
  EXPECT_EQ(m[2].diffuse.rgba(), 0xFFFF0000u);
  EXPECT_EQ(m[2].texture.type, ImageTypeUnknown);
  // Ids -1, -2, -3 in order, each leading to its material.
  for (int k = 0; k < 3; k++) {
    // The Rep stores the generated id as text under its channel, and the import maps that id to a
    // position in the library. For k = 2 the Rep holds "-3", which leads to index 2, the material
    // named "Lost".
    EXPECT_EQ(str(*l.reps[k].attributes.materials.find(0)), std::to_string(-1 - k));
    EXPECT_EQ(*im.expert.materialIndexById.find(-1 - k), k);
  }
}

}  // namespace x3dreps_test
