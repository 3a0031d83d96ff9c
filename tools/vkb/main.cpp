// The engine console: creates and starts a shell, whose start-up writes its
// messages as it goes, then deletes the shell. The command loop comes later.
#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"

int main() {
  if (!createShell()) return 1;
  int ok = vkit();
  deleteShell();
  return ok ? 0 : 1;
}
