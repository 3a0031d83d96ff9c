// Site lists: stepping over continued runs, counting, deleting, point texts
// and descriptions on lists made in code; finding, colouring and printing
// the sites that set site gives a sequence variable, a molecule and an
// alignment row.
#include "engine/sequence/align/sitelist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstringvector.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/commands/sites.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/energy/colorfixture.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace sitelist_test {

// One record of a list made in code.
struct Rec {
  const char* key;
  int from, to;
  bool continued = false;
  char kind = 'F';
  int points = 0;
  int pos3 = 0, pos4 = 0;
};

// Heap records in the order given, chained.
S_SWFT* listOf(std::initializer_list<Rec> recs) {
  S_SWFT* head = nullptr;
  S_SWFT** tail = &head;
  for (const Rec& r : recs) {
    S_SWFT* s = newSite();
    std::strncpy(s->key, r.key, sizeof s->key - 1);
    s->from = r.from, s->to = r.to, s->pos3 = r.pos3, s->pos4 = r.pos4;
    s->kind = r.kind;
    setSitePoints(s, r.points);
    if (r.continued) s->flags |= SITE_CONTINUED;
    *tail = s;
    tail = &s->next;
  }
  return head;
}

// "KEY:from" for every record from s on.
std::string records(const S_SWFT* s) {
  std::string t;
  for (; s; s = s->next) t += (t.empty() ? "" : " ") + std::string(s->key) + ":" + std::to_string(s->from);
  return t;
}

std::string found(const GVector<S_SWFT*>& v) {
  if (v.isNull()) return "null";
  std::string t;
  for (const S_SWFT* s : v) t += (t.empty() ? "" : " ") + std::string(s->key) + ":" + std::to_string(s->from);
  return t;
}

std::string pointText(const S_SWFT* s) {
  char* t = siteToString(s);
  std::string r = t ? t : "(null)";
  std::free(t);
  return r;
}

// A list freed after the test.
class SiteListTest : public testing::Test {
protected:
  void TearDown() override { siteDeleteAll(&list); }
  S_SWFT* list = nullptr;
};

TEST_F(SiteListTest, RunsOfOneKeyAreOneSite) {
  list = listOf({{"BINDING", 3, 4, true}, {"BINDING", 8, 9}, {"HELIX", 12, 20}});
  S_SWFT* helix = list->next->next;
  EXPECT_EQ(siteCount(list), 2);
  EXPECT_EQ(siteNext(list), helix);
  EXPECT_EQ(siteNext(list->next), helix);
  EXPECT_EQ(siteNext(helix), nullptr);
  EXPECT_EQ(siteByIndex(0, list), list);
  EXPECT_EQ(siteByIndex(1, list), helix);
  EXPECT_EQ(siteByIndex(2, list), nullptr);
  EXPECT_EQ(siteByIndex(-1, list), nullptr);
  EXPECT_EQ(siteLinkToNext(list), &list->next->next);
  EXPECT_EQ(siteLinkToNext(helix), &helix->next);
}

TEST_F(SiteListTest, AContinuationMarkBeforeAnotherKeyEndsTheSite) {
  list = listOf({{"BINDING", 3, 4, true}, {"METAL", 8, 9, true}, {"METAL", 11, 11, true}});
  EXPECT_EQ(siteCount(list), 2);
  EXPECT_EQ(siteNext(list), list->next);
  // The last record's mark with no successor ends its site too.
  EXPECT_EQ(siteNext(list->next), nullptr);
  EXPECT_EQ(siteLinkToNext(list->next), &list->next->next->next);
  EXPECT_FALSE(siteContains(7, list));
  EXPECT_TRUE(siteContains(10, list->next));
}

