// Interpreter services that start-up calls and whose own Parts are not built
// yet (exit hook, terminal size, collections); the system collection waits for the collections themselves.
#include "engine/shell/startup_pending.h"

#include <sys/ioctl.h>  // for TIOCGWINSZ
#include <unistd.h>     // for isatty

#include <cstdio>   // for fileno, stdout

#include "engine/shell/vkshell.h"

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

