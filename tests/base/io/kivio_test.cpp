// Tests of AUTO_FILE and the record files: failures as KivError 4674 with
// their texts, self-deleting files, records written and read back, moving
// between records, variable records rewritten in place, corrupted record
// sizes; whole files into strings and strings into temporary files.
#include "base/io/kivio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/io/kiverror.h"
#include "base/values/kivstring.h"
#include "tests/base/io/testtmpdir.h"

namespace kivio_test {

// Null becomes a visible word, so a null string cannot pass for an empty one in a comparison. The
// explicit length keeps NUL bytes inside the content.
std::string text(const KivString& s) {
  return s.isNull() ? "<null>" : std::string(s.data(), static_cast<size_t>(s.length()));
}

// The size is passed along so that bytes after an embedded NUL survive, as in "x\0y", which stays
// three bytes long.
KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

// The KivError that f throws, checked for the code and a null second text.
KivError errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const KivError& e) {
    EXPECT_EQ(e.code(), 4674);
    EXPECT_TRUE(e.details().isNull());
    return e;
  }
  // Reached when f returns normally. ADD_FAILURE does not leave the function, so a placeholder
  // error is returned and the caller's own comparison still runs. An exception of another type is
  // not caught here and goes on to the test framework.
  ADD_FAILURE() << "no KivError thrown";
  return KivError(0, KivString(), KivString());
}

// Goes through errorOf, so a check of the message also checks the code and the null details. The
// text is copied out before the temporary error is destroyed.
std::string messageOf(const std::function<void()>& f) { return text(errorOf(f).message()); }

std::string inQuotes(const std::string& path) { return "\"" + path + "\""; }

// The directory iterator holds a descriptor of its own while it counts, so the number is one too
// high on both sides of a comparison. Compare two results; don't rely on a single one.
int openDescriptors() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

// A private folder per test; HOME and TMPDIR point into it.
class KivIoFiles : public testtmpdir::TmpDirTest {
protected:
  KivIoFiles() : TmpDirTest("kivio") {}

  KivString kpath(const std::string& name) const { return ks(path(name)); }
  bool exists(const std::string& name) const { return ::access(path(name).c_str(), F_OK) == 0; }
};

// A variable record as stored: capacity, length, content and slack.
std::string varRecord(uint64_t capacity, uint64_t length, const std::string& content) {
  // Capacity goes to offset 0 and length to offset 8, both in the machine's byte order, so
  // varRecord(5, 5, "alpha") has 21 bytes. The numbers are not checked against the content, which
  // lets the corruption cases state sizes that do not fit.
  std::string r(16, '\0');
  std::memcpy(&r[0], &capacity, 8);
  std::memcpy(&r[8], &length, 8);
  return r + content;
}

// ---- AUTO_FILE ---------------------------------------------------------

TEST_F(KivIoFiles, OpenFailureNamesOperationAndFile) {
  EXPECT_EQ(messageOf([&] { AUTO_FILE f(kpath("missing.dat"), "rb", false); }),
            "Cannot open file " + inQuotes(path("missing.dat")));
  // A null path is reported as an empty name in quotes.
  EXPECT_EQ(messageOf([&] { AUTO_FILE f(KivString(), "rb", false); }), "Cannot open file \"\"");
  // A path with a NUL inside is refused rather than cut short.
  writeFile("a", "x");
  // The length 2 is needed: as a plain literal "\0b" would end at once and add nothing. File "a"
  // exists, so an open that stopped at the NUL would succeed and errorOf would report that nothing
  // was thrown.
  std::string cut = path("a") + std::string("\0b", 2);
  errorOf([&] { AUTO_FILE f(ks(cut), "rb", false); });
}

