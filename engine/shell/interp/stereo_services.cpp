// Least forms of the stereo switches: without the display there is no
// window to show stereo in, so nothing happens.
#include "engine/shell/interp/stereo_services.h"

__attribute__((weak)) void vkSbsStereo(int) {}
__attribute__((weak)) void vkHdwStereo(int) {}
