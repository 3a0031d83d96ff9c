// Tests of sketch texts and sites: the stored-text conventions (line breaks,
// hidden fields matched literally, the special kinds), adding, deleting and
// re-centring entries, carrying data to a rebuilt chemical, and the chemical
// that holds one text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace sketchtexts_test {

// Puts the string straight into the entry without going through setText, so line breaks are not
// converted and no extent fields are added. That lets a test supply a raw stored form such as
// "a<!--x=1-->b".
S_TEXT_ENTRY entryAt(float x, float y, const char* text) {
  S_TEXT_ENTRY e;
  e.x = x;
  e.y = y;
  e.text = text;
  return e;
}

KivString stored(const char* text, float w, float h) {
  S_TEXT_ENTRY e;
  e.setText(text, w, h);
  return e.text;
}

// Width and height are judged separately, and only a non-zero one leaves a field, width first: 0
// and 0.75 store just the height. Whole numbers keep a trailing dot, so 1 is written as "1.".
// Arrow, plus and site texts are stored unchanged even with extents of 2 and 3.
TEST(SketchTexts, SetTextStoresLineBreaksAndFieldsThatGetTextHides) {
  struct Case {
    const char* text;
    float w, h;
    const char* stored;
    const char* shown;
  };
  // NaN compares unequal to 0, so a test for non-zero lets it through, and it is written as the
  // word null.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"one\ntwo", 0, 0, "one<br>two", "one\ntwo"},
      {"one\ntwo", 2.5f, 1, "one<br>two<!--width=2.5--><!--height=1.-->", "one\ntwo"},
      {"a\n\nb", 0, 0.75f, "a<br><br>b<!--height=0.75-->", "a\n\nb"},
      {"w", -3, 0, "w<!--width=-3.-->", "w"},
      // A NaN extent is not 0 and is recorded.
      {"n", nan, 0, "n<!--width=null-->", "n"},
      {"", 0, 0, "", ""},
      {"_ARROW_", 2, 3, "_ARROW_", "_ARROW_"},
      {"_PLUS_", 2, 3, "_PLUS_", "_PLUS_"},
      {"_SITE_;;ALA;;red;;1.5;;", 2, 3, "_SITE_;;ALA;;red;;1.5;;", "_SITE_;;ALA;;red;;1.5;;"},
      // Only the exact words are special; other texts take the fields.
      {"_ARROW_ ", 1, 0, "_ARROW_ <!--width=1.-->", "_ARROW_ "},
  };
  for (const Case& c : cases) {
    S_TEXT_ENTRY e;
    e.setText(c.text, c.w, c.h);
    EXPECT_STREQ(c.stored, e.text.c_str()) << c.text;
    EXPECT_STREQ(c.shown, e.getText().c_str()) << c.text;
  }
}

// The second call replaces the whole stored string, so the width of 4 goes with it. Zero extents
// then write nothing, and field falls back to the default passed in.
TEST(SketchTexts, SetTextDropsEarlierFields) {
  S_TEXT_ENTRY e;
  e.setText("old", 4, 5);
  e.setText("new", 0, 0);
  EXPECT_STREQ("new", e.text.c_str());
  EXPECT_STREQ("0", e.field("width", "0").c_str());
}

// A greedy match from the first opening mark to the last closing one would leave only "a".
// Stopping at the nearest closing mark keeps b, the line break and c. A field with nothing between
// its marks is removed too.
TEST(SketchTexts, GetTextRemovesEveryFieldShortestFirst) {
  S_TEXT_ENTRY e = entryAt(0, 0, "a<!--x=1-->b<br>c<!--other=-->d<!---->");
  EXPECT_STREQ("ab\ncd", e.getText().c_str());
}

// A field that exists is rewritten where it stands, so width stays ahead of height after its third
// value. A missing field is appended at the end.
TEST(SketchTexts, SetFieldReplacesOrAppends) {
  S_TEXT_ENTRY e = entryAt(0, 0, "label");
  e.setField("width", "1");
  EXPECT_STREQ("label<!--width=1-->", e.text.c_str());
  e.setField("width", "2");
  EXPECT_STREQ("label<!--width=2-->", e.text.c_str());
  e.setField("height", "3");
  EXPECT_STREQ("label<!--width=2--><!--height=3-->", e.text.c_str());
  e.setField("width", "4");
  EXPECT_STREQ("label<!--width=4--><!--height=3-->", e.text.c_str());
  EXPECT_STREQ("4", e.field("width", "0").c_str());
  EXPECT_STREQ("3", e.field("height", "0").c_str());

  // Every occurrence of the field takes the new value; a value with group
  // references or backslashes is stored as it stands.
  S_TEXT_ENTRY twice = entryAt(0, 0, "<!--w=1-->x<!--w=2-->");
  twice.setField("w", "\\1$1&");
  EXPECT_STREQ("<!--w=\\1$1&-->x<!--w=\\1$1&-->", twice.text.c_str());
}

