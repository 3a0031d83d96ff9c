// The image commands that need no window, through the command loop (read
// and rename image) and the write back-end called on lexed words (write
// image of an album or of chemicals): which files become images under
// which names, the progress steps, the path rules of writing and the names
// of the chemical pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>  // for mkdir

#include <algorithm>  // for count
#include <functional>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "chem/model/chemical.h"
#include "engine/io/write/wrimage.h"  // imageForClipboard
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/imagecmd.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/writeline.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace imagecmd_test {

// What the chemical picture writer was asked, and what it answers.
struct ChemicalCall {
  std::string file;  // "<print>" for none
  int width, height, background;
  std::string display;
};
std::vector<ChemicalCall> chemicalCalls;
bool chemicalAnswer = false;

}  // namespace imagecmd_test

// Records each call in place of the writer, which draws nothing here.
bool wrChemicalImage(const void*, const char* file, int width, int height, const char* display, int background,
                     const Chemical*) {
  imagecmd_test::chemicalCalls.push_back(
      {file ? file : "<print>", width, height, background, display ? display : ""});
  return imagecmd_test::chemicalAnswer;
}

namespace imagecmd_test {

std::string source(const char* name) {
  return testshell::readFile(testsource::sourceDir() + "/tests/data/png/" + name);
}

class ImageTest : public writeline::WriteLineTest {
protected:
  void SetUp() override {
    WriteLineTest::SetUp();
    if (HasFatalFailure()) return;
    png = source("rgb.png");
    jpeg = source("value_photo.jpg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    for (const char* name : {"p.png", "q.png", "r.png"}) testshell::writeFile(home + "/" + name, png);
    testshell::writeFile(home + "/photo.jpg", jpeg);
    testshell::writeFile(home + "/junk.png", "not a picture at all\n");
    chemicalCalls.clear();
    chemicalAnswer = false;
  }
  S_VAPTAY* album(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_PARRAY ? &sh->vaptay[index] : nullptr;
  }
  void drop(const char* name) {
    int index = -1;
    if (fnimna(name, &index) == WD_PARRAY) dtParray(index);
  }
  static const KivImage* imageAt(const S_VAPTAY* a, int i) { return static_cast<const KivImage*>(a->pt[i]); }
  static std::string text(const KivImage* image, int slot) {
    return image && image->stringFields.size() > slot ? image->stringFields[slot].c_str() : "<none>";
  }
  std::vector<std::string> names(const char* name) {
    std::vector<std::string> out;
    S_VAPTAY* a = album(name);
    for (int i = 0; a && i < a->size; i++) out.push_back(text(imageAt(a, i), KivImage::NameSlot));
    return out;
  }
  bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  std::string png, jpeg;
};

TEST_F(ImageTest, ReadTakesPicturesIntoTheAlbum) {
  struct Case {
    const char* script;
    const char* album;
    std::vector<std::string> images;
    const char* info;      // in what was printed; null: no count printed
    const char* reported;  // in what was reported; null: no warning or error
  };
  const Case cases[] = {
      {"read image \"p.png\"\n", "album", {"p.png"}, " Info> 1 image successfully read into album.\n", nullptr},
      {"read image {\"p.png\", \"junk.png\", \"q.png\"}\n", "album", {"p.png", "q.png"},
       " Info> 2 images successfully read into album.\n", " Warning> file 'junk.png' has unknown image format.\n"},
      // The default extension is tried; the same stem twice gets a number.
      {"read image \"p\"\nread image \"p.png\"\n", "album", {"p.png", "p1.png"},
       " Info> 1 image successfully read into album.\n", nullptr},
      {"read image \"photo\" jpeg\n", "album", {"photo.jpg"}, " Info> 1 image successfully read into album.\n",
       nullptr},
      {"read image \"q.png\" library=\"pics\" name=\"sky\" comment=\"blue\"\n", "pics", {"sky"},
       " Info> 1 image successfully read into pics.\n", nullptr},
      // Forced to PNG, content that is none is refused.
      {"read image \"junk.png\" png\n", "album", {}, nullptr, "[4031] unsupported image type in 'junk.png'"},
      {"read image \"missing.png\"\n", "album", {}, nullptr, "missing.png"},
  };
  for (const Case& c : cases) {
    drop(c.album);
    run(c.script);
    EXPECT_EQ(names(c.album), c.images) << c.script;
    if (c.info) {
      EXPECT_TRUE(has(printed, c.info)) << c.script << printed;
    } else {
      EXPECT_FALSE(has(printed, "successfully read")) << c.script << printed;
    }
    if (c.reported) {
      EXPECT_TRUE(has(reported, c.reported)) << c.script << reported;
    } else {
      EXPECT_FALSE(has(reported, "Warning>") || has(reported, "Error>")) << c.script << reported;
    }
  }
  // The pictures keep their bytes, type and size; the comment is kept.
  S_VAPTAY* a = album("pics");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->size, 1);
  const KivImage* image = imageAt(a, 0);
  EXPECT_EQ(image->type, ImageTypePng);
  EXPECT_EQ(image->intFields[KivImage::WidthSlot], 7);
  EXPECT_EQ(image->intFields[KivImage::HeightSlot], 5);
  EXPECT_EQ(text(image, KivImage::CommentSlot), "blue");
  const KivString& bytes = image->stringFields[KivImage::BytesSlot];
  EXPECT_EQ(std::string(bytes.data(), static_cast<size_t>(bytes.length())), png);
  run("read image \"photo\" jpeg library=\"photos\"\n");
  ASSERT_NE(album("photos"), nullptr);
  ASSERT_EQ(album("photos")->size, 1);
  EXPECT_EQ(imageAt(album("photos"), 0)->type, ImageTypeJpeg);
  EXPECT_EQ(imageAt(album("photos"), 0)->intFields[KivImage::WidthSlot], 48);
}

// The progress line advances after the files of index 1, 11, 21 ...: its
// marks reach the share of the last such index of the files' count.
TEST_F(ImageTest, ReadAdvancesTheProgressEveryTenFiles) {
  setLogical("l_info", 1);
  const std::string title = " Info> Reading images ";
  const int room = 65 - static_cast<int>(title.size()) + 1;  // the blank after the title is no mark
  struct Case {
    int files;
    int lastStep;  // -1: none
  };
  const Case cases[] = {{1, -1}, {2, 1}, {10, 1}, {12, 11}, {25, 21}};
  for (const Case& c : cases) {
    std::string list;
    for (int i = 0; i < c.files; i++) {
      const std::string name = "f" + std::to_string(i) + ".png";
      testshell::writeFile(home + "/" + name, png);
      list += (i ? ", \"" : "\"") + name + "\"";
    }
    drop("album");
    run(("read image {" + list + "}\n").c_str());
    ASSERT_NE(album("album"), nullptr);
    EXPECT_EQ(album("album")->size, c.files);
    const size_t at = reported.find(title);
    ASSERT_NE(at, std::string::npos) << reported;
    const std::string marks = reported.substr(at + title.size());
    const int expected = c.lastStep < 0 ? 0 : c.lastStep * room / c.files;
    EXPECT_EQ(std::count(marks.begin(), marks.end(), '.'), expected) << c.files << " files: " << reported;
  }
  // An interrupt asked for is seen at the first step: two files read.
  drop("album");
  EXPECT_EQ(call("image {\"f0.png\", \"f1.png\", \"f2.png\", \"f3.png\"}", cm_image,
                 [] {
                   sh->userInterrupt = 1;
                   return vkReadImage();
                 }),
            1);
  ASSERT_NE(album("album"), nullptr);
  EXPECT_EQ(album("album")->size, 2);
  EXPECT_EQ(sh->userInterrupt, 0);
}

TEST_F(ImageTest, RenameTakesAnIndexFromOne) {
  run("read image {\"p.png\", \"q.png\"}\n");
  struct Case {
    const char* script;
    std::vector<std::string> images;
    const char* reported;  // null: no error
  };
  const Case cases[] = {
      {"rename image album 0 \"x\"\n", {"p.png", "q.png"}, " index is wrong or is not specified."},
      {"rename image album 3 \"x\"\n", {"p.png", "q.png"}, " index is wrong or is not specified."},
      {"rename image album \"x\"\n", {"p.png", "q.png"}, " index is wrong or is not specified."},
      {"rename image album 1\n", {"p.png", "q.png"}, " the new name was not specified."},
      {"rename image 1 \"x\"\n", {"p.png", "q.png"}, " wrong arguments. Syntax:\n rename image"},
      {"rename image album 2 \"sky\"\n", {"p.png", "sky"}, nullptr},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(names("album"), c.images) << c.script;
    if (c.reported) {
      EXPECT_TRUE(has(reported, c.reported)) << c.script << reported;
    } else {
      EXPECT_EQ(reported, "") << c.script;
    }
  }
}

TEST_F(ImageTest, WriteAlbumFollowsTheNamesOrThePath) {
  run("read image {\"p.png\", \"q.png\", \"photo.jpg\"}\nread image \"r.png\" library=\"one\" name=\"single\"\n");
  ASSERT_EQ(names("album").size(), 3u);
  ASSERT_EQ(mkdir((home + "/out").c_str(), 0755), 0);
  auto write = [&](const std::string& words) {
    return call("image " + words, cm_image, [] { return vkWriteImage(gecmptay(0)); });
  };
  EXPECT_EQ(write("album \"" + home + "/three\""), 0);
  EXPECT_TRUE(has(reported, "bad file path specified for saving images: " + home + "/three is not a directory."))
      << reported;
  EXPECT_FALSE(exists("three") || exists("three.png"));
  // A directory: each image under its name.
  EXPECT_EQ(write("album \"" + home + "/out\""), 1) << reported;
  EXPECT_EQ(file("out/p.png"), png);
  EXPECT_EQ(file("out/q.png"), png);
  EXPECT_EQ(file("out/photo.jpg"), jpeg);
  EXPECT_TRUE(has(printed, " Info> image 'q.png' successfully saved as " + home + "/out/q.png\n")) << printed;
  // One image to a file without extension gets its type's.
  EXPECT_EQ(write("one \"" + home + "/alone\""), 1) << reported;
  EXPECT_EQ(file("alone.png"), png);
  // Names given in order; the JPEG gets its extension.
  EXPECT_EQ(write("album {\"" + home + "/n1.png\", \"" + home + "/n2.dat\", \"" + home + "/n3\"}"), 1) << reported;
  EXPECT_EQ(file("n1.png"), png);
  EXPECT_EQ(file("n2.dat"), png);
  EXPECT_EQ(file("n3.jpeg"), jpeg);
  EXPECT_EQ(write("album {\"" + home + "/none/x.png\"}"), 1);
  EXPECT_TRUE(has(reported, " Warning> cannot open file " + home + "/none/x.png to save image album[1].\n"))
      << reported;
  // Arrays of other kinds are refused.
  run("read audio \"p.png\"\n");
  int index = -1;
  ASSERT_EQ(mkshva("clips", WD_PARRAY, &index), 1);
  sh->vaptay[index].itemKind = PT_AUDIO;
  EXPECT_EQ(write("clips \"" + home + "/out\""), 0);
  EXPECT_TRUE(has(reported, "[4046] object 'clips' has unsupported type.")) << reported;
}

// Chemicals go to the picture writer one by one, numbered when there are
// several; its first refusal ends the command.
TEST_F(ImageTest, WriteChemicalsNamesEachPicture) {
  int index = -1;
  ASSERT_EQ(mkshva("chems", WD_PARRAY, &index), 1);
  S_VAPTAY* chems = &sh->vaptay[index];
  chems->itemKind = PT_MOL;
  chems->pt = NNEW0(void*, 3);
  ASSERT_NE(chems->pt, nullptr);
  chems->size = 3;
  auto write = [&](const std::string& words) {
    return call("image " + words, cm_image, [] { return vkWriteImage(gecmptay(0)); });
  };
  struct Case {
    const char* words;
    bool answer;
    int result;
    std::vector<std::string> files;
    const char* printed;   // in what was printed
    const char* reported;  // in what was reported
  };
  const Case cases[] = {
      {"chems \"mol.png\"", false, 0, {"mol_001.png"}, "", "cannot write image to mol_001.png"},
      {"chems \"mol.png\"", true, 1, {"mol_001.png", "mol_002.png", "mol_003.png"},
       "  Info> 3 chemicals written into mol[001-003].png\n", ""},
      {"chems \"pics/mol\"", true, 1, {"pics/mol_001", "pics/mol_002", "pics/mol_003"},
       "  Info> 3 chemicals written into pics/mol[001-003]\n", ""},
      {"chems", true, 1, {"chem_001.png", "chem_002.png", "chem_003.png"}, "chem[001-003].png", ""},
      {"chems print", true, 1, {"<print>", "<print>", "<print>"}, "", ""},
      // A highlight pattern the parser refuses ends the command first.
      {"chems \"mol.png\" sstructure=\"C1CC\"", true, 0, {}, "",
       "error in SMILES/SMARTS: 1 ring(s) were not closed"},
  };
  for (const Case& c : cases) {
    chemicalCalls.clear();
    chemicalAnswer = c.answer;
    EXPECT_EQ(write(c.words), c.result) << c.words;
    std::vector<std::string> files;
    for (const ChemicalCall& k : chemicalCalls) files.push_back(k.file);
    EXPECT_EQ(files, c.files) << c.words;
    EXPECT_TRUE(has(printed, c.printed)) << c.words << printed;
    EXPECT_TRUE(has(reported, c.reported)) << c.words << reported;
  }
  // Size, background and display options reach the writer.
  chemicalCalls.clear();
  chemicalAnswer = true;
  EXPECT_EQ(write("chems \"m.png\" window={40,30} transparent display=\"labels\""), 1) << reported;
  ASSERT_EQ(chemicalCalls.size(), 3u);
  EXPECT_EQ(chemicalCalls[0].width, 40);
  EXPECT_EQ(chemicalCalls[0].height, 30);
  EXPECT_EQ(chemicalCalls[0].background, 0);
  EXPECT_EQ(chemicalCalls[0].display, "labels");
  chemicalCalls.clear();
  EXPECT_EQ(write("chems \"m.png\""), 1);
  ASSERT_FALSE(chemicalCalls.empty());
  EXPECT_EQ(chemicalCalls[0].background, -1);
  EXPECT_EQ(chemicalCalls[0].width, 0);
  // One chemical keeps the file name as given.
  chems->size = 1;
  chemicalCalls.clear();
  EXPECT_EQ(write("chems \"m.png\""), 1);
  ASSERT_EQ(chemicalCalls.size(), 1u);
  EXPECT_EQ(chemicalCalls[0].file, "m.png");
  EXPECT_TRUE(has(printed, "  Info> 1 chemicals written into m.png\n")) << printed;
  chems->size = 3;
}

// Without a window there is nothing to capture; help still answers.
TEST_F(ImageTest, WritePngNeedsTheGraphics) {
  ASSERT_EQ(sh->graphicsActive, 0);
  EXPECT_EQ(call("png \"x\"", cm_png, vkWriteGlImagePNG), 0);
  EXPECT_TRUE(has(reported, "[3969] unable to capture graphics window -- no graphics available.")) << reported;
  EXPECT_FALSE(exists("x.png"));
  EXPECT_EQ(call("png help", cm_png, vkWriteGlImagePNG), 1);
  EXPECT_TRUE(has(printed, " Syntax:  write png [transparent]")) << printed;
}

TEST_F(ImageTest, WriteImageMemoryNeedsTheGraphics) {
  imageForClipboard = KivString("kept");
  EXPECT_EQ(call("image memory", cm_image, [] {
              gecmop(cm_memory);
              return vkWriteImageMemory();
            }),
            0);
  EXPECT_TRUE(has(reported, "graphics not enabled.")) << reported;
  EXPECT_EQ(imageForClipboard, "kept");
}

// The alignment picture needs a desktop GUI: nothing is written; the
// information names the file only when it exists.
TEST_F(ImageTest, AlignmentPictureWritesNothing) {
  EXPECT_EQ(call("image \"ali.png\" 3", cm_image, [] { return vkWriteAlignmentImage("ali"); }), 1);
  EXPECT_FALSE(exists("ali.png"));
  EXPECT_EQ(printed, "");
  EXPECT_EQ(call("image \"p.png\"", cm_image, [] { return vkWriteAlignmentImage("ali"); }), 1);
  EXPECT_EQ(printed, " Info> alignment image is written to 'p.png'\n");
  EXPECT_EQ(file("p.png"), png);
}

// Page input reads only where the gate lets it, and an image name that
// would lead out of the folder never becomes a file name.
TEST_F(ImageTest, PageInputStaysInsideItsFolder) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  testshell::writeFile(priv + "p.png", png);
  auto marked = [&](const std::string& words, const std::function<int()>& f) {
    return call("image " + words, cm_image, [&f] {
      sh->autoStartup = 1;
      const int r = f();
      sh->autoStartup = 0;
      return r;
    });
  };
  auto writeAlbum = [] { return vkWriteImage(gecmptay(0)); };
  EXPECT_EQ(marked("\"" + home + "/p.png\"", vkReadImage), 0);
  EXPECT_TRUE(has(reported, "[3251] " + home + "/p.png: a script from a web page cannot read this file")) << reported;
  EXPECT_EQ(names("album"), std::vector<std::string>());
  EXPECT_EQ(marked("{\"" + priv + "p.png\", \"" + priv + "p.png\"}", vkReadImage), 1) << reported;
  ASSERT_EQ(names("album"), (std::vector<std::string>{"p.png", "p1.png"}));
  run("rename image album 1 \"../up.png\"\n");
  EXPECT_EQ(marked("album \"" + priv + "\"", writeAlbum), 1) << reported;
  EXPECT_TRUE(has(reported, "[3254] ../up.png: a script from a web page cannot use this name for a file")) << reported;
  EXPECT_EQ(testshell::readFile(priv + "../up.png"), "");
  EXPECT_EQ(testshell::readFile(priv + "p1.png"), png);
}

}  // namespace imagecmd_test
