// Tests of KivIn and KivOut: the line readers over strings and files, with
// whole fills and with one byte per fill (buffer boundaries), the section
// marker, end-of-transmission bytes, comment mode, descriptor ownership;
// buffered writing order, standard output, partial writes, open failures.
#include "base/io/kivfd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/values/kivstring.h"
#include "tests/base/io/testtmpdir.h"

namespace kivfd_test {

std::string text(const KivString& s) {
  return s.isNull() ? "<null>" : std::string(s.data(), static_cast<size_t>(s.length()));
}

KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

// A private folder for the files of one test; HOME and TMPDIR point into it.
class KivFdFiles : public testtmpdir::TmpDirTest {
protected:
  KivFdFiles() : TmpDirTest("kivfd") {}
};

// A string reader whose every fill delivers one byte, so that each byte of
// the text lies at a buffer boundary.
class TrickleIn : public StringKivIn {
public:
  explicit TrickleIn(const KivString& t) : StringKivIn(t) {}
  int read(void* buf, int n) override { return StringKivIn::read(buf, n > 0 ? 1 : n); }
};

struct LineOptions {
  bool stopAtMarker, skipBlank, quoted;
};

// Every line readString gives until it answers false.
std::vector<std::string> lines(KivIn& in, LineOptions o) {
  std::vector<std::string> out;
  KivString line;
  while (in.readString(line, o.stopAtMarker, o.skipBlank, o.quoted)) out.push_back(text(line));
  return out;
}

using Lines = std::vector<std::string>;

struct LineCase {
  const char* name;
  std::string input;
  LineOptions options;
  Lines expected;
};

const LineCase kLineCases[] = {
    {"line ends", std::string("a\r\nb\rc\n\nd", 9), {false, false, false}, {"a", "b", "c", "", "d"}},
    {"NUL ends a line", std::string("a\0b", 3), {false, false, false}, {"a", "b"}},
    {"CR at the end", "a\r", {false, false, false}, {"a"}},
    {"CR CR is two ends", "a\r\rb", {false, false, false}, {"a", "", "b"}},
    {"empty input", "", {false, false, false}, {}},
    {"blank lines skipped", "a\n   \nb", {false, true, false}, {"a", "b"}},
    {"empty line not skipped", "a\n\nb", {false, true, false}, {"a", "", "b"}},
    {"blank last line", "a\n \t", {false, true, false}, {"a"}},
    {"quoted line feed", "\"x\ny\" z\nnext", {false, false, true}, {"\"x\ny\" z", "next"}},
    {"quoted CR LF end", "\"q\"\r\nr", {false, false, true}, {"\"q\"", "r"}},
    {"quoted skips empty lines", "\n\r\n\rab\n\n", {false, false, true}, {"ab"}},
    {"hash without marker", "#x\ny", {true, false, false}, {"#x", "y"}},
    {"lone hash at the end", "a\n#", {true, false, false}, {"a", "#"}},
};

TEST(KivInLines, TableWithWholeAndSingleByteFills) {
  for (const auto& c : kLineCases) {
    StringKivIn whole(ks(c.input));
    EXPECT_EQ(lines(whole, c.options), c.expected) << c.name;
    TrickleIn trickle(ks(c.input));
    EXPECT_EQ(lines(trickle, c.options), c.expected) << c.name << " (one byte per fill)";
  }
}

TEST(KivInLines, SectionMarkerIsReadAgain) {
  for (int trickle = 0; trickle < 2; ++trickle) {
    KivString input("one\n#>sec\nrest\n");
    StringKivIn whole(input);
    TrickleIn oneByte(input);
    KivIn& in = trickle ? static_cast<KivIn&>(oneByte) : whole;
    KivString line;
    ASSERT_TRUE(in.readString(line, true, false, false));
    EXPECT_EQ(text(line), "one");
    EXPECT_FALSE(in.readString(line, true, false, false)) << trickle;
    EXPECT_EQ(text(line), "");
    EXPECT_FALSE(in.readString(line, true, false, false)) << "stays at the marker";
    ASSERT_TRUE(in.readString(line, false, false, false));
    EXPECT_EQ(text(line), "#>sec") << trickle;
    ASSERT_TRUE(in.readString(line, true, false, false));
    EXPECT_EQ(text(line), "rest");
  }
}

TEST(KivInLines, MarkerAfterBlankLineWithSkipBlank) {
  StringKivIn in(KivString("  \n#>m\n"));
  KivString line;
  EXPECT_FALSE(in.readString(line, true, true, false));
  ASSERT_TRUE(in.readString(line, false, false, false));
  EXPECT_EQ(text(line), "#>m");
}

TEST(KivInLines, LongLinesAcrossManyFills) {
  std::string longLine(3 * KivIn::kBufferSize + 17, 'x');
  std::string input = longLine + "\r\n" + "tail";
  StringKivIn in(ks(input));
  EXPECT_EQ(lines(in, {false, false, false}), (Lines{longLine, "tail"}));
}

TEST(KivInBlocks, ReadString0) {
  StringKivIn in(KivString("ab\0c", 4));
  KivString s;
  ASSERT_TRUE(in.readString0(s));
  EXPECT_EQ(text(s), "ab");
  ASSERT_TRUE(in.readString0(s));
  EXPECT_EQ(text(s), "c");
  EXPECT_FALSE(in.readString0(s));
  EXPECT_EQ(text(s), "");
}

TEST(KivInBlocks, ReadStringsUntilEmptyOrStopLine) {
  KivString s;
  StringKivIn a(KivString("x\ny\n\nz"));
  EXPECT_TRUE(a.readStrings(s, nullptr));
  EXPECT_EQ(text(s), "\nx\ny");

  StringKivIn b(KivString("a\n$$$$\nb"));
  EXPECT_TRUE(b.readStrings(s, "$$$$"));
  EXPECT_EQ(text(s), "\na");
  KivString line;
  ASSERT_TRUE(b.readString(line, false, false, false));
  EXPECT_EQ(text(line), "b");

  StringKivIn empty(KivString(""));
  EXPECT_TRUE(empty.readStrings(s, nullptr));
  EXPECT_EQ(text(s), "");
}

TEST(KivInBlocks, ReadStringUpToStops) {
  StringKivIn in(KivString("key=value;rest"));
  KivString s;
  std::vector<std::string> parts;
  while (in.readString("=;", s)) parts.push_back(text(s));
  EXPECT_EQ(parts, (Lines{"key", "value", "rest"}));

  StringKivIn first(KivString("=x"));
  ASSERT_TRUE(first.readString("=", s));  // a stop as the first byte: empty, but read
  EXPECT_EQ(text(s), "");

  StringKivIn single(KivString("abc"));
  for (const char* stops : {static_cast<const char*>(nullptr), ""}) {
    ASSERT_TRUE(single.readString(stops, s));
    EXPECT_EQ(s.length(), 1);
  }
  EXPECT_EQ(text(s), "b");

  StringKivIn nul(KivString("a\0b", 3));  // NUL is not a stop
  ASSERT_TRUE(nul.readString(";", s));
  EXPECT_EQ(text(s), std::string("a\0b", 3));
}

TEST(KivInBlocks, ReadIntoStringAndBinary) {
  struct {
    std::string input;
    bool binary;
    bool result;
    std::string expected;
  } cases[] = {
      {"\nabc", false, true, "\nabc"},  {"\nabc", true, true, "abc"},
      {"abc", true, true, "abc"},       {"\n", true, true, ""},
      {"", true, false, ""},            {"", false, false, ""},
      {"\x04z", true, true, "\x04z"},  // the end-of-transmission byte is kept
  };
  for (const auto& c : cases) {
    StringKivIn in(ks(c.input));
    KivString s("stale");
    EXPECT_EQ(c.binary ? in.readStringBinary(s) : in.readIntoString(s), c.result) << c.input;
    EXPECT_EQ(text(s), c.expected) << c.input;
  }
  std::string big(5 * KivIn::kBufferSize + 3, 'q');
  big[7] = 0;
  TrickleIn trickle(ks("x" + big));
  KivString s;
  char c;
  ASSERT_TRUE(trickle.readChar(c, 1));
  ASSERT_TRUE(trickle.readIntoString(s));
  EXPECT_EQ(text(s), big);
}

TEST(KivInChars, EndOfTransmissionAndUnread) {
  StringKivIn in(KivString("\x04" "ab"));
  char c = 0;
  EXPECT_FALSE(in.readChar(c, 0));  // left unread
  ASSERT_TRUE(in.readChar(c, 1));
  EXPECT_EQ(c, 4);
  ASSERT_TRUE(in.readChar(c, 0));
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(in.lastChar(), 'a');
  EXPECT_EQ(in.currentPos(), 2);
  EXPECT_TRUE(in.unreadChar());
  EXPECT_EQ(in.currentPos(), 1);
  ASSERT_TRUE(in.readChar(c, 0));
  EXPECT_EQ(c, 'a');

  KivString line;  // an EOT after CR is not consumed as the line feed
  StringKivIn eot(KivString("a\r\x04"));
  ASSERT_TRUE(eot.readString(line, false, false, false));
  ASSERT_TRUE(eot.readChar(c, 1));
  EXPECT_EQ(c, 4);
}

TEST(KivInChars, UnreadStopsAtWhatTheBufferHolds) {
  TrickleIn in(KivString("abc"));
  char c;
  EXPECT_TRUE(in.unreadChar());  // nothing read yet: no effect
  ASSERT_TRUE(in.readChar(c, 1));
  ASSERT_TRUE(in.readChar(c, 1));
  ASSERT_TRUE(in.readChar(c, 1));
  EXPECT_EQ(in.currentPos(), 3);
  in.unreadChar();
  in.unreadChar();
  in.unreadChar();  // only two bytes are kept across one-byte fills
  EXPECT_EQ(in.currentPos(), 1);
  ASSERT_TRUE(in.readChar(c, 1));
  EXPECT_EQ(c, 'b');
}

TEST(KivInChars, SizePositionAndEnd) {
  StringKivIn in(KivString("ab\ncd"));
  EXPECT_EQ(in.size(), 5);
  EXPECT_FALSE(in.atEnd());
  KivString line;
  in.readString(line, false, false, false);
  EXPECT_EQ(in.currentPos(), 3);
  in.readString(line, false, false, false);
  EXPECT_TRUE(in.atEnd());
}

TEST(KivInComments, CommentModeDropsCommentsOutsideQuotes) {
  struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"a # note\nb", "a b"},
      {"x \"#q\" #c\r\ny", "x \"#q\" y"},
      {"#>m\n", "#>m\n"},
      {"#one\n#two\nz", "z"},
      {"end #", "end "},
  };
  for (const auto& c : cases) {
    StringKivIn in(ks(c.input));
    in.setCommentMode(true);
    KivString s;
    in.readIntoString(s);
    EXPECT_EQ(text(s), c.expected) << c.input;
  }
  StringKivIn plain(KivString("a # b"));
  KivString s;
  plain.readIntoString(s);
  EXPECT_EQ(text(s), "a # b");  // off by default
}

