// The off-screen frame of a smooth tiled picture. Only one exists at a
// time; its names live here from captureFrameOpen to captureFrameClose.
#include "graphics/render/captureframe.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/render/glsetup.h"  // wwWidth

int vxCaptureFrames = 1;

namespace captureframe {

// Pixels of the largest frame: its colour and depth take 8 bytes a pixel
// (128 MiB at most), the capture's bands of read-back a few more rows. It
// holds the samples of a 1200 x 900 picture (3600 x 2700) in one tile.
const long long kFramePixels = 1LL << 24;

GLuint frame = 0, buffers[2] = {0, 0};
GLint windowViewport[4] = {0, 0, 0, 0};
double frameScale = 1;  // the frame's width over the window's

int gcd(int a, int b) { return b ? gcd(b, a % b) : a; }

// The framebuffer calls, looked up once (the GL headers declare them only
// for translation units that ask before the first include).
struct FrameCalls {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
};
FrameCalls calls;
bool looked = false, found = false;

template <class F>
void lookUp(F* f, const char* name) {
  *f = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  found = found && *f;
}

// Framebuffer objects: core since 3.0, else the extension.
bool haveFrames() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!(version && std::atoi(version) >= 3) && !(ext && std::strstr(ext, "GL_ARB_framebuffer_object")))
    return false;
  if (!looked) {
    looked = found = true;
    lookUp(&calls.genFramebuffers, "glGenFramebuffers");
    lookUp(&calls.deleteFramebuffers, "glDeleteFramebuffers");
    lookUp(&calls.bindFramebuffer, "glBindFramebuffer");
    lookUp(&calls.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    lookUp(&calls.checkFramebufferStatus, "glCheckFramebufferStatus");
    lookUp(&calls.genRenderbuffers, "glGenRenderbuffers");
    lookUp(&calls.deleteRenderbuffers, "glDeleteRenderbuffers");
    lookUp(&calls.bindRenderbuffer, "glBindRenderbuffer");
    lookUp(&calls.renderbufferStorage, "glRenderbufferStorage");
  }
  return found;
}

void clearErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
  }
}

void freeFrame() {
  if (frame) calls.deleteFramebuffers(1, &frame);
  if (buffers[0] || buffers[1]) calls.deleteRenderbuffers(2, buffers);
  frame = buffers[0] = buffers[1] = 0;
}

}  // namespace captureframe

using namespace captureframe;

bool captureFrameSize(int W, int H, int ww, int wh, int k, int* fw, int* fh) {
  if (!vxCaptureFrames || W <= 0 || H <= 0 || ww <= 0 || wh <= 0 || k <= 0) return false;
  GLint samples = 0, limit = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  // A multisampled window draws other pixels than a plain frame.
  if (samples > 0 || !haveFrames()) return false;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  limit = std::min({limit, viewport[0], viewport[1]});
  // The frame is (a m) x (b m): exactly the window's shape, so that
  // whatever the frame draws by the window's size keeps its proportions.
  const int g = gcd(ww, wh), a = ww / g, b = wh / g;
  const long long whole = std::max((W + a - 1) / a, (H + b - 1) / b);
  const long long cap = std::min({static_cast<long long>(std::sqrt(double(kFramePixels) / (double(a) * b))),
                                  static_cast<long long>(limit / a), static_cast<long long>(limit / b)});
  // m a multiple of k makes both sides multiples of k.
  const long long m = std::min((whole + k - 1) / k * k, cap / k * k);
  if (m <= g) return false;
  *fw = static_cast<int>(a * m);
  *fh = static_cast<int>(b * m);
  return true;
}

bool captureFrameOpen(int fw, int fh) {
  if (frame || fw <= 0 || fh <= 0 || !haveFrames()) return false;
  GLint alpha = 0, depth = 0, stencil = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  clearErrors();
  calls.genFramebuffers(1, &frame);
  calls.genRenderbuffers(2, buffers);
  calls.bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  calls.renderbufferStorage(GL_RENDERBUFFER, alpha > 0 ? GL_RGBA8 : GL_RGB8, fw, fh);
  // The window's depth precision, so that near surfaces meet as they do
  // in its tiles.
  const GLenum depthFormat = stencil > 0  ? GL_DEPTH24_STENCIL8
                             : depth > 24 ? GL_DEPTH_COMPONENT32
                             : depth > 16 ? GL_DEPTH_COMPONENT24
                                          : GL_DEPTH_COMPONENT16;
  calls.bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  calls.renderbufferStorage(GL_RENDERBUFFER, depthFormat, fw, fh);
  calls.bindRenderbuffer(GL_RENDERBUFFER, 0);
  calls.bindFramebuffer(GL_FRAMEBUFFER, frame);
  calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  calls.framebufferRenderbuffer(GL_FRAMEBUFFER, stencil > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, buffers[1]);
  if (calls.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
    // Out of memory or a format the GL lacks: the window's tiles instead.
    calls.bindFramebuffer(GL_FRAMEBUFFER, 0);
    freeFrame();
    clearErrors();
    return false;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glGetIntegerv(GL_VIEWPORT, windowViewport);
  glViewport(0, 0, fw, fh);
  frameScale = wwWidth() > 0 ? static_cast<double>(fw) / wwWidth() : 1;
  return true;
}

void captureFrameClose() {
  if (!frame) return;
  calls.bindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(windowViewport[0], windowViewport[1], windowViewport[2], windowViewport[3]);
  freeFrame();
  frameScale = 1;
}

double captureFrameScale() { return frame ? frameScale : 1; }

bool captureFrameBound() { return frame != 0; }
