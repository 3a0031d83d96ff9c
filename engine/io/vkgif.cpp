// SGI RGB (IRIS) image files: a 512-byte header, then the channels of the
// picture bottom row first, either verbatim (channel after channel) or
// run-length encoded row by row with tables of where each encoded row
// landed. Also the big-endian field writers, the RGB to CMYK conversion of
// the TIFF writer and the fatal-error report of the image writers.
#include "engine/io/vkgif.h"

#include <cmath>  // for floor
#include <cstdio>
#include <cstring>

#include "engine/forcefield/colortable.h"  // kr, the background colour
#include "engine/shell/gfstate.h"
#include "engine/shell/interrupt.h"  // vkExitVEK
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"  // settingOn
#include "engine/shell/scratch.h"    // banew
#include "engine/shell/vkshell.h"

namespace vkgif_detail {

constexpr int kMagic = 474;
constexpr long kHeaderBytes = 512;
constexpr int kMaxPacket = 126;   // values in one literal or repeat packet
constexpr int kMaxSide = 65535;   // the header's 16-bit size fields

// Byte of channel c (0 red, 1 green, 2 blue, 3 alpha) in a pixel stored as
// alpha, blue, green, red.
constexpr int kChannelByte[4] = {3, 2, 1, 0};

// Literal packets for v[from, to).
unsigned char* putLiterals(unsigned char* o, const unsigned char* v, int from, int to) {
  while (from < to) {
    int n = to - from < kMaxPacket ? to - from : kMaxPacket;
    *o++ = static_cast<unsigned char>(0x80 | n);
    std::memcpy(o, v + from, static_cast<size_t>(n));
    o += n;
    from += n;
  }
  return o;
}

// Run-length encodes n values into out, ending with a zero byte; returns
// the encoded length. A run is three or more equal values; the last one
// or two values of a row always go out as a repeat packet.
int encodeRow(const unsigned char* v, int n, unsigned char* out) {
  unsigned char* o = out;
  int at = 0;
  while (at < n) {
    int p = at;
    while (p + 2 < n && !(v[p] == v[p + 1] && v[p] == v[p + 2])) p++;
    if (p + 2 >= n) p = at > n - 2 ? at : n - 2;
    o = putLiterals(o, v, at, p);
    int run = 1;
    while (p + run < n && v[p + run] == v[p]) run++;
    at = p + run;
    while (run > 0) {
      int k = run < kMaxPacket ? run : kMaxPacket;
      *o++ = static_cast<unsigned char>(k);
      *o++ = v[p];
      run -= k;
    }
  }
  *o++ = 0;
  return static_cast<int>(o - out);
}

void putHeader(FILE* f, int compress, int dimension, int width, int height, int z) {
  static const unsigned char zeros[kHeaderBytes] = {0};
  std::fwrite(zeros, 1, sizeof zeros, f);
  std::fseek(f, 0, SEEK_SET);
  putshort(f, kMagic);
  std::fputc(compress ? 1 : 0, f);
  std::fputc(1, f);  // bytes per channel
  putshort(f, dimension);
  putshort(f, width);
  putshort(f, height);
  putshort(f, z);
  putlong(f, 0);    // minimum pixel value
  putlong(f, 255);  // maximum pixel value
  putlong(f, 0);
  std::fwrite("no name", 1, 8, f);  // with its zero byte
}

// The picture as alpha, blue, green, red bytes, bottom row first.
void fillPixels(unsigned char* abgr, const unsigned char* pixels, int colour, int width, int height,
                const unsigned char* r, const unsigned char* g, const unsigned char* b) {
  const size_t w = static_cast<size_t>(width);
  for (int y = 0; y < height; y++) {
    const unsigned char* in = pixels + (colour ? 3 : 1) * w * static_cast<size_t>(height - 1 - y);
    unsigned char* o = abgr + 4 * w * static_cast<size_t>(y);
    for (size_t x = 0; x < w; x++, o += 4) {
      o[0] = 255;
      if (colour) {
        o[1] = in[2];
        o[2] = in[1];
        o[3] = in[0];
        in += 3;
      } else {
        o[1] = b[*in];
        o[2] = g[*in];
        o[3] = r[*in];
        in++;
      }
    }
  }
}

// Clears the alpha of the pixels of the window's background colour.
void clearBackground(unsigned char* abgr, size_t n) {
  unsigned char rgb[3];
  imageBackgroundRgb(rgb);
  if (settingOn("l_bug")) wrou(" transparent bgcolor=%02X%02X%02X\n", rgb[2], rgb[1], rgb[0]);
  for (size_t i = 0; i < n; i++, abgr += 4)
    if (abgr[1] == rgb[2] && abgr[2] == rgb[1] && abgr[3] == rgb[0]) abgr[0] = 0;
}

// Row y's bytes of channel c into line; grey (z 1) is the luminance.
void gatherRow(const unsigned char* abgr, int width, int y, int c, int z, unsigned char* line) {
  const unsigned char* p = abgr + 4 * static_cast<size_t>(width) * static_cast<size_t>(y);
  if (z == 1) {
    for (int x = 0; x < width; x++, p += 4) line[x] = static_cast<unsigned char>((79 * p[3] + 156 * p[2] + 21 * p[1]) >> 8);
    return;
  }
  p += kChannelByte[c];
  for (int x = 0; x < width; x++, p += 4) line[x] = *p;
}

}  // namespace vkgif_detail

