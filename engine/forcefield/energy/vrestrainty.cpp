// The variable-restraint type reader: each "rs" line starts a type, the
// "va " lines after it are its variables.
#include "engine/forcefield/energy/vrestrainty.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>

#include "engine/forcefield/energy/covalent.h"  // rowCubic
#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace vrestrainty {

const double kDegree = M_PI / 180;

// Releases both tables, so a bad line leaves no partly read types behind.
int fail(int lineNo) {
  freeVariableRestraintTypes();
  return ffClose(1, "[3600] while reading restraint from line %d, file %s", lineNo, ffLabel());
}

int typeLine(const char* line, S_RSTY* t) {
  // "rs" alone: the kind letter and the fields after it are missing.
  if (!line[2]) return 0;
  t->kind = line[2] == 'e' ? 0 : line[2] == 'r' ? 2 : 1;
  double width;
  // Starts after "rs" and the kind letter. The width is kept only as its square.
  if (ffScan(line + 3, "%31s%lf%lf%lf", t->name, &t->energy, &width, &t->prob) != 4) return 0;
  t->w2 = width * width;
  if (t->prob < 0) {
    wrer("[2373]  bad probability in vrestraint type:\n%s", line);
    return 0;
  }
  return 1;
}

int variableLine(const char* line, S_ONTY* v) {
  if (ffScan(line + 3, "%15s%d%15s%lf%lf", v->pattern, &v->position, v->name, &v->centre, &v->width) != 5)
    return 0;
  // Names starting with b are lengths and keep their units; other centres and widths change from
  // degrees to radians, 180 becoming 3.14159.
  if (v->name[0] != 'b') {
    v->centre *= kDegree;
    v->width *= kDegree;
  }
  return 1;
}

}  // namespace vrestrainty

int rd_rsty(const char*, unsigned long long) {
  using namespace vrestrainty;
  ffLibName("LIBRARY.rst");
  // The old types go before the text is opened, so a failed open leaves none.
  freeVariableRestraintTypes();
  if (!ffOpenText(parText(PT_VEKRST), parTextLabel(PT_VEKRST))) return 0;
  int types = 0, vars = 0, lineNo = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "rs")) types++;
    if (ffRecord(line, "va ")) vars++;
  }
  if (!(sh->rsty = NNEW0(S_RSTY, types > 0 ? types : 1))) return ffClose(1, nullptr);
  // All types share one array, each list closed by a zeroed entry. Two types with 3 and 2
  // variables use 0 to 2, end at 3, then use 4 and 5 and end at 6, within the 8 allocated.
  if (!(sh->onty = NNEW0(S_ONTY, vars + types + 1))) {
    freeVariableRestraintTypes();
    return ffClose(1, nullptr);
  }
  brewind();
  lineNo = 0;
  int t = -1, v = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "rs")) {
      if (t >= 0) v++;  // the end entry of the previous type
      S_RSTY* r = &sh->rsty[++t];
      r->vars = &sh->onty[v];
      if (!typeLine(line, r)) return fail(lineNo);
    } else if (ffRecord(line, "va ")) {
      // The index moves on with each variable, so the next type starts after this list and its end
      // entry.
      if (t < 0 || !variableLine(line, &sh->onty[v++])) return fail(lineNo);
    }
  }
  // Set only after the last line, so the count stays 0 while the tables are being filled.
  sh->nrsty = t + 1;
  return ffClose(0, " Info> %4d multidimensional variable restraint types read from %s", sh->nrsty, ffLabel());
}

void freeVariableRestraintTypes() {
  // Also cancels a deferred load, so freeing leaves nothing pending.
  sh->vrestraintTypesDeferred = 0;
  free(sh->rsty);
  sh->rsty = nullptr;
  free(sh->onty);
  sh->onty = nullptr;
  sh->nrsty = 0;
}

void ppqfdety(S_DETY* t) {
  // rows1 is one less than the number of rows, hence the <=. With m = 37, row 2 starts at value 74
  // and coefficient 444; the offsets are computed in 64 bits.
  for (int i = 0; i <= t->rows1; i++)
    rowCubic(t->values + static_cast<long long>(i) * t->m, t->m, t->coef + 6LL * i * t->m);
}
