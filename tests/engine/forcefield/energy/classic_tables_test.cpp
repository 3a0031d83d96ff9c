// Tests of the built-in classic tables read through their real readers:
// the counts and information lines, the structure of each table, the
// numbers the engine relies on by value, the type numbers the atom codes
// and the residue library refer to, and the generator that writes them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"
#include "tests/removetree.h"

namespace classic_tables_test {

typedef int (*Reader)(const char*, unsigned long long);

class ClassicTablesTest : public testshell::ShellOutputTest {
protected:
  // Runs a reader over its built-in text; what it printed is in reported.
  int read(Reader reader) {
    int r = 0;
    reported = testshell::errorsOf([&] { r = reader(nullptr, 0); });
    reported += testshell::drain(err) + testshell::drain(out);
    return r;
  }
  void readAll() {
    for (Reader r : {rd_hdty, rd_hbty, rd_bbty_old, rd_bsty_old, rd_toty_old, rd_vwty_old, rd_rsty, rd_nwtoty})
      ASSERT_EQ(read(r), 1) << reported;
  }
  std::string reported;
};

// The lines of a built-in text.
std::vector<std::string> lines(int text) {
  std::vector<std::string> out;
  std::istringstream in(parText(text));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

int countPrefix(int text, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines(text)) n += l.compare(0, prefix.size(), prefix) == 0;
  return n;
}

TEST_F(ClassicTablesTest, ReadersReportTheirCounts) {
  struct Case {
    Reader reader;
    const char* info;
  };
  const Case cases[] = {
      {rd_hdty, " Info>   39 hydration types read from built-in vekhdt"},
      {rd_hbty, " Info>   15 hydrogen bonding types read from built-in vekhbt"},
      {rd_bbty_old, " Info>   61 bond angle parameters read from built-in vekbbt"},
      {rd_bsty_old, " Info>   77 bond stretching parameters read from built-in vekbst"},
      {rd_toty_old, " Info>  189 torsion types and 3 torsion maps read from built-in vektot"},
      {rd_vwty_old, " Info>   81 van der Waals parameters read from built-in vekvwt"},
      {rd_rsty, " Info>  167 multidimensional variable restraint types read from built-in vekrst"},
      {rd_nwtoty, " Info>   94 vekff torsion types read from built-in vektor"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(read(c.reader), 1) << c.info << "\n" << reported;
    // The information line and nothing else: no warning of the spline
    // set-up, no bad letters, no redefined water radius.
    EXPECT_EQ(reported, std::string(c.info) + "\n") << reported;
  }
}

TEST_F(ClassicTablesTest, BondAndAngleRows) {
  readAll();
  int bonds = 0, angles = 0;
  for (int k = 0; k < BS_CLASSIC; k++) bonds += sh->bsty[k].defined;
  for (int k = 0; k < BB_CLASSIC; k++) angles += sh->bbty[k].defined;
  EXPECT_EQ(bonds, 76);
  EXPECT_EQ(countPrefix(PT_VEKBST, "bst "), 76);
  EXPECT_EQ(angles, 55);
  // The rows that the bond-type choice finds by letters and order.
  struct Row {
    int row;
    const char* letters;
    int order;
  };
  const Row rows[] = {{40, "vv", 0}, {39, "xx", 1}, {66, "xx", 2}, {67, "xx", 3},
                      {68, "xx", 4}, {75, "xx", 5}, {76, "xx", 6}, {35, "ch", 1}};
  for (const Row& r : rows) {
    EXPECT_STREQ(sh->bsty[r.row].names[0], r.letters) << r.row;
    EXPECT_EQ(sh->bsty[r.row].bondType, r.order) << r.row;
  }
  EXPECT_EQ(sh->bsty[40].fc, 0.0);
  EXPECT_NEAR(sh->bsty[35].r0, 1.09, 0.01);
  // Letters are lower case and sorted; only the generic and virtual rows
  // use the pseudo letters.
  for (int k = 1; k <= 76; k++) {
    const char* e = sh->bsty[k].names[0];
    EXPECT_LE(e[0], e[1]) << k;
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(e[0])) && std::islower(static_cast<unsigned char>(e[1])))
        << k;
  }
  // The anchor angle has no force; the virtual CA angle and N-CA-C exist.
  EXPECT_EQ(sh->bbty[50].fc, 0.0);
  EXPECT_NEAR(sh->bbty[50].th0, M_PI / 2, 1e-12);
  EXPECT_TRUE(sh->bbty[51].defined && sh->bbty[52].defined && sh->bbty[60].defined);
  EXPECT_NEAR(sh->bbty[6].th0 * 180 / M_PI, 110, 3);
}

