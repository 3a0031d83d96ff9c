// Showing a slide without a window: the display-mode words of the parts
// mask, the cross-fade's pacing on an injected clock and its blend, a
// slide shown to a shell without graphics, and the per-object pass on
// ubiquitin (atoms, residues, add mode, objects the slide does not name,
// the size warning) and on a small grob (word, colours, size warning).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/io/memcompress.h"
#include "base/io/ubinstream.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/projread.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "engine/util/vkalloc.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideview.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace slideview_test {

TEST(SlideViewMaskTest, DisplayModeWords) {
  struct {
    unsigned int mask;
    const char* text;
    unsigned int want;
  } cases[] = {
      {0xfffffff, "-gf;-layout", 0xfffffff & ~0x300100u},
      {0xfffffff, "-all", 0},
      {0x30000000, "-all", 0x30000000},
      {0, "all", 0xfffffff},
      {0, "all;-map", 0xfffffff & ~0x4u},
      {0, "-map;all", 0xfffffff},
      {0, "COLOR", 0x200},
      {0, "+Color", 0x200},
      {0, "color,map", 0},  // a comma makes one unknown word
      {0, "layout", 0x300000},
      {0x300000, "-activewindows", 0x100000},
      {0, "grob;mol;map;labeloffs;viewpoint;graphopt;smooth;add", 0x30030407},
      {5, ";;", 5},
      {5, "nothing", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VekView::modifyDisplayMode(c.mask, KivString(c.text)), c.want) << c.text;
}

// A clock that moves by what each frame costs and by what is slept.
namespace fakeclock {
double now = 0, frameCost = 0;
long slept = 0;
double nowMs() { return now; }
void sleepUs(long us) {
  slept += us;
  now += us / 1000.0;
}
}  // namespace fakeclock

struct Frames {
  std::vector<int> steps;
};

void countFrame(int k, void* data) {
  static_cast<Frames*>(data)->steps.push_back(k);
  fakeclock::now += fakeclock::frameCost;
}

class SlideFadeTest : public testing::Test {
protected:
  void SetUp() override {
    static const SV_FADE_CLOCK clock = {fakeclock::nowMs, fakeclock::sleepUs};
    fakeclock::now = 1000;
    fakeclock::slept = 0;
    setSlideFadeClock(&clock);
  }
  void TearDown() override { setSlideFadeClock(nullptr); }
};

TEST_F(SlideFadeTest, SlowFramesAreSkipped) {
  fakeclock::frameCost = 40;
  Frames f;
  const int drawn = slideFadeFrames(1000, countFrame, &f);
  EXPECT_EQ(drawn, static_cast<int>(f.steps.size()));
  EXPECT_GE(f.steps.size(), 24u);
  EXPECT_LE(f.steps.size(), 26u);
  // The blend steps rise and the last one drawn is near the end.
  for (size_t i = 1; i < f.steps.size(); i++) EXPECT_GT(f.steps[i], f.steps[i - 1]);
  EXPECT_GE(f.steps.back(), 48);
  EXPECT_LE(fakeclock::now - 1000, 1040);
}

TEST_F(SlideFadeTest, FastFramesSleepUntilDue) {
  fakeclock::frameCost = 2;
  Frames f;
  EXPECT_EQ(slideFadeFrames(1000, countFrame, &f), 50);
  // Each frame waits for its 20 ms slot: the whole fade takes a second.
  EXPECT_NEAR(fakeclock::now - 1000, 1000, 2);
  EXPECT_EQ(f.steps.front(), 1);
  EXPECT_EQ(f.steps.back(), 50);
}

TEST(SlideBlendTest, StepsMixTheTwoPictures) {
  const unsigned char a[] = {0, 255, 100, 7}, b[] = {255, 0, 200, 7};
  unsigned char out[4];
  slideBlend(a, b, out, 4, 25);
  EXPECT_EQ(out[0], 127);  // 127.5 truncated
  EXPECT_EQ(out[1], 127);
  EXPECT_EQ(out[2], 150);
  EXPECT_EQ(out[3], 7);
  slideBlend(a, b, out, 4, 50);
  EXPECT_EQ(std::memcmp(out, b, 4), 0);
  slideBlend(a, b, out, 4, 1);
  EXPECT_EQ(out[0], 5);
}

// ---- the per-object pass on ubiquitin

class SlideObjectsTest : public dsfixture::Ubiquitin {
protected:
  // A slide whose view of the object shows its first `atoms` atoms with
  // word w and its first `residues` residues with word r.
  VekView slide(const char* name, int atoms, unsigned w, int residues, unsigned r) {
    VekView s;
    VkobjView_Molob* v = new VkobjView_Molob();
    v->atomCount = atoms;
    v->residueCount = residues;
    v->stackFrame = -1;
    v->atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(atoms, w), 1);
    v->residueDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(residues, r), 1);
    v->objectFlags = 1;
    s.objectViews.findOrAdd(KivString(name), VkobjViewRef(v));
    return s;
  }
  int atoms() { return count(true); }
  int residues() { return count(false); }
  // Residues of every molecule showing bits in word 0.
  int residuesWith(uint32_t bits) {
    int n = 0;
    for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) n += (re->dsw[0] & bits) != 0;
    return n;
  }
  int count(bool atom) {
    int n = 0;
    if (atom)
      for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) n++;
    else
      for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
        for (S_RE* re = ml->firstRes; re; re = re->next) n++;
    return n;
  }
};

