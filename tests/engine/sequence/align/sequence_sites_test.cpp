// Tests of the site operations of Sequence: adding with the range check,
// sites from range texts, finding, printing, the sites at a position,
// dropping sites outside a shortened sequence, sites following insertions
// and deletions, residue editing, and the sharing rule: a copy of a
// sequence keeps its sites whatever is done to the other, except for the
// structure string set in place.
#include <gtest/gtest.h>

#include <string>

#include "base/values/kivstring.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/residuesites.h"
#include "engine/sequence/align/sequence.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace sequence_sites_test {

using testsequence::lettersOf;
using testsequence::rangeOf;
using testsequence::sequenceOf;
using testsequence::siteOver;
using testsequence::str;

int deletedSites = 0;

// Counts its deletions, to see when the last holder lets a site go.
class CountedSite : public ASite {
public:
  CountedSite(int from, int to) { addSwissSiteRange(from, to, false, false); }
  ~CountedSite() override { ++deletedSites; }
};

ASite* named(ASite* site, const char* name, const char* key, const char* description) {
  if (name) site->texts.setAt(ASite::TextName, KivString(name));
  if (key) site->texts.setAt(ASite::TextKey, KivString(key));
  if (description) site->texts.setAt(ASite::TextDescription, KivString(description));
  return site;
}

std::string allRanges(const Sequence& s) {
  std::string out;
  for (int i = 0; i < s.sites.size(); ++i) out += (i ? " " : "") + rangeOf(s, i);
  return out;
}

TEST(SequenceSites, AddSiteChecksTheRange) {
  Sequence s = sequenceOf("ACGTACGT");
  struct Case {
    int from, to;
    bool ok;
  } cases[] = {{0, 7, true}, {3, 3, true}, {6, 8, false}, {-1, 2, false}};
  for (const Case& c : cases) EXPECT_EQ(s.addSite(siteOver(c.from, c.to)), c.ok) << c.from;
  EXPECT_EQ(allRanges(s), "1:8 4");
  EXPECT_TRUE(s.addSite(nullptr));
  EXPECT_EQ(s.sites.size(), 2);
  EXPECT_EQ(s.sites[0]->refCount, 1);

  // A refused site is deleted unless a handle holds it.
  deletedSites = 0;
  EXPECT_FALSE(s.addSite(new CountedSite(7, 9)));
  EXPECT_EQ(deletedSites, 1);
  URefPointer<ASite> held(new CountedSite(7, 9));
  EXPECT_FALSE(s.addSite(held));
  EXPECT_EQ(deletedSites, 1);
  EXPECT_EQ(held->refCount, 1);

  Sequence null;
  EXPECT_TRUE(null.addSite(new ASite()));  // no points: accepted
  EXPECT_FALSE(null.addSite(siteOver(0, 0)));
  ASite* open = new ASite();
  open->addSwissSiteRange(0, 0, true, true);
  EXPECT_TRUE(null.addSite(open));  // covers everything, but has no point
}

TEST(SequenceSites, SetSiteFromRangeText) {
  Sequence s = sequenceOf("ACGT");
  EXPECT_TRUE(s.setSite(KivString("3:5,8"), KivString("desc")));
  EXPECT_TRUE(s.setSite(KivString("2:100"), KivString()));  // not checked against the length
  EXPECT_FALSE(s.setSite(KivString("x"), KivString("bad")));
  EXPECT_FALSE(s.setSite(KivString("5,3"), KivString("bad")));
  ASSERT_EQ(s.sites.size(), 2);
  EXPECT_EQ(str(s.sites[0]->print()), "[3:5,8]desc");
  EXPECT_EQ(s.sites[0]->type, ASite::Plain);
  EXPECT_EQ(s.sites[0]->firstPoint(), 2);
}

