// Snapshots into slides with a GL window on the test's X server: what a
// capture records of an object (display words without the frame bits,
// colour blocks, current object, sites), the 2D labels and viewpoint, the
// global display bytes with their byte rule, automatic objects made
// permanent, a capture with the window closed, capturing again, the
// layout-only captures, and the preview (sizes by window size, the
// picture, the asked bit).
#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/memcompress.h"
#include "engine/objects/model/atomextra.h"
#include "engine/shell/interp/guistate.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/nametable.h"
#include "graphics/render/lights.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/snapshot.h"
#include "graphics/display/strings.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"

namespace snapshot_gui_test {

// Gives the capture tests a GL window from the base fixture and two helpers, one reading a
// recorded view back out of a slide and one building the site records that a molecule holds as a
// linked list.
class SnapshotTest : public glfixture::GlTest {
protected:
  // Returns a borrowed pointer, or null when the slide holds no view of that name. The local
  // reference ends with the call, so the pointer is good only while the slide's own map keeps the
  // view; look it up again after another capture.
  VkobjView* view(const VekView& s, const char* name) {
    VkobjViewRef v;
    return s.objectViews.find(KivString(name), &v) ? v.get() : nullptr;
  }
  // calloc leaves every field not set here at zero, colours, display words and description
  // included, and copying one byte less than the key's size keeps its terminator. Because next is
  // an argument, a list is built from its last record to its first.
  static S_SWFT* site(const char* key, int first, int last, unsigned char flags, S_SWFT* next) {
    S_SWFT* s = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    std::strncpy(s->key, key, sizeof s->key - 1);
    s->from = first;
    s->to = last;
    s->flags = flags;
    s->next = next;
    return s;
  }
};

// Captures one object of three atoms in three residues, each value planted in a different atom or
// residue so that its position in the unpacked blocks can be worked out.
TEST_F(SnapshotTest, ObjectViewKeepsMaskedWordsColoursAndCurrency) {
  std::vector<S_AT*> a = atoms(3);
  ASSERT_EQ(a.size(), 3u);
  a[0]->dsw[0] = 0x1 | 0x8000 | 0x100000;  // the frame bits stay out
  a[1]->dsw[0] = 0x4;
  a[2]->dsw[0] = 0;
  a[1]->wireColor = 7;
  // An atom's block is 11 bytes, so atom 1 starts at byte 11: its wire colour is expected there
  // and its angle label colour in the last byte of the block, 11 + 10 = 21.
  a[1]->angleLabelColor = 9;
  a[1]->bondLabelColor = 99;  // not in the block
  // The bit 0x800000 lies outside the mask 0xF7FFF and must be dropped, while 0x10000 is kept.
  a[2]->re->dsw[0] = 0x10000 | 0x800000;
  // Residue blocks have 4 colour bytes and 3 label offsets. For residue 2 the ribbon colour lands
  // at 2 * 4 + 1 = 9 and the second offset at 2 * 3 + 1 = 7; the negative shift checks that the
  // offsets stay signed.
  a[2]->re->ribbonColor = 5;
  a[2]->re->labelShift[1] = -40;
  S_OB* ob = a[0]->re->ml->ob;
  sh->cuob = ob;
  ob->flags |= 0x80;  // automatic
  VekView s;
  ASSERT_TRUE(s.saveSnapshot(false));
  // The capture changes the object itself, not just the slide: it clears the automatic flag and
  // marks the object as used in a slide through a named extra field.
  EXPECT_FALSE(ob->flags & 0x80);
  ASSERT_NE(ob->extra, nullptr);
  EXPECT_TRUE(ob->extra->fields.contains(KivString("usedInSlide")));
  auto* v = static_cast<VkobjView_Molob*>(view(s, ob->name));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind, VkobjView::Molob);
  EXPECT_EQ(v->atomCount, 3);
  EXPECT_EQ(v->residueCount, 3);
  EXPECT_EQ(v->objectFlags, 1u);
  EXPECT_EQ(v->stackFrame, -1);
  GVector<unsigned int> words = CompressedVector<unsigned int>::decompress(v->atomDisplay, 1);
  ASSERT_EQ(words.size(), 3);
  // 0x108001 & 0xF7FFF is 0x1: the mask has neither bit 15 nor anything from bit 20 up.
  EXPECT_EQ(words[0], 0x1u);
  EXPECT_EQ(words[1], 0x4u);
  EXPECT_EQ(words[2], 0u);
  GVector<unsigned char> colors = CompressedVector<unsigned char>::decompress(v->atomAttributes, 11);
  ASSERT_EQ(colors.size(), 33);
  EXPECT_EQ(colors[11], 7);
  EXPECT_EQ(colors[21], 9);
  GVector<unsigned int> residues = CompressedVector<unsigned int>::decompress(v->residueDisplay, 1);
  ASSERT_EQ(residues.size(), 3);
  // A residue's word also takes in the masked word of its atom. Atom 2's word was set to 0 above,
  // so here that part adds nothing and 0x10000 remains.
  EXPECT_EQ(residues[2], 0x10000u | (a[2]->dsw[0] & 0xF7FFF));
  GVector<unsigned char> rc = CompressedVector<unsigned char>::decompress(v->residueAttributes, 4);
  ASSERT_EQ(rc.size(), 12);
  EXPECT_EQ(rc[9], 5);
  GVector<short> offsets = CompressedVector<short>::decompress(v->residueLabelOffsets, 3);
  ASSERT_EQ(offsets.size(), 9);
  EXPECT_EQ(offsets[7], -40);
  // Another object is not current.
  sh->cuob = nullptr;
  ASSERT_TRUE(s.saveSnapshot(false));
  EXPECT_EQ(static_cast<VkobjView_Molob*>(view(s, ob->name))->objectFlags, 0u);
}

