// Tests of the vector PostScript page of a feedback buffer built in code:
// token sizes checked against the floats left, pass 1's entries and keys
// (line resets, cut-off and unknown tokens, labels, stipple runs, the
// display's glyph quads), the stable far-to-near sort, dropping lines,
// and whole pages written through wr: the prolog and bounding box, colour
// steps with and without fog, dash mode, label and string texts, and the
// shading procedures at every quality rendered by ghostscript.
#include "engine/io/write/vectorps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/io/write/colorlookup.h"
#include "engine/io/write/feedbacktokens.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // paletteColor
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/io/write/fbbuild.h"
#include "tests/engine/io/write/perfile.h"
#include "tests/engine/testscript.h"
#include "tests/engine/wordline.h"

namespace vectorps_test {

using fbbuild::Fb;
using fbbuild::V;
using testshell::drain;
using testshell::readFile;
using namespace wordline;

const V kRed = {10, 20, 0.5f, 1, 0, 0};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Everything from the line "%%Page: 1 1" on.
std::string body(const std::string& eps) {
  size_t at = eps.find("%%Page: 1 1\n");
  return at == std::string::npos ? "" : eps.substr(at);
}

// The primitives' text: after the last procedure definition up to the
// closing stroke.
std::string primitives(const std::string& eps) {
  size_t from = eps.rfind("} def\n");
  const size_t shading = eps.rfind("} ifelse\n");
  if (shading != std::string::npos && (from == std::string::npos || shading > from)) from = shading + 3;
  size_t to = eps.rfind("stroke\nshowpage\n");
  if (from == std::string::npos || to == std::string::npos) return "";
  from += 6;
  return eps.substr(from, to - from);
}

TEST(FeedbackTokens, SizesAreCheckedAgainstTheFloatsLeft) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct {
    std::vector<float> b;
    int size, token;
  } cases[] = {
      {{1792, 11}, 2, 1792},
      {{1792}, 0, 1792},
      {std::vector<float>(8, 0.5f), -1, 0},
      {[] { std::vector<float> v(8, 0); v[0] = 1793; return v; }(), 8, 1793},
      {[] { std::vector<float> v(7, 0); v[0] = 1793; return v; }(), 0, 1793},
      {[] { std::vector<float> v(15, 0); v[0] = 1799; return v; }(), 15, 1799},
      {[] { std::vector<float> v(14, 0); v[0] = 1794; return v; }(), 0, 1794},
      // A polygon of n vertices is 2 + 7n floats.
      {[] { std::vector<float> v(23, 0); v[0] = 1795; v[1] = 3; return v; }(), 23, 1795},
      {[] { std::vector<float> v(22, 0); v[0] = 1795; v[1] = 3; return v; }(), 0, 1795},
      {{1795, 0}, 2, 1795},
      {{1795}, 0, 1795},
      {{1795, -1, 0, 0, 0, 0, 0, 0, 0}, 0, 1795},
      {{1795, 3e9f, 0, 0, 0, 0, 0, 0, 0}, 0, 1795},
      {{1795, nan, 0, 0, 0, 0, 0, 0, 0}, 2, 1795},
      // Values are truncated; NaN and infinities are no tokens.
      {{1792.9f, 3}, 2, 1792},
      {{nan, 0}, -1, 0},
      {{inf, 0}, -1, 2147483647},
      {{-inf, 0}, -1, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    int token = -5;
    EXPECT_EQ(fbTokenSize(c.b.data(), 0, static_cast<int>(c.b.size()), &token), c.size) << c.b[0];
    EXPECT_EQ(token, c.token) << c.b[0];
  }
  const float one[1] = {1793};
  EXPECT_EQ(fbTokenSize(one, 1, 1, nullptr), 0);
  EXPECT_EQ(fbTokenSize(one, -1, 1, nullptr), 0);
  EXPECT_EQ(fbTokenSize(nullptr, 0, 1, nullptr), 0);
}

TEST(FeedbackTokens, FixedNumbersAreWhatPrintfWrites) {
  std::vector<float> values = {0.0f, -0.0f, 0.0005f, 0.0015f, 0.0025f, -0.0004f, 0.125f, 0.375f, 2.5f, 1.0f / 3,
                               319.999f, 1e11f, -1e11f, 5e11f, 1e12f, 3e38f, -7.77e-6f,
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  // Ties of the scaled value: k / 2000 and k / 200 as floats.
  for (int k = 0; k < 4000; k++) values.push_back(k / 2000.0f), values.push_back(-k / 200.0f);
  unsigned seed = 12345;
  for (int i = 0; i < 200000; i++) {
    seed = seed * 1103515245u + 12345u;
    const float v = static_cast<float>(static_cast<int>(seed >> 1) % 2000000 - 1000000) / 997.0f;
    values.push_back(v);
  }
  for (float v : values)
    for (int d : {2, 3}) {
      char mine[64], theirs[64];
      const int n = psFixed(mine, v, d);
      std::snprintf(theirs, sizeof theirs, d == 2 ? "%.2f" : "%.3f", static_cast<double>(v));
      ASSERT_STREQ(mine, theirs) << v << " " << d;
      ASSERT_EQ(n, static_cast<int>(std::strlen(theirs)));
    }
}

class VectorPsTest : public testscript::ScriptTest, public WordLine {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_confirm", 0);
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    setLogical("l_bug", 0);
    // The built-in palette and a black background: colours equal to it
    // need no colour line.
    nkr = 0;
    if (double* gamma = ffReal("displayGamma")) *gamma = 1;
    ASSERT_EQ(rd_krcd(0), 1);
    drain(out);
    ASSERT_NE(sh->ext, nullptr);
    background = sh->ext->backgroundIndex;
    sh->ext->backgroundIndex = vkfnkr("black");
    float bg[3] = {1, 1, 1};
    paletteColor(sh->ext->backgroundIndex, bg);
    ASSERT_EQ(bg[0] + bg[1] + bg[2], 0.0f);
  }
  void TearDown() override {
    if (sh && sh->ext) sh->ext->backgroundIndex = background;
    nkr = 0;
    if (sh) {
      sh->command = nullptr;
      sh->autoStartup = 0;
    }
    ScriptTest::TearDown();
  }
  std::vector<S_PSPRIM> collect(Fb& fb, int* flags = nullptr, const S_PSLABELS* labels = nullptr) {
    std::vector<S_PSPRIM> p(fb.count() / 8 + 1);
    drain(err);
    int f = 0;
    testing::internal::CaptureStderr();
    p.resize(psCollect(fb.f.data(), fb.count(), p.data(), static_cast<int>(p.size()), labels, &f));
    reported = testing::internal::GetCapturedStderr() + drain(err);
    if (flags) *flags = f;
    return p;
  }
  // The page of fb written to home/v.eps after settings with the words of
  // a write command; window w x h, m[15] = 10, m[11] = 1, m[3] = -1 with
  // fog.
  std::string page(Fb& fb, const std::string& settings = "", const std::vector<Tok>& words = {}, bool fog = false,
                   int w = 600, int h = 400, const S_PSLABELS* labels = nullptr) {
    run(("IMAGE.orientation = \"portrait\"\nIMAGE.paperSize = 1\nIMAGE.scale = 0.0\nIMAGE.color = yes\n"
         "IMAGE.quality = 3\nIMAGE.gammaCorrection = 1.0\n" + settings).c_str());
    path = home + "/v.eps";
    unlink(path.c_str());
    build(cm_write, words);
    double m[16] = {0};
    m[15] = 10;
    m[11] = 1;
    m[3] = fog ? -1 : 1;
    const S_PSVIEW view = {w, h, 0, 0};
    drain(out);
    testing::internal::CaptureStderr();
    result = psWritePage(fb.f.data(), fb.count(), m, &view, path.c_str(), labels);
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    sh->command = nullptr;
    return readFile(path);
  }
  // Ghostscript's answer for the file: its messages, empty when it ran
  // without an error; with ppm, the page at 72 dots per inch in *pixels.
  std::string render(const std::string& file, std::string* pixels = nullptr) {
    const std::string ppm = home + "/v.ppm", log = home + "/gs.log";
    const std::string cmd = std::string("gs -q -dSAFER -dBATCH -dNOPAUSE ") +
                            (pixels ? "-sDEVICE=ppmraw -r72 -sPAPERSIZE=letter -dFIXEDMEDIA -sOutputFile='" + ppm + "' " : "-sDEVICE=nullpage ") +
                            "'" + file + "' >'" + log + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::string text = readFile(log);
    if (rc != 0) text += "\nexit " + std::to_string(rc);
    if (pixels) *pixels = readFile(ppm);
    return text;
  }
  // render() without pixels for several files in one start: each file
  // its own saved and restored job, "=== i" printed before it; a file's
  // answer is all ghostscript wrote during it, and the exit status when
  // not 0 (a file after one that stopped ghostscript answers "not run").
  std::vector<std::string> renderAll(const std::vector<std::string>& files) {
    const std::string log = home + "/gs.log";
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage" + perfile::gsJobArgs(files) + " >'" + log + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    const perfile::Answers jobs = perfile::split(readFile(log), files.size(), "===");
    std::vector<std::string> answers(files.size());
    for (size_t i = 0; i < files.size(); i++) {
      answers[i] = jobs.ran[i] ? jobs.out[i] : "not run";
      if (rc != 0) answers[i] += "\nexit " + std::to_string(rc);
    }
    return answers;
  }
  std::string path;
  int result = -1;
  int background = 0;
};

// The colour of page point (x, y) (points from the bottom left) in a
// ppm of the Letter page at 72 dots per inch.
struct Rgb {
  int r, g, b;
};
Rgb pixelAt(const std::string& ppm, int x, int y) {
  // "P6", width, height, 255, each after blanks or comment lines.
  size_t at = 0;
  int fields[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4 && at < ppm.size(); k++) {
    while (at < ppm.size() && (std::isspace(static_cast<unsigned char>(ppm[at])) || ppm[at] == '#')) {
      if (ppm[at] == '#') at = ppm.find('\n', at);
      if (at == std::string::npos) return {-1, -1, -1};
      at++;
    }
    if (k == 0) at += 2;
    while (k > 0 && at < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[at])))
      fields[k] = 10 * fields[k] + (ppm[at++] - '0');
  }
  at++;
  const int w = fields[1], h = fields[2];
  if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
  const size_t i = at + (static_cast<size_t>(h - 1 - y) * w + x) * 3;
  if (i + 2 >= ppm.size()) return {-1, -1, -1};
  return {static_cast<unsigned char>(ppm[i]), static_cast<unsigned char>(ppm[i + 1]),
          static_cast<unsigned char>(ppm[i + 2])};
}

