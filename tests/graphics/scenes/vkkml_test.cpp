// The KML reader through read grob: the origin and the metres of the first
// coordinate, the coordinate tokenizer, rings and their warnings, styles
// and colours (borrowed, inline, colorMode), namespaced names, geometry
// before any record, CDATA sections, KMZ packages whose doc.kml is not the
// first member, the triangle budget, and Debian's KML files counted by the
// lxml peer (tools/scenes/kml_counts.py).
#include "graphics/scenes/vkkml.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/graphics/scenes/scenefixture.h"

namespace vkkml_test {

using scenefixture::Box;
using scenefixture::bounds;
using scenefixture::Member;

// Reads KML text into a grob and checks the points, triangles, lines, colours and messages that
// come back. Most tests join small elements from the string builders, wrap them in a document with
// kml, write that to a file and read it through readGrob, whose messages are then searched in
// reported. The tokenizer and the colour parser are called directly, with no file between. The
// last test reads installed documents and compares the counts with those of a separate Python
// process and with pinned numbers. Cases are mostly kept in tables, so a failure prints the case's
// label or its input text.
const char* const kLibkml = "/usr/share/doc/libkml-dev/examples/kml/";
const char* const kArch = "/usr/share/doc/python3-pykml/examples/misc/hello_world/hello_world_4_gateway_arch.kml";

// The body lands inside the Document element, so styles, an origin and placemarks can be joined in
// the order a test needs. That order matters, because several tests depend on what was read
// earlier in the same document.
std::string kml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n" +
         body + "</Document>\n</kml>\n";
}

std::string placemark(const std::string& inner) { return "<Placemark>" + inner + "</Placemark>\n"; }
std::string pointAt(const std::string& c) { return "<Point><coordinates>" + c + "</coordinates></Point>"; }
std::string lineOf(const std::string& c) { return "<LineString><coordinates>" + c + "</coordinates></LineString>"; }
std::string ringOf(const std::string& c) {
  return "<Polygon><outerBoundaryIs><LinearRing><coordinates>" + c +
         "</coordinates></LinearRing></outerBoundaryIs></Polygon>";
}

// Five tuples, the last repeating the first, so the ring is closed and has four corners. The
// 0.0012 makes the extent along y 1.2 times the one along x, so swapped axes would show in the
// bounds.
const char* const kRing = "0,0 0.001,0 0.001,0.001 0,0.0012 0,0";

class VkKmlTest : public scenefixture::SceneTest {
protected:
  // Writes the document and hands its path on to the reader. The file name is the same by default,
  // so a second read in one test replaces the document of the first.
  S_VAGROB* readKml(const std::string& body, const char* file = "t.kml") { return readGrob(put(file, kml(body))); }
  // Without a colour array the result is empty, so a comparison with three numbers fails instead
  // of reading through null. The caller must keep i below npoints, for nothing here checks it.
  static std::vector<float> rgb(const S_VAGROB* g, int i) {
    return g->kr ? std::vector<float>(g->kr + 3 * i, g->kr + 3 * i + 3) : std::vector<float>();
  }
  std::string copy(const std::string& from, const std::string& name, const char* package) {
    const std::string bytes = testshell::readFile(from);
    // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
    // that returns a string. A missing file is therefore reported with the package to install, and
    // an empty copy is still written.
    EXPECT_FALSE(bytes.empty()) << from << " is missing: install " << package;
    return put(name, bytes);
  }
};

