// Tests of the PNG coder: the committed Pillow pictures of every colour
// type decoded with and without alpha, pictures libpng writes here
// (interlaced, 16-bit RGBA, a background chunk) for the decoder and the
// header flags, refused sizes and damaged bytes, the byte-string encoder
// and the file writer read back by Pillow and by a chunk lister (colour
// types, bit depths, compression, text chunks split from comments, the
// transparent background), and the dump of an OpenGL capture.
#include "engine/io/write/vkpng.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/vkgif.h"  // imageBackgroundRgb
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"  // fillInVEKversion, sfwna
#include "tests/engine/io/write/perfile.h"
#include "tests/engine/io/write/pillow.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace vkpng_test {

using Bytes = std::vector<unsigned char>;

KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }
std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// Lists a PNG file's chunks: "IHDR w h depth colortype interlace",
// "tEXt key|text" and "zTXt key|text" (text escaped), one "IDAT" line with
// the zlib header's level field and the row filter types used, and the
// names of all other chunks.
const char kChunks[] = R"(import sys, struct, zlib
d = open(sys.argv[1], 'rb').read()
p, idat, seen, out = 8, b'', False, []
esc = lambda b: b.decode('latin-1').encode('unicode_escape').decode()
while p < len(d):
    n, = struct.unpack('>I', d[p:p + 4])
    t, body = d[p + 4:p + 8].decode('latin-1'), d[p + 8:p + 8 + n]
    p += 12 + n
    if t == 'IHDR':
        w, h, depth, ct, _, _, il = struct.unpack('>IIBBBBB', body)
        print('IHDR %d %d %d %d %d' % (w, h, depth, ct, il))
    elif t == 'tEXt':
        k, v = body.split(b'\0', 1)
        print('tEXt %s|%s' % (esc(k), esc(v)))
    elif t == 'zTXt':
        k, v = body.split(b'\0', 1)
        print('zTXt %s|%s' % (esc(k), esc(zlib.decompress(v[1:]))))
    elif t == 'IDAT':
        idat += body
        if not seen:
            print('IDAT')
        seen = True
    else:
        print(t)
channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ct]
row = (w * depth * channels + 7) // 8 + 1
raw = zlib.decompress(idat)
print('deflate %d filters %s' % (idat[1] >> 6, ''.join(sorted(set(str(raw[i]) for i in range(0, len(raw), row))))))
)";

class PngTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    fillInVEKversion();
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    ScriptTest::TearDown();
  }
  std::string fixture(const std::string& name) {
    std::string path = testsource::sourceDir() + "/tests/data/png/" + name;
    std::string bytes = testshell::readFile(path);
    EXPECT_FALSE(bytes.empty()) << path << " is missing (committed with the repository)";
    return bytes;
  }
  std::string chunks(const std::string& file) {
    testshell::writeFile(home + "/chunks.py", kChunks);
    std::string errors;
    std::string got = testshell::runIn(home, "/usr/bin/python3 chunks.py '" + file + "'", &errors);
    EXPECT_EQ(errors, "") << file;
    return got;
  }
  // chunks() for each of files in one start: answer i for files[i].
  std::vector<std::string> chunksAll(const std::vector<std::string>& files) {
    testshell::writeFile(home + "/chunks.py", kChunks);
    testshell::writeFile(home + "/chunksall.py", perfile::pythonRunner("chunks.py", "==="));
    std::string command = "/usr/bin/python3 chunksall.py";
    for (const std::string& f : files) command += " '" + f + "'";
    std::string errors;
    const std::string got = testshell::runIn(home, command, &errors);
    EXPECT_EQ(errors, "") << command;
    return perfile::split(got, files.size(), "===").out;
  }
  std::string inHome(const std::string& name, const std::string& bytes) {
    std::string path = home + "/" + name;
    testshell::writeFile(path, bytes);
    return path;
  }
  // What the shell printed and reported (errors go to the standard error)
  // since the last call.
  std::string said() {
    std::string s = testshell::drain(out) + testshell::drain(err) + testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    return s;
  }
  // WritePNG into a new file: the file's path; the result in *n.
  std::string writePng(const std::string& name, const unsigned char* pixels, int colour, int w, int h,
                       int ncolours, int compress, const char* comment, long* n = nullptr) {
    std::string path = home + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return path;
    long r = WritePNG(f, nullptr, pixels, colour, w, h, red, green, blue, ncolours, compress, comment);
    long size = std::ftell(f);
    std::fclose(f);
    EXPECT_EQ(r, size) << name;
    if (n) *n = r;
    return path;
  }
  unsigned char red[256], green[256], blue[256];
  PngTest() {
    for (int i = 0; i < 256; i++) {
      red[i] = static_cast<unsigned char>(i);
      green[i] = static_cast<unsigned char>(255 - i);
      blue[i] = static_cast<unsigned char>(i * 7);
    }
  }
};