TEST(SiteList, NullArgumentsGiveNothing) {
  EXPECT_EQ(siteFirst(nullptr), nullptr);
  S_VASE bare = {};
  EXPECT_EQ(siteFirst(&bare), nullptr);
  EXPECT_EQ(siteNext(nullptr), nullptr);
  EXPECT_EQ(siteByIndex(0, nullptr), nullptr);
  EXPECT_EQ(siteCount(nullptr), 0);
  EXPECT_EQ(siteLinkToNext(nullptr), nullptr);
  EXPECT_FALSE(siteContains(-1, nullptr));
  siteDeleteAll(nullptr);
  siteDeleteByLinkTo(nullptr);
  S_SWFT* empty = nullptr;
  siteDeleteByLinkTo(&empty);
  siteDelete(&empty, nullptr);
  siteDelete(nullptr, nullptr);
  EXPECT_EQ(empty, nullptr);
  EXPECT_TRUE(siteIsAuxiliary(nullptr));
  EXPECT_EQ(siteColor(nullptr).rgba(), KivColor::Unknown);
  setSiteColor(nullptr, KivColor(0xFFFF0000u));
  EXPECT_EQ(pointText(nullptr), "");
  EXPECT_TRUE(siteFindInSeq(nullptr, -1, nullptr).isNull());
  EXPECT_TRUE(siteFindInMol(nullptr, -1, nullptr).isNull());
  EXPECT_TRUE(siteFindInAli(nullptr, 0, 0, nullptr).isNull());
}

TEST_F(SiteListTest, ContainsLooksAtEveryRangeOfTheSite) {
  list = listOf({{"DOMAIN", 5, 9, true}, {"DOMAIN", 20, 22}, {"DOMAIN", 30, 31}});
  struct Case {
    int p;
    bool in;
  } cases[] = {{-1, true}, {-2, false}, {3, false}, {4, true},  {8, true},   {9, false},
               {18, false}, {19, true}, {21, true}, {22, false}, {29, false}};
  for (const Case& c : cases) EXPECT_EQ(siteContains(c.p, list), c.in) << c.p;
  // The third record is a site of its own.
  EXPECT_TRUE(siteContains(29, list->next->next));
}

TEST_F(SiteListTest, DeletingASiteFreesItsWholeRun) {
  struct Case {
    int site;  // index of the site deleted
    const char* left;
  } cases[] = {
      {0, "HELIX:12 TURN:30 TURN:33"},
      {1, "BINDING:3 BINDING:8 TURN:30 TURN:33"},
      {2, "BINDING:3 BINDING:8 HELIX:12"},
  };
  for (const Case& c : cases) {
    siteDeleteAll(&list);
    list = listOf({{"BINDING", 3, 4, true}, {"BINDING", 8, 9}, {"HELIX", 12, 20}, {"TURN", 30, 31, true},
                   {"TURN", 33, 34}});
    siteDelete(&list, siteByIndex(c.site, list));
    EXPECT_EQ(records(list), c.left) << c.site;
  }
  // A record of another list changes nothing.
  S_SWFT* other = listOf({{"METAL", 1, 1}});
  siteDelete(&list, other);
  EXPECT_EQ(records(list), "BINDING:3 BINDING:8 HELIX:12");
  siteDeleteAll(&other);
  EXPECT_EQ(other, nullptr);
  // A record inside a run goes with the rest of its run; the run's first
  // record then ends its site.
  siteDelete(&list, list->next);
  EXPECT_EQ(records(list), "BINDING:3 HELIX:12");
  EXPECT_EQ(siteCount(list), 2);
}

TEST_F(SiteListTest, DeletingByLinkLeavesTheLinkAtTheNextSite) {
  list = listOf({{"HELIX", 1, 4}, {"BINDING", 5, 6, true}, {"BINDING", 8, 9}, {"TURN", 12, 13}});
  S_SWFT* turn = list->next->next->next;
  siteDeleteByLinkTo(&list->next);
  EXPECT_EQ(list->next, turn);
  EXPECT_EQ(records(list), "HELIX:1 TURN:12");
  siteDeleteByLinkTo(&list);
  EXPECT_EQ(list, turn);
  siteDeleteByLinkTo(&list);
  EXPECT_EQ(list, nullptr);
}

// Descriptions are replaced in the space they live in: a started shell.
class SiteDescriptionTest : public testshell::ShellOutputTest {};

