// Tests of the SQL layer's messages, switches, scoped settings, progress,
// timing, line reader, unique names and system utilities.
#include "sql/client/vkcommon_msg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/kiverror.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/interp/cmswitch.h"  // UserInterrupt
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace vkcommon_msg_test {

using testshell::drain;

// Fixture for the tests that need a live shell. SetUp puts the three switches into a known state
// and empties the output channel, so a test can compare output() with exactly the text it caused
// itself. A test that changes a switch need not put it back, because the next SetUp sets all three
// again.
class MsgTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion inside the base SetUp only returns from that function. Without this check
    // the code below would go on with a shell that did not start.
    if (HasFatalFailure()) return;
    setSettingLogical("l_info", 1);
    setSettingLogical("l_warn", 1);
    setSettingLogical("l_bug", 0);
    // Start every test at the beginning of a line.
    Virova_ri::newLn();
    // newLn may itself have written a line end, which must not show up in the first comparison of
    // a test.
    drain(out);
  }
  // What the output channel received since the last call.
  std::string output() { return drain(out); }
};

// Code 0 leaves out the bracketed number, and details move to a second line only when there is
// text before them: code 4001 with an empty text and "details" gives "[4001] details" on one line.
// The row with "50% done" shows that the text is written literally and is not taken as a format.
TEST_F(MsgTest, ErrorTextJoinsCodeAndText) {
  struct Case {
    unsigned short code;
    const char* text;
    const char* details;  // null: wrErrorText alone
    const char* line;
  } cases[] = {
      {0, "abc", nullptr, "abc\n"},
      {4000, "", nullptr, "[4000]\n"},
      {4000, "abc", nullptr, "[4000] abc\n"},
      {4000, "50% done", nullptr, "[4000] 50% done\n"},
      {4001, "text", "details", "[4001] text\ndetails\n"},
      {4001, "", "details", "[4001] details\n"},
      {4001, "text", "", "[4001] text\n"},
      {0, "", "details", "details\n"},
  };
  for (const Case& c : cases) {
    // Starts at a value the calls must not return, so the check for 0 proves that the call ran.
    int result = -1;
    std::string e = errorsReported([&] {
      result = c.details ? Virova_ri::wrError2(c.code, c.text, c.details)
                         : Virova_ri::wrErrorText(c.code, c.text);
    });
    EXPECT_EQ(result, 0);
    // Must be a fatal check: with a shorter report the unsigned subtraction below would wrap
    // around and substr would throw. Only the tail is compared, so text reported ahead of the
    // expected line is tolerated.
    ASSERT_GE(e.size(), std::string(c.line).size()) << c.text;
    EXPECT_EQ(e.substr(e.size() - std::string(c.line).size()), c.line) << c.code << " " << c.text;
    if (c.code) {
      EXPECT_EQ(sh->lastErrorCode, c.code);
    }
  }
}

TEST_F(MsgTest, IndentationIsWrittenOnceAtTheStartOfALine) {
  {
    // The four expected spaces come from the two offsets built with true; the one built with false
    // adds nothing. The second wrOut continues a started line and so gets no indentation, while
    // "c" opens a new line and gets it again.
    Virova_ri::PrintOffset outer(true);
    Virova_ri::PrintOffset skipped(false);
    Virova_ri::PrintOffset inner(true);
    Virova_ri::wrOut("a");
    Virova_ri::wrOut("b");
    Virova_ri::newLn();
    Virova_ri::wrOut("c");
    Virova_ri::newLn();
    EXPECT_EQ(output(), "    ab\n    c\n");
  }
  // The offsets ended with their block, so this line starts at the left edge. The null string that
  // follows it must write nothing.
  Virova_ri::wrOut("d");
  Virova_ri::wrOut(KivString());
  Virova_ri::newLn();
  EXPECT_EQ(output(), "d\n");
}

