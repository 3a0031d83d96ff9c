// Tests of the pmf form of the set command (the tables it makes: types,
// profiles, range; the syntax and refusals, the report and the deletion
// of van der Waals types) and of the colouring of graphics objects by PMF
// scores (the interpolated profile, the range, the colour scale, the
// atoms left out, the arguments refused, the model mode's descriptors).
#include "engine/objects/commands/pmfset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/pmf.h"
#include "engine/objects/commands/pmfcolor.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"

namespace pmf_test {

class PmfSetTest : public setscript::SetScriptTest {
protected:
  void TearDown() override {
    if (sh) {
      freePmf();
      for (int k = 0; sh->atomCodes && k < VK_ATOM_CODES; k++) sh->atomCodes[k].pmfType = 0;
    }
    SetScriptTest::TearDown();
  }
};

// The listed codes get types 1, 2, ...; the diagonal profiles fall from
// the energy to 0 over the points; every other row is zero.
TEST_F(PmfSetTest, TablesOfDiagonalProfiles) {
  struct Case {
    const char* command;
    std::vector<int> codes;
    int points;
    double step;
    double energy;
    int exponent;
    std::vector<double> diagonal;  // empty: energy ((n - p - 1) / (n - 1))^exponent
  };
  const Case cases[] = {
      {"set pmf {5,6,7} function=1", {5, 6, 7}, 4, 8.0 / 3, -10, 1, {-10, -20.0 / 3, -10.0 / 3, 0}},
      {"set pmf {5,6} function=2 number=3 energy=6. margin=4.", {5, 6}, 3, 2, 6, 2, {6, 1.5, 0}},
      // Exponent 0: 30 points, all at the energy (0^0 is 1).
      {"set pmf {9} function=0", {9}, 30, 8.0 / 29, -10, 0, std::vector<double>(30, -10)},
      // The default exponent 2 takes 24 points; exponent 3 takes 36.
      {"set pmf {9,12}", {9, 12}, 24, 8.0 / 23, -10, 2, {}},
      {"set pmf {12} function=3 energy=-2.", {12}, 36, 8.0 / 35, -2, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    sh->atomCodes[20].pmfType = 4;  // as a read table left it
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "");
    const int t = static_cast<int>(c.codes.size()) + 1;
    ASSERT_NE(sh->pmf, nullptr);
    ASSERT_EQ(sh->npmfty, t);
    ASSERT_EQ(sh->npmfpt, c.points - 1);
    EXPECT_EQ(sh->pmfd0, 0);
    EXPECT_NEAR(sh->pmfdd, c.step, 1e-12);
    for (int k = 0; k < VK_ATOM_CODES; k++) {
      int want = 0;
      for (size_t i = 0; i < c.codes.size(); i++)
        if (c.codes[i] == k) want = static_cast<int>(i) + 1;
      EXPECT_EQ(sh->atomCodes[k].pmfType, want) << k;
    }
    for (int i = 0; i < t; i++)
      for (int j = 0; j < t; j++) {
        const float* row = sh->pmf[i + t * j];
        for (int p = 0; p < c.points; p++) {
          double want = 0;
          if (i == j && i > 0)
            want = c.diagonal.empty()
                       ? c.energy * std::pow(static_cast<double>(c.points - p - 1) / (c.points - 1), c.exponent)
                       : c.diagonal[p];
          EXPECT_NEAR(row[p], want, 1e-5) << i << " " << j << " " << p;
        }
      }
  }
}

// The syntax (printed, the command succeeding), the refusals and the
// report; a refused command leaves the table as it was.
TEST_F(PmfSetTest, SyntaxRefusalsAndReport) {
  const char* syntax =
      " Syntax: set pmf <I_vekTypes> [energy=<r_eDepth>(-10.)] [margin=(8.)] [function=(2)] [delete] # only "
      "diagonal i-i. Opt: delete to delete vw for I_types\n";
  const testscript::Script scripts[] = {
      {"set pmf help\n", syntax, nullptr},
      {"set pmf {5} help\n", syntax, nullptr},
      {"set pmf\n", syntax, nullptr},
      {"set pmf {5} append\n", "", " not ready yet"},
      {"set pmf {5} number=1\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {5} margin=0.\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {5,500}\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {-1}\n", "", "[2570] wrong arguments of  set  command"},
      {"set pmf {5} number=2000000000\n", "", "[2570] wrong arguments of  set  command"},
  };
  run("set pmf {7,8} function=1\n");
  ASSERT_EQ(sh->npmfty, 3);
  float** table = sh->pmf;
  for (const testscript::Script& s : scripts) {
    SCOPED_TRACE(s.text);
    run(s.text);
    EXPECT_EQ(printed, s.printed);
    if (s.reported)
      EXPECT_NE(reported.find(s.reported), std::string::npos) << reported;
    else
      EXPECT_EQ(reported, "");
    EXPECT_EQ(sh->pmf, table);
    EXPECT_EQ(sh->npmfty, 3);
    EXPECT_EQ(sh->atomCodes[7].pmfType, 1);
  }
  // The report with l_info; delete clears the first van der Waals type.
  setLogical("l_info", 1);
  sh->atomCodes[6].vdwType = 3;
  sh->atomCodes[6].vdwType2 = 4;
  sh->atomCodes[5].vdwType = 2;
  run("set pmf {6} function=1 energy=-5. margin=6. delete\n");
  EXPECT_EQ(printed,
            " Info> 1 pmf types (6 ..) set to max energy=-5.0 and margin= 6.0 ,function=1 (x^..) . Vw for the "
            "specified types deleted\n");
  EXPECT_EQ(sh->atomCodes[6].vdwType, 0);
  EXPECT_EQ(sh->atomCodes[6].vdwType2, 4);
  EXPECT_EQ(sh->atomCodes[5].vdwType, 2);
  run("set pmf {5,6} function=1\n");
  EXPECT_EQ(printed, " Info> 2 pmf types (5 ..) set to max energy=-10.0 and margin= 8.0 ,function=1 (x^..) . \n");
  EXPECT_EQ(sh->atomCodes[5].vdwType, 2);
  // With l_bug the table is listed before the report.
  setLogical("l_info", 0);
  setLogical("l_bug", 1);
  run("set pmf {5} function=1 margin=3.\n");
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find("npt=4 nty=2 (i_out), midi=0.0 mxdi=3.0\n0 i=0 j=0 | 0.0 0.0 0.0 0.0 \n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("3 i=1 j=1 | -10.0 -6.7 -3.3 -0.0 \n"), std::string::npos) << printed;
}

using wordline::Tok;

// One source atom of code 60 at the origin with a virtual atom and an
// atom outside the source slot beside it; a profile table of one type
// whose row (1, 1) is 8, 6, 5, 1 at 0, 1, 2, 3 A; a graphics object with
// vertices at the distances given.
class PmfColourTest : public PmfSetTest, protected wordline::WordLine {
protected:
  void SetUp() override {
    PmfSetTest::SetUp();
    if (HasFatalFailure()) return;
    ob = seltree::addObject("p", 1, {seltree::Mol{"m", {seltree::Res{"lig", 1, {"c1", "x", "c2"}}}}});
    for (S_AT* a = seltree::atomAt(ob, 0); a; a = a->next) a->x = a->y = a->z = 0;
    S_AT* virt = seltree::atomAt(ob, 1);
    virt->code = &sh->atomCodes[VK_FIRST_VIRTUAL];
    seltree::atomAt(ob, 2)->selMask &= ~1u;
    run("set pmf {60,300} function=1 margin=3.\n");
    ASSERT_EQ(reported, "");
    ASSERT_EQ(sh->npmfty, 3);
    // The virtual atom and the atom outside slot 0 would score too.
    const float row[4] = {8, 6, 5, 1};
    for (int p = 0; p < 4; p++) {
      sh->pmf[1 + 3 * 1][p] = row[p];
      sh->pmf[2 + 3 * 1][p] = 100;
    }
    sh->slat1 = 0;
  }
  S_VAGROB* grob(const std::vector<double>& distances, bool normals) {
    int index = -1;
    EXPECT_EQ(mkshva("g_pmf", WD_GROB, &index), 1);
    S_VAGROB* g = &sh->vagrob[index];
    const int n = static_cast<int>(distances.size());
    g->points = static_cast<float*>(calloc(3 * n, sizeof(float)));
    if (normals) g->norm = static_cast<float*>(calloc(3 * n, sizeof(float)));
    // Along x, y, z in turn, the normals pointing outwards.
    for (int v = 0; v < n; v++) {
      g->points[3 * v + v % 3] = static_cast<float>(distances[v]);
      if (normals) g->norm[3 * v + v % 3] = 1;
    }
    g->npoints = n;
    return g;
  }
  int colour(S_VAGROB* g, int offset, const std::vector<Tok>& args) {
    build(cm_color, args);
    testing::internal::CaptureStdout();
    int r = 0;
    reported = testshell::errorsOf([&] { r = krGrobPMF(g, offset); });
    testing::internal::GetCapturedStdout();
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  S_OB* ob = nullptr;
};

// Scores by the Catmull-Rom cubic through the row (mirrored at zero
// distance), the last sample at the range's end and nothing past it;
// colours from white to blue for positive scores, to red for negative.
TEST_F(PmfColourTest, VerticesScoredAndColoured) {
  struct Vertex {
    double d, score;
  };
  const Vertex vertices[] = {{0.5, 7.1875}, {1, 6}, {1.5, 5.625}, {2, 5}, {3, 1}, {3.5, 0}};
  std::vector<double> at;
  for (const Vertex& v : vertices) at.push_back(v.d);
  S_VAGROB* g = grob(at, false);
  setLogical("l_info", 1);
  ASSERT_EQ(colour(g, 0, {wordline::ii(1)}), 1) << reported;
  EXPECT_EQ(printed, " Info> color_grob> potential range is -7.187500:7.187500\n");
  EXPECT_EQ(sh->potentialRange[0], -7.1875);
  EXPECT_EQ(sh->potentialRange[1], 7.1875);
  EXPECT_EQ(sh->pmfColoured, 1);
  ASSERT_NE(g->kr, nullptr);
  for (size_t v = 0; v < at.size(); v++) {
    const double x = vertices[v].score / 7.1875, h = x * (3 - x * x) / 2;
    EXPECT_NEAR(g->kr[3 * v], 1 - h, 1e-5) << at[v];
    EXPECT_NEAR(g->kr[3 * v + 1], 1 - h, 1e-5) << at[v];
    EXPECT_FLOAT_EQ(g->kr[3 * v + 2], 1) << at[v];
  }
  EXPECT_FLOAT_EQ(g->kr[0], 0);  // the largest score is blue
  // Negative profiles shade to red.
  for (int p = 0; p < 4; p++) sh->pmf[4][p] = -sh->pmf[4][p];
  ASSERT_EQ(colour(g, 0, {wordline::ii(1)}), 1) << reported;
  EXPECT_FLOAT_EQ(g->kr[0], 1);
  EXPECT_FLOAT_EQ(g->kr[1], 0);
  EXPECT_FLOAT_EQ(g->kr[2], 0);
  // Every score 0: white.
  for (int p = 0; p < 4; p++) sh->pmf[4][p] = 0;
  ASSERT_EQ(colour(g, 0, {wordline::ii(1)}), 1) << reported;
  for (size_t k = 0; k < 3 * at.size(); k++) EXPECT_FLOAT_EQ(g->kr[k], 1) << k;
}

// With an offset the point lies a water radius inside along the normal,
// made from the mesh when the object has none.
TEST_F(PmfColourTest, OffsetMovesThePointInside) {
  S_VAGROB* g = grob({4.0, 1.4 + 1}, true);
  setLogical("l_info", 1);
  ASSERT_EQ(colour(g, 1, {wordline::ii(1)}), 1) << reported;
  // 2.6 A: 5 + 0.6 (-2.5) + 0.36 (-5) + 0.216 (3.5); 1 A: the sample 6.
  EXPECT_EQ(printed, " Info> color_grob> potential range is -6.000000:6.000000\n");
  const double x = 2.456 / 6, h = x * (3 - x * x) / 2;
  EXPECT_NEAR(g->kr[0], 1 - h, 1e-5);
  EXPECT_FLOAT_EQ(g->kr[3], 0);
}

// Argument errors leave the colours alone.
TEST_F(PmfColourTest, ArgumentsRefused) {
  struct Case {
    const char* name;
    std::vector<Tok> args;
    const char* reported;
  };
  const char* range = " Error> PMF atom type in the range 1:2 must be specified\n";
  const Case cases[] = {
      {"no type", {}, range},
      {"type 0", {wordline::ii(0)}, range},
      {"type T", {wordline::ii(3)}, range},
      {"models without types", {wordline::typed(WD_PARRAYCONST, PT_MODEL)}, " Error> need array of protein types"},
      {"models without constants",
       {wordline::typed(WD_PARRAYCONST, PT_MODEL), wordline::iay({1, 2})},
       " Error> need array of normalization constants"},
  };
  S_VAGROB* g = grob({1.0}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colour(g, 0, c.args), 0);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
    EXPECT_EQ(reported.find("Error>  Error>"), std::string::npos) << "the text carries its own prefix";
    EXPECT_EQ(g->kr, nullptr);
  }
  S_OB* current = sh->cuob;
  sh->cuob = nullptr;
  EXPECT_EQ(colour(g, 0, {wordline::ii(1)}), 0);
  EXPECT_NE(reported.find("object not found. Command skipped"), std::string::npos) << reported;
  sh->cuob = current;
  // Without a table no type is in range.
  freePmf();
  EXPECT_EQ(colour(g, 0, {wordline::ii(1)}), 0);
  EXPECT_NE(reported.find(" Error> PMF atom type in the range 1:-1 must be specified"), std::string::npos)
      << reported;
  EXPECT_EQ(g->kr, nullptr);
}

// Model mode: per vertex the 26 descriptors of the protein types around
// it go to the model. The one source atom (code 60, type 1) at distance d
// gives descriptor 0 the closeness 10/d and descriptor 13 its weight
// 0.3 * 10/d; a model weighing those two by 1 and 2 scores 16/d.
TEST_F(PmfColourTest, ModelModeScoresByProteinTypes) {
  enterHome();
  std::string csv = "w,name\n";
  for (int i = 0; i < 26; i++) csv += std::string(i == 0 ? "1.0" : i == 13 ? "2.0" : "0.0") + ",x" + std::to_string(i) + "\n";
  ASSERT_NE(csvTable("wt", csv), nullptr);
  run("F_holo = LinearModel(wt)\n");
  ASSERT_EQ(reported, "");
  int type = 0;
  S_VAPTAY* models = static_cast<S_VAPTAY*>(fnimnaValue("F_holo", &type));
  ASSERT_EQ(type, WD_PARRAY);
  ASSERT_NE(models, nullptr);
  std::vector<double> types(61, 0);
  types[60] = 1;
  S_VAGROB* g = grob({1.0, 2.0, 4.0}, false);
  setLogical("l_info", 1);
  build(cm_color, {wordline::typed(WD_PARRAYCONST, PT_MODEL), wordline::iay(types), wordline::ray({1.5})});
  sh->command->next->value = models;
  testing::internal::CaptureStdout();
  int r = 0;
  reported = testshell::errorsOf([&] { r = krGrobPMF(g, 0); });
  testing::internal::GetCapturedStdout();
  reported += testshell::drain(err);
  printed = testshell::drain(out);
  ASSERT_EQ(r, 1) << reported;
  EXPECT_EQ(printed, " Info> color_grob> potential range is -16.000000:16.000000\n");
  ASSERT_NE(g->kr, nullptr);
  for (int v = 0; v < 3; v++) {
    const double x = (16.0 / (v == 0 ? 1 : v == 1 ? 2 : 4)) / 16, h = x * (3 - x * x) / 2;
    EXPECT_NEAR(g->kr[3 * v], 1 - h, 1e-5) << v;
    EXPECT_FLOAT_EQ(g->kr[3 * v + 2], 1) << v;
  }
}

}  // namespace pmf_test
