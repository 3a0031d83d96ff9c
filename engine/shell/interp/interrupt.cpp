// The user interrupt (signal-safe entry, unwinding of flow levels by the
// preference interruptAction), the crash exit, the empty exit and GUI hooks,
// the engine's version numbers and texts, and the owner of the energy
// interaction lists.
#include "engine/shell/interp/interrupt.h"

#include <sys/stat.h>  // for stat
#include <unistd.h>    // for readlink

#include <csignal>
#include <cstdio>
#include <cstring>

#include "engine/projectfile/autosave.h"  // renameAutosaveOnCrash
#include "engine/projectfile/sessionfiles.h"  // wrSession
#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"  // for dateofFile

char VEKversion[1025];
char VEKfilename[1025];
char VEKfiledate[64];
char sfwna[21];
unsigned char vxNo_seslog = 0;

namespace {

enum { VERSION_MAJOR = 3, VERSION_MINOR = 7 };

// Values of the preference interruptAction.
enum {
  IA_LOOP = 0, IA_BODY = 1, IA_MACRO = 2, IA_MAIN_MACRO = 3, IA_TOP = 4, IA_RECORDED = 5
};

// interruptAction; values outside 0-5 act as 1.
int interruptAction() {
  const S_VAPREF* p = static_cast<const S_VAPREF*>(settingRecord("interruptAction", WD_PREFERENCE));
  int v = p ? p->current : IA_BODY;
  return v >= IA_LOOP && v <= IA_RECORDED ? v : IA_BODY;
}

// The innermost open level, bounded by the level array.
int innermostLevel() {
  int top = sh->levelDepth;
  if (top >= VK_FLOW_LEVELS) top = VK_FLOW_LEVELS - 1;
  return top;
}

bool isMacroLevel(int i) { return sh->levels[i].kind == FLOW_MACRO_BODY; }
bool isLoopLevel(int i) {
  return sh->levels[i].kind == FLOW_FOR || sh->levels[i].kind == FLOW_WHILE;
}

// Clears level i; a macro level is also ended. The words of the current
// line must not be taken as return arguments, hence no command.
void endLevel(int i) {
  sh->levels[i].active = 0;
  if (!isMacroLevel(i)) return;
  sh->command = nullptr;
  vkReturn();
}

// Clears the levels from the innermost one down to bottom (inclusive),
// ending every macro call met when endCalls is set.
void clearDownTo(int bottom, bool endCalls) {
  for (int i = innermostLevel(); i >= bottom && i >= 1; i--) {
    if (i > sh->levelDepth) continue;  // closed by an ended call
    if (endCalls) endLevel(i);
    else sh->levels[i].active = 0;
  }
}

// Lowest (innermostLevel: highest) level of kind macro, or 0 when none.
int innermostMacroLevel() {
  for (int i = innermostLevel(); i >= 1; i--)
    if (isMacroLevel(i)) return i;
  return 0;
}
int outermostMacroLevel() {
  for (int i = 1; i <= innermostLevel(); i++)
    if (isMacroLevel(i)) return i;
  return 0;
}

void leaveInnermostLoop() {
  for (int i = innermostLevel(); i >= 1; i--) {
    if (sh->levels[i].kind == FLOW_IF) {
      sh->levels[i].active = 0;
      continue;
    }
    if (isLoopLevel(i)) sh->levels[i].active = 0;
    return;
  }
}

void unwind(int action) {
  switch (action) {
    case IA_LOOP: leaveInnermostLoop(); return;
    case IA_BODY: {
      int m = innermostMacroLevel();
      clearDownTo(m + 1, false);
      return;
    }
    case IA_MACRO: {
      int m = innermostMacroLevel();
      clearDownTo(m + 1, false);
      if (m) endLevel(m);
      return;
    }
    case IA_MAIN_MACRO: clearDownTo(outermostMacroLevel() + 1, true); return;
    case IA_TOP: clearDownTo(1, true); return;
    case IA_RECORDED: clearDownTo(sh->interruptLevel + 1, true); return;
  }
}

// Value of the string setting s_logDir when it names an existing path.
const char* logDirectory() {
  const S_VAST* r = static_cast<const S_VAST*>(settingRecord("s_logDir", WD_STRING));
  if (!r || !r->vu || !*r->vu) return nullptr;
  struct stat st;
  return stat(r->vu, &st) == 0 ? r->vu : nullptr;
}

}  // namespace

