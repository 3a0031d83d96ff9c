// Least forms of the key-binding lookup and of the stereo switches.
#include "graphics/keymap_services.h"

#include <GL/gl.h>

#include "engine/shell/gfstate.h"
#include "engine/shell/vkshell.h"
#include "graphics/glsetup.h"   // wwWidth, wwHeight
#include "graphics/glwindow.h"  // stereoMode
#include "graphics/redraw.h"

// The whole lookup; what runs the pending command is the command loop's,
// which does not read it yet.
void vkBindKeyExec(int ctrl, int alt, int kind, int key) {
  if (!sh || key < 0) return;
  const int base = kind == 2 ? 12 : kind == 3 ? 22 : 0;
  const int limit = kind == 2 ? 10 : kind == 3 ? 26 : 12;
  if (key >= limit) return;
  const int entry = key + base + (alt ? 48 : 0) + (ctrl ? 96 : 0);
  if (entry >= S_VKSHELL_::VK_N_KEYS) return;
  const char* text = sh->keyText[entry];
  if (text && text[0]) sh->pendingKey = text;
}

namespace keymap_services {

bool hasWindow() { return sh && sh->ext && sh->graphicsActive && sh->ext->windowExists; }

// Multiplies the projection's y row by c.
void scaleProjectionY(double c) {
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  for (int j = 0; j < 4; j++) P[4 * j + 1] *= c;
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(static_cast<GLenum>(mode));
}

}  // namespace keymap_services

using namespace keymap_services;

// The window keeps its size (as under a desktop GUI): each view is half of
// it, with the projection's y halved to keep the aspect, and switching off
// puts the projection back. Leaves out the window's growth to the left on
// a desktop without a GUI and the zoom-out steps on the way back.
void vkSbsStereo(int on) {
  if (!hasWindow()) return;
  const int W = wwWidth(), H = wwHeight();
  vxHdwStereo = 0;
  if (on && !vxSbsStereo && W >= 2) {
    LeftWindowWidth = W / 2;
    LeftWindowHeight = H;
    vxSbsStereo = 1;
    scaleProjectionY(0.5);
  } else if (!on && vxSbsStereo) {
    glViewport(0, 0, W, H);
    LeftWindowWidth = LeftWindowHeight = 0;
    vxSbsStereo = 0;
    scaleProjectionY(2);
  }
}

// Leaves out up-and-down stereo (stereoMode 0), which needs the second
// window: there the switch does nothing.
void vkHdwStereo(int on) {
  if (!hasWindow() || (!on && !vxHdwStereo) || stereoMode == 0) return;
  if (on && vxSbsStereo) vkSbsStereo(0);
  if (on && (stereoMode == 1 || stereoMode == 3)) initStereoStencilMask(wwWidth(), wwHeight());
  vxHdwStereo = on ? 1 : 0;
}
