// Tests of the compare command (the method chosen, the slot marked, its
// messages) and of vkdicf by variables, static atoms, superimposed atoms
// and matched waters on a three-conformation stack of converted ubiquitin,
// the superimposed distances checked against a numpy fit.
#include "engine/objects/model/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/build/ictree.h"  // vkcoat
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // S_RETY
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/superpose_services.h"  // self_super
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/delparts.h"  // dtStack
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace compare_test {

const double kRad = 3.141592653589793 / 180;

class CompareTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_confirm", 0);
    setLogical("l_warn", 1);
    setLogical("l_info", 1);
    readUbiquitin();
    ASSERT_NE(sh->lastObject, nullptr) << reported;
    run("convert a_1ubi. \"u1\"\n");
    u1 = object("u1");
    ASSERT_NE(u1, nullptr) << reported;
    ASSERT_EQ(u1->type, 0);
    sh->cuob = u1;
  }
  void TearDown() override {
    if (sh) dtStack(sh->ak);
    BuildScriptTest::TearDown();
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  static S_AT* atom(const S_OB* ob, int residue, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number == residue && !std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  static std::string method() { return settingWord("compareMethod", "?"); }
  static S_CF* cf(int k) {
    unsigned char* data = static_cast<unsigned char*>(sh->ak->data);
    return reinterpret_cast<S_CF*>(data + static_cast<size_t>(k) * sh->ak->blocks * CF_BLOCK);
  }
  // Coordinates of the atoms of slot 1 of ob, in chain order.
  static std::vector<double> marked(const S_OB* ob) {
    std::vector<double> p;
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & 2u) p.insert(p.end(), {a->x, a->y, a->z});
    return p;
  }
  static double rms(const std::vector<double>& p, const std::vector<double>& q) {
    double s = 0;
    for (size_t i = 0; i < p.size(); i++) s += (p[i] - q[i]) * (p[i] - q[i]);
    return std::sqrt(s / static_cast<double>(p.size() / 3));
  }
  // The RMS deviation after the optimal rigid fit, by numpy's singular
  // value decomposition.
  std::string peerFit(const std::vector<double>& p, const std::vector<double>& q) {
    std::string file = home + "/fit.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    for (size_t i = 0; i < p.size(); i += 3)
      std::fprintf(f, "%.9f %.9f %.9f %.9f %.9f %.9f\n", p[i], p[i + 1], p[i + 2], q[i], q[i + 1], q[i + 2]);
    std::fclose(f);
    std::string command =
        "/usr/bin/python3 -c \"import numpy as n;d=n.loadtxt('" + file +
        "');a=d[:,:3]-d[:,:3].mean(0);b=d[:,3:]-d[:,3:].mean(0);u,s,v=n.linalg.svd(b.T@a);"
        "e=n.sign(n.linalg.det(u@v));s[-1]*=e;"
        "print('%.6f'%n.sqrt(max(0,((a*a).sum()+(b*b).sum()-2*s.sum())/len(a))))\"";
    FILE* pipe = popen(command.c_str(), "r");
    char line[64] = {0};
    if (!pipe || !std::fgets(line, sizeof line, pipe)) line[0] = 0;
    if (pipe) pclose(pipe);
    return line;
  }
  std::string messages() { return testshell::drain(out) + testshell::drain(err); }
  // Marks the alpha carbons and the first n waters (all: n < 0) of ob in
  // atom slot 1, and nothing else.
  static int markWaters(S_OB* ob, int n) {
    int marked = 0, seen = 0;
    ob->selMask |= 2u;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask |= 2u;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      bool water = !std::strcmp(a->re->name, "hoh");
      bool take = !std::strcmp(a->name, "ca") || (water && (n < 0 || seen < n));
      if (water) seen++;
      a->selMask = take ? a->selMask | 2u : a->selMask & ~2u;
      a->re->selMask |= take ? 2u : 0u;
      marked += take;
    }
    return marked;
  }
  S_OB* u1 = nullptr;
};

// ---- the compare command

