// Tests of KivZipFindex on stored ZIP archives built byte by byte in the
// test: member lists, comments, directory order, progress reports, and
// truncated or corrupt archives, which must fail cleanly or list nothing.
#include "base/io/kivzipfindex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace kivzipfindex_test {

// Appends v low byte first, as ZIP fields are stored: 0x0304 becomes 04 03. Bits above the
// sixteenth are dropped, so a length over 65535 would be written wrapped.
void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, unsigned v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

unsigned crcOf(const std::string& data) {
  return KivString(data.data(), static_cast<int>(data.size())).CRC32();
}

// One archive member. The comment is written to the directory entry alone; a local header has no
// field for it.
struct Member {
  std::string name;
  std::string data;
  std::string comment;
};

// A stored (uncompressed) archive. Local headers are written in the order
// given by localOrder (default: directory order); the directory lists the
// members in their given order.
struct ZipBuilder {
  std::vector<Member> members;
  std::string archiveComment;
  // Holds indices into members. When not empty it must name every member once: one left out would
  // get no local header and keep offset 0 in the directory.
  std::vector<int> localOrder;

  struct Layout {
    std::string bytes;
    std::vector<unsigned> offsets;  // local header offset per member
    unsigned dirOffset = 0;
    unsigned dirSize = 0;
    unsigned endOffset = 0;  // position of the end signature
  };

  // Writes local headers with data, then the directory, then the end record. The order matters
  // because directory entries quote the header offsets, and the end record quotes the directory's
  // offset and size.
  Layout build() const {
    Layout out;
    out.offsets.assign(members.size(), 0);
    std::vector<int> order = localOrder;
    if (order.empty())
      for (size_t i = 0; i < members.size(); ++i) order.push_back(static_cast<int>(i));
    for (int i : order) {
      const Member& m = members[i];
      out.offsets[i] = static_cast<unsigned>(out.bytes.size());
      // The fixed part of a local header is 30 bytes; with no extra field, the data starts at 30
      // plus the name length. Expected offsets in the tests rest on this.
      put32(out.bytes, 0x04034b50);
      put16(out.bytes, 20);  // version needed
      put16(out.bytes, 0);   // flags
      put16(out.bytes, 0);   // stored
      put16(out.bytes, 0);   // time
      put16(out.bytes, 0x21);  // date
      put32(out.bytes, crcOf(m.data));
      put32(out.bytes, static_cast<unsigned>(m.data.size()));
      put32(out.bytes, static_cast<unsigned>(m.data.size()));
      put16(out.bytes, static_cast<unsigned>(m.name.size()));
      put16(out.bytes, 0);
      out.bytes += m.name;
      out.bytes += m.data;
    }
    out.dirOffset = static_cast<unsigned>(out.bytes.size());
    for (size_t i = 0; i < members.size(); ++i) {
      const Member& m = members[i];
      // A directory entry has 46 fixed bytes, then name and comment. Tests patch fields by their
      // distance from its start: compressed size at 20, name length at 28, local header offset at
      // 42.
      put32(out.bytes, 0x02014b50);
      put16(out.bytes, 20);  // made by
      put16(out.bytes, 20);  // needed
      put16(out.bytes, 0);
      put16(out.bytes, 0);
      put16(out.bytes, 0);
      put16(out.bytes, 0x21);
      put32(out.bytes, crcOf(m.data));
      put32(out.bytes, static_cast<unsigned>(m.data.size()));
      put32(out.bytes, static_cast<unsigned>(m.data.size()));
      put16(out.bytes, static_cast<unsigned>(m.name.size()));
      put16(out.bytes, 0);
      put16(out.bytes, static_cast<unsigned>(m.comment.size()));
      put16(out.bytes, 0);  // disk start
      put16(out.bytes, 0);  // internal attributes
      put32(out.bytes, 0);  // external attributes
      put32(out.bytes, out.offsets[i]);
      out.bytes += m.name;
      out.bytes += m.comment;
    }
    out.dirSize = static_cast<unsigned>(out.bytes.size()) - out.dirOffset;
    out.endOffset = static_cast<unsigned>(out.bytes.size());
    // The end record has 22 fixed bytes: disk numbers at 4 and 6, entry counts at 8 and 10,
    // directory size at 12, its offset at 16, comment length at 20.
    put32(out.bytes, 0x06054b50);
    put16(out.bytes, 0);
    put16(out.bytes, 0);
    put16(out.bytes, static_cast<unsigned>(members.size()));
    put16(out.bytes, static_cast<unsigned>(members.size()));
    put32(out.bytes, out.dirSize);
    put32(out.bytes, out.dirOffset);
    put16(out.bytes, static_cast<unsigned>(archiveComment.size()));
    out.bytes += archiveComment;
    return out;
  }
};

