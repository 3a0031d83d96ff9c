// Rocking. The clock keeps three times per animation in the shell's
// graphics data: the last call, the start and the previous step. A step
// turns the view by the elapsed time since the previous step times the
// rate of the motion, so a slow caller sees larger steps, not a slower
// motion; after a pause of more than 2 s one 0.02 s step is taken, so the
// view does not jump.
#include "graphics/animate.h"

#include <cmath>

#include "engine/shell/gfstate.h"
#include "engine/shell/messages.h"
#include "engine/shell/names.h"  // ptime
#include "engine/shell/vkshell.h"
#include "graphics/glsetup.h"
#include "graphics/rotate.h"

namespace animate_detail {

double (*clockNow)() = ptime;

enum { CLOCK_LAST = 0, CLOCK_START = 1, CLOCK_PREVIOUS = 2 };
enum { STEP_EARLY = 0, STEP_RESTARTED = 1, STEP_DUE = 2 };

// The shared clock step. The restart request is the display command's
// (rockRestart) or a mouse press's (restartClock); the first animation to
// see it takes it.
int clockStep(double* c) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const double now = clockNow();
  if (c[CLOCK_LAST] == 0 || g->rockRestart || g->restartClock) {
    c[CLOCK_LAST] = c[CLOCK_START] = c[CLOCK_PREVIOUS] = now;
    g->rockRestart = 0;
    g->restartClock = 0;
    return STEP_RESTARTED;
  }
  c[CLOCK_LAST] = now;
  double dt = now - c[CLOCK_PREVIOUS];
  if (dt > GF_ANIMATION_PAUSE) {
    c[CLOCK_PREVIOUS] = now - GF_ANIMATION_STEP;
    dt = GF_ANIMATION_STEP;
  }
  return dt < GF_ANIMATION_STEP ? STEP_EARLY : STEP_DUE;
}

const double kThird = 0.333333333333;

}  // namespace animate_detail

void setAnimationClock(double (*clock)()) { animate_detail::clockNow = clock ? clock : ptime; }

int rockView() {
  namespace ad = animate_detail;
  if (!sh || !sh->ext) return 0;
  double* c = sh->ext->rockClock;
  const int step = ad::clockStep(c);
  if (step != ad::STEP_DUE) return step;
  const double speed = gfRealSetting("GRAPHICS.rockingSpeed", 1.0);
  const double range = gfRealSetting("GRAPHICS.rockingRange", 1.0);
  const int mode = gfPreferenceIndex("GRAPHICS.rocking", 3);
  const double amp = range * speed * 0.8, w = speed * 0.8 / 0.3;
  // The cycle limit ends the motion on its last full cycle: the final
  // step runs to exactly that time.
  const int cycles = sh->ext->rockCycles;
  if (cycles > 0) {
    const double q = mode == 2 || mode == 3 ? w * ad::kThird : mode == 4 || mode == 5 ? speed * 0.5 * 0.8 : w;
    const double end = cycles * 2 * M_PI / q;
    if ((c[ad::CLOCK_LAST] - c[ad::CLOCK_START]) * q > cycles * 2 * M_PI) {
      c[ad::CLOCK_LAST] = c[ad::CLOCK_START] + end;
      sh->rocking = 0;
    }
  }
  if (mode < 0 || mode > 5) {
    wrou(" unknown GRAPHICS.rocking=%d\n", mode);
    return 0;
  }
  const double E = c[ad::CLOCK_LAST] - c[ad::CLOCK_START];
  const double D = c[ad::CLOCK_LAST] - c[ad::CLOCK_PREVIOUS];
  double ax = 0, ay = 0;
  switch (mode) {
    case 0: ax = amp * std::cos(E * w) * D; break;
    case 1: ay = amp * std::cos(E * w) * D; break;
    case 2:
      ax = ad::kThird * amp * std::sin(ad::kThird * E * w) * D;
      ay = 0.5 * amp * std::cos(E * w) * D;
      break;
    case 3:
      ax = 0.5 * amp * std::cos(E * w) * D;
      ay = ad::kThird * amp * std::sin(ad::kThird * E * w) * D;
      break;
    case 4: ax = 0.5 * speed * 0.8 * D; break;
    case 5: ay = 0.5 * speed * 0.8 * D; break;
  }
  // The view rocks, never the connected objects: complement 1.
  if (sh->graphicsActive) vkRotateXYMouse(1, ax, ay);
  c[ad::CLOCK_PREVIOUS] = c[ad::CLOCK_LAST];
  return 1;
}