TEST(SequenceSites, FindByKindNameAndCategory) {
  Sequence s = sequenceOf("ACGTACGT");
  s.addSite(named(siteOver(0, 1), nullptr, "DOMAIN", nullptr));
  s.addSite(named(new ASite_SStruct(), "ss", nullptr, nullptr));
  s.addSite(named(siteOver(2, 3, ASite::Domain), "", "DOMAIN", nullptr));
  EXPECT_EQ(s.findSiteByType(ASite::SStruct), 1);
  EXPECT_EQ(s.findSiteByType(ASite::Domain), 2);
  EXPECT_EQ(s.findSiteByType(ASite::Comment), -1);
  EXPECT_EQ(s.findSiteByName(KivString("ss")), 1);
  EXPECT_EQ(s.findSiteByName(KivString()), 0);  // null equals only null
  EXPECT_EQ(s.findSiteByName(KivString("")), 2);
  EXPECT_EQ(s.findSiteByName(KivString("SS")), -1);
  EXPECT_EQ(s.findSiteByCategory(KivString("DOMAIN")), 0);
  EXPECT_EQ(s.findSiteByCategory(KivString()), 1);
  EXPECT_EQ(Sequence().findSiteByType(0), -1);
}

TEST(SequenceSites, SitesAllAndSitesAt) {
  Sequence s = sequenceOf("ACGTACGTACGTACGTACGT");
  EXPECT_TRUE(s.sitesAll().isNull());
  s.addSite(named(siteOver(9, 19, ASite::Domain), nullptr, "DOMAIN", "kinase"));
  s.addSite(named(siteOver(2, 12), "loop", nullptr, "x"));
  ASite* tail = new ASite();
  tail->addSwissSiteRange(15, 0, false, true);
  s.addSite(tail);
  EXPECT_EQ(str(s.sitesAll()), "DOMAIN [10:20]kinase\nloop: [3:13]x\n[16:]\n");
  struct Case {
    int p;
    const char* text;  // null: the null string
  } cases[] = {
      {-1, nullptr}, {0, nullptr}, {2, "loop: [3:13]x"}, {10, "DOMAIN [10:20]kinaseloop: [3:13]x"},
      {13, "DOMAIN [10:20]kinase"}, {19, "DOMAIN [10:20]kinase[16:]"}, {20, nullptr},
  };
  for (const Case& c : cases) {
    KivString at = s.sitesAt(c.p);
    EXPECT_EQ(at.isNull(), c.text == nullptr) << c.p;
    if (c.text) {
      EXPECT_EQ(str(at), c.text) << c.p;
    }
  }
}

TEST(SequenceSites, RemoveIncorrectSitesAfterShortening) {
  deletedSites = 0;
  Sequence s = sequenceOf("ACGTACGTAC");
  s.addSite(new CountedSite(0, 3));
  s.addSite(new CountedSite(5, 9));
  s.addSite(new ASite());
  s.addSite(new CountedSite(2, 6));
  EXPECT_EQ(s.removeIncorrectSites(), 0);
  s.fromString(KivString("ACGTAC"));
  EXPECT_EQ(s.removeIncorrectSites(), 2);
  EXPECT_EQ(allRanges(s), "1:4 ");
  EXPECT_EQ(deletedSites, 2);  // released at once, not when the vector goes
  s.codes.destroy();
  EXPECT_EQ(s.removeIncorrectSites(), 1);  // a null sequence keeps only sites without points
  EXPECT_EQ(s.sites.size(), 1);
}

TEST(SequenceSites, DeleteSpaceCutsAndMovesSites) {
  Sequence s = sequenceOf("ACGTACGTACGTACGTACGT");
  const int ranges[][2] = {{12, 14}, {9, 14}, {0, 3}, {5, 9}, {3, 9}, {4, 20}};
  for (const auto& r : ranges) {
    ASite* site = new ASite();
    site->addSwissSiteRange(r[0], r[1], false, false);
    s.sites.append(URefPointer<ASite>(site));
  }
  s.deleteSpaceFromSites(5, 5);
  // [5, 9] goes; [3, 9] keeps [3, 4]; [4, 20] shrinks to [4, 15].
  EXPECT_EQ(allRanges(s), "8:10 6:10 1:4  4:5 5:16");
}

TEST(SequenceSites, EqualEndsAfterADeletionBecomeOnePointInTheSequence) {
  Sequence s = sequenceOf("ACGTACGTAC");
  s.addSite(siteOver(3, 9));
  s.deleteSpaceFromSites(4, 6);
  ASSERT_EQ(s.sites[0]->nData(), 1);
  EXPECT_EQ(rangeOf(s, 0), "4");
}

