// Tests of the file-opening layer: the attempt order of names, extensions
// and directories with its messages, input= text, record streams (SD
// records with and without keep, "$$$$\r\n", separators, empty files, row
// pipes, gzip through an unpacked copy), section mode, the line filter, the
// streams of two shells kept apart, and the refusals for page input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>

#include "base/values/kivstring.h"
#include "engine/functions/text/fileopen.h"
#include "engine/functions/text/linefilter.h"
#include "engine/functions/text/recstream.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/util/zwrap.h"
#include "tests/engine/testshell.h"

namespace fileopen_test {

// vkuopen returns this pointer when a stream has no more records. It is neither null, which means
// failure, nor an address that may be read, so the tests compare against it before they look at
// the text.
const char* const kEnd = reinterpret_cast<const char*>(1);

// The tests call vkuopen directly, without running a command. The helper open() first has lex()
// put the words of a made-up read command into the shell, then calls vkuopen and collects its
// messages. For that time the shell works with a word pool owned by the fixture, which has to be
// exchanged for its own before the shell is closed.
class FileOpenTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The tests use bare file names, which resolve against the working directory, so it is moved
    // to the test's home. The old one is saved first for TearDown.
    ASSERT_EQ(chdir(home.c_str()), 0);
  }
  void TearDown() override {
    // A test that ends the shell itself may leave none behind.
    if (sh) {
      // The words in use belong to the vector pool. The shell gets its own pool back before the
      // base class takes it down, and command is cleared because it points into the vector.
      if (shellPool) sh->wordPool = shellPool;
      sh->command = nullptr;
      sh->inputSource.lineMode = 0;
    }
    EXPECT_EQ(chdir(cwd), 0);
    ShellOutputTest::TearDown();
  }
  std::string path(const std::string& name) { return home + "/" + name; }
  // The words of a command as the command loop hands them over.
  void lex(const std::string& line) {
    // Every word is reset, so nothing of the previous command's options can reach the next call.
    pool.assign(VK_WORD_POOL, S_CMWD{});
    // Only the first call sees the shell's own pool; later ones would save the fixture's. A test
    // that has handed the pool back sets shellPool to null, so the next call saves again.
    if (!shellPool) shellPool = sh->wordPool;
    sh->wordPool = pool.data();
    free(sh->rawLine);
    // azcmll works on rawLine and fills wordPool, so both must be in place before it runs. The
    // shell owns the line, which is why the old one is freed and a fresh copy stored.
    sh->rawLine = msncpy(line.c_str(), -1);
    sh->historyCurrent = nullptr;
    sh->evaluating = 1;
    ASSERT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordPool;
  }
  // vkuopen under the words of "read x <options>"; errors in *reported.
  char* open(const std::string& options, unsigned long long flags, const char* name,
             const char* dir = nullptr, const char* ext = nullptr, const char* ext2 = nullptr,
             const char* kind = "mol-file") {
    // The options are not passed to vkuopen as an argument; it finds them among the words of the
    // current command.
    lex("read x " + options);
    char* r = nullptr;
    // errorsOf returns the messages, so the result comes out through the captured r. This
    // assignment also discards the report of the previous call, and the text waiting in err is
    // added after it.
    reported = testshell::errorsOf([&] { r = vkuopen(flags, name, dir, ext, ext2, kind); });
    reported += testshell::drain(err);
    return r;
  }
  // The buffer's bytes (its length, NULs included).
  std::string bytes() const { return std::string(sh->gbfibf, static_cast<size_t>(sh->gbfiln)); }
  // A missing l_out counts as false. The stream tests use it to see that the end is signalled with
  // kEnd and not already with the last record.
  bool lout() const {
    int type = 0;
    const S_VALO* v = static_cast<const S_VALO*>(fnimnaValue("l_out", &type));
    return v && v->value;
  }
  std::vector<S_CMWD> pool;
  // Null means that the shell currently has its own pool in place and TearDown has nothing to give
  // back.
  S_CMWD* shellPool = nullptr;
  std::string reported;
  char cwd[4096];
};

