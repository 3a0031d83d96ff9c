// Album item names: the names of an audio album's clips, free names from
// a base and extension or from a file name, the items appended, and the
// same naming rule in an image album.
#include "chem/commands/albumnames.h"

#include <gtest/gtest.h>

#include "base/io/kivimage.h"
#include "base/values/kivaudio.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/imagealbum.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testshell.h"

namespace albumnames_test {

class AlbumNamesTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    album.itemKind = PT_AUDIO;
  }
  void TearDown() override {
    // The album owns its items, and how one is released depends on the album's kind, so they go
    // one by one before the pointer array itself. The reset afterwards leaves no pointer to
    // released memory in the fixture.
    for (int i = 0; i < album.size; i++) pitem_free(album.itemKind, album.pt[i]);
    free(album.pt);
    album = S_VAPTAY{};
    ShellTest::TearDown();
  }
  // The returned item can be cast to KivAudio because SetUp made this an audio album. A failed
  // ASSERT leaves only this helper, not the test that called it.
  void addClip(const char* name) {
    KivAudio* clip = static_cast<KivAudio*>(ptayAddToAlbum(&album));
    ASSERT_NE(clip, nullptr);
    clip->setName(KivString(name));
  }
  S_VAPTAY album{};
};

TEST_F(AlbumNamesTest, EmptyAlbumListsNoNamesAndKeepsTheFileName) {
  const KivStringVector names = ptayListNames(&album);
  // An album without items gives an empty list, and only the missing album below gives a null one.
  EXPECT_FALSE(names.isNull());
  EXPECT_EQ(names.size(), 0);
  EXPECT_TRUE(ptayListNames(nullptr).isNull());
  EXPECT_STREQ(ptayUniqueName(&album, KivString("clip.wav")).c_str(), "clip.wav");
}

TEST_F(AlbumNamesTest, AppendedItemsAreCountedAndMarkTheAlbum) {
  // With the flags cleared first, the changed mark can only come from the items added below.
  album.ptFlags = 0;
  addClip("a");
  addClip("b");
  EXPECT_EQ(album.size, 2);
  EXPECT_NE(album.ptFlags & PT_ELEMENT_CHANGED, 0u);
  const KivStringVector names = ptayListNames(&album);
  ASSERT_EQ(names.size(), 2);
  EXPECT_STREQ(names[0].c_str(), "a");
  EXPECT_STREQ(names[1].c_str(), "b");
  EXPECT_EQ(ptayAddToAlbum(nullptr), nullptr);
}

TEST_F(AlbumNamesTest, FreeNamesFromFileNames) {
  struct Case {
    const char* clip;  // added before naming the file, null: nothing
    const char* file;
    const char* name;
  };
  const Case cases[] = {
      {"song.wav", "song.wav", "song1.wav"},
      {nullptr, "song.mp3", "song1.mp3"},  // song.wav takes the stem song
      {"clip", "/data/clip", "clip1"},
      {nullptr, ".wav", "vek.wav"},
      {"vek.wav", ".wav", "vek1.wav"},
      {"a/b.png", "b.png", "b1.png"},  // directories of item names do not count
  };
  // The cases build on each other, since the album keeps growing: song1.mp3 is added after the
  // second one, and the vek.wav chosen for a bare .wav is taken when the next case asks again.
  for (const Case& c : cases) {
    if (c.clip) addClip(c.clip);
    const KivString name = ptayUniqueName(&album, KivString(c.file));
    EXPECT_STREQ(name.c_str(), c.name) << c.file;
    if (!c.clip) addClip(name.c_str());
  }
}

TEST_F(AlbumNamesTest, BaseAndExtension) {
  addClip("take.wav");
  addClip("take");
  // The null extension compares full names, any other the stems.
  EXPECT_STREQ(ptayUniqueName(&album, KivString("take"), KivString()).c_str(), "take1");
  // With the null extension .wav is simply part of the name, so the number goes after it.
  EXPECT_STREQ(ptayUniqueName(&album, KivString("take.wav"), KivString()).c_str(), "take.wav1");
  EXPECT_STREQ(ptayUniqueName(&album, KivString("take"), KivString(".ogg")).c_str(), "take1.ogg");
  // An empty base is replaced by vek, which is still free here and so gets no number.
  EXPECT_STREQ(ptayUniqueName(&album, KivString(""), KivString()).c_str(), "vek");
  EXPECT_STREQ(ptayUniqueName(&album, KivString(), KivString("")).c_str(), "vek");
}

TEST_F(AlbumNamesTest, ImageAlbumsFollowTheSameRule) {
  S_VAPTAY images{};
  images.itemKind = PT_IMAGE;
  KivImage* first = imageAddToAlbum(&images);
  ASSERT_NE(first, nullptr);
  // The string fields have to be expanded before the name slot can be written.
  first->expandFields();
  first->stringFields.r(KivImage::NameSlot) = "shot.png";
  EXPECT_STREQ(imageUniqueName(&images, KivString("/tmp/shot.jpg")).c_str(), "shot1.jpg");
  EXPECT_STREQ(imageUniqueName(&images, KivString("other")).c_str(), "other");
  // This album is local to the test, so TearDown does not release it.
  for (int i = 0; i < images.size; i++) pitem_free(PT_IMAGE, images.pt[i]);
  free(images.pt);
}

}  // namespace albumnames_test
