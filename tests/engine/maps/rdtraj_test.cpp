// read trajectory and load frame on a built peptide through the command
// loop, on trajectories written by store frame: the frames found and
// loaded, partial frames, the frame copy, the terms a file switches on,
// the refusals and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/trajectory.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/objbuild.h"

namespace rdtraj_test {

// Indexes into sh->terms. The frames written by storeFrames record VW and EL; HB serves as a term
// the file does not have.
enum { VW = 0, HB = 2, EL = 3 };

// The tests compare the object's free torsions with what storeFrames remembered while writing.
// Everything rests on one atom order: torsions, setTorsions and the vectors in frames all walk the
// atoms from obFirstAtom and skip the fixed ones.
class RdTrajTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the build would go on over a broken shell.
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_warn", 1);
    run("build string \"ml a\\nse 0 acet ala gly cmet\\n\" name=\"pep\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ob = sh->cuob;
    run("unfix V_//phi,psi\n");
    activate({VW, EL});
  }
  // Switches off all terms not listed, so the result does not depend on what was active before.
  void activate(std::vector<int> on) {
    for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = 0;
    for (int k : on) sh->terms[k].active = 1;
  }
  std::vector<int> active() {
    std::vector<int> on;
    for (int k = 0; k < VK_N_TERMS; k++)
      if (sh->terms[k].active) on.push_back(k);
    return on;
  }
  std::vector<double> torsions() {
    std::vector<double> t;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->vk && varFree(a, 0)) t.push_back(a->vk->torsion);
    return t;
  }
  // Each free torsion gets its own value: base 10 gives 10.0, 10.1, 10.2 and so on. A frame that
  // is loaded shifted by one variable, or mixed with another frame, therefore fails the
  // comparison.
  void setTorsions(double base) {
    int k = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->vk && varFree(a, 0)) a->vk->torsion = base + 0.1 * k++;
    vkcoat();
  }
  // n frames of torsions 10 x frame + 0.1 x k into name.trj, closed.
  void storeFrames(const char* name, int n) {
    std::vector<double> keep = torsions();
    for (int f = 1; f <= n; f++) {
      setTorsions(10.0 * f);
      // Remembered before the store, so frames[f - 1] holds what frame f of the file should give
      // back. A second call would append to the same list, and expectFrame would still count from
      // the first call.
      frames.push_back(torsions());
      run(("store frame \"" + std::string(name) + "\"\n").c_str());
      ASSERT_EQ(reported, "") << f;
    }
    run("store frame write\n");
    // No stored frame has values near -50, so a later match proves that a frame was really loaded.
    setTorsions(-50);
  }
  // Frames count from 1, as in the commands. The sizes are checked first because a changed set of
  // free variables would make the indexing below run past the shorter vector.
  void expectFrame(int f, const char* what) {
    std::vector<double> now = torsions(), want = frames[static_cast<size_t>(f - 1)];
    ASSERT_EQ(now.size(), want.size()) << what;
    for (size_t k = 0; k < now.size(); k++) EXPECT_NEAR(now[k], want[k], 1e-9) << what << " " << k;
  }
  // Bytes of one frame of the object: energy, the two terms, the free variables.
  size_t frameBytes() {
    // All values are 8-byte doubles: with 4 free variables a frame takes 8 * (1 + 2 + 4) = 56
    // bytes. The 2 holds while exactly two terms are recorded, as SetUp arranges.
    int n = 0;
    trajectory::variableMap(ob, 1, &n);
    return 8 * (1 + 2 + static_cast<size_t>(n));
  }
  S_OB* ob = nullptr;
  std::vector<std::vector<double>> frames;
};