// Five SD records; record n holds the line "mn".
std::string sdFile(const char* separator = "$$$$\n") {
  std::string s;
  for (int i = 1; i <= 5; i++) s += "m" + std::to_string(i) + "\n" + separator;
  return s;
}

// ---- attempts ----------------------------------------------------------------

TEST_F(FileOpenTest, NamesAreTriedInTheirOrder) {
  ASSERT_EQ(mkdir(path("d").c_str(), 0700), 0);
  testshell::writeFile(path("a.pdb"), "a-with-ext");
  testshell::writeFile(path("b"), "b-plain");
  testshell::writeFile(path("c.txt"), "c-own-ext");
  testshell::writeFile(path("c.txt.pdb"), "c-wrong");
  testshell::writeFile(path("e"), "e-in-cwd");
  testshell::writeFile(path("d/e"), "e-in-dir");
  testshell::writeFile(path("d/f.pdb"), "f-in-dir");
  // The message number follows the second extension: 2779 without one, 2780 with a real one, 2781
  // with the empty one. For "c.txt" both c.txt and c.txt.pdb exist, so a wrong order would load
  // "c-wrong". "d/e" brings its own folder and therefore ignores the default "elsewhere".
  struct {
    const char* name;
    const char* dir;
    const char* ext;
    const char* ext2;
    const char* loaded;    // null: nothing loaded
    const char* message;   // in what is reported ("" : nothing)
  } cases[] = {
      {"a", nullptr, ".pdb", nullptr, "a-with-ext", ""},
      // The empty second extension adds the attempt without one.
      {"b", nullptr, ".pdb", "", "b-plain", ""},
      {"b", nullptr, ".pdb", nullptr, nullptr, "[2779] mol-file \"b\" not found"},
      {"b", nullptr, ".pdb", ".ent", nullptr, "[2780] mol-file \"b\" not found"},
      {"nosuch", nullptr, ".pdb", "", nullptr, "[2781] mol-file \"nosuch\" not found"},
      // A name's own extension beats the default.
      {"c.txt", nullptr, ".pdb", nullptr, "c-own-ext", ""},
      // With a default directory and no extension a bare name is tried only there.
      {"e", "d", nullptr, nullptr, "e-in-dir", ""},
      {"f", "d", ".pdb", nullptr, "f-in-dir", ""},
      {"d/e", "elsewhere", nullptr, nullptr, "e-in-dir", ""},
  };
  for (const auto& c : cases) {
    char* r = open("", 0, c.name, c.dir, c.ext, c.ext2);
    if (c.loaded) {
      ASSERT_NE(r, nullptr) << c.name << " " << reported;
      EXPECT_STREQ(r, c.loaded) << c.name;
    } else {
      EXPECT_EQ(r, nullptr) << c.name;
    }
    if (*c.message) EXPECT_NE(reported.find(c.message), std::string::npos) << c.name << ": " << reported;
    else EXPECT_EQ(reported, "") << c.name;
  }
}

