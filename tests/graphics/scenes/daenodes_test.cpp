// The COLLADA node and scene handlers: node trees of visual scenes and
// node libraries, node attributes, material bindings and the scene
// element's choice.
#include <string>
#include <vector>

#include "graphics/scenes/daemodel.h"
#include "tests/graphics/scenes/scenefixture.h"

namespace daenodes_test {

using scenefixture::doc;
using scenefixture::str;
using scenefixture::values;

// Feeds short COLLADA texts to a DaeListener through the fixture's parse and checks the flat lists
// it fills. Nodes and visual scenes point to one another by index into those lists, so the
// expected numbers follow from the order in which elements close in the text. Each text gets its
// own listener, which keeps indices counting from 0. Moving an element in a text therefore means
// renumbering the expectations below it.
class DaeNodesTest : public scenefixture::SceneTest {};

TEST_F(DaeNodesTest, VisualScenesAndTheirNodes) {
  DaeListener l;
  ASSERT_TRUE(parse(l, doc("<library_visual_scenes>"
                           "<visual_scene id=\"s1\"><node id=\"R1\" name=\"r1\"><translate>1 2 3</translate>"
                           "<node name=\"C\" id=\"C\"><rotate>0 0 1 90</rotate></node></node>"
                           "<node name=\"R2\"><instance_node url=\"#lib\"/><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
                           "<scale>2 2 2</scale><node id=\"inner\"><extra/></node></node></visual_scene>"
                           "<visual_scene id=\"s2\"><node id=\"S\"/></visual_scene>"
                           "</library_visual_scenes>"
                           "<library_nodes><node id=\"lib\"><node id=\"deep\"></node></node></library_nodes>"
                           "<scene><instance_visual_scene url=\"#s2\"/></scene>")))
      << said;
  // Every node follows its own subtree.
  ASSERT_EQ(l.nodes.size(), 7);
  // The closing order gives C 0, R1 1, inner 2, R2 3, S 4, deep 5 and lib 6; the index checks
  // below rest on these numbers.
  EXPECT_EQ(str(l.nodes[0].id), "C");
  EXPECT_EQ(str(l.nodes[1].id), "R1");
  EXPECT_EQ(str(l.nodes[1].name), "r1");
  EXPECT_EQ(values(l.nodes[1].children), (std::vector<int>{0}));
  EXPECT_EQ(str(l.nodes[3].name), "R2");
  EXPECT_TRUE(l.nodes[3].id.isNull());  // not taken from its child
  EXPECT_EQ(values(l.nodes[3].children), (std::vector<int>{2}));
  // An instanced node is kept as its url without the leading #, apart from children, which hold
  // only the nested inner. Here lib is read after R2, so it has no index yet when R2 closes.
  EXPECT_EQ(l.nodes[3].nodeUrls.size(), 1);
  EXPECT_EQ(str(l.nodes[3].nodeUrls[0]), "lib");
  // Only transformations are counted, in document order: the instance_node before the matrix takes
  // no place. The size is asserted first because the entries are indexed next.
  ASSERT_EQ(l.nodes[3].transformations.size(), 2);
  EXPECT_EQ(l.nodes[3].transformations[0].type, DaeNode::TRANS_MATRIX);
  EXPECT_EQ(l.nodes[3].transformations[1].type, DaeNode::TRANS_SCALE);
  EXPECT_EQ(str(l.nodes[3].transformations[1].value), "2 2 2");
  ASSERT_EQ(l.visualScenes.size(), 2);
  // Only top-level nodes are roots; C (0) and inner (2) are reached through the children of R1 and
  // R2.
  EXPECT_EQ(values(l.visualScenes[0].rootNodes), (std::vector<int>{1, 3}));
  EXPECT_EQ(values(l.visualScenes[1].rootNodes), (std::vector<int>{4}));
  ASSERT_EQ(l.visualSceneLibraries.size(), 1);
  // A visual scene library holds indices into visualScenes, not into nodes: s1 is 0 and s2 is 1.
  EXPECT_EQ(values(l.visualSceneLibraries[0]), (std::vector<int>{0, 1}));
  ASSERT_EQ(l.nodeLibraries.size(), 1);
  // deep (5) is left out since it belongs to lib, yet the id lookup below still finds it.
  EXPECT_EQ(values(l.nodeLibraries[0]), (std::vector<int>{6}));
  EXPECT_EQ(l.nodeIndex[KivString("lib")], 6);
  EXPECT_EQ(l.nodeIndex[KivString("deep")], 5);
  EXPECT_EQ(str(l.currentScene.id), "s2");
  EXPECT_EQ(values(l.currentScene.rootNodes), (std::vector<int>{4}));
}

TEST_F(DaeNodesTest, SceneChoice) {
  // The first case picks the second scene, so the url decides and not the position. A url that
  // matches no scene falls back to a, the first one, and the parse still succeeds.
  struct Case {
    const char* scene;
    const char* chosen;
  } cases[] = {
      {"<scene><instance_visual_scene url=\"#b\"/></scene>", "b"},
      {"<scene><instance_visual_scene url=\"#none\"/></scene>", "a"},
      {"", ""},
  };
  for (const Case& c : cases) {
    DaeListener l;
    ASSERT_TRUE(parse(l, doc(std::string("<library_visual_scenes><visual_scene id=\"a\"><node id=\"n\"/></visual_scene>"
                                         "<visual_scene id=\"b\"/></library_visual_scenes>") +
                             c.scene)));
    EXPECT_EQ(str(l.currentScene.id), c.chosen) << c.scene;
  }
}

// Symbols bound to textured effects come first, the later symbol first
// within each kind; an effect read after the scene does not count.
TEST_F(DaeNodesTest, BindMaterialOrder) {
  // Of the three materials only mB leads to an effect with a texture, so B is the one symbol that
  // can move forward.
  const std::string effects =
      "<library_images><image id=\"img\"><init_from>t.png</init_from></image></library_images>"
      "<library_effects><effect id=\"plain\"><profile_COMMON><technique><lambert><diffuse><color>1 0 0 1</color>"
      "</diffuse></lambert></technique></profile_COMMON></effect>"
      "<effect id=\"tex\"><profile_COMMON><technique><lambert><diffuse><texture texture=\"img\" texcoord=\"u\"/>"
      "</diffuse></lambert></technique></profile_COMMON></effect></library_effects>"
      "<library_materials><material id=\"mA\"><instance_effect url=\"#plain\"/></material>"
      "<material id=\"mB\"><instance_effect url=\"#tex\"/></material>"
      "<material id=\"mC\"><instance_effect url=\"#plain\"/></material></library_materials>";
  const std::string scene =
      "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><instance_geometry url=\"#g\"><bind_material>"
      "<technique_common><instance_material symbol=\"A\" target=\"#mA\"/><instance_material symbol=\"B\" target=\"#mB\">"
      "<bind_vertex_input semantic=\"u\" input_semantic=\"TEXCOORD\"/></instance_material>"
      "<instance_material symbol=\"C\" target=\"#mC\"/></technique_common></bind_material></instance_geometry>"
      "</node><node id=\"m\"><instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes>";
  // With the effects read first, B is known to be textured and leads, then C and A follow in
  // reverse document order: B, C, A with a count of 1. With the scene first no effect is known
  // yet, so plain reversal gives C, B, A and 0.
  struct Case {
    std::string text;
    std::vector<std::string> symbols;
    int textured;
  } cases[] = {
      {effects + scene, {"B", "C", "A"}, 1},
      {scene + effects, {"C", "B", "A"}, 0},
  };
  for (const Case& c : cases) {
    DaeListener l;
    std::string text = c.text;
    // The second node instances the same geometry without a binding: the
    // binding read last is kept. Only the first node's binding is asked
    // for here, so that node is removed from the text.
    text.replace(text.find("<node id=\"m\">"), std::string("<node id=\"m\"><instance_geometry url=\"#g\"/></node>").size(), "");
    ASSERT_TRUE(parse(l, doc(text))) << said;
    // Bindings are stored under the geometry's id, not per node, which is why a second instance of
    // g would replace this one.
    const DaeGeometryInstance& b = l.geometryInstances[KivString("g")];
    std::vector<std::string> got;
    for (const KivString& s : b.symbols) got.push_back(str(s));
    EXPECT_EQ(got, c.symbols);
    // The textured symbols stand at the front, so this count also marks where the untextured ones
    // begin.
    EXPECT_EQ(b.texturedCount, c.textured);
    // The target is recorded even in the second case, where mB has not been read when the binding
    // is.
    EXPECT_EQ(str(*b.bindings.find(KivString("B"))), "mB");
  }
  // With both nodes left in, the later instance without a binding leaves g with no symbols, while
  // each node still lists its own geometry.
  DaeListener twice;
  ASSERT_TRUE(parse(twice, doc(effects + scene)));
  EXPECT_TRUE(twice.geometryInstances[KivString("g")].symbols.isEmpty());
  EXPECT_EQ(twice.nodes[0].geometryIds.size(), 1);
  EXPECT_EQ(twice.nodes[1].geometryIds.size(), 1);
}

}  // namespace daenodes_test

