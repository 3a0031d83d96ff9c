// Tests of the PostScript pieces every writer shares: paper sizes, the
// gamma prolog, the plot's EPS header, the preview section's lines, and
// the preview merged from an outside renderer, with fake renderers (shell
// scripts written here) that record their arguments and write a greymap,
// a bitmap or a 24-bit Windows bitmap: the crop from the bounding box and
// from an "(atend)" box, the preview replaced on a second merge, refused
// previewer texts, renderers that fail or lie about their size leaving the
// file as it was, page input starting nothing, and the viewer.
#include "engine/io/write/epsshared.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace epsshared_test {

using testshell::drain;
using testshell::readFile;
using testshell::writeFile;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The lines of the file from the one beginning "%%BeginPreview" to the one
// beginning "%%EndPreview", each with its line end; "" when there is none.
std::string previewOf(const std::string& eps) {
  size_t b = eps.find("%%BeginPreview"), e = eps.find("%%EndPreview");
  if (b == std::string::npos || e == std::string::npos) return "";
  return eps.substr(b, eps.find('\n', e) + 1 - b);
}

// An EPS file with a box line and a body, as the writers leave them.
std::string epsFile(const char* box, const char* trailer = "") {
  return std::string("%!PS-Adobe-3.0\n%%Title: t\n") + box +
         "\n%%Pages: 1\n%%EndComments\n%%EndProlog\n%%Page: 1 1\n0 0 moveto\nshowpage\n%%Trailer\n" +
         trailer;
}

// An 8 x 6 page image whose pixel in column x, row t from the top is
// 16 t + x: as a greymap, as a bitmap (the bit set where x + t is odd) and
// as a 24-bit bitmap of equal grey (rows bottom first, each padded to 4
// bytes), the pixel of column 5 in row 1 pure red and column 2 in row 4
// pure blue.
const int kW = 8, kH = 6;
unsigned char value(int x, int t) { return static_cast<unsigned char>(16 * t + x); }

std::string greymap(const char* comment = "# made by a test\n") {
  std::string s = std::string("P5\n") + comment + "8 6\n255\n";
  for (int t = 0; t < kH; t++)
    for (int x = 0; x < kW; x++) s += static_cast<char>(value(x, t));
  return s;
}

std::string bitmap() {
  std::string s = "P4\n8 6\n";
  for (int t = 0; t < kH; t++) {
    unsigned char b = 0;
    for (int x = 0; x < kW; x++)
      if ((x + t) % 2) b |= static_cast<unsigned char>(0x80 >> x);
    s += static_cast<char>(b);
  }
  return s;
}

void le(std::string* s, long v, int n) {
  for (int i = 0; i < n; i++) *s += static_cast<char>((v >> (8 * i)) & 255);
}

// A Windows bitmap of the page: 24 bits of equal grey (column 5 of row 1
// pure red, column 2 of row 4 pure blue), 8 bits of the grey values, or 1
// bit as the portable bitmap's; rows bottom first, each padded to 4 bytes,
// with the colour table the bit count has.
std::string windowsBitmap(int bits = 24, long width = kW, long height = kH) {
  const int rowBytes = bits == 24 ? ((3 * kW - 1) / 4 + 1) * 4 : bits == 8 ? ((kW - 1) / 4 + 1) * 4 : 4;
  const int table = bits == 8 ? 1024 : bits == 1 ? 8 : 0;
  std::string s = "BM";
  le(&s, 54 + table + rowBytes * kH, 4);
  le(&s, 0, 4);
  le(&s, 54 + table, 4);
  le(&s, 40, 4);
  le(&s, width, 4);
  le(&s, height, 4);
  le(&s, 1, 2);
  le(&s, bits, 2);
  s += std::string(24, '\0');
  s += std::string(table, '\x33');
  for (int stored = 0; stored < kH; stored++) {
    const int t = kH - 1 - stored;
    std::string row;
    if (bits == 1) row += bitmap()[7 + t];
    for (int x = 0; x < kW && bits == 8; x++) row += static_cast<char>(value(x, t));
    for (int x = 0; x < kW && bits != 1 && bits != 8; x++) {
      unsigned char v = value(x, t), b = v, g = v, r = v;
      if (x == 5 && t == 1) b = 0, g = 0, r = 255;
      if (x == 2 && t == 4) b = 255, g = 0, r = 0;
      row += static_cast<char>(b);
      row += static_cast<char>(g);
      row += static_cast<char>(r);
    }
    row.resize(rowBytes, '\0');
    s += row;
  }
  return s;
}

