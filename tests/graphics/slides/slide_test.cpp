// Slides as parray items of kind 6: the exact bytes of the record and its
// views, the older and damaged forms a downloaded project may hold, the
// one-line text form (also printed through the command loop), the GUI
// parameters block and the standard parrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "graphics/slides/slide.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/tripfixture.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace slide_test {

std::string bytesOf(const OBinStream& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

std::string written(const VekView& v, int flags = 0) {
  OBinStream os;
  EXPECT_TRUE(v.writeBinary(&os, flags));
  return bytesOf(os);
}

uint64_t le8(const std::string& b, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// A slide read from bytes, or null.
VekView* readSlide(const std::string& b) {
  IBinStream is(b.data(), static_cast<int64_t>(b.size()));
  VekView* v = new VekView();
  if (v->readBinary(&is)) return v;
  delete v;
  return nullptr;
}

template <class V>
void addView(VekView& s, const char* key, V* v) {
  s.objectViews.add(KivString(key), VkobjViewRef(v), false);
}

// A slide with one view of every stored kind and the newer members set.
VekView fullSlide() {
  VekView s;
  s.texts = KivStringVector(5);
  s.texts.r(0) = KivString("s1");
  s.texts.r(4) = KivString("move=200;");
  s.viewpoint = GVector<double>(37, 0.5);
  s.displayBytes = GVector<unsigned char>(25, 4);
  s.graphicsParams = NumVector<double>(22, 0.25);
  s.intParams = GVector<int>(10, 7);
  s.graphicsParamsSet = KivBitSet(22, 1);
  s.intParamsSet = KivBitSet(10, 1);
  s.arrayParamsSet = KivBitSet(1, 1);
  s.arrayParams = GVector<NumVector<double> >(1, NumVector<double>(3, 1.5));
  s.lightValues = NumVector<double>(4, 0.3);
  s.restoreMask = 0x100000;
  s.flags = 2;
  VkobjView_Molob* m = new VkobjView_Molob();
  m->atomCount = 2, m->residueCount = 1, m->stackFrame = 3, m->objectFlags = 1;
  m->atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(2, 5u), 1);
  m->residueDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(1, 0u), 1);
  m->atomAttributes = CompressedVector<unsigned char>::compress(GVector<unsigned char>(22, 1), 11);
  MolSite* site = new MolSite(0);
  site->siteValue = 0x80000;
  site->siteFloats = GVector<float>(9, 0.5f);
  m->sites.append(URefPointer<MolSite>(site));
  m->siteBytesACount = 1;
  m->siteBytesB = CompressedVector<unsigned char>::compress(GVector<unsigned char>(1, 3), 1);
  addView(s, "mol", m);
  VkobjView_Map* map = new VkobjView_Map();
  map->mapDisplay = 0x800;
  addView(s, "m", map);
  VkobjView_Grob* g = new VkobjView_Grob();
  g->pointCount = 3, g->grobFlag = 9;
  addView(s, "g", g);
  VkobjView_Table* t = new VkobjView_Table();
  t->columnCount = 4, t->rowCount = 2;
  addView(s, "t", t);
  VkobjView_Label3D* d = new VkobjView_Label3D();
  d->pairCount = 2, d->objectCount = 1;
  addView(s, "hb", d);
  VkobjView_ImageAlbum* a = new VkobjView_ImageAlbum();
  a->albumMode = 2;
  a->slots = GVector<int>(1, 1);
  a->imageNames.append(KivString("sun.png"));
  VekImageAttr attr;
  attr.mode = 3, attr.zoom = 2;
  a->imageAttrs = GVector<VekImageAttr>(1, attr);
  addView(s, "album", a);
  return s;
}

class SlideTest : public testscript::ScriptTest {};

TEST_F(SlideTest, NewSlide) {
  VekView s;
  EXPECT_EQ(s.objectViews.count(), 0);
  EXPECT_TRUE(s.labels2D.isNull());
  EXPECT_EQ(s.restoreMask, 0xFFFFFFFFu);
  EXPECT_EQ(s.flags, 0u);
  EXPECT_FALSE(s == s);  // slides have no content comparison
  std::string b = written(s);
  ASSERT_EQ(b.size(), 55u);
  EXPECT_EQ(le8(b, 0), 47u);
  EXPECT_EQ(b[8], 1);  // version
  // flags, the mask field (all bits: 0), four counts, texts, views: zeros.
  EXPECT_EQ(b.substr(12, 36), std::string(36, '\0'));
  EXPECT_EQ(b.substr(48), std::string(7, '\xF9'));  // seven packed nulls
}

