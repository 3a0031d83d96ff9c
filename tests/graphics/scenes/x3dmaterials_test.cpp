// The 3DXML materials and images: colour elements, generated material
// ids, the image catalogue and inline pixel images, the material
// catalogue's rendering features, and the layers of material connections.
#include <string>
#include <vector>

#include "engine/objects/grob/grob.h"  // demandMtllib
#include "tests/graphics/scenes/x3dfixture.h"

namespace x3dmaterials_test {

using scenefixture::Member;
using scenefixture::str;

// Checks how the 3DXML import turns colours, image catalogues and material catalogues into the
// materials of a grob. Most tests build a small archive from strings, open it in an Import and
// call parseImages and then parseMaterials, which fill the grob's material library and the maps
// kept in expert. Others parse a lone element or walk a root document with a listener. The maps
// tie the steps together: catalogue ids lead to indices in the library, and connections lead from
// an occurrence to one of those indices.
XmlElement element(const std::string& tag) {
  XmlElement el;
  XmlReader::getAttrMap(KivString(tag.c_str()), &el.attributes, nullptr);
  return el;
}

// The packed value holds alpha, red, green and blue from the highest byte down. A missing channel
// counts as 0 but a missing alpha as 1, so no attributes give opaque black. Channels are scaled by
// 255 and rounded: 0.5 becomes 127.5 and then 0x80, 0.25 becomes 63.75 and then 0x40. In the last
// case each colour channel rounds to 1 with alpha 0, which is the pattern kept for "unset".
TEST(X3dMaterials, GetColor) {
  struct Case {
    const char* attributes;
    unsigned rgba;
  } cases[] = {
      {"red=\"1\" green=\"0\" blue=\"0\"", 0xFFFF0000u},
      {"", 0xFF000000u},  // opaque black
      {"red=\"0.5\" green=\"0.25\" blue=\"1\" alpha=\"0.5\"", 0x80804000u | 0xFFu},
      // The packed value of "unset" reads as 0.
      {"red=\"2\" green=\"-1\" blue=\"0.5\"", 0xFFFF0080u},  // held within 0 to 255
      {"red=\"0.003921568\" green=\"0.003921568\" blue=\"0.003921568\" alpha=\"0\"", 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(getColor(element(c.attributes)).rgba(), c.rgba) << c.attributes;
}

// The domain member of one material: a RenderingFeature with entries.
std::string domain(const std::string& entries) {
  // The empty feature in front has another alias, so the reader must choose by Alias and not by
  // position.
  return "<?xml version=\"1.0\"?>\n<Osm><Feature Alias=\"Other\"/><Feature Alias=\"RenderingFeature\">" + entries +
         "</Feature></Osm>\n";
}

std::string entry(const char* name, const char* value, const char* type = "double") {
  return std::string("<Attr Name=\"") + name + "\" Type=\"" + type + "\" Value=\"" + value + "\"/>";
}

// A catalogue of one reference per domain member: reference 10 + k, domain
// 20 + k on member dk.3DRep, instance 30 + k.
std::string catalogue(int count) {
  // Keep count at 10 or less: with k = 10 a reference would get id 20, which already belongs to
  // the first domain.
  std::string s = "<?xml version=\"1.0\"?>\n<Model_3dxml><CATMaterialRef>\n";
  for (int k = 0; k < count; k++) {
    const std::string n = std::to_string(k);
    s += "<CATMatReference id=\"" + std::to_string(10 + k) + "\" name=\"m" + n + "\"/>\n";
    s += "<MaterialDomain id=\"" + std::to_string(20 + k) + "\" format=\"TECHREP\" associatedFile=\"urn:3DXML:d" + n +
         ".3DRep\"/>\n";
    // The instance joins the two others: it names its reference by plain id but its domain by a
    // urn whose number after the # is the id.
    s += "<MaterialDomainInstance id=\"" + std::to_string(30 + k) + "\"><IsAggregatedBy>" + std::to_string(10 + k) +
         "</IsAggregatedBy><IsInstanceOf>urn:3DXML:CATMaterialRef.3dxml#" + std::to_string(20 + k) +
         "</IsInstanceOf></MaterialDomainInstance>\n";
  }
  return s + "</CATMaterialRef></Model_3dxml>\n";
}

class X3dMaterialsTest : public scenefixture::SceneTest {
protected:
  // Images and materials of an archive of the members.
  bool read(x3dfixture::Import& im, const std::vector<Member>& members) {
    const std::string path = zip("m.3dxml", members);
    // The comma makes the function return false after the failure is recorded with the path, so
    // the caller's check fails too.
    if (!im.expert.archive.open(KivString(path.c_str()))) return ADD_FAILURE() << path, false;
    // Images must come first, because a TextureImage entry looks its image up by id while the
    // materials are read. If the images fail, the materials are not read at all.
    return im.expert.parseImages() && im.expert.parseMaterials();
  }
  // Checks neither the library nor the index, so a test must first make sure that mtllib exists
  // and has more than k materials.
  const GrobMaterial& material(const x3dfixture::Import& im, int k) { return im.grob->mtllib->materials[k]; }
  // The committed PNG, as a member taken from its file.
  static std::string png() { return testsource::sourceDir() + "/tests/data/png/grey8.png"; }
};

TEST_F(X3dMaterialsTest, GeneratedIds) {
  x3dfixture::Import im;
  EXPECT_EQ(str(im.expert.nextMaterialGenId()), "-1");
  EXPECT_EQ(str(im.expert.nextMaterialGenId()), "-2");
  EXPECT_EQ(str(im.expert.nextMaterialGenId()), "-3");
}

// Entries act in the order they are written. A coefficient scales the colour known at that moment:
// 0.5 after white gives 0x80 in each channel, while before the colour it is lost when the colour
// is set. An exponent of 0.5 is taken as a fraction of 128 and gives 64, 20 stays as it is, and
// 300 is held at 128. A texture that is found sets diffuse to white until a later DiffuseColor
// replaces it; one that is missing leaves grey with a white specular. Unknown and -1 mark values
// no entry has set.
TEST_F(X3dMaterialsTest, RenderingFeatures) {
  struct Case {
    const char* what;
    std::string entries;
    unsigned ambient, diffuse, specular;
    float shininess;
  } cases[] = {
      {"colours", entry("AmbientColor", "[0,0,1]") + entry("DiffuseColor", "[1, 0, 0]") + entry("SpecularColor", "[1]"),
       0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u, -1},
      {"coefficient after the colour", entry("AmbientColor", "[1,1,1]") + entry("AmbientCoef", "0.5"), 0xFF808080u,
       KivColor::Unknown, KivColor::Unknown, -1},
      {"coefficient before the colour", entry("AmbientCoef", "0.5") + entry("AmbientColor", "[1,1,1]"), 0xFFFFFFFFu,
       KivColor::Unknown, KivColor::Unknown, -1},
      {"exponent 0.5", entry("SpecularExponent", "0.5"), KivColor::Unknown, KivColor::Unknown, KivColor::Unknown, 64},
      {"exponent 300", entry("SpecularExponent", "300"), KivColor::Unknown, KivColor::Unknown, KivColor::Unknown, 128},
      {"exponent 20", entry("SpecularExponent", "20"), KivColor::Unknown, KivColor::Unknown, KivColor::Unknown, 20},
      {"texture found", entry("TextureImage", "urn:3DXML:CATRepImage.3dxml#3", "external"), KivColor::Unknown,
       0xFFFFFFFFu, KivColor::Unknown, -1},
      {"texture found, a later diffuse colour",
       entry("TextureImage", "urn:3DXML:CATRepImage.3dxml#3", "external") + entry("DiffuseColor", "[0,1,0]"),
       KivColor::Unknown, 0xFF00FF00u, KivColor::Unknown, -1},
      {"texture missing", entry("TextureImage", "urn:3DXML:CATRepImage.3dxml#8", "external"), 0xFFC0C0C0u,
       0xFFC0C0C0u, 0xFFFFFFFFu, -1},
  };
  const std::string images = "<?xml version=\"1.0\"?>\n<CATRepImage>\n<CATRepresentationImage id=\"3\" format=\"PNG\" "
                             "associatedFile=\"urn:3DXML:img/grey8.png\"/>\n</CATRepImage>\n";
  for (const Case& c : cases) {
    // A new import for each case, so the one material expected is at index 0 and nothing is left
    // from the case before.
    x3dfixture::Import im;
    ASSERT_TRUE(read(im, {{"CATRepImage.3dxml", images}, {"img/grey8.png", png(), false, true}, {"CATMaterialRef.3dxml", catalogue(1)},
                          {"d0.3DRep", domain(c.entries)}}))
        << c.what;
    ASSERT_NE(im.grob->mtllib, nullptr) << c.what;
    ASSERT_EQ(im.grob->mtllib->materials.size(), 1) << c.what;
    const GrobMaterial& m = material(im, 0);
    EXPECT_EQ(str(m.name), "m0");
    EXPECT_EQ(m.ambient.rgba(), c.ambient) << c.what;
    EXPECT_EQ(m.diffuse.rgba(), c.diffuse) << c.what;
    EXPECT_EQ(m.specular.rgba(), c.specular) << c.what;
    EXPECT_FLOAT_EQ(m.shininess, c.shininess) << c.what;
    // The map leads from the id of the CATMatReference, 10, to the material's place in the
    // library, not to the id of its domain.
    EXPECT_EQ(*im.expert.materialIndexById.find(10), 0);
    // The catalogue image carries its member's base name.
    ASSERT_TRUE(im.expert.images.contains(3));
    // Both the folder and the extension are gone: the member img/grey8.png gives grey8.
    EXPECT_EQ(str((*im.expert.images.find(3)).stringFields[0]), "grey8");
  }
}

// Content without support is noted and replaced by a default, and the read still succeeds. Notes
// stand in reading order, the image first and then the two materials. The first material gives
// TextureFunction 3 twice, yet REPLACE is listed once, so repeated notes are dropped. The format
// is written BMP but reported in lower case.
TEST_F(X3dMaterialsTest, UnsupportedContentAndPlacement) {
  x3dfixture::Import im;
  const std::string images = "<CATRepImage><CATRepresentationImage id=\"3\" format=\"BMP\" associatedFile=\"a.bmp\"/>"
                             "</CATRepImage>";
  ASSERT_TRUE(read(im, {{"CATRepImage.3dxml", images},
                        {"CATMaterialRef.3dxml", catalogue(2)},
                        {"d0.3DRep", domain(entry("MappingType", "0") + entry("TextureFunction", "3") +
                                            entry("ScaleU", "2") + entry("TextureFunction", "3"))},
                        {"d1.3DRep", domain(entry("MappingType", "2") + entry("TextureFunction", "0"))}}));
  EXPECT_FALSE(im.expert.images.contains(3));
  EXPECT_EQ(x3dfixture::strs(im.expert.unsupportedFeatures),
            (std::vector<std::string>{"No support for images of format \"bmp\". Defaulting to gray color.",
                                      "No support for mapping type ENVIRONMENT_MAPPING. Defaulting to IMPLICIT_MAPPING.",
                                      "No support for texture function REPLACE. Defaulting to MODULATE.",
                                      "No support for mapping type MAPPING_OPERATOR. Defaulting to IMPLICIT_MAPPING.",
                                      "No support for texture function DECAL. Defaulting to MODULATE."}));
  ASSERT_TRUE(im.expert.renderingFeatures.contains(0));
  // These features are kept under the material's index, 0 and 1, not under the catalogue ids 10
  // and 11. The second material has no ScaleU and keeps the default of 1.
  EXPECT_DOUBLE_EQ((*im.expert.renderingFeatures.find(0)).scaleU, 2);
  EXPECT_DOUBLE_EQ((*im.expert.renderingFeatures.find(1)).scaleU, 1);
}

// A catalogue that is present must be complete: a missing id, format or Value, or a domain member
// that the catalogue names but the archive lacks, makes the whole read fail. That differs from an
// archive with no catalogue at all, which the end of the test accepts.
TEST_F(X3dMaterialsTest, RefusedCatalogues) {
  struct Case {
    const char* what;
    std::vector<Member> members;
  } cases[] = {
      {"catalogue child without id", {{"CATMaterialRef.3dxml", "<CATMaterialRef><CATMatReference name=\"x\"/></CATMaterialRef>"}}},
      {"domain member missing", {{"CATMaterialRef.3dxml", catalogue(1)}}},
      {"feature entry without Value", {{"CATMaterialRef.3dxml", catalogue(1)}, {"d0.3DRep", domain("<Attr Name=\"ScaleU\" Type=\"double\"/>")}}},
      {"image without format", {{"CATRepImage.3dxml", "<CATRepImage><CATRepresentationImage id=\"3\" associatedFile=\"a.png\"/></CATRepImage>"}}},
  };
  for (const Case& c : cases) {
    x3dfixture::Import im;
    EXPECT_FALSE(read(im, c.members)) << c.what;
  }
  // Without catalogues there is nothing to read, and that is no failure.
  x3dfixture::Import im;
  EXPECT_TRUE(read(im, {{"Manifest.xml", x3dfixture::manifest()}}));
}

// The listener is given no import, yet its results appear in im, so im must be constructed before
// the walk and stay alive through it.
TEST_F(X3dMaterialsTest, InlinePixelsAndConnections) {
  x3dfixture::Import im;
  // No catalogue is read in this test, so the ids that the connections refer to are entered by
  // hand: 10 leads to index 0 and 11 to index 1.
  im.expert.materialIndexById.insert(10, 0);
  im.expert.materialIndexById.insert(11, 1);
  RootFileListener l;
  // One relation names the material and the other the occurrence it dresses. They are told apart
  // by C_Role, as both carry their target in the same kind of Ids element.
  auto connection = [](int id, int layer, int material, int occurrence) {
    return "<CATMatConnection id=\"" + std::to_string(id) +
           "\"><PLMRelation><C_Role>CATMaterialToReferenceLink</C_Role><C_Semantics>Reference</C_Semantics><Ids><id>"
           "urn:3DXML:CATMaterialRef.3dxml#" +
           std::to_string(material) +
           "</id></Ids></PLMRelation><PLMRelation><C_Role>CATMaterialDressByLink</C_Role><C_Semantics>x</C_Semantics>"
           "<Ids><id>urn:3DXML:Product.3dxml#" +
           std::to_string(occurrence) + "</id></Ids></PLMRelation><V_Layer>" + std::to_string(layer) +
           "</V_Layer></CATMatConnection>\n";
  };
  // 2 x 1 pixels in bytes; a Pixel whose bytes do not fill its size stays empty.
  const std::string text = "<Model_3dxml><ImageSet><Image/><Pixel id=\"3\" width=\"2\" height=\"1\"><Pixels>"
                           "{[8] a b c d, e f g h}</Pixels></Pixel><Pixel id=\"4\" width=\"2\" height=\"2\"><Pixels>"
                           "a b c d</Pixels></Pixel></ImageSet>\n" +
                           connection(1, 2, 11, 7) + connection(2, 1, 10, 7) + connection(3, 1, 10, 8) +
                           connection(4, 1, 11, 8) + "</Model_3dxml>";
  // Occurrence 7 gets material 11 on layer 2 and then material 10 on layer 1; occurrence 8 gets 10
  // and then 11, both on layer 1. The empty Image element does not stop the walk.
  ASSERT_TRUE(x3dfixture::walk(l, text));
  // Inline images are stored under the negated id, so Pixel 3 is found at -3 and does not meet
  // catalogue image 3. Its eight values fill 2 x 1 pixels at four each.
  ASSERT_TRUE(im.expert.images.contains(-3));
  EXPECT_EQ((*im.expert.images.find(-3)).type, ImageTypePng);
  ASSERT_TRUE(im.expert.images.contains(-4));
  // Four values cannot fill 2 x 2 pixels, which need 16. The entry still exists, but its type
  // stays unknown and the walk goes on.
  EXPECT_EQ((*im.expert.images.find(-4)).type, ImageTypeUnknown);
  // The higher layer wins whatever the order; of equal layers the first.
  EXPECT_EQ(im.expert.findMtlForOccurrence(7), -1);  // no library yet: no material
  GrobMtlLib* library = demandMtllib(im.grob, false);
  ASSERT_NE(library, nullptr);
  // Two empty materials are enough, since the lookup needs indices 0 and 1 to exist in the library
  // and does not look at their content.
  library->append();
  library->append();
  // Layer 2 beats layer 1, so material 11 wins and gives index 1, though the lower layer was read
  // after it.
  EXPECT_EQ(im.expert.findMtlForOccurrence(7), 1);
  EXPECT_EQ(im.expert.findMtlForOccurrence(8), 0);
  EXPECT_EQ(im.expert.findMtlForOccurrence(9), -1);
  // A connection must have its id.
  RootFileListener refusing;
  // The walk itself returns false, so one connection without an id refuses the whole document.
  EXPECT_FALSE(x3dfixture::walk(refusing, "<CATMatConnection><V_Layer>1</V_Layer></CATMatConnection>"));
}

}  // namespace x3dmaterials_test
