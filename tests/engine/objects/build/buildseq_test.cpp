// Objects built from sequences: the built 20-mer (atom counts, CA-CA
// distance, trans peptide bonds, L chirality as in 1ubi, no clashes), the
// residue-sequence text read into molecules and residues (names, numbers,
// insertion codes, terminal groups, unknown letters), D-residues, chains,
// disulfides from "cc" lines, sequence files, the failures that remove the
// object, only and delete, and the variable masks the build leaves.
#include "engine/objects/build/buildseq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chem/commands/peptideseq.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/unfixall.h"
#include "engine/objects/model/fixvars.h"  // freeFeVa
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace buildseq_test {

struct P3 {
  double x, y, z;
};
P3 pos(const S_AT* a) { return {a->x, a->y, a->z}; }
P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dist(const S_AT* a, const S_AT* b) {
  P3 d = sub(pos(a), pos(b));
  return std::sqrt(dot(d, d));
}
// IUPAC dihedral a-b-c-d in degrees.
double dihedral(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d) {
  P3 b1 = sub(pos(b), pos(a)), b2 = sub(pos(c), pos(b)), b3 = sub(pos(d), pos(c));
  return std::atan2(std::sqrt(dot(b2, b2)) * dot(b1, cross(b2, b3)), dot(cross(b1, b2), cross(b2, b3))) * 180 /
         3.141592653589793;
}

class BuildSeqTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
    setLogical("l_confirm", 0);
    // The disulfide restraint types, as the console's start-up reads them.
    testshell::errorsOf([] { rd_cnty(nullptr, 0); });
    testshell::drain(err);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    ScriptTest::TearDown();
  }
  S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  static S_AT* atomOf(const S_RE* re, const char* name) {
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  static std::vector<S_RE*> residues(const S_ML* ml) {
    std::vector<S_RE*> out;
    for (S_RE* re = ml->firstRes; re; re = re->next) out.push_back(re);
    return out;
  }
  // "name number[ins]" of each residue, molecules separated by " | ".
  static std::string layout(const S_OB* ob) {
    std::string s;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!s.empty()) s += " | ";
      s += std::string(ml->name) + ":";
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        s += " " + std::string(re->name) + std::to_string(re->number);
        if (re->ins != ' ') s += re->ins;
      }
    }
    return s;
  }
  // The dihedral N-C-CA-CB of a residue: about +125 degrees for L, -125 for D.
  static double chirality(const S_RE* re) {
    return dihedral(atomOf(re, "n"), atomOf(re, "c"), atomOf(re, "ca"), atomOf(re, "cb"));
  }
};

