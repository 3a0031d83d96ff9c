// display stack: a conformation stack played inside the command. The
// play keeps everything it changes in one record and puts it back in
// finish(), whichever way the play ends (done, interrupted, rocking
// switched off, the page's time used up, a failed load or allocation):
// the rocking flag, the appended copy of the present conformation (loaded
// back and dropped), fast loading, the stack's count and the current
// object. Intermediate frames mix the coordinates in place and put them
// back at once, so every load starts from a loaded conformation.
#include "graphics/display/animate_stack.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/objects/build/ictree.h"     // vkge
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"  // loadStackFromOb
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/dssp.h"  // mkdssp
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // rdgfll, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"  // dtStack
#include "engine/util/vkalloc.h"
#include "graphics/display/center.h"
#include "graphics/display/dscolor.h"  // krRibbon
#include "graphics/display/dslists.h"  // compileLists
#include "graphics/display/dsstate.h"  // dsSkin
#include "graphics/render/animate.h"  // GF_STACK_PLAY, animationNow

namespace dsstack {

const char kSyntax[] =
    "Syntax:\n  display stack [object|<os>] [<iFrom> <iTo>] [loop [=<nCycles>]] [<rInterpolationFrames> "
    "[simple|cartesian]] [sstructure] [center]\n  ";

// A page's display stack ends after this many seconds.
const double kPageSeconds = 10;
// More intermediate frames than this are taken as this many.
const double kMostFrames = 1e6;
const int kLoopForever = 99999, kLoopAuto = 9999, kAutoFrames = 20;

void (*observer)(int, int) = nullptr;

S_AT* firstAtom(S_OB* o) { return o && o->firstMol && o->firstMol->firstRes ? o->firstMol->firstRes->firstAtom : nullptr; }

int atomCount(S_OB* o) {
  int n = 0;
  for (S_AT* a = firstAtom(o); a; a = a->next) n++;
  return n;
}

void makeCurrent(S_OB* o) {
  if (sh->cuob == o) return;
  sh->cuob = o;
  if (o && o->type == 0) vkge();
}

struct Play {
  S_OB* previous = nullptr;  // the current object before, when switched
  bool switched = false;
  S_AK* stack = nullptr;     // the stack played
  bool temporary = false;    // unpacked from an object: freed at the end
  int count = 0, current = 0;  // the stack's before the play
  int appended = -1;         // index of the copy of the present conformation
  bool fast = false;         // fast loading begun
  bool rocking = false;      // rockOn taken over
  unsigned char rockingBefore = 0;
  unsigned int changedBefore = 0;  // the object's stack-changed bit
  double* old = nullptr;
  double* save = nullptr;
  int n = 0;                 // atoms of the buffers
  unsigned long long flags = 0;
  bool page = false;
  double start = 0;
  bool failed = false;
  int loaded = 0;            // the conformation the atoms hold (1-based)
};

void show(const Play& p, int frame, int step) {
  if (observer) observer(frame, step);
  dsStackUpdateDisplay(p.flags & (DSSTACK_CENTER | DSSTACK_SSTRUCTURE));
}

void pollEvents() {
  if (sh->graphicsActive) rdgfll();
}

bool stopped(const Play& p) {
  return sh->interruptRequest || !sh->rocking || (p.page && animationNow() - p.start > kPageSeconds);
}

// Conformation frame (1-based); a failed load ends the play.
bool load(Play* p, int frame) {
  if (loadConfFast(p->stack, frame - 1, CONF_FAST_LOAD)) {
    p->loaded = frame;
    return true;
  }
  p->failed = true;
  return false;
}

// Puts back what the play changed; 0 after a failure, else 1.
int finish(Play* p) {
  if (p->rocking) sh->rocking = p->rockingBefore;
  free(p->old);
  free(p->save);
  p->old = p->save = nullptr;
  if (p->appended >= 0) {
    loadConfFast(p->stack, p->appended, CONF_FAST_LOAD);
    p->stack->count = p->count;
    p->stack->current = p->current;
    if (sh->cuob) sh->cuob->flags = (sh->cuob->flags & ~OB_STACK_CHANGED) | p->changedBefore;
  }
  if (p->fast) {
    loadConfFast(p->stack, 0, CONF_FAST_END);
    show(*p, 0, 0);
  }
  if (p->temporary && p->stack) {
    dtStack(p->stack);
    free(p->stack);
  }
  p->stack = nullptr;
  if (p->switched) makeCurrent(p->previous);
  return p->failed ? 0 : 1;
}

// Step 3 of the command: the stack and its object. 0 after an error.
int chooseStack(Play* p, bool objectWord, int slot) {
  S_OB* ob = nullptr;
  bool own = objectWord;
  if (objectWord) {
    ob = sh->cuob;
  } else if (slot >= 0 && slot < 32 && sh->slotLevel[slot] == 1) {
    ob = fnFirstOb(slot);
    own = true;
  }
  if (!own) {
    p->stack = sh->ak;
    return 1;
  }
  if (!ob || !ob->storedStack) return wrer(" stack not found in object a_%s.", ob ? ob->name : "none");
  if (ob != sh->cuob) {
    p->previous = sh->cuob;
    p->switched = true;
    makeCurrent(ob);
  }
  p->stack = static_cast<S_AK*>(calloc(1, sizeof(S_AK)));
  p->temporary = true;
  if (!p->stack || !loadStackFromOb(ob, p->stack, 0)) {
    wrer("cannot load stack of object '%s'\n", ob->name);
    return 0;
  }
  return 1;
}

// The first and last frames (INT_MIN: not given) brought into 1..n.
void frameRange(int n, int* first, int* last) {
  const bool warn = settingOn("l_warn");
  if (*first == INT_MIN) {
    *first = 1, *last = n;
    return;
  }
  if (*first < 1 || *first > n) {
    *first = *first < 1 ? 1 : n;
    if (warn) wrwarn(" Warning> [277] starting frame # out of range, considered to be #%d\n", *first);
  }
  if (*last == INT_MIN) {
    *last = *first == n ? 1 : n;
    if (warn) wrwarn(" Warning> [278] last frame not specified, considered to be #%d\n", *last);
  } else if (*last < 1 || *last > n) {
    *last = *last < 1 ? 1 : n;
    if (warn) wrwarn(" Warning> the last frame out of range [1:%d]\n", n);
  }
}

// The film's frames from first to last, cycles times, each step in f
// intermediate frames; ends early when stopped or a load fails.
void play(Play* p, int cycles, int first, int last, int f, int n) {
  for (int cycle = 0; cycle < cycles; cycle++) {
    if (!load(p, first)) return;
    show(*p, first, 0);
    if (stopped(*p)) return;
    for (int k = first + 1; k <= last && k <= n; k++) {
      storeOldXyz(sh->cuob, p->old, p->n);
      if (!load(p, k)) return;
      if (f <= 1) {
        show(*p, k, 0);
      } else {
        for (int l = 1; l <= f; l++) {
          interpolateConf(cycle, k, l, p->old, p->save, p->n, p->flags | DSSTACK_UPDATE,
                          static_cast<double>(l) / f);
          if (stopped(*p)) return;
        }
      }
      if (stopped(*p)) return;
      pollEvents();
    }
    // The last frame is held half as long again as a step.
    for (int i = 0; i < f * 3 / 2 + 1; i++) {
      show(*p, p->loaded, 0);
      if (stopped(*p)) return;
    }
  }
}

// display stack exit [<os>]: the marked objects play in the background.
int exitRule() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  g->rockRestart = 1;
  g->stackPlayOn = 1;
  const int slot = gecmsl(-1);
  if (slot < 0) {
    if (sh->cuob) sh->cuob->flags |= GF_STACK_PLAY;
    return 1;
  }
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (o->selMask & slotBit(slot)) o->flags |= GF_STACK_PLAY;
  return 1;
}

}  // namespace dsstack