TEST_F(SlideTest, ReadAndWrittenAgainGivesTheSameBytes) {
  VekView s = fullSlide();
  std::string b = written(s);
  VekView* back = readSlide(b);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(written(*back), b);
  EXPECT_EQ(back->restoreMask, 0x100000u);
  EXPECT_EQ(back->objectViews.count(), 6);
  VkobjViewRef m;
  ASSERT_TRUE(back->objectViews.find(KivString("mol"), &m));
  VkobjView_Molob* mol = static_cast<VkobjView_Molob*>(m.get());
  EXPECT_EQ(mol->stackFrame, 3);
  ASSERT_EQ(mol->sites.size(), 1);
  EXPECT_EQ(mol->sites[0]->siteValue, 0x80000u);
  EXPECT_EQ(mol->sites[0]->siteFloats.size(), 9);
  VkobjViewRef g;
  ASSERT_TRUE(back->objectViews.find(KivString("g"), &g));
  EXPECT_EQ(static_cast<VkobjView_Grob*>(g.get())->grobFlag, 9);
  // The record through the parray's item table gives the same bytes.
  unsigned int n = 0, used = 0;
  char* bin = pitem_as_bin(PT_SLIDE, &s, &n, 0);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(std::string(bin, n), b);
  void* item = pitem_from_bin(PT_SLIDE, bin, n, &used, "");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(used, n);
  EXPECT_EQ(pitem_equal(PT_SLIDE, item, item), 0);
  EXPECT_EQ(pitem_equal(PT_SLIDE, nullptr, nullptr), 1);
  void* copy = pitem_make_copy(PT_SLIDE, item);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(pitemToString(PT_SLIDE, copy, 0).c_str(), pitemToString(PT_SLIDE, item, 0).c_str());
  pitem_free(PT_SLIDE, copy);
  pitem_free(PT_SLIDE, item);
  free(bin);
  delete back;
}

TEST_F(SlideTest, ViewBodies) {
  // Each kind's view record: uint32 length, viewFlags, uint16 kind, body.
  struct Body {
    VkobjView* view;
    const char* bytes;
    size_t size;
  };
  VkobjView_Map* map = new VkobjView_Map();
  map->mapDisplay = 0x800;
  VkobjView_Table* table = new VkobjView_Table();
  table->columnCount = 1, table->headerCount = 2, table->rowCount = 3, table->tableWord = 4;
  VkobjView_Alignment* ali = new VkobjView_Alignment();
  ali->sequenceCount = 5;
  const Body bodies[] = {
      {map, "\x0c\0\0\0" "\0\0\0\0" "\x03\0" "\x01\0" "\0\x08\0\0", 16},
      {table, "\x18\0\0\0" "\0\0\0\0" "\x05\0" "\x01\0" "\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0", 28},
      {ali, "\x06\0\0\0" "\0\0\0\0" "\x07\0", 10},
  };
  for (const Body& b : bodies) {
    VkobjViewRef hold(b.view);
    OBinStream os;
    ASSERT_TRUE(b.view->writeBinary(&os, 0));
    EXPECT_EQ(bytesOf(os), std::string(b.bytes, b.size)) << b.view->kind;
    IBinStream is(os.c_str(), os.length());
    bool unknown = true;
    VkobjViewRef back(VkobjView::createFromBinary(&is, 1, os.length(), &unknown));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(back->kind, b.view->kind);
    // An alignment's counts live in memory only.
    if (b.view != ali) {
      EXPECT_STREQ(back->asString().c_str(), b.view->asString().c_str());
    }
  }
  // A record of kind 0 is not written.
  VkobjView unknownKind;
  OBinStream os;
  EXPECT_FALSE(unknownKind.writeBinary(&os, 0));
}

// The core of a record, fields 2 to 11, with the given graphics values and
// view records; the size field is put in front by wrap.
std::string core(unsigned version, int nValues, double v7, double v8, const std::string& views, int nViews) {
  OBinStream os;
  os.write4(version), os.write4(0u), os.write8(0ul);
  os.write4(0u);  // viewpoint
  os.write4(0u);  // display bytes
  os.write4(static_cast<unsigned int>(nValues));
  for (int i = 0; i < nValues; ++i) os.write8(i == 7 ? v7 : i == 8 ? v8 : i == 12 ? 0.0 : 1.0);
  os.write4(2u), os.write4(5), os.write4(6);  // two int params
  os.write4(1u);
  KivString("s1").writeBinary_old(&os);
  os.write4(static_cast<unsigned int>(nViews));
  return bytesOf(os) + views;
}