TEST_F(VectorPsTest, PassOneMakesOneEntryPerPrimitive) {
  Fb fb;
  fb.point({1, 2, 0.25f, 1, 1, 1})
      .line({0, 0, 0.2f, 1, 0, 0}, {5, 5, 0.6f, 1, 0, 0}, true)
      .polygon({{0, 0, 0.1f, 0, 0, 1}, {9, 0, 0.9f, 0, 0, 1}, {9, 9, 0.3f, 0, 0, 1}})
      .bitmap({3, 3, 0.5f, 1, 1, 1});
  int flags = 0;
  const auto p = collect(fb, &flags);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].token, fb.f.data());
  EXPECT_FLOAT_EQ(p[0].key, 0.25f);
  EXPECT_FLOAT_EQ(p[1].key, 0.4f);
  // (smallest + largest z) / 2 of the polygon.
  EXPECT_FLOAT_EQ(p[2].key, 0.5f);
  EXPECT_EQ(flags, PS_HAS_LINES | PS_HAS_POLYGONS);
  // The line reset is a line now.
  EXPECT_EQ(fb.f[8], static_cast<float>(FB_LINE));
}

TEST_F(VectorPsTest, CutOffAndUnknownTokensMakeNoEntry) {
  struct {
    std::vector<float> tail;
    const char* message;
    size_t entries;
  } cases[] = {
      {{1793, 1, 2, 0.5f}, "", 1},                   // a point cut off
      {{1795, 5, 1, 1, 0.5f, 1, 1, 1, 1}, "", 1},    // a polygon of 5 vertices in 7 floats
      {{1795, -3}, "", 1},
      {{42, 1793, 1, 2, 0.5f, 1, 1, 1, 1}, "[2288] unknown GL_TOKEN = 42\a", 2},  // one float further
      {{1792}, "", 1},                               // a marker without its value
  };
  for (const auto& c : cases) {
    Fb fb;
    fb.point(kRed);
    fb.f.insert(fb.f.end(), c.tail.begin(), c.tail.end());
    const auto p = collect(fb);
    EXPECT_EQ(p.size(), c.entries) << c.tail[0] << " " << c.tail[1];
    if (*c.message) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    }
  }
}

