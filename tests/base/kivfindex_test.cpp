// Tests of the record index over delimited text: line starts, quoted line
// ends, the file's end, line limits, progress and reading by number; and
// over the start-marker sequence kinds: entry starts, separators across
// block borders, limits, progress and the kinds refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/kivfindex.h"
#include "tests/base/testvalues.h"

namespace kivfindex_test {

FILE* fileWith(const std::string& text) {
  FILE* f = std::tmpfile();
  if (f && !text.empty()) std::fwrite(text.data(), 1, text.size(), f);
  return f;
}

std::vector<long> offsetsOf(const KivFindex& x) {
  return std::vector<long>(x.offsets.begin(), x.offsets.end());
}

TEST(KivFindexCsv, LineStarts) {
  struct Case {
    std::string text;
    int maxLines;
    std::vector<long> offsets;
    long end;
  } cases[] = {
      {"a,b\n1,2\n", -1, {0, 4}, 8},
      {"a,b\n1,2", -1, {0, 4}, 7},
      {"", -1, {}, 0},
      {"\n\n", -1, {0, 1}, 2},
      // Quoted line ends stay inside their record, first field or not.
      {"\"x\ny\",1\n2\n", -1, {0, 8}, 10},
      {"1,\"x\ny\"\n2\n", -1, {0, 8}, 10},
      {"1,\"a\"\"\nb\"\n2\n", -1, {0, 10}, 12},
      // A quote inside a field is text; carriage returns are bytes.
      {"ab\"c\nd\r\ne\n", -1, {0, 5, 8}, 10},
      // An unclosed quote runs the record to the end of the file.
      {"1\n\"open\n2\n3\n", -1, {0, 2}, 12},
      {"a\nb\nc\n", 0, {}, 0},
      {"a\nb\nc\n", 2, {0, 2}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FILE* f = fileWith(c.text);
    ASSERT_NE(f, nullptr);
    KivFindex x;
    ASSERT_TRUE(x.buildCsvIndex(f, ',', nullptr, c.maxLines));
    EXPECT_EQ(offsetsOf(x), c.offsets);
    EXPECT_EQ(x.fileEnd, c.end);
    std::fclose(f);
  }
}

// A block border between the quote and the line end changes nothing.
TEST(KivFindexCsv, QuotesAcrossBlocks) {
  std::string text(KivFindex::kBlockSize - 2, 'x');
  text += "\n\"a\nb\"\nlast\n";
  FILE* f = fileWith(text);
  KivFindex x;
  ASSERT_TRUE(x.buildCsvIndex(f, ',', nullptr, -1));
  long start = KivFindex::kBlockSize - 1;
  EXPECT_EQ(offsetsOf(x), (std::vector<long>{0, start, start + 6}));
  ASSERT_TRUE(x.begin(1));
  ASSERT_TRUE(x.readRecord());
  EXPECT_EQ(testvalues::str(x.record), "\"a\nb\"\n");
  ASSERT_TRUE(x.readRecord());
  EXPECT_EQ(testvalues::str(x.record), "last\n");
  EXPECT_EQ(x.current, -1);
  EXPECT_FALSE(x.readRecord());
  EXPECT_FALSE(x.begin(3));
  EXPECT_EQ(x.current, -1);
  EXPECT_FALSE(x.begin(-1));
  std::fclose(f);
}

namespace {
std::vector<std::string> calls;
int answer = 0;
int progress(const char* text, int value) {
  calls.push_back(std::string(text) + ":" + std::to_string(value));
  return text[0] == '.' ? answer : 0;
}
}  // namespace

TEST(KivFindexCsv, ProgressAndAbort) {
  std::string text(3 * KivFindex::kBlockSize / 2, 'y');
  FILE* f = fileWith(text);
  KivFindex x;
  calls.clear();
  answer = 0;
  ASSERT_TRUE(x.buildCsvIndex(f, ',', progress, -1));
  EXPECT_EQ(calls, (std::vector<std::string>{"Indexing delimited text file:1", ".:1", ".:1", "\n:-1"}));
  // A stop keeps the old offsets.
  answer = 1;
  EXPECT_FALSE(x.buildCsvIndex(f, ',', progress, -1));
  EXPECT_EQ(offsetsOf(x), (std::vector<long>{0}));
  EXPECT_FALSE(x.buildCsvIndex(nullptr, ',', nullptr, -1));
  std::fclose(f);
}

TEST(KivFindexMarker, EntryStarts) {
  struct Case {
    KivFileFormat format;
    std::string text;
    int maxEntries;
    std::vector<long> offsets;
    long end;
  } cases[] = {
      {FileFormatSwissProt, "ID   A\nxx\n//\nID   B\n//\n", -1, {0, 13}, 23},
      // Text before the first marker line is skipped; a marker inside a
      // line, or one blank short, starts nothing.
      {FileFormatSwissProt, "junk\nxID   A\nID  B\nID   C\n", -1, {19}, 26},
      {FileFormatGenBank, "LOCUS X\n//\nLOCUSY\nLOCUS Z", -1, {0, 18}, 25},
      {FileFormatFasta, ">a\nAC\n>b\nGG", -1, {0, 6}, 11},
      {FileFormatFasta, ">a\r\n>b\r\n", -1, {0, 4}, 8},
      {FileFormatFasta, "\n\n>a\n", -1, {2}, 5},
      {FileFormatFasta, "no entry\n", -1, {}, 9},
      {FileFormatFasta, "", -1, {}, 0},
      // A limit ends the index at the first entry beyond it.
      {FileFormatFasta, ">a\n>b\n>c\n", 1, {0}, 3},
      {FileFormatFasta, ">a\n>b\n>c\n", 0, {}, 0},
      {FileFormatFasta, ">a\n>b\n>c\n", 3, {0, 3, 6}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FILE* f = fileWith(c.text);
    ASSERT_NE(f, nullptr);
    KivFindex x;
    ASSERT_TRUE(x.buildIndex(c.format, f, nullptr, c.maxEntries));
    EXPECT_EQ(offsetsOf(x), c.offsets);
    EXPECT_EQ(x.fileEnd, c.end);
    EXPECT_EQ(x.current, -1);
    std::fclose(f);
  }
}

// Wherever a block border cuts the line end and marker, the entry is
// found once, at its place, and reads back whole.
TEST(KivFindexMarker, SeparatorAcrossBlocks) {
  const std::string marker = "LOCUS ";
  for (int shift = -8; shift <= 2; ++shift) {
    SCOPED_TRACE(shift);
    // The line end sits at file position kBlockSize - 1 + shift.
    std::string text = marker + std::string(KivFindex::kBlockSize - 1 - marker.size() + shift, 'x');
    text += "\n" + marker + "B\n";
    FILE* f = fileWith(text);
    KivFindex x;
    ASSERT_TRUE(x.buildIndex(FileFormatGenBank, f, nullptr, -1));
    long second = KivFindex::kBlockSize + shift;
    EXPECT_EQ(offsetsOf(x), (std::vector<long>{0, second}));
    EXPECT_EQ(x.fileEnd, static_cast<long>(text.size()));
    ASSERT_TRUE(x.begin(1));
    ASSERT_TRUE(x.readRecord());
    EXPECT_EQ(testvalues::str(x.record), marker + "B\n");
    std::fclose(f);
  }
}

TEST(KivFindexMarker, ProgressAbortAndRefusals) {
  std::string text = ">a\n" + std::string(2 * KivFindex::kBlockSize, 'y') + "\n>b\n";
  FILE* f = fileWith(text);
  KivFindex x;
  calls.clear();
  answer = 0;
  ASSERT_TRUE(x.buildIndex(FileFormatFasta, f, progress, -1));
  EXPECT_EQ(calls, (std::vector<std::string>{"Creating file index:2", ".:2", ".:2", "\n:-1"}));
  EXPECT_EQ(offsetsOf(x), (std::vector<long>{0, static_cast<long>(text.size()) - 3}));
  // A stop keeps the old index, ending with the closing call.
  calls.clear();
  answer = 1;
  KivFindex y;
  ASSERT_TRUE(y.buildIndex(FileFormatFasta, fileWith(">z\n"), nullptr, -1));
  std::fclose(y.file);
  EXPECT_FALSE(y.buildIndex(FileFormatFasta, f, progress, -1));
  EXPECT_EQ(calls, (std::vector<std::string>{"Creating file index:2", ".:2", "\n:-1"}));
  EXPECT_EQ(offsetsOf(y), (std::vector<long>{0}));
  EXPECT_EQ(y.fileEnd, 3);
  // Other kinds and a null file fail at once and leave the index alone.
  for (KivFileFormat k : {FileFormatSdf, FileFormatSmiles, FileFormatMmcif, FileFormatCsv,
                          FileFormatCsvHeader, FileFormatUnknown}) {
    EXPECT_FALSE(x.buildIndex(k, f, nullptr, -1)) << k;
  }
  EXPECT_FALSE(x.buildIndex(FileFormatFasta, nullptr, nullptr, -1));
  EXPECT_EQ(x.count(), 2);
  EXPECT_EQ(x.file, f);
  std::fclose(f);
}

}  // namespace kivfindex_test
