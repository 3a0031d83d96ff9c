// Interpreter services that start-up calls and whose own Parts are not built
// yet (exit hook, command input and loop, terminal size, collections, the
// start-up macro text). Until the command loop exists a pushed text has
// nothing to run it, so it is released at once; the system collection waits
// for the collections themselves.
#include "engine/shell/startup_pending.h"

#include <sys/ioctl.h>  // for TIOCGWINSZ
#include <unistd.h>     // for isatty

#include <cstdio>   // for fileno, stdout
#include <cstdlib>  // for free

#include "engine/shell/vkshell.h"

KivString VekEnv::cool;

void vkExitVEK(int) {}

int oecmbf(char* text, int) {
  free(text);
  return 1;
}

int vkEnterLoop(unsigned long long) { return 1; }

int fnwwsz() {
  sh->termColumns = 80;
  sh->termLines = 24;
  FILE* out = sh->fpou ? sh->fpou : stdout;
  struct winsize ws;
  if (isatty(fileno(out)) && ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 &&
      ws.ws_col != 0 && ws.ws_row != 0) {
    sh->termColumns = ws.ws_col;
    sh->termLines = ws.ws_row;
  }
  return sh->termColumns;
}

int initCollections() { return 1; }