TEST_F(VectorPsTest, LabelsStippleRunsAndGlyphs) {
  Fb fb;
  fb.label(PS_MARK_ATOM, {4, 4, 0.3f, 0, 1, 0}, 3)
      .pass(PS_MARK_RESIDUE)  // no bitmap: ignored
      .pass(PS_MARK_STIPPLE)
      .pass(0x3333)
      .line(kRed, kRed)
      .pass(PS_MARK_STIPPLE_END)
      .line(kRed, kRed)
      // Quads after a marker with no end marker are polygons of their own.
      .pass(PS_MARK_ATOM)
      .bitmap(kRed)
      .polygon({kRed, kRed, kRed})
      .point(kRed);
  int flags = 0;
  const auto p = collect(fb, &flags);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(fbInt(p[0].token[0]), FB_PASS_THROUGH);
  EXPECT_FLOAT_EQ(p[0].key, 0.3f);
  // The stipple marker's pattern token is read again as a marker of its own.
  EXPECT_EQ(p[1].extra, 0x3333u);
  EXPECT_EQ(p[2].extra, 0u);
  EXPECT_EQ(fbInt(p[3].token[0]), FB_PASS_THROUGH);
  EXPECT_EQ(fbInt(p[4].token[0]), FB_POLYGON);
  EXPECT_EQ(flags, PS_HAS_LINES | PS_HAS_POLYGONS);
  // The glyphs alone bring no polygons.
  Fb glyphs;
  glyphs.label(PS_MARK_ATOM, kRed, 4);
  collect(glyphs, &flags);
  EXPECT_EQ(flags, 0);
}

