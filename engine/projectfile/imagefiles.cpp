// The image file writers. TIFF numbers are big-endian, Targa's header is
// little-endian; both files hold the top row first, while the picture
// source delivers the bottom row first. A window= size is checked against
// the picture limit before anything is allocated.
#include "engine/projectfile/imagefiles.h"

#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>  // for strlen
#include <string>

#include "engine/io/write/display_services.h"  // for stereoIsOn
#include "engine/io/write/epsimage.h"
#include "engine/io/write/vkgif.h"  // for convertRGBtoCMYK, imageBackgroundRgb
#include "engine/io/write/wrimage.h"
#include "engine/projectfile/hitmap.h"
#include "engine/projectfile/makeimage.h"
#include "engine/projectfile/outfile.h"  // for gewrmo
#include "engine/projectfile/packbits.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/interrupt.h"  // for sfwna
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // for efopen
#include "engine/util/vkalloc.h"
#include "tables/shell/imagealbum.h"

namespace imagefiles {

// Default extensions by format.
const char kTif[] = ".tif", kEps[] = ".eps", kRgb[] = ".rgb", kPng[] = ".png", kTga[] = ".tga";

enum { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_ASCII = 2, TIFF_RATIONAL = 5, TARGA_HEADER = 18 };

// The window= size of the current wrImage, for the Targa writer too.
int askedWidth = 0, askedHeight = 0;

// The options shared by the TIFF and Targa writers.
struct S_IMAGEOPT {
  int colour, compress, stereo;
};

S_IMAGEOPT readOptions() {
  S_IMAGEOPT o;
  const int bw = gecmop(cm_bw), color = gecmop(cm_color);
  o.colour = !bw && (color || settingOn("IMAGE.color"));
  o.compress = gecmop(cm_compress) || settingOn("IMAGE.compress");
  o.stereo = gecmop(cm_stereo) || stereoIsOn();
  if (o.stereo && settingOn("l_warn")) wrou_stereowarn();
  return o;
}

// window= with two values; values below 1 mean the window's size.
void windowOption(int* w, int* h) {
  *w = *h = 0;
  double v[2] = {0, 0};
  int n = 0;
  S_CMWD* word = geopar(cm_window, WD_IARRAYCONST);
  if (!word) word = geopar(cm_window, WD_IARRAY);
  if (word) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(word->value);
    for (n = 0; n < 2 && a && n < a->size; n++) v[n] = a->pt[n];
  } else if ((word = geopar(cm_window, WD_RARRAYCONST)) || (word = geopar(cm_window, WD_RARRAY))) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(word->value);
    for (n = 0; n < 2 && a && n < a->size; n++) v[n] = a->pt[n];
  }
  if (n < 2) return;
  // Sizes past an int are refused as too large.
  for (double& x : v) x = x < 1 ? 0 : x > 2147483647.0 ? 2147483647.0 : x;
  *w = static_cast<int>(v[0]);
  *h = static_cast<int>(v[1]);
}

// Big-endian numbers into a byte string.
struct S_BE {
  std::string b;
  void u2(unsigned v) { b += static_cast<char>(v >> 8 & 0xff), b += static_cast<char>(v & 0xff); }
  void u4(unsigned long v) { u2(static_cast<unsigned>(v >> 16 & 0xffff)), u2(static_cast<unsigned>(v & 0xffff)); }
  void entry(unsigned tag, unsigned type, unsigned long count, unsigned long value) {
    u2(tag), u2(type), u4(count);
    if (type == TIFF_SHORT && count == 1)
      u2(static_cast<unsigned>(value)), u2(0);
    else
      u4(value);
  }
};

// The bytes written and the file closed; false after [3180].
bool finish(FILE* f, const char* path, bool written) {
  if (ferror(f)) written = false;
  if (fclose(f) != 0) written = false;
  if (!written) wrer("[3180] could not write file  %s", path);
  return written;
}