TEST_F(FileOpenTest, WithoutAKindNothingIsPrinted) {
  // The last argument is the kind used in the message. Without it the failure shows only in the
  // null result.
  EXPECT_EQ(open("", 0, "nosuch", nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(reported, "");
  // Neither a name nor an option that supplies the text is given, which is reported differently
  // from a file that cannot be found.
  EXPECT_EQ(open("", 0, nullptr), nullptr);
  EXPECT_NE(reported.find("[4094] file or index not specified"), std::string::npos);
}

TEST_F(FileOpenTest, FinacatSafeJoinsTheParts) {
  lex("read x");
  // The parts in the name win over the defaults: "p/x.ent" takes neither "d" nor ".pdb". A default
  // extension goes in front of ".gz", so "x.gz" becomes "x.pdb.gz", and a folder already ending in
  // a slash gets no second one.
  struct {
    const char* name;
    const char* dir;
    const char* ext;
    const char* joined;
  } cases[] = {
      {"x", "d", ".pdb", "d/x.pdb"},  {"x", "d/", nullptr, "d/x"}, {"p/x.ent", "d", ".pdb", "p/x.ent"},
      {"x.gz", "", ".pdb", "x.pdb.gz"}, {"x", nullptr, nullptr, "x"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(finadiv(c.name, &sh->fina), 1);
    EXPECT_STREQ(finacat_safe(&sh->fina, c.dir, c.ext).c_str(), c.joined) << c.name;
    // The joined name is also left in the structure, not just returned.
    EXPECT_STREQ(sh->fina.full, c.joined);
  }
}

TEST_F(FileOpenTest, InputTextIsTheBuffer) {
  char* r = open("input=\"alpha\\nbeta\"", 0, "ignored", nullptr, nullptr, nullptr, "sarray");
  ASSERT_NE(r, nullptr) << reported;
  EXPECT_STREQ(sh->gbfina, "STRING");
  // Without a raw or binary flag the buffer is cut into lines, each ended by a NUL. The returned
  // pointer therefore reads as "alpha", and the line count is 2.
  EXPECT_STREQ(r, "alpha");
  EXPECT_EQ(sh->gbfinl, 2);
  EXPECT_EQ(std::string(sh->fina.base).rfind("sarray", 0), 0u) << sh->fina.base;  // legal and unique
  // The raw flag keeps the line break in the text, and no lines are counted.
  r = open("input=\"a\\nb\"", UOPEN_RAW_TEXT, "ignored");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(bytes(), "a\nb");
  EXPECT_EQ(sh->gbfinl, 0);
}

TEST_F(FileOpenTest, PatternAndLineRangeSelectLines) {
  testshell::writeFile(path("p.txt"), "ATOM 1\nHETATM\nATOM 2\nATOM 3\n");
  char* r = open("pattern=\"ATOM\"", UOPEN_BINARY, "p.txt");
  ASSERT_NE(r, nullptr) << reported;
  EXPECT_EQ(bytes(), "ATOM 1\nATOM 2\nATOM 3");
  // The range counts from 1 and includes both ends, so {2,3} gives the second and third line. The
  // line break after the last selected line is dropped.
  r = open("limit={2,3}", UOPEN_BINARY | UOPEN_LINE_RANGE, "p.txt");
  ASSERT_NE(r, nullptr) << reported;
  EXPECT_EQ(bytes(), "HETATM\nATOM 2");
}

// ---- record streams ------------------------------------------------------------

TEST_F(FileOpenTest, KeptSdStreamHandsOverTwoRecordsPerCall) {
  for (const char* separator : {"$$$$\n", "$$$$\r\n"}) {
    // The second pass rewrites the file under the same name. It can start at the first record
    // because the first pass read its stream to kEnd, which ended it.
    testshell::writeFile(path("five.sdf"), sdFile(separator));
    std::string s = separator;
    // Five records taken two at a time give 2, 2 and 1. The third call still counts as a normal
    // read with the stream kept; the end is reported by a fourth.
    const std::string expected[] = {"m1\n" + s + "m2\n" + s, "m3\n" + s + "m4\n" + s, "m5\n" + s};
    for (const std::string& e : expected) {
      char* r = open("limit=2", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "five.sdf");
      ASSERT_NE(r, nullptr) << reported;
      ASSERT_NE(r, kEnd);
      EXPECT_EQ(bytes(), e);
      EXPECT_FALSE(lout());
      EXPECT_EQ(openedFileKept("five.sdf", nullptr), 1);
      EXPECT_STREQ(sh->gbfina, "STDIN");
    }
    EXPECT_EQ(open("limit=2", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "five.sdf"), kEnd);
    EXPECT_TRUE(lout());
    EXPECT_EQ(openedFileKept("five.sdf", nullptr), 0);
  }
}

TEST_F(FileOpenTest, UnkeptStreamStartsOverEveryCall) {
  testshell::writeFile(path("five.sdf"), sdFile());
  for (int i = 0; i < 3; i++) {
    // Without UOPEN_KEEP no position survives the call, so the same two records come back three
    // times.
    char* r = open("limit=2", UOPEN_RECORDS | UOPEN_BINARY, "five.sdf");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r, kEnd);
    EXPECT_EQ(bytes(), "m1\n$$$$\nm2\n$$$$\n");
    EXPECT_EQ(openedFileKept("five.sdf", nullptr), 0);
  }
  // A text read is line-counted; a record stream without a limit is not started.
  char* r = open("limit=1", UOPEN_RECORDS, "five.sdf");
  ASSERT_NE(r, nullptr);
  // Record one is the line "m1" and its separator line, hence two lines.
  EXPECT_EQ(sh->gbfinl, 2);
  EXPECT_STREQ(r, "m1");
}

TEST_F(FileOpenTest, SeparatorRecordsAndEmptyFiles) {
  testshell::writeFile(path("lines.txt"), "one\ntwo\nthree");
  // In separator mode the second extension argument carries the separator, here a line break. The
  // last record has none after it and is handed over as it stands.
  const char* expected[] = {"one\n", "two\n", "three"};
  for (const char* e : expected) {
    char* r = open("limit=1", UOPEN_SEPARATOR | UOPEN_KEEP | UOPEN_BINARY, "lines.txt", nullptr, nullptr, "\n");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r, kEnd);
    EXPECT_EQ(bytes(), e);
  }
  EXPECT_EQ(open("limit=1", UOPEN_SEPARATOR | UOPEN_KEEP, "lines.txt", nullptr, nullptr, "\n"), kEnd);
  // Without a limit the file is loaded whole; the separator is no extension.
  testshell::writeFile(path("sep.dat"), "x");
  // The file sep.dat exists, but ".dat" is taken as the separator, so only "sep.txt" is tried. The
  // number 2779 is the one for a call without a second extension.
  EXPECT_EQ(open("", UOPEN_SEPARATOR | UOPEN_BINARY, "sep", nullptr, ".txt", ".dat"), nullptr);
  EXPECT_NE(reported.find("[2779] mol-file \"sep\" not found"), std::string::npos) << reported;
  testshell::writeFile(path("empty.sdf"), "");
  // An empty file is a stream that ends at once and gives kEnd, whereas a missing file below gives
  // null and a message. Neither leaves a kept stream behind.
  EXPECT_EQ(open("limit=3", UOPEN_RECORDS | UOPEN_KEEP, "empty.sdf"), kEnd);
  EXPECT_TRUE(lout());
  EXPECT_EQ(openedFileKept("empty.sdf", nullptr), 0);
  EXPECT_EQ(open("limit=3", UOPEN_RECORDS | UOPEN_KEEP, "missing.sdf"), nullptr);
  EXPECT_NE(reported.find("cannot open missing.sdf for reading"), std::string::npos) << reported;
  EXPECT_EQ(openedFileKept("missing.sdf", nullptr), 0);
}

// A row-pipe block: magic, 64-bit length, body.
std::string block(const std::string& body, uint64_t length) {
  std::string s;
  uint32_t magic = kRowPipeMagic;
  // Both numbers are written with the lowest byte first, giving a header of 4 + 8 = 12 bytes. The
  // length is a separate argument so that a block can claim another size than its body has.
  for (int i = 0; i < 4; i++) s += static_cast<char>((magic >> (8 * i)) & 0xFF);
  for (int i = 0; i < 8; i++) s += static_cast<char>((length >> (8 * i)) & 0xFF);
  return s + body;
}
std::string block(const std::string& body) { return block(body, body.size()); }

TEST_F(FileOpenTest, RowPipeHandsOverOneBlockPerCall) {
  // The explicit length 4 keeps the NUL inside the body, which a plain literal would cut at "r1".
  // The empty body still makes a block of 12 bytes and must be handed over, not taken for the end.
  std::string a = block(std::string("r1\0x", 4)), b = block("row2"), c = block("");
  testshell::writeFile(path("rows.pipe"), a + b + c);
  for (const std::string& e : {a, b, c}) {
    char* r = open("limit=1", UOPEN_RECORDS | UOPEN_KEEP, "rows.pipe");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r, kEnd);
    EXPECT_EQ(bytes(), e);
    EXPECT_EQ(sh->rowPipe, 1);
    // Row blocks are not cut into lines, even though the call does not ask for binary data.
    EXPECT_EQ(sh->gbfinl, 0);
  }
  EXPECT_EQ(open("limit=1", UOPEN_RECORDS | UOPEN_KEEP, "rows.pipe"), kEnd);
}