TEST_F(VectorPsTest, TheSortIsFarToNearAndStable) {
  Fb fb;
  const float keys[] = {0.5f, 0.9f, 0.5f, 0.1f, 0.9f, 0.5f};
  for (float z : keys) fb.point({0, 0, z, 1, 1, 1});
  auto p = collect(fb);
  psSort(p.data(), static_cast<int>(p.size()));
  const int order[] = {1, 4, 0, 2, 5, 3};  // buffer positions in sorted order
  for (size_t i = 0; i < p.size(); i++) EXPECT_EQ(p[i].token, fb.f.data() + 8 * order[i]) << i;
  S_PSPRIM a{nullptr, 0.2f, 0}, b{nullptr, 0.7f, 0};
  EXPECT_EQ(cetq(&a, &b), 1);
  EXPECT_EQ(cetq(&b, &a), -1);
  EXPECT_EQ(cetq(&a, &a), 0);
}

// Pages of thousands of primitives are sorted by counting: the same order
// as the comparison (far to near, NaN farthest, -0 equal to 0, equal keys
// in buffer order), also for entries not in buffer order.
TEST_F(VectorPsTest, LargeSortsKeepTheComparisonOrder) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> level(0, 40);
  std::uniform_real_distribution<float> any(-2, 2);
  const struct {
    const char* what;
    std::function<float(int)> key;
  } cases[] = {
      {"depths with many equal keys", [&](int) { return level(rng) / 40.0f; }},
      {"all equal", [](int) { return 0.25f; }},
      {"NaN, infinities, both zeros, negatives",
       [&](int i) {
         const float odd[] = {NAN, -NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1e-40f, -1e-40f};
         return i % 5 == 0 ? odd[i / 5 % 8] : any(rng);
       }},
  };
  auto before = [](const S_PSPRIM& a, const S_PSPRIM& b) {
    const bool an = std::isnan(a.key), bn = std::isnan(b.key);
    if (an != bn) return an;
    if (!an && a.key != b.key) return a.key > b.key;
    return a.token < b.token;
  };
  for (const auto& c : cases) {
    Fb fb;
    for (int i = 0; i < 3000; i++) fb.point({0, 0, c.key(i), 1, 1, 1});
    auto p = collect(fb);
    ASSERT_EQ(p.size(), 3000u);
    for (const bool shuffled : {false, true}) {
      std::vector<S_PSPRIM> q = p;
      if (shuffled) std::shuffle(q.begin(), q.end(), rng);
      std::vector<S_PSPRIM> want = q;
      std::sort(want.begin(), want.end(), before);
      psSort(q.data(), static_cast<int>(q.size()));
      for (size_t i = 0; i < q.size(); i++)
        ASSERT_EQ(q[i].token, want[i].token) << c.what << (shuffled ? ", shuffled" : "") << " at " << i;
    }
  }
}

