// Pixel buffer resizing (nearest, bilinear, bell-filtered with contribution
// lists), fitting to texture limits, blending, monochrome buffers, masks and
// the completion of requested sizes from an aspect ratio.
#include "pixelbuffer.h"

#include <climits>
#include <cmath>

#include "base/values/kivcolor.h"

namespace {

// Resizes, blends and fills pixel buffers held as flat byte vectors, row after row with the
// components of a pixel side by side. scaleImageFiltered checks the sizes, allocates the result
// and has it filled one component at a time; the two functions that derive a target size hand it
// the work with nearest sampling. Bell scaling first turns the kernel into weighted source lists,
// one per output column and row, then applies them in a horizontal and a vertical pass. The plane
// scalers check no sizes themselves, so they rely on the caller having done it. No state is kept
// between calls.
const double kPi = 3.14159265358979323846;

// components x width x height as a byte count, or -1 when it is not a
// positive int.
int bufferBytes(int components, int width, int height) {
  if (components < 1 || width < 1 || height < 1) return -1;
  // Widening the first factor makes the whole product 64-bit, so a result above INT_MAX can be
  // seen and refused instead of wrapping.
  long long n = static_cast<long long>(components) * width * height;
  return n > INT_MAX ? -1 : static_cast<int>(n);
}

// Source index of a filter tap: mirrored once at either edge, then, when the
// filter still reaches past a narrow source, clamped to the nearest pixel.
int mirrorIndex(int j, int size) {
  // The two edges mirror differently: -1 becomes 1, so pixel 0 is not repeated, while size becomes
  // size - 1, so the last pixel is.
  if (j < 0) j = -j;
  else if (j >= size) j = 2 * size - j - 1;
  // Still outside after one reflection: with size 2, j = 5 gives -2 and ends at 0, and j = -3
  // gives 3 and ends at 1.
  if (j < 0) return 0;
  if (j >= size) return size - 1;
  return j;
}

// The fraction is dropped, not rounded: 254.9 gives 254. The range tests come first because
// converting an out-of-range double to an integer type is undefined.
unsigned char clampToByte(double v) {
  if (v < 0) return 0;
  if (v > 255) return 255;
  return static_cast<unsigned char>(v);
}

// A double rounded to int, saturated at the int range.
int roundToInt(double v) {
  // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
  double r = std::floor(v + 0.5);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

// Corner-aligned step between destination samples.
double cornerStep(int srcSize, int dstSize) {
  // First and last samples of both sides coincide: 5 to 3 pixels steps by 4 / 2 = 2 and reads 0,
  // 2, 4. The divisor is at least 1, so a single destination pixel avoids a division by zero and
  // reads position 0.
  return static_cast<double>(srcSize - 1) / (dstSize - 1 > 1 ? dstSize - 1 : 1);
}

// Nearest power-of-two exponent of a positive size, capped so 1 << e fits.
int nearestPow2Exponent(int size) {
  // The factor is 1 / ln 2, so this rounds the base-2 logarithm, and the switch lies at the
  // geometric middle: 90 gives 6 (64), 91 gives 7 (128).
  int e = static_cast<int>(std::floor(std::log(static_cast<double>(size)) *
                                      1.4426950408889634 + 0.5));
  return e > 30 ? 30 : e;
}

// Comparing with n / 2 keeps the doubling from overflowing near INT_MAX. For 100, p stops at 64
// because 64 exceeds 50. Any n below 2 gives 1, so callers must handle limits under 1 themselves.
int largestPow2NotAbove(int n) {
  int p = 1;
  while (p <= n / 2) p *= 2;
  return p;
}

}  // namespace

// ---- Filter kernels ---------------------------------------------------------

double filter(double t) {
  // Cubic 2a^3 - 3a^2 + 1, falling from 1 at the centre through 0.5 at a = 0.5 to 0 at a = 1, with
  // a flat slope at both ends.
  double a = std::fabs(t);
  return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
}

// Half open, so a source sample exactly midway between two unit-spaced positions counts for one of
// them only.
double box_filter(double t) { return (t > -0.5 && t <= 0.5) ? 1 : 0; }

double triangle_filter(double t) {
  double a = std::fabs(t);
  return a < 1 ? 1 - a : 0;
}

// The two parabolas meet at 0.5 with the value 0.5 and reach 0 at 1.5, which is the support
// scaleImageFiltered passes along with this kernel. A smaller support would cut off taps that
// still carry weight.
double bell_filter(double t) {
  double a = std::fabs(t);
  if (a < 0.5) return 0.75 - a * a;
  if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
  return 0;
}

// Both pieces give 1/6 at a = 1, and the curve ends at 2. It is not 1 at the centre but 2/3, so it
// smooths even without a size change.
double B_spline_filter(double t) {
  double a = std::fabs(t);
  if (a < 1) return 0.5 * a * a * a - a * a + 2.0 / 3.0;
  if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
  return 0;
}

// The pieces meet at a = 1 with 1/18. Between 1 and 2 the weight turns negative, about -0.035 at
// 1.5, so a weighted sum can leave the byte range.
double Mitchell_filter(double t) {
  double a = std::fabs(t);
  if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6;
  if (a < 2) return (-(7.0 / 3.0) * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6;
  return 0;
}

double sinc(double x) {
  // The limit at 0, where the quotient below would be 0 / 0.
  if (x == 0) return 1;
  x *= kPi;
  return std::sin(x) / x;
}

// The sinc is windowed by its own wider copy, which reaches 0 at 3, so the cut-off there leaves no
// jump.
double Lanczos3_filter(double t) {
  return std::fabs(t) < 3 ? sinc(t) * sinc(t / 3) : 0;
}

// ---- Contribution lists -----------------------------------------------------

KivContribLists calculateContributions(double (*filterFn)(double), double support, int srcSize,
                                       int dstSize) {
  // Unusable sizes give an empty list set; otherwise there is one list per destination pixel, in
  // order.
  KivContribLists lists;
  if (srcSize < 1 || dstSize < 1) return lists;
  lists.resize(dstSize);
  double scale = static_cast<double>(dstSize) / srcSize;
  bool reducing = scale < 1;
  // When reducing, the kernel is stretched over the source so that all pixels under it contribute.
  // From 8 to 4 pixels, scale is 0.5 and a support of 1.5 becomes 3 source pixels on each side.
  double width = reducing ? support / scale : support;
  for (int i = 0; i < dstSize; ++i) {
    double centre = i / scale;
    GVector<CONTRIB> list;
    list.reserve(2 * static_cast<int>(std::floor(width)) + 1);
    int first = static_cast<int>(std::ceil(centre - width));
    int last = static_cast<int>(std::floor(centre + width));
    // Mirrored taps may name the same pixel twice; the entries stay separate and the consumer adds
    // them up.
    for (int j = first; j <= last; ++j) {
      CONTRIB c;
      c.pixel = mirrorIndex(j, srcSize);
      // The trailing scale makes up for the larger number of taps. With the bell from 8 to 4
      // pixels and centre 2, taps -1 to 5 weigh 0, 0.0625, 0.25, 0.375, 0.25, 0.0625 and 0, which
      // sum to 1.
      c.weight = reducing ? filterFn((centre - j) * scale) * scale : filterFn(centre - j);
      list.append(c);
    }
    lists.setAt(i, list);
  }
  return lists;
}

// ---- Scaling of one component plane -----------------------------------------

void scaleImageComponent(const unsigned char* src, int srcWidth, int srcHeight,
                         unsigned char* dst, int dstWidth, int dstHeight, int components,
                         int component, const KivContribLists& horizontal,
                         const KivContribLists& vertical) {
  NumVector<unsigned char> tmp(srcHeight * dstWidth);
  unsigned char* mid = tmp.refData();
  // First pass: changes the width only and gathers the chosen component into mid, a plane of
  // srcHeight rows of dstWidth bytes. The second pass needs this plane complete, since its taps
  // reach across rows.
  for (int row = 0; row < srcHeight; ++row) {
    const unsigned char* srcRow = src + static_cast<long long>(row) * srcWidth * components;
    for (int k = 0; k < dstWidth; ++k) {
      const GVector<CONTRIB>& list = horizontal[k];
      double sum = 0;
      for (int e = 0; e < list.size(); ++e)
        sum += list[e].weight * srcRow[list[e].pixel * components + component];
      // The intermediate is stored in bytes, so the fraction is dropped here and again after the
      // second pass.
      mid[row * dstWidth + k] = clampToByte(sum);
    }
  }
  // Second pass: changes the height, column by column, reading only mid.
  for (int col = 0; col < dstWidth; ++col) {
    for (int k = 0; k < dstHeight; ++k) {
      const GVector<CONTRIB>& list = vertical[k];
      double sum = 0;
      for (int e = 0; e < list.size(); ++e)
        sum += list[e].weight * mid[list[e].pixel * dstWidth + col];
      // Only this component's bytes are written, so the caller runs the function once per
      // component to fill dst.
      dst[(static_cast<long long>(k) * dstWidth + col) * components + component] =
          clampToByte(sum);
    }
  }
}

void scaleImageComponentNearest(const unsigned char* src, int srcWidth, int srcHeight,
                                unsigned char* dst, int dstWidth, int dstHeight,
                                int components, int component) {
  double sx = cornerStep(srcWidth, dstWidth);
  double sy = cornerStep(srcHeight, dstHeight);
  for (int i = 0; i < dstHeight; ++i) {
    // Adding 0.5 before floor picks the nearest row: 8 to 3 rows steps by 3.5 and reads 0, 4, 7.
    int y = mirrorIndex(static_cast<int>(std::floor(i * sy + 0.5)), srcHeight);
    for (int k = 0; k < dstWidth; ++k) {
      int x = mirrorIndex(static_cast<int>(std::floor(k * sx + 0.5)), srcWidth);
      dst[(static_cast<long long>(i) * dstWidth + k) * components + component] =
          src[(static_cast<long long>(y) * srcWidth + x) * components + component];
    }
  }
}

void scaleImageComponentBilinear(const unsigned char* src, int srcWidth, int srcHeight,
                                 unsigned char* dst, int dstWidth, int dstHeight,
                                 int components, int component) {
  double sx = cornerStep(srcWidth, dstWidth);
  double sy = cornerStep(srcHeight, dstHeight);
  auto at = [&](int x, int y) {
    return static_cast<double>(
        src[(static_cast<long long>(y) * srcWidth + x) * components + component]);
  };
  for (int i = 0; i < dstHeight; ++i) {
    double y = i * sy;
    int y0 = mirrorIndex(static_cast<int>(std::floor(y)), srcHeight);
    // On the last source row the fraction is about 0, so the neighbour that is missing there would
    // have had next to no weight.
    double fy = y - y0;
    bool hasY1 = y0 + 1 < srcHeight;
    for (int k = 0; k < dstWidth; ++k) {
      double x = k * sx;
      int x0 = mirrorIndex(static_cast<int>(std::floor(x)), srcWidth);
      double fx = x - x0;
      bool hasX1 = x0 + 1 < srcWidth;
      // Neighbours past the last row or column drop out, unrenormalised.
      double v = (1 - fy) * (1 - fx) * at(x0, y0);
      if (hasY1) v += fy * (1 - fx) * at(x0, y0 + 1);
      if (hasX1) v += (1 - fy) * fx * at(x0 + 1, y0);
      if (hasX1 && hasY1) v += fy * fx * at(x0 + 1, y0 + 1);
      // No clamp is needed: the weights are not negative and sum to at most 1. The fraction is
      // dropped, so halfway between 10 and 21 gives 15.
      dst[(static_cast<long long>(i) * dstWidth + k) * components + component] =
          static_cast<unsigned char>(v);
    }
  }
}

// ---- Whole-buffer scaling ---------------------------------------------------

NumVector<unsigned char> scaleImageFiltered(const NumVector<unsigned char>& src, int components,
                                            int srcWidth, int srcHeight, int dstWidth,
                                            int dstHeight, KivImageFilter method) {
  int srcBytes = bufferBytes(components, srcWidth, srcHeight);
  int dstBytes = bufferBytes(components, dstWidth, dstHeight);
  // An empty vector signals failure. The exact size match matters because the plane scalers index
  // src from the dimensions alone.
  if (srcBytes < 0 || dstBytes < 0 || src.size() != srcBytes) return NumVector<unsigned char>();
  // An equal size returns the source for any method, so the bell filter does not smooth here.
  if (srcWidth == dstWidth && srcHeight == dstHeight) return src;
  NumVector<unsigned char> dst(dstBytes);
  unsigned char* out = dst.refData();
  const unsigned char* in = src.data();
  if (method == ImageFilterBell) {
    // The lists depend on the sizes alone, so one pair serves every component.
    KivContribLists h = calculateContributions(bell_filter, 1.5, srcWidth, dstWidth);
    KivContribLists v = calculateContributions(bell_filter, 1.5, srcHeight, dstHeight);
    for (int c = 0; c < components; ++c)
      scaleImageComponent(in, srcWidth, srcHeight, out, dstWidth, dstHeight, components, c, h,
                          v);
  } else {
    // Any method other than bell and bilinear falls back to nearest.
    for (int c = 0; c < components; ++c) {
      if (method == ImageFilterBilinear)
        scaleImageComponentBilinear(in, srcWidth, srcHeight, out, dstWidth, dstHeight,
                                    components, c);
      else
        scaleImageComponentNearest(in, srcWidth, srcHeight, out, dstWidth, dstHeight,
                                   components, c);
    }
  }
  return dst;
}

NumVector<unsigned char> scaleImageToPowersOfTwo(const NumVector<unsigned char>& src,
                                                 int components, int width, int height,
                                                 int maxSize, int* outWidth, int* outHeight) {
  // On this return and the one for a zero target, outWidth and outHeight are left unwritten.
  if (width <= 0 || height <= 0) return src;
  int tw = 1 << nearestPow2Exponent(width);
  int th = 1 << nearestPow2Exponent(height);
  if (maxSize != -1) {
    // No power of two lies below 1: a target of 0 leaves everything alone.
    int limit = maxSize >= 1 ? largestPow2NotAbove(maxSize) : 0;
    // Each side is capped on its own, so the aspect ratio may change: 100 x 60 becomes 128 x 64,
    // and with maxSize 50 (limit 32) it becomes 32 x 32.
    if (tw > limit) tw = limit;
    if (th > limit) th = limit;
  }
  if (tw <= 0 || th <= 0) return src;
  if (outWidth) *outWidth = tw;
  if (outHeight) *outHeight = th;
  if (tw == width && th == height) return src;
  return scaleImageFiltered(src, components, width, height, tw, th, ImageFilterNearest);
}

NumVector<unsigned char> scaleImageNotToExceed(int maxSize, const NumVector<unsigned char>& src,
                                               int components, int width, int height,
                                               int* outWidth, int* outHeight) {
  if (width <= 0 || height <= 0) return NumVector<unsigned char>();
  // Rounded down to a multiple of 4, and this limit, not maxSize, decides below: with maxSize 1023
  // it is 1020, so a longer side of 1022 is still scaled.
  int limit = 4 * static_cast<int>(std::floor(maxSize / 4.0));
  int longer = height < width ? width : height;
  if (limit >= longer) {
    if (outWidth) *outWidth = width;
    if (outHeight) *outHeight = height;
    return src;
  }
  int nw, nh;
  if (height < width) {
    nw = limit;
    // The shorter side follows the aspect ratio, rounded to a multiple of 4: 1500 x 1000 with
    // limit 1020 gives 680 / 4 = 170, so 1020 x 680.
    nh = 4 * roundToInt(static_cast<double>(limit) * height / width / 4);
  } else {
    nh = limit;
    nw = 4 * roundToInt(static_cast<double>(limit) * width / height / 4);
  }
  if (outWidth) *outWidth = nw;
  if (outHeight) *outHeight = nh;
  // A very thin image can round to 0: 1000 x 1 with limit 100 gives height 0. The sizes are
  // already reported by then, and the result is empty.
  if (nw <= 0 || nh <= 0) return NumVector<unsigned char>();
  return scaleImageFiltered(src, components, width, height, nw, nh, ImageFilterNearest);
}

// ---- Blending, fills and sizes ----------------------------------------------

bool KivImagePixels::blend(NumVector<unsigned char>& dst, KivPixelFormat dstFormat,
                           const NumVector<unsigned char>& src, KivPixelFormat srcFormat,
                           double opacity) {
  int dc = KivImage::nofComponents(dstFormat);
  int sc = KivImage::nofComponents(srcFormat);
  if (dc == 0 || sc == 0) return false;  // no components: no pixel count
  int pixels = dst.size() / dc;
  // Pixel counts are compared, not bytes, so an RGB and an RGBA buffer of the same image can be
  // blended.
  if (pixels != src.size() / sc) return false;
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(opacity >= 0 && opacity <= 1)) return false;
  unsigned char* d = dst.refData();
  const unsigned char* s = src.data();
  double keep = 1 - opacity;
  // Equal byte counts blend every byte, alpha included. Adding 0.5 before floor rounds to nearest:
  // 100 and 200 at opacity 0.25 give 125.
  if (dst.size() == src.size()) {
    for (int k = 0; k < dst.size(); ++k)
      d[k] = static_cast<unsigned char>(std::floor(d[k] * keep + s[k] * opacity + 0.5));
    return true;
  }
  // Walking whole pixels keeps both sides inside their buffers even when a
  // byte count is not a multiple of its component count.
  for (int p = 0; p < pixels; ++p) {
    unsigned char* dp = d + p * dc;
    const unsigned char* sp = s + p * sc;
    // Only the first three components mix: a fourth one in dst keeps its value, and one in src is
    // ignored.
    for (int c = 0; c < 3; ++c)
      dp[c] = static_cast<unsigned char>(std::floor(dp[c] * keep + sp[c] * opacity + 0.5));
  }
  return true;
}

NumVector<unsigned char> KivImagePixels::monochrome(int width, int height, const KivColor& color,
                                                    KivPixelFormat format) {
  if (format != PixelFormatRGB && format != PixelFormatRGBA) return NumVector<unsigned char>();
  int comps = KivImage::nofComponents(format);
  int bytes = bufferBytes(comps, width, height);
  if (bytes < 0) return NumVector<unsigned char>();
  unsigned char r = static_cast<unsigned char>(color.red());
  unsigned char g = static_cast<unsigned char>(color.green());
  unsigned char b = static_cast<unsigned char>(color.blue());
  // An RGB grey has the same byte everywhere, so a plain fill does. RGBA is left out because its
  // alpha may differ from the grey value.
  if (format == PixelFormatRGB && r == g && g == b) return NumVector<unsigned char>(bytes, r);
  NumVector<unsigned char> out(bytes);
  unsigned char* p = out.refData();
  unsigned char a = static_cast<unsigned char>(color.alpha());
  for (int k = 0; k < bytes; k += comps) {
    p[k] = r;
    p[k + 1] = g;
    p[k + 2] = b;
    if (comps == 4) p[k + 3] = a;
  }
  return out;
}

NumVector<unsigned char> KivImagePixels::oddEvenMask(int width, int height) {
  int bytes = bufferBytes(1, width, height);
  if (bytes < 0) return NumVector<unsigned char>();
  NumVector<unsigned char> out(bytes);
  unsigned char* p = out.refData();
  // The alternation runs on across row ends. An odd width therefore gives a checkerboard, while an
  // even width starts each row with 0xFF and gives vertical stripes.
  for (int k = 0; k < bytes; ++k) p[k] = (k & 1) ? 0x00 : 0xFF;
  return out;
}

// Returns true only when both sizes were already positive, and then changes nothing. After filling
// in a size it returns false, just as for bad arguments. With a 200 x 100 source, width 0 and
// height 50 become 100 x 50, and two missing sizes become 200 x 100.
bool KivImagePixels::autoCorrectSizes(int* width, int* height, int srcWidth, int srcHeight) {
  if (!width || !height || srcWidth <= 0 || srcHeight <= 0) return false;
  if (*width <= 0) {
    if (*height > 0) {
      *width = roundToInt(static_cast<double>(*height) * srcWidth / srcHeight);
    } else {
      *width = srcWidth;
      *height = srcHeight;
    }
    return false;
  }
  // Only the height is missing from here on: width 300 with a 200 x 100 source gives 150.
  if (*height > 0) return true;
  *height = roundToInt(static_cast<double>(*width) * srcHeight / srcWidth);
  return false;
}
