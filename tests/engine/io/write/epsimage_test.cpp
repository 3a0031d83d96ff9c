// Tests of the raster EPS page of the window's picture (captured from the
// io test program's known pattern): bounding boxes for the paper, the
// printer's dots, landscape, a given scale, large pictures and stereo,
// settings made through the command loop; the page's data checked byte
// for byte against hand-computed hexadecimal for small pictures in grey,
// colour and landscape; the colour words; the preview of block sums
// (sizes, ranges, a uniform picture, a turned page); printing through the
// print pipe with the dark-background warning; the viewer word; failures.
#include "engine/io/write/epsimage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/io/write/epsshared.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/write/fakecapture.h"
#include "tests/engine/testscript.h"
#include "tests/engine/wordline.h"

namespace epsimage_test {

using testshell::drain;
using testshell::readFile;
using testshell::writeFile;
using namespace wordline;

// The line of text beginning with prefix, without its line end; "" when none.
std::string lineOf(const std::string& text, const std::string& prefix) {
  size_t at = text.compare(0, prefix.size(), prefix) == 0 ? 0 : text.find("\n" + prefix);
  if (at == std::string::npos) return "";
  if (text[at] == '\n') at++;
  return text.substr(at, text.find('\n', at) - at);
}

// Everything after the first line beginning with prefix.
std::string after(const std::string& text, const std::string& prefix) {
  size_t at = text.find("\n" + prefix);
  if (at == std::string::npos) return "";
  return text.substr(text.find('\n', at + 1) + 1);
}

// Resets the settings the writer reads to their start-up values.
const char kDefaults[] =
    "IMAGE.orientation = \"portrait\"\nIMAGE.paperSize = 1\nIMAGE.scale = 0.0\nIMAGE.printerDPI = 300\n"
    "IMAGE.color = yes\nIMAGE.gammaCorrection = 1.0\n";

class EpsImageTest : public testscript::ScriptTest, public WordLine {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_confirm", 0);
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    fakecapture::open(640, 480);
  }
  void TearDown() override {
    fakecapture::close();
    if (sh) {
      sh->command = nullptr;
      sh->autoStartup = 0;
    }
    ScriptTest::TearDown();
  }
  // Runs settings, then wrImageEPS into home/p.eps (null: printing) with
  // the words of a write command; the file's text ("" when none).
  std::string eps(const std::string& settings, int width, int height, const std::vector<Tok>& words = {},
                  bool print = false) {
    run((kDefaults + settings).c_str());
    const std::string path = home + "/p.eps";
    unlink(path.c_str());
    build(cm_write, words);
    drain(out);
    testing::internal::CaptureStderr();
    result = wrImageEPS(print ? nullptr : path.c_str(), width, height);
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    sh->command = nullptr;
    return readFile(print ? home + "/printed.ps" : path);
  }
  int result = -1;
};

TEST_F(EpsImageTest, BoundingBoxesFitThePaperInWholePrinterDots) {
  struct {
    const char* settings;
    int width, height;
    std::vector<Tok> words;
    const char* box;
    const char* info;  // the orientation line, null: not checked
  } cases[] = {
      // 3.58 dots a pixel become 3: 0.72 points.
      {"", 640, 480, {}, "75 223 536 569", "portrait , IMAGE.scale should be 0.720"},
      // Landscape gives 4 dots a pixel, more than portrait's 3.
      {"IMAGE.orientation = \"auto\"\n", 640, 480, {}, "75 88 536 702", "landscape , IMAGE.scale should be 0.960"},
      {"IMAGE.orientation = \"landscape\"\n", 640, 480, {}, "75 88 536 702", "landscape , IMAGE.scale should be 0.960"},
      {"IMAGE.orientation = \"auto\"\n", 480, 640, {}, "75 88 536 702", "portrait , IMAGE.scale should be 0.960"},
      // Landscape asked even though it fits worse.
      {"IMAGE.orientation = \"landscape\"\n", 480, 640, {}, "75 223 536 569", "landscape , IMAGE.scale should be 0.720"},
      // One point a pixel whatever the paper.
      {"IMAGE.scale = 1.0\n", 640, 480, {}, "-14 156 626 636", "portrait , IMAGE.scale should be 1.000"},
      // Below one dot a pixel the scale stays fractional: 0.765 dots.
      {"", 3000, 2000, {}, "30 212 581 579", "portrait , IMAGE.scale should be 0.184"},
      // Stereo: the picture is as wide as the stereo base, 2.35 inches.
      {"", 640, 480, {kw(cm_stereo)}, "136 269 474 523", nullptr},
      // A4: 595.44 x 841.68 points.
      {"IMAGE.paperSize = 4\n", 640, 480, {}, "67 248 528 594", "portrait , IMAGE.scale should be 0.720"},
      // 600 dots per inch: 7.17 dots a pixel become 7, 0.84 points.
      {"IMAGE.printerDPI = 600\n", 640, 480, {}, "37 194 575 597", "portrait , IMAGE.scale should be 0.840"},
  };
  setLogical("l_info", 1);
  for (const auto& c : cases) {
    const std::string text = eps(c.settings, c.width, c.height, c.words);
    const std::string what = c.settings + std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(result, 1) << what << reported;
    EXPECT_EQ(lineOf(text, "%%BoundingBox:"), std::string("%%BoundingBox: ") + c.box) << what;
    if (c.info) {
      EXPECT_EQ(lineOf(printed, " Info> orientation"), std::string(" Info> orientation = ") + c.info) << what;
    }
    EXPECT_EQ(fakecapture::last().width, c.width) << what;
    EXPECT_EQ(fakecapture::last().pair, c.words.empty() ? 0 : 1) << what;
  }
}

