// Tests of the compressed-input reader: a corpus made at run time with the
// gzip, pigz, bzip2, pbzip2, compress and zip tools, decoded and compared
// byte for byte, and damaged, truncated and refused inputs.
#include "engine/util/compressed.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/deflatebits.h"

namespace compressed_test {

// Checks the reader by writing files into the fixture's home folder, packing them with outside
// tools through run(), and reading them back by name, by descriptor or by offset. load() turns the
// returned block into a string and an ok flag, since a failed read and an empty file both give
// empty text. Inputs that the tools would not make come from changing header or trailer bytes by
// position, or from deflatebits. The size limit and the cipher key are shared program state, so a
// test sets them before the read they govern.
bool haveTool(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

// Text lines and random bytes in turn, so that both repeats and
// incompressible stretches occur.
std::string sample(size_t n, unsigned seed) {
  // The seed fixes the whole sequence, so a failing size can be reproduced. The bytes may include
  // NUL, which is why callers compare by length and not as C strings. The last piece is cut to
  // reach exactly n.
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    if (rng() % 2) {
      s += "ATOM  " + std::to_string(rng() % 100000) + "  CA  ALA A   1\n";
    } else {
      for (int i = 0; i < 200; i++) s += char(rng());
    }
  }
  s.resize(n);
  return s;
}

// Errors go to the standard error stream, warnings to the shell's error
// channel: messages() gathers both.
class CompressedTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // Only one capture of standard error can be open at a time, so TearDown must end this one
    // before the next test's SetUp starts another.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    ShellOutputTest::TearDown();
  }
  std::string path(const std::string& name) { return home + "/" + name; }

  void writeFile(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(path(name).c_str(), "wb");
    // A failed ASSERT in a helper leaves only the helper: the calling test records the failure but
    // runs on with whatever file is there.
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }

  std::string readFile(const std::string& name) {
    std::string s;
    FILE* f = std::fopen(path(name).c_str(), "rb");
    // A file that can't be opened reads as empty, the same result as a file with no bytes.
    if (!f) return s;
    char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
    return s;
  }

  // Runs a shell command in the home folder.
  void run(const std::string& cmd) {
    // The parentheses make the redirection cover a whole chain such as "gzip ... && zip ...", and
    // the chain's exit status is nonzero if a step joined by && fails.
    std::string full = "cd '" + home + "' && ( " + cmd + " ) 2>/dev/null";
    ASSERT_EQ(system(full.c_str()), 0) << cmd;
  }

  // readOrGunzip_frto on the named file; ok false when it returned null.
  std::string load(const std::string& name, bool* ok, const char* pattern = nullptr,
                   int first = 0, int last = -1) {
    int fd = open(path(name).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    int64_t length = -1;
    std::string full = path(name);
    // The block belongs to the caller and is released with free(). Its size comes only from
    // length, because decoded data may hold NUL bytes. The descriptor also stays the caller's to
    // close.
    char* block = readOrGunzip_frto(full.c_str(), fd, &length, pattern, first, last);
    close(fd);
    *ok = block != nullptr;
    std::string s = block ? std::string(block, size_t(length)) : std::string();
    free(block);
    return s;
  }

  std::string messages() {
    std::string text = testing::internal::GetCapturedStderr();
    // Reading the capture ends it, so a new one is started at once. Without it TearDown would have
    // no capture to end, and a second call in the same test would find nothing to read.
    testing::internal::CaptureStderr();
    return text + testshell::drain(out) + testshell::drain(err);
  }

  void setMaxMb(long long mb) {
    int type = 0;
    S_VAII* v = static_cast<S_VAII*>(fnimnaValue("maxFileSizeMb", &type));
    // The type is checked before the write, because the pointer is cast to an integer variable
    // whatever the lookup found.
    ASSERT_EQ(type, WD_INTEGER);
    v->value = mb;
  }
};

struct Format {
  const char* tool;     // needed on the path
  const char* command;  // makes "data.z" from "data"
};