std::string wrap(const std::string& body, long long extra = 0) {
  OBinStream os;
  os.write8(static_cast<unsigned long>(body.size() + extra));
  return bytesOf(os) + body;
}

std::string mapView(const char* key) {
  OBinStream os;
  KivString(key).writeBinary_old(&os);
  VkobjView_Map m;
  m.mapDisplay = 1;
  m.writeBinary(&os, 0);
  return bytesOf(os);
}

TEST_F(SlideTest, OlderRecordsAndOldValues) {
  // Ends after the views: an older writer.
  VekView* v = readSlide(wrap(core(1, 13, 0.5, 2.0, mapView("m"), 1)));
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->lightValues.isNull());
  EXPECT_TRUE(v->transparencyValues.isNull());
  EXPECT_TRUE(v->labels2D.isNull());
  ASSERT_EQ(v->arrayParams.size(), 1);
  EXPECT_TRUE(v->arrayParams[0].isNull());
  EXPECT_FALSE(v->arrayParamsSet[0]);
  EXPECT_EQ(v->graphicsParams.size(), 22);
  EXPECT_DOUBLE_EQ(v->graphicsParams[12], 0.25);  // 0.5 / 2.0
  EXPECT_TRUE(v->graphicsParamsSet[12]);
  EXPECT_FALSE(v->graphicsParamsSet[13]);
  EXPECT_EQ(v->intParams.size(), 10);
  EXPECT_TRUE(v->intParamsSet[1]);
  EXPECT_FALSE(v->intParamsSet[2]);
  EXPECT_EQ(v->viewpoint.size(), 37);
  EXPECT_EQ(v->displayBytes.size(), 25);
  EXPECT_EQ(v->texts.size(), 5);
  delete v;
  // Twelve values: value 12 stays 0 and its bit clear.
  v = readSlide(wrap(core(1, 12, 0.5, 2.0, "", 0)));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->graphicsParams[12], 0.0);
  EXPECT_FALSE(v->graphicsParamsSet[12]);
  delete v;
  // Version 0 reads like 1; version 2 is refused.
  v = readSlide(wrap(core(0, 0, 0, 0, "", 0)));
  EXPECT_NE(v, nullptr);
  delete v;
  EXPECT_EQ(readSlide(wrap(core(2, 0, 0, 0, "", 0))), nullptr);
}

// A slide's bytes come back unchanged after one read, also from an older
// record that stored fewer graphics values: the written record holds all
// of them, and value 12 is filled in from values 7 and 8 only when its
// bit is set, never on the way back for a bit the record keeps clear.
TEST_F(SlideTest, OldValuesAreAFixedPointAfterOneRead) {
  struct Case {
    int nValues;
    double v7, v8, value12;
    bool bit12;
  };
  const Case cases[] = {
      {12, 0.5, 2.0, 0.0, false},     // value 12 not stored
      {13, 0.5, 2.0, 0.25, true},     // stored as 0: computed back
      {22, 1e-5, 1e10, 1e-15, true},  // computed back below 1e-10
  };
  for (const Case& c : cases) {
    VekView* first = readSlide(wrap(core(1, c.nValues, c.v7, c.v8, "", 0)));
    ASSERT_NE(first, nullptr) << c.nValues;
    std::string once = written(*first);
    delete first;
    unsigned int n = 0, used = 0;
    void* back = pitem_from_bin(PT_SLIDE, once.data(), static_cast<unsigned int>(once.size()), &used, "");
    ASSERT_NE(back, nullptr) << c.nValues;
    const VekView* v = static_cast<const VekView*>(back);
    EXPECT_DOUBLE_EQ(v->graphicsParams[12], c.value12) << c.nValues;
    EXPECT_EQ(v->graphicsParamsSet[12], c.bit12) << c.nValues;
    char* twice = pitem_as_bin(PT_SLIDE, back, &n, 0);
    ASSERT_NE(twice, nullptr) << c.nValues;
    EXPECT_EQ(std::string(twice, n), once) << c.nValues;
    free(twice);
    pitem_free(PT_SLIDE, back);
  }
  // No stored value bits: value 12 stays as stored.
  VekView s;
  s.graphicsParams = NumVector<double>(22, 0.0);
  s.graphicsParams.r(7) = 0.5, s.graphicsParams.r(8) = 2.0;
  s.graphicsParamsSet = KivBitSet();
  VekView* v = readSlide(written(s));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->graphicsParams[12], 0.0);
  EXPECT_TRUE(v->graphicsParamsSet.isNull());
  delete v;
}

