// Tests of print and the printf family: command words are built by hand as
// the lexer leaves them (verb, then argument words), and the output, the
// error stream, s_out, named variables and written files are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/print.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace print_test {

using testshell::drain;

// One argument word as the test describes it.
struct Arg {
  // The type decides which other fields matter: code for integers, logicals, commands and options,
  // real for reals, text for string constants, record for variables.
  int type;
  long code = 0;
  double real = 0;
  const char* text = nullptr;
  void* record = nullptr;
};
// An integer constant fills real as well as code, so the word carries its value in both forms.
Arg I(long v) { Arg a{WD_INTCONST}; a.code = v; a.real = static_cast<double>(v); return a; }
Arg R(double v) { Arg a{WD_REALCONST}; a.real = v; return a; }
Arg S(const char* t) { Arg a{WD_STRCONST}; a.text = t; return a; }
Arg K(int code) { Arg a{WD_COMMAND}; a.code = code; return a; }
Arg O(int code) { Arg a{WD_OPTION}; a.code = code; return a; }
Arg L(bool v) { Arg a{WD_LOGCONST}; a.code = v ? 1 : 0; return a; }
// The word only points at the record, which the test keeps alive until the command has run.
Arg V(int type, void* record) { Arg a{type}; a.record = record; return a; }

