// The graphic-string picker: which string of the shell's table lies under
// the pointer, found by feedback on the strings' anchors, and the picture
// redrawn without the picked string for the drag that follows.
#include <GL/gl.h>

#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/strings.h"
#include "graphics/render/frame.h"
#include "graphics/render/pick.h"

namespace pickstring {

// The picker's own buffer: the table's 66 anchors need 6 floats each.
const int kStringFeedbackFloats = 1320;

// The table entries a pick looks at, in order: the graphic strings in
// use, then the alignment-cursor string and the colour-bar anchor.
int candidateEntries(const GF_WINDOW_DATA_EXT* g, int* entries) {
  int n = 0;
  const int count = g->nGraphicStrings < GF_MAX_STRINGS ? g->nGraphicStrings : GF_MAX_STRINGS;
  for (int k = 0; k < count; k++) entries[n++] = k;
  entries[n++] = GF_CURSOR_STRING;
  entries[n++] = GF_BAR_STRING;
  return n;
}

// A pick box that could never be hit (a string measured before its font
// was built, or a record read from a page) gets a small one that can, and
// keeps it.
void repairJammed(S_STLA* s, int entry, bool trace) {
  if (s->ascent >= 1 && s->descent >= 0 && s->width >= 1) return;
  if (trace)
    wrou(" XXXXXX> string label #%-2d is jammed: ascent=%4d, descent=%4d, width=%4d\n", entry, s->ascent,
         s->descent, s->width);
  s->ascent = 10;
  s->descent = 0;
  s->width = 10;
}

// Sends the anchors of the shown candidates in feedback mode with the
// matrices as identity (anchors are in normalised window coordinates);
// the number of floats written, -1 on overflow.
int sendAnchors(GF_WINDOW_DATA_EXT* g, const int* shown, int n, float* buffer) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // After a frame that placed a raster position the driver returns its
  // first feedback vertex through a stale viewport: one point is sent and
  // dropped first.
  glFeedbackBuffer(kStringFeedbackFloats, GL_3D, buffer);
  glRenderMode(GL_FEEDBACK);
  glBegin(GL_POINTS);
  glVertex3f(0, 0, 0);
  glEnd();
  glRenderMode(GL_RENDER);
  glFeedbackBuffer(kStringFeedbackFloats, GL_3D, buffer);
  glRenderMode(GL_FEEDBACK);
  for (int i = 0; i < n; i++) {
    const S_STLA& s = g->strings[shown[i]];
    glBegin(GL_POINTS);
    glVertex3f(s.x, s.y, s.z);
    glEnd();
    glPassThrough(static_cast<float>(shown[i]));
  }
  const int got = glRenderMode(GL_RENDER);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  return got;
}

// The scene drawn in full without string entry into the back buffer, so
// that a drag moves the string over an unchanged picture.
void redrawWithout(GF_WINDOW_DATA_EXT* g, int entry) {
  S_STLA& s = g->strings[entry];
  const unsigned saved = s.dsw[0];
  s.dsw[0] &= ~1u;
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vkRender(GF_FULL_RENDER, 0);
  s.dsw[0] = saved;
  glDrawBuffer(static_cast<GLenum>(drawBuffer));
  glFlush();
}

}  // namespace pickstring

using namespace pickstring;

int vkPickLabel(int x, int y) {
  if (!sh || !sh->ext || !sh->graphicsActive) return -1;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const bool trace = settingOn("l_bug");
  int entries[GF_MAX_STRINGS + 2], shown[GF_MAX_STRINGS + 2];
  const int total = candidateEntries(g, entries);
  int n = 0;
  for (int i = 0; i < total; i++) {
    S_STLA* s = &g->strings[entries[i]];
    if (!(s->dsw[0] & 1)) continue;
    repairJammed(s, entries[i], trace);
    shown[n++] = entries[i];
  }
  if (n == 0) return -1;
  float buffer[kStringFeedbackFloats];
  const int got = sendAnchors(g, shown, n, buffer);
  const bool skip = got <= 2 * n;
  if (trace)
    wrou(" vkPickLabel> FEEDBACKBUFSIZE=%d le=%d%s (ipt=%d)\n", kStringFeedbackFloats, got,
         skip ? " skip it" : "", n);
  if (got < 0 || skip) return -1;
  int best = -1;
  float bestDepth = 1.000001f;
  int k = 0;
  for (int i = 0; i < n && k + 2 <= got; i++) {
    const float token = buffer[k];
    if (token == GL_POINT_TOKEN && k + 6 <= got) {
      const S_STLA& s = g->strings[shown[i]];
      const float dx = x - buffer[k + 1], dy = y - buffer[k + 2], depth = buffer[k + 3];
      k += 6;
      if (dx >= 0 && dx <= s.width && dy >= -s.descent && dy <= s.ascent && depth < bestDepth) {
        best = shown[i];
        bestDepth = depth;
        if (trace) wrou(" picked string #%d\n", best);
      }
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      k += 2;
    } else {
      wrer("[601] vek-absurd in vkPickLabel: unexpected GL_TOKEN %f", static_cast<double>(token));
      break;
    }
  }
  if (best >= 0 && best != GF_BAR_STRING) redrawWithout(g, best);
  return best;
}
