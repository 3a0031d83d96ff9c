// The budgets of page input run through the command loop: values that
// outgrow the memory budget and scripts that outrun the time budget end
// with their messages under the mark and run on unmarked; the shell goes on
// answering; the budgets are settings page input cannot change.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace pagebudget_test {

using testscript::ScriptTest;

const char kMemoryMessage[] = "[3265] a script from a web page may take no more than 8 MB for its values";

class BudgetTest : public ScriptTest {
protected:
  long long setting(const char* name) {
    int type = WD_UNKNOWN;
    void* record = fnimnaValue(name, &type);
    EXPECT_EQ(type, WD_INTEGER) << name;
    return record ? static_cast<S_VAII*>(record)->value : -1;
  }
  // Runs text as page input (mode CMFI_AUTO_STARTUP) or as the user's, and
  // closes what it left open.
  void runAs(bool page, const char* text) {
    run(text, page ? CMFI_AUTO_STARTUP : 0);
    while (sh->inputDepth > 0) czcmfi();
  }
};

// Each probe outgrows an 8 MB budget: as page input the growing command
// fails with the budget's message and the script goes on with the next
// line; as the user's input the same growth goes through.
TEST_F(BudgetTest, ValuesBeyondTheMemoryBudgetFailOnlyForPageInput) {
  setLogical("l_warn", 0);  // no notes of the scratch growing
  runAs(false, "PAGE.memoryBudgetMb = 8\n");
  EXPECT_EQ(setting("PAGE.memoryBudgetMb"), 8);
  struct Case {
    const char* grow;     // makes the value v, doubling n times
    const char* measure;  // its size afterwards
    const char* bytes;    // bytes of one unit of that size
    const char* grown;    // what the user's run prints for it
  } cases[] = {
      {"s = \"ab\"\nwhile n < 23\nn = n + 1\ns = s + s\nendwhile\n", "Length(s)", "1", "16777216 \n"},
      {"ia = {1}\nwhile n < 22\nn = n + 1\nia = ia // ia\nendwhile\n", "Nof(ia)", "4", "4194304 \n"},
      {"ra = {1.5}\nwhile n < 22\nn = n + 1\nra = ra // ra\nendwhile\n", "Nof(ra)", "8", "4194304 \n"},
  };
  for (const Case& c : cases) {
    // Nothing of 8 MB or more was kept.
    std::string script = std::string("n = 0\n") + c.grow + "print \"after\" " + c.measure + " * " +
                         c.bytes + " < 8388608\n";
    runAs(true, script.c_str());
    EXPECT_EQ(printed, "after yes \n") << c.grow;
    EXPECT_NE(reported.find(kMemoryMessage), std::string::npos) << c.grow << reported;
    // The shell answers the next page call and the user.
    runAs(true, "print \"page\"\n");
    EXPECT_EQ(printed, "page \n");
    runAs(false, ("n = 0\n" + std::string(c.grow) + "print " + c.measure + "\n").c_str());
    EXPECT_EQ(printed, c.grown) << c.grow;
    EXPECT_EQ(reported, "") << c.grow;
  }
}

// The budget counts what the heap grew by in this call: a value kept from
// an earlier call does not count again, a new one of the same size does
// as long as the old one is held.
TEST_F(BudgetTest, TheMemoryBudgetIsCountedPerCall) {
  runAs(false, "PAGE.memoryBudgetMb = 8\n");
  const char* kDouble = "n = 0\nwhile n < 21\nn = n + 1\nv = v + v\nendwhile\nprint Length(v)\n";
  runAs(false, "v = \"ab\"\n");
  runAs(true, kDouble);  // 4 MB kept
  EXPECT_EQ(printed, "4194304 \n");
  EXPECT_EQ(reported, "");
  runAs(true, "w = v\nprint Length(w)\n");
  EXPECT_EQ(printed, "4194304 \n");
  EXPECT_EQ(reported, "");
  runAs(true, "x = v + v\nprint Length(x)\n");  // 8 MB more: beyond
  EXPECT_NE(reported.find(kMemoryMessage), std::string::npos) << reported;
}