TEST_F(ClassicTablesTest, TorsionTypesAndMaps) {
  readAll();
  std::set<int> types;
  int extra = 0;
  for (int k = 0; k < TO_CLASSIC; k++)
    if (sh->toty[k].defined) types.insert(k);
  for (int k = TO_CLASSIC; k < TO_EXTRA_END; k++) extra += sh->toty[k].defined;
  EXPECT_EQ(types.size(), 164u);
  EXPECT_EQ(types.size() + extra, 297u);
  EXPECT_EQ(countPrefix(PT_VEKTOT, "tot "), 297);
  for (int t : types) EXPECT_TRUE(t <= 75 || (t >= 91 && t <= 93) || (t >= 101 && t <= 188)) << t;
  EXPECT_EQ(*types.rbegin(), 188);
  ASSERT_EQ(sh->ntomaps, 2);
  for (int m = 0; m < 3; m++) {
    EXPECT_EQ(sh->tomaps[m].n, 37);
    EXPECT_EQ(sh->tomaps[m].m, 37);
    // Periodic: the last row and column repeat the first.
    const float* v = sh->tomaps[m].v;
    for (int i = 0; i < 37; i++) {
      EXPECT_EQ(v[i * 37 + 36], v[i * 37]) << m;
      EXPECT_EQ(v[36 * 37 + i], v[i]) << m;
    }
  }
  // No energy for the anchor type and type 0: every entry of their chains.
  for (int t : {0, 25})
    for (int s = t; s; s = sh->toty[s].link) EXPECT_EQ(sh->toty[s].a, 0.0) << t;
  EXPECT_EQ(sh->toty[0].a, 0.0);
  // Folds above 200 occur on type 102 only, as wells whose next entry is
  // their partner: the energy term reads the partner through the link.
  int wells = 0, partners = 0;
  for (int t : types)
    for (int s = t; s >= 0; s = sh->toty[s].link ? sh->toty[s].link : -1) {
      const S_TOTY& e = sh->toty[s];
      if (e.fold <= 200) continue;
      EXPECT_EQ(t, 102);
      if (e.a == 0) {
        partners += e.fold == 202;
        continue;
      }
      wells += e.fold == 201;
      ASSERT_NE(e.link, 0);
      EXPECT_GT(sh->toty[e.link].fold, 200);
      EXPECT_LT(e.a, 0) << "a well";
    }
  EXPECT_EQ(wells, 2);
  EXPECT_EQ(partners, 2);
  // Pyramidal phases: a quartic with its minima at the phase.
  for (int t = 91; t <= 93; t++) {
    const S_TOTY& e = sh->toty[t];
    double p = e.angle, p2 = p * p;
    EXPECT_GT(e.a, 0) << t;
    EXPECT_NEAR(e.t1, e.a / (p2 * p2), 1e-9) << t;
    EXPECT_NEAR(e.t2, -2 * e.t1 * p2, 1e-9) << t;
  }
}

TEST_F(ClassicTablesTest, FourierSeries) {
  readAll();
  int series = 0;
  std::set<int> numbers;
  for (const std::string& l : lines(PT_VEKTOR)) {
    if (l.empty() || l[0] == '*') continue;
    series++;
    numbers.insert(std::atoi(l.c_str()));
  }
  EXPECT_EQ(series, 73);
  EXPECT_EQ(*numbers.begin(), 0);
  EXPECT_EQ(*numbers.rbegin(), 94);
  const S_NWTOTY& zero = sh->nwtoty[0];
  EXPECT_EQ(zero.a0, 0.0);
  for (int k = 0; k < 6; k++) EXPECT_TRUE(zero.a[k] == 0 && zero.b[k] == 0);
  for (int k = 1; k <= 9; k++) EXPECT_TRUE(std::string("phi psi omg").find(sh->nwtoty[k].torsion) != std::string::npos)
      << k;
  for (int k = 11; k <= 16; k++) EXPECT_STREQ(sh->nwtoty[k].residue, "nuc") << k;
  EXPECT_STREQ(sh->nwtoty[31].residue, "ala");
  EXPECT_STREQ(sh->nwtoty[31].torsion, "xi1");
}

