// Least forms of the display services of trajectory playback, weak so
// that the graphics library's win where it is linked: without a window
// there is no view to centre or rotate and no ribbon to colour.
#include "engine/maps/dstraj_services.h"

__attribute__((weak)) void clgfsz(int) {}
__attribute__((weak)) void mkgfct(int, int) {}
__attribute__((weak)) void vkModifyModelViewB(double*) {}
__attribute__((weak)) void krRibbon(int, const S_VAIIAY*, unsigned long long) {}
