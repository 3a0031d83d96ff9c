// Tests of the image file writers over the wire picture of a small
// molecule: the TIFF layout byte by byte (grey 100 x 50, the directory's
// alignment, the entries of each kind), TIFF and Targa files decoded by
// Pillow (and TIFF by tiffinfo) to the picture's pixels, the alpha of a
// background picture, the information lines, GIF written as PNG, and
// window= sizes refused before anything is allocated.
#include "engine/projectfile/imagefiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/write/vkgif.h"  // for convertRGBtoCMYK
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interrupt.h"  // for sfwna
#include "tests/engine/projectfile/imagefixture.h"

namespace imagefiles_test {

unsigned be2(const std::string& b, size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b.at(at)) << 8 | static_cast<unsigned char>(b.at(at + 1)));
}
unsigned long be4(const std::string& b, size_t at) { return static_cast<unsigned long>(be2(b, at)) << 16 | be2(b, at + 2); }

// Directory entries of a TIFF file: tag to (type, count, value).
struct Entry {
  unsigned tag, type;
  unsigned long count, value;
};
std::vector<Entry> entries(const std::string& file) {
  std::vector<Entry> e;
  const size_t dir = be4(file, 4);
  const unsigned n = be2(file, dir);
  for (unsigned i = 0; i < n; i++) {
    const size_t at = dir + 2 + 12 * i;
    Entry x{be2(file, at), be2(file, at + 2), be4(file, at + 4), 0};
    x.value = x.type == 3 && x.count == 1 ? be2(file, at + 8) : be4(file, at + 8);
    if (x.type == 3 && x.count == 1) {
      EXPECT_EQ(be2(file, at + 10), 0u) << "tag " << x.tag;
    }
    e.push_back(x);
  }
  return e;
}
const Entry* find(const std::vector<Entry>& e, unsigned tag) {
  for (const Entry& x : e)
    if (x.tag == tag) return &x;
  return nullptr;
}

// Pillow on many files in one process: per file "name MODE W H" and the
// pixels in hex, top row first.
const char kPillow[] = R"(import sys
from PIL import Image
for name in sys.argv[1:]:
    im = Image.open(name)
    im.load()
    print(name, im.mode, im.size[0], im.size[1])
    print(im.tobytes().hex())
)";

std::string hex(const std::string& b) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) s += d[c >> 4], s += d[c & 15];
  return s;
}

class ImageFilesTest : public imagefixture::ImageTest {
protected:
  // wrImage under "write image <words>".
  int image(int format, const std::string& name, const std::string& words = "", unsigned long long flags = 0) {
    return call("image " + words, cm_image, [&] { return wrImage(format, (home + "/" + name).c_str(), flags); });
  }
  // Pillow's answers by file name.
  std::vector<std::string> pillow(const std::vector<std::string>& files) {
    testshell::writeFile(home + "/pil.py", kPillow);
    std::string args, errors;
    for (const std::string& f : files) args += " '" + f + "'";
    std::string got = testshell::runIn(home, "/usr/bin/python3 pil.py" + args, &errors);
    if (errors.find("No module named 'PIL'") != std::string::npos)
      ADD_FAILURE() << "Pillow is missing: scripts/setup installs it with python3-pil";
    std::vector<std::string> lines;
    std::istringstream in(got);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() != 2 * files.size()) ADD_FAILURE() << "Pillow: " << errors;
    return lines;
  }
};

