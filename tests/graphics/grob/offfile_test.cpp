// The OFF reader through read grob (the corpus, header letters, faces as
// fans, face and vertex colours, counts and bad input) and the writer
// read back.
#include "graphics/grob/offfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/grob/grob.h"  // nofMaterials
#include "engine/shell/vars/vardelete.h"
#include "tests/engine/testscript.h"

namespace offfile_test {

// OFF files, from the assimp corpus or written on the spot, are read by the script command read
// grob, and the resulting record and messages are compared with expected values. The tests share
// one fixture, whose helpers write and read a text and turn the index arrays of a record into
// vectors. Accepted files are checked by their arrays and warnings, refused ones by their error
// and the missing variable. The last test fills a record by hand, writes it with wrGrobOFF and
// reads it back.
const std::string kCorpus = "/usr/share/assimp/models/OFF/";

class OffTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it must be asked for here
    // before the home is used.
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  // read grob of a file in the home holding text, as variable g.
  S_VAGROB* read(const std::string& text, const std::string& file = "t.off") {
    // A later text with the same file name replaces the earlier one, so a test can run many cases
    // through one path.
    testshell::writeFile(home + "/" + file, text);
    run(("read grob \"" + home + "/" + file + "\" name=\"g\"\n").c_str());
    return grobNamed("g");
  }
  // tr holds three point indices per triangle, ll two per segment. A count of zero gives an empty
  // vector, which the tables write as {}.
  static std::vector<int> triangles(const S_VAGROB* g) { return std::vector<int>(g->tr, g->tr + 3 * g->ntr); }
  static std::vector<int> segments(const S_VAGROB* g) { return std::vector<int>(g->ll, g->ll + 2 * g->nll); }
};

TEST_F(OffTest, CorpusFilesReadWithTheirCounts) {
  struct Case {
    const char* file;
    int points, triangles;
    const char* info;
  } cases[] = {
      {"Cube.off", 8, 12, " Info> grob g (8 points, 6 faces [12 triangles]) loaded from OFF file \""},
      {"Wuson.off", 3205, 3732, " Info> grob g (3205 points, 3732 faces [3732 triangles]) loaded from OFF file \""},
  };
  for (const Case& c : cases) {
    const std::string path = kCorpus + c.file;
    // Opening the file first tells a corpus that is not installed from a reader that fails.
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path << " is missing: install the Debian package assimp-testmodels";
    std::fclose(f);
    run(("read grob \"" + path + "\" name=\"g\"\n").c_str());
    const S_VAGROB* g = grobNamed("g");
    ASSERT_NE(g, nullptr) << c.file << reported;
    EXPECT_EQ(g->npoints, c.points) << c.file;
    // The cube shows the fan rule: each of its 6 four-cornered faces gives 2 triangles, 12 in all.
    EXPECT_EQ(g->ntr, c.triangles) << c.file;
    EXPECT_NE(reported.find(std::string(c.info) + path + "\""), std::string::npos) << reported;
    // Asserting inside the loop stops at the first bad index instead of reporting thousands.
    for (int i = 0; i < 3 * g->ntr; i++) ASSERT_TRUE(g->tr[i] >= 0 && g->tr[i] < g->npoints) << c.file;
    run("i_n = Nof(g)\n");
    EXPECT_EQ(integer("i_n"), c.points) << c.file;
    run("delete g\n");
  }
}

TEST_F(OffTest, CorpusInvalidFileLeavesNoVariable) {
  const std::string path = kCorpus + "invalid.off";
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr) << path << " is missing: install the Debian package assimp-testmodels";
  std::fclose(f);
  // Equal counts before and after show that the failed read left no record, whatever its name.
  run("i_before = Nof(grob)\n");
  run(("read grob \"" + path + "\" name=\"g_bad\"\n").c_str());
  EXPECT_EQ(grobNamed("g_bad"), nullptr);
  EXPECT_NE(reported.find(" unable to read NFaces (2)"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" while reading file " + path), std::string::npos) << reported;
  run("i_after = Nof(grob)\n");
  EXPECT_EQ(integer("i_after"), integer("i_before"));
}

