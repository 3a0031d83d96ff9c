// Tests of the scalar, array, string, preference and view readers: the
// last value line of scalars and its no-value marker, the words of logical
// files, the numbers of arrays, variables deleted by a failed read, the
// name taken from the file, the view's count of numbers, preference values
// by number and word, strings of files, of all-file sections and of
// standard input (refused for a page), and HTML documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/read/rdscalars.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/io/read/rdtextfixture.h"

// The view the display was last given, in place of the display's own
// setting of it (this program has no window).
namespace {
// The numbers are kept after the call, so a test that wants to know whether a view was set must
// clear them before the read.
std::vector<double> g_view;
const char* g_viewAxis = nullptr;
}  // namespace

// The signature has to match the one the reader calls, or the linker would not take this function
// for it. The n numbers are copied, so the checks do not depend on how long the caller keeps its
// array.
int dsSetView(const double* a, const double*, int n, int, const char* axis, unsigned long long) {
  g_view.assign(a, a + n);
  g_viewAxis = axis;
  return 1;
}

namespace rdscalars_test {

using rdtextfixture::ReaderTest;

// For a scalar, the last line that is no comment decides, even an empty one: "5\n7\n" gives 7, but
// "5\n\n" gives the integer 0 and "yes\n\n" no logical at all. A file whose last value is
// -2147483647 counts as having none, since that number is the marker for no value.
TEST_F(ReaderTest, ScalarAndArrayFiles) {
  struct {
    const char* kind;
    // Reals are cut toward zero for integers, so -2.9 gives -2. 1e12 is held at the largest int,
    // shown in six digits. Logicals go by their first letters in lower case: "yesterday" is yes,
    // "Yes" is an error. Arrays skip words that do not start with a number, so "1 2 x 3" has three
    // elements, and "3x" counts as 3. A byte above 0x7f at the start of a line fails the read.
    const char* text;
    const char* value;     // of the variable x afterwards
    const char* reported;  // the error, or null for the information line
  } cases[] = {
      {"integer", "2.9\n", "i 2", nullptr},
      {"integer", "-2.9\n", "i -2", nullptr},
      {"integer", "5\n7\n", "i 7", nullptr},
      {"integer", "5\n\n", "i 0", nullptr},
      {"integer", "  12 apples\n# 3\n", "i 12", nullptr},
      {"integer", "1e12\n", "i 2.14748e+09", nullptr},
      {"integer", "# only\n! comments\n", "none",
       "[3569] Sorry, but the stuff in file  v.txt  does not look like an integer"},
      {"integer", "3\n-2147483647\n", "none", "[3569]"},
      {"integer", "", "none", "[3569]"},
      {"integer", "4\n\xe9t\xe9\n", "none", "[3569]"},
      {"real", "0.25\n", "r 0.25", nullptr},
      {"real", "* c\n-1.5e3\n", "r -1500", nullptr},
      {"real", "> c\n", "none",
       "[3571] Sorry, but the stuff in file  v.txt  does not look like a real number"},
      {"logical", "yesterday\n", "l yes", nullptr},
      {"logical", "nope\n", "l no", nullptr},
      {"logical", "  yes\nno\n", "l no", nullptr},
      {"logical", "Yes\n", "none",
       "[3573] Sorry, but the stuff in file  v.txt  does not look like a logical"},
      {"logical", "yes\n\n", "none", "[3573]"},
      {"logical", "# c\n", "none", "[3573]"},
      {"rarray", "1 2 x 3\n", "R 1 2 3", nullptr},
      {"rarray", "# 9\n1.5\t2e1 3x\n\n-4\n", "R 1.5 20 3 -4", nullptr},
      {"rarray", "x y\n", "none",
       "[3580] Sorry, but the stuff in file  v.txt  does not look like a real array"},
      {"rarray", "1 2\n\xff 3\n", "none", "[3580]"},
      {"iarray", "1.7 -1.7\n", "I 1 -1", nullptr},
      {"iarray", "", "none",
       "[3578] Sorry, but the stuff in file  v.txt  does not look like an integer array"},
  };
  for (const auto& c : cases) {
    // The fixed name keeps the variable apart from the file name, so one check serves all kinds.
    readFile(c.kind, "v.txt", c.text, "name=\"x\"");
    EXPECT_EQ(value("x"), c.value) << c.kind << " " << c.text;
    if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.kind << " " << c.text << reported;
    } else {
      // Only the absence of an error is checked here; the exact information lines have a test of
      // their own.
      EXPECT_EQ(reported.find("Error>"), std::string::npos) << c.kind << " " << c.text << reported;
    }
    // The next case may read another kind, and the store refuses a name that is busy as a
    // different kind.
    run("delete x\n");
  }
}

