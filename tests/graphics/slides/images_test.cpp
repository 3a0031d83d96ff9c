// Image albums without an X server: finding and making albums, names and
// unique names, copies, background marks with and without keeping the
// others, the placement record's bytes, and the background slots' rules
// that need no texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/slides/builtinimages.h"
#include "graphics/slides/images.h"
#include "graphics/slides/slide.h"
#include "tests/engine/testscript.h"

namespace images_test {

// Albums here are named objects of the shell that ScriptTest provides, so a test can build them
// with album() and still reach them from run() scripts. mark() then reads an image's background
// mark straight from its fields, without going through the functions under test.
class AlbumTest : public testscript::ScriptTest {
protected:
  // Appends images of the given names to the album of that name.
  S_VAPTAY* album(const char* name, std::initializer_list<const char*> images) {
    // An album that already exists is returned and not remade, so a second call with the same name
    // appends to it.
    S_VAPTAY* a = image_get_album(name);
    EXPECT_NE(a, nullptr);
    for (const char* n : images) {
      KivImage* i = image_add_new(a);
      // The fields are expanded first so that the name has a slot to be written to.
      i->expandFields();
      i->stringFields.r(KivImage::NameSlot) = KivString(n);
    }
    return a;
  }
  // The mark is byte field 0, and an image with no byte fields counts as unmarked (0), so an empty
  // vector is never indexed.
  static int mark(S_VAPTAY* a, int i) {
    const KivImage* image = static_cast<KivImage*>(a->pt[i]);
    return image->byteFields.size() ? image->byteFields[0] : 0;
  }
};

TEST_F(AlbumTest, FindsAndMakesAlbums) {
  EXPECT_EQ(image_find_album(nullptr), nullptr);
  // An empty name and a null name both lead to the album called "album". The equal pointers below
  // show that no second one is made.
  S_VAPTAY* a = image_get_album("");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "album");
  EXPECT_EQ(a->itemKind, 8);
  EXPECT_EQ(image_find_album("album"), a);
  EXPECT_EQ(image_get_album(nullptr), a);
  // A name of another kind.
  run("n = 3\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(image_get_album("n"), nullptr);
  // The message may arrive on the process's stderr or on the shell's own error stream, so the two
  // are joined before the search.
  std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find("[4029] object 'n' has wrong type."), std::string::npos) << reported;
  EXPECT_EQ(image_find_album("n"), nullptr);
  ASSERT_NE(image_add_new(a), nullptr);
  EXPECT_EQ(a->size, 1);
  EXPECT_TRUE(a->ptFlags & 0x4000000);
  EXPECT_EQ(image_add_new(nullptr), nullptr);
}

TEST_F(AlbumTest, NamesAndPaths) {
  S_VAPTAY* a = album("album", {"sun", "moon"});
  S_VAPTAY* pics = album("pics", {"sun"});
  EXPECT_EQ(imageFindByName(a, KivString("moon")), 1);
  EXPECT_EQ(imageFindByName(a, KivString("Moon")), -1);
  // Both albums hold a "sun"; a name without an album part gives the one in "album".
  EXPECT_EQ(imageFindByName(KivString("sun")), a->pt[0]);
  EXPECT_EQ(imageFindByName(KivString("pics/sun")), pics->pt[0]);
  // Either slash separates album from image; the literal holds a single backslash.
  EXPECT_EQ(imageFindByName(KivString("pics\\sun")), pics->pt[0]);
  // The album exists, but an empty image part matches nothing in it.
  EXPECT_EQ(imageFindByName(KivString("pics/")), nullptr);
  EXPECT_EQ(imageFindByName(KivString("nowhere/sun")), nullptr);
  KivStringVector names = imageListNames(a);
  ASSERT_EQ(names.size(), 2);
  EXPECT_STREQ(names[1].c_str(), "moon");
  EXPECT_TRUE(imageListNames(nullptr).isNull());
}

TEST_F(AlbumTest, UniqueNames) {
  S_VAPTAY* empty = album("e", {});
  // An empty base falls back to "vek", and no number is added while the plain name is free.
  EXPECT_STREQ(imageUniqueName(empty, KivString(""), KivString()).c_str(), "vek");
  S_VAPTAY* a = album("a", {"vek", "vek1"});
  // "vek" and "vek1" are taken, so the first free number is 2.
  EXPECT_STREQ(imageUniqueName(a, KivString(""), KivString()).c_str(), "vek2");
  S_VAPTAY* b = album("b", {"img.png"});
  // The number goes between base and extension: "img.png" is taken, which gives "img1.png".
  EXPECT_STREQ(imageUniqueName(b, KivString("img"), KivString(".png")).c_str(), "img1.png");
  EXPECT_STREQ(imageUniqueName(b, KivString("pic"), KivString(".png")).c_str(), "pic.png");
}

