// Tests of the environment services: the numeric locale (applied to one
// thread only, "C" again afterwards), the locale check, the date format
// setting, date arithmetic, documentation links and the script lookup.
#include "engine/shell/interp/environ.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstring>
#include <string>
#include <thread>

#include "base/values/kivdate.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace environ_test {

using testshell::drain;

// Gives the tests typed access to the shell's settings by name. The helpers do not check the type
// they find, so each must be called with a name of its own kind.
class EnvironTest : public testshell::ShellOutputTest {
protected:
  S_VAST* str(const char* name) {
    int type = 0;
    return static_cast<S_VAST*>(fnimnaValue(name, &type));
  }
  void setStr(const char* name, const char* value) {
    S_VAST* s = str(name);
    // The shared empty text is left alone; any other value is freed before it is replaced. msncpy
    // supplies a heap copy, so the next call can free it in turn.
    if (s->vu != sh->emptyText) free(s->vu);
    s->vu = msncpy(value, -1);
  }
  S_VAPREF* pref(const char* name) {
    int type = 0;
    return static_cast<S_VAPREF*>(fnimnaValue(name, &type));
  }
};

// Reports the decimal point in force for the calling thread, so the same function can be run on
// two threads and compared.
const char* decimalPoint() { return localeconv()->decimal_point; }

// A locale with a decimal comma when the machine has one.
const char* commaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    // newlocale only builds a locale object and switches nothing; null means that the machine
    // lacks that locale. The object is freed at once because only the name is wanted.
    locale_t l = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (l) {
      freelocale(l);
      return name;
    }
  }
  return nullptr;
}