TEST_F(SlideObjectsTest, AtomsAndResiduesTakeTheStoredWords) {
  const int na = atoms(), nr = residues();
  run("display stick\n");
  ASSERT_EQ(shown(0x2), na);
  VekView s = slide(sh->cuob->name, na - 10, 0x1, nr, 0x20000);
  S_OB_* current = nullptr;
  ASSERT_TRUE(applyObjectViews(s, SV_MOL | SV_GF, &current));
  EXPECT_EQ(current, sh->cuob);
  EXPECT_EQ(shown(0x1), na - 10);
  EXPECT_EQ(shown(0x2), 0);
  // The atoms beyond the stored words are hidden in every plane.
  int hidden = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    bool none = true;
    for (int p = 0; p < 8; p++) none = none && a->dsw[p] == 0;
    hidden += none;
  }
  EXPECT_EQ(hidden, 10);
  EXPECT_EQ(residuesWith(0x20000), nr);
  // The current plane's word follows word 0.
  EXPECT_EQ(shown(0x1, sh->ext->gfPlane), na - 10);
}

TEST_F(SlideObjectsTest, AddModeMergesAtomWords) {
  const int na = atoms(), nr = residues();
  run("display stick\n");
  VekView s = slide(sh->cuob->name, na, 0x1 | 0x80000000u, nr, 0x20000);
  S_OB_* current = nullptr;
  ASSERT_TRUE(applyObjectViews(s, SV_MOL | SV_GF | SV_ADD, &current));
  // Sticks stay, wires join; the high bit outside 0xf7fff is not merged.
  EXPECT_EQ(shown(0x2), na);
  EXPECT_EQ(shown(0x1), na);
  EXPECT_EQ(shown(0x80000000u), 0);
  EXPECT_EQ(residuesWith(0x20000), nr);
}

TEST_F(SlideObjectsTest, AnObjectTheSlideDoesNotNameIsUndisplayed) {
  run("display stick\n");
  VekView other = slide("other", 3, 0x1, 1, 0);
  S_OB_* current = nullptr;
  ASSERT_TRUE(applyObjectViews(other, SV_MOL | SV_GF | SV_ADD, &current));
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(shown(0x7fff), 0);
  // A view of another kind under the object's name counts as none.
  run("display stick\n");
  VekView s;
  s.objectViews.findOrAdd(KivString(sh->cuob->name), VkobjViewRef(new VkobjView_Map()));
  ASSERT_TRUE(applyObjectViews(s, SV_MOL, &current));
  EXPECT_EQ(shown(0x7fff), 0);
}

