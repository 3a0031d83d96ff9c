// read map through the command loop: CCP4 images and XPLOR text written by
// the engine's map writer and standard XPLOR files made by a small writer
// here (a, b, c triples, sections along z numbered by their index); the
// headers and grids read back, the map names, the errors and what is left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/projectfile/mapfiles.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace rdmap_test {

int word(const S_VAMP* m, int w) {
  int v;
  std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * (w - 1), 4);
  return v;
}

float fword(const S_VAMP* m, int w) {
  float v;
  std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * (w - 1), 4);
  return v;
}

S_VAMP* mapNamed(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_MAP ? static_cast<S_VAMP*>(v) : nullptr;
}

// A value of the standard fixture at grid point (x, y, z).
float valueAt(int x, int y, int z) { return static_cast<float>(0.5 * x - 0.25 * y + 1.5 * z + 0.125); }

// A standard XPLOR file: along x a (ax0..ax1), y b, z c, sections along z
// numbered by their index, x fastest, closed by -9999 and the statistics.
struct Standard {
  int n[3] = {8, 10, 12};
  int lo[3] = {-2, 5, 3};
  int hi[3] = {1, 7, 4};
  const char* cell = "  4.00000E+01  5.00000E+01  6.00000E+01  9.00000E+01  1.00000E+02  9.00000E+01";
  bool leadingBlank = true;
  int width = 12;  // of the first value
  std::string text() const {
    char b[256];
    std::string s = leadingBlank ? "\n" : "";
    s += "       2 !NTITLE\n a standard map\n second title\n";
    std::snprintf(b, sizeof b, "%8d%8d%8d%8d%8d%8d%8d%8d%8d\n", n[0], lo[0], hi[0], n[1], lo[1], hi[1], n[2], lo[2],
                  hi[2]);
    s += b;
    s += std::string(cell) + "\nZYX\n";
    for (int z = lo[2]; z <= hi[2]; z++) {
      std::snprintf(b, sizeof b, "%8d", z);
      s += b;
      int j = 0;
      for (int y = lo[1]; y <= hi[1]; y++)
        for (int x = lo[0]; x <= hi[0]; x++, j++) {
          if (j % 6 == 0) s += "\n";
          bool first = z == lo[2] && j == 0;
          std::snprintf(b, sizeof b, "%*.5E", first ? width : 12, valueAt(x, y, z));
          s += b;
        }
      s += "\n";
    }
    return s + "   -9999\n  0.1000E+01  0.1000E+01\n";
  }
};

class RdMapTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  void write(const std::string& file, const std::string& text) { testshell::writeFile(home + "/" + file, text); }
  std::string all() const { return printed + reported; }
  // A map variable nc x nr x ns with starts, intervals, a skew cell, the
  // axes given (column, row, section) and distinct values.
  S_VAMP* makeMap(const char* name, int nc, int nr, int ns, const int axes[3]) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    long long n = 1024 + 4LL * nc * nr * ns;
    m->fi = std::calloc(static_cast<size_t>(n), 1);
    m->bytes = n;
    m->layers = 1;
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    int32_t* w = static_cast<int32_t*>(m->fi);
    w[0] = nc, w[1] = nr, w[2] = ns, w[3] = 2;
    w[4] = -3, w[5] = 2, w[6] = 7;
    w[7] = 20, w[8] = 30, w[9] = 40;
    float* f = reinterpret_cast<float*>(w);
    f[10] = 41.5f, f[11] = 52.25f, f[12] = 63;
    f[13] = static_cast<float>(M_PI / 2), f[14] = static_cast<float>(100 * M_PI / 180), f[15] = static_cast<float>(M_PI / 2);
    w[16] = axes[0], w[17] = axes[1], w[18] = axes[2];
    std::memcpy(static_cast<char*>(m->fi) + 208, "MAP ", 4);
    std::memcpy(static_cast<char*>(m->fi) + 224, "made in a test", 14);
    for (long long k = 0; k < (n - 1024) / 4; k++) m->grid[k] = static_cast<float>(std::sin(0.37 * k) * 3 - 1);
    return m;
  }
  // The header words and grid of b equal those of a (text precision).
  void expectSameMap(const S_VAMP* a, const S_VAMP* b, const char* what) {
    ASSERT_TRUE(a && b) << what;
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 18, 19}) EXPECT_EQ(word(b, w), word(a, w)) << what << " word " << w;
    for (int w = 11; w <= 16; w++) EXPECT_NEAR(fword(b, w), fword(a, w), 1e-4 * std::fabs(fword(a, w))) << what << w;
    long long n = static_cast<long long>(word(a, 1)) * word(a, 2) * word(a, 3);
    for (long long k = 0; k < n; k++)
      ASSERT_NEAR(b->grid[k], a->grid[k], 1e-5 * std::fabs(a->grid[k]) + 1e-6) << what << " value " << k;
  }
};