TEST_F(ClassicTablesTest, VanDerWaalsTypes) {
  readAll();
  std::set<int> expected;
  for (int t = 1; t <= 65; t++) expected.insert(t);
  expected.insert(70);
  expected.insert(80);
  std::set<int> defined;
  for (int t = 0; t < sh->nvwty; t++)
    if (sh->vwty[t].defined) defined.insert(t);
  EXPECT_EQ(defined, expected);
  EXPECT_EQ(countPrefix(PT_VEKVWT, "vwt "), 67);
  int vw5 = 0, vw5h = 0, ex5 = 0;
  for (int t = 0; t < sh->nvwty05; t++) {
    const S_VWTY05& w = sh->vwty05[t];
    vw5 += w.defined;
    vw5h += w.h[0] != 0;
    ex5 += w.exInt != 0;
    // Hydrogen names begin with "H" and only they do: calcVwsq05 picks the
    // hydrogen values by that letter.
    if (w.defined) {
      EXPECT_EQ(w.name[0] == 'H', t <= 5) << t;
    }
  }
  EXPECT_EQ(vw5, 33);
  EXPECT_EQ(vw5h, 21);
  EXPECT_EQ(ex5, 2);
  // Every ECEPP/05 pair of defined types has its soft core.
  for (int i = 0; i < sh->nvwty05; i++)
    for (int j = 0; j < sh->nvwty05; j++)
      if (sh->vwty05[i].defined && sh->vwty05[j].defined) {
        EXPECT_GT(sh->vwsq05[i * sh->nvwty05 + j].s.rs, 0) << i << " " << j;
      }
  // Types without electrons combine by the mean of eps (pair 26-28).
  const S_VWTY &a = sh->vwty[26], &b = sh->vwty[28];
  double eps = std::sqrt(a.eps * b.eps), r0 = (a.deq + b.deq) / 2;
  EXPECT_NEAR(sh->vwsq[26 * sh->nvwty + 28].b, 12 * eps * std::pow(r0, 6), 1e-6);
}

TEST_F(ClassicTablesTest, HydrogenBondsAndHydration) {
  readAll();
  auto pair = [](int i, int j) { return sh->hbsq[i * sh->nhbty + j]; };
  int defined = 0;
  for (int i = 0; i < sh->nhbty; i++)
    for (int j = i; j < sh->nhbty; j++) defined += pair(i, j).defined;
  EXPECT_EQ(defined, 34);
  EXPECT_EQ(countPrefix(PT_VEKHBT, "hbt "), 34);
  struct Pair {
    int i, j;
    double b, a;
  };
  std::vector<Pair> fixed = {{2, 4, 8244.0, 32897.0}, {3, 5, 5783.0, 16583.0}};
  int metal = 0;
  for (int j = 0; j < sh->nhbty; j++)
    if (pair(13, j).defined) {
      fixed.push_back({13, j, 32976.0, 131588.0});
      metal++;
    }
  EXPECT_GT(metal, 0);
  for (const Pair& p : fixed) {
    EXPECT_EQ(pair(p.i, p.j).a, p.a) << p.i << "-" << p.j;
    EXPECT_DOUBLE_EQ(pair(p.i, p.j).ba, p.b / p.a) << p.i << "-" << p.j;
    EXPECT_EQ(pair(p.j, p.i).a, p.a);
  }
  // Type 1 means no hydrogen bond.
  for (int j = 0; j < sh->nhbty; j++) EXPECT_FALSE(pair(1, j).defined) << j;
  const double coef[4] = {2405.564697, 173.54451, 59832.820313, 308591.980754};
  for (int k = 0; k < 4; k++) EXPECT_DOUBLE_EQ(sh->hbCoef[k], coef[k]);
  EXPECT_DOUBLE_EQ(sh->rwater, 1.4);
  int hydration = 0;
  for (int t = 0; t < HD_TYPES; t++) hydration += sh->hdty[t].defined;
  EXPECT_EQ(hydration, 39);
}

