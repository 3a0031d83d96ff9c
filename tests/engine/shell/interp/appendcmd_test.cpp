// Tests of the append command: sequences added to a group (duplicates,
// alignments refused, wrong words), the stack combination with its counts,
// its map form and limits, and the stack form from an object selection
// through the command loop.
#include "engine/shell/interp/appendcmd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/recstack.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/engine/wordline.h"
#include "tests/sourcedir.h"

namespace appendcmd_test {

using testscript::Script;

// Conformation k of a stack: atom i has the values 1000 k + 10 i + 1..3;
// the header's number at byte 232 is layers[k] when given.
void fill(S_AK* s, int count, int atoms, const std::vector<int>& layers = {}) {
  std::free(s->data);
  *s = S_AK{};
  s->count = count;
  s->nAtoms = atoms;
  s->blocks = (3 * atoms - 1) / 31 + 2;
  size_t stride = static_cast<size_t>(s->blocks) * CF_BLOCK;
  s->data = std::calloc(static_cast<size_t>(count), stride);
  for (int k = 0; k < count; k++) {
    char* c = static_cast<char*>(s->data) + stride * static_cast<size_t>(k);
    double* v = reinterpret_cast<double*>(c) + 30;
    for (int i = 0; i < atoms; i++)
      for (int j = 0; j < 3; j++) v[3 * i + j] = 1000 * k + 10 * i + j + 1;
    int32_t layer = k < static_cast<int>(layers.size()) ? layers[static_cast<size_t>(k)] : 0;
    std::memcpy(c + 232, &layer, 4);
  }
}

double value(const S_AK* s, int k, int real) {
  const char* c = static_cast<const char*>(s->data) + static_cast<size_t>(k) * s->blocks * CF_BLOCK;
  return reinterpret_cast<const double*>(c)[real];
}

int32_t layer(const S_AK* s, int k) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(s->data) + static_cast<size_t>(k) * s->blocks * CF_BLOCK + 232, 4);
  return v;
}

class AppendTest : public testscript::ScriptTest, protected wordline::WordLine {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    std::free(other.data);
    if (sh) sh->command = nullptr;
    ScriptTest::TearDown();
  }
  S_VASE* sequence(const char* name, const char* letters) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    s->se = msncpy(letters, -1);
    s->length = static_cast<int>(std::strlen(letters));
    return s;
  }
  S_VAAL* group(const char* name, std::vector<S_VASE*> members, int length = 1) {
    S_VAAL* g = &sh->vaal[variable(name, WD_ALIGNMENT)];
    g->se = static_cast<S_VASE**>(std::calloc(members.size() + 1, sizeof(S_VASE*)));
    for (size_t i = 0; i < members.size(); i++) g->se[i] = members[i];
    g->nseq = static_cast<int>(members.size());
    g->length = length;
    return g;
  }
  // appendStack under a command line holding the given keywords.
  int combine(int n, std::vector<int> keywords = {}, unsigned long long flags = 0) {
    std::vector<wordline::Tok> words;
    for (int k : keywords) words.push_back(wordline::kw(k));
    build(cm_append, words);
    testing::internal::CaptureStderr();
    int r = appendStack(&other, n, flags);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    sh->command = nullptr;
    return r;
  }
  S_AK other{};
};

TEST_F(AppendTest, GroupForm) {
  S_VASE* a = sequence("sa", "ACDE");
  S_VASE* b = sequence("sb", "GHIK");
  S_VASE* c = sequence("sc", "LMNP");
  S_VAAL* g = group("g", {a});
  S_VAAL* ali = group("ali", {a, b}, 4);
  const Script scripts[] = {
      {"append g sb sc\n", " Info> group extended from 1 to 3\n", nullptr},
      // Already a member: warned and skipped, the counts stay equal.
      {"append g sa\n", " Info> group extended from 3 to 3\n", " Warning> sequence 'sa' is already in group 'g'\n"},
      {"append ali sc\n", "", " cannot append to an alignment, only to a group. Syntax:\n append <seq_group>"},
      {"append g 5\n", "", " wrong argument. Syntax:\n append <seq_group>"},
  };
  CHECK_SCRIPTS(scripts);
  ASSERT_EQ(g->nseq, 3);
  EXPECT_EQ(g->se[0], a);
  EXPECT_EQ(g->se[1], b);
  EXPECT_EQ(g->se[2], c);
  EXPECT_EQ(g->se[3], nullptr);
  EXPECT_EQ(ali->nseq, 2);
}

