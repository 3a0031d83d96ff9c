// dsSetView: an identical view changes nothing, a view stored for another
// window size is enlarged along one axis so the scene is never shrunk, and
// an animated setting draws the interpolated views paced by the clock and
// ends on its target view.
#include "graphics/render/setview.h"

#include <GL/gl.h>

#include <sys/time.h>

#include <cctype>   // for tolower
#include <cstring>  // for memcpy

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/interpolate.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"

namespace {

// Two view numbers are the same within this.
const double kSameView = 1.1754943508222875e-32;

void loadMatrices(const double* v) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(v + GF_VIEW_PROJECTION);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(v + GF_VIEW_MODELVIEW);
}

long long microsecondsSince(const timeval& t0) {
  timeval t;
  gettimeofday(&t, nullptr);
  return (t.tv_sec - t0.tv_sec) * 1000000LL + (t.tv_usec - t0.tv_usec);
}

}  // namespace

int viewDuration(int ms) {
  // A page's script runs on the browser's thread: its animations are short.
  return pageInput() && ms > GF_PAGE_VIEW_MS ? GF_PAGE_VIEW_MS : ms;
}

int viewWidth() { return vxSbsStereo ? LeftWindowWidth : wwWidth(); }
int viewHeight() { return wwHeight(); }

int dsSetView(const double* a, const double* b, int n, int duration, const char* axis,
              unsigned long long redraw) {
  if (!sh || !sh->graphicsActive || !sh->ext) return wrer("[1190] no graphics to set view");
  if (!a) {
    static const double kX[16] = {0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    static const double kY[16] = {0, 1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    static const double kDiagonal[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    int c = axis ? tolower(static_cast<unsigned char>(axis[0])) : 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(c == 'x' ? kX : c == 'y' ? kY : kDiagonal);
    vkRedraw(1);
    return 1;
  }
  double current[GF_VIEW_SIZE] = {0};
  const bool haveCurrent = getView(current) != 0;
  if (duration <= 0) {
    if (n <= 0) return 1;
    if (haveCurrent) {
      int m = n < GF_VIEW_SIZE ? n : GF_VIEW_SIZE;
      bool same = true;
      for (int i = 0; i < m && same; i++) same = a[i] - current[i] <= kSameView && current[i] - a[i] <= kSameView;
      if (same) return 1;
    }
    if (n < GF_VIEW_HEIGHT + 1) return wrer("[2570] wrong arguments of  %s  command", "set");
    loadMatrices(a);
    const int W = viewWidth(), H = viewHeight();
    const int storedW = static_cast<int>(a[GF_VIEW_WIDTH]), storedH = static_cast<int>(a[GF_VIEW_HEIGHT]);
    if ((storedW != W || storedH != H) && storedW > 0 && H > 0) {
      double ratio = a[GF_VIEW_HEIGHT] * W / (H * a[GF_VIEW_WIDTH]);
      glMatrixMode(GL_PROJECTION);
      if (ratio < 1)
        glScaled(1 / ratio, 1, 1);
      else if (ratio > 1)
        glScaled(1, ratio, 1);
      glMatrixMode(GL_MODELVIEW);
    }
    sh->ext->viewDepthShift = n > GF_VIEW_DEPTH ? a[GF_VIEW_DEPTH] : 0;
    gfSetFogDistances();
    if (redraw) vkRedraw(1);
    return 1;
  }
  duration = viewDuration(duration);
  // The frames read the matrices and the size of both arrays.
  if (n < GF_VIEW_HEIGHT + 1) return wrer("[2570] wrong arguments of  %s  command", "set");
  if (!b && !haveCurrent) return 0;
  const double* from = b ? a : current;
  const double* to = b ? b : a;
  const double D = duration * 1000.0;
  const double f0 = b ? 0 : (50000 / D < 1 ? 50000 / D : 1);
  timeval t0;
  gettimeofday(&t0, nullptr);
  double f = f0;
  for (;;) {
    renderInterpolatedView(from, to, f, 1);
    if (f == 1) break;
    f = microsecondsSince(t0) / D + f0;
    if (f > 1) {
      renderInterpolatedView(from, to, 1, 1);
      break;
    }
    if (sh->userInterrupt) break;
  }
  if (!b) sh->ext->viewDepthShift = n > GF_VIEW_DEPTH ? a[GF_VIEW_DEPTH] : 0;
  return 1;
}