TEST_F(EpsImageTest, TheHeaderNamesFileCreatorAndPaper) {
  const std::string text = eps("", 0, 0);
  ASSERT_EQ(result, 1) << reported;
  // 0 x 0 is the window's size.
  EXPECT_EQ(fakecapture::last().width, 0);
  const std::string head = std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: ") + home + "/p.eps\n%%Creator: " + sfwna +
                           " software\n%%BoundingBox: 75 223 536 569\n% BoundingBox: 0 0 612 792\n%%Pages: 1\n"
                           "%%DocumentFonts:\n%%EndComments\n%%BeginPreview: 128 96 8 342";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("%%EndPreview\n%%EndProlog\n%%Page: 1 1\n/gamma 1.000 def"), std::string::npos);
  EXPECT_NE(text.find("/q {quit} def\n/origstate save def\n20 dict begin\n/pix 1920 string def\n"), std::string::npos);
  const std::string tail = "\n\nshowpage\nend\norigstate restore\n%%Trailer\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(printed, "");
  // A landscape page's preview is the page's: 480 x 640 in blocks of 4.
  const std::string turned = eps("IMAGE.orientation = \"landscape\"\n", 640, 480);
  EXPECT_EQ(lineOf(turned, "%%BeginPreview:"), "%%BeginPreview: 120 160 8 534 % width height bits lines");
}

