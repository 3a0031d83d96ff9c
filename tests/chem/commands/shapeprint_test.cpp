// The shape fingerprint: pairs too close, overlapping and far apart, the
// pair at the upper bound of the range, the refused ranges, the silent
// form, and the CA pairs of ubiquitin (tests/data/pdb/1ubi.pdb) against a
// histogram of their distances made here.
#include "chem/commands/shapeprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace shapeprint_test {

const char kSyntax[] = "Syntax:\n  make print <as_1> [<as_2>] [<r_min> <r_max> <r_step>]\n";

// A PDB file of carbon atoms c1, c2, ... of one residue at x = xs[i].
std::string carbons(const std::vector<double>& xs) {
  std::string text;
  char line[128];
  for (size_t i = 0; i < xs.size(); i++) {
    std::snprintf(line, sizeof line, "HETATM%5zu  C%-2zu UNL A   1    %8.3f%8.3f%8.3f  1.00 20.00           C\n", i + 1,
                  i + 1, xs[i], 0.0, 0.0);
    text += line;
  }
  return text + "END\n";
}

// The numbers between the braces of the printed fingerprint.
std::vector<double> values(const std::string& printed) {
  std::vector<double> v;
  const size_t open = printed.find('{');
  if (open == std::string::npos) return v;
  const char* p = printed.c_str() + open + 1;
  while (*p && *p != '}') {
    char* end = nullptr;
    v.push_back(std::strtod(p, &end));
    if (end == p) break;
    p = *end == ',' ? end + 1 : end;
  }
  return v;
}

class ShapePrintTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  void readCarbons(const std::vector<double>& xs) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    testshell::writeFile(home + "/pair.pdb", carbons(xs));
    run("read pdb \"pair.pdb\" mute\n");
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
};

TEST_F(ShapePrintTest, PairsBinnedByTheRootOfTheirDistance) {
  struct Case {
    double apart;
    const char* range;
    int pairs, length, index;  // index -1: nothing counted
  };
  const Case cases[] = {
      {0.9, "", 0, 135, -1},            // u = 0.81 is not above r_min^4
      {1.5, "", 1, 135, 1},             // spheres overlap: section 0, bin 1
      {16, "", 1, 135, 45 + 15},        // all test points in solvent: section 1, bin 15
      {4, "1. 2. 0.2", 1, 15, 4},       // exactly r_max^2 apart: the last bin of section 0
      {4.01, "1. 2. 0.2", 0, 15, -1},   // just beyond the range
  };
  for (const Case& c : cases) {
    readCarbons({0, c.apart});
    run((std::string("make print a_*.* a_*.* ") + c.range + "\n").c_str());
    char head[64];
    std::snprintf(head, sizeof head, " Info> 2 ref. points, 2 volume points, %d pairs, %d fp,", c.pairs, c.length);
    EXPECT_EQ(printed.rfind(head, 0), 0u) << c.apart << "\n" << printed << reported;
    const std::vector<double> fp = values(printed);
    ASSERT_EQ(static_cast<int>(fp.size()), c.length) << c.apart << printed;
    for (int i = 0; i < c.length; i++) EXPECT_EQ(fp[static_cast<size_t>(i)], i == c.index ? 1 : 0) << c.apart << " bin " << i;
  }
}

TEST_F(ShapePrintTest, PathThroughASurfaceIsSectionTwo) {
  // A third atom in the middle of a 16 A pair buries the middle test
  // points only: the pair's path crosses the surface.
  readCarbons({0, 8, 16});
  run("make print a_*.*/*/c1,c3 a_*.*\n");
  const std::vector<double> fp = values(printed);
  ASSERT_EQ(fp.size(), 135u) << printed;
  EXPECT_EQ(fp[90 + 15], 1) << printed;
  EXPECT_NE(printed.find(" Info> 2 ref. points, 3 volume points, 1 pairs, 135 fp, mi=1.0,mx=10.0,sp=0.2\n"),
            std::string::npos)
      << printed;
}