// A group whose member array cannot grow fails and stores nothing.
TEST_F(AppendTest, GroupThatCannotGrow) {
  S_VASE* a = sequence("sa", "ACDE");
  sequence("sb", "GHIK");
  S_VAAL* g = group("g", {a});
  g->nseq = 0x7fffffff - 1;  // one more member and the end mark do not fit
  S_VASE** before = g->se;
  run("append g sb\n");
  EXPECT_NE(reported.find("NO MORE MEMORY"), std::string::npos) << reported;
  EXPECT_EQ(g->se, before);
  EXPECT_EQ(g->nseq, 0x7fffffff - 1);
  EXPECT_EQ(g->se[1], nullptr);
  g->nseq = 1;
}

TEST_F(AppendTest, CombinationCounts) {
  struct Case {
    int n;
    int count;  // result conformations
    int used;   // of the appended stack
  } cases[] = {{0, 12, 4}, {2, 6, 2}, {-5, 3, 1}, {9, 12, 4}, {4, 12, 4}};
  for (const Case& c : cases) {
    fill(sh->ak, 3, 10);
    fill(&other, 4, 5);
    ASSERT_EQ(combine(c.n), 1) << reported;
    EXPECT_EQ(sh->ak->count, c.count) << c.n;
    EXPECT_EQ(sh->ak->nAtoms, 15);
    EXPECT_EQ(sh->ak->blocks, 3);
    EXPECT_EQ(sh->ak->current, 0);
    EXPECT_EQ(printed, " Info> 3 stack conf(s) [nat=10] and " + std::to_string(c.used) +
                           " conf(s)  [nat=5] combined into " + std::to_string(c.count) + " stack conf(s)\n");
  }
  // Conformation i * c + k: current conformation i, then other's k; the
  // first appended value less the first current one.
  fill(sh->ak, 3, 10);
  fill(&other, 4, 5);
  ASSERT_EQ(combine(0, {}, KF_mute), 1);
  EXPECT_EQ(printed, "");
  int r = 2 * 4 + 3;
  EXPECT_EQ(value(sh->ak, r, 30), 2001);
  EXPECT_EQ(value(sh->ak, r, 30 + 29), 2000 + 90 + 3);
  EXPECT_EQ(value(sh->ak, r, 30 + 30), 3001 - 2001);
  EXPECT_EQ(value(sh->ak, r, 30 + 31), 3002);
  EXPECT_EQ(value(sh->ak, r, 30 + 44), 3000 + 40 + 3);
}

TEST_F(AppendTest, MapForm) {
  fill(sh->ak, 3, 2);
  fill(&other, 4, 1, {1, 1, 2, 3});
  ASSERT_EQ(combine(0, {cm_map}), 1) << reported;
  ASSERT_EQ(sh->ak->count, 4);
  const int from[4] = {0, 0, 1, 2};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(value(sh->ak, k, 30), 1000 * from[k] + 1) << k;
    EXPECT_EQ(layer(sh->ak, k), from[k] + 1) << k;
    EXPECT_EQ(value(sh->ak, k, 37), 1000 * k + 2) << k;
  }
  // Numbers outside 1..count, below as above, leave the stack as it was.
  for (int bad : {4, 0, -1}) {
    fill(sh->ak, 3, 2);
    fill(&other, 4, 1, {1, bad, 2, 3});
    void* before = sh->ak->data;
    EXPECT_EQ(combine(0, {cm_map}), 0);
    EXPECT_NE(reported.find(" conformation of grid object (" + std::to_string(bad) + ") out of range 1:3"),
              std::string::npos)
        << reported;
    EXPECT_EQ(sh->ak->data, before);
    EXPECT_EQ(sh->ak->count, 3);
  }
}

