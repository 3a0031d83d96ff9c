// Tests of the entry index: the line index of delimited text (quoted line
// ends, the file's end, line limits, progress); the pattern index of every
// kind (start and end markers, SD terminator lines with their gaps, limits,
// incomplete last entries, separators and gaps across block borders,
// aborts, refused markers); reading entries by number, with and without
// loaded lengths; and the counts of real files.
#include <gtest/gtest.h>

#include <unistd.h>  // for access

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kivfindex.h"
#include "tests/base/values/testvalues.h"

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
  // A stop keeps the old index, ending with the closing call, for the
  // start- and the end-marker kinds alike.
  for (KivFileFormat k : {FileFormatFasta, FileFormatSdf, FileFormatSmiles}) {
    SCOPED_TRACE(k);
    calls.clear();
    answer = 1;
    KivFindex y;
    FILE* small = fileWith(">z\n");
    ASSERT_TRUE(y.buildIndex(FileFormatFasta, small, nullptr, -1));
    std::fclose(small);
    EXPECT_FALSE(y.buildIndex(k, f, progress, -1));
    EXPECT_EQ(calls, (std::vector<std::string>{"Creating file index:2", ".:2", "\n:-1"}));
    EXPECT_EQ(offsetsOf(y), (std::vector<long>{0}));
    EXPECT_EQ(y.fileEnd, 3);
    EXPECT_EQ(y.file, f);
    EXPECT_EQ(y.current, -1);
  }
  answer = 0;
  // Other kinds and a null file fail at once and leave the index alone.
  for (KivFileFormat k : {FileFormatUnknown, static_cast<KivFileFormat>(41), FileFormatCount}) {
    EXPECT_FALSE(x.buildIndex(k, f, nullptr, -1)) << k;
  }
  EXPECT_FALSE(x.buildIndex(FileFormatSdf, nullptr, nullptr, -1));
  EXPECT_EQ(x.count(), 2);
  EXPECT_EQ(x.file, f);
  std::fclose(f);
}

namespace {
std::vector<std::string> messages;
int collect(const char* text) {
  messages.push_back(text);
  return 0;
}
}  // namespace

// Every kind of the table through buildIndex: offsets, end, the warning of
// an incomplete last entry, and entries that read back.
TEST(KivFindexKinds, EntryStartsAndEnds) {
  struct Case {
    KivFileFormat format;
    std::string text;
    int maxEntries;
    std::vector<long> offsets;
    long end;
    std::string message;  // the warning, empty for none
  } cases[] = {
      {FileFormatSdf, "A\n$$$$\nB\n$$$$\n", -1, {0, 7}, 14, ""},
      // The last terminator without a line end still closes its entry.
      {FileFormatSdf, "A\n$$$$\nB\n$$$$", -1, {0, 7}, 13, ""},
      // Blanks, tabs and carriage returns behind "$$$$" belong to the line.
      {FileFormatSdf, "A\r\n$$$$ \t\r\nB\r\n$$$$\r\n", -1, {0, 11}, 20, ""},
      {FileFormatSdf, "A\n$$$$\njunk\n", -1, {0}, 7,
       "ignoring incomplete last entry number 2 at position 7"},
      {FileFormatSdf, "no terminator\n", -1, {}, 0,
       "ignoring incomplete last entry number 1 at position 0"},
      {FileFormatSdf, "", -1, {}, 0, ""},
      {FileFormatSdf, "$$$$\n", -1, {0}, 5, ""},
      // A limit ends the index where the next entry starts, gap included.
      {FileFormatSdf, "A\n$$$$\nB\n$$$$\nC\n$$$$\n", 2, {0, 7}, 14, ""},
      {FileFormatSdf, "A\r\n$$$$\r\nB\r\n$$$$\r\n", 1, {0}, 9, ""},
      {FileFormatSdf, "A\n$$$$\nB\n$$$$\n", 0, {}, 0, ""},
      {FileFormatSdf, "A\n$$$$\nB\n$$$$\n", 2, {0, 7}, 14, ""},
      {FileFormatSmiles, "C\nCC\nCCC\n", -1, {0, 2, 5}, 9, ""},
      {FileFormatSmiles, "C\nCC", -1, {0}, 2,
       "ignoring incomplete last entry number 2 at position 2"},
      {FileFormatSmiles, "\n\n", -1, {0, 1}, 2, ""},
      {FileFormatSmiles, "C\nCC\nCCC\n", 1, {0}, 2, ""},
      {FileFormatMmcif, "data_a\n_x 1\ndata_b\n", -1, {0, 12}, 19, ""},
      {FileFormatMmcif, "#c\ndata_a\n_x\n", -1, {3}, 13, ""},
      // Comment lines before the first entry are skipped.
      {FileFormatFasta, ";c\n;d\n>a\nAC\n", -1, {6}, 12, ""},
      {FileFormatSwissProt, "ID   A\n//\n", -1, {0}, 10, ""},
      {FileFormatCsv, "h\na\nb\nc\n", 2, {0, 2}, 4, ""},
      // The header line is not counted against the limit.
      {FileFormatCsvHeader, "h\na\nb\nc\n", 2, {0, 2, 4}, 6, ""},
      {FileFormatCsvHeader, "h\na\nb\nc\n", -1, {0, 2, 4, 6}, 8, ""},
      {FileFormatCsvHeader, "h\na\nb\nc\n", 0, {0}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " kind " + std::to_string(c.format));
    FILE* f = fileWith(c.text);
    ASSERT_NE(f, nullptr);
    KivFindex x;
    x.messageCallback = collect;
    messages.clear();
    ASSERT_TRUE(x.buildIndex(c.format, f, nullptr, c.maxEntries));
    EXPECT_EQ(offsetsOf(x), c.offsets);
    EXPECT_EQ(x.fileEnd, c.end);
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.message});
    EXPECT_TRUE(x.lengths.isNull());
    // The entries read back are the file's bytes between the offsets.
    std::string joined;
    if (x.begin(0))
      while (x.current >= 0 && x.readRecord()) joined += testvalues::str(x.record);
    long from = c.offsets.empty() ? 0 : c.offsets[0];
    EXPECT_EQ(joined, c.text.substr(from, c.end - from));
    std::fclose(f);
  }
}

