// The hydrogen-bond pair reader. The pair table is made at the default size
// before the first line, so that "hbt " records before an "nhbty " line
// have a table to go into; "nhbty " replaces it at the size it gives.
#include <cstdio>
#include <cstdlib>  // for free, strtod
#include <cstring>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace hbonds {

// More types than this would make a pair table of no use to any term.
const int kMostTypes = 1000;

int newTable(int count) {
  S_HBSQ* t = NNEW0(S_HBSQ, static_cast<long long>(count) * count);
  if (!t) return 0;
  free(sh->hbsq);
  sh->hbsq = t;
  sh->nhbty = count;
  return 1;
}

}  // namespace hbonds

int rd_hbty(const char*, unsigned long long) {
  using namespace hbonds;
  ffLibName("LIBRARY.hbt");
  if (!newTable(HB_DEFAULT_TYPES)) return 0;
  if (!ffOpenText(parText(PT_VEKHBT), parTextLabel(PT_VEKHBT))) return 0;
  const char* coef[4] = {"aho ", "bho ", "ano ", "ach "};
  int lineNo = 0, countLine = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "nhbty ")) {
      int v = -1;
      if (ffScan(line + 6, "%d", &v) != 1 || v < 0 || v >= kMostTypes)
        return ffClose(1, "[3556] wrong nhbty (i.e. number of hb types) = %d in file %s", v, ffLabel());
      if (!newTable(v + 1)) return ffClose(1, nullptr);
      countLine = lineNo;
    } else if (ffRecord(line, "hbt ")) {
      int i = -1, j = -1;
      double b, a, x, y;
      if (ffScan(line + 4, "%d%d%lf%lf%lf%lf", &i, &j, &b, &a, &x, &y) != 6)
        return ffClose(1, "[3554] while reading line %d from %s", lineNo, ffLabel());
      if (i < 0 || j < 0 || i >= sh->nhbty || j >= sh->nhbty)
        return ffClose(1, "[3555] inconsistent lines %d and %d in library file %s", countLine, lineNo, ffLabel());
      S_HBSQ p = {a, a != 0 ? b / a : 0, 1};
      sh->hbsq[i * sh->nhbty + j] = p;
      sh->hbsq[j * sh->nhbty + i] = p;
    } else {
      for (int k = 0; k < 4; k++)
        if (ffRecord(line, coef[k])) sh->hbCoef[k] = ffStrtod(line + 4, nullptr);
    }
  }
  return ffClose(0, " Info> %4d hydrogen bonding types read from %s", sh->nhbty, ffLabel());
}