// A picture's rows in the other order.
Bytes flipped(const Bytes& p, int height) {
  Bytes f(p.size());
  size_t row = p.size() / static_cast<size_t>(height);
  for (int y = 0; y < height; y++)
    std::memcpy(f.data() + row * static_cast<size_t>(y), p.data() + row * static_cast<size_t>(height - 1 - y), row);
  return f;
}

Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---- PNG files written by libpng itself ------------------------------------

struct Made {
  int width, height, depth, colorType, interlace;
  const unsigned char* rows;  // packed rows as the file holds them, 16-bit samples big-endian
  const png_color_16* background;
};

void appendTo(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void flushNothing(png_structp) {}

// No C++ object lives in this frame: libpng's errors jump back into it.
bool writeMade(const Made* m, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, appendTo, flushNothing);
  png_set_IHDR(png, info, m->width, m->height, m->depth, m->colorType, m->interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (m->colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {200, 210, 220}};
    png_set_PLTE(png, info, palette, 4);
  }
  if (m->background) png_set_bKGD(png, info, m->background);
  png_write_info(png, info);
  const int channels = m->colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : m->colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  const size_t row = (static_cast<size_t>(m->width) * m->depth * channels + 7) / 8;
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; pass++)
    for (int y = 0; y < m->height; y++) png_write_row(png, m->rows + row * static_cast<size_t>(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string made(const Made& m) {
  std::string bytes;
  EXPECT_TRUE(writeMade(&m, &bytes));
  return bytes;
}

// Signature and IHDR (with its CRC) of a picture of any claimed size,
// then an empty IDAT and IEND: enough for the decoder's size checks.
std::string claimedSize(unsigned w, unsigned h) {
  auto be32 = [](unsigned v) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    return s;
  };
  std::string chunk = "IHDR" + be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1A\n", 8) + be32(13) + chunk + be32(ks(chunk).CRC32()) + be32(0) + "IDAT" +
         be32(ks("IDAT").CRC32()) + be32(0) + "IEND" + be32(ks("IEND").CRC32());
}

// ---- decoding ------------------------------------------------------------

// Every committed Pillow picture decodes to Pillow's pixels: RGB without
// alpha (alpha and transparent colours dropped), RGBA with it (opaque
// where the file has no alpha), and bottom row first with the flip flag.
TEST_F(PngTest, DecodesEveryColourTypeAsPillowDoes) {
  const char* names[] = {"grey8",   "grey1",    "grey16",   "greyalpha", "greytrns",
                         "rgb",     "rgbtrns",  "rgba",     "palette8",  "palette4",
                         "palette2", "palette1", "palettetrns"};
  const int w = 7, h = 5;
  for (const char* name : names) {
    const std::string base = name;
    const KivString png = ks(fixture(base + ".png"));
    const Bytes rgb = toBytes(fixture(base + ".rgb")), rgba = toBytes(fixture(base + ".rgba"));
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w * h * 3)) << name;
    Bytes got3(rgb.size()), got4(rgba.size()), flip4(rgba.size());
    EXPECT_TRUE(getRgbFromPng(png, w, h, got3.data(), 0, false)) << name;
    EXPECT_EQ(got3, rgb) << name;
    EXPECT_TRUE(getRgbFromPng(png, w, h, got4.data(), 0, true)) << name;
    EXPECT_EQ(got4, rgba) << name;
    EXPECT_TRUE(getRgbFromPng(png, w, h, flip4.data(), 1, true)) << name;
    EXPECT_EQ(flip4, flipped(rgba, h)) << name;
    EXPECT_EQ(said(), "") << name;
  }
}

