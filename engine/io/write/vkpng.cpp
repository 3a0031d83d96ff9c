// PNG files and byte strings through libpng: WritePNG (RGB, RGBA with the
// background colour transparent, palettes, text chunks split from a
// comment, tIME), the byte-string encoder getPngFromPixels, the decoder
// getRgbFromPng and the dump of an OpenGL RGBA capture.
//
// libpng reports errors by longjmp to the setjmp of the running call. So
// each operation is split in two: an outer function that owns every C++
// object and every buffer (in a plain state record), and an inner one that
// calls setjmp and holds nothing with a destructor. Whatever way the inner
// one ends, the outer one frees the buffers and destroys the structures.
#include "engine/io/write/vkpng.h"

#include <png.h>
#include <zlib.h>  // for Z_DEFAULT_STRATEGY

#include <climits>  // for INT_MAX
#include <cstdio>
#include <cstdlib>  // for malloc, realloc, free
#include <cstring>
#include <ctime>

#include "base/io/ubinstream.h"
#include "engine/io/write/vkgif.h"  // FatalError, imageBackgroundRgb
#include "engine/shell/interp/interrupt.h"  // sfwna
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn

namespace vkpng_detail {

// Decoding limits for bytes from projects and pages: no side above
// kMaxSide and no decoded picture above kMaxPixelBytes (RGBA), checked
// before anything is allocated.
constexpr png_uint_32 kMaxSide = 65535;
constexpr size_t kMaxPixelBytes = size_t(1) << 30;

// Text entries: plain up to these lengths, deflated (zTXt) above.
constexpr size_t kKeywordTextPlain = 640;
constexpr size_t kCommentTextPlain = 750;
// A keyword line's keyword ends at most this far from its start.
constexpr long kKeywordReach = 80;
// libpng's longest keyword.
constexpr int kKeywordMax = 79;

void png_xv_error(png_structp png, png_const_charp message) {
  wrer("[2292] %s: libpng error: %s", "?", message ? message : "");
  png_longjmp(png, 1);
}

void png_xv_warning(png_structp, png_const_charp message) {
  if (settingOn("l_warn")) wrwarn(" Warning> [253] %s: libpng warning: %s\n", "?", message ? message : "");
}

// Appends to the OBinStream given as io pointer. The string's growth
// throws on exhaustion; the exception is caught here (it must not cross
// libpng's C frames) and turned into the library error after the handler.
void obinstream_write_fn(png_structp png, png_bytep data, png_size_t n) {
  auto* os = static_cast<OBinStream*>(png_get_io_ptr(png));
  bool ok = n <= static_cast<png_size_t>(INT_MAX - os->length());
  if (ok) {
    try {
      ok = os->writeBytes(static_cast<int>(n), reinterpret_cast<const char*>(data));
    } catch (...) {
      ok = false;
    }
  }
  if (!ok) png_error(png, "Write Error");
}

void obinstream_flush_fn(png_structp) {}

void ibinstream_read_fn(png_structp png, png_bytep data, png_size_t n) {
  auto* is = static_cast<IBinStream*>(png_get_io_ptr(png));
  if (n > static_cast<png_size_t>(is->bytesLeft()) ||
      is->sgetn(reinterpret_cast<char*>(data), static_cast<long>(n)) != static_cast<long>(n))
    png_error(png, "Read Error");
}

png_structp newWriteStruct() {
  return png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_xv_error, png_xv_warning);
}

// ---- WritePNG -------------------------------------------------------------

struct WriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  unsigned char* line = nullptr;  // the row expanded to RGBA
  png_textp text = nullptr;       // the text list
  int capacity = 0;               // its entries
  char* copy = nullptr;           // the comment, cut into entries in place
  char* keys = nullptr;           // the entries' cleaned keywords
};

struct WriteArgs {
  const unsigned char* pixels;
  int colour, width, height;
  const unsigned char *r, *g, *b;
  int ncolours, compress;
  const char* comment;
};

// The keyword as libpng accepts it, into out (kKeywordMax + 1 bytes):
// Latin-1 printable characters, runs of spaces and other characters as one
// space, no leading or trailing space, at most kKeywordMax characters.
// Empty when nothing is left (libpng would fail on it at the end).
void cleanKeyword(const char* key, char* out) {
  int n = 0;
  bool space = true;  // drops leading spaces
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p && n < kKeywordMax; p++) {
    const unsigned char ch = *p;
    if ((ch > 32 && ch <= 126) || ch >= 161) {
      out[n++] = static_cast<char>(ch);
      space = false;
    } else if (!space) {
      out[n++] = ' ';
      space = true;
    }
  }
  if (n > 0 && space) n--;
  out[n] = 0;
}

