// Tests of kernels: the text form and its parser (defaults, refused words,
// automatic gamma), the products of each kind, and the binary record:
// golden bytes, round trips, the old form, cuts, edits and skipped tails.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "learn/data/vectorset.h"
#include "learn/models/kernel.h"

namespace kernel_test {

using SVM::Kernel;
typedef URefPointer<Kernel> KP;

std::string asText(const KP& k) {
  KivString s = k->asString(KivString(","));
  return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

// The length is taken from the stream because records contain zero bytes, which would end a plain
// C string.
std::string record(const Kernel& k) {
  OBinStream out;
  EXPECT_TRUE(k.writeBinary(&out));
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

// end is set whether or not a kernel came back, and shows how far the reader got.
KP readRecord(const std::string& b, int64_t* end = nullptr) {
  IBinStream in(b.data(), static_cast<int64_t>(b.size()));
  KP k = Kernel::createFromBinary(&in);
  if (end) *end = in.position();
  return k;
}

// The loop variable must be unsigned: as a signed char, 0xD0 would be negative and shift to a
// negative index. Here it gives d[13] and d[0], "D0".
std::string hex(const std::string& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// Returns an owning raw pointer. The text stream ends with this call, so the set must be fully
// read by then.
VectorSet* dense(const char* text, int n) {
  UIStrStream in(text);
  return VectorSet::create(&in, VectorSet::RVector, n);
}

TEST(Kernel, TextForms) {
  // The rows fix the parser's rules. Case is ignored, and space, comma and bar all separate.
  // Surplus words after dot are dropped, while "radial 1 2" falls back to the automatic default.
  // Numbers are read until the first bad one, and the rest become 0: "polynomial x 1" loses the 1
  // as well, and "sigmoid 2x 0.5" keeps 2 but loses 0.5.
  struct Case {
    const char* text;
    const char* back;  // null: no kernel
  } cases[] = {
      {"", nullptr},
      {" ,| ", nullptr},
      {"unknown", nullptr},
      {"gaussian 1", nullptr},
      {"dot", "dot"},
      {"DOT 5 6", "dot"},
      {"RADIAL", "radial,auto=5."},
      {"radial 0.5", "radial,0.5"},
      {"radial 1 2", "radial,auto=5."},
      {"radial auto=0.25", "radial,auto=0.25"},
      {"radial AUTOMATIC", "radial,auto=5."},
      {"radial x", "radial,auto=5."},
      {"radial|0.125", "radial,0.125"},
      {"polynomial 3 1", "polynomial,3,1."},
      {"polynomial", "polynomial,2,0."},
      {"polynomial x 1", "polynomial,0,0."},
      {"polynomial 4 y", "polynomial,4,0."},
      {"sigmoid 2 0.5", "sigmoid,2.,0.5"},
      {"sigmoid 2x 0.5", "sigmoid,2.,0."},
      {"tanimoto", "tanimoto"},
  };
  for (const Case& c : cases) {
    KP k = Kernel::createFromString(KivString(c.text));
    if (!c.back) {
      EXPECT_FALSE(k) << c.text;
      continue;
    }
    ASSERT_TRUE(k) << c.text;
    EXPECT_EQ(asText(k), c.back) << c.text;
    // The printed form must itself be valid input, including "auto=" and numbers such as "5.".
    KivString spaced = k->asString(KivString(" "));
    KP again = Kernel::createFromString(spaced);
    ASSERT_TRUE(again) << c.text;
    EXPECT_EQ(asText(again), c.back) << c.text;
  }
}

TEST(Kernel, AutomaticGamma) {
  KP k = Kernel::createFromString(KivString("radial"));
  SVM::Kernel_Radial* r = static_cast<SVM::Kernel_Radial*>(k.get());
  // True means that gamma was set from the dimension: ln(10)/100 = 0.0230259.
  EXPECT_TRUE(k->setDataDim(100));
  EXPECT_NEAR(r->gamma, 0.0230259, 1e-7);
  EXPECT_TRUE(k->setDataDim(0));
  // Dimension 0 would mean a division by zero; gamma becomes 1 instead.
  EXPECT_EQ(r->gamma, 1.0);
  KP fixed = Kernel::createFromString(KivString("radial 0.5"));
  // A gamma given in the text is not touched by the dimension, and false says so.
  EXPECT_FALSE(fixed->setDataDim(100));
  EXPECT_EQ(static_cast<SVM::Kernel_Radial*>(fixed.get())->gamma, 0.5);
  EXPECT_FALSE(Kernel::createFromString(KivString("dot"))->setDataDim(3));
  EXPECT_DOUBLE_EQ(SVM::Kernel_Radial::guessGamma(9, 0.1), std::log(10.0) / 9);
  // The formula would give 25.33/9 = 2.81 here; such a tiny second argument yields 1 instead.
  EXPECT_EQ(SVM::Kernel_Radial::guessGamma(9, 1e-11), 1.0);
}

TEST(Kernel, Products) {
  // The products behind the table: v0.v0 = 5, v1.v1 = 2, v0.v1 = 2, and v2 is all zero. So
  // polynomial 3 1 gives (2+1)^3 = 27, the squared distance for radial is 5+2-2*2 = 3, and sigmoid
  // 2 1 gives tanh(2*2+1). Degree 0 gives 1 even on a negative base, and tanimoto of two zero
  // vectors is 0, not 0/0.
  std::unique_ptr<VectorSet> s(dense("|(1 2 0 )\n|(0 1 1 )\n|(0 0 0 )\n", 3));
  ASSERT_TRUE(s);
  struct Case {
    const char* kernel;
    int i, j;
    double want;
  } cases[] = {
      {"dot", 0, 1, 2},
      {"polynomial 0 7", 0, 1, 1},
      {"polynomial 0 -2", 2, 2, 1},
      {"polynomial 3 1", 0, 1, 27},
      {"polynomial 2 0", 0, 0, 25},
      {"radial 0.5", 0, 1, std::exp(-0.5 * 3)},
      {"sigmoid 2 1", 0, 1, std::tanh(5.0)},
      {"tanimoto", 0, 1, 2.0 / (5 + 2 - 2)},
      {"tanimoto", 2, 2, 0.0},
  };
  for (const Case& c : cases) {
    KP k = Kernel::createFromString(KivString(c.kernel));
    s->calculateNormSquares(k->needsNormSquares());
    EXPECT_DOUBLE_EQ(k->kProduct(s.get(), c.i, c.j), c.want) << c.kernel;
    EXPECT_DOUBLE_EQ(k->kProduct(s.get(), c.i, s.get(), c.j), c.want) << c.kernel;
    // Stored norms may only save time: with them dropped, the products must come out the same.
    s->calculateNormSquares(false);
    EXPECT_DOUBLE_EQ(k->kProduct(s.get(), c.i, c.j), c.want) << c.kernel << " without norms";
  }
}

TEST(Kernel, GoldenRadialRecord) {
  KP k = Kernel::createFromString(KivString("radial auto=0.25"));
  std::string b = record(*k);
  // Little-endian layout: a tag byte, a 4-byte version, an 8-byte size, then the 16 bytes that the
  // size counts: type 3, a 4-byte 1 and the double 0.25. A change in these bytes makes existing
  // records unreadable.
  EXPECT_EQ(hex(b), "79" "01000000" "1000000000000000" "03000000" "01000000" "000000000000D03F");
  KP back = readRecord(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(asText(back), "radial,auto=0.25");
}

TEST(Kernel, RecordsRoundTripAndCuts) {
  const char* kinds[] = {"dot", "polynomial 3 1.5", "radial 0.125", "radial auto=2", "sigmoid 0.5 -1",
                         "tanimoto"};
  for (const char* t : kinds) {
    KP k = Kernel::createFromString(KivString(t));
    std::string b = record(*k);
    int64_t end = 0;
    KP back = readRecord(b, &end);
    ASSERT_TRUE(back) << t;
    EXPECT_EQ(asText(back), asText(k)) << t;
    EXPECT_EQ(end, static_cast<int64_t>(b.size())) << t;
    // Every proper prefix, the empty one included, must be refused; the loop stops short of the
    // whole record.
    for (size_t cut = 0; cut < b.size(); ++cut) EXPECT_FALSE(readRecord(b.substr(0, cut))) << t << " " << cut;
    KP copy(k->makeCopy());
    ASSERT_TRUE(copy) << t;
    EXPECT_EQ(asText(copy), asText(k)) << t;
    // A later writer's extra bytes are skipped; the record ends at its size.
    std::string longer = b;
    // Offset 5 is the low byte of the size, so a radial record goes from 16 to 19. "abc" then lies
    // inside the record and is skipped, while "tail" lies behind it and must stay unread.
    longer[5] = static_cast<char>(longer[5] + 3);
    longer.insert(b.size(), "abc");
    longer += "tail";
    back = readRecord(longer, &end);
    ASSERT_TRUE(back) << t;
    EXPECT_EQ(end, static_cast<int64_t>(b.size() + 3)) << t;
  }
}

// The offsets follow the layout: tag at 0, version at 1, size at 5 to 12, type at 13. Writing -1
// to byte 12, the top byte of the size, makes it negative.
TEST(Kernel, BadRecords) {
  std::string good = record(*Kernel::createFromString(KivString("radial 0.5")));
  struct Case {
    const char* what;
    size_t at;
    char value;
  } cases[] = {
      {"tag", 0, 0x78},       {"tag 0", 0, 0},        {"version", 1, 2},      {"type 0", 13, 0},
      {"type 6", 13, 6},      {"size short", 5, 4},   {"size past end", 5, 40}, {"size negative", 12, -1},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one edited byte alone causes the refusal.
    std::string b = good;
    b[c.at] = c.value;
    EXPECT_FALSE(readRecord(b)) << c.what;
  }
  // The old form: the type byte, then the body; radial holds gamma alone.
  OBinStream old;
  old.write1(static_cast<unsigned char>(3));
  old.write8(0.75);
  KP r = readRecord(std::string(old.c_str(), static_cast<size_t>(old.length())));
  ASSERT_TRUE(r);
  EXPECT_EQ(asText(r), "radial,0.75");
  OBinStream poly;
  poly.write1(static_cast<unsigned char>(2));
  // The old polynomial body is a 4-byte degree followed by an 8-byte offset.
  poly.write4(3);
  poly.write8(1.0);
  KP p = readRecord(std::string(poly.c_str(), static_cast<size_t>(poly.length())));
  ASSERT_TRUE(p);
  EXPECT_EQ(asText(p), "polynomial,3,1.");
  EXPECT_FALSE(readRecord(std::string("\x06", 1)));
  // Type 3 needs eight bytes of gamma, but only one follows.
  EXPECT_FALSE(readRecord(std::string("\x03\x01", 2)));
}

}  // namespace kernel_test