TEST_F(VectorPsTest, DroppingLinesKeepsEverythingElse) {
  Fb fb;
  fb.line(kRed, kRed).point(kRed).line(kRed, kRed).line(kRed, kRed).polygon({kRed, kRed, kRed}).line(kRed, kRed);
  fb.label(PS_MARK_ATOM, kRed);
  auto p = collect(fb);
  ASSERT_EQ(p.size(), 7u);
  const int n = psDropLines(p.data(), static_cast<int>(p.size()));
  ASSERT_EQ(n, 3);
  int points = 0, polygons = 0, labels = 0;
  for (int i = 0; i < n; i++) {
    const int t = fbInt(p[i].token[0]);
    points += t == FB_POINT, polygons += t == FB_POLYGON, labels += t == FB_PASS_THROUGH;
  }
  EXPECT_EQ(points + polygons + labels, 3);
  EXPECT_EQ(labels, 1);
}

TEST_F(VectorPsTest, AnEmptyBufferIsAValidPage) {
  Fb fb;
  const std::string eps = page(fb);
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: " + path + "\n", 0), 0u) << eps.substr(0, 80);
  EXPECT_EQ(eps.find("/quality"), std::string::npos);
  EXPECT_EQ(eps.find("/tri"), std::string::npos);
  EXPECT_NE(eps.find("\n%%Page: 1 1\n"), std::string::npos);
  EXPECT_EQ(eps.substr(eps.size() - 26), "stroke\nshowpage\n%%Trailer\n");
  EXPECT_EQ(render(path), "");
}

TEST_F(VectorPsTest, BoundingBoxAndOrientation) {
  struct {
    const char* settings;
    int w, h;
    const char* box;
    bool landscape;
  } cases[] = {
      {"IMAGE.scale = 0.5\n", 600, 400, "%%BoundingBox: 156 296 456 496", false},
      // 0.9 x the portrait fit of 612 / 600.
      {"", 600, 400, "%%BoundingBox: 30 212 581 579", false},
      // Turned, the picture is 400 x 600 pixels on the paper at 0.9 x 1.32.
      {"IMAGE.orientation = \"landscape\"\n", 600, 400, "%%BoundingBox: 68 39 543 752", true},
      {"IMAGE.orientation = \"auto\"\n", 600, 400, "%%BoundingBox: 68 39 543 752", true},
      {"IMAGE.orientation = \"auto\"\n", 400, 600, "%%BoundingBox: 68 39 543 752", false},
  };
  std::vector<std::string> files;  // rendered in one start
  for (const auto& c : cases) {
    Fb fb;
    fb.point(kRed);
    const std::string eps = page(fb, c.settings, {}, false, c.w, c.h);
    ASSERT_EQ(result, 1) << reported;
    EXPECT_NE(eps.find(std::string(c.box) + "\n"), std::string::npos) << c.settings << eps.substr(0, 200);
    EXPECT_EQ(eps.find("612 0 translate 90 rotate\n") != std::string::npos, c.landscape) << c.settings;
    files.push_back(home + "/v" + std::to_string(files.size()) + ".eps");
    testshell::writeFile(files.back(), eps);
  }
  const std::vector<std::string> rendered = renderAll(files);
  for (size_t i = 0; i < files.size(); i++) EXPECT_EQ(rendered[i], "") << cases[i].settings;
}