TEST_F(CompareTest, CommandChoosesTheMethodAndMarksTheSlot) {
  struct Case {
    const char* script;
    const char* reported;  // null: nothing
    const char* printed;   // a part of what is printed, or null
    const char* after;     // compareMethod afterwards
    long long out;         // i_out afterwards
  } cases[] = {
      {"compare a_u1.//ca static", " Warning> compareMethod reset from \"variables\" to \"atoms static\"",
       " Info> 76 atoms marked for comparison", "atoms static", 76},
      {"compare a_u1./1:3/n,ca,c", " Warning> compareMethod reset from \"variables\" to \"atoms superimposed\"",
       " Info> 9 atoms marked for comparison", "atoms superimposed", 9},
      {"compare v_u1./2:5/phi", nullptr, " Info> 4 variables marked for comparison", "variables", 0},
      {"compare", nullptr, " variables marked for comparison", "variables", 0},
      {"compare a_u1.//ca surface",
       "[2003]  specify a subset of the current object atoms and a pdb reference in one selection, e.g. "
       "compare a_//c* | a_pdb. surface ",
       nullptr, "variables", -7},
      {"compare a_u1.//ca | a_1ubi.//ca surface",
       " Warning> compareMethod reset from \"variables\" to \"atoms interface\"",
       " Info> SRMSD only for atoms in the vicinity of 76 reference atoms of object 1ubi will be calculated\n"
       " Info> 76 atoms marked for comparison",
       "atoms interface", 76},
      {"compare help", nullptr, " Defines distance for storing and compressing conf in stacks.\n  compare <as> "
       "[static|surface] \n  compare <vs>     # internal var rmsd \n    See also: vicinity, compareMethod,compress,"
       "montecarlo\n", "variables", -7},
  };
  for (const Case& c : cases) {
    run("compareMethod = \"variables\"\ni_out = -7\n");
    sh->cuob = u1;
    run((std::string(c.script) + "\n").c_str());
    if (c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << ": " << reported;
    else
      EXPECT_EQ(reported.find("Error"), std::string::npos) << c.script << ": " << reported;
    if (c.printed) {
      EXPECT_NE(printed.find(c.printed), std::string::npos) << c.script << ": " << printed;
    }
    EXPECT_EQ(method(), c.after) << c.script;
    EXPECT_EQ(integer("i_out"), c.out) << c.script;
  }
}

// The variables of slot 1 are those given; the atoms of slot 1 of the
// current object those of the selection, other objects' untouched.
TEST_F(CompareTest, SlotOneHoldsWhatIsCompared) {
  run("compare v_u1./2:5/phi,psi\n");
  EXPECT_EQ(n_slva(1), 8) << reported;
  run("compare\n");  // the free variables
  EXPECT_EQ(n_slva(1), n_slva(0));
  EXPECT_GT(n_slva(1), 8);
  S_OB* ubi = object("1ubi");
  ASSERT_NE(ubi, nullptr);
  run("compare a_1ubi.//ca | a_u1.//n static\n");
  EXPECT_EQ(integer("i_out"), 76) << reported;
  for (const S_AT* a = obFirstAtom(u1); a; a = a->next)
    EXPECT_EQ((a->selMask & 2u) != 0, !std::strcmp(a->name, "n")) << a->name;
}

// self_super fits the saved positions of the slot-1 atoms onto their
// coordinates: saved positions turned and shifted rigidly fit back to
// nothing, and the motion carries them onto the atoms.
TEST_F(CompareTest, SelfSuperFitsTheSavedPositions) {
  run("compare a_u1.//ca static\n");
  std::vector<S_AT*> ca;
  for (S_AT* a = obFirstAtom(u1); a; a = a->next)
    if (a->selMask & 2u) ca.push_back(a);
  ASSERT_EQ(ca.size(), 76u);
  const double c = std::cos(0.7), s = std::sin(0.7);
  for (S_AT* a : ca) {
    a->vk->savedPos[0] = static_cast<float>(c * a->x - s * a->y + 3);
    a->vk->savedPos[1] = static_cast<float>(s * a->x + c * a->y - 2);
    a->vk->savedPos[2] = static_cast<float>(a->z + 5);
  }
  double rm[16] = {0}, dev = -1;
  self_super(rm, &dev);
  EXPECT_NEAR(dev, 0, 1e-8);
  for (const S_AT* a : {ca[0], ca[40], ca[75]}) {
    const float* q = a->vk->savedPos;
    EXPECT_NEAR(rm[0] * q[0] + rm[1] * q[1] + rm[2] * q[2] + rm[3], a->x, 1e-3);
    EXPECT_NEAR(rm[4] * q[0] + rm[5] * q[1] + rm[6] * q[2] + rm[7], a->y, 1e-3);
    EXPECT_NEAR(rm[8] * q[0] + rm[9] * q[1] + rm[10] * q[2] + rm[11], a->z, 1e-3);
  }
  // Nothing marked: the deviation stays as it was.
  for (S_AT* a = obFirstAtom(u1); a; a = a->next) a->selMask &= ~2u;
  dev = -1;
  self_super(nullptr, &dev);
  EXPECT_EQ(dev, -1);
}

// ---- distances of stacked conformations

// Three conformations: the object itself, phi of residue 30 turned by 40
// degrees, and that with psi of residue 50 turned back by 30 degrees.
class StackDistanceTest : public CompareTest {
protected:
  void SetUp() override {
    CompareTest::SetUp();
    if (HasFatalFailure()) return;
    phi = atom(u1, 30, "c");
    psi = atom(u1, 50, "n");
    ASSERT_TRUE(phi && psi);
    ASSERT_STREQ(phi->vk->tName, "phi");
    ASSERT_STREQ(psi->vk->tName, "psi");
    dtStack(sh->ak);
    base = {phi->vk->torsion, psi->vk->torsion};
    store(0, 0);
    store(40, 0);
    store(40, -30);
    place(0, 0);
  }
  void place(double dphi, double dpsi) {
    phi->vk->torsion = base.first + dphi * kRad;
    psi->vk->torsion = base.second + dpsi * kRad;
    vkcoat();
  }
  void store(double dphi, double dpsi) {
    place(dphi, dpsi);
    ASSERT_EQ(storeConf(sh->ak, -1, 0), 1) << reported;
  }
  S_AT* phi = nullptr;
  S_AT* psi = nullptr;
  std::pair<double, double> base;
};

TEST_F(StackDistanceTest, VariablesByPeriodAndNothingCompared) {
  run("compare v_u1.//phi\n");
  int n = n_slva(1);
  ASSERT_GT(n, 70);
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  EXPECT_NEAR(cf(0)->further, 0, 1e-9);
  EXPECT_NEAR(cf(1)->further, 40 / std::sqrt(n), 1e-9);
  EXPECT_NEAR(cf(2)->further, 40 / std::sqrt(n), 1e-9);
  // 350 degrees away with periodicity 0 counts as 10.
  phi->vk->torsion = base.first + 390 * kRad;
  ASSERT_EQ(vkdicf(1, 2, DICF_CURRENT), 1);
  EXPECT_NEAR(cf(1)->further, 10 / std::sqrt(n), 1e-9);
  place(0, 0);
  // Nothing compared: every conformation of the range gets 9.99.
  run("compare v_u1./999/phi\n");
  ASSERT_EQ(n_slva(1), 0);
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1);
  for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(cf(k)->further, 9.99) << k;
}