TEST_F(ShapePrintTest, RangesHelpAndSilence) {
  readCarbons({0, 1.5});
  static const std::string help = std::string(kSyntax) + "\n";
  const testscript::Script scripts[] = {
      {"make print a_*.* 5. 2. 0.2\n", "", kSyntax},
      {"make print a_*.* 1. 10. 0.\n", "", kSyntax},
      {"make print a_*.* -1. 10. 0.2\n", "", kSyntax},
      {"make print help\n", help.c_str(), nullptr},
  };
  for (const auto& s : scripts) {
    run(s.text);
    EXPECT_EQ(printed, s.printed) << s.text;
    if (s.reported) {
      EXPECT_NE(reported.find(s.reported), std::string::npos) << s.text << reported;
    }
  }
  setLogical("l_info", 0);
  run("make print a_*.*\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
}

TEST_F(ShapePrintTest, UbiquitinCaPairsSumToTheirHistogram) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  run("make print a_1ubi.a/*/ca a_1ubi.a/*/ca\n");
  EXPECT_EQ(printed.rfind(" Info> 76 ref. points, 76 volume points, 2850 pairs, 135 fp, mi=1.0,mx=10.0,sp=0.2\n", 0),
            0u)
      << printed;
  const std::vector<double> fp = values(printed);
  ASSERT_EQ(fp.size(), 135u);
  std::vector<const S_AT*> ca;
  for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (!std::strcmp(ml->name, "a") && !std::strcmp(a->name, "ca")) ca.push_back(a);
  ASSERT_EQ(ca.size(), 76u);
  std::vector<int> histogram(45, 0);
  for (size_t i = 0; i < ca.size(); i++)
    for (size_t j = i + 1; j < ca.size(); j++) {
      const double u = std::pow(ca[i]->x - ca[j]->x, 2) + std::pow(ca[i]->y - ca[j]->y, 2) +
                       std::pow(ca[i]->z - ca[j]->z, 2);
      histogram[static_cast<size_t>(std::floor((std::pow(u, 0.25) - 1) / 0.2))]++;
    }
  for (int b = 0; b < 45; b++)
    EXPECT_EQ(fp[static_cast<size_t>(b)] + fp[static_cast<size_t>(45 + b)] + fp[static_cast<size_t>(90 + b)],
              histogram[static_cast<size_t>(b)])
        << "bin " << b;
  // The volume of the CA atoms alone leaves solvent between distant pairs.
  double solvent = 0;
  for (int b = 45; b < 90; b++) solvent += fp[static_cast<size_t>(b)];
  EXPECT_GT(solvent, 0);
}

TEST_F(ShapePrintTest, VirtualAtomsAreNoVolumePoints) {
  run("build string \"AG\"\n");
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob, nullptr) << reported;
  const int slot = 5;
  const uint32_t bit = slotBit(slot);
  int virtuals = 0, real = 0;
  ob->selMask |= bit;
  forChainAtoms(ob, [&](S_AT* a) {
    if (isVirtual(a)) {
      a->selMask |= bit;
      virtuals++;
    } else {
      a->selMask &= ~bit;
      real++;
    }
  });
  ASSERT_GT(virtuals, 0);
  ASSERT_GT(real, 1);
  const NumVector<double> none = calcShapeFingerprintFromAtoms(slot, slot, SHAPE_FP_REPORT, 1, 10, 0.2, 1.4);
  EXPECT_NE(testshell::drain(out).find(" Info> 0 ref. points, 0 volume points, 0 pairs, 135 fp,"), std::string::npos);
  ASSERT_EQ(none.size(), 135);
  for (int i = 0; i < none.size(); i++) EXPECT_EQ(none[i], 0) << i;
  forChainAtoms(ob, [&](S_AT* a) { a->selMask |= bit; });
  calcShapeFingerprintFromAtoms(slot, slot, SHAPE_FP_REPORT, 1, 10, 0.2, 1.4);
  char head[64];
  std::snprintf(head, sizeof head, " Info> %d ref. points, %d volume points,", real, real);
  EXPECT_EQ(testshell::drain(out).rfind(head, 0), 0u) << head;
}

TEST(ShapePrintPieces, BinsStayInsideTheFingerprint) {
  std::vector<double> fp(6, 0.0);
  // Values beyond the range, and a section number out of bounds, write
  // nothing outside.
  pushToFp(1e6, 1, 0.5, 2, fp.data(), 6, 0);
  pushToFp(0.25, 1, 0.5, 0, fp.data(), 6, 0);
  pushToFp(2, 1, 0.5, 3, fp.data(), 6, SHAPE_FP_DISTANCE);
  pushToFp(1.6, 1, 0.5, 1, fp.data(), 6, SHAPE_FP_DISTANCE);
  EXPECT_EQ(fp, (std::vector<double>{0, 0, 0, 1, 0, 1}));
  EXPECT_TRUE(calcShapeFingerprintFromAtoms(-1, -1, 0, 1, 10, 0, 1.4).isNull());
}

}  // namespace shapeprint_test
