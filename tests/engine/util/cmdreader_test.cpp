// Tests of the command-line reader: cutting pieces out of a source text
// (semicolons, quotes, comments, line ends, selections, full buffers) and
// assembling commands from texts, streams, the terminal and the history.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/cmdreader.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace cmdreader_test {

// All pieces bfgets cuts out of text.
std::vector<std::string> pieces(const char* text, int lineMode, int capacity) {
  S_CMFI source;
  memset(&source, 0, sizeof source);
  source.texts[0] = strdup(text);
  source.lineMode = lineMode;
  std::vector<std::string> out;
  std::vector<char> buffer((size_t)capacity + 1);
  while (bfgets(buffer.data(), capacity, &source)) out.push_back(buffer.data());
  free(source.texts[0]);
  return out;
}

using Pieces = std::vector<std::string>;

TEST(Bfgets, CutsPieces) {
  struct Case {
    const char* text;
    int lineMode;
    int capacity;
    Pieces expected;
  };
  const Case cases[] = {
      {"a=1; b=2\n", 0, 100, {"a=1\n", " b=2\n"}},
      {"a=1; b=2\n", CMFI_LINE_MODE, 100, {"a=1; b=2\n"}},
      {"echo \"x;y\"; z\n", 0, 100, {"echo \"x;y\"\n", " z\n"}},
      {"echo 'x;y'; z\n", 0, 100, {"echo 'x;y'\n", " z\n"}},
      {"x # c;d \"e\n", 0, 100, {"x # c;d \"e\n"}},
      // An odd number of backslashes escapes the quote, an even one does not.
      {"echo \\\"; b\n", 0, 100, {"echo \\\"\n", " b\n"}},
      {"echo \\\\\"; b\"\n", 0, 100, {"echo \\\\\"; b\"\n"}},
      {"a\r\nb\rc\n", 0, 100, {"a\n", "b\n", "c\n"}},
      {"a\r\nb\rc\n", CMFI_LINE_MODE, 100, {"a\n", "b\n", "c\n"}},
      // Quotes inside an a_ or v_ selection do not count.
      {"show v_x\"; y\n", 0, 100, {"show v_x\"\n", " y\n"}},
      {"show A_x 'a;b'\n", 0, 100, {"show A_x 'a;b'\n"}},
      {"abcdefg\n", 0, 4, {"abcd", "efg\n"}},
      {"no line end", 0, 100, {"no line end"}},
      // The quote state survives a continued piece and ends with the line.
      {"say \"a\\\nb;c\"\n", 0, 100, {"say \"a\\\n", "b;c\"\n"}},
      {"say \"a\nb;c\"\n", 0, 100, {"say \"a\n", "b\n", "c\"\n"}},
      {"", 0, 100, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pieces(c.text, c.lineMode, c.capacity), c.expected) << c.text;
}

TEST(Bfgets, NoTextAtLevel) {
  S_CMFI source;
  memset(&source, 0, sizeof source);
  char buffer[16];
  EXPECT_EQ(bfgets(buffer, 15, &source), nullptr);
  source.texts[0] = strdup("x\n");
  source.textLevel = 1;
  EXPECT_EQ(bfgets(buffer, 15, &source), nullptr);
  free(source.texts[0]);
}

class ReaderTest : public testshell::ShellTest {
protected:
  void TearDown() override {
    ShellTest::TearDown();
    for (pid_t child : writers) waitpid(child, nullptr, 0);
  }
  std::vector<pid_t> writers;
  void pushText(const char* text, int lineMode = 0) {
    ASSERT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    sh->inputSource.lineMode = lineMode;
  }
  // Pushes the bytes as a stream source with no text (a pipe), so that
  // its lines are read from the stream itself.
  void pushStream(const std::string& bytes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string copy = bytes;
    // Writes from a child so that long contents cannot fill the pipe.
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      size_t done = 0;
      while (done < copy.size()) {
        ssize_t k = write(fds[1], copy.data() + done, copy.size() - done);
        if (k <= 0) break;
        done += (size_t)k;
      }
      _exit(0);
    }
    writers.push_back(child);
    close(fds[1]);
    FILE* fp = fdopen(fds[0], "r");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(oecmfif(fp, 0, "pipe"), 1);
    ASSERT_EQ(sh->inputSource.texts[0], nullptr);
  }
  std::vector<std::string> readAll() {
    std::vector<std::string> out;
    while (rdcmll()) out.push_back(sh->rawLine);
    return out;
  }
};