// Caller-given markers: start-marker mode, end-marker mode with a begin
// marker (entries start behind the separator), and the refusals.
TEST(KivFindexPattern, CallerMarkers) {
  struct Case {
    std::string text, begin, end, extra;
    bool afterEnd;
    int maxEntries;
    bool ok;
    std::vector<long> offsets;
    long stop;  // the end position; -7: left alone
    std::string message;
  } cases[] = {
      {"aXbX", "X", "", "", false, -1, true, {1, 3}, 4, ""},
      {"XaXb", "X", "", "", false, 1, true, {0}, 2, ""},
      // A tail in start-marker mode: offsets are where the begin marker
      // starts.
      {"X1\nX2", "X", "\n", "/ab", false, -1, true, {3}, 5, ""},
      {"B1EB2E", "B", "E", "", true, -1, true, {1, 4}, 6, ""},
      {"B1EB2", "B", "E", "", true, -1, true, {1}, 4,
       "ignoring incomplete last entry number 2 at position 4"},
      // A gap pattern, then a tail of several bytes.
      {"a;;\t--b;;--c;;", "", ";;", "\\t*/--", true, -1, true, {0, 6, 11}, 14, ""},
      // The dot of a gap matches line ends too.
      {"x;\ny;\nz", "", ";", "./", true, -1, true, {1, 3}, 6,
       "ignoring incomplete last entry number 3 at position 6"},
      // Separators found again inside a gap start no further entries.
      {"a   b", "", " ", "[ ]*/", true, -1, true, {0}, 4,
       "ignoring incomplete last entry number 2 at position 4"},
      // A gap that eats the tail's first byte leaves the first entry at 0.
      {" -a; -b", "", ";", "[ ]*/ -", true, -1, true, {0}, 5,
       "ignoring incomplete last entry number 2 at position 5"},
      // Both markers empty: refused, not looped over.
      {"abc", "", "", "", false, -1, false, {}, -7, ""},
      {"abc", "", "", "", true, -1, false, {}, -7, ""},
      {"abc", std::string(32767, 'b'), "", "", false, -1, true, {}, 3, ""},
      {"abc", std::string(32767, 'b'), "\n", "", false, -1, false, {}, -7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " begin " + c.begin.substr(0, 8) + " end " + c.end);
    FILE* f = fileWith(c.text);
    ASSERT_NE(f, nullptr);
    NumVector<long> offsets(0);
    offsets.append(-3);
    long end = -7;
    messages.clear();
    bool ok = KivFindex::makeFilePatternIndex(
        f, KivString(c.begin.data(), static_cast<int>(c.begin.size())), KivString(c.end.c_str()),
        &offsets, &end, nullptr, collect, c.maxEntries, KivString(c.extra.c_str()), c.afterEnd);
    EXPECT_EQ(ok, c.ok);
    std::vector<long> got(offsets.begin(), offsets.end());
    EXPECT_EQ(got, c.ok ? c.offsets : std::vector<long>{-3});
    EXPECT_EQ(end, c.stop);
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{c.message});
    std::fclose(f);
  }
  // No end pointer, no file: refused.
  FILE* f = fileWith("XaXb");
  EXPECT_FALSE(KivFindex::makeFilePatternIndex(f, KivString("X"), KivString(""), nullptr, nullptr,
                                               nullptr, nullptr, -1, KivString(""), false));
  long end = 0;
  EXPECT_FALSE(KivFindex::makeFilePatternIndex(nullptr, KivString("X"), KivString(""), nullptr,
                                               &end, nullptr, nullptr, -1, KivString(""), false));
  // The member form: start-marker mode into the index's own vectors.
  KivFindex x;
  ASSERT_TRUE(x.makePatternIndex(f, KivString("X"), KivString(""), nullptr, -1, KivString("")));
  EXPECT_EQ(offsetsOf(x), (std::vector<long>{0, 2}));
  EXPECT_EQ(x.fileEnd, 4);
  EXPECT_EQ(x.file, f);
  EXPECT_FALSE(x.makePatternIndex(f, KivString(""), KivString(""), nullptr, -1, KivString("")));
  EXPECT_EQ(offsetsOf(x), (std::vector<long>{0, 2}));
  std::fclose(f);
}

