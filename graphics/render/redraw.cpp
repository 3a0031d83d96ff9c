// The redraw entry of the engine with its stereo forms, resizing, the
// stereo stencil patterns and the feedback capture of the scene.
#include "graphics/render/redraw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/frame.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/lights.h"
#include "graphics/render/stereo.h"

// Draws a frame in the form these stereo flags select and presents it, or runs the same renderer
// in GL feedback mode to return the scene as numbers. vkRedraw tests vxSbsStereo before
// vxHdwStereo, and within the latter stereoMode picks the method. Stencil stereo relies on a
// per-pixel pattern that initStereoStencilMask must have drawn for the current window size, which
// is why vkResize draws it again. The projection matrix lives in GL: resizing rescales it in
// place, and stereo drawing changes it and puts it back.
int vxSbsStereo = 0, vxHdwStereo = 0;
int LeftWindowWidth = 0, LeftWindowHeight = 0;

namespace {

const double kDegreeRad = 0.017453292519943;
// Holds the last pattern drawn; stereoStencilPattern hands out a pointer into it.
std::vector<unsigned char> stencilPattern;

double* stereoMatrix() { return stereoShearMatrix(); }

void readFloats(GLenum which, double* m) {
  float f[16];
  glGetFloatv(which, f);
  for (int i = 0; i < 16; i++) m[i] = f[i];
}

// The capture matrix: window coordinates back to model coordinates.
bool captureMatrix(double* Q) {
  // Q is the product Mi * Pi * V, multiplied by GL on the projection stack: V takes window to clip
  // coordinates, Pi clip to eye, Mi eye to model. The push and pop keep the real projection intact
  // on the failure path too. The matrix mode is left at GL_MODELVIEW.
  double M[16], P[16], Mi[16], Pi[16];
  readFloats(GL_MODELVIEW_MATRIX, M);
  if (!gfInvert4(M, Mi)) {
    wrer("[628] could not invert MODELVIEW matrix");
    return false;
  }
  readFloats(GL_PROJECTION_MATRIX, P);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixd(Mi);
  if (!gfInvert4(P, Pi)) {
    wrer("[629] could not invert PROJECTION matrix");
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return false;
  }
  glMultMatrixd(Pi);
  // Maps window x from 0..width and y from 0..height to -1..1, and depth from 0..1 to -1..1. In a
  // window 800 wide, x = 600 becomes 600 * 2 / 800 - 1 = 0.5.
  double V[16] = {0};
  V[0] = 2.0 / wwWidth();
  V[5] = 2.0 / wwHeight();
  V[10] = 2;
  V[12] = V[13] = V[14] = -1;
  V[15] = 1;
  glMultMatrixd(V);
  glGetDoublev(GL_PROJECTION_MATRIX, Q);
  // Indices 3, 11 and 15 lie in the bottom row of the column-major matrix and are reused to carry
  // the inverse projection's x and z scales and a fog mark. Points must therefore be transformed
  // with the upper three rows only.
  Q[15] = Pi[0];
  Q[11] = Pi[10];
  if (glIsEnabled(GL_FOG)) Q[3] = -1;
  if (settingOn("l_bug")) {
    for (int r = 0; r < 4; r++) wrou(" %9.3f %9.3f %9.3f %9.3f\n", Q[r], Q[4 + r], Q[8 + r], Q[12 + r]);
    wrou("\n");
  }
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return true;
}

// Walks the GL_3D_COLOR stream, where each vertex takes seven floats: x, y, z and four colour
// values.
void dumpFeedback(const float* b, int n) {
  wrou(" size=%d\n", n);
  auto vertex = [&](int& i) {
    // A vertex cut off by the end of the buffer moves i to n, which ends the loops without reading
    // past it.
    if (i + 7 > n) {
      i = n;
      return;
    }
    wrou(" xyz={%4.2f,%4.2f,%4.2f}  clr={%4.2f,%4.2f,%4.2f,%4.2f}\n", b[i], b[i + 1], b[i + 2],
         b[i + 3], b[i + 4], b[i + 5], b[i + 6]);
    i += 7;
  };
  for (int i = 0; i < n;) {
    int token = static_cast<int>(b[i++]);
    switch (token) {
      case GL_PASS_THROUGH_TOKEN:
        wrou("GL_PASS_THROUGH_TOKEN\n");
        if (i < n) wrou(" %4.2f\n", b[i++]);
        break;
      case GL_POINT_TOKEN: wrou("GL_POINT_TOKEN\n"); vertex(i); break;
      case GL_LINE_TOKEN: wrou("GL_LINE_TOKEN\n"); vertex(i); vertex(i); break;
      case GL_LINE_RESET_TOKEN: wrou("GL_LINE_RESET_TOKEN\n"); vertex(i); vertex(i); break;
      case GL_POLYGON_TOKEN: {
        int k = i < n ? static_cast<int>(b[i++]) : 0;
        wrou("GL_POLYGON_TOKEN   %d\n", k);
        for (int v = 0; v < k && i < n; v++) vertex(i);
        break;
      }
      case GL_BITMAP_TOKEN: wrou("GL_BITMAP_TOKEN\n"); vertex(i); break;
      case GL_DRAW_PIXEL_TOKEN: wrou("GL_DRAW_PIXEL_TOKEN\n"); vertex(i); break;
      case GL_COPY_PIXEL_TOKEN: wrou("GL_COPY_PIXEL_TOKEN\n"); vertex(i); break;
      default:
        // The length of an unknown record can't be told, so the walk can't find the next token and
        // stops.
        wrer("[631] unknown GL_TOKEN = %d", token);
        return;
    }
  }
}

}  // namespace

