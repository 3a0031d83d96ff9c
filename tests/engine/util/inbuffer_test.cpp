// Tests of the input buffer: line-end conversion of each style, UTF-16,
// NUL bytes, empty files, compressed files found by their suffix, filter
// commands run without a shell, appending, the readers and filter streams.
#include "engine/util/inbuffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/testerrors.h"

namespace inbuffer_test {

using testshell::drain;

// Each test gets a fresh shell and an empty error log from this fixture. Its helpers write input
// files under the test's home, set shell variables directly, and read back the loaded buffer and
// the messages.
class InbufferTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    // Cleared after the base class has set up, so that messages from the setup itself are not
    // taken for those of the test.
    gErrors.clear();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp failed, so the shell may not exist. Streams and
    // buffer are closed before the base class takes down its part.
    if (sh) {
      closeFilterPipes();
      bclose(1ULL << 18, nullptr);
    }
    testshell::ShellOutputTest::TearDown();
  }
  // A file of the given bytes in the test's home; its path.
  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = home + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // A function that returns a value cannot use ASSERT, so a failure is only recorded here and
    // the path is returned for the caller's own checks to fail on.
    EXPECT_NE(f, nullptr) << path;
    if (!f) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  // The length is passed because the buffer holds NULs as line ends; building from the pointer
  // alone would stop after the first line.
  std::string contents() const { return std::string(sh->gbfibf, sh->gbfiln); }
  // Reading also empties the log, so each check sees only the messages since the previous one.
  std::string errors() {
    std::string e = gErrors;
    gErrors.clear();
    return e;
  }
  void setString(const char* name, const char* value) {
    int type = 0;
    S_VAST* var = static_cast<S_VAST*>(fnimnaValue(name, &type));
    // The type decides what the pointer refers to, so var must not be used before this check.
    ASSERT_EQ(type, WD_STRING) << name;
    // An unset string shares the shell's emptyText, which must not be freed; any other value is a
    // heap copy of its own, and strdup keeps it so.
    if (var->vu != sh->emptyText) free(var->vu);
    var->vu = strdup(value);
  }
  void setLogical(const char* name, unsigned char value) {
    int type = 0;
    S_VALO* var = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    var->value = value;
  }
  // TearDown makes the same call again, so closing twice has to be harmless.
  void closeBuffer() { bclose(1ULL << 18, nullptr); }
  static bool haveTool(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    // The shell's "command -v" exits with 0 only when it finds the tool, and its output is
    // discarded.
    return system(cmd.c_str()) == 0;
  }
};

struct LineCase {
  const char* label;
  std::string in;
  std::string out;
  long long lines;
  const char* warning;  // expected on the error stream, "" for none
};

