// The colour lookup: colour texts and RGB triples to the palette's named
// slots, and the fading of an atom's colour toward white.
#include "engine/io/write/colorlookup.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"

namespace {

// Turns colour texts and RGB triples into palette slots by searching the shared table kr, of which
// nkr entries are in use. vkfnkr parses hexadecimal forms itself and passes the triple to vkfnkr3,
// while names are compared directly. krCorrectColorByB mixes a slot's colour with white and also
// ends in vkfnkr3, so a faded colour is again a palette slot.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // any other character counts as 0
}

bool endsWord(char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); }

}  // namespace

int vkfnkr(const char* name) {
  if (!name) return -2;
  const size_t length = std::strlen(name);
  // Tested before the names, so such a text never reaches the palette; the third character may be
  // anything.
  if (length >= 4 && name[0] == 'b' && name[1] == 'g' && name[3] == 'C') return -3;
  const char* hex = nullptr;
  if (length >= 3 && std::tolower(static_cast<unsigned char>(name[0])) == 'r' &&
      std::tolower(static_cast<unsigned char>(name[1])) == 'g' &&
      std::tolower(static_cast<unsigned char>(name[2])) == 'b')
    hex = name + 3;
  else if (name[0] == '#')
    hex = name + 1;
  if (hex) {
    size_t n = 0;
    while (!endsWord(hex[n])) n++;
    double rgb[3];
    if (n == 6) {
      // "#FF8000" gives 1, 128/255 = 0.502 and 0.
      for (int i = 0; i < 3; i++) rgb[i] = (16 * hexDigit(hex[2 * i]) + hexDigit(hex[2 * i + 1])) / 255.0;
    } else if (n == 3) {
      // Dividing by 15 equals doubling the digit: 8/15 is 136/255, the same as "88".
      for (int i = 0; i < 3; i++) rgb[i] = hexDigit(hex[i]) / 15.0;
    } else {
      return -2;
    }
    return vkfnkr3(rgb);
  }
  // The first slot whose whole name begins the text, followed by the end
  // of the text or a blank.
  for (int i = 0; i < nkr && i < 127; i++) {
    // The endsWord test stops a slot named "red" from matching "reddish".
    const size_t k = std::strlen(kr[i].name);
    if (std::strncmp(kr[i].name, name, k) == 0 && endsWord(name[k])) return i;
  }
  return -2;
}

// Against black, pure green is at distance 1 + 0.5 = 1.5 and pure blue at 1.1875. Slot 0 is never
// a result.
int vkfnkr3(const double rgb[3]) {
  int best = 1;
  double least = DBL_MAX;
  for (int i = 1; i < 127 && i < nkr; i++) {
    double dr = kr[i].r - rgb[0], dg = kr[i].g - rgb[1], db = kr[i].b - rgb[2];
    double d = std::fabs(dr) + std::fabs(dg) + std::fabs(db) + std::fabs(0.3125 * dr + 0.5 * dg + 0.1875 * db);
    if (d < least) least = d, best = i;
  }
  // With fewer than two entries best stays 1, and the nkr test keeps the report from reading that
  // slot.
  if (sh && settingOn("l_bug") && best < nkr)
    wrou(" best_kr> requested RGB {%.3f,%.3f,%.3f}; found RGB {%.3f,%.3f,%.3f} \"%s\"; error=%.3f\n",
         rgb[0], rgb[1], rgb[2], kr[best].r, kr[best].g, kr[best].b, kr[best].name, least);
  return best;
}

int vkfnkr3f(const float rgb[3]) {
  const double d[3] = {rgb[0], rgb[1], rgb[2]};
  return vkfnkr3(d);
}

// A factor of 0.5 turns red (1, 0, 0) into (1, 0.5, 0.5), and 0 gives white. The slot comes back
// unchanged when its colour cannot be found.
int krCorrectColorByB(int slot, const S_AT* atom) {
  const double f = atomDim(atom, 3);
  if (f >= 1) return slot;
  const S_KRCD* k = nkr > 0 ? fukrna(slot) : nullptr;
  if (!k) return slot;
  const double rgb[3] = {f * k->r + (1 - f), f * k->g + (1 - f), f * k->b + (1 - f)};
  return vkfnkr3(rgb);
}
