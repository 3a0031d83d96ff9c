// The hydrogen-bond test of a pair of atoms (see hbondtest.h).
#include "engine/objects/commands/hbondtest.h"

#include <cmath>

#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objgeom.h"  // cotoap
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // fuatdisq

namespace hbondtest {

// The comparison is strict, so the donor-H-acceptor angle must exceed 120 degrees: 150 deviates by
// 30 and passes, 110 deviates by 70 and fails at any distance.
const double kLargestDeviation = 1.0471975511965976;  // 60 degrees

// The donor: the hydrogen's first bonded atom, its second when the first
// is virtual.
const S_AT* donorOf(const S_AT* h) {
  if (!h->nb || !h->nb[0]) return nullptr;
  if (!isVirtual(h->nb[0])) return h->nb[0];
  return h->nb[1];
}

}  // namespace hbondtest

bool isHbond(const S_AT_* a, const S_AT_* b, double* angle, double* distance, double d2, double limit) {
  using namespace hbondtest;
  // When both names start with a lower-case h, a is taken as the hydrogen and b as the acceptor.
  const S_AT* h = a->name[0] == 'h' ? a : b->name[0] == 'h' ? b : nullptr;
  const S_AT* acc = h == a ? b : a;
  const S_AT* d = h ? donorOf(h) : nullptr;
  *angle = -1;
  *distance = 0;
  // Only the distance-only branch at the end reads d2; with a donor, r is used instead.
  if (d2 < 0) d2 = fuatdisq(a, b);
  if (d) {
    double r = 0, theta = VK_PI;
    if (!cotoap(d, h, acc, &r, &theta)) {
      // Without a usable angle the deviation becomes 0, so the distance alone decides.
      theta = VK_PI;
      r = std::sqrt(fuatdisq(h, acc));
    }
    *angle = VK_PI - theta;
    *distance = r;
    const bool yes = r < limit && *angle < kLargestDeviation;
    if (settingOn("l_bug"))
      wrou("%s %s ang=%.1f %.1f %s\n", atst(h), atst(acc), *angle * 180 / VK_PI, r, yes ? "Y" : "n");
    return yes;
  }
  *distance = std::sqrt(d2);
  // The 180.0 is a fixed print value; *angle stays -1 here.
  if (settingOn("l_bug")) wrou(" XXX %s %s ang=%.1f %.1f\n", atst(a), atst(b), 180.0, *distance);
  return *distance < limit;
}
