// Uniform and normal random numbers over the C library's 48-bit generator;
// the generator is seeded at the first uniform draw of the process from the
// shell variable randomSeed (0: clock plus process id).
#include "engine/util/random.h"

#include <unistd.h>  // for getpid

#include <cmath>
#include <cstdlib>  // for srand48, drand48, lrand48
#include <ctime>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace {

bool firstUse = true;      // shared by dbrnnu and iirnnu
bool haveSpare = false;    // gasdev keeps the second deviate of a pair
double spare = 0;

void seedOnce() {
  if (!firstUse) return;
  firstUse = false;
  long long seed = 0;
  bool info = true;
  if (sh) {
    int type = WD_UNKNOWN;
    if (const S_VAII* r = static_cast<const S_VAII*>(fnimnaValue("randomSeed", &type));
        r && type == WD_INTEGER)
      seed = r->value;
    type = WD_UNKNOWN;
    const S_VALO* l = static_cast<const S_VALO*>(fnimnaValue("l_info", &type));
    info = !(l && type == WD_LOGICAL) || l->value;
  }
  int s = static_cast<int>(seed);
  if (s == 0) s = static_cast<int>(std::time(nullptr) + getpid());
  srand48(s);
  if (info) wrou(" Info> randomSeed = %d\n", s);
}

}  // namespace

void seedRandom(long long seed) {
  firstUse = false;
  haveSpare = false;
  srand48(static_cast<long>(seed));
}

double dbrnnu(double low, double high) {
  seedOnce();
  return low + (high - low) * drand48();
}

int iirnnu(int low, int high) {
  if (low == high) return low;
  seedOnce();
  long long range = static_cast<long long>(high) - low;
  return static_cast<int>(low + static_cast<long long>(lrand48()) % range);
}

double gasdev() {
  if (haveSpare) {
    haveSpare = false;
    return spare;
  }
  double x, y, s;
  do {
    x = dbrnnu(-1, 1);
    y = dbrnnu(-1, 1);
    s = x * x + y * y;
  } while (s >= 1 || s == 0);
  double f = std::sqrt(-2 * std::log(s) / s);
  spare = x * f;
  haveSpare = true;
  return y * f;
}
