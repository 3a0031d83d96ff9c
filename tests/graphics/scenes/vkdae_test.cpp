// The COLLADA import entries through read grob: the corpus documents of
// Debian's packages against pycollada's triangles (tools/scenes/
// collada_counts.py), messages of refused and unhandled documents, a
// compressed document, materials with their textures from disk and from
// packages, and KMZ packages placing models.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/cmfile.h"     // CMFI_AUTO_STARTUP
#include "engine/shell/interp/pagegate.h"
#include "tests/graphics/scenes/scenefixture.h"

namespace vkdae_test {

using scenefixture::Box;
using scenefixture::bounds;
using scenefixture::Member;
using scenefixture::str;

const char* const kAssimp = "/usr/share/assimp/models/Collada/";
const char* const kCone = "/usr/share/doc/python3-pykml/examples/misc/pyephem/unit_cone_red.dae";

class VkDaeTest : public scenefixture::SceneTest {
protected:
  // A copy of a package's file in the home under name; fails the test
  // naming the package when it is missing.
  std::string copy(const std::string& from, const std::string& name, const char* package) {
    const std::string bytes = testshell::readFile(from);
    EXPECT_FALSE(bytes.empty()) << from << " is missing: install " << package;
    return put(name, bytes);
  }
  // The committed textured.dae with its image named texture.
  std::string textured(const std::string& texture) {
    std::string text = testshell::readFile(scenefixture::dataDir() + "/textured.dae");
    EXPECT_FALSE(text.empty());
    text.replace(text.find("TEXTURE"), 7, texture);
    return text;
  }
  const GrobMaterial* material(const S_VAGROB* g, const char* name) {
    if (!g || !g->mtllib) return nullptr;
    for (const GrobMaterial& m : g->mtllib->materials)
      if (str(m.name) == name) return &m;
    return nullptr;
  }
};

// pycollada's points, triangles and box of a document, under the
// engine's rules, from the script in tools/.
struct Peer {
  int points = -1, triangles = -1;
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
};

// The peer's answers for several documents in one start: one line per
// file, in order (its warnings go to the standard error).
std::vector<Peer> peers(const std::vector<std::string>& paths) {
  std::vector<Peer> answers(paths.size());
  std::string command = "/usr/bin/python3 " + testsource::sourceDir() + "/tools/scenes/collada_counts.py";
  for (const std::string& path : paths) command += " '" + path + "'";
  FILE* f = popen(command.c_str(), "r");
  if (!f) return answers;
  char line[4096] = {0};
  for (size_t i = 0; i < answers.size() && std::fgets(line, sizeof line, f); i++) {
    Peer& p = answers[i];
    std::istringstream in(line);
    std::string name;
    in >> name >> p.points >> p.triangles >> p.lo[0] >> p.lo[1] >> p.lo[2] >> p.hi[0] >> p.hi[1] >> p.hi[2];
    if (!in) p.points = -1;
  }
  while (std::fgets(line, sizeof line, f)) {
  }
  pclose(f);
  return answers;
}

TEST_F(VkDaeTest, CorpusAgainstThePeer) {
  struct Case {
    std::string from, name;
    const char* package;
    const char* message;
  } cases[] = {
      {std::string(kAssimp) + "cube_triangulate.dae", "cube_triangulate.dae", "assimp-testmodels", nullptr},
      {kCone, "unit_cone_red.dae", "python3-pykml", nullptr},
      // An instance_node; the reader goes by the exact extension.
      {std::string(kAssimp) + "teapot_instancenodes.DAE", "teapot.dae", "assimp-testmodels", nullptr},
  };
  std::vector<std::string> paths;  // read by the peer in one start
  for (const Case& c : cases) paths.push_back(copy(c.from, c.name, c.package));
  const std::vector<Peer> answers = peers(paths);
  for (size_t i = 0; i < paths.size(); i++) {
    const Case& c = cases[i];
    const std::string& path = paths[i];
    const Peer& p = answers[i];
    ASSERT_GE(p.points, 0) << c.name << ": the peer needs python3-collada";
    const S_VAGROB* g = readGrob(path);
    ASSERT_NE(g, nullptr) << c.name << reported;
    EXPECT_NE(reported.find(" Info> " + path + " has been parsed successfuly"), std::string::npos) << reported;
    EXPECT_EQ(g->npoints, p.points) << c.name;
    EXPECT_EQ(g->ntr, p.triangles) << c.name;
    if (c.message) {
      EXPECT_NE((printed + reported).find(c.message), std::string::npos) << c.name << printed << reported;
    }
    EXPECT_TRUE(g->flags & 0x100000u);
    EXPECT_TRUE(g->drawopt & 0x8u);
    if (g->npoints == 0) continue;
    const Box b = bounds(g);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(b.lo[k], p.lo[k], 1e-4) << c.name << " " << k;
      EXPECT_NEAR(b.hi[k], p.hi[k], 1e-4) << c.name << " " << k;
    }
    ASSERT_NE(g->graph, nullptr);
    EXPECT_TRUE(g->graph->shapeIsSound()) << c.name;
  }
}