// The colour picture with alpha: 0 where a pixel is the background, 255
// elsewhere; null after warning [347].
unsigned char* withAlpha(const unsigned char* rgb, int w, int h) {
  const size_t room = packRoom(static_cast<size_t>(h), static_cast<size_t>(w) * 4);
  unsigned char* p = room ? static_cast<unsigned char*>(malloc(room)) : nullptr;
  if (!p) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [347] %s to generate TIFF file with ALPHA channel...\n", NOMORE_MESSAGE[0]);
    return nullptr;
  }
  unsigned char bg[3];
  imageBackgroundRgb(bg);
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; i++) {
    const unsigned char* s = rgb + 3 * i;
    unsigned char* d = p + 4 * i;
    d[0] = s[0], d[1] = s[1], d[2] = s[2];
    d[3] = s[0] == bg[0] && s[1] == bg[1] && s[2] == bg[2] ? 0 : 255;
  }
  return p;
}

unsigned char* asCmyk(const unsigned char* rgb, int w, int h) {
  const size_t room = packRoom(static_cast<size_t>(h), static_cast<size_t>(w) * 4);
  unsigned char* p = room ? static_cast<unsigned char*>(vkNNew(1, static_cast<long long>(room), "uchar", __FILE__, __LINE__))
                          : nullptr;
  if (p) convertRGBtoCMYK(w * h, rgb, p);
  return p;
}

void tiffInfo(const char* path, size_t fileSize, size_t strip, size_t plain, int compress) {
  const double kb = fileSize / 1024.0, ratio = plain ? static_cast<double>(strip) / plain : 1;
  if (!compress) {
    wrou(" Info> %.1f Kbytes TIFF image written to %s\n", kb, path);
  } else if (ratio >= 0.99) {
    wrou(" Info> %.1f Kbytes TIFF image written to %s\n Warning> packBits compression is not recommended for such "
         "image\n Hint> set   IMAGE.compress=no\n",
         kb, path);
    if (settingOn("IMAGE.generateAlpha"))
      wrou("   OR  set   IMAGE.generateAlpha=no   if you don't need ALPHA-channel in your images\n");
  } else {
    wrou(" Info> %.1f Kbytes TIFF image (%.1f%% of unpacked size) written to %s\n", kb, 100 * ratio, path);
  }
}