// Files that read: points, triangles and segments, and a text that must
// be reported (warnings, the summary).
TEST_F(OffTest, FacesEdgesAndHeaders) {
  // Four corners shared by several cases; the pentagon case appends a fifth vertex line, 2 2 0,
  // after them.
  const std::string square = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
  struct Case {
    std::string text;
    int points;
    std::vector<int> tr, ll;
    const char* reported;
  } cases[] = {
      {"3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3, {0, 1, 2}, {}, "(3 points, 1 faces [1 triangles])"},
      {"OFF 8 6 0\n4 1 0\n" + square + "4 0 1 2 3\n", 4, {0, 1, 2, 0, 2, 3}, {}, "(4 points, 1 faces [2 triangles])"},
      {"OFF\n5 1 0\n" + square + "2 2 0\n5 0 1 2 3 4\n", 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}, {}, "[3 triangles]"},
      {"OFF\n4 1 0\n" + square + "4 0 9 2 3\n", 4, {0, 2, 3}, {},
       " Warning> wrong triangle vertex indices in line 7. Triangle ignored."},
      {"OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 0x1 02\n", 3, {0, 1, 2}, {}, "[1 triangles]"},
      {"OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n3 0 1 2\n", 3, {0, 1, 2}, {},
       " Warning> face contains 2 vertices. Should contain at least 3 (6)."},
      {"OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n3 2 1 0\n", 3, {2, 1, 0}, {},
       " Warning> error reading vertex 3 in line 6. Ignored."},
      {"# comment\n\nOFF\n# more\n3 1 2\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n2 1 9\n", 3, {0, 1, 2}, {0, 1, 1, 2},
       " Warning> wrong edge vertex indices in line 11. Line ignored."},
      {"OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n", 3, {0, 1, 2}, {},
       " Warning> lines starting from 7 will be ignored."},
      {"0 0 0\n1 2 3\n", 0, {}, {}, " Warning> lines starting from 2 will be ignored."},
      {"OFF\n3 0 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3, {}, {0, 1, 1, 2}, ", 1 edges [2 lines])"},
  };
  // Traced: 5 0 1 2 3 4 is the fan 0 1 2, 0 2 3, 0 3 4. In 4 0 9 2 3 over four points the fan
  // gives 0 9 2, dropped for the 9, and 0 2 3, kept. The numbers 0x1 and 02 are read as 1 and 2.
  for (const Case& c : cases) {
    const S_VAGROB* g = read(c.text);
    // A warning does not refuse the file: even 0 0 0 as the counts line makes a record, with no
    // points.
    ASSERT_NE(g, nullptr) << c.text << reported;
    EXPECT_EQ(g->npoints, c.points) << c.text;
    EXPECT_EQ(triangles(g), c.tr) << c.text;
    // Lines after the faces are edges, up to the declared number: 3 0 1 2 is a polyline with
    // segments 0 1 and 1 2, while 2 1 9 names a missing point and adds nothing.
    EXPECT_EQ(segments(g), c.ll) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    run("delete g\n");
  }
}