TEST_F(VkDaeTest, RefusedDocumentsLeaveNoVariable) {
  const std::string cube = testshell::readFile(std::string(kAssimp) + "cube_triangulate.dae");
  ASSERT_FALSE(cube.empty()) << "install assimp-testmodels";
  std::string v15 = cube;
  v15.replace(v15.find("version=\"1.4.1\""), 15, "version=\"1.5.0\"");
  struct Case {
    std::string name, text;
    std::vector<std::string> messages;
  } cases[] = {
      {"v15.dae", v15,
       {"The version of COLLADA document should be either 1.4.0 or 1.4.1 (but it is 1.5.0)",
        " Info> Exiting the COLLADA parser midway.", "unable to parse %s"}},
      {"plain.dae", "no document here\n", {"unable to parse %s"}},
      {"empty.dae", "", {"unable to parse %s"}},
  };
  for (const Case& c : cases) {
    const std::string path = put(c.name, c.text);
    EXPECT_EQ(readGrob(path), nullptr) << c.name;
    for (std::string m : c.messages) {
      if (m.find("%s") != std::string::npos) m.replace(m.find("%s"), 2, path);
      EXPECT_NE((printed + reported).find(m), std::string::npos) << c.name << printed << reported;
    }
    EXPECT_EQ(reported.find("parsed successfuly"), std::string::npos) << reported;
  }
  // A path the opener cannot find: only its message.
  EXPECT_EQ(readGrob(home + "/nothere.dae"), nullptr);
  EXPECT_EQ(reported.find("unable to parse"), std::string::npos) << reported;
}

// A document that yields no triangle shows nothing: it fails, saying why
// (the primitive kinds not read, or its end cut off), and leaves no
// variable, also with the information lines off. One that yields
// triangles besides a kind not read imports with a warning.
TEST_F(VkDaeTest, DocumentsWithoutTrianglesFail) {
  const std::string cube = testshell::readFile(std::string(kAssimp) + "cube_triangulate.dae");
  ASSERT_FALSE(cube.empty()) << "install assimp-testmodels";
  struct Case {
    std::string name, from;
    const char* why;
  } cases[] = {
      {"duck.dae", "duck.dae", "it holds no triangles: its polylist primitives are not read"},
      {"strips.dae", "cube_tristrips.dae", "it holds no triangles: its tristrips primitives are not read"},
      {"clips.dae", "library_animation_clips.dae", "it holds no triangles: its polygons primitives are not read"},
      {"cameras.dae", "cameras.dae", "it holds no triangles"},
      {"cut.dae", "", "the document ends before its </COLLADA> tag"},
  };
  for (int info = 1; info >= 0; info--) {
    setLogical("l_info", static_cast<unsigned char>(info));
    for (const Case& c : cases) {
      const std::string path = c.from.empty() ? put(c.name, cube.substr(0, cube.size() / 2))
                                              : copy(std::string(kAssimp) + c.from, c.name, "assimp-testmodels");
      EXPECT_EQ(readGrob(path), nullptr) << c.name;
      const std::string said = printed + reported;
      EXPECT_NE(said.find("unable to parse " + path + ": " + c.why + "\n"), std::string::npos) << c.name << said;
      EXPECT_EQ(said.find("parsed successfuly"), std::string::npos) << c.name << said;
    }
  }
  setLogical("l_info", 1);
  std::string mixed = cube;
  mixed.insert(mixed.find("</triangles>") + 12, "<polylist count=\"0\" material=\"BlueSG\"></polylist>");
  const std::string path = put("mixed.dae", mixed);
  const S_VAGROB* g = readGrob(path);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 12);
  EXPECT_NE(reported.find(" Warning> " + path + ": its polylist primitives are not read"), std::string::npos)
      << reported;
}

