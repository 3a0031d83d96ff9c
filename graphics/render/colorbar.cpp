// The colour-bar legend: 17 steps of the current rainbow as one quad strip
// at the bar's anchor in window coordinates, the values (or the user's
// labels) at both ends, and a zero mark when the range crosses zero with
// ends of similar size.
#include "graphics/render/colorbar.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/io/write/vectorps.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/strings.h"
#include "graphics/render/glsetup.h"

namespace colorbar {

// GRAPHICS.rainbowBarStyle
enum { STYLE_LEFT = 0, STYLE_RIGHT = 1, STYLE_NO_TEXT = 2, STYLE_NO_BAR = 3 };

const float kDepth = -0.9999f;
const float kWidth = 0.03f, kHeight = 0.4f;

// GRAPHICS.rainbowBarLabels split at "/"; fewer than two parts are none.
std::vector<std::string> barLabels() {
  const std::string text = ffString("GRAPHICS.rainbowBarLabels", "");
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find('/', from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  if (parts.size() < 2) parts.clear();
  return parts;
}

const S_FONT* atomFont() { return &sh->ext->labelFonts[GF_ATOM_FONT]; }

int atomList() { return atomFont()->slot >= 0 ? atomFont()->slot : 0; }

// Palette entry i as a colour, the last entry for one beyond the palette.
void entryColour(int i, float rgb[3]) {
  if (i < 0) i = 0;
  if (i >= KR_SIZE) i = KR_SIZE - 1;
  rgb[0] = kr[i].r, rgb[1] = kr[i].g, rgb[2] = kr[i].b;
}

struct Layout {
  int style;
  float x, y;   // anchor
  float W, H;   // window size in pixels
  float shift;  // vertical label shift
  // x of a label: right of the bar, or its width left of the anchor.
  float labelX(const char* text) const {
    if (style == STYLE_RIGHT) return x + kWidth + 5 / W;
    return x - 2 * textWidth(text, atomFont(), nullptr) / W;
  }
};

void label(const Layout& l, const char* text, int colour, float y, int token) {
  float rgb[3];
  entryColour(colour, rgb);
  // A window text in the flat-screen scale; the token marks it for the
  // vector capture.
  printString(text, atomList(), -1, rgb, token, GF_TEXT_FLAT, l.labelX(text), y - l.shift, GF_WINDOW_Z);
}

std::string value(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

// The "0" and its tick where the range crosses zero; only when the ends
// lie within about a factor of ten of each other.
void zeroMark(const Layout& l, double lo, double hi, int base) {
  if (!(lo * hi < 0) || !(std::fabs(std::log(std::fabs(hi)) - std::log(std::fabs(lo))) < 2.3)) return;
  const double f = lo / (lo - hi);
  const float y = static_cast<float>(l.y + kHeight * f);
  label(l, "0", base + static_cast<int>(nRainbow * f), y, PS_MARK_BAR_ZERO);
  glBegin(GL_LINES);
  glVertex3f(l.x + kWidth + 4 / l.W, y, kDepth);
  glVertex3f(l.x - 4 / l.W, y, kDepth);
  glEnd();
}

}  // namespace colorbar

using namespace colorbar;

void compileBar() {
  if (!sh || !sh->ext || !sh->graphicsActive) return;  // no GL context to hold the list
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (glIsList(LIST_COLOR_BAR)) glDeleteLists(LIST_COLOR_BAR, 1);
  const int style = settingChoice("GRAPHICS.rainbowBarStyle", STYLE_NO_BAR);
  if (style == STYLE_NO_BAR) return;
  const int base = nkr + 128;
  Layout l;
  l.style = style;
  l.W = static_cast<float>(wwWidth() > 0 ? wwWidth() : 1);
  l.H = static_cast<float>(wwHeight() > 0 ? wwHeight() : 1);
  l.x = g->colorBarPos[0];
  l.y = g->colorBarPos[1];
  // The anchor entry carries the bar's pick box in pixels.
  S_STLA& a = g->strings[GF_BAR_STRING];
  a.x = l.x;
  a.y = l.y;
  a.z = kDepth;
  a.ascent = static_cast<short>(std::ceil(kHeight * l.H * 0.5f));
  a.descent = 0;
  a.width = static_cast<short>(std::ceil(kWidth * l.W * 0.5f));

  glNewList(LIST_COLOR_BAR, GL_COMPILE);
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i <= 16; i++) {
    float rgb[3];
    entryColour(base + (nRainbow - 1) * i / 16, rgb);
    glColor3fv(rgb);
    const float y = l.y + 0.025f * i;
    glVertex3f(l.x + kWidth, y, kDepth);
    glVertex3f(l.x, y, kDepth);
  }
  glEnd();
  const std::vector<std::string> labels = barLabels();
  const double lo = g->colorBarRange[0], hi = g->colorBarRange[1];
  const bool range = lo != DBL_MAX;
  if ((style == STYLE_LEFT || style == STYLE_RIGHT) && (range || !labels.empty())) {
    l.shift = 0.25f * static_cast<float>(g->labelFonts[GF_STRING_FONT].ascent) / l.H;
    const std::string bottom = labels.empty() ? value(lo) : labels.front();
    const std::string top = labels.empty() ? value(hi) : labels.back();
    label(l, bottom.c_str(), base, l.y, PS_MARK_BAR_START);
    label(l, top.c_str(), base + nRainbow - 1, l.y + kHeight, PS_MARK_BAR_END);
    if (labels.empty()) zeroMark(l, lo, hi, base);
  }
  glEndList();
}

void autopositionRainbowBar() {
  if (!sh || !sh->ext || !sh->graphicsActive) return;
  const std::vector<std::string> labels = barLabels();
  if (labels.empty()) return;
  int widest = 0;
  for (const std::string& s : labels) {
    const int w = textWidth(s.c_str(), atomFont(), nullptr);
    if (w > widest) widest = w;
  }
  const int W = wwWidth();
  const float t = W == 0 ? 0.1f : 2.0f * widest / W;
  float& x = sh->ext->colorBarPos[0];
  switch (settingChoice("GRAPHICS.rainbowBarStyle", STYLE_NO_BAR)) {
    case STYLE_LEFT: x = std::fmin(1.0f, std::fmax(x, t - 0.98f)); break;
    case STYLE_RIGHT: x = std::fmax(-1.0f, std::fmin(x, 0.95f - t)); break;
    default: break;
  }
}
