// Tests of the string-array and XML/JSON readers, called as the read
// command will call them: lines and their options, separators, files that
// are refused with no variable left, the page gate, and collections from
// XML and JSON (the JSON cases run once the expression evaluator exists).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testshell.h"

namespace rdarrays_test {

// Lets a test call a reader without the command loop. lex() turns one line into words held in the
// fixture's own pool and points sh->command at them, where the reader expects its arguments.
class ReadersTest : public testshell::ShellOutputTest {
protected:
  // Joins what errorsOf catches while f runs with what is then drained from err. The drain has to
  // come second, because f writes to err during the first step.
  template <class F>
  std::string errors(F f) {
    std::string e = testshell::errorsOf(f);
    return e + testshell::drain(err);
  }
  std::string path(const char* name) { return home + "/" + name; }
  // The words of a read command as the command loop would hand them over.
  void lex(const std::string& line) {
    // assign() clears each word, so no type or link of an earlier line is left over. It may also
    // move the storage, so word pointers from an earlier lex() must not be kept.
    pool.assign(VK_WORD_POOL, S_CMWD{});
    // Only the first call saves the shell's pool. On a second call sh->wordPool already points at
    // the fixture's pool, and saving that would lose the shell's own.
    if (!shellPool) shellPool = sh->wordPool;
    sh->wordPool = pool.data();
    free(sh->rawLine);
    // The shell owns rawLine and it is released with free(), so it gets a heap copy instead of a
    // pointer into the std::string.
    sh->rawLine = msncpy(line.c_str(), -1);
    sh->historyCurrent = nullptr;
    sh->evaluating = 1;
    ASSERT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordPool;
  }
  // rdSarray on the arguments; what it reported in *reported.
  int readSarray(const std::string& arguments, std::string* reported = nullptr) {
    lex("read " + arguments);
    int result = 0;
    std::string e = errors([&] { result = rdSarray(nullptr); });
    if (reported) *reported = e;
    return result;
  }
  // An unknown name and a variable of another type both give an empty list. A null element shows
  // up as "(null)" so that it differs from an empty line.
  std::vector<std::string> elements(const char* name) {
    int type = 0;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue(name, &type));
    std::vector<std::string> out;
    if (type != WD_SARRAY || !a) return out;
    for (int i = 0; i < a->size; i++) out.push_back(a->pt[i] ? a->pt[i] : "(null)");
    return out;
  }
  void TearDown() override {
    if (sh) {
      // pool is destroyed with the fixture, so the shell gets its own pool back and drops the
      // command pointer into ours before the base TearDown runs.
      if (shellPool) sh->wordPool = shellPool;
      sh->command = nullptr;
    }
    ShellOutputTest::TearDown();
  }
  std::vector<S_CMWD> pool;
  S_CMWD* shellPool = nullptr;
};

typedef std::vector<std::string> Lines;

TEST_F(ReadersTest, StringArraysLineByLine) {
  // Six lines, the third ending in a backslash and the fifth empty. The newline at the very end
  // does not open a seventh element.
  testshell::writeFile(path("names.txt"), "# head\nalpha\nbe\\\nta\n\ngamma\n");
  // "underline=2" skips two lines and "number=2" stops after two elements. "connect" joins a line
  // ending in a backslash to the next, with a space each for the backslash and the newline, hence
  // the two spaces in "be  ta". In the last case the limit counts joined lines: after the skipped
  // "# head" come "alpha" and "be  ta", made from three lines of the file.
  struct {
    std::string options;
    Lines elements;
  } cases[] = {
      {"", {"# head", "alpha", "be\\", "ta", "", "gamma"}},
      {"comment", {"alpha", "be\\", "ta", "", "gamma"}},
      {"underline=2", {"be\\", "ta", "", "gamma"}},
      {"number=2", {"# head", "alpha"}},
      {"connect comment", {"alpha", "be  ta", "", "gamma"}},
      {"none underline=1 number=2", {"alpha", "be  ta"}},
  };
  for (const auto& c : cases) {
    std::string reported;
    ASSERT_EQ(readSarray("\"" + path("names.txt") + "\" name=\"S_n\" " + c.options, &reported), 1)
        << c.options << ": " << reported;
    // The cases share one variable name, so this also shows that a second read replaces the former
    // elements instead of adding to them.
    EXPECT_EQ(elements("S_n"), c.elements) << c.options;
  }
  // The information line names what was read.
  std::string reported;
  ASSERT_EQ(readSarray("\"" + path("names.txt") + "\" name=\"S_n\" number=1", &reported), 1);
  EXPECT_NE(reported.find(" Info> 1 elements of sarray 'S_n' loaded from " + path("names.txt")),
            std::string::npos)
      << reported;
  ASSERT_EQ(readSarray("\"" + path("names.txt") + "\" name=\"S_n\" number=1 mute", &reported), 1);
  EXPECT_EQ(reported, "");
}

TEST_F(ReadersTest, StringArraysFromSeparatedText) {
  // The separator works as a whole string: the single ';' in "c;d" does not split, and with a
  // separator given the newline is ordinary text too.
  testshell::writeFile(path("list.txt"), "a;;b c;d\ne");
  ASSERT_EQ(readSarray("\"" + path("list.txt") + "\" name=\"S_p\" separator=\";;\""), 1);
  EXPECT_EQ(elements("S_p"), (Lines{"a", "b c;d\ne"}));
}