// The usual sample. Its local headers lie at 0 and 43 (30 + 7 + 6), the directory at 117 (43 + 30
// + 15 + 29) and the end record at 231, for 253 bytes in all.
ZipBuilder twoMembers() {
  ZipBuilder z;
  z.members = {{"doc.kml", "<kml/>", ""}, {"files/model.dae", "<COLLADA>0123456789</COLLADA>", ""}};
  return z;
}

// Overwrites two bytes in place, so the length and thus the other positions in the Layout stay
// valid. Both at and at + 1 must lie inside s.
void set16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void set32(std::string& s, size_t at, unsigned v) {
  set16(s, at, v & 0xFFFF);
  set16(s, at + 2, v >> 16);
}

std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

class KivZipFindexTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivzipfindex_XXXXXX";
    // mkdtemp replaces the X characters in the string's own buffer, so dir_ holds the real name
    // afterwards. If it fails, the fatal assertion keeps the test body from running.
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
  }
  void TearDown() override {
    for (const std::string& p : paths_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }

  std::string makeFile(const std::string& content) {
    std::string path = dir_ + "/f" + std::to_string(paths_.size()) + ".zip";
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    paths_.push_back(path);
    return path;
  }

  // Indexes content into index; the result of makeIndex.
  bool indexBytes(const std::string& content, KivZipFindex& index,
                  int (*progress)(const char*, int) = nullptr) {
    std::string path = makeFile(content);
    FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = index.makeIndex(f, progress);
    std::fclose(f);
    return ok;
  }

  std::string dir_;
  std::vector<std::string> paths_;
};

TEST_F(KivZipFindexTest, ListsTwoMembersWithOffsetsSizesAndCrcs) {
  ZipBuilder z = twoMembers();
  ZipBuilder::Layout l = z.build();
  KivZipFindex index;
  ASSERT_TRUE(indexBytes(l.bytes, index));
  ASSERT_EQ(index.names.size(), 2);
  EXPECT_EQ(str(index.names[0]), "doc.kml");
  EXPECT_EQ(str(index.names[1]), "files/model.dae");
  ASSERT_EQ(index.offsets.size(), 2);
  EXPECT_EQ(index.offsets[0], 0);
  EXPECT_EQ(index.offsets[1], static_cast<long>(l.offsets[1]));
  EXPECT_EQ(index.uncompressedSizes[0], 6);
  EXPECT_EQ(index.uncompressedSizes[1], 29);
  EXPECT_EQ(index.compressedSizes[1], 29);
  EXPECT_EQ(index.crcs[0], crcOf("<kml/>"));
  EXPECT_EQ(index.crcs[1], crcOf(z.members[1].data));
  // The second member's data ends right where the directory starts.
  EXPECT_EQ(index.fileEnd, static_cast<long>(l.dirOffset));
}

TEST_F(KivZipFindexTest, NewIndexIsEmptyAndNull) {
  KivZipFindex index;
  EXPECT_TRUE(index.names.isNull());
  EXPECT_TRUE(index.offsets.isNull());
  EXPECT_TRUE(index.uncompressedSizes.isNull());
  EXPECT_EQ(index.fileEnd, 0);
  EXPECT_FALSE(index.makeIndex(nullptr, nullptr));
}

