// Image values over their encoded files: file reading by content, PNG
// decoding to pixels, pixels back to PNG, resizing and the description.
#include "engine/io/write/imagevalues.h"

#include "base/io/kivdir.h"        // fileNameWExt
#include "base/io/kivfileformat.h" // guessTypeByFirstBytes
#include "base/io/pixelbuffer.h"   // scaleImageFiltered
#include "base/io/ustream.h"       // UFile
#include "base/values/kivstringrep.h"
#include "engine/io/write/vkpng.h"

namespace imagevalues {

// A slot past the end of the list reads as 0, so an image whose fields were never expanded has
// width and height 0; imagePixelBytes turns that into 0 bytes and imageGetRgb then returns the
// null vector.
int intSlot(const KivImage& image, int slot) {
  return image.intFields.size() > slot ? image.intFields[slot] : 0;
}

KivString stringSlot(const KivImage& image, int slot) {
  return image.stringFields.size() > slot ? image.stringFields[slot] : KivString();
}

KivImageFilter filterOf(const KivString& method) {
  if (method == KivString("fast")) return ImageFilterNearest;
  if (method == KivString("bilinear")) return ImageFilterBilinear;
  return ImageFilterBell;
}

}  // namespace imagevalues

// The strict comparisons let the limit itself pass: 16384 x 16384 x 4 is exactly 2^30 and is
// returned, while 16385 x 16384 x 4 gives 0. Testing w * h first matters, because the second test
// runs only when w * h is at most 2^30, which keeps the triple product below 2^61.
size_t imagePixelBytes(int width, int height, int components) {
  if (width <= 0 || height <= 0 || components <= 0) return 0;
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  const size_t c = static_cast<size_t>(components);
  // Each factor is below 2^31, so no product below overflows on 64 bits.
  if (w * h > kImageMaxPixelBytes || w * h * c > kImageMaxPixelBytes) return 0;
  return w * h * c;
}

KivImage imageReadFile(const KivString& path) {
  KivString bytes;
  {
    UFile f;
    if (!f.open(path, KivString("rb"))) return KivImage();
    bytes = f.readAll();
    f.close();
  }
  if (bytes.isEmpty()) return KivImage();
  // The type comes from the leading bytes, not the extension, so a PNG stored under a .jpg name is
  // still read as a PNG.
  const KivImageType type = KivImage::imageType(KivFileKinds::guessTypeByFirstBytes(bytes));
  KivImage image;
  image.expandFields();
  image.stringFields.setAt(KivImage::NameSlot, KivDir::fileNameWExt(path));
  // The name is already set at this point, so a failed read returns a fresh image rather than the
  // half-filled one.
  if (!imageRead(type, image, bytes)) return KivImage();
  return image;
}

NumVector<unsigned char> imageGetRgb(const KivImage& image, unsigned flags, bool alpha) {
  if (image.type != ImageTypePng) return NumVector<unsigned char>();
  const int w = imagevalues::intSlot(image, KivImage::WidthSlot);
  const int h = imagevalues::intSlot(image, KivImage::HeightSlot);
  // The buffer is sized from the same w and h that go to the decoder; changing one without the
  // other would break the match between the two.
  const size_t n = imagePixelBytes(w, h, alpha ? 4 : 3);
  if (n == 0) return NumVector<unsigned char>();
  // The cast to int cannot overflow, since n is at most 2^30.
  NumVector<unsigned char> pixels(static_cast<int>(n));
  if (!getRgbFromPng(imagevalues::stringSlot(image, KivImage::BytesSlot), w, h, pixels.refData(), flags,
                     alpha))
    return NumVector<unsigned char>();
  return pixels;
}

bool imageSetPixels(KivImage& image, KivImageType type, KivPixelFormat format,
                    const NumVector<unsigned char>& pixels, int width, int height) {
  if (pixels.isNull() || type != ImageTypePng) return false;
  // The encoder reads width x height pixels: a shorter buffer is refused.
  const size_t n = imagePixelBytes(width, height, KivImage::nofComponents(format));
  // For 10 x 10 RGB pixels n is 300: 299 bytes are refused, and bytes beyond 300 are accepted but
  // not encoded.
  if (n == 0 || static_cast<size_t>(pixels.size()) < n) return false;
  KivString png = getPngFromPixels(format, width, height, pixels.data(), 0);
  if (png.isNull()) return false;
  // The image is first touched here, after every check and the encoding have succeeded.
  image.setImage(ImageTypePng, width, height, png);
  return true;
}

// Decodes, scales and encodes again, working on separate buffers until imageSetPixels stores the
// result. A JPEG returns false because imageGetRgb gives no pixels for it.
bool imageResize(KivImage& image, int width, int height, const KivString& method) {
  if (image.type == ImageTypeUnknown) return true;
  NumVector<unsigned char> rgb = imageGetRgb(image, 0, false);
  if (rgb.isNull()) return false;
  // The target size is checked before scaling, so an oversized request fails before a buffer is
  // made for it.
  if (imagePixelBytes(width, height, 3) == 0) return false;
  NumVector<unsigned char> scaled =
      scaleImageFiltered(rgb, 3, imagevalues::intSlot(image, KivImage::WidthSlot),
                         imagevalues::intSlot(image, KivImage::HeightSlot), width, height,
                         imagevalues::filterOf(method));
  // A null or short result from the scaler is refused by imageSetPixels, so it ends as false with
  // the old picture kept.
  return imageSetPixels(image, image.type, PixelFormatRGB, scaled, width, height);
}

KivString imageFullDescription(const KivImage& image) {
  KivString out = imagevalues::stringSlot(image, KivImage::NameSlot);
  out += KivString(",") + KivImage::stdExtension(image.type);
  if (image.type != ImageTypePng) return out;
  int w = 0, h = 0, depth = 0;
  unsigned flags = 0;
  // Width and height are read from the PNG header here, not from the image's slots, so the text
  // reports what the bytes say.
  if (!readHeaderPng(nullptr, imagevalues::stringSlot(image, KivImage::BytesSlot), &w, &h, &depth, &flags))
    return out + KivString(",CORRUPTED");
  out += KivStringRep(",%1x%2").arg(w).arg(h).s();
  out += KivString(",") + imageTypeAsString(depth, flags, KivString(","));
  return out;
}