TEST_F(SlideTest, DamagedRecords) {
  // A size beyond the item's bytes.
  EXPECT_EQ(readSlide(wrap(core(1, 0, 0, 0, "", 0), 1)), nullptr);
  // A view longer than what is left of the slide.
  std::string view = mapView("m");
  view[2] = 0x40;  // the length field after the two-byte key
  EXPECT_EQ(readSlide(wrap(core(1, 0, 0, 0, view, 1))), nullptr);
  // More views counted than there are.
  EXPECT_EQ(readSlide(wrap(core(1, 0, 0, 0, mapView("m"), 2))), nullptr);
  // A body of version 2.
  std::string v2 = mapView("m");
  v2[12] = 2;
  EXPECT_EQ(readSlide(wrap(core(1, 0, 0, 0, v2, 1))), nullptr);
  // A size field that ends the record inside the core.
  std::string c = core(1, 0, 0, 0, "", 0);
  EXPECT_EQ(readSlide(wrap(c, -static_cast<long long>(c.size()) + 4)), nullptr);
}

TEST_F(SlideTest, UnknownKindsAreSkippedWithAWarning) {
  // Kind 9 is past the kinds; kind 0 has no body and could not be written
  // again, so a slide that kept it would make every later save fail.
  for (int kind : {9, 0}) {
    std::string unknown = mapView("x");
    unknown[10] = static_cast<char>(kind);  // after the two-byte key, the length and the flags
    setSettingLogical("l_warn", 1);
    std::string reported = testshell::drain(err);
    testing::internal::CaptureStderr();
    VekView* v = readSlide(wrap(core(1, 0, 0, 0, unknown + mapView("m"), 2)));
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    ASSERT_NE(v, nullptr) << kind;
    EXPECT_EQ(v->objectViews.count(), 1) << kind;
    EXPECT_TRUE(v->objectViews.find(KivString("m"))) << kind;
    EXPECT_NE(reported.find(" Warning> 1 references to objects of unknown type found in the slide 's1'."),
              std::string::npos)
        << reported;
    OBinStream again;
    EXPECT_TRUE(v->writeBinary(&again, 0)) << kind;
    delete v;
  }
}

TEST_F(SlideTest, TwoViewsUnderOneNameAreKept) {
  std::string first = mapView("m");
  std::string second = mapView("m");
  second[14] = 0;
  second[15] = 0x08;  // mapDisplay 0x800 in the second
  VekView* v = readSlide(wrap(core(1, 0, 0, 0, first + second, 2)));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->objectViews.count(), 2);
  VkobjViewRef found;
  ASSERT_TRUE(v->objectViews.find(KivString("m"), &found));
  EXPECT_EQ(static_cast<VkobjView_Map*>(found.get())->mapDisplay, 1u);
  EXPECT_STREQ(v->asText().c_str(), "s1; maps: m[off] m[on]");
  delete v;
}

TEST_F(SlideTest, ImageBodiesOfTheOlderLayout) {
  // version, albumMode 2, first slot 1, first mode 3, then optionally the name.
  auto body = [](bool withName) {
    OBinStream os;
    KivString("album").writeBinary_old(&os);
    std::string b("\x01\0" "\x02\0\0\0" "\x01\0\0\0" "\x03\0\0\0", 14);
    if (withName) b += std::string("\x83sun", 4);
    os.write4(static_cast<unsigned int>(b.size() + 6)), os.write4(0u), os.write2(static_cast<unsigned short>(6));
    return bytesOf(os) + b;
  };
  VekView* v = readSlide(wrap(core(1, 0, 0, 0, body(false), 1)));
  ASSERT_NE(v, nullptr);
  VkobjViewRef a;
  ASSERT_TRUE(v->objectViews.find(KivString("album"), &a));
  VkobjView_ImageAlbum* album = static_cast<VkobjView_ImageAlbum*>(a.get());
  EXPECT_EQ(album->albumMode, 2);
  EXPECT_EQ(album->imageNames.size(), 0);
  EXPECT_STREQ(album->asString().c_str(), "bgImage=none");
  delete v;
  v = readSlide(wrap(core(1, 0, 0, 0, body(true), 1)));
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->objectViews.find(KivString("album"), &a));
  album = static_cast<VkobjView_ImageAlbum*>(a.get());
  ASSERT_EQ(album->imageAttrs.size(), 1);
  EXPECT_EQ(album->imageAttrs[0].mode, 3u);
  EXPECT_EQ(album->imageAttrs[0].zoom, 1.0f);
  EXPECT_EQ(album->slots[0], 1);
  EXPECT_STREQ(album->asString().c_str(), "bgImage=sun");
  delete v;
}

