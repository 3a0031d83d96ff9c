// Tests of ASite: the fresh site, feature ranges with open ends, the text
// form, copies that share and then detach, the plain kinds, the comment
// constructor and the collapse of equal range ends.
#include "engine/sequence/align/asite.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivstring.h"
#include "engine/sequence/align/residuesites.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace asite_test {

using testsequence::str;

std::string rangeText(const ASite& site) { return str(site.toString(1)); }

TEST(ASite, FreshSite) {
  ASite site(ASite::Domain);
  EXPECT_EQ(site.type, ASite::Domain);
  EXPECT_EQ(site.refCount, 0);
  EXPECT_EQ(site.nData(), 0);
  EXPECT_TRUE(site.isEmpty());
  ASSERT_EQ(site.texts.size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(site.texts[i].isNull());
  EXPECT_TRUE(site.colors.isNull());
  EXPECT_EQ(site.tag, 0u);
  EXPECT_EQ(site.number, -1);
  EXPECT_TRUE(site.text(7).isNull());
  EXPECT_TRUE(site.text(-1).isNull());
}

TEST(ASite, SwissRanges) {
  struct Case {
    int from, to;
    bool openFrom, openTo;
    bool ok;
    const char* range;
  } cases[] = {
      {4, 4, false, false, true, "5"},
      {3, 9, false, false, true, "4:10"},
      {7, 3, false, false, false, ""},
      {0, 9, true, true, true, ":"},
      {99, 19, true, false, true, ":20"},
      {4, -5, false, true, true, "5:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.to));
    ASite site;
    EXPECT_EQ(site.addSwissSiteRange(c.from, c.to, c.openFrom, c.openTo), c.ok);
    EXPECT_EQ(rangeText(site), c.range);
  }
  ASite all;
  all.addSwissSiteRange(0, 9, true, true);
  EXPECT_TRUE(all.isFullOpen());
  EXPECT_TRUE(all.contains(-1000));
  EXPECT_TRUE(all.contains(1000000));
}

TEST(ASite, SwissRangesMergeWithWhatIsCovered) {
  ASite site;
  site.addSwissSiteRange(2, 5, false, false);
  site.addSwissSiteRange(4, 8, false, false);
  EXPECT_EQ(rangeText(site), "3:9");
  site.addSwissSiteRange(20, 20, false, false);
  site.addSwissSiteRange(15, 0, false, true);  // absorbs the point 20
  EXPECT_EQ(rangeText(site), "3:9,16:");
}

TEST(ASite, Print) {
  ASite domain(ASite::Domain);
  domain.addSwissSiteRange(9, 19, false, false);
  domain.texts.setAt(ASite::TextKey, KivString("DOMAIN"));
  domain.texts.setAt(ASite::TextDescription, KivString("kinase"));
  EXPECT_EQ(str(domain.print()), "DOMAIN [10:20]kinase");
  domain.texts.setAt(ASite::TextName, KivString("K1"));
  EXPECT_EQ(str(domain.print()), "K1: DOMAIN [10:20]kinase");

  ASite bare;
  EXPECT_EQ(str(bare.print()), "[]");
  bare.texts = KivStringVector(1);  // as a record may store it
  bare.texts.setAt(0, KivString("only"));
  bare.addSwissSiteRange(2, 0, false, true);
  EXPECT_EQ(str(bare.print()), "only: [3:]");
}

TEST(ASite, CopiesShareUntilChanged) {
  ASite_Comment original(KivString("note"), 2, 4);
  original.colors.append(KivColor(0xFF00FF00u));
  original.tag = 7;
  original.number = 3;
  original.refCount = 5;
  URefPointer<ASite> copy(original.makeCopy());
  ASSERT_NE(dynamic_cast<ASite_Comment*>(copy.get()), nullptr);
  EXPECT_EQ(copy->refCount, 1);  // the holder's
  EXPECT_EQ(copy->type, ASite::Comment);
  EXPECT_EQ(copy->tag, 7u);
  EXPECT_EQ(copy->number, 3);
  EXPECT_EQ(copy->texts.data(), original.texts.data());
  EXPECT_EQ(copy->colors.data(), original.colors.data());
  EXPECT_EQ(rangeText(*copy), "3:6");

  copy->addSwissSiteRange(10, 12, false, false);
  copy->texts.setAt(ASite::TextDescription, KivString("changed"));
  EXPECT_EQ(rangeText(*copy), "3:6,11:13");
  EXPECT_EQ(rangeText(original), "3:6");
  EXPECT_EQ(str(original.text(ASite::TextDescription)), "note");
}

TEST(ASite, EveryKindCopiesAsItsClass) {
  URefPointer<ASite> sites[] = {new ASite(ASite::Plain), new ASite_SStruct(), new ASite_Surface(),
                                new ASite_3D(),          new ASite_Domain(),  new ASite_Comment()};
  for (int kind = 0; kind <= ASite::LastType; ++kind) {
    EXPECT_EQ(sites[kind]->type, kind);
    URefPointer<ASite> copy(sites[kind]->makeCopy());
    EXPECT_EQ(copy->type, kind);
    const ASite& made = *copy;
    const ASite& from = *sites[kind];
    EXPECT_EQ(typeid(made), typeid(from)) << kind;
  }
}

TEST(ASite, CommentRange) {
  struct Case {
    int first, length;
    const char* range;
  } cases[] = {{0, 1, "1"}, {4, 3, "5:7"}, {4, 0, ""}, {2147483640, 100, "2147483641:2147483648"}};
  for (const Case& c : cases) {
    ASite_Comment site(KivString("text"), c.first, c.length);
    EXPECT_EQ(rangeText(site), c.range) << c.first << " " << c.length;
    EXPECT_EQ(str(site.text(ASite::TextDescription)), "text");
  }
}

TEST(ASite, CollapseEqualEnds) {
  ASite site;
  ASSERT_TRUE(site.initFromString(KivString("3:3,5,8:8,10:12"), 1));
  ASSERT_TRUE(site.hasEqualEnds());
  site.collapseEqualEnds();
  EXPECT_FALSE(site.hasEqualEnds());
  EXPECT_EQ(rangeText(site), "3,5,8,10:12");
  EXPECT_EQ(site.nData(), 5);
  EXPECT_TRUE(site.contains(10));
  EXPECT_FALSE(site.contains(8) && site.contains(9));
}

TEST(ASite, ShiftPoints) {
  ASite site;
  site.addSwissSiteRange(2, 6, false, false);
  site.addSwissSiteRange(9, 9, false, false);
  EXPECT_TRUE(site.hasPointFrom(9));
  EXPECT_FALSE(site.hasPointFrom(10));
  site.shiftPointsFrom(6, 3);
  EXPECT_EQ(rangeText(site), "3:10,13");
  site.shiftPointsFrom(0, 4000000000LL);  // saturates
  EXPECT_EQ(site.lastPoint(), 2147483647);
}

}  // namespace asite_test