using namespace vkgif_detail;

void imageBackgroundRgb(unsigned char rgb[3]) {
  int slot = sh && sh->ext ? sh->ext->backgroundIndex : 0;
  if (slot < 0 || slot >= KR_SIZE) slot = 0;
  const float c[3] = {kr[slot].r, kr[slot].g, kr[slot].b};
  for (int i = 0; i < 3; i++) {
    const float v = c[i] * 255.0f + 0.5f;  // floor(c x 255 + 0.5) for c in 0 to 1
    rgb[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

void putshort(FILE* file, int value) {
  std::fputc((value >> 8) & 0xFF, file);
  std::fputc(value & 0xFF, file);
}

void putlong(FILE* file, long value) {
  std::fputc(static_cast<int>((value >> 24) & 0xFF), file);
  std::fputc(static_cast<int>((value >> 16) & 0xFF), file);
  std::fputc(static_cast<int>((value >> 8) & 0xFF), file);
  std::fputc(static_cast<int>(value & 0xFF), file);
}

long WriteRGB(FILE* file, const unsigned char* pixels, int colour, int width, int height,
              const unsigned char* r, const unsigned char* g, const unsigned char* b, int grey,
              int compress) {
  // The header holds 16-bit sizes: larger pictures cannot be written.
  if (!file || !pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 0;
  if (!colour && (!r || !g || !b)) return 0;
  const bool alpha = settingOn("IMAGE.generateAlpha");
  const int z = grey ? 1 : alpha && colour ? 4 : 3;
  const int dimension = grey ? (height == 1 ? 1 : 2) : 3;
  putHeader(file, compress, dimension, width, height, z);
  if (std::ferror(file)) return 0;

  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  const size_t rows = static_cast<size_t>(z) * h;
  const size_t encodedMax = 2 * w + 10;
  auto* starts = static_cast<unsigned*>(banew(rows * sizeof(unsigned)));
  auto* lengths = static_cast<unsigned*>(banew(rows * sizeof(unsigned)));
  auto* encoded = static_cast<unsigned char*>(banew(encodedMax + 4 * w));
  auto* abgr = static_cast<unsigned char*>(banew(4 * w * h));
  if (!starts || !lengths || !encoded || !abgr) return 0;
  unsigned char* line = encoded + encodedMax;

  long at = compress ? kHeaderBytes + 8 * static_cast<long>(rows) : kHeaderBytes;
  std::fseek(file, at, SEEK_SET);
  fillPixels(abgr, pixels, colour, width, height, r, g, b);
  if (alpha) clearBackground(abgr, w * h);

  if (!compress) {
    for (int c = 0; c < z; c++)
      for (int y = 0; y < height; y++) {
        gatherRow(abgr, width, y, c, z, line);
        std::fwrite(line, 1, w, file);
      }
  } else {
    for (int y = 0; y < height; y++)
      for (int c = 0; c < z; c++) {
        gatherRow(abgr, width, y, c, z, line);
        const int n = encodeRow(line, width, encoded);
        if (static_cast<size_t>(n) > encodedMax) {
          wrer("[1780] WriteRGB: rlebuf is too small");
          return 0;
        }
        std::fwrite(encoded, 1, static_cast<size_t>(n), file);
        const size_t entry = static_cast<size_t>(y) + static_cast<size_t>(c) * h;
        starts[entry] = static_cast<unsigned>(at);
        lengths[entry] = static_cast<unsigned>(n);
        at += n;
      }
    std::fseek(file, kHeaderBytes, SEEK_SET);
    for (size_t i = 0; i < rows; i++) putlong(file, static_cast<long>(starts[i]));
    for (size_t i = 0; i < rows; i++) putlong(file, static_cast<long>(lengths[i]));
    std::fseek(file, at, SEEK_SET);
  }
  if (std::ferror(file)) return 0;
  return std::ftell(file);
}

int convertRGBtoCMYK(int n, const unsigned char* rgb, unsigned char* cmyk) {
  for (int i = 0; i < n; i++, rgb += 3, cmyk += 4) {
    const int c = 255 - rgb[0], m = 255 - rgb[1], y = 255 - rgb[2];
    int k = c < m ? c : m;
    if (y < k) k = y;
    if (k == 255) {
      cmyk[0] = cmyk[1] = cmyk[2] = 0;
      cmyk[3] = 255;
      continue;
    }
    const double f = 255.0 / (255 - k);
    cmyk[0] = static_cast<unsigned char>(std::floor((c - k) * f + 0.5));
    cmyk[1] = static_cast<unsigned char>(std::floor((m - k) * f + 0.5));
    cmyk[2] = static_cast<unsigned char>(std::floor((y - k) * f + 0.5));
    cmyk[3] = static_cast<unsigned char>(k);
  }
  return 1;
}

void FatalError(const char* message) {
  wrer("%s", message ? message : "");
  vkExitVEK(1);
}
