// Graphics settings and layout kept in a slide: capture and restore of the
// sizes, label shifts, logicals, style choices and clipping plane with the
// slots a slide may lack, and the layout texts of every version.
#include <gtest/gtest.h>

#include <string>

#include "base/io/ubinstream.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slidesettings.h"
#include "tests/engine/testscript.h"

namespace slidesettings_test {

// Checks that a slide can carry the shell's graphics settings and window layout and give them
// back. syncParams(0) copies the shell records into the slide's vectors and syncParams(2) writes
// them back, skipping slots the slide does not mark as valid. The tests therefore set shell
// values, capture, change the values and restore, or edit single slots of a captured slide before
// restoring. The layout tests build binary texts by hand and read them through loadGuiParams and
// getLayoutString, with no GUI present.
class SlideSettingsTest : public testscript::ScriptTest {
protected:
  template <class T>
  T* rec(const char* name, int type) {
    // A missing name or another type is reported and gives null. The short lookups below are used
    // without a null check, so the name must exist with the type asked for.
    int t = WD_UNKNOWN;
    void* r = fnimnaValue(name, &t);
    EXPECT_EQ(t, type) << name;
    return t == type ? static_cast<T*>(r) : nullptr;
  }
  S_VADB* real(const char* n) { return rec<S_VADB>(n, WD_REAL); }
  S_VALO* logical(const char* n) { return rec<S_VALO>(n, WD_LOGICAL); }
  S_VAPREF* pref(const char* n) { return rec<S_VAPREF>(n, WD_PREFERENCE); }
  S_VAII* integer(const char* n) { return rec<S_VAII>(n, WD_INTEGER); }
  // A captured slide (its display bytes sized as a capture sizes them).
  VekView captured() {
    VekView v;
    v.displayBytes = GVector<unsigned char>(VekView::DisplayBytesSize, 0);
    v.syncParams(0);
    return v;
  }
};

TEST_F(SlideSettingsTest, CaptureAndRestore) {
  // With the ratio of 2 set next, slot 7 must come out as 0.3 * 2 = 0.6.
  real("GRAPHICS.stickRadius")->value = 0.3;
  real("GRAPHICS.ballStickRatio")->value = 2;
  integer("GRAPHICS.resLabelShift")->value = -7;
  logical("GRAPHICS.siteArrow")->value = 1;
  logical("GRAPHICS.clipStatic")->value = 0;
  pref("ribbonStyle")->current = 1;
  VekView v = captured();
  EXPECT_DOUBLE_EQ(v.graphicsParams[7], 0.6);  // the product, stored only
  EXPECT_EQ(v.intParams[2], -7);
  // This is the validity word for the logicals in intParams[4]: 1023 has bits 0 to 9 set, so a
  // capture marks ten logicals as present.
  EXPECT_EQ(v.intParams[5], 1023);
  // siteArrow is kept in bit 3.
  EXPECT_EQ(v.intParams[4] & (1 << 3), 1 << 3);
  // A style is stored as its index plus 1, so choice 1 becomes byte 2 and byte 0 is left to mean
  // that no choice was stored.
  EXPECT_EQ(v.displayBytes[21], 2);
  // Everything changed, then restored.
  real("GRAPHICS.stickRadius")->value = 1;
  integer("GRAPHICS.resLabelShift")->value = 5;
  logical("GRAPHICS.siteArrow")->value = 0;
  logical("GRAPHICS.clipStatic")->value = 1;
  pref("ribbonStyle")->current = 0;
  v.syncParams(2);
  EXPECT_DOUBLE_EQ(real("GRAPHICS.stickRadius")->value, 0.3);
  EXPECT_EQ(integer("GRAPHICS.resLabelShift")->value, -7);
  EXPECT_EQ(logical("GRAPHICS.siteArrow")->value, 1);
  EXPECT_EQ(logical("GRAPHICS.clipStatic")->value, 0);
  EXPECT_EQ(pref("ribbonStyle")->current, 1);
}

TEST_F(SlideSettingsTest, WhatASlideLacksStays) {
  // No slot marked: nothing changes.
  VekView empty;
  real("GRAPHICS.wireWidth")->value = 3;
  // Giving the vector its length marks no slot as set, so wireWidth keeps its 3.
  empty.graphicsParams = NumVector<double>(22);
  empty.syncParams(2);
  EXPECT_EQ(real("GRAPHICS.wireWidth")->value, 3);
  // Slot 7 alone is never restored.
  VekView v = captured();
  v.graphicsParams.r(7) = 99;
  real("GRAPHICS.stickRadius")->value = 0.25;
  real("GRAPHICS.ballStickRatio")->value = 1.5;
  // Slots 12 and 8 restore the radius and the ratio. They are set to the values the shell already
  // has, so only the 99 in slot 7 could disturb them.
  v.graphicsParams.r(12) = 0.25;
  v.graphicsParams.r(8) = 1.5;
  v.syncParams(2);
  EXPECT_EQ(real("GRAPHICS.stickRadius")->value, 0.25);
  EXPECT_EQ(real("GRAPHICS.ballStickRatio")->value, 1.5);
  // A validity word of 0 restores no logical.
  logical("GRAPHICS.siteArrow")->value = 0;
  // All ten logical bits are on, so siteArrow would turn to 1 if the zero validity word in slot 5
  // were ignored.
  v.intParams.r(4) = 0x3ff;
  v.intParams.r(5) = 0;
  v.syncParams(2);
  EXPECT_EQ(logical("GRAPHICS.siteArrow")->value, 0);
}

TEST_F(SlideSettingsTest, StyleBytes) {
  S_VAPREF* p = pref("GRAPHICS.xstickStyle");
  // The cases start from choice 1, which exists only if the preference has at least two items.
  ASSERT_GT(p->nItems, 1);
  struct {
    // Bytes 1 to nItems select choices 0 to nItems - 1; byte 0 and byte nItems + 1 lie outside and
    // leave the current choice alone.
    int byte, before, after;
  } cases[] = {{0, 1, 1}, {p->nItems + 1, 1, 1}, {1, 1, 0}, {p->nItems, 0, p->nItems - 1}};
  for (const auto& c : cases) {
    VekView v;
    v.displayBytes = GVector<unsigned char>(VekView::DisplayBytesSize, 0);
    v.displayBytes.r(24) = static_cast<unsigned char>(c.byte);
    p->current = c.before;
    v.syncParams(2);
    EXPECT_EQ(p->current, c.after) << c.byte;
  }
}

TEST_F(SlideSettingsTest, ClippingPlaneOfAnotherLength) {
  VekView v = captured();
  int n = 0;
  double* plane = gfRealArray("GRAPHICS.clippingPlane", &n);
  ASSERT_EQ(n, 4);
  NumVector<double> five;
  for (int i = 0; i < 5; i++) five.append(9);
  v.arrayParams.r(0) = five;
  // Set to 1 so that a wrongly applied plane of five would show as 9. A plane is restored only
  // when its length matches the four numbers of the shell's array.
  plane[0] = 1;
  v.syncParams(2);
  EXPECT_EQ(plane[0], 1);
  NumVector<double> four;
  for (int i = 0; i < 4; i++) four.append(i + 2);
  v.arrayParams.r(0) = four;
  v.syncParams(2);
  // The restore writes into the shell's existing array, so the pointer fetched earlier shows the
  // new values 2, 3, 4, 5.
  EXPECT_EQ(plane[0], 2);
  EXPECT_EQ(plane[3], 5);
}

// ---- layout texts

KivString layoutText(int version, bool trailing, const char* layout) {
  // Version 1 holds a dock word and a string in the old form, with an optional word after it;
  // version 2 holds just the string in the newer form. Any other version is the number alone.
  OBinStream os;
  os.write4(version);
  if (version == 1) {
    os.write4(42);
    KivString(layout).writeBinary_old(&os);
    if (trailing) os.write4(7u);
  } else if (version == 2) {
    KivString(layout).writeBinary(&os);
  }
  return KivString(os);
}

TEST_F(SlideSettingsTest, LayoutTexts) {
  // Without a GUI every slide stores version 0 alone.
  KivString none = VekView::saveGuiParams(nullptr);
  EXPECT_EQ(none.length(), 4);
  // Both strings are built with an explicit length, because the bytes are zeros and would end a C
  // string at once.
  EXPECT_EQ(std::string(none.c_str(), 4), std::string(4, '\0'));
  VekView v;
  v.texts = KivStringVector(VekView::TextsSize);
  v.texts.r(VekView::TextLayout) = none;
  EXPECT_STREQ(v.getLayoutString().c_str(), "");

  S_GUIPARAMS_ a, b;
  // The word after a version 1 string may be present or absent; both forms must load to the same
  // layout.
  ASSERT_TRUE(VekView::loadGuiParams(&a, layoutText(1, true, "docks"), KivString("s1")));
  ASSERT_TRUE(VekView::loadGuiParams(&b, layoutText(1, false, "docks"), KivString("s1")));
  EXPECT_EQ(a.layout, "docks");
  EXPECT_EQ(a.layout, b.layout);
  EXPECT_EQ(a.dockWord, 42);
  EXPECT_EQ(a.kind, 2);
  EXPECT_EQ(a.name, "s1");

  S_GUIPARAMS_ c;
  ASSERT_TRUE(VekView::loadGuiParams(&c, layoutText(2, false, "layout-v2"), KivString("s2")));
  EXPECT_EQ(c.layout, "layout-v2");
  // Version 2 carries no dock word, and the record shows that as -1.
  EXPECT_EQ(c.dockWord, -1);
  v.texts.r(VekView::TextLayout) = layoutText(2, false, "layout-v2");
  EXPECT_STREQ(v.getLayoutString().c_str(), "layout-v2");

  S_GUIPARAMS_ d;
  d.layout = "old";
  // An unknown version is not an error: the load succeeds, clears the old layout and still sets
  // the name.
  ASSERT_TRUE(VekView::loadGuiParams(&d, layoutText(7, false, ""), KivString("s7")));
  EXPECT_EQ(d.layout, "");
  EXPECT_EQ(d.name, "s7");

  // Two bytes, or a string cut short: false, the record unchanged.
  S_GUIPARAMS_ e;
  e.layout = "kept";
  // Two bytes cannot hold the four-byte version number.
  EXPECT_FALSE(VekView::loadGuiParams(&e, KivString("\x02\x00", 2), KivString("x")));
  KivString cut = layoutText(2, false, "a longer layout");
  // The version reads well here and only the string fails, so the record must not be touched until
  // the whole text has been read.
  EXPECT_FALSE(VekView::loadGuiParams(&e, cut.mid(0, cut.length() - 3), KivString("x")));
  EXPECT_EQ(e.layout, "kept");
  EXPECT_EQ(e.name, "");
  // An empty text changes nothing and succeeds.
  EXPECT_TRUE(VekView::loadGuiParams(&e, KivString(""), KivString("x")));
  EXPECT_EQ(e.layout, "kept");
}

TEST_F(SlideSettingsTest, LayoutApplyModes) {
  struct {
    // 0x200000 alone gives mode 1 and 0x100000 alone mode 2, while both together, 0x300000, give
    // mode 0; 0x400000 gives mode 3.
    unsigned mask, mode;
  } cases[] = {{0x200000, 1}, {0x300000, 0}, {0x400000, 3}, {0x100000, 2}};
  for (const auto& c : cases) EXPECT_EQ(guiLayoutApplyMode(c.mask), c.mode) << std::hex << c.mask;
  // Without a GUI nothing is handed over, whatever the text.
  guiParamsToSet.pending = false;
  // One byte is too short for a version, yet the call answers true, so without a GUI a bad text
  // does not count as a failure.
  EXPECT_TRUE(VekView::applyGuiParams(KivString("\x02", 1), KivString("s"), 0x300000));
  EXPECT_FALSE(guiParamsToSet.pending);
}

}  // namespace slidesettings_test