TEST_F(FileOpenTest, RowPipeLengthBeyondTheFileIsDropped) {
  // The second block claims far more bytes than remain: it is not read,
  // and nothing of that size is allocated.
  std::string a = block("ok");
  testshell::writeFile(path("bad.pipe"), a + block("short", 1ULL << 62));
  char* r = open("limit=5", UOPEN_RECORDS | UOPEN_BINARY, "bad.pipe");
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r, kEnd);
  // The first block has 12 + 2 = 14 bytes. Of the second just the four magic bytes are left in the
  // buffer, 18 bytes in all, without its length or body.
  EXPECT_EQ(bytes(), a + block("", 1ULL << 62).substr(0, 4));
}

TEST_F(FileOpenTest, GzipStreamReadsAnUnpackedCopyDeletedAtTheEnd) {
  {
    // The inner block ends the writer's life before the file is opened for reading.
    UGzipFile gz;
    ASSERT_TRUE(gz.open(path("five.sdf.gz").c_str(), "wb"));
    std::string s = sdFile();
    ASSERT_TRUE(gz.writeBytes(static_cast<int>(s.size()), s.data()));
  }
  char* r = open("limit=3", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "five.sdf.gz");
  ASSERT_NE(r, nullptr) << reported;
  ASSERT_NE(r, kEnd);
  EXPECT_EQ(bytes(), "m1\n$$$$\nm2\n$$$$\nm3\n$$$$\n");
  const char* temp = nullptr;
  ASSERT_EQ(openedFileKept("five.sdf.gz", &temp), 1);
  // The path is copied because it is needed again after the stream has ended.
  std::string copy = temp;
  EXPECT_NE(copy.find("tmpunzip"), std::string::npos);
  EXPECT_EQ(access(copy.c_str(), F_OK), 0);
  r = open("limit=3", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "five.sdf.gz");
  ASSERT_NE(r, kEnd);
  EXPECT_EQ(bytes(), "m4\n$$$$\nm5\n$$$$\n");
  EXPECT_EQ(open("limit=3", UOPEN_RECORDS | UOPEN_KEEP, "five.sdf.gz"), kEnd);
  // With limit 3 the five records come as 3 and 2. The unpacked copy has to last through both
  // calls and disappear with the one that returns kEnd.
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
}