// Stereo matrix elements 0 and 8 from the stereo angle.
double* stereoShearMatrix() {
  double* S = sh->ext->data.stereoShear;
  // Writes elements 0 and 8 only, into storage shared through sh->ext; vkRedraw adds element 12
  // itself. An angle of 6 degrees gives 0.9945 and 0.1045, so x gains about a tenth of the eye
  // depth.
  double theta = settingReal("IMAGE.stereoAngle", 6) * kDegreeRad;
  S[0] = std::cos(theta);
  S[8] = std::sin(theta);
  return S;
}

// ---- redraw ----

int vkRedraw(int full) {
  if (!sh || !sh->ext || !sh->graphicsActive || !sh->ext->windowExists) return 1;
  if (!settingOn("GRAPHICS.l_redraw")) return 1;
  // Once the context has been switched, each later exit must call gfSaveContext_act, as the
  // up-and-down return does.
  const bool switched = sh->hostedGraphics != 0;
  if (switched && !gfSwitchContext_act()) return 1;
  const unsigned long long flags = full ? GF_FULL_RENDER : 0;
  if (vxSbsStereo) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vkSbsRender(flags);
  } else if (vxHdwStereo) {
    // Up-and-down stereo draws and swaps in its own path.
    if (stereoMode == 0) {
      vkUpanddownRedraw(full);
      if (switched) gfSaveContext_act();
      return 1;
    }
    const bool sharp = stereoMode == 3, stencil = stereoMode == 1 || sharp;
    // The stencil buffer is left out of this clear, unlike in the mono branch: the eye pattern in
    // it has to last from frame to frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (stereoMode == 2) glDrawBuffer(GL_BACK_LEFT);
    if (stencil) {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_EQUAL, 1, 1);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    // One eye; Sharp draws it twice, red and blue then green, with
    // opposite stencil tests.
    auto eye = [&](GLenum second) {
      // In mode 3 the stencil is 1 in even columns. The first eye puts red and blue there and
      // green in the odd columns; the second eye fills the opposite ones. Depth is cleared between
      // the passes so that the first does not hide the second.
      if (sharp) glColorMask(1, 0, 1, 1);
      vkRender(flags, 0);
      if (sharp) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glStencilFunc(second, 1, 1);
        glColorMask(0, 1, 0, 1);
        vkRender(flags, 0);
      }
    };
    eye(GL_NOTEQUAL);
    double P[16];
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    double* S = stereoMatrix();
    // Together with element 8 this shifts x by sin(angle) * (z + 1 / P[10]), which is zero at eye
    // depth z = -1 / P[10]: there the shift between the eyes vanishes.
    S[12] = std::sin(settingReal("IMAGE.stereoAngle", 6) * kDegreeRad) / P[10];
    glMatrixMode(GL_PROJECTION);
    glMultMatrixd(S);
    glMatrixMode(GL_MODELVIEW);
    // Only depth is cleared, because in the stencil modes the first eye's pixels are in the same
    // colour buffer.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (stereoMode == 2) glDrawBuffer(GL_BACK_RIGHT);
    if (stencil) glStencilFunc(GL_NOTEQUAL, 1, 1);
    eye(GL_EQUAL);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(P);
    glMatrixMode(GL_MODELVIEW);
    glDrawBuffer(GL_BACK);
    if (stencil) glDisable(GL_STENCIL_TEST);
    if (sharp) glColorMask(1, 1, 1, 1);
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (vxQuadro4) {
      // This driver shows only what was drawn into both back buffers.
      glDrawBuffer(GL_BACK_LEFT);
      vkRender(flags, 0);
      glClear(GL_DEPTH_BUFFER_BIT);
      glDrawBuffer(GL_BACK_RIGHT);
      vkRender(flags, 0);
    } else {
      vkRenderScene(full, 0, vxSceneAntialias);
    }
  }
  vkSwapBuffer();
  if (switched) gfSaveContext_act();
  return 1;
}