// A torsion set of one slot and one pair with a label, written as a
// distance view keeps it.
VekPairDist torsionSet() {
  VekPairDist set;
  set.type = ADIST_TORSION;
  ZPDObjInfo o;
  o.name = KivString("a_1hpv");
  o.nAtoms = 1569;
  o.nMols = 3;
  set.objects.append(o);
  set.rebuildObjHash();
  AtomPair p;
  for (int k = 0; k < 4; k++) {
    AtomDescr d;
    d.obIndex = 0;
    d.atomIndex = 10 + k;
    p.atoms.append(d);
  }
  p.flags = APB_SELECTED;
  p.planeMasks.r(0) = 0x200;
  p.setLabelText(KivString("chi1"));
  set.qAddPair(p);
  return set;
}

std::string setBytes(const VekPairDist& set) {
  OBinStream os;
  EXPECT_TRUE(set.writeBinary(&os, 0));
  return bytesOf(os);
}

TEST_F(SlideTest, DistanceViewHoldsTheWholeSet) {
  // Body version 2 is the whole set, read from the view's own bytes: it
  // comes back with its pairs and writes the view back byte for byte. A
  // set chunk claiming more than the view holds, or a damaged set, is not
  // taken; the older body keeps its counts.
  const std::string set = setBytes(torsionSet());
  std::string longer = set;
  longer[0] = static_cast<char>(longer[0] + 4);
  std::string damaged = set;
  damaged[8] = 9;  // a set version no reader knows
  // Version 1, one object, two pairs, then both members empty.
  const std::string older("\x01\0" "\x01\0\0\0" "\x02\0\0\0" "\x80\x80" "\x80\x80", 14);
  const struct {
    const char* what;
    std::string body;
    const char* summary;  // null: the view is refused
  } cases[] = {
      {"the whole set", std::string("\x02\0", 2) + set, "full,pair=1,ob=1"},
      {"a set chunk beyond the view", std::string("\x02\0", 2) + longer, nullptr},
      {"a damaged set", std::string("\x02\0", 2) + damaged, nullptr},
      {"no set at all", std::string("\x02\0", 2), nullptr},
      {"the older counts", older, "pair=2,ob=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBinStream os;
    KivString("hb").writeBinary_old(&os);
    OBinStream view;
    view.write4(static_cast<unsigned int>(c.body.size() + 6)), view.write4(5u), view.write2(static_cast<unsigned short>(4));
    std::string viewBytes = bytesOf(view) + c.body;
    // The map's view follows, so that a set reading on would find bytes.
    VekView* v = readSlide(wrap(core(1, 0, 0, 0, bytesOf(os) + viewBytes + mapView("m"), 2)));
    if (!c.summary) {
      VkobjViewRef d;
      EXPECT_FALSE(v && v->objectViews.find(KivString("hb"), &d));
      delete v;
      continue;
    }
    ASSERT_NE(v, nullptr);
    VkobjViewRef d;
    ASSERT_TRUE(v->objectViews.find(KivString("hb"), &d));
    EXPECT_EQ(d->kind, VkobjView::Label3D);
    EXPECT_STREQ(d->asString().c_str(), c.summary);
    EXPECT_TRUE(v->objectViews.find(KivString("m")));
    OBinStream again;
    ASSERT_TRUE(d->writeBinary(&again, 0));
    EXPECT_EQ(bytesOf(again), viewBytes);
    delete v;
  }
}

TEST_F(SlideTest, StoredFrameNumbers) {
  // The stack frame is stored as a float: truncated toward zero, and a
  // value no frame can have (beyond int, not a number) reads as none.
  const struct {
    float stored;
    int frame;
  } cases[] = {{3.9f, 3}, {-0.5f, 0}, {2.5e30f, -1}, {-3e9f, -1}, {__builtin_nanf(""), -1}};
  for (const auto& c : cases) {
    VkobjView_Molob m;
    OBinStream os;
    ASSERT_TRUE(m.writeBinary(&os, 0));
    std::string b = bytesOf(os);
    // Header 10, version 2, three counts 12, five empty vectors 25, count 4.
    ASSERT_EQ(b.substr(49, 4), std::string("\1\0\0\0", 4));
    std::memcpy(&b[53], &c.stored, 4);
    IBinStream is(b.data(), static_cast<int64_t>(b.size()));
    VkobjViewRef v(VkobjView::createFromBinary(&is, 1, static_cast<long long>(b.size()), nullptr));
    ASSERT_NE(v.get(), nullptr);
    EXPECT_EQ(static_cast<VkobjView_Molob*>(v.get())->stackFrame, c.frame) << c.stored;
  }
}

TEST_F(SlideTest, StringFormsAt120And121Bytes) {
  // Old form (texts): one byte 0x80 + n up to 120, else n >> 24, (n >> 16)
  // & 255 and the low 16 bits little-endian. New form (image names): the
  // packed count.
  for (int n : {120, 121}) {
    VekView s;
    s.texts = KivStringVector(1);
    s.texts.r(0) = KivString(n, 'a');
    std::string b = written(s);
    size_t at = 8 + 4 + 4 + 8 + 16 + 4;  // the first text
    if (n == 120) {
      EXPECT_EQ(static_cast<unsigned char>(b[at]), 0xF8);
    } else {
      EXPECT_EQ(b.substr(at, 4), std::string("\0\0\x79\0", 4));
    }
    VekView* back = readSlide(b);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->texts[0].length(), n);
    delete back;
  }
  VkobjView_ImageAlbum a;
  a.imageNames.append(KivString(121, 'b'));
  OBinStream os;
  ASSERT_TRUE(a.writeBinary(&os, 0));
  // Header 10, version 2, albumMode, slot, mode: the first name at 24.
  EXPECT_EQ(bytesOf(os).substr(24, 4), std::string("\0\0\0\x79", 4));
}