TEST_F(FileOpenTest, AnOversizedGzipStreamLeavesNoCopy) {
  {
    UGzipFile gz;
    ASSERT_TRUE(gz.open(path("big.sdf.gz").c_str(), "wb"));
    // Three pieces of 1048576 equal bytes unpack to 3 MB but compress to a small fraction of that.
    // The limit of 1 MB set below can therefore be exceeded only by the unpacked size.
    std::string zeros(1 << 20, 'x');
    for (int i = 0; i < 3; i++) ASSERT_TRUE(gz.writeBytes(static_cast<int>(zeros.size()), zeros.data()));
  }
  int type = 0;
  S_VAII* limit = static_cast<S_VAII*>(fnimnaValue("maxFileSizeMb", &type));
  ASSERT_EQ(type, WD_INTEGER);
  limit->value = 1;
  EXPECT_EQ(open("limit=1", UOPEN_RECORDS | UOPEN_KEEP, "big.sdf.gz"), nullptr);
  EXPECT_NE(reported.find("[3644]"), std::string::npos) << reported;
  EXPECT_EQ(openedFileKept("big.sdf.gz", nullptr), 0);
  std::string left = "ls '" + home + "' | grep -c tmpunzip";
  FILE* p = popen(left.c_str(), "r");
  ASSERT_NE(p, nullptr);
  // grep -c prints 0 when nothing matches, so the expected 0 is really read. The starting value -1
  // keeps a failed read from passing as success.
  int n = -1;
  EXPECT_EQ(fscanf(p, "%d", &n), 1);
  pclose(p);
  EXPECT_EQ(n, 0);
}

