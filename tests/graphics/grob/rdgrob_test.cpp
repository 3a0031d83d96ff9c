// read grob: the own grob text form (counts, numbering, error lines), the
// reader chosen by option word and exact extension, the KMZ choice over
// archives made by python3's zipfile.
#include "graphics/grob/rdgrob.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "tests/engine/testscript.h"
#include "tests/engine/util/netserver.h"  // Server

namespace rdgrob_test {

const char* const kPath = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n1 2 3\n1 3 4\n1 2\n2 3\n3 4\n";

class RdGrobTest : public testscript::ScriptTest {
protected:
  static int filesIn(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
  }
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  std::string put(const std::string& file, const std::string& text) {
    testshell::writeFile(home + "/" + file, text);
    return home + "/" + file;
  }
  // A zip archive of (name, text, deflated) members written by python3.
  std::string zip(const std::string& file, const std::vector<std::vector<std::string>>& members) {
    std::string script = "import zipfile\nz = zipfile.ZipFile('" + home + "/" + file + "', 'w')\n";
    for (const auto& m : members)
      script += "z.writestr('" + m[0] + "', '''" + m[1] + "''', zipfile.ZIP_" + (m[2] == "1" ? "DEFLATED" : "STORED") +
                ")\n";
    script += "z.close()\n";
    testshell::writeFile(home + "/zip.py", script);
    EXPECT_EQ(std::system(("python3 " + home + "/zip.py").c_str()), 0);
    return home + "/" + file;
  }
};

TEST_F(RdGrobTest, OwnTextFormReadsPointsLinesTriangles) {
  const std::string path = put("path.gro", std::string("# a path\n\n#triples ordered\n") + kPath);
  run(("read grob \"" + path + "\" name=\"g_p\"\n").c_str());
  const S_VAGROB* g = grobNamed("g_p");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_NE(reported.find(" Info> grob g_p (4 points, 3 lines, 2 triangles) loaded from \"" + path + "\""),
            std::string::npos)
      << reported;
  EXPECT_EQ(std::vector<float>(g->points, g->points + 12), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(std::vector<int>(g->tr, g->tr + 6), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(std::vector<int>(g->ll, g->ll + 6), (std::vector<int>{0, 1, 1, 2, 2, 3}));
  EXPECT_TRUE(g->flags & GROB_ORDERED_TRIPLES);
  ASSERT_NE(g->filename, nullptr);
  EXPECT_EQ(std::string(g->filename), path);
}

// Files of the own form that fail, with the line named, and no variable.
TEST_F(RdGrobTest, OwnTextFormErrorLines) {
  struct Case {
    std::string text;
    std::string error;  // %s: the path
  } cases[] = {
      {"1 0 0 0\n2 1 0 0\n4 1 1 0\n", "[3595] while reading line 3 from file  %s"},
      {"1 0 0 0\n2 1 0 0\n\n1 2\n", "[3595] while reading line 3 from file  %s"},
      {"1 0 0 0\n2 1 0 0\n1 2 3 4 5\n", "[3595] while reading line 3 from file  %s"},
      // Element numbers must name points: 0 and npoints + 1 do not.
      {"1 0 0 0\n2 1 0 0\n3 1 1 0\n1 2 4\n", "[3595] while reading line 4 from file  %s"},
      {"1 0 0 0\n2 1 0 0\n0 1\n", "[3595] while reading line 3 from file  %s"},
      {"1 0 0 0\n2 1 0 0\n1 x2\n", "[3595] while reading line 3 from file  %s"},
      {"1 2 3\n1 2\n", "[3596] Sorry, but the stuff in file  %s  does not look like a grob"},
      {"\x89PNG\r\n", "[3596] Sorry, but the stuff in file  %s  does not look like a grob"},
      {"\n\n# only comments\n", "[3596] Sorry, but the stuff in file  %s  does not look like a grob"},
  };
  run("i_before = Nof(grob)\n");
  for (const Case& c : cases) {
    const std::string path = put("bad.gro", c.text);
    run(("read grob \"" + path + "\" name=\"g_bad\"\n").c_str());
    std::string error = c.error;
    error.replace(error.find("%s"), 2, path);
    EXPECT_NE(reported.find(error), std::string::npos) << c.text << reported;
    EXPECT_EQ(grobNamed("g_bad"), nullptr) << c.text;
  }
  run("i_after = Nof(grob)\n");
  EXPECT_EQ(integer("i_after"), integer("i_before"));
}

// The reader by option word, then by the exact bytes of the extension,
// then the own form; a first data line with a letter goes to the older
// Wavefront-like reader.
TEST_F(RdGrobTest, ReaderChoice) {
  const std::string off = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  struct Case {
    std::string file, text, options;
    const char* reported;
    bool made;
  } cases[] = {
      {"a.off", off, "", "loaded from OFF file", true},
      // Upper case is no OFF extension: the own form sends the letter line
      // to the older reader, which finds no point.
      {"b.OFF", off, "", "[3594] Sorry, but the stuff in file", false},
      {"c.OFF", off, " off", "loaded from OFF file", true},
      {"d.gro", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "", "loaded from Wavefront", true},
      {"e.dae", "<COLLADA/>\n", "", "COLLADA element should have at least one attribute (version)", false},
      // No archive, so no manifest: the 3DXML reader fails without a word.
      {"f.3dxml", "x\n", "", "", false},
      {"g.kml", "<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></kml>\n", "",
       " Info> grob g_x (1 points, 0 triangles) loaded from KML", true},
      // Only the exact extension: the own form reads h.KML.
      {"h.KML", "<kml/>\n", "", "[3595] while reading line 1", false},
  };
  for (const Case& c : cases) {
    const std::string path = put(c.file, c.text);
    run(("read grob \"" + path + "\" name=\"g_x\"" + c.options + "\n").c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.file << reported;
    EXPECT_EQ(grobNamed("g_x") != nullptr, c.made) << c.file << reported;
    if (c.made) run("delete g_x\n");
  }
}

// The OBJ reader is chosen by ".obj" and by the wavefront option: the
// own form's messages do not appear, and the OBJ reader finds no vertex in
// the own form's lines.
TEST_F(RdGrobTest, WavefrontChoiceByExtensionAndOption) {
  for (const char* form : {"m.obj\"", "m.gro\" wavefront"}) {
    put("m.obj", kPath);
    put("m.gro", kPath);
    run((std::string("read grob \"") + home + "/" + form + " name=\"g_w\"\n").c_str());
    EXPECT_EQ(reported.find("points, 3 lines"), std::string::npos) << form << reported;
    ASSERT_NE(grobNamed("g_w"), nullptr) << form << reported;
    EXPECT_EQ(grobNamed("g_w")->npoints, 0) << form;
  }
}

// Without a name the base name, made unique; without an extension the
// ".obj" then ".gro" names are tried.
TEST_F(RdGrobTest, NamesFromTheFile) {
  put("tri.gro", kPath);
  run(("read grob \"" + home + "/tri\"\n").c_str());
  ASSERT_NE(grobNamed("tri"), nullptr) << reported;
  run(("read grob \"" + home + "/tri.gro\"\n").c_str());
  EXPECT_NE(grobNamed("tri_1"), nullptr) << reported;
}

TEST_F(RdGrobTest, KmzChoice) {
  const std::string model = "<kml><Placemark><Model><Link><href> models/m.dae </href></Link></Model></Placemark></kml>";
  const std::string two = "<Model><Link><href>a.dae</href></Link></Model><Model><Link><href>m.dae</href></Link></Model>";
  struct Case {
    std::vector<std::vector<std::string>> members;
    const char* reported;
    bool read = false;  // the KML text made a graphics object
  } cases[] = {
      {{{"other.kml", "x", "0"}}, " unable to find doc.kml in archive"},
      {{{"doc.kml", "<kml><Placemark/></kml>", "1"}}, " Info> grob g_k (0 points, 0 triangles) loaded from KML", true},
      {{{"doc.kml", model, "0"}, {"models/m.dae", "<COLLADA/>", "0"}},
       "COLLADA element should have at least one attribute (version)"},
      {{{"doc.kml", model, "1"}, {"models/m.dae", "<COLLADA/>", "1"}},
       "COLLADA element should have at least one attribute (version)"},
      {{{"doc.kml", model, "1"}}, " unable to find a COLLADA file models/m.dae in archive"},
      // The first Model's link, not the last.
      {{{"doc.kml", two, "0"}, {"m.dae", "<COLLADA/>", "0"}}, " unable to find a COLLADA file a.dae in archive"},
      {{{"doc.kml", "<Model><Link></Link></Model><Link><href>m.dae</href></Link>", "0"}},
       " Info> grob g_k (0 points, 0 triangles) loaded from KML", true},
  };
  for (const Case& c : cases) {
    const std::string path = zip("s.kmz", c.members);
    run(("read grob \"" + path + "\" name=\"g_k\"\n").c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.members[0][1] << reported;
    EXPECT_EQ(grobNamed("g_k") != nullptr, c.read) << c.members[0][1];
    if (c.read) run("delete g_k\n");
  }
  // A file found only through the opener's defaults is not read: a failure.
  run(("read grob \"" + home + "/nothere.kmz\" name=\"g_k\"\n").c_str());
  EXPECT_EQ(grobNamed("g_k"), nullptr);
}

// An http:// address is fetched into a private temporary file of
// s_tempDir, read (no extension: the own form) and the file removed.
TEST_F(RdGrobTest, FetchedAddressReadsAndLeavesNoTemporaryFile) {
  const std::string dir = home + "/tmp";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  setString("s_tempDir", dir);
  const std::string body = kPath;
  const std::string response =
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const std::string script = home + "/http.json";
  testshell::writeFile(script, "{\"host\":\"127.0.0.1\",\"seconds\":20,\"log\":" + netserver::json(home + "/log") +
                                   ",\"responses\":[{\"raw\":" + netserver::json(response) + "}]}");
  netserver::Server server;
  ASSERT_TRUE(server.start("httpscript.py", {script}));
  run(("read grob \"http://127.0.0.1:" + std::to_string(server.port()) + "/path.gro\" name=\"g_h\"\n").c_str());
  const S_VAGROB* g = grobNamed("g_h");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->npoints, 4);
  EXPECT_EQ(g->ntr, 2);
  EXPECT_NE(reported.find(" Info> grob g_h (4 points, 3 lines, 2 triangles) loaded from \"" + dir + "/tmpgrob"),
            std::string::npos)
      << reported;
  EXPECT_EQ(filesIn(dir), 0);
  // A failed fetch leaves neither a variable nor a file.
  server.stop();
  const std::string missing = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  testshell::writeFile(script, "{\"host\":\"127.0.0.1\",\"seconds\":20,\"log\":" + netserver::json(home + "/log") +
                                   ",\"responses\":[{\"raw\":" + netserver::json(missing) + "}]}");
  netserver::Server absent;
  ASSERT_TRUE(absent.start("httpscript.py", {script}));
  run(("read grob \"http://127.0.0.1:" + std::to_string(absent.port()) + "/x.gro\" name=\"g_m\"\n").c_str());
  EXPECT_EQ(grobNamed("g_m"), nullptr) << reported;
  EXPECT_EQ(filesIn(dir), 0);
}

// A Wavefront file fetched from an address names its material library
// outside its own folder: the library is not read, although the file is
// there.
TEST_F(RdGrobTest, FetchedWavefrontFollowsNoNameOutOfItsFolder) {
  const std::string dir = home + "/tmp";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  setString("s_tempDir", dir);
  put("x.mtl", "newmtl m1\nKd 1 0 0\n");
  const std::string body = "mtllib ../x.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m1\nf 1 2 3\n";
  const std::string response =
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const std::string script = home + "/http.json";
  testshell::writeFile(script, "{\"host\":\"127.0.0.1\",\"seconds\":20,\"log\":" + netserver::json(home + "/log") +
                                   ",\"responses\":[{\"raw\":" + netserver::json(response) + "}]}");
  netserver::Server server;
  ASSERT_TRUE(server.start("httpscript.py", {script}));
  run(("read grob \"http://127.0.0.1:" + std::to_string(server.port()) + "/m.obj\" wavefront name=\"g_w\"\n").c_str());
  const S_VAGROB* g = grobNamed("g_w");
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->ntr, 1);
  EXPECT_NE(reported.find(" Warning> unable to read materials from file " + dir + "/../x.mtl."), std::string::npos)
      << reported;
  EXPECT_EQ(filesIn(dir), 0);
}

}  // namespace rdgrob_test
