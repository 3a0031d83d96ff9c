// The COLLADA scene walk through read grob: node transformations in their
// order, the unit and the axis turn, normals, corners never shared, the
// groups of the hierarchy with their materials, and the guards of page
// content (indices outside their source, instance cycles, the triangle
// budget).
#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/grob/grobgraph.h"
#include "tests/graphics/scenes/scenefixture.h"

namespace daescene_test {

using scenefixture::str;

// A document with geometry "g" (positions and normals of its sources, one
// triangles element per entry of sets: material symbol and p text) and a
// visual scene of the given nodes.
struct Doc {
  std::string unit = "";
  std::string positions = "1 0 0 0 1 0 0 0 1";
  std::string normals = "0 1 0 0 1 0 0 1 0";
  std::vector<std::pair<std::string, std::string>> sets = {{"m", "0 0 1 1 2 2"}};
  std::string nodes = "<node id=\"n\" name=\"N\"><instance_geometry url=\"#g\"/></node>";
  std::string libraries = "";

  std::string text() const {
    std::string t = "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\"><asset>" + unit + "</asset>" + libraries +
                    "<library_geometries><geometry id=\"g\"><mesh>"
                    "<source id=\"p\"><float_array id=\"pa\">" + positions + "</float_array></source>"
                    "<source id=\"nr\"><float_array id=\"na\">" + normals + "</float_array></source>"
                    "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>";
    for (const auto& s : sets)
      t += "<triangles material=\"" + s.first + "\" count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#nr\" offset=\"1\"/><p>" + s.second + "</p></triangles>";
    t += "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"s\">" + nodes +
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
    return t;
  }
};

class DaeSceneTest : public scenefixture::SceneTest {
protected:
  S_VAGROB* read(const Doc& d) { return readGrob(put("t.dae", d.text())); }
};

std::vector<float> point(const S_VAGROB* g, int i) { return {g->points[3 * i], g->points[3 * i + 1], g->points[3 * i + 2]}; }

void expectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); k++) EXPECT_NEAR(got[k], want[k], 1e-5) << what << " component " << k;
}

// The first point of the triangle, local (1, 0, 0), through the node's
// transformations.
TEST_F(DaeSceneTest, TransformationsInDocumentOrder) {
  struct Case {
    const char* nodes;
    std::vector<float> first;
  } cases[] = {
      {"<node><translate>1 0 0</translate><rotate>0 0 1 90</rotate><instance_geometry url=\"#g\"/></node>", {1, 0, -1}},
      {"<node><rotate>0 0 -1 90</rotate><instance_geometry url=\"#g\"/></node>", {1, 0, 0}},
      {"<node><rotate>1 1 0 90</rotate><instance_geometry url=\"#g\"/></node>", {0, 0, -1}},
      {"<node><translate>1 0 0</translate><matrix>1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
       "<instance_geometry url=\"#g\"/></node>",
       {11, 0, 0}},
      {"<node><matrix>1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</matrix><translate>0 5 0</translate>"
       "<instance_geometry url=\"#g\"/></node>",
       {11, 0, -5}},
      {"<node><translate>10 0 0</translate><node><scale>2 2 2</scale><instance_geometry url=\"#g\"/></node></node>",
       {12, 0, 0}},
      {"<node><scale>1, 2, 3</scale><instance_geometry url=\"#g\"/></node>", {1, 0, 0}},
      {"<node><matrix>1,0,0,10, 0,1,0,0, 0,0,1,0, 0,0,0,1</matrix><instance_geometry url=\"#g\"/></node>", {11, 0, 0}},
  };
  for (const Case& c : cases) {
    Doc d;
    d.nodes = c.nodes;
    const S_VAGROB* g = read(d);
    ASSERT_NE(g, nullptr) << c.nodes << reported;
    ASSERT_EQ(g->npoints, 3) << c.nodes;
    expectNear(point(g, 0), c.first, c.nodes);
  }
}

TEST_F(DaeSceneTest, UnitTurnAndNormals) {
  Doc d;
  d.unit = "<unit meter=\"0.0254\"/>";
  d.positions = "0 1 0 0 1 0 0 1 0";
  const S_VAGROB* g = read(d);
  ASSERT_NE(g, nullptr) << reported;
  expectNear(point(g, 0), {0, 0, -0.0254f}, "position");
  ASSERT_NE(g->norm, nullptr);
  expectNear({g->norm[0], g->norm[1], g->norm[2]}, {0, 0, 1}, "normal");
  EXPECT_TRUE(g->flags & 0x100000u);
  EXPECT_TRUE(g->drawopt & 0x8u);
}