TEST_F(MsgTest, InformationAndWarningsFollowTheirSwitches) {
  struct Case {
    bool on;
    bool warning;
    const char* text;
    const char* expected;
  } cases[] = {
      {true, false, "  x \t", " Info> x\n"},
      {false, false, "x", ""},
      {true, true, "careful", " Warning> careful\n"},
      {false, true, "careful", ""},
  };
  for (const Case& c : cases) {
    setSettingLogical(c.warning ? "l_warn" : "l_info", c.on);
    // The two channels are joined for the comparison, so a row passes whichever of them carries
    // the line, and a switched-off message must leave both empty.
    std::string e = errorsReported([&] {
      if (c.warning)
        Virova_ri::wrWarn(c.text);
      else
        Virova_ri::wrInfo(c.text);
    });
    EXPECT_EQ(e + output(), c.expected) << c.text;
  }
}

TEST_F(MsgTest, InformationListLabelsElements) {
  KivStringVector lines;
  lines.append("a");
  // With a label, an empty element prints the label alone, without number or colon, but it still
  // counts: "c" is numbered 3, not 2. With a null label there are no numbers, and the empty
  // element leaves just the prefix with its trailing space.
  lines.append("");
  lines.append("c");
  Virova_ri::wrInfo(lines, "T");
  EXPECT_EQ(output(), " Info> T 1: a\n Info> T\n Info> T 3: c\n");
  Virova_ri::wrInfo(lines, KivString());
  EXPECT_EQ(output(), " Info> a\n Info> \n Info> c\n");
}

// The rows amount to this rule: l_info must be on, and in addition either l_bug is on or the level
// is above 0. Unverbose takes level 1 back down to where it no longer counts, but it does not
// outweigh l_bug.
TEST_F(MsgTest, VerbosityCombinesLevelInformationAndDebug) {
  struct Case {
    bool info;
    bool bug;
    int level;
    bool unverbose;
    bool verbose;
  } cases[] = {
      {true, false, 0, false, false}, {true, false, 1, false, true},
      {true, true, 0, false, true},   {false, true, 1, false, false},
      {true, false, 1, true, false},  {true, true, 1, true, true},
  };
  for (const Case& c : cases) {
    setSettingLogical("l_info", c.info);
    setSettingLogical("l_bug", c.bug);
    {
      Virova_ri::Verbose level(c.level);
      if (c.unverbose) {
        Virova_ri::Unverbose less;
        EXPECT_EQ(Virova_ri::verbose(), c.verbose) << c.level;
      } else {
        EXPECT_EQ(Virova_ri::verbose(), c.verbose) << c.level;
      }
    }
    // Debug would keep verbose() true by itself, so it is switched off to let the answer depend on
    // the restored level. The check tells something only in the rows where l_info is on.
    setSettingLogical("l_bug", 0);
    EXPECT_FALSE(Virova_ri::verbose()) << "the level must be restored";
  }
}

TEST_F(MsgTest, ScopedOverridesRestoreUnlessPermanent) {
  {
    Virova_ri::LocallyDisableInfo quiet;
    EXPECT_FALSE(Virova_ri::l_info());
    // Written while the guard is alive; the output is read after the block, when l_info is on
    // again, and must still be empty.
    Virova_ri::wrInfo("hidden");
  }
  EXPECT_TRUE(Virova_ri::l_info());
  EXPECT_EQ(output(), "");

  bool flag = false;
  int number = 1;
  {
    Virova_ri::Locally<bool> a(flag, true);
    Virova_ri::Locally<int> b(number, 2);
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 2);
  }
  EXPECT_FALSE(flag);
  EXPECT_EQ(number, 1);
  {
    Virova_ri::Locally<bool> a(flag, true);
    Virova_ri::Locally<int> b(number, 2);
    // Declared after a and b, so it is destroyed before them and its pointers stay valid for its
    // whole life. setPermanent reaches both overrides through it, and their destructors then leave
    // the new values in place.
    Virova_ri::Locallies all;
    all.add(&a);
    all.add(&b);
    all.setPermanent();
  }
  EXPECT_TRUE(flag);
  EXPECT_EQ(number, 2);
}