// Pictures libpng writes: the header flags of an interlaced palette, a
// plain RGBA and a plain grey picture, and their pixels (interlaced rows
// put together, 16-bit samples cut to their high byte).
TEST_F(PngTest, ReadsLibpngPicturesAndTheirHeaderFlags) {
  const int w = 9, h = 6;
  unsigned char indexed[6][3], rgba16[6][9 * 8], grey[6][9];
  Bytes wantPalette, wantRgba, wantGrey;
  const unsigned char colours[4][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {200, 210, 220}};
  for (int y = 0; y < h; y++) {
    std::memset(indexed[y], 0, sizeof indexed[y]);
    for (int x = 0; x < w; x++) {
      const int i = (x + 2 * y) % 4;
      indexed[y][x / 4] |= static_cast<unsigned char>(i << (6 - 2 * (x % 4)));
      wantPalette.insert(wantPalette.end(), colours[i], colours[i] + 3);
      for (int c = 0; c < 4; c++) {
        const unsigned v = (x * 7001u + y * 3001u + c * 12345u) & 0xFFFF;
        rgba16[y][8 * x + 2 * c] = static_cast<unsigned char>(v >> 8);
        rgba16[y][8 * x + 2 * c + 1] = static_cast<unsigned char>(v & 0xFF);
        wantRgba.push_back(static_cast<unsigned char>(v >> 8));
      }
      grey[y][x] = static_cast<unsigned char>(x * 20 + y);
      wantGrey.insert(wantGrey.end(), 3, grey[y][x]);
    }
  }
  struct Case {
    Made m;
    unsigned flags;
    int depth;
    const Bytes* want;
    bool alpha;
  } cases[] = {
      {{w, h, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_ADAM7, indexed[0], nullptr}, 22, 2, &wantPalette, false},
      {{w, h, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, rgba16[0], nullptr}, 35, 16, &wantRgba, true},
      {{w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, grey[0], nullptr}, 32, 8, &wantGrey, false},
      {{w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7, grey[0], nullptr}, 16, 8, &wantGrey, false},
  };
  for (const Case& c : cases) {
    const KivString png = ks(made(c.m));
    int width = 0, height = 0, depth = 0;
    unsigned flags = 0;
    EXPECT_TRUE(readHeaderPng(nullptr, png, &width, &height, &depth, &flags));
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(depth, c.depth) << c.flags;
    EXPECT_EQ(width * 100 + height, w * 100 + h) << c.flags;
    Bytes got(c.want->size());
    EXPECT_TRUE(getRgbFromPng(png, w, h, got.data(), 0, c.alpha)) << c.flags;
    EXPECT_EQ(got, *c.want) << c.flags;
  }
  EXPECT_EQ(said(), "");
}

// Without keep-alpha, a file with a background chunk is composited over
// it (a clear pixel takes the background's colour); with keep-alpha its
// alpha stays.
TEST_F(PngTest, CompositesAlphaOverTheFilesBackground) {
  const unsigned char rows[1][8] = {{100, 150, 200, 255, 100, 150, 200, 0}};
  png_color_16 bg = {0, 7, 8, 9, 0};
  const KivString png = ks(made({2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, rows[0], &bg}));
  Bytes rgb(6), rgba(8);
  EXPECT_TRUE(getRgbFromPng(png, 2, 1, rgb.data(), 0, false));
  EXPECT_EQ(rgb, (Bytes{100, 150, 200, 7, 8, 9}));
  EXPECT_TRUE(getRgbFromPng(png, 2, 1, rgba.data(), 0, true));
  EXPECT_EQ(rgba, (Bytes{100, 150, 200, 255, 100, 150, 200, 0}));
}