TEST_F(SiteDescriptionTest, AppendingInsideTheClosingParenthesis) {
  struct Case {
    const char* de;
    const char* text;
    const char* after;  // null: no description
  } cases[] = {
      {"binds Zn (A12)", "B7", "binds Zn (A12,B7)"},
      {"binds Zn (A12)", "A12", "binds Zn (A12)"},
      {"binds Zn", "B7", "binds Zn"},
      {"binds Zn (A12)   ", "B7", "binds Zn (A12,B7)"},
      {"(x) binds", "y", "(x) binds"},
      {")", "B7", ",B7)"},
      {"   ", "B7", "   "},
      {nullptr, "B7", nullptr},
  };
  for (const Case& c : cases) {
    S_SWFT* s = newSite();
    if (c.de) s->de = strdup(c.de);
    EXPECT_EQ(appendSiteDescription(s, c.text), 1) << (c.de ? c.de : "(null)");
    if (c.after) EXPECT_STREQ(s->de, c.after) << c.de;
    else EXPECT_EQ(s->de, nullptr);
    freeSWFT(s);
  }
}

TEST_F(SiteListTest, PointTextsOfPairsAndPointSites) {
  struct Case {
    std::initializer_list<Rec> recs;
    const char* text;
  } cases[] = {
      {{{"DISULFID", 22, 95, false, 's'}}, "22,95"},
      {{{"THIOETH", 4, 9, false, 't'}}, "4,9"},
      {{{"SITE", 10, 40, false, 'F', 3, 77}}, "10,40,77"},
      {{{"SITE", 10, 40, false, 'F', 4, 77, 80}}, "10,40,77,80"},
      {{{"SITE", 10, 40, false, 'F', 2}}, "10,40"},
      {{{"DISULFID", 22, 95, true, 's'}, {"DISULFID", 30, 41, false, 's'}}, "22,95,30,41"},
      {{{"SITE", 1, 2, true, 'F', 3, 7}, {"SITE", 9, 9, false, 'F', 3, 12}}, "1,2,7,12"},
      // Plain ranges and single residues give nothing.
      {{{"DOMAIN", 5, 9}}, ""},
      {{{"DISULFID", 22, 22, false, 's'}}, ""},
      {{{"SITE", 6, 6, false, 'F', 2}}, ""},
      // The next site's records are not part of the text.
      {{{"DISULFID", 22, 95, true, 's'}, {"THIOETH", 3, 5, false, 't'}}, "22,95"},
  };
  for (const Case& c : cases) {
    siteDeleteAll(&list);
    list = listOf(c.recs);
    EXPECT_EQ(pointText(list), c.text) << records(list);
  }
}

TEST(SiteList, AuxiliarySitesAreTheStructureAndAccessibilityMirrors) {
  struct Case {
    const char* key;
    bool auxiliary;
  } cases[] = {{"SECSTRUC", true}, {"SURF_ACC", true}, {"SECSTRU", false}, {"secstruc", false},
               {"HELIX", false},   {"", false}};
  for (const Case& c : cases) {
    S_SWFT* s = listOf({{c.key, 1, 2}});
    EXPECT_EQ(siteIsAuxiliary(s), c.auxiliary) << c.key;
    freeSWFT(s);
  }
}

// Colours against the built-in palette.
class SiteColorTest : public colorfixture::PaletteTest {};

TEST_F(SiteColorTest, ColoursAreStoredAsTheNearestPaletteEntry) {
  S_SWFT* s = newSite();
  EXPECT_EQ(siteColor(s).rgba(), KivColor::Unknown);
  ASSERT_GT(nkr, 10);
  const int index = vkfnkr("red");
  ASSERT_GT(index, 0);
  const S_KRCD& red = kr[index];
  const KivColor exact(red.r, red.g, red.b);
  setSiteColor(s, exact);
  EXPECT_EQ(s->color, index);
  EXPECT_EQ(siteColor(s).rgba(), exact.rgba());
  EXPECT_EQ(siteColor(s).alpha(), 0xFF);
  // A colour near red takes red's entry and gives red back.
  setSiteColor(s, KivColor(0xFF000000u | (exact.red() - 3) << 16 | exact.green() << 8 | exact.blue()));
  EXPECT_EQ(s->color, index);
  EXPECT_EQ(siteColor(s).rgba(), exact.rgba());
  setSiteColor(s, KivColor());
  EXPECT_EQ(s->color, 0);
  EXPECT_EQ(siteColor(s).rgba(), KivColor::Unknown);
  // A palette value outside [0, 1] stays in its own channel.
  const S_KRCD kept = kr[index];
  kr[index].r = 1.5f;
  kr[index].g = -0.5f;
  kr[index].b = 0.2f;
  s->color = static_cast<unsigned char>(index);
  EXPECT_EQ(siteColor(s).rgba(), 0xFFFF0000u | KivColor::colorF(0.2f));
  kr[index] = kept;
  freeSWFT(s);
}

