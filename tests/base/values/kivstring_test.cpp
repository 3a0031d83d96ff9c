// Tests of KivString: construction and capacities, null against empty,
// ordering and comparison, copy-on-write, views on foreign bytes, the editing
// primitives and both binary forms, including hostile stored lengths.
#include "base/values/kivstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "tests/base/values/testbytes.h"

namespace kivstring_test {

using testbytes::hexOf;

// Builds the result from data() and length() rather than from a terminator, so embedded NUL bytes
// stay in the result and a view on foreign bytes is not read past its end. Null and empty strings
// both come out as "", so a test that must tell them apart also checks isNull().
std::string bytes(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// A view of mode `mode` on n foreign bytes at p.
KivString makeView(char* p, int n, unsigned char mode) {
  // Length and capacity are both n, so the view has no spare byte for a terminator and its first
  // growth has to move the bytes. The use count starts at 0 because the KivString constructor adds
  // its own use. The last string frees the record but leaves p alone.
  return KivString(new StrData{p, 0, n, n, 0, mode});
}

// ---- Construction -------------------------------------------------------

TEST(KivStringBuild, NullEmptyAndTextCapacities) {
  // The cast picks the text constructor. A bare nullptr would fit the StrData* constructor equally
  // well.
  KivString fromNullText(static_cast<const char*>(nullptr));
  EXPECT_TRUE(fromNullText.isNull());
  EXPECT_EQ(fromNullText.capacity(), 0);
  EXPECT_EQ(fromNullText.useCount(), 0);
  EXPECT_STREQ(fromNullText.c_str(), "");
  // Compares addresses, not text: a null string hands out the shared emptyStr itself.
  EXPECT_EQ(fromNullText.c_str(), KivString::emptyStr);

  KivString empty("");
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  // Empty text gets a fixed start capacity of 10, where length + length/2 + 1 would give only 1.
  EXPECT_EQ(empty.capacity(), 10);

  // With an explicit count the pointer no longer decides: a null pointer with count 0 makes an
  // empty string, not a null one.
  KivString nullCount(static_cast<const char*>(nullptr), 0);
  EXPECT_FALSE(nullCount.isNull());
  EXPECT_TRUE(nullCount.isEmpty());

  KivString abc("abc");
  EXPECT_EQ(abc.length(), 3);
  EXPECT_EQ(abc.capacity(), 5);  // 3 + 1 + 1
  EXPECT_EQ(abc.useCount(), 1);
  EXPECT_EQ(abc.c_str()[3], 0);
}

// The array has no terminator and holds a NUL in the middle, so only the count can give the right
// length. Both argument orders must build the same string. The capacity follows the text rule: 4 +
// 2 + 1 = 7.
TEST(KivStringBuild, CountedFormsKeepNulBytes) {
  const char raw[] = {'a', 0, 'b', 'c'};
  KivString s(raw, 4);
  KivString t(4, raw);
  EXPECT_EQ(s.length(), 4);
  EXPECT_EQ(s.capacity(), 7);
  EXPECT_EQ(bytes(s), std::string(raw, 4));
  EXPECT_EQ(s, t);
  EXPECT_EQ(s.c_str()[4], 0);
}

TEST(KivStringBuild, RepeatedCharFromCharAndWide) {
  KivString rep(5, '-');
  EXPECT_EQ(bytes(rep), "-----");
  // A repeated char gets an exact buffer, 5 bytes plus the terminator, with none of the
  // half-length reserve that text construction adds.
  EXPECT_EQ(rep.capacity(), 6);

  KivString one = KivString::fromChar('z');
  EXPECT_EQ(bytes(one), "z");
  // A single char gets a capacity of 8, where the text rule would give 1 + 0 + 1 = 2.
  EXPECT_EQ(one.capacity(), 8);

  // Wide characters are narrowed to one byte apiece, and the capacity is counted in those bytes: 3
  // + 1 + 1 = 5.
  KivString wide(L"hey", 3);
  EXPECT_EQ(bytes(wide), "hey");
  EXPECT_EQ(wide.capacity(), 5);
}

TEST(KivStringBuild, NewlineAndEmptyStr) {
  EXPECT_EQ(bytes(KivString::newline), "\n");
  EXPECT_STREQ(KivString::emptyStr, "");
  EXPECT_EQ(KivString::npos, -1);
}

TEST(KivStringBuild, RecordConstructorTakesOneUse) {
  // A heap record with use count 0 and no buffer. The first string raises the count to 1 and owns
  // the record from then on, so the test must not delete it.
  StrData* d = new StrData{nullptr, 0, 0, 0, 0, 0};
  {
    KivString a(d);
    EXPECT_EQ(a.useCount(), 1);
    KivString b(a);
    EXPECT_EQ(d->useCount, 2);
    EXPECT_EQ(b.record(), d);
    EXPECT_EQ(a.c_str(), KivString::emptyStr);  // a record without buffer
  }
  // Freed by the last string; the sanitizer build would report a leak otherwise.
}

// ---- Growth and capacities ----------------------------------------------

TEST(KivStringGrowth, AppendGrowsByHalfOfNewLength) {
  // From the null string: the first append makes an empty record without buffer.
  KivString s;
  // A new buffer is allocated only when length + 1 exceeds the capacity, and its size is length +
  // length/2 + 1. Length 1 gives 2, length 2 gives 4, which still holds length 3, length 4 gives
  // 7, length 7 gives 11 and length 11 gives 17. A change to the growth rule shows up in this
  // list.
  std::vector<int> caps;
  for (int i = 0; i < 12; ++i) {
    s.append('x');
    caps.push_back(s.capacity());
  }
  std::vector<int> expected = {2, 4, 4, 7, 7, 7, 11, 11, 11, 11, 17, 17};
  EXPECT_EQ(caps, expected);
  EXPECT_EQ(bytes(s), std::string(12, 'x'));
}

TEST(KivStringGrowth, FreshEmptyTextAbsorbsSmallAppends) {
  KivString s("");
  // Nine bytes and the terminator fill the initial 10 exactly, so nothing is reallocated. The
  // tenth byte would need 11.
  s += "123456789";
  EXPECT_EQ(s.capacity(), 10);
  s += "0";
  EXPECT_EQ(s.capacity(), 16);  // new length 10: 10 + 5 + 1
  EXPECT_EQ(bytes(s), "1234567890");
}

// An explicit resize allocates just the requested length plus the terminator, 40 + 1 = 41, unlike
// append, which adds a reserve. Shortening keeps the buffer but moves the terminator. Only squeeze
// gives the spare room back, down to 3 + 1 = 4.
TEST(KivStringGrowth, ResizeIsExactAndSqueezeShrinks) {
  KivString s("ab");
  s.resize(40);
  EXPECT_EQ(s.capacity(), 41);
  s.resize(3);
  EXPECT_EQ(s.capacity(), 41);  // never shrinks by itself
  EXPECT_EQ(s.c_str()[3], 0);
  s.squeeze();
  EXPECT_EQ(s.capacity(), 4);
  EXPECT_EQ(s.length(), 3);
}

TEST(KivStringGrowth, QAllocateWithAndWithoutReserve) {
  KivString s;
  // With reserve the capacity is 10 + 5 + 1 = 16, without it 10 + 1 = 11. The second call also
  // shows that qAllocate can replace a larger buffer by a smaller one.
  s.qAllocate(10, true);
  EXPECT_FALSE(s.isNull());
  EXPECT_EQ(s.capacity(), 16);
  s.qAllocate(10, false);
  EXPECT_EQ(s.capacity(), 11);
}

// The capacity has to be computed wider than int, or checked before the addition. INT_MAX without
// reserve needs one more byte than an int can count, and 1500000000 with reserve needs 2250000001,
// above 2147483647. A wrapped sum would turn into a small or negative allocation.
TEST(KivStringGrowth, CapacityBeyondInt32IsRefusedWithoutAllocating) {
  struct Case {
    int n;
    bool reserve;
  } cases[] = {{INT_MAX, false}, {INT_MAX - 1, true}, {1500000000, true}};
  for (const Case& c : cases) {
    KivString s("keep");
    EXPECT_THROW(s.qAllocate(c.n, c.reserve), std::bad_alloc) << c.n;
    // The refusal comes before the string is touched: the old text and its capacity, 4 + 2 + 1 =
    // 7, are both still there.
    EXPECT_EQ(bytes(s), "keep");
    EXPECT_EQ(s.capacity(), 7);
  }
  KivString s("x");
  EXPECT_THROW(s.resize(INT_MAX), std::bad_alloc);
  EXPECT_EQ(bytes(s), "x");
}

TEST(KivStringGrowth, ConcatenationCapacities) {
  // A sum is sized from the joint length by the same rule, n + n/2 + 1. For n = 0 this gives 1,
  // not the 10 of a string built from "". Adding two null strings yields an empty string, so the
  // null state does not survive a sum.
  EXPECT_EQ((KivString("") + KivString("")).capacity(), 1);
  EXPECT_EQ((KivString() + KivString()).capacity(), 1);
  EXPECT_FALSE((KivString() + KivString()).isNull());
  KivString ab("ab");
  KivString sum = ab + KivString("cde");
  EXPECT_EQ(bytes(sum), "abcde");
  // The joint length is 5, hence 5 + 2 + 1 = 8.
  EXPECT_EQ(sum.capacity(), 8);
  EXPECT_EQ(sum.useCount(), 1);
  EXPECT_EQ((ab + "xyz").capacity(), 8);
  EXPECT_EQ(bytes("<" + ab), "<ab");

  KivString plusChar = KivString("abc") + 'd';
  EXPECT_EQ(bytes(plusChar), "abcd");
  EXPECT_EQ(plusChar.capacity(), 7);  // 3 + 2 + 2
  // Adding a char is sized differently from adding text: both capacities checked here are the left
  // length plus four, so a null left side gives 4.
  EXPECT_EQ((KivString() + 'q').capacity(), 4);
  EXPECT_EQ(bytes(KivString("") + 'q'), "q");
}

// ---- Null against empty -------------------------------------------------

TEST(KivStringNullEmpty, EveryComparisonForm) {
  KivString null;
  KivString empty("");
  // The == and != operators tell null from empty, while equals, compare and < treat both as the
  // same zero-length text. Code that switches from one form to the other changes its answer for
  // null strings.
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null != empty);
  EXPECT_TRUE(null == null);
  for (StringCmpMode m : {CaseInsensitive, CaseSensitive, ExactBytes}) {
    EXPECT_TRUE(null.equals(empty, m)) << m;
    EXPECT_TRUE(empty.equals(null, m)) << m;
    EXPECT_EQ(null.compare(empty, m), 0) << m;
  }
  EXPECT_FALSE(null < empty);
  EXPECT_FALSE(empty < null);

  // A null text pointer stands for the null string, so it equals a null KivString and differs from
  // an empty one. The text "" is the mirror case.
  EXPECT_TRUE(null == static_cast<const char*>(nullptr));
  EXPECT_FALSE(empty == static_cast<const char*>(nullptr));
  EXPECT_FALSE(null == "");
  EXPECT_TRUE(null != "");
  EXPECT_TRUE(empty == "");
  EXPECT_FALSE(empty != "");
  EXPECT_FALSE(null != static_cast<const char*>(nullptr));
  EXPECT_TRUE(empty != static_cast<const char*>(nullptr));
}

TEST(KivStringNullEmpty, BinaryForms) {
  KivString null;
  KivString empty("");
  OBinStream a, b, c, d;
  ASSERT_TRUE(null.writeBinary(&a));
  ASSERT_TRUE(empty.writeBinary(&b));
  ASSERT_TRUE(null.writeBinary_old(&c));
  ASSERT_TRUE(empty.writeBinary_old(&d));
  // F9 is the new form's null marker. It lies right above F8, the one-byte length for 120 bytes,
  // so it cannot be mistaken for a length. The old form has no such marker and writes a null
  // string like an empty one.
  EXPECT_EQ(hexOf(a), "F9");
  EXPECT_EQ(hexOf(b), "80");
  EXPECT_EQ(hexOf(c), "80");
  EXPECT_EQ(hexOf(d), "80");
  EXPECT_EQ(null.sizeBinary(), 1);
  EXPECT_EQ(empty.sizeBinary(), 1);

  // Starts with content, so that reading a null or an empty string has to replace it rather than
  // merely leave a fresh object as it was.
  KivString back("junk");
  IBinStream inNull(a);
  ASSERT_TRUE(back.readBinary(&inNull));
  EXPECT_TRUE(back.isNull());
  IBinStream inEmpty(b);
  ASSERT_TRUE(back.readBinary(&inEmpty));
  EXPECT_FALSE(back.isNull());
  EXPECT_TRUE(back.isEmpty());
  KivString old;
  IBinStream inOld(c);
  ASSERT_TRUE(old.readBinary_old(&inOld));
  EXPECT_FALSE(old.isNull());  // the old form has no null
  EXPECT_TRUE(old.isEmpty());
}

// ---- Comparison and ordering --------------------------------------------

TEST(KivStringOrder, LessThanTable) {
  // A byte of 0x80 is -128 as a signed char. The ordering compares the first byte signed and takes
  // a missing first byte as 0, so this string sorts before the empty string, the null string and
  // "A".
  const KivString high("\x80");
  struct Case {
    KivString a, b;
    bool less;
  } cases[] = {
      {high, KivString(""), true},
      {high, KivString(), true},
      {high, KivString("A"), true},
      {KivString("A"), high, false},
      {KivString(""), high, false},
      {KivString("ab"), KivString("abc"), true},
      {KivString("abc"), KivString("ab"), false},
      {KivString("abc"), KivString("abd"), true},
      {KivString("a\x90"), KivString("a\x10"), false},  // unsigned after the first byte
      {KivString("a\x10"), KivString("a\x90"), true},
      {KivString("abc"), KivString("abc"), false},
      {KivString(""), KivString("a"), true},
      {KivString("\xff"), KivString("\x80"), false},  // -1 against -128
      {KivString("\x80"), KivString("\xff"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.less) << hexOf(c.a) << " < " << hexOf(c.b);
}

TEST(KivStringOrder, CompareExactAndCaseSensitive) {
  // The result is a number whose size depends on where the strings part. A differing first byte
  // gives the signed difference, as in -128 - 65 = -193. A later byte gives just -1 or 1, compared
  // unsigned, so 0x90 is above 0x10. If one string is a prefix of the other, the length difference
  // counts: 2 - 4 = -2.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"b", "a", 1},        // first bytes: signed difference
      {"a", "d", -3},
      {"\x80", "A", -128 - 65},
      {"ab", "az", -1},     // later bytes: only the sign
      {"az", "ab", 1},
      {"a\x90", "a\x10", 1},
      {"abc", "ab", 1},     // then the length difference
      {"ab", "abcd", -2},
      {"same", "same", 0},
  };
  // Both modes must give the same numbers for this table. They part only in how equals treats a
  // NUL, which the table does not contain.
  for (StringCmpMode m : {CaseSensitive, ExactBytes})
    for (const Case& c : cases)
      EXPECT_EQ(KivString(c.a).compare(KivString(c.b), m), c.expected) << c.a << " vs " << c.b;
  EXPECT_EQ(KivString("abc").compare(KivString("abd")), -1);  // ExactBytes by default
}

TEST(KivStringOrder, CompareCaseInsensitiveFoldsWithUpcase) {
  // Both sides are folded to upper case before the difference is taken. The last row shows that
  // the folded bytes are still compared as signed: 'A' is 65 and 0xC0 is -64, so the result is
  // 129.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"Hello", "hELLO", 0},
      {"abc", "ABD", 'C' - 'D'},
      {"abc", "AB", 1},
      {"\xe9t\xe9", "\xc9T\xc9", 0},  // Latin-1 lower range folds onto upper
      {"a", "\xc0", 'A' - static_cast<signed char>('\xc0')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KivString(c.a).compare(KivString(c.b), CaseInsensitive), c.expected) << c.a;
}

TEST(KivStringOrder, EqualsModes) {
  // The explicit count of 4 is needed to keep the bytes after the NUL. Here a and b differ only
  // behind it, while a and c differ only in case in front of it.
  KivString a("Ab\0x", 4);
  KivString b("Ab\0y", 4);
  KivString c("aB\0x", 4);
  // ExactBytes goes through the whole length and finds x against y. The two text modes end at the
  // NUL and do not see that difference.
  EXPECT_FALSE(a.equals(b, ExactBytes));
  EXPECT_TRUE(a.equals(b, CaseSensitive));  // stops at the NUL
  EXPECT_FALSE(a.equals(c, CaseSensitive));
  EXPECT_TRUE(a.equals(c, CaseInsensitive));
  EXPECT_FALSE(a.equals(KivString("Ab")));
  EXPECT_TRUE(a.equals(a));
}

TEST(KivStringOrder, EqualityWithText) {
  KivString embedded("ab\0cd", 5);
  EXPECT_TRUE(embedded == "ab");  // bytes after an embedded NUL are not compared
  // Comparing with another KivString takes the full length of 5 into account, where comparing with
  // plain text stops at the NUL.
  EXPECT_FALSE(embedded == KivString("ab"));
  EXPECT_TRUE(KivString("abc") == "abc");
  EXPECT_FALSE(KivString("abc") == "abcd");
  EXPECT_TRUE(KivString("abc") != "ab");
}

TEST(KivStringOrder, SingleByteCaseFolding) {
  // Folding shifts whole ranges by 0x20: a to z, and 0xE0 to 0xFF onto 0xC0 to 0xDF. It does not
  // ask whether a byte is a letter, so 0xF7 and 0xD7 fold onto each other as well. 0xBF lies just
  // below the range and stays as it is.
  struct Case {
    unsigned char in, up, low;
  } cases[] = {
      {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'},
      {'0', '0', '0'}, {'[', '[', '['}, {0xE0, 0xC0, 0xE0}, {0xF7, 0xD7, 0xF7},
      {0xFF, 0xDF, 0xFF}, {0xC0, 0xC0, 0xE0}, {0xDF, 0xDF, 0xFF}, {0xBF, 0xBF, 0xBF},
  };
  for (const Case& c : cases) {
    char in = static_cast<char>(c.in);
    // The results are compared as unsigned char, because a plain char from 0xC0 upwards may be
    // negative and would then not match the table.
    EXPECT_EQ(static_cast<unsigned char>(KivString::UpcaseChar(in)), c.up) << int(c.in);
    EXPECT_EQ(static_cast<unsigned char>(KivString::LowcaseChar(in)), c.low) << int(c.in);
  }
}

// ---- Copy-on-write ------------------------------------------------------

TEST(KivStringCow, CopySharesUntilWritten) {
  KivString a("hello");
  KivString b(a);
  EXPECT_EQ(a.record(), b.record());
  EXPECT_EQ(a.useCount(), 2);
  KivString c;
  c = a;
  EXPECT_EQ(a.useCount(), 3);
  auto& sameC = c;  // self-assignment keeps the record
  c = sameC;
  EXPECT_EQ(a.useCount(), 3);
  EXPECT_EQ(bytes(c), "hello");
}

TEST(KivStringCow, EveryModifierIsolatesCopies) {
  using Mod = std::function<void(KivString&)>;
  // One entry for each way of writing to a string. A new modifier belongs in this list, since a
  // missing detach shows up only when another string shares the record.
  std::vector<std::pair<const char*, Mod>> mods = {
      {"unlink", [](KivString& s) { s.unlink(); s.chars()[0] = '!'; }},
      {"chars", [](KivString& s) { s.chars()[0] = '!'; }},
      {"+=text", [](KivString& s) { s += "!"; }},
      {"+=string", [](KivString& s) { s += KivString("!"); }},
      {"append char", [](KivString& s) { s.append('!'); }},
      {"append text", [](KivString& s) { s.append("!"); }},
      {"appendWithSep", [](KivString& s) { s.appendWithSep(1, ",", KivString("!")); }},
      {"appendWithSep string", [](KivString& s) { s.appendWithSep(KivString(","), KivString("!")); }},
      {"insert char", [](KivString& s) { s.insert(0, '!'); }},
      {"insert bytes", [](KivString& s) { s.insert(1, 2, "!!"); }},
      {"remove", [](KivString& s) { s.remove(0, 1); }},
      {"replace", [](KivString& s) { s.replace(0, 2, 1, "!"); }},
      {"setAll", [](KivString& s) { s.setAll('!'); }},
      {"resize", [](KivString& s) { s.resize(2); }},
      {"resize fill", [](KivString& s) { s.resize(2, '!'); }},
      {"resizeDataSafe", [](KivString& s) { s.resizeDataSafe(8, '!'); }},
      {"expandedTo", [](KivString& s) { s.expandedTo(8, '!'); }},
      {"setLength", [](KivString& s) { s.setLength(1); }},
      {"clear", [](KivString& s) { s.clear(); }},
      {"squeeze", [](KivString& s) { s.squeeze(); s.chars()[0] = '!'; }},
      {"setOptionByte", [](KivString& s) { s.setOptionByte(7); }},
      {"assign text", [](KivString& s) { s = "other"; }},
      {"nullify", [](KivString& s) { s.nullify(); }},
  };
  for (auto& m : mods) {
    KivString original("hello");
    KivString copy(original);
    // The newer of two sharing strings is changed. The older must keep its text and option byte,
    // and its use count must fall back to 1, which proves that the writer gave up its share.
    m.second(copy);
    EXPECT_EQ(bytes(original), "hello") << m.first;
    EXPECT_EQ(original.optionByte(), 0) << m.first;
    EXPECT_EQ(original.useCount(), 1) << m.first;

    KivString first("hello");
    KivString second(first);
    m.second(first);  // writing through the older name isolates the copy too
    EXPECT_EQ(bytes(second), "hello") << m.first;
  }
}

TEST(KivStringCow, DetachedCopyKeepsOptionByteAndCapacity) {
  KivString a("abc");
  a.setOptionByte(5);
  a.resize(3);
  KivString b(a);
  // The append has to detach b from a first. The new record takes over the option byte, since that
  // belongs to the string and not to the buffer.
  b.append('d');
  EXPECT_EQ(b.optionByte(), 5);
  EXPECT_EQ(a.optionByte(), 5);
  KivString c(a);
  c.unlink();
  // A plain unlink copies the capacity too, not just the used length, so a reserve survives the
  // detach.
  EXPECT_EQ(c.capacity(), a.capacity());
  EXPECT_NE(c.record(), a.record());
}

// Unlinking a null string gives it a record but no buffer. Then chars() is a null pointer and must
// not be written through until something has allocated, while c_str() still yields a readable
// empty text.
TEST(KivStringCow, NullBecomesEmptyOnUnlink) {
  KivString s;
  s.unlink();
  EXPECT_FALSE(s.isNull());
  EXPECT_EQ(s.capacity(), 0);
  EXPECT_EQ(s.chars(), nullptr);  // a record that was never given a buffer
  EXPECT_STREQ(s.c_str(), "");
  KivString t;
  t.clear();
  EXPECT_FALSE(t.isNull());
}

// ---- Views on foreign bytes ---------------------------------------------

TEST(KivStringView, WritableViewWritesInPlaceAndMovesWhenGrowing) {
  // The view covers five of the six bytes. The sixth is a guard that would reveal a terminator
  // written just behind the view.
  char foreign[6] = {'a', 'b', 'c', 'd', 'e', '#'};
  {
    KivString v = makeView(foreign, 5, StrData::BufferBorrowed);
    EXPECT_EQ(v.useCount(), 1);
    EXPECT_EQ(v.capacity(), 5);
    v.setAll('X', 1, 2);
    EXPECT_EQ(std::string(foreign, 5), "aXXde");  // written in place
    EXPECT_EQ(v.record()->buffer, foreign);
    EXPECT_TRUE(v == "aXXde");  // compared without reading past the view

    // The view is full at 5 of 5, so the sixth byte forces a move. The array lives on the stack,
    // so the old buffer must be dropped without being freed.
    v.append('f');  // growing moves the bytes into an own buffer
    EXPECT_NE(v.record()->buffer, foreign);
    EXPECT_EQ(v.record()->bufferMode, 0);
    EXPECT_EQ(bytes(v), "aXXdef");
    EXPECT_EQ(v.c_str()[6], 0);
  }
  EXPECT_EQ(foreign[5], '#');  // nothing written past the view
}

TEST(KivStringView, ReadOnlyViewDetachesBeforeWriting) {
  char foreign[4] = {'w', 'x', 'y', 'z'};
  // Borrowed means that the string must not free the buffer, read-only that it must not write to
  // it either. Without the second flag a sole user writes straight into the foreign bytes.
  const unsigned char mode = StrData::BufferBorrowed | StrData::BufferReadOnly;
  using Mod = std::function<void(KivString&)>;
  std::vector<Mod> mods = {
      [](KivString& s) { s.setAll('!'); },   [](KivString& s) { s.chars()[0] = '!'; },
      [](KivString& s) { s.remove(0, 2); },  [](KivString& s) { s.clear(); },
      [](KivString& s) { s.append('!'); },   [](KivString& s) { s.resize(2); },
      [](KivString& s) { s.setLength(1); },  [](KivString& s) { s.squeeze(); },
  };
  for (size_t i = 0; i < mods.size(); ++i) {
    KivString v = makeView(foreign, 4, mode);
    // A second string on the same view checks the other side of the detach: after v has moved
    // away, the reader must still point at the foreign bytes and read them unchanged.
    KivString reader(v);
    mods[i](v);
    EXPECT_NE(v.record()->buffer, foreign) << i;
    EXPECT_EQ(std::string(foreign, 4), "wxyz") << i;
    EXPECT_EQ(reader.record()->buffer, foreign) << i;
    EXPECT_EQ(bytes(reader), "wxyz") << i;
  }
  // Detaching the sole user releases the view record but never its buffer.
  KivString sole = makeView(foreign, 4, mode);
  // The option byte is kept in the record, not in the bytes, yet setting it detaches as well. The
  // own buffer is exact, 4 + 1 = 5, and now has the terminator that the view lacked.
  sole.setOptionByte(3);
  EXPECT_EQ(sole.useCount(), 1);
  EXPECT_EQ(sole.record()->bufferMode, 0);
  EXPECT_EQ(bytes(sole), "wxyz");
  EXPECT_EQ(sole.c_str()[4], 0);
  EXPECT_EQ(sole.capacity(), 5);
}

TEST(KivStringView, AssignmentOverViewLeavesForeignBytes) {
  char foreign[3] = {'p', 'q', 'r'};
  KivString v = makeView(foreign, 3, StrData::BufferBorrowed);
  // The new text does not fit into the three borrowed bytes, so the string must switch to a buffer
  // of its own. Clearing the borrowed mode matters, since otherwise that buffer would not be freed
  // later.
  v = "a longer replacement text";
  EXPECT_EQ(bytes(v), "a longer replacement text");
  EXPECT_EQ(std::string(foreign, 3), "pqr");
  EXPECT_EQ(v.record()->bufferMode, 0);
}

// ---- Editing primitives -------------------------------------------------

TEST(KivStringEdit, ResizeForms) {
  // The three fill forms differ in what they overwrite. resize with a fill char sets the whole
  // string, resizeDataSafe only the bytes added, and expandedTo does the same but ignores a target
  // below the current length.
  struct Case {
    const char* name;
    std::function<void(KivString&)> op;
    const char* expected;
  } cases[] = {
      {"resize fill", [](KivString& s) { s.resize(5, '-'); }, "-----"},
      {"resizeDataSafe", [](KivString& s) { s.resizeDataSafe(5, '-'); }, "ab---"},
      {"resizeDataSafe shorter", [](KivString& s) { s.resizeDataSafe(1, '-'); }, "a"},
      {"expandedTo shorter target", [](KivString& s) { s.expandedTo(1, '-'); }, "ab"},
      {"expandedTo longer", [](KivString& s) { s.expandedTo(4, '.'); }, "ab.."},
      {"resize shorter", [](KivString& s) { s.resize(1); }, "a"},
  };
  for (const Case& c : cases) {
    KivString s("ab");
    c.op(s);
    EXPECT_EQ(bytes(s), c.expected) << c.name;
    EXPECT_EQ(s.c_str()[s.length()], 0) << c.name;
  }
}

TEST(KivStringEdit, RemoveInsertReplaceSetAll) {
  // Ranges that run past the end are clipped, not refused: replacing 9 bytes from position 2 of
  // "abc" replaces just the "c", giving "ab!!". An insert position may equal the length, which
  // appends, but one beyond it changes nothing.
  struct Case {
    const char* name;
    std::function<void(KivString&)> op;
    const char* expected;
  } cases[] = {
      {"remove to end", [](KivString& s) { s.remove(1, 100); }, "a"},
      {"remove at length", [](KivString& s) { s.remove(3, 1); }, "abc"},
      {"remove middle", [](KivString& s) { s.remove(1, 1); }, "ac"},
      {"remove none", [](KivString& s) { s.remove(1, 0); }, "abc"},
      {"remove exact tail", [](KivString& s) { s.remove(1, 2); }, "a"},
      {"insert beyond", [](KivString& s) { s.insert(4, 'x'); }, "abc"},
      {"insert at end", [](KivString& s) { s.insert(3, 'x'); }, "abcx"},
      {"insert front", [](KivString& s) { s.insert(0, 'x'); }, "xabc"},
      {"insert bytes", [](KivString& s) { s.insert(1, 2, "XY"); }, "aXYbc"},
      {"insert zero", [](KivString& s) { s.insert(1, 0, "XY"); }, "abc"},
      {"replace shorter", [](KivString& s) { s.replace(0, 2, 1, "Z"); }, "Zc"},
      {"replace longer", [](KivString& s) { s.replace(1, 1, 3, "123"); }, "a123c"},
      {"replace same", [](KivString& s) { s.replace(2, 1, 1, "!"); }, "ab!"},
      {"replace past end clipped", [](KivString& s) { s.replace(2, 9, 2, "!!"); }, "ab!!"},
      {"setAll all", [](KivString& s) { s.setAll('.'); }, "..."},
      {"setAll range", [](KivString& s) { s.setAll('.', 1, 1); }, "a.c"},
      {"setAll clipped", [](KivString& s) { s.setAll('.', 2, 10); }, "ab."},
      {"setAll beyond", [](KivString& s) { s.setAll('.', 3, 1); }, "abc"},
  };
  for (const Case& c : cases) {
    KivString s("abc");
    c.op(s);
    EXPECT_EQ(bytes(s), c.expected) << c.name;
    // A terminator must follow the text after an edit, even one that shortened it or did nothing.
    EXPECT_EQ(s.c_str()[s.length()], 0) << c.name;
  }
}

// An edit that changes nothing must not cost a copy, so it has to check its range before it
// detaches. After five such calls both strings still share one record.
TEST(KivStringEdit, NoOpEditsDoNotDetachOrUnNull) {
  KivString s("abc");
  KivString copy(s);
  s.insert(4, 'x');
  s.insert(1, 0, "x");
  s.remove(3, 1);
  s.remove(0, 0);
  s.setAll('.', 5);
  EXPECT_EQ(s.record(), copy.record());

  KivString null;
  // The two ways of adding empty text differ on a null string: append leaves it null, while +=
  // turns it into an empty string.
  null.append("");
  EXPECT_TRUE(null.isNull());
  null += "";
  EXPECT_FALSE(null.isNull());
  EXPECT_TRUE(null.isEmpty());
}

TEST(KivStringEdit, AppendingAliasedBytes) {
  KivString s("abc");
  s += s;
  EXPECT_EQ(bytes(s), "abcabc");
  KivString t("xyz");
  // The argument points into the string's own buffer, which is replaced as the text grows, so the
  // bytes must be copied before the old buffer is freed. Five doublings take 3 bytes to 3 * 32 =
  // 96.
  for (int i = 0; i < 5; ++i) t += t.c_str();  // source inside the growing buffer
  EXPECT_EQ(t.length(), 3 * 32);
  EXPECT_EQ(bytes(t).substr(0, 6), "xyzxyz");
  KivString u("hello");
  // The source "llo" lies in the part that the insertion shifts to the right. Copying it after the
  // shift would pick up the wrong bytes.
  u.insert(0, 3, u.c_str() + 2);
  EXPECT_EQ(bytes(u), "llohello");
  KivString w("12345");
  // Source and target overlap in the same buffer, and the source must still be readable while the
  // new content is being set up.
  w = w.c_str() + 2;
  EXPECT_EQ(bytes(w), "345");
  KivString r("abcdef");
  // One byte is replaced by the five that follow it, so the tail "bcdef" is at once the source and
  // the part that has to move.
  r.replace(0, 1, 5, r.c_str() + 1);
  EXPECT_EQ(bytes(r), "bcdefbcdef");
}

// The separator goes in only between two non-empty texts. A null or empty addition leaves the
// string as it is, even null, and the first real text is added without a separator.
TEST(KivStringEdit, AppendWithSeparator) {
  KivString s;
  s.appendWithSep(2, ", ", KivString());
  EXPECT_TRUE(s.isNull());
  s.appendWithSep(2, ", ", KivString(""));
  EXPECT_TRUE(s.isNull());
  s.appendWithSep(2, ", ", KivString("a"));
  EXPECT_EQ(bytes(s), "a");
  s.appendWithSep(2, ", ", KivString("b"));
  s.appendWithSep(KivString("; "), KivString("c"));
  EXPECT_EQ(bytes(s), "a, b; c");
  s.appendWithSep(KivString("+"), s);  // appends the text as it was
  EXPECT_EQ(bytes(s), "a, b; c+a, b; c");
}

TEST(KivStringEdit, QuickAddAndQAdd) {
  KivString s("");
  s.quickAdd("abc", 3);
  EXPECT_EQ(bytes(s), "abc");
  EXPECT_EQ(s.c_str()[3], 0);
  // Nine more bytes make 12, beyond the initial capacity of 10, so this call has to grow the
  // buffer. It does not promise a terminator, which is why the test writes one before comparing
  // with plain text.
  s.qAdd(KivString("defghijkl"));
  EXPECT_EQ(s.length(), 12);
  EXPECT_GT(s.capacity(), 12);  // room for the terminator the caller writes
  s.chars()[12] = 0;
  EXPECT_TRUE(s == "abcdefghijkl");
  s.qAdd(KivString());
  EXPECT_EQ(s.length(), 12);
}

TEST(KivStringEdit, AssignmentForms) {
  KivString s("abc");
  KivString shared(s);
  s = "replacement";
  EXPECT_EQ(bytes(shared), "abc");
  EXPECT_EQ(bytes(s), "replacement");
  EXPECT_EQ(s.capacity(), 11 + 5 + 1);
  // Assigning "" gives the start capacity of 10 again instead of keeping the 17 bytes of the
  // previous text.
  s = "";
  EXPECT_EQ(s.capacity(), 10);
  // Assigning a null text pointer makes the string null, as construction from one does. Nullifying
  // it once more is harmless.
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.isNull());
  s.nullify();
  EXPECT_TRUE(s.isNull());
}

TEST(KivStringEdit, SetLengthShortensWithoutTerminator) {
  KivString s("abcdef");
  // Only the length is checked here, through bytes(), which does not depend on a terminator at the
  // new end. Code that passes c_str() on after setLength has to take care of that itself.
  s.setLength(2);
  EXPECT_EQ(s.length(), 2);
  EXPECT_EQ(bytes(s), "ab");
  s.setLength(1000);  // never beyond the buffer
  EXPECT_LT(s.length(), s.capacity());
}

TEST(KivStringEdit, CountAndAllSpace) {
  EXPECT_EQ(KivString("banana").count('a'), 3);
  EXPECT_EQ(KivString().count('a'), 0);
  // Counting runs over the full length, so the NUL is counted like any other byte and does not end
  // the search.
  EXPECT_EQ(KivString("a\0a", 3).count('\0'), 1);
  EXPECT_TRUE(KivString().isAllSpace());
  EXPECT_TRUE(KivString("").isAllSpace());
  EXPECT_TRUE(KivString(" \t\n\v\f\r").isAllSpace());
  EXPECT_FALSE(KivString(" x ").isAllSpace());
  // 0xA0 is the no-break space in Latin-1, but only the six ASCII white-space characters count
  // here.
  EXPECT_FALSE(KivString("\xa0").isAllSpace());
}

TEST(KivStringEdit, BinaryDigitsOfInt) {
  // The full width of the type is written, highest bit first and with leading zeros: 5 gives 29
  // zeros and "101". Negative values show their two's complement bits.
  EXPECT_EQ(bytes(KivString::binary<int>(5)), std::string(29, '0') + "101");
  EXPECT_EQ(bytes(KivString::binary<int>(-1)), std::string(32, '1'));
  EXPECT_EQ(bytes(KivString::binary<int>(INT_MIN)), "1" + std::string(31, '0'));
}

// ---- Binary forms -------------------------------------------------------

TEST(KivStringBinary, PackedLengthsAroundTheShortLimit) {
  // Up to 120 bytes the length is one byte, 0x80 + n, so 120 is F8. From 121 on it takes four
  // bytes. The new form writes them high byte first. The old form writes the high half the same
  // way but swaps the two bytes of the low half: 70000 is 00011170 in hex and becomes 00 01 70 11.
  struct Case {
    int n;
    const char* newHead;  // packed length
    const char* oldHead;  // old-form length
    int size;
  } cases[] = {
      {0, "80", "80", 1},
      {3, "83", "83", 4},
      {120, "F8", "F8", 121},
      {121, "00 00 00 79", "00 00 79 00", 125},
      {300, "00 00 01 2C", "00 00 2C 01", 304},
      {70000, "00 01 11 70", "00 01 70 11", 70004},
  };
  for (const Case& c : cases) {
    KivString s(c.n, 'q');
    OBinStream now, old;
    ASSERT_TRUE(s.writeBinary(&now));
    ASSERT_TRUE(s.writeBinary_old(&old));
    std::string headNew(c.newHead), headOld(c.oldHead);
    // Only the head is compared, since the dump goes on with the text bytes. The total size is
    // checked separately: 1 + 120 = 121, but 4 + 121 = 125.
    EXPECT_EQ(hexOf(now).substr(0, headNew.size()), headNew) << c.n;
    EXPECT_EQ(hexOf(old).substr(0, headOld.size()), headOld) << c.n;
    EXPECT_EQ(now.length(), c.size) << c.n;
    EXPECT_EQ(old.length(), c.size) << c.n;
    EXPECT_EQ(s.sizeBinary(), c.size) << c.n;

    KivString back, backOld;
    IBinStream in(now), inOld(old);
    ASSERT_TRUE(back.readBinary(&in)) << c.n;
    ASSERT_TRUE(backOld.readBinary_old(&inOld)) << c.n;
    EXPECT_EQ(back, s) << c.n;
    EXPECT_EQ(backOld, s) << c.n;
    // Nothing may be left over: a reader that took too few bytes would put the next value in the
    // stream out of step.
    EXPECT_EQ(in.bytesLeft(), 0);
    EXPECT_EQ(inOld.bytesLeft(), 0);
  }
}

TEST(KivStringBinary, OldFormExamples) {
  OBinStream os;
  ASSERT_TRUE(KivString("abc").writeBinary_old(&os));
  EXPECT_EQ(hexOf(os), "83 61 62 63");

  // FF is 0x80 + 127. The old reader accepts one-byte lengths up to 127 although the writer
  // changes to four bytes at 121, so it must not treat F9 to FF as special the way the new form
  // does.
  std::string in = "\xff" + std::string(127, 'k');
  IBinStream is(in.data(), static_cast<int64_t>(in.size()));
  KivString s;
  ASSERT_TRUE(s.readBinary_old(&is));
  EXPECT_EQ(s.length(), 127);
}

TEST(KivStringBinary, BytesWithNulRoundTrip) {
  // The literal is in two pieces because a hex escape takes in as many hex digits as follow, and
  // "\xffb" would be read as a single escape.
  KivString s("a\0\xff" "b", 4);
  OBinStream os;
  ASSERT_TRUE(s.writeBinary(&os));
  EXPECT_EQ(hexOf(os), "84 61 00 FF 62");
  KivString back;
  IBinStream is(os);
  ASSERT_TRUE(back.readBinary(&is));
  EXPECT_EQ(back, s);
}

TEST(KivStringBinary, TruncatedInputFails) {
  // Inputs with a NUL are built with an explicit length, which would otherwise end at the first
  // NUL. The rows cut the data inside the length or inside the text. For instance, 85 announces
  // five bytes but three follow, and 00 00 2C 01 announces 300 in the old form.
  struct Case {
    const char* name;
    std::string in;
    bool oldForm;
  } cases[] = {
      {"new: no length", "", false},
      {"new: short bytes", "\x85" "abc", false},
      {"new: long length cut", std::string("\x00\x00\x01", 3), false},
      {"new: unused first byte", "\xfa", false},
      {"old: no length", "", true},
      {"old: short bytes", "\x85" "abc", true},
      {"old: long header cut", std::string("\x00\x00\x2c", 3), true},
      {"old: long body cut", std::string("\x00\x00\x2c\x01xyz", 7), true},
  };
  for (const Case& c : cases) {
    IBinStream is(c.in.data(), static_cast<int64_t>(c.in.size()));
    KivString s("unchanged");
    bool ok = c.oldForm ? s.readBinary_old(&is) : s.readBinary(&is);
    EXPECT_FALSE(ok) << c.name;
    // A failed read leaves the target as it was, so the length must be checked against the input
    // before the string is changed.
    EXPECT_EQ(bytes(s), "unchanged") << c.name;
    unsigned char b = 0;
    // Even where bytes were still there, such as the three after 85, the stream gives out no more
    // after the failure. A caller can therefore read several values and see the failure at the
    // end.
    EXPECT_FALSE(is.read1(b)) << c.name;  // the stream is spent
  }
}

TEST(KivStringBinary, HugeStoredLengthAllocatesNothing) {
  // 2 GB announced, four bytes present: refused before any resize.
  std::string newForm("\x7f\xff\xff\xff" "abcd", 8);
  // 7F FF FF FF has its top bit clear and so is a four-byte length. Swapping the low half changes
  // nothing, so both forms read 2147483647 from it.
  std::string oldForm("\x7f\xff\xff\xff" "abcd", 8);
  KivString s("keep");
  int capBefore = s.capacity();
  IBinStream a(newForm.data(), 8);
  EXPECT_FALSE(s.readBinary(&a));
  IBinStream b(oldForm.data(), 8);
  EXPECT_FALSE(s.readBinary_old(&b));
  EXPECT_EQ(bytes(s), "keep");
  EXPECT_EQ(s.capacity(), capBefore);

  // A null target stays null after the failed read. It must not become an empty string on the way.
  KivString null;
  IBinStream c(newForm.data(), 8);
  EXPECT_FALSE(null.readBinary(&c));
  EXPECT_TRUE(null.isNull());
}

TEST(KivStringBinary, ReadIntoSharedStringDetaches) {
  OBinStream os;
  KivString("new").writeBinary(&os);
  KivString a("old");
  // Both strings share the record holding "old", so reading into b has to detach it first, like
  // any other write, or a would change along with it.
  KivString b(a);
  IBinStream is(os);
  ASSERT_TRUE(b.readBinary(&is));
  EXPECT_EQ(bytes(a), "old");
  EXPECT_EQ(bytes(b), "new");
}

}  // namespace kivstring_test