TEST_F(SlideObjectsTest, SizeWarning) {
  const int na = atoms(), nr = residues();
  struct {
    int atoms, residues;
    unsigned char warn;
    bool printed;
  } cases[] = {{na - 1, nr, 0, false}, {na - 1, nr, 1, true}, {na, nr - 1, 0, true}, {na, nr, 1, false}};
  for (const auto& c : cases) {
    setLogical("l_warn", c.warn);
    VekView s = slide(sh->cuob->name, c.atoms, 0x1, c.residues, 0);
    S_OB_* current = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(applyObjectViews(s, SV_MOL | SV_GF, &current));
    std::string text = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    const std::string want = " Warning> [3937] the slide does not match atom/residue numbers (" + std::to_string(na) +
                             "," + std::to_string(nr) + " vs. " + std::to_string(c.atoms) + "," +
                             std::to_string(c.residues) + ") for object '" + sh->cuob->name + "'.";
    EXPECT_EQ(text.find(want) != std::string::npos, c.printed) << text;
  }
}

TEST_F(SlideObjectsTest, ASlideShownWithoutGraphicsRestoresNoObject) {
  run("display stick\n");
  const int na = atoms();
  VekView s = slide(sh->cuob->name, na, 0x1, 1, 0);
  s.displayBytes = GVector<unsigned char>(VekView::DisplayBytesSize, 0);
  s.displayBytes.r(13) = 0;  // taken without a window
  EXPECT_TRUE(s.display(0xf0fff, ""));
  EXPECT_EQ(shown(0x2), na);
  EXPECT_EQ(shown(0x1), 0);
  EXPECT_EQ(sh->ext->eventBusy, 0);
}

TEST_F(SlideObjectsTest, SitesMatchByNameCommentAndRanges) {
  // Two sites of one name in the first molecule; the slide keeps the second.
  S_ML* ml = sh->cuob->firstMol;
  S_SWFT* first = NEW0(S_SWFT);
  S_SWFT* second = NEW0(S_SWFT);
  ASSERT_TRUE(first && second);
  strcpy(first->key, "helix");
  strcpy(second->key, "helix");
  first->from = 1, first->to = 5;
  second->from = 10, second->to = 12;
  first->ftclass = second->ftclass = 0x3;
  first->dsw[0] = second->dsw[0] = 0x80000;
  first->next = second;
  second->next = ml->sites;
  ml->sites = first;
  VekView s = slide(sh->cuob->name, atoms(), 0x1, residues(), 0);
  VkobjViewRef ref;
  ASSERT_TRUE(s.objectViews.find(KivString(sh->cuob->name), &ref));
  VkobjView_Molob* v = static_cast<VkobjView_Molob*>(ref.get());
  MolSite* stored = new MolSite(0);
  stored->texts.r(ASite::TextKey) = KivString("helix");
  stored->addRange(10, 12, false);
  stored->siteValue = 0x80000;
  v->sites.append(URefPointer<MolSite>(stored));
  v->siteBytesACount = 1;
  CompressedVector<unsigned char> styles = CompressedVector<unsigned char>::compress(GVector<unsigned char>(1, 5), 1);
  v->siteBytesA = styles.data;
  v->siteBytesB = CompressedVector<unsigned char>::compress(GVector<unsigned char>(1, 9), 1);
  S_OB_* current = nullptr;
  ASSERT_TRUE(applyObjectViews(s, SV_MOL | SV_GF | SV_COLOR, &current));
  EXPECT_EQ(first->dsw[0], 0u);  // its ranges changed since: hidden
  EXPECT_EQ(second->dsw[0], 0x80000u);
  EXPECT_EQ(second->ftclass, 0x53);  // the style in the high four bits, the low ones kept
  EXPECT_EQ(second->color, 9);
  ml->sites = second->next;
  second->next = nullptr;
  free(first);
  free(second);
}