TEST_F(ClassicTablesTest, VariableRestraintTypes) {
  readAll();
  EXPECT_EQ(countPrefix(PT_VEKRST, "rs "), 166);
  EXPECT_EQ(countPrefix(PT_VEKRST, "rse"), 1);
  EXPECT_EQ(countPrefix(PT_VEKRST, "va "), 318);
  int vars = 0;
  std::set<std::string> names;
  const S_RSTY* omm = nullptr;
  for (int t = 0; t < sh->nrsty; t++) {
    const S_RSTY& r = sh->rsty[t];
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    if (std::string(r.name) == "omm") omm = &r;
    int n = 0;
    for (const S_ONTY* v = r.vars; v->position; v++) n++;
    vars += n;
    std::string name = r.name;
    if (name == "omm" || name == "pt" || name == "pc") {
      EXPECT_EQ(n, 1) << name;
      EXPECT_STREQ(r.vars[0].pattern, "pro");
      EXPECT_STREQ(r.vars[0].name, "omg");
      continue;
    }
    // A region: the residue's phi first (the secondary-structure choice
    // reads the region letter; proline's entry names it phip), then the
    // next residue's psi.
    EXPECT_EQ(name.size(), 2u) << name;
    EXPECT_STREQ(r.vars[0].name, std::string(r.vars[0].pattern) == "pro" ? "phip" : "phi") << name;
    EXPECT_EQ(r.vars[0].position, 1) << name;
    if (n == 2) {
      EXPECT_STREQ(r.vars[1].name, "psi") << name;
      EXPECT_EQ(r.vars[1].position, 2) << name;
    }
    EXPECT_TRUE(r.prob > 0 && r.prob <= 1) << name;
  }
  EXPECT_EQ(vars, 318);
  ASSERT_NE(omm, nullptr);
  EXPECT_EQ(omm->energy, -1000.0);
  EXPECT_EQ(omm->kind, 0);
  EXPECT_TRUE(names.count("pt") && names.count("pc") && names.count("aa") && names.count("ab"));
  // The trans X-Pro omega is centred near 180 degrees, the cis near 0.
  for (int t = 0; t < sh->nrsty; t++) {
    std::string n = sh->rsty[t].name;
    if (n == "pt") {
      EXPECT_NEAR(std::fabs(sh->rsty[t].vars[0].centre), M_PI, 0.2);
    } else if (n == "pc") {
      EXPECT_NEAR(sh->rsty[t].vars[0].centre, 0, 0.3);
    }
  }
}

// The texts are written from numbers: nothing of the distributed files'
// comments, source marks or notices.
TEST(ClassicTexts, HoldNoDistributedNotices) {
  for (int k : {PT_VEKBST, PT_VEKBBT, PT_VEKTOT, PT_VEKTOR, PT_VEKVWT, PT_VEKHBT, PT_VEKHDT, PT_VEKRST}) {
    std::string t = parText(k);
    ASSERT_FALSE(t.empty()) << parTextLabel(k);
    for (const char* mark : {"Copyright", "copyright", "Merck", "Rights Reserved", "C94", "E94", "X94"})
      EXPECT_EQ(t.find(mark), std::string::npos) << parTextLabel(k) << " holds " << mark;
  }
}

// Every type number that the atom codes and the residue library use exists
// in these tables; each check waits until its text is written.
TEST_F(ClassicTablesTest, AtomCodesReferToDefinedTypes) {
  if (!*parText(PT_VEKCOD)) GTEST_SKIP() << "no atom codes yet";
  readAll();
  ASSERT_EQ(read(rd_atcd), 1) << reported;
  for (int c = 0; c < sh->natcd; c++) {
    const S_ATCD_& a = sh->atomCodes[c];
    if (!a.defined) continue;
    EXPECT_TRUE(a.vdwType == 0 || (a.vdwType < sh->nvwty && sh->vwty[a.vdwType].defined)) << c;
    EXPECT_TRUE(a.vdwTypeEcepp05 == 0 ||
                (a.vdwTypeEcepp05 < sh->nvwty05 && sh->vwty05[a.vdwTypeEcepp05].defined))
        << c;
    EXPECT_TRUE(a.hbondType >= 0 && a.hbondType < sh->nhbty) << c;
    EXPECT_TRUE(a.hydrationType == 0 || (a.hydrationType < HD_TYPES && sh->hdty[a.hydrationType].defined)) << c;
  }
}

