// Small commands of the interpreter: pause (with the debugger echo switch
// and the run-time limit), the "$P" substitution of the quit message,
// clear graphic, modify of a graphics object, the output-name check and
// the GUI refresh handler.
#include "engine/shell/interp/pause.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // rdgfll, compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/molsnapshot.h"  // storeMolView
#include "engine/shell/interp/names.h"        // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"  // dtTable
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"

// Wall-clock seconds with a microsecond fraction. Only the difference of two calls matters to
// vkPause, and setting the system clock during a wait shifts that difference.
double timeOfDay() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

namespace {

unsigned char vxCommand = 0;  // l_commands saved by "START DEBUGGER"

// Null when the name is unknown or the setting has another type, so callers must test the pointer
// before they use it.
template <class T>
T* pauseSetting(const char* name, int type) {
  int t = WD_UNKNOWN;
  void* r = fnimnaValue(name, &t);
  return t == type ? static_cast<T*>(r) : nullptr;
}

// A key or line within a short wait; the descriptor is polled so that the
// time limit and interrupts are checked between keys.
bool typedSomething(double waitSeconds) {
  if (!sh->keyboardInput || !isatty(sh->ttyInput)) return false;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(sh->ttyInput, &set);
  struct timeval tv;
  tv.tv_sec = 0;
  // Since tv_sec stays 0, waitSeconds must be below one second; vkPause passes at most 0.05, which
  // gives 50000 microseconds.
  tv.tv_usec = static_cast<suseconds_t>(waitSeconds * 1e6);
  // A timeout and a failed select, such as one broken off by a signal, both count as nothing
  // typed; the caller's loop then tests the interrupt flag.
  if (select(sh->ttyInput + 1, &set, nullptr, nullptr, &tv) <= 0) return false;
  return rdedll(RDEDLL_KEY) != 0;
}

}  // namespace

// Gives back a new string from bsnew, or the argument itself when it is null or the allocation
// fails. Outside an input source, or in one without a file name, "$P" stays in the text as it is.
char* substVars(char* text) {
  if (!text) return text;
  const char* file = sh->inputDepth > 0 ? sh->inputSource.fileName : nullptr;
  size_t fileLen = file ? std::strlen(file) : 0;
  size_t n = std::strlen(text);
  size_t count = 0;
  for (const char* p = text; (p = std::strstr(p, "$P")); p += 2) count++;
  // Enough room, as the two characters of each "$P" are counted too: "a$P" with the file "x.cm"
  // reserves 3 + 4 + 1 = 8 bytes and uses 6.
  char* result = bsnew(n + count * fileLen + 1);
  if (!result) return text;
  char* w = result;
  for (const char* p = text; *p; p++) {
    if (p[0] == '$' && p[1] == 'P' && file) {
      std::memcpy(w, file, fileLen);
      w += fileLen;
      p++;
    } else {
      *w++ = *p;
    }
  }
  *w = 0;
  return result;
}

int vkPause(const char* text, double seconds) {
  S_VALO* commands = pauseSetting<S_VALO>("l_commands", WD_LOGICAL);
  if (text) {
    if (std::strcmp(text, "START DEBUGGER") == 0 && commands) {
      vxCommand = commands->value;
      commands->value = 1;
    } else if (std::strcmp(text, "QUIT DEBUGGER") == 0 && commands) {
      commands->value = vxCommand;
    }
    if (*text) wrou("%s\n", text);
  }
  // This exact value must be tested before the general negative case, which would wait without
  // end. It only compares the run time with timeLimit: a difference of 5400 gives 1.5 and sets the
  // interrupt once the limit is 1.5 or less.
  if (seconds == -666.0) {
    S_VADB* limit = pauseSetting<S_VADB>("timeLimit", WD_REAL);
    if (limit && (ptime() - sh->startTime) / 3600.0 >= limit->value) sh->userInterrupt = 1;
    return 1;
  }
  bool terminal = sh->keyboardInput && isatty(sh->ttyInput);
  if (seconds < 0) {
    // Without a terminal or a window nothing could end the wait.
    if (!terminal && !sh->graphicsActive) return 1;
    seconds = 2147483647.0;
  }
  // A page waits no longer than its time budget lasts; the command loop
  // then stops it.
  double budget = pageTimeLeft();
  // A pause of 60 with 2.5 s left ends after 2.5; a budget of 0 ends the loop on its first pass,
  // and -1 leaves the wait as asked.
  if (budget >= 0 && seconds > budget) seconds = budget;
  double t0 = timeOfDay();
  // An event from before the pause must not end it at once.
  sh->graphicsEvent = 0;
  for (;;) {
    double left = seconds - (timeOfDay() - t0);
    if (left <= 0) break;
    if (sh->graphicsActive) rdgfll();
    if (sh->graphicsEvent || sh->userInterrupt) break;
    // Short steps keep the flags watched. The time left is measured from t0 on each pass, so
    // delays do not add up: 0.12 s is waited as about 0.05, 0.05 and 0.02.
    double step = left < 0.05 ? left : 0.05;
    if (terminal) {
      if (typedSomething(step)) break;
    } else {
      usleep(static_cast<useconds_t>(step * 1e6));
    }
  }
  sh->graphicsEvent = 0;
  return 1;
}