// Static and superimposed distances over the alpha carbons, against the
// positions of each conformation read from the object and, for the fit,
// against numpy; the layer penalty adds to both.
TEST_F(StackDistanceTest, AtomsStaticAndSuperimposed) {
  run("compare a_u1.//ca static\n");
  std::vector<std::vector<double>> at;
  for (auto d : {std::make_pair(0.0, 0.0), std::make_pair(40.0, 0.0), std::make_pair(40.0, -30.0)}) {
    place(d.first, d.second);
    at.push_back(marked(u1));
  }
  place(0, 0);
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  for (int k = 0; k < 3; k++) EXPECT_NEAR(cf(k)->further, rms(at[0], at[k]), 1e-6) << k;
  EXPECT_GT(cf(2)->further, 1.0);
  run("compareMethod = \"atoms superimposed\"\n");
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  EXPECT_NEAR(cf(0)->further, 0, 1e-3);
  for (int k = 1; k < 3; k++) {
    std::string peer = peerFit(at[0], at[k]);
    ASSERT_FALSE(peer.empty()) << "python3-numpy is needed for the peer fit";
    EXPECT_NEAR(cf(k)->further, std::atof(peer.c_str()), 2e-3) << k;
    EXPECT_LT(cf(k)->further, rms(at[0], at[k])) << k;
  }
  // The object is back in its own conformation.
  EXPECT_NEAR(rms(marked(u1), at[0]), 0, 1e-9);
  cf(2)->integer = 3;
  run("GRID.rmsd4Dweight = 1.5\n");
  double before = cf(1)->further;
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1);
  EXPECT_NEAR(cf(0)->further, 0, 1e-3);
  EXPECT_NEAR(cf(1)->further, before, 1e-9);
  EXPECT_GT(cf(2)->further, 1.5);
}

