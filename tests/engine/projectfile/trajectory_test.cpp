// Trajectory files written by store frame: the exact bytes of the header
// (the conditions block with its temperatures, the variable map) and of the
// frames, appending to a closed file, a new file when the object's atom
// count changes, and the refusals of the opening.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/trajectory.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace trajectory_test {

using objbuild::Bytes;

// The texts of a conditions block at bytes[*at]: the term list, then up
// to the empty text.
std::vector<std::string> texts(const std::string& b, size_t* at) {
  std::vector<std::string> out;
  for (;;) {
    if (*at + 4 > b.size()) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data() + *at);
    size_t n = static_cast<size_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    if (n == 0 || *at + 4 + n > b.size() || b[*at + 4 + n - 1] != '\0') return out;
    out.push_back(b.substr(*at + 4, n - 1));
    *at += 4 + n;
    if (n == 1 && out.size() > 1) return out;  // the first text may be empty too
  }
}

bool holds(const std::vector<std::string>& t, const std::string& s) {
  for (const std::string& x : t)
    if (x == s) return true;
  return false;
}

class TrajectoryTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = 0;
  }
  // Three atoms: the first with its bond angle free, the second with bond
  // length and torsion (8 x 1 + 5), the third only in another slot.
  S_OB* molecule(const char* name = "tri") {
    S_OB* ob = seltree::addObject(name, 0, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}});
    S_VK* v0 = seltree::atomAt(ob, 0)->vk;
    S_VK* v1 = seltree::atomAt(ob, 1)->vk;
    S_VK* v2 = seltree::atomAt(ob, 2)->vk;
    v0->aMask = 1;
    v1->bMask = 1 | 4;
    v1->tMask = 1;
    v2->bMask = v2->aMask = v2->tMask = 2;
    v0->angle = 1.5;
    v1->bond = 1.53;
    v1->torsion = -2.0;
    v2->bond = 9;
    return ob;
  }
  std::string file(const char* name) { return home + "/" + name; }
  void store(const std::string& words) {
    run(("store frame " + words + "\n").c_str());
    EXPECT_EQ(reported, "") << words;
  }
  // The header the writer must give the molecule, around the conditions
  // block found in the file.
  std::string header(const std::string& bytes, int atoms, std::vector<std::string>* conditions) {
    size_t at = 8;
    *conditions = texts(bytes, &at);
    Bytes h;
    h.i4(98765).i4(-atoms);
    h.raw(bytes.data() + 8, static_cast<int>(at - 8));
    return h.b;
  }
};

TEST_F(TrajectoryTest, HeaderAndFrameBytes) {
  S_OB* ob = molecule();
  store("\"" + file("t.trj") + "\"");
  store("write");
  std::string bytes = testshell::readFile(file("t.trj"));
  std::vector<std::string> conditions;
  Bytes want;
  want.b = header(bytes, 3, &conditions);
  want.i4(3).i4(2).i4(13);                  // V, then the map: angle of atom 0, bond and torsion of atom 1
  want.f8(0).f8(1.5).f8(1.53).f8(-2.0);     // energy, no term, the three values
  EXPECT_EQ(bytes, want.b);
  ASSERT_FALSE(conditions.empty());
  EXPECT_EQ(conditions.front(), "");  // no active term: an empty first text
  EXPECT_EQ(conditions.back(), "");
  EXPECT_TRUE(holds(conditions, "temperature=300."));

  // A second file under other conditions: one term and another temperature.
  run("temperature = 0.5\n");
  sh->terms[3].active = 1;  // el
  sh->terms[3].val = -7.25;
  seltree::atomAt(ob, 1)->vk->torsion = 0.5;
  store("\"" + file("u") + "\"");
  store("write");
  bytes = testshell::readFile(file("u.trj"));
  want.b = header(bytes, 3, &conditions);
  want.i4(3).i4(2).i4(13).f8(0).f8(-7.25).f8(1.5).f8(1.53).f8(0.5);
  EXPECT_EQ(bytes, want.b);
  ASSERT_FALSE(conditions.empty());
  EXPECT_EQ(conditions.front(), "el");
  EXPECT_TRUE(holds(conditions, "temperature=0.5"));
}

TEST_F(TrajectoryTest, TwoStoresThenAppendGiveThreeFrames) {
  S_OB* ob = molecule();
  setLogical("l_info", 1);
  S_VK* v1 = seltree::atomAt(ob, 1)->vk;
  std::string t = file("t.trj");
  struct Step {
    std::string words;
    double torsion;
    std::string printed;
  } steps[] = {
      {"\"" + t + "\"", 0.1, " Info> trajectory will be written to file \"" + t + "\"\n Info> frame 1 added to '" + t +
                                "' trajectory file\n"},
      {"\"" + t + "\"", 0.2, " Info> frame 2 added to '" + t + "' trajectory file\n"},
      {"write", 0, " Info> trajectory file '" + t + "' closed\n"},
      {"append \"" + t + "\"", 0.3,
       " Info> trajectory was recorded under the following conditions:\n"},  // then the settings texts
      {"write", 0, " Info> trajectory file '" + t + "' closed\n"},
  };
  std::string afterTwo;
  for (const Step& s : steps) {
    v1->torsion = s.torsion;
    store(s.words);
    EXPECT_EQ(printed.compare(0, s.printed.size(), s.printed), 0) << s.words << "\n" << printed;
    if (s.words == "write" && afterTwo.empty()) afterTwo = testshell::readFile(t);
  }
  std::string bytes = testshell::readFile(t);
  ASSERT_EQ(bytes.size(), afterTwo.size() + 32);  // the header stays, one frame of four doubles follows
  EXPECT_EQ(bytes.compare(0, afterTwo.size(), afterTwo), 0);
  Bytes frames;
  for (double torsion : {0.1, 0.2, 0.3}) frames.f8(0).f8(1.5).f8(1.53).f8(torsion);
  EXPECT_EQ(bytes.substr(bytes.size() - 96), frames.b);
}

