// The engine hooks of the plug-in's shells. Each finds its viewer by the X
// window of the shell's current graphics window; the search holds
// threadData, which is let go before the viewer is used (the engine calls
// with contextMutex held: lock order contextMutex, then threadData).
#include "plugin/hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "plugin/instance.h"

namespace hooks {

// Error messages longer than this are cut (page input can make the
// engine quote long texts).
const size_t kMessageLimit = 64 * 1024;

bool eventBusy() { return sh && sh->ext && sh->ext->eventBusy; }

}  // namespace hooks

bool gfSwitchContext_act() {
  // A redraw asked for while the viewer handles an event belongs to it.
  if (hooks::eventBusy()) return true;
  VekPluginInterface* owner = VekPluginInterface::ownerOfCurrentWindow();
  return owner && !owner->downloading;
}

void gfSaveContext_act() {}

bool onViewChangeCallback_act() {
  VekPluginInterface* owner = VekPluginInterface::ownerOfCurrentWindow();
  if (!owner || owner->downloading) return false;
  return owner->syncViewInGroups();
}

void gfPopupMenu() {
  if (hooks::eventBusy()) return;
  if (VekPluginInterface* owner = VekPluginInterface::ownerOfCurrentWindow())
    owner->PopupMenu(0, 0);
}

int winErrorMessagePopup(const char* format, va_list args) {
  if (!format || std::strcmp(format, "INIT_WROU") == 0) return 1;
  // One buffer reused for every message, grown to the message's size
  // within the limit.
  static std::vector<char> text(256);
  va_list copy;
  va_copy(copy, args);
  const int need = std::vsnprintf(text.data(), text.size(), format, copy);
  va_end(copy);
  if (need < 0) return 1;
  if (static_cast<size_t>(need) >= text.size()) {
    text.resize(std::min(static_cast<size_t>(need) + 1, hooks::kMessageLimit));
    va_copy(copy, args);
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
  }
  std::fputs(text.data(), stderr);
  return 1;
}
