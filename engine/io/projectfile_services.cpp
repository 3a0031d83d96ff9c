// The least picture source: the scene as the window read-back delivers it.
#include "engine/io/projectfile_services.h"

#include <cstdlib>  // for free

#include "engine/io/display_services.h"

int makeImage(int* width, int* height, unsigned char** pixels, int colour, int stereo) {
  *pixels = nullptr;
  unsigned char* p = nullptr;
  if (!getScrImage(width, height, &p, colour, stereo ? 1 : 0)) {
    free(p);
    return 0;
  }
  // A capture of no pixels is no picture.
  if (!p || *width <= 0 || *height <= 0) {
    free(p);
    return 0;
  }
  *pixels = p;
  return 1;
}