TEST_F(ReaderTest, CommandsFromTexts) {
  struct Case {
    const char* text;
    int lineMode;
    Pieces expected;
  };
  const Case cases[] = {
      {"a=1; b=2\n", 0, {"a=1", " b=2"}},
      {"a=1; b=2\n", CMFI_LINE_MODE, {"a=1; b=2"}},
      {"x = 1   # note; y\n", 0, {"x = 1"}},
      {"\n   \n\nshow\n\n", 0, {"show"}},
      {"first \\\n  second\n", 0, {"first second"}},
      {"first\\\n  second\n", 0, {"firstsecond"}},
      {"#only a comment\nnext\n", 0, {"next"}},
      {"say \"a # b\" # c\n", 0, {"say \"a # b\""}},
      {"say 'it''s' ; two\n", 0, {"say 'it''s'", " two"}},
  };
  for (const Case& c : cases) {
    pushText(c.text, c.lineMode);
    EXPECT_EQ(readAll(), c.expected) << c.text;
    czcmfi();
  }
}

TEST_F(ReaderTest, ResultIsFirstCharacter) {
  pushText("  show\n");
  EXPECT_EQ(rdcmll(), ' ');
  EXPECT_STREQ(sh->rawLine, "  show");
  EXPECT_STREQ(sh->wkinst, "  show");
  EXPECT_EQ(sh->lewkinst, 6);
  EXPECT_EQ(rdcmll(), 0);
}

TEST_F(ReaderTest, StreamLinesJoinedAndCommentsDropped) {
  pushStream("x = 1 \\\n  + 2\nlast # comment\n\n  \nno final line end");
  EXPECT_EQ(readAll(), (Pieces{"x = 1 + 2", "last", "no final line end"}));
}

TEST_F(ReaderTest, LongLinesReadInPieces) {
  std::string words;
  while (words.size() < 2500) words += "word ";
  words += "end";
  std::string longComment = std::string(3000, 'a') + " # " + std::string(2000, 'c');
  pushStream(words + "\n" + longComment + "\nnext\n#" + std::string(2500, 'z') + "\nafter\n");
  std::vector<std::string> got = readAll();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], words);  // joined without losing the blanks at the cuts
  EXPECT_EQ(got[1], std::string(3000, 'a'));
  EXPECT_EQ(got[2], "next");
  EXPECT_EQ(got[3], "after");
  EXPECT_GT(sh->workLineSize, 2 * 3000);
}

TEST_F(ReaderTest, BackslashAtThePieceCutIsKept) {
  // The first piece of this line ends exactly with the backslash.
  std::string line = std::string((size_t)sh->mnwkinst - 2, 'a') + "\\bbb";
  pushStream(line + "\nnext\n");
  EXPECT_EQ(readAll(), (Pieces{line, "next"}));
}

// A line longer than the buffer means what it would mean if the buffer
// were larger: blanks, quotes, backslashes and comments at the cut between
// two pieces count as they do anywhere else in the line. Each case starts
// with the 1024-byte buffer (1023 characters a piece); the line is read
// from a source text and from a stream.
TEST_F(ReaderTest, LinesAcrossThePieceCut) {
  const size_t cut = 1023;  // characters in the first piece
  auto a = [](size_t n) { return std::string(n, 'a'); };
  struct Case {
    const char* what;
    std::string lines;  // the input
    Pieces expected;
  };
  const Case cases[] = {
      {"1023 characters", a(1023) + "\nnext\n", {a(1023), "next"}},
      {"1024 characters", a(1024) + "\nnext\n", {a(1024), "next"}},
      {"1025 characters", a(1025) + "\nnext\n", {a(1025), "next"}},
      {"100000 characters", a(100000) + "\nnext\n", {a(100000), "next"}},
      {"blank last in the piece", a(cut - 1) + " b\n", {a(cut - 1) + " b"}},
      {"blank first in the next piece", a(cut) + " b\n", {a(cut) + " b"}},
      {"blanks on both sides", a(cut - 2) + "    b\n", {a(cut - 2) + "    b"}},
      {"trailing blanks of a long line", a(cut + 5) + "   \n", {a(cut + 5)}},
      {"quote last in the piece, # quoted after it",
       "say " + a(cut - 5) + "\" # quoted\" # comment\n", {"say " + a(cut - 5) + "\" # quoted\""}},
      {"escaped quote across the cut",
       "say \"" + a(cut - 6) + "\\\"# quoted\" # c\n", {"say \"" + a(cut - 6) + "\\\"# quoted\""}},
      {"unclosed quote", "say \"" + a(cut + 10) + " # c\n", {"say \"" + a(cut + 10)}},
      {"backslash last in the piece is text", a(cut - 1) + "\\bbb\nnext\n",
       {a(cut - 1) + "\\bbb", "next"}},
      {"backslash ending a long line continues it", a(cut) + "\\\n   more\nnext\n",
       {a(cut) + "more", "next"}},
      {"comment last in the piece", a(cut - 1) + "#" + std::string(5000, 'c') + "\nnext\n",
       {a(cut - 1), "next"}},
      {"comment first in the next piece", a(cut) + "#" + std::string(200000, 'c') + "\nnext\n",
       {a(cut), "next"}},
      {"a long line at the end of the input", a(3000), {a(3000)}},
  };
  for (const Case& c : cases) {
    for (int stream = 0; stream < 2; stream++) {
      ASSERT_NE(sh->wkinst = static_cast<char*>(realloc(sh->wkinst, 1024)), nullptr);
      sh->mnwkinst = 1024;
      if (stream) pushStream(c.lines);
      else pushText(c.lines.c_str());
      std::vector<std::string> got = readAll();
      EXPECT_EQ(got, c.expected) << c.what << (stream ? " (stream)" : " (text)");
      czcmfi();
    }
  }
}