// Grows the text list by two entries; false, the list unchanged, when the
// memory is not there.
bool growText(WriteState* st) {
  void* p = std::realloc(st->text, sizeof(png_text) * static_cast<size_t>(st->capacity + 2));
  if (!p) return false;
  st->text = static_cast<png_textp>(p);
  std::memset(st->text + st->capacity, 0, 2 * sizeof(png_text));
  st->capacity += 2;
  return true;
}

void setEntry(png_textp t, int compression, char* key, char* text) {
  t->compression = compression;
  t->key = key;
  t->text = text;
  t->text_length = std::strlen(text);
}

// Every CR, and every CR LF, becomes one LF, in place.
void unixLineEnds(char* s) {
  char* w = s;
  for (const char* p = s; *p; p++) {
    if (*p == '\r') {
      *w++ = '\n';
      if (p[1] == '\n') p++;
    } else {
      *w++ = *p;
    }
  }
  *w = 0;
}

// Splits the comment copy into text entries from entry 0 on: "Key::text"
// lines give keyword entries, anything else ends the list with one
// "Comment" entry. Returns the number of entries.
int splitComment(WriteState* st) {
  char* k = st->copy;
  char* s = std::strchr(k, ':');
  int n = 0;
  while (k && *k) {
    if (n == st->capacity && !growText(st)) break;
    if (s && s[1] == ':' && s - k <= kKeywordReach) {
      s[0] = s[1] = 0;
      char* v = s + 2;
      if (std::strcmp(k, "Software") == 0 && std::strncmp(v, "XV", 2) == 0) {
        char* nl = std::strchr(v, '\n');
        if (!nl) break;
        k = nl + 1;
        s = std::strchr(k, ':');
        continue;
      }
      char* key = k;
      char* p = std::strstr(v, "::");
      if (!p) {
        size_t len = std::strlen(v);
        if (len > 0 && v[len - 1] == '\n') v[len - 1] = 0;
        k = nullptr;
      } else {
        char* nl = nullptr;
        for (char* q = p - 1; q >= v; q--)
          if (*q == '\n') {
            nl = q;
            break;
          }
        if (nl && p - nl <= kKeywordReach) {
          *nl = 0;
          k = nl + 1;
        } else {
          k = nl ? nl : v;  // the text runs on
        }
        s = p;
      }
      const int mode = std::strlen(v) <= kKeywordTextPlain ? PNG_TEXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_zTXt;
      setEntry(&st->text[n], mode, key, v);
      n++;
    } else {
      unixLineEnds(k);
      const int mode = std::strlen(k) <= kCommentTextPlain ? PNG_TEXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_zTXt;
      setEntry(&st->text[n], mode, const_cast<char*>("Comment"), k);
      n++;
      break;
    }
  }
  return n;
}

// Cleans the keywords of the n entries into st->keys and drops the entries
// left without one. Returns the entries kept; 0 when the keys cannot be
// allocated.
int cleanEntries(WriteState* st, int n) {
  st->keys = static_cast<char*>(std::malloc(static_cast<size_t>(n) * (kKeywordMax + 1)));
  if (!st->keys) return 0;
  int kept = 0;
  for (int i = 0; i < n; i++) {
    char* key = st->keys + static_cast<size_t>(kept) * (kKeywordMax + 1);
    cleanKeyword(st->text[i].key, key);
    if (!*key) continue;
    st->text[kept] = st->text[i];
    st->text[kept].key = key;
    kept++;
  }
  return kept;
}

int paletteDepth(int ncolours) {
  if (ncolours <= 2) return 1;
  if (ncolours <= 4) return 2;
  if (ncolours <= 16) return 4;
  return 8;
}

