// Tests of the byte form of parray items: the exact bytes of numeric
// vectors, round trips of every kind, absent items and kinds without a
// form, prefixes and hostile counts failing, and items of kinds whose
// owners have not landed reported as failures rather than absent items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/values/kivaudio.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "engine/objects/model/vekmolob.h"
#include "tables/shell/pitem.h"
#include "tests/base/values/testbytes.h"
#include "tests/engine/testshell.h"

namespace pitembin_test {

using testbytes::hexOf;
using testbytes::rawOfHex;

class PitemBinTest : public testshell::ShellOutputTest {
protected:
};

// The byte form of an item; fails the test when none comes.
std::string bin(int kind, const void* item) {
  // The length comes back through n, and the buffer belongs to the caller, who releases it with
  // free().
  unsigned int n = 0;
  char* b = pitem_as_bin(kind, item, &n, 0);
  EXPECT_NE(b, nullptr) << kind;
  // The bytes are copied by length because the form contains zero bytes that would end a C string
  // early. After a null result the string is empty, so the test records the failure and goes on
  // without reading through null.
  std::string out(b ? b : "", b ? n : 0);
  free(b);
  return out;
}

std::string hex(const std::string& s) { return hexOf(KivString(s.data(), static_cast<int>(s.size()))); }

// Reads bytes as an item; the bytes used in *used.
void* read(int kind, const std::string& bytes, unsigned int* used = nullptr) {
  // used may be null when the caller does not need the count. The returned item belongs to the
  // caller and goes back through pitem_free with the same kind.
  return pitem_from_bin(kind, bytes.data(), static_cast<unsigned int>(bytes.size()), used, "");
}

NumVector<double> reals(std::initializer_list<double> v) {
  NumVector<double> r(0);
  for (double x : v) r.append(x);
  return r;
}

TEST_F(PitemBinTest, NumericVectorsAreWrittenHere) {
  NumVector<double> r = reals({1.0, -2.5});
  // The first byte is 0x80 plus the length, so two elements give 82. The doubles follow low byte
  // first: 1.0 is 3FF0000000000000 and is written as 00 00 00 00 00 00 F0 3F.
  EXPECT_EQ(hex(bin(PT_RVECTOR, &r)), "82 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 04 C0");
  NumVector<int> i(0);
  i.append(1);
  i.append(-1);
  EXPECT_EQ(hex(bin(PT_IVECTOR, &i)), "82 01 00 00 00 FF FF FF FF");
  NumVector<double> null, empty(0);
  // A null vector has its own byte, F9, while an empty one is a plain length 0, written 80. Both
  // have size 0, so without the marker the difference would be lost on reading.
  EXPECT_EQ(hex(bin(PT_RVECTOR, &null)), "F9");
  EXPECT_EQ(hex(bin(PT_RVECTOR, &empty)), "80");
  struct {
    const char* bytes;
    bool isNull;
  } back[] = {{"F9", true}, {"80", false}};
  for (const auto& c : back) {
    unsigned int used = 0;
    void* item = read(PT_RVECTOR, rawOfHex(c.bytes), &used);
    ASSERT_NE(item, nullptr) << c.bytes;
    // Both forms are a single byte, and used must say so, because a reader of consecutive items
    // advances by it.
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(static_cast<NumVector<double>*>(item)->isNull(), c.isNull) << c.bytes;
    EXPECT_EQ(static_cast<NumVector<double>*>(item)->size(), 0);
    pitem_free(PT_RVECTOR, item);
  }
}

TEST_F(PitemBinTest, PackedLengthsChangeFormAt121) {
  NumVector<int> n121(121, 7), n120(120, 7);
  std::string b121 = bin(PT_IVECTOR, &n121), b120 = bin(PT_IVECTOR, &n120);
  // 120 is the last length that fits one byte, as 0x80 + 120 = F8; the next value, F9, already
  // means null. From 121 the length takes four bytes, high byte first, and 0x79 is 121. The
  // elements themselves remain low byte first.
  EXPECT_EQ(hex(b121.substr(0, 4)), "00 00 00 79");
  // Four length bytes and 121 integers of four bytes each: 4 + 484 = 488, the count the reader
  // must report below.
  EXPECT_EQ(b121.size(), 4u + 484u);
  EXPECT_EQ(hex(b120.substr(0, 1)), "F8");
  unsigned int used = 0;
  void* item = read(PT_IVECTOR, b121, &used);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(used, 488u);
  EXPECT_EQ(static_cast<NumVector<int>*>(item)->size(), 121);
  pitem_free(PT_IVECTOR, item);
}

// One item of each kind of this Part; released by the caller.
std::vector<std::pair<int, void*>> samples() {
  KivImage* image = new KivImage();
  image->setImage(ImageTypePng, 2, 2, KivString("png"));
  KivBitSet* bits = new KivBitSet(40);
  bits->setBit(3);
  SparseVector<int, double>* sr = new SparseVector<int, double>();
  // The two sparse samples cover both shapes: this one is bounded at 100 with default 0, the next
  // is open-ended with default 2.
  sr->init(0, 0, 100, 0, false);
  sr->append(3, 1.5);
  SparseVector<int, int>* si = new SparseVector<int, int>();
  si->init(0, 0, 0, 2, true);
  si->append(1, 4);
  KivStringVector* sv = new KivStringVector(0);
  sv->append("a");
  // The null string sits beside "a" so that the round trip also covers a missing element inside a
  // vector.
  sv->append(KivString());
  KivDate* date = new KivDate(static_cast<time_t>(86400 * 365));
  KivVariantMap* map = new KivVariantMap();
  (*map)[KivString("k")] = KivVariant(2.5);
  KivAudio* audio = new KivAudio();
  audio->setName("clip");
  // The list holds bare pointers and frees nothing itself. Each test that walks it must release
  // every item under the kind paired with it.
  return {{PT_IMAGE, image},
          {PT_BITVECTOR, bits},
          {PT_RVECTOR, new NumVector<double>(reals({0.25, 1e300}))},
          {PT_IVECTOR, new NumVector<int>(3, -9)},
          {PT_OBJECT, new VekMolob()},
          {PT_SPARSE_RVECTOR, sr},
          {PT_SPARSE_IVECTOR, si},
          {PT_SVECTOR, sv},
          {PT_DATE, date},
          {PT_COLLECTION, map},
          {PT_VARIANT, new KivVariant(KivString("v"))},
          {PT_AUDIO, audio}};
}

TEST_F(PitemBinTest, EveryKindReadsBackWhatItWrote) {
  for (auto& s : samples()) {
    std::string b = bin(s.first, s.second);
    unsigned int used = 0;
    void* back = read(s.first, b, &used);
    ASSERT_NE(back, nullptr) << s.first;
    EXPECT_EQ(used, b.size()) << s.first;
    // The item is written again and the bytes are compared, since pitem_equal has no rule for some
    // of these kinds and would call two equal variants different.
    EXPECT_EQ(bin(s.first, back), b) << s.first;
    // Bytes after the item are not read.
    void* again = read(s.first, b + "tail", &used);
    // The same bytes with "tail" behind them must give the same used count. Items can then stand
    // back to back in one buffer, each reader stopping where its item ends.
    ASSERT_NE(again, nullptr) << s.first;
    EXPECT_EQ(used, b.size()) << s.first;
    pitem_free(s.first, again);
    pitem_free(s.first, back);
    pitem_free(s.first, s.second);
  }
}

TEST_F(PitemBinTest, EveryProperPrefixFails) {
  for (auto& s : samples()) {
    std::string b = bin(s.first, s.second);
    // n runs from 0 to one less than the full size, so the empty input is covered and the complete
    // form is left out.
    for (size_t n = 0; n < b.size(); n++) {
      void* item = read(s.first, b.substr(0, n));
      EXPECT_EQ(item, nullptr) << s.first << " prefix " << n;
      // The item is null when the test passes, and pitem_free ignores that. If a prefix is
      // accepted after all, the item is still released.
      pitem_free(s.first, item);
    }
    pitem_free(s.first, s.second);
  }
}

TEST_F(PitemBinTest, InvalidFirstBytesAndHostileCountsFail) {
  // First bytes up to F8 carry a length and F9 means null, which leaves FA to FF without a
  // meaning. Three more bytes follow, so the input is not just a lone byte.
  for (int kind : {PT_RVECTOR, PT_IVECTOR, PT_SVECTOR, PT_BITVECTOR})
    for (int b = 0xFA; b <= 0xFF; b++)
      EXPECT_EQ(read(kind, std::string(1, static_cast<char>(b)) + "\x80\x80\x80"), nullptr)
          << kind << " " << b;
  // Four bytes that ask for two billion elements, and a few that follow.
  const std::string huge = rawOfHex("7F FF FF FF 01 02 03 04 05 06 07 08");
  // 7F FF FF FF is a length of 2147483647, with eight bytes behind it. As integers that would be
  // 8589934588 bytes, more than 32 bits can count, so the length has to be checked against the
  // bytes present before anything is allocated.
  for (int kind : {PT_RVECTOR, PT_IVECTOR, PT_SVECTOR, PT_BITVECTOR, PT_SPARSE_RVECTOR})
    EXPECT_EQ(read(kind, huge), nullptr) << kind;
  // An integer vector that ends in the middle of an element.
  EXPECT_EQ(read(PT_IVECTOR, rawOfHex("82 01 00 00 00 FF FF")), nullptr);
  EXPECT_EQ(read(PT_RVECTOR, std::string()), nullptr);
  // A null pointer is refused even though the length claims four bytes.
  EXPECT_EQ(pitem_from_bin(PT_RVECTOR, nullptr, 4, nullptr, ""), nullptr);
}

TEST_F(PitemBinTest, DatesAreEightBytes) {
  KivDate d;
  d.year = 2024;
  d.month = 1;
  d.day = 28;
  d.hour = 13;
  std::string b = bin(PT_DATE, &d);
  // The year is two bytes, low byte first: 2024 is 0x07E8, so E8 07. Month 1, day 28 (1C) and hour
  // 13 (0D) take one byte each, and the month is stored as it stands in the field.
  EXPECT_EQ(hex(b), "E8 07 01 1C 0D 00 00 00");
  unsigned int used = 0;
  void* back = read(PT_DATE, b, &used);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(used, 8u);
  EXPECT_EQ(static_cast<KivDate*>(back)->hour, 13);
  pitem_free(PT_DATE, back);
  // The pointer is valid but the length is 0, so the length alone must stop the read.
  EXPECT_EQ(pitem_from_bin(PT_DATE, b.data(), 0, &used, ""), nullptr);
}

TEST_F(PitemBinTest, AbsentItemsAndKindsWithoutFormGiveNothing) {
  // n starts at 77 so that the 0 checked below can only come from the call. The loop sets it again
  // for each kind, and used starts at 5 for the same reason.
  unsigned int n = 77;
  EXPECT_EQ(pitem_as_bin(PT_RVECTOR, nullptr, &n, 0), nullptr);
  EXPECT_EQ(n, 0u);
  int dummy = 0;
  for (int kind : {0, 2, 15, 17, 18, 20, 27}) {
    n = 77;
    EXPECT_EQ(pitem_as_bin(kind, &dummy, &n, 0), nullptr) << kind;
    EXPECT_EQ(n, 0u) << kind;
    unsigned int used = 5;
    EXPECT_EQ(pitem_from_bin(kind, "\x80", 1, &used, ""), nullptr) << kind;
    EXPECT_EQ(used, 0u) << kind;
  }
  NumVector<double> r(1, 1.0);
  EXPECT_EQ(pitem_as_bin(PT_RVECTOR, &r, nullptr, 0), nullptr);  // nowhere to put the length
}

TEST_F(PitemBinTest, ItemsOfOwnersNotYetLandedFailVisibly) {
  int item = 1;
  for (int kind : {PT_SLIDE}) {
    unsigned int n = 0;
    std::string e = errorsReported([&] { EXPECT_EQ(pitem_as_bin(kind, &item, &n, 0), nullptr); });
    // Not the absent item's length 0: the writer must not store nothing.
    EXPECT_EQ(n, static_cast<unsigned int>(PITEM_BIN_FAILED)) << kind;
    EXPECT_NE(e.find("[2796] not supported in this configuration"), std::string::npos) << kind;
    // The read side reports the same error, but its null result is the whole signal: used is null
    // here, so no count can carry the failure.
    e = errorsReported([&] { EXPECT_EQ(pitem_from_bin(kind, "\x01\x02", 2, nullptr, ""), nullptr); });
    EXPECT_NE(e.find("[2796]"), std::string::npos) << kind;
  }
}

}  // namespace pitembin_test