// The first occurrence wins when a name is repeated: 2.5, not 9. A field that is present but empty
// answers with an empty string rather than the default, while one without its closing mark counts
// as absent.
TEST(SketchTexts, FieldAnswersValueOrDefault) {
  struct Case {
    const char* text;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"t<!--width=2.5-->", "width", "2.5"},
      {"t<!--width=2.5--><!--width=9-->", "width", "2.5"},
      {"t<!--width=-->", "width", ""},
      {"t<!--height=2-->", "width", "dflt"},
      {"", "width", "dflt"},
      {"t<!--width=2", "width", "dflt"},
      // Names match literally: no character of a name acts as a pattern.
      {"t<!--width=7-->", "w.dth", "dflt"},
      {"t<!--w.dth=5-->", "w.dth", "5"},
      {"t<!--aaa=6-->", "a*", "dflt"},
      {"t<!--a*=6-->", "a*", "6"},
      {"t<!--x=1-->", "x|y", "dflt"},
      {"t<!--(=8-->", "(", "8"},
      {"t<!--[\\=9-->", "[\\", "9"},
      {"t<!--=3-->", "", "3"},
  };
  for (const Case& c : cases) {
    S_TEXT_ENTRY e = entryAt(0, 0, c.text);
    EXPECT_STREQ(c.expected, e.field(c.name, "dflt").c_str()) << c.text << " " << c.name;
  }
}

// Read as a pattern, this name would also match the width field and overwrite it. The second call
// must find the field added by the first, or the text would end up with two of them.
TEST(SketchTexts, SetFieldWithPatternCharactersTouchesOnlyItsOwnField) {
  S_TEXT_ENTRY e = entryAt(0, 0, "t<!--width=1-->");
  e.setField(".*", "2");
  EXPECT_STREQ("t<!--width=1--><!--.*=2-->", e.text.c_str());
  e.setField(".*", "3");
  EXPECT_STREQ("t<!--width=1--><!--.*=3-->", e.text.c_str());
}

// The entry array does not exist until the first add. One local entry is reused and changed after
// each call, so the stored texts stay different only if addText copies the entry, including aux
// and the reserved values.
TEST(SketchTexts, AddTextKeepsCopiesInOrder) {
  ChemicalData d;
  EXPECT_EQ(nullptr, d.texts);
  S_TEXT_ENTRY e = entryAt(1, 2, "first");
  e.aux = 7;
  e.reserved[2] = 9;
  d.addText(e);
  e.text = "second";
  d.addText(e);
  e.text = "changed";
  ASSERT_NE(nullptr, d.texts);
  ASSERT_EQ(2, d.texts->count);
  // Pins the allocation step: two entries already sit in room for ten, so a change to how the
  // array grows shows up here.
  EXPECT_EQ(10, d.texts->capacity);
  EXPECT_STREQ("first", (*d.texts)[0].text.c_str());
  EXPECT_STREQ("second", (*d.texts)[1].text.c_str());
  EXPECT_EQ(7u, (*d.texts)[0].aux);
  EXPECT_EQ(9u, (*d.texts)[0].reserved[2]);
}

// The parts are joined by ";;" and empty ones keep their separators, so each part stays at a fixed
// position: an empty second string gives "x;;;;0.". The number follows the same trailing-dot form
// as the extents.
TEST(SketchTexts, AddSiteBuildsTheSiteText) {
  ChemicalData d;
  NumVector<int> atoms;
  atoms.append(0);
  atoms.append(2);
  EXPECT_TRUE(d.addSite(WPoint(1.5f, -2, 3), atoms, "ALA 12", "red", 1.25, ""));
  EXPECT_TRUE(d.addSite(WPoint(0, 0), NumVector<int>(), "x", "", 0, "more"));
  ASSERT_EQ(2, d.texts->count);
  // Taken after the last add, so no later growth of the array can move the entry this reference
  // points to.
  const S_TEXT_ENTRY& s = (*d.texts)[0];
  EXPECT_STREQ("_SITE_;;ALA 12;;red;;1.25;;", s.text.c_str());
  EXPECT_FLOAT_EQ(1.5f, s.x);
  EXPECT_FLOAT_EQ(-2, s.y);
  ASSERT_EQ(2, s.atoms.size());
  EXPECT_EQ(0, s.atoms[0]);
  EXPECT_EQ(2, s.atoms[1]);
  EXPECT_EQ(0u, s.aux);
  EXPECT_STREQ("_SITE_;;x;;;;0.;;more", (*d.texts)[1].text.c_str());
  // A site never carries extent fields.
  EXPECT_STREQ("none", s.field("width", "none").c_str());
}

