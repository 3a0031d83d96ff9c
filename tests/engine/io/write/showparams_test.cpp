// Tests of the parameter table listings through the show command: the
// not-loaded errors, the MMFF descriptions with their groups and [2702],
// the library listing of small installed tables (gaps, angle and phase
// conversions, the van der Waals minimum, the hydrogen-bond triangle),
// local and library residue types, variable-restraint types with [2741],
// the comparison matrix's upper triangle, preferences and the
// potential-of-mean-force table.
#include "engine/io/write/showparams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace showparams_test {

using testscript::Script;

const char kMmffHead[] = "----------- MMFF atom codes ----------\n Symb.Typ.[V] Description  {formal charge} \n";

class ShowParamsTest : public testscript::ScriptTest {
protected:
};

// Without libraries every listing reports its table; the MMFF
// descriptions need none.
TEST_F(ShowParamsTest, NotLoadedErrorsAndMmffDescriptions) {
  const std::string head = kMmffHead;
  const std::string om = "\n  OM   35 [1] alkoxide oxygen anion {FC=-1}\n  OM2  35 [1] oxide oxygen on a trigonal carbon {FC=-1}\n";
  const std::string carbonyl = head +
                               "\n  C=O   3 [3] generic carbonyl carbon\n"
                               "  C=OR  3 [3] carbonyl carbon of a ketone or aldehyde\n"
                               "  C=ON  3 [3] carbonyl carbon of an amide\n"
                               "  CONN  3 [3] carbonyl carbon of a urea\n"
                               "  COO   3 [3] carbonyl carbon of an acid or ester\n"
                               "  COON  3 [3] carbonyl carbon of a carbamate\n"
                               "  COOO  3 [3] carbonyl carbon of a carbonic acid or ester\n"
                               "  C=OS  3 [3] carbonyl carbon of a thioester\n"
                               "\n  O=C   7 [1] generic carbonyl oxygen\n"
                               "  O=CN  7 [1] carbonyl oxygen of an amide\n"
                               "  O=CR  7 [1] carbonyl oxygen of a ketone or aldehyde\n"
                               "  O=CO  7 [1] carbonyl oxygen of an acid or ester\n";
  const std::string hc = "\n  HC    5 [1] hydrogen on carbon\n  HSI   5 [1] hydrogen on silicon\n";
  const std::string pt = "\n  Pt-2 101 [6] hexavalent platinum, VEK extended MMFF\n";
  const std::string oxygen =
      head + "\n  O=C   7 [1] generic carbonyl oxygen\n  O=CN  7 [1] carbonyl oxygen of an amide\n"
             "  O=CR  7 [1] carbonyl oxygen of a ketone or aldehyde\n  O=CO  7 [1] carbonyl oxygen of an acid or ester\n";
  const std::string om35 = head + om, om2 = head + om + "  OM2  35 [1] oxide oxygen on a trigonal carbon {FC=-1}\n";
  const std::string platinum = head + pt, hydrogens = head + hc;
  const Script scripts[] = {
      {"show atom type\n", "", "[2703] atom codes not loaded"},
      {"show residue type\n", "", "[2708] residue codes not loaded"},
      {"show comp_matrix\n", "", "[2736] residue comparison matrices not loaded"},
      {"show library\n", "", "[2703] atom codes not loaded"},
      {"show vrestraint type\n", ".cod .vwt .tot .bbt .bst .res ). Command skipped\n", "[2763] libraries not loaded"},
      {"show drestraint type\n", ".cod .vwt .tot .bbt .bst .res ). Command skipped\n", "[2763] libraries not loaded"},
      {"show pmf\n", "", nullptr},
      {"show mmff type 35\n", om35.c_str(), nullptr},
      {"show mmff type \"carbonyl\"\n", carbonyl.c_str(), nullptr},
      {"show mmff type \"CARBONYL OX\"\n", oxygen.c_str(), nullptr},
      // The group carries over from one argument to the next.
      {"show mmff type 35 \"OM2\"\n", om2.c_str(), nullptr},
      {"show mmff type \"hexavalent\"\n", platinum.c_str(), nullptr},
      {"show mmff type 250\n", kMmffHead, "[2702] there are only 199 MMFF atom codes"},
      // [2702] stops the listing; the lines before it stay.
      {"show mmff type 5 250 35\n", hydrogens.c_str(), "[2702] there are only 199 MMFF atom codes"},
      {"show mmff type 199\n", kMmffHead, nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(integer("i_out"), 0);  // show pmf without a table
}

// Every description line: the type number ending in column 7 (8 on the
// platinum lines), the valence in brackets, every type of the table once
// at least and in ascending order.
TEST(MmffTypeLines, FormOfTheTable) {
  ASSERT_EQ(nMmffTypeLines_, 215);
  std::set<int> types;
  int last = 0;
  for (int i = 0; i < nMmffTypeLines_; i++) {
    std::string l = mmffTypeLines_[i];
    bool platinum = l.compare(0, 4, "Pt-2") == 0;
    size_t end = platinum ? 8 : 7;
    ASSERT_GT(l.size(), end + 4) << l;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(l[end - 1])) && l[end] == ' ') << l;
    EXPECT_EQ(l[end + 1], '[') << l;
    EXPECT_EQ(l[end + 3], ']') << l;
    int t = std::atoi(l.c_str() + l.find_first_of("0123456789", l.find(' ')));
    EXPECT_GE(t, last) << l;
    last = t;
    types.insert(t);
  }
  for (int t = 1; t <= 102; t++) EXPECT_EQ(types.count(t), t >= 83 && t <= 86 ? 0u : 1u) << t;
  EXPECT_STREQ(mmffTypeLines_[nMmffTypeLines_ - 3], "UNK 100 [0] undefined");
}