TEST_F(RdMapTest, StandardLayoutReadsItsTriplesAlongABC) {
  Standard s;
  write("std.xplor", s.text());
  run("read map xplor \"std.xplor\"\n");
  S_VAMP* m = mapNamed("m_std");
  ASSERT_NE(m, nullptr) << all();
  EXPECT_NE(all().find(" Info> map  m_std (2 * 3 * 4, 2 Kbytes) loaded from"), std::string::npos) << all();
  const int words[][2] = {{1, 4}, {2, 3}, {3, 2}, {4, 2}, {5, -2}, {6, 5}, {7, 3}, {8, 8}, {9, 10}, {10, 12},
                          {17, 1}, {18, 2}, {19, 3}, {56, 2}};
  for (const auto& w : words) EXPECT_EQ(word(m, w[0]), w[1]) << "word " << w[0];
  EXPECT_FLOAT_EQ(fword(m, 12), 50.f);
  EXPECT_FLOAT_EQ(fword(m, 15), static_cast<float>(100 * 0.017453292519943));
  EXPECT_EQ(std::string(static_cast<const char*>(m->fi) + 224), " a standard map\n second title");
  EXPECT_EQ(m->bytes, 8 * 24 + 2048);
  for (int z = 3; z <= 4; z++)
    for (int y = 5; y <= 7; y++)
      for (int x = -2; x <= 1; x++)
        EXPECT_FLOAT_EQ(m->grid[(z - 3) * 12 + (y - 5) * 4 + (x + 2)], valueAt(x, y, z)) << x << y << z;
  EXPECT_FLOAT_EQ(fword(m, 20), valueAt(-2, 7, 3));
  EXPECT_FLOAT_EQ(fword(m, 21), valueAt(1, 5, 4));
  // Without the leading blank line, and through read map (no CCP4 header).
  s.leadingBlank = false;
  write("std2.map", s.text());
  run("read map \"std2\"\n");
  EXPECT_NE(reported.find("[283]"), std::string::npos) << all();
  expectSameMap(m, mapNamed("m_std2"), "no blank line");
}

// Written by the engine's writer (section triple first) and read back; a
// standard file read, written and read again. Grids of unequal counts, so
// only one layout fits each file.
TEST_F(RdMapTest, BothLayoutsRoundTripThroughTheWriter) {
  const struct {
    int nc, nr, ns;
    int axes[3];
  } cases[] = {{5, 3, 2, {1, 2, 3}}, {2, 7, 4, {3, 1, 2}}, {3, 3, 3, {1, 2, 3}}, {1, 1, 1, {1, 2, 3}}};
  for (const auto& c : cases) {
    S_VAMP* m = makeMap("m_own", c.nc, c.nr, c.ns, c.axes);
    ASSERT_EQ(wrMap(m, 1), 1);
    run("read map xplor \"own\"\n");  // replaces the written variable
    ASSERT_NE(mapNamed("m_own"), nullptr) << all();
    EXPECT_NE(reported.find(" Warning> map with name 'm_own' already exists. Overwriting."), std::string::npos)
        << reported;
    expectSameMap(makeMap("m_ref", c.nc, c.nr, c.ns, c.axes), mapNamed("m_own"), "own layout");
  }
  Standard s;
  s.lo[2] = s.hi[2] = 0;  // one section: the standard and the own layout differ in counts
  write("std.xplor", s.text());
  run("read map xplor \"std.xplor\"\n");
  S_VAMP* standard = mapNamed("m_std");
  ASSERT_NE(standard, nullptr) << all();
  ASSERT_EQ(wrMap(standard, 1), 1);  // std.map in the own layout
  run("read map \"std.map\" name=\"back\"\n");
  expectSameMap(mapNamed("m_std"), mapNamed("back"), "standard, written, read");
}

