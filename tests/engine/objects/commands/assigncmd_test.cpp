// Tests of the assign command on 1ubi (symbols, strings, segments and the
// messages), of the segment array of a built peptide whose residues carry
// hand-set secondary-structure codes, and of the chirality marks of the
// chemicals of an SD table (rdkit-data's cdk2.sdf) against the peer.
#include "engine/objects/commands/assigncmd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/objects/commands/geomsegments.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/objects/model/selslots.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace assigncmd_test {

class AssignTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
  }
  // The secondary-structure codes of the first n residues of the first
  // molecule.
  std::string codes(size_t n) {
    std::string s;
    for (const S_RE* re = sh->firstObject->firstMol->firstRes; re && s.size() < n; re = re->next) s += re->ss;
    return s;
  }
};

TEST_F(AssignTest, SymbolsAndStrings) {
  readUbiquitin();
  const testscript::Script scripts[] = {
      {"assign\n", "", "[2005] assign what?. Syntax:"},
      {"assign sstructure a_1ubi.a/1:5 \"H\"\n", " Info> 5 residues assigned to H\n", nullptr},
      {"assign sstructure a_1ubi.a/1:5 \"X\"\n", "",
       "[2007] unknown secondary structure symbol X. Allowed symbols: ?HWIYGLLTBPE_"},
      {"assign sstructure help\n",
       "Syntax:\n  assign sstructure <os> | <ms> [molecule]   # derives SS from hbonds\n  assign sstructure [<rs>] "
       "<s_ss_symbol>|<s_ss_string>\n  assign chiral <chem>     # 2D sets R/S/RS flags\n  \n",
       nullptr},
      {"assign sstructure a_1ubi.\n", "_EEEEE_____EEEEE_____BHHHHHHHHHHHH___GGGEEEEE__EE_____BGGGG______EEEEEE_____\n",
       nullptr},
      {"assign chiral\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(codes(6).substr(0, 5), "_EEEE");
  // A string sets the selected residues in order until it is used up.
  run("assign sstructure a_1ubi.a/1:5 \"_\"\nassign sstructure a_1ubi.a/1:5 \"HHE\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(codes(5), "HHE__");
  // A bad character stops it; the residues before it keep their new codes.
  run("assign sstructure a_1ubi.a/1:5 \"EEqH\"\n");
  EXPECT_NE(reported.find("[2006] unknown secondary structure symbol q. Allowed symbols: ?HWIYGLLTBPE_"),
            std::string::npos)
      << reported;
  EXPECT_EQ(codes(5), "EEE__");
}

TEST_F(AssignTest, SegmentsOfUbiquitin) {
  readUbiquitin();
  run("assign sstructure a_1ubi. segment\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info>  12 segment elements for  a_1ubi.a : EEHEEE\n");
  ASSERT_NE(sh->firstObject->firstMol->segments, nullptr);
  EXPECT_EQ(sh->firstObject->firstMol->segments[0].length, 14);
}

// Residue number, class and length of each record after the first.
using Rec = std::tuple<int, char, int>;

class SegmentTest : public AssignTest {
protected:
  S_ML* peptide(const std::string& ss) {
    std::string seq = "se";
    for (size_t i = 0; i < ss.size(); i++) seq += " ala";
    run(("build string \"" + seq + "\" name=\"h\"\n").c_str());
    EXPECT_NE(sh->cuob, nullptr) << reported;
    S_ML* ml = sh->cuob->firstMol;
    size_t i = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) re->ss = i < ss.size() ? ss[i++] : '_';
    EXPECT_EQ(i, ss.size());
    return ml;
  }
  static const S_AT* atom(const S_RE* re, const char* name) {
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
};

TEST_F(SegmentTest, RunsAndMergedCoil) {
  struct Case {
    const char* ss;
    int minLength;
    std::vector<Rec> want;
  };
  const Case cases[] = {
      // Helix 5, then one coil region of 7 that swallows the short strand.
      {"HHHHH__EE___", 3, {{5, 'H', 5}, {12, '_', 7}}},
      {"HHHHH__EE___", 2, {{5, 'H', 5}, {7, '_', 2}, {9, 'E', 2}, {12, '_', 3}}},
      // The residue after a short run is coil even when it starts a helix.
      {"__EEHHHHH___", 3, {{5, '_', 5}, {9, 'H', 4}, {12, '_', 3}}},
      // A short run at the end closes the region with its own class.
      {"EEEE______HH", 3, {{4, 'E', 4}, {12, 'H', 8}}},
  };
  for (const Case& c : cases) {
    setInteger("segMinLength", c.minLength);
    S_ML* ml = peptide(c.ss);
    ASSERT_EQ(dsspSegment(ml), 1) << c.ss;
    const S_VE* e = ml->segments;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e[0].re, ml->firstRes);
    EXPECT_EQ(e[0].code, '_');
    std::vector<Rec> got;
    for (const S_VE* r = e + 1; r->code; ++r) got.push_back(Rec{r->re->number, r->code, r->length});
    EXPECT_EQ(got, c.want) << c.ss << " " << c.minLength;
    EXPECT_EQ(e[0].length, static_cast<int>(got.size()) + 2) << c.ss;
    run("delete a_h.\n");
  }
  setInteger("segMinLength", 3);
}

TEST_F(SegmentTest, EndPointsOnTheHelixAxisAndAtCarbonylCarbons) {
  S_ML* ml = peptide("HHHHH__EE___");
  ASSERT_EQ(dsspSegment(ml), 1);
  const S_VE* e = ml->segments;
  // Coil record: the last residue's carbonyl carbon.
  const S_AT* c = atom(e[2].re, "c");
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(e[2].p[0], static_cast<float>(c->x));
  EXPECT_FLOAT_EQ(e[2].p[1], static_cast<float>(c->y));
  EXPECT_FLOAT_EQ(e[2].p[2], static_cast<float>(c->z));
  // Helix of residues 2 to 5 (after the first record's residue): axis
  // points between three alpha carbons, pulled 0.86 to their outer mean.
  std::vector<const S_AT*> ca;
  for (const S_RE* re = ml->firstRes->next; re != e[1].re->next; re = re->next) ca.push_back(atom(re, "ca"));
  ASSERT_EQ(ca.size(), 4u);
  double pts[2][3], u[3], centre[3], len = 0;
  for (int i = 0; i < 2; i++) {
    const S_AT *A = ca[i], *B = ca[i + 1], *C = ca[i + 2];
    pts[i][0] = B->x + ((A->x + C->x) / 2 - B->x) * 0.86;
    pts[i][1] = B->y + ((A->y + C->y) / 2 - B->y) * 0.86;
    pts[i][2] = B->z + ((A->z + C->z) / 2 - B->z) * 0.86;
  }
  for (int k = 0; k < 3; k++) u[k] = pts[1][k] - pts[0][k], len += u[k] * u[k], centre[k] = (pts[0][k] + pts[1][k]) / 2;
  for (int k = 0; k < 3; k++) u[k] /= std::sqrt(len);
  auto onAxis = [&](const S_AT* a, const float* p) {
    const double t = (a->x - centre[0]) * u[0] + (a->y - centre[1]) * u[1] + (a->z - centre[2]) * u[2];
    for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], centre[k] + t * u[k], 1e-4) << a->name << k;
  };
  onAxis(ca.back(), e[1].p);
  onAxis(ca.front(), e[0].p);
}

