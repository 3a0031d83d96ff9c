// set conf: one numbered point of the systematic-search grid set on the
// selected variables without searching (vkSetConf).
#include <climits>
#include <vector>

#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/ssgrid.h"
#include "engine/objects/build/ictree.h"  // vkcoat, vkge
#include "engine/objects/commands/minimizecmd.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace setconf {

// Whether an earlier variable has the same zone list as variable i.
bool zonesSeenBefore(int i) {
  const int n = ssZoneCount(mcva[i].zone);
  for (int j = 0; j < i; j++) {
    if (!mcva[j].zone || ssZoneCount(mcva[j].zone) != n) continue;
    int k = 0;
    while (k < n && mcva[j].zone[k] == mcva[i].zone[k]) k++;
    if (k == n) return true;
  }
  return false;
}

long long times(long long total, long long radix) { return total > LLONG_MAX / radix ? LLONG_MAX : total * radix; }

// Decodes rest in mixed radix, first variable least significant, and sets
// the variables; the number of grid points.
long long decode(long long rest) {
  std::vector<double> start(static_cast<size_t>(nmcva) + 1);
  double step = 0;
  const int nstep = ssGrid(start.data(), &step);
  const long long radix = nstep > 0 ? nstep : 1;
  long long points = 1;
  for (int i = 0; i < nmcva; i++) {
    S_MCVA& v = mcva[i];
    if (v.zone) {
      if (zonesSeenBefore(i)) continue;
      const int count = ssZoneCount(v.zone);
      v.loop = static_cast<int>(rest % count) + 1;
      ssApplyZone(v.zone[v.loop - 1]);
      rest /= count;
      points = times(points, count);
    } else {
      const int digit = static_cast<int>(rest % radix);
      v.loop = digit + 1;
      ssSetValue(&v, start[i] + digit * step);
      rest /= radix;
      points = times(points, radix);
    }
  }
  return points;
}

int setPoint(int count) {
  if (count > SS_MAX_VARIABLES) return wrer("[1986] too many ssearch variables");
  if ((sh->rbob != sh->cuob && !vkge()) || sh->nvafe <= 0) return wrer("[1987] zero number of variables");
  if (!mkmcva(numcsl)) return 0;
  const int n = gecmii(0);
  int ok = 1;
  if (n < 1) {
    ok = wrer("[1988] conformation number must be greater then 0");
  } else {
    setSettingInteger("i_out", decode(n - 1LL));
    vkcoat();
    ssRedraw();
  }
  dtmcva();
  return ok;
}

}  // namespace setconf

int vkSetConf() {
  vx_mc = 0;
  vx_local = gecmop(cm_local);
  int saved = 0, sample = -1, count = 0, ok = 0;
  if (!ppslfx2(&saved, &sample, &count)) {
    wrer("[1985] empty or wrong selections");
  } else {
    numcsl = sample;
    ok = setconf::setPoint(count);
  }
  if (sh->cuob && sh->cuob->type == 0) rrolfx(saved);
  return ok;
}
