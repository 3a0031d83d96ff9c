// Image values over their encoded files: reading a PNG or JPEG file into an
// image (recognised by content), decoding an image's PNG bytes to RGB or
// RGBA pixels, setting an image from pixels, resizing and the one-line
// description. Only PNG decodes here; JPEG images carry their size and
// bytes but give no pixels.
#ifndef VKB_ENGINE_IO_WRITE_IMAGEVALUES_H
#define VKB_ENGINE_IO_WRITE_IMAGEVALUES_H

#include <cstddef>  // for size_t

#include "base/io/kivimage.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"

// The largest decoded pixel buffer made for an image: its size comes from
// the header of bytes that pages and projects supply, so it is checked
// before anything is allocated: 1 GB, an RGBA picture of 16384 x 16384,
// as much as the PNG decoder takes.
const size_t kImageMaxPixelBytes = size_t(1) << 30;

// width x height x components in bytes, or 0 for a size that is not
// positive or would pass kImageMaxPixelBytes.
size_t imagePixelBytes(int width, int height, int components);

// The file's bytes as a new image named by the file name with extension;
// an empty image (type 0, no name) when nothing can be read or the bytes
// are no PNG or JPEG with a readable header.
KivImage imageReadFile(const KivString& path);

// The image's pixels, width x height x 4 bytes with alpha, else x 3; bit 0
// of flags stores the rows bottom first. The null vector for an empty or
// non-PNG image and for bytes that do not decode.
NumVector<unsigned char> imageGetRgb(const KivImage& image, unsigned flags, bool alpha);

// Sets the image (type PNG only) to the PNG encoding of width x height
// pixels of the format; the name stays. False, the image unchanged, for
// another type, null or short pixels, or pixels the encoder refuses.
bool imageSetPixels(KivImage& image, KivImageType type, KivPixelFormat format,
                    const NumVector<unsigned char>& pixels, int width, int height);

// Resamples the image to width x height as an opaque RGB PNG: method
// "fast" nearest pixel, "bilinear" bilinear, anything else (null too) the
// bell filter, compared exactly. True for an empty image, left alone.
bool imageResize(KivImage& image, int width, int height, const KivString& method);

// "name,extension", and for a PNG ",WxH," with depth and flags in words,
// or ",CORRUPTED" when its header does not read.
KivString imageFullDescription(const KivImage& image);

#endif
