// The set texture command through the command loop, graphics off: its five
// messages, an image array matched against the textured materials, the
// file of the texture directory found by extension order and content, a
// library shared with another object copied before it changes, the
// recompile mark, and what a page may name and read.
#include "graphics/display/texturecmd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>  // for mkdir

#include <cstdio>   // for remove
#include <cstring>  // for strcpy
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/io/kivimage.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/nametable.h"  // fnimna
#include "engine/shell/interp/pagegate.h"
#include "graphics/grob/grobgl.h"      // installGrobTextures
#include "tables/shell/imagealbum.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace texturecmd_test {

using testscript::Script;

const std::string kSyntax = "\n set texture <grob> <imageArr>|<s_textureName>\n";
const std::string kWrongNumber = " wrong number of arguments. " + kSyntax;
const std::string kNeither = " neither an image array nor a texture name specified. " + kSyntax;

// GL texture names released, with counts.
std::map<int, int> released;
void countRelease(int id) { released[id]++; }

// An image whose width tells it apart.
KivImage tagged(int width) {
  KivImage i;
  i.setImage(ImageTypePng, width, 1, KivString("bytes"));
  return i;
}

int widthOf(const KivImage& i) { return i.intFields.size() > 0 ? i.intFields[KivImage::WidthSlot] : -1; }
std::string nameOf(const KivImage& i) {
  return i.stringFields.size() > KivImage::NameSlot ? i.stringFields[KivImage::NameSlot].c_str() : "";
}

class TextureCmdTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("display off local\n");  // no window: nothing is compiled or drawn
    setLogical("l_info", 0);      // no progress line
    setString("s_vekhome", home.c_str());
    textures = home + "/textures/";
    ASSERT_EQ(mkdir(textures.c_str(), 0755), 0);
    released.clear();
    setGrobTextureRelease(countRelease);
    exprvalues::newVariable<S_VAGROB>("g_sq", WD_GROB);
    // Three textured materials around one without a texture.
    exprvalues::newVariable<S_VAGROB>("g_box", WD_GROB);
    GrobMtlLib* lib = demandMtllib(grobNamed("g_box"), false);
    for (int i = 0; i < 4; i++) lib->append();
    // Names are given after the vector has its size: a material copied
    // while the vector grows keeps no texture name.
    for (int i = 0; i < 4; i++) {
      GrobMaterial& m = lib->materials.r(i);
      if (i != 1) m.texture = tagged(10 + i);
      m.textureId = 100 + i;
      m.textureMode = 1;
    }
  }
  void TearDown() override {
    installGrobTextures();
    pageRemovePrivateDir();
    ScriptTest::TearDown();
  }
  void put(const std::string& name, const std::string& fixture) {
    const char* src = std::getenv("VKB_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::string bytes = testshell::readFile(std::string(src) + "/tests/data/png/" + fixture);
    ASSERT_FALSE(bytes.empty()) << fixture;
    testshell::writeFile(textures + name, bytes);
  }
  static const GrobMaterial& material(const char* grob, int i) { return grobNamed(grob)->mtllib->materials[i]; }
  static unsigned mark() { return grobNamed("g_box")->display[0] & GROB_RECOMPILE; }

  std::string textures;
};