// Another size than the one expected, or fewer than 8 bytes: false and
// silent, nothing written to the output.
TEST_F(PngTest, RefusesAnotherSizeSilently) {
  Bytes picture(10 * 10 * 3, 9);
  const KivString png = getPngFromPixels(PixelFormatRGB, 10, 10, picture.data(), 0);
  struct Case {
    KivString bytes;
    int w, h;
  } cases[] = {{png, 10, 11}, {png, 11, 10}, {png, 0, 10}, {KivString(png.data(), 7), 10, 10}, {KivString(), 10, 10}};
  for (const Case& c : cases) {
    Bytes outBuffer(11 * 11 * 4, 0xEE);
    EXPECT_FALSE(getRgbFromPng(c.bytes, c.w, c.h, outBuffer.data(), 0, true)) << c.w << "x" << c.h;
    EXPECT_EQ(outBuffer, Bytes(11 * 11 * 4, 0xEE));
  }
  EXPECT_EQ(said(), "");
}

// Damaged or hostile bytes end the decoding with libpng's message: a CRC
// error in the pixel data, a cut file, sizes past the limits (refused
// from the header, before anything is allocated or written), a chunk
// longer than the file.
TEST_F(PngTest, ReportsLibpngErrors) {
  Bytes picture(4 * 4 * 3);
  for (size_t i = 0; i < picture.size(); i++) picture[i] = static_cast<unsigned char>(i * 13);
  std::string png = str(getPngFromPixels(PixelFormatRGB, 4, 4, picture.data(), 0));
  std::string damaged = png;  // the pixel data's CRC
  const size_t idat = png.find("IDAT");
  const size_t length = (static_cast<unsigned char>(png[idat - 2]) << 8) | static_cast<unsigned char>(png[idat - 1]);
  damaged[idat + 4 + length] ^= 0x55;
  // A text chunk that claims 2 GB before the pixels: skipped, not
  // allocated, until the bytes run out.
  std::string hugeText = png.substr(0, idat - 4) + std::string("\x7a\x00\x00\x09tEXtSoftware", 16) + png.substr(idat - 4);
  struct Case {
    std::string bytes;
    int w, h;
    const char* message;
  } cases[] = {
      {damaged, 4, 4, "[2292] ?: libpng error: IDAT: CRC error"},
      {png.substr(0, png.find("IDAT") + 10), 4, 4, "[2292] ?: libpng error: Read Error"},
      {claimedSize(70000, 1), 70000, 1, " Warning> [253] ?: libpng warning: Image width exceeds user limit in IHDR"},
      {claimedSize(70000, 1), 70000, 1, "[2292] ?: libpng error: Invalid IHDR data"},
      {claimedSize(40000, 40000), 40000, 40000, "[2292] ?: libpng error: image is too large"},
      {hugeText, 4, 4, "[2292] ?: libpng error: Read Error"},
  };
  for (const Case& c : cases) {
    Bytes small(16, 0xEE);  // never reached: the refusals come first
    EXPECT_FALSE(getRgbFromPng(ks(c.bytes), c.w, c.h, c.w == 4 ? picture.data() : small.data(), 0, false));
    const std::string got = said();
    EXPECT_NE(got.find(c.message), std::string::npos) << got;
    EXPECT_EQ(small, Bytes(16, 0xEE));
  }
}

// ---- the byte-string encoder ------------------------------------------------

