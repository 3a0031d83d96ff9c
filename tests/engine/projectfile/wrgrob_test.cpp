// Graphics objects as OBJ text (polylines and fans joined or not, the
// record forms with normals and colours, numbers running on over several
// objects and after the vertices of a file appended to, the compact heavy
// form, the show command) and the scene as POV-Ray text (camera from the
// projection, spheres, meshes whose degenerate triangles keep their
// textures) parsed by povray.
#include "engine/projectfile/wrgrob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/projectfile/writeline.h"
#include "tests/engine/testshell.h"

// The view of a window for the scene writer; without one installed there
// is no window, as in the stand-in this replaces in the test program.
namespace wrgrob_test {
const double* installedView = nullptr;
}
int getView(double* view) {
  if (!wrgrob_test::installedView) return 0;
  std::memcpy(view, wrgrob_test::installedView, 37 * sizeof(double));
  return 1;
}

namespace wrgrob_test {

using grobfixture::fill;

class WrGrobTest : public writeline::WriteLineTest {
protected:
  void TearDown() override {
    installedView = nullptr;
    WriteLineTest::TearDown();
  }
  S_VAGROB* grob(const char* name) { return &sh->vagrob[variable(name, WD_GROB)]; }
  // wrGrob on the words after "write grob".
  std::string obj(S_VAGROB* g, const std::string& words = "", int* result = nullptr) {
    int r = call("grob " + words, cm_grob, [&] { return wrGrob(g); });
    if (result) *result = r;
    return printed;
  }
};

// A square of four points in the xy plane.
const std::vector<float> kSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

TEST_F(WrGrobTest, LinesAndTrianglesJoinedUnlessSimple) {
  struct Case {
    std::vector<int> ll, tr;
    const char* words;
    const char* records;  // what follows the vertex block
  } cases[] = {
      {{0, 1, 1, 2}, {}, "", "l 1 2 3\n# 2 lines\n\n"},
      {{0, 1, 1, 2}, {}, "simple", "l 1 2\nl 2 3\n# 2 lines\n\n"},
      {{0, 1, 2, 3, 3, 0}, {}, "", "l 1 2\nl 3 4 1\n# 3 lines\n\n"},
      {{}, {0, 1, 2, 0, 2, 3}, "", "f 1 2 3 4\n# 2 elements\n"},
      {{}, {0, 1, 2, 0, 2, 3}, "simple", "f 1 2 3\nf 1 3 4\n# 2 elements\n"},
      // the second shares two vertices but not the fan's first and third
      {{}, {0, 1, 2, 1, 2, 3}, "", "f 1 2 3\nf 2 3 4\n# 2 elements\n"},
      {{}, {0, 1, 2, 0, 1, 3}, "", "f 1 2 3\nf 1 2 4\n# 2 elements\n"},
      {{0, 1}, {0, 1, 2, 0, 2, 3}, "", "l 1 2\n# 1 lines\n\nf 1 2 3 4\n# 2 elements\n"},
  };
  const std::string vertices =
      "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 1.000000 1.000000 0.000000\n"
      "v 0.000000 1.000000 0.000000\n# 4 vertices\n\n";
  int n = 0;
  for (const Case& c : cases) {
    S_VAGROB* g = grob(("g" + std::to_string(n++)).c_str());
    fill(g, kSquare, c.tr, c.ll);
    int r = 0;
    EXPECT_EQ(obj(g, c.words, &r), vertices + c.records) << c.words << " " << c.records;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(reported, "");
  }
}

TEST_F(WrGrobTest, RecordFormsWithNormalsAndColours) {
  const std::vector<float> kr = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.25f, 0.5f, 0.125f};
  const std::vector<float> nm = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  struct Case {
    bool colours, normals;
    const char* faces;
  } cases[] = {
      {false, true, "f 1//1 2//2 3//3 4//4\n# 2 elements\n"},
      {true, false, "f 1/1 2/2 3/3 4/4\n# 2 elements\n"},
      {true, true, "f 1/1/1 2/2/2 3/3/3 4/4/4\n# 2 elements\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    S_VAGROB* g = grob(("g" + std::to_string(n++)).c_str());
    fill(g, kSquare, {0, 1, 2, 0, 2, 3}, {}, c.colours ? kr : std::vector<float>(),
         c.normals ? nm : std::vector<float>());
    std::string text = obj(g);
    EXPECT_NE(text.find(c.faces), std::string::npos) << text;
    EXPECT_EQ(text.find("vn 0.000000 0.000000 1.000000\n") != std::string::npos, c.normals) << text;
    EXPECT_EQ(text.find("# 4 normals\n\n") != std::string::npos, c.normals) << text;
    EXPECT_EQ(text.find("vt 0.250 0.500 0.125\n# 4 colors\n\n") != std::string::npos, c.colours) << text;
  }
  // Coloured segments are written v/vt, each polyline after a line feed.
  S_VAGROB* g = grob("g");
  fill(g, kSquare, {}, {0, 1, 1, 2, 3, 0}, kr);
  EXPECT_NE(obj(g).find("# 4 colors\n\n\nl 1/1 2/2 3/3\nl 4/4 1/1\n# 3 lines\n\n"), std::string::npos) << printed;
}

TEST_F(WrGrobTest, TitleAndOrderedTriples) {
  S_VAGROB* g = grob("g");
  fill(g, kSquare, {0, 1, 2});
  g->comment = msncpy("a square", -1);
  g->flags |= GROB_ORDERED_TRIPLES;
  EXPECT_EQ(obj(g).rfind("# a square \n\n#triples ordered\nv 0.000000 0.000000 0.000000\n", 0), 0u) << printed;
}

TEST_F(WrGrobTest, AllObjectsNumberOnAndNoneIsAnError) {
  int r = -1;
  EXPECT_EQ(obj(nullptr, "", &r), "");
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[2854] no grobs found"), std::string::npos) << reported;
  fill(grob("g1"), {0, 0, 0, 1, 0, 0, 2, 0, 0}, {}, {0, 1, 1, 2});
  fill(grob("g2"), {0, 0, 0, 0, 1, 0}, {}, {0, 1});
  std::string text = obj(nullptr, "", &r);
  EXPECT_EQ(r, 1);
  size_t second = text.find("# 5 vertices\n\nl 4 5\n# 1 lines");
  EXPECT_NE(text.find("# 3 vertices\n\nl 1 2 3\n# 2 lines"), std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
}

// A file of 10 vertex lines appended to: the object's first vertex is 11.
TEST_F(WrGrobTest, AppendedNumbersFollowTheFile) {
  std::string before = "# earlier\n";
  for (int i = 0; i < 10; i++) before += "v " + std::to_string(i) + " 0 0\n";
  before += "vn 0 0 1\nvt 1 1 1\nl 1 2\n";
  testshell::writeFile(home + "/scene.obj", before);
  S_VAGROB* g = grob("g");
  fill(g, kSquare, {0, 1, 2, 0, 2, 3}, {3, 0});
  int r = call("grob \"scene.obj\" append", cm_grob, [&] {
    if (!wr(WR_OPEN_GROB, "grob", ".obj")) return -1;
    int ok = wrGrob(g);
    wr(ok, nullptr, nullptr);
    return ok;
  });
  ASSERT_EQ(r, 1) << reported;
  EXPECT_EQ(appendGrobPoints, 10);
  std::string text = file("scene.obj");
  ASSERT_EQ(text.substr(0, before.size()), before);
  std::string added = text.substr(before.size());
  EXPECT_NE(added.find("# 14 vertices\n\nl 14 11\n# 1 lines\n\nf 11 12 13 14\n# 2 elements\n"), std::string::npos)
      << added;
}

TEST_F(WrGrobTest, HeavyFormNeedsColoursInThePointArray) {
  S_VAGROB* g = grob("g");
  // Three points, then the line array read as (a, b, colour) triples for
  // as far as twice the segment count reaches: two triples of the eight
  // integers of four segments.
  fill(g, {0.125f, 1, 2, 3, 4, 5, 6, 7, 8.126f}, {}, {0, 1, 3, 1, 2, 5, 2, 0});
  g->kr = g->points;
  int r = 0;
  EXPECT_EQ(obj(g, "heavy", &r),
            "v 0.12 1.00 2.00\nv 3.00 4.00 5.00\nv 6.00 7.00 8.13\n\nl 3 1 2\nl 5 2 3");
  EXPECT_EQ(r, 1);
  g->kr = nullptr;
  EXPECT_EQ(obj(g, "heavy", &r), "");
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[2855] vek-absurd in write grob MY"), std::string::npos) << reported;
}

TEST_F(WrGrobTest, ShowPrintsTheObjectText) {
  fill(grob("g"), kSquare, {0, 1, 2, 0, 2, 3});
  struct Case {
    const char* script;
    const char* faces;
  } cases[] = {
      {"show grob\n", "f 1 2 3 4\n# 2 elements\n"},
      {"show g simple\n", "f 1 2 3\nf 1 3 4\n# 2 elements\n"},
      {"show grob simple\n", "f 1 2 3\nf 1 3 4\n# 2 elements\n"},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_NE(printed.find("# 4 vertices\n\n"), std::string::npos) << c.script << printed << reported;
    EXPECT_NE(printed.find(c.faces), std::string::npos) << c.script << printed;
  }
}

// ---- POV-Ray text

// A view record with projection elements P0, P10 and P14 and a modelview
// that moves by (1, 2, 3).
std::vector<double> viewOf(double p0, double p10, double p14) {
  std::vector<double> v(37, 0.0);
  for (int i : {0, 5, 10, 15}) v[static_cast<size_t>(i)] = 1;
  v[12] = 1, v[13] = 2, v[14] = 3;
  v[16] = p0, v[21] = p0, v[26] = p10, v[30] = p14, v[31] = -1;
  v[34] = 640, v[35] = 480;
  return v;
}

class WrPovTest : public WrGrobTest {
protected:
  std::string pov(const std::vector<double>& view, const std::string& words, int* result = nullptr) {
    installedView = view.data();
    int r = call("pov " + words, cm_pov, [&] { return wrPov(); });
    installedView = nullptr;
    if (result) *result = r;
    return printed;
  }
  void TearDown() override {
    if (sh && added) {
      sh->firstObject = nullptr;
      objbuild::freeObject(added);
    }
    WrGrobTest::TearDown();
  }
  S_OB* added = nullptr;
};

TEST_F(WrPovTest, CameraFromTheProjection) {
  struct Case {
    double p0, p10;
    const char* camera;
  } cases[] = {
      {4, 2, "camera {location <0, 0, -10.000000> look_at <0, 0, 0> right 0.750000*x up 0.500000*y }\n"},
      {0.5, 1, "camera {location <0, 0, -5.000000> look_at <0, 0, 0> right 1.500000*x up 1.000000*y }\n"},
      {-2, 1, "camera {location <0, 0, -5.000000> look_at <0, 0, 0> right 1.500000*x up 1.000000*y }\n"},
  };
  for (const Case& c : cases) {
    int r = 0;
    std::string text = pov(viewOf(c.p0, c.p10, 0), "1.5", &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(text.substr(0, text.find("light_source")), std::string("global_settings {assumed_gamma 2.2}\n") + c.camera)
        << c.p0 << "/" << c.p10;
    const std::string z = c.p0 / c.p10 >= 1 ? "-10.000000" : "-5.000000";
    EXPECT_NE(text.find("light_source { <2,  2, " + z + "> color rgb<1, 1, 1> }\n"
                        "light_source { <-2, 2, " + z + "> color rgb<0.2, 0.2, 0.2> }\n"),
              std::string::npos)
        << text;
  }
  int r = 1;
  EXPECT_EQ(call("pov", cm_pov, [] { return wrPov(); }), 0);  // no window: no view
  EXPECT_EQ(printed, "");
  // Without the display nothing is shown to capture.
  EXPECT_NE(pov(viewOf(1, 1, 0), "image", &r).find("camera {"), std::string::npos);
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[627] display something first"), std::string::npos) << reported;
}

// Two triangles, the second degenerate: both keep their textures, only the
// first is drawn (so is a third that names a missing point); a ball atom
// is a sphere; povray parses the scene.
TEST_F(WrPovTest, MeshAndSpheresParsedByPovray) {
  S_VAGROB* g = grob("g");
  fill(g, {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0}, {0, 1, 2, 0, 1, 3, 0, 1, 9},
       {}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1});
  g->display[0] = GROB_SOLID;
  S_VAGROB* hidden = grob("hidden");
  fill(hidden, kSquare, {0, 1, 2}, {}, std::vector<float>(12, 0.5f));
  added = objbuild::makeObject("o", {{{{"c1", true}, {"o1", true}}}}, 1);
  sh->firstObject = added;
  std::vector<S_AT*> atoms = objbuild::atomsOf(added);
  atoms[0]->dsw[0] = DS_BALL;
  atoms[0]->x = 1.25, atoms[0]->y = -0.5, atoms[0]->z = 2;
  int r = 0;
  std::string text = pov(viewOf(2, 1, 4), "1.5", &r);
  ASSERT_EQ(r, 1) << reported;
  EXPECT_NE(text.find("sphere {<1.250,-0.500,2.000>, 0.16 pigment{color rgb <"), std::string::npos) << text;
  EXPECT_EQ(text.find("sphere {<", text.find("sphere {<") + 1), std::string::npos) << "one sphere only";
  const char* expected[] = {
      "#declare v1 = <0.000000,0.000000,0.000000>;\n",
      "#declare v4 = <2.000000,0.000000,0.000000>;\n",
      "#declare vn1= <",
      "#declare t1 = texture{pigment{color rgb<0.333333,0.333333,0.333333>} finish{ ambient 0.3 diffuse 0.5 phong "
      "0.3 }}\n",
      "#declare t2 = texture{pigment{color rgb<0.666667,0.666667,0.333333>} finish{ ambient 0.3 diffuse 0.5 phong "
      "0.3 }}\n",
      "}}\nmesh {\nsmooth_triangle {v1,vn1,v2,vn2,v3,vn3 texture{t1}}\nmatrix < 1.000000, 0.000000, 0.000000, "
      "0.000000, 1.000000, 0.000000, 0.000000, 0.000000, 1.000000, 1.000000, 2.000000, 7.000000 > \n"
      "scale < 2.000000, 2.000000, 2.000000> \nscale 3\n}\n",
  };
  for (const char* e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\nin\n" << text;
  EXPECT_EQ(text.find("texture{t2}"), std::string::npos) << text;
  // A triangle naming a point the object lacks is white and not drawn.
  EXPECT_NE(text.find("#declare t3 = texture{pigment{color rgb<1.000000,1.000000,1.000000>}"), std::string::npos);
  EXPECT_EQ(text.find("texture{t3}"), std::string::npos) << text;
  EXPECT_EQ(text.find("mesh {"), text.rfind("mesh {")) << "the hidden object has no mesh";
  ASSERT_NE(g->norm, nullptr);  // normals were made for the mesh
  // povray parses the scene (and renders it on a tiny canvas, into the
  // test folder: given /dev/null, it replaces the device by a file).
  ASSERT_EQ(system("which povray > /dev/null 2>&1"), 0) << "povray is missing: install the Debian package povray";
  testshell::writeFile(home + "/scene.pov", text);
  std::string command = "cd '" + home + "' && povray +Iscene.pov +W8 +H6 -D -GA +Oscene.png > povray.log 2>&1";
  EXPECT_EQ(system(command.c_str()), 0) << testshell::readFile(home + "/povray.log");
}

}  // namespace wrgrob_test
