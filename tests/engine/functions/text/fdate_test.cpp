// Tests of Date through the command loop: texts with formats, instants in
// universal time whatever the time zone, file modification times (hidden
// from page input), counts of now, the parse warnings and messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "tests/engine/testscript.h"

namespace fdate_test {

using testscript::Script;
using testscript::ScriptTest;

// The time zone for one test, the process's own again after it.
class DateTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    const char* tz = std::getenv("TZ");
    hadTz = tz != nullptr;
    if (tz) oldTz = tz;
    enterHome();
  }
  void TearDown() override {
    if (hadTz) setenv("TZ", oldTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    ScriptTest::TearDown();
  }
  void zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  // A file in the home whose modification time is t.
  void stamped(const char* name, time_t t) {
    std::ofstream(home + "/" + name) << "x\n";
    struct utimbuf u = {t, t};
    ASSERT_EQ(utime((home + "/" + name).c_str(), &u), 0);
  }
  bool hadTz = false;
  std::string oldTz;
};

TEST_F(DateTest, TextsAndFormats) {
  const Script scripts[] = {
      {"print Date(\"30.08.2011\" \"%d.%m.%Y\") Date(\"2011-08-30\") Date(\"null\")\n", "2011-08-30 2011-08-30 null \n",
       nullptr},
      {"print String(Date(\"2011-08-30\") \"%Y-%m-%d %H:%M:%S\")\n", "2011-08-30 00:00:00 \n", nullptr},
      // The default format does not fit: the zero date and a warning.
      {"print Date(\"30.08.2011\")\n", "null \n",
       " Warning> string-to-date conversion problem. string=\"30.08.2011\" format=\"%Y-%m-%d\", e.g. \"2011-08-30\""},
      // One warning for the array, naming the last text that failed.
      {"print Date({\"2011-08-30\", \"x\", \"y\"})\n", "2011-08-30 null null \n",
       " Warning> string-to-date conversion problem in an array element. string=\"y\" format=\"%Y-%m-%d\" \n"},
      {"print Date({\"30.08.2011\"} \"%d.%m.%Y\")\n", "2011-08-30 \n", nullptr},
      {"print Nof(Date(3)) Nof(Date(0)) Nof(Date(-1))\n", "3 0 0 \n", nullptr},
      {"print Date(1.5)\n", "", "wrong arguments. Syntax:\n Date() -> date \n"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(DateTest, QuietParseWithoutWarnings) {
  setLogical("l_warn", 0);
  const Script scripts[] = {
      {"print Date(\"30.08.2011\")\n", "null \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Seconds since 1970 and modification times read the same in any zone.
TEST_F(DateTest, InstantsInUniversalTime) {
  stamped("stamp.txt", 1588748889);  // 2020-05-06 07:08:09 UTC
  for (const char* tz : {"JST-9", "EST5"}) {
    zone(tz);
    const Script scripts[] = {
        {"print String(Date(0 convert) \"%Y-%m-%d %H:%M:%S\")\n", "1970-01-01 00:00:00 \n", nullptr},
        {"print String(Date(\"stamp.txt\" modify) \"%Y-%m-%d %H:%M:%S\")\n", "2020-05-06 07:08:09 \n", nullptr},
        {"print Date(\"nope.txt\" modify)\n", "null \n", nullptr},
    };
    CHECK_SCRIPTS(scripts);
  }
}

// A page learns no modification time of a file it may not read.
TEST_F(DateTest, PageSeesNoOutsideFile) {
  const Script scripts[] = {
      {"print Date(\"/etc/passwd\" modify) != Date(\"null\")\n", "yes \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  const Script page[] = {
      {"print Date(\"/etc/passwd\" modify)\n", "null \n", nullptr},
  };
  CHECK_SCRIPTS(page, CMFI_AUTO_STARTUP);
}

}  // namespace fdate_test