// At 72 dots per inch a point is a pixel: the box 2 1 5 4 takes columns
// 2 to 5 and rows 1 to 4 from the top (the page's height is 6).
const char kBox[] = "%%BoundingBox: 2 1 5 4";
const char kCropPreview[] =
    "%%BeginPreview: 4 4 8 1 % width height bits lines\n"
    "%12131415222324253233343542434445\n"
    "%%EndPreview\n";

class EpsSharedTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    dir = home + "/eps";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    setInteger("IMAGE.previewResolution", 72);
    renderer("cat '" + dir + "/page.bin'");
  }
  void TearDown() override {
    if (sh) sh->autoStartup = 0;
    ScriptTest::TearDown();
  }
  // The renderer: a script that records its arguments one a line in
  // args.txt and then runs body; IMAGE.previewer runs it as "-r%d %s".
  void renderer(const std::string& body, const char* previewer = " -r%d %s") {
    writeFile(dir + "/render.sh",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir + "/args.txt'\n" + body + "\n");
    ASSERT_EQ(chmod((dir + "/render.sh").c_str(), 0700), 0);
    setString("IMAGE.previewer", dir + "/render.sh" + previewer);
  }
  // Merges a preview into a file holding text, rendered as page; the
  // result, with the file's new text in *after.
  int merge(const std::string& text, const std::string& page, std::string* after, const char* name = "f.eps") {
    const std::string path = dir + "/" + name;
    writeFile(path, text);
    writeFile(dir + "/page.bin", page);
    drain(out);
    testing::internal::CaptureStderr();
    int r = mergePreview(path.c_str());
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    *after = readFile(path);
    return r;
  }
  // The names in the folder besides page.bin, render.sh and args.txt.
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != ".." && n != "page.bin" && n != "render.sh" && n != "args.txt" && n != "f.eps")
          names.push_back(n);
      }
      closedir(d);
    }
    return names;
  }
  std::string dir;
};

TEST_F(EpsSharedTest, PaperSizesInPoints) {
  struct {
    int index;
    double width, height;
  } cases[] = {{0, 612, 792},         {1, 612, 1008},        {2, 792, 1224}, {3, 595.44, 841.68},
               {4, 841.68, 1190.88}, {5, 612, 792},         {-1, 612, 792}};
  for (const auto& c : cases) {
    double w = 0, h = 0;
    setPaperSize(c.index, &w, &h);
    EXPECT_DOUBLE_EQ(w, c.width) << c.index;
    EXPECT_DOUBLE_EQ(h, c.height) << c.index;
  }
}

TEST_F(EpsSharedTest, GammaPrologDefinesSetcolorAndTheTransfer) {
  EXPECT_EQ(shown([] { return gammaMacro(2.2), 1; }),
            "/gamma 2.200 def %--- quasi-GAMMA CORRECTION (applied to each component separately)\n\n"
            "/setcolor {setrgbcolor} bind def\n"
            "gamma 1.0 ne {\n"
            " /yb .6848 gamma 1. sub div .1471 sub def\n"
            " /yb1 yb 1. add def\n"
            " {dup yb add div yb1 mul} settransfer\n} if\n");
}

