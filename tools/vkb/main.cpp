// The engine console: vkb [FILE] starts a shell as a viewer starts its
// own (without the window, and with its messages shown) and runs the
// command file FILE, or without one the standard input, through the
// command loop;
// vkb --page FILE runs FILE as a web page's script runs in a viewer: marked
// as page content from its first byte, with a private directory of its own
// that is removed at exit. The exit status is 1 when the last command read
// failed, else 0. vkb --help (-h) prints the usage, vkb --version the
// engine's version.
#include <unistd.h>  // isatty

#include <cstdio>
#include <cstring>

#include "base/io/heapthresholds.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/environ.h"
#include "engine/shell/interp/forkwait.h"
#include "engine/shell/interp/interrupt.h"  // fillInVEKversion, installConsoleInterrupts
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"

namespace {

// The last history entry, or null when no line was read.
const S_HISTORY* lastEntry() {
  const S_HISTORY* h = sh->historyCurrent ? sh->historyCurrent : sh->historyFirst;
  while (h && h->next) h = h->next;
  return h;
}

// Pushes the page script as a page hands its text over: the file as it
// is, no filter, no search path. The shell carries the host's mark from
// here on, so the pushed source and all it starts are page input.
int pushPage(const char* path) {
  sh->autoStartup = 1;
  FILE* fp = std::fopen(path, "rb");
  if (fp && oecmfif(fp, 0, path)) return 1;
  if (fp) std::fclose(fp);
  wrer("[2680] could not open file '%s'  for mode \"r\"", path);
  return 0;
}

const char kUsage[] =
    "usage: vkb [FILE] | vkb --page FILE\n"
    "  vkb FILE         runs the commands of FILE\n"
    "  vkb              runs the commands read from the standard input\n"
    "  vkb --page FILE  runs FILE as a web page's script runs in the viewer: whatever\n"
    "                   a page may not do is refused, and its private directory is\n"
    "                   removed at the end\n"
    "  vkb --version    prints the engine's version\n"
    "  vkb --help, -h   prints this text\n"
    "Exit status: 0 when the last command read succeeded, 1 when it failed or the\n"
    "input could not be opened, 2 for wrong arguments.\n";

bool isArgument(const char* given, const char* name) { return std::strcmp(given, name) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (isArgument(argv[1], "--help") || isArgument(argv[1], "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Once per process, before any shell, as the viewer's initialisation
  // does: the writers name the software in their files from it.
  fillInVEKversion();
  if (argc == 2 && isArgument(argv[1], "--version")) {
    std::printf("%s %s\n", sfwna, VEKversion);
    return 0;
  }
  bool page = argc >= 2 && std::strcmp(argv[1], "--page") == 0;
  if (page ? argc != 3 : argc > 2) {
    std::fprintf(stderr, "usage: vkb [FILE] | vkb --page FILE (vkb --help says more)\n");
    return 2;
  }
  // Start-up's large zeroed stores, most of them never written, are
  // mappings of their own that the kernel fills on first touch (see
  // setStartupHeapThresholds), instead of heap that calloc clears page by
  // page.
  setStartupHeapThresholds();
  recordProgramPath(argv[0]);
  if (!createShell()) return 1;
  if (!startShell(false)) {
    deleteShell();
    return 1;
  }
  // The program's thresholds come once the shell has started.
  setProgramHeapThresholds();
  int pushed;
  if (page)
    pushed = pageMakePrivateDir() && pushPage(argv[2]);
  else
    pushed = argc == 2 ? oecmfi(argv[1], 0) : oecmfif(stdin, 0, "stdin");
  // The commands of a file (or page) are all there is: once it is closed,
  // at its end or by errorAction "exit", the console does not go on with
  // commands from its standard input, which stays the script's data.
  if (argc == 2 || page) sh->terminalEnded = 1;
  // Ctrl-backslash interrupts the running command instead of ending the
  // console, and so does Ctrl-C at an interactive terminal; a script from
  // a file or a pipe ends on Ctrl-C.
  bool interactive = !page && argc == 1 && isatty(0);
  installConsoleInterrupts(interactive);
  // A script run at a terminal asks its questions there.
  sh->promptAtTerminal = !page && isatty(0);
  int status = 1;
  bool ran = pushed && vkEnterLoop(0);
  // An interrupt stops the loop with the running command: the session
  // goes on with the next line, typed or of the script.
  while (ran && loopInterrupted() && !sh->quitRequest &&
         (sh->inputDepth > 0 || (interactive && !sh->terminalEnded)))
    ran = vkEnterLoop(0);
  if (ran) {
    const S_HISTORY* last = lastEntry();
    status = last && last->failed ? 1 : 0;
  }
  // A forked child at the end of its input ends here, without the
  // parent's clean-up of the shell and the page's directory.
  childExit(status);
  std::fflush(nullptr);
  pageRemovePrivateDir();
  // The process ends here: the shell's records go with its heap.
  endShellForExit();
  return status;
}