TEST(KivFindexPattern, MatcherFields) {
  BufferedRegexMatcher m(KivString("B"), KivString("\n$$$$"), KivString("[ \\t]*/\\r\\n"), 4);
  EXPECT_EQ(testvalues::str(m.separator), "\n$$$$B");
  EXPECT_EQ(testvalues::str(m.tail), "\r\n");
  EXPECT_EQ(testvalues::str(m.prefix), "\n$$$$\r\n");
  EXPECT_EQ(testvalues::str(m.gapPattern.pattern()), "^[ \\t]*");
  EXPECT_EQ(m.gapPattern.options(), 2u);
  EXPECT_EQ(m.maxCount, 4);
  EXPECT_FALSE(m.limitReached);
  EXPECT_FALSE(m.heldBack);
  EXPECT_EQ(m.positions.size(), 0);
  BufferedRegexMatcher plain(KivString(">"), KivString("\n"), KivString(""), -1);
  EXPECT_TRUE(plain.tail.isNull());
  EXPECT_EQ(testvalues::str(plain.prefix), "\n");
}

// Wherever a block border cuts an SD terminator line ("$$$$", its blanks,
// its carriage return, its line end), the entry boundary is found once and
// at its place.
TEST(KivFindexKinds, SdTerminatorAcrossBlocks) {
  const std::string terminator = "\n$$$$ \t\r\n";
  for (int shift = 0; shift <= 12; ++shift) {
    SCOPED_TRACE(shift);
    // The terminator starts shift bytes before the first block's end.
    std::string text = std::string(KivFindex::kBlockSize - shift, 'A') + terminator + "B\n$$$$\n";
    FILE* f = fileWith(text);
    KivFindex x;
    ASSERT_TRUE(x.buildIndex(FileFormatSdf, f, nullptr, -1));
    long second = KivFindex::kBlockSize - shift + static_cast<long>(terminator.size());
    EXPECT_EQ(offsetsOf(x), (std::vector<long>{0, second}));
    EXPECT_EQ(x.fileEnd, static_cast<long>(text.size()));
    ASSERT_TRUE(x.begin(1));
    ASSERT_TRUE(x.readRecord());
    EXPECT_EQ(testvalues::str(x.record), "B\n$$$$\n");
    // Cut off behind the gap: the boundary is the file's end.
    std::string cut = text.substr(0, second - 1);
    FILE* g = fileWith(cut);
    KivFindex y;
    ASSERT_TRUE(y.buildIndex(FileFormatSdf, g, nullptr, -1));
    EXPECT_EQ(offsetsOf(y), (std::vector<long>{0}));
    EXPECT_EQ(y.fileEnd, second - 1);
    std::fclose(g);
    std::fclose(f);
  }
}

