// Tests of the text scrambler and enciphered scripts: the key schedule's
// pairing, the self-inverse transformation, the bytes it leaves alone, and
// script files written with the signature and deciphered again.
#include "engine/shell/interp/encipher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace encipher_test {

// The routine gets a bare pointer and no length, so the end of the text has to be marked by a NUL.
// The result is cut by the input's size and not at the first NUL, so a byte turned into 0 would
// show up as a difference.
std::string scrambled(std::string text, const char* key) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  vekcrypt_inplace(buffer.data(), key);
  return std::string(buffer.data(), text.size());
}

// The keys include the empty one, a single letter and bytes with the high bit set, which are
// negative where char is signed.
TEST(InitCrypt, PairsEveryPositionForAnyKey) {
  for (const char* key : {"", "a", "qmwtrbzlx", "another key text", "\xff\x80"}) {
    unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
    int start = -1, increment = -1;
    ASSERT_EQ(init_crypt(key, pairs, mask, &start, &increment), 1) << key;
    for (int i = 0; i < CRYPT_PAIRS; ++i) {
      // An entry holds its partner's position plus CRYPT_PAIRS, so the offset comes off first. The
      // arithmetic is done in int, so an entry below the offset gives a negative partner instead
      // of wrapping.
      int partner = pairs[i] - CRYPT_PAIRS;
      // The range is asserted and not just expected, because partner is used as an index into
      // pairs further down.
      ASSERT_GE(partner, 0);
      ASSERT_LT(partner, CRYPT_PAIRS);
      // Opposite parity also means that no position is paired with itself.
      EXPECT_NE(partner % 2, i % 2) << "even pairs with odd";
      // If 3 is paired with 8, then 8 must lead back to 3; this is what lets one routine both
      // encipher and decipher.
      EXPECT_EQ(pairs[partner] - CRYPT_PAIRS, i) << "the pairing is its own inverse";
    }
    EXPECT_GE(start, 0);
    EXPECT_LT(start, CRYPT_PAIRS);
  }
}

TEST(InitCrypt, MaskCoversPrintableAndHighTwins) {
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start, increment;
  ASSERT_EQ(init_crypt("k", pairs, mask, &start, &increment), 1);
  for (int c = 0; c < 256; ++c) {
    // The upper range is the lower one plus 128: 32 + 128 = 160 and 125 + 128 = 253. The values
    // 126, 127, 254 and 255 fall outside both, and so do the control characters.
    bool expected = (c >= 32 && c <= 125) || (c >= 160 && c <= 253);
    EXPECT_EQ(mask[c] == 1, expected) << c;
  }
}

TEST(Scramble, TwiceGivesTextBack) {
  std::string text = "echo \"hello world\" ; x = 3 * 4\nsecond line {}|\n";
  for (const char* key : {"", "key1", "qmwtrbzlx"}) {
    std::string once = scrambled(text, key);
    // Without this check a transformation that does nothing would pass the next one.
    EXPECT_NE(once, text) << key;
    EXPECT_EQ(scrambled(once, key), text) << key;
  }
}

TEST(Scramble, KeysDiffer) {
  std::string text = "the same text under two keys";
  EXPECT_NE(scrambled(text, "alpha"), scrambled(text, "beta"));
}

TEST(Scramble, UnmaskedBytesStay) {
  // Each byte lies outside the mask, several of them right at its edges: '~' is 126, just above
  // 125; 0x9f is 159, just below 160; 0xfe is 254, just above 253.
  std::string text = "\n\t~~\r\n\x7f\x80\x9f\xfe\xff";
  EXPECT_EQ(scrambled(text, "key"), text);
}

TEST(Scramble, LineStructureAndHighBitKept) {
  std::string text = "ab\ncd\xe9\xc4\n";
  std::string once = scrambled(text, "key");
  ASSERT_EQ(once.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // This holds both ways: a line end stays one, and no other byte turns into one, so the number
    // of lines and their lengths are kept.
    EXPECT_EQ(once[i] == '\n', text[i] == '\n') << i;
    // A masked byte is exchanged only within its own half of the table, so plain ASCII stays
    // ASCII.
    EXPECT_EQ(once[i] & 0x80, text[i] & 0x80) << i;
  }
  EXPECT_EQ(scrambled(once, "key"), text);
}

TEST(CryptBuffer, ReturnsLastShift) {
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start, increment;
  ASSERT_EQ(init_crypt("k", pairs, mask, &start, &increment), 1);
  char text[] = "ab\ncd";
  int shift = crypt_buffer(text, 5, start, increment, pairs, mask);
  // The text has five bytes, but the line end is outside the mask and does not advance the shift,
  // which leaves four steps taken modulo CRYPT_PAIRS.
  EXPECT_EQ(shift, (start + 4 * increment) % CRYPT_PAIRS);  // four masked bytes
  // With no bytes to work on, the shift passed in comes back as it was.
  EXPECT_EQ(crypt_buffer(text, 0, 7, increment, pairs, mask), 7);
}

// Unlike the in-place form, this one returns a new string; neither its argument nor the string the
// argument was made from may change.
TEST(Vekcrypt, CopyLeavesOriginal) {
  KivString original("shared text");
  KivString alias = original;
  KivString copy = vekcrypt(alias, "key");
  EXPECT_STREQ(original.c_str(), "shared text");
  EXPECT_STREQ(alias.c_str(), "shared text");
  EXPECT_STRNE(copy.c_str(), "shared text");
  EXPECT_STREQ(vekcrypt(copy, "key").c_str(), "shared text");
  // A null string gives a null string back.
  EXPECT_TRUE(vekcrypt(KivString(), "key").isNull());
}