TEST_F(SnapshotTest, GlobalBytesFollowTheByteRule) {
  VekView s;
  ASSERT_TRUE(s.clear());
  // Recognisable old values, so that a byte the capture leaves alone can be told from one it
  // writes.
  s.displayBytes.r(1) = 9;
  s.displayBytes.r(9) = 8;
  sh->ext->gfPlane = -1;  // outside 0..126: the byte keeps 9
  // 127 is the first value past the accepted range, so byte 9 must keep its 8 just as byte 1 keeps
  // its 9.
  setSettingInteger("GRAPHICS.quality", 127);
  sh->rocking = 1;
  ASSERT_TRUE(s.saveSnapshot(false));
  EXPECT_EQ(s.displayBytes.size(), VekView::DisplayBytesSize);
  EXPECT_EQ(s.displayBytes[0], sh->ext->backgroundIndex);
  EXPECT_EQ(s.displayBytes[1], 9);
  EXPECT_EQ(s.displayBytes[9], 8);
  EXPECT_EQ(s.displayBytes[10], 1);
  EXPECT_EQ(s.displayBytes[11], settingChoice("GRAPHICS.rocking", -1));
  // Pairs of byte index and expected value. Bytes 5, 6 and 12 are among those checked when a slide
  // is shown, where another value gets the slide refused; byte 13 is 1 because the window is open.
  const int tags[][2] = {{5, 1}, {6, 11}, {7, 4}, {12, 4}, {13, 1}, {15, 2}, {23, 1}};
  for (const auto& t : tags) EXPECT_EQ(s.displayBytes[t[0]], t[1]) << t[0];
  int nl = 0, np = 0, nt = 0;
  const double* light = gfRealArray("GRAPHICS.light", &nl);
  const double* position = gfRealArray("GRAPHICS.lightPosition", &np);
  gfRealArray("GRAPHICS.transparency", &nt);
  // Both light arrays share one vector, the light values first, so the positions begin at index
  // nl. The guards below avoid reading an element of an empty array.
  ASSERT_EQ(s.lightValues.size(), nl + np);
  if (nl) {
    EXPECT_EQ(s.lightValues[0], light[0]);
  }
  if (np) {
    EXPECT_EQ(s.lightValues[nl], position[0]);
  }
  EXPECT_EQ(s.transparencyValues.size(), nt);
  EXPECT_EQ(s.texts[VekView::TextLayout].length(), 4);  // no GUI: version 0 alone
  // With both settings back in range, the same slide captured again must replace the old 9 and 8.
  setSettingInteger("GRAPHICS.quality", 20);
  sh->ext->gfPlane = 2;
  ASSERT_TRUE(s.saveSnapshot(false));
  EXPECT_EQ(s.displayBytes[1], 2);
  EXPECT_EQ(s.displayBytes[9], 20);
}