int wrImageTiff(const char* path) {
  FILE* f = efopen(path, gewrmo());
  if (!f) return 0;
  S_IMAGEOPT o = readOptions();
  int alpha = settingOn("IMAGE.generateAlpha");
  const int cmyk = gecmop(cm_cmyk);
  if (cmyk) o.colour = 1, o.compress = 0, alpha = 0;
  int w = askedWidth, h = askedHeight;
  unsigned char* pixels = nullptr;
  if (!makeImage(&w, &h, &pixels, o.colour, o.stereo)) {
    fclose(f);
    return 0;
  }
  if (alpha && !o.colour) {
    if (settingOn("l_warn")) wrwarn(" Warning> [346] cannot generate b/w TIFF file with ALPHA channel...\n");
    alpha = 0;
  }
  int samples = o.colour ? 3 : 1;
  unsigned char* strip = pixels;
  if (cmyk) {
    if (!(strip = asCmyk(pixels, w, h))) {
      free(pixels);
      fclose(f);
      return 0;
    }
    samples = 4;
  } else if (alpha) {
    if ((strip = withAlpha(pixels, w, h)))
      samples = 4;
    else
      strip = pixels, alpha = 0;
  }
  if (strip != pixels) free(pixels);

  const size_t rowLength = static_cast<size_t>(w) * samples, plain = rowLength * h;
  size_t length = plain;
  // Packed into a buffer of its own, read bottom row up: no pass turns the
  // rows over, and only the pages the packed strip needs are touched.
  unsigned char* packed = nullptr;
  if (o.compress) {
    const size_t bound = packBound(static_cast<size_t>(h), rowLength);
    if (!bound || !(packed = static_cast<unsigned char*>(vkNNew(1, static_cast<long long>(bound), "uchar", __FILE__, __LINE__)))) {
      free(strip);
      fclose(f);
      return 0;
    }
    length = packBitsTo(strip, rowLength, static_cast<size_t>(h), packed);
  }
  const size_t n = strlen(sfwna);
  const unsigned long colourBlock = samples > 1 ? 8 : 0, xres = 8 + colourBlock, yres = xres + 8,
                      software = yres + 8, stripAt = software + n + 1;
  const size_t pad = 4 - (stripAt + length) % 4;
  const unsigned long directory = static_cast<unsigned long>(stripAt + length + pad);

  S_BE head;
  head.u2(0x4D4D), head.u2(42), head.u4(directory);
  if (samples > 1) head.u2(8), head.u2(8), head.u2(8), head.u2(samples == 4 ? 8 : 0);
  head.u4(72), head.u4(1), head.u4(72), head.u4(1);
  head.b.append(sfwna, n + 1);

  S_BE dir;
  dir.u2(samples == 4 ? 14 : 13);
  dir.entry(256, TIFF_LONG, 1, static_cast<unsigned long>(w));
  dir.entry(257, TIFF_LONG, 1, static_cast<unsigned long>(h));
  if (samples == 1)
    dir.entry(258, TIFF_SHORT, 1, 8);
  else
    dir.u2(258), dir.u2(TIFF_SHORT), dir.u4(static_cast<unsigned long>(samples)), dir.u4(8);
  dir.entry(259, TIFF_SHORT, 1, o.compress ? 32773 : 1);
  dir.entry(262, TIFF_SHORT, 1, cmyk ? 5 : o.colour ? 2 : 1);
  dir.entry(273, TIFF_LONG, 1, stripAt);
  dir.entry(277, TIFF_SHORT, 1, static_cast<unsigned long>(samples));
  dir.entry(278, TIFF_LONG, 1, static_cast<unsigned long>(h));
  dir.entry(279, TIFF_LONG, 1, static_cast<unsigned long>(length));
  dir.entry(282, TIFF_RATIONAL, 1, xres);
  dir.entry(283, TIFF_RATIONAL, 1, yres);
  dir.entry(296, TIFF_SHORT, 1, 2);
  dir.entry(305, TIFF_ASCII, n + 1, software);
  if (cmyk) dir.entry(332, TIFF_SHORT, 1, 1);
  if (alpha) dir.entry(338, TIFF_SHORT, 1, 2);
  dir.u4(0);

  bool ok = fwrite(head.b.data(), 1, head.b.size(), f) == head.b.size();
  if (o.compress) {
    ok = ok && fwrite(packed, 1, length, f) == length;
    free(packed);
  } else {
    for (int row = h - 1; ok && row >= 0; row--) ok = fwrite(strip + row * rowLength, 1, rowLength, f) == rowLength;
  }
  static const char zeros[4] = {0, 0, 0, 0};
  ok = ok && fwrite(zeros, 1, pad, f) == pad && fwrite(dir.b.data(), 1, dir.b.size(), f) == dir.b.size();
  free(strip);
  if (!finish(f, path, ok)) return 0;
  if (settingOn("l_info")) tiffInfo(path, directory + dir.b.size(), length, plain, o.compress);
  return 1;
}

void targaInfo(const char* path, size_t data, size_t plain, int compress) {
  const double kb = (data + TARGA_HEADER) / 1024.0, ratio = plain ? static_cast<double>(data) / plain : 1;
  if (!compress)
    wrou(" Info> %.1f Kbytes written to %s\n", kb, path);
  else if (ratio >= 1)
    wrou(" Info> %.1f Kbytes written to %s\n Warning> RLE compression is not recommended for such image (expansion "
         "%.2f%%)\n Hint> set   IMAGE.compress=no\n",
         kb, path, (ratio - 1) * 100 + 0.01);
  else
    wrou(" Info> %.1f Kbytes (%.1f%% of unpacked size) written to %s\n", kb, 100 * ratio, path);
}

// The format's default extension added to name when it has none.
std::string completed(const char* name, const char* ext) {
  S_FINA parts;
  if (!finadiv(name, &parts)) return name;
  return finacat(&parts, nullptr, ext);
}

}  // namespace imagefiles