// A total below the threshold keeps the line inactive (5 against 10), an equal one does not (10
// against 10), and a negative total passes whatever the threshold. With l_info off even a
// threshold of 0 does not help.
TEST_F(MsgTest, ProgressIsActiveOnlyForTheOutermostLargeEnoughLine) {
  struct Case {
    bool info;
    int total;
    int threshold;
    bool active;
  } cases[] = {
      {true, 0, 0, true},   {true, 5, 10, false}, {true, 10, 10, true},
      {true, -2, 10, true}, {false, 10, 0, false},
  };
  for (const Case& c : cases) {
    setSettingLogical("l_info", c.info);
    Virova_ri::Progress p("Loading", c.total, c.threshold, true);
    EXPECT_EQ(p.active, c.active) << c.total << " " << c.threshold;
    if (c.active) {
      // Its total of 100 is well above its threshold of 0, so only the outer line, which is still
      // alive, can be what keeps it inactive.
      Virova_ri::Progress nested("Inner", 100, 0, false);
      EXPECT_FALSE(nested.active);
      sh->userInterrupt = 1;
      EXPECT_TRUE(nested(1)) << "an inactive line never looks at the interrupt";
      EXPECT_EQ(sh->userInterrupt, 1);
      // The inactive line left the request pending, so it has to be cleared by hand before the
      // next row.
      sh->userInterrupt = 0;
    }
  }
  setSettingLogical("l_info", 1);
  Virova_ri::Progress again("After", 10, 0, true);
  EXPECT_TRUE(again.active) << "the marker is released by the destructor";
  drain(err);
}

TEST_F(MsgTest, ProgressStopsOnInterruptRequest) {
  {
    Virova_ri::Progress quiet("Soft", 200, 0, true);
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(quiet(i));
    // The last call passed 199 of 200, which is 99.5 percent, so the stored value is rounded down.
    EXPECT_EQ(quiet.lastPercent, 99);
    sh->userInterrupt = 1;
    // The last constructor argument selects how an interrupt ends the work: with true the call
    // returns false and the caller leaves its loop, with false it throws UserInterrupt. The soft
    // form also takes the request back, so the flag reads 0 afterwards.
    EXPECT_FALSE(quiet(50));
    EXPECT_TRUE(quiet.interrupted);
    EXPECT_EQ(sh->userInterrupt, 0);
  }
  {
    Virova_ri::Progress hard("Hard", 10, 0, false);
    sh->userInterrupt = 1;
    EXPECT_THROW(hard(3), UserInterrupt);
    // The mark has to be set before the exception leaves the call, since nothing after the throw
    // could set it.
    EXPECT_TRUE(hard.interrupted);
  }
  drain(err);
}

TEST_F(MsgTest, ChronometerReportsElapsedTime) {
  struct Case {
    const char* label;
    double ago;
    bool printZero;
    const char* expected;
  } cases[] = {
      {nullptr, 0.04, false, ""},
      {nullptr, 0.04, true, " Info> Processed time: 0.0s\n"},
      {"Querying", 0.12, false, " Info> Querying time: 0.1s\n"},
      {"", 125.3, false, " Info> Processed time: 2m 5s\n"},
  };
  // The clock prints only when verbose() holds, and with l_bug off that takes a level above 0.
  Virova_ri::Verbose level(1);
  for (const Case& c : cases) {
    {
      Virova_ri::ChronometerPrint clock;
      // Moving the start into the past stands in for waiting. The destructor prints the time, so
      // the inner block must end before output() is read. A null and an empty label both fall back
      // to "Processed", and a time that would show as 0.0s is dropped unless printZero is set.
      clock.start = Virova_ri::getSec() - c.ago;
      clock.label = c.label;
      clock.printZero = c.printZero;
    }
    EXPECT_EQ(output(), c.expected) << c.ago;
  }
  // The level 1 object is still alive here, so the empty output shows that the newer level
  // replaces the older one and is not added to it.
  Virova_ri::Verbose none(0);
  {
    Virova_ri::ChronometerPrint clock;
    clock.start = Virova_ri::getSec() - 5;
  }
  EXPECT_EQ(output(), "");
}

// Reads the whole file through getCharEol, up to the first 0.
std::string readAll(Virova_ri::LineFile& f) {
  std::string text;
  for (char c = f.getCharEol(); c; c = f.getCharEol()) text += c;
  return text;
}