TEST_F(ClassicTablesTest, ResidueLibraryRefersToDefinedTypes) {
  if (!*parText(PT_VEKRES)) GTEST_SKIP() << "no residue library yet";
  readAll();
  auto torsion = [](int t) {
    if (t < 0) return 799 - t < TO_EXTRA_END && -t <= sh->ntomaps + 1;
    return t == 0 || (t < TO_CLASSIC && sh->toty[t].defined);
  };
  auto angle = [](int t) { return t == 0 || (t > 0 && t < BB_CLASSIC && sh->bbty[t].defined); };
  auto bond = [](int t) { return t == 0 || (t > 0 && t < BS_CLASSIC && sh->bsty[t].defined); };
  std::string entry;
  int atoms = 0;
  std::map<std::string, std::set<std::string>> torsions;  // of each entry
  for (const std::string& l : lines(PT_VEKRES)) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w[0] == "nare" && w.size() > 1) entry = w[1];
    if (w[0] == "exbo" && w.size() > 3) {
      EXPECT_TRUE(bond(std::atoi(w[3].c_str()))) << entry << ": " << l;
    }
    if (w[0] != "atre") continue;
    // atre n name code parent charge group tname flag tvalue ttype aname
    // flag avalue atype bname flag bvalue btype [formal charge]
    ASSERT_GE(w.size(), 19u) << entry << ": " << l;
    atoms++;
    torsions[entry].insert(w[7]);
    EXPECT_TRUE(torsion(std::atoi(w[10].c_str()))) << entry << ": " << l;
    EXPECT_TRUE(angle(std::atoi(w[14].c_str()))) << entry << ": " << l;
    EXPECT_TRUE(bond(std::atoi(w[18].c_str()))) << entry << ": " << l;
  }
  EXPECT_GT(atoms, 0);
  // The variables of the restraint types are torsions of the entries: the
  // residue's own (position 1) and, for "*", the next amino acid's psi.
  for (int t = 0; t < sh->nrsty; t++)
    for (const S_ONTY* v = sh->rsty[t].vars; v->position; v++) {
      std::string pattern = v->pattern == std::string("*") ? "ala" : v->pattern;
      ASSERT_TRUE(torsions.count(pattern)) << sh->rsty[t].name << ": " << pattern;
      EXPECT_TRUE(torsions[pattern].count(v->name)) << sh->rsty[t].name << ": " << pattern << " " << v->name;
    }
}

// The whole chain of "all" once every text it reads is written: twelve
// information lines, no warning and no error.
TEST_F(ClassicTablesTest, ChainOfAllPrintsTwelveLines) {
  for (int k : {PT_VEKCMP, PT_VEKCOD, PT_VEKRES, PT_VEKBCI})
    if (!*parText(k)) GTEST_SKIP() << parTextLabel(k) << " is not written yet";
  int r = 0;
  reported = testshell::errorsOf([&] { r = rdLibrary(nullptr, cm_all, FF_SIMPLE); });
  reported += testshell::drain(err) + testshell::drain(out);
  EXPECT_EQ(r, 1);
  const char* expected[] = {
      " Info> 1 23x23 comp_matrix `gonnet' ",
      " Info>  421 atom codes read from built-in vekcod",
      " Info>  201 residue types read from built-in vekres",
      " Info>   39 hydration types read from built-in vekhdt",
      " Info>   15 hydrogen bonding types read from built-in vekhbt",
      " Info>   61 bond angle parameters read from built-in vekbbt",
      " Info>   77 bond stretching parameters read from built-in vekbst",
      " Info>  189 torsion types and 3 torsion maps read from built-in vektot",
      " Info>   81 van der Waals parameters read from built-in vekvwt",
      " Info>  167 multidimensional variable restraint types read from built-in vekrst",
      " Info>   38 distance restraint types (last #20) loaded from built-in vekcnt",
      " Info>   98x98 bond charge increment parameters read from built-in vekbci",
  };
  size_t at = 0;
  for (const char* line : expected) {
    size_t k = reported.find(line, at);
    EXPECT_NE(k, std::string::npos) << line << "\n" << reported;
    if (k != std::string::npos) at = k;
  }
  int lines = 0;
  for (char c : reported) lines += c == '\n';
  EXPECT_EQ(lines, 12) << reported;
  EXPECT_EQ(reported.find("Warning>"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
}

// The repository folder, from this file's path.
std::string repository() { return testsource::sourceDir(); }

TEST(ClassicGenerator, RerunWritesTheCommittedTexts) {
  std::string repo = repository();
  char dir[] = "/tmp/gen_classic_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string cmd = "/usr/bin/python3 '" + repo + "/tools/data/gen_classic.py' --out '" + dir + "' 2>/dev/null";
  int status = std::system(cmd.c_str());
  int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (rc == 77 || rc == 127) {
    testfiles::removeTree(dir);
    GTEST_SKIP() << "the generator's sources or Python are not installed";
  }
  ASSERT_EQ(rc, 0);
  const struct {
    const char* name;
    int text;
  } texts[] = {{"vekbst", PT_VEKBST}, {"vekbbt", PT_VEKBBT}, {"vektot", PT_VEKTOT}, {"vektor", PT_VEKTOR},
               {"vekvwt", PT_VEKVWT}, {"vekhbt", PT_VEKHBT}, {"vekhdt", PT_VEKHDT}, {"vekrst", PT_VEKRST}};
  for (const auto& t : texts) {
    std::ifstream in(std::string(dir) + "/" + t.name + ".txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program image holds the committed file.
    EXPECT_TRUE(bytes == parText(t.text)) << t.name << " differs from data/parameters";
  }
  testfiles::removeTree(dir);
}

}  // namespace classic_tables_test