// A long typed line is cut into its commands as a short one is.
TEST_F(ReaderTest, LongTypedLine) {
  std::string first = "a=" + std::string(3000, '1');
  std::string typed = first + "; b=\"" + std::string(2000, ';') + "\"\n";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    ssize_t k = write(fds[1], typed.data(), typed.size());
    _exit(k == (ssize_t)typed.size() ? 0 : 1);
  }
  writers.push_back(child);
  close(fds[1]);
  int saved = dup(0);
  ASSERT_EQ(dup2(fds[0], 0), 0);
  close(fds[0]);
  clearerr(stdin);
  FILE* savedOut = sh->fpou;
  sh->fpou = tmpfile();
  sh->keyboardInput = 1;
  EXPECT_EQ(rdcmll(), 'a');
  EXPECT_EQ(std::string(sh->rawLine), first);
  EXPECT_EQ(rdcmll(), ' ');
  EXPECT_EQ(std::string(sh->rawLine), " b=\"" + std::string(2000, ';') + "\"");
  sh->keyboardInput = 0;
  fclose(sh->fpou);
  sh->fpou = savedOut;
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
}

TEST_F(ReaderTest, EmbeddedNeverReadsStandardInput) {
  ASSERT_EQ(sh->inputDepth, 0);
  ASSERT_EQ(sh->inputFile, stdin);
  sh->embedded = 1;
  EXPECT_EQ(rdcmll(), 0);
}

TEST_F(ReaderTest, NoStreamGivesZero) {
  sh->inputFile = nullptr;
  EXPECT_EQ(rdcmll(), 0);
  sh->inputFile = stdin;
}

TEST_F(ReaderTest, ReplayedHistoryEntry) {
  sh->recordHistory = 0;
  sh->historyCurrent = nullptr;
  EXPECT_EQ(rdcmll(), 0);
  S_HISTORY entry;
  memset(&entry, 0, sizeof entry);
  entry.text = strdup("show it");
  sh->historyCurrent = &entry;
  EXPECT_EQ(rdcmll(), 's');
  EXPECT_STREQ(sh->rawLine, "show it");
  EXPECT_NE(sh->rawLine, entry.text);
  sh->historyCurrent = nullptr;
  sh->recordHistory = 1;
  free(entry.text);
}

// The terminal: typed lines come from the standard input through the
// line editor; a typed line is cut into its commands.
TEST_F(ReaderTest, TerminalLinesCutIntoCommands) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const char typed[] = "a=1; b=2 # c\nlong \\\nrest\n\nnever\n";
  ASSERT_EQ(write(fds[1], typed, sizeof typed - 1), (ssize_t)(sizeof typed - 1));
  close(fds[1]);
  int saved = dup(0);
  ASSERT_EQ(dup2(fds[0], 0), 0);
  close(fds[0]);
  clearerr(stdin);
  FILE* savedOut = sh->fpou;
  sh->fpou = tmpfile();
  sh->keyboardInput = 1;
  EXPECT_EQ(rdcmll(), 'a');
  EXPECT_STREQ(sh->rawLine, "a=1");
  EXPECT_EQ(sh->moreOnLine, 1);
  EXPECT_EQ(rdcmll(), ' ');
  EXPECT_STREQ(sh->rawLine, " b=2");
  EXPECT_EQ(sh->moreOnLine, 0);
  EXPECT_EQ(rdcmll(), 'l');
  EXPECT_STREQ(sh->rawLine, "long rest");
  EXPECT_EQ(rdcmll(), 0);  // the empty typed line
  sh->keyboardInput = 0;
  fclose(sh->fpou);
  sh->fpou = savedOut;
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
}

}  // namespace cmdreader_test