TEST_F(VectorPsTest, ColourLinesOnlyWhereTheColourChanges) {
  // The background is black: a black point first needs no setcolor.
  Fb fb;
  fb.point({1, 1, 0.9f, 0, 0, 0})
      .point({2, 2, 0.8f, 1, 0, 0})
      .line({0, 0, 0.7f, 1, 0, 0}, {9, 9, 0.7f, 1, 0, 0})
      .polygon({{0, 0, 0.5f, 0, 1, 0}, {9, 0, 0.5f, 0, 1, 0}, {9, 9, 0.5f, 0, 1, 0}})
      .point({3, 3, 0.3f, 0, 0, 0});
  const std::string eps = page(fb, "IMAGE.quality = 1\n");
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(primitives(eps),
            "1.000 1.000 dot\n"
            "1.000 0.000 0.000 setcolor\n"
            "2.000 2.000 dot\n"
            "0.000 0.000 2.000 beginline\n9.000 9.000 line\n"
            "0.00 0.00 0.000 1.000 0.000 9.00 0.00 0.000 1.000 0.000 9.00 9.00 0.000 1.000 0.000 tri\n"
            // After a polygon the colour is the background's again.
            "3.000 3.000 dot\n");
  EXPECT_NE(eps.find("/quality 1 def"), std::string::npos);
  EXPECT_EQ(render(path), "");
  // With fog every primitive has its colour, moved toward the background
  // by its depth.
  const std::string fogged = page(fb, "", {}, true);
  EXPECT_EQ(count(primitives(fogged), "setcolor\n"), 4);
  EXPECT_NE(fogged.find("0.200 0.000 0.000 setcolor\n2.000 2.000 dot\n"), std::string::npos);
  EXPECT_NE(fogged.find("9.00 9.00 0.000 0.500 0.000 tri\n"), std::string::npos);
  // bw: grey through setcolor, no colour lines, no background rectangle.
  const std::string grey = page(fb, "", {kw(cm_bw)});
  EXPECT_NE(grey.find("/setcolor {add add 3 div setgray} bind def\n"), std::string::npos);
  EXPECT_EQ(count(primitives(grey), "setcolor"), 0);
  EXPECT_EQ(grey.find("% background"), std::string::npos);
  EXPECT_EQ(render(path), "");
}

TEST_F(VectorPsTest, StipplePatternsBecomeDashes) {
  struct {
    int pattern;
    const char* dash;
  } cases[] = {{0xFFFF, "[] 0 setdash\n"}, {0x5555, "[2] 1 setdash\n"}, {0x38E7, "[3 3] 4 setdash\n"},
               {0x3E3E, "[5 3] 6 setdash\n"}, {0x7272, "[1 2 3 2] 2 setdash\n"}, {0xC3C3, "[4] 2 setdash\n"},
               {0x1234, "[6 2] 7 setdash\n"}};
  for (const auto& c : cases) {
    Fb fb;
    fb.pass(PS_MARK_STIPPLE).pass(static_cast<float>(c.pattern)).line(kRed, kRed).line(kRed, kRed);
    fb.pass(PS_MARK_STIPPLE_END).line({0, 0, 0.1f, 1, 0, 0}, kRed);
    const std::string text = primitives(page(fb));
    const std::string dash = c.dash;
    // Written once for the run, and reset for the plain line after it.
    EXPECT_EQ(text.find(dash + "1.000 0.000 0.000 setcolor\n10.000 20.000 2.000 beginline\n10.000 20.000 line\n"
                        "10.000 20.000 2.000 beginline\n10.000 20.000 line\n[] 0 setdash\n"),
              0u)
        << c.pattern << "\n" << text;
  }
}

TEST_F(VectorPsTest, DashModeMasksPolygonsAndMarksColoursByStyle) {
  run("kr = 0\n");
  Fb fb;
  fb.polygon({{0, 0, 0.9f, 0, 1, 0}, {9, 0, 0.9f, 0, 1, 0}, {9, 9, 0.9f, 0, 1, 0}})
      .line({0, 0, 0.5f, 1, 1, 1}, {5, 5, 0.5f, 1, 1, 1})
      .line({0, 0, 0.4f, 1, 1, 1}, {5, 5, 0.4f, 1, 1, 1});
  const std::string text = primitives(page(fb, "", {kw(cm_dash)}));
  EXPECT_EQ(text,
            "1 setgray newpath 0.00 0.00 moveto 9.00 0.00 lineto 9.00 9.00 lineto closepath fill\n0 setgray\n"
            "[] 0 setdash 0.000 0.000 2.000 beginline\n5.000 5.000 line\n"
            "0.000 0.000 2.000 beginline\n5.000 5.000 line\n");
  EXPECT_EQ(render(path), "");
}

// A polygon token may hold no vertex: dash mode masks nothing for it and
// reads nothing behind it (a fuzzed buffer did).
TEST_F(VectorPsTest, APolygonWithoutVerticesWritesNothing) {
  Fb fb;
  fb.f.push_back(static_cast<float>(FB_POLYGON));
  fb.f.push_back(0);
  for (const char* word : {"", "dash"}) {
    const std::string text = primitives(page(fb, "", *word ? std::vector<Tok>{kw(cm_dash)} : std::vector<Tok>{}));
    EXPECT_EQ(text.find("newpath"), std::string::npos) << word << "\n" << text;
    EXPECT_EQ(text.find("tri\n"), std::string::npos) << word << "\n" << text;
  }
}

