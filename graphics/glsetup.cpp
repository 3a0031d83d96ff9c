// GL set-up of a shell's graphics (ginit, initGL, stipples, extension
// test), the colour palette with the background colour, setting lookups,
// and the renderer entry points the window calls every frame.
#include "graphics/glsetup.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/forcefield/colortable.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "graphics/glwindow.h"

// Brings up OpenGL for a shell: ginit has ginitX_act prepare the window, then initGL sets the
// fixed state, the projection, fog and stipples and fills the driver limits kept in the globals
// here. Settings are read through typed getters that share settingRecord and give a fallback when
// a name is absent or of another type. vkResize repeats the projection part of initGL for a new
// window size, so the two must keep the same aspect rule. The GL calls need a current context.
unsigned char gfStipple[GF_STIPPLES][GF_STIPPLE_BYTES];
int vxQuadro4 = 0, vxIntelGraphics = 0, vxVGXT = 0;
int gfMaxViewport[2] = {0, 0};
int gfMaxTextureSize = 0;
int gfTextureNPOT = 0;
float gfMouseRotationScale = 0;
int vxSceneAntialias = 0;

namespace {

// The font of window texts (the loading frame's messages). Raster texts
// cannot be scaled, so the font is taken at the size they are drawn: 0.7
// of the 18-pixel face.
const char kWindowFont[] = "-adobe-helvetica-bold-r-normal--12-*-*-*-p-*-iso8859-1";

// The type check is what makes the callers' casts valid: a record of any other type comes back as
// null, as does any lookup without a shell.
void* settingRecord(const char* name, int type) {
  if (!sh) return nullptr;
  int found = 0;
  void* record = fnimnaValue(name, &found);
  return found == type ? record : nullptr;
}

}  // namespace

// ---- settings ----

bool gfLogicalSetting(const char* name) {
  auto* r = static_cast<S_VALO*>(settingRecord(name, WD_LOGICAL));
  return r && r->value;
}

void gfSetLogicalSetting(const char* name, int value) {
  // An absent setting is not created; the call then does nothing. Any nonzero value is stored as
  // 1.
  if (auto* r = static_cast<S_VALO*>(settingRecord(name, WD_LOGICAL))) r->value = value != 0;
}

double gfRealSetting(const char* name, double fallback) {
  auto* r = static_cast<S_VADB*>(settingRecord(name, WD_REAL));
  return r ? r->value : fallback;
}

int gfPreferenceIndex(const char* name, int fallback) {
  auto* r = static_cast<S_VAPREF*>(settingRecord(name, WD_PREFERENCE));
  return r ? r->current : fallback;
}

bool gfPreferenceIs(const char* name, const char* word) {
  auto* r = static_cast<S_VAPREF*>(settingRecord(name, WD_PREFERENCE));
  // The index is checked against the item count before the item is read, so a preference with no
  // valid choice matches no word.
  return r && r->current >= 0 && r->current < r->nItems && r->items[r->current] &&
         strcmp(r->items[r->current], word) == 0;
}

// ---- palette ----

void gfBackgroundColor(float rgba[4]) {
  // Opaque black is written first, so the early return without a palette or shell still leaves a
  // usable colour.
  rgba[0] = rgba[1] = rgba[2] = 0;
  rgba[3] = 1;
  if (nkr <= 0 || !sh || !sh->ext) return;
  const S_KRCD* c = fukrna(sh->ext->backgroundIndex);
  rgba[0] = c->r;
  rgba[1] = c->g;
  rgba[2] = c->b;
  rgba[3] = c->a;
}

// ---- driver facts ----

void gfSetDriverFlags(const char* renderer) {
  vxQuadro4 = renderer && strstr(renderer, "Quadro4");
  vxIntelGraphics = renderer && strstr(renderer, "Intel");
}