TEST_F(EpsSharedTest, PlotHeaderNamesTheFileAndTheStoredBox) {
  plotState.file = "/tmp/plot one.eps";
  const double box[4] = {36.4, 72, 575.6, 720.5};
  for (int i = 0; i < 4; i++) sh->psBox[i] = box[i];
  int r = 0;
  std::string text = shown(plotEPShead, &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(text, std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: /tmp/plot one.eps\n%%Creator: ") + sfwna +
                      " software\n%%BoundingBox: 36 72 576 720\n%%Pages: 1\n%%DocumentFonts:\n"
                      "%%EndComments\n%%EndProlog\n%%Page: 1 1\n");
  // A name with line ends stays on its comment line.
  plotState.file = "a\nb\r%%EOF\x7f.eps";
  text = shown(plotEPShead, &r);
  EXPECT_NE(text.find("%%Title: ab%%EOF.eps\n%%Creator: "), std::string::npos) << text;
}

TEST_F(EpsSharedTest, PreviewLinesHold36BytesAndEndWithoutAnEmptyLine) {
  struct {
    int width, height;
    const char* lines;  // the data lines' lengths
  } cases[] = {
      {6, 6, "73"},          // 36 bytes: one full line, no empty one after it
      {12, 6, "73 73"},      // a multiple of 36
      {5, 8, "73 9"},        // 40 bytes: the rest on a line of its own
      {1, 1, "3"},
  };
  for (const auto& c : cases) {
    std::string text = shown([&] {
      S_EPS_PREVIEW p;
      previewBegin(&p, c.width, c.height);
      for (int i = 0; i < c.width * c.height; i++) previewByte(&p, static_cast<unsigned char>(i));
      previewEnd(&p);
      return 1;
    });
    const int n = c.width * c.height;
    const std::string first = "%%BeginPreview: " + std::to_string(c.width) + " " + std::to_string(c.height) +
                              " 8 " + std::to_string((n + 35) / 36) + " % width height bits lines\n";
    ASSERT_EQ(text.compare(0, first.size(), first), 0) << text;
    std::string lengths;
    size_t at = first.size();
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos && text.compare(at, 12, "%%EndPreview") != 0;
         at = nl + 1)
      lengths += (lengths.empty() ? "" : " ") + std::to_string(nl - at);
    EXPECT_EQ(lengths, c.lines) << c.width << "x" << c.height;
    EXPECT_EQ(text.substr(at), "%%EndPreview\n");
  }
  // The digits are the bytes in order, upper case.
  EXPECT_EQ(shown([] {
              S_EPS_PREVIEW p;
              previewBegin(&p, 3, 1);
              previewByte(&p, 0x0a);
              previewByte(&p, 0xff);
              previewByte(&p, 0x00);
              previewEnd(&p);
              return 1;
            }),
            "%%BeginPreview: 3 1 8 1 % width height bits lines\n%0AFF00\n%%EndPreview\n");
}

