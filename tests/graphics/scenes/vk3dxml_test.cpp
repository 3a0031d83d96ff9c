// The 3DXML import through read grob: the placed box's points, normals,
// groups and colour materials, appearance keys in string order,
// occurrence materials, local representations, and the archives that
// fail or are cut short (missing file, no geometry, a structure that
// contains itself, corners outside the vertex buffer, the triangle cap).
#include <string>
#include <vector>

#include "tests/graphics/scenes/x3dfixture.h"

namespace vk3dxml_test {

using scenefixture::Member;
using scenefixture::str;

class Vk3dxmlTest : public scenefixture::SceneTest {
protected:
  S_VAGROB* import(const std::vector<Member>& members, const char* name = "g") {
    return readGrob(zip("s.3dxml", members), name);
  }
  static std::vector<std::string> names(const S_VAGROB* g) {
    std::vector<std::string> out;
    for (const GrobNode& n : g->graph->nodes) out.push_back(str(n.name));
    return out;
  }
};

TEST_F(Vk3dxmlTest, PlacedBox) {
  const S_VAGROB* g = import(x3dfixture::boxMembers());
  ASSERT_NE(g, nullptr) << reported << printed;
  EXPECT_EQ(g->npoints, 48);
  EXPECT_EQ(g->ntr, 16);
  const scenefixture::Box b = scenefixture::bounds(g);
  for (int k = 0; k < 3; k++) {
    EXPECT_FLOAT_EQ(b.lo[k], 0) << k;
    EXPECT_FLOAT_EQ(b.hi[k], k == 0 ? 11 : 1) << k;
  }
  ASSERT_NE(g->norm, nullptr);
  for (int i = 0; i < g->npoints; i++) {
    EXPECT_FLOAT_EQ(g->norm[3 * i + 2], -1) << i;
    EXPECT_FLOAT_EQ(g->norm[3 * i] + g->norm[3 * i + 1], 0) << i;
  }
  for (int i = 0; i < 3 * g->ntr; i++) EXPECT_EQ(g->tr[i], i);
  EXPECT_TRUE(g->flags & 0x100000u);
  EXPECT_TRUE(g->drawopt & 0x8u);
  // Blue sorts before red; each occurrence has its own subtree.
  ASSERT_NE(g->graph, nullptr);
  EXPECT_EQ(names(g), (std::vector<std::string>{"Root", "Box", "[R] Box", "#0000FF", "#FF0000", "Box", "[R] Box",
                                                "#0000FF", "#FF0000"}));
  EXPECT_TRUE(g->graph->shapeIsSound());
  ASSERT_NE(g->mtllib, nullptr);
  ASSERT_EQ(g->mtllib->materials.size(), 2);
  const GrobMaterial& blue = g->mtllib->materials[0];
  EXPECT_EQ(blue.diffuse.rgba(), 0xFF0000FFu);
  EXPECT_EQ(blue.ambient.rgba(), 0xFF0000FFu);
  EXPECT_EQ(blue.specular.rgba(), 0xFFFFFFFFu);
  const GrobNode& red = g->graph->nodes[4];
  EXPECT_EQ(red.material, 1);
  EXPECT_EQ(red.firstTr, 2);
  EXPECT_EQ(red.ntr, 6);  // two triangles, a strip of two and a fan of two
  EXPECT_EQ(red.firstPoint, 6);
  EXPECT_EQ(red.npoints, 18);
  EXPECT_EQ(g->graph->nodes[8].material, 1);  // the colour material is shared
  // The second occurrence's first point is moved by 10 along x.
  EXPECT_FLOAT_EQ(g->points[3 * 24], 11);
  // The strip's second triangle is reversed: 7 6 5 as corners (0 1 1), (1 1 1), (1 0 1).
  const float* second = g->points + 3 * (6 + 3 * 3);
  EXPECT_FLOAT_EQ(second[0], 0);
  EXPECT_FLOAT_EQ(second[1], 1);
  EXPECT_FLOAT_EQ(second[3], 1);
  EXPECT_FLOAT_EQ(second[7], 0);
}

TEST_F(Vk3dxmlTest, MissingFileAndEmptyScenes) {
  EXPECT_EQ(readGrob(home + "/nothere.3dxml"), nullptr);
  EXPECT_NE((reported + printed).find(" Warning> The file specified doesn't exist."), std::string::npos)
      << reported << printed;
  struct Case {
    const char* what;
    std::vector<Member> members;
  } cases[] = {
      {"no polygonal representation",
       x3dfixture::with(x3dfixture::boxMembers(), "Box.3DRep", x3dfixture::repDocument(""))},
      {"representation member missing", {{"Manifest.xml", x3dfixture::manifest()}, {"Product.3dxml", x3dfixture::boxProduct()}}},
      {"no manifest", {{"Product.3dxml", x3dfixture::boxProduct()}, {"Box.3DRep", x3dfixture::boxRep()}}},
      {"not an archive", {}},
  };
  for (const Case& c : cases) {
    std::string path = zip("e.3dxml", c.members);
    if (c.members.empty()) path = put("e.3dxml", "plain text\n");
    EXPECT_EQ(readGrob(path), nullptr) << c.what;
    EXPECT_EQ((reported + printed).find("doesn't exist"), std::string::npos) << c.what;
  }
}

// Keys compare as strings: representation 10's group comes before 2's.
TEST_F(Vk3dxmlTest, KeysInStringOrder) {
  std::string reps;
  for (int r = 0; r < 11; r++) {
    const double red = r / 10.0;
    reps += x3dfixture::polygonalRep(100 + r, "<Face triangles=\"0 1 2\"><SurfaceAttributes><Color red=\"" +
                                                  std::to_string(red) + "\" green=\"0\" blue=\"0\"/>"
                                                  "</SurfaceAttributes></Face>\n");
  }
  const S_VAGROB* g = import(x3dfixture::with(x3dfixture::boxMembers(), "Box.3DRep", x3dfixture::repDocument(reps)));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 22);
  // Under the first "[R] Box": representations 0, 1, 10, 2, ...
  const std::vector<std::string> n = names(g);
  ASSERT_GE(n.size(), 6u);
  EXPECT_EQ(n[3], "#000000");
  EXPECT_EQ(n[4], "#1A0000");
  EXPECT_EQ(n[5], "#FF0000");
  EXPECT_EQ(n[6], "#330000");
}

