// The outlines of a rectangle or lasso selection while it is dragged. They
// go straight into the front buffer; the rectangle's earlier outlines are
// erased from the picture saved in the back buffer at the drag's first
// step, copying only the rows and columns the previous outline covered.
#include "graphics/render/selbox.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/shell/interp/nametable.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/lights.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/redraw.h"

namespace {

// Pixel projection and outline state around a drawing step; undone by end.
struct PixelFrame {
  int W, H;
  int fog;
  PixelFrame(int width, int height) : fog(vxFog) {
    W = width, H = height;
    if (LeftWindowWidth > 0 && LeftWindowHeight > 0) W = LeftWindowWidth, H = LeftWindowHeight;
    if (W < 1) W = 1;
    if (H < 1) H = 1;
    glDisable(GL_DEPTH_TEST);
    if (fog) vkFog(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    const double P[16] = {2.0 / (W - 0.2), 0, 0, 0, 0, 2.0 / (H - 0.2), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    glLoadMatrixd(P);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gfLineWidth(1);
  }
  ~PixelFrame() {
    gfLineWidth(settingReal("lineWidth", 2));
    glFlush();
    glDrawBuffer(GL_BACK);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (fog) vkFog(1);
    glEnable(GL_DEPTH_TEST);
  }
};

void outlineColor() {
  float bg[4];
  gfBackgroundColor(bg);
  glColor4f(gfOutlineChannel(bg[0]), gfOutlineChannel(bg[1]), gfOutlineChannel(bg[2]), bg[3]);
}

// Copies the pixels of columns a..b and rows c..d (either order) from the
// read buffer to the same place in the draw buffer, clipped at the window.
void copyBack(int a, int b, int c, int d, int W, int H) {
  int x0 = std::max(0, std::min(a, b)), x1 = std::min(W - 1, std::max(a, b));
  int y0 = std::max(0, std::min(c, d)), y1 = std::min(H - 1, std::max(c, d));
  if (x1 < x0 || y1 < y0) return;
  glRasterPos2i(x0, y0);
  glCopyPixels(x0, y0, x1 - x0 + 1, y1 - y0 + 1, GL_COLOR);
}

// Erases the outline from the anchor to the previous corner: the rows and
// columns it used, except the parts the new outline draws over anyway.
void erase(int x0, int y0, int x1, int y1, int px, int py, int W, int H) {
  const int left = std::max(0, std::min(x0, px)), right = std::min(W - 1, std::max(x0, px));
  const int bottom = std::max(0, std::min(y0, py)), top = std::min(H - 1, std::max(y0, py));
  const int sx = std::max(right - left, 1), sy = std::max(top - bottom, 1);
  for (int row = bottom; row <= top; row += sy) {
    if (row != y1 && row != y0)
      copyBack(left, right, row, row, W, H);
    else if (static_cast<long long>(px - x1) * (px - x0) > 0)
      copyBack(std::max(0, x1), std::max(0, px), row, row, W, H);
  }
  for (int col = left; col <= right; col += sx) {
    if (col != x1 && col != x0)
      copyBack(col, col, bottom, top, W, H);
    else if (static_cast<long long>(py - y1) * (py - y0) > 0)
      copyBack(col, col, std::max(0, y1), std::max(0, py), W, H);
  }
}

}  // namespace

float gfOutlineChannel(float c) { return static_cast<float>(std::remainder(c, 1.0) + 0.5); }

void vkReshapeSelBox(int x0, int y0, int x1, int y1, int px, int py, int H, int W) {
  if (x1 == px && y1 == py) return;
  PixelFrame f(W, H);
  if (px == x0 && py == y0) {
    // The drag's first step: the front picture is kept in the back buffer.
    glReadBuffer(GL_FRONT);
    glDrawBuffer(GL_BACK);
    glRasterPos2i(0, 0);
    glCopyPixels(0, 0, f.W, f.H, GL_COLOR);
    glFlush();
  }
  glReadBuffer(GL_BACK);
  glDrawBuffer(GL_FRONT);
  erase(x0, y0, x1, y1, px, py, f.W, f.H);
  glFlush();
  outlineColor();
  glBegin(GL_LINE_LOOP);
  glVertex2i(x0, y0);
  glVertex2i(x1, y0);
  glVertex2i(x1, y1);
  glVertex2i(x0, y1);
  glEnd();
  glReadBuffer(GL_BACK);
}

void vkReshapeLasso(int, int, int x1, int y1, int px, int py, int H, int W) {
  if (x1 == px && y1 == py) return;
  PixelFrame f(W, H);
  glDrawBuffer(GL_FRONT);
  outlineColor();
  glBegin(GL_LINES);
  glVertex2i(px, py);
  glVertex2i(x1, y1);
  glEnd();
}
