// Tests of column display extras: defaults, copies that share their
// vectors, release, and the binary form written in version 4 and read in
// versions 0 to 4, with malformed and hostile forms failing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tests/base/values/testbytes.h"

namespace arrayextra_test {

using testbytes::rawOfHex;
using testbytes::hexOf;

std::string asBin(const ArrayExtra& e) {
  unsigned int n = 0;
  char* block = array_extra_as_bin(&e, &n);
  EXPECT_NE(block, nullptr);
  std::string out(block ? block : "", block ? n : 0);
  free(block);
  return out;
}

ArrayExtra* fromBin(const std::string& bytes) {
  return array_extra_from_bin(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

TEST(ArrayExtraTest, DefaultsWriteTwentySevenBytes) {
  ArrayExtra e;
  EXPECT_EQ(e.width, 0);
  EXPECT_TRUE(e.displayName.isNull());
  EXPECT_TRUE(e.elementNames.isNull());
  EXPECT_EQ(e.expressions.size(), 5);
  std::string b = asBin(e);
  EXPECT_EQ(b.size(), 27u);
  EXPECT_EQ(hexOf(KivString(b.data(), static_cast<int>(b.size()))),
            "04 00 00 00 00 00 00 00 F9 F9 F9 F9 85 F9 F9 F9 F9 F9 00 00 00 00 00 00 00 00 00");
}

TEST(ArrayExtraTest, EveryFieldComesBack) {
  ArrayExtra e;
  e.width = 12;
  e.format = "%.2f";
  e.elementNames = KivStringVector(2, KivString("c"));
  e.displayName = "Molecular weight";
  e.colorSpec = "rainbow";
  e.expressions.r(0) = "a + b";
  e.expressions.r(4) = "";
  e.spare1 = -3;
  e.spare2 = 70000;
  e.spareByte = -1;
  ArrayExtra* r = fromBin(asBin(e));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 12);
  EXPECT_STREQ(r->format.c_str(), "%.2f");
  EXPECT_EQ(r->elementNames.size(), 2);
  EXPECT_STREQ(r->displayName.c_str(), "Molecular weight");
  EXPECT_STREQ(r->colorSpec.c_str(), "rainbow");
  EXPECT_STREQ(r->expressions[0].c_str(), "a + b");
  EXPECT_TRUE(r->expressions[1].isNull());
  EXPECT_FALSE(r->expressions[4].isNull());
  EXPECT_EQ(r->spare1, -3);
  EXPECT_EQ(r->spare2, 70000);
  EXPECT_EQ(r->spareByte, -1);
  delete r;
}

TEST(ArrayExtraTest, OlderVersionsKeepTheDefaultsOfWhatTheyLack) {
  // Version 0: width, format, component names only.
  ArrayExtra* v0 = fromBin(rawOfHex("00 00 00 00 07 00 00 00 82 25 64 F9"));
  ASSERT_NE(v0, nullptr);
  EXPECT_EQ(v0->width, 7);
  EXPECT_STREQ(v0->format.c_str(), "%d");
  EXPECT_TRUE(v0->displayName.isNull());
  EXPECT_TRUE(v0->colorSpec.isNull());
  ASSERT_EQ(v0->expressions.size(), 5);
  for (int i = 0; i < 5; i++) EXPECT_TRUE(v0->expressions[i].isNull());
  delete v0;
  // Version 3 with two expressions: five after reading, the last three null.
  ArrayExtra* v3 = fromBin(rawOfHex("03 00 00 00 00 00 00 00 F9 F9 F9 F9 82 81 61 81 62"));
  ASSERT_NE(v3, nullptr);
  ASSERT_EQ(v3->expressions.size(), 5);
  EXPECT_STREQ(v3->expressions[0].c_str(), "a");
  EXPECT_STREQ(v3->expressions[1].c_str(), "b");
  EXPECT_TRUE(v3->expressions[2].isNull());
  EXPECT_EQ(v3->spare1, 0);
  delete v3;
  // Entries beyond the fifth are dropped; bytes after the form are ignored.
  ArrayExtra* many = fromBin(
      rawOfHex("03 00 00 00 00 00 00 00 F9 F9 F9 F9 86 80 80 80 80 80 81 7A FF FF"));
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->expressions.size(), 5);
  delete many;
}

TEST(ArrayExtraTest, MalformedFormsFail) {
  ArrayExtra e;
  e.format = "%g";
  e.expressions.r(1) = "x > 0";
  std::string good = asBin(e);
  for (size_t n = 0; n < good.size(); n++)
    EXPECT_EQ(fromBin(good.substr(0, n)), nullptr) << n;
  // Counts far beyond the bytes left are refused before anything is sized.
  const char* hostile[] = {
      "04 00 00 00 00 00 00 00 7F FF FF FF",           // a 2 GB format
      "04 00 00 00 00 00 00 00 F9 7F FF FF FF",        // two billion component names
      "04 00 00 00 00 00 00 00 F9 F9 F9 F9 7F FF FF FF",  // and expressions
      "04 00 00 00 00 00 00 00 FA",                    // an invalid packed length
  };
  for (const char* h : hostile) EXPECT_EQ(fromBin(rawOfHex(h)), nullptr) << h;
  EXPECT_EQ(array_extra_from_bin(nullptr, 4), nullptr);
}

TEST(ArrayExtraTest, CopiesShareVectorsButNotTexts) {
  ArrayExtra e;
  e.format = "%d";
  e.expressions.r(0) = "a";
  e.colorCache1 = new ArrayExtraColor();
  ArrayExtra* c = copyArrayExtra(&e);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->colorCache1, nullptr);
  EXPECT_EQ(e.expressions.refCount(), 2);
  c->format = "%5d";
  EXPECT_STREQ(e.format.c_str(), "%d");
  c->expressions.r(1) = "b";  // the write unshares the copy's vector
  EXPECT_TRUE(e.expressions[1].isNull());
  EXPECT_EQ(copyArrayExtra(nullptr), nullptr);
  delete c;
  e.clearColors();
  EXPECT_EQ(e.colorCache1, nullptr);
  EXPECT_TRUE(e.colorSpec.isNull());
}

TEST(ArrayExtraTest, ArraysDemandAndFreeTheirExtras) {
  S_VADBAY a = {};
  clearColumnWidth(&a);  // nothing to clear
  EXPECT_EQ(a.extra, nullptr);
  ArrayExtra* e = demandArrayExtra(&a);
  EXPECT_EQ(demandArrayExtra(&a), e);
  e->width = 9;
  clearColumnWidth(&a);
  EXPECT_EQ(e->width, 0);
  freeArrayExtra(&a);
  EXPECT_EQ(a.extra, nullptr);
  freeArrayExtra(&a);
}

}  // namespace arrayextra_test