// The chemical methods over residues 29 to 31: the minimum over the
// equivalent mappings includes the identity, so it never exceeds the plain
// distance of the same atoms; the unchanged conformation is at 0.
TEST_F(StackDistanceTest, ChemicalStaticAndSuperimposed) {
  run("compare a_u1./29:31/ static\n");
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  double plain[3];
  for (int k = 0; k < 3; k++) plain[k] = cf(k)->further;
  ASSERT_GT(plain[1], 0.1);
  for (const char* m : {"chemical static", "chemical superimposed"}) {
    run((std::string("compareMethod = \"") + m + "\"\n").c_str());
    ASSERT_EQ(method(), m);
    ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << m << ": " << reported;
    EXPECT_NEAR(cf(0)->further, 0, 1e-3) << m;
    for (int k = 1; k < 3; k++) {
      EXPECT_LE(cf(k)->further, plain[k] + 1e-4) << m << " " << k;
      EXPECT_GT(cf(k)->further, 0.0) << m << " " << k;
    }
  }
  // Prepared once, used for a range, then released.
  ASSERT_EQ(vkdicf(0, 3, DICF_PREPARE), 1);
  ASSERT_EQ(vkdicf(1, 2, DICF_LOADED), 1);
  EXPECT_GT(cf(1)->further, 0.0);
  ASSERT_EQ(vkdicf(0, 0, DICF_END), 1);
}

// The interface method over the alpha carbons near those of the Cartesian
// original: with a radius that takes every one it measures what the static
// method does (in single precision); the partners' own object is not
// measured.
TEST_F(StackDistanceTest, InterfaceAtomsNearThePartners) {
  run("compare a_u1.//ca static\n");
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  double plain[3];
  for (int k = 0; k < 3; k++) plain[k] = cf(k)->further;
  struct Case {
    double radius;
    bool all;  // every alpha carbon near a partner
  } cases[] = {{8.0, true}, {0.0, false}};
  for (const Case& c : cases) {
    run(("selectSphereRadius = " + std::to_string(c.radius) + "\n").c_str());
    run("compare a_u1.//ca | a_1ubi.//ca surface\n");
    ASSERT_EQ(method(), "atoms interface") << reported;
    sh->cuob = u1;
    ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
    for (int k = 0; k < 3; k++) {
      if (c.all) {
        EXPECT_NEAR(cf(k)->further, plain[k], 1e-4) << k;
      } else {
        EXPECT_LE(cf(k)->further, plain[k] + 1e-4) << k;
      }
    }
  }
}

// In the internal-coordinate object the waters are molecules of their own
// that the turned torsions leave in place: each is matched to itself and
// the water method measures what the static one does.
TEST_F(StackDistanceTest, WatersOfATreeObjectThatStayMatchThemselves) {
  ASSERT_EQ(markWaters(u1, 10), 86);
  int waters = 0;
  for (const S_AT* a = obFirstAtom(u1); a; a = a->next)
    if ((a->selMask & 2u) && a->re->rety && !std::strcmp(reso_[a->re->rety->classIndex], "Water")) waters++;
  ASSERT_EQ(waters, 10);
  run("compareMethod = \"atoms static\"\n");
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  double plain[3];
  for (int k = 0; k < 3; k++) plain[k] = cf(k)->further;
  EXPECT_GT(plain[2], 1.0);
  run("compareMethod = \"atoms static water\"\n");
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  for (int k = 0; k < 3; k++) EXPECT_NEAR(cf(k)->further, plain[k], 1e-5) << k;
}