// The reach lies between 0.17 and 0.18, measured in three dimensions. Plain texts and arrows are
// removed as well as sites, and one call can remove several entries.
TEST(SketchTexts, DeleteSiteRemovesEveryEntryWithinReach) {
  struct Case {
    WPoint p;
    int removed;
  };
  // Entries: plain at (1, 1), arrow at (1.1, 1), site at (3, 3).
  const Case cases[] = {
      {WPoint(1.17f, 1), 2},   // 0.17 from the plain text, 0.07 from the arrow
      {WPoint(0.82f, 1), 0},   // 0.18 from the plain text, 0.28 from the arrow
      {WPoint(0.83f, 1), 1},   // 0.17 from the plain text only
      {WPoint(1, 1, 0.18f), 0},  // z counts
      {WPoint(3, 3.17f), 1},
      {WPoint(9, 9), 0},
  };
  // Each case gets a new chemical, because a deletion would change the entries that the next case
  // expects.
  for (const Case& c : cases) {
    ChemicalData d;
    d.addText(entryAt(1, 1, "plain"));
    d.addText(entryAt(1.1f, 1, "_ARROW_"));
    d.addText(entryAt(3, 3, "_SITE_;;s;;;;0;;"));
    EXPECT_EQ(c.removed, d.deleteSite(c.p)) << c.p.x << "," << c.p.y;
    EXPECT_EQ(3 - c.removed, d.texts->count);
  }
  // With no entry array at all the call must answer 0 instead of reading through the null pointer.
  ChemicalData none;
  EXPECT_EQ(0, none.deleteSite(WPoint(0, 0)));
}

// Entries a and c both lie 0.05 from the point and are not neighbours. Filling each gap with the
// last entry would leave d before b, so the survivors have to be shifted down in order.
TEST(SketchTexts, DeleteSiteKeepsTheOrderOfTheRest) {
  ChemicalData d;
  d.addText(entryAt(0, 0, "a"));
  d.addText(entryAt(5, 5, "b"));
  d.addText(entryAt(0.1f, 0, "c"));
  d.addText(entryAt(6, 6, "d"));
  EXPECT_EQ(2, d.deleteSite(WPoint(0.05f, 0)));
  ASSERT_EQ(2, d.texts->count);
  EXPECT_STREQ("b", (*d.texts)[0].text.c_str());
  EXPECT_STREQ("d", (*d.texts)[1].text.c_str());
}

// Four carbons at (0, 0), (2, 0), (2, 4), (10, 10).
Chemical fourAtoms() {
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_C}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  const float xy[4][2] = {{0, 0}, {2, 0}, {2, 4}, {10, 10}};
  for (int i = 0; i < 4; ++i) {
    c->atom(i).x = xy[i][0];
    c->atom(i).y = xy[i][1];
  }
  return c;
}

TEST(SketchTexts, UpdateSitesCentresSitesOnTheirAtoms) {
  Chemical c = fourAtoms();
  // Atom 3 is marked beforehand although the first site does not list it. If old marks were
  // counted, that site would centre on 14 / 4 = 3.5 instead of 4 / 3.
  c->atom(3).flags |= AT_VISITED;
  NumVector<int> first, second, none;
  first.append(0);
  first.append(1);
  first.append(2);
  second.append(3);
  second.append(1);
  c->addSite(WPoint(50, 50), first, "a", "", 0, "");
  c->addSite(WPoint(50, 50), none, "b", "", 0, "");
  S_TEXT_ENTRY plain = entryAt(50, 50, "plain");
  // The plain text gets a real atom list, which shows that the kind of text decides whether an
  // entry moves, not the presence of atoms.
  plain.atoms = first;
  c->addText(plain);
  c->addSite(WPoint(50, 50), second, "c", "", 0, "");
  c->updateSites();
  const Array<S_TEXT_ENTRY>& t = *c->texts;
  // Atoms 0, 1 and 2 average to (0 + 2 + 2) / 3 and (0 + 0 + 4) / 3.
  EXPECT_FLOAT_EQ(4.f / 3, t[0].x);
  EXPECT_FLOAT_EQ(4.f / 3, t[0].y);
  EXPECT_FLOAT_EQ(50, t[1].x);  // no atoms
  EXPECT_FLOAT_EQ(50, t[2].x);  // not a site
  // Atoms 3 and 1 average to (10 + 2) / 2 = 6 and (10 + 0) / 2 = 5.
  EXPECT_FLOAT_EQ(6, t[3].x);
  EXPECT_FLOAT_EQ(5, t[3].y);
  // The marks of the last site stay.
  const uint32_t expected[4] = {0, AT_VISITED, 0, AT_VISITED};
  // Atoms 0 and 2 were in the first site but not the last, so their marks are gone. Callers cannot
  // keep their own AT_VISITED marks across updateSites.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], c->atom(i).flags & AT_VISITED) << i;
}

