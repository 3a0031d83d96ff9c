// Tests of the fold segment bank reader: where the secondary-structure
// string starts (column 57, else 48 after the first blank), residues from
// lengths or written with insertion codes, negative header flags, extra
// data, names and descriptions cut to their slots, and the bank after
// failures of either pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/read/rdsegment.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/io/read/rdtextfixture.h"

namespace rdsegment_test {

using rdtextfixture::ReaderTest;

// A bank line: name and description padded so that column 56 is blank and
// the string starts at column 57.
std::string line57(const std::string& head, const std::string& rest) {
  std::string s = head;
  if (s.size() < 56) s.resize(56, ' ');
  return s + rest + "\n";
}

// The records of the bank as "kind residue[ins] length flag x,y,z".
std::vector<std::string> records() {
  std::vector<std::string> v;
  if (!sh->veba) return v;
  for (int i = 0; i < sh->veba->records; i++) {
    const S_VE& r = sh->veba->ve[i];
    char b[128];
    std::string ins(r.ins ? 1 : 0, r.ins);
    std::snprintf(b, sizeof b, "%c %d%s %d %d %g,%g,%g", r.code ? r.code : '0', static_cast<int>(r.number), ins.c_str(), r.length,
                  r.step, r.p[0], r.p[1], r.p[2]);
    v.push_back(b);
  }
  return v;
}

int bankCount() { return sh->veba ? sh->veba->count : 0; }

const char kVectors[] = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18";

TEST_F(ReaderTest, SegmentRecords) {
  struct {
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      // Lengths only: each element ends its length after the one before.
      {line57("1abc.a protein", std::string("EEHH_ 1 10 5 4 6 7 3 0 1 2 3 4 5") + kVectors),
       {"_ 9 7 0 1,2,3", "E 14 5 1 4,5,6", "E 18 4 2 7,8,9", "H 24 6 3 10,11,12", "H 31 7 4 13,14,15",
        "_ 34 3 5 16,17,18", "0 0 0 0 0,0,0"}},
      // Residues written, insertion codes glued to them and to the start.
      {line57("1abc.a protein", std::string("EH 0 10A 5 14 4 18B 7 8 9") + " 1 2 3 4 5 6 7 8 9"),
       {"_ 9A 4 7 1,2,3", "E 14 5 8 4,5,6", "H 18B 4 9 7,8,9", "0 0 0 0 0,0,0"}},
      // A negative header flag: every flag 1, no element flags read.
      {line57("x", "H_ 1 1 2 3 -4 1 2 3 4 5 6 7 8 9"),
       {"_ 0 4 1 1,2,3", "H 2 2 1 4,5,6", "_ 5 3 1 7,8,9", "0 0 0 0 0,0,0"}},
      // Without a blank column 56 the string starts 48 after the first
      // blank, behind a non-blank character.
      {"p " + std::string(47, 'd') + "E 1 1 2 0 0 1 2 3 4 5 6\n", {"_ 0 3 0 1,2,3", "E 2 2 0 4,5,6", "0 0 0 0 0,0,0"}},
  };
  for (const auto& c : cases) {
    readFile("segment", "b.seg", c.text);
    EXPECT_EQ(records(), c.records) << c.text << reported;
    EXPECT_EQ(reported, " Info> 1 segment representation read from b.seg\n") << c.text;
  }
}

TEST_F(ReaderTest, SegmentNamesCountAndExtraData) {
  std::string longName(120, 'n');
  std::string text = line57("first chain one  ", "E 1 1 2 0 0 1 2 3 4 5 6") +
                     line57("second", "H 1 5 3 0 0 1 2 3 4 5 6 tail words") +
                     "third " + std::string(47, 'y') + "_ 1 1 1 0 0 0 0 0 0 0 0\n";
  readFile("segment", "three.seg", text);
  EXPECT_EQ(reported,
            " Warning> [287] extra data in line 2: tail words\n"
            " Info> 3 segment representations read from three.seg\n");
  ASSERT_EQ(bankCount(), 3);
  EXPECT_STREQ(sh->veba->mlna[0], "first");
  EXPECT_STREQ(sh->veba->nalr[0], "chain one");
  EXPECT_STREQ(sh->veba->mlna[1], "second");
  EXPECT_STREQ(sh->veba->nalr[1], "");
  // The third line's string starts 48 after its blank: its description is
  // the 47 characters before, which fill the slot.
  EXPECT_EQ(std::string(sh->veba->nalr[2]), std::string(47, 'y'));
  EXPECT_EQ(sh->veba->records, 9);
  EXPECT_EQ(sh->veba->ve[3].code, '_');
  EXPECT_EQ(sh->veba->ve[4].code, 'H');
  EXPECT_EQ(sh->veba->ve[4].number, 7);

  // Names are cut to 95 characters, descriptions to 47.
  std::string wide = longName + " " + std::string(47, 'w') + "E 1 1 2 0 0 1 2 3 4 5 6\n" +
                     line57("a " + std::string(53, 'v'), "H 1 1 2 0 0 1 2 3 4 5 6");
  readFile("segment", "wide.seg", wide);
  ASSERT_EQ(bankCount(), 2) << reported;
  EXPECT_EQ(std::string(sh->veba->mlna[0]), std::string(95, 'n'));
  EXPECT_EQ(std::string(sh->veba->nalr[1]), std::string(47, 'v'));
}

TEST_F(ReaderTest, SegmentFailures) {
  const std::string good = line57("good", "E 1 1 2 0 0 1 2 3 4 5 6");
  struct {
    std::string text;
    const char* reported;
    int countAfter;  // the bank's count afterwards (1: the earlier bank)
  } cases[] = {
      {good + line57("bad", "XEH 1 1 1 1 1 0 0 1 2 3 4 5 6"),
       " Error> [3620] while reading line 2 from file  b.seg\n", 1},
      // The string must be followed by a blank.
      {good + line57("bad", "EEH"), " Error> [3620] while reading line 2 from file  b.seg\n", 1},
      // A line without a blank, and one too short for either rule.
      {"nameonly\n", " Error> [3620] while reading line 1 from file  b.seg\n", 1},
      {"a b\n", " Error> [3620] while reading line 1 from file  b.seg\n", 1},
      // 48 after the blank behind a blank.
      {"p " + std::string(46, 'd') + " E 1 1 2 0 0 1 2 3 4 5 6\n",
       " Error> [3620] while reading line 1 from file  b.seg\n", 1},
      // A number missing in the second pass empties the bank.
      {good + line57("short", "EH 1 1 2 3 0 0 0 1 2 3"), " Error> [3620] while reading line 2 from file  b.seg\n",
       0},
      {line57("word", "E 1 x 2 0 0 1 2 3 4 5 6"), " Error> [3620] while reading line 1 from file  b.seg\n", 0},
      // A length beyond 16 bits is no number of the bank.
      {line57("wide", "E 1 1 70000 0 0 1 2 3 4 5 6"), " Error> [3620] while reading line 1 from file  b.seg\n",
       0},
      // Residue numbers of five digits: from the first residue, written
      // with an element, or reached by the lengths.
      {line57("far", "E 1 10001 2 0 0 1 2 3 4 5 6"), " Error> [3620] while reading line 1 from file  b.seg\n", 0},
      {line57("far", "E 0 10 5 10000 0 0 0 1 2 3 4 5 6"), " Error> [3620] while reading line 1 from file  b.seg\n",
       0},
      {line57("far", "E 1 9990 20 0 0 1 2 3 4 5 6"), " Error> [3620] while reading line 1 from file  b.seg\n", 0},
      {line57("near", "E 1 9990 9 0 0 1 2 3 4 5 6"), " Info> 1 segment representation read from b.seg\n", 1},
  };
  for (const auto& c : cases) {
    readFile("segment", "b.seg", good);
    ASSERT_EQ(bankCount(), 1) << reported;
    readFile("segment", "b.seg", c.text);
    EXPECT_EQ(reported, c.reported) << c.text;
    EXPECT_EQ(bankCount(), c.countAfter) << c.text;
    if (c.countAfter == 0) {
      EXPECT_TRUE(records().empty()) << c.text;
    }
  }
}

}  // namespace rdsegment_test