// A tail of several bytes cut by a block border completes in the next
// block; one that breaks off there starts nothing inside it.
TEST(KivFindexPattern, TailAcrossBlocks) {
  for (int shift = 0; shift <= 4; ++shift) {
    for (bool whole : {true, false}) {
      SCOPED_TRACE(std::to_string(shift) + (whole ? " whole" : " broken"));
      std::string text = std::string(KivFindex::kBlockSize - shift - 1, 'a') + ";" +
                         (whole ? "=-=" : "=-x") + "b;=-=";
      FILE* f = fileWith(text);
      NumVector<long> offsets;
      long end = 0;
      ASSERT_TRUE(KivFindex::makeFilePatternIndex(f, KivString(""), KivString(";"), &offsets, &end,
                                                  nullptr, nullptr, -1, KivString("/=-="), true));
      // V begins with ";=-=", so the first separator stands before byte 0.
      long second = KivFindex::kBlockSize - shift + (whole ? 3 : 0);
      EXPECT_EQ(std::vector<long>(offsets.begin(), offsets.end()), (std::vector<long>{0, second}));
      EXPECT_EQ(end, static_cast<long>(text.size()));
      std::fclose(f);
    }
  }
}

// The entry is read into the record's buffer: a copy the caller kept of
// the entry before still holds that entry, and the record holds exactly
// each entry, longer or shorter than the one before.
TEST(KivFindexRead, KeptRecordsSurviveTheNextRead) {
  FILE* f = fileWith("a\nlonger line\nb\n");
  KivFindex x;
  ASSERT_TRUE(x.buildCsvIndex(f, ',', nullptr, -1));
  ASSERT_TRUE(x.begin(0));
  ASSERT_TRUE(x.readRecord());
  KivString first = x.record;
  ASSERT_TRUE(x.readRecord());
  EXPECT_EQ(testvalues::str(first), "a\n");
  EXPECT_EQ(testvalues::str(x.record), "longer line\n");
  ASSERT_TRUE(x.readRecord());
  EXPECT_EQ(testvalues::str(x.record), "b\n");
  EXPECT_EQ(std::strlen(x.record.c_str()), 2u);
  std::fclose(f);
}

