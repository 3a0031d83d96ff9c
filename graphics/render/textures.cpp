// Marker and symbol textures and the cross list of the GL set-up; image
// values loaded into 2D textures, released and read back as PNG.
#include "graphics/render/textures.h"

#include <GL/gl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>  // JPEG decoding of image textures

#include <cmath>
#include <cstring>

#include "base/io/kivimage.h"
#include "base/io/kivjpegparser.h"  // readHeaderJpeg
#include "base/io/pixelbuffer.h"    // scaleImageToPowersOfTwo, scaleImageNotToExceed
#include "engine/io/write/imagevalues.h"
#include "engine/io/write/vkpng.h"
#include "engine/shell/interp/messages.h"   // wrwarn
#include "engine/shell/interp/nametable.h"  // settingOn
#include "graphics/render/glsetup.h"        // gfTextureNPOT, gfMaxTextureSize

// Builds small one-bit marker bitmaps in memory and turns them into GL textures, and moves whole
// images into and out of 2D textures. The bitmaps live in one process-wide table that is filled on
// first request; both gfBitmap and gfMakeTextures trigger the filling and then read the table.
// Image loading takes a different path: pixels are decoded bottom row first, scaled to what the GL
// accepts, tried on the proxy target and only then uploaded to the caller's texture. The functions
// that issue GL calls work on the current context, and the image functions leave their texture
// bound.
const float gfHatProfile[16] = {0, 0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0, 0, 0};

namespace {

// The letters' strokes (clear on the opaque square), top row first.
const char* const kLetterR[16] = {
    "................", "................", "...#######......", "...##....##.....",
    "...##.....##....", "...##.....##....", "...##....##.....", "...#######......",
    "...##..##.......", "...##...##......", "...##....##.....", "...##.....##....",
    "...##......##...", "................", "................", "................"};
const char* const kLetterM[16] = {
    "................", "................", "..##.......##...", "..###.....###...",
    "..####...####...", "..##.##.##.##...", "..##..###..##...", "..##...#...##...",
    "..##.......##...", "..##.......##...", "..##.......##...", "..##.......##...",
    "..##.......##...", "................", "................", "................"};
const char* const kLetterO[16] = {
    "................", "................", ".....#####......", "....##...##.....",
    "...##.....##....", "...##.....##....", "...##.....##....", "...##.....##....",
    "...##.....##....", "...##.....##....", "...##.....##....", "....##...##.....",
    ".....#####......", "................", "................", "................"};

// A square one-bit image of at most 64 x 64, rows packed to whole bytes with the leftmost pixel in
// the highest bit. The row stride follows from size, so size must be set before the first set().
// With size 16, set(10, 1) touches byte 1 * 2 + 1 = 3 with mask 0x80 >> 2 = 0x20. Bits are only
// ever switched on, which relies on the storage starting as zeros, and x and y must lie below
// size.
struct Bitmap {
  int size;
  unsigned char bits[64 * 8];
  void set(int x, int y) { bits[y * ((size + 7) / 8) + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8)); }
};

// Static storage, so every entry starts with size 0 and clear bits. A size still 0 after
// makeBitmaps marks an index without a bitmap, which gfBitmap reports as null.
Bitmap bitmaps[GF_TEXTURES];
bool bitmapsMade = false;

// Row 0 of the bitmap is the bottom one for GL while the strings start at the top, hence rows[15 -
// y]. The bits are set where there is no '#', so the strokes themselves stay 0.
void letter(Bitmap& b, const char* const rows[16]) {
  b.size = 16;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      if (rows[15 - y][x] != '#') b.set(x, y);
}

// The bitmaps, made once per process.
void makeBitmaps() {
  if (bitmapsMade) return;
  bitmapsMade = true;
  // A hexagon with a circle inside.
  Bitmap& ring = bitmaps[GF_TEX_BENZENE];
  ring.size = 64;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      // The centre 31.5 falls between pixels 31 and 32, which keeps the figure symmetric on an
      // even-sized grid.
      double px = x - 31.5, py = y - 31.5;
      double r = std::hypot(px, py);
      double hex = 0;
      // The largest projection onto six directions 60 degrees apart is constant along a hexagon's
      // edges, so limiting it to 25..29 gives a hexagonal band. Pixel (59, 31) has px = 27.5 and
      // py = -0.5; direction 0 yields 27.5, the largest of the six, and the pixel is set.
      for (int k = 0; k < 6; k++) {
        double a = k * M_PI / 3;
        hex = std::fmax(hex, px * std::cos(a) + py * std::sin(a));
      }
      if ((hex >= 25 && hex <= 29) || (r >= 14 && r <= 17)) ring.set(x, y);
    }
  Bitmap& plus = bitmaps[GF_TEX_PLUS];
  Bitmap& minus = bitmaps[GF_TEX_MINUS];
  plus.size = minus.size = 32;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      // With the centre at 15.5 the bar covers rows 13 to 18 and columns 4 to 27; the post is the
      // same shape turned by 90 degrees.
      bool bar = std::fabs(y - 15.5) < 3 && std::fabs(x - 15.5) < 12;
      bool post = std::fabs(x - 15.5) < 3 && std::fabs(y - 15.5) < 12;
      if (bar || post) plus.set(x, y);
      if (bar) minus.set(x, y);
    }
  Bitmap& cross = bitmaps[GF_TEX_CROSS];
  cross.size = 8;
  for (int i = 0; i < 8; i++) {
    cross.set(i, i);
    cross.set(7 - i, i);
  }
  letter(bitmaps[GF_TEX_LETTER_R], kLetterR);
  letter(bitmaps[GF_TEX_LETTER_M], kLetterM);
  letter(bitmaps[GF_TEX_LETTER_O], kLetterO);
}