TEST_F(RdTrajTest, FramesFoundPartialFrameAndTheLastFrame) {
  storeFrames("t", 2);
  // Reading a trajectory also loads its first frame, which is why frame 1 is expected without any
  // load command.
  run("read trajectory \"t.trj\"\n");
  EXPECT_NE(printed.find(" Info> 2 frames found in the trajectory \"t.trj\"\n"), std::string::npos) << printed;
  EXPECT_EQ(reported, "");
  expectFrame(1, "read");
  run("i = Nof(frame)\n");
  EXPECT_EQ(integer("i"), 2);
  setTorsions(-50);
  run("read movie \"t\"\n");
  EXPECT_NE(reported.find(" Warning> keyword 'movie' is obsolete. Use 'trajectory' instead\n"), std::string::npos)
      << reported;
  expectFrame(1, "read movie");

  // Twelve bytes are less than the smallest possible frame (24 bytes with no free variables), so
  // the tail can't be taken for a third frame.
  testshell::writeFile("t.trj", testshell::readFile("t.trj") + std::string(12, '\x7f'));
  run("read trajectory \"t\"\n");
  EXPECT_NE(reported.find(" Warning> [274] partial frame appears to be in the end"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> 2 frames found"), std::string::npos) << printed;
  // The damaged tail is tolerated for reading but not for appending, since a new frame would start
  // in the middle of a frame slot.
  run("store frame append \"t\"\n");
  EXPECT_NE(reported.find("[2420] cannot append to file \"t.trj\": partial frame in the end"), std::string::npos)
      << reported;

  // A number past the end means the last whole frame, here 2, and the partial tail is warned about
  // again.
  run("load frame 1000\n");
  EXPECT_NE(reported.find(" Warning> [275] partial frame"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> Frame #2 of 2 (energy= 0.00) loaded from the movie \"t.trj\"\n"), std::string::npos)
      << printed;
  expectFrame(2, "load frame 1000");
}

// Numbers below 1 and a missing number give the first frame, and numbers past the end give the
// last. Without a file name the trajectory read before is used; the .trj extension is optional.
TEST_F(RdTrajTest, LoadFrameChoosesTheFrame) {
  storeFrames("t", 3);
  run("read trajectory \"t\"\n");
  const struct {
    const char* command;
    int frame;
  } cases[] = {
      {"load frame 2", 2}, {"load frame 0", 1}, {"load frame", 1}, {"load frame -4", 1},
      {"load frame 3 \"t.trj\"", 3}, {"load frame 1000 \"t\"", 3},
  };
  for (const auto& c : cases) {
    // Every case starts from values that belong to no frame, so a command that loads nothing can't
    // pass on the result of the case before.
    setTorsions(-50);
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    std::string want = " Info> Frame #" + std::to_string(c.frame) + " of 3 ";
    EXPECT_NE(printed.find(want), std::string::npos) << c.command << ": " << printed;
    expectFrame(c.frame, c.command);
  }
}

TEST_F(RdTrajTest, SecondaryStructureLeavesTheFrameLoaded) {
  storeFrames("t", 2);
  run("read trajectory \"t\"\nload frame 2 sstructure\ni = 7\n");
  EXPECT_NE(printed.find(" Info> Frame #2 of 2 "), std::string::npos) << printed;
  expectFrame(2, "sstructure");
  EXPECT_EQ(integer("i"), 7);  // the script goes on
}

TEST_F(RdTrajTest, Refusals) {
  storeFrames("t", 2);
  std::string good = testshell::readFile("t.trj");
  std::string magic = good, atoms = good;
  // Byte 3 is the low byte of the big-endian magic, so this changes the number by one and leaves
  // the rest of the file intact.
  magic[3] = static_cast<char>(magic[3] + 1);
  // The second integer is the negated atom count and byte 7 is its low byte. For 20 atoms, -20
  // ends in 0xEC; lowering it to 0xEB gives -21, that is 21 atoms.
  atoms[7] = static_cast<char>(atoms[7] - 1);  // minus one atom more
  testshell::writeFile("m.trj", magic);
  testshell::writeFile("a.trj", atoms);
  testshell::writeFile("h.trj", good.substr(0, 30));                  // ends in the conditions
  size_t frameSize = frameBytes();
  // Cutting off both frames and giving 8 bytes back leaves the complete header and just the energy
  // of frame 1, so the failure comes in the frame and not in the conditions.
  testshell::writeFile("n.trj", good.substr(0, good.size() - 2 * frameSize + 8));  // no whole frame
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"read trajectory \"m\"", "[2426] file 'm.trj' does not contain VEK trajectory. Syntax:\n read trajectory"},
      {"read trajectory \"a\"", "[2427] number of atoms of this trajectory ("},
      {"read trajectory \"none\"", "trajectory file \"none.trj\" not found"},
      {"read trajectory \"h\"", "[2429] while reading trajectory from file \"h.trj\""},
      {"read trajectory \"t\" write \"c\"", "[2428] \"read trajectory ... write ...\" takes iarray of frame #'s"},
      {"read trajectory \"t\" write \"c\" 3", "[2428]"},
      {"load frame 1 \"m\"", "[2431] this file does not contain VEK movie"},
      {"load frame 1 \"a\"", "[2432] number of atoms indicated in this movie does not fit current object"},
      {"load frame 1 \"none\"", "file \"none.trj\" not found"},
      {"load frame 2 \"h\"", "[2434] while loading frame 2 from the file \"h.trj\""},
      {"load frame 1 \"n\"", "[2434] while loading frame 1 from the file \"n.trj\""},
      {"read trajectory \"n\"", "[2429] while reading trajectory from file \"n.trj\""},
  };
  // The same damaged files go through both commands, which report them under different numbers: a
  // wrong magic is 2426 for read trajectory and 2431 for load frame.
  for (const auto& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << ": " << reported;
  }
  // The object's atom count in [2427]: the file's is one more.
  run("read trajectory \"a\"\n");
  int nat = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) nat++;
  EXPECT_NE(reported.find("(" + std::to_string(nat + 1) + ") does not fit current object (" + std::to_string(nat) +
                          ")"),
            std::string::npos)
      << reported;
}

TEST_F(RdTrajTest, FreeVariablesMustFit) {
  storeFrames("t", 2);
  run("read trajectory \"t\"\n");
  run("load frame 2\n");
  EXPECT_EQ(reported, "");
  expectFrame(2, "same free variables");
  // With phi fixed the object has fewer free variables than each frame holds values, so load frame
  // has to refuse. It does not free them by itself; read trajectory does.
  run("fix V_//phi\n");
  run("load frame 1\n");
  EXPECT_NE(reported.find("[2433] free variables don't fit. Maybe you should first  read movie  ?"),
            std::string::npos)
      << reported;
  // read trajectory makes the file's variables the free ones again.
  run("read trajectory \"t\"\nload frame 1\n");
  EXPECT_EQ(reported, "");
  expectFrame(1, "after read trajectory");
}

TEST_F(RdTrajTest, WriteCopiesTheListedFrames) {
  storeFrames("t", 5);
  std::string source = testshell::readFile("t.trj");
  // The list is neither sorted nor free of repeats, so the copy must follow it literally: frame 5
  // appears twice, around frame 1.
  run("read trajectory \"t\" write \"c\" {5,1,5}\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> 3 frames written to the new trajectory\n"), std::string::npos) << printed;
  // The shell keeps the name of the copied source; the store frame refusal at the end of this test
  // concerns the same file.
  EXPECT_STREQ(sh->trajCopied, "t.trj");
  // The header is the source's; the frames are its bytes in list order.
  size_t frameSize = frameBytes();
  // Whatever precedes the five equal-sized frames is the header, so its length needs no knowledge
  // of the header's layout. frameOf counts from 1: frame 1 starts exactly at head.
  size_t head = source.size() - 5 * frameSize;
  auto frameOf = [&](int k) { return source.substr(head + (k - 1) * frameSize, frameSize); };
  EXPECT_EQ(testshell::readFile("c.trj"), source.substr(0, head) + frameOf(5) + frameOf(1) + frameOf(5));
  run("read trajectory \"c\"\n");
  EXPECT_NE(printed.find(" Info> 3 frames found in the trajectory \"c.trj\""), std::string::npos) << printed;
  const int want[] = {5, 1, 5};
  for (int k = 1; k <= 3; k++) {
    setTorsions(-50);
    run(("load frame " + std::to_string(k) + "\n").c_str());
    expectFrame(want[k - 1], "copied frame");
  }
  // The copy already holds 3 frames, so the appended one becomes number 4 and carries the source's
  // frame 2.
  run("read trajectory \"t\" write \"c\" append {2}\n");
  EXPECT_EQ(reported, "");
  run("read trajectory \"c\"\n");
  EXPECT_NE(printed.find(" Info> 4 frames found"), std::string::npos) << printed;
  run("load frame 4\n");
  expectFrame(2, "appended frame");

  // Numbers outside 1 to 5 count as read errors, and copying a file onto itself is refused. The
  // byte comparison after the loop shows that the source was left untouched.
  const struct {
    const char* command;
    const char* message;
  } refused[] = {
      {"read trajectory \"t\" write \"t\" {1}", "[2837] Cannot write over the same file."},
      {"read trajectory \"t\" write \"d\" {6}", "[2429] while reading trajectory from file \"t.trj\""},
      {"read trajectory \"t\" write \"d\" {0}", "[2429]"},
  };
  for (const auto& c : refused) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << ": " << reported;
  }
  EXPECT_EQ(testshell::readFile("t.trj"), source);
  // The copied file stays refused to the writer.
  run("store frame \"t\"\n");
  EXPECT_NE(reported.find("[2837] Cannot write over the same file."), std::string::npos) << reported;
  EXPECT_EQ(testshell::readFile("t.trj"), source);
}

