// Least forms of the pair-distance drawing that picking uses; they stand
// in until the drawing family lands. The feedback draws every pair's line
// and its label anchor at the midpoint of its first two atoms.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "engine/objects/pairdist.h"
#include "graphics/pairdraw.h"

namespace paircmd_services {

bool skipped(const AtomPair& p) { return (p.flags & (APB_UNDISPLAYED | APB_ATOMS_MISSING)) != 0; }

bool linesKind(int kind) { return kind == ADIST_DISTANCE || kind == ADIST_HBOND || kind == ADIST_DRESTRAINT; }

}  // namespace paircmd_services

// Emits n - 1 pass-through markers of 0 between n pairs and a final 1, so a reader of the feedback
// buffer can tell which pair a vertex belongs to. Bit 0x1 of what asks for lines, 0x2 for label
// points.
__attribute__((weak)) void pairdist_render_feedback(VekPairDist* set, int what) {
  using namespace paircmd_services;
  const bool lines = (what & 0x1) && linesKind(set->type);
  const bool labels = (what & 0x2) != 0;
  if (!lines && !labels) {
    // The end marker is sent even when there is nothing to draw.
    glPassThrough(1.0f);
    return;
  }
  set->prepareCoordinates();
  const int n = set->pairs.size();
  for (int i = 0; i < n; i++) {
    const AtomPair& p = set->pairs[i];
    const unsigned int w = p.shownMask();
    if (!skipped(p) && p.atoms.size() >= 2) {
      const double* a = p.atoms[0].xyz;
      const double* b = p.atoms[1].xyz;
      if (lines && (w & (PD_WIRE | PD_BALL | PD_DOT))) {
        glBegin(GL_LINES);
        glVertex3dv(a);
        glVertex3dv(b);
        glEnd();
      }
      if (labels && (w & (PD_LABEL | PD_NUMBER))) {
        double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        // The label's own offset shifts the midpoint: ends at x = 0 and 2 with an offset of 0.5
        // put the point at 1.5.
        if (const S_STLA* r = p.label.record()) m[0] += r->x, m[1] += r->y, m[2] += r->z;
        glBegin(GL_POINTS);
        glVertex3dv(m);
        glEnd();
      }
    }
    // Stands outside the test above so that a skipped pair still counts: with the second of three
    // hidden, the markers remain 0, 0, 1.
    if (i + 1 < n) glPassThrough(0.0f);
  }
  glPassThrough(1.0f);
}

__attribute__((weak)) KivString pairdist_bond_label(const AtomPair& pair, int kind) {
  if ((kind != ADIST_DISTANCE && kind != ADIST_HBOND) || pair.atoms.size() < 2) return KivString();
  const double* a = pair.atoms[0].xyz;
  const double* b = pair.atoms[1].xyz;
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  char text[32];
  // Differences of 1, 2 and 2 give the text 3.0.
  std::snprintf(text, sizeof text, "%.1f", std::sqrt(dx * dx + dy * dy + dz * dz));
  return KivString(text);
}

__attribute__((weak)) void pairdist_label_offset_xy(const AtomPair& pair, float* x, float* y) {
  // Both offsets are 0.1 when the pair's mask includes PD_WIRE, else 0.
  const float o = (pair.shownMask() & PD_WIRE) ? 0.1f : 0.0f;
  if (x) *x = o;
  if (y) *y = o;
}
