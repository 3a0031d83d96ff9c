// Least forms of the shadowed frame, the sketch accents and the site
// windows' fonts: the frame entry and the font build stay whole while
// those parts are not built.
#include "graphics/scene_services.h"

#include "graphics/frame.h"

void vkRenderShadowed(unsigned long long flags, int mode) { vkRender(flags, mode); }

void vkRenderAccent(int) {}

bool secondaryFont(S_FONT*, int) { return true; }