TEST_F(SnapshotTest, ViewpointAndShownLabels) {
  loadView(0.5);
  stla_add("shown", 0, 5, 0, 12, 10, 10);
  S_STLA* hidden = stla_add("hidden", 0, 5, 0, 12, 20, 20);
  ASSERT_NE(hidden, nullptr);
  // Bit 0 of word 0 decides whether a label is captured: it is cleared here and set on the first
  // label, so one of the two must arrive in the slide.
  hidden->dsw[0] = 0;
  sh->ext->strings[0].dsw[0] |= 1;
  VekView s;
  ASSERT_TRUE(s.saveSnapshot(false));
  double now[GF_VIEW_SIZE];
  ASSERT_EQ(getView(now), 1);
  ASSERT_EQ(s.viewpoint.size(), GF_VIEW_SIZE);
  // Exact comparison is intended: the view is stored as doubles without any rounding.
  for (int i = 0; i < GF_VIEW_SIZE; i++) EXPECT_EQ(s.viewpoint[i], now[i]) << i;
  ASSERT_EQ(s.labels2D.size(), 1);
  ASSERT_NE(s.labels2D[0].record(), nullptr);
  EXPECT_NE(s.labels2D[0].record(), &sh->ext->strings[0]);  // a private copy
  EXPECT_STREQ(s.labels2D[0].record()->text, "shown");
}

TEST_F(SnapshotTest, ClosedWindowKeepsLabelsAndTakesNoViews) {
  // Gives the shell an object, so that finding no views afterwards shows they were skipped and not
  // merely that there was nothing to record.
  atoms(2);
  VekView s;
  s.labels2D.append(Vek2DLabel("kept", 5, 0, 12, 0));
  s.setPreviewPng(7, 5, KivString("old"));
  sh->graphicsActive = 0;
  const bool ok = s.saveSnapshot(true);
  // The flag is put back before the result is asserted, since a failing ASSERT leaves the test at
  // once and the shell would stay marked as having no graphics.
  sh->graphicsActive = 1;
  ASSERT_TRUE(ok);
  EXPECT_EQ(s.objectViews.count(), 0);
  ASSERT_EQ(s.viewpoint.size(), GF_VIEW_SIZE);
  for (int i = 0; i < GF_VIEW_SIZE; i++) EXPECT_EQ(s.viewpoint[i], 0) << i;
  ASSERT_EQ(s.labels2D.size(), 1);
  EXPECT_STREQ(s.labels2D[0].record()->text, "kept");
  EXPECT_EQ(s.displayBytes[13], 0);
  EXPECT_EQ(s.displayBytes[6], 11);
  EXPECT_EQ(s.flags & 2, 2u);
  // A preview was asked for, but without a window none can be drawn: the earlier picture stays,
  // and the asked bit is set all the same.
  EXPECT_STREQ(s.texts[VekView::TextPreview].c_str(), "old");
}

