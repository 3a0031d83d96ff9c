// SGI RGB (IRIS) image files: a 512-byte header, then the channels of the
// picture bottom row first, either verbatim (channel after channel) or
// run-length encoded row by row with tables of where each encoded row
// landed. Each channel row is taken straight from the caller's pixels (or
// colour maps) and the file is written from one buffer in large pieces; all
// buffers come from the shell's scratch space. Also the big-endian field
// writers, the RGB to CMYK conversion of the TIFF writer and the
// fatal-error report of the image writers.
#include "engine/io/write/vkgif.h"

#include <cmath>  // for floor
#include <cstdio>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"  // kr, the background colour
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"  // vkExitVEK
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/scratch.h"    // banew
#include "engine/shell/interp/vkshell.h"

namespace vkgif_detail {

constexpr int kMagic = 474;
constexpr long kHeaderBytes = 512;
constexpr int kMaxPacket = 126;   // values in one literal or repeat packet
constexpr int kMaxSide = 65535;   // the header's 16-bit size fields
constexpr unsigned long kMaxOffset = 0xFFFFFFFFul;  // of an encoded row's end

// Pixel data is gathered into a buffer of this size before it is written.
constexpr size_t kOutputBytes = size_t(1) << 20;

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

// The picture and how to read it.
struct Source {
  const unsigned char* pixels;
  int colour, width, height;
  const unsigned char* map[3];  // red, green and blue of indexed pixels
  unsigned char bg[3];          // the transparent colour
};

// The z channel rows of file row y (0 is the bottom) into out[0] to
// out[z - 1]: red, green, blue and alpha (0 for the background colour,
// else 255), or with z 1 the grey of each pixel. One pass over the row
// for all channels, in loops simple enough to be vectorised; built for
// AVX2 as well (chosen when the program loads), where the byte shuffles of
// the RGB split make it twice as fast: it is most of the writer's own time.
__attribute__((target_clones("avx2", "default"))) void splitRow(const Source& s, int y, int z,
                                                               unsigned char* const out[4]) {
  const size_t w = static_cast<size_t>(s.width);
  const unsigned char* in = s.pixels + (s.colour ? 3 : 1) * w * static_cast<size_t>(s.height - 1 - y);
  if (!s.colour) {
    const unsigned char *mr = s.map[0], *mg = s.map[1], *mb = s.map[2];
    if (z == 1) {
      for (size_t x = 0; x < w; x++)
        out[0][x] = static_cast<unsigned char>((79 * mr[in[x]] + 156 * mg[in[x]] + 21 * mb[in[x]]) >> 8);
      return;
    }
    unsigned char *r = out[0], *g = out[1], *b = out[2];
    for (size_t x = 0; x < w; x++) {
      r[x] = mr[in[x]];
      g[x] = mg[in[x]];
      b[x] = mb[in[x]];
    }
    return;
  }
  if (z == 1) {
    unsigned char* grey = out[0];
    for (size_t x = 0; x < w; x++)
      grey[x] = static_cast<unsigned char>((79 * in[3 * x] + 156 * in[3 * x + 1] + 21 * in[3 * x + 2]) >> 8);
    return;
  }
  unsigned char *r = out[0], *g = out[1], *b = out[2];
  for (size_t x = 0; x < w; x++) {
    r[x] = in[3 * x];
    g[x] = in[3 * x + 1];
    b[x] = in[3 * x + 2];
  }
  if (z == 4) {
    unsigned char* a = out[3];
    const unsigned char br = s.bg[0], bgn = s.bg[1], bb = s.bg[2];
    for (size_t x = 0; x < w; x++) a[x] = r[x] == br && g[x] == bgn && b[x] == bb ? 0 : 255;
  }
}

// Verbatim data: blocks of rows split into their channels in buf (room
// for z x rows x width bytes), each channel's part written at its place
// in the file (channel c's rows follow one another from 512 + c x w x h).
// The file gets a few large writes, not one per row and channel.
void writeVerbatim(FILE* file, const Source& s, int z, unsigned char* buf, size_t rowsPerBlock) {
  const size_t w = static_cast<size_t>(s.width), h = static_cast<size_t>(s.height);
  for (size_t y0 = 0; y0 < h; y0 += rowsPerBlock) {
    const size_t n = h - y0 < rowsPerBlock ? h - y0 : rowsPerBlock;
    for (size_t i = 0; i < n; i++) {
      unsigned char* out[4];
      for (int c = 0; c < z; c++) out[c] = buf + (static_cast<size_t>(c) * n + i) * w;
      splitRow(s, static_cast<int>(y0 + i), z, out);
    }
    for (int c = 0; c < z; c++) {
      std::fseek(file, kHeaderBytes + static_cast<long>((static_cast<size_t>(c) * h + y0) * w), SEEK_SET);
      std::fwrite(buf + static_cast<size_t>(c) * n * w, 1, n * w, file);
    }
  }
  std::fseek(file, kHeaderBytes + static_cast<long>(static_cast<size_t>(z) * h * w), SEEK_SET);
}

// Encoded rows gathered in one buffer and written when it is full.
struct Output {
  FILE* file;
  unsigned char* buffer;
  size_t capacity, used;
  // Room for n more bytes at buffer + used.
  unsigned char* room(size_t n) {
    if (used + n > capacity) flush();
    return buffer + used;
  }
  void flush() {
    if (used) std::fwrite(buffer, 1, used, file);
    used = 0;
  }
};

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
  auto* line = static_cast<unsigned char*>(banew(4 * w));  // the channel rows of one file row
  const size_t perBlock = kOutputBytes / (static_cast<size_t>(z) * w);
  const size_t rowsPerBlock = perBlock > 0 ? perBlock : 1;
  Output out = {file, nullptr, compress ? (encodedMax > kOutputBytes ? encodedMax : kOutputBytes)
                                        : rowsPerBlock * static_cast<size_t>(z) * w, 0};
  out.buffer = static_cast<unsigned char*>(banew(out.capacity));
  if (!starts || !lengths || !line || !out.buffer) return 0;

  Source src = {pixels, colour, width, height, {r, g, b}, {0, 0, 0}};
  if (alpha) {
    imageBackgroundRgb(src.bg);
    if (settingOn("l_bug")) wrou(" transparent bgcolor=%02X%02X%02X\n", src.bg[2], src.bg[1], src.bg[0]);
  }
  long at = compress ? kHeaderBytes + 8 * static_cast<long>(rows) : kHeaderBytes;
  std::fseek(file, at, SEEK_SET);
  if (!compress) {
    writeVerbatim(file, src, z, out.buffer, rowsPerBlock);
  } else {
    unsigned char* channels[4] = {line, line + w, line + 2 * w, line + 3 * w};
    for (int y = 0; y < height; y++) {
      splitRow(src, y, z, channels);
      for (int c = 0; c < z; c++) {
        const int n = encodeRow(channels[c], width, out.room(encodedMax));
        if (static_cast<size_t>(n) > encodedMax) {
          wrer("[1780] WriteRGB: rlebuf is too small");
          return 0;
        }
        if (at + n > static_cast<long>(kMaxOffset)) return 0;  // the tables hold 32-bit offsets
        out.used += static_cast<size_t>(n);
        const size_t entry = static_cast<size_t>(y) + static_cast<size_t>(c) * h;
        starts[entry] = static_cast<unsigned>(at);
        lengths[entry] = static_cast<unsigned>(n);
        at += n;
      }
    }
  }
  out.flush();
  if (compress) {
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