TEST_F(KivIoFiles, SelfDeletingFileNeedsWriteMode) {
  writeFile("keep.dat", "x");
  int before = openDescriptors();
  // The file exists and can be opened for reading, so the failure comes from asking for deletion
  // together with "rb".
  EXPECT_EQ(messageOf([&] { AUTO_FILE f(kpath("keep.dat"), "rb", true); }),
            "Cannot make temporary file " + inQuotes(path("keep.dat")));
  EXPECT_EQ(openDescriptors(), before) << "the stream opened first is closed again";
  EXPECT_TRUE(exists("keep.dat"));

  {
    AUTO_FILE f(kpath("temp.dat"), "w+b", true);
    ASSERT_NE(f.file(), nullptr);
    std::fputs("data", f.file());
    EXPECT_TRUE(exists("temp.dat"));
  }
  // The file goes away when f is destroyed at the closing brace, so the check has to stand outside
  // the block.
  EXPECT_FALSE(exists("temp.dat"));

  { AUTO_FILE f(kpath("stay.dat"), "wb", false); }
  EXPECT_TRUE(exists("stay.dat"));
}

TEST_F(KivIoFiles, StartPassRewinds) {
  AUTO_FILE f(kpath("p.dat"), "w+b", false);
  std::fputs("abc", f.file());
  // After the write the stream stands at byte 3, and without the rewind the read would find
  // nothing. C also demands a repositioning or a flush between writing and reading an update
  // stream.
  f.startPass(KivString("second"));
  // Three bytes are read into four zeroed ones, so the last one ends the string for EXPECT_STREQ.
  char buf[4] = {};
  ASSERT_EQ(std::fread(buf, 1, 3, f.file()), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(text(f.path()), path("p.dat"));
}

TEST_F(KivIoFiles, ThrowOperationQuotesThePathAsACLiteral) {
  // The name holds two double quotes and one backslash. In the message a backslash is put before
  // each of the three, so that the quoted path can be read back without doubt.
  std::string name = dir_ + "/kivio \"q\"\\x.dat";
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  {
    AUTO_FILE af(ks(name), "rb", false);
    EXPECT_EQ(messageOf([&] { af.throwOperation(KivString("frobnicate")); }),
              "Cannot frobnicate file \"" + dir_ + "/kivio \\\"q\\\"\\\\x.dat\"");
  }
}

// ---- RecordFile --------------------------------------------------------

TEST_F(KivIoFiles, RecordCountIgnoresPartialRecord) {
  // 20 bytes at 8 per record make 2 records with 4 bytes left over. The third read below fails
  // although those 4 bytes are still there.
  writeFile("r.dat", std::string(20, 'r'));
  RecordFile f(kpath("r.dat"), false, false, 8);
  EXPECT_EQ(f.recordCount(), 2u);
  KivString rec;
  f.read(rec);
  f.read(rec);
  EXPECT_EQ(messageOf([&] { f.read(rec); }),
            "Cannot read after the end of file " + inQuotes(path("r.dat")));
  EXPECT_EQ(text(rec), std::string(8, 'r'));  // the failed read left rec alone
}

TEST_F(KivIoFiles, RecordsWrittenAndReadBack) {
  {
    RecordFile f(kpath("r.dat"), true, false, 4);
    for (const char* r : {"aaaa", "bbbb", "cccc"}) f.write(KivString(r));
    EXPECT_EQ(f.recordCount(), 3u);
    EXPECT_EQ(f.getCurPos(), 3u);
    f.startPass(KivString());
    EXPECT_EQ(f.getCurPos(), 0u);
    KivString rec("a much longer record buffer");
    f.read(rec);
    EXPECT_EQ(text(rec), "aaaa");  // rec takes the record size
    // The read before left the position at 1, so this replaces "bbbb" and the following read
    // returns record 2. The count stays 3 because nothing was appended.
    f.write(KivString("BBBBxx"));  // only the record size is written
    f.read(rec);
    EXPECT_EQ(text(rec), "cccc");
    EXPECT_EQ(f.recordCount(), 3u);
  }
  // Checked after the block, when f has been destroyed and its buffered output has reached the
  // disk.
  EXPECT_EQ(readFile("r.dat"), "aaaaBBBBcccc");
}

TEST_F(KivIoFiles, MovingTheCurrentRecordMovesTheStream) {
  RecordFile f(kpath("m.dat"), true, false, 2);
  for (const char* r : {"00", "11", "22", "33"}) f.write(KivString(r));
  KivString rec;
  // Four writes of two bytes left the stream at byte 8, while record 1 starts at byte 2.
  f.setCurPos(1);  // without seek: the next read must still come from record 1
  f.read(rec);
  EXPECT_EQ(text(rec), "11");
  f.setCurPos(3);
  f.write(KivString("xx"));  // overwrites record 3, not the one after record 1
  f.setCurPos(2);
  f.read(rec);
  EXPECT_EQ(text(rec), "22");
  f.read(rec);
  EXPECT_EQ(text(rec), "xx");
  // Position 4 equals the record count and is the highest one accepted; RecordFileFailures shows
  // that one more is refused.
  f.setCurPos(4);  // the end: writing appends
  f.write(KivString("44"));
  EXPECT_EQ(f.recordCount(), 5u);
  f.seek(0);
  f.read(rec);
  EXPECT_EQ(text(rec), "00");
  // C does not allow output directly after input on an update stream without a repositioning
  // between them. The test makes none, so write has to take care of it.
  f.write(KivString("aa"));  // a write right after a read lands at record 1
  f.seek(1);
  f.read(rec);
  EXPECT_EQ(text(rec), "aa");
  EXPECT_EQ(f.recordCount(), 5u);
  // Moving between two operations of the same kind.
  f.setCurPos(3);
  // The last operation was also a read and left the position at 2. Repositioning just on a change
  // between reading and writing would return record 2 here instead of record 3; the two writes
  // below check the same for output.
  f.read(rec);
  EXPECT_EQ(text(rec), "xx");
  f.setCurPos(0);
  f.write(KivString("A0"));
  f.setCurPos(2);
  f.write(KivString("B2"));
  f.seek(0);
  KivString all;
  for (int i = 0; i < 5; ++i) {
    f.read(rec);
    all += rec;
  }
  EXPECT_EQ(text(all), "A0aaB2xx44");
}

TEST_F(KivIoFiles, RecordFileFailures) {
  RecordFile f(kpath("f.dat"), true, false, 4);
  f.write(KivString("abcd"));
  std::string file = inQuotes(path("f.dat"));
  // The cases share f and run in order. With one record stored, position 1 is the end: moving
  // there is allowed, moving to 2 or 5 is not, and reading there fails. A failed case must leave
  // the position alone, or the later ones would start from another state.
  struct {
    const char* what;
    std::function<void()> op;
    std::string message;
  } cases[] = {
      {"setCurPos beyond the end", [&] { f.setCurPos(2); }, "Cannot set position after end of file " + file},
      {"seek beyond the end", [&] { f.seek(5); }, "Cannot set position after end of file " + file},
      {"short record", [&] { f.write(KivString("ab")); }, "Cannot write a too short record into file " + file},
      {"read at the end", [&] { KivString r; f.read(r); }, "Cannot read after the end of file " + file},
  };
  for (const auto& c : cases) EXPECT_EQ(messageOf(c.op), c.message) << c.what;
  EXPECT_EQ(f.getCurPos(), 1u) << "the file stays usable";
  f.write(KivString("efgh"));
  EXPECT_EQ(f.recordCount(), 2u);

  EXPECT_EQ(messageOf([&] { RecordFile z(kpath("z.dat"), true, false, 0); }),
            "Cannot use an unusable record size for file " + inQuotes(path("z.dat")));
  EXPECT_EQ(messageOf([&] { RecordFile m(kpath("none.dat"), false, false, 4); }),
            "Cannot open file " + inQuotes(path("none.dat")));
}

TEST_F(KivIoFiles, SeekFailureNamesTheOffset) {
  // On Linux a FIFO opened for both reading and writing does not wait for a partner, so the
  // constructor returns and the failure shows up in seek. Mode 0600 gives the owner both rights
  // that this open needs.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  RecordFile f(kpath("fifo"), false, false, 4);  // a FIFO opened for update cannot seek
  EXPECT_EQ(messageOf([&] { f.seek(0); }),
            "Cannot position at offset 0 for file " + inQuotes(path("fifo")));
}

// ---- CharFile ----------------------------------------------------------

TEST_F(KivIoFiles, CharFileReadsAndWritesBytes) {
  CharFile f(kpath("c.dat"), true, false);
  f.writeChars(ks(std::string("he\0lo", 5)));
  f.writeChars(KivString(""));
  EXPECT_EQ(f.recordCount(), 5u);
  f.seek(1);
  // Starting at byte 1 this takes 'e', NUL and 'l' and leaves the position at 4, with just the 'o'
  // remaining.
  EXPECT_EQ(text(f.readChars(3)), std::string("e\0l", 3));
  // Asking for nothing gives an empty string, not a null one, which text would show as "<null>".
  EXPECT_EQ(text(f.readChars(0)), "");
  // A count beyond the bytes left fails before anything is allocated.
  EXPECT_EQ(messageOf([&] { f.readChars(1ul << 40); }),
            "Cannot read after the end of file " + inQuotes(path("c.dat")));
  // The refused read did not move the position, so the last byte is still available.
  EXPECT_EQ(text(f.readChars(1)), "o");
}

// ---- VarrecordFile -----------------------------------------------------

std::vector<std::string> readAllContents(VarrecordFile& f) {
  std::vector<std::string> out;
  // Starts from the beginning wherever f stood before. Positions and the count are in bytes here,
  // so the loop ends properly because readContents steps over a record's whole capacity, slack
  // included.
  f.startPass(KivString());
  while (f.getCurPos() < f.recordCount()) out.push_back(text(f.readContents()));
  return out;
}

TEST_F(KivIoFiles, VariableRecordsRoundTripIncludingEmpty) {
  {
    VarrecordFile f(kpath("v.dat"), true, false);
    for (const char* r : {"alpha", "", "gamma"}) f.writeContents(KivString(r));
    EXPECT_EQ(readAllContents(f), (std::vector<std::string>{"alpha", "", "gamma"}));
  }
  // A new record gets a capacity equal to its length. The empty one still takes 16 bytes, so the
  // file has 21 + 16 + 21 = 58.
  EXPECT_EQ(readFile("v.dat"), varRecord(5, 5, "alpha") + varRecord(0, 0, "") + varRecord(5, 5, "gamma"));
  VarrecordFile again(kpath("v.dat"), false, false);
  EXPECT_EQ(readAllContents(again), (std::vector<std::string>{"alpha", "", "gamma"}));
}

TEST_F(KivIoFiles, ShorterRewriteKeepsFollowingRecords) {
  VarrecordFile f(kpath("v.dat"), true, false);
  for (const char* r : {"alpha", "beta", "gamma"}) f.writeContents(KivString(r));
  f.seek(0);
  f.writeContents(KivString("al"));  // in place, leaving slack
  EXPECT_EQ(f.getCurPos(), 21u) << "after the record's capacity, not its text";
  f.writeContents(KivString("BETA"));  // so this rewrites the second record
  EXPECT_EQ(readAllContents(f), (std::vector<std::string>{"al", "BETA", "gamma"}));
  // 48 bytes of sizes and 14 of capacity make 62, the same as before the two rewrites.
  EXPECT_EQ(f.recordCount(), 16u * 3 + 5 + 4 + 5);

  f.seek(0);
  // Eight characters do not fit the first record's capacity of 5, and writing them would run into
  // the second record. The refusal leaves both the position and the stored "al" as they were.
  EXPECT_EQ(messageOf([&] { f.writeContents(KivString("alphabet")); }),
            "Cannot write long record in the middle of the file " + inQuotes(path("v.dat")));
  EXPECT_EQ(f.getCurPos(), 0u);
  EXPECT_EQ(text(f.readContents()), "al");
  f.seek(f.recordCount());
  // Appends a bare 8-byte number at offset 62, which the seek to 8 bytes before the new end finds
  // again.
  f.writeSize(7);
  f.seek(f.recordCount() - 8);
  EXPECT_EQ(f.readSize(), 7u);
}

TEST_F(KivIoFiles, CorruptedRecordSizesAreRefused) {
  std::string after = "Cannot read after the end of file ";
  std::string corrupt = "Cannot read record with corrupted size for file ";
  // A capacity of 4 needs 16 + 4 = 20 bytes where the file has 19. With all ones, adding 16 wraps
  // round to 15, so a check on the sum alone would let it through. A capacity that is itself cut
  // short counts as reading past the end; once it has been read, a missing length counts as
  // corruption.
  struct {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"capacity far beyond the file", varRecord(uint64_t(1) << 62, 3, "abc"), corrupt},
      {"capacity one past the file", varRecord(4, 3, "abc"), corrupt},
      {"capacity of all ones", varRecord(~uint64_t(0), 1, "a"), corrupt},
      {"length above the capacity", varRecord(3, 4, "abc"), corrupt},
      {"capacity cut short", varRecord(3, 3, "abc").substr(0, 5), after},
      {"length field cut short", varRecord(3, 3, "abc").substr(0, 12), corrupt},
      {"only a capacity", varRecord(0, 0, "").substr(0, 8), corrupt},
  };
  for (const auto& c : cases) {
    writeFile("bad.dat", c.bytes);
    VarrecordFile f(kpath("bad.dat"), false, false);
    EXPECT_EQ(messageOf([&] { f.readContents(); }), c.message + inQuotes(path("bad.dat"))) << c.what;
  }
  writeFile("bad.dat", varRecord(uint64_t(1) << 62, 3, "abc"));
  VarrecordFile f(kpath("bad.dat"), false, false);
  // Writing over an existing record reads its capacity first. The huge value would seem to leave
  // room for one byte, yet it is refused because it reaches beyond the file.
  EXPECT_EQ(messageOf([&] { f.writeContents(KivString("x")); }), corrupt + inQuotes(path("bad.dat")));
  EXPECT_EQ(f.getCurPos(), 0u);
}

