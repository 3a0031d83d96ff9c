// Tests of the integer-array, string-array, string and preference files
// on write command lines: elements with and without number and append,
// the default names (own, temporary, the only one, all), virtual arrays
// through wr, one string as raw text, string variables in the "#>s"
// form, a preference in the "#>pre" form, and the errors that write
// nothing.
#include "engine/projectfile/valuetext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/writeline.h"

namespace valuetext_test {

// Tests of the writers behind the write command, one helper method per command word. Each helper
// gives call, from the base fixture, a command line, its command word and a lambda that runs the
// writer, and returns the writer's result. The tests then compare three traces of that run: the
// file on disk, the text in printed and the errors in reported. Rows of a table share one shell
// and one directory, so a later row can build on the file an earlier one left.
class ValueTextTest : public writeline::WriteLineTest {
protected:
  // take stands inside the lambda, so the array is fetched when call runs the writer and not while
  // the arguments of call are being built.
  int iarray(const std::string& words) {
    return call(words, cm_iarray, [] { return wrIarray(take<S_VAIIAY>(WD_IARRAYCONST)); });
  }
  int sarray(const std::string& words) {
    return call(words, cm_sarray, [] { return wrSarray(take<S_VASTAY>(WD_SARRAYCONST)); });
  }
  // flags goes by value into the lambda and on to wrString. With the default 0 a bare file name
  // gets the .html extension; WRSTRING_RAW_PATH keeps the name as given.
  int string(const std::string& words, unsigned long long flags = 0) {
    return call(words, cm_string, [=] { return wrString(flags); });
  }
  // Shares the command word with string() but runs wrStringAll, which writes named variables as
  // "#>s" blocks instead of one raw text. Nothing is taken beforehand: the writer gets the names
  // from the command line itself.
  int strings(const std::string& words) { return call(words, cm_string, [] { return wrStringAll(); }); }
  // The preference is handed over as a pointer, so the words hold just the file name and any
  // options.
  int preference(const std::string& words, S_VAPREF* p) {
    return call(words, cm_preference, [=] { return wrPref(p); });
  }
};

// One write that must succeed. content is the whole file after the call, not just what the call
// added, and info is everything printed by it.
struct Case {
  const char* words;
  const char* file;
  const char* content;
  const char* info;
};

TEST_F(ValueTextTest, IntegerAndStringArrays) {
  // The empty middle element of S shows that an empty string still takes a line of its own: a bare
  // line end without numbers, "2 " with them.
  run("I = {1, 2, 3}\nS = {\"a b\", \"\", \"c\"}\n");
  // The order matters for i.iar: the second row replaces the plain list by the numbered one, and
  // the third appends 1, 2, 3 to that. Without a file name the variable's name is used, and an
  // array constant, having no name, goes to iarray.iar.
  const Case ints[] = {
      {"iarray I \"i\"", "i.iar", "1\n2\n3\n", " Info> 1 iarray written to file  i.iar\n"},
      {"iarray number I \"i\"", "i.iar", "1 1\n2 2\n3 3\n", " Info> 1 iarray written to file  i.iar\n"},
      {"iarray I \"i\" append", "i.iar", "1 1\n2 2\n3 3\n1\n2\n3\n", " Info> 1 iarray appended to file  i.iar\n"},
      {"iarray I", "I.iar", "1\n2\n3\n", " Info> 1 iarray written to file  I.iar\n"},
      {"iarray {-4, 5}", "iarray.iar", "-4\n5\n", " Info> 1 iarray written to file  iarray.iar\n"},
  };
  for (const Case& c : ints) {
    EXPECT_EQ(iarray(c.words), 1) << c.words << ": " << reported;
    EXPECT_EQ(file(c.file), c.content) << c.words;
    EXPECT_EQ(printed, c.info) << c.words;
  }
  // A name that already has an extension keeps it: n.txt does not become n.txt.sar.
  const Case texts[] = {
      {"sarray S", "S.sar", "a b\n\nc\n", " Info> 1 sarray written to file  S.sar\n"},
      {"sarray S number \"n.txt\"", "n.txt", "1 a b\n2 \n3 c\n", " Info> 1 sarray written to file  n.txt\n"},
      {"sarray {\"x\"}", "sarray.sar", "x\n", " Info> 1 sarray written to file  sarray.sar\n"},
  };
  for (const Case& c : texts) {
    EXPECT_EQ(sarray(c.words), 1) << c.words << ": " << reported;
    EXPECT_EQ(file(c.file), c.content) << c.words;
    EXPECT_EQ(printed, c.info) << c.words;
  }
}

TEST_F(ValueTextTest, AllArraysOfAStore) {
  // Both empty-store errors must be tried before the first run, which makes an array.
  EXPECT_EQ(iarray("iarray"), 0);
  EXPECT_NE(reported.find("[2806] integer arrays not loaded/created"), std::string::npos) << reported;
  EXPECT_EQ(sarray("sarray"), 0);
  EXPECT_NE(reported.find("[2810] string arrays not loaded/created"), std::string::npos) << reported;
  // The only array names the file; several go to the common name, each
  // numbered from 1.
  run("one = {\"x\"}\n");
  EXPECT_EQ(sarray("sarray"), 1) << reported;
  EXPECT_EQ(file("one.sar"), "x\n");
  // The array one is still there, so the store now holds two string arrays and the common name
  // sarrays.sar is used.
  run("two = {\"y\", \"z\"}\nk = {7}\nm = {8, 9}\n");
  EXPECT_EQ(sarray("sarray number"), 1) << reported;
  EXPECT_EQ(file("sarrays.sar"), "1 x\n1 y\n2 z\n");
  EXPECT_EQ(printed, " Info> 2 sarrays written to file  sarrays.sar\n");
  EXPECT_EQ(iarray("iarray number"), 1) << reported;
  EXPECT_EQ(file("iarrays.iar"), "1 7\n1 8\n2 9\n");
  EXPECT_EQ(printed, " Info> 2 iarrays written to file  iarrays.iar\n");
}

TEST_F(ValueTextTest, VirtualArraysGoThroughTheShowWriter) {
  // The elements of a virtual array come from its database, which this
  // build cannot reach: its header is written and the failure reported.
  int index = variable("vi", WD_IARRAY);
  // A size of -1 marks the array as virtual, which sends the write down the other path.
  sh->vaiiay[index].size = -1;
  EXPECT_EQ(iarray("iarray vi \"v\""), 0);
  // The call returns 0 and yet leaves a file behind, holding the header line alone.
  EXPECT_EQ(file("v.iar"), "#>I vi\n");
  EXPECT_NE(reported.find(" Warning> [335] the virtual integer array can not be properly written to file  v.iar"),
            std::string::npos)
      << reported;
}

TEST_F(ValueTextTest, ArrayUsageErrorsWriteNothing) {
  run("I = {1}\nS = {\"a\"}\n");
  struct Error {
    // The rows call different helpers, so each holds a closure that runs in the loop below and not
    // while the table is built.
    std::function<int()> write;
    const char* file;
    const char* message;
  } cases[] = {
      {[&] { return iarray("iarray I \"x\" 5"); }, "x.iar",
       "[2807] wrong arguments. usage: write [append|number] iarray \"file\""},
      {[&] { return iarray("iarray I \"x\" \"y\""); }, "y.iar",
       "[2807] wrong arguments. usage: write [append|number] iarray \"file\""},
      {[&] { return sarray("sarray S \"x\" real"); }, "x.sar",
       "[2811] wrong arguments. usage: write [append|number] sarray \"file\""},
  };
  for (const Error& c : cases) {
    EXPECT_EQ(c.write(), 0) << c.message;
    EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(exists(c.file)) << c.file;
    // The second row names two files, x and y. c.file covers y.iar, so x.iar is checked apart to
    // show that neither was made.
    EXPECT_FALSE(exists("x.iar"));
  }
}

TEST_F(ValueTextTest, OneStringAsRawText) {
  run("s = \"x\"\n");
  // The script line makes the variable; its text with a real line end is set here.
  setString("s", "line one\nline two");
  // The second row relies on the first having written page.html. As no line end is added, the
  // appended text starts right behind the old one: "line twoline one".
  const Case cases[] = {
      // Its own line ends, none added.
      {"string s \"page\"", "page.html", "line one\nline two", " Info> 1 string written to file  page.html\n"},
      {"string s \"page\" append", "page.html", "line one\nline twoline one\nline two",
       " Info> 1 string appended to file  page.html\n"},
      {"string \"plain\" \"own.txt\"", "own.txt", "plain", " Info> 1 string written to file  own.txt\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(string(c.words), 1) << c.words << ": " << reported;
    EXPECT_EQ(file(c.file), c.content) << c.words;
    EXPECT_EQ(printed, c.info) << c.words;
  }
  // The raw-path flag adds no extension.
  EXPECT_EQ(string("string s \"bare\"", WRSTRING_RAW_PATH), 1) << reported;
  EXPECT_EQ(file("bare"), "line one\nline two");
  EXPECT_FALSE(exists("bare.html"));
  // The first and last rows have the same words and differ in flags alone: a missing name is
  // refused as such by default, while with the raw path the writer gets as far as trying to open a
  // file.
  struct Error {
    const char* words;
    unsigned long long flags;
    const char* message;
  } errors[] = {
      {"string s", 0, "[2802] file name not specified"},
      {"string s \"f\" 5", 0, "[2801] wrong arguments. usage: write [append] string \"file\""},
      {"string s", WRSTRING_RAW_PATH, "[3180] could not open file    for mode \"wb\""},
  };
  for (const Error& e : errors) {
    EXPECT_EQ(string(e.words, e.flags), 0) << e.words;
    EXPECT_NE(reported.find(e.message), std::string::npos) << e.words << ": " << reported;
    EXPECT_EQ(printed, "") << e.words;
  }
  EXPECT_FALSE(exists("f.html"));
}

TEST_F(ValueTextTest, StringVariablesInTheirTextForm) {
  run("a = \"x\"\nb = \"y z\"\nfn = \"\"\n");
  // The lexer makes blanks of tabs: a name with one comes from a variable.
  setString("fn", "bad\tname");
  // The last word is the file name and the words before it are the variables to write.
  EXPECT_EQ(strings("string a b \"all.txt\""), 1) << reported;
  EXPECT_EQ(file("all.txt"), "#>s a\nx\n#>s b\ny z\n");
  EXPECT_EQ(printed, " Info> 2 strings written to file  all.txt\n");
  // The count in the message is that of this call: one string appended, though the file then holds
  // three blocks.
  EXPECT_EQ(strings("string append b \"all.txt\""), 1) << reported;
  EXPECT_EQ(file("all.txt"), "#>s a\nx\n#>s b\ny z\n#>s b\ny z\n");
  EXPECT_EQ(printed, " Info> 1 string appended to file  all.txt\n");
  // In the second row fn stands in the file name's place, so its value, the name with the tab, is
  // what gets refused.
  struct Error {
    const char* words;
    const char* message;
  } errors[] = {
      {"string", "[2786] no file name provided"},
      {"string a fn", "[2787] string 'bad\tname' does not look like a file name"},
      // A literal is no string variable.
      {"string \"lit\" \"lit.txt\"", "[2788] wrong arguments. usage: write [append] string \"file\""},
  };
  for (const Error& e : errors) {
    EXPECT_EQ(strings(e.words), 0) << e.words;
    EXPECT_NE(reported.find(e.message), std::string::npos) << e.words << ": " << reported;
    EXPECT_EQ(printed, "") << e.words;
  }
  EXPECT_FALSE(exists("bad\tname"));
  EXPECT_FALSE(exists("lit.txt"));
}

TEST_F(ValueTextTest, PreferenceInItsTextForm) {
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("minimizeMethod", &type));
  // The cast above is made before the type is known, so this check has to come before any use of
  // p.
  ASSERT_EQ(type, WD_PREFERENCE);
  // Makes sure that items[1], used below, exists.
  ASSERT_GT(p->nItems, 1);
  // current is an index into items, so 1 selects items[1], the text expected in the file.
  p->current = 1;
  EXPECT_EQ(preference("preference \"pref\"", p), 1) << reported;
  EXPECT_EQ(file("pref"), std::string("#>pre minimizeMethod\n") + p->items[1] + "\n");
  EXPECT_EQ(printed, " Info> 1 preference written to file  pref\n");
  EXPECT_EQ(preference("preference \"pref\" 3", p), 0);
  EXPECT_NE(reported.find("[2789] wrong arguments. usage: write [append] preference \"file\""), std::string::npos)
      << reported;
  EXPECT_EQ(preference("preference", p), 0);
  EXPECT_NE(reported.find("[2802] file name not specified"), std::string::npos) << reported;
  // The two refused calls in between must leave the file of the first write as it was.
  EXPECT_EQ(file("pref"), std::string("#>pre minimizeMethod\n") + p->items[1] + "\n");
}

TEST_F(ValueTextTest, PageInputWritesOnlyIntoItsPrivateDirectory) {
  run("I = {1}\nS = {\"a\"}\ns = \"x\"\n");
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("minimizeMethod", &type));
  // The directory has to exist before its path is asked for on the next line.
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  // From here the shell treats its input as page content. The variables were made before, and the
  // flag is taken back before the directory is removed.
  sh->autoStartup = 1;
  // Each row pairs a write with the extension it adds to a bare name. The "#>s" and "#>pre" forms
  // add none, hence the empty texts.
  expectPageWritesOnlyInside(priv, {
      {[&](const std::string& f) { return iarray("iarray I \"" + f + "\""); }, ".iar"},
      {[&](const std::string& f) { return sarray("sarray S \"" + f + "\""); }, ".sar"},
      {[&](const std::string& f) { return string("string s \"" + f + "\""); }, ".html"},
      {[&](const std::string& f) { return strings("string s \"" + f + "\""); }, ""},
      {[&](const std::string& f) { return preference("preference \"" + f + "\"", p); }, ""},
  });
  sh->autoStartup = 0;
  pageRemovePrivateDir();
}

}  // namespace valuetext_test