TEST_F(EpsSharedTest, RenderedPagesAreCroppedToTheBoundingBox) {
  // Column 5 of row 1 is red in the Windows bitmap: 0.3125 x 255 gives 79;
  // column 2 of row 4 blue: 0.1875 x 255 gives 47.
  // 8- and 1-bit bitmaps are taken, with a warning.
  const char* poor = " Warning> [246] poor choice of rendering DEVICE for gs previewer... (bmp16m or pgmraw are "
                     "recommended)\n\tHint: set  IMAGE.previewer=s_psViewer+\" -sDEVICE=bmp16m -dNOPAUSE "
                     "-sOutputFile=- -r%d -- %s\"\n";
  struct {
    const char* kind;
    std::string page;
    const char* data;
    const char* warning;
  } cases[] = {
      {"greymap", greymap(), "%12131415222324253233343542434445\n", ""},
      {"greymap without comment", greymap(""), "%12131415222324253233343542434445\n", ""},
      {"bitmap", bitmap(), "%00FF00FFFF00FF0000FF00FFFF00FF00\n", ""},
      {"24-bit bitmap", windowsBitmap(), "%1213144F22232425323334352F434445\n", ""},
      {"8-bit bitmap", windowsBitmap(8), "%12131415222324253233343542434445\n", poor},
      {"1-bit bitmap", windowsBitmap(1), "%00FF00FFFF00FF0000FF00FFFF00FF00\n", poor},
  };
  for (const auto& c : cases) {
    std::string after;
    const std::string before = epsFile(kBox);
    ASSERT_EQ(merge(before, c.page, &after), 1) << c.kind << reported;
    EXPECT_EQ(reported, c.warning) << c.kind;
    EXPECT_EQ(previewOf(after),
              std::string("%%BeginPreview: 4 4 8 1 % width height bits lines\n") + c.data + "%%EndPreview\n")
        << c.kind;
    // The preview goes after the header; every other line stays.
    std::string expected = before;
    expected.replace(0, std::strlen("%!PS-Adobe-3.0\n"), "%!PS-Adobe-3.0 EPSF-3.0\n");
    expected.insert(expected.find("%%EndProlog"), previewOf(after));
    EXPECT_EQ(after, expected) << c.kind;
  }
  // The renderer got the resolution and the file as one argument each.
  EXPECT_EQ(readFile(dir + "/args.txt"), "-r72\n" + dir + "/f.eps\n");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(EpsSharedTest, TheCropFollowsTheResolutionAndTheAtendBox) {
  struct {
    const char* what;
    std::string text;
    int res;
    const char* preview;
  } cases[] = {
      {"box at the end", epsFile("%%BoundingBox: (atend)", "%%BoundingBox: 2 1 5 4\n"), 72, kCropPreview},
      // 144 dots per inch: the box 1 0.5 2.5 2 becomes 2 1 5 4.
      {"resolution", epsFile("%%BoundingBox: 1 0.5 2.5 2"), 144, kCropPreview},
      // No usable box: the whole page.
      {"no box", epsFile("%%BoundingBox: none"), 72, nullptr},
      // A box reaching past the page on every side is limited to it.
      {"box past the page", epsFile("%%BoundingBox: -50 -50 500 500"), 72, nullptr},
  };
  std::string whole = "%%BeginPreview: 8 6 8 2 % width height bits lines\n%";
  for (int t = 0; t < kH; t++)
    for (int x = 0; x < kW; x++) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", value(x, t));
      whole += hex;
      if (t * kW + x == 35) whole += "\n%";
    }
  whole += "\n%%EndPreview\n";
  for (const auto& c : cases) {
    setInteger("IMAGE.previewResolution", c.res);
    std::string after;
    ASSERT_EQ(merge(c.text, greymap(), &after), 1) << c.what << reported;
    EXPECT_EQ(previewOf(after), c.preview ? c.preview : whole) << c.what;
  }
}

TEST_F(EpsSharedTest, MergingTwiceLeavesOnePreview) {
  std::string once, twice;
  ASSERT_EQ(merge(epsFile(kBox), greymap(), &once), 1);
  ASSERT_EQ(merge(once, greymap(), &twice), 1);
  EXPECT_EQ(twice, once);
  EXPECT_EQ(count(twice, "%%BeginPreview"), 1);
  // The file is replaced, but keeps its mode.
  ASSERT_EQ(chmod((dir + "/f.eps").c_str(), 0640), 0);
  std::string path = dir + "/f.eps";
  ASSERT_EQ(mergePreview(path.c_str()), 1);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(readFile(path), once);
  EXPECT_EQ(count(twice, "%%EndPreview"), 1);
  // A new picture replaces the old preview.
  std::string other;
  ASSERT_EQ(merge(once, bitmap(), &other), 1);
  EXPECT_EQ(count(other, "%%BeginPreview"), 1);
  EXPECT_NE(previewOf(other), previewOf(once));
}

TEST_F(EpsSharedTest, PreviewerTextNeedsExactlyOneResolutionAndOneFile) {
  struct {
    const char* previewer;
    bool accepted;
  } cases[] = {
      {" -r%d %s", true},
      {" %s -r%d", true},    // either order
      {" -r%d %s %%", false},  // a doubled percent sign counts
      {" -r%%d %s", false},
      {" -r%d %s %x", false},  // a third percent sign
      {" -r%d", false},        // only one
      {" %s %s", false},
      {" %s", false},
      {" %d %d", false},
  };
  for (const auto& c : cases) {
    renderer("cat '" + dir + "/page.bin'", c.previewer);
    unlink((dir + "/args.txt").c_str());
    std::string after;
    const std::string before = epsFile(kBox);
    EXPECT_EQ(merge(before, greymap(), &after), c.accepted ? 1 : 0) << c.previewer;
    if (c.accepted) continue;
    EXPECT_NE(reported.find("[2259] IMAGE.previewer system string MUST contain exactly 1 %d pattern (for "
                            "resolution) and 1 %s (for filename)"),
              std::string::npos)
        << c.previewer << ": " << reported;
    EXPECT_EQ(after, before) << c.previewer;
    EXPECT_FALSE(std::fopen((dir + "/args.txt").c_str(), "r")) << "run for " << c.previewer;
  }
}