// Four corners become eight points, two for each corner, and the closing tuple adds none. The
// triangles fan out from corner 0 over the even points: 0, 2, 4 and then 0, 4, 6. A change to how
// ring points are laid out must keep these indices in step.
TEST_F(VkKmlTest, WorkedRingInMetres) {
  S_VAGROB* g = readKml(placemark(ringOf(kRing)));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_NE(reported.find(" Info> grob g (8 points, 2 triangles) loaded from KML \""), std::string::npos) << reported;
  EXPECT_EQ(std::vector<int>(g->tr, g->tr + 6), (std::vector<int>{0, 2, 4, 0, 4, 6}));
  EXPECT_EQ(g->nll, 0);
  EXPECT_EQ(g->norm, nullptr);
  const Box b = bounds(g);
  EXPECT_FLOAT_EQ(b.lo[0], 0);
  EXPECT_FLOAT_EQ(b.lo[1], 0);
  // At the equator 0.001 degrees come to 111.17747 metres, here along x. Along y the ring reaches
  // 0.0012 degrees, which is 1.2 times as much, or about 133.413.
  EXPECT_FLOAT_EQ(b.hi[0], 111.17747f);
  EXPECT_FLOAT_EQ(b.hi[1], 133.41298f);
  EXPECT_FLOAT_EQ(b.hi[2], 0);
  EXPECT_EQ(rgb(g, 0), (std::vector<float>{1, 1, 1}));  // no style: white
}

// Longitude and latitude are taken relative to the origin, while the altitude is kept as written:
// 10,20,30 as the first coordinate gives 0, 0, 30. East is shortened by the cosine of the origin's
// latitude, so 0.001 degrees at latitude 60 are 111.17747 * 0.5 = 55.588737 metres. Once a
// coordinate has fixed the origin, a later DocumentOrigin changes nothing; were 0,0 taken instead,
// the last point would lie more than 100 kilometres away.
TEST_F(VkKmlTest, OriginAndMetres) {
  struct Case {
    const char* what;
    std::string body;
    float x, y, z;  // the last point
  } cases[] = {
      {"first coordinate is the origin", placemark(pointAt("10,20,30")), 0, 0, 30},
      {"north", placemark(pointAt("10,20")) + placemark(pointAt("10,20.001")), 0, 111.17747f, 0},
      {"east at latitude 60", "<DocumentOrigin><coordinates>0,60</coordinates></DocumentOrigin>" +
                                   placemark(pointAt("0.001,60,5")), 55.588737f, 0, 5},
      {"late origin ignored", placemark(pointAt("1,60")) +
                                  "<DocumentOrigin><coordinates>0,0</coordinates></DocumentOrigin>" +
                                  placemark(pointAt("1.001,60")), 55.588737f, 0, 0},
      {"origin without coordinates", "<DocumentOrigin></DocumentOrigin>" + placemark(pointAt("3,4,1")), 0, 0, 1},
  };
  for (const Case& c : cases) {
    S_VAGROB* g = readKml(c.body);
    ASSERT_NE(g, nullptr) << c.what << reported;
    ASSERT_GT(g->npoints, 0) << c.what;
    // The last point is the one to look at, because in the cases with two placemarks the first
    // point is itself the origin and would come out as zero under any scale.
    const float* p = g->points + 3 * (g->npoints - 1);
    EXPECT_FLOAT_EQ(p[0], c.x) << c.what;
    EXPECT_FLOAT_EQ(p[1], c.y) << c.what;
    EXPECT_FLOAT_EQ(p[2], c.z) << c.what;
  }
}

// An accepted text yields three tokens for each tuple, with "0" put in where the altitude is left
// out, so callers can step through the list by threes. Blanks after a comma do not end a tuple:
// "1,2,  3   4,5 " is the tuples 1,2,3 and 4,5,0. A lone number, a leading plus, a capital E or a
// semicolon makes the whole text refused, not just the tuple it stands in.
TEST(KmlTokens, Tokenizer) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::string> tokens;
  } cases[] = {
      {"1,2", true, {"1", "2", "0"}},
      {"1,2,3\n\t4,5,6\r\n", true, {"1", "2", "3", "4", "5", "6"}},
      {"  1,2,  3   4,5 ", true, {"1", "2", "3", "4", "5", "0"}},
      {"1e5,-2.5", true, {"1e5", "-2.5", "0"}},
      {"1,2,3,4 5,6", false, {}},  // four numbers before the blank
      {"+1,2", false, {}},
      {"1E5,2", false, {}},
      {"1;2", false, {}},
      {"7 8", false, {}},
  };
  for (const Case& c : cases) {
    KivStringVector out;
    EXPECT_EQ(KmlListener::tokenizeCoords(KivString(c.text), out), c.ok) << c.text;
    // What a refused text leaves in out is not part of the contract tested here.
    if (!c.ok) continue;
    std::vector<std::string> got;
    for (const KivString& t : out) got.push_back(t.c_str());
    EXPECT_EQ(got, c.tokens) << c.text;
  }
}