TEST(KivFindexRead, LengthsLimitsAndBounds) {
  FILE* f = fileWith("AAAA....BBBB");
  KivFindex x;
  x.file = f;
  x.offsets = NumVector<long>(0);
  x.offsets.append(0);
  x.offsets.append(8);
  x.fileEnd = 12;
  struct Case {
    std::vector<long> lengths;  // empty: no lengths
    std::vector<std::string> records;
  } cases[] = {
      {{}, {"AAAA....", "BBBB"}},
      // Shorter entries than the distance: the reader seeks to the next one.
      {{4, 4}, {"AAAA", "BBBB"}},
      {{2, 3}, {"AA", "BBB"}},
      {{8, 4}, {"AAAA....", "BBBB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records[0]);
    x.lengths = NumVector<long>();
    for (long l : c.lengths) x.lengths.append(l);
    ASSERT_TRUE(x.begin(0));
    std::vector<std::string> got;
    while (x.current >= 0 && x.readRecord()) got.push_back(testvalues::str(x.record));
    EXPECT_EQ(got, c.records);
    EXPECT_EQ(x.current, -1);
  }
  // An entry of 2147483647 bytes or more is refused before any read.
  for (long l : {static_cast<long>(INT_MAX), static_cast<long>(INT_MAX) + 5, -1L}) {
    SCOPED_TRACE(l);
    x.lengths = NumVector<long>();
    x.lengths.append(l);
    x.lengths.append(4);
    ASSERT_TRUE(x.begin(0));
    EXPECT_FALSE(x.readRecord());
  }
  // Fewer lengths than offsets: the entry without one is refused.
  x.lengths = NumVector<long>(0);
  ASSERT_TRUE(x.begin(1));
  EXPECT_FALSE(x.readRecord());
  x.lengths = NumVector<long>();
  x.fileEnd = static_cast<long>(INT_MAX) + 8;
  ASSERT_TRUE(x.begin(1));
  EXPECT_FALSE(x.readRecord());
  // Beyond the last entry, or before the first: no current entry.
  for (int i : {2, 100, -1}) {
    EXPECT_FALSE(x.begin(i)) << i;
    EXPECT_EQ(x.current, -1);
    EXPECT_FALSE(x.readRecord());
  }
  std::fclose(f);
}

// Entries beyond 2 GiB (a sparse file) are indexed and read at 64-bit
// offsets.
TEST(KivFindexRead, BeyondTwoGigabytes) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const long far = 2L * 1024 * 1024 * 1024 + 4096;
  std::fputs(">a\n", f);
  ASSERT_EQ(std::fseek(f, far, SEEK_SET), 0);
  std::fputs("\n>b\nGG\n", f);
  std::fflush(f);
  KivFindex x;
  ASSERT_TRUE(x.buildIndex(FileFormatFasta, f, nullptr, -1));
  EXPECT_EQ(offsetsOf(x), (std::vector<long>{0, far + 1}));
  EXPECT_EQ(x.fileEnd, far + 7);
  ASSERT_TRUE(x.begin(1));
  ASSERT_TRUE(x.readRecord());
  EXPECT_EQ(testvalues::str(x.record), ">b\nGG\n");
  // The first entry spans 2 GiB: too long to read.
  ASSERT_TRUE(x.begin(0));
  EXPECT_FALSE(x.readRecord());
  std::fclose(f);
}

// Real files: the number of entries, the first offset, and entries that
// start with their kind's marker and join up to the indexed range.
TEST(KivFindexRealFiles, Counts) {
  struct Case {
    const char* path;
    const char* package;
    KivFileFormat format;
    int count;
    long first;
    const char* head;  // what every entry starts with; null for any
  } cases[] = {
      {"/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf", "rdkit-data", FileFormatSdf, 163, 0,
       nullptr},
      {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data", FileFormatSdf, 47,
       0, nullptr},
      {"/usr/share/RDKit/Data/NCI/first_5K.smi", "rdkit-data", FileFormatSmiles, 4999, 0,
       nullptr},
      {"/usr/share/EMBOSS/test/swiss/seq.dat", "emboss-test", FileFormatSwissProt, 100, 0,
       "ID   "},
      {"/usr/share/doc/hmmer/examples/tutorial/globins45.fa", "hmmer-examples", FileFormatFasta,
       45, 0, ">"},
      {"/usr/share/doc/hmmer/examples/easel/formats/genbank", "hmmer-examples",
       FileFormatGenBank, 2, 247, "LOCUS "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(access(c.path, R_OK), 0) << c.path << " is missing: install " << c.package;
    FILE* f = std::fopen(c.path, "rb");
    ASSERT_NE(f, nullptr);
    KivFindex x;
    x.messageCallback = collect;
    messages.clear();
    ASSERT_TRUE(x.buildIndex(c.format, f, nullptr, -1));
    EXPECT_EQ(x.count(), c.count);
    EXPECT_EQ(x.offsets[0], c.first);
    EXPECT_TRUE(messages.empty());
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(x.fileEnd, std::ftell(f));
    long total = 0;
    ASSERT_TRUE(x.begin(0));
    for (int i = 0; i < c.count; ++i) {
      ASSERT_TRUE(x.readRecord()) << i;
      std::string r = testvalues::str(x.record);
      if (c.head) {
        EXPECT_EQ(r.compare(0, std::strlen(c.head), c.head), 0) << i;
      } else if (c.format == FileFormatSdf) {
        EXPECT_NE(r.find("\n$$$$"), std::string::npos) << i;
      }
      total += static_cast<long>(r.size());
    }
    EXPECT_EQ(total, x.fileEnd - c.first);
    // With a limit the end is the next entry's start.
    KivFindex y;
    ASSERT_TRUE(y.buildIndex(c.format, f, nullptr, c.count - 1));
    EXPECT_EQ(y.count(), c.count - 1);
    EXPECT_EQ(y.fileEnd, x.offsets[c.count - 1]);
    std::fclose(f);
  }
}

}  // namespace kivfindex_test