TEST_F(AlbumTest, CopiesShareTheBytes) {
  S_VAPTAY* a = album("album", {});
  KivImage source;
  ASSERT_TRUE(source.setImage(KivString(reinterpret_cast<const char*>(logo64png), static_cast<int>(logo64png_size))));
  EXPECT_EQ(source.intFields[KivImage::WidthSlot], 64);
  EXPECT_EQ(image_copy_to_album(a, &source), 1);
  EXPECT_EQ(image_copy_to_album(a, nullptr), 0);
  ASSERT_EQ(a->size, 1);
  const KivImage* copy = static_cast<KivImage*>(a->pt[0]);
  // Equal data pointers, not just equal contents, prove that the copy refers to the same buffer.
  EXPECT_EQ(copy->stringFields[KivImage::BytesSlot].data(), source.stringFields[KivImage::BytesSlot].data());
  FILE* f = std::tmpfile();
  EXPECT_EQ(image_write_to_file(copy, f), 1);
  // A temporary file starts at position 0, so the position after the write is the number of bytes
  // written.
  EXPECT_EQ(std::ftell(f), static_cast<long>(logo64png_size));
  EXPECT_EQ(image_write_to_file(nullptr, f), 0);
  std::fclose(f);
}

TEST_F(AlbumTest, BackgroundMarks) {
  S_VAPTAY* a = album("album", {"a", "b"});
  S_VAPTAY* p = album("pics", {"c"});
  S_VAPTAY* found = nullptr;
  int index = -1;
  EXPECT_FALSE(findBackgroundImage(&found, &index));
  VekImageAttr attr;
  attr.mode = 0x102;  // only the low byte reaches the image
  attr.x = 0.25f, attr.zoom = 2, attr.height = 0.5f;
  setBackgroundImage(a, 1, attr, 0);
  // 0x102 & 0xFF is 2.
  EXPECT_EQ(mark(a, 1), 2);
  const KivImage* b = static_cast<KivImage*>(a->pt[1]);
  // The placement goes into reals 1 to 5 in the order x, y, zoom, width, height. Real 0 is not
  // part of it.
  EXPECT_DOUBLE_EQ(b->doubleFields[1], 0.25);
  EXPECT_DOUBLE_EQ(b->doubleFields[3], 2.0);
  EXPECT_DOUBLE_EQ(b->doubleFields[5], 0.5);
  ASSERT_TRUE(findBackgroundImage(&found, &index));
  EXPECT_EQ(found, a);
  EXPECT_EQ(index, 1);
  // Flags 1 keep the others; flags 0 leave only the named image marked.
  attr.mode = 8;
  setBackgroundImage(p, 0, attr, 1);
  EXPECT_EQ(mark(a, 1), 2);
  EXPECT_EQ(mark(p, 0), 8);
  // With flags 0 the clearing crosses albums: marking an image in one also removes the mark in
  // "pics".
  setBackgroundImage(a, 0, attr, 0);
  EXPECT_EQ(mark(a, 0), 8);
  EXPECT_EQ(mark(a, 1), 0);
  EXPECT_EQ(mark(p, 0), 0);
  EXPECT_EQ(clearBackgroundImage(a, 0), 0);
  EXPECT_EQ(mark(a, 0), 0);
  // The mark by index was just cleared, so a fresh one is needed to show that the form without
  // arguments finds marks by itself.
  setBackgroundImage(p, 0, attr, 1);
  clearBackgroundImage();
  // Both output pointers may be null when only the answer matters.
  EXPECT_FALSE(findBackgroundImage(nullptr, nullptr));
}

// An image with fewer than six reals (an older record, a fresh item) keeps
// the offsets just set and the reals it had; the rest grow as zeros.
TEST_F(AlbumTest, ShortImagesKeepTheirOffsets) {
  struct Case {
    std::vector<double> reals;  // before
    double real0;               // kept
  } cases[] = {{{}, 0}, {{0.3}, 0.3}, {{0.3, 9, 9}, 0.3}, {{0.3, 9, 9, 7, 7, 7, 4}, 0.3}};
  for (const Case& c : cases) {
    S_VAPTAY* a = image_get_album("short");
    ASSERT_NE(a, nullptr);
    KivImage* image = image_add_new(a);
    ASSERT_NE(image, nullptr);
    // Emptying the reals first makes their count exactly that of the case, whatever a new item
    // starts with.
    image->doubleFields.destroy();
    for (double r : c.reals) image->doubleFields.append(r);
    VekImageAttr attr;
    attr.mode = 3;
    attr.x = 0.125f, attr.y = 0.75f, attr.zoom = 2, attr.width = 0.5f, attr.height = 0.25f;
    // All cases append to the same album, so the image under test is the last one.
    setBackgroundImage(a, a->size - 1, attr, 0);
    const std::string what = std::to_string(c.reals.size()) + " reals";
    // Reals grow to six but are never cut: 0, 1 and 3 become 6, while 7 stays 7.
    ASSERT_EQ(image->doubleFields.size(), std::max<int>(6, static_cast<int>(c.reals.size()))) << what;
    EXPECT_DOUBLE_EQ(image->doubleFields[0], c.real0) << what;
    EXPECT_DOUBLE_EQ(image->doubleFields[1], 0.125) << what;
    EXPECT_DOUBLE_EQ(image->doubleFields[2], 0.75) << what;
    EXPECT_DOUBLE_EQ(image->doubleFields[3], 2.0) << what;
    EXPECT_DOUBLE_EQ(image->doubleFields[4], 0.5) << what;
    EXPECT_DOUBLE_EQ(image->doubleFields[5], 0.25) << what;
    EXPECT_EQ(mark(a, a->size - 1), 3) << what;
  }
}