// Matches whole words in a blank-separated list. Looking for GL_EXT_texture in "GL_EXT_texture3D
// GL_EXT_texture", the first hit is followed by "3" and is passed over, the second ends the list
// and counts.
bool extensionListHas(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  size_t n = strlen(name);
  for (const char* p = strstr(list, name); p; p = strstr(p + 1, name)) {
    // The test for the list's start must come first, or p[-1] would read before the string.
    bool starts = p == list || p[-1] == ' ';
    bool ends = p[n] == ' ' || p[n] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

bool isExtensionSupported(const char* name) {
  return extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// ---- set-up ----

void itStipple() {
  static const unsigned char rows[GF_STIPPLES][8] = {
      {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
      {0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55},
      {0xEE, 0xBB, 0xDD, 0x77, 0xEE, 0xBB, 0xDD, 0x77},
      {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
      {0x66, 0x99, 0x66, 0x99, 0x66, 0x99, 0x66, 0x99}};
  // Each pattern has 8 rows of one byte, repeated to the 32 x 32 bits of a GL polygon stipple: row
  // 9 takes entry 1 and fills bytes 36 to 39.
  for (int p = 0; p < GF_STIPPLES; p++)
    for (int row = 0; row < 32; row++)
      memset(&gfStipple[p][row * 4], rows[p][row % 8], 4);
}

void initGL() {
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, gfMaxViewport);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glLineWidth(static_cast<float>(gfRealSetting("lineWidth", 2)));
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);

  // Fog and clearing share one colour, so that fogged parts fade into the background.
  float background[4];
  gfBackgroundColor(background);
  glClearColor(background[0], background[1], background[2], background[3]);
  glFogfv(GL_FOG_COLOR, background);
  glFogf(GL_FOG_DENSITY, 1);
  glFogi(GL_FOG_MODE, GL_LINEAR);

  int width = 0, height = 0;
  if (sh && sh->ext && sh->ext->currentWindow) {
    width = sh->ext->currentWindow->width;
    height = sh->ext->currentWindow->height;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Keeps x and y units equal on screen: at 800 x 400, y is scaled by 2, so one unit covers 400
  // pixels both ways. A height of 0 would divide by zero.
  if (width != height && height != 0)
    glScalef(1, static_cast<float>(width) / static_cast<float>(height), 1);
  glMatrixMode(GL_MODELVIEW);
  // Negates z. The projection does not touch depth, so points with larger model z get smaller
  // depth values and lie in front.
  double mirror[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  glLoadMatrixd(mirror);

  // Depth cueing from fogStart.
  double fogStart = gfRealSetting("fogStart", 0.3);
  if (fogStart > 0)
    glEnable(GL_FOG);
  else
    glDisable(GL_FOG);
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  // P[10] is the depth scale of the projection and a divisor below. It is 1 after the set-up
  // above, so a fogStart of 0.3 gives a GL fog start of 1.4 with the end at 0.
  if (P[10] != 0) {
    glFogf(GL_FOG_END, 0);
    glFogf(GL_FOG_START, static_cast<float>((2 - 2 * std::fabs(fogStart)) / P[10]));
    if (gfLogicalSetting("l_bug"))
      printf("new fog_end %f, fog_start %f\n", (P[14] - 1) / P[10],
             (P[14] + 1 - 2 * std::fabs(fogStart)) / P[10]);
  }

  itStipple();
  // GL_COMPILE only records the translation; the current matrix stays as it is until the list is
  // called.
  glNewList(12, GL_COMPILE);  // moves what follows out of view
  glTranslatef(10000, 0, 0);
  glEndList();

  gfTextureNPOT = isExtensionSupported("GL_ARB_texture_non_power_of_two");
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gfMaxTextureSize);
}

int ginit() {
  if (!sh || !sh->ext) return 0;
  if (!ginitX_act()) return 0;
  // Must be set before initGL, which takes the clear and fog colours from this palette index.
  sh->ext->backgroundIndex = 0;
  initGL();
  sh->graphicsActive = 1;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  gfSetDriverFlags(renderer);
  vxVGXT = 0;
  if (gfLogicalSetting("l_bug")) {
    // glGetString can return null, which must not reach a %s.
    auto text = [](GLenum what) {
      const char* s = reinterpret_cast<const char*>(glGetString(what));
      return s ? s : "";
    };
    wrou("#####\n");
    wrou(" GL_VENDOR     = %s\n", text(GL_VENDOR));
    wrou(" GL_RENDERER   = %s\n", text(GL_RENDERER));
    wrou(" GL_VERSION    = %s\n", text(GL_VERSION));
    wrou(" GL_EXTENSIONS = %s\n", text(GL_EXTENSIONS));
    wrou("#####\n");
  }
  GF_WINDOW* window = sh->ext->currentWindow;
  gfLoadWindowFont(&sh->ext->windowFont, window->display, kWindowFont);
  return 1;
}

// ---- renderer entry points ----

int vkRenderScene(int, int, int) { return 1; }

int renderBackgroundImage() { return 1; }

bool hasBackgroundImage() { return false; }

bool rockView() { return true; }

int vkResize(int, int, int width, int height) {
  // Refused before any GL call, so the old viewport stays and the division below never meets a
  // zero height.
  if (width <= 0 || height <= 0) return 0;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (width != height) glScalef(1, static_cast<float>(width) / static_cast<float>(height), 1);
  // Later matrix calls expect the modelview matrix to be current.
  glMatrixMode(GL_MODELVIEW);
  return 1;
}