TEST_F(EpsSharedTest, FileNamesReachTheRendererAsOneWord) {
  // Blanks, quotes and shell characters in the name are no command text.
  const char* name = "it's a $(touch x) \"file\";.eps";
  std::string after;
  ASSERT_EQ(merge(epsFile(kBox), greymap(), &after, name), 1) << reported;
  EXPECT_EQ(readFile(dir + "/args.txt"), "-r72\n" + dir + "/" + name + "\n");
  EXPECT_EQ(previewOf(after), kCropPreview);
  struct stat st;
  EXPECT_NE(stat((dir + "/x").c_str(), &st), 0);
  EXPECT_NE(stat("x", &st), 0);
}

TEST_F(EpsSharedTest, FailingRenderersLeaveTheFileUnchanged) {
  std::string header = "P5\n8 6\n255\n";
  struct {
    const char* what;
    std::string body;  // the renderer's script after recording its arguments
    const char* report;
  } cases[] = {
      {"fails", "exit 1", "[2258] unexpected preview output from IMAGE.previewer"},
      {"text", "echo Error: /undefined in foo", "[2258]"},
      {"no size", "printf 'P5\\n# only a comment\\n'", "[2258]"},
      {"zero width", "printf 'P5\\n0 6\\n255\\n'", "[2258]"},
      {"too wide", "printf 'P5\\n100000 6\\n255\\n'", "[2258]"},
      {"negative", "printf 'P4\\n-8 6\\n'", "[2258]"},
      {"no pixels", "printf 'P5\\n8 6\\n255\\n'", "[2265] could not read 48 data bytes from IMAGE.previewer"},
      {"bitmap header only", "printf 'BM'", "[2262] could not read 12 data bytes"},
      {"bitmap without info", "printf 'BM123456789012'", "[2263] could not read 40 data bytes"},
  };
  for (const auto& c : cases) {
    renderer(c.body);
    std::string after;
    const std::string before = epsFile(kBox);
    EXPECT_EQ(merge(before, "", &after), 0) << c.what;
    EXPECT_NE(reported.find(c.report), std::string::npos) << c.what << ": " << reported;
    EXPECT_EQ(after, before) << c.what;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
  }
  // Windows bitmaps: a top-down one (negative height), a size past the
  // limit, a bit count the reader does not take.
  renderer("cat '" + dir + "/page.bin'");
  struct {
    const char* what;
    std::string page;
  } bitmaps[] = {
      {"top-down", windowsBitmap(24, kW, -kH)},
      {"zero width", windowsBitmap(24, 0, kH)},
      {"too high", windowsBitmap(24, kW, 1L << 30)},
      {"16 bits", windowsBitmap(16)},
  };
  for (const auto& b : bitmaps) {
    std::string after;
    const std::string before = epsFile(kBox);
    EXPECT_EQ(merge(before, b.page, &after), 0) << b.what;
    EXPECT_NE(reported.find("[2258]"), std::string::npos) << b.what << ": " << reported;
    EXPECT_EQ(after, before) << b.what;
  }
}

TEST_F(EpsSharedTest, AShortPageImageLeavesZerosNotOldMemory) {
  // Only the first two rows arrive: the rest of the crop reads as 0.
  std::string page = greymap().substr(0, greymap().size() - 4 * kW);
  std::string after;
  ASSERT_EQ(merge(epsFile(kBox), page, &after), 1) << reported;
  EXPECT_EQ(previewOf(after),
            "%%BeginPreview: 4 4 8 1 % width height bits lines\n"
            "%12131415000000000000000000000000\n"
            "%%EndPreview\n");
}