TEST_F(SlideObjectsTest, AtMostSixtyFourLabels) {
  VekView s;
  s.labels2D = GVector<Vek2DLabel>();
  for (int i = 0; i < 70; i++) s.labels2D.append(Vek2DLabel(("label " + std::to_string(i)).c_str(), 1, 0, 0, 0));
  S_OB_* current = nullptr;
  ASSERT_TRUE(applyObjectViews(s, SV_LABELS, &current));
  EXPECT_EQ(sh->ext->nGraphicStrings, 64);
  EXPECT_STREQ(sh->ext->strings[63].text, "label 63");
  EXPECT_EQ(sh->ext->strings[63].dsw[0], 1u);
  // A slide without labels leaves them.
  VekView none;
  ASSERT_TRUE(applyObjectViews(none, SV_LABELS, &current));
  EXPECT_EQ(sh->ext->nGraphicStrings, 64);
}

// A project read for lazy loading keeps its objects "crn" and "crm" out;
// a slide showing one loads it, a slide showing the other then loads that
// one and unloads the first.
TEST_F(SlideObjectsTest, SlidesLoadAndUnloadLazyObjects) {
  vkbbuilder::Project p;
  p.add("slideshow", 41, vkbbuilder::Body().i4(0).i4(0).i4(6));
  for (const char* name : {"crn", "crm"}) {
    S_OB* ob = objbuild::makeObject(name, {{{{"n", true}, {"ca", true}}}}, 1);
    OBinStream bytes;
    ASSERT_TRUE(VekMolob::writeBinary(&bytes, ob, 0, 1, 0, nullptr));
    objbuild::freeObject(ob);
    p.add(name, 37, vkbbuilder::Body().raw(std::string(bytes.c_str(), static_cast<size_t>(bytes.length()))), 0x40);
  }
  const std::string file = home + "/lazy.vkb";
  std::ofstream(file, std::ios::binary) << p.bytes();
  run(("read binary minimize \"" + file + "\"\n").c_str());
  ASSERT_EQ(findObjectByName("crn"), nullptr) << printed << reported;
  VekView first = slide("crn", 2, DS_WIRE, 1, 0);
  lazyLoadObjects(first);
  S_OB* loaded = findObjectByName("crn");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(findObjectByName("crm"), nullptr);
  // Shown again: kept, not read twice.
  lazyLoadObjects(first);
  EXPECT_EQ(findObjectByName("crn"), loaded);
  VekView second = slide("crm", 2, DS_WIRE, 1, 0);
  second.objectViews.findOrAdd(KivString("crn"), VkobjViewRef(new VkobjView_Molob()));  // shown hidden
  lazyLoadObjects(second);
  EXPECT_NE(findObjectByName("crm"), nullptr);
  EXPECT_EQ(findObjectByName("crn"), nullptr);
}

// ---- the graphics-object pass

// A slide's view of grob `name` with `points` points, display word w and
// the colour bytes c.
VekView grobSlide(const char* name, int points, unsigned w, const std::vector<unsigned char>& c) {
  VekView s;
  VkobjView_Grob* v = new VkobjView_Grob();
  v->pointCount = points;
  v->elementDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(1, w), 1);
  GVector<unsigned char> colors(static_cast<int>(c.size()), 0);
  for (size_t i = 0; i < c.size(); i++) colors.r(static_cast<int>(i)) = c[i];
  v->elementColors = CompressedVector<unsigned char>::compress(colors, 1);
  s.objectViews.findOrAdd(KivString(name), VkobjViewRef(v));
  return s;
}