// RGB and RGBA, top row first or (flip) the last row on top: Pillow reads
// the pixels back, and so does our decoder; other formats give the null
// string.
TEST_F(PngTest, EncodesPixelsAsPillowReadsThem) {
  const int w = 5, h = 3;
  struct Case {
    KivPixelFormat format;
    unsigned flags;
    const char* mode;
  } cases[] = {{PixelFormatRGB, 0, "RGB"}, {PixelFormatRGB, 1, "RGB"}, {PixelFormatRGBA, 0, "RGBA"},
               {PixelFormatRGBA, 1, "RGBA"}};
  std::vector<std::string> files, wanted, labels;  // read back by Pillow in one start
  for (const Case& c : cases) {
    const int n = c.format == PixelFormatRGB ? 3 : 4;
    Bytes pixels(static_cast<size_t>(w * h * n));
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<unsigned char>(i * 11 + 3);
    const KivString png = getPngFromPixels(c.format, w, h, pixels.data(), c.flags);
    ASSERT_FALSE(png.isNull());
    const Bytes top = c.flags ? flipped(pixels, h) : pixels;
    files.push_back(inHome("encoded" + std::to_string(files.size()) + ".png", str(png)));
    wanted.push_back(pillow::expected(c.mode, w, h, top.data(), top.size()));
    labels.push_back(c.mode + std::to_string(c.flags));
    Bytes back(pixels.size());
    EXPECT_TRUE(getRgbFromPng(png, w, h, back.data(), c.flags, n == 4));
    EXPECT_EQ(back, pixels);
  }
  const std::vector<std::string> read = pillow::readAll(home, files);
  for (size_t i = 0; i < files.size(); i++) EXPECT_EQ(read[i], wanted[i]) << labels[i];
  unsigned char one[4] = {1, 2, 3, 4};
  EXPECT_TRUE(getPngFromPixels(static_cast<KivPixelFormat>(0), 1, 1, one, 0).isNull());
  EXPECT_TRUE(getPngFromPixels(static_cast<KivPixelFormat>(3), 1, 1, one, 0).isNull());
  EXPECT_TRUE(getPngFromPixels(PixelFormatRGB, 0, 1, one, 0).isNull());
  EXPECT_EQ(said(), "");
}

// ---- the file writer ----------------------------------------------------------

// Colour and indexed rows, compressed or not, with and without the
// transparent background: the header, the compression and row filters,
// the Software text and the tIME chunk, and the pixels Pillow reads.
TEST_F(PngTest, WritesColourAndPaletteFiles) {
  const int w = 5, h = 3;
  struct Case {
    int colour, ncolours, compress;
    bool alpha;
    const char* header;
  } cases[] = {
      {1, 0, 1, false, "IHDR 5 3 8 2 0"},   {1, 0, 0, false, "IHDR 5 3 8 2 0"},
      {1, 0, 1, true, "IHDR 5 3 8 6 0"},    {0, 2, 1, false, "IHDR 5 3 1 3 0"},
      {0, 4, 1, false, "IHDR 5 3 2 3 0"},   {0, 16, 0, false, "IHDR 5 3 4 3 0"},
      {0, 256, 1, false, "IHDR 5 3 8 3 0"}, {0, 256, 1, true, "IHDR 5 3 8 3 0"},
  };
  unsigned char bg[3];
  imageBackgroundRgb(bg);
  std::vector<std::string> files, wanted;  // listed and read back in one start each
  for (const Case& c : cases) {
    setLogical("IMAGE.generateAlpha", c.alpha);
    Bytes pixels, want;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int i = (x * 3 + y * 7) % (c.colour ? 256 : c.ncolours);
        const unsigned char rgb[3] = {static_cast<unsigned char>(i), static_cast<unsigned char>(x * 40 + 1),
                                      static_cast<unsigned char>(y * 90 + 1)};
        const bool clear = c.colour && x == 1 && y == 1;  // the background colour
        if (c.colour) pixels.insert(pixels.end(), clear ? bg : rgb, (clear ? bg : rgb) + 3);
        else pixels.push_back(static_cast<unsigned char>(i));
        const unsigned char* shown = c.colour ? (clear ? bg : rgb) : nullptr;
        const unsigned char mapped[3] = {red[i], green[i], blue[i]};
        want.insert(want.end(), shown ? shown : mapped, (shown ? shown : mapped) + 3);
        if (c.alpha && c.colour) want.push_back(clear ? 0 : 255);
      }
    const std::string name = "w" + std::to_string(files.size()) + ".png";
    files.push_back(writePng(name, pixels.data(), c.colour, w, h, c.ncolours, c.compress, nullptr));
    const char* mode = c.alpha && c.colour ? "RGBA" : "RGB";
    wanted.push_back(pillow::expected(mode, w, h, want.data(), want.size()));
  }
  const std::vector<std::string> listed = chunksAll(files), read = pillow::readAll(home, files);
  for (size_t i = 0; i < files.size(); i++) {
    const Case& c = cases[i];
    const std::string& lines = listed[i];
    const std::string filters = c.compress ? "deflate 2 filters " : "deflate 0 filters 0\n";
    EXPECT_EQ(lines.substr(0, lines.find("deflate")),
              std::string(c.header) + "\n" + (c.colour ? "" : "PLTE\n") + "tEXt Software|" + sfwna + "\nIDAT\ntIME\nIEND\n")
        << c.header;
    EXPECT_EQ(lines.substr(lines.find("deflate"), filters.size()), filters) << c.header;
    EXPECT_EQ(read[i], wanted[i]) << c.header;
  }
  EXPECT_EQ(said(), "");
}

