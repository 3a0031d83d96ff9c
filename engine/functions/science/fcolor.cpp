// User colour ramps: a colour-map text spread over the 128 palette entries
// of a user rainbow.
#include "engine/functions/science/fcolor.h"

#include "base/io/rainbow.h"
#include "base/values/kivstring.h"
#include "engine/forcefield/energy/colortable.h"

void setUserRainbow(const char* text, int u) {
  ColorInterpolator map(KivString(text), RRange(0, 127), false);
  for (int i = 0; i < 128; i++) {
    int at = nkr + 128 * u + i;
    if (at < 0 || at >= KR_SIZE) return;
    float rgba[4] = {0, 0, 0, 1};
    map.getColorRgbaf(i, rgba);
    kr[at].r = rgba[0], kr[at].g = rgba[1], kr[at].b = rgba[2], kr[at].a = rgba[3];
  }
}