// An occurrence material covers the representations of the instanced
// reference whatever their colours.
TEST_F(Vk3dxmlTest, OccurrenceMaterial) {
  const std::string catalogue =
      "<CATMaterialRef><CATMatReference id=\"10\" name=\"Steel\"/><MaterialDomain id=\"20\" format=\"TECHREP\" "
      "associatedFile=\"urn:3DXML:d.3DRep\"/><MaterialDomainInstance id=\"30\"><IsAggregatedBy>10</IsAggregatedBy>"
      "<IsInstanceOf>urn:3DXML:CATMaterialRef.3dxml#20</IsInstanceOf></MaterialDomainInstance></CATMaterialRef>";
  const std::string domain = "<Osm><Feature Alias=\"RenderingFeature\"><Attr Name=\"DiffuseColor\" Type=\"double\" "
                             "Value=\"[0.5,0.5,0.5]\"/></Feature></Osm>";
  const std::string connection =
      "<CATMatConnection id=\"40\"><PLMRelation><C_Role>CATMaterialToReferenceLink</C_Role><C_Semantics>R"
      "</C_Semantics><Ids><id>urn:3DXML:CATMaterialRef.3dxml#10</id></Ids></PLMRelation><PLMRelation><C_Role>"
      "CATMaterialDressByLink</C_Role><C_Semantics>R</C_Semantics><Ids><id>urn:3DXML:Product.3dxml#4</id></Ids>"
      "</PLMRelation><V_Layer>1</V_Layer></CATMatConnection>\n";
  std::vector<Member> members = x3dfixture::boxMembers();
  members = x3dfixture::with(members, "Product.3dxml", x3dfixture::boxProduct("urn:3DXML:Box.3DRep", connection));
  members = x3dfixture::with(members, "CATMaterialRef.3dxml", catalogue);
  members = x3dfixture::with(members, "d.3DRep", domain);
  const S_VAGROB* g = import(members);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(names(g), (std::vector<std::string>{"Root", "Box", "[R] Box", "#0000FF", "#FF0000", "Box", "[R] Box",
                                                "Steel", "Steel"}));
  EXPECT_EQ(g->graph->nodes[7].material, 0);
  EXPECT_EQ(g->mtllib->materials[0].diffuse.rgba(), 0xFF808080u);
}

