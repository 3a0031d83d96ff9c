// Tests of the per-residue sites: structure strings to segments and back,
// segment lookup, rebuilding, kinds that follow removed segments, the
// structure string of a sequence; accessibility coding both ways, strings
// longer than the site, and values that follow residue insertions and
// deletions.
#include "engine/sequence/align/residuesites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/sequence/align/sequence.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace residuesites_test {

using testsequence::sequenceOf;
using testsequence::str;

// The kinds are counted, not terminated, so the size is passed along; the fallback to "" keeps a
// null data pointer of an empty site out of the string constructor.
std::string kindsOf(const ASite_SStruct& s) {
  return std::string(s.kinds.data() ? s.kinds.data() : "", s.kinds.size());
}

// The '?' fill exposes any position the writer leaves untouched, since no expected string contains
// that character.
std::string written(const ASite_SStruct& s, int n) {
  std::string out(n, '?');
  EXPECT_TRUE(s.writeToSeqLenString(&out[0], n));
  return out;
}

std::string written(const ASite_Surface& s, int n) {
  std::string out(n, '?');
  EXPECT_TRUE(s.writeVekAccessibility(&out[0], n));
  return out;
}

TEST(SStructSite, StringsToSegmentsAndBack) {
  struct Case {
    const char* text;
    // One-based text as toString(1) gives it: zero-based characters 2 to 5 of the first case read
    // 3:6, and a segment of one residue is a bare number.
    const char* range;
    // One letter per segment in order. A change of letter ends a segment even without a gap, so
    // HEH_G has four segments and its two H runs stay apart.
    const char* kinds;
  } cases[] = {
      {"__HHHH___EEE_", "3:6,10:12", "HE"},
      {"_____", "", ""},
      {"H", "1", "H"},
      {"HHEE", "1:2,3:4", "HE"},
      {"HEH_G", "1,2,3,5", "HEHG"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASite_SStruct site;
    // A length of -1 takes the whole terminated string; an empty one succeeds too and leaves no
    // segments.
    EXPECT_TRUE(site.fromSeqLenString(c.text, -1));
    EXPECT_EQ(str(site.toString(1)), c.range);
    EXPECT_EQ(kindsOf(site), c.kinds);
    EXPECT_EQ(site.nSegm(), static_cast<int>(std::string(c.kinds).size()));
    int n = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(written(site, n), c.text);
  }
}

TEST(SStructSite, LookupByPosition) {
  ASite_SStruct site;
  site.fromSeqLenString("__HHHH___EEE_", -1);
  // Positions are zero-based and both ends belong to a segment: H covers 2 to 5 and E covers 9 to
  // 11, so 12 already finds nothing. Positions outside the string give -1 and '_' as gaps do.
  struct Case {
    int p;
    int segment;
    char kind;
  } cases[] = {{-1, -1, '_'}, {0, -1, '_'}, {2, 0, 'H'}, {3, 0, 'H'}, {5, 0, 'H'}, {7, -1, '_'},
               {9, 1, 'E'},   {10, 1, 'E'}, {11, 1, 'E'}, {12, -1, '_'}, {500, -1, '_'}};
  for (const Case& c : cases) {
    EXPECT_EQ(site.segmByPoint(c.p), c.segment) << c.p;
    EXPECT_EQ(site.typeByIndex(c.p), c.kind) << c.p;
  }
  EXPECT_EQ(ASite_SStruct().segmByPoint(0), -1);
  EXPECT_EQ(written(site, 4), "__HH");  // clipped to the length asked for
  EXPECT_EQ(written(site, 16), "__HHHH___EEE____");
}

TEST(SStructSite, RebuildingKeepsOnlyTheNewKinds) {
  ASite_SStruct site;
  site.fromSeqLenString("HHH___EEE", -1);
  // Kinds left over from the first build would show up here as extra letters. The 'x' shows that a
  // letter other than the usual structure codes still makes a segment.
  site.fromSeqLenString("xxGG_", 4);  // only the first four characters
  EXPECT_EQ(kindsOf(site), "xG");
  EXPECT_EQ(str(site.toString(1)), "1:2,3:4");
}

TEST(SStructSite, AppendAfterTheLast) {
  ASite_SStruct site;
  site.fromSeqLenString("HH", -1);
  site.appendSStruct_h('E', 5, 7);
  // Appending '_' must add no segment. The written string would look the same either way at
  // position 9, so only the kinds check can tell.
  site.appendSStruct_h('_', 9, 9);
  site.appendSStruct_h('T', 10, 10);
  EXPECT_EQ(kindsOf(site), "HET");
  EXPECT_EQ(written(site, 12), "HH___EEE__T_");
}

TEST(SStructSite, RemovedSegmentsTakeTheirKinds) {
  ASite_SStruct site;
  site.fromSeqLenString("HH__EE__C", -1);
  // The argument counts segment end points, not residues: HH owns points 0 and 1, EE owns 2 and 3.
  // Naming either end drops the whole segment, and later points move down.
  site.removeRange(3);  // the right end of EE
  EXPECT_EQ(kindsOf(site), "HC");
  EXPECT_EQ(written(site, 9), "HH______C");
  site.removeRange(0);
  EXPECT_EQ(kindsOf(site), "C");
  site.removeRange(7);  // no such point
  EXPECT_EQ(kindsOf(site), "C");

  Sequence s = sequenceOf("ACGTACGTACGT");
  ASSERT_TRUE(s.setSStructureString(KivString("HHH__EEE__CC")));
  // Start and count: positions 3 to 7 go, which is the gap "__" and all of EEE. The 12 positions
  // less 5 leave the 7 compared below.
  s.deleteSpaceFromSites(3, 5);
  EXPECT_EQ(str(s.getSStructureString()).substr(0, 7), "HHH__CC");
  EXPECT_EQ(kindsOf(*dynamic_cast<ASite_SStruct*>(s.sites[0].get())), "HC");
}

TEST(SStructSite, StructureStringOfASequence) {
  Sequence s = sequenceOf("ACGTACGTACGTA");
  EXPECT_TRUE(s.getSStructureString().isNull());
  EXPECT_FALSE(s.setSStructureString(KivString("__HHHH___EEE")));  // one short
  // A refused string must not leave an empty site behind.
  EXPECT_TRUE(s.sites.isNull());
  ASSERT_TRUE(s.setSStructureString(KivString("__HHHH___EEE_")));
  ASSERT_EQ(s.sites.size(), 1);
  EXPECT_EQ(s.sites[0]->type, ASite::SStruct);
  EXPECT_EQ(str(s.getSStructureString()), "__HHHH___EEE_");
  ASSERT_TRUE(s.setSStructureString(KivString("EEEEEEEEEEEEE")));
  EXPECT_EQ(s.sites.size(), 1);  // rebuilt, not added
  EXPECT_EQ(str(s.getSStructureString()), "EEEEEEEEEEEEE");

  // An empty string that was set reads back as empty but not null; null is kept for a sequence
  // without a structure site.
  Sequence empty = sequenceOf("");
  ASSERT_TRUE(empty.setSStructureString(KivString("")));
  KivString none = empty.getSStructureString();
  EXPECT_FALSE(none.isNull());
  EXPECT_TRUE(none.isEmpty());

  // A kind-1 site that is no structure site gives no string and is not set.
  Sequence odd = sequenceOf("AC");
  odd.addSite(new ASite(ASite::SStruct));
  EXPECT_TRUE(odd.getSStructureString().isNull());
  EXPECT_FALSE(odd.setSStructureString(KivString("HH")));
}

TEST(SurfaceSite, Coding) {
  struct Case {
    // Unsigned, because 200 in a signed char would be negative and test the lower clamp instead of
    // the upper one.
    unsigned char c;
    int value;
  } fromText[] = {{'!', 0}, {' ', 0}, {'P', 125}, {127, 250}, {200, 250}};
  // Characters 33 ('!') to 127 map linearly onto 0 to 250: 'P' is 80, and (80 - 33) * 250 / 94 =
  // 125. Characters outside that span are clamped to its ends.
  for (const Case& c : fromText) EXPECT_EQ(ASite_Surface::valueOfChar(c.c), c.value) << int(c.c);
  EXPECT_EQ(ASite_Surface::charOfValue(0), '!');
  EXPECT_EQ(ASite_Surface::charOfValue(125), 'P');
  EXPECT_EQ(ASite_Surface::charOfValue(250), 127);
  EXPECT_EQ(ASite_Surface::charOfValue(255), 127);  // a stored byte past the scale
  EXPECT_EQ(ASite_Surface::valueOfChar(ASite_Surface::charOfValue(250)), 250);
  struct RealCase {
    double x;
    // The fraction times 250, clamped to 0 to 250 and rounded, not truncated: 0.002 * 250 = 0.5
    // gives 1. NAN needs its own outcome, as converting it to an integer is undefined.
    int value;
  } fromReal[] = {{0.5, 125}, {1.0, 250}, {1.5, 250}, {-0.2, 0}, {0.0, 0}, {0.002, 1}, {NAN, 0}};
  for (const RealCase& c : fromReal) EXPECT_EQ(ASite_Surface::valueOfReal(c.x), c.value) << c.x;
}

TEST(SurfaceSite, FromStringsAndReals) {
  ASite_Surface site;
  ASSERT_TRUE(site.fromVekAccessibility("!P\x7f", 3));
  EXPECT_EQ(str(site.toString(1)), "1:3");
  ASSERT_EQ(site.values.size(), 3);
  EXPECT_EQ(site.values[1], 125);
  EXPECT_EQ(written(site, 3), "!P\x7f");
  EXPECT_EQ(written(site, 5), "!P\x7f!!");  // no values past the site

  const double x[] = {0.5, 1.5, -0.2};
  ASSERT_TRUE(site.setAccessibility(3, x));
  EXPECT_EQ(written(site, 3), "P\x7f!");
  ASSERT_TRUE(site.setAccessibility(1, x));
  EXPECT_EQ(str(site.toString(1)), "1");
  // Length 0 wins over the text: the call succeeds and clears both the range and the values of the
  // earlier build.
  ASSERT_TRUE(site.fromVekAccessibility("PP", 0));
  EXPECT_EQ(site.nData(), 0);
  EXPECT_EQ(site.values.size(), 0);
  EXPECT_EQ(written(site, 2), "!!");
}

TEST(SurfaceSite, ValuesFollowResidueEdits) {
  struct Case {
    const char* what;
    int p, n;
    // A '!' marks an inserted residue, which reads as value 0. Deleting 9 from position 6 removes
    // just G and H, the two that remain.
    const char* after;
  } cases[] = {
      {"insert inside", 3, 2, "ABC!!DEFGH"},
      {"insert at the start", 0, 2, "!!ABCDEFGH"},
      {"delete inside", 2, 3, "ABFGH"},
      {"delete the start", 0, 2, "CDEFGH"},
      {"delete past the end", 6, 9, "ABCDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sequence s = sequenceOf("ACGTACGT");
    ASite_Surface* site = new ASite_Surface();
    site->fromVekAccessibility("ABCDEFGH", 8);
    s.addSite(site);
    std::string what = c.what;
    // The first six letters of the description choose the call, so a new insertion case must begin
    // with "insert"; other wording runs a deletion.
    if (what.compare(0, 6, "insert") == 0)
      s.insertSpaceToSites(c.p, c.n);
    else
      s.deleteSpaceFromSites(c.p, c.n);
    const ASite_Surface* now = dynamic_cast<const ASite_Surface*>(s.sites[0].get());
    int n = static_cast<int>(std::string(c.after).size());
    std::string expected;
    // Letters pass through the value coding and back, so the expectation holds even where that
    // rounding yields a neighbouring character.
    for (char ch : std::string(c.after))
      expected += ch == '!' ? '!' : ASite_Surface::charOfValue(ASite_Surface::valueOfChar(ch));
    EXPECT_EQ(written(*now, n), expected);
    // The written string cannot tell a stored 0 from a position outside the site, since both print
    // '!'. This check ties the number of values to the range the site now covers.
    EXPECT_EQ(now->values.size(), now->capacity(now->firstPoint(), now->lastPoint(), 1));
  }
}

}  // namespace residuesites_test