// A grey TIFF of 100 x 50 and one whose strip ends on a multiple of 4:
// header, resolutions, software, the strip top row first, the directory
// after 1 to 4 zero bytes, its 13 entries and the end mark.
TEST_F(ImageFilesTest, GreyTiffLayout) {
  fillInVEKversion();  // the program does it at start-up
  const size_t n = strlen(sfwna);
  ASSERT_GT(n, 4u);
  EXPECT_EQ(std::string(sfwna).rfind("VEK ", 0), 0u);
  const int aligned = static_cast<int>(4 + (4 - (25 + n) % 4) % 4);  // 25 + n + width on a multiple of 4
  const int sizes[][2] = {{100, 50}, {aligned, 1}};
  for (const auto& s : sizes) {
    const int w = s[0], h = s[1];
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const std::string want = picture("image", w, h, 0);
    ASSERT_EQ(want.size(), static_cast<size_t>(w * h));
    const std::string words = "window={" + std::to_string(w) + "," + std::to_string(h) + "} bw";
    ASSERT_EQ(image(cm_image, "g", words), 1) << reported;
    const std::string f = file("g.tif");
    ASSERT_GT(f.size(), 25 + n + want.size());
    EXPECT_EQ(f.substr(0, 2), "MM");
    EXPECT_EQ(be2(f, 2), 42u);
    EXPECT_EQ(be4(f, 8), 72u);
    EXPECT_EQ(be4(f, 12), 1u);
    EXPECT_EQ(be4(f, 16), 72u);
    EXPECT_EQ(be4(f, 20), 1u);
    EXPECT_EQ(f.substr(24, n + 1), std::string(sfwna, n + 1));
    EXPECT_TRUE(f.substr(25 + n, want.size()) == want);
    const size_t end = 25 + n + want.size(), dir = be4(f, 4);
    EXPECT_EQ(dir, (end / 4 + 1) * 4);
    EXPECT_EQ(f.substr(end, dir - end), std::string(dir - end, '\0'));
    ASSERT_EQ(be2(f, dir), 13u);
    const Entry want13[] = {{256, 4, 1, static_cast<unsigned long>(w)}, {257, 4, 1, static_cast<unsigned long>(h)},
                            {258, 3, 1, 8},   {259, 3, 1, 1},  {262, 3, 1, 1},
                            {273, 4, 1, 25 + n}, {277, 3, 1, 1}, {278, 4, 1, static_cast<unsigned long>(h)},
                            {279, 4, 1, want.size()}, {282, 5, 1, 8}, {283, 5, 1, 16},
                            {296, 3, 1, 2},   {305, 2, n + 1, 24}};
    const std::vector<Entry> got = entries(f);
    for (size_t i = 0; i < got.size(); i++) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(got[i].tag, want13[i].tag);
      EXPECT_EQ(got[i].type, want13[i].type);
      EXPECT_EQ(got[i].count, want13[i].count);
      EXPECT_EQ(got[i].value, want13[i].value);
    }
    EXPECT_EQ(be4(f, dir + 2 + 13 * 12), 0u);
    EXPECT_EQ(f.size(), dir + 2 + 13 * 12 + 4);
  }
}