class Scripts : public testshell::ShellTest {
protected:
  // Writes signature + the enciphered script, reads the file back whole.
  std::string roundTripFile(const std::string& script, bool withSignature) {
    // The key is asked for at the time of the call, so the file is enciphered under whatever key
    // is in force then.
    std::string body = scrambled(script, scriptCryptKey());
    std::string path = home + "/script.vek";
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (withSignature) std::fwrite(MCRYPT_SIGNATURE, 1, 4, f);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    // The 16 spare bytes leave room for the four signature bytes and the closing NUL. A script of
    // 21 bytes makes a file of 25; the buffer has 37, of which at most 36 are read, so bytes[n]
    // stays inside it.
    std::vector<char> bytes(script.size() + 16);
    size_t n = std::fread(bytes.data(), 1, bytes.size() - 1, f);
    std::fclose(f);
    bytes[n] = 0;
    return std::string(bytes.data(), n);
  }
};

TEST_F(Scripts, SignedFileIsRecognisedAndDeciphered) {
  std::string script = "print \"secret\"\nx = 1\n";
  std::string file = roundTripFile(script, true);
  ASSERT_EQ(hasCryptSignature(file.data(), static_cast<long>(file.size())), 1);
  EXPECT_EQ(file.find("secret"), std::string::npos);
  std::vector<char> buffer(file.begin(), file.end());
  buffer.push_back(0);
  long n = decipherScript(buffer.data(), static_cast<long>(file.size()), 0);
  // The length returned is without the signature: 25 bytes go in, 21 come out. The text is then
  // read from the front of the same buffer, so it must have been moved down over the signature and
  // closed with a NUL.
  EXPECT_EQ(n, static_cast<long>(script.size()));
  EXPECT_EQ(std::string(buffer.data()), script);
}

TEST_F(Scripts, PlainFileUntouchedUnlessForced) {
  std::string script = "print 1\n";
  std::vector<char> plain(script.begin(), script.end());
  plain.push_back(0);
  EXPECT_EQ(hasCryptSignature(plain.data(), static_cast<long>(script.size())), 0);
  // With 0 as the last argument only a signed text is deciphered; any other keeps its bytes and
  // its length.
  EXPECT_EQ(decipherScript(plain.data(), static_cast<long>(script.size()), 0),
            static_cast<long>(script.size()));
  EXPECT_EQ(std::string(plain.data()), script);

  std::string file = roundTripFile(script, false);  // a ".e" file
  std::vector<char> buffer(file.begin(), file.end());
  buffer.push_back(0);
  // The last argument 1 deciphers without asking for a signature, so the whole buffer counts as
  // script.
  decipherScript(buffer.data(), static_cast<long>(file.size()), 1);
  EXPECT_EQ(std::string(buffer.data()), script);
}

// The key lives in the setting s_scriptKey: a script enciphered under a new
// key deciphers only after the setting names that key.
TEST_F(Scripts, KeyFollowsTheSetting) {
  EXPECT_STREQ(scriptCryptKey(), "qmwtrbzlx");
  int type = 0;
  // The lookup returns an untyped pointer; type tells what it points to, which is why it is
  // asserted before key is used.
  S_VAST* key = static_cast<S_VAST*>(fnimnaValue("s_scriptKey", &type));
  ASSERT_EQ(type, WD_STRING);
  std::string script = "print \"other key\"\n";
  std::string body = scrambled(script, "another key");
  std::vector<char> buffer(body.begin(), body.end());
  buffer.push_back(0);
  // Deciphering works in place, so a try with the wrong key spoils its buffer. The copy takes that
  // try and keeps the original bytes for the second one.
  std::vector<char> copy = buffer;
  decipherScript(copy.data(), static_cast<long>(body.size()), 1);
  EXPECT_NE(std::string(copy.data()), script) << "the default key does not fit";

  // emptyText belongs to the shell and stands for an empty value, so it must not be freed; another
  // value is a heap block of the setting's own, which strdup replaces with a new one.
  if (key->vu != sh->emptyText) std::free(key->vu);
  key->vu = strdup("another key");
  EXPECT_STREQ(scriptCryptKey(), "another key");
  decipherScript(buffer.data(), static_cast<long>(body.size()), 1);
  EXPECT_EQ(std::string(buffer.data()), script);
}

TEST(Signature, ShortInputs) {
  // The casts are needed where char is signed: values above 127 do not fit it, and a braced list
  // refuses the narrowing.
  const char sig[] = {0x45, static_cast<char>(0xF6), static_cast<char>(0x81),
                      static_cast<char>(0xEA)};
  EXPECT_EQ(hasCryptSignature(sig, 4), 1);
  // The length given decides, even though a fourth matching byte lies behind it.
  EXPECT_EQ(hasCryptSignature(sig, 3), 0);
  EXPECT_EQ(hasCryptSignature(nullptr, 4), 0);
  char exact[5] = {sig[0], sig[1], sig[2], sig[3], 0};
  // A signature with nothing after it is an empty script: length 0 and a NUL in the first byte.
  EXPECT_EQ(decipherScript(exact, 4, 0), 0);
  EXPECT_EQ(exact[0], 0);
}

}  // namespace encipher_test