// ---- The read function ---------------------------------------------------

std::vector<int> asked;
std::string source;
size_t sourcePos = 0;
int extraClaimed = 0;

int recordingRead(int, void* buf, int n) {
  asked.push_back(n);
  size_t take = std::min(static_cast<size_t>(n), source.size() - sourcePos);
  std::memcpy(buf, source.data() + sourcePos, take);
  sourcePos += take;
  return take ? static_cast<int>(take) + extraClaimed : 0;
}

void resetSource(const std::string& s, int extra) {
  asked.clear();
  source = s;
  sourcePos = 0;
  extraClaimed = extra;
}

TEST(KivInReadFunction, StdinAsksOneByteAtATime) {
  resetSource("ab\ncd", 0);
  KivIn in("stdin", 0, false);
  EXPECT_EQ(in.fd(), 0);
  in.setReadFunction(recordingRead);
  KivString line;
  ASSERT_TRUE(in.readString(line, false, false, false));
  EXPECT_EQ(text(line), "ab");
  for (int n : asked) EXPECT_EQ(n, 1);
  EXPECT_EQ(asked.size(), 3u);  // never ahead of the line
}

TEST(KivInReadFunction, DescriptorReaderAsksWholeBuffers) {
  resetSource("ab\ncd", 0);
  KivIn in(5, 0, false);
  in.setReadFunction(recordingRead);
  EXPECT_EQ(lines(in, {false, false, false}), (Lines{"ab", "cd"}));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0], KivIn::kBufferSize);
}

