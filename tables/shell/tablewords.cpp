// The command words of the table commands: the table and column that a
// column word names, shared by group, join, append and split.
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/tablecmds.h"

int tableColumnOfWord(const S_CMWD* w, int* column) {
  *column = -1;
  if (!w || !w->value) return -1;
  switch (w->type) {
    case WD_IARRAY: case WD_RARRAY: case WD_SARRAY: case WD_PARRAY:
    case WD_IARRAYCONST: case WD_RARRAYCONST: case WD_SARRAYCONST: case WD_PARRAYCONST: break;
    default: return -1;
  }
  int t = vkfntbel(static_cast<const S_VAANY*>(w->value)->name, column);
  if (t >= 0 && *column >= 0 && *column < sh->vatb[t].nCol) return t;
  *column = -1;
  return -1;
}