TEST_F(SlideObjectsTest, GrobsTakeTheStoredWordAndColours) {
  int index = -1;
  ASSERT_EQ(mkshva("g", WD_GROB, &index), 1);
  S_VAGROB* g = &sh->vagrob[index];
  grobfixture::fill(g, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2});
  S_OB_* current = nullptr;
  // One colour per point: the grob gets per-point colours.
  VekView perPoint = grobSlide("g", 4, 0x5, {255, 0, 0, 0, 255, 0, 0, 0, 255, 51, 51, 51});
  ASSERT_TRUE(applyObjectViews(perPoint, SV_GROB | SV_GF | SV_COLOR, &current));
  EXPECT_EQ(g->display[0], 0x5u);
  ASSERT_NE(g->kr, nullptr);
  EXPECT_FLOAT_EQ(g->kr[0], 1.0f);
  EXPECT_FLOAT_EQ(g->kr[4], 1.0f);
  EXPECT_FLOAT_EQ(g->kr[9], 0.2f);
  // Three bytes: the palette indices, no per-point colours.
  VekView palette = grobSlide("g", 4, 0x2, {3, 4, 7});
  ASSERT_TRUE(applyObjectViews(palette, SV_GROB | SV_GF | SV_COLOR, &current));
  EXPECT_EQ(g->display[0], 0x2u);
  EXPECT_EQ(g->kr, nullptr);
  EXPECT_EQ(g->krsolid, 3);
  EXPECT_EQ(g->krwire, 4);
  EXPECT_EQ(g->krdot, 7);
  // A size mismatch leaves the grob as it is and warns.
  setLogical("l_warn", 1);
  VekView wrong = grobSlide("g", 3, 0x1, {1, 1, 1});
  ASSERT_TRUE(applyObjectViews(wrong, SV_GROB | SV_GF | SV_COLOR, &current));
  std::string text = testshell::drain(err) + testshell::drain(out);
  EXPECT_NE(text.find("[3938] the slide vs. grob size mismatch 'g'"), std::string::npos) << text;
  EXPECT_EQ(g->display[0], 0x2u);
  EXPECT_EQ(g->krsolid, 3);
  // A slide that does not name the grob hides it.
  VekView other = grobSlide("h", 4, 0x1, {1, 1, 1});
  ASSERT_TRUE(applyObjectViews(other, SV_GROB | SV_GF, &current));
  EXPECT_EQ(g->display[0], 0u);
}

// A distance set of n pairs, all shown with colour 3.
VekPairDist* distanceSet(int n) {
  VekPairDist* set = new VekPairDist();
  set->type = ADIST_DISTANCE;
  ZPDObjInfo o;
  o.name = KivString("1ubi");
  set->objects.append(o);
  set->rebuildObjHash();
  for (int j = 0; j < n; j++) {
    AtomPair p;
    p.atoms << AtomDescr() << AtomDescr();
    p.color = 3;
    p.gfMask = 0x800;
    p.planeMasks.r(0) = p.planeMasks.r(1) = 0x800;
    set->qAddPair(p);
  }
  return set;
}

// A view of a distance set's counts, shown words and colours.
VkobjView_Label3D* countsView(int objects, std::vector<unsigned> shown, std::vector<unsigned> colors) {
  VkobjView_Label3D* v = new VkobjView_Label3D();
  v->objectCount = objects;
  v->pairCount = static_cast<int>(shown.size());
  GVector<unsigned int> words;
  for (unsigned w : shown) words.append(w);
  v->pairDisplay = CompressedVector<unsigned int>::compress(words, 1);
  v->pairValuesCount = static_cast<int>(colors.size());
  v->pairValues = MemCompress::compress(v->pairValuesCount, colors.data(), 4, 4, 4);
  return v;
}