TEST_F(ReaderTest, MessagesNameTheVariableAndTheFile) {
  struct {
    const char* kind;
    const char* file;
    const char* text;
    const char* variable;
    const char* info;
  } cases[] = {
      {"integer", "i_val.txt", "2.9\n", "i_val", " Info> integer 'i_val' loaded from i_val.txt\n"},
      {"real", "r_val.txt", "2.9\n", "r_val", " Info> a real 'r_val' loaded from r_val.txt\n"},
      {"logical", "l_val.txt", "no\n", "l_val", " Info> a logical 'l_val' loaded from l_val.txt\n"},
      {"rarray", "ra.rar", "1 2 3\n", "ra", " Info> 3 elements of rarray 'ra' loaded from ra.rar\n"},
      {"iarray", "ia.iar", "1 2\n", "ia", " Info> 2 elements of iarray 'ia' loaded from ia.iar\n"},
  };
  for (const auto& c : cases) {
    // No name is given, so each variable must take the file name without its extension: i_val.txt
    // gives i_val.
    readFile(c.kind, c.file, c.text);
    // Equality also shows that nothing else was reported along with the line.
    EXPECT_EQ(reported, c.info) << c.kind;
    EXPECT_NE(value(c.variable), "none") << c.kind;
  }
  // Arrays remember the file they came from.
  int type = 0;
  // The lookup returns an untyped pointer, so the cast holds only if the type checked next is a
  // real array. Both checks are ASSERTs because the lines after them use the pointer.
  const S_VADBAY* ra = static_cast<const S_VADBAY*>(fnimnaValue("ra", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_NE(ra->sourceFile, nullptr);
  // Only the file name must be found in the stored text, so a directory in front of it does no
  // harm.
  EXPECT_NE(std::string(ra->sourceFile).find("ra.rar"), std::string::npos) << ra->sourceFile;
  // The default extension of arrays is tried after the name as given.
  file("solo.iar", "7\n");
  // There is no file called solo, so the read can succeed only through solo.iar.
  run("read iarray \"solo\"\n");
  EXPECT_EQ(value("solo"), "I 7");
  run("read integer \"nosuch\"\n");
  EXPECT_NE(reported.find("[2781] integer \"nosuch\" not found"), std::string::npos) << reported;
  // A name past the store's length limit is cut; the value goes to the
  // record made.
  const std::string longName(130, 'q');
  // The name has 130 letters and the store keeps the first 126, so the value is looked up under
  // the cut name.
  readFile("integer", "long.txt", "6\n", "name=\"" + longName + "\"");
  EXPECT_EQ(value(longName.substr(0, 126).c_str()), "i 6");
  // The failed read has to delete the record under the cut name too. Deleting by the full name
  // would leave the old 6 in place.
  readFile("integer", "long.txt", "# none\n", "name=\"" + longName + "\"");
  EXPECT_EQ(value(longName.substr(0, 126).c_str()), "none");
  // Switching l_info off silences the message but not the read, as the value below shows. It comes
  // last because the checks above need the messages.
  setLogical("l_info", 0);
  readFile("integer", "quiet.txt", "1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(value("quiet"), "i 1");
}

// The echo shows the value as stored, not the text of the file: 2.9 appears as 2, and 0.5 with six
// decimals.
TEST_F(ReaderTest, ScalarsAreEchoedForDebugging) {
  struct {
    const char* kind;
    const char* text;
    const char* echo;
  } cases[] = {
      {"integer", "2.9\n", "#>i x\n2\n"},
      {"real", "0.5\n", "#>i x\n0.500000\n"},
      {"logical", "no\n", "#>i x\nno\n"},
  };
  for (const auto& c : cases) {
    // The switch is on only around the read, so that the delete below and the next case run
    // without the echo.
    setLogical("l_bug", 1);
    readFile(c.kind, "x.txt", c.text, "name=\"x\"");
    setLogical("l_bug", 0);
    // The echo goes to the printed text, not to the messages in reported.
    EXPECT_NE(printed.find(c.echo), std::string::npos) << c.kind << printed;
    run("delete x\n");
  }
}

// Each kind goes through good, good, bad on one variable x. No delete is needed between the cases,
// because the failed read at the end has removed x and freed the name for the next kind.
TEST_F(ReaderTest, AFailedReadDeletesTheVariableThatWasThere) {
  struct {
    const char* kind;
    int type;
    const char* good;
    const char* goodValue;
    const char* bad;
  } cases[] = {
      {"integer", WD_INTEGER, "4\n", "i 4", "# none\n"},    {"real", WD_REAL, "4\n", "r 4", "-\n\xf0\n"},
      {"logical", WD_LOGICAL, "yes\n", "l yes", "maybe\n"}, {"rarray", WD_RARRAY, "1 2\n", "R 1 2", "a b\n"},
      {"iarray", WD_IARRAY, "1 2\n", "I 1 2", "\n"},
  };
  for (const auto& c : cases) {
    // The variable is made beforehand, so even the first read meets an existing one and has to
    // fill it.
    variable("x", c.type);
    readFile(c.kind, "x.txt", c.good, "name=\"x\"");
    EXPECT_EQ(value("x"), c.goodValue) << c.kind;
    // A second good read replaces the value.
    readFile(c.kind, "x.txt", c.good, "name=\"x\"");
    EXPECT_EQ(value("x"), c.goodValue) << c.kind;
    // The bad texts fail in different ways: comments only, a byte above 0x7f, a word that is
    // neither yes nor no, words without numbers, and an empty line.
    readFile(c.kind, "x.txt", c.bad, "name=\"x\"");
    EXPECT_EQ(value("x"), "none") << c.kind;
  }
  // A name busy as another kind is refused by the store, and kept.
  variable("busy", WD_STRING);
  // The variable name comes from busy.txt and meets the string of that name.
  readFile("integer", "busy.txt", "3\n");
  EXPECT_NE(reported.find("[765] Sorry, name  'busy'  is busy"), std::string::npos) << reported;
  // The string is still there and still empty; unlike a failed read of its own kind, the refusal
  // must not delete it.
  EXPECT_EQ(value("busy"), "s ");
}

// The readers gather their numbers in the shell's scratch buffer before the variable gets them, so
// the free room there limits the size of an array.
TEST_F(ReaderTest, ArraysAreBoundedByTheScratchRoom) {
  struct {
    std::function<int()> reader;
    int type;
    // Room is counted in bytes, so two values need twice the size of a double or of an int.
    size_t element;
    const char* space;
    const char* line;
  } cases[] = {
      {[] { return rdRarray(nullptr); }, WD_RARRAY, sizeof(double),
       " Error> [2365] out of buffer space in main\n",
       " Error> [3579] while reading line 2 from file  STRING\n"},
      {[] { return rdIarray(nullptr); }, WD_IARRAY, sizeof(int),
       " Error> [2364] out of buffer space in main\n",
       " Error> [3577] while reading line 2 from file  STRING\n"},
  };
  for (const auto& c : cases) {
    variable("big", c.type);
    // Room for two values: the third, on line 2, does not fit.
    char* top = sh->scratchTop;
    // Moving the top up to two elements before the end of the buffer makes it look nearly full
    // without allocating anything.
    sh->scratchTop = sh->scratch + sh->BufferSpace - 2 * c.element;
    int r = section("big", "1 2\n3\n", c.reader);
    // The top is put back before the checks, since later commands use the same buffer and would
    // find no room.
    sh->scratchTop = top;
    EXPECT_EQ(r, 0);
    // The message about the space must come first; the one naming the line follows it. Position 0
    // checks that order.
    EXPECT_EQ(reported.find(c.space), 0u) << reported;
    EXPECT_NE(reported.find(c.line), std::string::npos) << reported;
    // The variable made before the read is gone, as after other failures.
    EXPECT_EQ(value("big"), "none");
    // Two values fit.
    sh->scratchTop = sh->scratch + sh->BufferSpace - 2 * c.element;
    // Exactly two values must pass, which guards the limit against being one element too strict.
    r = section("big", "1 2\n", c.reader);
    sh->scratchTop = top;
    EXPECT_EQ(r, 1) << reported;
    // The name is freed for the array of the other kind in the next case.
    run("delete big\n");
  }
}

// A view needs at least 36 numbers and takes at most 37: 35 is refused with its count, 36 and 37
// go through whole, and 40 is cut to 37 without an error.
TEST_F(ReaderTest, ViewFilesNeedThirtySixNumbers) {
  struct {
    int count;
    size_t applied;  // 0: the view is not set
    const char* reported;
  } cases[] = {
      {36, 36, " Info> view loaded from v.rar\n"},
      {37, 37, " Info> view loaded from v.rar\n"},
      {40, 37, " Info> view loaded from v.rar\n"},
      {35, 0, " Error> [2366] less than 36 elements (35) were read from v.rar\n"},
      {0, 0, " Error> [2366] less than 36 elements (0) were read from v.rar\n"},
  };
  for (const auto& c : cases) {
    // Ten numbers a line, a comment between, so a line is cut at 37.
    std::string text = "# view\n";
    // Number i has the value i, so the last value also tells how many arrived. With 40 numbers the
    // limit falls in the fourth line, after 37, and the rest of that line must be dropped.
    for (int i = 1; i <= c.count; i++) text += std::to_string(i) + (i % 10 ? " " : "\n");
    // A refused file must leave this empty; otherwise the numbers of the case before would pass
    // for a view.
    g_view.clear();
    readFile("view", "v.rar", text + "\n");
    EXPECT_EQ(reported, c.reported) << c.count;
    EXPECT_EQ(g_view.size(), c.applied) << c.count;
    if (c.applied) {
      EXPECT_EQ(g_view.front(), 1);
      // With 40 numbers in the file this must be 37, which shows that the first ones are kept and
      // the tail is lost.
      EXPECT_EQ(g_view.back(), static_cast<double>(c.applied));
    }
  }
  file("v.rar", "1\n\x80\n");
  // The bad byte stands on the second line, so a number already read does not save the file.
  run("read view \"v.rar\"\n");
  EXPECT_NE(reported.find("[3581] Sorry, but the stuff in file  v.rar  does not look like a real array"),
            std::string::npos)
      << reported;
}

TEST_F(ReaderTest, PreferenceSections) {
  // The test fills the record directly. "fast" begins "fast2", so a match by prefix could pick the
  // wrong item, and "fas" must match none.
  S_VAPREF* p = &sh->vapref[variable("speed", WD_PREFERENCE)];
  p->items[0] = "slow";
  p->items[1] = "fast";
  p->items[2] = "fast2";
  // Numbers in the text count from 1 and current counts from 0, so with three items "2" sets 1,
  // "3" sets 2, and both "0" and "4" are out of range.
  p->nItems = 3;
  struct {
    const char* section;
    const char* text;
    // Only the first line counts: "  3  \nslow\n" sets 2, not 0. Blanks around a word and quotes
    // are dropped, as is what follows a closing quote, while case matters.
    int current;  // afterwards; the value before every case is 0
    int result;
    const char* reported;
  } cases[] = {
      {"speed", "2\n", 1, 1, " Info> a preference 'speed' set from STRING\n"},
      {"speed", "  3  \nslow\n", 2, 1, nullptr},
      {"speed", "fast\n", 1, 1, nullptr},
      {"speed", "\"fast\"\n", 1, 1, nullptr},
      {"speed", "\"fast2\" trailing\n", 2, 1, nullptr},
      {"speed", "fast \t\n", 1, 1, nullptr},
      {"speed", "0\n", 0, 0, " Error> [3576] unknown value for preference speed in the file STRING\n"},
      {"speed", "4\n", 0, 0, "[3576]"},
      {"speed", "Fast\n", 0, 0, "[3576]"},
      {"speed", "fas\n", 0, 0, "[3576]"},
      {"speed", "", 0, 0, "[3576]"},
      {"nosuch", "1\n", 0, 0, " Error> [3575] cannot read unknown preference nosuch from the file STRING\n"},
  };
  for (const auto& c : cases) {
    // Back to the first item, so that a successful read shows as a change and a failed one as
    // none.
    p->current = 0;
    // rdPref takes no name; the preference is the one the section is called after.
    int r = section(c.section, c.text, [] { return rdPref(); });
    EXPECT_EQ(p->current, c.current) << c.text;
    EXPECT_EQ(r, c.result) << c.text;
    if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    }
  }
}

// With a null name the reader uses the name of the section. An explicit name wins over it: the
// text of section h goes to the variable named, and h itself stays absent.
TEST_F(ReaderTest, SectionsAreReadUnderTheirNames) {
  struct {
    std::function<int()> reader;
    const char* section;
    // A string section loses its last line end but keeps empty lines inside, so "one\n\ntwo\n"
    // ends in "two". An empty section is no error and gives an empty string.
    const char* text;
    const char* value;
  } cases[] = {
      {[] { return rdInteger(nullptr); }, "a", "17\n", "i 17"},
      {[] { return rdReal(nullptr); }, "b", "1.5\n", "r 1.5"},
      {[] { return rdLogical(nullptr); }, "c", "yes\n", "l yes"},
      {[] { return rdIarray(nullptr); }, "d", "1 2\n3\n", "I 1 2 3"},
      {[] { return rdRarray(nullptr); }, "e", "0.5\n", "R 0.5"},
      {[] { return rdStr(nullptr); }, "f", "one\n\ntwo\n", "s one\n\ntwo"},
      {[] { return rdStr(nullptr); }, "g", "", "s "},
      {[] { return rdInteger("named"); }, "h", "3\n", "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(section(c.section, c.text, c.reader), 1) << c.section << reported;
    EXPECT_EQ(value(c.section), c.value) << c.section;
  }
  EXPECT_EQ(value("named"), "i 3");
  // The string f exists from the loop above, so this read replaces it and must still report a
  // plain load.
  EXPECT_EQ(section("f", "x\n", [] { return rdStr(nullptr); }), 1);
  EXPECT_EQ(reported, " Info> string 'f' loaded from STRING\n");
}

TEST_F(ReaderTest, StringsOfFiles) {
  // Two lines of 6 and 7 characters with their line ends, which makes the 13 chars of the message.
  // A string read from a file keeps its last line end, unlike one from a section.
  file("notes.txt", "first\nsecond\n");
  file("doc.html", "<b>x</b>\n");
  struct {
    const char* script;
    const char* variable;
    const char* value;
    // html sets 0x2000, command sets 0x1000 and wins when both are given, and auto adds 0x80, so
    // read html auto gives 0x2080. Plain strings have none of these bits.
    unsigned int flags;  // of the variable's 0x3080 bits
    const char* info;
  } cases[] = {
      {"read string \"notes.txt\" name=\"S\"\n", "S", "s first\nsecond\n", 0,
       " Info> string [2 line(s), 13 chars] assigned to 'S'\n"},
      {"read string \"notes\" name=\"S\"\n", "S", "s first\nsecond\n", 0, nullptr},
      {"read string \"notes.txt\"\n", "s_out", "s first\nsecond\n", 0,
       " Info> string [2 line(s), 13 chars] assigned to 's_out'\n"},
      {"read string html \"doc.html\"\n", "doc", "s <b>x</b>\n", 0x2000, nullptr},
      {"read string html command \"doc.html\"\n", "doc", "s <b>x</b>\n", 0x1000, nullptr},
      {"read string command \"notes.txt\" name=\"C\"\n", "C", "s first\nsecond\n", 0x1000, nullptr},
      {"read html \"doc.html\"\n", "doc", "s <b>x</b>\n", 0x2000, nullptr},
      {"read html auto \"doc.html\" name=\"H\"\n", "H", "s <b>x</b>\n", 0x2080, nullptr},
  };
  // Without name=, read string stores in s_out, while the html forms take the file name, here doc.
  // "notes" is found as notes.txt.
  for (const auto& c : cases) {
    run(c.script);
    EXPECT_EQ(value(c.variable), c.value) << c.script;
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue(c.variable, &type));
    // The flags of s_out are not compared; the value check above covers that variable.
    if (s && std::string(c.variable) != "s_out") {
      EXPECT_EQ(s->flags & 0x3080u, c.flags) << c.script;
    }
    if (c.info) {
      EXPECT_EQ(printed, c.info) << c.script;
    }
    EXPECT_EQ(reported, "") << c.script;
    // Several cases read doc.html without a name, so doc is removed each time and its flags can
    // come only from the read being checked.
    run("delete doc\n");
  }
  const testscript::Script failures[] = {
      {"read string \"nosuch.txt\"\n", "", "[3987] unable to open file \"nosuch.txt\"."},
      {"read html \"nosuch.html\"\n", "", "[4102] unable to open file 'nosuch.html' for reading"},
      {"read html\n", "", "file not specified"},
  };
  CHECK_SCRIPTS(failures);
  // simple hands the document to the browser and keeps nothing.
  run("read html simple \"doc.html\"\n");
  // The loop deleted doc after its last case, so a doc found here could only come from this
  // command.
  EXPECT_EQ(value("doc"), "none");
}

// Run as a page's script, read string without a file would take standard input and is refused. The
// other two name a file by its full path and fail as well, each with the message of its own
// reader.
TEST_F(ReaderTest, PagesReadNoStandardInputAndNoOutsideFiles) {
  const testscript::Script scripts[] = {
      {"read string\n", "", "[3251] stdin: a script from a web page cannot read this file"},
      {"read integer \"/etc/hostname\"\n", "", "a script from a web page cannot read this file"},
      {"read string \"/etc/hostname\"\n", "", "[3987]"},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  // Neither refused read may leave a variable under the name it would have taken from the file.
  EXPECT_EQ(value("hostname"), "none");
}

}  // namespace rdscalars_test
