// Least form of the site windows' fonts: the font build stays whole while
// the site windows are not built.
#include "graphics/scene_services.h"

bool secondaryFont(S_FONT*, int) { return true; }
