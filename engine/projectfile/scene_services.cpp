// Least forms of the display services the scene writers call, weak so
// that the display's own (graphics/) win wherever it is linked. They
// leave out everything that needs a window: no view size, no planes to
// recompute, no scene to capture.
#include "engine/projectfile/scene_services.h"

#include "engine/shell/interp/messages.h"

__attribute__((weak)) int viewWidth() { return 0; }
__attribute__((weak)) int viewHeight() { return 0; }
__attribute__((weak)) void udsegm() {}
// Without the display nothing is ever shown: the capture's own answer.
__attribute__((weak)) S_VAGROB* vkMkGrobImage(const char*) {
  wrer("[627] display something first");
  return nullptr;
}
