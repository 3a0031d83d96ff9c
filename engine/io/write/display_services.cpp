// The display services of the image writers for programs without the
// display; weak, so that graphics/render/scene.cpp's forms win where linked.
#include "engine/io/write/display_services.h"

#include <cstddef>

#include "engine/shell/interp/messages.h"

__attribute__((weak)) int getScrImage(int*, int*, unsigned char** pixels, int, int) {
  if (pixels) *pixels = nullptr;
  return wrer("[624] there is no graphics window");
}

__attribute__((weak)) int stereoIsOn() { return 0; }