// The opener decodes a compressed document: it imports as the text.
TEST_F(VkDaeTest, CompressedDocument) {
  const std::string path = copy(std::string(kAssimp) + "cube_triangulate.dae", "cz.dae", "assimp-testmodels");
  ASSERT_EQ(std::system(("gzip -c '" + path + "' > '" + path + ".gz' && mv '" + path + ".gz' '" + path + "'").c_str()), 0);
  const S_VAGROB* g = readGrob(path);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 12);
}

// Materials: textured effects white with their image, an unreadable image
// grey; untextured ambient from the diffuse red up to 128, else white.
TEST_F(VkDaeTest, MaterialsAndTexturesFromDisk) {
  const std::string png = testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png");
  ASSERT_FALSE(png.empty());
  put("grey8.png", png);
  struct Case {
    std::string texture;
    bool read;
  } cases[] = {
      {"grey8.png", true},
      {"./grey8.png", true},
      {"missing.png", false},
      {"../grey8.png", false},  // outside the document's folder
      {home + "/grey8.png", false},
      {"file:///" + home + "/grey8.png", false},
  };
  for (const Case& c : cases) {
    const S_VAGROB* g = readGrob(put("q.dae", textured(c.texture)));
    ASSERT_NE(g, nullptr) << c.texture << reported;
    EXPECT_EQ(g->ntr, 4);
    const GrobMaterial* t = material(g, "textured");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texture.type == ImageTypePng, c.read) << c.texture;
    EXPECT_EQ(t->diffuse.rgba(), c.read ? 0xFFFFFFFFu : 0xFFA0A0A4u) << c.texture;
    EXPECT_EQ(t->ambient.rgba(), c.read ? 0xFFFFFFFFu : 0xFFA0A0A4u) << c.texture;
    if (c.read) {
      EXPECT_EQ(str(t->texture.stringFields[KivImage::NameSlot]), "grey8.png");
    }
  }
  const S_VAGROB* g = grobNamed("g");
  const GrobMaterial* grey = material(g, "grey128");
  const GrobMaterial* red = material(g, "red129");
  ASSERT_NE(grey, nullptr);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(grey->diffuse.rgba(), 0xFF808080u);
  EXPECT_EQ(grey->ambient.rgba(), 0xFF808080u);
  EXPECT_EQ(red->diffuse.rgba(), 0xFF810000u);
  EXPECT_EQ(red->ambient.rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(red->specular.rgba(), 0xFF808080u);
  EXPECT_FLOAT_EQ(red->shininess, 20);
  ASSERT_NE(material(g, "default-effect"), nullptr);
  EXPECT_EQ(g->mtllib->materials.size(), 4);
  // The textured set comes first and carries its coordinates.
  const GrobNode& leaf = g->graph->nodes[1];
  EXPECT_EQ(str(leaf.name), "textured");
  EXPECT_EQ(leaf.texCoords.size(), 2 * leaf.npoints);
  EXPECT_EQ(str(g->graph->docInfo[1]), "hand");
}