TEST_F(KivZipFindexTest, SingleMemberAtOffsetZeroSetsFileEnd) {
  ZipBuilder z;
  z.members = {{"a.txt", "hello", ""}};
  ZipBuilder::Layout l = z.build();
  KivZipFindex index;
  ASSERT_TRUE(indexBytes(l.bytes, index));
  // Header, name and data make 40 bytes. Offset 0 is a valid position and must not be taken for a
  // missing one.
  EXPECT_EQ(index.fileEnd, 30 + 5 + 5);
}

// The 31-byte archive comment moves the end signature from 22 to 53 bytes before the end of the
// file, so it has to be searched for. A member comment of 300 bytes needs both bytes of its length
// field to reach the next entry.
TEST_F(KivZipFindexTest, ArchiveCommentAndLongMemberComments) {
  ZipBuilder z = twoMembers();
  z.archiveComment = "an archive comment made by hand";
  z.members[0].comment = std::string(300, 'c');
  z.members[1].comment = "a comment much longer than the member's own name";
  KivZipFindex index;
  ASSERT_TRUE(indexBytes(z.build().bytes, index));
  ASSERT_EQ(index.names.size(), 2);
  EXPECT_EQ(str(index.names[1]), "files/model.dae");
}

// The second member is written first, so its header is at 0 and that of doc.kml at 74 (30 + 15 +
// 29). The lists still follow the directory.
TEST_F(KivZipFindexTest, KeepsDirectoryOrderWhenLocalHeadersDiffer) {
  ZipBuilder z = twoMembers();
  z.localOrder = {1, 0};
  ZipBuilder::Layout l = z.build();
  KivZipFindex index;
  ASSERT_TRUE(indexBytes(l.bytes, index));
  ASSERT_EQ(index.names.size(), 2);
  EXPECT_EQ(str(index.names[0]), "doc.kml");
  EXPECT_EQ(index.offsets[0], static_cast<long>(l.offsets[0]));
  EXPECT_GT(index.offsets[0], index.offsets[1]);
}

// A file without an end signature counts as an archive with no members, not as an error. This
// holds for files shorter than the signature too.
TEST_F(KivZipFindexTest, FilesWithoutEndRecordHaveNoMembers) {
  for (const std::string& content : {std::string(), std::string("PK"), std::string("PK\x03"),
                                     std::string("PK\x03\x04 just some bytes, no directory")}) {
    KivZipFindex index;
    EXPECT_TRUE(indexBytes(content, index)) << content.size();
    EXPECT_EQ(index.names.size(), 0);
  }
}

TEST_F(KivZipFindexTest, EmptyArchiveHasNoMembers) {
  ZipBuilder z;
  KivZipFindex index;
  EXPECT_TRUE(indexBytes(z.build().bytes, index));
  EXPECT_EQ(index.names.size(), 0);
}

TEST_F(KivZipFindexTest, EveryTruncationFailsOrListsNothing) {
  std::string full = twoMembers().build().bytes;
  for (size_t cut = 0; cut < full.size(); ++cut) {
    KivZipFindex index;
    bool ok = indexBytes(full.substr(0, cut), index);
    // Without the whole end record no member may be reported.
    EXPECT_EQ(index.names.size(), 0) << "cut " << cut;
    // The signature is whole from cut 235 on (253 - 22 + 4). Below that the file looks like one
    // without an end record, and the result is left open; from 235 to 252 the record is found but
    // incomplete and must fail.
    bool endSignatureKept = cut >= full.size() - 22 + 4;
    if (endSignatureKept) {
      EXPECT_FALSE(ok) << "cut " << cut;
    }
  }
}

// One corruption of the two-member archive per row, with the expected result.
struct Corruption {
  const char* what;
  void (*apply)(std::string& bytes, const ZipBuilder::Layout& l);
  bool ok;
  int members;
};