TEST_F(SnapshotTest, CapturingAgainKeepsNameTransitionMaskAndPreview) {
  VekView s;
  ASSERT_TRUE(s.saveSnapshot(true));
  const KivString preview = s.texts[VekView::TextPreview];
  ASSERT_FALSE(preview.isNull());
  s.texts.r(VekView::TextName) = "s1";
  s.texts.r(VekView::TextTransition) = "move 300";
  s.restoreMask = 0xF0FFF;
  // Asks for no preview this time, which must not erase the one already stored.
  ASSERT_TRUE(s.saveSnapshot(false));
  EXPECT_STREQ(s.texts[VekView::TextName].c_str(), "s1");
  EXPECT_STREQ(s.texts[VekView::TextTransition].c_str(), "move 300");
  EXPECT_EQ(s.restoreMask, 0xF0FFFu);
  EXPECT_TRUE(s.texts[VekView::TextPreview] == preview);
}

TEST_F(SnapshotTest, LayoutOnlyCaptures) {
  atoms(1);
  VekView s;
  s.restoreMask = 0xF0FFF;
  ASSERT_TRUE(s.saveLayoutOnly(true));
  // Unlike a full capture, which keeps the mask, this one replaces it, so the slide restores only
  // the layout. 0x100000 is what the display word "layout" (0x300000) leaves once "activewindows"
  // is taken away.
  EXPECT_EQ(s.restoreMask, 0x100000u);
  EXPECT_EQ(s.objectViews.count(), 0);
  EXPECT_EQ(s.displayBytes[13], 1);
  EXPECT_EQ(s.displayBytes[6], 0);  // no global state
  EXPECT_EQ(s.texts[VekView::TextLayout].length(), 4);
  EXPECT_EQ(s.flags & 2, 2u);
  EXPECT_EQ(s.intParams[0], 64);
  S_GUIPARAMS_ params;
  params.name = "desk";
  VekView t;
  // The slide takes its name from the parameters, and this path neither makes a preview nor sets
  // the asked bit.
  ASSERT_TRUE(t.saveLayout(&params));
  EXPECT_STREQ(t.texts[VekView::TextName].c_str(), "desk");
  EXPECT_EQ(t.restoreMask, 0x100000u);
  EXPECT_TRUE(t.texts[VekView::TextPreview].isNull());
  EXPECT_EQ(t.flags & 2, 0u);
}

TEST_F(SnapshotTest, NewSlideWithPreview) {
  // The low byte of 0x101 is 1, so a preview is made. The new slide belongs to the caller, hence
  // the deletes.
  VekView* s = slide_create_snapshot(0x101);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->flags & 2, 2u);
  EXPECT_EQ(s->intParams[0], 64);  // 320 / 5
  EXPECT_EQ(s->intParams[1], 48);
  EXPECT_TRUE(s->intParamsSet[0] && s->intParamsSet[1] && s->intParamsSet[6] && s->intParamsSet[9]);
  KivImage image;
  ASSERT_TRUE(image.setImage(s->texts[VekView::TextPreview]));
  EXPECT_EQ(image.type, ImageTypePng);
  EXPECT_EQ(image.intFields[0], 64);
  EXPECT_EQ(image.intFields[1], 48);
  delete s;
  s = slide_create_snapshot(0x100);  // only the low byte asks
  EXPECT_EQ(s->flags & 2, 0u);
  EXPECT_TRUE(s->texts[VekView::TextPreview].isNull());
  delete s;
}