TEST_F(FileOpenTest, AKeptCopyGoesWithTheShell) {
  {
    UGzipFile gz;
    ASSERT_TRUE(gz.open(path("k.sdf.gz").c_str(), "wb"));
    std::string s = sdFile();
    ASSERT_TRUE(gz.writeBytes(static_cast<int>(s.size()), s.data()));
  }
  ASSERT_NE(open("limit=1", UOPEN_RECORDS | UOPEN_KEEP, "k.sdf.gz"), nullptr);
  const char* temp = nullptr;
  ASSERT_EQ(openedFileKept("k.sdf.gz", &temp), 1);
  std::string copy = temp;
  // The shell's pool is handed back here, as in TearDown, because the fixture's words should not
  // be in use when streams are closed. Clearing shellPool marks it as done.
  if (shellPool) sh->wordPool = shellPool;
  sh->command = nullptr;
  shellPool = nullptr;
  closeOpenedFiles();
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
}

// The console's end leaves the records to the kernel but still deletes
// the unpacked copy of a stream kept open to the last command.
TEST_F(FileOpenTest, AKeptCopyGoesWhenTheProcessEnds) {
  {
    UGzipFile gz;
    ASSERT_TRUE(gz.open(path("e.sdf.gz").c_str(), "wb"));
    std::string s = sdFile();
    ASSERT_TRUE(gz.writeBytes(static_cast<int>(s.size()), s.data()));
  }
  ASSERT_NE(open("limit=1", UOPEN_RECORDS | UOPEN_KEEP, "e.sdf.gz"), nullptr);
  const char* temp = nullptr;
  ASSERT_EQ(openedFileKept("e.sdf.gz", &temp), 1);
  std::string copy = temp;
  ASSERT_EQ(access(copy.c_str(), F_OK), 0);
  if (shellPool) sh->wordPool = shellPool;
  sh->command = nullptr;
  shellPool = nullptr;
  sh->fpou = sh->fper = nullptr;
  EXPECT_EQ(endShellForExit(), 1);
  // No call has returned kEnd for this stream, so the deletion must come from ending the shell.
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
  // A shell left standing holds no kept stream any more.
  if (sh) {
    EXPECT_EQ(openedFileKept("e.sdf.gz", nullptr), 0);
  }
}

TEST_F(FileOpenTest, TwoShellsDoNotShareAStream) {
  testshell::writeFile(path("five.sdf"), sdFile());
  ASSERT_NE(open("limit=2", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "five.sdf"), nullptr);
  S_VKSHELL_* first = sh;
  // The first shell gets its pool back before a second one is created. With shellPool null, the
  // next lex() saves the pool of the second shell instead.
  if (shellPool) sh->wordPool = shellPool;
  sh->command = nullptr;
  shellPool = nullptr;
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  // The second shell writes to the same streams, so open() collects its messages too.
  sh->fpou = out;
  sh->fper = err;
  char* r = open("limit=2", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "five.sdf");
  ASSERT_NE(r, nullptr);
  // The first shell's stream already stands at m3, but this one starts at m1.
  EXPECT_EQ(bytes(), "m1\n$$$$\nm2\n$$$$\n");
  sh->wordPool = shellPool;
  sh->command = nullptr;
  shellPool = nullptr;
  deleteShell();
  sh = first;
  r = open("limit=2", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "five.sdf");
  ASSERT_NE(r, nullptr);
  // The first shell goes on at m3: neither the other shell's reading nor its deletion has moved or
  // closed the stream.
  EXPECT_EQ(bytes(), "m3\n$$$$\nm4\n$$$$\n");
}