// Page input: the document it received reads, the texture beside it,
// which it did not receive, is refused and the material turns grey.
TEST_F(VkDaeTest, PageInputReadsOnlyReceivedTextures) {
  put("grey8.png", testshell::readFile(testsource::sourceDir() + "/tests/data/png/grey8.png"));
  const std::string path = put("q.dae", textured("grey8.png"));
  ASSERT_EQ(pageMakePrivateDir(), 1);
  pageAddReceivedFile(path.c_str());
  run(("read grob \"" + path + "\" name=\"gp\"\n").c_str(), CMFI_AUTO_STARTUP);
  const S_VAGROB* g = grobNamed("gp");
  ASSERT_NE(g, nullptr) << reported;
  const GrobMaterial* t = material(g, "textured");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->texture.type, ImageTypeUnknown);
  EXPECT_EQ(t->diffuse.rgba(), 0xFFA0A0A4u);
  pageAddReceivedFile((home + "/grey8.png").c_str());
  run(("delete gp\nread grob \"" + path + "\" name=\"gp\"\n").c_str(), CMFI_AUTO_STARTUP);
  g = grobNamed("gp");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(material(g, "textured")->texture.type, ImageTypePng);
  pageRemovePrivateDir();
}

// A page's document whose number lists would take more than the page's
// memory budget is refused before they are read, and leaves no object; the
// same document reads for the local user.
TEST_F(VkDaeTest, PageInputListsKeepTheMemoryBudget) {
  std::string numbers, indices;
  for (int i = 0; i < 150000; ++i) numbers += "0.5 1.5 2.5 ";
  for (int i = 0; i < 150000; ++i) indices += std::to_string(i) + " ";
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
      "<library_geometries><geometry id=\"m\"><mesh><source id=\"p\"><float_array id=\"pa\" count=\"450000\">" +
      numbers +
      "</float_array><technique_common><accessor source=\"#pa\" count=\"150000\" stride=\"3\"><param name=\"X\" "
      "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
      "</technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
      "<triangles count=\"50000\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" +
      indices +
      "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"s\"><node "
      "id=\"n\"><instance_geometry url=\"#m\"/></node></visual_scene></library_visual_scenes><scene>"
      "<instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
  const std::string path = put("big.dae", doc);
  run(("read grob \"" + path + "\" name=\"gl\"\n").c_str());
  ASSERT_NE(grobNamed("gl"), nullptr) << reported;
  run("delete gl\nPAGE.memoryBudgetMb = 2\n");
  ASSERT_EQ(pageMakePrivateDir(), 1);
  pageAddReceivedFile(path.c_str());
  reported.clear();
  run(("read grob \"" + path + "\" name=\"gp\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3265] a script from a web page may take no more than 2 MB for its values"),
            std::string::npos)
      << reported;
  EXPECT_EQ(grobNamed("gp"), nullptr);
  run("PAGE.memoryBudgetMb = 256\n");
  pageRemovePrivateDir();
}

std::string model(double longitude, const std::string& extra, const std::string& link) {
  char at[64];
  std::snprintf(at, sizeof at, "%.3f", longitude);
  return "<Placemark><Model><altitudeMode>absolute</altitudeMode><Location><longitude>" + std::string(at) +
         "</longitude><latitude>45.0</latitude><altitude>0</altitude></Location>" + extra + link + "</Model></Placemark>";
}

const char* const kLink = "<Link><href>models/unit_cone_red.dae</href></Link>";

