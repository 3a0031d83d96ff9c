// The stereo switches as the engine's set command reaches them; the
// display (graphics/render/stereo.cpp) holds the real ones, and the weak least
// forms here let programs without the display link.
#ifndef VKB_ENGINE_SHELL_INTERP_STEREO_SERVICES_H
#define VKB_ENGINE_SHELL_INTERP_STEREO_SERVICES_H

// Side-by-side and hardware stereo on (1) or off (0); each switches the
// other off. Nothing without a graphics window.
void vkSbsStereo(int on);
void vkHdwStereo(int on);

#endif