TEST(KivInReadFunction, CountAboveTheRequestIsCut) {
  resetSource("ab\ncd", 100000);  // claims far more bytes than it was asked for
  KivIn in(5, 0, false);
  in.setReadFunction(recordingRead);
  KivString s;
  ASSERT_TRUE(in.readIntoString(s));
  EXPECT_LE(s.length(), KivIn::kBufferSize);
  EXPECT_EQ(text(s).substr(0, 5), "ab\ncd");
}

// ---- Files ---------------------------------------------------------------

TEST_F(KivFdFiles, FileReaderAndMissingFile) {
  writeFile("in.txt", "first\r\nsecond\n");
  KivIn in(path("in.txt").c_str(), 0, false);
  EXPECT_TRUE(in.isOpen());
  EXPECT_EQ(text(in.name()), path("in.txt"));
  EXPECT_EQ(in.size(), 14);
  EXPECT_EQ(lines(in, {false, false, false}), (Lines{"first", "second"}));
  EXPECT_TRUE(in.atEnd());

  KivIn missing(path("none.txt").c_str(), 0, false);
  EXPECT_EQ(missing.fd(), -1);
  EXPECT_FALSE(missing.isOpen());
  KivString line;
  EXPECT_FALSE(missing.readString(line, false, false, false));
  EXPECT_EQ(missing.size(), 0);
  EXPECT_TRUE(missing.atEnd());
}