// ---- stereo stencil ----

void initStereoStencilMask(int width, int height) {
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilFunc(GL_ALWAYS, 1, 1);
  // Rows are packed at one byte a pixel; with GL's default alignment of 4, a width not divisible
  // by 4 would skew the pattern.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (width <= 0 || height <= 0) return;
  stencilPattern.assign(static_cast<size_t>(width) * height, 0);
  if (settingOn("l_bug")) wrou("initializing stereo stencil for mode %d\n", stereoMode);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      // Mode 3 marks even columns, other modes odd rows. 0xFF read as GL_BYTE is -1, whose low bit
      // is set, and the stencil tests look at that bit alone.
      bool on = stereoMode == 3 ? x % 2 == 0 : y % 2 == 1;
      stencilPattern[static_cast<size_t>(y) * width + x] = on ? 0xFF : 0;
    }
  drawPixelsAtCorner(width, height, GL_STENCIL_INDEX, GL_BYTE, stencilPattern.data());
  glFlush();
}

// Null until a pattern has been built; the pointer is good only until the next
// initStereoStencilMask.
const unsigned char* stereoStencilPattern() {
  return stencilPattern.empty() ? nullptr : stencilPattern.data();
}

// ---- resizing ----

int vkResize(int oldWidth, int oldHeight, int width, int height) {
  if (settingOn("l_bug")) wrou(" Resize>> %d %d     %d %d\n", oldWidth, oldHeight, width, height);
  if (width <= 0 || height <= 0 || oldWidth <= 0 || oldHeight <= 0) return 0;
  if (vxHdwStereo && (stereoMode == 1 || stereoMode == 3)) initStereoStencilMask(width, height);
  if (sh && sh->ext) sh->ext->minSide = static_cast<float>(width < height ? width : height);
  double rx = static_cast<double>(oldWidth) / width, ry = static_cast<double>(oldHeight) / height;
  if (vxSbsStereo)
    LeftWindowWidth = static_cast<int>(LeftWindowWidth / rx);
  else
    glViewport(0, 0, width, height);
  double sx = rx, sy = ry;
  // By default objects keep their size in pixels. With resizeKeepScale the picture follows the
  // height: going from 800x600 to 800x1200 gives sx = 1 / 0.5 = 2 and sy = 1, so it doubles in
  // both directions.
  if (settingOn("GRAPHICS.resizeKeepScale")) {
    sx = rx / ry;
    sy = 1;
  }
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  // Scales the x and y rows of the column-major matrix, offsets included, so the rest of the
  // projection survives the resize.
  for (int j = 0; j < 4; j++) {
    P[4 * j] *= sx;
    P[4 * j + 1] *= sy;
  }
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(static_cast<GLenum>(mode));
  gfSetFogDistances();
  return 1;
}