TEST_F(ReadersTest, TheVariableIsNamedAfterTheFile) {
  // Without name= the directory and the extension are dropped, and the '-', which a variable name
  // cannot hold, becomes '_'.
  testshell::writeFile(path("my-list.txt"), "x\n");
  ASSERT_EQ(readSarray("\"" + path("my-list.txt") + "\""), 1);
  EXPECT_EQ(elements("my_list"), Lines{"x"});
}

TEST_F(ReadersTest, FilesThatAreNoStringArraysLeaveNoVariable) {
  // The hex escape ends at 'r', which is no hex digit, so the content is one byte above 127,
  // "rest" and a newline: six bytes.
  testshell::writeFile(path("binary.dat"), std::string("\xC8rest\n", 6));
  std::string reported;
  EXPECT_EQ(readSarray("\"" + path("binary.dat") + "\" name=\"S_bin\"", &reported), 0);
  EXPECT_NE(reported.find("[3588] Sorry, but the stuff in file  " + path("binary.dat") +
                          "  does not look like a string array"),
            std::string::npos)
      << reported;
  EXPECT_EQ(fnimna("S_bin", nullptr), WD_UNKNOWN);
  EXPECT_EQ(sh->gbfibf, nullptr);  // the input buffer is closed
  EXPECT_EQ(readSarray("\"" + path("missing.txt") + "\" name=\"S_m\"", &reported), 0);
  EXPECT_NE(reported.find("[2779] sarray \"" + path("missing.txt") + "\" not found"),
            std::string::npos)
      << reported;
  EXPECT_EQ(fnimna("S_m", nullptr), WD_UNKNOWN);
}

TEST_F(ReadersTest, PageScriptsReadOnlyWhatTheGateAllows) {
  testshell::writeFile(path("secret.txt"), "password\n");
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  testshell::writeFile(priv + "own.txt", "mine\n");
  // This flag marks the input as coming from a page. It is set after the files and the private
  // directory exist, so that only the reads below meet the gate.
  sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  std::string reported;
  EXPECT_EQ(readSarray("\"" + path("secret.txt") + "\" name=\"S_s\"", &reported), 0);
  EXPECT_NE(reported.find("a script from a web page cannot read this file"), std::string::npos)
      << reported;
  EXPECT_EQ(fnimna("S_s", nullptr), WD_UNKNOWN);
  lex("read");
  EXPECT_EQ(errors([&] { EXPECT_EQ(rdXmlOrJSON(path("secret.txt").c_str(), "h_s", 0), 0); })
                .find("cannot read this file") != std::string::npos,
            true);
  EXPECT_EQ(readSarray("\"" + priv + "own.txt\" name=\"S_o\"", &reported), 1) << reported;
  EXPECT_EQ(elements("S_o"), Lines{"mine"});
  // The library file names stay the console's.
  Lines libraries = elements("LIBRARY.res");
  EXPECT_EQ(readSarray("\"" + priv + "own.txt\" name=\"LIBRARY.res\"", &reported), 0);
  EXPECT_NE(reported.find("a script from a web page cannot change this setting"), std::string::npos)
      << reported;
  EXPECT_EQ(elements("LIBRARY.res"), libraries);
  sh->inputSource.lineMode &= ~CMFI_AUTO_STARTUP;
  pageRemovePrivateDir();
}

TEST_F(ReadersTest, XmlIntoACollection) {
  testshell::writeFile(path("doc.xml"), "<root><item>one</item><item>two</item></root>");
  lex("read");
  // The name is given without its extension, and doc.xml is found. The message checked below
  // quotes the name as it was passed, not the file that was opened.
  std::string reported = errors([&] { EXPECT_EQ(rdXmlOrJSON(path("doc").c_str(), "h_doc", 1ULL << 59), 1); });
  int type = 0;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue("h_doc", &type));
  ASSERT_EQ(type, WD_PARRAY) << reported;
  // The variable is an array with a single element, and that element is the map holding the whole
  // document.
  EXPECT_EQ(p->itemKind, PT_COLLECTION);
  ASSERT_EQ(p->size, 1);
  const KivVariantMap* map = static_cast<const KivVariantMap*>(p->pt[0]);
  EXPECT_GT(map->count(), 0);
  EXPECT_NE(reported.find(" entries read from '" + path("doc") + "' into 'h_doc'"), std::string::npos)
      << reported;
}

TEST_F(ReadersTest, JsonIntoACollection) {
  testshell::writeFile(path("data.json"), "{\"a\": 1, \"b\": [1, 2]}");
  lex("read");
  std::string reported;
  int result = 0;
  reported = errors([&] { result = rdXmlOrJSON(path("data.json").c_str(), "h_json", 0); });
  ASSERT_EQ(result, 1) << reported;
  int type = 0;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue("h_json", &type));
  ASSERT_EQ(type, WD_PARRAY);
  const KivVariantMap* map = static_cast<const KivVariantMap*>(p->pt[0]);
  // Only the top-level keys "a" and "b" count; the two numbers inside the list do not.
  EXPECT_EQ(map->count(), 2);
}

TEST_F(ReadersTest, BrokenJsonLeavesNoVariable) {
  // The text stops where the value of "a" should start, so the parser fails after the file was
  // opened. That is why the closed input buffer is checked as well.
  testshell::writeFile(path("bad.json"), "{\"a\": ");
  lex("read");
  std::string reported = errors([&] { EXPECT_EQ(rdXmlOrJSON(path("bad.json").c_str(), "h_bad", 0), 0); });
  EXPECT_NE(reported.find("Error while parsing JSON message: '"), std::string::npos) << reported;
  EXPECT_EQ(fnimna("h_bad", nullptr), WD_UNKNOWN);
  EXPECT_EQ(sh->gbfibf, nullptr);
}

}  // namespace rdarrays_test