TEST_F(SnapshotTest, PreviewSizesByWindowSize) {
  // Window size, expected preview size, and whether a picture results. Each side is first divided
  // by 5 in integers, then a width above 200 is brought down to 200 with the height in proportion:
  // 1500 x 900 gives 300 x 180, then 180 * 200 / 300 = 120.
  struct Case {
    int ww, wh;
    int w, h;
    bool picture;
  } cases[] = {
      {1000, 600, 200, 120, true},  // exactly 200: not rescaled
      {1500, 900, 200, 120, true},  // 300 x 180 rescaled: 120.5 floored
      {1003, 601, 200, 120, true},  // integer division first
      {320, 240, 64, 48, true},
      {4, 600, 0, 120, false},      // no width: no picture, sizes stored
  };
  GF_WINDOW* w = sh->ext->currentWindow;
  for (const Case& c : cases) {
    // Only the recorded size changes, not the real GL window, so the fixture's size has to be
    // written back after the loop.
    w->width = c.ww;
    w->height = c.wh;
    VekView s;
    ASSERT_TRUE(s.clear());
    ASSERT_TRUE(s.makePreview());
    EXPECT_EQ(s.intParams[0], c.w) << c.ww << "x" << c.wh;
    EXPECT_EQ(s.intParams[1], c.h) << c.ww << "x" << c.wh;
    const int rect[4] = {c.w, c.h, 0, 0};
    for (int i = 0; i < 4; i++) EXPECT_EQ(s.intParams[6 + i], rect[i]) << c.ww << " " << i;
    // The bit says that a preview was asked for, not that one exists: it is set for the zero-width
    // case too.
    EXPECT_EQ(s.flags & 2, 2u);
    const KivString png = s.texts[VekView::TextPreview];
    EXPECT_EQ(!png.isNull(), c.picture) << c.ww;
    if (c.picture) {
      KivImage image;
      ASSERT_TRUE(image.setImage(png));
      EXPECT_EQ(image.intFields[0], c.w);
      EXPECT_EQ(image.intFields[1], c.h);
    }
  }
  w->width = glfixture::kWidth;
  w->height = glfixture::kHeight;
}

// A multi-range site of three records (the first two continued) is one
// MolSite with three ranges; overlapping ranges merge; a site of another
// name right after a continued record starts a new site.
TEST_F(SnapshotTest, SitesOfAnObject) {
  std::vector<S_AT*> a = atoms(2);
  S_ML* ml = a[0]->re->ml;
  // Built from the tail, the list reads aa 1-3, aa 10-12, aa 20-22, bb 7-7. Flag 0x20 says that
  // the next record continues the site; the third has it clear, which closes "aa".
  S_SWFT* other = site("bb", 7, 7, 0, nullptr);
  S_SWFT* c = site("aa", 20, 22, 0, other);
  S_SWFT* b = site("aa", 10, 12, 0x20, c);
  ml->sites = site("aa", 1, 3, 0x20, b);
  ml->sites->de = strdup("three parts");
  ml->sites->color = 6;
  other->color = 3;
  // Only 0x80000 of this word is expected in the stored site value; the 0x1 is dropped.
  other->dsw[0] = 0x80000 | 0x1;
  GVector<char> styles;
  GVector<unsigned char> colors;
  GVector<URefPointer<MolSite> > sites = VekView::createSites(ml->ob, &styles, &colors);
  ASSERT_EQ(sites.size(), 2);
  ASSERT_EQ(colors.size(), 2);
  ASSERT_EQ(styles.size(), 2);
  EXPECT_EQ(colors[0], 6);
  EXPECT_EQ(colors[1], 3);
  EXPECT_EQ(styles[0], 0);
  const MolSite* first = sites[0].get();
  EXPECT_EQ(first->siteNumber, 0);
  EXPECT_EQ(first->nSegm(), 3);
  EXPECT_STREQ(first->text(ASite::TextKey).c_str(), "aa");
  EXPECT_STREQ(first->text(ASite::TextDescription).c_str(), "three parts");
  EXPECT_EQ(first->siteValue, 0u);
  EXPECT_EQ(sites[1]->siteValue, 0x80000u);
  EXPECT_TRUE(sites[1]->text(ASite::TextDescription).isNull());
  // The ranges become 1-3, 10-12 and 11-22; the last two join, leaving two segments.
  c->from = 11;  // overlaps 10..12: merged into 10..22
  // The styles output may be null. The assignment replaces the earlier sites, so the pointer
  // "first" must not be used after it.
  sites = VekView::createSites(ml->ob, nullptr, &colors);
  EXPECT_EQ(sites[0]->nSegm(), 2);
  EXPECT_TRUE(VekView::createSites(nullptr, &styles, &colors).isNull());
  EXPECT_EQ(colors.size(), 2);  // left alone
}

