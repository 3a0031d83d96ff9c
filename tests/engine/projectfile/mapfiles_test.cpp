// Map and structure-factor files: the exact bytes of a binary map (its
// big-endian stamp whatever order the map was read in), a map read back
// equal to its source, the X-PLOR text (sections, lines of six values,
// full labels), the files of several maps, reflection lines of a table
// read from CSV, and the errors of both writers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/maps/mapimage.h"
#include "engine/projectfile/mapfiles.h"
#include "engine/projectfile/recmap.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/mapfixture.h"
#include "tests/engine/testshell.h"

namespace mapfiles_test {

class MapFilesTest : public mapfixture::MapTest {
protected:
  void SetUp() override {
    MapTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  // Lexes and evaluates "write <form> <words>" as the command loop does,
  // takes the form's noun and calls the writer on the words left.
  int write(int form, const std::string& words, const std::function<int()>& writer) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    std::string line = std::string("write ") + (form == cm_map ? "map " : "factor ") + words;
    sh->rawLine = msncpy(line.c_str(), -1);
    EXPECT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    EXPECT_EQ(vkpcll(), 1) << line;
    gecmop(form);
    testing::internal::CaptureStderr();
    int r = writer();
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  int writeMap(const std::string& words, S_VAMP* map = nullptr, int text = 0) {
    return write(cm_map, words, [=] { return wrMap(map, text); });
  }
  int writeFactor(const std::string& words) { return write(cm_factor, words, [] { return wrFactor(); }); }
  std::string file(const std::string& name) { return testshell::readFile(home + "/" + name); }
  static uint32_t be32(const std::string& b, size_t at) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
  }
  static float bef(const std::string& b, size_t at) {
    uint32_t v = be32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
};

// A 2 x 2 x 1 map is 1024 + 16 bytes: numeric words big-endian, angles in
// degrees, "MAP ", the flag byte and the big-endian stamp, grid values.
TEST_F(MapFilesTest, BinaryMapBytes) {
  for (unsigned shown : {0u, 0x800u}) {
    S_VAMP* m = makeMap("m_d", 2, 2, 1, 1);
    m->flags |= shown;
    // A stamp of little-endian data, as a map read from such a file holds.
    std::memcpy(static_cast<char*>(m->fi) + 212, "\x44\x41\x00\x00", 4);
    ASSERT_EQ(writeMap("m_d"), 1);
    EXPECT_EQ(printed, " Info> 1 map written to file  d.map\n");
    std::string b = file("d.map");
    ASSERT_EQ(b.size(), 1040u);
    EXPECT_EQ(b.substr(208, 4), "MAP ");
    EXPECT_EQ(b.substr(212, 4), std::string("\x11\x11\x00\x00", 4));
    EXPECT_EQ(b[204], shown ? 1 : 0);
    EXPECT_EQ(be32(b, 0), 2u);
    EXPECT_EQ(be32(b, 8), 1u);
    EXPECT_EQ(be32(b, 36), 30u);  // word 10
    EXPECT_NEAR(bef(b, 52), 90.0f, 1e-4);
    EXPECT_NEAR(bef(b, 56), 60.0f, 1e-4);
    EXPECT_EQ(b.substr(224, 7), "a label");
    EXPECT_EQ(bef(b, 1024), 0.5f);
    EXPECT_EQ(bef(b, 1036), 3.5f);
    // The map keeps its angles in radians.
    EXPECT_NEAR(static_cast<const float*>(m->fi)[13], M_PI / 2, 1e-6);
    run("delete m_d\n");
  }
}

// A map read from a little-endian project record is written big-endian with the
// big-endian stamp, and reading the file back gives the source grid.
TEST_F(MapFilesTest, LittleEndianMapWrittenBigEndianAndReadBack) {
  S_VAMP* src = makeMap("m_src", 3, 2, 2, 2);
  RecOut image;
  mapBytes(image, src);
  std::string little = image.b;
  for (int w = 0; w < 256 + 24; w++) {
    bool copied = (w >= 37 && w < 48) || w == 52 || (w >= 56 && w < 256);
    if (!copied) std::swap(little[4 * w], little[4 * w + 3]), std::swap(little[4 * w + 1], little[4 * w + 2]);
  }
  std::memcpy(&little[212], "\x44\x41\x00\x00", 4);
  // The map comes from a project record holding the little-endian image.
  vkbbuilder::Project p;
  p.add("m_le", WD_MAP, vkbbuilder::Body().raw(little));
  put(p);
  ASSERT_EQ(readAll(), 1);
  ASSERT_NE(value<S_VAMP>("m_le", WD_MAP), nullptr);
  ASSERT_EQ(writeMap("m_le"), 1);
  std::string b = file("le.map");
  ASSERT_EQ(b.size(), image.b.size());
  EXPECT_EQ(b.substr(212, 4), std::string("\x11\x11\x00\x00", 4));
  EXPECT_EQ(be32(b, 0), 3u);
  S_VAMP back{};
  ASSERT_EQ(rdBufferMap(b.data(), static_cast<long long>(b.size()), &back, 0), 1);
  EXPECT_EQ(back.layers, 2);
  ASSERT_EQ(back.bytes, src->bytes);
  EXPECT_EQ(std::memcmp(back.grid, src->grid, 4 * 24), 0);
  for (int w : {1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 17, 18, 19, 41})
    EXPECT_EQ(recmap::word(static_cast<const unsigned char*>(back.fi), w),
              recmap::word(static_cast<const unsigned char*>(src->fi), w))
        << "word " << w;
  EXPECT_NEAR(static_cast<const float*>(back.fi)[14], M_PI / 3, 1e-6);  // word 15, in radians
  EXPECT_EQ(std::string(static_cast<const char*>(back.fi) + 224, 7), "a label");
  freeMap(&back);
}

// The X-PLOR text: title, sectioning record with the section axis first,
// cell, axis letters, then per section its number and its values six to
// a line; only the first layer.
TEST_F(MapFilesTest, XplorText) {
  const struct {
    int nc, nr, ns, layers;
    const char* values;
  } cases[] = {
      {7, 1, 1, 2,
       "      30       0       0      20       0       0      10       0       6\n"
       " 4.00000E+01 5.00000E+01 6.00000E+01 9.00000E+01 6.00000E+01 9.00000E+01\n"
       "ZYX\n"
       "       0\n"
       " 5.00000E-01 1.50000E+00 2.50000E+00 3.50000E+00 4.50000E+00 5.50000E+00\n"
       " 6.50000E+00\n"},
      {2, 1, 2, 1,
       "      30       0       1      20       0       0      10       0       1\n"
       " 4.00000E+01 5.00000E+01 6.00000E+01 9.00000E+01 6.00000E+01 9.00000E+01\n"
       "ZYX\n"
       "       0\n"
       " 5.00000E-01 1.50000E+00\n"
       "       1\n"
       " 2.50000E+00 3.50000E+00\n"},
  };
  for (const auto& c : cases) {
    S_VAMP* m = makeMap("m_x", c.nc, c.nr, c.ns, c.layers);
    ASSERT_EQ(writeMap("m_x \"x.xpl\"", nullptr, 1), 1);
    EXPECT_EQ(printed, " Info> 1 map written to file  x.xpl\n");
    EXPECT_EQ(file("x.xpl"), std::string("\n       1\na label\n") + c.values) << c.nc << "x" << c.nr;
    EXPECT_EQ(m->layers, c.layers);
    run("delete m_x\n");
  }
}

// Labels fill all 800 bytes, blank-padded without a NUL: the title is the
// 800 bytes, its line feeds counted, and nothing of the grid after them.
TEST_F(MapFilesTest, XplorTitleWithFullLabels) {
  S_VAMP* m = makeMap("m_t", 2, 1, 1, 1);
  std::string labels(800, ' ');
  labels.replace(0, 11, "first label");
  labels[79] = '\n';
  labels.replace(720, 10, "last label");
  std::memcpy(static_cast<char*>(m->fi) + 224, labels.data(), 800);
  // Bytes without a NUL right after the labels, then a NUL.
  m->grid[0] = 0.1f;
  m->grid[1] = 0.0f;
  ASSERT_EQ(writeMap("", m, 1), 1);
  std::string t = file("t.map");
  std::string head = "\n       2\n" + labels + "\n";
  ASSERT_GE(t.size(), head.size());
  EXPECT_EQ(t.substr(0, head.size()), head);
  EXPECT_EQ(t.substr(head.size(), 8), "      30");
}

// Which maps go to which files: the given map, the command's maps and
// strings in order, or every map; a scratch map is "map".
TEST_F(MapFilesTest, SeveralMaps) {
  makeMap("m_a", 2, 1, 1, 1);
  makeMap("m_b", 1, 2, 1, 1);
  makeMap("m_c", 1, 1, 1, 1);
  const struct {
    const char* words;
    bool givenA;
    const char* printed;
  } cases[] = {
      {"", false,
       " Info> 1 map written to file  a.map\n Info> 1 map written to file  b.map\n"
       " Info> 1 map written to file  c.map\n"},
      {"m_b \"one\"", false, " Info> 1 map written to file  one.map\n"},
      {"m_b \"one.x\" \"two\"", true,
       " Info> 1 map written to file  one.x\n Info> 1 map written to file  two.map\n"},
      {"m_c m_a", false, " Info> 1 map written to file  c.map\n Info> 1 map written to file  a.map\n"},
      {"-m_a", false, " Info> 1 map written to file  map.map\n"},
  };
  for (const auto& c : cases) {
    S_VAMP* a = value<S_VAMP>("m_a", WD_MAP);
    EXPECT_EQ(writeMap(c.words, c.givenA ? a : nullptr), 1) << c.words;
    EXPECT_EQ(printed, c.printed) << c.words;
    EXPECT_EQ(reported, "") << c.words;
  }
  EXPECT_EQ(file("one.x").size(), 1024u + 8);
  EXPECT_EQ(file("two.map").size(), 1024u + 8);
  // The negated map is a nameless temporary of the scratch buffer.
  std::string negated = file("map.map");
  ASSERT_EQ(negated.size(), 1024u + 8);
  EXPECT_EQ(bef(negated, 1028), -1.5f);
}

// No map anywhere fails; a file that cannot be opened is skipped and the
// next map still written.
TEST_F(MapFilesTest, MapErrors) {
  EXPECT_EQ(writeMap(""), 0);
  EXPECT_NE(reported.find("[2847] maps not loaded/created"), std::string::npos) << reported;
  makeMap("m_a", 1, 1, 1, 1);
  makeMap("m_b", 1, 1, 1, 1);
  EXPECT_EQ(writeMap("m_a \"nodir/a\" m_b"), 1);
  EXPECT_NE(reported.find("[3180]"), std::string::npos) << reported;
  EXPECT_EQ(printed, " Info> 1 map written to file  b.map\n");
  EXPECT_EQ(file("b.map").size(), 1028u);
}

const char kFactors[] =
    "h,k,l,fobs,sigma,intensity_a,name\n"
    "1,2,3,10.5,0.25,7,x\n"
    "-4,0,12,-999.0,1.5,-999,y\n"
    "0,0,1,3.25,-999.0,12,z\n";

// Reflection lines: h, k, l, then every further integer or real column,
// missing values left out, names cut to nine characters.
TEST_F(MapFilesTest, FactorLinesFromCsv) {
  ASSERT_NE(csvTable("f", kFactors), nullptr);
  // Indexes held as reals are rounded to integers.
  ASSERT_NE(csvTable("r", "h,k,l,fobs\n1.0,2,-2.999999,1.25\n"), nullptr);
  const struct {
    const char* words;
    const char* file;
    const char* lines;
    const char* printed;
    const char* reported;
  } cases[] = {
      {"f", "f.hkl",
       "INDE    1    2    3 fobs   10.500 sigma    0.250 intensity        7\n"
       "INDE   -4    0   12 sigma    1.500\n"
       "INDE    0    0    1 fobs    3.250 intensity       12\n",
       " Info> 3*6 factor components written to file  f.hkl\n", "[2842] ignored element of type  "},
      {"f f.h f.k f.l f.sigma \"s\"", "s.hkl",
       "INDE    1    2    3 sigma    0.250\n"
       "INDE   -4    0   12 sigma    1.500\n"
       "INDE    0    0    1\n",
       " Info> 3*4 factor components written to file  s.hkl\n", nullptr},
      {"r", "r.hkl", "INDE    1    2   -3 fobs    1.250\n", " Info> 1*4 factor components written to file  r.hkl\n",
       nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeFactor(c.words), 1) << c.words;
    EXPECT_EQ(file(c.file), c.lines) << c.words;
    EXPECT_EQ(printed, c.printed) << c.words;
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
    else EXPECT_EQ(reported, "") << c.words;
  }
}

TEST_F(MapFilesTest, FactorErrors) {
  ASSERT_NE(csvTable("f", kFactors), nullptr);
  ASSERT_NE(csvTable("g", "k,h,l,fobs\n1,2,3,4.5\n"), nullptr);
  ASSERT_NE(csvTable("two", "h,k\n1,2\n"), nullptr);
  ASSERT_NE(csvTable("short", "a\n1.5\n"), nullptr);
  const struct {
    const char* words;
    int result;
    const char* reported;
  } cases[] = {
      {"", 0, "[2839] factors not loaded/created"},
      {"g", 0, "[2846] h, k or l not found"},
      {"two", 0, "[2846] h, k or l not found"},
      {"f f.h f.l f.k", 0, "[2846] h, k or l not found"},
      {"f f.h f.k f.l short.a", 1, "[2843] array short.a has incompatible length"},
      {"f f.h f.k f.l 12 f.fobs", 1, "[2845] ignored argument of type  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeFactor(c.words), c.result) << c.words;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.words << " reported: " << reported;
  }
  // The lines of the last case: the integer was passed over.
  EXPECT_EQ(file("f.hkl"), "INDE    1    2    3 fobs   10.500\nINDE   -4    0   12\nINDE    0    0    1 fobs    3.250\n");
}

}  // namespace mapfiles_test