TEST_F(TextureCmdTest, Messages) {
  put("wood.png", "value_logo.png");
  S_VAPTAY* pics = image_get_album("pics");
  KivImage one = tagged(1);
  ASSERT_EQ(image_copy_to_album(pics, &one), 1);
  const Script scripts[] = {
      {"set texture\n", "", kWrongNumber.c_str()},
      {"set texture \"wood\"\n", "", " wrong number of arguments. "},
      {"set texture g_sq \"wood\"\n", "", " grob has no materials"},
      {"set texture g_sq pics\n", "", " grob has no materials"},
      {"set texture g_box\n", "", kNeither.c_str()},
      {"set texture g_box \"\"\n", "", " neither an image array nor a texture name specified. "},
      {"set texture g_box \"oak\"\n", "", "unable to find the texture named \"oak\""},
      {"set texture g_box pics\n", "", " wrong image array"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(mark(), 0u);  // nothing was marked
}

// Images go, in order, to the materials that carry a texture; too few
// leave the later ones and fail, the right number replaces all three.
TEST_F(TextureCmdTest, ImageArrayMatchesTheTexturedMaterials) {
  const struct {
    int images;
    bool ok;
    int widths[4];  // after the command
  } cases[] = {
      {2, false, {1, -1, 2, 13}},
      {3, true, {1, -1, 2, 3}},
      {4, false, {1, -1, 2, 3}},  // one left over
  };
  for (const auto& c : cases) {
    std::string name = "pics" + std::to_string(c.images);
    S_VAPTAY* pics = image_get_album(name.c_str());
    for (int k = 1; k <= c.images; k++) {
      KivImage i = tagged(k);
      ASSERT_EQ(image_copy_to_album(pics, &i), 1);
    }
    run(("set texture g_box " + name + "\n").c_str());
    if (c.ok)
      EXPECT_EQ(reported, "") << c.images;
    else
      EXPECT_NE(reported.find(" wrong image array"), std::string::npos) << c.images << reported;
    for (int m = 0; m < 4; m++) EXPECT_EQ(widthOf(material("g_box", m).texture), c.widths[m]) << c.images << " " << m;
    EXPECT_EQ(mark(), 0u) << "the array form marks nothing";
  }
  EXPECT_EQ(material("g_box", 1).textureId, 101);  // untextured: its name stays
  EXPECT_EQ(released[100], 1);
  EXPECT_EQ(released[101], 0);
  // The array wins over a name given with it (a texture that does not
  // exist).
  run("set texture g_box \"oak\" pics2\n");
  EXPECT_EQ(reported.find("oak"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" wrong image array"), std::string::npos) << reported;
}

// jpg before jpeg before png; the type comes from the bytes, and a file
// that holds no image counts as missing.
TEST_F(TextureCmdTest, FileFoundByExtensionOrderAndContent) {
  const struct {
    std::vector<std::pair<const char*, const char*>> files;  // name in the directory, fixture
    const char* taken;
    KivImageType type;
  } cases[] = {
      {{{"wood.png", "value_logo.png"}}, "wood.png", ImageTypePng},
      {{{"wood.png", "value_logo.png"}, {"wood.jpeg", "value_photo.jpg"}}, "wood.jpeg", ImageTypeJpeg},
      {{{"wood.png", "value_logo.png"}, {"wood.jpg", "value_photo.jpg"}}, "wood.jpg", ImageTypeJpeg},
      {{{"wood.jpg", "value_logo.png"}}, "wood.jpg", ImageTypePng},      // PNG bytes under jpg
      {{{"wood.jpg", "README"}, {"wood.png", "value_logo.png"}}, "wood.png", ImageTypePng},  // no image
  };
  for (const auto& c : cases) {
    for (const char* ext : {"jpg", "jpeg", "png"}) std::remove((textures + "wood." + ext).c_str());
    for (const auto& f : c.files) put(f.first, f.second);
    grobNamed("g_box")->display[0] = 0;
    run("set texture g_box \"wood\"\n");
    EXPECT_EQ(reported, "") << c.taken;
    for (int m = 0; m < 4; m++) {
      EXPECT_EQ(nameOf(material("g_box", m).texture), c.taken) << m;
      EXPECT_EQ(material("g_box", m).texture.type, c.type) << c.taken;
      EXPECT_EQ(material("g_box", m).textureId, -1) << m;
      EXPECT_EQ(material("g_box", m).textureMode, 0) << m;
    }
    EXPECT_TRUE(mark()) << c.taken;
  }
  // Every material, the untextured one too, had its GL texture released.
  for (int id = 100; id < 104; id++) EXPECT_EQ(released[id], 1) << id;
}

// An object whose library it shares with a copy gets a private library:
// the copy keeps its materials and texture names.
TEST_F(TextureCmdTest, SharedLibraryIsCopiedFirst) {
  put("wood.png", "value_logo.png");
  exprvalues::newVariable<S_VAGROB>("g_copy", WD_GROB);
  S_VAGROB* box = grobNamed("g_box");
  S_VAGROB* copy = grobNamed("g_copy");
  ASSERT_TRUE(grob_copy(copy, box, false));
  std::strcpy(copy->name, "g_copy");  // the copy comes without a name
  ASSERT_EQ(box->mtllib->materials.refCount(), 2);
  setLogical("l_info", 1);
  run("set texture g_box \"wood\"\n");
  // The progress line, one mark per material.
  EXPECT_EQ(reported.rfind(" Info> Applying texture \"wood\" to grob \"g_box\" ", 0), 0u) << reported;
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  EXPECT_EQ(box->mtllib->materials.refCount(), 1);
  EXPECT_EQ(copy->mtllib->materials.refCount(), 1);
  for (int m = 0; m < 4; m++) {
    EXPECT_EQ(nameOf(material("g_box", m).texture), "wood.png") << m;
    EXPECT_EQ(widthOf(material("g_copy", m).texture), m == 1 ? -1 : 10 + m) << m;
  }
}

// Page input names only a plain file name and reads only where the gate
// lets it: outside the private directory the texture is refused, inside
// it is taken.
TEST_F(TextureCmdTest, PageNamesAndReads) {
  put("wood.png", "value_logo.png");
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const Script refused[] = {
      {"set texture g_box \"../wood\"\n", "", "[3254] ../wood: a script from a web page cannot use this name for a file"},
      {"set texture g_box \"sub/wood\"\n", "", "[3254] sub/wood: a script from a web page cannot use this name"},
      {"set texture g_box \"\"\n", "", "[3254] : a script from a web page cannot use this name for a file"},
      {"set texture g_box \"wood\"\n", "", "[3251]"},
  };
  CHECK_SCRIPTS(refused, CMFI_AUTO_STARTUP);
  EXPECT_EQ(widthOf(material("g_box", 0).texture), 10);
  EXPECT_EQ(mark(), 0u);
  // The local user may name a file below the directory.
  ASSERT_EQ(mkdir((textures + "sub").c_str(), 0755), 0);
  put("sub/wood.png", "value_logo.png");
  run("set texture g_box \"sub/wood\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(nameOf(material("g_box", 0).texture), "wood.png");
  // A texture directory inside the private directory is readable.
  const std::string priv = pagePrivateDir();
  setString("s_vekhome", priv.c_str());
  textures = priv + "textures/";
  ASSERT_EQ(mkdir(textures.c_str(), 0755), 0);
  put("pine.jpg", "value_photo.jpg");
  run("set texture g_box \"pine\"\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(nameOf(material("g_box", 2).texture), "pine.jpg");
}

}  // namespace texturecmd_test
