// Tests of the KivString codecs: CRC-32 and MD5 check values, base64, base32
// and hex both ways, URL escaping, C and SQL literals with their readers, CSV
// cells and records, HTML, TeX and Morse. Malformed input is also decoded
// from exact-size views (no terminator) so that reads past the end show.
#include "base/values/kivstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/gvector.h"

namespace kivstring_codec_test {

// Copies by length, so embedded NULs take part in comparisons. Null and empty strings both come
// out as "", which is why tests that care about the difference check isNull() as well.
std::string bytes(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

// Turns raw bytes into lower-case hex so that unprintable results can be compared and read in
// failure output. Byte 0xE9 gives digits[14] and digits[9], "e9".
std::string hexOf(const KivString& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < s.length(); ++i) {
    // Where char is signed, 0xE9 would be negative and the shift below would index before the
    // start of digits.
    unsigned char c = static_cast<unsigned char>(s[i]);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A view on a heap block of exactly the text's size: no terminator follows,
// so AddressSanitizer reports any read past the end.
class ExactView {
public:
  // Empty text still asks for one byte, since malloc(0) may return null. The mode flags decide how
  // the string treats the block, which stays the property of this object.
  ExactView(const std::string& text, unsigned char mode)
      : block_(static_cast<char*>(std::malloc(text.size() ? text.size() : 1))) {
    std::memcpy(block_, text.data(), text.size());
    int n = static_cast<int>(text.size());
    // The length comes from n alone; nothing in the block marks its end. The header is handed to
    // view_, and this class itself frees only block_.
    view_ = KivString(new StrData{block_, 0, n, n, 0, mode});
  }
  // The order matters: view_ lets go of the block before it is freed, otherwise its own destructor
  // would run with a pointer to released memory. Strings copied from str() have to be gone by then
  // too.
  ~ExactView() {
    view_.nullify();
    std::free(block_);
  }
  // A copy would hold the same block_ and free it a second time.
  ExactView(const ExactView&) = delete;
  ExactView& operator=(const ExactView&) = delete;
  KivString& str() { return view_; }

private:
  char* block_;
  KivString view_;
};

constexpr unsigned char kReadOnlyView = StrData::BufferBorrowed | StrData::BufferReadOnly;
// decodeURL changes its string in place, so its test takes this mode; the functions that only read
// their input are given the read-only one.
constexpr unsigned char kWritableView = StrData::BufferBorrowed;

// Flattens parsed fields for comparison with a literal list. A null field and an empty one look
// the same here.
std::vector<std::string> fields(const GVector<KivString>& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(bytes(v[i]));
  return out;
}

// ---- Digests -------------------------------------------------------------

TEST(KivStringCrc32, PublishedCheckValues) {
  // The text is a std::string so that the last case can hold four NUL bytes. Their CRC is not 0
  // because CRC-32 starts from all one bits; with a zero start, leading NULs would go unnoticed.
  struct Case {
    std::string text;
    unsigned int crc;
  } cases[] = {
      {"", 0u},
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(4, '\0'), 0x2144DF1Cu},
  };
  for (const Case& c : cases) EXPECT_EQ(ks(c.text).CRC32(), c.crc) << c.text;
  EXPECT_EQ(KivString().CRC32(), 0u);
}

TEST(KivStringMd5, Rfc1321TestSuite) {
  // MD5 pads with one byte 0x80 and an 8-byte length. 55 bytes + 1 + 8 fill a 64-byte block
  // exactly, while from 56 on the length moves to a second block. At 64 the data fills the first
  // block and the second is padding only.
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Padding boundaries: the length field fits, just fits, or needs a block.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
  };
  for (const Case& c : cases) {
    KivString d = ks(c.text).MD5();
    // The digest is 16 raw bytes, not 32 hex digits, so it may contain NULs and is compared
    // through hexOf.
    EXPECT_EQ(d.length(), 16);
    EXPECT_EQ(hexOf(d), c.digest) << c.text.size() << " bytes";
  }
  EXPECT_EQ(hexOf(KivString().MD5()), "d41d8cd98f00b204e9800998ecf8427e");
}

// ---- Base64 ---------------------------------------------------------------

TEST(KivStringBase64, EncodesAndDecodesBothWays) {
  // The last case reaches the final two digits: 00 FF FE splits into the 6-bit values 0, 15, 63
  // and 62, which read "AP/+".
  struct Case {
    std::string raw;
    const char* text;
  } cases[] = {
      {"", ""},           {"a", "YQ=="},     {"ab", "YWI="},
      {"abc", "YWJj"},    {"abcd", "YWJjZA=="}, {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const Case& c : cases) {
    // A null alphabet selects the standard digits, and INT_MAX as line length keeps line breaks
    // out of the text.
    KivString enc = ks(c.raw).toBase64(nullptr, INT_MAX);
    EXPECT_EQ(bytes(enc), c.text);
    KivString dec;
    Base64ToStr(enc, dec, nullptr);
    // dec starts out null, so for the empty text this shows that decoding still stores an empty,
    // non-null string.
    EXPECT_FALSE(dec.isNull());
    EXPECT_EQ(bytes(dec), c.raw) << c.text;
  }
}

TEST(KivStringBase64, OwnAlphabetChangesTheLastTwoDigits) {
  const char* urlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // FB FF splits into 62, 63 and 60. The first two are the digits in which the alphabets differ;
  // 60 is '8' in both.
  KivString raw("\xfb\xff");
  EXPECT_EQ(bytes(raw.toBase64(nullptr, INT_MAX)), "+/8=");
  EXPECT_EQ(bytes(raw.toBase64(urlSafe, INT_MAX)), "-_8=");
  KivString back;
  Base64ToStr(KivString("-_8="), back, urlSafe);
  EXPECT_EQ(bytes(back), "\xfb\xff");
  // The standard digits are not those of the other alphabet: they read as 0.
  Base64ToStr(KivString("+/8="), back, urlSafe);
  // With '+' and '/' read as 0 and '8' as 60, the bits are 000000 000000 1111, that is 00 0F.
  // Foreign characters do not make the decoder fail.
  EXPECT_EQ(hexOf(back), "000f");
}

TEST(KivStringBase64, LineBreaksAndCount) {
  std::string raw;
  for (int i = 0; i < 58; ++i) raw += static_cast<char>(i);
  KivString out;
  // 57 bytes fill one 76-character line exactly.
  EXPECT_EQ(ConvertToBase64(raw.data(), 57, out, nullptr, 76), 76);
  EXPECT_EQ(bytes(out),
            "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n");
  // One byte more adds a group of 4 characters, 80 in all, and the single break makes 82 bytes.
  // The short last line ends without a break. The last byte is 57, bits 001110 01, giving 'O', 'Q'
  // and two "=".
  EXPECT_EQ(ConvertToBase64(raw.data(), 58, out, nullptr, 76), 80);
  EXPECT_EQ(out.length(), 82);
  EXPECT_EQ(bytes(out).substr(76), "\r\nOQ==");
  KivString back;
  Base64ToStr(out, back, nullptr);
  EXPECT_EQ(bytes(back), raw);
  // Zero bytes must also clear the output, which still holds the previous result.
  EXPECT_EQ(ConvertToBase64(raw.data(), 0, out, nullptr, 76), 0);
  EXPECT_FALSE(out.isNull());
  EXPECT_TRUE(out.isEmpty());
}

TEST(KivStringBase64, DecodesOddAndMalformedInput) {
  // In "Y Q=" the values are 24, 0 and 16, so the bits 011000 000000 0100 give 60 04. In
  // "YQ==YQ==" the padding completes one group, and decoding goes on with the next because that
  // one starts with a digit.
  struct Case {
    std::string text;
    std::string raw;
  } cases[] = {
      {"YWI", "ab"},           // no trailing "="
      {"YW\nI=", "ab"},        // a line break inside a group
      {"YWJj\r\nZA==\r\n", "abcd"},
      {"YQ", "a"},
      {"YQ=", "a"},
      {"Y", ""},               // a lone character holds no whole byte
      {"YWJjY", "abc"},
      {"YWJjY\r\n", "abc"},    // ... also before trailing line breaks
      {"=", ""},
      {"\r\n", ""},
      {"YQ==YQ==", "aa"},      // only a "=" in first place stops
      {"Y Q=", std::string("\x60\x04", 2)},  // a blank decodes as 0
  };
  for (const Case& c : cases) {
    // The old content makes a decoder that returns early without setting its output visible, for
    // example on "=".
    KivString out("stale");
    Base64ToStr(ks(c.text), out, nullptr);
    EXPECT_EQ(hexOf(out), hexOf(ks(c.raw))) << c.text;
    // Texts that end inside a group matter most here: looking for the missing characters would
    // leave the block.
    ExactView view(c.text, kReadOnlyView);
    Base64ToStr(view.str(), out, nullptr);
    EXPECT_EQ(hexOf(out), hexOf(ks(c.raw))) << c.text << " (view)";
  }
  KivString out("stale");
  Base64ToStr(KivString(), out, nullptr);
  EXPECT_FALSE(out.isNull());
  EXPECT_TRUE(out.isEmpty());
}

TEST(KivStringBase64, DecodesIntoItsOwnInput) {
  KivString s("YWJj");
  // Input and output are one object, so the result may not replace the text before it has been
  // read to the end.
  Base64ToStr(s, s, nullptr);
  EXPECT_EQ(bytes(s), "abc");
  KivString t("abc");
  // Harder than decoding: the source is a bare pointer into t's own buffer, and the result is
  // longer than the input, 4 bytes against 3. Writing straight into that buffer would destroy
  // bytes not yet read.
  ConvertToBase64(t.data(), t.length(), t, nullptr, INT_MAX);
  EXPECT_EQ(bytes(t), "YWJj");
}

TEST(KivStringBase64, CharValues) {
  // '=' and a blank yield 0 just as 'A' does, so the value alone cannot tell padding or foreign
  // characters from a real digit. A caller has to test for "=" itself.
  struct Case {
    char c;
    int value;
  } cases[] = {{'A', 0}, {'Z', 25}, {'a', 26}, {'z', 51}, {'0', 52},
               {'9', 61}, {'+', 62}, {'/', 63}, {'=', 0}, {' ', 0}};
  for (const Case& c : cases) EXPECT_EQ(base64CharToInt(c.c, nullptr), c.value) << c.c;
  const char* other = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.*";
  EXPECT_EQ(base64CharToInt('.', other), 62);
  EXPECT_EQ(base64CharToInt('*', other), 63);
  EXPECT_EQ(base64CharToInt('+', other), 0);
}

TEST(KivStringBase64, GetCharSkipsLineBreaksAndStopsAtTheEnd) {
  // The bytes are a, CR, LF, LF, b, LF. The second call skips slots 1 to 3, reads 'b' at 4 and
  // leaves pos at 5; the third skips the last LF and stops at the length, 6, where pos then stays.
  KivString text("a\r\n\nb\n");
  int pos = 0;
  EXPECT_EQ(get_char(text, pos), 'a');
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(get_char(text, pos), 'b');
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(get_char(text, pos), '\0');  // trailing line feed, then the end
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(get_char(text, pos), '\0');
  EXPECT_EQ(pos, 6);
  // The CR is the last byte of the block, so the skipping loop has to check the length before it
  // looks at the next character.
  ExactView view("x\r", kReadOnlyView);
  pos = 1;
  EXPECT_EQ(get_char(view.str(), pos), '\0');
  // A position before the start is answered like the end of the text, with NUL.
  pos = -3;
  EXPECT_EQ(get_char(view.str(), pos), '\0');
}

// ---- Base32 and bit streams ----------------------------------------------

TEST(KivStringBase32, Examples) {
  // Bits are taken from the low end of each byte. 'a' is 0x61: its low five bits are 1 and the
  // remaining three are 3, hence "13". In the same way FF gives 31 and 7, "x7".
  struct Case {
    std::string raw;
    const char* text;
  } cases[] = {{"a", "13"}, {"ab", "1jp0"}, {"abc", "1jp66"}, {"\xff", "x7"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(bytes(ks(c.raw).toBase32()), c.text) << c.text;
  EXPECT_FALSE(KivString().toBase32().isNull());
}

TEST(KivStringBase32, AlphabetAndBitOrder) {
  // Pack the values 0..31 as 5-bit groups, least significant bit first.
  std::string raw(20, '\0');
  // 32 values of 5 bits fill the 20 bytes exactly. Bit b of value v lands at bit 5 * v + b of the
  // stream; value 1, for instance, sets bit 5 of byte 0.
  for (int v = 0; v < 32; ++v)
    for (int b = 0; b < 5; ++b)
      if (v & (1 << b)) raw[(5 * v + b) / 8] |= static_cast<char>(1 << ((5 * v + b) % 8));
  // Value v was packed as group v, so the output lists the alphabet in order. It leaves out l, u,
  // y and z.
  EXPECT_EQ(bytes(ks(raw).toBase32()), "0123456789abcdefghijkmnopqrstvwx");
  // The length is 8 * n bits divided by 5, rounded up: 1 byte takes 2 characters, 5 bytes take
  // exactly 8.
  for (int n = 0; n <= 11; ++n)
    EXPECT_EQ(KivString(n, 'q').toBase32().length(), (8 * n + 4) / 5) << n;
}

TEST(KivStringBase32, MidInt32) {
  // Read from the lowest bit up, these two bytes are 0x8001: only bits 0 and 15 are set. Positions
  // outside the string count as 0. So (12, 8) finds bit 15 as its fourth bit, value 8, and (-1, 2)
  // finds bit 0 as its second, value 2. A count of zero or less gives 0, and 40 still gives the
  // full 0x8001.
  KivString s("\x01\x80");
  struct Case {
    int pos, count;
    unsigned value;
  } cases[] = {
      {0, 1, 1u},   {15, 1, 1u},      {7, 2, 0u},       {0, 16, 0x8001u}, {12, 8, 8u},
      {0, 0, 0u},   {0, -3, 0u},      {0, 40, 0x8001u}, {-1, 2, 2u},      {16, 8, 0u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.mid_int32(c.pos, c.count), c.value) << c.pos << "," << c.count;
  EXPECT_EQ(KivString().mid_int32(0, 8), 0u);
}

// ---- Hexadecimal ----------------------------------------------------------

TEST(KivStringHex, ToHexAndBack) {
  // The explicit length is needed because the first byte is NUL and would end a C string.
  EXPECT_EQ(bytes(KivString("\x00\xab", 2).toHex()), "00AB");
  KivString none = KivString().toHex();
  EXPECT_FALSE(none.isNull());
  EXPECT_TRUE(none.isEmpty());
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  KivString hex = ks(all).toHex();
  EXPECT_EQ(hex.length(), 512);
  EXPECT_EQ(bytes(KivString::fromHexPairs(hex, 0)), all);
  std::string lower = bytes(hex);
  // Only A to F are changed, so the same 512 digits are decoded once in each letter case.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  EXPECT_EQ(bytes(KivString::fromHexPairs(ks(lower), 0)), all);
}

TEST(KivStringHex, FromHexPairs) {
  // The gap is the number of characters skipped after a pair. Their content is not checked, so
  // ":", a blank and "--" all pass, and a gap after the last pair is allowed. A lone last digit
  // gives a null string, which keeps failure apart from the empty result of empty input.
  struct Case {
    const char* text;
    int gap;
    bool null;
    std::string raw;
  } cases[] = {
      {"00:ab", 1, false, std::string("\x00\xab", 2)},
      {"ABC", 0, true, ""},           // a lone digit at the end
      {"0a1B2c", 0, false, "\x0a\x1b\x2c"},
      {"0a 1b", 1, false, "\x0a\x1b"},
      {"0a 1b ", 1, false, "\x0a\x1b"},
      {"0a 1", 1, true, ""},
      {"0a--1b--", 2, false, "\x0a\x1b"},
      {"", 0, false, ""},
      {"ab", -1, true, ""},           // a negative gap would step backwards
      {"ab", -2, true, ""},
  };
  for (const Case& c : cases) {
    KivString r = KivString::fromHexPairs(KivString(c.text), c.gap);
    EXPECT_EQ(r.isNull(), c.null) << c.text;
    EXPECT_EQ(hexOf(r), hexOf(ks(c.raw))) << c.text;
    // With "ABC" or "0a 1" the partner of the last digit would lie just outside the block.
    ExactView view(c.text, kReadOnlyView);
    EXPECT_EQ(hexOf(KivString::fromHexPairs(view.str(), c.gap)), hexOf(ks(c.raw)));
  }
  KivString fromNull = KivString::fromHexPairs(KivString(), 0);
  EXPECT_FALSE(fromNull.isNull());
  EXPECT_TRUE(fromNull.isEmpty());
}

// ---- URL form -------------------------------------------------------------

TEST(KivStringUrl, Encode) {
  // Letters and digits stay, a blank becomes "+", and the other bytes tried become "%" with two
  // upper-case digits. That includes - _ . and ~, which many URL encoders leave alone.
  struct Case {
    std::string text;
    const char* url;
  } cases[] = {
      {"a b-c", "a+b%2Dc"},      {"-_.~", "%2D%5F%2E%7E"}, {"AZaz09", "AZaz09"},
      {"\xe9", "%E9"},           {std::string(1, '\0'), "%00"}, {"%+", "%25%2B"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bytes(ks(c.text).encodeURL()), c.url) << c.url;
  EXPECT_FALSE(KivString().encodeURL().isNull());
}

TEST(KivStringUrl, Decode) {
  // The flag asks for a second pass over the result. "%2541" first becomes "%41" and then "A";
  // "%252" becomes "%2", which is too short for a pair and is kept by the second pass.
  struct Case {
    const char* url;
    bool twice;
    std::string text;
  } cases[] = {
      {"a+b%2Dc", false, "a b-c"},
      {"%2541", false, "%41"},
      {"%2541", true, "A"},
      {"%2d%2D", false, "--"},
      {"%zz", false, std::string(1, '\0')},  // non-hex digits count as 0
      {"ab%", false, "ab%"},                 // too short for a pair: kept
      {"ab%4", false, "ab%4"},
      {"%", false, "%"},
      {"%252", true, "%2"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // decodeURL rewrites the string itself, so each case needs a fresh one.
    KivString s(c.url);
    s.decodeURL(c.twice);
    EXPECT_EQ(hexOf(s), hexOf(ks(c.text))) << c.url;
    // The cases "%", "ab%" and "ab%4" end inside an escape, where fetching two digits unchecked
    // would leave the block.
    ExactView view(c.url, kWritableView);
    view.str().decodeURL(c.twice);
    EXPECT_EQ(hexOf(view.str()), hexOf(ks(c.text))) << c.url << " (view)";
  }
}

TEST(KivStringUrl, RoundTripOfEveryByteKeepsTheCopyIntact) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  KivString url = ks(all).encodeURL();
  // The copy may share its buffer with url, so decoding in place has to detach first. The copy is
  // later compared with a fresh encoding to show that it did not change.
  KivString copy = url;
  url.decodeURL(false);
  EXPECT_EQ(bytes(url), all);
  EXPECT_EQ(bytes(copy), bytes(ks(all).encodeURL()));
}

// ---- C literals -----------------------------------------------------------

TEST(KivStringCLiteral, DressAndUnescape) {
  EXPECT_EQ(bytes(KivString("a\t").dressed()), "\"a\\t\"");
  // Passing false leaves out the surrounding quotes; the escapes stay the same.
  EXPECT_EQ(bytes(KivString::dress("\a\b\t\n\v\f\r\"\\", false)),
            "\\a\\b\\t\\n\\v\\f\\r\\\"\\\\");
  // Bytes without a short escape go through unchanged, control characters and bytes above 0x7F
  // included, as no octal or hex form is produced.
  EXPECT_EQ(bytes(KivString::dress("\x01\x7f\xe9", true)), "\"\x01\x7f\xe9\"");
  EXPECT_EQ(bytes(KivString::dress(nullptr, true)), "\"\"");
  KivString none = KivString::dress(nullptr, false);
  EXPECT_FALSE(none.isNull());
  EXPECT_TRUE(none.isEmpty());
  // The string is read as a C text: bytes after a NUL are not dressed.
  EXPECT_EQ(bytes(KivString("a\0b", 3).dressed()), "\"a\"");

  std::string all;
  // Starts at 1 because dress reads a C string and a NUL would end the text at once.
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(bytes(KivString::dress(all.c_str(), false).unescaped()), all);
}

TEST(KivStringCLiteral, Unescaped) {
  // An unknown escape loses its backslash and the character after it: "a\q" gives "a", and "\x41"
  // keeps just "41". A backslash with nothing behind it makes the whole result null, while empty
  // input gives an empty one.
  struct Case {
    const char* text;
    bool null;
    std::string result;
  } cases[] = {
      {"a\\q", false, "a"},
      {"a\\", true, ""},          // dangling backslash
      {"\\", true, ""},
      {"\\x41", false, "41"},     // no hexadecimal escapes here
      {"\\x", false, ""},
      {"\\\"\\\\\\a\\b\\f\\n\\r\\t\\v", false, "\"\\\a\b\f\n\r\t\v"},
      {"plain", false, "plain"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    KivString r = KivString(c.text).unescaped();
    EXPECT_EQ(r.isNull(), c.null) << c.text;
    EXPECT_EQ(bytes(r), c.result) << c.text;
    ExactView view(c.text, kReadOnlyView);
    EXPECT_EQ(view.str().unescaped().isNull(), c.null) << c.text << " (view)";
  }
  KivString fromNull = KivString().unescaped();
  EXPECT_FALSE(fromNull.isNull());
}

TEST(KivStringCLiteral, ReadCString) {
  // On success pos moves just past the closing quote. If the literal is not closed, pos ends at
  // the text's length and the output is left alone. Without an opening quote at pos, or with pos
  // out of range, neither changes.
  struct Case {
    const char* text;
    int pos;
    bool ok;
    int endPos;
    const char* out;  // what the output holds afterwards ("keep" when untouched)
  } cases[] = {
      {"\"ab\"c", 0, true, 4, "ab"},
      {"x\"ab\"", 1, true, 5, "ab"},
      {"\"a\\\"b\"", 0, true, 6, "a\"b"},
      {"\"a\\tb\"", 0, true, 6, "a\tb"},
      {"\"a\\qb\"", 0, true, 6, "ab"},
      {"\"\"", 0, true, 2, ""},
      {"\"abc", 0, false, 4, "keep"},     // no closing quote
      {"\"ab\\", 0, false, 4, "keep"},    // backslash as the last byte
      {"\"ab\\x", 0, false, 5, "keep"},
      {"\"\\", 0, false, 2, "keep"},
      {"abc", 0, false, 0, "keep"},       // no opening quote
      {"", 0, false, 0, "keep"},
      {"\"a\"", 3, false, 3, "keep"},     // at the end
      {"\"a\"", -1, false, -1, "keep"},
      {"\"a\"", 99, false, 99, "keep"},
  };
  for (const Case& c : cases) {
    for (int asView = 0; asView < 2; ++asView) {
      ExactView view(c.text, kReadOnlyView);
      // text may share the view's block. It is declared after view and therefore destroyed first,
      // before the block is freed.
      KivString text = asView ? view.str() : KivString(c.text);
      KivString out("keep");
      int pos = c.pos;
      EXPECT_EQ(text.readCString(pos, &out), c.ok) << c.text;
      EXPECT_EQ(pos, c.endPos) << c.text;
      EXPECT_EQ(bytes(out), c.out) << c.text;
    }
  }
  int pos = 0;
  // The output may be null when the caller only wants to skip a literal.
  EXPECT_TRUE(KivString("\"a\"").readCString(pos, nullptr));
}

// ---- Single-quoted (SQL) literals ------------------------------------------

TEST(KivStringSqlLiteral, DressDoublesEmbeddedQuotes) {
  // Only the single quote is special in this form. Double quotes and backslashes are copied as
  // they are, unlike in the C form.
  EXPECT_EQ(bytes(KivString::dressSingleQuote(KivString("O'Brien"), true)), "'O''Brien'");
  EXPECT_EQ(bytes(KivString::dressSingleQuote(KivString("O'Brien"), false)), "O''Brien");
  EXPECT_EQ(bytes(KivString::dressSingleQuote(KivString("''"), false)), "''''");
  EXPECT_EQ(bytes(KivString::dressSingleQuote(KivString("a\"b\\"), true)), "'a\"b\\'");
  EXPECT_EQ(bytes(KivString::dressSingleQuote(KivString(), true)), "''");
}

TEST(KivStringSqlLiteral, ReadSingleQuoteString) {
  // Two quotes in a row inside the literal stand for one. In "'a''" the last two are such a pair,
  // so the closing quote is missing and the read fails at position 4. "''''" is an opening quote,
  // one pair and the closing quote.
  struct Case {
    const char* text;
    int pos;
    bool ok;
    int endPos;
    const char* out;
  } cases[] = {
      {"'ab'", 0, true, 4, "ab"},
      {"'O''Brien' x", 0, true, 10, "O'Brien"},
      {"''", 0, true, 2, ""},
      {"''''", 0, true, 4, "'"},
      {"'a\\'", 0, true, 4, "a\\"},   // no backslash escapes
      {"'a''", 0, false, 4, "keep"},
      {"'abc", 0, false, 4, "keep"},
      {"'", 0, false, 1, "keep"},
      {"ab", 0, false, 0, "keep"},
      {"'a'", 3, false, 3, "keep"},
      {"'a'", -2, false, -2, "keep"},
  };
  for (const Case& c : cases) {
    ExactView view(c.text, kReadOnlyView);
    KivString out("keep");
    int pos = c.pos;
    EXPECT_EQ(view.str().readSingleQuoteString(pos, &out), c.ok) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
    EXPECT_EQ(bytes(out), c.out) << c.text;
  }
  // The five quotes are doubled when written and halved when read. Ending at the literal's length
  // shows that none of them was taken for the closing one.
  KivString literal = KivString::dressSingleQuote(KivString("it's ''x''"), true);
  KivString back;
  int pos = 0;
  ASSERT_TRUE(literal.readSingleQuoteString(pos, &back));
  EXPECT_EQ(bytes(back), "it's ''x''");
  EXPECT_EQ(pos, literal.length());
}

// ---- CSV --------------------------------------------------------------------

TEST(KivStringCsv, EscapedForCsv) {
  // Quotes are added for the given separator, a double quote, a line feed, or a blank or tab at an
  // edge, but not for a CR inside the text. "a,b" needs them with ',' and stays plain with ';'.
  struct Case {
    const char* text;
    char sep;
    const char* cell;
  } cases[] = {
      {"a,b", ',', "\"a,b\""},      {"a\"b", ',', "\"a\"\"b\""}, {" a", ',', "\" a\""},
      {"a\t", ',', "\"a\t\""},      {"abc", ',', "abc"},         {"a\nb", ',', "\"a\nb\""},
      {"a\rb", ',', "a\rb"},        {"a,b", ';', "a,b"},         {"a;b", ';', "\"a;b\""},
      {"", ',', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bytes(KivString(c.text).escapedForCsv(c.sep)), c.cell);
  EXPECT_TRUE(KivString().escapedForCsv(',').isNull());
}

TEST(KivStringCsv, ParseCsvRecords) {
  // Empty fields count at the start and in the middle, but a separator at the very end adds none:
  // "a,b," has two fields. A CR is dropped only in front of a LF; "a\r,b" keeps it. Fields read
  // before a failure are still returned, so callers have to look at ok.
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,\"b,\"\"c\"\"\",d", true, {"a", "b,\"c\"", "d"}},
      {"a,b,", true, {"a", "b"}},
      {"a,\"b", false, {"a"}},          // the unclosed field is lost: failure
      {"\"a\"\"", false, {}},
      {"", true, {}},
      {"a", true, {"a"}},
      {",a", true, {"", "a"}},
      {"a,,b", true, {"a", "", "b"}},
      {"a\r\n", true, {"a"}},
      {"a\r,b\r\n", true, {"a\r", "b"}},
      {"\"a\"\r\nb", true, {"a", "b"}},
      {"\"\",x", true, {"", "x"}},
      {"\"a\"x,b", false, {"\"a\"x", "b"}},  // text after the quote: read plain
      {"\"a\"", true, {"a"}},
  };
  for (const Case& c : cases) {
    // Starting from the opposite of the expected value catches a parser that forgets to set ok.
    bool ok = !c.ok;
    GVector<KivString> v = KivString(c.text).parseCsv(',', -1, &ok);
    EXPECT_FALSE(v.isNull());
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(fields(v), c.fields) << c.text;
    ExactView view(c.text, kReadOnlyView);
    ok = !c.ok;
    EXPECT_EQ(fields(view.str().parseCsv(',', -1, &ok)), c.fields) << c.text << " (view)";
    EXPECT_EQ(ok, c.ok) << c.text << " (view)";
  }
  bool ok = false;
  // Null text gives a null vector, unlike empty text, which gives an empty one. It still counts as
  // success.
  EXPECT_TRUE(KivString().parseCsv(',', 4, &ok).isNull());
  EXPECT_TRUE(ok);
}

TEST(KivStringCsv, SeparatorSequences) {
  bool ok = false;
  EXPECT_EQ(fields(KivString("a::b::c").parseCsv(KivString("::"), -1, &ok)),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(ok);
  // The separator matches only as a whole, so the single ':' at the end stays part of the field
  // "y:".
  EXPECT_EQ(fields(KivString("\"x\"::y:").parseCsv(2, "::", -1, &ok)),
            (std::vector<std::string>{"x", "y:"}));
  // An empty separator never matches: the whole record is one field.
  EXPECT_EQ(fields(KivString("a,b").parseCsv(KivString(), -1, &ok)),
            (std::vector<std::string>{"a,b"}));
  EXPECT_EQ(fields(KivString("a,b").parseCsv(2, nullptr, -1, &ok)),
            (std::vector<std::string>{"a,b"}));
}

// A separator list splits at each of its bytes; quotes are honoured and a
// quoted field may end at any of them.
TEST(KivStringCsv, SeparatorLists) {
  // The list "::" is the same as ":", so "a::b" has an empty field between its two separators. As
  // a sequence, "::" would split it into just two fields.
  struct Case {
    const char* text;
    const char* separators;
    bool ok;
    std::vector<std::string> fields;
  } cases[] = {
      {"a;b,c", ";,", true, {"a", "b", "c"}},
      {"a::b", "::", true, {"a", "", "b"}},
      {"\"x;y\",z;\"w\"", ";,", true, {"x;y", "z", "w"}},
      {"a\tb c\n", "\t ", true, {"a", "b", "c"}},
      {"a,b", "", true, {"a,b"}},
      {"a;\"b", ";", false, {"a"}},
  };
  for (const Case& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(fields(KivString(c.text).parseCsvAnyOf(KivString(c.separators), -1, &ok)), c.fields)
        << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

TEST(KivStringCsv, ReserveHintIsBoundedByTheText) {
  // Used as it stands, this hint would reserve room for about two billion strings. The text is
  // three bytes long, and the capacity has to stay within that.
  GVector<KivString> v = KivString("a,b").parseCsv(',', INT_MAX);
  EXPECT_EQ(v.size(), 2);
  EXPECT_LE(v.capacity(), 3);
}

TEST(KivStringCsv, ReadCsvFieldPositions) {
  KivString text("\"ab\",c");
  int pos = 0;
  bool ok = false;
  KivString out;
  // pos ends after the separator, not after the closing quote: the field fills slots 0 to 3 and
  // the comma slot 4, so the next read starts at 5.
  EXPECT_TRUE(text.readCsvField(pos, 1, ",", &out, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(bytes(out), "ab");
  EXPECT_EQ(pos, 5);
  EXPECT_TRUE(text.readCsvField(pos, 1, ",", &out, &ok));
  EXPECT_EQ(bytes(out), "c");
  EXPECT_EQ(pos, 6);
  // At the end of the text the call returns false, which is how a reading loop knows to stop.
  EXPECT_FALSE(text.readCsvField(pos, 1, ",", &out, &ok));

  KivString open("x,\"abc");
  pos = 2;
  out = "keep";
  // An unclosed field is told apart from the normal end by ok being false and pos being -1; out
  // keeps its old value.
  EXPECT_FALSE(open.readCsvField(pos, 1, ",", &out, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(bytes(out), "keep");
  // The failed position is not a place to read from.
  EXPECT_FALSE(open.readCsvField(pos, 1, ",", &out, &ok));
}

// ---- HTML, TeX and Morse ---------------------------------------------------

TEST(KivStringHtml, AsHtml) {
  // Only the angle brackets and the line feed are replaced. An "&" passes through, so entities
  // already in the text keep working.
  EXPECT_EQ(bytes(KivString("a<b>\nc & d").asHtml()), "a&lt;b&gt;<br>c & d");
  EXPECT_TRUE(KivString().asHtml().isNull());
}

TEST(KivStringHtml, AsHtmlLink) {
  EXPECT_EQ(bytes(KivString("x").asHtmlLink(KivString("i"), KivString("h.html"))),
            "<a id=\"i\" href=\"h.html\">x</a>");
  // An empty or null target is replaced by "#dummy_" followed by the link text.
  EXPECT_EQ(bytes(KivString("x").asHtmlLink(KivString("i"), KivString(""))),
            "<a id=\"i\" href=\"#dummy_x\">x</a>");
  EXPECT_EQ(bytes(KivString("x").asHtmlLink(KivString("i"), KivString())),
            "<a id=\"i\" href=\"#dummy_x\">x</a>");
  // The string itself passes through the formatter.
  EXPECT_EQ(bytes(KivString("50%% p%1").asHtmlLink(KivString("i"), KivString("h"))),
            "<a id=\"i\" href=\"h\">50% pi</a>");
}

TEST(KivStringHtml, StrippedOfHtml) {
  // An entity without a known meaning vanishes, as "&copy;" does, and names ignore case. An
  // unclosed tag swallows the rest of the text, but a stray ">" is kept. Runs of white space
  // shrink to one blank and the edges are trimmed; "&nbsp;" counts as a blank, so "x&nbsp;" gives
  // "x".
  struct Case {
    std::string html;
    std::string text;
  } cases[] = {
      {" <b>x</b>&amp; &copy;y", "x& y"},
      {"&amp;&apos;&gt;&lt;&nbsp;&quot;", "&'>< \""},
      {"&LT;&Amp;", "<&"},
      {"a&", "a"},
      {"a&b c", "a"},           // no ";": the rest goes
      {"a&;b", "a;b"},          // empty name: only the "&" goes
      {"a<b", "a"},
      {"a<i>b</i>>c", "ab>c"},
      {"  a \t\n b  ", "a b"},
      {"x&nbsp;", "x"},
      {"\xe9 a", "\xe9 a"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes(ks(c.html).strippedOfHtml()), c.text) << c.html;
    // Here an open "<" or "&" makes the search for its end run up to the last byte of the block.
    ExactView view(c.html, kReadOnlyView);
    EXPECT_EQ(bytes(view.str().strippedOfHtml()), c.text) << c.html << " (view)";
  }
}

TEST(KivStringTex, EscapedForTex) {
  // The backslash and the caret are dropped, not escaped, so the result cannot be turned back into
  // the input. The other special characters here get a backslash in front.
  EXPECT_EQ(bytes(KivString("a\\b^c_d$e%f{g}h#i").escapedForTex()),
            "abc\\_d\\$e\\%f\\{g\\}h\\#i");
  EXPECT_EQ(bytes(KivString("plain text").escapedForTex()), "plain text");
}

TEST(KivStringMorse, Examples) {
  // Codes are joined by one blank. A blank in the text gives itself and still has a separator on
  // both sides, which makes three between words. '#' has an empty code but keeps its separators,
  // hence two blanks in "a#b".
  struct Case {
    const char* text;
    const char* morse;
  } cases[] = {
      {"SOS", "... --- ..."},
      {"ab cd", ".- -...   -.-. -.."},
      {"a#b", ".-  -..."},       // an empty code leaves its space
      {"a~b\xe9", ".- -..."},    // bytes outside "!" to "Z" give nothing
      {" ", " "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bytes(KivString(c.text).morseCode()), c.morse) << c.text;
}

TEST(KivStringMorse, InternationalCodeAndPunctuation) {
  const char* letters[26] = {".-",   "-...", "-.-.", "-..",  ".",    "..-.", "--.",
                             "....", "..",   ".---", "-.-",  ".-..", "--",   "-.",
                             "---",  ".--.", "--.-", ".-.",  "...",  "-",    "..-",
                             "...-", ".--",  "-..-", "-.--", "--.."};
  const char* digits[10] = {"-----", ".----", "..---", "...--", "....-",
                            ".....", "-....", "--...", "---..", "----."};
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(bytes(KivString::fromChar(static_cast<char>('A' + i)).morseCode()), letters[i]);
    // Lower-case letters give the same code as upper-case ones, although they lie outside the
    // range "!" to "Z".
    EXPECT_EQ(bytes(KivString::fromChar(static_cast<char>('a' + i)).morseCode()), letters[i]);
  }
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(bytes(KivString::fromChar(static_cast<char>('0' + i)).morseCode()), digits[i]);
  // Some signs have no code and give empty text. Two are spelled out as words, with blanks between
  // their letters: '&' as A, N, D and '@' as A, T.
  struct Case {
    char c;
    const char* code;
  } punctuation[] = {
      {'!', "..-."},   {'"', ".-..-."}, {'#', ""},       {'$', ""},       {'%', ""},
      {'*', ""},       {'<', ""},       {'>', ""},       {'&', ".- -. -.."}, {'\'', ".----."},
      {'(', "-.--."},  {')', "-.--.-"}, {'+', ".-.-."},  {',', "--..--"}, {'-', "-....-"},
      {'.', ".-.-.-"}, {'/', "-..-."},  {':', "---..."}, {';', "-.-.-."}, {'=', "-...-"},
      {'?', "..--.."}, {'@', ".- -"},
  };
  for (const Case& p : punctuation)
    EXPECT_EQ(bytes(KivString::fromChar(p.c).morseCode()), p.code) << p.c;
}

}  // namespace kivstring_codec_test