namespace daenodes_test {

// Empty nodes written as "<node .../>" close themselves: their parent keeps
// its later children and the next root stays a root.
TEST_F(DaeNodesTest, EmptyNodesCloseThemselves) {
  DaeListener l;
  ASSERT_TRUE(parse(l, doc("<library_visual_scenes><visual_scene id=\"s\">"
                           "<node id=\"P\"><node id=\"E\"/><node id=\"F\"><instance_node url=\"#E\"/></node></node>"
                           "<node id=\"Q\"/></visual_scene></library_visual_scenes>")))
      << said;
  // Closing order: E 0, F 1, P 2, Q 3. Were E left open, F would become its child and P would lose
  // index 1 from its children.
  ASSERT_EQ(l.nodes.size(), 4);
  EXPECT_EQ(str(l.nodes[2].id), "P");
  EXPECT_EQ(values(l.nodes[2].children), (std::vector<int>{0, 1}));
  EXPECT_EQ(values(l.visualScenes[0].rootNodes), (std::vector<int>{2, 3}));
}

}  // namespace daenodes_test

namespace daenodes_test {

// Nodes and visual scenes of one id: both are kept, the index maps name
// the later one.
TEST_F(DaeNodesTest, DuplicateIds) {
  DaeListener l;
  ASSERT_TRUE(parse(l, doc("<library_visual_scenes><visual_scene id=\"s\"><node id=\"a\" name=\"first\"></node>"
                           "</visual_scene><visual_scene id=\"s\"><node id=\"a\" name=\"second\"></node></visual_scene>"
                           "</library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene>")))
      << said;
  ASSERT_EQ(l.nodes.size(), 2);
  // The first node stays at index 0 but its id now leads to the second.
  EXPECT_EQ(l.nodeIndex[KivString("a")], 1);
  EXPECT_EQ(l.visualScenes.size(), 2);
  EXPECT_EQ(l.visualSceneIndex[KivString("s")], 1);
  // The scene's url resolves to the later s as well, whose root is node 1, named second.
  EXPECT_EQ(values(l.currentScene.rootNodes), (std::vector<int>{1}));
}

}  // namespace daenodes_test