TEST_F(AppendTest, Limits) {
  fill(sh->ak, 101, 1);
  fill(&other, 100, 1);
  EXPECT_EQ(combine(0), 0);
  EXPECT_NE(reported.find(" kind of silly to generate 10100 combinations. Compress?"), std::string::npos);
  EXPECT_EQ(sh->ak->count, 101);
  fill(sh->ak, 100, 1);
  EXPECT_EQ(combine(0), 1) << reported;
  EXPECT_EQ(sh->ak->count, 10000);
  // A header claiming more atoms than its blocks hold is refused before
  // anything is read past them.
  fill(sh->ak, 2, 1);
  fill(&other, 1, 5);
  other.nAtoms = 100;
  EXPECT_EQ(combine(0), 0);
  EXPECT_NE(reported.find(" wrong argument."), std::string::npos) << reported;
  EXPECT_EQ(sh->ak->count, 2);
}

// The size of the combination is count x blocks x 248 bytes, worked out in
// 64 bits: 10000 conformations of 1743 blocks are 4 322 640 000 bytes,
// which in 32 bits wraps to 27 672 704. The allocation is made to fail (no
// test may touch 4 GB), so the request it reports shows the full count of
// records, and nothing of the stack changes.
TEST_F(AppendTest, SizeOfTheCombinationIsReckonedIn64Bits) {
  fill(sh->ak, 1, 17990);
  fill(&other, 10000, 10);
  const int64_t blocks = (3 * 18000 - 1) / 31 + 2;
  ASSERT_EQ(blocks, 1743);
  ASSERT_GT(10000 * blocks * CF_BLOCK, int64_t{1} << 32);
  void* before = sh->ak->data;
  vkAllocFailAfter(1);
  const int r = combine(0);
  vkAllocFailAfter(0);
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW0(S_CF,17430000)"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->noMemory, 1);
  sh->noMemory = 0;
  EXPECT_EQ(sh->ak->data, before);
  EXPECT_EQ(sh->ak->count, 1);
  EXPECT_EQ(sh->ak->nAtoms, 17990);
  EXPECT_EQ(sh->ak->blocks, 1742);
}

TEST_F(AppendTest, StackFormArguments) {
  testshell::writeFile(home + "/text.cnf", "not a stack\n");
  const std::string text = "append stack \"" + home + "/text\"\n";
  const std::string noFile = "append stack \"" + home + "/nosuch\"\n";
  const Script scripts[] = {
      {"append stack\n", "", " Neither Stack file nor object specified. Syntax:\n append <seq_group>"},
      {text.c_str(), "", "does not contain VEK conformational stack"},
      {noFile.c_str(), "", "nosuch"},
  };
  fill(sh->ak, 2, 2);
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sh->ak->count, 2);  // the stack stays as it was
  EXPECT_EQ(sh->ak->nAtoms, 2);
}

// A stack file (".cnf" by default) is read into a stack of its own, whose
// atoms are appended to every conformation of the shell's stack.
TEST_F(AppendTest, StackFormFromAFile) {
  S_AK file{};
  fill(&file, 3, 1);
  RecOut o;
  int differences = 0;
  ASSERT_EQ(stackBytes(o, &file, 0, &differences), 1);
  std::free(file.data);
  testshell::writeFile(home + "/confs.cnf", o.b);
  const std::string path = home + "/confs";
  const std::string loaded = " Info> 3 stack conformations loaded from ";
  struct Case {
    std::string script, reported, printed;
    int count;
  } cases[] = {
      {"append stack \"" + path + "\"\n", loaded + path + "\n",
       " Info> 2 stack conf(s) [nat=2] and 3 conf(s)  [nat=1] combined into 6 stack conf(s)\n", 6},
      {"append stack \"" + path + ".cnf\" 1 mute\n", loaded + path + ".cnf\n", "", 2},
      {"append stack \"" + path + "\" reverse\n", loaded + path + "\n",
       " Info> 3 stack conf(s) [nat=1] and 2 conf(s)  [nat=2] combined into 6 stack conf(s)\n", 6},
  };
  for (const Case& c : cases) {
    fill(sh->ak, 2, 2);
    run(c.script.c_str());
    EXPECT_EQ(reported, c.reported) << c.script;
    EXPECT_EQ(printed, c.printed) << c.script;
    ASSERT_EQ(sh->ak->count, c.count) << c.script;
    EXPECT_EQ(sh->ak->nAtoms, 3) << c.script;
  }
  // Without reverse the shell's atoms come first, each of its conformations
  // followed by the file's three.
  fill(sh->ak, 2, 2);
  run(cases[0].script.c_str());
  EXPECT_EQ(value(sh->ak, 1, 30), 1);
  EXPECT_EQ(value(sh->ak, 3, 30), 1001);
  EXPECT_EQ(value(sh->ak, 1, 36) - value(sh->ak, 0, 36), 1000);
  EXPECT_EQ(value(sh->ak, 2, 36) - value(sh->ak, 0, 36), 2000);
}