TEST_F(TrajectoryTest, AppendReportsTheFrameAndOpensOnce) {
  molecule();
  std::string t = file("t.trj");
  store("\"" + t + "\"");
  store("write");
  setLogical("l_info", 1);
  store("add \"" + t + "\"");
  EXPECT_NE(printed.find(" Info> trajectory will be appended to file \"" + t + "\"\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> frame 1 added to '" + t + "' trajectory file\n"), std::string::npos) << printed;
  // The append words hold for their command only: the next store adds to
  // the open file without a new opening.
  store("");
  EXPECT_EQ(printed, " Info> frame 2 added to '" + t + "' trajectory file\n");
  store("write");
  std::vector<std::string> conditions;
  std::string bytes = testshell::readFile(t);
  EXPECT_EQ(bytes.size(), header(bytes, 3, &conditions).size() + 12 + 3 * 32);  // V, map and three frames
}

TEST_F(TrajectoryTest, AnotherAtomCountOpensTheNamedFile) {
  molecule("tri");
  store("\"" + file("a.trj") + "\"");
  seltree::addObject("two", 0, {seltree::Mol{"m", {seltree::Res{"gly", 1, {"n", "ca"}}}}});
  seltree::atomAt(sh->cuob, 1)->vk->tMask = 1;
  seltree::atomAt(sh->cuob, 1)->vk->torsion = 1.25;
  store("\"" + file("b.trj") + "\"");
  store("write");
  std::string a = testshell::readFile(file("a.trj"));
  std::string b = testshell::readFile(file("b.trj"));
  std::vector<std::string> conditions;
  Bytes want;
  want.b = header(b, 2, &conditions);
  want.i4(1).i4(12).f8(0).f8(1.25);
  EXPECT_EQ(b, want.b);
  EXPECT_EQ(a.substr(a.size() - 32), Bytes().f8(0).f8(1.5).f8(1.53).f8(-2.0).b);  // closed after its one frame
}

// Page input neither writes nor reads a trajectory outside the private
// directory; the local user's file stays as it was.
TEST_F(TrajectoryTest, PageInputStaysInsideThePrivateDirectory) {
  molecule();
  std::string t = file("t.trj");
  store("\"" + t + "\"");
  store("write");
  std::string before = testshell::readFile(t);
  setLogical("l_info", 1);
  for (const std::string& words : {"append \"" + t + "\"", "\"" + t + "\"", "\"" + file("new.trj") + "\""}) {
    run(("store frame " + words + "\n").c_str(), CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find("[997] wrong argument(s)"), std::string::npos) << words << ": " << reported;
    // Nothing of the file is shown either.
    EXPECT_EQ(printed.find("recorded under"), std::string::npos) << words << ": " << printed;
  }
  EXPECT_EQ(testshell::readFile(t), before);
  EXPECT_EQ(testshell::readFile(file("new.trj")), "");
  EXPECT_EQ(sh->trajFile, nullptr);
}

TEST_F(TrajectoryTest, Refusals) {
  struct Case {
    const char* name;
    bool copied;  // the file read trajectory is copying
    const char* reported;
  } cases[] = {
      {"t.trj", true, "[2837] Cannot write over the same file. Hint: indicate two filenames"},
      {"missing/t.trj", false, "[2838] Cannot open file \""},
      {"absent.trj", false, nullptr},  // appending: the check refuses
  };
  molecule();
  for (const Case& c : cases) {
    std::string path = file(c.name);
    std::strcpy(sh->trajCopied, c.copied ? path.c_str() : "");
    FILE* f = nullptr;
    std::string errors = testshell::errorsOf([&] {
      EXPECT_EQ(openTrajectory(path.c_str(), c.reported ? "wb" : "ab", &f, 3, 1), 0) << c.name;
    });
    errors += testshell::drain(err);
    EXPECT_EQ(f, nullptr);
    EXPECT_NE(errors.find(c.reported ? c.reported : "[2416] cannot append: file"), std::string::npos) << errors;
  }
  sh->trajCopied[0] = 0;
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  sh->cuob = nullptr;
  run("store frame \"x.trj\"\n");
  EXPECT_NE(reported.find("[997] wrong argument(s)"), std::string::npos) << reported;
}

}  // namespace trajectory_test
