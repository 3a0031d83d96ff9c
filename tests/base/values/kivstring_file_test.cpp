// Tests of KivString file input and output: counted, block and line reads
// from C streams over temporary files (mkstemp in a private directory under
// $TMPDIR), stream errors, and writing to streams and named files, whose
// failures throw KivError 4676 (open) and 4677 (write, shown on /dev/full).
#include "base/values/kivstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/io/kiverror.h"

namespace kivstring_file_test {

// Copies by data() and length(), so a NUL inside the text or a wrong length shows up in a
// comparison that c_str() would cut short.
std::string bytes(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// A private directory under $TMPDIR (default /tmp) holding the test's files.
class KivStringFile : public ::testing::Test {
protected:
  void SetUp() override {
    // An empty TMPDIR counts as unset; without the second test the directory would be tried
    // directly under the root.
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivstring_file_XXXXXX";
    // mkdtemp replaces the six X's inside dir_ itself, so dir_ holds the real name only after this
    // call.
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
  }

  // Runs before the destructor closes the streams, so files are unlinked while still open, which
  // POSIX allows. rmdir works only on an empty directory, so each file made in dir_ must be listed
  // in paths_.
  void TearDown() override {
    for (const std::string& p : paths_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }

  // A new file made by mkstemp holding the given bytes; returns its path.
  std::string makeFile(const std::string& content) {
    std::string path = dir_ + "/data_XXXXXX";
    int fd = mkstemp(&path[0]);
    EXPECT_GE(fd, 0);
    paths_.push_back(path);
    if (!content.empty()) {
      EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    }
    close(fd);
    return path;
  }

  // A stream over a new file with the given bytes, closed by the fixture.
  std::FILE* openWith(const std::string& content, const char* mode = "rb") {
    // makeFile has already written and closed the file. With mode "wb", fopen empties it again,
    // and what remains is a stream that cannot be read, which the stream error tests rely on.
    std::FILE* f = std::fopen(makeFile(content).c_str(), mode);
    EXPECT_NE(f, nullptr);
    streams_.push_back(f);
    return f;
  }

  // Returns an empty string for a file that cannot be opened as well as for an empty one. The int
  // c keeps the byte 0xFF distinct from EOF.
  std::string contentOf(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string out;
    if (!f) return out;
    for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
    std::fclose(f);
    return out;
  }

  // Creates nothing: it only registers the name, so that TearDown removes the file if the tested
  // code makes it.
  std::string newPath(const char* name) {
    std::string path = dir_ + "/" + name;
    paths_.push_back(path);
    return path;
  }

  ~KivStringFile() override {
    for (std::FILE* f : streams_) std::fclose(f);
  }

  std::string dir_;
  std::vector<std::string> paths_;
  std::vector<std::FILE*> streams_;
};

// ---- Counted reads ------------------------------------------------------

TEST_F(KivStringFile, ReadBytesGreedyCountsAndArguments) {
  std::FILE* f = openWith("abcd");
  KivString s;
  // A count of 0 succeeds without touching the stream or the string: s stays null and the later
  // read of 3 still starts at 'a'.
  EXPECT_TRUE(s.readBytesGreedy(f, 0));
  EXPECT_TRUE(s.isNull());
  EXPECT_FALSE(s.readBytesGreedy(nullptr, 3));
  EXPECT_FALSE(s.readBytesGreedy(f, -1));
  EXPECT_TRUE(s.isNull());

  EXPECT_TRUE(s.readBytesGreedy(f, 3));
  EXPECT_EQ(bytes(s), "abc");
  // Three bytes plus the terminator.
  EXPECT_EQ(s.capacity(), 4);
  EXPECT_STREQ(s.c_str(), "abc");
}

TEST_F(KivStringFile, ReadBytesGreedyShortReadKeepsWhatCame) {
  std::FILE* f = openWith("abcd");
  KivString s("previous content");
  KivString copy = s;
  // Only 4 of the 10 bytes exist, so the result is false, yet the old content is replaced by those
  // 4.
  EXPECT_FALSE(s.readBytesGreedy(f, 10));
  EXPECT_EQ(bytes(s), "abcd");
  EXPECT_STREQ(s.c_str(), "abcd");
  EXPECT_EQ(bytes(copy), "previous content");  // the shared payload was detached
}

TEST_F(KivStringFile, HugeCountDoesNotAllocateBeyondTheStream) {
  std::FILE* f = openWith("abcd");
  KivString s;
  // Almost 2 GiB are asked for and 4 bytes exist, so the buffer has to grow with the data that
  // arrives and not with the count.
  EXPECT_FALSE(s.readBytesGreedy(f, 0x7FFFFFF0));
  EXPECT_EQ(bytes(s), "abcd");
  EXPECT_LT(s.capacity(), 1 << 20);
}

TEST_F(KivStringFile, ReadBytesAcrossChunks) {
  std::string big(200000, 'x');
  // The 26-letter cycle does not line up with power-of-two chunk sizes, so a chunk stored at a
  // wrong offset changes the text.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  std::FILE* f = openWith(big);
  KivString s;
  EXPECT_TRUE(s.readBytesGreedy(f, static_cast<int>(big.size())));
  EXPECT_EQ(bytes(s), big);
  EXPECT_EQ(s.capacity(), static_cast<int>(big.size()) + 1);
}

TEST_F(KivStringFile, ReadBytesStatic) {
  EXPECT_TRUE(KivString::readBytes(openWith("abcd"), 0).isNull());
  EXPECT_EQ(bytes(KivString::readBytes(openWith("abcd"), 4)), "abcd");
  // Unlike readBytesGreedy, a short read gives null here and the 4 bytes that came are dropped.
  EXPECT_TRUE(KivString::readBytes(openWith("abcd"), 5).isNull());
  EXPECT_TRUE(KivString::readBytes(nullptr, 5).isNull());
}

// ---- Block reads --------------------------------------------------------

TEST_F(KivStringFile, ReadMoreBytesBlocksThenEnd) {
  std::FILE* f = openWith("abcde");
  KivString block;
  // Preset to true before each call, so that the false seen afterwards proves the call wrote it.
  bool failed = true;
  EXPECT_TRUE(block.readMoreBytes(f, 3, &failed));
  EXPECT_EQ(bytes(block), "abc");
  EXPECT_FALSE(failed);
  failed = true;
  // A short last block still returns true; the end is reported by the next call, with false and
  // failed also false.
  EXPECT_TRUE(block.readMoreBytes(f, 3, &failed));
  EXPECT_EQ(bytes(block), "de");
  EXPECT_FALSE(failed);
  failed = true;
  EXPECT_FALSE(block.readMoreBytes(f, 3, &failed));
  EXPECT_FALSE(failed);
  EXPECT_TRUE(block.isEmpty());
  EXPECT_FALSE(block.isNull());
}

TEST_F(KivStringFile, ReadMoreBytesArgumentsAndStreamError) {
  KivString block("keep");
  EXPECT_FALSE(block.readMoreBytes(openWith("abc"), 0, nullptr));
  EXPECT_FALSE(block.readMoreBytes(nullptr, 3, nullptr));
  EXPECT_EQ(bytes(block), "keep");

  // Reading a write-only stream fails and sets its error flag.
  std::FILE* f = openWith("abc", "wb");
  bool failed = true;
  // The first call on the broken stream returns true with an empty block. Only the second, which
  // starts with the error flag already set, returns false and sets failed, so true does not
  // promise any bytes.
  EXPECT_TRUE(block.readMoreBytes(f, 3, &failed));
  EXPECT_TRUE(block.isEmpty());
  EXPECT_FALSE(failed);
  EXPECT_FALSE(block.readMoreBytes(f, 3, &failed));
  EXPECT_TRUE(failed);
}

// ---- Line reads ---------------------------------------------------------

TEST_F(KivStringFile, ReadStringLines) {
  std::FILE* f = openWith("a\nb\r\nc");
  KivString line;
  bool ok = false;
  EXPECT_TRUE(KivString::readString(f, &line, &ok));
  EXPECT_EQ(bytes(line), "a");
  EXPECT_TRUE(ok);
  EXPECT_TRUE(KivString::readString(f, &line, &ok));
  EXPECT_EQ(bytes(line), "b");
  ok = false;
  // The last line has no line feed, so the result is false although line holds "c". A caller must
  // use line after false too, and ok tells the end of the file from an error.
  EXPECT_FALSE(KivString::readString(f, &line, &ok));
  EXPECT_EQ(bytes(line), "c");
  EXPECT_TRUE(ok);
}

TEST_F(KivStringFile, ReadStringFinalLineFeedAndEmptyLines) {
  std::FILE* f = openWith("\n\nx\n");
  KivString line;
  bool ok = false;
  // An empty line is empty but not null. That keeps it apart from the null that follows the final
  // line feed, where no text is left.
  for (const char* expected : {"", "", "x"}) {
    EXPECT_TRUE(KivString::readString(f, &line, &ok));
    EXPECT_FALSE(line.isNull());
    EXPECT_EQ(bytes(line), expected);
  }
  EXPECT_FALSE(KivString::readString(f, &line, &ok));
  EXPECT_TRUE(line.isNull());
  EXPECT_TRUE(ok);
}

TEST_F(KivStringFile, ReadStringLongLine) {
  std::string longLine(3000, 'q');
  std::FILE* f = openWith(longLine + "\r\nend");
  KivString line;
  EXPECT_TRUE(KivString::readString(f, &line, nullptr));
  EXPECT_EQ(bytes(line), longLine);
  EXPECT_FALSE(KivString::readString(f, &line, nullptr));
  EXPECT_EQ(bytes(line), "end");
}

TEST_F(KivStringFile, ReadStringArgumentsAndStreamError) {
  KivString line("keep");
  EXPECT_FALSE(KivString::readString(nullptr, &line, nullptr));
  EXPECT_FALSE(KivString::readString(openWith("a\n"), nullptr, nullptr));
  EXPECT_EQ(bytes(line), "keep");

  bool ok = true;
  // At a stream error the line is null, as at the end of the file, and only ok being false tells
  // the two apart.
  EXPECT_FALSE(KivString::readString(openWith("a\n", "wb"), &line, &ok));
  EXPECT_TRUE(line.isNull());
  EXPECT_FALSE(ok);
}

// ---- Writing ------------------------------------------------------------

TEST_F(KivStringFile, WriteBytesToStream) {
  std::string path = makeFile("");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Empty and null strings write nothing and count as success, so the file ends up with just the
  // three bytes of the next string.
  EXPECT_TRUE(KivString("").writeBytes(f));
  EXPECT_TRUE(KivString().writeBytes(f));
  EXPECT_TRUE(KivString("a\0b", 3).writeBytes(f));
  // Closing flushes the buffered bytes; before that contentOf could still see an empty file.
  std::fclose(f);
  EXPECT_EQ(contentOf(path), std::string("a\0b", 3));
  EXPECT_FALSE(KivString("x").writeBytes(static_cast<std::FILE*>(nullptr)));
}

TEST_F(KivStringFile, WriteBytesToPath) {
  std::string path = newPath("out.bin");
  EXPECT_EQ(KivString("hello\n").writeBytes(KivString(path.c_str())), 0);
  EXPECT_EQ(contentOf(path), "hello\n");
  EXPECT_EQ(KivString().writeBytes(KivString(path.c_str())), 0);  // truncates
  struct stat st;
  // The size comes from stat because contentOf would give an empty string for a missing file too.
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(KivStringFile, WriteBytesToPathThatCannotBeOpened) {
  // The subdirectory is not created, so opening fails whatever the user's permissions are.
  std::string path = dir_ + "/missing/out.bin";
  try {
    KivString("x").writeBytes(KivString(path.c_str()));
    FAIL() << "no exception";
  } catch (const KivError& e) {
    EXPECT_EQ(e.code(), 4676);
    EXPECT_EQ(bytes(e.message()), "Cannot open file");
    EXPECT_TRUE(e.details().isNull());
  }
  EXPECT_THROW(KivString("x").writeBytes(KivString()), KivError);
}

TEST_F(KivStringFile, WriteBytesToFullDevice) {
  // This Linux device can be opened but refuses data as if the disk were full, so the failure
  // comes after the open and gives 4677 instead of 4676.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  try {
    KivString("x").writeBytes(KivString("/dev/full"));
    FAIL() << "no exception";
  } catch (const KivError& e) {
    EXPECT_EQ(e.code(), 4677);
    EXPECT_EQ(bytes(e.message()), "Cannot write file");
    EXPECT_TRUE(e.details().isNull());
  }
}

}  // namespace kivstring_file_test