TEST_F(VkDaeTest, PackagePlacements) {
  const std::string cone = testshell::readFile(kCone);
  ASSERT_FALSE(cone.empty()) << "install python3-pykml";
  struct Case {
    std::string kml;
    int points;
    float shift;  // of the last cone's first point along x
    float scale, yScale;  // of the last cone
  } cases[] = {
      {model(10.0, "", kLink) + model(10.5, "<Scale><x>100</x><y>100</y><z>100</z></Scale>", kLink), 96, 55588.738f, 100,
       100},
      {model(10.0, "", kLink) + model(10.001, "", kLink), 96, 111.22243f, 1, 1},
      // A Link without href is passed over; the next keeps its own place.
      {model(10.0, "", kLink) + model(10.5, "<Scale><x>5</x></Scale>", "<Link><refresh/></Link>") +
           model(10.001, "<Scale><x>2</x><y>abc</y><z>2</z></Scale>", kLink),
       96, 111.22243f, 2, 1},
  };
  std::vector<std::pair<std::string, std::vector<Member>>> archives;  // written in one start
  for (const Case& c : cases)
    archives.push_back({"p" + std::to_string(archives.size()) + ".kmz",
                        {{"doc.kml", "<kml><Document>" + c.kml + "</Document></kml>", true},
                         {"models/unit_cone_red.dae", cone, true}}});
  const std::vector<std::string> paths = zipAll(archives);
  for (size_t i = 0; i < paths.size(); i++) {
    const Case& c = cases[i];
    const S_VAGROB* g = readGrob(paths[i]);
    ASSERT_NE(g, nullptr) << c.kml << reported;
    ASSERT_EQ(g->npoints, c.points) << c.kml;
    EXPECT_EQ(g->ntr, c.points / 3);
    EXPECT_EQ(reported.find("parsed successfuly"), std::string::npos) << reported;
    const int half = c.points / 2;
    EXPECT_NEAR(g->points[3 * half] - c.scale * g->points[0], c.shift, 1e-2) << c.kml;
    EXPECT_NEAR(g->points[3 * half + 1], c.yScale * g->points[1], 1e-4) << c.kml;
    EXPECT_TRUE(g->flags & 0x100000u);
  }
  // A plain document after a package: scale 1, no offset.
  const S_VAGROB* plain = readGrob(put("cone.dae", cone));
  ASSERT_NE(plain, nullptr) << reported;
  const Box b = bounds(plain);
  EXPECT_NEAR(b.lo[0], -0.01, 1e-5);
  EXPECT_NEAR(b.hi[0], 0.01, 1e-5);
}

TEST_F(VkDaeTest, PackageFailuresAndTextures) {
  const std::string cone = testshell::readFile(kCone);
  ASSERT_FALSE(cone.empty()) << "install python3-pykml";
  // A Model without Link fails the whole import.
  std::string path = zip("f.kmz", {{"doc.kml", "<kml>" + model(1, "", kLink) + model(2, "", "") + "</kml>"},
                                   {"models/unit_cone_red.dae", cone}});
  EXPECT_EQ(readGrob(path), nullptr);
  EXPECT_NE(reported.find(" unable to locate COLLADA link in KML model while reading doc.kml file"), std::string::npos)
      << reported;
  // A later model whose member is missing.
  path = zip("m.kmz", {{"doc.kml", "<kml>" + model(1, "", kLink) + model(2, "", "<Link><href>models/x.dae</href></Link>") +
                                       "</kml>"},
                       {"models/unit_cone_red.dae", cone}});
  EXPECT_EQ(readGrob(path), nullptr);
  EXPECT_NE(reported.find(" unable to read the content of models/x.dae file"), std::string::npos) << reported;
  // A model that yields no triangle fails the import and says why.
  const std::string duck = testshell::readFile(std::string(kAssimp) + "duck.dae");
  ASSERT_FALSE(duck.empty()) << "install assimp-testmodels";
  path = zip("d.kmz", {{"doc.kml", "<kml>" + model(1, "", "<Link><href>duck.dae</href></Link>") + "</kml>"},
                       {"duck.dae", duck, true}});
  EXPECT_EQ(readGrob(path), nullptr);
  EXPECT_NE(reported.find(" unable to read the COLLADA models of " + path +
                          ": it holds no triangles: its polylist primitives are not read"),
            std::string::npos)
      << reported;
  // Textures: through textures.txt, from the archive root with "../",
  // never from the disk beside the package.
  const std::string png = testsource::sourceDir() + "/tests/data/png/grey8.png";
  put("grey8.png", testshell::readFile(png));
  struct Case {
    std::string texture;
    std::vector<Member> members;
    bool read;
  } cases[] = {
      {"a.png", {{"textures.txt", "<a.png> <../tex/b.png>\r\nlonely\n"}, {"tex/b.png", png, false, true}}, true},
      {"../tex/b.png", {{"tex/b.png", png, false, true}}, true},
      {"b.png", {{"models/b.png", png, true, true}}, true},
      {"grey8.png", {}, false},
  };
  std::vector<std::pair<std::string, std::vector<Member>>> archives;  // written in one start
  for (const Case& c : cases) {
    std::vector<Member> members = {{"doc.kml", "<kml>" + model(1, "", "<Link><href>models/q.dae</href></Link>") + "</kml>"},
                                   {"models/q.dae", textured(c.texture)}};
    members.insert(members.end(), c.members.begin(), c.members.end());
    archives.push_back({"t" + std::to_string(archives.size()) + ".kmz", members});
  }
  const std::vector<std::string> paths = zipAll(archives);
  for (size_t i = 0; i < paths.size(); i++) {
    const Case& c = cases[i];
    const S_VAGROB* g = readGrob(paths[i]);
    ASSERT_NE(g, nullptr) << c.texture << reported;
    const GrobMaterial* t = material(g, "textured");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texture.type == ImageTypePng, c.read) << c.texture;
    EXPECT_EQ(t->diffuse.rgba(), c.read ? 0xFFFFFFFFu : 0xFFA0A0A4u) << c.texture;
  }
}

