// Tests of the HTML entity conversion of UTF-16 units and of the entity list.
#include "base/values/kivhtml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

namespace kivhtml_test {

// Building the result from pointer and length keeps NUL bytes. The null check holds for empty
// input too: no units give an empty string, not a null one.
std::string html(std::vector<unsigned short> units, bool names) {
  KivString s = Utf16ToLatin1Html(static_cast<int>(units.size()), units.data(), names);
  EXPECT_FALSE(s.isNull());
  return std::string(s.data(), s.length());
}

// Units below 0x80 pass through unchanged, '<' and '&' included, so the result is not escaped
// markup. Higher units become a named entity if names are wanted and one exists, else "&#x" with
// four upper-case digits. Surrogates are converted singly, so one pair gives two references.
TEST(Utf16ToLatin1Html, Conversions) {
  struct Case {
    std::vector<unsigned short> units;
    bool names;
    const char* expected;
  } cases[] = {
      {{0x41, 0xE9, 0x20AC}, true, "A&eacute;&euro;"},
      {{0x41, 0xE9, 0x20AC}, false, "A&#x00E9;&#x20AC;"},
      {{0x2227}, true, "&and;"},
      {{0x22A6}, true, "&#x22A6;"},
      {{0xD83D, 0xDE00}, true, "&#xD83D;&#xDE00;"},
      {{'<', '&', '"', '\'', 0x7F}, true, "<&\"'\x7F"},
      {{0x80, 0xFFFF, 0xABCD}, true, "&#x0080;&#xFFFF;&#xABCD;"},
      {{0xA0, 0x3A9, 0x2665, 0x178, 0x2A0}, true, "&nbsp;&Omega;&hearts;&Yuml;&#x02A0;"},
      {{}, true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(html(c.units, c.names), c.expected);
}

TEST(Utf16ToLatin1Html, NulUnitIsCopiedAsAByte) {
  std::string s = html({'a', 0, 'b'}, false);
  // The length 3 is needed because the literal would otherwise end at its NUL.
  EXPECT_EQ(s, std::string("a\0b", 3));
}

TEST(HtmlEntityList, NamesAndCodesInTableOrder) {
  NumVector<unsigned short> codes;
  // Names and codes run in parallel, so one index serves both; a caller that wants only names
  // passes null.
  KivStringVector names = HtmlEntityList(&codes);
  ASSERT_EQ(names.size(), 258);
  ASSERT_EQ(codes.size(), 258);
  EXPECT_TRUE(names[0].equals("AElig"));
  EXPECT_EQ(codes[0], 198);
  EXPECT_TRUE(names[5].equals("AMP"));
  EXPECT_EQ(codes[5], 38);
  EXPECT_TRUE(names[257].equals("zwnj"));
  EXPECT_EQ(codes[257], 0x200C);
  EXPECT_EQ(HtmlEntityList(nullptr).size(), 258);
  struct Known { const char* name; unsigned short code; } known[] = {
      {"or", 0x2228}, {"perp", 0x22A5}, {"euro", 0x20AC}, {"apos", 39}, {"percnt", 37},
      {"QUOT", 34}, {"GT", 62}, {"LT", 60}, {"lang", 0x2329}, {"thetasym", 0x3D1}};
  for (const auto& k : known) {
    int at = -1;
    for (int i = 0; i < names.size(); ++i)
      if (names[i].equals(k.name)) at = i;
    // Stops the test before an index of -1 could reach codes.
    ASSERT_GE(at, 0) << k.name;
    EXPECT_EQ(codes[at], k.code) << k.name;
  }
}

// This also requires that no two names share a code above 127, since the conversion can return
// only one of them.
TEST(HtmlEntityList, EveryNamedUnitAboveAsciiConvertsToItsOwnName) {
  NumVector<unsigned short> codes;
  KivStringVector names = HtmlEntityList(&codes);
  int checked = 0;
  for (int i = 0; i < names.size(); ++i) {
    // Units below 128 are copied as plain bytes and never become names.
    if (codes[i] < 128) continue;
    EXPECT_EQ(html({codes[i]}, true), "&" + std::string(names[i].data()) + ";");
    ++checked;
  }
  EXPECT_EQ(checked, 248);  // all but the ten names below 128
}

}  // namespace kivhtml_test
