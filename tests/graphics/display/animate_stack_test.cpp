// display stack through the command loop, the window closed: the frames
// each update shows (seen by an observer), the coordinates of mixed
// intermediate frames, and what is put back afterwards (coordinates, the
// stack's count, the rocking flag, the current object) after a whole play,
// an interrupt, rocking switched off, the page's time used up, a failed
// load and a failed allocation. The stack is the three models of 2k39
// (python3-prody-tests) read with all stack.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/animate.h"
#include "graphics/display/animate_stack.h"
#include "tests/engine/testscript.h"

namespace animate_stack_test {

const char* kEnsemble = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb2k39_truncated.pdb";
const char* kUbiquitin = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";

// What the observer saw: one entry per update, "frame" or "frame.step".
std::string seen;
std::vector<double> xs;  // the first atom's x at each update
int stopAt = 0;          // update at which the observer stops the play
enum Stop { NONE, INTERRUPT, ROCKING, CLOCK } stopHow = NONE;
double now = 0;
double fakeClock() { return now; }
unsigned char rockingSeen = 0;

void observe(int frame, int step) {
  if (!seen.empty()) seen += ' ';
  seen += std::to_string(frame);
  if (step) seen += "." + std::to_string(step);
  xs.push_back(sh->cuob->firstMol->firstRes->firstAtom->x);
  if (frame) rockingSeen &= sh->rocking;
  now += 1;  // each update a second on the page's clock
  if (static_cast<int>(xs.size()) != stopAt) return;
  if (stopHow == INTERRUPT) sh->interruptRequest = 1;
  if (stopHow == ROCKING) sh->rocking = 0;
}

class StackTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(kEnsemble)) << kEnsemble << " is missing: install python3-prody-tests";
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    run(("display off local\nread pdb \"" + std::string(kEnsemble) + "\" all stack\n").c_str());
    ensemble = sh->cuob;
    ASSERT_NE(ensemble, nullptr) << reported;
    ASSERT_NE(ensemble->storedStack, nullptr);
    for (S_AT* a = atom0(); a; a = a->next) start.insert(start.end(), {a->x, a->y, a->z});
    // Each model's first x: the plain play shows 1, 2, 3.
    now = 0;
    setAnimationClock(fakeClock);
    setStackFrameObserver(observe);
    play("display stack object\n");
    ASSERT_GE(xs.size(), 3u) << reported;
    model = {0, xs[0], xs[1], xs[2]};
    ASSERT_GT(std::fabs(model[1] - model[2]), 0.01);
    ASSERT_GT(std::fabs(model[2] - model[3]), 0.01);
  }
  void TearDown() override {
    setStackFrameObserver(nullptr);
    setAnimationClock(nullptr);
    if (sh) {
      sh->interruptRequest = 0;
      dtStack(sh->ak);
      while (sh->firstObject) dtObject(sh->firstObject, 0);
    }
    ScriptTest::TearDown();
  }
  S_AT* atom0() { return ensemble->firstMol->firstRes->firstAtom; }
  void play(const char* text, int mode = 0) {
    seen.clear();
    xs.clear();
    rockingSeen = 1;
    run(text, mode);
    sh->interruptRequest = 0;
    sh->quitRequest = 0;
    while (sh->inputDepth > 0) czcmfi();
  }
  // The command called on the lexed line with allocation k failing.
  int direct(const char* line, int k) {
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    if (!azcmll()) return -1;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    gecmop(cm_stack);
    vkAllocFailAfter(k);
    const int r = vkDsStack();
    vkAllocFailAfter(0);
    sh->noMemory = 0;
    sh->command = nullptr;
    return r;
  }
  // The atoms where they were before the play.
  void expectStart(const char* what) {
    size_t i = 0, off = 0;
    for (S_AT* a = atom0(); a; a = a->next, i += 3)
      if (a->x != start[i] || a->y != start[i + 1] || a->z != start[i + 2]) off++;
    EXPECT_EQ(off, 0u) << what;
  }
  int storedCount() {
    S_AK head = {};
    EXPECT_TRUE(readStackHeader(ensemble, &head));
    return head.count;
  }
  S_OB* ensemble = nullptr;
  std::vector<double> start;
  std::vector<double> model;  // model[k]: first x of conformation k
};

