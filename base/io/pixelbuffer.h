// Pixel buffers (rows of packed component bytes): resizing by nearest
// sample, bilinear or bell filter with contribution lists, fitting to
// texture limits, blending, one-colour buffers, masks and size completion.
#ifndef VKB_BASE_IO_PIXELBUFFER_H
#define VKB_BASE_IO_PIXELBUFFER_H

#include "base/values/numvector.h"
#include "kivimage.h"

class KivColor;

// Resampling method.
enum KivImageFilter : int {
  ImageFilterNearest = 0,
  ImageFilterBilinear = 1,
  ImageFilterBell = 2
};

// One entry of a contribution list: a source index inside the source and
// its weight.
struct CONTRIB {
  int pixel;
  double weight;
};

// One list per destination index of an axis.
typedef GVector<GVector<CONTRIB>> KivContribLists;

NumVector<unsigned char> scaleImageFiltered(const NumVector<unsigned char>& src, int components,
                                            int srcWidth, int srcHeight, int dstWidth,
                                            int dstHeight, KivImageFilter method);
NumVector<unsigned char> scaleImageToPowersOfTwo(const NumVector<unsigned char>& src,
                                                 int components, int width, int height,
                                                 int maxSize, int* outWidth, int* outHeight);
NumVector<unsigned char> scaleImageNotToExceed(int maxSize, const NumVector<unsigned char>& src,
                                               int components, int width, int height,
                                               int* outWidth, int* outHeight);

KivContribLists calculateContributions(double (*filter)(double), double support, int srcSize,
                                       int dstSize);

// Scale component plane `component` of a buffer with `components` bytes per
// pixel; dst must hold components x dstWidth x dstHeight bytes.
void scaleImageComponent(const unsigned char* src, int srcWidth, int srcHeight,
                         unsigned char* dst, int dstWidth, int dstHeight, int components,
                         int component, const KivContribLists& horizontal,
                         const KivContribLists& vertical);
void scaleImageComponentNearest(const unsigned char* src, int srcWidth, int srcHeight,
                                unsigned char* dst, int dstWidth, int dstHeight,
                                int components, int component);
void scaleImageComponentBilinear(const unsigned char* src, int srcWidth, int srcHeight,
                                 unsigned char* dst, int dstWidth, int dstHeight,
                                 int components, int component);

// Filter kernels: even, zero outside their support.
double filter(double t);
double box_filter(double t);
double triangle_filter(double t);
double bell_filter(double t);
double B_spline_filter(double t);
double Mitchell_filter(double t);
double Lanczos3_filter(double t);
double sinc(double x);

// Pixel operations on whole buffers, grouped as the image value's helpers.
struct KivImagePixels {
  // dst = dst (1 - opacity) + src opacity per colour byte; RGB and RGBA
  // buffers of one pixel count mix (the destination alpha stays).
  static bool blend(NumVector<unsigned char>& dst, KivPixelFormat dstFormat,
                    const NumVector<unsigned char>& src, KivPixelFormat srcFormat,
                    double opacity);
  static NumVector<unsigned char> monochrome(int width, int height, const KivColor& color,
                                             KivPixelFormat format);
  // 0xFF at even byte indices, 0x00 at odd ones.
  static NumVector<unsigned char> oddEvenMask(int width, int height);
  // Completes a missing requested size from the source aspect ratio; true
  // only when both sizes were given.
  static bool autoCorrectSizes(int* width, int* height, int srcWidth, int srcHeight);
};

#endif