// The header, the rows and the text; 1, or 0 after a library error.
int writePngBody(WriteState* st, const WriteArgs* a, png_rw_ptr write, void* io, FILE* file) {
  png_structp png = st->png;
  png_infop info = st->info;
  if (setjmp(png_jmpbuf(png))) return 0;
  if (write)
    png_set_write_fn(png, io, write, obinstream_flush_fn);
  else
    png_init_io(png, file);
  if (a->compress) {
    png_set_compression_level(png, 6);
  } else {
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  const bool alpha = a->colour && settingOn("IMAGE.generateAlpha");
  const png_uint_32 w = static_cast<png_uint_32>(a->width), h = static_cast<png_uint_32>(a->height);
  size_t rowBytes = static_cast<size_t>(a->width);
  const int nc = a->ncolours < 1 ? 1 : a->ncolours > 256 ? 256 : a->ncolours;
  if (a->colour) {
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    rowBytes *= 3;
  } else {
    png_set_IHDR(png, info, w, h, paletteDepth(nc), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < nc; i++) {
      palette[i].red = a->r[i];
      palette[i].green = a->g[i];
      palette[i].blue = a->b[i];
    }
    png_set_PLTE(png, info, palette, nc);
  }
  st->text = static_cast<png_textp>(std::calloc(1, sizeof(png_text)));
  if (st->text) {
    st->capacity = 1;
    setEntry(st->text, PNG_TEXT_COMPRESSION_NONE, const_cast<char*>("Software"), sfwna);
    png_set_text(png, info, st->text, 1);
  }
  png_write_info(png, info);
  if (!a->colour && paletteDepth(nc) < 8) png_set_packing(png);
  const int passes = png_set_interlace_handling(png);
  unsigned char bg[3] = {0, 0, 0};
  if (alpha) {
    st->line = static_cast<unsigned char*>(std::malloc(4 * static_cast<size_t>(a->width)));
    if (!st->line) png_error(png, "cannot allocate temp image line");
    imageBackgroundRgb(bg);
    if (settingOn("l_bug")) wrou(" transparent bgcolor=%02X%02X%02X\n", bg[0], bg[1], bg[2]);
  }
  for (int pass = 0; pass < passes; pass++)
    for (int y = 0; y < a->height; y++) {
      const unsigned char* row = a->pixels + rowBytes * static_cast<size_t>(y);
      if (!alpha) {
        png_write_row(png, row);
        continue;
      }
      unsigned char* o = st->line;
      for (int x = 0; x < a->width; x++, row += 3, o += 4) {
        o[0] = row[0];
        o[1] = row[1];
        o[2] = row[2];
        o[3] = row[0] == bg[0] && row[1] == bg[1] && row[2] == bg[2] ? 0 : 255;
      }
      png_write_row(png, st->line);
    }
  int n = 0;
  if (a->comment && *a->comment && st->text) {
    st->copy = static_cast<char*>(std::malloc(std::strlen(a->comment) + 1));
    if (st->copy) {
      std::strcpy(st->copy, a->comment);
      n = cleanEntries(st, splitComment(st));
    }
  }
  if (n > 0) png_set_text(png, info, st->text, n);
  png_time now;
  png_convert_from_time_t(&now, std::time(nullptr));
  png_set_tIME(png, info, &now);
  png_write_end(png, info);
  return 1;
}

// ---- getPngFromPixels -----------------------------------------------------

int encodeRows(png_structp png, png_infop info, OBinStream* os, int format, int width, int height,
               const unsigned char* pixels, unsigned flags) {
  if (setjmp(png_jmpbuf(png))) return 0;
  png_set_write_fn(png, os, obinstream_write_fn, obinstream_flush_fn);
  // Rendered scenes are flat areas and smooth shading: the Sub filter on
  // every row compresses them as well as libpng's per-row choice among all
  // five filters, which costs the choosing and leaves zlib more work (a
  // quarter longer on a 3200 x 2400 capture); zlib's default strategy suits
  // that data better than the filtered one libpng would pick.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  const int bpp = format == PixelFormatRGB ? 3 : 4;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               bpp == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t rowBytes = static_cast<size_t>(bpp) * static_cast<size_t>(width);
  for (int i = 0; i < height; i++) {
    const int y = (flags & 1) ? height - 1 - i : i;
    png_write_row(png, pixels + rowBytes * static_cast<size_t>(y));
  }
  png_write_end(png, info);
  return 1;
}

// ---- getRgbFromPng --------------------------------------------------------

// 1 decoded, 0 silently refused (another size), -1 after a message.
int decodeRows(png_structp png, png_infop info, IBinStream* is, int width, int height, unsigned char* out,
               unsigned flags, bool keepAlpha) {
  if (setjmp(png_jmpbuf(png))) return -1;
  png_set_read_fn(png, is, ibinstream_read_fn);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  // Only the pixels, the transparency, the background and its gamma are
  // wanted: every other ancillary chunk is skipped unread. libpng would
  // otherwise allocate what a text or profile chunk claims to hold, even
  // after warning that the claim is too large.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kWanted[] = {'b', 'K', 'G', 'D', 0, 'g', 'A', 'M', 'A', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kWanted, 2);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
  if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) return 0;
  const size_t channels = keepAlpha ? 4 : 3;
  if (static_cast<size_t>(w) * h > kMaxPixelBytes / 4) png_error(png, "image is too large");
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || trns;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (trns) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  png_color_16p background = nullptr;
  if (keepAlpha) {
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else if (alpha) {
    if (png_get_bKGD(png, info, &background))
      png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    else
      png_set_strip_alpha(png);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const int got = png_get_channels(png, info);
  if (rowBytes != channels * w || static_cast<size_t>(got) != channels) {
    wroug(" File format not supported (num channels: %d)\n", got);
    return -1;
  }
  for (int pass = 0; pass < passes; pass++)
    for (int i = 0; i < height; i++) {
      const int y = (flags & 1) ? height - 1 - i : i;
      png_read_row(png, out + rowBytes * static_cast<size_t>(y), nullptr);
    }
  png_read_end(png, nullptr);
  return 1;
}

}  // namespace vkpng_detail

using namespace vkpng_detail;

long WritePNG(FILE* file, KivImage* image, const unsigned char* pixels, int colour, int width, int height,
              const unsigned char* r, const unsigned char* g, const unsigned char* b, int ncolours,
              int compress, const char* comment) {
  if (!pixels || width < 1 || height < 1 || (!file && !image)) return 0;
  if (!colour && (!r || !g || !b)) return 0;
  WriteState st;
  st.png = newWriteStruct();
  st.info = st.png ? png_create_info_struct(st.png) : nullptr;
  if (!st.info) {
    png_destroy_write_struct(&st.png, nullptr);
    FatalError("malloc failure in WritePNG");
    return 0;
  }
  const WriteArgs args = {pixels, colour, width, height, r, g, b, ncolours, compress, comment};
  OBinStream os;
  const int ok = writePngBody(&st, &args, image ? obinstream_write_fn : nullptr, &os, file);
  png_destroy_write_struct(&st.png, &st.info);
  std::free(st.line);
  std::free(st.text);
  std::free(st.copy);
  std::free(st.keys);
  if (!ok) return 0;
  if (image) {
    image->setImage(ImageTypePng, width, height, os);
    return os.length();
  }
  if (std::fflush(file) != 0) return 0;
  return std::ftell(file);
}

KivString getPngFromPixels(KivPixelFormat format, int width, int height, const unsigned char* pixels,
                           unsigned flags) {
  if (format != PixelFormatRGB && format != PixelFormatRGBA) return KivString();
  if (!pixels || width < 1 || height < 1) return KivString();
  png_structp png = newWriteStruct();
  if (!png) {
    wroug(" Out of memory in PNG[struct]\n");
    return KivString();
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    wroug(" Out of memory in PNG[info]\n");
    return KivString();
  }
  OBinStream os;
  const int ok = encodeRows(png, info, &os, format, width, height, pixels, flags);
  png_destroy_write_struct(&png, &info);
  return ok ? KivString(os) : KivString();
}

bool getRgbFromPng(const KivString& bytes, int width, int height, unsigned char* out, unsigned flags,
                   bool keepAlpha) {
  if (bytes.length() < 8 || !out || width < 1 || height < 1) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_xv_error, png_xv_warning);
  if (!png) {
    wroug(" Out of memory in PNG[struct]\n");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    wroug(" Out of memory in PNG[info]\n");
    return false;
  }
  IBinStream is(bytes);
  const int ok = decodeRows(png, info, &is, width, height, out, flags, keepAlpha);
  png_destroy_read_struct(&png, &info, nullptr);
  return ok == 1;
}

bool writeOpenglRgbaAsPng(const char* path, int width, int height, const unsigned char* pixels) {
  const KivString png = getPngFromPixels(PixelFormatRGBA, width, height, pixels, 1);
  if (png.isNull() || !path) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const size_t n = static_cast<size_t>(png.length());
  const bool ok = std::fwrite(png.data(), 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}