TEST_F(EpsSharedTest, FilesThatAreNotPostScriptAreLeftAlone) {
  std::string after;
  EXPECT_EQ(merge("hello\n%%BoundingBox: 0 0 1 1\n", greymap(), &after), 0);
  EXPECT_NE(reported.find("[2266] mergePreview: non-Postscript file " + dir + "/f.eps"), std::string::npos)
      << reported;
  EXPECT_EQ(after, "hello\n%%BoundingBox: 0 0 1 1\n");
  writeFile(dir + "/page.bin", greymap());
  testing::internal::CaptureStderr();
  EXPECT_EQ(mergePreview((dir + "/missing.eps").c_str()), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[1823]"), std::string::npos);
}

TEST_F(EpsSharedTest, WithoutEndCommentsThePreviewGoesAtTheEnd) {
  std::string text = "%!PS-Adobe-2.0\n%%BoundingBox: 2 1 5 4\nshowpage\n";
  std::string after;
  ASSERT_EQ(merge(text, greymap(), &after), 1);
  EXPECT_NE(reported.find(" Warning> [247] no `%%EndComments' line in the postscript file " + dir + "/f.eps"),
            std::string::npos)
      << reported;
  EXPECT_EQ(after, std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 2 1 5 4\nshowpage\n") + kCropPreview);
}

TEST_F(EpsSharedTest, PreviewsOffOrPageInputRunNothing) {
  struct {
    const char* what;
    int res;
    const char* previewer;  // null: the test's renderer
    int page;
    int result;
  } cases[] = {
      {"resolution 0", 0, nullptr, 0, 1},
      {"no previewer", 72, "", 0, 1},
      {"page input", 72, nullptr, 1, 0},
  };
  for (const auto& c : cases) {
    setInteger("IMAGE.previewResolution", c.res);
    renderer("cat '" + dir + "/page.bin'");
    if (c.previewer) setString("IMAGE.previewer", c.previewer);
    unlink((dir + "/args.txt").c_str());
    sh->autoStartup = static_cast<unsigned char>(c.page);
    std::string after;
    const std::string before = epsFile(kBox);
    EXPECT_EQ(merge(before, greymap(), &after), c.result) << c.what;
    sh->autoStartup = 0;
    EXPECT_EQ(after, before) << c.what;
    EXPECT_FALSE(std::fopen((dir + "/args.txt").c_str(), "r")) << "renderer run for " << c.what;
    if (c.page) EXPECT_NE(reported.find("web page"), std::string::npos) << reported;
    else EXPECT_EQ(reported, "") << c.what;
  }
}

TEST_F(EpsSharedTest, InfoLinesNameTheCommandAndTheFile) {
  setLogical("l_info", 1);
  std::string after;
  ASSERT_EQ(merge(epsFile(kBox), greymap(), &after), 1);
  const std::string path = dir + "/f.eps";
  EXPECT_EQ(printed, " Info> running IMAGE.previewer \"" + dir + "/render.sh -r72 '" + path + "'\"\n" +
                         " Info> preview appended to file  " + path + "\n");
}

TEST_F(EpsSharedTest, TheViewerGetsTheFileAndIsWaitedFor) {
  writeFile(dir + "/view.sh", "#!/bin/sh\nsleep 0.2\nprintf '%s\\n' \"$@\" > '" + dir + "/viewed.txt'\n");
  ASSERT_EQ(chmod((dir + "/view.sh").c_str(), 0700), 0);
  setString("s_psViewer", dir + "/view.sh -q");
  const std::string path = dir + "/a b.eps";
  int r = 0;
  EXPECT_EQ(shown([&] { return psView(path.c_str()); }, &r), "\n");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(readFile(dir + "/viewed.txt"), "-q\n" + path + "\n");
  // A viewer that cannot be started.
  setString("s_psViewer", dir + "/no-such-viewer");
  testing::internal::CaptureStderr();
  EXPECT_EQ(psView(path.c_str()), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[2267] couldn't execute system call \"" + dir +
                                                        "/no-such-viewer '" + path + "'\""),
            std::string::npos);
  // Page input starts no viewer.
  setString("s_psViewer", dir + "/view.sh");
  unlink((dir + "/viewed.txt").c_str());
  sh->autoStartup = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(psView(path.c_str()), 0);
  testing::internal::GetCapturedStderr();
  sh->autoStartup = 0;
  EXPECT_FALSE(std::fopen((dir + "/viewed.txt").c_str(), "r"));
}

}  // namespace epsshared_test
