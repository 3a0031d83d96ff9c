// The image commands on a real window: write png at the window's size,
// scaled, at window= sizes (integers and reals, below 1 corrected from the
// view) and bounded by the viewport limit with the proportions kept; the
// store word and make image putting the scene into the album.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/io/kivimage.h"
#include "engine/io/write/wrimage.h"  // imageForClipboard
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // vkMake
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/imagecmd.h"
#include "graphics/render/glsetup.h"  // gfMaxViewport
#include "tests/engine/testshell.h"
#include "tests/graphics/render/glfixture.h"

namespace imagecmd_gui_test {

class ImageGuiTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
    limit[0] = gfMaxViewport[0];
    limit[1] = gfMaxViewport[1];
  }
  void TearDown() override {
    gfMaxViewport[0] = limit[0];
    gfMaxViewport[1] = limit[1];
    GlTest::TearDown();
  }
  // Lexes line as the command loop does, takes the keyword code off (none
  // for -1) and returns what f returns on the words left; -1 when the
  // line does not lex.
  int call(const std::string& line, int code, const std::function<int()>& f) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line.c_str(), -1);
    testing::internal::CaptureStderr();
    int r = -1;
    if (azcmll()) {
      sh->command = sh->wordCount ? sh->wordPool : nullptr;
      if (vkpcll()) {
        if (code >= 0) gecmop(code);
        r = f();
      }
    }
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  int writePng(const std::string& words) { return call("write png " + words, cm_png, vkWriteGlImagePNG); }
  // Width and height from a PNG file's header; 0 and 0 when it is none.
  void sizeOf(const std::string& name, int* w, int* h) {
    const std::string bytes = testshell::readFile(home + "/" + name);
    *w = *h = 0;
    readHeaderPng(nullptr, KivString(bytes.data(), static_cast<int>(bytes.size())), w, h, nullptr, nullptr);
  }
  S_VAPTAY* album(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_PARRAY ? &sh->vaptay[index] : nullptr;
  }
  int limit[2] = {0, 0};
  std::string printed, reported;
};

TEST_F(ImageGuiTest, WritePngSizes) {
  struct Case {
    const char* words;
    int maxWidth, maxHeight;  // the viewport limit
    const char* file;
    int width, height;
  };
  const Case cases[] = {
      {"\"plain\"", 4096, 4096, "plain.png", 320, 240},
      {"\"double\" 2.0", 4096, 4096, "double.png", 640, 480},
      {"\"half\" 0.5", 4096, 4096, "half.png", 160, 120},
      {"\"third\" 0.3", 4096, 4096, "third.png", 96, 72},
      {"\"asked\" window={100, 50}", 4096, 4096, "asked.png", 100, 50},
      {"\"reals\" window={99.5, 50.4}", 4096, 4096, "reals.png", 100, 50},
      // A side below 1 follows the view's proportions, both below: the view.
      {"\"wide\" window={100, 0}", 4096, 4096, "wide.png", 100, 75},
      {"\"tall\" window={0, 60}", 4096, 4096, "tall.png", 80, 60},
      {"\"view\" window={0, 0}", 4096, 4096, "view.png", 320, 240},
      // The name keeps an extension of its own.
      {"\"pic.jpg\"", 4096, 4096, "pic.jpg", 320, 240},
      // Bounded by the viewport: the width first, then the height.
      {"\"clamped\" 2.0", 400, 4096, "clamped.png", 400, 300},
      {"\"low\"", 4096, 200, "low.png", 267, 200},
      {"\"both\" window={1000, 1000}", 500, 400, "both.png", 400, 400},
      // A scale past any int keeps the window's proportions.
      {"\"huge\" 1000000000000.0", 400, 300, "huge.png", 400, 300},
      {"\"wider\" 1000000000000.0", 200, 300, "wider.png", 200, 150},
  };
  for (const Case& c : cases) {
    gfMaxViewport[0] = c.maxWidth;
    gfMaxViewport[1] = c.maxHeight;
    EXPECT_EQ(writePng(c.words), 1) << c.words << reported;
    int w = 0, h = 0;
    sizeOf(c.file, &w, &h);
    EXPECT_EQ(w, c.width) << c.words;
    EXPECT_EQ(h, c.height) << c.words;
    char info[96];
    std::snprintf(info, sizeof info, "image (%dx%d) written to %s\n", c.width, c.height, c.file);
    EXPECT_NE(printed.find(info), std::string::npos) << c.words << printed;
  }
  gfMaxViewport[0] = limit[0];
  gfMaxViewport[1] = limit[1];
  EXPECT_EQ(album("album"), nullptr);  // nothing stored without the word
  EXPECT_EQ(writePng("help"), 1);
  EXPECT_NE(printed.find("write png [transparent] <s_file>"), std::string::npos) << printed;
}

// The picture kept in memory: the window's size, or window= when both
// sides are at least 1.
TEST_F(ImageGuiTest, WriteImageMemoryKeepsThePng) {
  struct Case {
    const char* words;
    int width, height;
  };
  const Case cases[] = {{"", 320, 240}, {"window={40, 30}", 40, 30}, {"window={0, 30}", 320, 240}};
  for (const Case& c : cases) {
    imageForClipboard = KivString();
    EXPECT_EQ(call(std::string("write image memory ") + c.words, cm_image, [] {
                gecmop(cm_memory);
                return vkWriteImageMemory();
              }),
              1)
        << c.words << reported;
    int w = 0, h = 0;
    EXPECT_TRUE(readHeaderPng(nullptr, imageForClipboard, &w, &h, nullptr, nullptr)) << c.words;
    EXPECT_EQ(w, c.width) << c.words;
    EXPECT_EQ(h, c.height) << c.words;
  }
}

// With store the picture also goes into the album, named after the file.
TEST_F(ImageGuiTest, WritePngStoresInTheAlbum) {
  ASSERT_EQ(writePng("\"kept\" window={64, 48} store"), 1) << reported;
  ASSERT_EQ(writePng("\"kept\" window={32, 24} store library=\"shots\""), 1) << reported;
  ASSERT_EQ(writePng("\"kept\" window={32, 24} store library=\"shots\""), 1) << reported;
  EXPECT_NE(printed.find("image (32x24) saved as 'kept1.png' in shots[2]\n"), std::string::npos) << printed;
  S_VAPTAY* a = album("album");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->size, 1);
  const KivImage* image = static_cast<const KivImage*>(a->pt[0]);
  EXPECT_EQ(image->type, ImageTypePng);
  EXPECT_EQ(image->stringFields[KivImage::NameSlot], "kept.png");
  EXPECT_EQ(image->intFields[KivImage::WidthSlot], 64);
  EXPECT_EQ(image->intFields[KivImage::HeightSlot], 48);
  ASSERT_NE(album("shots"), nullptr);
  EXPECT_EQ(album("shots")->size, 2);
}

TEST_F(ImageGuiTest, MakeImageStoresTheScene) {
  EXPECT_EQ(call("make image \"scene\"", -1, vkMake), 1) << reported;
  S_VAPTAY* a = album("album");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->size, 1);
  const KivImage* image = static_cast<const KivImage*>(a->pt[0]);
  EXPECT_EQ(image->type, ImageTypePng);
  EXPECT_EQ(image->intFields[KivImage::WidthSlot], glfixture::kWidth);
  EXPECT_EQ(image->intFields[KivImage::HeightSlot], glfixture::kHeight);
}

}  // namespace imagecmd_gui_test
