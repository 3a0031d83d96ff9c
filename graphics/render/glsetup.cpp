// GL set-up of a shell's graphics (ginit, initGL, stipples, extension
// test), the colour palette with the background colour, setting lookups,
// and the renderer entry points the window calls every frame.
#include "graphics/render/glsetup.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "graphics/render/cursors.h"
#include "graphics/render/frame.h"
#include "graphics/render/glwindow.h"
#include "graphics/slides/images.h"
#include "graphics/render/lights.h"
#include "graphics/render/dotlist.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/redraw.h"
#include "graphics/display/strings.h"
#include "graphics/render/scene.h"
#include "graphics/render/textures.h"

unsigned char gfStipple[GF_STIPPLES][GF_STIPPLE_BYTES];
int vxQuadro4 = 0, vxIntelGraphics = 0, vxVGXT = 0;
int gfMaxViewport[2] = {0, 0};
int gfMaxTextureSize = 0;
int gfTextureNPOT = 0;
int vxSceneAntialias = 0;
int vxPostScript = 0;
int SPHERE_LI_OFF = 0, SKINCOLOR_LI_OFF = 0;
float alphaCorrect[4] = {0, 0, 0, 0};

namespace {

// The font of window texts (the loading frame's messages). Raster texts
// cannot be scaled, so the font is taken at the size they are drawn: 0.7
// of the 18-pixel face.
const char kWindowFont[] = "-adobe-helvetica-bold-r-normal--12-*-*-*-p-*-iso8859-1";

}  // namespace

// ---- settings ----

bool gfPreferenceIs(const char* name, const char* word) {
  const char* chosen = settingWord(name, nullptr);
  return chosen && strcmp(chosen, word) == 0;
}

double* gfRealArray(const char* name, int* size) {
  auto* r = static_cast<S_VADBAY*>(settingRecord(name, WD_RARRAY));
  if (size) *size = r ? r->size : 0;
  return r ? r->pt : nullptr;
}

double gfRealElement(const char* name, int i, double fallback) {
  int n = 0;
  double* v = gfRealArray(name, &n);
  return v && i >= 0 && i < n ? v[i] : fallback;
}

int wwWidth() {
  return sh && sh->ext && sh->ext->currentWindow ? sh->ext->currentWindow->width : 0;
}

int wwHeight() {
  return sh && sh->ext && sh->ext->currentWindow ? sh->ext->currentWindow->height : 0;
}

void drawPixelsAtCorner(int w, int h, unsigned format, unsigned type, const void* pixels) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRasterPos2f(-1, -1);
  glDrawPixels(w, h, format, type, pixels);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

// ---- palette ----

void gfBackgroundColor(float rgba[4]) {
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

bool extensionListHas(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  size_t n = strlen(name);
  for (const char* p = strstr(list, name); p; p = strstr(p + 1, name)) {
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
  for (int p = 0; p < GF_STIPPLES; p++)
    for (int row = 0; row < 32; row++)
      memset(&gfStipple[p][row * 4], rows[p][row % 8], 4);
}

void initGL() {
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, gfMaxViewport);
  vkSetLight(nullptr, -1);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  gfLineWidth(settingReal("lineWidth", 2));
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);

  float background[4];
  gfBackgroundColor(background);
  glClearColor(background[0], background[1], background[2], background[3]);
  glFogfv(GL_FOG_COLOR, background);
  glFogf(GL_FOG_DENSITY, 1);
  glFogi(GL_FOG_MODE, GL_LINEAR);

  const int width = wwWidth(), height = wwHeight();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (width != height && height != 0)
    glScalef(1, static_cast<float>(width) / static_cast<float>(height), 1);
  glMatrixMode(GL_MODELVIEW);
  double mirror[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  glLoadMatrixd(mirror);

  // Depth cueing from the sign of fogStart.
  vkFog(settingReal("fogStart", 0.3) > 0);
  // The switch is the process's, the enable the context's: a new context
  // of a second viewer starts with fog off whatever the switch says.
  if (vxFog)
    glEnable(GL_FOG);
  else
    glDisable(GL_FOG);
  gfSetFogDistances();

  itStipple();
  glNewList(12, GL_COMPILE);  // moves what follows out of view
  glTranslatef(10000, 0, 0);
  glEndList();
  if (sh && sh->ext) sh->ext->viewDepthShift = 0;
  const int grobSlots = sh ? sh->MnGrobs : 0;
  SPHERE_LI_OFF = 3 * grobSlots + 81349;
  SKINCOLOR_LI_OFF = 3 * grobSlots + 81350;
  // Bitmaps reach textures through the pixel maps: index 0 grey 0.5 with
  // alpha 0, index 1 white with alpha 1.
  const float grey[2] = {0.5f, 1.0f};
  glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 2, grey);
  glPixelMapfv(GL_PIXEL_MAP_I_TO_G, 2, grey);
  glPixelMapfv(GL_PIXEL_MAP_I_TO_B, 2, grey);
  static unsigned int scratchNames[GF_TEXTURES];
  gfMakeTextures(sh && sh->ext ? sh->ext->textures : scratchNames);
  gfMakeCrossList();

  gfTextureNPOT = isExtensionSupported("GL_ARB_texture_non_power_of_two");
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gfMaxTextureSize);
}

void gfResetInteraction() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  vxHdwStereo = 0;
  stereoMode = 0;
  LeftWindowWidth = LeftWindowHeight = 0;
  memset(g->interaction, 0, sizeof g->interaction);
  g->interaction[0] = 1;
  g->cursor = 0;
  g->ligandTab = 0;
  g->pickedPairDist = -1;
  g->distZoneMask = 0;
  g->colorBarPos[0] = 0.9f;
  g->colorBarPos[1] = 0.5f;
}

int ginit() {
  if (!sh || !sh->ext) return 0;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  gfResetInteraction();
  installDotLists();  // the dot surfaces compile GL lists from now on
  if (g->graphicsOff) return 1;
  if (!ginitX_act()) return 0;
  g->pickedPairDist = -1;
  g->distZoneMask = 0;
  g->backgroundIndex = 0;
  initGL();
  sh->graphicsActive = 1;
  rd_krcd(KR_FONTFLAG);
  stla_graphics_started();  // fonts and lists of strings made before
  LeftWindowWidth = LeftWindowHeight = 0;
  unsetTileView();
  g->nDotSurfaces = 0;
  // The 15-degree turn of helix cross-sections in the ribbon sweep.
  alphaCorrect[0] = 0.9659258f;
  alphaCorrect[1] = -0.25881904f;
  alphaCorrect[2] = 0.25881904f;
  alphaCorrect[3] = 0.9659258f;
  g->windowExists = 1;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  gfSetDriverFlags(renderer);
  setCurrentLogoImage();  // the logo and slide buttons into their textures
  vxVGXT = 0;
  vxPostScript = 0;
  if (settingOn("l_bug")) {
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
  // The new background colour of the palette just read.
  float background[4];
  gfBackgroundColor(background);
  glClearColor(background[0], background[1], background[2], background[3]);
  glFogfv(GL_FOG_COLOR, background);
  vkRecolorCursors();
  GF_WINDOW* window = g->currentWindow;
  gfLoadWindowFont(&g->windowFont, window->display, kWindowFont);
  return 1;
}

// ---- renderer entry points ----

