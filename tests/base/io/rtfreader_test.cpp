// Tests of the RTF reader: result codes, text and hex characters, skipped
// destinations, the font table, pictures, and input bounded by its length.
#include "base/io/rtfreader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivstring.h"

namespace rtfreader_test {

// Records what the hooks receive.
class Recorder : public Rtf::RtfReader {
public:
  // Adds one byte to text and one mark to bold per call, so equal indexes describe the same
  // character. Returning false asks the reader to stop, which happens once stopAfter characters
  // are stored; at -1 it never refuses.
  bool insertChar(int ch, Rtf::CharProperty const& chp) override {
    text += static_cast<char>(ch);
    bold += chp.bold ? 'B' : '.';
    return stopAfter < 0 || static_cast<int>(text.size()) < stopAfter;
  }
  bool handleDocumentProperties(Rtf::DocumentProperty const& dop) override {
    ++docCalls;
    paperWidth = dop.paperWidth;
    return true;
  }
  // Joins all pictures into one string, each as its hex digits, a slash, the type number and a
  // semicolon, so that one comparison checks content, type and order.
  bool insertPicture(KivString const& hex, Rtf::PictureProperty const& pic) override {
    pictures += std::string(hex.c_str(), hex.length()) + "/" + std::to_string(pic.pictureType) + ";";
    return true;
  }
  void finished() override { ++finishedCalls; }
  using Rtf::RtfReader::fontTable;
  using Rtf::RtfReader::tabStops;

  std::string text, bold, pictures;
  int docCalls = 0, finishedCalls = 0, paperWidth = -1, stopAfter = -1;
};

// Passes the length explicitly, so NUL bytes inside the text reach the reader.
int parseText(Recorder& r, const std::string& s) { return r.parse(KivString(s.data(), static_cast<int>(s.size()))); }

TEST(RtfReader, PlainGroupDeliversCharactersOnce) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{\\rtf1 ab}"), 0);
  EXPECT_EQ(r.text, "ab");
  EXPECT_EQ(r.docCalls, 1);
  EXPECT_EQ(r.finishedCalls, 1);
}

// The codes tell the failures apart: 1 a closing brace too many, 3 a group left open, 4 a bad hex
// digit, 7 input ending inside a keyword, 8 a keyword of thirty letters, 9 a parameter of twenty
// digits.
TEST(RtfReader, ResultCodes) {
  struct Case { const char* input; int code; } cases[] = {
      {"{\\b x}}", 1},  {"{x", 3},          {"\\'4g", 4},     {"{\\bin3 abc}", 5},
      {"{ab\\", 7},     {"{\\b", 7},        {"{\\b-", 7},
      {"{\\abcdefghijklmnopqrstuvwxyzabcd x}", 8},
      {"{\\b12345678901234567890 x}", 9},   {"}", 1},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(parseText(r, c.input), c.code) << c.input;
    // The finished hook runs only after success, so a failed parse must leave the count at 0.
    EXPECT_EQ(r.finishedCalls, c.code == 0 ? 1 : 0) << c.input;
  }
}

// One letter fewer than the keyword answered with code 8 above, which puts the limit between 29
// and 30.
TEST(RtfReader, KeywordOfTwentyNineLettersIsAccepted) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{\\abcdefghijklmnopqrstuvwxyzabc x}"), 0);
  EXPECT_EQ(r.text, "x");
}

TEST(RtfReader, PropertiesFollowGroups) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{a{\\b b\\b0 c\\b d}e}"), 0);
  EXPECT_EQ(r.text, "abcde");
  // Bold is on for b, switched off by \b0 for c, and on again for d. The closing brace restores
  // the outer state, so e is plain. The space after a keyword ends it and is not text.
  EXPECT_EQ(r.bold, ".B.B.");
}

TEST(RtfReader, ControlSymbolsHexAndLineBreaks) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{x\\{\\}\\\\\\'41\\'e9\r\n\\par\\tab\\ldblquote}"), 0);
  // Raw line breaks in the input vanish; only \par produces a newline. Hex escapes and \ldblquote
  // arrive as single bytes: 41 is A, and the quote is 93.
  EXPECT_EQ(r.text, std::string("x{}\\A\xe9\n\t\x93"));
}