// Each command must read "data" and leave its result in "data.z". A command that also packs
// "data2" must put it after "data", since the corpus test looks for that name in the command to
// decide what to expect. The zip rows move their archive away, so that the next size starts a new
// one instead of updating the old.
const Format kFormats[] = {
    {"gzip", "gzip -c data > data.z"},
    {"gzip", "gzip -9 -N -c data > data.z"},  // with a file name
    {"pigz", "pigz -c -b 32 data > data.z"},  // several blocks
    {"gzip", "gzip -c data > data.z && gzip -c data2 >> data.z"},  // two members
    {"bzip2", "bzip2 -c data > data.z"},
    {"pbzip2", "pbzip2 -c -b1 data > data.z"},
    {"bzip2", "bzip2 -c data > data.z && bzip2 -c data2 >> data.z"},  // two streams
    {"compress", "compress -f -c data > data.z"},
    {"zip", "zip -q -0 data.z.zip data && mv data.z.zip data.z"},
    {"zip", "zip -q -9 data.z.zip data && mv data.z.zip data.z"},
};

// The sizes around 32768 lie on both sides of the 32 KB deflate window, and 65536 is one more than
// a stored deflate block can hold. Shift binds tighter than |, so the last is 1048576 + 17 =
// 1048593.
const size_t kSizes[] = {1, 2, 32767, 32768, 32769, 65536, 1 << 20 | 17};

TEST_F(CompressedTest, CorpusDecodesByteForByte) {
  for (const Format& format : kFormats) {
    // A missing tool only skips its rows here, whereas the tests that assert haveTool fail without
    // it.
    if (!haveTool(format.tool)) {
      std::printf("skipping %s: no %s\n", format.command, format.tool);
      continue;
    }
    for (size_t size : kSizes) {
      // Adding 5 keeps the second member from being empty: size 1 gives 1 / 3 + 5 = 5 bytes.
      std::string data = sample(size, unsigned(size)), data2 = sample(size / 3 + 5, 7);
      writeFile("data", data);
      writeFile("data2", data2);
      unlink(path("data.z").c_str());
      run(format.command);
      std::string expected = data;
      if (std::strstr(format.command, "data2")) expected += data2;
      bool ok = false;
      std::string got = load("data.z", &ok);
      ASSERT_TRUE(ok) << format.command << " size " << size << ": " << messages();
      ASSERT_EQ(got.size(), expected.size()) << format.command << " size " << size;
      // Comparing inside ASSERT_TRUE keeps a mismatch from printing two strings of up to a
      // megabyte of binary data.
      ASSERT_TRUE(got == expected) << format.command << " size " << size;
    }
  }
}

TEST_F(CompressedTest, EmptyFileWarnsAndGivesEmptyText) {
  writeFile("empty", "");
  bool ok = false;
  EXPECT_EQ(load("empty", &ok), "");
  // An empty file counts as success: the block is not null and its length is 0, so only ok tells
  // this from a failed read.
  EXPECT_TRUE(ok);
  EXPECT_NE(messages().find("[189] File  " + path("empty") + "  is empty"), std::string::npos);
}

TEST_F(CompressedTest, PlainFilesLoadUnchanged) {
  // The first four cases are the starts of known signatures or too short to hold one: a lone first
  // gzip byte, and "PK" and "BZ" without the bytes that would follow them in a zip or bzip2 file.
  const std::string cases[] = {std::string(1, '\x1f'), "ab", "PK", "BZ", "hello\n",
                               sample(32768, 1), sample(100001, 2)};
  for (const std::string& c : cases) {
    writeFile("plain", c);
    bool ok = false;
    EXPECT_EQ(load("plain", &ok), c);
    EXPECT_TRUE(ok) << c.size() << ": " << messages();
  }
}