// A call that begins as unmarked input and turns to page input (the host
// setting its mark) counts what the heap grows by from then on: what the
// user kept before does not count, what page input asks for beyond the
// budget does.
TEST_F(BudgetTest, ACallTurningToPageInputCountsFromThen) {
  setLogical("l_warn", 0);  // no notes of the scratch growing
  runAs(false, "PAGE.memoryBudgetMb = 8\n");
  // 16 MB kept by the user, more than the whole budget.
  runAs(false, "v = \"ab\"\nn = 0\nwhile n < 23\nn = n + 1\nv = v + v\nendwhile\n");
  ASSERT_EQ(reported, "");
  pageBudgetEnter();
  sh->autoStartup = 1;
  struct Case {
    size_t bytes;
    int allowed;
  } cases[] = {{2u << 20, 1}, {9u << 20, 0}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(pageMayAllocate(c.bytes), c.allowed) << c.bytes;
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_EQ(said.find(kMemoryMessage) != std::string::npos, c.allowed == 0) << c.bytes << said;
  }
  sh->autoStartup = 0;
  pageBudgetLeave();
}

// A page call that outruns its time ends: no further line of it runs,
// also not after a macro or a nested input, whatever errorAction says.
// The next call, page or user, runs in full.
TEST_F(BudgetTest, APageCallOutOfTimeEndsAndTheNextRuns) {
  runAs(false, "PAGE.timeBudgetMs = 50\n");
  const char* kMessage = "[3266] a script from a web page ran for more than 0.05 s and was stopped";
  struct Case {
    const char* before;  // set by the user first
    const char* script;
  } cases[] = {
      {"", "while yes\nendwhile\nprint \"after\"\n"},
      {"", "for i = 1, 1000000000\nendfor\nprint \"after\"\n"},
      {"", "macro spin\nwhile yes\nendwhile\nendmacro\nspin\nprint \"after\"\n"},
      {"", "call string \"while yes\\nendwhile\\nprint 'inner'\"\nprint \"after\"\n"},
      {"errorAction = \"none\"\n", "while yes\nendwhile\nprint \"after\"\n"},
  };
  for (const Case& c : cases) {
    runAs(false, c.before);
    runAs(true, c.script);
    EXPECT_EQ(printed, "") << c.script;
    EXPECT_NE(reported.find(kMessage), std::string::npos) << c.script << reported;
    // Said once for the call.
    EXPECT_EQ(reported.find("[3266]", reported.find("[3266]") + 1), std::string::npos) << reported;
    EXPECT_EQ(sh->levelDepth, 0) << c.script;
    runAs(true, "print \"page\"\n");
    EXPECT_EQ(printed, "page \n");
    runAs(false, "print \"user\"\nerrorAction = \"break\"\n");
    EXPECT_EQ(printed, "user \n");
  }
}

// With no time at all a page call runs no line; the user's loops run on.
TEST_F(BudgetTest, TheTimeBudgetBindsOnlyPageInput) {
  runAs(false, "PAGE.timeBudgetMs = 0\n");
  runAs(false, "i = 0\nwhile i < 20000\ni = i + 1\nendwhile\nprint i\n");
  EXPECT_EQ(printed, "20000 \n");
  EXPECT_EQ(reported, "");
  runAs(true, "j = 1\nprint \"page\"\n");
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find("[3266]"), std::string::npos) << reported;
}

TEST_F(BudgetTest, PageInputCannotChangeTheBudgets) {
  struct Case {
    const char* name;
    long long value;
  } cases[] = {{"PAGE.memoryBudgetMb", 256}, {"PAGE.timeBudgetMs", 10000}};
  for (const Case& c : cases) {
    EXPECT_EQ(setting(c.name), c.value) << c.name;  // the defaults
    runAs(true, (std::string(c.name) + " = 99999999\nprint \"next\"\n").c_str());
    EXPECT_EQ(printed, "next \n");
    EXPECT_NE(reported.find(std::string("[3256] ") + c.name +
                            ": a script from a web page cannot change this setting"),
              std::string::npos)
        << reported;
    EXPECT_EQ(setting(c.name), c.value) << c.name;
    runAs(false, (std::string(c.name) + " = 7\n").c_str());
    EXPECT_EQ(setting(c.name), 7) << c.name;
  }
}

}  // namespace pagebudget_test