// Hooks naming each label's object by its marker number, the text shown
// in brackets and parentheses.
unsigned long long nextObject(void*, int, unsigned long long prev) { return prev < 2 ? prev + 1 : 0; }
const char* objectText(void*, int kind, unsigned long long object) {
  static char text[40];
  if (!object) return nullptr;
  std::snprintf(text, sizeof text, "k%d(%llu)\\", kind, object);
  return text;
}

TEST_F(VectorPsTest, LabelsAreWrittenWithTheirProceduresEscaped) {
  const S_PSLABELS hooks = {nextObject, objectText, nullptr, nullptr};
  Fb fb;
  fb.label(PS_MARK_ATOM, {5, 6, 0.9f, 0, 0, 0})
      .label(PS_MARK_RESIDUE, {7, 8, 0.8f, 0, 0, 0})
      .label(PS_MARK_ATOM, {1, 2, 0.7f, 0, 0, 0})
      .label(PS_MARK_ATOM, {1, 2, 0.6f, 0, 0, 0})  // the iterator has no third atom
      .label(PS_MARK_TORSION, {3, 4, 0.5f, 0, 0, 0})
      .label(PS_MARK_RESERVED, {3, 4, 0.4f, 0, 0, 0})
      .label(PS_MARK_BAR_ZERO, {3, 4, 0.3f, 0, 0, 0});
  const std::string eps = page(fb, "", {}, false, 600, 400, &hooks);
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(primitives(eps),
            "atla (k12\\(1\\)\\\\) 5.000 6.000 label\n"
            "rela (k11\\(1\\)\\\\) 7.000 8.000 label\n"
            "atla (k12\\(2\\)\\\\) 1.000 2.000 label\n"
            "vala (k13\\(1\\)\\\\) 3.000 4.000 label\n"
            "atla (0) 3.000 4.000 label\n");
  EXPECT_EQ(eps.find(" tri\n"), std::string::npos);
  EXPECT_NE(eps.find("/atla {/"), std::string::npos);
  EXPECT_EQ(render(path), "");
  // Stereo text repeats each label at o + x + z s.
  const std::string stereo = page(fb, "", {kw(cm_stereo)}, false, 600, 400, &hooks);
  EXPECT_NE(stereo.find("/slabel {"), std::string::npos);
  EXPECT_NE(primitives(stereo).find("atla (k12\\(1\\)\\\\) 5.000 6.000 "), std::string::npos);
  EXPECT_EQ(count(primitives(stereo), " slabel\n"), 5);
  EXPECT_EQ(render(path), "");
}

TEST_F(VectorPsTest, GraphicStringsSwitchFontsLineByLine) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  ASSERT_NE(g, nullptr);
  const int saved = g->nGraphicStrings;
  S_STLA keep[2] = {g->strings[0], g->strings[1]};
  char hidden[] = "hidden", shown[] = " a\\Ab(\ncd";
  g->strings[0] = S_STLA{};
  g->strings[0].text = hidden;
  g->strings[1] = S_STLA{};
  g->strings[1].text = shown;
  g->strings[1].dsw[0] = 1;
  g->strings[1].altFont = -1;
  g->nGraphicStrings = 2;
  // As the display draws it: each line's marker and bitmap, then its
  // glyph quads; the end marker after the last line.
  const std::vector<fbbuild::V> quad = {{10, 50, 0.1f, 1, 1, 1}, {15, 50, 0.1f, 1, 1, 1}, {15, 58, 0.1f, 1, 1, 1}};
  Fb fb;
  fb.pass(PS_MARK_STRING).bitmap({10, 50, 0.1f, 1, 1, 1}).bitmap({12, 50, 0.1f, 1, 1, 1}).polygon(quad).polygon(quad);
  fb.pass(PS_MARK_STRING).bitmap({10, 40, 0.1f, 1, 1, 1}).polygon(quad).pass(0);
  // A string whose second line is not announced.
  Fb broken;
  broken.pass(PS_MARK_STRING).bitmap({10, 50, 0.1f, 1, 1, 1}).point(kRed);
  const std::string eps = page(fb);
  const std::string cut = page(broken);
  g->strings[0] = keep[0];
  g->strings[1] = keep[1];
  g->nGraphicStrings = saved;
  ASSERT_EQ(result, 1) << reported;
  const std::string text = primitives(body(eps).substr(0));
  EXPECT_NE(text.find("1.000 1.000 1.000 setcolor\n/stla {/"), std::string::npos) << text;
  EXPECT_NE(text.find("10.000 50.000 moveto stla (a) show\n aula (b\\() show\n10.000 40.000 moveto stla (cd) show\n"),
            std::string::npos)
      << text;
  EXPECT_NE(cut.find("10.000 50.000 moveto stla (a) show\n aula (b\\() show\n"), std::string::npos);
  EXPECT_NE(reported.find("[2290] in displayed string #2\a"), std::string::npos) << reported;
}