TEST_F(SegmentTest, OneResidueHasNoSegments) {
  S_ML* ml = peptide("H");
  ASSERT_EQ(ml->nRes, 1);
  EXPECT_EQ(dsspSegment(ml), 0);
  EXPECT_EQ(ml->segments, nullptr);
}

// The 47 ligands of rdkit-data's cdk2.sdf, with 3D coordinates, as the SD
// table t.
class ChiralTableTest : public AssignTest {
protected:
  static constexpr const char* kCdk2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  void SetUp() override {
    AssignTest::SetUp();
    if (HasFatalFailure()) return;
    std::FILE* probe = std::fopen(kCdk2, "r");
    ASSERT_NE(probe, nullptr) << kCdk2 << " is missing: install rdkit-data";
    std::fclose(probe);
    setLogical("l_info", 0);
    run((std::string("read table mol \"") + kCdk2 + "\" name=\"t\"\n").c_str());
    ASSERT_EQ(fnimna("t", nullptr), WD_TABLE) << reported;
    setLogical("l_info", 1);
  }
  // The peer's centres per record (python3-rdkit), from 1.
  static std::vector<int> peerCentres() {
    const std::string cmd =
        "/usr/bin/python3 " + testsource::sourceDir() + "/tools/chem/peer_chiral_centres.py " + kCdk2;
    std::vector<int> centres;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return centres;
    char line[256];
    for (int k = 0, n = 0; std::fgets(line, sizeof line, p);)
      if (std::sscanf(line, "%d %d", &k, &n) == 2) centres.push_back(n);
    if (pclose(p) != 0) centres.clear();
    return centres;
  }
  static std::string reset(int n) { return " Info> " + std::to_string(n) + " chiral flags re-set\n"; }
};

// The chemicals of an array or of a table's chemical column take their
// marks from their coordinates; as many centres as the peer labels.
TEST_F(ChiralTableTest, MarksOfTheChemicalsFromTheirCoordinates) {
  const std::vector<int> peer = peerCentres();
  ASSERT_EQ(peer.size(), 47u) << "python3-rdkit is needed";
  int total = 0;
  for (int n : peer) total += n;
  ASSERT_GT(total, 0);
  const std::string all = reset(total);
  const testscript::Script scripts[] = {
      {"assign chiral t.mol\n", all.c_str(), nullptr},
      {"assign chiral t\n", all.c_str(), nullptr},
      {"l_info = no\nassign chiral t.mol\nl_info = yes\n", "", nullptr},
      // Without chemicals nothing is done and nothing reported.
      {"assign chiral\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // A page's script changes its own chemicals the same way.
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  // Record by record, through the row list of set chiral.
  for (size_t k = 0; k < peer.size(); k++) {
    run(("set chiral t.mol index={" + std::to_string(k + 1) + "}\n").c_str());
    EXPECT_EQ(reported, "") << k + 1;
    EXPECT_EQ(printed, peer[k] ? reset(peer[k]) : "") << "record " << k + 1;
  }
}

// set chiral on a chemical column: every row, the listed rows (numbers
// outside the table skipped), or cleared with off.
TEST_F(ChiralTableTest, SetChiralOnAChemicalColumn) {
  // The peer finds 18 centres in the file, 3 and 1 of them in records 42
  // and 43 (checked record by record above).
  const std::string all = reset(18), two = reset(4);
  ASSERT_NE(csvTable("n", "a,b\n1,x\n2,y\n"), nullptr);
  const testscript::Script scripts[] = {
      {"set chiral t.mol\n", all.c_str(), nullptr},
      {"set chiral t\n", all.c_str(), nullptr},
      {"set chiral t.mol index={42,43}\n", two.c_str(), nullptr},
      {"set chiral t.mol index={0,48,-1}\n", "", nullptr},
      // Clearing every row reports no count.
      {"set chiral t.mol off\n", "", nullptr},
      {"set chiral n\n", "", "n holds no chemicals. Use: set chiral T_table [index=I_rows] [off]"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace assigncmd_test