TEST_F(EpsImageTest, SmallPicturesAreWrittenByteForByte) {
  // The pattern's grey of 3 x 2 is 0D 37 62 (bottom row) and 62 8C B7 (top
  // row); in colour 2 x 1 it is 00 00 28 and FF 00 28.
  struct {
    const char* settings;
    int width, height;
    std::vector<Tok> words;
    const char* setup;  // from "/pix" to the end of the file
  } cases[] = {
      {"IMAGE.scale = 10.0\n", 3, 2, {kw(cm_bw)},
       "/pix 3 string def\n/grays 3 string def  % space for gray scale line\n/npixls 0 def\n/rgbindx 0 def\n"
       "1.000 setgray % background\n"
       "newpath 0 0 moveto 612.0 dup 0 rlineto 0 792.0 rlineto neg 0 rlineto closepath fill\n"
       "291 386 translate\n30.000000 20.000000 scale\n3 2 8\t% dimensions of data\n[3 0 0 -2 0 2] % mapping matrix\n"
       "{currentfile pix readhexstring pop}\nimage\n"
       "\n628CB7\n0D3762\n\nshowpage\nend\norigstate restore\n%%Trailer\n"},
      // Landscape: the rows are the columns, each from the bottom up.
      {"IMAGE.scale = 10.0\nIMAGE.orientation = \"landscape\"\n", 3, 2, {kw(cm_bw)},
       "/pix 2 string def\n/grays 2 string def  % space for gray scale line\n/npixls 0 def\n/rgbindx 0 def\n"
       "1.000 setgray % background\n"
       "newpath 0 0 moveto 612.0 dup 0 rlineto 0 792.0 rlineto neg 0 rlineto closepath fill\n"
       "296 381 translate\n20.000000 30.000000 scale\n2 3 8\t% dimensions of data\n[2 0 0 -3 0 3] % mapping matrix\n"
       "{currentfile pix readhexstring pop}\nimage\n"
       "\n0D62\n378C\n62B7\n\nshowpage\nend\norigstate restore\n%%Trailer\n"},
  };
  for (const auto& c : cases) {
    const std::string text = eps(c.settings, c.width, c.height, c.words);
    ASSERT_EQ(result, 1) << reported;
    size_t at = text.find("/pix ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at), c.setup) << c.settings;
    EXPECT_EQ(fakecapture::last().colour, 0);
  }
  // Colour: three bytes a pixel, through colorimage or its fallback.
  const std::string text = eps("IMAGE.scale = 10.0\n", 2, 1);
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(fakecapture::last().colour, 1);
  EXPECT_NE(text.find("/pix 6 string def\n/grays 2 string def  % space for gray scale line\n/npixls 0 def\n"
                      "/rgbindx 0 def\n1.000 1.000 1.000 setcolor % background\n"),
            std::string::npos);
  EXPECT_NE(text.find("% define 'colorimage' if it isn't defined\n"
                      "% ('colortogray' and 'mergeprocs' come from xwd2ps via xgrab)\n"
                      "/colorimage where   % do we know about 'colorimage'?\n"),
            std::string::npos);
  EXPECT_EQ(after(text, "  } ifelse"),
            "\n2 1 8\t% dimensions of data\n[2 0 0 -1 0 1] % mapping matrix\n{currentfile pix readhexstring pop}\n"
            "false 3 colorimage\n\n000028FF0028\n\nshowpage\nend\norigstate restore\n%%Trailer\n");
}

TEST_F(EpsImageTest, DataLinesHold72DigitsAndEveryRowStartsOne) {
  struct {
    int width, height;
    std::vector<Tok> words;
    const char* lengths;  // of the data lines after the empty first one
  } cases[] = {
      {40, 1, {kw(cm_bw)}, "72 8"},  // 36 grey pixels a line
      {36, 2, {kw(cm_bw)}, "72 72"},
      {13, 1, {}, "72 6"},  // 12 colour pixels a line
      {3, 3, {kw(cm_bw)}, "6 6 6"},
  };
  for (const auto& c : cases) {
    const std::string text = eps("IMAGE.scale = 1.0\n", c.width, c.height, c.words);
    ASSERT_EQ(result, 1) << reported;
    std::string data = after(text, c.words.empty() ? "false 3 colorimage" : "image");
    ASSERT_EQ(data.substr(0, 1), "\n") << "the first data line is empty";
    data = data.substr(1, data.find("\n\nshowpage") - 1);
    std::string lengths;
    for (size_t at = 0, nl; at <= data.size(); at = nl + 1) {
      nl = data.find('\n', at);
      if (nl == std::string::npos) nl = data.size();
      lengths += (lengths.empty() ? "" : " ") + std::to_string(nl - at);
    }
    EXPECT_EQ(lengths, c.lengths) << c.width << "x" << c.height;
  }
}

TEST_F(EpsImageTest, ColourFollowsTheWordsAndTheSetting) {
  struct {
    const char* settings;
    std::vector<Tok> words;
    int colour;
  } cases[] = {
      {"", {}, 1},
      {"", {kw(cm_bw)}, 0},
      {"", {kw(cm_bw), kw(cm_color)}, 0},  // bw wins
      {"IMAGE.color = no\n", {}, 0},
      {"IMAGE.color = no\n", {kw(cm_color)}, 1},
  };
  for (const auto& c : cases) {
    const std::string text = eps(c.settings, 4, 4, c.words);
    ASSERT_EQ(result, 1) << reported;
    EXPECT_EQ(fakecapture::last().colour, c.colour) << c.settings << c.words.size();
    EXPECT_EQ(text.find("false 3 colorimage") != std::string::npos, c.colour == 1) << c.settings << c.words.size();
  }
}

TEST_F(EpsImageTest, GammaGoesIntoTheProlog) {
  const std::string text = eps("IMAGE.gammaCorrection = 1.8\n", 4, 4);
  EXPECT_NE(text.find("%%Page: 1 1\n/gamma 1.800 def"), std::string::npos);
}

// ---- the preview -----------------------------------------------------------

class EpsPreviewTest : public EpsImageTest {
protected:
  std::string preview(int w, int h, int colour, const std::vector<unsigned char>* pixels, bool turned = false,
                      bool* ok = nullptr) {
    drain(out);
    testing::internal::CaptureStderr();
    bool r = wrPreview(w, h, colour, 0, pixels ? pixels->data() : nullptr, turned);
    reported = testing::internal::GetCapturedStderr() + drain(err);
    if (ok) *ok = r;
    else EXPECT_TRUE(r) << reported;
    return drain(out);
  }
};

TEST_F(EpsPreviewTest, SizesFollowTheBlocksOfAtLeastThreePixels) {
  struct {
    int width, height;
    const char* first;
    int lines;
  } cases[] = {
      {100, 50, "%%BeginPreview: 34 17 8 17 % width height bits lines", 17},
      {150, 150, "%%BeginPreview: 50 50 8 70 % width height bits lines", 70},   // (150 + 143) / 144 is 2: b is 3
      {640, 480, "%%BeginPreview: 128 96 8 342 % width height bits lines", 342},  // b = 5
      {2, 1, "%%BeginPreview: 1 1 8 1 % width height bits lines", 1},  // smaller than one block
  };
  for (const auto& c : cases) {
    fakecapture::open(c.width, c.height);
    const std::string text = preview(c.width, c.height, 1, nullptr);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first);
    // Captured anew in grey, at the picture's size.
    EXPECT_EQ(fakecapture::last().colour, 0);
    EXPECT_EQ(fakecapture::last().width, c.width);
    int lines = 0;
    for (size_t at = text.find('\n') + 1; text.compare(at, 12, "%%EndPreview") != 0; at = text.find('\n', at) + 1)
      lines++;
    EXPECT_EQ(lines, c.lines) << c.width << "x" << c.height;
  }
}