TEST_F(BuildSeqTest, TwentyMerHasTheAtomsAndTheGeometryOfAPeptide) {
  setLogical("l_info", 1);
  run("build string \"ACDEFGHIKLMNPQRSTVWY\" name=\"pep\"\n");
  EXPECT_NE(printed.find(" Info> translating to 3-letter code: 'ACDEFGHIKLMNPQRSTVWY' and adding N- and C- termini\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(reported.find(" Info> 1 molecule containing in total 22 residues read from STRING"), std::string::npos)
      << reported;
  EXPECT_NE(printed.find(" Info> Object  a_pep.  has been successfully built\n"), std::string::npos) << printed;
  S_OB* ob = object("pep");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_EQ(ob->type, 0);
  ASSERT_NE(ob->firstMol, nullptr);
  std::vector<S_RE*> res = residues(ob->firstMol);
  ASSERT_EQ(res.size(), 20u);
  int heavy = 0, hydrogens = 0, virtuals = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (isVirtual(a)) virtuals++;
    else if (a->name[0] == 'h') hydrogens++;
    else heavy++;
  }
  EXPECT_EQ(heavy, 168);
  EXPECT_EQ(hydrogens, 159);
  EXPECT_EQ(virtuals, 2);
  // The terminal groups live in the end residues.
  const char* const first[] = {"vt1", "vt2", "n", "h1", "h2", "h3", "ca"};
  S_AT* a = residueAtoms(res[0]);
  for (const char* n : first) {
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, n);
    a = a->next;
  }
  // The amino group is tetrahedral about its nitrogen.
  S_AT* nTerm = atomOf(res[0], "n");
  S_AT* caTerm = atomOf(res[0], "ca");
  for (const char* h : {"h1", "h2", "h3"}) {
    S_AT* hx = atomOf(res[0], h);
    ASSERT_NE(hx, nullptr) << h;
    P3 u = sub(pos(hx), pos(nTerm)), w = sub(pos(caTerm), pos(nTerm));
    EXPECT_NEAR(std::acos(dot(u, w) / std::sqrt(dot(u, u) * dot(w, w))) * 180 / 3.141592653589793, 109.47, 1.0) << h;
    EXPECT_NEAR(dist(hx, nTerm), 1.03, 0.03) << h;
  }
  EXPECT_NE(atomOf(res[19], "oxt"), nullptr);
  EXPECT_EQ(atomOf(res[19], "oxt")->re, res[19]);
  EXPECT_EQ(res[0]->number, 1);
  EXPECT_EQ(res[19]->number, 20);
  EXPECT_STREQ(res[0]->name, "ala");
  EXPECT_STREQ(res[19]->name, "tyr");
  for (size_t i = 0; i + 1 < res.size(); i++) {
    S_AT* ca1 = atomOf(res[i], "ca");
    S_AT* c1 = atomOf(res[i], "c");
    S_AT* n2 = atomOf(res[i + 1], "n");
    S_AT* ca2 = atomOf(res[i + 1], "ca");
    ASSERT_TRUE(ca1 && c1 && n2 && ca2) << i;
    // 3.82 with the library's N-CA 1.470 and CA-C 1.529 A; the old link
    // (C-N 1.301 A, 113.8 and 115.8 degrees) gave 3.735.
    EXPECT_NEAR(dist(ca1, ca2), 3.80, 0.025) << res[i]->name;
    EXPECT_NEAR(dist(c1, n2), 1.33, 0.005) << res[i]->name;
    EXPECT_NEAR(std::fabs(dihedral(ca1, c1, n2, ca2)), 180.0, 0.5) << res[i]->name;
  }
  for (S_RE* re : res)
    if (atomOf(re, "cb")) {
      EXPECT_GT(chirality(re), 105) << re->name;
      EXPECT_LT(chirality(re), 145) << re->name;
    }
  // No two atoms (virtual ones aside) sit on each other.
  std::vector<S_AT*> atoms;
  for (S_AT* x = obFirstAtom(ob); x; x = x->next)
    if (!isVirtual(x)) atoms.push_back(x);
  double closest = 1e9;
  std::string pair;
  for (size_t i = 0; i < atoms.size(); i++)
    for (size_t j = 0; j < i; j++)
      if (dist(atoms[i], atoms[j]) < closest) {
        closest = dist(atoms[i], atoms[j]);
        pair = std::string(atoms[i]->name) + "/" + atoms[i]->re->name + " " + atoms[j]->name + "/" + atoms[j]->re->name;
      }
  EXPECT_GT(closest, 0.9) << pair;
}

// The L form of the library is that of a real protein's residues.
TEST_F(BuildSeqTest, ChiralityIsThatOfUbiquitin) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  S_OB* ubi = sh->firstObject;
  double sum = 0;
  int n = 0;
  for (S_RE* re = ubi->firstMol->firstRes; re; re = re->next)
    if (atomOf(re, "cb") && atomOf(re, "n") && atomOf(re, "c")) {
      sum += chirality(re);
      n++;
    }
  ASSERT_GT(n, 50);
  run("build string \"AVL\" name=\"l3\"\n");
  S_OB* ob = object("l3");
  ASSERT_NE(ob, nullptr) << reported;
  for (S_RE* re : residues(ob->firstMol)) EXPECT_NEAR(chirality(re), sum / n, 8.0) << re->name;
}

TEST_F(BuildSeqTest, DResidueIsTheMirrorImage) {
  run("build string \"se 0 nh3+ ala Dala ala coo-\" name=\"d\"\n");
  S_OB* ob = object("d");
  ASSERT_NE(ob, nullptr) << reported;
  std::vector<S_RE*> res = residues(ob->firstMol);
  ASSERT_EQ(res.size(), 3u);
  EXPECT_STREQ(res[1]->name, "ala");
  EXPECT_NEAR(chirality(res[1]), -chirality(res[0]), 5.0);
  EXPECT_NEAR(chirality(res[2]), chirality(res[0]), 5.0);
  EXPECT_GT(chirality(res[0]), 100);
  EXPECT_NEAR(dist(atomOf(res[1], "cb"), atomOf(res[1], "ca")), 1.52, 0.02);
}