TEST_F(SlideTest, TruncatedAtEveryByte) {
  std::string b = written(fullSlide());
  for (size_t n = 0; n < b.size(); ++n) {
    std::string cut = b.substr(0, n);
    VekView* v = readSlide(cut);
    EXPECT_EQ(v, nullptr) << n;
    delete v;
    EXPECT_EQ(pitem_from_bin(PT_SLIDE, cut.data(), static_cast<unsigned int>(n), nullptr, ""), nullptr) << n;
  }
}

TEST_F(SlideTest, SiteExtraChunk) {
  MolSite s(4);
  s.siteValue = 0x80000;
  OBinStream os;
  ASSERT_TRUE(s.writeBinaryExtra(&os));
  EXPECT_EQ(bytesOf(os), std::string("\x0d\0\0\0\0\0\0\0" "\1\0\0\0" "\4\0\0\0" "\0\0\x08\0" "\xF9", 21));
  s.siteFloats = GVector<float>(2, 1.0f);
  OBinStream withFloats;
  ASSERT_TRUE(s.writeBinaryExtra(&withFloats));
  IBinStream is(withFloats.c_str(), withFloats.length());
  MolSite back(-1);
  ASSERT_TRUE(back.readBinaryExtra(&is));
  EXPECT_EQ(back.siteNumber, 4);
  EXPECT_EQ(back.siteFloats.size(), 2);
  std::string v2 = bytesOf(withFloats);
  v2[8] = 2;  // version 2 is refused
  IBinStream refused(v2.data(), static_cast<int64_t>(v2.size()));
  EXPECT_FALSE(back.readBinaryExtra(&refused));
  std::string longer = bytesOf(withFloats);
  longer[0] = 0x40;  // a chunk beyond the stream
  IBinStream beyond(longer.data(), static_cast<int64_t>(longer.size()));
  EXPECT_FALSE(back.readBinaryExtra(&beyond));
}

TEST_F(SlideTest, TypeNamesAndSummaries) {
  EXPECT_STREQ(VkobjView::typeName(1, 1).c_str(), "object");
  EXPECT_STREQ(VkobjView::typeName(1, 2).c_str(), "objects");
  EXPECT_STREQ(VkobjView::typeName(6, 1).c_str(), "images");
  EXPECT_STREQ(VkobjView::typeName(6, 2).c_str(), "imagess");
  EXPECT_STREQ(VkobjView::typeName(8, 1).c_str(), "");
  EXPECT_STREQ(VkobjView::typeName(-1, 1).c_str(), "");
  VkobjView_Map map;
  EXPECT_STREQ(map.asString().c_str(), "off");
  EXPECT_FALSE(map.displayed());
  map.mapDisplay = 0x800;
  EXPECT_STREQ(map.asString().c_str(), "on");
  VkobjView_Molob mol;
  mol.atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(3, 0u), 1);
  mol.residueDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(2, 0u), 1);
  EXPECT_FALSE(mol.displayed());
  GVector<unsigned int> res(2, 0u);
  res.r(1) = 4;
  mol.residueDisplay = CompressedVector<unsigned int>::compress(res, 1);
  EXPECT_TRUE(mol.displayed());
  VkobjView_Table t;
  t.columnCount = 3, t.headerCount = 1, t.rowCount = 9;
  EXPECT_STREQ(t.asString().c_str(), "col=3,hd=1,row=9");
  VkobjView_Alignment a;
  a.sequenceCount = 2, a.alignmentLength = 50;
  EXPECT_STREQ(a.asString().c_str(), "nseq=2,len=50");
  VkobjView_Grob g;
  EXPECT_STREQ(g.asString().c_str(), "p=0,l=0,t=0");
  VkobjView_ImageAlbum im;
  im.imageNames.append(KivString("a"));
  im.imageNames.append(KivString("b"));
  EXPECT_STREQ(im.asString().c_str(), "bgImage=a,b");
}

