// MTL material libraries: the read material command through the command
// loop, the reader's colour, shininess, dissolve and texture-map lines
// with their warnings, the name hash, and the writer's text and images.
#include <gtest/gtest.h>

#include <sys/stat.h>  // for mkdir

#include <cstdio>
#include <string>

#include "base/values/kivstringhash.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/cmfile.h"    // CMFI_AUTO_STARTUP
#include "engine/shell/interp/pagegate.h"
#include "graphics/grob/wavefront.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace wavefrontmtl_test {

using testscript::Script;

// Fixture for the MTL tests. The reader tests go through readText, which leaves its result in
// library and its messages in reported and printed, while the command tests use run and look the
// grob up by name.
class WavefrontMtlTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // Information lines are off and warnings on, so a message found in reported is normally a
    // warning or an error. A test that checks information lines turns l_info on itself.
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  // Reads text as the library of a fresh one; the messages go to reported.
  bool readText(const std::string& text) {
    // The fixed name lets tests predict warnings that quote the path. Each call overwrites the
    // text of the one before.
    std::string path = home + "/t.mtl";
    testshell::writeFile(path, text);
    // Without a fresh library the materials of earlier calls could pile up, and the loop in
    // SettingLines expects exactly one per read.
    library = GrobMtlLib();
    testing::internal::CaptureStderr();
    bool ok = readWavefrontMTL(library, path.c_str());
    // Messages can arrive on the process's stderr or on the interpreter's err stream, so both are
    // joined, stderr first. The capture has to be ended before the next one starts, since
    // googletest allows one at a time.
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return ok;
  }
  // Needs at least one material, so call it only after a read whose text has a newmtl line.
  const GrobMaterial& first() const { return library.materials[0]; }

  GrobMtlLib library;
};

