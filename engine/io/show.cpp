// The show command. Only its colour form is built: the palette through
// shColor; every other form still reports that it is not supported.
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/vocabulary.h"

int vkShow() {
  if (gecmop(cm_color)) return shColor();
  return notSupported();
}
