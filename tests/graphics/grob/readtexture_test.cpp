// The read texture command through the command loop: the names it makes
// and refuses, the content check and the extension taken from the content,
// the bytes installed unchanged, one image per name (the other format
// removed, the same one overwritten), its messages, and the refusal of page
// input before the source is looked at.
#include "graphics/grob/readtexture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>  // for mkdir

#include <cstdlib>  // for getenv
#include <string>

#include "engine/shell/interp/cmfile.h"      // CMFI_AUTO_STARTUP
#include "tests/engine/testscript.h"

namespace readtexture_test {

const std::string kSyntax = "Syntax: \n read texture <s_filename> [name=<s_textureName>]\n";
const char kUnsupported[] = "unsupported file extension. Use JPG/JPEG or PNG.";
const char kBadName[] = "must be 1 to 64 of a-z, 0-9, '_' and '-'";

class ReadTextureTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    setString("s_vekhome", home.c_str());
    textures = home + "/textures/";
    src = home + "/src/";
    ASSERT_EQ(mkdir(textures.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
    png = fixture("value_logo.png");
    jpeg = fixture("value_photo.jpg");
  }
  void TearDown() override {
    ScriptTest::TearDown();
  }
  static std::string fixture(const char* name) {
    const char* dir = std::getenv("VKB_SOURCE_DIR");
    EXPECT_NE(dir, nullptr);
    std::string bytes = testshell::readFile(std::string(dir ? dir : "") + "/tests/data/png/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
  }
  // A source file in src/ with these bytes; its path.
  std::string source(const std::string& name, const std::string& bytes) {
    testshell::writeFile(src + name, bytes);
    return src + name;
  }
  std::string installed(const std::string& name) { return testshell::readFile(textures + name); }
  bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  std::string readTexture(const std::string& file, const std::string& options = "") {
    return "read texture \"" + file + "\"" + options + "\n";
  }
  // The information line of an installation.
  static std::string info(const std::string& name) {
    return " Info> a texture with name \"" + name + "\" has successfully been installed.\n";
  }

  std::string textures, src, png, jpeg;
};

// The name given or made from the file, lowered with a warning; reserved
// names and anything but 1 to 64 of [a-z0-9_-] are refused and write
// nothing.
TEST_F(ReadTextureTest, Names) {
  const std::string file = source("Brick.PNG", png);
  const struct {
    std::string options;
    std::string installedAs;  // empty: refused
    std::string reported;     // a part of it; empty: nothing reported
  } cases[] = {
      {" name=\"Red\"", "red.png", " Warning> making texture name lowercase: Red --> red\n"},
      {"", "brick.png", ""},  // the file's base name, lowered without a warning
      {" name=\"\"", "brick.png", ""},
      {" name=\"sky_2-b\"", "sky_2-b.png", ""},
      {" name=\"" + std::string(64, 'a') + "\"", std::string(64, 'a') + ".png", ""},
      {" name=\"Wood\"", "",
       "\"wood\" is a predefined VEK standard texture name (wood|glass|metal). Please choose another name."},
      {" name=\"glass\"", "", "\"glass\" is a predefined VEK standard texture name"},
      {" name=\"metal\"", "", "\"metal\" is a predefined VEK standard texture name"},
      {" name=\"../x\"", "", kBadName},
      {" name=\"a/b\"", "", kBadName},
      {" name=\"" + std::string(65, 'a') + "\"", "", kBadName},
      {" name=\"" + std::string(65, 'A') + "\"", "", kBadName},
      {" name=\"my photo\"", "", kBadName},
      {" name=\"a.b\"", "", kBadName},
      {" name=\".\"", "", kBadName},
  };
  for (const auto& c : cases) {
    run(readTexture(file, c.options).c_str());
    if (c.installedAs.empty()) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.options << " reported: " << reported;
      EXPECT_NE(reported.find(" Error> "), std::string::npos) << c.options;
      EXPECT_EQ(printed, "") << c.options;
      continue;
    }
    if (c.reported.empty())
      EXPECT_EQ(reported, "") << c.options;
    else
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.options << " reported: " << reported;
    const std::string name = c.installedAs.substr(0, c.installedAs.size() - 4);
    EXPECT_EQ(printed, info(name)) << c.options;
    EXPECT_EQ(installed(c.installedAs), png) << c.options;
  }
  // Nothing escaped the directory and no refused name was written.
  EXPECT_FALSE(exists(home + "/x.png"));
  EXPECT_FALSE(exists(textures + "a"));
  for (const char* name : {"wood.png", "glass.png", "metal.png", "a.b.png", "my photo.png"})
    EXPECT_FALSE(exists(textures + name)) << name;
  // A file whose own base name does not pass is refused the same way.
  run(readTexture(source("my photo.png", png)).c_str());
  EXPECT_NE(reported.find(kBadName), std::string::npos) << reported;
}

// The kind comes from the bytes, never from the file name, and so does the
// installed extension; the bytes are installed unchanged.
TEST_F(ReadTextureTest, ContentDecides) {
  const std::string gif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(20, '\0');
  const std::string tiff = std::string("II*\0\x08\0\0\0", 8) + std::string(20, '\0');
  const struct {
    const char* file;
    std::string bytes;
    const char* installedAs;  // null: refused as unsupported
  } cases[] = {
      {"pic.dat", png, "pic.png"},
      {"photo.jpeg", jpeg, "photo.jpg"},
      {"shot.JPG", jpeg, "shot.jpg"},
      {"logo.jpg", png, "logo.png"},   // PNG bytes under a JPEG name
      {"snap.png", jpeg, "snap.jpg"},  // and the other way round
      {"notes.txt", "just some text\n", nullptr},
      {"notes.png", "just some text\n", nullptr},
      {"anim.gif", gif, nullptr},
      {"anim.png", gif, nullptr},
      {"scan.tif", tiff, nullptr},
      {"cut.png", png.substr(0, 12), nullptr},  // the signature without a header
      {"empty.png", "", nullptr},
  };
  for (const auto& c : cases) {
    run(readTexture(source(c.file, c.bytes)).c_str());
    const std::string base = std::string(c.file).substr(0, std::string(c.file).find('.'));
    if (c.installedAs) {
      EXPECT_EQ(reported, "") << c.file;
      EXPECT_EQ(printed, info(base)) << c.file;
      EXPECT_EQ(installed(c.installedAs), c.bytes) << c.file;
    } else {
      EXPECT_NE(reported.find(kUnsupported), std::string::npos) << c.file << " reported: " << reported;
      EXPECT_EQ(printed, "") << c.file;
      for (const char* ext : {".png", ".jpg", ".dat", ".txt", ".gif", ".tif"})
        EXPECT_FALSE(exists(textures + base + ext)) << c.file << ext;
    }
  }
  EXPECT_FALSE(exists(textures + "pic.dat"));
  EXPECT_FALSE(exists(textures + "photo.jpeg"));
}

// A name has one image: installing one format removes the other, the same
// format is overwritten, other names are left alone.
TEST_F(ReadTextureTest, OneImagePerName) {
  const std::string png2 = fixture("value_ramp.png");
  const std::string pngFile = source("a.png", png), png2File = source("b.png", png2);
  const std::string jpegFile = source("c.jpeg", jpeg);
  testshell::writeFile(textures + "other.jpg", jpeg);
  testshell::writeFile(textures + "other.png", png);
  const struct {
    std::string file;
    const char* present;
    const char* absent;
    const std::string* bytes;
  } steps[] = {
      {pngFile, "sky.png", "sky.jpg", &png},
      {png2File, "sky.png", "sky.jpg", &png2},  // overwritten
      {jpegFile, "sky.jpg", "sky.png", &jpeg},  // the PNG removed
      {pngFile, "sky.png", "sky.jpg", &png},    // the JPEG removed
  };
  for (const auto& s : steps) {
    run(readTexture(s.file, " name=\"sky\"").c_str());
    EXPECT_EQ(reported, "") << s.present;
    EXPECT_EQ(printed, info("sky")) << s.present;
    EXPECT_EQ(installed(s.present), *s.bytes) << s.present;
    EXPECT_FALSE(exists(textures + s.absent)) << s.present;
  }
  EXPECT_EQ(installed("other.jpg"), jpeg);
  EXPECT_EQ(installed("other.png"), png);
}

// Errors before the name and the quiet settings.
TEST_F(ReadTextureTest, Messages) {
  const std::string red = source("red.png", png);
  const std::string notSpecified = " Error> file not specified. " + kSyntax;
  const testscript::Script scripts[] = {
      {"read texture\n", "", notSpecified.c_str()},
      {"read texture \"\"\n", "", "file not specified. "},
      {"read texture \"nosuch.png\"\n", "", "file specified not found."},
  };
  CHECK_SCRIPTS(scripts);
  setLogical("l_info", 0);
  setLogical("l_warn", 0);
  run(readTexture(red, " name=\"Red\"").c_str());
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(installed("red.png"), png);
  // A program home without its textures directory gets one.
  ASSERT_EQ(mkdir((home + "/fresh").c_str(), 0755), 0);
  setString("s_vekhome", (home + "/fresh").c_str());
  run(readTexture(red, " name=\"Red\"").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(exists(home + "/fresh/textures/red.png"));
  // A program home that is not there is not made: the creation error.
  setString("s_vekhome", (home + "/nohome").c_str());
  run(readTexture(red).c_str());
  EXPECT_NE(reported.find("failed to create a new VEK texture file. Possible reason: insufficient priveleges for "
                          "VEKHOME directory/sub-directories."),
            std::string::npos)
      << reported;
  EXPECT_FALSE(exists(home + "/nohome"));
}

// The C++ entry with its arguments, past the command's words.
TEST_F(ReadTextureTest, Arguments) {
  const std::string red = source("red.png", png);
  testing::internal::CaptureStderr();
  EXPECT_EQ(rdTexture(red.c_str(), "Crimson"), 1);
  EXPECT_EQ(rdTexture(red.c_str(), "wood"), 0);
  testing::internal::GetCapturedStderr();
  testshell::drain(out);
  testshell::drain(err);
  EXPECT_EQ(installed("crimson.png"), png);
  EXPECT_FALSE(exists(textures + "wood.png"));
}

// Page input may not write under the program home: refused with the
// gate's text whatever the source, and nothing is written.
TEST_F(ReadTextureTest, PageInputIsRefused) {
  const std::string red = source("red.png", png);
  const std::string refused = " Error> [3252] " + textures + ": a script from a web page cannot write this file\n";
  for (const std::string& line : {readTexture(red, " name=\"red\""), readTexture(src + "nosuch.png"),
                                  std::string("read texture\n")}) {
    run(line.c_str(), CMFI_AUTO_STARTUP);
    EXPECT_EQ(reported, refused) << line;
    EXPECT_EQ(printed, "") << line;
  }
  EXPECT_FALSE(exists(textures + "red.png"));
  // The same line from the console installs.
  run(readTexture(red, " name=\"red\"").c_str());
  EXPECT_EQ(installed("red.png"), png);
}

}  // namespace readtexture_test
