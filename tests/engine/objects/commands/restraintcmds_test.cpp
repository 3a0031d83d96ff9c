// Tests of make drestraint through the command loop: the type and restraint
// files of a five-atom object against golden files computed outside the
// engine (tests/data/restraints: every pair with lo|lo| <= d^2 <= hi|hi|,
// both orders, self pairs under a negative lower bound), the files read
// back by read drestraint, objects outside one of the selections, the
// default root, the syntax message, the refusal of page input, the
// overwrite questions asked before either file is emptied, and the Ca
// pairs of 1ubi against the same pairs found by python3 in the PDB file.
#include "engine/objects/commands/restraintcmds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>  // getcwd

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/forcefield/energy/restraints.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/cmwords.h"  // gecmop
#include "engine/shell/vars/evaluate.h"  // vkpcll
#include "engine/shell/interp/lexer.h"  // azcmll
#include "engine/shell/interp/vocabulary.h"  // cm_drestraint
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"  // msncpy
#include "tests/engine/lexline.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/sourcedir.h"

namespace restraintcmds_test {

using seltree::Mol;
using seltree::Res;

const char kSyntax[] =
    "[1920] Syntax: make drestraint a_select1 a_select2 rLowerBound rUpperBound rLowerCorrection rUpperCorrection "
    "[sFileRoot]\nExample:\n make drestraint a_//ca a_//ca 4., 8., 2., 1. \"caca\"\n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}


// Object t: residue ala 1 (a0 at the origin, a1 1.5 along x, a2 2 above
// a1) and gly 2A (a3 2.5 along z, a4 at (3, 1, 1)), with internal-coordinate
// records so that the files can be read back into it.
class MakeDrestraintTest : public setscript::SetScriptTest {
protected:
  void SetUp() override {
    SetScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // The source folder may be relative to the folder the tests start in.
    goldenDir = testsource::sourceDir() + "/tests/data/restraints/";
    if (goldenDir[0] != '/') {
      char cwd[4096];
      ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
      goldenDir = std::string(cwd) + "/" + goldenDir;
    }
    enterHomeForWriting();
    setLogical("l_info", 0);
  }
  S_OB* fiveAtoms(const char* name = "t") {
    Res gly{"gly", 2, {"a3", "a4"}};
    gly.ins = 'A';
    S_OB* ob = seltree::addObject(name, 0, {Mol{"m", {Res{"ala", 1, {"a0", "a1", "a2"}}, gly}}});
    const double xyz[5][3] = {{0, 0, 0}, {1.5, 0, 0}, {1.5, 2, 0}, {0, 0, 2.5}, {3, 1, 1}};
    for (int i = 0; i < 5; i++) {
      S_AT* a = seltree::atomAt(ob, i);
      a->x = xyz[i][0], a->y = xyz[i][1], a->z = xyz[i][2];
    }
    return ob;
  }
  std::string golden(const std::string& name) {
    const std::string path = goldenDir + name;
    EXPECT_TRUE(exists(path)) << path;
    return testshell::readFile(path);
  }
  void expectFiles(const std::string& root, const std::string& goldenRoot) {
    EXPECT_EQ(testshell::readFile(home + "/" + root + ".cnt"), golden(goldenRoot + ".cnt")) << root;
    EXPECT_EQ(testshell::readFile(home + "/" + root + ".cn"), golden(goldenRoot + ".cn")) << root;
  }
  std::string goldenDir;
};

TEST_F(MakeDrestraintTest, FilesMatchTheGoldenPairs) {
  fiveAtoms();
  struct Case {
    const char* command;
    const char* root;
    long long pairs;
  } cases[] = {
      // A negative lower bound takes every pair up to 2 A: the five self
      // pairs and a0-a1 (1.5) and a1-a2 (2.0, on the bound) both ways.
      {"make drestraint a_t.//* a_t.//* -1. 2. 0.5 1. \"near\"\n", "near", 9},
      // 2.5 <= d <= 3: the pairs on the lower bound and a1-a3; the lower
      // correction larger than d gives 0.
      {"make drestraint a_t.//a0,a1 a_t.//* 2.5 3. 3. 0.25 \"ring\"\n", "ring", 3},
      // Integers count as numbers.
      {"make drestraint a_t.//* a_t.//* -1 2 0.5 1 \"nearint\"\n", "nearint", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    run(c.command);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(integer("i_out"), c.pairs);
  }
  expectFiles("near", "five_near");
  expectFiles("nearint", "five_near");
  expectFiles("ring", "five_ring");
}

// The restraint file names the atoms as the restraint reader finds them:
// read back into the object (types 1-9 are built-in types), every line
// lands on its first atom.
TEST_F(MakeDrestraintTest, RestraintFileReadsBack) {
  S_OB* ob = fiveAtoms();
  run("make drestraint a_t.//* a_t.//* -1. 2. 0.5 1. \"near\"\n");
  ASSERT_EQ(reported, "");
  setLogical("l_info", 1);
  run("read drestraint \"near\"\n");
  const std::string said = printed + reported;
  EXPECT_NE(said.find(" Info>    9 distance restraints loaded from near.cn"), std::string::npos) << said;
  EXPECT_EQ(said.find("Error"), std::string::npos) << said;
  const int expected[5] = {2, 3, 2, 1, 1};  // a0: a0, a1; a1: a0, a1, a2; ...
  for (int i = 0; i < 5; i++) {
    int n = 0;
    for (S_CNLI* c = seltree::atomAt(ob, i)->vk->cn; c && c->partner; c++) n++;
    EXPECT_EQ(n, expected[i]) << i;
  }
  EXPECT_EQ(seltree::atomAt(ob, 1)->vk->cn[2].partner, seltree::atomAt(ob, 2));
}

// Pairs are made inside an object marked in both selections only; a
// negative upper bound takes nothing. The files then hold their headers.
TEST_F(MakeDrestraintTest, NoPairsGiveHeadersOnly) {
  fiveAtoms("t");
  fiveAtoms("u");
  const std::string types = "#\n#      type    weight   lower    upper  target_dist\n#\n", list = "#\n#\n#\n";
  for (const char* command : {"make drestraint a_t.//* a_u.//* -1. 50. 0. 0. \"none\"\n",
                              "make drestraint a_t.//* a_t.//* 0., -5., 0., 0. \"none\"\n"}) {
    SCOPED_TRACE(command);
    run(command);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(integer("i_out"), 0);
    EXPECT_EQ(testshell::readFile(home + "/none.cnt"), types);
    EXPECT_EQ(testshell::readFile(home + "/none.cn"), list);
  }
  // Both objects in both selections: each gives its own pairs.
  run("make drestraint a_t,u.//a0 a_t,u.//a0,a1 0. 1.6 0. 0. \"two\"\n");
  EXPECT_EQ(integer("i_out"), 4);
  const std::string cn = testshell::readFile(home + "/two.cn");
  EXPECT_EQ(cn.find("a2"), std::string::npos) << cn;
}

TEST_F(MakeDrestraintTest, InformationAndTheDefaultRoot) {
  fiveAtoms();
  setLogical("l_info", 1);
  run("make drestraint a_t.//a0 a_t.//a1 0. 2. 0. 0.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed,
            " Info> 1 distance restraint types written to  def.cnt\n"
            " Info> 1 distance restraints written to  def.cn\n");
  EXPECT_TRUE(exists(home + "/def.cnt"));
  EXPECT_TRUE(exists(home + "/def.cn"));
  setLogical("l_info", 0);
  run("make drestraint a_t.//a0 a_t.//a1 0. 2. 0. 0. \"quiet\"\n");
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(exists(home + "/quiet.cn"));
}

TEST_F(MakeDrestraintTest, MissingArgumentsPrintTheSyntax) {
  fiveAtoms();
  for (const char* command :
       {"make drestraint\n", "make drestraint a_t.//* a_t.//*\n", "make drestraint a_t.//* 1. 2. 3. 4.\n",
        "make drestraint a_t.//* a_t.//* 1. 2. 3. \"x\"\n"}) {
    SCOPED_TRACE(command);
    run(command);
    EXPECT_NE(reported.find(kSyntax), std::string::npos) << reported;
    EXPECT_FALSE(exists(home + "/x.cnt"));
    EXPECT_FALSE(exists(home + "/def.cnt"));
  }
}

// A page's script chooses the root, so it writes neither file; the
// console's script with the same words writes both.
TEST_F(MakeDrestraintTest, PageInputWritesNoFile) {
  fiveAtoms();
  run("make drestraint a_t.//* a_t.//* -1. 2. 0.5 1. \"page\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3252] page: a script from a web page cannot write this file"), std::string::npos)
      << reported;
  EXPECT_FALSE(exists(home + "/page.cnt"));
  EXPECT_FALSE(exists(home + "/page.cn"));
  run("make drestraint a_t.//* a_t.//* -1. 2. 0.5 1. \"page\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(exists(home + "/page.cnt"));
  EXPECT_TRUE(exists(home + "/page.cn"));
}

TEST_F(MakeDrestraintTest, UnopenableRootFails) {
  fiveAtoms();
  run("make drestraint a_t.//* a_t.//* -1. 2. 0.5 1. \"nodir/x\"\n");
  EXPECT_NE(reported.find("[3180] could not open file  nodir/x.cnt"), std::string::npos) << reported;
}

// ---- overwriting

// make drestraint lexed and evaluated as the make verb would see it, then
// run with keys typed at the overwrite questions (the command loop would
// take the test's input for a script and ask nothing).
class MakeDrestraintAskTest : public MakeDrestraintTest {
protected:
  void TearDown() override {
    closeKeys();
    if (sh) sh->keyboardInput = sh->interactiveInput = 0;
    MakeDrestraintTest::TearDown();
  }
  int makeWithKeys(const std::string& words, const std::string& keys) {
    closeKeys();
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    close(fds[1]);
    keyFd = fds[0];
    int r = -1;
    testing::internal::CaptureStderr();
    if (lexline::lexLine("make " + words) && gecmop(cm_drestraint)) {
      sh->keyboardInput = sh->interactiveInput = 1;
      sh->ttyInput = keyFd;
      r = vkMkDrestraint();
      sh->keyboardInput = sh->interactiveInput = 0;
      sh->ttyInput = 0;
    }
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  void closeKeys() {
    if (keyFd >= 0) close(keyFd);
    keyFd = -1;
  }
  int keyFd = -1;
};

// Both questions are asked before either file is emptied: declining the
// second (or the first) leaves both as they were; agreeing to both
// replaces the longer old texts whole.
TEST_F(MakeDrestraintAskTest, DecliningEitherFileLeavesBoth) {
  fiveAtoms();
  setLogical("l_confirm", 1);
  const std::string oldTypes = "old types that are longer than what the command writes\n" + std::string(400, 't');
  const std::string oldList = "old restraints\n" + std::string(400, 'c');
  struct Case {
    const char* keys;
    int result;
  } cases[] = {{"yn", 0}, {"n", 0}, {"yy", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testshell::writeFile(home + "/keep.cnt", oldTypes);
    testshell::writeFile(home + "/keep.cn", oldList);
    EXPECT_EQ(makeWithKeys("drestraint a_t.//a0 a_t.//a1 0. 2. 0. 0. \"keep\"", c.keys), c.result) << reported;
    const std::string types = testshell::readFile(home + "/keep.cnt"), list = testshell::readFile(home + "/keep.cn");
    if (c.result) {
      EXPECT_EQ(types,
                "#\n#      type    weight   lower    upper  target_dist\n#\n"
                "global     1    1.000    1.500    1.500    1.500\n");
      EXPECT_EQ(list.find("old"), std::string::npos) << list;
      EXPECT_EQ(list.rfind("#\n#\n#\ncn m", 0), 0u) << list;
    } else {
      EXPECT_EQ(types, oldTypes);
      EXPECT_EQ(list, oldList);
    }
  }
}

// A restraint file that cannot be opened (a folder of that name) leaves
// the type file as it was, and makes none where there was none.
TEST_F(MakeDrestraintTest, UnopenableSecondFileLeavesTheFirst) {
  fiveAtoms();
  ASSERT_EQ(mkdir((home + "/dir.cn").c_str(), 0700), 0);
  run("make drestraint a_t.//* a_t.//* -1. 2. 0.5 1. \"dir\"\n");
  EXPECT_NE(reported.find("[3180] could not open file  dir.cn"), std::string::npos) << reported;
  EXPECT_FALSE(exists(home + "/dir.cnt"));
  testshell::writeFile(home + "/dir.cnt", "kept\n");
  run("make drestraint a_t.//* a_t.//* -1. 2. 0.5 1. \"dir\"\n");
  EXPECT_NE(reported.find("[3180]"), std::string::npos) << reported;
  EXPECT_EQ(testshell::readFile(home + "/dir.cnt"), "kept\n");
}

// ---- ubiquitin against a peer

// The Ca pairs of residues 1-10 of 1ubi between 4 and 8 A as python3
// finds them in the PDB file: "residue residue distance" lines in the
// order of the pairs.
const char kPeer[] =
    "import math, sys\n"
    "ca = []\n"
    "for l in open(sys.argv[1]):\n"
    "    if l.startswith('ENDMDL'): break\n"
    "    if l.startswith('ATOM') and l[12:16].strip() == 'CA' and l[21] == 'A' and 1 <= int(l[22:26]) <= 10:\n"
    "        ca.append((int(l[22:26]), float(l[30:38]), float(l[38:46]), float(l[46:54])))\n"
    "for a in ca:\n"
    "    for b in ca:\n"
    "        d2 = sum((a[k] - b[k]) ** 2 for k in (1, 2, 3))\n"
    "        if 16 <= d2 <= 64: print('%d %d %.2f' % (a[0], b[0], math.sqrt(d2)))\n";

class MakeDrestraintUbiquitinTest : public buildfixture::BuildScriptTest {};

TEST_F(MakeDrestraintUbiquitinTest, CaPairsMatchThePeer) {
  readUbiquitin();
  enterHomeForWriting();
  run("make drestraint a_/1:10/ca a_/1:10/ca 4. 8. 2. 1. \"caca\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed,
            " Info> 20 distance restraint types written to  caca.cnt\n"
            " Info> 20 distance restraints written to  caca.cn\n");
  EXPECT_EQ(integer("i_out"), 20);
  // What the file says, in the peer's form.
  std::string ours;
  for (const std::string& line : lines(testshell::readFile(home + "/caca.cn"))) {
    if (line.compare(0, 3, "cn ")) continue;
    char m1[8], r1[8], a1[8], m2[8], r2[8], a2[8];
    int n1 = 0, n2 = 0, type = 0;
    double d = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "cn %7s %d %7s %7s %7s %d %7s %7s %d %lf", m1, &n1, r1, a1, m2, &n2, r2, a2,
                          &type, &d),
              10)
        << line;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %.2f\n", n1, n2, d);
    ours += text;
  }
  testshell::writeFile(home + "/peer.py", kPeer);
  std::string errors;
  const std::string peer = testshell::runIn(
      home, "/usr/bin/python3 peer.py '" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb'", &errors);
  EXPECT_EQ(errors, "") << "python3 is needed: install python3";
  EXPECT_EQ(ours, peer);
}

}  // namespace restraintcmds_test