TEST_F(InbufferTest, TextModeConvertsEachLineEndStyle) {
  // The strings are built with explicit lengths, since a plain literal would end at its first NUL.
  // CR counts as a line end by itself only in a text without any LF: "a\rb\r" gives two lines and
  // a warning of 2 conversions, while "a\r\rb\n" keeps both CRs and is one line. "a\rb" needs just
  // 1 conversion but still has 2 lines, because a NUL is added after the last one.
  const LineCase cases[] = {
      {"lf", "a\nb\n", std::string("a\0b\0", 4), 2, ""},
      {"crlf", "a\r\nb\r\n", std::string("a\0b\0", 4), 2, ""},
      {"no final end", "a\nb", std::string("a\0b\0", 4), 2, ""},
      {"lone lf", "\n", std::string("\0", 1), 1, ""},
      {"blank crlf lines", "a\r\n\r\n", std::string("a\0\0", 3), 2, ""},
      {"cr kept beside lf", "a\r\rb\n", std::string("a\r\rb\0", 5), 1, ""},
      {"mac", "a\rb\r", std::string("a\0b\0", 4), 2,
       "appears to be a Macintosh ascii file (2 CR->LF conversions applied)"},
      {"mac no final end", "a\rb", std::string("a\0b\0", 4), 2,
       "appears to be a Macintosh ascii file (1 CR->LF conversions applied)"},
      {"one line", "xyz", std::string("xyz\0", 4), 1, ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = file("t.txt", c.in);
    ASSERT_EQ(bmopen(0, path.c_str(), nullptr), sh->gbfibf);
    ASSERT_NE(sh->gbfibf, nullptr);
    EXPECT_EQ(contents(), c.out);
    EXPECT_EQ(sh->gbfinl, c.lines);
    EXPECT_EQ(sh->gbfipo, sh->gbfibf);
    EXPECT_STREQ(sh->gbfina, path.c_str());
    // Taking the warnings inside the loop keeps those of one case from showing up in the next.
    std::string warnings = drain(err);
    if (c.warning[0]) {
      EXPECT_NE(warnings.find(" Warning> [190] " + path + " " + c.warning), std::string::npos)
          << warnings;
    } else {
      EXPECT_EQ(warnings, "");
    }
    closeBuffer();
  }
}

// Switching l_warn off silences the message, but the load still succeeds.
TEST_F(InbufferTest, MacWarningOnlyWithLwarn) {
  setLogical("l_warn", 0);
  ASSERT_NE(bmopen(0, file("m.txt", "a\rb\r").c_str(), nullptr), nullptr);
  EXPECT_EQ(drain(err), "");
}

// An empty plain file is a success: the pointer is not null although length and line count are 0.
// Callers must therefore not take a valid pointer as a sign that there is a line to read.
TEST_F(InbufferTest, EmptyFileLoadsEmpty) {
  ASSERT_NE(bmopen(0, file("e.txt", "").c_str(), nullptr), nullptr);
  EXPECT_EQ(sh->gbfiln, 0);
  EXPECT_EQ(sh->gbfinl, 0);
  EXPECT_EQ(bgets(), nullptr);
}

TEST_F(InbufferTest, LargerPlainFileLoadsWhole) {
  std::string text;
  for (int i = 0; i < 20000; i++) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_NE(bmopen(0, file("big.txt", text).c_str(), nullptr), nullptr);
  EXPECT_EQ(sh->gbfinl, 20000);
  // Every CR LF pair shrinks to one NUL, so the text loses exactly one byte for each of its 20000
  // lines.
  EXPECT_EQ(sh->gbfiln, static_cast<long long>(text.size()) - 20000);
  EXPECT_STREQ(sh->gbfibf + sh->gbfiln - 11, "line 19999");
}

struct Utf16Case {
  const char* label;
  std::string in;
  std::string out;
  long long lines;
};

TEST_F(InbufferTest, Utf16LittleEndianIsNarrowed) {
  // The literal is split after the mark because a following A would be read as another hex digit
  // of the escape. Narrowing comes before line conversion: the 10 bytes after the mark in "lines"
  // become "A\nB\r\n", then two lines ended by NUL. A mark with nothing after it loads as an empty
  // text.
  const Utf16Case cases[] = {
      {"two units", std::string("\xFF\xFE\x41\x00\x42\x00", 6), std::string("AB\0", 3), 1},
      {"lines", std::string("\xFF\xFE" "A\0\n\0B\0\r\0\n\0", 12), std::string("A\0B\0", 4), 2},
      {"mark only", std::string("\xFF\xFE", 2), "", 0},
  };
  for (const Utf16Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NE(bmopen(0, file("u.txt", c.in).c_str(), nullptr), nullptr);
    EXPECT_EQ(contents(), c.out);
    EXPECT_EQ(sh->gbfinl, c.lines);
    closeBuffer();
  }
  // Narrowing applies to binary loads too, without line conversion.
  ASSERT_NE(bmopen(1, file("u.bin", std::string("\xFF\xFE" "A\0\n\0", 6)).c_str(), nullptr),
            nullptr);
  EXPECT_EQ(contents(), "A\n");
}

// The mark takes 2 of the 5 bytes and the warning counts the 3 that are left. They make one whole
// unit, and the spare byte is dropped.
TEST_F(InbufferTest, Utf16OddLengthWarns) {
  ASSERT_NE(bmopen(0, file("o.txt", std::string("\xFF\xFE\x41\x00\x42", 5)).c_str(), nullptr),
            nullptr);
  EXPECT_EQ(contents(), std::string("A\0", 2));
  EXPECT_NE(drain(err).find(" Warning> odd unicode file length 3"), std::string::npos);
}

// Only the little-endian mark is known: big-endian UTF-16 holds NUL bytes
// and is refused as text.
TEST_F(InbufferTest, Utf16BigEndianIsNotText) {
  std::string path = file("be.txt", std::string("\xFE\xFF\x00\x41\x00\x0A", 6));
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1815]"), std::string::npos);
  EXPECT_EQ(sh->gbfibf, nullptr);
}