int clearGraphic(int slot, int) {
  if (slot < 0) {
    slot = sh->tmpAtomSlot;
    // Temporary slots are taken downwards, towards the atom selections, and a gap must remain:
    // with 5 selections slot 9 is granted and slot 8 refused.
    if (sh->nAtomSelections + 3 >= slot) return wrer("too many a_selections");
    sh->tmpAtomSlot--;
    sh->slotLevel[slot] = 4;
    slalob(slot);
  }
  storeMolView(slot, 3);
  if (sh->ext) sh->ext->resetDisplayPlanes();
  unsigned bit = 1u << slot;
  for (S_OB_* o = sh->firstObject; o; o = o->next) {
    // An atom is reached only if its object, molecule and residue carry the bit as well; a parent
    // without it skips its whole branch.
    if (!(o->selMask & bit)) continue;
    std::memset(o->dsw, 0, sizeof o->dsw);
    for (S_ML_* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      std::memset(m->dsw, 0, sizeof m->dsw);
      for (S_RE_* r = m->firstRes; r; r = r->next) {
        if (!(r->selMask & bit)) continue;
        std::memset(r->dsw, 0, sizeof r->dsw);
        for (S_AT_* a = r->firstAtom; a; a = a->next)
          if (a->selMask & bit) std::memset(a->dsw, 0, sizeof a->dsw);
      }
    }
  }
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  return 1;
}

// Scales the points to the sizes given, not by factors. One number sets the largest extent:
// extents 4, 2, 1 with the number 8 become 8, 4, 2. No number means a largest extent of 1; three
// numbers set the axes one by one; any other count leaves the shape unchanged.
int vkModifyGrob(S_VAGROB* g) {
  if (!g || g->npoints < 2 || !g->points) {
    while (gecmar(-1)) {
    }
    return 1;
  }
  float lo[3], hi[3];
  for (int k = 0; k < 3; k++) lo[k] = hi[k] = g->points[k];
  for (int i = 1; i < g->npoints; i++)
    for (int k = 0; k < 3; k++) {
      float v = g->points[3 * i + k];
      if (v < lo[k]) lo[k] = v;
      if (v > hi[k]) hi[k] = v;
    }
  double ext[3], largest = 0;
  for (int k = 0; k < 3; k++) {
    ext[k] = static_cast<double>(hi[k]) - lo[k];
    if (ext[k] > largest) largest = ext[k];
  }
  double numbers[4];
  int count = 0;
  while (S_CMWD* w = gecmnu()) {
    if (count < 4) numbers[count] = w->real;
    count++;
  }
  double f[3] = {1.0, 1.0, 1.0};
  if (count == 1 || count == 0) {
    double v = count == 1 ? numbers[0] : 1.0;
    if (largest > 0) f[0] = f[1] = f[2] = v / largest;
  } else if (count == 3) {
    for (int k = 0; k < 3; k++) {
      // A zero or negative number keeps that axis as it is, and a flat axis keeps the factor 1,
      // which avoids a division by zero.
      double target = numbers[k] > 0 ? numbers[k] : ext[k];
      f[k] = ext[k] > 0 ? target / ext[k] : 1.0;
    }
  }
  // Scaling is about the origin, not the centre of the points, so a range of 2 to 4 doubled
  // becomes 4 to 8.
  for (int i = 0; i < g->npoints; i++)
    for (int k = 0; k < 3; k++) g->points[3 * i + k] *= static_cast<float>(f[k]);
  if (sh->graphicsActive && g->display[0]) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  return 1;
}

// More than a question: a table already holding the name is handed to dtTable and the name
// accepted, while any other known type is refused with an error.
int checkOutputName(const char* name) {
  if (!name) return 1;
  int index = 0;
  int type = fnimna(name, &index);
  if (type == WD_UNKNOWN) return 1;
  if (type == WD_TABLE) {
    dtTable(index, 1);
    return 1;
  }
  return wrer("name %s is busy. choose another name\n", name);
}

int vkRefreshGui() {
  gecmst("");
  return 1;
}