// Damaged files: each fails with its message at its line, and no map is
// left. The fixture's lines: 1 count, 2-3 titles, 4 sectioning, 5 cell,
// 6 axes, 7 section, 8-9 values, 10 section, 11-12 values, 13-14 footer.
TEST_F(RdMapTest, DamagedXplorFilesFailAtTheirLine) {
  auto edited = [](std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  auto firstLines = [](const std::string& text, int lines) {  // the blank line counts
    size_t at = 0;
    for (int k = 0; k < lines; k++) at = text.find('\n', at) + 1;
    return text.substr(0, at);
  };
  Standard s;
  const std::string good = s.text();
  Standard narrow;
  narrow.width = 11;
  Standard backwards;
  backwards.hi[0] = -3;
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"no title count", edited(good, "       2 !NTITLE", "two"), "[3616] wrong NTITLE record in file bad.map"},
      {"title count 0", edited(good, "       2 !NTITLE", "       0"), "[3617] bad SECTIONING record in file bad.map\n"},
      {"eight integers", edited(good, "       3       4\n", "       3\n"),
       "[3617] bad SECTIONING record in file bad.map\n       8      -2       1      10       5       7      12       3\n"},
      {"last below first", backwards.text(), "[3617] bad SECTIONING record"},
      {"five cell values", edited(good, "  9.00000E+01\nZYX", "\nZYX"), "[3619] while reading xplor map from file bad.map, line 5"},
      {"axis letters repeated", edited(good, "ZYX", "YYY"), "[3619] while reading xplor map from file bad.map, line 6"},
      {"axis letter outside", edited(good, "ZYX", "ZYW"), "line 6"},
      {"first section numbered 9", edited(good, "ZYX\n       3", "ZYX\n       9"), "line 7"},
      {"a value 11 wide", narrow.text(), "[3619] while reading xplor map from file bad.map, line 8"},
      {"a value not a number", edited(good, " 2.37500E+00", " 2.37500E+0x"), "line 8"},
      {"last value line missing", firstLines(good, 11), "line 11"},
      {"more sections than lines", edited(good, "      12       3       4\n", "      12       3  100000\n"), "[3619]"},
  };
  for (const auto& c : cases) {
    write("bad.map", c.text);
    run("read map xplor \"bad.map\"\n");
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.what << ": " << reported;
    EXPECT_EQ(mapNamed("m_bad"), nullptr) << c.what;
  }
  write("bad.map", good);
  run("read map xplor \"bad.map\"\n");
  EXPECT_NE(mapNamed("m_bad"), nullptr) << reported;
}

TEST_F(RdMapTest, FileListsAndNames) {
  const int axes[3] = {1, 2, 3};
  std::vector<std::string> bytes;
  for (const char* name : {"m_a", "m_b", "m_c"}) {
    S_VAMP* m = makeMap(name, 5, 3, 2, axes);
    m->grid[0] = name[2];  // which file a map came from
    ASSERT_EQ(wrMap(m, 0), 1);
  }
  run("read map \"a,b,c\"\n");
  for (const char* name : {"m_a", "m_b", "m_c"}) {
    S_VAMP* m = mapNamed(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->grid[0], name[2]) << name;
  }
  EXPECT_NE(printed.find(" Info> map  m_b  (2 * 3 * 5, 1 Kbytes) loaded from \"b.map\"\n"), std::string::npos)
      << printed;
  run("read map \"a,b,c\" name=\"x,y\"\n");
  EXPECT_EQ(mapNamed("x")->grid[0], 'a');
  EXPECT_EQ(mapNamed("y")->grid[0], 'b');
  EXPECT_EQ(sh->currentMap, mapNamed("m_c"));
  // An XPLOR file in the list is read after its warning, and so are the
  // files behind it.
  Standard s;
  write("std.map", s.text());
  run("read map \"std,a\" name=\"p,q\"\n");
  EXPECT_NE(reported.find(" Warning> [283] std.map is not in CCP4 format, trying XPLOR format"), std::string::npos)
      << reported;
  ASSERT_NE(mapNamed("p"), nullptr) << all();
  EXPECT_EQ(word(mapNamed("p"), 1), 4);
  ASSERT_NE(mapNamed("q"), nullptr) << all();
  // Longer than a CCP4 header but without its signature: XPLOR as well.
  Standard wide;
  wide.hi[0] = 20;
  write("wide.map", wide.text());
  ASSERT_GT(wide.text().size(), 1024u);
  run("read map \"wide\"\n");
  EXPECT_NE(reported.find("[283] wide.map is not in CCP4 format"), std::string::npos) << reported;
  ASSERT_NE(mapNamed("m_wide"), nullptr) << all();
  EXPECT_EQ(word(mapNamed("m_wide"), 1), 23);
  // A name held by a real, for either reader.
  run("r_x = 1.5\n");
  for (const char* line : {"read map \"a\" name=\"r_x\"\n", "read map \"std\" name=\"r_x\"\n"}) {
    run(line);
    EXPECT_NE(reported.find("[3992] unable to create a map with name 'r_x'. Name is used."), std::string::npos)
        << line << reported;
    int type = 0;
    fnimnaValue("r_x", &type);
    EXPECT_EQ(type, WD_REAL) << line;
  }
}

TEST_F(RdMapTest, XplorBlockSizeInTheNotice) {
  const int axes[3] = {1, 2, 3};
  ASSERT_EQ(wrMap(makeMap("m_ten", 10, 10, 10, axes), 1), 1);
  run("read map xplor \"ten\"\n");
  EXPECT_NE(reported.find(" Info> map  m_ten (10 * 10 * 10, 9 Kbytes) loaded from \"ten.map\""), std::string::npos)
      << reported;
}

}  // namespace rdmap_test