// A set of the kind with two pairs; the second is hidden, in colour 6.
VekPairDist* pairSet(int kind) {
  VekPairDist* set = new VekPairDist();
  set->type = static_cast<AdistType>(kind);
  ZPDObjInfo o;
  o.name = KivString("1crn");
  set->objects.append(o);
  // The object was appended directly, so the name lookup has to be rebuilt to include it.
  set->rebuildObjHash();
  for (int j = 0; j < 2; j++) {
    AtomPair p;
    p.atoms << AtomDescr() << AtomDescr() << AtomDescr() << AtomDescr();
    p.color = 4 + 2 * j;
    p.planeMasks.r(0) = j == 0 ? 0xA00 : 0;
    set->qAddPair(p);
  }
  // Fills the coordinate cache, without which finding no valid cache in the stored copy would
  // prove nothing.
  set->prepareCoordinates();
  return set;
}

// Views of the items of two parrays, numbered by position from 1 (empty
// items give none): distance sets by their counts, words and colours,
// other sets whole without their cache.
TEST_F(SnapshotTest, PairSetViewsPerItem) {
  // The null middle item shows that numbering goes by position: the third set is still "a[3]", not
  // "a[2]".
  exprvalues::parray("a", PT_LABEL3D, {pairSet(ADIST_DISTANCE), nullptr, pairSet(ADIST_DISTANCE)});
  exprvalues::parray("b", PT_LABEL3D, {pairSet(ADIST_TORSION), nullptr, pairSet(ADIST_ANGLE)});
  VekView s;
  ASSERT_TRUE(s.saveSnapshot(false));
  for (const char* absent : {"a[2]", "b[2]"}) EXPECT_EQ(view(s, absent), nullptr) << absent;
  for (const char* name : {"a[1]", "a[3]"}) {
    SCOPED_TRACE(name);
    auto* d = static_cast<VkobjView_Label3D*>(view(s, name));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->kind, VkobjView::Label3D);
    // A distance set leaves its pairs in the shell; the view has just the counts, words and
    // colours to apply to them later.
    EXPECT_TRUE(d->pairDist.pairs.isNull());
    EXPECT_STREQ(d->asString().c_str(), "pair=2,ob=1");
    GVector<unsigned int> shown = CompressedVector<unsigned int>::decompress(d->pairDisplay, 1);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], 0xA00u);
    EXPECT_EQ(shown[1], 0u);
    unsigned int colors[2] = {0, 0};
    // The buffer holds exactly one colour for each of the two pairs, and the width arguments must
    // match those used when packing.
    ASSERT_TRUE(MemCompress::decompress(d->pairValues, d->pairValuesCount, colors, 4, 4, 4));
    EXPECT_EQ(colors[1], 6u);
  }
  for (const char* name : {"b[1]", "b[3]"}) {
    SCOPED_TRACE(name);
    auto* d = static_cast<VkobjView_Label3D*>(view(s, name));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pairCount, 0);
    ASSERT_EQ(d->pairDist.pairs.size(), 2);
    EXPECT_FALSE(d->pairDist.cacheValid);
    EXPECT_STREQ(d->asString().c_str(), "full,pair=2,ob=1");
  }
  // The shell's set keeps its cache.
  int index = -1;
  ASSERT_EQ(fnimna("b", &index), WD_PARRAY);
  // The capture must drop the cache from its own copy only, not from the set the shell goes on
  // using.
  EXPECT_TRUE(static_cast<VekPairDist*>(sh->vaptay[index].pt[0])->cacheValid);
}

}  // namespace snapshot_gui_test