TEST(RtfReader, UnknownKeywordIgnoredUnlessStarred) {
  Recorder skipped;
  // The star makes the reader drop the whole group with its text; reading resumes at b after the
  // closing brace.
  EXPECT_EQ(parseText(skipped, "{a{\\*\\unknownword text}b}"), 0);
  EXPECT_EQ(skipped.text, "ab");
  Recorder kept;
  EXPECT_EQ(parseText(kept, "{\\unknownword text}"), 0);
  EXPECT_EQ(kept.text, "text");
}

TEST(RtfReader, SkippedDestinationsDropText) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{{\\info{\\title T}{\\author A}}{\\colortbl;\\red0;}x}"), 0);
  EXPECT_EQ(r.text, "x");
}

TEST(RtfReader, FontTableEntries) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset2\\fprq1 Times;}}"), 0);
  EXPECT_EQ(r.text, "");
  // The entry must exist before the results of find are dereferenced below. The family is stored
  // as its keyword without the backslash, and the semicolon ends the name without becoming part of
  // it.
  ASSERT_TRUE(r.fontTable().contains(0));
  const Rtf::FontTableEntry& f0 = *r.fontTable().find(0);
  EXPECT_STREQ(f0.family.c_str(), "fswiss");
  EXPECT_STREQ(f0.name.c_str(), "Arial");
  const Rtf::FontTableEntry& f1 = *r.fontTable().find(1);
  EXPECT_STREQ(f1.family.c_str(), "froman");
  EXPECT_STREQ(f1.name.c_str(), "Times");
  EXPECT_EQ(f1.charset, 2);
  EXPECT_EQ(f1.pitch, 1);
}

TEST(RtfReader, PictureHandedOutAtGroupEnd) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{\\paperw100{\\pict\\pngblip\\picw2 89504e\r\n47}z}"), 0);
  // The line break between the hex digits is dropped, and the digits do not leak into the text.
  EXPECT_EQ(r.pictures, "89504e47/1;");
  EXPECT_EQ(r.text, "z");
  // The document hook runs once, although both a picture and a character follow the paper width.
  EXPECT_EQ(r.docCalls, 1);
  EXPECT_EQ(r.paperWidth, 100);
}

TEST(RtfReader, TabStopsCollected) {
  Recorder r;
  EXPECT_EQ(parseText(r, "{\\tx720\\tx1440 a}"), 0);
  ASSERT_EQ(r.tabStops().size(), 2);
  EXPECT_EQ(r.tabStops()[1], 1440);
}

TEST(RtfReader, HookRefusalStopsWithNine) {
  Recorder r;
  r.stopAfter = 2;
  // The second character is stored before the hook refuses, so text holds ab and c is never
  // delivered.
  EXPECT_EQ(parseText(r, "{abcd}"), 9);
  EXPECT_EQ(r.text, "ab");
}

// The reader stops at the string's length: neither a NUL inside the text
// nor the bytes after its end are taken for its end.
TEST(RtfReader, ReadsExactlyTheTextBytes) {
  const char buffer[] = "{ab}xyz";
  Recorder cut;
  // The string covers only the bytes {ab. The closing brace sits right behind them in the buffer,
  // so a reader running past the length would return 0 instead of 3.
  EXPECT_EQ(cut.parse(KivString(buffer, 3)), 3);
  EXPECT_EQ(cut.text, "ab");
  Recorder keyword;
  // Four bytes end in the middle of the keyword, hence 7.
  EXPECT_EQ(keyword.parse(KivString("{\\bold}", 4)), 7);
  Recorder nul;
  // The length 5 is needed because a std::string built from the literal alone would stop at the
  // NUL.
  EXPECT_EQ(parseText(nul, std::string("{a\0b}", 5)), 0);
  EXPECT_EQ(nul.text, std::string("a\0b", 3));
}

TEST(RtfReader, NullTextSucceedsEmpty) {
  Recorder r;
  // Null text counts as success: the finished hook runs, but the document hook does not.
  EXPECT_EQ(r.parse(KivString()), 0);
  EXPECT_EQ(r.docCalls, 0);
  EXPECT_EQ(r.finishedCalls, 1);
}

}  // namespace rtfreader_test