// Small tables installed in the shell, listed by show library: entries
// whose defined flag is off are gaps, angles come out in degrees, the
// phase from its stored cosine and sine, the van der Waals minimum after
// "end", the hydrogen-bond lower triangle without "end", then [2710],
// [2711] and the residue types up to the unknown type.
class InstalledTablesTest : public ShowParamsTest {
protected:
  void SetUp() override {
    ShowParamsTest::SetUp();
    if (HasFatalFailure()) return;
    S_ATCD_* c = sh->atomCodes;
    c[1].defined = 1, c[1].vdwType = 2, c[1].hbondType = 3, c[1].hydrationType = 4, c[1].weight = 12.011f;
    c[1].surface = 1.5f, std::strcpy(c[1].element, "C");
    c[3].defined = 1, c[3].vdwType = 1, c[3].weight = 14.007f, std::strcpy(c[3].element, "N");
    sh->natcd = 4;
    sh->bsty[0] = S_BSTY{};
    sh->bsty[0].defined = 1, sh->bsty[0].fc = 300, sh->bsty[0].r0 = 1.53;
    sh->nbsty = 1;
    sh->bbty[1] = S_BBTY{};
    sh->bbty[1].defined = 1, sh->bbty[1].fc = 45.5, sh->bbty[1].th0 = M_PI / 2;
    sh->nbbty = 2;
    sh->toty[1] = S_TOTY{};
    S_TOTY& t = sh->toty[1];
    t.defined = 1, t.a = 2.5, t.fold = 3, t.sign = -1, t.t1 = -1, t.t2 = 0;
    sh->ntoty = 2;
    sh->vwty = static_cast<S_VWTY*>(std::calloc(1, sizeof(S_VWTY)));
    sh->vwsq = static_cast<S_VWSQ*>(std::calloc(1, sizeof(S_VWSQ)));
    S_VWTY& v = sh->vwty[0];
    v.defined = 1, v.alpha = 0.93, v.electrons = 5.2, v.eps = 0.12, v.deq = 3.7, v.rvw = 1.85, v.rel = 1.7;
    sh->vwsq[0].a = 6000, sh->vwsq[0].b = 60;
    sh->nvwty = 1;
    sh->hbsq = static_cast<S_HBSQ*>(std::calloc(4, sizeof(S_HBSQ)));
    sh->hbsq[0] = S_HBSQ{100, 2, 1};
    sh->hbsq[2] = S_HBSQ{1000, 0.5, 1};  // pair (1, 0)
    sh->nhbty = 2;
  }
  void TearDown() override {
    if (sh) {
      sh->atomCodes[1] = S_ATCD_{};
      sh->atomCodes[3] = S_ATCD_{};
      sh->natcd = sh->nbsty = sh->nbbty = sh->ntoty = sh->nvwty = sh->nhbty = 0;
      sh->bsty[0].defined = sh->bbty[1].defined = sh->toty[1].defined = 0;
      std::free(sh->vwty), std::free(sh->vwsq), std::free(sh->hbsq);
      sh->vwty = nullptr, sh->vwsq = nullptr, sh->hbsq = nullptr;
    }
    ShowParamsTest::TearDown();
  }
};