// Enciphered plain files decipher only while the table loader's key is
// set; without it they fail silently, never handing out the raw bytes.
TEST_F(CompressedTest, EncipheredFileNeedsTheLoadersKey) {
  const char* key = "table key";
  const std::string texts[] = {"", "x", "#table\nrow 1 2 3\nrow 4 5 6\n", sample(40000, 3)};
  for (std::string text : texts) {
    // The cipher call gets no length, only a buffer ended by a zero byte, so a NUL inside the
    // sample would be taken for its end.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    vekcrypt_inplace(buffer.data(), key);
    std::string file(reinterpret_cast<const char*>(MCRYPT_SIGNATURE), 4);
    // The terminator is left out of the file. For the empty text the file is the four signature
    // bytes alone, which must still fail without the key and give "" with it.
    file.append(buffer.data(), text.size());
    writeFile("table", file);

    mcrypt_password = nullptr;
    bool ok = true;
    EXPECT_EQ(load("table", &ok), "");
    EXPECT_FALSE(ok) << text.size();
    EXPECT_EQ(messages(), "") << text.size();

    mcrypt_password = key;
    EXPECT_EQ(load("table", &ok), text);
    // The key is global, so it is cleared before the next text and before the short file below,
    // which has to load without one.
    mcrypt_password = nullptr;
    EXPECT_TRUE(ok) << text.size() << ": " << messages();
  }
  // Three signature bytes are no signature: the file is plain.
  std::string part(reinterpret_cast<const char*>(MCRYPT_SIGNATURE), 3);
  writeFile("short", part);
  bool ok = false;
  EXPECT_EQ(load("short", &ok), part);
  EXPECT_TRUE(ok);
}

TEST_F(CompressedTest, HeaderCrcIsSkipped) {
  writeFile("data", "header crc member\n");
  run("gzip -n -c data > data.gz");
  std::string gz = readFile("data.gz");
  // With -n no file name is stored, so the flags are zero and the header is exactly 10 bytes. The
  // insertion at offset 10 relies on that.
  ASSERT_EQ(gz[3], 0);  // no optional fields
  gz[3] = 0x02;
  // Flag 0x02 announces a two-byte header checksum. These two bytes are not computed from the
  // header, so the load succeeds only if the reader steps over them without comparing.
  gz.insert(10, "\x12\x34", 2);
  writeFile("hcrc.gz", gz);
  bool ok = false;
  EXPECT_EQ(load("hcrc.gz", &ok), "header crc member\n");
  EXPECT_TRUE(ok) << messages();
}

TEST_F(CompressedTest, RefusedGzipHeadersFail) {
  writeFile("data", "refused\n");
  run("gzip -n -c data > data.gz");
  const std::string gz = readFile("data.gz");
  // Byte 2 of a gzip header is the method, 8 for deflate, and byte 3 holds the flags. Each case
  // changes one byte of a good member, and each refusal must also print the hint about setting a
  // filter.
  struct Case {
    int at;
    char value;
    const char* message;
  } cases[] = {
      {2, 7, "[1803] " },
      {3, 0x20, "[1804] "},
      {3, char(0x40), "[1806] "},
      {3, char(0x80), "[1806] "},
  };
  for (const Case& c : cases) {
    std::string bad = gz;
    bad[c.at] = c.value;
    writeFile("bad.gz", bad);
    bool ok = true;
    EXPECT_EQ(load("bad.gz", &ok), "");
    EXPECT_FALSE(ok) << c.message;
    std::string text = messages();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find("FILTER.gz=\"gunzip -c %s\""), std::string::npos) << text;
  }
}

TEST_F(CompressedTest, BareMagicReportsEndOfFileAndFails) {
  writeFile("magic", "\x1f\x8b");
  bool ok = true;
  load("magic", &ok);
  EXPECT_FALSE(ok);
  std::string text = messages();
  EXPECT_NE(text.find("[1789] " + path("magic") + ": unexpected end of file"), std::string::npos);
  // The method byte is missing too, so the end-of-file result -1 is reported as the method after
  // the end-of-file message.
  EXPECT_NE(text.find("unknown method -1"), std::string::npos) << text;
}