// ---- feedback capture ----

int gfFeedbackGrowth(int n) {
  // Sizes are in floats. Just below 262144 the step goes straight to 524288, since growing to
  // 262144 would gain little for another full render. gfRedraw stops above 33554431, so doubling
  // can't overflow an int.
  if (n < 200000) return 262144;
  if (n < 262144) return 524288;
  return 2 * n;
}

// The result lies in the scratch area or in sh->ext->feedback, so the caller must not free it. A
// heap result lasts until a later capture outgrows its buffer. Null means nothing is displayed, a
// matrix could not be inverted or memory ran out.
float* gfRedraw(int full, int* count, double* matrix, int lit) {
  if (count) *count = 0;
  if (!sh || !sh->graphicsActive) {
    wrer("[627] display something first");
    return nullptr;
  }
  if (matrix && !captureMatrix(matrix)) return nullptr;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  char* top = memali(&sh->scratchTop);
  long long room = (sh->scratch + sh->BufferSpace - top) / 4;
  int n = room > 0x7fffffff ? 0x7fffffff : static_cast<int>(room < 0 ? 0 : room);
  float* buffer = reinterpret_cast<float*>(top);
  bool scratch = true;
  int r;
  for (;;) {
    // GL requires the buffer to be set before feedback mode is entered, so this is repeated for
    // each new buffer.
    glFeedbackBuffer(n, GL_3D_COLOR, buffer);
    glRenderMode(GL_FEEDBACK);
    if (full && lit) {
      // With white ambient and black diffuse and specular, light 0 adds no shading that depends on
      // direction; the attribute push restores it afterwards.
      static const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
      glPushAttrib(GL_LIGHTING_BIT);
      glLightfv(GL_LIGHT0, GL_AMBIENT, white);
      glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
      glLightfv(GL_LIGHT0, GL_SPECULAR, black);
      vkRender(GF_CAPTURE | GF_FULL_RENDER, lit);
      glPopAttrib();
    } else {
      vkRender(full ? GF_CAPTURE | GF_FULL_RENDER : GF_CAPTURE, lit);
    }
    r = glRenderMode(GL_RENDER);
    // Leaving feedback mode returns the number of floats written, or a negative value on overflow;
    // then the whole scene is rendered again into a larger buffer.
    if (r >= 0 && r <= n) break;
    const double mb = n * 3.814697265625e-06;
    if (n > 33554431) {
      wrer("[630] max.size of buffer(%.2fMb) exceeded... Image will be incomplete!", mb);
      r = n;
      break;
    }
    if (settingOn("l_warn"))
      wrwarn(" Warning> [15]   size of buffer(%.2fMb) exceeded, trying to double\n", mb);
    int grown = gfFeedbackGrowth(n);
    // A heap buffer is replaced; the scratch area is not freed.
    std::free(g->feedback);
    // Cleared before allocating, so a failed allocation leaves no pointer to freed memory behind.
    g->feedback = nullptr;
    g->feedbackSize = 0;
    buffer = NNEW(float, grown);
    if (!buffer) return nullptr;
    g->feedback = buffer;
    g->feedbackSize = grown;
    scratch = false;
    n = grown;
  }
  if (count) *count = r;
  // Moves the scratch top past the r floats, so that the next user of the area does not overwrite
  // the result.
  if (scratch) sh->scratchTop = top + static_cast<size_t>(r) * 4;
  if (settingOn("l_bug")) dumpFeedback(buffer, r);
  return buffer;
}