void vkInterrupt() {
  if (!sh) return;
  wrou("\n ...vek interrupt...\n command was: %s\n", sh->rawLine ? sh->rawLine : "");
  std::fflush(sh->fpou ? sh->fpou : stdout);
  const S_CMWD* c = sh->command;
  if (c && c->type == WD_CONTROL && c->code == CT_ENDFOR) {
    std::fputs("endfor interrrupt", stdout);
    std::fflush(stdout);
  }
  unwind(interruptAction());
  sh->userInterrupt = 0;
  sh->interruptRequest = 0;
  // The cleared levels take effect from the next line on.
  recomputeEvaluating();
  setSettingLogical("GRAPHICS.l_redraw", 1);
}

// Runs in signal context: only plain byte stores and signal() here; the
// notice is printed by vkInterrupt when the command loop sees the request.
namespace {
volatile sig_atomic_t lastSignal = 0;
}

void vk_pc_interrupt(int sig) {
  lastSignal = sig;
  if (sh) {
    sh->interruptRequest = 1;
    sh->userInterrupt = 1;
  }
  std::signal(SIGQUIT, vk_pc_interrupt);
}

int lastInterruptSignal() { return lastSignal; }

void installConsoleInterrupts(bool interactive) {
  std::signal(SIGQUIT, vk_pc_interrupt);
  if (interactive) std::signal(SIGINT, vk_pc_interrupt);
}

void vkCrashExit(const char* reason) {
  if (!sh) return;
  sh->fpou = nullptr;  // back to the standard output
  char name[1200];
  const char* dir = logDirectory();
  if (dir) std::snprintf(name, sizeof name, "%s/crashlog", dir);
  else std::snprintf(name, sizeof name, "crashlog");
  wrer("[2683] %s.\n Command: %s\n", reason ? reason : "", sh->rawLine ? sh->rawLine : "");
  wrou(" Please send the file %s.vek to the VEK support team.\n", name);
  setSettingLogical("l_info", 1);
  setSettingLogical("l_confirm", 0);
  sh->historyMark = nullptr;  // the session writer takes the whole history
  wrSession(name, 1, 0);
  // An autosave of this process becomes a crash file that the next session
  // can restore.
  renameAutosaveOnCrash();
  vxNo_seslog = 1;
  vkExitVEK(1);
}

void vkExitVEK(int) {}

void killGui() {}
void notifyGui() {}
void Pentium() {}

int getVekVersionMajor(int* major, int* minor) {
  if (major) *major = VERSION_MAJOR;
  if (minor) *minor = VERSION_MINOR;
  return VERSION_MAJOR * 256 + VERSION_MINOR;
}

void fillInVEKversion() {
  int major = 0, minor = 0;
  getVekVersionMajor(&major, &minor);
  std::memset(VEKversion, 0, sizeof VEKversion);
  std::snprintf(VEKversion, 256, "%d.%d-%s ", major, minor, "3a");
  std::snprintf(sfwna, sizeof sfwna, "VEK %d.%d", major, minor);
  char compiler[16];
  std::snprintf(compiler, sizeof compiler, "/g%d.%d", 4, 4);
  const char* pieces[] = {"/Lin", "-iX86", "-64bit", compiler, "/Release",
                          "/HardwareGL", "/NoGUI", "/Vekweb"};
  for (const char* piece : pieces) {
    // Each piece goes where the first word ends, replacing what follows.
    size_t end = std::strcspn(VEKversion, " ");
    std::snprintf(VEKversion + end, sizeof VEKversion - end, "%s", piece);
  }
  // The loaded program file and its date, for the full version text.
  ssize_t n = readlink("/proc/self/exe", VEKfilename, sizeof VEKfilename - 1);
  VEKfilename[n > 0 ? n : 0] = 0;
  std::snprintf(VEKfiledate, sizeof VEKfiledate, "%s", dateofFile(VEKfilename));
}

bool isInteractionLists(const void* object) {
  if (!object) {
    if (sh) sh->mksfliob = nullptr;
    return true;
  }
  return sh && object == sh->mksfliob;
}

int dtInteractionLists() {
  if (sh) sh->mksfliob = nullptr;
  return 1;
}