TEST_F(InbufferTest, NulBytesRefusedAsTextLoadedAsBinary) {
  std::string path = file("n.dat", std::string("a\0b\n", 4));
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1815] file " + path +
                          " contains \\0 symbols, while it is supposed to be plain text"),
            std::string::npos);
  // A refused load leaves both the start and the read position null, so no part of the file can be
  // read afterwards.
  EXPECT_EQ(sh->gbfibf, nullptr);
  EXPECT_EQ(sh->gbfipo, nullptr);
  // The file has one LF, so 77 could not come from counting its lines.
  sh->gbfinl = 77;
  ASSERT_NE(bmopen(1, path.c_str(), nullptr), nullptr);
  EXPECT_EQ(contents(), std::string("a\0b\n", 4));
  EXPECT_EQ(sh->gbfinl, 77);  // a binary load leaves the count alone
}

// bmopen returns null without a message for a missing file, which leaves the report to its caller.
// bopen reports it, and adds the hint about TEXT files only in text mode.
TEST_F(InbufferTest, MissingFileFailsSilentlyAndBopenReports) {
  std::string path = home + "/none.txt";
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(bopen(0, path.c_str()), nullptr);
  EXPECT_NE(errors().find("[1823] couldn't open file " + path + " (or not a TEXT file)"),
            std::string::npos);
  EXPECT_EQ(bopen(1, path.c_str()), nullptr);
  std::string e = errors();
  EXPECT_NE(e.find("[1823] couldn't open file " + path), std::string::npos);
  EXPECT_EQ(e.find("TEXT"), std::string::npos);
}

TEST_F(InbufferTest, CompressedFileFoundBySuffix) {
  ASSERT_TRUE(haveTool("gzip")) << "gzip is missing: scripts/setup installs it with gzip";
  std::string path = file("x.pdb", "ATOM 1\nATOM 2\n");
  ASSERT_EQ(system(("gzip '" + path + "'").c_str()), 0);
  // gzip replaces the file by one with .gz added. The plain name must be gone, or bmopen would
  // simply load it and the search by suffix would not be tested.
  ASSERT_FALSE(exists(path));
  ASSERT_NE(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_EQ(contents(), std::string("ATOM 1\0ATOM 2\0", 14));
  EXPECT_EQ(sh->gbfinl, 2);
  // Both names hold the file that was really opened, not the one asked for.
  EXPECT_STREQ(sh->gbfina, (path + ".gz").c_str());
  EXPECT_STREQ(sh->fina.full, (path + ".gz").c_str());
  closeBuffer();
  // Named with its suffix, it loads the same way.
  ASSERT_NE(bmopen(0, (path + ".gz").c_str(), nullptr), nullptr);
  EXPECT_EQ(sh->gbfinl, 2);
}

TEST_F(InbufferTest, OutsideFilterRunsWithTheNameAsOneArgument) {
  // Quotes, blanks, a semicolon and a command substitution in the name
  // stay part of the one argument: no shell ever sees them.
  std::string path = file("a b;$(touch pwned)'x'.uue", "hello\nworld\n");
  // The quotes around the sed script are removed when the command is split into arguments,
  // although no shell takes part; otherwise sed would be given them as part of its script.
  setString("FILTER.uue", "sed -e 's/l/L/g' %s");
  ASSERT_NE(bmopen(0, path.c_str(), nullptr), nullptr) << errors();
  EXPECT_EQ(contents(), std::string("heLLo\0worLd\0", 12));
  EXPECT_EQ(sh->gbfinl, 2);
  // The substitution would create its file in the directory of the process, so both that place and
  // the home are checked.
  EXPECT_FALSE(exists(home + "/pwned"));
  EXPECT_FALSE(exists("pwned"));
}

// Asking for "data" finds "data.uue" and so its filter. The command must have exactly one %s: none
// and two are both refused with 1826, and only the third setting loads the file.
TEST_F(InbufferTest, FilterFoundThroughTheSuffixTable) {
  std::string path = file("data.uue", "abc\n");
  setString("FILTER.uue", "tr a-z A-Z");  // no %s
  EXPECT_EQ(bmopen(0, (home + "/data").c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1826] FILTER.uue system string MUST contain exactly 1 %s pattern "
                          "(for filename)"),
            std::string::npos);
  setString("FILTER.uue", "cat %s %s");
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1826] FILTER.uue"), std::string::npos);
  setString("FILTER.uue", "cat %s");
  ASSERT_NE(bmopen(0, (home + "/data").c_str(), nullptr), nullptr);
  EXPECT_EQ(contents(), std::string("abc\0", 4));
  EXPECT_STREQ(sh->gbfina, path.c_str());
}