TEST_F(EpsPreviewTest, BlockSumsAreSpreadOverTheirRange) {
  // 7 x 4 grey, the pixel of column x in row t from the top x + 10 t. Blocks
  // of 3: columns 0-2, 3-5 and 4-6 (the last aligned with the edge), rows
  // 0-2 and 1-3. Sums 99 126 135 / 189 216 225, range 126.
  std::vector<unsigned char> p(7 * 4);
  for (int t = 0; t < 4; t++)
    for (int x = 0; x < 7; x++) p[(3 - t) * 7 + x] = static_cast<unsigned char>(x + 10 * t);
  EXPECT_EQ(preview(7, 4, 0, &p), "%%BeginPreview: 3 2 8 1 % width height bits lines\n%003648B6ECFF\n%%EndPreview\n");
  // A uniform picture: zeros, not a division by zero.
  std::vector<unsigned char> flat(9 * 6, 77);
  EXPECT_EQ(preview(9, 6, 0, &flat), "%%BeginPreview: 3 2 8 1 % width height bits lines\n%000000000000\n%%EndPreview\n");
  // A difference smaller than one level a pixel is spread over b x b x q:
  // sums 90 and 94 give 4 x 255 / 9.
  std::vector<unsigned char> near(6 * 3, 10);
  near[5] = 14;
  EXPECT_EQ(preview(6, 3, 0, &near), "%%BeginPreview: 2 1 8 1 % width height bits lines\n%0071\n%%EndPreview\n");
  // Colour pixels sum all three bytes: range at least 27.
  std::vector<unsigned char> rgb(6 * 3 * 3, 0);
  for (int y = 0; y < 3; y++) rgb[(y * 6 + 5) * 3 + 1] = 3;  // green 3 in column 5
  EXPECT_EQ(preview(6, 3, 1, &rgb), "%%BeginPreview: 2 1 8 1 % width height bits lines\n%0055\n%%EndPreview\n");
}