// Acts on whichever 2D texture is bound, so bind first. The linear minifying filter matters: the
// GL default expects mipmaps, and with level 0 alone the texture would be incomplete and not be
// applied.
void parameters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// A bitmap through the pixel maps (index 0 and 1) into a texture.
void uploadBitmap(unsigned name, int index, GLint format, int alignment) {
  const Bitmap& b = bitmaps[index];
  glBindTexture(GL_TEXTURE_2D, name);
  parameters();
  // The alignment has to divide the bitmap's row length, since rows are stored without padding: 8
  // bytes for size 64 and 4 for size 32 suit 4, but the 2-byte rows of a 16-pixel letter need 2.
  // With 4 the GL would skip two bytes after each letter row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glTexImage2D(GL_TEXTURE_2D, 0, format, b.size, b.size, 0, GL_COLOR_INDEX, GL_BITMAP, b.bits);
}

}  // namespace

const unsigned char* gfBitmap(int textureIndex, int* size) {
  // Must come before the size test, because every size is 0 until the bitmaps are made. The
  // pointer returned refers to the static table, so the caller does not free it.
  makeBitmaps();
  if (textureIndex < 0 || textureIndex >= GF_TEXTURES || !bitmaps[textureIndex].size) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = bitmaps[textureIndex].size;
  return bitmaps[textureIndex].bits;
}

// Fills names with GF_TEXTURES new texture names, so the array must have room for that many. The
// unpack alignment and bit order are saved at the start and put back at the end; the 2D binding
// ends at 0.
void gfMakeTextures(unsigned int* names) {
  makeBitmaps();
  GLint alignment = 4, lsbFirst = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
  // Bitmap::set puts the leftmost pixel in the highest bit, so the GL must read bits in that order
  // or each group of eight pixels would come out mirrored.
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);

  // The hat profile.
  glGenTextures(GF_TEXTURES, names);
  glBindTexture(GL_TEXTURE_1D, names[GF_TEX_HAT]);
  // The profile is 0 at both ends, so repeating it joins without a step.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, 16, 0, GL_LUMINANCE, GL_FLOAT, gfHatProfile);

  uploadBitmap(names[GF_TEX_BENZENE], GF_TEX_BENZENE, GL_LUMINANCE, 4);
  uploadBitmap(names[GF_TEX_PLUS], GF_TEX_PLUS, GL_LUMINANCE, 4);
  uploadBitmap(names[GF_TEX_MINUS], GF_TEX_MINUS, GL_LUMINANCE, 4);

  // The cross as one byte a pixel.
  unsigned char cross[64];
  const Bitmap& c = bitmaps[GF_TEX_CROSS];
  // At size 8 a row is exactly one byte, so bits[y] is the whole row.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) cross[y * 8 + x] = (c.bits[y] & (0x80 >> x)) ? 255 : 0;
  glBindTexture(GL_TEXTURE_2D, names[GF_TEX_CROSS]);
  parameters();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 8, 8, 0, GL_ALPHA, GL_UNSIGNED_BYTE, cross);
  // Index 0 becomes alpha 0 and index 1 alpha 1. The conversion happens inside glTexImage2D, so
  // this map has to be loaded before the letters below are uploaded; their strokes thus become
  // transparent and their surroundings opaque.
  const float alpha[2] = {0, 1};
  glPixelMapfv(GL_PIXEL_MAP_I_TO_A, 2, alpha);

  uploadBitmap(names[GF_TEX_LETTER_R], GF_TEX_LETTER_R, GL_ALPHA, 2);
  uploadBitmap(names[GF_TEX_LETTER_M], GF_TEX_LETTER_M, GL_ALPHA, 2);
  uploadBitmap(names[GF_TEX_LETTER_O], GF_TEX_LETTER_O, GL_ALPHA, 2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_LSB_FIRST, lsbFirst);
}