TEST_F(KivZipFindexTest, CorruptArchives) {
  // In the last row the first entry is passed over and the second still found, so indexing
  // succeeds with one member although the end record says two.
  const Corruption cases[] = {
      {"directory offset beyond the file",
       [](std::string& b, const ZipBuilder::Layout& l) { set32(b, l.endOffset + 16, 0x7FFFFFF0); },
       false, 0},
      {"directory size beyond the file",
       [](std::string& b, const ZipBuilder::Layout& l) { set32(b, l.endOffset + 12, 0xFFFFFFF0); },
       false, 0},
      {"several disks",
       [](std::string& b, const ZipBuilder::Layout& l) { set16(b, l.endOffset + 4, 1); }, false, 0},
      {"archive comment longer than the file",
       [](std::string& b, const ZipBuilder::Layout& l) { set16(b, l.endOffset + 20, 500); }, false,
       0},
      {"no entries in the end record",
       [](std::string& b, const ZipBuilder::Layout& l) {
         // Both counts are zero while the directory bytes are still there, and nothing is listed.
         set16(b, l.endOffset + 8, 0);
         set16(b, l.endOffset + 10, 0);
       },
       true, 0},
      {"second name length beyond the file",
       [](std::string& b, const ZipBuilder::Layout& l) {
         size_t second = l.dirOffset + 46 + 7;  // after the first entry and its name
         // The name would run past the end of the file. The first entry has been appended by then,
         // hence one member in a failed result.
         set16(b, second + 28, 0xFFFF);
       },
       false, 1},
      {"local header offset beyond the file",
       [](std::string& b, const ZipBuilder::Layout& l) { set32(b, l.dirOffset + 42, 0x40000000); },
       false, 0},
      {"compressed size beyond the file",
       [](std::string& b, const ZipBuilder::Layout& l) { set32(b, l.dirOffset + 20, 0xFFFFFFFF); },
       false, 0},
      {"first entry signature broken: skipped byte by byte",
       [](std::string& b, const ZipBuilder::Layout& l) { b[l.dirOffset] = 'X'; }, true, 1},
  };
  for (const Corruption& c : cases) {
    ZipBuilder::Layout l = twoMembers().build();
    std::string bytes = l.bytes;
    c.apply(bytes, l);
    KivZipFindex index;
    EXPECT_EQ(indexBytes(bytes, index), c.ok) << c.what;
    EXPECT_EQ(index.names.size(), c.members) << c.what;
  }
}

TEST_F(KivZipFindexTest, EndSignatureInTheLastBytesFails) {
  KivZipFindex index;
  // The signature is there but the 18 bytes that should follow are not, so this fails, unlike a
  // file with no signature at all.
  EXPECT_FALSE(indexBytes(std::string("some bytes PK\x05\x06", 15), index));
}

TEST_F(KivZipFindexTest, BytesBetweenEntriesAreSkipped) {
  ZipBuilder::Layout l = twoMembers().build();
  std::string b = l.bytes;
  size_t second = l.dirOffset + 46 + 7;
  b.insert(second, "JUNK");
  // The insertion moves the end record by 4, so its size field is now at endOffset + 4 + 12. The
  // size grows from 114 to 118; the directory's offset stays, because the junk lies behind its
  // start.
  set32(b, l.endOffset + 4 + 4 + 8, l.dirSize + 4);
  KivZipFindex index;
  ASSERT_TRUE(indexBytes(b, index));
  EXPECT_EQ(index.names.size(), 2);
}

// The progress callback is a bare function pointer without a context argument, so its record lives
// at namespace scope. A test must clear calls and set answer before it uses recordProgress.
std::vector<std::pair<std::string, int>> calls;
int answer = 0;

int recordProgress(const char* text, int value) {
  calls.emplace_back(text, value);
  // The answer applies to the dots alone; the title and the closing newline get 0. A nonzero
  // answer to a dot makes makeIndex stop.
  return std::string(text) == "." ? answer : 0;
}

TEST_F(KivZipFindexTest, SmallArchiveMakesNoProgressCalls) {
  calls.clear();
  answer = 0;
  KivZipFindex index;
  ASSERT_TRUE(indexBytes(twoMembers().build().bytes, index, recordProgress));
  // The sample's 253 bytes do not fill one unit of 65536, and then not even the title is reported.
  EXPECT_TRUE(calls.empty());
}