TEST_F(EpsPreviewTest, ATurnedPageShowsThePictureAsPrinted) {
  // Captured 7 x 4; the page is 4 x 7, its row r the captured column r read
  // from the bottom up. The same page given upright gives the same preview.
  std::vector<unsigned char> captured(7 * 4), upright(4 * 7);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 7; x++) captured[y * 7 + x] = static_cast<unsigned char>(x * 30 + y * 7 + (x * y) % 5);
  for (int r = 0; r < 7; r++)
    for (int x = 0; x < 4; x++) upright[(6 - r) * 4 + x] = captured[x * 7 + r];
  const std::string turned = preview(4, 7, 0, &captured, true);
  EXPECT_EQ(turned, preview(4, 7, 0, &upright));
  EXPECT_NE(turned, preview(4, 7, 0, &captured));
}

TEST_F(EpsPreviewTest, NoWindowNoPreview) {
  fakecapture::close();
  bool ok = true;
  EXPECT_EQ(preview(100, 50, 0, nullptr, false, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_NE(reported.find("[624] there is no graphics window"), std::string::npos);
}

// ---- printing, viewing, failures --------------------------------------------

TEST_F(EpsImageTest, PrintingGoesThroughThePipeWithoutPreview) {
  testshell::errorsOf([] { rd_krcd(0); });
  ASSERT_NE(sh->ext, nullptr);
  setString("s_printCommand", "cat > '" + home + "/printed.ps'");
  struct {
    const char* colour;
    bool warned;
  } cases[] = {{"black", true}, {"white", false}};
  for (const auto& c : cases) {
    sh->ext->backgroundIndex = vkfnkr(c.colour);
    unlink((home + "/printed.ps").c_str());
    const std::string text = eps("", 64, 48, {}, true);
    EXPECT_EQ(result, 1) << reported;
    EXPECT_EQ(reported.find(" Warning> the backround color is dark and bad for printing. Hint: color background white") !=
                  std::string::npos,
              c.warned)
        << c.colour << ": " << reported;
    EXPECT_EQ(lineOf(text, "%%Title:"), "%%Title: cat > '" + home + "/printed.ps'") << c.colour;
    EXPECT_EQ(text.find("%%BeginPreview"), std::string::npos) << c.colour;
    EXPECT_NE(text.find("%%EndComments\n%%EndProlog\n"), std::string::npos) << c.colour;
    EXPECT_NE(text.find("%%Trailer\n"), std::string::npos) << c.colour;
  }
  // The background is written in colour.
  sh->ext->backgroundIndex = vkfnkr("black");
  EXPECT_NE(eps("", 4, 4, {}, true).find("0.000 0.000 0.000 setcolor % background\n"), std::string::npos);
  // Page input opens no pipe.
  sh->autoStartup = 1;
  unlink((home + "/printed.ps").c_str());
  EXPECT_EQ(eps("", 4, 4, {}, true), "");
  sh->autoStartup = 0;
  EXPECT_EQ(result, 0);
  EXPECT_NE(reported.find("web page"), std::string::npos) << reported;
}

TEST_F(EpsImageTest, TheDisplayWordShowsTheFile) {
  writeFile(home + "/view.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + home + "/viewed.txt'\n");
  ASSERT_EQ(chmod((home + "/view.sh").c_str(), 0700), 0);
  setString("s_psViewer", home + "/view.sh");
  eps("", 8, 8);
  EXPECT_FALSE(std::fopen((home + "/viewed.txt").c_str(), "r")) << "shown without the word";
  eps("", 8, 8, {kw(cm_display)});
  EXPECT_EQ(result, 1) << reported;
  EXPECT_EQ(readFile(home + "/viewed.txt"), home + "/p.eps\n");
}

TEST_F(EpsImageTest, FailuresWriteNothing) {
  // No window.
  fakecapture::close();
  EXPECT_EQ(eps("", 8, 8), "");
  EXPECT_EQ(result, 0);
  EXPECT_NE(reported.find("[624] there is no graphics window"), std::string::npos);
  // A file that cannot be opened.
  fakecapture::open(64, 48);
  run(kDefaults);
  build(cm_write, {});
  testing::internal::CaptureStderr();
  EXPECT_EQ(wrImageEPS((home + "/no/such/dir/p.eps").c_str(), 8, 8), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[3180]"), std::string::npos);
  sh->command = nullptr;
  // The output channel is the shell's again.
  EXPECT_EQ(wrStream(), nullptr);
}

}  // namespace epsimage_test
