// The window read-back and the stereo state of the image writers for
// programs without the display; weak, so that the display's forms win
// where linked (graphics/scene.cpp has the capture).
#include "engine/io/display_services.h"

#include <cstddef>

#include "engine/shell/messages.h"

__attribute__((weak)) int getScrImage(int*, int*, unsigned char** pixels, int, int) {
  if (pixels) *pixels = nullptr;
  return wrer("[624] there is no graphics window");
}

__attribute__((weak)) int stereoImageOn() { return 0; }
