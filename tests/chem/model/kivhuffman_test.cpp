// Tests of the compressed SMILES text: the fixed vectors of the code, the
// lengths the code tree gives, texts the encoder refuses, malformed
// compressed texts, the round trip over a SMILES corpus, and chemicals read
// from compressed texts.
#include "chem/model/kivhuffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "chem/model/chemdata.h"
#include "chem/model/textentry.h"
#include "tests/chem/model/chemfixture.h"

namespace kivhuffman_test {

const char kUrlBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 72 characters that have a code.
const char kTableChars[] =
    "cC)(1O=N2@][Hn3SFls4o#BrP+5-I6%7*i8e9tA0uTMaRgVWZbdKGpv;XLhYf:mEUyqkD,_.";

std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// The packed bytes behind the "n-" prefix of a compressed text.
std::string packedBytes(const KivString& text) {
  int dash = text.find(KivString("-"));
  KivString bytes;
  Base64ToStr(text.mid(dash + 1), bytes, kUrlBase64);
  return str(bytes);
}

TEST(HuffmanSmiles, FixedVectorsEncodeAndDecode) {
  struct Case {
    const char* smiles;
    const char* text;
    const char* bytes;
  } cases[] = {
      {"CCO", "3-fwI=", "\x7f\x02"},    // C 111, C 111, O 1001
      {"c", "1-Ag==", "\x02"},          // c is 01, root bit first
      {"cccc", "4-qg==", "\xaa"},       // exactly one byte: no partial byte, yet padding
      {"CCCCCCCC", "8-____", "\xff\xff\xff"},  // 24 bits: neither extra byte nor padding
      {"", "0-", ""},
  };
  for (const Case& t : cases) {
    KivString text = huffman_encode_smiles(KivString(t.smiles));
    EXPECT_EQ(t.text, str(text)) << t.smiles;
    EXPECT_EQ(t.bytes, packedBytes(text)) << t.smiles;
    KivString back = huffman_decode_smiles(text);
    EXPECT_FALSE(back.isNull()) << t.smiles;
    EXPECT_EQ(t.smiles, str(back));
  }
}

TEST(HuffmanSmiles, CodeLengthsFollowTheCounts) {
  // Eight copies of a character fill exactly as many bytes as its code has bits.
  int shortest = 99, longest = 0, nLongest = 0;
  std::set<std::string> codes;
  for (const char* p = kTableChars; *p; ++p) {
    std::string eight(8, *p);
    std::string bytes = packedBytes(huffman_encode_smiles(KivString(eight.c_str())));
    int bits = int(bytes.size());
    for (const auto& known : {std::make_pair('c', 2), {'C', 3}, {'O', 4}, {'.', 25}})
      if (*p == known.first) {
        EXPECT_EQ(known.second, bits) << *p;
      }
    shortest = std::min(shortest, bits);
    if (bits > longest) longest = bits, nLongest = 0;
    if (bits == longest) ++nLongest;
    codes.insert(bytes);
  }
  EXPECT_EQ(2, shortest);
  EXPECT_EQ(25, longest);
  EXPECT_EQ(2, nLongest);  // the full stop is one of the two longest
  // Every character has a code of its own, upper and lower case apart.
  EXPECT_EQ(std::string(kTableChars).size(), codes.size());
  EXPECT_NE(str(huffman_encode_smiles(KivString("c"))), str(huffman_encode_smiles(KivString("C"))));
}

TEST(HuffmanSmiles, CharactersOutsideTheTableGiveNoText) {
  const std::string cases[] = {"C C", "CC\nO", std::string("CC\0O", 4), "CC\xc3\x85", "c1ccccc1!",
                               "\x7f"};
  for (const std::string& smiles : cases) {
    testing::internal::CaptureStdout();
    KivString text = huffman_encode_smiles(KivString(smiles.data(), int(smiles.size())));
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << smiles;
    EXPECT_TRUE(text.isNull()) << smiles << " gave " << str(text);
    KivString bytes("x");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(smiles.data());
    EXPECT_EQ(0, huffman_encode_memory(p, unsigned(smiles.size()), bytes)) << smiles;
    EXPECT_EQ(0, bytes.length()) << smiles;
  }
}

TEST(HuffmanSmiles, MalformedTextsDecodeBoundedOrNull) {
  struct Case {
    const char* text;
    bool null;
    const char* smiles;
  } cases[] = {
      {"3fwI=", true, ""},        // no hyphen-minus after the length
      {"fwI=", true, ""},         // starts with a letter
      {"", true, ""},
      {"-fwI=", true, ""},        // no digits
      {" 3-fwI=", false, "CCO"},  // blanks before the number, as strtol reads it
      {"3-", false, ""},          // no bits
      {"3-fw", false, "CC"},      // the bits run out before three characters
      {"2-fwI=", false, "CC"},    // the length stops the walk
      {"-3-fwI=", false, ""},     // a negative length gives nothing
      {"99999999999999999999999-fwI=", false, "CCO"},  // a huge length is bounded by the bits
      {"3-fwI=garbage", false, "CCO"},
  };
  for (const Case& t : cases) {
    KivString back = huffman_decode_smiles(KivString(t.text));
    EXPECT_EQ(t.null, back.isNull()) << t.text;
    if (t.null) continue;
    // A huge count decodes the zero padding bits too; only the start is fixed.
    EXPECT_EQ(t.smiles, str(back).substr(0, std::string(t.smiles).size())) << t.text;
    EXPECT_LE(back.length(), 8 * int(std::string(t.text).size())) << t.text;
  }
}

TEST(HuffmanSmiles, EveryTableCharacterTextRoundTrips) {
  std::string all = kTableChars;
  std::string reversed(all.rbegin(), all.rend());
  for (const std::string& s : {all, reversed, all + all + all}) {
    KivString text = huffman_encode_smiles(KivString(s.c_str()));
    ASSERT_FALSE(text.isNull());
    EXPECT_EQ(std::to_string(s.size()) + "-", str(text).substr(0, std::to_string(s.size()).size() + 1));
    EXPECT_EQ(s, str(huffman_decode_smiles(text)));
  }
}

TEST(HuffmanSmiles, CorpusRoundTrips) {
  std::vector<std::string> smiles = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(smiles.empty()) << kFirst5K << " is missing: install rdkit-data";
  const std::string table = kTableChars;
  bool any = false;
  for (const std::string& s : smiles) {
    if (s.find_first_not_of(table) != std::string::npos) continue;
    any = true;
    KivString text = huffman_encode_smiles(KivString(s.c_str()));
    ASSERT_FALSE(text.isNull()) << s;
    ASSERT_EQ(s, str(huffman_decode_smiles(text))) << s;
  }
  EXPECT_TRUE(any);
}

TEST(HuffmanSmiles, CompressedTextsReadAsChemicals) {
  for (const char* smiles : {"c1ccccc1O", "[Na+].CC(=O)[O-]", "C[C@H](N)C(=O)O", "CCO"}) {
    KivString text = huffman_encode_smiles(KivString(smiles));
    Chemical plain(KivString(smiles), nullptr);
    KivString error;
    Chemical packed(text, &error);
    ASSERT_FALSE(packed.isNull()) << smiles << ": " << str(error);
    EXPECT_EQ(plain->nAtoms(), packed->nAtoms()) << smiles;
    EXPECT_EQ(plain->nBonds(), packed->nBonds()) << smiles;
    EXPECT_EQ(plain->nFragments(), packed->nFragments()) << smiles;
  }
  // A digit-led text that is not compressed is refused with the reader's reason.
  KivString error;
  EXPECT_TRUE(Chemical(KivString("3fwI="), &error).isNull());
  EXPECT_EQ("compressed SMILES cannot be read", str(error));
}

}  // namespace kivhuffman_test