TEST_F(AlbumTest, PlacementRecord) {
  VekImageAttr a;
  a.mode = 3, a.x = 1, a.zoom = 2;
  OBinStream os;
  ASSERT_TRUE(writeBinary(&os, a));
  std::string b(os.c_str(), static_cast<size_t>(os.length()));
  ASSERT_EQ(b.size(), 40u);
  // The size field counts only what follows it: 0x20 is 32, and 8 + 32 gives the 40 bytes above.
  // The mode sits at offset 12, little-endian. The explicit length 16 is needed because the
  // literal contains zero bytes.
  EXPECT_EQ(b.substr(0, 16), std::string("\x20\0\0\0\0\0\0\0" "\0\0\0\0" "\3\0\0\0", 16));
  // A longer record from a later writer is stepped over.
  std::string longer = b + std::string(8, '\x55') + "!";
  // The new size covers the 32 known bytes and the 8 added ones. Reading must therefore end at 8 +
  // 40 = 48, with the "!" left unread.
  longer[0] = 40;
  IBinStream is(longer.data(), static_cast<int64_t>(longer.size()));
  VekImageAttr back;
  ASSERT_TRUE(readBinary(&is, back));
  EXPECT_EQ(back.mode, 3u);
  EXPECT_EQ(back.zoom, 2.0f);
  EXPECT_EQ(is.position(), 48);
  // A size past the end, or below the fields written, fails.
  std::string past = b;
  // The record claims 41 bytes, but only 32 follow the size field.
  past[0] = 41;
  IBinStream p(past.data(), static_cast<int64_t>(past.size()));
  EXPECT_FALSE(readBinary(&p, back));
  std::string small = b;
  small[0] = 4;
  IBinStream s(small.data(), static_cast<int64_t>(small.size()));
  EXPECT_FALSE(readBinary(&s, back));
}

TEST_F(AlbumTest, SlotsWithoutTextures) {
  EXPECT_EQ(nofBackgroundImage(), 0);
  EXPECT_FALSE(hasBackgroundImage());
  // An empty image beyond the slots grows them and releases nothing.
  EXPECT_EQ(setCurrentBackgroundImage(KivImage(), 3), 1);
  EXPECT_EQ(nofBackgroundImage(), 4);
  EXPECT_FALSE(hasBackgroundImageAt(3));
  // Slot 3 exists but is empty and slot 4 does not exist; both answer -1.
  EXPECT_EQ(backgroundImageTextureName(3), -1);
  EXPECT_EQ(backgroundImageTextureName(4), -1);
  // An index past the four slots gives an image of unknown type.
  EXPECT_EQ(getCurrentBackgroundImage(9).type, ImageTypeUnknown);
  EXPECT_FALSE(hasBackgroundImage());
  // Slots stop below 50.
  EXPECT_EQ(setCurrentBackgroundImage(KivImage(), 50), 0);
  EXPECT_EQ(setCurrentBackgroundImage(KivImage(), -1), 0);
  // Bytes that are neither PNG nor JPEG never reach the decoder.
  KivImage other;
  // The declared type says PNG while the bytes start like a GIF, so the refusal must come from the
  // bytes.
  other.setImage(ImageTypePng, 4, 4, KivString("GIF89a...."));
  EXPECT_EQ(setCurrentBackgroundImage(other, 0), 0);
  // The refused image leaves nothing behind in slot 0.
  EXPECT_TRUE(getCurrentBackgroundImage(0).stringFields.isNull());
  for (int k = 0; k < nofBackgroundImage(); ++k) EXPECT_EQ(backgroundImageTextureName(k), -1) << k;
  EXPECT_FALSE(hasBackgroundImage());
}

}  // namespace images_test
