// The COLLADA listener's element handlers on hand-written documents: the
// document element's version, the asset's unit and texts, images,
// materials, effects with their channel colours and texture chains, and
// the stores' duplicate ids.
#include <string>

#include "graphics/scenes/daemodel.h"
#include "tests/graphics/scenes/scenefixture.h"

namespace daehandlers_test {

// Feeds hand-written COLLADA text to a DaeListener and checks what its element handlers leave in
// its fields and in the stores keyed by id. Documents that must be refused are recognised by a
// false result from parse and by the message in the fixture's said. Colours are compared as packed
// 32-bit values with alpha in the top byte, then red, green and blue. Listeners are made anew for
// each document, so a duplicate id is a duplicate within one document.
class DaeHandlersTest : public scenefixture::SceneTest {};

using scenefixture::doc;
using scenefixture::str;

TEST_F(DaeHandlersTest, DocumentVersion) {
  // The version has to match in full, so 1.4 is refused as well as 1.5.0. An element with no
  // attributes and one whose attributes lack a version give different messages.
  struct Case {
    const char* tag;
    bool ok;
    const char* message;
  } cases[] = {
      {"<COLLADA version=\"1.4.1\">", true, nullptr},
      {"<COLLADA version='1.4.1'>", true, nullptr},
      {"<COLLADA version=\"1.4.0\">", true, nullptr},
      {"<COLLADA version=\"1.5.0\">", false, "The version of COLLADA document should be either 1.4.0 or 1.4.1 (but it is 1.5.0)"},
      {"<COLLADA version=\"1.4\">", false, "(but it is 1.4)"},
      {"<COLLADA>", false, "COLLADA element should have at least one attribute (version)"},
      {"<COLLADA xmlns=\"x\">", false, "COLLADA element should have attribute 'version'"},
  };
  for (const Case& c : cases) {
    DaeListener l;
    // The tag itself is what varies, so the root element is written out here instead of through
    // doc.
    EXPECT_EQ(parse(l, std::string(c.tag) + "<asset/></COLLADA>"), c.ok) << c.tag;
    if (c.message) {
      EXPECT_NE(said.find(c.message), std::string::npos) << c.tag << said;
      EXPECT_NE(said.find(" Info> Exiting the COLLADA parser midway."), std::string::npos) << said;
    }
  }
}

TEST_F(DaeHandlersTest, AssetUnitAndTexts) {
  // A unit that is missing, has no meter attribute or has one that is no number leaves the scale
  // at 1.
  struct Case {
    const char* unit;
    float meter;
  } cases[] = {
      {"<unit meter=\"0.0254\" name=\"inch\"/>", 0.0254f},
      {"<unit meter=\"many\"/>", 1.0f},
      {"<unit name=\"inch\"/>", 1.0f},
      {"", 1.0f},
  };
  for (const Case& c : cases) {
    DaeListener l;
    ASSERT_TRUE(parse(l, doc(std::string("<asset><contributor><author>Ann</author><authoring_tool>T 1</authoring_tool>"
                                         "<copyright>c</copyright></contributor><created>2020</created><title/>") +
                             c.unit + "<up_axis>Z_UP</up_axis></asset>")));
    EXPECT_FLOAT_EQ(l.unitMeter, c.meter) << c.unit;
    EXPECT_EQ(str(l.contributor.author), "Ann");
    EXPECT_EQ(str(l.contributor.authoring_tool), "T 1");
    // The created date is a child of asset, outside the contributor element, yet it is stored with
    // the contributor's texts.
    EXPECT_EQ(str(l.contributor.created), "2020");
    // An empty title element leaves the string null, just like comments, which does not occur in
    // the document at all.
    EXPECT_TRUE(l.contributor.title.isNull());
    EXPECT_TRUE(l.contributor.comments.isNull());
  }
}

TEST_F(DaeHandlersTest, Images) {
  DaeListener l;
  // Image b has no id and is stored under its name. Image d has its init_from second, behind an
  // asset child, and must not be stored. The id a occurs twice to show which file name stays.
  ASSERT_TRUE(parse(l, doc("<library_images>"
                           "<image id=\"a\"><init_from>tex/a.png</init_from></image>"
                           "<image name=\"b\"><init_from>b.jpg</init_from></image>"
                           "<image id=\"c\"><data>00ff</data></image>"
                           "<image id=\"d\"><asset/><init_from>d.png</init_from></image>"
                           "<image id=\"a\"><init_from>later.png</init_from></image>"
                           "</library_images>")));
  // The later of two images with the same id replaces the earlier one.
  EXPECT_EQ(str(l.images[KivString("a")]), "later.png");
  EXPECT_EQ(str(l.images[KivString("b")]), "b.jpg");
  EXPECT_FALSE(l.images.contains(KivString("c")));
  EXPECT_FALSE(l.images.contains(KivString("d")));
  EXPECT_NE(said.find(" Warning> An image with data representation met. Skipped."), std::string::npos) << said;
}

TEST_F(DaeHandlersTest, MaterialsPairEachIdWithTheNextUrl) {
  DaeListener l;
  ASSERT_TRUE(parse(l, doc("<library_materials>"
                           "<material id=\"m1\" name=\"one\"><instance_effect url=\"#fx1\"/></material>"
                           "<material id=\"m2\"></material>"
                           "<material id=\"m3\"><instance_effect url=\"#fx3\"/></material>"
                           "</library_materials>")));
  // The url loses its leading # and is stored as the bare effect id.
  EXPECT_EQ(str(l.materials[KivString("m1")]), "fx1");
  // Since m2 has no instance_effect, the url that follows it in the document, that of m3, is
  // paired with it.
  EXPECT_EQ(str(l.materials[KivString("m2")]), "fx3");
}

// Channel colours: clamped components, a missing alpha opaque, the unset
// value stored as 0; texture references through sampler and surface.
TEST_F(DaeHandlersTest, EffectChannels) {
  // Components are clamped to 0 to 1, multiplied by 255 and rounded: 2 -1 0.5 1 becomes red FF,
  // green 00, blue 80 (127.5 goes up to 128) and alpha FF. The value 0x00010101 stands for unset,
  // and 0.00392 gives 1 in each colour byte with alpha 0, exactly that value, which is why 0 is
  // expected there.
  struct Case {
    const char* diffuse;
    unsigned int colour;
    // A texture name is followed from smp to its source surf and on to that surface's init_from,
    // img. With no newparam of that name, as for elsewhere, the name itself is kept. The colour
    // stays unset in both cases.
    const char* image;
  } cases[] = {
      {"<color>1 0 0 1</color>", 0xFFFF0000u, ""},
      {"<color>0 0 0 0</color>", 0u, ""},
      {"<color>0.00392 0.00392 0.00392 0</color>", 0u, ""},  // would pack to the unset value
      {"<color>2 -1 0.5 1</color>", 0xFFFF0080u, ""},
      {"<color>0.5 0.5 0.5</color>", 0xFF808080u, ""},
      {"<texture texture=\"smp\" texcoord=\"uv\"/>", 0x00010101u, "img"},
      {"<texture texture=\"elsewhere\" texcoord=\"uv\"/>", 0x00010101u, "elsewhere"},
      {"<param ref=\"x\"/>", 0x00010101u, ""},
  };
  for (const Case& c : cases) {
    DaeListener l;
    // Everything but the diffuse child is the same for all cases, so the checks on ambient,
    // shininess and transparency also show that a diffuse variant does not disturb its neighbours.
    const std::string fx = std::string("<library_effects><effect id=\"fx\" name=\"Fx\"><profile_COMMON>") +
                           "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
                           "<newparam sid=\"smp\"><sampler2D><source>surf</source></sampler2D></newparam>"
                           "<technique sid=\"common\"><phong><ambient><color>0.1 0.1 0.1 1</color></ambient>"
                           "<diffuse>" + c.diffuse + "</diffuse><shininess><float>12.5</float></shininess>"
                           "<transparency><float>0.25</float></transparency></phong></technique>"
                           "</profile_COMMON></effect></library_effects>";
    ASSERT_TRUE(parse(l, doc(fx))) << c.diffuse;
    ASSERT_TRUE(l.effects.contains(KivString("fx"))) << c.diffuse;
    const DaeEffect& e = l.effects[KivString("fx")];
    EXPECT_EQ(e.diffuseColor.rgba(), c.colour) << c.diffuse;
    EXPECT_EQ(str(e.diffuseImage), c.image) << c.diffuse;
    // 0.1 times 255 is 25.5, rounded up to 26, hence 1A in each colour byte.
    EXPECT_EQ(e.ambientColor.rgba(), 0xFF1A1A1Au) << c.diffuse;
    EXPECT_FLOAT_EQ(e.shininess, 12.5f);
    // No transparent channel: its search meets transparency, whose first
    // child is no colour.
    EXPECT_EQ(e.transparentColor.rgba(), 0x00010101u);
    EXPECT_FLOAT_EQ(e.transparency, 0.25f);
    EXPECT_EQ(str(pureXmlId(e.name)), "Fx");
  }
}

TEST_F(DaeHandlersTest, DefaultEffectDuplicatesAndEffectsWithoutProfile) {
  DaeListener l;
  ASSERT_TRUE(parse(l, doc("<library_effects>"
                           "<effect id=\"a\"><profile_COMMON><technique><lambert><diffuse><color>0 1 0 1</color>"
                           "</diffuse></lambert></technique></profile_COMMON></effect>"
                           "<effect id=\"a\"><profile_COMMON><technique><lambert><diffuse><color>0 0 1 1</color>"
                           "</diffuse></lambert></technique></profile_COMMON></effect>"
                           "<effect id=\"cg\"><profile_CG/></effect>"
                           "</library_effects>"
                           "<library_geometries><geometry id=\"g\" name=\"first\"><mesh/></geometry>"
                           "<geometry id=\"g\" name=\"second\"><mesh/></geometry></library_geometries>")));
  // One entry for the two effects named a and one for the default effect, which the listener
  // supplies itself as the document has none. The effect with just a profile_CG adds nothing.
  EXPECT_EQ(l.effects.count(), 2);
  // Blue, from the second effect a; the green of the first is gone.
  EXPECT_EQ(l.effects[KivString("a")].diffuseColor.rgba(), 0xFF0000FFu);
  EXPECT_FALSE(l.effects.contains(KivString("cg")));
  const DaeEffect& d = l.effects[KivString(DaeListener::defaultEffectId_)];
  EXPECT_EQ(str(d.name), "default-effect");
  EXPECT_EQ(d.ambientColor.rgba(), 0xFF000000u);
  EXPECT_EQ(d.diffuseColor.rgba(), 0xFFA0A0A4u);
  EXPECT_EQ(str(l.geometries[KivString("g")].name), "second");
  // An empty mesh element is enough to mark the geometry as a mesh.
  EXPECT_EQ(l.geometries[KivString("g")].isMesh, 1);
  // An effect without attributes stops the parse.
  DaeListener bare;
  // The profile inside does not help: the missing attributes on effect alone make the parse fail.
  EXPECT_FALSE(parse(bare, doc("<library_effects><effect><profile_COMMON/></effect></library_effects>")));
  EXPECT_NE(said.find(" Info> Exiting the COLLADA parser midway."), std::string::npos) << said;
}

}  // namespace daehandlers_test