TEST_F(VectorPsTest, TrianglesAreShadedAtEveryQuality) {
  // One triangle of page points (106, 296), (406, 296), (256, 596) at
  // IMAGE.scale 1 on a 600 x 400 window: x0 = 6, y0 = 196.
  for (int q = 1; q <= 5; q++) {
    for (const bool uniform : {true, false}) {
      Fb fb;
      if (uniform)
        fb.polygon({{100, 100, 0.5f, 1, 0, 0}, {400, 100, 0.5f, 1, 0, 0}, {250, 400, 0.5f, 1, 0, 0}});
      else
        fb.polygon({{100, 100, 0.5f, 1, 0, 0}, {400, 100, 0.5f, 0, 1, 0}, {250, 400, 0.5f, 0, 0, 1}});
      page(fb, "IMAGE.scale = 1.0\nIMAGE.quality = " + std::to_string(q) + "\n", {kw(cm_reverse)});
      ASSERT_EQ(result, 1) << reported;
      std::string ppm;
      ASSERT_EQ(render(path, &ppm), "") << q;
      const Rgb c = pixelAt(ppm, 256, 396), outside = pixelAt(ppm, 20, 250);
      EXPECT_EQ(outside.r + outside.g + outside.b, 3 * 255) << q;  // white paper
      if (uniform) {
        EXPECT_GT(c.r, 240) << q;
        EXPECT_LT(c.g + c.b, 20) << q;
        continue;
      }
      // Around the centre the colours average to the mean; near each
      // corner its colour leads.
      int sum[3] = {0, 0, 0};
      for (int dx = -20; dx <= 20; dx++)
        for (int dy = -20; dy <= 20; dy++) {
          const Rgb p = pixelAt(ppm, 256 + dx, 396 + dy);
          sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
        }
      for (int k = 0; k < 3; k++) EXPECT_NEAR(sum[k] / (41 * 41), 85, 40) << q << " " << k;
      if (q >= 2) {
        const Rgb a = pixelAt(ppm, 130, 305), b = pixelAt(ppm, 380, 305), t = pixelAt(ppm, 256, 570);
        EXPECT_GT(a.r, a.g + a.b) << q;
        EXPECT_GT(b.g, b.r + b.b) << q;
        EXPECT_GT(t.b, t.r + t.g) << q;
      }
    }
  }
}

TEST_F(VectorPsTest, MixedScenesAskBeforeTheFileIsWritten) {
  Fb fb;
  fb.polygon({kRed, kRed, kRed}).line(kRed, kRed);
  // Not interactive: no question, both written.
  setLogical("l_confirm", 1);
  const std::string eps = page(fb);
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(printed.find("Confirm>"), std::string::npos);
  EXPECT_NE(primitives(eps).find(" line\n"), std::string::npos);
}

TEST_F(VectorPsTest, TheTitleKeepsNoControlCharacters) {
  Fb fb;
  run("IMAGE.scale = 0.0\n");
  path = home + "/a\nb.eps";
  build(cm_write, {});
  double m[16] = {0};
  m[15] = 10;
  const S_PSVIEW view = {600, 400, 0, 0};
  ASSERT_EQ(psWritePage(fb.f.data(), 0, m, &view, path.c_str(), nullptr), 1) << drain(err);
  sh->command = nullptr;
  const std::string eps = readFile(path);
  EXPECT_NE(eps.find("%%Title: " + home + "/ab.eps\n"), std::string::npos) << eps.substr(0, 100);
  unlink(path.c_str());
}

}  // namespace vectorps_test
