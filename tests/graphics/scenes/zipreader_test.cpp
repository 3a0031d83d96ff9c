// ZipReader over archives written by python3's zipfile: exact names, empty
// members, numbers outside the index, a plain file, stored and deflated
// members, checksum and size failures, and the bounded member extraction.
#include "graphics/scenes/zipreader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/io/kivzipfindex.h"
#include "tests/graphics/scenes/scenefixture.h"

namespace zipreader_test {

using scenefixture::Member;

class ZipReaderTest : public scenefixture::SceneTest {};

using scenefixture::str;

TEST_F(ZipReaderTest, MembersByExactName) {
  const std::string text(3000, 'q');
  const std::string path = zip("a.zip", {{"Doc.kml", "upper"},
                                         {"doc.kml", "lower"},
                                         {"empty.txt", ""},
                                         {"models/s.dae", text},
                                         {"models/d.dae", text, true},
                                         {"doc.kml", "second of the name"}});
  ZipReader z;
  ASSERT_TRUE(z.open(KivString(path.c_str())));
  EXPECT_EQ(str(z.archivePath()), path);
  EXPECT_EQ(z.listFileNames().size(), 6);
  struct Case {
    const char* name;
    bool found;
    std::string content;
  } cases[] = {
      {"Doc.kml", true, "upper"},
      {"doc.kml", true, "lower"},  // the first of two members of one name
      {"DOC.KML", false, ""},
      {"empty.txt", true, ""},
      {"models/s.dae", true, text},
      {"models/d.dae", true, text},  // deflated reads as stored
      {"s.dae", false, ""},          // no directory is stripped
      {"/models/s.dae", false, ""},
      {"models\\s.dae", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(z.containsFile(KivString(c.name)), c.found) << c.name;
    KivString content("unchanged");
    EXPECT_EQ(z.readFileContent(KivString(c.name), content), c.found) << c.name;
    EXPECT_EQ(str(content), c.found ? c.content : "unchanged") << c.name;
    if (c.found) {
      EXPECT_FALSE(content.isNull()) << c.name;
    }
  }
}

TEST_F(ZipReaderTest, NumbersOutsideTheIndexAndPlainFiles) {
  const std::string path = zip("b.zip", {{"one", "1"}});
  ZipReader z(KivString(path.c_str()));
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GT(fd, 0);
  for (int member : {-1, 1, 1000}) EXPECT_TRUE(z.readFileFromZip(fd, member, KivString("b.zip")).isNull()) << member;
  EXPECT_EQ(str(z.readFileFromZip(fd, 0, KivString("b.zip"))), "1");
  close(fd);
  EXPECT_EQ(reported, "");
  // A plain text file is an archive without members; a missing file is none.
  ZipReader plain;
  EXPECT_TRUE(plain.open(KivString(put("plain.txt", "not an archive at all\n").c_str())));
  EXPECT_FALSE(plain.containsFile(KivString("doc.kml")));
  KivString content;
  EXPECT_FALSE(plain.readFileContent(KivString("doc.kml"), content));
  ZipReader missing;
  EXPECT_FALSE(missing.open(KivString((home + "/none.zip").c_str())));
  EXPECT_TRUE(missing.archivePath().isNull());
  // A second open forgets the first archive's members.
  EXPECT_TRUE(z.open(KivString((home + "/plain.txt").c_str())));
  EXPECT_FALSE(z.containsFile(KivString("one")));
}

// A stored member whose bytes were changed after the archive was written:
// the inflater's checksum message names the archive and the content is
// null.
TEST_F(ZipReaderTest, ChecksumFailureNullsTheContent) {
  const std::string path = zip("c.zip", {{"m.txt", "abcdefgh"}});
  std::string bytes = testshell::readFile(path);
  const size_t at = bytes.find("abcdefgh");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  testshell::writeFile(path, bytes);
  ZipReader z(KivString(path.c_str()));
  KivString content("unchanged");
  run("l_info = yes\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(z.readFileContent(KivString("m.txt"), content));
  const std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_TRUE(content.isNull());
  EXPECT_NE(said.find(path), std::string::npos) << said;
}

// Members whose bytes disagree with the declared size or checksum, and
// declared sizes beyond maxFileSizeMb, give the null string.
TEST_F(ZipReaderTest, ExtractionIsBoundedByTheDirectory) {
  const std::string text(5000, 'a');
  const std::string path = zip("z.zip", {{"s.txt", text}, {"d.txt", text, true}});
  KivZipFindex index;
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(index.makeIndex(f, nullptr));
  std::fclose(f);
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GT(fd, 0);
  for (int entry : {0, 1}) EXPECT_EQ(str(readFileFromZip(fd, index, entry, "z.zip")), text) << entry;
  for (int entry : {0, 1}) {
    const long declared = index.uncompressedSizes[entry];
    for (long size : {declared - 1, declared + 1, 4000000000L}) {
      index.uncompressedSizes.r(entry) = size;
      EXPECT_TRUE(readFileFromZip(fd, index, entry, "z.zip").isNull()) << entry << " " << size;
    }
    index.uncompressedSizes.r(entry) = declared;
    index.crcs.r(entry) ^= 1;
    EXPECT_TRUE(readFileFromZip(fd, index, entry, "z.zip").isNull()) << entry;
    index.crcs.r(entry) ^= 1;
  }
  close(fd);
}

}  // namespace zipreader_test
