// Tests of the zlib wrappers: compress/uncompress round trips, the H4 form
// and its untrusted stored length, the gzip writer, and the automatic unzip
// of gzip and zip files into private files of the temporary directory.
#include "engine/util/zwrap.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace zwrap_test {

// Passes the length explicitly, since packed data may hold NUL bytes and a copy from c_str() alone
// would stop at the first one.
std::string str(const KivString& s) { return std::string(s.c_str(), s.length()); }

// Repeats a 12-byte cycle that includes a newline, a NUL and 0xff, so code that treats the data as
// text or as signed characters shows up. The index i % 12 stays in 0..11 and never reaches the
// literal's own terminator; byte 10 is the NUL and byte 11 the 0xff.
std::string pattern(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>("molecule \n\0\xff"[i % 12]);
  return s;
}

// The third argument of zlibCompress reserves that many bytes in front of the stream. With 7
// reserved, the stream starts at offset 7 and is length() - 7 bytes long, which is what
// zlibUncompress is handed.
TEST(ZlibCompress, RoundTripsAndLeavesHeaderRoom) {
  for (int n : {0, 1, 100, 70000}) {
    std::string input = pattern(n);
    KivString packed = zlibCompress(n, input.data(), 7);
    ASSERT_FALSE(packed.isNull()) << n;
    // Holds for n = 0 too: an empty input still gives a zlib stream with a header and a checksum.
    ASSERT_GT(packed.length(), 7);
    EXPECT_EQ(packed.c_str()[packed.length()], 0) << "a NUL follows the data";
    KivString back = zlibUncompress(packed.length() - 7, packed.c_str() + 7, n, false);
    ASSERT_FALSE(back.isNull()) << n;
    EXPECT_EQ(str(back), input) << n;
  }
}

// The expected size is an upper limit, not an exact one: 500 bytes do not fit in 499, while a
// limit of 1000 succeeds and the result has the real length, 500.
TEST(ZlibUncompress, ExpectedTooSmallFails) {
  std::string input = pattern(500);
  KivString packed = zlibCompress(500, input.data(), 0);
  EXPECT_TRUE(zlibUncompress(packed.length(), packed.c_str(), 499, false).isNull());
  // The first byte of a zlib stream has 8 (deflate) in its low four bits; 'j' is 0x6A, so this
  // input fails at the header.
  EXPECT_TRUE(zlibUncompress(5, "junk!", 100, false).isNull());
  KivString roomy = zlibUncompress(packed.length(), packed.c_str(), 1000, false);
  EXPECT_EQ(roomy.length(), 500);
}

TEST(H4, EmptyString) {
  KivString h4 = zlibCompressH4(KivString(""));
  ASSERT_FALSE(h4.isNull());
  ASSERT_GT(h4.length(), 4);
  // Compared with memcmp because the stored length is four zero bytes, which a string comparison
  // would take for an empty text.
  EXPECT_EQ(std::memcmp(h4.c_str(), "\0\0\0\0", 4), 0);
  KivString back = zlibUncompressH4(h4.length(), h4.c_str());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.length(), 0);
}

// The size 0x12345 (74565) gives the length bytes 00 01 23 45, all different, so any swapped byte
// order is noticed.
TEST(H4, BigEndianLengthAndZlibStream) {
  std::string input = pattern(0x12345);
  KivString h4 = zlibCompressH4(KivString(input.data(), static_cast<int>(input.size())));
  const unsigned char* p = reinterpret_cast<const unsigned char*>(h4.c_str());
  EXPECT_EQ(p[0], 0x00);
  EXPECT_EQ(p[1], 0x01);
  EXPECT_EQ(p[2], 0x23);
  EXPECT_EQ(p[3], 0x45);
  EXPECT_EQ(p[4], 0x78);  // zlib header: deflate, 32K window
  // The stream after the length is a plain zlib stream.
  std::string out(input.size(), '\0');
  // In and out: uncompress reads n as the room in the buffer and replaces it with the number of
  // bytes written.
  uLongf n = out.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&out[0]), &n,
                       reinterpret_cast<const Bytef*>(h4.c_str() + 4), h4.length() - 4),
            Z_OK);
  EXPECT_EQ(out, input);
  EXPECT_EQ(str(zlibUncompressH4(h4.length(), h4.c_str())), input);
}

TEST(H4, ShortOrWrongStoredLengthGivesNull) {
  EXPECT_TRUE(zlibUncompressH4(3, "\0\0\0").isNull());
  EXPECT_TRUE(zlibUncompressH4(0, "").isNull());
  std::string input = pattern(1000);
  KivString h4 = zlibCompressH4(KivString(input.data(), 1000));
  std::string bytes = str(h4);
  // 1000 is 0x000003E8, so bytes[3] is 0xE8 and one step up or down changes the stored length by
  // one.
  bytes[3] = static_cast<char>(0xE9);  // 1001 stored for 1000 present
  EXPECT_TRUE(zlibUncompressH4(static_cast<int>(bytes.size()), bytes.data()).isNull());
  bytes[3] = static_cast<char>(0xE7);  // 999: the stream does not fit
  EXPECT_TRUE(zlibUncompressH4(static_cast<int>(bytes.size()), bytes.data()).isNull());
  // Takes a fresh copy of h4, because bytes now holds a changed length. The missing 3 bytes belong
  // to the 4-byte checksum that ends a zlib stream.
  EXPECT_TRUE(zlibUncompressH4(static_cast<int>(bytes.size()) - 3, str(h4).data()).isNull());
}

