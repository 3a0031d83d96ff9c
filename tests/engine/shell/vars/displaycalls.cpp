// Recorders of the display calls of the shell tests (displaycalls.h).
#include "tests/engine/shell/vars/displaycalls.h"

#include <cstdio>

#include "engine/shell/interp/interp_pending.h"

namespace displaycalls {
std::string calls;
std::function<void()> atRedraw;
}  // namespace displaycalls

int vkRedraw(int full) {
  if (displaycalls::atRedraw) displaycalls::atRedraw();
  displaycalls::calls += full ? "redraw;" : "quick redraw;";
  return 1;
}

int compileLists(int mask, long long) {
  char text[32];
  // The buffer has room to spare: "lists ", at most 8 hex digits of a 32-bit mask, ";" and the
  // closing null need 16 bytes. A mask of 10 is noted as "lists a;".
  std::snprintf(text, sizeof text, "lists %x;", static_cast<unsigned>(mask));
  displaycalls::calls += text;
  return 1;
}

int updateCurrentBackgroundImage() {
  displaycalls::calls += "background;";
  return 1;
}