// A face whose material comes from the catalogue: the leaf takes that
// material, and its texture coordinates come from the lowest channel,
// scaled as the material's placement says.
TEST_F(Vk3dxmlTest, CatalogueMaterialAndTextureCoordinates) {
  const std::string catalogue =
      "<CATMaterialRef><CATMatReference id=\"10\" name=\"Wood\"/><MaterialDomain id=\"20\" format=\"TECHREP\" "
      "associatedFile=\"urn:3DXML:d.3DRep\"/><MaterialDomainInstance id=\"30\"><IsAggregatedBy>10</IsAggregatedBy>"
      "<IsInstanceOf>urn:3DXML:CATMaterialRef.3dxml#20</IsInstanceOf></MaterialDomainInstance></CATMaterialRef>";
  const std::string domain = "<Osm><Feature Alias=\"RenderingFeature\"><Attr Name=\"ScaleU\" Type=\"double\" "
                             "Value=\"2\"/></Feature></Osm>";
  const std::string rep =
      "<Rep xsi:type=\"PolygonalRepType\" id=\"2\"><Faces><Face triangles=\"0 1 2\"><SurfaceAttributes>"
      "<MaterialApplication mappingChannel=\"0\"><MaterialId id=\"urn:3DXML:CATMaterialRef.3dxml#10\"/>"
      "</MaterialApplication></SurfaceAttributes></Face></Faces><VertexBuffer><Positions>0 0 0,1 0 0,1 1 0"
      "</Positions><Normals>0 0 1,0 0 1,0 0 1</Normals><TextureCoordinates dimension=\"2D\" channel=\"3\">9 9 9 9 9 9"
      "</TextureCoordinates><TextureCoordinates dimension=\"2D\" channel=\"1\">0.5 0 1 0.25 1 1</TextureCoordinates>"
      "</VertexBuffer></Rep>";
  std::vector<Member> members = x3dfixture::with(x3dfixture::boxMembers(), "Box.3DRep", x3dfixture::repDocument(rep));
  members = x3dfixture::with(members, "CATMaterialRef.3dxml", catalogue);
  members = x3dfixture::with(members, "d.3DRep", domain);
  const S_VAGROB* g = import(members);
  ASSERT_NE(g, nullptr) << reported;
  const GrobNode& leaf = g->graph->nodes[3];
  EXPECT_EQ(str(leaf.name), "Wood");
  EXPECT_EQ(leaf.material, 0);
  EXPECT_EQ(scenefixture::values(leaf.texCoords), (std::vector<float>{1, 0, 2, 0.25f, 2, 1}));
}

// A local link reads the Representation of that id from the root file.
TEST_F(Vk3dxmlTest, LocalRepresentation) {
  const std::string inline2 = "<Representation id=\"7\">" + x3dfixture::polygonalRep(70, "<Face triangles=\"0 1 2\"/>") +
                              "</Representation><Representation id=\"8\">" +
                              x3dfixture::polygonalRep(80, "<Face triangles=\"0 1 2 0 2 3\"/>") + "</Representation>\n";
  const std::string product = x3dfixture::boxProduct("urn:3DXML:Reference:loc:8", inline2);
  const S_VAGROB* g = import({{"Manifest.xml", x3dfixture::manifest()}, {"Product.3dxml", product}});
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 4);
  // Neither colour nor material: the group has no material.
  EXPECT_EQ(names(g)[3], "Unnamed Material");
  EXPECT_EQ(g->graph->nodes[3].material, -1);
}