// The uuencoded form of bytes: lines of up to 45 bytes, each three bytes
// as four characters of six bits, 0 written as a backquote.
std::string uuencode(const std::string& bytes, const char* name) {
  // Values from 1 to 63 become the characters from 32 + v on, so 1 is "!" and 63 is "_". Zero
  // would be a blank, which is easily lost at the end of a line, hence the backquote.
  auto sixBits = [](unsigned v) { return char(v ? 32 + v : '`'); };
  std::string text = std::string("begin 644 ") + name + "\n";
  for (size_t at = 0; at < bytes.size(); at += 45) {
    size_t n = std::min<size_t>(45, bytes.size() - at);
    // The first character of a line gives its count of real bytes, so a full line of 45 starts
    // with "M".
    text += sixBits(unsigned(n));
    for (size_t k = 0; k < n; k += 3) {
      // Bytes missing from the last group count as 0, and the line's length tells the decoder to
      // drop them. As an example, "abc" is 0x616263, which splits into 24, 22, 9 and 35 and is
      // written "86)C".
      unsigned v = 0;
      for (size_t j = 0; j < 3; ++j)
        v = v << 8 | (k + j < n ? static_cast<unsigned char>(bytes[at + k + j]) : 0u);
      for (int shift = 18; shift >= 0; shift -= 6) text += sixBits((v >> shift) & 63);
    }
    text += "\n";
  }
  // A line of length zero, the backquote alone, ends the data before "end".
  return text + "`\nend\n";
}

// The default FILTER.uue runs one program, with no shell and no file of its
// own: the decoded bytes come back through the pipe.
TEST_F(InbufferTest, DefaultUueFilterDecodesThroughThePipe) {
  ASSERT_TRUE(haveTool("uudecode")) << "uudecode is missing: scripts/setup installs it with sharutils";
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + " of the payload\n";
  std::string path = file("coded.uue", uuencode(text, "payload"));
  ASSERT_NE(bmopen(0, path.c_str(), nullptr), nullptr) << errors();
  EXPECT_EQ(sh->gbfinl, 40);
  std::string expected = text;
  for (char& c : expected)
    if (c == '\n') c = 0;
  EXPECT_EQ(contents(), expected);
  // The header names the file "payload", which a decoder writes when not told otherwise. It must
  // appear neither in the home nor in the current directory.
  EXPECT_FALSE(exists(home + "/payload"));
  EXPECT_FALSE(exists("payload"));
}

// The end of a filter's output is the end of its pipe, whatever the
// output's size: exactly twice the file's size loads.
TEST_F(InbufferTest, FilterOutputOfTwiceTheFileSizeLoads) {
  std::string path = file("d.uue", "abc\n");
  // "sed p" prints each line twice, so the 4 bytes of the file come back as 8.
  setString("FILTER.uue", "sed p %s");
  ASSERT_NE(bmopen(0, path.c_str(), nullptr), nullptr) << errors();
  EXPECT_EQ(contents(), std::string("abc\0abc\0", 8));
  closeBuffer();
  // The output of 200002 bytes is more than a Linux pipe holds by default, so it has to be
  // collected over several reads while the filter is still writing. Binary mode keeps the LFs,
  // which lets the length be compared directly.
  std::string big(100000, 'x');
  path = file("big.uue", big + "\n");
  ASSERT_NE(bmopen(1, path.c_str(), nullptr), nullptr) << errors();
  EXPECT_EQ(sh->gbfiln, 2 * 100001);
}

// A program that runs but prints nothing and one that cannot be started look alike from the pipe's
// end, so both give 1829. The message quotes the command with the file name filled in.
TEST_F(InbufferTest, FilterWithoutOutputFails) {
  std::string path = file("q.uue", "abc\n");
  setString("FILTER.uue", "true %s");
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1829] no output from filter \"true " + path + "\""),
            std::string::npos);
  setString("FILTER.uue", "no-such-program-here %s");
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1829]"), std::string::npos);
  EXPECT_EQ(sh->gbfibf, nullptr);
}

// Unlike an empty plain file, an empty file meant for a filter fails to load. With l_warn off the
// warning goes away, but the result is still null.
TEST_F(InbufferTest, EmptyFileForFilterWarns) {
  std::string path = file("e.uue", "");
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_EQ(drain(err), " Warning> [191] File  " + path + "  is empty\n");
  setLogical("l_warn", 0);
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_EQ(drain(err), "");
}