// Standard input replaced by a pipe holding text for the test's duration.
class StdinPipe {
public:
  explicit StdinPipe(const std::string& text) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // The whole text is written before anyone reads, so it has to fit into the pipe's buffer or
    // the write would block.
    if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE();
    // With the writing end closed, a reader gets end of file after the text instead of waiting for
    // more.
    close(fds[1]);
    saved_ = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    // An end-of-file mark left on stdin by earlier reading would otherwise hide the new input. The
    // destructor clears it again for the restored descriptor.
    clearerr(stdin);
  }
  ~StdinPipe() {
    if (saved_ < 0) return;
    dup2(saved_, 0);
    close(saved_);
    clearerr(stdin);
  }

private:
  // Stays -1 if no pipe could be made, and then the destructor leaves descriptor 0 alone.
  int saved_ = -1;
};

TEST_F(FileOpenTest, StandardInputCarriesItsPendingBytes) {
  {
    StdinPipe in("m1\n$$$$\nm2\n$$$$\nm3\n");
    const char* expected[] = {"m1\n$$$$\n", "m2\n$$$$\n", "m3\n"};
    for (const char* e : expected) {
      // No call asks to keep the stream, yet each goes on where the last stopped. Input from a
      // pipe cannot be started over, so bytes read ahead must be carried to the next call.
      char* r = open("stdin limit=1", UOPEN_RECORDS | UOPEN_BINARY, nullptr);
      ASSERT_NE(r, nullptr) << reported;
      ASSERT_NE(r, kEnd);
      EXPECT_EQ(bytes(), e);
    }
    EXPECT_EQ(open("stdin limit=1", UOPEN_RECORDS | UOPEN_BINARY, nullptr), kEnd);
    EXPECT_TRUE(lout());
  }
  {
    // Without a limit all of it comes in one call.
    StdinPipe in("a\nb\n");
    char* r = open("stdin", UOPEN_BINARY, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(bytes(), "a\nb\n");
  }
  // A viewer's shell offers no standard input.
  sh->embedded = 1;
  EXPECT_EQ(open("stdin", 0, nullptr), nullptr);
  EXPECT_NE(reported.find("stdin: a script from a web page cannot read this file"), std::string::npos);
  sh->embedded = 0;
}

TEST_F(FileOpenTest, SectionModeTouchesNoFile) {
  sh->sectionMode = 1;
  sh->sectionName = "part2";
  char* before = sh->gbfibf;
  // The buffer pointer comes back unchanged and no message appears, although the named file does
  // not exist. The section's name takes the place of the file name.
  EXPECT_EQ(open("", 0, "does-not-exist"), before);
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(sh->fina.base, "part2");
  sh->sectionMode = 0;
}

// ---- page input ------------------------------------------------------------------

TEST_F(FileOpenTest, PageInputIsRefusedPipesStdinAndOutsideFiles) {
  testshell::writeFile(path("outside.txt"), "secret");
  // This marks the input as coming from a page. The cases cover a pipe, standard input, a whole
  // file and a record stream, and none of the messages may contain the file's text.
  sh->autoStartup = 1;
  struct {
    const char* options;
    unsigned long long flags;
    const char* name;
    const char* message;
  } cases[] = {
      {"unix echo hi", 0, "x", "cannot open pipe"},
      {"stdin", UOPEN_RECORDS, "x", "stdin: a script from a web page cannot read this file"},
      {"", 0, "outside.txt", "outside.txt: a script from a web page cannot read this file"},
      {"limit=1", UOPEN_RECORDS | UOPEN_KEEP, "outside.txt", "a script from a web page cannot read this file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open(c.options, c.flags, c.name), nullptr) << c.options;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.options << ": " << reported;
    EXPECT_EQ(reported.find("secret"), std::string::npos);
  }
  EXPECT_EQ(openedFileKept("outside.txt", nullptr), 0);
  sh->autoStartup = 0;
}

// A stream the local user keeps open is no way round the gate: page input
// reads no further record of it, kept or started over, and the local user's
// stream stays where it was.
TEST_F(FileOpenTest, PageInputReadsOnInNoStreamTheLocalUserKeeps) {
  testshell::writeFile(path("outside.txt"), "r1\n$$$$\nsecret\n$$$$\nr3\n");
  ASSERT_NE(open("limit=1", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "outside.txt"), nullptr) << reported;
  EXPECT_EQ(bytes(), "r1\n$$$$\n");
  sh->autoStartup = 1;
  for (unsigned long long keep : {static_cast<unsigned long long>(UOPEN_KEEP), 0ULL}) {
    EXPECT_EQ(open("limit=1", UOPEN_RECORDS | keep | UOPEN_BINARY, "outside.txt"), nullptr) << keep;
    EXPECT_NE(reported.find("outside.txt: a script from a web page cannot read this file"), std::string::npos)
        << reported;
    EXPECT_EQ(reported.find("secret"), std::string::npos) << reported;
  }
  sh->autoStartup = 0;
  ASSERT_NE(open("limit=1", UOPEN_RECORDS | UOPEN_KEEP | UOPEN_BINARY, "outside.txt"), nullptr) << reported;
  // The second record comes next, so the two refused calls have not advanced the stream.
  EXPECT_EQ(bytes(), "secret\n$$$$\n");
}

TEST_F(FileOpenTest, UnixOutputForTheLocalUser) {
  // The command's output is the text, while the name argument supplies the base name. The doubled
  // backslashes reach printf as \n, which makes two lines, and the result points at the first.
  char* r = open("unix printf 'a\\nb\\n'", 0, "named", nullptr, nullptr, nullptr, "sarray");
  ASSERT_NE(r, nullptr) << reported;
  EXPECT_STREQ(r, "a");
  EXPECT_STREQ(sh->fina.base, "named");
}

// ---- the line filter ----------------------------------------------------------------

TEST_F(FileOpenTest, LineFilterSelectsPatternAndRange) {
  // Here first and last count from 0, include both ends and apply to the lines that match. Of the
  // four ATOM lines, 2 to 3 gives "ATOM 3" and "ATOM 4". A last of -1 sets no end. A lone "\r"
  // ends a line just as "\r\n" does, and leading blank lines are dropped while inner ones stay.
  struct {
    const char* text;
    const char* pattern;
    int first, last;
    const char* result;
  } cases[] = {
      {"ATOM 1\n\nHETATM\nATOM 2\nATOM 3\nATOM 4\n", "ATOM", 2, 3, "ATOM 3\nATOM 4"},
      {"\n\nx\n\ny\n", nullptr, 0, -1, "x\n\ny"},
      {"a\r\nb\rc\nd", nullptr, 1, 2, "b\nc"},
      {"a\nb\n", "zzz", 0, -1, ""},
  };
  for (const auto& c : cases) {
    testshell::writeFile(path("f.txt"), c.text);
    // The leading colons are needed because the fixture's own open() hides the system call.
    int fd = ::open(path("f.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int64_t n = -1;
    char* t = readBufferFilter(fd, c.pattern, c.first, c.last, &n);
    ::close(fd);
    // When nothing matches, the result is an empty string of length 0 and not null.
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, c.result) << c.text;
    EXPECT_EQ(n, static_cast<int64_t>(strlen(c.result)));
    // The filter's buffer belongs to the caller, who releases it with free.
    free(t);
  }
}

}  // namespace fileopen_test