// The stack form with an object array: the stored stack of its object is
// appended; an object without one is reported and the shell's stack stays.
TEST_F(AppendTest, StackFormFromTheObjectsOfAParray) {
  auto array = [](const char* name, bool withStack) {
    S_OB* ob = seltree::addObject(name, 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n"}}}}});
    ob->refCount = 1;  // the shell's own reference
    if (withStack) {
      S_AK stored{};
      fill(&stored, 3, 1);
      EXPECT_TRUE(VekMolob::setConfStack(ob, &stored));
      std::free(stored.data);
    }
    VekMolob* handle = new VekMolob();
    handle->ob = ob;
    ob->refCount++;
    std::string array = std::string("p") + name;
    EXPECT_NE(makeShellParray1(handle, PT_OBJECT, KivString(array.c_str()), 0), static_cast<unsigned int>(-1));
  };
  array("kept", true);
  array("bare", false);
  sh->vaptay[variable("pseq", WD_PARRAY)].itemKind = PT_SEQUENCE;
  struct Case {
    const char* script;
    const char* printed;
    const char* reported;  // null: none
    int count, atoms;
  } cases[] = {
      {"append stack pkept\n",
       " Info> stack loaded from parray stored object 'kept'\n"
       " Info> 2 stack conf(s) [nat=2] and 3 conf(s)  [nat=1] combined into 6 stack conf(s)\n",
       nullptr, 6, 3},
      {"append stack pbare\n", "", " stack not found in parray stored object 'bare'", 2, 2},
      {"append stack pseq\n", "", " wrong parray type.", 2, 2},
  };
  for (const Case& c : cases) {
    fill(sh->ak, 2, 2);
    run(c.script);
    EXPECT_EQ(printed, c.printed) << c.script;
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << reported;
    else EXPECT_EQ(reported, "") << c.script;
    EXPECT_EQ(sh->ak->count, c.count) << c.script;
    EXPECT_EQ(sh->ak->nAtoms, c.atoms) << c.script;
  }
  fill(sh->ak, 2, 2);
  run("append stack pkept\n");
  EXPECT_EQ(value(sh->ak, 1, 36) - value(sh->ak, 0, 36), 1000);
  // The handles go before the objects do.
  run("delete pkept pbare pseq\n");
  EXPECT_EQ(reported, "");
}

// The stack form through the command loop: the current conformation of the
// one selected object is appended to every stored conformation.
TEST_F(AppendTest, StackFormFromAnObject) {
  setLogical("l_info", 0);
  const std::string read = "read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n";
  run((read + "store conf\nstore conf\nappend stack a_1ubi.\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ak->count, 2);
  EXPECT_EQ(sh->ak->nAtoms, 2 * 683);
  EXPECT_EQ(sh->ak->blocks, (3 * 1366 - 1) / 31 + 2);
  // The appended copy is the object itself: its first x less the first x.
  EXPECT_EQ(value(sh->ak, 1, 30 + 3 * 683), 0);
  EXPECT_EQ(value(sh->ak, 1, 30 + 3 * 683 + 1), value(sh->ak, 1, 31));
  run((read + "append stack a_*.\n").c_str());
  EXPECT_NE(reported.find("[2607]  more than one object selected"), std::string::npos) << reported;
  run("append stack a_*.//ca\n");
  EXPECT_NE(reported.find("[2606] object selection is expected for this operation"), std::string::npos) << reported;
  EXPECT_EQ(sh->ak->count, 2);
}

TEST_F(AppendTest, OneConformationStack) {
  setLogical("l_info", 0);
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr);
  S_AK s{};
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkOneConfStack(&s, sh->firstObject, 0), 0);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find(" wrong object a_1ubi.. VEK-type object expected. Use: convert"), std::string::npos) << e;
  EXPECT_EQ(s.data, nullptr);
}

}  // namespace appendcmd_test