// Compiles the cross into display list 4, replacing any list of that number. The bitmap is
// unpacked while the list is compiled, so the unpack settings matter here and not when the list is
// called. The origin (3, 3) centres the X on the raster position, and the zero advance leaves that
// position where it was.
void gfMakeCrossList() {
  // Seven rows, least significant bit first: an X of 7 x 7 pixels.
  static const unsigned char rows[7] = {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glNewList(4, GL_COMPILE);
  glBitmap(7, 7, 3, 3, 0, 0, rows);
  glEndList();
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// ---- image textures

namespace textures {

// A record with too few integer fields yields 0 instead of reading past the end.
int sizeSlot(const KivImage& image, int slot) {
  return image.intFields.size() > slot ? image.intFields[slot] : 0;
}

KivString nameOf(const KivImage& image) {
  return image.stringFields.size() > KivImage::NameSlot ? image.stringFields[KivImage::NameSlot] : KivString();
}

// The image's opacity (real slot 0). Expanded image fields hold 0.0 there
// when nobody set one, so a value that is not above 0 counts as absent
// (1); above 1 it is 1, so that the alpha byte cannot wrap.
double opacityOf(const KivImage& image) {
  double o = image.doubleFields.size() > 0 ? image.doubleFields[0] : 1.0;
  // Written as a negated comparison so that a NaN also counts as absent.
  if (!(o > 0)) return 1.0;
  return o > 1 ? 1.0 : o;
}

// The size the JPEG loader announces must be the image's own: a record
// could pair a small stated size with the bytes of a huge picture.
struct JpegSize {
  int width, height;
  bool differs;
};

// Runs from inside the loader's write or close call once the picture's size is known. On a
// mismatch it sets differs, which makes jpegPixels discard the result, and shrinks the output to 1
// x 1. The data pointer refers to a local of jpegPixels that outlives the loader's calls.
void jpegSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  JpegSize* want = static_cast<JpegSize*>(data);
  if (width == want->width && height == want->height) return;
  want->differs = true;
  gdk_pixbuf_loader_set_size(loader, 1, 1);  // decode next to nothing
}

// The pixels of a JPEG image through gdk-pixbuf's JPEG loader (no other
// format is tried), width x height x 4 bytes with alpha (opaque), else x 3,
// rows bottom first; the null vector when the bytes do not decode to the
// image's size.
NumVector<unsigned char> jpegPixels(const KivImage& image, bool alpha) {
  const int w = sizeSlot(image, KivImage::WidthSlot), h = sizeSlot(image, KivImage::HeightSlot);
  const int components = alpha ? 4 : 3;
  const size_t n = imagePixelBytes(w, h, components);
  const KivString bytes =
      image.stringFields.size() > KivImage::BytesSlot ? image.stringFields[KivImage::BytesSlot] : KivString();
  int hw = 0, hh = 0;
  // The header is checked against the record before a loader exists, so an empty, unreadable or
  // mismatching image returns early with nothing to release.
  if (n == 0 || !readHeaderJpeg(nullptr, bytes, &hw, &hh, nullptr, nullptr, nullptr, nullptr) || hw != w ||
      hh != h)
    return NumVector<unsigned char>();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
  if (!loader) return NumVector<unsigned char>();
  JpegSize want = {w, h, false};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(jpegSizePrepared), &want);
  bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                      static_cast<gsize>(bytes.length()), nullptr);
  // The close call stands first so that it runs even when the write failed; a loader must be
  // closed before its last reference goes. Closing can also report truncated data, so both results
  // count.
  read = gdk_pixbuf_loader_close(loader, nullptr) && read;
  // The pixbuf belongs to the loader, so its pixels are copied out before the unref below.
  GdkPixbuf* pb = read && !want.differs ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  NumVector<unsigned char> out;
  if (pb && gdk_pixbuf_get_width(pb) == w && gdk_pixbuf_get_height(pb) == h &&
      gdk_pixbuf_get_bits_per_sample(pb) == 8 && gdk_pixbuf_get_n_channels(pb) >= 3) {
    const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* p = gdk_pixbuf_get_pixels(pb);
    out = NumVector<unsigned char>(static_cast<int>(n));
    unsigned char* d = out.refData();
    for (int y = 0; y < h; y++) {
      // Output row 0 takes the last source row. Source rows may be padded, so they are stepped by
      // stride, while d runs on through tightly packed output: for h = 100, y = 0 reads row 99.
      const guchar* row = p + static_cast<size_t>(h - 1 - y) * stride;
      for (int x = 0; x < w; x++, d += components) {
        d[0] = row[x * channels], d[1] = row[x * channels + 1], d[2] = row[x * channels + 2];
        if (alpha) d[3] = 255;
      }
    }
  }
  g_object_unref(loader);
  return out;
}

}  // namespace textures

