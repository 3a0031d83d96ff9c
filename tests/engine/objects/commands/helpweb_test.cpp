// Tests of the help and web commands: the quick help, manual sections
// rendered as terminal text, syntax lines from the manual, the query
// address of web, the table pages of web and what a page's script may do
// with them.
#include "engine/objects/commands/helpweb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace helpweb_test {

using testscript::Script;

const std::string kRule = std::string(79, '_') + "\n\n";

// A small manual: two command sections, a function entry and markup.
const char kManual[] =
    "<html><body>\n"
    "<!-- a comment with <b>tags</b> -->\n"
    "<h3><a name=\"translate\">translate</a></h3>\n"
    "<a name=\"translate_1\"></a>translate &lt;os_&gt; [r_factor]<br>\n"
    "<a name=\"translate_2\"></a>translate all<br>\n"
    "Text with &lt;b&gt; as text and <b>bold</b> words.\n"
    "<ul><li>first<li>second</ul>\n"
    "<ol><li>one<li>two</ol>\n"
    "<hr>\n"
    "<h3><a name=\"rotate\">rotate</a></h3>\n"
    "<a name=\"rotate_1\"></a>rotate &lt;os_&gt;<br>\n"
    "<hr>\n"
    "<b>Length( s_text )</b> <a href=\"#Length\">Length</a><br>\n"
    "</body></html>\n";

class HelpTest : public setscript::SetScriptTest {
protected:
  std::string manual(const std::string& text) {
    const std::string path = home + "/manual.htm";
    testshell::writeFile(path, text);
    return path;
  }
  // What the help command printed, escape sequences removed.
  std::string plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '\033') {
        while (i < text.size() && text[i] != 'm') i++;
        continue;
      }
      out += text[i];
    }
    return out;
  }
};