// Files that are refused: the error, then " while reading file", and no
// variable.
TEST_F(OffTest, RefusedFilesLeaveNoVariable) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"-1 0 0\n", " wrong number of vertices '-1' (1)"},
      {"OFF\n3 -1 0\n0 0 0\n1 0 0\n0 1 0\n", " wrong number of faces '-1' (2)"},
      {"OFF\n3 1 -2\n0 0 0\n1 0 0\n0 1 0\n", " wrong number of edges '-2' (2)"},
      {"OFF\n3\n", " unable to read NVertices (2)"},
      {"OFF\n3 1 x\n", " unable to read NEdges (2)"},
      {"OFF # a cone\n3 1 0\n", " nOFF (Ndim) files not supported."},
      {"nOFF\n0\n", " wrong Ndim line (2)"},
      {"nOFF\nx\n", " Ndim line not found"},
      {"OFF\n3 0 0\n0 0 0\n1 0\n0 1 0\n", " wrong format for coordinates (4)"},
      {"4OFF\n1 0 0\n0 0 0\n", " 'w' coordinate not found (3)"},
      {"NOFF\n1 0 0\n0 0 0 0 1\n", " wrong format for normals (3)"},
      {"COFF\n1 0 0\n0 0 0 1.5 0 0\n", " colors out of [0..1] range (line 3)"},
      {"COFF\n1 0 0\n0 0 0 255 0\n", " wrong format for colors (line 3)"},
      {"STCOFF\n1 0 0\n0 0 0 1.0 0.5 0\n", " alpha not specified (3)"},
      // Counts the rest of the file cannot hold, and a file that ends
      // among its vertices: no point is left unset.
      {"OFF\n2147483646 0 0\n0 0 0\n", " file too short for 2147483646 vertices (2)"},
      {"OFF\n3 0 0\n0 0 0\n# a comment long enough for three lines\n", " file ends after 1 of 3 vertices"},
  };
  // The number in brackets is the line of the file, counted from 1 with the header included.
  // Nothing is deleted between cases because no case may leave a variable.
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text), nullptr) << c.text;
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.text << reported;
    EXPECT_NE(reported.find(" while reading file " + home + "/t.off"), std::string::npos) << c.text << reported;
  }
}