// Matched waters: in a Cartesian stack of ubiquitin, a conformation with
// two waters exchanged is at distance 0 by the water method and not by the
// static one; more than 32 waters are refused before any conformation
// enters the object.
TEST_F(StackDistanceTest, WatersMatchedAndTooManyRefused) {
  dtStack(sh->ak);
  S_OB* ubi = object("1ubi");
  ASSERT_NE(ubi, nullptr);
  sh->cuob = ubi;
  std::vector<S_AT*> waters;
  for (S_AT* a = obFirstAtom(ubi); a; a = a->next)
    if (!std::strcmp(a->re->name, "hoh")) waters.push_back(a);
  ASSERT_GT(waters.size(), 33u);
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1) << reported;
  std::swap(waters[0]->x, waters[1]->x), std::swap(waters[0]->y, waters[1]->y),
      std::swap(waters[0]->z, waters[1]->z);
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1) << reported;
  waters[5]->x += 2;
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1) << reported;
  waters[5]->x -= 2;
  std::swap(waters[0]->x, waters[1]->x), std::swap(waters[0]->y, waters[1]->y),
      std::swap(waters[0]->z, waters[1]->z);
  ASSERT_TRUE(sh->ak->flags & (1LL << 30));
  ASSERT_EQ(markWaters(ubi, 10), 86);
  run("compareMethod = \"atoms static\"\n");
  double dx = waters[0]->x - waters[1]->x, dy = waters[0]->y - waters[1]->y, dz = waters[0]->z - waters[1]->z;
  double swapped = std::sqrt(2 * (dx * dx + dy * dy + dz * dz) / 86);
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  EXPECT_NEAR(cf(1)->further, swapped, 1e-9);
  EXPECT_NEAR(cf(2)->further, std::sqrt(swapped * swapped + 4.0 / 86), 1e-9);
  run("compareMethod = \"atoms static water\"\n");
  ASSERT_EQ(vkdicf(0, 3, DICF_CURRENT), 1) << reported;
  EXPECT_NEAR(cf(0)->further, 0, 1e-5);
  EXPECT_NEAR(cf(1)->further, 0, 1e-5);
  EXPECT_NEAR(cf(2)->further, std::sqrt(4.0 / 86), 1e-5);
  // The Cartesian fit of the swapped waters against numpy.
  run("compareMethod = \"atoms superimposed\"\n");
  ASSERT_EQ(vkdicf(1, 2, DICF_CURRENT), 1) << reported;
  std::vector<double> p = marked(ubi), q = p;
  size_t w0 = 0, w1 = 0, i = 0;
  for (const S_AT* a = obFirstAtom(ubi); a; a = a->next)
    if (a->selMask & 2u) {
      if (a == waters[0]) w0 = i;
      if (a == waters[1]) w1 = i;
      i += 3;
    }
  for (int c = 0; c < 3; c++) std::swap(q[w0 + c], q[w1 + c]);
  std::string peer = peerFit(p, q);
  ASSERT_FALSE(peer.empty()) << "python3-numpy is needed for the peer fit";
  EXPECT_NEAR(cf(1)->further, std::atof(peer.c_str()), 2e-3);
  EXPECT_GT(cf(1)->further, 0.1);
  // All waters: too many, and the object, which no conformation matches,
  // keeps its own coordinates.
  waters[7]->x += 1;
  std::vector<double> own;
  for (const S_AT* a = obFirstAtom(ubi); a; a = a->next) own.insert(own.end(), {a->x, a->y, a->z});
  markWaters(ubi, -1);
  run("compareMethod = \"atoms static water\"\n");
  cf(1)->further = -1;
  messages();
  testing::internal::CaptureStderr();
  int r = vkdicf(0, 3, DICF_CURRENT);
  std::string said = testing::internal::GetCapturedStderr() + messages();
  EXPECT_EQ(r, 0);
  EXPECT_NE(said.find("too many waters to compare"), std::string::npos) << said;
  EXPECT_EQ(cf(1)->further, -1);
  std::vector<double> now;
  for (const S_AT* a = obFirstAtom(ubi); a; a = a->next) now.insert(now.end(), {a->x, a->y, a->z});
  EXPECT_EQ(now, own);
}

}  // namespace compare_test