const char kLibrary[] =
    "------------- atom codes -------------\n"
    "#   \n#     icd   vw   hb   hd      wt      sf na\n#   \n"
    "atcd    1    2    3    4  12.011    1.50 C   \n"
    "atcd    3    1    0    0  14.007    0.00 N   \n"
    "end\n"
    "------------- bond bending types -------------\n"
    "#   \n#      ity   eybbty    apbbty\n#   \n"
    "bbty    1   45.5000   90.0000\n"
    "end\n"
    "------------ bond stretching types ------------\n"
    "#   \n#>     ity   eybsty    blbsty\n#   \n"
    "bsty    0  300.0000    1.5300\n"
    "end\n"
    "------------ torsion energy types ------------\n"
    "#   \n#>   num  energy     fold     sign phase\n#   \n"
    "toty  1    2.50        3       -1 180.0\n"
    "end\n"
    "------------ van der Waals types ------------\n"
    "#   \n#>   type pzat   n_el  energy   Deq     Rvw  Rvwel\n#   \n"
    "vwty  0   0.93   5.20  0.1200   3.70   1.85   1.70\n"
    "end\n"
    // E = 60^2 / (24 * 6000) = 0.025; R = ((sqrt(3600 + 4 * 0.625 * 6000) - 60) / 1.25)^(1/6) / 2
    "i=   0  A= 1000.000000      B= 10.00      E= 0.0250     R= 0.992    Ra= 1.850   \n"
    "--------- hydrogen bonding types ---------\n"
    "#   \n#>   type1 type2    B      A\n#   \n"
    "hbty   0   0     200.0     100.0\n"
    "hbty   1   0     500.0    1000.0\n";

TEST_F(InstalledTablesTest, LibraryListing) {
  // Without residue types the listing ends with [2708].
  run("show library\n");
  EXPECT_EQ(printed, kLibrary);
  EXPECT_NE(reported.find("[2710] sh_hdty() not active"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2711] sh_krcd() not active"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2708] residue codes not loaded"), std::string::npos) << reported;

  S_RETY unknown = {}, ala = {}, after = {};
  unknown.code = 'X', std::strcpy(unknown.name, "xxx"), unknown.classIndex = 13;
  unknown.description = const_cast<char*>("unknown"), unknown.next = &after;
  std::strcpy(after.name, "zzz");  // behind the unknown type: never listed
  ala.code = 'A', std::strcpy(ala.name, "ala"), ala.classIndex = 0, ala.referenceArea = 113.4f;
  ala.description = const_cast<char*>("alanine"), ala.next = &unknown;
  S_RETY* chain = sh->retys;
  sh->retys = &ala, sh->nretys = 2;
  run("show library\n");
  sh->retys = chain, sh->nretys = 0;
  EXPECT_EQ(printed, std::string(kLibrary) +
                         "------------- residue types -------------\n#> name code sort   surf  comment\n"
                         "  ala   A  Amino     113  alanine\n"
                         "  xxx   X  Unknown     0  unknown\n");
  EXPECT_EQ(reported.find("[2708]"), std::string::npos) << reported;
  // l_bug adds the pair lines before the minimum lines.
  setLogical("l_bug", 1);
  std::string vw = shown(sh_vwty);
  setLogical("l_bug", 0);
  EXPECT_EQ(vw.substr(vw.find("end\n") + 4),
            "i,j=    0    0  A= 1000.000000      B= 10.00      R= 0.992    ***\n"
            "i=   0  A= 1000.000000      B= 10.00      E= 0.0250     R= 0.992    Ra= 1.850   \n");
}

