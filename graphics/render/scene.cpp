// Scene rendering and capture: the frame entry with its variants, the
// jittered passes averaged on screen (accumulation buffer) or in memory
// (captures, which so work where the visual has no accumulation buffer),
// and the read-back of the window at window size, as a stereo pair or in
// tiles (window-sized, or for smooth pictures the tiles of 3 x 3 samples a
// pixel, of an off-screen frame where there is one, averaged as they are
// read), with grey conversion and gamma correction.
#include "graphics/render/scene.h"

#include <GL/gl.h>

#include <algorithm>  // for std::min
#include <cmath>
#include <cstdlib>  // for malloc, calloc, free
#include <cstring>  // for memcpy, memcmp, memmove
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/captureframe.h"
#include "graphics/render/fonts.h"
#include "graphics/render/frame.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/lights.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/redraw.h"
#include "graphics/render/shadows.h"
#include "graphics/render/setview.h"
#include "graphics/render/solidcells.h"
#include "graphics/display/strings.h"

int vxFirst = 1, vxScrewed = 0;

int gb_tileTotalW = 0, gb_tileTotalH = 0, gb_tileX = 0, gb_tileY = 0;

namespace {

// Pixel offsets of the passes; both end unjittered, so the depth read
// after the passes is that of the plain view.
const float kJitter5[5][2] = {{0.35f, 0.35f}, {-0.35f, 0.35f}, {0.35f, -0.35f}, {-0.35f, -0.35f}, {0, 0}};
const float kJitter9[9][2] = {{-0.334818f, 0.435331f}, {0.286438f, -0.393495f}, {0.459462f, 0.141540f},
                              {-0.414498f, -0.192829f}, {-0.183790f, 0.082102f}, {-0.079263f, -0.317383f},
                              {0.102254f, 0.299133f},   {0.164216f, -0.054399f}, {0, 0}};
// The regular 3 x 3 grid of a picture's samples: the sub-pixel centres of
// a picture rendered three times larger, whose 3 x 3 blocks are averaged.
const float kThird = 1.0f / 3;
const float kGrid9[9][2] = {{-kThird, -kThird}, {0, -kThird},     {kThird, -kThird}, {-kThird, 0},   {kThird, 0},
                            {-kThird, kThird},  {0, kThird},      {kThird, kThird},  {0, 0}};

// Samples a side of a pixel of a smooth picture.
const int kSamples = 3;
// Rows of samples read back at a time (a multiple of kSamples).
const int kBandRows = 32 * kSamples;

const double kStereoDegreeRad = 0.017453292519943;

// The full-render bit of the drawing's option mask.
unsigned long long frameMask(int full) { return full ? GF_FULL_RENDER : 0; }

// c = a b of column-major 4 x 4 matrices.
void multiply(const double* a, const double* b, double* c) {
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++) {
      double v = 0;
      for (int k = 0; k < 4; k++) v += a[4 * k + row] * b[4 * col + k];
      c[4 * col + row] = v;
    }
}

// Reads width x height pixels of format from the read buffer.
void readBack(int width, int height, unsigned format, unsigned char* into) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, into);
}

// The aspect correction J (identity but for one scale) of the viewport
// (vw x vh) and the projection P.
void aspectMatrix(double* J, int vw, int vh, const double* P) {
  for (int i = 0; i < 16; i++) J[i] = i % 5 == 0 ? 1 : 0;
  if (vw <= 0 || P[0] == 0) return;
  double r = (vh * P[5]) / (vw * P[0]);
  if (!(r > 0) || !std::isfinite(r)) return;
  bool crop = settingChoice("IMAGE.aspectCorrection", 0) == 1;
  if ((r > 1) == crop)
    J[0] = r;
  else
    J[5] = 1 / r;
}