// A line of n tuples makes n - 1 segments with two points each, so three tuples give 4 points and
// 2 lines. A ring needs more than three tuples, and its last must repeat the first as text:
// 10.0,20 does not close a ring begun with 10,20, though the values are equal. Skipped geometry
// leaves a readable grob with no points. Text that the tokenizer refuses is dropped without a
// warning, unlike a line that is too short.
TEST_F(VkKmlTest, LinesRingsAndTheirWarnings) {
  struct Case {
    const char* what;
    std::string body;
    int points, lines, triangles;
    const char* warning;  // or null: none
  } cases[] = {
      {"three tuples", placemark(lineOf("0,0 0.001,0 0.001,0.001")), 4, 2, 0, nullptr},
      {"one tuple", placemark(lineOf("0,0")), 0, 0, 0, " Warning> an incomplete <LineString> tag. Skipped"},
      {"rejected silently", placemark(lineOf("1,2,3,4 5,6")), 0, 0, 0, nullptr},
      {"short ring", placemark(ringOf("0,0 1,0 0,0")), 0, 0, 0,
       " Warning> insufficient number of coordinates in a <LinearRing> tag. Skipped"},
      {"open ring", placemark(ringOf("10,20 10.001,20 10.001,20.001 10.0,20")), 0, 0, 0,
       " Warning> an incomplete <LinearRing> tag. Skipped"},
      {"no coordinates", placemark("<LineString><tessellate>1</tessellate></LineString>"), 0, 0, 0, nullptr},
      // Points stay after the segments, which stay after the rings.
      {"order", placemark("<MultiGeometry>" + pointAt("0,0") + lineOf("0,0 1,1") + ringOf(kRing) + "</MultiGeometry>"),
       11, 1, 2, nullptr},
  };
  for (const Case& c : cases) {
    S_VAGROB* g = readKml(c.body);
    ASSERT_NE(g, nullptr) << c.what << reported;
    EXPECT_EQ(g->npoints, c.points) << c.what;
    EXPECT_EQ(g->nll, c.lines) << c.what;
    EXPECT_EQ(g->ntr, c.triangles) << c.what;
    // Silent cases follow ones that warn, so this check relies on reported holding the messages of
    // the latest read alone.
    if (c.warning) EXPECT_NE(reported.find(c.warning), std::string::npos) << c.what << reported;
    else EXPECT_EQ(reported.find("Warning"), std::string::npos) << c.what << reported;
  }
  S_VAGROB* g = readKml(placemark("<MultiGeometry>" + pointAt("0,0") + lineOf("0,0 1,1") + ringOf(kRing) +
                                  "</MultiGeometry>"));
  ASSERT_NE(g, nullptr);
  // The document has the point first, then the line, then the ring, yet the ring takes points 0 to
  // 7, the segment 8 and 9, and the single point comes last as 10.
  EXPECT_EQ(std::vector<int>(g->ll, g->ll + 2), (std::vector<int>{8, 9}));
}

// The text is read in pairs of hexadecimal digits counted from its end: red is the last pair,
// green the one before it, then blue. A leading alpha pair such as 7f has no effect on the result.
// In "zz7f" the pair 7f gives red 127 / 255, and zz, being no number, gives green 0.
TEST(KmlColors, ColourTexts) {
  struct Case {
    const char* text;
    float r, g, b;
  } cases[] = {
      {"ff0000ff", 1, 0, 0},
      {"7f00ff00", 0, 1, 0},
      {"80ff0000", 0, 0, 1},
      {"ff", 1, 0, 0},   // pieces before the start count 0
      {"zz7f", 127.0f / 255, 0, 0},
  };
  for (const Case& c : cases) {
    float rgb[3];
    kmlColor(KivString(c.text), rgb);
    EXPECT_FLOAT_EQ(rgb[0], c.r) << c.text;
    EXPECT_FLOAT_EQ(rgb[1], c.g) << c.text;
    EXPECT_FLOAT_EQ(rgb[2], c.b) << c.text;
  }
}