// The bytes of slide "s1" with a molecule view (2 atoms, 1 residue) and a
// shown map view "m".
VekView moleculeAndMapSlide() {
  VekView s;
  s.texts = KivStringVector(1);
  s.texts.r(0) = KivString("s1");
  VkobjView_Molob* m = new VkobjView_Molob();
  m->atomCount = 2, m->residueCount = 1;
  addView(s, "mol", m);
  VkobjView_Map* map = new VkobjView_Map();
  map->mapDisplay = 0x800;
  addView(s, "m", map);
  return s;
}

// A project whose parray holds a slide reads through read binary, and the
// parray prints each slide's line.
TEST_F(SlideTest, ProjectWithSlidesReadsAndPrints) {
  std::string b = written(moleculeAndMapSlide());
  vkbbuilder::Body item;
  item.i4(static_cast<long long>(b.size())).raw(b);
  vkbbuilder::Project p;
  p.add("shots", 41, vkbbuilder::Body().i4(0).i4(1).i4(PT_SLIDE).raw(item.b));
  testshell::writeFile(home + "/slides.vkb", p.bytes());
  std::string cmd = "read binary \"" + home + "/slides.vkb\"\nprint shots\n";
  run(cmd.c_str());
  EXPECT_NE(printed.find(" shell objects read (skipped 0)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("s1; object: mol[at=2,re=1]; map: m[on] \n"), std::string::npos) << printed;
  EXPECT_EQ(reported, "");
}

// A damaged slide among good ones becomes an absent item in its place: the
// parray and the other slides are read, whichever slide it is.
TEST_F(SlideTest, ADamagedSlideIsAnAbsentItemOfItsParray) {
  const std::string good = written(moleculeAndMapSlide());
  // More views counted than the slide holds.
  const std::string bad = wrap(core(1, 0, 0, 0, mapView("m"), 2));
  ASSERT_EQ(readSlide(bad), nullptr);
  for (int at = 0; at < 3; at++) {
    SCOPED_TRACE(at);
    vkbbuilder::Body items;
    for (int k = 0; k < 3; k++) {
      const std::string& b = k == at ? bad : good;
      items.i4(static_cast<long long>(b.size())).raw(b);
    }
    vkbbuilder::Project p;
    p.add("shots", 41, vkbbuilder::Body().i4(0).i4(3).i4(PT_SLIDE).raw(items.b));
    testshell::writeFile(home + "/slides.vkb", p.bytes());
    run(("read binary \"" + home + "/slides.vkb\"\n").c_str());
    EXPECT_NE(printed.find(" Info> 1 shell objects read (skipped 0)"), std::string::npos) << printed;
    int type = 0;
    const S_VAPTAY* shots = static_cast<const S_VAPTAY*>(fnimnaValue("shots", &type));
    ASSERT_EQ(type, WD_PARRAY);
    ASSERT_EQ(shots->size, 3);
    for (int k = 0; k < 3; k++) {
      if (k == at) {
        EXPECT_EQ(shots->pt[k], nullptr) << k;
        continue;
      }
      char* text = slide_as_string(static_cast<VekView*>(shots->pt[k]));
      EXPECT_STREQ(text, "s1; object: mol[at=2,re=1]; map: m[on]") << k;
      free(text);
    }
  }
}

TEST_F(SlideTest, PrintOfAParrayOfSlides) {
  // Slide bytes made here, read through the item table, printed by the
  // parray's text form.
  std::string b = written(moleculeAndMapSlide());
  void* item = pitem_from_bin(PT_SLIDE, b.data(), static_cast<unsigned int>(b.size()), nullptr, "");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(makeShellParray1(item, PT_SLIDE, KivString("shots"), 0), static_cast<unsigned int>(-1));
  static const testscript::Script scripts[] = {
      {"print shots\n", "s1; object: mol[at=2,re=1]; map: m[on] \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  char* text = slide_as_string(static_cast<VekView*>(item));
  EXPECT_STREQ(text, "s1; object: mol[at=2,re=1]; map: m[on]");
  free(text);
  EXPECT_EQ(slide_as_string(nullptr), nullptr);
}

TEST_F(SlideTest, GuiParametersBlock) {
  S_GUIPARAMS_ g;
  g.layout = "layout-version 2;;dock;show,y";
  int n = 99;
  EXPECT_EQ(guiparams_as_bin(&g, nullptr), nullptr);
  EXPECT_EQ(guiparams_as_bin(nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
  char* block = guiparams_as_bin(&g, &n);
  ASSERT_NE(block, nullptr);
  std::string b(block, static_cast<size_t>(n));
  free(block);
  ASSERT_EQ(b.size(), 2 + 8 + 1 + g.layout.size());
  EXPECT_EQ(b.substr(0, 2), std::string("\2\0", 2));
  EXPECT_EQ(le8(b, 2), 1 + g.layout.size());
  struct Block {
    std::string bytes;
    bool ok;
    const char* layout;
    int dock;
  };
  const Block blocks[] = {
      {b, true, "layout-version 2;;dock;show,y", -1},
      {std::string("\0\0", 2), true, "kept", 7},  // empty: nothing changes
      {std::string("\1\0" "\x0a\0\0\0\0\0\0\0" "\x05\0\0\0" "\x81x" "\x09\0\0\0", 20), true, "x", 5},
      {std::string("\3\0" "\0\0\0\0\0\0\0\0", 10), false, "kept", 7},
      {std::string("\2\0" "\x40\0\0\0\0\0\0\0" "\x81x", 12), false, "kept", 7},  // chunk past the end
  };
  for (const Block& c : blocks) {
    S_GUIPARAMS_ r;
    r.layout = "kept";
    r.dockWord = 7;
    int used = 0;
    EXPECT_EQ(guiparams_init_from_bin(&r, c.bytes.data(), static_cast<int>(c.bytes.size()), &used), c.ok);
    if (c.ok) {
      EXPECT_EQ(r.layout, c.layout);
      EXPECT_EQ(r.dockWord, c.dock);
      EXPECT_EQ(used, static_cast<int>(c.bytes.size()));
    }
  }
  S_GUIPARAMS_ r;
  r.layout = "kept";
  EXPECT_FALSE(guiparams_init_from_bin(&r, b.data(), 0, nullptr));
  EXPECT_EQ(r.layout, "kept");
  r.name = "guiparams";
  r.applyMode = 3;
  guiparams_free(&r);
  EXPECT_TRUE(r.layout.empty());
  EXPECT_TRUE(r.name.empty());
  EXPECT_EQ(r.applyMode, 0u);
}

TEST_F(SlideTest, StandardParrays) {
  struct Case {
    const char* name;
    bool standard;
  };
  const Case cases[] = {{"layouts.slides", true}, {"slideshow.slides", true}, {"album", true},
                        {"Album", false},         {"slides", false},          {"album ", false},
                        {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(parray_is_system_default(c.name), c.standard) << (c.name ? c.name : "null");
}

}  // namespace slide_test

namespace slide_test {

class SlideTripTest : public tripfixture::Trip<testscript::ScriptTest> {};

// Slides saved in a project come back whole: a deck of the full slide and
// a slide whose distance view holds a whole pair-distance set, which must
// come back with its pairs and labels and reach the second save unchanged.
TEST_F(SlideTripTest, SlidesRoundTripThroughAProject) {
  VekView* full = new VekView(fullSlide());
  ASSERT_NE(makeShellParray1(full, PT_SLIDE, KivString("deck"), 0), static_cast<unsigned int>(-1));
  VekView* withSet = new VekView(fullSlide());
  VkobjView_Label3D* d = new VkobjView_Label3D();
  d->pairDist = torsionSet();
  addView(*withSet, "hbondpairs[1]", d);
  ASSERT_NE(makeShellParray1(withSet, PT_SLIDE, KivString("hb"), 0), static_cast<unsigned int>(-1));
  trip("slides", 41);
  VkobjViewRef v;
  int type = 0;
  S_VAPTAY* hb = static_cast<S_VAPTAY*>(fnimnaValue("hb", &type));
  ASSERT_EQ(type, WD_PARRAY);
  ASSERT_EQ(hb->size, 1);
  ASSERT_TRUE(static_cast<VekView*>(hb->pt[0])->objectViews.find(KivString("hbondpairs[1]"), &v));
  const VekPairDist& back = static_cast<VkobjView_Label3D*>(v.get())->pairDist;
  EXPECT_EQ(back.type, ADIST_TORSION);
  ASSERT_EQ(back.pairs.size(), 1);
  EXPECT_STREQ(back.pairs[0].label.record()->text, "chi1");
  EXPECT_EQ(setBytes(back), setBytes(torsionSet()));
}

}  // namespace slide_test