// Residue types of a molecule are listed with their object and molecule;
// they alone make the listing succeed without a library.
TEST_F(ShowParamsTest, LocalResidueTypes) {
  S_RETY own = {};
  own.code = 'Z', std::strcpy(own.name, "lig"), own.classIndex = 1, own.description = const_cast<char*>("ligand");
  S_OB ob = {};
  S_ML ml = {};
  std::strcpy(ob.name, "t"), std::strcpy(ml.name, "b");
  ob.firstMol = &ml, ml.ob = &ob, ml.ownTypes = &own;
  sh->firstObject = &ob;
  int r = 0;
  std::string text = shown(sh_rety, &r);
  sh->firstObject = nullptr;
  EXPECT_EQ(r, 1);
  EXPECT_EQ(text,
            "---------- local residue types ----------\n#> name code sort   surf  comment\n"
            "  lig   Z  Hetatm      0  ligand  a_t.b\n");
}

// Variable-restraint types: angles in degrees, bond lengths unchanged, the
// flat ratio from its square; a kind above 2 reports [2741] and the
// listing goes on.
TEST_F(InstalledTablesTest, VariableRestraintTypes) {
  S_ONTY vars[4] = {};
  std::strcpy(vars[0].pattern, "ala*"), vars[0].position = 1, std::strcpy(vars[0].name, "phi");
  vars[0].centre = -M_PI / 3, vars[0].width = M_PI / 6;
  std::strcpy(vars[1].pattern, "ala*"), vars[1].position = 1, std::strcpy(vars[1].name, "bn");
  vars[1].centre = 1.45, vars[1].width = 0.1;
  S_RSTY types[2] = {};
  types[0].kind = 7, std::strcpy(types[0].name, "bad");
  types[1].vars = vars, types[1].kind = 2, std::strcpy(types[1].name, "helix");
  types[1].energy = -1.5, types[1].w2 = 0.25, types[1].prob = 0.3;
  sh->rsty = types, sh->nrsty = 2, sh->nretys = 1;
  run("show vrestraint type\n");
  sh->rsty = nullptr, sh->nrsty = 0, sh->nretys = 0;
  EXPECT_EQ(printed,
            "--------- multidimensional variable restraint types -------\n"
            "rs  name size flatRatio prob.  # WELL: size<0.;   BUMP: size>0.\n"
            "va  mol res var center radius\n.......\n"
            "--------- ala* ---------\n"
            "rsr helix       -1.500  0.500  0.300\n"
            "va ala* 1 phi    -60.000     30.000\n"
            "va ala* 1 bn      1.450      0.100\n");
  EXPECT_NE(reported.find("[2741] unrecognized or vrestraint #0 (legal types: rse, rs and rsr)"), std::string::npos)
      << reported;
}

// Distance-restraint types: numbered ones global or local (with their
// sharpness), then the defined named ones, the first four with theirs.
TEST_F(InstalledTablesTest, DistanceRestraintTypes) {
  S_CNTY numbered[3] = {}, named[FF_BRIDGE_TYPES] = {};
  numbered[0] = S_CNTY{nullptr, 1, 0.5, 2.5, 0, 4, CN_GLOBAL, 1};
  numbered[2] = S_CNTY{nullptr, 2, 1, 3, 5, 9, CN_LOCAL, 1};
  named[1] = S_CNTY{"ssSS2", 10, 1.9, 2.1, 20, 4, CN_SPECIAL_SHARP, 1};
  named[6] = S_CNTY{nullptr, 1, 1.4, 1.6, 0, 2.25, CN_SPECIAL, 1};
  S_CNTY* savedNumbered = sh->cnty;
  S_CNTY* savedNamed = sh->sscnty;
  int savedN = sh->ncnty;
  sh->cnty = numbered, sh->ncnty = 3, sh->sscnty = named, sh->nretys = 1;
  run("show drestraint type\n");
  sh->cnty = savedNumbered, sh->ncnty = savedN, sh->sscnty = savedNamed, sh->nretys = 0;
  EXPECT_EQ(printed, std::string("#-------- distance restraint types -------\n"
                                 "># type code   weight    lower    upper target sharpness\n"
                                 "global    0    1.000    0.500    2.500    2.000\n"
                                 "local     2    2.000    1.000    3.000    3.000     5.00\n"
                                 "ssSS2         10.000    1.900    2.100    2.000    20.00\n") +
                         sscntyna_[6] + "         1.000    1.400    1.600    1.500\n")
      << reported;
}