TEST_F(BuildSeqTest, DProlineKeepsItsRingAndHydrogensApart) {
  run("build string \"se 0 ala Dpro ala\" name=\"dp\"\n");
  S_OB* ob = object("dp");
  ASSERT_NE(ob, nullptr) << reported;
  S_RE* pro = residues(ob->firstMol)[1];
  S_AT* n = atomOf(pro, "n");
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(dist(n, atomOf(pro, "cd")), 1.47, 0.05);
  for (S_AT* a = residueAtoms(pro); a && a->re == pro; a = a->next)
    if (a->name[0] == 'h') {
      EXPECT_GT(dist(a, n), 1.5) << a->name;
    }
}

struct Layout {
  const char* text;
  const char* expected;
};

// What the reader makes of residue-sequence text and of one- and
// three-letter sequences, built.
TEST_F(BuildSeqTest, SequencesGiveMoleculesResiduesAndNumbers) {
  const Layout cases[] = {
      {"AGS", "a: ala1 gly2 ser3"},
      {"AG,S", "a: ala1 gly2 | b: ser1"},
      {"A.G;S", "a: ala1 | b: gly1 | c: ser1"},
      {"A G-S", "a: ala1 gly2 ser3"},
      {"AJG", "a: ala1 gly2"},
      // X is the unknown residue, first, in the middle or last; a terminal
      // group merges only into an amino acid, next to X it stays apart.
      {"XA", "a: nh3+0 unk1 ala2"},
      {"AXG", "a: ala1 unk2 gly3"},
      {"AX", "a: ala1 unk2 coo-3"},
      {"AXXG,X", "a: ala1 unk2 unk3 gly4 | b: nh3+0 unk1 coo-2"},
      {"ala gly,ser", "a: ala1 gly2 | b: ser1"},
      {"se 10 ala gly 20/B ser", "a1: ala10 gly11 ser20B"},
      {"se -2 gly gly", "a1: gly-2 gly-1"},
      {"ml first\nse ala\nml second\nse gly\n", "first: ala1 | second: gly1"},
      {"ml x\nse ala\nml x\nse gly\n", "x: ala1 | b2: gly1"},
      {"ml abcdefghijklmnopqrstuvwxyz0123456789\nse gly\n", "abcdefghijklmnopqrstuvwxyz01234: gly1"},
      {"ml a\nse gly gly gly\ncc\n", "a: gly1 gly2 gly3"},
  };
  for (const Layout& c : cases) {
    std::string text = c.text;
    for (size_t k = text.find('\n'); k != std::string::npos; k = text.find('\n', k)) text.replace(k, 1, "\\n");
    run(("build string \"" + text + "\" name=\"t\" delete\n").c_str());
    S_OB* ob = object("t");
    ASSERT_NE(ob, nullptr) << c.text << reported;
    EXPECT_EQ(layout(ob), c.expected) << c.text;
    dtObject(ob, 0);
    countObject();
  }
}

