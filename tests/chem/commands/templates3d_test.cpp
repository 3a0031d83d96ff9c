// Tests of set cartesian through the command loop: the shipped
// template_3D.sdf on the 1HPV ligand (tests/data/mol2), the cache that
// keeps the first reading until refresh, a missing file, templates given
// in the command (an empty array, a chain template on a ring), and the
// ring-membership constraints of cached templates.
#include "chem/commands/templates3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/sourcedir.h"

namespace templates3d_test {

// Butane in 3D, a chain template.
const char kButane[] =
    "butane\n  test            3D\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
    "   -1.4890   -0.2619    0.4871 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.6807    0.5742   -0.4700 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.6712   -0.0156   -0.7659 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5152   -0.1656    0.4762 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n  2  3  1  0\n  3  4  1  0\nM  END\n$$$$\n";

std::string shipped() {
  std::ifstream in(testsource::sourceDir() + "/data/template_3D.sdf");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The records of an SD text, the last first.
std::string lastFirst(const std::string& sd) {
  std::string records[16];
  int n = 0;
  size_t at = 0;
  for (size_t end; n < 16 && (end = sd.find("$$$$\n", at)) != std::string::npos; at = end + 5)
    records[n++] = sd.substr(at, end + 5 - at);
  std::string out;
  for (int i = n - 1; i >= 0; i--) out += records[i];
  return out;
}

class TemplateCartesianTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    if (HasFatalFailure()) return;
    setString("s_vekhome", home);
  }
  void ligand() {
    run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  // The mean C-C distance of the object's carbons 1.3 to 1.45 apart (the
  // aromatic bonds).
  double aromaticBond() {
    double sum = 0;
    int n = 0;
    for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          for (int k = 0; a->nb && a->nb[k]; k++) {
            const S_AT* b = a->nb[k];
            if (a->name[0] != 'c' || b->name[0] != 'c') continue;
            const double d = std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y) +
                                       (a->z - b->z) * (a->z - b->z));
            if (d > 1.3 && d < 1.45) sum += d, n++;
          }
    return n ? sum / n : 0;
  }
  static std::string applied(const char* count) { return std::string(" Info> ") + count + " applied.\n"; }
};

TEST_F(TemplateCartesianTest, CacheIsReadOnceUntilRefresh) {
  const std::string sd = shipped();
  ASSERT_NE(sd.find("benzene"), std::string::npos) << "data/template_3D.sdf";
  file("template_3D.sdf", sd);
  ligand();
  run("set cartesian a_ refresh\n");
  EXPECT_NE(printed.find(applied("2 templates [1,1]")), std::string::npos) << printed << reported;
  EXPECT_NEAR(aromaticBond(), 1.39, 0.01);
  // The same templates in the other order: the cache does not see them...
  file("template_3D.sdf", lastFirst(sd));
  run("set cartesian a_\n");
  EXPECT_NE(printed.find(applied("2 templates [1,1]")), std::string::npos) << printed << reported;
  // ...until refresh reads the file again (and holds each template once).
  run("set cartesian a_ refresh\n");
  EXPECT_NE(printed.find(applied("2 templates [5,5]")), std::string::npos) << printed << reported;
}

TEST_F(TemplateCartesianTest, AMissingFileLeavesTheCacheAsItWas) {
  file("template_3D.sdf", shipped());
  ligand();
  run("set cartesian a_ refresh\n");
  setString("s_vekhome", home + "/nowhere");
  for (int i = 0; i < 2; i++) {
    run("set cartesian a_ refresh\n");
    EXPECT_NE(reported.find("cannot find template_3D.sdf"), std::string::npos) << reported;
  }
  run("set cartesian a_\n");
  EXPECT_NE(printed.find(applied("2 templates [1,1]")), std::string::npos) << printed << reported;
}

TEST_F(TemplateCartesianTest, CommandTemplatesLeaveTheCacheAlone) {
  file("template_3D.sdf", shipped());
  ligand();
  run("set cartesian a_ refresh\n");
  const int e = variable("e", WD_PARRAY);
  sh->vaptay[e].itemKind = PT_MOL;
  run("set cartesian a_ e\n");
  EXPECT_NE(printed.find(applied("0 templates []")), std::string::npos) << printed << reported;
  file("template_3D.sdf", kButane);
  run("set cartesian a_\n");
  EXPECT_NE(printed.find(applied("2 templates [1,1]")), std::string::npos) << printed << reported;
}

TEST_F(TemplateCartesianTest, CachedChainAtomsNeverLandOnRings) {
  file("template_3D.sdf", kButane);
  file("b.sdf", kButane);
  run("build smiles \"C1CCCCC1\"\nread table \"b.sdf\" name=\"b\"\n");
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  run("set cartesian a_ b.mol\n");
  EXPECT_NE(printed.find(applied("1 template [1]")), std::string::npos) << printed << reported;
  run("set cartesian a_ refresh\n");
  EXPECT_NE(printed.find(applied("0 templates []")), std::string::npos) << printed << reported;
}

TEST_F(TemplateCartesianTest, NoObjectGivesTheSyntax) {
  run("set cartesian\nset cartesian a_\n");
  EXPECT_NE(reported.find("\n  set cartesian os_object [X_chemtemplate]"), std::string::npos) << reported;
}

}  // namespace templates3d_test