TEST_F(StackTest, FramesShownAndWarnings) {
  struct Case {
    const char* command;
    const char* updates;
    const char* warnings;
  } cases[] = {
      {"display stack object", "1 2 3 3 3 0", ""},
      // Not below the last frame: the first is shown and held.
      {"display stack object 2 1", "2 2 2 0", ""},
      {"display stack object 5 2", "3 3 3 0", " Warning> [277] starting frame # out of range, considered to be #3\n"},
      {"display stack object 0 20", "1 2 3 3 3 0",
       " Warning> [277] starting frame # out of range, considered to be #1\n"
       " Warning> the last frame out of range [1:3]\n"},
      {"display stack object 2", "2 3 3 3 0", " Warning> [278] last frame not specified, considered to be #3\n"},
      {"display stack object 3", "3 3 3 0", " Warning> [278] last frame not specified, considered to be #1\n"},
      {"display stack object loop=2", "1 2 3 3 3 1 2 3 3 3 0", ""},
      {"display stack object 3.0 cartesian", "1 2.1 2.2 2.3 3.1 3.2 3.3 3 3 3 3 3 0", ""},
      {"display stack object 3.0 simple", "1 2.1 2.2 2.3 3.1 3.2 3.3 3 3 3 3 3 0", ""},
      {"display stack object 3.0", "1 2.1 2.2 2.3 3.1 3.2 3.3 3 3 3 3 3 0", ""},
      // An integer is a frame number, not a count.
      {"display stack object 3 cartesian", "3 3 3 0", " Warning> [278] last frame not specified, considered to be #1\n"},
      {"display stack object 1 2 2.0 cartesian", "1 2.1 2.2 2 2 2 2 0", ""},
  };
  for (const Case& c : cases) {
    play((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(seen, c.updates) << c.command;
    EXPECT_EQ(reported, c.warnings) << c.command;
    EXPECT_EQ(rockingSeen, 1) << c.command;
    EXPECT_EQ(sh->rocking, 0) << c.command;
    EXPECT_EQ(storedCount(), 3) << c.command;
    expectStart(c.command);
  }
}

// Cartesian mixing puts the atoms t of the way from the previous
// conformation; simple, a plain count and cartesian simple only redraw.
TEST_F(StackTest, IntermediateFramesMix) {
  struct Case {
    const char* command;
    bool mixes;
  } cases[] = {
      {"display stack object 3.0 cartesian", true},
      {"display stack object 3.0 simple", false},
      {"display stack object 3.0", false},
      {"display stack object 3.0 cartesian simple", false},
  };
  for (const Case& c : cases) {
    play((std::string(c.command) + "\n").c_str());
    ASSERT_EQ(xs.size(), 13u) << c.command;
    const double t1 = 1.0 / 3, t2 = 2.0 / 3;
    const double want[] = {model[1],
                           c.mixes ? t1 * model[2] + (1 - t1) * model[1] : model[2],
                           c.mixes ? t2 * model[2] + (1 - t2) * model[1] : model[2],
                           model[2],
                           c.mixes ? t1 * model[3] + (1 - t1) * model[2] : model[3],
                           c.mixes ? t2 * model[3] + (1 - t2) * model[2] : model[3],
                           model[3]};
    for (size_t i = 0; i < 7; i++) EXPECT_NEAR(xs[i], want[i], 1e-4) << c.command << " update " << i;
    EXPECT_DOUBLE_EQ(xs.back(), start[0]) << c.command;  // the last update shows the start again
    expectStart(c.command);
  }
}

// auto: 20 mixed intermediate frames, the last frame held 31 updates.
TEST_F(StackTest, AutoInterpolatesTwentyFrames) {
  play("display stack object auto\n");
  EXPECT_EQ(xs.size(), 1u + 20 + 20 + 31 + 1) << seen;
  EXPECT_NEAR(xs[10], 0.5 * model[2] + 0.5 * model[1], 1e-4);  // update 2.10
  expectStart("auto");
}

// keep leaves the last frame shown; the stack keeps its count.
TEST_F(StackTest, KeepLeavesTheLastFrame) {
  play("display stack object keep\n");
  EXPECT_EQ(seen, "1 2 3 3 3 0");
  EXPECT_NEAR(atom0()->x, model[3], 1e-4);
  EXPECT_EQ(storedCount(), 3);
}

// Each way out before the end puts everything back, the rocking flag its
// value before the play included.
TEST_F(StackTest, StoppedPlaysRestore) {
  struct Case {
    Stop how;
    int at;
    unsigned char rockingBefore;
    const char* updates;
    int mode;
  } cases[] = {
      {INTERRUPT, 3, 0, "1 2.1 2.2 0", 0},
      {INTERRUPT, 1, 1, "1 0", 0},
      {ROCKING, 4, 0, "1 2.1 2.2 2.3 0", 0},
      {ROCKING, 2, 1, "1 2.1 0", 0},
      // A page's play ends after 10 s (an update a second here).
      {CLOCK, 0, 0, "1 2.1 2.2 2.3 3.1 3.2 3.3 3 3 3 3 0", CMFI_AUTO_STARTUP},
  };
  for (const Case& c : cases) {
    stopHow = c.how;
    stopAt = c.at;
    sh->rocking = c.rockingBefore;
    play("display stack object loop 3.0 cartesian\n", c.mode);
    EXPECT_EQ(seen, c.updates) << c.how << " " << c.at;
    EXPECT_EQ(sh->rocking, c.rockingBefore) << c.how << " " << c.at;
    EXPECT_EQ(sh->cuob, ensemble);
    EXPECT_EQ(storedCount(), 3);
    expectStart("stopped");
  }
  stopHow = NONE;
  stopAt = 0;
  sh->rocking = 0;
}

// The shell's stack: none, one conformation, two; its count comes back, an
// incompatible one fails without moving the atoms, and so does a play whose
// buffers cannot be had.
TEST_F(StackTest, ShellStack) {
  dtStack(sh->ak);
  play("display stack\n");
  EXPECT_EQ(seen, "");
  EXPECT_NE(reported.find(" Warning> no stack found.Syntax:\n  display stack [object|<os>]"), std::string::npos)
      << reported;
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  play("display stack\n");
  EXPECT_EQ(seen, "");  // one conformation: nothing shown
  EXPECT_EQ(reported, "");
  for (S_AT* a = atom0(); a; a = a->next) a->x += 1;
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  size_t i = 0;
  for (S_AT* a = atom0(); a; a = a->next, i += 3) a->x = start[i];
  play("display stack\n");
  EXPECT_EQ(seen, "1 2 2 2 0");
  EXPECT_NEAR(xs[1], start[0] + 1, 1e-4);
  EXPECT_EQ(sh->ak->count, 2);
  expectStart("shell stack");
  // Each allocation of the command fails in turn until it plays whole:
  // every failure leaves the atoms and the stack as they were.
  bool buffers = false, played = false;
  for (int k = 1; k < 100 && !played; k++) {
    seen.clear();
    testing::internal::CaptureStderr();
    const int r = direct("display stack", k);
    const std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    played = r == 1;
    if (said.find("NNEW(double,") != std::string::npos) {
      buffers = true;
      EXPECT_EQ(r, 0);
      EXPECT_EQ(seen, "");
    }
    EXPECT_EQ(sh->ak->count, 2) << k;
    EXPECT_EQ(sh->rocking, 0) << k;
    expectStart("a failed allocation");
  }
  EXPECT_TRUE(buffers);
  EXPECT_TRUE(played);
  // A stack of another object's atoms.
  dtStack(sh->ak);
  run(("read pdb \"" + std::string(kUbiquitin) + "\"\n").c_str());
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  run("set object a_2k39_truncated.\n");
  ASSERT_EQ(sh->cuob, ensemble) << reported;
  struct Case {
    const char* command;
    const char* error;
  } cases[] = {
      {"display stack", "[1002] existing stack is incompatible"},
      {"display stack keep", "[1004] existing stack is incompatible"},
  };
  for (const Case& c : cases) {
    play((std::string(c.command) + "\n").c_str());
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.command << ": " << reported;
    EXPECT_EQ(sh->ak->count, 2) << c.command;
    EXPECT_EQ(sh->rocking, 0) << c.command;
    expectStart(c.command);
  }
}

TEST_F(StackTest, OtherForms) {
  run(("read pdb \"" + std::string(kUbiquitin) + "\"\n").c_str());
  S_OB* ubi = sh->cuob;
  const testscript::Script cases[] = {
      {"display stack object\n", "", " stack not found in object a_1ubi."},
      {"display stack help\n",
       "Syntax:\n  display stack [object|<os>] [<iFrom> <iTo>] [loop [=<nCycles>]] [<rInterpolationFrames> "
       "[simple|cartesian]] [sstructure] [center]\n  ",
       nullptr},
  };
  CHECK_SCRIPTS(cases);
  EXPECT_EQ(sh->cuob, ubi);
  // A selection at object level plays that object's stack, which is
  // current meanwhile.
  play("display stack a_2k39_truncated.\n");
  EXPECT_EQ(seen, "1 2 3 3 3 0") << reported;
  EXPECT_EQ(sh->cuob, ubi);
  expectStart("selection");
  // exit hands play over: the objects named, or the current one.
  play("display stack exit a_2k39_truncated.\n");
  EXPECT_EQ(sh->ext->stackPlayOn, 1);
  EXPECT_EQ(sh->ext->rockRestart, 1);
  EXPECT_TRUE(ensemble->flags & GF_STACK_PLAY);
  EXPECT_FALSE(ubi->flags & GF_STACK_PLAY);
  play("display stack exit\n");
  EXPECT_TRUE(ubi->flags & GF_STACK_PLAY);
  stopPlayStack();
}

}  // namespace animate_stack_test