// Loads image into level 0 of texture and returns whether that worked. Failures return before the
// texture is bound, so its former contents survive them. The aspect result is the factor by which
// scaling distorted the proportions, 1 when they were not changed separately.
bool gl_loadImageAsTexture2D(const KivImage& image, unsigned int texture, bool repeat, double* aspect,
                             bool alpha) {
  const int w = textures::sizeSlot(image, KivImage::WidthSlot), h = textures::sizeSlot(image, KivImage::HeightSlot);
  if (aspect) *aspect = 1.0;
  // OpenGL takes the bottom row first.
  NumVector<unsigned char> pixels =
      image.type == ImageTypeJpeg ? textures::jpegPixels(image, alpha) : imageGetRgb(image, 1, alpha);
  const int components = alpha ? 4 : 3;
  const GLenum format = alpha ? GL_RGBA : GL_RGB;
  int tw = w, th = h;
  // Without support for arbitrary sizes both sides go to powers of two, which can change the
  // proportions. If a 300 x 200 image became 256 x 256, aspect would be 1.5 / 1 = 1.5.
  if (!gfTextureNPOT) {
    pixels = scaleImageToPowersOfTwo(pixels, components, w, h, gfMaxTextureSize, &tw, &th);
    if (aspect && h > 0 && tw > 0 && th > 0)
      *aspect = (static_cast<double>(w) / h) / (static_cast<double>(tw) / th);
  } else if (gfMaxTextureSize > 0) {
    // Here the size changes only to respect a positive limit. A limit of -1 skips scaling
    // altogether, and any other value that is not positive fails without a warning.
    pixels = scaleImageNotToExceed(gfMaxTextureSize, pixels, components, w, h, &tw, &th);
  } else if (gfMaxTextureSize != -1) {
    return false;
  }
  if (pixels.isNull()) {
    if (settingOn("l_warn")) wrwarn(" Warning> unable to parse image file '%s'.\n", textures::nameOf(image).c_str());
    return false;
  }
  // RGB rows are packed without padding and need not be a multiple of 4 bytes: 5 pixels take 15.
  // The setting stays at 1 after the return.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The proxy target allocates nothing and takes no pixels; it only records whether such a texture
  // could be made. When it could not, the queried level values read back as 0.
  glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, format, GL_UNSIGNED_BYTE, nullptr);
  GLint proxyFormat = 0, proxyWidth = 0, proxyHeight = 0;
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &proxyFormat);
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &proxyHeight);
  if (!proxyFormat || !proxyWidth || !proxyHeight) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> unable to use image '%s' (code %x:%d:%d, requested format: %x). Most likely the problem "
             "is the size: %dx%d .\n",
             textures::nameOf(image).c_str(), proxyFormat, proxyWidth, proxyHeight, GL_RGBA, tw, th);
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (alpha) {
    // Rounding up keeps a tiny opacity from becoming alpha 0; an opacity of 0.5 gives 127.5 and so
    // 128.
    const unsigned char a = static_cast<unsigned char>(std::ceil(textures::opacityOf(image) * 255));
    unsigned char* p = pixels.refData();
    const int n = pixels.size();
    // Alpha is every fourth byte starting at 3. Fully transparent pixels stay so, while every
    // other alpha is replaced by the image's opacity, not multiplied by it.
    for (int i = 3; i < n; i += 4)
      if (p[i]) p[i] = a;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, format, GL_UNSIGNED_BYTE, pixels.data());
  return true;
}

// Replaces level 0 with an empty image, which gives up its pixel storage but keeps the texture
// name valid for a later load. The texture stays bound.
int gl_freeTexture2D(unsigned int texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  return 1;
}

// Reads one mipmap level back as RGBA and encodes it. A texture of -1 means the one already bound,
// and then no binding is made.
KivString texture2DAsPNG(int texture, int level) {
  if (texture != -1) {
    glPushAttrib(GL_CURRENT_BIT);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  }
  // Both start at 0, so a query that fails leaves an empty size; when the byte count is then 0,
  // the string is returned as constructed, without reading pixels.
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  KivString png;
  const size_t n = imagePixelBytes(w, h, 4);
  if (n > 0) {
    NumVector<unsigned char> pixels(static_cast<int>(n));
    // Rows of 4-byte pixels need no pack alignment of their own.
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.refData());
    png = getPngFromPixels(PixelFormatRGBA, w, h, pixels.data(), 1);
  }
  if (texture != -1) glPopAttrib();
  return png;
}
