// Morse bells: a dot rings the terminal bell once, a dash three times, a
// blank pauses a fifth of a second. Page input only gets the text back
// (no bells and no waiting on the browser's thread), and the console
// waits at most ten seconds a text.
#include <unistd.h>

#include <cstdio>

#include "base/values/kivstring.h"
#include "engine/functions/science/smalldisplay.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"   // pageInput
#include "engine/shell/interp/vkshell.h"

namespace morse {

const int kPauseMicroseconds = 200000;
const int kMostPauses = 50;  // ten seconds

void bell() {
  FILE* out = sh->fpou ? sh->fpou : stdout;
  std::fputc(7, out);
  std::fflush(out);
}

}  // namespace morse

void beepMorse(const KivString& text) {
  using namespace morse;
  if (pageInput() || !settingOn("l_beep")) return;
  int pauses = 0;
  for (const char* c = text.c_str(); *c; c++) {
    if (*c == '.') bell();
    else if (*c == '-') bell(), bell(), bell();
    else if (*c == ' ' && pauses < kMostPauses) usleep(kPauseMicroseconds), pauses++;
  }
}