// Into an image: the image holds type PNG, the size and the bytes, and
// the result is their count.
TEST_F(PngTest, WritesIntoAnImage) {
  Bytes pixels(6 * 2 * 3);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<unsigned char>(i * 5);
  KivImage image;
  const long n = WritePNG(nullptr, &image, pixels.data(), 1, 6, 2, red, green, blue, 0, 1, "Title::x");
  ASSERT_GT(n, 0);
  EXPECT_EQ(image.type, ImageTypePng);
  EXPECT_EQ(image.intFields[KivImage::WidthSlot], 6);
  EXPECT_EQ(image.intFields[KivImage::HeightSlot], 2);
  const KivString bytes = image.stringFields[KivImage::BytesSlot];
  EXPECT_EQ(bytes.length(), n);
  EXPECT_EQ(chunks(inHome("image.png", str(bytes))).find("tEXt Title|x\n") != std::string::npos, true);
  Bytes back(pixels.size());
  EXPECT_TRUE(getRgbFromPng(bytes, 6, 2, back.data(), 0, false));
  EXPECT_EQ(back, pixels);
  EXPECT_EQ(WritePNG(nullptr, nullptr, pixels.data(), 1, 6, 2, red, green, blue, 0, 1, nullptr), 0);
}

// Comments become text chunks: "Key::text" lines keyword entries, the
// rest one "Comment" with CR and CR LF made LF; an XV Software line is
// dropped, long texts are deflated, keywords libpng would refuse at the
// end (empty, or longer than 79 characters) are dropped or cut, and the
// file is always whole.
TEST_F(PngTest, SplitsCommentsIntoTextChunks) {
  const std::string k80(80, 'k'), k81(81, 'k'), x640(640, 'x'), y750(750, 'y');
  struct Case {
    std::string comment, text;
  } cases[] = {
      {"Title::My picture\nAuthor::Tester", "tEXt Title|My picture\ntEXt Author|Tester\n"},
      {"Title::My picture\nAuthor::Tester\n", "tEXt Title|My picture\ntEXt Author|Tester\n"},
      {"a plain line\r\nsecond\rthird", "tEXt Comment|a plain line\\nsecond\\nthird\n"},
      {"Note: one colon only", "tEXt Comment|Note: one colon only\n"},
      {k80 + "::text", "tEXt " + std::string(79, 'k') + "|text\n"},
      {k81 + "::text", "tEXt Comment|" + k81 + "::text\n"},
      {"Software::XV 3.10a\nTitle::kept", "tEXt Title|kept\n"},
      {"Software::XV only", ""},
      {"Title::" + x640, "tEXt Title|" + x640 + "\n"},
      {"Title::" + x640 + "x", "zTXt Title|" + x640 + "x\n"},
      {y750, "tEXt Comment|" + y750 + "\n"},
      {y750 + "y", "zTXt Comment|" + y750 + "y\n"},
      {"::no keyword\nTitle::kept", "tEXt Title|kept\n"},
      {"  ::blank keyword", ""},
      {"  Lead  and \t spaces ::text", "tEXt Lead and spaces|text\n"},
      {"A::B::C", "tEXt A|B\ntEXt B|C\n"},
      {"", ""},
  };
  unsigned char pixels[3] = {1, 2, 3};
  std::vector<std::string> files;  // listed in one start
  for (const Case& c : cases) {
    long n = 0;
    const std::string name = "c" + std::to_string(files.size()) + ".png";
    files.push_back(writePng(name, pixels, 1, 1, 1, 0, 1, c.comment.c_str(), &n));
    EXPECT_GT(n, 0) << c.comment;
  }
  const std::vector<std::string> listed = chunksAll(files);
  for (size_t i = 0; i < files.size(); i++) {
    const Case& c = cases[i];
    const std::string& lines = listed[i];
    std::string text;
    size_t at = lines.find("tIME\n");
    ASSERT_NE(at, std::string::npos) << lines;
    text = lines.substr(at + 5, lines.find("IEND\n") - at - 5);
    EXPECT_EQ(text, c.text) << c.comment;
    EXPECT_NE(lines.find("IEND\n"), std::string::npos) << c.comment;
  }
  EXPECT_EQ(said(), "");
}