void setStackFrameObserver(void (*observer)(int, int)) { dsstack::observer = observer; }

int storeOldXyz(S_OB_* object, double* buffer, int n) {
  if (!object || !buffer) return 0;
  int i = 0;
  for (S_AT* a = dsstack::firstAtom(object); a && i < n; a = a->next, i++) {
    buffer[3 * i] = a->x;
    buffer[3 * i + 1] = a->y;
    buffer[3 * i + 2] = a->z;
  }
  return 1;
}

int restoreOldXyz(S_OB_* object, const double* buffer, int n) {
  if (!object || !buffer) return 0;
  int i = 0;
  for (S_AT* a = dsstack::firstAtom(object); a && i < n; a = a->next, i++) {
    a->x = buffer[3 * i];
    a->y = buffer[3 * i + 1];
    a->z = buffer[3 * i + 2];
  }
  return 1;
}

void interpolateCartesianSimple(S_OB_* object, const double* old, double* save, int n, double t) {
  if (!object || !old) return;
  const double u = 1 - t;
  int i = 0;
  for (S_AT* a = dsstack::firstAtom(object); a && i < n; a = a->next, i++) {
    double* s = save ? save + 3 * i : nullptr;
    if (s) s[0] = a->x, s[1] = a->y, s[2] = a->z;
    a->x = t * a->x + u * old[3 * i];
    a->y = t * a->y + u * old[3 * i + 1];
    a->z = t * a->z + u * old[3 * i + 2];
  }
}