// ---- Whole files -------------------------------------------------------

TEST_F(KivIoFiles, ReadBytesOfAPath) {
  std::string bytes("a\0b\r\n\xff", 6);
  writeFile("whole.bin", bytes);
  EXPECT_EQ(text(KivString::readBytes(kpath("whole.bin"))), bytes);
  // Five bytes over 3 MiB, so reading in blocks of a power of two ends with a partial block.
  std::string big(3 * 1024 * 1024 + 5, 'x');
  writeFile("big.bin", big);
  EXPECT_EQ(text(KivString::readBytes(kpath("big.bin"))), big);

  writeFile("empty.bin", "");
  KivString empty = KivString::readBytes(kpath("empty.bin"));
  // An empty file gives an empty string that is not null, which keeps it apart from the null
  // returned for a null or empty path.
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());

  EXPECT_TRUE(KivString::readBytes(KivString()).isNull());
  EXPECT_TRUE(KivString::readBytes(KivString("")).isNull());
  EXPECT_EQ(messageOf([&] { KivString::readBytes(kpath("missing.bin")); }),
            "Cannot open file " + inQuotes(path("missing.bin")));
  // On Linux a directory can be opened for reading and fails at the first read, hence "read" and
  // not "open" in the text.
  EXPECT_EQ(messageOf([&] { KivString::readBytes(ks(dir_)); }), "Cannot read file " + inQuotes(dir_));
}

TEST_F(KivIoFiles, WriteBytesMakesAPrivateTemporaryFile) {
  std::string bytes("x\0y", 3);
  KivString first = ks(bytes).writeBytes();
  KivString second = KivString("").writeBytes();
  EXPECT_NE(text(first), text(second));
  std::string prefix = path("tmp") + "/tmp";
  EXPECT_EQ(text(first).substr(0, prefix.size()), prefix);
  // Six characters follow the prefix, in place of the six X of the name pattern seen in the
  // failure text below.
  EXPECT_EQ(first.length(), static_cast<int>(prefix.size()) + 6);
  EXPECT_EQ(text(KivString::readBytes(first)), bytes);
  EXPECT_TRUE(KivString::readBytes(second).isEmpty());
  struct stat st;
  ASSERT_EQ(::stat(first.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must let just the owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The 1 makes setenv replace the value already set. With the folder missing no name is
  // generated, so the message shows the pattern with its X still in place.
  setenv("TMPDIR", path("no-such-dir").c_str(), 1);
  EXPECT_EQ(messageOf([&] { kivWriteBytes(KivString("z")); }),
            "Cannot make temporary file " + inQuotes(path("no-such-dir") + "/tmpXXXXXX"));
}

}  // namespace kivio_test
