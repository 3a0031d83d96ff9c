// Rocking and stack play. The clock keeps three times per animation in the shell's
// graphics data: the last call, the start and the previous step. A step
// turns the view by the elapsed time since the previous step times the
// rate of the motion, so a slow caller sees larger steps, not a slower
// motion; after a pause of more than 2 s one 0.02 s step is taken, so the
// view does not jump.
#include "graphics/render/animate.h"

#include <cmath>
#include <cstdlib>  // for calloc

#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"  // loadStackFromOb
#include "engine/objects/build/ictree.h"     // vkge
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"      // KF_mute
#include "engine/shell/vars/delparts.h"     // dtStack
#include "engine/shell/interp/gfstate.h"
#include "engine/util/vkalloc.h"       // NOMORE_MESSAGE
#include "graphics/display/animate_stack.h"  // interpolateCartesianSimple, dsStackUpdateDisplay
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/rotate.h"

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

typedef GF_WINDOW_DATA_EXT::GF_PLAY_STACK Play;

void coordinates(S_OB* o, std::vector<double>* xyz) {
  xyz->clear();
  for (S_AT* a = o->firstMol && o->firstMol->firstRes ? o->firstMol->firstRes->firstAtom : nullptr; a; a = a->next) {
    xyz->push_back(a->x);
    xyz->push_back(a->y);
    xyz->push_back(a->z);
  }
}

void place(S_OB* o, const std::vector<double>& xyz) {
  size_t i = 0;
  for (S_AT* a = o->firstMol && o->firstMol->firstRes ? o->firstMol->firstRes->firstAtom : nullptr;
       a && i + 2 < xyz.size(); a = a->next, i += 3) {
    a->x = xyz[i];
    a->y = xyz[i + 1];
    a->z = xyz[i + 2];
  }
}

// Loads conformation k of the play stack into the (current) object.
bool load(Play* p, int k) {
  if (!loadConf(p->stack, k, CONF_NO_REDRAW)) return false;
  coordinates(p->object, &p->to);
  return true;
}

Play* playOf(const S_OB* o) {
  for (Play& p : sh->ext->playStacks)
    if (p.object == o) return &p;
  return nullptr;
}

void makeCurrent(S_OB* o) {
  if (sh->cuob == o) return;
  sh->cuob = o;
  if (o && o->type == 0) vkge();
}

// The play stack of an object on its first step: its stored stack with
// conformation 0 loaded; null when it cannot be had.
Play* startPlay(S_OB* o) {
  // An object without a stored stack is left out quietly: the reader's
  // error would come at every step.
  if (!o->storedStack) return nullptr;
  S_AK* stack = static_cast<S_AK*>(calloc(1, sizeof(S_AK)));
  if (!stack) {
    sh->noMemory = 1;
    wrer(NOMORE_MESSAGE[3], "S_AK", "vkgraphics", __LINE__);
    return nullptr;
  }
  if (!loadStackFromOb(o, stack, KF_mute) || stack->count == 0) {
    dtStack(stack);
    free(stack);
    return nullptr;
  }
  sh->ext->playStacks.push_back(Play{o, stack, 0, {}, {}});
  Play* p = &sh->ext->playStacks.back();
  stack->current = 0;
  if (!load(p, 0)) {
    dtStack(stack);
    free(stack);
    sh->ext->playStacks.pop_back();
    return nullptr;
  }
  p->from = p->to;
  return p;
}

// One frame of one object: the next conformation after frame 30, then the
// atoms at frame / 30 of the way.
void stepPlay(Play* p) {
  if (p->frame >= GF_STACK_FRAMES) {
    const int next = (p->stack->current + 1) % p->stack->count;
    p->from = p->to;
    if (!load(p, next)) return;
    p->frame = 0;
  } else {
    p->frame++;
  }
  // The atoms hold the loaded conformation; playStack puts them back.
  interpolateCartesianSimple(p->object, p->from.data(), nullptr, static_cast<int>(p->to.size() / 3),
                             static_cast<double>(p->frame) / GF_STACK_FRAMES);
}

bool plays(const S_OB* o) { return o->type == 0 && (o->flags & GF_STACK_PLAY); }

// Frees the play stacks of objects that were deleted since the last step.
void dropGone() {
  std::vector<Play>& all = sh->ext->playStacks;
  for (size_t i = all.size(); i-- > 0;) {
    bool live = false;
    for (S_OB* o = sh->firstObject; o && !live; o = o->next) live = o == all[i].object;
    if (live) continue;
    dtStack(all[i].stack);
    free(all[i].stack);
    all.erase(all.begin() + static_cast<long>(i));
  }
}

}  // namespace animate_detail

void setAnimationClock(double (*clock)()) { animate_detail::clockNow = clock ? clock : ptime; }

double animationNow() { return animate_detail::clockNow(); }

int rockView() {
  namespace ad = animate_detail;
  if (!sh || !sh->ext) return 0;
  double* c = sh->ext->rockClock;
  const int step = ad::clockStep(c);
  if (step != ad::STEP_DUE) return step;
  const double speed = settingReal("GRAPHICS.rockingSpeed", 1.0);
  const double range = settingReal("GRAPHICS.rockingRange", 1.0);
  const int mode = settingChoice("GRAPHICS.rocking", 3);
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

int playStack() {
  namespace ad = animate_detail;
  if (!sh || !sh->ext || !sh->ext->stackPlayOn) return 0;
  double* c = sh->ext->stackClock;
  const int step = ad::clockStep(c);
  if (step != ad::STEP_DUE) return step;
  ad::dropGone();
  S_OB* previous = sh->cuob;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!ad::plays(o)) continue;
    ad::makeCurrent(o);
    ad::Play* p = ad::playOf(o);
    if (!p) p = ad::startPlay(o);
    if (p) ad::stepPlay(p);
    ad::makeCurrent(previous);
  }
  dsStackUpdateDisplay(0);
  // The atoms keep the loaded conformation; the frame was only shown.
  for (ad::Play& p : sh->ext->playStacks) ad::place(p.object, p.to);
  c[ad::CLOCK_PREVIOUS] = c[ad::CLOCK_LAST];
  return 1;
}

int stopPlayStack() {
  if (!sh || !sh->ext) return 1;
  sh->ext->stackPlayOn = 0;
  // No fast loading to end here: the stacks are only freed.
  for (animate_detail::Play& p : sh->ext->playStacks) {
    dtStack(p.stack);
    free(p.stack);
  }
  sh->ext->playStacks.clear();
  return 1;
}

bool playStackState(const S_OB_* object, int* conformation, int* frame) {
  const animate_detail::Play* p = sh && sh->ext ? animate_detail::playOf(object) : nullptr;
  if (!p) return false;
  if (conformation) *conformation = p->stack->current;
  if (frame) *frame = p->frame;
  return true;
}