void interpolateConf(int cycle, int frame, int step, const double* old, double* save, int n,
                     unsigned long long flags, double t) {
  (void)cycle;
  const bool mix = t < 0.99999 && !(flags & DSSTACK_NO_MIX) && (flags & DSSTACK_CARTESIAN) && save;
  if (mix) interpolateCartesianSimple(sh->cuob, old, save, n, t);
  if (flags & DSSTACK_UPDATE) {
    if (dsstack::observer) dsstack::observer(frame, step);
    dsStackUpdateDisplay(flags & (DSSTACK_CENTER | DSSTACK_SSTRUCTURE));
  }
  dsstack::pollEvents();
  if (mix) restoreOldXyz(sh->cuob, save, n);
}

int dsStackUpdateDisplay(unsigned long long flags) {
  if (!sh || !sh->graphicsActive) return 1;
  const int warn = settingOn("l_warn"), info = settingOn("l_info");
  setSettingLogical("l_warn", 0);
  setSettingLogical("l_info", 0);
  dsSkin(-1, nullptr, 1ULL << 46 | 1ULL << 35 | 1ULL << 20 | 1ULL << 18 | 1ULL << 12);
  if ((flags & DSSTACK_SSTRUCTURE) && sh->cuob) {
    mkdssp(sh->cuob, 1, 0);
    krRibbon(0, nullptr, 0x4000000);
  }
  if (flags & DSSTACK_CENTER) centerStatic(0, 0, 2.6);
  compileLists(0xF7FFF, 0);
  vkRedraw(1);
  setSettingLogical("l_warn", warn);
  setSettingLogical("l_info", info);
  return 1;
}

int vkDsStack() {
  namespace ds = dsstack;
  if (gecmop(cm_exit)) return ds::exitRule();
  if (gecmop(cm_help)) {
    wrou("%s", ds::kSyntax);
    return 1;
  }
  const bool automatic = gecmop(cm_auto), keep = gecmop(cm_keep);
  const bool objectWord = gecmop(cm_object);
  const int slot = gecmsl(-1);
  // Every word is read before the stack is looked at, so that none is
  // left over. Integers are frame numbers; reals count the intermediate
  // frames.
  int first = gecmii(INT_MIN), last = gecmii(INT_MIN);
  int cycles = geopii1(cm_loop, INT_MIN);
  const bool loopWord = gecmop(cm_loop);
  const double r1 = gecmdb(0), r2 = gecmdb(0);
  const bool cartesian = gecmop(cm_cartesian), simple = gecmop(cm_simple);
  const bool sstructure = gecmop(cm_sstructure), center = gecmop(cm_center);
  ds::Play p;
  if (!ds::chooseStack(&p, objectWord, slot)) {
    p.failed = true;
    return ds::finish(&p);
  }
  const int n = p.stack ? p.stack->count : 0;
  if (n == 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> no stack found.%s\n", ds::kSyntax);
    return ds::finish(&p);
  }
  if (n == 1) return ds::finish(&p);
  ds::frameRange(n, &first, &last);
  // Stored play settings of the stack: none are kept with it here.
  const bool stackLoops = false, stackInterpolates = false;
  if (cycles == INT_MIN) cycles = loopWord ? ds::kLoopForever : automatic && stackLoops ? ds::kLoopAuto : 1;
  int f = static_cast<int>(std::min(std::max({1.0, r1, r2}), ds::kMostFrames));
  if (automatic && !stackInterpolates) f = ds::kAutoFrames;
  if (automatic || cartesian) p.flags |= DSSTACK_CARTESIAN;
  if (simple || !(p.flags & DSSTACK_CARTESIAN)) p.flags |= DSSTACK_NO_MIX;
  if (sstructure) p.flags |= DSSTACK_SSTRUCTURE;
  if (center) p.flags |= DSSTACK_CENTER;
  if (settingOn("l_info"))
    wrou(" Info> displaying %d cycle(s) of stack conf from %d to %d. %d interpolated frames\n", cycles, first, last,
         f - 1);
  p.n = ds::atomCount(sh->cuob);
  p.old = NNEW(double, 3LL * std::max(p.n, 1));
  p.save = p.old ? NNEW(double, 3LL * std::max(p.n, 1)) : nullptr;
  if (!p.save) {
    p.failed = true;
    return ds::finish(&p);
  }
  p.count = p.stack->count;
  p.current = p.stack->current;
  p.changedBefore = sh->cuob ? sh->cuob->flags & OB_STACK_CHANGED : 0;
  if (!keep) {
    if (!storeConf(p.stack, -1, 0)) {
      p.stack->count = p.count;
      p.stack->current = p.current;
      p.failed = true;
      return ds::finish(&p);
    }
    p.appended = p.stack->count - 1;
  }
  if (!loadConfFast(p.stack, first - 1, CONF_FAST_PREPARE)) {
    p.failed = true;
    return ds::finish(&p);
  }
  p.fast = true;
  p.rocking = true;
  p.rockingBefore = sh->rocking;
  sh->rocking = 1;
  p.page = pageInput() != 0;
  p.start = animationNow();
  ds::play(&p, cycles, first, last, f, n);
  return ds::finish(&p);
}