TEST_F(CompressedTest, TruncatedAndDamagedInputsFail) {
  ASSERT_TRUE(haveTool("bzip2")) << "bzip2 is missing: scripts/setup installs it with bzip2";
  std::string data = sample(200000, 3);
  writeFile("data", data);
  run("gzip -n -c data > data.gz && bzip2 -c data > data.bz2 && zip -q data.zip data");
  std::string gz = readFile("data.gz"), bz = readFile("data.bz2"), zip = readFile("data.zip");
  std::string damaged = gz;
  // A flipped byte in the middle may break the deflate codes or may decode to wrong bytes that
  // only the checksum catches, hence the two alternatives for this case.
  damaged[gz.size() / 2] ^= 0x55;
  std::string badCrc = gz;
  // The trailer is the last 8 bytes: four of CRC, then four of length. Changing the byte at size -
  // 8 spoils only the CRC, and the one at size - 4 only the length.
  badCrc[gz.size() - 8] ^= 1;
  std::string badLen = gz;
  badLen[gz.size() - 4] ^= 1;
  std::string badBz = bz;
  badBz[bz.size() / 2] ^= 0x55;
  struct Case {
    std::string bytes;
    const char* message;  // one of the alternatives separated by '|'
  } cases[] = {
      {gz.substr(0, gz.size() - 3), "unexpected end of file"},
      {gz.substr(0, gz.size() / 2), "unexpected end of file"},
      {damaged, "crc error|format violated"},
      {badCrc, "invalid compressed data--crc error"},
      {badLen, "invalid compressed data--length error"},
      {bz.substr(0, bz.size() / 2), "[1800] "},
      {badBz, "[1800] "},
      {"BZh9 not really bzip2 data", "[1800] "},
      {zip.substr(0, 20), "[1792] "},
      {zip.substr(0, zip.size() / 2), "unexpected end of file"},
  };
  for (const Case& c : cases) {
    writeFile("bad", c.bytes);
    errno = ENOENT;  // a stale errno must not turn end of file into a read error
    bool ok = true;
    load("bad", &ok);
    EXPECT_FALSE(ok) << c.message;
    std::string text = messages();
    bool found = false;
    std::string alternatives = c.message;
    size_t start = 0;
    // Takes the parts between bars in turn. For "crc error|format violated" the bar is at 9, the
    // second part starts at 10 and ends at 25, and start becomes 26, past the length, which ends
    // the loop. A message ending in a bar would add an empty part, which matches any text.
    while (start <= alternatives.size()) {
      size_t bar = alternatives.find('|', start);
      if (bar == std::string::npos) bar = alternatives.size();
      if (text.find(alternatives.substr(start, bar - start)) != std::string::npos) found = true;
      start = bar + 1;
    }
    EXPECT_TRUE(found) << c.message << " in: " << text;
    EXPECT_EQ(text.find("[1790]"), std::string::npos) << text;
  }
}

