// Tests of the graphic-string record's binary form and its shared handle:
// plane words by the container's count, newer and older versions, empty
// bodies, pictures, and bodies that pass the bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testshell.h"

namespace stla_test {

using namespace grobfixture;

class StlaTest : public testshell::ShellOutputTest {
protected:
  static S_STLA label() {
    S_STLA l{};
    l.text = const_cast<char*>("x\\Ay");
    l.family = 3;
    l.size = 12.5f;
    l.style = 5;
    l.x = -0.5f, l.y = 0.25f, l.z = -0.99f;
    l.ascent = 9, l.descent = 3, l.width = 40;
    l.kr = 17;
    for (int i = 0; i < 8; i++) l.dsw[i] = 0x10 + i;
    return l;
  }
  static std::string bytes(const S_STLA* l, int planeWords) {
    OBinStream os;
    EXPECT_TRUE(Vek2DLabel::writeBinary(&os, l, planeWords));
    return std::string(os.c_str(), static_cast<size_t>(os.length()));
  }
  static bool read(const std::string& b, S_STLA* l, int planeWords, int64_t* at = nullptr) {
    IBinStream is(b.data(), static_cast<int64_t>(b.size()));
    bool ok = Vek2DLabel::readBinary(&is, l, planeWords, nullptr);
    if (at) *at = is.position();
    return ok;
  }
};

TEST_F(StlaTest, FieldsAndPlaneWords) {
  S_STLA l = label();
  std::string b = bytes(&l, 8);
  // Body size, version 0, the text, 6 four-byte and 3 two-byte fields, the
  // colour, 8 words and the picture flag.
  EXPECT_EQ(b.size(), 8u + 4 + 5 + 4 * 6 + 2 * 3 + 4 + 4 * 8 + 4);
  EXPECT_EQ(get8(b, 0), b.size() - 8);
  struct Case {
    int written, read;
    unsigned int word3, word7;
  };
  const Case kCases[] = {
      {8, 8, 0x13, 0x17},  // all words
      {8, 0, 0x99, 0x99},  // none read, the body size skips them
      {3, 3, 0, 0},        // fewer words: the rest are cleared
      {10, 10, 0x13, 0x17},
  };
  for (const Case& c : kCases) {
    std::string x = bytes(&l, c.written);
    S_STLA r{};
    for (unsigned int& w : r.dsw) w = 0x99;
    int64_t at = 0;
    ASSERT_TRUE(read(x, &r, c.read, &at)) << c.written << " " << c.read;
    EXPECT_EQ(at, static_cast<int64_t>(x.size()));
    EXPECT_STREQ(r.text, "x\\Ay");
    EXPECT_EQ(r.family, 3);
    EXPECT_EQ(r.size, 12.5f);
    EXPECT_EQ(r.width, 40);
    EXPECT_EQ(r.kr, 17);
    EXPECT_EQ(r.dsw[3], c.word3) << c.written << " " << c.read;
    EXPECT_EQ(r.dsw[7], c.word7) << c.written << " " << c.read;
    stla_free_data(&r, 0);
  }
}

TEST_F(StlaTest, VersionsEmptyBodiesAndPictures) {
  S_STLA l = label();
  KivImage picture = smallImage("pic");
  l.picture = &picture;
  std::string b = bytes(&l, 0);
  S_STLA r{};
  ASSERT_TRUE(read(b, &r, 0));
  ASSERT_NE(r.picture, nullptr);
  EXPECT_EQ(r.picture->stringFields[KivImage::BytesSlot], KivString("pic"));
  stla_free_data(&r, 0);
  EXPECT_EQ(r.picture, nullptr);

  // Version 1 has no picture flag: what follows the colour is skipped.
  std::string v1 = bytes(&l, 0);
  put4(v1, 8, 1);
  S_STLA s{};
  ASSERT_TRUE(read(v1, &s, 0));
  EXPECT_EQ(s.picture, nullptr);
  stla_free_data(&s, 0);

  // A body size of 0: an empty handle, and a record's text cleared.
  std::string none = bytes(nullptr, 0);
  EXPECT_EQ(none, std::string(8, '\0'));
  Vek2DLabel h = Vek2DLabel::createEmpty();
  IBinStream is(none.data(), 8);
  ASSERT_TRUE(h.readBinary(&is));
  EXPECT_EQ(h.record(), nullptr);
  S_STLA t{};
  t.text = static_cast<char*>(malloc(4));
  strcpy(t.text, "old");
  int consumed = -1;
  EXPECT_TRUE(stla_init_from_bin(&t, 0, none.data(), 8, &consumed));
  EXPECT_EQ(t.text, nullptr);
  EXPECT_EQ(consumed, 8);

  // A body size past the bytes and a cut text fail; so does length 0.
  l.picture = nullptr;
  std::string past = bytes(&l, 0);
  put8(past, 0, past.size());
  S_STLA u{};
  EXPECT_FALSE(read(past, &u, 0));
  std::string cut = bytes(&l, 0);
  cut.resize(14);
  put8(cut, 0, cut.size() - 8);
  EXPECT_FALSE(read(cut, &u, 0));
  stla_free_data(&u, 0);
  EXPECT_FALSE(stla_init_from_bin(&u, 0, past.data(), 0, &consumed));
}

TEST_F(StlaTest, HandlesShareUntilUnlinked) {
  Vek2DLabel a = Vek2DLabel::createEmpty();
  ASSERT_NE(a.record(), nullptr);
  S_STLA l = label();
  ASSERT_TRUE(stla_copy(a.record(), &l, 0));
  Vek2DLabel b(a);
  EXPECT_EQ(b.record(), a.record());
  EXPECT_EQ(a.record()->refCount, 2);
  b.unlink();
  EXPECT_NE(b.record(), a.record());
  EXPECT_STREQ(b.record()->text, "x\\Ay");
  EXPECT_EQ(a.record()->refCount, 1);
  a = b;
  EXPECT_EQ(b.record()->refCount, 2);
  int length = 0;
  char* block = stla_as_bin(a.record(), 8, &length);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, static_cast<size_t>(length)), bytes(a.record(), 8));
  free(block);
  EXPECT_EQ(stla_as_bin(nullptr, 8, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(StlaTest, HandleConstructorsAndAnchors) {
  // From text: the defaults of an unset request, no fonts yet.
  struct Case {
    int color, family;
    float size;
    int wantFamily;
    float wantSize;
  } cases[] = {
      {-1, 0, 0, 2, 20},  // serif 20 in GRAPHICS.fontColor
      {7, 3, 0.5f, 3, 20},
      {7, 1, 12.5f, 1, 12.5f},
      {7, 1, std::nanf(""), 1, 20},  // a page's size that is not a number
  };
  for (const Case& c : cases) {
    Vek2DLabel h("ab", c.color, c.family, c.size, 4);
    ASSERT_NE(h.record(), nullptr);
    const S_STLA* l = h.record();
    EXPECT_STREQ(l->text, "ab");
    EXPECT_EQ(l->family, c.wantFamily);
    EXPECT_FLOAT_EQ(l->size, c.wantSize);
    EXPECT_EQ(l->style, 4u);
    EXPECT_EQ(l->kr, c.color >= 0 ? c.color : stla_font_color());
    EXPECT_EQ(l->font, -1);
    EXPECT_EQ(l->refCount, 1);
    // Without the graphics library nothing can be measured.
    EXPECT_EQ(h.textWidth(), 0);
  }

  // Adopting a record owned elsewhere: no handle ever frees it.
  S_STLA owned = label();
  owned.text = strdup("kept");
  {
    Vek2DLabel a(&owned, true);
    EXPECT_EQ(a.record(), &owned);
    EXPECT_EQ(owned.refCount, 2);
    Vek2DLabel b(a);
    EXPECT_EQ(owned.refCount, 3);
    // A second adopter while the first lives.
    Vek2DLabel c(&owned, true);
    EXPECT_EQ(owned.refCount, 4);
  }
  EXPECT_EQ(owned.refCount, 1);
  {
    Vek2DLabel a(&owned, true);
    EXPECT_EQ(owned.refCount, 2);
    Vek2DLabel c(&owned, true);
  }
  EXPECT_EQ(owned.refCount, 1);
  EXPECT_STREQ(owned.text, "kept");
  // Copying: a private record with its own text.
  {
    Vek2DLabel c(&owned, false);
    Vek2DLabel d(static_cast<const S_STLA*>(&owned));
    for (const Vek2DLabel* h : {&c, &d}) {
      ASSERT_NE(h->record(), nullptr);
      EXPECT_NE(h->record(), &owned);
      EXPECT_NE(h->record()->text, owned.text);
      EXPECT_STREQ(h->record()->text, "kept");
      EXPECT_EQ(h->record()->refCount, 1);
      EXPECT_EQ(h->record()->dsw[7], owned.dsw[7]);
    }
  }
  EXPECT_EQ(owned.refCount, 1);
  stla_free_data(&owned, 0);
  EXPECT_EQ(Vek2DLabel(static_cast<const S_STLA*>(nullptr)).record(), nullptr);

  // A record with a text or a family keeps it and loses its anchor; a bare
  // one is released.
  Vek2DLabel t("t", 1, 2, 20, 0);
  t.record()->x = 0.5f, t.record()->y = -0.5f, t.record()->z = -0.99f;
  t.clearCoordinates();
  ASSERT_NE(t.record(), nullptr);
  EXPECT_EQ(t.record()->x, 0);
  EXPECT_EQ(t.record()->y, 0);
  EXPECT_EQ(t.record()->z, 0);
  Vek2DLabel bare = Vek2DLabel::createEmpty();
  bare.clearCoordinates();
  EXPECT_EQ(bare.record(), nullptr);
  EXPECT_EQ(bare.textWidth(), 0);
  EXPECT_EQ(bare.textHeight(), 0);
}

TEST_F(StlaTest, GraphicsObjectLabelText) {
  // On the heap: created with the text, family 0, colour 0 and no fonts;
  // replaced; a null text frees it.
  S_VAGROB g{};
  g.krsolid = g.krlabel = 6;
  ASSERT_TRUE(grob_set_label_st(&g, "first", 0));
  ASSERT_NE(g.stla, nullptr);
  EXPECT_STREQ(g.stla->text, "first");
  EXPECT_EQ(g.stla->family, 0);
  EXPECT_EQ(g.stla->kr, 0);
  EXPECT_EQ(g.stla->font, -1);
  EXPECT_EQ(g.krlabel, 0);
  EXPECT_EQ(g.krsolid, 0);
  g.stla->kr = 9;
  ASSERT_TRUE(grob_set_label_st(&g, "second", 0));
  EXPECT_STREQ(g.stla->text, "second");
  EXPECT_EQ(g.krlabel, 9);
  EXPECT_EQ(g.krsolid, 9);
  ASSERT_TRUE(grob_set_label_st(&g, nullptr, 0));
  EXPECT_EQ(g.stla->text, nullptr);
  ASSERT_TRUE(grob_set_label(&g, nullptr, 0));
  EXPECT_EQ(g.stla, nullptr);

  // In the scratch buffer: serif 20 in GRAPHICS.fontColor; a null text
  // keeps the label's text.
  S_VAGROB b{};
  ASSERT_TRUE(grob_set_label_st(&b, "scratch", 1));
  ASSERT_NE(b.stla, nullptr);
  EXPECT_TRUE(isbfcm(b.stla));
  EXPECT_TRUE(isbfcm(b.stla->text));
  EXPECT_STREQ(b.stla->text, "scratch");
  EXPECT_EQ(b.stla->family, 2);
  EXPECT_FLOAT_EQ(b.stla->size, 20);
  EXPECT_EQ(b.stla->kr, stla_font_color());
  EXPECT_EQ(b.krlabel, stla_font_color());
  ASSERT_TRUE(grob_set_label_st(&b, nullptr, 1));
  EXPECT_STREQ(b.stla->text, "scratch");

  EXPECT_FALSE(grob_set_label_st(nullptr, "x", 0));
}

}  // namespace stla_test