// Points take the colour of LineStyle and rings that of PolyStyle. A PolyStyle without a color
// lets the search run on into the next Style, so #np turns blue when "later" follows and stays
// white when nothing does. With colorMode first, the word "normal" is parsed as a colour: its last
// pair "al" reads as hexadecimal a, which is 10, and the pairs "rm" and "no" give 0. When two
// styles share an id, the later one holds.
TEST_F(VkKmlTest, StylesColourThePoints) {
  const std::string red = "<Style id=\"red\"><LineStyle><color>ff0000ff</color></LineStyle>"
                          "<PolyStyle><color>7f00ff00</color></PolyStyle></Style>\n";
  const std::string noPolyColour = "<Style id=\"np\"><PolyStyle><fill>1</fill></PolyStyle></Style>\n";
  const std::string later = "<Style id=\"later\"><PolyStyle><color>ffff0000</color></PolyStyle></Style>\n";
  struct Case {
    const char* what;
    std::string body;
    int point;  // whose colour is checked
    std::vector<float> rgb;
  } cases[] = {
      {"line colour on points", red + placemark("<styleUrl>#red</styleUrl>" + pointAt("1,2")), 0, {1, 0, 0}},
      {"poly colour on rings", red + placemark("<styleUrl>#red</styleUrl>" + ringOf(kRing)), 0, {0, 1, 0}},
      {"unknown style: white", red + placemark("<styleUrl>#blue</styleUrl>" + pointAt("1,2")), 0, {1, 1, 1}},
      {"colour borrowed from a later Style", noPolyColour + later +
                                                 placemark("<styleUrl>#np</styleUrl>" + ringOf(kRing)), 0, {0, 0, 1}},
      {"nothing to borrow: white", noPolyColour + placemark("<styleUrl>#np</styleUrl>" + ringOf(kRing)), 0, {1, 1, 1}},
      {"inline Style ignored", placemark("<Style><LineStyle><color>ff0000ff</color></LineStyle></Style>" +
                                         pointAt("1,2")), 0, {1, 1, 1}},
      {"colorMode random has no effect",
       "<Style id=\"r\"><LineStyle><color>ff0000ff</color><colorMode>random</colorMode></LineStyle></Style>" +
           placemark("<styleUrl>#r</styleUrl>" + pointAt("1,2")), 0, {1, 0, 0}},
      // A colorMode before the color is what the colour search finds.
      {"colorMode taken as the colour",
       "<Style id=\"m\"><LineStyle><colorMode>normal</colorMode><color>ff00ff00</color></LineStyle></Style>" +
           placemark("<styleUrl>#m</styleUrl>" + pointAt("1,2")), 0, {10.0f / 255, 0, 0}},
      {"quoted and replaced id", "<Style id='q'><LineStyle><color>ff00ff00</color></LineStyle></Style>" +
                                     std::string("<Style id=\"q\"><LineStyle><color>ffff0000</color></LineStyle></Style>") +
                                     placemark("<styleUrl>#q</styleUrl>" + pointAt("1,2")), 0, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    S_VAGROB* g = readKml(c.body);
    ASSERT_NE(g, nullptr) << c.what << reported;
    ASSERT_GT(g->npoints, c.point) << c.what;
    const std::vector<float> got = rgb(g, c.point);
    // The loop below indexes three channels, and rgb returns an empty vector when the grob has no
    // colours.
    ASSERT_EQ(got.size(), 3u) << c.what;
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(got[k], c.rgb[k]) << c.what << " " << k;
  }
}

// Red is the colour of #a, so the second styleUrl neither replaces the first nor discards the
// placemark.
TEST_F(VkKmlTest, ExtraStyleUrlKeepsTheFirst) {
  const std::string styles = "<Style id=\"a\"><LineStyle><color>ff0000ff</color></LineStyle></Style>"
                             "<Style id=\"b\"><LineStyle><color>ffff0000</color></LineStyle></Style>\n";
  S_VAGROB* g = readKml(styles + placemark("<styleUrl>#a</styleUrl><styleUrl>#b</styleUrl>" + pointAt("1,2")));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_NE(reported.find(" Warning> an extra styleUrl tag. Skipped"), std::string::npos) << reported;
  EXPECT_EQ(rgb(g, 0), (std::vector<float>{1, 0, 0}));
}

// A styleUrl is what opens a record here, and geometry goes to the record open at that time. The
// three points keep document order, so each can be checked by its index.
TEST_F(VkKmlTest, RecordsOfPlacemarks) {
  const std::string styles = "<Style id=\"a\"><LineStyle><color>ff0000ff</color></LineStyle></Style>\n";
  // The first placemark opens no record of its own: its point is kept.
  S_VAGROB* g = readKml(placemark(pointAt("1,2")) + styles + placemark("<styleUrl>#a</styleUrl>" + pointAt("1,3")) +
                        placemark(pointAt("1,4")));
  ASSERT_NE(g, nullptr) << reported;
  ASSERT_EQ(g->npoints, 3);
  EXPECT_EQ(rgb(g, 0), (std::vector<float>{1, 1, 1}));
  // A placemark without a record of its own shares the one before.
  EXPECT_EQ(rgb(g, 1), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(rgb(g, 2), (std::vector<float>{1, 0, 0}));
}

// Names are matched with their prefix, so kml:Placemark is not taken for Placemark. Finding no
// geometry is no failure: the grob is still made, with 0 points.
TEST_F(VkKmlTest, NamespacedNamesArePassedOver) {
  S_VAGROB* g = readKml("<kml:Placemark><kml:Point><kml:coordinates>1,2</kml:coordinates></kml:Point></kml:Placemark>" +
                        placemark("<gx:Track><gx:coord>1 2 3</gx:coord></gx:Track>"));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->npoints, 0);
  EXPECT_NE(reported.find(" Info> grob g (0 points, 0 triangles) loaded from KML"), std::string::npos) << reported;
}

// Descriptions in CDATA sections hold no elements and do not end the walk.
TEST_F(VkKmlTest, GeometryAfterCdata) {
  S_VAGROB* g = readKml(placemark("<description><![CDATA[<b>bold</b> <Point><coordinates>9,9</coordinates></Point>]]>"
                                  "</description>" + pointAt("1,2")) +
                        "<!DOCTYPE x>" + placemark(pointAt("1,3")));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->npoints, 2);
  // An unclosed section swallows the rest of the document, the second placemark included. The read
  // still gives a grob, though an empty one.
  g = readKml(placemark("<description><![CDATA[never closed") + placemark(pointAt("1,3")));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->npoints, 0);
}

