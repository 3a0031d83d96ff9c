// Fuzz harness of the PNG decoder: the first byte picks keep-alpha (bit 0),
// the flipped row order (bit 1) and where the expected size comes from
// (bit 2: two bytes each of width and height that follow; else the size
// imageRead takes from the header, up to a cap of this harness). The rest
// is the PNG bytes. The output buffer is exactly the size the decoder may
// fill, so the sanitizer sees every write past it; a decoded picture must
// be one imageRead accepts at that size. Seeds are files of our own
// writers: WritePNG (RGB, RGBA with the transparent background, palettes
// of every depth, text and deflated text chunks) and getPngFromPixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/values/kivstring.h"
#include "engine/io/write/vkpng.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

// Pictures above this many pixels are left alone here (the decoder's own
// limit is far larger; the fuzzer should spend its time elsewhere).
constexpr size_t kMaxPixels = size_t(1) << 20;

void decode(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7fffffff) return;
  const int mode = data[0];
  const bool keepAlpha = mode & 1;
  const unsigned flags = (mode >> 1) & 1;
  data++;
  size--;
  int width = 0, height = 0;
  if (mode & 4) {
    if (size < 4) return;
    width = data[0] << 8 | data[1];
    height = data[2] << 8 | data[3];
    data += 4;
    size -= 4;
  }
  const KivString bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  KivImage image;
  const bool known = imageRead(ImageTypePng, image, bytes);
  if (!(mode & 4)) {
    if (!known) return;
    width = image.intFields[KivImage::WidthSlot];
    height = image.intFields[KivImage::HeightSlot];
  }
  if (width < 1 || height < 1 || static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxPixels) return;
  std::vector<unsigned char> out(static_cast<size_t>(width) * static_cast<size_t>(height) * (keepAlpha ? 4 : 3));
  if (getRgbFromPng(bytes, width, height, out.data(), flags, keepAlpha)) {
    if (!known || image.intFields[KivImage::WidthSlot] != width || image.intFields[KivImage::HeightSlot] != height)
      abort();
  }
}

void setLogical(const char* name, unsigned char value) {
  int type = 0;
  auto* v = static_cast<S_VALO*>(fnimnaValue(name, &type));
  if (!v) abort();
  v->value = value;
}

std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// WritePNG of a small picture into an image: its bytes.
std::string written(int colour, int ncolours, int compress, const char* comment) {
  const int w = 13, h = 7;
  unsigned char pixels[w * h * 3], ramp[256];
  for (int i = 0; i < 256; i++) ramp[i] = static_cast<unsigned char>(i);
  for (int i = 0; i < w * h * 3; i++) pixels[i] = static_cast<unsigned char>(colour ? (i * 37) % 251 : (i % ncolours));
  KivImage image;
  if (WritePNG(nullptr, &image, pixels, colour, w, h, ramp, ramp, ramp, ncolours, compress, comment) <= 0) abort();
  return str(image.stringFields[KivImage::BytesSlot]);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startQuietShell();
  const std::string longText = "Title::" + std::string(700, 'z');
  out.add("rgb", std::string(1, '\0') + written(1, 0, 1, "Title::picture\nAuthor::fuzz"));
  out.add("rgb_stored", std::string(1, '\1') + written(1, 0, 0, nullptr));
  setLogical("IMAGE.generateAlpha", 1);
  out.add("rgba_alpha", std::string(1, '\1') + written(1, 0, 1, longText.c_str()));
  setLogical("IMAGE.generateAlpha", 0);
  const int colours[] = {2, 4, 16, 256};
  for (int n : colours)
    out.add("palette" + std::to_string(n), std::string(1, '\2') + written(0, n, 1, "a plain comment\r\n"));
  unsigned char rgba[6 * 5 * 4];
  for (size_t i = 0; i < sizeof rgba; i++) rgba[i] = static_cast<unsigned char>(i * 7);
  out.add("pixels_rgba", std::string(1, '\3') + str(getPngFromPixels(PixelFormatRGBA, 6, 5, rgba, 1)));
  out.add("pixels_rgb_sized", std::string("\4\0\6\0\5", 5) + str(getPngFromPixels(PixelFormatRGB, 6, 5, rgba, 0)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  decode(data, size);
  return 0;
}
