// Tests of KivStringVector: construction helpers, queries, joining, CSV
// records, pattern searches, number conversion, unique names, sorting,
// mutators with copy-on-write, and both binary forms with malformed input.
#include "base/values/kivstringvector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/extreal.h"
#include "base/values/numvector.h"

namespace kivstringvector_test {

// Builds a list for the tests. A nullptr item becomes a null string, which is not the same as "".
KivStringVector sv(std::initializer_list<const char*> items) {
  KivStringVector v;
  // clear() turns the new null list into an empty one, so sv({}) is empty but not null; tests that
  // need a null list use KivStringVector() instead.
  v.clear();
  for (const char* s : items) v.append(s ? KivString(s) : KivString());
  return v;
}

// Makes lists comparable and printable, with null strings shown as "<null>" to tell them from
// empty ones. A null list and an empty list both give no items, so tests that care about the
// difference also check isNull().
std::vector<std::string> items(const GVector<KivString>& v) {
  std::vector<std::string> out;
  for (const KivString& s : v) out.push_back(s.isNull() ? "<null>" : std::string(s.data(), s.length()));
  return out;
}

using Items = std::vector<std::string>;

// Appends byte by byte so that zero bytes are kept; a C string literal would end at the first one.
// With no bytes the result is empty, not null.
KivString bytes(std::initializer_list<unsigned char> b) {
  KivString s("");
  for (unsigned char c : b) s.append(static_cast<char>(c));
  return s;
}

TEST(KivStringVectorBuild, ConstructorsAndCopies) {
  EXPECT_EQ(items(KivStringVector(3, "ab")), (Items{"ab", "ab", "ab"}));

  KivStringVector v = sv({"x", "y"});
  v.list("only");
  EXPECT_EQ(items(v), (Items{"only"}));

  const char* argv[] = {"prog", nullptr, "-v"};
  // The count decides the length here, so the nullptr in the middle becomes a null string.
  // copyFromList below has no count and stops at the first nullptr, and a null list pointer gives
  // an empty list, not a null one.
  v.copyFrom(3, argv);
  EXPECT_EQ(items(v), (Items{"prog", "<null>", "-v"}));

  const char* list[] = {"a", "b", nullptr};
  v.copyFromList(list);
  EXPECT_EQ(items(v), (Items{"a", "b"}));
  v.copyFromList(nullptr);
  EXPECT_FALSE(v.isNull());
  EXPECT_EQ(v.size(), 0);
}

// Numbers are padded with zeros to the width of the last one, start + n - 1, so that the names
// sort in order. For start 8 and n 3 the last is 10, two digits wide, hence "x08".
TEST(KivStringVectorBuild, Enumerate) {
  struct Case {
    const char* base;
    int n, start;
    Items want;
  } cases[] = {
      {"x", 3, 8, {"x08", "x09", "x10"}},
      {"x", 2, 99, {"x099", "x100"}},
      {"", 3, 0, {"0", "1", "2"}},
      {"x", 1, 0, {"x0"}},
      {"a%d", 2, 1, {"a%d1", "a%d2"}},  // the base is not a format
      {"x", 3, -1, {"x-1", "x0", "x1"}},  // width of start + n - 1
  };
  for (const Case& c : cases) {
    KivStringVector v;
    v.enumerate(c.base, c.n, c.start);
    EXPECT_EQ(items(v), c.want) << c.base << " " << c.n << " " << c.start;
  }

  KivStringVector v;
  v.enumerate("x", 12, 1);
  ASSERT_EQ(v.size(), 12);
  EXPECT_EQ(v[0], "x01");
  EXPECT_EQ(v[11], "x12");
  // A count of zero gives an empty list, a negative count a null one.
  v.enumerate("x", 0, 1);
  EXPECT_FALSE(v.isNull());
  EXPECT_EQ(v.size(), 0);
  v.enumerate("x", -1, 1);
  EXPECT_TRUE(v.isNull());
}

TEST(KivStringVectorBuild, ClearMakesEmptyAndSparesSharedCopies) {
  KivStringVector v;
  v.clear();
  EXPECT_FALSE(v.isNull());
  EXPECT_EQ(v.size(), 0);

  KivStringVector a = sv({"a", "b"});
  KivStringVector b = a;
  a.clear();
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(items(b), (Items{"a", "b"}));

  KivString s("kept");
  // One reference is s, the other the slot in c. A clear that only set the size to 0 would leave
  // the count at 2 and keep the text alive in the unused slot.
  KivStringVector c(1, s);
  EXPECT_EQ(s.useCount(), 2);
  c.clear();  // the slot lets go of its string
  EXPECT_EQ(s.useCount(), 1);
}

TEST(KivStringVectorBuild, ResizeSetAtFillsWithNullStrings) {
  KivStringVector v = sv({"a", "b", "c"});
  v.resize(1);  // the old strings still sit in the slots beyond the count
  v.resizeSetAt(3, "z");
  EXPECT_EQ(items(v), (Items{"a", "<null>", "<null>", "z"}));
  // An index inside the list replaces that string and does not shorten the list, despite the word
  // resize.
  v.resizeSetAt(0, "q");
  EXPECT_EQ(items(v), (Items{"q", "<null>", "<null>", "z"}));

  KivStringVector n;
  n.resizeSetAt(1, "b");
  EXPECT_EQ(items(n), (Items{"<null>", "b"}));

  // The text may be an element of the list itself.
  KivStringVector w = sv({"self"});
  // Index 200 forces the storage to grow while the text comes from slot 0 of that same storage, so
  // the text has to be held before the old slots go away.
  w.resizeSetAt(200, w[0]);
  EXPECT_EQ(w.size(), 201);
  EXPECT_EQ(w[200], "self");
}

TEST(KivStringVectorBuild, GetIfExistsAndResizeDataSafe) {
  KivStringVector v = sv({"a"});
  EXPECT_EQ(v.getIfExists(0, "d"), "a");
  EXPECT_EQ(v.getIfExists(1, "d"), "d");
  // The existing "a" survives the growth, and the fill string goes only into the new slot.
  v.resizeDataSafe(2, "f");
  EXPECT_EQ(items(v), (Items{"a", "f"}));
}

TEST(KivStringVectorBuild, FromNumVector) {
  NumVector<int> iv(3);
  iv.refData()[0] = -1;
  iv.refData()[1] = 0;
  iv.refData()[2] = 42;
  EXPECT_EQ(items(KivStringVector::fromNumVector(iv)), (Items{"-1", "0", "42"}));
  NumVector<double> rv(1, 0.5);
  // The expected text comes from ftoa, so the test ties the two conversions together without
  // fixing the exact digits.
  EXPECT_EQ(items(KivStringVector::fromNumVector(rv)), (Items{ftoa(0.5).c_str()}));
  EXPECT_TRUE(KivStringVector::fromNumVector(NumVector<int>()).isNull());
}

// With no strings the minimum is the largest 32-bit int, the neutral start of a minimum search, so
// callers must check for an empty list before using it as a length. A null string counts as length
// 0.
TEST(KivStringVectorQuery, Lengths) {
  EXPECT_EQ(KivStringVector().maxLength(), 0);
  EXPECT_EQ(KivStringVector().minLength(), 2147483647);
  EXPECT_EQ(sv({}).minLength(), 2147483647);
  KivStringVector v = sv({"abc", nullptr, "de"});
  EXPECT_EQ(v.maxLength(), 3);
  EXPECT_EQ(v.minLength(), 0);
}

// Strings with nothing in common give an empty prefix, while a list without strings gives a null
// one, so a caller can tell the two apart.
TEST(KivStringVectorQuery, MaxCommonPrefix) {
  struct Case {
    KivStringVector list;
    const char* want;
  } cases[] = {
      {sv({"abc"}), "abc"},           {sv({"abc", "abd"}), "ab"},
      {sv({"abc", "ab"}), "ab"},      {sv({"ab", "abc", "abx"}), "ab"},
      {sv({"abc", "xbc"}), ""},       {sv({"same", "same"}), "same"},
      {sv({"abc", "abd", "a"}), "a"}, {sv({"ABC", "abc"}), ""},
  };
  for (const Case& c : cases) {
    KivString p = c.list.maxCommonPrefix();
    EXPECT_FALSE(p.isNull()) << c.want;
    EXPECT_EQ(p, c.want) << c.list.join(",").c_str();
  }
  EXPECT_TRUE(sv({}).maxCommonPrefix().isNull());
  EXPECT_TRUE(KivStringVector().maxCommonPrefix().isNull());

  // Bytes are compared as they are, NUL included.
  KivStringVector z;
  z.append(KivString("a\0b", 3));
  z.append(KivString("a\0c", 3));
  // The shared part is 'a' and the NUL byte, so the length is 2. A comparison that stopped at NUL
  // would give another answer.
  EXPECT_EQ(z.maxCommonPrefix().length(), 2);
}

TEST(KivStringVectorQuery, Join) {
  KivStringVector v = sv({"1", "2", "3"});
  EXPECT_EQ(v.join("{", ",", "}"), "{1,2,3}");
  EXPECT_EQ(v.join(", "), "1, 2, 3");
  EXPECT_EQ(v.join(','), "1,2,3");
  EXPECT_EQ(sv({}).join("<", "--", ">"), "<>");
  // The opening and closing texts are written even for a null list. A null element adds no text
  // but keeps its separators, hence "a//b" below.
  EXPECT_EQ(KivStringVector().join("<", "--", ">"), "<>");
  EXPECT_EQ(sv({"a", nullptr, "b"}).join('/'), "a//b");
  KivString empty = KivStringVector().join(',');
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
}

// The two forms escape differently. The double-quoted one uses backslashes and turns a tab into
// \t; the single-quoted one leaves the tab as a raw byte and doubles a single quote inside the
// text.
TEST(KivStringVectorQuery, DressedForms) {
  KivStringVector v = sv({"a\t", "say \"hi\"", "it's"});
  EXPECT_EQ(items(v.dressed()), (Items{"\"a\\t\"", "\"say \\\"hi\\\"\"", "\"it's\""}));
  EXPECT_EQ(items(v.dressedSingleQuote()), (Items{"'a\t'", "'say \"hi\"'", "'it''s'"}));
}

TEST(KivStringVectorQuery, ToIVector) {
  bool ok = false;
  NumVector<int> iv = sv({"1", "-2", "30"}).toIVector(&ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(iv.size(), 3);
  EXPECT_EQ(iv[0], 1);
  EXPECT_EQ(iv[1], -2);
  EXPECT_EQ(iv[2], 30);

  for (const char* bad : {"7x", "", "1.5", "99999999999"}) {
    // Reset in each pass, so that a false afterwards was written by this call. The whole string
    // must be a number in int range: 99999999999 is above 2147483647 and fails just like "7x".
    ok = true;
    sv({"1", bad}).toIVector(&ok);
    EXPECT_FALSE(ok) << bad;
  }
  EXPECT_EQ(sv({"5"}).toIVector()[0], 5);  // the flag is optional
}

TEST(KivStringVectorQuery, ToRVectorPlain) {
  bool ok = true;
  // On failure the vector still has one value per string, and "2x" gives the 2 that was read
  // before the bad character. Only the flag tells that the text was not a clean number.
  NumVector<double> rv = sv({"1.5", "2x"}).toRVector(&ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(rv.size(), 2);
  EXPECT_EQ(rv[0], 1.5);
  EXPECT_EQ(rv[1], 2.0);

  rv = sv({"-1e3", "0.25"}).toRVector(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rv[0], -1000.0);
  for (const char* bad : {"", "abc", "1 "}) {
    ok = true;
    sv({bad}).toRVector(&ok);
    EXPECT_FALSE(ok) << bad;
  }
}

// With a qualifier vector of sufficient size, special texts are accepted and described by q: "<5"
// gives 5 with DBSPEC_BELOW, and the infinities give 1 or -1 with their own codes. Unreadable text
// becomes DBSPEC_ND and ok stays true, so callers in this mode must look at q to find bad entries.
TEST(KivStringVectorQuery, ToRVectorExtended) {
  KivStringVector v = sv({"ND", "<5", ">7", "+INF", "-INF", "3.5", "junk"});
  GVector<E_DBSPEC> q(v.size(), DBSPEC_PLAIN);
  bool ok = false;
  NumVector<double> rv = v.toRVector(&ok, &q);
  EXPECT_TRUE(ok);
  const E_DBSPEC wantQ[] = {DBSPEC_ND, DBSPEC_BELOW, DBSPEC_ABOVE, DBSPEC_PINF,
                            DBSPEC_MINF, DBSPEC_PLAIN, DBSPEC_ND};
  const double wantV[] = {0, 5, 7, 1, -1, 3.5};
  for (int i = 0; i < v.size(); ++i) EXPECT_EQ(q[i], wantQ[i]) << i;
  // Stops before "junk", whose numeric value has no meaning next to DBSPEC_ND.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rv[i], wantV[i]) << i;

  // A qualifier vector shorter than the list is not used.
  GVector<E_DBSPEC> shortQ(1, DBSPEC_PLAIN);
  // One qualifier for two strings is too few, so the plain rules apply: "ND" counts as an error
  // and shortQ is left as it was.
  sv({"ND", "1"}).toRVector(&ok, &shortQ);
  EXPECT_FALSE(ok);
  EXPECT_EQ(shortQ[0], DBSPEC_PLAIN);
}

TEST(KivStringVectorCsv, WriteAppendsOneRecord) {
  KivString out("head:");
  // The record is added after the existing text and gets no line end. A field is quoted when it
  // contains the separator, a quote or a newline, or starts with a blank; quotes inside are
  // doubled.
  sv({"abc", "a,b", "say \"x\"", " lead", "", "l\nf"}).writeAsCsvTo(out, ',');
  EXPECT_EQ(out, "head:abc,\"a,b\",\"say \"\"x\"\"\",\" lead\",,\"l\nf\"");

  KivString semi;
  // Quoting depends on the separator in use: with ';' the comma in "a,b" is plain text.
  sv({"a,b", "c;d"}).writeAsCsvTo(semi, ';');
  EXPECT_EQ(semi, "a,b;\"c;d\"");

  KivString none("x");
  sv({}).writeAsCsvTo(none, ',');
  EXPECT_EQ(none, "x");
}

// No list here ends in an empty string, since the reader drops an empty last field and such a list
// would come back one shorter. Empty strings further forward do survive.
TEST(KivStringVectorCsv, RoundTrips) {
  const KivStringVector lists[] = {
      sv({"a"}),
      sv({"a", "b", "c"}),
      sv({"with,comma", "with \"quotes\"", "multi\nline", " spaced ", "", "tail"}),
      sv({"\"", "\"\"", ",", ",,", "x"}),
  };
  for (char sep : {',', ';', '\t'}) {
    for (const KivStringVector& list : lists) {
      KivString rec;
      list.writeAsCsvTo(rec, sep);
      KivStringVector back;
      EXPECT_TRUE(back.fromCsvString(rec, sep)) << rec.c_str();
      EXPECT_EQ(items(back), items(list)) << rec.c_str();
    }
  }
}

TEST(KivStringVectorCsv, MalformedAndEdgeRecords) {
  struct Case {
    const char* text;
    bool ok;
    Items want;
  } cases[] = {
      {"a,\"b,\"\"c\"\"\",d", true, {"a", "b,\"c\"", "d"}},
      {"a,b,", true, {"a", "b"}},          // no empty last field
      {"a,,b", true, {"a", "", "b"}},
      {"a,\"b", false, {"a"}},             // unclosed quote: the field is lost
      {"\"a\"x,b", false, {"\"a\"x", "b"}},  // text after the closing quote
      {"a,b\r\n", true, {"a", "b"}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    // Starting from "old" shows that parsing replaces the list, even when it fails. On a failure
    // the fields that could be read remain, so the return value must be checked before the list is
    // used.
    KivStringVector v = sv({"old"});
    EXPECT_EQ(v.fromCsvString(c.text, ','), c.ok) << c.text;
    EXPECT_EQ(items(v), c.want) << c.text;
  }
  KivStringVector v = sv({"old"});
  // A null record gives a null list, whereas "" above gives one with no items. items() shows both
  // alike, hence the direct check.
  v.fromCsvString(KivString(), ',');
  EXPECT_TRUE(v.isNull());
}

TEST(KivStringVectorRegex, FindRegex) {
  KivStringVector v = sv({"alpha", "beta", "gamma", "delta"});
  int err = -7;
  // Both "beta" and "delta" match; the lowest index is returned.
  EXPECT_EQ(v.findRegex("ta$", &err), 1);
  EXPECT_EQ(v.findRegex("^g", &err), 2);
  EXPECT_EQ(v.findRegex("zeta", &err), -1);
  EXPECT_EQ(err, -7);  // only a compile error is stored
  // A bad pattern also returns -1, the same as no match, so only the error code separates the two
  // cases. The pointer may be null if the caller does not care.
  EXPECT_EQ(v.findRegex("(", &err), -1);
  EXPECT_NE(err, 0);
  EXPECT_NE(err, -7);
  EXPECT_EQ(v.findRegex("(", nullptr), -1);
  EXPECT_EQ(KivStringVector().findRegex("a"), -1);
}

TEST(KivStringVectorRegex, FindRegexAllAndGrep) {
  KivStringVector v = sv({"alpha", "beta", "gamma", "delta"});
  NumVector<int> all = v.findRegexAll("l");
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0], 0);
  EXPECT_EQ(all[1], 3);
  // No match and a pattern that fails to compile both give a null vector; again only err tells
  // them apart.
  EXPECT_TRUE(v.findRegexAll("q").isNull());
  int err = 0;
  EXPECT_TRUE(v.findRegexAll("[a", &err).isNull());
  EXPECT_NE(err, 0);

  // Passing 0 to the constructor leaves rx ready for grep, while m below is built from the pattern
  // alone and needs its own compile(0), which returns 0 on success.
  KivRegex rx("a$", 0);
  EXPECT_EQ(items(v.grep(rx)), items(v));
  KivRegex m("m");
  ASSERT_EQ(m.compile(0), 0);
  EXPECT_EQ(items(v.grep(m)), (Items{"gamma"}));
  // The second argument inverts the choice and keeps the strings that do not match, still in list
  // order.
  EXPECT_EQ(items(v.grep(m, true)), (Items{"alpha", "beta", "delta"}));
  KivRegex q("q", 0);
  EXPECT_TRUE(v.grep(q).isNull());
}

// The base itself is returned if it is free, otherwise the first free number from 1 is appended:
// with "x", "x1" and "x3" taken the result is "x2". The order argument has to describe the list
// truthfully: 1 promises ascending byte order, in which "a10" stands before "a2", and allows
// bisection; 0 promises nothing.
TEST(KivStringVectorNames, GetUniqueName) {
  struct Case {
    KivStringVector list;
    const char* base;
    int order;
    const char* want;
  } cases[] = {
      {sv({}), "a", 1, "a"},
      {KivStringVector(), "a", 0, "a"},
      {sv({"a", "a1", "a2"}), "a", 1, "a3"},
      {sv({"cmp", "cmp1"}), "cmp", 0, "cmp2"},
      {sv({"a2", "a", "a1"}), "a", 0, "a3"},          // unsorted: linear search
      {sv({"a", "a1", "a10", "a2"}), "a", 1, "a3"},   // sorted: bisection
      {sv({"b", "c"}), "a", 1, "a"},
      {sv({"A"}), "a", 0, "a"},                       // exact bytes
      {sv({"x", "x1", "x3"}), "x", 0, "x2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.list.getUniqueName(c.base, c.order), c.want) << c.base;

  // A null base differs from the empty string in the exact search.
  KivStringVector e = sv({""});
  // The list holds "", which a null base does not equal, so the null base is free and comes back
  // unchanged. The empty base is taken and gets the number 1.
  EXPECT_TRUE(e.getUniqueName(KivString(), 0).isNull());
  EXPECT_EQ(e.getUniqueName("", 0), "1");
}

TEST(KivStringVectorSort, SortAndTellOrder) {
  KivStringVector v = sv({"b", "a", "c", "ab"});
  // Shares the strings of v before the sort; it must keep the old order, so sort has to detach v
  // before moving anything.
  KivStringVector shared = v;
  v.sort(1);
  EXPECT_EQ(items(v), (Items{"a", "ab", "b", "c"}));
  EXPECT_EQ(items(shared), (Items{"b", "a", "c", "ab"}));
  v.sort(2);
  EXPECT_EQ(items(v), (Items{"c", "b", "ab", "a"}));
  v.sort(0);
  EXPECT_EQ(items(v), (Items{"a", "ab", "b", "c"}));

  KivStringVector w = sv({"b", "a", "c"});
  // The strings are sorted in place and the return value describes the move: "a" and "b" trade
  // places 0 and 1, and "c" stays at 2.
  NumVector<int> perm = w.sortTellOrder(1);
  EXPECT_EQ(items(w), (Items{"a", "b", "c"}));
  ASSERT_EQ(perm.size(), 3);
  EXPECT_EQ(perm[0], 1);
  EXPECT_EQ(perm[1], 0);
  EXPECT_EQ(perm[2], 2);

  KivStringVector one = sv({"x"});
  one.sort(2);
  EXPECT_EQ(items(one), (Items{"x"}));
}

// Only neighbours are compared, so the last "a" survives in the unsorted list. Sort first to
// remove all duplicates, as done for w.
TEST(KivStringVectorSort, Unique) {
  KivStringVector v = sv({"a", "a", "b", "a"});
  v.unique();
  EXPECT_EQ(items(v), (Items{"a", "b", "a"}));

  KivStringVector w = sv({"c", "a", "b", "a", "c"});
  w.sort(1);
  w.unique();
  EXPECT_EQ(items(w), (Items{"a", "b", "c"}));

  KivString s("dup");
  KivStringVector d(3, s);
  d.unique();
  EXPECT_EQ(d.size(), 1);
  EXPECT_EQ(s.useCount(), 2);  // the dropped slots released their copies
}

TEST(KivStringVectorEdit, AppendListsElementwise) {
  KivStringVector a = sv({"a", "b"});
  KivStringVector keep = a;
  a += sv({"1", "2"});
  EXPECT_EQ(items(a), (Items{"a1", "b2"}));
  EXPECT_EQ(items(keep), (Items{"a", "b"}));
  // The lists differ in length, so nothing is appended, not even to the first string.
  a += sv({"x"});
  EXPECT_EQ(items(a), (Items{"a1", "b2"}));
  // Both operands are the same list, so each string must be doubled exactly once from its old
  // text.
  a += a;
  EXPECT_EQ(items(a), (Items{"a1a1", "b2b2"}));
}

TEST(KivStringVectorEdit, EveryStringMutators) {
  KivStringVector v = sv({"AbC", "Ä", nullptr, "x"});
  KivStringVector keep = v;
  v.makeAllLower();
  EXPECT_EQ(v[0], "abc");
  EXPECT_EQ(keep[0], "AbC");

  KivStringVector r = sv({"abcd", "ab", "a", nullptr});
  // A string shorter than the count becomes empty, but a null string stays null.
  r.removeFirst(2);
  EXPECT_EQ(items(r), (Items{"cd", "", "", "<null>"}));
  r.removeFirst(0);
  EXPECT_EQ(items(r), (Items{"cd", "", "", "<null>"}));

  KivStringVector t = sv({"a", "b"});
  t.appendToAll(".x");
  t.prependToAll("p/");
  EXPECT_EQ(items(t), (Items{"p/a.x", "p/b.x"}));
  // The argument is one of the strings being changed. The second result ends in the old "p/a.x",
  // so the text must be held before slot 0 is altered; otherwise "p/b.x" would get the doubled
  // text.
  t.appendToAll(t[0]);
  EXPECT_EQ(items(t), (Items{"p/a.xp/a.x", "p/b.xp/a.x"}));
}

// These bytes fix the stored format, so a change here makes existing data unreadable. Small counts
// and lengths are one byte, 0x80 plus the number: 0x83 opens a list of three, 0x82 a string of two
// bytes. 0xF9 marks null for a list as well as for a string, and 0x80 means empty.
TEST(KivStringVectorBinary, CurrentFormBytes) {
  struct Case {
    KivStringVector list;
    KivString bytes;
  } cases[] = {
      {KivStringVector(), bytes({0xF9})},
      {sv({}), bytes({0x80})},
      {sv({"ab", nullptr, ""}), bytes({0x83, 0x82, 'a', 'b', 0xF9, 0x80})},
  };
  for (const Case& c : cases) {
    OBinStream os;
    ASSERT_TRUE(c.list.writeBinary(&os));
    EXPECT_EQ(KivString(os), c.bytes);
    IBinStream is(os);
    // Longer than any list read here, so leftovers from the old content would show up in the
    // comparison.
    KivStringVector back = sv({"old", "values", "here", "more"});
    ASSERT_TRUE(back.readBinary(&is));
    EXPECT_EQ(back.isNull(), c.list.isNull());
    EXPECT_EQ(items(back), items(c.list));
    EXPECT_EQ(is.bytesLeft(), 0);
  }
}

// Neither 300 strings nor a length of 500 fits in one byte, so this covers the longer count and
// length encodings that the byte tests above do not reach.
TEST(KivStringVectorBinary, LongListsRoundTrip) {
  KivStringVector v;
  v.enumerate("item", 300, 0);
  v.r(7) = KivString(500, 'z');
  for (bool old : {false, true}) {
    OBinStream os;
    ASSERT_TRUE(old ? v.writeBinary_old(&os) : v.writeBinary(&os));
    IBinStream is(os);
    KivStringVector back;
    ASSERT_TRUE(old ? back.readBinary_old(&is) : back.readBinary(&is));
    EXPECT_EQ(items(back), items(v));
    EXPECT_EQ(is.bytesLeft(), 0);
  }
}

TEST(KivStringVectorBinary, CurrentFormRejectsMalformedInput) {
  struct Case {
    KivString input;
    // Only the sign matters below: -1 means the count was rejected and the list must be untouched,
    // while 1 means the first string was already stored when the second one failed.
    int keptStrings;  // strings read before the failure
  } cases[] = {
      {bytes({}), -1},
      {bytes({0x7F, 0xFF, 0xFF, 0xFF, 0x81, 'a'}), -1},  // count far past the bytes
      {bytes({0x00, 0x00, 0x00, 0x05, 0x80, 0x80}), -1},  // 5 strings, 2 bytes
      {bytes({0x00, 0x00}), -1},                          // truncated count
      {bytes({0x82, 0x81, 'a', 0x85, 'b'}), 1},          // second string short
      {bytes({0x82, 0x81, 'a'}), 1},                      // second string missing
  };
  for (const Case& c : cases) {
    IBinStream is(c.input);
    KivStringVector v = sv({"keep"});
    EXPECT_FALSE(v.readBinary(&is)) << c.input.toHex().c_str();
    if (c.keptStrings < 0) {
      EXPECT_EQ(items(v), (Items{"keep"})) << c.input.toHex().c_str();
    } else {
      EXPECT_EQ(v[0], "a");
    }
    // A string takes at least one byte, so a count above the bytes left can be refused before
    // memory is reserved. For 00 00 00 05 that is 5 strings against 2 bytes.
    EXPECT_LE(v.capacity(), 8);  // nothing was sized from the stored count
  }
}

// The old form stores the count as four bytes with the lowest first, so 2 is 02 00 00 00, unlike
// the long counts of the current form, which put the highest byte first. It writes a null string
// as 0x80, the same as an empty one, and a null list as count 0, so both come back empty and not
// null.
TEST(KivStringVectorBinary, OldFormBytes) {
  OBinStream os;
  ASSERT_TRUE(sv({"abc", nullptr}).writeBinary_old(&os));
  EXPECT_EQ(KivString(os), bytes({2, 0, 0, 0, 0x83, 'a', 'b', 'c', 0x80}));
  IBinStream is(os);
  KivStringVector back;
  ASSERT_TRUE(back.readBinary_old(&is));
  EXPECT_EQ(items(back), (Items{"abc", ""}));  // the old form has no null string

  OBinStream on;
  ASSERT_TRUE(KivStringVector().writeBinary_old(&on));
  EXPECT_EQ(KivString(on), bytes({0, 0, 0, 0}));
  IBinStream in(on);
  KivStringVector e;
  ASSERT_TRUE(e.readBinary_old(&in));
  EXPECT_FALSE(e.isNull());
  EXPECT_EQ(e.size(), 0);
}

// With the lowest byte first, FF FF FF FF is -1 and FF FF FF 7F is 2147483647. Both must fail on
// the count itself; the last two inputs have an acceptable count and fail on the length of their
// string.
TEST(KivStringVectorBinary, OldFormRejectsMalformedInput) {
  const KivString inputs[] = {
      bytes({1, 0, 0}),                              // truncated count
      bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x80}),         // negative count
      bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x80}),   // count far past the bytes
      bytes({3, 0, 0, 0, 0x80, 0x80}),               // 3 strings, 2 bytes
      bytes({1, 0, 0, 0, 0x85, 'a'}),                // string short
      bytes({1, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}),   // huge old string length
  };
  for (const KivString& in : inputs) {
    IBinStream is(in);
    KivStringVector v = sv({"keep"});
    EXPECT_FALSE(v.readBinary_old(&is)) << in.toHex().c_str();
    EXPECT_LE(v.capacity(), 8);
  }
}

}  // namespace kivstringvector_test