TEST_F(RdTrajTest, RecordedTermsBecomeActive) {
  storeFrames("t", 1);
  setLogical("l_info", 0);
  const char* commands[] = {"read trajectory \"t\"", "load frame 1 \"t\"", "store frame append \"t\""};
  for (const char* c : commands) {
    // HB is not in the file, so the command has to switch it off as well as switch VW and EL on.
    // Comparing the whole list of active terms checks both.
    activate({HB});
    run((std::string(c) + "\n").c_str());
    EXPECT_NE(reported.find(" Warning> [273] Energy terms changed to \"vw,el\""), std::string::npos)
        << c << ": " << reported;
    EXPECT_EQ(active(), (std::vector<int>{VW, EL})) << c;
    // The append case leaves a frame pending, and this writes it out before the test ends.
    run("store frame write\n");
  }
}

TEST_F(RdTrajTest, FrameLineCapsLargeValues) {
  // The first value is too large for its column and should print as 99999.99; the second fits and
  // should print unchanged as -1.50.
  sh->terms[VW].val = 123456.5;
  sh->terms[EL].val = -1.5;
  run("store frame \"e\"\nstore frame write\n");
  std::string b = testshell::readFile("e.trj");
  // The energy of the only frame (the writer stores 0) made 1e6.
  size_t frameSize = frameBytes();
  objbuild::Bytes e;
  e.f8(1e6);
  // With a single frame, the last frameSize bytes are that frame, and its first 8 are the energy.
  // The replacement has the same length, so the file keeps its layout, and 1e6 must be capped in
  // the message just like the term.
  b.replace(b.size() - frameSize, 8, e.b);
  testshell::writeFile("e.trj", b);
  run("load frame 1 \"e\"\n");
  EXPECT_NE(printed.find(" vw  99999.99 el     -1.50\n Info> Frame #1 of 1 (energy= 99999.99) loaded from the movie "
                         "\"e.trj\"\n"),
            std::string::npos)
      << printed;
}

}  // namespace rdtraj_test