TEST_F(SlideObjectsTest, PairSetsTakeTheStoredWordsOrTheWholeSet) {
  setLogical("l_warn", 1);
  struct Pair {
    unsigned shown;
    int color;
    bool hidden;
  };
  const struct {
    const char* what;
    std::function<VkobjView_Label3D*()> view;  // null: the slide does not name the set
    unsigned mask;
    std::vector<Pair> pairs;
    const char* warning;
  } cases[] = {
      {"stored words and colours; pairs past the stored ones hidden",
       [] { return countsView(1, {0xA00, 0}, {7, 8}); }, SV_PAIRS | SV_GF | SV_COLOR,
       {{0xA00, 7, false}, {0, 3, true}, {0, 3, true}}, nullptr},
      {"without the colours", [] { return countsView(1, {0x200, 0x8, 0x1}, {7, 8, 9}); }, SV_PAIRS | SV_GF,
       {{0x200, 3, false}, {0x8, 3, false}, {0x1, 3, false}}, nullptr},
      {"without the display words nothing changes", [] { return countsView(1, {0, 0, 0}, {7, 8, 9}); }, SV_PAIRS,
       {{0x800, 3, false}, {0x800, 3, false}, {0x800, 3, false}}, nullptr},
      {"more stored pairs than the set has", [] { return countsView(1, {1, 1, 1, 1}, {7, 7, 7, 7}); },
       SV_PAIRS | SV_GF, {{0x800, 3, false}, {0x800, 3, false}, {0x800, 3, false}},
       "[3938] the slide vs. pair distances list size mismatch 'dd[1]' (1 vs. 1 obj, 4 vs 3 pairs). Skipping."},
      {"more stored objects than the set has", [] { return countsView(2, {1}, {7}); }, SV_PAIRS | SV_GF,
       {{0x800, 3, false}, {0x800, 3, false}, {0x800, 3, false}}, "(2 vs. 1 obj, 1 vs 3 pairs)"},
      {"a slide without the set hides every pair", nullptr, SV_PAIRS,
       {{0, 3, true}, {0, 3, true}, {0, 3, true}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    exprvalues::parray("dd", PT_LABEL3D, {distanceSet(3)});
    VekView s;
    if (c.view) s.objectViews.findOrAdd(KivString("dd[1]"), VkobjViewRef(c.view()));
    S_OB_* current = nullptr;
    testshell::drain(out);
    ASSERT_TRUE(applyObjectViews(s, c.mask, &current));
    std::string text = testshell::drain(err) + testshell::drain(out);
    if (c.warning) EXPECT_NE(text.find(c.warning), std::string::npos) << text;
    else EXPECT_EQ(text, "");
    int type = 0;
    S_VAPTAY* p = static_cast<S_VAPTAY*>(fnimnaValue("dd", &type));
    ASSERT_EQ(type, WD_PARRAY);
    const VekPairDist* set = static_cast<const VekPairDist*>(p->pt[0]);
    ASSERT_EQ(set->pairs.size(), static_cast<int>(c.pairs.size()));
    for (int j = 0; j < set->pairs.size(); j++) {
      const AtomPair& a = set->pairs[j];
      EXPECT_EQ(a.planeMasks[0], c.pairs[j].shown) << j;
      EXPECT_EQ(a.planeMasks[sh->ext->gfPlane], c.pairs[j].shown) << j;
      EXPECT_EQ(a.color, c.pairs[j].color) << j;
      EXPECT_EQ((a.flags & APB_UNDISPLAYED) != 0, c.pairs[j].hidden) << j;
    }
    int index = -1;
    ASSERT_EQ(fnimna("dd", &index), WD_PARRAY);
    ASSERT_EQ(dtParray(index), 1);
  }
}

// A stored whole set replaces the shell's; a slide holding hbondpairs[1]
// makes that set in a shell without it.
TEST_F(SlideObjectsTest, WholeStoredSetsComeBack) {
  VkobjView_Label3D* v = new VkobjView_Label3D();
  VekPairDist* stored = distanceSet(2);
  stored->type = ADIST_HBOND;
  v->pairDist = *stored;
  delete stored;
  VekView s;
  s.objectViews.findOrAdd(KivString("hbondpairs[1]"), VkobjViewRef(v));
  EXPECT_EQ(fnimna("hbondpairs", nullptr), WD_UNKNOWN);
  S_OB_* current = nullptr;
  ASSERT_TRUE(applyObjectViews(s, SV_PAIRS, &current));
  int type = 0;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(fnimnaValue("hbondpairs", &type));
  ASSERT_EQ(type, WD_PARRAY);
  ASSERT_EQ(p->itemKind, PT_LABEL3D);
  const VekPairDist* set = static_cast<const VekPairDist*>(p->pt[0]);
  EXPECT_EQ(set->type, ADIST_HBOND);
  EXPECT_EQ(set->pairs.size(), 2);
  EXPECT_EQ(set->objects[0].name, KivString("1ubi"));
  EXPECT_TRUE(set->objHash.find(KivString("1ubi")));
  // Shown again: the parray is there, no second one is made.
  const int parrays = sh->nParrays;
  ASSERT_TRUE(applyObjectViews(s, SV_PAIRS, &current));
  EXPECT_EQ(sh->nParrays, parrays);
}

}  // namespace slideview_test