// Each occurrence reads its representation again: an inline material is
// made once per occurrence, and documents without one give equal copies.
TEST_F(Vk3dxmlTest, EveryOccurrenceReadsItsRepresentation) {
  const std::string face = "<Face triangles=\"0 1 2\"><SurfaceAttributes><MaterialApplication mappingChannel=\"0\">"
                           "<Material name=\"Inline\"><Diffuse red=\"0\" green=\"1\" blue=\"0\"/></Material>"
                           "</MaterialApplication></SurfaceAttributes></Face>\n";
  const S_VAGROB* g = import(x3dfixture::with(x3dfixture::boxMembers(), "Box.3DRep",
                                              x3dfixture::repDocument(x3dfixture::polygonalRep(2, face))));
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_EQ(g->mtllib->materials.size(), 2);
  EXPECT_EQ(g->graph->nodes[3].material, 0);
  EXPECT_EQ(g->graph->nodes[6].material, 1);
  EXPECT_EQ(str(g->mtllib->materials[1].name), "Inline");
  g = import(x3dfixture::boxMembers());
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 3 * 24; i++) {
    EXPECT_FLOAT_EQ(g->points[3 * 24 + i] - (i % 3 == 0 ? 10 : 0), g->points[i]) << i;
    EXPECT_FLOAT_EQ(g->norm[3 * 24 + i], g->norm[i]) << i;
  }
}

// A reference that contains itself is cut with a warning; the rest imports.
TEST_F(Vk3dxmlTest, StructureThatContainsItself) {
  const std::string loop = x3dfixture::instance3D(9, 2, 1, "1 0 0 0 1 0 0 0 1 0 0 5");
  const S_VAGROB* g = import(x3dfixture::with(x3dfixture::boxMembers(), "Product.3dxml",
                                              x3dfixture::boxProduct("urn:3DXML:Box.3DRep", loop)));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_NE((reported + printed).find("within itself"), std::string::npos) << reported << printed;
  EXPECT_EQ(g->ntr, 16);
  EXPECT_TRUE(g->graph->shapeIsSound());
}

// References that instantiate the next one twice, 30 deep: the walk stops
// at its bound on occurrences instead of visiting 2^30 of them.
TEST_F(Vk3dxmlTest, StructureThatDoublesAtEveryLevel) {
  std::string body;
  for (int r = 1; r <= 30; r++) {
    body += "<Reference3D id=\"" + std::to_string(r) + "\" name=\"r\"/>\n";
    if (r < 30)
      for (int k = 0; k < 2; k++)
        body += x3dfixture::instance3D(1000 + 2 * r + k, r, r + 1, "1 0 0 0 1 0 0 0 1 0 0 0");
  }
  EXPECT_EQ(import({{"Manifest.xml", x3dfixture::manifest()}, {"Product.3dxml", x3dfixture::product(body)}}), nullptr);
  EXPECT_NE((reported + printed).find("occurrences. The rest skipped"), std::string::npos) << reported << printed;
}

// Corners beyond the vertex buffer drop their triangle; vertices without
// normals get zero normals; the cap on triangles cuts the rest.
TEST_F(Vk3dxmlTest, BadIndexesAndTheCap) {
  const std::string faces = "<Face triangles=\"0 1 2 0 1 8 -1 0 1 5 6 7\"/>\n";
  const std::string rep = "<Rep xsi:type=\"PolygonalRepType\" id=\"2\"><Faces>" + faces +
                          "</Faces><VertexBuffer><Positions>0 0 0,1 0 0,1 1 0,0 1 0,0 0 1,1 0 1,1 1 1,0 1 1"
                          "</Positions><Normals>0 0 1</Normals></VertexBuffer></Rep>";
  std::vector<Member> members = x3dfixture::with(x3dfixture::boxMembers(), "Box.3DRep", x3dfixture::repDocument(rep));
  const S_VAGROB* g = import(members);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 4);
  EXPECT_FLOAT_EQ(g->norm[2], -1);
  EXPECT_FLOAT_EQ(g->norm[5], 0);
  const GrobNode& leaf = g->graph->nodes[3];
  EXPECT_EQ(leaf.ntr, 2);
  EXPECT_EQ(leaf.npoints, 6);
  run("maxSceneTriangles = 3\n");
  g = import(members);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 3);
  EXPECT_NE((reported + printed).find("more triangles than maxSceneTriangles"), std::string::npos) << reported;
  run("delete maxSceneTriangles\n");
}

}  // namespace vk3dxml_test