// Every corner is its own point; a fourth index is ignored; a corner
// outside its source skips its triangle with one warning (with no triangle
// left the import fails); normals stay
// three per point when a set has none.
TEST_F(DaeSceneTest, CornersAndIndexBounds) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> sets;
    int points, triangles;
    bool warned;
  } cases[] = {
      {{{"m", "0 0 1 1 2 2 0 0"}}, 3, 1, false},
      {{{"m", "0 0 1 1 2 2 2 0 1 1 0 2"}}, 6, 2, false},
      {{{"m", "0 0 1 1 3 2 0 0 1 1 2 2"}}, 3, 1, true},
      {{{"m", "0 0 1 1 2 7"}}, 0, 0, true},
      {{{"m", "0 0 -1 1 2 2"}}, 0, 0, true},
  };
  for (const Case& c : cases) {
    Doc d;
    d.sets = c.sets;
    const S_VAGROB* g = read(d);
    EXPECT_EQ(reported.find("names a point outside its source") != std::string::npos, c.warned)
        << c.sets[0].second << reported;
    // Nothing left to show: the import fails.
    if (c.triangles == 0) {
      EXPECT_EQ(g, nullptr) << c.sets[0].second;
      EXPECT_NE(reported.find(": it holds no triangles"), std::string::npos) << reported;
      continue;
    }
    ASSERT_NE(g, nullptr) << c.sets[0].second << reported;
    EXPECT_EQ(g->npoints, c.points) << c.sets[0].second;
    EXPECT_EQ(g->ntr, c.triangles) << c.sets[0].second;
    for (int i = 0; i < 3 * g->ntr; i++) EXPECT_EQ(g->tr[i], i);
  }
  // A set without normals after one with them: zeros, parallel to the points.
  Doc d;
  d.sets = {{"a", "0 0 1 1 2 2"}, {"b", "0 1 2"}};
  std::string text = d.text();
  const std::string second = "<triangles material=\"b\" count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                             "<input semantic=\"NORMAL\" source=\"#nr\" offset=\"1\"/><p>0 1 2</p>";
  text.replace(text.find(second), second.size(),
               "<triangles material=\"b\" count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p>");
  const S_VAGROB* g = readGrob(put("n.dae", text));
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_EQ(g->npoints, 6);
  // The walk takes the sets from the last: b's corners come first.
  for (int i = 0; i < 9; i++) EXPECT_EQ(g->norm[i], 0.0f) << i;
  EXPECT_NEAR(g->norm[9 + 2], 1.0f, 1e-6);
}

TEST_F(DaeSceneTest, GroupsAndMaterials) {
  Doc d;
  d.libraries =
      "<library_effects><effect id=\"red\" name=\"Red\"><profile_COMMON><technique><phong><diffuse><color>1 0 0 1</color>"
      "</diffuse></phong></technique></profile_COMMON></effect></library_effects>"
      "<library_materials><material id=\"mr\"><instance_effect url=\"#red\"/></material></library_materials>";
  d.sets = {{"unbound", "0 0 1 1 2 2"}, {"mr", "2 0 1 1 0 2"}};
  d.nodes = "<node name=\"Top\"><node name=\"Leafless\"/><node name=\"N\"><instance_geometry url=\"#g\"/></node></node>";
  const S_VAGROB* g = read(d);
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_NE(g->graph, nullptr);
  ASSERT_NE(g->mtllib, nullptr);
  // One material per effect plus the default effect, in ascending id order.
  ASSERT_EQ(g->mtllib->materials.size(), 2);
  EXPECT_EQ(str(g->mtllib->materials[0].name), "default-effect");
  EXPECT_EQ(str(g->mtllib->materials[1].name), "Red");
  EXPECT_EQ(g->mtllib->materials[1].diffuse.rgba(), 0xFFFF0000u);
  const GVector<GrobNode>& n = g->graph->nodes;
  ASSERT_EQ(n.size(), 4);
  EXPECT_EQ(str(n[0].name), "Top");
  EXPECT_EQ(n[0].nDescendants, 3);
  EXPECT_EQ(str(n[1].name), "N");
  EXPECT_EQ(n[1].parent, 0);
  EXPECT_EQ(n[1].nDescendants, 2);
  // The sets from the last: mr (material of its own name), then the
  // unbound symbol with the default effect.
  EXPECT_EQ(str(n[2].name), "Red");
  EXPECT_EQ(n[2].material, 1);
  EXPECT_EQ(n[2].firstTr, 0);
  EXPECT_EQ(str(n[3].name), "default-effect");
  EXPECT_EQ(n[3].material, 0);
  EXPECT_EQ(n[3].parent, 1);
  EXPECT_EQ(n[3].firstPoint, 3);
  EXPECT_TRUE(g->graph->shapeIsSound());
}

// Page content: an instance_node cycle, instancing that multiplies and
// the triangle budget end with a warning and a sound hierarchy.
TEST_F(DaeSceneTest, WalkGuards) {
  Doc cycle;
  cycle.libraries = "<library_nodes><node id=\"a\"><instance_node url=\"#b\"/><node><instance_geometry url=\"#g\"/></node>"
                    "</node><node id=\"b\"><instance_node url=\"#a\"/></node></library_nodes>";
  cycle.nodes = "<node name=\"root\"><instance_node url=\"#a\"/></node>";
  const S_VAGROB* g = read(cycle);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_NE(reported.find("instances itself"), std::string::npos) << reported;
  EXPECT_GE(g->ntr, 1);
  EXPECT_TRUE(g->graph->shapeIsSound());
  Doc wide;
  wide.libraries = "<library_nodes>";
  for (int level = 0; level < 12; level++) {
    wide.libraries += "<node id=\"l" + std::to_string(level) + "\">";
    for (int k = 0; k < 10; k++) wide.libraries += "<instance_node url=\"#l" + std::to_string(level + 1) + "\"/>";
    wide.libraries += "</node>";
  }
  wide.libraries += "<node id=\"l12\"><node><instance_geometry url=\"#g\"/></node></node></library_nodes>";
  wide.nodes = "<node><instance_node url=\"#l0\"/></node>";
  run("maxSceneTriangles = 1000\n");
  g = read(wide);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 1000);
  EXPECT_NE(reported.find("maxSceneTriangles"), std::string::npos) << reported;
  EXPECT_TRUE(g->graph->shapeIsSound());
  run("delete maxSceneTriangles\n");
}

}  // namespace daescene_test