int wrImageTarga(const char* path) {
  FILE* f = efopen(path, "wb");
  if (!f) return 0;
  const imagefiles::S_IMAGEOPT o = imagefiles::readOptions();
  int w = imagefiles::askedWidth, h = imagefiles::askedHeight;
  unsigned char* pixels = nullptr;
  if (!makeImage(&w, &h, &pixels, o.colour, o.stereo)) {
    fclose(f);
    return 0;
  }
  // The header keeps each side in 16 bits: a larger picture would be
  // written with a wrong size.
  if (w > 65535 || h > 65535) {
    free(pixels);
    fclose(f);
    return wrer("a Targa image is at most 65535 pixels wide and high (%d x %d)", w, h), 0;
  }
  const int depth = o.colour ? 3 : 1;
  const size_t rowLength = static_cast<size_t>(w) * depth, plain = rowLength * h;
  unsigned char head[imagefiles::TARGA_HEADER] = {0};
  head[2] = static_cast<unsigned char>((o.colour ? 2 : 3) + (o.compress ? 8 : 0));
  head[12] = static_cast<unsigned char>(w & 0xff), head[13] = static_cast<unsigned char>(w >> 8 & 0xff);
  head[14] = static_cast<unsigned char>(h & 0xff), head[15] = static_cast<unsigned char>(h >> 8 & 0xff);
  head[16] = static_cast<unsigned char>(8 * depth);
  head[17] = 0x20;
  bool ok = fwrite(head, 1, imagefiles::TARGA_HEADER, f) == imagefiles::TARGA_HEADER;
  size_t length = plain;
  if (o.compress) {
    const int packed = o.colour ? packBits3(pixels, rowLength, &length) : packBits(pixels, rowLength, &length, PACK_TARGA);
    if (!packed) {
      free(pixels);
      fclose(f);
      return 0;
    }
    ok = ok && fwrite(pixels, 1, length, f) == length;
  } else {
    for (int row = h - 1; ok && row >= 0; row--) {
      unsigned char* p = pixels + row * rowLength;
      if (o.colour)
        for (size_t i = 0; i + 2 < rowLength; i += 3) {
          const unsigned char r = p[i];
          p[i] = p[i + 2], p[i + 2] = r;
        }
      ok = fwrite(p, 1, rowLength, f) == rowLength;
    }
  }
  free(pixels);
  if (!imagefiles::finish(f, path, ok)) return 0;
  if (settingOn("l_info")) imagefiles::targaInfo(path, length, plain, o.compress);
  return 1;
}

int wrImage(int format, const char* name, unsigned long long flags) {
  if (settingOn("l_bug")) wrou("DEBUG   %s\n", name ? name : "");
  gecmop(cm_print);
  imagefiles::windowOption(&imagefiles::askedWidth, &imagefiles::askedHeight);
  if (imagefiles::askedWidth > 0 && imagefiles::askedHeight > 0 &&
      !imageBufferChecked(imagefiles::askedWidth, imagefiles::askedHeight, fncmop(cm_stereo) || stereoIsOn())) {
    imagefiles::askedWidth = imagefiles::askedHeight = 0;
    return 0;
  }
  if (!name || !*name) return wrer("[2802] file name not specified");
  S_VAPTAY* album = flags & KF_store ? image_get_album(geopst(cm_library)) : nullptr;
  if (format == cm_gif) {
    if (settingOn("l_warn")) wrwarn(" Warning> [344] GIF-images require a separate license, proceeding with PNG.\n");
    format = cm_png;
  }
  const char* ext = format == cm_postscript ? imagefiles::kEps : format == cm_rgb ? imagefiles::kRgb : format == cm_png ? imagefiles::kPng
                  : format == cm_targa      ? imagefiles::kTga : imagefiles::kTif;
  const std::string path = imagefiles::completed(name, ext);
  hitMapImageName(path.c_str());
  int w = imagefiles::askedWidth, h = imagefiles::askedHeight, r = 0;
  if (format == cm_postscript)
    r = wrImageEPS(path.c_str(), w, h);
  else if (format == cm_rgb || format == cm_png)
    r = wrImageGifRgb(path.c_str(), &w, &h, format, format == cm_png ? album : nullptr, album ? flags : flags | KF_write);
  else if (format == cm_targa)
    r = wrImageTarga(path.c_str());
  else
    r = imagefiles::wrImageTiff(path.c_str());
  imagefiles::askedWidth = imagefiles::askedHeight = 0;
  return r;
}

int vkMakeImage(const char*) {
  const char* name = gecmst(nullptr);
  if (!name) name = geopst(cm_name);
  return wrImage(cm_png, name, KF_store);
}
