// Tests of the write image back-end over the fake window read-back: PNG
// and SGI RGB files read back by Pillow equal to the captured pattern
// (colour and grey, top row first), the information lines, album images
// with unique names and no file, failures that leave nothing behind, the
// options of the command, the page gate and the stereo warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/values/kivstringvector.h"
#include "engine/io/write/display_services.h"
#include "engine/io/write/wrimage.h"
#include "engine/projectfile/makeimage.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/imagealbum.h"
#include "tests/engine/io/write/fakecapture.h"
#include "tests/engine/io/write/perfile.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"

namespace wrimage_test {

using wordline::kw;
using wordline::opt;
using wordline::st;
using testshell::drain;
using wordline::Tok;

// The window of the fake read-back: odd sizes, so that the middle row of
// the flip stays and rows are no multiple of 4 bytes.
const int kW = 37, kH = 23;

// What Pillow reads from an image file: "mode width height" and, for
// palette pictures, "palette <entries> <grey ramp 1/0>"; then "text k=v"
// per text chunk and the pixel bytes in hex (top row first).
const char* kPillow = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
print(im.format, im.mode, im.size[0], im.size[1])
if im.mode == "P":
    p = im.getpalette()
    n = len(p) // 3
    print("palette", n, int(all(p[3 * i:3 * i + 3] == [i, i, i] for i in range(n))))
for k, v in sorted(getattr(im, "text", {}).items()):
    print("text %s=%s" % (k, v.replace("\n", "|")))
print(im.tobytes().hex())
)";

// The pattern as a file holds it: top row first (the capture's last row).
std::string expectedPixels(int w, int h, bool colour) {
  std::string s;
  for (int r = 0; r < h; r++) {
    const int y = h - 1 - r;
    for (int x = 0; x < w; x++) {
      if (!colour) {
        s.push_back(static_cast<char>(fakecapture::grey(x, y, w, h)));
        continue;
      }
      for (int c = 0; c < 3; c++) s.push_back(static_cast<char>(fakecapture::pixel(x, y, c, w, h)));
    }
  }
  return s;
}

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Where two byte strings first differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i]) return "byte " + std::to_string(i);
  return "none";
}

struct Picture {
  std::string head;               // "PNG RGB 37 23"
  std::vector<std::string> lines;  // palette and text lines
  std::string pixels;
};

class WrImageTest : public testscript::ScriptTest, protected wordline::WordLine {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    fakecapture::open(kW, kH);
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    fakecapture::close();
    if (sh) sh->command = nullptr, sh->autoStartup = 0;
    testscript::ScriptTest::TearDown();
  }
  // wrImageGifRgb under a write command carrying words; what it printed
  // and reported are kept.
  int write(const std::string& path, int format, S_VAPTAY* album, unsigned long long flags,
            const std::vector<Tok>& words = {}, int w = 0, int h = 0) {
    build(cm_write, words);
    width = w, height = h;
    drain(out);
    drain(err);
    int r = 0;
    reported = testshell::errorsOf([&] { r = wrImageGifRgb(path.c_str(), &width, &height, format, album, flags); });
    reported += drain(err);
    printed = drain(out);
    left = sh->command->next ? sh->command->next->type : -1;
    sh->command = nullptr;
    return r;
  }
  Picture pillow(const std::string& file) {
    Picture p;
    testshell::writeFile(home + "/pil.py", kPillow);
    std::string errors;
    std::istringstream got(testshell::runIn(home, "/usr/bin/python3 pil.py '" + file + "'", &errors));
    if (errors.find("No module named 'PIL'") != std::string::npos) {
      ADD_FAILURE() << "Pillow is missing: scripts/setup installs it with python3-pil";
      return p;
    }
    parse(got, &p);
    if (p.head.empty()) ADD_FAILURE() << "Pillow read nothing from " << file << ": " << errors;
    return p;
  }
  // pillow() for each of files in one start: picture i for files[i].
  std::vector<Picture> pillowAll(const std::vector<std::string>& files) {
    std::vector<Picture> pictures(files.size());
    testshell::writeFile(home + "/pil.py", kPillow);
    testshell::writeFile(home + "/pilall.py", perfile::pythonRunner("pil.py", "=="));
    std::string command = "/usr/bin/python3 pilall.py";
    for (const std::string& f : files) command += " '" + f + "'";
    std::string errors;
    const std::string got = testshell::runIn(home, command, &errors);
    if (errors.find("No module named 'PIL'") != std::string::npos) {
      ADD_FAILURE() << "Pillow is missing: scripts/setup installs it with python3-pil";
      return pictures;
    }
    const std::vector<std::string> answers = perfile::split(got, files.size(), "==").out;
    for (size_t i = 0; i < files.size(); i++) {
      std::istringstream one(answers[i]);
      parse(one, &pictures[i]);
      if (pictures[i].head.empty()) ADD_FAILURE() << "Pillow read nothing from " << files[i] << ": " << errors;
    }
    return pictures;
  }
  // The reader's lines: the head, the palette and text lines, the pixels.
  static void parse(std::istream& got, Picture* p) {
    std::getline(got, p->head);
    std::string line;
    while (std::getline(got, line)) {
      if (line.rfind("palette ", 0) == 0 || line.rfind("text ", 0) == 0) p->lines.push_back(line);
      else p->pixels = fromHex(line);
    }
  }
  static long fileSize(const std::string& path) {
    std::string b = testshell::readFile(path);
    return static_cast<long>(b.size());
  }
  static const KivImage* item(const S_VAPTAY* album, int i) { return static_cast<const KivImage*>(album->pt[i]); }
  int width = 0, height = 0;
  int left = -1;  // type of the first word the writer left on the command, -1 none
};