// Sites made by set site on sequence variables and molecules.
class SiteFindTest : public buildfixture::BuildScriptTest {
protected:
  S_VASE* sequence(const char* name, const std::string& letters) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    s->se = msncpy(letters.c_str(), -1);
    s->length = static_cast<int>(letters.size());
    return s;
  }
  static KivStringVector keys(std::initializer_list<const char*> names) {
    KivStringVector v;
    for (const char* n : names) v.append(n ? KivString(n) : KivString());
    return v;
  }
  S_ML* molecule(const char* name) {
    for (S_ML* ml = sh->firstObject ? sh->firstObject->firstMol : nullptr; ml; ml = ml->next)
      if (!std::strcmp(ml->name, name)) return ml;
    return nullptr;
  }
};

TEST_F(SiteFindTest, SitesOfASequenceByResidueAndKey) {
  S_VASE* s = sequence("sq", std::string(100, 'A'));
  run("set site sq {3,9} \"pocket\" type=\"ACT_SITE\"\n");
  run("set site sq {2,4,6,7} \"helix\" type=\"HELIX\"\n");
  run("set site sq {22,95} \"bridge\" type=\"DISULFID\"\n");
  ASSERT_EQ(reported, "");
  S_SWFT* first = siteFirst(s);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(records(first), "ACT_SITE:3 HELIX:2 HELIX:6 DISULFID:22");
  EXPECT_EQ(siteCount(first), 3);
  // Kinds and classes come from the keys.
  EXPECT_EQ(first->kind, 'A');
  EXPECT_EQ(first->ftclass & 15, 4);
  EXPECT_EQ(siteByIndex(2, first)->kind, 's');
  EXPECT_EQ(siteByIndex(2, first)->ftclass & 15, 3);
  const KivStringVector helix = keys({"HELIX"});
  const KivStringVector two = keys({"DISULFID", "ACT_SITE"});
  const KivStringVector none;
  const KivStringVector empty(0);
  const KivStringVector nullKey = keys({nullptr});
  struct Case {
    int p;
    const KivStringVector* keys;
    const char* sites;
  } cases[] = {
      {-1, nullptr, "ACT_SITE:3 HELIX:2 DISULFID:22"},
      {2, nullptr, "ACT_SITE:3 HELIX:2"},
      // The second range of the helix finds its first record.
      {5, nullptr, "ACT_SITE:3 HELIX:2"},
      {4, nullptr, "ACT_SITE:3"},
      {9, nullptr, "null"},
      {50, nullptr, "DISULFID:22"},
      {99, nullptr, "null"},
      {-1, &helix, "HELIX:2"},
      {5, &two, "ACT_SITE:3"},
      {-1, &two, "ACT_SITE:3 DISULFID:22"},
      {50, &helix, "null"},
      {-1, &none, "ACT_SITE:3 HELIX:2 DISULFID:22"},
      {-1, &empty, "null"},
      {-1, &nullKey, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(found(siteFindInSeq(s, c.p, c.keys)), c.sites) << c.p;
  // Printing: the disulfide gives its two residues, the ranges nothing.
  EXPECT_EQ(pointText(siteByIndex(2, first)), "22,95");
  EXPECT_EQ(pointText(first), "");
  // Deleting the helix leaves the two others.
  siteDelete(&s->seex->sites, siteByIndex(1, first));
  EXPECT_EQ(records(siteFirst(s)), "ACT_SITE:3 DISULFID:22");
  // A sequence on the shared extension has no sites.
  EXPECT_TRUE(siteFindInSeq(sequence("bare", "ACD"), -1, nullptr).isNull());
}

TEST_F(SiteFindTest, SitesOfAMoleculeAndTheirColours) {
  readUbiquitin();
  run("set site a_1ubi.a/5:7,10 \"my site\" type=\"BINDING\"\n");
  run("set site a_1ubi.a/20 \"other\" type=\"METAL\"\n");
  S_ML* a = molecule("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(records(a->sites), "BINDING:5 BINDING:10 METAL:20");
  EXPECT_EQ(a->sites->kind, 'B');
  const KivStringVector metal = keys({"METAL"});
  struct Case {
    int p;
    const KivStringVector* keys;
    const char* sites;
  } cases[] = {
      {4, nullptr, "BINDING:5"}, {6, nullptr, "BINDING:5"}, {7, nullptr, "null"},  {9, nullptr, "BINDING:5"},
      {19, nullptr, "METAL:20"}, {19, &metal, "METAL:20"},  {9, &metal, "null"},   {-1, nullptr, "BINDING:5 METAL:20"},
      {-1, &metal, "METAL:20"},
  };
  for (const Case& c : cases) EXPECT_EQ(found(siteFindInMol(a, c.p, c.keys)), c.sites) << c.p;
  // Colour the sites found at residue 10 and read the colour back.
  nkr = 0;
  ASSERT_EQ(rd_krcd(0), 1);
  const int index = vkfnkr("yellow");
  ASSERT_GT(index, 0);
  const KivColor yellow(kr[index].r, kr[index].g, kr[index].b);
  const GVector<S_SWFT*> at10 = siteFindInMol(a, 9, nullptr);
  ASSERT_EQ(at10.size(), 1);
  setSiteColor(at10[0], yellow);
  EXPECT_EQ(siteColor(a->sites).rgba(), yellow.rgba());
  EXPECT_EQ(siteColor(siteNext(a->sites)).rgba(), KivColor::Unknown);
}

TEST_F(SiteFindTest, SitesOfAnAlignmentRowFollowItsColumnMap) {
  S_VASE* s = sequence("first", "ACDEFGHIKL");
  S_VASE* t = sequence("second", "CDWFGHIKLM");
  run("set site first {2,4} \"loop\" type=\"TURN\"\n");
  run("set site second {1,2} \"start\" type=\"SIGNAL\"\n");
  // first one column ahead of second: A- CC DD EW ... L L -M
  std::vector<int> r1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
  std::vector<int> r2 = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int* rows[2] = {r1.data(), r2.data()};
  S_VASE* members[2] = {s, t};
  S_VAAL a = {};
  std::strcpy(a.name, "ali");
  a.nseq = 2;
  a.length = 11;
  a.se = members;
  a.al = rows;
  struct Case {
    int row, column;
    const char* sites;
  } cases[] = {
      {0, 1, "TURN:2"},   {0, 3, "TURN:2"},  {0, 4, "null"},   {0, 10, "null"},  // a gap
      {1, 0, "null"},     {1, 1, "SIGNAL:1"}, {1, 2, "SIGNAL:1"}, {1, 3, "null"},
      // Rows and columns outside the alignment hold no residue.
      {2, 1, "null"},     {-1, 1, "null"},   {0, 11, "null"},  {0, -1, "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(found(siteFindInAli(&a, c.row, c.column, nullptr)), c.sites) << c.row << "," << c.column;
  // p -1 of a sequence is every site; the gap of a row is none.
  EXPECT_EQ(found(siteFindInSeq(t, -1, nullptr)), "SIGNAL:1");
  EXPECT_EQ(found(siteFindInAli(&a, 1, 0, nullptr)), "null");
}

TEST_F(SiteFindTest, ScratchDescriptionsStayInTheScratch) {
  // A scratch record's longer description is made in the scratch too: the
  // old text is not the heap's to free.
  S_SWFT* s = static_cast<S_SWFT*>(banew0(sizeof(S_SWFT)));
  ASSERT_NE(s, nullptr);
  s->de = scratchCopy("binds Zn (A12)", 14);
  EXPECT_EQ(appendSiteDescription(s, "B7"), 1);
  EXPECT_STREQ(s->de, "binds Zn (A12,B7)");
  EXPECT_EQ(isbfcm(s->de), 1);
}

}  // namespace sitelist_test