// The passes of a capture repeat one view, jittered by less than a pixel:
// the ball and stick lists are rebuilt to call only the cells that view
// can show (Mesa transforms every vertex of a list it calls, in view or
// not). Not with shadows or sketch accents, whose passes see the scene
// from elsewhere too. Only the w x h pixels at the viewport's corner that
// are read back count (a tile at the picture's edge reads part of the
// window). True when the lists must be restored afterwards.
bool cellsForView(const double* J, const double* P, int vw, int vh, int w, int h) {
  if (vxShadows || settingOn("GRAPHICS.sketchAccents") || vw <= 0 || vh <= 0) return false;
  double M[16], JP[16], PM[16], KPM[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  multiply(J, P, JP);
  multiply(JP, M, PM);
  // K maps the part read, x in [-1, 2w/vw - 1] (y alike), onto [-1, 1].
  const double sx = w > 0 && w < vw ? double(vw) / w : 1, sy = h > 0 && h < vh ? double(vh) / h : 1;
  const double K[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, sx - 1, sy - 1, 0, 1};
  multiply(K, PM, KPM);
  solidCellsView(KPM, 4.0 / std::min(vw, vh) * std::max(sx, sy));
  return true;
}

// vkRedraw(1) with the solid lists serving the current view alone (not in
// stereo, whose eyes see two views), whole again afterwards.
void redrawForView(int vw, int vh) {
  const double I[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  const bool cells = !vxSbsStereo && !vxHdwStereo && cellsForView(I, P, vw, vh, vw, vh);
  vkRedraw(1);
  if (cells) solidCellsView(nullptr, 0);
}

// The window read as RGB bytes into frame, from the front buffer.
void readWindow(unsigned char* frame, int ww, int wh) {
  glReadBuffer(GL_FRONT);
  readBack(ww, wh, GL_RGB, frame);
}

// The stereo pair: plain view left, the sheared view right.
void stereoPair(unsigned char* buffer, int ww, int wh) {
  const size_t frame = static_cast<size_t>(ww) * wh * 3;
  unsigned char* plain = buffer;
  unsigned char* reference = buffer + frame;
  unsigned char* sheared = buffer + 2 * frame;
  if (vxFirst) {
    vkRedraw(1);
    readWindow(reference, ww, wh);
  }
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  double* S = sh->ext->data.stereoShear;
  const double a = settingReal("IMAGE.stereoAngle", 6) * kStereoDegreeRad;
  S[0] = std::cos(a);
  S[8] = std::sin(a);
  glMultMatrixd(S);
  glMatrixMode(GL_MODELVIEW);
  vkRedraw(1);
  readWindow(sheared, ww, wh);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  vkRedraw(1);
  readWindow(plain, ww, wh);
  if (vxFirst) {
    vxFirst = 0;
    vxScrewed = 0;
    if (memcmp(plain, reference, frame) == 0) {
      if (settingOn("l_info")) wrou(" Info> GL implementation checks ok\n");
    } else if (memcmp(sheared, reference, frame) == 0) {
      vxScrewed = 1;
      if (settingOn("l_warn"))
        wrwarn(" Warning> [13] your computer has buggy GL implementation: glReadBuffer() was ignored! "
               "PATCH will be applied\n");
    } else {
      wrer("[625] your computer has buggy GL implementation: glReadBuffer() was ignored; image may be "
           "improperly saved!");
    }
  }
  // Reads lag one frame: the frames hold each other's view.
  const unsigned char* left = vxScrewed ? sheared : plain;
  const unsigned char* right = vxScrewed ? plain : sheared;
  const size_t row = static_cast<size_t>(ww) * 3;
  // From the top row down no row still to be read is overwritten: row r of
  // the pair ends at 2 (r + 1) row bytes, beyond row r of the sources.
  for (int r = wh - 1; r >= 0; r--) {
    unsigned char* out = buffer + 2 * row * r;
    memmove(out + row, right + row * r, row);
    memmove(out, left + row * r, row);
  }
}

// One smooth capture of a window-sized frame, or a plain read of the
// front buffer.
void windowFrame(unsigned char* buffer, int w, int h, bool smooth) {
  if (smooth) {
    vkCaptureSmooth(w, h, GL_RGB, buffer, GF_SMOOTH_PICTURE, 0.0, nullptr, nullptr);
    return;
  }
  if (vxVGXT) vkRedraw(1);
  readWindow(buffer, w, h);
}

// Whether a graphic string, the alignment cursor or the colour-bar anchor
// is shown.
bool stringsShown() {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  for (int i = 0; i < GF_MAX_STRINGS + 2; i++)
    if ((i < g->nGraphicStrings || i >= GF_MAX_STRINGS) && (g->strings[i].dsw[0] & 1)) return true;
  return false;
}

// The graphic strings, the alignment cursor and the colour-bar anchor
// are left out of a tiled picture: their shown words move up one bit for
// the capture and back after it.
void hideStrings(bool hide) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!hide) {
    for (S_STLA& s : g->strings) s.dsw[0] >>= 1;
    return;
  }
  if (stringsShown()) wrwarn(" Warning> [14] string labels will not be included in the image\n");
  for (S_STLA& s : g->strings) s.dsw[0] <<= 1;
}