TEST(SequenceSites, InsertSpaceMovesPointsFromThePosition) {
  Sequence s = sequenceOf("ACGTACGTAC");
  s.addSite(siteOver(0, 1));
  s.addSite(siteOver(1, 4));
  s.addSite(siteOver(2, 2));
  s.addSite(siteOver(5, 9));
  s.insertSpaceToSites(2, 3);
  EXPECT_EQ(allRanges(s), "1:2 2:8 6 9:13");
  s.insertSpaceToSites(0, 0);
  s.deleteSpaceFromSites(0, -2);
  EXPECT_EQ(allRanges(s), "1:2 2:8 6 9:13");
}

TEST(SequenceSites, ResidueEditing) {
  struct Case {
    const char* what;
    const char* letters;
    const char* ranges;
  } cases[] = {
      {"hyphen at 2", "ACGTACGT", "1:2 4:7"},  // letters unchanged, sites moved
      {"K at 1", "AKCGTACGT", "1:3 4:7"},
      {"delete 1, 2", "ATACGT", "1 2:4"},
      {"insert xx1 at 1", "AXXCGTACGT", "1:5 6:9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sequence s = sequenceOf("ACGTACGT");
    s.addSite(siteOver(0, 1));
    s.addSite(siteOver(2, 5));
    std::string what = c.what;
    if (what == "hyphen at 2") s.insertChar(2, '-');
    if (what == "K at 1") s.insertChar(1, 'K');
    if (what == "delete 1, 2") s.delChars(1, 2);
    if (what == "insert xx1 at 1") s.insertString(1, KivString("xx1"));
    EXPECT_EQ(lettersOf(s), c.letters);
    EXPECT_EQ(allRanges(s), c.ranges);
  }
}

// Every edit of a copy leaves the original's sites as they were: the same
// site objects with the same ranges and texts.
TEST(SequenceSites, EditingACopyLeavesTheOriginal) {
  Sequence original = sequenceOf("ACGTACGTACGTACGT");
  original.addSite(named(siteOver(2, 5), "a", nullptr, nullptr));
  original.addSite(siteOver(8, 12));
  original.setSStructureString(KivString("__HHHH___EEE____"));
  const ASite* first = original.sites[0];
  const std::string before = allRanges(original);
  const std::string letters = lettersOf(original);

  struct Edit {
    const char* name;
    void (*apply)(Sequence&);
  } edits[] = {
      {"insert space", [](Sequence& c) { c.insertSpaceToSites(3, 2); }},
      {"delete space", [](Sequence& c) { c.deleteSpaceFromSites(4, 6); }},
      {"singletons", [](Sequence& c) { c.setSite(KivString("2:2"), KivString()); c.makeSingletons(); }},
      {"insert char", [](Sequence& c) { c.insertChar(0, 'W'); }},
      {"delete chars", [](Sequence& c) { c.delChars(0, 9); }},
      {"add site", [](Sequence& c) { c.addSite(siteOver(0, 0)); }},
      {"drop sites", [](Sequence& c) { c.fromString(KivString("AC")); c.removeIncorrectSites(); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    Sequence copy(original);
    e.apply(copy);
    EXPECT_EQ(allRanges(original), before);
    EXPECT_EQ(lettersOf(original), letters);
    EXPECT_EQ(original.sites.size(), 3);
    EXPECT_EQ(original.sites[0].get(), first);
    EXPECT_EQ(str(original.sites[0]->text(ASite::TextName)), "a");
    EXPECT_EQ(str(original.getSStructureString()), "__HHHH___EEE____");
  }
}

// The structure string is set in place: copies made before see it.
TEST(SequenceSites, SetSStructureStringChangesTheSharedSite) {
  Sequence s = sequenceOf("ACGTACGT");
  Sequence bare(s);
  ASSERT_TRUE(s.setSStructureString(KivString("HHHH____")));
  EXPECT_TRUE(bare.getSStructureString().isNull());  // the added site is the original's only
  Sequence earlier(s);
  ASSERT_TRUE(s.setSStructureString(KivString("__EEEE__")));
  EXPECT_EQ(str(earlier.getSStructureString()), "__EEEE__");
  EXPECT_EQ(earlier.sites[0].get(), s.sites[0].get());
}

}  // namespace sequence_sites_test