// The entries that differ by kind: samples and their bits at offset 8,
// photometric, compression, ink set and extra samples. "cmyk" writes an
// uncompressed file whatever IMAGE.compress says.
TEST_F(ImageFilesTest, TiffKinds) {
  struct Case {
    const char* name;
    const char* words;
    int compress, alpha;
    unsigned count, samples, photometric, compression, lastBits;
    bool inkSet, extra;
  };
  const Case cases[] = {
      {"rgb", "", 0, 0, 13, 3, 2, 1, 0, false, false},
      {"packed", "", 1, 0, 13, 3, 2, 32773, 0, false, false},
      {"word", "compress", 0, 0, 13, 3, 2, 32773, 0, false, false},
      {"alpha", "", 0, 1, 14, 4, 2, 1, 8, false, true},
      {"cmyk", "cmyk", 1, 1, 14, 4, 5, 1, 8, true, false},
      {"grey alpha", "bw", 0, 1, 13, 1, 1, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLogical("IMAGE.compress", static_cast<unsigned char>(c.compress));
    setLogical("IMAGE.generateAlpha", static_cast<unsigned char>(c.alpha));
    ASSERT_EQ(image(cm_image, "k", std::string("window={30,20} ") + c.words), 1) << reported;
    const std::string f = file("k.tif");
    const std::vector<Entry> e = entries(f);
    EXPECT_EQ(e.size(), c.count);
    ASSERT_NE(find(e, 277), nullptr);
    EXPECT_EQ(find(e, 277)->value, c.samples);
    EXPECT_EQ(find(e, 262)->value, c.photometric);
    EXPECT_EQ(find(e, 259)->value, c.compression);
    EXPECT_EQ(find(e, 258)->count, c.samples);
    if (c.samples > 1) {
      EXPECT_EQ(find(e, 258)->value, 8u);
      EXPECT_EQ(be2(f, 8), 8u);
      EXPECT_EQ(be2(f, 12), 8u);
      EXPECT_EQ(be2(f, 14), c.lastBits);
      EXPECT_EQ(find(e, 282)->value, 16u);
    }
    EXPECT_EQ(find(e, 332) != nullptr, c.inkSet);
    if (c.inkSet) {
      EXPECT_EQ(find(e, 332)->value, 1u);
    }
    EXPECT_EQ(find(e, 338) != nullptr, c.extra);
    if (c.extra) {
      EXPECT_EQ(find(e, 338)->value, 2u);
    }
    EXPECT_EQ(reported.find("[346]") != std::string::npos || printed.find("[346]") != std::string::npos,
              c.samples == 1 && c.alpha);
  }
}

// TIFF and Targa files of every kind decode to the picture: Pillow in one
// process for all of them, and tiffinfo reads each TIFF directory.
TEST_F(ImageFilesTest, FilesDecodeToThePicture) {
  struct Case {
    const char* name;
    int format;
    const char* words;
    int compress, alpha;
    const char* mode;
  };
  const Case cases[] = {
      {"c.tif", cm_image, "", 0, 0, "RGB"},         {"p.tif", cm_image, "", 1, 0, "RGB"},
      {"a.tif", cm_image, "", 1, 1, "RGBA"},        {"k.tif", cm_image, "cmyk", 0, 0, "CMYK"},
      {"g.tif", cm_image, "bw compress", 0, 0, "L"}, {"t.tga", cm_targa, "", 0, 0, "RGB"},
      {"tp.tga", cm_targa, "", 1, 0, "RGB"},       {"tg.tga", cm_targa, "bw", 1, 0, "L"},
      {"tu.tga", cm_targa, "bw", 0, 0, "L"},
  };
  fillInVEKversion();
  const int w = 61, h = 37;
  const std::string rgb = picture("image", w, h, 1), grey = picture("image", w, h, 0);
  std::string rgba, cmyk(static_cast<size_t>(4 * w * h), '\0');
  size_t drawn = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgba += rgb.substr(i, 3);
    rgba += rgb.substr(i, 3) == bg ? '\0' : '\xff';
    drawn += rgb.substr(i, 3) != bg;
  }
  convertRGBtoCMYK(w * h, reinterpret_cast<const unsigned char*>(rgb.data()),
                   reinterpret_cast<unsigned char*>(&cmyk[0]));
  ASSERT_GT(drawn, 0u);  // bonds are drawn
  std::vector<std::string> files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLogical("IMAGE.compress", static_cast<unsigned char>(c.compress));
    setLogical("IMAGE.generateAlpha", static_cast<unsigned char>(c.alpha));
    std::string base(c.name);
    base = base.substr(0, base.find('.'));  // the writer adds the extension
    ASSERT_EQ(image(c.format, base, std::string("window={61,37} ") + c.words), 1) << reported;
    files.push_back(c.name);
  }
  const std::vector<std::string> got = pillow(files);
  ASSERT_EQ(got.size(), 2 * files.size());
  for (size_t i = 0; i < files.size(); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(got[2 * i], std::string(c.name) + " " + c.mode + " 61 37");
    const std::string mode = c.mode;
    const std::string& want = mode == "RGB" ? rgb : mode == "L" ? grey : mode == "RGBA" ? rgba : cmyk;
    EXPECT_TRUE(got[2 * i + 1] == hex(want)) << got[2 * i + 1].substr(0, 80);
  }
  if (access("/usr/bin/tiffinfo", X_OK) != 0) {
    ADD_FAILURE() << "tiffinfo is missing: scripts/setup installs it with libtiff-tools";
    return;
  }
  std::string args, errors;
  for (const std::string& f : files)
    if (f.find(".tif") != std::string::npos) args += " " + f;
  const std::string info = testshell::runIn(home, "/usr/bin/tiffinfo" + args, &errors);
  EXPECT_EQ(errors, "");
  size_t count = 0;
  for (size_t at = info.find("Image Width: 61 Image Length: 37"); at != std::string::npos;
       at = info.find("Image Width: 61 Image Length: 37", at + 1))
    count++;
  EXPECT_EQ(count, 5u) << info;
  EXPECT_NE(info.find("PackBits"), std::string::npos) << info;
  EXPECT_NE(info.find("separated"), std::string::npos) << info;
  EXPECT_NE(info.find("Software: VEK "), std::string::npos) << info;
}

// A picture of nothing but background gets an alpha channel of zeros (the
// one selected atom has no selected partner to draw a bond to).
TEST_F(ImageFilesTest, BackgroundPictureHasZeroAlpha) {
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) a->selMask = a == obFirstAtom(sh->firstObject);
  setLogical("IMAGE.generateAlpha", 1);
  ASSERT_EQ(image(cm_image, "z", "window={9,5}"), 1) << reported;
  const std::string f = file("z.tif");
  const size_t n = strlen(sfwna), strip = 33 + n;
  ASSERT_EQ(f.size(), be4(f, 4) + 2 + 14 * 12 + 4);
  for (size_t i = 0; i < 9 * 5; i++) {
    EXPECT_EQ(f.substr(strip + 4 * i, 3), bg) << i;
    EXPECT_EQ(f[strip + 4 * i + 3], '\0') << i;
  }
}

