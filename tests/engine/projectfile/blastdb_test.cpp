// Protein database files of the shell's sequences: residue codes of both
// layouts, header texts and the offsets of both tables in the index file,
// the padded title of the second layout, the accessibility file kept in
// step with the sequence file, and the refusals.
#include "engine/projectfile/blastdb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "tests/engine/projectfile/seqfixture.h"

namespace blastdb_test {

class BlastDbTest : public seqfixture::SeqFileTest {
protected:
  int index(const std::string& words) {
    return call("write index sequence " + words, {cm_index, cm_sequence}, [] { return vkWrIndexBlast(); });
  }
};

uint32_t be32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0xffffffffu;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

std::vector<uint32_t> words(const std::string& b, size_t at, int n) {
  std::vector<uint32_t> w;
  for (int i = 0; i < n; i++) w.push_back(be32(b, at + 4 * static_cast<size_t>(i)));
  return w;
}

TEST_F(BlastDbTest, ResidueCodesOfBothLayouts) {
  sequence("a", "ACDx");
  ASSERT_EQ(mkdir((home + "/sub").c_str(), 0700), 0);
  struct {
    const char* words;
    const char* file;
    std::string codes;
  } cases[] = {
      {"\"db\"", "db.psq", std::string("\0\1\3\4\25\0", 6)},
      {"\"db\" bold", "db.bsq", std::string("\0\1\5\4\27\0", 6)},
      // The root's own extension is replaced; its directory stays.
      {"\"sub/dc.ext\"", "sub/dc.psq", std::string("\0\1\3\4\25\0", 6)},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(index(c.words), 1) << c.words << reported;
    EXPECT_EQ(file(c.file), c.codes) << c.words;
  }
  EXPECT_FALSE(exists("sub/dc.ext.psq"));
  // Lower-case letters get the other-byte code; '*' and Z their places.
  sequence("a", "u*Z*");
  ASSERT_EQ(index("\"st\""), 1);
  EXPECT_EQ(file("st.psq"), std::string("\0\25\31\27\31\0", 6));
  ASSERT_EQ(index("\"st\" bold"), 1);
  EXPECT_EQ(file("st.bsq"), std::string("\0\27\30\26\30\0", 6));
}

// Two sequences: header texts back to back, header offsets 0, 17, 34 and
// sequence offsets 1, 6, 9 in the index file, with the counts between.
TEST_F(BlastDbTest, HeadersAndIndexTablesOfBothLayouts) {
  sequence("a", "ACDx");
  sequence("b", "MK");
  ASSERT_EQ(index("\"db\""), 1) << reported;
  EXPECT_EQ(file("db.phr"), "gnl|BL_ORD_ID|0 agnl|BL_ORD_ID|1 b");
  EXPECT_EQ(printed,
            " Info> db : 2 sequences totalling 6 letters (max.len.=4)\n"
            " Info> 3 index files with root name  db and extensions .psq .phr .pin created (no accessibility data "
            "in sequences)\n");
  EXPECT_FALSE(exists("db.psa"));
  std::string pin = file("db.pin");
  EXPECT_EQ(words(pin, 0, 3), (std::vector<uint32_t>{3, 1, 3}));
  EXPECT_EQ(pin.substr(12, 3), std::string("db\0", 3));
  uint32_t dateLength = be32(pin, 15);
  std::string date = pin.substr(19, dateLength);
  ASSERT_EQ(date.size(), dateLength);
  EXPECT_EQ(date.back(), '\0');
  date.pop_back();
  EXPECT_TRUE(std::regex_match(date, std::regex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}")))
      << date;
  size_t at = 19 + dateLength;
  EXPECT_EQ(words(pin, at, 9), (std::vector<uint32_t>{2, 6, 4, 0, 17, 34, 1, 6, 9}));
  EXPECT_EQ(pin.size(), at + 36);

  ASSERT_EQ(index("\"db\" bold"), 1) << reported;
  EXPECT_EQ(file("db.ahd"), ">a>b");
  std::string atb = file("db.atb");
  // Magic, 3, the title "db" with its NUL and one byte of padding, counts,
  // then the sequence offsets before the header offsets.
  EXPECT_EQ(words(atb, 0, 3), (std::vector<uint32_t>{0x78857A4F, 3, 3}));
  EXPECT_EQ(atb.substr(12, 4), std::string("db\0\0", 4));
  EXPECT_EQ(words(atb, 16, 9), (std::vector<uint32_t>{2, 6, 4, 1, 6, 9, 0, 2, 4}));
  EXPECT_EQ(atb.size(), 52u);
  EXPECT_NE(printed.find("extensions .bsq .ahd .atb created"), std::string::npos) << printed;

  ASSERT_EQ(index("\"db\" new"), 1);
  EXPECT_EQ(file("db.phr"), "ab");
  EXPECT_EQ(words(file("db.pin"), file("db.pin").size() - 24, 3), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(BlastDbTest, DescriptionsAndOrigNames) {
  sequence("a", "MK", "first one");
  sequence("b", "MK", "kept Orig.name: orig1 more");
  setLogical("SEQUENCE.restoreOrigNames", 0);
  ASSERT_EQ(index("\"db\" new"), 1);
  EXPECT_EQ(file("db.phr"), "a first oneb kept Orig.name: orig1 more");
  setLogical("SEQUENCE.restoreOrigNames", 1);
  ASSERT_EQ(index("\"db\" new"), 1);
  EXPECT_EQ(file("db.phr"), "a first oneorig1 kept");
  int type = 0;
  const S_VASE* b = static_cast<const S_VASE*>(fnimnaValue("b", &type));
  ASSERT_EQ(type, WD_SEQUENCE);
  EXPECT_STREQ(b->de, "kept Orig.name: orig1 more");
}

// The bold title field fills a multiple of four bytes: three characters
// and the NUL need no padding, four characters need three zero bytes.
TEST_F(BlastDbTest, BoldTitlePadding) {
  sequence("a", "M");
  struct {
    const char* title;
    uint32_t length;
    std::string field;
  } cases[] = {
      {"abc", 4, std::string("abc\0", 4)},
      {"abcd", 5, std::string("abcd\0\0\0\0", 8)},
      {"abcdefg", 8, std::string("abcdefg\0", 8)},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(index(std::string("\"t\" bold comment=\"") + c.title + "\""), 1) << reported;
    std::string atb = file("t.atb");
    EXPECT_EQ(be32(atb, 8), c.length) << c.title;
    EXPECT_EQ(atb.substr(12, c.field.size()), c.field) << c.title;
    EXPECT_EQ(words(atb, 12 + c.field.size(), 3), (std::vector<uint32_t>{1, 1, 1})) << c.title;
  }
  // Without the option the title is the root's base name.
  ASSERT_EQ(index("\"sub.d/t\""), 0);
  ASSERT_EQ(index("\"t.x\""), 1);
  EXPECT_EQ(file("t.pin").substr(8, 6), std::string("\0\0\0\2t\0", 6));
}

// A sequence without accessibility data gets length + 1 zero bytes, so
// both files keep the same offsets.
TEST_F(BlastDbTest, AccessibilityFileStaysInStep) {
  sequence("a", "ACD", nullptr, "!5~");
  sequence("b", "MKVLA");
  ASSERT_EQ(index("\"db\""), 1) << reported;
  EXPECT_EQ(file("db.psa"), std::string("\0!5~\0", 5) + std::string(6, '\0'));
  EXPECT_EQ(file("db.psa").size(), file("db.psq").size());
  EXPECT_NE(printed.find(" Info> 4 index files with root name  db and extensions .psq .phr .pin .psa created\n"),
            std::string::npos)
      << printed;
  ASSERT_EQ(index("\"db\" bold"), 1);
  EXPECT_EQ(file("db.bsa"), file("db.psa"));
}

TEST_F(BlastDbTest, Refusals) {
  EXPECT_EQ(index("\"db\""), 0);
  EXPECT_NE(reported.find("[2870] no sequences to write"), std::string::npos) << reported;
  EXPECT_FALSE(exists("db.phr"));
  sequence("a", "M");
  EXPECT_EQ(index("\"missing/db\""), 0);
  EXPECT_NE(reported.find("[2871] couldn't open file \"missing/db.phr\" for mode \"wb\""), std::string::npos)
      << reported;
  // An unnamed slot is skipped.
  sequence("b", "MK");
  int type = 0;
  S_VASE* a = static_cast<S_VASE*>(fnimnaValue("a", &type));
  a->name[0] = 0;
  int r = index("\"db\" new");
  a->name[0] = 'a';  // the store's count expects the name back
  ASSERT_EQ(r, 1);
  EXPECT_EQ(file("db.phr"), "b");
}

// The chains of a real entry: the sequence file decoded through the
// alphabet gives back every sequence read, in store order.
TEST_F(BlastDbTest, ChainsOfARealEntry) {
  const char* entry = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";
  ASSERT_EQ(access(entry, R_OK), 0) << entry << " is missing: scripts/setup installs it with emboss-test";
  run(("read pdb sequence \"" + std::string(entry) + "\"\n").c_str());
  std::vector<std::string> read;
  int total = 0;
  for (int i = 0; i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) read.push_back(std::string(sh->vase[i].se, static_cast<size_t>(sh->vase[i].length))),
        total += sh->vase[i].length;
  ASSERT_EQ(read.size(), 4u);
  ASSERT_EQ(index("\"db\""), 1) << reported;
  EXPECT_EQ(printed, " Info> db : 4 sequences totalling " + std::to_string(total) +
                         " letters (max.len.=146)\n"
                         " Info> 3 index files with root name  db and extensions .psq .phr .pin created (no "
                         "accessibility data in sequences)\n");
  const std::string alphabet = "ABCDEFGHIKLMNPQRSTVWXYZU*";
  std::string psq = file("db.psq");
  std::vector<std::string> decoded(1);
  for (size_t i = 1; i < psq.size(); i++) {
    unsigned char c = static_cast<unsigned char>(psq[i]);
    if (c == 0) decoded.push_back("");
    else decoded.back() += c <= alphabet.size() ? alphabet[c - 1] : '?';
  }
  decoded.pop_back();
  EXPECT_EQ(decoded, read);
  std::string pin = file("db.pin");
  std::vector<uint32_t> seqOffsets = words(pin, pin.size() - 20, 5);
  EXPECT_EQ(seqOffsets.front(), 1u);
  EXPECT_EQ(seqOffsets.back(), psq.size());
  EXPECT_EQ(words(pin, pin.size() - 40, 5).back(), file("db.phr").size());
  EXPECT_EQ(file("db.phr").rfind("gnl|BL_ORD_ID|3 ", std::string::npos) != std::string::npos, true);
}

}  // namespace blastdb_test