TEST(H4, HugeStoredLengthIsRefusedBeforeAllocating) {
  // A 4 GiB claim in front of a few bytes: refused from the header alone
  // (under the sanitizers an attempted 4 GiB allocation would abort).
  std::string bytes = std::string("\xff\xff\xff\xff", 4) + "\x78\x9c\x03\x00\x00\x00\x00\x01";
  EXPECT_TRUE(zlibUncompressH4(static_cast<int>(bytes.size()), bytes.data()).isNull());
  // 1 GiB claimed for 8 bytes of stream: more than deflate can expand to.
  bytes[0] = 0x40;
  // The length bytes are now 40 00 00 00, that is 2^30. Unlike ff ff ff ff, this is also positive
  // as a signed 32-bit number, so a sign check alone would not refuse it.
  bytes[1] = bytes[2] = bytes[3] = 0;
  EXPECT_TRUE(zlibUncompressH4(static_cast<int>(bytes.size()), bytes.data()).isNull());
}

// The counterpart of the refusals above: deflate can reach about 1032:1, so a limit on the stored
// length must still let these 4 MiB of zeros through.
TEST(H4, HighlyCompressedDataStillReads) {
  std::string zeros(4 << 20, '\0');  // compresses about 1000:1
  KivString h4 = zlibCompressH4(KivString(zeros.data(), static_cast<int>(zeros.size())));
  ASSERT_FALSE(h4.isNull());
  KivString back = zlibUncompressH4(h4.length(), h4.c_str());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.length(), static_cast<int>(zeros.size()));
}

TEST(ZlibTest, RoundTripsPass) { EXPECT_TRUE(zlibTest()); }

class Zip : public testshell::ShellOutputTest {
protected:
  std::string path(const std::string& name) { return home + "/" + name; }
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // tool started by run() reads it.
  void write(const std::string& name, const std::string& content) {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string.
  std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  // A failed ASSERT here returns from run() only; the calling test records the failure and goes
  // on. Callers put paths in single quotes, so home must not contain one.
  void run(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }
  // Looks the shell variable up by name and gives "" when it is not found, is not a string or has
  // no text.
  std::string tempDir() {
    int type = 0;
    S_VAST* v = static_cast<S_VAST*>(fnimnaValue("s_tempDir", &type));
    return (v && type == WD_STRING && v->vu) ? v->vu : "";
  }
  // Names starting with "vekunz" anywhere under dir.
  int leftovers(const std::string& dir) {
    // A directory that cannot be opened also counts as 0. Tests on the temporary directory compare
    // with a count taken beforehand, as it may already hold such files.
    int n = 0;
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d))
      if (std::strncmp(e->d_name, "vekunz", 6) == 0) ++n;
    closedir(d);
    return n;
  }
  void setInfo(bool on) {
    int type = 0;
    // Points at the shell's own record, so the assignment below changes the setting itself; the
    // type is checked before the record is written.
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
    ASSERT_EQ(type, WD_LOGICAL);
    r->value = on ? 1 : 0;
  }
};