TEST_F(EnvironTest, LocaleStaysWithItsThread) {
  // For "C" nothing is switched and the result is 0, so the restore that follows has nothing to
  // undo and also gives 0.
  EXPECT_EQ(setLocaleFromPreference(), 0);  // "C": nothing to do
  EXPECT_EQ(restoreLocale(), 0);
  const char* name = commaLocale();
  // The skip comes after the "C" checks, so those run on every machine.
  if (!name) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  setStr("TOOLS.internationalLocale", name);
  // A result of 1 means that the thread now has its own locale, which restoreLocale must take
  // back.
  ASSERT_EQ(setLocaleFromPreference(), 1);
  EXPECT_STREQ(decimalPoint(), ",");
  // currentLconv is set only between the switch and the restore, and is null again afterwards.
  ASSERT_NE(currentLconv, nullptr);
  EXPECT_STREQ(currentLconv->decimal_point, ",");
  std::string other;
  std::thread t([&other] { other = decimalPoint(); });
  // The join comes before other is read, so the two threads never touch the string at the same
  // time.
  t.join();
  EXPECT_EQ(other, ".");  // another thread keeps "C"
  EXPECT_EQ(restoreLocale(), 1);
  EXPECT_STREQ(decimalPoint(), ".");
  EXPECT_EQ(currentLconv, nullptr);
  // Called with a null name, setlocale only asks for the process-wide locale, which must not have
  // been touched.
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(EnvironTest, UpdateLocale) {
  pref("TOOLS.internationalSettings")->current = 2;
  setStr("TOOLS.internationalLocale", "xx_NOWHERE.none");
  testing::internal::CaptureStderr();
  updateCurrentLocale(0);
  // The message may arrive on the process's stderr or on the shell's own error stream, so both are
  // joined. Draining also empties the stream, and the quiet call below is judged by its own output
  // alone.
  std::string errors = testing::internal::GetCapturedStderr() + drain(err);
  EXPECT_STREQ(str("TOOLS.internationalLocale")->vu, "C");
  EXPECT_NE(errors.find("cannot set current locale to 'xx_NOWHERE.none'"), std::string::npos);
  // The first call replaced the unknown name by "C", so it has to be set again to provoke the same
  // failure.
  setStr("TOOLS.internationalLocale", "xx_NOWHERE.none");
  testing::internal::CaptureStderr();
  updateCurrentLocale(0x40000);  // quiet
  errors = testing::internal::GetCapturedStderr() + drain(err);
  EXPECT_EQ(errors, "");
  pref("TOOLS.internationalSettings")->current = 0;
  updateCurrentLocale(0x40000);
  EXPECT_STREQ(str("TOOLS.internationalLocale")->vu, "C");
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(EnvironTest, DateFormatIsTheSetting) {
  EXPECT_STREQ(getDateFormat(), "%Y-%m-%d");
  setStr("TOOLS.dateFormat", "%d.%m.%Y");
  // The new value shows at once, so the format is not remembered from the first call.
  EXPECT_STREQ(getDateFormat(), "%d.%m.%Y");
}

TEST_F(EnvironTest, ChemicalLineEndFollowsTheSetting) {
  // window gives CR LF, auto and unix LF; a value outside the choices
  // leaves the line end as it was.
  struct Case {
    int choice;
    const char* before;
    const char* after;
  };
  // In the first three rows the line end before the call differs from the expected one, so a call
  // that does nothing would fail. The last row uses choice 7, which is none of the choices, and
  // expects no change.
  const Case cases[] = {{1, "\n", "\r\n"}, {0, "\r\n", "\n"}, {2, "\r\n", "\n"}, {7, "\r\n", "\r\n"}};
  S_VAPREF* p = pref("TOOLS.sdfNewlineType");
  ASSERT_NE(p, nullptr);
  const int kept = p->current;
  for (const Case& c : cases) {
    ChemicalData::newline = c.before;
    p->current = c.choice;
    setNewlineStyleFromPref();
    EXPECT_STREQ(ChemicalData::newline, c.after) << c.choice;
  }
  p->current = kept;
  // The line end is a static member that outlives this test, so it is put back for the tests that
  // run later.
  ChemicalData::newline = "\n";
}

TEST_F(EnvironTest, DateArithmetic) {
  KivDate d(static_cast<time_t>(1709294400));  // 2024-03-01 12:00 UTC
  KivDate e = d;
  date_add(e, 1.5);
  // One and a half days are 1.5 * 86400 = 129600 seconds.
  EXPECT_EQ(e.to_time_t() - d.to_time_t(), 129600);
  KivDate f = d;
  // date_add changes its first argument, which is why it works on copies and d stays the fixed
  // point for the comparisons.
  date_add(f, 2);
  // The difference is the first date minus the second, counted in days.
  EXPECT_DOUBLE_EQ(date_diff(f, d), 2.0);
  EXPECT_EQ(date_compare(d, d), 0);
  EXPECT_EQ(date_compare(f, d), 1);
  EXPECT_EQ(date_compare(d, f), -1);
  EXPECT_EQ(date_to_int(d), static_cast<long>(d.to_time_t()));
}

struct Link {
  const char* link;
  const char* commands;  // null: the null string
};

TEST_F(EnvironTest, DocumentationLinks) {
  int index = -1;
  ASSERT_EQ(mkshva("s_show", WD_STRING, &index), 1);
  sh->vast[index].vu = msncpy("print 1", -1);
  // This flag is what makes a string variable a script; s_plain below holds commands too but goes
  // without it, and its link must give nothing.
  sh->vast[index].flags |= VA_COMMAND_TEXT;
  ASSERT_EQ(mkshva("s_plain", WD_STRING, &index), 1);
  sh->vast[index].vu = msncpy("print 2", -1);
  // There are three outcomes. A good link becomes a command, with a numeric slide index left bare
  // and any other one quoted. A viewpoint, slide or script link that cannot be used gives the null
  // string. Any other link comes back unchanged.
  const Link links[] = {
      {"#vek/viewpoint/vp1", "set view vp1"},
      {"#vek/slide/show/3", "display slide=show index=3 smooth"},
      {"#vek/slide/show/first", "display slide=show index=\"first\" smooth"},
      {"#vek/slide/show", nullptr},
      {"#vek/script/s_show", "print 1"},
      {"#vek/script/s_plain", nullptr},  // not marked as a script
      {"#vek/script/nothing", nullptr},
      {"#vek/other/x", "#vek/other/x"},
      {"#vek/noslash", "#vek/noslash"},
      {"http://example.org/", "http://example.org/"},
      // Parts that are no names inject nothing.
      {"#vek/viewpoint/v1;unix rm -rf x", nullptr},
      {"#vek/slide/s;q/1", nullptr},
      {"#vek/slide/show/a\"b", nullptr},
  };
  for (const Link& l : links) {
    KivString c = getCommandsForVekdocLink(l.link);
    if (l.commands)
      EXPECT_STREQ(c.c_str(), l.commands) << l.link;
    else
      EXPECT_TRUE(c.isNull()) << l.link << " gave " << c.c_str();
  }
}

TEST_F(EnvironTest, HrefEscapes) {
  // The slash separates the parts of a link, so one inside a part has to be written differently:
  // as a backslash and a bar.
  EXPECT_STREQ(escapeVekHref("a/b").c_str(), "a\\|b");
  EXPECT_STREQ(unescapeVekHref("a\\|b").c_str(), "a/b");
  // Only the round trip is checked here; how quotes and line ends look in between is left open.
  EXPECT_STREQ(unescapeVekHref(escapeVekHref("x/\"y\"\n").c_str()).c_str(), "x/\"y\"\n");
}

TEST_F(EnvironTest, ScriptLookup) {
  int index = -1;
  ASSERT_EQ(mkshva("s_run", WD_STRING, &index), 1);
  sh->vast[index].flags |= VA_COMMAND_TEXT;
  // The result is the variable's own entry in the shell's table, not a copy.
  EXPECT_EQ(script_find_by_name("s_run"), &sh->vast[index]);
  ASSERT_EQ(mkshva("s_text", WD_STRING, &index), 1);
  // A string variable without the mark is not found, even though the name fits exactly.
  EXPECT_EQ(script_find_by_name("s_text"), nullptr);
  ASSERT_EQ(mkshva("n_int", WD_INTEGER, &index), 1);
  EXPECT_EQ(script_find_by_name("n_int"), nullptr);
  EXPECT_EQ(script_find_by_name("missing"), nullptr);
  // No name, an empty one, a built-in string without the mark, and a
  // pattern that would match the script.
  EXPECT_EQ(script_find_by_name(nullptr), nullptr);
  EXPECT_EQ(script_find_by_name(""), nullptr);
  EXPECT_EQ(script_find_by_name("s_out"), nullptr);
  EXPECT_EQ(script_find_by_name("s_r*"), nullptr);
}

}  // namespace environ_test

// The program's directory as the console records it: only an absolute
// path has one; the answer is worked out once per recording.
TEST(ProgramPathTest, DirectoryOfAnAbsolutePathOnly) {
  // The directory is given without a closing slash, except for a program in the root, where the
  // slash is all there is: "/vkb" gives "/".
  struct Case {
    const char* recorded;
    const char* dir;  // null: none
  } cases[] = {{"/usr/bin/vkb", "/usr/bin"}, {"/vkb", "/"}, {"vkb", nullptr},
               {"./build/vkb", nullptr}, {"", nullptr}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    recordProgramPath(c.recorded);
    const char* dir = absolute_path_of_excutable();
    if (c.dir)
      EXPECT_STREQ(dir, c.dir) << c.recorded;
    else
      EXPECT_EQ(dir, nullptr) << (c.recorded ? c.recorded : "(null)");
    // This compares addresses and not texts: a second question must return the very same stored
    // answer.
    EXPECT_EQ(absolute_path_of_excutable(), dir) << "kept";
  }
  // Clears the record, so that no later test sees a path from the table.
  recordProgramPath(nullptr);
  EXPECT_FALSE(isInGUIThread());
  EXPECT_EQ(dbtableIndex(nullptr, 0, 0), nullptr);
}