TEST_F(OffTest, VertexCoordinatesNormalsAndColours) {
  const S_VAGROB* g = read("4NCOFF\n2 0 0\n2 4 6 2 0 0 1 255 128 0\n1 1 1 0 0 1 0 0.0 0.5 1.0 0.25\n");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(std::vector<float>(g->points, g->points + 6), (std::vector<float>{1, 2, 3, 1, 1, 1}));
  EXPECT_EQ(std::vector<float>(g->norm, g->norm + 6), (std::vector<float>{0, 0, 1, 0, 1, 0}));
  ASSERT_NE(g->kr, nullptr);
  // Whole-number colours are scaled by 255, so 255 gives 1 and 128 about 0.502. Colours with a
  // decimal point are taken as they are: kr[4], the green of the second point, stays 0.5.
  EXPECT_FLOAT_EQ(g->kr[0], 1);
  EXPECT_NEAR(g->kr[1], 128 / 255.0, 1e-6);
  EXPECT_FLOAT_EQ(g->kr[4], 0.5f);
  EXPECT_NE(reported.find(" Warning> wrong 'w' coordinate 0.000000 (4)."), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> per-vertex colors do not contain alpha component."), std::string::npos);
}

// Face colours become one material per colour; colour-map indices and
// colours out of range give their warnings and no colour.
TEST_F(OffTest, FaceColoursBecomeMaterials) {
  const std::string head = "OFF\n3 %d 0\n0 0 0\n1 0 0\n0 1 0\n";
  struct Case {
    std::vector<std::string> faces;
    int materials;
    const char* reported;
  } cases[] = {
      {{"3 0 1 2 255 0 0", "3 0 2 1 1.0 0.0 0.0 0.5"}, 2, " Info> 2 materials assigned."},
      {{"3 0 1 2 255 0 0", "3 0 2 1 0xff 0 0"}, 1, " Info> 1 materials assigned."},
      {{"3 0 1 2 7", "3 0 2 1 0 0 255"}, 2, " Warning> colormap color indices not supported."},
      {{"3 0 1 2 300 0 0"}, 0, " Warning> incorrect vertex color in line 6 (integers should be between 0 and 255"},
      {{"3 0 1 2 1.0 x 0"}, 0, " Warning> error reading float RGB[A] colors in line 6. Ignored."},
  };
  for (const Case& c : cases) {
    std::string text = head;
    // The face count has to match the lines appended below, so it replaces the two characters of
    // the %d mark; no printf is involved.
    text.replace(text.find("%d"), 2, std::to_string(c.faces.size()));
    for (const std::string& f : c.faces) text += f + "\n";
    const S_VAGROB* g = read(text);
    ASSERT_NE(g, nullptr) << text << reported;
    // 255 0 0 and 0xff 0 0 are the same red and share one material. A face without a usable colour
    // still counts beside a coloured one: index 7 next to blue gives 2, but 300 0 0 alone gives 0.
    EXPECT_EQ(nofMaterials(g), c.materials) << text;
    EXPECT_EQ(g->graph != nullptr, c.materials > 0) << text;
    // The materials line is normal output, the warnings are reported.
    EXPECT_NE((printed + reported).find(c.reported), std::string::npos) << text << printed << reported;
    run("delete g\n");
  }
}

// What the writer gives reads back the same: points, normals, colours,
// triangles and segments.
TEST_F(OffTest, WrittenFileReadsBack) {
  S_VAGROB* g = grobVariable("g_src");
  ASSERT_NE(g, nullptr);
  // These values, like the fractions among the colours, are exact in binary and short in decimal,
  // so the comparisons after the round trip can ask for equality.
  const std::vector<float> points = {0, 0, 0, 1.5f, 0, 0, 0, 2.25f, 0, 0, 0, -3.125f};
  const std::vector<float> normals = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, -1};
  const std::vector<float> colors = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.25f, 0};
  const std::vector<int> tr = {0, 1, 2, 0, 2, 3}, ll = {0, 3, 1, 2};
  g->npoints = 4, g->ntr = 2, g->nll = 2;
  // The array sizes follow from the counts set above: three floats per point, three ints per
  // triangle and two per segment.
  g->points = NNEW(float, 12), g->norm = NNEW(float, 12), g->kr = NNEW(float, 12);
  g->tr = NNEW(int, 6), g->ll = NNEW(int, 4);
  std::copy(points.begin(), points.end(), g->points);
  std::copy(normals.begin(), normals.end(), g->norm);
  std::copy(colors.begin(), colors.end(), g->kr);
  std::copy(tr.begin(), tr.end(), g->tr);
  std::copy(ll.begin(), ll.end(), g->ll);
  const std::string path = home + "/w.off";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(wrGrobOFF(g, f), 1);
  // Closing flushes the buffered text; the checks below open the file again by its path.
  std::fclose(f);
  EXPECT_EQ(wrGrobOFF(nullptr, f), 0);
  const std::string text = testshell::readFile(path);
  // The 28 characters compared are the header line, the comment line and the # that starts the
  // next line. C and N stand in the header because the record has both colours and normals.
  EXPECT_EQ(text.compare(0, 28, "CNOFF\n# OFF 3D object file\n#"), 0) << text;
  // The counts line gives points, faces and edges: 4 points, 2 triangles, 2 segments.
  EXPECT_NE(text.find("\n4 2 2\n"), std::string::npos) << text;
  run(("read grob \"" + path + "\" name=\"g_back\"\n").c_str());
  const S_VAGROB* b = grobNamed("g_back");
  ASSERT_NE(b, nullptr) << reported;
  // These assertions guard the copies below, which take 12 floats from each array.
  ASSERT_EQ(b->npoints, 4);
  ASSERT_TRUE(b->norm && b->kr);
  EXPECT_EQ(std::vector<float>(b->points, b->points + 12), points);
  EXPECT_EQ(std::vector<float>(b->norm, b->norm + 12), normals);
  EXPECT_EQ(std::vector<float>(b->kr, b->kr + 12), colors);
  EXPECT_EQ(triangles(b), tr);
  EXPECT_EQ(segments(b), ll);
  // A record without normals and colours writes the plain header.
  g->norm = (std::free(g->norm), nullptr);
  // Clearing the pointer along with the free matters twice: the writer must see the array as
  // absent, and the record must not keep an address that is already freed.
  g->kr = (std::free(g->kr), nullptr);
  f = std::fopen(path.c_str(), "wb");
  wrGrobOFF(g, f);
  std::fclose(f);
  // Comparing the first four characters, newline included, shows that no letter stands before or
  // after OFF.
  EXPECT_EQ(testshell::readFile(path).compare(0, 4, "OFF\n"), 0);
}

}  // namespace offfile_test