TEST_F(VkKmlTest, KmzReadsItsDocKml) {
  const std::string doc = kml(placemark(ringOf(kRing)));
  for (bool deflated : {false, true}) {
    // The text file comes first, so a reader that simply took the first member would find no KML.
    // The loop covers both a stored and a deflated doc.kml.
    const std::string path = zip("p.kmz", {{"readme.txt", "not a document"}, {"doc.kml", doc, deflated}});
    S_VAGROB* g = readGrob(path);
    ASSERT_NE(g, nullptr) << reported;
    EXPECT_EQ(g->npoints, 8) << deflated;
    EXPECT_EQ(g->ntr, 2) << deflated;
  }
}

// Each ring needs two triangles. The first fits under the limit of 3, the second would bring the
// total to 4 and loses its triangles, but its eight points stay, which makes 16. The message names
// the variable, so a user can tell which limit was reached.
TEST_F(VkKmlTest, TriangleBudget) {
  run("maxSceneTriangles = 3\n");
  S_VAGROB* g = readKml(placemark(ringOf(kRing)) + placemark(ringOf(kRing)));
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 2);
  EXPECT_EQ(g->npoints, 16);
  EXPECT_NE(reported.find("maxSceneTriangles"), std::string::npos) << reported;
  // Takes the limit away again so that it does not bear on later reads.
  run("delete maxSceneTriangles\n");
}

TEST_F(VkKmlTest, MissingFileFails) {
  readGrob(home + "/absent.kml");
  EXPECT_EQ(grobNamed("g"), nullptr);
}

