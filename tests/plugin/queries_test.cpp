// The viewer queries for a host: one-based ranges to indexes, the objects
// and graphics objects of the shell filtered by the current slide, and
// received bytes decompressed in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/slide.h"
#include "plugin/instance.h"
#include "tables/shell/pitem.h"

namespace queries_test {

// Copies the elements into a std::vector, which gtest can compare with the expected one and print
// in full when they differ.
std::vector<int> asVector(const NumVector<int>& v) {
  std::vector<int> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
  return out;
}

TEST(Queries, RangesToIndexes) {
  // Each text holds one-based numbers and each result the indexes one below them: "1,3-5" gives 0,
  // then 2 to 4. Text that is no number counts as 0 and so gives -1, while "3-x" becomes the range
  // 3 to 0, which is empty like "5-3".
  const struct Case {
    const char* text;
    std::vector<int> indexes;
  } cases[] = {
      {"1,3-5", {0, 2, 3, 4}},
      {"2-2", {1}},
      {"5-3", {}},
      {"x", {-1}},
      {"", {-1}},
      {"4,4,1-2", {3, 3, 0, 1}},  // duplicates and order stay
      {" 7 , 2 - 3", {6, 1, 2}},
      {"3-x", {}},                // the end reads as 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(asVector(VekPluginInterface::stringRangeToVector(KivString(c.text))), c.indexes)
        << c.text;
}

TEST(Queries, AHugeRangeStopsAtTheLimit) {
  NumVector<int> v = VekPluginInterface::stringRangeToVector(KivString("1-2000000000,5"));
  // The range starts at index 0, so a vector cut at kRangeLimit elements ends with kRangeLimit -
  // 1, and the 5 after the comma adds nothing. The size is asserted first because the next line
  // indexes the last element.
  ASSERT_EQ(v.size(), VekPluginInterface::kRangeLimit);
  EXPECT_EQ(v[v.size() - 1], VekPluginInterface::kRangeLimit - 1);
}

TEST(Queries, BytesDecompressInMemory) {
  const std::string text = "HEADER    test entry\nATOM      1  N   ALA A   1\n";
  // The text gzip-compressed (mtime 0).
  const std::string gz(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xf3\x70\x75\x74\x71\x0d\x52\x00\x82\x92"
      "\xd4\xe2\x12\x85\xd4\xbc\x92\xa2\x4a\x2e\xc7\x10\x7f\x5f\x05\x30\x30\x54\x50\xf0"
      "\x03\x52\x8e\x3e\x8e\x0a\x8e\x20\x2e\x17\x00\x59\xff\x7f\x14\x30\x00\x00\x00",
      59);
  // The length is passed along because the gzip bytes contain zeros: read as a C string they would
  // end after the first three.
  KivString out = VekPluginInterface::unzipBuffer(KivString(gz.data(), static_cast<int>(gz.size())));
  EXPECT_EQ(std::string(out.data(), static_cast<size_t>(out.length())), text);
  // Plain bytes come back as they are.
  out = VekPluginInterface::unzipBuffer(KivString(text.c_str()));
  EXPECT_EQ(std::string(out.data(), static_cast<size_t>(out.length())), text);
}

// Plays the browser's geturl: it reports success for every request and starts no stream.
NPError noUrl(NPP, const char*, const char*) { return NPERR_NO_ERROR; }

// Creates a viewer through NPP_New, as a browser would, so that the tests can fill its shell with
// objects and slides and then ask its lists.
class ViewerLists : public ::testing::Test {
protected:
  void SetUp() override {
    // Zeroed first, so that the browser functions the test does not supply are null instead of
    // indeterminate.
    std::memset(&table, 0, sizeof table);
    table.size = sizeof table;
    table.version = 0x0013;
    table.geturl = noUrl;
    // Set before NPP_New so that the table is in place while the instance is created; it is
    // cleared only after NPP_Destroy.
    NPNFuncs = &table;
    npp = {nullptr, nullptr};
    ASSERT_EQ(NPP_New(const_cast<char*>("application/x-orvanta-vkb"), &npp, NP_EMBED, 0, nullptr,
                      nullptr, nullptr),
              NPERR_NO_ERROR);
    // pdata is a void pointer to the base class, so it is cast back to that class first and only
    // then down to the instance.
    v = static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(npp.pdata));
  }
  void TearDown() override {
    // gtest calls TearDown also when an assertion in SetUp failed, and pdata is then still null if
    // no instance was made.
    if (npp.pdata) NPP_Destroy(&npp, nullptr);
    NPNFuncs = nullptr;
  }
  // An object of one atom named name in the viewer's shell.
  void object(const char* name) {
    v->lock(true);
    // The atom record is handed over as a string: PDB_MEMORY takes the place of a file, which is
    // why rd_pdb gets an empty file name.
    bstropen("ATOM      1  CA  ALA A   1       0.000   0.000   0.000  1.00  0.00\n");
    bftolw();
    testing::internal::CaptureStdout();
    rd_pdb("", 0, name, PDB_MEMORY, nullptr);
    testing::internal::GetCapturedStdout();
    v->unlock(true);
  }
  // A slide that shows only the item of that name.
  void slideShowing(const char* name) {
    v->lock(true);
    int index = -1;
    ASSERT_TRUE(mkshva("deck", WD_PARRAY, &index));
    S_VAPTAY* p = &sh->vaptay[index];
    p->itemKind = PT_SLIDE;
    // The array is enlarged by one slot before the slide is stored at the old size, which then
    // goes up by one.
    ASSERT_TRUE(NRENEW(p->pt, void*, static_cast<long long>(p->size) + 1));
    VekView* slide = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
    // The slide refers to the object by its name, so the name given here must be the one passed to
    // object().
    slide->objectViews.add(KivString(name), VkobjViewRef(new VkobjView(VkobjView::Molob)));
    p->pt[p->size++] = slide;
    v->unlock(true);
  }
  // Joins the names in list order, each followed by a space, so that one comparison checks both
  // which objects are listed and their order.
  std::string names() {
    std::string text;
    GVector<S_OB*> list = v->getCurrentObjectList();
    for (int i = 0; i < list.size(); ++i) text += std::string(list[i]->name) + " ";
    return text;
  }
  NPNetscapeFuncs table;
  NPP_t npp;
  VekPluginInstance* v = nullptr;
};

TEST_F(ViewerLists, ObjectsOfTheCurrentSlide) {
  object("first");
  object("second");
  EXPECT_EQ(names(), "first second ");  // no slides: every object
  slideShowing("second");
  // currentSlide counts from 0: with one slide in the deck, 0 is that slide and 1 is already past
  // the end.
  v->currentSlide = 0;
  EXPECT_EQ(names(), "second ");
  v->currentSlide = 1;  // no such slide: every object
  EXPECT_EQ(names(), "first second ");
  EXPECT_EQ(v->getCurrentMeshList().size(), 0);
}

}  // namespace queries_test