// Files of both kinds, colour and grey: Pillow's pixels equal the pattern
// top row first, and grey files have one channel (PNG: a palette of 256
// grey entries).
TEST_F(WrImageTest, FilesReadBackAsThePattern) {
  struct Case {
    int format;
    const char* name;
    std::vector<Tok> words;
    int compress;
    const char* head;
    bool colour;
    const char* paletteLine;
  };
  const Case cases[] = {
      {cm_png, "c.png", {}, 1, "PNG RGB 37 23", true, nullptr},
      {cm_png, "g.png", {kw(cm_bw)}, 1, "PNG P 37 23", false, "palette 256 1"},
      {cm_png, "u.png", {}, 0, "PNG RGB 37 23", true, nullptr},
      {cm_rgb, "c.rgb", {}, 1, "SGI RGB 37 23", true, nullptr},
      {cm_rgb, "g.rgb", {kw(cm_bw)}, 1, "SGI L 37 23", false, nullptr},
      {cm_rgb, "v.rgb", {kw(cm_bw)}, 0, "SGI L 37 23", false, nullptr},
  };
  std::vector<std::string> files;  // read back by Pillow in one start
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLogical("IMAGE.compress", static_cast<unsigned char>(c.compress));
    const std::string path = home + "/" + c.name;
    ASSERT_EQ(write(path, c.format, nullptr, KF_write, c.words), 1) << reported;
    EXPECT_EQ(width, kW);
    EXPECT_EQ(height, kH);
    EXPECT_EQ(left, -1);  // bw taken off the command
    files.push_back(path);
  }
  const std::vector<Picture> pictures = pillowAll(files);
  for (size_t i = 0; i < files.size(); i++) {
    const Case& c = cases[i];
    const std::string& path = files[i];
    const Picture& p = pictures[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.head, c.head);
    if (c.paletteLine) {
      EXPECT_NE(std::find(p.lines.begin(), p.lines.end(), c.paletteLine), p.lines.end());
      // The header chunk: bit depth 8, colour type 3 (palette).
      const std::string file = testshell::readFile(path);
      ASSERT_GT(file.size(), 26u);
      EXPECT_EQ(file[24], 8);
      EXPECT_EQ(file[25], 3);
    }
    const std::string want = expectedPixels(kW, kH, c.colour);
    EXPECT_TRUE(p.pixels == want) << "first difference: " << firstDifference(p.pixels, want);
  }
  // Uncompressed SGI: the 512-byte header and one byte a sample.
  EXPECT_EQ(fileSize(home + "/v.rgb"), 512 + kW * kH);
}