// The information lines with l_info: sizes in Kbytes, the packed share,
// and the advice when packing does not pay (a picture of one pixel).
TEST_F(ImageFilesTest, InformationLines) {
  struct Case {
    int format;
    const char* name;
    const char* words;
    int compress, alpha;
    const char* line;  // %s: the path; sizes filled in by the test
  };
  const Case cases[] = {
      {cm_image, "i.tif", "window={40,30}", 0, 0, " Info> %.1f Kbytes TIFF image written to %s\n"},
      {cm_image, "i.tif", "window={40,30}", 1, 0, " Info> %.1f Kbytes TIFF image (%.1f%% of unpacked size) written to %s\n"},
      {cm_image, "i.tif", "window={1,1}", 1, 1,
       " Info> %.1f Kbytes TIFF image written to %s\n Warning> packBits compression is not recommended for such "
       "image\n Hint> set   IMAGE.compress=no\n   OR  set   IMAGE.generateAlpha=no   if you don't need "
       "ALPHA-channel in your images\n"},
      {cm_targa, "i.tga", "window={40,30}", 0, 0, " Info> %.1f Kbytes written to %s\n"},
      {cm_targa, "i.tga", "window={40,30}", 1, 0, " Info> %.1f Kbytes (%.1f%% of unpacked size) written to %s\n"},
      {cm_targa, "i.tga", "window={1,1}", 1, 0,
       " Info> %.1f Kbytes written to %s\n Warning> RLE compression is not recommended for such image (expansion "
       "%.2f%%)\n Hint> set   IMAGE.compress=no\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.words);
    setLogical("IMAGE.compress", static_cast<unsigned char>(c.compress));
    setLogical("IMAGE.generateAlpha", static_cast<unsigned char>(c.alpha));
    ASSERT_EQ(image(c.format, std::string(c.name).substr(0, 1), c.words), 1) << reported;
    const std::string f = file(c.name), path = home + "/" + c.name;
    char want[512];
    const bool tiff = c.format == cm_image;
    const double kb = f.size() / 1024.0;
    // The packed share: strip or data bytes over the plain ones.
    const size_t plainBytes = c.words == std::string("window={1,1}") ? (c.alpha ? 4 : 3) : 40 * 30 * 3;
    const double packed = tiff ? static_cast<double>(find(entries(f), 279)->value) : static_cast<double>(f.size() - 18);
    if (std::string(c.line).find("unpacked") != std::string::npos)
      snprintf(want, sizeof want, c.line, kb, 100.0 * packed / plainBytes, path.c_str());
    else if (std::string(c.line).find("expansion") != std::string::npos)
      snprintf(want, sizeof want, c.line, kb, path.c_str(), (packed / plainBytes - 1) * 100 + 0.01);
    else
      snprintf(want, sizeof want, c.line, kb, path.c_str());
    EXPECT_EQ(printed, want);
  }
}

// "gif" warns and writes a PNG file with the ".png" extension.
TEST_F(ImageFilesTest, GifWritesPng) {
  ASSERT_EQ(image(cm_gif, "x", "window={20,10}"), 1) << reported;
  EXPECT_NE((reported + printed).find(" Warning> [344] GIF-images require a separate license, proceeding with PNG.\n"),
            std::string::npos)
      << reported << printed;
  EXPECT_EQ(file("x.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_FALSE(exists("x.gif"));
}

// window= sizes whose buffer would pass the picture limit are refused
// before anything is allocated or opened; stereo counts 9 bytes a pixel.
TEST_F(ImageFilesTest, HugeWindowRefused) {
  struct Case {
    const char* words;
    int format;
  };
  const Case cases[] = {
      {"window={100000,100000}", cm_image},
      {"window={2147483647,2}", cm_targa},
      {"window={1.0e12,3.0}", cm_png},
      {"window={12000,12000} stereo", cm_image},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(image(c.format, "huge", c.words), 0);
    EXPECT_NE(reported.find("NO MORE MEMORY"), std::string::npos) << reported;
    EXPECT_FALSE(exists("huge.tif") || exists("huge.tga") || exists("huge.png"));
  }
  EXPECT_EQ(imageBufferBytes(12000, 12000, 0), size_t(12000) * 3 * (12000 + 12000 / 64 + 1));
  EXPECT_EQ(imageBufferBytes(12000, 12000, 1), 0u);
  EXPECT_EQ(imageBufferBytes(0, 10, 0), 0u);
}

// Targa keeps each side in 16 bits: a wider picture is refused, not
// written with a wrapped size.
TEST_F(ImageFilesTest, TargaSidesFitSixteenBits) {
  EXPECT_EQ(image(cm_targa, "wide", "window={70000,2}"), 0);
  EXPECT_NE(reported.find("a Targa image is at most 65535 pixels wide and high (70000 x 2)"), std::string::npos)
      << reported;
  EXPECT_EQ(image(cm_targa, "edge", "window={65535,1}"), 1) << reported;
  EXPECT_TRUE(exists("edge.tga"));
}

// A file that cannot be opened ends the writer before any drawing.
TEST_F(ImageFilesTest, UnopenableFile) {
  EXPECT_EQ(image(cm_image, "no/such/dir/x", "window={10,10}"), 0);
  EXPECT_NE(reported.find("[3180]"), std::string::npos) << reported;
  EXPECT_EQ(image(cm_targa, "no/such/dir/x", "window={10,10}"), 0);
  EXPECT_NE(reported.find("[3180]"), std::string::npos) << reported;
}

}  // namespace imagefiles_test