// Bad indices, negative ones included, drop out of both the sum and the divisor: atoms 1 and 2
// give (2 + 2) / 2 = 2, where dividing by all four entries would give 1. A site left with no valid
// atom keeps its position.
TEST(SketchTexts, UpdateSitesLeavesOutIndicesBeyondTheAtoms) {
  Chemical c = fourAtoms();
  NumVector<int> list;
  list.append(1);
  list.append(40);
  list.append(-1);
  list.append(2);
  c->addSite(WPoint(0, 0), list, "a", "", 0, "");
  NumVector<int> bad;
  bad.append(99);
  c->addSite(WPoint(7, 8), bad, "b", "", 0, "");
  c->updateSites();
  EXPECT_FLOAT_EQ(2, (*c->texts)[0].x);
  EXPECT_FLOAT_EQ(2, (*c->texts)[0].y);
  EXPECT_FLOAT_EQ(7, (*c->texts)[1].x);
  EXPECT_FLOAT_EQ(8, (*c->texts)[1].y);
}

// The matcher is not built yet: every source is reported as not matching,
// and nothing of this chemical may change.
TEST(SketchTexts, CopyExtraDataFromWithoutMatchChangesNothing) {
  Chemical target = fourAtoms();
  // A nitrogen end: the source is no substructure of the all-carbon target.
  Chemical source = chemFrom({EL_C, EL_C, EL_C, EL_N}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  NumVector<int> list;
  list.append(0);
  // The source carries a text, an atomKr entry and atom flags, so anything copied by mistake would
  // show in the target.
  source->addSite(WPoint(0, 0), list, "a", "", 0, "");
  source->atomKr.append(S_KIV_AT_KR());
  source->atom(0).flags = 0xff;
  // The target starts with values of its own, so clearing them would be noticed as well as
  // overwriting them.
  target->atom(1).tolerance = 5;
  target->atom(1).flags = AT_MARKED;
  S_KIV_AT_KR kr;
  kr.bytes[0] = 3;
  target->atomKr.append(kr);
  // The values cover no option bits, the low two, the next two and all four. A null source must
  // also answer false.
  for (int options : {0, 3, 12, 15}) {
    EXPECT_FALSE(target->copyExtraDataFrom(options, source.data())) << options;
    EXPECT_FALSE(target->copyExtraDataFrom(options, nullptr)) << options;
    EXPECT_EQ(nullptr, target->texts);
    EXPECT_EQ(5, target->atom(1).tolerance);
    EXPECT_EQ(uint32_t(AT_MARKED), target->atom(1).flags);
    ASSERT_EQ(1, target->atomKr.size());
    EXPECT_EQ(3, target->atomKr[0].bytes[0]);
  }
}

TEST(SketchTexts, TextEntryChemicalHoldsOnlyTheText) {
  S_TEXT_ENTRY e = entryAt(1, 2, "_PLUS_");
  e.aux = 4;
  // The entry is copied into the new chemical, so changing e afterwards must not reach the stored
  // text.
  Chemical c(e);
  e.text = "changed";
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(1, c->refCount);
  EXPECT_EQ(0, c->nAtoms());
  EXPECT_EQ(0, c->nBonds());
  EXPECT_EQ(nullptr, c->atomLists);
  EXPECT_EQ(0, c->props.size());
  EXPECT_EQ(2, c->dim());
  EXPECT_EQ(0u, c->flags & CH_CHIRAL);
  ASSERT_NE(nullptr, c->texts);
  ASSERT_EQ(1, c->texts->count);
  EXPECT_STREQ("_PLUS_", (*c->texts)[0].text.c_str());
  EXPECT_FLOAT_EQ(1, (*c->texts)[0].x);
  EXPECT_EQ(4u, (*c->texts)[0].aux);
  // A copy of the chemical copies its texts.
  ChemicalData copy(*c.data());
  (*c->texts)[0].text = "gone";
  // The copy was made before the original's text was overwritten, so it still reads "_PLUS_" only
  // if it owns a separate entry array.
  ASSERT_NE(nullptr, copy.texts);
  EXPECT_STREQ("_PLUS_", (*copy.texts)[0].text.c_str());
}

}  // namespace sketchtexts_test