// The unknown residue's atom carries the chain on: the next residue hangs
// on it, not beside it on the previous residue's carbonyl carbon.
TEST_F(BuildSeqTest, UnknownResidueStandsInTheChain) {
  run("build string \"AXG\" name=\"x\"\n");
  S_OB* ob = object("x");
  ASSERT_NE(ob, nullptr) << reported;
  std::vector<S_RE*> res = residues(ob->firstMol);
  ASSERT_EQ(res.size(), 3u);
  S_AT* x = atomOf(res[1], "x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->vk->parent, atomOf(res[0], "c"));
  EXPECT_EQ(atomOf(res[2], "n")->vk->parent, x);
  EXPECT_NEAR(dist(x, atomOf(res[0], "c")), 1.0, 1e-3);
  EXPECT_NEAR(dist(atomOf(res[2], "n"), x), 1.33, 0.005);
  EXPECT_NE(atomOf(res[2], "oxt"), nullptr);
}

// An acetyl cap holds the n and hn of the residue after it: they take
// the place of the residue's own, as those of an amino group do.
TEST_F(BuildSeqTest, AcetylCapMergesIntoTheFirstResidue) {
  run("build string \"se 0 acet ala cmet\" name=\"aan\"\n");
  S_OB* ob = object("aan");
  ASSERT_NE(ob, nullptr) << reported;
  std::vector<S_RE*> res = residues(ob->firstMol);
  ASSERT_EQ(res.size(), 1u);  // both caps merge into the alanine
  run("print Nof(a_aan.//!h*) Nof(a_aan.//n*)\n");
  EXPECT_EQ(printed, "12 2 \n");  // CC(=O)NC(C)C(=O)NC
  S_AT* n = atomOf(res[0], "n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(atomOf(res[0], "ca")->vk->parent, n);
  EXPECT_NEAR(dist(n, atomOf(res[0], "c")), 1.33, 0.06);
}

// A DNA tetramer: the "ho" cap in place of the first phosphate, "oh" on
// the last o3', every other residue linked o3'-p, phosphates a plausible
// step apart and no two atoms on each other.
TEST_F(BuildSeqTest, DnaTetramer) {
  run("build string \"se 0 da dt da da\" name=\"dna\"\n");
  S_OB* ob = object("dna");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_EQ(layout(ob), "a1: da0 dt1 da2 da3");
  std::vector<S_RE*> res = residues(ob->firstMol);
  ASSERT_EQ(res.size(), 4u);
  EXPECT_EQ(atomOf(res[0], "p"), nullptr);
  EXPECT_EQ(atomOf(res[0], "o1p"), nullptr);
  S_AT* o5 = atomOf(res[0], "o");
  ASSERT_NE(o5, nullptr);
  EXPECT_NEAR(dist(o5, atomOf(res[0], "c5'")), 1.44, 0.05);
  EXPECT_NEAR(dist(atomOf(res[0], "h"), o5), 0.97, 0.05);
  S_AT* tail = residueAtoms(res[3]);
  while (tail->next && tail->next->re == res[3]) tail = tail->next;
  EXPECT_STREQ(tail->name, "h");
  EXPECT_EQ(tail->vk->parent, atomOf(res[3], "o3'"));
  EXPECT_NEAR(dist(tail, atomOf(res[3], "o3'")), 0.97, 0.05);
  // 32 atoms each in the library; the first residue trades p, o1p, o2p and
  // o5' for h and o, the last gains the hydroxyl hydrogen.
  int atoms = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (!isVirtual(a)) atoms++;
  EXPECT_EQ(atoms, 4 * 32 - 4 + 2 + 1);
  for (int i = 1; i < 4; i++) {
    S_AT* p = atomOf(res[i], "p");
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->vk->parent, atomOf(res[i - 1], "o3'")) << i;
    EXPECT_NEAR(dist(p, atomOf(res[i - 1], "o3'")), 1.607, 0.005) << i;
    if (i > 1) {
      const double pp = dist(p, atomOf(res[i - 1], "p"));
      EXPECT_GT(pp, 5.5) << i;
      EXPECT_LT(pp, 7.5) << i;
    }
  }
  std::vector<S_AT*> all;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (!isVirtual(a)) all.push_back(a);
  double closest = 1e9;
  std::string pair;
  for (size_t i = 0; i < all.size(); i++)
    for (size_t j = 0; j < i; j++)
      if (dist(all[i], all[j]) < closest) {
        closest = dist(all[i], all[j]);
        pair = std::string(all[i]->name) + "/" + all[i]->re->name + " " + all[j]->name + "/" + all[j]->re->name;
      }
  EXPECT_GT(closest, 0.9) << pair;
}

TEST_F(BuildSeqTest, FirstResidueNumberAndChainsSpreadAroundTheRoot) {
  run("build string \"AG,S\" 10 name=\"two\"\n");
  S_OB* ob = object("two");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_EQ(layout(ob), "a: ala10 gly11 | b: ser10");
  S_ML* b = ob->firstMol->next;
  S_AT* vt1 = residueAtoms(b->firstRes);
  ASSERT_STREQ(vt1->name, "vt1");
  EXPECT_EQ(vt1->vk->parent, &sh->originAtoms[VK_ORIGIN_ATOMS - 1]);
  EXPECT_EQ(vt1->vk->tKind, 0);
  EXPECT_NEAR(vt1->vk->torsion, 3.14159265, 1e-6);
  // The second chain does not start on top of the first.
  S_AT* ca1 = atomOf(ob->firstMol->firstRes, "ca");
  S_AT* ca2 = atomOf(b->firstRes, "ca");
  EXPECT_GT(dist(ca1, ca2), 1.0);
}

// "ml b@a/2" hangs molecule b from serine 2's oxygen of molecule a in place
// of its hydrogen; an attachment that names nothing leaves the molecule on
// virtual atoms of its own.
TEST_F(BuildSeqTest, BranchChainHangsFromTheNamedAtom) {
  run("build string \"ml a\\nse 1 ala ser gly\\nml b@a/2\\nse gly gly\\n\" name=\"br\"\n");
  S_OB* ob = object("br");
  ASSERT_NE(ob, nullptr) << reported;
  S_RE* ser = ob->firstMol->firstRes->next;
  S_AT* og = atomOf(ser, "og");
  ASSERT_NE(og, nullptr);
  EXPECT_EQ(atomOf(ser, "hg"), nullptr);
  S_ML* b = ob->firstMol->next;
  ASSERT_NE(b, nullptr);
  S_AT* first = residueAtoms(b->firstRes);
  ASSERT_STREQ(first->name, "n");
  EXPECT_EQ(first->vk->parent, og);
  EXPECT_NEAR(dist(first, og), first->vk->bond, 1e-4);
  EXPECT_EQ(b->atta[0], 0);
  for (const char* text : {"ml a\\nse 1 ala gly\\nml b@a/2\\nse gly\\n", "ml a\\nse 1 ala ser\\nml b@q/2\\nse gly\\n"}) {
    run(("build string \"" + std::string(text) + "\" name=\"nb\" delete\n").c_str());
    S_OB* nb = object("nb");
    ASSERT_NE(nb, nullptr) << text << reported;
    EXPECT_STREQ(residueAtoms(nb->firstMol->next->firstRes)->name, "vt1") << text;
  }
  EXPECT_NE(reported.find(" molecule q to attach to not found"), std::string::npos) << reported;
}

// Nucleotides begin with the "ho" group in place of their phosphate and end
// with "oh"; the residues own every atom they list (deleting the object
// after a chain that follows them is clean).
TEST_F(BuildSeqTest, NucleotideEnds) {
  ASSERT_EQ(rdimse("na", "ra ra,gly", true, nullptr, 1), 1);
  ASSERT_EQ(remlse(), 1) << reported;
  S_OB* ob = object("na");
  ASSERT_NE(ob, nullptr);
  S_RE* first = ob->firstMol->firstRes;
  S_RE* last = first->next;
  ASSERT_NE(last, nullptr);
  const char* const start[] = {"vt1", "vt2", "h", "o", "c5'"};
  S_AT* a = residueAtoms(first);
  for (const char* n : start) {
    ASSERT_TRUE(a && a->re == first);
    EXPECT_STREQ(a->name, n);
    a = a->next;
  }
  EXPECT_EQ(atomOf(first, "p"), nullptr);
  S_AT* end = residueAtoms(last);
  while (end->next && end->next->re == last) end = end->next;
  EXPECT_STREQ(end->name, "h");
  EXPECT_STREQ(end->vk->parent->name, "o3'");
  EXPECT_NE(atomOf(last, "p"), nullptr);
  dtObject(ob, 0);
  countObject();
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(BuildSeqTest, DisulfidesFromCcLines) {
  run("build string \"ml a\\nse 1 cys gly gly gly gly cys\\ncc 1 6\\n\" name=\"ss\"\n");
  S_OB* ob = object("ss");
  ASSERT_NE(ob, nullptr) << reported;
  std::vector<S_RE*> res = residues(ob->firstMol);
  S_AT* s1 = atomOf(res[0], "sg");
  S_AT* s6 = atomOf(res[5], "sg");
  ASSERT_TRUE(s1 && s6);
  ASSERT_NE(s1->vk->c2, nullptr);
  EXPECT_EQ(s1->vk->c2[0], s6);
  EXPECT_EQ(s1->code, &sh->atomCodes[251]);
  EXPECT_EQ(s6->code, &sh->atomCodes[251]);
  EXPECT_EQ(res[0]->ssPartner, nullptr);
  // The thiol hydrogens left the chain.
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) EXPECT_STRNE(a->name, "hg");
}

struct Failure {
  const char* command;
  const char* message;
};

// Each failure reports its reason, leaves no object and l_confirm as it was.
TEST_F(BuildSeqTest, FailuresRemoveTheObject) {
  const Failure cases[] = {
      {"build string\n", "[831] no VEK-sequence string specified"},
      {"build string \"ml a\\nse gly ala\\ncc 1 2\\n\"\n", "[830] non-cystein residue in disulfide record: 1; gly"},
      {"build string \"ml a\\nse cys cys\\ncc 1 7\\n\"\n", "[830] non-existing residue in disulfide record: 7"},
      {"build string \"ml a\\nse cys cys\\ncc 1 x\\n\"\n", "[830] incorrect disulfide record: cc 1 x"},
      {"build string \"ml a\\nse cys cys\\ncc 1\\n\"\n", "[830] incorrect disulfide record: cc 1"},
      {"build string \"cc 1 2\\nse cys cys\\n\"\n", "[830] disulfide record before any chain sequence"},
      {"build string \"ml a\\nse cys cys\\ncc 1 7\\n\"\n", "[3428] while reading sequence from file STRING"},
      {"build string \"ml a\\nml b\\nse gly\\n\"\n", "[795] Empty molecule"},
      {"build string \"ml a\\nml b\\nse gly\\n\"\n", "[3427] while building object from library file STRING"},
      {"build string \"se gly zzz gly\"\n", "[3427] while building object from library file STRING"},
      // A chain left without atoms after the one that failed.
      {"build string \"ala,zzz,gly\"\n", "[3427] while building object from library file STRING"},
      {"build \"/nonexistent/none\"\n", ""},
  };
  for (const Failure& c : cases) {
    for (int confirm = 0; confirm <= 1; confirm++) {
      setLogical("l_confirm", static_cast<unsigned char>(confirm));
      run(c.command);
      EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << " reported: " << reported;
      EXPECT_EQ(sh->firstObject, nullptr) << c.command;
      EXPECT_EQ(settingOn("l_confirm"), confirm != 0) << c.command;
    }
  }
}

TEST_F(BuildSeqTest, SequenceFileWithDisulfides) {
  enterHome();
  {
    std::ofstream f("bridge.se");
    f << "# two chains\nml h\nse 1 cys gly cys\ncc 1 3\nml l\nse 5 gly cys\n";
  }
  run("build \"bridge\" name=\"br\"\n");
  std::remove("bridge.se");
  S_OB* ob = object("br");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_EQ(layout(ob), "h: cyss1 gly2 cyss3 | l: gly5 cys6");
  S_AT* s1 = atomOf(ob->firstMol->firstRes, "sg");
  S_AT* s3 = atomOf(ob->firstMol->firstRes->next->next, "sg");
  ASSERT_TRUE(s1 && s3 && s1->vk->c2);
  EXPECT_EQ(s1->vk->c2[0], s3);
  EXPECT_EQ(atomOf(ob->firstMol->next->firstRes->next, "sg")->vk->c2, nullptr);
}

TEST_F(BuildSeqTest, OnlyAndDeleteReplaceObjects) {
  run("build string \"AG\" name=\"x\"\nbuild string \"S\" name=\"y\"\n");
  ASSERT_NE(object("x"), nullptr) << reported;
  ASSERT_NE(object("y"), nullptr);
  run("build string \"GG\" name=\"x\" delete\n");
  ASSERT_NE(object("x"), nullptr);
  EXPECT_EQ(layout(object("x")), "a: gly1 gly2");
  EXPECT_NE(object("y"), nullptr);
  run("build string \"W\" name=\"z\" only\n");
  EXPECT_EQ(object("x"), nullptr);
  EXPECT_EQ(object("y"), nullptr);
  ASSERT_NE(object("z"), nullptr);
  EXPECT_EQ(sh->firstObject->next, nullptr);
  // Without a name the object is called def, and def again is kept apart.
  run("build string \"G\"\nbuild string \"G\"\n");
  EXPECT_NE(object("def"), nullptr);
}

// After the build the library's free variables are free again, the
// backbone torsions are in variable slot 1 and the molecule's virtual
// bond fixed.
TEST_F(BuildSeqTest, VariableMasksAfterTheBuild) {
  run("build string \"AG\" name=\"v\"\n");
  S_OB* ob = object("v");
  ASSERT_NE(ob, nullptr) << reported;
  S_RE* ala = ob->firstMol->firstRes;
  S_AT* vt2 = residueAtoms(ala)->next;
  ASSERT_STREQ(vt2->name, "vt2");
  EXPECT_EQ(vt2->vk->bMask & 1u, 0u);
  S_AT* cb = atomOf(ala, "cb");
  EXPECT_EQ(cb->vk->tMask & 1u, 0u);  // a phase angle, fixed in the library
  S_AT* hb1 = atomOf(ala, "hb1");
  EXPECT_EQ(hb1->vk->tMask & 1u, 1u);  // the methyl rotor, free in the library
  S_AT* c = atomOf(ala, "c");
  EXPECT_EQ(c->vk->tMask & 1u, 1u);
  EXPECT_EQ(c->vk->bMask, 0u);
  S_RE* gly = ala->next;
  S_AT* n = atomOf(gly, "n");
  const unsigned t = n->vk->tNum;
  EXPECT_EQ(n->vk->tMask & 1u, 1u);
  EXPECT_EQ((n->vk->tMask & 2u) != 0, t == 1 || t == 2 || t == 101 || t == 102);
  // The chain ends in an oxygen of the carboxylate: its torsion is free.
  S_AT* last = residueAtoms(gly);
  while (last->next) last = last->next;
  EXPECT_STREQ(last->name, "oxt");
}

TEST_F(BuildSeqTest, UnfixAllThenRestoreGivesTheFixedStateBack) {
  run("build string \"AFG\" name=\"u\"\n");
  S_OB* ob = object("u");
  ASSERT_NE(ob, nullptr) << reported;
  sh->cuob = ob;
  std::vector<uint32_t> before;
  std::vector<double> x;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    before.push_back(a->vk->tMask | a->vk->aMask << 8 | a->vk->bMask << 16);
    x.push_back(a->x);
  }
  unfixAllVa(ob, KF_virtual);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    EXPECT_EQ(a->vk->tMask & 1u, 1u);
    EXPECT_EQ(a->vk->bMask & 1u, 1u);
  }
  restoreAllVa();
  size_t i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
    EXPECT_EQ(a->vk->tMask | a->vk->aMask << 8 | a->vk->bMask << 16, before[i]) << a->name;
    EXPECT_NEAR(a->x, x[i], 1e-4) << a->name;
  }
}

