// Stand-ins of the display's view and slide services for programs
// without the graphics library: no views, no slides, no window.
#include "engine/functions/science/view_services.h"

__attribute__((weak)) int interpolateView(const double*, const double*, double*, int, int, double) { return 0; }
__attribute__((weak)) void* slideSnapshotItem() { return nullptr; }
__attribute__((weak)) void* slideLayoutItem() { return nullptr; }
__attribute__((weak)) int windowSize(int* width, int* height) {
  *width = *height = 0;
  return 0;
}
__attribute__((weak)) int slideItemViewpoint(const void*, double*) { return 0; }
__attribute__((weak)) bool slideItemPreview(const void*, KivString*, KivString*, KivString*, int*, int*) {
  return false;
}
__attribute__((weak)) bool slideItemLayout(const void*, KivString*) { return false; }