TEST_F(InbufferTest, PageScriptsStartNoOutsideProgram) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  // file() puts the home in front of the name, so the home and its slash are cut from the private
  // directory's path. This relies on the directory lying below the home and its path ending in a
  // slash. Being inside it, the file passes the page gate, and what is refused is the filter.
  std::string path = file(priv.substr(home.size() + 1) + "p.uue", "abc\n");
  setString("FILTER.uue", "touch %s.ran");
  // This flag makes the shell treat the commands as those of a page script.
  sh->autoStartup = 1;
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1831]"), std::string::npos);
  EXPECT_EQ(fmopen(path.c_str()), nullptr);
  EXPECT_NE(errors().find("[1831]"), std::string::npos);
  // The filter would have left this file behind, so its absence shows that neither opener started
  // the program.
  EXPECT_FALSE(exists(path + ".ran"));
  // The built-in reader still works for pages.
  ASSERT_NE(bmopen(0, file(priv.substr(home.size() + 1) + "plain.txt", "x\n").c_str(), nullptr), nullptr);
  sh->autoStartup = 0;
  pageRemovePrivateDir();
}

// Every opener asks the page gate just before its open: a file outside the
// private directory, and a pipe or a directory inside it, are refused with
// the gate's message and never opened (an open of the pipe would wait for
// a writer for ever); the console opens the same file.
TEST_F(InbufferTest, PageInputOpensOnlyPlainFilesOfItsOwn) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  const std::string outside = file("outside.txt", "secret\n");
  ASSERT_EQ(mkfifo((priv + "pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((priv + "sub").c_str(), 0700), 0);
  const std::string names[] = {outside, priv + "pipe", priv + "sub"};
  // Each opener is wrapped to say only whether it opened the name. The two that return streams
  // close them at once, with fpclose for fmopen and fclose for efopen; the buffer of the other two
  // is closed in the loop below.
  const struct {
    const char* opener;
    std::function<bool(const char*)> open;
  } openers[] = {
      {"bopen", [](const char* n) { return bopen(0, n) != nullptr; }},
      {"bmopen", [](const char* n) { return bmopen(0, n, nullptr) != nullptr; }},
      {"fmopen", [](const char* n) {
         FILE* f = fmopen(n);
         if (f) fpclose(f);
         return f != nullptr;
       }},
      {"efopen", [](const char* n) {
         FILE* f = efopen(n, "rb");
         if (f) std::fclose(f);
         return f != nullptr;
       }},
  };
  for (const auto& o : openers) {
    for (const std::string& name : names) {
      sh->autoStartup = 1;
      EXPECT_FALSE(o.open(name.c_str())) << o.opener << " " << name;
      // The whole text is compared, so the gate's message must be the only one. An additional 1823
      // from bopen, for instance, would fail here.
      EXPECT_EQ(errors(), " Error> [3251] " + name + ": a script from a web page cannot read this file\n")
          << o.opener << " " << name;
      bclose(1ULL << 18, nullptr);
    }
    sh->autoStartup = 0;
    // With the flag off the same file opens, which shows that the refusals came from the page gate
    // and not from the file.
    EXPECT_TRUE(o.open(outside.c_str())) << o.opener;
    errors();
    bclose(1ULL << 18, nullptr);
  }
  pageRemovePrivateDir();
}

TEST_F(InbufferTest, LongFilterCommandLineRefused) {
  std::string path = file("l.uue", "abc\n");
  // The command has its one %s, so it passes the pattern check and is refused with 1827 for its
  // length alone.
  setString("FILTER.uue", ("cat %s " + std::string(1100, 'y')).c_str());
  EXPECT_EQ(bmopen(0, path.c_str(), nullptr), nullptr);
  EXPECT_NE(errors().find("[1827]"), std::string::npos);
}

TEST_F(InbufferTest, BgetsWalksLines) {
  // Loaded as binary so that the NULs already in the file serve as line ends without any
  // conversion.
  ASSERT_NE(bmopen(1, file("l.bin", std::string("a\0b\0", 4)).c_str(), nullptr), nullptr);
  EXPECT_STREQ(bgets(), "a");
  EXPECT_STREQ(bgets(), "b");
  EXPECT_EQ(bgets(), nullptr);
  EXPECT_EQ(bgets(), nullptr);
  closeBuffer();
  ASSERT_NE(bmopen(1, file("p.bin", std::string("a\0bc", 4)).c_str(), nullptr), nullptr);
  EXPECT_STREQ(bgets(), "a");
  EXPECT_STREQ(bgets(), "bc");  // a last piece without NUL, once
  // With no NUL behind the last piece there is no next position, so the pointer becomes null, and
  // further calls return null instead of giving the piece again.
  EXPECT_EQ(sh->gbfipo, nullptr);
  EXPECT_EQ(bgets(), nullptr);
  closeBuffer();
  // With no buffer open the readers must answer null and 0 rather than follow a stale pointer.
  EXPECT_EQ(bgets(), nullptr);
  EXPECT_EQ(bgetc(), 0);
}

TEST_F(InbufferTest, ByteReaders) {
  ASSERT_NE(bmopen(1, file("b.bin", std::string("\x00\x01\x30\x35\xFF\x02\x03", 7)).c_str(),
                   nullptr),
            nullptr);
  int32_t v = 0;
  ASSERT_EQ(bmrd(&v, 4), 1);
  // Numbers in the file have their high byte first: 00 01 30 35 is 65536 + 12341 = 77877.
  EXPECT_EQ(v, 77877);
  char* before = sh->gbfipo;
  // A read is all or nothing. When 4 bytes are wanted and 3 remain, neither the position nor the
  // target changes, so the caller can go on with smaller reads.
  EXPECT_EQ(bmrd(&v, 4), 0);  // 3 bytes left
  EXPECT_EQ(sh->gbfipo, before);
  EXPECT_EQ(v, 77877);
  // The byte comes back as 255 and not as a negative char.
  EXPECT_EQ(bgetc(), 0xFF);
  int16_t w = 0;
  ASSERT_EQ(bmrd(&w, 2), 1);
  EXPECT_EQ(w, 0x0203);
  // At the end bgetc returns 0, the same as for a NUL byte, so the result alone does not tell the
  // two apart.
  EXPECT_EQ(bgetc(), 0);
  EXPECT_EQ(brewind(), sh->gbfibf);
  EXPECT_EQ(sh->gbfipo, sh->gbfibf);
  // Offsets 0 to 6 are valid in a buffer of 7 bytes. One past the end or one before the start
  // gives null and leaves the position where it was.
  EXPECT_EQ(b_set(sh->gbfibf + 6), sh->gbfibf + 6);
  EXPECT_EQ(b_set(sh->gbfibf + 7), nullptr);
  EXPECT_EQ(sh->gbfipo, sh->gbfibf + 6);
  EXPECT_EQ(b_set(sh->gbfibf - 1), nullptr);
  // The length can be cut down but not raised: 100 is ignored, since the buffer holds only 7
  // bytes, while 4 is taken.
  b_setFileLength(100);
  EXPECT_EQ(sh->gbfiln, 7);
  b_setFileLength(4);
  EXPECT_EQ(sh->gbfiln, 4);
}

TEST_F(InbufferTest, Searches) {
  ASSERT_NE(bstropen("ATOM 1\nHETATM ATOM\nATOM 2\n"), nullptr);
  // The lines start at offsets 0, 7 and 19. bstrb matches only at the start of a line, so from
  // offset 1 it passes over the ATOM at 14, which bstr does find.
  char* b = sh->gbfibf;
  EXPECT_EQ(bstrb(b, "ATOM"), b);
  EXPECT_EQ(bstrb(b + 1, "ATOM"), b + 19);  // never inside a line
  EXPECT_EQ(bstrb(b + 19, "ATOM 2"), b + 19);
  EXPECT_EQ(bstrb(b + 20, "ATOM"), nullptr);
  EXPECT_EQ(bstrb(b, "HETATM"), b + 7);
  EXPECT_EQ(bstr(b + 1, "ATOM"), b + 14);
  EXPECT_EQ(bstr(b, "ATOM 2"), b + 19);
  // The line ends are NULs by now, so a pattern with an LF can never match.
  EXPECT_EQ(bstr(b, "2\n"), nullptr);
  EXPECT_EQ(bchr(b, 'H'), b + 7);
  EXPECT_EQ(bchr(b + 8, 'H'), nullptr);
  EXPECT_EQ(bchr(b - 1, 'A'), nullptr);
  // The last byte is a NUL, yet the search for 0 that starts on it finds nothing.
  EXPECT_EQ(bchr(b + sh->gbfiln - 1, 0), nullptr);
}

// The CR LF pair gives up one byte and the added last NUL takes it again, so the length stays 4.
// Text that comes from no file gets the name "STRING".
TEST_F(InbufferTest, BstropenCountsLines) {
  ASSERT_NE(bstropen("x\r\ny"), nullptr);
  EXPECT_STREQ(sh->gbfina, "STRING");
  EXPECT_EQ(contents(), std::string("x\0y\0", 4));
  EXPECT_EQ(sh->gbfinl, 2);
  EXPECT_EQ(sh->gbfipo, sh->gbfibf);
}

// Line ends become NULs in place: CR LF pairs and LF alike, a CR that is
// not before an LF stays, the last line is ended, long lines move whole.
TEST_F(InbufferTest, CountLinesEndsEveryLine) {
  const std::string longA(5000, 'q'), longB(3000, 'r');
  struct {
    std::string text, want;
    long long lines;
  } cases[] = {
      {"a\r\nb\r\n", std::string("a\0b\0", 4), 2},
      {"a\nb\r\nc", std::string("a\0b\0c\0", 6), 3},
      {"\n\n", std::string("\0\0", 2), 2},
      {"x\ry\nz\n", std::string("x\ry\0z\0", 6), 2},
      {"\r\n", std::string("\0", 1), 1},
      {"a\r\n\r\nb", std::string("a\0\0b\0", 5), 3},
      {"ab\ncd\r\nef\ngh", std::string("ab\0cd\0ef\0gh\0", 12), 4},
      {longA + "\r\n" + longB + "\n", longA + std::string(1, '\0') + longB + std::string(1, '\0'), 2},
  };
  for (const auto& c : cases) {
    std::vector<char> bytes(c.text.begin(), c.text.end());
    bytes.push_back('#');  // room for the terminator the last line may need
    // The length goes in as the size of the text and comes back as the size after conversion. It
    // may shrink by one for each CR LF and grow by one for an unended last line.
    long long n = static_cast<long long>(c.text.size());
    EXPECT_EQ(countLines(bytes.data(), &n, "t"), c.lines) << c.text.substr(0, 20);
    // The length must be right before it is used to read the bytes back, hence ASSERT here.
    ASSERT_EQ(n, static_cast<long long>(c.want.size())) << c.text.substr(0, 20);
    EXPECT_EQ(std::string(bytes.data(), static_cast<size_t>(n)), c.want) << c.text.substr(0, 20);
  }
}

TEST_F(InbufferTest, CountLinesAndMemsbst) {
  // The literal's own NUL makes this array 4 bytes long, which is the room needed when the length
  // grows from 3 to 4.
  char text[] = "a\nb";
  long long n = 3;
  EXPECT_EQ(countLines(text, &n, "t"), 2);
  EXPECT_EQ(n, 4);
  char empty[1] = {0};
  n = 0;
  EXPECT_EQ(countLines(empty, &n, "e"), 0);
  EXPECT_EQ(n, 0);
  char nul[] = {'a', 0, 'b', 0};
  n = 3;
  // A NUL within the given length means this is not text: the result is -1 and the length is left
  // alone.
  EXPECT_EQ(countLines(nul, &n, "z"), -1);
  EXPECT_EQ(n, 3);
  char m[] = "x.y.z";
  // The result is the number of bytes replaced, here the two dots.
  EXPECT_EQ(memsbst(m, '.', '/', 5), 2);
  EXPECT_STREQ(m, "x/y/z");
}

TEST_F(InbufferTest, AppendJoinsFilesAndNames) {
  std::string a = file("a.txt", "a\n");
  std::string b = file("b.txt", "b\r\nc");
  ASSERT_NE(bmappend(a.c_str()), nullptr);  // opens when none is open
  ASSERT_EQ(bmappend(b.c_str()), sh->gbfibf);
  // The appended part is converted by itself before it is joined, so the files may differ in their
  // line ends, and their line counts add up to 1 + 2.
  EXPECT_EQ(contents(), std::string("a\0b\0c\0", 6));
  EXPECT_EQ(sh->gbfinl, 3);
  EXPECT_STREQ(sh->gbfina, (a + "+" + b).c_str());
  // An empty file adds nothing and is no error.
  ASSERT_NE(bmappend(file("e.txt", "").c_str()), nullptr);
  EXPECT_EQ(sh->gbfiln, 6);
  EXPECT_EQ(errors(), "");
  // A part with NUL bytes is refused; the buffer stays as it was.
  ASSERT_NE(bmappend(file("z.txt", std::string("q\0", 2)).c_str()), nullptr);
  EXPECT_EQ(sh->gbfiln, 6);
  EXPECT_EQ(sh->gbfinl, 3);
  EXPECT_NE(errors().find("[1815]"), std::string::npos);
  EXPECT_EQ(bmappend((home + "/missing").c_str()), nullptr);
}

// The joined name is kept to 255 characters, the last three being dots when it was cut.
TEST_F(InbufferTest, AppendEndsALongNameWithDots) {
  std::string a = file(std::string(200, 'a'), "a\n");
  std::string b = file(std::string(100, 'b'), "b\n");
  ASSERT_NE(bmopen(0, a.c_str(), nullptr), nullptr);
  ASSERT_NE(bmappend(b.c_str()), nullptr);
  EXPECT_EQ(std::strlen(sh->gbfina), 255u);
  EXPECT_EQ(std::string(sh->gbfina + 252), "...");
  // The first name and its plus sign must fit before the dots at 252, which holds as long as the
  // home's path has at most 50 characters.
  EXPECT_EQ(std::string(sh->gbfina, a.size() + 1), a + "+");
  // Another append to a full name must not write past its end. The lines are still added, which
  // brings the count to 3.
  ASSERT_NE(bmappend(b.c_str()), nullptr);  // already full
  EXPECT_EQ(std::strlen(sh->gbfina), 255u);
  EXPECT_EQ(sh->gbfinl, 3);
}

TEST_F(InbufferTest, StreamsOfPlainAndFilteredFiles) {
  std::string plain = file("s.txt", "plain\n");
  FILE* f = fmopen(plain.c_str());
  ASSERT_NE(f, nullptr);
  char line[64] = {0};
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  // A stream delivers the file's bytes as they are, so the LF is still there, unlike in the
  // buffer.
  EXPECT_STREQ(line, "plain\n");
  // Only streams fed by a filter are counted, so a plain file leaves nrfppi at 0.
  EXPECT_EQ(sh->nrfppi, 0);
  EXPECT_EQ(fpclose(f), 1);
  std::string filtered = file("s.uue", "abc\n");
  setString("FILTER.uue", "vek; sed s/b/B/ %s");  // text after ";" runs
  f = fmopen(filtered.c_str());
  ASSERT_NE(f, nullptr) << errors();
  EXPECT_EQ(sh->nrfppi, 1);
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "aBc\n");
  EXPECT_EQ(fpclose(f), 1);
  EXPECT_EQ(sh->nrfppi, 0);
  EXPECT_EQ(fmopen(file("e2.uue", "").c_str()), nullptr);
  EXPECT_NE(drain(err).find(" Warning> [192] File  "), std::string::npos);
  // The missing %s is reported as 1832 here, where bmopen gives 1826, so the number shows which
  // way the file was being opened.
  setString("FILTER.uue", "cat");
  EXPECT_EQ(fmopen(filtered.c_str()), nullptr);
  EXPECT_NE(errors().find("[1832] FILTER.uue system string MUST"), std::string::npos);
}

TEST_F(InbufferTest, AtMostNineFilterStreams) {
  std::string path = file("n.uue", "abc\n");
  setString("FILTER.uue", "cat %s");
  std::vector<FILE*> open;
  for (int i = 0; i < 9; i++) {
    FILE* f = fmopen(path.c_str());
    ASSERT_NE(f, nullptr) << i;
    open.push_back(f);
  }
  // Nine streams are open by now, so the tenth is refused with a message and the nine stay usable.
  EXPECT_EQ(fmopen(path.c_str()), nullptr);
  EXPECT_NE(errors().find("[1833] too many pipes open (10)"), std::string::npos);
  ASSERT_EQ(fpclose(open[3]), 1);
  EXPECT_EQ(sh->nrfppi, 8);
  // Closing the fourth stream moves the later ones down a place, so fppi has no gap and its first
  // nrfppi entries are the open streams.
  EXPECT_EQ(sh->fppi[3], open[4]);  // the others keep their order
  // The fourth stream is skipped because it is closed already, and a FILE must not be closed
  // twice.
  for (size_t i = 0; i < open.size(); i++)
    if (i != 3) fpclose(open[i]);
  EXPECT_EQ(sh->nrfppi, 0);
}

}  // namespace inbuffer_test
