// The raster EPS writer of the window's picture and the preview made from
// its pixels. The page is written straight from the captured pixels, one
// line of 72 hexadecimal digits at a time: a landscape page walks the
// captured columns instead of turning the picture in memory.
#include "engine/io/write/epsimage.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/io/write/display_services.h"
#include "engine/io/write/epsshared.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // paletteColor
#include "engine/shell/interp/interrupt.h"       // sfwna
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace epsimage {

const char kHex[] = "0123456789ABCDEF";

// Where page pixel (x, r), r counted from the top, lies in the captured
// picture (rows bottom first, q bytes a pixel). A turned page of w x h
// shows the captured h x w picture turned a quarter clockwise: its rows
// are the captured columns, leftmost first, each read from the bottom up.
struct PageWalk {
  const unsigned char* pixels;
  int w, h, q;
  bool turned;
  const unsigned char* at(int x, int r) const {
    size_t i = turned ? static_cast<size_t>(x) * h + r : static_cast<size_t>(h - 1 - r) * w + x;
    return pixels + i * q;
  }
};

// The raster data: lines of at most 72 digits, one written whenever it is
// full and whenever a new row begins; the last one goes into the trailer.
struct DataLine {
  char digits[73] = {0};
  int n = 0;
  void flush() {
    wrou("%s\n", digits);
    n = 0;
    digits[0] = 0;
  }
  void put(unsigned char b) {
    if (n == 72) flush();
    digits[n++] = epsimage::kHex[b >> 4];
    digits[n++] = epsimage::kHex[b & 15];
    digits[n] = 0;
  }
};

void writeData(const PageWalk& page, DataLine* line) {
  for (int r = 0; r < page.h; r++) {
    line->flush();
    for (int x = 0; x < page.w; x++) {
      const unsigned char* p = page.at(x, r);
      for (int k = 0; k < page.q; k++) line->put(p[k]);
    }
  }
}

// The colorimage operator for printers that lack it: colour rows reduced
// to grey (20 R + 32 G + 12 B) / 64 into the grays string. Written as
// text, not as formats.
const char* const kColorImageFallback[] = {
    "% define 'colorimage' if it isn't defined\n",
    "% ('colortogray' and 'mergeprocs' come from xwd2ps via xgrab)\n",
    "/colorimage where   % do we know about 'colorimage'?\n",
    "  { pop }           % yes: pop off the 'dict' returned\n",
    "  {                 % no:  define one\n",
    "    /colortogray {  % RGB string -> grey string\n",
    "      /rgbdata exch store\n",
    "      rgbdata length 3 idiv\n",
    "      /npixls exch store\n",
    "      /rgbindx 0 store\n",
    "      0 1 npixls 1 sub {\n",
    "        grays exch\n",
    "        rgbdata rgbindx       get 20 mul\n",
    "        rgbdata rgbindx 1 add get 32 mul\n",
    "        rgbdata rgbindx 2 add get 12 mul\n",
    "        add add 64 idiv\n",
    "        put\n",
    "        /rgbindx rgbindx 3 add store\n",
    "      } for\n",
    "      grays 0 npixls getinterval\n",
    "    } bind def\n",
    "    % joins two procedures into one\n",
    "    /mergeprocs {\n",
    "      dup length\n",
    "      3 -1 roll dup length dup\n",
    "      5 1 roll\n",
    "      3 -1 roll add\n",
    "      array cvx\n",
    "      dup 3 -1 roll 0 exch putinterval\n",
    "      dup 4 2 roll putinterval\n",
    "    } bind def\n",
    "    /colorimage {   % drops 'false 3', reads through colortogray\n",
    "      pop pop\n",
    "      {colortogray} mergeprocs\n",
    "      image\n",
    "    } bind def\n",
    "  } ifelse\n\n",
};

// Points per pixel for a portrait and a landscape page of a w x h picture.
void pageScales(int w, int h, bool stereo, double* sp, double* sl) {
  const double given = settingReal("IMAGE.scale", 0);
  if (given > 0) {
    *sp = *sl = given;
    return;
  }
  if (stereo) {
    *sp = *sl = std::min(paperW, 144 * settingReal("IMAGE.stereoBase", 2.35)) / w;
    return;
  }
  double d = static_cast<double>(settingInteger("IMAGE.printerDPI", 300));
  if (d < 1) d = 300;  // a resolution of 0 would give no page at all
  const double k = 0.9 * d / 72;
  double P = std::min(paperW / w, paperH / h) * k, L = std::min(paperW / h, paperH / w) * k;
  // Every pixel covers whole printer dots when it covers more than one.
  if (P > 1) P = static_cast<int>(P);
  if (L > 1) L = static_cast<int>(L);
  *sp = P * 72 / d;
  *sl = L * 72 / d;
}

void backgroundColour(float rgb[3]) { paletteColor(sh->ext ? sh->ext->backgroundIndex : 0, rgb); }

// The image set-up between the prolog and the data.
void writeSetup(int w, int h, int x0, int y0, double scale, bool colour) {
  float bg[3];
  backgroundColour(bg);
  wrou("/pix %d string def\n", colour ? 3 * w : w);
  wrou("/grays %d string def  %% space for gray scale line\n", w);
  wrou("/npixls 0 def\n");
  wrou("/rgbindx 0 def\n");
  if (colour) {
    wrou("%.3f %.3f %.3f setcolor %% background\n", bg[0], bg[1], bg[2]);
  } else {
    double c[6];
    eps::greyWeights(c);
    wrou("%.3f setgray %% background\n", c[0] * bg[0] + c[1] * bg[1] + c[2] * bg[2] + c[3] + c[4] + c[5]);
  }
  wrou("newpath 0 0 moveto %.1f dup 0 rlineto 0 %.1f rlineto neg 0 rlineto closepath fill\n", paperW, paperH);
  wrou("%d %d translate\n", x0, y0);
  wrou("%f %f scale\n", w * scale, h * scale);
  if (colour)
    for (const char* l : kColorImageFallback) wrou("%s", l);
  wrou("%d %d 8\t%% dimensions of data\n", w, h);
  wrou("[%d 0 0 %d 0 %d] %% mapping matrix\n", w, -h, h);
  wrou("{currentfile pix readhexstring pop}\n");
  wrou(colour ? "false 3 colorimage\n" : "image\n");
}

// The first and last picture row (or column) of preview block i (1-based)
// of n over size pixels: the last block is aligned with the far edge.
void blockSpan(int i, int n, int b, int size, int* first, int* last) {
  *first = i < n ? i * b - b : std::max(0, size - b);
  *last = i < n ? i * b - 1 : size - 1;
}

}  // namespace epsimage