// CR LF counts as one line end and a lone CR as another, so "a\r\nb\rc" gives two. A CR that is
// the last byte must also become a line end, although no byte follows to look at. The line count
// is the number of line ends read, so an unterminated last line is not included.
TEST_F(MsgTest, LineFileFoldsLineEnds) {
  struct Case {
    std::string bytes;
    std::string text;
    int lines;
  } cases[] = {
      {"a\r\nb\rc", "a\nb\nc", 2},
      {"\n\n", "\n\n", 2},
      {"x\r", "x\n", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    std::string path = home + "/lines.txt";
    testshell::writeFile(path, c.bytes);
    Virova_ri::LineFile f(path.c_str());
    // The length counts raw bytes, not characters delivered: the first row has 6 bytes but yields
    // 5 characters.
    EXPECT_EQ(f.length, static_cast<int64_t>(c.bytes.size()));
    f.startPass("Reading");
    EXPECT_EQ(readAll(f), c.text);
    EXPECT_EQ(f.line, c.lines);
    EXPECT_EQ(f.getCharEol(), 0) << "the end reads as 0 again";
    f.startPass("Again");
    EXPECT_EQ(readAll(f), c.text) << "a new pass starts over";
  }
  drain(err);
}

TEST_F(MsgTest, LineFileRejectsGrowthAndNulBytes) {
  struct Case {
    // The row with a zero byte passes its length explicitly, because a string built from the bare
    // literal would stop at that byte. getCharEol uses 0 to report the end, so a zero byte inside
    // the file has to be an error; otherwise the rest would be lost silently.
    std::string first;
    std::string appended;
    const char* message;
  } cases[] = {
      {"ab", "c", "Cannot read after EOF file "},
      {std::string("a\0b", 3), "", "Cannot read valid char file "},
  };
  for (const Case& c : cases) {
    std::string path = home + "/grow.txt";
    testshell::writeFile(path, c.first);
    Virova_ri::LineFile f(path.c_str());
    f.startPass("Reading");
    // Has to come after the LineFile is built, which is when the length is taken. That length is 2
    // for "ab", so the third byte lies beyond the expected end.
    if (!c.appended.empty()) testshell::writeFile(path, c.first + c.appended);
    try {
      readAll(f);
      ADD_FAILURE() << c.message;
    } catch (const KivError& e) {
      EXPECT_EQ(e.code(), 4674);
      EXPECT_EQ(std::string(e.message().c_str()),
                std::string(c.message) + KivString(path.c_str()).dressed().c_str());
    }
  }
  drain(err);
}

TEST_F(MsgTest, SoutHasOneClaimAtATime) {
  {
    Virova_ri::S_Out first("one");
    EXPECT_STREQ(settingText("s_out"), "one");
    try {
      // The constructor throws, so no destructor runs for this object. The first claim must
      // therefore be untouched: the flag is still on and the setting still reads "one".
      Virova_ri::S_Out second("two");
      ADD_FAILURE() << "a second claim";
    } catch (const KivError& e) {
      EXPECT_EQ(e.code(), 4809);
      EXPECT_EQ(std::string(e.message().c_str()), "s_out is being used");
    }
    EXPECT_TRUE(Virova_ri::S_Out::on);
    EXPECT_STREQ(settingText("s_out"), "one");
  }
  EXPECT_FALSE(Virova_ri::S_Out::on);
  EXPECT_STREQ(settingText("s_out"), "");
  Virova_ri::S_Out again("three");
  EXPECT_STREQ(settingText("s_out"), "three");
}

// A name that cannot be used at all gives 5023, and one already taken by something else gives
// 5024. A table name may be checked again as a table, which allows redefinition, but not as
// another type.
TEST_F(MsgTest, ShellNamesAreCheckedAgainstTheNameTable) {
  struct Case {
    const char* name;
    int type;
    unsigned short code;  // 0: accepted
    const char* message;
  } cases[] = {
      {"freshName", WD_TABLE, 0, nullptr},
      {"l_info", WD_TABLE, 5024, " name \"l_info\" is busy"},
      {"a b", WD_TABLE, 5023, "name \"a b\" is not valid"},
      {"", WD_TABLE, 5023, "name \"\" is not valid"},
  };
  for (const Case& c : cases) {
    try {
      Virova_ri::checkVekName(c.name, c.type);
      EXPECT_EQ(c.code, 0) << c.name;
    } catch (const KivError& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      if (c.message) {
        EXPECT_EQ(std::string(e.message().c_str()), c.message);
      }
    }
  }
  int type = 0;
  // Shows that the name is known to the shell, so the null below is caused by its type and not by
  // a failed look-up.
  ASSERT_NE(fnimnaValue("l_info", &type), nullptr);
  EXPECT_EQ(Virova_ri::name2vatb("l_info"), nullptr) << "not a table";
  EXPECT_EQ(Virova_ri::name2vatb("noSuchTable"), nullptr);
  run("group table t {1,2}\n");
  int index = -1;
  ASSERT_EQ(fnimna("t", &index), WD_TABLE) << reported;
  EXPECT_EQ(Virova_ri::name2vatb("t"), &sh->vatb[index]);
  EXPECT_THROW(Virova_ri::checkVekName("t", WD_LOGICAL), KivError);
  EXPECT_NO_THROW(Virova_ri::checkVekName("t", WD_TABLE));
  run("group table u {3}\n");
  // The index was looked up before u was created and still denotes t, so t is the one that
  // disappears from the list.
  sh->vatb[index].flags |= 0x2000u;
  KivStringVector tables = Virova_ri::vekTableNames();
  ASSERT_EQ(tables.size(), 1);
  EXPECT_STREQ(tables[0].c_str(), "u") << "a hidden table is left out";
  sh->vatb[index].flags &= ~0x2000u;
  tables = Virova_ri::vekTableNames();
  ASSERT_EQ(tables.size(), 2);
  EXPECT_STREQ(tables[0].c_str(), "t");
  EXPECT_STREQ(tables[1].c_str(), "u");
  // These 35 characters break the rules in several ways: too long, a leading digit, a hyphen,
  // spaces and a comma. The result must fit in 25 characters and pass the same check that a user's
  // name does.
  KivString made = Virova_ri::makeVekName("3-methyl butane, a long description");
  EXPECT_LE(made.length(), 25) << made.c_str();
  EXPECT_NO_THROW(Virova_ri::checkVekName(made, WD_TABLE)) << made.c_str();
}

// A blank is printable only between other characters; tab and 0x7f never are. Bytes of a UTF-8
// letter are printable but do not make a token. allowEmpty affects only the empty text, which is
// not a token either way.
TEST(VkcommonNames, PrintableAndTokens) {
  struct Case {
    std::string text;
    bool allowEmpty;
    bool printable;
    bool token;
  } cases[] = {
      {"", true, true, false},
      {"", false, false, false},
      {"a_1$#", false, true, true},
      {"a-b", false, true, false},
      {" a", false, false, false},
      {"a ", false, false, false},
      {"a b", false, true, false},
      {"a\tb", false, false, false},
      {"a\x7f", false, false, false},
      {"caf\xc3\xa9", false, true, false},
  };
  for (const Case& c : cases) {
    KivString s(c.text.c_str());
    EXPECT_EQ(Virova_ri::printable(s, c.allowEmpty), c.printable) << c.text;
    EXPECT_EQ(Virova_ri::isToken(s), c.token) << c.text;
  }
  EXPECT_FALSE(Virova_ri::printable(KivString(), false));
}

// Without case sensitivity, spellings that differ only in case share one counter but keep their
// own letters: NAME after two Names becomes NAME2. An empty name turns into X. With a limit of 3
// the text gives way to the suffix, so "abcdef" yields abc, ab1 to ab9 and then a10, and a blank
// left at the end by the cut is dropped. A limit of 0 means none.
TEST(VkcommonNames, InsertHandsOutEachNameOnce) {
  struct Case {
    bool caseSensitive;
    unsigned maxLength;
    std::vector<std::string> given;
    std::vector<std::string> names;
  } cases[] = {
      {false, 0, {"Name", "Name", "NAME", "name"}, {"Name", "Name1", "NAME2", "name3"}},
      {true, 0, {"Name", "NAME", "Name"}, {"Name", "NAME", "Name1"}},
      {false, 0, {"", "", "x"}, {"X", "X1", "x2"}},
      {false, 0, {" a ", " a "}, {" a ", " a 1"}},
      {false, 3, std::vector<std::string>(11, "abcdef"),
       {"abc", "ab1", "ab2", "ab3", "ab4", "ab5", "ab6", "ab7", "ab8", "ab9", "a10"}},
      {false, 3, {"ab c", "ab c"}, {"ab", "ab1"}},
  };
  for (const Case& c : cases) {
    Virova_ri::Names names(c.caseSensitive, c.maxLength);
    for (size_t i = 0; i < c.given.size(); ++i)
      EXPECT_EQ(std::string(names.insert(c.given[i].c_str()).c_str()), c.names[i])
          << c.given[i] << " #" << i;
  }
}

TEST(VkcommonNames, InsertFailsWhenNoSuffixFits) {
  Virova_ri::Names names(false, 1);
  // With one character available the suffix replaces the whole text. After "a" and the nine digits
  // the next suffix would be 10, which needs two places. The error quotes the full name asked for,
  // not the shortened one.
  std::vector<std::string> expected = {"a", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (const std::string& e : expected) EXPECT_EQ(std::string(names.insert("abc").c_str()), e);
  try {
    names.insert("abc");
    ADD_FAILURE() << "a two-digit suffix does not fit";
  } catch (const KivError& e) {
    EXPECT_EQ(e.code(), 4787);
    EXPECT_EQ(std::string(e.message().c_str()), "Cannot create a unique name for \"abc\"");
  }
}

TEST(VkcommonSystem, IpAddressesAndPorts) {
  struct Ip {
    const char* text;
    bool valid;
  } ips[] = {
      {"10.0.0.1", true},     {"255.255.255.255", true}, {"10.0.0", false},
      {"10.0.0.256", false},  {"10..0.1", false},        {"a.b.c.d", false},
      {"1.2.3.4.5", false},   {"1.2.3.-1", false},       {"", false},
  };
  // An address needs exactly four parts, each made of digits with a value up to 255; an empty part
  // or a sign is refused.
  for (const Ip& c : ips) EXPECT_EQ(Virova_ri::isIpAddress(c.text), c.valid) << c.text;

  struct Port {
    int n;
    unsigned short code;  // 0: accepted
  } ports[] = {{0, 0}, {65535, 0}, {65536, 4861}, {-1, 4860}};
  for (const Port& c : ports) {
    try {
      EXPECT_EQ(Virova_ri::int2port(c.n), c.n);
      EXPECT_EQ(c.code, 0) << c.n;
    } catch (const KivError& e) {
      EXPECT_EQ(e.code(), c.code) << c.n;
    }
  }
}

TEST(VkcommonSystem, HostNameIsKeptOnceSet) {
  const char* before = std::getenv("HOSTNAME");
  // Copied at once, because the pointer from getenv may become invalid when the environment
  // changes below.
  std::string saved = before ? before : "";
  unsetenv("HOSTNAME");
  // A missing variable gives null and is not remembered, which is why "alpha" can still be picked
  // up afterwards. The step needs a process in which no host name has been read yet, since a name
  // once read is kept.
  EXPECT_TRUE(Virova_ri::getHostName().isNull());
  Virova_ri::setEnv("HOSTNAME", "alpha", true);
  EXPECT_EQ(std::string(Virova_ri::getHostName().c_str()), "alpha");
  Virova_ri::setEnv("HOSTNAME", "beta", false);
  EXPECT_EQ(std::string(std::getenv("HOSTNAME")), "alpha") << "no overwrite";
  Virova_ri::setEnv("HOSTNAME", "beta", true);
  EXPECT_EQ(std::string(Virova_ri::getHostName().c_str()), "alpha") << "kept once read";
  if (before)
    setenv("HOSTNAME", saved.c_str(), 1);
  else
    unsetenv("HOSTNAME");
}

}  // namespace vkcommon_msg_test