TEST_F(HelpTest, QuickHelpBetweenRules) {
  run("help\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(printed.compare(0, kRule.size(), kRule), 0) << printed;
  EXPECT_EQ(printed.compare(kRule.size(), 34, "--- QUICK HELP ------------------\n"), 0) << printed;
  EXPECT_NE(printed.find("\thelp web html # opens $VEKHOME/man/vekman.htm document\n"), std::string::npos);
  EXPECT_EQ(printed.substr(printed.size() - kRule.size()), kRule);
}

TEST_F(HelpTest, SectionsOfTheManual) {
  const std::string path = manual(kManual);
  run(("help input=\"" + path + "\" rotate\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(plain(printed), " rotate\n rotate <os_>\n" + kRule);

  run(("help input=\"" + path + "\" translate\n").c_str());
  const std::string text = plain(printed);
  EXPECT_NE(text.find(" translate <os_> [r_factor]\n translate all\n"), std::string::npos) << text;
  // Entities read once: the tag written as text prints as a tag.
  EXPECT_NE(text.find("Text with <b> as text and bold words."), std::string::npos) << text;
  EXPECT_NE(printed.find("\033[1mbold\033[m"), std::string::npos);
  EXPECT_NE(text.find("   * first\n   * second\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   1. one\n   2. two\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("rotate"), std::string::npos) << text;

  run(("help input=\"" + path + "\" nosuchtopic\n").c_str());
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
}

// A long paragraph on an 80-column terminal: lines of at most 80
// characters broken at blanks; a word longer than a line is cut with a
// backslash.
TEST_F(HelpTest, LongLinesBreakAtBlanks) {
  std::string words;
  for (int i = 0; i < 40; i++) words += "word" + std::to_string(i) + " ";
  const std::string path = manual("<a name=\"long\"></a>" + words + "\n<hr>\n<a name=\"huge\"></a>" +
                                  std::string(200, 'x') + "\n<hr>\n");
  run(("help input=\"" + path + "\" long\n").c_str());
  std::istringstream lines(plain(printed));
  std::string line, joined;
  int count = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '_') continue;
    EXPECT_LE(line.size(), 80u) << line;
    joined += line.substr(1) + " ";
    count++;
  }
  EXPECT_GE(count, 3);
  EXPECT_EQ(joined, words);

  run(("help input=\"" + path + "\" huge\n").c_str());
  std::istringstream cut(plain(printed));
  std::getline(cut, line);
  EXPECT_LE(line.size(), 80u);
  EXPECT_EQ(line.back(), '\\') << line;
}

TEST_F(HelpTest, BrokenTags) {
  run(("help input=\"" + manual("<a name=\"t\"></a>text <b broken\n") + "\" t\n").c_str());
  EXPECT_NE(reported.find("[1037] missing >-bracket in line 1"), std::string::npos) << reported;
  run(("help input=\"" + manual("line\n<a name=\"t\n") + "\" t\n").c_str());
  EXPECT_NE(reported.find("[1036] missing >-bracket in line 2"), std::string::npos) << reported;
}

TEST_F(HelpTest, SyntaxListings) {
  const std::string path = manual(kManual);
  run(("help input=\"" + path + "\" command \"trans*\"\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" translate <os_> [r_factor]\n translate all\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" transform   <undocumented>\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("rotate"), std::string::npos) << printed;
  run(("help input=\"" + path + "\" function \"Length\"\n").c_str());
  EXPECT_EQ(printed, " Length( s_text ) ==> #Length\n");
  run(("help input=\"" + path + "\" function \"Nof\"\n").c_str());
  EXPECT_EQ(printed, " Nof   <no parameters>\n");
}

// The shipped manual has a section per command and an entry per function.
TEST_F(HelpTest, ShippedManual) {
  run("help set\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(plain(printed).find(" set area"), std::string::npos) << printed;
  run("help command \"make\"\n");
  EXPECT_NE(printed.find(" make grob"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("<undocumented>"), std::string::npos) << printed;
  run("help function \"Path\"\n");
  EXPECT_NE(printed.find(" Path( "), std::string::npos) << printed;
}

// A page's script may render the installed manual only.
TEST_F(HelpTest, PageReadsOnlyTheManual) {
  const std::string path = manual(kManual);
  run(("help input=\"" + path + "\" translate\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251] " + path + ": a script from a web page cannot read this file"),
            std::string::npos)
      << reported;
  EXPECT_EQ(printed, "");
  run("help set\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find("set area"), std::string::npos);
}

class WebTest : public setscript::SetScriptTest {};

TEST_F(WebTest, QueryAddressFormat) {
  struct Case {
    const char* link;
    bool ok;
  };
  const Case cases[] = {
      {"http://q.example/query?uid=%s&db=%c", true},
      {"http://q.example/100%%/query?uid=%s&db=%c", true},
      {"http://q.example/query?db=%c&uid=%s", false},
      {"http://q.example/query?uid=%20s&db=%c", false},
      {"http://q.example/query?uid=%s&db=%c&x=%s", false},
      {"http://q.example/query?uid=%s", false},
      {"http://q.example/query?uid=%s&db=%c%n", false},
  };
  for (const Case& c : cases) {
    S_VAST* link = static_cast<S_VAST*>(fnimnaValue("s_webEntrezLink", nullptr));
    ASSERT_NE(link, nullptr);
    run(("s_webEntrezLink = \"" + std::string(c.link) + "\"\nweb 1234\n").c_str());
    if (c.ok)
      EXPECT_EQ(reported, "") << c.link;
    else
      EXPECT_NE(reported.find("[1041] s_webEntrezLink  must contain exactly 1 %s and 1 %c pattern"),
                std::string::npos)
          << c.link << ": " << reported;
  }
  const Script scripts[] = {
      {"web\n", "", "[1040] Syntax: web {T_table|u_EntrezRequest} . See also  `help web'"},
      {"web two words\n", "", "[1040] Syntax: web"},
      {"web \"http://a.example/\"\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// web T writes the table as an HTML page in the current directory (the
// file named in the command, else T.html) with links from the link tables;
// the words after link go to the page, never to the file name.
class WebTableTest : public WebTest {
protected:
  void SetUp() override {
    WebTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    testshell::writeFile(home + "/WEBLINK.tab", "DB\tDR\tLINK\nPDB\t%s\thttps://pdb.test/s/%4s\n");
    testshell::writeFile(home + "/auto.csv", "DB,DR\nPDB,[0-9]???*\n");
    S_VAST* vekhome = static_cast<S_VAST*>(fnimnaValue("s_vekhome", nullptr));
    ASSERT_NE(vekhome, nullptr);
    if (vekhome->vu && vekhome->vu != sh->emptyText) free(vekhome->vu);
    vekhome->vu = strdup(home.c_str());
    run(("read table \"" + home + "/auto.csv\" header mute name=\"WEBAUTOLINK\"\n").c_str());
    ASSERT_NE(csvTable("t", "id,n\n1hpv,3\n2hhb,4\n"), nullptr);
  }
};

TEST_F(WebTableTest, TheTableAsAnHtmlPage) {
  const char kLinked[] = "<td><a href=\"https://pdb.test/s/1hpv\">1hpv</a>";
  struct Case {
    const char* script;
    const char* file;
    const char* holds;
  };
  const Case cases[] = {
      {"web t\n", "t.html", "<td>1hpv\n<td>3\n"},
      {"web t \"page.html\"\n", "page.html", "<center>Table t</center>"},
      {"web t link t.id \"PDB\"\n", "t.html", kLinked},
      {"web t \"auto.html\" link t.id \"AUTO\"\n", "auto.html", kLinked},
      {"web t delete\n", "t.html", "<td>2hhb\n<td>4\n"},
  };
  for (const Case& c : cases) {
    std::remove((home + "/" + c.file).c_str());
    run(c.script);
    EXPECT_EQ(reported, "") << c.script;
    EXPECT_EQ(printed, std::string(" Info> 1 html table written to file  ") + c.file + "\n") << c.script;
    const std::string page = testshell::readFile(home + "/" + c.file);
    EXPECT_NE(page.find(c.holds), std::string::npos) << c.script << page;
    EXPECT_NE(page.find("</HTML>"), std::string::npos) << c.script;
  }
  // A link type the link table lacks writes no page.
  run("web t \"bad.html\" link t.id \"NONE\"\n");
  EXPECT_NE(reported.find("unrecognized s_DBtype. Your WEBLINK table allows \"PDB\""), std::string::npos) << reported;
  EXPECT_EQ(testshell::readFile(home + "/bad.html").find("<HTML>"), std::string::npos);
}

// Every form hands a document to a viewer: a page's script runs none and
// writes no page; its delete does not switch the question off.
TEST_F(WebTableTest, PageRunsNoForm) {
  setLogical("l_confirm", 1);
  const Script scripts[] = {
      {"web t delete\n", "", "[3250] web: a script from a web page cannot start a program"},
      {"web \"http://a.example/\"\n", "", "[3250] web: a script from a web page cannot start a program"},
      {"web 1234\n", "", "[3250] web: a script from a web page cannot start a program"},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  EXPECT_NE(access((home + "/t.html").c_str(), F_OK), 0);
  EXPECT_TRUE(settingOn("l_confirm"));
}

}  // namespace helpweb_test