TEST_F(KivZipFindexTest, LargeArchiveReportsProgressAndCanBeStopped) {
  ZipBuilder z;
  z.members = {{"big.bin", std::string(70000, 'x'), ""}, {"small.txt", "s", ""}};
  std::string bytes = z.build().bytes;
  int units = static_cast<int>(bytes.size() / 65536);

  calls.clear();
  answer = 0;
  KivZipFindex index;
  ASSERT_TRUE(indexBytes(bytes, index, recordProgress));
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], std::make_pair(std::string("Indexing archive"), units));
  EXPECT_EQ(calls[1].first, ".");
  // The dot carries the end of the member's data in units: (0 + 30 + 7 + 70000) / 65536 = 1.
  EXPECT_EQ(calls[1].second, static_cast<int>(index.offsets[0] + 30 + 7 + 70000) / 65536);
  EXPECT_EQ(calls[3], std::make_pair(std::string("\n"), -1));

  calls.clear();
  answer = 1;
  KivZipFindex stopped;
  // The stop comes at the first dot, so the second member is not listed, yet the closing newline
  // is still sent.
  EXPECT_FALSE(indexBytes(bytes, stopped, recordProgress));
  EXPECT_EQ(stopped.names.size(), 1);  // appended before the stop
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.back(), std::make_pair(std::string("\n"), -1));
}

TEST_F(KivZipFindexTest, IndexAppendsAcrossCalls) {
  std::string path = makeFile(twoMembers().build().bytes);
  FILE* f = std::fopen(path.c_str(), "rb");
  KivZipFindex index;
  ASSERT_TRUE(index.makeIndex(f, nullptr));
  // The second call gets the stream wherever the first left it, so makeIndex must do its own
  // positioning. It adds to the lists instead of clearing them: 2 + 2 names.
  ASSERT_TRUE(index.makeIndex(f, nullptr));
  std::fclose(f);
  EXPECT_EQ(index.names.size(), 4);
}

TEST_F(KivZipFindexTest, FirstFileName) {
  EXPECT_EQ(str(KivZipFindex::getFirstFileName(KivString(makeFile(twoMembers().build().bytes).c_str()))),
            "doc.kml");
  EXPECT_TRUE(KivZipFindex::getFirstFileName(KivString((dir_ + "/missing.zip").c_str())).isNull());
  EXPECT_TRUE(KivZipFindex::getFirstFileName(KivString(makeFile("plain text").c_str())).isNull());
  EXPECT_TRUE(KivZipFindex::getFirstFileName(KivString(makeFile(ZipBuilder().build().bytes).c_str())).isNull());
  EXPECT_TRUE(KivZipFindex::getFirstFileName(KivString()).isNull());
}

// The member list of the info command, and the files that give none.
TEST_F(KivZipFindexTest, PKZipFileInfoListsMembersAndTotal) {
  ZipBuilder::Layout bad = twoMembers().build();
  // Offset 100000 is far past the 253 bytes, so the text is null; a file with no end record, in
  // contrast, counts as an archive of 0 files.
  set32(bad.bytes, bad.endOffset + 16, 100000);  // directory beyond the file
  struct Case {
    std::string path;
    const char* text;  // null: the null string
  } cases[] = {
      {makeFile(twoMembers().build().bytes),
       ".\ndoc.kml size: 6, compressed: 6.\nfiles/model.dae size: 29, compressed: 29.\n"
       "2 files, total uncompressed size: 35"},
      {makeFile(ZipBuilder().build().bytes), ".\n0 files, total uncompressed size: 0"},
      {makeFile("no end record"), ".\n0 files, total uncompressed size: 0"},
      {makeFile(bad.bytes), nullptr},
      {dir_ + "/missing.zip", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    KivString text = getPKZipFileInfo(KivString(c.path.c_str()));
    if (c.text) {
      EXPECT_EQ(str(text), c.text) << c.path;
    } else {
      EXPECT_TRUE(text.isNull()) << c.path;
    }
  }
}

}  // namespace kivzipfindex_test