TEST_F(WavefrontMtlTest, ReadMaterialCommand) {
  const std::string corpus = "/usr/share/assimp/models/OBJ/cube_usemtl.mtl";
  ASSERT_FALSE(testshell::readFile(corpus).empty()) << corpus << " is missing: install the package assimp-testmodels";
  setLogical("l_info", 1);
  const std::string read = "read material \"" + corpus + "\"\n";
  run(read.c_str());
  EXPECT_NE(reported.find(" Info> 2 materials loaded from file " + corpus), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> grob with materials 'cube_usemtl' created\n"), std::string::npos) << printed;
  S_VAGROB* g = grobNamed("cube_usemtl");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(nofMaterials(g), 2);
  // The command makes a grob that carries materials and no geometry.
  EXPECT_EQ(g->npoints, 0);
  setLogical("l_info", 0);
  // Without name= the grob was called after the file's base name, cube_usemtl. Here the option
  // replaces it.
  run(("read material \"" + corpus + "\" name=\"g_named\"\n").c_str());
  ASSERT_NE(grobNamed("g_named"), nullptr) << reported;
  EXPECT_EQ(nofMaterials(grobNamed("g_named")), 2);
  // Kd comes before any newmtl, so there is no material to set it on. Unlike a bad value, this
  // fails the whole read and no grob is left behind.
  testshell::writeFile(home + "/bad.mtl", "Kd 1 0 0\n");
  const std::string bad = "read material \"" + home + "/bad.mtl\" name=\"g_bad\"\n";
  const Script scripts[] = {
      {"read material\n", "", "file not specified. Syntax: \n read material <s_filename> [name=<s_grobName>]\n"},
      {bad.c_str(), "", " setting properties of an undeclared material. 'newmtl' expected."},
  };
  CHECK_SCRIPTS(scripts);
  // These checks read what the last script reported, so the bad.mtl case has to stay last in the
  // table.
  EXPECT_NE(reported.find(" in line 1 while reading file " + home + "/bad.mtl"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" error reading materials from '" + home + "/bad.mtl'"), std::string::npos) << reported;
  EXPECT_EQ(grobNamed("g_bad"), nullptr);
}

// One material's line and what it leaves.
struct LineCase {
  const char* line;
  unsigned diffuse;  // Unknown: unset
  // -1 stands for unset in both.
  float shininess, dissolve;
  const char* warning;  // null: none
};

TEST_F(WavefrontMtlTest, SettingLines) {
  const unsigned unset = KivColor::Unknown;
  // A single number is a grey: 0.5 * 255 = 127.5 gives 0x80 in each channel, with alpha FF. Two
  // numbers are neither a grey nor a colour. Ns is scaled from 0..1000 to 0..128, so 500 gives 64.
  // Values out of range are dropped rather than clamped: Ns 1200 leaves -1. Tr is stored as it
  // stands, like d, and the -halo option is skipped.
  const LineCase cases[] = {
      {"Kd 0.5", 0xFF808080u, -1, -1, nullptr},
      {"Kd 1 0 0", 0xFFFF0000u, -1, -1, nullptr},
      {"Kd 1.2 0 0", unset, -1, -1, " Warning> wrong diffuse color format for material 'm' in line 2. Will be overwritten.\n"},
      {"Kd 1 0", unset, -1, -1, " Warning> wrong diffuse color format for material 'm' in line 2."},
      {"Kd spectral ident.rfl", unset, -1, -1, " Warning> file '"},
      {"Kd -1 0 0", unset, -1, -1, " Warning> file '"},
      {"Ns 1000", unset, 128, -1, nullptr},
      {"Ns 500", unset, 64, -1, nullptr},
      {"Ns 1200", unset, -1, -1, " Warning> shininess (Ns) out of range for material 'm' in line 2.\n"},
      {"Ns", unset, -1, -1, " Warning> unspecified shininess (Ns) for material 'm' in line 2.\n"},
      {"Tr 0.25", unset, -1, 0.25f, nullptr},
      {"d -halo 0.5", unset, -1, 0.5f, nullptr},
      {"d 1.5", unset, -1, -1, " Warning> transparency (dissolve) factor out of 0..1 range for material 'm' in line 2.\n"},
      {"illum 2", unset, -1, -1, nullptr},
      {"map_Bump x.png", unset, -1, -1, nullptr},
  };
  for (const LineCase& c : cases) {
    // The read succeeds for every line in the table: a bad value costs a warning and that one
    // setting, not the file.
    ASSERT_TRUE(readText(std::string("newmtl m\n") + c.line + "\n")) << c.line << reported;
    ASSERT_EQ(library.materials.size(), 1) << c.line;
    EXPECT_EQ(first().diffuse.rgba(), c.diffuse) << c.line;
    EXPECT_EQ(first().shininess, c.shininess) << c.line;
    EXPECT_EQ(first().dissolve, c.dissolve) << c.line;
    // Lines without an expected warning must raise none at all, which covers illum and map_Bump
    // being passed over silently.
    if (c.warning)
      EXPECT_NE(reported.find(c.warning), std::string::npos) << c.line << ": " << reported;
    else
      EXPECT_EQ(reported.find("Warning>"), std::string::npos) << c.line << ": " << reported;
  }
}

TEST_F(WavefrontMtlTest, DuplicateAndUnsupportedColours) {
  ASSERT_TRUE(readText("# a comment\nnewmtl m\nKa spectral ident.rfl\nKs 1 1 1\nKs 0 0 0\n"));
  EXPECT_NE(reported.find(" Warning> duplicate specular color for material 'm' in line 5. Will be overwritten.\n"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find(" Warning> file '" + home + "/t.mtl' contains unsupported material color formats.\n"),
            std::string::npos)
      << reported;
  EXPECT_TRUE(first().ambient.isUnknown());
  EXPECT_EQ(first().specular.rgba(), 0xFF000000u);
}

TEST_F(WavefrontMtlTest, TextureMaps) {
  const std::string png = testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png");
  ASSERT_FALSE(png.empty());
  testshell::writeFile(home + "/wood grain.png", png);
  // Options before the name are skipped with their numbers, and the rest of the line is the name,
  // spaces included. In b the option follows the name, so no name is recognised and the warning
  // quotes an empty one.
  ASSERT_TRUE(readText("newmtl a\nmap_Kd -s 1 1 1 -o 0 0 0 wood grain.png\nnewmtl b\nmap_Kd tex.png -clamp on\n"
                       "newmtl c\nmap_Kd missing.png\n"));
  ASSERT_EQ(library.materials.size(), 3);
  EXPECT_EQ(library.materials[0].texture.type, ImageTypePng);
  EXPECT_EQ(library.materials[1].texture.type, ImageTypeUnknown);
  EXPECT_NE(reported.find(" Warning> unable to read diffuse texture map (map_Kd) file '' requested for material 'b' "
                          "in line 4.\n"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find("file 'missing.png' requested for material 'c' in line 6.\n"), std::string::npos);
}

TEST_F(WavefrontMtlTest, FetchedFileNamesStayBeside) {
  const std::string png = testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png");
  ASSERT_FALSE(png.empty());
  // This image exists and is a valid PNG, so a's texture stays unknown because of its name and not
  // because the file is missing.
  testshell::writeFile(home + "/up.png", png);
  ASSERT_EQ(mkdir((home + "/sub").c_str(), 0755), 0);
  testshell::writeFile(home + "/sub/beside.png", png);
  testshell::writeFile(home + "/sub/t.mtl", "newmtl a\nmap_Kd ../up.png\nnewmtl b\nmap_Kd beside.png\n");
  library = GrobMtlLib();
  testing::internal::CaptureStderr();
  // The last argument marks the library as fetched, which readText does not pass, hence the
  // capture by hand. Refusing the image still leaves the read successful.
  ASSERT_TRUE(readWavefrontMTL(library, (home + "/sub/t.mtl").c_str(), true));
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find("file '../up.png' requested for material 'a' in line 2."), std::string::npos) << reported;
  EXPECT_EQ(library.materials[0].texture.type, ImageTypeUnknown);
  EXPECT_EQ(library.materials[1].texture.type, ImageTypePng);
}

// A page reads texture maps only among its own files.
TEST_F(WavefrontMtlTest, PageReadsOnlyItsOwnImages) {
  const std::string png = testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png");
  ASSERT_FALSE(png.empty());
  // The directory has to be made before its path is asked for. Names are appended to that path
  // directly below.
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  // Both images hold the same bytes, so only their place can explain the different results.
  testshell::writeFile(home + "/outside.png", png);
  testshell::writeFile(priv + "inside.png", png);
  testshell::writeFile(priv + "t.mtl", "newmtl a\nmap_Kd " + home + "/outside.png\nnewmtl b\nmap_Kd inside.png\n");
  const std::string read = "read material \"" + priv + "t.mtl\" name=\"g_page\"\n";
  // CMFI_AUTO_STARTUP runs the line as page input. The refused image costs material a its texture,
  // but the grob is still created.
  run(read.c_str(), CMFI_AUTO_STARTUP);
  S_VAGROB* g = grobNamed("g_page");
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_EQ(nofMaterials(g), 2);
  EXPECT_EQ(g->mtllib->materials[0].texture.type, ImageTypeUnknown);
  EXPECT_NE(reported.find("unable to read diffuse texture map (map_Kd) file '" + home + "/outside.png'"), std::string::npos)
      << reported;
  EXPECT_EQ(g->mtllib->materials[1].texture.type, ImageTypePng);
  pageRemovePrivateDir();
}

TEST_F(WavefrontMtlTest, NameHashTakesTheFirst) {
  // m is at index 0 and again at index 2; the hash must answer 0.
  ASSERT_TRUE(readText("newmtl m\nnewmtl x\nnewmtl m\n"));
  KivStringHash<int> hash = buildNameHash(library);
  int index = -1;
  EXPECT_TRUE(hash.find(KivString("m"), &index));
  EXPECT_EQ(index, 0);
  // An empty library still takes names added later.
  GrobMtlLib empty;
  KivStringHash<int> none = buildNameHash(empty);
  EXPECT_TRUE(none.add(KivString("later"), 0));
}

TEST_F(WavefrontMtlTest, WriterText) {
  // Ns 1000 is stored as 128 and written as 128.000000, so the writer gives the scaled value, not
  // the one read. Settings left unset get no line, which is why plain is only its newmtl.
  ASSERT_TRUE(readText("newmtl m\nKd 1 0 0\nNs 1000\nd 0.5\nnewmtl plain\n"));
  S_VAGROB* g = grobVariable("g_lib");
  demandMtllib(g, false)->materials = library.materials;
  std::string path = home + "/w.mtl";
  FILE* f = std::fopen(path.c_str(), "w");
  // A null images directory writes the text alone.
  ASSERT_TRUE(wrWavefrontMTL(g, f, nullptr));
  // Closing flushes the buffered text, so it must come before the file is read back.
  std::fclose(f);
  const std::string text = testshell::readFile(path);
  EXPECT_EQ(text.find("# Wavefront MTL file\n# Created by Orvanta "), 0u) << text;
  EXPECT_NE(text.find("# 2 materials\n\nnewmtl m\nKd 1.000000 0.000000 0.000000\nNs 128.000000\nd 0.500000\n\n"
                      "newmtl plain\n"),
            std::string::npos)
      << text;
  // Images go into the images directory under their own names; a name
  // that would leave it is not written, and its map_Kd line stays.
  const std::string png = testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png");
  ASSERT_FALSE(png.empty());
  testshell::writeFile(home + "/wood.png", png);
  testshell::writeFile(home + "/evil.png", png);
  ASSERT_TRUE(readText("newmtl a\nmap_Kd wood.png\nnewmtl b\nmap_Kd evil.png\n"));
  // The name is changed after reading, so the image data of evil.png is loaded and only the name
  // stands in the way of writing it.
  library.materials.r(1).texture.stringFields.setAt(KivImage::NameSlot, KivString("../evil2.png"));
  demandMtllib(g, false)->materials = library.materials;
  ASSERT_EQ(mkdir((home + "/m_images").c_str(), 0755), 0);
  f = std::fopen(path.c_str(), "w");
  testing::internal::CaptureStderr();
  // An image that cannot be written gives a warning, and the writer still returns true.
  ASSERT_TRUE(wrWavefrontMTL(g, f, (home + "/m_images").c_str()));
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  std::fclose(f);
  EXPECT_EQ(testshell::readFile(home + "/m_images/wood.png"), png);
  EXPECT_NE(reported.find(" Warning> unable to write image '" + home + "/m_images/../evil2.png'.\n"), std::string::npos)
      << reported;
  // From m_images the name would lead one level up, to evil2.png in home, so that is where a stray
  // file would show.
  EXPECT_TRUE(testshell::readFile(home + "/evil2.png").empty());
  // The line names the image by the directory's last part, m_images, and not by its full path.
  EXPECT_NE(testshell::readFile(path).find("map_Kd m_images/wood.png\n"), std::string::npos);
  S_VAGROB* bare = grobVariable("g_bare");
  // A grob that was never given a material library makes the writer return false.
  EXPECT_FALSE(wrWavefrontMTL(bare, stdout, nullptr));
}

}  // namespace wavefrontmtl_test