TEST_F(KivFdFiles, DestructorClosesOwnedAndDeletesPath) {
  writeFile("a.txt", "x");
  int owned = ::open(path("a.txt").c_str(), O_RDONLY);
  int borrowed = ::open(path("a.txt").c_str(), O_RDONLY);
  {
    KivIn a(owned, 1, false);
    KivIn b(borrowed, 0, false);
    a.setDeletePath(ks(path("a.txt")));
  }
  errno = 0;
  EXPECT_EQ(::fcntl(owned, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_NE(::fcntl(borrowed, F_GETFD), -1);
  ::close(borrowed);
  EXPECT_EQ(readFile("a.txt"), "<missing>");
}

std::vector<int> writes;

int recordingWrite(int fd, const void* p, int n) {
  writes.push_back(n);
  return static_cast<int>(::write(fd, p, static_cast<size_t>(n)));
}

// Writes at most 100 bytes per call, as a pipe or a signal might.
int shortWrite(int fd, const void* p, int n) {
  return static_cast<int>(::write(fd, p, static_cast<size_t>(n < 100 ? n : 100)));
}

TEST_F(KivFdFiles, WritesKeepTheirOrder) {
  std::string ten(10, 't'), big(9000, 'b');
  writes.clear();
  {
    KivOut out(path("o.bin").c_str(), 1);
    ASSERT_TRUE(out.isOpen());
    EXPECT_FALSE(out.isStdOut());
    out.setWriteFunction(recordingWrite);
    EXPECT_EQ(out.write(ten.data(), 10), 10);
    EXPECT_EQ(out.write('c'), 1);
    EXPECT_TRUE(writes.empty());  // still buffered
    EXPECT_EQ(out.write(big.data(), 9000), 9000);
    EXPECT_EQ(writes, (std::vector<int>{11, 9000}));
  }
  EXPECT_EQ(readFile("o.bin"), ten + "c" + big);
}

TEST_F(KivFdFiles, FullBufferIsWrittenOutFirst) {
  std::string a(8000, 'a'), b(200, 'b'), c(191, 'c');
  writes.clear();
  {
    KivOut out(path("o.bin").c_str(), 1);
    out.setWriteFunction(recordingWrite);
    out.write(a.data(), 8000);
    out.write(b.data(), 191);  // 8,191 bytes still fit
    EXPECT_TRUE(writes.empty());
    out.write(c.data(), 1);
    EXPECT_EQ(writes, (std::vector<int>{8191}));
  }
  EXPECT_EQ(readFile("o.bin"), a + b.substr(0, 191) + "c");
  EXPECT_EQ(writes, (std::vector<int>{8191, 1}));
}

TEST_F(KivFdFiles, PartialWritesAreResumed) {
  std::string small(5000, 's'), big(20000, 'g');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  {
    KivOut out(path("p.bin").c_str(), 1);
    out.setWriteFunction(shortWrite);
    EXPECT_EQ(out.write(big.data(), static_cast<int>(big.size())), 20000);
    out.write(small.data(), 5000);
  }
  EXPECT_EQ(readFile("p.bin"), big + small);
}

TEST_F(KivFdFiles, OpenFailureIsReported) {
  writes.clear();
  KivOut out(path("no/such/dir/x").c_str(), 1);
  out.setWriteFunction(recordingWrite);
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(out.fd(), -1);
  EXPECT_EQ(out.write("abc", 3), -1);
  EXPECT_EQ(out.write('x'), -1);
  std::string big(10000, 'b');
  EXPECT_EQ(out.write(big.data(), 10000), -1);
  EXPECT_TRUE(writes.empty());
}

// A transfer that fails (here the full device) is no success: the write
// that needed it, every later write and the close say so, with the
// failure's errno.
TEST_F(KivFdFiles, FailedTransfersAreReported) {
  std::string small(100, 's'), big(9000, 'b');
  {
    KivOut out("/dev/full", 1);
    ASSERT_TRUE(out.isOpen());
    EXPECT_EQ(out.write(small.data(), 100), 100);  // only buffered yet
    EXPECT_FALSE(out.failed());
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_EQ(out.write('x'), -1);
  }
  {
    KivOut out("/dev/full", 1);
    EXPECT_EQ(out.write(big.data(), 9000), -1);
    EXPECT_EQ(out.write(small.data(), 100), -1);
    EXPECT_FALSE(out.close());
  }
  {
    // The buffer runs full: the write that flushes it fails.
    KivOut out("/dev/full", 1);
    std::string part(5000, 'p');
    EXPECT_EQ(out.write(part.data(), 5000), 5000);
    EXPECT_EQ(out.write(part.data(), 5000), -1);
    EXPECT_EQ(out.error(), ENOSPC);
  }
  KivOut good(path("good.txt").c_str(), 1);
  EXPECT_EQ(good.write("abc", 3), 3);
  EXPECT_TRUE(good.close());
  EXPECT_EQ(readFile("good.txt"), "abc");
}

TEST_F(KivFdFiles, CreatesWithMode0664AndTruncates) {
  writeFile("t.txt", "old content that is long");
  mode_t old = ::umask(0);
  {
    KivOut out(path("t.txt").c_str(), 1);
    out.write("new", 3);
    KivOut fresh(path("fresh.txt").c_str(), 1);
  }
  ::umask(old);
  EXPECT_EQ(readFile("t.txt"), "new");
  struct stat st;
  ASSERT_EQ(::stat(path("fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST(KivOutStdout, EveryWriteGoesStraightOut) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int saved = ::dup(1);
  ASSERT_EQ(::dup2(fds[1], 1), 1);
  writes.clear();
  {
    KivOut out(1, 0);
    out.setWriteFunction(recordingWrite);
    EXPECT_TRUE(out.isStdOut());
    out.write("ab", 2);
    out.write('c');
    EXPECT_EQ(writes, (std::vector<int>{2, 1}));
  }
  ::dup2(saved, 1);
  ::close(saved);
  ::close(fds[1]);
  char buf[8] = {};
  EXPECT_EQ(::read(fds[0], buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "abc");
  ::close(fds[0]);
}

TEST(KivOutSuppressed, WritesNothing) {
  struct Quiet : KivOut {
    Quiet() : KivOut(-1, 0) {
      suppressed_ = 1;
      suppressedResult_ = 0;
    }
  } quiet;
  EXPECT_EQ(quiet.write("ab", 2), 1);
}

TEST(StringKivOutTest, AppendsToItsTarget) {
  KivString target("x");
  KivString shared = target;
  {
    StringKivOut out(&target);
    EXPECT_EQ(out.write("ab", 2), 2);
    EXPECT_EQ(out.write('c'), 1);
    std::string big(10000, 'z');
    EXPECT_EQ(out.write(big.data(), 10000), 10000);
    out.startMore();
    out.stopMore();
  }
  EXPECT_EQ(target.length(), 10004);
  EXPECT_EQ(text(target).substr(0, 4), "xabc");
  EXPECT_EQ(text(shared), "x");  // the copy was not written through

  auto* owned = new KivString("");
  StringKivOut ownsIt(owned, true);  // deleted with the writer (the leak checker sees it)
  ownsIt.write("q", 1);
  EXPECT_EQ(text(ownsIt.target()), "q");

  StringKivOut own(nullptr);
  own.write("r", 1);
  EXPECT_EQ(text(own.target()), "r");
}

TEST(KivOutAsk, AnswersTheEmptyString) {
  StringKivOut out(nullptr);
  char answer[4] = "x";
  KivString r = ask_and_clear(out, KivString("Overwrite?"), answer);
  EXPECT_FALSE(r.isNull());
  EXPECT_TRUE(r.isEmpty());
}

TEST(StringKivIn, ReadsTheStringInPiecesUpToItsEnd) {
  StringKivIn in(KivString("0123456789"));
  char block[16];
  EXPECT_EQ(in.size(), 10);
  EXPECT_FALSE(in.atEnd());
  EXPECT_EQ(in.read(block, 8), 8);
  EXPECT_EQ(std::string(block, 8), "01234567");
  EXPECT_FALSE(in.atEnd());
  EXPECT_EQ(in.read(block, 8), 2);
  EXPECT_EQ(std::string(block, 2), "89");
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(in.read(block, 8), 0);
  StringKivIn none{KivString()};
  EXPECT_EQ(none.size(), 0);
  EXPECT_TRUE(none.atEnd());
}

}  // namespace kivfd_test