// lxml's counts of points and ring vertices under the reader's rules.
struct Peer {
  // A value of -1 stands for no answer, which keeps a peer that did not run apart from one that
  // counted 0.
  int points = -1, vertices = -1;
};

// The peer's answers for several documents in one start: one line per
// file, in order (its warnings go to the standard error).
std::vector<Peer> peers(const std::vector<std::string>& paths) {
  std::vector<Peer> answers(paths.size());
  std::string command = "/usr/bin/python3 " + testsource::sourceDir() + "/tools/scenes/kml_counts.py";
  // The quotes keep a path with blanks together as one argument of the shell command.
  for (const std::string& path : paths) command += " '" + path + "'";
  FILE* f = popen(command.c_str(), "r");
  if (!f) return answers;
  char line[4096] = {0};
  // Answers are matched to paths by position alone, so the script must print one line for each
  // file, shorter than the buffer. The index is tested before fgets, so no line is consumed once
  // the answers are full.
  for (size_t i = 0; i < answers.size() && std::fgets(line, sizeof line, f); i++) {
    Peer& p = answers[i];
    std::istringstream in(line);
    in >> p.points >> p.vertices;
    // A failed extraction stores 0, which would pass for a real count, so the answer is set back
    // to -1.
    if (!in) p.points = -1;
  }
  // Reads the output to its end before pclose, so the script can finish writing and is not cut off
  // by a closed pipe.
  while (std::fgets(line, sizeof line, f)) {
  }
  pclose(f);
  return answers;
}

TEST_F(VkKmlTest, CorpusAgainstThePeer) {
  struct Case {
    std::string path;
    const char* package;
    // The pinned number catches what the comparison alone would miss, such as an installed
    // document that changed: the reader and the peer would still agree on the new count.
    int points;  // also pinned, beside the peer
  } cases[] = {
      {std::string(kLibkml) + "kmlsamples.kml", "libkml-dev", 328},
      {std::string(kLibkml) + "polygons2d.kml", "libkml-dev", 27142},
      {std::string(kLibkml) + "lines.kml", "libkml-dev", 70250},
      {std::string(kLibkml) + "time.kml", "libkml-dev", 361},
      {kArch, "python3-pykml", 11},
  };
  // The peer reads copies of all the documents in one start.
  std::vector<std::string> copies;
  // The size of the list numbers the copies peer0.kml, peer1.kml and so on. Distinct names are
  // needed because the peer reads them all in one run.
  for (const Case& c : cases) copies.push_back(copy(c.path, "peer" + std::to_string(copies.size()) + ".kml", c.package));
  const std::vector<Peer> answers = peers(copies);
  for (size_t i = 0; i < copies.size(); i++) {
    const Case& c = cases[i];
    const std::string file = copy(c.path, "corpus.kml", c.package);
    const Peer& p = answers[i];
    // Checked before the grob is read, so a peer without its library shows up as such and not as a
    // wrong point count.
    ASSERT_GE(p.points, 0) << c.path << ": the peer needs python3-lxml";
    S_VAGROB* g = readGrob(file);
    ASSERT_NE(g, nullptr) << c.path << reported;
    EXPECT_EQ(g->npoints, c.points) << c.path;
    EXPECT_EQ(g->npoints, p.points) << c.path;
    // The peer counts ring vertices and not triangles, so this is an upper bound and no exact
    // check. A ring of four corners makes 2 triangles and is allowed 8.
    EXPECT_LE(g->ntr, 2 * p.vertices) << c.path;
    // An ASSERT stops at the first index outside the points, where an EXPECT could print thousands
    // of lines for one bad document.
    for (int i = 0; i < 3 * g->ntr; i++) ASSERT_TRUE(g->tr[i] >= 0 && g->tr[i] < g->npoints) << c.path;
  }
  // The same document in a stored package.
  const std::string samples = testshell::readFile(std::string(kLibkml) + "kmlsamples.kml");
  ASSERT_FALSE(samples.empty()) << "install libkml-dev";
  S_VAGROB* g = readGrob(zip("gk.kmz", {{"doc.kml", samples}}), "gk");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_NE(reported.find(" Info> grob gk (328 points, "), std::string::npos) << reported;
}

}  // namespace vkkml_test