using namespace epsimage;

bool wrPreview(int width, int height, int colour, int stereo, const unsigned char* pixels, bool turned) {
  int w = width, h = height;
  unsigned char* captured = nullptr;
  const int q = colour && pixels ? 3 : 1;
  if (!pixels) {
    // The capture's own size counts (a stereo pair may come out wider).
    if (!getScrImage(&w, &h, &captured, 0, stereo) || !captured) {
      free(captured);
      return false;
    }
    pixels = captured;
    turned = false;
  }
  if (w <= 0 || h <= 0) {
    free(captured);
    return false;
  }
  const int b = std::max(3, (w + 143) / 144), pw = (w + b - 1) / b, ph = (h + b - 1) / b;
  const size_t n = static_cast<size_t>(pw) * ph;
  long long* sums = static_cast<long long*>(banew(n * sizeof(long long)));
  if (!sums) {
    free(captured);
    return false;
  }
  const PageWalk page = {pixels, w, h, q, turned};
  long long lo = 0, hi = 0;
  for (int r = 1; r <= ph; r++) {
    int r0, r1;
    blockSpan(r, ph, b, h, &r0, &r1);
    for (int c = 1; c <= pw; c++) {
      int c0, c1;
      blockSpan(c, pw, b, w, &c0, &c1);
      long long s = 0;
      for (int y = r0; y <= r1; y++)
        for (int x = c0; x <= c1; x++) {
          const unsigned char* p = page.at(x, y);
          for (int k = 0; k < q; k++) s += p[k];
        }
      sums[static_cast<size_t>(r - 1) * pw + (c - 1)] = s;
      if (r == 1 && c == 1) lo = hi = s;
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
  }
  free(captured);
  // A uniform picture gives zeros, not a division by zero.
  const long long range = std::max(hi - lo, static_cast<long long>(b) * b * q);
  S_EPS_PREVIEW out;
  previewBegin(&out, pw, ph);
  for (size_t i = 0; i < n; i++) previewByte(&out, static_cast<unsigned char>((sums[i] - lo) * 255 / range));
  previewEnd(&out);
  bfree(sums);
  return true;
}

int wrImageEPS(const char* file, int width, int height) {
  const int bw = gecmop(cm_bw), colourWord = gecmop(cm_color), stereoWord = gecmop(cm_stereo);
  const int display = gecmop(cm_display);
  const bool colour = !bw && (colourWord || settingOn("IMAGE.color"));
  const bool stereo = stereoIsOn() || stereoWord;
  const bool printing = !file;
  if (printing && settingOn("l_warn")) {
    float bg[3];
    backgroundColour(bg);
    if (bg[0] + bg[1] + bg[2] <= 1.0)
      wrwarn(" Warning> the backround color is dark and bad for printing. Hint: color background white\n");
  }
  int w = width, h = height;
  unsigned char* pixels = nullptr;
  if (!getScrImage(&w, &h, &pixels, colour, stereo) || !pixels || w <= 0 || h <= 0) {
    free(pixels);
    return 0;
  }
  setPaperSize(settingChoice("IMAGE.paperSize", 0), &paperW, &paperH);
  double sp, sl;
  pageScales(w, h, stereo, &sp, &sl);
  const std::string orientation = settingWord("IMAGE.orientation", "");
  const bool landscape = orientation == "landscape" || (orientation == "auto" && sl > sp);
  if (landscape) std::swap(w, h);
  const double scale = landscape ? sl : sp;
  if (settingOn("l_info"))
    wrou(" Info> orientation = %s , IMAGE.scale should be %.3f\n", landscape ? "landscape" : "portrait", scale);
  const char* opened = printing ? wr(WR_PIPE, nullptr, nullptr) : wr(WR_OPEN, file, nullptr);
  if (!opened) {
    free(pixels);
    return 0;
  }
  const std::string name = opened;
  const int x0 = static_cast<int>((paperW - w * scale) / 2), y0 = static_cast<int>((paperH - h * scale) / 2);
  wrou("%%!PS-Adobe-3.0 EPSF-3.0\n");
  wrou("%%%%Title: %s\n", dscText(name.c_str()).c_str());
  wrou("%%%%Creator: %s software\n", sfwna);
  wrou("%%%%BoundingBox: %d %d %.0f %.0f\n", x0, y0, x0 + w * scale, y0 + h * scale);
  wrou("%% BoundingBox: 0 0 %.0f %.0f\n", paperW, paperH);
  wrou("%%%%Pages: 1\n");
  wrou("%%%%DocumentFonts:\n");
  wrou("%%%%EndComments\n");
  if (!printing && !wrPreview(w, h, colour, stereo, pixels, landscape)) wrer("[2287] could not create EPS preview");
  wrou("%%%%EndProlog\n");
  wrou("%%%%Page: 1 1\n");
  gammaMacro(settingReal("IMAGE.gammaCorrection", 1));
  wrou("/q {quit} def\n/origstate save def\n");
  wrou("20 dict begin\n");
  writeSetup(w, h, x0, y0, scale, colour);
  DataLine line;
  writeData({pixels, w, h, colour ? 3 : 1, landscape}, &line);
  wrou("%s\n\nshowpage\nend\norigstate restore\n", line.digits);
  wrou("%%%%Trailer\n");
  free(pixels);
  if (!wr(printing ? WR_CLOSE_PIPE : WR_CLOSE, "image", "1")) return 0;
  if (!printing && display) psView(name.c_str());
  return 1;
}
