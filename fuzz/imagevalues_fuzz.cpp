// Fuzz harness of the image values over image records from projects: the
// input is an image's binary record, whose type, stated size and encoded
// bytes need not agree. Every record that reads is decoded with and
// without alpha (the buffer must have the stated size), described, and
// resized to a small size. Seeds are records of images set from pixels by
// our own encoder, one with a forged size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "engine/io/write/imagevalues.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace {

std::string record(const KivImage& image) {
  OBinStream s;
  if (!image.writeBinary(&s)) abort();
  return std::string(s.data(), s.length());
}

int sizeSlot(const KivImage& image, int slot) {
  return image.intFields.size() > slot ? image.intFields[slot] : 0;
}

void exercise(const std::string& data) {
  if (data.size() > 0x7fffffff) return;
  KivImage image;
  IBinStream in(data.data(), static_cast<int64_t>(data.size()));
  if (!image.readBinary(&in)) return;
  const int w = sizeSlot(image, KivImage::WidthSlot), h = sizeSlot(image, KivImage::HeightSlot);
  for (bool alpha : {false, true}) {
    NumVector<unsigned char> pixels = imageGetRgb(image, alpha ? 1 : 0, alpha);
    if (!pixels.isNull() && static_cast<size_t>(pixels.size()) != imagePixelBytes(w, h, alpha ? 4 : 3)) abort();
  }
  imageFullDescription(image);
  if (imageResize(image, 3, 2, KivString("bilinear")) && image.type == ImageTypePng &&
      (sizeSlot(image, KivImage::WidthSlot) != 3 || sizeSlot(image, KivImage::HeightSlot) != 2))
    abort();
}

KivImage fromPixels(int w, int h, KivPixelFormat format) {
  NumVector<unsigned char> pixels(static_cast<int>(imagePixelBytes(w, h, KivImage::nofComponents(format))), 0);
  for (int i = 0; i < pixels.size(); ++i) pixels.r(i) = static_cast<unsigned char>(i * 37);
  KivImage image;
  image.expandFields();
  if (!imageSetPixels(image, ImageTypePng, format, pixels, w, h)) abort();
  return image;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startQuietShell();
  out.add("rgb", record(fromPixels(5, 4, PixelFormatRGB)));
  out.add("rgba", record(fromPixels(2, 7, PixelFormatRGBA)));
  KivImage forged = fromPixels(4, 4, PixelFormatRGB);
  forged.intFields.r(KivImage::WidthSlot) = 40000;
  out.add("forged_size", record(forged));
  KivImage jpeg = fromPixels(3, 3, PixelFormatRGB);
  jpeg.type = ImageTypeJpeg;
  out.add("type_not_bytes", record(jpeg));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  exercise(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