TEST_F(Zip, GzipWriterRoundTrip) {
  UGzipFile gz;
  // Writing or closing before open() returns false, and so does a second close() further down.
  EXPECT_FALSE(gz.writeBytes(3, "abc"));
  EXPECT_FALSE(gz.close());
  ASSERT_TRUE(gz.open(path("out.gz").c_str(), "wb"));
  EXPECT_TRUE(gz.writeBytes(0, nullptr));
  std::string text = pattern(5000);
  EXPECT_TRUE(gz.writeBytes(static_cast<int>(text.size()), text.data()));
  EXPECT_TRUE(gz.close());
  EXPECT_FALSE(gz.close());
  gzFile in = gzopen(path("out.gz").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // Ten bytes more than were written, so surplus output would be read too and fail the comparison.
  std::string back(text.size() + 10, '\0');
  int n = gzread(in, &back[0], static_cast<unsigned>(back.size()));
  gzclose(in);
  // gzread returns -1 on error; passed to resize, that would become a huge size.
  back.resize(n < 0 ? 0 : n);
  EXPECT_EQ(back, text);
  EXPECT_FALSE(gz.open(path("no/such/dir/x.gz").c_str(), "wb"));
}

TEST_F(Zip, EmptyWriteWritesNothing) {
  UGzipFile gz;
  ASSERT_TRUE(gz.open(path("empty.gz").c_str(), "wb"));
  // The count decides, not the pointer: a valid pointer with length 0 adds no data, and gzread
  // then reports 0, the end of the file, rather than -1.
  EXPECT_TRUE(gz.writeBytes(0, "x"));
  EXPECT_TRUE(gz.close());
  gzFile in = gzopen(path("empty.gz").c_str(), "rb");
  char c;
  EXPECT_EQ(gzread(in, &c, 1), 0);
  gzclose(in);
}

TEST_F(Zip, PlainFileIsReturnedAsIs) {
  write("plain.txt", "just text\n");
  std::string tmp = tempDir();
  int before = leftovers(tmp);
  {
    // The inner block makes the destructor run before the files are counted again.
    VekAutoUnzip u;
    EXPECT_STREQ(u.unzipIfRequired(path("plain.txt").c_str()).c_str(), path("plain.txt").c_str());
    EXPECT_EQ(u.kind, 0);
    EXPECT_TRUE(u.tmpFile.isEmpty());
    EXPECT_STREQ(u.unzippedExtension().c_str(), "txt");
  }
  EXPECT_EQ(leftovers(tmp), before);
}

TEST_F(Zip, GzipFileUnzipsIntoTemporaryDirectory) {
  ASSERT_TRUE(have("gzip")) << "gzip is missing: scripts/setup installs it with gzip";
  std::string content = pattern(20000);
  run("mkdir -p '" + home + "/data'");
  write("data/x.PDB", content);
  run("gzip '" + home + "/data/x.PDB'");
  std::string tmp = tempDir();
  ASSERT_FALSE(tmp.empty());
  // Kept outside the block so the name is still there to check after u is destroyed.
  std::string made;
  {
    VekAutoUnzip u;
    KivString name = u.unzipIfRequired(path("data/x.PDB.gz").c_str());
    made = name.c_str();
    EXPECT_EQ(made, std::string(u.tmpFile.c_str()));
    EXPECT_NE(made, path("data/x.PDB.gz"));
    // Written only in the temporary directory, never beside the source.
    std::string dir = tmp;
    // Without the closing slash the prefix test would also accept a sibling, such as /tmpx/f for
    // /tmp.
    if (dir.back() != '/') dir += '/';
    EXPECT_EQ(made.compare(0, dir.size(), dir), 0) << made;
    EXPECT_EQ(made.find('/', dir.size()), std::string::npos);
    EXPECT_EQ(leftovers(home + "/data"), 0);
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read(made), content);
    EXPECT_NE(u.kind, 0);
    // The extension is the one left after .gz is removed, in lower case: x.PDB.gz gives pdb.
    EXPECT_STREQ(u.unzippedExtension().c_str(), "pdb");
  }
  struct stat st;
  EXPECT_NE(stat(made.c_str(), &st), 0) << "the destructor removes the file";
}

TEST_F(Zip, InfoLineWhenUnzipped) {
  ASSERT_TRUE(have("gzip")) << "gzip is missing: scripts/setup installs it with gzip";
  write("a.txt", "abc\n");
  run("gzip '" + home + "/a.txt'");
  setInfo(true);
  VekAutoUnzip u;
  KivString name = u.unzipIfRequired(path("a.txt.gz").c_str());
  std::string printed = testshell::drain(out);
  EXPECT_EQ(printed, " Info> file '" + path("a.txt.gz") + "' unzipped to a temporary file '" +
                         name.c_str() + "'.\n");
  // Deleting by hand clears both fields, the same state as when nothing was unzipped.
  u.deleteTmpFile();
  EXPECT_TRUE(u.tmpFile.isEmpty());
  EXPECT_EQ(u.kind, 0);
}

TEST_F(Zip, ZipMemberExtension) {
  ASSERT_TRUE(have("zip")) << "zip is missing: scripts/setup installs it with zip";
  write("data.SDF", pattern(3000));
  // The cd stores the member without a directory. The archive name has no inner extension, so sdf
  // can only come from the member data.SDF.
  run("cd '" + home + "' && zip -q arch.zip data.SDF");
  VekAutoUnzip u;
  KivString name = u.unzipIfRequired(path("arch.zip").c_str());
  ASSERT_FALSE(u.tmpFile.isEmpty());
  EXPECT_EQ(read(name.c_str()), pattern(3000));
  EXPECT_STREQ(u.unzippedExtension().c_str(), "sdf");
}

// When unzipping fails the caller gets the original path back, tmpFile stays empty and no partly
// written file remains.
TEST_F(Zip, BrokenGzipFallsBackAndLeavesNothing) {
  std::string bytes = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage that is no deflate";
  write("bad.gz", bytes);
  std::string tmp = tempDir();
  int before = leftovers(tmp);
  testing::internal::CaptureStderr();
  VekAutoUnzip u;
  KivString name = u.unzipIfRequired(path("bad.gz").c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(name.c_str(), path("bad.gz").c_str());
  EXPECT_TRUE(u.tmpFile.isEmpty());
  EXPECT_EQ(leftovers(tmp), before);
}

TEST_F(Zip, UnzipFileToFileMissingSource) {
  EXPECT_FALSE(unzipFileToFile(KivString(path("none.gz").c_str()), KivString(path("o").c_str())));
}

}  // namespace zwrap_test