// What the process's standard error, where errors go, shows while f runs.
template <class F>
std::string errorsOf(F f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

class Print : public testshell::ShellOutputTest {
protected:
  // Lays out the verb and its arguments in the word pool, linked in order,
  // with the verb as the current command.
  void command(int verb, const std::vector<Arg>& args) {
    // The words are written straight into the shell's pool, so each call replaces the command
    // before it.
    S_CMWD* pool = sh->wordPool;
    // Clears the verb's word and one for each argument, so nothing of an earlier, longer command
    // shows through in these words.
    std::memset(pool, 0, sizeof(S_CMWD) * (args.size() + 1));
    pool[0].type = WD_COMMAND;
    pool[0].code = verb;
    for (size_t i = 0; i < args.size(); i++) {
      S_CMWD& w = pool[i + 1];
      w.type = args[i].type;
      w.code = args[i].code;
      w.real = args[i].real;
      w.value = args[i].record;
      // A text takes the place of the record: string constants reach the command as an S_VAST, as
      // string variables do.
      if (args[i].text) w.value = scratchString(args[i].text);
    }
    for (size_t i = 0; i <= args.size(); i++) {
      // The verb has no predecessor and the last word no successor; the null next is what ends the
      // argument list.
      pool[i].prev = i ? &pool[i - 1] : nullptr;
      pool[i].next = i < args.size() ? &pool[i + 1] : nullptr;
    }
    sh->command = pool;
  }
  S_VAST* scratchString(const char* text) {
    // Both the record and its text come from scratch memory, so the tests do not free them.
    S_VAST* s = static_cast<S_VAST*>(banew0(sizeof(S_VAST)));
    s->vu = bstrdup(text);
    return s;
  }
  S_VAST* stringVar(const char* name) {
    // Starting from WD_UNKNOWN makes a name that the lookup does not find give null, like a name
    // of another kind.
    int type = WD_UNKNOWN;
    void* r = fnimnaValue(name, &type);
    return type == WD_STRING ? static_cast<S_VAST*>(r) : nullptr;
  }
  void setString(const char* name, const char* text) {
    S_VAST* s = stringVar(name);
    ASSERT_NE(s, nullptr) << name;
    // emptyText is shared by the shell and must not be freed; any other value belongs to the
    // variable and is released before it is replaced.
    if (s->vu != sh->emptyText) free(s->vu);
    s->vu = msncpy(text, -1);
  }
  std::string sOut() {
    S_VAST* s = stringVar("s_out");
    return s && s->vu ? s->vu : "";
  }
  void setLogical(const char* name, bool on) {
    int type = WD_UNKNOWN;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL);
    v->value = on;
  }
  int runPrintf(int kind, const std::vector<Arg>& args) {
    // The error form has no verb of its own here: the word says printf, and only the kind handed
    // to vkPrintf sends the text to the error stream.
    command(kind == cm_error ? cm_printf : kind, args);
    return vkPrintf(kind);
  }
  int runPrint(const std::vector<Arg>& args) {
    command(cm_print, args);
    return vkPrint();
  }
  std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(Print, PrintfConversions) {
  // args holds the words after the format; the loop below puts the format in front.
  struct Case {
    const char* format;
    std::vector<Arg> args;
    const char* expected;
  };
  // An integer or string wider than its field is cut and marked with "$": 1234567 in %5d keeps
  // four digits, "1234$". Sign and 0x prefix are not counted, so -12345 still fits five and
  // 0xffffff in %#5x gives "0xffff$". A precision cuts strings without a mark. A negative * width
  // aligns left, a negative * precision counts as none, and an unknown conversion such as %z
  // prints its letter alone.
  const Case cases[] = {
      {"%5d|", {I(42)}, "   42|"},
      {"%5d|", {I(1234567)}, "1234$|"},
      {"%+5d|", {I(-1234567)}, "-1234$|"},  // the sign goes before the cut digits
      {"%5d|", {I(-12345)}, "-12345|"},     // digits fit: no cut
      {"%-4s|", {S("ab")}, "ab  |"},
      {"%3s|", {S("abcdef")}, "ab$|"},
      {"%.2s|", {S("abcdef")}, "ab|"},
      {"%25d", {I(1)}, "                        1"},
      {"%d %i %D", {I(-3), I(4), I(5)}, "-3 4 5"},
      {"%u %U", {I(7), I(8)}, "7 8"},
      {"%x %X", {I(255), I(255)}, "ff FF"},
      {"%#x %#X %#x", {I(255), I(255), I(0)}, "0xff 0XFF 0"},
      {"%#5x|", {I(0xffffff)}, "0xffff$|"},
      {"%o %#o %#o %O", {I(8), I(8), I(0), I(9)}, "10 010 0 11"},
      {"%c%c|%3c|", {I('A'), I('b'), I('B')}, "Ab|  B|"},
      {"%05d|%-05d|%+d|% d|% d", {I(-42), I(42), I(5), I(5), I(-5)}, "-0042|42   |+5| 5|-5"},
      {"%05.3d|%.3d", {I(7), I(-7)}, "  007|-007"},  // precision cancels zero padding
      {"%.0d|%5.0d|%#.0o|", {I(0), I(0), I(0)}, "|     |0|"},
      {"%ld %hd %qd %Ld %lld", {I(1), I(2), I(3), I(4), I(5)}, "1 2 3 4 5"},
      {"%*d|", {I(5), I(42)}, "   42|"},
      {"%*d|", {I(-5), I(42)}, "42   |"},
      {"%.*s|%.*d", {I(2), S("abcdef"), I(-1), I(5)}, "ab|5"},
      {"%e", {R(12345.678)}, "1.234568e+04"},
      {"%.2E", {R(0.000123)}, "1.23E-04"},
      {"%f|%.2f|%.0f|%#.0f", {R(3.14159), R(3.14159), R(2.5), R(3.0)}, "3.141590|3.14|2|3."},
      {"%08.3f|%-8.1f|%+.1f", {R(-3.14159), R(2.0), R(2.0)}, "-003.142|2.0     |+2.0"},
      {"%g|%g|%.0g|%#g|%G", {R(0.0001), R(100000.0), R(123.0), R(1.0), R(1e-10)},
       "0.0001|100000|1e+02|1.00000|1E-10"},
      {"%3.1f|", {R(12345.5)}, "12345.5|"},  // reals are never cut
      {"%F", {R(1.5)}, "1.500000"},
      {"100%% %z%d", {I(3)}, "100% z3"},
      {"ab%", {}, "ab"},   // the format ends inside a conversion
      {"ab%-5", {}, "ab"},
      {"plain text", {}, "plain text"},
      {"%s and %s", {S("x"), S("")}, "x and "},
  };
  for (const Case& c : cases) {
    std::vector<Arg> args{S(c.format)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(runPrintf(cm_printf, args), 1) << c.format;
    // printf writes to the output and also leaves its text in s_out. Draining after each case
    // keeps its output out of the next one.
    EXPECT_EQ(drain(out), c.expected) << c.format;
    EXPECT_EQ(sOut(), c.expected) << c.format;
    EXPECT_EQ(drain(err), "") << c.format;
  }
}

// The field width is capped at 1 << 20, so digits that overflow an int cannot ask for endless
// padding. The last character is still the number, aligned right.
TEST_F(Print, HugeWidthIsBounded) {
  ASSERT_EQ(runPrintf(cm_sprintf, {S("%99999999999999999999d"), I(1)}), 1);
  std::string s = sOut();
  ASSERT_EQ(s.size(), 1u << 20);
  EXPECT_EQ(s.back(), '1');
  // The smallest int has no positive counterpart, so turning this * width into left alignment must
  // not simply negate it. The result is the capped field plus the bar.
  ASSERT_EQ(runPrintf(cm_sprintf, {S("%*d|"), I(-2147483647 - 1), I(1)}), 1);
  EXPECT_EQ(sOut().size(), (1u << 20) + 1);
}

// Argument types must match the conversion exactly: an integer is not taken for %f, nor a real or
// a logical for %d. The text is complete before any of it is shown, so "%d %d" with one argument
// prints nothing, not even the first number, and s_out keeps its value.
TEST_F(Print, WrongOrMissingArguments) {
  struct Case {
    std::vector<Arg> args;
    const char* format;
  };
  const Case cases[] = {
      {{R(1.5)}, "%d"},    {{I(1)}, "%f"},       {{I(1)}, "%s"},   {{S("a")}, "%c"},
      {{}, "%d"},          {{S("w"), I(1)}, "%*d"}, {{R(2.0), S("a")}, "%.*s"},
      {{I(1)}, "%d %d"},   {{L(true)}, "%d"},
  };
  for (const Case& c : cases) {
    setString("s_out", "kept");
    std::vector<Arg> args{S(c.format)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The message goes to the process's standard error, not to the err stream the fixture drains,
    // hence errorsOf.
    std::string shown = errorsOf([&] { EXPECT_EQ(runPrintf(cm_printf, args), 0) << c.format; });
    EXPECT_EQ(drain(out), "") << c.format;
    EXPECT_EQ(shown, " Error> [2296] wrong argument(s) in  printf  command\n") << c.format;
    EXPECT_EQ(sOut(), "kept") << c.format;
  }
}

TEST_F(Print, MissingFormat) {
  setString("s_out", "kept");
  // The integer stands where the format should be, which counts as no format at all; the usage
  // text names the verb that was used.
  std::string shown = errorsOf([&] { EXPECT_EQ(runPrintf(cm_sprintf, {I(3)}), 0); });
  EXPECT_EQ(shown, " Error> [2295] missing format string. Usage:  sprintf [append] "
                        "\"format\" args ...\n");
  EXPECT_EQ(runPrintf(cm_printf, {}), 0);
  EXPECT_EQ(sh->lastErrorCode, 2295);
  EXPECT_EQ(sOut(), "kept");
}

TEST_F(Print, SprintfAppendAndNamedVariable) {
  setString("s_out", "old");
  // The append word may come before the format or after the arguments. Without it the second call
  // would replace the text instead of extending "olda".
  ASSERT_EQ(runPrintf(cm_sprintf, {K(cm_append), S("a")}), 1);
  ASSERT_EQ(runPrintf(cm_sprintf, {S("%s"), S("b"), K(cm_append)}), 1);
  EXPECT_EQ(sOut(), "oldab");
  EXPECT_EQ(drain(out), "");

  // name= makes the variable, then replaces or extends its value.
  ASSERT_EQ(runPrintf(cm_sprintf, {O(cm_name), S("res"), S("%d"), I(5)}), 1);
  // The record is looked up after the command, since it is the command that creates the variable.
  S_VAST* res = stringVar("res");
  ASSERT_NE(res, nullptr);
  EXPECT_STREQ(res->vu, "5");
  // Appending "-6" to "5" gives "5-6". The variable is looked up again because its text may have
  // moved.
  ASSERT_EQ(runPrintf(cm_sprintf, {S("-%d"), I(6), O(cm_name), S("res"), K(cm_append)}), 1);
  EXPECT_STREQ(stringVar("res")->vu, "5-6");
  // With a name, printf still prints, but the text goes into that variable and s_out stays
  // "oldab".
  ASSERT_EQ(runPrintf(cm_printf, {O(cm_name), S("res"), S("z")}), 1);
  EXPECT_STREQ(stringVar("res")->vu, "z");
  EXPECT_EQ(drain(out), "z");
  EXPECT_EQ(sOut(), "oldab");

  // A name of another kind is refused.
  ASSERT_EQ(runPrintf(cm_sprintf, {O(cm_name), S("l_warn"), S("x")}), 0);
  EXPECT_EQ(sh->lastErrorCode, 765);
}

TEST_F(Print, PrintfErrorAndCarriageReturn) {
  ASSERT_EQ(runPrintf(cm_error, {S("bad %d\n"), I(7)}), 1);
  EXPECT_EQ(drain(err), "bad 7\n");
  EXPECT_EQ(drain(out), "");
  EXPECT_EQ(sOut(), "bad 7\n");

  // A leading carriage return reaches the output but is left out of s_out.
  ASSERT_EQ(runPrintf(cm_printf, {S("\rabc")}), 1);
  EXPECT_EQ(drain(out), "\rabc");
  EXPECT_EQ(sOut(), "abc");
}

TEST_F(Print, FprintfWritesAndAppends) {
  std::string path = home + "/out.txt";
  setString("s_out", "kept");
  // The line about the written file appears only while l_info is on; it is switched off below to
  // check the silent case.
  setLogical("l_info", true);
  ASSERT_EQ(runPrintf(cm_fprintf, {S(path.c_str()), S("a%d\n"), I(1)}), 1);
  EXPECT_EQ(readFile(path), "a1\n");
  EXPECT_EQ(drain(out), " Info> 1 formatted string written " + path + "\n");
  ASSERT_EQ(runPrintf(cm_fprintf, {S(path.c_str()), K(cm_append), S("b")}), 1);
  EXPECT_EQ(readFile(path), "a1\nb");
  EXPECT_EQ(drain(out), " Info> 1 formatted string appended " + path + "\n");
  setLogical("l_info", false);
  // Without append the file is replaced, so nothing of "a1\nb" remains. fprintf leaves s_out alone
  // throughout.
  ASSERT_EQ(runPrintf(cm_fprintf, {S(path.c_str()), S("new")}), 1);
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(drain(out), "");
  EXPECT_EQ(sOut(), "kept");

  // A failing conversion leaves the file as it was.
  ASSERT_EQ(runPrintf(cm_fprintf, {S(path.c_str()), S("%d"), R(1.0)}), 0);
  EXPECT_EQ(sh->lastErrorCode, 2296);
  EXPECT_EQ(readFile(path), "new");

  // The directory does not exist, so opening for writing must fail and report the path and mode.
  std::string bad = home + "/no/such/dir/f.txt";
  std::string shown =
      errorsOf([&] { EXPECT_EQ(runPrintf(cm_fprintf, {S(bad.c_str()), S("x")}), 0); });
  EXPECT_EQ(shown, " Error> [3180] could not open file  " + bad + "  for mode \"wb\"\n");
}

TEST_F(Print, FprintfNeedsFileName) {
  const std::string usage = " Error> [2294] bad or missing s_fileName. Usage:  fprintf "
                            "s_fileName [append] \"format\" args ...\n";
  // No argument, a first argument that is no string, and a single string followed by a number. In
  // the last one "%d" is not taken as a file name, because no format follows it.
  const std::vector<Arg> cases[] = {{}, {I(1), S("x")}, {S("%d"), I(1)}};
  for (const auto& args : cases) {
    EXPECT_EQ(errorsOf([&] { EXPECT_EQ(runPrintf(cm_fprintf, args), 0); }), usage);
  }
  // A lone string does pass as the file name, so the complaint is about the missing format. The
  // temporary path lives until the call ends, which is long enough for its c_str().
  EXPECT_EQ(runPrintf(cm_fprintf, {S((home + "/f").c_str())}), 0);
  EXPECT_EQ(sh->lastErrorCode, 2295);
}

TEST_F(Print, PrintScalarsAndArrays) {
  int values[2] = {1, 2};
  S_VAIIAY ia{};
  ia.pt = values;
  ia.size = 2;
  // Each scalar and each array element is followed by one space, and a newline closes the line.
  // Logicals print as yes or no.
  ASSERT_EQ(runPrint({L(true), V(WD_IARRAY, &ia), S("x")}), 1);
  EXPECT_EQ(drain(out), "yes 1 2 x \n");

  double reals[3] = {3.0, 2.5, -0.125};
  S_VADBAY ra{};
  ra.pt = reals;
  ra.size = 3;
  char t0[] = "p", t1[] = "q r";
  char* texts[2] = {t0, t1};
  S_VASTAY sa{};
  sa.pt = texts;
  sa.size = 2;
  S_VALO no{};
  no.value = 0;
  // Reals take the form that always shows a point, so 3.0 prints as "3." and differs from the
  // integer 3.
  ASSERT_EQ(runPrint({I(-7), R(3.0), R(2.5), V(WD_RARRAYCONST, &ra), V(WD_SARRAY, &sa),
                      V(WD_LOGICAL, &no), L(false)}),
            1);
  EXPECT_EQ(drain(out), "-7 3. 2.5 3. 2.5 -0.125 p q r no no \n");

  ASSERT_EQ(runPrint({}), 1);
  EXPECT_EQ(drain(out), "\n");
}

TEST_F(Print, PrintStructuredKinds) {
  float row0[2] = {1, 2}, row1[2] = {3, 4.5};
  float* rows[2] = {row0, row1};
  S_VAMT m{};
  m.mt = rows;
  m.rows = 2;
  m.cols = 2;
  // A matrix ends each row with its own newline, so print adds no further one after it.
  ASSERT_EQ(runPrint({V(WD_MATRIX, &m)}), 1);
  EXPECT_EQ(drain(out), "1. 2. \n3. 4.5 \n");

  S_VASE s1{}, s2{};
  std::strcpy(s1.name, "s1");
  std::strcpy(s2.name, "second");
  char r1[] = "ACD", r2[] = "AD";
  s1.se = r1;
  s1.length = 3;
  s2.se = r2;
  s2.length = 2;
  // Each entry is an index into the sequence, and -1 marks a gap. An index outside the sequence
  // prints as a gap too, so the second row is "A--".
  int p1[3] = {0, 1, 2}, p2[3] = {0, -1, 7};  // 7 lies outside the sequence
  int* al[2] = {p1, p2};
  S_VASE* members[2] = {&s1, &s2};
  S_VAAL a{};
  a.nseq = 2;
  a.length = 3;
  a.se = members;
  a.al = al;
  ASSERT_EQ(runPrint({V(WD_ALIGNMENT, &a), V(WD_SEQUENCE, &s1)}), 1);
  // Names are padded to ten columns before the residues. A sequence outside an alignment prints
  // its residues and a space, without its name.
  EXPECT_EQ(drain(out), "s1        ACD\nsecond    A--\nACD \n");

  S_VAPREF pref{};
  pref.items[0] = "low";
  pref.items[1] = "high";
  pref.nItems = 2;
  pref.current = 1;
  // Only the current item's text is printed: index 1 gives "high".
  ASSERT_EQ(runPrint({V(WD_PREFERENCE, &pref)}), 1);
  EXPECT_EQ(drain(out), "high \n");
}

TEST_F(Print, PrintWritesEachParrayItem) {
  NumVector<int> v(2, 7);
  void* items[2] = {&v, nullptr};
  S_VAPTAY pa{};
  pa.itemKind = PT_IVECTOR;
  pa.pt = items;
  pa.size = 2;
  ASSERT_EQ(runPrint({V(WD_PARRAY, &pa)}), 1);
  // Each item's text is followed by a space, so the empty one leaves a second space before the
  // newline.
  EXPECT_EQ(drain(out), "( [2] 7, 7 )  \n");  // an absent item prints as an empty text
}

TEST_F(Print, PrintRefusesOtherKinds) {
  // The message quotes the command line from workLine, which is set by hand because no lexer has
  // run.
  std::strcpy(sh->workLine, "print m");
  S_VAMP m{};
  EXPECT_EQ(errorsOf([&] { EXPECT_EQ(runPrint({V(WD_MAP, &m)}), 0); }),
            " Error> [2293] illegal argument(s) in:  print m\n");
  EXPECT_EQ(errorsOf([&] { EXPECT_EQ(runPrint({K(cm_image)}), 0); }),
            " Error> [624] there is no graphics window\n");
}

TEST_F(Print, PrintBarEndsLine) {
  // After the bar word come its text and a count. The text replaces the usual closing newline, so
  // the only line end here is the one inside "end\n".
  ASSERT_EQ(runPrint({K(cm_bar), S("end\n"), I(0)}), 1);
  EXPECT_EQ(drain(out), "end\n");
  ASSERT_EQ(runPrint({K(cm_bar)}), 1);  // default text "." and count 0
  EXPECT_EQ(drain(out), ".");
}

}  // namespace print_test
