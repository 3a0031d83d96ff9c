// Picking of pair-distance sets: the pair geometry is drawn into a 2D GL
// feedback buffer sized from the total pair count and scanned once. Lines
// count within 5 pixels (and up to 5 pixels beyond their ends); a label box
// that holds the point replaces the best line, so a label drawn over a
// line wins.
#include "graphics/display/pairpick.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/fontreg.h"  // stla_get_main_font
#include "graphics/display/pairdraw.h"
#include "graphics/display/strings.h"  // textWidth
#include "tables/shell/pitem.h"

namespace pairpick {

const float kReach = 5.0f;

struct Placed {
  VekPairDist* set;
  S_VAPTAY* variable;
  int item;
};

// The user sets in iteration order with their variables and items.
std::vector<Placed> userSets() {
  std::vector<Placed> out;
  VekPairDist::forEachUserSet([&](VekPairDist* s) { out.push_back({s, nullptr, -1}); });
  size_t k = 0;
  for (int v = sh->nSysParrays; v < sh->nParrays && k < out.size(); v++) {
    S_VAPTAY* p = &sh->vaptay[v];
    if (p->itemKind != PT_LABEL3D || !p->pt) continue;
    for (int i = 0; i < p->size && k < out.size(); i++)
      if (p->pt[i] == out[k].set) out[k].variable = p, out[k++].item = i;
  }
  return out;
}

// Whether the point (x, y) lies in the label box of the pair anchored at
// (px, py); *distance gets the distance from the box's lower left corner.
bool inLabelBox(const VekPairDist& set, const AtomPair& pair, float px, float py, float x, float y,
                float* distance) {
  float ox = 0, oy = 0;
  pair.getLabelOffsetXY(&ox, &oy, false, 0);
  px += ox;
  py += oy;
  const S_STLA* r = pair.label.record();
  float width, bottom, top;
  if (!r || !r->text) {
    const S_FONT* font = &sh->ext->labelFonts[GF_ATOM_FONT];
    KivString value = pair.getBondLabel(set.type);
    width = static_cast<float>(textWidth(value.c_str() ? value.c_str() : "", font, nullptr));
    bottom = py;
    top = py + font->size;
  } else {
    const S_FONT* main = stla_get_main_font(r);
    top = py + (main ? std::ceil(main->size) : 0.0f);
    bottom = top - static_cast<float>(pair.label.textHeight());
    width = static_cast<float>(pair.label.textWidth());
  }
  if (x < px || x > px + width || y < bottom || y > top) return false;
  *distance = std::hypot(x - px, y - bottom);
  return true;
}

}  // namespace pairpick

int vkPickPairDist(int what, int x, int y, S_VAPTAY** sets, int* item) {
  using namespace pairpick;
  if (sets) *sets = nullptr;
  if (item) *item = -1;
  if (!sh || !sh->ext) return -1;
  const int n = VekPairDist::countSizeAll();
  const long long size = static_cast<long long>((what & 0x1) ? 7 : 2) * n + ((what & 0x2) ? 3LL * n : 0);
  if (size <= 0 || size > 0x7fffffff) return -1;
  float* buffer = static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(size)));
  if (!buffer) return wrer("[4056] not enough memory for feedback.\n"), -1;
  const std::vector<Placed> placed = userSets();
  glFeedbackBuffer(static_cast<GLsizei>(size), GL_2D, buffer);
  glRenderMode(GL_FEEDBACK);
  for (const Placed& p : placed) pairdist_gl_render_feedback(p.set, what);
  const int count = glRenderMode(GL_RENDER);
  int bestSet = -1, bestPair = -1;
  if (count > 2 * n) {
    float best = kReach;
    size_t setNo = 0;
    int pairNo = 0;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (int k = 0; k < count;) {
      const int token = static_cast<int>(buffer[k]);
      if ((token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) && k + 4 < count) {
        const float x1 = buffer[k + 1], y1 = buffer[k + 2], x2 = buffer[k + 3], y2 = buffer[k + 4];
        k += 5;
        const float dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
        if (l2 <= 1e-10f) continue;
        const float l = std::sqrt(l2);
        const float e = std::fabs((fx - x1) * dy - (fy - y1) * dx) / l;
        const float t = ((fx - x1) * dx + (fy - y1) * dy) / l;
        if (e < best && t >= -kReach && t <= l + kReach) {
          best = e;
          bestSet = static_cast<int>(setNo);
          bestPair = pairNo;
        }
      } else if (token == GL_POINT_TOKEN && k + 2 < count) {
        const float px = buffer[k + 1], py = buffer[k + 2];
        k += 3;
        float d = 0;
        if (setNo < placed.size() && pairNo < placed[setNo].set->pairs.size() &&
            inLabelBox(*placed[setNo].set, placed[setNo].set->pairs[pairNo], px, py, fx, fy, &d)) {
          best = d;
          bestSet = static_cast<int>(setNo);
          bestPair = pairNo;
        }
      } else if (token == GL_PASS_THROUGH_TOKEN && k + 1 < count) {
        if (buffer[k + 1] == 1.0f) {
          setNo++;
          pairNo = 0;
        } else {
          pairNo++;
        }
        k += 2;
      } else {
        k++;
      }
    }
  }
  std::free(buffer);
  if (bestSet < 0 || static_cast<size_t>(bestSet) >= placed.size()) return -1;
  if (sets) *sets = placed[static_cast<size_t>(bestSet)].variable;
  if (item) *item = placed[static_cast<size_t>(bestSet)].item;
  return bestPair;
}