// Averages the k x k blocks of cols x rows RGB samples (both multiples of
// k) into rows / k rows of out, stride bytes apart, truncating as the
// passes' average of their sum does.
void averageBlocks(const unsigned char* in, int cols, int rows, int k, unsigned char* out, size_t stride,
                   std::vector<unsigned>& sum) {
  const size_t n = static_cast<size_t>(cols / k) * 3;
  const unsigned kk = static_cast<unsigned>(k * k);
  sum.resize(n);
  for (int r = 0; r < rows / k; r++) {
    std::fill(sum.begin(), sum.end(), 0u);
    for (int j = 0; j < k; j++) {
      const unsigned char* row = in + static_cast<size_t>(r * k + j) * cols * 3;
      for (size_t x = 0, c = 0; x < n; x += 3)
        for (int i = 0; i < k; i++, c += 3) sum[x] += row[c], sum[x + 1] += row[c + 1], sum[x + 2] += row[c + 2];
    }
    unsigned char* o = out + r * stride;
    for (size_t x = 0; x < n; x++) o[x] = static_cast<unsigned char>(sum[x] / kk);
  }
}

// One tile of a supersampled picture: the plain scene under the loaded
// tile projection with the passes' aspect correction (vw x vh viewport),
// the solid lists cut to the tw x th samples read, which are read back in
// bands and averaged into the picture (W wide) from its pixel x, y on.
void sampledTile(int vw, int vh, int tw, int th, bool framed, int k, unsigned char* band, unsigned char* image,
                 int W, int x, int y, std::vector<unsigned>& sum) {
  double P[16], J[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  aspectMatrix(J, vw, vh, P);
  const bool cells = cellsForView(J, P, vw, vh, tw, th);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(J);
  glMultMatrixd(P);
  glMatrixMode(GL_MODELVIEW);
  if (!framed) glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vkRenderScene(1, 0, 0);
  if (!framed) glReadBuffer(GL_BACK);
  for (int b = 0; b < th; b += kBandRows) {
    const int rows = std::min(kBandRows, th - b);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, b, tw, rows, GL_RGB, GL_UNSIGNED_BYTE, band);
    averageBlocks(band, tw, rows, k, image + (static_cast<size_t>(y + b / k) * W + x) * 3,
                  static_cast<size_t>(W) * 3, sum);
  }
  if (cells) solidCellsView(nullptr, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(GL_MODELVIEW);
  glFlush();
}

// The picture W x H assembled from tiles. A smooth picture is a plain one
// of k x k samples a pixel (the passes' nine, sharing one submission of
// the scene), rendered in tiles of an off-screen frame of the window's
// shape (see captureFrameSize) or of the window, whose k x k blocks are
// averaged into the picture; meanwhile fonts and pixel sizes are k times
// larger, and in a frame the window counts as the frame's size, so that
// whatever is drawn by pixels keeps its size in the picture. In stereo,
// smooth pictures keep the nine passes in window tiles; plain ones are
// read from window tiles. 0 when the buffer cannot be had or an interrupt
// (or a page call out of time) ends the tiles.
// Whether smooth pictures from a ww x wh window are sampled (not in
// stereo, whose eyes share the window).
bool sampledPictures(int ww, int wh) {
  return sh->ext->currentWindow && !vxSbsStereo && !vxHdwStereo && ww >= kSamples && wh >= kSamples;
}

int tiledImage(unsigned char* image, int W, int H, int ww, int wh, bool smooth) {
  GF_WINDOW* window = sh->ext->currentWindow;
  const bool sampled = smooth && sampledPictures(ww, wh);
  const int k = sampled ? kSamples : 1;
  const int SW = k * W, SH = k * H;  // the samples
  int fw = ww, fh = wh;
  if (!sampled || !captureFrameSize(SW, SH, ww, wh, k, &fw, &fh)) fw = ww, fh = wh;
  hideStrings(true);
  // Sampled tiles are read in bands; the others whole.
  const size_t bytes = static_cast<size_t>(fw) * (sampled ? std::min(fh, kBandRows) : fh) * 3;
  unsigned char* tile = static_cast<unsigned char*>(banew(bytes));
  if (!tile) {
    hideStrings(false);
    return 0;
  }
  const bool framed = fw != ww && captureFrameOpen(fw, fh);
  if (!framed) fw = ww, fh = wh;
  // Tiles step by whole pixels of the picture.
  const int stepX = fw - fw % k, stepY = fh - fh % k;
  // The window's view enlarged s times, its samples k s times; in tiles
  // of the window's shape, fw / ww times the window's size, that is u =
  // k s ww / fw.
  const double s = std::fmin(static_cast<double>(W) / ww, static_cast<double>(H) / wh);
  const double u = std::fmin(static_cast<double>(SW) / fw, static_cast<double>(SH) / fh);
  if (sampled) setSampleScale(k, GF_TEXT_LISTS);
  scaleFonts(k * s);
  double T[16] = {u, 0, 0, 0, 0, u, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  // Smooth tiles put their aspect correction A (a scale) in front of the
  // tile's projection; each tile must show its part of the corrected
  // view, T A P = A T' P: its offsets are T's over A's scale (plain frames
  // have none).
  double A[16];
  aspectMatrix(A, fw, fh, P);
  if (!smooth && !vxSceneAntialias) A[0] = A[5] = 1;
  const int rows = (SH + stepY - 1) / stepY, columns = (SW + stepX - 1) / stepX;
  std::vector<unsigned> sum;
  rdots("Preparing high-resolution image", rows * columns);
  bool stopped = false;
  for (int r = 0, y0 = 0; y0 < SH && !stopped; r++, y0 = r * stepY) {
    const int th = std::min(SH - y0, stepY);
    T[13] = (static_cast<double>(SH - 2 * y0) / fh - 1) / A[5];
    for (int c = 0, x0 = 0; x0 < SW && !stopped; c++, x0 = c * stepX) {
      const int tw = std::min(SW - x0, stepX);
      T[12] = (static_cast<double>(SW - 2 * x0) / fw - 1) / A[0];
      setTileView(SW, SH, x0, y0);
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixd(T);
      glMultMatrixd(P);
      glMatrixMode(GL_MODELVIEW);
      if (smooth) {
        // Only for the tile: events between tiles see the real size.
        const int realW = window->width, realH = window->height;
        if (framed) window->width = fw, window->height = fh;
        if (sampled)
          sampledTile(fw, fh, tw, th, framed, k, tile, image, W, x0 / k, y0 / k, sum);
        else
          vkCaptureSmooth(tw, th, GL_RGB, tile, GF_SMOOTH_PICTURE, 0.0, nullptr, nullptr);
        if (framed) window->width = realW, window->height = realH;
      } else {
        redrawForView(ww, wh);
        readWindow(tile, tw, th);
      }
      unsetTileView();
      if (!sampled)
        for (int j = 0; j < th; j++)
          memcpy(image + (static_cast<size_t>(y0 + j) * W + x0) * 3, tile + static_cast<size_t>(j) * tw * 3,
                 static_cast<size_t>(tw) * 3);
      // An interrupt, or a page call out of time, ends the capture.
      if (rdots(".", r * columns + c + 1)) stopped = true;
    }
  }
  rdots("\n", -1);
  if (framed) captureFrameClose();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(GL_MODELVIEW);
  hideStrings(false);
  if (sampled) setSampleScale(1, GF_TEXT_LISTS);
  scaleFonts(0);
  // Window tiles drew over the window's picture; a frame left it alone.
  if (!framed) redrawForView(ww, wh);
  bfree(tile);
  return stopped ? 0 : 1;
}

// The image buffer of rows of rowBytes with a sixty-fourth of slack rows,
// from the engine's allocation layer (page input: within its budget).
unsigned char* imageBuffer(int rows, long long rowBytes, bool zeroed) {
  const long long n = (rows + rows / 64 + 1) * rowBytes;
  return static_cast<unsigned char*>(zeroed ? vkNNew0(1, n, "uchar", __FILE__, __LINE__)
                                            : vkNNew(1, n, "uchar", __FILE__, __LINE__));
}

}  // namespace

// ---- tiled rendering state ----

void setTileView(int totalWidth, int totalHeight, int x, int y) {
  gb_tileTotalW = totalWidth;
  gb_tileTotalH = totalHeight;
  gb_tileX = x;
  gb_tileY = y;
}

void unsetTileView() { setTileView(0, 0, 0, 0); }

bool inTileView(int* totalWidth, int* totalHeight, int* x, int* y) {
  const bool on = gb_tileTotalW && gb_tileTotalH;
  if (totalWidth) *totalWidth = on ? gb_tileTotalW : viewWidth();
  if (totalHeight) *totalHeight = on ? gb_tileTotalH : viewHeight();
  if (x) *x = on ? gb_tileX : 0;
  if (y) *y = on ? gb_tileY : 0;
  return on;
}

// ---- frames ----

int vkRenderScene(int full, int mode, int antialias) {
  if (antialias) {
    vkRenderOrCaptureSmooth(full, mode, 0, 0, GL_RGBA, nullptr, GF_SMOOTH_SCREEN, 0.0, nullptr, nullptr);
    return 1;
  }
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  const unsigned long long mask = frameMask(full);
  if (vxShadows && alphaBits != 0)
    vkRenderShadowed(mask, mode);
  else
    vkRender(mask, mode);
  if (settingOn("GRAPHICS.sketchAccents")) vkRenderAccent(mode);
  return 1;
}

int gfFormatComponents(unsigned format) {
  switch (format) {
    case GL_RED: case GL_GREEN: case GL_BLUE: case GL_ALPHA: case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: case GL_BGR: return 3;
    case GL_RGBA: case GL_BGRA: return 4;
    default: return 0;
  }
}

const float* gfJitterTable(int quality, int* passes) {
  if (quality == GF_SMOOTH_CAPTURE || quality == GF_SMOOTH_PICTURE) {
    *passes = 9;
    return quality == GF_SMOOTH_PICTURE ? &kGrid9[0][0] : &kJitter9[0][0];
  }
  *passes = 5;
  return &kJitter5[0][0];
}

void vkRenderOrCaptureSmooth(int full, int mode, int width, int height, unsigned format,
                             unsigned char* pixels, int quality, double fade, int* depth,
                             float* accumulator) {
  int N = 0;
  const float* jitter = gfJitterTable(quality, &N);
  const bool capture = pixels != nullptr;
  size_t S = 0;
  float* made = nullptr;
  float* acc = accumulator;
  if (capture) {
    const int components = gfFormatComponents(format);
    if (components == 0 || width <= 0 || height <= 0) return;
    S = static_cast<size_t>(width) * height * components;
    if (!acc) {
      // Without an accumulator nothing can be averaged: the capture is
      // skipped and the pixels stay as they are.
      acc = made = static_cast<float*>(calloc(S, sizeof(float)));
      if (!acc) return;
    }
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  if (!capture) {
    if (settingOn("l_bug")) {
      GLint r = 0, g = 0, b = 0, a = 0;
      glGetIntegerv(GL_ACCUM_RED_BITS, &r);
      glGetIntegerv(GL_ACCUM_GREEN_BITS, &g);
      glGetIntegerv(GL_ACCUM_BLUE_BITS, &b);
      glGetIntegerv(GL_ACCUM_ALPHA_BITS, &a);
      wrou("Accum RGBA %d %d %d %d\n", r, g, b, a);
    }
    glClearAccum(0, 0, 0, 0);
    glClear(GL_ACCUM_BUFFER_BIT);
  }
  const int vw = viewport[2], vh = viewport[3];
  double J[16];
  aspectMatrix(J, vw, vh, P);
  const bool cells = capture && cellsForView(J, P, vw, vh, width, height);
  // An off-screen frame in the window's place draws and reads its own
  // colour buffer.
  const bool framed = captureFrameBound();
  for (int i = 0; i < N; i++) {
    if (!framed) glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    J[12] = vw > 0 ? 2.0 * static_cast<double>(jitter[2 * i]) / vw : 0;
    J[13] = vh > 0 ? 2.0 * static_cast<double>(jitter[2 * i + 1]) / vh : 0;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(J);
    glMultMatrixd(P);
    glMatrixMode(GL_MODELVIEW);
    vkRenderScene(full, mode, 0);
    if (!framed) glReadBuffer(GL_BACK);
    if (capture) {
      readBack(width, height, format, pixels);
      for (size_t k = 0; k < S; k++) acc[k] += pixels[k];
    } else {
      glAccum(GL_ACCUM, 1.0f / N);
    }
  }
  if (capture) {
    if (depth) glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_INT, depth);
    if (fade > 0) {
      glClear(GL_COLOR_BUFFER_BIT);
      readBack(width, height, format, pixels);
      for (size_t k = 0; k < S; k++)
        pixels[k] = static_cast<unsigned char>(acc[k] * (1 - fade) / N + pixels[k] * fade);
    } else {
      const float n = static_cast<float>(N);
      for (size_t k = 0; k < S; k++) pixels[k] = static_cast<unsigned char>(acc[k] / n);
    }
  } else {
    glAccum(GL_RETURN, 1.0f);
    // A visual without an accumulation buffer refuses every glAccum: the
    // last pass, unjittered, stays in the back buffer.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  if (cells) solidCellsView(nullptr, 0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glFlush();
  free(made);
}

void vkCaptureSmooth(int width, int height, unsigned format, unsigned char* pixels, int quality,
                     double fade, int* depth, float* accumulator) {
  vkRenderOrCaptureSmooth(1, 0, width, height, format, pixels, quality, fade, depth, accumulator);
}

// ---- read-back ----

bool gfGammaTable(double g, unsigned char table[256]) {
  if (std::fabs(g - 1) < 0.001 || g < 0.001) return false;
  table[0] = 0;
  for (int i = 1; i < 256; i++) {
    double v = std::exp(std::log(i / 255.0) / g) * 255 + 0.5;
    table[i] = static_cast<unsigned char>(v > 255 ? 255 : v);
  }
  return true;
}

void gfGreyPixels(unsigned char* rgb, long long n, const double weights[3]) {
  const float w0 = static_cast<float>(weights[0]), w1 = static_cast<float>(weights[1]),
              w2 = static_cast<float>(weights[2]);
  for (long long i = 0; i < n; i++) {
    const unsigned char* p = rgb + 3 * i;
    float v = p[0] * w0 + p[1] * w1 + p[2] * w2;
    rgb[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

int getScrImage(int* width, int* height, unsigned char** pixels, int colour, int pair) {
  *pixels = nullptr;
  if (!sh || !sh->ext || !sh->graphicsActive || !sh->ext->windowExists)
    return wrer("[624] there is no graphics window");
  if (settingOn("IMAGE.alwaysRaise")) vkRaiseWindow();
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const int ww = wwWidth(), wh = wwHeight();
  if (ww <= 0 || wh <= 0) return wrer("[624] there is no graphics window");
  if (*width <= 0 || *height <= 0) *width = ww, *height = wh;
  const bool smooth = settingOn("l_antiAlias") && !vxSceneAntialias;
  unsigned char* buffer = nullptr;
  if (pair && LeftWindowWidth == 0) {
    *width = 2 * ww;
    *height = wh;
    buffer = imageBuffer(3 * wh, static_cast<long long>(ww) * 3, false);
    if (!buffer) return 0;
    stereoPair(buffer, ww, wh);
  } else if (*width == ww && *height == wh && !(smooth && sampledPictures(ww, wh) && !stringsShown())) {
    // The window as it is, or a smooth picture with the graphic strings
    // that a tiled one leaves out: nine passes on the samples' grid.
    buffer = imageBuffer(wh, static_cast<long long>(ww) * 3, smooth);
    if (!buffer) return 0;
    windowFrame(buffer, ww, wh, smooth);
  } else {
    buffer = imageBuffer(*height, static_cast<long long>(*width) * 3, false);
    if (!buffer) return 0;
    if (!tiledImage(buffer, *width, *height, ww, wh, smooth)) {
      free(buffer);
      return 0;
    }
  }
  long long bytes = static_cast<long long>(*width) * *height * 3;
  if (!colour) {
    int n = 0;
    const double* w = gfRealArray("IMAGE.rgb2bw", &n);
    const double fallback[3] = {0.3125, 0.5, 0.1875};
    gfGreyPixels(buffer, bytes / 3, w && n >= 3 ? w : fallback);
    glPixelTransferf(GL_RED_SCALE, 1);
    glPixelTransferf(GL_GREEN_SCALE, 1);
    glPixelTransferf(GL_BLUE_SCALE, 1);
    glPixelTransferf(GL_RED_BIAS, 0);
    glPixelTransferf(GL_GREEN_BIAS, 0);
    glPixelTransferf(GL_BLUE_BIAS, 0);
    bytes /= 3;
  }
  unsigned char table[256];
  if (gfGammaTable(settingReal("IMAGE.gammaCorrection", 1), table)) {
    if (settingOn("l_bug"))
      for (int i = 0; i < 256; i += 5) wrou(" %3d %3d %4d\n", i, table[i], table[i] - i);
    for (long long k = 0; k < bytes; k++) buffer[k] = table[buffer[k]];
  }
  glReadBuffer(GL_BACK);
  *pixels = buffer;
  return 1;
}

int stereoIsOn() { return LeftWindowWidth > 0 || vxHdwStereo ? 1 : 0; }
