// Tests of Time, Iproc, Interrupt, Warning, Existenv, Newer, Unix, Integer
// and Logical through the command loop, with the answers under the
// start-up mark (also from a called file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/values/kivdate.h"
#include "engine/functions/objects/fusw.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace fsystem_test {

using testscript::Script;
using testscript::ScriptTest;

// Runs short command scripts in the interpreter of the test process and compares what they print
// and report with fixed texts. Each script table gives the command text, the expected print and
// the expected report. State that scripts cannot create themselves, such as file times,
// environment variables, interpreter fields and date arrays, is set up in C++ first. Entries share
// one interpreter, so a flag or variable left by one is seen by the next.
class SystemTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // A file of that age in seconds since 1970.
  std::string file(const char* name, long when) {
    std::string p = home + "/" + name;
    // The temporary stream closes at the end of this statement, so the write is finished before
    // utime sets the age. A stream still open could write later and move the time to now.
    std::ofstream(p) << "x";
    struct utimbuf t = {when, when};
    EXPECT_EQ(utime(p.c_str(), &t), 0);
    return p;
  }
};

TEST_F(SystemTest, Conversions) {
  const Script scripts[] = {
      // Halves round to even.
      {"print Integer(2.5) Integer(3.5) Integer(-2.5) Integer(7)\n", "2 4 -2 7 \n", nullptr},
      {"print Integer(\"12abc\") Integer(\"  -7\") Integer(\"+3\") Integer(yes) Integer(no)\n", "12 -7 3 1 0 \n",
       nullptr},
      {"print Integer({4, 5}) Integer({1.5, 2.5, -0.5}) Integer({\"3x\", \"a\", \" 9\"})\n", "4 2 2 0 3 0 9 \n",
       nullptr},
      // The condition selects, not the sign.
      {"print Integer(yes, 1, 2) Integer(no, 1, 2) Integer(yes, -1, 2)\n", "1 2 -1 \n", nullptr},
      // Beyond 32 bits the value clamps; NaN gives 0.
      {"print Integer(3000000000.) Integer(-3000000000.) Integer(Remainder(5. 0.))\n",
       "2147483647 -2147483648 0 \n", nullptr},
      {"print Integer(\"abc\")\n", "", "[1754] wrong arguments in function Integer. Syntax:\n  Integer(<r|s|pref|I>)"},
      {"print Logical(\"No\") Logical(\"no\") Logical(\"\") Logical(0.5) Logical(0.51) Logical(2)\n",
       "yes no no no yes yes \n", nullptr},
      {"print Logical({1})\n", "", "[1754] wrong arguments in function Logical. "},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SystemTest, ProcessEnvironmentAndFiles) {
  // The interpreter runs inside the test process, so its process number is known only at run time
  // and the expected text has to be built here.
  std::string pid = std::to_string(getpid());
  std::string iproc = "print Iproc Iproc() Iproc(string)\n";
  std::string iprocOut = "0 " + pid + " " + pid + " \n";
  setenv("VKB_EMPTY_FOR_TEST", "", 1);
  unsetenv("VKB_UNSET_FOR_TEST");
  std::string old = file("old", 1000000), young = file("young", 2000000), same = file("same", 2000000);
  // Equal times count as newer (young against same gives yes), and so does a second file that does
  // not exist.
  std::string newer = "print Newer('" + young + "', '" + old + "') Newer('" + old + "', '" + young + "') Newer('" +
                      young + "', '" + same + "') Newer('" + old + "', '" + home + "/missing')\n";
  // The entries hold bare pointers from c_str(), so the strings built above must outlive the table
  // and stay unchanged.
  const Script scripts[] = {
      {iproc.c_str(), iprocOut.c_str(), nullptr},
      {"print Existenv(\"VKB_EMPTY_FOR_TEST\") Existenv(\"VKB_UNSET_FOR_TEST\")\n", "yes no \n", nullptr},
      {newer.c_str(), "yes no yes yes \n", nullptr},
      {"print Newer('a')\n", "", "[1754] wrong arguments in function Newer. file is newer than.."},
      {"x = Unix(\"printf 'a b'\")\nprint x s_out\n", "a b a b \n", nullptr},
      {"s_out = \"old\"\nx = Unix(\"true\")\nprint '[' + x + s_out + ']'\n", "[] \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // The environment belongs to the whole process and would otherwise carry over into later tests.
  unsetenv("VKB_EMPTY_FOR_TEST");
}

TEST_F(SystemTest, PageMark) {
  setenv("VKB_EMPTY_FOR_TEST", "", 1);
  std::string old = file("old", 1000000), young = file("young", 2000000);
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  std::string a = priv + "a", b = priv + "b";
  std::ofstream(a) << "x";
  std::ofstream(b) << "x";
  struct utimbuf ta = {1000000, 1000000}, tb = {2000000, 2000000};
  ASSERT_EQ(utime(a.c_str(), &ta), 0);
  ASSERT_EQ(utime(b.c_str(), &tb), 0);
  std::string called = priv + "called.vek";
  std::ofstream(called) << "x = Unix(\"echo hi\")\n";
  // Both pairs ask whether the 1000000 file is newer than the 2000000 one. Inside the private
  // folder the times are compared and give no; outside it the answer is yes, whatever the ages.
  std::string outside = "print Newer('" + old + "', '" + young + "') Newer('" + a + "', '" + b + "')\n";
  std::string call = "call \"" + called + "\"\n";
  const Script scripts[] = {
      {"print Existenv(\"VKB_EMPTY_FOR_TEST\") Existenv(\"HOME\")\n", "no no \n", nullptr},
      {outside.c_str(), "yes no \n", nullptr},
      {"x = Unix(\"echo hi\")\n", "", PAGE_UNIX_REFUSED},
      // The mark goes with every source pushed under it.
      {call.c_str(), "", PAGE_UNIX_REFUSED},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  unsetenv("VKB_EMPTY_FOR_TEST");
}

TEST_F(SystemTest, SessionTime) {
  // An hour, two minutes and five and a half seconds ago.
  sh->startTime = ptime() - 3725.5;
  // 3725.5 s is 3600 + 120 + 5.5, and the text form drops the half second. The upper bound of 3800
  // leaves room for a slow run.
  const Script scripts[] = {
      {"print Time(string)\n", "01:02:05 \n", nullptr},
      {"x = Time()\nprint x > 3725.4 x < 3800.\n", "yes yes \n", nullptr},
      {"print Time(1)\n", "", "wrong arguments. Syntax:\n Time() => <r_secs_spent_in_VEK>\n"},
      {"print Time(text)\n", "", "wrong arguments. Syntax:\n Time() =>"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SystemTest, WarningFlagAndText) {
  wrwarn(" Warning> [178] something to note\n");
  // Order matters: the first entry must leave the flag set for the second to print yes and then
  // no.
  const Script scripts[] = {
      // The text form leaves the flag; the logical form clears it.
      {"print Warning(string)\nprint i_out\n", " Warning> [178] something to note\n \n178 \n",
       " Warning> [178] something to note\n"},
      {"print Warning() Warning()\n", "yes no \n", nullptr},
      {"print Warning(1)\n", "", "[1754] wrong arguments in function Warning. returns the last warning"},
  };
  CHECK_SCRIPTS(scripts);
  // A warning without a number gives 0.
  wrwarn(" Warning> plain\n");
  const Script plain[] = {{"x = Warning(string)\nprint i_out\n", "0 \n", " Warning> plain\n"}};
  CHECK_SCRIPTS(plain);
}

TEST_F(SystemTest, InterruptFlagIsReadOnceAndClearedBeforeEachLine) {
  sh->interruptRequest = 1;
  // The command loop clears the flag before the line runs.
  const Script scripts[] = {
      {"print Interrupt()\n", "no \n", nullptr},
      {"print Interrupt(1)\n", "", "[1754] wrong arguments in function Interrupt. detects previously"},
  };
  CHECK_SCRIPTS(scripts);
  // Within a line: function word, "(", ")".
  S_CMWD w[4] = {};
  w[0].type = WD_FUNCTION;
  w[0].code = 75;  // Interrupt
  w[1].type = WD_ARITH;
  w[1].code = AR_PAREN_OPEN;
  w[2].type = WD_ARITH;
  w[2].code = AR_PAREN_CLOSE;
  w[3].type = WD_INTCONST;
  for (int i = 0; i < 4; i++) {
    w[i].next = i < 3 ? &w[i + 1] : nullptr;
    w[i].prev = i > 0 ? &w[i - 1] : nullptr;
  }
  // Set again, because the command loop cleared the first request before its scripts ran.
  sh->interruptRequest = 1;
  sh->functionWord = w;
  ASSERT_EQ(vkfusw(), 1);
  // The result overwrites the function word in place: code 75 becomes 1, the yes answer.
  EXPECT_EQ(w[0].code, 1);
  EXPECT_EQ(sh->interruptRequest, 0);
}

TEST_F(SystemTest, IntegerOfPreferenceAndDates) {
  int d = variable("P_date", WD_PARRAY);
  S_VAPTAY* dates = &sh->vaptay[d];
  dates->itemKind = PT_DATE;
  // Two slots, though only one is used at first, so the second date can be added later without
  // reallocating.
  dates->pt = NNEW0(void*, 2);
  KivDate* day = new KivDate();
  day->year = 2001;
  day->month = 9;
  day->day = 9;
  day->hour = 1;
  day->minute = 46;
  day->second = 40;
  dates->pt[0] = day;
  dates->size = 1;
  // Taken from the date's own conversion, so the test holds whichever time zone that uses; read as
  // UTC this date is second 1000000000.
  std::string seconds = std::to_string(static_cast<long>(day->to_time_t())) + " \n";
  const Script one[] = {
      {"minimizeMethod = \"conjugate\"\nprint Integer(minimizeMethod)\n", "3 \n", nullptr},
      {"minimizeMethod = \"auto\"\nprint Integer(minimizeMethod)\n", "1 \n", nullptr},
      {"print Integer(P_date)\n", seconds.c_str(), nullptr},
  };
  CHECK_SCRIPTS(one);
  // Not exactly one date: 0.
  dates->pt[1] = new KivDate(*day);
  dates->size = 2;
  const Script two[] = {{"print Integer(P_date)\n", "0 \n", nullptr}};
  CHECK_SCRIPTS(two);
}

}  // namespace fsystem_test