// The size asked is captured and handed back; a comment= option becomes
// the PNG's text chunks.
TEST_F(WrImageTest, SizeAndComment) {
  const std::string path = home + "/s.png";
  ASSERT_EQ(write(path, cm_png, nullptr, KF_write, {opt(cm_comment), st("Title::Shot\nAuthor::Tester")}, 20, 11), 1)
      << reported;
  EXPECT_EQ(fakecapture::last().width, 20);
  EXPECT_EQ(fakecapture::last().height, 11);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 11);
  Picture p = pillow(path);
  EXPECT_EQ(p.head, "PNG RGB 20 11");
  EXPECT_NE(std::find(p.lines.begin(), p.lines.end(), "text Title=Shot"), p.lines.end());
  EXPECT_NE(std::find(p.lines.begin(), p.lines.end(), "text Author=Tester"), p.lines.end());
  EXPECT_TRUE(p.pixels == expectedPixels(20, 11, true));
}

// The information line: Kbytes of the file, with compression the share of
// the unpacked size (width x height bytes grey, x 3 in colour).
TEST_F(WrImageTest, InformationLines) {
  fakecapture::open(640, 480);
  struct Case {
    int format;
    const char* name;
    bool bw, compress;
  };
  const Case cases[] = {
      {cm_rgb, "g.rgb", true, true}, {cm_rgb, "c.rgb", false, true}, {cm_rgb, "u.rgb", false, false},
      {cm_png, "c.png", false, true}, {cm_png, "g.png", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLogical("IMAGE.compress", c.compress);
    const std::string path = home + "/" + c.name;
    std::vector<Tok> words;
    if (c.bw) words.push_back(kw(cm_bw));
    ASSERT_EQ(write(path, c.format, nullptr, KF_write, words), 1) << reported;
    const long size = fileSize(path);
    ASSERT_GT(size, 0);
    char want[512];
    if (c.compress)
      snprintf(want, sizeof want, " Info> %.1f Kbytes image (640x480, %.1f%% of unpacked size) written to %s\n",
               size / 1024.0, 100.0 * size / (480.0 * 640 * (c.bw ? 1 : 3)), path.c_str());
    else
      snprintf(want, sizeof want, " Info> %.1f Kbytes image (640x480) written to %s\n", size / 1024.0, path.c_str());
    EXPECT_EQ(printed, want);
  }
  // Quiet without l_info.
  setLogical("l_info", 0);
  ASSERT_EQ(write(home + "/q.png", cm_png, nullptr, KF_write), 1);
  EXPECT_EQ(printed, "");
}

// An album gets a PNG image (whatever the format asked) named after the
// file, unique in the album, and no file is written unless asked; with
// the write flag the file holds the image's bytes.
TEST_F(WrImageTest, AlbumImages) {
  S_VAPTAY* album = image_get_album("album");
  ASSERT_NE(album, nullptr);
  KivImage* old = imageAddToAlbum(album);
  ASSERT_NE(old, nullptr);
  old->expandFields();
  old->stringFields.r(KivImage::NameSlot) = KivString("shot.png");
  const std::string path = home + "/shot.png";
  ASSERT_EQ(write(path, cm_rgb, album, 0), 1) << reported;
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  ASSERT_EQ(album->size, 2);
  const KivImage* made = item(album, 1);
  EXPECT_STREQ(made->stringFields[KivImage::NameSlot].c_str(), "shot1.png");
  EXPECT_EQ(made->type, ImageTypePng);
  EXPECT_EQ(made->intFields[KivImage::WidthSlot], kW);
  EXPECT_EQ(made->intFields[KivImage::HeightSlot], kH);
  const KivString& bytes = made->stringFields[KivImage::BytesSlot];
  char want[256];
  snprintf(want, sizeof want, " Info> %.1f Kbytes image (%dx%d) saved as 'shot1.png' in album[2]\n",
           bytes.length() / 1024.0, kW, kH);
  EXPECT_EQ(printed, want);
  testshell::writeFile(home + "/item.png", std::string(bytes.data(), static_cast<size_t>(bytes.length())));
  Picture p = pillow(home + "/item.png");
  EXPECT_EQ(p.head, "PNG RGB 37 23");
  EXPECT_TRUE(p.pixels == expectedPixels(kW, kH, true));

  // A name without extension, and the file written beside.
  const std::string plain = home + "/plain";
  ASSERT_EQ(write(plain, cm_png, album, KF_write, {kw(cm_bw)}), 1) << reported;
  ASSERT_EQ(album->size, 3);
  const KivImage* second = item(album, 2);
  EXPECT_STREQ(second->stringFields[KivImage::NameSlot].c_str(), "plain");
  const KivString& b2 = second->stringFields[KivImage::BytesSlot];
  EXPECT_EQ(testshell::readFile(plain), std::string(b2.data(), static_cast<size_t>(b2.length())));
}

// A failed picture leaves no album image and reports the picture
// source's error (without a window and without atoms, nothing to draw);
// a file asked for is closed (it may stay empty).
TEST_F(WrImageTest, FailedCaptureLeavesNothing) {
  S_VAPTAY* album = image_get_album("album");
  ASSERT_NE(album, nullptr);
  fakecapture::close();
  EXPECT_EQ(write(home + "/x.png", cm_png, album, 0), 0);
  EXPECT_NE(reported.find("[2869] nothing is selected"), std::string::npos) << reported;
  EXPECT_EQ(album->size, 0);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(write(home + "/y.rgb", cm_rgb, nullptr, KF_write), 0);
  EXPECT_EQ(fileSize(home + "/y.rgb"), 0);
  EXPECT_EQ(printed, "");
}

// Page input writes no file outside its private directory: nothing is
// captured and the album stays as it was.
TEST_F(WrImageTest, PageInputIsGated) {
  S_VAPTAY* album = image_get_album("album");
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(pageMakePrivateDir(), 1);
  sh->autoStartup = 1;
  const std::string outside = home + "/page.png";
  EXPECT_EQ(write(outside, cm_png, album, KF_write), 0);
  EXPECT_NE(reported.find("[3252]"), std::string::npos) << reported;
  EXPECT_NE(access(outside.c_str(), F_OK), 0);
  EXPECT_EQ(album->size, 0);
  EXPECT_EQ(fakecapture::calls(), 0);
  const std::string inside = std::string(pagePrivateDir()) + "page.png";
  EXPECT_EQ(write(inside, cm_png, nullptr, KF_write), 1) << reported;
  EXPECT_GT(fileSize(inside), 0);
}

// colour = not bw and (color or IMAGE.color); stereo from the keyword
// (the window's stereo needs the display), with the warning under l_warn.
TEST_F(WrImageTest, ColourAndStereoOptions) {
  struct Case {
    std::vector<Tok> words;
    int imageColor, warn;
    int colour, pair;
    bool warned;
  };
  const Case cases[] = {
      {{}, 1, 1, 1, 0, false},
      {{}, 0, 1, 0, 0, false},
      {{kw(cm_color)}, 0, 1, 1, 0, false},
      {{kw(cm_bw), kw(cm_color)}, 1, 1, 0, 0, false},
      {{kw(cm_stereo)}, 1, 1, 1, 1, true},
      {{kw(cm_stereo)}, 1, 0, 1, 1, false},
  };
  setLogical("l_info", 0);
  EXPECT_EQ(stereoIsOn(), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    setLogical("IMAGE.color", static_cast<unsigned char>(c.imageColor));
    setLogical("l_warn", static_cast<unsigned char>(c.warn));
    ASSERT_EQ(write(home + "/o.png", cm_png, nullptr, KF_write, c.words), 1) << reported;
    EXPECT_EQ(fakecapture::last().colour, c.colour);
    EXPECT_EQ(fakecapture::last().pair, c.pair);
    EXPECT_EQ(left, -1);
    if (c.warned) {
      EXPECT_EQ(printed,
                " Warning> this image will NOT BE SCALED\n\tTo get a stereo image scaled according to "
                "IMAGE.stereoBase  use:\n\twrite       postscript stereo  # or\n\twrite image postscript stereo"
                "  # commands or use Ctrl-S\n");
    } else {
      EXPECT_EQ(printed, "");
    }
  }
}

// With a window makeImage is the read-back's capture: the size handed
// back; without one and without atoms it has nothing to draw and no
// buffer.
TEST_F(WrImageTest, MakeImageIsTheCapture) {
  int w = 0, h = 0;
  unsigned char* pixels = nullptr;
  ASSERT_EQ(makeImage(&w, &h, &pixels, 1, 0), 1);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[0], fakecapture::pixel(0, 0, 0, kW, kH));
  EXPECT_EQ(pixels[(static_cast<size_t>(kH - 1) * kW + kW - 1) * 3 + 1], fakecapture::pixel(kW - 1, kH - 1, 1, kW, kH));
  free(pixels);
  fakecapture::close();
  pixels = reinterpret_cast<unsigned char*>(&w);
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(makeImage(&w, &h, &pixels, 0, 0), 0); });
  errors += drain(err);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_NE(errors.find("[2869]"), std::string::npos) << errors;
}

}  // namespace wrimage_test