// Only pixels exactly equal to the rounded background colour become
// transparent; with l_bug the colour is printed.
TEST_F(PngTest, MakesTheBackgroundColourTransparent) {
  S_KRCD keep = kr[0];
  int keepSlot = sh->ext ? sh->ext->backgroundIndex : 0;
  if (sh->ext) sh->ext->backgroundIndex = 0;
  kr[0].r = 0.2f;
  kr[0].g = 0.5f;
  kr[0].b = 0.9f;
  setLogical("IMAGE.generateAlpha", 1);
  setLogical("l_bug", 1);
  const unsigned char pixels[4 * 3] = {51, 128, 230, 51, 128, 231, 50, 128, 230, 0, 0, 0};
  const std::string path = writePng("t.png", pixels, 1, 4, 1, 0, 1, nullptr);
  EXPECT_EQ(said(), " transparent bgcolor=3380E6\n");
  const unsigned char want[4 * 4] = {51, 128, 230, 0, 51, 128, 231, 255, 50, 128, 230, 255, 0, 0, 0, 255};
  EXPECT_EQ(pillow::read(home, path), pillow::expected("RGBA", 4, 1, want, sizeof want));
  setLogical("l_bug", 0);
  kr[0] = keep;
  if (sh->ext) sh->ext->backgroundIndex = keepSlot;
}

// ---- the OpenGL capture dump -------------------------------------------------

TEST_F(PngTest, WritesAnOpenglCaptureTopRowLast) {
  Bytes pixels(3 * 2 * 4);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<unsigned char>(i * 9);
  const std::string path = home + "/gl.png";
  EXPECT_TRUE(writeOpenglRgbaAsPng(path.c_str(), 3, 2, pixels.data()));
  const Bytes top = flipped(pixels, 2);
  EXPECT_EQ(pillow::read(home, path), pillow::expected("RGBA", 3, 2, top.data(), top.size()));
  EXPECT_FALSE(writeOpenglRgbaAsPng((home + "/no/such/folder/gl.png").c_str(), 3, 2, pixels.data()));
  EXPECT_FALSE(writeOpenglRgbaAsPng(path.c_str(), 0, 2, pixels.data()));
}

}  // namespace vkpng_test