// A member that claims more than maxFileSizeMb is refused with the same
// message whether its archive states the size in the 32-bit field or, as a
// ZIP64 archive does, in its extra field.
TEST_F(VkDaeTest, OversizedMembersAreRefusedAlike) {
  // The archive by hand: doc.kml, then models/m.dae whose directory entry
  // claims the size given (its data are a few bytes, stored).
  const char* script =
      "import struct, sys, zlib\n"
      "out, claim, zip64 = sys.argv[1], int(sys.argv[2]), sys.argv[3] == '1'\n"
      "kml = b'<kml><Model><Link><href>models/m.dae</href></Link></Model></kml>'\n"
      "members = [(b'doc.kml', kml, len(kml)), (b'models/m.dae', b'<COLLADA/>', claim)]\n"
      "body, directory = b'', b''\n"
      "for name, data, size in members:\n"
      "    crc, offset, extra = zlib.crc32(data), len(body), b''\n"
      "    usize, csize = size, len(data)\n"
      "    if zip64 and size != len(data):\n"
      "        extra = struct.pack('<HHQQ', 1, 16, size, len(data))\n"
      "        usize = csize = 0xFFFFFFFF\n"
      "    body += struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0, crc, len(data), len(data), len(name), 0)\n"
      "    body += name + data\n"
      "    directory += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 0, 0, 0, crc, csize, usize,\n"
      "                             len(name), len(extra), 0, 0, 0, 0, offset) + name + extra\n"
      "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 2, 2, len(directory), len(body), 0)\n"
      "open(out, 'wb').write(body + directory + end)\n";
  testshell::writeFile(home + "/claim.py", script);
  const struct {
    const char* name;
    long long claim;
    bool zip64;
    const char* mb;
  } cases[] = {{"plain.kmz", 3000000000LL, false, "3000"}, {"zip64.kmz", 5000000000LL, true, "5000"}};
  for (const auto& c : cases) {
    const std::string path = home + "/" + c.name;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + home + "/claim.py " + path + " " + std::to_string(c.claim) + " " +
                           (c.zip64 ? "1" : "0"))
                              .c_str()),
              0);
    EXPECT_EQ(readGrob(path), nullptr) << c.name;
    EXPECT_NE(reported.find(std::string("[3644] file 'models/m.dae' [") + c.mb +
                            " Mb] is larger than the VEK maxFileSizeMb limit"),
              std::string::npos)
        << c.name << reported;
  }
  // A directory that does not fit its file is no archive, and says so.
  const std::string cut = home + "/cut.kmz";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + home + "/claim.py " + cut + " 20 1").c_str()), 0);
  std::string bytes = testshell::readFile(cut);
  bytes.replace(bytes.find("PK\x01\x02") + 20, 4, "\xff\xff\xff\x7f");  // doc.kml's compressed size
  testshell::writeFile(cut, bytes);
  EXPECT_EQ(readGrob(cut), nullptr);
  EXPECT_NE(reported.find(" unable to open " + cut + " file"), std::string::npos) << reported;
}

}  // namespace vkdae_test
