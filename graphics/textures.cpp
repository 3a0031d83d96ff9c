// Marker and symbol textures and the cross list of the GL set-up.
#include "graphics/textures.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

// Builds small monochrome pictures in memory and turns them into OpenGL textures, and compiles an
// X-shaped bitmap into a display list. The pictures sit in one static array, filled on first use
// by either gfBitmap, which hands out the raw bits, or gfMakeTextures, which uploads them. The hat
// profile above skips that array and goes up as a one-dimensional float texture. The GL functions
// need a current context and change its pixel-store state while they work.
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

// One bit a pixel, leftmost pixel in the top bit, rows padded to whole bytes; the array holds at
// most 64 x 64. Size must be set before the first set call, because the row stride comes from it:
// at size 16, pixel (10, 3) is byte 3 * 2 + 1 = 7, mask 0x20.
struct Bitmap {
  int size;
  unsigned char bits[64 * 8];
  void set(int x, int y) { bits[y * ((size + 7) / 8) + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8)); }
};

Bitmap bitmaps[GF_TEXTURES];
bool bitmapsMade = false;

void letter(Bitmap& b, const char* const rows[16]) {
  b.size = 16;
  // GL takes the bottom row first while the drawings start at the top, hence 15 - y.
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
      // The centre lies between pixels 31 and 32, so the figure is symmetric.
      double px = x - 31.5, py = y - 31.5;
      double r = std::hypot(px, py);
      double hex = 0;
      for (int k = 0; k < 6; k++) {
        double a = k * M_PI / 3;
        // The largest projection on six directions 60 degrees apart is the distance at which a
        // hexagon's side passes through the pixel. Pixel (58, 31) gives 26.5, inside the 25 to 29
        // band, so it belongs to the outline.
        hex = std::fmax(hex, px * std::cos(a) + py * std::sin(a));
      }
      if ((hex >= 25 && hex <= 29) || (r >= 14 && r <= 17)) ring.set(x, y);
    }
  Bitmap& plus = bitmaps[GF_TEX_PLUS];
  Bitmap& minus = bitmaps[GF_TEX_MINUS];
  plus.size = minus.size = 32;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      // Covers rows 13 to 18 and columns 4 to 27.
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

void parameters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Only level 0 is loaded, so the default mipmapped minifying filter would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// A bitmap through the pixel maps (index 0 and 1) into a texture.
void uploadBitmap(unsigned name, int index, GLint format, int alignment) {
  const Bitmap& b = bitmaps[index];
  glBindTexture(GL_TEXTURE_2D, name);
  parameters();
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glTexImage2D(GL_TEXTURE_2D, 0, format, b.size, b.size, 0, GL_COLOR_INDEX, GL_BITMAP, b.bits);
}

}  // namespace

// Gives null and size 0 for an index out of range or one without a bitmap, such as the hat. The
// result points into static storage, so the caller must not free it.
const unsigned char* gfBitmap(int textureIndex, int* size) {
  makeBitmaps();
  if (textureIndex < 0 || textureIndex >= GF_TEXTURES || !bitmaps[textureIndex].size) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = bitmaps[textureIndex].size;
  return bitmaps[textureIndex].bits;
}

// The names array needs room for GF_TEXTURES entries.
void gfMakeTextures(unsigned int* names) {
  makeBitmaps();
  GLint alignment = 4, lsbFirst = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
  // Matches the top-bit-first order that Bitmap::set writes.
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);

  // The hat profile.
  glGenTextures(GF_TEXTURES, names);
  glBindTexture(GL_TEXTURE_1D, names[GF_TEX_HAT]);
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
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) cross[y * 8 + x] = (c.bits[y] & (0x80 >> x)) ? 255 : 0;
  glBindTexture(GL_TEXTURE_2D, names[GF_TEX_CROSS]);
  parameters();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 8, 8, 0, GL_ALPHA, GL_UNSIGNED_BYTE, cross);
  const float alpha[2] = {0, 1};
  // Must come before the letter uploads, whose bits become alpha through this map: 0 is
  // transparent, 1 opaque.
  glPixelMapfv(GL_PIXEL_MAP_I_TO_A, 2, alpha);

  uploadBitmap(names[GF_TEX_LETTER_R], GF_TEX_LETTER_R, GL_ALPHA, 2);
  uploadBitmap(names[GF_TEX_LETTER_M], GF_TEX_LETTER_M, GL_ALPHA, 2);
  uploadBitmap(names[GF_TEX_LETTER_O], GF_TEX_LETTER_O, GL_ALPHA, 2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_LSB_FIRST, lsbFirst);
}

void gfMakeCrossList() {
  // Seven rows, least significant bit first: an X of 7 x 7 pixels.
  static const unsigned char rows[7] = {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // Read from the top bit, 0x41 would light pixel 1 and lose its other end.
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glNewList(4, GL_COMPILE);
  // The origin (3, 3) centres the X on the raster position, which the zero move leaves in place.
  glBitmap(7, 7, 3, 3, 0, 0, rows);
  glEndList();
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}
