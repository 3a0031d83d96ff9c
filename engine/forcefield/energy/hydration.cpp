// The hydration type reader; its water radius also sets waterRadius.
#include <cstdio>
#include <cstdlib>  // for strtod
#include <cstring>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

// The table is allocated once and refilled on later calls. Failures before the text is open return
// 0 directly; after that every exit goes through ffClose, which puts the caller's line buffer
// back.
int rd_hdty(const char*, unsigned long long) {
  ffLibName("LIBRARY.hdt");
  if (!sh->hdty && !(sh->hdty = NNEW0(S_HDTY, HD_TYPES))) return 0;
  // Only the flags are cleared, so a slot not read again keeps its old numbers with defined at 0.
  for (int k = 0; k < HD_TYPES; k++) sh->hdty[k].defined = 0;
  // Zero marks the radius as not yet read, which the check after the loop relies on.
  sh->rwater = 0;
  if (!ffOpenText(parText(PT_VEKHDT), parTextLabel(PT_VEKHDT))) return 0;
  int lineNo = 0, last = -1;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "rwater ")) {
      sh->rwater = ffStrtod(line + 7, nullptr);
    } else if (ffRecord(line, "hdt ")) {
      int t = -1;
      double v[5] = {0, 0, 0, 0, 0};
      // n counts the type number too: 4 means three values, 5 adds the volume, 6 the membrane
      // value.
      int n = ffScan(line + 4, "%d%lf%lf%lf%lf%lf", &t, &v[0], &v[1], &v[2], &v[3], &v[4]);
      if (n < 4 || t < 0 || t >= HD_TYPES)
        return ffClose(1, "[3557] while reading line %d from %s", lineNo, ffLabel());
      S_HDTY& h = sh->hdty[t];
      h.water = v[0];
      h.apolar = v[1];
      h.radius = v[2];
      h.volume = n > 4 ? v[3] : 0;
      h.membrane = n > 5 ? v[4] : 0;
      h.defined = 1;
      last = t;
      if (settingOn("l_bug")) wrou("hdty> %3d %7.2f %7.2f %7.2f \n", t, h.water, h.apolar, h.radius);
    }
  }
  // One past the type in the last record: ending on type 12 gives 13, no records give 0.
  sh->nhdty = last + 1;
  if (sh->rwater <= 0) return ffClose(1, "[3558] wrong or missing water radius ( rwater ) in %s", ffLabel());
  double* radius = ffReal("waterRadius");
  if (radius && *radius != sh->rwater) {
    if (settingOn("l_warn")) wrwarn(" Warning> [262] waterRadius redefined from %f to %f\n", *radius, sh->rwater);
    *radius = sh->rwater;
  }
  return ffClose(0, " Info> %4d hydration types read from %s", sh->nhdty, ffLabel());
}