// The comparison matrix as its upper triangle over the used letters, the
// negative scores highlighted, the gap records of the current matrix.
TEST_F(ShowParamsTest, ComparisonMatrixUpperTriangle) {
  S_CMMT m = {};
  for (int i = 0; i < CM_LETTERS; i++)
    for (int j = 0; j < CM_LETTERS; j++) m.m[i][j] = static_cast<float>(i == j ? 4 : -(i + j));
  unsigned char letters[27];
  std::memcpy(letters, sh->aaLetters, sizeof letters);
  std::memset(sh->aaLetters, 0, sizeof sh->aaLetters);
  sh->aaLetters[0] = sh->aaLetters[2] = sh->aaLetters[3] = 1;  // A, C, D
  S_CMMTPA gaps[2] = {};
  std::strcpy(gaps[0].name, "other");
  std::strcpy(gaps[1].name, "blo");
  gaps[1].open = 10, gaps[1].extend = 1;
  for (int i = 0; i < 12; i++) gaps[1].stat[i] = i / 2.0;
  S_CMMTPA* savedGaps = sh->cmmtpa;
  int savedN = sh->ncmmtpa;
  char name[11];
  std::memcpy(name, sh->cmmtName, sizeof name);
  std::strcpy(sh->cmmtName, "blo");
  sh->cmmt[0] = &m, sh->ncmmt = 1, sh->cmmtpa = gaps, sh->ncmmtpa = 2;
  run("show comp_matrix\n");
  sh->cmmt[0] = nullptr, sh->ncmmt = 0, sh->cmmtpa = savedGaps, sh->ncmmtpa = savedN;
  std::memcpy(sh->aaLetters, letters, sizeof letters);
  std::memcpy(sh->cmmtName, name, sizeof name);
  EXPECT_EQ(printed,
            "#MATGAP blo 10.00 1.00  0.00 0.5000 1.00 1.5000  2.00 2.5000 3.00 3.5000  4.000 4.5000 5.000 5.5000\n"
            "\n# penalties (negative substitution scores) are \033[7mhighlighted\033[m\n\n"
            "  A    C    D  ..\n"
            " 4.00\033[7m-2.00\033[m\033[7m-3.00\033[m  A\n"
            "      4.00\033[7m-5.00\033[m  C\n"
            "           4.00  D\n");
}

// The potential-of-mean-force table: rows by type pair, i_out the type
// count; with mute only i_out.
TEST_F(ShowParamsTest, PotentialOfMeanForce) {
  float rows[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  float* pointers[4] = {rows[0], rows[1], rows[2], rows[3]};
  sh->pmf = pointers, sh->npmfty = 2, sh->npmfpt = 2, sh->pmfd0 = 1.5, sh->pmfdd = 0.5;
  run("show pmf\n");
  std::string full = printed;
  long long types = integer("i_out");
  run("show pmf mute\n");
  sh->pmf = nullptr, sh->npmfty = 0, sh->npmfpt = 0;
  EXPECT_EQ(full,
            "npt=3 nty=2 (i_out), midi=1.5 mxdi=2.5\n"
            "0 i=0 j=0 | 1.0 2.0 3.0 \n1 i=1 j=0 | 4.0 5.0 6.0 \n2 i=0 j=1 | 7.0 8.0 9.0 \n3 i=1 j=1 | 10.0 11.0 12.0 \n");
  EXPECT_EQ(types, 2);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(integer("i_out"), 2);
}

// A preference argument lists its choices with the current one marked.
TEST_F(ShowParamsTest, PreferenceChoices) {
  ASSERT_GT(sh->nPreferences, 0);
  const S_VAPREF* p = &sh->vapref[0];
  run((std::string("show ") + p->name + "\n").c_str());
  std::string expected = "  " + std::string(p->name);
  expected.resize(std::max<size_t>(expected.size(), 18), ' ');
  expected += std::string(" = \"") + p->items[p->current] + "\"\n";
  for (int i = 0; i < p->nItems; i++) {
    char line[128];
    std::snprintf(line, sizeof line, "       %2d = \"%s\"%s", i + 1, p->items[i],
                  i == p->current ? " <-- current choice\n" : "\n");
    expected += line;
  }
  EXPECT_EQ(printed, expected);
}

}  // namespace showparams_test
