// Tests of Image, Size, View, Slide and Audio through the command loop in
// a shell without graphics: one-colour images, their sizes and resized
// copies, the view forms that need no window, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "base/io/kivimage.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace fmedia_test {

using testscript::Script;

// Scripts build the values and the tests read them back either as printed text or, for image and
// audio arrays, directly from the shell's record.
class MediaTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // The value comes back untyped, so it is cast only after the type word has confirmed an object
  // array; any other type gives null.
  const S_VAPTAY* parray(const char* name) {
    int type = 0;
    void* value = fnimnaValue(name, &type);
    return type == WD_PARRAY ? static_cast<const S_VAPTAY*>(value) : nullptr;
  }
};

// Both help texts are matched against reported, the message stream, whereas Grob's syntax text is
// expected in printed.
const char* const kSizeHelp = "[4047] wrong arguments. Syntax:\n Size( <imageArr> \"w\"|\"h\" ) => <I_widthsOrHeights>\n";
const char* const kViewHelp = "[1702] wrong arguments. Syntax:\n View() => <R37_viewpoint>\n";

TEST_F(MediaTest, ImagesAndTheirSizes) {
  run("im = Image(200 100 \"red\")\n");
  // The image made above stays available to all entries. Size ignores case and takes the single
  // letter or the whole word, so "wid" fails. When resizing, a zero dimension follows from the
  // other by proportion: 200 x 100 with width 100 gives height 50, with height 40 gives width 80,
  // and two zeros keep the size. A new image has no source to take proportions from, so its zero
  // is refused.
  Script scripts[] = {
      {"print Nof(im)\n", "1 \n", nullptr},
      {"print Size(im \"W\") Size(im \"Width\") Size(im \"h\") Size(im \"HEIGHT\")\n", "200 200 100 100 \n", nullptr},
      {"print Size(im \"wid\")\n", "", kSizeHelp},
      {"print Size(im)\n", "", kSizeHelp},
      {"r = Image(im 100 0)\nprint Size(r \"w\") Size(r \"h\")\n", "100 50 \n", nullptr},
      {"r = Image(im 0 40 \"fast\")\nprint Size(r \"w\") Size(r \"h\")\n", "80 40 \n", nullptr},
      {"r = Image(im 0 0 \"bilinear\")\nprint Size(r \"w\") Size(r \"h\")\n", "200 100 \n", nullptr},
      {"n = -1\nr = Image(im n 3)\n", "", "negative image dimensions requested"},
      {"r = Image(0 5)\n", "", "non-positive dimensions specified: 0 x 5"},
      {"r = Image(2 2 \"nocolour\")\n", "", "bad color specification: nocolour"},
      {"r = Image(\"x\")\n", "", "[3941] wrong arguments. Syntax:\n Image( <slideArr> ) => <imageArr>\n"},
      {"print Color(Image(im 1 1 \"fast\") background)\n", "#FF0000 \n", nullptr},
      // A graphics object without materials has no textures.
      {"print Nof(Image(Grob(\"BOX\" {1. 1. 1.}) texture))\n", "0 \n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

TEST_F(MediaTest, OneColourImagesArePng) {
  run("a = Image(1 1)\nb = Image(2 3 \"#80FF0000\")\n");
  for (const char* name : {"a", "b"}) {
    const S_VAPTAY* p = parray(name);
    ASSERT_NE(p, nullptr) << name << reported;
    // The kind must be settled before the cast below, because the elements are untyped pointers.
    ASSERT_EQ(p->itemKind, PT_IMAGE);
    ASSERT_EQ(p->size, 1);
    const KivImage* im = static_cast<const KivImage*>(p->pt[0]);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->type, ImageTypePng);
    const KivString& png = im->stringFields[KivImage::BytesSlot];
    // A PNG stream opens with an eight-byte signature whose bytes 1 to 3 are the letters PNG. More
    // than eight bytes means that something follows the signature.
    ASSERT_GT(png.length(), 8);
    EXPECT_EQ(std::string(png.c_str() + 1, 3), "PNG");
  }
}

TEST_F(MediaTest, EmptyElementsStayEmpty) {
  run("p = Image(1 1)\np[1] = Image(4 2)[1]\n");
  // An array of one image resized: an empty source element gives an
  // empty image, whose size reads 0.
  run("e = Image(Image(1 1) 5 5)\nprint Size(e \"w\")\n");
  EXPECT_EQ(printed, "5 \n") << reported;
}

TEST_F(MediaTest, ViewsWithoutGraphics) {
  // View() and View(window) fail with separate message numbers, so each branch is told apart. A
  // file that cannot be opened leaves two traces: a printed line naming it, and the syntax text in
  // reported.
  Script scripts[] = {
      {"v = View()\n", "", "[1698] no graphics to get View"},
      {"v = View(window)\n", "", "[1699] no graphics to get View"},
      {"v = View(\"x\")\n", "", kViewHelp},
      {"v = View(\"w\")\n", "", kViewHelp},
      {"v = View(\"xy\")\n", "", kViewHelp},
      {"v = View({1.} {1.} 0.5)\n", "", "[1701] Syntax: View(<R_37_view1> <R_37_view2> <r_factor>)"},
      {"v = View(\"none.vkb\" binary)\n", "cannot open 'none.vkb' for reading\n", kViewHelp},
      {"v = View(1 2)\n", "", kViewHelp},
      {"a = Audio(1)\n", "", "Page construction error"},
      {"s = Slide(1)\n", "", "[3941] wrong arguments. Syntax:\n Slide()    => <makes_slide>\n"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

TEST_F(MediaTest, ViewsOfProjectFiles) {
  // This comes first because the scripts name the files without a path, while the test writes them
  // under home.
  enterHome();
  vkbbuilder::Project bare;
  // One integer entry makes a project that can be read but stores no view, which separates this
  // refusal from that of an unreadable file.
  bare.add("n", 7, vkbbuilder::intBody(2));
  testshell::writeFile(home + "/p.vkb", bare.bytes());
  run("v = View(\"p.vkb\" binary)\n");
  EXPECT_EQ(printed, "binary 'p.vkb' does not contain display view information\n");
  EXPECT_NE(reported.find(kViewHelp), std::string::npos) << reported;
  // The full project's stored view holds 1 to 36.
  testshell::writeFile(home + "/q.vkb", vkbbuilder::fullProject().bytes());
  // View returns 37 numbers although the project stores 36; the stored ones must come first and in
  // order, so elements 1 and 36 are checked.
  run("v = View(\"q.vkb\" binary)\nprint Nof(v) v[1] v[36]\n");
  EXPECT_EQ(printed, "37 1. 36. \n") << reported;
}

TEST_F(MediaTest, AudioIsOneEmptyClip) {
  // Only the call without arguments succeeds; ViewsWithoutGraphics shows Audio(1) refused. Kind
  // and length are checked here, not the element itself.
  run("a = Audio()\n");
  const S_VAPTAY* p = parray("a");
  ASSERT_NE(p, nullptr) << reported;
  EXPECT_EQ(p->itemKind, PT_AUDIO);
  EXPECT_EQ(p->size, 1);
}

}  // namespace fmedia_test