// A backbone nitrogen's torsion type moves to the next residue's nitrogen;
// the first nitrogen of a chain, three atoms from the root, gets 25; types
// from 800 on move to a following carbonyl oxygen.
TEST_F(BuildSeqTest, UnfixAllMovesBackboneTorsionTypes) {
  run("build string \"se 1 ala gly ser\" name=\"t\"\n");
  S_OB* ob = object("t");
  ASSERT_NE(ob, nullptr) << reported;
  std::vector<S_RE*> res = residues(ob->firstMol);
  S_AT* n1 = atomOf(res[0], "n");
  S_AT* n2 = atomOf(res[1], "n");
  S_AT* n3 = atomOf(res[2], "n");
  n1->vk->tNum = 7;
  n2->vk->tNum = 8;
  n3->vk->tNum = 9;
  S_AT* c2 = atomOf(res[1], "c");
  S_AT* o2 = atomOf(res[1], "o");
  ASSERT_EQ(c2->next, o2);
  c2->vk->tNum = 805;
  unfixAll(ob);
  EXPECT_EQ(n1->vk->tNum, 25);
  EXPECT_EQ(n2->vk->tNum, 7);
  EXPECT_EQ(n3->vk->tNum, 8);
  EXPECT_EQ(c2->vk->tNum, 0);
  EXPECT_EQ(o2->vk->tNum, 805);
  EXPECT_EQ(n1->vk->tMask & 1u, 1u);
}

}  // namespace buildseq_test