// Small gzip files whose deflate stream uses a code the fixed tables leave
// invalid, with enough bytes behind it for the fast decoding loop.
TEST_F(CompressedTest, InvalidDeflateCodesInGzipFail) {
  struct Case {
    const char* what;
    // The distance cases use length symbol 257, which is valid, so that the distance code alone is
    // at fault.
    unsigned lenSym, distSym;
  } cases[] = {
      {"length code 286", 286, 0},
      {"length code 287", 287, 0},
      {"distance code 30", 257, 30},
      {"distance code 31", 257, 31},
  };
  for (const Case& c : cases) {
    std::string gz = deflatebits::gzipMember(deflatebits::invalidCodeStream(c.lenSym, c.distSym),
                                             deflatebits::Bytes(3, 'a'));
    writeFile("bad.gz", gz);
    bool ok = true;
    load("bad.gz", &ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(messages().find("invalid compressed data--format violated"), std::string::npos)
        << c.what;
  }
}

TEST_F(CompressedTest, WindowFilledExactlyInGzip) {
  const deflatebits::Bytes data = deflatebits::windowFullOutput();
  // The expected text is 32768 + 4 + 30 = 32802 bytes. The last three 'b' are copied from the byte
  // written just after the window filled, so a wrong position at the wrap shows up there.
  const std::string expect(data.begin(), data.end());
  for (auto fill : {deflatebits::FullInsideBlock, deflatebits::FullThenFixedBlock}) {
    writeFile("full.gz", deflatebits::gzipMember(deflatebits::windowFullStream(fill), data));
    bool ok = false;
    EXPECT_TRUE(load("full.gz", &ok) == expect) << "fill " << fill;
    EXPECT_TRUE(ok) << messages();
  }
}

TEST_F(CompressedTest, ReadErrorIsToldApartFromEndOfFile) {
  bool ok = true;
  // A directory can be opened for reading, but read() on it fails, which gives a real read error
  // without special hardware or permissions.
  int fd = open(home.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  int64_t length = 0;
  char* block = readOrGunzip(home.c_str(), fd, &length, nullptr);
  close(fd);
  ok = block != nullptr;
  free(block);
  EXPECT_FALSE(ok);
  std::string text = messages();
  EXPECT_NE(text.find("[1790] read error in file " + home), std::string::npos) << text;
  EXPECT_EQ(text.find("[1789]"), std::string::npos);
}

TEST_F(CompressedTest, ZipEntries) {
  ASSERT_TRUE(haveTool("zip")) << "zip is missing: scripts/setup installs it with zip";
  writeFile("a.txt", "first entry\n");
  writeFile("b.txt", "second entry\n");
  run("zip -q -0 two.zip a.txt b.txt");
  bool ok = false;
  EXPECT_EQ(load("two.zip", &ok), "first entry\n");
  EXPECT_TRUE(ok);
  EXPECT_NE(messages().find("has more than one entry--rest ignored"), std::string::npos);

  // A stored entry whose two sizes differ.
  std::string zip = readFile("two.zip");
  // The first entry's header starts at offset 0, with the packed size at byte 18. The stored size
  // is 12 and 12 ^ 1 = 13, while the unpacked size stays 12.
  zip[18] ^= 1;
  writeFile("sizes.zip", zip);
  load("sizes.zip", &ok);
  EXPECT_FALSE(ok);
  std::string text = messages();
  EXPECT_NE(text.find("len 12, siz 13"), std::string::npos) << text;
  EXPECT_NE(text.find("invalid compressed data--length mismatch"), std::string::npos);

  // Methods other than stored and deflated, and encrypted entries.
  zip = readFile("two.zip");
  // Byte 8 is the method, where 0 is stored and 8 deflated. Below, bit 0 of byte 6 marks an entry
  // as encrypted.
  zip[8] = 12;
  writeFile("method.zip", zip);
  load("method.zip", &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(messages().find("[1793] "), std::string::npos);
  zip = readFile("two.zip");
  zip[6] |= 1;
  writeFile("crypt.zip", zip);
  load("crypt.zip", &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(messages().find("[1794] "), std::string::npos);
}

TEST_F(CompressedTest, OutputIsCappedBySizeSetting) {
  writeFile("zeros", std::string(2500000, '\0'));
  run("gzip -c zeros > zeros.gz && bzip2 -c zeros > zeros.bz2");
  setMaxMb(1);
  for (const char* name : {"zeros.gz", "zeros.bz2"}) {
    bool ok = true;
    load(name, &ok);
    EXPECT_FALSE(ok) << name;
    EXPECT_NE(messages().find("is larger than the VEK maxFileSizeMb limit [1 Mb]"),
              std::string::npos) << name;
  }
  // Sizes are compared in whole megabytes, so 2500000 bytes count as 2: over a limit of 1 but
  // within a limit of 2.
  setMaxMb(2);
  bool ok = false;
  EXPECT_EQ(load("zeros.gz", &ok).size(), 2500000u);
  EXPECT_TRUE(ok);
}

TEST_F(CompressedTest, PlainFileOverSizeLimitFailsUnlessPartial) {
  writeFile("big", std::string(1500000, 'x') + "\nlast\n");
  setMaxMb(0);
  bool ok = true;
  load("big", &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(messages().find("[3644] file '" + path("big") + "' [1 Mb] is larger than the VEK "
                            "maxFileSizeMb limit [0 Mb]"),
            std::string::npos);
  // The limit is still 0 here, yet a line range gets through. Lines count from 0, so 1 to 1 is the
  // second line, returned without its newline.
  EXPECT_EQ(load("big", &ok, nullptr, 1, 1), "last");
  EXPECT_TRUE(ok);
}

TEST_F(CompressedTest, GrowsWhenTrailerUnderstatesLength) {
  // A large member followed by a tiny one: the estimate comes from the
  // last trailer and is far too small.
  std::string data = sample(1 << 20, 9);
  writeFile("data", data);
  writeFile("tiny", "t");
  // The last trailer says 1 byte, while the two members decode to 1048577.
  run("gzip -c data > two.gz && gzip -c tiny >> two.gz");
  bool ok = false;
  EXPECT_TRUE(load("two.gz", &ok) == data + "t");
  EXPECT_TRUE(ok);
}

TEST_F(CompressedTest, PatternGoesThroughLineFilter) {
  writeFile("lines", "alpha\nbeta\n\ngamma\nbetamax\n");
  run("gzip -c lines > lines.gz");
  bool ok = false;
  EXPECT_EQ(load("lines.gz", &ok, "beta"), "beta\nbetamax");
  EXPECT_TRUE(ok);
  // With a pattern the range counts matching lines from 0: alpha, beta, gamma and betamax match
  // "a", and 1 to 2 picks beta and gamma.
  EXPECT_EQ(load("lines.gz", &ok, "a", 1, 2), "beta\ngamma");
  // A line range alone returns the whole contents of compressed input.
  EXPECT_EQ(load("lines.gz", &ok, nullptr, 1, 2), "alpha\nbeta\n\ngamma\nbetamax\n");
  EXPECT_EQ(load("lines", &ok, nullptr, 1, 2), "beta\n");
}

TEST_F(CompressedTest, DescriptorEntry) {
  std::string data = sample(70000, 4);
  writeFile("data", data);
  run("gzip -c data > data.gz");
  int in = open(path("data.gz").c_str(), O_RDONLY);
  int outFd = open(path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(unzipFileToFile(in, outFd, "data.gz"), 1);
  close(in);
  close(outFd);
  EXPECT_TRUE(readFile("out") == data);

  in = open(path("data").c_str(), O_RDONLY);
  outFd = open(path("out").c_str(), O_WRONLY | O_TRUNC);
  // Unlike load(), this entry refuses input that is not compressed, and returns 0.
  EXPECT_EQ(unzipFileToFile(in, outFd, "data"), 0);
  close(in);
  close(outFd);
  EXPECT_NE(messages().find("[1788] data: internal error, invalid method"), std::string::npos);
}

TEST_F(CompressedTest, DescriptorEntryOutputIsCappedBySizeSetting) {
  writeFile("zeros", std::string(2500000, '\0'));
  run("gzip -c zeros > zeros.gz");
  setMaxMb(1);
  int in = open(path("zeros.gz").c_str(), O_RDONLY);
  int outFd = open(path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(unzipFileToFile(in, outFd, "zeros.gz"), 0);
  close(in);
  close(outFd);
  EXPECT_NE(messages().find("is larger than the VEK maxFileSizeMb limit [1 Mb]"), std::string::npos);
  // The refusal comes partway through, so the output file can be left holding the data written
  // before it.
  EXPECT_LT(readFile("out").size(), 2000000u);  // whole megabytes are counted
}

TEST_F(CompressedTest, OffsetEntry) {
  ASSERT_TRUE(haveTool("zip")) << "zip is missing: scripts/setup installs it with zip";
  std::string data = sample(50000, 5);
  writeFile("data", data);
  run("zip -q -0 s.zip data && zip -q -9 d.zip data");
  for (const char* name : {"s.zip", "d.zip"}) {
    int fd = open(path(name).c_str(), O_RDONLY);
    std::string buffer(data.size(), '\0');
    EXPECT_EQ(unzipFileAt(fd, 0, int64_t(data.size()), &buffer[0], name), 1) << messages();
    EXPECT_TRUE(buffer == data) << name;
    std::string small(100, '\0');
    // A size that differs from the entry's 50000 bytes must be refused, since small has room for
    // only 100. Offset 7 below is inside the header, not at its start.
    EXPECT_EQ(unzipFileAt(fd, 0, 100, &small[0], name), 0) << name;
    EXPECT_EQ(unzipFileAt(fd, 7, 100, &small[0], name), 0) << name;
    close(fd);
  }
}

TEST(CompressedCrc, KnownValue) {
  // The checksum runs on from call to call, so a null pointer starts it afresh and drops what
  // earlier tests left. The expected value is the standard CRC-32 check value for these nine
  // digits.
  updcrc(nullptr, 0);
  const char* text = "123456789";
  EXPECT_EQ(updcrc(reinterpret_cast<const uch*>(text), 9), 0xCBF43926UL);
}

}  // namespace compressed_test
