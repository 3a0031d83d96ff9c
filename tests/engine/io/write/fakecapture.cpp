// The read-back stand-in: a strong getScrImage that replaces the engine's
// weak one in the io test program. The buffer has the slack rows of the
// real capture ((h + h/64 + 1) rows), which the writers use as scratch.
#include "tests/engine/io/write/fakecapture.h"

#include <cstdlib>

#include "engine/io/write/display_services.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

namespace fakecapture {
namespace {
int windowWidth = 0, windowHeight = 0, callCount = 0;
Call lastCall = {0, 0, 0, 0};
}  // namespace

void open(int width, int height) {
  windowWidth = width;
  windowHeight = height;
  callCount = 0;
  // The picture source reads the scene back only while the shell has a
  // graphics window.
  if (sh && sh->ext) {
    sh->graphicsActive = width > 0 && height > 0;
    sh->ext->windowExists = sh->graphicsActive;
  }
}

void close() { open(0, 0); }

unsigned char pixel(int x, int y, int c, int width, int height) {
  switch (c) {
    case 0: return static_cast<unsigned char>(width > 1 ? x * 255 / (width - 1) : 0);
    case 1: return static_cast<unsigned char>(height > 1 ? y * 255 / (height - 1) : 0);
    default: return static_cast<unsigned char>((x / 4 + y / 4) % 2 ? 200 : 40);
  }
}

unsigned char grey(int x, int y, int width, int height) {
  int sum = 0;
  for (int c = 0; c < 3; c++) sum += pixel(x, y, c, width, height);
  return static_cast<unsigned char>(sum / 3);
}

Call last() { return lastCall; }
int calls() { return callCount; }

}  // namespace fakecapture

int getScrImage(int* width, int* height, unsigned char** pixels, int colour, int pair) {
  using namespace fakecapture;
  *pixels = nullptr;
  callCount++;
  lastCall = {*width, *height, colour, pair};
  if (windowWidth <= 0 || windowHeight <= 0) return wrer("[624] there is no graphics window");
  if (*width == 0 || *height == 0) *width = windowWidth, *height = windowHeight;
  const int w = *width, h = *height, q = colour ? 3 : 1;
  const size_t rows = static_cast<size_t>(h) + h / 64 + 1;
  unsigned char* p = static_cast<unsigned char*>(calloc(rows * w * q, 1));
  if (!p) return wrer("[624] there is no graphics window");
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char* d = p + (static_cast<size_t>(y) * w + x) * q;
      if (colour)
        for (int c = 0; c < 3; c++) d[c] = pixel(x, y, c, w, h);
      else
        d[0] = grey(x, y, w, h);
    }
  *pixels = p;
  return 1;
}
